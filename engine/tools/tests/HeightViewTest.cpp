// The ground height check's logic: crossings of cut lines with the ground
// and the site against a brute-force intersection, the layer filters, the
// drawing ranges and scales, parallel copies, the undo frame, the section
// drawings and their temporary files.
#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "engine/dovcalc/tests/DovCalcFixture.h"
#include "engine/tools/HeightView.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

namespace kel {
namespace {

using Pair = std::pair<double, double>; // (distance, height)

std::vector<Pair> Layer(const TLuPoints& l, int lay) {
    std::vector<Pair> v;
    for (int k = 0; k < l.GetAnsNn(lay); ++k)
        v.push_back({double(l.GetAnsBuf(lay)[k].Key), double(l.GetAnsBuf(lay)[k].Pnt.dZ)});
    return v;
}

// Where segment a-b crosses the cut polyline: distance along the cut line
// and the height interpolated along a-b.
void BruteForce(const std::vector<TPointX>& cut, TPointX a, TPointX b, std::vector<Pair>& out) {
    double run = 0;
    for (size_t i = 1; i < cut.size(); ++i) {
        const TPointX p = cut[i - 1], q = cut[i];
        const double rx = q.dX - p.dX, ry = q.dY - p.dY, sx = b.dX - a.dX, sy = b.dY - a.dY;
        const double den = rx * sy - ry * sx;
        const double len = std::hypot(rx, ry);
        if (std::fabs(den) > 1e-12) {
            const double t = ((a.dX - p.dX) * sy - (a.dY - p.dY) * sx) / den;
            const double u = ((a.dX - p.dX) * ry - (a.dY - p.dY) * rx) / den;
            if (t >= 0 && t <= 1 && u >= 0 && u <= 1)
                out.push_back({run + t * len, a.dZ + u * (b.dZ - a.dZ)});
        }
        run += len;
    }
}

class HeightView : public dctest::DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        AddLayer(4095);
    }
    void Expect(const std::vector<Pair>& got, std::vector<Pair> want) {
        std::sort(want.begin(), want.end());
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, want[i].first, 1e-7) << i;
            EXPECT_NEAR(got[i].second, want[i].second, 1e-7) << i;
        }
    }
};

// Random 3D lines of the base drawing and the site: the crossings and
// their heights along a straight and a bent cut line equal the brute-force
// intersection, in order along the line.
TEST_F(HeightView, CrossingsEqualBruteForce) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-10, 110), z(10, 40);
    std::vector<std::pair<TPointX, TPointX>> ground, site;
    for (int i = 0; i < 60; ++i) {
        TPointX a(u(rng), u(rng) - 50, z(rng)), b(u(rng), u(rng) - 50, z(rng));
        AddLine(a, b, uint16_t(i % 3)); // layers 0..2
        ground.push_back({a, b});
    }
    for (int i = 0; i < 8; ++i) {
        TPointX a(u(rng), -30, z(rng)), b(u(rng), 30, z(rng));
        AddLine(a, b, 4095);
        site.push_back({a, b});
    }
    AddLine({50, -5, 99}, {50, 5, 99}, 4094); // never counted
    Index();
    TLuLineList lines;
    lines.Add(0, 0, 100, 0, AnsiString("straight"));
    lines.AddNewData(AnsiString("bent"));
    lines.GetItems(1).Points = {{0, -20, 0}, {60, 10, 0}, {100, -5, 0}};
    lines.SetJO_CalcModes(1u << jocmShapeVect);
    CalcHeightResults(p_, lines, false);
    for (int i = 0; i < 2; ++i) {
        const std::vector<TPointX>& cut = lines.GetItems(i).Points;
        std::vector<Pair> g, s;
        for (auto& [a, b] : ground)
            BruteForce(cut, a, b, g);
        for (auto& [a, b] : site)
            BruteForce(cut, a, b, s);
        ASSERT_GT(g.size(), 10u);
        Expect(Layer(lines.GetItems(i), 0), g);
        Expect(Layer(lines.GetItems(i), 1), s);
    }
}

