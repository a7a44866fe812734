// Slope margins of heads on bridges and tunnels, inside the slope sections
// of both sides, are cleared when the route's slopes are loaded.
#include "viewer/structures/CstServices.h"

#include "engine/section/Genkyou.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/Norimen.h"
#include "viewer/structures/CesData.h"
#include "viewer/structures/ClmDataReaders.h"
#include "viewer/structures/CstBridge.h"
#include "viewer/structures/CstTunnel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace kel {
namespace {

// Saves five heads to a slope file, loads them back through the services and checks which ones
// lose their margins. The bridge at 15..60 and the tunnel at 85..95 go into the structure data
// that the readers hold for the route, so LoadStructures has to run before CesData is asked for.
// LoadSlopes then attaches the saved heads to the same route, and only after that can the clearing
// step match heads, sections and structures by station.
TEST(CstSlopeServices, MarginsClearedOnStructuresInsideBothSlopeSections) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kel_cst_slope_services";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "r.ARA").string();
    const std::vector<double> stations = {10, 20, 50, 70, 90};
    {
        // The block ends this object's life before loading, so the values checked later come from
        // the file.
        TNorimen n;
        n.clear();
        n.SetCount(static_cast<int>(stations.size()));
        for (int i = 0; i < n.Count(); ++i) {
            n[i].Setsta(stations[static_cast<std::size_t>(i)]);
            n[i].SetstaType(1);
            // Unequal margins on the two sides would expose swapped sides in the final check.
            n[i].Setyoyuu(0, 0.5);
            n[i].Setyoyuu(1, 0.75);
        }
        n.kukanDataLR().GetData(0).Add("", 0, 100);
        // Starting at 40 puts station 20 in one section only, while 50 lies in both.
        n.kukanDataLR().GetData(1).Add("", 40, 100);
        ASSERT_TRUE(n.SaveToFile(file, true));
    }
    TRDRouteData r;
    r.Gen().SetCount(static_cast<int>(stations.size()));
    for (int i = 0; i < r.Gen().Count(); ++i)
        r.Gen()[i].Setsta(stations[static_cast<std::size_t>(i)]);
    TClmDataReaders readers;
    // The test writes no file of this name, yet the route must still get structure data, because
    // CesData is dereferenced next.
    readers.LoadStructures(r, (dir / "none.AST").string());
    TCESData& ces = *readers.CesData(r);
    TCEBrdData& b = ces.BrdList().GetItems(ces.BrdList().Add("橋"));
    b.SetdSta1(15);
    b.SetdSta2(60);
    TCETnlData& t = ces.TnlList().GetItems(ces.TnlList().Add("T"));
    t.SetdSta1(85);
    t.SetdSta2(95);
    TCstSlopeServices sv(readers);
    TRDNoriOutline o;
    ASSERT_TRUE(sv.LoadSlopes(r, file, o));
    sv.ClearMarginsInStructures(r);
    const TNorimen* n = sv.RouteNorimen(r);
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->Count(), 5);
    // 10 off the structures, 20 on the bridge but outside the right-side
    // section, 70 between them: kept. 50 on the bridge, 90 in the tunnel:
    // cleared on both sides.
    const struct {
        double sta;
        bool cleared;
    } cases[] = {{10, false}, {20, false}, {50, true}, {70, false}, {90, true}};
    for (int i = 0; i < 5; ++i) {
        const TNoriHead& h = (*n)[i];
        ASSERT_EQ(h.sta(), cases[i].sta);
        EXPECT_EQ(h.GetYoyuu(0), cases[i].cleared ? 0 : 0.5) << h.sta();
        EXPECT_EQ(h.GetYoyuu(1), cases[i].cleared ? 0 : 0.75) << h.sta();
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kel
