// The route settings record of a route: writing and reading it with the
// data file it names, the default settings, the comparison and the copies
// between a route and its selection entry, and routes made from Rvin points.
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/RDRouteInfo.h"
#include "viewer/roadmodel/RouteLoader.h"
#include "viewer/roadmodel/RouteRecord.h"
#include "viewer/routecache/TeskAR1.h"

#include "alignment/SorvanSolve.h"
#include "core/base/TextHelpers.h"
#include "core/values/StaText.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/Genkyou.h"
#include "engine/section/OfkData.h"
#include "platform/sys/Codec.h"
#include "platform/sys/FileErrors.h"
#include "platform/sys/KelError.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kel {

namespace {

bool SameNoseRanges(const TNoseStaRangeList& a, const TNoseStaRangeList& b) {
    if (a.Count() != b.Count())
        return false;
    for (std::int32_t i = 0; i < a.Count(); ++i) {
        const TNoseStaRangeItem &x = a.GetItems(i), &y = b.GetItems(i);
        if (x.ssta() != y.ssta() || x.esta() != y.esta() || x.Attr1() != y.Attr1() || x.Attr2() != y.Attr2())
            return false;
    }
    return true;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    return UpperCaseNarrow(a) == UpperCaseNarrow(b);
}

} // namespace

// Whole-value copies for plain fields, AssignTo or Assign for the lists.
template <class T> void CopySetting(const T& From, T& To) {
    if constexpr (requires { From.AssignTo(To); })
        From.AssignTo(To);
    else if constexpr (requires { To.Assign(From); })
        To.Assign(From);
    else
        To = From;
}

template <class Self, class Copy>
void TRDRouteData::ForEachRecordSetting(Self& Route, TRDRouteRecord& R, Copy&& C) {
    C(Route.FOfkIdx, R.OfkIdx);
    C(Route.FJsfIdx, R.JsfIdx);
    C(Route.FRailIdx, R.RailIdx);
    C(Route.FPlotGen, R.PlotGen);
    C(Route.FPlotNori, R.PlotNori);
    C(Route.FPlotOfkPitch, R.PlotOfkPitch);
    C(Route.FPlotGuard, R.PlotGuard);
    C(Route.FPlotBarrier, R.PlotBarrier);
    C(Route.FPlotSecchi, R.PlotSecchi);
    C(Route.FPlotSign, R.PlotSign);
    C(Route.FPlotRamp, R.PlotRamp);
    C(Route.FPlotBits, R.PlotBits);
    C(Route.FOfkPitch, R.OfkPitch);
    C(Route.FColorIdx, R.ColorIdx);
    C(Route.FLayerIdx, R.LayerIdx);
    C(Route.FPlotSSta, R.PlotSSta);
    C(Route.FPlotESta, R.PlotESta);
    C(Route.FDivPitch, R.DivPitch);
    C(Route.FGenLimit[0], R.GenLimit[0]);
    C(Route.FGenLimit[1], R.GenLimit[1]);
    C(Route.FDriveInfo, R.DriveInfo);
    C(*Route.FFukuData, R.FukuData);
    C(Route.FGuardData, R.GuardData);
    C(Route.FBarrierData, R.BarrierData);
    C(Route.FSecchiRows, R.SecchiData);
    C(Route.FSignRows, R.SignData);
    C(Route.FRampData, R.RampData);
    C(Route.FRailModel, R.RailModel);
    C(Route.FMakuragiModel, R.MakuragiModel);
    C(Route.FIsRvinData, R.IsRvinData);
}

TRDRouteRecord TRDRouteData::MakeRouteRecord() const {
    TRDRouteRecord R;
    R.DataFileName = FDataFile && FDataFile->lpName ? Utf16ToUtf8(FDataFile->lpName) : std::string();
    ForEachRecordSetting(*this, R, [](const auto& mine, auto& rec) { CopySetting(mine, rec); });
    R.RvinName = FName;
    R.RvinRouteData = FRvinRouteData;
    return R;
}

void TRDRouteData::ApplyRouteRecord(TRDRouteRecord& R) {
    ForEachRecordSetting(*this, R, [](auto& mine, const auto& rec) { CopySetting(rec, mine); });
    if (R.IsRvinData) {
        FName = R.RvinName;
        FRvinRouteData = R.RvinRouteData;
    }
}

void TRDRouteData::SaveToStream(TStream& S) const {
    if (!FDataFile)
        throw EWriteError("TRDRouteData : the route has no data file");
    SaveRouteRecord(S, MakeRouteRecord());
}

void TRDRouteData::SaveToStream_DriveIC(TStream& S) const {
    if (FDriveIcList) {
        FDriveIcList->SaveToStream(S);
        return;
    }
    WriteValue(S, std::int32_t{0});
}

