// A request to stop a run at its next file boundary, made by a signal
// handler or by the window's close, and read by the operations where
// stopping loses nothing: during a save's scan, and between files.
#pragma once

#include <stdexcept>

// What asked for the stop. The signals' causes decide the exit status.
enum class TStopCause : int { None, Interrupt, Terminate, HangUp, WindowClosed };

// Async-signal-safe. The first request wins; later ones are ignored.
void RequestStop(TStopCause cause) noexcept;
TStopCause StopRequested() noexcept;
inline bool StopIsRequested() noexcept { return StopRequested() != TStopCause::None; }
// For a front end that goes on after a stop, and for tests.
void ClearStopRequest() noexcept;

// 130 for an interrupt, 143 for a termination, 129 for a hang-up, as a shell
// reports a program ended by SIGINT, SIGTERM or SIGHUP; 0 otherwise.
int ExitStatusOf(TStopCause cause) noexcept;

// A save stopped during its scan, before anything was written.
class EStopRequest_Interrupted : public std::runtime_error {
public:
    EStopRequest_Interrupted() : std::runtime_error("EStopRequest_Interrupted: stopped before anything was written") {}
};

// Raises EStopRequest_Interrupted when a stop has been requested.
void ThrowIfStopRequested();
