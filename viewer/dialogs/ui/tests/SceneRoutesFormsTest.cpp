// The dialogs over real routes: the coordinates dialog's route page over a
// built road, and the drive settings dialog's interchange grid.
#include "viewer/dialogs/ui/DriveSettingsForm.h"
#include "viewer/dialogs/ui/ViewPointSceneRoutes.h"

#include <QMenu> // KelGrid.h needs the whole class

#include "engine/controls/ui/KelGrid.h"
#include "viewer/dialogs/ui/PlanViewForm.h"
#include "viewer/dialogs/ui/tests/UiTestSupport.h"
#include "viewer/roadmodel/DriveIcList.h"
#include "viewer/roadmodel/DriveRoute.h"
#include "viewer/roadmodel/RouteLoader.h"
#include "viewer/roadmodel/tests/FakeDriveGeometry.h"
#include "viewer/roadmodel/tests/FakeIcRoutes.h"

#include "viewer/scene/tests/BuildRouteFixture.h"
#include <QPushButton>
#include <QTabWidget>

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kel {
namespace {

TEST(SceneViewPointRoutes, TheEyeAtAWidthLineStationAndOffset) {
    test::BuildScene scene;
    scene.route->SetName("本線");
    TSceneViewPointRoutes routes(*scene.ape.RouteList());
    EXPECT_EQ(routes.RouteNames(), std::vector<std::string>{"本線"});
    // Main points and the second area's start, within the alignment.
    const auto stations = routes.StationChoices(0);
    for (double s : {0.0, 100.0, 200.0})
        EXPECT_NE(std::find(stations.begin(), stations.end(), s), stations.end()) << s;
    EXPECT_TRUE(routes.StationChoices(5).empty()) << "no such route";
    // The straight road runs north (along X) from the origin: the right-hand
    // side is east (+Y). The width lines of each area reach its lane edges.
    auto offsets = [&](double sta) {
        std::vector<double> ys;
        const auto lines = routes.WidthLines(0, sta);
        for (std::int32_t k = 0; k < static_cast<std::int32_t>(lines.size()); ++k)
            ys.push_back(std::round(routes.EyeAt(0, sta, k, 0, 0, 0, 0).eyeY * 1000) / 1000);
        return ys;
    };
    const auto first = offsets(50), second = offsets(150);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(std::find(first.begin(), first.end(), 3.5), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), -3.5), first.end());
    EXPECT_NE(std::find(second.begin(), second.end(), 3.0), second.end());
    // The centre line (no width line) moved 2 m to the right, 1.2 m above the
    // surface: profile 10 m + 1 % x 50 m, cross-fall -2 % over 2 m.
    const TViewPoint vp = routes.EyeAt(0, 50, -1, 2, 1.2, 0.1, 0.05);
    EXPECT_NEAR(vp.eyeX, 50, 1e-6);
    EXPECT_NEAR(vp.eyeY, 2, 1e-6);
    EXPECT_NEAR(vp.eyeZ, 10.5 - 0.04 + 1.2, 1e-6);
    EXPECT_NEAR(vp.AngleH, 0.1, 1e-9);
    EXPECT_NEAR(vp.AngleB, 0, 0);
    EXPECT_NEAR(std::fabs(vp.AngleV - 0.05 - std::atan(0.01)), 0, 1e-3);
}

