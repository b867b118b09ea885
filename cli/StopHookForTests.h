// Test builds only: PALETTE_FLAGS_STOP_AT=SIGNAL:CALL:N, e.g. TERM:write:500,
// makes the program send itself SIGNAL (INT, TERM or HUP; on Windows INT is
// the console's Ctrl+C and CLOSE its close event) at its N-th read or write
// call, through the file layer's fault seam. So a test stops a run at the
// point it chooses, without timing. WAIT in place of the signal (not on
// Windows) makes it write a byte to descriptor 3 there and wait for one on
// descriptor 4, while the test signals it from outside.
// WAIT:CALL:N:THREADS counts each thread's calls on their own: each of the
// first THREADS threads to make its N-th call waits there, as WAIT does, so
// that a test finds several files of a run on workers under way at once.
#pragma once

void InstallStopHookForTests();
