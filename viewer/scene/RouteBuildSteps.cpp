// The step units plugged into the rows of the standard build table. A row
// left out here is an entry that builds nothing: its gate and model still
// run, so the models a gate allows exist (empty) after the build.
//
// A step unit is wired with one line, e.g.
//   T.SetStep(TRouteBuildStepId::MakeRomen, [](TRouteBuildContext& C) {
//       MakeRomen(C.Route, static_cast<TKel3DModel_Romen&>(*C.Model), *C.Info, *C.StaList);
//   });
#include "viewer/scene/RouteBuild.h"

namespace kel {

void InstallRouteBuildSteps(TRouteBuildTable& /*T*/) {
    // Existing ground, ramps, noses, zebra markings, pitch marks, road
    // surface and formation level, white lines, slopes, barriers,
    // guardrails, installed objects, signs, structures and railway steps
    // are wired here as their units arrive.
}

TRouteBuildTable StandardRouteBuildTable() {
    TRouteBuildTable T;
    InstallRouteBuildSteps(T);
    return T;
}

}  // namespace kel
