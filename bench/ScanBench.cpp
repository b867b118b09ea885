// Scans one file of many chunks to its end through the reader, against a
// floor of one open, one buffered read of the whole file and a walk over its
// headers in memory.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "IffReader.h"

namespace {

long ReaderScan(const std::string& path) {
    const int slot = IffOpen(path);
    IffRewind(slot);
    TIffChunk chunk;
    long count = 0;
    while (IffNextChunk(slot, chunk)) ++count;
    IffClose(slot);
    return count;
}

long FloorScan(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0) std::abort();
    std::vector<unsigned char> bytes(1 << 16);
    std::size_t used = 0;
    for (ssize_t n; (n = ::read(fd, bytes.data() + used, bytes.size() - used)) > 0;) {
        used += static_cast<std::size_t>(n);
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    }
    ::close(fd);
    long count = 0;
    for (std::size_t pos = 0; pos + 8 <= used; ++count) {
        if (std::memcmp(&bytes[pos], "FORM", 4) == 0) {
            pos += 12;
        } else {
            const std::uint32_t size = std::uint32_t{bytes[pos + 4]} << 24 | bytes[pos + 5] << 16 | bytes[pos + 6] << 8 | bytes[pos + 7];
            pos += 8 + size + (size & 1);
        }
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    const int chunks = argc > 1 ? std::atoi(argv[1]) : 200000;
    const std::string path = "/tmp/palette-flags-scan-bench.iff";
    WriteBytes(path, ManyChunksFile(chunks));
    IffInit();

    long seenReader = 0, seenFloor = 0;
    const double reader = BestOf(3, [&] { seenReader = ReaderScan(path); });
    const double floor = BestOf(3, [&] { seenFloor = FloorScan(path); });
    std::remove(path.c_str());

    if (seenReader != chunks + 1 || seenFloor != chunks + 1) {
        std::fprintf(stderr, "scan saw %ld / %ld headers, expected %d\n", seenReader, seenFloor, chunks + 1);
        return 1;
    }
    std::printf("scan of %d chunks: reader %.3f s (%.2f us/chunk), floor %.4f s, ratio %.1f\n", chunks, reader,
                reader / (chunks + 1) * 1e6, floor, reader / floor);
    return 0;
}
