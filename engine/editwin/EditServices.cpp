#include "engine/editwin/EditServices.h"

namespace kel {

TEditWindowServices& EditWindowServices() noexcept {
    static TEditWindowServices services;
    return services;
}

} // namespace kel
