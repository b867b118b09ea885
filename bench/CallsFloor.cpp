/*
 * Repeats with plain system calls what a batch save and a folder walk do to each file, and times
 * both. The two timing functions write a fresh palette set, time only the calls, verify the result
 * and then remove the set, so that the same work folder can serve again. A failed open, read or
 * write ends the process through Check, so a returned time stands for a complete run.
 */
#include "bench/CallsFloor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "bench/BenchFiles.h"

namespace {

std::uint32_t BigEndian(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The colour map's offset after the first "PAL " FORM in the bytes read, or -1.
long ColourMapAt(const unsigned char* bytes, long got) {
    // Set by the first "PAL " FORM and never cleared, so a CMAP that comes before it is passed
    // over.
    bool inPalette = false;
    // Twelve bytes are needed to read a FORM's type at pos + 8. With got at -1 after a failed read
    // the loop never starts and the result is -1.
    for (long pos = 0; pos + 12 <= got;) {
        if (std::memcmp(bytes + pos, "FORM", 4) == 0) {
            inPalette = inPalette || std::memcmp(bytes + pos + 8, "PAL ", 4) == 0;
            // Steps into the FORM, past its id, size and type, so its chunks are looked at next:
            // in a minimal file, from 0 to the CMAP at 12.
            pos += 12;
            continue;
        }
        if (inPalette && std::memcmp(bytes + pos, "CMAP", 4) == 0) return pos;
        const std::uint32_t size = BigEndian(bytes + pos + 4);
        // Chunks are padded to an even length: a size of 5 moves pos by 8 + 6 = 14.
        pos += 8 + static_cast<long>(size + (size & 1));
    }
    return -1;
}

}  // namespace

void FloorBatchCalls(const std::vector<std::string>& files, const std::string& journal) {
    int journalFd = -1;
    if (!journal.empty()) {
        journalFd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        Check(journalFd >= 0, "open the floor's journal");
    }
    // About the length of the journal's line for a minimal file.
    const std::string line(100, 'j');
    static unsigned char headers[64 * 1024];
    for (const std::string& file : files) {
        struct stat looked {};
        Check(::stat(file.c_str(), &looked) == 0 && S_ISREG(looked.st_mode), "the look");
        const int fd = ::open(file.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        Check(fd >= 0, "open");
        struct stat opened {};
        Check(::fstat(fd, &opened) == 0 && opened.st_ino == looked.st_ino, "fstat");
        const std::size_t want = std::min<std::size_t>(static_cast<std::size_t>(opened.st_size), sizeof headers);
        const long got = ::pread(fd, headers, want, 0);
        const long map = ColourMapAt(headers, got);
        Check(map >= 0, "a colour map");
        if (journalFd >= 0)
            Check(::write(journalFd, line.data(), line.size()) == static_cast<ssize_t>(line.size()), "journal");
        struct stat before {};
        Check(::stat(file.c_str(), &before) == 0 && before.st_ino == opened.st_ino, "the stat before writing");
        // The 8-byte chunk header and the first colour's 3 bytes.
        unsigned char again[11];
        Check(::pread(fd, again, sizeof again, map) == static_cast<ssize_t>(sizeof again), "read again");
        // Past the CMAP header: 12 + 8 = 20 in a minimal file, where AllMarked looks.
        Check(::pwrite(fd, SetMark, 3, map + 8) == 3, "write");
        ::close(fd);
    }
    if (journalFd >= 0) ::close(journalFd);
}

double TimeBatchCallsFloor(const std::string& work, int files) {
    // A set of its own: files read before would spare the floor their first
    // read's access time, which the program pays.
    const TPaletteSet set = WritePaletteSet(work + "/calls", files);
    const double took = TimeOf([&] { FloorBatchCalls(set.Files, work + "/calls-journal"); });
    Check(AllMarked(set), "the calls floor marked every file");
    std::filesystem::remove_all(set.Dir);
    // The journal is opened for appending, so one left behind would grow with the next run.
    std::filesystem::remove(work + "/calls-journal");
    return took;
}

long FloorWalkCalls(const std::string& dir) {
    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(folder >= 0, "open the folder");
    // The stream takes over the descriptor, which openat still uses below; closedir closes it, so
    // it has to wait until the loop is done.
    DIR* listing = ::fdopendir(folder);
    Check(listing != nullptr, "list the folder");
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing))
        if (entry->d_type == DT_REG && std::string_view(entry->d_name).ends_with(".pal"))
            names.emplace_back(entry->d_name);
    std::sort(names.begin(), names.end());
    static unsigned char headers[64 * 1024];
    for (const std::string& name : names) {
        const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        Check(fd >= 0, "open for reading");
        struct stat opened {};
        Check(::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode), "fstat");
        const std::size_t want = std::min<std::size_t>(static_cast<std::size_t>(opened.st_size), sizeof headers);
        Check(::pread(fd, headers, want, 0) > 0, "read");
        ::close(fd);
    }
    ::closedir(listing);
    return static_cast<long>(names.size());
}

double TimeWalkCallsFloor(const std::string& work, int files) {
    const TPaletteSet set = WritePaletteSet(work + "/walk", files);
    long read = 0;
    const double took = TimeOf([&] { read = FloorWalkCalls(set.Dir); });
    Check(read == files, "the walk floor read every file");
    std::filesystem::remove_all(set.Dir);
    return took;
}
