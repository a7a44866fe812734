#pragma once
// The platform builders of the scene: the platform solids into the body
// model and the black edge wireframe (edge, face and end outlines) into the
// edge model, from a platform document. Installed as the platform list's
// builders by InstallPlatformBuilders.
#include "viewer/railmodel/PFormList.h"

namespace kel {

// Culled faces; the slab and the base solids coloured with the model's
// ColorRGB and filed under its ColorIndex. Nothing added when the solid
// build fails.
void MakePFormModel(TKel3DModel_Platform& Model, TJpmData& Platform);
// The stations enumerated and the sections calculated; base colour 0
// black; four edge lines through the slab outline points of the platform
// type and side, four lines through the base outline corners, and the slab
// and base outlines of the first and the last section. Nothing for a
// failed calculation; only the base colour for a platform type other than
// 0 and 1.
void MakePFormEdgeModel(TKel3DModel& EdgeModel, TJpmData& Platform);
// Installs both builders once (the scene document calls it).
void InstallPlatformBuilders();

} // namespace kel
