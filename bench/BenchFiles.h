// Files the benchmarks work on, and the timing they share.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// One FORM "PAL " holding `chunks` plain chunks of 4 data bytes, the last a "CMAP".
std::string ManyChunksFile(int chunks);
void WriteBytes(const std::string& path, const std::string& bytes);

// Best of `runs` wall-clock timings of f, in seconds.
template <class F>
double BestOf(int runs, F&& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        if (d.count() < best) best = d.count();
    }
    return best;
}
