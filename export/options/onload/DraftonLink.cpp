// The export library's switches 3 and 8 are the drawing engine's: when the
// library is loaded, its cells are bound to the engine library's exports
// (loaded before it, as it links against it), so that both libraries read
// and write one value.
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
    link.ExpandSolidHatch = Entry<void (*)(kel::TPlotCtl*, kel::TBlock*)>(lib, "brelExpandSolidHatch");
    link.FreePlotHeader = Entry<void (*)(kel::THeader*)>(lib, "brelFreePlotHeader");
    kel::SetEngineLink(link);
    // The library stays loaded with this one, which needs it.
    dlclose(lib);
    return true;
}();

} // namespace
