#pragma once
// The values the road-surface step needs at two consecutive stations of an
// area (index 0 the previous, 1 the current one): the centre-line point,
// the cross-section evaluated there, the point of every offset line and the
// slope points of both sides. Each is computed once per station and slot;
// moving on to the next station flips the slots.
#include "viewer/scene/SurfacePolylines.h"

#include "viewer/roadmodel/RouteQueries.h"
#include "viewer/routecache/OfkSingleData.h"

#include "core/records/TeskHei.h"
#include "core/records/TeskJsf.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kel {

// What the cache takes of an area's build information and its route.
struct TRomenCacheSource {
    TTeskSYU* Syu = nullptr;           // the route's alignment
    TTeskJSF_BLOCK* Jsf = nullptr;     // vertical alignment
    TTeskOFK_BLOCK* Ofk = nullptr;     // cross-section without margin widths
    TTeskOFK_BLOCK* OfkY = nullptr;    // cross-section with margin widths
    const TTeskHEI* OfkHeiY = nullptr; // offset lines of the area
    int Lnn = 0;                       // centre element of the width composition
    bool SlideMup = false;             // the route list's slide switch
    // The route's base alignment: the station and alignment its sections
    // refer to. Empty when the route has none.
    std::function<TTeskSYU*(double Sta, double& BaseSta)> BaseStation;
    // The route's offset-line point (with margin widths) from the centre
    // point and the evaluated section.
    std::function<TRDOfkXyd(const TRDXydCache& Centre, const TOfkSingleData& Section, int FkIdx)> OfkXyd;
    // The route's slope point of a kind (0..2) and side (0 left, 1 right);
    // false when it cannot be computed.
    std::function<bool(const TRDXydCache& Centre, int Kind, int LR, TRDNoriXyd& Point)> NoriXyd;
};

class TRomenXyzCache {
public:
    void Init(const TRomenCacheSource& ASource);
    bool XyzRev() const { return FXyzRev; }
    void Flip();

    // Plan point and the two heights of offset line fkIdx at cSta.
    void CalcXyz(int nIdx, int fkIdx, double cSta, double& xx, double& yy, double (&zz)[2]);
    void ClearCacheFlag(int nIdx, int nFkIdx);
    // The slope points of side lr at cSta, sorted by offset; nothing for a null NR.
    void CalcXyzNr(int nIdx, int lr, double cSta, TRDNoriXydList* NR);
    // Not cached: the plan point at a station and offset from the centre
    // line, with the direction and the two heights.
    void Xy(double dSta, double dd, double& xx, double& yy) const;
    void XydFh(double dSta, double dd, double& xx, double& yy, double& ss, double (&zz)[2]) const;
    // Offset line fkIdx's points at index 0 and 1, moved 1 mm sideways
    // when the slide switch is on.
    void MupSlide(int fkIdx, bool SlideLeft, double& ax1, double& ay1, double& ax2, double& ay2) const;
    // True when (xx, yy) lies on the cross-section line of a cached station,
    // with the offset line found there among Indices (-1 none) and its heights.
    bool chkGeo1_h(double xx, double yy, const std::vector<int>& Indices, int& chkfkIdx,
                   double (&cz)[2]) const;

    // How many evaluations were made (for the once-per-station rule).
    struct TCounts {
        int Centre = 0, Section = 0, Ofk = 0, Nori = 0;
    };
    const TCounts& Counts() const { return FCounts; }

private:
    struct TXyz {
        bool Calced = false;
        TRDOfkXyd Xyd;
    };
    struct TNori {
        bool Calced = false;
        TRDNoriXyd Xyd;
    };
    int Slot(int nIdx) const;
    void ClearSlot(int slot);
    const TRDXydCache& Centre(int slot, double sta);

    bool FXyzRev = false;
    std::array<TOfkSingleData, 2> OfkHData{};
    std::array<bool, 2> FOfkHValid{};
    std::array<TRDXydCache, 2> CentXyd{};
    std::array<std::vector<TXyz>, 2> Xyz;
    TNori NoriXyz[2][2][3] = {};
    TRomenCacheSource FSource;
    TCounts FCounts;
};

} // namespace kel
