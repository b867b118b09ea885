// The keyboard as the message loop takes it (TakeKeys: the shortcuts, then
// IsDialogMessageW): Tab in the table's order, Space on a check box, and
// Ctrl+O, Ctrl+S and Ctrl+B doing what their buttons do.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/IffBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/win32/Win32WindowDriver.h"

namespace {

// A desktop of the test's own, so that no other program's window takes the
// activation, and with it the focus, in the middle of a test. A thread that
// made windows already keeps its desktop: that is only the case when one
// process runs every test, one after the other.
class TOwnDesktop {
public:
    TOwnDesktop() {
        const std::wstring name = L"PaletteFlagsKeyboard" + std::to_wstring(GetCurrentProcessId());
        desktop_ = CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        if (desktop_) SetThreadDesktop(desktop_);
    }
    ~TOwnDesktop() {
        if (desktop_) CloseDesktop(desktop_);
    }
    TOwnDesktop(const TOwnDesktop&) = delete;
    TOwnDesktop& operator=(const TOwnDesktop&) = delete;

private:
    HDESK desktop_ = nullptr;
};

class Win32Keyboard : public testing::Test {
protected:
    void SetUp() override {
        SetActiveWindow(driver.Window().Handle());
        SetFocus(driver.Control("ButtonOpen"));
        ASSERT_EQ(Focused(), "ButtonOpen");
    }
    void TearDown() override { HoldControl(false); }

    // A key pressed and let go, each message through the loop's keyboard
    // step, and what that posted, until the queue is empty.
    void Press(WPARAM key, bool control = false) {
        HoldControl(control);
        for (const UINT message : {WM_KEYDOWN, WM_KEYUP}) {
            const HWND target = GetFocus() ? GetFocus() : driver.Window().Handle();
            Deliver({target, message, key, message == WM_KEYUP ? 0xC0000001 : 0x00000001, 0, {}});
        }
        MSG posted;
        while (PeekMessageW(&posted, nullptr, 0, 0, PM_REMOVE)) Deliver(posted);
        HoldControl(false);
    }
    void Deliver(MSG message) {
        if (driver.Window().TakeKeys(message)) return;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    static void HoldControl(bool down) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    std::string Focused() const { return driver.NameOf(GetFocus()); }

    TOwnDesktop desktop;  // before the window is made
    TWin32WindowDriver driver;
    TempDir dir;
};

TEST_F(Win32Keyboard, TabWalksTheControlsThatTakeFocusInTheTablesOrder) {
    // Save is off until a file is open; the effect panel and the log are hidden.
    const std::vector<std::string> expected{
        "EditKestraneHacked", "ChoiceFlags",     "ChoiceHiRes",       "Flag1",     "Flag2", "Flag3", "Flag4",
        "FlagValue",          "ButtonLoadBatch", "ChoiceEffectFlags", "ButtonOpen"};
    std::vector<std::string> walked;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        Press(VK_TAB);
        walked.push_back(Focused());
    }
    EXPECT_EQ(walked, expected);
}

TEST_F(Win32Keyboard, SpaceTogglesTheFocusedCheckBoxAndCtrlSWritesItLeavingTheFocusThere) {
    const std::string file = dir.Write("plain.pal", PaletteFile(0x10, 0x00, 0x00));
    driver.NextFile(file);
    driver.Click("ButtonOpen");
    SetFocus(driver.Control("Flag1"));
    Press(VK_SPACE);
    EXPECT_TRUE(driver.Checked("Flag1"));
    EXPECT_EQ(Focused(), "Flag1");
    Press('S', true);
    EXPECT_EQ(MarkBytesOf(file), std::string("\x5F\x10\x00", 3)) << "flag 1 and the value 0";
    EXPECT_EQ(Focused(), "Flag1") << "a shortcut leaves the focus where it was";
    Press(VK_SPACE);
    EXPECT_FALSE(driver.Checked("Flag1"));
}

TEST_F(Win32Keyboard, CtrlOSAndBDoWhatTheirButtonsDo) {
    const std::string file = dir.Write("plain.pal", PaletteFile(1, 2, 3));
    const std::string listed = dir.Write("listed.pal", PaletteFile(1, 2, 3));

    Press('S', true);  // Save is off: nothing to write
    EXPECT_EQ(ReadWholeFile(file), PaletteFile(1, 2, 3));

    driver.NextFile(file);
    Press('O', true);
    EXPECT_EQ(driver.Text("LabelFilename"), file);
    EXPECT_EQ(driver.Text("EditKestraneHacked"), "Not Hacked yet");

    driver.SetText("FlagValue", "300");
    Press('S', true);
    EXPECT_EQ(MarkBytesOf(file), "\x5F\x01\x2C");

    driver.NextFile(dir.Write("batch.txt", "2 9 listed.pal\n"));
    Press('B', true);
    EXPECT_EQ(MarkBytesOf(listed), "\x5F\x20\x09");
    // Without Ctrl the letters do nothing of the sort.
    driver.NextFile(dir.PathOf("missing.pal"));
    Press('O');
    EXPECT_EQ(driver.Dialogs().Script.size(), 1u) << "the file dialog was shown";
}

}  // namespace
