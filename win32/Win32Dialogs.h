// The file dialog and the message box the window shows; tests hand in their own.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "form/FormState.h"

class TWin32Dialogs {
public:
    virtual ~TWin32Dialogs() = default;
    // A UTF-8 name, or nullopt when the user cancelled.
    virtual std::optional<std::string> PickFile(HWND owner) = 0;
    virtual void ShowBox(HWND owner, const TFormBox& box) = 0;
    // Yes and No in place of OK: true for Yes.
    virtual bool AskYesNo(HWND owner, const TFormBox& box) = 0;
};

// GetOpenFileNameW and MessageBoxW.
class TSystemDialogs : public TWin32Dialogs {
public:
    std::optional<std::string> PickFile(HWND owner) override;
    void ShowBox(HWND owner, const TFormBox& box) override;
    bool AskYesNo(HWND owner, const TFormBox& box) override;
};
