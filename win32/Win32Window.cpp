/*
 * Shows the form's state in native Windows controls and passes clicks, keys, drops and closes back
 * to the form. The controls are made from ControlTable, and a row's number there also gives the
 * index in controls_ and the command id. ShowControls writes the form's state to the controls and
 * ReadControls reads it back. Messages reach Handle through WindowProc once the controls exist,
 * those of controls on a panel by way of PanelProc. Status messages gather in log_, and SyncStatus
 * brings them to the screen, at once when idle but in batches while an operation runs.
 */
#include "win32/Win32Window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <exception>

#include "form/ErrorText.h"
#include "form/ProgramIdentity.h"
#include "operations/StopRequest.h"
#include "win32/StatusColours.h"
#include "win32/WideText.h"

namespace {

constexpr wchar_t WindowClass[] = L"PaletteFlagsWindow";
constexpr wchar_t PanelClass[] = L"PaletteFlagsPanel";
// A control's id is this plus its table row, so Command finds row 3 from id 1003.
constexpr int FirstControlId = 1000;

// The static's initialiser runs once per process, however many windows are made. The list view's
// class must be there before CreateControls makes the log.
void RegisterClasses() {
    static const bool registered = [] {
        INITCOMMONCONTROLSEX common{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&common);
        return true;
    }();
    (void)registered;
}

// Gives the style bits particular to each kind; CreateControls adds the child, visible and
// disabled bits. A link label leaves the switch and becomes a static that reports its clicks.
DWORD StyleOf(TControlKind kind) {
    switch (kind) {
    case TControlKind::Button: return BS_PUSHBUTTON | WS_TABSTOP;
    // Read-only, but Tab reaches it, so that its text can be copied.
    case TControlKind::StatusLine: return ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    case TControlKind::GroupBox: return BS_GROUPBOX;
    // Checked by the form, since the three do not stand together in the tab order.
    case TControlKind::RadioButton: return BS_RADIOBUTTON | WS_TABSTOP;
    case TControlKind::Panel: return 0;
    // Toggles itself when clicked, so the form learns of it only when ReadControls asks.
    case TControlKind::CheckBox: return BS_AUTOCHECKBOX | WS_TABSTOP;
    case TControlKind::Label: return SS_LEFTNOWORDWRAP | SS_NOPREFIX;
    case TControlKind::ValueEdit: return ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    // The list stores no texts of its own: it is told only a row count and asks for a row's text
    // through WM_NOTIFY.
    case TControlKind::LogList:
        // Clipped by the status line that overlaps its top edge: a control
        // made earlier lies higher in the z-order, which is the tab order too.
        return LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_VSCROLL |
               WS_TABSTOP | WS_CLIPSIBLINGS;
    case TControlKind::LinkLabel: break;
    }
    return SS_LEFT | SS_NOTIFY;
}

// Must stay in step with StyleOf, because the low style bits mean something different in each
// window class.
const wchar_t* ClassOf(TControlKind kind) {
    switch (kind) {
    case TControlKind::Button:
    case TControlKind::GroupBox:
    case TControlKind::RadioButton:
    case TControlKind::CheckBox: return L"BUTTON";
    case TControlKind::StatusLine:
    case TControlKind::ValueEdit: return L"EDIT";
    case TControlKind::Panel: return PanelClass;
    case TControlKind::LogList: return WC_LISTVIEWW;
    case TControlKind::Label:
    case TControlKind::LinkLabel: break;
    }
    return L"STATIC";
}

// The buffer has one place more for the terminator, which the second resize cuts off again: a text
// of 3 characters is read into 4 and ends as 3.
std::wstring WindowText(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Writing the same text again would repaint the control and, in an edit box, send the caret back
// to the start.
void SetTextIfChanged(HWND hwnd, const std::string& text) {
    const std::wstring wide = ToWide(text);
    if (WindowText(hwnd) != wide) SetWindowTextW(hwnd, wide.c_str());
}

// Tells which entries FitFont measures. The status line and the value boxes hold changing text, so
// they must not decide the font's width.
bool HasCaption(const TControlEntry& entry) {
    return !entry.Caption.empty() && entry.Kind != TControlKind::StatusLine && entry.Kind != TControlKind::ValueEdit;
}

}  // namespace

// A null dialogs means the system's own. With endsMessageLoop set, destroying the window also
// posts the quit message. A window that cannot be made ends in an exception.
TWin32Window::TWin32Window(std::unique_ptr<TWin32Dialogs> dialogs, bool endsMessageLoop)
    : dialogs_(std::move(dialogs)), endsMessageLoop_(endsMessageLoop), form_(*this), shown_(form_.State()) {
    if (!dialogs_) dialogs_ = std::make_unique<TSystemDialogs>();
    RegisterClasses();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window{};
    window.cbSize = sizeof window;
    window.lpfnWndProc = WindowProc;
    window.hInstance = instance;
    window.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    window.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    // Windows takes a system colour plus one here in place of a brush handle.
    window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window.lpszClassName = WindowClass;
    RegisterClassExW(&window);
    WNDCLASSEXW panel = window;
    panel.lpfnWndProc = PanelProc;
    panel.hIcon = nullptr;
    panel.lpszClassName = PanelClass;
    // For a second window in the same process both class names are taken already; the result is
    // not checked, and the classes registered first serve it too.
    RegisterClassExW(&panel);

    statusColour_ = StatusColourRef(TStatusColour::ButtonFace);
    statusBrush_ = CreateSolidBrush(statusColour_);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // The last argument hands this object to WindowProc, which stores it with the window. The size
    // is provisional: LayOut sets the real one when the dpi is known.
    hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, WindowClass, ToWide(ApplicationTitle).c_str(),
                            style, CW_USEDEFAULT, CW_USEDEFAULT, FormLayout::ClientWidth,
                            FormLayout::CompactOuterHeight, nullptr, nullptr, instance, this);
    if (!hwnd_) throw std::runtime_error("The window could not be made: " + std::to_string(GetLastError()));
    if (const HDC dc = GetDC(hwnd_)) {
        dpi_ = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(hwnd_, dc);
    }
    // LayOut places controls_ by table row, so the controls have to be made first.
    CreateControls();
    LayOut();
}

