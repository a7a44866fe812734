#include "viewer/roadmodel/RouteLoader.h"

#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/routecache/TeskAR1.h"

#include "core/base/AppPaths.h"
#include "core/values/StaText.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/JbdData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/roaddata/NinData.h"
#include "engine/roaddata/OfkHeiList.h"
#include "engine/section/OfkRecords.h"
#include "platform/sys/Codec.h"
#include "platform/sys/FileErrors.h"
#include "platform/win/FileSystem.h"

#include "core/base/TextHelpers.h"
#include "engine/section/Genkyou.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkMst.h"
#include "platform/sys/KelError.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kel {

namespace {

constexpr double kGenPitch = 5.0;
constexpr double kGenSame = 1e-5;
constexpr double kGenSpread = 1e-6;

bool Densifiable(const TGenKyou_Data& sec) {
    if (sec.statype() < 0 || sec.Data(0).Count() < 2)
        return false;
    const auto& p = sec.Data(0).Points();
    return std::isfinite(p.front().Hanare) && std::isfinite(p.back().Hanare);
}

// Points the line would get, counted before anything is changed.
double DensifyCount(const TGenkyou_Ore& line) {
    const double first = line.Points().front().Hanare, last = line.Points().back().Hanare;
    const double m0 = std::ceil(first / kGenPitch) * kGenPitch;
    return last > m0 ? std::ceil((last - m0) / kGenPitch) : 0.0;
}

void DensifyLine(TGenkyou_Ore& line) {
    const std::vector<TM4_OP3_OreData> src = line.Points();
    const double first = src.front().Hanare, last = src.back().Hanare;
    std::vector<TM4_OP3_OreData> out;
    out.reserve(src.size() + static_cast<std::size_t>(DensifyCount(line)));
    std::size_t i = 0;
    for (double k = std::ceil(first / kGenPitch);; k += 1) {
        const double m = k * kGenPitch;
        if (!(m < last))
            break;
        while (i < src.size() && src[i].Hanare < m)
            out.push_back(src[i++]);
        const bool nearBefore = !out.empty() && std::fabs(out.back().Hanare - m) < kGenSame;
        const bool nearAfter = i < src.size() && std::fabs(src[i].Hanare - m) < kGenSame;
        if (nearBefore || nearAfter || out.empty() || i >= src.size())
            continue;
        const TM4_OP3_OreData& a = out.back();
        const TM4_OP3_OreData& b = src[i];
        const double w = b.Hanare - a.Hanare;
        const double h = w != 0 ? a.Hyoukou + (b.Hyoukou - a.Hyoukou) * (m - a.Hanare) / w : a.Hyoukou;
        out.push_back({m, h});
    }
    while (i < src.size())
        out.push_back(src[i++]);
    // Points closer than 1e-5 to the last distinct one are spread apart.
    std::size_t j = 0;
    for (std::size_t n = 1; n < out.size(); ++n) {
        if (std::fabs(out[n].Hanare - out[j].Hanare) < kGenSame)
            out[n].Hanare = out[j].Hanare + static_cast<double>(n - j) * kGenSpread;
        else
            j = n;
    }
    line.Points() = std::move(out);
}

} // namespace

void DensifyGround(TGenkyou& Gen) {
    for (int s = 0; s < Gen.Count(); ++s) {
        const TGenKyou_Data& sec = Gen.Getdata(s);
        if (Densifiable(sec) && DensifyCount(sec.Data(0)) > static_cast<double>(GroundDensifyMaxPoints)) {
            char buf[200];
            std::snprintf(buf, sizeof buf,
                          "DensifyGround : the ground line at %.3f would get more than %lld points",
                          sec.sta(), static_cast<long long>(GroundDensifyMaxPoints));
            throw EKelError(buf);
        }
    }
    for (int s = 0; s < Gen.Count(); ++s) {
        TGenKyou_Data& sec = Gen.Getdata(s);
        if (Densifiable(sec))
            DensifyLine(sec.Data(0));
    }
}

