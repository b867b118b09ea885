// The undo journal of one of the window's writing runs (a save, a batch, an
// undo): made at the run's first write, so that a run that writes nothing
// leaves none, and ended with the run.
#pragma once

#include <optional>
#include <string>

#include "operations/UndoJournal.h"

class TWindowJournal {
public:
    explicit TWindowJournal(std::string command) : command_(std::move(command)) {}
    ~TWindowJournal();  // ends the journal, as Finish does, when it was made
    TWindowJournal(const TWindowJournal&) = delete;
    TWindowJournal& operator=(const TWindowJournal&) = delete;

    // What it raises (no journal can be made) fails the file with nothing
    // written, as on the command line.
    TBeforeWrite Hook();
    void Finish();
    // The journal's path once it was made.
    std::optional<std::string> Path() const;

private:
    std::string command_;
    std::optional<TUndoJournal> journal_;
    bool finished_ = false;
};
