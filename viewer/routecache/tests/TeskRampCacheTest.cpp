#include "viewer/routecache/TeskRampCache.h"

#include "core/base/ProjectLib.h"
#include "engine/roaddata/AraFile.h"
#include "engine/section/OfkRecords.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"
#include "viewer/routecache/TeskNOSE.h"
#include "viewer/routecache/tests/RampFiles.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace kel;
using kel::test::RoadFixture;

namespace {

TEST(RampAttrList, LookupsAndExclusion) {
    TTeskRampAttrList l;
    auto add = [&](int id, int se, double s1, double s2) {
        auto a = std::make_unique<TTeskRampAttrData>();
        a->FID = id;
        a->FSE = se;
        a->FCSta1 = s1;
        a->FCSta2 = s2;
        l.Add(std::move(a));
    };
    add(4, 0, 100, 200);
    add(4, 1, 500, 600);
    add(7, 1, 150, 300);
    EXPECT_EQ(l.IndexOfID(4, 1), 1);
    EXPECT_EQ(l.IndexOfID(7, 0), -1);
    struct Case {
        double sta;
        int idx;
    };
    for (Case c : {Case{100 - 0.4e-6, 0}, Case{200 + 0.4e-6, 0}, Case{250, 2}, Case{400, -1},
                   Case{100 - 0.6e-6, -1}, Case{600, 1}})
        EXPECT_EQ(l.IndexOfSta(c.sta), c.idx) << c.sta;
    TStaRange r;
    r.Add(0, 1000);
    l.ExcludeNoseRange(r);
    ASSERT_EQ(r.Count(), 3);
    EXPECT_DOUBLE_EQ(r[0].esta(), 100);
    EXPECT_DOUBLE_EQ(r[1].ssta(), 300);
    EXPECT_DOUBLE_EQ(r[1].esta(), 500);
    EXPECT_DOUBLE_EQ(r[2].ssta(), 600);
}

TEST(CrossSectionCaches, ClassesAndNeutralAnswers) {
    TTeskOdnCacheList odn;
    odn.AddCache("a.ARA");
    EXPECT_NE(dynamic_cast<TTeskRampCache*>(odn.TTeskAraCacheList::GetItems(0)), nullptr);
    EXPECT_EQ(odn.GetItems(0), nullptr); // the ramp cache class, not a cross-section cache
    TTeskOdnNrCacheList nr;
    nr.AddCache("b.ARA");
    TTeskOdnNrCache* c = nr.GetItems(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetCacheList(), &nr);
    EXPECT_EQ(nr.GetItemsId(c->CacheID()), c);
    EXPECT_EQ(nr.GetItemsId(99), nullptr);
    EXPECT_FALSE(c->IsOdnNr());
    EXPECT_TRUE(c->GetbNorimenFlg());
    EXPECT_EQ(c->GetFkEdge(0), nullptr);
    EXPECT_EQ(c->GetCCacheID(0), -2); // no ramp record
}

std::vector<void*> gEdges;
void Collect(void*, int id, void* edge, TStaList& l, bool off, bool wch, double tol) {
    gEdges.push_back(edge);
    EXPECT_FALSE(off);
    EXPECT_FALSE(wch);
    EXPECT_DOUBLE_EQ(tol, 0.00001);
    l.Add(300.0 - 100.0 * double(gEdges.size()) + id);
}

TEST(CrossSectionCaches, NoseStationsAreCollectedPerSideAndSorted) {
    TTeskOdnNrCacheList nr;
    nr.AddCache("b.ARA");
    TCollectNoseStaFn old = SetCollectNoseSta(&Collect);
    gEdges.clear();
    TStaList l;
    l.Add(999);
    nr.GetItems(0)->MakeNoseSta(l);
    SetCollectNoseSta(old);
    ASSERT_EQ(gEdges.size(), 2u);
    EXPECT_EQ(gEdges[0], nullptr);
    ASSERT_EQ(l.Count(), 2); // the old station is gone
    EXPECT_LT(l[0], l[1]);
}

TEST(FindXYOnSyu, FootStartAndMiss) {
    RoadFixture r(1000, 100, 0);
    TTeskXYD x{};
    ASSERT_TRUE(FindXYOnSyu(r.Syu(), 250, 0, x));
    EXPECT_NEAR(x.sta, 250, 1e-9);
    ASSERT_TRUE(FindXYOnSyu(r.Syu(), 0, 0, x));
    EXPECT_NEAR(x.sta, 0, 1e-9);
    EXPECT_FALSE(FindXYOnSyu(r.Syu(), 250, 3, x));
    EXPECT_EQ(x.sta, 0); // zeroed on a miss
    EXPECT_FALSE(FindXYOnSyu(nullptr, 0, 0, x));
}

// A main line along the x axis and a ramp parallel to it 10 to the left,
// both on disk, the ramp's record naming the main line.
class RampFiles : public ::testing::Test {
protected:
    std::string dir, mainFile, rampFile;
    RoadFixture road{1000, 100, 1.0};
    void SetUp() override {
        dir = std::string(KEL_TEST_OUTPUT_DIR) + "/routecache_ramp_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        mainFile = dir + "/main.ARA";
        rampFile = dir + "/ramp.ARA";
        road.AddArea(0, {{16, 3.5, 2.0, 0.0}}, {{16, 3.5, 2.0, 0.0}});
        WriteRoute(mainFile, 0, 1);
        WriteRoute(rampFile, 10, 1);
        WriteAr1(0);
    }
    void WriteRoute(const std::string& f, double y, int blocks) {
        ASSERT_TRUE(kel::test::WriteRouteFiles(road, f, y, blocks));
    }
    void WriteAr1(int mainJsf, bool heights = false) {
        TTeskAR1 a;
        kel::test::SetStartNose(a, mainFile);
        a.AR1HDATA.OfkIdx = 0;
        a.AR1HDATA.JsfIdx = 0;
        a.AR1HDATA.NOSEH[0].jsfIdx = mainJsf;
        a.AR1HDATA.NOSEH[0].ofkidx = 0;
        if (heights) {
            a.AR1HDATA.NOSEH[0].mode1 = 2;
            a.NoseHei[0].Mode = 1;
        }
        ASSERT_TRUE(WriteAR1File(rampFile, a));
    }
    // The ramp (with nose heights) and its main line in l, both selected.
    TTeskRampCache* OpenWithHeights(TTeskRampCacheList& l) {
        WriteAr1(0, true);
        TTeskRampCache* ramp = l.GetItems(l.IndexOfName(rampFile, true));
        Select(ramp);
        Select(l.GetItems(l.IndexOfName(mainFile, true)));
        return ramp;
    }
    static void Select(TTeskAraCache* c) {
        c->SetJsfIdx(0);
        c->SetOfkIdx(0);
    }
};

TEST_F(RampFiles, NosePointsLinksAndDynamicAdding) {
    TTeskRampCacheList l;
    TTeskRampCache* ramp = l.GetItems(l.IndexOfName(rampFile, true));
    Select(ramp);
    ASSERT_TRUE(ramp->IsNose());
    EXPECT_EQ(l.Count(), 1);
    TCNoseData* n = ramp->GetCNoseData(0);
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(l.Count(), 2); // the main line was added
    TTeskRampCache* main = l.GetItems(1);
    EXPECT_EQ(ramp->GetCCacheID(0), main->CacheID());
    EXPECT_EQ(ramp->GetCNoseData(1), nullptr);
    EXPECT_EQ(ramp->GetCCacheID(1), -2);
    EXPECT_TRUE(ramp->GetIsNoseOut(0));
    EXPECT_FALSE(ramp->GetIsNoseHei(0));
    EXPECT_NEAR(n->BpStaC(), 100, 1e-9);
    EXPECT_NEAR(n->BpStaR(), 100, 1e-9);
    EXPECT_NEAR(n->NpStaR(), 300, 1e-9);
    EXPECT_NEAR(std::fabs(n->NpDistR()), 5, 1e-9);
    EXPECT_TRUE(n->NoseOUT.IsBpR && n->NoseOUT.IsNpR);
    EXPECT_FALSE(n->EpUmu());
    // The main line's selected indexes were -1 when linked: its blocks are
    // not linked, the ramp's are.
    EXPECT_EQ(n->SyuC, main->GetSyuData());
    EXPECT_EQ(n->JsfC, nullptr);
    EXPECT_EQ(n->OfkC(), nullptr);
    EXPECT_NE(n->JsfR, nullptr);
    EXPECT_EQ(ramp->LinkCNoseData(0, *main), 32 + 2);
    // The main line's index of nose ends follows a ramp added later.
    ASSERT_EQ(l.NosesOfMain(main->CacheID()).size(), 1u);
    EXPECT_EQ(l.NosesOfMain(main->CacheID())[0].CacheID, ramp->CacheID());
    EXPECT_TRUE(l.NosesOfMain(ramp->CacheID()).empty());
    for (const char* ext : {".ARA", ".AWR", ".AHR", ".AR1"})
        std::filesystem::copy_file(win::ChangeFileExt(rampFile, ext),
                                   win::ChangeFileExt(dir + "/ramp2.ARA", ext));
    TTeskRampCache* ramp2 = l.GetItems(l.AddCache(dir + "/ramp2.ARA"));
    ASSERT_EQ(l.NosesOfMain(main->CacheID()).size(), 2u);
    EXPECT_EQ(l.NosesOfMain(main->CacheID())[1].CacheID, ramp2->CacheID());
    ramp2->Clear(); // dropped noses are rebuilt on the next look-up
    EXPECT_EQ(l.NosesOfMain(main->CacheID()).size(), 2u);
    Select(main);
    EXPECT_EQ(ramp->LinkCNoseData(0, *main), 0);
    WriteAr1(1); // a main-line profile index the main line has not selected
    ramp->Clear();
    EXPECT_EQ(ramp->FCCacheId[0], -1);
    Select(ramp);
    n = ramp->GetCNoseData(0);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->JsfC, nullptr);
    EXPECT_NE(n->OfkC(), nullptr);
    EXPECT_FALSE(ramp->GetIsNoseHei(0));
    EXPECT_EQ(ramp->GetCCacheID(0), main->CacheID());
}

