#pragma once
// The paved surface between a ramp and its main line at the ramp's noses:
// for every valid nose a grid of points (a row per main-line station, a
// column per edge line the nose lists), coloured faces and edge lines
// between neighbouring grid cells, and the outline of the paved region
// appended to the route's road-surface areas.
#include "viewer/scene/RoadModels.h"

#include "viewer/routecache/TeskNOSE.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

class TRDRouteData;
class TRDMST;
class TStaList;
class TPolylineList;

// The model of ramp nose surfaces, nose blocks and zebra markings.
class TKel3DModel_Ramp : public TKel3DModel_Romen {
public:
    explicit TKel3DModel_Ramp(TRDGetMstProc p) : TKel3DModel_Romen(std::move(p)) {}
};

// One grid point: nn 0 empty, 1 point, 3 point that also carries the nose
// tip (xx2, yy2, zz2); NoseIdx the edge entry that made it; nMh +1 / -1 on
// the second point of a height step (rising / falling), else 0.
struct TXYDZ {
    std::int32_t nn = 0;
    double xx1 = 0, yy1 = 0, zz1 = 0;
    double xx2 = 0, yy2 = 0, zz2 = 0;
    std::int32_t NoseIdx = 0;
    std::int32_t nMh = 0;
};
inline constexpr int kRampColumns = 30;
using TXYDZ30 = std::array<TXYDZ, kRampColumns>;

// The grid of one nose: rows appended in station order, each of 30 columns.
class TXydz30List {
public:
    explicit TXydz30List(int AFkCount = 0) : FFkCount(AFkCount) {}

    // Appends an all-zero row at station ASta; its index.
    int Add(double ASta);
    TXYDZ30& last() { return FXydz[std::size_t(FCount - 1)]; }
    TXYDZ30& GetItems(int i) { return FXydz.at(std::size_t(i)); }
    const TXYDZ30& GetItems(int i) const { return FXydz.at(std::size_t(i)); }
    double GetSta(int i) const { return FSta.at(std::size_t(i)); }
    int Count() const noexcept { return FCount; }
    // Rows beyond the arrays grow both to n + 128 rows (new rows zero).
    void SetCount(int n);
    void Clear();

    int FkCount() const noexcept { return FFkCount; }
    const std::vector<int>& FkList() const noexcept { return FFkList; }
    // First column of every edge entry of the nose: a ramp entry whose line
    // has a height step takes two columns, any other one. False (and no
    // columns) when the entries need more than 30 columns.
    bool InitFkList(const TCNoseData& Nose);
    // Entry n in column n (the outline grid, which carries no heights);
    // false beyond 30 entries.
    bool InitFkListPlain(int EntryCount);
    // The point into the last row at entry idx's column with height h1; a
    // height step (|h2 - h1| > 1e-6) writes it again into the next column
    // with h2. Columns beyond the row are never written.
    void SetData(const TXYDZ& AData, int idx, double h1, double h2);
    // A substitute for entry idx in the last row: the nearest set column
    // before the entry's, its height raised by mhz[0] and mhz[1] into h1
    // and h2; an all-zero point (heights 0) when there is none.
    TXYDZ MakeDmyMh(int idx, const double mhz[2], double& h1, double& h2) const;
    // The rows as text (station, then "nn(NoseIdx)" per column, framed by
    // ";"), also sent to the debug output.
    std::string Disp() const;

private:
    int FCount = 0;
    std::vector<TXYDZ30> FXydz;
    std::vector<double> FSta;
    int FFkCount = 0;
    std::vector<int> FFkList;
};

// What the ramp steps take from the build besides the route and the model.
struct TRampBuildContext {
    // The road master (colour sets, zebra and line types); may be null.
    TRDMST* Mst = nullptr;
    // The station list of area Area of a route (the build's station lists);
    // null when there is none.
    std::function<TStaList*(TRDRouteData& Route, int Area)> StaList;
    // The route's road-surface outlines and nose-block areas.
    TPolylineList* RomenAreas = nullptr;
    TPolylineList* NoseBlkAreas = nullptr;
    // The road-surface outlines once more, with the surface's heights at
    // their points, and the nose blocks' feet (may be null).
    TPolylineList* PavedOutlines = nullptr;
};

// The step "MakeRamp": base colours, then every valid nose's surface and
// outline. A nose whose edge entries need more than 30 grid columns is
// refused; the other nose is still built and the refusal raises EKelError
// at the end.
void MakeRamp(TKel3DModel& Model, TRDRouteData& Route, const TRampBuildContext& Ctx);
// Base colours 30 s + k := colour k of set s: the ramp's set (s 0) and the
// sets of the main lines of nose 0 and nose 1 (s 1, 2), set 0 by default.
void SetRampColors(TKel3DModel& Model, TRDRouteData& Route, const TRDMST* Mst);
// Nose i is valid and could be evaluated.
bool RampNoseUsable(const TRDRouteData& Route, int i);
// Colour set Idx of the master's colour list; 0 when it is not an index of
// the list (or there is no master).
int RampColorSet(const TRDMST* Mst, std::int32_t Idx);
// The base colour of the grid points of edge entry Entry of nose NoseIdx.
int RampColorIndex(const TCNoseData& Nose, int Entry, int NoseIdx);
// The main-line station range of a nose's grid.
TNoseRange RampNoseRange(const TCNoseData& Nose);
// The main-line station of the foot, on the main line, of ramp edge line
// Line's point at ramp station Station; false outside the ramp's nose range
// or without a foot.
bool ProjectRampStation(const TCNoseData& Nose, double Station, int Line, double& MainSta);

// Grid builders of one nose (Model's attribute already set by MakeRamp).
// Each returns false when the nose needs more than 30 columns.
bool MakeRampRows(TKel3DModel& Model, TRDRouteData& Route, int NoseIdx, const TRampBuildContext& Ctx);
bool MakeRampRowsHiki(TKel3DModel& Model, TRDRouteData& Route, int NoseIdx, const TRampBuildContext& Ctx);
bool MakeRampRowsOre(TKel3DModel& Model, TRDRouteData& Route, int NoseIdx, const TRampBuildContext& Ctx);
// The taper part (height mode 2); Extend adds the strip to the begin point
// after a grid of MakeRampRowsHiki or MakeRampRowsOre.
void MakeRampRowsTp(TKel3DModel& Model, TRDRouteData& Route, int NoseIdx, const TRampBuildContext& Ctx,
                    bool Extend);
// The outline grid of a nose, appended to Ctx.RomenAreas.
bool MakeRampAreaRows(TRDRouteData& Route, int NoseIdx, const TRampBuildContext& Ctx);
// Faces and edge lines between neighbouring rows of the grid.
void MakeRampFaces(TKel3DModel& Model, TRDRouteData& Route, int NoseIdx, const TXydz30List& Rows,
                   bool NoTipFace);
// Closed outlines of the grid's paved region appended to Areas, split where
// two rows in a row lie inside a bridge or tunnel of the main line.
void AddRampAreas(TRDRouteData& Route, int NoseIdx, const TXydz30List& Rows, bool NoTip,
                  TPolylineList& Areas);

} // namespace kel
