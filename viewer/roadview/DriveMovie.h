#pragma once
// A drive path as the movie recording and the model output see it: its
// length at a drive time, and the drive line's points.
#include "viewer/roadmodel/DriveRoute.h"
#include "viewer/roadview/DriveSight.h"
#include "viewer/roadview/ModelOutput.h"
#include "viewer/roadview/MovieOutput.h"

#include <functional>
#include <string>
#include <vector>

namespace kel {

// The interference ranges a railway movie stops at: the entries of a
// route (nullptr when none), the scene's existing-ground object names and
// the station text of the message.
struct TMovieInterference {
    std::function<TInterfereInfoList*(TRDRouteData*)> InterfereOf;
    std::vector<std::string> GenNames;
    std::function<std::string(double)> StaText;
};

class TDrivePathMovie : public IMovieDrive {
public:
    explicit TDrivePathMovie(const TDriveRouteList& path) : FPath(path) {}
    double TotalTime() const override { return FPath.FDriveTime; }
    double PathLength() const override { return FPath.FDriveLen; }
    double LengthAtTime(double t) const override { return FPath.CalcTimeLength(t); }
    // Railway movies: stills where the sight point meets a range.
    void SetInterference(TMovieInterference I) { FInterference = std::move(I); }
    // The sight point ahead of pos (the path's sight distance); the entries
    // met between the previous frame's sight station and this one (this
    // station alone on the first frame): of the earliest-starting and the
    // latest-ending entry not yet stopped at, the one the drive meets first
    // is marked stopped and the message lists the entries active at its
    // station. Nothing without interference or when nothing new is met.
    std::optional<std::string> InterferenceStop(double pos) override;
    const TInterfereIndexList& InterfereList() const noexcept { return FList; }

private:
    const TDriveRouteList& FPath;
    TMovieInterference FInterference;
    TInterfereIndexList FList;
    TRDXYD FPrev;
    bool FHavePrev = false;
};

// Every section from its start length in 1 m steps and at its end: the
// path's point there, raised by the path's eye height.
std::vector<TDriveLinePoint> DriveLinePoints(const TDriveRouteList& path);

} // namespace kel
