/*
 * Gives a test a folder of its own and reads and writes its files. Paths are kept as UTF-8 strings
 * and pass through PathOfUtf8 whenever the file system is called.
 */
#include "tests/support/TempDir.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

std::filesystem::path PathOfUtf8(const std::string& name) {
    // The char8_t string tells path that the bytes are UTF-8, whatever the system's narrow
    // encoding.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

TempDir::TempDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // Seeded by the clock too: a random device of some run times repeats itself.
    std::mt19937_64 random(std::random_device{}() ^
                           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        // create_directory answers false when the folder exists already, which leads to another
        // number; other failures throw at once.
        const std::filesystem::path candidate = base / ("palette-flags-" + std::to_string(random() % 1000000000));
        // Made here and now, or taken by someone else: never shared.
        if (std::filesystem::create_directory(candidate)) {
            path_ = Utf8Of(candidate);
            return;
        }
    }
    throw std::runtime_error("no fresh folder in " + Utf8Of(base));
}

TempDir::~TempDir() {
    const std::filesystem::path root = PathOfUtf8(path_);
    // Tests may have made files read-only; make the tree writable again first.
    std::error_code walk, ignored;
    // Both calls take error codes because an exception must not leave a destructor. A failed step
    // ends the walk, and the removal is still tried.
    for (std::filesystem::recursive_directory_iterator entry(root, walk), end; !walk && entry != end;
         entry.increment(walk))
        std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    const std::string path = PathOf(name);
    // Binary mode keeps Windows from turning "\n" into "\r\n", which would shift the offsets in a
    // fixture. Folders within the name must exist already.
    std::ofstream out(PathOfUtf8(path), std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write fixture " + path);
    return path;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(PathOfUtf8(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
