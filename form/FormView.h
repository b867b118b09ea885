// What a front end does for the form: it shows the form's state on real
// controls, reads back what the user changed in them, and runs the dialogs.
#pragma once

#include <optional>
#include <string>

#include "form/FormState.h"

class TFormView {
public:
    virtual ~TFormView() = default;
    // The controls take the state: the action, the flag boxes, the value
    // texts, the panels, the file's name, Save and the fold. Showing them
    // runs no handler.
    virtual void ShowControls(const TFormState& state) = 0;
    // The status line shows the text on the colour, and the log takes it as
    // its newest line. Called for every message, so it must be cheap.
    virtual void ShowStatus(const std::string& text, TStatusColour colour) = 0;
    // What the user may have changed since (the flag boxes and the value
    // texts) goes into the state.
    virtual void ReadControls(TFormState& state) = 0;
    // The file dialog; nullopt when the user cancelled.
    virtual std::optional<std::string> PickFile() = 0;
    // Returns once the user closed the box.
    virtual void ShowBox(const TFormBox& box) = 0;
    // The box with Yes and No in place of OK: true for Yes; a box closed
    // any other way answers No.
    virtual bool AskYesNo(const TFormBox& box) = 0;
    // Paints what changed now, in the middle of a long operation.
    virtual void PaintNow() = 0;
    // The operation has ended: input held while it ran may come now.
    virtual void OperationEnded() = 0;
    // A stop was asked for: the window closes.
    virtual void Close() = 0;
};
