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

} // namespace kel
