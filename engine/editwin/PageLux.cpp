#include "engine/editwin/internal/PageLux.h"

#include "engine/drawing/PlotCtl.h"
#include "engine/tin/LuLines.h"
#include "engine/tin/LuxFile.h"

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

} // namespace kel