TEST_F(RampFiles, AWidthRereadOfTheMainLineRebuildsTheNose) {
    TTeskRampCacheList l;
    TTeskRampCache* ramp = l.GetItems(l.IndexOfName(rampFile, true));
    Select(ramp);
    TTeskRampCache* main = l.GetItems(l.IndexOfName(mainFile, true));
    Select(main);
    TCNoseData* n = ramp->GetCNoseData(0);
    ASSERT_NE(n, nullptr);
    ASSERT_NE(n->OfkC(), nullptr);
    EXPECT_EQ(n->OfkC(), main->GetOfkBlock(0));
    // New widths on disk, newer: UpdateAra sends them back; the next read
    // replaces the block the nose pointed into.
    WriteRoute(mainFile, 0, 2);
    win::SetFileWriteTimeNs(win::ChangeFileExt(mainFile, ".AWR"), 4000000000LL * 1000000000LL);
    l.UpdateAra();
    ASSERT_EQ(main->GetOfkData()->BlockCount(), 2);
    TCNoseData* n2 = ramp->GetCNoseData(0);
    ASSERT_NE(n2, nullptr);
    EXPECT_EQ(n2->OfkC(), main->GetOfkBlock(0)); // linked to the new data
    EXPECT_EQ(n2->SyuC, main->GetSyuData());
    EXPECT_NEAR(n2->NpStaR(), 300, 1e-9);
}

