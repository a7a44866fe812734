// Test entry point shared by every module's tests: gives the test process
// the environment the tests expect (off-screen Qt, a private settings folder)
// whether it is started by CTest or by hand.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("KEL_CONFIG_HOME", KEL_TEST_CONFIG_HOME, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
