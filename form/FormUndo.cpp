// Ctrl+Z and the journals of the window's runs.
#include <vector>

#include "form/Form.h"
#include "form/UndoTexts.h"
#include "form/WindowJournal.h"
#include "operations/StopRequest.h"
#include "operations/UndoRun.h"
#include "operations/UnfinishedRun.h"

void TForm::RunJournalled(const char* command, const std::function<void(const TBeforeWrite&)>& run) {
    TWindowJournal journal(command);
    // A run that failed part way is taken back as far as it wrote; its journal ends with it.
    const auto keep = [&] {
        if (const std::optional<std::string> path = journal.Path()) lastJournal_ = *path;
    };
    try {
        run(journal.Hook());
    } catch (...) {
        keep();
        throw;
    }
    keep();
    journal.Finish();
}

void TForm::NoteUnfinishedRun() {
    if (journalsLookedAt_) return;
    journalsLookedAt_ = true;
    if (const std::optional<TUnfinishedRun> run = NewestUnfinishedRun())
        ReportStatus(UndoTexts::UnfinishedRunNotice(*run), TStatusColour::ButtonFace);
}

void TForm::UndoLastRunKey() {
    if (running_) return;
    RunOperation([this] { UndoLastRun(); });
}

void TForm::UndoLastRun() {
    if (!lastJournal_) {
        ReportStatus(UndoTexts::NothingToUndo, TStatusColour::ButtonFace);
        return;
    }
    // Read whole before anything is written: a damaged journal changes nothing.
    const std::string undone = *lastJournal_;
    const TJournalContents journal = ReadJournalFile(undone);
    std::size_t toChange = 0, leftAlone = 0, failed = 0;
    std::vector<std::string> notToChange;
    UndoJournalRun(journal, true, {}, [&](const TUndoFileResult& result) {
        if (result.Status == TUndoStatus::PutBack) {
            ++toChange;
            return;
        }
        if (IsLeftAlone(result.Status)) ++leftAlone;
        if (result.Status == TUndoStatus::Failed) ++failed;
        notToChange.push_back(UndoTexts::FileLine(result));
    });
    if (toChange == 0) {
        for (const std::string& line : notToChange) ReportStatus(line);
        ReportStatus(UndoTexts::NothingPutBack(leftAlone, failed), TStatusColour::ButtonFace);
        return;
    }
    view_.ShowControls(state_);  // what is shown behind the box
    if (!view_.AskYesNo({UndoTexts::BoxTitle, UndoTexts::Question(journal.Command, toChange), TBoxIcon::Question})) {
        ReportStatus(UndoTexts::Cancelled, TStatusColour::ButtonFace);
        return;
    }

    std::size_t putBack = 0;
    leftAlone = failed = 0;
    RunJournalled(UndoTexts::UndoCommand, [&](const TBeforeWrite& own) {
        UndoJournalRun(journal, false, own, [&](const TUndoFileResult& result) {
            if (result.Status == TUndoStatus::PutBack) ++putBack;
            if (IsLeftAlone(result.Status)) ++leftAlone;
            if (result.Status == TUndoStatus::Failed) ++failed;
            ReportStatus(UndoTexts::FileLine(result));
            KeepPainted();
        });
    });
    // The controls beside the file's name hold its marking again, as after a batch.
    ShowOpenedFileAgain();
    if (StopIsRequested())
        ReportStatus(UndoTexts::Stopped(putBack, journal.Files.size(), undone), TStatusColour::ButtonFace);
    else
        ReportStatus(UndoTexts::Summary(journal.Files.size(), putBack, leftAlone, failed), TStatusColour::ButtonFace);
}
