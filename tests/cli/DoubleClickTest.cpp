// Started by a double click, with a console of its own that would close at
// once, the program says in a box what it is and how to run it.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct TFoundBox {
    HWND Box = nullptr;
    std::wstring Text;
};

BOOL CALLBACK CollectText(HWND child, LPARAM found) {
    wchar_t text[1024] = {};
    GetWindowTextW(child, text, 1024);
    reinterpret_cast<TFoundBox*>(found)->Text += text;
    return TRUE;
}

}  // namespace

TEST(DoubleClickTest, AProgramWithAConsoleOfItsOwnExplainsItselfInABox) {
    std::wstring line =
        L"\"" + std::wstring(CLI_PROGRAM, CLI_PROGRAM + std::char_traits<char>::length(CLI_PROGRAM)) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // A console of its own, as Explorer gives a console program it starts.
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                               &startup, &process));
    TFoundBox found;
    // The box is looked for until the program ends or a minute has gone:
    // only a program that never shows one waits that long.
    for (int i = 0; i < 600 && !found.Box; ++i) {
        found.Box = FindWindowW(nullptr, L"palette-flags-cli");
        if (!found.Box && WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
    }
    if (found.Box) {
        EnumChildWindows(found.Box, CollectText, reinterpret_cast<LPARAM>(&found));
        PostMessageW(found.Box, WM_COMMAND, IDOK, 0);
    }
    const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    ASSERT_NE(found.Box, nullptr) << "no box";
    EXPECT_TRUE(ended);
    EXPECT_NE(found.Text.find(L"command-line"), std::wstring::npos)
        << std::string(found.Text.begin(), found.Text.end());
}
#endif
