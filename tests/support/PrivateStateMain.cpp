// GoogleTest's main, with a state folder of this run's own for the undo
// journals the window writes (StateHome.h).
#include <gtest/gtest.h>

#include "tests/support/StateHome.h"

int main(int argc, char* argv[]) {
    const TPrivateStateHome state;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
