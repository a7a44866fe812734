// Station evaluation: call frame, snap, element index, points against
// independent geometry, skew points, profile heights and cross slopes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "alignment/internal/SyuFrame.h"
#include "alignment/tests/SorvanTestSupport.h"

using namespace kel;
using namespace kel::testing;

namespace {

class SyuXydTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Straight - entry clothoid - arc - exit clothoid - straight.
        a.Build({1000.0, 2000.0, 0.3}, 100.0,
                {Straight(50), Clothoid(60, 0, 120), Arc(120, 80), Clothoid(60, 120, 0), Straight(70)});
    }
    TestAlignment a;
};

TEST_F(SyuXydTest, SnapAtTheFirstMainPoint) {
    TTeskXYD r;
    ASSERT_EQ(orvSyuXYD1(&a.syu, nullptr, 100.0 - 3e-7, &r), 0);
    EXPECT_EQ(+r.sta, 100.0);
    EXPECT_EQ(+r.nn, 0);
    EXPECT_NEAR(+r.xc, 1000.0, 1e-9);
    EXPECT_NEAR(+r.yc, 2000.0, 1e-9);
    EXPECT_EQ(orvSyuXYD1(&a.syu, nullptr, 100.0 - 6e-7, &r), 3009);
    // The end snaps the same way from beyond.
    double end = a.syu.esta;
    EXPECT_EQ(orvSyuXYD1(&a.syu, nullptr, end + 3e-7, &r), 0);
    EXPECT_EQ(+r.sta, end);
    EXPECT_EQ(+r.nn, 4);
    EXPECT_EQ(orvSyuXYD1(&a.syu, nullptr, end + 6e-7, &r), 3009);
}

TEST_F(SyuXydTest, StationOnAJointBelongsToTheEarlierElement) {
    TTeskXYD r;
    for (int i = 1; i < 5; ++i) {
        ASSERT_EQ(orvSyuXYD1(&a.syu, nullptr, +a.rows[i].sta, &r), 0);
        EXPECT_EQ(+r.nn, i - 1);
        EXPECT_NEAR(+r.xc, +a.rows[i].x1, 1e-6);
        EXPECT_NEAR(+r.yc, +a.rows[i].y1, 1e-6);
    }
    ASSERT_EQ(orvSyuXYD1(&a.syu, nullptr, +a.rows[0].sta, &r), 0);
    EXPECT_EQ(+r.nn, 0);
}

TEST(SyuXydIndexTest, StationsFallingBackGoToTheFirstElementWhoseEndReachesThem) {
    // Element 1 is measured against its direction (len -50), so the stations
    // of the rows run 0, 100, 50, 150. A station belongs to the first element
    // whose end row's station is at or beyond it: 25 and 75 to element 0
    // (its end 100 reaches them), 125 to element 2 (neither 100 nor 50
    // reaches it). Element 2 starts far away so that the element used shows.
    TestAlignment a;
    a.Build({0, 0, 0}, 0, {Straight(100), Straight(50), Straight(100)});
    a.rows[1].len = -50;
    a.rows[2].sta = 50;
    a.rows[2].x1 = 1000;
    a.rows[2].y1 = 1000;
    a.rows[2].s1 = 0;
    a.rows[3].sta = 150;
    a.syu.esta = 150;
    struct TCase {
        double sta;
        int element;
    } cases[] = {{25, 0}, {75, 0}, {100, 0}, {100.5, 2}, {125, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sta);
        TTeskXYD r;
        ASSERT_EQ(orvSyuXYD1(&a.syu, nullptr, c.sta, &r), 0);
        ASSERT_EQ(+r.nn, c.element);
        const double x0 = c.element == 0 ? 0 : 1000, y0 = c.element == 0 ? 0 : 1000,
                     s0 = c.element == 0 ? 0 : 50;
        EXPECT_NEAR(+r.xc, x0 + (c.sta - s0), 1e-9); // northward from the element's start
        EXPECT_NEAR(+r.yc, y0, 1e-9);
        ASSERT_EQ(orvSyuXYD2(&a.syu, c.sta, 3, 0, &r), 0);
        EXPECT_EQ(+r.nn, c.element);
        EXPECT_NEAR(+r.yy, y0 + 3, 1e-9);
    }
}

