/*
 * Builds small FORM files in memory as byte strings, writes sets of them to disk and checks
 * afterwards that a save reached them. The builders share one pattern: the body is put together
 * first, because the FORM's size field in front of it needs its length. WritePaletteSet has to
 * come before AllMarked, which reads the listed files back from disk.
 */
#include "bench/BenchFiles.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {
// Writes v high byte first, as IFF sizes are stored: 780 becomes 00 00 03 0C.
void PutLong(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}
}  // namespace

std::string ManyChunksFile(int chunks) {
    std::string body = "PAL ";
    for (int i = 0; i < chunks; ++i) {
        body += i + 1 == chunks ? "CMAP" : "DATA";
        PutLong(body, 4);
        body += std::string("\x5F\x10\x00\x00", 4);
    }
    std::string file = "FORM";
    PutLong(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

std::string ManyColourMapsFile(int maps) {
    std::string body = "PAL ";
    body.reserve(4 + 12 * static_cast<std::size_t>(maps));
    for (int i = 0; i < maps; ++i) {
        body += "CMAP";
        PutLong(body, 4);
        body += std::string("\x01\x02\x03\x00", 4);
    }
    std::string file = "FORM";
    PutLong(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

std::string MinimalPaletteFile() {
    std::string map(768, '\0');
    // Three bytes share each value, a grey ramp from 0 to 767 / 3 = 255. The map starts 00 00 00,
    // so AllMarked fails until a save has written SetMark.
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<char>(i / 3);
    std::string body = "PAL CMAP";
    PutLong(body, static_cast<std::uint32_t>(map.size()));
    body += map;
    std::string file = "FORM";
    PutLong(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

TPaletteSet WritePaletteSet(const std::string& dir, int count) {
    // Fails on an existing folder too, so a set's folder must be removed before its name is used
    // again.
    if (::mkdir(dir.c_str(), 0700) != 0) throw std::runtime_error("cannot make " + dir);
    TPaletteSet set{dir, dir + "/batch.txt", {}};
    const std::string palette = MinimalPaletteFile();
    std::string batch;
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%05d.pal", i);
        set.Files.push_back(dir + "/" + name);
        WriteBytes(set.Files.back(), palette);
        batch += std::to_string(SetFlags) + " " + std::to_string(SetValue) + " " + name + "\n";
    }
    WriteBytes(set.BatchFile, batch);
    return set;
}

bool AllMarked(const TPaletteSet& set) {
    for (const std::string& file : set.Files) {
        std::ifstream in(file, std::ios::binary);
        char bytes[23] = {};
        // 20 is the FORM's 12 bytes plus the CMAP's 8-byte header. A file under 23 bytes counts as
        // unmarked.
        if (!in.read(bytes, sizeof bytes) || std::memcmp(bytes + 20, SetMark, 3) != 0) return false;
    }
    return true;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "benchmark check failed: %s\n", what);
        std::exit(1);
    }
}

std::string MakeWorkDir(const std::string& prefix) {
    std::string dir = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    Check(::mkdtemp(dir.data()) != nullptr, "mkdtemp");
    return dir;
}
