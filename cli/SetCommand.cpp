#include <exception>
#include <stdexcept>

#include "cli/Commands.h"
#include "cli/Platform.h"
#include "cli/SavedFile.h"
#include "operations/MarkingOps.h"

int RunSet(const TSetArgs& args, TOutput& out) {
    const TReportStatus report = [&](const std::string& text, std::optional<TStatusColour>) {
        if (args.Verbose) out.Note(text);
    };
    TSaveOptions options;
    options.DryRun = args.DryRun;

    int status = ExitDone;
    const std::vector<TArgumentName> files = ExpandWildcards(args.Files);
    out.StartProgress(files.size());
    // Each file stands on its own: one that fails leaves the others to go on.
    for (const auto& [file, unmatched] : files) {
        try {
            if (!unmatched.empty()) throw std::runtime_error(unmatched);  // fails as a file would
            const TSavedFile saved = SavedFile(file, SaveFileMarks(file, args.Request, report, options), args.DryRun);
            out.Line(args.Json ? JsonLine(SavedJson(saved)) : SavedLine(saved));
        } catch (const std::exception& e) {
            status = ExitFailed;
            out.Line(args.Json ? JsonLine(FailedJson(file, e.what(), args.DryRun)) : file + ": error: " + e.what());
        }
        out.Step();
    }
    out.EndProgress();
    return status;
}