// Which figures count for the ground: the base drawing only, the TIN faces
// only, or both; the site always from layer 4095; the filter keeps only
// crossings at vertices.
TEST_F(HeightView, LayerFiltersAndVertexFilter) {
    AddLine({20, -5, 3}, {20, 5, 3}, 0);
    AddTri({40, -5, 7}, {60, 5, 7}, {60, -5, 7}); // a flat face at 7
    AddLine({80, -5, 12}, {80, 5, 12}, 4095);
    Index();
    EXPECT_EQ(GroundLayers(1u << jocmShapeVect), "0-4086");
    EXPECT_EQ(GroundLayers(1u << jocmShapeTIN), "4093");
    EXPECT_EQ(GroundLayers(kDefaultJOCalcModes), "0-4086,4093");
    struct {
        uint8_t modes;
        bool line, face;
    } cases[] = {{uint8_t(1u << jocmShapeVect), true, false},
                 {uint8_t(1u << jocmShapeTIN), false, true},
                 {kDefaultJOCalcModes, true, true}};
    for (const auto& c : cases) {
        TLuLineList lines;
        lines.Add(0, 0, 100, 0, AnsiString());
        lines.SetJO_CalcModes(c.modes);
        CalcHeightResults(p_, lines, false);
        const auto g = Layer(lines.GetItems(0), 0);
        const bool hasLine =
            std::any_of(g.begin(), g.end(), [](Pair p) { return std::fabs(p.first - 20) < 1e-9; });
        const bool hasFace =
            std::any_of(g.begin(), g.end(), [](Pair p) { return std::fabs(p.second - 7) < 1e-9; });
        EXPECT_EQ(hasLine, c.line) << int(c.modes);
        EXPECT_EQ(hasFace, c.face) << int(c.modes);
        EXPECT_EQ(Layer(lines.GetItems(0), 1), (std::vector<Pair>{{80, 12}})) << int(c.modes);
        for (const Pair& p : g)
            EXPECT_NE(p.second, 12);
    }
    // Only vertices: the crossings the calculation flags as vertices.
    TLuLineList all, vertices;
    for (TLuLineList* l : {&all, &vertices}) {
        l->Add(0, 0, 100, 0, AnsiString());
        l->SetJO_CalcModes(kDefaultJOCalcModes | (l == &vertices ? (1u << jocmVertexOnly) : 0));
        CalcHeightResults(p_, *l, false);
    }
    std::vector<Pair> flagged;
    const TLuPoints& a = all.GetItems(0);
    for (int k = 0; k < a.GetAnsNn(0); ++k)
        if (a.GetAnsIsVertex(0)[size_t(k)])
            flagged.push_back({double(a.GetAnsBuf(0)[k].Key), double(a.GetAnsBuf(0)[k].Pnt.dZ)});
    EXPECT_EQ(Layer(vertices.GetItems(0), 0), flagged);
    EXPECT_LT(flagged.size(), size_t(a.GetAnsNn(0)));
}

TLuPoints WithHeights(std::initializer_list<double> zs, double length) {
    TLuPoints l;
    l.AddPoint(0, 0);
    l.AddPoint(length, 0);
    std::vector<TInterXYD> a;
    for (double z : zs)
        a.push_back({TPointX(0, 0, z), 0, 0});
    l.SetAnsBuf(0, int(a.size()), a.data());
    return l;
}

TEST_F(HeightView, DrawingRangesAndScales) {
    TLuMstFile mst; // pitches 10
    mst.LuDrawInfo()->HPitch = 1;
    mst.LuDrawInfo()->LPitch = 10;
    struct {
        std::initializer_list<double> zs;
        double length, z0, z1, d1;
    } cases[] = {
        {{12.3, 14.0}, 35, 12, 22, 40}, // 14.0 lies on the pitch: one more, then ten pitches
        {{}, 0, -1, 9, 0},              // no crossings: -HP to 9 HP
        {{-2.5, 30}, 40, -3, 31, 40},
    };
    for (const auto& c : cases) {
        const TDrawRange r = CalcDrawRange(WithHeights(c.zs, c.length), mst);
        EXPECT_EQ(r.z0, c.z0);
        EXPECT_EQ(r.z1, c.z1);
        EXPECT_EQ(r.d0, 0);
        EXPECT_EQ(r.d1, c.d1);
    }
    // A4 landscape, margins 10: usable 297 - 30 - 10 - 20 = 237 wide and
    // 210 - 20 - 23 = 167 high.
    TLuPoints l = WithHeights({12.3, 14.0}, 35);
    int32_t W = 0, H = 0;
    CalcAutoScale(l, mst, W, H);
    EXPECT_EQ(W, int32_t(std::trunc(40 * 1000 / 237.0 + 0.5)));
    EXPECT_EQ(H, int32_t(std::trunc(10 * 1000 / 167.0 + 0.5)));
    CalcAutoScale(TLuPoints(), mst, W, H);
    EXPECT_EQ(W + H, 0);

    TLuLineList lines;
    lines.AddNewData(AnsiString());
    lines.GetItems(0).Assign(l);
    lines.AddNewData(AnsiString());
    lines.GetItems(1).Assign(WithHeights({0, 100}, 10));
    int32_t w1, h1, w2, h2;
    CalcAutoScale(lines.GetItems(0), mst, w1, h1);
    CalcAutoScale(lines.GetItems(1), mst, w2, h2);
    mst.LuDrawInfo()->ScaleMode = 0;
    SectionScales(lines, mst, W, H);
    EXPECT_EQ(W, std::max({w1, h1, w2, h2}));
    EXPECT_EQ(H, W);
    mst.LuDrawInfo()->ScaleMode = 1;
    SectionScales(lines, mst, W, H);
    EXPECT_EQ(W, std::max(w1, w2));
    EXPECT_EQ(H, std::max(h1, h2));
    mst.LuDrawInfo()->ScaleMode = 2;
    mst.LuDrawInfo()->ScaleW = 500;
    mst.LuDrawInfo()->ScaleH = -3;
    SectionScales(lines, mst, W, H);
    EXPECT_EQ(W, 500);
    EXPECT_EQ(H, 1);
    // A pitch of 0 from a damaged master does not divide by zero.
    mst.LuDrawInfo()->HPitch = 0;
    EXPECT_EQ(CalcDrawRange(l, mst).z0, 12);
}

