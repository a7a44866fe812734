/*
 * Picks the data of a route that is in force and hands it out as borrowed pointers. The selected
 * cross-section and profile indexes become block pointers, null when an index names no block.
 * Cross-section blocks come from the plain offset lines or from nose-adjusted copies, as one
 * shared flag decides; InitOffsetOfk renews the copies and clears the flag before route linking
 * adjusts them again. Slope data goes out per side, or as a table whose items point back into the
 * route. A side or nose index other than 0 or 1 raises EListError.
 */
#include "viewer/roadmodel/RouteBlocks.h"

#include "viewer/roadmodel/RDRouteData.h"

#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskNOSE.h"

#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <cstring>

namespace kel {

bool TRDNoriEdgeItem::IsValidHei() const {
    return FHei != nullptr && FHei->BlockCount() > 0 && FHei->GetDataCounts(0) > 0;
}

bool TRDNoriEdgeItem::IsValidJsf() const {
    // The block count has to be tested before Block()[0] is read, as an empty profile has no first
    // block.
    return FJsf != nullptr && FJsf->BlockCount() > 0 && FJsf->Block()[0].nn > 0;
}

bool TRDNoriEdgeItem::GetData(THeiData* Hei, TJsfData* Jsf) const {
    if (!IsValid())
        return false;
    // An item's own object may be passed in; it already holds the data and is left as it is.
    if (Hei != nullptr && Hei != FHei)
        Hei->Assign(*FHei);
    if (Jsf != nullptr && Jsf != FJsf)
        Jsf->Assign(FJsf->Memory());
    return true;
}

TRDNoriEdgeItem& TRDNoriEdgeTbl::GetItems(int km, int lr) {
    if (km < 0 || km > 1 || lr < 0 || lr > 1)
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(km) + ", " +
                         std::to_string(lr) + ")");
    return FItems[km][lr];
}

const TRDNoriEdgeItem& TRDNoriEdgeTbl::GetItems(int km, int lr) const {
    // Casting const away is harmless here: the other overload only checks the indexes and returns
    // a reference.
    return const_cast<TRDNoriEdgeTbl*>(this)->GetItems(km, lr);
}

// ---- selected blocks of a route

TTeskOFK_BLOCK* TRDRouteData::CurOfkBlock() const {
    const TOfkData& d = FIsAdjustNoseBlkOffset ? *FOfkOffSet : *FOFK;
    return d.ValidBlock(FOfkIdx) ? d.GetBlocks(FOfkIdx) : nullptr;
}

TTeskOFK_BLOCK* TRDRouteData::CurOfkYoyuuBlock() const {
    const TOfkData& d = FIsAdjustNoseBlkOffset ? *FOfkOffset_Yoyuu : *FOFK_Yoyuu;
    // An index past the blocks of the data in force is no block either.
    return d.ValidBlock(FOfkIdx) ? d.GetBlocks(FOfkIdx) : nullptr;
}

TTeskJSF_BLOCK* TRDRouteData::CurJsfBlock() const {
    // With 3 blocks the indexes 0 to 2 are accepted; -1 and 3 give null.
    if (FJsfIdx < 0 || FJsfIdx >= FJSF->BlockCount())
        return nullptr;
    return FJSF->Block() + FJsfIdx;
}

TFukuBlock* TRDRouteData::CurFukuData() const {
    // The cross-section index selects here too, so these blocks have to stay in step with the
    // cross-section blocks.
    if (FOfkIdx < 0 || FOfkIdx >= FFukuData->Count())
        return nullptr;
    return &FFukuData->GetItems(FOfkIdx);
}

double TRDRouteData::GetGenLimit(int lr) const {
    if (lr < 0 || lr > 1)
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(lr) + ")");
    return FGenLimit[lr];
}

void TRDRouteData::SetGenLimit(int lr, double v) {
    if (lr < 0 || lr > 1)
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(lr) + ")");
    FGenLimit[lr] = v;
}

