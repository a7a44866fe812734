// The DWG import's path over the DXF backend: every converted kind of a
// DXF drawing reaches the drawing, and the kinds both imports convert
// agree with the DXF import's figures.
#include "DxfTestWriter.h"
#include "ImportedFigures.h"
#include "LoadedDrawing.h"
#include "cmake/KelTestTools.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/dxfimport/DwgImport.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/dxfimport/ImportCommon.h"
#include "engine/raster/DibFormats.h"
#include "engine/raster/KelDib.h"
#include "engine/render/PlotSwitches.h"
#include "engine/render/RasterFigure.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <numbers>
#include <set>
#include <tuple>

namespace kel {
namespace {

namespace fs = std::filesystem;
using dxftest::TEndProgress;
using dxftest::TTags;

using TLoaded = dxftest::TLoaded;

struct DxfDwgate : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kel_dxfdwgate_" + std::to_string(::getpid()));
    void SetUp() override {
        brelUseSXF();
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Writes the drawing, with an OBJECTS section when given, and imports
    // it both ways.
    void Import(const dxftest::TDrawing& d, const TTags& objects, TLoaded& viaDwg, TLoaded& viaDxf,
                int32_t flags = 0, bool binary = false) {
        TTags t = d.Tags();
        t.pop_back(); // EOF
        if (!objects.empty()) {
            t.insert(t.end(), {{0, "SECTION"}, {2, "OBJECTS"}});
            t.insert(t.end(), objects.begin(), objects.end());
            t.push_back({0, "ENDSEC"});
        }
        t.push_back({0, "EOF"});
        const std::string in = (dir / "All.dxf").string();
        std::ofstream(in, std::ios::binary) << (binary ? dxftest::Binary(t) : dxftest::Ascii(t));
        const std::string a = (dir / "ViaDwg.dov").string(), b = (dir / "ViaDxf.dov").string();
        ASSERT_EQ(brelDwgIn(Utf8ToUtf16(in).c_str(), Utf8ToUtf16(a).c_str(), flags, 10, nullptr, 0),
                  kDxfInOk);
        TDxfInParams p;
        p.DxfFile = in;
        p.DovFile = b;
        p.SPDivCount = 10;
        p.SimplyCapa = 0;
        p.UnitFlg = flags & 1;
        ASSERT_EQ(DxfImport(p), kDxfInOk);
        ASSERT_TRUE(LoadDrawingFileChecked(a, viaDwg.Plot, nullptr, TBrelReadSkipRec()));
        ASSERT_TRUE(LoadDrawingFileChecked(b, viaDxf.Plot, nullptr, TBrelReadSkipRec()));
    }
    // Each case's entities, beside the block given, import both ways to
    // the same figures of the kinds given, arcs among them.
    template <class Cases>
    void ExpectSameFigures(const Cases& cases, const TTags& block, std::initializer_list<uint32_t> types);
};

void ExpectSameRing(const TPolyLine& a, const TPolyLine& b) {
    ASSERT_EQ(a.nN, b.nN);
    for (int32_t i = 0; i < a.nN; ++i) {
        EXPECT_NEAR(a.lpPoint[i].dX, b.lpPoint[i].dX, 1e-9) << i;
        EXPECT_NEAR(a.lpPoint[i].dY, b.lpPoint[i].dY, 1e-9) << i;
        EXPECT_NEAR(a.lpPoint[i].dZ, b.lpPoint[i].dZ, 1e-9) << i;
    }
}

TEST_F(DxfDwgate, EveryKindThroughTheDwgPath) {
    {
        TKelDib img;
        CreateDIB(img, 4, 2, 24);
        LibBmpInfo().MakeWriter()->SaveToFile((dir / "aerial.bmp").string(), img);
    }
    dxftest::TDrawing d;
    d.Version = "AC1024"; // UTF-8 texts
    d.Tables = {{0, "TABLE"}, {2, "LTYPE"},   {0, "LTYPE"},  {2, "DASHED"}, {70, "0"},    {73, "2"},
                {40, "0.75"}, {49, "0.5"},    {74, "0"},     {49, "-0.25"}, {74, "0"},    {0, "ENDTAB"},
                {0, "TABLE"}, {2, "STYLE"},   {0, "STYLE"},  {2, "Plain"},  {70, "0"},    {40, "0"},
                {41, "1"},    {3, "txt.shx"}, {0, "ENDTAB"}, {0, "TABLE"},  {2, "LAYER"}, {0, "LAYER"},
                {2, "Road"},  {6, "DASHED"},  {62, "3"},     {70, "0"},     {0, "ENDTAB"}};
    d.Entities = {// an open LWPOLYLINE on a dashed layer
                  {0, "LWPOLYLINE"},
                  {8, "Road"},
                  {90, "3"},
                  {70, "0"},
                  {10, "0"},
                  {20, "0"},
                  {10, "10"},
                  {20, "0"},
                  {10, "10"},
                  {20, "5"},
                  // a 3D POLYLINE
                  {0, "POLYLINE"},
                  {8, "0"},
                  {66, "1"},
                  {10, "0"},
                  {20, "0"},
                  {30, "0"},
                  {70, "8"},
                  {0, "VERTEX"},
                  {8, "0"},
                  {10, "1"},
                  {20, "2"},
                  {30, "3"},
                  {70, "32"},
                  {0, "VERTEX"},
                  {8, "0"},
                  {10, "4"},
                  {20, "5"},
                  {30, "6"},
                  {70, "32"},
                  {0, "SEQEND"},
                  // a closed 2D POLYLINE at elevation 7
                  {0, "POLYLINE"},
                  {8, "0"},
                  {66, "1"},
                  {10, "0"},
                  {20, "0"},
                  {30, "7"},
                  {70, "1"},
                  {0, "VERTEX"},
                  {8, "0"},
                  {10, "0"},
                  {20, "0"},
                  {0, "VERTEX"},
                  {8, "0"},
                  {10, "3"},
                  {20, "0"},
                  {0, "VERTEX"},
                  {8, "0"},
                  {10, "3"},
                  {20, "3"},
                  {0, "SEQEND"},
                  // a polyface mesh of two triangles over four vertices
                  {0, "POLYLINE"},
                  {8, "0"},
                  {66, "1"},
                  {70, "64"},
                  {71, "4"},
                  {72, "2"},
                  {0, "VERTEX"},
                  {10, "0"},
                  {20, "0"},
                  {30, "1"},
                  {70, "192"},
                  {0, "VERTEX"},
                  {10, "10"},
                  {20, "0"},
                  {30, "1"},
                  {70, "192"},
                  {0, "VERTEX"},
                  {10, "10"},
                  {20, "10"},
                  {30, "2"},
                  {70, "192"},
                  {0, "VERTEX"},
                  {10, "0"},
                  {20, "10"},
                  {30, "2"},
                  {70, "192"},
                  {0, "VERTEX"},
                  {10, "0"},
                  {20, "0"},
                  {70, "128"},
                  {71, "1"},
                  {72, "2"},
                  {73, "3"},
                  {0, "VERTEX"},
                  {10, "0"},
                  {20, "0"},
                  {70, "128"},
                  {71, "1"},
                  {72, "3"},
                  {73, "4"},
                  {0, "SEQEND"},
                  // a 3D face, drawn
                  {0, "3DFACE"},
                  {8, "0"},
                  {10, "20"},
                  {20, "0"},
                  {30, "0"},
                  {11, "21"},
                  {21, "0"},
                  {31, "0"},
                  {12, "21"},
                  {22, "1"},
                  {32, "0"},
                  {13, "20"},
                  {23, "1"},
                  {33, "0"},
                  // a solid of three corners
                  {0, "SOLID"},
                  {8, "0"},
                  {10, "0"},
                  {20, "0"},
                  {11, "2"},
                  {21, "0"},
                  {12, "1"},
                  {22, "3"},
                  // an ellipse
                  {0, "ELLIPSE"},
                  {8, "0"},
                  {10, "5"},
                  {20, "5"},
                  {30, "0"},
                  {11, "4"},
                  {21, "0"},
                  {31, "0"},
                  {40, "0.5"},
                  {41, "0"},
                  {42, "6.283185307179586"},
                  // a text of the SHX style: an SXF text
                  {0, "TEXT"},
                  {8, "Road"},
                  {7, "Plain"},
                  {10, "1"},
                  {20, "2"},
                  {30, "0"},
                  {40, "2.5"},
                  {1, "∅300"},
                  // construction lines
                  {0, "XLINE"},
                  {8, "0"},
                  {10, "1"},
                  {20, "1"},
                  {30, "0"},
                  {11, "1"},
                  {21, "0"},
                  {31, "0"},
                  {0, "RAY"},
                  {8, "0"},
                  {10, "1"},
                  {20, "1"},
                  {30, "0"},
                  {11, "0"},
                  {21, "1"},
                  {31, "0"},
                  // a rational cubic spline
                  {0, "SPLINE"},
                  {8, "0"},
                  {70, "8"},
                  {71, "3"},
                  {72, "8"},
                  {73, "4"},
                  {40, "0"},
                  {40, "0"},
                  {40, "0"},
                  {40, "0"},
                  {40, "1"},
                  {40, "1"},
                  {40, "1"},
                  {40, "1"},
                  {41, "1"},
                  {41, "2"},
                  {41, "2"},
                  {41, "1"},
                  {10, "0"},
                  {20, "0"},
                  {30, "0"},
                  {10, "1"},
                  {20, "2"},
                  {30, "0"},
                  {10, "3"},
                  {20, "2"},
                  {30, "0"},
                  {10, "4"},
                  {20, "0"},
                  {30, "0"},
                  // hatches: a polyline path of four corners, and a path of one full arc
                  {0, "HATCH"},
                  {8, "0"},
                  {10, "0"},
                  {20, "0"},
                  {30, "0"},
                  {2, "SOLID"},
                  {70, "1"},
                  {71, "0"},
                  {91, "1"},
                  {92, "2"},
                  {72, "0"},
                  {73, "1"},
                  {93, "4"},
                  {10, "0"},
                  {20, "0"},
                  {10, "4"},
                  {20, "0"},
                  {10, "4"},
                  {20, "3"},
                  {10, "0"},
                  {20, "3"},
                  {97, "0"},
                  {75, "0"},
                  {76, "1"},
                  {98, "0"},
                  {0, "HATCH"},
                  {8, "0"},
                  {10, "0"},
                  {20, "0"},
                  {30, "2"},
                  {2, "SOLID"},
                  {70, "1"},
                  {71, "0"},
                  {91, "1"},
                  {92, "1"},
                  {93, "1"},
                  {72, "2"},
                  {10, "6"},
                  {20, "7"},
                  {40, "1.5"},
                  {50, "0"},
                  {51, "360"},
                  {73, "1"},
                  {97, "0"},
                  {75, "0"},
                  {76, "1"},
                  {98, "0"},
                  // a placed image: 4 x 2 pixels of 0.5, its file beside the drawing
                  {0, "IMAGE"},
                  {8, "0"},
                  {10, "100"},
                  {20, "200"},
                  {30, "0"},
                  {11, "0.5"},
                  {21, "0"},
                  {31, "0"},
                  {12, "0"},
                  {22, "0.5"},
                  {32, "0"},
                  {13, "4"},
                  {23, "2"},
                  {340, "2A"}};
    const TTags objects = {{0, "IMAGEDEF"}, {5, "2A"}, {1, "aerial.bmp"}, {10, "4"}, {20, "2"}};
    TLoaded a, b;
    Import(d, objects, a, b);

    // The open LWPOLYLINE, the 3D polyline and the spline agree with the DXF import.
    const auto pa = a.Of(BREL_POLYLINE);
    const auto pb = b.Of(BREL_POLYLINE);
    ASSERT_EQ(pa.size(), 3u);
    // The DXF import draws the whole ellipse as a closed polygon.
    ASSERT_EQ(pb.size(), 3u);
    const auto ringsB = b.Of(BREL_POLYGON);
    EXPECT_EQ(std::count_if(ringsB.begin(), ringsB.end(),
                            [](const auto* h) { return static_cast<TPolyLine*>(h->lpData)->nN > 8; }),
              1);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ExpectSameRing(*static_cast<TPolyLine*>(pa[i]->lpData), *static_cast<TPolyLine*>(pb[i]->lpData));
    }
    // By layer; the dashed layer's line style carries the pattern.
    EXPECT_EQ(int32_t(pa[0]->nAttr), 256);
    const TSetLayer* road = a.Plot->lpLayer[pa[0]->nLayer];
    ASSERT_TRUE(road != nullptr);
    EXPECT_EQ(std::string(road->szName), "Road");
    const int32_t line = road->nLineNo;
    ASSERT_GE(line, 10);
    const TSetLine* style = a.Plot->lpLine[line];
    ASSERT_TRUE(style != nullptr);
    EXPECT_EQ(style->PtnCnt, 2);
    EXPECT_DOUBLE_EQ(style->PtnLen[1], 0.25);
    // The closed 2D polyline at its elevation, the drawn face, and the mesh's
    // two triangles (merged only with the switch): polygons.
    const auto rings = a.Of(BREL_POLYGON);
    ASSERT_EQ(rings.size(), 4u);
    const TPolyLine& closed = *static_cast<TPolyLine*>(rings[0]->lpData);
    ASSERT_EQ(closed.nN, 3);
    EXPECT_DOUBLE_EQ(closed.lpPoint[2].dX, 3);
    EXPECT_DOUBLE_EQ(closed.lpPoint[2].dZ, 7);
    // The solid, the polyline hatch: filled areas.
    const auto solids = a.Of(BREL_HATCHSOLID);
    ASSERT_EQ(solids.size(), 2u);
    EXPECT_EQ(static_cast<THatchSolid*>(solids[0]->lpData)->Outer.nN, 3);
    EXPECT_EQ(static_cast<THatchSolid*>(solids[1]->lpData)->Outer.nN, 4);
    // The ellipse: centre and axes exchanged, its major axis along the DXF's X (east).
    const auto ea = a.Of(BREL_ELLIPSE);
    ASSERT_EQ(ea.size(), 1u);
    const TEllipse& x = *static_cast<TEllipse*>(ea[0]->lpData);
    EXPECT_NEAR(x.dX, 5, 1e-12);
    EXPECT_NEAR(x.dY, 5, 1e-12);
    EXPECT_NEAR(x.dR1, 4, 1e-12);
    EXPECT_NEAR(x.dR2, 2, 1e-12);
    EXPECT_NEAR(x.dRad, 3.14159265358979323846 / 2, 1e-12);
    // The arc hatch: a filled circle at (7, 6) on Z 2.
    const auto circles = a.Of(BREL_CIRCLE);
    ASSERT_EQ(circles.size(), 1u);
    const TCircle& c = *static_cast<TCircle*>(circles[0]->lpData);
    EXPECT_DOUBLE_EQ(c.dX, 7);
    EXPECT_DOUBLE_EQ(c.dY, 6);
    EXPECT_DOUBLE_EQ(c.dZ, 2);
    EXPECT_DOUBLE_EQ(c.dR, 1.5);
    EXPECT_EQ(c.nMode, 0x20000);
    // The text in the SHX style: an SXF text with φ.
    const auto sxf = a.Of(BREL_SXFTEXT);
    ASSERT_EQ(sxf.size(), 1u);
    TText_Struct r;
    std::memcpy(&r, sxf[0]->lpData, sizeof r);
    EXPECT_EQ(FromAnsi(std::string_view(r.str)), "φ300");
    EXPECT_EQ(a.Of(BREL_LINE2).size(), 2u);
    // The image: placed with its pixel centres, (0, 0) at (100.25, 200.75).
    const auto dibs = a.Of(BREL_DIBDATA);
    ASSERT_EQ(dibs.size(), 1u);
    std::unique_ptr<TKelDibz> dib = FigureDibz(dibs[0]);
    ASSERT_TRUE(dib);
    EXPECT_NEAR(dib->GetRealPos(0)->dX, 200.75, 1e-9);
    EXPECT_NEAR(dib->GetRealPos(0)->dY, 100.25, 1e-9);
    EXPECT_NEAR(dib->GetRealPos(1)->dX, 200.25, 1e-9);
    EXPECT_NEAR(dib->GetRealPos(1)->dY, 101.75, 1e-9);
    // Hatches, solids and images come only this way.
    EXPECT_TRUE(b.Of(BREL_DIBDATA).empty());
}

TEST_F(DxfDwgate, MergedFacesAndMillimetres) {
    dxftest::TDrawing d;
    d.Entities = {{0, "3DFACE"}, {8, "0"},     {10, "0"},    {20, "0"},    {30, "1000"},
                  {11, "2000"},  {21, "0"},    {31, "1000"}, {12, "2000"}, {22, "2000"},
                  {32, "3000"},  {13, "2000"}, {23, "2000"}, {33, "3000"}, {0, "LINE"},
                  {8, "0"},      {10, "1000"}, {20, "2000"}, {11, "3000"}, {21, "4000"}};
    TLoaded a, b;
    Import(d, {}, a, b, 1 | kDwgInUnionFaces);
    const auto tin = a.Of(BREL_POLYGON);
    ASSERT_EQ(tin.size(), 1u);
    EXPECT_EQ(int32_t(tin[0]->nLayer), LU_TIN);
    const TLine& l = *static_cast<TLine*>(a.Of(BREL_LINE)[0]->lpData);
    const TLine& m = *static_cast<TLine*>(b.Of(BREL_LINE)[0]->lpData);
    EXPECT_DOUBLE_EQ(l.dX1, 2);
    EXPECT_DOUBLE_EQ(l.dX1, m.dX1);
    EXPECT_DOUBLE_EQ(l.dY2, m.dY2);
    EXPECT_TRUE(fs::exists(dir / "ViaDwg.lux"));
}

TEST_F(DxfDwgate, BlockInsertsAgreeWithTheDxfImport) {
    dxftest::TDrawing d;
    d.Tables = {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "Road"},  {62, "3"},
                {0, "LAYER"}, {2, "Walls"}, {62, "4"},    {0, "ENDTAB"}};
    d.Blocks = {{0, "BLOCK"},  {8, "0"},      {2, "DOT"},    {70, "0"},  {10, "0"},    {20, "0"},
                {30, "0"},     {3, "DOT"},    {0, "LINE"},   {8, "0"},   {10, "0"},    {20, "0"},
                {11, "0"},     {21, "0.25"},  {0, "ENDBLK"}, {8, "0"},   {0, "BLOCK"}, {8, "0"},
                {2, "MARK"},   {70, "0"},     {10, "1"},     {20, "0"},  {30, "0"},    {3, "MARK"},
                {0, "LINE"},   {8, "0"},      {10, "1"},     {20, "0"},  {11, "2"},    {21, "0"},
                {0, "CIRCLE"}, {8, "Walls"},  {62, "0"},     {10, "1"},  {20, "0"},    {40, "0.5"},
                {0, "ARC"},    {8, "0"},      {10, "1"},     {20, "0"},  {40, "1"},    {50, "0"},
                {51, "90"},    {0, "INSERT"}, {8, "0"},      {2, "DOT"}, {10, "2"},    {20, "0"},
                {0, "ENDBLK"}, {8, "0"}};
    d.Entities = {{0, "INSERT"}, {8, "Road"}, {62, "5"},   {2, "MARK"},   {10, "10"}, {20, "5"},
                  {41, "2"},     {42, "2"},   {50, "90"},  {0, "INSERT"}, {8, "0"},   {2, "MARK"},
                  {10, "100"},   {20, "0"},   {70, "2"},   {71, "3"},     {44, "4"},  {45, "5"},
                  {0, "INSERT"}, {8, "0"},    {2, "NONE"}, {10, "0"},     {20, "0"}};
    TLoaded a, b;
    Import(d, {}, a, b);
    // 1 + 6 placements, each a line, a circle, an arc and the nested line.
    const auto la = a.Of(BREL_LINE), lb = b.Of(BREL_LINE);
    ASSERT_EQ(la.size(), 14u);
    ASSERT_EQ(lb.size(), la.size());
    auto key = [](const TLine& l) {
        return std::tuple(std::round(l.dX1 * 1e6), std::round(l.dY1 * 1e6), std::round(l.dX2 * 1e6),
                          std::round(l.dY2 * 1e6));
    };
    std::multiset<std::tuple<double, double, double, double>> ka, kb;
    for (THeader* h : la)
        ka.insert(key(*static_cast<TLine*>(h->lpData)));
    for (THeader* h : lb)
        kb.insert(key(*static_cast<TLine*>(h->lpData)));
    EXPECT_EQ(ka, kb);
    // The first placement: (1, 0) to (2, 0) about base (1, 0), × 2, turned 90°
    // at (10, 5): from (10, 5) to (10, 7); axes exchanged.
    EXPECT_EQ(ka.count({std::round(5e6), std::round(10e6), std::round(7e6), std::round(10e6)}), 1u);
    const auto ca = a.Of(BREL_CIRCLE), cb = b.Of(BREL_CIRCLE);
    ASSERT_EQ(ca.size(), 14u);
    ASSERT_EQ(cb.size(), ca.size());
    std::multiset<std::tuple<double, double, double, double, double>> ra, rb;
    for (auto [from, into] : {std::pair(&ca, &ra), std::pair(&cb, &rb)})
        for (THeader* h : *from) {
            const TCircle& c = *static_cast<TCircle*>(h->lpData);
            into->insert({std::round(c.dX * 1e6), std::round(c.dY * 1e6), std::round(c.dR * 1e6),
                          std::round(c.dS1 * 1e6), std::round(c.dS2 * 1e6)});
        }
    EXPECT_EQ(ra, rb);
    // Entities on layer 0 take the insert's layer; others keep theirs.
    const TSetLayer* road = a.Plot->lpLayer[la[0]->nLayer];
    ASSERT_TRUE(road != nullptr);
    EXPECT_EQ(std::string(road->szName), "Road");
    const TSetLayer* walls = a.Plot->lpLayer[ca[0]->nLayer];
    ASSERT_TRUE(walls != nullptr);
    EXPECT_EQ(std::string(walls->szName), "Walls");
    // Colour by block: the circles of the first insert take its 5, the arrayed ones by layer.
    int fives = 0, byLayer = 0;
    for (THeader* h : ca)
        if (static_cast<TCircle*>(h->lpData)->dR == 0.5 || static_cast<TCircle*>(h->lpData)->dR == 1) {
            const bool full =
                static_cast<TCircle*>(h->lpData)->dS2 - static_cast<TCircle*>(h->lpData)->dS1 > 6;
            if (full && int32_t(h->nColor) == 5)
                ++fives;
            else if (full && int32_t(h->nColor) == 256)
                ++byLayer;
        }
    EXPECT_EQ(fives, 1);
    EXPECT_EQ(byLayer, 6);
}

