// Robustness of the library's exports on bad input: deterministic random
// contexts, pens, patterns, points, texts, elements and main lines, nil
// pointers one at a time and extent mode on and off. Every call must return
// its documented result and leave the context able to draw a plain line.
#include "platform/sys/CBoundary.h"
#include "platform/sys/KelError.h"
#include "plot/PlotanDraw.h"
#include "plot/tests/PlotFixture.h"

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace kel::test {
namespace {

// Feeds the plotting entries with seeded random values and with deliberate nils, then checks that
// they answer as documented. Most random tests repeat one round: RandomContext scrambles the
// context and the process-wide switches, the entries under test run on that state, and
// ExpectUsable restores a known placement and looks for one exact line on the recording device.
// The device layer test randomises only the origin. Fixed tests follow for text advances, nil
// contexts, nil arguments, a context without a device and a device that throws. Rounds of one test
// share the same context and device, so settings that ExpectUsable does not restore carry over
// into the next round.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Values that break arithmetic: zero, signs, NaN, infinities, the extremes
// of double, and ordinary values of both signs.
class TFuzz {
public:
    // The same seed repeats the same stream of engine values on each run, so a failing round can
    // be reproduced. Adding, removing or reordering a draw shifts all the later values of that
    // test. The distributions, and the order in which the arguments of one call are evaluated, are
    // left to the implementation, so another compiler or standard library may see other values.
    explicit TFuzz(std::uint32_t seed) : FGen(seed) {}

    // Four sources are equally likely: the table of special values, then uniform ranges of +-1000,
    // +-1e7 and +-10. About a quarter of the draws therefore hit the table, while the rest are
    // ordinary enough to get past early range checks.
    double Real() {
        // The extremes break different steps: 1e300 squared overflows to infinity, 1e-300 squared
        // underflows to zero, and 5e-324 is the smallest denormal, so its reciprocal is infinite.
        // -0.0 compares equal to 0.0 but keeps its sign in divisions and in atan2.
        static const double kSpecial[] = {
            0.0,     -0.0,   kNaN, kInf, -kInf, 1e300, -1e300, 1e-300, -1e-300, DBL_MAX,         -DBL_MAX,
            DBL_MIN, 5e-324, 1e9,  -1e9, 1e15,  1.0,   -1.0,   0.5,    100.0,   3.14159265358979};
        switch (Int(0, 3)) {
        case 0:
            // Int includes both of its bounds, so the last index is the size less one.
            return kSpecial[Int(0, std::size(kSpecial) - 1)];
        case 1:
            return std::uniform_real_distribution<double>(-1000, 1000)(FGen);
        case 2:
            return std::uniform_real_distribution<double>(-1e7, 1e7)(FGen);
        default:
            return std::uniform_real_distribution<double>(-10, 10)(FGen);
        }
    }
    // As Real, but finite values kept within +-1000: element lengths and
    // station ranges that sample a bounded number of vertices.
    double Short() {
        // fmod keeps the sign and the remainder: -1500.5 becomes -500.5, and 1e9 becomes 0. NaN
        // and the infinities fail the isfinite test and pass through unchanged, so callers still
        // meet them; only large finite values are folded.
        const double v = Real();
        return std::isfinite(v) && std::fabs(v) > 1000 ? std::fmod(v, 1000.0) : v;
    }
    // Half the draws come from the table and half from -5000 to 5000, the size of ordinary pixel
    // coordinates.
    std::int32_t I32() {
        // INT32_MIN has no positive counterpart and INT32_MAX plus one overflows, so these and
        // their neighbours catch unguarded negation, differences and sums. The values 0x100 to
        // 0x700 lie in the bits that RandomContext also puts into ctl.nLineType.
        static const std::int32_t kSpecial[] = {
            0,    1,     -1,    2,     INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1,
            1000, -1000, 65535, 0x100, 0x200,     0x400,     0x700,         1 << 30};
        if (Int(0, 1) == 0)
            return kSpecial[Int(0, std::size(kSpecial) - 1)];
        // Drawn as 64-bit and narrowed; the range fits in 32 bits, so the cast loses nothing.
        return static_cast<std::int32_t>(std::uniform_int_distribution<std::int64_t>(-5000, 5000)(FGen));
    }
    // One raw engine step, which gives 32 random bits. The cast is needed because the engine's
    // result type may be wider than 32 bits.
    std::uint32_t U32() { return static_cast<std::uint32_t>(FGen()); }
    // Both ends are included, and lo must not exceed hi, as the distribution requires. The result
    // is unsigned, so a caller that wants negative numbers must cast before it subtracts or
    // negates.
    std::size_t Int(std::size_t lo, std::size_t hi) {
        return std::uniform_int_distribution<std::size_t>(lo, hi)(FGen);
    }
    bool Coin() { return Int(0, 1) == 1; }

    // Point counts: none, one, two, a few, many.
    std::int32_t Count() {
        // Zero, one and two sit below the three corners a polygon needs, and 300 makes a long
        // list. Each entry is equally likely, so the degenerate counts turn up often.
        static const std::int32_t kCounts[] = {0, 1, 2, 3, 5, 17, 300};
        return kCounts[Int(0, std::size(kCounts) - 1)];
    }
    // n must not be negative: the cast to size_t would turn it into an enormous length. The counts
    // from Count meet this.
    std::vector<TMgrPointX> Points(std::int32_t n) {
        std::vector<TMgrPointX> pts(static_cast<std::size_t>(n));
        // A braced list is evaluated from left to right, so the three draws have a fixed order
        // here, unlike draws written as arguments of one call.
        for (auto& p : pts)
            p = {Real(), Real(), Real()};
        return pts;
    }

    // Code-page-932 bytes: ASCII, half-width kana, whole double-byte
    // characters and lead bytes cut off, of random length (NUL-terminated).
    std::string Ansi(std::size_t maxLen) {
        // n is a lower bound for the length, not an exact one. A double-byte character adds two
        // bytes, so with n = 5 a string of 4 bytes can grow to 6; the result is at most maxLen + 1
        // bytes. No case appends a zero byte, so c_str() ends where the string ends.
        std::string s;
        const std::size_t n = Int(0, maxLen);
        while (s.size() < n) {
            switch (Int(0, 4)) {
            case 0:
                s += static_cast<char>(Int(0x20, 0x7E));
                break;
            case 1:
                s += static_cast<char>(Int(0xA1, 0xDF));
                break;
            case 2:
                s += static_cast<char>(0x82);
                s += static_cast<char>(Int(0x40, 0xFC));
                break;
            case 3:
                // The byte that the next turn appends may act as its trail byte, so a lead byte
                // can also swallow a character that was meant to stand alone.
                s += static_cast<char>(Int(0x81, 0x9F)); // a lead byte alone
                break;
            default:
                s += static_cast<char>(Int(1, 0xFF));
                break;
            }
        }
        // The coin is tossed before the empty test, so an empty string uses up as many draws as
        // any other. The test itself is needed because back() on an empty string is undefined.
        if (Coin() && !s.empty())
            s.back() = static_cast<char>(0x83); // cut at the end
        return s;
    }
    // UTF-16 with lone and reversed surrogates.
    std::u16string Wide(std::size_t maxLen) {
        // Each turn adds one unit, so the length is exactly n, and none of the units is zero. High
        // and low surrogates are drawn independently: a high one followed by a low one makes a
        // valid pair by chance, and other orders leave them lone or reversed.
        std::u16string s;
        const std::size_t n = Int(0, maxLen);
        while (s.size() < n) {
            switch (Int(0, 4)) {
            case 0:
                s += static_cast<char16_t>(Int(0x20, 0x7E));
                break;
            case 1:
                s += static_cast<char16_t>(Int(0xD800, 0xDBFF));
                break;
            case 2:
                s += static_cast<char16_t>(Int(0xDC00, 0xDFFF));
                break;
            case 3:
                s += static_cast<char16_t>(Int(0x3000, 0x9FFF));
                break;
            default:
                s += static_cast<char16_t>(Int(1, 0xFFFF));
                break;
            }
        }
        return s;
    }

private:
    // The single state behind all the draws. A copy of a TFuzz would repeat the same values, which
    // is why RandomContext takes it by reference.
    std::mt19937 FGen;
};

// Bounded loops: each case runs in well under a second under the sanitizers.
constexpr int kRounds = 150;

// GoogleTest builds a new fixture object for each test, so ctl and dev start fresh there. The clip
// rectangle, origin, dot size and the other switches set without a context belong to the process
// and outlive the object, so they have to be put back by hand.
class Robustness : public PlotFixture {
protected:
    // The switches the rounds set at random, back to the library's own
    // (texts drawn transparent), as the next suite finds them in a fresh
    // process.
    void TearDown() override {
        mgrSetAutoScalePitch(0);
        mgrSetWidthOn(0);
        mgrSetTextTransparent(-1);
        // The base puts back the other process-wide settings: clip rectangle, origin, dot size and
        // millimetre line width mode. A new switch randomised in RandomContext needs a reset here
        // or there, or it leaks into the following tests.
        PlotFixture::TearDown();
    }

    // Random settings through the exports and the fields callers set
    // directly (extent mode, margins flag, line type).
    void RandomContext(TFuzz& f) {
        // A setter may refuse a random value with 0 or take it with -1; both pass. A refusal does
        // not end the round, because the entries must also cope with a context that was only
        // partly set.
        const auto ok = [](std::int32_t r) { return r == 0 || r == -1; };
        // Half the rounds keep a sound placement, so that the drawing code
        // behind the culling is reached too.
        if (f.Coin()) {
            EXPECT_TRUE(ok(mgrSetVVPort(&ctl, f.I32(), f.I32())));
            EXPECT_TRUE(ok(mgrSetVVSize(&ctl, f.Real(), f.Real())));
            EXPECT_TRUE(ok(mgrSetScale(&ctl, f.I32())));
            EXPECT_TRUE(ok(mgrSetV0Point(&ctl, f.Real(), f.Real(), f.Real(), f.Real(), f.Real())));
            EXPECT_TRUE(ok(mgrSetVPort(&ctl, f.I32(), f.I32(), f.I32(), f.I32())));
        } else {
            // 1000 x 800 pixels over 250 x 200 millimetres gives 4 pixels per millimetre, as in
            // the fixture. The negative height has the same size with the opposite sign.
            mgrSetVVPort(&ctl, 1000, f.Coin() ? 800 : -800);
            mgrSetVVSize(&ctl, 250, 200);
            static const std::int32_t kScales[] = {1, 100, 1000, 50000, -1000};
            mgrSetScale(&ctl, kScales[f.Int(0, std::size(kScales) - 1)]);
            // The first two values are whole numbers within the 250 x 200 set above, the third is
            // 0 or 100, and the last is 0 half the time and any real otherwise.
            mgrSetV0Point(&ctl, f.Int(0, 250), f.Int(0, 200), f.Int(0, 1) * 100.0, 0,
                          f.Coin() ? 0 : f.Real());
            mgrSetVPort(&ctl, 0, 0, 1000, 800);
        }
        // Half the rounds use one of the two axis systems the tests name, 0 (mathematical) or 1
        // (surveying). The other half pass any integer.
        EXPECT_TRUE(ok(mgrSetAxis(&ctl, f.Coin() ? static_cast<std::int32_t>(f.Int(0, 1)) : f.I32())));
        EXPECT_TRUE(ok(mgrSetVVMargin(&ctl, f.Real(), f.Real(), f.Real(), f.Real())));
        EXPECT_TRUE(ok(mgrSetPen(&ctl, f.I32(), f.U32())));
        // The pattern comes from one of two entries, so a round tests either three separate
        // lengths or a counted array of them.
        if (f.Coin()) {
            EXPECT_TRUE(ok(mgrLineStyle(&ctl, f.I32(), f.Real(), f.Real(), f.Real())));
        } else {
            double lens[10];
            for (double& l : lens)
                l = f.Real();
            // The remainder keeps the sign of the dividend, so the count lies between -11 and 11:
            // -1000 % 12 is -4, for instance. Negative and zero counts are therefore part of the
            // input.
            EXPECT_TRUE(ok(mgrSXFLineStyle(&ctl, f.I32(), f.I32() % 12, lens)));
        }
        EXPECT_TRUE(ok(mgrArrowSize(&ctl, f.Real(), f.I32(), f.I32(), f.I32())));
        // The temporary string lives until the end of the full expression, so the pointer from
        // c_str() is valid during the call but not after it. Names can be longer than the 31 bytes
        // a context keeps.
        EXPECT_TRUE(ok(mgrPrintStyle(&ctl, f.Ansi(40).c_str(), f.Real(), f.Real())));
        EXPECT_TRUE(ok(mgrPrintAngle(&ctl, f.Real())));
        EXPECT_TRUE(ok(mgrSetStrBase(&ctl, f.I32())));
        EXPECT_TRUE(ok(mgrSetStrHeightMode(&ctl, f.I32())));
        // Gives 0, 1, 0xFF00 or 0xFF01. Bit 0 switches to extent mode, in which entries gather
        // limits instead of drawing, so about half the rounds exercise that path. The high bits
        // show whether code tests the bit or compares the whole field.
        ctl.nModeFlag = static_cast<std::int32_t>(f.Coin() ? 1 : 0) | (f.Coin() ? 0xFF00 : 0);
        // In one round out of four the type is overwritten with one of the eight combinations of
        // the 0x700 bits. This has to follow the two line style calls above, which would otherwise
        // set the type again, and it leaves the pattern lengths of those calls in place.
        if (f.Int(0, 3) == 0)
            ctl.nLineType = static_cast<std::int32_t>(f.U32() & 0x700);
        // The corners are independent draws, so left may lie right of right and top below bottom.
        // In the other rounds the rectangle restored by the previous ExpectUsable stays in force.
        if (f.Coin())
            mgrSetClipRect(f.I32(), f.I32(), f.I32(), f.I32());
        mgrSetDotSize(f.Coin() ? f.I32() : static_cast<std::int32_t>(f.Int(0, 5)));
        if (f.Coin())
            mgrSetMgrOrg(f.I32(), f.I32());
        mgrSetMMLineWidthMode(f.I32());
        mgrSetWidthOn(f.I32());
        mgrSetTextTransparent(f.I32());
    }

    // Back to the fixture's settings through the exports alone, then a plain
    // line from (10, 10) to (100, 10) must reach the device at
    // (40, 759) - (400, 759).
    void ExpectUsable(const char* what) {
        // These four settings have no context parameter, so a fresh TMgrCtrl would not undo them.
        // A leftover clip rectangle could cull the test line, and a leftover origin could move it
        // away from the expected pixels.
        mgrInitClipRect();
        mgrSetMgrOrg(0, 0);
        mgrSetDotSize(1);
        mgrSetMMLineWidthMode(0);
        // Extent mode must be off, since entries then gather limits and record nothing on the
        // device. The two fields are assigned directly because RandomContext assigns them
        // directly.
        ctl.nModeFlag = 0;
        ctl.nLineType = 0;
        // ASSERT leaves only this helper, not the calling test, so a failed reset is reported and
        // the next round still runs. Margins, arrow size and text settings are not reset here: the
        // line has to come out right whatever the round left in them.
        ASSERT_EQ(mgrSetVVPort(&ctl, 1000, 800), -1);
        ASSERT_EQ(mgrSetVVSize(&ctl, 250, 200), -1);
        ASSERT_EQ(mgrSetScale(&ctl, 1000), -1);
        ASSERT_EQ(mgrSetAxis(&ctl, 0), -1);
        ASSERT_EQ(mgrSetV0Point(&ctl, 0, 0, 0, 0, 0), -1);
        ASSERT_EQ(mgrSetVPort(&ctl, 0, 0, 1000, 800), -1);
        ASSERT_EQ(mgrSetPen(&ctl, 1, 0x0000FF), -1);
        ASSERT_EQ(mgrLineStyle(&ctl, 0, 0, 0, 0), -1);
        // Clearing comes after the setup and just before the line. Otherwise a matching segment
        // recorded earlier in the round could make the check pass without the line having been
        // drawn now.
        dev.Clear();
        ASSERT_EQ(mgrLine(&ctl, 10, 10, 100, 10), -1) << what;
        const gdi::TGdiPoint a = Dev(10, 10), b = Dev(100, 10);
        // One matching segment is enough, in either direction, so the check does not depend on
        // which end the library starts from. The end points must match to the pixel.
        bool found = false;
        for (const auto& s : dev.Segments())
            found = found || (s.from == a && s.to == b) || (s.from == b && s.to == a);
        EXPECT_TRUE(found) << "plain line lost after " << what;
    }

    // 0 means refused or nothing done and -1 means done. Random input may lead to either, so this
    // catches any third value; tests that know the outcome compare with 0 or -1 directly.
    static bool Documented(std::int32_t r) { return r == 0 || r == -1; }
};

// ---- the context

TEST_F(Robustness, ContextSetupAndConversionsKeepTheContextUsable) {
    // Each random test has its own seed, so changing the draws in one leaves the values of the
    // others as they were.
    TFuzz f(11);
    for (int round = 0; round < kRounds; ++round) {
        RandomContext(f);
        double dx = 0, dy = 0;
        std::int32_t ix = 0, iy = 0;
        const double x = f.Real(), y = f.Real();
        // The conversions must answer -1 whatever the numbers are, so this is an exact comparison
        // and not Documented. The converted values are not checked, since a NaN input or a random
        // scale gives no expected result.
        EXPECT_EQ(mgrConvAxis(&ctl, x, y, &dx, &dy), -1);
        EXPECT_EQ(mgrConvAxis_zmath(&ctl, x, y, &dx, &dy), -1);
        EXPECT_EQ(mgrConvAxis_zcivil(&ctl, x, y, &dx, &dy), -1);
        EXPECT_EQ(mgrConvAxis1(&ctl, x, y, &ix, &iy), -1);
        EXPECT_EQ(mgrConvAxis2(&ctl, x, y, &dx, &dy), -1);
        EXPECT_EQ(mgrConvAxis2_zmath(&ctl, x, y, &dx, &dy), -1);
        EXPECT_EQ(mgrConvAxis2_zcivil(&ctl, x, y, &dx, &dy), -1);
        TMgrRect r{};
        // The rectangle to fill comes first here and the context second, the reverse of the other
        // entries.
        EXPECT_EQ(mgrSetVVRect(&r, &ctl), -1);
        EXPECT_TRUE(Documented(mgrLine(&ctl, f.Real(), f.Real(), f.Real(), f.Real())));
        ExpectUsable("context setup");
    }
}

// Collects limits from random points and shapes, then asks for the scale that would fit them. The
// limits may hold extreme values by then, so only the lower bound of the scale can be checked.
TEST_F(Robustness, ExtentsAndAutomaticScaleTakeAnyValue) {
    TFuzz f(12);
    for (int round = 0; round < kRounds; ++round) {
        RandomContext(f);
        // Starts the round from empty limits, so a value gathered in an earlier round cannot hide
        // what this one adds.
        EXPECT_EQ(mgrLimInit(&ctl), -1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(mgrLimPoint(&ctl, f.Real(), f.Real()), -1);
            EXPECT_TRUE(Documented(mgrLimRect(&ctl, f.Real(), f.Real(), f.Real(), f.Real())));
            EXPECT_TRUE(Documented(mgrLimLine(&ctl, f.Real(), f.Real(), f.Real(), f.Real())));
            EXPECT_TRUE(Documented(mgrLimCircle(&ctl, f.Real(), f.Real(), f.Real(), f.Real(), f.Real())));
            EXPECT_TRUE(Documented(
                mgrLimEllipse(&ctl, f.Real(), f.Real(), f.Real(), f.Real(), f.Real(), f.Real(), f.Real())));
        }
        // The pitch belongs to the process and ExpectUsable does not reset it, so it also stays in
        // force in the next round until it is set again; TearDown puts it back to 0.
        mgrSetAutoScalePitch(f.I32());
        (void)mgrGetAutoScalePitch();
        // A scale denominator, never below 1.
        EXPECT_GE(mgrGetLimScaleMgn(&ctl, f.Real(), f.Real()), 1);
        EXPECT_GE(mgrGetLimScale(&ctl), 1);
        double x = 0, y = 0;
        EXPECT_TRUE(Documented(mgrGetV0Axis(&ctl, &x, &y)));
        (void)mgrGetRoundScale(f.Real(), f.I32());
        ExpectUsable("extents");
    }
}

// ---- lines, polylines, polygons and shapes

TEST_F(Robustness, LinesPolylinesAndShapesTakeAnyValue) {
    TFuzz f(13);
    for (int round = 0; round < kRounds; ++round) {
        RandomContext(f);
        // The eight values are shared by the calls below, so mgrLine, mgrRect and mgrArrowLine
        // meet the same two points. The braces fix the order of the draws.
        const double v[8] = {f.Real(), f.Real(), f.Real(), f.Real(), f.Real(), f.Real(), f.Real(), f.Real()};
        EXPECT_TRUE(Documented(mgrLine(&ctl, v[0], v[1], v[2], v[3])));
        EXPECT_TRUE(Documented(mgrLine_pix(&ctl, f.I32(), f.I32(), f.I32(), f.I32())));
        EXPECT_TRUE(Documented(mgrLine2(&ctl, v[0], v[1], v[4])));
        EXPECT_TRUE(Documented(mgrLine2h(&ctl, v[2], v[3], v[5])));
        const auto pts = f.Points(f.Count());
        const std::int32_t n = static_cast<std::int32_t>(pts.size());
        // An empty vector's data() may or may not be null, so zero points are turned into a
        // definite null. The block below is then skipped; nil lists have their own test.
        const TMgrPointX* p = n ? pts.data() : nullptr;
        if (p) {
            EXPECT_TRUE(Documented(mgrPolyline(&ctl, n, p)));
            EXPECT_TRUE(Documented(mgrPolygon(&ctl, n, p)));
            TLINEPTN pat{};
            // Half the patterns carry -1 and the others a count from 0 to 12, while nIdx, where
            // the pattern is to resume, may be any integer, negative included.
            pat.nCnt = f.Coin() ? -1 : static_cast<std::int32_t>(f.Int(0, 12));
            pat.nIdx = f.I32();
            pat.dBlank = f.Real();
            for (double& d : pat.dLen)
                d = f.Real();
            // Copied before the first call because both entries take the pattern by address. The
            // polygon thus starts from the same values even if the polyline has advanced its own
            // copy.
            TLINEPTN pat2 = pat;
            EXPECT_TRUE(Documented(mgrPolyline_Ptn(&ctl, n, p, &pat, f.I32())));
            EXPECT_TRUE(Documented(mgrPolygon_Ptn(&ctl, n, p, &pat2)));
            EXPECT_TRUE(Documented(mgrPolygon_Fill(&ctl, n, p)));
            const auto hole = f.Points(f.Count());
            // The record holds a pointer to non-const points, hence the cast. The vector behind it
            // is const, so nothing may be written through this pointer.
            TMgrPolyLine outer{n, const_cast<TMgrPointX*>(p)};
            // The first hole has a random number of points, possibly none, and the second is empty
            // with a null pointer. The count passed below, 0 to 2, decides how many of them are
            // looked at.
            TMgrPolyLine holes[2] = {
                {static_cast<std::int32_t>(hole.size()), const_cast<TMgrPointX*>(hole.data())}, {0, nullptr}};
            EXPECT_TRUE(
                Documented(mgrPolygon_Fill2(&ctl, &outer, static_cast<std::int32_t>(f.Int(0, 2)), holes)));
        }
        EXPECT_TRUE(Documented(mgrRect(&ctl, v[0], v[1], v[2], v[3])));
        EXPECT_TRUE(Documented(mgrPointZ(&ctl, v[4], v[5])));
        EXPECT_TRUE(Documented(mgrPset(&ctl, v[6], v[7])));
        EXPECT_TRUE(Documented(mgrCircle(&ctl, v[0], v[1], v[2], v[3], v[4], f.I32())));
        EXPECT_TRUE(Documented(mgrPlotPoint(&ctl, v[5], v[6], v[7], f.I32())));
        EXPECT_TRUE(Documented(mgrEllipse(&ctl, v[0], v[1], v[2], v[3], v[4], v[5], v[6], f.I32())));
        EXPECT_TRUE(Documented(mgrArrowLine(&ctl, v[0], v[1], v[2], v[3])));
        // Clears the page in rounds 0, 10, 20 and so on, 15 times in all.
        if (round % 10 == 0) {
            EXPECT_TRUE(Documented(mgrVCls(&ctl)));
        }
        ExpectUsable("lines and shapes");
    }
}

// ---- texts

TEST_F(Robustness, TextsTakeAnyBytesAndStyles) {
    TFuzz f(14);
    for (int round = 0; round < kRounds; ++round) {
        RandomContext(f);
        const std::string face = f.Ansi(64);
        const std::u16string wface = f.Wide(64);
        EXPECT_TRUE(Documented(mgrPrintStyle(&ctl, face.c_str(), f.Real(), f.Real())));
        EXPECT_TRUE(Documented(mgrPrintStyleA(&ctl, face.c_str(), f.Real(), f.Real())));
        if (f.Coin()) {
            EXPECT_TRUE(Documented(mgrPrintStyleW(&ctl, wface.c_str(), f.Real(), f.Real())));
        }
        // Rounds 0, 25, 50, 75, 100 and 125 allow up to 3000 characters, to go past any buffer
        // sized for short labels. The other rounds stay at 20 to keep the test quick.
        const std::size_t maxLen = round % 25 == 0 ? 3000 : 20;
        // Named strings rather than temporaries, because the same text goes to several entries and
        // each must see the same bytes.
        const std::string a = f.Ansi(maxLen);
        const std::u16string w = f.Wide(maxLen);
        const double x = f.Real(), y = f.Real(), x2 = f.Real(), y2 = f.Real();
        const std::int32_t pos = f.I32();
        EXPECT_TRUE(Documented(mgrPrint(&ctl, x, y, a.c_str())));
        EXPECT_TRUE(Documented(mgrPrintA(&ctl, x, y, a.c_str())));
        EXPECT_TRUE(Documented(mgrPrintW(&ctl, x, y, w.c_str())));
        EXPECT_TRUE(Documented(mgrLineString(&ctl, x, y, x2, y2, pos, a.c_str())));
        EXPECT_TRUE(Documented(mgrLineStringA(&ctl, x, y, x2, y2, pos, a.c_str())));
        EXPECT_TRUE(Documented(mgrLineStringW(&ctl, x, y, x2, y2, pos, w.c_str())));
        EXPECT_TRUE(Documented(mgrArrowLineString(&ctl, x, y, x2, y2, pos, a.c_str())));
        EXPECT_TRUE(Documented(mgrArrowLineStringA(&ctl, x, y, x2, y2, pos, a.c_str())));
        EXPECT_TRUE(Documented(mgrArrowLineStringW(&ctl, x, y, x2, y2, pos, w.c_str())));

        TText_Struct t{};
        t.layer = f.I32();
        t.color = f.I32();
        t.font = f.I32();
        // A string field filled to the last byte (no NUL) now and then.
        const std::string s = f.Ansi(round % 3 == 0 ? 400 : 30);
        // The record starts zeroed, so a shorter string is followed by zero bytes. The minimum
        // keeps the copy inside the field; a string at least as long as the field fills it
        // completely.
        std::memcpy(t.str, s.data(), std::min(s.size(), sizeof(t.str)));
        // Half the time this field holds non-zero bytes, so mgrSxfPrint cannot count on finding it
        // clear.
        std::memset(t.wk, f.Coin() ? 0 : 'x', sizeof(t.wk));
        t.text_x = f.Real();
        t.text_y = f.Real();
        t.height = f.Real();
        t.width = f.Real();
        t.spc = f.Real();
        t.angle = f.Real();
        t.slant = f.Real();
        t.b_pnt = f.I32();
        t.direct = f.I32();
        EXPECT_TRUE(Documented(mgrSxfPrint(&ctl, &t)));
        ExpectUsable("texts");
    }
}

// ---- alignment elements and main lines

TEST_F(Robustness, ElementsTakeAnyRecordAndOffset) {
    TFuzz f(15);
    // Fewer rounds: the curve evaluation of a sharp transition (many turns)
    // costs much more per call than the rest of the library.
    for (int round = 0; round < 20; ++round) {
        RandomContext(f);
        // Keep the scale finite now and then so that sampling happens.
        if (f.Coin()) {
            mgrSetVVSize(&ctl, 250, 200);
            mgrSetScale(&ctl, 1000);
        }
        // The cast comes before the subtraction: Int returns an unsigned value, and 0 - 2 would
        // wrap round. The types run from -2 to 16.
        const std::int32_t type = static_cast<std::int32_t>(f.Int(0, 18)) - 2;
        double a[8];
        for (double& d : a)
            d = f.Real();
        // This argument is the element length; the nil context test passes 10 in the same place.
        // Folding it to +-1000 bounds the number of points sampled along the curve, though NaN and
        // infinity still get through.
        a[4] = f.Short();
        EXPECT_TRUE(Documented(mgrOrvLine(&ctl, type, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7])));
        EXPECT_TRUE(Documented(mgrOrvArLine(&ctl, type, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7])));
        EXPECT_TRUE(Documented(mgrLimOrvLine(&ctl, type, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7])));
        TSENKEId e{};
        e.mode = type;
        e.x1 = f.Real();
        e.y1 = f.Real();
        e.s1 = f.Real();
        e.rs = f.Real();
        // Para and len use Short for the same reason as a[4] above, while radii, bearings and
        // coordinates may take any value.
        e.para = f.Short();
        e.re = f.Real();
        e.len = f.Short();
        e.x2 = f.Real();
        e.y2 = f.Real();
        e.s2 = f.Real();
        e.xm = f.Real();
        e.ym = f.Real();
        THEIKOUd h{};
        h.l1 = f.Real();
        h.d1 = f.Real();
        h.l2 = f.Real();
        h.d2 = f.Real();
        // Half the rounds pass no offset record, which the entries must take as a plain element.
        const THEIKOUd* off = f.Coin() ? &h : nullptr;
        EXPECT_TRUE(Documented(mgrOrvLine2(&ctl, &e, off)));
        EXPECT_TRUE(Documented(mgrOrvLine2r(&ctl, &e, off, f.Short(), f.Short())));
        EXPECT_TRUE(Documented(mgrLimOrvLine2(&ctl, &e, off)));
        ExpectUsable("elements");
    }
}

