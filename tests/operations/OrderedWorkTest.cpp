// Work on worker threads told back in the order given. Jobs wait for each
// other through condition variables, never for a time, to force the
// interleavings that would show a fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "operations/OrderedWork.h"

namespace {

// What the jobs have done, shared under one mutex.
struct TBoard {
    std::mutex Mutex;
    std::condition_variable Changed;
    std::vector<std::string> Events;

    void Note(const std::string& event) {
        {
            const std::lock_guard<std::mutex> lock(Mutex);
            Events.push_back(event);
        }
        Changed.notify_all();
    }
    bool Has(const std::string& event) { return std::find(Events.begin(), Events.end(), event) != Events.end(); }
    // Waits until one of the events was noted; returns which.
    std::string WaitForAny(const std::vector<std::string>& events) {
        std::unique_lock<std::mutex> lock(Mutex);
        std::string seen;
        Changed.wait(lock, [&] {
            for (const std::string& e : events)
                if (Has(e)) return seen = e, true;
            return false;
        });
        return seen;
    }
    std::size_t IndexOf(const std::string& event) {
        const std::lock_guard<std::mutex> lock(Mutex);
        return static_cast<std::size_t>(std::find(Events.begin(), Events.end(), event) - Events.begin());
    }
};

constexpr TWorkKey FileA{1, 10}, FileB{1, 11};

}  // namespace

// The first job's work ends only after the second's has: their finishes
// still run first to last, on the thread that gave the work.
TEST(OrderedWorkTest, FinishesRunInTheOrderGivenWhateverOrderTheWorkEnds) {
    TBoard board;
    std::vector<std::string> finished;
    const auto caller = std::this_thread::get_id();
    {
        TOrderedWork work(2);
        const auto finish = [&](const std::string& job) {
            return [&, job] {
                finished.push_back(job);
                EXPECT_EQ(std::this_thread::get_id(), caller);
            };
        };
        work.Add(
            FileA,
            [&] {
                board.WaitForAny({"work 1"});
                board.Note("work 0");
            },
            finish("0"));
        work.Add(
            FileB, [&] { board.Note("work 1"); }, finish("1"));
        work.Add(
            std::nullopt, [] {}, [&] { finished.push_back("2"); });
        work.Drain();
    }
    EXPECT_LT(board.IndexOf("work 1"), board.IndexOf("work 0"));
    EXPECT_EQ(finished, (std::vector<std::string>{"0", "1", "2"}));
}

// Two jobs of one file never run at once, nor out of order: while the
// first waits, the second would start at once on another worker; the
// first goes on when a job of another file has run (so it needs a second
// worker) or when the second job started.
TEST(OrderedWorkTest, JobsOfOneKeyRunOneAfterAnotherInTheOrderGiven) {
    TBoard board;
    {
        TOrderedWork work(2);
        work.Add(
            FileA,
            [&] {
                board.Note("A0 started");
                board.WaitForAny({"B done", "A1 started"});
                board.Note("A0 ended");
            },
            [] {});
        work.Add(
            FileA, [&] { board.Note("A1 started"); }, [] {});
        work.Add(
            FileB, [&] { board.Note("B done"); }, [] {});
        work.Drain();
    }
    EXPECT_LT(board.IndexOf("A0 ended"), board.IndexOf("A1 started"));
    EXPECT_LT(board.IndexOf("B done"), board.IndexOf("A0 ended"));
}

// What a work raises, and what a finish raises, goes up from Add or Drain
// after every earlier finish; the jobs left are dropped, their finishes
// never run.
TEST(OrderedWorkTest, AFailingJobIsRaisedInItsTurn) {
    std::vector<int> finished;
    try {
        TOrderedWork work(3);
        work.Add(
            FileA, [] {}, [&] { finished.push_back(0); });
        work.Add(
            FileB, [] { throw std::runtime_error("work 1 failed"); }, [&] { finished.push_back(1); });
        work.Add(
            FileA, [] {}, [&] { finished.push_back(2); });
        work.Drain();
        FAIL() << "nothing raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "work 1 failed");
    }
    EXPECT_EQ(finished, std::vector<int>{0});
}
