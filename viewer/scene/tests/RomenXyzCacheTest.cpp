// The two-station coordinate cache: values computed once per station and
// slot, the flip, slope points, the slide and the section-line check.
#include "viewer/scene/RomenXyzCache.h"

#include "alignment/tests/SorvanTestSupport.h"
#include "engine/roaddata/HeiData.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace kel;
namespace kt = kel::testing;

namespace {

// Shared scene for the cache tests: a straight alignment of length 500 that starts at (100, 200)
// and heads north, so x grows with the station and the offset goes into y. Station 10 at offset
// 3.5 is therefore (110, 203.5). The NoriXyd callback captures this, so a copied or moved fixture
// would still change badKind in the old one.
struct Fixture {
    kt::TestAlignment a;
    TTeskHEI* hei = nullptr;
    TRomenCacheSource src;
    // Shared with the slope callback, which sets it to -1 after failing once.
    int badKind = 2; // the slope kind whose first computation fails

    Fixture() {
        a.Build({100, 200, 0}, 0, {kt::Straight(500)}); // heading north
        const double offs[3] = {-3.5, 0, 3.5};
        // calloc leaves the fields that are not set below at zero. The destructor hands the whole
        // structure to TeskHEI_Free.
        hei = static_cast<TTeskHEI*>(std::calloc(1, sizeof(TTeskHEI)));
        hei->hnn = 3;
        hei->Block = static_cast<TTeskHEI_BLOCK*>(std::calloc(3, sizeof(TTeskHEI_BLOCK)));
        for (int i = 0; i < 3; ++i) {
            HeiBlockSetDataCount(hei->Block[i], 1);
            hei->Block[i].DATA[0].lsta1 = 0;
            hei->Block[i].DATA[0].lsta2 = 500;
            hei->Block[i].DATA[0].d1 = offs[i];
            hei->Block[i].DATA[0].d2 = offs[i];
        }
        src.Syu = &a.syu;
        src.OfkHeiY = hei;
        src.Lnn = 1;
        src.OfkXyd = [](const TRDXydCache& c, const TOfkSingleData&, int fk) {
            TRDOfkXyd r;
            const double d = (fk - 1) * 3.5;
            r.xx = c.xc - d * c.sinsg;
            r.yy = c.yc + d * c.cossg;
            r.sinsg = c.sinsg;
            r.cossg = c.cossg;
            r.zz[0] = c.Sta;
            r.zz[1] = fk;
            return r;
        };
        src.NoriXyd = [this](const TRDXydCache& c, int kind, int lr, TRDNoriXyd& p) {
            if (kind == badKind) {
                badKind = -1;
                return false;
            }
            // With lr set, kinds 0, 1 and 2 give offsets 10, 7 and 4, so ascending offset is the
            // reverse of the kind order.
            p.dd = (lr ? 1 : -1) * (10 - 3 * kind);
            p.zz = c.Sta;
            p.km = kind;
            return true;
        };
    }
    ~Fixture() { TeskHEI_Free(hei); }
};

TEST(RomenXyzCache, OncePerStationAndSlot) {
    Fixture f;
    TRomenXyzCache c;
    c.Init(f.src);
    double x = 0, y = 0, z[2];
    c.CalcXyz(1, 2, 10, x, y, z);
    c.CalcXyz(1, 2, 10, x, y, z);
    // A different line at the same station reuses the centre and the section, so just the line
    // count rises, to 2.
    c.CalcXyz(1, 0, 10, x, y, z);
    EXPECT_EQ(c.Counts().Centre, 1);
    EXPECT_EQ(c.Counts().Section, 1);
    EXPECT_EQ(c.Counts().Ofk, 2);
    c.CalcXyz(1, 2, 10, x, y, z);
    EXPECT_NEAR(x, 110, 1e-9);
    EXPECT_NEAR(y, 203.5, 1e-9);
    EXPECT_EQ(z[0], 10);
    EXPECT_EQ(z[1], 2);

    // After the flip index 0 answers what index 1 did, without recomputing.
    c.Flip();
    EXPECT_TRUE(c.XyzRev());
    double x0 = 0, y0 = 0, z0[2];
    c.CalcXyz(0, 2, 10, x0, y0, z0);
    EXPECT_EQ(x0, x);
    EXPECT_EQ(y0, y);
    EXPECT_EQ(c.Counts().Ofk, 2);
    // Index 1 is empty after the flip, so station 20 costs a new centre, a new section and a third
    // line.
    c.CalcXyz(1, 2, 20, x, y, z);
    EXPECT_EQ(z[0], 20);
    EXPECT_EQ(c.Counts().Centre, 2);
    EXPECT_EQ(c.Counts().Section, 2);

    // ClearCacheFlag recomputes one slot.
    c.ClearCacheFlag(1, 2);
    // The cleared slot takes the centre with it: the centre count goes from 2 to 3 and the line
    // count from 3 to 4, although the station is unchanged.
    c.CalcXyz(1, 2, 20, x, y, z);
    EXPECT_EQ(c.Counts().Centre, 3);
    EXPECT_EQ(c.Counts().Ofk, 4);
    EXPECT_THROW(c.CalcXyz(1, 3, 20, x, y, z), ERangeError);
    EXPECT_THROW(c.CalcXyz(2, 0, 20, x, y, z), ERangeError);
}

TEST(RomenXyzCache, FlipTwiceLeavesBothEmpty) {
    Fixture f;
    TRomenXyzCache c;
    c.Init(f.src);
    double x = 0, y = 0, z[2];
    c.CalcXyz(1, 1, 10, x, y, z);
    c.Flip();
    // The second flip restores the orientation but not the values: index 1 does not get station 10
    // back.
    c.Flip();
    EXPECT_FALSE(c.XyzRev());
    // Starting at 5 shows that a failed check still writes -1.
    int k = 5;
    double cz[2];
    EXPECT_FALSE(c.chkGeo1_h(110, 200, {}, k, cz)); // no centre is cached
    EXPECT_EQ(k, -1);
    c.CalcXyz(0, 1, 10, x, y, z);
    c.CalcXyz(1, 1, 10, x, y, z);
    EXPECT_EQ(c.Counts().Ofk, 3);
}

TEST(RomenXyzCache, SlopePoints) {
    Fixture f;
    TRomenXyzCache c;
    c.Init(f.src);
    // A null list asks for nothing, so no slope point is computed.
    c.CalcXyzNr(1, 0, 10, nullptr);
    EXPECT_EQ(c.Counts().Nori, 0);
    TRDNoriXydList nr;
    c.CalcXyzNr(1, 1, 10, &nr);
    ASSERT_EQ(nr.size(), 2u); // kind 2 failed
    EXPECT_EQ(nr[0].km, 1);   // sorted by offset: 7 before 10
    EXPECT_EQ(nr[1].km, 0);
    c.CalcXyzNr(1, 1, 10, &nr); // the failed one is retried, the others kept
    ASSERT_EQ(nr.size(), 3u);
    EXPECT_EQ(nr[0].km, 2);
    // Three attempts in the first call and one retry in the second. Failed attempts are counted
    // too.
    EXPECT_EQ(c.Counts().Nori, 4);
}

TEST(RomenXyzCache, SlideAndSectionLine) {
    Fixture f;
    for (bool slide : {false, true}) {
        // The switch is set before Init, and a new cache is used in each pass.
        f.src.SlideMup = slide;
        TRomenXyzCache c;
        c.Init(f.src);
        double x = 0, y = 0, z[2];
        c.CalcXyz(0, 2, 10, x, y, z);
        c.CalcXyz(1, 2, 30, x, y, z);
        double ax1, ay1, ax2, ay2;
        c.MupSlide(2, true, ax1, ay1, ax2, ay2);
        // Heading north: a slide to the left moves the points west (-Y).
        EXPECT_NEAR(ax1, 110, 1e-12);
        // The slide is 0.001: 203.5 becomes 203.499 here and 203.501 in the opposite direction
        // below.
        EXPECT_NEAR(ay1, 203.5 - (slide ? 0.001 : 0), 1e-12);
        EXPECT_NEAR(ax2, 130, 1e-12);
        c.MupSlide(2, false, ax1, ay1, ax2, ay2);
        EXPECT_NEAR(ay2, 203.5 + (slide ? 0.001 : 0), 1e-12);

        int k = 9;
        double cz[2];
        EXPECT_TRUE(c.chkGeo1_h(130, 196.5, {}, k, cz)); // on the section at 30, line 0
        EXPECT_EQ(k, 0);
        EXPECT_TRUE(c.chkGeo1_h(130, 201, {}, k, cz)); // between lines
        EXPECT_EQ(k, -1);
        EXPECT_FALSE(c.chkGeo1_h(120, 203.5, {}, k, cz)); // on neither section
        EXPECT_EQ(k, -1);
    }
}

TEST(RomenXyzCache, UncachedPointsAndFailures) {
    Fixture f;
    TRomenXyzCache c;
    c.Init(f.src);
    double x = 0, y = 0, s = 0, z[2];
    c.Xy(50, 2, x, y);
    EXPECT_NEAR(x, 150, 1e-9);
    EXPECT_NEAR(y, 202, 1e-9);
    c.XydFh(60, -3.5, x, y, s, z);
    EXPECT_NEAR(x, 160, 1e-9);
    EXPECT_NEAR(y, 196.5, 1e-9);
    EXPECT_NEAR(s, 0, 1e-12);
    f.src.Syu = nullptr;
    // Init accepts the missing alignment; the error comes with the first computation.
    c.Init(f.src);
    try {
        c.CalcXyz(1, 0, 10, x, y, z);
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_NE(std::string(e.what()).find("orvSyuXYD1"), std::string::npos);
    }
}

} // namespace