// A main-line record over caller-owned rows (the row pointer sits at an
// unaligned offset of the packed record).
struct TSyu {
    // The record is kept apart from its rows so that Point can give it a count that does not match
    // them. Zeroing it leaves the row pointer null until Point is called.
    TTeskSYU syu{};
    std::vector<TTeskSYU_DATA> rows;
    // Copies the pointer byte by byte, because forming an aligned pointer to the packed field and
    // writing through it would be undefined. The record only borrows the rows: resizing the vector
    // afterwards may move them and leave a stale pointer, so the rows must be sized first. nn is
    // stored as given, so a test can promise rows that are not there.
    void Point(std::int32_t nn, TTeskSYU_DATA* p) {
        syu.nn = nn;
        std::memcpy(reinterpret_cast<char*>(&syu) + offsetof(TTeskSYU, data), &p, sizeof p);
    }
};

// The counterpart of TSyu for offset blocks, with the same rules: size the items before Point,
// keep them alive during the call, and expect NN to be taken as given.
struct THeiBlock {
    TTeskHEI_BLOCK blk{};
    std::vector<TTeskHEI_DATA> items;
    void Point(std::int32_t nn, TTeskHEI_DATA* p) {
        blk.NN = nn;
        std::memcpy(reinterpret_cast<char*>(&blk) + offsetof(TTeskHEI_BLOCK, DATA), &p, sizeof p);
    }
};

