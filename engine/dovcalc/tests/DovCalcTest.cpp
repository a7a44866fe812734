#include "engine/dovcalc/DovCalc.h"

#include "DovCalcFixture.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/HeaderList.h"
#include "engine/drawing/InterLinesXyd.h"
#include "engine/drawing/PolyInterXyd.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuLines.h"
#include "engine/tin/SurfaceList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace kel {
namespace {

using dctest::DrawingFixture;
using dctest::NewRecord;
using dctest::TTestSyu;

// The calculations' modes are one set with the ground lines' (this file sees
// both): the byte the exports take and the route files store holds bit n for
// mode n.
static_assert((jocmSkipZero | jocmShapeVect | jocmShapeTIN).Bits == 7);
static_assert((jocmShapeVect | JocmHideProgress).Bits == 18);
static_assert(kDefaultJOCalcModes == (jocmShapeVect | jocmShapeTIN).Bits);

double KeyOf(const TInterXYD& e) {
    return e.Key;
}
TPointX PntOf(const TInterXYD& e) {
    return e.Pnt;
}

// A progress window that counts its uses and cancels on request.
struct TFakeWindow : ICalcProgressWindow {
    int* created;
    bool cancel;
    int64_t* last;
    TFakeWindow(int* c, bool x, int64_t* l) : created(c), cancel(x), last(l) { ++*created; }
    void SetPosition(int64_t v) override { *last = v; }
    bool IsCancel() override { return cancel; }
    void SetMax(int64_t) override {}
    void SetTitle(const std::string&) override {}
    void ShowCancel() override {}
    void Start() override {}
};

class ProgressScope {
public:
    explicit ProgressScope(bool cancel) {
        SetCalcProgressFactory(
            [this, cancel] { return std::make_unique<TFakeWindow>(&created, cancel, &last); });
    }
    ~ProgressScope() {
        CalcProgressFree();
        SetCalcProgressFactory({});
    }
    int created = 0;
    int64_t last = 0;
};

class AjwTest : public DrawingFixture {
protected:
    // Five vertical 3D lines crossing the X axis at 10, 30, 50, 70, 90.
    void AddFiveLines() {
        for (int i = 0; i < 5; ++i) {
            const double x = 10 + 20 * i;
            AddLine({x, -20, double(i)}, {x, 20, double(i) + 4});
        }
    }
};

TEST_F(AjwTest, CallerBufferAndAllocation) {
    AddFiveLines();
    Index();
    TTestSyu ara({{0, 0}, {100, 0}});
    TInterXYD buf[3] = {};
    int32_t nn = 3;
    TInterXYD* pBuf = buf;
    EXPECT_EQ(brelDovInter_AJW(p_, ara.Get(), &nn, &pBuf), -1);
    EXPECT_EQ(nn, 5);
    EXPECT_EQ(pBuf, buf);
    for (auto& e : buf)
        EXPECT_NE(KeyOf(e), 0); // the first three found were written

    nn = -1;
    pBuf = nullptr;
    ASSERT_EQ(brelDovInter_AJW(p_, ara.Get(), &nn, &pBuf), 5);
    ASSERT_EQ(nn, 5);
    ASSERT_NE(pBuf, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(KeyOf(pBuf[i]), 10 + 20 * i, 1e-9);
        EXPECT_NEAR(PntOf(pBuf[i]).dX, 10 + 20 * i, 1e-9);
        EXPECT_NEAR(PntOf(pBuf[i]).dY, 0, 1e-9);
        EXPECT_NEAR(PntOf(pBuf[i]).dZ, i + 2, 1e-9); // halfway up each line
    }
    void* mem = pBuf;
    brelFreeMem(&mem);

    // A big enough caller buffer: nn stays as it was.
    TInterXYD big[8] = {};
    nn = 8;
    pBuf = big;
    EXPECT_EQ(brelDovInter_AJW(p_, ara.Get(), &nn, &pBuf), 5);
    EXPECT_EQ(nn, 8);
    EXPECT_NEAR(KeyOf(big[4]), 90, 1e-9);

    // No alignment, or one without main points: nothing done.
    nn = 8;
    EXPECT_EQ(brelDovInter_AJW(p_, nullptr, &nn, &pBuf), 0);
    TTeskSYU empty{};
    EXPECT_EQ(brelDovInter_AJW(p_, &empty, &nn, &pBuf), 0);
    EXPECT_EQ(nn, 8);
}

// Crossings of random 3D contours with a bent alignment equal the brute-force
// crossings of the test, heights interpolated here, sorted by station.
TEST_F(AjwTest, ContoursAgainstBruteForce) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 200), zz(10, 60);
    std::vector<std::vector<TPointX>> contours;
    for (int c = 0; c < 40; ++c) {
        std::vector<TPointX> pts;
        const int n = 3 + c % 140; // some above 100 points
        for (int i = 0; i < n; ++i)
            pts.push_back({u(rng), u(rng), zz(rng)});
        contours.push_back(pts);
        AddPoly(pts);
    }
    Index();
    const std::vector<std::pair<double, double>> path = {{5, 5}, {120, 40}, {190, 180}};
    TTestSyu ara(path);
    // Brute force: every contour segment against every alignment segment.
    struct E {
        double sta, x, y, z;
    };
    std::vector<E> expect;
    double base = 0;
    for (size_t k = 0; k + 1 < path.size(); ++k) {
        const double ax = path[k].first, ay = path[k].second;
        const double bx = path[k + 1].first, by = path[k + 1].second;
        const double len = std::hypot(bx - ax, by - ay);
        for (const auto& pts : contours)
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                const TPointX& c = pts[i];
                const TPointX& d = pts[i + 1];
                const double rX = bx - ax, rY = by - ay, sX = d.dX - c.dX, sY = d.dY - c.dY;
                const double den = rX * sY - rY * sX;
                if (std::fabs(den) < 1e-12)
                    continue;
                const double t = ((c.dX - ax) * sY - (c.dY - ay) * sX) / den;
                const double w = ((c.dX - ax) * rY - (c.dY - ay) * rX) / den;
                if (t < 0 || t > 1 || w < 0 || w > 1)
                    continue;
                expect.push_back({base + t * len, ax + t * rX, ay + t * rY, c.dZ + w * (d.dZ - c.dZ)});
            }
        base += len;
    }
    std::sort(expect.begin(), expect.end(), [](const E& a, const E& b) { return a.sta < b.sta; });
    ASSERT_GT(expect.size(), 50u);
    int32_t nn = -1;
    TInterXYD* pBuf = nullptr;
    const int32_t r =
        brelDovInter_AJW4(p_, ara.Get(), (jocmShapeVect | JocmHideProgress).Bits, 0, &nn, &pBuf);
    ASSERT_EQ(r, int32_t(expect.size()));
    for (size_t i = 0; i < expect.size(); ++i) {
        EXPECT_NEAR(KeyOf(pBuf[i]), expect[i].sta, 1e-6) << i;
        EXPECT_NEAR(PntOf(pBuf[i]).dX, expect[i].x, 1e-6) << i;
        EXPECT_NEAR(PntOf(pBuf[i]).dY, expect[i].y, 1e-6) << i;
        EXPECT_NEAR(PntOf(pBuf[i]).dZ, expect[i].z, 1e-6) << i;
        EXPECT_EQ(pBuf[i].DataIdx, expect[i].sta < std::hypot(115, 35) ? 0 : 1) << i;
    }
    void* mem = pBuf;
    brelFreeMem(&mem);
}

