// Cross-section widths, slopes, centre shift, surface and planned-height
// position of the road width data at a station.
#include <cmath>

#include "alignment/Sorvan.h"
#include "alignment/internal/OfkTables.h"
#include "platform/sys/CBoundary.h"

namespace kel::sorvan {

namespace {

// Picks the components whose slope AreaSlopes uses as the reference for the AWRTP_SF ones.
bool IsRoadway(std::int32_t k) {
    return k == AWRTP_CT || k == AWRTP_SY || k == AWRTP_RS || k == AWRTP_CS;
}

// Writes v.size() doubles and gets no length for out, so the caller's array must hold one value
// per component of the side, and at least one.
void CopyOut(const std::vector<double>& v, double* out) {
    for (std::size_t i = 0; i < v.size(); ++i)
        StoreAt<double>(out, std::ptrdiff_t(i), v[i]);
}

} // namespace

// Interpolates the SFD rows at the station. Both outputs are zeroed first, so a caller that
// ignores kNoData works with a width and height of 0. On side 0 the width comes back negative
// while the height keeps its sign.
std::int32_t AreaSurface(int side, const AreaView& a, double sta, double& w, double& h) {
    w = h = 0;
    if (!a.Present() || a.Raw().SFD.nn <= 0)
        return kNoData;
    const TTeskOFK_DATA_SFD& s = a.Raw().SFD;
    // Each SFD row holds two columns, one per side; a side other than 0 reads column 1.
    int col = side == 0 ? 0 : 1;
    w = InterpRows(s.nn, s.sta, s.Width, 2, col, sta);
    h = InterpRows(s.nn, s.sta, s.Height, 2, col, sta);
    if (side == 0)
        w = -w;
    return kOk;
}

std::int32_t AreaOffsets(int side, const AreaView& a, double sta, std::vector<double>& out) {
    out.assign(1, 0.0);
    if (!a.Present() || !a.HasMaster())
        return kNoData;
    int n = a.Components(side);
    double W = 0, H = 0;
    AreaSurface(side, a, sta, W, H);
    out.assign(std::max(n, 1), 0.0);
    double sum = 0;
    for (int c = 0; c < n; ++c) {
        // An AWRTP_SF component does not advance the sum, so the component after it starts from
        // the same edge.
        if (a.Kind(side, c) != AWRTP_SF)
            sum += a.WidthAt(side, c, sta);
        out[c] = side == 0 ? -sum : sum;
    }
    // W already carries the side's sign, so it is added on both sides. After a 3.5 wide component,
    // a W of 0.75 puts the AWRTP_SF offset at 4.25.
    for (int c = 0; c < n; ++c)
        if (a.Kind(side, c) == AWRTP_SF)
            out[c] += W;
    return kOk;
}

// Reads each component's slope at the station, except for AWRTP_SF, whose slope is derived from
// the roadway slope and the SFD width and height.
std::int32_t AreaSlopes(int side, const AreaView& a, double sta, std::vector<double>& out) {
    out.assign(1, 0.0);
    if (!a.Present() || !a.HasMaster())
        return kNoData;
    int n = a.Components(side);
    double R = 0;
    // The loop runs on after a match, so the last roadway component supplies R. Without one R
    // stays 0.
    for (int c = 0; c < n; ++c)
        if (IsRoadway(a.Kind(side, c)))
            R = a.SlopeAt(side, c, sta);
    double W = 0, H = 0;
    AreaSurface(side, a, sta, W, H);
    // Slopes are in percent, hence the 0.01 and the 100. With R = 2, W = 3 and H = 0.1 this is
    // (0.06 - 0.1) / 3 * 100, about -1.33. A zero width would divide by zero, so it yields slope
    // 0.
    double surf = W != 0 ? (R * W * 0.01 - H) / W * 100 : 0.0;
    out.assign(std::max(n, 1), 0.0);
    for (int c = 0; c < n; ++c)
        out[c] = a.Kind(side, c) == AWRTP_SF ? surf : a.SlopeAt(side, c, sta);
    return kOk;
}

// Works out the position for both sides before picking one, because the upper part of the mode
// word can make one side's value stand for both.
double PhPosition(int side, const AreaView& a, double sta) {
    std::vector<double> f[2];
    AreaOffsets(0, a, sta, f[0]);
    AreaOffsets(1, a, sta, f[1]);
    double b = a.ShiftAt(sta);
    const TTeskOFK_DATA_PH& ph = a.Raw().PH;
    std::int32_t word = ph.Mode[0];
    int m = word & 0xFF;
    const unsigned char* d = ph.DATA.All;
    // A component index outside the side's range counts as offset 0.
    auto F = [&](int s, std::int32_t c) {
        int n = a.Components(s);
        return (c >= 0 && c < n) ? f[s][c] : 0.0;
    };
    double v[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        double x = 0;
        switch (m) {
        case 0:
            x = std::fabs(LoadAt<double>(d, i));
            break;
        case 1:
            x = F(i, LoadAt<std::int32_t>(d, i));
            break;
        // Takes the middle of the span from the inner edge of component c to the outer edge of e.
        // The data holds one index pair per side. With offsets 3.5, 7 and 8, the pair 1, 2 gives
        // 3.5 + 4.5 / 2 = 5.75. A negative index leaves the position at 0.
        case 2: {
            std::int32_t c = LoadAt<std::int32_t>(d, 2 * i), e = LoadAt<std::int32_t>(d, 2 * i + 1);
            if (c < 0 || e < 0)
                break;
            if (c > e)
                std::swap(c, e);
            // Component 0 starts at the axis, so it has no inner offset to read; index c - 1 would
            // be -1.
            if (c == e)
                x = c == 0 ? F(i, 0) / 2 : std::fabs(F(i, c - 1)) + std::fabs(F(i, c) - F(i, c - 1)) / 2;
            else
                x = c == 0 ? std::fabs(F(i, e)) / 2
                           : std::fabs(F(i, c - 1)) + std::fabs(F(i, e) - F(i, c - 1)) / 2;
            break;
        }
        // Subtracts the centre shift from the signed distance: distance 5 and shift 0.5 give -5.5
        // on side 0 and 4.5 on side 1.
        case 3: {
            double dd = std::fabs(LoadAt<double>(d, i));
            x = (i == 1 ? dd : -dd) - b;
            break;
        }
        default:
            break;
        }
        // The other modes yield a size here, and side 0 is made negative. Mode 3 is left out
        // because its sign is already set and the shift may carry it across the axis.
        if (i == 0 && m != 3)
            x = -std::fabs(x);
        v[i] = x;
    }
    // The larger threshold must be tested first, since a word of 512 or more also passes the 256
    // test.
    if (word >= 512)
        v[0] = v[1];
    else if (word >= 256)
        v[1] = v[0];
    return v[side == 0 ? 0 : 1];
}

// Mode 0 yields the centre shift alone in one slot, mode 1 the offsets of side 0, and other modes
// those of side 1, each moved by the shift.
std::int32_t OfkOffsetsWithShift(int mode, const OfkBlockView& b, double sta, std::vector<double>& out) {
    out.assign(1, 0.0);
    if (b.Count() <= 0)
        return kNoData;
    AreaView a(b.AreaAt(b.AreaIndexAt(sta)));
    double shift = a.ShiftAt(sta);
    if (mode == 0) {
        out[0] = shift;
        return kOk;
    }
    int side = mode == 1 ? 0 : 1;
    AreaOffsets(side, a, sta, out);
    int n = a.Components(side);
    for (int c = 0; c < n; ++c)
        out[c] += shift;
    return kOk;
}

} // namespace kel::sorvan

