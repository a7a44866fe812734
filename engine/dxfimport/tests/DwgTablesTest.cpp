// DWG import tables and entity kinds over a scripted Dwgate: dash patterns,
// shared and numbered line styles, line styles by weight and by layer,
// polylines, 3D faces (drawn edges, merged faces with their mesh file),
// solids, ellipses, texts and construction lines.
#include "engine/dxfimport/DwgImport.h"

#include "FakeDwgate.h"
#include "engine/dov/DovFile.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/raster/DibFormats.h"
#include "engine/raster/KelDib.h"
#include "engine/render/PlotSwitches.h"
#include "engine/render/RasterFigure.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/SurfaceList.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace kel {
namespace {

namespace fs = std::filesystem;
using dwgtest::TFakeDwgate;
using TEnt = TFakeDwgate::TEnt;
constexpr double kPi = 3.14159265358979323846;

TEST(DwgDashPattern, DashesAndGapsAlternateFromADash) {
    struct Case {
        std::vector<double> Values;
        double Scale;
        std::vector<double> Pattern;
    };
    const Case cases[] = {
        {{0.5, -0.25, 0.0, -0.25}, 2, {1.0, 0.5, 0.0, 0.5}},
        {{-0.5, 1.0}, 1, {0.0, 0.5, 1.0}}, // a leading gap gets a dash of 0
        {{3.0}, 1, {}},                    // one entry: solid
        {{}, 1, {}},
        {{1.0, 2.0, -1.0, -0.5}, 1, {3.0, 1.5}}, // same kinds add up
    };
    for (const Case& c : cases)
        EXPECT_EQ(DwgDashPattern(c.Values, c.Scale), c.Pattern);
}

TEST(NumberedLineName, CutsToRoomForTheNumberOnACharacterBoundary) {
    const std::string forty(40, 'a');
    EXPECT_EQ(NumberedLineName(AnsiString(forty), 12), std::string(29, 'a') + "12");
    EXPECT_EQ(NumberedLineName(AnsiString("Dash"), 1), "Dash1");
    // 29 bytes of room with a double-byte character over bytes 29 and 30:
    // the character is left out whole.
    const AnsiString kanji = ToAnsi(std::string(28, 'b') + "線");
    const std::string n = NumberedLineName(kanji, 12);
    EXPECT_EQ(n, std::string(28, 'b') + "12");
}

struct DwgKinds : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kel_dwgkinds_" + std::to_string(::getpid()));
    TFakeDwgate gate;
    TPlotCtl* Plot = NewPlotCtl();
    std::vector<std::string> Log;
    void SetUp() override {
        // Drawings of the second version keep ellipses, solids and SXF texts.
        brelUseSXF();
        fs::create_directories(dir);
        std::ofstream(dir / "K.dxf") << "0\nEOF\n";
    }
    void TearDown() override {
        DeletePlotCtl(Plot);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    int32_t SpDiv = -1; // -1: never set
    double SimplyCapa = 0;
    void Run(int32_t unit = 0, bool unionFaces = false, bool unionLuTin = false) {
        TKelDwgIn d(gate);
        d.SetDwgFile((dir / "K.dxf").string());
        if (SpDiv >= 0)
            d.SetSPDivCount(SpDiv);
        d.FSimplyCapa = SimplyCapa;
        d.FUnitFlg = unit;
        d.FIsUnion3DFace = unionFaces;
        d.FIsUnionLuTIN = unionLuTin;
        ASSERT_EQ(d.Execute(), 0);
        Log = d.Messages().Lines();
        ASSERT_TRUE(LoadDrawingFileChecked((dir / "K.DOV").string(), Plot, nullptr, TBrelReadSkipRec()));
    }
    std::vector<THeader*> Of(uint32_t type) const {
        std::vector<THeader*> r;
        for (TBlock* b = Plot->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                if (h->nType == type)
                    r.push_back(h);
        return r;
    }
    bool Logged(const std::string& t) const {
        return std::any_of(Log.begin(), Log.end(),
                           [&](const std::string& s) { return s.find(t) != std::string::npos; });
    }
    const TSetLine* Line(int32_t no) const {
        return no >= 0 && no < kStyleCount ? Plot->lpLine[no] : nullptr;
    }
};

TEST_F(DwgKinds, LineStylesSharedByPatternAndMadeByWeight) {
    gate.LtScale = 2;
    gate.Linetypes = {{u"Dash", {0.5, -0.25}, {0, 0}},
                      {u"Dash2", {0.5, -0.25}, {0, 0}}, // same pattern as Dash
                      {u"Shaped", {1.0, -1.0}, {0, 1}},
                      {u"Continuous", {}, {}}};
    gate.Layers = {{u"A", u"Dash", 0, 3, 25}, {u"B", u"Continuous", 0, 4, -1}};
    gate.EntityNames = {u"LINE", u"LINE", u"LINE", u"LINE", u"LINE", u"LINE"};
    gate.Ents.resize(6);
    gate.Ents[0].Layer = u"A"; // ByLayer, weight by layer: Dash at 25
    gate.Ents[1].Layer = u"A";
    gate.Ents[1].LW = 50; // ByLayer with another weight: the layer's line type at 50
    gate.Ents[2].Layer = u"B";
    gate.Ents[2].LineType = u"Dash2"; // the entry shared with Dash, at B's weight
    gate.Ents[2].LW = 25;
    gate.Ents[3].Layer = u"B";
    gate.Ents[3].LineType = u"Missing";
    gate.Ents[4].Layer = u"B";
    gate.Ents[4].LineType = u"Shaped";
    gate.Ents[5].Layer = u"A";
    gate.Ents[5].LineType = u"ByBlock";
    Run();
    const auto lines = Of(BREL_LINE);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(int32_t(lines[0]->nAttr), 256); // by layer at the layer's weight
    const int32_t dash50 = lines[1]->nAttr, dash25 = lines[2]->nAttr;
    EXPECT_GE(dash50, 10);
    EXPECT_GE(dash25, 10);
    EXPECT_NE(dash25, dash50);
    EXPECT_EQ(int32_t(lines[3]->nAttr), 0); // unknown line type: solid
    EXPECT_EQ(int32_t(lines[5]->nAttr), 0); // ByBlock is line 0
    const TSetLine* a = Line(dash25);
    const TSetLine* b = Line(dash50);
    ASSERT_TRUE(a && b);
    // Both are named after the line type, numbered past the names the
    // drawing holds already (its standard styles include "Dash").
    for (const TSetLine* l : {a, b}) {
        const std::string n = l->szName;
        EXPECT_EQ(n.rfind("Dash", 0), 0u) << n;
        EXPECT_TRUE(std::all_of(n.begin() + 4, n.end(), [](char c) { return c >= '0' && c <= '9'; })) << n;
        for (int32_t i = 0; i < kStyleCount; ++i)
            if (Line(i) && Line(i) != l)
                EXPECT_NE(std::string(Line(i)->szName), n) << i;
    }
    EXPECT_EQ(a->LineWeight, 25);
    EXPECT_EQ(a->LWMode, 1024);
    ASSERT_EQ(a->PtnCnt, 2);
    EXPECT_DOUBLE_EQ(a->PtnLen[0], 1.0);
    EXPECT_DOUBLE_EQ(a->PtnLen[1], 0.5);
    EXPECT_TRUE(Logged("シェイプを含む線種は未対応(Shaped)"));
}

TEST_F(DwgKinds, PolylinesFacesAndSolids) {
    gate.Layers = {{u"P", u"Continuous", 0, 3, -1}};
    gate.EntityNames = {u"LWPOLYLINE", u"LWPOLYLINE", u"LWPOLYLINE", u"3DFACE", u"SOLID", u"SOLID"};
    gate.Ents.resize(6);
    for (TEnt& e : gate.Ents)
        e.Layer = u"P";
    gate.Ents[0].Pts = {{0, 0, 0}, {10, 0, 1}, {10, 5, 2}};
    gate.Ents[1].Pts = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
    gate.Ents[1].Closed = true;
    gate.Ents[2].Pts = {{1, 1, 1}}; // one point: nothing
    gate.Ents[3].Pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    gate.Ents[3].Invisible = 0b0101; // edges 1 and 3 hidden: 2 and 4 drawn
    gate.Ents[4].Pts = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {2, 3, 0}};
    gate.Ents[5].Pts = {{0, 0, 0}, {2, 0, 0}, {1, 3, 0}, {1, 3, 0}};
    Run();
    const auto lines = Of(BREL_POLYLINE);
    ASSERT_EQ(lines.size(), 1u);
    const TPolyLine& pl = *static_cast<TPolyLine*>(lines[0]->lpData);
    ASSERT_EQ(pl.nN, 3);
    EXPECT_DOUBLE_EQ(pl.lpPoint[2].dX, 5); // axes exchanged
    EXPECT_DOUBLE_EQ(pl.lpPoint[2].dY, 10);
    EXPECT_DOUBLE_EQ(pl.lpPoint[2].dZ, 2);
    ASSERT_EQ(Of(BREL_POLYGON).size(), 1u);
    const auto edges = Of(BREL_LINE);
    ASSERT_EQ(edges.size(), 2u);
    const TLine& e2 = *static_cast<TLine*>(edges[0]->lpData); // (1,0) to (1,1)
    EXPECT_DOUBLE_EQ(e2.dX1, 0);
    EXPECT_DOUBLE_EQ(e2.dY1, 1);
    EXPECT_DOUBLE_EQ(e2.dX2, 1);
    EXPECT_DOUBLE_EQ(e2.dY2, 1);
    const TLine& e4 = *static_cast<TLine*>(edges[1]->lpData); // (0,1) to (0,0)
    EXPECT_DOUBLE_EQ(e4.dX1, 1);
    EXPECT_DOUBLE_EQ(e4.dY1, 0);
    EXPECT_DOUBLE_EQ(e4.dX2, 0);
    EXPECT_DOUBLE_EQ(e4.dY2, 0);
    const auto solids = Of(BREL_HATCHSOLID);
    ASSERT_EQ(solids.size(), 2u);
    // Corners 1, 2, 4, 3 make the quadrilateral a ring; equal 3rd and 4th a triangle.
    const THatchSolid& q = *static_cast<THatchSolid*>(solids[0]->lpData);
    ASSERT_EQ(q.Outer.nN, 4);
    EXPECT_DOUBLE_EQ(q.Outer.lpPoint[2].dX, 3);
    EXPECT_DOUBLE_EQ(q.Outer.lpPoint[2].dY, 2);
    EXPECT_DOUBLE_EQ(q.Outer.lpPoint[3].dX, 3);
    EXPECT_DOUBLE_EQ(q.Outer.lpPoint[3].dY, 0);
    EXPECT_EQ(static_cast<THatchSolid*>(solids[1]->lpData)->Outer.nN, 3);
    EXPECT_FALSE(fs::exists(dir / "K.lux"));
}

TEST_F(DwgKinds, MergedFacesBecomeTheMeshFileAndTheTinLayer) {
    std::ofstream(dir / "K.lux") << "left by an earlier import";
    gate.Layers = {{u"G", u"Continuous", 0, 3, -1}, {u"Lu_TIN", u"Continuous", 0, 4, -1}};
    gate.EntityNames = {u"3DFACE", u"3DFACE", u"LWPOLYLINE", u"3DFACE"};
    gate.Ents.resize(4);
    gate.Ents[0].Layer = u"G";
    gate.Ents[0].Pts = {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}};
    gate.Ents[1].Layer = u"G";
    gate.Ents[1].Pts = {{10, 0, 2}, {20, 0, 2}, {10, 10, 3}, {10, 10, 3}};
    gate.Ents[2].Layer = u"LU_TIN"; // a closed three-point figure on Lu_TIN
    gate.Ents[2].Pts = {{20, 0, 2}, {20, 10, 5}, {10, 10, 3}};
    gate.Ents[2].Closed = true;
    gate.Ents[3].Layer = u"G";
    gate.Ents[3].Pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}; // three corners: not a face record
    Run(0, true, true);
    // 2 + 1 + 1 triangles over 6 shared vertices.
    const auto tin = Of(BREL_POLYGON);
    EXPECT_EQ(tin.size(), 4u);
    for (THeader* h : tin)
        EXPECT_EQ(int32_t(h->nLayer), LU_TIN);
    TLuxFile lux;
    ASSERT_NO_THROW(lux.LoadFromFile((dir / "K.lux").string()));
    ASSERT_GE(lux.MeshList().Count(), 1);
    EXPECT_EQ(lux.MeshList().GetItems(0).VertexCount(), 6);
    EXPECT_EQ(lux.MeshList().GetAttr(0).Name, "ExistingGround");
}

