// The files `show` looks at: a path as given, and with --recursive the files
// below a folder whose name ends in one of the extensions.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "iff/FileLayer.h"

struct TWalkEntry {
    std::string Path;
    std::string Error;  // a path that cannot be looked at; empty otherwise
    // A file found in a walked folder, opened through it: to be read through
    // this and never by name. None for a path as given.
    std::optional<TFile> File;
};

// Extensions without their dot, compared without regard to case.
struct TExtensions {
    std::vector<std::string> Items;
    bool Matches(std::string_view fileName) const;
};
// "pal,IFF" -> {"pal", "iff"}; a leading dot is allowed. Empty when an item is empty.
std::vector<std::string> ParseExtensions(std::string_view list);

// Hands each entry over while its folder is held open.
using TWalkVisit = std::function<void(TWalkEntry& entry)>;

// A file (or anything that is not a folder) as it stands; a folder walked
// when `recursive`, in name order within each folder; an error entry for a
// folder otherwise, and for a folder that cannot be read. Below a walked
// folder no symbolic link is followed, to a folder or to a file (on Windows
// no reparse point at all); a folder named in `path` is walked even through
// a link. A failure never ends the walk.
void WalkPath(const std::string& path, bool recursive, const TExtensions& ext, const TWalkVisit& visit);

// Whether the name denotes a folder (through a link too); false when it
// cannot be told.
bool IsFolder(const std::string& path);
