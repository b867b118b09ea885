// Taking a run back from its journal (UndoJournal.h): each colour map gets
// its bytes before again, only in the same file (device and inode) and only
// where it still holds the bytes after, read again right before each write.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "operations/MarkingOps.h"

struct TJournalEntry {
    std::string Name;
    std::uint64_t Device = 0, Inode = 0;
    std::vector<TPlannedWrite> Writes;
};

struct TJournalContents {
    std::string Command, Started;
    std::vector<TJournalEntry> Files;
    bool Ended = false;  // the run's end line is there: its last file was done
};

// A journal that cannot be read as one: "PATH:LINE: damaged journal: why".
class EJournalDamaged : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the whole journal; a line cut off at the very end (a run killed
// while storing it) is no damage, since its file was not written yet, and
// NUL bytes at the end (allocated ahead, never stored) are nothing. A line
// holding NUL bytes is damage, unless a run is still writing the journal.
TJournalContents ReadJournalFile(const std::string& path);

// True when the journal's last line is its run's end, read from the file's
// end alone: its last file was done, and ReadJournalFile says it Ended (or
// finds damage before). False tells nothing: read the whole to know.
bool JournalEndsWithItsEnd(const std::string& path);

enum class TUndoStatus {
    PutBack,       // the bytes before are back (or, in a dry run, would be)
    AsBefore,      // every map holds its bytes before already
    ChangedSince,  // a map holds neither its bytes before nor after: left alone
    NotSameFile,   // the name denotes another file now: left alone
    Gone,          // the name denotes no file: left alone
    Failed,        // an error, told in Error; nothing of the file left written
};

// The words a file's undo is told by, on the command line and in the window.
const char* UndoStatusText(TUndoStatus status, bool dryRun);
// Changed since, another file now, or gone: the file was not touched.
bool IsLeftAlone(TUndoStatus status);

struct TUndoFileResult {
    const TJournalEntry& Entry;
    TUndoStatus Status;
    std::size_t MapsWritten = 0;  // or to write, in a dry run
    std::string Error = {};
};

// Takes the journal's files back, the last written first. A map may hold
// its bytes before already (a run killed inside the file): it is left so.
// BeforeWrite hears each file's writes before the first, as a save's does,
// so that the undo has a journal of its own. A stop request ends it between files.
void UndoJournalRun(const TJournalContents& journal, bool dryRun, const TBeforeWrite& beforeWrite,
                    const std::function<void(const TUndoFileResult&)>& fileDone);
