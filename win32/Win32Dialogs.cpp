#include "win32/Win32Dialogs.h"

#include <commdlg.h>

#include <vector>

#include "win32/WideText.h"

std::optional<std::string> TSystemDialogs::PickFile(HWND owner) {
    // Room for long names, beyond Windows' classic 260 characters.
    std::vector<wchar_t> name(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = L"All files (*.*)\0*.*\0";
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    // No recent-files entry, and the program's current folder stays.
    dialog.Flags =
        OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_DONTADDTORECENT | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&dialog)) return std::nullopt;
    return FromWide(name.data());
}

void TSystemDialogs::ShowBox(HWND owner, const TFormBox& box) {
    const UINT icon = box.Icon == TBoxIcon::Critical ? MB_ICONERROR : 0;
    MessageBoxW(owner, ToWide(box.Text).c_str(), ToWide(box.Title).c_str(), MB_OK | icon);
}

bool TSystemDialogs::AskYesNo(HWND owner, const TFormBox& box) {
    // No is the default button: Enter pressed by habit changes nothing.
    return MessageBoxW(owner, ToWide(box.Text).c_str(), ToWide(box.Title).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}
