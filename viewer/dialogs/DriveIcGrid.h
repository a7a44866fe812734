#pragma once
// The interchange drive grid of the drive settings dialog: one row per
// cross-section area of every drive segment of a route's transfer chain
// (and one row for the end of the drive), the texts of its cells and the
// edits it accepts. The chain and the routes' drive settings are changed
// in place.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kel {

class TDriveIcList;
class TRDRouteData;

struct TGridIcRowInfo {
    std::int32_t IcIdx = 0; // the drive segment in the chain
    bool DriveEnd = false, FirstRoute = false, LastRoute = false, FirstArea = false, LastArea = false;
    bool bExchangeLen = false;
    std::int32_t AreaIdx = 0, AreaOffsetIdx = 0, RunIdx = 0;
    // Transfer choices after the previous segment: texts with the transfer
    // point's index, -1 for no transfer (first area rows after the first
    // segment, and the end row).
    std::vector<std::pair<std::string, std::int32_t>> SelectList;
    // The area's lane names; for an intersection route the routes that can
    // be taken there from the previous segment, with their transfer points
    // (FkPoints, indexes into the previous segment's transfer list).
    std::vector<std::string> FkNames;
    bool Rvin = false;
    std::vector<std::int32_t> FkPoints;
};

enum TGridIcCol : std::int32_t {
    icColNo = 0,
    icColName,
    icColKmh,
    icColDir,
    icColArea,
    icColLane,
    icColMethod,
    icColLen,
    icColSta,
    icColEnd,
    icColCount
};

extern const char* const kIcGridTitles[icColCount];
extern const std::int32_t kIcGridWidths[icColCount];
extern const char* const kConnectModeNames[4];
extern const char* const kDirectionNames[2];

class TDriveIcGrid {
public:
    // AllRoutes: every route of the scene (their pass counts are reset).
    TDriveIcGrid(TDriveIcList& Chain, std::function<std::vector<TRDRouteData*>()> AllRoutes)
        : FChain(Chain), FAllRoutes(std::move(AllRoutes)) {}

    // An empty chain is started from Route, forward, with the pass counts
    // of all routes cleared before and after.
    void EnsureStarted(TRDRouteData& Route);
    // The rows from the chain as it stands.
    void MakeGridIcInfo();
    const std::vector<TGridIcRowInfo>& Rows() const noexcept { return FRows; }
    std::int32_t RowCount() const noexcept { return static_cast<std::int32_t>(FRows.size()); }
    // The text of a cell of row Row (0 = the first row below the titles).
    std::string CellText(std::int32_t Col, std::int32_t Row) const;
    // The cell takes input (a drop-down or a typed value).
    bool CellEditable(std::int32_t Col, std::int32_t Row) const;
    // The choices of a drop-down cell (empty: none).
    std::vector<std::string> CellChoices(std::int32_t Col, std::int32_t Row) const;
    // The text is drawn blue (the first segment's name, area names, fixed stations).
    bool CellBlue(std::int32_t Col, std::int32_t Row) const;

    // A choice in a drop-down cell; true when the chain or a setting changed
    // (the rows are then rebuilt).
    bool Choose(std::int32_t Col, std::int32_t Row, std::int32_t Index);
    // A typed value (speed, transfer distance, stations), kept in its range;
    // false when the text is no number or nothing changed.
    bool Edit(std::int32_t Col, std::int32_t Row, const std::string& Text);

    // The route of a row's segment (nil for the end row).
    TRDRouteData* RouteOfRow(std::int32_t Row) const;
    // Station texts of the stations columns (default: 6 decimals).
    std::function<std::string(const TRDRouteData&, double)> StationText;

private:
    void ClearPassCounts();
    // Marks the transfer points the chain passes as used.
    void UpdatePassCount();
    std::vector<std::pair<std::string, std::int32_t>> TransferChoices(std::int32_t Seg);
    bool ChooseTransfer(std::int32_t Seg, std::int32_t PointIdx);
    TDriveIcList& FChain;
    std::function<std::vector<TRDRouteData*>()> FAllRoutes;
    std::vector<TGridIcRowInfo> FRows;
};

} // namespace kel

namespace kel {
// The intersection routes named like Route that the transfer points of
// PrevRoute's list Direction reach from station SSta on in that direction:
// the first 40 characters of each one's first area name, with the point's
// index.
std::vector<std::pair<std::string, std::int32_t>>
RvinRouteChoices(TRDRouteData& PrevRoute, std::int32_t Direction, double SSta, const TRDRouteData& Route);
// Lane names and run indexes of an area of a route's current width block
// (none, 0 and no change outside its areas or lanes).
std::vector<std::string> RouteLaneNames(const TRDRouteData& Route, std::int32_t Area);
std::int32_t RouteRunIdx(const TRDRouteData& Route, std::int32_t Area, bool Reverse);
void SetRouteRunIdx(TRDRouteData& Route, std::int32_t Area, bool Reverse, std::int32_t Value);
} // namespace kel
