// One file of many chunks: a scan to its end and a search for its colour
// map, through the reader and against a floor of one open, one buffered
// read of the whole file and a walk over its headers in memory.
#pragma once

#include <string>

// Every header with IffNextChunk; returns how many were seen.
long ReaderScan(const std::string& path);
long FloorScan(const std::string& path);

// The first colour map after the "PAL " FORM, as Open and Save find it:
// one IffFindChunkKind for the FORM, one for the map. Returns its offset.
long ReaderFind(const std::string& path);
long FloorFind(const std::string& path);

// The find of a colour map at offset mapAt, best of three each: through the
// reader, the floor, and the plain script (interpreter start included).
struct TFindTimes {
    double Reader = 0, Floor = 0, Script = 0;
};
TFindTimes TimeFinds(const std::string& path, long mapAt, const std::string& script);
