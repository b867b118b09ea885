#include "FaultSupport.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "IffBuilder.h"
#include "iff/IffReader.h"

TNodeState StateOf(const std::string& path) {
    TNodeState state;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return state;
    state.Exists = true;
    state.Type = st.st_mode & S_IFMT;
    state.Size = st.st_size;
    if (S_ISREG(st.st_mode)) state.Bytes = ReadWholeFile(path);
    if (S_ISDIR(st.st_mode)) {
        for (const auto& entry : std::filesystem::directory_iterator(path))
            state.Entries.push_back(entry.path().filename().string());
        std::sort(state.Entries.begin(), state.Entries.end());
    }
    return state;
}

void PrintTo(const TNodeState& s, std::ostream* os) {
    if (!s.Exists) {
        *os << "nothing";
        return;
    }
    *os << "type " << std::oct << s.Type << std::dec << ", size " << s.Size << ", " << s.Entries.size() << " entries";
}

TFaultSite::~TFaultSite() {
    for (const std::string& path : immutable_)
        [[maybe_unused]] int rc = std::system(("chattr -i '" + path + "'").c_str());
}

std::optional<std::string> TFaultSite::ImmutablePalette(const std::string& name) {
    const std::string path = dir_.Write(name, PaletteFile(0x5F, 0x10, 0x00));
    if (std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) != 0) return std::nullopt;
    immutable_.push_back(path);
    return path;
}

std::string TFaultSite::Fifo(const std::string& name) {
    const std::string path = dir_.PathOf(name);
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    return path;
}

std::string TFaultSite::Folder(const std::string& name) {
    const std::string path = dir_.PathOf(name);
    std::filesystem::create_directory(path);
    dir_.Write(name + "/inside.pal", PaletteFile(1, 2, 3));
    return path;
}

TFileFault WriteFault(int n, std::optional<std::size_t> keep, int error) {
    auto seen = std::make_shared<int>(0);
    return [=](TFileCall call, std::size_t& count) {
        if (call != TFileCall::Write) return 0;
        const int now = ++*seen;
        if (now == n && keep) {
            count = std::min(count, *keep);
            return 0;
        }
        return now == n || (keep && now == n + 1) ? error : 0;
    };
}

TFileFault ReadFault(int error) {
    return [=](TFileCall call, std::size_t&) { return call == TFileCall::Read ? error : 0; };
}

struct TWatchdog::TState {
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
    std::thread Thread;
};

TWatchdog::TWatchdog(std::chrono::seconds limit) : state_(std::make_shared<TState>()) {
    state_->Thread = std::thread([state = state_.get(), limit] {
        std::unique_lock<std::mutex> lock(state->Lock);
        if (state->Done.wait_for(lock, limit, [&] { return state->Finished; })) return;
        ADD_FAILURE() << "the operation still blocks after " << limit.count() << " s";
        std::fflush(stdout);
        std::_Exit(1);
    });
}

TWatchdog::~TWatchdog() {
    {
        const std::lock_guard<std::mutex> lock(state_->Lock);
        state_->Finished = true;
    }
    state_->Done.notify_one();
    // Joined, not left to end on its own: a thread still ending makes the
    // run time open and close descriptors of its own (the sanitizers probe
    // memory through a pipe), which a count of open files made right after
    // would take for ours.
    state_->Thread.join();
}

std::string MessageWithin(std::chrono::seconds limit, const std::function<void()>& operation) {
    const TWatchdog watchdog(limit);
    try {
        operation();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "(an exception of no known type)";
    }
    return "";
}

std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

bool AllSlotsFree() {
    return std::all_of(IffSlots.begin() + 1, IffSlots.end(), [](const TIffSlot& s) { return s.Free; });
}
