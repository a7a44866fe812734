/*
 * Checks the earthwork records through their stream form, in which a version and a byte length
 * come ahead of the record bytes. Streams are built by hand or cut short to fix how a load treats
 * a record shorter, longer or older than the current one, and what a missing tail is filled with.
 * Other tests pin the default values, the display names and what SameData overlooks. Assign is
 * held to the result of a save followed by a load. A stream written by a test has to be rewound
 * with SetPosition(0) before it is loaded.
 */
#include "viewer/earthwork/AOEarth.h"

#include "core/base/Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kel {
namespace {

// The record takes 74 bytes, so a length of 60 stops 14 bytes short of its end and a length of 90
// carries 16 bytes too many.
TEST(AOEarthRecordsTest, ShortAndLongRecordsCopyWhatFits) {
    TAOERSlpData src;
    src.InitData(mkKiri);
    src.Data()->hWidth = 3;
    src.Data()->hSlp = 4;
    for (int32_t len : {60, 90}) {
        TMemoryStream s;
        WriteValue(s, int32_t{1});
        WriteValue(s, len);
        std::vector<uint8_t> b(static_cast<std::size_t>(len), 0);
        // The copy is bounded by the record size as well as by the buffer, otherwise the 90-byte
        // case would read past the end of src.
        std::memcpy(b.data(), src.Data(), std::min<std::size_t>(b.size(), sizeof(TAOERSlpData_Rec)));
        if (len > 74)
            std::memset(b.data() + 74, 0x77, static_cast<std::size_t>(len - 74));
        s.WriteBuffer(b.data(), len);
        s.SetPosition(0);
        TAOERSlpData r;
        r.LoadFromStream(s);
        // The 8 bytes are the version and the length. The reader has to consume the whole stated
        // length, surplus included, or whatever follows in a larger stream would be read from the
        // wrong place.
        EXPECT_EQ(s.Position(), 8 + len);
        const auto* raw = reinterpret_cast<const uint8_t*>(r.Data());
        if (len == 60) {
            for (int i = 60; i < 74; ++i)
                EXPECT_EQ(raw[i], 0) << i;
            // The unary plus passes a copy of the field's value, because gtest takes its arguments
            // by reference and a reference cannot bind to a field of a packed record.
            EXPECT_EQ(+r.Data()->nSlp, 1.0);
        } else {
            EXPECT_EQ(+r.Data()->hSlp, 4);
        }
    }
    // A record of no bytes reads as the cleared record.
    TMemoryStream empty;
    WriteValue(empty, int32_t{1});
    WriteValue(empty, int32_t{0});
    empty.SetPosition(0);
    TAOERSlpData e;
    // The record is filled first so that the zero slope below has to come from the load and not
    // from what the record started with.
    e.InitData(mkMori);
    e.LoadFromStream(empty);
    EXPECT_EQ(+e.Data()->nSlp, 0.0);
    // A length beyond the data is refused.
    TMemoryStream bad;
    WriteValue(bad, int32_t{1});
    WriteValue(bad, int32_t{1000});
    bad.SetPosition(0);
    TAOERSlpData r;
    EXPECT_THROW(r.LoadFromStream(bad), EReadError);
}

TEST(AOEarthRecordsTest, AVersionZeroTierMakesItsBermConsistent) {
    TAOERSlpData_Rec rec{};
    rec.kType = 1;
    rec.kWidth = 2;
    rec.kHeight = 0.5;
    TMemoryStream s;
    // Version 0 makes the load derive the berm slope in percent from height and width: 0.5 / 2 *
    // 100 = 25. The record itself holds kSlp 0.
    WriteValue(s, int32_t{0});
    WriteValue(s, int32_t{74});
    s.WriteBuffer(&rec, 74);
    s.SetPosition(0);
    TAOERSlpData r;
    r.LoadFromStream(s);
    EXPECT_DOUBLE_EQ(+r.Data()->kSlp, 25);
    TAOERSlpData z;
    // With no width there is nothing to divide by, so setting the type clears both the slope and
    // the height.
    z.Data()->kWidth = 0;
    z.Data()->kSlp = 5;
    z.Data()->kHeight = 1;
    z.SetkType(1);
    EXPECT_EQ(+z.Data()->kSlp, 0);
    EXPECT_EQ(+z.Data()->kHeight, 0);
}

TEST(AOEarthRecordsTest, AStreamEndingAfterTheThirdBlockGetsTheWallDefaults) {
    TAOEarth e;
    e.InitData(mkMori);
    e.WallEarth()->IsWall = true;
    e.WallEarth()->Height = 9;
    TMemoryStream s;
    e.SaveToStream(s);
    std::vector<uint8_t> b = s.Bytes();
    // Cutting 29 bytes takes the wall values off the end. The source had IsWall set and Height 9,
    // so false and 5.0 can only be defaults.
    b.resize(b.size() - 29);
    TMemoryStream t(b);
    TAOEarth r;
    r.LoadFromStream(t);
    EXPECT_FALSE(r.WallEarth()->IsWall);
    EXPECT_EQ(+r.WallEarth()->Slope, 0.5);
    EXPECT_EQ(+r.WallEarth()->Height, 5.0);
    EXPECT_EQ(+r.WallEarth()->Depth, 0.3);
    // The whole stream reads back to the same bytes.
    s.SetPosition(0);
    TAOEarth full;
    full.LoadFromStream(s);
    TMemoryStream again;
    full.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), s.Bytes());
    EXPECT_TRUE(full.SameData(e));
}

