// What a handler raises stops in the window procedure: it is told in the
// error box, no exception passes through Windows' message dispatch, and the
// window goes on.
#include <gtest/gtest.h>

#include "tests/support/IffBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/win32/Win32WindowDriver.h"

namespace {

TEST(Win32HandlerGuard, AHandlerThatRaisesShowsTheErrorBoxAndTheWindowLivesOn) {
    TWin32WindowDriver driver;
    TempDir dir;
    // Open fails, and the form's own error box cannot be shown: that raises
    // out of the click's handler, past the form.
    driver.Dialogs().FailingBoxes = 1;
    driver.NextFile(dir.PathOf("missing.pal"));
    EXPECT_NO_THROW(driver.Click("ButtonOpen"));
    const std::vector<TShownBox> shown = driver.TakeBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Title, "Palette flags");
    EXPECT_EQ(shown[0].Text, "The box could not be shown.");
    EXPECT_EQ(shown[0].Icon, TBoxIcon::Critical);

    ASSERT_TRUE(IsWindow(driver.Window().Handle()));
    driver.NextFile(dir.Write("texture.pal", PaletteFile(0x5F, 0x30, 0x2A)));
    driver.Click("ButtonOpen");
    EXPECT_EQ(driver.Text("EditKestraneHacked"), "Texture hack set !");
    EXPECT_FALSE(driver.BoxesLeft());
}

}  // namespace
