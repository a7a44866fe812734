#include "viewer/routecache/TeskRampCache.h"

#include "alignment/Sorvan.h"
#include "engine/roaddata/Tesksk20.h"
#include "engine/section/DosouList.h"
#include "platform/mathul/Mathul.h"
#include "platform/win/FileSystem.h"
#include "viewer/routecache/NoseDmyOfk.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/TeskNOSE.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace kel {

namespace {

constexpr double kHalfStaTol = 0.5e-6;

bool InNoseRange(double a, double b, double sta) {
    const double lo = std::min(a, b) - kHalfStaTol, hi = std::max(a, b) + kHalfStaTol;
    return sta >= lo && sta <= hi;
}

} // namespace

// ---- attribute list -------------------------------------------------------

int TTeskRampAttrList::IndexOfID(std::int32_t AID, std::int32_t ASE) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[std::size_t(i)]->FID == AID && FItems[std::size_t(i)]->FSE == ASE)
            return i;
    return -1;
}

int TTeskRampAttrList::IndexOfSta(double ASta) const {
    for (int i = 0; i < Count(); ++i) {
        const auto& a = *FItems[std::size_t(i)];
        if (a.FCSta1 - kHalfStaTol < ASta && ASta < a.FCSta2 + kHalfStaTol)
            return i;
    }
    return -1;
}

void TTeskRampAttrList::ExcludeNoseRange(TStaRange& ARange) const {
    for (const auto& a : FItems)
        ARange.Exclude(a->FCSta1, a->FCSta2);
}

// ---- ramp cache -----------------------------------------------------------

TTeskRampCache::TTeskRampCache(TTeskAraCacheList* ACacheList) : TTeskAraCache(ACacheList) {}

// The list may be going away with its caches: nothing is reported to it.
TTeskRampCache::~TTeskRampCache() = default;

void TTeskRampCache::FreeNose(int se) noexcept {
    if (FCNoseData[std::size_t(se)] || FCNoseInit[std::size_t(se)])
        if (auto* l = dynamic_cast<TTeskRampCacheList*>(FCacheList))
            l->NoseChanged();
    FCNoseData[std::size_t(se)].reset();
    FCNoseInit[std::size_t(se)] = false;
    FIsNoseOut[std::size_t(se)] = false;
    FIsNoseHei[std::size_t(se)] = false;
}

TOfkData* TTeskRampCache::GetOfkData() {
    if (FIsMakeDmyOfk)
        return FDmyOfkData.get();
    return GetOrgOfkData();
}

void TTeskRampCache::UpdateAra() {
    TTeskAraCache::UpdateAra();
    const bool was = FNoseInit;
    FNoseInit = KindCurrent(FNoseInit, FNoseDate, win::ChangeFileExt(FFileName, ".AR1"));
    if (was && !FNoseInit)
        for (int se = 0; se < 2; ++se)
            FreeNose(se);
}

void TTeskRampCache::Clear() {
    TTeskAraCache::Clear();
    FNoseInit = false;
    FNoseDate = TSystemTime{};
    FNoseData.reset();
    for (int se = 0; se < 2; ++se) {
        FreeNose(se);
        FCCacheId[std::size_t(se)] = -1;
    }
}

TTeskAR1* TTeskRampCache::GetNoseData() {
    if (!FNoseInit) {
        FNoseInit = true;
        for (int se = 0; se < 2; ++se)
            FreeNose(se);
        FNoseData.reset();
        bool ok = false;
        try {
            ok = ReadAR1File(FFileName, FNoseData);
        } catch (const std::exception&) {
            ok = false;
        }
        if (ok && FNoseData) {
            // The project-file layer knows where a listed main line lives
            // now; a name that does not fit the record keeps the stored one.
            for (TTeskNOSE& rec : FNoseData->Nose) {
                std::string listed;
                if (ProjectListedFileName(NoseSyuFile(rec), listed) && !listed.empty() &&
                    listed.size() < sizeof rec.SyuFile) {
                    std::memset(rec.SyuFile, 0, sizeof rec.SyuFile);
                    std::memcpy(rec.SyuFile, listed.data(), listed.size());
                }
            }
            FNoseDate = GetFileWriteTime(win::ChangeFileExt(FFileName, ".AR1"));
        } else {
            FNoseData.reset();
            FNoseDate = TSystemTime{};
        }
    }
    return FNoseData.get();
}

