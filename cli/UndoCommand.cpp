/*
 * Lists the undo journals, or takes back the run that one of them records. RunUndo chooses the
 * journal and reads it, and UndoJournalRun then hands each file's result to a callback that counts
 * it and tells it. The counts make the closing line, while the exit status is gathered on the way.
 * An undo that writes keeps a journal too, through the same hook as other writing runs.
 */
#include <exception>
#include <string>

#include "cli/Commands.h"
#include "cli/FileView.h"
#include "cli/NameText.h"
#include "cli/RunJournal.h"
#include "cli/RunSummary.h"
#include "operations/StopRequest.h"
#include "operations/UndoJournal.h"
#include "operations/UndoRun.h"

namespace {

std::string Plural(std::size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

int ListJournals(TOutput& out) {
    const std::vector<std::string> journals = JournalsIn(UndoJournalFolder());
    // Walked from the back, where RunUndo finds the newest for --last, so the newest is listed
    // first.
    for (auto path = journals.rbegin(); path != journals.rend(); ++path) {
        // The try is inside the loop, so a journal that cannot be read is noted and the others are
        // still listed.
        try {
            const TJournalContents journal = ReadJournalFile(*path);
            std::size_t maps = 0;
            for (const TJournalEntry& file : journal.Files) maps += file.Writes.size();
            out.Line(journal.Started + "  " + journal.Command + "  " + Plural(journal.Files.size(), "file") + ", " +
                     Plural(maps, "colour map") + "  " + QuotedName(*path) +
                     (journal.Ended ? "" : "  (ended before its last file was done)"));
        } catch (const std::exception& e) {
            out.Note("palette-flags-cli: " + EscapedControls(e.what()));
        }
    }
    return ExitDone;
}

}  // namespace

int RunUndo(const TUndoArgs& args, TOutput& out) {
    try {
        if (args.List) return ListJournals(out);
        std::string path = args.Journal;
        if (args.Last) {
            const std::vector<std::string> journals = JournalsIn(UndoJournalFolder());
            if (journals.empty()) {
                out.Note("palette-flags-cli: no journal in " + QuotedName(UndoJournalFolder()));
                return ExitFailed;
            }
            path = journals.back();
        }
        // Read whole before anything is written: a damaged journal changes nothing.
        const TJournalContents journal = ReadJournalFile(path);
        // The journal itself is made only at the first write, after path was chosen, so --last
        // cannot pick this undo's own. A dry run gets an empty hook.
        TRunJournal own("undo", !args.DryRun);
        int status = ExitDone;
        std::size_t putBack = 0, leftAlone = 0, failed = 0;
        UndoJournalRun(journal, args.DryRun, own.Hook(), [&](const TUndoFileResult& result) {
            const std::string& name = result.Entry.Name;
            const char* text = UndoStatusText(result.Status, args.DryRun);
            if (result.Status == TUndoStatus::PutBack) ++putBack;
            if (result.Status == TUndoStatus::Failed) ++failed;
            const bool alone = IsLeftAlone(result.Status);
            if (alone) ++leftAlone;
            // A file left alone fails the run as well: 2 put back and 1 left alone return
            // ExitFailed, though the closing line says "0 failed".
            if (alone || result.Status == TUndoStatus::Failed) status = ExitFailed;
            if (args.Json) {
                nlohmann::ordered_json object = {{"file", name}, {"status", text}, {"maps", result.MapsWritten}};
                // The key is there for every file, null when there is no error.
                object["error"] =
                    result.Error.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(result.Error);
                out.Line(JsonLine(object));
            } else if (result.Status == TUndoStatus::Failed) {
                out.Note(ErrorLine(name, result.Error));
            } else if (alone) {
                out.Note(QuotedName(name) + ": " + text);
            } else {
                out.Line(QuotedName(name) + ": " + text +
                         (result.Status == TUndoStatus::PutBack ? " (" + Plural(result.MapsWritten, "colour map") + ")"
                                                                : ""));
            }
        });
        // Called here and not left to the destructor, which drops exceptions: a journal that
        // cannot be ended reaches the catch below and fails the undo.
        own.Finish();
        if (StopIsRequested()) {
            // Not `undo --last` again: the newest journal is now this undo's own.
            out.Note("palette-flags-cli: interrupted; palette-flags-cli undo " + QuotedName(path) +
                     " takes back the files not done");
            return ExitStatusOf(StopRequested());
        }
        // Goes out as a note in both formats, so that standard output holds only the files' lines.
        // The total comes from the journal, so a file with some other status is counted in it
        // alone.
        out.Note(Plural(journal.Files.size(), "file") + ": " + std::to_string(putBack) +
                 (args.DryRun ? " to put back, " : " put back, ") + std::to_string(leftAlone) + " left alone, " +
                 std::to_string(failed) + " failed" + (args.DryRun ? " (dry run, nothing written)" : ""));
        return status;
    } catch (const std::exception& e) {
        out.Note("palette-flags-cli: " + EscapedControls(e.what()));
        return ExitFailed;
    }
}