using namespace kel;
using namespace kel::sorvan;

extern "C" {

// On a null argument Shift is left unwritten.
KEL_EXPORT std::int32_t orvArea_shift(TTeskOFK_AREA* Area, double Sta, double* Shift) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        if (!Area || !Shift)
            return kNoData;
        StoreAt<double>(Shift, 0, AreaView(Area).ShiftAt(Sta));
        return kOk;
    });
}

// The count is checked before an area is looked up, so an empty block ends here.
KEL_EXPORT std::int32_t orvOfk_shift(TTeskOFK_BLOCK* Ofk, double Sta, double* Shift) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        OfkBlockView b(Ofk);
        if (b.Count() <= 0 || !Shift)
            return kNoData;
        StoreAt<double>(Shift, 0, AreaView(b.AreaAt(b.AreaIndexAt(Sta))).ShiftAt(Sta));
        return kOk;
    });
}

// On failure slot 0 is set to 0 and the status is passed on, whereas orvOfk_f reports kOk for an
// area without master.
KEL_EXPORT std::int32_t orvArea_f(std::int32_t Side, TTeskOFK_AREA* Area, double Sta, double* Offsets) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        if (!Offsets)
            return kNoData;
        AreaView a(Area);
        std::vector<double> v;
        std::int32_t rc = AreaOffsets(Side, a, Sta, v);
        if (rc != kOk) {
            StoreAt<double>(Offsets, 0, 0.0);
            return rc;
        }
        CopyOut(v, Offsets);
        return kOk;
    });
}

KEL_EXPORT std::int32_t orvOfk_f(std::int32_t Side, TTeskOFK_BLOCK* Ofk, double Sta, double* Offsets) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        OfkBlockView b(Ofk);
        if (b.Count() <= 0 || !Offsets)
            return kNoData;
        AreaView a(b.AreaAt(b.AreaIndexAt(Sta)));
        std::vector<double> v;
        AreaOffsets(Side, a, Sta, v); // an area without master leaves slot 0 at 0
        CopyOut(v, Offsets);
        return kOk;
    });
}

// Offsets stays untouched when no data is found.
KEL_EXPORT std::int32_t orvOfk_f_shift(std::int32_t Mode, TTeskOFK_BLOCK* Ofk, double Sta, double* Offsets) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        if (!Offsets)
            return kNoData;
        std::vector<double> v;
        std::int32_t rc = OfkOffsetsWithShift(Mode, OfkBlockView(Ofk), Sta, v);
        if (rc != kOk)
            return rc;
        CopyOut(v, Offsets);
        return kOk;
    });
}

