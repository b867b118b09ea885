/*
 * Steps through a byte string header by header and gives each outcome, failures included, as a
 * value instead of throwing. Next decodes one header and moves the cursor; Find repeats it until a
 * chunk matches or the scan ends. The two functions at the end run such searches for "PAL " forms
 * and "CMAP" chunks. A search starts where the one before it stopped, since they share the cursor
 * of one TScanModel, so their order matters.
 */
#include "tests/fuzz/ScanModel.h"

#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "iff/FileLayer.h"
#include "iff/IffReader.h"

namespace {

constexpr std::int64_t MaxOffset = 0x7FFFFFFF;

// The caller must have checked that four bytes are there. The cast to unsigned char matters: a
// byte from 0x80 up could otherwise be sign-extended and overwrite the bits already shifted in.
std::uint32_t BigEndianAt(const std::string& bytes, std::int64_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(at + i)]);
    return v;
}

// The four bytes as text up to the first zero byte; missing bytes count as zero.
std::string IdText(const std::string& bytes, std::int64_t at) {
    std::string text;
    for (std::int64_t i = at; i < at + 4 && i < std::int64_t(bytes.size()) && bytes[std::size_t(i)] != '\0'; ++i)
        text.push_back(bytes[std::size_t(i)]);
    return text;
}

// Upper-case digits without a prefix, as the messages have them: 42 gives "2A".
std::string Hex(std::int64_t v) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(v));
    return buffer;
}

// E only lends its type name and is never constructed or thrown. That name depends on the
// compiler, so the text compares only with names made by typeid in the same build.
template <class E>
TModelStep Failure(const std::string& message) {
    TModelStep step;
    step.Kind = TModelStep::TKind::Error;
    step.Error = ErrorText(typeid(E).name(), message);
    return step;
}

}  // namespace

std::string ErrorText(const char* typeName, const std::string& message) {
    return std::string(typeName) + ": " + message;
}

TModelStep TScanModel::Next() {
    const std::int64_t start = pos_;
    const std::int64_t left = std::int64_t(bytes_.size()) - start;
    TModelStep step;
    // The cursor stays, so a further call gives the end again. A chunk that claimed more bytes
    // than there are leaves it past the end, where `left` is negative and ends up here too.
    if (left < 4) return step;  // EndOfFile
    std::memcpy(step.Id.data(), bytes_.data() + start, 4);
    step.Offset = start;
    pos_ = start + 4;  // the id was read, whatever follows

    if (std::memcmp(step.Id.data(), "FORM", 4) == 0) {
        // The order of the two checks picks the error: with 4 to 7 bytes the size itself is cut
        // short, with 8 to 11 only the type after it.
        if (left < 8) return Failure<EInOutError>("Read beyond end of file");
        if (left < 12)
            return Failure<EIffReader_ErrorInForm>("EIffReader_ErrorInForm: Error in Form \"" +
                                                   IdText(bytes_, start + 8) + "\" at offset " + Hex(start));
        // A FORM's size is only reported: signed, one added when it is odd
        // (size mod 2 = 1, so not for a negative one), kept to 32 bits.
        std::int64_t size = static_cast<std::int32_t>(BigEndianAt(bytes_, start + 4));
        if (size % 2 == 1) size += 1;
        step.Kind = TModelStep::TKind::Chunk;
        // The form's type replaces "FORM" as the id, so a search for "PAL " finds it, and the
        // header length of 12 tells it from a plain chunk of that id.
        std::memcpy(step.Id.data(), bytes_.data() + start + 8, 4);
        step.Size = static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
        step.HeaderLen = 12;
        // Only the header is passed, so the next step meets the first chunk inside the form.
        pos_ = start + 12;
        return step;
    }
    // The first byte alone decides. Only the four id bytes are consumed, so a later search goes on
    // right behind them.
    if (step.Id[0] == '\0') {
        step.Kind = TModelStep::TKind::ZeroId;
        return step;
    }
    const std::string broken =
        "EIffReader_ErrorInChunk: Error in Chunk \"" + IdText(bytes_, start) + "\" at offset " + Hex(start);
    if (left < 8) return Failure<EIffReader_ErrorInChunk>(broken);
    const std::uint32_t raw = BigEndianAt(bytes_, start + 4);
    const std::int64_t size = std::int64_t{raw} + (raw & 1);
    // With start 0 and raw 0x7FFFFFF7 the padded size is 0x7FFFFFF8 and the end 0x80000000, one
    // too far. The sum is taken in 64 bits and cannot wrap.
    if (raw >= 0x80000000u || start + 8 + size > MaxOffset) return Failure<EIffReader_ErrorInChunk>(broken);
    step.Kind = TModelStep::TKind::Chunk;
    step.Size = size;
    step.HeaderLen = 8;
    pos_ = start + 8 + size;
    return step;
}

TModelStep TScanModel::FindKind(const std::array<char, 4>& id, std::int32_t headerLen) { return Find(id, headerLen); }

TModelStep TScanModel::Find(const std::array<char, 4>& id, std::optional<std::int32_t> headerLen) {
    for (;;) {
        TModelStep step = Next();
        // The loop ends because a chunk step moves the cursor by at least 8 bytes.
        if (step.Kind != TModelStep::TKind::Chunk) return step;
        if (step.Id == id && (!headerLen || step.HeaderLen == *headerLen)) return step;
    }
}

TSaveScan ModelSaveScan(const std::string& bytes) {
    TScanModel scan(bytes);
    TSaveScan result;
    for (;;) {
        const TModelStep form = scan.FindKind(ChunkId("PAL "), 12);
        if (form.Kind == TModelStep::TKind::Error) result.Error = form.Error;
        if (form.Kind != TModelStep::TKind::Chunk) return result;
        for (;;) {
            const TModelStep map = scan.FindKind(ChunkId("CMAP"), 8);
            if (map.Kind == TModelStep::TKind::Error) {
                result.Error = map.Error;
                return result;
            }
            // A zero id or the end stops only this inner search. The outer one goes on from the
            // cursor, so a "PAL " form behind a zero id is still found.
            if (map.Kind != TModelStep::TKind::Chunk) break;
            result.ColourMaps.push_back(map);
        }
    }
}

TReadScan ModelReadScan(const std::string& bytes) {
    TScanModel scan(bytes);
    TReadScan result;
    for (const auto& [id, headerLen] : {std::pair{ChunkId("PAL "), 12}, std::pair{ChunkId("CMAP"), 8}}) {
        const TModelStep step = scan.FindKind(id, headerLen);
        if (step.Kind == TModelStep::TKind::Error) result.Error = step.Error;
        if (step.Kind != TModelStep::TKind::Chunk) return result;
        // The header length also tells the two passes apart: 8 is the "CMAP" one. A scan that ends
        // sooner without an error leaves both fields empty.
        if (headerLen == 8) result.ColourMap = step;
    }
    return result;
}
