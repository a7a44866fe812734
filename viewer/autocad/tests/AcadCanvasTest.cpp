// The canvas drawing into a recording document: conversions, attributes,
// primitives, texts, dimensions, arrow heads and tables, with values worked
// out by hand.
#include "AcadTestRig.h"

#include "engine/controls/GdCellGrid.h"
#include "engine/drawing/MakePolyline2.h"
#include "platform/sys/Codec.h"
#include "viewer/autocad/AcLStyleConv.h"
#include "viewer/autocad/AcadIpFigCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kel {
namespace {

using nlohmann::json;
using test::TAcadRig;
constexpr double kPi = std::numbers::pi;

void ExpectPoint(const json& p, double x, double y, double z = 0) {
    ASSERT_TRUE(p.is_array()) << p;
    EXPECT_NEAR(p[0].get<double>(), x, 1e-9) << p;
    EXPECT_NEAR(p[1].get<double>(), y, 1e-9) << p;
    EXPECT_NEAR(p[2].get<double>(), z, 1e-9) << p;
}

// A block of special placement whose axes are the plain mathematical ones.
void UseMathBlock(TAcadCanvas& c) {
    TBlockSpInfo sp{1000, 0, 0, 0, 0, 0};
    c.addBlockSp(5, "math", 1, &sp);
    c.BlockNo = 5;
}

TEST(AcadCanvas, CreateIsRefusedAndCreate2MakesACanvas) {
    try {
        TAcadCanvas::Create();
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "TAcadCanvas.Create2(FAcDoc: IAcadDocument)を使用して下さい");
    }
    TAcadRig r;
    EXPECT_EQ(r.canvas->CurAcadBlockObjectID(), r.dxf->ModelSpace());
    EXPECT_EQ(r.canvas->PlotAcDoc().mmFact(), 0);
    EXPECT_EQ(r.canvas->DimScale(), 1.0);
    EXPECT_TRUE(r.canvas->ValidElevation());
}

TEST(AcadCanvas, ByBlockStateGivesColourZeroByBlockTypeAndWeight) {
    TAcadRig r;
    r.canvas->SetCurBlock("", 1);
    r.canvas->Color = kAcadByBlock;
    r.canvas->LineNo = kAcadByBlock;
    r.canvas->TextLayerNo = kAcadByBlock;
    r.canvas->TextColor = kAcadByBlock;
    r.canvas->StrBase = 10;
    r.Reset();
    r.canvas->PlotLine(0, 0, 1, 1);
    const auto lines = r.Calls("AddLine");
    ASSERT_EQ(lines.size(), 1u);
    const auto id = lines[0]["result"].get<std::int64_t>();
    EXPECT_EQ(r.Prop(id, "color"), 0);
    EXPECT_EQ(r.Prop(id, "Linetype"), "BYBLOCK");
    EXPECT_EQ(r.Prop(id, "Lineweight"), -2);
    r.canvas->PlotTextZ(0, 0, 0, 0, 2.5, "A");
    const auto texts = r.Calls("AddText");
    ASSERT_EQ(texts.size(), 1u);
    const auto t = texts[0]["result"].get<std::int64_t>();
    EXPECT_EQ(r.Prop(t, "Layer"), "BYBLOCK");
    EXPECT_EQ(r.Prop(t, "color"), 0);
}

TEST(AcadCanvas, DegenerateInputAddsNothing) {
    TAcadRig r;
    // Before SetCurBlock the mm factor is 0: texts have height 0.
    r.Reset();
    r.canvas->PlotTextZ(0, 0, 0, 0, 2.5, "A");
    r.canvas->SetCurBlock("", 1);
    r.canvas->PlotArc(0, 0, 0, 0, 1, 0);
    r.canvas->PlotArc(0, 0, 5e-9, 0, 1, 0);
    r.canvas->PlotCircleZ(0, 0, 0, 0, 0);
    r.canvas->PlotTextZ(0, 0, 0, 0, 0, "A");
    r.canvas->PlotTextZ(0, 0, 0, 0, 2.5, "  ");
    r.canvas->PlotTextZ(0, 0, 0, 0, 2.5, static_cast<const char*>(nullptr));
    const TPointX one[1] = {{1, 2, 3}};
    r.canvas->PlotPolyLine(1, one);
    r.canvas->PlotPolygonZ(1, one);
    const TPointX two[2] = {{0, 0, 0}, {1, 0, 0}};
    r.canvas->PlotHatchZ("SOLID", 1, 0, 2, two, 0);
    r.canvas->Plot3DFace(2, two);
    for (const auto& c : r.Calls())
        EXPECT_NE(c["op"].get<std::string>().rfind("Add", 0), 0u) << c;
    EXPECT_TRUE(r.dxf->BlockEntities(r.dxf->ModelSpace()).empty());
    EXPECT_EQ(r.canvas->LastText(), 0);
}

