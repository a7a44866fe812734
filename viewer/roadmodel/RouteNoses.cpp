// The noses of a route: which are valid, their main lines, the station
// tests against their ranges and the interchange station dump.
#include "viewer/roadmodel/RDRouteData.h"

#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskNOSE.h"

#include "core/values/AnsiValueText.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace kel {

namespace {

// Tolerance for the station tests, and the shortest main-line range that IsInsideNoseCL accepts.
constexpr double kHalfTol = 0.5e-6;

// Inside [min, max] of the two ends, within the tolerance.
bool InsideTol(double x, double a, double b) {
    // The ends may come in either order: 80 lies inside both 50 to 100 and 100 to 50.
    return x > std::min(a, b) - kHalfTol && x < std::max(a, b) + kHalfTol;
}

void CheckNose(int i) {
    if (i < 0 || i > 1)
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(i) + ")");
}

// The length is bounded by the field, so a name that fills it without a terminating zero is not
// read past its end.
std::string SyuFileOf(const TTeskNOSE& n) {
    return FromAnsi(std::string_view(n.SyuFile, strnlen(n.SyuFile, sizeof n.SyuFile)));
}

std::string NameOf(const char16_t* p) {
    return p != nullptr ? Utf16ToUtf8(std::u16string_view(p)) : std::string();
}

} // namespace

// Raises instead of returning -1, which callers take to mean that the file is not in the parent's
// list.
std::int32_t TRDRouteData::ParentIndexOfDataFile(const TDataFileCtl*) const {
    throw EKelError("Abstract Error");
}
std::int32_t TRDRouteData::ParentIndexOfRoute(const TRDRouteData*) const {
    throw EKelError("Abstract Error");
}
TRDRouteData* TRDRouteData::ParentItem(std::int32_t) const {
    throw EKelError("Abstract Error");
}

// The height mode must be above 0, the same condition under which SetNoseStaRange fills a range.
// The index is checked first, so a bad one raises even when there is no nose data.
bool TRDRouteData::IsNoseLink(int i) const {
    CheckNose(i);
    return FNose != nullptr && FNose->Nose[i].NoseData.TypeK != 0 && FNose->NoseHei[i].Mode > 0;
}

// Looks at the AR1 header instead of TypeK, so it can hold for a nose that IsNoseLink refuses.
bool TRDRouteData::IsNoseHiki(int i) const {
    CheckNose(i);
    return FNose != nullptr && FNose->AR1HDATA.NOSEH[i].mode1 == 2 && FNose->NoseHei[i].Mode > 0;
}

bool TRDRouteData::IsNoseMode3(int i) const {
    CheckNose(i);
    return FNose != nullptr && FNose->Nose[i].NoseData.TypeK != 0 && FNose->NoseHei[i].Mode == 3;
}

// Sets the flag without testing anything. IsInsideNose reads FCNoseData[i] on the strength of this
// flag alone, so that data must be in place when the flag is true.
void TRDRouteData::SetValidNose(int i, bool v) {
    CheckNose(i);
    FValidNose[i] = v;
}

void TRDRouteData::CheckNoseData() {
    CheckNoseData([this](const TDataFileCtl* Ctl) { return ParentIndexOfDataFile(Ctl) >= 0; });
}

void TRDRouteData::CheckNoseData(const std::function<bool(const TDataFileCtl*)>& Listed) {
    // Both flags are cleared first, so each early exit or skipped nose below leaves its nose
    // invalid.
    FValidNose[0] = FValidNose[1] = false;
    if (!FNose)
        return;
    IRDProjectFiles* files = FServices != nullptr ? FServices->ProjectFiles : nullptr;
    if (files == nullptr)
        return;
    for (int i = 0; i < 2; ++i) {
        if (!IsNoseLink(i))
            continue;
        TTeskNOSE& n = FNose->Nose[i];
        TDataFileCtl* ctl = files->GetProjectFileDataCtl(SyuFileOf(n));
        if (ctl == nullptr || !Listed(ctl))
            continue;
        const std::string name = NameOf(ctl->lpName);
        // With the error code, a failed file query counts as no such file instead of raising.
        std::error_code ec;
        if (name.empty() || !std::filesystem::is_regular_file(std::filesystem::path(name), ec))
            continue;
        const AnsiString ansi = ToAnsi(name);
        // The name found in the project replaces the one in the nose record itself, and
        // NoseMainCtl later looks the file up by it. Clearing the field and copying at most its
        // size less one keeps a terminating zero.
        std::memset(n.SyuFile, 0, sizeof n.SyuFile);
        std::memcpy(n.SyuFile, ansi.view().data(),
                    std::min<std::size_t>(ansi.view().size(), sizeof n.SyuFile - 1));
        FValidNose[i] = true;
    }
}

