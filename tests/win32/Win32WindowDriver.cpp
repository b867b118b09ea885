#include "Win32WindowDriver.h"

#include <commctrl.h>

#include <stdexcept>
#include <utility>

#include "win32/WideText.h"

TWin32WindowDriver::TWin32WindowDriver() {
    auto scripted = std::make_unique<TScriptedDialogs>();
    dialogs_ = scripted.get();
    window_ = std::make_unique<TWin32Window>(std::move(scripted), false);
    ShowWindow(window_->Handle(), SW_SHOWNOACTIVATE);
}

HWND TWin32WindowDriver::Control(const std::string& name) const {
    // The control the window made for the row, found again as Windows keeps it.
    const HWND made = window_->Control(name);
    const HWND found = GetDlgItem(GetParent(made), GetDlgCtrlID(made));
    if (found != made) throw std::logic_error("no control " + name + " by its id");
    return found;
}

void TWin32WindowDriver::Click(const std::string& control) {
    const HWND hwnd = Control(control);
    // No one can click a disabled control.
    if (!IsWindowEnabled(hwnd)) return;
    if (control == "LabelLog") {
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), STN_CLICKED),
                     reinterpret_cast<LPARAM>(hwnd));
        return;
    }
    SendMessageW(hwnd, BM_CLICK, 0, 0);
}

void TWin32WindowDriver::SetChecked(const std::string& control, bool checked) {
    const HWND hwnd = Control(control);
    const bool radio = (GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_RADIOBUTTON;
    // A radio button checked from code runs its handler, as the form's rule has it.
    if (radio && checked) {
        SendMessageW(hwnd, BM_CLICK, 0, 0);
        return;
    }
    SendMessageW(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TWin32WindowDriver::SetText(const std::string& control, const std::string& text) {
    SendMessageW(Control(control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ToWide(text).c_str()));
}

bool TWin32WindowDriver::Checked(const std::string& control) const {
    return SendMessageW(Control(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool TWin32WindowDriver::Shown(const std::string& control) const { return IsWindowVisible(Control(control)); }

bool TWin32WindowDriver::Enabled(const std::string& control) const { return IsWindowEnabled(Control(control)); }

std::string TWin32WindowDriver::Text(const std::string& control) const {
    const HWND hwnd = Control(control);
    std::wstring text(static_cast<std::size_t>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()))));
    return FromWide(text);
}

std::vector<std::string> TWin32WindowDriver::Log() const {
    // Read back through the list, which asks the window for each line.
    const HWND list = Control("ListKestraneHacked");
    const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::vector<std::string> lines;
    std::wstring cell(4096, L'\0');
    for (int row = 0; row < count; ++row) {
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = cell.data();
        item.cchTextMax = static_cast<int>(cell.size());
        const auto length =
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        lines.push_back(FromWide(std::wstring(cell.data(), static_cast<std::size_t>(length))));
    }
    return lines;
}

std::uint32_t TWin32WindowDriver::ButtonFaceColour() const {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    return (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
}

std::vector<TShownBox> TWin32WindowDriver::TakeBoxes() {
    std::vector<TShownBox> shown;
    for (const TFormBox& box : std::exchange(dialogs_->Shown, {}))
        shown.push_back({box.Title, box.Text, box.Icon, true});
    return shown;
}