// Long alignments whose stations fall back: 10 m straights, the one of row
// 40 measured against its direction (len -30), so the rows' stations run
// 0, 10, .., 400, then 370, 380, ... A station belongs to the first element
// whose end row reaches it: 375 to element 37 (row 38 at 380), 395 to
// element 39, 400 to element 39 (its end row 40 is at 400), 405 to element
// 44 (rows 41 to 44 run 370 .. 400, row 45 is at 410). Long enough for the
// bisection (100 rows) and for the station copy (3000 rows); each station
// asked many times in a row, so the hint and the copy would be used.
TEST(SyuXydIndexTest, LongAlignmentsWhoseStationsFallBackGiveTheFirstElement) {
    for (int rows : {100, 3000}) {
        SCOPED_TRACE(rows);
        TestAlignment a;
        a.Build({0, 0, 0}, 0, std::vector<Elem>(std::size_t(rows - 1), Straight(10)));
        ASSERT_EQ(int(a.rows.size()), rows);
        // Asked once while the stations still ascend.
        TTeskXYD r;
        ASSERT_EQ(orvSyuXYD1(&a.syu, nullptr, 375, &r), 0);
        EXPECT_EQ(+r.nn, 37);
        a.rows[40].len = -30;
        for (int j = 41; j < rows; ++j)
            a.rows[j].sta = 370.0 + 10.0 * (j - 41);
        a.syu.esta = +a.rows[rows - 1].sta;
        struct TCase {
            double sta;
            int element;
        } cases[] = {{375, 37}, {395, 39}, {400, 39}, {405, 44}, {365, 36}, {415, 45}};
        for (int round = 0; round < 40; ++round)
            for (const auto& c : cases) {
                SCOPED_TRACE(c.sta);
                ASSERT_EQ(orvSyuXYD1(&a.syu, nullptr, c.sta, &r), 0);
                ASSERT_EQ(+r.nn, c.element) << "round " << round;
            }
    }
}

// Long alignments are searched by bisection with a hint and a copy of the
// station column: every station of an alignment in station order, in order,
// backwards and at random, lands on the element whose rows bracket it, also
// after the rows were rebuilt in the same memory.
TEST(SyuXydIndexTest, LongAlignmentsFindTheElementThatEndsAtOrBeyondTheStation) {
    TestAlignment a;
    std::vector<Elem> es;
    for (int i = 0; i < 3000; ++i)
        es.push_back(Straight(10.0 + (i % 7)));
    a.Build({0, 0, 0}, 0, es);
    const int n = int(a.rows.size());
    auto expected = [&](double sta) {
        for (int j = 1; j < n; ++j)
            if (a.rows[j].sta >= sta)
                return j - 1;
        return n - 1;
    };
    std::vector<double> stas;
    for (int j = 0; j < n; ++j) {
        stas.push_back(+a.rows[j].sta);
        if (j + 1 < n)
            stas.push_back((a.rows[j].sta + a.rows[j + 1].sta) / 2);
    }
    std::vector<double> order = stas;
    order.insert(order.end(), stas.rbegin(), stas.rend());
    std::uint64_t seed = 99;
    for (int k = 0; k < 4000; ++k) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        order.push_back(stas[(seed >> 33) % stas.size()]);
    }
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        for (double sta : order) {
            TTeskXYD r;
            ASSERT_EQ(orvSyuXYD1(&a.syu, nullptr, sta, &r), 0) << sta;
            ASSERT_EQ(+r.nn, expected(sta)) << sta;
        }
    };
    check("first build");
    // The same memory, every row moved on by 5 m: no hint nor copy of the
    // old stations may survive.
    for (auto& row : a.rows)
        row.sta = row.sta + 5;
    a.syu.ssta = a.syu.ssta + 5;
    a.syu.esta = a.syu.esta + 5;
    for (double& sta : order)
        sta += 5;
    check("rows moved");
}

