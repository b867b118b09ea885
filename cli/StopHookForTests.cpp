/*
 * Reads PALETTE_FLAGS_STOP_AT and sets a callback in the file layer that counts calls of one kind
 * and acts at the chosen one. The counters are held by shared pointers, since the callback
 * outlives the function that sets it. Without the variable nothing is set, and a malformed one
 * ends the program with status 2.
 */
#include "cli/StopHookForTests.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "iff/FileLayer.h"

#ifdef _WIN32
#include <windows.h>

#include "operations/StopSignals.h"
#else
#include <unistd.h>
#endif

namespace {

// Stands for WAIT.
constexpr int WaitForTheTest = 0;

// The signal as the system delivers it; -1 for a name this system has not.
int SignalNamed(const std::string& name) {
#ifdef _WIN32
    if (name == "INT") return CTRL_C_EVENT;
    if (name == "CLOSE") return CTRL_CLOSE_EVENT;
#else
    if (name == "INT") return SIGINT;
    if (name == "TERM") return SIGTERM;
    if (name == "HUP") return SIGHUP;
    if (name == "WAIT") return WaitForTheTest;
#endif
    return -1;
}

void Deliver(int signal) {
#ifdef _WIN32
    DeliverConsoleEventForTests(static_cast<unsigned long>(signal));
#else
    if (signal != WaitForTheTest) {
        std::raise(signal);
        return;
    }
    // A failed call, or an end of file that reads 0 bytes, aborts, so that the run never slips
    // past the point where the test expects it to wait.
    char byte = 1;
    // The handler runs during the read, which then goes on (SA_RESTART).
    if (::write(3, &byte, 1) != 1 || ::read(4, &byte, 1) != 1) std::abort();
#endif
}

}  // namespace

void InstallStopHookForTests() {
    const char* setting = std::getenv("PALETTE_FLAGS_STOP_AT");
    if (!setting) return;
    const std::string text = setting;
    // "TERM:write:500" has colons at 4 and 10 and no third. With no colon at all, first + 1 wraps
    // round to 0 and the second search finds none either.
    const std::size_t first = text.find(':'), second = text.find(':', first + 1);
    const std::size_t third = second == std::string::npos ? second : text.find(':', second + 1);
    const int signal = first == std::string::npos ? -1 : SignalNamed(text.substr(0, first));
    const std::string call = second == std::string::npos ? "" : text.substr(first + 1, second - first - 1);
    // strtol stops at the next colon, so "WAIT:read:3:2" gives 3 here and 2 for the threads. Text
    // without digits gives 0, which is refused below.
    const long n = second == std::string::npos ? 0 : std::strtol(text.c_str() + second + 1, nullptr, 10);
    const long threads = third == std::string::npos ? 0 : std::strtol(text.c_str() + third + 1, nullptr, 10);
    if (signal < 0 || (call != "read" && call != "write") || n <= 0 ||
        (third != std::string::npos && (signal != WaitForTheTest || threads <= 0))) {
        std::fprintf(stderr, "PALETTE_FLAGS_STOP_AT: not SIGNAL:read|write:N or WAIT:read|write:N:THREADS: %s\n",
                     setting);
        std::exit(2);
    }
    const TFileCall kind = call == "read" ? TFileCall::Read : TFileCall::Write;
    if (threads > 0) {
        // Each thread counts its own calls: up to `threads` of them stop at their N-th.
        auto stopped = std::make_shared<std::atomic<long>>(0);
        // With n 3 and threads 2, the third thread to reach its own third call makes the count 3
        // and goes on without waiting.
        SetFileFault([=](TFileCall c, std::size_t&) {
            thread_local long mine = 0;
            if (c == kind && ++mine == n && ++*stopped <= threads) Deliver(signal);
            return 0;
        });
        return;
    }
    // Workers read and write at once.
    auto calls = std::make_shared<std::atomic<long>>(0);
    // The increment is atomic, so just one call sees the value n, whichever thread makes it.
    SetFileFault([=](TFileCall c, std::size_t&) {
        if (c == kind && ++*calls == n) Deliver(signal);
        return 0;
    });
}
