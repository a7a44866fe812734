// Route caches over scene routes: which route a file name binds, the data
// the cache answers with, the nose centre-line lookup and the slope flag.
#include "viewer/scene/RDCacheData.h"
#include "viewer/scene/RDRouteList.h"

#include "core/base/ProjectLib.h"
#include "platform/sys/AnsiString.h"
#include "platform/sys/Codec.h"
#include "viewer/earthwork/OdnDataReaders.h"
#include "viewer/earthwork/OrvODNNRData.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/structures/ClmDataReaders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace kel {
namespace {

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

// A scene route list whose routes have data files of the given names.
struct SceneRoutes {
    TRDRouteList list{nullptr, nullptr, nullptr};
    std::vector<std::unique_ptr<std::u16string>> names;
    std::vector<std::unique_ptr<TDataFileCtl>> ctls;
    TRDRoute* Add(const std::u16string& name) {
        names.push_back(std::make_unique<std::u16string>(name));
        ctls.push_back(std::make_unique<TDataFileCtl>());
        std::memset(ctls.back().get(), 0, sizeof(TDataFileCtl));
        ctls.back()->lpName = names.back()->data();
        auto r = std::make_unique<TRDRoute>(&list, nullptr, "");
        r->SetDataFileCtl(ctls.back().get());
        TRDRoute* p = r.get();
        list.Add(std::move(r));
        return p;
    }
};

TEST(RDCacheList, BindsTheFirstRouteOfAFileNameOrAddsNothing) {
    SceneRoutes s;
    TRDRoute* a = s.Add(u"/p/A.ARA");
    TRDRoute* b = s.Add(u"/p/B.ARA");
    s.Add(u"/p/b.ara");
    TTeskRDCacheList caches;
    caches.Init(&s.list);
    EXPECT_EQ(caches.IndexOfName("/p/none.ARA", true), -1);
    EXPECT_EQ(caches.Count(), 0);
    // Case is ignored; of two routes on one file the first is bound.
    const int ib = caches.IndexOfName("/P/B.ara", true);
    ASSERT_EQ(ib, 0);
    EXPECT_EQ(caches.GetItems(ib)->RDData(), b);
    EXPECT_EQ(caches.GetItems(ib)->CacheID(), 0);
    const int ia = caches.IndexOfName("/p/A.ARA", true);
    ASSERT_EQ(ia, 1);
    EXPECT_EQ(caches.GetItems(ia)->RDData(), a);
    EXPECT_EQ(caches.GetItems(ia)->CacheID(), 1);
    // Found again, not added again.
    EXPECT_EQ(caches.IndexOfName("/p/a.ara", true), 1);
    EXPECT_EQ(caches.Count(), 2);
    caches.Clear();
    EXPECT_EQ(caches.Count(), 0);
    ASSERT_EQ(caches.IndexOfName("/p/A.ARA", true), 0);
    EXPECT_EQ(caches.GetItems(0)->CacheID(), 0);
}

TEST(RDCacheList, AnswersWithTheRoutesOwnData) {
    SceneRoutes s;
    TRDRoute* a = s.Add(u"/p/A.ARA");
    TTeskRDCacheList caches;
    caches.Init(&s.list);
    TTeskRDCacheData* c = caches.GetItems(caches.IndexOfName("/p/A.ARA", true));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetSyuData(), a->Syu());
    EXPECT_EQ(c->GetOrgOfkData(), &a->Ofk());
    EXPECT_EQ(c->GetJsfData(), &a->Jsf());
    a->SetJsfIdx(3);
    EXPECT_EQ(c->GetJsfIdx(), 3);
    EXPECT_EQ(c->GetOfkIdx(), a->OfkIdx());
    EXPECT_EQ(c->GetNoseData(), nullptr);
    EXPECT_FALSE(c->GetIsNoseHei(0));
    EXPECT_FALSE(c->GetIsNoseOut(1));
    EXPECT_EQ(c->GetCNoseData(1), &a->GetCNoseData(1));
    EXPECT_EQ(c->GetCNoseData(2), nullptr);
    // No scene operation set: not a plan-slope mode.
    EXPECT_EQ(c->NorimenFlg(), 0);
}

