#include "viewer/slope/NoriPolyline.h"

#include "core/base/Stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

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

// A record read from memory (where the values are taken in place) and
// read from a file (value by value) is the same record: saved again, both
// give the bytes read; cut short, both fail and leave it empty.
TEST(DryouDataTest, ReadFromMemoryAndFromAFileAlike) {
    TDryouData d;
    for (int k = 0; k < 2; ++k)
        for (int l = 0; l < kDryouLayers; l += 3) {
            d.KMLen[k][l][k] = 0.5 * l - k;
            for (int n : {0, 1, 4}) {
                auto poly = std::make_unique<TMakePolyline>();
                for (int i = 0; i < n; ++i)
                    poly->AddPoint(i, l + 0.25 * i, -k);
                d.KMLIST[k][l].push_back(std::move(poly));
            }
        }
    d.GetKMSSALL();
    TMemoryStream m;
    d.SaveToStream(m);
    const std::vector<std::uint8_t> bytes = m.Bytes();
    const std::string name = ::testing::TempDir() + "dryou_record.bin";
    for (std::size_t cut : {bytes.size(), bytes.size() - 1, std::size_t{1100}}) {
        const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        TMemoryStream mem(part);
        mem.SaveToFile(name);
        mem.SetPosition(0);
        TFileStream file(name, fmOpenRead);
        TDryouData a, b;
        if (cut < bytes.size()) {
            EXPECT_THROW(a.LoadFromStream(mem), EReadError) << cut;
            EXPECT_THROW(b.LoadFromStream(file), EReadError) << cut;
            EXPECT_TRUE(a.KMLIST[0][0].empty());
            EXPECT_TRUE(b.KMLIST[0][0].empty());
            continue;
        }
        a.LoadFromStream(mem);
        b.LoadFromStream(file);
        EXPECT_EQ(mem.Position(), mem.Size());
        EXPECT_EQ(file.Position(), file.Size());
        TMemoryStream sa, sb;
        a.SaveToStream(sa);
        b.SaveToStream(sb);
        EXPECT_EQ(sa.Bytes(), bytes);
        EXPECT_EQ(sb.Bytes(), bytes);
        ASSERT_EQ(a.KMLIST[1][9].size(), 3u);
        EXPECT_EQ(a.KMLIST[1][9][2]->Count(), 4);
        EXPECT_EQ(a.KMLIST[1][9][0]->Count(), 0);
    }
    std::remove(name.c_str());
}

} // namespace
} // namespace kel
