// palette-flags.exe: the form's window on Win32 and its message loop.
#include <windows.h>

#include <shellapi.h>

#include <exception>
#include <memory>
#include <string>

#include "form/ProgramIdentity.h"
#include "win32/WideText.h"
#include "win32/Win32Window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    try {
        TWin32Window window(nullptr, true);
        ShowWindow(window.Handle(), show);
        UpdateWindow(window.Handle());
        int argc = 0;
        if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
            // A file named on the command line opens as a drop does.
            if (argc > 1) window.Form().OpenStartupFile(FromWide(argv[1]));
            LocalFree(argv);
        }
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (window.TakeKeys(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return static_cast<int>(message.wParam);
    } catch (const std::exception& e) {
        MessageBoxW(nullptr, ToWide(e.what()).c_str(), ToWide(ApplicationTitle).c_str(), MB_OK | MB_ICONERROR);
        return 1;
    }
}
