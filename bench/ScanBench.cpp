// The scan of one file of many chunks on its own, without Qt.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "BenchFiles.h"
#include "ScanJob.h"
#include "iff/IffReader.h"

int main(int argc, char** argv) {
    const int chunks = argc > 1 ? std::atoi(argv[1]) : 200000;
    const std::string path = "/tmp/palette-flags-scan-bench.iff";
    WriteBytes(path, ManyChunksFile(chunks));
    // A file as a user's would be: not changed in the last moments.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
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