// Builds a main line of up to six rows, partly consistent and partly random, with an optional
// offset block, and runs it through the four drawing entries. The consistent part matters, since a
// purely random chain would mostly be dropped before any curve is sampled.
TEST_F(Robustness, MainLinesTakeAnyRowsAndOffsetBlocks) {
    TFuzz f(16);
    for (int round = 0; round < kRounds; ++round) {
        RandomContext(f);
        if (f.Coin()) {
            mgrSetVVSize(&ctl, 250, 200);
            mgrSetScale(&ctl, 1000);
        }
        TSyu s;
        const std::size_t nRows = f.Int(0, 6);
        s.rows.resize(nRows);
        double sta = f.Coin() ? 0 : f.Short();
        for (std::size_t k = 0; k < nRows; ++k) {
            TTeskSYU_DATA& r = s.rows[k];
            // Filling with 0x41 bytes gives the doubles a finite value of about 2.26 million, so
            // fields that maybe leaves alone are not all zero.
            std::memset(&r, f.Coin() ? 0 : 0x41, sizeof r);
            static const std::int32_t kCurves[] = {1, 2, 3, 4, 5, 6, 7, 8, 0xFFFF, 0, -1, 99};
            // Half the rows have type 1 and the rest draw from the list, which also holds 0, -1
            // and 99 beside the small codes and 0xFFFF.
            r.curve = f.Coin() ? 1 : kCurves[f.Int(0, std::size(kCurves) - 1)];
            r.len = f.Coin() ? f.Int(1, 300) : f.Short();
            r.sta = sta;
            // Half the time the next row starts where this one ends: a row at 0 with length 50
            // puts the next one at 50. Otherwise the station jumps, which leaves gaps, overlaps or
            // stations that run backwards.
            sta = f.Coin() ? sta + r.len : f.Short();
            // The fields are unaligned in the packed row: set them by value.
            const auto maybe = [&](double v) { return f.Coin() ? f.Real() : v; };
            r.sr = maybe(r.sr);
            // Drawn with Short instead of maybe, since this value takes part in how finely a curve
            // is sampled.
            r.para = f.Coin() ? f.Short() : r.para;
            r.er = maybe(r.er);
            r.x1 = maybe(r.x1);
            r.y1 = maybe(r.y1);
            r.s1 = maybe(r.s1);
            r.x2 = maybe(r.x2);
            r.y2 = maybe(r.y2);
            r.s2 = maybe(r.s2);
            r.xm1 = maybe(r.xm1);
            r.ym1 = maybe(r.ym1);
            r.xm2 = maybe(r.xm2);
            r.ym2 = maybe(r.ym2);
        }
        // Ends the chain with the code that also marks the last row in the nil argument test. Half
        // the chains lack it, so the entries cannot rely on finding it.
        if (nRows && f.Coin())
            s.rows.back().curve = 0xFFFF;
        s.syu.ssta = f.Coin() ? 0 : f.Short();
        // After the loop sta is the end of the last row if the stations ran on, so half the
        // records have an end that can agree with their rows.
        s.syu.esta = f.Coin() ? sta : f.Short();
        s.syu.curve = f.I32();
        s.syu.AxisType = f.I32();
        // In one round out of six the count is -1 to -3 although the pointer may be valid. It is
        // never larger than the number of rows, which the entries would have no means of noticing.
        const std::int32_t nn =
            f.Int(0, 5) == 0 ? -static_cast<std::int32_t>(f.Int(1, 3)) : static_cast<std::int32_t>(nRows);
        s.Point(nn, nRows ? s.rows.data() : nullptr);

        THeiBlock h;
        const std::size_t nItems = f.Int(0, 4);
        h.items.resize(nItems);
        for (auto& d : h.items) {
            d.mode = f.I32();
            d.lsta1 = f.Real();
            d.lsta2 = f.Real();
            d.d1 = f.Real();
            d.d2 = f.Real();
        }
        h.blk.Flg = f.I32();
        h.blk.Ssta = f.Real();
        h.blk.Esta = f.Real();
        h.Point(f.Int(0, 5) == 0 ? -1 : static_cast<std::int32_t>(nItems), nItems ? h.items.data() : nullptr);
        const TTeskHEI_BLOCK* hei = f.Coin() ? &h.blk : nullptr;

        // The two stations are independent, so the range may be reversed, empty, outside the line
        // or not a number.
        const double a = f.Short(), b = f.Short();
        // No result is compared for these four; the round passes if they return and the plain line
        // still comes out afterwards.
        mgrSyuLineEx(&ctl, &s.syu, hei, a, b, f.I32());
        mgrSyuLine(&ctl, &s.syu, hei, a, b);
        mgrSyuLineR(&ctl, &s.syu, hei, a, b, f.I32());
        mgrArrowSyuLineR(&ctl, &s.syu, hei, a, b, f.I32());
        ExpectUsable("main lines");
    }
}

