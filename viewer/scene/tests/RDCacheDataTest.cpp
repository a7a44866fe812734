// Route caches over scene routes: which route a file name binds, the data
// the cache answers with, the nose centre-line lookup and the slope flag.
#include "viewer/scene/RDCacheData.h"
#include "viewer/scene/RDRouteList.h"

#include "core/base/ProjectLib.h"
#include "platform/sys/AnsiString.h"
#include "platform/sys/Codec.h"
#include "viewer/routecache/TeskAR1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace kel {
namespace {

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
