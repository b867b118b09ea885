/*
 * Builds the window's undo messages as plain strings from the counts, names and results passed in,
 * keeping nothing between calls. Counted nouns share one helper for their plural, and the question
 * shortens the window's own journal commands through another.
 */
#include "form/UndoTexts.h"

namespace {

// Only 1 is singular, so 0 gives "0 files"; what must be a noun that takes a plain s.
std::string Plural(std::size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

// What the user called the run: the window's button it came from.
std::string RunName(const std::string& command) {
    if (command == UndoTexts::SaveCommand) return "save";
    if (command == UndoTexts::BatchCommand) return "batch";
    if (command == UndoTexts::UndoCommand) return "undo";
    // Any other command is shown as it stands.
    return command;
}

}  // namespace

namespace UndoTexts {

std::string Question(const std::string& command, std::size_t files) {
    return "Take back the last " + RunName(command) + "? " + Plural(files, "file") + " will be changed.";
}

std::string FileLine(const TUndoFileResult& result) {
    const std::string& name = result.Entry.Name;
    // A failed file shows its own error in place of a status text.
    if (result.Status == TUndoStatus::Failed) return name + ": " + result.Error;
    std::string line = name + ": " + UndoStatusText(result.Status, false);
    if (result.Status == TUndoStatus::PutBack) line += " (" + Plural(result.MapsWritten, "colour map") + ")";
    return line;
}

std::string NothingPutBack(std::size_t leftAlone, std::size_t failed) {
    return std::string(NothingToUndo) + " " + std::to_string(leftAlone) + " left alone, " + std::to_string(failed) +
           " failed.";
}

std::string Summary(std::size_t files, std::size_t putBack, std::size_t leftAlone, std::size_t failed) {
    return "Undo: " + Plural(files, "file") + ": " + std::to_string(putBack) + " put back, " +
           std::to_string(leftAlone) + " left alone, " + std::to_string(failed) + " failed.";
}

// The noun follows the total, not putBack: "1 of 3 files".
std::string Stopped(std::size_t putBack, std::size_t files, const std::string& journal) {
    // Not Ctrl+Z again: that would take back this undo.
    return "Undo stopped: " + std::to_string(putBack) + " of " + Plural(files, "file") +
           " put back; palette-flags-cli undo \"" + journal + "\" takes back the rest.";
}

// The command goes in whole, without RunName: BatchCommand would read "The window batch run of".
std::string UnfinishedRunNotice(const TUnfinishedRun& run) {
    return "The " + run.Command + " run of " + run.Started +
           " ended before its last file was done; palette-flags-cli undo \"" + run.Journal + "\" takes it back.";
}

}  // namespace UndoTexts