// The station copy of long alignments gives, byte for byte, the results of
// the bisection of the rows: one alignment asked alone (its copy is made
// after a few calls) against a twin asked in turn with another alignment
// (no streak, so never copied), for row counts on and around the blocks of
// the copy, at every main point, between them, at both ends, just beyond
// them and at random; and one alignment whose stations crowd together
// between long straights (most of the copy's station buckets empty, a few
// holding many blocks). The copy must answer for itself: its answers are
// checked against the rows, and one the rows refuse drops it.
TEST(SyuXydIndexTest, StationCopyGivesTheResultsOfTheBisection) {
    struct Case {
        int elems;
        bool crowded;
    };
    for (const Case c : {Case{256, false}, Case{263, false}, Case{264, false}, Case{512, false},
                         Case{4097, false}, Case{4097, true}}) {
        const int elems = c.elems;
        SCOPED_TRACE(elems);
        SCOPED_TRACE(c.crowded);
        std::vector<Elem> es;
        for (int i = 0; i < elems; ++i) {
            const double r = (i / 4) % 2 == 0 ? 200 : -200;
            switch (i % 4) {
            case 0:
                es.push_back(Straight(!c.crowded ? 10.0 + (i % 5) : i % 1200 == 0 ? 50000.0 : 0.5));
                break;
            case 1:
                es.push_back(Clothoid(30, 0, r));
                break;
            case 2:
                es.push_back(Arc(r, 15));
                break;
            default:
                es.push_back(Clothoid(30, r, 0));
                break;
            }
        }
        TestAlignment alone, twin, other;
        alone.Build({5, 7, 0.2}, 100, es);
        twin.Build({5, 7, 0.2}, 100, es);
        other.Build({0, 0, 0}, 0, {Straight(10), Straight(10)});
        std::vector<double> stas;
        const int n = int(alone.rows.size());
        for (int j = 0; j < n; ++j) {
            const double at = alone.rows[std::size_t(j)].sta;
            stas.push_back(at);
            stas.push_back(std::nextafter(at, -1e300));
            stas.push_back(std::nextafter(at, 1e300));
            if (j + 1 < n)
                stas.push_back((at + alone.rows[std::size_t(j) + 1].sta) / 2);
        }
        std::mt19937_64 rng{std::uint64_t(elems)};
        std::uniform_real_distribution<double> u(+alone.syu.ssta - 1, +alone.syu.esta + 1);
        for (int k = 0; k < 3000; ++k)
            stas.push_back(u(rng));
        std::vector<TTeskXYD> got(stas.size()), want(stas.size());
        std::vector<std::int32_t> gotRc(stas.size()), wantRc(stas.size());
        const std::uint64_t dropped = kel::sorvan::SyuView::StationCopiesDropped();
        for (std::size_t k = 0; k < stas.size(); ++k)
            gotRc[k] = orvSyuXYD1(&alone.syu, nullptr, stas[k], &got[k]);
        // The copy answered every call itself (the rows never changed).
        EXPECT_EQ(kel::sorvan::SyuView::StationCopiesDropped(), dropped);
        for (std::size_t k = 0; k < stas.size(); ++k) {
            TTeskXYD scratch;
            orvSyuXYD1(&other.syu, nullptr, 5, &scratch);
            wantRc[k] = orvSyuXYD1(&twin.syu, nullptr, stas[k], &want[k]);
        }
        for (std::size_t k = 0; k < stas.size(); ++k) {
            ASSERT_EQ(gotRc[k], wantRc[k]) << stas[k];
            ASSERT_EQ(std::memcmp(&got[k], &want[k], sizeof(TTeskXYD)), 0) << stas[k];
        }
    }
}

// The element of a row read field by field is, byte for byte, the element
// of the exchanged copy of the whole row, for rows of every kind with
// random contents (arcs carry their centre).
TEST(SyuXydIndexTest, ElementReadFromTheRowEqualsTheElementOfTheRowCopy) {
    std::mt19937_64 rng(62);
    std::uniform_real_distribution<double> u(-1e4, 1e4);
    std::vector<TTeskSYU_DATA> rows(64);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        unsigned char* b = reinterpret_cast<unsigned char*>(&rows[i]);
        for (std::size_t k = 0; k + sizeof(double) <= sizeof(TTeskSYU_DATA); k += sizeof(double)) {
            const double v = u(rng);
            std::memcpy(b + k, &v, sizeof v);
        }
        rows[i].curve = std::int32_t(i % 16);
    }
    TTeskSYU syu;
    std::memset(&syu, 0, sizeof syu);
    syu.nn = std::int32_t(rows.size());
    syu.data = rows.data();
    const sorvan::SyuView a(&syu);
    for (int i = 0; i < syu.nn; ++i) {
        double sta = 0, len = 0, keySta = 0;
        TSENKEId fast;
        std::memset(&fast, 0x5a, sizeof fast);
        a.MathElement(i, fast, sta, len);
        const TSENKEId slow = a.Element(i);
        EXPECT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << "row " << i;
        const double rowSta = rows[std::size_t(i)].sta, rowLen = rows[std::size_t(i)].len;
        EXPECT_EQ(sta, rowSta);
        EXPECT_EQ(len, rowLen);
        // The key holds the element's first 60 bytes, field for field.
        kel::mathul::TElementKey key;
        a.MathKey(i, key, keySta);
        const double fields[7] = {key.x1, key.y1, key.s1, key.rs, key.para, key.re, key.len};
        EXPECT_EQ(key.kind, slow.mode) << "row " << i;
        EXPECT_EQ(std::memcmp(fields, reinterpret_cast<const unsigned char*>(&slow) + 4, sizeof fields), 0)
            << "row " << i;
        EXPECT_EQ(keySta, rowSta);
    }
}