TEST_F(RampFiles, AFreeStandingMainLineLeavesNoLinks) {
    TTeskRampCache ramp(nullptr);
    ramp.InitAra(rampFile);
    Select(&ramp);
    TCNoseData* n = ramp.GetCNoseData(0);
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(n->NpStaC(), 300, 1e-9); // computed from the main line
    EXPECT_EQ(n->SyuC, nullptr);
    EXPECT_EQ(n->JsfC, nullptr);
    EXPECT_EQ(n->OfkC(), nullptr);
    EXPECT_EQ(ramp.GetCNoseData(0), n); // kept, not rebuilt on each call
}

TEST_F(RampFiles, HeightsOutsideAndWithoutNoseHeightsAreTheRoutesOwn) {
    TTeskRampCacheList l;
    TTeskRampCache* ramp = l.GetItems(l.IndexOfName(rampFile, true));
    Select(ramp);
    TTeskAraCache plain(nullptr);
    plain.InitAra(rampFile);
    Select(&plain);
    for (int fk : {-1, 0, 1}) {
        double a[2] = {-7, -7}, b[2] = {-9, -9}, sa = -7, sb = -9;
        ASSERT_TRUE(ramp->CalcStaHeightSlp(200, fk, a, sa));
        ASSERT_TRUE(plain.CalcStaHeightSlp(200, fk, b, sb));
        EXPECT_DOUBLE_EQ(a[0], b[0]);
        EXPECT_DOUBLE_EQ(a[1], b[1]);
        EXPECT_DOUBLE_EQ(sa, sb);
    }
    TStaRange r;
    ramp->MakeOdnHeiRange(0, 1000, r, 0, 0);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_DOUBLE_EQ(r[0].esta(), 1000);
    l.updateRampAttr(); // no heights: no attributes
    EXPECT_EQ(l.GetItems(1)->GetAttrList(0).Count() + l.GetItems(1)->GetAttrList(1).Count(), 0);
}

