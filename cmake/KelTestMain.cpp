// Test entry point shared by every module's tests: gives the test process
// the environment the tests expect (off-screen Qt, a private settings folder)
// whether it is started by CTest or by hand. The settings folder is the
// process's own, so that test cases run in parallel never share a store.
// A run in which no case passed and none failed (every case skipped, or
// none matched the filter; not a listing) ends with kSkipped, which CTest
// reports as a skip; a failure always ends with gtest's own failing code.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {
constexpr int kSkipped = 77;
} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string own;
    if (!std::getenv("KEL_CONFIG_HOME")) {
        own = std::string(KEL_TEST_CONFIG_HOME) + "/p" + std::to_string(getpid());
        setenv("KEL_CONFIG_HOME", own.c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (rc == 0 && !GTEST_FLAG_GET(list_tests) && run.successful_test_count() == 0 &&
        run.failed_test_count() == 0 && !run.ad_hoc_test_result().Failed())
        rc = kSkipped;
    if (!own.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(own, ec);
    }
    return rc;
}
