// The window's real dialogs, answered from inside the process: a hook sees the
// box open, a timer set before the file dialog types the name into it. Both
// wait for the dialog to exist, never for a time.
#include <windows.h>

#include <dlgs.h>
#include <gtest/gtest.h>

#include <string>

#include "operations/Messages.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/StateHome.h"
#include "tests/support/TempDir.h"
#include "tests/win32/Win32WindowDriver.h"
#include "win32/WideText.h"

namespace {

std::wstring TextOf(HWND hwnd) {
    wchar_t text[1024] = {};
    GetWindowTextW(hwnd, text, 1024);
    return text;
}

// The thread's dialog box open now, if one is.
HWND OpenDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM out) -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(hwnd, name, 16);
            if (std::wstring(name) != L"#32770" || !IsWindowVisible(hwnd)) return TRUE;
            *reinterpret_cast<HWND*>(out) = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

struct TSeenBox {
    std::wstring Title;
    std::wstring Text;
};
TSeenBox seenBox;
HHOOK boxHook = nullptr;
WPARAM boxAnswer = IDOK;  // the button the hook presses

LRESULT CALLBACK AnswerBox(int code, WPARAM wParam, LPARAM lParam) {
    wchar_t name[16] = {};
    if (code == HCBT_ACTIVATE) GetClassNameW(reinterpret_cast<HWND>(wParam), name, 16);
    if (std::wstring(name) == L"#32770") {
        const auto box = reinterpret_cast<HWND>(wParam);
        // The box's text is its one static control with text.
        seenBox = {TextOf(box), {}};
        EnumChildWindows(
            box,
            [](HWND child, LPARAM) -> BOOL {
                wchar_t name[16] = {};
                GetClassNameW(child, name, 16);
                if (_wcsicmp(name, L"Static") == 0 && !TextOf(child).empty()) seenBox.Text = TextOf(child);
                return TRUE;
            },
            0);
        PostMessageW(box, WM_COMMAND, boxAnswer, 0);
    }
    return CallNextHookEx(boxHook, code, wParam, lParam);
}

TEST(SystemDialogs, TheErrorBoxIsARealMessageBox) {
    TempDir dir;
    TWin32Window window(std::make_unique<TSystemDialogs>(), false);
    boxHook = SetWindowsHookExW(WH_CBT, AnswerBox, nullptr, GetCurrentThreadId());
    ASSERT_NE(boxHook, nullptr);
    window.Form().OpenStartupFile(dir.Path() + "\\missing.pal");
    UnhookWindowsHookEx(boxHook);
    EXPECT_EQ(FromWide(seenBox.Title), "Palette flags");
    EXPECT_EQ(FromWide(seenBox.Text), "File not found.");
    EXPECT_EQ(FromWide(TextOf(window.Control("EditKestraneHacked"))), "File not found.");
}

TEST(SystemDialogs, CtrlZAsksInARealYesNoBox) {
    const TPrivateStateHome state;
    TempDir dir;
    const std::string file = dir.Write("plain.pal", PaletteFile(1, 2, 3));
    TWin32Window window(std::make_unique<TSystemDialogs>(), false);
    window.Form().OpenStartupFile(file);
    SetWindowTextW(window.Control("FlagValue"), L"300");
    SendMessageW(window.Control("ButtonSave"), BM_CLICK, 0, 0);
    ASSERT_EQ(MarkBytesOf(file), "\x5F\x01\x2C");

    boxHook = SetWindowsHookExW(WH_CBT, AnswerBox, nullptr, GetCurrentThreadId());
    ASSERT_NE(boxHook, nullptr);
    for (const WPARAM answer : {IDNO, IDYES}) {
        boxAnswer = answer;
        window.Form().UndoLastRunKey();
    }
    boxAnswer = IDOK;
    UnhookWindowsHookEx(boxHook);
    EXPECT_EQ(FromWide(seenBox.Title), "Undo");
    EXPECT_EQ(FromWide(seenBox.Text), "Take back the last save? 1 file will be changed.");
    EXPECT_EQ(ReadWholeFile(file), PaletteFile(1, 2, 3));
}

std::wstring pickedName;

void CALLBACK TypeTheName(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND dialog = OpenDialog();
    if (!dialog) return;  // not open yet: the next tick looks again
    KillTimer(nullptr, timer);
    // The name's box is a combo box in the Explorer style, an edit in the old one.
    HWND name = GetDlgItem(dialog, cmb13);
    if (!name) name = GetDlgItem(dialog, edt1);
    SetWindowTextW(name, pickedName.c_str());
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

TEST(SystemDialogs, OpenPicksTheFileInTheRealFileDialog) {
    TempDir dir;
    const std::string path = dir.Write("picked.pal", PaletteFile(0x10, 0x20, 0x30));
    pickedName = ToWide(path);
    TWin32Window window(std::make_unique<TSystemDialogs>(), false);
    ASSERT_NE(SetTimer(nullptr, 0, 10, TypeTheName), 0u);
    SendMessageW(window.Control("ButtonOpen"), BM_CLICK, 0, 0);
    EXPECT_EQ(FromWide(TextOf(window.Control("LabelFilename"))), path);
    EXPECT_EQ(FromWide(TextOf(window.Control("EditKestraneHacked"))), Messages::NotMarked);
    EXPECT_TRUE(IsWindowEnabled(window.Control("ButtonSave")));
}

}  // namespace
