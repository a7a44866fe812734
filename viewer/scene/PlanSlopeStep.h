#pragma once
// The slopes of the scene's 3D slope plan: cut and fill slope models of the
// plan's slope lines and structures for the scene's routes, and one
// dummy-ground model of its earthwork areas cut around the scene's inner
// areas, with the slope outlines collected into the plan data's clip list.
#include <functional>
#include <string>

namespace kel {

class TRDPlanFile;
class TPolylineList;
class TTeskAraCacheList;
class TTeskAPE;
class TaoStdEarthData;
class TKel3DModel;

struct TPlanSlopeSource {
    // The plan file (any extension: its ".N3DPLN" is read).
    std::string PlnFileName;
    // The scene's route caches; lines and structures of routes not shown
    // are left out (null: none is left out).
    TTeskAraCacheList* Caches = nullptr;
    // The scene's inner areas (routes, plan clip areas, outlines) with
    // ARvinPolygon, as the document gives them.
    std::function<void(TPolylineList&, const TPolylineList*)> InnerPolygons;
};

// Builds the models into Plan (its colour table fixed first); raises
// EKelError when the plan file cannot be read. The plan object and its
// lists live only during the call.
void MakePlanSlopes(TRDPlanFile& Plan, const TPolylineList* ARvinPolygon, const TPlanSlopeSource& Src);

// The faces of one earthwork layer of side mk into a slope model, in the
// colours of the plan's rule; its outline goes to Plan's clip list and
// into the model as closed polylines.
void AddPlanSlopeLayer(TRDPlanFile& Plan, TKel3DModel& M, int mk, TaoStdEarthData& L);

// Sets the document's plan-slope builder: the document's plan file, its
// route caches and inner areas.
void InstallPlanSlopes(TTeskAPE& Doc);

} // namespace kel
