// Fuzzes the batch record reader. The input is the whole text of a batch file,
// in a buffer of exactly its size so that a read past it is caught. Records
// come out, or "Invalid numeric input" (106) is raised; nothing else.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "iff/FileLayer.h"
#include "operations/BatchFile.h"

namespace {

[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "\n*** %s\n", what.c_str());
    std::abort();
}

void Require(bool ok, const std::string& what) {
    if (!ok) Finding(what);
}

struct TParsed {
    std::vector<TBatchRecord> Records;
    bool Refused = false;  // ended by "Invalid numeric input"
};

TParsed ParseAll(std::string_view text) {
    TParsed parsed;
    TBatchParser parser(text);
    TBatchRecord record;
    try {
        while (parser.Next(record)) {
            parsed.Records.push_back(record);
            // Every record takes at least one byte of the text.
            Require(parsed.Records.size() <= text.size(), "more records than bytes");
        }
    } catch (const EInOutError& e) {
        Require(e.ErrorCode() == IoInvalidNumericInput && std::string(e.what()) == "Invalid numeric input",
                std::string("unexpected I/O error: ") + e.what());
        parsed.Refused = true;
    } catch (const std::exception& e) {
        Finding(std::string("unexpected exception: ") + e.what());
    }
    return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::unique_ptr<char[]> buffer(new char[size]);
    if (size > 0) std::memcpy(buffer.get(), data, size);
    const TParsed parsed = ParseAll(std::string_view(buffer.get(), size));

    // A name never holds a line break. Written out again as "flags value"
    // followed by the name, the records read back as they were (those whose
    // name does not begin with a printable character, which would have joined
    // a value field of 32 characters).
    std::string again;
    std::vector<TBatchRecord> expected;
    for (const TBatchRecord& r : parsed.Records) {
        Require(r.RawName.find_first_of("\r\n") == std::string::npos, "a name holds a line break");
        if (!r.RawName.empty() && static_cast<unsigned char>(r.RawName[0]) >= 33) continue;
        again += std::to_string(r.Flags) + " " + std::to_string(r.Value) + r.RawName + "\n";
        expected.push_back(r);
    }
    const TParsed reread = ParseAll(again);
    Require(!reread.Refused && reread.Records == expected, "records written out do not read back the same");
    return 0;
}
