#pragma once
// Cells of the national base map's sheets, laid out on a plane rectangular
// zone, and of the regional grid squares of latitude and longitude
// (JIS X 0410) converted into the zone, over an area of a drawing.
#include "engine/gis/WebTiles.h"

#include <string>

namespace kel {

// The sheet code of a point at a level without the zone prefix ("LD43"
// for zone coordinates X -45000, Y -25000 at 1/5000).
std::string DMSheetCode(TDMLv level, double X, double Y);
// North-south and east-west extent of the sheets of a level, metres.
void DMSheetSize(TDMLv level, double& h, double& w);

// The sheets of rec.DMLv in zone rec.AxisOrg covering the box (corners in
// any order, clamped to the zone's layout); codes with the zone prefix.
// Columns run northwards, their cells eastwards.
bool MakeSheetGrid(const TDMCalc_Rec& rec, const TPointX& xy1, const TPointX& xy2, TMeshGridCells& grid);
// The regional mesh squares of rec.ArMesh (0 first, 1 second, 2 third,
// 3 five-fold) covering the box, plane coordinates of datum rec.GeoMode.
// One column per row of squares from south to north, cells west to east.
bool MakeAreaMeshGrid(const TDMCalc_Rec& rec, const TPointX& xy1, const TPointX& xy2, TMeshGridCells& grid);

} // namespace kel
