// The files `show` looks at: the paths as given, and with --recursive the
// files below each folder whose name ends in one of the extensions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TWalkEntry {
    std::string Path;
    std::string Error;  // a path that cannot be looked at; empty otherwise
};

// Extensions without their dot, compared without regard to case.
struct TExtensions {
    std::vector<std::string> Items;
    bool Matches(std::string_view fileName) const;
};
// "pal,IFF" -> {"pal", "iff"}; a leading dot is allowed. Empty when an item is empty.
std::vector<std::string> ParseExtensions(std::string_view list);

// Each path in turn: a file (or anything that is not a folder) as it stands;
// a folder walked when `recursive`, in name order, without following
// symbolic links to folders below it; an error entry for a folder otherwise,
// and for a folder that cannot be read. A failure never ends the walk.
std::vector<TWalkEntry> CollectFiles(const std::vector<std::string>& paths, bool recursive, const TExtensions& ext);
