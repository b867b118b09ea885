// Linked into a fuzz target: the wall clock runs an hour ahead for the whole
// process, so every file counts as settled and the reader keeps what it read
// across calls and across its own writes. The same shift for every caller
// keeps the fuzzer's own timing right.
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

extern "C" int clock_gettime(clockid_t clock, struct timespec* now) {
    const int rc = static_cast<int>(::syscall(SYS_clock_gettime, clock, now));
    if (rc == 0 && clock == CLOCK_REALTIME) now->tv_sec += 3600;
    return rc;
}
