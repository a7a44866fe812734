#pragma once
// How a route's surface heights are computed at a station: from its own
// cross-section and profile, or from a nose's surface with the station and
// offset given on the ramp or on the main line.
#include <cstdint>

namespace kel {

class TCNoseData;
struct TTeskJSF_BLOCK;
struct TTeskOFK_BLOCK;

enum class TRDCalcHMode : std::uint8_t { chARA, chNose, chTp };

struct TRDCalcHeightRec {
    TTeskJSF_BLOCK* lpJsf = nullptr;
    TTeskOFK_BLOCK* lpOfk = nullptr;
    TRDCalcHMode Mode = TRDCalcHMode::chARA;
    TCNoseData* Nose = nullptr;
};

} // namespace kel
