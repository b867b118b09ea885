#include <exception>
#include <optional>

#include "cli/Commands.h"
#include "cli/FileView.h"
#include "cli/Platform.h"
#include "operations/MarkingOps.h"

namespace {

// A file the walk opened is read through that open file alone: by then its
// name may lead elsewhere.
TFileView ViewOf(TWalkEntry& entry) {
    if (!entry.Error.empty()) return ViewOfError(entry.Path, entry.Error);
    try {
        if (entry.File) return ViewOfSurvey(entry.Path, SurveyFile(entry.Path, std::move(*entry.File)));
        return ViewOfSurvey(entry.Path, SurveyFile(entry.Path, {}, TIffAccess::ReadOnly));
    } catch (const std::exception& e) {
        return ViewOfError(entry.Path, e.what());
    }
}

void PrintView(const TFileView& view, bool json, TOutput& out) {
    out.Line(json ? JsonLine(ToJson(view)) : ShowLine(view));
}

}  // namespace

int RunShow(const TShowArgs& args, TOutput& out) {
    const std::vector<TArgumentName> paths = ExpandWildcards(args.Paths);
    int status = ExitDone;
    // Files are shown as a walk meets them, so its total is not known before.
    out.StartProgress(args.Recursive ? std::nullopt : std::optional<std::size_t>(paths.size()));
    const TWalkVisit show = [&](TWalkEntry& entry) {
        const TFileView view = ViewOf(entry);
        if (view.Kind == TViewKind::Error) status = ExitFailed;
        PrintView(view, args.Json, out);
        out.Step();
    };
    for (const TArgumentName& path : paths) {
        if (path.Error.empty()) {
            WalkPath(path.Name, args.Recursive, args.Extensions, show);
        } else {
            TWalkEntry unmatched{path.Name, path.Error, std::nullopt};
            show(unmatched);
        }
    }
    out.EndProgress();
    return status;
}
