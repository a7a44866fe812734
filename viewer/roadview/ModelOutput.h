#pragma once
// Model output of the road scene: which file form a chosen name and file
// type give, the converter flags of the drawing forms, and the drive line's
// points. The drawing forms need the drawing converter, which this build
// does not have; only the scene file is written.
#include <functional>
#include <string>
#include <vector>

namespace kel {

// Filter rows of the model dialog.
inline constexpr int kModelFilterDWG = 1, kModelFilterDXF = 2, kModelFilterScene = 3;

// The scene-file row, or a name ending in ".orv3d" in any case.
bool IsSceneFileName(const std::string& fileName, int filterIndex);
// Converter flags: 1216 DWG, 704 DXF, 192 otherwise.
int ModelConversionFlags(int filterIndex);
// Whether the drawing converter is present (never in this build).
bool DrawingConverterAvailable();

struct TDriveLineSection {
    double StartLength = 0.0, EndLength = 0.0;
};
struct TDriveLinePoint {
    double x = 0.0, y = 0.0, z = 0.0;
};
// Per section, points every 1.0 m from the start while below the end, then
// the end itself; z is the path's height plus the eye height.
std::vector<TDriveLinePoint>
AddDriveLinePoints(const std::vector<TDriveLineSection>& sections, double eyeHeight,
                   const std::function<TDriveLinePoint(std::size_t section, double length)>& pointAt);

} // namespace kel
