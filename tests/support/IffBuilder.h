// Builds IFF bytes for fixtures: FORMs with computed sizes, padded chunks,
// and raw bytes for files that are cut short or malformed on purpose.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class IffBuilder {
public:
    // A FORM of the given type whose size covers what body adds.
    IffBuilder& Form(const std::string& type, const std::function<void(IffBuilder&)>& body);
    // A plain chunk; an odd-sized one gets its pad byte.
    IffBuilder& Chunk(const std::string& id, const std::string& data);
    IffBuilder& Raw(const std::string& bytes);
    IffBuilder& Long(std::uint32_t bigEndian);
    std::size_t Size() const { return bytes_.size(); }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// A 256-colour map whose first three bytes are m, h, l (the rest a grey ramp).
std::string ColourMap(std::uint8_t m, std::uint8_t h, std::uint8_t l);
// A minimal palette file: FORM "PAL " holding one "CMAP" of 768 bytes.
std::string PaletteFile(std::uint8_t m, std::uint8_t h, std::uint8_t l);
// A palette of three colour maps, marked 1 2 3, 4 5 6 and 7 8 9.
std::string ThreeMapsFile();
// A palette of `maps` small colour maps (6 bytes of 0x01 each): a save
// writes each with a call of its own.
std::string ManyMapsFile(int maps);
// A "PAL " FORM whose "CMAP" header is cut short in its size field, at offset 28.
std::string TruncatedChunkFile();
// The first three bytes of the first colour map of a file written by PaletteFile.
std::string MarkBytesOf(const std::string& path);
