// The automatic height classes on figures of a drawing: the worked cases of
// interpolation, extrapolation, rings and the tolerance edges.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/sxf/SFigShapes.h"
#include "engine/tools/LuTypes.h"

#include <cstring>
#include <memory>

using namespace kel;
using kel::dovtest::NewRecord;

namespace {

class CalcHeightTest : public dovtest::DrawingTestBase {
protected:
    // A polyline along X with vertices at the given X and heights.
    THeader* Poly(uint32_t type, const std::vector<TPointX>& pts) {
        THeader* h = AddFigure(0, type, NewPolyLine(pts), 0);
        h->nAllowZ = 0x8001;
        return h;
    }
    THeader* Line(double x1, double y1, double z1, double x2, double y2, double z2) {
        auto* l = NewRecord<TLine>();
        *l = TLine{x1, y1, z1, x2, y2, z2};
        THeader* h = AddFigure(0, BREL_LINE, l, 0);
        h->nAllowZ = 1;
        return h;
    }
    static std::vector<double> Zs(THeader* h) {
        std::vector<double> z;
        if (h->nType == BREL_LINE) {
            const auto* l = static_cast<TLine*>(h->lpData);
            return {l->dZ1, l->dZ2};
        }
        const auto* p = static_cast<TPolyLine*>(h->lpData);
        for (int32_t i = 0; i < p->nN; ++i)
            z.push_back(p->lpPoint[i].dZ);
        return z;
    }
};

std::vector<TPointX> AlongX(const std::vector<double>& x, const std::vector<double>& z) {
    std::vector<TPointX> pts;
    for (size_t i = 0; i < x.size(); ++i)
        pts.emplace_back(x[i], 0, z[i]);
    return pts;
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << what << " point " << i;
}

} // namespace

TEST_F(CalcHeightTest, OpenPolylines) {
    struct TCase {
        const char* what;
        std::vector<double> x, z, want;
        bool calculated;
    };
    const TCase cases[] = {
        // Interpolated inside, extrapolated along the nearest pair outside.
        {"both ends unknown", {0, 10, 20, 30, 40}, {9999, 10, 9999, 30, 9999}, {0, 10, 20, 30, 40}, true},
        {"one known point", {0, 10, 20, 30}, {9999, -9999, 7, 9999}, {7, 7, 7, 7}, true},
        {"nothing known", {0, 10, 20}, {9999, 9999, -9999}, {9999, 9999, -9999}, false},
        // Plan length, not index, carries the interpolation.
        {"uneven spacing", {0, 1, 4}, {0, 9999, 8}, {0, 2, 8}, true},
        // 9999 within the tolerance counts as unknown; 1e-5 off does not.
        {"tolerance edge",
         {0, 10, 20},
         {10, 9999.0000005, 9999.00001},
         {10, 9999.00001 / 2 + 5, 9999.00001},
         true},
    };
    for (const TCase& c : cases) {
        THeader* h = Poly(BREL_POLYLINE, AlongX(c.x, c.z));
        TQmb_CalcHeight calc;
        EXPECT_EQ(calc.AutoCalc(h), c.calculated) << c.what;
        ExpectNear(Zs(h), c.want, c.what);
        EXPECT_EQ(int(h->nAllowZ), c.calculated ? 2 : 0x8001)
            << c.what << ": state exactly 2 only when calculated";
    }
}

TEST_F(CalcHeightTest, PolygonRings) {
    const std::vector<double> sx = {0, 10, 10, 0}, sy = {0, 0, 10, 10};
    auto square = [&](std::vector<double> z) {
        std::vector<TPointX> pts;
        for (size_t i = 0; i < 4; ++i)
            pts.emplace_back(sx[i], sy[i], z[i]);
        return Poly(BREL_POLYGON, pts);
    };
    TQmb_CalcHeight calc; // one object over several figures
    THeader* one = square({5, 9999, 9999, 9999});
    EXPECT_TRUE(calc.AutoCalc(one));
    ExpectNear(Zs(one), {5, 5, 5, 5}, "one known vertex");
    // Vertex 3 lies between vertex 2 and vertex 0 across the closing side.
    THeader* two = square({0, 9999, 20, 9999});
    EXPECT_TRUE(calc.AutoCalc(two));
    ExpectNear(Zs(two), {0, 10, 20, 10}, "two known vertices");
    THeader* ring = square({0, 9999, 9999, 30});
    EXPECT_TRUE(calc.AutoCalc(ring));
    ExpectNear(Zs(ring), {0, 10, 20, 30}, "a run of unknowns");
    // All known: nothing to do around a ring.
    THeader* known = square({1, 2, 3, 4});
    EXPECT_FALSE(calc.AutoCalc(known));
    EXPECT_EQ(int(known->nAllowZ), 0x8001);
}

