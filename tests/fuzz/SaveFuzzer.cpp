// Fuzzes the reader and the save path. The first three input bytes choose a
// marking (action, flags, value), the rest becomes a palette file. The file
// is scanned, its marking read, the marking saved and read back, each against
// a model of the scan and the bytes it allows to change.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <typeinfo>

#include "iff/IffReader.h"
#include "marking/PaletteMark.h"
#include "operations/FirstMap.h"
#include "operations/MarkingOps.h"
#include "tests/fuzz/ScanModel.h"

namespace {

std::string FilePath;
int FreeDescriptor = -1;  // the lowest descriptor free between inputs

[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "\n*** %s\n", what.c_str());
    std::abort();
}

void Require(bool ok, const std::string& what) {
    if (!ok) Finding(what);
}

template <class F>
std::string ErrorOf(F&& run) {
    try {
        run();
        return {};
    } catch (const std::exception& e) {
        return ErrorText(typeid(e).name(), e.what());
    }
}

int LowestFreeDescriptor() {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    return fd;
}

void WriteFile(const std::string& bytes) {
    const int fd = ::open(FilePath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    Require(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && ::close(fd) == 0,
            "cannot write the input file");
}

std::string ReadFile() {
    struct stat st {};
    const int fd = ::open(FilePath.c_str(), O_RDONLY | O_CLOEXEC);
    Require(fd >= 0 && ::fstat(fd, &st) == 0, "cannot read the input file");
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    Require(got == st.st_size, "short read of the input file");
    return bytes;
}

std::string Hex(std::int64_t v) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(v));
    return buffer;
}

// The marking the input asks for, the request that asks for it and the
// bytes it must become.
struct TChosenMark {
    TMarkRequest Request;
    TMarkBytes Bytes{};
    TPaletteMark Mark;
};

TChosenMark ChooseMark(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const auto flags = static_cast<std::uint8_t>(b & 0x0F);
    const int value = (b >> 4) << 8 | c;
    const auto high = static_cast<std::uint8_t>(flags << 4 | value >> 8);
    const auto low = static_cast<std::uint8_t>(value & 0xFF);
    switch (a % 3) {
    case 0:
        return {{TFlagAction::faTextureFlags, flags, value},
                {0x5F, high, low},
                {TMarkKind::mkTexture, flags, static_cast<std::uint16_t>(value)}};
    case 1:
        return {{TFlagAction::faEffectFlags, flags, value},
                {0x2D, high, low},
                {TMarkKind::mkEffect, flags, static_cast<std::uint16_t>(value)}};
    default: return {{TFlagAction::faHiRes, flags, value}, {0x0F, 0xA3, 0x00}, {TMarkKind::mkHiRes, 0, 0}};
    }
}

// Every header the reader visits from the slot's cursor on, one call at a
// time, against the model of the file's bytes.
void CheckFlatScan(int slot, const std::string& bytes) {
    TScanModel model(bytes);
    TIffChunk chunk;
    // Each header moves the cursor on by at least four bytes.
    const std::size_t bound = bytes.size() / 4 + 2;
    for (std::size_t steps = 0;; ++steps) {
        Require(steps <= bound, "the scan does not end");
        const TIffChunk before = chunk;
        bool found = false;
        const std::string error = ErrorOf([&] { found = IffNextChunk(slot, chunk); });
        const TModelStep want = model.Next();
        const std::string at = " at step " + std::to_string(steps) + ", offset " + Hex(want.Offset);
        if (want.Kind == TModelStep::TKind::Error) {
            Require(error == want.Error, "scan raised \"" + error + "\", expected \"" + want.Error + "\"" + at);
            Require(IffSlots[slot].Pos == model.Pos(),
                    "cursor after the error " + Hex(IffSlots[slot].Pos) + " expected " + Hex(model.Pos()) + at);
            return;
        }
        Require(error.empty(), "scan raised " + error + at);
        Require(found == (want.Kind == TModelStep::TKind::Chunk), "scan result" + at);
        Require(IffSlots[slot].Pos == model.Pos(),
                "cursor " + Hex(IffSlots[slot].Pos) + " expected " + Hex(model.Pos()) + at);
        if (want.Kind == TModelStep::TKind::EndOfFile) {
            Require(chunk.Id == before.Id && chunk.Offset == before.Offset && chunk.Size == before.Size,
                    "the end of the file changed the descriptor" + at);
            return;
        }
        Require(
            chunk.Id == want.Id && chunk.Offset == want.Offset && chunk.Size == static_cast<std::int32_t>(want.Size),
            "descriptor" + at);
        if (want.Kind == TModelStep::TKind::Chunk) Require(chunk.HeaderLen == want.HeaderLen, "header length" + at);
    }
}

void CheckFlatScan(const std::string& bytes) {
    const TIffSlotGuard guard(FilePath);
    CheckFlatScan(guard.Slot(), bytes);
}

