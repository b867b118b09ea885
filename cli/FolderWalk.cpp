#include "cli/FolderWalk.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "cli/Platform.h"

namespace fs = std::filesystem;

namespace {

// Names are UTF-8 here; a std::string path is in the system's narrow
// encoding, which on Windows is not UTF-8.
fs::path PathOf(const std::string& name) { return fs::path(std::u8string(name.begin(), name.end())); }

std::string TextOf(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The folder's entries sorted by name, so that a walk's order does not
// depend on the file system.
void Walk(const fs::path& folder, const TExtensions& ext, std::vector<TWalkEntry>& files) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        files.push_back({TextOf(folder), ec.message()});
        return;
    }
    // Sorted by the name alone, taken once per entry.
    std::vector<std::pair<std::string, fs::directory_entry>> entries;
    for (const fs::directory_iterator end; it != end; it.increment(ec))
        entries.emplace_back(TextOf(it->path().filename()), *it);
    if (ec) files.push_back({TextOf(folder), ec.message()});
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& [name, entry] : entries) {
        std::error_code typeError;
        // A link is never walked into, so a loop of links cannot hold the walk.
        const bool link = IsLink(entry);
        if (!link && entry.is_directory(typeError)) {
            Walk(entry.path(), ext, files);
            continue;
        }
        if (!ext.Matches(name)) continue;
        // A link to a folder is no file; any other link is taken as the file it names.
        if (link && fs::is_directory(entry.path(), typeError)) continue;
        files.push_back({TextOf(entry.path()), {}});
    }
}

}  // namespace

bool TExtensions::Matches(std::string_view fileName) const {
    const std::string name = Lower(fileName);
    return std::any_of(Items.begin(), Items.end(), [&](const std::string& e) {
        return name.size() > e.size() && name.ends_with(e) && name[name.size() - e.size() - 1] == '.';
    });
}

std::vector<std::string> ParseExtensions(std::string_view list) {
    std::vector<std::string> extensions;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        std::string_view item = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
        if (item.starts_with('.')) item.remove_prefix(1);
        if (item.empty()) return {};
        extensions.push_back(Lower(item));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return extensions;
}

std::vector<TWalkEntry> CollectFiles(const std::vector<std::string>& paths, bool recursive, const TExtensions& ext) {
    std::vector<TWalkEntry> files;
    for (const std::string& path : paths) {
        std::error_code ec;
        fs::path folder;
        try {
            folder = PathOf(path);
        } catch (const std::exception&) {
            // Not UTF-8: no folder, and the reader tells what it is.
            files.push_back({path, {}});
            continue;
        }
        // A folder named on the command line is walked even through a link.
        if (!fs::is_directory(folder, ec)) {
            files.push_back({path, {}});
        } else if (recursive) {
            Walk(folder, ext, files);
        } else {
            files.push_back({path, "Is a folder (--recursive walks it)"});
        }
    }
    return files;
}
