#pragma once
// The facade's run through the clipping library alone, bypassing its own
// overlay: the reference the overlay's results are compared with; and its
// run with the own overlay taking subjects and clips that touch as well.
#include "engine/drawing/KelClip.h"

namespace kel {

struct TClipLibraryRun {
    static bool Execute(TCKelClip& c, TCMClipEncod* encode, TPolylineList& list) {
        c.FOwnOverlay = false;
        const bool ok = c.Execute(encode, list);
        c.FOwnOverlay = true;
        return ok;
    }
    // The default call, snapping result rings of points points or more.
    static bool ExecuteSnappingFrom(TCKelClip& c, size_t points, TCMClipEncod* encode, TPolylineList& list) {
        c.FSnapRingPoints = points;
        const bool ok = c.Execute(encode, list);
        c.FSnapRingPoints = kClipSnapRingPoints;
        return ok;
    }
    static bool ExecuteWithContacts(TCKelClip& c, TCMClipEncod* encode, TPolylineList& list) {
        c.FOwnContacts = true;
        const bool ok = c.Execute(encode, list);
        c.FOwnContacts = false;
        return ok;
    }
};

} // namespace kel
