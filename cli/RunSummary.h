// The line that ends a run of `set` or `batch`, and where it goes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/Output.h"

// "interrupted after 3 of 10 files": a stop request ended the run with
// `done` of `total` items done.
std::string InterruptedLine(std::size_t done, std::size_t total, std::string_view item);

// Standard output, or with JSON standard error, so that standard output
// holds only the files' objects.
void WriteSummary(TOutput& out, bool json, const std::string& line);
