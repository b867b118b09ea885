/*
 * Makes the undo journal as late as possible: the hook given to the save creates it at the first
 * planned write and adds each plan to it. The hook keeps a pointer to its TRunJournal, so it must
 * not outlive it, and Finish belongs after the workers' writes, as it reads journal_ without the
 * lock.
 */
#include "cli/RunJournal.h"

#include <exception>

#include "cli/NameText.h"
#include "operations/UnfinishedRun.h"

TRunJournal::~TRunJournal() {
    try {
        Finish();
    } catch (...) {}
}

TBeforeWrite TRunJournal::Hook() {
    if (!enabled_) return {};
    return [this](const TWritePlan& plan) {
        try {
            // Made once; after that no worker waits here for another.
            if (!made_.load(std::memory_order_acquire)) {
                const std::lock_guard<std::mutex> lock(making_);  // workers' first writes come at once
                // A worker that waited for the lock finds the journal made. If making it threw,
                // made_ stays false and the next write tries again.
                if (!journal_) journal_.emplace(UndoJournalFolder(), command_);
                made_.store(true, std::memory_order_release);
            }
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("cannot make the undo journal (--no-journal writes none): ") +
                                     e.what());
        }
        journal_->AddFile(plan);
    };
}

void TRunJournal::Finish() {
    if (!journal_ || finished_) return;
    finished_ = true;  // once, even when it fails
    journal_->Finish();
}

void NoteUnfinishedJournal(TOutput& out) {
    const std::optional<TUnfinishedRun> run = NewestUnfinishedRun();
    if (!run) return;
    out.Note("palette-flags-cli: the " + run->Command + " run of " + run->Started +
             " ended before its last file was done; palette-flags-cli undo " + QuotedName(run->Journal) +
             " takes it back");
}
