// The four jobs, each against a floor measured in the same run:
// 1. the window's batch over 10,000 minimal palette files, offscreen, log unfolded,
//    and the same batch through the operations alone;
// 2. the same 10,000 saves through the reader without the window;
// 3. finding the colour map after 200,000 chunks, as Open and Save do;
// 4. the program's start to its first painted window, against a bare Qt window.
// The floor of 1 to 3 is written in SaveJobs.cpp and ScanJob.cpp. The plain
// script beside this file is timed on jobs 1 and 3, and the log's memory is
// measured at 100,000 and 1,000,000 lines in a process of its own.
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/LogMemory.h"
#include "bench/SaveJobs.h"
#include "bench/ScanJob.h"
#include "bench/Spawn.h"
#include "iff/IffReader.h"
#include "operations/BatchFile.h"
#include "operations/UndoJournal.h"
#include "window/TForm1.h"

namespace {

constexpr int Files = 10000;
constexpr int Chunks = 200000;
constexpr int Starts = 15;

struct TJob {
    const char* Name;
    double Seconds;
    double Floor;
    const char* Target;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int RunLogMemory() {
    for (const TLogPoint& p : MeasureLog({100000, 1000000}))
        std::printf("%d %ld %ld %.9f\n", p.Lines, p.Characters, p.GrowthBytes, p.SecondsPerLine);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--log-memory") == 0) return RunLogMemory();

    const std::string work = MakeWorkDir("palette-flags-bench");
    // The window's undo journals go to a state folder of the benchmark's own.
    const std::string state = work + "/state";
    Check(::setenv("XDG_STATE_HOME", state.c_str(), 1) == 0, "setenv");
    const TPaletteSet floorSet = WritePaletteSet(work + "/floor", Files);
    const TPaletteSet opsSet = WritePaletteSet(work + "/ops", Files);
    const TPaletteSet windowSet = WritePaletteSet(work + "/window", Files);
    const TPaletteSet coreSet = WritePaletteSet(work + "/core", Files);
    const TPaletteSet journalSet = WritePaletteSet(work + "/journal", Files);
    const TPaletteSet scriptSet = WritePaletteSet(work + "/script", Files);
    const std::string scanFile = work + "/chunks.iff";
    WriteBytes(scanFile, ManyChunksFile(Chunks));
    IffInit();

    // Jobs 1 and 2 against their floor.
    const double floorSaves = TimeOf([&] { FloorSaves(floorSet.Files); });
    Check(AllMarked(floorSet), "the floor marked every file");
    long opsLines = 0;
    const double opsSaves = TimeOf([&] { opsLines = ReaderSaves(opsSet.Files); });
    Check(AllMarked(opsSet) && opsLines == 3L * Files, "the reader's saves marked every file");

    TForm1 form;
    form.show();
    form.LabelLogClick();  // the log unfolded
    QCoreApplication::processEvents();
    const double windowBatch =
        TimeOf([&] { form.RunBatchFile(windowSet.BatchFile, BatchBaseDirOf(windowSet.BatchFile)); });
    Check(AllMarked(windowSet), "the window's batch marked every file");
    // The same batch through the operations alone: what of job 1 is the window's.
    TBatchHooks quiet;
    quiet.Report = [](const std::string&, std::optional<TStatusColour>) {};
    const double coreBatch = TimeOf(
        [&] { RunBatch(coreSet.BatchFile, BatchBaseDirOf(coreSet.BatchFile), TFlagAction::faTextureFlags, quiet); });
    Check(AllMarked(coreSet), "the operations' batch marked every file");
    // And with the journal the window writes: what is left is the window's own.
    const double journalBatch = TimeOf([&] {
        TUndoJournal journal(UndoJournalFolder(), "window batch");
        TBatchOptions options;
        options.BeforeWrite = journal.Hook();
        RunBatch(journalSet.BatchFile, BatchBaseDirOf(journalSet.BatchFile), TFlagAction::faTextureFlags, quiet,
                 options);
        journal.Finish();
    });
    Check(AllMarked(journalSet), "the operations' batch with a journal marked every file");
    const std::string script = BENCH_SCRIPT;
    const double scriptBatch = Spawn({"python3", script, "batch", scriptSet.BatchFile}).Seconds;
    Check(AllMarked(scriptSet), "the script marked every file");

    // Job 3.
    const long mapAt = 12L * Chunks;  // the last chunk
    const TFindTimes find = TimeFinds(scanFile, mapAt, script);
    const double readerScan = find.Reader, floorScan = find.Floor, scriptScan = find.Script;

    // Job 4, the two programs started in turn.
    std::vector<double> windowStarts, bareStarts, labelStarts;
    const std::pair<std::vector<std::string>, std::vector<double>*> probes[] = {
        {{FIRST_PAINT_WINDOW}, &windowStarts},
        {{FIRST_PAINT_BARE}, &bareStarts},
        {{FIRST_PAINT_BARE, "--label"}, &labelStarts}};
    for (int i = 0; i < Starts; ++i) {
        for (const auto& [command, starts] : probes) {
            const TSpawned run = Spawn(command);
            starts->push_back(double(std::stoll(run.Output) - run.StartNs) / 1e9);
        }
    }
    const double windowStart = Median(windowStarts), bareStart = Median(bareStarts);
    const double labelStart = Median(labelStarts);

    // The log's memory.
    const TSpawned log = Spawn({argv[0], "--log-memory"});

    std::filesystem::remove_all(work);

    const TJob jobs[] = {
        {"1. window batch, 10,000 files, log on", windowBatch, floorSaves, "2.5x"},
        {"   the batch without the window", coreBatch, floorSaves, ""},
        {"   the same with the window's journal", journalBatch, floorSaves, ""},
        {"2. reader saves, 10,000 files", opsSaves, floorSaves, "2x"},
        {"3. colour map after 200,000 chunks", readerScan, floorScan, "script's / 10"},
        {"4. start to first paint (median of 15)", windowStart, bareStart, "1.5x"},
        {"   bare window with one label", labelStart, bareStart, ""},
        {"   script, job 1", scriptBatch, floorSaves, ""},
        {"   script, job 3", scriptScan, floorScan, ""},
    };
    std::printf("| job | time | floor | ratio | target |\n|---|---|---|---|---|\n");
    for (const TJob& j : jobs)
        std::printf("| %s | %.4f s | %.4f s | %.2f | %s |\n", j.Name, j.Seconds, j.Floor, j.Seconds / j.Floor,
                    j.Target);
    std::printf(
        "\nper file: floor %.2f us, reader %.2f us, batch without the window %.2f us (%.2f us with the journal), "
        "window %.2f us, script %.2f us\n",
        floorSaves / Files * 1e6, opsSaves / Files * 1e6, coreBatch / Files * 1e6, journalBatch / Files * 1e6,
        windowBatch / Files * 1e6, scriptBatch / Files * 1e6);
    std::printf("per chunk: floor %.3f us, reader %.3f us, script %.3f us\n", floorScan / Chunks * 1e6,
                readerScan / Chunks * 1e6, scriptScan / Chunks * 1e6);
    std::printf("job 3: %.1f times faster than the script\n", scriptScan / readerScan);

    // The budget: 2 bytes per character and 24 per line.
    std::printf(
        "\n| log lines | characters | resident growth | per line | budget per line | time per line |\n"
        "|---|---|---|---|---|---|\n");
    std::istringstream points(log.Output);
    int lines = 0;
    long characters = 0, growth = 0;
    double perLine = 0;
    while (points >> lines >> characters >> growth >> perLine)
        std::printf("| %d | %ld | %.1f MB | %ld bytes | %ld bytes | %.2f us |\n", lines, characters,
                    double(growth) / 1e6, growth / lines, (2 * characters + 24L * lines) / lines, perLine * 1e6);
    return 0;
}
