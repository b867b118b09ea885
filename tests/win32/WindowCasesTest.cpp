// The window cases every front end shares, run on the Win32 window.
#include <gtest/gtest.h>

#include "tests/cases/WindowCase.h"
#include "tests/win32/Win32WindowDriver.h"

namespace {

class Win32WindowCases : public testing::TestWithParam<TWindowCase> {};

TEST_P(Win32WindowCases, Run) {
    TWin32WindowDriver driver;
    TWindowCaseRun run(driver);
    GetParam().Run(run);
    // Every box a case caused must have been looked at.
    EXPECT_FALSE(driver.BoxesLeft()) << "unexpected box: " << driver.TakeBoxes().front().Text;
}

INSTANTIATE_TEST_SUITE_P(Cases, Win32WindowCases, testing::ValuesIn(WindowCases()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
