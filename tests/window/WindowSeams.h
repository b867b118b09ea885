// Test doubles for the window's seams: message boxes that are recorded, and a
// file dialog that hands out scripted names.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "window/MessageBoxes.h"
#include "window/OpenDialog.h"

class TRecordingMessageBoxes : public TMessageBoxes {
public:
    void Show(const TMessageBox& box) override { Shown.push_back(box); }
    bool Ask(const TMessageBox& box) override {
        Asked.push_back(box);
        if (Answers.empty()) return false;
        const bool yes = Answers.front();
        Answers.pop_front();
        return yes;
    }
    std::vector<TMessageBox> Shown;
    std::vector<TMessageBox> Asked;  // the Yes/No boxes
    std::deque<bool> Answers;        // their answers in turn; none left: No
};

// Hands out the scripted names in turn; nullopt (or an empty script) is a cancel.
class TScriptedOpenDialog : public TOpenDialog {
public:
    bool Execute() override {
        if (WhileShown) WhileShown();
        if (Script.empty()) return false;
        const std::optional<QString> next = Script.front();
        Script.pop_front();
        if (!next) return false;
        fileName_ = *next;
        return true;
    }
    QString FileName() const override { return fileName_; }
    std::deque<std::optional<QString>> Script;
    // Runs as if while the dialog is shown: what reaches the window then.
    std::function<void()> WhileShown;

private:
    QString fileName_;
};
