// The command line against the floors, from one run, each program timed from
// its start to its exit:
// 1. `palette-flags-cli batch` over 10,000 minimal palette files, against the
//    save floor of SaveJobs.cpp and the plain script on the same batch;
// 2. `palette-flags-cli show --recursive` over a folder of the same 10,000
//    files, against a read-only floor: per file one open, one read, one close.
// 3. the undo journal's cost: batch against batch --no-journal, on fresh
//    sets of the same files, interleaved over rounds (min, median and max of
//    each), and the journal's size per colour map; with
//    PALETTE_FLAGS_BENCH_OTHER_CLI another build's program in the same rounds.
// The same core calls in this process (SaveFileMarks, SurveyFile) are timed
// beside them, to tell what the program adds to the core.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/SaveJobs.h"
#include "bench/Spawn.h"
#include "iff/IffReader.h"
#include "operations/MarkingOps.h"

namespace {

constexpr int Files = 10000;

// What `show` asks of the core per file.
void ReaderSurveys(const std::vector<std::string>& files) {
    for (const std::string& file : files)
        Check(SurveyFile(file, {}, TIffAccess::ReadOnly).Maps.size() == 1, "the survey found the colour map");
}

long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Rounds of job 3: PALETTE_FLAGS_JOURNAL_ROUNDS, by default 15.
int JournalRounds() {
    const char* text = std::getenv("PALETTE_FLAGS_JOURNAL_ROUNDS");
    const int rounds = text ? std::atoi(text) : 15;
    Check(rounds > 0, "PALETTE_FLAGS_JOURNAL_ROUNDS is a count of rounds");
    return rounds;
}

struct TSpread {
    double Min, Median, Max;
};

TSpread SpreadOf(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    const double median = n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
    return {seconds.front(), median, seconds.back()};
}

}  // namespace

