// The terrain of placed drawing data cut around the road: the interval
// index of the inner polygons, the contour cut on the thread pool, the mesh
// cut, the fill faces under slope edges and the lists taken over from the
// drawing.
#include "viewer/scene/TerrainTriangulate.h"

#include "viewer/roadmodel/RDDOVList.h"

#include "engine/drawing/FigureClip.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/SurfaceList.h"
#include "platform/sys/KelError.h"
#include "platform/sys/ThreadPool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace kel {
namespace {

// A drawing held in memory: figures are replayed in the order they were added. Type and Layer
// decide whether roadTriangulate takes a figure over, and nColor comes back as the Tag of a
// translucent polygon.
struct TFigures : IRDDovDrawing {
    std::vector<TDovSceneFigure> figs;
    void Add(std::uint32_t Type, std::int32_t Layer, std::int32_t Color, std::vector<TPointX> Pts) {
        TDovSceneFigure f;
        f.Type = Type;
        f.Layer = Layer;
        f.nColor = Color;
        f.Points = std::move(Pts);
        figs.push_back(std::move(f));
    }
    void EnumFigures(const std::function<void(const TDovSceneFigure&)>& Proc) override {
        for (const auto& f : figs)
            Proc(f);
    }
};

TMakePolyline Poly(std::vector<TPointX> Pts) {
    TMakePolyline p;
    p.Points() = std::move(Pts);
    return p;
}

// With x1 < x2 and y1 < y2 the corners run counter-clockwise. The first corner is not repeated at
// the end, so the ring has four points, all at height 0.
TMakePolyline Box(double x1, double y1, double x2, double y2) {
    return Poly({{x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, 0}});
}

// A regular grid of points from (0, 0) to (N * Step, N * Step) with
// heights Z(x, y), triangulated.
std::unique_ptr<TDwaDelaunay> GridMesh(int N, double Step, const std::function<double(double, double)>& Z) {
    // The mesh gets (N + 1)^2 points and, once triangulated, 2 * N * N faces. GridMesh(20, 5, ...)
    // gives 441 points and 800 faces over 0 .. 100 in both directions.
    auto m = std::make_unique<TDwaDelaunay>();
    for (int i = 0; i <= N; ++i)
        for (int j = 0; j <= N; ++j) {
            const double x = i * Step, y = j * Step;
            m->AddPoint(x, y, Z(x, y));
        }
    // The triangulation comes after the last AddPoint, so that it covers the whole grid.
    m->Mesh2(nullptr);
    return m;
}

// The absolute value removes the turning sense, so a clockwise ring counts the same as a
// counter-clockwise one and areas can be summed.
double PlanArea(const TMakePolyline& p) {
    return std::fabs(p.MensekiRaw());
}

// Area of a planar polygon in space (Newell's normal).
double SpaceArea(const TMakePolyline& p) {
    // Each side, the closing one included, adds its share to a normal whose length is twice the
    // area. Unlike PlanArea this also measures vertical faces, whose plan area is 0: a wall 30
    // long and 5 high gives 150.
    double nx = 0, ny = 0, nz = 0;
    for (int i = 0; i < p.Count(); ++i) {
        const TPointX& a = p[i];
        const TPointX& b = p[(i + 1) % p.Count()];
        nx += (a.dY - b.dY) * (a.dZ + b.dZ);
        ny += (a.dZ - b.dZ) * (a.dX + b.dX);
        nz += (a.dX - b.dX) * (a.dY + b.dY);
    }
    return 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
}

// Length of the open line in plan: heights are ignored, no closing side is added, and a line of
// fewer than two points gives 0.
double PlanLength(const TMakePolyline& p) {
    double l = 0;
    for (int i = 0; i + 1 < p.Count(); ++i)
        l += std::hypot(p[i + 1].dX - p[i].dX, p[i + 1].dY - p[i].dY);
    return l;
}

// ---------------------------------------------------------------------------
// The interval index

std::vector<std::pair<double, double>> Ranges(const TMeshRangeList& L) {
    std::vector<std::pair<double, double>> r;
    for (int i = 0; i < L.Count(); ++i)
        r.emplace_back(L.GetItems(i).FstValue, L.GetItems(i).FedValue);
    return r;
}

// A set makes the comparison independent of the order in which the rectangles were entered. It
// also hides repeated entries, so a test that cares about those must look at Count().
std::set<PRectX2> Data(const TMeshRangeItem& R) {
    return {R.FList.begin(), R.FList.end()};
}

TEST(MeshRangeList, FindTakesTheLowerOrUpperRangeOnASharedBoundary) {
    TMeshRangeList L;
    // The odd start value shows that Find writes the index even when the list is empty and the
    // result is false.
    int idx = 7;
    EXPECT_FALSE(L.Find(1, true, idx));
    EXPECT_EQ(idx, -1);
    TRectX2 r;
    // The first range added to an empty list sets the span. The next one then splits it at 5,
    // which makes 5 the shared boundary tested below.
    L.Add(0, 9, nullptr);
    L.Add(5, 9, &r);
    ASSERT_EQ(Ranges(L), (std::vector<std::pair<double, double>>{{0, 5}, {5, 9}}));
    // 5 belongs to both ranges: with true the lower one is taken, index 0, with false the upper
    // one, index 1.
    EXPECT_TRUE(L.Find(5, true, idx));
    EXPECT_EQ(idx, 0);
    EXPECT_TRUE(L.Find(5, false, idx));
    EXPECT_EQ(idx, 1);
    EXPECT_TRUE(L.Find(2, false, idx));
    EXPECT_EQ(idx, 0);
    EXPECT_FALSE(L.Find(-1, true, idx));
    // The index tells the two kinds of miss apart: -1 is before the span (and also the empty
    // list), -2 is past it. CrossArea queries that reach over the span meet both cases.
    EXPECT_EQ(idx, -1);
    EXPECT_FALSE(L.Find(10, true, idx));
    EXPECT_EQ(idx, -2);
    // Every comparison with a value that is not a number fails; the search
    // must not take that for a hit.
    EXPECT_FALSE(L.Find(std::nan(""), true, idx));
    EXPECT_LT(idx, 0);
}

TEST(MeshRangeList, AddSplitsTheRangesItMeetsAndCopiesTheirData) {
    TRectX2 a, b, c;
    TMeshRangeList L;
    // The span has to be laid down first, since later ranges must lie inside it. The null
    // rectangle creates the range without attaching data.
    L.Add(0, 9, nullptr);
    L.Add(0, 9, &a);
    L.Add(2, 4, &b);
    ASSERT_EQ(Ranges(L), (std::vector<std::pair<double, double>>{{0, 2}, {2, 4}, {4, 9}}));
    EXPECT_EQ(Data(L.GetItems(0)), (std::set<PRectX2>{&a}));
    EXPECT_EQ(Data(L.GetItems(1)), (std::set<PRectX2>{&a, &b}));
    EXPECT_EQ(Data(L.GetItems(2)), (std::set<PRectX2>{&a}));

    // Across three ranges, splitting the outer two.
    L.Add(1, 5, &c);
    // 1 .. 5 cuts {0, 2} at 1 and {4, 9} at 5 and covers {2, 4} whole. Both halves of a split
    // range keep the old data, so &a is still found in all five, while &c is added to the middle
    // three.
    ASSERT_EQ(Ranges(L), (std::vector<std::pair<double, double>>{{0, 1}, {1, 2}, {2, 4}, {4, 5}, {5, 9}}));
    const std::vector<std::set<PRectX2>> want = {{&a}, {&a, &c}, {&a, &b, &c}, {&a, &c}, {&a}};
    for (int i = 0; i < L.Count(); ++i)
        EXPECT_EQ(Data(L.GetItems(i)), want[static_cast<std::size_t>(i)]) << i;

    // A range from a boundary to inside, and one ending on a boundary.
    TMeshRangeList M;
    // Here both additions share an end with the span, so each makes one cut, at 3 and at 7, and no
    // range of zero width may appear at 0 or 10.
    M.Add(0, 10, nullptr);
    M.Add(0, 3, &a);
    M.Add(7, 10, &b);
    EXPECT_EQ(Ranges(M), (std::vector<std::pair<double, double>>{{0, 3}, {3, 7}, {7, 10}}));
    EXPECT_EQ(Data(M.GetItems(1)), (std::set<PRectX2>{}));

    // A nil rectangle on an exact range adds no empty entry (the Y lists
    // read every entry).
    M.Add(3, 7, nullptr);
    EXPECT_EQ(M.GetItems(1).Count(), 0);
    // There is no expectation on the result: the check is that building the Y lists runs through
    // with a range that holds no entries.
    M.UpdateYRangeList();
}

TEST(MeshRangeList, RangesOutsideTheSpanReversedOrNotFiniteAreRefused) {
    TMeshRangeList L;
    L.Add(0, 9, nullptr);
    TRectX2 r;
    // In order: starting before the span, ending past it, enclosing it, reversed, a start that is
    // not a number, and an infinite end.
    struct TCase {
        double st, ed;
    } cases[] = {{-1, 3}, {3, 10}, {-5, 20}, {5, 4}, {std::nan(""), 4}, {1, INFINITY}};
    for (const TCase& c : cases) {
        // The call has to throw EKelError with exactly this message; returning normally is
        // recorded as a failure and the loop goes on with the next case.
        try {
            L.Add(c.st, c.ed, &r);
            ADD_FAILURE() << c.st << " " << c.ed;
        } catch (const EKelError& e) {
            EXPECT_STREQ(e.what(), "使用法に不備？");
        }
    }
    // A refused range must leave no trace. For 3 .. 10 the start is valid, so a split made before
    // the end is checked would show up here as {0, 3}, {3, 9}.
    EXPECT_EQ(Ranges(L), (std::vector<std::pair<double, double>>{{0, 9}}));
}

// Three squares: two side by side, one above the first.
struct TThreeSquares : ::testing::Test {
    // rec is declared after polys and is therefore destroyed before the polygons it was built
    // from.
    TPolylineList polys;
    TMeshRec rec;
    void SetUp() override {
        polys.Insert(0, Box(0, 0, 10, 10));
        polys.Insert(1, Box(20, 0, 30, 10));
        polys.Insert(2, Box(0, 20, 10, 30));
        // The order of calls used throughout: InitData, then AddPolys, then queries or
        // ClipContour.
        rec.InitData();
        rec.AddPolys(&polys);
    }
    // Runs an area query and names each polygon found by its first corner, which differs between
    // the three squares: (0, 0), (20, 0) and (0, 20). A polygon spans several cells of the index
    // and could be met more than once, so the insert into the set also checks that it was reported
    // a single time.
    std::set<std::pair<double, double>> Found(const TRectX& q) {
        std::vector<std::unique_ptr<TMakePolyline>> out;
        rec.FRangeList->CrossArea(q, out);
        std::set<std::pair<double, double>> firsts;
        for (const auto& p : out)
            EXPECT_TRUE(firsts.insert({(*p)[0].dX, (*p)[0].dY}).second) << "each polygon once";
        return firsts;
    }
};

TRectX Q(double x1, double y1, double x2, double y2) {
    TRectX r;
    r.dX1 = x1, r.dY1 = y1, r.dX2 = x2, r.dY2 = y2;
    return r;
}

TEST_F(TThreeSquares, AreaQueriesFindThePolygonsWhoseCellsMeetTheRectangle) {
    using S = std::set<std::pair<double, double>>;
    // The X range 12 .. 18 falls in the gap between the first square, ending at 10, and the
    // second, starting at 20. The overload without a list, used next, must agree that nothing is
    // met.
    EXPECT_EQ(Found(Q(12, 0, 18, 10)), S{}) << "between the squares";
    EXPECT_FALSE(rec.FRangeList->CrossArea(Q(12, 0, 18, 10)));
    // The strip runs over the gap and reaches both lower squares; the third starts at Y = 20 and
    // stays out although it shares its X range with the first.
    EXPECT_EQ(Found(Q(5, 2, 25, 3)), (S{{0, 0}, {20, 0}}));
    EXPECT_EQ(Found(Q(10, 10, 12, 12)), (S{{0, 0}})) << "a touching corner counts";
    EXPECT_EQ(Found(Q(-100, -100, 100, 100)), (S{{0, 0}, {20, 0}, {0, 20}}))
        << "beyond the span on both sides";
    EXPECT_EQ(Found(Q(-5, 22, 2, 24)), (S{{0, 20}})) << "one end before the span";
    EXPECT_EQ(Found(Q(40, 0, 50, 10)), S{}) << "wholly after the span";
    // X alone would give the second square (20 .. 30); its Y range ends at 10, below the query's
    // 12, so the Y lists have to reject it.
    EXPECT_EQ(Found(Q(22, 12, 28, 18)), S{}) << "inside the X range, above the square";
}

// ---------------------------------------------------------------------------
// The contour cut

TEST(TerrainContours, LinesKeepTheirOrderEachReplacedByItsPiecesOutsideThePolygons) {
    TPolylineList polys;
    polys.Insert(0, Box(0, 0, 10, 10));
    TMeshRec rec;
    rec.InitData();
    rec.AddPolys(&polys);
    TThreadPool pool(4);
    // The pool must be set before ClipContour and has to outlive the call.
    rec.Pool = &pool;
    TPolylineList lines;
    // The height of each line serves as its label: after the cut it tells which line a piece came
    // from.
    lines.Insert(0, Poly({{100, 100, 1}, {110, 100, 1}}));      // far away
    lines.Insert(1, Poly({{-5, 5, 2}, {5, 5, 2}, {15, 5, 2}})); // through the square
    lines.Insert(2, Poly({{2, 2, 3}, {8, 8, 3}}));              // wholly inside
    lines.Insert(3, Poly({{100, 120, 4}, {110, 120, 4}, {120, 130, 4}}));
    // Measured beforehand because ClipContour replaces the contents of the list.
    const double farLen = PlanLength(lines[3]);
    rec.ClipContour(lines);
    ASSERT_GE(lines.Count(), 4);
    EXPECT_TRUE(lines[0].IsEqual(Poly({{100, 100, 1}, {110, 100, 1}})));
    double through = 0;
    int i = 1;
    for (; i < lines.Count() && lines[i][0].dZ == 2; ++i) {
        through += PlanLength(lines[i]);
        for (int k = 0; k + 1 < lines[i].Count(); ++k) {
            // The middle of a segment is tested rather than its ends, because the ends of a cut
            // piece lie on the square's boundary. X is enough, as the line runs at y = 5
            // throughout.
            const TPointX m{(lines[i][k].dX + lines[i][k + 1].dX) / 2,
                            (lines[i][k].dY + lines[i][k + 1].dY) / 2, 0};
            EXPECT_FALSE(m.dX > 1e-9 && m.dX < 10 - 1e-9) << "a piece inside the square";
        }
    }
    EXPECT_EQ(i, 3) << "two pieces of the crossing line, nothing of the inner one";
    EXPECT_NEAR(through, 10.0, 1e-9);
    // One far line, two pieces, nothing from the inner line and one more far line.
    ASSERT_EQ(lines.Count(), 4);
    EXPECT_EQ(lines[3][0].dZ, 4);
    EXPECT_NEAR(PlanLength(lines[3]), farLen, 1e-12);
}

TEST(TerrainContours, WithoutPolygonsNoLineIsCut) {
    TMeshRec rec;
    rec.InitData();
    // Without polygons the index still holds one range, 0 .. 0. The line below passes through the
    // origin, and so through that range, and must nevertheless come out unchanged.
    rec.AddPolys(nullptr);
    ASSERT_EQ(rec.FRangeList->Count(), 1);
    EXPECT_EQ(rec.FRangeList->GetItems(0).FstValue, 0);
    EXPECT_EQ(rec.FRangeList->GetItems(0).FedValue, 0);
    TPolylineList lines;
    lines.Insert(0, Poly({{-1, -1, 0}, {1, 1, 0}}));
    rec.ClipContour(lines);
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_TRUE(lines[0].IsEqual(Poly({{-1, -1, 0}, {1, 1, 0}})));
}

// Many random polygons and lines: the same result for one worker and for
// eight, and the same length kept per line as a cut by every polygon
// without the index.
TEST(TerrainContours, TheSameResultForAnyPoolSizeAndAsACutWithoutTheIndex) {
    // The fixed seed makes a run repeatable. The standard fixes the numbers of mt19937 but not
    // those of the distributions, so the shapes may differ between libraries; the checks therefore
    // compare results with each other and not with stored values.
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> pos(0, 1000), size(5, 40), step(-15, 15);
    TPolylineList polys;
    for (int i = 0; i < 150; ++i) {
        const double x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
        polys.Insert(polys.Count(), Poly({{x, y, 0},
                                          {x + w, y + 0.3 * h, 0},
                                          {x + 0.8 * w, y + h, 0},
                                          {x - 0.1 * w, y + 0.7 * h, 0}}));
    }
    TPolylineList lines;
    for (int i = 0; i < 1200; ++i) {
        // The line's index is stored as the height of all twelve points. It survives the cut and
        // is turned back into an index further down.
        TMakePolyline& l = lines[lines.Add()];
        double x = pos(rng), y = pos(rng);
        for (int k = 0; k < 12; ++k, x += step(rng), y += step(rng))
            l.AddPoint(x, y, i);
    }
    // The reference lengths: every line is cut by all 150 polygons directly, without any
    // preselection, and the lengths of its pieces are summed. A line that vanishes altogether
    // gives 0.
    std::vector<double> want;
    for (int i = 0; i < lines.Count(); ++i) {
        std::vector<const TMakePolyline*> all;
        for (int k = 0; k < polys.Count(); ++k)
            all.push_back(&polys[k]);
        TMakePolyLineDynArray pieces;
        ClipPolylineByPolygons(all, lines[i], false, pieces);
        double len = 0;
        for (TMakePolyline* p : pieces) {
            len += PlanLength(*p);
            // ClipPolylineByPolygons hands over raw pointers, which the caller has to delete.
            delete p;
        }
        want.push_back(len);
    }
    std::vector<std::unique_ptr<TPolylineList>> results;
    for (int workers : {1, 8}) {
        TThreadPool pool(workers);
        TMeshRec rec;
        rec.InitData();
        rec.AddPolys(&polys);
        rec.Pool = &pool;
        // ClipContour rewrites the list it is given, so each pool size works on its own copy of
        // the same lines.
        auto copy = std::make_unique<TPolylineList>();
        copy->Assign(lines);
        rec.ClipContour(*copy);
        results.push_back(std::move(copy));
    }
    const TPolylineList &one = *results[0], &eight = *results[1];
    ASSERT_EQ(one.Count(), eight.Count());
    // The point counts are asserted first, so that the next loop can index both lists safely with
    // the same k.
    for (int i = 0; i < one.Count(); ++i)
        ASSERT_EQ(one[i].Points().size(), eight[i].Points().size()) << i;
    for (int i = 0; i < one.Count(); ++i)
        for (int k = 0; k < one[i].Count(); ++k) {
            // Exact equality, not a tolerance: the number of workers must not change a single
            // coordinate.
            ASSERT_EQ(one[i][k].dX, eight[i][k].dX);
            ASSERT_EQ(one[i][k].dY, eight[i][k].dY);
            ASSERT_EQ(one[i][k].dZ, eight[i][k].dZ);
        }
    // Pieces come in line order (the line index is their height) with the
    // kept length of each line.
    std::vector<double> got(want.size(), 0.0);
    // The heights may repeat, for the pieces of one line, or skip, for lines that vanished, but
    // must not fall. A fall would mean that pieces were collected in the order in which workers
    // finished.
    double last = -1;
    for (int i = 0; i < one.Count(); ++i) {
        const double z = one[i][0].dZ;
        EXPECT_GE(z, last);
        last = z;
        got[static_cast<std::size_t>(z)] += PlanLength(one[i]);
    }
    int cut = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-6) << i;
        // Adds 1 for each line that lost length. Without enough of them the comparison above would
        // pass even if nothing were cut.
        cut += want[i] < PlanLength(lines[static_cast<int>(i)]) - 1e-6;
    }
    EXPECT_GT(cut, 50) << "the case must cut many lines";
}

