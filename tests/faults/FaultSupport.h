// What the fault tests share: a folder whose special files are undone before
// it is removed, snapshots of what a name denotes, injected file faults, and
// a guard that turns a blocked call into a failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "iff/FileLayer.h"
#include "tests/support/SystemFiles.h"
#include "tests/support/TempDir.h"

// Everything a failed operation must leave as it was: whether the name
// denotes anything, what kind of thing, its size and, for a file, its bytes;
// for a folder, its entries.
struct TNodeState {
    bool Exists = false;
    std::filesystem::file_type Type = std::filesystem::file_type::none;
    std::uintmax_t Size = 0;  // of a file
    std::string Bytes;
    std::vector<std::string> Entries;
    friend bool operator==(const TNodeState&, const TNodeState&) = default;
};
TNodeState StateOf(const std::string& path);
void PrintTo(const TNodeState& state, std::ostream* os);

// A folder for one test. Files made immutable are made mutable again first.
class TFaultSite {
public:
    ~TFaultSite();
    const TempDir& Dir() const { return dir_; }
    // A palette file that nobody may change, not even root; nullopt where the
    // file system cannot do it.
    std::optional<std::string> ImmutablePalette(const std::string& name);
#ifndef _WIN32
    std::string Fifo(const std::string& name);
#endif
    // A folder holding one file.
    std::string Folder(const std::string& name);

private:
    TempDir dir_;
    std::vector<std::unique_ptr<TUnwritableFile>> immutable_;
};

// Sets an injected file fault for its lifetime.
class TScopedFileFault {
public:
    explicit TScopedFileFault(TFileFault fault) { SetFileFault(std::move(fault)); }
    ~TScopedFileFault() { SetFileFault({}); }
    TScopedFileFault(const TScopedFileFault&) = delete;
    TScopedFileFault& operator=(const TScopedFileFault&) = delete;
};

// The n-th write call (from 1) lets `keep` bytes out, or fails with `error`
// when keep is nullopt; the call after a partial one fails with `error`.
TFileFault WriteFault(int n, std::optional<std::size_t> keep, int error);
// Every read call fails with `error`.
TFileFault ReadFault(int error);

// Fails the test and ends the run when it is still alive after the limit:
// a call blocked that long cannot be taken back.
class TWatchdog {
public:
    explicit TWatchdog(std::chrono::seconds limit);
    ~TWatchdog();
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

private:
    struct TState;
    std::shared_ptr<TState> state_;
};

// Runs the operation under a watchdog and returns the message of the
// exception it raised, or "" when it raised none.
std::string MessageWithin(std::chrono::seconds limit, const std::function<void()>& operation);

// True when every reader slot is free.
bool AllSlotsFree();