// Polylines whose vertices all coincide (a closed 3D POLYLINE of three
// VERTEX records without coordinates, the same with coordinates, an open
// LWPOLYLINE of two equal points, a 3DFACE of equal corners) come out of
// both imports alike: a closed one encloses nothing and is left out
// (written again as DXF it would lose its repeated vertices and be left out
// then), an open one stays.
TEST_F(DxfDwgate, PolylinesOfCoincidentVerticesAgreeWithTheDxfImport) {
    const TTags kinds[] = {
        {{0, "POLYLINE"},
         {8, "0"},
         {66, "1"},
         {70, "9"},
         {0, "VERTEX"},
         {8, "0"},
         {0, "VERTEX"},
         {8, "0"},
         {0, "VERTEX"},
         {8, "0"},
         {0, "SEQEND"}},
        {{0, "POLYLINE"},
         {8, "0"},
         {66, "1"},
         {70, "9"},
         {0, "VERTEX"},
         {8, "0"},
         {10, "3"},
         {20, "4"},
         {30, "5"},
         {70, "32"},
         {0, "VERTEX"},
         {8, "0"},
         {10, "3"},
         {20, "4"},
         {30, "5"},
         {70, "32"},
         {0, "SEQEND"}},
        {{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {10, "1"}, {20, "2"}, {10, "1"}, {20, "2"}},
        {{0, "3DFACE"},
         {8, "0"},
         {10, "5"},
         {20, "5"},
         {11, "5"},
         {21, "5"},
         {12, "5"},
         {22, "5"},
         {13, "5"},
         {23, "5"}},
        {{0, "POLYLINE"}, {70, "9"}, {0, "VERTEX"}, {0, "VERTEX"}, {0, "VERTEX"}, {0, "SEQEND"}},
        {{0, "POLYLINE"}, {70, "1"}, {0, "VERTEX"}, {0, "VERTEX"}, {0, "VERTEX"}, {0, "SEQEND"}},
        {{0, "POLYLINE"},
         {70, "9"},
         {0, "VERTEX"},
         {70, "32"},
         {0, "VERTEX"},
         {70, "32"},
         {0, "VERTEX"},
         {70, "32"},
         {0, "SEQEND"}},
    };
    for (const TTags& k : kinds)
        for (bool binary : {false, true}) {
            SCOPED_TRACE(dxftest::Ascii(k, " ") + (binary ? " binary" : ""));
            dxftest::TDrawing d;
            d.Entities = k;
            TLoaded a, b;
            Import(d, {}, a, b, 0, binary);
            for (uint32_t type : {BREL_POLYLINE, BREL_POLYGON, BREL_LINE, BREL_POINTZ}) {
                const auto fa = a.Of(type), fb = b.Of(type);
                EXPECT_EQ(fa.size(), fb.size()) << type;
            }
            EXPECT_EQ(a.Of(BREL_POLYGON).size(), 0u);
            EXPECT_EQ(b.Of(BREL_POLYGON).size(), 0u);
        }
}

// The figures of a drawing as rounded keys, kind by kind: arcs by centre,
// radius and angles, lines by their ends, construction lines by point,
// angle and kind, polylines and polygons by their points.
std::multiset<std::vector<double>> Keys(const TLoaded& d, uint32_t type) {
    std::multiset<std::vector<double>> k;
    auto r = [](double v) { return std::round(v * 1e6) / 1e6; };
    for (THeader* h : d.Of(type)) {
        std::vector<double> v;
        if (type == BREL_CIRCLE) {
            const TCircle& c = *static_cast<TCircle*>(h->lpData);
            v = {r(c.dX), r(c.dY), r(c.dZ), r(c.dR), r(c.dS1), r(c.dS2)};
        } else if (type == BREL_LINE) {
            const TLine& l = *static_cast<TLine*>(h->lpData);
            v = {r(l.dX1), r(l.dY1), r(l.dX2), r(l.dY2)};
        } else if (type == BREL_LINE2) {
            const TBrelLine2& l = *static_cast<TBrelLine2*>(h->lpData);
            v = {r(l.dX), r(l.dY), r(l.dS), double(l.nMode)};
        } else {
            const TPolyLine& q = *static_cast<TPolyLine*>(h->lpData);
            const TPointX* pts = q.lpPoint; // a packed record's member
            for (int32_t i = 0; i < q.nN; ++i)
                v.insert(v.end(), {r(pts[i].dX), r(pts[i].dY), r(pts[i].dZ)});
        }
        k.insert(v);
    }
    return k;
}

template <class Cases>
void DxfDwgate::ExpectSameFigures(const Cases& cases, const TTags& block,
                                  std::initializer_list<uint32_t> types) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        dxftest::TDrawing d;
        d.Blocks = block;
        d.Entities = c.Entities;
        TLoaded a, b;
        Import(d, {}, a, b);
        EXPECT_FALSE(a.Of(BREL_CIRCLE).empty());
        for (uint32_t type : types)
            EXPECT_EQ(Keys(a, type), Keys(b, type)) << type;
    }
}