TEST(AOEarthRecordsTest, ACurbStreamEndingAfterItsRecordLeavesTheSecondSetZero) {
    TAOASC c;
    c.InitData(1);
    c.bkStr()->IsEnabled = true;
    c.bkStr()->dWidth[0] = 7;
    TMemoryStream s;
    c.SaveToStream(s);
    // Two 4-byte integers and the 255-byte record are kept; the second set, which follows them, is
    // cut off.
    std::vector<uint8_t> b(s.Bytes().begin(), s.Bytes().begin() + 4 + 4 + 255);
    TMemoryStream t(b);
    TAOASC r;
    r.LoadFromStream(t);
    EXPECT_FALSE(r.bkStr()->IsEnabled);
    EXPECT_EQ(+r.bkStr()->dWidth[0], 0);
    EXPECT_EQ(+r.Data()->dWidth[1], 0.08);
}

TEST(AOEarthRecordsTest, DefaultsNamesAndComparisons) {
    TAOEarth e;
    e.InitData(mkMori);
    EXPECT_EQ(+e.Hogo().Data()->dWidth, 0.75);
    EXPECT_EQ(e.ERSlpList().Count(), 1);
    EXPECT_EQ(+e.ERSlpList()[0].Data()->nSlp, 1.8);
    EXPECT_EQ(+e.EndOfEarth().Data()->dHeight, 1.2);
    e.ERSlpList()[e.ERSlpList().Add()].InitData(mkMori);
    e.ERSlpList()[1].Data()->nSlp = 2.0;
    // The tiers are listed in order, joined by a dash and with two decimals, while a tier's own
    // name shows one decimal.
    EXPECT_EQ(e.Name(), "盛1:1.80-1:2.00");
    EXPECT_EQ(e.ERSlpList()[0].Name(), "H=7.0, 1:n=1:1.8");
    TAOEarth k;
    k.InitData(mkKiri);
    k.ERSlpList().Clear();
    EXPECT_EQ(k.Name(), "切");

    TAOHogoWidth a, b;
    a.InitData(mkKiri);
    b.InitData(mkKiri);
    a.Name = "Strip";
    b.Name = "sTRIP";
    b.Data()->dShift = 3;
    // Names compare without regard to case, and the differing dShift does not count.
    EXPECT_TRUE(a.SameData(b));
    b.Name = "";
    EXPECT_FALSE(a.SameData(b));

    TAOERSlpList l1, l2;
    l1.InitData(mkKiri);
    l1.Add();
    l2.Assign(l1);
    // With AutoSlpMode 1 on both sides, a different RepeatIndex still compares as the same.
    l1.Data()->AutoSlpMode = l2.Data()->AutoSlpMode = 1;
    l1.Data()->RepeatIndex = 0;
    l2.Data()->RepeatIndex = 1;
    EXPECT_TRUE(l1.SameData(l2));
    l1.Data()->RepeatIndex = 0;
    // Swapping the two tiers moves RepeatIndex along with the tier it points at, from 0 to 1.
    l1.Exchange(0, 1);
    EXPECT_EQ(+l1.Data()->RepeatIndex, 1);
}

