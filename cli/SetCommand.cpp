#include <exception>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "cli/Commands.h"
#include "cli/FolderWalk.h"
#include "cli/NameText.h"
#include "cli/Platform.h"
#include "cli/RunJournal.h"
#include "cli/RunSummary.h"
#include "cli/SavedFile.h"
#include "operations/MarkingOps.h"
#include "operations/OrderedWork.h"
#include "operations/StopRequest.h"

namespace {

constexpr const char* FolderNamed = "Is a folder; set marks palette files";

// One file's save, done wherever, told in the order of the arguments.
struct TFileRun {
    std::string File;
    std::string Unmatched;  // a wildcard that matched nothing
    std::optional<TFileIdentity> Look;
    std::vector<std::string> LogLines;  // with --verbose
    std::optional<TSavedFile> Saved;
    std::string Error;  // when it failed
    bool Interrupted = false;
};

}  // namespace

int RunSet(const TSetArgs& args, TOutput& out) {
    TSaveOptions options;
    options.DryRun = args.DryRun;
    if (args.Change)
        options.RequestFromFirstMap = [&](const TColourMap& first) { return args.Change->RequestFor(first); };

    if (!args.DryRun && !args.NoJournal) NoteUnfinishedJournal(out);
    TRunJournal journal("set", !args.DryRun && !args.NoJournal);
    const TBeforeWrite journalHook = journal.Hook();

    const auto save = [&](TFileRun& run) {
        // Without --verbose no one reads the log, so the core composes none of it.
        TReportStatus report;
        if (args.Verbose)
            report = [&](const std::string& text, std::optional<TStatusColour>) {
                run.LogLines.push_back(LogLineNaming(text, run.File));
            };
        try {
            if (!run.Unmatched.empty()) throw std::runtime_error(run.Unmatched);  // fails as a file would
            TSaveOptions fileOptions = options;
            fileOptions.BeforeWrite = journalHook;
            fileOptions.Looked = run.Look;
            run.Saved = SavedFile(run.File, SaveFileMarks(run.File, args.Request, report, fileOptions), args.DryRun);
        } catch (const EStopRequest_Interrupted&) {
            run.Interrupted = true;  // nothing written: the file has no line
        } catch (const std::exception& e) {
            run.Error = IsFolder(run.File) ? std::string(FolderNamed) : e.what();
        }
    };

    int status = ExitDone;
    std::size_t done = 0;
    bool stopped = false;
    const auto tell = [&](const TFileRun& run) {
        for (const std::string& line : run.LogLines) out.Note(line);
        if (run.Interrupted) {
            stopped = true;  // files after it that workers wrote are still told
            return;
        }
        if (run.Saved) {
            if (!args.Quiet) out.Line(args.Json ? JsonLine(SavedJson(*run.Saved)) : SavedLine(*run.Saved));
        } else {
            status = ExitFailed;
            if (args.Json)
                out.Line(JsonLine(FailedJson(run.File, run.Error, args.DryRun)));
            else
                out.Note(ErrorLine(run.File, run.Error));
        }
        ++done;
        out.Step();
        if (out.Failed()) throw TReportLost{};  // a report that cannot be written stops the run
    };

    const std::vector<TArgumentName> files = ExpandWildcards(args.Files);
    out.StartProgress(files.size());
    // Each file stands on its own: one that fails leaves the others to go on.
    // A stop request ends the run between files, or in a file's scan. With
    // workers, a file's arguments are saved one after another, in order.
    try {
        std::optional<TOrderedWork> work;
        if (args.Jobs > 1 && files.size() > 1) work.emplace(args.Jobs);
        for (const auto& [file, unmatched] : files) {
            if (StopIsRequested() || stopped) break;
            auto run = std::make_shared<TFileRun>();
            run->File = file;
            run->Unmatched = unmatched;
            if (!work) {
                save(*run);
                tell(*run);
                continue;
            }
            std::optional<TWorkKey> key;
            if (unmatched.empty()) run->Look = RegularFileLook(file);
            if (run->Look) key = TWorkKey{run->Look->Device, run->Look->Inode};
            work->Add(
                key, [&save, run] { save(*run); }, [&tell, run] { tell(*run); });
        }
        if (work) work->Drain();
    } catch (const TReportLost&) {}
    out.EndProgress();
    try {
        journal.Finish();
    } catch (const std::exception& e) {
        out.Note(std::string("palette-flags-cli: the undo journal: ") + e.what());
        status = ExitFailed;
    }
    if (!StopIsRequested()) return status;
    WriteSummary(out, args.Json, InterruptedLine(done, files.size(), "file"));
    return ExitStatusOf(StopRequested());
}