TWin32Window::~TWin32Window() {
    if (hwnd_) {
        // Cut off first, so that the messages DestroyWindow sends no longer reach this object;
        // WM_DESTROY then posts no quit message either. After a close by the user hwnd_ is already
        // null and this is skipped.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    // Deleted only after the window, since its controls use these fonts until they are gone.
    for (HFONT font : {font_, boldFont_, linkFont_})
        if (font) DeleteObject(font);
    DeleteObject(statusBrush_);
}

// Makes the controls without place or size, which LayOut gives them. A parent's row must stand
// before those of its children, or rows_.at throws.
void TWin32Window::CreateControls() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto& table = ControlTable();
    for (std::size_t row = 0; row < table.size(); ++row) {
        const TControlEntry& entry = table[row];
        const HWND parent = entry.Parent.empty() ? hwnd_ : controls_[rows_.at(entry.Parent)];
        DWORD style = WS_CHILD | StyleOf(entry.Kind);
        if (entry.Shown) style |= WS_VISIBLE;
        if (!entry.Enabled) style |= WS_DISABLED;
        // The mouse reaches a label that shows a tooltip.
        if (entry.FitsText) style |= SS_NOTIFY;
        const DWORD exStyle = entry.Kind == TControlKind::Panel ? WS_EX_CONTROLPARENT : 0;
        // For a child window the menu argument carries the control's id.
        const HWND control = CreateWindowExW(
            exStyle, ClassOf(entry.Kind), ToWide(entry.Caption).c_str(), style, 0, 0, 0, 0, parent,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstControlId + static_cast<int>(row))), instance, nullptr);
        if (!control) throw std::runtime_error("The control " + entry.Name + " could not be made");
        if (entry.Kind == TControlKind::RadioButton && entry.Checked)
            SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
        if (entry.Kind == TControlKind::LogList) {
            SendMessageW(control, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_BTNFACE)));
            SendMessageW(control, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_BTNFACE)));
            SendMessageW(control, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                         LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
            // A report list shows its rows only through a column. This one has no header and is
            // made very wide, so that long messages are not cut at its edge.
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH;
            column.cx = 4000;
            SendMessageW(control, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        }
        // Appended in table order, so that index and row agree. WindowProc also takes the length
        // of controls_ as the sign that the window is ready for Handle.
        controls_.push_back(control);
        rows_[entry.Name] = row;
    }
    toolTips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                                0, 0, hwnd_, nullptr, instance, nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The tool is named by its window handle, and the tooltip watches that window's mouse messages
    // itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(Control("LabelFilename"));
    // Empty until ShowFileName puts the whole path in; it finds the tool again by the same hwnd
    // and uId.
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// An unknown name throws, and so does a name whose control is not made yet.
HWND TWin32Window::Control(const std::string& name) const {
    const auto row = rows_.find(name);
    if (row == rows_.end()) throw std::out_of_range("no control " + name);
    return controls_[row->second];
}