std::vector<std::uint8_t> Saved(const TAOEarth& e) {
    TMemoryStream m;
    e.SaveToStream(m);
    return m.Bytes();
}

// Assign copies what a save and a load of the stream form would: every
// saved byte (records, the name through UTF-16, the tiers) and nothing of
// the target's calculated lines; a target that held more tiers loses them.
TEST(AOEarthRecordsTest, AssignIsASaveAndLoadOfTheStreamForm) {
    std::vector<TAOEarth> from;
    for (std::int32_t mk : {mkMori, mkKiri, mkFlat}) {
        TAOEarth e;
        e.InitData(mk);
        // The copy is taken before the changes below, so each kind supplies one default source and
        // one with its options filled in.
        from.push_back(e);
        e.Hogo().Name = "小段\xff\xfe end"; // not UTF-8 at the middle
        e.Hogo().Data()->dShift = 0.25;
        e.Hogo().ASC().InitData(2);
        e.SetIsASC(true);
        e.Hogo().ASC().bkStr()->IsEnabled = true;
        e.Hogo().ASC().bkStr()->dR[9] = -3.5;
        e.SetIsRohai(true);
        for (int t = 0; t < 3; ++t) {
            TAOERSlpData& tier = e.ERSlpList()[e.ERSlpList().Add()];
            tier.InitData(mk);
            tier.Data()->nSlp = 1.2 + t;
            tier.Data()->kType = t;
        }
        e.ERSlpList().Data()->RepeatIndex = 2;
        e.SetIsEndOfEarth(true);
        e.EndOfEarth().Data()->kWidth = 0.5;
        e.WallEarth()->IsWall = true;
        e.WallEarth()->Depth = 4;
        from.push_back(e);
    }
    for (const TAOEarth& src : from)
        for (int start = 0; start < 2; ++start) {
            // Two alike targets with calculated lines of their own.
            TAOEarth viaAssign, viaStream;
            for (TAOEarth* t : {&viaAssign, &viaStream}) {
                t->InitData(start == 0 ? mkKiri : mkMori);
                // The second round adds four tiers to the default ones, so the target has surplus
                // tiers to lose.
                for (int k = 0; k < 4 * start; ++k)
                    t->ERSlpList().Add();
                t->Hogo().Name = "old";
                // Both targets get the same calculated edges, which the comparisons below expect
                // to come out alike after either route.
                t->CalcNrEdge(TPointX(1, 2, 3), 1.5, 0.25, 1);
            }
            viaAssign.Assign(src);
            TMemoryStream m;
            src.SaveToStream(m);
            m.SetPosition(0);
            viaStream.LoadFromStream(m);
            EXPECT_EQ(Saved(viaAssign), Saved(viaStream));
            EXPECT_EQ(Saved(viaAssign), Saved(src));
            EXPECT_EQ(viaAssign.Hogo().Name, viaStream.Hogo().Name);
            EXPECT_EQ(viaAssign.ERSlpList().Count(), src.ERSlpList().Count());
            EXPECT_EQ(std::memcmp(&viaAssign.NrEdge(), &viaStream.NrEdge(), sizeof(TPointX)), 0);
            EXPECT_EQ(std::memcmp(&viaAssign.FkEdge(), &viaStream.FkEdge(), sizeof(TPointX)), 0);
            EXPECT_EQ(viaAssign.FkSlp(), viaStream.FkSlp());
            EXPECT_EQ(viaAssign.FkDir(), viaStream.FkDir());
        }
    // Onto itself: the stream form's fields are kept.
    TAOEarth self = from.back();
    const auto before = Saved(self);
    // An Assign that cleared the target before reading the source would lose the tiers here.
    self.Assign(self);
    EXPECT_EQ(Saved(self), before);
}

TEST(AOEarthRecordsTest, ACurbOfAnUnknownTypeKeepsItsDimensions) {
    TAOASC c;
    c.InitData(2);
    c.Data()->ASCType = 7;
    c.Data()->dWidth[0] = 0.5;
    // Neither the type 7 nor the width set by hand is replaced by this call.
    c.InitData(-1);
    EXPECT_EQ(+c.Data()->ASCType, 7);
    EXPECT_EQ(+c.Data()->dWidth[0], 0.5);
    c.InitData(3);
    EXPECT_TRUE(c.Data()->IsMtUp);
    EXPECT_EQ(+c.Data()->dHeight[2], 0.04);
}

} // namespace
} // namespace kel
