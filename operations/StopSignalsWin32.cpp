// The stop signals on Windows: a console control handler, and an event that
// wakes an event loop.
#include <windows.h>

#include <atomic>

#include "operations/StopRequest.h"
#include "operations/StopSignals.h"

namespace {

// Windows ends the process some five seconds after a close event whatever
// the handler does; the handler gives the run that long at most.
constexpr DWORD CloseGraceMs = 5000;

std::atomic<HANDLE> Wake{nullptr};
// Set once the run has ended and its report is out: a close event's handler
// may return then.
std::atomic<HANDLE> RunEnded{nullptr};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: RequestStop(TStopCause::Interrupt); break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: RequestStop(TStopCause::HangUp); break;
    default: return FALSE;
    }
    if (const HANDLE wake = Wake.load()) SetEvent(wake);
    // Called on a thread of its own: the main thread reaches the next file
    // boundary, ends the run and sets RunEnded, or the process ends first.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        if (const HANDLE ended = RunEnded.load()) WaitForSingleObject(ended, CloseGraceMs);
    return TRUE;
}

DWORD WINAPI DeliverOnItsOwnThread(LPVOID event) {
    OnConsoleEvent(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(event)));
    return 0;
}

}  // namespace

TStopSignals::TStopSignals() {
    const HANDLE wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    wakeRead_ = reinterpret_cast<std::intptr_t>(wake);
    Wake.store(wake);
    RunEnded.store(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TStopSignals::~TStopSignals() {
    if (const HANDLE ended = RunEnded.load()) SetEvent(ended);
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    // A handler may still be returning: the events stay until the process ends.
}

void TStopSignals::DrainWake() {
    if (const HANDLE wake = Wake.load()) ResetEvent(wake);
}

void DeliverConsoleEventForTests(unsigned long event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        OnConsoleEvent(event);
        return;
    }
    // A close event's handler waits for the run to end, as on its own thread
    // in Windows; this returns once it has made the request.
    const HANDLE thread = CreateThread(nullptr, 0, DeliverOnItsOwnThread,
                                       reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(event)), 0, nullptr);
    if (thread) CloseHandle(thread);
    while (!StopIsRequested()) SwitchToThread();
}
