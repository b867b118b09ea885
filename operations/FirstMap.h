// What a file's first colour map holds: the one model that the window's
// Open and the command line's show, set and batch tell.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "iff/IffReader.h"
#include "marking/PaletteMark.h"
#include "operations/MarkingOps.h"

enum class TFirstMapKind {
    NoPalette,  // no "PAL " FORM, or no colour map after it
    TooShort,   // fewer than three bytes: no marking can be read from it
    Marking,    // three bytes, marked or not
    Error,      // the file could not be read
};

struct TFirstMap {
    TFirstMapKind Kind = TFirstMapKind::NoPalette;
    TMarkBytes Bytes{};    // when Marking
    TPaletteMark Mark;     // decoded from Bytes when Marking
    std::size_t Maps = 0;  // the colour maps the reading met
    std::string Error;     // when Error: why
    // Damage met after the colour maps found; the first one is read all
    // the same, since the renderer reads it.
    std::string Damage;

    // True when the file could not be read to its end.
    bool Failed() const { return Kind == TFirstMapKind::Error || !Damage.empty(); }
};

TFirstMap FirstMapOf(const TPaletteSurvey& survey);
TFirstMap FirstMapOfError(const std::string& error);
// The first map once `bytes` went into the colour maps: one too short, or
// none, stays as it was.
TFirstMap FirstMapWith(const TFirstMap& before, const TMarkBytes& bytes);

// Reads up to the first colour map only. ReadOnly lets a file nobody may
// write be looked at.
TFirstMap ReadFirstMap(const std::string& name, TIffAccess access = TIffAccess::ReadWrite);
// The marking of the first colour map; nullopt when the file holds no
// palette or its first colour map is too short to hold a marking.
std::optional<TPaletteMark> ReadFileMark(const std::string& name);
