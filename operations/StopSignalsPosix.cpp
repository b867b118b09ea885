// The stop signals on POSIX systems: sigaction, and a pipe that wakes an
// event loop.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>

#include "operations/StopRequest.h"
#include "operations/StopSignals.h"

namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction Previous[std::size(Signals)];
bool Installed[std::size(Signals)] = {};

static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> WakeWrite{-1};

TStopCause CauseOf(int signal) {
    switch (signal) {
    case SIGINT: return TStopCause::Interrupt;
    case SIGHUP: return TStopCause::HangUp;
    default: return TStopCause::Terminate;
    }
}

extern "C" void OnStopSignal(int signal) {
    // The write below may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    RequestStop(CauseOf(signal));
    const int fd = WakeWrite.load();
    const char byte = 1;
    // A full pipe already wakes its reader.
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) {}
    errno = savedErrno;
}

}  // namespace

TStopSignals::TStopSignals() {
    int wake[2];
    // Non-blocking at both ends: the handler must not hang on a full pipe, and DrainWake must
    // return once it is empty. Without a pipe, wakeRead_ stays -1 and requests are still recorded,
    // with no wake.
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = wake[0];
        WakeWrite.store(wake[1]);
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // Restarted calls: a write of the report is never cut short by a signal.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // While one of the three is handled the others are held back, so handlers do not nest on a
    // thread.
    for (const int signal : Signals) sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < std::size(Signals); ++i) {
        // Asked first without installing, so that an ignored signal is not caught even for a
        // moment.
        if (::sigaction(Signals[i], nullptr, &Previous[i]) != 0 || Previous[i].sa_handler == SIG_IGN) continue;
        Installed[i] = ::sigaction(Signals[i], &action, nullptr) == 0;
    }
}

TStopSignals::~TStopSignals() {
    // Handlers go back before the pipe closes, so that a later signal does not write to a closed
    // or reused descriptor.
    for (std::size_t i = 0; i < std::size(Signals); ++i) {
        if (Installed[i]) ::sigaction(Signals[i], &Previous[i], nullptr);
        Installed[i] = false;
    }
    const int write = WakeWrite.exchange(-1);
    if (write >= 0) ::close(write);
    if (wakeRead_ >= 0) ::close(static_cast<int>(wakeRead_));
}

void TStopSignals::DrainWake() {
    if (wakeRead_ < 0) return;
    char buffer[64];
    // Several signals leave several bytes, and one left unread would keep the handle ready.
    while (::read(static_cast<int>(wakeRead_), buffer, sizeof buffer) > 0) {}
}
