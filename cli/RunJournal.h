// The undo journal of one writing run of the command line: made at the run's
// first write, so that a run that writes nothing leaves none, and ended
// with the run.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "cli/Output.h"
#include "operations/UndoJournal.h"

class TRunJournal {
public:
    // `enabled` false: --no-journal, or a dry run.
    TRunJournal(std::string command, bool enabled) : command_(std::move(command)), enabled_(enabled) {}
    ~TRunJournal();  // ends the journal, as Finish does, when it was made
    TRunJournal(const TRunJournal&) = delete;
    TRunJournal& operator=(const TRunJournal&) = delete;

    // Empty when disabled. What it raises fails the file with nothing written.
    // Safe to call from workers at once.
    TBeforeWrite Hook();
    void Finish();

private:
    std::string command_;
    bool enabled_;
    std::mutex making_;
    std::atomic<bool> made_{false};  // journal_ is there
    std::optional<TUndoJournal> journal_;
    bool finished_ = false;
};

// Tells on standard error when the newest journal's last file is not marked
// done (a run killed or cut off), naming the undo that takes it back.
void NoteUnfinishedJournal(TOutput& out);