void MakeDefaultOfkData(TOfkData& Ofk, const std::string& Name) {
    Ofk.SetBlockCount(0);
    Ofk.SetBlockCount(1);
    Ofk.SetAreaCounts(0, 1);
    TOfkMstData mst;
    mst.SetBlockCount(1);
    TTeskOFK_MST_BLOCK& m = mst.GetData(0);
    std::memset(m.DanName, 0, sizeof m.DanName);
    StrPLCopyAnsi(m.DanName, sizeof m.DanName, Name, 39);
    m.cl = 0;
    Ofk.ChangeOfkMst(0, 0, m, false);
}

namespace {

std::shared_ptr<TTeskSYU> OwnSyu(TTeskSYU* p) {
    return std::shared_ptr<TTeskSYU>(p, [](TTeskSYU* q) { TeskSYU_Free(q); });
}

std::string FileNameOf(const TDataFileCtl& Ctl) {
    return Ctl.lpName ? Utf16ToUtf8(Ctl.lpName) : std::string();
}

// Trailing components of the protection kind, counted from the outermost
// inwards, get width 0 at every station of the area.
void ZeroTrailingHogo(TOfkData& Ofk) {
    for (int b = 0; b < Ofk.BlockCount(); ++b)
        for (int a = 0; a < Ofk.GetAreaCounts(b); ++a) {
            const TTeskOFK_AREA* area = Ofk.GetAreaPtr(b, a);
            if (!area || !area->FK.MstBlk)
                continue;
            for (int lr = 0; lr < 2; ++lr) {
                const TTeskOFK_MST_DATA& m = area->FK.MstBlk->DATA[lr];
                for (int k = m.nl - 1; k >= 0 && m.AWRTP && m.AWRTP[k] == AWRTP_HG; --k)
                    for (int r = 0; r < area->FK.nn; ++r)
                        Ofk.SetFK_DD(b, a, r, lr, k, 0.0);
            }
        }
}

} // namespace

