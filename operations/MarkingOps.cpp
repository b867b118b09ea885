#include "operations/MarkingOps.h"

#include <cstdint>
#include <exception>

#include "iff/FileLayer.h"
#include "iff/IffErrors.h"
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

// The errors that tell the file's bytes are not a well-formed IFF file, as
// opposed to a file that cannot be read.
bool IsDamage(const std::exception& e) {
    if (const auto* io = dynamic_cast<const EInOutError*>(&e)) return io->ErrorCode() == IoReadBeyondEnd;
    return dynamic_cast<const EIffReader_ErrorInChunk*>(&e) || dynamic_cast<const EIffReader_ErrorInForm*>(&e) ||
           dynamic_cast<const EIffReader_OffsetOutOfRange*>(&e);
}

// The scan is flat: once the first palette FORM is found, the inner loop
// meets every colour map to the end of the file.
TPaletteSurvey SurveySlot(int slot, const TProgressTick& tick, TOnDamage onDamage) {
    IffRewind(slot);
    TPaletteSurvey survey;
    TIffChunk chunk;
    try {
        while (IffFindChunkKind(slot, chunk, PaletteFormType, FormHeaderLen)) {
            while (IffFindChunkKind(slot, chunk, ColourMapId, ChunkHeaderLen)) {
                survey.Maps.push_back(ReadColourMap(slot, chunk));
                if (tick) tick();
            }
        }
    } catch (const std::exception& e) {
        if (onDamage == TOnDamage::Raise || survey.Maps.empty() || !IsDamage(e)) throw;
        survey.Damage = e.what();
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

TPaletteSurvey SurveyFile(const std::string& name, const TProgressTick& tick, TIffAccess access, TOnDamage onDamage) {
    const TIffSlotGuard guard(name, access);
    return SurveySlot(guard.Slot(), tick, onDamage);
}

TSaveOutcome SaveFileMarks(const std::string& name, const TMarkRequest& request, const TReportStatus& report,
                           const TSaveOptions& options) {
    // A dry run writes nothing, so it can look at a file nobody may write.
    const TIffSlotGuard guard(name, options.DryRun ? TIffAccess::ReadOnly : TIffAccess::ReadWrite);
    const int slot = guard.Slot();
    report(Messages::EnterSave, std::nullopt);

    TSaveOutcome outcome;
    // Damage anywhere refuses the file: no map is written unless all can be.
    outcome.Before = SurveySlot(slot, options.Tick, TOnDamage::Raise);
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
