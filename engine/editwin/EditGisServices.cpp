/*
 * Hands every caller the same mutable table by reference.
 */
#include "engine/editwin/EditGisServices.h"

namespace kel {

TEditGisServices& EditGisServices() noexcept {
    // Built on first call, thread-safely, with all entries empty.
    static TEditGisServices services;
    return services;
}

} // namespace kel
