/*
 * Builds IFF fixtures by appending to one string; the calls return the builder, so that a file
 * reads as a chain. Form and Chunk work out their sizes and write through Raw and Long, while a
 * malformed file uses those two directly and states whatever size it likes.
 */
#include "tests/support/IffBuilder.h"

#include "tests/support/TempDir.h"

IffBuilder& IffBuilder::Long(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<char>((v >> shift) & 0xFF));
    return *this;
}

IffBuilder& IffBuilder::Raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
}

IffBuilder& IffBuilder::Chunk(const std::string& id, const std::string& data) {
    Raw(id).Long(static_cast<std::uint32_t>(data.size())).Raw(data);
    // The pad byte is not counted in the size written above, but an enclosing FORM counts it
    // through Size.
    if (data.size() % 2) bytes_.push_back('\0');
    return *this;
}

IffBuilder& IffBuilder::Form(const std::string& type, const std::function<void(IffBuilder&)>& body) {
    // The body fills a builder of its own because the size precedes it. The 4 is the type: one
    // 768-byte CMAP takes 776 bytes, so the FORM says 780.
    IffBuilder inner;
    body(inner);
    return Raw("FORM").Long(static_cast<std::uint32_t>(4 + inner.Size())).Raw(type).Raw(inner.Bytes());
}

std::string ColourMap(std::uint8_t m, std::uint8_t h, std::uint8_t l) {
    std::string map(768, '\0');
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<char>(i / 3);
    map[0] = static_cast<char>(m);
    map[1] = static_cast<char>(h);
    map[2] = static_cast<char>(l);
    return map;
}

std::string PaletteFile(std::uint8_t m, std::uint8_t h, std::uint8_t l) {
    return IffBuilder().Form("PAL ", [&](IffBuilder& b) { b.Chunk("CMAP", ColourMap(m, h, l)); }).Bytes();
}

std::string ThreeMapsFile() {
    return IffBuilder()
        .Form("PAL ",
              [](IffBuilder& b) {
                  b.Chunk("CMAP", ColourMap(1, 2, 3));
                  b.Chunk("CMAP", ColourMap(4, 5, 6));
                  b.Chunk("CMAP", ColourMap(7, 8, 9));
              })
        .Bytes();
}

std::string ManyMapsFile(int maps) {
    return IffBuilder()
        .Form("PAL ",
              [&](IffBuilder& form) {
                  for (int i = 0; i < maps; ++i) form.Chunk("CMAP", std::string(6, '\x01'));
              })
        .Bytes();
}

std::string TruncatedChunkFile() {
    // The header takes 12 bytes and NAME 8 + 8, which puts CMAP at 28.
    return IffBuilder()
        .Raw("FORM")
        .Long(100)
        .Raw("PAL ")
        .Chunk("NAME", "12345678")
        .Raw("CMAP")
        .Raw(std::string(2, '\0'))
        .Bytes();
}

std::string MarkBytesOf(const std::string& path) {
    // FORM header (12 bytes), then the CMAP header (8 bytes), then the map.
    return ReadWholeFile(path).substr(20, 3);
}
