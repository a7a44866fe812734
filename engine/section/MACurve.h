#pragma once
// The builder's curve adjustments: superelevation by radius and design
// speed, the widening taper of a curve, and the route copy simplified for
// planning the cross-fall.
#include <array>
#include <vector>

namespace kel {

// The 11 radii (falling) of the superelevation steps of a design-speed
// index; -1 marks a step that does not exist. The design-standard tables
// are not part of this system, so the built-in rows answer.
std::array<double, 11> GetSuperElevRadii(int kmhIdx);
// The superelevation (%) for a radius; Small selects the row of a normal
// cross-fall of at most 1.5 %.
double GetSuperElevation(int kmhIdx, double Radius, bool Small);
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