void TRDRouteData::LoadFromStream_DriveIC(TStream& S) {
    if (FDriveIcList) {
        FDriveIcList->LoadFromStream(S);
        return;
    }
    TDriveIcList scratch(nullptr, nullptr, nullptr);
    scratch.LoadFromStream(S);
}

void TRDRouteData::LoadFromStream(TStream& S) {
    // The settings the route has stand for those a version lacks; the rows
    // start empty as loading the data file leaves them.
    TRDRouteRecord R = MakeRouteRecord();
    R.GuardData.Clear();
    R.BarrierData.Clear();
    R.SecchiData.Clear();
    R.SignData.Clear();
    R.RampData.Clear();
    R.IsRvinData = false;
    LoadRouteRecord(S, R);

    TDataFileCtl* ctl = nullptr;
    if (FServices && FServices->ProjectFiles)
        ctl = FServices->ProjectFiles->GetProjectFileDataCtl(R.DataFileName);
    bool ok = LoadFromDataFileCtl(ctl);
    // A data file the project does not find is named where it was sought.
    if (!ctl && FServices && FServices->ProjectFiles && !R.DataFileName.empty())
        FLoadErrors.push_back(FileNotReadText(FServices->ProjectFiles->SoughtFileName(R.DataFileName)));
    TFukuData fileFuku;
    FFukuData->AssignTo(fileFuku);
    if (R.Major == 2 && R.Minor >= 1 && R.IsRvinData) {
        ok = LoadFromRvinData(ctl, R.RvinRouteData, R.RvinName);
        // The host's data stands for the design files.
        if (ok)
            FLoadErrors.clear();
        FFukuData->AssignTo(fileFuku);
        // What the Rvin route sets itself wins over the stored settings.
        R.PlotSSta = FPlotSSta;
        R.PlotESta = FPlotESta;
        R.PlotSecchi = FPlotSecchi;
        R.PlotSign = FPlotSign;
        R.PlotOfkPitch = FPlotOfkPitch;
    }
    if (!ok) {
        // What did not read stays to be told.
        std::vector<std::string> errors = std::move(FLoadErrors);
        Clear();
        FLoadErrors = std::move(errors);
        FDataFile = nullptr;
        FName.clear();
        return;
    }
    const std::int32_t rails = FServices && FServices->Railway ? FServices->Railway->RailCount(*this) : 0;
    ReconcileRouteRecord(R, fileFuku, FJSF->BlockCount(), FOFK->BlockCount(), rails);
    ApplyRouteRecord(R);
    ConvNoriHei();
}

void TRDRouteData::InitData() {
    FDivPitch = 1.0;
    FGenLimit[0] = FGenLimit[1] = 40.0;
    FOfkIdx = FJsfIdx = FRailIdx = 0;
    FPlotGen = FGen->Count() > 0;
    FPlotNori = NoriMode() != TAONoriMode::onmNori || !FNori->Heads.empty();
    FPlotOfkPitch = false;
    FPlotGuard = FPlotBarrier = FPlotSecchi = true;
    const bool rails = FServices && FServices->Railway && FServices->Railway->RailCount(*this) > 0;
    SetPlotBit(pbKimen, rails);
    SetPlotBit(pbRail, rails);
    for (int b : {pbMakuragi, pbBrd, pbTnl, pbBox})
        SetPlotBit(b, true);
    SetPlotBit(pbRailData, false);
    SetPlotBit(pbCLM, false);
    FPlotSign = FPlotRamp = true;
    FOfkPitch = 20.0;
    FColorIdx = FLayerIdx = 0;
    while (FRampData.Count() < 2)
        FRampData.Add();
    // One width block and one empty object block per cross-section block:
    // the composition the load built is replaced, not appended to.
    FFukuData->Clear();
    FGuardData.Clear();
    FBarrierData.Clear();
    FSecchiRows.Clear();
    FSignRows.Clear();
    for (int b = 0; b < FOFK->BlockCount(); ++b) {
        TFukuBlock& fb = FFukuData->GetItems(FFukuData->Add());
        fb.MakeFkList(FOFK->GetBlock(b), FRoadMode);
        const int areas = FOFK->GetAreaCounts(b);
        auto addBlock = [areas](auto& level) {
            auto& blk = level.GetItems(level.Add());
            for (int a = 0; a < areas; ++a)
                blk.Add();
        };
        addBlock(FGuardData);
        addBlock(FBarrierData);
        addBlock(FSecchiRows);
        addBlock(FSignRows);
    }
    InitDriveInfo();
}

