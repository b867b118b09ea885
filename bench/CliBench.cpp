// The command line against the floors, from one run, each program timed from
// its start to its exit:
// 1. `palette-flags-cli batch` over 10,000 minimal palette files, against the
//    save floor of SaveJobs.cpp and the plain script on the same batch;
// 2. `palette-flags-cli show --recursive` over a folder of the same 10,000
//    files, against a read-only floor: per file one open, one read, one close.
// 3. the undo journal's cost: batch against batch --no-journal, on fresh
//    sets of the same files, interleaved over rounds (min, median and max of
//    each), and the journal's size per colour map.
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
    // the order turned each round so that neither always runs second.
    const int rounds = JournalRounds();
    std::vector<double> journaled, unjournaled;
    for (int round = 0; round < rounds; ++round) {
        const TPaletteSet with = WritePaletteSet(work + "/with" + std::to_string(round), Files);
        const TPaletteSet without = WritePaletteSet(work + "/without" + std::to_string(round), Files);
        const auto runWithout = [&] {
            unjournaled.push_back(Spawn({CLI_PROGRAM, "batch", "--no-journal", without.BatchFile}).Seconds);
        };
        const auto runWith = [&] { journaled.push_back(Spawn({CLI_PROGRAM, "batch", with.BatchFile}).Seconds); };
        if (round % 2) {
            runWith();
            runWithout();
        } else {
            runWithout();
            runWith();
        }
        Check(AllMarked(with) && AllMarked(without), "both batches marked every file");
        std::filesystem::remove_all(with.Dir);
        std::filesystem::remove_all(without.Dir);
    }
    std::uintmax_t journalBytes = 0;
    std::size_t journals = 0;
    for (const auto& entry : std::filesystem::directory_iterator(state + "/palette-flags/undo")) {
        journalBytes = std::max(journalBytes, entry.file_size());
        ++journals;
    }
    Check(journals == std::min<std::size_t>(1 + rounds, 50), "a journal per writing batch: 1. and each round of 3.");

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
    const TSpread with = SpreadOf(journaled), without = SpreadOf(unjournaled);
    std::printf(
        "journal, %d rounds: batch %.4f / %.4f / %.4f s (min / median / max), --no-journal %.4f / %.4f / "
        "%.4f s; %.1f %% more at the min, %.1f %% at the median; %.1f bytes per colour map\n",
        rounds, with.Min, with.Median, with.Max, without.Min, without.Median, without.Max,
        (with.Min / without.Min - 1) * 100, (with.Median / without.Median - 1) * 100,
        static_cast<double>(journalBytes) / Files);
    std::printf("per file: read floor %.2f us, core survey %.2f us, cli show %.2f us\n", us(floorReads),
                us(readerSurveys), us(show.Seconds));
    return 0;
}
