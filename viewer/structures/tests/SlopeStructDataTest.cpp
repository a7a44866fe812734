#include "viewer/structures/SlopeStructData.h"

#include "viewer/slopegen/SlopeStruct.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;

// A route without a structure slope file is marked for recalculation when
// its ".AST" holds a structure, read through the structures' own data.
TEST(SlopeStructData, RouteStructuresDecideTheRecalculation) {
    const fs::path dir = fs::path(KEL_TEST_OUTPUT_DIR) / ("slopestructdata_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string route = (dir / "route.ARA").string();
    const TAoCesDataMaker old = SetAoCesDataMaker({});
    InstallAoCesDataMaker();
    struct Case {
        const char* name;
        int kind; // -1 none, 0 tunnel, 1 bridge, 2 box
        bool recalc;
    } cases[] = {{"no structures file", -2, false},
                 {"empty lists", -1, false},
                 {"a tunnel", 0, true},
                 {"a bridge", 1, true},
                 {"a box", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "route.AST");
        if (c.kind >= -1) {
            TCESData d;
            if (c.kind == 0)
                d.TnlList().Add("トンネル1");
            else if (c.kind == 1)
                d.BrdList().Add("橋1");
            else if (c.kind == 2)
                d.BoxList().Add("函渠1");
            ASSERT_TRUE(d.SaveToFile(route));
        }
        TAoStructList L;
        EXPECT_FALSE(L.LoadFromFile(route));
        EXPECT_EQ(L.IsReCalc(), c.recalc);
        EXPECT_EQ(L.Count(), 0);
    }
    SetAoCesDataMaker(old);
    fs::remove_all(dir);
}

// The portal's own outlines and back-fill values reach the tunnel piece.
TEST(SlopeStructData, PortalRecordMakesTheBackFillLine) {
    TCETnlEntrance_Rec e{};
    e.dThicknessOfWall = 0.7;
    e.SetSurfLen(6);
    e.SetSurfSlp(1.2);
    e.SetSurfHig(20);
    e.SetWallLen(0, 0.5);
    const TAoTnlEntranceOverRec portal(e);
    EXPECT_DOUBLE_EQ(portal.SideLen(0), 0.5);
    EXPECT_DOUBLE_EQ(portal.SideLen(1), 0);
    EXPECT_DOUBLE_EQ(portal.SurfSlp(), 1.2);

    TOrvODNnorimenData side;
    TAOExPoints* S = side.RefPoint().NewPoints();
    for (double s : {80.0, 100.0, 120.0}) {
        auto* p = new TAOExPoint(S);
        p->SetData(TPointX(s, 5, 1), s, 0, 1.5);
        S->Add(p);
    }
    S->SetData(80, 120);
    for (int lr = 0; lr < 2; ++lr) {
        SCOPED_TRACE(lr);
        TAoStructList L;
        TAoStructData& d = L.Items(L.AddData());
        double sta = 110;
        const TAoStructNorimen& p = d.Items(d.SetTnlMakikomiData(side, 0, lr, sta, 4, 6, 2, portal));
        // Side 0 has a side length of 0.5: no wrap-around there.
        ASSERT_EQ(p.Count(), lr == 0 ? 1 : 2);
        const TAOExPoints& q = *const_cast<TOrvODNnorimenData&>(p.Items(0)).RefPoint().Items(0);
        // The wall's first point, then the back-fill edge from its first to
        // its last point, all at the back-fill height.
        ASSERT_EQ(q.Count(), 3);
        for (int i = 0; i < q.Count(); ++i)
            EXPECT_DOUBLE_EQ(q.Items(i)->dz, 2);
        EXPECT_NEAR(std::hypot(q.Items(2)->dx - q.Items(1)->dx, q.Items(2)->dy - q.Items(1)->dy), 6, 1e-9);
    }
}

} // namespace
} // namespace kel
