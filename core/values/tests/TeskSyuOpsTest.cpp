/*
 * Exercises the operations on the SYU, FIX, KAT, JSF and XYD records: mirroring and shifting
 * stations, plane transforms, freeing, and the binary form of FIX records. The records are plain
 * structs that point to C arrays, so every test pairs its allocations with a clearing call or
 * std::free. SampleFix and FixImage supply a known record and its bytes to the stream and file
 * tests. Those check that a failed load leaves the record held before as it was.
 */
#include "core/values/TeskSyuOps.h"

#include "core/values/TeskSyuExt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>

namespace kel {
namespace {

// Memory comes from calloc, so fields a test does not set are zero. Release it with std::free or a
// clearing function of the library, never with delete[].
template <class T> T* Rows(int n) {
    return static_cast<T*>(std::calloc(size_t(n), sizeof(T)));
}

// Builds a SYU record from break pairs and station values and frees its arrays on destruction. The
// break list may be empty, but the station list may not, because ssta and esta are read from its
// first and last entries.
struct SyuFixture {
    TTeskSYU syu{};
    SyuFixture(std::initializer_list<std::pair<double, double>> breaks,
               std::initializer_list<double> stations) {
        syu.bnn = int(breaks.size());
        syu.break_ = Rows<TTeskSYU_BREAK>(syu.bnn);
        int i = 0;
        for (auto [b1, b2] : breaks) {
            syu.break_[i].bsta1 = b1;
            syu.break_[i].bsta2 = b2;
            ++i;
        }
        syu.nn = int(stations.size());
        syu.data = Rows<TTeskSYU_DATA>(syu.nn);
        i = 0;
        for (double s : stations)
            syu.data[i++].sta = s;
        syu.ssta = *stations.begin();
        syu.esta = *(stations.end() - 1);
    }
    ~SyuFixture() { TTeskSYU_ClearData(syu); }
};

TEST(TeskSyuOps, ReverseStaMirrorsAndReordersBreaks) {
    // Each station s becomes 1000 - s, and the two values of a break change places. {400, 380}
    // turns into {620, 600} and {100, 150} into {850, 900}. The array order is reversed as well,
    // so the break that was last comes first.
    SyuFixture f({{100, 150}, {400, 380}}, {0, 1000});
    TTeskSYU_ReverseSta(f.syu, 0, 1000);
    ASSERT_EQ(f.syu.bnn, 2);
    EXPECT_DOUBLE_EQ(f.syu.break_[0].bsta1, 620);
    EXPECT_DOUBLE_EQ(f.syu.break_[0].bsta2, 600);
    EXPECT_DOUBLE_EQ(f.syu.break_[1].bsta1, 850);
    EXPECT_DOUBLE_EQ(f.syu.break_[1].bsta2, 900);
    // Reversing again restores the original.
    TTeskSYU_ReverseSta(f.syu, 0, 1000);
    EXPECT_DOUBLE_EQ(f.syu.break_[0].bsta1, 100);
    EXPECT_DOUBLE_EQ(f.syu.break_[1].bsta2, 380);
}

TEST(TeskSyuOps, ShiftsTouchEitherMainPointsOrBreaks) {
    SyuFixture f({{100, 150}}, {0, 300, 1000});
    // Moving a whole record takes both calls. This one moves ssta, esta and the rows (300 to 350)
    // and leaves the break at 100; TTeskSYU_ShiftSta then moves the break and leaves the row at
    // 350.
    TTeskSYU_ShiftSyuDataSta(f.syu, 0, 50);
    EXPECT_DOUBLE_EQ(f.syu.ssta, 50);
    EXPECT_DOUBLE_EQ(f.syu.esta, 1050);
    EXPECT_DOUBLE_EQ(f.syu.data[1].sta, 350);
    EXPECT_DOUBLE_EQ(f.syu.break_[0].bsta1, 100);
    TTeskSYU_ShiftSta(f.syu, 0, 50);
    EXPECT_DOUBLE_EQ(f.syu.break_[0].bsta1, 150);
    EXPECT_DOUBLE_EQ(f.syu.break_[0].bsta2, 200);
    EXPECT_DOUBLE_EQ(f.syu.data[1].sta, 350);
}

TEST(TeskSyuOps, KatReverseDataTurnsRadii) {
    TTeskKAT k{};
    k.nn = 2;
    k.data = Rows<TTeskKAT_DATA>(2);
    k.data[0].xx = 1;
    k.data[0].sr = 100;
    k.data[0].er = 0;
    k.data[1].xx = 2;
    k.data[1].sr = -50;
    k.data[1].er = 200;
    // The rows change places, and inside each row sr and er are swapped with their signs turned:
    // (-50, 200) becomes (-200, 50). The 0 may come out as negative zero, which EXPECT_DOUBLE_EQ
    // accepts.
    TTeskKAT_ReverseData(k);
    EXPECT_DOUBLE_EQ(k.data[0].xx, 2);
    EXPECT_DOUBLE_EQ(k.data[0].sr, -200);
    EXPECT_DOUBLE_EQ(k.data[0].er, 50);
    EXPECT_DOUBLE_EQ(k.data[1].sr, 0);
    EXPECT_DOUBLE_EQ(k.data[1].er, -100);
    std::free(k.data);
}

TEST(TeskSyuOps, TransformsMovePointsAndTurnDirections) {
    // A quarter turn followed by a shift of (10, 20).
    const TMatrixd M = TMatrixd::CreateRotation(std::numbers::pi / 2) * TMatrixd::CreateTranslation(10, 20);
    // The expected values come from the matrix itself. The point (1, 0) is turned to (0, 1) and
    // then shifted to (10, 21); with the factors applied the other way round it would land
    // elsewhere, which the hypot check below would catch.
    double ex = 1, ey = 0;
    M.TransXY(ex, ey);
    double ea = 0;
    M.TransAngle(ea);

    SyuFixture f({}, {0, 100});
    f.syu.data[0].x1 = 1;
    f.syu.data[0].xe = 1;
    f.syu.data[0].s1 = 0;
    f.syu.data[0].se = 0;
    f.syu.data[0].sr = 300;
    f.syu.data[0].sta = 7;
    TTeskSYU_TransformBy(f.syu, M);
    EXPECT_NEAR(f.syu.data[0].x1, ex, 1e-12);
    EXPECT_NEAR(f.syu.data[0].y1, ey, 1e-12);
    EXPECT_NEAR(f.syu.data[0].xe, ex, 1e-12);
    EXPECT_NEAR(f.syu.data[0].s1, ea, 1e-12);
    EXPECT_NEAR(f.syu.data[0].se, ea, 1e-12);
    // Only points and directions take part in the transform; sr and sta pass through unchanged.
    EXPECT_DOUBLE_EQ(f.syu.data[0].sr, 300);
    EXPECT_DOUBLE_EQ(f.syu.data[0].sta, 7);
    EXPECT_NEAR(std::hypot(ex - 10, ey - 20), 1, 1e-12);

    TTeskFIX fix{};
    fix.nn = 2;
    fix.data = Rows<TTeskFIX_DATA>(2);
    fix.data[0].mode1 = 0;
    fix.data[1].mode1 = 5; // s1 is no direction here
    fix.data[1].s1 = 0.25;
    fix.data[0].xm = 1;
    TTeskFIX_TransformBy(fix, M);
    // Row 0 has mode1 0, so its s1 of zero is turned to ea, while the row with mode1 5 keeps 0.25.
    EXPECT_NEAR(fix.data[0].s1, ea, 1e-12);
    EXPECT_DOUBLE_EQ(fix.data[1].s1, 0.25);
    EXPECT_NEAR(fix.data[0].xm, ex, 1e-12);
    TTeskFIX* noFix = nullptr;
    FreeFixRecord(noFix); // nothing to free
    TTeskFIX_Clear(fix);
    EXPECT_EQ(fix.nn, 0);

    TTeskKAT kat{};
    // The record has an xx of its own beside the one in its rows. Only the rows are transformed,
    // so this 5 has to survive.
    kat.xx = 5;
    kat.nn = 1;
    kat.data = Rows<TTeskKAT_DATA>(1);
    kat.data[0].xx = 1;
    TTeskKAT_TransformBy(kat, M);
    EXPECT_NEAR(kat.data[0].xx, ex, 1e-12);
    EXPECT_DOUBLE_EQ(kat.xx, 5);
    std::free(kat.data);
}

TEST(TeskSyuOps, FreeingHelpers) {
    TTeskJSF_BLOCK* none = nullptr;
    // The result tells whether there was a block to free. After a successful call the caller's
    // pointer is null, so a second call does nothing.
    EXPECT_FALSE(FreeJsfBlock(none));
    auto* b = new TTeskJSF_BLOCK{};
    b->nn = 2;
    b->Data = Rows<TTeskJSF_DATA>(2);
    b->snn = 1;
    b->SHIFT = Rows<TTeskJSF_SHIFT>(1);
    EXPECT_TRUE(FreeJsfBlock(b));
    EXPECT_EQ(b, nullptr);

    TTeskSYU syu{};
    TTeskSYU_GetStartStaInfo(syu).FMode = 3;
    ASSERT_NE(TTeskSYU_ExtendedDataOf(syu), nullptr);
    TTeskSYU_FreeExtendedData(syu);
    EXPECT_EQ(TTeskSYU_ExtendedDataOf(syu), nullptr);
}

// The caller owns the rows and has to release them with TTeskFIX_Clear.
TTeskFIX SampleFix() {
    TTeskFIX f{};
    f.curve = 3;
    f.nn = 2;
    f.data = Rows<TTeskFIX_DATA>(2);
    f.data[0].rr = 250;
    f.data[0].mode1 = 2;
    f.data[1].x2 = -12.5;
    f.data[1].mode3 = 7;
    return f;
}

std::vector<uint8_t> FixImage(const TTeskFIX& f) {
    TMemoryStream ms;
    TTeskFIX_SaveToStream(f, ms);
    return ms.Bytes();
}

TEST(TeskSyuOps, FixStreamRoundTripAndLayout) {
    TTeskFIX f = SampleFix();
    const auto img = FixImage(f);
    // The image is a header of 12 bytes followed by 108 bytes per row, with the row count at
    // offset 4. Two rows give 12 + 216 = 228 bytes.
    ASSERT_EQ(img.size(), 12u + 2 * 108u);
    int32_t nn = 0;
    std::memcpy(&nn, img.data() + 4, 4);
    EXPECT_EQ(nn, 2);
    // These four bytes stay zero although f.data is set, so no memory address reaches the stream.
    EXPECT_EQ(img[8] | img[9] | img[10] | img[11], 0); // the reference slot

    TTeskFIX g{};
    TMemoryStream in(img);
    TTeskFIX_LoadFromStream(g, in);
    EXPECT_EQ(g.curve, 3);
    ASSERT_EQ(g.nn, 2);
    // Compares whole rows, including the fields SampleFix left at zero.
    EXPECT_EQ(std::memcmp(g.data, f.data, 2 * sizeof(TTeskFIX_DATA)), 0);
    TTeskFIX_Clear(f);
    TTeskFIX_Clear(g);

    TTeskFIX empty{};
    EXPECT_EQ(FixImage(empty).size(), 12u);
}

TEST(TeskSyuOps, FixStreamTruncationAndMutation) {
    TTeskFIX f = SampleFix();
    const auto img = FixImage(f);
    TTeskFIX_Clear(f);
    // Every proper prefix has to be refused, from the empty stream to one byte short. The target
    // already holds a record, so a load that changed it before everything was read would be
    // noticed.
    for (size_t cut = 0; cut < img.size(); ++cut) {
        TTeskFIX held = SampleFix();
        TMemoryStream in(std::vector<uint8_t>(img.begin(), img.begin() + long(cut)));
        EXPECT_THROW(TTeskFIX_LoadFromStream(held, in), EReadError) << cut;
        EXPECT_EQ(held.nn, 2); // untouched on failure
        EXPECT_DOUBLE_EQ(held.data[0].rr, 250);
        TTeskFIX_Clear(held);
    }
    std::mt19937 rng(1234);
    // The seed is fixed, so a failing round can be repeated. Each round overwrites one to four
    // bytes, which can hit the row count as well as the rows.
    for (int round = 0; round < 2000; ++round) {
        auto m = img;
        const int flips = 1 + int(rng() % 4);
        for (int k = 0; k < flips; ++k)
            m[rng() % m.size()] = uint8_t(rng());
        TTeskFIX g{};
        TMemoryStream in(m);
        try {
            TTeskFIX_LoadFromStream(g, in);
            EXPECT_GE(g.nn, 0);
            // An accepted count must fit the bytes present: 228 - 12 leaves room for two rows. The
            // product is formed in 64 bits because a damaged count could overflow an int.
            EXPECT_LE(int64_t(g.nn) * 108, int64_t(m.size()) - 12);
        } catch (const EReadError&) {
            EXPECT_EQ(g.nn, 0);
        }
        TTeskFIX_Clear(g);
    }
}

std::string FixDir() {
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/teskfix";
    std::filesystem::create_directories(dir);
    return dir;
}

void WriteBytes(const std::string& name, const std::vector<uint8_t>& b) {
    std::ofstream o(name, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

TEST(TeskSyuOps, ReadFixFileKeepsHeldRecordUnlessTheFileReadsWhole) {
    const std::string base = FixDir() + "/route.ARA";
    // The directory outlives the test run, so a file left by an earlier run has to go before the
    // case of the absent file.
    std::filesystem::remove(FixDir() + "/route.FIX");
    TTeskFIX* held = new TTeskFIX{};
    held->curve = 9;
    TTeskFIX* const original = held;

    EXPECT_EQ(ReadFixFile(base, held), 0); // no .FIX beside it
    EXPECT_EQ(held, original);
    EXPECT_EQ(held->curve, 9);

    TTeskFIX f = SampleFix();
    auto img = FixImage(f);
    TTeskFIX_Clear(f);
    // Five bytes short of a whole image. ReadFixFile reports this as 0 instead of letting the read
    // error out, and the caller's pointer still leads to the old record.
    WriteBytes(FixDir() + "/route.FIX", std::vector<uint8_t>(img.begin(), img.end() - 5));
    EXPECT_EQ(ReadFixFile(base, held), 0);
    EXPECT_EQ(held, original);

    WriteBytes(FixDir() + "/route.FIX", img);
    // On success the pointer leads to the newly read record. The old one must not be used through
    // `original` from here on.
    EXPECT_EQ(ReadFixFile(base, held), 1);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->curve, 3);
    EXPECT_EQ(held->nn, 2);
    EXPECT_DOUBLE_EQ(held->data[1].x2, -12.5);
    FreeFixRecord(held);
    EXPECT_EQ(held, nullptr);
}

TEST(TeskSyuOps, XydText) {
    TTeskXYD x{};
    x.sta = 12.5;
    x.nn = 3;
    x.xc = 1;
    x.yc = -2;
    x.sc = std::numbers::pi / 2;
    // The angle sc is held in radians and printed in degrees, so pi / 2 appears as 90.
    EXPECT_EQ(TTeskXYD_ToString(x), "TTeskXYD…Sta=12.500000 idx=3 xc=1.000000 yc=-2.000000 sc=90.000000");
}

} // namespace
} // namespace kel
