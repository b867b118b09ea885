/*
 * Marks palette files in two ways whose times can be compared: through SaveFileMarks, counting the
 * lines it reports, and with bare system calls that do the least work a save or a read needs.
 */
#include "bench/SaveJobs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bench/BenchFiles.h"
#include "operations/MarkingOps.h"

long ReaderSaves(const std::vector<std::string>& files) {
    const TMarkRequest request{TFlagAction::faTextureFlags, SetFlags, SetValue};
    long lines = 0;
    const TReportStatus report = [&](const std::string&, std::optional<TStatusColour>) { ++lines; };
    for (const std::string& file : files) SaveFileMarks(file, request, report);
    return lines;
}

long ReaderSave(const std::string& file) { return ReaderSaves({file}); }

namespace {
std::uint32_t BigEndian(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
}  // namespace

void FloorReads(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        Check(fd >= 0, "open for reading");
        char headers[4096];
        Check(::read(fd, headers, sizeof headers) > 0, "read");
        ::close(fd);
    }
}

void FloorSaves(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) std::abort();
        unsigned char headers[4096];
        const ssize_t got = ::read(fd, headers, sizeof headers);
        bool inPalette = false;
        // Twelve bytes hold a FORM header with its type, or a colour map of three bytes with its
        // pad. A failed read gives -1 and skips the loop.
        for (ssize_t pos = 0; pos + 12 <= got;) {
            if (std::memcmp(headers + pos, "FORM", 4) == 0) {
                // Stays true once the type was seen, so a colour map ahead of that FORM is passed
                // over.
                inPalette = inPalette || std::memcmp(headers + pos + 8, "PAL ", 4) == 0;
                pos += 12;
                continue;
            }
            if (inPalette && std::memcmp(headers + pos, "CMAP", 4) == 0) {
                // The data starts after the 4-byte name and the 4-byte size.
                if (::pwrite(fd, SetMark, 3, pos + 8) != 3) std::abort();
                break;
            }
            const std::uint32_t size = BigEndian(headers + pos + 4);
            // Data of odd size is followed by a pad byte: a size of 3 steps 8 + 3 + 1 = 12.
            pos += 8 + size + (size & 1);
        }
        ::close(fd);
    }
}
