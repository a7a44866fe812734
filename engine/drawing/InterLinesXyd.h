#pragma once
// Polylines whose crossings with a drawing's figures are wanted, the layer
// groups to search, the figure numbers to leave out per polyline, and per
// polyline and layer group the buffer that receives the crossing points.
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PolyInterXyd.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kel {

// One flag per layer 0..4095: 1 search, 0 skip.
using TLayerGroup = std::array<uint8_t, kLayerCount>;

struct TInterLinesAnsRec {
    TLayerGroup LayerGroup{};
    int32_t AnsCount = 0;
    TInterXYD* AnsXyd = nullptr; // from BrelAllocMem, filled by the calculation; freed here
    std::vector<bool> IsVertex;
};

struct TInterLinesRec {
    std::vector<TPointX> PntList;
    std::vector<int32_t> ExcludeID;
    std::vector<TInterLinesAnsRec> AnsBuf;
};
using PInterLinesRec = TInterLinesRec*;

class TInterLinesXyd {
public:
    TInterLinesXyd() = default;
    TInterLinesXyd(const TInterLinesXyd&) = delete;
    TInterLinesXyd& operator=(const TInterLinesXyd&) = delete;
    ~TInterLinesXyd() { Clear(); }

    // "1,3-5,9-7": single layers and ranges (either order); items that are
    // no number or range, and layers outside 0..4095, are skipped. Returns
    // the new group's index.
    int32_t AddLayerGroup(std::string_view layers);
    void AddPolyline(int32_t n, const TPointX* points, const std::vector<int32_t>& exclude);
    // One empty buffer per layer group for every polyline (all layers when
    // there is no group yet). For fresh records: earlier answers are not freed.
    void InitAnsBuf();
    // Frees every polyline with its answers; the layer groups stay.
    void Clear() noexcept;

    int32_t Count() const noexcept { return static_cast<int32_t>(FList.size()); }
    PInterLinesRec GetItems(int32_t i);
    TPolyLine GetPolyLines(int32_t i);
    int32_t GetInterCount(int32_t i, int32_t group);
    TInterXYD* GetInterXyd(int32_t i, int32_t group);
    int32_t LayerGroupCount() const noexcept { return static_cast<int32_t>(FLayerGroup.size()); }
    const TLayerGroup& LayerGroup(int32_t k) const;

private:
    TInterLinesAnsRec& Ans(int32_t i, int32_t group);
    std::vector<std::unique_ptr<TInterLinesRec>> FList;
    std::vector<TLayerGroup> FLayerGroup;
};

} // namespace kel
