// The write-procedure table and the shared helpers of the decompositions,
// checked through a recording writer installed in the table.
#include "export/common/WriteProcs.h"

#include "export/common/tests/DxfNumberRule.h"

#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "export/options/OutSwitches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <limits>
#include <string>
#include <vector>

namespace kel {
namespace {

struct TFloatCase {
    double X;
    const char* Text;
};

TEST(WriteProcsTest, FloatToDxfStr) {
    const TFloatCase cases[] = {
        {0, "0.0"},
        {-2.5, "-2.5"},
        {100, "100.0"},
        {12.5, "12.5"},
        {3, "3.0"},
        {0.1, "0.1"},
        {1.0 / 3, "0.33333333333333"}, // 1 integer digit: 14 decimals
        {1234.5678, "1234.5678"},
        {0.1 + 0.2, "0.3"}, // its shortest text has 17 decimals: rounded to 14
        {1e-5, "0.00001"},
        {2.0 / 3 * 1000, "666.666666666667"},   // 3 integer digits: 12 decimals
        {99.99999999999999, "100.0"},           // rounds up to 3 integer digits, 12 decimals
        {-1e-20, "0.0"},                        // rounds to zero: no sign
        {123456789012345.0, "123456789012345"}, // 15 integer digits: no decimals, no point
        {-123456789012345.0, "-123456789012345"},
        {99999999999999.3, "99999999999999.3"}, // 14 integer digits keep one decimal
        {99999999999999.95, "100000000000000"}, // rounds up to 15 integer digits
        {1e15, "1000000000000000"},
        {std::numeric_limits<double>::infinity(), "0.0"},
        {-std::numeric_limits<double>::infinity(), "0.0"},
        {std::numeric_limits<double>::quiet_NaN(), "0.0"},
    };
    for (const TFloatCase& c : cases)
        EXPECT_EQ(FloatToDxfStr(c.X), c.Text) << c.X;
}

// The number text against the rule itself, for the values of the rule's
// cases and their neighbouring doubles.
TEST(WriteProcsTest, FloatToDxfStrFollowsTheRule) {
    for (double v : testing::DxfNumberCases())
        ASSERT_EQ(FloatToDxfStr(v), testing::DxfNumberByTheRule(v)) << std::setprecision(17) << v;
}

TEST(WriteProcsTest, CountTextChars) {
    int32_t n, w, d;
    // "A", blank, half-width katakana 0xB1, then a double-byte character.
    CountTextChars("A \xB1\x93\xB9", n, w, d);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(d, 1);
    CountTextChars(nullptr, n, w, d);
    EXPECT_EQ(n + w + d, 0);
}

TEST(WriteProcsTest, TextExtentOfAB) {
    ResetOutFlags();
    TPlotCtl* p = NewPlotCtl();
    brelAddTextStyle_mem(p, 1, "s", 2, 0, 0);
    TSetViewAngle v{};
    v.nScale = 1000;
    TDxfOutInfo f = ZeroDxfOutInfo();
    double len = 0, h = 0;
    GetTextExtent(&v, p, nullptr, &f, 1, 0, false, "AB", len, h);
    EXPECT_DOUBLE_EQ(len, 4);
    EXPECT_DOUBLE_EQ(h, 2);
    // At 1:500 both halve.
    v.nScale = 500;
    GetTextExtent(&v, p, nullptr, &f, 1, 0, false, "AB", len, h);
    EXPECT_DOUBLE_EQ(len, 2);
    EXPECT_DOUBLE_EQ(h, 1);
    DeletePlotCtl(p);
}

TEST(WriteProcsTest, ClosePolyline) {
    TPointX a[3] = {{0, 0, 0}, {1, 0, 0}, {0, 5e-9, 0}};
    TPolyLine p{3, a}, c;
    ClosePolyline(c, p);
    EXPECT_EQ(c.nN, 3); // last equals first within 1e-8: a plain copy
    FreePolyLine(c);
    a[2] = {0, 1, 0};
    ClosePolyline(c, p);
    ASSERT_EQ(c.nN, 4);
    EXPECT_EQ(c.lpPoint[3].dY, 0);
    FreePolyLine(c);
    // A last point on the first in plan: closed only where heights count,
    // and there only at another height (a NaN height counting as 0).
    TPointX v[2] = {{0, 0, 2}, {0, 0, 0}};
    TPolyLine u{2, v};
    ClosePolyline(c, u);
    EXPECT_EQ(c.nN, 2);
    FreePolyLine(c);
    ClosePolylineZ(c, u);
    ASSERT_EQ(c.nN, 3);
    EXPECT_EQ(c.lpPoint[2].dZ, 2);
    FreePolyLine(c);
    v[0].dZ = std::nan("");
    ClosePolylineZ(c, u);
    EXPECT_EQ(c.nN, 2);
    FreePolyLine(c);
}

TSetArrow Arrow(uint8_t wing, uint8_t ptn, double width, double angle, double dist) {
    TSetArrow a{};
    a.Arrow.lFlg = wing;
    a.Arrow.nPtn = ptn;
    a.Arrow.FdWidth = width;
    a.Arrow.FdAngle = angle;
    a.Arrow.FdDist = dist;
    return a;
}

TEST(WriteProcsTest, ArrowNamesAndHalves) {
    TSetArrow lt = Arrow(kAwLTop, kApNormal, 3, 30, 0);
    TSetArrow none = Arrow(kAwNone, kApNormal, 3, 30, 0);
    TSetArrow strokes = Arrow(kAwLTop, kApNormal, 3, 0, -1);
    ArrowNameList() = {{"Kel_ARROW0", &lt}, {"Kel_ARROW_NONE", &none}, {"Kel_ARROW1", &strokes}};
    TDXFArrow a;
    // A left-top head draws the same wing relative to its own direction at
    // both ends (the l - t wing), so both ends take the same half: "_D".
    MakeDxfArrow(a, 1, 1, &lt);
    EXPECT_EQ(a.szArrowName, "Kel_ARROW0_D");
    MakeDxfArrow(a, 0, 1, &lt);
    EXPECT_EQ(a.szArrowName, "Kel_ARROW0_D");
    // No opening angle and a negative spacing: exchanged once more.
    MakeDxfArrow(a, 1, 1, &strokes);
    EXPECT_EQ(a.szArrowName, "Kel_ARROW1_U");
    MakeDxfArrow(a, 0, 1, &strokes);
    EXPECT_EQ(a.szArrowName, "Kel_ARROW1_U");
    // A top head: "_U" at the second end, "_D" at the first (turned by pi).
    TSetArrow top = Arrow(kAwTop, kApNormal, 3, 30, 0);
    ArrowNameList().emplace_back("Kel_ARROW2", &top);
    MakeDxfArrow(a, 1, 1, &top);
    EXPECT_EQ(a.szArrowName, "Kel_ARROW2_U");
    MakeDxfArrow(a, 0, 1, &top);
    EXPECT_EQ(a.szArrowName, "Kel_ARROW2_D");
    TSetArrow other = lt;
    MakeDxfArrow(a, 1, 2, &other);
    EXPECT_EQ(a.szArrowName, "Kel_ARROW_NONE_D");
    EXPECT_DOUBLE_EQ(a.dWidth, 6);
    EXPECT_NEAR(a.dAngle, M_PI / 6, 1e-15);
    ArrowNameList().clear();
}

struct TRecorded {
    uint32_t Type;
    std::vector<TPointX> Points;
};

class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        TWriteProcs p;
        auto line = [this](const TOutParamRec&, THeader* h) {
            const TLine& l = *static_cast<const TLine*>(h->lpData);
            got.push_back({h->nType, {{l.dX1, l.dY1, l.dZ1}, {l.dX2, l.dY2, l.dZ2}}});
        };
        auto poly = [this](const TOutParamRec&, THeader* h) {
            const TPolyLine& pl = *static_cast<const TPolyLine*>(h->lpData);
            got.push_back({h->nType, std::vector<TPointX>(pl.lpPoint, pl.lpPoint + pl.nN)});
        };
        p.WriteLineProc = line;
        p.WritePolylineProc = poly;
        p.WritePolygonProc = poly;
        SetWriteProcs(p);
        field = ZeroDxfOutInfo();
        field.lScale = 1000;
        param.FieldAlign = &field;
    }
    void TearDown() override { ClearWriteProcs(); }
    std::vector<TRecorded> got;
    TDxfOutInfo field{};
    TOutParamRec param;
};

