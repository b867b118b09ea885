// The texts of the reader's messages.
#pragma once

#include <cstdint>
#include <string>

// The four bytes of an id or type as text, up to the first zero byte.
std::string IdText(const unsigned char* bytes);
// Upper-case hexadecimal, no prefix, no leading zeros: "1C", "0".
std::string HexText(std::int64_t offset);

// "EIffReader_ErrorInChunk: Error in Chunk "CMAP" at offset 1C" and its FORM twin.
std::string ErrorInChunkText(const unsigned char* id, std::int64_t start);
std::string ErrorInFormText(const unsigned char* type, std::int64_t start);

std::string HeaderOutOfRangeText(std::int64_t start);
std::string BytePositionOutOfRangeText(std::int64_t position);

std::string FileChangedText(const std::string& name);
std::string NotScannedText(const std::string& name);
std::string NoFreeFileHandlesText(const std::string& name);
