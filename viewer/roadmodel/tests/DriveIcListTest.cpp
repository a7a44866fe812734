/*
 * Tests the chain of routes that a drive follows through connection points, then its stream form,
 * and finally the path built from it. A fake scene supplies the routes, their connection points
 * and their area starts, and gives each chain two lookups between routes and indexes, since the
 * stream refers to routes by index. Connection points have to be registered before Init, which
 * follows them from the start route. The last two tests add straight geometry, so that section
 * ends can be compared with stations worked out by hand.
 */
#include "viewer/roadmodel/DriveIcList.h"

#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/tests/FakeDriveGeometry.h"
#include "viewer/roadmodel/tests/FakeIcRoutes.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace kel {
namespace {

// Owns the routes. The chains it makes keep its address, both directly and in their lookups, so it
// must outlive them and must not be moved.
class TFakeRoutes : public IDriveIcRoutes {
public:
    std::vector<std::unique_ptr<TRDRouteData>> routes;
    std::map<const TRDRouteData*, TIcStaList> lists[2];
    std::map<const TRDRouteData*, std::vector<double>> areas;
    TRDRouteData* New(const std::string& name) { return testing_drive::AddBareRoute(routes, name); }
    // Indexing the map creates an empty list on the first request, so a route without connection
    // points still gets a valid pointer. The direction d must be 0 or 1.
    TIcStaList* IcStaList(TRDRouteData& r, int d) override { return &lists[d][&r]; }
    double PlotSSta(const TRDRouteData& r) override { return r.FPlotSSta; }
    double PlotESta(const TRDRouteData& r) override { return r.FPlotESta; }
    std::string Name(const TRDRouteData& r) override { return r.Name(); }
    bool HasAlignment(const TRDRouteData&) override { return true; }
    std::vector<double> AreaStarts(const TRDRouteData& r) override {
        auto it = areas.find(&r);
        // A route with no entry counts as one area starting at station 0.
        return it == areas.end() ? std::vector<double>{0} : it->second;
    }
    TDriveIcList MakeList() {
        return TDriveIcList(
            this,
            [this](std::int32_t i) -> TRDRouteData* {
                // An index outside the scene gives null, which is how loading learns that a stored
                // route is missing.
                return i >= 0 && i < static_cast<std::int32_t>(routes.size())
                           ? routes[static_cast<std::size_t>(i)].get()
                           : nullptr;
            },
            [this](const TRDRouteData* r) -> std::int32_t {
                for (std::size_t i = 0; i < routes.size(); ++i)
                    if (routes[i].get() == r)
                        return static_cast<std::int32_t>(i);
                return -1;
            });
    }
};

TEST(DriveIcList, ASingleRouteEndsAtItsPlotEndWithoutTerminator) {
    TFakeRoutes R;
    TRDRouteData* a = R.New("本線");
    TDriveIcList L = R.MakeList();
    L.Init(a, 0);
    ASSERT_EQ(L.Count(), 1);
    EXPECT_DOUBLE_EQ(L.Getitems(0).EdSta, 1000);
    EXPECT_EQ(L.GetNames(0), "本線");
}

TEST(DriveIcList, ACycleEndsAfterEachPointIsUsedOnce) {
    TFakeRoutes R;
    TRDRouteData* a = R.New("A");
    TRDRouteData* b = R.New("B");
    // The two points form a loop: A leaves at 100 for B at 50, and B leaves at 200 for A at 50. On
    // the second pass A's point at 100 lies ahead again, so without using each point once the
    // chain would go round for ever.
    R.lists[0][a].Add(2, 100, b, 50, 0, 0);
    R.lists[0][b].Add(2, 200, a, 50, 0, 0);
    TDriveIcList L = R.MakeList();
    L.Init(a, 0);
    ASSERT_EQ(L.Count(), 3);
    EXPECT_EQ(L.GetNames(1), "B(垂線)");
    EXPECT_EQ(L.Getitems(2).Route, a);
    EXPECT_DOUBLE_EQ(L.Getitems(0).EdSta, 100);
    EXPECT_DOUBLE_EQ(L.Getitems(1).StSta, 50);
    EXPECT_DOUBLE_EQ(L.Getitems(2).EdSta, 1000) << "the point at 100 is used up";
    std::vector<std::pair<std::string, std::int32_t>> cands;
    L.ExchangeList(0, cands);
    EXPECT_TRUE(cands.empty()) << "passed points are no candidates";
}

TEST(DriveIcList, AreasAndConnectionDefaults) {
    TFakeRoutes R;
    TRDRouteData* a = R.New("A");
    R.areas[a] = {0, 300, 600};
    TDriveIcList L = R.MakeList();
    TIcRouteInfo none;
    // Starting at 350 falls in the area that begins at 300, index 1, and the plot end at 1000
    // falls in the one from 600, index 2. Two areas are driven, hence two connection entries.
    L.Add(a, 350, 0, false, none);
    TDriveIC& it = L.Getitems(0);
    EXPECT_EQ(it.AreaStIdx, 1);
    EXPECT_EQ(it.AreaEdIdx, 2);
    ASSERT_EQ(it.ConnectInfo.size(), 2u);
    EXPECT_EQ(it.ConnectInfo[0], (TIcConnect{1, 10.0}));
    it.ConnectInfo[0] = {3, 25};
    // Moving the start to 0 brings in area 0 and makes three entries. The edited entry stays
    // first, although the first area driven is now area 0 instead of area 1.
    it.StStaOrg = 0;
    L.UpdateArea();
    ASSERT_EQ(it.ConnectInfo.size(), 3u);
    EXPECT_EQ(it.ConnectInfo[0], (TIcConnect{3, 25})) << "kept by position";
    EXPECT_EQ(L.DriveAreaCount(), 3);
}

TEST(DriveIcList, StreamRoundTripsAndMissingRoutesEndTheChain) {
    TFakeRoutes R;
    TRDRouteData* a = R.New("A");
    TRDRouteData* b = R.New("B");
    R.lists[0][a].Add(0, 100, b, 50, 0, icOffRamp);
    TDriveIcList L = R.MakeList();
    L.Init(a, 0);
    ASSERT_EQ(L.Count(), 2);
    TMemoryStream m;
    L.SaveToStream(m);
    TDriveIcList M = R.MakeList();
    // Saving leaves the position at the end, so it has to go back before reading.
    m.SetPosition(0);
    M.LoadFromStream(m);
    ASSERT_EQ(M.Count(), 2);
    EXPECT_EQ(M.GetNames(0), "A(垂線)") << "after loading every item has its suffix";
    EXPECT_EQ(M.GetNames(1), "B(ノーズ)");
    TMemoryStream again;
    M.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), m.Bytes());

    // The second route's index outside the scene: first item and terminator.
    std::vector<std::uint8_t> v = m.Bytes();
    // The offset skips the 4-byte item count and the whole first item of 65 bytes, which begins
    // with its route index and ends with a 4-byte connection count and one 12-byte connection. It
    // lands at 69, on the second item's route index.
    const std::size_t second = 4 + (4 + 12 + 1 + 32 + 4 + 12);
    v[second] = 7;
    TMemoryStream gone(v);
    M.LoadFromStream(gone);
    ASSERT_EQ(M.Count(), 2);
    EXPECT_EQ(M.Getitems(0).Route, a);
    EXPECT_EQ(M.GetNames(1), kIcNoTransfer);
    // Byte 4 follows the item count directly, so this changes the first item's route index.
    v[4] = 9;
    TMemoryStream first(v);
    M.LoadFromStream(first);
    EXPECT_EQ(M.Count(), 0) << "a missing first route clears the chain";

    // A connection count beyond the data: refused, the chain unchanged.
    m.SetPosition(0);
    // The good chain is loaded again because the previous step emptied M; otherwise the checks for
    // an unchanged count of 2 would mean nothing.
    M.LoadFromStream(m);
    std::vector<std::uint8_t> big = m.Bytes();
    // These two bytes belong to the first item's connection count. They turn 1 into more than 250
    // million when read low byte first, far more than the stream can hold.
    big[4 + 4 + 12 + 1 + 32] = 0xFF;
    big[4 + 4 + 12 + 1 + 32 + 3] = 0x0F;
    TMemoryStream bad(big);
    EXPECT_THROW(M.LoadFromStream(bad), EReadError);
    EXPECT_EQ(M.Count(), 2);
    // Tries each shorter length from zero bytes to one byte less than the full stream, so a cut
    // inside any field must raise an error and leave the chain alone.
    for (std::size_t n = 0; n < m.Bytes().size(); ++n) {
        TMemoryStream cut(std::vector<std::uint8_t>(m.Bytes().begin(), m.Bytes().begin() + n));
        EXPECT_THROW(M.LoadFromStream(cut), EStreamError) << n;
        EXPECT_EQ(M.Count(), 2);
    }
    // The fixed seed makes the 500 single-byte changes repeatable. A changed stream may load or
    // raise an EKelError; an exception of another kind escapes the catch and fails the test.
    std::mt19937 rng(5);
    for (int round = 0; round < 500; ++round) {
        std::vector<std::uint8_t> w = m.Bytes();
        w[rng() % w.size()] = static_cast<std::uint8_t>(rng());
        TMemoryStream mut(w);
        try {
            M.LoadFromStream(mut);
        } catch (const EKelError&) {
        }
    }
}

