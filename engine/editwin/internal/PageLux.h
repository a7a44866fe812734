#pragma once
// The surface-file operations of the page code, apart from the headers of
// the output options (the two sets of headers cannot meet in one unit).
#include <memory>
#include <string>

namespace kel {
class TLuxFile;
struct TPlotCtl;
struct TLuxDeleter {
    void operator()(TLuxFile* lux) const noexcept;
};
using TLuxPtr = std::unique_ptr<TLuxFile, TLuxDeleter>;
TLuxPtr NewLuxFile();
void ClearLuxFile(TLuxFile* lux);
bool LuxFileEmpty(const TLuxFile* lux);
// Every height line of more than two points cut to its first two (what
// hosts older than version 1.6 read); nothing without a surface.
void CutLuLinesToTwoPoints(TLuxFile* lux);
// The surface file beside a drawing file (its name with ".lux") read into
// lux when the loaded drawing brought no surface of its own; without one
// the surface is cleared (clear) or emptied. A side file that does not read
// leaves the surface cleared and is logged: the drawing still opens.
void LoadSideSurface(TLuxFile* lux, const TPlotCtl* plot, const std::string& drawingFile, bool clear);
} // namespace kel