// Polylines with bulges come out of both imports alike: each arc segment
// an arc, each run of straight segments between them a polyline (a donut,
// a closed LWPOLYLINE of two vertices of bulge 1, is two half circles, not
// a polygon of two points); in a block placed mirrored the arcs turn the
// other way.
TEST_F(DxfDwgate, PolylineBulgesAgreeWithTheDxfImport) {
    const struct {
        const char* What;
        TTags Entities;
    } cases[] = {
        {"donut",
         {{0, "LWPOLYLINE"},
          {8, "0"},
          {90, "2"},
          {70, "1"},
          {10, "0"},
          {20, "0"},
          {42, "1"},
          {10, "2"},
          {20, "0"},
          {42, "1"}}},
        {"open LWPOLYLINE of one arc between straights",
         {{0, "LWPOLYLINE"},
          {8, "0"},
          {90, "4"},
          {70, "0"},
          {38, "3"},
          {10, "0"},
          {20, "0"},
          {10, "4"},
          {20, "0"},
          {42, "-0.5"},
          {10, "6"},
          {20, "2"},
          {10, "6"},
          {20, "8"}}},
        {"closed 2D POLYLINE with the closing segment an arc",
         {{0, "POLYLINE"},
          {8, "0"},
          {66, "1"},
          {70, "1"},
          {0, "VERTEX"},
          {8, "0"},
          {10, "0"},
          {20, "0"},
          {0, "VERTEX"},
          {8, "0"},
          {10, "5"},
          {20, "0"},
          {0, "VERTEX"},
          {8, "0"},
          {10, "5"},
          {20, "5"},
          {42, "0.4142135623730951"},
          {0, "SEQEND"}}},
        {"donut in a block inserted mirrored",
         {{0, "INSERT"}, {8, "0"}, {2, "D"}, {10, "10"}, {20, "20"}, {41, "-1"}, {42, "1"}, {50, "30"}}},
    };
    const TTags block = {{0, "BLOCK"}, {8, "0"},  {2, "D"},          {70, "0"},     {10, "0"},
                         {20, "0"},    {30, "0"}, {0, "LWPOLYLINE"}, {8, "0"},      {90, "3"},
                         {70, "1"},    {10, "1"}, {20, "0"},         {42, "1"},     {10, "3"},
                         {20, "0"},    {10, "3"}, {20, "2"},         {0, "ENDBLK"}, {8, "0"}};
    ExpectSameFigures(cases, block, {BREL_CIRCLE, BREL_POLYLINE, BREL_POLYGON, BREL_LINE});
}