TEST(AcadCanvas, AxisModesConvertPointsAndAngles) {
    struct Case {
        const char* name;
        int plotMode;
        bool special;
        double x, y, s; // AutoCAD point of (100, 200) and direction of angle 0
    };
    const Case cases[] = {
        {"civil", 0, false, 200, 100, kPi / 2},
        {"mm", 1, false, 100, -200, 0},
        {"block civil", 0, true, 200, 100, kPi / 2},
        {"block math", 1, true, 100, 200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TAcadRig r;
        TBlockSpInfo sp{1000, 0, 0, 0, 0, 0};
        if (c.special)
            r.canvas->addBlockSp(3, "b", c.plotMode, &sp);
        else
            r.canvas->addBlock(3, "b", c.plotMode);
        r.canvas->BlockNo = 3;
        const TAcadPoint p = r.canvas->SetAcPoint(100, 200, 7);
        EXPECT_DOUBLE_EQ(p.X, c.x);
        EXPECT_DOUBLE_EQ(p.Y, c.y);
        EXPECT_DOUBLE_EQ(p.Z, 7);
        EXPECT_NEAR(r.canvas->ChangeS(0), c.s, 1e-12);
    }
    // A civil arc from 0 to pi/2 is the CAD arc from 0 to pi/2.
    TAcadRig r;
    double s = -1, e = -1;
    r.canvas->ChangeSS(0, kPi / 2, s, e);
    EXPECT_NEAR(s, 0, 1e-12);
    EXPECT_NEAR(e, kPi / 2, 1e-12);
}

TEST(AcadCanvas, LineWeightsFollowTheLineStyleMode) {
    TAcadRig r;
    struct Case {
        int no, mode, width, weight;
    };
    const Case cases[] = {
        {1, 256, 3, 30}, {2, 1024, 3, 0},     {3, 1024, 4, 5},
        {4, 0, 3, 5},    {5, 1024, 207, 211}, {6, 1024, 206, 200},
    };
    for (const auto& c : cases)
        r.canvas->addSXFLineStyle(c.no, "s", c.mode, c.width, 0, nullptr, 0);
    r.canvas->MakeAcadTable(nullptr, nullptr);
    for (const auto& c : cases)
        EXPECT_EQ(r.canvas->AcadLineWeight(c.no), c.weight) << c.no;
    EXPECT_EQ(r.canvas->AcadLineWeight(100), 0); // no such line style
    // Without conversion lists every line number is solid.
    for (int i : {0, 1, 255})
        EXPECT_EQ(r.canvas->AcadLineType(i).Name, "CONTINUOUS");
    EXPECT_THROW(AcadLineWeightOf(-1), EKelError);
}

TEST(AcadCanvas, ConversionListsLoadTheirLineTypes) {
    TAcadRig r;
    TCSXFSetLAYERS layers;
    TSxfSetLAYER e;
    e.name = ToAnsi("道路");
    e.LineType = 2;
    layers.Add(e);
    r.canvas->AddSXFLayerLineStyle(layers, 0);
    const int lineNo = layers.GetLineNo(0);
    TAcLStyleConvList list;
    list.InitSxf();
    r.canvas->MakeAcadTable(&list, nullptr);
    EXPECT_EQ(r.canvas->AcadLineType(lineNo).Name, "SXF_跳び破線");
    // A second table finds the line types in the document and loads nothing.
    r.Reset();
    r.canvas->MakeAcadTable(&list, nullptr);
    EXPECT_TRUE(r.Calls("Linetypes.Load").empty());
    EXPECT_EQ(r.canvas->AcadLineType(lineNo).Name, "SXF_跳び破線");
    ASSERT_EQ(r.dxf->LoadedLinetypes().size(), 14u);
    EXPECT_EQ(r.dxf->LoadedLinetypes()[1].Lengths, (std::vector<double>{6, -6}));
}

TEST(AcadCanvas, LayersAreAddedOnceWithTheirCanvasColour) {
    TAcadRig r;
    r.dxf->LayersAdd("Existing", 5);
    const int a = r.canvas->addLayer("existing", 3, 0);
    const int b = r.canvas->addLayer(ToAnsi("新規"), 4, 0);
    r.canvas->MakeAcadTable(nullptr, nullptr);
    r.canvas->SetCurBlock("", 1);
    r.Reset();
    r.canvas->SetLayerNo(a);
    r.canvas->PlotLine(0, 0, 1, 0);
    r.canvas->SetLayerNo(b);
    r.canvas->PlotLine(0, 0, 1, 0);
    r.canvas->PlotLine(0, 0, 2, 0);
    const auto adds = r.Calls("Layers.Add");
    ASSERT_EQ(adds.size(), 1u) << r.log.str();
    EXPECT_EQ(adds[0]["name"], "新規");
    EXPECT_EQ(adds[0]["color"], 4);
}

TEST(AcadCanvas, ArcsCirclesAndTheirFills) {
    TAcadRig r;
    r.canvas->SetCurBlock("", 100);
    UseMathBlock(*r.canvas);
    r.Reset();
    r.canvas->PlotArc(0, 0, 5, 0, 1, 2); // radius in paper millimetres
    auto arcs = r.Calls("AddArc");
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_DOUBLE_EQ(arcs[0]["radius"].get<double>(), 500);

    r.Reset();
    r.canvas->PlotArc(1, 2, 3, 0.5, 0.5 + 2 * kPi, 0x10000); // a full turn, filled
    ASSERT_EQ(r.Calls("AddCircle").size(), 1u);
    const auto hatches = r.Calls("AddHatch");
    ASSERT_EQ(hatches.size(), 1u);
    EXPECT_EQ(hatches[0]["pattern"], "SOLID");
    EXPECT_EQ(hatches[0]["patternType"], 1);

    // The base canvas's point: a full-turn arc of radius 0.5 in mode 0x10002.
    r.Reset();
    r.canvas->PlotArc(0, 0, 0.5, 0, 2 * kPi, 0x10002);
    const auto circles = r.Calls("AddCircle");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_DOUBLE_EQ(circles[0]["radius"].get<double>(), 50);
    EXPECT_EQ(r.Calls("AddHatch").size(), 1u);

    // A filled sector: arc, a three-point polyline, the hatch of both, the polyline deleted.
    r.Reset();
    r.canvas->PlotArc(0, 0, 10, 0, kPi / 2, 0x10000);
    const auto polys = r.Calls("AddLightWeightPolyline");
    ASSERT_EQ(polys.size(), 1u);
    const std::vector<double> v = polys[0]["vertices"];
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[0], 0, 1e-9); // end point (0, 10)
    EXPECT_NEAR(v[1], 10, 1e-9);
    EXPECT_NEAR(v[2], 0, 1e-9);  // centre
    EXPECT_NEAR(v[4], 10, 1e-9); // start point (10, 0)
    const auto loops = r.Calls("AppendOuterLoop");
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0]["loop"].size(), 2u);
    const auto del = r.Calls("Delete");
    ASSERT_EQ(del.size(), 1u);
    EXPECT_EQ(del[0]["id"], polys[0]["result"]);

    try {
        r.canvas->PlotArc(0, 0, 1, 0, 1, 4);
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "TAcadCanvas.PlotArc : 未作成のnMode(4)");
    }
    try {
        r.canvas->PlotArc(0, 0, 1, 0, 2 * kPi, 0x10001);
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "TAcadCanvas.PlotCircleZ : 未作成のnMode");
    }
}

