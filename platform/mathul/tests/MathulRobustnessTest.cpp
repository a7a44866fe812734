// Bad and degenerate input: every entry returns a code, never traps, never
// writes past its result buffers and never hangs; parallel calls agree.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "platform/mathul/Mathul.h"

using kel::TELEINd;
using kel::THEIKOUd;
using kel::TSENKEId;

namespace {

TSENKEId Elem(int kind, double rs, double para, double re, double len) {
    TSENKEId e{};
    e.mode = kind;
    e.x1 = 10;
    e.y1 = 20;
    e.s1 = 0.5;
    e.rs = rs;
    e.para = para;
    e.re = re;
    e.len = len;
    return e;
}

// Calls the element entries once; checks the crossing buffers' guards.
void Exercise(const TSENKEId& e, const THEIKOUd* p) {
    double x, y, d, t1, t2, len;
    for (int mode : {0, 1, 2, 3, -7}) {
        nubSenkeiXYD1d(mode, &e, p, 5.0, &x, &y, &d);
        nubSenkeiXYD2d(mode, &e, p, -5.0, &x, &y, &d);
    }
    nubKfkxd(&e, p, 7.0, &len);
    struct Guarded {
        double t[6];
        double guard[2];
    } g1{}, g2{};
    const double sentinel = 123456.0;
    g1.guard[0] = g1.guard[1] = g2.guard[0] = g2.guard[1] = sentinel;
    int32_t n = -1;
    nubLineCurved(1, 0, 0, 0.3, &e, p, &n, g1.t);
    EXPECT_TRUE(n >= 0 && n <= 6);
    nubArcCurved(1, 10, 20, 15, &e, p, &n, g1.t);
    EXPECT_TRUE(n >= 0 && n <= 6);
    nubInter2d(1, &e, p, &e, nullptr, &n, g1.t, g2.t);
    EXPECT_TRUE(n >= 0 && n <= 6);
    EXPECT_EQ(g1.guard[0], sentinel);
    EXPECT_EQ(g2.guard[0], sentinel);
    nubGeo1xd(1, 30, 40, &e, 0, 0, &t1, &t2);
    nubGeo1zd(1, 30, 40, &e, p, -10, 10, &t1, &t2);
    nubGeo2xd(1, 30, 40, &e, p, 0, 0, &t1, &t2);
    nubGeo2zd(1, 30, 40, &e, p, 0, 0, &t1, &t2);
    nubGeo3xd(1, 1.0, &e, 0, 0, &t1);
    nubGeo3zd(1, 1.0, &e, p, 0, 0, &t1);
    nubGeo4xd(1, &e, p, 0, 0, &e, p, 0, 0, &t1, &t2);
    nubGeo4zd(1, &e, p, 0, 0, &e, nullptr, 0, 0, &t1, &t2);
}

TEST(Robustness, DegenerateInputUnderFloatingPointTraps) {
    feclearexcept(FE_ALL_EXCEPT);
    const int old = fegetexcept();
    feenableexcept(FE_DIVBYZERO | FE_INVALID);
    THEIKOUd jump{};
    jump.SetData(0, 1, 0, 2);
    THEIKOUd zero{};
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0x3000, 0xFFFF, -1}) {
        for (double rs : {0.0, 100.0, -50.0}) {
            for (double para : {0.0, 40.0}) {
                for (double re : {0.0, 100.0, -80.0}) {
                    for (double len : {0.0, 30.0, -30.0}) {
                        const TSENKEId e = Elem(kind, rs, para, re, len);
                        Exercise(e, nullptr);
                        Exercise(e, &jump);
                        Exercise(e, &zero);
                    }
                }
            }
        }
    }
    double a, b, c, d, e, f;
    nubDirectiond(1, 1, 1, 1, 1, &a, &b);
    nubInterLined(0, 0, 0, 0, 0, 0, 0, 0, 0, &a, &b);
    nubCircleCenterd(1, 0, 0, 0, 0, 0, &a, &b);
    nubCircleCenterd(1, 0, 0, 1, 0, 0, &a, &b);
    kel::Double2 px, py, ft;
    nubLineArcd(0, 0, 0, 0, 0, 0, 0, 0, 0, px, py);
    nubCircleTangd(1, 0, 0, 0, 0, 0, 0, &a, &b, &c);
    kel::Double2 pts[3] = {{1, 1}, {1, 1}, {1, 1}};
    nubKaikiCircled(1, 3, pts, px, &a, &b);
    nubKaikiCircled(1, 0, nullptr, px, &a, &b);
    int32_t n;
    nubGeo1d(1, 2, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, px, py, ft, &n);
    nubGeo1d(1, 3, 0, 5, 5, 0, 0, 0, 0, 0, 0, 0, px, py, ft, &n);
    for (int k = 0; k <= 15; ++k) {
        nubCurvesd(k, 0, 0, 0, 0, &a, &b, &c, &d, &e);
        nubCurvesd(k, 0, 100, 50, 100, &a, &b, &c, &d, &e);
        nubCurveOrigind(1, k, 0, 0, 0, 0, 0, 0, 0, &a, &b, &c);
        nubCurveOrigind(1, k, 0, 0, 0, 0, 100, 50, -100, &a, &b, &c);
        nubKanwad(k, 0, 0, 0, 0, 0, &a, &b, &c, &d, &e, &f);
        nubKanwad(k, 0, 300, 50, 100, 20, &a, &b, &c, &d, &e, &f);
        nubTetuK0d(k, 0, 0, 0, 0, &a);
        nubTetuK0d(k, 100, 50, -100, 0, &a);
        nubTcltoXd(k, 0, 0, 0, &a);
        nubTcltoX2d(k, 0, 0, 0, 0, &a);
        nubXtoTcl2d(k, 0, 0, 0, 0, &a);
        nubEnsinMLd(k, 0, 0, 0, 0, 0, &a);
        nubEnsinMLd(k, 100, -50, 0, 100, 0, &a);
        nubTotu3d(k, 0, 0, 0, &a);
        nubTotu1d(k, 0, 0, &a);
    }
    nubCloAtoLd(0, 0, 0);
    nubCloLtoAd(0, 0, 0);
    nubJyuKoubaid(0, 0, 0, &a);
    nubJyuKouKyorid(0, 0, 0, &a);
    nubJyuVcl2Vcrd(0, 0, 0, &a);
    nubJyuKyokusend(0, 0, 0, 0, 0, &a, &b, &c);
    nubJyuKoubaiKensakud(0, 0, 0, 0, &a);
    TELEINd rows[4] = {};
    TSENKEId out[21];
    using Solver = int32_t (*)(int32_t, int32_t, const TELEINd*, TSENKEId*, int32_t*);
    const Solver solvers[] = {nubEle21d,   nubEle12d,  nubEleCP21d, nubEleCP12d, nubEle2f2d, nubEle2LF2d,
                              nubEle2FL2d, nubEle2L1d, nubEle1L2d,  nubEle2F1Ld, nubEle1LF2d};
    for (Solver s : solvers)
        for (int32_t rowsN : {0, 2, 3, 4})
            s(3, rowsN, rows, out, &n);
    fedisableexcept(FE_ALL_EXCEPT);
    feenableexcept(old);
    SUCCEED();
}

