// Road ends of connection slope lines: road names, identifier pairs, the
// length between the roads, route identity and the stream forms.
#include "viewer/slopegen/SlopeLineEnds.h"
#include "core/base/Stream.h"
#include "viewer/routecache/TeskAraCache.h"
#include "viewer/slopegen/tests/NorimenFixture.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(SlopeLineEnds, RoadNames) {
    struct Case {
        int type, index;
        const char* name;
    } cases[] = {
        {1, 0, "第①道路"}, {1, 2, "第③道路"}, {1, 5, "第⑥道路"},   {1, 6, "???"},
        {1, -1, "???"},    {2, 0, "取付第1"}, {2, 11, "取付第12"}, {2, -1, "???"},
        {3, -1, "環道"},   {3, 7, "環道"},    {0, 0, "???"},       {4, 0, "???"},
    };
    for (const Case& c : cases) {
        TRvinRoadInfo r;
        r.SetData(c.type, c.index);
        EXPECT_EQ(r.Name(), c.name) << c.type << " " << c.index;
        EXPECT_EQ(r.IsMergeRAB(), c.type == 3);
    }
    TRvinRoadInfo cleared;
    EXPECT_EQ(cleared.FType, 0);
    EXPECT_EQ(cleared.FIndex, -1);
}

TEST(SlopeLineEnds, IdentifierPairsFindTheLastPair) {
    TRvinIDpairList l;
    EXPECT_EQ(l.FindPlanID(5), -1);
    EXPECT_EQ(l.AddPair(5, 7), 0);
    // A second pair for 5 is appended and does not replace the first. Looking up 5 then gives the
    // later 9, while the reverse lookup of 7 still reaches the first pair.
    EXPECT_EQ(l.AddPair(5, 9), 1);
    EXPECT_EQ(l.FindPlanID(5), 9);
    EXPECT_EQ(l.FindRvinID(8), -1);
    EXPECT_EQ(l.FindRvinID(7), 5);
}

// Adds one run with a point at each end and sets the same two stations as its range. e may lie
// below s, which gives a run with falling stations.
TAOExPoints& PointRun(TAOExPointsList& L, double s, double e) {
    TAOExPoints* p = L.NewPoints();
    test::AddPoint(*p, s, 0, 1, s);
    test::AddPoint(*p, e, 0, 1, e);
    p->SetData(s, e);
    return *p;
}

TEST(SlopeLineEnds, UniLenSumsTheMiddleRuns) {
    TRvinIOLine line;
    PointRun(line.RefPoint(), 0, 10);
    PointRun(line.RefPoint(), 10, 25);
    EXPECT_EQ(line.UniLen(), 0) << "two runs";
    // This run falls from 40 to 30. As the last run it does not count yet; the next one makes it a
    // middle run, where it must add 10. Taken with its sign it would give 15 - 10 = 5.
    PointRun(line.RefPoint(), 40, 30);
    EXPECT_EQ(line.UniLen(), 15) << "three runs: only the middle one";
    PointRun(line.RefPoint(), 30, 20);
    // Runs 0-10, 10-25, 40-30, 30-20: the middle runs give 15 + 10.
    EXPECT_EQ(line.UniLen(), 25);
}

TEST(SlopeLineEnds, SameDataByIdOrFileName) {
    TAraInfo_Rec a, b;
    a.ID = 3;
    a.SetFileName("/p/Main.ARA");
    // Equal IDs are enough even though the names differ. With different IDs the file names decide,
    // compared without regard to case.
    b.ID = 3;
    b.SetFileName("/p/Other.ARA");
    EXPECT_TRUE(a.SameData(b));
    b.ID = 4;
    b.SetFileName("/P/MAIN.ara");
    EXPECT_TRUE(a.SameData(b));
    b.SetFileName("/p/Other.ARA");
    EXPECT_FALSE(a.SameData(b));
    EXPECT_FALSE(a.SameData(nullptr));
}

class TNamedCaches : public TTeskAraCacheList {};

TEST(SlopeLineEnds, UpdateAraNameToIdMapsOpenRoutesOnly) {
    TNamedCaches caches;
    caches.AddCache("/p/a.ARA");
    const int ib = caches.AddCache("/p/b.ARA");
    TRvinIOLine line;
    TAraInfo_Rec ra, rb;
    ra.SetFileName("/p/missing.ARA");
    ra.ID = 40;
    rb.SetFileName("/p/b.ARA");
    rb.ID = 41;
    line.GetIOLine(0).InitData(ra, 0, 1, 2, 3, 1, 0);
    line.GetIOLine(1).InitData(rb, 1, 4, 5, 6, 2, 0);
    TRvinIDpairList pairs;
    // Each end whose file is in the cache list takes that cache's ID, and the pair from old to new
    // ID is recorded. The missing route loses its 40 for -1 and adds no pair, so two ends leave
    // one pair.
    line.UpdateAraNameToID(caches, pairs);
    EXPECT_EQ(line.GetIOLine(0).AraInfo()->ID, -1);
    EXPECT_EQ(line.GetIOLine(1).AraInfo()->ID, caches.GetItems(ib)->CacheID());
    ASSERT_EQ(pairs.Count(), 1);
    EXPECT_EQ(pairs.FindPlanID(41), caches.GetItems(ib)->CacheID());
}

std::vector<std::uint8_t> Bytes(const TRvinIOLine& L) {
    TMemoryStream m;
    L.SaveToStream(m);
    return m.Bytes();
}

