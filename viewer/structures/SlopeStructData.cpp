/*
 * Counts a route's structures per list and registers the maker of that view.
 */
#include "viewer/structures/SlopeStructData.h"

namespace kel {

int TAoCesDataOverCes::CstListCount(int i) const {
    // With three lists, index -1 or 3 yields 0.
    if (i < 0 || i >= FData.CstCount())
        return 0;
    TCustomCEList* l = FData.GetCstList(i);
    return l ? l->Count() : 0;
}

void InstallAoCesDataMaker() {
    SetAoCesDataMaker([] { return std::make_unique<TAoCesDataOverCes>(); });
}

} // namespace kel
