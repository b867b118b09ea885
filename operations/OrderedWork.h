// Work spread over worker threads whose results are handed back in the
// order the work was given: each job's work runs on a worker, and its
// finish on the thread that gave it, after every earlier job's finish. Jobs
// that share a key run on one worker, one after another in the order given.
// At most a window of jobs is in flight, so memory stays bounded.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "operations/MarkingOps.h"

// What groups jobs: the file they work on, by device and inode.
struct TWorkKey {
    std::uint64_t Device = 0, Inode = 0;
    friend auto operator<=>(const TWorkKey&, const TWorkKey&) = default;
};

// The number of jobs `--jobs` stands for when not given: the cores, at least one.
std::size_t DefaultJobs();

class TOrderedWork {
public:
    using TWork = std::function<void()>;
    using TFinish = std::function<void()>;

    // The most workers one run takes: each holds a reader slot while it works.
    static constexpr std::size_t MaxWorkers = 16;

    // window 0: 64 jobs a worker.
    explicit TOrderedWork(std::size_t workers, std::size_t window = 0);
    // Jobs not started are dropped, their finishes never run; the rest are waited for.
    ~TOrderedWork();
    TOrderedWork(const TOrderedWork&) = delete;
    TOrderedWork& operator=(const TOrderedWork&) = delete;

    // Queues a job; without a key it is a group of its own. Runs the
    // finishes that are due, and waits while the window is full. What a
    // finish raises, or a work in place of its finish, goes on up from here
    // or from Drain.
    void Add(std::optional<TWorkKey> key, TWork work, TFinish finish);
    // Waits for every job and runs the finishes left.
    void Drain();

private:
    struct TJob;
    struct TWorker;
    void Serve(TWorker& worker);
    void WakeIdle();  // under mutex_
    void FinishDue(std::unique_lock<std::mutex>& lock, bool waitForAll);

    std::mutex mutex_;
    std::condition_variable jobDone_;
    std::deque<std::unique_ptr<TJob>> inFlight_;  // in the order given
    std::vector<std::unique_ptr<TWorker>> workers_;
    std::map<TWorkKey, std::pair<TWorker*, std::size_t>> groups_;  // keys in flight: their worker, their jobs
    std::size_t window_;
    std::atomic<bool> quitting_{false};  // read by workers between jobs
    bool waitingForDone_ = false;        // the caller waits for a job's end
};
