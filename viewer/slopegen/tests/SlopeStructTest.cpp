#include "viewer/slopegen/SlopeStruct.h"

#include "core/base/Stream.h"
#include "engine/tin/DwaDelaunay.h"
#include "platform/sys/KelError.h"
#include "platform/sys/ThreadPool.h"
#include "viewer/slopegen/SlopeStructServices.h"
#include "viewer/slopegen/tests/GeneratedSide.h"
#include "viewer/slopegen/tests/NorimenFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>

namespace kel {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;

std::vector<std::uint8_t> Image(TAoStructList& L) {
    TMemoryStream m;
    L.SaveToStream(m);
    return m.Bytes();
}

// A side whose generation line runs along +x at y0 with points at the
// given stations (station = x), direction 0.
void LineSide(TOrvODNnorimenData& D, const std::vector<double>& AStations, double y0 = 5) {
    TAOExPoints* S = D.RefPoint().NewPoints();
    for (double s : AStations) {
        auto* p = new TAOExPoint(S);
        p->SetData(TPointX(s, y0, 1.0), s, 0, 1.5);
        S->Add(p);
    }
    S->SetData(AStations.front(), AStations.back());
}

// A list with a box item (3, -1) first, two ordinary items, a box (3, 0),
// pieces of every kind, polygons and patterns.
void FilledList(TAoStructList& L) {
    L.AddDataBoxLite(3, -1);
    for (int k = 0; k < 2; ++k) {
        TAoStructData& d = L.Items(L.AddData());
        d.PolyList2D().Items(d.PolyList2D().Add()).Points() = {{0, 0, 0}, {10, 0, 0}, {10, 10.0 + k, 0}};
        d.PolyList2DSurf().Items(d.PolyList2DSurf().Add()).Points() = {{1, 1, 1}, {2, 1, 1}, {2, 2, 1}};
        for (TaoStructType t : {stNORMAL, stBRD, stTNL, stCnt}) {
            TAoStructNorimen& p = d.Add();
            p.InitData(k, t == stCnt ? -1 : 1, t);
            p.SetArea(20 + k, 10);
            LineSide(p.Add(), {0, 10, 20});
        }
    }
    const int b = L.AddDataBoxLite(3, 0);
    auto& box = static_cast<TAoStructDataBoxLite&>(L.Items(b));
    box.LineID() = {4, 9};
    box.PolyList2DBox().Points() = {{5, 5, 0}, {6, 5, 0}, {6, 6, 0}};
    TAoStructNorimen& p = box.Add();
    p.InitData(0, 0, stBOX);
    L.StructSection().GetItems(0).Add(5, 15);
    L.StructSection().GetItems(1).Add(30, 40);
    L.SetIsReCalc(true);
}

TEST(SlopeStructFile, RoundTripPutsBoxItemsLastAndFindsBoxes) {
    test::TProjectScope project;
    TAoStructList L;
    FilledList(L);
    TAoStructDataBoxLite* found = nullptr;
    ASSERT_TRUE(L.FindBox(3, 0, found));
    EXPECT_EQ(found, &L.Items(3));
    EXPECT_FALSE(L.FindBox(4, 0, found));
    const auto bytes = Image(L);
    ASSERT_EQ(bytes[0], 110);

    TAoStructList M;
    TMemoryStream in(bytes);
    ASSERT_TRUE(M.TryLoadFromStream(in)) << M.LastError();
    ASSERT_EQ(M.Count(), 4);
    EXPECT_FALSE(M.Items(0).IsBox());
    EXPECT_FALSE(M.Items(1).IsBox());
    EXPECT_TRUE(M.Items(2).IsBox());
    EXPECT_TRUE(M.Items(3).IsBox());
    EXPECT_EQ(M.BoxCount(), 2);
    EXPECT_EQ(M.Items(0).PolyList2D().Items(0).Points()[2].dY, 10);
    EXPECT_EQ(M.Items(1).Items(1).StructType(), stBRD);
    EXPECT_EQ(M.Items(1).Items(1).SE(), 1);
    EXPECT_EQ(M.Items(1).Items(0).Sta1(), 10);
    EXPECT_EQ(M.Items(1).Items(0).Sta2(), 21);
    ASSERT_TRUE(M.FindBox(3, 0, found));
    EXPECT_EQ(found->LineID(), (std::vector<std::int32_t>{4, 9}));
    EXPECT_EQ(found->PolyList2DBox().Count(), 3);
    EXPECT_EQ(found->Count(), 1);
    EXPECT_EQ(found->Owner(), &M);
    EXPECT_EQ(M.Items(0).Items(0).Owner(), &M.Items(0));
    EXPECT_TRUE(M.IsReCalc());
    // Loaded again, the list writes the same bytes.
    EXPECT_EQ(Image(M), Image(M));
    TAoStructList N;
    TMemoryStream in2(Image(M));
    ASSERT_TRUE(N.TryLoadFromStream(in2));
    EXPECT_EQ(Image(N), Image(M));

    std::vector<TOrvODNnorimenData*> sides;
    EXPECT_TRUE(M.MakeNorimenList(sides));
    EXPECT_EQ(sides.size(), 8u);
    EXPECT_EQ(sides[0], &M.Items(0).Items(0).Items(0));
    TPolylineList clip(true);
    EXPECT_TRUE(M.MakeClipInnerList(clip));
    EXPECT_EQ(clip.Count(), 4);
}

// The optional tail: a file ending after the items, a piece without its
// stations.
TEST(SlopeStructFile, ShortFormsKeepTheirDefaults) {
    test::TProjectScope project;
    TAoStructList L;
    TAoStructData& d = L.Items(L.AddData());
    d.Add().InitData(0, 0, stNORMAL);
    TMemoryStream m;
    WriteValue(m, std::int32_t(110));
    WriteValue(m, std::int32_t(1));
    WriteBlock(m, [&](TStream& B) {
        WriteValue(B, std::int32_t(1));
        WriteBlock(B, [&](TStream& P) {
            WriteValue(P, std::int32_t(0));
            WriteValue(P, std::int32_t(stBRD));
            WriteValue(P, std::int32_t(1));
            WriteValue(P, std::int32_t(0));
        });
        TPolylineList empty(true);
        WriteBlock(B, [&](TStream& P) { empty.SaveToStream(P); });
        WriteBlock(B, [&](TStream& P) { empty.SaveToStream(P); });
    });
    TAoStructList M;
    m.SetPosition(0);
    ASSERT_TRUE(M.TryLoadFromStream(m)) << M.LastError();
    EXPECT_TRUE(M.IsReCalc());
    EXPECT_EQ(M.BoxCount(), 0);
    EXPECT_EQ(M.GrdHash(), 0);
    EXPECT_EQ(M.StructSection().GetItems(0).Count(), 0);
    ASSERT_EQ(M.Count(), 1);
    const TAoStructNorimen& p = M.Items(0).Items(0);
    EXPECT_EQ(p.StructType(), stBRD);
    EXPECT_EQ(p.Sta1(), 0);
    EXPECT_EQ(p.Sta2(), 0);
    EXPECT_FALSE(M.Items(0).IsClip2DPoly());
}

// Every cut of the stream and a table of damaged counts and kinds are
// refused, the list keeping what it held.
TEST(SlopeStructFile, DamagedStreamsLeaveTheListAsItWas) {
    test::TProjectScope project;
    TAoStructList L;
    FilledList(L);
    const auto bytes = Image(L);
    TAoStructList K;
    FilledList(K);
    const auto held = Image(K);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        TMemoryStream s(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        if (!K.TryLoadFromStream(s)) {
            ASSERT_EQ(Image(K), held) << cut;
        } else {
            // Cuts at the ends of optional parts load; the list is reset.
            TMemoryStream again(held);
            ASSERT_TRUE(K.TryLoadFromStream(again));
        }
    }
    // Seeded byte changes: refused with the list kept, or loaded to a list
    // that saves and loads to the same bytes.
    std::mt19937 rng(70);
    for (int round = 0; round < 300; ++round) {
        auto bad = bytes;
        for (int k = 0; k < 3; ++k)
            bad[rng() % bad.size()] = static_cast<std::uint8_t>(rng());
        TMemoryStream s(bad);
        if (!K.TryLoadFromStream(s)) {
            ASSERT_EQ(Image(K), held) << round;
            continue;
        }
        const auto saved = Image(K);
        TAoStructList again;
        TMemoryStream s2(saved);
        ASSERT_TRUE(again.TryLoadFromStream(s2)) << round;
        ASSERT_EQ(Image(again), saved) << round;
        TMemoryStream back(held);
        ASSERT_TRUE(K.TryLoadFromStream(back));
    }
    struct Case {
        const char* name;
        std::size_t at;
        std::int32_t value;
    } cases[] = {
        {"negative item count", 4, -1},
        {"item count beyond the data", 4, 1 << 28},
        {"piece count beyond the data", 12, 1 << 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bad = bytes;
        std::memcpy(bad.data() + c.at, &c.value, 4);
        TMemoryStream s(bad);
        EXPECT_FALSE(K.TryLoadFromStream(s));
        EXPECT_FALSE(K.LastError().empty());
    }
    // A kind beyond the box kind.
    TAoStructList one;
    TAoStructNorimen& p = one.Items(one.AddData()).Add();
    p.InitData(0, 0, stBOX);
    auto b = Image(one);
    // head, count, item block length, piece count, piece block length,
    // side data count, then the kind.
    const std::size_t kind = 4 + 4 + 4 + 4 + 4 + 4;
    ASSERT_EQ(b[kind], stBOX);
    b[kind] = 6;
    TMemoryStream s(b);
    EXPECT_FALSE(K.TryLoadFromStream(s));
}

// A structure data maker standing in for the route's structures.
class TFakeCes : public IAoCesData {
public:
    explicit TFakeCes(std::array<int, 3> ACounts) : FCounts(ACounts) {}
    bool LoadFromFile(const std::string& FileName) override {
        return fs::exists(fs::path(FileName).replace_extension(".AST"));
    }
    int CstCount() const override { return 3; }
    int CstListCount(int i) const override {
        return i >= 0 && i < 3 ? FCounts[static_cast<std::size_t>(i)] : 0;
    }

private:
    std::array<int, 3> FCounts;
};

class TMakerScope {
public:
    explicit TMakerScope(std::array<int, 3> ACounts)
        : FOld(SetAoCesDataMaker([ACounts] { return std::make_unique<TFakeCes>(ACounts); })) {}
    ~TMakerScope() { SetAoCesDataMaker(FOld); }

private:
    TAoCesDataMaker FOld;
};

TEST(SlopeStructFile, FilesBesideTheRoute) {
    test::TProjectScope project;
    const fs::path dir = fs::path(KEL_TEST_OUTPUT_DIR) / ("slopestruct_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string route = (dir / "road.ARA").string();
    std::ofstream((dir / "road.AST").string()) << "x";

    // Missing file, a route with one bridge: empty, to be recalculated.
    TMakerScope bridge({0, 1, 0});
    TAoStructList L;
    EXPECT_FALSE(L.LoadFromFile(route));
    EXPECT_EQ(L.Count(), 0);
    EXPECT_TRUE(L.IsReCalc());
    EXPECT_EQ(L.AraFileName(), route);
    {
        TMakerScope none({0, 0, 0});
        TAoStructList E;
        EXPECT_FALSE(E.LoadFromFile(route));
        EXPECT_FALSE(E.IsReCalc());
    }

    // Not modified with no name: nothing written; modified: the route's
    // own name with the structure slope extension.
    EXPECT_FALSE(L.SaveToFile(""));
    FilledList(L);
    L.SetIsModified(true);
    EXPECT_TRUE(L.SaveToFile(""));
    EXPECT_FALSE(L.IsModified());
    const fs::path file = dir / "road.N3DOBJ";
    ASSERT_TRUE(fs::exists(file));
    TAoStructList M;
    ASSERT_TRUE(M.LoadFromFile(route));
    EXPECT_EQ(M.Count(), 4);
    EXPECT_EQ(Image(M), Image(L));

    // A damaged file is reported, the list emptied, the file untouched.
    fs::resize_file(file, fs::file_size(file) - 3);
    const auto size = fs::file_size(file);
    EXPECT_FALSE(M.LoadFromFile(route));
    EXPECT_EQ(M.Count(), 0);
    EXPECT_TRUE(M.IsReCalc());
    EXPECT_FALSE(M.LastError().empty());
    EXPECT_EQ(fs::file_size(file), size);
    fs::remove_all(dir);
}

TEST(SlopeStructPieces, StationChanges) {
    TAoStructList L;
    TAoStructData& d = L.Items(L.AddData());
    TAoStructNorimen& p = d.Add();
    p.InitData(0, 0, stNORMAL);
    p.SetArea(20, 10);
    LineSide(p.Add(), {10, 15, 20});
    double a = 0, b = 0;
    ASSERT_TRUE(p.GetArea(a, b));
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 20);
    L.ReverseSta(0, 100);
    EXPECT_EQ(p.SE(), 1);
    EXPECT_EQ(p.LR(), 1);
    EXPECT_DOUBLE_EQ(p.Sta1(), 80);
    EXPECT_DOUBLE_EQ(p.Sta2(), 90);
    L.ReverseSta(0, 100);
    EXPECT_EQ(p.SE(), 0);
    EXPECT_EQ(p.LR(), 0);
    EXPECT_DOUBLE_EQ(p.Sta1(), 10);
    EXPECT_DOUBLE_EQ(p.Sta2(), 20);
    L.ShiftSta(0, 5);
    EXPECT_DOUBLE_EQ(p.Sta1(), 15);
    EXPECT_DOUBLE_EQ(p.Sta2(), 25);
    TAoStructNorimen& c = d.Add();
    c.InitData(0, -1, stCnt);
    EXPECT_FALSE(c.GetArea(a, b));
    L.ReverseSta(0, 100);
    EXPECT_EQ(c.LR(), -1);
    EXPECT_EQ(c.SE(), 1);
}

// The normal section next to a structure at 110 over points at 80, 100,
// 120: the start side copies 100 - 110, the end side 110 - 120; a station
// on a point makes none.
TEST(SlopeStructPieces, NormalSectionsUpToTheNeighbouringPoint) {
    TOrvODNnorimenData side;
    LineSide(side, {80, 100, 120});
    struct Case {
        int se;
        double sta, expect;
        bool made;
    } cases[] = {{0, 110, 100, true}, {1, 110, 120, true}, {0, 100, 100, false}, {1, 130, 130, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.se * 1000 + c.sta);
        TAoStructList L;
        TAoStructData& d = L.Items(L.AddData());
        double sta = c.sta;
        d.SetBrdMakikomiData(side, c.se, 0, sta);
        EXPECT_DOUBLE_EQ(sta, c.expect);
        ASSERT_EQ(d.Count(), c.made ? 2 : 1);
        const TAoStructNorimen& last = d.Items(d.Count() - 1);
        EXPECT_EQ(last.StructType(), stBRD);
        EXPECT_DOUBLE_EQ(last.Sta1(), std::min(c.sta, c.expect));
        EXPECT_DOUBLE_EQ(last.Sta2(), std::max(c.sta, c.expect));
        if (c.made) {
            const TAoStructNorimen& n = d.Items(0);
            EXPECT_EQ(n.StructType(), stNORMAL);
            ASSERT_EQ(n.Count(), 1);
            EXPECT_EQ(n.Items(0).FDataType, ndt_Struct);
            double s1 = 0, s2 = 0;
            ASSERT_TRUE(n.Items(0).RefPoint().GetRange(s1, s2));
            EXPECT_DOUBLE_EQ(s1, std::min(c.sta, c.expect));
            EXPECT_DOUBLE_EQ(s2, std::max(c.sta, c.expect));
        }
    }
}

// Connections across the road: points every 2 and the far end.
TEST(SlopeStructPieces, ConnectionPointsAndEndPieces) {
    struct Case {
        double len;
        std::vector<double> stations;
    } cases[] = {
        {6.5, {0, 2, 4, 6.5}}, {2.5, {0, 2.5}}, {3.0, {0, 3}}, {3.2, {0, 2, 3.2}}, {7.0, {0, 2, 4, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.len);
        TAoStructList L;
        TAoStructData& d = L.Items(L.AddData());
        for (int lr = 0; lr < 2; ++lr) {
            TAoStructNorimen& p = d.Add();
            p.InitData(0, lr, stBRD);
            LineSide(p.Add(), {0, 10}, lr == 0 ? c.len : 0);
        }
        const int k = d.MakeMakikomiData(0);
        const TAoStructNorimen& n = d.Items(k);
        EXPECT_EQ(n.StructType(), stCnt);
        EXPECT_EQ(n.LR(), -1);
        ASSERT_EQ(n.Count(), 1);
        EXPECT_EQ(n.Items(0).LR(), 0);
        const TAOExPoints& q = *n.Items(0).RefPoint().Items(0);
        std::vector<double> got;
        for (int i = 0; i < q.Count(); ++i)
            got.push_back(q.Items(i)->dSta);
        ASSERT_EQ(got.size(), c.stations.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.stations[i], 1e-12);
        // The start side turns the far end about.
        EXPECT_NEAR(q.Items(q.Count() - 1)->dSS, kPi, 1e-12);
        EXPECT_NEAR(q.Items(1)->dx, 10, 1e-12);
    }
    // Only normal sections: an empty connection is appended.
    TAoStructList L;
    TAoStructData& d = L.Items(L.AddData());
    d.Add().InitData(0, 0, stNORMAL);
    const int k = d.MakeMakikomiData(0);
    EXPECT_EQ(d.Count(), 2);
    EXPECT_EQ(d.Items(k).Count(), 0);
}

// With pieces of both ends in one item, the connection of end 1 joins the
// end-1 pieces, not the first ones found.
TEST(SlopeStructPieces, ConnectionTakesThePiecesOfItsOwnEnd) {
    TAoStructList L;
    TAoStructData& d = L.Items(L.AddData());
    for (int se = 0; se < 2; ++se)
        for (int lr = 0; lr < 2; ++lr) {
            TAoStructNorimen& p = d.Add();
            p.InitData(se, lr, stBRD);
            const double x = se == 0 ? 0 : 100;
            LineSide(p.Add(), {x, x + 10}, lr == 0 ? 5 : -5);
        }
    const TAoStructNorimen& end1 = d.Items(d.MakeMakikomiData(1));
    ASSERT_EQ(end1.Count(), 1);
    const TAOExPoints& q = *end1.Items(0).RefPoint().Items(0);
    // End side: the structure-end point is each side's first point.
    EXPECT_DOUBLE_EQ(q.Items(0)->dx, 100);
    EXPECT_DOUBLE_EQ(q.Items(q.Count() - 1)->dx, 100);
    const TAoStructNorimen& end0 = d.Items(d.MakeMakikomiData(0));
    const TAOExPoints& r = *end0.Items(0).RefPoint().Items(0);
    EXPECT_DOUBLE_EQ(r.Items(0)->dx, 10);
}

// A portal stand-in: wall and back-fill edge lines beside the portal point.
class TFakePortal : public IAoTnlEntrance {
public:
    explicit TFakePortal(double ASide) : FSide(ASide) {}
    double SurfSlp() const override { return 1.2; }
    double SurfHig() const override { return 20.0; }
    double SideLen(int) const override { return FSide; }
    void calcSurfArea2D(double ACx, double ACy, double, int, double AW1, double AW2, TMakePolyline A2DWall[2],
                        TMakePolyline A2DFill[2], TAOExPoints A2DFillArc[2]) const override {
        for (int k = 0; k < 2; ++k) {
            A2DWall[k].Clear();
            A2DFill[k].Clear();
            A2DFillArc[k].Clear();
            const double w = (k == 0 ? AW1 : -AW2);
            A2DWall[k].Points() = {{ACx, ACy + w, 0}, {ACx, ACy + 2 * w, 0}};
            A2DFill[k].Points() = {{ACx - 3, ACy + 2 * w, 0}, {ACx - 6, ACy + 2 * w, 0}};
        }
    }

private:
    double FSide;
};

// The portal's back-fill always, the wrap-around only when the side's
// length is below 0.1.
TEST(SlopeStructPieces, TunnelPortalSideLength) {
    TOrvODNnorimenData side;
    LineSide(side, {80, 100, 120});
    for (double len : {0.0, 0.5}) {
        SCOPED_TRACE(len);
        TFakePortal portal(len);
        TAoStructList L;
        TAoStructData& d = L.Items(L.AddData());
        double sta = 110;
        const int k = d.SetTnlMakikomiData(side, 0, 0, sta, 4, 3, 2, portal);
        const TAoStructNorimen& p = d.Items(k);
        EXPECT_EQ(p.StructType(), stTNL);
        ASSERT_EQ(p.Count(), len < 0.1 ? 2 : 1);
        const TAOExPoints& q = *p.Items(0).RefPoint().Items(0);
        ASSERT_EQ(q.Count(), 3);
        for (int i = 0; i < q.Count(); ++i)
            EXPECT_DOUBLE_EQ(q.Items(i)->dz, 2);
        if (p.Count() == 2) {
            // The wrap-around at the corner 4 along and 3 across from the
            // portal point (110, 5).
            const TAOExPoints& w = *p.Items(1).RefPoint().Items(0);
            ASSERT_EQ(w.Count(), 2);
            EXPECT_NEAR(w.Items(0)->dx, 114, 1e-9);
            EXPECT_NEAR(w.Items(0)->dy, 8, 1e-9);
            EXPECT_NEAR(w.Items(1)->dSS, kPi / 2, 1e-12);
        }
    }
}

// Pieces of a structure cut in plan: once until the next generation, and
// the same bytes on one worker or eight.
TEST(SlopeStructClip, ClipsOnceAndAlikeForAnyPoolSize) {
    TDwaDelaunay g;
    LevelGround(g, -3);
    TThreadPool& pool = dwaGetThreadPool();
    const int oldMin = pool.MinWorkers(), oldMax = pool.MaxWorkers();
    std::vector<std::vector<std::uint8_t>> images;
    for (int workers : {1, 8, 8, 1}) {
        pool.SetMinWorkers(0);
        pool.SetMaxWorkersDirect(workers);
        TAoStructList L;
        TAoStructData& d = L.Items(L.AddData());
        d.PolyList2D().Items(d.PolyList2D().Add()).Points() = {
            {30, -20, 0}, {60, -20, 0}, {60, 20, 0}, {30, 20, 0}};
        for (int i = 0; i < 6; ++i) {
            TAoStructNorimen& p = d.Add();
            p.InitData(i % 2, i % 2, i < 2 ? stNORMAL : stBRD);
            GeneratedSide(p.Add(), i % 2, i % 2 == 0 ? -5 : 5, g);
        }
        const auto before = Image(L);
        EXPECT_TRUE(L.Norimen3DClip2DPoly());
        EXPECT_TRUE(L.IsModified());
        const auto once = Image(L);
        EXPECT_NE(once, before);
        EXPECT_FALSE(L.Norimen3DClip2DPoly());
        EXPECT_EQ(Image(L), once);
        images.push_back(once);
        d.MakeEarth({&g}, -1);
        EXPECT_FALSE(d.IsClip2DPoly());
        EXPECT_TRUE(L.Norimen3DClip2DPoly());
    }
    pool.SetMaxWorkersDirect(oldMax);
    pool.SetMinWorkers(oldMin);
    ASSERT_GT(images[0].size(), 1000u);
    for (std::size_t i = 1; i < images.size(); ++i)
        EXPECT_TRUE(images[i] == images[0]) << i;
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// A side generated with a 1 m shoulder (fill 1 : 1.5) along +x at y0.
void ShoulderSide(TOrvODNnorimenData& side, int lr, double y0, TDwaDelaunay& g) {
    side.MstNorimen().Clear();
    TAONoriMstData& st = side.MstNorimen().GetItems(side.MstNorimen().Add());
    for (int mk = 0; mk < 2; ++mk) {
        TAOEarth& e = st.GetEarth(mk);
        e.SetIsHogo(true);
        e.Hogo().Data()->dWidth = 1.0;
        auto* r = e.ERSlpList().GetItems(0).Data();
        r->nSlp = mk == 0 ? 1.5 : 1.0;
        r->nHeight = 7;
        r->InterMode = 0;
    }
    TAOExPoints* S = side.RefPoint().NewPoints();
    for (double x = 0; x <= 100 + 1e-9; x += 10) {
        auto* p = new TAOExPoint(S);
        p->SetData(TPointX(x, y0, 0), x, 0, 0);
        S->Add(p);
    }
    S->SetData(0, 100, 0);
    side.SetLR(lr);
    side.GetEarthList(0).InitData(lr, 0);
    side.GetEarthList(1).InitData(lr, 1);
    side.MakeEarthAuto({&g}, -1);
}

// The bridge back-fill runs along the shoulder's section line at the
// bridge end, turned a right angle from the road: left start +pi/2, right
// start -pi/2, left end -pi/2; the shoulder layers are dropped.
TEST(SlopeStructPieces, BridgeBackFillAlongTheShoulderLine) {
    TDwaDelaunay g;
    LevelGround(g, -3);
    struct Case {
        int se, lr;
        double ss;
    } cases[] = {{0, 0, kPi / 2}, {0, 1, -kPi / 2}, {1, 0, -kPi / 2}, {1, 1, kPi / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.se * 10 + c.lr);
        TOrvODNnorimenData side;
        ShoulderSide(side, c.lr, c.lr == 0 ? -5 : 5, g);
        ASSERT_GT(side.GetEarthList(0).Count(), 0);
        TAoStructList L;
        TAoStructData& d = L.Items(L.AddData());
        double sta = 45;
        const int k = d.SetBrdMakikomiData(side, c.se, c.lr, sta);
        EXPECT_DOUBLE_EQ(sta, c.se == 0 ? 40 : 50);
        const TAoStructNorimen& p = d.Items(k);
        ASSERT_EQ(p.Count(), 2) << "wrap-around and back-fill";
        const TOrvODNnorimenData& back = p.Items(1);
        const TAOExPoints& q = *const_cast<TOrvODNnorimenData&>(back).RefPoint().Items(0);
        ASSERT_GE(q.Count(), 2);
        for (int i = 0; i < q.Count(); ++i) {
            EXPECT_NEAR(q.Items(i)->dSS, c.ss, 1e-12);
            EXPECT_NEAR(q.Items(i)->dx, 45, 1e-9);
            if (i > 0)
                EXPECT_FALSE(q.Items(i)->PntX() == q.Items(i - 1)->PntX());
        }
        // The shoulder line: from the road edge 1 m outward.
        double y1 = 1e9, y2 = -1e9;
        for (int i = 0; i < q.Count(); ++i)
            y1 = std::min(y1, q.Items(i)->dy), y2 = std::max(y2, q.Items(i)->dy);
        EXPECT_NEAR(y2 - y1, 1.0, 1e-9);
        for (int mk = 0; mk < 2; ++mk) {
            TaoStdEarthList& E = const_cast<TOrvODNnorimenData&>(back).GetEarthList(mk);
            for (int i = 0; i < E.Count(); ++i)
                EXPECT_NE(E.Items(i).FNrKdnType, nkHogo);
        }
        // The wrap-around: two points at the outer end of the shoulder line.
        const TAOExPoints& w = *const_cast<TOrvODNnorimenData&>(p.Items(0)).RefPoint().Items(0);
        ASSERT_EQ(w.Count(), 2);
        EXPECT_TRUE(w.Items(0)->PntX() == w.Items(1)->PntX());
        EXPECT_NEAR(std::fabs(w.Items(0)->dy), 6, 1e-9);
    }
}

} // namespace
} // namespace kel

#include "viewer/routecache/TeskAraCache.h"

namespace kel {
namespace {

TEST(SlopeStructFile, RouteCacheVisibility) {
    TAoStructList L;
    L.LoadFromFile("/nowhere/route.ARA");
    EXPECT_FALSE(L.IsIncludeAraCache(nullptr));
    TTeskAraCacheList caches;
    EXPECT_FALSE(L.IsIncludeAraCache(&caches));
    caches.AddCache("/nowhere/other.ARA");
    EXPECT_FALSE(L.IsIncludeAraCache(&caches));
    caches.AddCache("/nowhere/route.ARA");
    EXPECT_TRUE(L.IsIncludeAraCache(&caches));
}

} // namespace
} // namespace kel