// A spline stored by its fit points alone (as a DWG holds it) is drawn
// through the DWG path with the knot spacing its flags name (32 chord, 64
// square root of the chord, 128 uniform): the figure the DXF import makes
// of the same spline given by the control points and knots of that
// spacing. The three spacings draw three different curves.
TEST_F(DxfDwgate, FitPointSplinesFollowTheirKnotSpacing) {
    const std::vector<TPointX> fit = {TPointX(0, 0, 0), TPointX(1, 3, 0), TPointX(7, 3.5, 0),
                                      TPointX(8, 0, 0), TPointX(20, -1, 0)};
    auto num = [](double v) {
        char b[32];
        return std::string(b, std::to_chars(b, b + sizeof b, v).ptr);
    };
    std::vector<std::multiset<std::vector<double>>> drawn;
    for (const auto& [flags, spacing] :
         {std::pair{1064, TKnotSpacing::Chord}, std::pair{1096, TKnotSpacing::SqrtChord},
          std::pair{1160, TKnotSpacing::Uniform}}) {
        SCOPED_TRACE(flags);
        dxftest::TDrawing byFit, byControl;
        byFit.Entities = {{0, "SPLINE"}, {8, "0"},  {70, std::to_string(flags)},
                          {71, "3"},     {74, "5"}, {44, "0"},
                          {12, "1"},     {22, "0"}, {32, "0"}};
        for (const TPointX& q : fit)
            byFit.Entities.insert(byFit.Entities.end(), {{11, num(q.dX)}, {21, num(q.dY)}, {31, "0"}});
        std::vector<TPointX> ctrl;
        std::vector<double> knots;
        ASSERT_TRUE(FitPointSpline(fit, TPointX(1, 0, 0), TPointX(), ctrl, knots, spacing));
        byControl.Entities = {{0, "SPLINE"},
                              {8, "0"},
                              {70, "8"},
                              {71, "3"},
                              {72, std::to_string(knots.size())},
                              {73, std::to_string(ctrl.size())}};
        for (const double k : knots)
            byControl.Entities.push_back({40, num(k)});
        for (const TPointX& q : ctrl)
            byControl.Entities.insert(byControl.Entities.end(),
                                      {{10, num(q.dX)}, {20, num(q.dY)}, {30, "0"}});
        TLoaded fitDwg, fitDxf, ctrlDwg, ctrlDxf;
        Import(byFit, {}, fitDwg, fitDxf);
        Import(byControl, {}, ctrlDwg, ctrlDxf);
        const auto got = Keys(fitDwg, BREL_POLYLINE);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got, Keys(ctrlDxf, BREL_POLYLINE));
        drawn.push_back(got);
    }
    EXPECT_NE(drawn[0], drawn[1]);
    EXPECT_NE(drawn[0], drawn[2]);
    EXPECT_NE(drawn[1], drawn[2]);
}

