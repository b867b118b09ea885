// Floors that ask the system for what `batch --jobs 1` and `show
// --recursive --jobs 1` ask per file, and nothing else: so the program
// against them tells its own share apart from that of its calls.
#pragma once

#include <string>
#include <vector>

// Per file: a stat by name (the record's look), open, fstat, one read of
// min(size, 64 KiB) for the headers, the stat by name before the write,
// the read again of the colour map's header and bytes, the three-byte
// write, close; with a journal, one line of a journal entry's length
// appended to it before the write, as the undo journal does.
void FloorBatchCalls(const std::vector<std::string>& files, const std::string& journal = {});

// What `show --recursive --jobs 1` asks of the system for a folder: its
// listing, then per file ending in ".pal", in name order, open, fstat, one
// read of min(size, 64 KiB), close. Returns the files read.
long FloorWalkCalls(const std::string& dir);

// FloorBatchCalls with a journal, on a fresh set of `files` minimal files
// below `work` (removed after), checked marked: the seconds it took.
double TimeBatchCallsFloor(const std::string& work, int files);
// FloorWalkCalls the same way, checked to have read every file.
double TimeWalkCallsFloor(const std::string& work, int files);
