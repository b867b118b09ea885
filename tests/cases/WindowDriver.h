// What a window case does to a window and reads from it, by the controls'
// names in the form's control table; each front end drives its own window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "form/ControlTable.h"
#include "form/FormState.h"
#include "operations/Report.h"

struct TShownBox {
    std::string Title;
    std::string Text;
    TBoxIcon Icon = TBoxIcon::None;
    bool OkOnly = true;  // one OK button and no other
};

class TWindowDriver {
public:
    virtual ~TWindowDriver() = default;
    // As the user does: a button, a radio button, a check box or the link.
    virtual void Click(const std::string& control) = 0;
    // As code does, a radio button's handler running all the same.
    virtual void SetChecked(const std::string& control, bool checked) = 0;
    virtual void SetText(const std::string& control, const std::string& text) = 0;
    // What the file dialog gives when it is next shown; nullopt: a cancel.
    virtual void NextFile(const std::optional<std::string>& path) = 0;
    // A message on the status line, as the operations report one; most keep the colour.
    virtual void ReportStatus(const std::string& text, std::optional<TStatusColour> colour) = 0;

    virtual bool Checked(const std::string& control) const = 0;
    virtual bool Shown(const std::string& control) const = 0;
    virtual bool Enabled(const std::string& control) const = 0;
    // A caption, an edit's text, or what the status line shows.
    virtual std::string Text(const std::string& control) const = 0;
    virtual std::vector<std::string> Log() const = 0;
    // 0xRRGGBB
    virtual std::uint32_t StatusColour() const = 0;
    virtual std::uint32_t ButtonFaceColour() const = 0;
    // The boxes shown since the last call.
    virtual std::vector<TShownBox> TakeBoxes() = 0;

    virtual std::string Title() const = 0;
    // The window has an icon of its own, not the system's default.
    virtual bool HasIcon() const = 0;
    // The client area, and a control's place in its parent's, in pixels at
    // 100 % scaling.
    virtual TControlRect ClientArea() const = 0;
    virtual TControlRect Geometry(const std::string& control) const = 0;
    // The parent's name in the control table; empty for the window itself.
    virtual std::string Parent(const std::string& control) const = 0;
    // The window's controls in the order Tab walks through them, starting
    // after the window itself; those that take no focus now are listed too.
    virtual std::vector<std::string> TabChain() const = 0;
    virtual bool ReadOnly(const std::string& control) const = 0;
    // Where the window keeps the whole of a text it shows shortened.
    virtual std::string ToolTip(const std::string& control) const = 0;
    // The caption is drawn whole inside the control, in the control's font.
    virtual bool CaptionFits(const std::string& control) const = 0;
};
