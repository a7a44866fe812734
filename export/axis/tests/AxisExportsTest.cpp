// The alignment exports answer what the engine's calculations answer, byte
// for byte; the memory exports refuse negative sizes.
#include "export/axis/AxisExports.h"

#include "alignment/tests/SorvanTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace kel {
namespace {

using namespace kel::testing;

std::vector<Elem> RandomElements(std::mt19937& rng) {
    std::uniform_real_distribution<double> len(20, 200), rad(150, 900);
    std::vector<Elem> es;
    es.push_back(Straight(len(rng)));
    const int n = 2 + int(rng() % 4);
    for (int i = 0; i < n; ++i) {
        const double r = (rng() % 2 ? 1 : -1) * rad(rng);
        es.push_back(Clothoid(std::sqrt(std::fabs(r) * 60), 0, r));
        es.push_back(Arc(r, len(rng)));
        es.push_back(Clothoid(std::sqrt(std::fabs(r) * 60), r, 0));
        es.push_back(Straight(len(rng)));
    }
    return es;
}

TEST(AxisExportsTest, EnumerationAndDivisionAsTheEngine) {
    std::mt19937 rng(5);
    for (int trial = 0; trial < 20; ++trial) {
        TestAlignment a;
        a.Build({0, 0, 0}, 100, RandomElements(rng));
        const double last = a.rows.back().sta;
        std::uniform_real_distribution<double> st(50, last + 50);
        double s1 = st(rng), s2 = st(rng);
        if (trial % 3 == 0)
            s2 = s1;
        int32_t n1 = 0, n2 = 0;
        TOrvLine2R *l1 = nullptr, *l2 = nullptr;
        ::dovEnumOrvline2r(&a.syu, nullptr, s1, s2, 1.5, &n1, &l1);
        EnumOrvline2r(&a.syu, nullptr, s1, s2, 1.5, n2, l2);
        ASSERT_EQ(n1, n2);
        if (n1 > 0)
            EXPECT_EQ(std::memcmp(l1, l2, size_t(n1) * sizeof(TOrvLine2R)), 0);
        for (int32_t i = 0; i < n1; ++i) {
            TPolyLine *p1 = nullptr, *p2 = nullptr;
            ::dovOrvLineToPolyLine(2, &l1[i], 0.5, &p1);
            OrvLineToPolyLine(2, l1[i], 0.5, p2);
            ASSERT_EQ(p1->nN, p2->nN);
            EXPECT_EQ(std::memcmp(p1->lpPoint, p2->lpPoint, size_t(p1->nN) * sizeof(TPointX)), 0);
            for (TPolyLine* p : {p1, p2}) {
                ::dovFreeMem(p->lpPoint);
                ::dovFreeMem(p);
            }
        }
        int32_t c1 = 0, c2 = 0;
        TPolyRec *r1 = nullptr, *r2 = nullptr;
        ::dovDivSyuline(2, 1, n1, l1, &c1, &r1);
        kel::dovDivSyuline(2, true, n2, l2, c2, r2);
        ASSERT_EQ(c1, c2);
        for (int32_t i = 0; i < c1; ++i) {
            ASSERT_EQ(r1[i].nType, r2[i].nType);
            if (r1[i].Poly) {
                ASSERT_EQ(r1[i].Poly->nN, r2[i].Poly->nN);
                EXPECT_EQ(std::memcmp(r1[i].Poly->lpPoint, r2[i].Poly->lpPoint,
                                      size_t(r1[i].Poly->nN) * sizeof(TPointX)),
                          0);
            }
            if (r1[i].Arc)
                EXPECT_EQ(std::memcmp(r1[i].Arc, r2[i].Arc, sizeof(TCircle)), 0);
        }
        EXPECT_EQ(::dovFreePolyRec(c1, &r1), 0);
        kel::dovFreePolyRec(c2, r2);
        ::dovFreeMem(l1);
        ::dovFreeMem(l2);
    }
}

TEST(AxisExportsTest, IpLineWithKinds) {
    TestAlignment a;
    a.Build({0, 0, 0}, 0,
            {Straight(100), Clothoid(60, 0, 150), Arc(150, 80), Clothoid(60, 150, 0), Straight(100),
             Arc(-400, 120), Straight(80)});
    int32_t n1 = 0, n2 = 0;
    TIpLineSeg *s1 = nullptr, *s2 = nullptr;
    TIpLineKind* kinds = nullptr;
    ::dovEnumIpLine2(&a.syu, 0, 0, &n1, &s1, &kinds, 0);
    ::dovEnumIpLine(&a.syu, 0, 0, &n2, &s2, 0);
    ASSERT_GT(n1, 0);
    ASSERT_EQ(n1, n2);
    EXPECT_EQ(std::memcmp(s1, s2, size_t(n1) * sizeof(TIpLineSeg)), 0);
    int marks = 0;
    for (int32_t i = 0; i < n1; ++i) {
        EXPECT_EQ(kinds[i].Kind, s1[i].IsMark() ? 1 : 0) << i;
        const TIpLineTag t = s1[i].Tag();
        if (kinds[i].Kind == 1) {
            ++marks;
            EXPECT_EQ(std::memcmp(&kinds[i].Tag, &t, sizeof t), 0) << i;
        } else {
            const TIpLineTag zero{};
            EXPECT_EQ(std::memcmp(&kinds[i].Tag, &zero, sizeof zero), 0) << i;
        }
    }
    EXPECT_EQ(marks, 2);
    ::dovFreeMem(s1);
    ::dovFreeMem(s2);
    ::dovFreeMem(kinds);
    // Nothing found: both nil.
    ::dovEnumIpLine2(nullptr, 0, 0, &n1, &s1, &kinds, 0);
    EXPECT_EQ(n1, 0);
    EXPECT_EQ(s1, nullptr);
    EXPECT_EQ(kinds, nullptr);
}

TEST(AxisExportsTest, SwitchesAndMemory) {
    EXPECT_EQ(::dovGetCutSyuline(), 0);
    ::dovSetCutSyuline(0x100); // only the low byte counts
    EXPECT_EQ(::dovGetCutSyuline(), 0);
    ::dovSetCutSyuline(1);
    EXPECT_EQ(::dovGetCutSyuline(), -1);
    ::dovSetCutSyuline(0);
    EXPECT_EQ(::dovGetPieIAFlg(), 0);
    ::dovSetPieIAFlg(1);
    EXPECT_EQ(::dovGetPieIAFlg(), -1);
    ::dovSetPieIAFlg(0);

    EXPECT_EQ(::dovGetMem(-1), nullptr);
    EXPECT_EQ(::dovAllocMem(-8), nullptr);
    auto* z = static_cast<unsigned char*>(::dovAllocMem(16));
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(z[i], 0);
    z = static_cast<unsigned char*>(::dovReallocMem(z, 64));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(::dovReallocMem(z, -1), nullptr);
    EXPECT_EQ(::dovFreeMem(z), 0);
    EXPECT_EQ(::dovFreeMem(nullptr), 0);
}

TEST(AxisExportsTest, EllipseAsPolyline) {
    TEllipse e;
    e.dR1 = 100;
    e.dR2 = 50;
    e.dS1 = 0;
    e.dS2 = std::acos(-1.0) / 2;
    EXPECT_EQ(::dovEllipseToPolyLine(&e), -1);
    EXPECT_EQ(e.PlotPoly.nN, 32); // 16 per octant, two octants
    ::dovFreeMem(e.PlotPoly.lpPoint);
    EXPECT_EQ(::dovEllipseToPolyLine(nullptr), 0);
}

} // namespace
} // namespace kel
