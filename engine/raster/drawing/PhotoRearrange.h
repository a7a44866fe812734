#pragma once
// The drawing's aerial photos (placed rasters of raster figures) without
// widgets: their drawing order front to back, renumbered on apply, and
// the choice of photos to delete, listed in drawing order.
#include "engine/drawing/PlotCtl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

// The Z order of a raster figure's placed raster (0 when it has none).
std::uint8_t PhotoZOrder(const THeader* h);

class TRearrangePhotoLogic {
public:
    struct TLine {
        std::string Text;
        THeader* Header;
    };
    // The headers sorted by Z order, then header number; lines "航空写真1", "航空写真2", ...
    void InitForm(const std::vector<THeader*>& headers);
    const std::vector<TLine>& Lines() const noexcept { return FLines; }
    // Exchanges the selected line with its neighbour; the selection follows.
    // Nothing at the first (up) or last (down) line.
    bool MoveUp(int& selected);
    bool MoveDown(int& selected);
    // Z orders 1, 2, ... from the front line down.
    void Apply() const;

private:
    std::vector<TLine> FLines;
};

class TSelPhotoLogic {
public:
    // Every line ticked; the headers sorted by Z order (the line texts stay).
    void InitForm(const std::vector<THeader*>& headers);
    int Count() const noexcept { return static_cast<int>(FHeaders.size()); }
    std::string LineText(int i) const { return "航空写真" + std::to_string(i + 1); }
    THeader* Header(int i) const { return FHeaders[static_cast<size_t>(i)]; }
    bool Checked(int i) const noexcept { return FChecked[static_cast<size_t>(i)]; }
    void SetChecked(int i, bool on) { FChecked[static_cast<size_t>(i)] = on; }
    void SelectAll();
    void UnSelectAll();
    void SelectRev();
    bool OkEnabled() const;
    // The ticked photos' positions in the input list, ascending.
    std::vector<int> Result() const;

private:
    std::vector<THeader*> FHeaders;
    std::vector<int> FPositions; // input position + 1 of each line's header
    std::vector<bool> FChecked;
};

} // namespace kel
