// Runs the built palette-flags-cli as a user's shell would, and folders of
// fixtures to run it on.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct TCliRun {
    int Status = -1;  // the exit status; -1 when the program did not exit by itself
    std::string Out, Err;
    std::vector<std::string> OutLines() const;
    std::vector<std::string> ErrLines() const;
    // Each line of standard output parsed as JSON (fails the test on a bad line).
    std::vector<nlohmann::json> Objects() const;
};

struct TCliRunOptions {
    std::string WorkingDir;      // empty: the test's own
    bool ErrOnTerminal = false;  // standard error on a pseudo-terminal instead of a pipe (not on Windows)
    // Where the program sends itself a signal: PALETTE_FLAGS_STOP_AT's
    // SIGNAL:read|write:N (cli/StopHookForTests.h); empty for none.
    std::string StopAt{};
    // With StopAt WAIT:read|write:N (not on Windows): called with the
    // program's process id while it waits at that call; it goes on once
    // this returns.
    std::function<void(long pid)> AtStopPoint{};
    // With StopAt WAIT:read|write:N:THREADS: THREADS, the stops AtStopPoint waits for.
    int StopPoints = 1;
    // A file (such as /dev/full) each stream is written to instead of a
    // pipe, which then reads nothing (not on Windows).
    std::string OutFile = {}, ErrFile = {};
    // Standard error into standard output's pipe, as `2>&1` does, for a
    // test of the order of results and errors; Err is then empty.
    bool ErrIntoOut = false;
    // What the program reads from standard input, from a file it is given
    // as that (so no write can wait on the program); empty: nothing.
    std::string Input = {};
    // The program's state folder, where its undo journals go (XDG_STATE_HOME,
    // on Windows LOCALAPPDATA); empty: one of this test program's own, never
    // the user's.
    std::string StateHome = {};
};

// Options with ErrIntoOut.
inline TCliRunOptions ErrorsAmongResults() {
    TCliRunOptions options;
    options.ErrIntoOut = true;
    return options;
}

// Standard input holds options.Input; both output streams are read to their end. The
// one place that starts programs: posix_spawn, or CreateProcessW on Windows.
TCliRun RunCli(const std::vector<std::string>& args, const TCliRunOptions& options = {});

// A relative name with the system's separator in place of each '/', as the
// program writes the names it finds in a folder.
std::string Native(std::string relative);

// Every entry below a folder: kind, bytes or link target, and permissions
// (on Windows the read-only attribute among them).
using TFolderState = std::map<std::string, std::string>;
TFolderState FolderState(const std::string& root);

// Makes a file read-only for everyone, root included (chmod, and chattr +i
// when running as root; on Windows the read-only attribute); undone when it
// goes. Ok() is false where the file system cannot do that.
class TReadOnlyFile {
public:
    explicit TReadOnlyFile(std::string path);
    ~TReadOnlyFile();
    TReadOnlyFile(const TReadOnlyFile&) = delete;
    TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;
    bool Ok() const { return ok_; }

private:
    std::string path_;
    bool immutable_ = false;
    bool ok_ = false;
};

// The bytes of a file with `mark` written at each of the data offsets.
std::string WithMark(std::string bytes, const std::string& mark, const std::vector<std::size_t>& offsets);
