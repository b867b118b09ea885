#include "operations/MarkingOps.h"

#include <cstdint>
#include <exception>

#include "iff/FileLayer.h"
#include "iff/IffErrors.h"
#include "operations/Messages.h"
#include "operations/StopRequest.h"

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
// meets every colour map to the end of the file. Nothing is written yet, so
// a stop request ends it at once.
TPaletteSurvey SurveySlot(int slot, const TProgressTick& tick, TOnDamage onDamage) {
    IffRewind(slot);
    TPaletteSurvey survey;
    TIffChunk chunk;
    ThrowIfStopRequested();
    try {
        while (IffFindChunkKind(slot, chunk, PaletteFormType, FormHeaderLen)) {
            while (IffFindChunkKind(slot, chunk, ColourMapId, ChunkHeaderLen)) {
                survey.Maps.push_back(ReadColourMap(slot, chunk));
                if (tick) tick();
                ThrowIfStopRequested();
            }
        }
    } catch (const std::exception& e) {
        if (onDamage == TOnDamage::Raise || survey.Maps.empty() || !IsDamage(e)) throw;
        survey.Damage = e.what();
    }
    return survey;
}

// Puts the maps written back as they were found, where they still hold
// what was written; what cannot be put back is left, since the error that
// led here is raised all the same.
void PutBack(int slot, const std::vector<TColourMap>& maps, const std::vector<bool>& written,
             const TMarkBytes& bytes) noexcept {
    for (std::size_t i = 0; i < maps.size(); ++i) {
        if (!written[i]) continue;
        try {
            IffPutBackBytes(slot, maps[i].Chunk, bytes.data(), maps[i].Bytes.data(), MarkLength);
        } catch (...) {}
    }
}

// True when a map can hold a marking and each that can holds `bytes`.
bool HoldsMarkingAlready(const std::vector<TColourMap>& maps, const TMarkBytes& bytes) {
    bool any = false;
    for (const TColourMap& map : maps) {
        if (map.TooShort) continue;
        if (map.Bytes != bytes) return false;
        any = true;
    }
    return any;
}

TWritePlan PlanOf(const std::string& name, int slot, const std::vector<TColourMap>& maps, const TMarkBytes& bytes) {
    TWritePlan plan{name, IffSlotIdentity(slot), {}};
    plan.Writes.reserve(maps.size());
    for (const TColourMap& map : maps)
        if (!map.TooShort)
            plan.Writes.push_back({std::int64_t{map.Chunk.Offset} + map.Chunk.HeaderLen, map.Bytes, bytes});
    return plan;
}

}  // namespace

TPaletteSurvey SurveyFirstMap(const std::string& name, TIffAccess access) {
    const TIffSlotGuard guard(name, TIffSlotGuard::THeld{access});
    const int slot = guard.Slot();
    IffRewind(slot);

    TPaletteSurvey survey;
    TIffChunk chunk;
    if (IffFindChunkKind(slot, chunk, PaletteFormType, FormHeaderLen) &&
        IffFindChunkKind(slot, chunk, ColourMapId, ChunkHeaderLen))
        survey.Maps.push_back(ReadColourMap(slot, chunk));
    return survey;
}

TPaletteSurvey SurveyFile(const std::string& name, const TProgressTick& tick, TIffAccess access, TOnDamage onDamage) {
    const TIffSlotGuard guard(name, TIffSlotGuard::THeld{access});
    return SurveySlot(guard.Slot(), tick, onDamage);
}

TPaletteSurvey SurveyFile(const std::string& name, TFile file, const TProgressTick& tick, TOnDamage onDamage) {
    const TIffSlotGuard guard(name, std::move(file));
    return SurveySlot(guard.Slot(), tick, onDamage);
}

TSaveOutcome SaveFileMarks(const std::string& name, const TMarkRequest& asked, const TReportStatus& report,
                           const TSaveOptions& options) {
    // A dry run writes nothing, so it can look at a file nobody may write.
    const TIffSlotGuard guard(name, TIffSlotGuard::THeld{options.DryRun ? TIffAccess::ReadOnly : TIffAccess::ReadWrite,
                                                         options.Looked ? &*options.Looked : nullptr});
    const int slot = guard.Slot();
    if (report) report(Messages::EnterSave, std::nullopt);

    TSaveOutcome outcome;
    // Damage anywhere refuses the file: no map is written unless all can be.
    outcome.Before = SurveySlot(slot, options.Tick, TOnDamage::Raise);
    const std::vector<TColourMap>& maps = outcome.Before.Maps;
    if (maps.empty()) {
        if (report) report(Messages::NoPalette, std::nullopt);
        return outcome;
    }
    // A request refused, or a value out of range, fails here, before anything is written.
    const TMarkRequest request = options.RequestFromFirstMap ? options.RequestFromFirstMap(maps.front()) : asked;
    outcome.Bytes = EncodeRequest(request);

    outcome.Unchanged = HoldsMarkingAlready(maps, outcome.Bytes);

    std::vector<bool> written(maps.size(), false);
    // The last point where a stop leaves the file as it was; from here on the
    // writes, or their putting back, run to their end whatever is requested.
    ThrowIfStopRequested();
    if (!options.DryRun && !outcome.Unchanged) {
        if (options.BeforeWrite) options.BeforeWrite(PlanOf(name, slot, maps, outcome.Bytes));
        std::size_t i = 0;
        try {
            for (; i < maps.size(); ++i) {
                if (maps[i].TooShort) continue;
                // Only over the map's header and bytes as the scan read them.
                written[i] =
                    IffWriteBytesOver(slot, maps[i].Chunk, maps[i].Bytes.data(), outcome.Bytes.data(), MarkLength);
                if (written[i]) ++outcome.MapsWritten;
                if (options.Tick) options.Tick();
            }
        } catch (...) {
            PutBack(slot, maps, written, outcome.Bytes);
            throw;
        }
    }

    if (!report) return outcome;
    const std::string saved = SavedMessage(request, name);
    for (std::size_t i = 0; i < maps.size(); ++i) {
        report(Messages::FoundPalette, std::nullopt);
        // A map that held the bytes already is saved as the window tells it.
        if (maps[i].TooShort || (!options.DryRun && !outcome.Unchanged && !written[i]))
            report(Messages::MapTooShort(name), std::nullopt);
        else if (!options.DryRun)
            report(saved, TStatusColour::SkyBlue);
    }
    return outcome;
}
