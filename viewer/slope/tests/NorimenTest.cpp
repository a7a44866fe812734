/*
 * Checks how a slope definition is saved, reopened, merged with the ground and thinned out. Most
 * tests fill a definition, write it and compare the bytes of a second save, so that a lost or
 * reordered item shows. The file calls take the route's path, while the bytes lie in the .ANR file
 * beside it; tests of old, damaged or packed files write that file directly and then load through
 * the route. The later tests work in memory on ranges and on heads whose stations nearly coincide.
 */
#include "viewer/slope/Norimen.h"

#include "core/base/Stream.h"
#include "core/deflate/ZLibStream.h"
#include "core/values/StaRange.h"
#include "engine/section/Genkyou.h"
#include "viewer/slope/tests/SlopeTestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <memory>

namespace kel {
namespace {

using test::PutI32;

class NorimenTest : public test::SlopeFolderTest {
protected:
    // A definition of three heads with tiers, master references and ranges.
    static void Fill(TNorimen& N) {
        // The stations are out of order on purpose. Saving to a file sorts them, while
        // SaveToStream writes the heads as they stand.
        N.SetCount(3);
        const double sta[3] = {40, 0, 20};
        for (int i = 0; i < 3; ++i) {
            TNoriHead& h = N[i];
            h.Setsta(sta[i]);
            h.SetstaType(1);
            // Side 0 refers to cut block 0 and side 1 to fill block 1. With KiriNo 2 and MoriNo 0
            // below, two cut and two fill blocks are in use, which the test of dropped blocks
            // counts on.
            h.SetNoriMst(&N.NoriMst(), 0, 0);
            h.SetMstIdx(1, 1, 1);
            h.SetNoriMst(&N.NoriMst(), 1, 1);
            h.Setkouten(0, 1);
            h.NoriKeisan(0);
            // A different value in each head, so that a record attached to the wrong head changes
            // the bytes.
            h.DryouData().KMLen[0][2][0] = i;
        }
        N.kukanDataLR().GetData(0).Add("橋", 5, 15);
        N.kukanData().Add("A", 1, 2);
        N.KiriNo = 2;
        N.MoriNo = 0;
        N.JsfIdx = 1;
        N.ofkIdx = 0;
        N.DefPataType = 1;
        N.YoyPataType = 3;
    }
    std::string Route() const { return File("route.ARA"); }
    std::string Anr() const { return File("route.ANR"); }
};

TEST_F(NorimenTest, ASavedFileStartsWithItsVersionAndReopensToTheSameBytes) {
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed);
        TNorimen n;
        n.clear();
        Fill(n);
        ASSERT_TRUE(n.SaveToFile(Route(), packed));
        auto bytes = ReadBytes(Anr());
        if (packed) {
            ASSERT_EQ(std::memcmp(bytes.data(), "$ZLIB$10", 8), 0);
            TMemoryStream m(bytes);
            UnpackZLib(m);
            // From here on both passes compare unpacked contents, whose layout does not depend on
            // packing.
            bytes = m.Bytes();
        }
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "Orv-Veld4Ver10.00");
        // The version text is 17 characters in a field of 20, padded with zeros; the head count
        // follows at byte 20.
        for (int i = 17; i < 20; ++i)
            EXPECT_EQ(bytes[static_cast<std::size_t>(i)], 0);
        int32_t count = 0;
        std::memcpy(&count, bytes.data() + 20, 4);
        EXPECT_EQ(count, 3);
        TNorimen r;
        ASSERT_TRUE(r.LoadFromFile(Route()));
        ASSERT_EQ(r.Count(), 3);
        EXPECT_EQ(r[0].sta(), 0);
        EXPECT_EQ(r[2].sta(), 40);
        EXPECT_EQ(r.kukanDataLR().GetData(0).Getname(0), "橋");
        EXPECT_EQ(r.YoyPataType, 3);
        // Loading alone must not make the definition look changed, or it would ask to be saved
        // each time it is opened.
        EXPECT_FALSE(r.NeedSaveToFile(Route()));
        TMemoryStream again;
        r.SaveToStream(again);
        EXPECT_EQ(again.Bytes(), bytes);
    }
}

