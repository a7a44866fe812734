#pragma once
// Reading and writing the model files of the viewer: the engine's drawing
// file with its surface data.
#include "engine/drawing/PlotCtl.h"
#include "engine/tin/LuxFile.h"

#include <memory>
#include <optional>
#include <string>

namespace kel {

// Reads the file into a fresh drawing and surface object and hands them
// out only when the whole file was read; false for any failure, a damaged
// or short file included (nothing escapes).
bool LoadModelFile(const std::string& Path, TPlotCtl*& Plot, std::unique_ptr<TLuxFile>& Lux);

// The camera written into the file's view data.
struct TVMCamera {
    int32_t ZoomFact = 100;
    TPointX VPoint{0, 0, 0};
    TPointX Rotate{315, 0, 0};
};
// The view-data modes a save may write in place of the object's.
struct TVMSaveModes {
    uint8_t BrowserMode = bmOrvLu;
    uint8_t ModelData = bmdOrvLu;
};
// The modes of the hidden save-mode items 1 to 3 (plan, plan model of the
// intersection program, height mode); none for 0 (no change).
std::optional<TVMSaveModes> SaveModesOf(int Item);
// Writes the drawing with its surface data (a temporary beside the target,
// renamed over it). The view data carries the camera (and Modes when
// given) in the file only: the object's browser modes stay and its saved
// camera is cleared again.
bool SaveModelFile(const std::string& Path, TPlotCtl& Plot, TLuxFile& Lux, const TVMCamera& Camera,
                   const std::optional<TVMSaveModes>& Modes = std::nullopt);
// Writes the drawing as a DXF file of the default release through the
// drawing export library's DWG writer (save type 1, version 32766):
// surveying axes, surface layers written, 3D faces for small polygons
// (output switch 1 on, switch 9 off without an edit window); the switches
// are restored afterwards, also on failure.
bool SaveModelDxfFile(const std::string& Path, TPlotCtl& Plot);

} // namespace kel
