#include <exception>
#include <optional>

#include "cli/BatchLog.h"
#include "cli/Commands.h"
#include "cli/NameText.h"
#include "cli/RunSummary.h"
#include "cli/SavedFile.h"
#include "operations/BatchFile.h"
#include "operations/Messages.h"
#include "operations/StopRequest.h"

namespace {

// The records of a batch file, for the progress line's total; none when the
// file cannot be read to its end.
std::optional<std::size_t> CountRecords(const std::string& batchFile) {
    try {
        TBatchParser parser = TBatchParser::ForFile(batchFile);
        TBatchRecord record;
        std::size_t count = 0;
        while (!StopIsRequested() && parser.Next(record)) ++count;
        return count;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string SummaryLine(const TBatchSummary& s, bool dryRun) {
    const auto n = [](std::size_t v) { return std::to_string(v); };
    const std::string records = s.Interrupted ? InterruptedLine(s.Records, s.TotalRecords, "record") + ": "
                                              : n(s.Records) + (s.Records == 1 ? " record: " : " records: ");
    return records + n(s.Marked) + (dryRun ? " to mark, " : " marked, ") + n(s.Unchanged) + " unchanged, " +
           n(s.LeftAlone) + " left alone, " + n(s.NotFound) + " not found, " + n(s.Failed) + " failed" +
           (dryRun ? " (dry run, nothing written)" : "");
}

}  // namespace

int RunBatchFile(const TBatchArgs& args, TOutput& out) {
    // Counted here as well as by the core, since an error that stops the
    // batch leaves no summary of its own.
    TBatchSummary counts;
    bool fileFailed = false;

    TBatchLog log(out, args.Verbose);
    TBatchHooks hooks;
    hooks.Report = [&](const std::string& text, std::optional<TStatusColour>) { log.Add(text); };
    hooks.ShowRecord = [&](const TBatchRecord&) { ++counts.Records; };
    hooks.FileDone = [&](const TBatchFileResult& result) {
        log.WriteFor(result.Record, result.Path);
        switch (result.Status) {
        case TBatchFileStatus::Saved: {
            const TSavedFile saved = SavedFile(result.Path, *result.Outcome, args.DryRun);
            ++(saved.Unchanged                                                   ? counts.Unchanged
               : saved.Before.Kind == TViewKind::NoPalette || saved.Written == 0 ? counts.LeftAlone
                                                                                 : counts.Marked);
            if (!args.Quiet) out.Line(args.Json ? JsonLine(SavedJson(saved)) : SavedLine(saved));
            break;
        }
        case TBatchFileStatus::NotFound:
            ++counts.NotFound;
            // A verbose log has told it already, in the same words.
            if (args.Json)
                out.Line(JsonLine(FailedJson(result.Path, "not found", args.DryRun)));
            else if (!args.Verbose)
                out.Note(Messages::NotFound(QuotedName(result.Path)));
            break;
        case TBatchFileStatus::Failed:
            ++counts.Failed;
            fileFailed = true;
            if (args.Json)
                out.Line(JsonLine(FailedJson(result.Path, result.Error, args.DryRun)));
            else
                out.Note(ErrorLine(result.Path, result.Error));
            break;
        }
        out.Step();
        if (out.Failed()) throw TReportLost{};
    };

    TBatchOptions options;
    options.KeepGoing = args.KeepGoing;
    options.DryRun = args.DryRun;

    out.StartProgress(out.ShowsProgress() ? CountRecords(args.BatchFile) : std::nullopt);
    bool stopped = false;
    try {
        counts = RunBatch(args.BatchFile, BatchBaseDirOf(args.BatchFile), args.Action, hooks, options);
    } catch (const std::exception& e) {
        stopped = true;
        // Without --keep-going a file's failure is what stops the batch, and
        // it has its line already; the batch file's own errors are told here.
        if (!(fileFailed && !args.KeepGoing))
            out.Note("palette-flags-cli: " + QuotedName(args.BatchFile) + ": " + EscapedControls(e.what()));
    } catch (const TReportLost&) {
        stopped = true;  // the program tells why as it ends
    }
    log.WriteRest();
    out.EndProgress();

    if ((!stopped || counts.Records > 0) && (!args.Quiet || counts.Interrupted))
        WriteSummary(out, args.Json, SummaryLine(counts, args.DryRun));
    if (counts.Interrupted) return ExitStatusOf(StopRequested());
    return stopped || counts.NotFound > 0 || counts.Failed > 0 ? ExitFailed : ExitDone;
}
