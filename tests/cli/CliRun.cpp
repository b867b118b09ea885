#include "CliRun.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "TempDir.h"

extern char** environ;

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + " failed: " + std::strerror(errno));
}

// Reads both streams as they come, so that neither fills its pipe.
void ReadAll(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* into[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            Check(false, "poll");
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
                --open;
            }
        }
    }
}

}  // namespace

std::vector<std::string> TCliRun::OutLines() const { return SplitLines(Out); }
std::vector<std::string> TCliRun::ErrLines() const { return SplitLines(Err); }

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

TCliRun RunCli(const std::vector<std::string>& args, const TCliRunOptions& options) {
    int out[2], err[2];
    Check(::pipe2(out, O_CLOEXEC) == 0, "pipe");
    if (options.ErrOnTerminal) {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        Check(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0, "posix_openpt");
        const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        Check(slave >= 0, "open pty");
        err[0] = master;
        err[1] = slave;
    } else {
        Check(::pipe2(err, O_CLOEXEC) == 0, "pipe");
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    if (!options.WorkingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.WorkingDir.c_str());

    std::vector<std::string> argv{CLI_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, CLI_PROGRAM, &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        throw std::runtime_error("cannot start " CLI_PROGRAM);
    }

    TCliRun run;
    ReadAll(out[0], err[0], run.Out, run.Err);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

namespace {

// Links are recorded, never followed, so that a loop of them is no trouble.
void AddFolder(const std::filesystem::path& folder, const std::string& root, TFolderState& state) {
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().string().substr(root.size());
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0) throw std::runtime_error("lstat " + name);
        std::string description = "mode " + std::to_string(st.st_mode) + " ";
        if (S_ISLNK(st.st_mode))
            description += "link " + fs::read_symlink(entry.path()).string();
        else if (S_ISREG(st.st_mode))
            description += "file " + ReadWholeFile(entry.path().string());
        state[name] = description;
        if (S_ISDIR(st.st_mode)) AddFolder(entry.path(), root, state);
    }
}

}  // namespace

TFolderState FolderState(const std::string& root) {
    TFolderState state;
    AddFolder(root, root, state);
    return state;
}

TReadOnlyFile::TReadOnlyFile(std::string path) : path_(std::move(path)) {
    if (::chmod(path_.c_str(), 0444) != 0) return;
    if (::geteuid() == 0) {
        // Root writes past the mode bits; only the immutable attribute stops it.
        immutable_ = std::system(("chattr +i '" + path_ + "' 2>/dev/null").c_str()) == 0;
        ok_ = immutable_;
    } else {
        ok_ = true;
    }
}

TReadOnlyFile::~TReadOnlyFile() {
    if (immutable_) [[maybe_unused]]
        int rc = std::system(("chattr -i '" + path_ + "'").c_str());
    ::chmod(path_.c_str(), 0644);
}

std::string WithMark(std::string bytes, const std::string& mark, const std::vector<std::size_t>& offsets) {
    for (const std::size_t offset : offsets) bytes.replace(offset, mark.size(), mark);
    return bytes;
}
