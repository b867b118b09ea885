// Reading a palette file's marking and writing the window's marking into it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "marking/PaletteMark.h"
#include "operations/FlagAction.h"

// The marking of the first colour map after the first "PAL " FORM; nullopt
// when the file holds no such palette.
std::optional<TPaletteMark> ReadFileMark(const std::string& name);

// Writes the marking that controls() describes into every colour map after
// the file's first "PAL " FORM, reporting each step. controls() is asked
// afresh for each colour map.
void SaveFileMarks(const std::string& name, const std::function<TFlagControlsState()>& controls,
                   const TReportStatus& report);
