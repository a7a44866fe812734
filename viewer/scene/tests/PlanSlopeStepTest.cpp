// The scene's plan slopes built from a plan file: a slope line with
// generated fill slopes and an earthwork area over level ground become fill
// and cut models, a dummy ground cut around the scene's inner areas and the
// outlines in the clip list; routes not shown and unreadable plans.
#include "viewer/scene/PlanSlopeStep.h"

#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/SurfaceList.h"
#include "platform/sys/KelError.h"
#include "viewer/roadmodel/RDPlanFile.h"
#include "viewer/scene/SceneDrawings.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/slopegen/SlopePlan.h"
#include "viewer/slopegen/tests/GeneratedSide.h"
#include "viewer/slopegen/tests/SlopeLineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kel {
namespace {

namespace fs = std::filesystem;

std::size_t Faces(const TKel3DModel& M, int Colour = -1) {
    std::size_t n = 0;
    for (int c = 0; c < TKel3DModel::kColorCount; ++c)
        if (Colour < 0 || c == Colour)
            n += M.FaceList(c).size();
    return n;
}

class PlanSlopeStepFixture : public ::testing::Test {
public:
    void SetUp() override {
        FDir = fs::path(KEL_TEST_OUTPUT_DIR) / ("planslope_" + std::to_string(::getpid()));
        fs::remove_all(FDir);
        fs::create_directories(FDir);
        FOldCache = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
        setenv("XDG_CACHE_HOME", (FDir / "cache").c_str(), 1);
    }
    void TearDown() override {
        if (FOldCache.empty())
            unsetenv("XDG_CACHE_HOME");
        else
            setenv("XDG_CACHE_HOME", FOldCache.c_str(), 1);
        fs::remove_all(FDir);
    }
    // A line on route 1 with a fill side generated over ground -3, and a
    // 20 x 20 m area at +2 over ground 0, saved as the plan of site.APE.
    std::string WritePlan() {
        TDwaDelaunay g;
        LevelGround(g, -3);
        TOrv3DNorimenFile P;
        TOrv3DNorimenLineData& l = P.LineList().Add();
        l.AddArea(*test::Single(1, 0, 0, 100));
        l.AreaLine().ResetLenInfo();
        GeneratedSide(l.Norimen().Items(l.Norimen().Add()), 0, -5, g);
        const std::string grd = (FDir / "ground.lux").string();
        std::ofstream(grd) << "ground";
        test::KnowFile(grd, "ground");
        TDwaDelaunayList ground;
        ground.Emplace();
        LevelGround(ground.GetItems(0), 0);
        TOrv3DMergeGrdMesh& M = P.MergeGrd();
        M.SetIsUsedCached(false);
        M.SetGrdFileName(grd);
        TOrv3DMGAreaData& a = M.Items(M.AddData());
        a.SetAreaInputType(aitDirect);
        a.Poly().Points() = {{0, 40, 2}, {20, 40, 2}, {20, 60, 2}, {0, 60, 2}};
        a.SetUniqNrKdn(7, 1.5, 1.5, 0);
        EXPECT_NE(M.MakeMergeGrdMesh([&](std::int32_t, const std::string&, TDwaDelaunayList*& L) {
            L = &ground;
            return true;
        }),
                  0u);
        const std::string site = (FDir / "site.APE").string();
        P.SaveToFile(site);
        return site;
    }
    fs::path FDir;
    std::string FOldCache;
};

TEST_F(PlanSlopeStepFixture, PlanFileBecomesSlopeAndDummyGroundModels) {
    test::TRouteProject project;
    TTeskAPE doc;
    doc.SetPlnFileName(WritePlan());
    InstallPlanSlopes(doc);
    TRDPlanFile& plan = doc.RDPlanFile();
    ASSERT_NO_THROW(plan.MakeNorimen(nullptr));
    // One slope datum: a fill and a cut model.
    ASSERT_EQ(plan.FNoriModel_Mori.size(), 1u);
    ASSERT_EQ(plan.FNoriModel_Kiri.size(), 1u);
    const std::size_t fill = Faces(*plan.FNoriModel_Mori[0]);
    EXPECT_GT(fill, 0u);
    EXPECT_EQ(Faces(*plan.FNoriModel_Kiri[0]), 0u) << "the ground lies below: no cut";
    // Fill slope faces take the fill colour (6), none the grey of attach faces.
    EXPECT_EQ(Faces(*plan.FNoriModel_Mori[0], 6), fill);
    ASSERT_EQ(plan.FDmyGrdModel.size(), 1u);
    const TKel3DModel& dmy = *plan.FDmyGrdModel[0];
    EXPECT_GT(Faces(dmy, 13), 0u);
    EXPECT_EQ(Faces(dmy), Faces(dmy, 13)) << "the dummy ground is drawn in the drawing colour";
    EXPECT_GT(dmy.PolyList(13).size(), 0u) << "outlines as closed polylines";
    EXPECT_GE(plan.FClipInnerList.Count(), 2) << "outlines of the slopes and of the area";

    // Slope outlines left out of the clip list when the slopes are hidden.
    plan.FPlotNori = false;
    plan.MakeNorimen(nullptr);
    EXPECT_EQ(plan.FClipInnerList.Count(), 0);
    EXPECT_EQ(plan.FNoriModel_Mori.size(), 1u);
}

TEST_F(PlanSlopeStepFixture, RoutesNotShownAndUnreadablePlans) {
    test::TRouteProject project;
    TRDPlanFile plan(nullptr, nullptr, nullptr);
    test::TFakeAraCacheList caches;
    caches.AddCache("/data/route1.ARA");
    caches.Cache(0).Visible = false;
    TPlanSlopeSource src;
    src.PlnFileName = WritePlan();
    src.Caches = &caches;
    int innerCalls = 0;
    src.InnerPolygons = [&](TPolylineList&, const TPolylineList*) { ++innerCalls; };
    MakePlanSlopes(plan, nullptr, src);
    EXPECT_TRUE(plan.FNoriModel_Mori.empty()) << "its route is not shown";
    EXPECT_EQ(plan.FDmyGrdModel.size(), 1u) << "areas belong to no route";
    EXPECT_EQ(innerCalls, 1);

    TTeskAPE doc;
    doc.SetPlnFileName((FDir / "none.APE").string());
    InstallPlanSlopes(doc);
    try {
        doc.RDPlanFile().MakeNorimen(nullptr);
        FAIL() << "a missing plan file is a build failure";
    } catch (const EKelError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("MakeNorimen: ", 0), 0u) << e.what();
    }
}

} // namespace
} // namespace kel
