// The soil-layer calculation opens its drawings (and their mesh files'
// soil layers) through the cross-section intersection: installed when the
// library is loaded.
#include "engine/dovcalc/DosouDrawing.h"

namespace {
const bool gInstalled = [] {
    kel::InstallDosouDrawingLoader();
    return true;
}();
} // namespace