bool TRDRouteData::LoadFromDataFileCtl(TDataFileCtl* ADataFileCtl) {
    Clear();
    if (!ADataFileCtl)
        return false;
    FDataFile = ADataFileCtl;
    FName = ADataFileCtl->lpText ? Utf16ToUtf8(ADataFileCtl->lpText) : std::string();
    const std::string name = FileNameOf(*ADataFileCtl);
    const TRDRouteServices none;
    const TRDRouteServices& sv = FServices ? *FServices : none;

    // A design file that did not read is named for the user: one that is
    // there but cannot be read, and one the route needs that is missing.
    const auto unread = [this, &name](const char* ext, bool needed) {
        const std::string file = win::ChangeFileExt(name, ext);
        if (needed || win::FileExists(file) || win::DirectoryExists(file))
            FLoadErrors.push_back(FileNotReadText(file));
    };

    // A reader that raises on a damaged file answers false here: the file
    // is named, not the settings file whose route was being read.
    const auto reads = [](auto&& Read) {
        try {
            return static_cast<bool>(Read());
        } catch (const EKelError&) {
            return false;
        }
    };

    // The alignment.
    TTeskSYU* syu = nullptr;
    if (!TeskSYU_ReadFile(name, syu) || !syu || syu->nn <= 0 || !syu->data) {
        TeskSYU_Free(syu);
        Clear();
        // A record whose file is gone (a moved project) is named where the
        // project sought the file last.
        std::string ara = win::ChangeFileExt(name, ".ARA");
        if (!win::FileExists(ara) && sv.ProjectFiles)
            ara = sv.ProjectFiles->SoughtFileName(ara);
        FLoadErrors.push_back(FileNotReadText(ara));
        return false;
    }
    FSYU = OwnSyu(syu);
    FPlotSSta = FSYU->ssta;
    FPlotESta = FSYU->esta;
    FBaseSYU.reset();
    std::string baseFile;
    if (sv.Railway && sv.Railway->RailBaseFile(name, baseFile)) {
        TTeskSYU* base = nullptr;
        if (TeskSYU_ReadFile(baseFile, base) && base)
            FBaseSYU = OwnSyu(base);
        else
            TeskSYU_Free(base);
    }

    // Road or railway line.
    const bool W = TOfkData::Exists(name);
    const bool R = sv.Railway && sv.Railway->RailFilesExist(name);
    FRoadMode = IsHostAcad() ? (W && !R) : !R;

    // a. Ramp record.
    FValidNose[0] = FValidNose[1] = false;
    if (FSYU->inputflg == 5) {
        std::unique_ptr<TTeskAR1> ar1;
        if (ReadAR1File(name, ar1) && ar1)
            FNose = std::move(ar1);
        else
            unread(".AR1", true);
    }
    // b. Widths.
    if (!FOFK->LoadFromFile(name)) {
        unread(".AWR", FRoadMode);
        MakeDefaultOfkData(*FOFK);
        MakeDefaultOfkData(*FOFK_Yoyuu);
    } else if (!FOFK_Yoyuu->LoadFromFile(name)) {
        FOFK->AssignTo(*FOFK_Yoyuu);
    }
    // c, d. Railway sections and drawing data.
    if (sv.Railway)
        sv.Railway->LoadRailData(*this, name);
    // e. Profile.
    if (FBaseSYU) {
        if (!reads([&] { return FJSF->LoadFromFile(baseFile); }))
            FJSF->SetBlockCount(0);
    } else if (reads([&] { return FJSF->LoadFromFile(name); })) {
        for (int b = 0; b < FJSF->BlockCount(); ++b)
            FJSF->Block()[b].flg = 0;
    } else {
        unread(".AHR", true);
        FJSF->SetBlockCount(0);
    }
    // f. Named stations.
    if (!reads([&] { return FNinData->LoadFromFile(name); }))
        FNinData->clear();
    // g. Ground and slopes.
    if (!reads([&] { return FGen->LoadFromFile(name, true); })) {
        unread(".AGN", false);
        FGen->SetCount(0);
    }
    FGen->Optimize(false);
    FGen->PurgeData();
    if (!sv.Slopes || !sv.Slopes->LoadSlopes(*this, name, *FNori)) {
        if (sv.Slopes)
            unread(".ANR", false);
        FNori->Clear();
    }
    FPlotCtl.reset();
    // h, i. Structures and borings.
    if (sv.Readers)
        sv.Readers->LoadStructures(*this, name);
    if (!reads([&] { return FJBD->LoadFromFile(name); }))
        FJBD->Clear();
    // j. Cross-section slope model, only in the plan mode of a road.
    LoadOdnData(name);
    // k. 3D slope settings, always reset.
    if (sv.Readers)
        sv.Readers->LoadNorimen3D(*this, name, GetACOperation() == TACOperation::acoPlan3D && FRoadMode);
    // l. Clearance envelopes.
    if (sv.Readers)
        sv.Readers->LoadClearances(*this, name);
    // m. Slope margins in structures; a railway line's widths from its section.
    if (sv.Slopes)
        sv.Slopes->ClearMarginsInStructures(*this);
    if (!FRoadMode) {
        TOfkData rail;
        if (!sv.Railway || !sv.Railway->MakeRailOfkBlock(*this, rail))
            MakeDefaultOfkData(rail);
        rail.AssignTo(*FOFK);
        rail.AssignTo(*FOFK_Yoyuu);
        FOfkIdx = 0;
    }

    // Existing ground every 5 m; a line too long for it leaves the ground empty.
    try {
        DensifyGround(*FGen);
    } catch (const EKelError& e) {
        FLoadErrors.push_back(e.what());
        FGen->SetCount(0);
    }
    InitOffsetOfk();
    MakeFukuList();
    ConvNoriHei();
    return true;
}

void TRDRouteData::LoadOdnData(const std::string& FileName) {
    if (GetACOperation() != TACOperation::acoPlan || !FRoadMode || !FServices || !FServices->Readers)
        return;
    bool hogo = true;
    if (FServices->Readers->LoadOdnData(*this, FileName, FPlnName, hogo) && !hogo) {
        ZeroTrailingHogo(*FOFK);
        ZeroTrailingHogo(*FOFK_Yoyuu);
    }
}

void TRDRouteData::SetPlnName(const std::string& s) {
    if (UpperCaseNarrow(s) == UpperCaseNarrow(FPlnName))
        return;
    FPlnName = s;
    if (FSYU && FDataFile)
        LoadOdnData(FileNameOf(*FDataFile));
}