// ---------------------------------------------------------------------------
// The whole routine

struct TTerrain : ::testing::Test {
    TKel3DModel_RDDOV model;
    TFigures drawing;
    TPolylineList faces, low, high, trans;
    // A plane: heights interpolated on any triangle of the mesh equal Z exactly up to rounding, so
    // new corners can be checked against this formula wherever the cut puts them.
    static double Z(double x, double y) { return 0.1 * x + 0.2 * y; }
    // Creates the model's mesh list on first use, then appends a grid over 0 .. 100. A test that
    // doesn't call this leaves the model without a list.
    void AddMesh(const std::function<double(double, double)>& F = Z) {
        if (!model.FMeshList)
            model.FMeshList = std::make_unique<TDwaDelaunayList>();
        model.FMeshList->Add(GridMesh(20, 5, F));
    }
    void SetUp() override { model.FlpPlotCtl = &drawing; }
};

TEST_F(TTerrain, InnerPolygonsAreCutOutOfTheMeshAndTheRestKeepsItsArea) {
    AddMesh();
    TPolylineList inner;
    // The sides are (20, 10) and (-10, 20), so the area is 500. The slanted sides cross grid cells
    // at points that are not mesh vertices and force new corners.
    inner.Insert(0, Poly({{30, 20, 0}, {50, 30, 0}, {40, 50, 0}, {20, 40, 0}})); // a turned square
    TMakePolyline cw = Box(60, 60, 90, 75);                                      // clockwise
    cw.Reverse();
    inner.Insert(1, cw);
    TThreadPool pool(4);
    ASSERT_TRUE(roadTriangulate(model, &inner, faces, low, high, trans, &pool));
    double area = 0;
    for (int i = 0; i < faces.Count(); ++i) {
        const TMakePolyline& t = faces[i];
        ASSERT_EQ(t.Count(), 3) << "triangles only";
        area += PlanArea(t);
        // The centroid decides whether a triangle lies in a road polygon; corners cannot, since
        // those of triangles along the cut lie on its outline.
        TPointX c{0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            c.dX += t[k].dX / 3, c.dY += t[k].dY / 3;
            EXPECT_NEAR(t[k].dZ, Z(t[k].dX, t[k].dY), 1e-6) << "new corners on the terrain";
        }
        for (int j = 0; j < inner.Count(); ++j)
            EXPECT_FALSE(inner[j].PtInPolygon(c)) << "a terrain triangle inside road polygon " << j;
    }
    // 500 + 450 = 950, which leaves 9050. Lost pieces would make the sum smaller, overlapping ones
    // larger.
    const double holes = PlanArea(inner[0]) + PlanArea(inner[1]);
    EXPECT_NEAR(area, 100.0 * 100.0 - holes, 1e-4);
    EXPECT_EQ(model.FMeshList->GetItems(0).Tin().FaceCount(), 2 * 20 * 20)
        << "the model's mesh is left whole";
}