// A polyface mesh's faces of vertex numbers out of range (0, past the
// last, the least 32-bit number, whose negation overflows) are left out
// and told; a number's sign (a hidden edge) does not matter.
TEST_F(DwgKinds, PolyfaceFacesOfBadVertexNumbersAreLeftOut) {
    gate.Layers = {{u"F", u"Continuous", 0, 3, -1}};
    gate.EntityNames = {u"POLYLINE"};
    gate.Ents.resize(1);
    TEnt& m = gate.Ents[0];
    m.Layer = u"F";
    m.Class = u"AcDbPolyFaceMesh";
    m.Pts = {{0, 0, 0}, {10, 0, 0}, {10, 10, 1}, {0, 10, 1}};
    const int32_t least = std::numeric_limits<int32_t>::min();
    m.Faces = {
        {{1, 2, -3, 0}}, {{1, least, 3, 0}}, {{0, 2, 3, 0}}, {{1, 2, 5, 0}}, {{least, least, least, least}}};
    Run();
    EXPECT_EQ(Of(BREL_POLYGON).size(), 1u);
    EXPECT_TRUE(Logged("頂点番号が不正な面を削除しました"));
}

TEST_F(DwgKinds, EllipsesTextsAndConstructionLines) {
    gate.Layers = {{u"E", u"Continuous", 0, 3, -1}};
    gate.EntityNames = {u"ELLIPSE", u"ELLIPSE", u"TEXT", u"TEXT", u"XLINE", u"RAY"};
    gate.Ents.resize(6);
    for (TEnt& e : gate.Ents)
        e.Layer = u"E";
    // A circle given as an ellipse: an arc from 0 to π/2 of the DWG around (10, 20).
    gate.Ents[0].P1 = {10, 20, 0};
    gate.Ents[0].P2 = {5, 0, 0};
    gate.Ents[0].Ratio = 1;
    gate.Ents[0].Start = 0;
    gate.Ents[0].End = kPi / 2;
    // A full ellipse with its major axis along the DWG's Y axis.
    gate.Ents[1].P1 = {0, 0, 0};
    gate.Ents[1].P2 = {0, 4, 0};
    gate.Ents[1].Ratio = 0.5;
    gate.Ents[1].Start = 0;
    gate.Ents[1].End = 2 * kPi;
    gate.Ents[2].Text.Pos = {3, 4, 0};
    gate.Ents[2].Text.Height = 2.5;
    gate.Ents[2].Text.HAlign = 0;
    gate.Ents[2].Text.VAlign = 3;
    gate.Ents[2].Text.Text = u"∅100";
    gate.Ents[3].Text.Pos = {0, 0, 0};
    gate.Ents[3].Text.Pos2 = {6, 8, 0};
    gate.Ents[3].Text.Height = 2;
    gate.Ents[3].Text.Width = 0.8; // not the natural width: an SXF text
    gate.Ents[3].Text.HAlign = 1;
    gate.Ents[3].Text.Text = u"⌀50";
    gate.Ents[4].P1 = {1, 2, 0};
    gate.Ents[4].P2 = {1, 0, 0};
    gate.Ents[5].P1 = {1, 2, 0};
    gate.Ents[5].P2 = {0, 1, 0};
    Run();
    const auto arcs = Of(BREL_CIRCLE);
    ASSERT_EQ(arcs.size(), 1u);
    const TCircle& arc = *static_cast<TCircle*>(arcs[0]->lpData);
    EXPECT_DOUBLE_EQ(arc.dX, 20);
    EXPECT_DOUBLE_EQ(arc.dY, 10);
    EXPECT_NEAR(arc.dR, 5, 1e-12);
    EXPECT_NEAR(arc.dS1, 0, 1e-12);
    EXPECT_NEAR(arc.dS2, kPi / 2, 1e-12);
    const auto ell = Of(BREL_ELLIPSE);
    ASSERT_EQ(ell.size(), 1u);
    const TEllipse& e = *static_cast<TEllipse*>(ell[0]->lpData);
    EXPECT_NEAR(e.dR1, 4, 1e-12);
    EXPECT_NEAR(e.dR2, 2, 1e-12);
    EXPECT_NEAR(e.dRad, 0, 1e-12); // along the drawing's first axis (north)
    EXPECT_NEAR(e.dS2 - e.dS1, 2 * kPi, 1e-12);
    const auto texts = Of(BREL_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    const TText& t = *static_cast<TText*>(texts[0]->lpData);
    ASSERT_TRUE(t.lpStr);
    EXPECT_EQ(FromAnsi(std::string_view(t.lpStr)), "φ100");
    EXPECT_NEAR(t.dS, kPi / 2, 1e-12);
    const auto sxf = Of(BREL_SXFTEXT);
    ASSERT_EQ(sxf.size(), 1u);
    TText_Struct r;
    std::memcpy(&r, sxf[0]->lpData, sizeof r);
    EXPECT_EQ(FromAnsi(std::string_view(r.str)), "φ50");
    EXPECT_NEAR(r.width, 10, 1e-12); // the distance between the bounds
    EXPECT_NEAR(r.angle, 90, 1e-9);
    EXPECT_EQ(r.b_pnt, 1);
    EXPECT_EQ(r.direct, 1);
    EXPECT_TRUE(Logged("文字列は左下揃えとして扱います"));
    EXPECT_EQ(Of(BREL_LINE2).size(), 2u);
}

TEST_F(DwgKinds, SplinesEvaluatedPerKnotSpan) {
    const double h = std::sqrt(0.5);
    TDwgSpline quarter; // a rational quadratic: the unit quarter circle
    quarter.Degree = 2;
    quarter.Ctrl = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quarter.Knots = {0, 0, 0, 1, 1, 1};
    quarter.Weights = {1, h, 1};
    TDwgSpline twoSpans; // a cubic of two spans, closed, lifted to Z 5
    twoSpans.Degree = 3;
    twoSpans.Closed = true;
    twoSpans.Ctrl = {{0, 0, 0}, {1, 2, 5}, {3, 3, 0}, {5, 1, 0}, {6, 0, 0}};
    twoSpans.Knots = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    TDwgSpline badKnots = twoSpans; // 4 control points, degree 3, 7 knots
    badKnots.Ctrl.pop_back();
    badKnots.Knots = {0, 0, 0, 0, 1, 1, 1};
    TDwgSpline fewWeights = quarter;
    fewWeights.Weights = {1, 1};
    struct Case {
        TDwgSpline Spline;
        int32_t SpDiv;
        size_t Points; // 0: nothing written
        uint32_t Type;
        const char* Log; // a message expected
    };
    const Case cases[] = {
        {quarter, 10, 11, BREL_POLYLINE, "折れ線に変換します"},
        {twoSpans, 5, 11, BREL_POLYGON, nullptr},
        {twoSpans, -1, 3, BREL_POLYGON, nullptr}, // never set: each span its two ends
        {badKnots, 10, 0, 0, "制御点数とノット数が不整合です(0行目)"},
        {fewWeights, 10, 11, BREL_POLYLINE, "重みデータが不正(重みデータ無しとして扱います)"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        FreePlotCtl(Plot);
        gate.EntityNames = {u"SPLINE"};
        gate.Ents.assign(1, TEnt{});
        gate.Ents[0].Spline = c.Spline;
        SpDiv = c.SpDiv;
        Run();
        if (c.Log) {
            EXPECT_TRUE(Logged(c.Log));
        }
        const auto lines = Of(BREL_POLYLINE), rings = Of(BREL_POLYGON);
        if (c.Points == 0) {
            EXPECT_TRUE(lines.empty() && rings.empty());
            continue;
        }
        const auto figs = c.Type == BREL_POLYLINE ? lines : rings;
        ASSERT_EQ(figs.size(), 1u);
        const TPolyLine& pl = *static_cast<TPolyLine*>(figs[0]->lpData);
        ASSERT_EQ(size_t(pl.nN), c.Points);
        // The ends are the first and last control points, axes exchanged.
        EXPECT_NEAR(pl.lpPoint[0].dX, c.Spline.Ctrl.front().Y, 1e-12);
        EXPECT_NEAR(pl.lpPoint[0].dY, c.Spline.Ctrl.front().X, 1e-12);
        EXPECT_NEAR(pl.lpPoint[pl.nN - 1].dY, c.Spline.Ctrl.back().X, 1e-12);
        const bool lifted = c.Type == BREL_POLYGON;
        for (int32_t k = 0; k < pl.nN; ++k) {
            EXPECT_DOUBLE_EQ(pl.lpPoint[k].dZ, lifted ? 5 : 0);
            if (c.Spline.Weights.size() == 3) { // the rational quarter circle
                EXPECT_NEAR(std::hypot(pl.lpPoint[k].dX, pl.lpPoint[k].dY), 1, 1e-12) << k;
            }
        }
    }
    // Simplification drops the points the tolerance allows.
    FreePlotCtl(Plot);
    gate.Ents[0].Spline = quarter;
    SpDiv = 20;
    SimplyCapa = 0.05;
    Run();
    ASSERT_EQ(Of(BREL_POLYLINE).size(), 1u);
    const int32_t n = static_cast<TPolyLine*>(Of(BREL_POLYLINE)[0]->lpData)->nN;
    EXPECT_LT(n, 21);
    EXPECT_GE(n, 3);
}

TEST_F(DwgKinds, HatchesByBoundaryKind) {
    gate.EntityNames = std::vector<std::u16string>(7, u"HATCH");
    gate.Ents.resize(7);
    gate.Ents[0].HatchType = kDwgHatchPolyline; // two half circles: the circle over the chord
    gate.Ents[0].Pts = {{0, 0, 2}, {10, 0, 2}};
    gate.Ents[0].Bulges = {1, 1};
    gate.Ents[1].HatchType = kDwgHatchPolyline; // a smaller arc counter-clockwise: centre left of the chord
    gate.Ents[1].Pts = {{0, 0, 0}, {10, 0, 0}};
    gate.Ents[1].Bulges = {0.5, 0.5};
    gate.Ents[2].HatchType = kDwgHatchPolyline; // clockwise: right of the chord
    gate.Ents[2].Pts = {{0, 0, 0}, {10, 0, 0}};
    gate.Ents[2].Bulges = {-0.5, -0.5};
    gate.Ents[3].HatchType = kDwgHatchPolyline; // a ring of straight edges
    gate.Ents[3].Pts = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
    gate.Ents[4].HatchType = kDwgHatchPolyline; // straight ring with an arc: not converted
    gate.Ents[4].Pts = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}};
    gate.Ents[4].Bulges = {0, 0.3, 0};
    gate.Ents[5].HatchType = kDwgHatchCircle;
    gate.Ents[5].P1 = {1, 2, 3};
    gate.Ents[5].R = 4;
    gate.Ents[6].HatchType = kDwgHatchEllipse;
    gate.Ents[6].P1 = {0, 0, 0};
    gate.Ents[6].P2 = {6, 0, 0};
    gate.Ents[6].Ratio = 0.5;
    gate.Ents[6].Start = 1;
    gate.Ents[6].End = 2; // a hatch ellipse is always whole
    gate.EntityNames.push_back(u"HATCH");
    gate.Ents.emplace_back(); // another boundary kind: nothing
    gate.Ents.back().HatchType = 2;
    Run();
    const auto circles = Of(BREL_CIRCLE);
    ASSERT_EQ(circles.size(), 4u);
    struct Want {
        double X, Y, Z, R;
    };
    const Want want[] = {{0, 5, 2, 5}, {3.75, 5, 0, 6.25}, {-3.75, 5, 0, 6.25}, {2, 1, 3, 4}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TCircle& c = *static_cast<TCircle*>(circles[i]->lpData);
        EXPECT_NEAR(c.dX, want[i].X, 1e-9);
        EXPECT_NEAR(c.dY, want[i].Y, 1e-9);
        EXPECT_NEAR(c.dZ, want[i].Z, 1e-12);
        EXPECT_NEAR(c.dR, want[i].R, 1e-9);
        EXPECT_EQ(c.nMode, 0x20000);
        EXPECT_NEAR(c.dS2 - c.dS1, 2 * kPi, 1e-9);
    }
    const auto solids = Of(BREL_HATCHSOLID);
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_EQ(static_cast<THatchSolid*>(solids[0]->lpData)->Outer.nN, 4);
    const auto ell = Of(BREL_ELLIPSE);
    ASSERT_EQ(ell.size(), 1u);
    const TEllipse& e = *static_cast<TEllipse*>(ell[0]->lpData);
    EXPECT_NEAR(e.dR1, 6, 1e-12);
    EXPECT_NEAR(e.dR2, 3, 1e-12);
    EXPECT_NEAR(e.dS2 - e.dS1, 2 * kPi, 1e-12);
    EXPECT_EQ(e.nMode, 0x20000);
}

