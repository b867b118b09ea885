#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "cli/Commands.h"
#include "cli/FileView.h"
#include "cli/NameLines.h"
#include "cli/Platform.h"
#include "operations/MarkingOps.h"
#include "operations/OrderedWork.h"

namespace {

// A file the walk opened is read through that open file alone: by then its
// name may lead elsewhere.
TFileView ViewOf(TWalkEntry& entry) {
    if (!entry.Error.empty()) return ViewOfError(entry.Path, entry.Error);
    try {
        // A file damaged after its first colour map still shows that map.
        if (entry.File)
            return ViewOfSurvey(entry.Path,
                                SurveyFile(entry.Path, std::move(*entry.File), {}, TOnDamage::KeepMapsFound));
        return ViewOfSurvey(entry.Path, SurveyFile(entry.Path, {}, TIffAccess::ReadOnly, TOnDamage::KeepMapsFound));
    } catch (const std::exception& e) {
        return ViewOfError(entry.Path, e.what());
    }
}

// A file that could not be read is an error, told on standard error; one
// damaged after its first map still has a marking to show.
void PrintView(const TFileView& view, bool json, bool quiet, TOutput& out) {
    if (quiet && !view.First.Failed()) return;
    if (json)
        out.Line(JsonLine(ToJson(view)));
    else if (view.First.Kind == TFirstMapKind::Error)
        out.Note(ShowLine(view));
    else
        out.Line(ShowLine(view));
}

}  // namespace

int RunShow(const TShowArgs& args, TOutput& out) {
    // No PATH is "-": the names on standard input.
    const std::vector<std::string> given = args.Paths.empty() ? std::vector<std::string>{"-"} : args.Paths;
    const bool fromInput = std::find(given.begin(), given.end(), "-") != given.end();
    const std::vector<TArgumentName> paths = ExpandWildcards(given);
    int status = ExitDone;
    // Files are shown as a walk meets them, or as standard input names them,
    // so that total is not known before.
    out.StartProgress(args.Recursive || fromInput ? std::nullopt : std::optional<std::size_t>(paths.size()));
    const auto tell = [&](const TFileView& view) {
        if (view.First.Failed()) status = ExitFailed;
        PrintView(view, args.Json, args.Quiet, out);
        out.Step();
        if (out.Failed()) throw TReportLost{};
    };
    // Workers read the files, and the views are told in the walk's order.
    // A file the walk opened stays open till its turn: a window of 256 keeps
    // well below the usual limit of 1024 open files.
    std::optional<TOrderedWork> work;
    if (args.Jobs > 1) work.emplace(args.Jobs, 256);
    const TWalkVisit show = [&](TWalkEntry& entry) {
        if (!work) return tell(ViewOf(entry));
        struct TRead {
            TWalkEntry Entry;
            std::optional<TFileView> View;
        };
        auto read = std::make_shared<TRead>(TRead{std::move(entry), std::nullopt});
        work->Add(
            std::nullopt, [read] { read->View = ViewOf(read->Entry); }, [&tell, read] { tell(*read->View); });
    };
    try {
        for (const TArgumentName& path : paths) {
            if (path.Name == "-" && path.Error.empty()) {
                TNameLines names(stdin);
                for (std::string name; names.Next(name);) WalkPath(name, args.Recursive, args.Extensions, show);
            } else if (path.Error.empty()) {
                WalkPath(path.Name, args.Recursive, args.Extensions, show);
            } else {
                TWalkEntry unmatched{path.Name, path.Error, std::nullopt};
                show(unmatched);
            }
        }
        if (work) work->Drain();
    } catch (const TReportLost&) {
        // A report that cannot be written stops the run; the program tells why as it ends.
    }
    out.EndProgress();
    return status;
}