TEST_F(TTerrain, FillFacesStandBetweenTheSlopeEdgesAndTheTerrain) {
    // With the ground at 0 and the edge at 5, the height of the first point is enough to tell fill
    // faces from terrain triangles.
    AddMesh([](double, double) { return 0.0; });
    TPolylineList edges;
    edges.Insert(0, Poly({{12, 12, 5}, {42, 12, 5}, {42, 32, 5}}));
    model.FlpNoriEdge = &edges;
    ASSERT_TRUE(roadTriangulate(model, nullptr, faces, low, high, trans));
    int curtains = 0;
    double area = 0;
    for (int i = 0; i < faces.Count(); ++i) {
        const TMakePolyline& f = faces[i];
        if (f[0].dZ != 5)
            continue;
        ++curtains;
        // Two upper points, then the lower side from below f[1] back to below f[0]. There may be
        // more than four points, because the lower side can take extra ones where it crosses mesh
        // edges.
        ASSERT_GE(f.Count(), 4);
        EXPECT_EQ(f[1].dZ, 5);
        for (int k = 2; k < f.Count(); ++k) {
            EXPECT_NEAR(f[k].dZ, 0, 1e-9) << "the lower side on the terrain";
            // Below the segment from f[0] to f[1].
            const double cross =
                (f[1].dX - f[0].dX) * (f[k].dY - f[0].dY) - (f[1].dY - f[0].dY) * (f[k].dX - f[0].dX);
            EXPECT_NEAR(cross, 0, 1e-9);
        }
        // The lower side begins under f[1] and ends under f[0], so the ring doesn't cross itself.
        EXPECT_NEAR(f[2].dX, f[1].dX, 1e-9);
        EXPECT_NEAR(f[f.Count() - 1].dX, f[0].dX, 1e-9);
        area += SpaceArea(f);
    }
    EXPECT_EQ(curtains, 2) << "one per segment";
    // The segments are 30 and 20 long and the wall is 5 high: 150 + 100 = 250.
    EXPECT_NEAR(area, (30 + 20) * 5.0, 1e-9);
    EXPECT_EQ(edges[0].Count(), 3) << "the model's slope edges are not changed";
}

