#include <exception>

#include "cli/Commands.h"
#include "cli/RunSummary.h"
#include "cli/SavedFile.h"
#include "operations/MarkingOps.h"
#include "operations/StopRequest.h"

int RunSet(const TSetArgs& args, TOutput& out) {
    const TReportStatus report = [&](const std::string& text, std::optional<TStatusColour>) {
        if (args.Verbose) out.Note(text);
    };
    TSaveOptions options;
    options.DryRun = args.DryRun;

    int status = ExitDone;
    std::size_t done = 0;
    out.StartProgress(args.Files.size());
    // Each file stands on its own: one that fails leaves the others to go on.
    // A stop request ends the run between files, or in a file's scan.
    for (const std::string& file : args.Files) {
        if (StopIsRequested()) break;
        try {
            const TSavedFile saved = SavedFile(file, SaveFileMarks(file, args.Request, report, options), args.DryRun);
            out.Line(args.Json ? JsonLine(SavedJson(saved)) : SavedLine(saved));
        } catch (const EStopRequest_Interrupted&) {
            break;  // nothing written: the file has no line
        } catch (const std::exception& e) {
            status = ExitFailed;
            out.Line(args.Json ? JsonLine(FailedJson(file, e.what(), args.DryRun)) : file + ": error: " + e.what());
        }
        ++done;
        out.Step();
    }
    out.EndProgress();
    if (!StopIsRequested()) return status;
    WriteSummary(out, args.Json, InterruptedLine(done, args.Files.size(), "file"));
    return ExitStatusOf(StopRequested());
}
