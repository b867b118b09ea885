// The window's log lines of a batch that --verbose writes to standard error,
// with the names in them quoted as the report's lines quote them. The core
// composes each line with a record's raw name or the path its file was
// looked for under; the path is known when the record's file is done, so a
// record's lines are held until then.
#pragma once

#include <string>
#include <vector>

#include "cli/Output.h"
#include "operations/BatchFile.h"

class TBatchLog {
public:
    TBatchLog(TOutput& out, bool verbose) : out_(out), verbose_(verbose) {}
    TBatchLog(const TBatchLog&) = delete;
    TBatchLog& operator=(const TBatchLog&) = delete;

    // A line of the record under way; nothing without --verbose.
    void Add(const std::string& line);
    // Writes the lines held, with the record's name and its file's path quoted.
    void WriteFor(const TBatchRecord& record, const std::string& path);
    // Writes the lines held when a run stops before their file is done,
    // only their control characters escaped.
    void WriteRest();

private:
    TOutput& out_;
    bool verbose_;
    std::vector<std::string> held_;
};
