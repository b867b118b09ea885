// A scan of one file of many chunks to its end, through the reader and
// against a floor of one open, one buffered read of the whole file and a walk
// over its headers in memory. Each returns the number of headers seen.
#pragma once

#include <string>

long ReaderScan(const std::string& path);
long FloorScan(const std::string& path);