TEST(AcadCanvas, PolylinesFacesAndElevation) {
    TAcadRig r;
    r.canvas->SetCurBlock("", 1);
    UseMathBlock(*r.canvas);
    const TPointX tri[3] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}};
    r.Reset();
    r.canvas->SetConv3DFace(true);
    r.canvas->PlotPolygonZ(3, tri);
    const auto faces = r.Calls("Add3DFace");
    ASSERT_EQ(faces.size(), 1u);
    ExpectPoint(faces[0]["p4"], 0, 1, 3);
    r.canvas->SetConv3DFace(false);
    r.canvas->SetValidElevation(false);
    r.Reset();
    r.canvas->PlotPolyLineZ(3, tri);
    EXPECT_TRUE(r.Calls("Add3DPoly").empty());
    const auto lw = r.Calls("AddLightWeightPolyline");
    ASSERT_EQ(lw.size(), 1u);
    EXPECT_EQ(r.Prop(lw[0]["result"], "Elevation"), 0.0);
    EXPECT_EQ(r.Prop(lw[0]["result"], "Closed"), false);
    r.canvas->SetValidElevation(true);
    r.Reset();
    r.canvas->PlotPolygonZ(3, tri);
    const auto p3 = r.Calls("Add3DPoly");
    ASSERT_EQ(p3.size(), 1u);
    EXPECT_EQ(p3[0]["vertices"], json({0, 0, 1, 1, 0, 2, 0, 1, 3}));
    EXPECT_EQ(r.Prop(p3[0]["result"], "Closed"), true);
}

