#pragma once
// The fixed-element solver shared by orvSyu4 and the IP method.
#include <cstdint>

#include "core/records/TeskSyu.h"

namespace kel::solve {

// Solves a fixed-element input given in axis mode `mode` into the
// alignment (written in that mode). Err as orvSyu4.
std::int32_t SolveFixed(int mode, TTeskFIX* fix, TTeskSYU* syu, std::int32_t* err);
// The circle through three points in internal axes.
std::int32_t ArcCenter3(double x1, double y1, double x2, double y2, double x3, double y3, double& xc,
                        double& yc, double& r);

// Test seam: when set, the solve raises an exception after the main points
// have been written (to show how such a failure is reported).
extern thread_local bool tFailAfterMainPointsForTest;

} // namespace kel::solve
