#pragma once
// The files of a ramp with a nose at its start on the main route (branch
// point at 100, nose point at 300; see the route caches' test files), in a
// folder of the test's own: main.ARA and ramp.ARA with its .AR1.
#include "viewer/routecache/tests/RampFiles.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kel::test {

struct TRampNoseFiles {
    std::string Dir, MainFile, RampFile;
};

// Writes the files under KEL_TEST_OUTPUT_DIR/<prefix><test name>; call it
// through ASSERT_NO_FATAL_FAILURE.
inline void WriteRampNoseFiles(RoadFixture& road, const std::string& prefix, TRampNoseFiles& f) {
    f.Dir = std::string(KEL_TEST_OUTPUT_DIR) + "/" + prefix +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(f.Dir);
    std::filesystem::create_directories(f.Dir);
    f.MainFile = f.Dir + "/main.ARA";
    f.RampFile = f.Dir + "/ramp.ARA";
    road.AddArea(0, {{16, 3.5, 2.0, 0.0}}, {{16, 3.5, 2.0, 0.0}});
    ASSERT_TRUE(WriteRouteFiles(road, f.MainFile, 0, 1));
    ASSERT_TRUE(WriteRouteFiles(road, f.RampFile, 10, 1));
    TTeskAR1 a;
    SetStartNose(a, f.MainFile);
    a.AR1HDATA.OfkIdx = 0;
    a.AR1HDATA.JsfIdx = 0;
    a.AR1HDATA.NOSEH[0].jsfIdx = 0;
    a.AR1HDATA.NOSEH[0].ofkidx = 0;
    a.AR1HDATA.NOSEH[0].mode1 = 2;
    a.NoseHei[0].Mode = 1;
    ASSERT_TRUE(WriteAR1File(f.RampFile, a));
}

} // namespace kel::test