TEST_F(AjwTest, LayersKindsAndOldDrawings) {
    AddLine({10, -5, 1}, {10, 5, 1});               // ordinary layer
    AddLine({20, -5, 2}, {20, 5, 2}, LU_TIN);       // TIN layer
    AddLine({30, -5, 3}, {30, 5, 3}, LU_TIN_OUTER); // TIN outline: never
    AddLine({40, -5, 4}, {40, 5, 4}, 0, 0);         // no heights
    auto* l2 = NewRecord<TBrelLine2>();
    l2->dX = 50;
    l2->dS = 3.141592653589793 / 2;
    Add(BREL_LINE2, l2);
    Index();
    TTestSyu ara({{0, 0}, {100, 0}});
    auto run = [&](TJO_CalcModes modes) {
        int32_t nn = -1;
        TInterXYD* pBuf = nullptr;
        const int32_t r = brelDovInter_AJW4(p_, ara.Get(), (modes | JocmHideProgress).Bits, 0, &nn, &pBuf);
        std::vector<double> keys;
        for (int32_t i = 0; i < nn; ++i)
            keys.push_back(std::round(KeyOf(pBuf[i])));
        void* mem = pBuf;
        brelFreeMem(&mem);
        EXPECT_EQ(r, nn);
        return keys;
    };
    EXPECT_EQ(run(jocmShapeVect), (std::vector<double>{10}));
    EXPECT_EQ(run(jocmShapeVect | jocmShapeTIN), (std::vector<double>{10, 20}));
    EXPECT_EQ(run(jocmShapeTIN), (std::vector<double>{20}));
    // Below version 0x10011 every figure takes part with height 0.
    p_->dwVer = 0x10010;
    EXPECT_EQ(run(jocmShapeVect), (std::vector<double>{10, 40}));
    EXPECT_EQ(run(jocmShapeVect | jocmSkipZero), (std::vector<double>{}));
}

