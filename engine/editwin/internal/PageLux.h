#pragma once
// The surface-file operations of the page code, apart from the headers of
// the output options (the two sets of headers cannot meet in one unit).
#include "engine/tin/SideSurface.h"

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
} // namespace kel