// A closed head with both wings is a triangle; with one wing an open
// polyline of two points.
TEST_F(RecordingTest, ClosedHeadOneWing) {
    TSetArrow both = Arrow(kAwBoth, kApClose, 2, 90, 0);
    WriteArrowHead(param, nullptr, 1, 0, 1, 10, 0, 0, 0, 0, false, &both);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Type, BREL_POLYGON);
    ASSERT_EQ(got[0].Points.size(), 3u);
    // Head length 2 at 45 degrees each side: ends 2 back and 2 across.
    EXPECT_NEAR(got[0].Points[0].dX, 8, 1e-12);
    EXPECT_NEAR(std::fabs(got[0].Points[0].dY), 2, 1e-12);
    EXPECT_NEAR(got[0].Points[1].dX, 10, 1e-12);
    got.clear();
    TSetArrow top = Arrow(kAwTop, kApClose, 2, 90, 0);
    WriteArrowHead(param, nullptr, 1, 0, 1, 10, 0, 0, 0, 0, false, &top);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Type, BREL_POLYLINE);
    EXPECT_EQ(got[0].Points.size(), 2u);
    got.clear();
    TSetArrow none = Arrow(kAwNone, kApClose, 2, 90, 0);
    WriteArrowHead(param, nullptr, 1, 0, 1, 10, 0, 0, 0, 0, false, &none);
    EXPECT_TRUE(got.empty());
}

