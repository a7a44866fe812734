#pragma once
// The build of one route's 3D models. A table holds every build step in
// its fixed order (route steps, then the steps of each area, then the
// steps of each formation-level item of a railway route), each row with
// its gate over the route's switches and the road or railway mode, the
// model class the driver creates for it on first need and the prefix of
// its failure line. A step is a separate unit plugged into its row; a row
// without a step builds nothing. The driver runs the rows, keeps going
// when a step fails, and raises all failures together at the end.
#include "platform/sys/KelError.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

class TRDRoute;
class TStaList;
class TKel3DModel;
class TThreadPool;
class TDwaDelaunay;
class TPolylineList;
class TMakePolyline;
struct TRDMakeModelInfo;

// The rows of the table, in the order they run.
enum class TRouteBuildStepId : int {
    MakeGen,       // existing ground
    MakeRamp,      // ramp nose surface
    MakeNose,      // nose blocks
    MakeZebra,     // zebra markings
    OfkPitch,      // cross-section pitch lines and labels
    MakeRomen,     // per area: road surface
    MakeKimen,     // per area: formation level of a railway route
    MakeWhiteLine, // per area: white lines
    MakeNori,      // per area: slopes
    MakeBarrier,   // per area: noise barriers
    MakeGuard,     // per area: guardrails
    MakeSecchi,    // per area: installed objects
    MakeSign,      // per area: signs
    MakeBrd,       // per area: bridges
    MakeTnl,       // per area: tunnels
    MakeCLM,       // per area: clearance envelopes
    MakeBox,       // per area: box culverts
    MakeRail,      // per formation-level item: rails
    MakeMakuragi,  // per formation-level item: sleepers and concrete bed
    MakeRailData,  // per formation-level item: rail data
    Count
};
inline constexpr int kRouteBuildStepCount = static_cast<int>(TRouteBuildStepId::Count);

enum class TRouteBuildPhase : std::uint8_t { Route, Area, Rail };

// The fields of a formation-level item the build reads.
struct TRailTrackItem {
    double SSta = 0, ESta = 0; // station range of the item
    double TrackW1 = 0, TrackW2 = 0;
    std::int32_t TrackType = 0; // 0 single track, 1 double track
};

// Which pitch-mark models a pitch step makes: lines, labels or both.
inline constexpr int kOfkPitchLines = 1;
inline constexpr int kOfkPitchLabels = 2;

class TRouteBuildDriver;

// What a step is given. The driver fills the fields of its phase: Area,
// Info and StaList for area rows; StaList, RailItem, Track1 and Track2
// for railway rows.
struct TRouteBuildContext {
    TRDRoute& Route;
    TRouteBuildDriver& Driver;
    bool RoadMode = true; // the mode the build was asked for
    int AreaCount = 0;    // areas of the route's current cross-section block
    int Area = -1;        // the area of an area row, -1 otherwise
    TRDMakeModelInfo* Info = nullptr;
    TStaList* StaList = nullptr;
    const TRailTrackItem* RailItem = nullptr;
    double Track1 = 0, Track2 = 0;
    int OfkPitchItems = kOfkPitchLines | kOfkPitchLabels;
    // The model the driver made (or found) for the row; null for rows
    // whose step makes its own. Model2 is the concrete bed of the sleeper row.
    TKel3DModel* Model = nullptr;
    TKel3DModel* Model2 = nullptr;
};

// A step: builds into the route's models; raises std::exception (ours
// derive from EKelError) to report a failure of its own.
using TRouteBuildStep = std::function<void(TRouteBuildContext&)>;
using TRouteBuildGate = bool (*)(const TRDRoute& Route, bool ARoadMode);
// Creates the row's model(s) when still null and points Model/Model2 at them.
using TRouteBuildModelMaker = void (*)(TRouteBuildContext&);
// Whether the step itself is called once its gate held and its model exists.
using TRouteBuildCallTest = bool (*)(const TRouteBuildContext&);

struct TRouteBuildRow {
    TRouteBuildStepId Id;
    const char* Name; // "MakeRomen", ...
    TRouteBuildPhase Phase;
    const char* Prefix; // "" when the message stands alone
    TRouteBuildGate Gate;
    TRouteBuildModelMaker MakeModel; // null: the step makes its own models
    TRouteBuildCallTest CallTest;    // null: always called
    TRouteBuildStep Step;            // empty: the row builds nothing yet
};

// Every row of the build in order, with the standard gates, model classes
// and prefixes; no step is plugged in.
class TRouteBuildTable {
public:
    TRouteBuildTable();
    const std::vector<TRouteBuildRow>& Rows() const noexcept { return FRows; }
    const TRouteBuildRow& Row(TRouteBuildStepId Id) const { return FRows[static_cast<std::size_t>(Id)]; }
    void SetStep(TRouteBuildStepId Id, TRouteBuildStep Step) {
        FRows[static_cast<std::size_t>(Id)].Step = std::move(Step);
    }
    bool HasStep(TRouteBuildStepId Id) const { return static_cast<bool>(Row(Id).Step); }

private:
    std::vector<TRouteBuildRow> FRows;
};