// A face up to a road edge starts under the road (Inset to the edge's
// left, at the edge's heights) and ends Inset past the ground: below it
// where the road lies above the ground, above it where the road is lower.
TEST(TerrainGapFaces, RoadEdgeFacesStartUnderTheRoadAndReachPastTheGround) {
    TPolylineList edges, draped, faces;
    edges.Insert(0, Poly({{0, 0, 5}, {10, 0, 5}, {10, 10, 5}}));
    draped.Insert(0, Poly({{0, 0, 1}, {5, 0, 1.5}, {10, 0, 2}, {10, 10, 8}}));
    AddRoadEdgeSkirtFaces(edges, draped, 0.02, faces);
    ASSERT_EQ(faces.Count(), 2);
    // The corner's point moves along the mean of its sides' normals.
    const double c = 0.02 / std::sqrt(2.0);
    // The left normals are (0, 1) and (-1, 0), so the corner moves to (10 - c, c) with c about
    // 0.0141. The lower points keep their place in plan and run backwards. The ground at 2, 1.5
    // and 1 lies below the road at 5, so 0.02 is taken off.
    EXPECT_TRUE(faces[0].IsEqual(
        Poly({{0, 0.02, 5}, {10 - c, c, 5}, {10, 0, 2 - 0.02}, {5, 0, 1.5 - 0.02}, {0, 0, 1 - 0.02}})));
    // Up or down is decided point by point: at (10, 10) the ground is at 8, above the road, and
    // the face ends at 8.02, while its other lower end stays at 1.98.
    EXPECT_TRUE(
        faces[1].IsEqual(Poly({{10 - c, c, 5}, {10 - 0.02, 10, 5}, {10, 10, 8 + 0.02}, {10, 0, 2 - 0.02}})));
    // Lists of different counts give nothing.
    draped.Insert(1, Poly({{0, 0, 0}, {1, 0, 0}}));
    // Emptied first, so that the count of 0 shows that the call added nothing.
    faces.Clear();
    AddRoadEdgeSkirtFaces(edges, draped, 0.02, faces);
    EXPECT_EQ(faces.Count(), 0);
}

