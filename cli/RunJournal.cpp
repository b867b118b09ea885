#include "cli/RunJournal.h"

#include <exception>

#include "cli/NameText.h"
#include "operations/UndoRun.h"

TRunJournal::~TRunJournal() {
    try {
        Finish();
    } catch (...) {}
}

TBeforeWrite TRunJournal::Hook() {
    if (!enabled_) return {};
    return [this](const TWritePlan& plan) {
        try {
            if (!journal_) journal_.emplace(UndoJournalFolder(), command_);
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
    try {
        const std::vector<std::string> journals = JournalsIn(UndoJournalFolder());
        // The common case, a run that ended, without reading its whole journal.
        if (journals.empty() || JournalEndsWithItsEnd(journals.back())) return;
        const TJournalContents newest = ReadJournalFile(journals.back());
        if (newest.Ended || newest.Files.empty()) return;
        out.Note("palette-flags-cli: the " + newest.Command + " run of " + newest.Started +
                 " ended before its last file was done; palette-flags-cli undo " + QuotedName(journals.back()) +
                 " takes it back");
    } catch (const std::exception&) {
        // No folder, or a journal that cannot be read: nothing to tell here.
    }
}
