// Who the program is to the user and to the desktop: the title of its window
// and boxes, and the id its desktop entry and icon are installed under.
#pragma once

inline constexpr const char* ApplicationTitle = "Palette flags";
inline constexpr const char* DesktopId = "org.paletteflags.PaletteFlags";
