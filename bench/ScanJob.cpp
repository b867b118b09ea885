/*
 * Scans a file's chunk headers, or searches them for the colour map, once through the reader and
 * once as a floor that loads the file and walks it in memory. Both sides return the same count or
 * offset, which lets TimeFinds check each answer against the known place before its time is used.
 */
#include "bench/ScanJob.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/Spawn.h"
#include "iff/IffReader.h"

long ReaderScan(const std::string& path) {
    const TIffSlotGuard guard(path);
    IffRewind(guard.Slot());
    TIffChunk chunk;
    long count = 0;
    while (IffNextChunk(guard.Slot(), chunk)) ++count;
    return count;
}

long ReaderFind(const std::string& path) {
    const TIffSlotGuard guard(path);
    IffRewind(guard.Slot());
    TIffChunk chunk;
    // The two searches share one slot, so the second goes on from the FORM the first found. Either
    // miss gives -1, which no real offset equals.
    if (!IffFindChunkKind(guard.Slot(), chunk, ChunkId("PAL "), 12)) return -1;
    if (!IffFindChunkKind(guard.Slot(), chunk, ChunkId("CMAP"), 8)) return -1;
    return chunk.Offset;
}

namespace {
std::vector<unsigned char> WholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0) std::abort();
    std::vector<unsigned char> bytes(1 << 16);
    std::size_t used = 0;
    for (ssize_t n; (n = ::read(fd, bytes.data() + used, bytes.size() - used)) > 0;) {
        used += static_cast<std::size_t>(n);
        // Grown as soon as it is full: a read into no space would return 0 and be taken for the
        // end of the file.
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    }
    ::close(fd);
    // Cut to the bytes read, since Walk takes the vector's size as the end of the file.
    bytes.resize(used);
    return bytes;
}

// Calls seen(pos, isForm) for each header until it returns true; returns
// that header's offset, or -1.
template <class F>
long Walk(const std::vector<unsigned char>& bytes, F&& seen) {
    for (std::size_t pos = 0; pos + 8 <= bytes.size();) {
        const bool form = std::memcmp(&bytes[pos], "FORM", 4) == 0;
        if (seen(pos, form)) return static_cast<long>(pos);
        if (form) {
            // Steps into the FORM, past its name, size and type, so that the chunks inside are
            // visited one by one.
            pos += 12;
        } else {
            const std::uint32_t size =
                std::uint32_t{bytes[pos + 4]} << 24 | bytes[pos + 5] << 16 | bytes[pos + 6] << 8 | bytes[pos + 7];
            // Steps over the data and, when its size is odd, the pad byte: a size of 3 moves on by
            // 12.
            pos += 8 + size + (size & 1);
        }
    }
    return -1;
}
}  // namespace

long FloorScan(const std::string& path) {
    long count = 0;
    // The comma counts the header and yields false, so the walk runs to the end.
    Walk(WholeFile(path), [&](std::size_t, bool) { return ++count, false; });
    return count;
}

long FloorFind(const std::string& path) {
    const std::vector<unsigned char> bytes = WholeFile(path);
    bool inPalette = false;
    return Walk(bytes, [&](std::size_t pos, bool form) {
        if (form) inPalette = inPalette || std::memcmp(&bytes[pos + 8], "PAL ", 4) == 0;
        // The type is noted on the FORM's own visit, so a map counts only from a later header on.
        return !form && inPalette && std::memcmp(&bytes[pos], "CMAP", 4) == 0;
    });
}

TFindTimes TimeFinds(const std::string& path, long mapAt, const std::string& script) {
    TFindTimes times;
    long found = 0;
    times.Reader = BestOf(3, [&] { found = ReaderFind(path); });
    Check(found == mapAt, "the reader found the colour map");
    times.Floor = BestOf(3, [&] { found = FloorFind(path); });
    Check(found == mapAt, "the floor found the colour map");
    // Larger than any real run, so the first time replaces it.
    times.Script = 1e300;
    for (int i = 0; i < 3; ++i) {
        const TSpawned run = Spawn({"python3", script, "find", path});
        Check(std::stol(run.Output) == mapAt, "the script found the colour map");
        times.Script = std::min(times.Script, run.Seconds);
    }
    return times;
}
