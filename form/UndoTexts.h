// What the window says of Ctrl+Z: the box that asks, the log's line per
// file (in the command line's words), the status line at the end, and the
// notice of a run that ended before its last file was done.
#pragma once

#include <cstddef>
#include <string>

#include "operations/UndoRun.h"
#include "operations/UnfinishedRun.h"

namespace UndoTexts {

// The journals' commands of the window's runs, as `undo --list` shows them.
inline constexpr const char* SaveCommand = "window save";
inline constexpr const char* BatchCommand = "window batch";
inline constexpr const char* UndoCommand = "window undo";

inline constexpr const char* BoxTitle = "Undo";
inline constexpr const char* NothingToUndo = "Nothing to take back.";
inline constexpr const char* Cancelled = "Undo cancelled: nothing changed.";

// "Take back the last batch? 3 files will be changed."
std::string Question(const std::string& command, std::size_t files);
// "<name>: put back (2 colour maps)", "<name>: changed since; left alone", "<name>: <error>"
std::string FileLine(const TUndoFileResult& result);
// Nothing could be put back: every file as before already or left alone.
std::string NothingPutBack(std::size_t leftAlone, std::size_t failed);
// "Undo: 3 files: 2 put back, 1 left alone, 0 failed."
std::string Summary(std::size_t files, std::size_t putBack, std::size_t leftAlone, std::size_t failed);
// "Undo stopped: 1 of 3 files put back; palette-flags-cli undo "JOURNAL" takes back the rest."
std::string Stopped(std::size_t putBack, std::size_t files, const std::string& journal);
std::string UnfinishedRunNotice(const TUnfinishedRun& run);

}  // namespace UndoTexts