// Strokes without opening angle: one line per wing, 1 across and 3 long.
TEST_F(RecordingTest, StrokeHead) {
    TSetArrow s = Arrow(kAwBoth, kApNormal, 3, 0, 1);
    WriteArrowHead(param, nullptr, 1, 0, 1, 0, 0, 0, 0, 0, false, &s);
    ASSERT_EQ(got.size(), 2u);
    for (const TRecorded& r : got) {
        EXPECT_EQ(r.Type, BREL_LINE);
        EXPECT_NEAR(std::fabs(r.Points[0].dY), 1, 1e-12);
        EXPECT_NEAR(r.Points[1].dX - r.Points[0].dX, -3, 1e-12);
    }
}

// A stem turns the head round and adds the line tip -> 2 x head length.
TEST_F(RecordingTest, StemPointsBack) {
    TSetArrow s = Arrow(kAwBoth, kApNormal, 2, 90, 0);
    WriteArrowHead(param, nullptr, 1, 0, 1, 0, 0, 0, 0, 0, true, &s);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Type, BREL_LINE);
    EXPECT_NEAR(got[0].Points[1].dX, 4, 1e-12);
    EXPECT_EQ(got[1].Type, BREL_POLYLINE);
    EXPECT_NEAR(got[1].Points[0].dX, 2, 1e-12);
}

TEST_F(RecordingTest, TickBecomesOneLine) {
    // Tick at (5, 5), direction 0, length 2 at 1:1000: 2 on either side.
    double rec[4] = {5, 5, 0, 2};
    THeader h{};
    h.nType = BREL_TYUPOINT;
    h.lpData = rec;
    TSetViewAngle v{};
    v.nScale = 1000;
    param.lpView = &v;
    WriteTyuPoint(param, &h);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Type, BREL_LINE);
    const double dx = got[0].Points[1].dX - got[0].Points[0].dX,
                 dy = got[0].Points[1].dY - got[0].Points[0].dY;
    EXPECT_NEAR(std::hypot(dx, dy), 4, 1e-12);
    EXPECT_NEAR((got[0].Points[0].dX + got[0].Points[1].dX) / 2, 5, 1e-12);
    // No data: nothing, and nothing thrown.
    h.lpData = nullptr;
    WriteTyuPoint(param, &h);
    EXPECT_EQ(got.size(), 1u);
}