// The searches, each one call, against the model's: what a save does (the
// palette FORM, then every colour map), then searches from the start for a
// FORM type and for an id of any header length. Results, descriptors,
// cursor and errors must be those of the model's walk.
void CheckSearches(const std::string& bytes) {
    const TIffSlotGuard guard(FilePath);
    const int slot = guard.Slot();
    TIffChunk chunk;
    const auto search = [&](TScanModel& model, const TChunkId& id, std::optional<std::int32_t> headerLen) {
        bool found = false;
        const std::string error = ErrorOf(
            [&] { found = headerLen ? IffFindChunkKind(slot, chunk, id, *headerLen) : IffFindChunk(slot, chunk, id); });
        const TModelStep want = model.Find(id, headerLen);
        const std::string at = " in a search for " + std::string(id.data(), 4) + " from offset " + Hex(want.Offset);
        Require(error == want.Error, "search raised \"" + error + "\", expected \"" + want.Error + "\"" + at);
        Require(IffSlots[slot].Pos == model.Pos(),
                "cursor " + Hex(IffSlots[slot].Pos) + " expected " + Hex(model.Pos()) + at);
        if (!error.empty()) return false;
        Require(found == (want.Kind == TModelStep::TKind::Chunk), "search result" + at);
        if (found)
            Require(chunk.Id == want.Id && chunk.Offset == want.Offset &&
                        chunk.Size == static_cast<std::int32_t>(want.Size) && chunk.HeaderLen == want.HeaderLen,
                    "descriptor" + at);
        else
            Require(chunk.Offset == -1 && chunk.Size == -1, "descriptor after a search that failed" + at);
        return found;
    };
    {
        TScanModel model(bytes);
        while (search(model, ChunkId("PAL "), 12)) {
            while (search(model, ChunkId("CMAP"), 8)) {}
        }
    }
    IffRewind(slot);
    TScanModel model(bytes);
    if (search(model, ChunkId("ILBM"), 12)) search(model, ChunkId("CMAP"), std::nullopt);
    search(model, ChunkId("BODY"), std::nullopt);
}

// Within one slot, which may keep its file open between calls: a write over
// bytes that are not there is refused, bytes written into the first colour
// map are the ones read next, and a scan from the start afterwards still
// matches the model.
void CheckWriteThenReadInOneSlot(const std::string& bytes, std::uint8_t control) {
    const std::optional<TModelStep> map = ModelReadScan(bytes).ColourMap;
    if (!map || map->Size < 3 || map->Offset + 8 + 3 > std::int64_t(bytes.size())) return;
    const std::size_t data = std::size_t(map->Offset) + 8;
    std::string changed = bytes;
    std::uint8_t written[3];
    for (std::size_t i = 0; i < 3; ++i) {
        written[i] = static_cast<std::uint8_t>(~bytes[data + i]);
        changed[data + i] = static_cast<char>(written[i]);
    }
    const TIffSlotGuard guard(FilePath);
    const int slot = guard.Slot();
    TIffChunk chunk;
    Require(IffFindChunkKind(slot, chunk, ChunkId("PAL "), 12) && IffFindChunkKind(slot, chunk, ChunkId("CMAP"), 8) &&
                chunk.Offset == map->Offset,
            "the colour map was not found where the model has it");
    // A write over bytes other than the ones there writes nothing and
    // leaves the scan no longer to be written on.
    std::uint8_t notThere[3];
    for (std::size_t i = 0; i < 3; ++i) notThere[i] = static_cast<std::uint8_t>(bytes[data + i]);
    notThere[control % 3] = static_cast<std::uint8_t>(notThere[control % 3] ^ (control | 1));
    const std::string refused = ErrorOf([&] { IffWriteBytesOver(slot, chunk, notThere, written, 3); });
    Require(refused.find("changed since it was read") != std::string::npos,
            "a write over bytes not there was not refused: \"" + refused + "\"");
    Require(ReadFile() == bytes, "a refused write over bytes not there changed the file");
    IffRewind(slot);
    Require(IffFindChunkKind(slot, chunk, ChunkId("PAL "), 12) && IffFindChunkKind(slot, chunk, ChunkId("CMAP"), 8),
            "the colour map was not found again");
    Require(IffWriteBytesInside(slot, chunk, 0, written, 3), "a colour map inside the file was not written");
    for (int i = 0; i < 3; ++i)
        Require(IffReadByte(slot, chunk, i) == written[i], "a byte read after the write is not the one written");
    IffRewind(slot);
    CheckFlatScan(slot, changed);
    Require(ReadFile() == changed, "the write in one slot changed other bytes");
}

// What reading the marking must give for these bytes, and what it gives.
struct TReadResult {
    std::string Error;
    std::optional<TPaletteMark> Mark;
    bool operator==(const TReadResult&) const = default;
};

