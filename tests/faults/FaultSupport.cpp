/*
 * Builds the troublesome files, faults and time limits that the fault tests use, and the snapshots
 * they compare. A test takes StateOf a path before and after an operation and runs the operation
 * through MessageWithin, which turns an exception into text. Meanwhile a watchdog thread waits to
 * be told that the operation has ended, and ends the process if the limit passes first. WriteFault
 * and ReadFault only build the fault functions; they act once installed in the file layer.
 */
#include "tests/faults/FaultSupport.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "iff/IffReader.h"
#include "tests/support/IffBuilder.h"

TNodeState StateOf(const std::string& path) {
    TNodeState state;
    std::error_code none;
    const std::filesystem::path node = PathOfUtf8(path);
    // Does not follow a link, so a link is recorded as a link and not as what it leads to.
    const std::filesystem::file_status status = std::filesystem::symlink_status(node, none);
    if (none || !std::filesystem::exists(status)) return state;
    state.Exists = true;
    state.Type = status.type();
    // Only a regular file is read: reading a FIFO could block and a device might never end.
    if (std::filesystem::is_regular_file(status)) {
        state.Size = std::filesystem::file_size(node);
        state.Bytes = ReadWholeFile(path);
    }
    if (std::filesystem::is_directory(status)) {
        for (const auto& entry : std::filesystem::directory_iterator(node))
            state.Entries.push_back(Utf8Of(entry.path().filename()));
        // A folder is listed in no set order, so unsorted entries could make two equal states
        // differ.
        std::sort(state.Entries.begin(), state.Entries.end());
    }
    return state;
}

void PrintTo(const TNodeState& s, std::ostream* os) {
    if (!s.Exists) {
        *os << "nothing";
        return;
    }
    *os << "type " << static_cast<int>(s.Type) << ", size " << s.Size << ", " << s.Entries.size() << " entries";
}

// The files are made writable again before the folder goes: declared after it.
TFaultSite::~TFaultSite() = default;

std::optional<std::string> TFaultSite::ImmutablePalette(const std::string& name) {
    const std::string path = dir_.Write(name, PaletteFile(0x5F, 0x10, 0x00));
    // The lock goes into the site's list and so lasts as long as the site; on failure it is
    // dropped here and the caller gets nullopt.
    auto lock = std::make_unique<TUnwritableFile>(path);
    if (!lock->ok()) return std::nullopt;
    immutable_.push_back(std::move(lock));
    return path;
}

#ifndef _WIN32
std::string TFaultSite::Fifo(const std::string& name) {
    const std::string path = dir_.PathOf(name);
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    return path;
}
#endif

std::string TFaultSite::Folder(const std::string& name) {
    const std::string path = dir_.PathOf(name);
    std::filesystem::create_directory(PathOfUtf8(path));
    dir_.Write(name + "/inside.pal", PaletteFile(1, 2, 3));
    return path;
}

TFileFault WriteFault(int n, std::optional<std::size_t> keep, int error) {
    // The count is shared because std::function copies the lambda, and all copies must count the
    // same calls.
    auto seen = std::make_shared<int>(0);
    return [=](TFileCall call, std::size_t& count) {
        if (call != TFileCall::Write) return 0;
        const int now = ++*seen;
        // With n = 2 and keep = 10, the first write passes, the second is cut to at most 10 bytes
        // and reports success, the third fails and the fourth passes again.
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
    // Guarded by Lock. It records the end even when the notice comes before the thread has begun
    // to wait.
    bool Finished = false;
    std::thread Thread;
};

TWatchdog::TWatchdog(std::chrono::seconds limit) : state_(std::make_shared<TState>()) {
    // The plain pointer stays valid because the destructor joins the thread before the state is
    // released.
    state_->Thread = std::thread([state = state_.get(), limit] {
        std::unique_lock<std::mutex> lock(state->Lock);
        // Waking without cause does not end the wait; the result is false only if the limit passed
        // with Finished still unset.
        if (state->Done.wait_for(lock, limit, [&] { return state->Finished; })) return;
        ADD_FAILURE() << "the operation still blocks after " << limit.count() << " s";
        // _Exit flushes no streams, so without this the failure message could be lost.
        std::fflush(stdout);
        std::_Exit(1);
    });
}

TWatchdog::~TWatchdog() {
    {
        // Released before the join, since the waiting thread must take the lock again to wake.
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
    // Its destructor stops the clock on every way out, after a return as after an exception.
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

bool AllSlotsFree() {
    // The search starts at slot 1; slot 0 is not looked at.
    return std::all_of(IffSlots.begin() + 1, IffSlots.end(), [](const TIffSlot& s) { return s.Free; });
}