TEST(WriteProcsFilterTest, LayersAndShapes) {
    TDxfOutInfo f = ZeroDxfOutInfo();
    EXPECT_FALSE(IsOutputLayer(LU_TIN, &f));
    EXPECT_FALSE(IsOutputLayer(LU_HICN, &f));
    EXPECT_TRUE(IsOutputLayer(5, &f));
    f.TinMode = 1;
    EXPECT_TRUE(IsOutputLayer(LU_TIN_OUTER, &f));
    THeader h{};
    h.nLayer = 3;
    h.nAllowZ = 0x8000; // kind 1
    f.SetNShapeMode(1);
    EXPECT_TRUE(IsOutputShape(nullptr, &h, &f));
    f.SetNShapeMode(6);
    EXPECT_FALSE(IsOutputShape(nullptr, &h, &f));
    h.nAllowZ = 2; // kind 2
    EXPECT_TRUE(IsOutputShape(nullptr, &h, &f));
    EXPECT_FALSE(IsOutputFigure(nullptr, &h, &f));
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// A grid over the region 0..100 x 0..50 at pitch 30 with ticks of 2 at 1:1000.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        TWriteProcs p;
        p.WriteLineProc = [this](const TOutParamRec&, THeader* h) {
            lines.push_back(*static_cast<const TLine*>(h->lpData));
            attrs.push_back(h->nAttr);
        };
        p.WriteTextProc = [this](const TOutParamRec&, THeader* h) {
            const TText& t = *static_cast<const TText*>(h->lpData);
            texts.push_back(std::string(t.lpStr) + "@" + std::to_string(int(t.dX)) + "," +
                            std::to_string(t.dY));
            EXPECT_EQ(t.nBase, 20);
        };
        SetWriteProcs(p);
        field = ZeroDxfOutInfo();
        field.lScale = 1000;
        Region(0, 0, 100, 50);
        view.nScale = 1000;
        param.FieldAlign = &field;
        param.lpView = &view;
        ax.nAttr1 = 1;
        ax.nAttr2 = 2;
        ax.dLen1 = 2;
        ax.dLen2 = 4;
        ax.dPitch = 30;
        ax.dHeight = 2.5;
        head.nType = BREL_AXISLINE;
        head.lpData = &ax;
    }
    void TearDown() override { ClearWriteProcs(); }
    void Region(double x0, double y0, double x1, double y1) {
        const TPointX r[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        std::memcpy(reinterpret_cast<char*>(&field) + offsetof(TDxfOutInfo, ClipRect), r, sizeof r);
    }
    void Flags(bool ticks, bool labels, bool crosses) {
        ax.Keta.ParaKeta = ticks;
        ax.Keta.LenKeta = labels;
        ax.Keta.StaKeta = crosses;
    }
    std::vector<TLine> lines;
    std::vector<int> attrs;
    std::vector<std::string> texts;
    TDxfOutInfo field{};
    TSetViewAngle view{};
    TOutParamRec param;
    TBrelAxisLine ax{};
    THeader head{};
};

TEST_F(GridTest, Crosses) {
    Flags(false, false, true);
    WriteAxisLine(param, &head);
    // x 0, 30, 60, 90 by y 0, 30: 8 crosses of two lines, half size 2.
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0].dX1, -2);
    EXPECT_EQ(lines[0].dX2, 2);
    EXPECT_EQ(lines[1].dY1, -2);
    EXPECT_EQ(lines[15].dX1, 90);
    EXPECT_EQ(lines[15].dY2, 32);
    EXPECT_TRUE(texts.empty());
}