void TRDRouteData::InitDriveInfo() {
    double railKmh = 0;
    const bool hasRail =
        !FRoadMode && FServices && FServices->Railway && FServices->Railway->MaxTrainSpeed(*this, railKmh);
    kel::InitDriveInfo(FDriveInfo, FRoadMode, FSYU ? FSYU->kmh : 0, hasRail, railKmh, FPlotSSta, FPlotESta);
}

void TRDRouteData::InitPauseInfo() {
    FDriveInfo.PauseInfoList.clear();
}

void TRDRouteData::InitPauseInfo(std::int32_t Idx) {
    if (Idx < 0 || Idx >= static_cast<std::int32_t>(FDriveInfo.PauseInfoList.size()))
        throw EListError("InitPauseInfo : " + std::to_string(Idx));
    FDriveInfo.PauseInfoList[static_cast<std::size_t>(Idx)] = DefaultPauseInfo();
}

bool TRDRouteData::EqualRouteInfo(const TRDRouteInfo& Info) const {
    const TRDRouteData& o = Info;
    if (FDataFile != o.FDataFile || FPlotSSta != o.FPlotSSta || FPlotESta != o.FPlotESta ||
        FRoadMode != o.FRoadMode || FDivPitch != o.FDivPitch || FGenLimit[0] != o.FGenLimit[0] ||
        FGenLimit[1] != o.FGenLimit[1])
        return false;
    if (FOfkIdx != o.FOfkIdx || FJsfIdx != o.FJsfIdx || FRailIdx != o.FRailIdx)
        return false;
    if (FPlotGen != o.FPlotGen || FPlotNori != o.FPlotNori || FPlotGuard != o.FPlotGuard ||
        FPlotBarrier != o.FPlotBarrier || FPlotSecchi != o.FPlotSecchi || FPlotSign != o.FPlotSign ||
        FPlotRamp != o.FPlotRamp || FPlotOfkPitch != o.FPlotOfkPitch)
        return false;
    if (FOfkPitch != o.FOfkPitch || FColorIdx != o.FColorIdx || FLayerIdx != o.FLayerIdx ||
        FIsTrimGen != o.FIsTrimGen || FMakuragiModel != o.FMakuragiModel || FRailModel != o.FRailModel)
        return false;
    for (int b : {pbBrd, pbTnl, pbBox, pbRailData, pbTrolley, pbCLM})
        if (PlotBit(b) != o.PlotBit(b))
            return false;
    if (!SameTextIgnoringCase(FPlnName, o.FPlnName))
        return false;
    if (!FFukuData->Equal(*o.FFukuData) || !FGuardData.Equal(o.FGuardData) ||
        !FBarrierData.Equal(o.FBarrierData) || !FSecchiRows.Equal(o.FSecchiRows) ||
        !FSignRows.Equal(o.FSignRows) || !FRampData.Equal(o.FRampData))
        return false;
    if (!FPlotBits.Equal(o.FPlotBits))
        return false;
    if (FValidNose[0] != o.FValidNose[0] || FValidNose[1] != o.FValidNose[1])
        return false;
    if (!SameNoseRanges(FNoseRange[0], o.FNoseRange[0]) || !SameNoseRanges(FNoseRange[1], o.FNoseRange[1]))
        return false;
    return FExcludeRangeRD.Equal(o.FExcludeRangeRD) && FExcludeRangeNR.Equal(o.FExcludeRangeNR);
}

void TRDRouteData::ShareDesignData(const TRDRouteData& From) {
    FDataFile = From.FDataFile;
    FSYU = From.FSYU;
    FBaseSYU = From.FBaseSYU;
    FOFK = From.FOFK;
    FOFK_Yoyuu = From.FOFK_Yoyuu;
    FJSF = From.FJSF;
    FJBD = From.FJBD;
    FNori = From.FNori;
    FGen = From.FGen;
    FNose = From.FNose;
    FOfkOffSet = From.FOfkOffSet;
    FOfkOffset_Yoyuu = From.FOfkOffset_Yoyuu;
    FNinData = From.FNinData;
    FRail = From.FRail;
    FPlotCtl = From.FPlotCtl;
}

void TRDRouteData::DeepCopySettings(const TRDRouteData& From) {
    // The record's settings, keeping this route's drive settings and name.
    TRDRouteRecord R = From.MakeRouteRecord();
    R.DriveInfo = FDriveInfo;
    R.RvinName = FName;
    ApplyRouteRecord(R);
    FRvinRouteData = From.FRvinRouteData;
    FRoadMode = From.FRoadMode;
    FValidNose[0] = From.FValidNose[0];
    FValidNose[1] = From.FValidNose[1];
    FIsTrimGen = From.FIsTrimGen;
    FPlnName = From.FPlnName;
    FAddStaList.Assign(From.FAddStaList);
    for (int i = 0; i < 2; ++i) {
        FNoseRange[i].Assign(From.FNoseRange[i]);
        FNpStaList[i].Assign(From.FNpStaList[i]);
    }
    FNoseRangeAll.Assign(From.FNoseRangeAll);
    FClCESRange.Assign(From.FClCESRange);
    FExcludeRangeRD.Assign(From.FExcludeRangeRD);
    FExcludeRangeNR.Assign(From.FExcludeRangeNR);
}

