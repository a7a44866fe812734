#include "engine/roaddata/OrvLine.h"
#include "RoadDataTestSupport.h"
#include "alignment/tests/SorvanTestSupport.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace kel {
namespace {

using test::V;
using testing::Arc;
using testing::Clothoid;
using testing::Straight;
using testing::TestAlignment;
using testing::TestHei;

struct Pieces {
    int32_t count = -1;
    TOrvLine2R* lines = nullptr;
    TOrvLineElemRef* refs = nullptr;
    ~Pieces() {
        FreeOrvMem(lines);
        FreeOrvMem(refs);
    }
};

// Four elements of 100, 0, 50 and 80 m (a zero-length one inside).
struct Road {
    TestAlignment a;
    Road() { a.Build({0, 0, 0}, 1000, {Straight(100), Straight(0), Arc(300, 50), Straight(80)}); }
};

TEST(OrvLineEnum, PlainMode) {
    Road r;
    {
        Pieces p;
        EnumOrvline2rEx2(true, &r.a.syu, nullptr, 5, 5, 1.5, p.count, p.lines, p.refs);
        ASSERT_EQ(3, p.count); // the whole alignment, the zero-length element left out
        EXPECT_EQ(2, V(p.refs[1].Index));
        EXPECT_EQ(1100.0, V(p.refs[1].Sta));
        EXPECT_EQ(0.0, V(p.lines[1].dSta1));
        EXPECT_EQ(50.0, V(p.lines[1].dSta2));
        EXPECT_EQ(2, V(p.lines[1].nCurve));
        EXPECT_EQ(50.0, V(p.lines[1].dPara));
        for (int i = 0; i < p.count; ++i) {
            EXPECT_EQ(1.5, V(p.lines[i].dD1));
            EXPECT_EQ(1.5, V(p.lines[i].dD2));
        }
    }
    {
        Pieces p;
        EnumOrvline2rEx2(false, &r.a.syu, nullptr, 5, 5, 0, p.count, p.lines, p.refs);
        EXPECT_EQ(4, p.count);
    }
    {
        Pieces p; // clamped; a range ending on a main point also touches the next element
        EnumOrvline2rEx2(true, &r.a.syu, nullptr, 900, 1100, 0, p.count, p.lines, p.refs);
        ASSERT_EQ(2, p.count);
        EXPECT_EQ(0.0, V(p.lines[1].dSta2));
    }
    {
        Pieces p;
        EnumOrvline2rEx2(true, &r.a.syu, nullptr, 1200, 1100, 0, p.count, p.lines, p.refs);
        EXPECT_EQ(0, p.count);
        EXPECT_NE(nullptr, p.lines); // left early: empty blocks still to be freed
    }
    {
        TestAlignment one;
        one.Build({0, 0, 0}, 0, {});
        Pieces p;
        EnumOrvline2rEx2(true, &one.syu, nullptr, 0, 0, 0, p.count, p.lines, p.refs);
        EXPECT_EQ(0, p.count);
        EXPECT_EQ(nullptr, p.lines);
        EXPECT_EQ(nullptr, p.refs);
    }
}

TEST(OrvLineEnum, OffsetLineMode) {
    Road r;
    TestHei h;
    h.Add(1010, 2, 1040, 3); // inside the first element
    h.Add(1060, 3, 1200, 3); // over three main points (1100 twice, 1150)
    h.Add(1300, 1, 1400, 1); // beyond the range
    Pieces p;
    EnumOrvline2rEx2(true, &r.a.syu, &h.blk, 1000, 1230, 0.5, p.count, p.lines, p.refs);
    ASSERT_EQ(4, p.count); // 1 + (three pieces; the zero-length element gives none)
    EXPECT_EQ(10.0, V(p.lines[0].dSta1));
    EXPECT_EQ(40.0, V(p.lines[0].dSta2));
    EXPECT_EQ(10.0, V(p.lines[0].dL1));
    EXPECT_EQ(2.5, V(p.lines[0].dD1));
    EXPECT_EQ(3.5, V(p.lines[0].dD2));
    EXPECT_EQ(60.0, V(p.lines[1].dSta1));
    EXPECT_EQ(100.0, V(p.lines[1].dSta2));
    EXPECT_EQ(2, V(p.refs[2].Index));
    EXPECT_EQ(-40.0, V(p.lines[2].dL1)); // the ramp from the element start
    EXPECT_EQ(3, V(p.refs[3].Index));
    EXPECT_EQ(50.0, V(p.lines[3].dSta2));
}

TOrvLine2R Piece(int kind, double len, double r1, double r2, double s1, double s2) {
    TOrvLine2R l{};
    l.nCurve = kind;
    l.dR1 = r1;
    l.dR2 = r2;
    l.dPara = len;
    l.dL2 = len;
    l.dSta1 = s1;
    l.dSta2 = s2;
    return l;
}

std::vector<TPointX> Points(int axis, const TOrvLine2R& l, double pitch) {
    TPolyLine* poly = nullptr;
    OrvLineToPolyLine(axis, l, pitch, poly);
    std::vector<TPointX> v(poly->lpPoint, poly->lpPoint + poly->nN);
    FreeOrvMem(poly->lpPoint);
    FreeOrvMem(poly);
    return v;
}

TEST(OrvLineDivide, PointCounts) {
    EXPECT_EQ(2u, Points(2, Piece(1, 100, 0, 0, 0, 100), 5).size());
    auto arc = Piece(2, 12.3, 100, 100, 0, 12.3);
    auto pts = Points(2, arc, 5);
    ASSERT_EQ(4u, pts.size());
    // Surveying axes: X north along the start direction 0, turning right.
    EXPECT_NEAR(100 * std::sin(5.0 / 100), pts[1].dX, 1e-9);
    EXPECT_NEAR(12.3, 100 * std::asin(pts[3].dX / 100), 1e-9);
    arc.dL1 = 2;
    arc.dD1 = 0;
    arc.dL2 = 7;
    arc.dD2 = 1;
    EXPECT_EQ(6u, Points(2, arc, 5).size());
    arc.dL1 = 6;
    arc.dL2 = 7; // both ends between the samples at 5 and 10: only the first
    EXPECT_EQ(5u, Points(2, arc, 5).size());
    EXPECT_EQ(1u, Points(2, Piece(2, 12.3, 100, 100, 0, 12.3), 0).size());
}

TEST(OrvLineDivide, PitchOutsideItsRangeIsBounded) {
    const auto arc = Piece(2, 12.3, 100, 100, 0, 12.3);
    // A negative or undefined pitch divides nothing: the end point alone.
    for (double pitch : {-5.0, std::nan(""), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::infinity()}) {
        const auto pts = Points(2, arc, pitch);
        ASSERT_EQ(1u, pts.size()) << pitch;
        EXPECT_NEAR(12.3, 100 * std::asin(pts[0].dX / 100), 1e-9);
    }
    // A vanishing pitch is raised so that one division stays at ten
    // million points, end point and the first sample's shift included.
    const auto fine = Points(2, Piece(2, 1, 1000, 1000, 0, 1), 1e-12);
    EXPECT_LE(fine.size(), 10'000'003u);
    EXPECT_GE(fine.size(), 10'000'000u);
}

TEST(OrvLineDivide, AbscissaTransitionKeepsTheRecordDirection) {
    // Kind 7 from the sharper end: evaluated from its straight end, listed
    // from the record's start.
    auto l = Piece(7, 60, 200, 0, 0, 60);
    l.dS = 0.3;
    auto pts = Points(2, l, 10);
    ASSERT_EQ(7u, pts.size()); // samples at 0, 10, .. 50 and the end
    TSENKEId e{};
    e.mode = 7;
    e.s1 = 0.3;
    e.rs = 200;
    e.para = 60;
    e.len = 60;
    double ex = 0, ey = 0, es = 0;
    nubSenkeiXYD1d(2, &e, nullptr, 60, &ex, &ey, &es);
    EXPECT_NEAR(ex, pts.back().dX, 1e-6);
    EXPECT_NEAR(ey, pts.back().dY, 1e-6);
    EXPECT_LT(std::hypot(pts.front().dX, pts.front().dY), 0.1);
    double along = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        along += std::hypot(pts[i].dX - pts[i - 1].dX, pts[i].dY - pts[i - 1].dY);
    EXPECT_NEAR(60, along, 0.1);
}

TEST(EllipseDivide, PointCounts) {
    const double pi = std::numbers::pi;
    struct Case {
        double r1, r2, s1, s2;
        int n;
    } cases[] = {
        {100, 50, 0, pi / 2, 32}, {100, 50, 1, 1, 16}, {0.3, 0.3, 0, pi / 4, 4}, {0.8, 0.2, 0, pi / 4, 8}};
    for (const Case& c : cases) {
        TEllipse e{};
        e.dX = 10;
        e.dY = 20;
        e.dR1 = c.r1;
        e.dR2 = c.r2;
        e.dS1 = c.s1;
        e.dS2 = c.s2;
        ASSERT_TRUE(EllipseToPolyLine(e));
        EXPECT_EQ(c.n, V(e.PlotPoly.nN)) << c.r1 << " " << c.s2;
        const TPointX first = e.PlotPoly.lpPoint[0];
        const double u = (first.dX - 10) / std::fabs(c.r1), v = (first.dY - 20) / std::fabs(c.r2);
        EXPECT_NEAR(1, u * u + v * v, 1e-9);
        FreeOrvMem(e.PlotPoly.lpPoint);
    }
}

} // namespace
} // namespace kel
