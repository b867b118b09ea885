/*
 * Start stores a share and raises generation_ under the mutex; each thread in Serve notices the
 * new number, runs the share unlocked, then counts running_ down, and zero releases Wait.
 */
#include "operations/WorkTeam.h"

#include <algorithm>

#include "operations/OrderedWork.h"

TWorkTeam::TWorkTeam(std::size_t workers) {
    workers = std::clamp<std::size_t>(workers, 1, TOrderedWork::MaxWorkers);
    // Sized before any thread starts, so workers can write their own slots without the lock.
    errors_.resize(workers);
    threads_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this, i] { Serve(i); });
}

TWorkTeam::~TWorkTeam() {
    WaitForShares();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quitting_ = true;
        // Serve's wait tests generation_ alone; without this step the workers would sleep on and
        // the joins never return.
        ++generation_;
    }
    phaseStarted_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void TWorkTeam::Serve(std::size_t worker) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        phaseStarted_.wait(lock, [&] { return generation_ != seen; });
        seen = generation_;
        if (quitting_) return;
        lock.unlock();
        try {
            share_(worker);
        } catch (...) {
            // An exception leaving the thread's function would terminate the program.
            errors_[worker] = std::current_exception();
        }
        lock.lock();
        if (--running_ == 0) sharesDone_.notify_one();  // the last share done wakes the caller
    }
}

void TWorkTeam::Start(TShare share) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        share_ = std::move(share);
        running_ = threads_.size();
        ++generation_;
    }
    phaseStarted_.notify_all();
}

void TWorkTeam::WaitForShares() {
    std::unique_lock<std::mutex> lock(mutex_);
    sharesDone_.wait(lock, [&] { return running_ == 0; });
}

void TWorkTeam::Wait() {
    WaitForShares();
    std::exception_ptr first;
    // If workers 1 and 3 both raised, 1's is rethrown and 3's dropped; every slot is emptied for
    // the next phase.
    for (std::exception_ptr& error : errors_) {
        if (!first) first = error;
        error = nullptr;
    }
    if (first) std::rethrow_exception(first);
}
