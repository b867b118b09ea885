// Who the program is to the user and to the desktop: the title of its window
// and boxes, the id its desktop entry and icon are installed under, and the
// icon its window shows.
#pragma once

#include <QIcon>

inline constexpr const char* ApplicationTitle = "Palette flags";
inline constexpr const char* DesktopId = "org.paletteflags.PaletteFlags";

QIcon ProgramIcon();