// Routes of the drive settings dialog whose first route has a transfer
// chain onto the second.
class TChainRoutes : public IDriveSettingsRoutes {
public:
    TChainRoutes() {
        for (int i = 0; i < 2; ++i) {
            routes[i].FPlotSSta = 0;
            routes[i].FPlotESta = 1000;
            routes[i].DriveInfo()->Kmh = 60;
        }
        routes[0].SetName("本線");
        routes[1].SetName("ランプ");
        routes[0].GetIcStaList(0).Add(2, 100, &routes[1], 50, 0, 0);
        routes[0].SetDriveIcList(chainRoutes.NewChain());
    }
    // IDriveSettingsRoutes: only the first route is listed.
    std::int32_t Count() const override { return 1; }
    std::string Name(std::int32_t) const override { return "本線"; }
    std::int32_t SceneIndex(std::int32_t i) const override { return i; }
    TDriveInfo& DriveInfo(std::int32_t i) override { return *routes[i].DriveInfo(); }
    std::vector<std::string> AreaNames(std::int32_t) const override { return {}; }
    std::vector<std::string> LaneNames(std::int32_t, std::int32_t) const override { return {}; }
    std::int32_t RunIdx(std::int32_t, std::int32_t, bool) const override { return 0; }
    void SetRunIdx(std::int32_t, std::int32_t, bool, std::int32_t) override {}
    void OutputRange(std::int32_t, double& s, double& e) const override { s = 0, e = 1000; }
    std::int32_t DesignSpeedCode(std::int32_t) const override { return 4; }
    std::vector<std::string> RvinNames() const override { return {}; }
    TRDRouteData* RouteData(std::int32_t i) override { return &routes[i]; }
    std::vector<TRDRouteData*> AllRoutes() override { return {&routes[0], &routes[1]}; }
    testing_drive::TRouteIcRoutes chainRoutes;
    TRDRouteData routes[2];
};

TEST(DriveSettingsIcGrid, TheGridShowsTheChainAndKeepsTypedSpeedsInRange) {
    test::EnsureApp();
    TChainRoutes routes;
    TTeskRD11Form f(nullptr, routes, TDriveSettingsHost{});
    f.InitForm(true, true);
    f.UpDateList(0);
    // The empty chain was started from the route, with its transfer.
    ASSERT_EQ(routes.routes[0].DriveIcList()->Count(), 2);
    ASSERT_EQ(f.GridIC->RowCount(), 3);
    EXPECT_EQ(f.GridIC->GetCells(icColName, 0), kIcGridTitles[icColName]);
    EXPECT_EQ(f.GridIC->GetCells(icColName, 1), "本線");
    EXPECT_EQ(f.GridIC->GetCells(icColName, 2), "ランプ(垂線)");
    EXPECT_EQ(f.GridIC->GetCells(icColKmh, 1), "60");
    // 0 km/h typed into the selected route's speed: 1, also on the single-route tab.
    f.GridIC->SetCells(icColKmh, 1, "0");
    f.GridICCheckCellEvent(icColKmh, 0);
    EXPECT_EQ(f.GridIC->GetCells(icColKmh, 1), "1");
    EXPECT_EQ(f.edtKmh->text().toStdString(), "1");
    EXPECT_DOUBLE_EQ(routes.routes[0].DriveInfo()->Kmh, 1);
    // 1200 m of transfer distance: 999.
    f.GridIC->SetCells(icColLen, 1, "1200");
    f.GridICCheckCellEvent(icColLen, 0);
    EXPECT_EQ(f.GridIC->GetCells(icColLen, 1), "999.000");
    // No transfer after the first segment: one segment and the end row.
    const auto choices = f.IcGrid()->CellChoices(icColName, 1);
    const auto none = std::find(choices.begin(), choices.end(), kIcNoTransfer);
    ASSERT_NE(none, choices.end());
    f.GridICComboSelected(icColName, 1, static_cast<std::int32_t>(none - choices.begin()));
    EXPECT_EQ(f.GridIC->GetCells(icColName, 2), kIcNoTransfer);
    EXPECT_EQ(f.GridIC->GetCells(icColEnd, 1), "1000.000000");
}

// A main line whose drive reaches an intersection at 300 m, where two
// intersection routes of the same name go on (turn right, go straight).
class TRvinChainRoutes : public TChainRoutes {
public:
    TRvinChainRoutes() {
        routes[0].GetIcStaList(0).Clear();
        const char* turns[2] = {"右折", "直進"};
        for (int i = 0; i < 2; ++i) {
            rvin[i].SetName("交差点A");
            rvin[i].SetIsRvinData(true);
            rvin[i].FPlotSSta = 0;
            rvin[i].FPlotESta = 80;
            rvin[i].DriveInfo()->Kmh = 30;
            MakeDefaultOfkData(rvin[i].Ofk(), turns[i]);
            routes[0].GetIcStaList(0).Add(3, 300, &rvin[i], 0, 0, 0);
        }
    }
    std::vector<TRDRouteData*> AllRoutes() override { return {&routes[0], &rvin[0], &rvin[1]}; }
    TRDRouteData rvin[2];
};

