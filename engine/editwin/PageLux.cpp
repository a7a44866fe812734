#include "engine/editwin/internal/PageLux.h"

#include "engine/tin/LuxFile.h"

namespace kel {

void TLuxDeleter::operator()(TLuxFile* lux) const noexcept {
    delete lux;
}

TLuxPtr NewLuxFile() {
    return TLuxPtr(new TLuxFile());
}

void ClearLuxFile(TLuxFile* lux) {
    if (lux)
        lux->Clear();
}

bool LuxFileEmpty(const TLuxFile* lux) {
    return !lux || lux->IsEmptySuface();
}

} // namespace kel