// The scene writes every route's chain back to back: a route without a
// chain writes an empty one, and reading a chain into such a route
// consumes it whole, so the chains after it stay in step.
TEST(DriveIcList, RouteChainsStandBackToBack) {
    TFakeRoutes R;
    TRDRouteData* a = R.New("A");
    TRDRouteData* b = R.New("B");
    TRDRouteData* c = R.New("C");
    R.lists[0][a].Add(0, 100, b, 50, 0, icOffRamp);
    R.lists[0][c].Add(2, 300, a, 20, 0, 0);
    for (TRDRouteData* r : {a, c}) {
        r->SetDriveIcList(std::make_unique<TDriveIcList>(R.MakeList()));
        r->DriveIcList()->Init(r, 0);
    }
    TMemoryStream m;
    for (TRDRouteData* r : {a, b, c})
        r->SaveToStream_DriveIC(m);
    TMemoryStream aOnly;
    a->SaveToStream_DriveIC(aOnly);

    // Read back into fresh lists; b has none and takes its empty chain.
    for (TRDRouteData* r : {a, c})
        r->SetDriveIcList(std::make_unique<TDriveIcList>(R.MakeList()));
    m.SetPosition(0);
    for (TRDRouteData* r : {a, b, c})
        r->LoadFromStream_DriveIC(m);
    // Ending exactly at the size shows that the three reads together took neither too few nor too
    // many bytes.
    EXPECT_EQ(m.Position(), m.Size());
    ASSERT_EQ(a->DriveIcList()->Count(), 2);
    EXPECT_EQ(a->DriveIcList()->Getitems(1).Route, b);
    // C enters A at 20, and A's own point at 100 still lies ahead, so this chain can run on beyond
    // two items.
    ASSERT_GE(c->DriveIcList()->Count(), 2);
    EXPECT_EQ(c->DriveIcList()->Getitems(1).Route, a);
    EXPECT_EQ(b->DriveIcList(), nullptr);
    TMemoryStream again;
    a->SaveToStream_DriveIC(again);
    EXPECT_EQ(again.Bytes(), aOnly.Bytes());

    // A route without a list reading a full chain consumes all of it.
    aOnly.SetPosition(0);
    b->LoadFromStream_DriveIC(aOnly);
    EXPECT_EQ(aOnly.Position(), aOnly.Size());
    TMemoryStream empty;
    b->SaveToStream_DriveIC(empty);
    // An empty chain is just its 4-byte count of zero.
    EXPECT_EQ(empty.Bytes(), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

// A chain A -> B at A's station 100 (B entered at 50), both straight along
// X, B 20 m to the side; A with two width areas.
struct ChainDrive {
    // R has to be declared before a and b, because their initialisers create the routes in it.
    TFakeRoutes R;
    testing_drive::TStraightGeometry geo;
    TRDRouteData* a = R.New("A");
    TRDRouteData* b = R.New("B");
    ChainDrive() {
        for (TRDRouteData* r : {a, b}) {
            testing_drive::MakeRoute(*r, 0, 1000);
            r->DriveInfo()->Kmh = 60;
        }
        // The geometry's area count and the area starts given to R below describe the same two
        // areas and must be changed together.
        geo.areas[a] = 2;
        geo.y0[b] = 20;
        R.areas[a] = {0, 500};
        // The point sits at 400, inside A's first area, so the basic chain crosses no area border
        // before it changes to B at 50.
        R.lists[0][a].Add(2, 400, b, 50, 0, 0);
    }
};

TEST(DriveIcList, ChainDriveJoinsRoutesAndAreasThroughTransfers) {
    struct Case {
        bool spFlg, bNose;
        double bEnd;     // where the last route's drive ends
        double transfer; // length taken from A's end for the change to B
    } cases[] = {
        {false, false, 1000, 10},
        {true, false, 995, 10}, // the chain's last route stops 5 m short
        {false, true, 1000, 0}, // entered at a nose: no transfer length
    };
    for (const Case& c : cases) {
        ChainDrive d;
        // The flag is set on A, the route the chain starts from, but its effect shows at the end
        // of B: 1000 - 5 = 995.
        d.a->DriveInfo()->SpFlg = c.spFlg;
        TDriveIcList L = d.R.MakeList();
        L.Init(d.a, 0);
        ASSERT_EQ(L.Count(), 2);
        ASSERT_EQ(L.Getitems(0).AreaStIdx, 0);
        ASSERT_EQ(L.Getitems(0).AreaEdIdx, 0) << "the chain leaves A at 400, inside its first area";
        // The path reads the chain when it is built, so the nose mark has to be set before
        // MakeDriveIcData.
        L.Getitems(1).bNose = c.bNose;
        TDriveRouteList path(&d.geo);
        path.MakeDriveIcData(L);
        // A, the transfer (only with a length), B.
        const std::int32_t n = c.transfer > 0 ? 3 : 2;
        ASSERT_EQ(path.Count(), n) << c.spFlg << c.bNose;
        const TDriveRouteItem& first = path.GetItems(0);
        EXPECT_EQ(first.FRoute, d.a);
        // The default connection length of 10 comes off A's end, so A stops at 390; with a nose
        // nothing is cut and it runs to 400.
        EXPECT_NEAR(first.FStaArea[1], 400 - c.transfer, 1e-9);
        const TDriveRouteItem& last = path.GetItems(n - 1);
        EXPECT_EQ(last.FRoute, d.b);
        EXPECT_NEAR(last.FStaArea[0], 50, 1e-9);
        EXPECT_NEAR(last.FStaArea[1], c.bEnd, 1e-9);
        if (n == 3) {
            // The transfer joins A's end to B's start.
            const TDriveRouteItem& t = path.GetItems(1);
            EXPECT_TRUE(t.FExchange);
            ASSERT_TRUE(t.FDriveSyu);
            ASSERT_FALSE(t.FDriveSyu->IsEmpty());
            TRDXYD p, q;
            path.drvXyd_Idx(t.FStLen, 1, p);
            path.drvXyd_Idx(t.FEdLen, 1, q);
            EXPECT_NEAR(p.xx, 390, 1e-6);
            EXPECT_NEAR(p.yy, 0, 1e-6);
            EXPECT_NEAR(q.xx, 50, 1e-6);
            EXPECT_NEAR(q.yy, 20, 1e-6);
        }
    }
}

TEST(DriveIcList, ChainDriveOverTwoAreasHalvesTheTransferBetweenThem) {
    ChainDrive d;
    // The point at 400 has to go, or the chain would leave A there and never reach its second
    // area.
    d.R.lists[0][d.a].Clear();
    d.R.lists[0][d.a].Add(2, 800, d.b, 50, 0, 0);
    TDriveIcList L = d.R.MakeList();
    L.Init(d.a, 0);
    ASSERT_EQ(L.Getitems(0).AreaEdIdx, 1);
    TDriveRouteList path(&d.geo);
    path.MakeDriveIcData(L);
    // Area 0, the area change, area 1, the change to B, B.
    ASSERT_EQ(path.Count(), 5);
    // The same default of 10 is split around the border at 500, which leaves a gap from 495 to 505
    // for the area change. The change to B is not split: all 10 come off A, which ends at 790.
    EXPECT_NEAR(path.GetItems(0).FStaArea[1], 500 - 5, 1e-9);
    EXPECT_TRUE(path.GetItems(1).FExchange);
    EXPECT_NEAR(path.GetItems(2).FStaArea[0], 500 + 5, 1e-9);
    EXPECT_NEAR(path.GetItems(2).FStaArea[1], 800 - 10, 1e-9);
    EXPECT_TRUE(path.GetItems(3).FExchange);
    EXPECT_EQ(path.GetItems(4).FRoute, d.b);
}

} // namespace
} // namespace kel