TEST(Robustness, RandomElementsAndPieces) {
    std::mt19937_64 rng(20261221);
    const double specials[] = {0.0,
                               -0.0,
                               1e-300,
                               1e300,
                               -1e12,
                               std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               1e-9};
    std::uniform_real_distribution<double> u(-500, 500);
    const auto pick = [&]() {
        return (rng() % 5 == 0) ? specials[rng() % (sizeof specials / sizeof specials[0])] : u(rng);
    };
    for (int i = 0; i < 160; ++i) {
        TSENKEId e{};
        e.mode = static_cast<int32_t>(rng() % 18) - 1;
        e.x1 = pick();
        e.y1 = pick();
        e.s1 = pick();
        e.rs = pick();
        e.para = std::fabs(pick());
        e.re = pick();
        e.len = pick();
        THEIKOUd p{};
        p.SetData(pick(), pick(), pick(), pick());
        Exercise(e, (i % 2) ? &p : nullptr);
    }
    for (int i = 0; i < 200; ++i) {
        TELEINd rows[4];
        for (TELEINd& r : rows) {
            double v[13];
            for (double& x : v)
                x = pick();
            r.para1 = std::fabs(v[0]);
            r.rr = v[1];
            r.para2 = v[2];
            r.tl = v[3];
            r.mode1 = static_cast<int32_t>(rng() % 7);
            r.x1 = v[4];
            r.y1 = v[5];
            r.s1 = v[6];
            r.x2 = v[7];
            r.y2 = v[8];
            r.xm = v[9];
            r.ym = v[10];
            r.mode2 = 0;
            r.modeL = static_cast<int32_t>(rng() % 2);
            r.ll = v[11];
        }
        struct {
            TSENKEId e[21];
            int32_t guard;
        } buf;
        buf.guard = 0x5A5A5A5A;
        int32_t n = -1;
        nubEle2f2d(3, 3, rows, buf.e, &n);
        EXPECT_TRUE(n >= 0 && n <= 16);
        nubEle2LF2d(3, 4, rows, buf.e, &n);
        EXPECT_TRUE(n >= 0 && n <= 21);
        nubEle12d(3, 2, rows, buf.e, &n);
        EXPECT_TRUE(n >= 0 && n <= 11);
        EXPECT_EQ(buf.guard, 0x5A5A5A5A);
    }
}

