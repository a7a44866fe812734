// Route data: default switches, clearing and the width-kind classes.
#include "viewer/roadmodel/RDRouteData.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(RouteData, DefaultSwitchesAndWhatClearKeeps) {
    TRDRouteData r;
    EXPECT_TRUE(r.PlotGen() && r.PlotNori() && r.PlotOfkPitch() && r.PlotGuard() && r.PlotBarrier() &&
                r.PlotSecchi() && r.PlotSign() && r.PlotRamp());
    EXPECT_TRUE(r.PlotKimen() && r.PlotRail() && r.PlotMakuragi() && r.PlotBrd() && r.PlotTnl() &&
                r.PlotBox());
    EXPECT_FALSE(r.PlotRailData() || r.PlotTrolley() || r.PlotCLM());
    EXPECT_EQ(r.FOfkPitch, 20.0);
    EXPECT_EQ(r.FDivPitch, 1.0);
    EXPECT_EQ(r.FGenLimit[0], 40.0);
    EXPECT_EQ(r.FGenLimit[1], 40.0);

    r.SetName("A");
    // The plan name and the switch survive Clear, while the name, the Secchi data and the design
    // data do not.
    r.SetPlnName("plan");
    // Set against its default of true, so that a switch kept by Clear can be told from one reset
    // to its default.
    r.FPlotNori = false;
    // One byte and a non-null design object make sure that Clear has something to remove.
    r.SecchiData().Bytes = {1};
    r.SetSyu(std::make_shared<TTeskSYU>());
    r.Clear();
    EXPECT_EQ(r.Name(), "");
    EXPECT_EQ(r.Syu(), nullptr);
    EXPECT_TRUE(r.SecchiData().Empty());
    EXPECT_FALSE(r.PlotNori()); // switches stay
    EXPECT_EQ(r.plnName(), "plan");
}

TEST(RouteData, WidthKindClasses) {
    // Kinds 16 and 19 share class 1, but 17 and 18 between them have their own. Kinds without a
    // class, such as 0, 2 and 65, give 7.
    const std::pair<int, int> cases[] = {{1, 0},  {16, 1}, {19, 1}, {17, 2}, {18, 3}, {32, 4},
                                         {48, 5}, {64, 6}, {0, 7},  {2, 7},  {65, 7}};
    for (auto [kind, idx] : cases)
        EXPECT_EQ(TRDRouteData::FkKindToIdx(kind), idx) << kind;
}

} // namespace
} // namespace kel

#include "viewer/roadmodel/RDRouteInfo.h"

namespace kel {
namespace {

TEST(RouteInfo, SharedDesignDataOutlivesEitherHolder) {
    for (bool routeFirst : {true, false}) {
        auto route = std::make_unique<TRDRouteData>();
        auto info = std::make_unique<TRDRouteInfo>();
        auto syu = std::make_shared<TTeskSYU>();
        syu->esta = 1234.5;
        route->SetSyu(syu);
        // Drops the test's own reference. Otherwise it would keep the object alive, and the reads
        // below would prove nothing about the two holders.
        syu.reset();
        info->SetSyu(route->SyuShared());
        info->SetShareSyu(true);
        EXPECT_EQ(info->Syu(), route->Syu());
        // Destroying one holder must leave the design data readable through the other, so both
        // orders are run.
        if (routeFirst) {
            route.reset();
            EXPECT_EQ(info->esta(), 1234.5); // still valid (checked by ASan)
        } else {
            info.reset();
            EXPECT_EQ(route->esta(), 1234.5);
        }
    }
    TRDRouteInfo e;
    EXPECT_EQ(e.GetACOperation(), TACOperation::acoNone);
    e.SetACOperation(TACOperation::acoPlan);
    EXPECT_EQ(e.GetACOperation(), TACOperation::acoPlan);
    EXPECT_FALSE(TRDRouteInfo().ShareSyu());
}

} // namespace
} // namespace kel
