// The engine's edit window writes DXF through this library: when the
// library is loaded it fills the window's exchange entry (the engine
// library, loaded before it, holds the table) and empties it again when the
// library goes away.
#include "export/dxf/DxfExport.h"

#include <dlfcn.h>

namespace {

using TSetWriter = void (*)(kel::TDxfOutWriterFn);

struct TEditWindowLink {
    TSetWriter Set = nullptr;
    TEditWindowLink() {
        void* lib = dlopen("libdrafton.so", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            return;
        Set = reinterpret_cast<TSetWriter>(dlsym(lib, "brelSetDxfOutWriter"));
        // The library stays loaded with this one, which needs it.
        dlclose(lib);
        if (Set)
            Set(&kel::EditWindowDxfOut);
    }
    ~TEditWindowLink() {
        if (Set)
            Set(nullptr);
    }
};

const TEditWindowLink gLink;

} // namespace