// Transitions a few micrometres long searched over a range of a kilometre:
// the searches stop at the element's ends (so they end at once instead of
// integrating every sample far beyond them), and a length far beyond a
// transition is refused. Every answer is "no solution" since no part of
// the range beyond the element counts.
TEST(Robustness, SearchesStopAtTheElementsEnds) {
    for (int kind : {6, 7, 3}) {
        SCOPED_TRACE(kind);
        TSENKEId e = Elem(kind, 100, kind == 3 ? 0.01 : 2e-6, 50, 2e-6);
        THEIKOUd p{};
        p.SetData(0, 1, 1000, 3);
        double t1 = -1, t2 = -1, len = -1;
        EXPECT_EQ(nubGeo1xd(1, 30, 40, &e, 1, 1000, &t1, &t2), kel::kNubNoSolution);
        EXPECT_EQ(nubGeo1zd(1, 30, 40, &e, &p, 1, 1000, &t1, &t2), kel::kNubNoSolution);
        EXPECT_EQ(nubGeo2xd(1, 30, 40, &e, &p, 1, 1000, &t1, &t2), kel::kNubNoSolution);
        EXPECT_EQ(nubGeo2zd(1, 30, 40, &e, &p, 1, 1000, &t1, &t2), kel::kNubNoSolution);
        EXPECT_EQ(nubGeo3xd(1, 1.0, &e, 1, 1000, &t1), kel::kNubNoSolution);
        EXPECT_EQ(nubGeo3zd(1, 1.0, &e, &p, 1, 1000, &t1), kel::kNubNoSolution);
        EXPECT_EQ(nubGeo4zd(1, &e, &p, 1, 1000, &e, nullptr, 0, 0, &t1, &t2), kel::kNubNoSolution);
        // Refused as beyond the end, or (the clothoid) as turned too far there.
        const int32_t rc = nubKfkxd(&e, &p, 1000, &len);
        EXPECT_TRUE(rc == kel::kNubBeyondEnd || rc == kel::kNubErrorTooLarge) << rc;
        EXPECT_EQ(len, 0.0);
    }
    // On a transition of its own size the same searches answer: the foot
    // from a point abreast of the middle of a 60 m cubic transition.
    const TSENKEId k7 = Elem(7, 0, 60, 200, 60);
    double x, y, d, t1 = 0, t2 = 0;
    ASSERT_EQ(nubSenkeiXYD1d(1, &k7, nullptr, 30, &x, &y, &d), 0);
    ASSERT_EQ(nubGeo1xd(1, x + 5 * std::cos(d), y - 5 * std::sin(d), &k7, 0, 1000, &t1, &t2), 0);
    EXPECT_NEAR(t1, 30, 1e-6);
}

