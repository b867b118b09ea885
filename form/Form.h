// The window's rules on no toolkit: what Open, Save, the batch and the
// action choices do to the form's state, the guard around every handler,
// and the status line. A front end shows the state through its view.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "form/FormState.h"
#include "form/FormView.h"
#include "form/RepaintPace.h"
#include "operations/MarkRequest.h"
#include "operations/MarkingOps.h"
#include "operations/Report.h"

class TForm {
public:
    explicit TForm(TFormView& view);

    const TFormState& State() const { return state_; }
    // True while a handler runs: a handler asked for then runs inside it,
    // as part of it, and a front end refuses drops.
    bool OperationRunning() const { return running_; }

    // The handlers, each under the guard: an exception that ends one shows
    // the error box and goes on the status line and into the log.
    void ButtonOpenClick();
    void ButtonSaveClick();
    void ButtonLoadBatchClick();
    // The user checked an action's radio button.
    void ActionClick(TFlagAction action);
    void LabelLogClick();
    // Files dropped on the window: the first opens as "Open..." would open it.
    void OpenDroppedFiles(const std::vector<std::string>& names);
    // Ctrl+Z: takes back this window's last Save or Batch file... (or undo),
    // from its journal, once a box has asked; nothing during an operation.
    void UndoLastRunKey();
    // A file named on the command line, opened as a drop is.
    void OpenStartupFile(const std::string& name);

    // The batch of "Batch file..." outside the guard: an error goes on up.
    // Names are the system's bytes.
    void RunBatchFile(const std::string& batchName, const std::string& baseDir);

    // Most messages keep the colour.
    void ReportStatus(const std::string& text, std::optional<TStatusColour> colour = std::nullopt);

    // Tests set when a long operation paints, by a clock of their own.
    void SetRepaintPaceForTests(TRepaintPace pace) { pacer_ = TRepaintPacer(std::move(pace)); }

private:
    // Runs a handler, under the guard unless one is running already.
    void RunHandler(const std::function<void()>& handler);
    // Runs one operation to its end under the guard.
    void RunOperation(const std::function<void()>& operation);
    // The error box's text when the handler raised, once the box is closed.
    std::optional<std::string> RunGuarded(const std::function<void()>& handler);

    void OpenFile(const std::string& name);
    void ShowFileFlags(const std::string& name);
    // Checking a radio button from code runs its handler, as a click does;
    // checking the one already checked runs nothing.
    void CheckAction(TFlagAction action);
    void ShowPanelsForAction();
    bool CheckValueField(std::string& value);
    TMarkRequest RequestFromControls() const;
    TReportStatus Reporter();
    void SaveFileFlags(const std::string& name);
    void RunBatchOf(const std::string& batchName, const std::string& baseDir);
    void ShowOpenedFileAgain();
    // Runs a writing run with its journal, kept as the one Ctrl+Z takes back.
    void RunJournalled(const char* command, const std::function<void(const TBeforeWrite&)>& run);
    void UndoLastRun();
    // Once, at the window's first operation: a run that ended before its
    // last file was done is told in the log.
    void NoteUnfinishedRun();
    void LoadShownRecord();
    // Called by the operations as they go: now and then the window is painted.
    void KeepPainted();
    void PaintNow();
    void ShowBox(const TFormBox& box);

    TFormView& view_;
    TFormState state_;
    bool running_ = false;
    TRepaintPacer pacer_;
    // The batch record last shown: its flags and value reach the flag
    // controls when the window is painted and when the batch ends, since
    // loading them costs more than a save and no one sees them in between.
    struct TShownRecord {
        std::int32_t Flags;
        std::int32_t Value;
    };
    std::optional<TShownRecord> shownRecord_;
    // The journal of this window's last run that wrote; held for the window's life only.
    std::optional<std::string> lastJournal_;
    bool journalsLookedAt_ = false;
};
