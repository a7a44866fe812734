// The line, layer and placement tables of the SXF import, the sheet paper
// and the height initialisation of shapes.
#include "engine/sxf/SxfImportTables.h"

#include "engine/sxf/SFigShapes.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace kel;

namespace {

// A drawing's line-style table as the canvas keeps it.
class FakeCanvas : public ISxfLineStyleTarget {
public:
    struct Style {
        int32_t no;
        std::string name;
        int32_t weight;
        int32_t count;
        std::vector<double> pitches;
    };
    // Numbers already taken in the drawing; a test fills this beforehand to make the manager skip
    // them.
    std::set<int32_t> used;
    std::vector<Style> added;
    bool ExistLineNo(int32_t no) override { return used.count(no) != 0; }
    void AddSXFLineStyle(int32_t nNo, const AnsiString& name, int32_t LWMode, int32_t LineWeight,
                         int32_t PtnCnt, const double* PtnLen, int32_t nStyle) override {
        EXPECT_EQ(LWMode, 1024);
        EXPECT_EQ(nStyle, -1);
        // Marking the number as used makes ExistLineNo report it from now on, as a real table
        // would.
        used.insert(nNo);
        // Ten pitches are copied whatever PtnCnt says, so the caller has to pass an array of at
        // least ten doubles.
        added.push_back(
            {nNo, std::string(name.view()), LineWeight, PtnCnt, std::vector<double>(PtnLen, PtnLen + 10)});
    }
};

} // namespace

TEST(SxfImportTables, StandardLineTypesAndWidths) {
    TSXFLineManager m;
    EXPECT_STREQ(m.LineStyle(1).name, "continuous");
    EXPECT_EQ(m.LineStyle(1).segment, 0);
    EXPECT_STREQ(m.LineStyle(8).name, "chain");
    EXPECT_EQ(std::vector<double>(m.LineStyle(8).pitch, m.LineStyle(8).pitch + 4),
              (std::vector<double>{12, 1.5, 3.5, 1.5}));
    // Type 6 keeps a pair beyond its count of eight.
    EXPECT_EQ(m.LineStyle(6).segment, 8);
    EXPECT_EQ(m.LineStyle(6).pitch[8], 0.25);
    EXPECT_EQ(m.LineStyle(15).segment, 10);
    EXPECT_STREQ(m.LineStyle(16).name, "");
    // Weights are whole hundredths of the width given to AddLineWeight: 0.3 comes back as 30 in
    // the next test.
    EXPECT_EQ(m.LineWeight(1), 13);
    EXPECT_EQ(m.LineWeight(9), 200);
    // Code 10 lies inside the table but has no width, so it reads as 0; codes outside the table,
    // such as 0, raise ERangeError instead.
    EXPECT_EQ(m.LineWeight(10), 0);
    EXPECT_THROW(m.LineStyle(33), ERangeError);
    EXPECT_THROW(m.LineWeight(0), ERangeError);
}

TEST(SxfImportTables, UserEntriesOnlyInTheirRanges) {
    TSXFLineManager m;
    m.AddLineWeight(11, 0.3);
    EXPECT_EQ(m.LineWeight(11), 30);
    // User widths start at 11 and end at 16. Codes 10 and 17 are ignored without an exception, and
    // 10 keeps its 0.
    m.AddLineWeight(10, 0.3);
    m.AddLineWeight(17, 0.3);
    EXPECT_EQ(m.LineWeight(10), 0);
    TUserdefined_Linetype_Struct u{};
    SetSxfText(u.name, "mine");
    u.segment = 2;
    u.pitch[0] = 3;
    u.pitch[1] = 1;
    // User line types start at 17, so this call must leave entry 16 with its blank name.
    m.AddLineStyle(16, u);
    EXPECT_STREQ(m.LineStyle(16).name, "");
    m.AddLineStyle(17, u);
    EXPECT_STREQ(m.LineStyle(17).name, "mine");
    EXPECT_EQ(m.LineStyle(17).segment, 2);
    u.segment = 1000; // beyond the record's eight pitches
    m.AddLineStyle(18, u);
    EXPECT_EQ(m.LineStyle(18).segment, 8);
}

