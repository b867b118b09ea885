// The window cases' driver for the Qt window: controls found by their
// object names, a scripted file dialog and recorded message boxes.
#pragma once

#include <memory>

#include "tests/cases/WindowDriver.h"
#include "tests/window/WindowSeams.h"
#include "window/TForm1.h"

// One driver holds one form for its whole life, so a case that needs a fresh window needs a new
// driver.
class TQtWindowDriver : public TWindowDriver {
public:
    TQtWindowDriver();
    ~TQtWindowDriver() override;

    void Click(const std::string& control) override;
    void SetChecked(const std::string& control, bool checked) override;
    void SetText(const std::string& control, const std::string& text) override;
    // Answers queue up in call order and must be queued before the action that opens the dialog.
    void NextFile(const std::optional<std::string>& path) override;
    void ReportStatus(const std::string& text, std::optional<TStatusColour> colour) override;

    bool Checked(const std::string& control) const override;
    bool Shown(const std::string& control) const override;
    bool Enabled(const std::string& control) const override;
    // Though const, this delivers posted events first, so handlers in the window may run during
    // the call.
    std::string Text(const std::string& control) const override;
    std::vector<std::string> Log() const override;
    std::uint32_t StatusColour() const override;
    std::uint32_t ButtonFaceColour() const override;
    // Not const, because it empties the record that BoxesLeft looks at.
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

    // True while a recorded box has not been collected by TakeBoxes; the case runner checks it
    // last, to fail a case that raised a box it did not expect.
    bool BoxesLeft() const { return !boxes_->Shown.empty(); }

private:
    QWidget* Control(const std::string& name) const;

    // Neither this pointer nor dialog_ owns its object: the constructor gave both objects to the
    // form, so they must not be deleted here or used once form_ is gone.
    TRecordingMessageBoxes* boxes_ = nullptr;
    TScriptedOpenDialog* dialog_ = nullptr;
    std::unique_ptr<TForm1> form_;
};
