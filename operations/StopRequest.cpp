/*
 * Keeps one process-wide stop cause in a lock-free atomic, so that a signal handler can set it
 * while the running operations poll it; it stays set until cleared.
 */
#include "operations/StopRequest.h"

#include <atomic>

namespace {

// A signal handler may touch only a lock-free atomic.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> Requested{static_cast<int>(TStopCause::None)};

}  // namespace

void RequestStop(TStopCause cause) noexcept {
    int none = static_cast<int>(TStopCause::None);
    // Swaps only from None: after an Interrupt, a later HangUp fails the exchange and the exit
    // status stays 130.
    Requested.compare_exchange_strong(none, static_cast<int>(cause));
}

TStopCause StopRequested() noexcept { return static_cast<TStopCause>(Requested.load()); }

void ClearStopRequest() noexcept { Requested.store(static_cast<int>(TStopCause::None)); }

int ExitStatusOf(TStopCause cause) noexcept {
    switch (cause) {
    case TStopCause::Interrupt: return 128 + 2;
    case TStopCause::Terminate: return 128 + 15;
    case TStopCause::HangUp: return 128 + 1;
    case TStopCause::None:
    case TStopCause::WindowClosed: break;
    }
    return 0;
}

void ThrowIfStopRequested() {
    if (StopIsRequested()) throw EStopRequest_Interrupted();
}