TEST(AcadCanvas, LineOffsetPullsTheEndsIn) {
    TAcadRig r;
    r.canvas->SetCurBlock("", 10);
    UseMathBlock(*r.canvas);
    r.Reset();
    r.canvas->PlotLineOffset(0, 0, 100, 0, 0, 5, -5);
    r.canvas->PlotLineOffset(0, 0, 100, 0, 1, 5, 2);
    const auto lines = r.Calls("AddLine");
    ASSERT_EQ(lines.size(), 2u);
    ExpectPoint(lines[0]["p1"], 5, 0);
    ExpectPoint(lines[0]["p2"], 105, 0);
    ExpectPoint(lines[1]["p1"], 50, 0);
    ExpectPoint(lines[1]["p2"], 80, 0);
}

TEST(AcadCanvas, MiddleLeftTextIsMovedByHalfItsHeight) {
    TAcadRig r;
    r.canvas->SetCurBlock("", 1);
    struct Case {
        int base;
        double move;     // to the right of the text direction
        int alignment;   // as the text is made
        bool alignPoint; // a text alignment point is set
    };
    const Case cases[] = {
        {11, 1.25, 0, false}, {12, 2.5, 0, false}, {10, 0, 0, false}, {21, 1.25, 1, true}, {30, 0, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        r.canvas->StrBase = c.base;
        r.Reset();
        r.canvas->PlotTextZ(0, 0, 0, 0, 2.5, "A"); // civil: direction 0 is CAD pi/2
        const auto t = r.Calls("AddText");
        ASSERT_EQ(t.size(), 1u);
        ExpectPoint(t[0]["p"], c.move, 0);
        EXPECT_DOUBLE_EQ(t[0]["height"].get<double>(), 2.5);
        const auto id = t[0]["result"];
        EXPECT_EQ(r.Prop(id, "Alignment"), c.alignment);
        EXPECT_EQ(r.Prop(id, "TextAlignmentPoint").is_null(), !c.alignPoint);
        EXPECT_NEAR(r.Prop(id, "Rotation").get<double>(), kPi / 2, 1e-12);
        EXPECT_EQ(r.canvas->StrBase, c.base);
    }
}

TEST(AcadCanvas, UpwardTextsAreTurned) {
    TAcadRig r;
    r.canvas->SetCurBlock("", 1);
    UseMathBlock(*r.canvas);
    r.canvas->addViewAngle(1000, 0, 0, 0, nullptr);
    r.canvas->StrBase = 10;
    r.Reset();
    r.canvas->PlotTextMvZ(0, 0, 0, kPi, 1, 2, 2.5, "A", true); // plus the view angle 0: exactly pi
    const auto t = r.Calls("AddText");
    ASSERT_EQ(t.size(), 1u);
    // Direction 0, offsets (-1, -2): the point (-1, 2); the base code mirrored to 32.
    const auto id = t[0]["result"];
    EXPECT_EQ(r.Prop(id, "Alignment"), 2); // 32 is moved down by its height, then made as 30
    EXPECT_NEAR(r.Prop(id, "Rotation").get<double>(), 0, 1e-12);
    ExpectPoint(t[0]["p"], -1, 2 - 2.5);
    EXPECT_EQ(r.canvas->StrBase, 10);
}

TEST(AcadCanvas, RotatedDimensionPassesBeyondTheFartherPoint) {
    TAcadRig r;
    r.canvas->SetCurBlock("", 1);
    UseMathBlock(*r.canvas);
    struct Case {
        double x2, y2, d, lineY;
    };
    // p2 3 to the left of p1 with dD 10: the line 13 to the left; p2 to
    // the right: the line at dD from p1.
    const Case cases[] = {{5, 3, 10, 13}, {5, -3, 10, 10}, {5, -3, -10, -13}, {5, 3, -10, -10}};
    for (const auto& c : cases) {
        r.Reset();
        r.canvas->PlotDimRotated(0, 0, c.x2, c.y2, c.d, 2.5, 0, "<>");
        const auto d = r.Calls("AddDimRotated");
        ASSERT_EQ(d.size(), 1u);
        ExpectPoint(d[0]["p3"], 0, c.lineY);
        EXPECT_NEAR(d[0]["angle"].get<double>(), 0, 1e-12);
        EXPECT_TRUE(r.Prop(d[0]["result"], "TextOverride").is_null());
        EXPECT_EQ(r.Prop(d[0]["result"], "TextHeight"), 2.5);
    }
}

TEST(AcadCanvas, DimensionInANamedBlockEndsInThatBlock) {
    TAcadRig r;
    r.canvas->SetCurBlock("IP表", 1);
    const TAcadId block = r.canvas->CurAcadBlockObjectID();
    ASSERT_NE(block, r.dxf->ModelSpace());
    r.canvas->DimInvalidFlg = 1 | 8;
    r.canvas->DimText_Horz = 1;
    r.canvas->PlotLineDimension(0, 0, 10, 0, 5, 2.5, "12.5");
    EXPECT_TRUE(r.dxf->BlockEntities(r.dxf->ModelSpace()).empty());
    const auto in = r.dxf->BlockEntities(block);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(r.dxf->ObjectName(in[0]), "AcDbAlignedDimension");
    EXPECT_EQ(std::get<std::string>(r.dxf->Get(in[0], "TextOverride")), "12.5");
    EXPECT_EQ(std::get<bool>(r.dxf->Get(in[0], "ExtLine1Suppress")), true);
    EXPECT_EQ(std::get<bool>(r.dxf->Get(in[0], "DimLine2Suppress")), true);
    EXPECT_EQ(std::get<bool>(r.dxf->Get(in[0], "DimLine1Suppress")), false);
    EXPECT_EQ(std::get<std::int32_t>(r.dxf->Get(in[0], "HorizontalTextPosition")), 2);
    // Made in model space, copied into the block, the original deleted.
    const auto made = r.Calls("AddDimAligned");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]["block"], r.dxf->ModelSpace());
    ASSERT_EQ(r.Calls("CopyObjects").size(), 1u);
    EXPECT_EQ(r.Calls("Delete")[0]["id"], made[0]["result"]);
}