// A nose points into this cache's data and into its main line's: it is
// current while neither cache has read its data again since it was linked.
bool TTeskRampCache::NoseIsCurrent(int se) {
    TCNoseData* n = FCNoseData[std::size_t(se)].get();
    if (!n)
        return true;
    TTeskAraCache* main = FCacheList ? FCacheList->GetItemsId(FCCacheId[std::size_t(se)]) : nullptr;
    if (!main)
        return !n->SyuC; // a free-standing main line: its links were dropped
    return n->LinksCurrent(main->Generation(), Generation()) &&
           FMainGen[std::size_t(se)] == main->Generation();
}

bool TTeskRampCache::GetIsNoseHei(int se) {
    return IsNose() && GetCNoseData(se) && FIsNoseHei[std::size_t(se)];
}

bool TTeskRampCache::GetIsNoseOut(int se) {
    return IsNose() && GetCNoseData(se) && FIsNoseOut[std::size_t(se)];
}

std::int32_t TTeskRampCache::GetCCacheID(int se) {
    if (IsNose() && GetCNoseData(se))
        return FCCacheId[std::size_t(se)];
    return -2;
}

int TTeskRampCache::LinkCNoseData(int se, TTeskAraCache& Main) {
    if (se < 0 || se > 1 || !FCNoseData[std::size_t(se)] || !FNoseData)
        return 32 + 2 + 16 + 1;
    TCNoseData& n = *FCNoseData[std::size_t(se)];
    FCCacheId[std::size_t(se)] = Main.CacheID();
    const TTeskAR1_HDATA& h = FNoseData->AR1HDATA;
    const int a = std::max(0, h.OfkIdx), b = std::max(0, h.JsfIdx);
    const int c = h.NOSEH[se].jsfIdx, e = h.NOSEH[se].ofkidx;
    n.SyuC = Main.GetSyuData();
    n.JsfC = c == Main.GetJsfIdx() ? Main.GetJsfBlock(c) : nullptr;
    // Width blocks from the real width data: the dummy data is emptied by
    // the list's pass while a nose may still point into it.
    auto realBlock = [](TTeskAraCache& c, int idx) -> TTeskOFK_BLOCK* {
        TOfkData* d = c.GetOrgOfkData();
        return idx == c.GetOfkIdx() && d && d->ValidBlock(idx) ? d->GetBlocks(idx) : nullptr;
    };
    n.SetOfkC(realBlock(Main, e));
    n.SyuR = GetSyuData();
    n.JsfR = b == GetJsfIdx() ? GetJsfBlock(b) : nullptr;
    n.SetOfkR(realBlock(*this, a));
    // Taken after every read above, so the generations match the links.
    n.LinkGenC = Main.Generation();
    n.LinkGenR = Generation();
    FMainGen[std::size_t(se)] = Main.Generation();
    int r = 0;
    if (!n.JsfC)
        r += 32;
    if (!n.OfkC())
        r += 2;
    if (!n.JsfR)
        r += 16;
    if (!n.OfkR())
        r += 1;
    return r;
}

