/*
 * Checks the nested debug timers, the floating-point state helpers and the errors raised for a
 * missing library or entry. The timer tests run on a fixture whose sink collects the texts and
 * whose tick source returns a counter moved by hand, so elapsed times are exact. The sink, the
 * tick source and the load failure handler outlive a single test: their setters return the
 * previous value, which is put back at the end.
 */
#include "core/base/DebugOutput.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

using namespace kel;

namespace {

// Captures the debug texts and drives the timers from a fake clock.
class DebugTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldSink_ = SetDebugSink([this](const std::string& s) { lines_.push_back(s); });
        oldTicks_ = SetDebugTickSource([this] { return now_; });
    }
    void TearDown() override {
        // A failed assertion can leave timers running. They are ended while the fixture's sink and
        // clock are still installed, so the next test starts at depth zero.
        while (DebugTimerDepth() > 0)
            DebugTimeEnd("");
        SetDebugSink(oldSink_);
        SetDebugTickSource(oldTicks_);
    }
    std::vector<std::string> lines_;
    uint32_t now_ = 1000;
    TDebugSink oldSink_;
    TDebugTickSource oldTicks_;
};

} // namespace

TEST_F(DebugTimerTest, EndingWithoutARunningTimerDoesNothing) {
    DebugTimeEndFmt("nothing %.0n");
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(DebugTimerDepth(), 0u);
}

TEST_F(DebugTimerTest, NestedTimersArePrefixedAndLeaveTheStackEmpty) {
    DebugTimeStart("outer");
    now_ += 5;
    DebugTimeStart("inner");
    now_ += 1234;
    DebugTimeEndFmt("inner done");
    now_ += 10;
    DebugTimeEndFmt("outer took %.0n ms");
    ASSERT_EQ(lines_.size(), 4u);
    EXPECT_EQ(lines_[0], "outer: Start!!");
    EXPECT_EQ(lines_[1], "-inner: Start!!");
    // The text has no number field, so the elapsed ticks are appended: 2239 - 1005 = 1,234. The
    // dash stands for the one timer still running around it.
    EXPECT_EQ(lines_[2], "-inner done(1,234[m秒])");
    // Here the field takes the value in place and no suffix follows: 2249 - 1000 = 1,249.
    EXPECT_EQ(lines_[3], "outer took 1,249 ms");
    EXPECT_EQ(DebugTimerDepth(), 0u);
}

TEST_F(DebugTimerTest, AnUnlabelledTimerSaysNothingAtStart) {
    DebugTimerStart();
    EXPECT_TRUE(lines_.empty());
    now_ += 7;
    DebugTimeEnd("t=%.0n, 100%%");
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0], "t=7, 100%");
}

TEST_F(DebugTimerTest, TheTickCounterMayWrap) {
    now_ = 0xFFFFFFF0u;
    DebugTimerStart();
    now_ = 0x10;
    DebugTimeEnd("%.0n");
    ASSERT_EQ(lines_.size(), 1u);
    // Unsigned subtraction modulo 2^32: 0x10 - 0xFFFFFFF0 = 16 + 16 = 32.
    EXPECT_EQ(lines_[0], "32");
}

TEST(DebugOutput, WithoutASinkNothingHappens) {
    auto old = SetDebugSink(nullptr);
    DebugWrite("x");
    DebugOutput("y");
    DebugWriteFmt("%d", 1);
    DebugNop();
    SetDebugSink(old);
}

TEST(FloatingPoint, ClearFpuExceptionsClearsPendingFlags) {
    // The volatile operands keep the division at run time; a folded constant would raise no flag.
    volatile double zero = 0.0;
    volatile double r = 1.0 / zero;
    (void)r;
    ASSERT_TRUE(std::fetestexcept(FE_DIVBYZERO));
    ClearFpuExceptions();
    EXPECT_FALSE(std::fetestexcept(FE_ALL_EXCEPT));
}

TEST(FloatingPoint, ResetRestoresRoundingToNearest) {
    std::fesetround(FE_UPWARD);
    InstallFpuResetHook();
    ResetFpu();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    volatile double x = 2.5;
    // A tie goes to the even neighbour under round-to-nearest; the upward mode set above would
    // give 3.
    EXPECT_EQ(std::nearbyint(x), 2.0);
}

TEST(LoadFailures, AMissingLibraryIsShownAndRaised) {
    std::vector<std::string> shown;
    auto old = SetLoadFailureMessageHandler([&](const std::string& s) { shown.push_back(s); });
    try {
        LoadLibraryChecked("/nonexistent/libnothing.so");
        ADD_FAILURE() << "no exception";
    } catch (const ELoadLibrary& e) {
        EXPECT_STREQ(e.what(), "Could not load [/nonexistent/libnothing.so].");
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Could not load [/nonexistent/libnothing.so].");
    // A name without a folder is never looked up on the search path.
    EXPECT_THROW(LoadLibraryChecked("libc.so.6"), ELoadLibrary);
    SetLoadFailureMessageHandler(old);
}

TEST(LoadFailures, AMissingEntryRaisesWithBothNamesAndNoMessage) {
    std::vector<std::string> shown;
    auto old = SetLoadFailureMessageHandler([&](const std::string& s) { shown.push_back(s); });
    try {
        DelayLoadFailureHook(dliFailGetProc, TDelayLoadInfo{"libgdal.so", true, "GDALOpenEx", 0});
        ADD_FAILURE();
    } catch (const EGetProcAddress& e) {
        EXPECT_STREQ(e.what(), "Could not load [GDALOpenEx] from [libgdal.so].");
    }
    try {
        // With the by-name flag false, the message carries the ordinal 17 instead of a name.
        DelayLoadFailureHook(dliFailGetProc, TDelayLoadInfo{"x.so", false, "", 17});
        ADD_FAILURE();
    } catch (const EGetProcAddress& e) {
        EXPECT_STREQ(e.what(), "Could not load index [17] from [x.so].");
    }
    // A notification code other than a failure passes through without an exception.
    EXPECT_NO_THROW(DelayLoadFailureHook(1, TDelayLoadInfo{"x.so", true, "f", 0}));
    EXPECT_TRUE(shown.empty());
    SetLoadFailureMessageHandler(old);
}