// Construction lines (XLINE) and rays (RAY) come out of both imports as
// construction lines at their base point along their direction (axes
// exchanged: a DXF direction along X is the drawing's angle pi/2), placed
// by a block's insert like any other entity.
TEST_F(DxfDwgate, RaysAndConstructionLinesAgreeWithTheDxfImport) {
    dxftest::TDrawing d;
    d.Blocks = {{0, "BLOCK"}, {8, "0"},   {2, "R"},  {70, "0"},     {10, "0"}, {20, "0"},
                {30, "0"},    {0, "RAY"}, {8, "0"},  {10, "1"},     {20, "0"}, {30, "0"},
                {11, "1"},    {21, "0"},  {31, "0"}, {0, "ENDBLK"}, {8, "0"}};
    d.Entities = {{0, "XLINE"}, {8, "0"},    {10, "3"},   {20, "4"}, {30, "0"},     {11, "1"},
                  {21, "0"},    {31, "0"},   {0, "RAY"},  {8, "0"},  {10, "-2"},    {20, "5"},
                  {30, "0"},    {11, "0.6"}, {21, "0.8"}, {31, "0"}, {0, "INSERT"}, {8, "0"},
                  {2, "R"},     {10, "10"},  {20, "20"},  {50, "90"}};
    TLoaded a, b;
    Import(d, {}, a, b);
    const auto ka = Keys(a, BREL_LINE2);
    ASSERT_EQ(ka.size(), 3u);
    EXPECT_EQ(ka, Keys(b, BREL_LINE2));
    // The XLINE: at (4, 3) along the drawing's pi/2, both ways.
    EXPECT_EQ(ka.count({4, 3, std::round(3.14159265358979323846 / 2 * 1e6) / 1e6, 1}), 1u);
}

// Circles, arcs and plane polylines of a reversed extrusion (as a mirror
// leaves them: their X axis the world's -X) lie where both imports put
// them, at the top level and in blocks placed turned and mirrored; arcs of
// a mirrored placement run the other way round.
TEST_F(DxfDwgate, ObjectCoordinatesAgreeWithTheDxfImport) {
    const TTags reversed = {{210, "0"}, {220, "0"}, {230, "-1"}};
    auto with = [](TTags t, const TTags& more) {
        t.insert(t.end(), more.begin(), more.end());
        return t;
    };
    const TTags circle = {{0, "CIRCLE"}, {8, "0"}, {10, "5"}, {20, "7"}, {30, "1"}, {40, "1"}};
    const TTags arc = {{0, "ARC"}, {8, "0"},  {10, "5"},  {20, "7"},
                       {30, "0"},  {40, "2"}, {50, "10"}, {51, "80"}};
    const TTags lw = {{0, "LWPOLYLINE"}, {8, "0"},    {90, "3"}, {70, "0"}, {38, "2"}, {10, "1"},
                      {20, "2"},         {42, "0.5"}, {10, "3"}, {20, "4"}, {10, "6"}, {20, "4"}};
    const TTags plain = with(with(circle, {}), with(arc, with(lw, {})));
    const TTags mirrored = with(with(circle, reversed), with(with(arc, reversed), with(lw, reversed)));
    auto insert = [](const char* rot, const char* sx) {
        return TTags{{0, "INSERT"}, {8, "0"}, {2, "B"},  {10, "10"}, {20, "20"},
                     {30, "0"},     {41, sx}, {42, "1"}, {50, rot}};
    };
    TTags block = {{0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "1"}, {20, "1"}, {30, "0"}};
    block = with(with(block, mirrored), with(plain, {{0, "ENDBLK"}, {8, "0"}}));
    const struct {
        const char* What;
        TTags Entities;
    } cases[] = {
        {"reversed at the top", mirrored},
        {"in a block turned by 30 degrees", insert("30", "1")},
        {"in a block mirrored and turned by 30 degrees", insert("30", "-1")},
    };
    ExpectSameFigures(cases, block, {BREL_CIRCLE, BREL_POLYLINE, BREL_POLYGON});
    // The reversed circle at the top: centre (5, 7) of its object system is
    // the world's (-5, 7), axes exchanged; its height -1.
    dxftest::TDrawing d;
    d.Entities = with(circle, reversed);
    TLoaded a, b;
    Import(d, {}, a, b);
    ASSERT_EQ(a.Of(BREL_CIRCLE).size(), 1u);
    const TCircle& k = *static_cast<TCircle*>(a.Of(BREL_CIRCLE)[0]->lpData);
    EXPECT_NEAR(k.dX, 7, 1e-12);
    EXPECT_NEAR(k.dY, -5, 1e-12);
    EXPECT_NEAR(k.dZ, -1, 1e-12);
}

// A value of a CAD program's listing of its drawing's entity ("; Name =
// v" or "; Name = (x y z)"); empty when the listing has none.
std::vector<double> Listed(const fs::path& txt, const std::string& name) {
    std::ifstream in(txt);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find("; " + name + " ");
        if (at == std::string::npos)
            continue;
        const size_t eq = line.find("= ", at);
        if (eq == std::string::npos)
            continue;
        std::string v = line.substr(eq + 2);
        for (char& ch : v)
            if (ch == '(' || ch == ')')
                ch = ' ';
        std::vector<double> out;
        const char* p = v.c_str();
        for (;;) {
            while (*p == ' ')
                ++p;
            double d = 0;
            const auto [end, ec] = std::from_chars(p, v.c_str() + v.size(), d);
            if (ec != std::errc())
                break;
            out.push_back(d);
            p = end;
        }
        return out;
    }
    return {};
}