TEST_F(AjwTest, DuplicatesByStationAndHeight) {
    AddLine({50, -5, 7}, {50, 5, 7});
    AddLine({45, -5, 7}, {55, 5, 7}); // same station and height
    AddLine({55, -5, 9}, {45, 5, 9}); // same station, another height
    Index();
    TTestSyu ara({{0, 0}, {100, 0}});
    int32_t nn = -1;
    TInterXYD* pBuf = nullptr;
    ASSERT_EQ(brelDovInter_AJW4(p_, ara.Get(), (jocmShapeVect | JocmHideProgress).Bits, 0, &nn, &pBuf), 2);
    std::vector<double> z = {PntOf(pBuf[0]).dZ, PntOf(pBuf[1]).dZ};
    std::sort(z.begin(), z.end());
    EXPECT_NEAR(z[0], 7, 1e-12);
    EXPECT_NEAR(z[1], 9, 1e-12);
    void* mem = pBuf;
    brelFreeMem(&mem);
}

TEST_F(AjwTest, OffsetLine) {
    AddLine({50, -20, 3}, {50, 20, 3});
    Index();
    TTestSyu ara({{0, 0}, {100, 0}});
    for (double off : {5.0, -5.0}) {
        int32_t nn = -1;
        TInterXYD* pBuf = nullptr;
        ASSERT_EQ(brelDovInter_AJW3(p_, ara.Get(), false, off, &nn, &pBuf), 1) << off;
        EXPECT_NEAR(KeyOf(pBuf[0]), 50, 1e-6);
        EXPECT_NEAR(std::fabs(PntOf(pBuf[0]).dY), 5, 1e-6);
        void* mem = pBuf;
        brelFreeMem(&mem);
    }
}

TEST_F(AjwTest, TinPointsAndStrictRange) {
    AddTri({-10, -10, 5}, {110, -10, 5}, {-10, 110, 5});
    AddTri({110, -10, 5}, {110, 110, 5}, {-10, 110, 5});
    Index();
    TTestSyu ara({{0, 0}, {60, 0}, {100, 0}});
    const double esta = ara.Syu.esta;
    const double nin[] = {30, esta + 0.4e-6, esta + 0.5e-6, 150, -3};
    int32_t nn = -1;
    TInterXYD* pBuf = nullptr;
    const int32_t r =
        brelDovInter_AJW4_Nin(p_, ara.Get(), (jocmShapeTIN | JocmHideProgress).Bits, 0, &nn, &pBuf, nin, 5);
    // Main points 0, 60, 100, esta again (a duplicate), 30 and esta + 0.4e-6
    // (within the duplicate tolerance of esta): 0, 30, 60, 100.
    ASSERT_EQ(r, 4);
    const double keys[] = {0, 30, 60, 100};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(KeyOf(pBuf[i]), keys[i], 1e-5);
        EXPECT_NEAR(PntOf(pBuf[i]).dZ, 5, 1e-9);
    }
    void* mem = pBuf;
    brelFreeMem(&mem);

    // The range test alone, with duplicates kept apart by their heights.
    TMcCalcAJW_TeskSYU syu;
    syu.SetOrvData(ara.Get(), nullptr, -1, ara.Syu.ssta, esta, {});
    EXPECT_EQ(syu.GetAraSectionIdx(esta + 0.4e-6), 1);
    EXPECT_EQ(syu.GetAraSectionIdx(30), 0);
    EXPECT_EQ(syu.GetAraSectionIdx(-3), -1);
    EXPECT_EQ(syu.GetAraSectionIdx(150), -1);
    // A station range inside the alignment: 90 + 0.4e-6 is in, 90 + 0.5e-6
    // out (strict test); the main points 0 and 100 are out.
    const double nin2[] = {30, 90 + 0.4e-6, 90 + 0.5e-6};
    nn = -1;
    pBuf = nullptr;
    ASSERT_EQ(brelDovInter_AJW_HEI(p_, ara.Get(), nullptr, -1, 10, 90, nin2, 3,
                                   TJO_CalcModes(jocmShapeTIN).Bits, &nn, &pBuf),
              3);
    EXPECT_NEAR(KeyOf(pBuf[0]), 30, 1e-9);
    EXPECT_NEAR(KeyOf(pBuf[1]), 60, 1e-9);
    EXPECT_EQ(KeyOf(pBuf[2]), 90 + 0.4e-6);
    EXPECT_EQ(pBuf[2].DataIdx, 1);
    mem = pBuf;
    brelFreeMem(&mem);
}

