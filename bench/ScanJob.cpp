#include "ScanJob.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "iff/IffReader.h"

long ReaderScan(const std::string& path) {
    const TIffSlotGuard guard(path);
    IffRewind(guard.Slot());
    TIffChunk chunk;
    long count = 0;
    while (IffNextChunk(guard.Slot(), chunk)) ++count;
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
            const std::uint32_t size =
                std::uint32_t{bytes[pos + 4]} << 24 | bytes[pos + 5] << 16 | bytes[pos + 6] << 8 | bytes[pos + 7];
            pos += 8 + size + (size & 1);
        }
    }
    return count;
}
