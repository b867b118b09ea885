// The status line's colours on Windows.
#pragma once

#include <windows.h>

#include "operations/Report.h"

// ButtonFace, like a value outside the enum, takes the system colour, asked for afresh at each
// call.
inline COLORREF StatusColourRef(TStatusColour colour) {
    switch (colour) {
    case TStatusColour::Yellow: return RGB(255, 255, 0);
    case TStatusColour::SkyBlue: return RGB(166, 202, 240);
    case TStatusColour::ButtonFace: break;
    }
    return GetSysColor(COLOR_BTNFACE);
}
