/*
 * Runs the command-line program as a child process and gathers its output and exit status, with
 * one implementation for Windows and one for POSIX. RunCli prepares pipes, input, environment and
 * working folder, starts the program, and closes its own copies of the writing ends before it
 * reads, since otherwise the reads would never end. Both streams are drained at the same time, and
 * only then is the exit status collected. The rest supports the tests around a run: files made
 * read-only for a while, folder snapshots to compare before and after, and expected bytes with a
 * mark put in.
 */
#include "tests/cli/CliRun.h"

#ifdef _WIN32
#include <windows.h>

#include <thread>
#else
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "tests/support/TempDir.h"

namespace {

// The state folder a run gets: the test's, or one this test program makes once.
std::string StateHomeOf(const TCliRunOptions& options) {
    if (!options.StateHome.empty()) return options.StateHome;
    // Made on the first run that names no folder and kept until the test program ends, so such
    // runs share it and one can see what another left there.
    static const TempDir shared;
    return shared.Path();
}

}  // namespace

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty line: "a\nb\n" gives two lines and an empty text none. Empty
    // lines in the middle are kept.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

std::vector<std::string> TCliRun::OutLines() const { return SplitLines(Out); }
std::vector<std::string> TCliRun::ErrLines() const { return SplitLines(Err); }

// A line that does not parse fails the test but does not end the loop. The list is then shorter
// than the output, so callers check its size before they index it.
std::vector<nlohmann::json> TCliRun::Objects() const {
    std::vector<nlohmann::json> objects;
    for (const std::string& line : OutLines()) {
        try {
            objects.push_back(nlohmann::json::parse(line));
        } catch (const nlohmann::json::exception& e) {
            ADD_FAILURE() << "not a JSON line: " << line << " (" << e.what() << ")";
        }
    }
    return objects;
}

// Lets tests write paths with '/'; where that is the separator already, the text comes back as it
// was.
std::string Native(std::string relative) {
    constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    for (char& c : relative)
        if (c == '/') c = separator;
    return relative;
}

#ifdef _WIN32

namespace {

std::wstring Wide(const std::string& utf8) {
    // The conversion reports a length of 0 as an error, so empty text is answered before it.
    if (utf8.empty()) return {};
    // The first call only measures. The length is passed explicitly, so no terminator is counted
    // or written.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// Quoted by the rules CommandLineToArgvW and the C run time read back: in
// quotes, backslashes doubled before a quote and at the end, quotes escaped.
void AppendArgument(std::wstring& line, const std::wstring& arg) {
    if (!line.empty()) line += L' ';
    // An empty argument has to be quoted as well, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    for (auto it = arg.begin();; ++it) {
        std::size_t backslashes = 0;
        // Backslashes are counted first, because what follows the run decides how many to write.
        for (; it != arg.end() && *it == L'\\'; ++it) ++backslashes;
        if (it == arg.end()) {
            // Doubled, so that the closing quote is not escaped: an argument ending in one
            // backslash ends in two before the quote.
            line.append(backslashes * 2, L'\\');
            break;
        }
        // Before a quote, one backslash becomes three: two that read back as one, and one that
        // escapes the quote. Before another character the run is written as it is.
        line.append(*it == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        line += *it;
    }
    line += L'"';
}

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + " failed: error " + std::to_string(GetLastError()));
}

// Owns one handle and cannot be copied, so no handle has two owners. Close resets the value, which
// lets RunCli close early and the destructor run later without closing twice. Both null and
// INVALID_HANDLE_VALUE count as no handle, since the calls that fill it differ in what they give
// on failure.
struct THandle {
    HANDLE Value = nullptr;
    THandle() = default;
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    ~THandle() { Close(); }
    void Close() {
        if (Value && Value != INVALID_HANDLE_VALUE) CloseHandle(Value);
        Value = nullptr;
    }
};

// A pipe whose writing end the program inherits.
void MakePipe(THandle& read, THandle& write) {
    // This makes both ends inheritable; the reading end is taken back below, so that the program
    // holds no reader of its own output.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Check(CreatePipe(&read.Value, &write.Value, &inherit, 0) != 0, "CreatePipe");
    Check(SetHandleInformation(read.Value, HANDLE_FLAG_INHERIT, 0) != 0, "SetHandleInformation");
}

void ReadToEnd(HANDLE pipe, std::string& into) {
    char buffer[65536];
    DWORD got = 0;
    // The end: every writing end closed (ERROR_BROKEN_PIPE).
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
}

}  // namespace

