/*
 * Drives the Win32 window by sending its controls the messages that a user's actions cause, then
 * reads the outcome back from Windows rather than from the form. Controls named by a caller go
 * through Control(), which turns a table name into a window handle and throws if the id lookup
 * disagrees. SendMessage returns only once the window has handled the message, so a result can be
 * read straight after an action. Sizes and positions are converted back to 96 dpi units, which
 * lets them be compared with the control table at every scale.
 */
#include "tests/win32/Win32WindowDriver.h"

#include <commctrl.h>

#include <stdexcept>
#include <utility>

#include "win32/WideText.h"

namespace {

// GetWindowTextLengthW leaves out the terminating null, so the buffer is one longer, and the
// second resize cuts it to what was copied. For "Open" the buffer holds 5 characters and the
// result 4.
std::wstring TextOf(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace

TWin32WindowDriver::TWin32WindowDriver() {
    auto scripted = std::make_unique<TScriptedDialogs>();
    // The window takes ownership in the next step, so the plain pointer must be taken before the
    // move. It is valid for as long as window_ lives.
    dialogs_ = scripted.get();
    window_ = std::make_unique<TWin32Window>(std::move(scripted), false);
    // IsWindowVisible also looks at the parents, so Shown() would be false for every control if
    // the window itself stayed hidden.
    ShowWindow(window_->Handle(), SW_SHOWNOACTIVATE);
}

HWND TWin32WindowDriver::Control(const std::string& name) const {
    // The control the window made for the row, found again as Windows keeps it.
    const HWND made = window_->Control(name);
    const HWND found = GetDlgItem(GetParent(made), GetDlgCtrlID(made));
    // GetDlgItem returns the first child with the id, so two siblings sharing one id are caught
    // here.
    if (found != made) throw std::logic_error("no control " + name + " by its id");
    return found;
}

void TWin32WindowDriver::Click(const std::string& control) {
    const HWND hwnd = Control(control);
    // No one can click a disabled control.
    if (!IsWindowEnabled(hwnd)) return;
    // A static control does not answer BM_CLICK, so its parent is sent the notification that a
    // real click would raise.
    if (control == "LabelLog") {
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), STN_CLICKED),
                     reinterpret_cast<LPARAM>(hwnd));
        return;
    }
    // The parent's click handler runs inside this call, including any dialog it opens.
    SendMessageW(hwnd, BM_CLICK, 0, 0);
}

