#include "viewer/roadmodel/RDRouteInfo.h"

namespace kel {

// Shared design data is released by reference count: the entry drops its
// references and the last holder frees the data.
TRDRouteInfo::~TRDRouteInfo() = default;

} // namespace kel
