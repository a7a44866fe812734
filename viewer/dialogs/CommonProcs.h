#pragma once
// What the road viewer window offers its dialogs: the current viewpoint,
// the drive state, the scene's mode and its help.
#include "viewer/scene3d/RDTypes.h"

#include <cstdint>

namespace kel {

class ICommonProcs {
public:
    virtual ~ICommonProcs() = default;
    // True while a drive-through runs.
    virtual bool IsDriveing() const = 0;
    virtual TViewPoint GetVP() const = 0;
    // Applies a viewpoint and repaints.
    virtual void SetVP(const TViewPoint& VP) = 0;
    // Road scene (true) or railway host (false).
    virtual bool IsRoadMode() const = 0;
    // Shows a help topic (already mapped through the help-context map).
    virtual void ShowHelp(std::int32_t Topic) = 0;
};

} // namespace kel
