// The window cases' driver for the Win32 window: controls found by their
// table names (GetDlgItem through the window), driven with SendMessage; a
// scripted file dialog and recorded boxes.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

#include "tests/cases/WindowDriver.h"
#include "win32/Win32Window.h"

class TScriptedDialogs : public TWin32Dialogs {
public:
    std::optional<std::string> PickFile(HWND) override {
        if (WhilePicking) WhilePicking();
        if (Script.empty()) return std::nullopt;
        std::optional<std::string> next = Script.front();
        Script.pop_front();
        return next;
    }
    void ShowBox(HWND, const TFormBox& box) override {
        // A fault a test asks for: the next boxes cannot be shown.
        if (FailingBoxes > 0) {
            --FailingBoxes;
            throw std::runtime_error("The box could not be shown");
        }
        Shown.push_back(box);
    }
    int FailingBoxes = 0;
    std::function<void()> WhilePicking;  // runs as if while the dialog is shown
    bool AskYesNo(HWND, const TFormBox& box) override {
        Asked.push_back(box);
        if (Answers.empty()) return false;
        const bool yes = Answers.front();
        Answers.pop_front();
        return yes;
    }
    std::deque<std::optional<std::string>> Script;
    std::vector<TFormBox> Shown;
    std::vector<TFormBox> Asked;  // the Yes/No boxes
    std::deque<bool> Answers;     // their answers in turn; none left: No
};

class TWin32WindowDriver : public TWindowDriver {
public:
    TWin32WindowDriver();

    void Click(const std::string& control) override;
    void SetChecked(const std::string& control, bool checked) override;
    void SetText(const std::string& control, const std::string& text) override;
    void NextFile(const std::optional<std::string>& path) override { dialogs_->Script.push_back(path); }
    void ReportStatus(const std::string& text, std::optional<TStatusColour> colour) override {
        window_->Form().ReportStatus(text, colour);
    }

    bool Checked(const std::string& control) const override;
    bool Shown(const std::string& control) const override;
    bool Enabled(const std::string& control) const override;
    std::string Text(const std::string& control) const override;
    std::vector<std::string> Log() const override;
    std::uint32_t StatusColour() const override { return window_->StatusColourRgb(); }
    std::uint32_t ButtonFaceColour() const override;
    std::vector<TShownBox> TakeBoxes() override;
    std::string Title() const override;
    bool HasIcon() const override;
    TControlRect ClientArea() const override;
    TControlRect Geometry(const std::string& control) const override;
    std::string Parent(const std::string& control) const override;
    std::vector<std::string> TabChain() const override;
    bool ReadOnly(const std::string& control) const override;
    std::string ToolTip(const std::string& control) const override;
    bool CaptionFits(const std::string& control) const override;

    bool BoxesLeft() const { return !dialogs_->Shown.empty(); }
    TWin32Window& Window() { return *window_; }
    TScriptedDialogs& Dialogs() { return *dialogs_; }
    // As Windows tells the window that its monitor's scale changed.
    void ChangeDpi(int dpi);

    HWND Control(const std::string& name) const;
    // The table's name of a control the window made; empty for any other.
    std::string NameOf(HWND hwnd) const;

private:
    int Unscaled(int pixels) const { return MulDiv(pixels, 96, window_->Dpi()); }

    TScriptedDialogs* dialogs_ = nullptr;
    std::unique_ptr<TWin32Window> window_;
};