TEST_F(RampFiles, NoBreakInsideANoseRangeStillGivesTheRoutesOwnHeights) {
    TTeskRampCacheList l;
    TTeskRampCache* ramp = OpenWithHeights(l);
    ASSERT_TRUE(ramp->GetIsNoseHei(0));
    TTeskAraCache plain(nullptr);
    plain.InitAra(rampFile);
    Select(&plain);
    double a[2] = {-7, -7}, b[2] = {-9, -9}, sa = -7, sb = -9;
    ASSERT_TRUE(ramp->CalcStaHeightSlp(200, -1, a, sa)); // inside [BP, NP] on the ramp
    ASSERT_TRUE(plain.CalcStaHeightSlp(200, -1, b, sb));
    EXPECT_DOUBLE_EQ(a[0], b[0]);
    EXPECT_DOUBLE_EQ(a[1], b[1]);
    EXPECT_DOUBLE_EQ(sa, 0);
    EXPECT_NE(a[0], -7); // written
}

TEST_F(RampFiles, ARealBreakInsideANoseRangeTakesTheNoseHeights) {
    TTeskRampCacheList l;
    TTeskRampCache* ramp = OpenWithHeights(l);
    ASSERT_TRUE(ramp->GetIsNoseHei(0));
    // The stored nose line of the ramp is its centre (line number 0): ramp
    // break 1 (the centre, Y 10) at station 200 faces main-line station 200,
    // where the nose surface is the main line's section continued: 100 + 2 %
    // of 200 + 2 % of 10 on the right.
    double a[2] = {-7, -7}, sa = -7;
    ASSERT_TRUE(ramp->CalcStaHeightSlp(200, 1, a, sa));
    EXPECT_NEAR(a[0], 102.2, 1e-6);
    EXPECT_NEAR(a[1], 102.2, 1e-6);
    // The ramp side's cross-fall: from the NP (103.1 on the main section) to
    // the ramp's nose-point foot (103.2), both rounded to whole metres by the
    // record's digit counts (0): no fall.
    EXPECT_NEAR(sa, 0, 1e-6);
    // The ramp's own answer differs there (102 on its centre line).
    TTeskAraCache plain(nullptr);
    plain.InitAra(rampFile);
    Select(&plain);
    double b[2] = {0, 0}, sb = 0;
    ASSERT_TRUE(plain.CalcStaHeightSlp(200, 1, b, sb));
    EXPECT_NEAR(b[0], 102, 1e-6);
    // Break 0 (the left edge) lies beyond the nose line, in the gore: the
    // route's own section; so does a break the ramp has no line for.
    for (int fk : {0, 3}) {
        ASSERT_TRUE(plain.CalcStaHeightSlp(200, fk, b, sb));
        ASSERT_TRUE(ramp->CalcStaHeightSlp(200, fk, a, sa));
        EXPECT_DOUBLE_EQ(a[0], b[0]) << fk;
        EXPECT_DOUBLE_EQ(a[1], b[1]) << fk;
        EXPECT_DOUBLE_EQ(sa, sb) << fk;
    }
}

