#include "cli/FolderWalk.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <system_error>

#include "iff/Folder.h"

namespace fs = std::filesystem;

namespace {

// Names are UTF-8 here; a std::string path is in the system's narrow
// encoding, which on Windows is not UTF-8.
fs::path PathOf(const std::string& name) { return fs::path(std::u8string(name.begin(), name.end())); }

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

void Visit(const TWalkVisit& visit, std::string path, std::string error) {
    TWalkEntry entry{std::move(path), std::move(error), std::nullopt};
    visit(entry);
}

// The folder's entries sorted by name, so that a walk's order does not
// depend on the file system. Each is opened through the folder, which stays
// open until its last file was read: a folder swapped for a link meanwhile
// is a link when it is reached, and is left alone.
void Walk(const TFolder& folder, const TExtensions& ext, const TWalkVisit& visit) {
    std::vector<TFolder::TEntry> entries;
    try {
        entries = folder.Entries();
    } catch (const std::exception& e) {
        Visit(visit, folder.Path(), e.what());
        return;
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });

    for (const TFolder::TEntry& item : entries) {
        // A link is never followed: what it leads to may lie outside the
        // tree, and a loop of links cannot hold the walk.
        if (item.Kind == TFolder::TKind::Link) continue;
        if (item.Kind == TFolder::TKind::Folder) {
            std::optional<TFolder> inner;
            try {
                inner = folder.OpenFolder(item.Name);
            } catch (const std::exception& e) {
                Visit(visit, folder.PathOf(item.Name), e.what());
                continue;
            }
            if (inner) Walk(*inner, ext, visit);
            continue;
        }
        if (!ext.Matches(item.Name)) continue;
        TWalkEntry entry{folder.PathOf(item.Name), {}, std::nullopt};
        try {
            entry.File = folder.OpenFile(item.Name, item.Kind);
        } catch (const std::exception& e) {
            entry.Error = e.what();
        }
        visit(entry);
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

bool IsFolder(const std::string& path) {
    try {
        std::error_code ec;
        return fs::is_directory(PathOf(path), ec);
    } catch (const std::exception&) {
        return false;  // not UTF-8: no folder, and the reader tells what it is
    }
}

void WalkPath(const std::string& path, bool recursive, const TExtensions& ext, const TWalkVisit& visit) {
    // A folder named on the command line is walked even through a link.
    const bool folder = IsFolder(path);
    if (!folder) return Visit(visit, path, {});
    if (!recursive) return Visit(visit, path, "Is a folder (--recursive walks it)");
    std::optional<TFolder> root;
    try {
        root = TFolder::Open(path);
    } catch (const std::exception& e) {
        return Visit(visit, path, e.what());
    }
    Walk(*root, ext, visit);
}
