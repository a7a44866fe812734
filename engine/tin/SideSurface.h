#pragma once
// The surface file beside a drawing file: the drawing's name with ".lux",
// which holds the surfaces of a drawing whose file carries none itself.
#include <string>

namespace kel {

class TLuxFile;
struct TPlotCtl;

// The surface file beside drawingFile read into lux when the loaded
// drawing brought no surface of its own; without one the surface is
// cleared (clear) or emptied. A side file that does not read leaves the
// surface cleared and is logged: the drawing still opens.
void LoadSideSurface(TLuxFile* lux, const TPlotCtl* plot, const std::string& drawingFile, bool clear);

} // namespace kel
