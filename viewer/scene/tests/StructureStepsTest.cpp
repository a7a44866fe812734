// The structure steps of the route build on the 200 m fixture road: a
// bridge of the route's structure data gets its deck, railing and support
// solids, their faces and wireframe in the area's bridge model.
#include "viewer/scene/StructureSteps.h"

#include "viewer/scene/RoadModels.h"
#include "viewer/scene/RouteBuild.h"
#include "viewer/scene/tests/BuildRouteFixture.h"

#include "core/base/ProjectLib.h"
#include "viewer/railmodel/AcisSection.h"
#include "viewer/roadmodel/RoadModelServices.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/structures/CesData.h"
#include "viewer/structures/ClmDataReaders.h"
#include "viewer/structures/CstBridge.h"
#include "viewer/structures/CstRoute.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kel {
namespace {

struct StructScene : test::BuildScene {
    std::u16string name = u"road.ARA";
    TDataFileCtl ctl{};
    TClmDataReaders readers;
    TRDRouteServices sv;
    StructScene() {
        ctl.lpName = name.data();
        route->SetDataFileCtl(&ctl);
        sv.Readers = &readers;
        route->SetServices(&sv);
        readers.LoadStructures(*route, "no-such-file.AST");
    }
    ~StructScene() { route->SetServices(nullptr); }
    TCESData& Ces() { return *readers.CesData(*route); }
    void AddBridge(double s1, double s2) {
        TCEBrdData& b = Ces().BrdList().GetItems(Ces().BrdList().Add("橋"));
        b.SetdSta1(s1);
        b.SetdSta2(s2);
        b.InitData(true, 0);
    }
};

std::map<std::string, std::int32_t> Bodies(const TZimAcisSection& s) {
    std::map<std::string, std::int32_t> m;
    for (int i = 0; i < s.BodyList().Count(); ++i)
        m[s.BodyList()[i].BodyName()] = s.BodyList()[i].BodyAttr();
    return m;
}

TEST(StructureSteps, RouteDataNeedsFileAndStructureData) {
    StructScene s;
    TCSTRouteData d;
    EXPECT_TRUE(InitCSTRouteData(*s.route, d));
    EXPECT_EQ(d.FileName(), "road.ARA");
    EXPECT_EQ(d.CESData(), &s.Ces());
    s.route->SetDataFileCtl(nullptr);
    EXPECT_FALSE(InitCSTRouteData(*s.route, d));
    EXPECT_EQ(d.CESData(), nullptr) << "cleared on failure";
    s.route->SetDataFileCtl(&s.ctl);
    s.route->SetServices(nullptr);
    EXPECT_FALSE(InitCSTRouteData(*s.route, d)) << "no structure data";
}

TEST(StructureSteps, BridgeOfTheRouteGetsDeckAndSupportSolids) {
    StructScene s;
    s.AddBridge(40, 80);
    TRouteBuildDriver driver;
    driver.MakeObjectModel(*s.route, true);
    ASSERT_GE(s.route->BrdModel.size(), 1u);
    TKel3DModel_Brd* m = s.route->BrdModel[0].get();
    ASSERT_NE(m, nullptr);
    const auto bodies = Bodies(m->Acis());
    ASSERT_TRUE(bodies.count("上部工(00)")) << "deck";
    EXPECT_EQ(bodies.at("上部工(00)"), 0x10);
    ASSERT_TRUE(bodies.count("上部工左高欄(00)"));
    EXPECT_EQ(bodies.at("上部工左高欄(00)"), 0x11);
    EXPECT_EQ(bodies.at("上部工右高欄(00)"), 0x12);
    // The abutment at the start (support 0) and a support further on.
    ASSERT_TRUE(bodies.count("下部工(00-000-00)"));
    EXPECT_EQ(bodies.at("下部工(00-000-00)"), 0x20);
    ASSERT_TRUE(bodies.count("下部工(00-001-00)"));
    EXPECT_EQ(bodies.at("下部工(00-001-00)"), (1 << 12) | 0x20);
    // The faces and the wireframe are in the model; the model's attributes
    // are cleared after the step.
    EXPECT_GT(m->VertexCount(), 0);
    EXPECT_EQ(m->CurAttr()->Mode, 0);
    // No structure in the second area.
    ASSERT_GE(s.route->BrdModel.size(), 2u);
    if (s.route->BrdModel[1])
        EXPECT_EQ(s.route->BrdModel[1]->Acis().BodyList().Count(), 0);
}

TEST(StructureSteps, NoBodiesWithoutStructureData) {
    StructScene s;
    s.AddBridge(40, 80);
    s.route->SetServices(nullptr);
    TRouteBuildDriver driver;
    driver.MakeObjectModel(*s.route, true);
    ASSERT_NE(s.route->BrdModel[0], nullptr) << "the gate makes the model";
    EXPECT_EQ(s.route->BrdModel[0]->Acis().BodyList().Count(), 0);
    EXPECT_EQ(s.route->BrdModel[0]->VertexCount(), 0);
}

TEST(StructureSteps, RouteColourFallsBackToSetZero) {
    TRDMST mst;
    mst.ColorList().Clear();
    EXPECT_EQ(GetRouteColor(&mst, 0, 22), 0) << "no set";
    mst.ColorList().GetItem(mst.ColorList().Add("a", false))->Color[22] = 0x112233;
    mst.ColorList().GetItem(mst.ColorList().Add("b", false))->Color[22] = 0x445566;
    const struct {
        int set;
        std::int32_t want;
    } cases[] = {{0, 0x112233}, {1, 0x445566}, {2, 0x112233}, {-1, 0x112233}};
    for (const auto& c : cases)
        EXPECT_EQ(GetRouteColor(&mst, c.set, 22), c.want) << c.set;
    EXPECT_EQ(GetRouteColor(nullptr, 0, 22), 0);
}

} // namespace
} // namespace kel
