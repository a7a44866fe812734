#pragma once
// A plotting context on a recording device: 1000 x 800 pixels for 250 x 200
// millimetres (4 pixels per millimetre), scale 1:1000, world (0, 0) at the
// bottom-left pixel, mathematical axes. A world point (x, y) lands on the
// device at (4x, 799 - 4y).
#include "platform/gdi/RecordingDevice.h"
#include "plot/Plotan.h"
#include "plot/internal/MgrInternal.h"

#include <gtest/gtest.h>

namespace kel::test {

class PlotFixture : public ::testing::Test {
protected:
    void SetUp() override {
        mgrInitClipRect();
        mgrSetMgrOrg(0, 0);
        mgrSetDotSize(1);
        mgrSetMMLineWidthMode(0);
        ASSERT_EQ(mgrInit(&ctl, &dev), -1);
        mgrSetVVPort(&ctl, 1000, 800);
        mgrSetVVSize(&ctl, 250, 200);
        mgrSetScale(&ctl, 1000);
        mgrSetV0Point(&ctl, 0, 0, 0, 0, 0);
        mgrSetVPort(&ctl, 0, 0, 1000, 800);
    }
    void TearDown() override {
        mgrInitClipRect();
        mgrSetMgrOrg(0, 0);
        mgrSetDotSize(1);
        mgrSetMMLineWidthMode(0);
    }
    static gdi::TGdiPoint Dev(double x, double y) {
        return {static_cast<std::int32_t>(4 * x), static_cast<std::int32_t>(799 - 4 * y)};
    }
    gdi::TRecordingDevice dev{1000, 800};
    TMgrCtrl ctl{};
};

} // namespace kel::test
