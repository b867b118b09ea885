/*
 * Words a run's closing line and picks its stream.
 */
#include "cli/RunSummary.h"

std::string InterruptedLine(std::size_t done, std::size_t total, std::string_view item) {
    std::string line = "interrupted after " + std::to_string(done) + " of " + std::to_string(total) + " ";
    line += item;
    // The plural follows total: "1 of 10 files", "0 of 1 file".
    if (total != 1) line += 's';
    return line;
}

void WriteSummary(TOutput& out, bool json, const std::string& line) {
    if (json)
        out.Note(line);
    else
        out.Line(line);
}
