// What the command line tells about one file: its first colour map's marking
// (or why there is none), as a line of text or as a JSON object.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "marking/PaletteMark.h"
#include "operations/FirstMap.h"
#include "operations/MarkingOps.h"

struct TFileView {
    std::string File;
    TFirstMap First;
};

TFileView ViewOfSurvey(const std::string& file, const TPaletteSurvey& survey);
TFileView ViewOfError(const std::string& file, const std::string& error);
// The file after `bytes` went into its colour maps.
TFileView ViewWith(const TFileView& before, const TMarkBytes& bytes);

// "texture, flags 1 2, value 42", "hi-res", "not marked", "no palette", ...
std::string Describe(const TFileView& view);
// The line `show` prints: "<file>: <description>", the window's message for a
// colour map too short, or "<file>: error: <message>"; damage after the
// colour maps found follows as "; damaged after it: <message>". Names are
// quoted as QuotedName does.
std::string ShowLine(const TFileView& view);
// "<file>: error: <message>", the name quoted, the message's control
// characters escaped.
std::string ErrorLine(const std::string& file, const std::string& error);

// Keys file, kind, flags, value, bytes, maps, error; file_bytes after file,
// the name's bytes in base64, when the name is not UTF-8 (and so file holds
// U+FFFD in place of some of them).
nlohmann::ordered_json ToJson(const TFileView& view);
// One line of JSON; bytes of a name that are not UTF-8 become U+FFFD.
std::string JsonLine(const nlohmann::ordered_json& object);
