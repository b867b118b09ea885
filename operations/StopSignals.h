// Turns the signals that ask a program to stop into a stop request
// (StopRequest.h): the file under way is finished or put back, and the run
// ends at the next file boundary instead of in the middle of a save. POSIX:
// SIGINT, SIGTERM and SIGHUP; Windows: the console's Ctrl+C, Ctrl+Break
// (both an interrupt) and close, log-off and shut-down events (a hang-up).
// One implementation per system: StopSignalsPosix.cpp, StopSignalsWin32.cpp.
#pragma once

#include <cstdint>

class TStopSignals {
public:
    // Installs the handlers, one set at a time. A signal that was ignored when
    // the program started (nohup, a background job) stays ignored.
    TStopSignals();
    // Puts the previous handlers back. On Windows a close event's handler
    // holds the process until then, since Windows ends it when the handler
    // returns: so this goes once the report is flushed.
    ~TStopSignals();
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

    // Becomes ready when a request arrives, for an event loop to watch: the
    // read end of a pipe on POSIX, an event's HANDLE on Windows.
    std::intptr_t WakeHandle() const { return wakeRead_; }
    // Makes WakeHandle not ready again.
    void DrainWake();

private:
    std::intptr_t wakeRead_ = -1;
};

#ifdef _WIN32
// Test builds: the console handler called as Windows calls it for the event
// (CTRL_C_EVENT, CTRL_CLOSE_EVENT, ...); returns once the request is made.
void DeliverConsoleEventForTests(unsigned long event);
#endif
