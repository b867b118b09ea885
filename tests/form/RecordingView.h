// A view with no toolkit: it holds what real controls would show, lets a
// test act as the user on them, and records every box, paint and close.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "form/Form.h"
#include "form/FormView.h"
#include "tests/support/StateHome.h"
#include "tests/support/TempDir.h"

class TRecordingView : public TFormView {
public:
    void ShowControls(const TFormState& state) override {
        const TFormState status = Shown;
        Shown = state;
        // The status line is shown by ShowStatus alone.
        Shown.StatusText = status.StatusText;
        Shown.StatusColour = status.StatusColour;
    }
    void ShowStatus(const std::string& text, TStatusColour colour) override {
        Shown.StatusText = text;
        Shown.StatusColour = colour;
        Log.push_back(text);
    }
    void ReadControls(TFormState& state) override {
        state.TextureFlags = Shown.TextureFlags;
        state.EffectFlags = Shown.EffectFlags;
        state.TextureValue = Shown.TextureValue;
        state.EffectValue = Shown.EffectValue;
    }
    std::optional<std::string> PickFile() override {
        if (WhilePicking) WhilePicking();
        if (Picks.empty()) return std::nullopt;
        const std::optional<std::string> next = Picks.front();
        Picks.pop_front();
        return next;
    }
    void ShowBox(const TFormBox& box) override {
        if (FailingBoxes > 0) {
            --FailingBoxes;
            throw std::runtime_error("The box could not be shown");
        }
        Boxes.push_back(box);
    }
    bool AskYesNo(const TFormBox& box) override {
        Questions.push_back(box);
        if (WhileAsking) WhileAsking();
        if (Answers.empty()) return false;
        const bool yes = Answers.front();
        Answers.pop_front();
        return yes;
    }
    void PaintNow() override {
        Paints.push_back(Shown);
        if (WhilePainting) WhilePainting();
    }
    void OperationEnded() override { ++OperationsEnded; }
    void Close() override { ++Closes; }

    TFormState Shown;  // what the controls show; a test types into it as the user would
    std::vector<std::string> Log;
    std::deque<std::optional<std::string>> Picks;  // the file dialog's answers; none left: a cancel
    std::vector<TFormBox> Boxes;
    std::vector<TFormBox> Questions;  // the Yes/No boxes
    std::deque<bool> Answers;         // their answers in turn; none left: No
    std::function<void()> WhileAsking;
    std::vector<TFormState> Paints;  // what each paint showed
    std::function<void()> WhilePainting;
    std::function<void()> WhilePicking;  // runs as if while the dialog is shown
    int FailingBoxes = 0;                // so many boxes raise instead of showing
    int OperationsEnded = 0;
    int Closes = 0;
};

// A form on a recording view, in a folder of its own, acted on as the user
// does; its journals go to a state folder of its own.
class TRecordedForm {
protected:
    void Open(const std::string& path) {
        view.Picks.push_back(path);
        form.ButtonOpenClick();
    }
    void RunBatch(const std::string& text) {
        view.Picks.push_back(dir.Write("batch.txt", text));
        form.ButtonLoadBatchClick();
    }

    TPrivateStateHome state;
    TempDir dir;
    TRecordingView view;
    TForm form{view};
};
