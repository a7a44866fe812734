#pragma once
// Read-only views of the road width data: the area in force at a station,
// the component master of an area and the interpolation of its row tables.
// Tables are sized by the counts of the data, never by a fixed capacity.
#include <vector>

#include "alignment/internal/SyuFrame.h"
#include "core/records/TeskOfk.h"

namespace kel::sorvan {

class OfkBlockView {
public:
    explicit OfkBlockView(const TTeskOFK_BLOCK* b) {
        if (!b)
            return;
        TTeskOFK_BLOCK h = LoadRecord<TTeskOFK_BLOCK>(b);
        areas_ = h.AREA;
        nn_ = (h.AREA && h.nn > 0) ? h.nn : 0;
    }
    int Count() const { return nn_; }
    const TTeskOFK_AREA* AreaAt(int i) const {
        return reinterpret_cast<const TTeskOFK_AREA*>(reinterpret_cast<const unsigned char*>(areas_) +
                                                      std::ptrdiff_t(i) * sizeof(TTeskOFK_AREA));
    }
    double AreaSta(int i) const { return LoadRecord<double>(AreaAt(i)); }
    // The first area at or before the first start, the last at or after the
    // last start, otherwise the last area starting at or before the station.
    int AreaIndexAt(double sta) const {
        if (nn_ <= 0)
            return -1;
        if (sta <= AreaSta(0))
            return 0;
        if (sta >= AreaSta(nn_ - 1))
            return nn_ - 1;
        int lo = 0, hi = nn_ - 1;
        while (lo < hi) {
            int mid = lo + (hi - lo + 1) / 2;
            if (AreaSta(mid) <= sta)
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    }

private:
    const TTeskOFK_AREA* areas_ = nullptr;
    int nn_ = 0;
};

// Linear interpolation over a row table: values of row r at vals[r*stride+col].
inline double InterpRows(std::int32_t nn, const double* sta, const double* vals, int stride, int col,
                         double x) {
    if (nn <= 0 || !sta || !vals)
        return 0.0;
    auto S = [&](int r) { return LoadAt<double>(sta, r); };
    auto V = [&](int r) { return LoadAt<double>(vals, std::ptrdiff_t(r) * stride + col); };
    // One row (also for a station that compares with nothing, NaN) is constant.
    if (nn == 1 || x <= S(0))
        return V(0);
    if (x >= S(nn - 1))
        return V(nn - 1);
    int lo = 1, hi = nn - 1; // first row i with x <= sta(i)
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (x <= S(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return nubHDaiked(S(lo - 1), V(lo - 1), S(lo), V(lo), x);
}

class AreaView {
public:
    explicit AreaView(const TTeskOFK_AREA* a) {
        if (!a)
            return;
        present_ = true;
        area_ = LoadRecord<TTeskOFK_AREA>(a);
        if (area_.FK.MstBlk) {
            hasMst_ = true;
            mst_ = LoadRecord<TTeskOFK_MST_BLOCK>(area_.FK.MstBlk);
        }
    }
    bool Present() const { return present_; }
    bool HasMaster() const { return hasMst_; }
    const TTeskOFK_AREA& Raw() const { return area_; }
    const TTeskOFK_MST_BLOCK& Master() const { return mst_; }
    int Components(int side) const {
        if (!hasMst_)
            return 0;
        std::int32_t n = mst_.DATA[side == 0 ? 0 : 1].nl;
        return n > 0 ? n : 0;
    }
    std::int32_t Kind(int side, int c) const {
        const TTeskOFK_MST_DATA& d = mst_.DATA[side == 0 ? 0 : 1];
        return d.AWRTP ? LoadAt<std::int32_t>(d.AWRTP, c) : 0;
    }
    double StepHeight(int side, int c) const {
        const TTeskOFK_MST_DATA& d = mst_.DATA[side == 0 ? 0 : 1];
        return d.mh ? LoadAt<double>(d.mh, c) : 0.0;
    }
    const char* Name(int side, int c) const {
        const TTeskOFK_MST_DATA& d = mst_.DATA[side == 0 ? 0 : 1];
        return d.Name ? d.Name + std::ptrdiff_t(c) * 20 : nullptr;
    }
    double ShiftAt(double sta) const {
        return InterpRows(area_.FK.nn, area_.FK.sta, area_.FK.Shift, 1, 0, sta);
    }
    double WidthAt(int side, int c, double sta) const {
        int n = Components(side);
        return InterpRows(area_.FK.nn, area_.FK.sta, side == 0 ? area_.FK.FK_L : area_.FK.FK_R, n, c, sta);
    }
    double SlopeAt(int side, int c, double sta) const {
        int n = Components(side);
        return InterpRows(area_.SLP.nn, area_.SLP.sta, side == 0 ? area_.SLP.Slp_L : area_.SLP.Slp_R, n, c,
                          sta);
    }

private:
    bool present_ = false;
    bool hasMst_ = false;
    TTeskOFK_AREA area_{};
    TTeskOFK_MST_BLOCK mst_{};
};

// The calculations of the width data (results in vectors sized by the
// component counts).
std::int32_t AreaSurface(int side, const AreaView& a, double sta, double& w, double& h);
std::int32_t AreaOffsets(int side, const AreaView& a, double sta, std::vector<double>& out);
std::int32_t AreaSlopes(int side, const AreaView& a, double sta, std::vector<double>& out);
// Planned-height position of the side (signed offset from the section centre).
double PhPosition(int side, const AreaView& a, double sta);
// Offsets from the alignment centre line: mode 0 the shift, 1 left, other right.
std::int32_t OfkOffsetsWithShift(int mode, const OfkBlockView& b, double sta, std::vector<double>& out);

} // namespace kel::sorvan
