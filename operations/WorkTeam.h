// Worker threads that run one phase at a time: the caller starts a phase,
// every worker runs its own share of it, and the caller waits for them all.
// The team's lock is taken twice a phase by each thread, never per job, so
// the workers share no lock while they work.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TWorkTeam {
public:
    using TShare = std::function<void(std::size_t worker)>;

    // At least one worker, at most TOrderedWork::MaxWorkers.
    explicit TWorkTeam(std::size_t workers);
    // Waits for the phase under way, if any.
    ~TWorkTeam();
    TWorkTeam(const TWorkTeam&) = delete;
    TWorkTeam& operator=(const TWorkTeam&) = delete;

    std::size_t Size() const { return threads_.size(); }

    // Runs share(w) on each worker w; returns at once. One phase at a time:
    // Wait for the one before first.
    void Start(TShare share);
    // Waits for the phase started last; then raises what a share raised.
    void Wait();

private:
    void Serve(std::size_t worker);
    void WaitForShares();

    std::mutex mutex_;
    std::condition_variable phaseStarted_, sharesDone_;
    TShare share_;
    std::vector<std::exception_ptr> errors_;  // each worker's own
    std::vector<std::thread> threads_;
    std::uint64_t generation_ = 0;  // a new phase, or the end
    std::size_t running_ = 0;       // shares of the phase not yet done
    bool quitting_ = false;
};
