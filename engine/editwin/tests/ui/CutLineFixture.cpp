// A surface file with one cut line attached to a window, kept apart from the
// form fixture: the cut-line headers and the drawing option header of the
// fixture do not go into one unit.
#include "engine/editwin/EditWindow.h"
#include "engine/tin/LuLines.h"
#include "engine/tin/LuxFile.h"

#include <memory>
#include <vector>

namespace kel::formtest {

std::shared_ptr<void> AttachCutLine(TEditWindow& w, double x1, double y1, double x2, double y2,
                                    int32_t colour) {
    auto lux = std::make_shared<TLuxFile>();
    TLuPoints& l = lux->LuLines().GetItems(lux->LuLines().AddNewData(AnsiString("cut")));
    l.DrawInfo.nColor = colour;
    l.SetPointsData(std::vector<TPointX>{{x1, y1, 0}, {x2, y2, 0}}.data(), 2);
    w.SetLux(lux.get());
    w.UpdateLuLines();
    return lux;
}

} // namespace kel::formtest
