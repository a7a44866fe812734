/*
 * Checks what surfaces become on their way out: layers and shapes on a drawing canvas, lists of
 * edges, vertices and faces, and strokes on a device. Two builds the small surface that several
 * tests share, and TRecordingCanvas turns calls into lines of text, so that their order can be
 * compared as well as their number. The same output also goes through TTinDovCanvas into a plot
 * control, whose layers and figures are then read. Rectangle queries run between BeginCalcHeight
 * and EndCalcHeight.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "engine/tin/TinDovCanvas.h"
#include "engine/tin/TinOutput.h"
#include "engine/tin/tests/LuxTestUtil.h"
#include "platform/gdi/RecordingDevice.h"

using namespace kel;
using namespace kel::luxtest;

namespace {

// A drawing canvas that notes every call as a line of text.
struct TRecordingCanvas : ITinDrawingCanvas {
    std::vector<std::string> Log;
    // Numbers start at 10, so "current 10" in the log shows that the number AddLayer returned was
    // used, not a position counted from 0.
    int32_t Next = 10;
    int32_t AddLayer(const char* AName, int32_t AColor, int32_t ALineNo) override {
        Log.push_back(std::string("layer ") + AName + " " + std::to_string(AColor) + " " +
                      std::to_string(ALineNo));
        return Next++;
    }
    void SetLayerNo(int32_t ALayer) override { Log.push_back("current " + std::to_string(ALayer)); }
    // Radius, full turn from 0 to 2 pi and mode are checked on the spot, because the log line
    // carries none of them. The centre is ignored.
    void PlotArcZ(double, double, double, double dR, double dS1, double dS2, int32_t nMode) override {
        EXPECT_EQ(dR, 0.5);
        EXPECT_EQ(dS1, 0);
        EXPECT_DOUBLE_EQ(dS2, 2 * M_PI);
        EXPECT_EQ(nMode, 0x10002);
        Log.push_back("circle");
    }
    void PlotPolygon(const std::vector<TPointX>& P) override {
        Log.push_back("polygon " + std::to_string(P.size()));
    }
    void PlotPolyLine(const std::vector<TPointX>& P) override {
        Log.push_back("polyline " + std::to_string(P.size()));
    }
    // Searching backwards from position 0 can match at the start alone, so "polygon" counts
    // "polygon 3" whatever number follows.
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& l : Log)
            n += l.rfind(what, 0) == 0;
        return n;
    }
};

// Heights 0 to 3 equal the order of adding, so a height tells which vertex it is. The two faces
// share the side between vertices 1 and 2, which leaves 5 different sides, not 6.
void Two(TDwaDelaunay& d) {
    for (const TPointX& p : std::vector<TPointX>{{0, 0, 0}, {10, 0, 1}, {0, 10, 2}, {10, 10, 3}})
        d.AddPoint(p.dX, p.dY, p.dZ);
    d.Tin().AddTriangle(0, 1, 2, true, 0, false);
    d.Tin().AddTriangle(2, 1, 3, true, 0, false);
}

} // namespace

TEST(TinOutput, PlotDovMakesAllFourLayersEvenWithoutContours) {
    TDwaDelaunay d;
    Two(d);
    TRecordingCanvas c;
    PlotDov(d, nullptr, c);
    // The order is part of the check: a layer is made, set current and then drawn on. Without
    // contours the last two layers are still made but nothing is drawn on them.
    const std::vector<std::string> want = {"layer $Kel-CP 1 0",
                                           "current 10",
                                           "circle",
                                           "circle",
                                           "circle",
                                           "circle",
                                           "layer $Kel-TIN 4 0",
                                           "current 11",
                                           "polygon 3",
                                           "polygon 3",
                                           "layer $Kel-GOMA 2 0",
                                           "current 12",
                                           "layer $Kel-CONTOUR 3 0",
                                           "current 13"};
    EXPECT_EQ(c.Log, want);
    TDwaContour k;
    ASSERT_TRUE(k.MakeContour(d, 1));
    TRecordingCanvas c2;
    PlotDov(d, &k, c2);
    EXPECT_EQ(c2.Count("polyline"), int(k.ContourList().size()));
    // Contour vertices are drawn as circles too, in addition to the four for the surface's own
    // points.
    EXPECT_EQ(c2.Count("circle"), 4 + int(k.ContourVertices().size()));
}

// Through the drawing canvas the four layers exist by name in the drawing,
// with the TIN's faces as polygons on "$Kel-TIN".
TEST(TinOutput, PlotDovThroughTheDrawingCanvas) {
    TDwaDelaunay d;
    Two(d);
    TPlotCtl* p = NewPlotCtl();
    {
        // The inner block ends both canvases before the drawing is read and, at the end, deleted.
        TDovCanvas canvas;
        canvas.BeginWriteDataMem(p, "");
        TTinDovCanvas c(canvas);
        PlotDov(d, nullptr, c);
        canvas.EndWriteData();
    }
    int tinLayer = -1;
    int names = 0;
    for (int i = 0; i < 4096; ++i) {
        const TSetLayer* l = p->lpLayer[i];
        if (!IsTableRecord(l))
            continue;
        const std::string name = l->szName;
        names += name == "$Kel-CP" || name == "$Kel-TIN" || name == "$Kel-GOMA" || name == "$Kel-CONTOUR";
        if (name == "$Kel-TIN")
            tinLayer = i;
    }
    EXPECT_EQ(names, 4);
    ASSERT_GE(tinLayer, 0);
    int polygons = 0, circles = 0;
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            if (h->nType == BREL_POLYGON) {
                ++polygons;
                EXPECT_EQ(int(h->nLayer), tinLayer);
            }
            circles += h->nType == BREL_CIRCLE;
        }
    EXPECT_EQ(polygons, 2);
    EXPECT_EQ(circles, 4);
    DeletePlotCtl(p);
}

TEST(TinOutput, EdgeListsNameEverySideOnce) {
    TDwaDelaunay one;
    for (const TPointX& p : std::vector<TPointX>{{0, 0, 0}, {10, 0, 1}, {0, 10, 2}})
        one.AddPoint(p.dX, p.dY, p.dZ);
    one.Tin().AddTriangle(0, 1, 2, true, 0, false);
    TPointLists L;
    GetEdgeListA(one, L);
    EXPECT_EQ(L.size(), 3u);
    TDwaDelaunay two;
    Two(two);
    // L still holds the 3 sides of the first surface, so a size of 5 shows that the call replaces
    // the list instead of adding to it.
    GetEdgeListA(two, L);
    EXPECT_EQ(L.size(), 5u);
    std::vector<TPointX> V;
    GetVertexListA(two, V);
    ASSERT_EQ(V.size(), 4u);
    EXPECT_EQ(double(V[3].dZ), 3);
}

TEST(TinOutput, RectangleTouchingAFaceFindsIt) {
    TDwaDelaunay d;
    Lattice(d, 3, 10, [](double, double) { return 0.0; });
    d.Tin().BeginCalcHeight();
    TPointLists L;
    // The rectangle begins at the surface's corner (20, 20) and shares just that point with it.
    // Touching counts as meeting; a strict comparison would find nothing here.
    GetTinRectToList(d, TRectX{20, 20, 30, 30, 0}, L);
    EXPECT_FALSE(L.empty());
    // The surface spans 0..20: every face found reaches the corner
    // (20, 20) with its bounding rectangle, and some only touch it there.
    int touchOnly = 0;
    for (const auto& f : L) {
        double mx = -1, my = -1, nx = 1e9, ny = 1e9;
        for (const auto& p : f) {
            mx = std::max(mx, double(p.dX));
            my = std::max(my, double(p.dY));
            nx = std::min(nx, double(p.dX));
            ny = std::min(ny, double(p.dY));
        }
        EXPECT_TRUE(mx >= 20 && my >= 20);
        touchOnly += nx < 20 && ny < 20;
    }
    EXPECT_GT(touchOnly, 0);
    GetTinRectToList(d, TRectX{100, 100, 120, 120, 0}, L);
    EXPECT_TRUE(L.empty());
    d.Tin().EndCalcHeight();
}

// Random rectangles over a jittered surface of faces that span several grid
// cells: the faces found are exactly those whose box meets the rectangle,
// each once, with the corners' current heights.
TEST(TinOutput, RectangleFindsTheFacesABruteForceFinds) {
    TDwaDelaunay d;
    uint32_t seed = 12345;
    auto rnd = [&seed] {
        // Unsigned arithmetic wraps at 32 bits by definition. The upper 24 bits divided by 2^24
        // give a value from 0 up to but not including 1, and the fixed seed gives the same surface
        // and rectangles on every run.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1u << 24);
    };
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            d.AddPoint(i * 7.3 + rnd(), j * 3.1 + rnd(), rnd() * 10);
    d.Mesh2(nullptr);
    d.Tin().BeginCalcHeight();
    // Heights changed inside the batch are the ones returned.
    for (TFaceLoop* F : d.Tin().Faces())
        F->Edge(0)->FStart->Vertex.z += 100;
    // Corners are sorted, so a face compares equal whichever corner it starts from. Heights are
    // part of the key, so a height from before the change shows up as a difference.
    auto key = [](const std::vector<TPointX>& f) {
        std::vector<std::array<double, 3>> k;
        for (const TPointX& p : f)
            k.push_back({p.dX, p.dY, p.dZ});
        std::sort(k.begin(), k.end());
        return k;
    };
    for (int q = 0; q < 200; ++q) {
        // The points lie within 0 to 286 by 0 to 122, while rectangles start between -10 and 290
        // and between -5 and 125, so they can also reach past the surface or miss it.
        const double x = rnd() * 300 - 10, y = rnd() * 130 - 5, w = rnd() * 30, h = rnd() * 20;
        const TRectX r{x, y, x + w, y + h, 0};
        TPointLists L;
        GetTinRectToList(d, r, L);
        std::set<std::vector<std::array<double, 3>>> got, want;
        for (const auto& f : L)
            EXPECT_TRUE(got.insert(key(f)).second) << "a face returned twice";
        for (TFaceLoop* F : d.Tin().Faces()) {
            std::vector<TPointX> f;
            TRectX b{1e300, 1e300, -1e300, -1e300, 0};
            for (int e = 0; e < F->EdgeCount(); ++e) {
                const dVertex& v = F->Edge(e)->FStart->Vertex;
                f.emplace_back(v.x, v.y, v.z);
                b = {std::min(b.dX1, v.x), std::min(b.dY1, v.y), std::max(b.dX2, v.x), std::max(b.dY2, v.y),
                     0};
            }
            // The comparisons include equality, so a box that just touches the rectangle is
            // expected too.
            if (b.dX1 <= r.dX2 && r.dX1 <= b.dX2 && b.dY1 <= r.dY2 && r.dY1 <= b.dY2)
                want.insert(key(f));
        }
        EXPECT_EQ(got, want) << "rectangle " << q;
    }
    d.Tin().EndCalcHeight();
}

TEST(TinOutput, DrawOnADevice) {
    gdi::TRecordingDevice dev(100, 100);
    TDwaDelaunay one;
    one.AddPoint(1.9, 2.9, 0);
    Draw(one, dev);
    EXPECT_TRUE(dev.Records().empty());
    one.AddPoint(-5.7, 8.2, 0);
    Draw(one, dev);
    ASSERT_EQ(dev.Count(gdi::EGdiOp::LineTo), 1u);
    const auto seg = dev.Segments();
    ASSERT_EQ(seg.size(), 1u);
    // Coordinates are cut toward zero, not rounded: 1.9 gives 1, and -5.7 gives -5 where rounding
    // down would give -6.
    EXPECT_EQ(seg[0].from, (gdi::TGdiPoint{1, 2}));
    EXPECT_EQ(seg[0].to, (gdi::TGdiPoint{-5, 8}));
    dev.Clear();
    TDwaDelaunay two;
    Two(two);
    Draw(two, dev);
    EXPECT_EQ(dev.Count(gdi::EGdiOp::Polygon), 2u);
}
