#include "viewer/roadview/DriveSight.h"

#include <algorithm>
#include <limits>

namespace kel {

namespace {
// The path point at Target clamped to [0, length]; Inside tells whether
// Target lay on the path; a failed evaluation falls back to the end.
bool PathPointClamped(const TDriveRouteList& Path, double Target, TRDXYD& Xyd) {
    const bool inside = Target >= 0 && Target <= Path.FDriveLen;
    const double at = Path.ClampDrivePos(Target);
    bool ok = Path.drvXyd(at, Xyd);
    if (!ok)
        ok = Path.drvXyd(Path.FDriveLen, Xyd);
    Xyd.Inside = inside;
    return ok;
}
} // namespace

bool SightPointAhead(const TDriveRouteList& Path, double Pos, double Dist, TRDXYD& Xyd) {
    return PathPointClamped(Path, Pos + Dist, Xyd);
}

bool SightPointBehind(const TDriveRouteList& Path, double Pos, double Dist, TRDXYD& Xyd) {
    return PathPointClamped(Path, Pos - Dist, Xyd);
}

namespace {
bool Chord(const TDriveRouteList& Path, double BasePos, double ChordLen, TRDXYD& Xyd, bool Behind) {
    TRDXYD base;
    bool inside = false;
    const bool ok = Path.drvChord(BasePos, ChordLen, base, Xyd, inside, Behind);
    Xyd.Inside = inside;
    return ok;
}
} // namespace

bool ChordPointAhead(const TDriveRouteList& Path, double BasePos, double ChordLen, TRDXYD& Xyd) {
    return Chord(Path, BasePos, ChordLen, Xyd, false);
}
bool ChordPointBehind(const TDriveRouteList& Path, double BasePos, double ChordLen, TRDXYD& Xyd) {
    return Chord(Path, BasePos, ChordLen, Xyd, true);
}

bool DriveSightAhead(const TDriveRouteList& Path, double Pos, double Len, TRDXYD& Xyd) {
    return Path.PreDriveInfo.LengthType != 0 ? ChordPointAhead(Path, Pos, Len, Xyd)
                                             : SightPointAhead(Path, Pos, Len, Xyd);
}
bool DriveSightBehind(const TDriveRouteList& Path, double Pos, double Len, TRDXYD& Xyd) {
    return Path.PreDriveInfo.LengthType != 0 ? ChordPointBehind(Path, Pos, Len, Xyd)
                                             : SightPointBehind(Path, Pos, Len, Xyd);
}

void TInterfereIndexList::Add(std::int32_t Idx) {
    if (static_cast<std::size_t>(FCount) >= FList.size())
        FList.resize(FList.size() + 4);
    FList[static_cast<std::size_t>(FCount++)] = Idx;
}

void CollectInterfereAt(const TInterfereInfoList& Route, const std::vector<std::string>& GenNames, double Sta,
                        TInterfereIndexList& Out) {
    Out.Reset();
    for (const auto& name : GenNames) {
        const std::int32_t i = Route.InSide(name, Sta);
        if (i >= 0 && Route.GetItems(i).Enabled)
            Out.Add(i);
    }
}

bool CollectInterfereInRange(const TInterfereInfoList& Route, const std::vector<std::string>& GenNames,
                             double a, double b, TInterfereIndexList& Out, std::int32_t& First,
                             std::int32_t& Last) {
    Out.Reset();
    First = Last = -1;
    double smallestStart = std::numeric_limits<double>::max();
    double largestEnd = std::numeric_limits<double>::min();
    bool found = false;
    const double lo = std::min(a, b), hi = std::max(a, b);
    for (const auto& name : GenNames) {
        std::vector<int> hits;
        Route.InRange(name, lo, hi, hits);
        for (const int i : hits) {
            const auto& e = Route.GetItems(i);
            if (!e.Enabled)
                continue;
            Out.Add(i);
            if (e.Stoped)
                continue;
            if (!found) {
                smallestStart = e.SSta;
                largestEnd = e.ESta;
                First = Last = i;
                found = true;
                continue;
            }
            if (e.SSta < smallestStart) {
                smallestStart = e.SSta;
                First = i;
            }
            if (e.ESta > largestEnd) {
                largestEnd = e.ESta;
                Last = i;
            }
        }
    }
    return found;
}

std::string InterfereInfoMessage(const TInterfereInfoList& Route, const TInterfereIndexList& List,
                                 const std::function<std::string(double)>& StaText) {
    if (List.Count() == 0)
        return {};
    std::string s = "支障物";
    for (std::int32_t k = 0; k < List.Count(); ++k) {
        const auto& e = Route.GetItems(List[k]);
        s += "\r\n\r\n名称: " + e.GenName + "\r\nキロ程: " + StaText(e.SSta) + "～" + StaText(e.ESta);
    }
    return s;
}

} // namespace kel