// The cache answers with the route's cross-section slope model only while
// the route works with a plan and its readers keep a model for it.
TEST(RDCacheList, SlopeModelOfTheRoutesPlan) {
    const TProjectLibProvider old = SetProjectLibProvider(&NoProjectFiles);
    const auto dir = std::filesystem::temp_directory_path() / ("rdcache-odn-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ara = (dir / "A.ARA").string();
    {
        TOrvODNNRData m;
        m.Config().InitData();
        m.Items(0).NrFixHead().SetCount(1);
        m.Items(1).FkEdge().Add(0, 10);
        ASSERT_TRUE(m.SaveToFile(ara, "P1", nullptr));
    }
    TTeskAPE ape;
    TRDRouteList& list = *ape.RouteList();
    std::u16string name = Utf8ToUtf16(ara);
    TDataFileCtl ctl{};
    ctl.lpName = name.data();
    auto owned = std::make_unique<TRDRoute>(&list, nullptr, "");
    TRDRoute* r = owned.get();
    r->SetDataFileCtl(&ctl);
    list.Add(std::move(owned));
    TOdnDataReaders readers;
    TRDRouteServices sv;
    sv.Readers = &readers;
    r->SetServices(&sv);
    TTeskRDCacheList caches;
    caches.Init(&list);
    TTeskRDCacheData* c = caches.GetItems(caches.IndexOfName(ara, true));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetOdnNrData(), nullptr);
    bool hogo = true;
    ASSERT_TRUE(readers.LoadOdnData(*r, ara, "P1", hogo));
    // Not in the plan mode yet.
    EXPECT_EQ(c->GetOdnNrData(), nullptr);
    ape.SetACOperation(TACOperation::acoPlan);
    r->SetPlnName("P1");
    EXPECT_EQ(c->GetOdnNrData(), readers.Model(*r));
    EXPECT_TRUE(c->IsOdnNr());
    auto* fk = static_cast<TAOPtnFkEdgeList*>(c->GetFkEdge(1));
    ASSERT_NE(fk, nullptr);
    EXPECT_EQ(fk->Count(), 1);
    EXPECT_EQ(c->GetFkEdge(2), nullptr);
    // A model without fixed heads holds no data.
    readers.Model(*r)->Items(0).NrFixHead().Clear();
    EXPECT_FALSE(c->IsOdnNr());
    r->SetServices(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    SetProjectLibProvider(old);
}

// The cache answers with the route's clearance data kept by the clearance
// reader, found behind the slope-model reader of the chain.
TEST(RDCacheList, ClearanceDataOfTheRoute) {
    const TProjectLibProvider old = SetProjectLibProvider(&NoProjectFiles);
    const auto dir = std::filesystem::temp_directory_path() / ("rdcache-clm-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ara = (dir / "A.ARA").string();
    {
        TCLMData d;
        d.ResetData(1, 0, 2);
        d.SetEnabled(true);
        ASSERT_TRUE(d.SaveToFile(ara));
    }
    TTeskAPE ape;
    TRDRouteList& list = *ape.RouteList();
    std::u16string name = Utf8ToUtf16(ara);
    TDataFileCtl ctl{};
    ctl.lpName = name.data();
    auto owned = std::make_unique<TRDRoute>(&list, nullptr, "");
    TRDRoute* r = owned.get();
    r->SetDataFileCtl(&ctl);
    list.Add(std::move(owned));
    TClmDataReaders clm;
    TOdnDataReaders readers(&clm);
    TRDRouteServices sv;
    sv.Readers = &readers;
    r->SetServices(&sv);
    TTeskRDCacheList caches;
    caches.Init(&list);
    TTeskRDCacheData* c = caches.GetItems(caches.IndexOfName(ara, true));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetCLMData(), nullptr);
    readers.LoadClearances(*r, ara);
    auto* d = static_cast<TCLMData*>(c->GetCLMData());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d, clm.Data(*r));
    EXPECT_TRUE(d->Enabled());
    EXPECT_EQ(d->DIMList().Count(), 2);
    // The structure data come from the same readers.
    EXPECT_EQ(c->GetCesData(), nullptr);
    readers.LoadStructures(*r, ara);
    EXPECT_EQ(c->GetCesData(), clm.CesData(*r));
    EXPECT_NE(c->GetCesData(), nullptr);
    r->SetServices(nullptr);
    EXPECT_EQ(c->GetCLMData(), nullptr);
    EXPECT_EQ(c->GetCesData(), nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    SetProjectLibProvider(old);
}

TEST(RDCacheList, NoseCentreLineIsLookedUpOncePerSide) {
    SceneRoutes s;
    TRDRoute* ramp = s.Add(u"/p/R.ARA");
    s.Add(u"/p/M.ARA");
    s.Add(u"/p/N.ARA");
    auto nose = std::make_unique<TTeskAR1>();
    const auto setMain = [](TTeskNOSE& n, const char* name) {
        std::memset(n.SyuFile, 0, sizeof n.SyuFile);
        std::memcpy(n.SyuFile, name, std::strlen(name));
    };
    setMain(nose->Nose[0], "/p/m.ara");
    setMain(nose->Nose[1], "/p/M.ARA");
    ramp->SetNose(std::move(nose));
    TTeskRDCacheList caches;
    caches.Init(&s.list);
    TTeskRDCacheData* c = caches.GetItems(caches.IndexOfName("/p/R.ARA", true));
    ramp->SetValidNose(0, true);
    EXPECT_EQ(c->GetCCacheID(0), 1);
    EXPECT_EQ(caches.GetItems(1)->RDData(), s.list.Items(1));
    // The record changes; the side keeps what it looked up.
    setMain(ramp->Nose()->Nose[0], "/p/N.ARA");
    EXPECT_EQ(c->GetCCacheID(0), 1);
    EXPECT_EQ(caches.Count(), 2);
    // Without a valid nose there is no centre line, and the side stays so.
    EXPECT_EQ(c->GetCCacheID(1), -1);
    ramp->SetValidNose(1, true);
    EXPECT_EQ(c->GetCCacheID(1), -1);
    EXPECT_EQ(caches.Count(), 2);
    // A centre line no scene route has.
    TTeskRDCacheList other;
    other.Init(&s.list);
    setMain(ramp->Nose()->Nose[1], "/p/X.ARA");
    TTeskRDCacheData* d = other.GetItems(other.IndexOfName("/p/R.ARA", true));
    EXPECT_EQ(d->GetCCacheID(1), -1);
    EXPECT_EQ(other.Count(), 1);
    EXPECT_EQ(c->GetCCacheID(5), -1);
}

} // namespace
} // namespace kel
