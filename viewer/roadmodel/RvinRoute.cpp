/*
 * Writes and reads a drive route in one fixed field order and decides whether two routes are the
 * same; the stream carries no field tags, so saver and loader must change together.
 */
#include "viewer/roadmodel/RvinRoute.h"

#include "viewer/roadmodel/RoadStream.h"

namespace kel {

void SaveToStreamRvinData(TStream& S, const TDriveRoute& R) {
    if (R.Points.size() > RvinMaxCount || R.StopSta.size() > RvinMaxCount)
        throw EWriteError("Rvin route " + R.Name + ": more than 32767 points or stop stations (" +
                          std::to_string(R.Points.size()) + ", " + std::to_string(R.StopSta.size()) + ")");
    WriteUString(S, R.Name);
    WriteUString(S, R.InSyuName);
    WriteUString(S, R.OutSyuName);
    WriteValue(S, R.InSyuSkhk);
    WriteValue(S, static_cast<std::int16_t>(R.Points.size()));
    for (const TPointX& p : R.Points) {
        WriteValue(S, p.dX);
        WriteValue(S, p.dY);
        WriteValue(S, p.dZ);
    }
    WriteValue(S, static_cast<std::int16_t>(R.StopSta.size()));
    for (double v : R.StopSta)
        WriteValue(S, v);
    // The ID must stay the last field: the loader takes the stream's end at this point as a
    // missing ID, so nothing else may follow a route stored without one.
    WriteValue(S, R.ID);
}

void LoadFromStreamRvinData(TStream& S, TDriveRoute& R) {
    TDriveRoute r;
    ReadUString(S, r.Name);
    ReadUString(S, r.InSyuName);
    ReadUString(S, r.OutSyuName);
    ReadValue(S, r.InSyuSkhk);
    r.Points.resize(static_cast<std::size_t>(ReadCount16(S, 24, "Rvin points")));
    for (TPointX& p : r.Points) {
        ReadValue(S, p.dX);
        ReadValue(S, p.dY);
        ReadValue(S, p.dZ);
    }
    r.StopSta.resize(static_cast<std::size_t>(ReadCount16(S, 8, "Rvin stop stations")));
    for (double& v : r.StopSta)
        ReadValue(S, v);
    if (IsStreamEnd(S))
        r.ID = -1;
    else
        ReadValue(S, r.ID);
    R = std::move(r);
}

bool IsSameRvinRoute(const TDriveRoute& A, const TDriveRoute& B) {
    if (A.Name != B.Name || A.InSyuName != B.InSyuName || A.OutSyuName != B.OutSyuName ||
        A.InSyuSkhk != B.InSyuSkhk)
        return false;
    // One unknown ID is enough for the full comparison: IDs -1 and 7 with equal points match, and
    // so do two empty point lists. With both IDs known, an empty list never matches.
    if (A.ID < 0 || B.ID < 0)
        return A.Points == B.Points;
    return A.ID == B.ID && !A.Points.empty() && !B.Points.empty() && A.Points.front() == B.Points.front() &&
           A.Points.back() == B.Points.back();
}

} // namespace kel
