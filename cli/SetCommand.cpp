#include <exception>

#include "cli/Commands.h"
#include "cli/SavedFile.h"
#include "operations/MarkingOps.h"

int RunSet(const TSetArgs& args, TOutput& out) {
    const TReportStatus report = [&](const std::string& text, std::optional<TStatusColour>) {
        if (args.Verbose) out.Note(text);
    };
    TSaveOptions options;
    options.DryRun = args.DryRun;

    int status = ExitDone;
    out.StartProgress(args.Files.size());
    // Each file stands on its own: one that fails leaves the others to go on.
    for (const std::string& file : args.Files) {
        try {
            const TSavedFile saved = SavedFile(file, SaveFileMarks(file, args.Request, report, options), args.DryRun);
            out.Line(args.Json ? JsonLine(SavedJson(saved)) : SavedLine(saved));
        } catch (const std::exception& e) {
            status = ExitFailed;
            out.Line(args.Json ? JsonLine(FailedJson(file, e.what(), args.DryRun)) : file + ": error: " + e.what());
        }
        out.Step();
        if (out.Failed()) break;  // a report that cannot be written stops the run
    }
    out.EndProgress();
    return status;
}
