#pragma once
// The drive geometry of real routes: width areas of the route's current
// width block, and drive lines along the middle of an area's running width
// item (the item the route runs on in each direction), moved sideways by the
// path's horizontal offset. Heights are the road surface's at the line,
// taken from a ramp nose's surface where the station lies inside a nose.
#include "viewer/roadmodel/DriveRoute.h"

#include "core/records/TeskHei.h"
#include "engine/roaddata/SyuGeoHelpers.h"

#include <memory>
#include <vector>

namespace kel {

class TRDRouteData;

// The offset of the running line of a width item from the boundary line it
// is measured from: the boundary block (0 the centre line, j the outer edge
// of item j) and the shift a (half the item's width, negative to the left).
// Items: 0 the centre, 1..Lnn left (1 outermost), Lnn + 1.. right (Lnn + 1
// innermost); LeftDD/RightDD the item widths counted from the centre out.
struct TRunLine {
    std::int32_t Block = 0;
    double Shift = 0;
};
TRunLine RunLineOfItem(std::int32_t RunFkIdx, std::int32_t Lnn, const double* LeftDD, std::int32_t nLeft,
                       const double* RightDD, std::int32_t nRight);

// One drive line over a route's alignment: an owned offset-line block.
class TRouteDriveLine : public IDriveLine {
public:
    // Items: the boundary line's items, each offset moved by Shift; none
    // gives a constant line of offset 0 over [Sta1, Sta2].
    TRouteDriveLine(TRDRouteData& Route, const TTeskHEI_BLOCK* Boundary, double Shift, double Sta1,
                    double Sta2);

    double LenAtSta(double Sta) override;
    double StaAtLen(double Len) override;
    void PointAt(double Sta, TRDXYD& xyd, double& GradePercent) override;
    double HeightAt(double Sta) override;
    void Extent(double Sta1, double Sta2, double& x1, double& y1, double& x2, double& y2) override;
    void CircleStations(double cx, double cy, double r, double Sta1, double Sta2,
                        std::vector<double>& Out) override;

    const TTeskHEI_BLOCK& Block() const noexcept { return FBlock; }
    double OffsetAt(double Sta) const;

private:
    TRDRouteData& FRoute;
    std::vector<TTeskHEI_DATA> FItems;
    TTeskHEI_BLOCK FBlock{};
    TKfkLenAry FKfkLen;
};

class TRDDriveRouteGeometry : public IDriveRouteGeometry {
public:
    std::int32_t AreaCount(const TRDRouteData& Route) override;
    void AreaRange(const TRDRouteData& Route, std::int32_t Area, double& s, double& e) override;
    std::unique_ptr<IDriveLine> DriveLine(TRDRouteData& Route, std::int32_t Area, bool Reversed,
                                          double Offset) override;
    double PlotSSta(const TRDRouteData& Route) override;
    double PlotESta(const TRDRouteData& Route) override;
    std::unique_ptr<IDriveLine> TaperDriveLine(TRDRouteData& CL, TRDRouteData& Ramp, std::int32_t Nose,
                                               std::int32_t RampArea, bool Reversed, double Offset) override;
};

} // namespace kel
