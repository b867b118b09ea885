#include "cli/BatchLog.h"

#include <string_view>

#include "cli/NameText.h"

namespace {

// The record's own line shows its raw name after the separating blank;
// the others start with the path.
std::string RecordLogLine(std::string_view line, std::string_view rawName, std::string_view path) {
    if (!path.empty() && line.starts_with(path)) return LogLineNaming(line, path);
    // Appended, not " " + string: that trips a false -Wrestrict in g++ 12.
    if (rawName.starts_with(' ') && line.starts_with(rawName))
        return std::string(" ").append(LogLineNaming(line.substr(1), rawName.substr(1)));
    return LogLineNaming(line, rawName);
}

}  // namespace

void TBatchLog::Add(const std::string& line) {
    if (verbose_) held_.push_back(line);
}

void TBatchLog::WriteFor(const TBatchRecord& record, const std::string& path) {
    for (const std::string& line : held_) out_.Note(RecordLogLine(line, record.RawName, path));
    held_.clear();
}

void TBatchLog::WriteRest() {
    for (const std::string& line : held_) out_.Note(EscapedControls(line));
    held_.clear();
}
