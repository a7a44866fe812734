/*
 * Builds and keeps the chain of route stretches a drive passes through, moving from one route to
 * the next at transfer points. Init adds the start route, and Update then follows each found point
 * to its next route, working out the new driving direction, until no further route turns up. An
 * item with a null route is a terminator: area counting, route checks and saving stop there.
 * Operations that change the chain finish by refreshing the width-area indices, which depend on
 * each item's stations. Saved chains hold route indices rather than pointers, so the two index
 * callbacks must agree between saving and loading.
 */
#include "viewer/roadmodel/DriveIcList.h"

#include "viewer/roadmodel/RoadStream.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <algorithm>

namespace kel {

namespace {
// Tolerance for comparing stations with area starts: a start at 100.0000004 still counts as
// reached at station 100.
constexpr double kHalfEps = 0.5e-6;
}

TIcRouteInfo IcStaRecToRouteInfo(const TIcStaRec& r) {
    TIcRouteInfo i;
    i.NextRoute = r.NextRoute;
    i.CSta = r.dSta;
    i.NextCSta = r.NextCSta;
    i.bNose = r.Mode == 0 || r.Mode == 1;
    i.bOnRamp = (r.Kinds & icOnRamp) != 0;
    i.FB = r.NextDirect;
    return i;
}

// The first item of a chain was not entered from another route, so it carries the bare name
// without a nose or foot suffix.
std::string TDriveIcList::ItemText(TRDRouteData* R, bool bNose, bool first) const {
    std::string s = R && FRoutes ? FRoutes->Name(*R) : std::string();
    if (!first)
        s += bNose ? kIcNose : kIcFoot;
    return s;
}

// A negative NextIdx means search for the next point in the driving direction; otherwise NextIdx
// is an index into the route's list for that direction. NextRoute is cleared first, so a null
// there tells callers that the chain ends, and they go by it rather than by the return value.
bool TDriveIcList::MakeNextInfo(TRDRouteData* CurRoute, std::int32_t NextIdx, double cSta,
                                std::int32_t Direction, bool bNose, TDriveIC* lpRec, TIcRouteInfo& NextInfo) {
    NextInfo.NextRoute = nullptr;
    TIcStaList* list = CurRoute && FRoutes ? FRoutes->IcStaList(*CurRoute, Direction ? 1 : 0) : nullptr;
    std::int32_t idx = NextIdx;
    // The search starts one unit ahead, at 101 forward or 99 in reverse for cSta 100, which leaves
    // a point at cSta itself behind.
    if (idx < 0 && list)
        idx = Direction == 0 ? list->FindIc(cSta + 1) : list->FindIcRev(cSta - 1);
    // A point outside the list (also a given one) is not found.
    const bool found = list && idx >= 0 && idx < list->Count();
    double pointSta = 0;
    if (found) {
        list->IncPassCount(idx);
        NextInfo = IcStaRecToRouteInfo(list->GetIcStaRec(idx));
        pointSta = NextInfo.CSta;
    }
    const double ps = CurRoute && FRoutes ? FRoutes->PlotSSta(*CurRoute) : 0.0;
    const double pe = CurRoute && FRoutes ? FRoutes->PlotESta(*CurRoute) : 0.0;
    // The low station goes in s and the high one in e for both directions, so a reverse drive
    // begins at e. With a plot range of 0 to 500, going forward from 120 to a point at 300 gives
    // 120 to 300, and without a point 120 to 500.
    double s, e;
    if (Direction == 0)
        s = cSta, e = found ? pointSta : pe;
    else
        s = found ? pointSta : ps, e = cSta;
    s = std::max(s, ps);
    e = std::min(e, pe);
    if (lpRec) {
        lpRec->Route = CurRoute;
        lpRec->Direction = Direction;
        lpRec->bNose = bNose;
        lpRec->AreaStIdx = lpRec->AreaEdIdx = 0;
        lpRec->StStaOrg = lpRec->StSta = s;
        lpRec->EdStaOrg = lpRec->EdSta = e;
    }
    return found;
}

// A null route appends the terminator and leaves NextInfo untouched. Otherwise NextInfo receives
// the transfer that leads on from the new item.
std::int32_t TDriveIcList::Add(TRDRouteData* CurRoute, double cSta, std::int32_t Direction, bool bNose,
                               TIcRouteInfo& NextInfo) {
    TDriveIC rec;
    if (!CurRoute) {
        FList.emplace_back(kIcNoTransfer, rec);
        return Count() - 1;
    }
    MakeNextInfo(CurRoute, -1, cSta, Direction, bNose, &rec, NextInfo);
    FList.emplace_back(ItemText(CurRoute, bNose, FList.empty()), rec);
    UpdateArea();
    return Count() - 1;
}

// A drive starts at the low end of the plot range going forward and at the high end in reverse. If
// the first route has no onward transfer, it stays the only item and no terminator is added.
void TDriveIcList::Init(TRDRouteData* CurRoute, std::int32_t ADirection) {
    Clear();
    if (!CurRoute || !FRoutes)
        return;
    const double sta = ADirection == 0 ? FRoutes->PlotSSta(*CurRoute) : FRoutes->PlotESta(*CurRoute);
    TIcRouteInfo info;
    Add(CurRoute, sta, ADirection, false, info);
    if (info.NextRoute)
        Update(0, info);
}

// New items go to the end of the list, so anything after ItemIdx should be removed with Delete
// before calling this.
void TDriveIcList::Update(std::int32_t ItemIdx, TIcRouteInfo NextInfo) {
    TDriveIC& item = Getitems(ItemIdx);
    if (!NextInfo.NextRoute) {
        // With no onward route the item is stretched to the end of the plot range it drives
        // towards: the low end in reverse, the high end forward.
        if (item.Route && FRoutes) {
            if (item.Direction == 1)
                item.StSta = item.StStaOrg = FRoutes->PlotSSta(*item.Route);
            else
                item.EdSta = item.EdStaOrg = FRoutes->PlotESta(*item.Route);
        }
        TIcRouteInfo none;
        Add(nullptr, 0, 0, false, none);
        return;
    }
    // Copied out because Add appends to FList, which can reallocate and leave item dangling.
    TRDRouteData* cur = item.Route;
    std::int32_t dir = item.Direction;
    // Every step uses up one transfer point: the loop ends.
    while (NextInfo.NextRoute) {
        std::int32_t nd = NextInfo.FB;
        // At a nose the direction flips only if the same-side test holds. Leaving a ramp, the test
        // asks the current route about nose 1 - dir; entering one, it asks the next route about
        // nose FB. Away from noses FB is the direction itself.
        if (NextInfo.bNose) {
            const int i = 1 - dir;
            const bool same = NextInfo.bOnRamp
                                  ? (cur && FRoutes && FRoutes->NoseSameSide(*cur, i))
                                  : (FRoutes && FRoutes->NoseSameSide(*NextInfo.NextRoute, NextInfo.FB));
            nd = same ? i : dir;
        }
        // Saved before the call because Add overwrites NextInfo with the following transfer.
        TRDRouteData* next = NextInfo.NextRoute;
        const double nsta = NextInfo.NextCSta;
        const bool nose = NextInfo.bNose;
        Add(next, nsta, nd, nose, NextInfo);
        cur = next;
        dir = nd;
    }
    UpdateArea();
}

// Removes stIdx and everything behind it, since later items depend on the earlier ones; a negative
// index empties the list.
void TDriveIcList::Delete(std::int32_t stIdx) {
    while (Count() > std::max(stIdx, 0))
        FList.pop_back();
    UpdateArea();
}

// Gives the first match or -1; a null R finds the terminator.
std::int32_t TDriveIcList::IndexOfRoute(const TRDRouteData* R) const {
    for (std::int32_t i = 0; i < Count(); ++i)
        if (FList[static_cast<std::size_t>(i)].second.Route == R)
            return i;
    return -1;
}

void TDriveIcList::UpdateArea() {
    FDriveAreaCount = 0;
    bool counting = true;
    for (auto& [text, it] : FList) {
        if (!it.Route) {
            counting = false;
            break;
        }
        const std::vector<double> starts = FRoutes ? FRoutes->AreaStarts(*it.Route) : std::vector<double>{};
        // A route without width areas still counts as one area.
        const std::int32_t n = std::max<std::int32_t>(static_cast<std::int32_t>(starts.size()), 1);
        // Picks the last area starting at or before the station. With starts 0, 100 and 250, a
        // stretch from 120 to 300 covers areas 1 to 2 and adds 2 to the count.
        const auto lastAt = [&](double sta, std::int32_t none) {
            std::int32_t r = none;
            for (std::int32_t a = 0; a < static_cast<std::int32_t>(starts.size()); ++a)
                if (starts[static_cast<std::size_t>(a)] <= sta + kHalfEps)
                    r = a;
            return r;
        };
        it.AreaStIdx = lastAt(it.StStaOrg, 0);
        it.AreaEdIdx = lastAt(it.EdStaOrg, n - 1);
        if (it.AreaStIdx > it.AreaEdIdx)
            std::swap(it.AreaStIdx, it.AreaEdIdx);
        // One connection per covered area; existing entries keep their position, and the swap
        // above keeps the size positive.
        it.ConnectInfo.resize(static_cast<std::size_t>(it.AreaEdIdx - it.AreaStIdx + 1));
        if (counting)
            FDriveAreaCount += it.AreaEdIdx - it.AreaStIdx + 1;
    }
}

void TDriveIcList::CheckUseRoute() {
    for (auto& [text, it] : FList) {
        if (!it.Route)
            break;
        // One route that can no longer be indexed discards the whole chain. The loop must stop
        // right after Clear, which removes the elements being walked.
        if (!GetObjIndexProc || GetObjIndexProc(it.Route) < 0) {
            Clear();
            break;
        }
    }
    UpdateArea();
}

// Collects the transfer points ahead in driving order, paired with their list index. Points with
// the same text appear once, keeping the one met first.
void TDriveIcList::ExchangeList(std::int32_t nIdx, std::vector<std::pair<std::string, std::int32_t>>& AList) {
    TDriveIC& it = Getitems(nIdx);
    TIcStaList* list = it.Route && FRoutes ? FRoutes->IcStaList(*it.Route, it.Direction ? 1 : 0) : nullptr;
    if (!list)
        return;
    const auto add = [&](std::int32_t i) {
        const TIcStaRec& r = list->GetIcStaRec(i);
        std::string s = r.NextRoute && FRoutes ? FRoutes->Name(*r.NextRoute) : std::string();
        s += r.Mode <= 1 ? kIcNose : (r.Mode == 2 ? kIcFoot : kIcCross);
        if (std::none_of(AList.begin(), AList.end(), [&](const auto& e) { return e.first == s; }))
            AList.emplace_back(s, i);
    };
    if (it.Direction == 1) {
        for (std::int32_t i = list->FindIcRev(it.EdSta); i >= 0; --i)
            add(i);
    } else {
        for (std::int32_t i = list->FindIc(it.StStaOrg); i < list->Count(); ++i)
            add(i);
    }
}

// The count includes the terminator, which is written as a bare -1 and ends the data. Field order
// and sizes must match LoadFromStream.
void TDriveIcList::SaveToStream(TStream& S) const {
    WriteValue(S, Count());
    for (const auto& [text, it] : FList) {
        if (!it.Route) {
            WriteValue(S, std::int32_t{-1});
            return;
        }
        WriteValue(S, GetObjIndexProc ? GetObjIndexProc(it.Route) : std::int32_t{-1});
        WriteValue(S, it.AreaStIdx);
        WriteValue(S, it.AreaEdIdx);
        WriteValue(S, it.Direction);
        WriteValue(S, static_cast<std::uint8_t>(it.bNose ? 1 : 0));
        for (double v : {it.StStaOrg, it.EdStaOrg, it.StSta, it.EdSta})
            WriteValue(S, v);
        WriteValue(S, static_cast<std::int32_t>(it.ConnectInfo.size()));
        for (const TIcConnect& c : it.ConnectInfo) {
            WriteValue(S, c.ConnectMode);
            WriteValue(S, c.ConnectLen);
        }
    }
}

void TDriveIcList::LoadFromStream(TStream& S) {
    // Built aside and moved into FList at the end, so a read that throws leaves the current chain
    // as it was.
    std::vector<std::pair<std::string, TDriveIC>> fresh;
    const std::int32_t count = ReadCount32(S, 4, "TDriveIcList");
    for (std::int32_t k = 0; k < count; ++k) {
        std::int32_t idx = 0;
        ReadValue(S, idx);
        if (idx < 0) {
            if (!fresh.empty())
                fresh.emplace_back(kIcNoTransfer, TDriveIC{});
            break;
        }
        TDriveIC it;
        // A route that cannot be resolved still has its remaining fields read, which keeps the
        // stream position right for the next record.
        it.Route = GetItemProc ? GetItemProc(idx) : nullptr;
        ReadValue(S, it.AreaStIdx);
        ReadValue(S, it.AreaEdIdx);
        ReadValue(S, it.Direction);
        std::uint8_t nose = 0;
        ReadValue(S, nose);
        it.bNose = nose != 0;
        ReadValue(S, it.StStaOrg);
        ReadValue(S, it.EdStaOrg);
        ReadValue(S, it.StSta);
        ReadValue(S, it.EdSta);
        const std::int32_t n = ReadCount32(S, 12, "TDriveIcList connections");
        it.ConnectInfo.resize(static_cast<std::size_t>(n));
        for (TIcConnect& c : it.ConnectInfo) {
            ReadValue(S, c.ConnectMode);
            ReadValue(S, c.ConnectLen);
        }
        fresh.emplace_back(std::string(), std::move(it));
    }
    // A missing route ends the chain: the first clears it, a later one
    // becomes the terminator.
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        TDriveIC& it = fresh[i].second;
        if (fresh[i].first == kIcNoTransfer && !it.Route) {
            fresh.resize(i + 1);
            break;
        }
        if (!it.Route || !FRoutes || !FRoutes->HasAlignment(*it.Route)) {
            if (i == 0) {
                fresh.clear();
            } else {
                fresh[i] = {kIcNoTransfer, TDriveIC{}};
                fresh.resize(i + 1);
            }
            break;
        }
        fresh[i].first = ItemText(it.Route, it.bNose, false);
    }
    FList = std::move(fresh);
    // Area indices are worked out again from the loaded stations, replacing the stored ones if the
    // width areas have changed.
    UpdateArea();
}

} // namespace kel
