// Blends between slope lines: pair lookup in either order, automatic and
// user blends, the stream forms with their short tails, and blends that
// follow their lines when lines are removed or rebuilt.
#include "viewer/slopegen/SlopeBlend.h"
#include "core/base/Stream.h"
#include "engine/render/Lookup3.h"
#include "viewer/slopegen/SlopeLine.h"
#include "viewer/slopegen/tests/SlopeLineFixture.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

using namespace test;

std::vector<std::uint8_t> Bytes(const TOrv3DBlendList& L) {
    TMemoryStream m;
    L.SaveToStream(m);
    return m.Bytes();
}

int Blend(TOrv3DBlendList& L, int a, int b, bool bAuto) {
    const int i = L.AddData(bAuto);
    L.Items(i).GetLineInfo(0).SetLineIdx(a);
    L.Items(i).GetLineInfo(1).SetLineIdx(b);
    return i;
}

TEST(SlopeBlend, PairsAreFoundInEitherOrder) {
    TOrv3DBlendList L;
    Blend(L, 1, 2, true);
    Blend(L, 5, 3, false);
    EXPECT_EQ(L.IndexOfLine(3, 5), 1);
    EXPECT_EQ(L.IndexOfLine(5, 3), 1);
    EXPECT_EQ(L.IndexOfLine(2, 1), 0);
    EXPECT_EQ(L.IndexOfLine(1, 3), -1);
    // The key chains lookup3 over the two little-endian indexes.
    const std::uint8_t five[4] = {5, 0, 0, 0}, three[4] = {3, 0, 0, 0};
    EXPECT_EQ(BlendPairKey(5, 3), hashlittle(three, 4, hashlittle(five, 4, 0)));
    EXPECT_NE(BlendPairKey(5, 3), BlendPairKey(3, 5));
}

TEST(SlopeBlend, AutomaticPairOperationsLeaveUserBlends) {
    TOrv3DBlendList L;
    Blend(L, 4, 6, false);
    Blend(L, 7, 2, true);
    EXPECT_EQ(L.AddAutoData(6, 4), 0);
    EXPECT_EQ(L.Items(0).GetLineInfo(0).LineIdx(), 4) << "a user blend is not rewritten";
    EXPECT_EQ(L.AddAutoData(2, 7), 1);
    EXPECT_EQ(L.Items(1).GetLineInfo(0).LineIdx(), 2);
    EXPECT_EQ(L.Items(1).GetLineInfo(1).LineIdx(), 7);
    EXPECT_EQ(L.AddAutoData(8, 9), 2);
    EXPECT_TRUE(L.Items(2).IsAuto());
    L.DelAutoData(4, 6);
    EXPECT_EQ(L.Count(), 3);
    L.DelAutoData(9, 8);
    EXPECT_EQ(L.Count(), 2);
    EXPECT_EQ(L.IndexOfLine(8, 9), -1);
}

TEST(SlopeBlend, RangeAndSortedStations) {
    TOrv3DBlendData b;
    EXPECT_TRUE(b.IsIncludeGrd());
    EXPECT_EQ(b.GetLineInfo(0).LineIdx(), -1);
    TOrv3DBlendLineInfo& li = b.GetLineInfo(0);
    li.SetbRange(true);
    li.SetSta1(30);
    li.SetSta2(30);
    EXPECT_FALSE(b.IsRange());
    li.SetSta2(10);
    EXPECT_TRUE(b.IsRange());
    EXPECT_EQ(b.Sta1(), 10);
    EXPECT_EQ(b.Sta2(), 30);
    TOrv3DBlendData c;
    b.AssignTo(c);
    EXPECT_TRUE(c.SameData(b));
    c.GetLineInfo(1).SetLineHash(99);
    EXPECT_FALSE(c.SameData(b)) << "differs only in a line hash";
}

