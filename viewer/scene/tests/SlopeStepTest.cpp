#include "viewer/scene/SlopeStep.h"

#include "core/base/ProjectLib.h"
#include "platform/sys/Codec.h"
#include "viewer/earthwork/EarthworkSettings.h"
#include "viewer/earthwork/OdnDataReaders.h"
#include "viewer/roadmodel/RoadModelServices.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene/tests/BuildRouteFixture.h"

#include "core/values/StaList.h"
#include "core/values/StaRange.h"
#include "engine/drawing/PolylineList.h"
#include "viewer/earthwork/AONrFix.h"
#include "viewer/earthwork/OrvODNNRData.h"
#include "viewer/routecache/TeskRampCache.h"
#include "viewer/routecache/tests/RampFiles.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/scene/RoadModels.h"
#include "viewer/scene3d/RDMasterLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace kel {
namespace {

TEST(SlopeStep, FaceColours) {
    TRDCrolor set;
    struct Case {
        bool cut, berm;
        int tier, thr;
        bool steep;
        std::int32_t colour;
    } cases[] = {
        {true, false, 1, 2, false, 2},  {true, true, 1, 2, false, 3},   {true, false, 2, 2, false, 4},
        {true, true, 3, 2, false, 5},   {false, false, 1, 2, false, 6}, {false, true, 2, 2, false, 9},
        {false, false, 5, 0, false, 6}, {true, false, 1, 2, true, 10},  {false, false, 3, 2, true, 11},
    };
    for (const Case& c : cases) {
        set.Nori2_Kiri = set.Nori2_Mori = static_cast<std::uint8_t>(c.thr);
        EXPECT_EQ(NoriFaceColor(c.cut, c.berm, c.tier, c.steep, &set), c.colour) << c.cut << c.berm << c.tier;
    }
    EXPECT_EQ(NoriFaceColor(true, false, 4, false, nullptr), 2);
}

class ModelCache : public TTeskOdnNrCache {
public:
    using TTeskOdnNrCache::TTeskOdnNrCache;
    TOrvODNNRData* Model = nullptr;
    void* GetOdnNrData() override { return Model; }
    bool OdnNrDataIsData() override { return Model && Model->IsData(); }
};
class ModelCacheList : public TTeskOdnNrCacheList {
public:
    std::unique_ptr<TTeskAraCache> NewCache() override { return std::make_unique<ModelCache>(this); }
};

// A straight road (3.5 lane at 2 %) whose right side is cut between 100
// and 300 in two tiers of 2 m at 1:1 with a berm of 1.5 m between them.
class OdnSlopes : public ::testing::Test {
protected:
    test::RoadFixture road{1000, 100, 1.0};
    ModelCacheList caches;
    ModelCache* c = nullptr;
    TOrvODNNRData model;
    TStaList sta;
    void SetUp() override {
        const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/scene_slopestep_" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        road.AddArea(0, {{16, 3.5, 2.0, 0.0}}, {{16, 3.5, 2.0, 0.0}});
        ASSERT_TRUE(test::WriteRouteFiles(road, dir + "/main.ARA", 0, 1));
        c = dynamic_cast<ModelCache*>(caches.GetItems(caches.IndexOfName(dir + "/main.ARA", true)));
        ASSERT_NE(c, nullptr);
        c->SetJsfIdx(0);
        c->SetOfkIdx(0);
        c->Model = &model;
        model.Config().InitData();
        TAONrHeadList& heads = model.Items(1).NrHead();
        for (double s : {100.0, 300.0}) {
            TAONrHeadData* h = heads.Items(heads.Add(s));
            h->Setlr(1);
            h->SetEarthDir(1);
        }
        TAONrFixHeadList& fix = model.Items(1).NrFixHead();
        fix.NrHeadToNrFixHead(heads, &model.Items(1).NrNone());
        ASSERT_EQ(fix.Count(), 1);
        TAONrFixHeads& g = fix.GetItems(0);
        ASSERT_EQ(g.EarthDir(), 1);
        for (int i = 0; i < g.Count(); ++i) {
            TAONrFixLineList& l = g.GetItems(i);
            l.SetCount(2);
            for (int t = 0; t < 2; ++t) {
                TAONrFixLine_Rec& d = *l.GetItems(t).Data();
                d.NrDirect = 1;
                d.nHeight = 2;
                d.nSlp = 1;
                d.kUmu = t == 0;
                d.kWidth = 1.5;
                d.kSlp = 5;
            }
        }
        for (int k = 0; k <= 10; ++k)
            sta.Add(100 + 20.0 * k);
    }
    int Faces(const TKel3DModel& m, int colour) const { return static_cast<int>(m.FaceList(colour).size()); }
};

TEST_F(OdnSlopes, CutFacesOfTheRightSide) {
    TRDCrolor set;
    set.Nori2_Kiri = 2;
    set.dSlpKiri = 0.5; // 1:1 is not steeper than 1:0.5
    TNoriOdnSource src;
    src.Caches = &caches;
    src.Cache = c;
    src.Model = &model;
    src.ColorSet = &set;
    TNoriModelPair pair;
    TPolylineList areas, toes;
    MakeNoriOdnModel(sta, pair, 1, src, areas, toes);
    ASSERT_TRUE(pair[0] && pair[1]);
    // Ten station pairs, each with the first face, the berm and the second face.
    EXPECT_EQ(Faces(*pair[1], 2), 10);
    EXPECT_EQ(Faces(*pair[1], 3), 10);
    EXPECT_EQ(Faces(*pair[1], 4), 10); // the second tier from the threshold on
    EXPECT_EQ(Faces(*pair[0], 2), 0);  // nothing on the left
    ASSERT_EQ(areas.Count(), 1);
    ASSERT_EQ(toes.Count(), 1);
    // The toe runs along the outer ends of the sections: from the lane edge
    // at 3.5, 2 + 1.5 + 2 further out, 9 to the right of the centre line.
    EXPECT_NEAR(toes[0].First().dY, 9, 1e-9);
    EXPECT_NEAR(toes[0].Last().dY, 9, 1e-9);
    // The fill pass finds no fill heads.
    TNoriModelPair fill;
    MakeNoriOdnModel(sta, fill, 0, src, areas, toes);
    EXPECT_EQ(Faces(*fill[1], 6), 0);
    EXPECT_EQ(areas.Count(), 1);
}

TEST_F(OdnSlopes, SteepFacesAndExcludedRanges) {
    TRDCrolor set;
    set.dSlpKiri = 1.5; // 1:1 is steeper than 1:1.5
    TStaRange ex;
    ex.Add(160, 200);
    TNoriOdnSource src;
    src.Caches = &caches;
    src.Cache = c;
    src.Model = &model;
    src.ColorSet = &set;
    src.Exclude = &ex;
    TNoriModelPair pair;
    TPolylineList areas, toes;
    MakeNoriOdnModel(sta, pair, 1, src, areas, toes);
    // The pairs 160-180 and 180-200 lie inside the range: eight pairs left.
    EXPECT_EQ(Faces(*pair[1], 10), 16);
    EXPECT_EQ(Faces(*pair[1], 3), 8);
    EXPECT_EQ(areas.Count(), 2); // closed at the range, opened again after it
}

// A slope intersection zone from 140 to 220 on the right: one band along
// the toe (9 right of the centre), 0.2 to either side of it.
TEST_F(OdnSlopes, BandAlongTheToeInTheIntersectionZone) {
    model.Items(1).NrInter().AddInter(140, 220, "other.ARA", nioMain);
    TNoriOdnSource src;
    src.Caches = &caches;
    src.Cache = c;
    src.Model = &model;
    TNoriModelPair pair;
    TPolylineList areas, toes, bands;
    MakeNoriOdnModel(sta, pair, 1, src, areas, toes, &bands);
    ASSERT_EQ(bands.Count(), 1);
    double lo = 1e9, hi = -1e9, xlo = 1e9, xhi = -1e9;
    for (const TPointX& p : bands[0].Points()) {
        lo = std::min(lo, p.dY);
        hi = std::max(hi, p.dY);
        xlo = std::min(xlo, p.dX);
        xhi = std::max(xhi, p.dX);
    }
    EXPECT_NEAR(lo, 8.8, 1e-9);
    EXPECT_NEAR(hi, 9.2, 1e-9);
    EXPECT_NEAR(xlo, 140, 1e-9);
    EXPECT_NEAR(xhi, 220, 1e-9);
}

TDataFileCtl* NoFile(const char16_t*) {
    return nullptr;
}
class TNoFiles : public TProjectModule {
public:
    void* Entry(const char* Name) override {
        return std::string(Name) == "tirpGetFileToDataCtl" ? reinterpret_cast<void*>(&NoFile) : nullptr;
    }
};
TProjectModule* NoProjectFiles() {
    static TNoFiles m;
    return &m;
}

// The MakeNori row of a scene build: a route of the fixture scene working
// with plan P1, whose model (read from its .AODN) cuts its right side
// between 20 and 180 with one tier; both areas get cut faces on the right.
TEST(SlopeStepScene, TheSlopeRowBuildsTheModelsSlopes) {
    const TProjectLibProvider old = SetProjectLibProvider(&NoProjectFiles);
    const auto dir = std::filesystem::temp_directory_path() / ("slopestep-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ara = (dir / "A.ARA").string();
    TOdnDataReaders readers; // outlives the scene's route, which tells it when it goes
    TEarthworkSettings earthwork =
        TEarthworkSettings::OfModels([&readers](const TRDRouteData& R) { return readers.Model(R); });
    TRDRouteServices sv;
    sv.Readers = &readers;
    sv.Earthwork = &earthwork;
    test::BuildScene s;
    ASSERT_TRUE(test::WriteRouteFiles(s.road, ara, 0, 1));
    {
        TOrvODNNRData m;
        m.Config().InitData();
        TAONrHeadList& heads = m.Items(1).NrHead();
        for (double st : {20.0, 180.0}) {
            TAONrHeadData* h = heads.Items(heads.Add(st));
            h->Setlr(1);
            h->SetEarthDir(1);
        }
        TAONrFixHeadList& fix = m.Items(1).NrFixHead();
        fix.NrHeadToNrFixHead(heads, &m.Items(1).NrNone());
        ASSERT_EQ(fix.Count(), 1);
        for (int i = 0; i < fix.GetItems(0).Count(); ++i) {
            TAONrFixLineList& l = fix.GetItems(0).GetItems(i);
            l.SetCount(1);
            TAONrFixLine_Rec& d = *l.GetItems(0).Data();
            d.NrDirect = 1;
            d.nHeight = 2;
            d.nSlp = 1;
        }
        ASSERT_TRUE(m.SaveToFile(ara, "P1", nullptr));
    }
    std::u16string name = Utf8ToUtf16(ara);
    TDataFileCtl ctl{};
    ctl.lpName = name.data();
    s.route->SetDataFileCtl(&ctl);
    s.route->SetServices(&sv);
    bool hogo = false;
    ASSERT_TRUE(readers.LoadOdnData(*s.route, ara, "P1", hogo));
    s.ape.SetACOperation(TACOperation::acoPlan);
    s.route->SetPlnName("P1");
    ASSERT_EQ(s.route->NoriMode(), TAONoriMode::onmOdnNr);
    TRDRouteList& list = *s.ape.RouteList();
    list.BeginMakeModel(false);
    list.RecreateObj(true, TDrawType::dtFace);
    list.EndMakeModel();
    ASSERT_EQ(s.route->NoriModel_Kiri.size(), 2u);
    int faces = 0;
    for (const TNoriModelPair& p : s.route->NoriModel_Kiri) {
        ASSERT_TRUE(p[0] && p[1]);
        EXPECT_EQ(p[0]->FaceList(2).size(), 0u);
        faces += static_cast<int>(p[1]->FaceList(2).size());
    }
    EXPECT_GT(faces, 0);
    EXPECT_GE(s.route->NoriAreas.Count(), 1);
    for (const TNoriModelPair& p : s.route->NoriModel_Mori)
        EXPECT_EQ(p[1]->FaceList(6).size(), 0u); // no fill heads
    s.route->SetServices(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    SetProjectLibProvider(old);
}

} // namespace
} // namespace kel
