#pragma once
// Cross-section pitch marks of a route: at every marked station of each
// area (main points and the other marked stations) the cross-section
// outline across the road as a polyline, and beside it a framed label with
// the station name and, at main points, the curve data.
#include "viewer/scene/RoadModels.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kel {

class TRDRouteData;
class TStaList;
struct TTeskSYU;

// Station kinds of the area lists that carry a pitch mark.
inline constexpr std::uint32_t kStaKindMainPoint = 0x2;
inline constexpr std::uint32_t kStaKindMarked = 0x8;

enum TOfkPitchFlag : unsigned { opLines = 1, opTexts = 2 };

// What the pitch marks take of the route list and the scene.
struct TOfkPitchSource {
    // Windows colours (red in the low byte) of main-point lines, pitch
    // lines, the label frame and the label text: colour indices 0 .. 3.
    std::uint32_t SyuColor = 0x0000FF, PitchColor = 0xFFFFFF, BorderColor = 0x000000, TextColor = 0xFFFFFF;
    // The station list of an area (nullptr: none).
    std::function<const TStaList*(int Area)> StaList;
    // Where the drive path passes centre-line station Sta: plan point and
    // height; false when it does not pass it (no label). Empty: the centre
    // line at its planned height.
    std::function<bool(double Sta, double& X, double& Y, double& Z)> LabelPoint;
    // Railway routes: cant and slack of the curve at Sta as " / C=%d / S=%d"
    // (empty outside curves); empty for road routes.
    std::function<std::string(double Sta)> RailCurveText;
    // Formation height of a railway route (m) added to the label height.
    double FormationHeight = 0;
};

// The text without its decimal part when every character after the first
// "." is "0" (a text ending in "." loses the point); else unchanged.
std::string TrimZeroDecimals(const std::string& S);
// The station name of a label: 3 decimals, zeros right after "+" removed
// one at a time while the rest does not start with "0.", an all-zero
// decimal part dropped, a leading "#" removed.
std::string PitchStationText(const TTeskSYU* Syu, double Sta);
// The curve text of main point Sta ("R=", "A=", "TCL=" by element kind;
// the last matching row wins), before trimming; empty when none applies.
std::string PitchCurveText(const TTeskSYU& Syu, double Sta,
                           const std::function<std::string(double)>& RailCurve);

// Makes missing models (colours 0..3 from Source) and builds the lines
// (opLines) and/or labels (opTexts) of every area of Route. An alignment
// evaluation that fails outside a nose raises EKelError.
void MakeOfkPitch(TRDRouteData& Route, std::unique_ptr<TKel3DModel_OfkPitch>& LineModel,
                  std::unique_ptr<TKel3DModel_OfkPitch_Param>& TextModel, const TRDGetMstProc& MstGetter,
                  const TOfkPitchSource& Source, unsigned Flags);
void MakeOfkPitchLines(TRDRouteData& Route, TKel3DModel& Model, const TStaList& L);
void MakeOfkPitchTexts(TRDRouteData& Route, TKel3DModel& Model, const TStaList& L,
                       const TOfkPitchSource& Source);

} // namespace kel