TEST_F(AjwTest, ProgressCancelAndHeadless) {
    AddFiveLines();
    Index();
    TTestSyu ara({{0, 0}, {100, 0}});
    {
        // Headless: no factory, no window, the run completes.
        int32_t nn = -1;
        TInterXYD* pBuf = nullptr;
        EXPECT_EQ(brelDovInter_AJW4(p_, ara.Get(), TJO_CalcModes(jocmShapeVect).Bits, 0, &nn, &pBuf), 5);
        EXPECT_EQ(CalcProgressWindow(), nullptr);
        void* mem = pBuf;
        brelFreeMem(&mem);
    }
    {
        ProgressScope scope(false);
        int32_t nn = -1;
        TInterXYD* pBuf = nullptr;
        EXPECT_EQ(brelDovInter_AJW4(p_, ara.Get(), (jocmShapeVect | JocmHideProgress).Bits, 0, &nn, &pBuf),
                  5);
        EXPECT_EQ(scope.created, 0);
        void* mem = pBuf;
        brelFreeMem(&mem);
        nn = -1;
        pBuf = nullptr;
        EXPECT_EQ(brelDovInter_AJW4(p_, ara.Get(), TJO_CalcModes(jocmShapeVect).Bits, 0, &nn, &pBuf), 5);
        EXPECT_EQ(scope.created, 1);
        EXPECT_EQ(scope.last, 5);
        EXPECT_EQ(CalcProgressWindow(), nullptr); // freed at the end
        mem = pBuf;
        brelFreeMem(&mem);
    }
    {
        ProgressScope scope(true);
        TInterXYD buf[8] = {};
        int32_t nn = 8;
        TInterXYD* pBuf = buf;
        bool cancelled = false;
        EXPECT_EQ(
            brelDovInter_AJW5(p_, ara.Get(), TJO_CalcModes(jocmShapeVect).Bits, 0, &nn, &pBuf, &cancelled),
            0);
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(nn, 8);
        EXPECT_EQ(brelDovInter_AJW4(p_, ara.Get(), TJO_CalcModes(jocmShapeVect).Bits, 0, &nn, &pBuf), -2);
        EXPECT_EQ(nn, 8);
    }
}

