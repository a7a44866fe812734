#include "viewer/tinclip/TinPurge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kel;

namespace {

TMakePolyline Poly(std::vector<TPointX> pts) {
    TMakePolyline t;
    for (TPointX p : pts)
        t.AddPoint(p);
    return t;
}

// Height of the sloped test plane.
double Zs(double x, double y) {
    return 0.5 * x + 2 * y;
}

TPointX S(double x, double y) {
    return {x, y, Zs(x, y)};
}

std::vector<double> Areas(const TPolylineList& faces) {
    std::vector<double> a;
    for (const TMakePolyline* f : faces.List())
        a.push_back(std::fabs(f->MensekiRaw()));
    std::sort(a.begin(), a.end());
    return a;
}

void Cut(const TMakePolyline& tin, const std::vector<TMakePolyline>& lines, TPolylineList& faces) {
    TPolylineList cut;
    for (const TMakePolyline& l : lines)
        cut.Items(cut.Add()).Assign(l);
    TPrecision prec;
    prec.SetPrecision(6);
    TCMTinpurge p;
    p.Calc(tin, cut, faces, 8, prec);
}

} // namespace

TEST(TinPurge, PointOnEdge) {
    const TMakePolyline t = Poly({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    TPrecision prec;
    prec.SetPrecision(6);
    struct Case {
        TPointX p;
        int edge;
    };
    const Case cases[] = {
        {{5, 0, 0}, 0},    {{5, 5, 0}, 1},
        {{0, 4, 0}, 2},    {{10, 0, 0}, 1}, // a vertex counts on the edge starting there
        {{0, 0, 0}, 0},    {{0, 10, 0}, 2},
        {{3, 3, 0}, -1},   {{5, 0, 0.5}, -1}, // on the edge in plan, not in height
        {{12, 0, 0}, -1},                     // on the edge's line beyond its end
        {{5, 1e-9, 0}, 0},                    // within the tolerance
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCMTinpurge::FindEdgeOfPoint(t, c.p, prec), c.edge)
            << c.p.dX << "," << c.p.dY << "," << c.p.dZ;
}

TEST(TinPurge, FacesOfCutTriangles) {
    struct Case {
        const char* name;
        TMakePolyline tin;
        std::vector<TMakePolyline> lines;
        std::vector<double> areas; // plan areas, ascending
    };
    const std::vector<Case> cases = {
        {"edge 0 to edge 1",
         Poly({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}),
         {Poly({{5, 0, 0}, {5, 5, 0}})},
         {12.5, 37.5}},
        {"from a vertex",
         Poly({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}),
         {Poly({{0, 0, 0}, {5, 5, 0}})},
         {25, 25}},
        {"inside only", Poly({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}), {Poly({{1, 1, 0}, {2, 2, 0}})}, {50}},
        {"three lines meeting inside",
         Poly({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}),
         {Poly({{5, 0, 0}, {3, 3, 0}}), Poly({{5, 5, 0}, {3, 3, 0}}), Poly({{0, 5, 0}, {3, 3, 0}})},
         {15, 17.5, 17.5}},
        {"sloped and clockwise in plan",
         Poly({S(0, 10), S(10, 0), S(0, 0)}),
         {Poly({S(5, 5), S(5, 0)})},
         {12.5, 37.5}},
        {"a bent cut line",
         Poly({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}),
         {Poly({{2, 0, 0}, {2, 2, 0}, {0, 2, 0}})},
         {4, 46}},
    };
    for (const Case& c : cases) {
        TPolylineList faces;
        Cut(c.tin, c.lines, faces);
        const std::vector<double> got = Areas(faces);
        ASSERT_EQ(got.size(), c.areas.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.areas[i], 1e-9) << c.name;
        // Faces are not closed by a repeated point and keep the heights of
        // the triangle's plane.
        for (const TMakePolyline* f : faces.List()) {
            EXPECT_FALSE(f->First() == f->Last()) << c.name;
            if (std::string(c.name) == "sloped and clockwise in plan")
                for (const TPointX& p : f->Points())
                    EXPECT_NEAR(p.dZ, Zs(p.dX, p.dY), 1e-9);
        }
    }
}
