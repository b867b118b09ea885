// Ctrl+Z on the Win32 window: the last batch taken back after the Yes/No box.
#include <gtest/gtest.h>

#include "tests/support/IffBuilder.h"
#include "tests/support/StateHome.h"
#include "tests/support/TempDir.h"
#include "tests/win32/Win32WindowDriver.h"

namespace {

// Ctrl held down for this thread, as GetKeyState sees it, while the object lives.
class TControlHeld {
public:
    TControlHeld() {
        GetKeyboardState(before_);
        BYTE held[256];
        GetKeyboardState(held);
        held[VK_CONTROL] = 0x80;
        SetKeyboardState(held);
    }
    ~TControlHeld() { SetKeyboardState(before_); }

private:
    BYTE before_[256] = {};
};

TEST(Win32UndoKey, CtrlZTakesBackTheLastBatchOnceTheBoxSaysYes) {
    TPrivateStateHome state;
    TempDir dir;
    const std::string file = dir.Write("listed.pal", PaletteFile(1, 2, 3));
    TWin32WindowDriver driver;
    driver.NextFile(dir.Write("batch.txt", "2 9 listed.pal\n"));
    driver.Click("ButtonLoadBatch");
    ASSERT_EQ(MarkBytesOf(file), "\x5F\x20\x09");

    const TControlHeld control;
    // In a value box the key is the box's own: it undoes the typing there.
    const MSG inValueBox{driver.Window().Control("FlagValue"), WM_KEYDOWN, 'Z', 0, 0, {}};
    EXPECT_FALSE(driver.Window().TakeShortcut(inValueBox));
    EXPECT_TRUE(driver.Dialogs().Asked.empty());

    const MSG key{driver.Window().Control("ButtonOpen"), WM_KEYDOWN, 'Z', 0, 0, {}};
    EXPECT_TRUE(driver.Window().TakeShortcut(key));  // No
    ASSERT_EQ(driver.Dialogs().Asked.size(), 1u);
    EXPECT_EQ(driver.Dialogs().Asked[0].Text, "Take back the last batch? 1 file will be changed.");
    EXPECT_EQ(MarkBytesOf(file), "\x5F\x20\x09");

    driver.Dialogs().Answers.push_back(true);
    EXPECT_TRUE(driver.Window().TakeShortcut(key));
    EXPECT_EQ(ReadWholeFile(file), PaletteFile(1, 2, 3));
    EXPECT_EQ(driver.Text("EditKestraneHacked"), "Undo: 1 file: 1 put back, 0 left alone, 0 failed.");
}

}  // namespace