TEST(SxfImportTables, LineNumbersFromTen) {
    TSXFLineManager m;
    FakeCanvas c;
    // A type and width pair is registered on first use; asking again returns the same number and
    // adds no second style, hence two entries after three calls.
    EXPECT_EQ(m.GetLineNo(c, 2, 3), 10);
    EXPECT_EQ(m.GetLineNo(c, 2, 3), 10);
    EXPECT_EQ(m.GetLineNo(c, 2, 4), 11);
    ASSERT_EQ(c.added.size(), 2u);
    EXPECT_EQ(c.added[0].name, "dashed");
    EXPECT_EQ(c.added[0].weight, 25);
    EXPECT_EQ(c.added[1].weight, 35);
    EXPECT_EQ(c.added[0].count, 2);
    EXPECT_EQ(c.added[0].pitches[1], 1.5);
    // IndexOf only looks a pair up. An unregistered pair gives -1 and is not added.
    EXPECT_EQ(m.IndexOf(2, 4), 11);
    EXPECT_EQ(m.IndexOf(3, 4), -1);

    TSXFLineManager busy;
    FakeCanvas d;
    d.used = {10, 11};
    EXPECT_EQ(busy.GetLineNo(d, 1, 1), 12);

    // A user type with a blank name, registered as 12, is LSTYLE013.
    TUserdefined_Linetype_Struct u{};
    SetSxfText(u.name, "   ");
    busy.AddLineStyle(20, u);
    // The pair (1, 1) already holds 12 here, so this type gets 13. The generated name carries the
    // number plus one, padded to three digits: 13 gives LSTYLE014.
    EXPECT_EQ(busy.GetLineNo(d, 20, 1), 13);
    EXPECT_EQ(d.added.back().name, "LSTYLE014");
    TSXFLineManager third;
    FakeCanvas e;
    e.used = {10, 11};
    third.AddLineStyle(20, u);
    EXPECT_EQ(third.GetLineNo(e, 20, 1), 12);
    EXPECT_EQ(e.added.back().name, "LSTYLE013");
}

TEST(SxfImportTables, NumbersRunOutAt256AndCodesAreChecked) {
    TSXFLineManager m;
    FakeCanvas c;
    int made = 0;
    // Numbers 10 to 255 give 246 places, fewer than the 32 * 16 = 512 pairs. The loop ends at type
    // 16, width 6 (15 * 16 + 6 = 246), so the pair (32, 16) below is still new and gets 0 without
    // a style being added.
    for (int t = 1; t <= 32 && made < 246; ++t)
        for (int w = 1; w <= 16 && made < 246; ++w, ++made)
            EXPECT_EQ(m.GetLineNo(c, t, w), 10 + made);
    EXPECT_EQ(m.GetLineNo(c, 32, 16), 0);
    EXPECT_EQ(c.added.size(), 246u);
    TSXFLineManager n;
    EXPECT_EQ(n.GetLineNo(c, 0, 1), 0);
    EXPECT_EQ(n.GetLineNo(c, 33, 1), 0);
    EXPECT_EQ(n.GetLineNo(c, 1, 17), 0);
    EXPECT_EQ(n.GetLineNo(c, -5, -5), 0);
}

TEST(SxfImportTables, SheetPaper) {
    // The height is the longer side in each case and dir tells the orientation, while hx and hy
    // are half the sheet as it lies. A free sheet of 500 by 300 gives height 500, width 300, dir 1
    // and halves 250 and 150; turned upright it keeps height and width but has dir 0 and halves
    // 150 and 250.
    struct {
        int32_t type, orient, x, y;
        double h, w;
        int32_t dir;
        double hx, hy;
    } cases[] = {
        {-1, 0, 500, 300, 500, 300, 1, 250, 150}, // free size, wide
        {7, 0, 300, 500, 500, 300, 0, 150, 250},  // free size, tall
        {4, 0, 0, 0, 297, 210, 0, 105, 148.5},    // A4 upright
        {0, 1, 0, 0, 1189, 841, 1, 594.5, 420.5}, // A0 landscape
    };
    for (auto& c : cases) {
        TSheet_Struct s{};
        s.SheetType = c.type;
        s.orient = c.orient;
        s.x = c.x;
        s.y = c.y;
        TDiskSetPaper p;
        double hx, hy, hx2, hy2;
        GetSxfPaperSize(s, p, hx, hy, hx2, hy2);
        EXPECT_EQ(p.nHeight, c.h);
        EXPECT_EQ(p.nWidth, c.w);
        EXPECT_EQ(p.nDirect, c.dir);
        EXPECT_EQ(p.nTop + p.nBottom + p.nLeft + p.nRight, 0);
        EXPECT_EQ(hx, c.hx);
        EXPECT_EQ(hy, c.hy);
        EXPECT_EQ(hx2, c.hx);
        EXPECT_EQ(hy2, c.hy);
    }
}

