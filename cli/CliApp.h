// The command line: arguments read and checked with CLI11, then one command.
#pragma once

// Returns the exit status: 0 done, 1 a file failed, 2 a usage error (the
// usage on standard error, nothing read or written), 128 plus the signal's
// number when a signal stopped set or batch (StopRequest.h).
int RunCli(int argc, char** argv);
