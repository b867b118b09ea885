// When an operation that runs long next paints the window. The operations
// call in for every colour map, so the clock is read only every few calls.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

struct TRepaintPace {
    std::int64_t IntervalMs = 200;
    int CallsPerClockRead = 16;
    std::function<std::int64_t()> ClockMs;  // a steady clock when empty
};

class TRepaintPacer {
public:
    explicit TRepaintPacer(TRepaintPace pace = {}) : pace_(std::move(pace)) {}

    // An operation begins: its first paint is one interval away.
    void Start() {
        callsToRead_ = pace_.CallsPerClockRead;
        lastPaintMs_ = Now();
    }

    // True when the window should be painted now.
    bool Due() {
        if (--callsToRead_ > 0) return false;
        callsToRead_ = pace_.CallsPerClockRead;
        const std::int64_t now = Now();
        if (now - lastPaintMs_ < pace_.IntervalMs) return false;
        lastPaintMs_ = now;
        return true;
    }

private:
    std::int64_t Now() const {
        if (pace_.ClockMs) return pace_.ClockMs();
        const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    }

    TRepaintPace pace_;
    int callsToRead_ = 0;
    std::int64_t lastPaintMs_ = 0;
};