TEST(TerrainGapFaces, OnlySegmentsWhoseDrapedEndsFollowTheirStartsGiveAFace) {
    TPolylineList edges, draped, faces;
    // Draped backwards; draped forwards with a crossing point; an end that
    // is not on the draped copy.
    edges.Insert(0, Poly({{0, 0, 5}, {10, 0, 5}}));
    // The edge runs from x = 0 to 10, but its draped copy has 10 before 0. Read forwards from the
    // start there is no end to reach, so there is no face.
    draped.Insert(0, Poly({{10, 0, 1}, {0, 0, 1}}));
    edges.Insert(1, Poly({{10, 0, 5}, {20, 0, 5}}));
    draped.Insert(1, Poly({{10, 0, 1}, {15, 0, 1.5}, {20, 0, 2}}));
    edges.Insert(2, Poly({{30, 0, 5}, {40, 0, 5}}));
    // The draped line ends at 41 while the edge ends at 40, so the segment's end has no
    // counterpart.
    draped.Insert(2, Poly({{30, 0, 1}, {41, 0, 2}}));
    AddNoriEdgeGapFaces(edges, draped, faces);
    ASSERT_EQ(faces.Count(), 1);
    // The two edge points, then the draped points backwards with the crossing at x = 15 included.
    // There is no inset here, unlike the road edge faces.
    EXPECT_TRUE(faces[0].IsEqual(Poly({{10, 0, 5}, {20, 0, 5}, {20, 0, 2}, {15, 0, 1.5}, {10, 0, 1}})));
    // Lists of different counts give nothing.
    draped.Insert(3, Poly({{0, 0, 0}, {1, 0, 0}}));
    faces.Clear();
    AddNoriEdgeGapFaces(edges, draped, faces);
    EXPECT_EQ(faces.Count(), 0);
}