void TWin32WindowDriver::SetChecked(const std::string& control, bool checked) {
    const HWND hwnd = Control(control);
    // Button types are numbers within the mask, not separate bits, so the masked value is compared
    // whole. BS_AUTORADIOBUTTON does not match and takes the BM_SETCHECK path.
    const bool radio = (GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_RADIOBUTTON;
    // A radio button checked from code runs its handler, as the form's rule has it.
    if (radio && checked) {
        SendMessageW(hwnd, BM_CLICK, 0, 0);
        return;
    }
    // BM_SETCHECK changes the mark without telling the parent, so no click handler runs.
    // Unchecking a radio button also ends here.
    SendMessageW(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TWin32WindowDriver::SetText(const std::string& control, const std::string& text) {
    SendMessageW(Control(control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ToWide(text).c_str()));
}

bool TWin32WindowDriver::Checked(const std::string& control) const {
    return SendMessageW(Control(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool TWin32WindowDriver::Shown(const std::string& control) const { return IsWindowVisible(Control(control)); }

// Looks at the control's own state alone: a control inside a disabled panel still counts as
// enabled.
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
    // One buffer serves all rows, so each line is cut to the returned length; otherwise the tail
    // of a longer earlier line could follow it. A line over 4095 characters comes back shortened.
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
    // A COLORREF keeps red in its lowest byte, while the result has red highest: 0x10C8F0 becomes
    // 0xF0C810.
    return (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
}

std::vector<TShownBox> TWin32WindowDriver::TakeBoxes() {
    std::vector<TShownBox> shown;
    // The exchange empties the record as it is read, so BoxesLeft() is false afterwards and the
    // next call returns only newer boxes. Yes/No questions are kept in Asked and do not appear
    // here.
    for (const TFormBox& box : std::exchange(dialogs_->Shown, {}))
        shown.push_back({box.Title, box.Text, box.Icon, true});
    return shown;
}

std::string TWin32WindowDriver::NameOf(HWND hwnd) const {
    for (const TControlEntry& entry : ControlTable())
        if (window_->Control(entry.Name) == hwnd) return entry.Name;
    return {};
}

std::string TWin32WindowDriver::Title() const { return FromWide(TextOf(window_->Handle())); }

bool TWin32WindowDriver::HasIcon() const {
    // WM_GETICON reports an icon set on the window itself; one that comes from the window class is
    // found only by the second test.
    return SendMessageW(window_->Handle(), WM_GETICON, ICON_BIG, 0) != 0 ||
           GetClassLongPtrW(window_->Handle(), GCLP_HICON) != 0;
}

TControlRect TWin32WindowDriver::ClientArea() const {
    RECT client{};
    GetClientRect(window_->Handle(), &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height. At 144 dpi,
    // 600 pixels give 400.
    return {0, 0, Unscaled(client.right), Unscaled(client.bottom)};
}

TControlRect TWin32WindowDriver::Geometry(const std::string& control) const {
    const HWND hwnd = Control(control);
    RECT r{};
    GetWindowRect(hwnd, &r);
    // GetWindowRect answers in screen coordinates, while the table places a control within its
    // parent. The rectangle is mapped as two points, its opposite corners.
    MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return {Unscaled(r.left), Unscaled(r.top), Unscaled(r.right - r.left), Unscaled(r.bottom - r.top)};
}

std::string TWin32WindowDriver::Parent(const std::string& control) const {
    const HWND parent = GetParent(Control(control));
    if (parent == window_->Handle()) return {};
    const std::string name = NameOf(parent);
    if (name.empty()) throw std::logic_error(control + " lies in no control of the table");
    return name;
}

std::vector<std::string> TWin32WindowDriver::TabChain() const {
    // As the dialog manager walks them: siblings from the top of the
    // z-order, into each panel that holds controls of its own.
    std::vector<std::string> chain;
    // A lambda cannot name itself, so it is passed in as self to recurse.
    const auto walk = [&](auto& self, HWND parent) -> void {
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const std::string name = NameOf(child);
            // A child outside the table is skipped together with everything inside it. Named
            // children are listed whether or not they are tab stops, each panel before its
            // contents.
            if (name.empty()) continue;
            chain.push_back(name);
            if (GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) self(self, child);
        }
    };
    walk(walk, window_->Handle());
    return chain;
}

bool TWin32WindowDriver::ReadOnly(const std::string& control) const {
    // Style bits are defined per window class, so the answer has meaning only for an edit control.
    return (GetWindowLongPtrW(Control(control), GWL_STYLE) & ES_READONLY) != 0;
}

std::string TWin32WindowDriver::ToolTip(const std::string& control) const {
    std::wstring text(4096, L'\0');
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window_->Handle();
    // A tool is identified by the pair of hwnd and uId, so both must match the values it was
    // registered with.
    tool.uId = reinterpret_cast<UINT_PTR>(Control(control));
    tool.lpszText = text.data();
    SendMessageW(window_->ToolTips(), TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    text.resize(wcslen(text.c_str()));
    return FromWide(text);
}

bool TWin32WindowDriver::CaptionFits(const std::string& control) const {
    const HWND hwnd = Control(control);
    const std::wstring caption = TextOf(hwnd);
    const HDC dc = GetDC(hwnd);
    // A fresh device context has the system font selected, so the control's own font must be
    // selected before measuring. The old one is put back before the context is released.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    RECT client{};
    GetClientRect(hwnd, &client);
    const int dpi = window_->Dpi();
    const auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
    int room = client.right;
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    wchar_t kind[16] = {};
    GetClassNameW(hwnd, kind, 16);
    if (_wcsicmp(kind, L"Button") == 0) {
        switch (style & BS_TYPEMASK) {
        // The glyph and the gap after it, at the window's scale.
        case BS_AUTOCHECKBOX:
        case BS_CHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            room -= GetSystemMetricsForDpi(SM_CXMENUCHECK, static_cast<UINT>(dpi)) + scaled(4);
            break;
        // The caption sits in the frame's top edge, past its corner.
        case BS_GROUPBOX: room -= scaled(16); break;
        // The raised edge and the focus frame on each side.
        default: room -= scaled(8); break;
        }
    }
    // A caption exactly as wide as the room still fits. At 96 dpi a push button with a 75 pixel
    // client width leaves 67, so 67 passes and 68 fails.
    return size.cx <= room;
}

void TWin32WindowDriver::ChangeDpi(int dpi) {
    RECT suggested{};
    // The rectangle passed on is the window's present one, not one enlarged for the new scale. It
    // can be a local because the message is handled before SendMessageW returns.
    GetWindowRect(window_->Handle(), &suggested);
    SendMessageW(window_->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}