int main() {
    const std::string work = MakeWorkDir("palette-flags-cli-bench");
    const TPaletteSet floorSet = WritePaletteSet(work + "/floor", Files);
    const TPaletteSet cliSet = WritePaletteSet(work + "/cli", Files);
    const TPaletteSet scriptSet = WritePaletteSet(work + "/script", Files);
    const TPaletteSet readerSet = WritePaletteSet(work + "/reader", Files);
    IffInit();
    // The program's journals go to a state folder of the benchmark's own.
    const std::string state = work + "/state";
    Check(::setenv("XDG_STATE_HOME", state.c_str(), 1) == 0, "setenv");

    // 1. batch.
    const double floorSaves = TimeOf([&] { FloorSaves(floorSet.Files); });
    Check(AllMarked(floorSet), "the floor marked every file");
    const TSpawned batch = Spawn({CLI_PROGRAM, "batch", cliSet.BatchFile});
    Check(AllMarked(cliSet), "the command line marked every file");
    Check(Lines(batch.Output) == Files + 1, "the command line printed a line per file and its summary");
    const double scriptBatch = Spawn({"python3", BENCH_SCRIPT, "batch", scriptSet.BatchFile}).Seconds;
    Check(AllMarked(scriptSet), "the script marked every file");
    const double readerSaves = TimeOf([&] { ReaderSaves(readerSet.Files); });
    Check(AllMarked(readerSet), "the reader's saves marked every file");

    // 2. show --recursive over the marked files.
    const double floorReads = TimeOf([&] { FloorReads(cliSet.Files); });
    const TSpawned show = Spawn({CLI_PROGRAM, "show", "--recursive", cliSet.Dir});
    Check(Lines(show.Output) == Files, "show printed a line per file");
    Check(show.Output.find("texture, flags 1 4, value 300\n") != std::string::npos, "show read the marking");
    const double readerSurveys = TimeOf([&] { ReaderSurveys(cliSet.Files); });

    // 3. The journal's cost: rounds of both, on fresh sets of the same files,
    // the order turned each round so that none always runs at one place.
    // With PALETTE_FLAGS_BENCH_OTHER_CLI (another build's program, such as
    // the code before a change) its two batches run in the same rounds.
    const int rounds = JournalRounds();
    const char* other = std::getenv("PALETTE_FLAGS_BENCH_OTHER_CLI");
    struct TVariant {
        std::string Program;
        bool Journal;
        std::vector<double> Seconds, CpuSeconds;
    };
    std::vector<TVariant> variants{{CLI_PROGRAM, false, {}, {}}, {CLI_PROGRAM, true, {}, {}}};
    if (other) {
        variants.push_back({other, false, {}, {}});
        variants.push_back({other, true, {}, {}});
    }
    for (int round = 0; round < rounds; ++round) {
        std::vector<TPaletteSet> sets;
        for (std::size_t v = 0; v < variants.size(); ++v)
            sets.push_back(WritePaletteSet(work + "/round" + std::to_string(round) + "-" + std::to_string(v), Files));
        for (std::size_t turn = 0; turn < variants.size(); ++turn) {
            const std::size_t v = (turn + static_cast<std::size_t>(round)) % variants.size();
            std::vector<std::string> args{variants[v].Program, "batch"};
            if (!variants[v].Journal) args.push_back("--no-journal");
            args.push_back(sets[v].BatchFile);
            const TSpawned run = Spawn(args);
            variants[v].Seconds.push_back(run.Seconds);
            variants[v].CpuSeconds.push_back(run.CpuSeconds);
        }
        for (const TPaletteSet& set : sets) {
            Check(AllMarked(set), "every batch marked every file");
            std::filesystem::remove_all(set.Dir);
        }
    }
    std::uintmax_t journalBytes = 0;
    std::size_t journals = 0;
    for (const auto& entry : std::filesystem::directory_iterator(state + "/palette-flags/undo")) {
        journalBytes = std::max(journalBytes, entry.file_size());
        ++journals;
    }
    Check(journals == std::min<std::size_t>(1 + rounds * (other ? 2 : 1), 50),
          "a journal per writing batch: 1. and each journaled one of 3.");

    std::filesystem::remove_all(work);

    struct TJob {
        const char* Name;
        double Seconds, Floor;
        const char* Target;
    };
    const TJob jobs[] = {
        {"1. cli batch, 10,000 files", batch.Seconds, floorSaves, "2x the floor, 2x faster than the script"},
        {"   script batch, 10,000 files", scriptBatch, floorSaves, ""},
        {"   core saves in this process", readerSaves, floorSaves, ""},
        {"2. cli show --recursive, 10,000 files", show.Seconds, floorReads, "2x the read floor"},
        {"   core surveys in this process", readerSurveys, floorReads, ""},
    };
    std::printf("| job | time | floor | ratio | target |\n|---|---|---|---|---|\n");
    for (const TJob& j : jobs)
        std::printf("| %s | %.4f s | %.4f s | %.2f | %s |\n", j.Name, j.Seconds, j.Floor, j.Seconds / j.Floor,
                    j.Target);
    std::printf("\nscript / cli batch: %.2f\n", scriptBatch / batch.Seconds);
    const auto us = [](double seconds) { return seconds / Files * 1e6; };
    std::printf("per file: save floor %.2f us, core save %.2f us, cli batch %.2f us, script %.2f us\n", us(floorSaves),
                us(readerSaves), us(batch.Seconds), us(scriptBatch));
    for (std::size_t v = 0; v < variants.size(); v += 2) {
        const TSpread without = SpreadOf(variants[v].Seconds), with = SpreadOf(variants[v + 1].Seconds);
        std::printf(
            "journal, %d rounds%s%s: batch %.4f / %.4f / %.4f s (min / median / max), --no-journal %.4f / %.4f / "
            "%.4f s; %.1f %% more at the min, %.1f %% at the median\n",
            rounds, v ? ", " : "", v ? other : "", with.Min, with.Median, with.Max, without.Min, without.Median,
            without.Max, (with.Min / without.Min - 1) * 100, (with.Median / without.Median - 1) * 100);
        // Each round's two batches ran next to each other: their difference shakes less than the spreads.
        std::vector<double> perRound;
        for (int r = 0; r < rounds; ++r)
            perRound.push_back((variants[v + 1].Seconds[r] / variants[v].Seconds[r] - 1) * 100);
        const TSpread cost = SpreadOf(perRound);
        std::printf("  per round: %.1f / %.1f / %.1f %% more (min / median / max)\n", cost.Min, cost.Median, cost.Max);
        const TSpread cpuWithout = SpreadOf(variants[v].CpuSeconds), cpuWith = SpreadOf(variants[v + 1].CpuSeconds);
        std::printf(
            "  user and system time: batch %.4f / %.4f s (min / median), --no-journal %.4f / %.4f s; %.1f %% "
            "more at the min, %.1f %% at the median\n",
            cpuWith.Min, cpuWith.Median, cpuWithout.Min, cpuWithout.Median, (cpuWith.Min / cpuWithout.Min - 1) * 100,
            (cpuWith.Median / cpuWithout.Median - 1) * 100);
    }
    std::printf("journal: %.1f bytes per colour map\n", static_cast<double>(journalBytes) / Files);
    std::printf("per file: read floor %.2f us, core survey %.2f us, cli show %.2f us\n", us(floorReads),
                us(readerSurveys), us(show.Seconds));
    return 0;
}
