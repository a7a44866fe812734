// The route's cross-section slope model read for its plan, and the station
// list of the model's mode.
#include "viewer/earthwork/OdnDataReaders.h"

#include "core/base/ProjectLib.h"
#include "core/records/TeskSyu.h"
#include "core/values/StaList.h"
#include "viewer/earthwork/EarthworkSettings.h"
#include "viewer/earthwork/OrvODNNRData.h"
#include "viewer/roadmodel/RDRouteData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace kel {
namespace {

// Lists no file at all: each lookup gives null, whatever the name.
TDataFileCtl* NoFile(const char16_t*) {
    return nullptr;
}
class TNoFiles : public TProjectModule {
public:
    void* Entry(const char* Name) override {
        return std::string(Name) == "tirpGetFileToDataCtl" ? reinterpret_cast<void*>(&NoFile) : nullptr;
    }
};
TProjectModule* NoFiles() {
    static TNoFiles m;
    return &m;
}

// Stands for the next reader in the chain and counts what reaches it. LoadOdnData is not counted,
// since the reader under test answers that request from its own models.
class CountingReaders : public IRDDesignDataReaders {
public:
    int structures = 0, clearances = 0, norimen = 0;
    void LoadStructures(TRDRouteData&, const std::string&) override { ++structures; }
    void LoadClearances(TRDRouteData&, const std::string&) override { ++clearances; }
    bool LoadOdnData(TRDRouteData&, const std::string&, const std::string&, bool&) override { return false; }
    void LoadNorimen3D(TRDRouteData&, const std::string&, bool) override { ++norimen; }
};

TEST(OdnDataReaders, LoadsThePlansModelPerRouteAndPassesTheRestOn) {
    const TProjectLibProvider old = SetProjectLibProvider(&NoFiles);
    const auto dir = std::filesystem::temp_directory_path() / "odnreaders_test";
    // Files left by an earlier run are removed first. Otherwise a plan that is meant to be absent
    // could be found.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string ara = (dir / "R1.ARA").string();
    {
        // This model is destroyed at the end of the block, so the values checked later can only
        // come from the file. IsHogoInclude is set to false because a cleared model has it true.
        TOrvODNNRData m;
        m.Config().InitData();
        m.Config().Data()->IsHogoInclude = false;
        m.Items(1).NrHead().Add(30);
        ASSERT_TRUE(m.SaveToFile(ara, "P1", nullptr));
    }
    CountingReaders next;
    TOdnDataReaders readers(&next);
    TRDRouteData a, b;
    // A route that was not loaded has no model at all, which differs from having a cleared one.
    EXPECT_EQ(readers.Model(a), nullptr);
    EXPECT_EQ(readers.Config(a), nullptr);
    // The output starts with the opposite of the expected value, so the call has to write it.
    bool hogo = true;
    EXPECT_TRUE(readers.LoadOdnData(a, ara, "P1", hogo));
    EXPECT_FALSE(hogo);
    ASSERT_NE(readers.Model(a), nullptr);
    EXPECT_EQ(readers.Model(a)->Items(1).NrHead().Count(), 1);
    // A plan without a file: a cleared model, protection included.
    EXPECT_FALSE(readers.LoadOdnData(b, ara, "P2", hogo));
    EXPECT_TRUE(hogo);
    // The call returned false but still stored a model for this route. A caller must use the
    // return value, not the pointer, to tell whether a file was read. The count is 2 because
    // models are kept per route.
    ASSERT_NE(readers.Model(b), nullptr);
    EXPECT_EQ(readers.Model(b)->Items(1).NrHead().Count(), 0);
    EXPECT_EQ(readers.Count(), 2u);
    readers.LoadStructures(a, ara);
    readers.LoadClearances(a, ara);
    readers.LoadNorimen3D(a, ara, true);
    EXPECT_EQ(next.structures + next.clearances + next.norimen, 3);
    // Only the model of this route goes; the one for the other route stays and is included in the
    // counts below.
    readers.Forget(a);
    EXPECT_EQ(readers.Model(a), nullptr);
    // A route going away takes its model with it.
    {
        // The services are declared before the route and so are destroyed after it. The route's
        // destructor can still reach the readers through them, and the count falls from 2 back to
        // 1.
        TRDRouteServices sv;
        sv.Readers = &readers;
        TRDRouteData c;
        c.SetServices(&sv);
        EXPECT_TRUE(readers.LoadOdnData(c, ara, "P1", hogo));
        EXPECT_EQ(readers.Count(), 2u);
    }
    EXPECT_EQ(readers.Count(), 1u);
    std::filesystem::remove_all(dir);
    SetProjectLibProvider(old);
}

// A straight alignment 0..400.
struct Straight {
    Straight() {
        rows[0].sta = 0;
        rows[0].len = 400;
        rows[0].curve = 1;
        rows[1].sta = 400;
        rows[1].curve = 65535;
        // The zeroing has to come before the assignments, as it clears the whole structure. The
        // data pointer refers to this object's own rows, so the object has to stay where it is
        // while the route uses it.
        std::memset(&syu, 0, sizeof syu);
        syu.ssta = 0;
        syu.esta = 400;
        syu.nn = 2;
        syu.data = rows;
    }
    TTeskSYU_DATA rows[2]{};
    TTeskSYU syu;
};

TEST(EarthworkRoundSta, FixedHeadsInsideTheRangeAndTheRoutesStations) {
    Straight al;
    TRDRouteData r;
    // The deleter does nothing because the alignment is a local object. It is declared before the
    // route and therefore outlives it.
    r.SetSyu(std::shared_ptr<TTeskSYU>(&al.syu, [](TTeskSYU*) {}));
    r.FPlotSSta = 0;
    r.FPlotESta = 400;
    r.FPlotOfkPitch = false;
    r.AddStaList().Add(250, 0, TStaKinds(2048u));
    TOrvODNNRData m;
    m.Config().InitData();
    TAONrFixHeadList& fl = m.Items(0).NrFixHead();
    fl.SetCount(1);
    fl.GetItems(0).SetCount(4);
    // Asked for 100 to 400, 50 and 450 fall outside, 150 lies inside, and 400 is on the limit and
    // still counts. The other side adds 175.5, so both sides must be searched.
    const double sta[] = {50, 150, 400, 450};
    for (int i = 0; i < 4; ++i)
        fl.GetItems(0).GetItems(i).SetSta(sta[i]);
    m.Items(1).NrFixHead().SetCount(1);
    m.Items(1).NrFixHead().GetItems(0).SetCount(1);
    m.Items(1).NrFixHead().GetItems(0).GetItems(0).SetSta(175.5);
    // The callback gives the same model for any route and captures it by reference, so the model
    // has to outlive the settings.
    TEarthworkSettings ew = TEarthworkSettings::OfModels([&](const TRDRouteData&) { return &m; });
    TStaList l;
    ew.GetRoundSta2(r, l, nullptr, nullptr, true, 100, 400);
    // The top bit marks a station as found. Without it, a station with no kinds could not be told
    // from one that is absent, which gives 0.
    auto kindsAt = [&](double s) -> std::uint32_t {
        for (int i = 0; i < l.Count(); ++i)
            if (std::fabs(l.Items(i) - s) < 1e-9)
                return l.Kinds(i).Bits | 0x80000000u;
        return 0;
    };
    ASSERT_GT(l.Count(), 0);
    EXPECT_EQ(kindsAt(50), 0u);
    EXPECT_TRUE(kindsAt(150) & 1u);
    EXPECT_TRUE(kindsAt(175.5) & 1u);
    EXPECT_TRUE(kindsAt(400) & 1u);
    // The route's own station keeps the kind it was added with.
    EXPECT_TRUE(kindsAt(250) & 2048u);
    // The limits of the range are themselves in the list, as its first and last stations.
    EXPECT_DOUBLE_EQ(l.Items(0), 100);
    EXPECT_DOUBLE_EQ(l.Items(l.Count() - 1), 400);
    // Stations must rise by more than 0.5e-6. This also shows that 400, both a fixed head and the
    // upper limit, is listed once.
    for (int i = 1; i < l.Count(); ++i)
        EXPECT_GT(l.Items(i) - l.Items(i - 1), 0.5e-6) << i;

    // An empty range gives nothing.
    ew.GetRoundSta2(r, l, nullptr, nullptr, true, 300, 200);
    // The list still held the earlier stations, so a count of 0 shows that the call empties it
    // even when the range is reversed.
    EXPECT_EQ(l.Count(), 0);
}

} // namespace
} // namespace kel
