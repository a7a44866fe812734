/*
 * Checks slope profiles, whose points each carry a mode, and volume records, which hold areas,
 * lengths and polygons for two rows of 21 layers. The profile tests build a line by hand and
 * compare its lengths with worked values. The record tests fill a record, save it, rewind the
 * stream and load it into another record, then compare values or whole byte strings. They pin the
 * byte layout, so a field that moves or changes size makes them fail.
 */
#include "viewer/slope/NoriPolyline.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace kel {
namespace {

// A point's mode belongs to the segment that ends there. Two segments end in mode 1, each sqrt(2*2
// + 3*3) long; the 1.5 between them ends in mode 0 and is left out.
TEST(NoriPolylineTest, SlopeLengthCountsOnlySlopeFaces) {
    TNoriPolyline p;
    p.AddPoint(0, 0, 0, 0);
    p.AddPoint(2, 3, 0, 1);
    p.AddPoint(2, 4.5, 0, 0);
    p.AddPoint(4, 7.5, 0, 1);
    EXPECT_DOUBLE_EQ(p.CalcLen_Nori(), 2 * std::sqrt(13.0));
    // A lone point has no segment ending at it, so its mode 1 adds nothing.
    TNoriPolyline one;
    one.AddPoint(1, 1, 0, 1);
    EXPECT_EQ(one.CalcLen_Nori(), 0.0);
}

TEST(NoriPolylineTest, RepeatedPointsGoAndTheSlopeModeStays) {
    TNoriPolyline p;
    p.AddPoint(0, 0, 0, 0);
    p.AddPoint(0, 0, 0, 1);
    p.AddPoint(1, 1, 0, 0);
    // The first two points coincide and become one, which carries mode 1 although the earlier of
    // the two had mode 0.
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
    // Only the edge from (0, 0) to (2, 1.5) lies on the face: sqrt(4 + 2.25) = 2.5. The repeated
    // point gives an edge of length zero, and the edges to and from (9, 9) leave the face.
    EXPECT_DOUBLE_EQ(p.KiriLen_KEI(poly), 2.5);
    TNoriPolyline level;
    level.AddPoint(1, 0, 0, 0);
    level.AddPoint(1, 4, 0, 1);
    TMakePolyline edge;
    edge.AddPoint(1, 1, 0);
    edge.AddPoint(1, 3, 0);
    // The edge lies wholly on the face and is 2 long, yet counts as 0 because the first coordinate
    // stays at 1 along it.
    EXPECT_EQ(level.KiriLen_KEI(edge), 0.0);
}

TEST(DryouDataTest, RecordsReadBackAndShortOnesLeaveItEmpty) {
    TDryouData d;
    d.KMSS[1][20] = 2.5;
    d.KMLen[0][5][1] = 1.25;
    TMakePolyline poly;
    poly.AddPoint(0, 0, 0);
    poly.AddPoint(2, 0, 0);
    poly.AddPoint(2, 2, 0);
    d.KMLIST.Add(0, 3, poly.Points());
    // Recomputes the areas from the polygons: the triangle gives 2 * 2 / 2 = 2, and the 2.5 set by
    // hand at [1][20] falls back to 0 because that layer holds no polygon.
    d.GetKMSSALL();
    EXPECT_DOUBLE_EQ(d.KMSS[0][3], 2.0);
    EXPECT_DOUBLE_EQ(d.KMSSALL[0], 2.0);
    EXPECT_DOUBLE_EQ(d.KMSS[1][20], 0.0);
    TMemoryStream s;
    d.SaveToStream(s);
    // KMSS is 2 * 21 doubles, KMSSALL 2 and KMLen 2 * 21 * 2; then come 42 layer counts, one
    // polygon count and three points of 24 bytes, 1268 bytes in all.
    EXPECT_EQ(s.Size(), 336 + 16 + 672 + 42 * 4 + 4 + 3 * 24);
    s.SetPosition(0);
    TDryouData r;
    r.LoadFromStream(s);
    EXPECT_DOUBLE_EQ(r.KMLen[0][5][1], 1.25);
    ASSERT_EQ(r.KMLIST(0, 3).size(), 1u);
    EXPECT_EQ(r.KMLIST(0, 3)[0].size(), 3u);
    // At the end of the stream nothing changes.
    r.LoadFromStream(s);
    EXPECT_DOUBLE_EQ(r.KMLen[0][5][1], 1.25);
    const auto& bytes = s.Bytes();
    // The cuts fall in KMSS, in the polygon and in the last layer count. The polygon's points
    // start at byte 1044 (1024 of tables, four layer counts, one point count), so 1100 ends inside
    // the third point.
    for (std::size_t cut : {std::size_t{8}, std::size_t{1100}, bytes.size() - 1}) {
        TMemoryStream t(
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        TDryouData e;
        // Set beforehand so that the check after the throw tells a cleared record from one merely
        // left alone.
        e.KMLen[1][1][1] = 7;
        EXPECT_THROW(e.LoadFromStream(t), EReadError);
        EXPECT_EQ(e.KMLen[1][1][1], 0.0);
        EXPECT_TRUE(e.KMLIST(0, 3).empty());
    }
    // Reversing the stations swaps the two ends held in the last index, so the 1.25 moves from 1
    // to 0.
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
            // Polygons of no, one and four points: an empty polygon must survive as an entry of
            // its own.
            for (int n : {0, 1, 4}) {
                TMakePolyline poly;
                for (int i = 0; i < n; ++i)
                    poly.AddPoint(i, l + 0.25 * i, -k);
                d.KMLIST.Add(k, l, poly.Points());
            }
        }
    d.GetKMSSALL();
    TMemoryStream m;
    d.SaveToStream(m);
    const std::vector<std::uint8_t> bytes = m.Bytes();
    const std::string name = ::testing::TempDir() + "dryou_record.bin";
    // Byte 1100 falls in the second point of layer 0's four-point polygon, after two polygons that
    // are complete; those must not remain in the record either.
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
            EXPECT_TRUE(a.KMLIST(0, 0).empty());
            EXPECT_TRUE(b.KMLIST(0, 0).empty());
            continue;
        }
        a.LoadFromStream(mem);
        b.LoadFromStream(file);
        // Both ways of reading must stop exactly at the record's end, since whatever follows in a
        // stream is read from there.
        EXPECT_EQ(mem.Position(), mem.Size());
        EXPECT_EQ(file.Position(), file.Size());
        TMemoryStream sa, sb;
        a.SaveToStream(sa);
        b.SaveToStream(sb);
        EXPECT_EQ(sa.Bytes(), bytes);
        EXPECT_EQ(sb.Bytes(), bytes);
        ASSERT_EQ(a.KMLIST(1, 9).size(), 3u);
        EXPECT_EQ(a.KMLIST(1, 9)[2].size(), 4u);
        EXPECT_EQ(a.KMLIST(1, 9)[0].size(), 0u);
        // Layer 9, last point: 9 + 0.25 * 3 = 9.75.
        EXPECT_EQ(b.KMLIST(1, 9)[2][3].dY, 9.75);
    }
    std::remove(name.c_str());
}

