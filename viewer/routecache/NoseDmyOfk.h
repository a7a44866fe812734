#pragma once
// Dummy width data of a ramp rounded at its beginning point: the ramp's
// outer components nearest the BP are widened so that their edges run
// straight from where they meet the main line's matching lines to the main
// line's lines at the BP, and keep that width beyond.
#include "engine/section/OfkData.h"
#include "viewer/routecache/TeskNOSE.h"

namespace kel {

// Adjusts block nOfk of ofk, a copy of the ramp's width data. True when at
// least one ramp component was widened; false with ofk unchanged when the
// nose does not round its BP (height mode 1, BP rounding on, both width
// blocks linked, the main line's nose line on the side facing the ramp).
bool NoseMakeDmyOfkRoundBP(TCNoseData& Nose, TOfkData& ofk, int nOfk);
inline bool NoseMakeDmyOfk(TCNoseData& Nose, TOfkData& ofk, int nOfk) {
    return NoseMakeDmyOfkRoundBP(Nose, ofk, nOfk);
}
// Rebuilds the nose's dummy width blocks from its linked blocks and rounds
// the ramp's; the nose answers the rounded block through OfkR while the
// result is true.
bool NoseInitDmyOfk(TCNoseData& Nose);

} // namespace kel
