// The interchange grid of the drive settings dialog over a transfer chain
// of bare routes whose transfer points are set by hand.
#include "viewer/dialogs/DriveIcGrid.h"

#include "viewer/roadmodel/DriveIcList.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/RouteLoader.h"
#include "viewer/roadmodel/tests/FakeIcRoutes.h"

#include <gtest/gtest.h>

#include <memory>

namespace kel {
namespace {

// Routes with their own transfer points.
class TRoutes : public testing_drive::TRouteIcRoutes {
public:
    std::vector<std::unique_ptr<TRDRouteData>> routes;
    TRDRouteData* New(const std::string& name) { return testing_drive::AddBareRoute(routes, name); }
    std::vector<TRDRouteData*> All() {
        std::vector<TRDRouteData*> out;
        for (auto& r : routes)
            out.push_back(r.get());
        return out;
    }
};

class IcGrid : public ::testing::Test {
protected:
    void SetUp() override {
        a = R.New("本線");
        b = R.New("ランプ");
        // From A at 100 onto B at 50 (a perpendicular foot).
        a->GetIcStaList(0).Add(2, 100, b, 50, 0, 0);
        chain = R.NewChain();
        grid = std::make_unique<TDriveIcGrid>(*chain, [this] { return R.All(); });
        grid->EnsureStarted(*a);
        grid->MakeGridIcInfo();
    }
    int Find(std::int32_t Col, std::int32_t Row, const std::string& Text) {
        const auto c = grid->CellChoices(Col, Row);
        for (std::size_t i = 0; i < c.size(); ++i)
            if (c[i] == Text)
                return static_cast<int>(i);
        return -1;
    }
    TRoutes R;
    TRDRouteData *a = nullptr, *b = nullptr;
    std::unique_ptr<TDriveIcList> chain;
    std::unique_ptr<TDriveIcGrid> grid;
};

TEST_F(IcGrid, AnEmptyChainStartsFromTheRouteForwardWithItsTransfers) {
    ASSERT_EQ(chain->Count(), 2);
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->CellText(icColNo, 0), "1");
    EXPECT_EQ(grid->CellText(icColName, 0), "本線");
    EXPECT_EQ(grid->CellText(icColDir, 0), "順");
    EXPECT_EQ(grid->CellText(icColNo, 1), "2");
    EXPECT_EQ(grid->CellText(icColName, 1), "ランプ(垂線)");
    // The second segment offers the transfers after the first and no transfer.
    EXPECT_GE(Find(icColName, 1, "ランプ(垂線)"), 0);
    EXPECT_GE(Find(icColName, 1, kIcNoTransfer), 0);
    EXPECT_TRUE(grid->CellChoices(icColName, 0).empty()) << "the first route is chosen in the list";
    // Stations: typed on the first segment's start and the last one's end only.
    EXPECT_TRUE(grid->CellEditable(icColSta, 0));
    EXPECT_FALSE(grid->CellEditable(icColEnd, 0));
    EXPECT_FALSE(grid->CellEditable(icColSta, 1));
    EXPECT_TRUE(grid->CellEditable(icColEnd, 1));
    EXPECT_TRUE(grid->CellBlue(icColEnd, 0));
    // A transfer before the last segment has a method; the last area has none.
    EXPECT_EQ(grid->CellText(icColMethod, 0), "直結");
    EXPECT_EQ(grid->CellText(icColMethod, 1), "");
    EXPECT_EQ(grid->CellText(icColLen, 0), "10.000");
}

TEST_F(IcGrid, NoTransferLeavesOneSegmentToTheRoutesEndAndTheEndRow) {
    const int none = Find(icColName, 1, kIcNoTransfer);
    ASSERT_GE(none, 0);
    EXPECT_TRUE(grid->Choose(icColName, 1, none));
    ASSERT_EQ(chain->Count(), 2);
    EXPECT_EQ(chain->Getitems(0).Route, a);
    EXPECT_DOUBLE_EQ(chain->Getitems(0).EdSta, 1000);
    EXPECT_EQ(chain->Getitems(1).Route, nullptr);
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_TRUE(grid->Rows()[1].DriveEnd);
    EXPECT_EQ(grid->CellText(icColName, 1), kIcNoTransfer);
    // The transfer can be taken again from the end row.
    const int back = Find(icColName, 1, "ランプ(垂線)");
    ASSERT_GE(back, 0);
    EXPECT_TRUE(grid->Choose(icColName, 1, back));
    EXPECT_EQ(chain->Getitems(1).Route, b);
    EXPECT_DOUBLE_EQ(chain->Getitems(0).EdSta, 100);
}

TEST_F(IcGrid, TypedValuesAreKeptInTheirRanges) {
    struct Case {
        std::int32_t col, row;
        const char* text;
        const char* shown;
    } cases[] = {
        {icColKmh, 0, "0", "1"},          {icColKmh, 0, "12000", "9999"}, {icColKmh, 1, "45", "45"},
        {icColLen, 0, "1200", "999.000"}, {icColLen, 0, "-5", "0.000"},
    };
    for (const Case& c : cases) {
        grid->Edit(c.col, c.row, c.text);
        EXPECT_EQ(grid->CellText(c.col, c.row), c.shown) << c.col << " " << c.text;
    }
    EXPECT_DOUBLE_EQ(a->DriveInfo()->Kmh, 9999);
    EXPECT_DOUBLE_EQ(b->DriveInfo()->Kmh, 45) << "each segment's own route";
    EXPECT_FALSE(grid->Edit(icColKmh, 0, "abc"));
    EXPECT_FALSE(grid->Edit(icColKmh, 0, "9999")) << "nothing changed";
}

TEST_F(IcGrid, AStartBeyondTheEndExchangesTheTwo) {
    const int none = Find(icColName, 1, kIcNoTransfer);
    ASSERT_TRUE(grid->Choose(icColName, 1, none));
    ASSERT_TRUE(grid->CellEditable(icColEnd, 0));
    EXPECT_TRUE(grid->Edit(icColEnd, 0, "600"));
    EXPECT_TRUE(grid->Edit(icColSta, 0, "800"));
    const TDriveIC& it = chain->Getitems(0);
    EXPECT_DOUBLE_EQ(it.StSta, 600);
    EXPECT_DOUBLE_EQ(it.EdSta, 800);
    // Clamped to the segment's range (1000), beyond the end (800): exchanged.
    EXPECT_TRUE(grid->Edit(icColSta, 0, "5000"));
    EXPECT_DOUBLE_EQ(chain->Getitems(0).StSta, 800);
    EXPECT_DOUBLE_EQ(chain->Getitems(0).EdSta, 1000);
    EXPECT_FALSE(grid->Edit(icColSta, 0, "800")) << "nothing changed";
}

TEST_F(IcGrid, DirectionAndMethodChoices) {
    EXPECT_TRUE(grid->Choose(icColMethod, 0, 3));
    EXPECT_EQ(grid->CellText(icColMethod, 0), "S字");
    EXPECT_FALSE(grid->Choose(icColMethod, 0, 3)) << "the same choice changes nothing";
    EXPECT_FALSE(grid->Choose(icColMethod, 0, 7)) << "outside the choices";
    // Row 1 reversed: the chain restarts from the route's end.
    EXPECT_TRUE(grid->Choose(icColDir, 0, 1));
    ASSERT_GE(chain->Count(), 1);
    EXPECT_EQ(chain->Getitems(0).Direction, 1);
    EXPECT_EQ(grid->CellText(icColDir, 0), "逆");
    EXPECT_EQ(grid->CellText(icColSta, 0), "1000.000000");
}

// An intersection delivers several routes under its own name, told apart by
// their width names (turn right, go straight). The previous segment's
// transfer list reaches each; the lane column chooses among them.
class IcGridRvin : public IcGrid {
protected:
    void SetUp() override {
        a = R.New("本線");
        for (const char* turn : {"右折", "直進"}) {
            TRDRouteData* r = R.New("交差点A");
            r->SetIsRvinData(true);
            MakeDefaultOfkData(r->Ofk(), turn);
            rvin.push_back(r);
        }
        other = R.New("交差点B");
        other->SetIsRvinData(true);
        MakeDefaultOfkData(other->Ofk(), "左折");
        // At 300 onto either route of A, at 200 onto B; behind the start
        // nothing (the drive starts at 250).
        a->GetIcStaList(0).Add(3, 200, other, 0, 0, 0);
        a->GetIcStaList(0).Add(3, 300, rvin[0], 0, 0, 0);
        a->GetIcStaList(0).Add(3, 300, rvin[1], 0, 0, 0);
        a->FPlotSSta = 250;
        chain = R.NewChain();
        grid = std::make_unique<TDriveIcGrid>(*chain, [this] { return R.All(); });
        grid->EnsureStarted(*a);
        grid->MakeGridIcInfo();
    }
    std::vector<TRDRouteData*> rvin;
    TRDRouteData* other = nullptr;
};

TEST_F(IcGridRvin, TheLaneColumnListsTheIntersectionsRoutesAndSwitchesBetweenThem) {
    ASSERT_GE(chain->Count(), 2);
    ASSERT_EQ(chain->Getitems(1).Route, rvin[0]) << "the first transfer point is taken";
    ASSERT_GE(grid->RowCount(), 2);
    const TGridIcRowInfo& row = grid->Rows()[1];
    EXPECT_TRUE(row.Rvin);
    // The intersection's routes of the same name ahead of the start, by their width names.
    const std::vector<std::string> lanes = {"右折", "直進"};
    EXPECT_EQ(grid->CellChoices(icColLane, 1), lanes);
    EXPECT_EQ(grid->CellText(icColLane, 1), "右折");
    // No area name, no transfer method on an intersection row.
    EXPECT_EQ(grid->CellText(icColArea, 1), "");
    EXPECT_EQ(grid->CellText(icColMethod, 1), "");
    EXPECT_FALSE(grid->CellEditable(icColMethod, 1));
    EXPECT_TRUE(grid->CellEditable(icColLane, 1));
    // The chosen route replaces the segment, entered at its transfer point.
    EXPECT_FALSE(grid->Choose(icColLane, 1, 0)) << "already driven";
    EXPECT_TRUE(grid->Choose(icColLane, 1, 1));
    ASSERT_GE(chain->Count(), 2);
    EXPECT_EQ(chain->Getitems(1).Route, rvin[1]);
    EXPECT_DOUBLE_EQ(chain->Getitems(0).EdSta, 300);
    EXPECT_EQ(grid->CellText(icColLane, 1), "直進");
    EXPECT_EQ(grid->Rows()[1].RunIdx, 1);
    EXPECT_TRUE(grid->Choose(icColLane, 1, 0));
    EXPECT_EQ(chain->Getitems(1).Route, rvin[0]);
    // The first segment's lanes stay its own (none on a bare route).
    EXPECT_FALSE(grid->Rows()[0].Rvin);
}

TEST(RvinRouteChoices, PointsAheadOfTheStartInTheDrivingDirectionWithTheRoutesName) {
    std::vector<std::unique_ptr<TRDRouteData>> routes;
    TRDRouteData* prev = testing_drive::AddBareRoute(routes, "本線");
    TRDRouteData* x = testing_drive::AddBareRoute(routes, "交差点");
    TRDRouteData* y = testing_drive::AddBareRoute(routes, "交差点");
    TRDRouteData* z = testing_drive::AddBareRoute(routes, "別の交差点");
    MakeDefaultOfkData(x->Ofk(), "右折");
    MakeDefaultOfkData(y->Ofk(), "直進");
    MakeDefaultOfkData(z->Ofk(), "左折");
    for (int d : {0, 1}) {
        TIcStaList& l = prev->GetIcStaList(d);
        l.Add(3, 100, x, 0, 0, 0);
        l.Add(3, 500, y, 0, 0, 0);
        l.Add(3, 600, z, 0, 0, 0);
    }
    using TList = std::vector<std::pair<std::string, std::int32_t>>;
    struct Case {
        int dir;
        double from;
        TList expect;
    } cases[] = {
        {0, 300, {{"直進", 1}}},               // forward: ahead is above the start
        {1, 300, {{"右折", 0}}},               // reversed: ahead is below it
        {0, 100, {{"右折", 0}, {"直進", 1}}},  // a point at the start counts
        {1, 1000, {{"右折", 0}, {"直進", 1}}}, // the other intersection never
    };
    for (const Case& c : cases)
        EXPECT_EQ(RvinRouteChoices(*prev, c.dir, c.from, *x), c.expect) << c.dir << " " << c.from;
}

} // namespace
} // namespace kel