TEST_F(DwgKinds, RastersBesideTheDrawing) {
    {
        TKelDib d;
        CreateDIB(d, 4, 2, 24);
        LibBmpInfo().MakeWriter()->SaveToFile((dir / "photo.bmp").string(), d);
    }
    std::ofstream(dir / "photo.xyz") << "no image format knows this";
    std::ofstream(dir / "broken.bmp") << "BM but nothing more";
    fs::create_directories(dir / "folder.bmp");
    const std::u16string names[] = {u"photo.bmp",           // relative, beside the drawing
                                    u"C:\\maps\\photo.bmp", // another machine's folder: found beside it
                                    u"missing.bmp",         u"photo.xyz", u"broken.bmp", u"folder.bmp"};
    gate.EntityNames.assign(std::size(names), u"IMAGE");
    gate.Ents.resize(std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        gate.Ents[i].Image = names[i];
        gate.Ents[i].P1 = {100, 200, 0};
        gate.Ents[i].P2 = {8, 0, 0}; // 4 pixels of 2 across
        gate.Ents[i].P3 = {0, 4, 0}; // 2 pixels of 2 up
    }
    Run();
    const auto dibs = Of(BREL_DIBDATA);
    ASSERT_EQ(dibs.size(), 2u);
    for (THeader* h : dibs) {
        std::unique_ptr<TKelDibz> d = FigureDibz(h);
        ASSERT_TRUE(d);
        // The centres of the top-left and the bottom-right pixel.
        EXPECT_EQ(d->GetPixPos(0)->X, 0);
        EXPECT_EQ(d->GetPixPos(1)->X, 3);
        EXPECT_EQ(d->GetPixPos(1)->Y, 1);
        EXPECT_NEAR(d->GetRealPos(0)->dX, 203, 1e-9);
        EXPECT_NEAR(d->GetRealPos(0)->dY, 101, 1e-9);
        EXPECT_NEAR(d->GetRealPos(1)->dX, 201, 1e-9);
        EXPECT_NEAR(d->GetRealPos(1)->dY, 107, 1e-9);
    }
    EXPECT_TRUE(Logged((dir / "missing.bmp").string() + "が見つかりません"));
    EXPECT_TRUE(Logged((dir / "folder.bmp").string() + "が見つかりません")); // regular files only
    EXPECT_TRUE(Logged("photo.xyzは対応していないファイル形式です"));
    EXPECT_TRUE(Logged("broken.bmpは対応していないファイル形式です"));
}

