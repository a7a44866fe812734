/*
 * Turns a chain of drive segments into grid rows, answers what each cell shows and accepts, and
 * writes choices and typed values back into the chain and its routes. EnsureStarted gives an empty
 * chain its first segment, then MakeGridIcInfo builds the rows that the cell queries index into.
 * Choose handles drop-down cells, may cut and extend the chain, and rebuilds the rows after a
 * change. Edit handles typed numbers and leaves the rows alone, since speeds, distances and
 * stations are read from the chain whenever a cell is drawn. Rows hold segment and area indexes,
 * so they must be rebuilt whenever the chain changes elsewhere.
 */
#include "viewer/dialogs/DriveIcGrid.h"

#include "viewer/dialogs/DriveSettings.h"
#include "viewer/dialogs/ViewDialogs.h"
#include "viewer/roadmodel/DriveIcList.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/scene3d/FukuInfo.h"

#include <algorithm>
#include <cmath>

namespace kel {

// Titles and widths are indexed by TGridIcCol, so their entries must stay in the order of that
// enum.
const char* const kIcGridTitles[icColCount] = {
    "",         "乗り換え順序",    "走行\\n速度",     "走行\\n方向",  "横断面区間",
    "走行幅員", "乗り換え\\n方法", "乗り換え\\n距離", "走行開始測点", "走行終了測点"};
const std::int32_t kIcGridWidths[icColCount] = {24, 160, 36, 36, 100, 90, 60, 60, 100, 100};
// The position of a name is the value stored in ConnectMode, because Choose writes the picked
// index there unchanged.
const char* const kConnectModeNames[4] = {"無処理", "直結", "旋回", "S字"};
// Indexed by a segment's Direction: 0 drives towards rising stations, 1 towards falling ones.
const char* const kDirectionNames[2] = {"順", "逆"};

std::vector<std::string> RouteLaneNames(const TRDRouteData& Route, std::int32_t Area) {
    const TFukuBlock* b = Route.CurFukuData();
    if (!b || Area < 0 || Area >= b->Count())
        return {};
    return b->GetItems(Area).Names();
}

// Each area keeps two run indexes, one per driving direction, so the same route can be driven in
// different lanes forward and in reverse.
std::int32_t RouteRunIdx(const TRDRouteData& Route, std::int32_t Area, bool Reverse) {
    const TFukuBlock* b = Route.CurFukuData();
    if (!b || Area < 0 || Area >= b->Count())
        return 0;
    const TFukuInfo& f = b->GetItems(Area);
    return Reverse ? f.RunIdxRev() : f.RunIdx();
}

void SetRouteRunIdx(TRDRouteData& Route, std::int32_t Area, bool Reverse, std::int32_t Value) {
    TFukuBlock* b = Route.CurFukuData();
    if (!b || Area < 0 || Area >= b->Count())
        return;
    TFukuInfo& f = b->GetItems(Area);
    // A lane index outside the area's lanes leaves the stored one untouched, so the lane column
    // can keep using it as an index.
    if (Value < 0 || Value >= f.Count())
        return;
    if (Reverse)
        f.SetRunIdxRev(Value);
    else
        f.SetRunIdx(Value);
}

namespace {
// Tolerance for comparing stations, so that rounding does not hide a transfer point lying exactly
// at a segment's start or end.
constexpr double kStaEps = 1e-6;

// The first N characters of a UTF-8 text.
std::string FirstChars(const std::string& S, std::size_t N) {
    std::size_t i = 0, n = 0;
    while (i < S.size() && n < N) {
        const auto c = static_cast<unsigned char>(S[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++n;
    }
    return S.substr(0, std::min(i, S.size()));
}

// Infinity and NaN are refused here, so the range clamps in Edit get finite values.
bool ParseNumber(const std::string& Text, double& v) {
    return ParseCellNumber(Text, v) && std::isfinite(v);
}
} // namespace

std::vector<std::pair<std::string, std::int32_t>>
RvinRouteChoices(TRDRouteData& PrevRoute, std::int32_t Direction, double SSta, const TRDRouteData& Route) {
    std::vector<std::pair<std::string, std::int32_t>> out;
    TIcStaList& list = PrevRoute.GetIcStaList(Direction ? 1 : 0);
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const TIcStaRec& p = list.GetIcStaRec(i);
        // Points ahead of the start in the driving direction.
        const bool ahead = Direction ? p.dSta <= SSta + kStaEps : p.dSta >= SSta - kStaEps;
        // Routes are matched by name and not by pointer, because the alternatives through an
        // intersection are separate route objects sharing one name. The index kept with each text
        // is the point's position in the full list, not among the matches.
        if (ahead && p.NextRoute && p.NextRoute->Name() == Route.Name())
            out.emplace_back(FirstChars(p.NextRoute->GetAreaName(0), 40), i);
    }
    return out;
}

void TDriveIcGrid::ClearPassCounts() {
    if (!FAllRoutes)
        return;
    for (TRDRouteData* r : FAllRoutes())
        if (r)
            r->ClearPassCount();
}

// Walks neighbouring pairs of segments and counts the point that joins them. It only adds to the
// counts, so callers run ClearPassCounts first.
void TDriveIcGrid::UpdatePassCount() {
    for (std::int32_t k = 0; k + 1 < FChain.Count(); ++k) {
        TDriveIC& seg = FChain.Getitems(k);
        TRDRouteData* next = FChain.Getitems(k + 1).Route;
        // A segment without a route marks the end of the drive, so there is no transfer into it to
        // count.
        if (!seg.Route || !next)
            break;
        TIcStaList& list = seg.Route->GetIcStaList(seg.Direction ? 1 : 0);
        // The station where the segment is left: the high end when driven forward, the low end in
        // reverse.
        const double at = seg.Direction ? seg.StStaOrg : seg.EdStaOrg;
        for (std::int32_t j = 0; j < list.Count(); ++j) {
            const TIcStaRec& p = list.GetIcStaRec(j);
            // Both the target route and the station must match, as one route may be reachable from
            // several points. Only the first match is counted.
            if (p.NextRoute == next && std::fabs(p.dSta - at) < kStaEps) {
                list.IncPassCount(j);
                break;
            }
        }
    }
}

void TDriveIcGrid::EnsureStarted(TRDRouteData& Route) {
    // A chain that already has segments is kept, so calling this again does not discard the
    // transfers chosen so far.
    if (FChain.Count() > 0)
        return;
    ClearPassCounts();
    FChain.Init(&Route, 0);
    ClearPassCounts();
}

std::vector<std::pair<std::string, std::int32_t>> TDriveIcGrid::TransferChoices(std::int32_t Seg) {
    std::vector<std::pair<std::string, std::int32_t>> out;
    if (Seg >= 0 && Seg < FChain.Count() && FChain.Getitems(Seg).Route)
        FChain.ExchangeList(Seg, out);
    // The no-transfer entry is added even when Seg has no route or is out of range, so the result
    // is never empty. CellEditable relies on this: an empty SelectList means that the row offers
    // no transfer at all.
    out.emplace_back(kIcNoTransfer, -1);
    return out;
}

// Rows follow the driving order, with one row per area of each segment. A segment without a route
// becomes a single end row and stops the walk.
void TDriveIcGrid::MakeGridIcInfo() {
    FRows.clear();
    const std::int32_t n = FChain.Count();
    for (std::int32_t i = 0; i < n; ++i) {
        const TDriveIC& it = FChain.Getitems(i);
        if (!it.Route) {
            TGridIcRowInfo r;
            r.IcIdx = i;
            r.DriveEnd = true;
            r.FirstArea = r.LastArea = true;
            // The end row offers the transfers of the last real segment, which is how a finished
            // drive can be continued from the grid.
            r.SelectList = TransferChoices(i - 1);
            FRows.push_back(std::move(r));
            break;
        }
        const bool nextIsEnd = i + 1 < n && !FChain.Getitems(i + 1).Route;
        // A following segment flagged bNose does not count as a transfer here, so the last area
        // before it gets no distance cell.
        const bool nextTransfer = i + 1 < n && FChain.Getitems(i + 1).Route && !FChain.Getitems(i + 1).bNose;
        // At least one row is made even if the area range is empty, so each segment with a route
        // stays visible and editable.
        const std::int32_t areas = std::max(it.AreaEdIdx - it.AreaStIdx + 1, 1);
        for (std::int32_t k = 0; k < areas; ++k) {
            TGridIcRowInfo r;
            r.IcIdx = i;
            r.FirstRoute = i == 0;
            r.LastRoute = i == n - 1 || nextIsEnd;
            r.FirstArea = k == 0;
            r.LastArea = k == areas - 1;
            r.bExchangeLen = !r.LastArea || nextTransfer;
            // A reverse segment lists its areas from the high end down. With AreaStIdx 2 and
            // AreaEdIdx 4 the rows get areas 4, 3, 2 and offsets 2, 1, 0. The offset counts from
            // AreaStIdx in both directions because it indexes ConnectInfo.
            r.AreaIdx = it.Direction == 1 ? it.AreaEdIdx - k : it.AreaStIdx + k;
            r.AreaOffsetIdx = r.AreaIdx - it.AreaStIdx;
            if (it.Route->IsRvinData()) {
                // The lane column chooses among the intersection's routes
                // of this name that the previous segment reaches.
                r.Rvin = true;
                // Stays -1 when no listed route is the one being driven, so any choice in the lane
                // column then counts as a change.
                r.RunIdx = -1;
                if (i > 0 && FChain.Getitems(i - 1).Route) {
                    const TDriveIC& p = FChain.Getitems(i - 1);
                    for (const auto& [name, point] : RvinRouteChoices(
                             *p.Route, p.Direction, p.Direction ? p.EdStaOrg : p.StStaOrg, *it.Route)) {
                        // The list holds every route of that name; the pointer comparison finds
                        // the one the chain really uses. The size is read before the push, so it
                        // is the index this name is about to get.
                        if (p.Route->GetIcStaList(p.Direction ? 1 : 0).GetIcStaRec(point).NextRoute ==
                            it.Route)
                            r.RunIdx = static_cast<std::int32_t>(r.FkNames.size());
                        r.FkNames.push_back(name);
                        // Pushed together with the name, so one index serves both lists when
                        // Choose turns a picked name into a transfer point.
                        r.FkPoints.push_back(point);
                    }
                }
            } else {
                r.RunIdx = RouteRunIdx(*it.Route, r.AreaIdx, it.Direction == 1);
                r.FkNames = RouteLaneNames(*it.Route, r.AreaIdx);
            }
            if (k == 0 && i > 0)
                r.SelectList = TransferChoices(i - 1);
            FRows.push_back(std::move(r));
        }
    }
}

TRDRouteData* TDriveIcGrid::RouteOfRow(std::int32_t Row) const {
    if (Row < 0 || Row >= RowCount())
        return nullptr;
    return FChain.Getitems(FRows[static_cast<std::size_t>(Row)].IcIdx).Route;
}

std::string TDriveIcGrid::CellText(std::int32_t Col, std::int32_t Row) const {
    if (Row < 0 || Row >= RowCount())
        return {};
    const TGridIcRowInfo& r = FRows[static_cast<std::size_t>(Row)];
    // Number and name are answered before the DriveEnd test because the end row shows them too.
    // The columns after that test dereference the segment's route, which the end row lacks.
    if (Col == icColNo)
        return r.FirstArea ? std::to_string(r.IcIdx + 1) : std::string();
    if (Col == icColName)
        return r.FirstArea ? FChain.GetNames(r.IcIdx) : std::string();
    if (r.DriveEnd)
        return {};
    const TDriveIC& it = FChain.Getitems(r.IcIdx);
    const TRDRouteData& route = *it.Route;
    const auto sta = [&](double s) { return StationText ? StationText(route, s) : FormatFixed(s, 6); };
    switch (Col) {
    case icColKmh:
        return r.FirstArea ? FormatFixed(const_cast<TRDRouteData&>(route).DriveInfo()->Kmh, 0)
                           : std::string();
    case icColDir:
        return r.FirstArea ? kDirectionNames[it.Direction == 1 ? 1 : 0] : std::string();
    case icColArea:
        return r.Rvin ? std::string() : route.GetAreaName(r.AreaIdx);
    case icColLane:
        // An intersection segment shows its area name in the lane column, where the alternatives
        // are chosen, and leaves the area column blank.
        if (r.Rvin)
            return route.GetAreaName(r.AreaIdx);
        return r.RunIdx >= 0 && r.RunIdx < static_cast<std::int32_t>(r.FkNames.size())
                   ? r.FkNames[static_cast<std::size_t>(r.RunIdx)]
                   : std::string();
    case icColMethod: {
        // The very last row of the drive leads nowhere, so it has no connection method.
        if ((r.LastRoute && r.LastArea) || r.Rvin)
            return {};
        const auto off = static_cast<std::size_t>(r.AreaOffsetIdx);
        if (off >= it.ConnectInfo.size())
            return {};
        const std::int32_t m = it.ConnectInfo[off].ConnectMode;
        // A stored mode outside 0..3 is shown as entry 1, so a mode of 7 reads as 直結.
        return kConnectModeNames[m >= 0 && m <= 3 ? m : 1];
    }
    case icColLen: {
        const auto off = static_cast<std::size_t>(r.AreaOffsetIdx);
        return r.bExchangeLen && off < it.ConnectInfo.size() ? FormatFixed(it.ConnectInfo[off].ConnectLen, 3)
                                                             : std::string();
    }
    case icColSta:
        // Stations are shown in driving order: a reverse segment with StSta 100 and EdSta 300
        // starts at 300 and ends at 100.
        return r.FirstArea ? sta(it.Direction == 1 ? it.EdSta : it.StSta) : std::string();
    case icColEnd:
        return r.FirstArea ? sta(it.Direction == 1 ? it.StSta : it.EdSta) : std::string();
    default:
        return {};
    }
}

bool TDriveIcGrid::CellEditable(std::int32_t Col, std::int32_t Row) const {
    if (Row < 0 || Row >= RowCount())
        return false;
    const TGridIcRowInfo& r = FRows[static_cast<std::size_t>(Row)];
    if (Col == icColName)
        return !r.SelectList.empty();
    if (r.DriveEnd)
        return false;
    switch (Col) {
    case icColKmh:
    case icColDir:
        return r.FirstArea;
    case icColLane:
        return !r.FkNames.empty();
    case icColMethod:
        return !(r.LastRoute && r.LastArea) && !r.Rvin;
    case icColLen:
        return r.bExchangeLen;
    case icColSta:
        // Only the outer ends of the drive can be typed. Both cells sit in the segment's first
        // row, so the end station is edited there even when the last segment has several areas.
        return r.FirstArea && r.FirstRoute;
    case icColEnd:
        return r.FirstArea && r.LastRoute;
    default:
        return false;
    }
}

bool TDriveIcGrid::CellBlue(std::int32_t Col, std::int32_t Row) const {
    if (Col == icColName)
        return Row == 0;
    if (Col == icColArea)
        return true;
    if (Col == icColSta || Col == icColEnd)
        return !CellEditable(Col, Row);
    return false;
}

std::vector<std::string> TDriveIcGrid::CellChoices(std::int32_t Col, std::int32_t Row) const {
    // CellEditable also checks the row range, so FRows can be indexed below. The order of the
    // returned texts matters, because Choose takes a position in this list.
    if (!CellEditable(Col, Row))
        return {};
    const TGridIcRowInfo& r = FRows[static_cast<std::size_t>(Row)];
    std::vector<std::string> out;
    switch (Col) {
    case icColName:
        for (const auto& [text, idx] : r.SelectList)
            out.push_back(text);
        break;
    case icColDir:
        out.assign(std::begin(kDirectionNames), std::end(kDirectionNames));
        break;
    case icColLane:
        out = r.FkNames;
        break;
    case icColMethod:
        out.assign(std::begin(kConnectModeNames), std::end(kConnectModeNames));
        break;
    default:
        break;
    }
    return out;
}

// Replaces the transfer into segment Seg: the chain is cut there, the pass counts are made again
// for what remains, and the previous segment is extended through the chosen point.
bool TDriveIcGrid::ChooseTransfer(std::int32_t Seg, std::int32_t PointIdx) {
    const std::int32_t prev = Seg - 1;
    if (prev < 0 || prev >= FChain.Count() || !FChain.Getitems(prev).Route)
        return false;
    FChain.Delete(Seg);
    // The counts must be cleared after the cut and before counting, or the removed transfers would
    // stay marked and the kept ones would count twice.
    ClearPassCounts();
    UpdatePassCount();
    TDriveIC& p = FChain.Getitems(prev);
    if (PointIdx < 0) {
        // No transfer: the previous segment runs to its route's end.
        FChain.Update(prev, TIcRouteInfo{});
        return true;
    }
    TIcRouteInfo info;
    const double start = p.Direction == 0 ? p.StStaOrg : p.EdStaOrg;
    // If the point yields no next route, only the areas are refreshed. The result is still true,
    // because the chain has already been cut and the rows must be rebuilt.
    if (FChain.MakeNextInfo(p.Route, PointIdx, start, p.Direction, p.bNose, &p, info) && info.NextRoute)
        FChain.Update(prev, info);
    else
        FChain.UpdateArea();
    return true;
}

bool TDriveIcGrid::Choose(std::int32_t Col, std::int32_t Row, std::int32_t Index) {
    const std::vector<std::string> choices = CellChoices(Col, Row);
    // Columns without a drop-down give an empty choice list, so every index is refused here, as is
    // any choice in a cell that takes no input.
    if (Index < 0 || Index >= static_cast<std::int32_t>(choices.size()))
        return false;
    // Copied, so the row stays valid whatever happens to FRows, which MakeGridIcInfo clears.
    const TGridIcRowInfo r = FRows[static_cast<std::size_t>(Row)];
    bool changed = false;
    switch (Col) {
    case icColName:
        if (Row == 0)
            return false;
        changed = ChooseTransfer(r.IcIdx, r.SelectList[static_cast<std::size_t>(Index)].second);
        break;
    case icColDir: {
        TDriveIC& it = FChain.Getitems(r.IcIdx);
        if (Index == it.Direction)
            return false;
        if (r.IcIdx == 0) {
            // The whole chain restarts from its first route.
            TRDRouteData* first = it.Route;
            ClearPassCounts();
            // The route pointer was read beforehand, since the segment it came from belongs to the
            // chain being restarted.
            FChain.Init(first, Index);
            changed = true;
            break;
        }
        // The segment is entered again at the same station, driven the other way.
        TIcRouteInfo info;
        info.NextRoute = it.Route;
        // The entry station of the present direction: a forward segment over 100..300 was entered
        // at 100, so it is entered again at 100 and driven in reverse from there.
        info.NextCSta = it.Direction == 0 ? it.StStaOrg : it.EdStaOrg;
        info.FB = Index;
        const std::int32_t prev = r.IcIdx - 1;
        // The transfer record is filled in before this call because it reads from the segment
        // being removed.
        FChain.Delete(r.IcIdx);
        ClearPassCounts();
        UpdatePassCount();
        FChain.Update(prev, info);
        changed = true;
        break;
    }
    case icColLane: {
        if (r.Rvin) {
            // Another route of the intersection: the transfer into this
            // segment is made again through the chosen route's point.
            if (Index == r.RunIdx)
                return false;
            changed = ChooseTransfer(r.IcIdx, r.FkPoints[static_cast<std::size_t>(Index)]);
            break;
        }
        TDriveIC& it = FChain.Getitems(r.IcIdx);
        SetRouteRunIdx(*it.Route, r.AreaIdx, it.Direction == 1, Index);
        changed = true;
        break;
    }
    case icColMethod: {
        TDriveIC& it = FChain.Getitems(r.IcIdx);
        const auto off = static_cast<std::size_t>(r.AreaOffsetIdx);
        if (off >= it.ConnectInfo.size() || it.ConnectInfo[off].ConnectMode == Index)
            return false;
        it.ConnectInfo[off].ConnectMode = Index;
        changed = true;
        break;
    }
    default:
        return false;
    }
    // The rows cache lane indexes and transfer lists, so they would be stale without a rebuild.
    if (changed)
        MakeGridIcInfo();
    return changed;
}

bool TDriveIcGrid::Edit(std::int32_t Col, std::int32_t Row, const std::string& Text) {
    if (!CellEditable(Col, Row))
        return false;
    double v = 0;
    if (!ParseNumber(Text, v))
        return false;
    const TGridIcRowInfo& r = FRows[static_cast<std::size_t>(Row)];
    TDriveIC& it = FChain.Getitems(r.IcIdx);
    switch (Col) {
    case icColKmh: {
        TDriveInfo& d = *it.Route->DriveInfo();
        // Clamping comes before the comparison, so a text that rounds to the present speed counts
        // as no change: 60.4 typed over 60 returns false.
        const double k = ClampKmh(v);
        if (k == d.Kmh)
            return false;
        d.Kmh = k;
        return true;
    }
    case icColLen: {
        const auto off = static_cast<std::size_t>(r.AreaOffsetIdx);
        if (off >= it.ConnectInfo.size())
            return false;
        const double len = ClampTransferLen(v);
        if (len == it.ConnectInfo[off].ConnectLen)
            return false;
        it.ConnectInfo[off].ConnectLen = len;
        return true;
    }
    case icColSta:
    case icColEnd: {
        // The station stays within the segment's original extent. The bounds are ordered with min
        // and max because std::clamp needs the lower one first.
        const double s =
            std::clamp(v, std::min(it.StStaOrg, it.EdStaOrg), std::max(it.StStaOrg, it.EdStaOrg));
        // Works on copies so that the result can be compared with the stored stations. In reverse
        // the start column changes EdSta and the end column StSta.
        double st = it.StSta, ed = it.EdSta;
        // Start and end in the driving direction.
        const bool startSide = (Col == icColSta) == (it.Direction == 0);
        (startSide ? st : ed) = s;
        // Typing one end past the other swaps them and keeps StSta the lower: for 100..300 driven
        // forward, a start of 400 gives 300..400.
        if (st > ed)
            std::swap(st, ed);
        if (st == it.StSta && ed == it.EdSta)
            return false;
        it.StSta = st;
        it.EdSta = ed;
        return true;
    }
    default:
        return false;
    }
}

} // namespace kel