void TRDRouteData::MakeFukuList() {
    TFukuData fresh;
    for (int b = 0; b < FOFK->BlockCount(); ++b) {
        TFukuBlock& blk = fresh.GetItems(fresh.Add());
        blk.MakeFkList(FOFK->GetBlock(b), FRoadMode);
        blk.InitRunIdx(FRoadMode);
    }
    if (!fresh.Equal_Struct(*FFukuData))
        fresh.AssignTo(*FFukuData);
}

void TRDRouteData::InitRunIdx() {
    for (int b = 0; b < FFukuData->Count(); ++b)
        FFukuData->GetItems(b).InitRunIdx(FRoadMode);
}

TRDMakeModelInfo TRDRouteData::GetMakeModelInfo(int AreaIdx) const {
    TRDMakeModelInfo info;
    info.OfkIdx = FOfkIdx;
    info.AreaIdx = AreaIdx;
    info.JsfIdx = FJsfIdx;
    info.lpJsf = CurJsfBlock();
    info.lpOfk = CurOfkBlock();
    if (!info.lpOfk)
        return info;
    info.OfkCount = info.lpOfk->nn;
    info.lpOfkY = CurOfkYoyuuBlock();
    auto areaOf = [AreaIdx](TTeskOFK_BLOCK* b) -> TTeskOFK_AREA* {
        return b && b->AREA && AreaIdx >= 0 && AreaIdx < b->nn ? b->AREA + AreaIdx : nullptr;
    };
    info.lpOfkArea = areaOf(info.lpOfk);
    info.lpOfkAreaY = areaOf(info.lpOfkY);
    info.OfkHei = MakeHeiDataFromOfk(FSYU.get(), info.lpOfk, AreaIdx);
    if (info.lpOfkY)
        info.OfkHeiY = MakeHeiDataFromOfk(FSYU.get(), info.lpOfkY, AreaIdx);
    for (int lr = 0; lr < 2; ++lr) {
        if (info.lpOfkArea && info.lpOfkArea->FK.MstBlk)
            info.FkMst[lr] = info.lpOfkArea->FK.MstBlk->DATA[lr];
        if (info.lpOfkAreaY && info.lpOfkAreaY->FK.MstBlk)
            info.FkMstY[lr] = info.lpOfkAreaY->FK.MstBlk->DATA[lr];
    }
    if (FSYU && info.lpOfkArea)
        OfkAreaStaRange(*FSYU, *info.lpOfk, AreaIdx, info.StaArea);
    return info;
}

void TRDRouteData::FreeMakeModelInfo(TRDMakeModelInfo& Info) {
    Info.OfkHei.reset();
    Info.OfkHeiY.reset();
}

void TRDRouteData::ClearExcludeRange() {
    FExcludeRangeRD.Clear();
    FExcludeRangeNR.Clear();
}

void TRDRouteData::AddExcludeRange(int AKind, const TStaRange* ARange) {
    if (!ARange || ARange->Count() == 0 || (AKind != 0 && AKind != 1))
        return;
    TStaRange& dst = AKind == 0 ? FExcludeRangeRD : FExcludeRangeNR;
    for (int i = 0; i < ARange->Count(); ++i) {
        const TStaRangeItem& it = ARange->Items(i);
        dst.Add(it.ssta(), it.esta(), it.Attr1(), it.Attr2());
    }
}

void TRDRouteData::AddPauseData(const TDrivePauseInfo& Info) {
    FDriveInfo.PauseInfoList.push_back(Info);
}

void TRDRouteData::SetOfkIdx(std::int32_t v) {
    if (v == FOfkIdx)
        return;
    FOfkIdx = v;
    ConvNoriHei();
}

int TRDRouteData::AreaCount() {
    if (!FFukuData)
        return 0;
    if (FOfkIdx >= FFukuData->Count())
        SetOfkIdx(0);
    if (FOfkIdx < 0 || FOfkIdx >= FFukuData->Count())
        return 0;
    return FFukuData->GetItems(FOfkIdx).Count();
}

} // namespace kel