TEST_F(RampFiles, NoseStationsOfTheMainLineEveryTwoMetresFromTheNosePoint) {
    TTeskRampCacheList l;
    OpenWithHeights(l);
    TTeskRampCache* main = l.GetItems(l.IndexOfName(mainFile, true));
    for (int pass = 0; pass < 2; ++pass) { // a second pass replaces, never adds
        l.updateRampAttr();
        ASSERT_EQ(main->GetAttrList(0).Count(), 0);
        ASSERT_EQ(main->GetAttrList(1).Count(), 1); // the nose lies right of the main line
        TTeskRampAttrData* a = main->GetAttrList(1).Items(0);
        EXPECT_EQ(a->RmpDir(), 0);
        // The main line runs from 0 on a straight: the rounded stations of
        // a 2.0 pitch from the nose point (300) 40 on are 300, 302, ... 340.
        const TStaList& st = a->NinSta();
        ASSERT_EQ(st.Count(), 21);
        for (int i = 0; i < st.Count(); ++i)
            EXPECT_NEAR(st[i], 300 + 2.0 * i, 1e-9) << i;
    }
}

namespace {
// A project-file layer that lists one moved file: the old name answers the
// new one.
std::string gListedOld, gListedNew;
std::u16string gListedWide;
TDataFileCtl gListedCtl{};
TDataFileCtl* ListedCtl(const char16_t* name) {
    if (Utf16ToUtf8(std::u16string_view(name)) != gListedOld)
        return nullptr;
    gListedWide = Utf8ToUtf16(gListedNew);
    gListedCtl.lpName = gListedWide.data();
    return &gListedCtl;
}
struct ListedModule : TProjectModule {
    void* Entry(const char* n) override {
        return std::strcmp(n, "tirpGetFileToDataCtl") == 0 ? reinterpret_cast<void*>(&ListedCtl) : nullptr;
    }
};
TProjectModule* ListedProvider() {
    static ListedModule m;
    return &m;
}
} // namespace

TEST_F(RampFiles, TheMainLineIsFoundThroughTheProjectFileLayer) {
    const std::string moved = dir + "/moved.ARA";
    for (const char* ext : {".ARA", ".AWR", ".AHR"})
        std::filesystem::rename(win::ChangeFileExt(mainFile, ext), win::ChangeFileExt(moved, ext));
    gListedOld = mainFile;
    gListedNew = moved;
    TProjectLibProvider old = SetProjectLibProvider(&ListedProvider);
    TTeskRampCacheList l;
    TTeskRampCache* ramp = l.GetItems(l.IndexOfName(rampFile, true));
    Select(ramp);
    TCNoseData* n = ramp->GetCNoseData(0);
    SetProjectLibProvider(old);
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.GetItems(1)->FileName(), moved);
    EXPECT_EQ(n->SyuC, l.GetItems(1)->GetSyuData());
    EXPECT_EQ(NoseSyuFile(ramp->GetNoseData()->Nose[0]), moved);
    EXPECT_NEAR(n->NpStaC(), 300, 1e-9);
}

TEST_F(RampFiles, DummyWidthsAnswerWhileSwitchedOn) {
    TTeskRampCacheList l;
    TTeskRampCache* ramp = l.GetItems(l.IndexOfName(rampFile, true));
    Select(ramp);
    TOfkData* org = ramp->GetOrgOfkData();
    EXPECT_EQ(ramp->GetOfkData(), org);
    l.BeginMakeDmyOfk(false);
    EXPECT_NE(ramp->GetOfkData(), org);
    EXPECT_EQ(ramp->GetOfkData()->BlockCount(), org->BlockCount());
    EXPECT_FALSE(ramp->IsDmyOfkArea(0, 0, 0, 200)); // no nose with heights changed it
    EXPECT_FALSE(ramp->IsDmyOfkArea(0, -1, 0, 200));
    // A nose built while the dummy data is in force still points into the
    // real widths, which outlive the pass.
    ramp->Clear();
    Select(ramp);
    l.BeginMakeDmyOfk(false);
    TCNoseData* n = ramp->GetCNoseData(0);
    ASSERT_NE(n, nullptr);
    org = ramp->GetOrgOfkData();
    EXPECT_EQ(n->OfkR(), org->GetBlocks(0));
    l.EndMakeDmyOfk();
    EXPECT_EQ(ramp->GetOfkData(), org);
    EXPECT_EQ(ramp->GetCNoseData(0), n);
    EXPECT_EQ(n->OfkR(), org->GetBlocks(0));
}

} // namespace
