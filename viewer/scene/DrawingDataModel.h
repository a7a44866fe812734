#pragma once
// The faces of drawing data placed in a road scene without a linked mesh
// file: every visible polygon of the drawing becomes one face in its own
// colour (colour number 7 white), and the polygons are kept as the
// model's face polygons, each tagged with its colour number.
#include <string>

namespace kel {

class TKel3DModel_RDDOV;
class IRDDovDrawing;

// FileName is not used. The drawing engine's colour mode is 80 while the
// colours are resolved and restored afterwards, also on failure.
void MakeRDDov2(TKel3DModel_RDDOV& Model, const std::string& FileName, IRDDovDrawing& Drawing);

}  // namespace kel
