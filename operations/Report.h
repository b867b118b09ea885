// How the operations report each step: a message for the status line and the
// log, with an optional colour for the status line.
#pragma once

#include <functional>
#include <optional>
#include <string>

enum class TStatusColour { Yellow, SkyBlue, ButtonFace };

// An empty one hears nothing, and no line is composed for it.
using TReportStatus = std::function<void(const std::string& text, std::optional<TStatusColour> colour)>;