TEST_F(HeightView, ParallelCopies) {
    TLuLineList lines;
    lines.Add(0, 0, 0, 10, AnsiString("base"));
    lines.GetItems(0).Points[1].dZ = 4;
    CopyPoly(lines, 0, 3, 5, 0);
    ASSERT_EQ(lines.Count(), 4);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_DOUBLE_EQ(lines.GetItems(k).Points[0].dX, 5.0 * k);
        EXPECT_DOUBLE_EQ(lines.GetItems(k).Points[1].dY, 10);
        EXPECT_EQ(lines.GetItems(k).Points[1].dZ, 4);
        EXPECT_TRUE(lines.GetItems(k).Comment.empty());
    }
    CopyPoly(lines, 0, 1, -5, 0); // the opposite side
    EXPECT_NEAR(lines.GetItems(4).Points[0].dX, -5, 1e-12);
    CopyPoly(lines, 0, 5, 1, 0, 6); // only one more fits
    EXPECT_EQ(lines.Count(), 6);
    for (int bad : {-1, 6})
        CopyPoly(lines, bad, 1, 1, 0);
    CopyPoly(lines, 0, 0, 1, 0);
    EXPECT_EQ(lines.Count(), 6);
    // The preset direction: a quarter turn from the first segment.
    EXPECT_NEAR(*CopyPolyAngle(lines.GetItems(0)), 3.14159265358979323846, 1e-12);
    TLuPoints one;
    one.AddPoint(1, 2);
    EXPECT_FALSE(CopyPolyAngle(one).has_value());
    for (auto [in, out] : {std::pair{-3.0, 3}, {0.0, 1}, {0.4, 1}, {7.9, 7}})
        EXPECT_EQ(ClampCopyCount(in), out);
    EXPECT_EQ(LineCommentList(lines)[0], "L1:base");
    EXPECT_EQ(LineCommentList(lines)[1], "L2:<コメント未設定>");
    lines.GetItems(2).Comment = ToAnsi("  ");
    EXPECT_EQ(SectionCaption(lines, 2), "L3 - <コメント未設定>");
    EXPECT_EQ(SectionCaption(lines, 0), "L1 - base");
}

TEST_F(HeightView, UndoFrameRecordsOnlyChanges) {
    TLuLineList lines;
    lines.Add(0, 0, 10, 0, AnsiString());
    int recorded = 0;
    auto rec = [&](const TLuLineList& before) {
        ++recorded;
        EXPECT_EQ(before.Count(), 1);
    };
    EXPECT_FALSE(EditLuLines(
        lines, [&] { lines.GetItems(0).Points[1].dX = 10; }, rec));
    EXPECT_EQ(recorded, 0);
    EXPECT_TRUE(EditLuLines(
        lines, [&] { CopyPoly(lines, 0, 1, 5, 0); }, rec));
    EXPECT_EQ(recorded, 1);
    // A failing edit still records what it changed, then raises.
    EXPECT_THROW(EditLuLines(
                     lines,
                     [&] {
                         lines.Delete(1);
                         throw EListError("x");
                     },
                     [&](const TLuLineList& before) {
                         ++recorded;
                         EXPECT_EQ(before.Count(), 2);
                     }),
                 EListError);
    EXPECT_EQ(recorded, 2);
}

