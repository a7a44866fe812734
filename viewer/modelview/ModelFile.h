#pragma once
// Reading and writing the model files of the viewer: the engine's drawing
// file with its surface data.
#include "engine/drawing/PlotCtl.h"
#include "engine/tin/LuxFile.h"

#include <memory>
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
// Writes the drawing with its surface data (a temporary beside the target,
// renamed over it). The view data carries the camera in the file only: the
// object's browser modes stay and its saved camera is cleared again.
bool SaveModelFile(const std::string& Path, TPlotCtl& Plot, TLuxFile& Lux, const TVMCamera& Camera);

} // namespace kel
