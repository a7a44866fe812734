#pragma once
// The per-route context through which structures are placed along a route.
// The structure items ask it where a skewed line across the route meets the
// outer width edges and where a circle about a point meets a width edge.
// The questions are virtual so that a route's own geometry answers them;
// this base knows no route and answers every question as failed.
#include "core/records/TeskSyu.h"

namespace kel {

class TCSTRouteData {
public:
    virtual ~TCSTRouteData() = default;
    // Stations where the line through the centre point at dSta, turned by
    // dDir, meets the left and right outer width edges. 0 both found, 1 no
    // skew, 2 no alignment point or no width data, 3 a side not found.
    virtual int CalcDirFkSta(double dSta, double /*dDir*/, double ASta[2]) {
        ASta[0] = ASta[1] = dSta;
        return 2;
    }
    // The alignment point at a station; false off the alignment.
    virtual bool SyuXyd(double /*ASta*/, TTeskXYD& /*AXyd*/) { return false; }
    // The point where the line across the route at dXyd, turned by AShift,
    // meets the outer width edge of side lr moved outward by ADist.
    virtual bool CalcFkXyd(int /*lr*/, const TTeskXYD& /*dXyd*/, double /*AShift*/, double /*ADist*/,
                           TTeskXYD& /*AXyd*/) {
        return false;
    }
    // The point of the outer width edge of side LR, moved outward by ADist,
    // at distance |ALen| from (AX, AY), the one nearest to ASta + ALen.
    virtual bool CalcCordXyd(int /*LR*/, double /*AX*/, double /*AY*/, double /*ASta*/, double /*ADist*/,
                             double /*ALen*/, TTeskXYD& /*AXyd*/) {
        return false;
    }
};

} // namespace kel
