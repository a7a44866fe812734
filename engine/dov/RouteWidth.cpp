/*
 * Answers how wide a route is at one station, from either of two sources: the width areas, whose
 * tables are interpolated by column, or the offset-line blocks, searched for the record that spans
 * the station. Either source can fill the same left-to-right width list, which can then be
 * mirrored for the opposite viewing direction. Offsets are negative to the left and positive to
 * the right, while widths taken from the tables are made absolute. Functions with an int32_t
 * status return kRouteNoData when nothing can be computed and reset their output first, so a
 * failed call leaves no old values behind.
 */
#include "engine/dov/RouteWidth.h"

#include "alignment/Sorvan.h"
#include "core/base/PlotTextHelpers.h"
#include "core/records/TeskOfkMst.h"
#include "core/values/ToleranceMath.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/roaddata/OfkHeiList.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/AnsiString.h"
#include "plot/Plotan.h"
#include "plot/PlotanDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kel {

namespace {

int Cmp(double a, double b) {
    return CompareValueTol(a, b, -1);
}
// Keeps a unless b is greater by more than the tolerance, so nearly equal offsets don't disturb a
// running extreme.
double MaxTol(double a, double b) {
    return Cmp(b, a) > 0 ? b : a;
}
double MinTol(double a, double b) {
    return Cmp(b, a) < 0 ? b : a;
}

// A missing area, a missing master block or a negative count all give 0, which lets callers size
// and loop without further checks.
int32_t SideCount(const TTeskOFK_AREA* area, int side) {
    const TTeskOFK_MST_BLOCK* m = area ? area->FK.MstBlk : nullptr;
    return m ? std::max(0, int32_t(m->DATA[side].nl)) : 0;
}

} // namespace

// Areas are half-open: a station on a boundary belongs to the area that starts there, and only the
// last one includes its end, esta. With ssta 0, esta 100 and areas from 0 and 40, station 40 gives
// 1, 100 gives 1 and 101 gives -1. The first area counts from ssta, whatever its own sta says.
int32_t GetOfkAreaIdx(const TTeskSYU* Ara, const TTeskOFK_BLOCK* OfkBlock, double ASta) {
    if (!Ara || !OfkBlock || OfkBlock->nn <= 0 || !OfkBlock->AREA)
        return -1;
    const int32_t n = OfkBlock->nn;
    for (int32_t i = 0; i < n; ++i) {
        const double from = i == 0 ? double(Ara->ssta) : double(OfkBlock->AREA[i].sta);
        if (Cmp(ASta, from) < 0)
            continue;
        if (i == n - 1) {
            if (Cmp(ASta, Ara->esta) <= 0)
                return i;
        } else if (Cmp(ASta, OfkBlock->AREA[i + 1].sta) < 0) {
            return i;
        }
    }
    return -1;
}

int32_t InterpolateWidthTable(int32_t ncols, int32_t nrows, const double* table, const double* rowSta,
                              double ASta, std::vector<double>& values) {
    values.assign(size_t(std::max(ncols, 0)), 0.0);
    if (ncols <= 0 || nrows <= 0 || !table || !rowSta)
        return kRouteNoData;
    for (int32_t j = 0; j < ncols; ++j) {
        auto at = [&](int32_t r) { return table[size_t(r) * size_t(ncols) + size_t(j)]; };
        double v;
        // Outside the rows the end row's value is held, not extrapolated.
        if (ASta <= rowSta[0]) {
            v = at(0);
        } else if (ASta >= rowSta[nrows - 1]) {
            v = at(nrows - 1);
        } else {
            // Stops with rowSta[k - 1] < ASta <= rowSta[k], so the interval never has zero length,
            // even where two rows share a station. Rows at 0, 20 and 40 with ASta 30 give k = 2.
            int32_t k = 1;
            while (k < nrows - 1 && rowSta[k] < ASta)
                ++k;
            v = nubHDaiked(rowSta[k - 1], at(k - 1), rowSta[k], at(k), ASta);
        }
        values[size_t(j)] = v;
    }
    return 0;
}

