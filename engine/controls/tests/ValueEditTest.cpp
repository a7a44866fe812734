#include "engine/controls/ValueEdit.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace kel;

namespace {
double Deg(double d) {
    return d * std::numbers::pi / 180.0;
}
} // namespace

TEST(ValueEdit, LimitsApplyToTypedTextAndSwitchOffWhenEqual) {
    TDblEditCore e;
    e.EditStyle().SetSKeta(3);
    e.SetMax(10);
    e.SetMin(0);
    e.CommitText("12.34", true);
    EXPECT_EQ(e.Value(), 10.0);
    EXPECT_EQ(e.DisplayText(false), "10.000");
    TDblEditCore free;
    free.EditStyle().SetSKeta(3);
    free.CommitText("12.34", true);
    EXPECT_DOUBLE_EQ(free.Value(), 12.34);
    // Max below Min drags Min along; with Max == Min limiting is off.
    e.SetMax(-5);
    EXPECT_EQ(e.Min(), -5.0);
    EXPECT_EQ(e.Value(), 10.0); // limits equal: off, the value stays
    e.CommitText("3", true);
    EXPECT_EQ(e.Value(), 3.0);
}

TEST(ValueEdit, OnChangedFiresOncePerChangeWithTheOldValue) {
    TDblEditCore e;
    std::vector<double> olds;
    e.OnChanged = [&](double old) { olds.push_back(old); };
    e.SetValue(5);
    e.SetValue(5);
    e.CommitText("5", true);
    EXPECT_EQ(olds, (std::vector<double>{0.0}));
    e.SetValue(7);
    EXPECT_EQ(olds, (std::vector<double>{0.0, 5.0}));
}

TEST(ValueEdit, ValueIsRoundedToTheShownDecimalsButNotToTheFieldWidth) {
    TDblEditCore e;
    e.EditStyle().SetSKeta(2);
    e.SetValue(1.006);
    EXPECT_DOUBLE_EQ(e.Value(), 1.01);
    e.SetValue(1e10);
    // Too wide for a 4-digit field: shown empty, yet the value stays.
    EXPECT_EQ(e.DisplayText(false, 4), "");
    EXPECT_EQ(e.Value(), 1e10);
    EXPECT_EQ(e.IntValue(), 2147483647);
    e.SetValue(-1e10);
    EXPECT_EQ(e.IntValue(), -2147483647 - 1);
    e.EditStyle().SetSKeta(1);
    e.SetValue(2.5);
    EXPECT_EQ(e.IntValue(), 2);
    e.SetValue(3.5);
    EXPECT_EQ(e.IntValue(), 4);
}

TEST(ValueEdit, EditingFormHasNoSeparatorsOrPlusSign) {
    TDblEditCore e;
    e.EditStyle().SetKamma(esKamma);
    e.EditStyle().SetSign(esSigned);
    e.EditStyle().SetSKeta(1);
    e.SetValue(12345.6);
    EXPECT_EQ(e.DisplayText(false), "+12,345.6");
    EXPECT_EQ(e.DisplayText(true), "12345.6");
    e.CommitText("+12,000.5", false); // the full form reads back
    EXPECT_DOUBLE_EQ(e.Value(), 12000.5);
}

TEST(ValueEdit, BlankableEditStaysBlankOthersShowZero) {
    TDblEditCore blank;
    blank.SetCanSpaceOnly(true);
    blank.SetValue(4);
    blank.CommitText("  ", true);
    EXPECT_TRUE(blank.IsBlank());
    EXPECT_EQ(blank.DisplayText(false), "");
    EXPECT_EQ(blank.Value(), 0.0);
    TDblEditCore normal;
    normal.SetValue(4);
    normal.SetText("");
    EXPECT_FALSE(normal.IsBlank());
    EXPECT_EQ(normal.DisplayText(false), "0");
    normal.CommitText("abc", true); // unreadable: 0, no message
    EXPECT_EQ(normal.Value(), 0.0);
}

TEST(ValueEdit, AngleShowsFullFormUnfocusedAndPlainFormWhileEditing) {
    TDegEditCore e;
    e.EditStyle().SetDegStyle(esKjDMS);
    e.EditStyle().SetSKeta(1);
    e.SetValue(Deg(12 + 5 / 60.0 + 9.5 / 3600.0));
    EXPECT_EQ(e.DisplayText(false), "12度05分09.5秒");
    EXPECT_EQ(e.DisplayText(true), "12-05-09.5");
    e.CommitText("12-30", true);
    EXPECT_NEAR(e.Value(), Deg(12.5), 1e-12);
    EXPECT_EQ(TDegEditCore::EditingDegStyle(esDpDD), esDpDD);
    EXPECT_EQ(TDegEditCore::EditingDegStyle(esSymDMS), esDMS);
}

TEST(ValueEdit, StationWithBreakBothWays) {
    TStaEditCore e;
    e.EditStyle().SetSKeta(0);
    e.EditStyle().SetStaStyle(esDouro);
    e.EditStyle().SetPitch(20);
    e.BreakSta().SetCount(1);
    e.BreakSta().SetBrkDat(0, {100.0, 150.0});
    e.SetValue(120);
    EXPECT_EQ(e.DisplayText(false), "8+10");
    e.CommitText("8+10", true);
    EXPECT_DOUBLE_EQ(e.Value(), 120.0);
    EXPECT_DOUBLE_EQ(e.PeekText("8+10", false), 120.0);
}

TEST(ValueEdit, PasteAndSpinHelpers) {
    EXPECT_EQ(FirstPasteCell("a\tb\r\nc"), "a");
    EXPECT_EQ(FirstPasteCell("12.5\r\n3"), "12.5");
    EXPECT_EQ(FirstPasteCell("x\ny"), "x");
    EXPECT_EQ(FirstPasteCell("plain"), "plain");
    EXPECT_EQ(SpinIncrement(0.5, 0), 1.0);
    EXPECT_EQ(SpinIncrement(0.5, 2), 0.5);
    EXPECT_DOUBLE_EQ(SpinIncrement(0.001, 2), 0.01);
}

TEST(ValueEdit, BreakDataRoundTripAndShortData) {
    TBreakSta b;
    b.SetCount(2);
    b.SetBrkDat(0, {100.0, 150.0});
    b.SetBrkDat(1, {300.5, 280.25});
    std::vector<uint8_t> data = WriteBreakData(b);
    ASSERT_EQ(data.size(), 32u);
    TBreakSta r;
    ReadBreakData(r, data, 2);
    TdatBrk d{};
    r.GetBrkDat(1, d);
    EXPECT_EQ(d, (TdatBrk{300.5, 280.25}));
    // Every truncation is refused and leaves the table as it was.
    for (std::size_t cut = 0; cut < data.size(); ++cut) {
        std::vector<uint8_t> part(data.begin(), data.begin() + cut);
        EXPECT_THROW(ReadBreakData(r, part, 2), EReadError) << cut;
        EXPECT_EQ(r.Count(), 2);
    }
    EXPECT_THROW(ReadBreakData(r, data, -1), EReadError);
    ReadBreakData(r, data, 1); // extra bytes are left alone
    EXPECT_EQ(r.Count(), 1);
}
