#pragma once
// What the block dialog of the metafile output shows and does, apart from
// its widgets: one row per block of a drawing sorted by block number, the
// tick of a row as the block's Visible flag, and the output of the ticked
// blocks as a WMF at twice the screen resolution (the header claiming the
// screen resolution), clipped to the paper frame, with a margin of 100.
#include "engine/render/WmfOutput.h"

#include <string>
#include <vector>

namespace kel {

class TWmfBlockChoice {
public:
    struct TRow {
        TBlock* Block;
        int32_t No;
        std::string Name; // UTF-8
    };
    inline static constexpr int32_t kMetafileFactor = 2;
    inline static constexpr int32_t kMargin = 100;

    // Every block of the drawing, none ticked.
    explicit TWmfBlockChoice(TPlotCtl* dov);
    TPlotCtl* Dov() const noexcept { return FDov; }
    const std::vector<TRow>& Rows() const noexcept { return FRows; }
    const TBlockList& BlockList() const noexcept { return FBlockList; }
    // The tick of a row becomes its block's Visible flag.
    void SetChecked(size_t row, bool checked);
    bool Checked(size_t row) const;
    // Writes the ticked blocks; every block's visibility, the figure mask and
    // the metafile resolution are as before afterwards, also when an error
    // passes. False when the file cannot be written.
    bool Output(const std::u16string& fileName);

private:
    TPlotCtl* FDov;
    TBlockList FBlockList;
    std::vector<TRow> FRows;
};

} // namespace kel
