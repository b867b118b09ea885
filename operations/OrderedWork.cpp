#include "operations/OrderedWork.h"

#include <algorithm>
#include <exception>

struct TOrderedWork::TJob {
    std::optional<TWorkKey> Key;
    TWork Work;
    TFinish Finish;
    std::exception_ptr Error;  // what the work raised, raised again in place of the finish
    bool Done = false;
};

struct TOrderedWork::TWorker {
    std::condition_variable HasWork;
    std::deque<TJob*> Queue;
    std::thread Thread;
};

std::size_t DefaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

TOrderedWork::TOrderedWork(std::size_t workers, std::size_t window) {
    workers = std::clamp<std::size_t>(workers, 1, MaxWorkers);
    window_ = window > 0 ? window : 64 * workers;
    for (std::size_t i = 0; i < workers; ++i) workers_.push_back(std::make_unique<TWorker>());
    for (auto& worker : workers_) worker->Thread = std::thread([this, w = worker.get()] { Serve(*w); });
}

TOrderedWork::~TOrderedWork() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quitting_ = true;
        for (auto& worker : workers_) worker->Queue.clear();
    }
    for (auto& worker : workers_) worker->HasWork.notify_one();
    for (auto& worker : workers_) worker->Thread.join();
}

void TOrderedWork::Serve(TWorker& worker) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        worker.HasWork.wait(lock, [&] { return quitting_ || !worker.Queue.empty(); });
        if (worker.Queue.empty()) return;
        TJob* job = worker.Queue.front();
        worker.Queue.pop_front();
        lock.unlock();
        try {
            job->Work();
        } catch (...) {
            job->Error = std::current_exception();
        }
        lock.lock();
        job->Done = true;
        if (job->Key) {
            // A later job of the key may now go to any worker: this one's work is over.
            const auto group = groups_.find(*job->Key);
            if (--group->second.second == 0) groups_.erase(group);
        }
        jobDone_.notify_one();
    }
}

void TOrderedWork::FinishDue(std::unique_lock<std::mutex>& lock, bool waitForAll) {
    while (!inFlight_.empty()) {
        if (!inFlight_.front()->Done) {
            if (!waitForAll && inFlight_.size() < window_) return;
            jobDone_.wait(lock, [&] { return inFlight_.front()->Done; });
        }
        std::unique_ptr<TJob> job = std::move(inFlight_.front());
        inFlight_.pop_front();
        lock.unlock();
        // Taken back on every path, a finish that raises included.
        struct TRelock {
            std::unique_lock<std::mutex>& Lock;
            ~TRelock() { Lock.lock(); }
        } relock{lock};
        if (job->Error) std::rethrow_exception(job->Error);
        job->Finish();
    }
}

void TOrderedWork::Add(std::optional<TWorkKey> key, TWork work, TFinish finish) {
    std::unique_lock<std::mutex> lock(mutex_);
    FinishDue(lock, false);
    TWorker* worker = nullptr;
    if (key) {
        if (const auto group = groups_.find(*key); group != groups_.end()) {
            worker = group->second.first;
            ++group->second.second;
        }
    }
    if (!worker) {
        worker = std::min_element(workers_.begin(), workers_.end(), [](const auto& a, const auto& b) {
                     return a->Queue.size() < b->Queue.size();
                 })->get();
        if (key) groups_.emplace(*key, std::make_pair(worker, std::size_t{1}));
    }
    inFlight_.push_back(std::make_unique<TJob>(TJob{key, std::move(work), std::move(finish), {}, false}));
    worker->Queue.push_back(inFlight_.back().get());
    worker->HasWork.notify_one();
}

void TOrderedWork::Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    FinishDue(lock, true);
}