// Line sets: a polyline's crossings per layer group; with an extension
// length a figure that stops short of the polyline meets it on its
// extension line, at the height of its end point.
TEST_F(AjwTest, LineSetsWithExtensionLines) {
    AddLine({50, 5, 7}, {50, 20, 9});      // stops 5 short of the X axis
    AddLine({70, -10, 3}, {70, 10, 3}, 2); // crosses, on layer 2
    Index();
    auto run = [&](double extLen, const char* layers) {
        TInterLinesXyd lines;
        lines.AddLayerGroup(layers);
        const TPointX pts[2] = {{0, 0, 0}, {100, 0, 0}};
        lines.AddPolyline(2, pts, {});
        CalcInterLinesCross(p_, jocmShapeVect, extLen, lines, false);
        std::vector<std::pair<double, double>> v;
        for (int32_t i = 0; i < lines.GetInterCount(0, 0); ++i) {
            const TInterXYD& e = lines.GetInterXyd(0, 0)[i];
            v.push_back({std::round(KeyOf(e) * 1e6) / 1e6, PntOf(e).dZ});
        }
        return v;
    };
    EXPECT_EQ(run(0, "0-4095"), (std::vector<std::pair<double, double>>{{70, 3}}));
    EXPECT_EQ(run(10, "0-4095"), (std::vector<std::pair<double, double>>{{50, 7}, {70, 3}}));
    EXPECT_EQ(run(4, "0-4095"), (std::vector<std::pair<double, double>>{{70, 3}}));
    EXPECT_EQ(run(10, "0-1"), (std::vector<std::pair<double, double>>{{50, 7}}));
}

TEST_F(AjwTest, FiguresCrossedByASegmentNearestFirst) {
    THeader* far = AddLine({80, -5, 1}, {80, 5, 1});
    THeader* near = AddLine({20, -5, 1}, {20, 5, 1});
    AddLine({40, 1, 1}, {40, 5, 1}); // does not reach the segment
    THeader* circle = Add(BREL_CIRCLE, [] {
        auto* c = NewRecord<TCircle>();
        c->dX = 50;
        c->dR = 3;
        c->dS2 = 2 * 3.141592653589793;
        return c;
    }());
    Index();
    THeaderList list;
    SelectCrossingHeaders(p_, 0, 0, 100, 0, list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Headers(0), near);
    EXPECT_NEAR(list.Tags(0), 20, 1e-6);
    EXPECT_EQ(list.Headers(1), circle);
    EXPECT_NEAR(list.Tags(1), 47, 1e-6); // the nearer of its two crossings
    EXPECT_EQ(list.Headers(2), far);
}

// Each figure stands once however its crossings and its place in memory
// fall: circles (two crossings each) entered in the reverse of the order
// they were made in, so that the list fills out of address order.
TEST_F(AjwTest, EveryCrossedFigureListedOnce) {
    std::vector<THeader*> made;
    for (int i = 0; i < 40; ++i)
        made.push_back(Add(BREL_CIRCLE, [i] {
            auto* c = NewRecord<TCircle>();
            c->dX = 5 + 10 * i;
            c->dR = 2;
            c->dS2 = 2 * 3.141592653589793;
            return c;
        }()));
    TBlock* b = FindBlockByNo(p_, 0);
    THeader* chain = nullptr;
    for (THeader* h : made) {
        h->lpNext = chain;
        chain = h;
    }
    b->lpTop = chain;
    b->lpLast = made.front();
    b->lpCurrent = nullptr;
    Index();
    THeaderList list;
    SelectCrossingHeaders(p_, 0, 0, 400, 0, list);
    ASSERT_EQ(list.Count(), 40);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(list.Headers(i), made[size_t(i)]) << i;
        EXPECT_NEAR(list.Tags(i), 3 + 10 * i, 1e-6) << i; // the nearer crossing
    }
}

// ---------------------------------------------------------------------------
// Cross sections.

class AowTest : public DrawingFixture {
protected:
    // 3D lines parallel to the alignment (the X axis) at these offsets.
    void AddParallels(const std::vector<double>& ys) {
        for (double y : ys)
            AddLine({0, y, 100 + y}, {100, y, 100 + y});
    }
    std::vector<std::pair<double, double>> Answers(IPolyInterXyd* obj, int32_t i) {
        std::vector<std::pair<double, double>> v;
        for (int32_t j = 0; j < obj->GetInterCount(i); ++j)
            v.push_back({obj->Getdd(i, j), obj->GetXyd(i, j)->Pnt.dZ});
        return v;
    }
};