TEST(AcadCanvas, BlockInsertionAndMirror) {
    TAcadRig r;
    r.canvas->SetCurBlock("", 1);
    UseMathBlock(*r.canvas);
    EXPECT_EQ(r.canvas->InsertAcBlock("none", 0, 0, 0, 1, 1, 1, false), 0);
    EXPECT_EQ(r.canvas->InsertAcBlock("none", 0, 0, 0, 1, 1, 1, true), 0);
    r.dxf->BlocksAdd("mark", {});
    r.Reset();
    const TAcadId id = r.canvas->InsertAcBlock("mark", 3, 4, 0, 2, 2, 2, true);
    ASSERT_NE(id, 0);
    ASSERT_EQ(r.Calls("Mirror").size(), 1u);
    // Mirrored about the line through (3, 4) in direction pi/2.
    ExpectPoint(r.Calls("Mirror")[0]["p2"], 3, 5);
    ASSERT_EQ(r.Calls("Erase").size(), 1u);
    const auto live = r.dxf->BlockEntities(r.dxf->ModelSpace());
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0], id);
}

TEST(AcadCanvas, ArrowHeads) {
    TBrelArrowState angle{};
    angle.nPtn = apNormal;
    angle.lFlg = awBoth;
    angle.FdWidth = 3;
    angle.FdAngle = 30;
    // Wings of 3 / cos 15 degrees reaching 3 back along the line.
    auto segs = TAcadCanvas::ArrowToLines(1000, 0, 0, 0, true, angle);
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_NEAR(std::hypot(segs[0].X1, segs[0].Y1), 3.1058, 1e-4);
    EXPECT_NEAR(segs[0].X1, -3, 1e-12);
    EXPECT_NEAR(std::fabs(segs[0].Y1), 3 * std::tan(15 * kPi / 180), 1e-12);
    angle.nPtn = apClose;
    EXPECT_EQ(TAcadCanvas::ArrowToLines(1000, 0, 0, 0, true, angle).size(), 3u);

    // awLTop: only wing B at the end, only wing A at the start.
    angle.lFlg = awLTop;
    angle.nPtn = apNormal;
    const auto end = TAcadCanvas::ArrowToLines(1000, 0, 0, 0, true, angle);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_NEAR(end[0].Y1, 0, 1e-12); // T first, then B = T - L U(theta - alpha)
    EXPECT_GT(end[0].Y2, 0);
    const auto start = TAcadCanvas::ArrowToLines(1000, 0, 0, 0, false, angle);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_GT(start[0].Y1, 0); // A at the start: T - L U(theta - alpha)
    angle.lFlg = awNone;
    EXPECT_TRUE(TAcadCanvas::ArrowToLines(1000, 0, 0, 0, true, angle).empty());

    TBrelArrowState bar{};
    bar.lFlg = awTop;
    bar.nPtn = apClose;
    bar.FdWidth = 2;
    bar.FdDist = 1;
    const auto one = TAcadCanvas::ArrowToLines(500, 0, 0, 0, true, bar);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].Y1, 0.5, 1e-12); // d to the left at the end
    EXPECT_NEAR(one[0].X2, -1, 1e-12);
    bar.lFlg = awBoth;
    EXPECT_EQ(TAcadCanvas::ArrowToLines(500, 0, 0, 0, true, bar).size(), 3u);
}