TEST_F(TTerrain, ContoursAndTranslucentPolygonsAreTakenOverOncePerMesh) {
    // Two equal meshes: the contours and translucent polygons are taken over for each mesh, which
    // doubles the counts below.
    AddMesh();
    AddMesh();
    drawing.Add(kDovPolyline, kLayerHiContour, 3, {{-10, 50, 10}, {110, 50, 10}});
    drawing.Add(kDovPolyline, kLayerLwContour, 4, {{-10, 80, 20}, {110, 80, 20}});
    // A figure counts when both type and layer fit. This line and the two polygons marked below
    // each miss one of these conditions.
    drawing.Add(kDovPolyline, 5, 4, {{-10, 90, 20}, {110, 90, 20}}); // another layer
    drawing.Add(kDovPolygon, kLayerTinTrans, 6, {{0, 0, 1}, {5, 0, 1}, {5, 5, 1}});
    drawing.Add(kDovPolygon, 5, 6, {{0, 0, 1}, {5, 0, 1}, {5, 5, 1}});               // another layer
    drawing.Add(kDovPolygon, kLayerHiContour, 6, {{0, 0, 1}, {5, 0, 1}, {5, 5, 1}}); // a polygon
    TPolylineList inner;
    inner.Insert(0, Box(40, 40, 60, 60));
    TPolylineList keep;
    keep.Insert(0, Poly({{1, 2, 3}, {4, 5, 6}}));
    high.Insert(0, keep[0]);
    ASSERT_TRUE(roadTriangulate(model, &inner, faces, low, high, trans));
    // Appended behind what the lists held; the high line cut by the square.
    ASSERT_EQ(high.Count(), 1 + 2 * 2);
    EXPECT_TRUE(high[0].IsEqual(keep[0]));
    // The line is 120 long and the square removes 40 .. 60, leaving 50 + 50. The parts beyond the
    // mesh, which ends at 0 and 100, are kept: contours are cut by the polygons, not by the mesh
    // outline.
    EXPECT_NEAR(PlanLength(high[1]) + PlanLength(high[2]), 100, 1e-9);
    ASSERT_EQ(low.Count(), 2);
    // At y = 80 the line passes above the square, which ends at 60, so it stays whole, one copy
    // per mesh.
    EXPECT_NEAR(PlanLength(low[0]), 120, 1e-9);
    ASSERT_EQ(trans.Count(), 2);
    EXPECT_EQ(trans[0].Tag, 6);
    EXPECT_EQ(trans[0].Count(), 3);
}

