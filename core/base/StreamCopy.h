#pragma once
// Copying an object through its stream form: what it saves, a second object
// loads.
#include "core/base/Stream.h"

namespace kel {

// Dest takes Src's content as Src saves it (nothing when they are one).
template <class TSrc, class TDest> void CopyThroughStream(TSrc& Src, TDest& Dest) {
    if (static_cast<const void*>(&Src) == static_cast<const void*>(&Dest))
        return;
    TMemoryStream ms;
    Src.SaveToStream(ms);
    ms.SetPosition(0);
    Dest.LoadFromStream(ms);
}

} // namespace kel
