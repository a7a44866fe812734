/*
 * Watches a recorded drive frame by frame for interference ranges that the sight point runs into,
 * and turns a drive path into the points of its drive line. InterferenceStop expects frames in
 * drive order, because it keeps the last sight point and searches the stations between that one
 * and the present one.
 */
#include "viewer/roadview/DriveMovie.h"

namespace kel {

std::optional<std::string> TDrivePathMovie::InterferenceStop(double pos) {
    if (!FInterference.InterfereOf)
        return std::nullopt;
    TRDXYD s;
    if (!DriveSightAhead(FPath, pos, FPath.PreDriveInfo.SightDistance, s) || !s.Route)
        return std::nullopt;
    // On a change of route the interval shrinks to the present station, since stations of two
    // routes do not compare.
    const double prevSta = FHavePrev && FPrev.Route == s.Route ? FPrev.sta : s.sta;
    FPrev = s;
    FHavePrev = true;
    TInterfereInfoList* list = FInterference.InterfereOf(s.Route);
    if (!list)
        return std::nullopt;
    std::int32_t first = -1, last = -1;
    if (!CollectInterfereInRange(*list, FInterference.GenNames, prevSta, s.sta, FList, first, last))
        return std::nullopt;
    const double L1 = FPath.CalcDriveLength(*s.Route, list->GetItems(first).SSta);
    const double L2 = FPath.CalcDriveLength(*s.Route, list->GetItems(last).ESta);
    // If the first entry starts at drive length 120 and the last one ends at 90, the drive runs
    // against the stations and meets the last entry first.
    TInterfereInfo& e = list->GetItems(L2 >= L1 ? first : last);
    e.Stoped = true;
    CollectInterfereAt(*list, FInterference.GenNames, L2 >= L1 ? e.SSta : e.ESta, FList);
    if (FInterference.StaText)
        return InterfereInfoMessage(*list, FList, FInterference.StaText);
    return InterfereInfoMessage(*list, FList, [](double v) { return std::to_string(v); });
}

std::vector<TDriveLinePoint> DriveLinePoints(const TDriveRouteList& path) {
    std::vector<TDriveLineSection> sections;
    for (std::int32_t i = 0; i < path.Count(); ++i)
        sections.push_back({path.GetItems(i).FStLen, path.GetItems(i).FEdLen});
    return AddDriveLinePoints(sections, path.FEyeHeight, [&](std::size_t s, double l) {
        TRDXYD xyd;
        path.drvXyd_Idx(l, static_cast<std::int32_t>(s), xyd);
        return TDriveLinePoint{xyd.xx, xyd.yy, xyd.hh};
    });
}

} // namespace kel