TEST_F(TTerrain, AModelWithoutMeshesBuildsNothing) {
    drawing.Add(kDovPolyline, kLayerHiContour, 3, {{-10, 50, 10}, {110, 50, 10}});
    faces.Insert(0, Box(0, 0, 1, 1));
    // The contour in the drawing isn't taken over either, since that happens per mesh and there is
    // none. Of the output lists, faces held something beforehand and must come back empty.
    EXPECT_FALSE(roadTriangulate(model, nullptr, faces, low, high, trans));
    EXPECT_EQ(faces.Count(), 0) << "cleared first";
    EXPECT_EQ(high.Count(), 0);
}

TEST_F(TTerrain, TheSameFacesForOneWorkerAndForEight) {
    AddMesh();
    TPolylineList inner;
    for (int i = 0; i < 6; ++i)
        inner.Insert(i, Poly({{5.0 + 15 * i, 3, 0}, {12.0 + 15 * i, 20, 0}, {7.0 + 15 * i, 90, 0}}));
    for (int i = 0; i < 40; ++i)
        drawing.Add(kDovPolyline, kLayerLwContour, 1, {{-5, 2.5 * i, 1}, {105, 2.5 * i + 1, 1}});
    std::vector<std::unique_ptr<TPolylineList>> got;
    for (int workers : {1, 8}) {
        TThreadPool pool(workers);
        TPolylineList f, l, h, t;
        roadTriangulate(model, &inner, f, l, h, t, &pool);
        auto all = std::make_unique<TPolylineList>();
        // Faces and low contours go into one list in a fixed order, so a single loop by position
        // compares both contents and order.
        all->AddLines(&f);
        all->AddLines(&l);
        got.push_back(std::move(all));
    }
    ASSERT_EQ(got[0]->Count(), got[1]->Count());
    for (int i = 0; i < got[0]->Count(); ++i)
        EXPECT_TRUE((*got[0])[i].IsEqual((*got[1])[i])) << i;
}