// ---- the device layer and the object cache

TEST_F(Robustness, DeviceCallsTakeAnyIntegersAndOrigin) {
    TFuzz f(17);
    for (int round = 0; round < kRounds; ++round) {
        // This test calls the device layer directly and leaves the context alone, so the origin is
        // the only setting it scrambles. ExpectUsable puts it back at the end of the round.
        mgrSetMgrOrg(f.I32(), f.I32());
        std::int32_t v[8];
        for (auto& k : v)
            k = f.I32();
        gdi::TGdiPoint prev{};
        (void)mgdiMoveToEx(&dev, v[0], v[1], f.Coin() ? &prev : nullptr);
        (void)mgdiLineTo(&dev, v[2], v[3]);
        (void)mgdiArc(&dev, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        (void)mgdiPie(&dev, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        (void)mgdiEllipse(&dev, v[0], v[1], v[2], v[3]);
        (void)mgdiEllipse2(&dev, v[4], v[5], v[6], v[7]);
        (void)mgdiRectangle(&dev, v[0], v[1], v[2], v[3]);
        (void)mgdiRoundRect(&dev, v[0], v[1], v[2], v[3], v[4], v[5]);
        const TMgrRect rc{v[0], v[1], v[2], v[3]};
        (void)mgdiFrameRect(&dev, &rc, nullptr);
        std::vector<gdi::TGdiPoint> pts(f.Int(0, 6));
        for (auto& p : pts)
            p = {f.I32(), f.I32()};
        // Either the true number of points or 0 to -3. A count above the vector's size is left out
        // on purpose, because the callee would read past the end with no way to know.
        const std::int32_t n =
            f.Coin() ? static_cast<std::int32_t>(pts.size()) : -static_cast<std::int32_t>(f.Int(0, 3));
        (void)mgdiPolyline(&dev, pts.data(), n);
        (void)mgdiPolygon(&dev, pts.data(), n);
        // A region that is returned belongs to the caller and must be released; null means none
        // was made, which random counts often cause.
        if (auto* rgn = mgdiCreatePolygonRgn(pts.data(), n, f.I32()))
            rgn->Release();
        const std::u16string w = f.Wide(30);
        const std::string a = f.Ansi(30);
        // One array serves both the wide and the byte calls, so it has to be as long as the longer
        // count; the sum covers both. The extra element keeps it non-empty when both texts are
        // empty.
        std::vector<std::int32_t> dx(w.size() + a.size() + 1);
        for (auto& d : dx)
            d = f.I32();
        // The counts leave out the terminating NUL. For the byte text this is the number of bytes,
        // not of characters.
        const auto cw = static_cast<std::uint32_t>(w.size()), ca = static_cast<std::uint32_t>(a.size());
        (void)mgdiExtTextOut(&dev, v[0], v[1], f.U32(), f.Coin() ? &rc : nullptr, w.c_str(), cw,
                             f.Coin() ? dx.data() : nullptr);
        (void)mgdiExtTextOutW(&dev, v[2], v[3], f.U32(), f.Coin() ? &rc : nullptr, w.c_str(), cw,
                              f.Coin() ? dx.data() : nullptr);
        (void)mgdiExtTextOutA(&dev, v[4], v[5], f.U32(), f.Coin() ? &rc : nullptr, a.c_str(), ca,
                              f.Coin() ? dx.data() : nullptr);
        // A copy, because mgdiDrawText takes the rectangle through a non-const pointer while rc is
        // const.
        TMgrRect box = rc;
        (void)mgdiDrawText(&dev, w.c_str(), f.Coin() ? -1 : static_cast<std::int32_t>(w.size()), &box,
                           f.U32());
        std::int32_t ox = 0, oy = 0;
        mgrGetMgrOrg(&ox, &oy);

        (void)GetMgrStockPen(f.I32(), f.U32());
        gdi::TLogFontA lf{};
        lf.lfHeight = f.I32();
        lf.lfWidth = f.I32();
        lf.lfEscapement = f.I32();
        lf.lfWeight = f.I32();
        lf.lfCharSet = static_cast<std::uint8_t>(f.U32());
        const std::string face = f.Ansi(40);
        // The copy is limited to the field. A name that reaches the limit leaves no NUL in it, so
        // GetMgrStockFont has to bound its own reading.
        std::memcpy(lf.lfFaceName, face.data(), std::min(face.size(), sizeof(lf.lfFaceName)));
        (void)GetMgrStockFont(&lf);
        ExpectUsable("device calls");
    }
}

// The advance of a double-byte character is the sum of its bytes' advances;
// two advances near the int limit saturate instead of overflowing.
TEST_F(Robustness, AnsiTextAdvancesSaturate) {
    // The literal is split because A is a hexadecimal digit: written in one piece, the escape
    // would read on and take the A into its value.
    const char text[] = "\x82\xA0"
                        "A";
    // Lead and trail are the advances given for the two bytes of the first character, and expected
    // is what the device should receive for it. INT32_MAX twice stops at INT32_MAX, INT32_MAX with
    // INT32_MIN gives -1 with no saturation, and 3 with 4 gives 7.
    struct Case {
        std::int32_t lead, trail, single;
        std::int32_t expected;
    } cases[] = {
        {INT32_MAX, INT32_MAX, 5, INT32_MAX},
        {INT32_MIN, INT32_MIN, 5, INT32_MIN},
        {INT32_MAX, INT32_MIN, 5, -1},
        {3, 4, 5, 7},
    };
    for (const Case& k : cases) {
        // Leaves only this case's record, so the size check below counts a single call.
        dev.Clear();
        const std::int32_t dx[3] = {k.lead, k.trail, k.single};
        // The count is 3 bytes, and so is the number of advances. The device layer reports success
        // as 1, not as -1 like the context entries.
        EXPECT_EQ(mgdiExtTextOutA(&dev, 10, 20, 0, nullptr, text, 3, dx), 1);
        const auto t = dev.Find(gdi::EGdiOp::TextOut);
        ASSERT_EQ(t.size(), 1u);
        // Three bytes become two characters, so the advances must shrink from three to two as
        // well. If they were not merged, the A would be given the trail byte's advance.
        ASSERT_EQ(t[0]->text.size(), 2u);
        ASSERT_EQ(t[0]->dx.size(), 2u);
        EXPECT_EQ(t[0]->dx[0], k.expected);
        EXPECT_EQ(t[0]->dx[1], k.single);
    }
}

// ---- nil pointers, one at a time

TEST_F(Robustness, NilContextIsRejectedByEveryExport) {
    // The other arguments are made valid where an entry needs them, so a 0 can be put down to the
    // missing context.
    const TMgrPointX pts[3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    TLINEPTN pat{};
    pat.nCnt = -1;
    double d = 0;
    std::int32_t i = 0;
    // Starts with non-zero values so that the checks further down can tell a cleared rectangle
    // from an untouched one.
    TMgrRect r{1, 2, 3, 4};
    TSENKEId e{};
    e.mode = 1;
    e.len = 10;
    TText_Struct t{};
    std::strcpy(t.str, "A");
    const TMgrPolyLine outer{3, const_cast<TMgrPointX*>(pts)};
    // The calls run in the order written, and the index in a failure message counts from 0: #0 is
    // mgrInit and #1 is mgrSetVVPort. New entries are best added at the end so that the known
    // numbers stay.
    const std::int32_t results[] = {
        mgrInit(nullptr, &dev),
        mgrSetVVPort(nullptr, 1, 1),
        mgrSetVPort(nullptr, 0, 0, 1, 1),
        mgrSetVVSize(nullptr, 1, 1),
        mgrSetScale(nullptr, 1),
        mgrSetV0Point(nullptr, 0, 0, 0, 0, 0),
        mgrSetAxis(nullptr, 0),
        mgrSetVVMargin(nullptr, 0, 0, 0, 0),
        mgrSetVVRect(&r, nullptr),
        mgrConvAxis_zmath(nullptr, 0, 0, &d, &d),
        mgrConvAxis_zcivil(nullptr, 0, 0, &d, &d),
        mgrConvAxis(nullptr, 0, 0, &d, &d),
        mgrConvAxis1(nullptr, 0, 0, &i, &i),
        mgrConvAxis2_zmath(nullptr, 0, 0, &d, &d),
        mgrConvAxis2_zcivil(nullptr, 0, 0, &d, &d),
        mgrConvAxis2(nullptr, 0, 0, &d, &d),
        mgrLimInit(nullptr),
        mgrLimPoint(nullptr, 0, 0),
        mgrLimRect(nullptr, 0, 0, 1, 1),
        mgrLimLine(nullptr, 0, 0, 1, 1),
        mgrLimCircle(nullptr, 0, 0, 1, 0, 1),
        mgrLimEllipse(nullptr, 0, 0, 1, 1, 0, 1, 0),
        mgrGetV0Axis(nullptr, &d, &d),
        mgrSetPen(nullptr, 1, 0),
        mgrSetColor(nullptr, 0),
        mgrSetTextColor(nullptr, 0),
        mgrSetBkColor(nullptr, 0),
        mgrLineStyle(nullptr, 1, 1, 1, 1),
        mgrSXFLineStyle(nullptr, 0, 0, nullptr),
        mgrLine(nullptr, 0, 0, 1, 1),
        mgrLine_pix(nullptr, 0, 0, 1, 1),
        mgrLine2(nullptr, 0, 0, 0),
        mgrLine2h(nullptr, 0, 0, 0),
        mgrPolyline(nullptr, 3, pts),
        mgrPolyline_Ptn(nullptr, 3, pts, &pat, 0),
        mgrPolygon(nullptr, 3, pts),
        mgrPolygon_Ptn(nullptr, 3, pts, &pat),
        mgrOrvLine(nullptr, 1, 0, 0, 0, 0, 10, 0, 0, 0),
        mgrOrvArLine(nullptr, 1, 0, 0, 0, 0, 10, 0, 0, 0),
        mgrOrvLine2(nullptr, &e, nullptr),
        mgrOrvLine2r(nullptr, &e, nullptr, 0, 10),
        mgrLimOrvLine(nullptr, 1, 0, 0, 0, 0, 10, 0, 0, 0),
        mgrLimOrvLine2(nullptr, &e, nullptr),
        mgrPolygon_Fill(nullptr, 3, pts),
        mgrPolygon_Fill2(nullptr, &outer, 0, nullptr),
        mgrRect(nullptr, 0, 0, 1, 1),
        mgrVCls(nullptr),
        mgrPointZ(nullptr, 0, 0),
        mgrCircle(nullptr, 0, 0, 1, 0, 1, 0),
        mgrPset(nullptr, 0, 0),
        mgrPlotPoint(nullptr, 0, 0, 1, 1),
        mgrEllipse(nullptr, 0, 0, 1, 1, 0, 1, 0, 0),
        mgrPrintStyle(nullptr, "A", 1, 0),
        mgrPrintStyleA(nullptr, "A", 1, 0),
        mgrPrintStyleW(nullptr, u"A", 1, 0),
        mgrPrintAngle(nullptr, 0),
        mgrSetStrBase(nullptr, 12),
        mgrSetStrHeightMode(nullptr, 0),
        mgrPrint(nullptr, 0, 0, "A"),
        mgrPrintA(nullptr, 0, 0, "A"),
        mgrPrintW(nullptr, 0, 0, u"A"),
        mgrArrowSize(nullptr, 1, 30, 1, 1),
        mgrArrowLine(nullptr, 0, 0, 1, 1),
        mgrLineString(nullptr, 0, 0, 1, 1, 0, "A"),
        mgrLineStringA(nullptr, 0, 0, 1, 1, 0, "A"),
        mgrLineStringW(nullptr, 0, 0, 1, 1, 0, u"A"),
        mgrArrowLineString(nullptr, 0, 0, 1, 1, 0, "A"),
        mgrArrowLineStringA(nullptr, 0, 0, 1, 1, 0, "A"),
        mgrArrowLineStringW(nullptr, 0, 0, 1, 1, 0, u"A"),
        mgrSxfPrint(nullptr, &t),
    };
    for (std::size_t k = 0; k < std::size(results); ++k)
        EXPECT_EQ(results[k], 0) << "export #" << k;
    // This one returns a scale denominator, for which 0 would be unusable as a divisor, so it must
    // answer at least 1 even without a context.
    EXPECT_GE(mgrGetLimScale(nullptr), 1);
    // mgrSetVVRect returned 0 for the nil context above but still has to empty the rectangle, so a
    // caller that ignores the result does not use old corners.
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 0);
    mgrSyuLineEx(nullptr, nullptr, nullptr, 0, 1, 7);
    mgrSyuLine(nullptr, nullptr, nullptr, 0, 1);
    mgrSyuLineR(nullptr, nullptr, nullptr, 0, 1, 1);
    mgrArrowSyuLineR(nullptr, nullptr, nullptr, 0, 1, 1);
    EXPECT_TRUE(dev.Records().empty());
}

// Each pointer argument other than the context nil, in drawing and in
// extent mode: rejected (0) or ignored, never followed.
TEST_F(Robustness, NilArgumentsAreRejectedOneAtATime) {
    const TMgrPointX pts[3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    TLINEPTN pat{};
    pat.nCnt = -1;
    TSENKEId e{};
    e.mode = 1;
    e.len = 10;
    const TMgrPolyLine outer{3, const_cast<TMgrPointX*>(pts)};
    // Promises three points with a null pointer, so trusting the count alone would follow the
    // null.
    const TMgrPolyLine nilOuter{3, nullptr};
    const TMgrPolyLine nilHole{3, nullptr};
    for (const int extent : {0, 1}) {
        // The flag selects a different path through the same entries, so each null check has to
        // hold on both. The text in when tells which pass failed.
        ctl.nModeFlag = extent;
        const char* when = extent ? "extent mode" : "drawing";
        EXPECT_EQ(mgrPolyline(&ctl, 3, nullptr), 0) << when;
        EXPECT_EQ(mgrPolyline_Ptn(&ctl, 3, nullptr, &pat, 0), 0) << when;
        EXPECT_EQ(mgrPolygon(&ctl, 3, nullptr), 0) << when;
        EXPECT_EQ(mgrPolygon_Ptn(&ctl, 3, nullptr, &pat), 0) << when;
        EXPECT_EQ(mgrPolygon_Fill(&ctl, 3, nullptr), -1) << when; // no points: nothing to fill
        EXPECT_EQ(mgrPolygon_Fill2(&ctl, nullptr, 0, nullptr), 0) << when;
        EXPECT_EQ(mgrPolygon_Fill2(&ctl, &nilOuter, 0, nullptr), 0) << when;
        EXPECT_TRUE(Documented(mgrPolygon_Fill2(&ctl, &outer, 1, nullptr))) << when;
        EXPECT_TRUE(Documented(mgrPolygon_Fill2(&ctl, &outer, 1, &nilHole))) << when;
        EXPECT_EQ(mgrOrvLine2(&ctl, nullptr, nullptr), 0) << when;
        EXPECT_EQ(mgrOrvLine2r(&ctl, nullptr, nullptr, 0, 10), 0) << when;
        EXPECT_EQ(mgrLimOrvLine2(&ctl, nullptr, nullptr), -1) << when; // a nil element counts as none
        // From here on, Documented marks cases where either answer is acceptable for a missing
        // name, text, pattern or hole; only the bare printing entries must return exactly 0.
        EXPECT_TRUE(Documented(mgrPrintStyle(&ctl, nullptr, 1, 0))) << when;
        EXPECT_TRUE(Documented(mgrPrintStyleA(&ctl, nullptr, 1, 0))) << when;
        EXPECT_TRUE(Documented(mgrPrintStyleW(&ctl, nullptr, 1, 0))) << when;
        EXPECT_EQ(mgrPrint(&ctl, 0, 0, nullptr), 0) << when;
        EXPECT_EQ(mgrPrintA(&ctl, 0, 0, nullptr), 0) << when;
        EXPECT_EQ(mgrPrintW(&ctl, 0, 0, nullptr), 0) << when;
        EXPECT_TRUE(Documented(mgrLineString(&ctl, 0, 0, 1, 1, 0, nullptr))) << when;
        EXPECT_TRUE(Documented(mgrLineStringA(&ctl, 0, 0, 1, 1, 0, nullptr))) << when;
        EXPECT_TRUE(Documented(mgrLineStringW(&ctl, 0, 0, 1, 1, 0, nullptr))) << when;
        EXPECT_TRUE(Documented(mgrArrowLineString(&ctl, 0, 0, 1, 1, 0, nullptr))) << when;
        EXPECT_TRUE(Documented(mgrArrowLineStringA(&ctl, 0, 0, 1, 1, 0, nullptr))) << when;
        EXPECT_TRUE(Documented(mgrArrowLineStringW(&ctl, 0, 0, 1, 1, 0, nullptr))) << when;
        EXPECT_EQ(mgrSxfPrint(&ctl, nullptr), 0) << when;
        EXPECT_TRUE(Documented(mgrSXFLineStyle(&ctl, 1, 3, nullptr))) << when;
        EXPECT_TRUE(Documented(mgrPolyline_Ptn(&ctl, 3, pts, nullptr, 0))) << when;
        EXPECT_TRUE(Documented(mgrPolygon_Ptn(&ctl, 3, pts, nullptr))) << when;
        EXPECT_TRUE(Documented(mgrOrvLine2(&ctl, &e, nullptr))) << when;
        double d = 0;
        // The outputs are optional: a null one is skipped and the conversion still counts as done.
        // The mgrConvAxis2 call mixes a null with a valid pointer, so each has to be tested by
        // itself.
        EXPECT_EQ(mgrConvAxis(&ctl, 0, 0, nullptr, nullptr), -1) << when;
        EXPECT_EQ(mgrConvAxis1(&ctl, 0, 0, nullptr, nullptr), -1) << when;
        EXPECT_EQ(mgrConvAxis2(&ctl, 0, 0, nullptr, &d), -1) << when;
        EXPECT_TRUE(Documented(mgrGetV0Axis(&ctl, nullptr, nullptr))) << when;
        EXPECT_EQ(mgrSetVVRect(nullptr, &ctl), 0) << when;

        // A small valid line: the first row has type 1 and runs from station 0 over length 10 to x
        // = 10, and the closing row sits at station 10. The fields not set here are zero, because
        // resize value-initialises the rows.
        TSyu s;
        s.rows.resize(2);
        s.rows[0].curve = 1;
        s.rows[0].len = 10;
        s.rows[0].x2 = 10;
        s.rows[1].sta = 10;
        s.rows[1].curve = 0xFFFF;
        s.rows[1].x1 = s.rows[1].x2 = 10;
        s.syu.esta = 10;
        s.Point(2, nullptr); // rows promised, none given
        mgrSyuLineEx(&ctl, &s.syu, nullptr, 0, 10, 7);
        mgrSyuLineEx(&ctl, nullptr, nullptr, 0, 10, 7);
        // Puts the real rows back so that the offset block is the only faulty part in the calls
        // that follow.
        s.Point(2, s.rows.data());
        THeiBlock h;
        h.Point(3, nullptr); // items promised, none given
        mgrSyuLineEx(&ctl, &s.syu, &h.blk, 0, 10, 7);
        mgrSyuLine(&ctl, &s.syu, &h.blk, 0, 10);
    }
    mgrGetMgrOrg(nullptr, nullptr);
    mgrGetClipRect(nullptr);
    (void)GetMgrStockFont(nullptr);
    EXPECT_EQ(mgdiFrameRect(&dev, nullptr, nullptr), 0);
    EXPECT_EQ(mgdiPolyline(&dev, nullptr, 3), 0);
    EXPECT_EQ(mgdiPolygon(&dev, nullptr, 3), 0);
    EXPECT_EQ(mgdiCreatePolygonRgn(nullptr, 3, 1), nullptr);
    EXPECT_EQ(mgdiExtTextOutW(&dev, 0, 0, 0, nullptr, nullptr, 3, nullptr), 0);
    EXPECT_EQ(mgdiExtTextOutA(&dev, 0, 0, 0, nullptr, nullptr, 3, nullptr), 0);
    EXPECT_EQ(mgdiExtTextOut(&dev, 0, 0, 0, nullptr, nullptr, 3, nullptr), 0);
    // A valid box, so that the first call fails for its text alone and the second for its missing
    // box alone.
    TMgrRect box{0, 0, 100, 100};
    EXPECT_EQ(mgdiDrawText(&dev, nullptr, 3, &box, 0), 0);
    EXPECT_EQ(mgdiDrawText(&dev, u"A", 1, nullptr, 0), 0);
    // A nil device: nothing to draw on.
    EXPECT_EQ(mgdiLineTo(nullptr, 1, 1), 0);
    EXPECT_EQ(mgdiRectangle(nullptr, 0, 0, 1, 1), 0);
    EXPECT_EQ(mgdiPolyline(nullptr, nullptr, 0), 0);
    // The loop ends with extent mode on; ExpectUsable turns it off again before it draws.
    ExpectUsable("nil arguments");
}

// A context on a nil device draws nothing and still answers.
TEST_F(Robustness, ContextWithoutDeviceDrawsNothing) {
    // A context of its own, since the fixture's ctl is already bound to dev. Dev is never attached
    // to c, so a record on it would mean that something was drawn through another context's
    // device.
    TMgrCtrl c{};
    ASSERT_EQ(mgrInit(&c, nullptr), -1);
    mgrSetVVPort(&c, 1000, 800);
    mgrSetVVSize(&c, 250, 200);
    mgrSetScale(&c, 1000);
    const TMgrPointX pts[3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    // A missing device is not a failure: the line and the polyline still report -1.
    EXPECT_EQ(mgrLine(&c, 0, 0, 10, 10), -1);
    EXPECT_EQ(mgrPolyline(&c, 3, pts), -1);
    EXPECT_TRUE(Documented(mgrPolygon_Fill(&c, 3, pts)));
    EXPECT_TRUE(Documented(mgrCircle(&c, 0, 0, 10, 0, 6, 1)));
    EXPECT_TRUE(Documented(mgrPrint(&c, 0, 0, "A")));
    EXPECT_TRUE(Documented(mgrVCls(&c)));
    EXPECT_TRUE(dev.Records().empty());
}

// A device that fails while drawing (a lost printer, a full metafile, a
// buffer that cannot be had).
class TFailingDevice : public gdi::TRecordingDevice {
public:
    explicit TFailingDevice(bool outOfMemory) : TRecordingDevice(1000, 800), FOutOfMemory(outOfMemory) {}

protected:
    // These three hooks cover lines, polylines and polygons, and none of them calls the base, so
    // the drawing ends with the exception.
    void DoLine(gdi::TGdiPoint, gdi::TGdiPoint) override { Fail(); }
    void DoPolyline(const gdi::TGdiPoint*, int) override { Fail(); }
    void DoPolygon(const gdi::TGdiPoint*, int) override { Fail(); }

private:
    // Throws one of two unrelated kinds, so the library's boundary has to handle the standard
    // exception as well as its own. The test expects a different message for each.
    void Fail() const {
        if (FOutOfMemory)
            throw std::bad_alloc();
        throw EKelError("device lost");
    }
    bool FOutOfMemory;
};

// What a device throws stays inside the library: the entry returns its
// failure value and the reason is kept as the thread's last error, which the
// next entry that succeeds clears.
TEST_F(Robustness, DeviceFailuresComeBackAsFailureValuesWithTheReason) {
    const TMgrPointX pts[3] = {{10, 10, 0}, {50, 10, 0}, {50, 60, 0}};
    // Lambdas without captures convert to plain function pointers, which gives entries with
    // different parameters one common signature. The last one takes the device from the context,
    // so swapping vphDC redirects it too.
    const struct {
        const char* name;
        std::int32_t (*draw)(TMgrCtrl*, const TMgrPointX*);
    } entries[] = {
        {"mgrLine",
         [](TMgrCtrl* c, const TMgrPointX* p) { return mgrLine(c, p[0].X, p[0].Y, p[1].X, p[1].Y); }},
        {"mgrPolyline", [](TMgrCtrl* c, const TMgrPointX* p) { return mgrPolyline(c, 3, p); }},
        {"mgrRect",
         [](TMgrCtrl* c, const TMgrPointX* p) { return mgrRect(c, p[0].X, p[0].Y, p[2].X, p[2].Y); }},
        {"mgrPolygon_Fill", [](TMgrCtrl* c, const TMgrPointX* p) { return mgrPolygon_Fill(c, 3, p); }},
        {"mgdiLineTo", [](TMgrCtrl* c, const TMgrPointX*) { return mgdiLineTo(c->vphDC, 40, 40); }},
    };
    for (bool outOfMemory : {false, true}) {
        TFailingDevice failing(outOfMemory);
        for (const auto& e : entries) {
            SCOPED_TRACE(std::string(e.name) + (outOfMemory ? " out of memory" : " device lost"));
            // The good device comes back first so that the pen call succeeds and clears the reason
            // left by the previous entry. Without this, the message check below could pass on an
            // old text.
            ctl.vphDC = &dev;
            ASSERT_EQ(mgrSetPen(&ctl, 1, 0), -1);
            EXPECT_TRUE(LastErrorMessage().empty());
            // Only the drawing call runs on the failing device. The message has to be read before
            // another entry is called, since a success would clear it.
            ctl.vphDC = &failing;
            EXPECT_EQ(e.draw(&ctl, pts), 0);
            EXPECT_EQ(LastErrorMessage(), outOfMemory ? "out of memory" : "device lost");
        }
    }
    // The failing devices are local to the loop and are gone by now, so ctl must be pointed at a
    // living device before it is used again. The line that follows shows that the context recovers
    // and that success clears the last reason.
    ctl.vphDC = &dev;
    EXPECT_EQ(mgrLine(&ctl, 10, 10, 50, 10), -1);
    EXPECT_TRUE(LastErrorMessage().empty());
}

} // namespace
} // namespace kel::test