// On failure values holds a single 0 instead of one entry per column, so a caller that indexes by
// column has to resize it first.
int32_t GetAreaWidths(int32_t side, TTeskOFK_AREA* area, double ASta, std::vector<double>& values) {
    values.assign(1, 0.0);
    if (!area || !area->FK.MstBlk)
        return kRouteNoData;
    const TTeskOFK_DATA_FK& fk = area->FK;
    const int s = side == 0 ? 0 : 1;
    const int32_t ncols = SideCount(area, s);
    const double* src = s == 0 ? fk.FK_L : fk.FK_R;
    double w = 0, h = 0;
    orvArea_sf(s, area, ASta, &w, &h);
    const int32_t* kinds = fk.MstBlk->DATA[s].AWRTP;
    // The surface columns are interpolated from a copy: the area's own
    // table stays as it is, so that saving it keeps its values.
    std::vector<double> table;
    if (src && ncols > 0 && fk.nn > 0)
        table.assign(src, src + size_t(fk.nn) * size_t(ncols));
    // Surface columns get their width from orvArea_sf, not from the table; they are blanked here
    // and filled in after the interpolation.
    for (int32_t j = 0; j < ncols && kinds; ++j)
        if (kinds[j] == AWRTP_SF)
            for (int32_t r = 0; r < fk.nn; ++r)
                table[size_t(r) * size_t(ncols) + size_t(j)] = 0;
    const int32_t rc =
        InterpolateWidthTable(ncols, fk.nn, table.empty() ? nullptr : table.data(), fk.sta, ASta, values);
    if (rc != 0) {
        values.assign(1, 0.0);
        return rc;
    }
    for (int32_t j = 0; j < ncols; ++j) {
        if (kinds && kinds[j] == AWRTP_SF)
            values[size_t(j)] = s == 0 ? std::fabs(w) : w;
        values[size_t(j)] = std::fabs(values[size_t(j)]);
    }
    return 0;
}

int32_t MakeOfkWidthList(int32_t mode, TTeskOFK_AREA* area, double ASta, TRouteWidthList& list) {
    list = TRouteWidthList{};
    const int32_t nl = SideCount(area, 0), nr = SideCount(area, 1);
    // The limit of 50 columns a side keeps both sides together within the 100 entries of the list.
    // A null area also leaves here, since both its counts are 0.
    if ((nl == 0 && nr == 0) || nl > 50 || nr > 50)
        return kRouteNoData;
    std::vector<double> left(kRouteWidthMax, 0.0), right(kRouteWidthMax, 0.0);
    double shift = 0;
    orvArea_shift(area, ASta, &shift);
    list.dShift = shift;
    orvArea_f(0, area, ASta, left.data());
    orvArea_f(1, area, ASta, right.data());
    // The last column is the outermost one, so its offset is the edge of that side; a side without
    // columns ends at the shift. This must be read before the same vectors are refilled with
    // widths.
    list.dLeft = nl > 0 ? left[size_t(nl - 1)] : shift;
    list.dRight = nr > 0 ? right[size_t(nr - 1)] : shift;
    GetAreaWidths(0, area, ASta, left);
    GetAreaWidths(1, area, ASta, right);
    // Brings a failed side's single entry back to full length with zeros, which the loops below
    // index and add then drops.
    left.resize(size_t(std::max(nl, 1)), 0.0);
    right.resize(size_t(std::max(nr, 1)), 0.0);
    const TTeskOFK_MST_BLOCK* m = area->FK.MstBlk;
    auto add = [&](int s, int32_t j, double w) {
        // Zero-width components are left out, so a list index is not a column number.
        if (std::fabs(w) < 1e-8 || list.count >= kRouteWidthMax)
            return;
        list.kinds[list.count] = m->DATA[s].AWRTP ? m->DATA[s].AWRTP[j] : 0;
        list.widths[list.count] = w;
        list.values[list.count] = m->DATA[s].mh ? m->DATA[s].mh[j] : 0;
        ++list.count;
    };
    // Columns count outward from the centre, so the left side is added backwards to begin at its
    // outer edge.
    for (int32_t j = nl - 1; j >= 0; --j)
        add(0, j, left[size_t(j)]);
    for (int32_t j = 0; j < nr; ++j)
        add(1, j, right[size_t(j)]);
    if (mode != 0)
        return 0;
    auto merges = [](int32_t a, int32_t b) {
        auto group = [](int32_t k) { return k == 17 || k == 18 || k == 32; };
        return (a == 1 && b == 1) || (group(a) && group(b));
    };
    int32_t i = 0;
    while (i < list.count - 1) {
        // The merged entry takes the right neighbour's kind and value, and i stays put so that a
        // whole run collapses. Kinds 17, 18, 17 with widths 1, 2, 0.5 become one entry of kind 17
        // and width 3.5. The innermost left and right entries are neighbours too and can merge
        // across the centre.
        if (merges(list.kinds[i], list.kinds[i + 1])) {
            list.widths[i] += list.widths[i + 1];
            list.kinds[i] = list.kinds[i + 1];
            list.values[i] = list.values[i + 1];
            for (int32_t k = i + 1; k < list.count - 1; ++k) {
                list.kinds[k] = list.kinds[k + 1];
                list.widths[k] = list.widths[k + 1];
                list.values[k] = list.values[k + 1];
            }
            --list.count;
        } else {
            ++i;
        }
    }
    return 0;
}