// The thread's table of an alignment's row elements gives what the math
// library's own cache gives, code and record to the bit: alignments of 10
// and 1,000 elements (tables) and 1,100 (beyond them), the centre line, a
// constant and a changing offset line, stations in order, at random and on
// and beside every joint; then one row moved in place (its start point and
// direction), which the table must notice. Each way runs on a fresh thread.
TEST(SyuXydIndexTest, RowElementTablesGiveTheResultsOfTheCache) {
    for (const int elems : {10, 1000, 1100}) {
        SCOPED_TRACE(elems);
        std::vector<Elem> es;
        for (int i = 0; int(es.size()) < elems; ++i) {
            const double r = i % 2 == 0 ? 300 : -300;
            for (const Elem& e : {Straight(40), Clothoid(120, 0, r), Arc(r, 30), Clothoid(120, r, 0)})
                if (int(es.size()) < elems)
                    es.push_back(e);
        }
        TestAlignment a;
        a.Build({5, 7, 0.2}, 100, es);
        const double s0 = a.syu.ssta, s1 = a.syu.esta, mid = (s0 + s1) / 2;
        TestHei fixed, varying;
        fixed.Add(s0, 3.5, s1, 3.5);
        varying.Add(s0, -2.0, mid, 4.0);
        varying.Add(mid, 4.0, s1, 1.0);
        std::vector<double> stas;
        for (double s = s0; s <= s1; s += 5.3)
            stas.push_back(s);
        for (const TTeskSYU_DATA& row : a.rows) {
            const double at = row.sta;
            stas.push_back(at);
            stas.push_back(std::nextafter(at, -1e300));
            stas.push_back(std::nextafter(at, 1e300));
        }
        std::mt19937_64 rng{std::uint64_t(elems)};
        std::uniform_real_distribution<double> u(s0 - 1, s1 + 1);
        for (int k = 0; k < 3000; ++k)
            stas.push_back(u(rng));
        const std::size_t moved = a.rows.size() / 2;
        const auto run = [&](bool tables) {
            std::vector<TTeskXYD> out;
            std::vector<std::int32_t> rc;
            const std::vector<TTeskSYU_DATA> rows = a.rows;
            std::thread th([&] {
                sorvan::SyuView::RowTablesOn().store(tables);
                const auto ask = [&](TTeskHEI_BLOCK* blk, double s) {
                    TTeskXYD r;
                    rc.push_back(orvSyuXYD1(&a.syu, blk, s, &r));
                    out.push_back(r);
                };
                for (TTeskHEI_BLOCK* blk : {static_cast<TTeskHEI_BLOCK*>(nullptr), &fixed.blk, &varying.blk})
                    for (const double s : stas)
                        ask(blk, s);
                a.rows[moved].x1 += 0.25;
                a.rows[moved].s1 += 1e-3;
                const double from = a.rows[moved].sta, to = a.rows[moved + 1].sta;
                for (double s = from; s <= to; s += 0.7) {
                    ask(nullptr, s);
                    ask(&fixed.blk, s);
                }
                sorvan::SyuView::RowTablesOn().store(true);
            });
            th.join();
            a.rows = rows;
            return std::make_pair(out, rc);
        };
        const auto [with, withRc] = run(true);
        const auto [without, withoutRc] = run(false);
        ASSERT_EQ(with.size(), without.size());
        for (std::size_t k = 0; k < with.size(); ++k) {
            ASSERT_EQ(withRc[k], withoutRc[k]) << "call " << k;
            ASSERT_EQ(std::memcmp(&with[k], &without[k], sizeof(TTeskXYD)), 0) << "call " << k;
        }
    }
}

