#pragma once
// Records and small rules of the route queries: the offset-line and slope
// points, the caller's alignment-point cache, the texts of the alignment
// calculation error codes, the mapping of width-line indexes to
// cross-section line numbers, the slope mode of a route and the picking of
// one offset line's heights at a station.
#include "viewer/scene3d/RDTypes.h"

#include "core/records/TeskHei.h"
#include "engine/drawing/BrelPoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

struct TRDOfkXyd {
    double xx = 0, yy = 0;
    double sc = 0, sinsg = 0, cossg = 0;
    double zz[2] = {0, 0};
    std::int32_t LR = 0; // 0 centre, -1 first side, +1 second side
};

struct TRDXydCache {
    bool Calced = false;
    double Sta = 0, xc = 0, yc = 0, sc = 0, sinsg = 0, cossg = 0;
};

struct TRDNoriXyd {
    double xx = 0, yy = 0, sc = 0, sinsg = 0, cossg = 0, dd = 0, zz = 0;
    std::int32_t LR = 0;
    std::int32_t km = 0;
    TPointX PointX() const { return TPointX(xx, yy, zz); }
};

class TRDNoriXydList : public std::vector<TRDNoriXyd> {
public:
    // Index of the first point of that kind; -1 when none.
    std::int32_t HasItem(std::int32_t km) const;
    // By |dd| ascending; values within 0.5e-6 compare equal (order kept).
    void SortDD();
};

enum class TAONoriMode : std::uint8_t { onmNori, onmOdnNr, onmPlan3D };

// The slope mode of a route in a scene of that operation mode.
TAONoriMode NoriModeOf(TACOperation Op, const std::string& PlnName);
inline std::int32_t NoriModeIdx(TAONoriMode m) {
    return static_cast<std::int32_t>(m);
}

// The text of an alignment-calculation error code.
std::string CalcErrorMessage(std::int32_t Code);
// "PasOrvOfk_hh2 : <text> (<fkIdx>)".
std::string OfkHeightErrorText(std::int32_t Code, std::int32_t FkIdx);

// Width-line index k of a width list with nL left lines as a cross-section
// line number (centre 0, then the left lines, then the right ones).
std::int32_t FukuIdxToOfkIdx(std::int32_t nL, std::int32_t k);

// The break index of offset line fkIdx when the first side has n lines,
// and its side.
std::int32_t OfkBreakIndex(std::int32_t fkIdx, std::int32_t n);
std::int32_t OfkSide(std::int32_t fkIdx, std::int32_t n);

// The point at offset d from the cached alignment point, on side LR, with
// the two heights hh.
TRDOfkXyd OfkPointAt(const TRDXydCache& Cache, double d, std::int32_t LR, const double hh[2]);

// The point of offset line fkIdx at the cached station: d its offset,
// Heights the two heights per break of the caller's evaluated section
// (BreakCount breaks). An fkIdx that is negative, past the offset lines
// (LineCount) or whose break lies outside the section raises EKelError
// "PasOrvOfk_hh2 : 解無し (fkIdx)".
TRDOfkXyd OfkXydAt(const TRDXydCache& Cache, double d, std::int32_t fkIdx, std::int32_t n,
                   std::int32_t LineCount, const double (*Heights)[2], std::int32_t BreakCount);

// The offset of an offset line at Sta: the item whose station range holds it
// (within 0.5e-6), found by binary search over the station-ordered items;
// constant or linear by the item's mode. False when no item holds it.
bool OffsetAtSta(const TTeskHEI_BLOCK& Block, double Sta, double& d);

} // namespace kel