TEST_F(NorimenTest, SavingDropsUnusedMasterBlocksAndRenumbers) {
    TNorimen n;
    n.clear();
    Fill(n);
    // Cut: KiriNo 2 and the heads' 0; fill: MoriNo 0 and the heads' 1.
    n[1].SetMstIdx(0, 0, 4); // the block count: reset to -1
    TMemoryStream s;
    // Saving alters the definition itself, not only the bytes. Cut blocks 0 and 2 of four are in
    // use and become 0 and 1, so KiriNo goes from 2 to 1; fill blocks 0 and 1 keep their numbers.
    n.SaveToStream(s);
    EXPECT_EQ(n.NoriMst().GetBlockNN(0), 2);
    EXPECT_EQ(n.NoriMst().GetBlockNN(1), 2);
    EXPECT_EQ(n.KiriNo, 1);
    EXPECT_EQ(n.MoriNo, 0);
    // Block 0 stays because other heads still refer to it after this test took the reference of
    // n[1] away.
    EXPECT_EQ(n[0].GetMstIdx(0, 0), 0);
    EXPECT_EQ(n[1].GetMstIdx(0, 0), -1);
    EXPECT_EQ(n[0].GetMstIdx(1, 1), 1);
    // The stored patterns name the blocks of the global (here built-in) master.
    EXPECT_EQ(n[0].GetmstPata(0, 0), 0);
    TNorimen empty;
    empty.clear();
    TMemoryStream e;
    empty.SaveToStream(e);
    // With nothing referring to the master, no cut block is kept.
    EXPECT_EQ(empty.NoriMst().GetBlockNN(0), 0);
}

// An older file: version text (or none), heads, ranges and volume records,
// then it ends; every later item takes its default.
std::vector<uint8_t> OldFile(const char* Ver, int32_t MstPata) {
    TMemoryStream s;
    // Without a version the field is absent altogether, and the file begins with the head count.
    if (Ver) {
        char v[20] = {};
        // At most 19 characters are copied into a zeroed buffer of 20, so the text keeps its
        // closing zero.
        std::strncpy(v, Ver, 19);
        s.WriteBuffer(v, 20);
    }
    PutI32(s, 2);
    PutI32(s, 0);
    for (int i = 0; i < 2; ++i) {
        TNoriHead h;
        h.Setsta(10.0 * (i + 1));
        h.SetstaType(0);
        h.SetmstPata(0, 0, MstPata);
        TMemoryStream r;
        h.SaveToStream(r);
        s.WriteBuffer(r.Bytes().data(), r.Size());
    }
    TkukanData k;
    // A single list of ranges; it turns up after loading among the ranges kept per side.
    k.Add("X", 3, 4);
    k.SaveToStream(s);
    TDryouData d;
    d.SaveToStream(s);
    d.SaveToStream(s);
    return s.Bytes();
}

TEST_F(NorimenTest, AFileEndingAfterTheVolumesTakesTheDefaults) {
    WriteBytes(Anr(), OldFile(kNoriVer1000, 40000));
    TNorimen n;
    ASSERT_TRUE(n.LoadFromFile(Route()));
    EXPECT_EQ(n.KiriNo, -1);
    EXPECT_EQ(n.MoriNo, -1);
    EXPECT_EQ(n.JsfIdx, -1);
    EXPECT_EQ(n.ofkIdx, -1);
    EXPECT_EQ(n.DefPataType, 0);
    EXPECT_EQ(n.NoriMst().GetBlockNN(0), 4);
    // The stored 40000 is held at 32767, the largest 16-bit value, instead of wrapping to 40000 -
    // 65536 = -25536.
    EXPECT_EQ(n[0].GetMstIdx(0, 0), 32767);
    EXPECT_EQ(n.kukanDataLR().GetData(1).Count(), 1);
    EXPECT_EQ(n.kukanDataLR().GetData(1).Getname(0), "X");
    EXPECT_EQ(n.kukanData().Count(), 0);
}

