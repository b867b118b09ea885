// Files dropped from Explorer reach the window as WM_DROPFILES.
#include <windows.h>

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>

#include "operations/Messages.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/win32/Win32WindowDriver.h"
#include "win32/WideText.h"

namespace {

// What Explorer hands over: the names, each ended by a null, and one more.
HDROP DropOf(const std::vector<std::string>& names) {
    std::wstring list;
    for (const std::string& name : names) list += ToWide(name) + L'\0';
    list += L'\0';
    const std::size_t size = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    // GHND gives zeroed, movable memory: the DROPFILES fields not set below stay 0, and the block
    // has to be locked to get a pointer.
    const HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // The offset from the block's start to the names, which follow the structure directly.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    // The list's size counts the nulls put in it, so the closing pair is copied too.
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TEST(Win32Drop, TheFirstDroppedFileOpens) {
    TWin32WindowDriver driver;
    TempDir dir;
    const std::string first = dir.Write("first.pal", PaletteFile(0x5F, 0x10, 0x2A));
    const std::string second = dir.Write("second.pal", PaletteFile(0x10, 0x20, 0x30));
    // SendMessageW returns once the window has handled the drop, so the checks can follow
    // directly. Only the first file starts with 0x5F, so the texture text also shows which one was
    // read.
    SendMessageW(driver.Window().Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({first, second})), 0);
    EXPECT_EQ(driver.Text("LabelFilename"), first);
    EXPECT_EQ(driver.Text("EditKestraneHacked"), Messages::TextureSet);
    EXPECT_TRUE(driver.Enabled("ButtonSave"));
    EXPECT_FALSE(driver.BoxesLeft());
}

}  // namespace
