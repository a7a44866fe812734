#include "viewer/roadmodel/RDRouteInfoList.h"

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kel {
namespace {

struct TRec {
    std::u16string name, text;
    TDataFileCtl ctl{};
    TRec(const std::string& n, const std::string& t) : name(Utf8ToUtf16(n)), text(Utf8ToUtf16(t)) {
        std::memset(&ctl, 0, sizeof ctl);
        ctl.lpName = name.data();
        ctl.lpText = text.data();
    }
};

class TFakeLoader : public IRDRouteInfoLoader {
public:
    std::vector<const TDataFileCtl*> bad;
    std::vector<std::pair<std::string, TPointX>> intersections;
    int noseChecks = 0;
    bool LoadAlignment(TRDRouteInfo& r, TDataFileCtl* c) override {
        if (std::find(bad.begin(), bad.end(), c) != bad.end())
            return false;
        r.SetSyu(std::make_shared<TTeskSYU>());
        return true;
    }
    void LoadDesignData(TRDRouteInfo& r) override { r.FOfkPitch = 10.0; }
    bool LoadFromRvinData(TRDRouteInfo& r, TDataFileCtl*, const TDriveRoute& d,
                          const std::string& name) override {
        if (d.Points.empty())
            return false;
        r.SetIsRvinData(true);
        r.SetName(name + "/" + d.Name);
        return true;
    }
    void CheckEntryNose(TRDRouteInfo&) override { ++noseChecks; }
    void AddRvinIntersection(const std::string& n, const TPointX& c) override {
        intersections.emplace_back(n, c);
    }
};

class TFakeRvin : public pln::IDriveRouteRvin {
public:
    std::vector<pln::TPlnDriveRoute> routes;
    void Name(std::u16string& o) override { o = u"交差点"; }
    std::int32_t RouteCount() override { return static_cast<std::int32_t>(routes.size()); }
    void Route(pln::TPlnDriveRoute& o, std::int32_t j) override { o = routes[static_cast<std::size_t>(j)]; }
    void Centre(double& x, double& y, double& z) override { x = 1, y = 2, z = 3; }
};

class TFakePlan : public pln::IPlanInterfaceBase {
public:
    TFakeRvin rvin;
    std::int32_t RouteCount1() override { return 0; }
    void Route1(pln::IRefRoute*& o, std::int32_t) override { o = nullptr; }
    std::int32_t RouteCount2() override { return 0; }
    void Route2(pln::IRefRoute*& o, std::int32_t) override { o = nullptr; }
    bool RvinRoutes(std::u16string& d, std::vector<pln::IDriveRouteRvin*>& l) override {
        d = u"plan.dat";
        l.push_back(&rvin);
        return true;
    }
};

TEST(RDRouteInfoList, AddsEntriesAndReportsAnInvalidAlignmentAsText) {
    TFakeLoader loader;
    TRDRouteInfoList L(&loader);
    TRec a("C:/d/Main.AWR", "主線"), b("C:/d/Ramp.AWR", "ランプ");
    loader.bad.push_back(&b.ctl);
    EXPECT_EQ(L.Add(), 0);
    EXPECT_EQ(L.GetItems(0)->DataFileCtl(), nullptr);
    EXPECT_EQ(L.Add2(&a.ctl, "plan"), 1);
    EXPECT_EQ(L.GetItems(1)->FOfkPitch, 10.0);
    EXPECT_FALSE(L.GetItems(1)->ShareSyu());
    EXPECT_EQ(L.GetItems(1)->plnName(), "plan");
    EXPECT_EQ(L.Add2(&b.ctl, "plan"), -1);
    EXPECT_EQ(L.LastError(), "「ランプ」は主要点ファイルが無効です");
    EXPECT_EQ(L.Count(), 2);
    EXPECT_EQ(loader.noseChecks, 2);
    EXPECT_EQ(L.IndexOfFileName("c:/D/main.awr"), 1);
    EXPECT_EQ(L.IndexOf(&a.ctl), 1);
    EXPECT_EQ(L.GetItems(2), nullptr);
    EXPECT_EQ(L.GetItems(-1), nullptr);
    EXPECT_THROW(L.Delete(5), EListError);
    L.Exchange(0, 1);
    EXPECT_EQ(L.IndexOf(&a.ctl), 0);
}

// Entries answer the route's list slots from their selection list, so the
// nose check of an entry finds its main line among the other entries.
TEST(RDRouteInfoList, EntriesAnswerTheListSlotsFromTheirList) {
    TFakeLoader loader;
    TRDRouteInfoList L(&loader);
    TRec a("C:/d/Main.AWR", "主線"), b("C:/d/Ramp.AWR", "ランプ"), c("C:/d/Other.AWR", "他");
    ASSERT_EQ(L.Add2(&a.ctl, "plan"), 0);
    ASSERT_EQ(L.Add2(&b.ctl, "plan"), 1);
    TRDRouteInfo* ramp = L.GetItems(1);
    EXPECT_EQ(ramp->ParentIndexOfDataFile(&a.ctl), 0);
    EXPECT_EQ(ramp->ParentIndexOfDataFile(&c.ctl), -1);
    EXPECT_EQ(ramp->ParentIndexOfRoute(L.GetItems(0)), 0);
    EXPECT_EQ(ramp->IndexOnList(), 1);
    EXPECT_EQ(ramp->ParentItem(0), L.GetItems(0));
    EXPECT_EQ(ramp->ParentItem(2), nullptr);
    L.Exchange(0, 1);
    EXPECT_EQ(ramp->IndexOnList(), 0);
    TRDRouteInfo alone;
    EXPECT_EQ(alone.ParentIndexOfDataFile(&a.ctl), -1);
    EXPECT_EQ(alone.IndexOnList(), -1);
    EXPECT_EQ(alone.ParentItem(0), nullptr);
}

TEST(RDRouteInfoList, RvinRoutesComeFromThePlanAndAreNotNamed) {
    TFakeLoader loader;
    TRDRouteInfoList L(&loader);
    TRec a("C:/d/Main.AWR", "主線"), c("C:/d/Sub.AWR", "支線");
    L.Add2(&a.ctl, "");
    L.Add2(&c.ctl, "");
    TFakePlan plan;
    pln::TPlnDriveRoute ok;
    ok.Name = u"右折";
    ok.Points = {0, 0, 0, 10, 0, 0};
    pln::TPlnDriveRoute empty;
    plan.rvin.routes = {ok, empty};
    L.AddWinC(&plan);
    ASSERT_EQ(L.Count(), 3) << "the route that fails to load is dropped";
    EXPECT_EQ(L.GetItems(2)->Name(), "交差点/右折");
    ASSERT_EQ(loader.intersections.size(), 1u);
    EXPECT_EQ(loader.intersections[0].second, (TPointX{1, 2, 3}));
    EXPECT_EQ(L.NameStrings(), (std::vector<std::string>{"主線", "支線"}));
    L.FPlnFileName = "C:\\plans\\計画.pln";
    EXPECT_EQ(L.PlnName(), "計画");
}

TEST(RDRouteInfoList, AnEntrySharingDesignDataLeavesTheRouteIntact) {
    TRDRouteData route;
    route.SetSyu(std::make_shared<TTeskSYU>());
    route.Syu()->ssta = 12.5;
    {
        TRDRouteInfoList L;
        L.Add();
        L.GetItems(0)->SetSyu(route.SyuShared());
        L.GetItems(0)->SetShareSyu(true);
    }
    ASSERT_NE(route.Syu(), nullptr);
    EXPECT_EQ(route.ssta(), 12.5);
}

} // namespace
} // namespace kel
