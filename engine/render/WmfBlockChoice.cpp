#include "engine/render/WmfBlockChoice.h"

#include "engine/render/DrawParam.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace kel {

TWmfBlockChoice::TWmfBlockChoice(TPlotCtl* dov) : FDov(dov) {
    if (!dov)
        return;
    FillBlockList(dov, FBlockList);
    for (TBlock* b = dov->lpTopBlock; b; b = b->lpNext) {
        // The name field need not hold its terminating zero.
        const size_t n = strnlen(b->szName, sizeof b->szName);
        FRows.push_back({b, b->nBlock, FromAnsi(std::string_view(b->szName, n))});
    }
    std::stable_sort(FRows.begin(), FRows.end(), [](const TRow& a, const TRow& b) { return a.No < b.No; });
}

void TWmfBlockChoice::SetChecked(size_t row, bool checked) {
    if (row < FRows.size())
        FBlockList.SetVisible(FRows[row].No, checked);
}

bool TWmfBlockChoice::Checked(size_t row) const {
    return row < FRows.size() && FBlockList.GetVisible(FRows[row].No);
}

bool TWmfBlockChoice::Output(const std::u16string& fileName) {
    if (!FDov)
        return false;
    std::lock_guard<std::mutex> lock(RenderLock());
    TChosenBlocksScope scope(FDov, FBlockList, ScreenPixelsPerInch() * kMetafileFactor);
    return SaveDrawingAsWmf(FDov, fileName, GetMetafileDpi() / double(kMetafileFactor), true, kMargin);
}

} // namespace kel
