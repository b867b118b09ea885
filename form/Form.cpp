#include "form/Form.h"

#include <exception>

#include "form/ErrorText.h"
#include "form/ProgramIdentity.h"
#include "form/UndoTexts.h"
#include "iff/IffReader.h"
#include "marking/PaletteMark.h"
#include "operations/BatchFile.h"
#include "operations/FirstMap.h"
#include "operations/IntegerText.h"
#include "operations/MarkingOps.h"
#include "operations/Messages.h"
#include "operations/StopRequest.h"

TForm::TForm(TFormView& view) : view_(view) { IffInit(); }

void TForm::RunHandler(const std::function<void()>& handler) {
    if (running_) {
        handler();
        return;
    }
    RunOperation(handler);
}

void TForm::RunOperation(const std::function<void()>& operation) {
    running_ = true;
    pacer_.Start();
    view_.ReadControls(state_);
    NoteUnfinishedRun();
    const auto stoppable = [&] {
        try {
            operation();
        } catch (const EStopRequest_Interrupted&) {
            // Not an error: a save stopped in its scan, with nothing written.
            ReportStatus(Messages::StoppedNothingWritten, TStatusColour::ButtonFace);
        }
    };
    try {
        // The log of a long batch shows where it stopped and why.
        if (const std::optional<std::string> error = RunGuarded(stoppable))
            ReportStatus(*error, TStatusColour::ButtonFace);
        view_.ShowControls(state_);
    } catch (...) {
        // The error box itself failed: the operation has ended all the same,
        // or the window would hold every later message as if it still ran.
        running_ = false;
        throw;
    }
    running_ = false;
    view_.OperationEnded();
    // A close or a signal came during the operation: it has stopped, at a
    // file boundary, and the window closes now.
    if (StopIsRequested()) view_.Close();
}

std::optional<std::string> TForm::RunGuarded(const std::function<void()>& handler) {
    std::string message;
    try {
        handler();
        return std::nullopt;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown error";
    }
    // Shown outside the catch, so the box's own event loop runs with no
    // exception in flight.
    const std::string text = ErrorBoxText(message);
    ShowBox({ApplicationTitle, text, TBoxIcon::Critical});
    return text;
}

void TForm::ShowBox(const TFormBox& box) {
    // What the handler changed so far shows behind the box.
    view_.ShowControls(state_);
    view_.ShowBox(box);
}

void TForm::ReportStatus(const std::string& text, std::optional<TStatusColour> colour) {
    state_.StatusText = text;
    if (colour) state_.StatusColour = *colour;
    view_.ShowStatus(state_.StatusText, state_.StatusColour);
}

TReportStatus TForm::Reporter() {
    return [this](const std::string& text, std::optional<TStatusColour> colour) { ReportStatus(text, colour); };
}

void TForm::ActionClick(TFlagAction action) {
    RunHandler([this, action] { CheckAction(action); });
}

void TForm::CheckAction(TFlagAction action) {
    if (state_.Action == action) return;
    state_.Action = action;
    ShowPanelsForAction();
}

void TForm::ShowPanelsForAction() {
    state_.TexturePanelShown = state_.Action == TFlagAction::faTextureFlags;
    state_.EffectPanelShown = state_.Action == TFlagAction::faEffectFlags;
}

void TForm::LabelLogClick() {
    RunHandler([this] { state_.LogUnfolded = !state_.LogUnfolded; });
}

void TForm::ButtonOpenClick() {
    RunHandler([this] {
        if (const std::optional<std::string> name = view_.PickFile()) OpenFile(*name);
    });
}

void TForm::OpenDroppedFiles(const std::vector<std::string>& names) {
    if (running_ || names.empty()) return;
    RunOperation([this, &names] {
        if (names.size() > 1) ReportStatus(std::to_string(names.size()) + " files dropped: opening only the first.");
        OpenFile(names.front());
    });
}

void TForm::OpenStartupFile(const std::string& name) {
    RunOperation([this, &name] { OpenFile(name); });
}

void TForm::OpenFile(const std::string& name) {
    ShowFileFlags(name);
    state_.FileName = name;
    state_.SaveEnabled = true;
}

void TForm::ShowFileFlags(const std::string& name) {
    const TFirstMap first = ReadFirstMap(name);
    if (first.Kind == TFirstMapKind::NoPalette) {
        ReportStatus(Messages::NoPalette, TStatusColour::ButtonFace);
        return;
    }
    // No marking can be read from such a map: the controls stay as they are.
    if (first.Kind == TFirstMapKind::TooShort) {
        ReportStatus(Messages::MapTooShort(name), TStatusColour::ButtonFace);
        return;
    }
    const TPaletteMark& mark = first.Mark;
    switch (mark.Kind) {
    case TMarkKind::mkHiRes:
        CheckAction(TFlagAction::faHiRes);
        state_.TexturePanelShown = false;
        ReportStatus(Messages::HiResSet, TStatusColour::Yellow);
        break;
    case TMarkKind::mkEffect:
        CheckAction(TFlagAction::faEffectFlags);
        state_.TexturePanelShown = false;
        state_.EffectPanelShown = true;
        state_.EffectFlags = mark.Flags;
        state_.EffectValue = std::to_string(mark.Value);
        ReportStatus(Messages::EffectSet, TStatusColour::Yellow);
        break;
    case TMarkKind::mkTexture:
        CheckAction(TFlagAction::faTextureFlags);
        state_.EffectPanelShown = false;
        state_.TexturePanelShown = true;
        state_.TextureFlags = mark.Flags;
        state_.TextureValue = std::to_string(mark.Value);
        ReportStatus(Messages::TextureSet, TStatusColour::Yellow);
        break;
    case TMarkKind::mkNone:
        state_.TextureFlags = 0;
        // assign(1, '0'): g++ 12 takes a literal's copy here for an overlap (-Wrestrict).
        state_.TextureValue.assign(1, '0');
        state_.EffectValue.assign(1, '0');
        ReportStatus(Messages::NotMarked, TStatusColour::ButtonFace);
        break;
    }
}

