/*
 * Creates the journal on the hook's first call, adds each plan to it, and ends it once, through
 * Finish or else the destructor.
 */
#include "form/WindowJournal.h"

#include <exception>
#include <stdexcept>

TWindowJournal::~TWindowJournal() {
    // An exception leaving a destructor would end the program; only a direct Finish reports a
    // failure.
    try {
        Finish();
    } catch (...) {}
}

// The hook captures this, so it must not outlive the object.
TBeforeWrite TWindowJournal::Hook() {
    return [this](const TWritePlan& plan) {
        try {
            if (!journal_) journal_.emplace(UndoJournalFolder(), command_);
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("cannot make the undo journal: ") + e.what());
        }
        journal_->AddFile(plan);
    };
}

void TWindowJournal::Finish() {
    if (!journal_ || finished_) return;
    finished_ = true;  // once, even when it fails
    journal_->Finish();
}

std::optional<std::string> TWindowJournal::Path() const {
    if (!journal_) return std::nullopt;
    return journal_->Path();
}
