#pragma once
// An offset line built item by item with the merging of
// THeiData::BlockOptimization2 applied as the items come, so that a long
// run of items that continue one another is never held item by item.
#include "core/records/TeskHei.h"

#include <cstdint>
#include <vector>

namespace kel {

class THeiLineMerger {
public:
    // ACompareNames: items merge only when their comments read the same.
    explicit THeiLineMerger(bool ACompareNames) : FCompareNames(ACompareNames) {}

    // The item continues the last item (within 1e-7 at the meeting station and
    // offset, with the same gradient): the last item is extended to its end;
    // otherwise it is appended, its mode set from its two offsets. The
    // items then equal those BlockOptimization2 leaves of all items added.
    void Add(double Sta1, double D1, double Sta2, double D2, const char (&Comment)[40]);
    void Add(const TTeskHEI_DATA& Item) { Add(Item.lsta1, Item.d1, Item.lsta2, Item.d2, Item.comment); }
    int32_t Count() const noexcept { return static_cast<int32_t>(FItems.size()); }
    // Replaces the items of B by the merged ones and empties the merger.
    void MoveTo(TTeskHEI_BLOCK& B);

private:
    bool FCompareNames;
    std::vector<TTeskHEI_DATA> FItems;
};

} // namespace kel