// Looks the file up anew on each call and keeps no pointer. Null means an invalid nose, no project
// file service or a name that the service does not find.
TDataFileCtl* TRDRouteData::NoseMainCtl(int i) const {
    CheckNose(i);
    if (!FNose || !FValidNose[i])
        return nullptr;
    IRDProjectFiles* files = FServices != nullptr ? FServices->ProjectFiles : nullptr;
    return files != nullptr ? files->GetProjectFileDataCtl(SyuFileOf(FNose->Nose[i])) : nullptr;
}

// -1 covers both a nose without a main-line file and a file that is not in the parent's list.
std::int32_t TRDRouteData::GetNoseCL_Idx(int i) const {
    TDataFileCtl* ctl = NoseMainCtl(i);
    return ctl != nullptr ? ParentIndexOfDataFile(ctl) : -1;
}

TRDRouteData* TRDRouteData::GetNoseCL(int i) const {
    const std::int32_t idx = GetNoseCL_Idx(i);
    return idx < 0 ? nullptr : ParentItem(idx);
}

TNoseStaRange& TRDRouteData::GetNoseStaRange(int i) {
    CheckNose(i);
    return FNoseStaRange[i];
}

TNoseStaRangeList& TRDRouteData::GetNoseRange(int i) {
    CheckNose(i);
    return FNoseRange[i];
}

TStaList& TRDRouteData::GetNpStaList(int i) {
    CheckNose(i);
    return FNpStaList[i];
}

TIcStaList& TRDRouteData::GetIcStaList(int i) {
    CheckNose(i);
    return FIcStaList[i];
}

// Tests the nose ranges in the ramp's own stations. When both hold Sta, nose 0 is returned.
std::int32_t TRDRouteData::IsInsideNose(double Sta) const {
    for (int i = 0; i < 2; ++i) {
        if (!FValidNose[i])
            continue;
        const TNoseRange& r = FCNoseData[i]->DAT.dNoseStaR;
        if (InsideTol(Sta, r[0], r[1]))
            return i;
    }
    return -1;
}

std::int32_t TRDRouteData::IsInsideNoseCL(const TRDRouteData* CL, double Sta) const {
    if (CL == nullptr)
        return -1;
    for (int i = 0; i < 2; ++i) {
        // The main line is matched by identity, so CL must be the very object the parent's list
        // holds.
        if (!FValidNose[i] || GetNoseCL(i) != CL)
            continue;
        const TNoseRange& r = FCNoseData[i]->DAT.dNoseSta;
        // A range shorter than the tolerance is refused; otherwise one from 100 to 100 would still
        // match a station of 100.
        if (std::fabs(r[1] - r[0]) >= kHalfTol && InsideTol(Sta, r[0], r[1]))
            return i;
    }
    return -1;
}

void TRDRouteData::ClearPassCount() {
    FIcStaList[0].ClearPassCount();
    FIcStaList[1].ClearPassCount();
}

void TRDRouteData::SaveToStream_IcStaList(std::vector<std::string>& Lines) const {
    Lines.push_back(std::string(28, '-'));
    Lines.push_back("From    = " + FName);
    for (int dir = 0; dir < 2; ++dir) {
        Lines.push_back(dir == 0 ? "<順方向>" : "<逆方向>");
        const TIcStaList& l = FIcStaList[dir];
        for (std::int32_t k = 0; k < l.Count(); ++k) {
            const TIcStaRec& r = l.GetIcStaRec(k);
            Lines.push_back("Mode    = " + std::to_string(r.Mode));
            Lines.push_back("To      = " + (r.NextRoute != nullptr ? r.NextRoute->Name() : std::string()));
            // Each station is formatted with the data of its own route: FromSta with this route's
            // FSYU, ToSta with the next route's. Without a next route the name is empty and the
            // formatter gets a null pointer.
            Lines.push_back("FromSta = " + FromAnsi(StaToAnsiStr(FSYU.get(), r.dSta, 3)));
            Lines.push_back(
                "ToSta   = " +
                FromAnsi(StaToAnsiStr(r.NextRoute != nullptr ? r.NextRoute->Syu() : nullptr, r.NextCSta, 3)));
        }
    }
}

} // namespace kel
