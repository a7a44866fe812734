/*
 * Keeps one process-wide table of dialog factories, built on first use and replaced whole.
 */
#include "viewer/roadview/ui/RoadViewDialogs.h"

namespace kel {

TRoadViewDialogs& RoadViewDialogs() {
    static TRoadViewDialogs d;
    return d;
}

void SetRoadViewDialogs(TRoadViewDialogs d) {
    RoadViewDialogs() = std::move(d);
}

} // namespace kel