TEST_F(NorimenTest, OlderVersionsTakeTheGroundStationsWhenTheCountsAgree) {
    // The cast is needed because a braced list in a range-for must have one element type, and a
    // bare nullptr has its own.
    for (const char* ver : {kNoriVer207, kNoriVer600, static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(ver ? ver : "none");
        WriteBytes(Anr(), OldFile(ver, 0));
        TGenkyou g;
        g.SetCount(2);
        g[0].Setsta(11);
        g[0].Setstatype(2);
        g[1].Setsta(22);
        ASSERT_TRUE(g.SaveToFile(Route()));
        TNorimen n;
        std::string msg;
        ASSERT_TRUE(n.LoadFromFile(Route(), &msg));
        EXPECT_EQ(msg, "");
        EXPECT_EQ(n.NoriVer(), ver ? ver : "");
        ASSERT_EQ(n.Count(), 2);
        // The file holds stations 10 and 20 with type 0. As both sides have two entries, they are
        // paired by index and the ground's 11, 22 and type 2 win.
        EXPECT_EQ(n[0].sta(), 11);
        EXPECT_EQ(n[0].staType(), 2);
        EXPECT_EQ(n[1].sta(), 22);
    }
}

TEST_F(NorimenTest, AnOlderFileWithoutMatchingGroundKeepsItsHeadsAndSaysSo) {
    WriteBytes(Anr(), OldFile(kNoriVer600, 0));
    TNorimen n;
    std::string msg;
    ASSERT_TRUE(n.LoadFromFile(Route(), &msg)); // no .AGN at all
    // The message says that the numbers of ground sections and slopes do not agree. It is only a
    // notice: the load succeeds and the heads keep their own stations.
    EXPECT_EQ(msg, "横断現況と法面のデータ数が合わない");
    ASSERT_EQ(n.Count(), 2);
    EXPECT_EQ(n[1].sta(), 20);
    // The current version does not merge.
    WriteBytes(Anr(), OldFile(kNoriVer1000, 0));
    ASSERT_TRUE(n.LoadFromFile(Route(), &msg));
    // The text of the load before has to be cleared, as the same string is passed again.
    EXPECT_EQ(msg, "");
}

TEST_F(NorimenTest, ADamagedFileFailsWholeAndIsNotSavedOver) {
    TNorimen n;
    n.clear();
    Fill(n);
    ASSERT_TRUE(n.SaveToFile(Route(), false));
    const auto bytes = ReadBytes(Anr());
    // Steps of 7 bytes make the cuts fall at many different places inside the items.
    for (std::size_t cut = 21; cut + 1 < bytes.size(); cut += 7) {
        // Cuts inside the version text would read it as the oldest form.
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        TMemoryStream s(part);
        TNorimen r;
        bool threw = false;
        try {
            r.LoadFromStream(s);
        } catch (const EReadError&) {
            threw = true;
        }
        // A file may end between items; one ending inside an item fails.
        if (!threw)
            EXPECT_TRUE(IsStreamEnd(s));
    }
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + 200);
    WriteBytes(Anr(), part);
    TNorimen r;
    EXPECT_FALSE(r.LoadFromFile(Route()));
    EXPECT_EQ(r.Count(), 0);
    // Emptying the definition does not lift the refusal: after a failed load, saving returns false
    // and the damaged file keeps its bytes, so its contents are not replaced by an empty
    // definition.
    r.DelNoriAll();
    EXPECT_FALSE(r.SaveToFile(Route(), false));
    EXPECT_EQ(ReadBytes(Anr()), part);
}

// A packed file longer than one packing piece is one zlib stream of the
// unpacked contents: an independent inflater gives them back, and the
// definition reopens to the same bytes.
TEST_F(NorimenTest, ALongPackedFileIsOneZlibStreamOfItsContents) {
    TNorimen n;
    n.clear();
    n.SetCount(400);
    for (int i = 0; i < n.Count(); ++i) {
        TNoriHead& h = n[i];
        // The stations rise with i, so the sorted file and the plain SaveToStream below hold the
        // heads in the same order.
        h.Setsta(i * 2.5);
        h.SetstaType(1);
        for (int l = 0; l < kDryouLayers; ++l) {
            TMakePolyline p;
            p.AddPoint(0.25 * i, l, 0);
            p.AddPoint(2, l + 1.5, 0);
            p.AddPoint(0, l + 2, 0.125 * i);
            h.DryouData().KMLIST.Add(i % 2, l, p.Points());
        }
    }
    ASSERT_TRUE(n.SaveToFile(Route(), true));
    TMemoryStream plain;
    n.SaveToStream(plain);
    // Guards the premise: a definition that fits in one piece would pass without testing how
    // pieces are joined. The polygons alone take 400 * 21 * 76 = 638400 bytes.
    ASSERT_GT(plain.Size(), static_cast<int64_t>(kPackPiece));
    const auto bytes = ReadBytes(Anr());
    ASSERT_GT(bytes.size(), 16u);
    ASSERT_EQ(std::memcmp(bytes.data(), "$ZLIB$10", 8), 0);
    std::vector<uint8_t> out(static_cast<std::size_t>(plain.Size()));
    uLongf outLen = static_cast<uLongf>(out.size());
    // The zlib stream starts at byte 16, after the eight-byte mark and the unpacked size in eight
    // more. uncompress gives Z_OK only for a complete stream that fits the buffer.
    ASSERT_EQ(uncompress(out.data(), &outLen, bytes.data() + 16, static_cast<uLong>(bytes.size() - 16)),
              Z_OK);
    EXPECT_TRUE(out == plain.Bytes());
    TNorimen r;
    ASSERT_TRUE(r.LoadFromFile(Route()));
    TMemoryStream again;
    r.SaveToStream(again);
    EXPECT_TRUE(again.Bytes() == plain.Bytes());
}