TCNoseData* TTeskRampCache::GetCNoseData(int se) {
    if (se < 0 || se > 1)
        return nullptr;
    const std::size_t i = std::size_t(se);
    if (FCNoseInit[i] && !NoseIsCurrent(se))
        FreeNose(se);
    if (FCNoseInit[i])
        return FCNoseData[i].get();
    // Reading the ramp record first: a first read drops both ends' noses.
    GetNoseData();
    FCNoseInit[i] = true;
    FCNoseData[i].reset();
    if (auto* l = dynamic_cast<TTeskRampCacheList*>(FCacheList))
        l->NoseChanged();
    TTeskAR1* ar1 = GetNoseData();
    if (!ar1)
        return nullptr;
    const TTeskNOSE& rec = ar1->Nose[se];
    if (!(rec.Mode1 == 0 || (rec.NoseData.TypeK & 0xF000) == 0x2000))
        return nullptr;
    const std::string syuFile = NoseSyuFile(rec);
    TTeskAraCache* main = nullptr;
    std::unique_ptr<TTeskRampCache> freeStanding;
    if (FCacheList) {
        const int idx = FCacheList->IndexOfName(syuFile, true);
        if (idx < 0)
            return nullptr;
        main = FCacheList->GetItems(idx);
    } else {
        freeStanding = std::make_unique<TTeskRampCache>(nullptr);
        freeStanding->InitAra(syuFile);
        main = freeStanding.get();
    }
    auto n = std::make_unique<TCNoseData>();
    MakeNoseOut(rec, main->GetSyuData(), GetSyuData(), n->NoseOUT);
    FIsNoseOut[i] = true;
    FCNoseData[i] = std::move(n);
    TCNoseData& nose = *FCNoseData[i];
    if (LinkCNoseData(se, *main) == 0) {
        nose.NoseH = ar1->AR1HDATA.NOSEH[se];
        nose.HeiData = ar1->NoseHei[se];
        nose.NoseBlk = ar1->NoseShp[se];
        nose.Zebra = ar1->Zebra[se];
        if (nose.NoseH.mode1 == 2 || rec.NoseData.TypeK != 0) {
            const int m = nose.HeiData.Mode;
            if (m >= 1 && m <= 3) {
                nose.MakeHeiData(true);
                FIsNoseHei[i] = true;
            }
        }
    }
    if (freeStanding) {
        // The free-standing main line dies here: drop every link into it
        // first (the results computed from it stay).
        nose.ClearMainLinks();
        FCCacheId[i] = freeStanding->CacheID();
    }
    return FCNoseData[i].get();
}

bool TTeskRampCache::GetSyuSta(double& dSta1, double& dSta2) {
    if (!TTeskAraCache::GetSyuSta(dSta1, dSta2))
        return false;
    if (IsNose()) {
        if (GetIsNoseOut(0))
            dSta1 = FCNoseData[0]->NpStaR();
        if (GetIsNoseOut(1))
            dSta2 = FCNoseData[1]->NpStaR();
    }
    return true;
}

bool TTeskRampCache::CalcStaHeightSlp(double ASta, int nFk, double dh[2], double& dSlp) {
    if (IsNose()) {
        UpdateNoseAraCache();
        for (int se = 0; se < 2; ++se) {
            if (!GetIsNoseOut(se) || !GetIsNoseHei(se))
                continue;
            TCNoseData& n = *FCNoseData[std::size_t(se)];
            if (!InNoseRange(n.BpStaR(), n.NpStaR(), ASta))
                continue;
            // No break to evaluate: the route's own answer below, so the
            // outputs are always written.
            if (nFk < 0)
                break;
            double cs = 0;
            if (!n.CalcCSta(ASta, nFk, cs))
                continue;
            TPointX p;
            double ds = 0, dc = 0, h1 = 0, h2 = 0, dd = 0, ocC = 0, ocR = 0;
            if (n.CalcStaLineCore2(cs, true, 1, nFk, p, ds, dc, h1, h2, dd, ocC, ocR, true, true)) {
                dh[0] = h1;
                dh[1] = h2;
                dSlp = ocR;
                return true;
            }
        }
    }
    return TTeskAraCache::CalcStaHeightSlp(ASta, nFk, dh, dSlp);
}

bool TTeskRampCache::CalcNoseHeightSlpHei(double ASta, int nSe, int nFk, double dh[2], double& dSlp) {
    UpdateNoseAraCache();
    if (nSe < 0 || nSe > 1)
        return false;
    TCNoseData* n = GetCNoseData(nSe);
    if (!n)
        return false;
    TPointX p;
    double ds = 0, dc = 0, h1 = 0, h2 = 0, dd = 0, ocC = 0, ocR = 0;
    if (!n->CalcStaLineCore2(ASta, true, 3, nFk, p, ds, dc, h1, h2, dd, ocC, ocR, true, true))
        return false;
    dh[0] = h1;
    dh[1] = h2;
    dSlp = ocR;
    return true;
}

double TTeskRampCache::GetNpSta1(int se) {
    TCNoseData* n = GetCNoseData(se);
    return n ? std::min(n->DAT.dNoseStaC[0], n->DAT.dNoseStaC[1]) : 0.0;
}

double TTeskRampCache::GetNpSta2(int se) {
    TCNoseData* n = GetCNoseData(se);
    return n ? std::max(n->DAT.dNoseStaC[0], n->DAT.dNoseStaC[1]) : 0.0;
}

