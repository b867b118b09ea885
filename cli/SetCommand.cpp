#include <exception>
#include <string_view>

#include "cli/Commands.h"
#include "cli/NameText.h"
#include "cli/SavedFile.h"
#include "operations/MarkingOps.h"

int RunSet(const TSetArgs& args, TOutput& out) {
    std::string_view current;  // the file under way, which log lines name
    const TReportStatus report = [&](const std::string& text, std::optional<TStatusColour>) {
        if (args.Verbose) out.Note(LogLineNaming(text, current));
    };
    TSaveOptions options;
    options.DryRun = args.DryRun;

    int status = ExitDone;
    out.StartProgress(args.Files.size());
    // Each file stands on its own: one that fails leaves the others to go on.
    for (const std::string& file : args.Files) {
        current = file;
        try {
            const TSavedFile saved = SavedFile(file, SaveFileMarks(file, args.Request, report, options), args.DryRun);
            out.Line(args.Json ? JsonLine(SavedJson(saved)) : SavedLine(saved));
        } catch (const std::exception& e) {
            status = ExitFailed;
            out.Line(args.Json ? JsonLine(FailedJson(file, e.what(), args.DryRun)) : ErrorLine(file, e.what()));
        }
        out.Step();
        if (out.Failed()) break;  // a report that cannot be written stops the run
    }
    out.EndProgress();
    return status;
}
