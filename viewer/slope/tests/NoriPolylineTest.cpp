#include "viewer/slope/NoriPolyline.h"

#include "core/base/Stream.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

TEST(NoriPolylineTest, SlopeLengthCountsOnlySlopeFaces) {
    TNoriPolyline p;
    p.AddPoint(0, 0, 0, 0);
    p.AddPoint(2, 3, 0, 1);
    p.AddPoint(2, 4.5, 0, 0);
    p.AddPoint(4, 7.5, 0, 1);
    EXPECT_DOUBLE_EQ(p.CalcLen_Nori(), 2 * std::sqrt(13.0));
    TNoriPolyline one;
    one.AddPoint(1, 1, 0, 1);
    EXPECT_EQ(one.CalcLen_Nori(), 0.0);
}

TEST(NoriPolylineTest, RepeatedPointsGoAndTheSlopeModeStays) {
    TNoriPolyline p;
    p.AddPoint(0, 0, 0, 0);
    p.AddPoint(0, 0, 0, 1);
    p.AddPoint(1, 1, 0, 0);
    p.NoriPoly_check1();
    ASSERT_EQ(p.Count(), 2);
    EXPECT_EQ(p.GetMode(0), 1);
    EXPECT_EQ(p.GetMode(1), 0);
    // The previous point's slope mode is kept when the removed one has none.
    TNoriPolyline q;
    q.AddPoint(0, 0, 0, 0);
    q.AddPoint(1, 1, 0, 1);
    q.AddPoint(1, 1, 0, 0);
    q.NoriPoly_check1();
    ASSERT_EQ(q.Count(), 2);
    EXPECT_EQ(q.GetMode(1), 1);
}

TEST(NoriPolylineTest, PolygonEdgesOnAFaceAddTheirLengthButLevelOnesNot) {
    TNoriPolyline p;
    p.AddPoint(0, 0, 0, 0);
    p.AddPoint(4, 3, 0, 1);
    TMakePolyline poly;
    poly.AddPoint(0, 0, 0);
    poly.AddPoint(2, 1.5, 0);
    poly.AddPoint(2, 1.5, 0);
    poly.AddPoint(9, 9, 0);
    EXPECT_DOUBLE_EQ(p.KiriLen_KEI(poly), 2.5);
    TNoriPolyline level;
    level.AddPoint(1, 0, 0, 0);
    level.AddPoint(1, 4, 0, 1);
    TMakePolyline edge;
    edge.AddPoint(1, 1, 0);
    edge.AddPoint(1, 3, 0);
    EXPECT_EQ(level.KiriLen_KEI(edge), 0.0);
}

TEST(DryouDataTest, RecordsReadBackAndShortOnesLeaveItEmpty) {
    TDryouData d;
    d.KMSS[1][20] = 2.5;
    d.KMLen[0][5][1] = 1.25;
    auto poly = std::make_unique<TMakePolyline>();
    poly->AddPoint(0, 0, 0);
    poly->AddPoint(2, 0, 0);
    poly->AddPoint(2, 2, 0);
    d.KMLIST[0][3].push_back(std::move(poly));
    d.GetKMSSALL();
    EXPECT_DOUBLE_EQ(d.KMSS[0][3], 2.0);
    EXPECT_DOUBLE_EQ(d.KMSSALL[0], 2.0);
    EXPECT_DOUBLE_EQ(d.KMSS[1][20], 0.0);
    TMemoryStream s;
    d.SaveToStream(s);
    EXPECT_EQ(s.Size(), 336 + 16 + 672 + 42 * 4 + 4 + 3 * 24);
    s.SetPosition(0);
    TDryouData r;
    r.LoadFromStream(s);
    EXPECT_DOUBLE_EQ(r.KMLen[0][5][1], 1.25);
    ASSERT_EQ(r.KMLIST[0][3].size(), 1u);
    EXPECT_EQ(r.KMLIST[0][3][0]->Count(), 3);
    // At the end of the stream nothing changes.
    r.LoadFromStream(s);
    EXPECT_DOUBLE_EQ(r.KMLen[0][5][1], 1.25);
    const auto& bytes = s.Bytes();
    for (std::size_t cut : {std::size_t{8}, std::size_t{1100}, bytes.size() - 1}) {
        TMemoryStream t(
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        TDryouData e;
        e.KMLen[1][1][1] = 7;
        EXPECT_THROW(e.LoadFromStream(t), EReadError);
        EXPECT_EQ(e.KMLen[1][1][1], 0.0);
        EXPECT_TRUE(e.KMLIST[0][3].empty());
    }
    r.ReverseSta();
    EXPECT_DOUBLE_EQ(r.KMLen[0][5][0], 1.25);
}

} // namespace
} // namespace kel