// The standard table with every step that exists plugged in
// (RouteBuildSteps.cpp wires each step unit into its row).
TRouteBuildTable StandardRouteBuildTable();
void InstallRouteBuildSteps(TRouteBuildTable& Table);

// Reports the build and may stop it.
class IRouteBuildProgress {
public:
    virtual ~IRouteBuildProgress() = default;
    // StepCount: the rows that will be tried (gates not yet tested).
    virtual void BuildStart(TRDRoute& /*Route*/, int /*StepCount*/) {}
    // Before each row whose gate holds (Area -1 outside areas, the item
    // index for railway rows). False cancels the build.
    virtual bool StepStart(TRDRoute& /*Route*/, const TRouteBuildRow& /*Row*/, int /*Area*/) { return true; }
    // Completed is false when the build was cancelled or left by an
    // exception that is not a step failure; the failures of a completed
    // build are raised after this call.
    virtual void BuildEnd(TRDRoute& /*Route*/, bool /*Completed*/) {}
};

// The failures of one build: one line per failed step and area, each
// followed by CR LF, in the order the steps ran.
class ERouteBuildError : public EKelError {
public:
    using EKelError::EKelError;
};
// The build was stopped through the progress (never collected as a failure).
class ERouteBuildCancelled : public EKelError {
public:
    ERouteBuildCancelled() : EKelError("経路モデルの作成が中止されました") {}
};

class TRouteBuildDriver {
public:
    explicit TRouteBuildDriver(TRouteBuildTable ATable = StandardRouteBuildTable());
    TRouteBuildTable& Table() noexcept { return FTable; }
    void SetProgress(IRouteBuildProgress* p) noexcept { FProgress = p; }
    // The pool of the parallel loops (null: the module's pool, sized first).
    void SetThreadPool(TThreadPool* p) noexcept { FPool = p; }
    TThreadPool* ThreadPool() const noexcept { return FPool; }
    // The ground meshes of the scene's drawing data, in order (none unset).
    void SetGroundMeshes(std::function<std::vector<TDwaDelaunay*>()> f) { FGroundMeshes = std::move(f); }
    // The formation-level items of a railway route's current rail data
    // (none unset).
    void SetRailItems(std::function<std::vector<TRailTrackItem>(TRDRoute&)> f) { FRailItems = std::move(f); }

    // Releases every model of the route and rebuilds them. Raises
    // ERouteBuildError with every failure at the end; ERouteBuildCancelled
    // when the progress stops it; any exception that is not a
    // std::exception passes at once.
    void MakeObjectModel(TRDRoute& Route, bool ARoadMode);
    // Pitch lines and labels again (models freed first); labels only.
    // Exceptions of the step pass through.
    void MakeObjectModel_OfkPitch(TRDRoute& Route);
    void MakeObjectModel_OfkPitchText(TRDRoute& Route);

    // Adds to the route's cut outlines the lines along which a structure
    // solid (3-point polylines) cuts every ground mesh.
    void GetCrossList(TRDRoute& Route, const TPolylineList& SolidTriangles);

private:
    void RunRow(TRouteBuildContext& C, const TRouteBuildRow& Row, int Index,
                std::vector<std::string>& Errors);
    void RunPitch(TRDRoute& Route, int Items);
    TRouteBuildTable FTable;
    IRouteBuildProgress* FProgress = nullptr;
    TThreadPool* FPool = nullptr;
    std::function<std::vector<TDwaDelaunay*>()> FGroundMeshes;
    std::function<std::vector<TRailTrackItem>(TRDRoute&)> FRailItems;
};

// ---- routines of the driver

// The intersection lines of a ground mesh with a solid's triangles: each
// triangle is cut against the ground triangles of its rectangle in a
// parallel loop on Pool (null: the module's pool, sized first), each index
// into its own list; the lists are merged in index order, rounded to 5
// decimals and joined end to end, so the result does not depend on the
// pool or the schedule. The mesh's point-location grid is made first
// unless a height batch of the mesh keeps it current.
void CrossMeshLines(TDwaDelaunay& Mesh, const TPolylineList& Triangles, TPolylineList& Result,
                    TThreadPool* Pool);
// Replaces every self-crossing polygon by its simple parts, counter-clockwise.
void UnionCrossAreas(TPolylineList& List);
// Rounds every coordinate to Digits decimals, half away from zero, without
// the process locale.
void RoundPolylines(TPolylineList& List, int Digits);
// The station list of a formation-level item over the route's areas;
// false for an unknown track type or fewer than 2 stations.
bool MakeRailStaList(TRDRoute& Route, const TRailTrackItem& Item, int AreaCount, double& Track1,
                     double& Track2, TStaList& StaList);
// The outer edge of the slope areas without the edge shared with RoadSide.
void MakeNoriEdgeLines(TPolylineList& Lines, const TMakePolyline& RoadSide);

} // namespace kel
