// `--jobs N` against the single-threaded floors, each program timed from its
// start to its exit: `batch --keep-going --jobs N` against the save floor of
// SaveJobs.cpp, and `show --recursive --jobs N` against a read floor (per
// file one open, one read, one close), for N of 1, 2, 4, 8 and the cores,
// over 10,000 and 100,000 minimal files; `batch --jobs 1` without
// --keep-going too. Every run is on a fresh set, the runs of a round
// interleaved and their order turned from round to round; the spread over
// the rounds is printed, and each run against the floor of its own calls
// (CallsFloor.h). Usage: jobs_bench [ROUNDS] [FILES...]
// With JOBS_BENCH_AGAINST=PROGRAM, each run is made by that program too (an
// older build), interleaved in the same rounds, its rows marked "against";
// JOBS_BENCH_ONLY=WORD keeps the runs whose command starts with it.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/CallsFloor.h"
#include "bench/SaveJobs.h"
#include "bench/Spawn.h"

namespace {

long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

struct TSpread {
    double Min = 1e300, Max = 0;
    void Add(double v) { Min = std::min(Min, v), Max = std::max(Max, v); }
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {10000, 100000};
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::string> variants = {"batch -j1",    "batch -k -j1", "batch -k -j2",
                                         "batch -k -j4", "batch -k -j8", "batch -k -j8 --no-journal"};
    variants.push_back("batch -k -j" + std::to_string(cores));
    for (const int jobs : {1, 2, 4, 8, cores}) variants.push_back("show -r -j" + std::to_string(jobs));
    if (const char* only = std::getenv("JOBS_BENCH_ONLY"))
        std::erase_if(variants, [&](const std::string& v) { return v.rfind(only, 0) != 0; });
    const char* against = std::getenv("JOBS_BENCH_AGAINST");
    const std::string AgainstMark = "against ";
    if (against) {
        std::vector<std::string> paired;  // each run beside the older program's
        for (const std::string& v : variants) paired.insert(paired.end(), {v, AgainstMark + v});
        variants = paired;
    }

    const std::string work = MakeWorkDir("palette-flags-jobs-bench");
    const std::string state = work + "/state";
    Check(::setenv("XDG_STATE_HOME", state.c_str(), 1) == 0, "setenv");

    for (const int files : counts) {
        std::map<std::string, TSpread> ratios, seconds;
        TSpread floorSaves, floorReads, floorCalls, floorWalk;
        std::map<std::string, TSpread> callsRatios;  // against the floor of its own calls
        for (int round = 0; round < rounds; ++round) {
            // The floors on a set of their own, before and after the round's runs.
            const TPaletteSet floorSet = WritePaletteSet(work + "/floor", files);
            double saveFloor = TimeOf([&] { FloorSaves(floorSet.Files); });
            Check(AllMarked(floorSet), "the floor marked every file");
            double readFloor = TimeOf([&] { FloorReads(floorSet.Files); });
            double callsFloor = TimeBatchCallsFloor(work, files), walkFloor = TimeWalkCallsFloor(work, files);
            std::filesystem::remove_all(floorSet.Dir);
            std::vector<std::string> order = variants;
            std::rotate(order.begin(), order.begin() + (round * 3) % order.size(), order.end());
            std::map<std::string, double> took;
            for (const std::string& variant : order) {
                const TPaletteSet set = WritePaletteSet(work + "/set", files);
                const bool older = variant.rfind(AgainstMark, 0) == 0;
                const std::string command = older ? variant.substr(AgainstMark.size()) : variant;
                std::vector<std::string> args = {older ? std::string(against) : std::string(CLI_PROGRAM)};
                const bool show = command.rfind("show", 0) == 0;
                std::size_t from = 0;
                for (std::size_t to; from != std::string::npos; from = to == std::string::npos ? to : to + 1) {
                    to = command.find(' ', from);
                    args.push_back(command.substr(from, to == std::string::npos ? to : to - from));
                }
                args.push_back(show ? set.Dir : set.BatchFile);
                const TSpawned run = Spawn(args);
                took[variant] = run.Seconds;
                if (show)
                    Check(Lines(run.Output) == files, "show printed a line per file");
                else
                    Check(AllMarked(set), "the batch marked every file");
                std::filesystem::remove_all(set.Dir);
                std::filesystem::remove_all(state);
            }
            const TPaletteSet again = WritePaletteSet(work + "/floor", files);
            saveFloor = std::min(saveFloor, TimeOf([&] { FloorSaves(again.Files); }));
            readFloor = std::min(readFloor, TimeOf([&] { FloorReads(again.Files); }));
            callsFloor = std::min(callsFloor, TimeBatchCallsFloor(work, files));
            walkFloor = std::min(walkFloor, TimeWalkCallsFloor(work, files));
            floorCalls.Add(callsFloor);
            floorWalk.Add(walkFloor);
            std::filesystem::remove_all(again.Dir);
            floorSaves.Add(saveFloor);
            floorReads.Add(readFloor);
            for (const auto& [variant, s] : took) {
                seconds[variant].Add(s);
                const bool show = variant.find("show") != std::string::npos;
                ratios[variant].Add(s / (show ? readFloor : saveFloor));
                callsRatios[variant].Add(s / (show ? walkFloor : callsFloor));
            }
        }
        std::printf("\n%d files, %d rounds, %d cores: save floor %.4f-%.4f s, read floor %.4f-%.4f s\n", files, rounds,
                    cores, floorSaves.Min, floorSaves.Max, floorReads.Min, floorReads.Max);
        std::printf("floors of the calls: batch %.4f-%.4f s, show %.4f-%.4f s\n", floorCalls.Min, floorCalls.Max,
                    floorWalk.Min, floorWalk.Max);
        std::printf("| run | seconds | against its floor | against the floor of its calls |\n|---|---|---|---|\n");
        for (const std::string& variant : variants)
            std::printf("| `%s` | %.4f-%.4f | %.2f-%.2fx | %.2f-%.2fx |\n", variant.c_str(), seconds[variant].Min,
                        seconds[variant].Max, ratios[variant].Min, ratios[variant].Max, callsRatios[variant].Min,
                        callsRatios[variant].Max);
    }
    std::filesystem::remove_all(work);
    return 0;
}