void TWin32Window::LayOut() {
    RECT outer{0, 0, Scaled(FormLayout::ClientWidth),
               Scaled(shown_.LogUnfolded ? FormLayout::TallClientHeight : FormLayout::CompactClientHeight)};
    // Adds caption and borders to the wanted client size, since SetWindowPos takes the outer size.
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const auto& table = ControlTable();
    for (std::size_t row = 0; row < table.size(); ++row) {
        const TControlRect& r = table[row].Rect;
        SetWindowPos(controls_[row], nullptr, Scaled(r.X), Scaled(r.Y), Scaled(r.Width), Scaled(r.Height),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The order counts: ShowFileName measures with the bold font FitFont makes, and LayOutAnchored
    // replaces the table's places for the log and the status line.
    FitFont();
    ShowFileName(shown_.FileName);
    LayOutAnchored();
}

void TWin32Window::FitFont() {
    // The message font at this scale, narrowed in steps until every caption
    // fits its control, as the Qt window narrows its font.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW base = metrics.lfMessageFont;
    // A negative height asks for the height of the characters, not of the line's cell.
    base.lfHeight = -Scaled(11);
    base.lfWidth = 0;
    const HDC dc = GetDC(hwnd_);
    // Made only to learn the average character width at full width, from which the narrower steps
    // are derived.
    HFONT probe = CreateFontIndirectW(&base);
    HGDIOBJ old = SelectObject(dc, probe);
    TEXTMETRICW text{};
    GetTextMetricsW(dc, &text);
    SelectObject(dc, old);
    DeleteObject(probe);
    const int box = GetSystemMetrics(SM_CXMENUCHECK) + Scaled(4);
    const auto& table = ControlTable();
    for (int stretch = 100; stretch >= 70; stretch -= 5) {
        LOGFONTW normal = base;
        // Zero lets Windows choose the natural width. MulDiv rounds to whole pixels, so
        // neighbouring steps can ask for the same font: with an average width of 6, stretch 95
        // still gives 6 and stretch 90 gives 5.
        normal.lfWidth = stretch == 100 ? 0 : MulDiv(text.tmAveCharWidth, stretch, 100);
        LOGFONTW bold = normal;
        bold.lfWeight = FW_BOLD;
        LOGFONTW link = bold;
        link.lfUnderline = TRUE;
        // Frees the fonts of the step before, or of an earlier layout. The controls hold the old
        // handles until WM_SETFONT below, so nothing may paint in between.
        for (HFONT font : {font_, boldFont_, linkFont_})
            if (font) DeleteObject(font);
        font_ = CreateFontIndirectW(&normal);
        boldFont_ = CreateFontIndirectW(&bold);
        linkFont_ = CreateFontIndirectW(&link);
        // A caption that does not fit does not end the inner loop, since the remaining controls
        // still need this step's font.
        bool fits = true;
        for (std::size_t row = 0; row < table.size(); ++row) {
            const TControlEntry& entry = table[row];
            const HFONT font = entry.Kind == TControlKind::LinkLabel ? linkFont_
                               : entry.Font == TControlFont::Bold    ? boldFont_
                                                                     : font_;
            SendMessageW(controls_[row], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            if (!HasCaption(entry)) continue;
            old = SelectObject(dc, font);
            const std::wstring caption = ToWide(entry.Caption);
            SIZE size{};
            GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
            // The font must be out of the device context before the next step deletes it.
            SelectObject(dc, old);
            // The room left for the caption after the box, or after the margins of a button or
            // group box: in unscaled units a button 75 wide leaves 67, a group box 59.
            int room = Scaled(entry.Rect.Width);
            if (entry.Kind == TControlKind::CheckBox || entry.Kind == TControlKind::RadioButton) room -= box;
            if (entry.Kind == TControlKind::Button) room -= Scaled(8);
            if (entry.Kind == TControlKind::GroupBox) room -= Scaled(16);
            if (size.cx > room) fits = false;
        }
        // Stops at the widest step that fits. If none does, the fonts of step 70 stay in use.
        if (fits) break;
    }
    ReleaseDC(hwnd_, dc);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void TWin32Window::ShowFileName(const std::string& name) {
    // As wide as the name, up to the window's width; a longer path gives up
    // its middle, so that its start and the file's name show, and the
    // tooltip holds it whole. Cut here, since the static control's own
    // path ellipsis is not to be relied on.
    const HWND label = Control("LabelFilename");
    const std::wstring whole = ToWide(name);
    const HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, boldFont_);
    const auto widthOf = [dc](const std::wstring& text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    const TControlRect& r = ControlNamed("LabelFilename").Rect;
    // Leaves the same margin on the right as the label has on the left.
    const int room = Scaled(FormLayout::ClientWidth - 2 * r.X);
    std::wstring shown = whole;
    // Keeps one character fewer each round, the odd one going to the start. For "abcdefghij", keep
    // 9 gives "abcde…ghij" and keep 4 gives "ab…ij". A name that fits, or an empty one, is left as
    // it is.
    for (std::size_t keep = whole.size(); keep > 0 && widthOf(shown) > room; --keep) {
        std::size_t head = (keep + 1) / 2;
        std::size_t tail = keep - head;
        // No half of a surrogate pair on either side of the cut.
        if (head > 0 && IS_HIGH_SURROGATE(whole[head - 1])) --head;
        if (tail > 0 && IS_LOW_SURROGATE(whole[whole.size() - tail])) --tail;
        shown = whole.substr(0, head) + L'\u2026' + whole.substr(whole.size() - tail);
    }
    const int width = widthOf(shown);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    if (WindowText(label) != shown) SetWindowTextW(label, shown.c_str());
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(label);
    tool.lpszText = const_cast<wchar_t*>(whole.c_str());
    SendMessageW(toolTips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    SetWindowPos(label, nullptr, 0, 0, std::min(width, room), Scaled(r.Height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(label, nullptr, TRUE);
}

void TWin32Window::LayOutAnchored() {
    // The log is anchored to top and bottom, the status line to the bottom.
    RECT client{};
    GetClientRect(hwnd_, &client);
    // Turns pixels back into the form's units, which LogRect and StatusLineRect work in: 300
    // pixels at 144 dpi are 200 units. Scaled then turns the results into pixels again.
    const int height = MulDiv(client.bottom, 96, dpi_);
    const TControlRect log = LogRect(height);
    const TControlRect status = StatusLineRect(height);
    const HWND list = Control("ListKestraneHacked");
    SetWindowPos(list, nullptr, Scaled(log.X), Scaled(log.Y), Scaled(log.Width), Scaled(log.Height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // With the log folded no height may be left for the list, and then it is hidden. SW_SHOWNA
    // shows it without moving the activation.
    ShowWindow(list, log.Height > 0 ? SW_SHOWNA : SW_HIDE);
    SetWindowPos(Control("EditKestraneHacked"), nullptr, Scaled(status.X), Scaled(status.Y), Scaled(status.Width),
                 Scaled(status.Height), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Setting a check mark by message does not count as a click, so nothing here comes back through
// Command.
void TWin32Window::ShowControls(const TFormState& state) {
    for (const TControlEntry& entry : ControlTable()) {
        const HWND control = Control(entry.Name);
        if (entry.Action) {
            const WPARAM check = *entry.Action == state.Action ? BST_CHECKED : BST_UNCHECKED;
            if (static_cast<WPARAM>(SendMessageW(control, BM_GETCHECK, 0, 0)) != check)
                SendMessageW(control, BM_SETCHECK, check, 0);
        }
        if (entry.Flag) {
            const std::uint8_t bits = entry.Flag->Kind == TMarkKind::mkTexture ? state.TextureFlags : state.EffectFlags;
            // The flag's bit decides its box: for a value of 5, binary 101, the boxes of bits 0
            // and 2 are checked.
            SendMessageW(control, BM_SETCHECK, (bits >> entry.Flag->Bit) & 1 ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
    SetTextIfChanged(Control("FlagValue"), state.TextureValue);
    SetTextIfChanged(Control("FlagEffectValue"), state.EffectValue);
    ShowWindow(Control("PanelFlags"), state.TexturePanelShown ? SW_SHOWNA : SW_HIDE);
    ShowWindow(Control("PanelEffectFlags"), state.EffectPanelShown ? SW_SHOWNA : SW_HIDE);
    if (state.FileName != shown_.FileName) ShowFileName(state.FileName);
    EnableWindow(Control("ButtonSave"), state.SaveEnabled);
    // Compared before shown_ is overwritten but acted on afterwards, because LayOut takes the fold
    // and the file name from shown_.
    const bool fold = state.LogUnfolded != shown_.LogUnfolded;
    shown_ = state;
    if (fold) LayOut();
}

// Each message is added to the log, but the brush is remade only when the colour changes. Both are
// kept until SyncStatus invalidates the status line, which then asks for its colour through
// WM_CTLCOLORSTATIC.
void TWin32Window::ShowStatus(const std::string& text, TStatusColour colour) {
    log_.push_back(text);
    const COLORREF wanted = StatusColourRef(colour);
    if (wanted != statusColour_) {
        DeleteObject(statusBrush_);
        statusColour_ = wanted;
        statusBrush_ = CreateSolidBrush(wanted);
        statusStale_ = true;
    }
    statusStale_ = true;
    // A long operation shows its messages when it paints, not each one.
    if (!form_.OperationRunning()) SyncStatus();
}

// Does nothing unless a message came since the last time. After several messages the line shows
// only the form's latest text, while the list gains a row for each.
void TWin32Window::SyncStatus() {
    if (!statusStale_) return;
    statusStale_ = false;
    const HWND status = Control("EditKestraneHacked");
    SetTextIfChanged(status, form_.State().StatusText);
    InvalidateRect(status, nullptr, TRUE);
    const HWND list = Control("ListKestraneHacked");
    const auto count = static_cast<WPARAM>(log_.size());
    // Only the count is sent. The flags keep the list from repainting all its rows and from
    // scrolling by itself; the next line brings the newest row into view.
    SendMessageW(list, LVM_SETITEMCOUNT, count, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    if (count > 0) SendMessageW(list, LVM_ENSUREVISIBLE, count - 1, FALSE);
}

// The way back from ShowControls, for flags and values only: the rest of the state is left as
// passed in. The flags start from zero, so an unchecked box clears its bit; bits 0 and 2 checked
// give 1 | 4 = 5.
void TWin32Window::ReadControls(TFormState& state) {
    state.TextureFlags = 0;
    state.EffectFlags = 0;
    for (const TControlEntry& entry : ControlTable()) {
        if (!entry.Flag) continue;
        if (SendMessageW(Control(entry.Name), BM_GETCHECK, 0, 0) != BST_CHECKED) continue;
        std::uint8_t& bits = entry.Flag->Kind == TMarkKind::mkTexture ? state.TextureFlags : state.EffectFlags;
        bits = static_cast<std::uint8_t>(bits | (1 << entry.Flag->Bit));
    }
    state.TextureValue = FromWide(WindowText(Control("FlagValue")));
    state.EffectValue = FromWide(WindowText(Control("FlagEffectValue")));
}

std::optional<std::string> TWin32Window::PickFile() { return dialogs_->PickFile(hwnd_); }

void TWin32Window::ShowBox(const TFormBox& box) {
    // Messages held back during an operation must be on screen before the box is, since it waits
    // for the user.
    SyncStatus();
    dialogs_->ShowBox(hwnd_, box);
}

bool TWin32Window::AskYesNo(const TFormBox& box) {
    SyncStatus();
    return dialogs_->AskYesNo(hwnd_, box);
}

void TWin32Window::PaintNow() {
    // Comes first because the redraw paints only what is already marked as invalid, and this marks
    // the status line.
    SyncStatus();
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // A close asked for now stops the operation at its next file boundary;
    // input waits until the operation has ended.
    MSG message;
    while (PeekMessageW(&message, hwnd_, WM_CLOSE, WM_CLOSE, PM_REMOVE)) DispatchMessageW(&message);
}

// Brings up the messages that came after the operation's last paint.
void TWin32Window::OperationEnded() { SyncStatus(); }

// Posted, not sent, so the caller returns before the window is destroyed.
void TWin32Window::Close() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

// A COLORREF keeps red in its lowest byte; this puts red highest. The sky blue 166, 202, 240
// becomes 0xA6CAF0.
std::uint32_t TWin32Window::StatusColourRgb() const {
    return (GetRValue(statusColour_) << 16) | (GetGValue(statusColour_) << 8) | GetBValue(statusColour_);
}

bool TWin32Window::TakeShortcut(const MSG& message) {
    // The high bit of the key state tells that Ctrl is held down.
    if (message.message != WM_KEYDOWN || !(GetKeyState(VK_CONTROL) & 0x8000)) return false;
    if (GetAncestor(message.hwnd, GA_ROOT) != hwnd_ || form_.OperationRunning()) return false;
    // Ctrl+Z has no button: it takes back the window's last run, but in a
    // value box it undoes the typing there, as in the Qt window.
    if (message.wParam == 'Z') {
        // Returning false leaves the key to the edit box itself.
        if (message.hwnd == Control("FlagValue") || message.hwnd == Control("FlagEffectValue")) return false;
        form_.UndoLastRunKey();
        return true;
    }
    const char* button = message.wParam == 'O'   ? "ButtonOpen"
                         : message.wParam == 'S' ? "ButtonSave"
                         : message.wParam == 'B' ? "ButtonLoadBatch"
                                                 : nullptr;
    if (!button) return false;
    // A disabled button takes no key. The button tells the window it was
    // clicked, as a click would, but the focus stays where it is.
    const HWND control = Control(button);
    if (IsWindowEnabled(control))
        SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                     reinterpret_cast<LPARAM>(control));
    // The key counts as taken even when the button was disabled, so it goes no further.
    return true;
}

// Shortcuts come first, because IsDialogMessageW would deliver the key to the focused control
// itself. It also handles Tab between the controls. Once the window is destroyed, hwnd_ is null
// and the message is left to the caller.
bool TWin32Window::TakeKeys(MSG& message) {
    if (TakeShortcut(message)) return true;
    return hwnd_ && IsDialogMessageW(hwnd_, &message);
}

void TWin32Window::Command(int id, int code) {
    // An id below 1000 wraps round to a huge row here; the check in the next line turns it away
    // along with ids past the table's end.
    const auto row = static_cast<std::size_t>(id - FirstControlId);
    if (id < FirstControlId || row >= ControlTable().size()) return;
    const TControlEntry& entry = ControlTable()[row];
    if (entry.Kind == TControlKind::LinkLabel && code == STN_CLICKED) form_.LabelLogClick();
    if (code != BN_CLICKED) return;
    if (entry.Action) {
        // A click on the action already chosen changes nothing. The radio buttons do not check
        // themselves; their marks follow the form's state in ShowControls.
        if (*entry.Action != form_.State().Action) form_.ActionClick(*entry.Action);
        return;
    }
    if (entry.Name == "ButtonOpen") form_.ButtonOpenClick();
    if (entry.Name == "ButtonSave") form_.ButtonSaveClick();
    if (entry.Name == "ButtonLoadBatch") form_.ButtonLoadBatchClick();
}

void TWin32Window::Drop(HDROP drop) {
    std::vector<std::string> names;
    // A drop while an operation runs is refused.
    if (!form_.OperationRunning()) {
        // This index asks for the number of files, not for a name.
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // The length comes without the terminator, so one place is added and then cut off
            // again by the resize.
            std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
            name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
            names.push_back(FromWide(name));
        }
    }
    // Releases the drop whether or not it was refused, and before the form opens the files, which
    // may take long or throw.
    DragFinish(drop);
    if (!names.empty()) form_.OpenDroppedFiles(names);
}

LRESULT TWin32Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: Command(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_NOTIFY: {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
        if (info->hdr.code == LVN_GETDISPINFOW && (info->item.mask & LVIF_TEXT)) {
            const auto row = static_cast<std::size_t>(info->item.iItem);
            // Kept in a member because the list reads the text after this handler has returned;
            // the next request overwrites it. A row beyond the log gives an empty text.
            logCell_ = row < log_.size() ? ToWide(log_[row]) : std::wstring();
            info->item.pszText = logCell_.data();
        }
        return 0;
    }
    // A read-only edit box asks for its colours with this message too, so the status line is
    // answered here along with the labels. The brush returned fills the background behind the
    // text.
    case WM_CTLCOLORSTATIC: {
        const auto control = reinterpret_cast<HWND>(lParam);
        const auto dc = reinterpret_cast<HDC>(wParam);
        if (control == Control("EditKestraneHacked")) {
            SetBkColor(dc, statusColour_);
            return reinterpret_cast<LRESULT>(statusBrush_);
        }
        if (control == Control("LabelLog")) SetTextColor(dc, RGB(0, 0, 255));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_DROPFILES: Drop(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_DPICHANGED: {
        // Set before LayOut, which scales by it. Of the suggested rectangle only the position is
        // used, since LayOut works out the size itself.
        dpi_ = HIWORD(wParam);
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        LayOut();
        return 0;
    }
    case WM_CLOSE:
        // During an operation a close asks it to stop; the form closes the
        // window once it has stopped at a file boundary.
        if (form_.OperationRunning()) {
            RequestStop(TStopCause::WindowClosed);
            return 0;
        }
        DestroyWindow(hwnd_);
        return 0;
    case WM_DESTROY:
        if (endsMessageLoop_) PostQuitMessage(0);
        // Tells the destructor and TakeKeys that the window is gone.
        hwnd_ = nullptr;
        return 0;
    default: break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK TWin32Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TWin32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // Stored already here, because messages arrive before CreateWindowExW has returned the
        // handle.
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Until the last control is made, Handle could ask for one that is missing, so Windows'
    // default handling answers. The same holds once the destructor has cleared the pointer.
    if (!self || self->controls_.size() < ControlTable().size()) return DefWindowProcW(hwnd, message, wParam, lParam);
    // No C++ exception may pass through Windows' dispatch: what escapes a
    // handler is told in the error box, outside the catch.
    std::string error;
    try {
        return self->Handle(message, wParam, lParam);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Unknown error";
    }
    try {
        // Goes straight to the dialogs, without the SyncStatus of ShowBox, so the report does not
        // depend on the controls.
        self->dialogs_->ShowBox(hwnd, {ApplicationTitle, ErrorBoxText(error), TBoxIcon::Critical});
    } catch (...) {
        // Nothing more can be told; the message loop goes on.
    }
    return 0;
}

// Windows sends a control's messages to its direct parent, so without this forwarding the window
// would not hear from controls on a panel. The window's answer, such as a background brush, is
// returned unchanged.
LRESULT CALLBACK TWin32Window::PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // What the panel's controls tell goes to the window.
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: return SendMessageW(GetParent(hwnd), message, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(hwnd, &paint);
        RECT frame;
        GetClientRect(hwnd, &frame);
        // Draws a raised edge round the panel; the background comes from the class brush.
        DrawEdge(dc, &frame, BDR_RAISEDOUTER, BF_RECT);
        EndPaint(hwnd, &paint);
        return 0;
    }
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