TEST(AcadCanvas, LineShapesDrawTheirArrowsWithLineNumberZero) {
    TAcadRig r;
    r.canvas->SetCurBlock("", 1);
    UseMathBlock(*r.canvas);
    r.canvas->AddArrowState(12, awBoth, 3, 30, apNormal, 0);
    r.canvas->addSXFLineStyle(7, "s", 1024, 50, 0, nullptr, 0);
    r.canvas->addSXFLineStyle(0, "s0", 1024, 13, 0, nullptr, 0);
    r.canvas->MakeAcadTable(nullptr, nullptr);
    r.canvas->LineNo = 7;
    TAcadLineShape s;
    s.X2 = 10;
    s.StArrow = 19; // not in the table
    s.EdArrow = 12;
    r.Reset();
    r.canvas->PlotLineShape(1000, s);
    const auto lines = r.Calls("AddLine");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(r.Prop(lines[0]["result"], "Lineweight"), 50);
    EXPECT_EQ(r.Prop(lines[1]["result"], "Lineweight"), 13);
    EXPECT_EQ(r.canvas->LineNo, 7);
    ExpectPoint(lines[1]["p2"], 10, 0); // the wing ends at the tip
}

TEST(AcadCanvas, GridBecomesATable) {
    TAcadRig r;
    r.canvas->SetCurBlock("", 2);
    UseMathBlock(*r.canvas);
    TGdCellGrid g;
    g.SetColCount(3);
    g.SetRowCount(2);
    g.SetColWidth(0, 10);
    g.SetColWidth(1, 20);
    g.SetColWidth(2, 30);
    g.SetRowHeight(0, 5);
    g.SetRowHeight(1, 9);
    TGdCell& num = g.GetOrgCells(0, 0);
    num.EditType = gtNumber;
    num.SetValue(12.5);
    num.SetSKeta(3);
    num.VAlign = gaBottom;
    num.HAlign = gaRight;
    TGdCell& txt = g.GetOrgCells(1, 0);
    txt.SetStrValue("IP.1");
    txt.VAlign = gaTop;
    txt.HAlign = gaFit;
    g.GetOrgCells(0, 1).SetKeisen(Ks(ktLeft) | Ks(ktBottom));
    g.MRects().AddRect(TGdRect{1, 1, 2, 1});
    r.Reset();
    double ww = 0, hh = 0;
    r.canvas->PlotIpFig(g, 0, 0, 0, 2.5, true, ww, hh);
    EXPECT_DOUBLE_EQ(ww, 60);
    EXPECT_DOUBLE_EQ(hh, 10); // every row takes the first row's height
    const auto table = r.Calls("AddTable");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0]["rows"], 2);
    EXPECT_EQ(table[0]["cols"], 3);
    const auto id = table[0]["result"];
    EXPECT_EQ(r.Prop(id, "HorzCellMargin"), 2.0);
    const auto values = r.Calls("SetCellValue");
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values[0]["value"], "12M500");
    EXPECT_EQ(values[1]["value"], "IP.1");
    std::map<std::pair<int, int>, int> align;
    for (const auto& c : r.Calls("SetCellAlignment"))
        align[{c["row"], c["col"]}] = c["value"];
    EXPECT_EQ((align[{0, 0}]), 9);
    EXPECT_EQ((align[{0, 1}]), 2);
    // Borders: all hidden, then the cell's own edges shown.
    std::vector<json> shown;
    for (const auto& c : r.Calls("SetCellGridVisibility"))
        if (c["row"] == 1 && c["col"] == 0)
            shown.push_back(c);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["edges"], 15);
    EXPECT_EQ(shown[0]["visible"], false);
    EXPECT_EQ(shown[1]["edges"], 8 | 4);
    const auto merges = r.Calls("MergeCells");
    ASSERT_EQ(merges.size(), 1u);
    EXPECT_EQ(merges[0]["range"], json({1, 1, 1, 2}));
    const auto rot = r.Calls("Rotate");
    ASSERT_EQ(rot.size(), 1u);
    EXPECT_NEAR(rot[0]["angle"].get<double>(), kPi / 2, 1e-12);
    // Regeneration comes back on at the end.
    const auto last = r.Calls().back();
    EXPECT_EQ(last["op"], "RecomputeTableBlock");
}

