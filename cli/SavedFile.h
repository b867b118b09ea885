// What `set` and `batch` tell about each file they mark, or would mark.
#pragma once

#include <cstddef>
#include <string>

#include "cli/FileView.h"
#include "operations/MarkingOps.h"

struct TSavedFile {
    TFileView Before, After;
    std::size_t Written = 0;  // colour maps written, or in a dry run to be written
    std::size_t TooShort = 0;
    bool DryRun = false;
    bool Unchanged = false;  // its colour maps held the marking already: not written
};

TSavedFile SavedFile(const std::string& file, const TSaveOutcome& outcome, bool dryRun);

// "<file>: <before> -> <after> (1 colour map written)", "<file>: <before>
// (unchanged)", or the window's message when every colour map is too short;
// the name quoted as QuotedName does.
std::string SavedLine(const TSavedFile& saved);
// The file as it stands now (before a dry run, after a save) with the keys
// before, after and written; "unchanged": true for a file not written since
// it held the marking; a dry run adds "dry_run": true.
nlohmann::ordered_json SavedJson(const TSavedFile& saved);
// A file that could not be marked, as it was left: unchanged.
nlohmann::ordered_json FailedJson(const std::string& file, const std::string& error, bool dryRun);