TCliRun RunCli(const std::vector<std::string>& args, const TCliRunOptions& options) {
    // Options with no Windows counterpart throw, so a test cannot pass on a run that quietly
    // ignored them.
    if (options.ErrOnTerminal) throw std::logic_error("no terminal for standard error on Windows");
    if (options.AtStopPoint) throw std::logic_error("no stop point on Windows");
    if (!options.OutFile.empty() || !options.ErrFile.empty()) throw std::logic_error("no output to a file on Windows");
    THandle outRead, outWrite, errRead, errWrite, input;
    MakePipe(outRead, outWrite);
    MakePipe(errRead, errWrite);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const TempDir inputDir;
    // Without input the program reads from NUL and meets the end at once, instead of waiting on
    // the test program's own input.
    const std::wstring inputName = options.Input.empty() ? L"NUL" : Wide(inputDir.Write("input", options.Input));
    input.Value = CreateFileW(inputName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
    Check(input.Value != INVALID_HANDLE_VALUE, "open standard input");

    const std::wstring program = Wide(CLI_PROGRAM);
    std::wstring line;
    AppendArgument(line, program);
    for (const std::string& arg : args) AppendArgument(line, Wide(arg));
    const std::wstring workingDir = Wide(options.WorkingDir);

    // The program inherits the environment as it is when it starts.
    const std::wstring stopAtName = L"PALETTE_FLAGS_STOP_AT";
    // A null value removes the variable, so a run without a stop point does not inherit one. These
    // calls change the test program's own environment, so runs must not overlap.
    SetEnvironmentVariableW(stopAtName.c_str(), options.StopAt.empty() ? nullptr : Wide(options.StopAt).c_str());
    SetEnvironmentVariableW(L"LOCALAPPDATA", Wide(StateHomeOf(options)).c_str());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Value;
    startup.hStdOutput = outWrite.Value;
    // With one pipe for both streams, the output keeps the order in which it was written, and
    // run.Err stays empty.
    startup.hStdError = options.ErrIntoOut ? outWrite.Value : errWrite.Value;
    PROCESS_INFORMATION process{};
    // Handles must be inherited for the standard streams to reach the program. CreateProcessW may
    // write into the command line, hence the mutable buffer.
    const bool started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        workingDir.empty() ? nullptr : workingDir.c_str(), &startup, &process) != 0;
    // Removed before the check, so that a failed start does not leave the stop point set for later
    // runs.
    SetEnvironmentVariableW(stopAtName.c_str(), nullptr);
    Check(started, "CreateProcessW " CLI_PROGRAM);
    THandle processHandle, thread;
    processHandle.Value = process.hProcess;
    thread.Value = process.hThread;
    // Only the program holds the writing ends now, so the reads end with it.
    outWrite.Close();
    errWrite.Close();
    input.Close();

    TCliRun run;
    // One thread per stream, so that neither fills its pipe.
    std::thread errReader([&] { ReadToEnd(errRead.Value, run.Err); });
    // Each thread appends to a string of its own, so no lock is needed; the join comes before run
    // is used again.
    ReadToEnd(outRead.Value, run.Out);
    errReader.join();
    // The end of the streams does not prove that the process has ended, and until it has, there is
    // no final exit status.
    WaitForSingleObject(processHandle.Value, INFINITE);
    DWORD status = 0;
    Check(GetExitCodeProcess(processHandle.Value, &status) != 0, "GetExitCodeProcess");
    run.Status = static_cast<int>(status);
    return run;
}

TReadOnlyFile::TReadOnlyFile(std::string path) : path_(std::move(path)) {
    // The read-only attribute, which stops an administrator too.
    std::error_code failed;
    // This overload reports failure instead of throwing; ok_ keeps the result for the test to ask.
    std::filesystem::permissions(PathOfUtf8(path_),
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove, failed);
    ok_ = !failed;
}