double TTeskRampCache::GetTpSta1(int se) {
    TCNoseData* n = GetCNoseData(se);
    if (n && n->HeiData.Mode == 2)
        return std::min(n->DAT.dNoseSta[0], n->DAT.dNoseSta[1]);
    return GetNpSta1(se);
}

double TTeskRampCache::GetTpSta2(int se) {
    TCNoseData* n = GetCNoseData(se);
    if (n && n->HeiData.Mode == 2)
        return std::max(n->DAT.dNoseSta[0], n->DAT.dNoseSta[1]);
    return GetNpSta2(se);
}

// ---- height ranges of one width break --------------------------------------

void TTeskRampCache::MakeOdnHeiRange(double ssta, double esta, TStaRange& lpRange, int nArea, int nIdx) {
    TOfkData* d = GetOfkData();
    const int L = d ? d->MstFkNN(GetOfkIdx(), nArea, 0) : 0;
    int k = nIdx;
    if (nIdx == 0)
        k = L;
    else if (nIdx <= L)
        k = nIdx - 1;
    MakeOdnHeiRangeCore(k, ssta, esta, lpRange);
}

void TTeskRampCache::MakeOdnHeiRange(int OfkLNN, int nIdx, double ssta, double esta, TStaRange& lpRange) {
    int k = nIdx;
    if (nIdx == 0)
        k = OfkLNN;
    else if (nIdx <= OfkLNN)
        k = OfkLNN - nIdx;
    MakeOdnHeiRangeCore(k, ssta, esta, lpRange);
}

void TTeskRampCache::MakeOdnHeiRangeCore(int nIdx, double ssta, double esta, TStaRange& lpRange) {
    lpRange.Clear();
    lpRange.Add(ssta, esta);
    const bool inArr = nIdx >= 0 && nIdx < kNoseMaxLines;
    for (int se = 0; se < 2; ++se) {
        if (!GetIsNoseHei(se))
            continue;
        TCNoseData& n = *FCNoseData[std::size_t(se)];
        const double b1 = std::min(n.BpStaR(), n.NpStaR()), b2 = std::max(n.BpStaR(), n.NpStaR());
        if (inArr && n.DAT.HeiFlgR[nIdx]) {
            const double s = n.DAT.HeiStaR[nIdx][0], e = n.DAT.HeiStaR[nIdx][1];
            if (b1 < s - 1e-8)
                lpRange.Exclude(b1, s);
            if (b2 > e + 1e-8)
                lpRange.Exclude(e, b2);
        } else {
            lpRange.Exclude(b1, b2);
        }
    }
    auto* list = dynamic_cast<TTeskRampCacheList*>(FCacheList);
    if (!list || !inArr)
        return;
    // Copied: evaluating a nose below may rebuild the index.
    const std::vector<TTeskRampCacheList::TNoseEnd> ends = list->NosesOfMain(CacheID());
    for (const auto& end : ends) {
        auto* other = dynamic_cast<TTeskRampCache*>(list->GetItemsId(end.CacheID));
        const int se = end.SE;
        if (!other || other == this)
            continue;
        {
            if (other->GetCCacheID(se) != CacheID() || !other->GetIsNoseHei(se))
                continue;
            TCNoseData& n = *other->FCNoseData[std::size_t(se)];
            const TNoseData& D = n.DAT;
            if ((D.lrFlgC == 0 && nIdx > D.HeiIdxC2[1]) || (D.lrFlgC == 1 && nIdx < D.HeiIdxC2[0]))
                continue;
            double s = std::min(D.HeiStaC[nIdx][0], D.HeiStaC[nIdx][1]);
            double e = std::max(D.HeiStaC[nIdx][0], D.HeiStaC[nIdx][1]);
            if (D.HeiFlgC2[nIdx]) {
                if (n.HeiData.Mode != 3)
                    continue;
                const double c1 = n.BpStaC(), c2 = n.NpStaC();
                if (c1 > c2)
                    std::swap(s, e);
                if (std::fabs(c1 - s) >= kHalfStaTol)
                    lpRange.Exclude(std::min(c1, s), std::max(c1, s));
                if (std::fabs(c2 - e) >= kHalfStaTol)
                    lpRange.Exclude(std::min(c2, e), std::max(c2, e));
            } else {
                lpRange.Exclude(s, e);
            }
        }
    }
}

