// The window at 100 %, 150 % and 200 % scaling, as Windows tells it of a
// change of scale: every caption still fits, every control where the table
// puts it.
#include <gtest/gtest.h>

#include "tests/win32/Win32WindowDriver.h"

namespace {

TEST(Win32Scaling, EveryCaptionFitsAndEveryControlScalesWithTheWindow) {
    for (const int dpi : {96, 144, 192}) {
        SCOPED_TRACE(dpi);
        TWin32WindowDriver driver;
        driver.ChangeDpi(dpi);
        ASSERT_EQ(driver.Window().Dpi(), dpi);
        EXPECT_EQ(driver.ClientArea(), (TControlRect{0, 0, FormLayout::ClientWidth, FormLayout::CompactClientHeight}));
        for (const TControlEntry& entry : ControlTable()) {
            SCOPED_TRACE(entry.Name);
            if (!entry.FitsText) {
                EXPECT_EQ(driver.Geometry(entry.Name), entry.Rect);
            }
            if (entry.Caption.empty() || entry.Kind == TControlKind::StatusLine ||
                entry.Kind == TControlKind::ValueEdit)
                continue;
            EXPECT_TRUE(driver.CaptionFits(entry.Name)) << "clips \"" << entry.Caption << "\"";
        }
    }
}

}  // namespace
