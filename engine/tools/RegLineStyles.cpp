#include "engine/tools/RegLineStyles.h"

#include "engine/tin/LuLineStyle.h"

namespace kel {

THeightLineStyles ReadRegHeightLineStyles() {
    TLuLineStyleList list; // the defaults with the stored value over them
    THeightLineStyles r{};
    for (int i = 0; i < kHeightLineStyleCount; ++i)
        r[size_t(i)] = list.GetItems(i);
    return r;
}

} // namespace kel