TEST_F(AowTest, SectionsByOffsetAndRange) {
    AddParallels({4, -8, 9, -3});
    Index();
    TTestSyu ara({{0, 0}, {100, 0}});
    IPolyInterXyd* obj = nullptr;
    ASSERT_TRUE(brelCreateInterXydObject(&obj));
    obj->AddSectSta(50, true);
    obj->AddSectSta(20, false);
    obj->AddSectSta2(70, 3.141592653589793 / 2, true);
    ASSERT_EQ(brelDovPolyInter_AOW(p_, ara.Get(), -10, 10, obj), 0);
    const std::vector<std::pair<double, double>> all = {{-8, 92}, {-3, 97}, {4, 104}, {9, 109}};
    for (int32_t i : {0, 2}) {
        auto got = Answers(obj, i);
        ASSERT_EQ(got.size(), all.size());
        for (size_t k = 0; k < all.size(); ++k) {
            EXPECT_NEAR(std::fabs(got[k].first), std::fabs(all[k].first), 1e-9);
            EXPECT_NEAR(got[k].second, all[k].second, 1e-9);
        }
        for (size_t k = 0; k + 1 < got.size(); ++k)
            EXPECT_LT(got[k].first, got[k + 1].first);
    }
    EXPECT_EQ(obj->GetInterCount(1), 0); // disabled
    // Swapped bounds give the same; a narrower range drops the outer ones.
    ASSERT_EQ(brelDovPolyInter_AOW(p_, ara.Get(), 10, -10, obj), 0);
    EXPECT_EQ(obj->GetInterCount(0), 4);
    ASSERT_EQ(brelDovPolyInter_AOW(p_, ara.Get(), 5, -5, obj), 0);
    auto narrow = Answers(obj, 0);
    ASSERT_EQ(narrow.size(), 2u);
    EXPECT_NEAR(std::fabs(narrow[0].first), 3, 1e-9);
    // Equal bounds: no range.
    ASSERT_EQ(brelDovPolyInter_AOW(p_, ara.Get(), 0, 0, obj), 0);
    EXPECT_EQ(obj->GetInterCount(0), 4);
    obj->Release();
}

TEST_F(AowTest, TinPointsAtTheRangeAndCentre) {
    AddTri({-50, -50, 5}, {150, -50, 5}, {-50, 150, 5});
    AddTri({150, -50, 5}, {150, 150, 5}, {-50, 150, 5});
    Index();
    TTestSyu ara({{0, 0}, {100, 0}});
    auto offsets = [&](double a1, double a2) {
        IPolyInterXyd* obj = nullptr;
        EXPECT_TRUE(brelCreateInterXydObject(&obj));
        obj->AddSectSta(50, true);
        EXPECT_EQ(brelDovPolyInter_AOW4(p_, ara.Get(), a1, a2, TJO_CalcModes(jocmShapeTIN).Bits, false, obj),
                  0);
        std::vector<double> v;
        for (int32_t j = 0; j < obj->GetInterCount(0); ++j)
            v.push_back(std::round(std::fabs(obj->Getdd(0, j)) * 1e6) / 1e6);
        std::sort(v.begin(), v.end());
        obj->Release();
        return v;
    };
    EXPECT_EQ(offsets(-5, 5), (std::vector<double>{0, 5, 5}));
    EXPECT_EQ(offsets(2, 5), (std::vector<double>{2, 5}));
    // Equal bounds: no range, one TIN point at the centre only (the
    // triangle edges of the TIN layer cross at 50 and 150).
    EXPECT_EQ(offsets(3, 3), (std::vector<double>{0, 50, 50, 150}));
}

TEST_F(AowTest, OneStationBufferAndFaults) {
    AddParallels({4, -8, 9});
    Index();
    TTestSyu ara({{0, 0}, {100, 0}});
    TInterXYD xyd[4] = {};
    int32_t count = 2;
    EXPECT_EQ(brelDovInter_AOW(p_, ara.Get(), 50, -10, 10, &count, xyd), -1);
    EXPECT_EQ(count, 3);
    count = 4;
    ASSERT_EQ(brelDovInter_AOW(p_, ara.Get(), 50, -10, 10, &count, xyd), 3);
    EXPECT_EQ(count, 4);
    EXPECT_LT(KeyOf(xyd[0]), KeyOf(xyd[1]));
    EXPECT_LT(KeyOf(xyd[1]), KeyOf(xyd[2]));
    // A station that cannot be evaluated gives no answers (nil alignment).
    count = 4;
    EXPECT_EQ(brelDovInter_AOW(p_, nullptr, 50, -10, 10, &count, xyd), 0);
    IPolyInterXyd* obj = nullptr;
    ASSERT_TRUE(brelCreateInterXydObject(&obj));
    obj->AddSectSta(50, true);
    EXPECT_EQ(brelDovPolyInter_AOW(p_, nullptr, -10, 10, obj), 0);
    EXPECT_EQ(obj->GetInterCount(0), 0);
    obj->Release();
}

