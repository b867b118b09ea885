#include "operations/MarkingOps.h"

#include <cstdint>

#include "iff/IffReader.h"
#include "operations/IntegerText.h"

namespace {

constexpr TChunkId PaletteFormType = ChunkId("PAL ");
constexpr TChunkId ColourMapId = ChunkId("CMAP");
constexpr std::int32_t FormHeaderLen = 12;
constexpr std::int32_t ChunkHeaderLen = 8;
constexpr std::int32_t MarkLength = 3;

struct TPlannedWrite {
    TMarkBytes Bytes;
    std::string SavedMessage;
};

// The bytes the controls ask for, and the message that follows their write.
// Value texts are converted here, so a bad one fails before anything is written.
TPlannedWrite PlanWrite(const std::string& name, const TFlagControlsState& controls) {
    switch (controls.Action) {
    case TFlagAction::faHiRes: return {EncodeMark(TMarkKind::mkHiRes, 0, 0), "File Saved."};
    case TFlagAction::faEffectFlags:
        return {EncodeMark(TMarkKind::mkEffect, controls.EffectFlags, ParseInteger(controls.EffectValueText)),
                "File Saved."};
    case TFlagAction::faTextureFlags: break;
    }
    return {EncodeMark(TMarkKind::mkTexture, controls.TextureFlags, ParseInteger(controls.TextureValueText)),
            name + ": File Saved."};
}

}  // namespace

std::optional<TPaletteMark> ReadFileMark(const std::string& name) {
    const TIffSlotGuard guard(name);
    const int slot = guard.Slot();
    IffRewind(slot);

    TIffChunk chunk;
    if (!IffFindChunkKind(slot, chunk, PaletteFormType, FormHeaderLen)) return std::nullopt;
    if (!IffFindChunkKind(slot, chunk, ColourMapId, ChunkHeaderLen)) return std::nullopt;

    // A byte past the end of the file reads as -1, kept as 0xFF.
    const auto byteAt = [&](std::int32_t index) {
        return static_cast<std::uint8_t>(IffReadByte(slot, chunk, index) & 0xFF);
    };
    const std::uint8_t m = byteAt(0);
    const std::uint8_t h = byteAt(1);
    const std::uint8_t l = byteAt(2);
    return DecodeMark(m, h, l);
}

void SaveFileMarks(const std::string& name, const std::function<TFlagControlsState()>& controls,
                   const TReportStatus& report) {
    const TIffSlotGuard guard(name);
    const int slot = guard.Slot();
    IffRewind(slot);
    bool found = false;

    report("Enter save function.", std::nullopt);

    TIffChunk chunk;
    // The scan is flat: once the first palette FORM is found, the inner loop
    // meets every colour map to the end of the file.
    while (IffFindChunkKind(slot, chunk, PaletteFormType, FormHeaderLen)) {
        while (IffFindChunkKind(slot, chunk, ColourMapId, ChunkHeaderLen)) {
            report("Found palette chunk.", std::nullopt);
            found = true;

            const TPlannedWrite write = PlanWrite(name, controls());
            // One write of all three bytes, and only inside the colour map and
            // the file: a map is never left half-marked nor the file grown.
            const bool written =
                chunk.Size >= MarkLength && IffWriteBytesInside(slot, chunk, 0, write.Bytes.data(), MarkLength);
            if (written)
                report(write.SavedMessage, TStatusColour::SkyBlue);
            else
                report(name + ": Colour map too short, left alone.", std::nullopt);
        }
    }

    if (!found) report("No palette found.", std::nullopt);
}