TEST_F(SyuXydTest, MissingDataGives3009AndLeavesTheRecord) {
    TTeskXYD r;
    std::memset(&r, 0x55, sizeof r);
    EXPECT_EQ(orvSyuXYD1(nullptr, nullptr, 120, &r), 3009);
    TTeskXYD zero{};
    EXPECT_EQ(std::memcmp(&r, &zero, sizeof r), 0) << "the result is zeroed first";

    auto before = a.Image();
    a.syu.nn = 0;
    EXPECT_EQ(orvSyuXYD1(&a.syu, nullptr, 120, &r), 3009);
    EXPECT_EQ(orvSyuXYD2(&a.syu, 120, 1, 0, &r), 3009);
    EXPECT_EQ(+r.dx, 0) << "an empty alignment fails before the offset is stored";
    a.syu.nn = static_cast<std::int32_t>(a.rows.size());
    a.syu.data = nullptr;
    EXPECT_EQ(orvSyuXYD1(&a.syu, nullptr, 120, &r), 3009);
    EXPECT_EQ(orvSyuXYD2(&a.syu, 120, 1, 0, &r), 3009);
    a.syu.data = a.rows.data();
    EXPECT_EQ(a.Image(), before);
    EXPECT_EQ(orvSyuXYD1(&a.syu, nullptr, 120, nullptr), 3009);
}

TEST_F(SyuXydTest, CentreLinePointsAgreeWithIndependentGeometry) {
    const double stations[] = {100, 120, 150, 160, 180, 190, 230, 260, 275, 300, 320, a.syu.esta};
    for (double s : stations) {
        TTeskXYD r;
        ASSERT_EQ(orvSyuXYD1(&a.syu, nullptr, s, &r), 0) << s;
        Pose p = a.At(s);
        EXPECT_NEAR(+r.xc, +p.x, 1e-6) << s;
        EXPECT_NEAR(+r.yc, +p.y, 1e-6) << s;
        EXPECT_NEAR(NormRad(+r.sc), NormRad(+p.s), 1e-8) << s;
        EXPECT_EQ(+r.xx, +r.xc);
        EXPECT_EQ(+r.yy, +r.yc);
        EXPECT_EQ(+r.dd, 0);
    }
}

TEST_F(SyuXydTest, OffsetLinePointsAgreeWithIndependentGeometry) {
    TestHei h;
    h.Add(100, 3.5, 200, 3.5);
    h.Add(200, -2.0, a.syu.esta, -2.0);
    const double stations[] = {110, 155, 199, 201, 240, 300};
    for (double s : stations) {
        TTeskXYD r;
        ASSERT_EQ(orvSyuXYD1(&a.syu, &h.blk, s, &r), 0) << s;
        double d = s <= 200 ? 3.5 : -2.0;
        Pose p = a.At(s, d);
        EXPECT_NEAR(+r.dd, d, 1e-12);
        EXPECT_NEAR(+r.xx, +p.x, 1e-6) << s;
        EXPECT_NEAR(+r.yy, +p.y, 1e-6) << s;
        Pose c = a.At(s);
        EXPECT_NEAR(+r.xc, +c.x, 1e-6) << s;
    }
}

TEST_F(SyuXydTest, EmptyOffsetBlockGives3009WithTheCentreLineFilled) {
    TestHei h; // not null, no items
    TTeskXYD r;
    EXPECT_EQ(orvSyuXYD1(&a.syu, &h.blk, 160, &r), 3009);
    Pose c = a.At(160);
    EXPECT_NEAR(+r.xc, +c.x, 1e-6);
    EXPECT_NEAR(+r.yc, +c.y, 1e-6);
    EXPECT_EQ(+r.xx, 0);
    EXPECT_EQ(+r.yy, 0);
}

TEST_F(SyuXydTest, StationInAGapOfTheOffsetLineGives3009) {
    TestHei h;
    h.Add(100, 2, 150, 2);
    h.Add(200, 2, 300, 2);
    TTeskXYD r;
    EXPECT_EQ(orvSyuXYD1(&a.syu, &h.blk, 175, &r), 3009);
    EXPECT_EQ(orvSyuXYD1(&a.syu, &h.blk, 250, &r), 0);
}

