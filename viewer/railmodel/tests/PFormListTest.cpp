// The scene's platforms: their block of the scene file, the move to the
// scene origin and the origin a platform suggests.
#include "viewer/railmodel/PFormList.h"

#include "platform/sys/KelError.h"

#include "viewer/railmodel/tests/PlatTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kel {
namespace {

std::vector<uint8_t> Block(const TRDPFormList& l) {
    TMemoryStream m;
    l.Road3DSaveToStream(m);
    return m.Bytes();
}

TEST(PFormList, SceneBlockRoundTripAndDamage) {
    TRDPFormList empty;
    EXPECT_EQ(Block(empty), (std::vector<uint8_t>{0, 0, 0, 0})); // an empty list is Int32 0
    TPointX org{1000, 2000, 30};
    TRDPFormList l(&org);
    for (int k = 0; k < 2; ++k) {
        TPFromData& p = l.GetItems(l.Add());
        p.Model().AddCylinder(2000 + k, 1000, 31, 0.5, 1.0, 1);
    }
    const auto bytes = Block(l);
    TRDPFormList back(&org);
    TMemoryStream in(bytes);
    back.Road3DLoadFromStream(in);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_TRUE(back.Names(0).empty());
    EXPECT_EQ(Block(back), bytes);
    // To the scene origin and back by whole metres: the same models.
    back.OffsetModelAll(-1);
    EXPECT_NE(Block(back), bytes);
    back.OffsetModelAll(1);
    EXPECT_EQ(Block(back), bytes);
    // Cut short: refused whole or read, never half taken. Every offset of
    // the heads at both ends, and about 300 cuts through the models between.
    const size_t ends = 256, stride = std::max<size_t>(1, bytes.size() / 300);
    for (size_t n = 0; n < bytes.size(); n += (n < ends || n + ends >= bytes.size()) ? 1 : stride) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(n));
        TRDPFormList t;
        t.Add();
        TMemoryStream s(part);
        try {
            t.Road3DLoadFromStream(s);
        } catch (const EKelError&) {
            EXPECT_EQ(t.Count(), 1) << n;
        }
    }
    // A count beyond the bytes left is refused before anything is made.
    std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x0F};
    TMemoryStream h(huge);
    EXPECT_THROW(back.Road3DLoadFromStream(h), EReadError);
    EXPECT_EQ(back.Count(), 2);
}

TEST(PFormList, SuggestedOriginRoundsHalvesToEven) {
    plattest::LineFolder folder("origin");
    const std::string f = folder.AddStraight("A", 123.5, 122.5, 0, 100, 10.5);
    TRDPFormList l;
    TPointX p;
    EXPECT_FALSE(l.GetOrgPoint(p));
    TJpmData& d = l.GetItems(l.Add()).PForm();
    ASSERT_TRUE(d.ALine().LoadFromDataFileCtl(folder.Ctl(f)));
    ASSERT_TRUE(l.GetOrgPoint(p));
    EXPECT_EQ(p.dX, 124);
    EXPECT_EQ(p.dY, 122);
    EXPECT_EQ(p.dZ, 10); // 10.5 to the even 10
}

} // namespace
} // namespace kel
