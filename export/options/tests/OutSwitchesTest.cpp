// The module switches: start values, the low byte of a host's Boolean, the
// switches the engine holds (3 and 8) and the DWG writer's switch 10.
#include "export/options/OutSwitches.h"

#include "engine/render/PlotSwitches.h"
#include "engine/roaddata/DovSyuLine.h"
#include "export/options/EngineLink.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

class OutSwitchesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEngineLink({&SetAdjustFontSize, &GetAdjustFontSize, &brelSetCapHeightMode, &brelGetCapHeightMode,
                       &ScreenMMPerPixel});
        ResetOutFlags();
    }
    void TearDown() override {
        ResetOutFlags();
        SetConvTriCirLink({});
        SetDxfOutVTQ(false);
        SetEngineLink({});
    }
};

TEST_F(OutSwitchesTest, StartValues) {
    for (int no : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 255, 256, 257, -1})
        EXPECT_EQ(dovGetFlag(no), 0) << no;
    EXPECT_EQ(dovGetFlag(7), 1);
    EXPECT_DOUBLE_EQ(dovGetKizami(), 0.5);
}

TEST_F(OutSwitchesTest, StoredSwitchesAndUnknownNumbers) {
    for (int no : {1, 2, 4, 5, 6, 9, 256}) {
        dovSetFlag(no, true);
        EXPECT_EQ(dovGetFlag(no), 1) << no;
        dovSetFlag(no, false);
        EXPECT_EQ(dovGetFlag(no), 0) << no;
    }
    dovSetFlag(7, false);
    EXPECT_EQ(dovGetFlag(7), 0);
    dovSetFlag(11, true);
    dovSetFlag(0, true);
    EXPECT_EQ(dovGetFlag(11), 0);
    EXPECT_EQ(dovGetFlag(0), 0);
}

TEST_F(OutSwitchesTest, AdjustFontAndCapHeightAreTheEngines) {
    dovSetFlag(3, true);
    EXPECT_TRUE(GetAdjustFontSize());
    SetAdjustFontSize(false);
    EXPECT_EQ(dovGetFlag(3), 0);

    brelSetCapHeightMode(true);
    EXPECT_EQ(dovGetFlag(8), 1);
    dovSetFlag(8, false);
    EXPECT_FALSE(brelGetCapHeightMode());
}

TEST_F(OutSwitchesTest, SwitchTenGoesToTheDwgWriter) {
    // Without the writer's cell the value is kept here.
    dovSetFlag(10, true);
    EXPECT_EQ(dovGetFlag(10), 1);
    static bool writerValue = false;
    SetConvTriCirLink({[](bool v) { writerValue = v; }, [] { return writerValue; }});
    dovSetFlag(10, true);
    EXPECT_TRUE(writerValue);
    writerValue = false;
    EXPECT_EQ(dovGetFlag(10), 0);
}

TEST_F(OutSwitchesTest, RawTextHeightAndTheDxfOutputMode) {
    // Switch 3 off: raw heights, no factor.
    EXPECT_TRUE(IsRawTextHeight());
    EXPECT_DOUBLE_EQ(AdjustFontFactor(), 1.0);
    dovSetFlag(3, true);
    EXPECT_FALSE(IsRawTextHeight());
    EXPECT_DOUBLE_EQ(AdjustFontFactor(), 0.86);
    dovSetFlag(8, true);
    EXPECT_TRUE(IsRawTextHeight());
    dovSetFlag(8, false);
    dovSetDxfOut_VTQ(true);
    EXPECT_TRUE(IsRawTextHeight());
    EXPECT_DOUBLE_EQ(AdjustFontFactor(), 1.0);
}

TEST_F(OutSwitchesTest, DivisionStepIsTheEngines) {
    dovSetKizami(2.0);
    EXPECT_DOUBLE_EQ(dovGetKizami(), 2.0);
    EXPECT_DOUBLE_EQ(kel::dovGetKizami(), 2.0);
    dovSetKizami(0.5);
}

} // namespace
} // namespace kel
