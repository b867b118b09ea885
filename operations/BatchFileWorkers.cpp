#include "operations/BatchFileWorkers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>
#include <vector>

#include "operations/KeyedShares.h"
#include "operations/Messages.h"
#include "operations/OrderedWork.h"
#include "operations/StopRequest.h"
#include "operations/WorkTeam.h"

namespace {

struct TReportLine {
    std::string Text;
    std::optional<TStatusColour> Colour;
};

constexpr std::size_t NoWorker = ~std::size_t{0};

// One record under way: what its worker found, kept for its turn to be told.
struct TRecordRun {
    TBatchRecord Record;
    std::size_t Line = 0;
    TResolvedName File;
    std::vector<TReportLine> Reports;
    std::optional<TSaveOutcome> Outcome;
    std::string Error;  // when the save failed
    bool Interrupted = false;
    std::size_t SavedBy = NoWorker;  // the worker whose memory Reports and Outcome hold
};

// Records kept from block to block, so that what each thread allocated for
// them is given back by that thread: memory freed by another thread waits
// for the lock of the arena it came from.
struct TBlock {
    std::vector<TRecordRun> Runs;
    std::size_t Count = 0;
    TRecordRun& operator[](std::size_t i) { return Runs[i]; }
};

// Enough records for each worker to have a run of them between two waits.
constexpr std::size_t RecordsPerWorker = 64;

}  // namespace

TBatchSummary RunBatchOnWorkers(TBatchParser& parser, const std::string& baseDir, TFlagAction action,
                                const TBatchHooks& hooks, const TBatchOptions& options) {
    TBatchSummary summary;
    std::size_t read = 0;
    bool stopped = false;

    // Told in record order on this thread, as a run in order tells it.
    const auto tell = [&](const TRecordRun& run) {
        if (run.Interrupted) {
            stopped = true;  // its scan was stopped: not done, nor its file touched
            return;
        }
        ++summary.Records;
        if (hooks.Report)
            hooks.Report(Messages::BatchRecord(run.Record.RawName, run.Record.Flags, run.Record.Value), std::nullopt);
        if (hooks.ShowRecord) hooks.ShowRecord(run.Record);
        if (!run.File.Exists) {
            ++summary.NotFound;
            if (hooks.Report) hooks.Report(Messages::NotFound(run.File.Path), std::nullopt);
            if (hooks.FileDone)
                hooks.FileDone({run.Record, run.File.Path, TBatchFileStatus::NotFound, nullptr, {}, run.Line});
            return;
        }
        for (const TReportLine& line : run.Reports) hooks.Report(line.Text, line.Colour);
        if (run.Outcome) {
            CountSaved(summary, *run.Outcome);
            if (hooks.FileDone)
                hooks.FileDone({run.Record, run.File.Path, TBatchFileStatus::Saved, &*run.Outcome, {}, run.Line});
        } else {
            ++summary.Failed;
            if (hooks.FileDone)
                hooks.FileDone({run.Record, run.File.Path, TBatchFileStatus::Failed, nullptr, run.Error, run.Line});
        }
    };

    const auto save = [&](TRecordRun& run) {
        const TSaveOptions saveOptions{options.DryRun, {}, run.File.Look, {}, options.BeforeWrite};
        TReportStatus report;
        if (hooks.Report)
            report = [&](const std::string& text, std::optional<TStatusColour> colour) {
                run.Reports.push_back({text, colour});
            };
        try {
            run.Outcome = SaveFileMarks(run.File.Path, RequestForRecord(action, run.Record), report, saveOptions);
        } catch (const EStopRequest_Interrupted&) {
            run.Interrupted = true;
            run.Reports.clear();
        } catch (const std::exception& e) {
            run.Error = e.what();
        }
    };

    {
        // Records go a block at a time: while the workers save one block and
        // look at the names of the next, this thread tells the block before
        // and reads the one after. A block is split among the workers by the
        // files its names found, so a file's records are on one worker in
        // order; blocks are saved one after another, never two at once.
        const std::size_t workers = std::clamp<std::size_t>(options.Jobs, 1, TOrderedWork::MaxWorkers);
        const std::size_t blockSize = RecordsPerWorker * workers;
        std::exception_ptr unreadable;  // the batch file's own error, raised once the records before are told
        bool atEnd = false;
        const auto readBlock = [&](TBlock& block) {
            block.Count = 0;
            while (!atEnd && block.Count < blockSize) {
                if (StopIsRequested()) {
                    atEnd = true;
                    break;
                }
                if (block.Count == block.Runs.size()) block.Runs.emplace_back();
                TRecordRun& run = block[block.Count];
                try {
                    atEnd = !parser.Next(run.Record);
                } catch (const std::exception&) {
                    unreadable = std::current_exception();
                    atEnd = true;
                }
                if (atEnd) break;
                run.Line = parser.RecordLine();
                run.File.Exists = false;
                run.File.Look.reset();
                run.Reports.clear();  // left by the worker when it was given back
                run.Outcome.reset();
                run.Error.clear();
                run.Interrupted = false;
                run.SavedBy = NoWorker;
                ++block.Count;
                ++read;
            }
        };

        // told: being told; saving, looking: on the workers; next: being
        // read; spent: told in the phase before, its workers' memory given back.
        TBlock told, saving, looking, next, spent;
        TKeyedShares shares(workers);
        std::atomic<bool> dropping{false};  // a finish failed: saves not begun are left undone
        const auto phase = [&](std::size_t worker) {
            for (std::size_t i = 0; i < spent.Count; ++i) {
                if (spent[i].SavedBy != worker) continue;
                spent[i].Reports.clear();
                spent[i].Outcome.reset();
            }
            for (const std::uint32_t i : shares.Share(worker)) {
                if (dropping.load(std::memory_order_relaxed)) return;
                saving[i].SavedBy = worker;
                save(saving[i]);
            }
            const std::size_t count = looking.Count;
            for (std::size_t i = count * worker / workers, end = count * (worker + 1) / workers; i < end; ++i)
                looking[i].File = ResolveRecordName(RecordName(looking[i].Record), baseDir);
        };
        const auto keyOf = [&](std::size_t i) -> std::optional<TWorkKey> {
            const std::optional<TFileIdentity>& look = looking[i].File.Look;
            if (!look) return std::nullopt;
            return TWorkKey{look->Device, look->Inode};
        };
        const auto tellBlock = [&](TBlock& block) {
            for (std::size_t i = 0; i < block.Count; ++i) tell(block[i]);
        };

        // Last, so that it waits for its workers before what they use is gone.
        TWorkTeam team(workers);
        try {
            readBlock(looking);
            while (looking.Count > 0 || saving.Count > 0) {
                team.Start(phase);
                tellBlock(told);
                readBlock(next);
                team.Wait();
                shares.Split(looking.Count, keyOf);
                TBlock justTold = std::move(told);
                told = std::move(saving);
                saving = std::move(looking);
                looking = std::move(next);
                next = std::move(spent);  // given back: read into next
                spent = std::move(justTold);
            }
            tellBlock(told);
        } catch (...) {
            dropping = true;
            throw;
        }
        if (unreadable) std::rethrow_exception(unreadable);
    }

    if (stopped || StopIsRequested()) EndStoppedBatch(summary, parser, read, hooks);
    return summary;
}