void Fill(TRvinIOLine& line) {
    TAraInfo_Rec ra, rb;
    ra.SetFileName("/data/main.ARA");
    ra.ID = 2;
    ra.UniqID = 77;
    rb.SetFileName("/data/side.ARA");
    rb.ID = 5;
    // The last two arguments are the road's type and index: 1 and 2 here give the name 第③道路.
    line.GetIOLine(0).InitData(ra, 0, 100, 120, 130, 1, 2);
    line.GetIOLine(1).InitData(rb, 1, 0, 20, 6.5, 2, 0);
    PointRun(line.RefPoint(), 0, 10);
    PointRun(line.RefPoint(), 10, 25);
    PointRun(line.RefPoint(), 25, 40);
}

TEST(SlopeLineEnds, LineStreamRoundTripsAndRefusesDamage) {
    test::TProjectScope project;
    test::KnowFile("/data/main.ARA", "main");
    TRvinIOLine line;
    Fill(line);
    const std::vector<std::uint8_t> b = Bytes(line);
    TRvinIOLine back;
    TMemoryStream m(b);
    back.LoadFromStream(m);
    EXPECT_EQ(Bytes(back), b);
    EXPECT_EQ(back.GetIOLine(0).RoadName(), "第③道路");
    EXPECT_EQ(back.GetIOLine(1).IOSta3(), 6.5);
    EXPECT_EQ(back.GetIOLine(0).AraInfo()->UniqID, 77);
    EXPECT_EQ(back.UniLen(), 15);

    TRvinIOLine copy;
    line.AssignTo(copy);
    EXPECT_EQ(Bytes(copy), b);

    // Cut anywhere: a read error, the line as it was.
    for (std::size_t n = 0; n < b.size(); ++n) {
        std::vector<std::uint8_t> part(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
        TMemoryStream mp(part);
        TRvinIOLine t;
        // The target holds real data before each load, so a load that cleared or half filled it
        // before failing would show in the bytes.
        Fill(t);
        const auto before = Bytes(t);
        try {
            t.LoadFromStream(mp);
        } catch (const EReadError&) {
            EXPECT_EQ(Bytes(t), before) << n;
            continue;
        }
        ADD_FAILURE() << "cut at " << n << " of " << b.size() << " was taken";
    }
}

TEST(SlopeLineEnds, EndWithoutRoadBlockAndBadMode) {
    test::TProjectScope project;
    TRvinIOLineInfo end;
    TAraInfo_Rec r;
    r.ID = 9;
    end.InitData(r, 1, 1, 2, 3, 1, 4);
    TMemoryStream m;
    end.SaveToStream(m);
    std::vector<std::uint8_t> b = m.Bytes();
    // The road block is the last 12 bytes.
    b.resize(b.size() - 12);
    // The saved road had type 1 and index 4. Without its block the end must still load, with the
    // road at its cleared values.
    TMemoryStream mc(b);
    TRvinIOLineInfo back;
    back.LoadFromStream(mc);
    EXPECT_EQ(back.AraInfo()->ID, 9);
    EXPECT_EQ(back.FRoad.FType, 0);
    EXPECT_EQ(back.FRoad.FIndex, -1);

    // A mode byte outside the one mode is refused.
    TRvinIOLine line;
    std::vector<std::uint8_t> lb = Bytes(line);
    // Blocks: end 0, end 1, then the mode block {length 1, byte}.
    TMemoryStream scan(lb);
    std::uint32_t len = 0;
    ReadValue(scan, len);
    // Each block starts with a 4-byte length, so adding that length to the position lands on the
    // next block. After the third length is read, the position stands on the mode byte itself.
    scan.SetPosition(scan.Position() + len);
    ReadValue(scan, len);
    scan.SetPosition(scan.Position() + len);
    ReadValue(scan, len);
    // If the layout were different, the write below would hit some other byte and a refusal would
    // say nothing about the mode.
    ASSERT_EQ(len, 1u);
    lb[static_cast<std::size_t>(scan.Position())] = 1;
    TMemoryStream bad(lb);
    EXPECT_THROW(line.LoadFromStream(bad), EReadError);
}

TEST(SlopeLineEnds, RecordTakesTheProjectsNameOnLoad) {
    test::TProjectScope project;
    test::KnowFile("/moved/route.ARA", "route");
    TAraInfo_Rec r;
    r.SetFileName("/moved/route.ARA");
    r.ID = 1;
    TMemoryStream m;
    r.SaveToStream(m);
    // The 16 is the length of /moved/route.ARA, so the record stores the whole path and not the
    // project's short name.
    ASSERT_EQ(m.Bytes().size(), 4u + 16 + 8);
    m.SetPosition(0);
    TAraInfo_Rec back;
    back.LoadFromStream(m);
    EXPECT_EQ(back.FileName(), "/moved/route.ARA");
    EXPECT_EQ(back.ID, 1);
}

TEST(SlopeLineEnds, DebugTextOfAnEnd) {
    TRvinIOLineInfo end;
    TAraInfo_Rec r;
    r.ID = 4;
    end.InitData(r, 1, 10, 20.5, 0, 3, 0);
    EXPECT_EQ(end.OutDebugString(), "\"環道(RAB),\",\"ID,4\",\"LR,1\",\"Sta1,10\",\"Sta2,20.5\",\"Sta3,0\"");
}

} // namespace
} // namespace kel