bool TTeskRampCache::IsDmyOfkArea(int nOfk, int lr, int nIdx, double Asta) {
    if (lr == -1 || !FIsMakeDmyOfk)
        return false;
    TOfkData* org = GetOrgOfkData();
    TOfkData* dmy = GetOfkData();
    if (!org || !dmy || org == dmy || !org->ValidBlock(nOfk) || !dmy->ValidBlock(nOfk))
        return false;
    TOfkSingleData a, b;
    MakeOfkSingleData(a, GetSyuData(), nullptr, org->GetBlocks(nOfk), Asta);
    MakeOfkSingleData(b, GetSyuData(), nullptr, dmy->GetBlocks(nOfk), Asta);
    const int s = lr ? 1 : 0;
    auto width = [&](const TOfkSingleData& r) {
        if (nIdx < 0 || nIdx >= r.Count(s))
            return 0.0;
        return nIdx == 0 ? r.fuku[s][0] : r.fuku[s][nIdx] - r.fuku[s][nIdx - 1];
    };
    return std::fabs(width(a) - width(b)) > 1e-9;
}

// ---- ramp attributes -------------------------------------------------------

void TTeskRampCache::ClearRampAttr() {
    FAttrList[0].Clear();
    FAttrList[1].Clear();
}

void TTeskRampCache::DeleteRampAttr(std::int32_t AID, std::int32_t ASE) {
    for (auto& l : FAttrList) {
        const int i = l.IndexOfID(AID, ASE);
        if (i >= 0)
            l.Delete(i);
    }
}

void TTeskRampCache::SetRampAttr() {
    if (!FCacheList || !IsNose())
        return;
    for (int se = 0; se < 2; ++se) {
        const int mi = FCacheList->indexOfID(GetCCacheID(se));
        auto* main = mi >= 0 ? dynamic_cast<TTeskRampCache*>(FCacheList->GetItems(mi)) : nullptr;
        if (!main)
            continue;
        main->DeleteRampAttr(CacheID(), se);
        if (!GetIsNoseHei(se))
            continue;
        TCNoseData& n = *FCNoseData[std::size_t(se)];
        auto a = std::make_unique<TTeskRampAttrData>();
        a->FFileName = FileName();
        a->FID = CacheID();
        a->FSE = se;
        a->FRmpDir = n.BpStaC() > n.NpStaC() ? 1 : 0;
        a->FCSta1 = n.DAT.dNoseSta[0];
        a->FCSta2 = n.DAT.dNoseSta[1];
        a->FCNpSta = a->FCTpSta = n.NpStaC();
        if (n.HeiData.Mode == 2)
            a->FCTpSta = n.HeiData.TBP;
        if (n.DAT.OreFlg) {
            a->FIsOre = true;
            a->FCOreSta = n.RmpHDat.PH3Sta;
        }
        // Stations of the main line from the nose point 40 on: the rounded
        // stations of a 2.0 pitch over the main line's alignment, marked as
        // nose stations.
        if (TTeskSYU* syu = main->GetSyuData()) {
            TCSk20SyuRound round(a->FNinSta);
            round.SyuPit().Init(2.0);
            round.SetPitMode(pmRound);
            round.SetSyu(syu);
            TSk20StaFlgs flags;
            flags.Bits = 1u << sfPit;
            round.SetStaFlgs(flags);
            const double np = n.NpStaC();
            round.MakeList(np, a->FRmpDir ? np - 40 : np + 40);
        }
        main->GetAttrList(n.NpDistC() < 0 ? 0 : 1).Add(std::move(a));
    }
}

// ---- dummy width data --------------------------------------------------------

void TTeskRampCache::DropDmyOfk() {
    FIsMakeDmyOfk = false;
    FDmyOfkData->Clear();
}

