// The undo journal: what one writing run (a set, a batch, a window's save
// or batch) wrote, so that it can be taken back. One JSON Lines file per
// run in the user's state folder: a line naming the run, then per file its
// name, identity and per colour map the offset and the bytes before and
// after, stored whole before the file's first write (TJournalOutput). In a run that
// saves its files one after another, a file's line followed by another
// means the file was done; in a run on workers, files whose lines follow
// one another may be under way together, and only the run's last line
// says that every file was done. Undo needs neither: it takes every file's
// line alike. The newest KeptJournals journals are kept.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "operations/MarkingOps.h"

// $XDG_STATE_HOME/palette-flags/undo (by default ~/.local/state/...), or
// %LOCALAPPDATA%\palette-flags\undo on Windows; raises std::runtime_error
// when the environment names no such folder.
std::string UndoJournalFolder();

// The journals in folder, oldest first; none when there is no such folder.
std::vector<std::string> JournalsIn(const std::string& folder);

class TJournalOutput;

class TUndoJournal {
public:
    static constexpr std::size_t KeptJournals = 50;
    // Files are synced at least this often, looked at between two files.
    static constexpr std::chrono::milliseconds SyncInterval{1000};
    using TClock = std::function<std::chrono::steady_clock::time_point()>;

    // Makes the folder when missing (private to the user), refuses one that
    // is or lies behind a link the user does not own, creates a new journal
    // in it and removes the oldest beyond KeptJournals. Raises EInOutError
    // or std::runtime_error, having written nothing into any palette.
    TUndoJournal(const std::string& folder, const std::string& command, TClock clock = {});
    // Without Finish the last file is left not marked done, as a killed run leaves it.
    ~TUndoJournal();
    TUndoJournal(const TUndoJournal&) = delete;
    TUndoJournal& operator=(const TUndoJournal&) = delete;

    // One append (TJournalOutput), under the journal's own lock: workers call it at once.
    // A save's BeforeWrite.
    void AddFile(const TWritePlan& plan);
    // The run's end: the last file is done, the journal synced and closed.
    void Finish();
    TBeforeWrite Hook() {
        return [this](const TWritePlan& plan) { AddFile(plan); };
    }

    const std::string& Path() const { return path_; }

private:
    std::unique_ptr<TJournalOutput> out_;
    std::string path_;
    TClock clock_;
    std::chrono::steady_clock::time_point lastSync_;
    std::size_t files_ = 0, maps_ = 0;
    std::mutex mutex_;  // around the write, the counts and the sync
};

// The journal file itself: created new and private, appended to; the system
// calls behind it are counted with the file layer's. For UndoJournal only.
// On POSIX the file is allocated ahead in chunks and mapped shared: an entry
// is a copy into the page cache, no system call, and a killed run leaves it
// there as a write would have. The allocated end no entry reached yet is NUL
// bytes; Close, and the destructor, cut the file to what was appended. Where
// the file system allocates nothing ahead, and on Windows, each append is
// one write.
class TJournalOutput {
public:
    // Creates folder/name, never over an existing one; nullptr when that
    // name is taken.
    static std::unique_ptr<TJournalOutput> CreateNew(const std::string& folder, const std::string& name);
    ~TJournalOutput();
    TJournalOutput(const TJournalOutput&) = delete;
    TJournalOutput& operator=(const TJournalOutput&) = delete;
    // Its last byte stored last. Raises on a full disk: when mapped, at the
    // allocation, with nothing of it stored.
    void Append(const std::string& bytes);
    void Sync();
    void Close();

private:
    explicit TJournalOutput(std::intptr_t handle) : handle_(handle) {}
    void Grow(std::size_t needed);
    void StopMapping();
    // Drops the mapping, if any, and cuts the file to what was appended; 0 or the errno.
    int UnmapAndCut();
    std::intptr_t handle_;
    // POSIX, while mapped: the mapping's start and length (which may reach
    // past the file's end), the bytes allocated and those appended.
    char* mapped_ = nullptr;
    std::size_t window_ = 0, allocated_ = 0, appended_ = 0;
};

// True while a run holds the journal to append to it: on POSIX its lock, on
// Windows its handle open for writing, either of which the system drops
// when the run is killed.
bool JournalIsBeingWritten(const std::string& path);

#ifndef _WIN32
// Test seam: asked before each allocation ahead of the journal file; returns
// an errno to fail it with (EOPNOTSUPP for a file system that allocates
// nothing ahead, ENOSPC for a full disk), or 0. An empty one clears it.
void SetJournalAllocationFaultForTests(std::function<int()> fault);
#endif

// Makes folder and the folders above it that are missing, private to the
// user; raises when folder or one of its last two components is not a
// folder the user owns (a link counts only when the user owns it).
void MakePrivateFolder(const std::string& folder);