TEST(AcadCanvas, FigureTableRows) {
    TAcadRig r;
    r.canvas->SetCurBlock("", 1);
    std::vector<TAcadSfigRow> rows(4);
    rows[0].Title = "曲線表";
    rows[1].Name = "名称";
    rows[1].Sta = "測点";
    rows[1].Len = "長さ";
    rows[2] = {"", "BC", "0+10", "1.0", "2.0", "A=50", "20.0"};
    rows[3] = {"x", "EC", "0+30", "3.0", "4.0", "A=60", "30.0"};
    r.Reset();
    r.canvas->PlotSfigTbl(rows, 0, 0, 99, 99);
    const auto t = r.Calls("AddTable");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]["rows"], 4);
    EXPECT_EQ(t[0]["cols"], 6);
    EXPECT_EQ(t[0]["colWidth"], 70.0);
    EXPECT_EQ(t[0]["rowHeight"], 1.0);
    std::map<std::pair<int, int>, std::string> v;
    for (const auto& c : r.Calls("SetCellValue"))
        v[{c["row"], c["col"]}] = c["value"];
    EXPECT_EQ((v[{0, 0}]), "曲線表");
    EXPECT_EQ((v[{1, 5}]), "長さ");
    EXPECT_EQ((v[{2, 4}]), "A=50");
    EXPECT_EQ((v[{3, 0}]), "EC");
    EXPECT_EQ(v.count({3, 4}), 0u); // the last row shows no parameter and length
    EXPECT_EQ(v.count({0, 1}), 0u);
    ASSERT_EQ(r.Calls("MergeCells").size(), 1u);
    EXPECT_EQ(r.Calls("MergeCells")[0]["range"], json({0, 0, 0, 5}));
    // No entity parameters on this table.
    EXPECT_TRUE(r.Prop(t[0]["result"], "Layer").is_null());
}

TEST(AcadCanvas, DrawStateIsPushedAndPopped) {
    TAcadRig r;
    r.canvas->Color = 3;
    r.canvas->StrBase = 21;
    r.canvas->PushDrawParam();
    r.canvas->Color = 9;
    r.canvas->StrBase = 10;
    r.canvas->PopDrawParam();
    EXPECT_EQ(r.canvas->Color, 3);
    EXPECT_EQ(r.canvas->StrBase, 21);
    EXPECT_THROW(r.canvas->PopDrawParam(), EKelError);
    r.canvas->StrBase = 13;
    EXPECT_THROW(r.canvas->GetAcadStrBase(), EKelError);
}