TEST_F(SyuXydTest, SkewPointsAgreeWithIndependentGeometry) {
    struct Case {
        double sta, dist, angle;
    } cases[] = {{120, 5, 0}, {160, -4, 0}, {230, 7, 0.2}, {275, -3, -0.3}, {300, 0, 0.4}};
    for (const Case& c : cases) {
        TTeskXYD r;
        ASSERT_EQ(orvSyuXYD2(&a.syu, +c.sta, +c.dist, +c.angle, &r), 0);
        Pose p = a.At(c.sta);
        double sgn = c.dist > 0 ? 1 : (c.dist < 0 ? -1 : 0);
        double sx = NormRad(p.s + sgn * kPi / 2 + c.angle);
        EXPECT_NEAR(NormRad(+r.sx), sx, 1e-8);
        EXPECT_NEAR(+r.xx, +p.x + std::fabs(+c.dist) * std::cos(sx), 1e-6);
        EXPECT_NEAR(+r.yy, +p.y + std::fabs(+c.dist) * std::sin(sx), 1e-6);
        EXPECT_EQ(+r.dx, +c.dist);
        EXPECT_NEAR(+r.xc, +p.x, 1e-6);
    }
}

TEST_F(SyuXydTest, SkewPointReportsAFailedEvaluation) {
    a.rows[1].curve = 77; // a kind the math library does not know
    auto before = a.Image();
    TTeskXYD r;
    std::int32_t rc = orvSyuXYD2(&a.syu, 160, 3, 0, &r);
    EXPECT_NE(rc, 0);
    EXPECT_NE(orvSyuXYD1(&a.syu, nullptr, 160, &r), 0);
    EXPECT_EQ(a.Image(), before);
}

TEST_F(SyuXydTest, EveryRowKeepsItsCoordinatesAfterEachExport) {
    auto before = a.Image();
    TTeskXYD r;
    TestHei h;
    h.Add(100, 1, 300, 1);
    orvSyuXYD1(&a.syu, nullptr, 180, &r);
    orvSyuXYD1(&a.syu, &h.blk, 180, &r);
    orvSyuXYD1(&a.syu, nullptr, 1e9, &r);
    orvSyuXYD2(&a.syu, 180, 2, 0.1, &r);
    double range[2] = {0, 0}, line[3] = {1100, 2000, 1.5}, circle[3] = {1050, 2010, 30};
    double pt[6] = {1100, 2050, 0, 0, 0, 0};
    std::vector<double> st(200), st2(200);
    std::int32_t n = 0;
    orvSyuLine(&a.syu, &h.blk, range, line, &n, st.data());
    orvSyuArc(&a.syu, nullptr, range, circle, &n, st.data());
    orvGeo1(0, &a.syu, nullptr, range, pt, &n, st.data());
    orvGeo1x(&a.syu, range, pt, &r);
    orvGeo3(0, &a.syu, nullptr, range, 0.5, &n, st.data());
    orvInter(&a.syu, nullptr, range, &a.syu, &h.blk, range, &n, st.data(), st2.data());
    TTeskIPL2 ipl{};
    std::vector<TTeskIPL2_DATA> ips(a.rows.size());
    ipl.DATA = ips.data();
    orvSyuToIPL2(&a.syu, &ipl);
    a.rows[2].curve = 77; // failing math calls leave the rows as well
    before = a.Image();
    orvSyuXYD1(&a.syu, nullptr, 180, &r);
    orvSyuXYD2(&a.syu, 180, 2, 0.1, &r);
    orvSyuLine(&a.syu, nullptr, range, line, &n, st.data());
    orvSyuToIPL2(&a.syu, &ipl);
    EXPECT_EQ(a.Image(), before);
}

// ---- Profile -----------------------------------------------------------------

struct Profile {
    TTeskJSF_BLOCK blk;
    std::vector<TTeskJSF_DATA> pts;
    std::vector<TTeskJSF_SHIFT> shifts;
    Profile() { std::memset(&blk, 0, sizeof blk); }
    void Add(double sta, double h, double vcl, double vcr = 0) {
        TTeskJSF_DATA d{};
        d.sta = sta;
        d.hyoko = h;
        d.vcl = vcl;
        d.vcr = vcr;
        pts.push_back(d);
        blk.nn = static_cast<std::int32_t>(pts.size());
        blk.Data = pts.data();
    }
};

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        a.Build({0, 0, 0}, -50, {Straight(450)});
        p.blk.ssta = 0;
        p.blk.esta = 300;
        p.Add(0, 10, 0);
        p.Add(100, 12, 40); // +2 % then -2 %
        p.Add(200, 10, 60); // -2 % then +1 %
        p.Add(300, 11, 0);
    }
    TestAlignment a;
    Profile p;
};