TEST_F(HeightView, TemporaryDrawingFiles) {
    std::vector<std::string> names;
    {
        TSectionTempFiles t;
        for (int i = 0; i < 3; ++i)
            names.push_back(t.Create());
        for (const std::string& n : names) {
            EXPECT_TRUE(win::FileExists(n));
            EXPECT_EQ(win::ExtractFileExt(n), ".dov");
            EXPECT_EQ(win::ExtractFileName(n).substr(0, 3), "LUT");
            EXPECT_EQ(std::filesystem::status(n).permissions() & std::filesystem::perms::others_read,
                      std::filesystem::perms::none);
        }
        EXPECT_NE(names[0], names[1]);
        t.DeleteAll();
        for (const std::string& n : names)
            EXPECT_FALSE(win::FileExists(n));
        names.push_back(t.Create());
    }
    EXPECT_FALSE(win::FileExists(names.back())); // gone with the object
}

TEST_F(HeightView, SectionDrawingLoads) {
    AddLine({20, -5, 13}, {20, 5, 13}, 0);
    AddLine({50, -5, 15}, {50, 5, 15}, 0);
    AddLine({30, -5, 16}, {30, 5, 16}, 4095);
    AddLine({45, -5, 16}, {45, 5, 16}, 4095);
    Index();
    TLuLineList lines;
    lines.Add(0, 0, 60, 0, ToAnsi("断面"));
    lines.SetJO_CalcModes(1u << jocmShapeVect);
    CalcHeightResults(p_, lines, false);
    TLuMstFile mst;
    int32_t W, H;
    SectionScales(lines, mst, W, H);
    TSectionTempFiles t;
    const std::string f = t.Create();
    MakeSectionDrawing(lines, 0, mst, W, H, f);
    TPlotCtl* d = NewPlotCtl();
    ASSERT_TRUE(brelFileToMem_NoUpdate(ToAnsi(f).c_str(), d));
    std::vector<std::string> names;
    for (int i = 0; i < kLayerCount; ++i)
        if (IsTableRecord(d->lpLayer[i]))
            names.push_back(d->lpLayer[i]->szName);
    for (const char* want : {"FRAME", "JIBAN", "MESH", "TITLE_TXT", "MESH_TXT", "YOUCHI", "AREA_TXT"})
        EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
    int figures = 0;
    for (TBlock* b = d->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            ++figures;
    EXPECT_GT(figures, 20);
    DeletePlotCtl(d);
}

TEST_F(HeightView, SectionDrawingAreaOutlines) {
    AddLine({20, -5, 13}, {20, 5, 13}, 0);
    AddLine({50, -5, 15}, {50, 5, 15}, 0);
    AddLine({30, -5, 16}, {30, 5, 16}, 4095);
    AddLine({45, -5, 16}, {45, 5, 16}, 4095);
    Index();
    TLuLineList lines;
    lines.Add(0, 0, 60, 0, ToAnsi("断面"));
    lines.SetJO_CalcModes(1u << jocmShapeVect);
    CalcHeightResults(p_, lines, false);
    int areas = 0;
    for (int k = 0; k < lines.GetItems(0).PolyNN(); ++k)
        if (lines.GetItems(0).Area(k).Polygon.size() >= 3 && std::fabs(lines.GetItems(0).Area(k).S) >= 1e-8)
            ++areas;
    ASSERT_GT(areas, 0);
    TLuMstFile mst;
    int32_t W, H;
    SectionScales(lines, mst, W, H);
    TSectionTempFiles t;
    // Figures of block 2100 by colour, without and with the outlines.
    auto colours = [&](bool outlines) {
        const std::string f = t.Create();
        MakeSectionDrawing(lines, 0, mst, W, H, f, outlines);
        TPlotCtl* d = NewPlotCtl();
        std::map<int32_t, int> byColour;
        EXPECT_TRUE(brelFileToMem_NoUpdate(ToAnsi(f).c_str(), d));
        for (TBlock* b = d->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                if (h->nType == BREL_POLYGON) {
                    const int32_t colour = h->nColor; // packed record
                    ++byColour[colour];
                }
        DeletePlotCtl(d);
        return byColour;
    };
    std::map<int32_t, int> plain = colours(false), outlined = colours(true);
    EXPECT_EQ(outlined[1] - plain[1], (areas + 1) / 2);
    EXPECT_EQ(outlined[4] - plain[4], areas / 2);
}

} // namespace
} // namespace kel
