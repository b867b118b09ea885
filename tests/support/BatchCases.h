// Batch runs that hold for every front end that runs a batch file: the
// records, the files beside the batch file, the action, and what the log
// and the files show afterwards.
#pragma once

#include <string>
#include <vector>

#include "operations/Action.h"

struct TBatchCaseFile {
    std::string Name;  // relative to the batch file's folder; may hold folders
    std::string Bytes;
    std::string Mark;  // the first colour map's three bytes afterwards; empty: unchanged
};

struct TBatchCase {
    const char* Name;
    TFlagAction Action;
    std::string Batch;  // the batch file's text
    std::vector<TBatchCaseFile> Files;
    std::vector<std::string> Log;  // the log's lines, in order
    std::string StopsWith;         // the error that stops the batch; empty when it runs to its end
};

// In Batch and Log, "{base}" stands for the batch file's folder followed by
// the path separator. Every palette's colour map starts at data offset 20.
const std::vector<TBatchCase>& BatchCases();
std::string WithBase(std::string text, const std::string& base);

// The offset of a minimal palette's colour map data.
inline constexpr std::size_t BatchCaseMapOffset = 20;