TEST_F(DwgKinds, MillimetresBecomeMetresInTheUnitAdjustment) {
    gate.EntityNames = {u"LINE", u"CIRCLE", u"TEXT", u"XLINE", u"HATCH", u"POINT", u"SPLINE", u"3DFACE"};
    gate.Ents.resize(8);
    gate.Ents[7].Pts = {{0, 0, 0}, {1000, 0, 100}, {1000, 3000, 0}, {1000, 3000, 0}};
    gate.Ents[0].P1 = {1000, 2000, 0};
    gate.Ents[0].P2 = {3000, 4000, 500};
    gate.Ents[1].P1 = {1000, 0, 0};
    gate.Ents[1].R = 500;
    gate.Ents[2].Text.Pos = {2000, 1000, 0};
    gate.Ents[2].Text.Height = 350;
    gate.Ents[2].Text.VAlign = 3;
    gate.Ents[2].Text.Text = u"A";
    gate.Ents[3].P1 = {4000, 6000, 0};
    gate.Ents[3].P2 = {1, 0, 0};
    gate.Ents[4].HatchType = kDwgHatchPolyline;
    gate.Ents[4].Pts = {{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}};
    gate.Ents[5].P1 = {7000, 8000, 9000};
    gate.Ents[6].Spline.Degree = 1;
    gate.Ents[6].Spline.Ctrl = {{0, 0, 0}, {1000, 1000, 0}, {2000, 0, 0}};
    gate.Ents[6].Spline.Knots = {0, 0, 1, 2, 2};
    SpDiv = 5;
    SetDxfIn3DSwitch(true);
    Run(1, true);
    SetDxfIn3DSwitch(false);
    const auto lines = Of(BREL_LINE);
    ASSERT_EQ(lines.size(), 1u);
    const TLine& l = *static_cast<TLine*>(lines[0]->lpData);
    EXPECT_DOUBLE_EQ(l.dX1, 2);
    EXPECT_DOUBLE_EQ(l.dY1, 1);
    EXPECT_DOUBLE_EQ(l.dX2, 4);
    EXPECT_DOUBLE_EQ(l.dZ2, 0.5);
    EXPECT_EQ(lines[0]->nAllowZ, 2); // off the ground with the 3D switch on
    const TCircle& c = *static_cast<TCircle*>(Of(BREL_CIRCLE)[0]->lpData);
    EXPECT_DOUBLE_EQ(c.dY, 1);
    EXPECT_DOUBLE_EQ(c.dR, 0.5);
    const TText& t = *static_cast<TText*>(Of(BREL_TEXT)[0]->lpData);
    EXPECT_NEAR(t.dHeight, 0.35, 1e-12);
    EXPECT_NEAR(t.dY, 2, 1e-3);
    const auto x = Of(BREL_LINE2);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_DOUBLE_EQ(static_cast<TBrelLine2*>(x[0]->lpData)->dX, 6);
    EXPECT_DOUBLE_EQ(static_cast<TBrelLine2*>(x[0]->lpData)->dY, 4);
    const THatchSolid& hs = *static_cast<THatchSolid*>(Of(BREL_HATCHSOLID)[0]->lpData);
    EXPECT_DOUBLE_EQ(hs.Outer.lpPoint[2].dX, 3);
    const auto pc = Of(BREL_POINTCLOUD);
    ASSERT_EQ(pc.size(), 1u);
    const TBrelPointCloud& cloud = *static_cast<TBrelPointCloud*>(pc[0]->lpData);
    EXPECT_DOUBLE_EQ(cloud.lpPoint[0].Pnt.dX, 8);
    EXPECT_DOUBLE_EQ(cloud.lpPoint[0].Pnt.dZ, 9);
    // The spline is divided in millimetres, then scaled: its middle corner at (1, 1).
    const TPolyLine& sp = *static_cast<TPolyLine*>(Of(BREL_POLYLINE)[0]->lpData);
    EXPECT_TRUE(std::any_of(sp.lpPoint, sp.lpPoint + sp.nN, [](const TPointX& q) {
        return std::fabs(q.dX - 1) < 1e-9 && std::fabs(q.dY - 1) < 1e-9;
    }));
    // The text styles the import made are scaled with the figures.
    for (int i = 10; i < kStyleCount; ++i) {
        if (IsTableRecord(Plot->lpText[i])) {
            EXPECT_NEAR(Plot->lpText[i]->fHeight, 0.0035, 1e-7);
        }
    }
    EXPECT_TRUE(Logged("未使用の"));
    // The merged face in metres, in the drawing and in the mesh file.
    EXPECT_EQ(Of(BREL_POLYGON).size(), 1u);
    TLuxFile lux;
    ASSERT_NO_THROW(lux.LoadFromFile((dir / "K.lux").string()));
    TDwaDelaunay& mesh = lux.MeshList().GetItems(0);
    ASSERT_EQ(mesh.VertexCount(), 3);
    double maxX = 0, maxZ = 0;
    for (int i = 0; i < 3; ++i) {
        maxX = std::max(maxX, mesh.GetVertex(i)->x);
        maxZ = std::max(maxZ, mesh.GetVertex(i)->z);
    }
    EXPECT_DOUBLE_EQ(maxX, 3);
    EXPECT_DOUBLE_EQ(maxZ, 0.1);
}

} // namespace
} // namespace kel
