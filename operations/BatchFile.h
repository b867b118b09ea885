// Batch files: records of flag bits, a value and a file name, one per line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "operations/FlagAction.h"

struct TBatchRecord {
    std::int32_t Flags = 0;
    std::int32_t Value = 0;
    std::string RawName;  // with its separating blank

    friend bool operator==(const TBatchRecord&, const TBatchRecord&) = default;
};

// A record's flag bits 0..3 are the texture flags, bits 4..7 the effect flags,
// each as bit k = FlagWord bit 12 + k; higher bits are ignored.
constexpr std::uint8_t RecordTextureFlags(std::int32_t flags) { return static_cast<std::uint8_t>(flags & 0x0F); }
constexpr std::uint8_t RecordEffectFlags(std::int32_t flags) { return static_cast<std::uint8_t>((flags >> 4) & 0x0F); }

// Reads records from the text of a batch file. A flags or value field that is
// not an integer raises EInOutError 106 after the record's fields were read.
class TBatchParser {
public:
    explicit TBatchParser(std::string_view text) : text_(text) {}
    // False when nothing but characters below 33 is left.
    bool Next(TBatchRecord& record);

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The batch file's own folder followed by the path separator.
std::string BatchBaseDirOf(const std::string& batchPath);

struct TBatchHooks {
    TReportStatus Report;
    // Loads a record's flags and value into the window's flag controls.
    std::function<void(std::int32_t flags, std::int32_t value)> LoadControls;
    // Saves one named, existing file under the window's chosen action.
    std::function<void(const std::string& name)> Save;
};

// Reads the batch file and, per record: reports it, loads the controls, and
// saves the named file, a relative name being taken from baseDir.
void RunBatch(const std::string& batchPath, const std::string& baseDir, const TBatchHooks& hooks);
