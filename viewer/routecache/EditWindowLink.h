#pragma once
// What the station-line texts need of the drawing edit windows: the scale
// factor of the current drawing view of a window. The edit-window
// subsystem installs the resolver; without one no handle is an edit window.
#include <cstdint>
#include <functional>

namespace kel {

using TBrelWindowHandle = std::uintptr_t;

class IBrelEditInterface {
public:
    virtual ~IBrelEditInterface() = default;
    virtual double ViewScaleFactor() const = 0;
};

using TBrelGetInterface = std::function<IBrelEditInterface*(TBrelWindowHandle)>;
// Installs the resolver; returns the previous one.
TBrelGetInterface SetBrelGetInterface(TBrelGetInterface resolver);
// The edit window's interface, nullptr when the handle is not an edit window.
IBrelEditInterface* brelGetInterface(TBrelWindowHandle handle);

// Installs the resolver over the engine library's brelGetInterface export
// when that library is in the process (looked up by name, so that the
// viewer runs without it): a window reports the scale factor of its
// drawing view's plotting context. False when the export is not there
// yet (it is looked up again on use).
bool InstallEngineEditWindowResolver();

} // namespace kel
