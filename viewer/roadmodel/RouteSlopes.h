#pragma once
// What the route reads of its slope definitions (the slope heads with their
// edge offsets and the section ranges of each side, given by the slope-data
// subsystem when it loads them), and the joining of cut and fill slope ends
// into connecting pieces.
#include <cstdint>
#include <utility>
#include <vector>

namespace kel {

class THeiData;
class TJsfData;

// One slope head: its station, station type (negative: not a station of
// the route), whether each side has slopes, and each side's edge offset
// (the last step's offset, else the side's outer offset).
struct TRDNoriHead {
    double Sta = 0;
    std::int32_t StaType = 0;
    bool HasSlope[2] = {true, true};
    double EdgeOffset[2] = {0, 0};
};

struct TRDNoriOutline {
    std::vector<TRDNoriHead> Heads;
    // Section ranges (start, end) of each side: slopes are left out there.
    std::vector<std::pair<double, double>> Sections[2];
    bool Empty() const { return Heads.empty() && Sections[0].empty() && Sections[1].empty(); }
    void Clear() {
        Heads.clear();
        Sections[0].clear();
        Sections[1].clear();
    }
};

// The kind names of the cut and fill lines' items.
extern const char* const NoriKindKiri; // "切"
extern const char* const NoriKindMori; // "盛"

// One side's cut and fill lines (offsets and heights; any may be nil).
struct TRDNoriSideLines {
    const THeiData* KiriHei = nullptr;
    TJsfData* KiriJsf = nullptr;
    const THeiData* MoriHei = nullptr;
    TJsfData* MoriJsf = nullptr;
};

// The pieces joining one side's cut ends to the neighbouring fill ends,
// into Hei (one block, an item per piece) and Jsf (one block, two points
// per piece); both get no blocks when there is no piece.
void LinkNoriHeiSide(const TRDNoriSideLines& Lines, const TRDNoriOutline& Nori, int lr, THeiData& Hei,
                     TJsfData& Jsf);

// The outer slope edge of side lr along the whole alignment (ssta..esta):
// from each kept head's edge offset to the next one's, merged where items
// continue each other; one item at offset 0 with fewer than two heads.
void MakeNoriEdge(const TRDNoriOutline& Nori, int lr, double ssta, double esta, THeiData& Edge);

// Mode of an item from its offsets: 0 constant when equal, else 1 linear.
inline std::int32_t HeiModeOf(double d1, double d2) {
    return d1 == d2 ? 0 : 1;
}

} // namespace kel
