// start-and-close-window PROGRAM TITLE: starts PROGRAM, waits up to a minute
// for a visible top-level window of that process titled TITLE, closes it as
// the title bar's close button does, and waits for the program to end.
// Exit status 0 when all of that happened and the program ended with 0.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct TSearch {
    DWORD ProcessId;
    const wchar_t* Title;
    HWND Found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM parameter) {
    auto* search = reinterpret_cast<TSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner != search->ProcessId || !IsWindowVisible(hwnd)) return TRUE;
    wchar_t title[256] = {};
    GetWindowTextW(hwnd, title, 256);
    if (std::wstring(title) != search->Title) return TRUE;
    search->Found = hwnd;
    return FALSE;
}

int Fail(const char* what) {
    std::fprintf(stderr, "start-and-close-window: %s (Windows error %lu)\n", what, GetLastError());
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: start-and-close-window PROGRAM TITLE\n");
        return 2;
    }
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return Fail("the program did not start");
    CloseHandle(process.hThread);

    // The window may come some time after the process: look for it each time
    // the process has gone on for a tenth of a second without ending.
    TSearch search{process.dwProcessId, argv[2]};
    for (int tenths = 0; tenths < 600 && !search.Found; ++tenths) {
        if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0)
            return Fail("the program ended with no window");
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    }
    if (!search.Found) {
        TerminateProcess(process.hProcess, 1);
        return Fail("no window of that title within a minute");
    }
    PostMessageW(search.Found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        return Fail("the program did not end within a minute of its window being closed");
    }
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    std::printf("the window opened and closed; the program ended with %lu\n", status);
    return status == 0 ? 0 : 1;
}
