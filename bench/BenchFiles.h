// Files the benchmarks work on, and the timing they share.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// One FORM "PAL " holding `chunks` plain chunks of 4 data bytes, the last a "CMAP".
std::string ManyChunksFile(int chunks);
// One FORM "PAL " holding `maps` colour maps of 4 data bytes each.
std::string ManyColourMapsFile(int maps);
// A minimal palette file: a "PAL " FORM holding one 768-byte "CMAP".
std::string MinimalPaletteFile();
void WriteBytes(const std::string& path, const std::string& bytes);

// `count` minimal palette files in a fresh folder `dir`, named 00000.pal on,
// and a batch file "batch.txt" there listing each with flags and value.
struct TPaletteSet {
    std::string Dir;
    std::string BatchFile;
    std::vector<std::string> Files;  // full paths
};
TPaletteSet WritePaletteSet(const std::string& dir, int count);
// What each record of the set's batch file asks for.
inline constexpr int SetFlags = 5;
inline constexpr int SetValue = 300;
// The colour map's first bytes that a texture save of SetFlags and SetValue writes.
inline constexpr unsigned char SetMark[3] = {0x5F, 0x51, 0x2C};
// True when every file of the set starts its colour map with SetMark.
bool AllMarked(const TPaletteSet& set);

// Ends the benchmark with the check's name when it failed.
void Check(bool ok, const char* what);

// A fresh folder for one run, below the system's temporary folder.
std::string MakeWorkDir(const std::string& prefix);

double Seconds(std::chrono::steady_clock::duration d);

// Wall-clock time of one run of f, in seconds.
template <class F>
double TimeOf(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return Seconds(std::chrono::steady_clock::now() - t0);
}

// Best of `runs` wall-clock timings of f, in seconds.
template <class F>
double BestOf(int runs, F&& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) best = std::min(best, TimeOf(f));
    return best;
}
