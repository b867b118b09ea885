#include "BenchFiles.h"

#include <fstream>
#include <stdexcept>

namespace {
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

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}
