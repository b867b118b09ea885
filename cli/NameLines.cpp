/*
 * Cuts a stream into names, one for each call of Next. Fill reads a block, decodes it and appends
 * the text to a buffer; Next takes lines from that buffer and asks for more when no line break is
 * left. A line may therefore span blocks.
 */
#include "cli/NameLines.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::size_t BlockSize = 64 * 1024;

}  // namespace

bool TNameLines::Fill() {
    while (!ended_) {
        std::string raw(BlockSize, '\0');
        errno = 0;
        raw.resize(std::fread(raw.data(), 1, raw.size(), stream_));
        if (raw.empty() && std::ferror(stream_))
            throw std::runtime_error(std::string("cannot read standard input: ") + std::strerror(errno));
        // The empty last read is still passed to the decoder, to tell it that the input has ended.
        ended_ = raw.empty();
        const std::string text = decoder_.Decode(raw, ended_);
        if (!text.empty()) {
            // Text already handed out is dropped here, so pos_ must restart at 0.
            text_.erase(0, pos_);
            pos_ = 0;
            text_ += text;
            return true;
        }
    }
    return false;
}

bool TNameLines::Next(std::string& name) {
    while (true) {
        const std::size_t end = text_.find('\n', pos_);
        if (end == std::string::npos && Fill()) continue;
        std::string line = text_.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
        pos_ = end == std::string::npos ? text_.size() : end + 1;
        if (line.ends_with('\r')) line.pop_back();
        if (!line.empty()) {
            name = NameInUtf8(line);
            return true;
        }
        // A last line without a line break has been returned above; only an empty rest ends the
        // names.
        if (end == std::string::npos) return false;
    }
}
