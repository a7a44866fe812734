#pragma once
// The raster placement windows as the opening exports see them: a raster
// file (a drawing of placed rasters only) opens in one, found again by its
// file, addressed by its handle for the axis mode, and closed with the
// edit windows. Kept apart from the exports: the placement window's
// headers and the sub-editors' declare the same names.
#include <cstdint>
#include <functional>
#include <string>

class QObject;

namespace kel {

struct TDataFileCtl;

// The project's data file of a window: closed through the project-file
// library when the window is destroyed (nothing for null).
void CloseDataFileWithWindow(QObject* window, TDataFileCtl* dataFile);

// The kind of a drawing file's content: 2 when its figures are placed
// rasters only, 1 when it has other figures, 0 when it has none or cannot
// be read.
int32_t DrawingFileKind(const std::string& file);
// The handle of the open placement window on the file (names compared
// ignoring case), or 0; the window is brought to the front.
uint64_t RaiseRasterWindow(const std::string& file);
// Opens a placement window on the file; created, when given, hears its
// handle before it is shown. dataFile, when given, is the project's record
// of the file, closed with the window. Its handle.
uint64_t OpenRasterWindow(const std::string& file, const std::string& comment,
                          const std::function<void(uint64_t)>& created, TDataFileCtl* dataFile = nullptr);
// The axis mode of the placement window with the handle; false when the
// handle is none of them.
bool SetRasterWindowAxisMode(uint64_t handle, int32_t mode);
bool GetRasterWindowAxisMode(uint64_t handle, int32_t& mode);
// Asks every placement window to close, also after one refused; true when
// all closed.
bool CloseRasterWindows();

} // namespace kel
