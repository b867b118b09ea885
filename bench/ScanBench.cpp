// The reader's own jobs, without Qt, each against a floor measured in the
// same run:
// (a) the save of one file of 1,000,000 colour maps: the bytes asked of
//     read calls against the file's size, and the time per colour map;
// (b) finding the colour map after 200,000 chunks (one IffFindChunkKind),
//     against the plain script on the same file;
// (c) the reader's saves of 10,000 minimal files against the floor;
// and the scan of the 200,000 chunks with IffNextChunk to their end.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/BenchFiles.h"
#include "bench/SaveJobs.h"
#include "bench/ScanJob.h"
#include "bench/Spawn.h"
#include "iff/IffReader.h"

namespace {

// A missing argument takes the default; text that is no number becomes 0, as atoi gives it.
int Arg(int argc, char** argv, int i, int otherwise) { return argc > i ? std::atoi(argv[i]) : otherwise; }

bool AllMapsMarked(const std::string& path, int maps) {
    // Reads the file back whole with stdio, apart from the reader under test, so the check does
    // not lean on the code it checks.
    const std::string bytes = [&] {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::string b(std::filesystem::file_size(path), '\0');
        Check(f && std::fread(b.data(), 1, b.size(), f) == b.size(), "read the marked file");
        std::fclose(f);
        return b;
    }();
    // The maps follow a 12-byte FORM header and take 12 bytes each: 8 of header, 3 of data, 1 of
    // padding. The mark of map 1 is therefore expected at 12 + 12 + 8 = 32.
    for (int i = 0; i < maps; ++i)
        if (std::memcmp(bytes.data() + 12 + 12 * static_cast<std::size_t>(i) + 8, SetMark, 3) != 0) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int chunks = Arg(argc, argv, 1, 200000);
    const int maps = Arg(argc, argv, 2, 1000000);
    const int files = Arg(argc, argv, 3, 10000);
    // Found beside this source file by the path it was compiled under, so the working folder does
    // not matter as long as that path is absolute.
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "naive_marks.py").string();

    const std::string work = MakeWorkDir("palette-flags-scan-bench");
    IffInit();

    // (b) and the scan.
    const std::string chunkFile = work + "/chunks.iff";
    WriteBytes(chunkFile, ManyChunksFile(chunks));
    // The map is the last chunk, after the 12-byte FORM header and chunks - 1 others of 12 bytes:
    // for 200,000 chunks, 12 + 12 * 199,999 = 2,400,000. TimeFinds holds each find to this offset.
    const long mapAt = 8 + 4 + 12L * (chunks - 1);
    const TFindTimes find = TimeFinds(chunkFile, mapAt, script);
    const double readerFind = find.Reader, floorFind = find.Floor, scriptFind = find.Script;
    long seen = 0;
    const double readerScan = BestOf(3, [&] { seen = ReaderScan(chunkFile); });
    // The FORM's own header counts too, so 200,000 chunks give 200,001. A scan that stopped early
    // would look fast, and this check keeps its time out of the table.
    Check(seen == chunks + 1, "the reader's scan saw every header");
    const double floorScan = BestOf(3, [&] { seen = FloorScan(chunkFile); });
    Check(seen == chunks + 1, "the floor's scan saw every header");

    // (a)
    const std::string mapsFile = work + "/maps.iff";
    WriteBytes(mapsFile, ManyColourMapsFile(maps));
    const auto mapsSize = static_cast<double>(std::filesystem::file_size(mapsFile));
    // Clears what the finds and scans above have added, so that the count read after the save is
    // the save's alone.
    ResetReadBytesAskedForTests();
    long lines = 0;
    // Timed once, not best of three: the save changes the file, and a second run would start from
    // one already marked.
    const double bigSave = TimeOf([&] { lines = ReaderSave(mapsFile); });
    const auto bigAsked = static_cast<double>(ReadBytesAskedForTests());
    // One line for the file and two for each colour map: 2,000,001 for 1,000,000 maps. With one
    // map this is the 3 lines per file that (c) expects.
    Check(lines == 1 + 2L * maps && AllMapsMarked(mapsFile, maps), "the save marked every colour map");

    // (c)
    const TPaletteSet floorSet = WritePaletteSet(work + "/floor", files);
    // Each way of saving gets its own set, so AllMarked tells of that way's work and neither
    // starts from files the other has marked.
    const TPaletteSet opsSet = WritePaletteSet(work + "/ops", files);
    const double floorSaves = TimeOf([&] { FloorSaves(floorSet.Files); });
    Check(AllMarked(floorSet), "the floor marked every file");
    ResetReadBytesAskedForTests();
    const double opsSaves = TimeOf([&] { lines = ReaderSaves(opsSet.Files); });
    const auto opsAsked = static_cast<double>(ReadBytesAskedForTests());
    Check(AllMarked(opsSet) && lines == 3L * files, "the reader's saves marked every file");
    // All files of a set are taken to have this size; it is only printed, beside the bytes asked
    // per file.
    const double minimalSize = static_cast<double>(MinimalPaletteFile().size());

    // The sizes and counts the tables need are held in variables by now, so the files can go
    // before printing.
    std::filesystem::remove_all(work);

    std::printf("| job | time | against | ratio | target |\n|---|---|---|---|---|\n");
    // The ratio is bytes asked over file size, not time: a save that asked for each byte twice
    // would show 2.00.
    std::printf(
        "| (a) save of one file of %d colour maps | %.3f s, %.3f us per map | read calls asked %.1f MB of a "
        "%.1f MB file | %.2f | 4x the file's size |\n",
        maps, bigSave, bigSave / maps * 1e6, bigAsked / 1e6, mapsSize / 1e6, bigAsked / mapsSize);
    // Here the script's time is divided by the reader's, so a higher figure is better, while in
    // (a) and (c) a lower one is.
    std::printf(
        "| (b) colour map after %d chunks, one IffFindChunkKind | %.4f s | script %.4f s | %.1fx faster | "
        "10x faster |\n",
        chunks, readerFind, scriptFind, scriptFind / readerFind);
    std::printf("|     the same, floor | %.4f s | | | |\n", floorFind);
    std::printf("| (c) reader saves, %d minimal files | %.4f s | floor %.4f s | %.2f | 2x the floor |\n", files,
                opsSaves, floorSaves, opsSaves / floorSaves);
    std::printf("| scan of %d chunks, IffNextChunk each | %.4f s | floor %.4f s | %.1f | |\n", chunks, readerScan,
                floorScan, readerScan / floorScan);
    std::printf("\nper colour map (a): %.3f us; read calls asked %.2f bytes per file byte\n", bigSave / maps * 1e6,
                bigAsked / mapsSize);
    // Seconds over files times 1e6 gives microseconds per file: 0.5 s for 10,000 files is 50 us.
    std::printf("per file (c): floor %.2f us, reader %.2f us; read calls asked %.0f bytes per %.0f-byte file\n",
                floorSaves / files * 1e6, opsSaves / files * 1e6, opsAsked / files, minimalSize);
    std::printf("per chunk: scan %.3f us, find %.3f us, script's find %.3f us\n", readerScan / chunks * 1e6,
                readerFind / chunks * 1e6, scriptFind / chunks * 1e6);
    return 0;
}
