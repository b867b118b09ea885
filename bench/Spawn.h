// Runs other programs for the benchmark and times them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TSpawned {
    std::int64_t StartNs = 0;  // monotonic clock just before the program was started
    double Seconds = 0;        // from the start to its exit
    double CpuSeconds = 0;     // its user and system time, less shaken by other programs than Seconds
    std::string Output;        // its standard output
};

// Runs argv[0] with the arguments and waits for it; aborts when it fails.
TSpawned Spawn(const std::vector<std::string>& argv);
std::int64_t MonotonicNs();