// Polygons added to the layers in any order, their own points among them,
// read as a table of lists would hold them; saved, loaded and saved again
// they keep the bytes, and the record's form is what a list per layer
// wrote: the layer counts in order, each polygon's count and points.
TEST(DryouDataTest, PolygonsAddedInAnyOrderReadAsListsPerLayer) {
    // The fixed seed makes each run repeat the same sequence, so a failing round can be
    // reproduced.
    std::mt19937 rng(21);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        TDryouData d;
        std::vector<std::vector<TPointX>> lists[2][kDryouLayers];
        const int adds = round == 0 ? 0 : 1 + static_cast<int>(rng() % 60);
        for (int a = 0; a < adds; ++a) {
            const int k = static_cast<int>(rng() % 2), l = static_cast<int>(rng() % kDryouLayers);
            std::vector<TPointX> pts(rng() % 5);
            // The coordinates tell where a polygon came from: dY is the number of the addition and
            // dZ the place, 105 for row 1, layer 5. One that lands in the wrong layer is noticed.
            for (auto& p : pts)
                p = TPointX{double(rng() % 100), double(a), double(k * 100 + l)};
            // Now and then a polygon already held, added from its own points.
            std::span<const TPointX> own;
            if (a % 7 == 3)
                for (int kk = 0; kk < 2; ++kk)
                    for (int ll = 0; ll < kDryouLayers; ++ll)
                        for (const auto poly : d.KMLIST(kk, ll))
                            if (own.empty())
                                own = poly;
            if (!own.empty()) {
                // Copy before adding: own points into the list's storage, which Add may move, so
                // it must not be read afterwards.
                pts.assign(own.begin(), own.end());
                d.KMLIST.Add(k, l, own);
                lists[k][l].push_back(pts);
                continue;
            }
            d.KMLIST.Add(k, l, pts);
            lists[k][l].push_back(pts);
        }
        TMemoryStream expected;
        expected.WriteBuffer(d.KMSS, sizeof d.KMSS);
        expected.WriteBuffer(d.KMSSALL, sizeof d.KMSSALL);
        expected.WriteBuffer(d.KMLen, sizeof d.KMLen);
        std::size_t points = 0, polygons = 0;
        for (int k = 0; k < 2; ++k)
            for (int l = 0; l < kDryouLayers; ++l) {
                const auto layer = d.KMLIST(k, l);
                ASSERT_EQ(layer.size(), lists[k][l].size());
                const auto n = static_cast<std::int32_t>(layer.size());
                expected.WriteBuffer(&n, 4);
                std::size_t i = 0;
                for (const auto poly : layer) {
                    const auto& want = lists[k][l][i++];
                    ASSERT_EQ(poly.size(), want.size());
                    for (std::size_t j = 0; j < want.size(); ++j)
                        EXPECT_TRUE(poly[j].dX == want[j].dX && poly[j].dY == want[j].dY &&
                                    poly[j].dZ == want[j].dZ);
                    const auto c = static_cast<std::int32_t>(want.size());
                    // The count is written for an empty polygon too; only its points are skipped.
                    expected.WriteBuffer(&c, 4);
                    if (c > 0)
                        expected.WriteBuffer(want.data(),
                                             static_cast<std::int64_t>(want.size() * sizeof(TPointX)));
                    points += want.size();
                }
                polygons += layer.size();
            }
        EXPECT_EQ(d.KMLIST.PolygonCount(), polygons);
        EXPECT_EQ(d.KMLIST.PointCount(), points);
        TMemoryStream s;
        d.SaveToStream(s);
        EXPECT_EQ(s.Bytes(), expected.Bytes());
        s.SetPosition(0);
        TDryouData r;
        r.LoadFromStream(s);
        TMemoryStream again;
        r.SaveToStream(again);
        EXPECT_EQ(again.Bytes(), expected.Bytes());
        // A copy over a record holding other polygons is the same record.
        TDryouData copy;
        copy.KMLen[1][2][0] = 3;
        const TPointX other[2] = {{1, 2, 3}, {4, 5, 6}};
        copy.KMLIST.Add(1, 20, other);
        // Assign has to replace the length and the polygon set above; anything left over would
        // change the saved bytes.
        copy.Assign(d);
        TMemoryStream copied;
        copy.SaveToStream(copied);
        EXPECT_EQ(copied.Bytes(), expected.Bytes());
    }
    TDryouData d;
    // One past the end of each index. The Add below has a bad index and no points, and must still
    // throw.
    EXPECT_THROW(d.KMLIST(2, 0), ERangeError);
    EXPECT_THROW(d.KMLIST(0, kDryouLayers), ERangeError);
    EXPECT_THROW(d.KMLIST.Add(-1, 0, {}), ERangeError);
}

} // namespace
} // namespace kel
