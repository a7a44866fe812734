// The engine state the engine units carried by the export library read is
// the engine library's: when the library is loaded (after the engine
// library, which it links against), the carried copies of those units are
// bound to the engine library's exports, so that both libraries read and
// write one value: the colour state (mode, fixed colour, colour tables), the
// engine settings (file version, figure mask, WMF number mode, zoom limit),
// the arc division mode, the spline division of cubic curves, the installed
// composite-figure expansion, the draw-order type, the shared text metric
// with the measurer the host registered, the railway station conversion and
// the message dialogs the host registered. Without the engine library loaded
// (a program linking the units statically) every copy keeps its own state.
#include "engine/controls/MessageDlg.h"
#include "engine/controls/TextMetric.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/CircleDivision.h"
#include "engine/render/DrawPlot.h"
#include "engine/roaddata/RailBaseSta.h"
#include "engine/sxf/SFigShapes.h"

#include <dlfcn.h>

namespace {

template <class F> F Entry(void* lib, const char* name) {
    return reinterpret_cast<F>(dlsym(lib, name));
}

const bool gBound = [] {
    void* lib = dlopen("libdrafton.so", RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return false;
    kel::BindColorState(Entry<void* (*)()>(lib, "brelColorState"));
    kel::BindBrelSettings(Entry<void* (*)()>(lib, "brelSettingsState"));

    kel::TDivArcModeLink arc;
    arc.SetDivArcMode = Entry<void (*)(int32_t)>(lib, "brelSetDivArcMode");
    arc.GetDivArcMode = Entry<int32_t (*)()>(lib, "brelGetDivArcMode");
    kel::BindDivArcMode(arc);

    kel::TSplineDivisionLink spline;
    spline.SetSplineDivision = Entry<void (*)(int32_t)>(lib, "brelSetSplineDivision");
    spline.GetSplineDivision = Entry<int32_t (*)()>(lib, "brelGetSplineDivision");
    kel::BindSplineDivision(spline);

    kel::TExpandSFigLink expand;
    expand.SetExpandSFigPlacement =
        Entry<void (*)(kel::TExpandSFigPlacement)>(lib, "brelSetExpandSFigPlacement");
    expand.GetExpandSFigPlacement = Entry<kel::TExpandSFigPlacement (*)()>(lib, "brelGetExpandSFigPlacement");
    kel::BindExpandSFigPlacement(expand);

    kel::TDrawOrderLink order;
    order.SetDrawOrderType = Entry<void (*)(uint8_t)>(lib, "brelSetDrawOrderType");
    order.GetDrawOrderType = Entry<uint8_t (*)()>(lib, "brelGetDrawOrderType");
    kel::BindDrawOrderType(order);

    kel::TTextMetricLink metric;
    metric.SetMeasurer = Entry<void (*)(kel::IGlyphMeasurer*)>(lib, "brelSetTextMetricMeasurer");
    metric.TextMetric = Entry<decltype(metric.TextMetric)>(lib, "brelGetTextMetric");
    metric.AcadFontFact = Entry<decltype(metric.AcadFontFact)>(lib, "brelGetAcadFontFact");
    metric.AcadDimTextParam = Entry<decltype(metric.AcadDimTextParam)>(lib, "brelGetAcadDimTextParam");
    kel::BindTextMetric(metric);

    kel::TRailLineDataBase::TLink rail;
    rail.SetProc = Entry<decltype(rail.SetProc)>(lib, "brelSetRestoreBaseStaProc");
    rail.GetProc = Entry<decltype(rail.GetProc)>(lib, "brelGetRestoreBaseStaProc");
    kel::TRailLineDataBase::Bind(rail);

    kel::TMessageDialogsLink dialogs;
    dialogs.SetDialogs = Entry<decltype(dialogs.SetDialogs)>(lib, "brelSetMessageDialogs");
    dialogs.GetDialogs = Entry<decltype(dialogs.GetDialogs)>(lib, "brelGetMessageDialogs");
    kel::BindMessageDialogs(dialogs);
    // The library stays loaded with this one, which needs it.
    dlclose(lib);
    return true;
}();

} // namespace