TReadOnlyFile::~TReadOnlyFile() {
    std::error_code ignored;
    // Made writable again so that the file can be replaced or deleted. A failure is dropped, as a
    // destructor must not throw.
    std::filesystem::permissions(PathOfUtf8(path_), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
}

#else

// POSIX leaves this declaration to the program.
extern char** environ;

namespace {

void Check(bool ok, const char* what) {
    // Reads errno, so it has to come straight after the call it checks.
    if (!ok) throw std::runtime_error(std::string(what) + " failed: " + std::strerror(errno));
}

// The pipes of a stop point: the program writes a byte to the first when it
// has stopped there, and reads one from the second to go on.
struct TStopPoint {
    // Index 0 is the reading end and 1 the writing end; -1 marks one that is closed or was never
    // opened.
    int Reached[2] = {-1, -1};
    int Resume[2] = {-1, -1};
    void CloseAll() {
        // Each descriptor is set to -1 as it is closed, so a second CloseAll does nothing and
        // cannot close a number the system has since reused. There is no destructor: each way out
        // of RunCli after the start has to call this.
        for (int* fd : {&Reached[0], &Reached[1], &Resume[0], &Resume[1]})
            if (*fd >= 0) ::close(std::exchange(*fd, -1));
    }
};

// Reads both streams as they come, so that neither fills its pipe, and
// answers the program at its stop point.
void ReadAll(int outFd, int errFd, std::string& out, std::string& err, TStopPoint& stop, int stopPoints,
             const std::function<void()>& atStopPoint) {
    // Counts bytes, not reads, because several stops can arrive in one read. With two stop points,
    // one read of two bytes and two reads of one byte both lead to a single callback.
    int stopsReached = 0;
    pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {stop.Reached[0], POLLIN, 0}};
    std::string* into[2] = {&out, &err};
    // Only the two output streams keep the loop going; a stop point never reached does not hold it
    // up.
    int open = 2;
    while (open > 0) {
        if (::poll(fds, fds[2].fd >= 0 ? 3 : 2, -1) < 0) {
            if (errno == EINTR) continue;
            Check(false, "poll");
        }
        // Any event counts, not just POLLIN, since a closed writing end may show up as a hang-up
        // alone.
        if (fds[2].fd >= 0 && fds[2].revents != 0) {
            char bytes[16];
            const ssize_t n = ::read(fds[2].fd, bytes, sizeof bytes);
            if (n > 0) stopsReached += static_cast<int>(n);
            // Neither stream is read while the callback runs, so it should not wait for more
            // output from the program.
            if (n > 0 && stopsReached >= stopPoints) atStopPoint();
            // Once, or never when the program ended without reaching it.
            if (n == 0 || (n < 0 && errno != EINTR) || stopsReached >= stopPoints) {
                // The bytes the callback wrote stay readable for the program after this close.
                stop.CloseAll();
                fds[2].fd = -1;
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // A terminal's master side reads EIO once the program is gone.
                ::close(fds[i].fd);
                fds[i].fd = -1;
                // Reached once per stream, as its descriptor is -1 from then on and the loop skips
                // it.
                --open;
            }
        }
    }
}

}  // namespace

