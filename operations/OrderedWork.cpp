#include "operations/OrderedWork.h"

#include <algorithm>
#include <exception>
#include <vector>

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
    // Waiting for work. A wake is a system call and a switch of threads,
    // dearer than a small file's work: an idle worker is woken once it has
    // a batch of jobs, or when the caller is about to wait.
    bool Idle = false;
    std::size_t Taken = 0;  // jobs taken from the queue and not yet told done
    std::thread Thread;
};

namespace {
constexpr std::size_t WakeBatch = 16;
}  // namespace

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
    std::vector<TJob*> batch;
    while (true) {
        if (!quitting_ && worker.Queue.empty()) {
            worker.Idle = true;
            worker.HasWork.wait(lock, [&] { return quitting_ || !worker.Queue.empty(); });
            worker.Idle = false;
        }
        if (worker.Queue.empty()) return;
        // The whole queue at once, and told done at once: the mutex is taken
        // twice a batch, not twice a job.
        batch.assign(worker.Queue.begin(), worker.Queue.end());
        worker.Queue.clear();
        worker.Taken = batch.size();
        lock.unlock();
        std::size_t ran = 0;
        for (; ran < batch.size() && !quitting_; ++ran) {
            try {
                batch[ran]->Work();
            } catch (...) {
                batch[ran]->Error = std::current_exception();
            }
        }
        lock.lock();
        worker.Taken = 0;
        for (std::size_t i = 0; i < ran; ++i) {
            TJob* job = batch[i];
            job->Done = true;
            if (job->Key) {
                // A later job of the key may now go to any worker: this one's work is over.
                const auto group = groups_.find(*job->Key);
                if (--group->second.second == 0) groups_.erase(group);
            }
        }
        if (waitingForDone_) jobDone_.notify_one();
    }
}

void TOrderedWork::WakeIdle() {
    for (auto& worker : workers_)
        if (worker->Idle && !worker->Queue.empty()) worker->HasWork.notify_one();
}

void TOrderedWork::FinishDue(std::unique_lock<std::mutex>& lock, bool waitForAll) {
    while (!inFlight_.empty()) {
        if (!inFlight_.front()->Done) {
            if (!waitForAll && inFlight_.size() < window_) return;
            WakeIdle();
            waitingForDone_ = true;
            jobDone_.wait(lock, [&] { return inFlight_.front()->Done; });
            waitingForDone_ = false;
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
                     return a->Queue.size() + a->Taken < b->Queue.size() + b->Taken;
                 })->get();
        if (key) groups_.emplace(*key, std::make_pair(worker, std::size_t{1}));
    }
    inFlight_.push_back(std::make_unique<TJob>(TJob{key, std::move(work), std::move(finish), {}, false}));
    worker->Queue.push_back(inFlight_.back().get());
    if (worker->Idle && worker->Queue.size() >= WakeBatch) worker->HasWork.notify_one();
}

void TOrderedWork::Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    FinishDue(lock, true);
}
