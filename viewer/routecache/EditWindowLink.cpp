#include "viewer/routecache/EditWindowLink.h"

#include "engine/drawing/BrelInterface.h"
#include "plot/Plotan.h"

#include <dlfcn.h>

namespace kel {

namespace {

using TEngineGetInterface = void (*)(IBrelInterface** result, std::uint64_t wnd);

// The window's scale factor through its interface; one adapter serves
// every call (UI thread only), pointing at the window last resolved.
class TEngineWindowScale final : public IBrelEditInterface {
public:
    IBrelInterface* Window = nullptr;
    double ViewScaleFactor() const override {
        TMgrCtrl* ctl = Window ? Window->GetGrCtl() : nullptr;
        return ctl ? ctl->dscFact[0] : 0.0;
    }
};

} // namespace

bool InstallEngineEditWindowResolver() {
    // Looked up again while missing: the engine library may be loaded after
    // the viewer.
    auto lookup = [] {
        return reinterpret_cast<TEngineGetInterface>(dlsym(RTLD_DEFAULT, "brelGetInterface"));
    };
    SetBrelGetInterface([lookup, get = TEngineGetInterface(nullptr)](
                            TBrelWindowHandle handle) mutable -> IBrelEditInterface* {
        static TEngineWindowScale adapter;
        if (!get)
            get = lookup();
        IBrelInterface* w = nullptr;
        if (get)
            get(&w, std::uint64_t(handle));
        if (!w)
            return nullptr;
        adapter.Window = w;
        return &adapter;
    });
    return lookup() != nullptr;
}

} // namespace kel
