/*
 * Checks how arrow and railway dimension records are compared, filled and exchanged with their
 * binary stream form. Streams are built field by field with ByteWriter or inspected at fixed byte
 * offsets, so a moved or resized field fails a test. The route dimension nests the railway block
 * behind a byte count and ends in two counted texts, which the caller frees with FreeString after
 * a read.
 */
#include "engine/drawing/BrelArrow.h"

#include "DrawingTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace kel;
using namespace kel::test;

TEST(ArrowState, StoredFormNormalisesPatternAndWing) {
    ByteWriter w;
    // Pattern 7 and wing 9 are out of range; reading turns them into apNormal and awBoth instead
    // of failing, and the three doubles pass through unchanged.
    w.i8(7).i8(9).f64(1.5).f64(0.25).f64(30);
    TMemoryStream m = StreamOf(w.bytes());
    TBrelArrowState a;
    a.ReadStm(m);
    EXPECT_EQ(+a.nPtn, apNormal);
    EXPECT_EQ(+a.lFlg, awBoth);
    EXPECT_EQ(a.Width(), 1.5);
    EXPECT_EQ(a.Dist(), 0.25);
    EXPECT_EQ(a.Angle(), 30);

    TBrelArrowState b;
    EXPECT_EQ(b.SetData(awLBottom, 2, 45, apClose, 0.5), apClose);
    const Bytes bytes = WriteToBytes(b);
    // Two one-byte fields and three doubles: 2 + 3 * 8 = 26. The width fills bytes 2 to 9, so the
    // distance starts at 10 and the angle at 18.
    ASSERT_EQ(bytes.size(), 26u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 5);
    double d;
    std::memcpy(&d, bytes.data() + 10, 8);
    EXPECT_EQ(d, 0.5); // distance before angle
    std::memcpy(&d, bytes.data() + 18, 8);
    EXPECT_EQ(d, 45);
    TruncationAndMutation(bytes, [](TStream& s) {
        TBrelArrowState x;
        x.ReadStm(s);
        EXPECT_LE(+x.nPtn, 1);
        EXPECT_LE(+x.lFlg, 5);
    });
}

TEST(ArrowState, SameComparesExactly) {
    TBrelArrowState a, b;
    a.SetData(awTop, 0.0, 30, apNormal, 1);
    // Negative zero equals zero as a number but differs in its bits, so Same has to compare
    // values, not memory.
    b.SetData(awTop, -0.0, 30, apNormal, 1);
    EXPECT_TRUE(TBrelArrowState::Same(a, b));
    b.FdAngle = std::nextafter(30.0, 31.0);
    EXPECT_FALSE(TBrelArrowState::Same(a, b));
    b = a;
    b.FdWidth = NAN;
    // NaN is unequal even to itself, so a state with a NaN width does not match its own copy.
    EXPECT_FALSE(TBrelArrowState::Same(b, b));
    b = a;
    b.lFlg = awBoth;
    EXPECT_FALSE(TBrelArrowState::Same(a, b));
}

TEST(RailRoadInfo, ArrowDataAndStoredForm) {
    TRouteDim_RailRoadInfo r{};
    r.SetArrowDataHypotLen(2, 60, 5, 7);
    // The width is the hypotenuse times the cosine of the angle: 2 * cos 60° = 1, up to rounding.
    EXPECT_NEAR(r.ArWidth(), 1.0, 1e-12);
    EXPECT_EQ(r.ArAngle(), 60);
    EXPECT_EQ(r.ArInterval(), 5);
    EXPECT_EQ(r.ArLeaderLen(), 7);
    r.HataTxtMode = 3;
    r.ArrMode = 2;
    const Bytes b = WriteToBytes(r);
    // Three single bytes, four doubles and a closing byte: 3 + 32 + 1 = 36. The angle follows the
    // width, at 3 + 8 = 11.
    ASSERT_EQ(b.size(), 36u);
    EXPECT_EQ(b[2], 2);
    EXPECT_EQ(b[35], 3);
    double v;
    std::memcpy(&v, b.data() + 11, 8);
    EXPECT_EQ(v, 60);
}

namespace {

Bytes RouteDimBytes(int railBlockExtra, const char* s1, const char* s2) {
    ByteWriter w;
    w.i32(4).f64(120.5).i32(1).i32(2);
    for (double d : {10.0, 20.0, 3.0, -1.5, 0.5, 500.0})
        w.f64(d);
    // The count covers the railway block alone; ssFlg and the texts come after it, so a reader
    // must honour the count to find them.
    w.u32(36 + railBlockExtra);
    w.i8(1).i8(2).i8(3).f64(1.5).f64(30).f64(10).f64(4.5).i8(6);
    w.zeros(railBlockExtra);
    w.i32(0x55);
    w.u32(static_cast<uint32_t>(std::strlen(s1))).str(s1, std::strlen(s1));
    w.u32(static_cast<uint32_t>(std::strlen(s2))).str(s2, std::strlen(s2));
    return w.bytes();
}

} // namespace

TEST(RouteDim, StoredFormByHand) {
    const Bytes golden = RouteDimBytes(0, "No.1", "");
    TMemoryStream m = StreamOf(golden);
    TRouteDim r;
    r.ReadStm(m);
    EXPECT_EQ(+r.nKno, 4);
    EXPECT_EQ(+r.dSta, 120.5);
    EXPECT_EQ(+r.nAttr2[1], 2);
    EXPECT_EQ(+r.dSc, 500);
    EXPECT_EQ(+r.RRInfo.nArrowType, 2);
    EXPECT_EQ(+r.RRInfo.FdArLeaderLen, 4.5);
    EXPECT_EQ(+r.ssFlg, 0x55);
    EXPECT_STREQ(+r.szStr1, "No.1");
    EXPECT_STREQ(+r.szStr2, "");
    EXPECT_EQ(WriteToBytes(r), golden);
    r.FreeString();

    // A later writer's longer railway block: its 36 bytes are read, the rest skipped.
    TMemoryStream later = StreamOf(RouteDimBytes(8, "A", "BC"));
    r.ReadStm(later);
    EXPECT_EQ(+r.RRInfo.HataTxtMode, 6);
    EXPECT_EQ(+r.ssFlg, 0x55);
    EXPECT_STREQ(+r.szStr2, "BC");
    r.FreeString();

    // Empty texts are stored as two zero byte counts.
    TRouteDim e;
    const Bytes eb = WriteToBytes(e);
    ASSERT_EQ(eb.size(), 4u + 8 + 8 + 48 + 4 + 36 + 4 + 4 + 4);
    EXPECT_EQ(std::vector<uint8_t>(eb.end() - 8, eb.end()), std::vector<uint8_t>(8, 0));

    TruncationAndMutation(golden, [](TStream& s) {
        TRouteDim x;
        x.ReadStm(s);
        x.FreeString();
    });
}