// Both ends of a record are inclusive, and where two records meet the first one wins. d is 0 on
// failure as well, so only the result tells a missing record from a line at offset 0.
bool BlockOffsetAtSta(const TTeskHEI_BLOCK* block, double ASta, double& d) {
    d = 0;
    if (!block || !block->DATA)
        return false;
    for (int32_t i = 0; i < block->NN; ++i) {
        const TTeskHEI_DATA& it = block->DATA[i];
        if (Cmp(it.lsta1, ASta) <= 0 && Cmp(ASta, it.lsta2) <= 0) {
            // A record of no length has nothing to interpolate over, so its first offset is taken.
            d = std::fabs(it.lsta2 - it.lsta1) < 1e-12 ? it.d1
                                                       : nubHDaiked(it.lsta1, it.d1, it.lsta2, it.d2, ASta);
            return true;
        }
    }
    return false;
}

int32_t MakeHeiWidthList(const TTeskHEI* hei, double ASta, TRouteWidthList& list) {
    list = TRouteWidthList{};
    if (!hei || !hei->Block || hei->hnn < 2)
        return kRouteNoData;
    std::vector<double> offs;
    for (int32_t b = 0; b < hei->hnn - 1; ++b) {
        double d = 0;
        if (BlockOffsetAtSta(&hei->Block[b], ASta, d))
            offs.push_back(d);
    }
    if (offs.empty())
        return kRouteNoData;
    // Sorting makes the list independent of block order, and each width is the gap between
    // neighbours: offsets 3, -4, 0 give edges -4 and 3 and widths 4 and 3. A single offset
    // succeeds with no widths and equal edges.
    std::sort(offs.begin(), offs.end());
    list.dLeft = offs.front();
    list.dRight = offs.back();
    // At most the list's 100 entries.
    list.count = std::min<int32_t>(int32_t(offs.size()) - 1, kRouteWidthMax);
    for (int32_t i = 0; i < list.count; ++i)
        list.widths[i] = offs[size_t(i) + 1] - offs[size_t(i)];
    return 0;
}

// Mirrors the list about the centre, so edges swap places and signs: -4 and 3 become -3 and 4.
int32_t ReverseWidthList(TRouteWidthList& list) {
    std::reverse(list.kinds, list.kinds + list.count);
    std::reverse(list.widths, list.widths + list.count);
    std::reverse(list.values, list.values + list.count);
    const double l = list.dLeft;
    list.dLeft = -list.dRight;
    list.dRight = -l;
    list.dShift = -list.dShift;
    return 0;
}

