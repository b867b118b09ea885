// One header decoded from its bytes alone, without a file or a slot.
#include "iff/ChunkHeader.h"

#include <gtest/gtest.h>

#include <string>

#include "iff/IffReader.h"
#include "tests/support/IffBuilder.h"

namespace {

using TKind = TChunkHeader::TKind;

// A decoded header in a form that compares and prints whole, so that one expectation covers the
// kind, id, size, header length and next offset together.
struct TDecoded {
    TKind Kind;
    std::string Id;
    std::int32_t Size, HeaderLen;
    std::int64_t Next;
    friend bool operator==(const TDecoded&, const TDecoded&) = default;
};

void PrintTo(const TDecoded& d, std::ostream* os) {
    *os << "kind " << int(d.Kind) << " \"" << d.Id << "\" size " << d.Size << " hdr " << d.HeaderLen << " next "
        << d.Next;
}

// The bytes as the file holds them at start; `got` defaults to all of them.
TDecoded Decode(std::int64_t start, const std::string& bytes, std::size_t got = std::string::npos) {
    // When `got` is smaller than the string, the bytes behind it stay in the buffer, but the
    // decoder is told that they did not arrive.
    const TChunkHeader h =
        DecodeChunkHeader(start, reinterpret_cast<const unsigned char*>(bytes.data()), std::min(got, bytes.size()));
    // Without a header the other fields are set to fixed values here, so no test depends on what
    // the decoder leaves in them.
    if (h.Kind == TKind::NoHeader) return {h.Kind, "", 0, 0, 0};
    return {h.Kind, std::string(h.Id.data(), 4), h.Size, h.HeaderLen, h.Next};
}

// The size is written as given and need not agree with the length of `rest`, which lets a case
// claim far more data than it holds.
std::string Header(const std::string& id, std::uint32_t size, const std::string& rest = "") {
    return IffBuilder().Raw(id).Long(size).Raw(rest).Bytes();
}

TEST(ChunkHeader, BigEndianSizesAreDecodedByteByByte) {
    const unsigned char b[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(BigEndianLong(b), 0x12345678u);
    // A set top bit must come out as a large unsigned number and not as a negative one.
    const unsigned char top[] = {0x80, 0x00, 0x00, 0x01};
    EXPECT_EQ(BigEndianLong(top), 0x80000001u);
    // SwapLong stays the byte reversal of a number as stored.
    EXPECT_EQ(SwapLong(0x78563412u), BigEndianLong(b));
}

TEST(ChunkHeader, PaddingAddsOneToOddSizesOnly) {
    // The -1 stays as it is because its remainder by 2 is -1 in C++, not 1.
    const std::pair<std::int64_t, std::int64_t> cases[] = {{0, 0}, {5, 6}, {6, 6}, {0x7FFFFFF5, 0x7FFFFFF6}, {-1, -1}};
    for (const auto& [size, padded] : cases) EXPECT_EQ(PaddedSize(size), padded) << size;
}

// Each row gives the start, the bytes and the whole expected result. A form's next offset is the
// start plus 12, whatever its size: 40 gives 52. A chunk's is the start plus 8 plus the padded
// size: 12 + 8 + 6 = 26. A zero id passes only its own four bytes: 20 gives 24.
TEST(ChunkHeader, DecodesFormsChunksAndTheEndOfTheChunks) {
    struct TCase {
        const char* Label;
        std::int64_t Start;
        std::string Bytes;
        TDecoded Want;
    };
    const TCase cases[] = {
        {"form", 0, Header("FORM", 0x10, "PAL "), {TKind::Form, "PAL ", 0x10, 12, 12}},
        {"form of odd size", 40, Header("FORM", 5, "ILBM"), {TKind::Form, "ILBM", 6, 12, 52}},
        // A FORM's size is reported, signed, and never moves the cursor.
        {"form of negative size", 0, Header("FORM", 0xFFFFFFFFu, "PAL "), {TKind::Form, "PAL ", -1, 12, 12}},
        {"chunk of odd size", 12, Header("ODD_", 5), {TKind::Chunk, "ODD_", 6, 8, 26}},
        {"chunk of size 0", 0, Header("CMAP", 0), {TKind::Chunk, "CMAP", 0, 8, 8}},
        {"zero later in the id",
         0,
         Header(std::string("AB\0D", 4), 2),
         {TKind::Chunk, std::string("AB\0D", 4), 2, 8, 10}},
        {"largest size inside the offsets",
         0,
         Header("BIG_", 0x7FFFFFF6u),
         {TKind::Chunk, "BIG_", 0x7FFFFFF6, 8, 0x7FFFFFFE}},
        {"a plain chunk needs no more than 8 bytes", 0, Header("TAIL", 0), {TKind::Chunk, "TAIL", 0, 8, 8}},
        {"zero id", 20, std::string("\0BCD", 4), {TKind::ZeroId, std::string("\0BCD", 4), 0, 0, 24}},
        {"no byte", 0, "", {TKind::NoHeader, "", 0, 0, 0}},
        {"three bytes", 0, "FOR", {TKind::NoHeader, "", 0, 0, 0}},
        // At the end of the 32-bit offsets: no room for a cursor past an id.
        {"id past the offsets", 0x7FFFFFFC, Header("CMAP", 4), {TKind::NoHeader, "", 0, 0, 0}},
        {"zero id at the last place",
         0x7FFFFFF8,
         std::string(12, '\0'),
         {TKind::ZeroId, std::string(4, '\0'), 0, 0, 0x7FFFFFFC}},
        {"form ending at the last offset",
         0x7FFFFFF3,
         Header("FORM", 4, "PAL "),
         {TKind::Form, "PAL ", 4, 12, 0x7FFFFFFF}},
    };
    for (const TCase& c : cases) EXPECT_EQ(Decode(c.Start, c.Bytes), c.Want) << c.Label;
}

TEST(ChunkHeader, BytesThatDidNotArriveAreNeverLookedAt) {
    // The buffer goes on past the file's end with bytes of no meaning.
    const std::string bytes = Header("FORM", 8, "PAL ");
    // Three bytes are too few for an id, although the buffer holds all of "FORM".
    EXPECT_EQ(Decode(0, bytes, 3).Kind, TKind::NoHeader);
    try {
        // Ten bytes are the id, the size and two letters of the type, so the message must quote
        // "PA" and not the "PAL " that stands in the buffer.
        Decode(0, bytes, 10);
        FAIL() << "no exception";
    } catch (const EIffReader_ErrorInForm& e) {
        EXPECT_STREQ(e.what(), "EIffReader_ErrorInForm: Error in Form \"PA\" at offset 0");
    }
}

// Gives the message of an exception of type E, or a fixed text if nothing was thrown. An exception
// of an unrelated type is not caught here and fails the test by leaving it.
template <class E>
std::string ErrorOf(std::int64_t start, const std::string& bytes) {
    try {
        Decode(start, bytes);
    } catch (const E& e) {
        return e.what();
    }
    return "no exception of that type";
}

// The messages are compared in full, with the offset in upper-case hex: 0x2A is "2A", 28 is "1C"
// and 12 is "C". The text quoted as the id or type is just what arrived, which for a form cut off
// after its size is nothing.
TEST(ChunkHeader, HeadersCutShortOrBrokenRaiseWithExactMessages) {
    EXPECT_EQ(ErrorOf<EIffReader_ErrorInForm>(0, Header("FORM", 20)),
              "EIffReader_ErrorInForm: Error in Form \"\" at offset 0");
    EXPECT_EQ(ErrorOf<EIffReader_ErrorInForm>(0x2A, Header("FORM", 20, "PA")),
              "EIffReader_ErrorInForm: Error in Form \"PA\" at offset 2A");
    EXPECT_EQ(ErrorOf<EIffReader_ErrorInChunk>(28, std::string("CMAP\0\0", 6)),
              "EIffReader_ErrorInChunk: Error in Chunk \"CMAP\" at offset 1C");
    // The first two sizes have the top bit set. The third is odd and padded to 0x7FFFFFF8, which
    // from offset 12 ends at 12 + 8 + 0x7FFFFFF8 = 0x8000000C, beyond the 32-bit offsets.
    for (std::uint32_t size : {0x80000000u, 0xFFFFFFFFu, 0x7FFFFFF7u})
        EXPECT_EQ(ErrorOf<EIffReader_ErrorInChunk>(12, Header("CMAP", size)),
                  "EIffReader_ErrorInChunk: Error in Chunk \"CMAP\" at offset C")
            << size;
    // "FORM" whose size is cut short: the uncounted read of the size.
    try {
        Decode(0, std::string("FORM\0\0", 6));
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        // 100 is the code whose message is "Read beyond end of file", so this case differs from a
        // form cut short in its type, which raises EIffReader_ErrorInForm.
        EXPECT_EQ(e.ErrorCode(), 100);
    }
}

TEST(ChunkHeader, AHeaderRunningPastTheOffsetsIsSaidSoWhereTheFileGoesOn) {
    // Both headers are complete but would end one past the largest offset: 0x7FFFFFF8 + 8 and
    // 0x7FFFFFF4 + 12 are both 0x80000000. The form one byte lower, at 0x7FFFFFF3, is accepted in
    // the table of decoded headers.
    EXPECT_EQ(ErrorOf<EIffReader_OffsetOutOfRange>(0x7FFFFFF8, Header("DATA", 0)),
              "EIffReader_OffsetOutOfRange: The header at offset 7FFFFFF8 runs past the file's 32-bit offsets");
    EXPECT_EQ(ErrorOf<EIffReader_OffsetOutOfRange>(0x7FFFFFF4, Header("FORM", 4, "PAL ")),
              "EIffReader_OffsetOutOfRange: The header at offset 7FFFFFF4 runs past the file's 32-bit offsets");
    // Where the file itself ends there, the header is cut short as anywhere.
    EXPECT_EQ(ErrorOf<EIffReader_ErrorInChunk>(0x7FFFFFF8, std::string("DATA\0\0", 6)),
              "EIffReader_ErrorInChunk: Error in Chunk \"DATA\" at offset 7FFFFFF8");
}

}  // namespace