void TRDRouteData::SaveToRouteInfo(TRDRouteInfo& Info) const {
    Info.SetShareSyu(true);
    Info.ShareDesignData(*this);
    Info.DeepCopySettings(*this);
    Info.FbNoriBoundary = FbNoriBoundary;
    Info.FName = FName;
    Info.ConvNoriHei();
}

void TRDRouteData::LoadFromRouteInfo(TRDRouteInfo& Info) {
    Info.SetShareSyu(true);
    const std::int32_t oldOfkIdx = FOfkIdx;
    const bool sameStruct = FFukuData->Equal_Struct(*Info.FFukuData);
    // The route's own design data is released by dropping its references.
    ShareDesignData(Info);
    DeepCopySettings(Info);
    if (oldOfkIdx != Info.FOfkIdx || !sameStruct)
        InitRunIdx();
    if (FIsRvinData)
        FName = Info.FName;
    else
        FName = FDataFile && FDataFile->lpText ? Utf16ToUtf8(FDataFile->lpText) : std::string();
    ConvNoriHei();
}

bool TRDRouteData::LoadFromRvinData(TDataFileCtl* ADataFile, const TDriveRoute& RouteData,
                                    const std::string& RouteName) {
    Clear();
    const std::size_t n = RouteData.Points.size();
    if (n < 2)
        return false;
    FRvinRouteData = RouteData;
    if (ADataFile)
        FDataFile = ADataFile;

    // An alignment through the points by the IP calculation.
    TTeskSYU* syu = TeskSYU_New();
    FSYU = std::shared_ptr<TTeskSYU>(syu, [](TTeskSYU* q) { TeskSYU_Free(q); });
    TTeskSYU* base = TeskSYU_New();
    FBaseSYU = std::shared_ptr<TTeskSYU>(base, [](TTeskSYU* q) { TeskSYU_Free(q); });
    syu->kmh = 0;
    syu->sokpit = 20;
    syu->nn = static_cast<std::int32_t>(n);
    syu->data = static_cast<TTeskSYU_DATA*>(std::calloc(n, sizeof(TTeskSYU_DATA)));
    if (!syu->data)
        throw std::bad_alloc();
    std::vector<TTeskKAT_DATA> ips(n);
    for (std::size_t i = 0; i < n; ++i) {
        ips[i] = TTeskKAT_DATA{};
        ips[i].curve = 3;
        ips[i].xx = RouteData.Points[i].dX;
        ips[i].yy = RouteData.Points[i].dY;
    }
    TTeskKAT kat{};
    kat.curve = 3;
    kat.mode = 2;
    kat.nn = static_cast<std::int32_t>(n);
    kat.data = ips.data();
    std::int32_t err = 0;
    orvSyu2(2, &kat, syu, &err);

    // A profile of the points' heights along their plan distances.
    FJSF->SetBlockCount(0);
    FJSF->SetBlockCount(1);
    FJSF->SetDataCount(0, static_cast<std::int32_t>(n));
    TTeskJSF_DATA* vp = FJSF->Block()[0].Data;
    double sta = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0)
            sta += std::hypot(RouteData.Points[i].dX - RouteData.Points[i - 1].dX,
                              RouteData.Points[i].dY - RouteData.Points[i - 1].dY);
        vp[i].sta = sta;
        vp[i].hyoko = RouteData.Points[i].dZ;
    }

    // Default widths, the first named after the route.
    MakeDefaultOfkData(*FOFK, RouteData.Name);
    MakeDefaultOfkData(*FOFK_Yoyuu);
    MakeFukuList();

    FIsRvinData = true;
    FName = RouteName;
    FPlotSSta = syu->ssta;
    FPlotESta = syu->esta;
    FPlotSecchi = FPlotSign = FPlotOfkPitch = false;
    return true;
}

bool TRDRouteData::IsEqualRvinData(const TDriveRoute& RouteData) const {
    return FIsRvinData && IsSameRvinRoute(FRvinRouteData, RouteData);
}

bool TRDRouteData::Modified() const {
    TMemoryStream now;
    if (FDataFile)
        SaveToStream(now);
    return now.Bytes() != FBkStream.Bytes();
}

void TRDRouteData::StoreBackup() {
    FBkStream.Clear();
    if (FDataFile)
        SaveToStream(FBkStream);
}

void TRDRouteData::DebugLog(std::vector<std::string>&) const {}

} // namespace kel
