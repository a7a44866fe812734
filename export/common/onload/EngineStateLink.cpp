// The engine state the engine units carried by the export library read is
// the engine library's: when the library is loaded (after the engine
// library, which it links against), the carried copies of those units are
// bound to the engine library's exports, so that both libraries read and
// write one value: the colour state (mode, fixed colour, colour tables), the
// arc division mode, the spline division of cubic curves and the installed
// composite-figure expansion. Without the engine library loaded (a program
// linking the units statically) every copy keeps its own state.
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/CircleDivision.h"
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
    // The library stays loaded with this one, which needs it.
    dlclose(lib);
    return true;
}();

} // namespace
