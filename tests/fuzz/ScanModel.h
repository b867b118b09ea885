// An in-memory model of the reader's flat chunk scan, written straight from
// the file layout, against which the fuzz target checks the real reader.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What one step of the scan gives: a header, the end of the chunks, or an error.
struct TModelStep {
    enum class TKind { Chunk, ZeroId, EndOfFile, Error } Kind = TKind::EndOfFile;
    std::array<char, 4> Id{};
    std::int64_t Offset = 0;
    std::int64_t Size = 0;
    std::int32_t HeaderLen = 0;
    std::string Error;  // "<exception type>: <message>", for Kind == Error
};

// The text by which the fuzz targets compare exceptions: the type and the message.
std::string ErrorText(const char* typeName, const std::string& message);

class TScanModel {
public:
    explicit TScanModel(const std::string& bytes) : bytes_(bytes) {}
    // One header at the cursor. The cursor moves as the reader's would: at the
    // end of the file it stays, after an error it is past the header's id.
    TModelStep Next();
    std::int64_t Pos() const { return pos_; }

    // The search of a chunk with the given id and header length, as a found
    // step or the step that ended it.
    TModelStep FindKind(const std::array<char, 4>& id, std::int32_t headerLen);
    // The same for any header length when none is given.
    TModelStep Find(const std::array<char, 4>& id, std::optional<std::int32_t> headerLen);

private:
    const std::string& bytes_;
    std::int64_t pos_ = 0;
};

// The colour maps that saving a marking visits: every "CMAP" chunk after each
// "PAL " FORM found, in the order of the scan, and the error that ended it.
struct TSaveScan {
    std::vector<TModelStep> ColourMaps;
    std::string Error;
};
TSaveScan ModelSaveScan(const std::string& bytes);

// The first colour map after the first "PAL " FORM, as reading a marking finds it.
struct TReadScan {
    std::optional<TModelStep> ColourMap;
    std::string Error;
};
TReadScan ModelReadScan(const std::string& bytes);