TEST_F(CalcHeightTest, LinesAndOtherKinds) {
    THeader* l = Line(0, 0, -9999, 3, 4, 12);
    TQmb_CalcHeight calc;
    EXPECT_TRUE(calc.AutoCalc(l));
    ExpectNear(Zs(l), {12, 12}, "one known end");
    // A line parallel to the Y axis keeps both known heights.
    THeader* v = Line(5, 0, 1, 5, 10, 2);
    EXPECT_TRUE(calc.AutoCalc(v));
    ExpectNear(Zs(v), {1, 2}, "vertical line");
    EXPECT_EQ(calc.GetLen(1), 10);

    auto* c = NewRecord<TCircle>();
    c->dZ = 9999, c->dR = 1;
    THeader* circle = AddFigure(0, BREL_CIRCLE, c, 0);
    TAll_CalcHeight all;
    EXPECT_FALSE(all.AutoCalc(circle));
    EXPECT_EQ(c->dZ, 9999);
    EXPECT_FALSE(all.AutoCalc(nullptr));

    auto* o = NewRecord<TBrelLineOffset>();
    TLine ol{0, 0, 0, 10, 0, 4};
    std::memcpy(&o->Line, &ol, sizeof ol);
    THeader* off = AddFigure(0, BREL_LINEOFFSET, o, 0);
    TZero_CalcHeight zero;
    EXPECT_TRUE(zero.AutoCalc(off));
    std::memcpy(&ol, &o->Line, sizeof ol);
    EXPECT_EQ(ol.dZ1, 4);
}

TEST_F(CalcHeightTest, ClassesDifferInWhatIsUnknown) {
    // Heights: 0.0000005 (zero), 0.000002 (known), -9999.0000005 (dummy).
    const std::vector<double> x = {0, 10, 20, 30};
    const std::vector<double> z = {0.0000005, 0.000002, -9999.0000005, 6};
    struct TCase {
        const char* what;
        std::unique_ptr<TQmb_CalcHeight> calc;
        std::vector<bool> unknown;
    };
    TCase cases[3] = {{"9999", std::make_unique<TQmb_CalcHeight>(), {false, false, true, false}},
                      {"zero", std::make_unique<TZero_CalcHeight>(), {true, false, false, false}},
                      {"all", std::make_unique<TAll_CalcHeight>(), {true, false, true, false}}};
    for (TCase& c : cases) {
        THeader* h = Poly(BREL_POLYLINE, AlongX(x, z));
        c.calc->AutoCalc(h);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(c.calc->GetChecked(i), false) << c.what << " all filled at " << i;
        const std::vector<double> got = Zs(h);
        for (size_t i = 0; i < 4; ++i)
            if (!c.unknown[i])
                EXPECT_EQ(got[i], z[i]) << c.what << " kept " << i;
            else
                EXPECT_NE(got[i], z[i]) << c.what << " filled " << i;
    }
}

TEST_F(CalcHeightTest, SxfHeightListGrowsWithTheFigure) {
    THeader* h = Line(0, 0, 9999, 10, 0, 3);
    auto* shape = new TSFigShape();
    shape->HState = 1;
    h->OrgSxfShape = shape;
    TQmb_CalcHeight calc;
    ASSERT_TRUE(calc.AutoCalc(h));
    ASSERT_EQ(shape->HCount, 2);
    EXPECT_EQ(shape->dHeights[0], 3);
    EXPECT_EQ(shape->dHeights[1], 3);
    h->OrgSxfShape = nullptr;
    TSFigShapes::FreeSFigShape(shape);
}