TEST(AcadCanvas, ExplodedDimensionsAreLinesArrowsAndTexts) {
    for (bool textPlotted : {true, false}) {
        SCOPED_TRACE(textPlotted);
        TAcadRig r;
        r.canvas->SetCurBlock("", 1);
        UseMathBlock(*r.canvas);
        r.canvas->addViewAngle(1000, 0, 0, 0, nullptr);
        r.canvas->AddArrowState(11, awBoth, 3, 30, apClose, 0);
        r.canvas->AddDimStyle(13, 11, 11, 1, 2, 0);
        r.canvas->addTextStyle(12, std::string(ToAnsi("ＭＳ ゴシック").view()).c_str(), 2.5f, 2.5f, 0);
        const int lineLayer = r.canvas->addLayer("寸法線", 1, 0);
        r.canvas->addLayerNo(50, "寸法値", 2, 0, textPlotted, false, false, 0);
        const int tl = 50;
        r.canvas->LineLayerNo = lineLayer;
        r.canvas->TextLayerNo = tl;
        r.canvas->DimNo = 13;
        r.canvas->TextNo = 12;
        r.canvas->StrBase = 20;
        r.canvas->Color = 4;
        r.canvas->SetExplodeLineDim(true);
        r.Reset();
        r.canvas->PlotLineDimension(0, 0, 40, 0, 10, 2.5, "40.00");
        EXPECT_TRUE(r.Calls("AddDimAligned").empty());
        const auto lines = r.Calls("AddLine");
        EXPECT_GE(lines.size(), 3u + 6u); // two extension lines, the dimension line, two closed heads
        const auto texts = r.Calls("AddText");
        if (textPlotted) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0]["text"], "40.00");
        } else {
            EXPECT_TRUE(texts.empty());
        }
        EXPECT_EQ(r.canvas->Color, 4);
        EXPECT_EQ(r.canvas->StrBase, 20);
    }
}

TEST(AcadCanvas, AttributedPolylineBecomesLines) {
    TAcadRig r;
    r.canvas->SetCurBlock("", 1);
    UseMathBlock(*r.canvas);
    r.canvas->addViewAngle(1000, 0, 0, 0, nullptr);
    const int layer = r.canvas->addLayer("線", 1, 0);
    r.canvas->addSXFLineStyle(3, "s", 1024, 50, 0, nullptr, 0);
    r.canvas->MakeAcadTable(nullptr, nullptr);
    TMakePolyline2 m;
    m.LineLayer = std::uint16_t(layer);
    m.TextLayer = std::uint16_t(layer);
    m.LineNo = 3;
    m.ColorNo = 6;
    m.MoveTo(0, 0, 0);
    m.LineTo(10, 0);
    m.LineTo(10, 10);
    r.canvas->Color = 2;
    r.canvas->LineNo = 0;
    r.Reset();
    r.canvas->PlotPolyLine2(m.Addr());
    const auto lines = r.Calls("AddLine");
    ASSERT_EQ(lines.size(), 2u) << r.log.str();
    ExpectPoint(lines[0]["p1"], 0, 0);
    ExpectPoint(lines[1]["p2"], 10, 10);
    EXPECT_EQ(r.Prop(lines[0]["result"], "color"), 6);
    EXPECT_EQ(r.Prop(lines[0]["result"], "Lineweight"), 50);
    EXPECT_EQ(r.canvas->Color, 2);
    EXPECT_EQ(r.canvas->LineNo, 0);
}

TEST(AcadCanvas, RailwayIpTablesDrawAsCadTables) {
    TAcadRig r;
    r.canvas->SetCurBlock("", 1);
    TAcadIpFigCanvas ip(*r.canvas);
    TZimIpFigItem item;
    std::vector<TIpFigTable> tables(2);
    for (auto& t : tables) {
        t.ColCount = 2;
        t.RowCount = 2;
        t.Cells = {"IP", "IP.1", "R", "300.000"};
    }
    tables[1].Cells[1] = "IP.2";
    r.Reset();
    item.PlotTables(ip, TZimIpFigItem::DefaultLayers(), 0, tables, 0, 0, 0, 1);
    const auto added = r.Calls("AddTable");
    ASSERT_EQ(added.size(), 2u);
    std::vector<std::string> values;
    for (const auto& c : r.Calls("SetCellValue"))
        values.push_back(c["value"]);
    EXPECT_EQ(values, (std::vector<std::string>{"IP", "IP.1", "R", "300.000", "IP", "IP.2", "R", "300.000"}));
    // The second table follows the first by its width and 5 mm along the direction.
    double w0 = 0, w1 = 0, h = 0;
    item.CellSizes(w0, w1, h);
    const TAcadPoint p2 = r.canvas->SetAcPoint(0, w0 + w1 + 5, 0);
    EXPECT_NEAR(added[1]["p"][0].get<double>(), p2.X, 1e-9);
    EXPECT_NEAR(added[1]["p"][1].get<double>(), p2.Y, 1e-9);
}

} // namespace
} // namespace kel