TEST_F(GridTest, TicksAndLabelsPointInside) {
    Flags(true, true, false);
    WriteAxisLine(param, &head);
    // Four X lines and two Y lines (0 and 30), each meeting two edges: two
    // ticks and two labels per line.
    ASSERT_EQ(lines.size(), 12u);
    // x = 0: bottom edge (0, 0) up by 2, top edge (0, 50) down by 2.
    EXPECT_EQ(lines[0].dY1, 0);
    EXPECT_EQ(lines[0].dY2, 2);
    EXPECT_EQ(lines[1].dY1, 50);
    EXPECT_EQ(lines[1].dY2, 48);
    EXPECT_EQ(attrs[0], 1);
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts[0], "X=0@0,1.000000");
    EXPECT_EQ(texts[1], "X=0@0,49.000000");
    // y = 30: left edge first (edge 0 from corner 3 to corner 0).
    EXPECT_EQ(texts[10], "Y=30@1,30.000000");
    EXPECT_EQ(lines[10].dX1, 0);
    EXPECT_EQ(lines[10].dX2, 2);
    EXPECT_EQ(lines[11].dX2, 98);
}

// A pitch larger than the region: crosses only at multiples of the pitch in
// the bounding box, no ticks when no grid line meets two edges.
TEST_F(GridTest, PitchAboveTheRegion) {
    Region(5, 5, 20, 20);
    Flags(true, true, true);
    WriteAxisLine(param, &head);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(attrs[0], 2);
    EXPECT_EQ(lines[0].dY1, 0);
    EXPECT_TRUE(texts.empty());
    lines.clear();
    ax.dPitch = 1e-9;
    WriteAxisLine(param, &head);
    EXPECT_TRUE(lines.empty());
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Linear dimensions of (0, 0)-(10, 0) or (0, 0)-(10, 4), gaps 1 and 2, at
// 1:1000 with the default field: points of both sides worked by hand.
struct TDimCase {
    const char* Name;
    double X2, Y2;
    int32_t DirMode;
    double Offset, Oblique;
    double A2[2], A3[2], A4[2], B3[2], C[2];
    bool VFlg;
};

TEST(LineDimGeometryTest, PointsOfBothSides) {
    const TDimCase cases[] = {
        {"along", 10, 0, 0, 5, 0, {0, 1}, {0, 5}, {0, 7}, {10, 5}, {5, 5}, false},
        {"below", 10, 0, 0, -5, 0, {0, -1}, {0, -5}, {0, -7}, {10, -5}, {5, -5}, true},
        // Horizontal over a rising line: both ends 5 above the higher point.
        {"horizontal", 10, 4, 2, 5, 0, {0, 1}, {0, 9}, {0, 11}, {10, 9}, {5, 9}, false},
        // Extension lines slanted by 45 degrees: back by as much as across.
        {"oblique", 10, 0, 0, 5, M_PI / 4, {-1, 1}, {-5, 5}, {-7, 7}, {5, 5}, {0, 5}, false},
    };
    TPlotCtl* p = NewPlotCtl();
    brelAddBlock_mem(p, 0, "b", 0);
    TSetViewAngle v{};
    v.nScale = 1000;
    brelAddViewAngle(p, 0, &v);
    brelAddTextStyle_mem(p, 1, "s", 2.5f, 2.5f, 0);
    TSetDStyle ds{1, 4, 4, 1, 2, 1};
    p->lpDStyle[1] = &ds;
    TSetArrow arrow{};
    arrow.Arrow.lFlg = kAwBoth;
    arrow.Arrow.FdWidth = 3;
    arrow.Arrow.FdAngle = 30;
    p->lpArrow[4] = &arrow;
    TDxfOutInfo f = ZeroDxfOutInfo();
    f.lScale = 1000;
    char text[] = "10";
    for (const TDimCase& c : cases) {
        TBrelLineDim d{};
        d.nDimStyle = 1;
        d.nDirMode = c.DirMode;
        d.Line = TLine{0, 0, 0, c.X2, c.Y2, 0};
        d.dDimDist = c.Offset;
        d.dStyle = c.Oblique;
        d.dHeight = 2.5;
        d.nStyles[1] = 1;
        d.lpStr = text;
        THeader h{};
        h.nType = BREL_LINEDIM;
        h.lpData = &d;
        h.lpParent = p->lpTopBlock;
        TLineDimParam D;
        ASSERT_TRUE(MakeLineDimParam(p, &f, &h, D)) << c.Name;
        const double e = 1e-12;
        EXPECT_NEAR(D.ax2, c.A2[0], e) << c.Name;
        EXPECT_NEAR(D.ay2, c.A2[1], e) << c.Name;
        EXPECT_NEAR(D.ax3, c.A3[0], e) << c.Name;
        EXPECT_NEAR(D.ay3, c.A3[1], e) << c.Name;
        EXPECT_NEAR(D.ax4, c.A4[0], e) << c.Name;
        EXPECT_NEAR(D.ay4, c.A4[1], e) << c.Name;
        EXPECT_NEAR(D.bx3, c.B3[0], e) << c.Name;
        EXPECT_NEAR(D.by3, c.B3[1], e) << c.Name;
        EXPECT_NEAR(D.cx, c.C[0], e) << c.Name;
        EXPECT_NEAR(D.cy, c.C[1], e) << c.Name;
        EXPECT_EQ(D.vFlg, c.VFlg) << c.Name;
        EXPECT_FALSE(D.TxtRev) << c.Name;
        // "10" at height 2.5: 2 x 2.5 long; the first box starts past the
        // 3-long arrow, the second ends before it.
        EXPECT_NEAR(D.strw, 5, e) << c.Name;
        EXPECT_NEAR(D.strh, 2.5, e) << c.Name;
        EXPECT_NEAR(std::hypot(D.TxtPos1.lx - D.ax3, D.TxtPos1.ly - D.ay3), 3, e) << c.Name;
        EXPECT_NEAR(std::hypot(D.TxtPos1.rx - D.ax3, D.TxtPos1.ry - D.ay3), 8, e) << c.Name;
        EXPECT_NEAR(std::hypot(D.TxtPos2.rx - D.bx3, D.TxtPos2.ry - D.by3), 3, e) << c.Name;
        EXPECT_NEAR(std::hypot(D.TxtPosC.lx - D.cx, D.TxtPosC.ly - D.cy), 2.5, e) << c.Name;
    }
    // Without its style nothing is drawn.
    TBrelLineDim d{};
    d.nDimStyle = 7;
    THeader h{};
    h.lpData = &d;
    TLineDimParam D;
    EXPECT_FALSE(MakeLineDimParam(p, &f, &h, D));
    p->lpDStyle[1] = nullptr;
    p->lpArrow[4] = nullptr;
    DeletePlotCtl(p);
}

// The hatch areas are the outer boundary's and then each hole's pieces.
TEST(HatchAreasTest, OuterThenHoles) {
    TPointX o[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    TPointX h1[3] = {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}};
    TPolyLine holes[2] = {{3, h1}, {0, nullptr}};
    THatchSolid hs{};
    hs.Outer = TPolyLine{3, o};
    hs.nHole = 2;
    hs.lpHole = holes;
    std::vector<const TPolyLine*> seen;
    std::vector<TPolyLine> outer, inner;
    GetHatchAreas(
        outer, inner,
        [&](const TPolyLine& a, std::vector<TPolyLine>& pieces) {
            seen.push_back(&a);
            if (a.nN > 0)
                pieces.push_back(TPolyLine{a.nN, nullptr});
        },
        hs);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], &hs.Outer);
    EXPECT_EQ(seen[1], &holes[0]);
    EXPECT_EQ(outer.size(), 1u);
    EXPECT_EQ(inner.size(), 1u);
    hs.Outer = TPolyLine{};
    hs.lpHole = nullptr;
}

} // namespace
} // namespace kel