// Files packed before by zlib's deflate (at its default level and at
// level 3) open to the same definition as the ones packed now.
TEST_F(NorimenTest, FilesPackedByZlibStillOpen) {
    TNorimen n;
    n.clear();
    Fill(n);
    for (int i = 0; i < n.Count(); ++i) {
        TMakePolyline p;
        p.AddPoint(i, 1, 0);
        p.AddPoint(i + 2, 3, 0);
        p.AddPoint(i, 5, 0.5);
        n[i].DryouData().KMLIST.Add(1, i, p.Points());
    }
    // Fill leaves the stations as 40, 0, 20. Without sorting, plain would differ from the contents
    // SaveToFile writes further down.
    n.SortSta(true);
    TMemoryStream plain;
    n.SaveToStream(plain);
    for (int level : {-1, 3}) {
        SCOPED_TRACE(level);
        TMemoryStream m(plain.Bytes());
        PackZLib(m, level);
        WriteBytes(Anr(), m.Bytes());
        TNorimen r;
        ASSERT_TRUE(r.LoadFromFile(Route()));
        TMemoryStream again;
        r.SaveToStream(again);
        EXPECT_TRUE(again.Bytes() == plain.Bytes());
        // The comparison is by contents, so a file packed in another way does not count as
        // changed.
        EXPECT_FALSE(r.NeedSaveToFile(Route()));
        // Saved packed again: the new packing, the same contents.
        ASSERT_TRUE(r.SaveToFile(Route(), true));
        TMemoryStream now(ReadBytes(Anr()));
        // Compare before unpacking, because UnpackZLib replaces the packed bytes in the same
        // stream.
        EXPECT_NE(now.Bytes(), m.Bytes());
        UnpackZLib(now);
        EXPECT_TRUE(now.Bytes() == plain.Bytes());
    }
}

TEST_F(NorimenTest, APackedFileClaimingMoreThanTheLimitIsRefused) {
    TMemoryStream m;
    m.WriteBuffer("$ZLIB$10", 8);
    // The header claims 1073741825 bytes, one more than 1 GiB. The load must answer false and not
    // let an exception out.
    const int64_t big = (int64_t{1} << 30) + 1;
    WriteValue(m, big);
    std::vector<uint8_t> filler(2 << 20, 0);
    m.WriteBuffer(filler.data(), static_cast<int64_t>(filler.size()));
    WriteBytes(Anr(), m.Bytes());
    TNorimen n;
    EXPECT_FALSE(n.LoadFromFile(Route()));
}

TEST_F(NorimenTest, NeedSaveToFileComparesAgainstTheFile) {
    TNorimen n;
    n.clear();
    Fill(n);
    EXPECT_TRUE(n.NeedSaveToFile(Route())); // missing: an empty definition
    ASSERT_TRUE(n.SaveToFile(Route(), true));
    EXPECT_FALSE(n.NeedSaveToFile(Route()));
    // One changed offset on one side is enough to need saving.
    n[0].SetOD(0, 1.5);
    EXPECT_TRUE(n.NeedSaveToFile(Route()));
}

TEST_F(NorimenTest, StationsMergeBothWaysWithTheGround) {
    TNorimen n;
    n.clear();
    n.DefPataType = 0;
    n.KiriNo = 1;
    n.MoriNo = 0;
    n.SetCount(3);
    n[0].Setsta(10);
    n[0].SetstaType(3);
    // Only 1e-7 from the first head, so the two count as one station.
    n[1].Setsta(10.0000001);
    n[2].Setsta(30);
    TGenkyou g;
    g.SetCount(2);
    g[0].Setsta(20);
    g[1].Setsta(10);
    // Stations pass both ways: the slopes gain 20, the ground gains 30, and both end up as 10, 20,
    // 30 although the ground was out of order.
    EXPECT_TRUE(SyncGenkyouNori(g, n));
    ASSERT_EQ(n.Count(), 3); // 10 twice became one, 20 was added
    EXPECT_EQ(n[1].sta(), 20);
    EXPECT_EQ(n[1].staType(), -1);
    // The added head takes its kind from DefPataType and its cut block from KiriNo.
    EXPECT_EQ(n[1].GetPata(0), 0);
    EXPECT_EQ(n[1].Getkouten(1), -1);
    EXPECT_EQ(n[1].GetmstPata(1, 0), 1);
    ASSERT_EQ(g.Count(), 3);
    // For the station both have, the ground takes over type 3 from the slope head.
    EXPECT_EQ(g[0].statype(), 3);
    EXPECT_EQ(g[2].sta(), 30);
    // A second call finds nothing to do, which shows that the first one settled both sides.
    EXPECT_FALSE(SyncGenkyouNori(g, n));
}

