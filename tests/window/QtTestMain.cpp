// The Qt test executables need one QApplication for the whole run, and a
// state folder of their own for the window's undo journals.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/StateHome.h"

int main(int argc, char* argv[]) {
    const TPrivateStateHome state;
    // The offscreen platform also when the test list is read at build time.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