TEST(DriveSettingsIcGrid, TheLaneColumnOfAnIntersectionChoosesItsRouteByKeys) {
    test::EnsureApp();
    TRvinChainRoutes routes;
    TTeskRD11Form f(nullptr, routes, TDriveSettingsHost{});
    f.InitForm(true, true);
    f.UpDateList(0);
    f.PageCtl->setCurrentWidget(f.tabIC);
    f.show();
    QApplication::processEvents();
    TDriveIcList& chain = *routes.routes[0].DriveIcList();
    ASSERT_GE(chain.Count(), 2);
    ASSERT_EQ(chain.Getitems(1).Route, &routes.rvin[0]);
    // The intersection's row: its route's width name, no area, no method.
    EXPECT_EQ(f.GridIC->GetCells(icColName, 2), "交差点A(垂線)");
    EXPECT_EQ(f.GridIC->GetCells(icColLane, 2), "右折");
    EXPECT_EQ(f.GridIC->GetCells(icColArea, 2), "");
    EXPECT_EQ(f.GridIC->GetCells(icColMethod, 2), "");
    // Click the lane cell (the first click in the grid), drop its list
    // down, take the next entry.
    const QRect cell = f.GridIC->CellRect(icColLane, 2);
    QTest::mouseClick(f.GridIC->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_EQ(f.GridIC->Col(), icColLane);
    ASSERT_EQ(f.GridIC->Row(), 2);
    QTest::keyClick(f.GridIC, Qt::Key_F4);
    ASSERT_TRUE(f.GridIC->DroppedDown());
    ASSERT_EQ(f.GridIC->DropDownList()->count(), 2);
    EXPECT_EQ(f.GridIC->DropDownList()->item(1)->text(), QString::fromUtf8("直進"));
    QTest::keyClick(f.GridIC, Qt::Key_Down);
    QTest::keyClick(f.GridIC, Qt::Key_Return);
    EXPECT_FALSE(f.GridIC->DroppedDown());
    // The drive now goes straight on through the intersection.
    ASSERT_GE(chain.Count(), 2);
    EXPECT_EQ(chain.Getitems(1).Route, &routes.rvin[1]);
    EXPECT_DOUBLE_EQ(chain.Getitems(0).EdSta, 300);
    EXPECT_EQ(f.GridIC->GetCells(icColLane, 2), "直進");
    EXPECT_EQ(f.GridIC->GetCells(icColKmh, 2), "30");
    f.hide();
}

TEST(DriveSettingsIcGrid, ThePreviewIsBuiltWhileThePlanViewIsShown) {
    test::EnsureApp();
    TChainRoutes routes;
    testing_drive::TStraightGeometry geo;
    std::vector<bool> asked;
    TDriveSettingsHost host;
    host.MakeDrivePath = [&](std::int32_t Route, bool Interchange) {
        asked.push_back(Interchange);
        auto p = std::make_unique<TDriveRouteList>(&geo);
        p->MakeDriveOneData(routes.routes[Route], *routes.routes[Route].DriveInfo());
        return p;
    };
    TTeskRD11Form f(nullptr, routes, host);
    f.InitForm(false, true);
    f.UpDateList(0);
    EXPECT_TRUE(asked.empty()) << "no preview while the plan view is hidden";
    EXPECT_EQ(f.DriveData(), nullptr);
    f.btnPrevRoute->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked.back());
    ASSERT_NE(f.DriveData(), nullptr);
    EXPECT_EQ(f.HorzForm->View.DriveData(), f.DriveData());
    EXPECT_EQ(f.HorzForm->View.ActiveRouteIdx, -1);
    // On the interchange tab: the chain, the run of the current grid row.
    f.PageCtl->setCurrentWidget(f.tabIC);
    EXPECT_TRUE(asked.back());
    EXPECT_EQ(f.HorzForm->View.ActiveRouteIdx, 0) << "the run of the first grid row";
    f.HorzForm->hide();
    f.PageCtl->setCurrentWidget(f.tabSimple);
    EXPECT_EQ(f.DriveData(), nullptr) << "hidden again: no path";
    EXPECT_EQ(f.HorzForm->View.DriveData(), nullptr);
}

} // namespace
} // namespace kel
