#include "engine/editwin/internal/PageLux.h"

#include "engine/drawing/PlotCtl.h"
#include "engine/tin/LuLines.h"
#include "engine/tin/LuxFile.h"
#include "platform/win/FileSystem.h"

#include <cstdio>
#include <exception>

namespace kel {

void TLuxDeleter::operator()(TLuxFile* lux) const noexcept {
    delete lux;
}

TLuxPtr NewLuxFile() {
    return TLuxPtr(new TLuxFile());
}

void ClearLuxFile(TLuxFile* lux) {
    if (lux)
        lux->Clear();
}

bool LuxFileEmpty(const TLuxFile* lux) {
    return !lux || lux->IsEmptySuface();
}

void CutLuLinesToTwoPoints(TLuxFile* lux) {
    if (!lux)
        return;
    TLuLineList& lines = lux->LuLines();
    for (int i = 0; i < lines.Count(); ++i)
        if (lines.GetItems(i).PntCount() > 2)
            lines.GetItems(i).SetPntCount(2);
}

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
