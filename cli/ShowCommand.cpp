#include <exception>

#include "cli/Commands.h"
#include "cli/FileView.h"
#include "operations/MarkingOps.h"

int RunShow(const TShowArgs& args, TOutput& out) {
    const std::vector<TWalkEntry> files = CollectFiles(args.Paths, args.Recursive, args.Extensions);
    int status = ExitDone;
    out.StartProgress(files.size());
    for (const TWalkEntry& entry : files) {
        TFileView view;
        if (!entry.Error.empty()) {
            view = ViewOfError(entry.Path, entry.Error);
        } else {
            try {
                view = ViewOfSurvey(entry.Path,
                                    SurveyFile(entry.Path, {}, TIffAccess::ReadOnly, TOnDamage::KeepMapsFound));
            } catch (const std::exception& e) {
                view = ViewOfError(entry.Path, e.what());
            }
        }
        if (Failed(view)) status = ExitFailed;
        out.Line(args.Json ? JsonLine(ToJson(view)) : ShowLine(view));
        out.Step();
        if (out.Failed()) break;  // a report that cannot be written stops the run
    }
    out.EndProgress();
    return status;
}