void TTeskRampCache::MakeDmyOfkData(bool bHogoInclude) {
    if (FIsMakeDmyOfk)
        return;
    TOfkData* org = GetOrgOfkData();
    if (!org || org->BlockCount() <= 0)
        return;
    FDmyOfkData->Assign(*org);
    if (!FCacheList)
        return;
    const int blk = GetOfkIdx();
    for (int i = 0; i < FCacheList->Count(); ++i) {
        auto* x = dynamic_cast<TTeskRampCache*>(FCacheList->GetItems(i));
        if (!x || !x->IsNose())
            continue;
        for (int se = 0; se < 2; ++se) {
            if (!x->GetIsNoseOut(se) || !x->GetIsNoseHei(se))
                continue;
            const bool self = x == this;
            if (!self && x->GetCCacheID(se) != CacheID())
                continue;
            TCNoseData& n = *x->FCNoseData[std::size_t(se)];
            if (self)
                NoseMakeDmyOfk(n, *FDmyOfkData, blk);
            n.CalcNoseBlockLen(GetSyuData(), *org, blk, bHogoInclude, self);
            n.AddNoseTaperToOfk(*FDmyOfkData, blk, bHogoInclude, self);
        }
    }
}

// ---- list passes ---------------------------------------------------------------

const std::vector<TTeskRampCacheList::TNoseEnd>& TTeskRampCacheList::NosesOfMain(std::int32_t MainID) {
    static const std::vector<TNoseEnd> kNone;
    if (FIndexEpoch != FNoseEpoch || FIndexCount != Count() || FIndexNum != FNum) {
        FMainIndex.clear();
        // Asking for the main line builds the nose objects, which moves the
        // epoch: the epoch is taken once all are built.
        for (int i = 0; i < Count(); ++i) {
            TTeskRampCache* c = GetItems(i);
            if (!c)
                continue;
            for (int se = 0; se < 2; ++se) {
                const std::int32_t id = c->GetCCacheID(se);
                if (id >= 0)
                    FMainIndex[id].push_back({c->CacheID(), se});
            }
        }
        FIndexEpoch = FNoseEpoch;
        FIndexCount = Count();
        FIndexNum = FNum;
    }
    auto it = FMainIndex.find(MainID);
    return it == FMainIndex.end() ? kNone : it->second;
}

void TTeskRampCacheList::updateRampAttr() {
    for (int i = 0; i < Count(); ++i)
        if (auto* c = GetItems(i))
            c->ClearRampAttr();
    for (int i = 0; i < Count(); ++i)
        if (auto* c = GetItems(i))
            c->UpdateNoseAraCache();
    for (int i = 0; i < Count(); ++i)
        if (auto* c = GetItems(i))
            c->SetRampAttr();
}

void TTeskRampCacheList::BeginMakeDmyOfk(bool bHogoInclude) {
    for (int i = 0; i < Count(); ++i)
        if (auto* c = GetItems(i))
            c->DropDmyOfk();
    for (int i = 0; i < Count(); ++i)
        if (auto* c = GetItems(i))
            c->MakeDmyOfkData(bHogoInclude);
    for (int i = 0; i < Count(); ++i)
        if (auto* c = GetItems(i))
            c->FIsMakeDmyOfk = c->FDmyOfkData->BlockCount() > 0;
}

void TTeskRampCacheList::EndMakeDmyOfk() {
    for (int i = 0; i < Count(); ++i)
        if (auto* c = GetItems(i))
            c->DropDmyOfk();
}

// ---- cross-section caches --------------------------------------------------------

void TTeskOdnCache::MakeNoseSta(TStaList& StaList) {
    StaList.Clear();
    for (int lr = 0; lr < 2; ++lr)
        CollectNoseSta(FCacheList, CacheID(), GetFkEdge(lr), StaList, false, false, 0.00001);
    StaList.Sort();
}

TTeskOdnCacheList* TTeskOdnCache::GetCacheList() const {
    return dynamic_cast<TTeskOdnCacheList*>(FCacheList);
}

TTeskOdnNrCacheList* TTeskOdnNrCache::GetCacheList() const {
    return dynamic_cast<TTeskOdnNrCacheList*>(FCacheList);
}

// ---- nose points from the ramp record ------------------------------------------

bool FindXYOnSyu(TTeskSYU* SYU, double X, double Y, TTeskXYD& Xyd) {
    Xyd = TTeskXYD{};
    if (!SYU || SYU->nn <= 0)
        return false;
    double range[2] = {SYU->ssta, SYU->esta};
    double pt[6] = {X, Y, 0, 0, 0, 0};
    TTeskXYD f{};
    double dir = 0, dist = 0;
    if (orvGeo1x(SYU, range, pt, &f) == 0) {
        nubDirectiond(2, f.xc, f.yc, X, Y, &dir, &dist);
        if (dist < 1e-8) {
            Xyd = f;
            return true;
        }
    }
    for (double sta : {SYU->ssta, SYU->esta}) {
        TTeskXYD e{};
        if (orvSyuXYD1(SYU, nullptr, sta, &e) != 0)
            continue;
        nubDirectiond(2, e.xc, e.yc, X, Y, &dir, &dist);
        if (dist < 1e-8) {
            Xyd = e;
            return true;
        }
    }
    return false;
}