// The DXF drawings a CAD program saved beside its DWG files import through
// both paths to the same lines, arcs, polylines and polygons, and those
// hold the values of the program's own listing of the entity (axes
// exchanged), and the same texts. Where the conversions differ by kind
// each writes its own: an ELLIPSE is an ellipse on the DWG path and a
// polygon in the DXF import.
TEST_F(DxfDwgate, DrawingsOfACadProgramImportAlikeBothWays) {
    const fs::path root = fs::path(KEL_SHARED_DATA_DIR) / "dwg";
    KEL_NEED_SHARED(root);
    int files = 0, dwgFiles = 0;
    for (const char* release : {"2007", "r14"})
        for (const auto& f : fs::directory_iterator(root / release)) {
            if (f.path().extension() != ".dxf")
                continue;
            SCOPED_TRACE(f.path().string());
            ++files;
            const std::string a = (dir / "ViaDwg.dov").string(), b = (dir / "ViaDxf.dov").string();
            ASSERT_EQ(
                brelDwgIn(Utf8ToUtf16(f.path().string()).c_str(), Utf8ToUtf16(a).c_str(), 0, 10, nullptr, 0),
                kDxfInOk);
            TDxfInParams p;
            p.DxfFile = f.path().string();
            p.DovFile = b;
            p.SPDivCount = 10;
            ASSERT_EQ(DxfImport(p), kDxfInOk);
            TLoaded viaDwg, viaDxf;
            ASSERT_TRUE(LoadDrawingFileChecked(a, viaDwg.Plot, nullptr, TBrelReadSkipRec()));
            ASSERT_TRUE(LoadDrawingFileChecked(b, viaDxf.Plot, nullptr, TBrelReadSkipRec()));
            // The DWG file the program saved of the same drawing gives on
            // the DWG path what its DXF file gives there.
            const fs::path dwgFile = fs::path(f.path()).replace_extension(".dwg");
            if (fs::exists(dwgFile)) {
                const std::string c = (dir / "ViaDwgFile.dov").string();
                ASSERT_EQ(brelDwgIn(Utf8ToUtf16(dwgFile.string()).c_str(), Utf8ToUtf16(c).c_str(), 0, 10,
                                    nullptr, 0),
                          kDxfInOk);
                TLoaded fromDwg;
                ASSERT_TRUE(LoadDrawingFileChecked(c, fromDwg.Plot, nullptr, TBrelReadSkipRec()));
                for (uint32_t type : {BREL_LINE, BREL_CIRCLE, BREL_POLYLINE, BREL_LINE2, BREL_POLYGON})
                    EXPECT_EQ(Keys(fromDwg, type), Keys(viaDwg, type)) << type;
                for (uint32_t type : {BREL_ELLIPSE, BREL_TEXT, BREL_SXFTEXT, BREL_POINTCLOUD})
                    EXPECT_EQ(fromDwg.Of(type).size(), viaDwg.Of(type).size()) << type;
                ++dwgFiles;
            }
            // A LEADER is the lines of its path on the DWG path, whose
            // conversion takes leaders, and nothing in the DXF import, whose
            // entities hold none: there the DXF import's lines are among the
            // DWG path's, with one more line for each segment of the path.
            std::ifstream in(f.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const bool leader = text.find("\nLEADER\r\n") != std::string::npos ||
                                text.find("\nLEADER\n") != std::string::npos;
            for (uint32_t type : {BREL_LINE, BREL_CIRCLE, BREL_POLYLINE, BREL_LINE2}) {
                const auto dwg = Keys(viaDwg, type), dxf = Keys(viaDxf, type);
                if (leader && type == BREL_LINE) {
                    EXPECT_TRUE(std::includes(dwg.begin(), dwg.end(), dxf.begin(), dxf.end()));
                    EXPECT_GT(dwg.size(), dxf.size());
                } else {
                    EXPECT_EQ(dwg, dxf) << type;
                }
            }
            auto strings = [](const TLoaded& l) {
                std::multiset<std::string> s;
                for (THeader* h : l.Of(BREL_TEXT))
                    s.insert(static_cast<TText*>(h->lpData)->lpStr ? static_cast<TText*>(h->lpData)->lpStr
                                                                   : "");
                for (THeader* h : l.Of(BREL_SXFTEXT))
                    s.insert(static_cast<TText_Struct*>(h->lpData)->str);
                return s;
            };
            EXPECT_EQ(strings(viaDwg), strings(viaDxf));
            const std::string stem = f.path().stem().string();
            const fs::path txt = fs::path(f.path()).replace_extension(".txt");
            if (stem == "Ellipse") {
                EXPECT_EQ(viaDwg.Of(BREL_ELLIPSE).size(), 1u);
                EXPECT_EQ(viaDxf.Of(BREL_POLYGON).size(), 1u);
            } else if (!fs::exists(txt)) {
                EXPECT_EQ(Keys(viaDwg, BREL_POLYGON), Keys(viaDxf, BREL_POLYGON));
                continue;
            } else {
                EXPECT_EQ(Keys(viaDwg, BREL_POLYGON), Keys(viaDxf, BREL_POLYGON));
            }
            const std::vector<double> centre = Listed(txt, "Center"), radius = Listed(txt, "Radius");
            if (centre.size() == 3 && radius.size() == 1 && stem != "Ellipse") {
                ASSERT_EQ(viaDwg.Of(BREL_CIRCLE).size(), 1u);
                const TCircle& c = *static_cast<TCircle*>(viaDwg.Of(BREL_CIRCLE)[0]->lpData);
                EXPECT_NEAR(c.dX, centre[1], 5e-4);
                EXPECT_NEAR(c.dY, centre[0], 5e-4);
                EXPECT_NEAR(c.dR, radius[0], 5e-4);
            }
            const std::vector<double> s = Listed(txt, "StartPoint"), e = Listed(txt, "EndPoint");
            if (stem == "Line" && s.size() == 3 && e.size() == 3) {
                ASSERT_EQ(viaDwg.Of(BREL_LINE).size(), 1u);
                const TLine& l = *static_cast<TLine*>(viaDwg.Of(BREL_LINE)[0]->lpData);
                EXPECT_NEAR(l.dX1, s[1], 5e-4);
                EXPECT_NEAR(l.dY1, s[0], 5e-4);
                EXPECT_NEAR(l.dX2, e[1], 5e-4);
                EXPECT_NEAR(l.dY2, e[0], 5e-4);
            }
            // The listing shows the first three vertices (x y pairs).
            const std::vector<double> v = Listed(txt, "Coordinates");
            if (stem == "Polyline" && v.size() >= 6) {
                ASSERT_EQ(viaDwg.Of(BREL_POLYLINE).size(), 1u);
                const TPolyLine& q = *static_cast<TPolyLine*>(viaDwg.Of(BREL_POLYLINE)[0]->lpData);
                const TPointX* pts = q.lpPoint; // a packed record's member
                ASSERT_GE(q.nN, 3);
                for (int i = 0; i < 3; ++i) {
                    EXPECT_NEAR(pts[i].dX, v[2 * size_t(i) + 1], 5e-4) << i;
                    EXPECT_NEAR(pts[i].dY, v[2 * size_t(i)], 5e-4) << i;
                }
            }
        }
    EXPECT_EQ(files, 7);
    EXPECT_EQ(dwgFiles, 7); // the 2007 drawings and the R14 leader
}

// An MTEXT comes out of both imports as its lines without format codes:
// the DWG import's path takes them as single-line texts the backend makes
// of it, one a line and five thirds of the height apart (the line pitch of
// a spacing factor of one), the first at the top.
TEST_F(DxfDwgate, MTextLinesAgreeWithTheDxfImport) {
    dxftest::TDrawing d;
    d.Entities = {{0, "MTEXT"},      {8, "0"},  {10, "5"}, {20, "10"},
                  {30, "0"},         {40, "2"}, {71, "7"}, {3, "First {\\fArial|b1;line}\\PSec"},
                  {1, "ond\\Pthird"}};
    TLoaded a, b;
    Import(d, {}, a, b);
    auto texts = [](const TLoaded& l) {
        std::vector<std::pair<std::string, double>> t;
        for (THeader* h : l.Of(BREL_TEXT)) {
            const TText& x = *static_cast<TText*>(h->lpData);
            const double north = x.dX; // copied out of the packed record
            t.emplace_back(x.lpStr ? x.lpStr : "", north);
        }
        return t;
    };
    const auto ta = texts(a), tb = texts(b);
    ASSERT_EQ(ta.size(), 3u);
    ASSERT_EQ(tb.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ta[i].first, tb[i].first) << i;
    EXPECT_EQ(ta[0].first, "First line");
    EXPECT_EQ(ta[1].first, "Second");
    // Attached at the bottom left: the last line on the attachment point,
    // each line above it one pitch higher (the drawing's first axis is
    // the DXF's Y).
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(ta[i].second - ta[2].second, 2.0 * 5 / 3 * double(2 - i), 1e-9) << i;
}

// A block inserting itself (directly, twice, or through another block) is
// placed once with its own entities, its inserts of itself not expanded, on
// both import paths alike; inserts that would make too many entities fail
// with a message instead of exhausting the memory or the time.
TEST_F(DxfDwgate, InsertBombsAreRefused) {
    auto blockTags = [](const char* name, bool line, std::vector<std::array<const char*, 3>> inserts) {
        TTags t = {{0, "BLOCK"}, {2, name}, {10, "0"}, {20, "0"}};
        if (line)
            t.insert(t.end(), {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}});
        for (const auto& [block, cols, rows] : inserts)
            t.insert(t.end(), {{0, "INSERT"},
                               {2, block},
                               {10, "1"},
                               {20, "0"},
                               {70, cols},
                               {71, rows},
                               {44, "1"},
                               {45, "1"}});
        t.push_back({0, "ENDBLK"});
        return t;
    };
    struct Case {
        const char* What;
        TTags Blocks;
        int32_t Code;    // both paths
        size_t Lines;    // through the DWG path
        size_t DxfLines; // through the DXF import
    };
    const Case cases[] = {
        {"itself", blockTags("SELF", true, {{"SELF", "2", "1"}}), kDxfInOk, 1, 1},
        {"itself as a large array", blockTags("SELF", true, {{"SELF", "1000", "1000"}}), kDxfInOk, 1, 1},
        {"itself twice", blockTags("SELF", true, {{"SELF", "1", "1"}, {"SELF", "1", "1"}}), kDxfInOk, 1, 1},
        {"itself through another",
         [&] {
             TTags t = blockTags("SELF", true, {{"ASIDE", "1", "1"}});
             TTags o = blockTags("ASIDE", true, {{"SELF", "1", "1"}});
             t.insert(t.end(), o.begin(), o.end());
             return t;
         }(),
         // The DWG path places each block of the circle once; the DXF import
         // converts the blocks of a circle in file order, so that the first
         // one places nothing of the others.
         kDxfInOk, 2, 1},
        {"arrays of arrays",
         [&] {
             TTags t = blockTags("A", true, {});
             for (const auto& more : {blockTags("B", false, {{"A", "100", "100"}}),
                                      blockTags("SELF", false, {{"B", "100", "100"}})})
                 t.insert(t.end(), more.begin(), more.end());
             return t;
         }(),
         kDxfInOther, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        dxftest::TDrawing d;
        d.Blocks = c.Blocks;
        d.Entities = {{0, "INSERT"}, {2, "SELF"}, {10, "0"}, {20, "0"}};
        const std::string in = (dir / "Bomb.dxf").string(), viaDwg = (dir / "Bomb.dov").string(),
                          viaDxf = (dir / "BombDxf.dov").string();
        std::ofstream(in, std::ios::binary) << dxftest::Ascii(d.Tags());
        EXPECT_EQ(brelDwgIn(Utf8ToUtf16(in).c_str(), Utf8ToUtf16(viaDwg).c_str(), 0, 10, nullptr, 0), c.Code);
        TDxfInParams p;
        p.DxfFile = in;
        p.DovFile = viaDxf;
        p.SPDivCount = 10;
        const int32_t dxfCode = DxfImport(p);
        EXPECT_EQ(dxfCode == kDxfInOk, c.Code == kDxfInOk) << dxfCode;
        EXPECT_EQ(fs::exists(viaDwg), c.Code == kDxfInOk);
        if (c.Code == kDxfInOk && c.Lines > 0) {
            TLoaded a, b;
            ASSERT_TRUE(LoadDrawingFileChecked(viaDwg, a.Plot, nullptr, TBrelReadSkipRec()));
            ASSERT_TRUE(LoadDrawingFileChecked(viaDxf, b.Plot, nullptr, TBrelReadSkipRec()));
            EXPECT_EQ(a.Of(BREL_LINE).size(), c.Lines);
            EXPECT_EQ(b.Of(BREL_LINE).size(), c.DxfLines);
        }
        std::error_code ec;
        fs::remove(viaDwg, ec);
        fs::remove(viaDxf, ec);
    }
}

// A DXF file cut short (no EOF record, or a group code without its value)
// is refused by both paths; the DOS end-of-file byte after EOF is not a cut.
TEST_F(DxfDwgate, FilesCutShortAreRefusedByBothPaths) {
    dxftest::TDrawing d;
    d.Entities = {{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"},
                  {0, "LINE"}, {8, "0"}, {10, "1"}, {20, "0"}, {11, "6"}, {21, "0"}};
    const std::string whole = dxftest::Ascii(d.Tags());
    const size_t secondLine = whole.rfind("LINE");
    ASSERT_NE(secondLine, std::string::npos);
    struct Case {
        const char* What;
        std::string Text;
        bool Ok;
    };
    const Case cases[] = {
        {"whole", whole, true},
        {"whole with the DOS end byte", whole + "\x1a", true},
        {"without EOF", whole.substr(0, whole.rfind("EOF")), false},
        {"in the second line", whole.substr(0, secondLine + 6), false},
        {"a code without its value", whole.substr(0, whole.find("\n", secondLine + 6) + 1) + " 10\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string in = (dir / "Cut.dxf").string(), viaDwg = (dir / "Cut.dov").string(),
                          viaDxf = (dir / "CutDxf.dov").string();
        std::ofstream(in, std::ios::binary) << c.Text;
        TEndProgress end;
        const int32_t dwgCode =
            brelDwgIn(Utf8ToUtf16(in).c_str(), Utf8ToUtf16(viaDwg).c_str(), 0, 10, &end, 0);
        TDxfInParams p;
        p.DxfFile = in;
        p.DovFile = viaDxf;
        p.SPDivCount = 10;
        const int32_t dxfCode = DxfImport(p);
        EXPECT_EQ(dwgCode == kDxfInOk, c.Ok) << dwgCode;
        EXPECT_EQ(dxfCode == kDxfInOk, c.Ok) << dxfCode;
        EXPECT_EQ(fs::exists(viaDwg), c.Ok);
        if (!c.Ok)
            EXPECT_NE(end.EndText.find("不正なファイル構造"), std::string::npos) << end.EndText;
        std::error_code ec;
        fs::remove(viaDwg, ec);
        fs::remove(viaDxf, ec);
    }
}

// The DXF files other programs wrote (old releases ending in a DOS end
// byte, drawings with anonymous dimension blocks) convert whole on the DWG
// path, with no block missing; each cut in half is refused with its cause.
TEST_F(DxfDwgate, DxfFilesOfOtherProgramsConvertWholeAndRefuseBeingCut) {
    const fs::path root(KEL_SHARED_DATA_DIR);
    KEL_NEED_SHARED(root / "dwg-drawings");
    int files = 0;
    for (const char* folder : {"dwg", "dwg-drawings"})
        for (const auto& f : fs::recursive_directory_iterator(root / folder)) {
            if (f.path().extension() != ".dxf")
                continue;
            SCOPED_TRACE(f.path().string());
            ++files;
            const std::string out = (dir / "Other.dov").string();
            TEndProgress whole;
            ASSERT_EQ(
                brelDwgIn(Utf8ToUtf16(f.path().string()).c_str(), Utf8ToUtf16(out).c_str(), 0, 10, &whole, 0),
                kDxfInOk)
                << whole.EndText;
            for (const std::string& l : whole.EndLog)
                EXPECT_EQ(l.find("がないため"), std::string::npos) << l;
            std::ifstream in(f.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string cut = (dir / "Cut.dxf").string(), cutOut = (dir / "Cut.dov").string();
            std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
            TEndProgress half;
            EXPECT_NE(brelDwgIn(Utf8ToUtf16(cut).c_str(), Utf8ToUtf16(cutOut).c_str(), 0, 10, &half, 0),
                      kDxfInOk);
            // The cause is named: the missing end, or the record the cut
            // broke.
            EXPECT_FALSE(half.EndText.empty());
            EXPECT_EQ(half.EndText.find("原因不明"), std::string::npos) << half.EndText;
            EXPECT_FALSE(fs::exists(cutOut));
            std::error_code ec;
            fs::remove(out, ec);
        }
    EXPECT_GE(files, 15);
}

// Inserts and dimensions of a block the drawing does not define are told
// in the log with their count; the rest of the drawing is converted.
TEST_F(DxfDwgate, InsertsOfAMissingBlockAreTold) {
    dxftest::TDrawing d;
    d.Entities = {{0, "LINE"},      {8, "0"},    {10, "0"},        {20, "0"},  {11, "5"},     {21, "0"},
                  {0, "INSERT"},    {2, "GONE"}, {10, "1"},        {20, "1"},  {0, "INSERT"}, {2, "GONE"},
                  {10, "2"},        {20, "2"},   {0, "DIMENSION"}, {2, "*D1"}, {10, "0"},     {20, "0"},
                  {0, "DIMENSION"}, {10, "0"},   {20, "0"}};
    const std::string in = (dir / "Missing.dxf").string(), out = (dir / "Missing.dov").string();
    std::ofstream(in, std::ios::binary) << dxftest::Ascii(d.Tags());
    TEndProgress end;
    ASSERT_EQ(brelDwgIn(Utf8ToUtf16(in).c_str(), Utf8ToUtf16(out).c_str(), 0, 10, &end, 0), kDxfInOk)
        << end.EndText;
    auto logged = [&](const std::string& section, const std::string& what) {
        return std::any_of(end.EndLog.begin(), end.EndLog.end(), [&](const std::string& l) {
            return l.rfind("[" + section + "]", 0) == 0 && l.find(what) != std::string::npos;
        });
    };
    EXPECT_TRUE(logged("INSERT", "ブロック GONE がないため 2 個を読み飛ばしました"))
        << testing::PrintToString(end.EndLog);
    // A dimension is told under its own name, also one naming no block.
    EXPECT_TRUE(logged("DIMENSION", "ブロック *D1 がないため 1 個を読み飛ばしました"))
        << testing::PrintToString(end.EndLog);
    EXPECT_TRUE(logged("DIMENSION", "ブロックがないため 1 個を読み飛ばしました"))
        << testing::PrintToString(end.EndLog);
    for (const std::string& l : end.EndLog)
        EXPECT_EQ(l.find("未対応の図形"), std::string::npos) << l;
    TLoaded got;
    ASSERT_TRUE(LoadDrawingFileChecked(out, got.Plot, nullptr, TBrelReadSkipRec()));
    EXPECT_EQ(got.Of(BREL_LINE).size(), 1u);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Hatches of a block are placed as the block is: a polygon path, a path of
// a quarter circle between two lines, a whole ellipse and a whole circle,
// inserted turned a quarter at twice the size, mirrored, and inside another
// block. Worked out by hand: the turned insert at (10, 20) takes (x, y) to
// (10 - 2y, 20 + 2x), the mirrored one at the origin to (-x, y), the nested
// one (the block at (100, 0) of a block placed at (0, 100)) to
// (x + 100, y + 100); the drawing's axes are the file's exchanged.
TEST_F(DxfDwgate, HatchesOfBlocksArePlacedAsTheirBlock) {
    const TTags hatch = {{0, "HATCH"}, {8, "0"},  {10, "0"}, {20, "0"}, {30, "0"},
                         {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "1"}};
    auto with = [&](TTags path) {
        TTags t = hatch;
        t.insert(t.end(), path.begin(), path.end());
        t.insert(t.end(), {{97, "0"}, {75, "0"}, {76, "1"}, {98, "0"}});
        return t;
    };
    TTags fill = {{0, "BLOCK"}, {8, "0"},  {2, "FILL"}, {70, "0"},
                  {10, "0"},    {20, "0"}, {30, "0"},   {3, "FILL"}};
    for (const TTags& h : {
             with({{92, "3"},
                   {72, "0"},
                   {73, "1"},
                   {93, "4"},
                   {10, "0"},
                   {20, "0"},
                   {10, "2"},
                   {20, "0"},
                   {10, "2"},
                   {20, "1"},
                   {10, "0"},
                   {20, "1"}}),
             with({{92, "1"},
                   {93, "3"},
                   {72, "1"},
                   {10, "0"},
                   {20, "0"},
                   {11, "1"},
                   {21, "0"},
                   {72, "2"},
                   {10, "0"},
                   {20, "0"},
                   {40, "1"},
                   {50, "0"},
                   {51, "90"},
                   {73, "1"},
                   {72, "1"},
                   {10, "0"},
                   {20, "1"},
                   {11, "0"},
                   {21, "0"}}),
             with({{92, "1"},
                   {93, "1"},
                   {72, "3"},
                   {10, "1"},
                   {20, "0"},
                   {11, "2"},
                   {21, "0"},
                   {40, "0.5"},
                   {50, "0"},
                   {51, "360"},
                   {73, "1"}}),
             with({{92, "1"},
                   {93, "1"},
                   {72, "2"},
                   {10, "3"},
                   {20, "0"},
                   {40, "0.5"},
                   {50, "0"},
                   {51, "360"},
                   {73, "1"}}),
         })
        fill.insert(fill.end(), h.begin(), h.end());
    fill.insert(fill.end(), {{0, "ENDBLK"}, {8, "0"}});
    dxftest::TDrawing d;
    d.Blocks = fill;
    d.Blocks.insert(d.Blocks.end(), {{0, "BLOCK"},
                                     {8, "0"},
                                     {2, "OUTER"},
                                     {70, "0"},
                                     {10, "0"},
                                     {20, "0"},
                                     {30, "0"},
                                     {3, "OUTER"},
                                     {0, "INSERT"},
                                     {8, "0"},
                                     {2, "FILL"},
                                     {10, "100"},
                                     {20, "0"},
                                     {0, "ENDBLK"},
                                     {8, "0"}});
    d.Entities = {{0, "INSERT"}, {8, "0"},      {2, "FILL"},  {10, "10"},  {20, "20"}, {41, "2"}, {42, "2"},
                  {50, "90"},    {0, "INSERT"}, {8, "0"},     {2, "FILL"}, {10, "0"},  {20, "0"}, {41, "-1"},
                  {0, "INSERT"}, {8, "0"},      {2, "OUTER"}, {10, "0"},   {20, "100"}};
    const std::string in = (dir / "Fills.dxf").string(), out = (dir / "Fills.dov").string();
    std::ofstream(in, std::ios::binary) << dxftest::Ascii(d.Tags());
    TEndProgress end;
    ASSERT_EQ(brelDwgIn(Utf8ToUtf16(in).c_str(), Utf8ToUtf16(out).c_str(), 0, 10, &end, 0), kDxfInOk)
        << end.EndText;
    for (const std::string& l : end.EndLog)
        EXPECT_EQ(l.find("未対応の図形"), std::string::npos) << l;
    TLoaded got;
    ASSERT_TRUE(LoadDrawingFileChecked(out, got.Plot, nullptr, TBrelReadSkipRec()));

    // The rings as points of the file's axes (X, Y).
    std::vector<std::vector<std::pair<double, double>>> rings;
    for (THeader* h : got.Of(BREL_HATCHSOLID)) {
        const TPolyLine& o = static_cast<THatchSolid*>(h->lpData)->Outer;
        rings.emplace_back();
        for (int32_t i = 0; i < o.nN; ++i)
            rings.back().push_back({o.lpPoint[i].dY, o.lpPoint[i].dX});
    }
    ASSERT_EQ(rings.size(), 6u); // the polygon and the quarter, three times
    auto has = [&](const std::vector<std::pair<double, double>>& want) {
        return std::any_of(rings.begin(), rings.end(), [&](const auto& r) {
            if (r.size() != want.size())
                return false;
            for (size_t i = 0; i < r.size(); ++i)
                if (std::hypot(r[i].first - want[i].first, r[i].second - want[i].second) > 1e-9)
                    return false;
            return true;
        });
    };
    EXPECT_TRUE(has({{10, 20}, {10, 24}, {8, 24}, {8, 20}}));
    EXPECT_TRUE(has({{0, 0}, {-2, 0}, {-2, 1}, {0, 1}}));
    EXPECT_TRUE(has({{100, 100}, {102, 100}, {102, 101}, {100, 101}}));
    // The quarters: every point within the radius of the corner, on the
    // side the placement turns or mirrors it to, and the arc reaching the
    // radius.
    struct TQuarter {
        double X, Y, R, Sx, Sy; // corner, radius, the side's signs in X and Y
    };
    for (const TQuarter q :
         {TQuarter{10, 20, 2, -1, 1}, TQuarter{0, 0, 1, -1, 1}, TQuarter{100, 100, 1, 1, 1}}) {
        SCOPED_TRACE(std::to_string(q.X) + " " + std::to_string(q.Y));
        const auto r = std::find_if(rings.begin(), rings.end(), [&](const auto& ring) {
            return ring.size() > 10 && std::hypot(ring[0].first - q.X, ring[0].second - q.Y) < 1e-9;
        });
        ASSERT_NE(r, rings.end());
        double far = 0;
        for (const auto& [x, y] : *r) {
            EXPECT_GE((x - q.X) * q.Sx, -1e-9) << x << " " << y;
            EXPECT_GE((y - q.Y) * q.Sy, -1e-9) << x << " " << y;
            far = std::max(far, std::hypot(x - q.X, y - q.Y));
        }
        EXPECT_NEAR(far, q.R, 1e-9);
    }
    // The ellipses: centre, radii, and the major axis's direction (a whole
    // ellipse turned a half turn is the same ellipse).
    struct TOval {
        double X, Y, R1, R2, Rad;
    };
    const auto ellipses = got.Of(BREL_ELLIPSE);
    ASSERT_EQ(ellipses.size(), 3u);
    for (const TOval o : {TOval{10, 22, 4, 2, 0}, TOval{-1, 0, 2, 1, std::numbers::pi / 2},
                          TOval{101, 100, 2, 1, std::numbers::pi / 2}}) {
        SCOPED_TRACE(std::to_string(o.X) + " " + std::to_string(o.Y));
        const auto e = std::find_if(ellipses.begin(), ellipses.end(), [&](THeader* h) {
            const TEllipse& x = *static_cast<TEllipse*>(h->lpData);
            return std::hypot(x.dY - o.X, x.dX - o.Y) < 1e-9;
        });
        ASSERT_NE(e, ellipses.end());
        const TEllipse& x = *static_cast<TEllipse*>((*e)->lpData);
        EXPECT_NEAR(x.dR1, o.R1, 1e-9);
        EXPECT_NEAR(x.dR2, o.R2, 1e-9);
        EXPECT_NEAR(std::fmod(x.dRad, std::numbers::pi), o.Rad, 1e-9);
        EXPECT_EQ(x.nMode, 0x20000);
    }
    // The filled circles.
    std::multiset<std::tuple<long, long, long>> circles;
    for (THeader* h : got.Of(BREL_CIRCLE)) {
        const TCircle& c = *static_cast<TCircle*>(h->lpData);
        EXPECT_EQ(c.nMode, 0x20000);
        circles.insert({std::lround(c.dY * 1e6), std::lround(c.dX * 1e6), std::lround(c.dR * 1e6)});
    }
    EXPECT_EQ(circles, (std::multiset<std::tuple<long, long, long>>{{10'000'000, 26'000'000, 1'000'000},
                                                                    {-3'000'000, 0, 500'000},
                                                                    {103'000'000, 100'000'000, 500'000}}));
}

} // namespace
} // namespace kel