// A long zigzag (more than 100 points, cut into pieces) crossed by sections
// gives the same offsets as crossing its segments one by one in the test.
TEST_F(AowTest, LongPolylinePiecesAgainstBruteForce) {
    std::vector<TPointX> zig;
    for (int i = 0; i < 301; ++i)
        zig.push_back({double(i) / 3.0, (i % 2 ? 7.0 : -6.0) + (i % 5), double(i)});
    AddPoly(zig);
    Index();
    TTestSyu ara({{0, 0}, {100, 0}});
    IPolyInterXyd* obj = nullptr;
    ASSERT_TRUE(brelCreateInterXydObject(&obj));
    const double stations[] = {10.05, 33.4, 77.7};
    for (double s : stations)
        obj->AddSectSta(s, true);
    ASSERT_EQ(brelDovPolyInter_AOW2(p_, ara.Get(), -20, 20, false, obj), 0);
    for (int k = 0; k < 3; ++k) {
        const double x = stations[k];
        std::vector<double> ys;
        for (size_t i = 0; i + 1 < zig.size(); ++i) {
            const TPointX& a = zig[i];
            const TPointX& b = zig[i + 1];
            if ((a.dX - x) * (b.dX - x) > 0)
                continue;
            const double t = (x - a.dX) / (b.dX - a.dX);
            ys.push_back(a.dY + t * (b.dY - a.dY));
        }
        std::sort(ys.begin(), ys.end());
        ASSERT_EQ(obj->GetInterCount(k), int32_t(ys.size())) << x;
        std::vector<double> got;
        for (int32_t j = 0; j < obj->GetInterCount(k); ++j)
            got.push_back(std::fabs(obj->Getdd(k, j)) * (obj->GetXyd(k, j)->Pnt.dY < 0 ? -1 : 1));
        std::sort(got.begin(), got.end());
        for (size_t j = 0; j < ys.size(); ++j)
            EXPECT_NEAR(got[j], ys[j], 1e-9);
    }
    obj->Release();
}

// With an offset range the figures are looked up by the boxes of the section
// segments; the answers equal those without a range, cut to the range.
TEST_F(AowTest, RangeLookupMatchesUnboundedSections) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 300), zz(1, 50);
    for (int c = 0; c < 60; ++c) {
        std::vector<TPointX> pts;
        for (int i = 0; i < 2 + c % 9; ++i)
            pts.push_back({u(rng), u(rng), zz(rng)});
        AddPoly(pts);
    }
    Index();
    TTestSyu ara({{10, 20}, {150, 120}, {290, 60}});
    auto run = [&](double a1, double a2) {
        IPolyInterXyd* obj = nullptr;
        EXPECT_TRUE(brelCreateInterXydObject(&obj));
        for (int i = 0; i < 30; ++i)
            obj->AddSectSta(5 + 10 * i, true);
        EXPECT_EQ(brelDovPolyInter_AOW(p_, ara.Get(), a1, a2, obj), 0);
        std::vector<std::vector<std::pair<double, double>>> v(30);
        for (int32_t i = 0; i < 30; ++i)
            v[size_t(i)] = Answers(obj, i);
        obj->Release();
        return v;
    };
    const auto bounded = run(-15, 25);
    const auto all = run(0, 0);
    size_t total = 0;
    for (size_t i = 0; i < 30; ++i) {
        std::vector<std::pair<double, double>> cut;
        for (const auto& a : all[i])
            if (a.first >= -15 && a.first <= 25)
                cut.push_back(a);
        EXPECT_EQ(bounded[i], cut) << i;
        total += cut.size();
    }
    EXPECT_GT(total, 30u);
}