namespace {

// One nose point: its record on C at a station and on R from a point (the
// point itself when it is not on R).
struct TPointOut {
    double* staC;
    double* xC;
    double* yC;
    double* staR;
    double* xR;
    double* yR;
    TTeskXYD* xydC;
    TTeskXYD* xydR;
    bool* isR;
};

void FillPoint(TTeskSYU* SyuC, TTeskSYU* SyuR, double staC, double x, double y, const TPointOut& p) {
    *p.xydC = TTeskXYD{};
    if (SyuC)
        orvSyuXYD1(SyuC, nullptr, staC, p.xydC);
    *p.isR = FindXYOnSyu(SyuR, x, y, *p.xydR);
    *p.staC = p.xydC->sta;
    *p.xC = p.xydC->xc;
    *p.yC = p.xydC->yc;
    *p.staR = p.xydR->sta;
    *p.xR = *p.isR ? p.xydR->xc : x;
    *p.yR = *p.isR ? p.xydR->yc : y;
}

} // namespace

int MakeNoseOut(const TTeskNOSE& Nose, TTeskSYU* SyuC, TTeskSYU* SyuR, TNOSE_OUT& O) {
    const TNOSE_DATA& d = Nose.NoseData;
    O = TNOSE_OUT{};
    FillPoint(
        SyuC, SyuR, d.BpSta, d.BpXD, d.BpYD,
        {&O.dBpStaC, &O.dBpXC, &O.dBpYC, &O.dBpStaR, &O.dBpXR, &O.dBpYR, &O.dBpXydC, &O.dBpXydR, &O.IsBpR});
    O.dBpVectC = O.dBpXydC.sc;
    O.dBpVectR = O.dBpXydR.sc;
    O.dBpDist = d.BpDist;
    if ((d.TypeK & 0xF000) == 0x1000) {
        O.dEpUmu = true;
        FillPoint(SyuC, SyuR, d.EpSta, d.EpXD, d.EpYD,
                  {&O.dEpStaC, &O.dEpXC, &O.dEpYC, &O.dEpStaR, &O.dEpXR, &O.dEpYR, &O.dEpXydC, &O.dEpXydR,
                   &O.IsEpR});
        O.dEpDist = d.EpDist;
        // The taper: the angle between C and R at the BP folded into
        // [0, pi/2] and the station-to-offset ratio.
        const double ds = O.dEpStaC - O.dBpStaC, dd = O.dEpDist - O.dBpDist;
        double ang = std::fabs(nubNormShiftRadd(O.dBpVectR) - nubNormShiftRadd(O.dBpVectC));
        ang = std::fabs(std::remainder(ang, 2.0 * M_PI));
        if (ang > M_PI / 2)
            ang = M_PI - ang;
        if (std::fabs(ds * dd) < 1e-8) {
            O.dBpVect1 = O.dBpVect2 = 0;
        } else {
            O.dBpVect1 = ang;
            O.dBpVect2 = std::fabs(ds / dd);
        }
        O.dBpVect3 = std::fabs(O.dBpVect1) > 1e-8 ? 1.0 / std::fabs(std::tan(O.dBpVect1)) : 0.0;
    }
    FillPoint(
        SyuC, SyuR, d.NpSta, d.NpXR, d.NpYR,
        {&O.dNpStaC, &O.dNpXC, &O.dNpYC, &O.dNpStaR, &O.dNpXR, &O.dNpYR, &O.dNpXydC, &O.dNpXydR, &O.IsNpR});
    O.dNpX = d.NpXD;
    O.dNpY = d.NpYD;
    O.dNpDistC = d.NpDistC;
    double u = 0, v = 0;
    nubXY2Lcld(2, O.dNpXydR.xc, O.dNpXydR.yc, O.dNpXydR.sc, d.NpXD, d.NpYD, &u, &v);
    O.dNpDistR = v;
    return 0;
}

} // namespace kel
