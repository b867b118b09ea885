// The window cases every front end shares, run on the Qt window.
#include <gtest/gtest.h>

#include "tests/cases/WindowCase.h"
#include "tests/window/QtWindowDriver.h"

namespace {

class QtWindowCases : public testing::TestWithParam<TWindowCase> {};

TEST_P(QtWindowCases, Run) {
    TQtWindowDriver driver;
    TWindowCaseRun run(driver);
    GetParam().Run(run);
    // Every box a case caused must have been looked at.
    EXPECT_FALSE(driver.BoxesLeft()) << "unexpected box: " << driver.TakeBoxes().front().Text;
}

INSTANTIATE_TEST_SUITE_P(Cases, QtWindowCases, testing::ValuesIn(WindowCases()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
