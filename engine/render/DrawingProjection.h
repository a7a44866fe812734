#pragma once
// Pseudo-3D pictures of a drawing viewed from the south-west: the figures'
// heights are folded into their plan coordinates (perspective or isometric)
// and set to 0, in place. Points go to a projection as (Y, X, Z) and come
// back as (new Y, new X).
#include "engine/drawing/PlotCtl.h"

namespace kel {

// A projection of a point (first = Y, second = X, z) with the origin
// (o1, o2) and o3 (the perspective's largest height).
using TProjectionProc = void (*)(double& first, double& second, double z, double o1, double o2, double o3);

// Stores the sines and cosines of the two projection angles (process-wide).
void SetProjectionAngles(double a1, double a2) noexcept;
void PerspectivePoint(double& first, double& second, double z, double oY, double oX, double zMax);
void IsometricPoint(double& first, double& second, double z, double, double, double);
// Projects one figure (and a route's sub-figures); nothing in a block whose
// nPlotMode is not 0.
void ProjectHeader(THeader* h, double o1, double o2, double o3, TProjectionProc projection);
void PerspectiveView(TPlotCtl* plot);
void IsometricView(TPlotCtl* plot);

} // namespace kel