// One blank or nothing counts as 0; anything else must be an integer in
// 0..4095. False, with the "Error" box shown, when it is out of range.
bool TForm::CheckValueField(std::string& value) {
    if (value.empty() || value == " ") value.assign(1, '0');
    const std::int32_t number = ParseInteger(value);
    if (number >= 0 && number <= MaxMarkValue) return true;
    ShowBox({Messages::ValueOutOfRangeTitle, Messages::ValueOutOfRange, TBoxIcon::None});
    return false;
}

void TForm::ButtonSaveClick() {
    RunHandler([this] {
        if (state_.FileName.empty()) return;
        if (!CheckValueField(state_.TextureValue)) return;
        // The effect value is held to the same rule when it is the one written.
        if (state_.Action == TFlagAction::faEffectFlags && !CheckValueField(state_.EffectValue)) return;
        SaveFileFlags(state_.FileName);
    });
}

TMarkRequest TForm::RequestFromControls() const {
    switch (state_.Action) {
    case TFlagAction::faHiRes: return {TFlagAction::faHiRes, 0, 0};
    case TFlagAction::faEffectFlags:
        return {TFlagAction::faEffectFlags, state_.EffectFlags, ParseInteger(state_.EffectValue)};
    case TFlagAction::faTextureFlags: break;
    }
    return {TFlagAction::faTextureFlags, state_.TextureFlags, ParseInteger(state_.TextureValue)};
}

void TForm::SaveFileFlags(const std::string& name) {
    RunJournalled(UndoTexts::SaveCommand, [&](const TBeforeWrite& journal) {
        TSaveOptions options;
        options.Tick = [this] { KeepPainted(); };
        options.BeforeWrite = journal;
        SaveFileMarks(name, RequestFromControls(), Reporter(), options);
    });
}

void TForm::ButtonLoadBatchClick() {
    RunHandler([this] {
        const std::optional<std::string> batchName = view_.PickFile();
        if (batchName) RunBatchOf(*batchName, BatchBaseDirOf(*batchName));
    });
}

void TForm::LoadShownRecord() {
    if (!shownRecord_) return;
    const std::string valueText = std::to_string(shownRecord_->Value);
    state_.TextureFlags = RecordTextureFlags(shownRecord_->Flags);
    state_.TextureValue = valueText;
    state_.EffectFlags = RecordEffectFlags(shownRecord_->Flags);
    state_.EffectValue = valueText;
    shownRecord_.reset();
}

void TForm::RunBatchFile(const std::string& batchName, const std::string& baseDir) {
    view_.ReadControls(state_);
    try {
        RunBatchOf(batchName, baseDir);
    } catch (...) {
        view_.ShowControls(state_);
        throw;
    }
    view_.ShowControls(state_);
}

void TForm::RunBatchOf(const std::string& batchName, const std::string& baseDir) {
    TBatchHooks hooks;
    hooks.Report = Reporter();
    hooks.ShowRecord = [this](const TBatchRecord& record) {
        shownRecord_ = TShownRecord{record.Flags, record.Value};
        KeepPainted();
    };
    hooks.Tick = [this] { KeepPainted(); };
    try {
        RunJournalled(UndoTexts::BatchCommand, [&](const TBeforeWrite& journal) {
            TBatchOptions options;
            options.BeforeWrite = journal;
            RunBatch(batchName, baseDir, state_.Action, hooks, options);
        });
    } catch (...) {
        LoadShownRecord();
        ShowOpenedFileAgain();
        throw;
    }
    LoadShownRecord();
    ShowOpenedFileAgain();
}

// The controls beside the file's name must hold that file's marking, or
// Save would write the batch's last record into it.
void TForm::ShowOpenedFileAgain() {
    if (state_.FileName.empty()) return;
    try {
        ShowFileFlags(state_.FileName);
    } catch (const std::exception& e) {
        // What the controls hold is not the file's: Save waits for an Open.
        state_.SaveEnabled = false;
        ReportStatus(state_.FileName + ": " + e.what(), TStatusColour::ButtonFace);
    }
}

void TForm::KeepPainted() {
    if (pacer_.Due()) PaintNow();
}

void TForm::PaintNow() {
    LoadShownRecord();
    view_.ShowControls(state_);
    view_.PaintNow();
}
