#include "operations/BatchFileWorkers.h"

#include <exception>
#include <memory>
#include <vector>

#include "operations/Messages.h"
#include "operations/OrderedWork.h"
#include "operations/StopRequest.h"

namespace {

struct TReportLine {
    std::string Text;
    std::optional<TStatusColour> Colour;
};

// One record under way: what its worker found, kept for its turn to be told.
struct TRecordRun {
    TBatchRecord Record;
    std::size_t Line = 0;
    TResolvedName File;
    std::vector<TReportLine> Reports;
    std::optional<TSaveOutcome> Outcome;
    std::string Error;  // when the save failed
    bool Interrupted = false;
};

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
        TOrderedWork work(options.Jobs);
        std::exception_ptr unreadable;  // the batch file's own error, raised once the records before are told
        const auto next = [&](TBatchRecord& record) {
            try {
                return parser.Next(record);
            } catch (const std::exception&) {
                unreadable = std::current_exception();
                return false;
            }
        };
        for (TBatchRecord record; !StopIsRequested() && next(record);) {
            ++read;
            auto run = std::make_shared<TRecordRun>();
            run->Record = std::move(record);
            run->Line = parser.RecordLine();
            run->File = ResolveRecordName(RecordName(run->Record), baseDir);
            std::optional<TWorkKey> key;
            if (run->File.Look) key = TWorkKey{run->File.Look->Device, run->File.Look->Inode};
            TOrderedWork::TWork job = [] {};
            if (run->File.Exists) job = [&save, run] { save(*run); };
            work.Add(key, std::move(job), [&tell, run] { tell(*run); });
        }
        work.Drain();
        if (unreadable) std::rethrow_exception(unreadable);
    }

    if (stopped || StopIsRequested()) {
        summary.Interrupted = true;
        summary.TotalRecords = read;
        try {
            for (TBatchRecord record; parser.Next(record);) ++summary.TotalRecords;
        } catch (const std::exception&) {}
        if (hooks.Report) hooks.Report(Messages::BatchStopped(summary.Records, summary.TotalRecords), std::nullopt);
    }
    return summary;
}