void GetHeiMinMaxAtSta(TTeskSYU* Ara, TTeskOFK_BLOCK* OfkBlock, const TTeskHEI* Hei, double ASta,
                       double& MaxOffset, double& MinOffset) {
    // Starting from 0 keeps the centre line inside the range: lines at 2 and 5 only give a maximum
    // of 5 and a minimum of 0.
    MaxOffset = 0;
    MinOffset = 0;
    if (Hei && Hei->Block && Hei->hnn > 0)
        for (int32_t b = 0; b < Hei->hnn; ++b) {
            double d = 0;
            if (BlockOffsetAtSta(&Hei->Block[b], ASta, d)) {
                MaxOffset = MaxTol(MaxOffset, d);
                MinOffset = MinTol(MinOffset, d);
            }
        }
    if (!OfkBlock)
        return;
    const int32_t k = GetOfkAreaIdx(Ara, OfkBlock, ASta);
    if (k < 0)
        return;
    // The generated lines belong to this pointer, and h below is valid only while it lives.
    std::unique_ptr<THeiData> lines = MakeHeiDataFromOfk(Ara, OfkBlock, k);
    if (!lines)
        return;
    const TTeskHEI* h = lines->Memory();
    if (!h || !h->Block || h->hnn <= 0)
        return;
    double d = 0;
    if (h->hnn < 2) {
        if (BlockOffsetAtSta(&h->Block[0], ASta, d) && d < 0)
            MinOffset = MinTol(MinOffset, d);
    } else if (BlockOffsetAtSta(&h->Block[1], ASta, d)) {
        MinOffset = MinTol(MinOffset, d);
    }
    if (BlockOffsetAtSta(&h->Block[h->hnn - 1], ASta, d))
        MaxOffset = MaxTol(MaxOffset, d);
}

int32_t GetSyuBreakPairs(const TTeskSYU* Syu, std::vector<std::pair<double, double>>& pairs) {
    pairs.clear();
    if (!Syu || Syu->bnn <= 0 || !Syu->break_)
        return 0;
    for (int32_t i = 0; i < Syu->bnn; ++i)
        pairs.emplace_back(Syu->break_[i].bsta1, Syu->break_[i].bsta2);
    return Syu->bnn;
}

void SectionNameBase(double AAngle, double viewAngle, bool AFlip, int32_t& base, double& printAngle) {
    constexpr double kPi = std::numbers::pi;
    const double b = NormalizeRad(AAngle + viewAngle);
    const double sn = std::sin(b), cs = std::cos(b);
    // The tolerance is needed because the computed sine of pi is not exactly 0 and would fall into
    // the branch for positive sines. Here the text stands at a quarter turn in the view.
    if (std::fabs(sn) < 1e-8) {
        base = cs > 0 ? (AFlip ? 30 : 10) : (AFlip ? 12 : 32);
        printAngle = NormalizeRad(kPi / 2 - viewAngle);
    } else if (sn > 0) {
        base = AFlip ? 10 : 12;
        printAngle = NormalizeRad(AAngle);
    } else {
        // A direction pointing down in the view gets its text turned by half a turn, with the base
        // point changed to match. With no view rotation, an angle of 270 degrees prints at 90 with
        // base 30, or 32 when flipped.
        base = AFlip ? 32 : 30;
        printAngle = NormalizeRad(AAngle + kPi);
    }
}

void SetSectionNameText(TMgrCtrl* ctx, const TSetText& nameRec, uint32_t rgb, double AAngle, bool AFlip) {
    // The extra byte stays zero, so a name that fills all 32 bytes is still terminated.
    char face[33] = {};
    std::memcpy(face, nameRec.szName, 32);
    PlotPrintStyleAnsi(ctx, AnsiString(std::string(face)), nameRec.fHeight, 0);
    mgrSetTextColor(ctx, rgb);
    int32_t base = 10;
    double angle = 0;
    SectionNameBase(AAngle, ctx->dvvAngle, AFlip, base, angle);
    mgrSetStrBase(ctx, base);
    mgrPrintAngle(ctx, angle);
}

} // namespace kel
