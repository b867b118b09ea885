#include <cstdio>
#include <exception>
#include <optional>

#include "cli/BatchLog.h"
#include "cli/Commands.h"
#include "cli/FolderWalk.h"
#include "cli/NameText.h"
#include "cli/RunJournal.h"
#include "cli/RunSummary.h"
#include "cli/SavedFile.h"
#include "operations/BatchFile.h"
#include "operations/Messages.h"
#include "operations/StopRequest.h"

namespace {

// The batch file's name that stands for standard input.
const std::string StandardInput = "-";

// How messages name the batch file.
std::string BatchFileName(const std::string& batchFile) {
    return batchFile == StandardInput ? std::string("standard input") : QuotedName(batchFile);
}

// What a record's failure tells: a value out of range is the batch file's
// mistake, told at its line; a folder is named so.
std::string RecordError(const TBatchArgs& args, const TBatchFileResult& result) {
    const std::int32_t value = result.Record.Value;
    if (args.Action != TFlagAction::faHiRes && (value < 0 || value > MaxMarkValue))
        return BatchFileName(args.BatchFile) + ":" + std::to_string(result.Line) + ": value " + std::to_string(value) +
               " is outside 0 to " + std::to_string(MaxMarkValue);
    if (IsFolder(result.Path)) return "Is a folder; a batch record names a palette file";
    return result.Error;
}

// The records of a batch file, for the progress line's total; none when the
// file cannot be read to its end.
std::optional<std::size_t> CountRecords(const std::string& batchFile) {
    if (batchFile == StandardInput) return std::nullopt;  // read once only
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
    // Without --verbose no one reads the log, so the core composes none of it.
    if (args.Verbose) hooks.Report = [&](const std::string& text, std::optional<TStatusColour>) { log.Add(text); };
    hooks.ShowRecord = [&](const TBatchRecord&) { ++counts.Records; };
    hooks.FileDone = [&](const TBatchFileResult& result) {
        log.WriteFor(result.Record, result.Path);
        switch (result.Status) {
        case TBatchFileStatus::Saved: {
            const TSavedFile saved = SavedFile(result.Path, *result.Outcome, args.DryRun);
            ++(saved.Unchanged                                                             ? counts.Unchanged
               : saved.Before.First.Kind == TFirstMapKind::NoPalette || saved.Written == 0 ? counts.LeftAlone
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
        case TBatchFileStatus::Failed: {
            ++counts.Failed;
            fileFailed = true;
            const std::string error = RecordError(args, result);
            if (args.Json)
                out.Line(JsonLine(FailedJson(result.Path, error, args.DryRun)));
            else if (error != result.Error && !IsFolder(result.Path))
                out.Note(EscapedControls(error));  // the batch file's line, not the file's
            else
                out.Note(ErrorLine(result.Path, error));
            break;
        }
        }
        out.Step();
        if (out.Failed()) throw TReportLost{};
    };

    TBatchOptions options;
    options.KeepGoing = args.KeepGoing;
    options.DryRun = args.DryRun;
    options.Jobs = args.Jobs;
    if (!args.DryRun && !args.NoJournal) NoteUnfinishedJournal(out);
    TRunJournal journal("batch", !args.DryRun && !args.NoJournal);
    options.BeforeWrite = journal.Hook();

    out.StartProgress(out.ShowsProgress() ? CountRecords(args.BatchFile) : std::nullopt);
    bool stopped = false;
    try {
        // Standard input's relative names are the working folder's.
        if (args.BatchFile == StandardInput) {
            TBatchParser parser = TBatchParser::ForStream(stdin);
            counts = RunBatch(parser, BatchBaseDirOf(StandardInput), args.Action, hooks, options);
        } else {
            counts = RunBatch(args.BatchFile, BatchBaseDirOf(args.BatchFile), args.Action, hooks, options);
        }
    } catch (const std::exception& e) {
        stopped = true;
        // Without --keep-going a file's failure is what stops the batch, and
        // it has its line already; the batch file's own errors are told here.
        const std::string error = IsFolder(args.BatchFile) ? "Is a folder, not a batch file" : e.what();
        if (!(fileFailed && !args.KeepGoing))
            out.Note("palette-flags-cli: " + BatchFileName(args.BatchFile) + ": " + EscapedControls(error));
    } catch (const TReportLost&) {
        stopped = true;  // the program tells why as it ends
    }
    log.WriteRest();
    out.EndProgress();
    try {
        journal.Finish();
    } catch (const std::exception& e) {
        out.Note(std::string("palette-flags-cli: the undo journal: ") + e.what());
        stopped = true;
    }

    if ((!stopped || counts.Records > 0) && (!args.Quiet || counts.Interrupted))
        WriteSummary(out, args.Json, SummaryLine(counts, args.DryRun));
    if (counts.Interrupted) return ExitStatusOf(StopRequested());
    return stopped || counts.NotFound > 0 || counts.Failed > 0 ? ExitFailed : ExitDone;
}
