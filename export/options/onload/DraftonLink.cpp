// The switches the export library shares with the drawing engine are the
// engine library's: when the library is loaded (after the engine library,
// which it links against), its cells and the copies of the engine units it
// carries are bound to the engine library's exports, so that both libraries
// read and write one value: the numbered output switches (3 the font-size
// adjustment, 8 the cap-height mode) and the DXF output mode, the font
// mode, the screen's millimetres per pixel, the division step, the join
// switch of the main-line division and the IA switch of the IP line, and
// the whole plot switch store beside them (text factor, drawing switches,
// font cell measurer). The engine's other state is bound in
// export/common/onload/EngineStateLink.cpp.
#include "engine/render/PlotSwitches.h"
#include "engine/roaddata/DovSyuLine.h"
#include "export/options/EngineLink.h"

#include <dlfcn.h>

namespace {

template <class F> F Entry(void* lib, const char* name) {
    return reinterpret_cast<F>(dlsym(lib, name));
}

const bool gBound = [] {
    void* lib = dlopen("libdrafton.so", RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return false;
    kel::TEngineLink link;
    link.SetAdjustFontSize = Entry<void (*)(bool)>(lib, "brelSetAdjustFontSize");
    link.GetAdjustFontSize = Entry<bool (*)()>(lib, "brelGetAdjustFontSize");
    link.SetCapHeightMode = Entry<void (*)(bool)>(lib, "brelSetCapHeightMode");
    link.GetCapHeightMode = Entry<bool (*)()>(lib, "brelGetCapHeightMode");
    link.ScreenMMPerPixel = Entry<double (*)()>(lib, "brelGetScreenMMPerPixel");
    link.ExpandSolidHatch = Entry<void (*)(kel::TPlotCtl*, kel::TBlock*)>(lib, "brelExpandSolidHatch");
    link.FreePlotHeader = Entry<void (*)(kel::THeader*)>(lib, "brelFreePlotHeader");
    kel::SetEngineLink(link);

    kel::TPlotSwitchLink plot;
    plot.GetMFontMode = Entry<bool (*)()>(lib, "brelGetMFontMode");
    plot.GetCapHeightMode = link.GetCapHeightMode;
    plot.GetAdjustFontSize = link.GetAdjustFontSize;
    plot.SetAdjustFontSize = link.SetAdjustFontSize;
    plot.ScreenMMPerPixel = link.ScreenMMPerPixel;
    plot.SetOutputSwitch = Entry<void (*)(int32_t, uint8_t)>(lib, "brelSetOutputSwitch");
    plot.GetOutputSwitch = Entry<int32_t (*)(int32_t)>(lib, "brelGetOutputSwitch");
    plot.SetOutputVTQ = Entry<void (*)(bool)>(lib, "brelSetOutputVTQ");
    plot.GetOutputVTQ = Entry<bool (*)()>(lib, "brelGetOutputVTQ");
    plot.State = Entry<void* (*)()>(lib, "brelPlotSwitchState");
    kel::BindPlotSwitches(plot);

    kel::TSyuLineSwitchLink syu;
    syu.SetCutSyuline = Entry<void (*)(bool)>(lib, "brelSetCutSyuline");
    syu.GetCutSyuline = Entry<bool (*)()>(lib, "brelGetCutSyuline");
    syu.SetKizami = Entry<void (*)(double)>(lib, "brelSetKizami");
    syu.GetKizami = Entry<double (*)()>(lib, "brelGetKizami");
    syu.SetPieIAFlg = Entry<void (*)(bool)>(lib, "brelSetPieIAFlg");
    syu.GetPieIAFlg = Entry<bool (*)()>(lib, "brelGetPieIAFlg");
    kel::BindSyuLineSwitches(syu);
    // The library stays loaded with this one, which needs it.
    dlclose(lib);
    return true;
}();

} // namespace
