#pragma once
// The stations at which a route's model is cut, each with the kind bits that
// say why it is there: range ends, element points and pitch stations on
// curves, width changes of the area, vertical points and vertical-curve
// ends, slope heads and breaks, noses and the route's extra stations.
// Stations closer than half the station tolerance are merged.
#include "viewer/roadmodel/RouteSlopes.h"

#include "core/values/StaList.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace kel {

struct TTeskSYU;
struct TTeskJSF_BLOCK;
struct TTeskOFK_AREA;
class THeiData;
class TRDRouteData;

// Kind bit values of the station lists.
enum TRDStaKind : std::uint32_t {
    skRangeEnd = 1,
    skElement = 2,
    skPitch = 4,
    skOfkLine = 8,
    skAreaStart = 32,
    skWidthChange = 64,
    skVertPoint = 128,
    skVertCurve = 256,
    skSlope = 512,
    skNose = 1024,
    skNoseAdded = 2048,
    skNamedSta = 4194304,
};

// The most stations a rounded list may be built from: a pitch that would
// give more is refused.
inline constexpr std::int64_t RoundStaMaxCount = 1000000;

// A station span (start, end).
using TRDStaSpan = std::pair<double, double>;

// What the rounding reads of a route in the plain slope mode.
struct TRDRoundStaRoute {
    const TTeskSYU* Syu = nullptr;
    // Base-alignment station to route station; empty without a base alignment.
    std::function<double(double)> BaseToRoute;
    double PlotSSta = 0, PlotESta = 0;
    bool PlotOfkPitch = false;
    bool RoadMode = true;
    double OfkPitch = 20.0;
    const TRDNoriOutline* Nori = nullptr;
    // The cut and fill lines of each side (may be nil).
    const THeiData* NoriHei_Kiri[2] = {nullptr, nullptr};
    const THeiData* NoriHei_Mori[2] = {nullptr, nullptr};
    // Each nose's range on this route as a ramp (both 0 for an empty nose).
    double NoseStaR[2][2] = {{0, 0}, {0, 0}};
    // The nose ranges of each side.
    std::vector<TRDStaSpan> NoseRange[2];
    const TStaList* AddStaList = nullptr;
};

// The station list of the plain slope mode over the requested range
// ssta..esta. EKelError, leaving the list empty, when a pitch would give
// more than RoundStaMaxCount stations.
void GetRoundSta1(const TRDRoundStaRoute& Route, TStaList& AStaList, const TTeskJSF_BLOCK* lpJsf,
                  const TTeskOFK_AREA* lpArea, bool LastArea, bool DivLine, double APitch, double ssta,
                  double esta);

// The station list of the cross-section slope model's mode, on a list that
// the shared station-list builder has filled from ssta to esta: with the
// cross-section lines, the width area and the vertical points at APitch,
// the model's stations ModelSta (kind 1), the noses, both nose-point lists
// and the route's extra stations, sorted and merged. Cleared when ssta >
// esta.
void GetRoundSta2(const TRDRoundStaRoute& Route, TStaList& AStaList, const TTeskJSF_BLOCK* lpJsf,
                  const TTeskOFK_AREA* lpArea, bool LastArea, double APitch, double ssta, double esta,
                  const std::vector<double>& ModelSta, const TStaList* NpSta0, const TStaList* NpSta1);

// What that mode reads of a route (no slope outline or lines: the model
// gives those stations).
TRDRoundStaRoute RoundStaRouteOdn(TRDRouteData& Route);

// The nominal station of physical station s: s plus the jumps of the
// station breaks at or before it.
double NominalSta(const TTeskSYU& Syu, double s);

} // namespace kel
