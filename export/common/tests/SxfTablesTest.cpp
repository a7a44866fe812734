// The SXF colour, line-width, line-style, curve-number and rename tables.
#include "export/common/SxfTables.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

// Fills each table with its predefined entries, adds values as a drawing would, and checks that a
// value already present is only marked as referred while a new one is appended. Line styles are
// matched by pattern and keep the drawing and style number they came from, so a figure's style can
// be found again. The curve-number and rename maps are plain lookups from old to new.
TEST(SxfTablesTest, Colours) {
    TSXFColorTable t;
    t.AddColor(0);
    t.AddColor(256);
    EXPECT_EQ(t.Count(), 0);
    t.AddDefaultColor();
    const int32_t n = t.Count();
    const int32_t red = t.IndexOf(1);
    ASSERT_GE(red, 0);
    EXPECT_EQ(t.GetItems(red)->ColorName, "red");
    EXPECT_FALSE(t.GetItems(red)->bReferred);
    t.AddColor(1);
    EXPECT_EQ(t.Count(), n);
    EXPECT_TRUE(t.GetItems(red)->bReferred);
    EXPECT_EQ(t.GetItems(red)->GetKey(), "red");
    const int32_t white = t.IndexOf(7);
    ASSERT_GE(white, 0);
    EXPECT_EQ(t.GetItems(white)->R, 255);
    EXPECT_EQ(t.GetItems(white)->B, 255);

    TSXFColorRec own;
    own.R = 255, own.G = 0, own.B = 128;
    // A colour without a name is keyed by its components in two-digit lower-case hex: 255, 0, 128
    // gives "ff0080".
    EXPECT_EQ(own.GetKey(), "ff0080");
}

TEST(SxfTablesTest, LineWeights) {
    TSXFLineWeightTable t;
    t.AddDefaultLineWeight();
    EXPECT_EQ(t.Count(), 9);
    t.AddLineWeight(35);
    EXPECT_EQ(t.Count(), 9);
    EXPECT_TRUE(t.GetItems(t.IndexOf(35))->bReferred);
    t.AddLineWeight(60);
    EXPECT_EQ(t.Count(), 10);
    // The tenth width lands at index 9, behind the nine defaults, and is referred from the start.
    EXPECT_TRUE(t.GetItems(9)->bReferred);
    EXPECT_FALSE(t.GetItems(9)->bDefault);
}

TEST(SxfTablesTest, LineStylesMergeByPatternAndNumberTheirNames) {
    TSXFLStyleTable t;
    t.AddDefaultLineStyle();
    ASSERT_EQ(t.Count(), 15);
    TPlotCtl* p = reinterpret_cast<TPlotCtl*>(0x1000); // identity only
    const double dashed[2] = {6, 1.5};
    // The pattern 6, 1.5 equals that of the predefined "dashed", so the entry is reused and the
    // name "mine" is dropped.
    t.AddLStyle("mine", 2, dashed, p, 12);
    EXPECT_EQ(t.Count(), 15);
    const int32_t d = t.IndexOf_Name("DASHED");
    ASSERT_EQ(d, 1);
    EXPECT_TRUE(t.GetItems(d)->bReferred);
    EXPECT_EQ(t.IndexOf_OrgIdx(p, 12), d);
    t.AddLStyle("mine", 2, dashed, p, 12); // the same pair once
    EXPECT_EQ(t.GetItems(d)->OrgIdx.size(), 2u);

    const double own[2] = {5, 1};
    // A new pattern under a taken name gets a number. Names are compared without case, so "Dashed"
    // also collides and becomes "Dashed3", keeping its own capital.
    t.AddLStyle("dashed", 2, own, p, 20);
    const double third[2] = {4, 1};
    t.AddLStyle("Dashed", 2, third, p, 21);
    EXPECT_EQ(t.GetItems(15)->LStyle.LTypeName, "dashed2");
    EXPECT_EQ(t.GetItems(16)->LStyle.LTypeName, "Dashed3");
    EXPECT_EQ(t.IndexOf_OrgIdx(p, 99), -1);
}

TEST(SxfTablesTest, CurveNumbersAndRenames) {
    TSXFCurveIDTable c;
    c.Add(5, 50);
    EXPECT_EQ(c.GetNewID(5), 50);
    EXPECT_EQ(c.GetNewID(6), -1);
    // An old number may be added only once; a second add throws instead of replacing 50.
    EXPECT_THROW(c.Add(5, 51), EKelError);
    TRenameInfoList r;
    r.Add("Fig", "Fig(2)");
    EXPECT_EQ(r.GetNewName("FIG"), "Fig(2)");
    // An unknown name comes back unchanged, unlike an unknown curve number, which gives -1.
    EXPECT_EQ(r.GetNewName("other"), "other");
}

} // namespace
} // namespace kel