TReadResult ExpectedRead(const std::string& bytes) {
    const TReadScan scan = ModelReadScan(bytes);
    if (!scan.ColourMap) return {scan.Error, std::nullopt};
    // A map too short for three bytes, or cut off by the end of the file, holds no marking.
    const std::int64_t data = scan.ColourMap->Offset + 8;
    if (scan.ColourMap->Size < 3 || data + 3 > std::int64_t(bytes.size())) return {{}, std::nullopt};
    const auto byteAt = [&](std::int64_t i) { return static_cast<std::uint8_t>(bytes[std::size_t(data + i)]); };
    return {{}, DecodeMark(byteAt(0), byteAt(1), byteAt(2))};
}

TReadResult ActualRead() {
    TReadResult result;
    result.Error = ErrorOf([&] { result.Mark = ReadFileMark(FilePath); });
    return result;
}

std::string Describe(const TReadResult& r) {
    if (!r.Error.empty()) return r.Error;
    if (!r.Mark) return "no palette";
    return "kind " + std::to_string(int(r.Mark->Kind)) + " flags " + std::to_string(r.Mark->Flags) + " value " +
           std::to_string(r.Mark->Value);
}

void CheckRead(const TReadResult& expected, const char* when) {
    const TReadResult actual = ActualRead();
    Require(actual == expected,
            std::string("marking read ") + when + ": " + Describe(actual) + ", expected " + Describe(expected));
}

void CheckSave(const std::string& bytes, const TChosenMark& chosen) {
    const TSaveScan scan = ModelSaveScan(bytes);
    // Only bytes 0..2 of each colour map change, and only where all three lie
    // inside the map and the file.
    const auto writable = [&](const TModelStep& map) {
        return map.Size >= 3 && map.Offset + 8 + 3 <= std::int64_t(bytes.size());
    };
    // A scan that fails leaves the whole file as it was.
    std::string expected = bytes;
    std::size_t written = 0;
    for (const TModelStep& map : scan.ColourMaps) {
        if (!writable(map) || !scan.Error.empty()) continue;
        for (std::size_t i = 0; i < 3; ++i)
            expected[std::size_t(map.Offset + 8) + i] = static_cast<char>(chosen.Bytes[i]);
        ++written;
    }

    std::size_t foundLines = 0, savedLines = 0, shortLines = 0;
    std::string lastLine;
    const std::string savedLine =
        chosen.Request.Action == TFlagAction::faTextureFlags ? FilePath + ": File Saved." : "File Saved.";
    const TReportStatus report = [&](const std::string& text, std::optional<TStatusColour>) {
        foundLines += text == "Found palette chunk.";
        savedLines += text == savedLine;
        shortLines += text == FilePath + ": Colour map too short, left alone.";
        lastLine = text;
    };
    const std::string error = ErrorOf([&] { SaveFileMarks(FilePath, chosen.Request, report); });
    Require(error == scan.Error, "save raised \"" + error + "\", expected \"" + scan.Error + "\"");

    const std::string after = ReadFile();
    Require(after.size() == bytes.size(), "the save changed the file's size from " + std::to_string(bytes.size()) +
                                              " to " + std::to_string(after.size()));
    if (after != expected) {
        std::size_t i = 0;
        while (after[i] == expected[i]) ++i;
        Finding("the save wrote byte " + Hex(std::int64_t(i)) + " wrongly");
    }
    // Each map is reported once the file is done; a failed save reports none.
    const std::size_t reported = scan.Error.empty() ? scan.ColourMaps.size() : 0;
    Require(foundLines == reported && savedLines == written && shortLines == reported - written,
            "the save's report does not match its colour maps");
    if (scan.ColourMaps.empty() && error.empty()) Require(lastLine == "No palette found.", "no palette not reported");

    const TReadResult readBack = ExpectedRead(expected);
    // Reading stops at the end of the chunks where the save's scan goes on, so
    // the map it reads need not be one the save wrote; a failed save wrote none.
    const std::optional<TModelStep> readMap = ModelReadScan(bytes).ColourMap;
    if (scan.Error.empty() && readMap && writable(*readMap))
        Require(readBack.Mark == chosen.Mark, "the saved marking does not decode as the one chosen");
    CheckRead(readBack, "after saving");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/palette-fuzz-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) Finding("cannot make a temporary file");
    ::close(fd);
    FilePath = pattern;
    std::atexit([] { std::remove(FilePath.c_str()); });
    IffInit();
    FreeDescriptor = LowestFreeDescriptor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto control = [&](std::size_t i) { return i < size ? data[i] : std::uint8_t{0}; };
    const TChosenMark chosen = ChooseMark(control(0), control(1), control(2));
    const std::string bytes = size > 3 ? std::string(reinterpret_cast<const char*>(data) + 3, size - 3) : std::string();
    WriteFile(bytes);

    CheckFlatScan(bytes);
    CheckSearches(bytes);
    CheckRead(ExpectedRead(bytes), "before saving");
    CheckSave(bytes, chosen);
    CheckWriteThenReadInOneSlot(ReadFile(), control(1));

    for (int slot = 1; slot <= MaxIffSlots; ++slot)
        Require(IffSlots[slot].Free, "slot " + std::to_string(slot) + " kept");
    Require(LowestFreeDescriptor() == FreeDescriptor, "a file was left open");
    return 0;
}
