/*
 * Reduces a palette survey, or an error, to one TFirstMap that tells what the first colour map
 * holds. ReadFirstMap surveys a file and passes the result to FirstMapOf, and ReadFileMark narrows
 * that to the marking alone.
 */
#include "operations/FirstMap.h"

namespace {

// Sets kind, bytes and decoded mark together, so that Mark cannot disagree with Bytes.
void SetBytes(TFirstMap& first, const TMarkBytes& bytes) {
    first.Kind = TFirstMapKind::Marking;
    first.Bytes = bytes;
    first.Mark = DecodeMark(bytes[0], bytes[1], bytes[2]);
}

}  // namespace

TFirstMap FirstMapOf(const TPaletteSurvey& survey) {
    TFirstMap first;
    first.Maps = survey.Maps.size();
    first.Damage = survey.Damage;
    // The kind stays NoPalette here, with any damage text already copied.
    if (!survey.Found()) return first;
    const TColourMap& map = survey.Maps.front();
    if (map.TooShort)
        first.Kind = TFirstMapKind::TooShort;
    else
        SetBytes(first, map.Bytes);
    return first;
}

TFirstMap FirstMapOfError(const std::string& error) {
    TFirstMap first;
    first.Kind = TFirstMapKind::Error;
    first.Error = error;
    return first;
}

TFirstMap FirstMapWith(const TFirstMap& before, const TMarkBytes& bytes) {
    TFirstMap after = before;
    if (before.Kind == TFirstMapKind::Marking) SetBytes(after, bytes);
    return after;
}

TFirstMap ReadFirstMap(const std::string& name, TIffAccess access) { return FirstMapOf(SurveyFirstMap(name, access)); }

std::optional<TPaletteMark> ReadFileMark(const std::string& name) {
    const TFirstMap first = ReadFirstMap(name);
    if (first.Kind != TFirstMapKind::Marking) return std::nullopt;
    return first.Mark;
}
