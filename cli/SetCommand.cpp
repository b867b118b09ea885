#include <exception>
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
#include "operations/StopRequest.h"

namespace {

constexpr const char* FolderNamed = "Is a folder; set marks palette files";

}  // namespace

int RunSet(const TSetArgs& args, TOutput& out) {
    std::string_view current;  // the file under way, which log lines name
    const TReportStatus report = [&](const std::string& text, std::optional<TStatusColour>) {
        if (args.Verbose) out.Note(LogLineNaming(text, current));
    };
    TSaveOptions options;
    options.DryRun = args.DryRun;
    if (args.Change)
        options.RequestFromFirstMap = [&](const TColourMap& first) { return args.Change->RequestFor(first); };

    if (!args.DryRun && !args.NoJournal) NoteUnfinishedJournal(out);
    TRunJournal journal("set", !args.DryRun && !args.NoJournal);
    options.BeforeWrite = journal.Hook();

    int status = ExitDone;
    std::size_t done = 0;
    const std::vector<TArgumentName> files = ExpandWildcards(args.Files);
    out.StartProgress(files.size());
    // Each file stands on its own: one that fails leaves the others to go on.
    // A stop request ends the run between files, or in a file's scan.
    for (const auto& [file, unmatched] : files) {
        if (StopIsRequested()) break;
        current = file;
        try {
            if (!unmatched.empty()) throw std::runtime_error(unmatched);  // fails as a file would
            const TSavedFile saved = SavedFile(file, SaveFileMarks(file, args.Request, report, options), args.DryRun);
            if (!args.Quiet) out.Line(args.Json ? JsonLine(SavedJson(saved)) : SavedLine(saved));
        } catch (const EStopRequest_Interrupted&) {
            break;  // nothing written: the file has no line
        } catch (const std::exception& e) {
            status = ExitFailed;
            const std::string error = IsFolder(file) ? std::string(FolderNamed) : e.what();
            if (args.Json)
                out.Line(JsonLine(FailedJson(file, error, args.DryRun)));
            else
                out.Note(ErrorLine(file, error));
        }
        ++done;
        out.Step();
        if (out.Failed()) break;  // a report that cannot be written stops the run
    }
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
