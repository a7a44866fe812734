#include "viewer/roadmodel/RDRouteData.h"

#include "viewer/roadmodel/RoadModelServices.h"

#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskNOSE.h"

#include "core/base/AppPaths.h"
#include "core/base/Stream.h"
#include "engine/rail/RailList.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JbdData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/roaddata/NinData.h"
#include "engine/section/Genkyou.h"
#include "engine/section/OfkData.h"

namespace kel {

void TRawRowData::SaveToStream(TStream& S) const {
    if (!Bytes.empty())
        S.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
}

void TRawRowData::LoadFromStream(TStream& S) {
    Bytes = ReadRestOfStream(S);
}

TRDRouteData::TRDRouteData()
    : FOFK(std::make_unique<TOfkData>()), FOFK_Yoyuu(std::make_unique<TOfkData>()),
      FOfkOffSet(std::make_unique<TOfkData>()), FOfkOffset_Yoyuu(std::make_unique<TOfkData>()),
      FJSF(std::make_unique<TJsfData>()),
      FFukuData(std::make_unique<TFukuData>()), FCNoseData{std::make_unique<TCNoseData>(),
                                                           std::make_unique<TCNoseData>()},
      FGen(std::make_shared<TGenkyou>()), FNinData(std::make_shared<TNinData>()),
      FJBD(std::make_shared<TJBDData>()), FNori(std::make_shared<TRDNoriOutline>()) {
    FPlotBits.SetSize(512);
    for (int b : {pbKimen, pbRail, pbMakuragi, pbBrd, pbTnl, pbBox})
        FPlotBits.SetBit(b, true);
    FRoadMode = !IsHostAcad();
}

TRDRouteData::~TRDRouteData() {
    // The slope services and the readers key what they keep by the route.
    if (FServices && FServices->Slopes)
        FServices->Slopes->Forget(*this);
    if (FServices && FServices->Readers)
        FServices->Readers->Forget(*this);
}

void TRDRouteData::SetRail(std::unique_ptr<TRailList> ARail) {
    FRail = std::move(ARail);
}

TRailData* TRDRouteData::CurRailData() const {
    if (!FRail || FRailIdx < 0 || FRailIdx >= FRail->Count())
        return nullptr;
    return &FRail->GetItem(FRailIdx);
}

namespace {

// Design data still shared with a selection entry is left to the entry:
// the route takes a fresh object instead of emptying the shared one.
template <class T> void Detach(std::shared_ptr<T>& p) {
    if (p.use_count() > 1)
        p = std::make_shared<T>();
}

} // namespace

void TRDRouteData::Clear() {
    Detach(FOFK);
    Detach(FOFK_Yoyuu);
    Detach(FJSF);
    Detach(FGen);
    Detach(FNori);
    Detach(FJBD);
    Detach(FNinData);
    Detach(FOfkOffSet);
    Detach(FOfkOffset_Yoyuu);
    FDataFile = nullptr;
    FName.clear();
    FSYU.reset();
    FBaseSYU.reset();
    // A selection entry sharing the tracks keeps them.
    FRail.reset();
    FSecchiData.Clear();
    FSignData.Clear();
    FOFK->SetBlockCount(0);
    FOFK_Yoyuu->SetBlockCount(0);
    FJSF->SetBlockCount(0);
    FOfkIdx = FJsfIdx = FRailIdx = 0;
    FNose.reset();
    for (auto& n : FCNoseData)
        n->Clear();
    FValidNose[0] = FValidNose[1] = false;
    ClearXydCache();
    for (int i = 0; i < 2; ++i) {
        FNoseRange[i].Clear();
        FNpStaList[i].Clear();
        FIcStaList[i].Clear();
    }
    FNoseRangeAll.Clear();
    FAddStaList.Clear();
    FClCESRange.Clear();
    FreeNoriHei();
    // ==== loading from the data files
    FBaseSYU.reset();
    FGen->Clear();
    FNori->Clear();
    FJBD->Clear();
    FGuardData.Clear();
    FBarrierData.Clear();
    FSecchiRows.Clear();
    FSignRows.Clear();
    FRampData.Clear();
    FLoadErrors.clear();
    // ==== end of loading from the data files
}

int TRDRouteData::FkKindToIdx(int kind) {
    switch (kind) {
    case 1:
        return 0;
    case 16:
    case 19:
        return 1;
    case 17:
        return 2;
    case 18:
        return 3;
    case 32:
        return 4;
    case 48:
        return 5;
    case 64:
        return 6;
    default:
        return 7;
    }
}

} // namespace kel
