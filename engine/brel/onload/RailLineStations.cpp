// The station builders restore base-route stations through the railway
// line stations: installed when the library is loaded.
#include "engine/rail/RailLineStations.h"

namespace {
const bool gInstalled = [] {
    kel::InstallRailLineStations();
    return true;
}();
} // namespace
