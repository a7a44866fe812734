#include "engine/tin/SideSurface.h"

#include "engine/drawing/PlotCtl.h"
#include "engine/tin/LuxFile.h"
#include "platform/win/FileSystem.h"

#include <cstdio>
#include <exception>

namespace kel {

void LoadSideSurface(TLuxFile* lux, const TPlotCtl* plot, const std::string& drawingFile, bool clear) {
    if (!lux || !plot || plot->ReadState(0))
        return;
    const std::string side = win::ChangeFileExt(drawingFile, ".lux");
    if (!win::FileExists(side)) {
        if (clear)
            lux->Clear();
        else
            lux->EmptyData();
        return;
    }
    try {
        lux->LoadFromFile(side);
    } catch (const std::exception& e) {
        lux->Clear();
        std::fprintf(stderr, "%s: %s\n", side.c_str(), e.what());
    }
}

} // namespace kel
