#include "operations/WorkTeam.h"

#include <algorithm>

#include "operations/OrderedWork.h"

TWorkTeam::TWorkTeam(std::size_t workers) {
    workers = std::clamp<std::size_t>(workers, 1, TOrderedWork::MaxWorkers);
    errors_.resize(workers);
    threads_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this, i] { Serve(i); });
}

TWorkTeam::~TWorkTeam() {
    WaitForShares();
    quitting_ = true;
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void TWorkTeam::Serve(std::size_t worker) {
    std::uint32_t seen = 0;
    while (true) {
        generation_.wait(seen, std::memory_order_acquire);
        seen = generation_.load(std::memory_order_acquire);
        if (quitting_) return;
        try {
            share_(worker);
        } catch (...) {
            errors_[worker] = std::current_exception();
        }
        // The last share done wakes the caller.
        if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) running_.notify_one();
    }
}

void TWorkTeam::Start(TShare share) {
    share_ = std::move(share);
    running_.store(static_cast<std::uint32_t>(threads_.size()), std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
}

void TWorkTeam::WaitForShares() {
    for (std::uint32_t left; (left = running_.load(std::memory_order_acquire)) != 0;) running_.wait(left);
}

void TWorkTeam::Wait() {
    WaitForShares();
    std::exception_ptr first;
    for (std::exception_ptr& error : errors_) {
        if (!first) first = error;
        error = nullptr;
    }
    if (first) std::rethrow_exception(first);
}