TEST(SxfImportTables, ShapeHeights) {
    TSFigShapes f(AnsiString("f"), 2);
    double xs[5] = {}, ys[5] = {};
    TPolyline_Struct pl{0, 1, 1, 1, 5, 0, xs, ys};
    f.AddShape("POLYLINE", &pl, nullptr);
    // A polyline gets one height per vertex, here five copies of 4.5.
    EXPECT_TRUE(InitShapeHeights(f.GetItems(0), 4.5));
    EXPECT_EQ(std::vector<double>(f.GetItems(0)->dHeights, f.GetItems(0)->dHeights + 5),
              std::vector<double>(5, 4.5));
    TLine_Struct l{};
    f.AddShape("LINE", &l, nullptr);
    EXPECT_TRUE(InitShapeHeights(f.GetItems(1), 1));
    // A line has two heights, one for each end.
    EXPECT_EQ(f.GetItems(1)->HCount, 2);
    TText_Struct t{};
    f.AddShape("TEXT", &t, nullptr);
    // Texts carry no heights, so the call reports false and leaves the count at 0.
    EXPECT_FALSE(InitShapeHeights(f.GetItems(2), 1));
    EXPECT_EQ(f.GetItems(2)->HCount, 0);
    // With the lowest HState bit cleared the heights count as settled: the call returns false and
    // the earlier 1 is not replaced by 9.
    f.GetItems(1)->HState &= ~1u;
    EXPECT_FALSE(InitShapeHeights(f.GetItems(1), 9));
    EXPECT_EQ(f.GetItems(1)->dHeights[0], 1);
}

TEST(SxfImportTables, LayerAndPlacementLists) {
    TSxfLayerList a;
    TLayer_Struct l{};
    SetSxfText(l.name, "L1");
    l.lflag = 1;
    EXPECT_EQ(a.Add(l, 3), 0);
    TSxfLayerList b;
    b.Add(l, 9);
    b.Add(l, 10);
    // The copy goes from a into b and replaces what b held, so its two entries give way to the
    // single one numbered 3.
    a.AssignTo(b);
    ASSERT_EQ(b.Count(), 1);
    EXPECT_EQ(b.GetItems(0).Number, 3);
    EXPECT_STREQ(b.GetItems(0).LayerData.name, "L1");
    EXPECT_THROW(b.GetItems(1), ERangeError);
    TSFigLocateList p;
    TSfigloc_Struct s{};
    s.x = 2;
    p.Add(s);
    TSFigLocateList q;
    p.AssignTo(q);
    EXPECT_EQ(q.GetItems(0).x, 2);
    int32_t x = 1, y = 2;
    SwapInt(x, y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
}

TEST(SxfImportTables, CodesFromFilesAreClamped) {
    // Layers and colours accept 1 to 256, fonts 1 to 1024. Anything else becomes layer 0, colour 7
    // or font 0, so 257 is refused as a layer and a colour but kept as a font.
    struct {
        int32_t code;
        int32_t layer, color, font;
    } cases[] = {{1, 1, 1, 1},  {256, 256, 256, 256}, {257, 0, 7, 257}, {0, 0, 7, 0},
                 {-3, 0, 7, 0}, {1024, 0, 7, 1024},   {1025, 0, 7, 0}};
    for (auto& c : cases) {
        EXPECT_EQ(CheckedSxfLayer(c.code), c.layer) << c.code;
        EXPECT_EQ(CheckedSxfColor(c.code), c.color) << c.code;
        EXPECT_EQ(CheckedSxfFont(c.code), c.font) << c.code;
    }
}
