#pragma once
// Constructions shared by the exports (points in the math frame).
#include <vector>

#include "alignment/internal/SyuFrame.h"

namespace kel::sorvan {

// Feet of the perpendiculars from (px, py), sorted and merged.
std::int32_t Feet(bool offsetMode, const SyuView& a, const HeiView& h, const double* range, double px,
                  double py, std::vector<double>& out);
// Stations where the tangent has direction dir, sorted and merged.
std::int32_t Directions(const SyuView& a, const HeiView& h, const double* range, double dir, bool offsetMode,
                        std::vector<double>& out);

} // namespace kel::sorvan
