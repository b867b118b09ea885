// Marking many files: through the reader's save, and the floor.
#pragma once

#include <string>
#include <vector>

// SaveFileMarks on each file under the texture action with the set's flags
// and value; returns the number of lines reported.
long ReaderSaves(const std::vector<std::string>& files);

// SaveFileMarks on one file as above; returns the number of lines reported.
long ReaderSave(const std::string& file);

// The floor, per file: one open, one buffered read of the headers, one
// three-byte write into the first colour map after the "PAL " FORM, one close.
void FloorSaves(const std::vector<std::string>& files);

// The read floor, per file: what a reader of the files cannot do without:
// one open, one read of the headers (4 KiB), one close.
void FloorReads(const std::vector<std::string>& files);
