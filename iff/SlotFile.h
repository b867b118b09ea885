// The file behind a taken slot, kept open between reader calls for speed.
// Each call first confirms by name that the name still denotes the same,
// unchanged file (device, inode, size, modification and change times);
// otherwise the file is opened afresh. So every call acts on the file the
// name denotes at that moment, as if it had opened it itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "iff/FileLayer.h"

class TSlotFile {
public:
    // Makes the descriptor refer to what name denotes now, opening it for
    // reading and writing when needed; raises EInOutError as an open would.
    void Attach(const std::string& name);
    std::size_t ReadCounted(std::int64_t offset, void* buffer, std::size_t count);
    void Write(std::int64_t offset, const void* buffer, std::size_t count);
    std::int64_t Size() const { return identity_.Size; }
    // Closes the file quietly; nothing was left unwritten, every write was checked.
    void Drop() noexcept;

private:
    static constexpr std::size_t BlockSize = 64 * 1024;

    std::optional<TFile> file_;
    TFileIdentity identity_;
    // Bytes read since the file was last confirmed unchanged: blockUsed_ of
    // them from blockOffset_. The buffer is allocated once and not filled
    // with zeros first, so a refill costs only the read.
    std::unique_ptr<unsigned char[]> block_;
    std::size_t blockUsed_ = 0;
    std::int64_t blockOffset_ = 0;
    bool blockReachesEnd_ = false;
    bool blockKept_ = false;
};
