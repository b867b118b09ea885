/*
 * Composes the reader's error texts and returns them as strings; raising them is left to the
 * callers. Chunk, form and header errors put their offset through HexText, while a byte position
 * is given in decimal.
 */
#include "iff/IffMessages.h"

#include <cstdio>

std::string IdText(const unsigned char* bytes) {
    std::string text;
    // The zero test ends a short id early: 'A', 'B', 0, 'C' gives "AB".
    for (int i = 0; i < 4 && bytes[i] != 0; ++i) text.push_back(static_cast<char>(bytes[i]));
    return text;
}

std::string HexText(std::int64_t offset) {
    char buffer[24];
    // Sixteen digits and the terminator fit in the 24 bytes; a negative offset prints as its
    // unsigned 64-bit pattern, so -1 gives sixteen F's.
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(offset));
    return buffer;
}

std::string ErrorInChunkText(const unsigned char* id, std::int64_t start) {
    return "EIffReader_ErrorInChunk: Error in Chunk \"" + IdText(id) + "\" at offset " + HexText(start);
}

std::string ErrorInFormText(const unsigned char* type, std::int64_t start) {
    return "EIffReader_ErrorInForm: Error in Form \"" + IdText(type) + "\" at offset " + HexText(start);
}

std::string HeaderOutOfRangeText(std::int64_t start) {
    return "EIffReader_OffsetOutOfRange: The header at offset " + HexText(start) +
           " runs past the file's 32-bit offsets";
}

std::string BytePositionOutOfRangeText(std::int64_t position) {
    return "EIffReader_OffsetOutOfRange: Byte position " + std::to_string(position) + " is outside the file's offsets";
}

std::string FileChangedText(const std::string& name) {
    return "EIffReader_FileChanged: " + name + " changed since it was read; nothing written";
}

std::string NotScannedText(const std::string& name) {
    return "EIffReader_FileChanged: " + name + " was not read through this slot; nothing written";
}

std::string NoFreeFileHandlesText(const std::string& name) {
    return "EIffReader_NoFreeFileHandles: No free file handles! Cannot open file " + name;
}
