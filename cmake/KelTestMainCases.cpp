// Cases for the shared test entry point's exit codes (run by
// scripts/check-test-exit-codes): one that passes, one that skips and one
// that fails only when asked to, so that every outcome can be run alone.
#include <gtest/gtest.h>

#include <cstdlib>

TEST(MainCases, Passes) {
    EXPECT_EQ(1 + 1, 2);
}

TEST(MainCases, Skips) {
    GTEST_SKIP() << "skipped on purpose";
}

TEST(MainCases, FailsWhenAsked) {
    if (!std::getenv("KEL_MAIN_CASES_FAIL"))
        GTEST_SKIP() << "not asked to fail";
    ADD_FAILURE() << "failed on purpose";
}
