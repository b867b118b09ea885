#include "operations/MarkingOps.h"

#include <cstdint>

#include "operations/Messages.h"

namespace {

constexpr TChunkId PaletteFormType = ChunkId("PAL ");
constexpr TChunkId ColourMapId = ChunkId("CMAP");
constexpr std::int32_t FormHeaderLen = 12;
constexpr std::int32_t ChunkHeaderLen = 8;
constexpr std::int32_t MarkLength = 3;

TColourMap ReadColourMap(int slot, const TIffChunk& chunk) {
    TColourMap map{chunk, chunk.Size < MarkLength, {}};
    // Fewer bytes than asked: the map is cut off by the end of the file.
    if (!map.TooShort) map.TooShort = IffReadBytes(slot, chunk, 0, map.Bytes.data(), MarkLength) < MarkLength;
    if (map.TooShort) map.Bytes = {};
    return map;
}

// The scan is flat: once the first palette FORM is found, the inner loop
// meets every colour map to the end of the file.
TPaletteSurvey SurveySlot(int slot, const TProgressTick& tick) {
    IffRewind(slot);
    TPaletteSurvey survey;
    TIffChunk chunk;
    while (IffFindChunkKind(slot, chunk, PaletteFormType, FormHeaderLen)) {
        while (IffFindChunkKind(slot, chunk, ColourMapId, ChunkHeaderLen)) {
            survey.Maps.push_back(ReadColourMap(slot, chunk));
            if (tick) tick();
        }
    }
    return survey;
}

// Puts the first `count` maps back as they were found; what cannot be put
// back is left, since the error that led here is raised all the same.
void PutBack(int slot, const std::vector<TColourMap>& maps, std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i) {
        if (maps[i].TooShort) continue;
        try {
            IffWriteBytesInside(slot, maps[i].Chunk, 0, maps[i].Bytes.data(), MarkLength);
        } catch (...) {}
    }
}

}  // namespace

TFirstMap ReadFirstMap(const std::string& name, TIffAccess access) {
    const TIffSlotGuard guard(name, access);
    const int slot = guard.Slot();
    IffRewind(slot);

    TIffChunk chunk;
    if (!IffFindChunkKind(slot, chunk, PaletteFormType, FormHeaderLen)) return {};
    if (!IffFindChunkKind(slot, chunk, ColourMapId, ChunkHeaderLen)) return {};
    const TColourMap map = ReadColourMap(slot, chunk);
    if (map.TooShort) return {TFirstMapState::TooShort, {}, {}};
    return {TFirstMapState::Marking, map.Bytes, DecodeMark(map.Bytes[0], map.Bytes[1], map.Bytes[2])};
}

std::optional<TPaletteMark> ReadFileMark(const std::string& name) {
    const TFirstMap first = ReadFirstMap(name);
    if (first.State != TFirstMapState::Marking) return std::nullopt;
    return first.Mark;
}

TPaletteSurvey SurveyFile(const std::string& name, const TProgressTick& tick, TIffAccess access) {
    const TIffSlotGuard guard(name, access);
    return SurveySlot(guard.Slot(), tick);
}

TPaletteSurvey SurveyFile(const std::string& name, TFile file, const TProgressTick& tick) {
    const TIffSlotGuard guard(name, std::move(file));
    return SurveySlot(guard.Slot(), tick);
}

TSaveOutcome SaveFileMarks(const std::string& name, const TMarkRequest& request, const TReportStatus& report,
                           const TSaveOptions& options) {
    // A dry run writes nothing, so it can look at a file nobody may write.
    const TIffSlotGuard guard(name, options.DryRun ? TIffAccess::ReadOnly : TIffAccess::ReadWrite);
    const int slot = guard.Slot();
    report(Messages::EnterSave, std::nullopt);

    TSaveOutcome outcome;
    outcome.Before = SurveySlot(slot, options.Tick);
    const std::vector<TColourMap>& maps = outcome.Before.Maps;
    if (maps.empty()) {
        report(Messages::NoPalette, std::nullopt);
        return outcome;
    }
    // A value out of range fails here, before anything is written.
    outcome.Bytes = EncodeRequest(request);

    std::vector<bool> written(maps.size(), false);
    if (!options.DryRun) {
        std::size_t i = 0;
        try {
            for (; i < maps.size(); ++i) {
                if (maps[i].TooShort) continue;
                // The map's bytes as the scan read them are what a short write puts back.
                written[i] =
                    IffWriteBytesInside(slot, maps[i].Chunk, 0, outcome.Bytes.data(), MarkLength, maps[i].Bytes.data());
                if (written[i]) ++outcome.MapsWritten;
                if (options.Tick) options.Tick();
            }
        } catch (...) {
            PutBack(slot, maps, i);
            throw;
        }
    }

    const std::string saved = SavedMessage(request, name);
    for (std::size_t i = 0; i < maps.size(); ++i) {
        report(Messages::FoundPalette, std::nullopt);
        if (maps[i].TooShort || (!options.DryRun && !written[i]))
            report(Messages::MapTooShort(name), std::nullopt);
        else if (!options.DryRun)
            report(saved, TStatusColour::SkyBlue);
    }
    return outcome;
}
