// The log list holds no line of its own (owner data): a million lines keep
// its item count right, each line is read back from the window, and the
// process grows by little more than the lines themselves.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <psapi.h>

#include <string>

#include "tests/win32/Win32WindowDriver.h"
#include "win32/WideText.h"

namespace {

// The pages the process holds in memory, the list's own among them. (Wine
// counts no private bytes; pages swapped out only make this smaller.)
std::size_t WorkingSet() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.WorkingSetSize;
}

std::string LineAt(HWND list, int row) {
    std::wstring cell(256, L'\0');
    LVITEMW item{};
    item.pszText = cell.data();
    item.cchTextMax = static_cast<int>(cell.size());
    const auto length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return FromWide(cell.substr(0, static_cast<std::size_t>(length)));
}

TEST(Win32LogList, AMillionLinesKeepTheCountRightAndTheMemoryBounded) {
    constexpr int Lines = 1'000'000;
    TWin32WindowDriver driver;
    driver.Click("LabelLog");
    const HWND list = driver.Control("ListKestraneHacked");
    // The lines come while an operation runs, as a batch's do: the list
    // takes its count when the window paints or the operation ends.
    driver.Dialogs().WhilePicking = [&driver] {
        for (int i = 0; i < Lines; ++i) driver.ReportStatus("File " + std::to_string(i) + " marked", std::nullopt);
    };
    const std::size_t before = WorkingSet();
    driver.Click("ButtonOpen");  // and the dialog is cancelled
    const std::size_t after = WorkingSet();
    const std::size_t grown = after > before ? after - before : 0;

    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), Lines);
    for (const int row : {0, 1, Lines / 2, Lines - 1})
        EXPECT_EQ(LineAt(list, row), "File " + std::to_string(row) + " marked");
    EXPECT_EQ(driver.Text("EditKestraneHacked"), "File 999999 marked");
    // The window's one copy of a line, its place in the vector and the
    // heap's share come to about 80 bytes; a second copy of each line (the
    // control's own, or a wide one) would pass the bound.
    EXPECT_LT(grown, std::size_t{Lines} * 100) << grown / Lines << " bytes per line";
}

}  // namespace