// Degenerate figures (not-a-number points, zero lengths, a single point)
// and a degenerate alignment go through both engines without faults.
TEST_F(AowTest, DegenerateFiguresAndAlignments) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    AddLine({nan, 0, 1}, {50, nan, 1});
    AddLine({40, 0, 2}, {40, 0, 2});                     // zero length on the alignment
    AddPoly({{30, -5, nan}, {30, 5, nan}});              // no heights
    AddPoly({{20, -5, 1}, {20, -5, 1}, {20, 5, 3}});     // repeated point
    AddPoly({{60, 1, 1}});                               // one point
    AddPoly({{nan, nan, nan}, {70, -5, 1}, {70, 5, 1}}); // one bad point
    AddTri({nan, 0, 0}, {1, 1, 1}, {2, 0, 0});
    Index();
    for (const std::vector<std::pair<double, double>>& path :
         {std::vector<std::pair<double, double>>{{0, 0}, {100, 0}}, {{0, 0}, {0, 0}}, {{nan, 0}, {100, 0}}}) {
        TTestSyu ara(path);
        int32_t nn = -1;
        TInterXYD* pBuf = nullptr;
        const int32_t r = brelDovInter_AJW4(
            p_, ara.Get(), (jocmShapeVect | jocmShapeTIN | JocmHideProgress).Bits, 0, &nn, &pBuf);
        EXPECT_GE(r, 0);
        for (int32_t i = 0; i + 1 < nn; ++i)
            EXPECT_LE(KeyOf(pBuf[i]), KeyOf(pBuf[i + 1]));
        BrelFreeMem(pBuf);
        for (auto [a1, a2] : {std::pair{-10.0, 10.0}, {0.0, 0.0}, {nan, 5.0}}) {
            IPolyInterXyd* obj = nullptr;
            ASSERT_TRUE(brelCreateInterXydObject(&obj));
            obj->AddSectSta(20, true);
            obj->AddSectSta(nan, true);
            obj->AddSectSta2(40, nan, true);
            EXPECT_EQ(
                brelDovPolyInter_AOW4(p_, ara.Get(), a1, a2, (jocmShapeVect | jocmShapeTIN).Bits, false, obj),
                0);
            for (int32_t i = 0; i < obj->GetCount(); ++i)
                for (int32_t j = 0; j < obj->GetInterCount(i); ++j)
                    EXPECT_TRUE(std::isfinite(obj->Getdd(i, j)));
            obj->Release();
        }
    }
}

TEST_F(AowTest, SoilLayerMeshPass) {
    TDwaSoilLayerList soil;
    soil.Emplace();
    TDwaDelaunayList& layer = soil.GetItems(0);
    const int idx = layer.Emplace();
    TDwaDelaunay& mesh = layer.GetItems(idx);
    for (double x : {-20.0, 40.0, 120.0})
        for (double y : {-30.0, 0.0, 30.0})
            mesh.AddPoint(x, y, 50 + 0.1 * x + 0.2 * y);
    ASSERT_GT(mesh.Mesh({}), 0);
    TTestSyu ara({{0, 0}, {100, 0}});
    IPolyInterXyd* obj = nullptr;
    ASSERT_TRUE(brelCreateInterXydObject(&obj));
    obj->AddSectSta(50, true);
    ASSERT_EQ(brelDovPolyInter_AOW6(nullptr, &soil, ara.Get(), -25, 25, TJO_CalcModes(jocmShapeVect).Bits,
                                    false, obj),
              0);
    IPolyInterSection* sec = obj->GetSection(0);
    ASSERT_EQ(sec->GetSoilCount(), 1);
    IPolyInterSoilLayer* sl = sec->GetSoilPoly(0);
    ASSERT_GE(sl->GetCount(), 1);
    int total = 0;
    for (int32_t j = 0; j < sl->GetCount(); ++j)
        for (int32_t k = 0; k < sl->GetItems(j)->GetCount(); ++k) {
            const TPointX p = sl->GetItems(j)->GetItems(k)->Pnt;
            EXPECT_NEAR(p.dX, 50, 1e-6);
            EXPECT_NEAR(p.dZ, 50 + 0.1 * p.dX + 0.2 * p.dY, 1e-6); // on the plane of the mesh
            ++total;
        }
    EXPECT_GE(total, 3);                 // the two range ends, the centre and the edge crossings
    EXPECT_EQ(obj->GetInterCount(0), 0); // no drawing pass
    obj->Release();
}

} // namespace
} // namespace kel
