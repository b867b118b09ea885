// What the operations report, kept for comparison in tests.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "operations/Report.h"

using TLogLine = std::pair<std::string, std::optional<TStatusColour>>;
using TLog = std::vector<TLogLine>;

inline TReportStatus RecordInto(TLog& log) {
    return [&log](const std::string& text, std::optional<TStatusColour> colour) { log.emplace_back(text, colour); };
}
