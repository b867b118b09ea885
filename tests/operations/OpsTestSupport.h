// What the operations report, kept for comparison in tests.
#pragma once

#include <filesystem>
#include <iterator>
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

// How many files the process holds open now.
inline std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}