// A transition of parameter -5.46e-108 is some 1e-217 m long, and its
// curvature grows so fast that it turns through countless turns within the
// range tolerance the searches sample around its ends: every search of it
// is refused instead of integrating those samples. One of ordinary size
// (parameter 60, 36 m) with the same line and circle still answers.
TEST(Robustness, TransitionTurningWithinTheToleranceIsRefused) {
    THEIKOUd p{};
    p.SetData(0, 0, 1e-200, 1e300);
    struct Case {
        double para;
        int32_t rc;
    } cases[] = {{-5.46e-108, kel::kNubErrorTooLarge}, {60, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.para);
        const TSENKEId e = Elem(3, 0, k.para, 100, nubCloAtoLd(k.para, 0, 100));
        // A line across the middle of the element, and a straight along it
        // from 500 m before the middle.
        double x, y, d;
        ASSERT_EQ(nubSenkeiXYD1d(1, &e, nullptr, e.len / 2, &x, &y, &d), 0);
        TSENKEId line = Elem(1, 0, 0, 0, 1000);
        line.x1 = x;
        line.y1 = y;
        line.s1 = d + 1.0;
        double lx, ly;
        ASSERT_EQ(nubSenkeiXYD1d(1, &line, nullptr, -500, &lx, &ly, &d), 0);
        line.x1 = lx;
        line.y1 = ly;
        double ta[6], tb[6], t1, t2;
        int32_t n = -1;
        EXPECT_EQ(nubInter2d(1, &line, nullptr, &e, k.rc ? &p : nullptr, &n, ta, tb), k.rc);
        EXPECT_EQ(n, k.rc ? 0 : 1);
        EXPECT_EQ(nubLineCurved(1, x, y, line.s1, &e, nullptr, &n, ta), k.rc);
        EXPECT_EQ(n, k.rc ? 0 : 1);
        if (n == 1)
            EXPECT_NEAR(ta[0], e.len / 2, 1e-9);
        EXPECT_EQ(nubArcCurved(1, x, y, 5, &e, nullptr, &n, ta), k.rc);
        EXPECT_EQ(n, k.rc ? 0 : 2);
        EXPECT_EQ(nubGeo1zd(1, 30, 40, &e, nullptr, 0, 0, &t1, &t2) == kel::kNubErrorTooLarge, k.rc != 0);
    }
}

TEST(Robustness, ParallelCallsAgree) {
    TSENKEId e = Elem(3, 0, 120, 300, 48);
    THEIKOUd p{};
    p.SetData(0, 1.0, 48, 3.0);
    std::vector<double> ref(200);
    for (int i = 0; i < 200; ++i) {
        double x, y, d;
        nubSenkeiXYD1d(1, &e, &p, i * 0.24, &x, &y, &d);
        ref[i] = x + 3 * y + 7 * d;
    }
    std::vector<std::thread> th;
    std::vector<int> bad(8, 0);
    for (int k = 0; k < 8; ++k) {
        th.emplace_back([&, k]() {
            for (int rep = 0; rep < 20; ++rep)
                for (int i = 0; i < 200; ++i) {
                    double x, y, d;
                    nubSenkeiXYD1d(1, &e, &p, i * 0.24, &x, &y, &d);
                    double t1, t2;
                    nubGeo1xd(1, x, y, &e, 0, 48, &t1, &t2);
                    if (x + 3 * y + 7 * d != ref[i])
                        ++bad[k];
                }
        });
    }
    for (auto& t : th)
        t.join();
    for (int b : bad)
        EXPECT_EQ(b, 0);
}

} // namespace