TCliRun RunCli(const std::vector<std::string>& args, const TCliRunOptions& options) {
    int out[2], err[2];
    // Close-on-exec keeps the original descriptors out of the program, which gets only the copies
    // made for it. If it kept a writing end under another number, closing its standard output
    // would not end the read.
    Check(::pipe2(out, O_CLOEXEC) == 0, "pipe");
    if (options.ErrOnTerminal) {
        // O_NOCTTY keeps the terminal from becoming the test program's controlling one. The other
        // side can be opened only after grantpt and unlockpt.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        Check(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0, "posix_openpt");
        const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        Check(slave >= 0, "open pty");
        // The two sides take the places of a pipe's ends, so the code below treats both kinds
        // alike.
        err[0] = master;
        err[1] = slave;
    } else {
        Check(::pipe2(err, O_CLOEXEC) == 0, "pipe");
    }

    TStopPoint stop;
    if (options.AtStopPoint) {
        Check(::pipe2(stop.Reached, O_CLOEXEC) == 0 && ::pipe2(stop.Resume, O_CLOEXEC) == 0, "pipe");
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program finds its stop point's pipes at descriptors 3 and 4.
    if (options.AtStopPoint) {
        posix_spawn_file_actions_adddup2(&actions, stop.Reached[1], 3);
        posix_spawn_file_actions_adddup2(&actions, stop.Resume[0], 4);
    }
    const TempDir inputDir;
    // The input goes through a file, so a large one cannot block the way a full pipe would. Its
    // folder is a local that lasts until the run is over.
    const std::string input = options.Input.empty() ? "/dev/null" : inputDir.Write("input", options.Input);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, options.ErrIntoOut ? out[1] : err[1], STDERR_FILENO);
    // File actions run in the order they were added, so this replaces the pipe set just above.
    // Standard error joined by ErrIntoOut was copied from the pipe itself and still goes there.
    // The file has to exist, as nothing here creates or empties it.
    if (!options.OutFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.OutFile.c_str(), O_WRONLY, 0);
    if (!options.ErrFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.ErrFile.c_str(), O_WRONLY, 0);
    // Comes after the opens, so relative input and output files are found from the test program's
    // folder, not from WorkingDir.
    if (!options.WorkingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.WorkingDir.c_str());

    std::vector<std::string> argv{CLI_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // Pointers are taken once argv is complete, since adding strings could move the earlier ones.
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);

    std::vector<std::string> environment;
    // Inherited values of the two variables are dropped, so the program sees only those set below;
    // 22 and 15 are the lengths of the names with their '='. The list is a copy, and the test
    // program's own environment stays as it is.
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "PALETTE_FLAGS_STOP_AT=", 22) != 0 && std::strncmp(*entry, "XDG_STATE_HOME=", 15) != 0)
            environment.emplace_back(*entry);
    environment.push_back("XDG_STATE_HOME=" + StateHomeOf(options));
    if (!options.StopAt.empty()) environment.push_back("PALETTE_FLAGS_STOP_AT=" + options.StopAt);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, CLI_PROGRAM, &actions, nullptr, pointers.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // Only the program holds these ends now, so a read sees its end.
    for (int* fd : {&stop.Reached[1], &stop.Resume[0]})
        if (*fd >= 0) ::close(std::exchange(*fd, -1));
    // posix_spawn returns its error instead of setting errno, so Check would report the wrong one.
    // The descriptors are plain numbers and have to be closed by hand before the throw.
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        stop.CloseAll();
        throw std::runtime_error("cannot start " CLI_PROGRAM);
    }

    TCliRun run;
    ReadAll(out[0], err[0], run.Out, run.Err, stop, options.StopPoints, [&] {
        // The program has not been waited for yet, so its number cannot have passed to another
        // process, even if the callback kills it.
        options.AtStopPoint(static_cast<long>(pid));
        // One byte for each stop: with two stop points, two bytes let both go on.
        const std::string bytes(static_cast<std::size_t>(options.StopPoints), '\1');
        // A program killed at its stop point reads nothing more: EPIPE, with SIGPIPE ignored.
        Check(
            ::write(stop.Resume[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) || errno == EPIPE,
            "write");
    });
    // Needed when both streams ended before the stop point was reached; otherwise it finds nothing
    // left to close.
    stop.CloseAll();
    int status = 0;
    // Also reaps the program, so that no zombie is left; a wait broken off by a signal is tried
    // again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A program ended by a signal has no exit code and gives -1, which no normal exit can.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TReadOnlyFile::TReadOnlyFile(std::string path) : path_(std::move(path)) {
    if (::chmod(path_.c_str(), 0444) != 0) return;
    if (::geteuid() == 0) {
        // Root writes past the mode bits; only the immutable attribute stops it.
        immutable_ = std::system(("chattr +i '" + path_ + "' 2>/dev/null").c_str()) == 0;
        // Where the attribute cannot be set, root could still write the file, so it does not count
        // as read-only.
        ok_ = immutable_;
    } else {
        ok_ = true;
    }
}

TReadOnlyFile::~TReadOnlyFile() {
    // The attribute has to come off first, because the mode of an immutable file cannot be
    // changed.
    if (immutable_) [[maybe_unused]]
        int rc = std::system(("chattr -i '" + path_ + "'").c_str());
    ::chmod(path_.c_str(), 0644);
}

#endif

namespace {

// Links are recorded, never followed, so that a loop of them is no trouble.
void AddFolder(const std::filesystem::path& folder, const std::string& root, TFolderState& state) {
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // Cut by length, so root must be the exact start of each path: for root /t/x,
        // /t/x/set/a.pal is stored as /set/a.pal.
        const std::string name = Utf8Of(entry.path()).substr(root.size());
        const fs::file_status status = fs::symlink_status(entry.path());
        // Type, permissions and whole contents go into one text, so a change in any of them shows.
        // Times are left out: a file rewritten with the same bytes looks unchanged.
        std::string description = "type " + std::to_string(static_cast<int>(status.type())) + " perms " +
                                  std::to_string(static_cast<unsigned>(status.permissions())) + " ";
        if (fs::is_symlink(status))
            description += "link " + Utf8Of(fs::read_symlink(entry.path()));
        else if (fs::is_regular_file(status))
            description += "file " + ReadWholeFile(Utf8Of(entry.path()));
        state[name] = description;
        // The status is the link's own, so a link to a folder is not entered.
        if (fs::is_directory(status)) AddFolder(entry.path(), root, state);
    }
}

}  // namespace

// The root folder itself has no entry, only what lies under it.
TFolderState FolderState(const std::string& root) {
    TFolderState state;
    AddFolder(PathOfUtf8(root), root, state);
    return state;
}

std::string WithMark(std::string bytes, const std::string& mark, const std::vector<std::size_t>& offsets) {
    // The mark replaces as many bytes as it has, so the size and the later offsets hold. That
    // needs room for the whole mark at each offset; one beyond the end throws.
    for (const std::size_t offset : offsets) bytes.replace(offset, mark.size(), mark);
    return bytes;
}
