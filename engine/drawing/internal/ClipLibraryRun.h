#pragma once
// The facade's run through the clipping library alone, bypassing its own
// overlay: the reference the overlay's results are compared with; and its
// run with the own overlay leaving subjects and clips that touch to the
// library.
#include "engine/drawing/KelClip.h"

namespace kel {

struct TClipLibraryRun {
    static bool Execute(TCKelClip& c, TCMClipEncod* encode, TPolylineList& list) {
        c.FOwnOverlay = false;
        const bool ok = c.Execute(encode, list);
        c.FOwnOverlay = true;
        return ok;
    }
    static bool ExecuteWithoutContacts(TCKelClip& c, TCMClipEncod* encode, TPolylineList& list) {
        c.FOwnContacts = false;
        const bool ok = c.Execute(encode, list);
        c.FOwnContacts = true;
        return ok;
    }
};

} // namespace kel
