#pragma once
// The builder's curve adjustments: superelevation by radius and design
// speed, the widening taper of a curve, and the route copy simplified for
// planning the cross-fall.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kel {

// The superelevation radii of a design-standard table (the DATA of its
// ENKA1 and ENKA2 entries).
struct TSuperElevRadiiLists {
    std::vector<std::int32_t> ENKA1, ENKA2;
};
// The route's design-standard data as the builder reads it: the table of a
// design speed in km/h (false when the data has none). The tables are found
// by their speed, never by a position in the standard speed list.
using TDesignStandardLookup = std::function<bool(int SpeedKmh, TSuperElevRadiiLists& Out)>;

// The 11 radii (falling) of the superelevation steps of a design-speed
// index; -1 marks a step that does not exist. From the design-standard
// table of the speed when there is one, else the built-in rows.
std::array<double, 11> GetSuperElevRadii(const TDesignStandardLookup* Std, int kmhIdx);
// The superelevation (%) for a radius; Small selects the row of a normal
// cross-fall of at most 1.5 %.
double GetSuperElevation(const TDesignStandardLookup* Std, int kmhIdx, double Radius, bool Small);
// The first index 0..last whose entry is not below Value; last when none.
int IndexOfFirstNotLess(double Value, const std::vector<double>& List, int last);

// CalcTaperPoint (A radius, B widening, C run-off length) -> (P, Q, S);
// false where a divisor is 0 (the results then stay P 0, Q L, S 0).
bool CalcTaperPoint(double A, double B, double C, double& P, double& Q, double& S);
// CalcTaperArc (K radius, A inner edge radius, B widening, C run-off
// length) -> (P, Q, S): false for no widening, no taper, or an arcsine
// that has no value.
bool CalcTaperArc(double K, double A, double B, double C, double& P, double& Q, double& S);

} // namespace kel