TEST_F(NorimenTest, RangesRemoveSlopesAndCopiesGainTheStationRanges) {
    TNorimen n;
    n.clear();
    Fill(n);
    TStaRange r;
    r.Add(35, 45);
    auto c = CopyNorimenWithRanges(&n, &r);
    ASSERT_TRUE(c);
    // The range is added on both sides. Side 0 already had 5 to 15 from Fill, so 35 to 45 becomes
    // its second entry.
    ASSERT_EQ(c->kukanDataLR().GetData(1).Count(), 1);
    ASSERT_EQ(c->kukanDataLR().GetData(0).Count(), 2);
    EXPECT_EQ(c->kukanDataLR().GetData(0).Getsta(1, 0), 35);
    const int i = c->Find(40);
    ASSERT_GE(i, 0);
    // The head at 40 lies in the range and loses its slope: kind 2 is neither cut (0) nor fill
    // (1), and no tiers remain.
    EXPECT_EQ((*c)[i].GetPata(0), 2);
    EXPECT_EQ((*c)[i].Getdansuu(1), 0);
    EXPECT_EQ(CopyNorimenWithRanges(nullptr, &r), nullptr);
}

TEST(KukanDataTest, HitsAtJointsGapsAndMirroring) {
    TkukanData two;
    two.Add("", 0, 10);
    two.Add("", 10, 20);
    TkukanData one;
    one.Add("", 0, 10);
    // With true the end of a range is outside it, unless another range joins there; with false the
    // end counts as a hit.
    EXPECT_TRUE(two.IsHitSta(10, true));
    EXPECT_FALSE(one.IsHitSta(10, true));
    EXPECT_TRUE(one.IsHitSta(10, false));
    TkukanData gap;
    gap.Add("", 0, 10);
    gap.Add("", 20, 30);
    // The span from 10 to 20 only touches the ranges at its ends, which is no hit.
    EXPECT_FALSE(gap.IsHitRange(10, 20, false));
    TkukanData joint;
    joint.Add("", 0, 10);
    joint.Add("", 10, 30);
    EXPECT_TRUE(joint.IsHitRange(10, 20, false));
    TkukanData a;
    a.Add("A", 10, 20);
    a.ReverseSta(0, 100);
    // Mirroring in 0 to 100 turns 10 into 90 and 20 into 80; the ends are swapped so that the
    // start stays the smaller.
    EXPECT_EQ(a.Getsta(0, 0), 80);
    EXPECT_EQ(a.Getsta(0, 1), 90);
    EXPECT_EQ(a.Getname(0), "A");
    TkukanData s;
    s.Add("b", 30, 40);
    s.Add("a", 10, 20);
    s.Sort(false);
    EXPECT_EQ(s.Getname(0), "a");
    // Names are found regardless of case.
    EXPECT_EQ(s.IndexOf("B"), 1);
}

TEST_F(NorimenTest, UniqAndPurgeKeepOneHeadPerStation) {
    TNorimen n;
    n.clear();
    n.SetCount(4);
    n[0].Setsta(5);
    n[1].Setsta(5.0000001);
    n[2].Setsta(7);
    n[2].SetstaType(-1);
    n[3].Setsta(7.00001);
    // UniqSta merges stations 1e-7 apart but keeps 7 and 7.00001; PurgeData then reduces that pair
    // to one head.
    EXPECT_TRUE(n.UniqSta());
    EXPECT_EQ(n.Count(), 3);
    EXPECT_TRUE(n.PurgeData());
    EXPECT_EQ(n.Count(), 2);
    n.SetCount(3);
    n[2].Setsta(7.00002);
    // The new head is at most 2e-5 from the one left near 7, and this purge removes such a
    // neighbour too.
    n.PurgeJLXMLDBL();
    EXPECT_EQ(n.Count(), 2);
}

} // namespace
} // namespace kel
