// The form's window on plain Win32: standard controls made from the control
// table, and the view through which the form shows its state on them.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "form/ControlTable.h"
#include "form/Form.h"
#include "form/FormView.h"
#include "win32/Win32Dialogs.h"

class TWin32Window : private TFormView {
public:
    // The main window ends the message loop when it is destroyed; no other
    // may, or the next modal loop would end at once.
    TWin32Window(std::unique_ptr<TWin32Dialogs> dialogs, bool endsMessageLoop);
    ~TWin32Window() override;
    TWin32Window(const TWin32Window&) = delete;
    TWin32Window& operator=(const TWin32Window&) = delete;

    HWND Handle() const { return hwnd_; }
    // The control made from the table's row of that name.
    HWND Control(const std::string& name) const;
    TForm& Form() { return form_; }
    // 0xRRGGBB of the status line's background.
    std::uint32_t StatusColourRgb() const;
    const std::vector<std::string>& LogLines() const { return log_; }
    // The dots per inch the window is laid out for.
    int Dpi() const { return dpi_; }
    // The tooltips: the file's label keeps the whole path there.
    HWND ToolTips() const { return toolTips_; }
    // Ctrl+O, Ctrl+S, Ctrl+B and Ctrl+Z, for the message loop; true when taken.
    bool TakeShortcut(const MSG& message);
    // The message loop's keys: the shortcuts, then Tab, the arrow keys,
    // Space, Enter and Escape as in a dialog; true when taken.
    bool TakeKeys(MSG& message);

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    void ShowControls(const TFormState& state) override;
    void ShowStatus(const std::string& text, TStatusColour colour) override;
    void ReadControls(TFormState& state) override;
    std::optional<std::string> PickFile() override;
    void ShowBox(const TFormBox& box) override;
    bool AskYesNo(const TFormBox& box) override;
    void PaintNow() override;
    void OperationEnded() override;
    void Close() override;

    void CreateControls();
    void LayOut();
    void FitFont();
    void LayOutAnchored();
    void ShowFileName(const std::string& name);
    void SyncStatus();
    void Command(int id, int code);
    void Drop(HDROP drop);
    int Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }

    std::unique_ptr<TWin32Dialogs> dialogs_;
    bool endsMessageLoop_;
    HWND hwnd_ = nullptr;
    TForm form_;
    TFormState shown_;
    int dpi_ = 96;
    std::vector<HWND> controls_;  // by the table's row
    std::map<std::string, std::size_t> rows_;
    HWND toolTips_ = nullptr;
    HFONT font_ = nullptr;
    HFONT boldFont_ = nullptr;
    HFONT linkFont_ = nullptr;
    HBRUSH statusBrush_ = nullptr;
    COLORREF statusColour_ = 0;
    std::vector<std::string> log_;
    std::wstring logCell_;  // the text the log list last asked for
    bool statusStale_ = false;
};