TEST(SlopeBlend, StreamFormsAndShortTails) {
    TOrv3DBlendList L;
    const int i = Blend(L, 0, 1, true);
    L.Items(i).GetLineInfo(0).SetbIncludeGrd(false);
    L.Items(i).GetLineInfo(1).SetLineHash(-5);
    Blend(L, 2, 3, false);
    const auto b = Bytes(L);
    // n, then per blend: block {block 26-byte end, block 26-byte end, auto}.
    ASSERT_EQ(b.size(), 4u + 2 * (4 + 2 * (4 + 26) + 1));
    TOrv3DBlendList back;
    TMemoryStream m(b);
    back.LoadFromStream(m);
    EXPECT_EQ(Bytes(back), b);
    EXPECT_FALSE(back.Items(0).GetLineInfo(0).bIncludeGrd());
    EXPECT_EQ(back.Items(0).GetLineInfo(1).LineHash(), -5);

    // A blend without its last byte is a user blend; an end without its
    // last byte includes the ground.
    TOrv3DBlendData d;
    d.SetIsAuto(true);
    d.GetLineInfo(0).SetbIncludeGrd(false);
    TMemoryStream dm;
    WriteBlock(dm, [&d](TStream& S) { d.GetLineInfo(0).SaveToStream(S); });
    std::vector<std::uint8_t> endBytes = dm.Bytes();
    endBytes.pop_back();
    endBytes[0] = 25;
    TMemoryStream whole;
    whole.Write(endBytes.data(), static_cast<std::int64_t>(endBytes.size()));
    WriteBlock(whole, [&d](TStream& S) { d.GetLineInfo(1).SaveToStream(S); });
    whole.SetPosition(0);
    TOrv3DBlendData shortForm;
    shortForm.LoadFromStream(whole);
    EXPECT_FALSE(shortForm.IsAuto());
    EXPECT_TRUE(shortForm.GetLineInfo(0).bIncludeGrd());

    // Cut anywhere: refused and the held list unchanged; a count beyond
    // the bytes is refused before anything is made.
    const auto held = Bytes(back);
    for (std::size_t n = 0; n < b.size(); ++n) {
        std::vector<std::uint8_t> part(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
        TMemoryStream mp(part);
        try {
            back.LoadFromStream(mp);
        } catch (const EReadError&) {
            EXPECT_EQ(Bytes(back), held) << n;
            continue;
        }
        // Only cuts of the last blend's optional bytes (its automatic flag,
        // then its last end's ground flag) may load.
        EXPECT_GE(n, b.size() - 2) << n;
        back.LoadFromStream(*std::make_unique<TMemoryStream>(held));
    }
    std::vector<std::uint8_t> big = b;
    big[3] = 0x7f;
    TMemoryStream mb(big);
    EXPECT_THROW(back.LoadFromStream(mb), EReadError);
}

TOrv3DNorimenLineData& AddLine(TOrv3DNorimenLineList& L, std::unique_ptr<TOrv3DNorimenAreaAra> APart) {
    TOrv3DNorimenLineData& l = L.Add();
    l.AddArea(*APart);
    return l;
}

TEST(SlopeBlend, DeletingARouteRemapsBlends) {
    TRouteProject project;
    TOrv3DNorimenLineList lines;
    AddLine(lines, Single(1, 0, 0, 100));   // 0
    AddLine(lines, Single(2, 0, 0, 100));   // 1, on the route removed
    AddLine(lines, Single(1, 0, 200, 300)); // 2, same hash as 0
    AddLine(lines, Single(3, 0, 0, 50));    // 3
    TOrv3DBlendList blends;
    Blend(blends, 0, 3, true);  // to the first of two equal chains
    Blend(blends, 1, 3, false); // to the removed line
    Blend(blends, 2, 3, true);
    EXPECT_FALSE(DeleteLinesOfRoute(lines, blends, 8));
    EXPECT_NE(blends.Items(0).GetLineInfo(0).LineHash(), 0) << "hashes refreshed even when nothing goes";
    EXPECT_EQ(blends.Items(0).GetLineInfo(1).LineIdx(), 3);

    ASSERT_TRUE(DeleteLinesOfRoute(lines, blends, 2));
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(blends.Items(0).GetLineInfo(0).LineIdx(), 0)
        << "stays on its own line, not the later equal chain";
    EXPECT_EQ(blends.Items(0).GetLineInfo(1).LineIdx(), 2) << "a later line under its new index";
    EXPECT_EQ(blends.Items(1).GetLineInfo(0).LineIdx(), -1) << "the removed line";
    EXPECT_EQ(blends.Items(2).GetLineInfo(0).LineIdx(), 1);
    EXPECT_FALSE(DeleteLinesOfRoute(*std::make_unique<TOrv3DNorimenLineList>(), blends, 1));
}

TEST(SlopeBlend, BlendsMoveToRebuiltLines) {
    TRouteProject project;
    TOrv3DNorimenLineList old;
    AddLine(old, Single(1, 0, 0, 100));
    AddLine(old, Single(1, 0, 200, 300));
    AddLine(old, Single(5, 1, 0, 10));
    TOrv3DBlendList blends;
    Blend(blends, 0, 2, false);
    Blend(blends, 1, -1, false);
    blends.UpdateLineHash(old);
    EXPECT_EQ(blends.Items(1).GetLineInfo(1).LineHash(), 0);
    TOrv3DNorimenLineList rebuilt;
    AddLine(rebuilt, Single(5, 1, 0, 12));
    AddLine(rebuilt, Single(1, 0, 190, 310));
    AddLine(rebuilt, Single(1, 0, 0, 90));
    blends.MoveToLines(old, rebuilt);
    EXPECT_EQ(blends.Items(0).GetLineInfo(0).LineIdx(), 2);
    EXPECT_EQ(blends.Items(0).GetLineInfo(1).LineIdx(), 0);
    EXPECT_EQ(blends.Items(1).GetLineInfo(0).LineIdx(), 1);
    EXPECT_EQ(blends.Items(1).GetLineInfo(1).LineIdx(), -1);
    EXPECT_EQ(blends.Items(0).GetLine(rebuilt, 0), &rebuilt.Items(2));
    EXPECT_EQ(blends.Items(1).GetLine(rebuilt, 1), nullptr);
}

} // namespace
} // namespace kel