// A mesh and a contour set large enough that the height grid, the face
// list and the copies of the contours are made on the pool's workers: the
// same faces and contours, in the same order, with the module's pool, one
// worker and eight.
TEST(TTerrainLarge, TheSameOutputForTheModulePoolOneWorkerAndEight) {
    TKel3DModel_RDDOV model;
    TFigures drawing;
    model.FlpPlotCtl = &drawing;
    model.FMeshList = std::make_unique<TDwaDelaunayList>();
    // 2 * 140^2 = 39,200 faces over 0 .. 280.
    model.FMeshList->Add(
        GridMesh(140, 2, [](double x, double y) { return 5 + 0.01 * x * y / 28 + 0.03 * x; }));
    TPolylineList inner;
    for (int i = 0; i < 12; ++i) {
        // The polygons are 22 apart and reach from x - 4 to x + 9, so they do not overlap. The
        // last one starts at 252 and ends at 261, inside the mesh.
        const double x = 10 + 22 * i;
        inner.Insert(i,
                     Poly({{x, 20, 0}, {x + 9, 60.0 + 10 * (i % 3), 0}, {x + 3, 250, 0}, {x - 4, 120, 0}}));
    }
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pos(-10, 290);
    for (int i = 0; i < 1500; ++i) {
        const double x = pos(rng), y = pos(rng);
        // Every fourth line is a high contour: 375 high and 1125 low ones before cutting. The
        // height is the line's index, used for the order check at the end.
        drawing.Add(kDovPolyline, i % 4 ? kLayerLwContour : kLayerHiContour, 1,
                    {{x, y, 1.0 * i}, {x + 17, y + 3, 1.0 * i}, {x + 40, y - 2, 1.0 * i}});
    }
    struct TOut {
        TPolylineList f, l, h, t;
    };
    std::vector<std::unique_ptr<TOut>> got;
    // -1 stands for a null pool, which makes roadTriangulate use the module's own; that result is
    // the reference for the other two.
    for (int workers : {-1, 1, 8}) {
        std::unique_ptr<TThreadPool> pool = workers < 0 ? nullptr : std::make_unique<TThreadPool>(workers);
        auto out = std::make_unique<TOut>();
        ASSERT_TRUE(roadTriangulate(model, &inner, out->f, out->l, out->h, out->t, pool.get()));
        got.push_back(std::move(out));
    }
    const TOut& a = *got[0];
    // These limits keep the case large. Should the output shrink, the test fails here instead of
    // comparing small lists that say little about the work on several threads.
    ASSERT_GT(a.f.Count(), 20000);
    ASSERT_GT(a.l.Count(), 1000);
    ASSERT_GT(a.h.Count(), 300);
    for (std::size_t k = 1; k < got.size(); ++k) {
        const TOut& b = *got[k];
        // The translucent list is left out, because the drawing contains no polygons.
        for (const auto& [x, y] : {std::pair{&a.f, &b.f}, {&a.l, &b.l}, {&a.h, &b.h}}) {
            ASSERT_EQ(x->Count(), y->Count()) << k;
            for (int i = 0; i < x->Count(); ++i)
                ASSERT_TRUE((*x)[i].IsEqual((*y)[i])) << k << " " << i;
        }
    }
    // Contour pieces keep the order of their lines (the line index is
    // their height).
    for (const TPolylineList* c : {&a.l, &a.h})
        for (int i = 1; i < c->Count(); ++i)
            ASSERT_LE((*c)[i - 1][0].dZ, (*c)[i][0].dZ);
}

} // namespace
} // namespace kel