TEST_F(ProfileTest, GradeLinesAndOuterGradients) {
    struct Case {
        double sta, h, g;
    } cases[] = {
        {-10, 12 - 110 * 0.02, 2}, // before the first point: the first gradient continues
        {50, 11, 2},
        {150, 11, -2},
        {250, 10.5, 1},
        {350, 10 + 150 * 0.01, 1}, // after the last point
    };
    for (const Case& c : cases) {
        double kh = -1, ph = -1, g = -1;
        ASSERT_EQ(orvSyuXYD3(&a.syu, &p.blk, +c.sta, &kh, &ph, &g), 0) << +c.sta;
        EXPECT_NEAR(kh, +c.h, 1e-12) << +c.sta;
        EXPECT_NEAR(ph, +c.h, 1e-12) << +c.sta;
        EXPECT_NEAR(g, +c.g, 1e-12) << +c.sta;
    }
}

TEST_F(ProfileTest, ParabolicCurves) {
    // The curve at 100 runs 80 .. 120; the parabola from its start:
    // y = 11.6 + 0.02 x - 0.04 x^2 / (2 * 40).
    for (double s : {85.0, 90.0, 100.0, 110.0, 119.0}) {
        double x = s - 80;
        double y = 11.6 + 0.02 * x - 0.04 * x * x / 80;
        double grade = (0.02 - 0.04 * x / 40) * 100;
        double kh, ph, g;
        ASSERT_EQ(orvSyuXYD3_Plot(&a.syu, &p.blk, s, &kh, &ph, &g), 0);
        EXPECT_NEAR(ph, y, 1e-9) << s;
        EXPECT_NEAR(g, grade, 1e-9) << s;
    }
    // Halfway between two curves both heights agree.
    double kh, ph, g;
    ASSERT_EQ(orvSyuXYD3(&a.syu, &p.blk, 145, &kh, &ph, &g), 0);
    EXPECT_EQ(kh, ph);
}

TEST_F(ProfileTest, RadiusCurvesRoundToMillimetres) {
    p.blk.vflg = 2;
    p.pts[1].vcr = 3000;
    double kh, ph, g;
    // f = 10 into the curve at 100 (starting at 80): 100 / 2 / 3000 = 0.01666..
    ASSERT_EQ(orvSyuXYD3(&a.syu, &p.blk, 90, &kh, &ph, &g), 0);
    EXPECT_NEAR(ph - kh, -0.017, 1e-12);
    p.pts[1].vcr = 0;
    ASSERT_EQ(orvSyuXYD3(&a.syu, &p.blk, 90, &kh, &ph, &g), 0);
    EXPECT_EQ(ph, kh);
}

TEST_F(ProfileTest, ShiftsAndFailures) {
    TTeskJSF_SHIFT sh{150, 0.5};
    p.blk.snn = 1;
    p.blk.SHIFT = &sh;
    double kh, ph, g;
    ASSERT_EQ(orvSyuXYD3(&a.syu, &p.blk, 160, &kh, &ph, &g), 0);
    EXPECT_NEAR(kh, 12 - 60 * 0.02 + 0.5, 1e-12);
    ASSERT_EQ(orvSyuXYD3(&a.syu, &p.blk, 140, &kh, &ph, &g), 0);
    EXPECT_NEAR(kh, 12 - 40 * 0.02, 1e-12);
    EXPECT_EQ(orvSyuXYD3(&a.syu, &p.blk, 500, &kh, &ph, &g), 3009);
    EXPECT_EQ(orvSyuXYD3(&a.syu, nullptr, 100, &kh, &ph, &g), 3009);
    EXPECT_EQ(kh, 0);
    EXPECT_EQ(orvSyuXYD3(nullptr, &p.blk, 100, &kh, &ph, &g), 3009);
    p.blk.nn = 1;
    EXPECT_EQ(orvSyuXYD3(&a.syu, &p.blk, 100, &kh, &ph, &g), 3009);
}

} // namespace