std::string TRDRouteData::GetAreaName(int AreaIdx) const {
    const TTeskOFK_BLOCK* b = CurOfkBlock();
    if (b == nullptr || b->AREA == nullptr || AreaIdx < 0 || AreaIdx >= b->nn)
        return std::string();
    // The stored name is code-page bytes; callers show UTF-8.
    const char* c = b->AREA[AreaIdx].Comment;
    // strnlen stops at the field's size, because a name that fills the field need not end in a
    // zero byte.
    return FromAnsi(std::string_view(c, strnlen(c, sizeof(b->AREA[AreaIdx].Comment))));
}

void TRDRouteData::InitOffsetOfk() {
    // CheckNoseDataList calls this before it links the noses, so each run widens fresh copies and
    // not the result of the run before.
    FOfkOffSet->Assign(*FOFK);
    FOfkOffset_Yoyuu->Assign(*FOFK_Yoyuu);
    FIsAdjustNoseBlkOffset = false;
}

std::int32_t TRDRouteData::FukuIdxToOfkIdx(std::int32_t Block, std::int32_t Area, std::int32_t k) const {
    // Stays 0 when the block or area does not exist; the index is then still converted, with a
    // count of 0.
    std::int32_t nL = 0;
    if (Block >= 0 && Block < FFukuData->Count()) {
        const TFukuBlock& fb = FFukuData->GetItems(Block);
        if (Area >= 0 && Area < fb.Count())
            nL = fb.GetItems(Area).Lnn();
    }
    // The qualifier is needed: inside the class the plain name finds this three-argument member
    // and hides the free function.
    return kel::FukuIdxToOfkIdx(nL, k);
}

static THeiData* SideHei(const std::unique_ptr<THeiData> (&a)[2], int lr) {
    if (lr < 0 || lr > 1)
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(lr) + ")");
    return a[lr].get();
}

static TJsfData* SideJsf(const std::unique_ptr<TJsfData> (&a)[2], int lr) {
    if (lr < 0 || lr > 1)
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(lr) + ")");
    return a[lr].get();
}

THeiData* TRDRouteData::GetNoriEdge(int lr) const {
    return SideHei(FNoriEdge, lr);
}
THeiData* TRDRouteData::GetNoriEdge2(int lr) const {
    return SideHei(FNoriEdge2, lr);
}
THeiData* TRDRouteData::GetNoriHei_Kiri(int lr) const {
    return SideHei(FNoriHei_Kiri, lr);
}
THeiData* TRDRouteData::GetNoriHei_Mori(int lr) const {
    return SideHei(FNoriHei_Mori, lr);
}
TJsfData* TRDRouteData::GetNoriJsf_Kiri(int lr) const {
    return SideJsf(FNoriJsf_Kiri, lr);
}
TJsfData* TRDRouteData::GetNoriJsf_Mori(int lr) const {
    return SideJsf(FNoriJsf_Mori, lr);
}

// The items only borrow the route's objects, so the table must not outlive them. A side without
// data is stored as null and makes its item invalid.
void TRDRouteData::FillNoriEdgeTbl(TRDNoriEdgeTbl& Tbl) const {
    for (int lr = 0; lr < 2; ++lr) {
        Tbl.GetItems(0, lr).SetData(GetNoriHei_Kiri(lr), GetNoriJsf_Kiri(lr));
        Tbl.GetItems(1, lr).SetData(GetNoriHei_Mori(lr), GetNoriJsf_Mori(lr));
    }
}

// ---- ramp record and noses

void TRDRouteData::SetNose(std::unique_ptr<TTeskAR1> p) {
    // Ownership passes to the route, which lets go of its former record; pointers taken from that
    // one must not be kept.
    FNose = std::move(p);
}

TCNoseData& TRDRouteData::GetCNoseData(int i) const {
    if (i < 0 || i > 1)
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(i) + ")");
    return *FCNoseData[i];
}

// ---- slope mode and switches

TAONoriMode TRDRouteData::NoriMode() const {
    return NoriModeOf(GetACOperation(), FPlnName);
}

bool TRDRouteData::IsHogoExclude() const {
    // In the other slope modes the answer is false before the settings are asked.
    if (NoriMode() != TAONoriMode::onmOdnNr)
        return false;
    // Without the earthwork settings the protection counts as included.
    return FServices != nullptr && FServices->Earthwork != nullptr &&
           !FServices->Earthwork->IsHogoInclude(*this);
}

} // namespace kel