// Returns one slot of what orvOfk_f_shift would write. Offset is zeroed before the remaining
// checks, so a rejected index leaves 0. In mode 0 the single valid index is 0.
KEL_EXPORT std::int32_t orvOfk_f_line(std::int32_t Mode, std::int32_t Index, TTeskOFK_BLOCK* Ofk, double Sta,
                                      double* Offset) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        if (!Offset)
            return kNoData;
        StoreAt<double>(Offset, 0, 0.0);
        OfkBlockView b(Ofk);
        if (b.Count() <= 0 || Index < 0)
            return kNoData;
        AreaView a(b.AreaAt(b.AreaIndexAt(Sta)));
        int count = Mode == 0 ? 1 : a.Components(Mode == 1 ? 0 : 1);
        if (Index >= count)
            return kNoData;
        std::vector<double> v;
        std::int32_t rc = OfkOffsetsWithShift(Mode, b, Sta, v);
        if (rc != kOk)
            return rc;
        StoreAt<double>(Offset, 0, v[Index]);
        return kOk;
    });
}

KEL_EXPORT std::int32_t orvOfk_f_type(std::int32_t Mode, std::int32_t Kind, TTeskOFK_BLOCK* Ofk, double Sta,
                                      double* Offset) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        if (!Offset)
            return kNoData;
        StoreAt<double>(Offset, 0, 0.0);
        // Other modes have no side to search and succeed with offset 0.
        if (Mode != 1 && Mode != 2)
            return kOk;
        OfkBlockView b(Ofk);
        if (b.Count() <= 0)
            return kNoData;
        int side = Mode == 1 ? 0 : 1;
        AreaView a(b.AreaAt(b.AreaIndexAt(Sta)));
        int found = -1;
        // There is no break, so with several components of this kind the one with the highest
        // index is used.
        for (int c = 0; c < a.Components(side); ++c)
            if (a.Kind(side, c) == Kind)
                found = c;
        if (found < 0)
            return kNoData;
        std::vector<double> v;
        std::int32_t rc = OfkOffsetsWithShift(Mode, b, Sta, v);
        if (rc != kOk)
            return rc;
        StoreAt<double>(Offset, 0, v[found]);
        return kOk;
    });
}

// Slopes is written on success and left alone otherwise.
KEL_EXPORT std::int32_t orvArea_k(std::int32_t Side, TTeskOFK_AREA* Area, double Sta, double* Slopes) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        if (!Slopes)
            return kNoData;
        std::vector<double> v;
        std::int32_t rc = AreaSlopes(Side, AreaView(Area), Sta, v);
        if (rc != kOk)
            return rc;
        CopyOut(v, Slopes);
        return kOk;
    });
}

KEL_EXPORT std::int32_t orvOfk_k(std::int32_t Side, TTeskOFK_BLOCK* Ofk, double Sta, double* Slopes) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        OfkBlockView b(Ofk);
        if (b.Count() <= 0 || !Slopes)
            return kNoData;
        std::vector<double> v;
        std::int32_t rc = AreaSlopes(Side, AreaView(b.AreaAt(b.AreaIndexAt(Sta))), Sta, v);
        if (rc != kOk)
            return rc;
        CopyOut(v, Slopes);
        return kOk;
    });
}

// Width and Height are each optional. They are stored even when the status is kNoData, and then
// hold 0.
KEL_EXPORT std::int32_t orvArea_sf(std::int32_t Side, TTeskOFK_AREA* Area, double Sta, double* Width,
                                   double* Height) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        double w = 0, h = 0;
        std::int32_t rc = AreaSurface(Side, AreaView(Area), Sta, w, h);
        if (Width)
            StoreAt<double>(Width, 0, w);
        if (Height)
            StoreAt<double>(Height, 0, h);
        return rc;
    });
}

// PhPosition returns no status, so once Area is non-null the result is kOk.
KEL_EXPORT std::int32_t orvArea_ph(std::int32_t Side, TTeskOFK_AREA* Area, double Sta, double* Position) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        if (!Position)
            return kNoData;
        StoreAt<double>(Position, 0, 0.0);
        if (!Area)
            return kNoData;
        StoreAt<double>(Position, 0, PhPosition(Side, AreaView(Area), Sta));
        return kOk;
    });
}

KEL_EXPORT std::int32_t orvOfk_ph(std::int32_t Side, TTeskOFK_BLOCK* Ofk, double Sta, double* Position) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        if (!Position)
            return kNoData;
        StoreAt<double>(Position, 0, 0.0);
        OfkBlockView b(Ofk);
        if (b.Count() <= 0)
            return kNoData;
        StoreAt<double>(Position, 0, PhPosition(Side, AreaView(b.AreaAt(b.AreaIndexAt(Sta))), Sta));
        return kOk;
    });
}

} // extern "C"
