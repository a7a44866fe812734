// Cross-fall groups, recomputation of calculated values, evaluation and
// split of areas, master changes, the height-calculation table, sorting and
// reduction of the rows of width data.
#include "engine/section/OfkData.h"

#include "core/values/StaText.h"
#include "engine/section/OfkHeap.h"
#include "engine/section/OfkRecords.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace kel {

namespace {

// A zero or negative count becomes 0, so it cannot turn into a huge size_t when it is used as a
// loop limit or an allocation size.
size_t Cnt(std::int32_t n) {
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// Marks the right side in both members of a cross-fall group pair. The low 16 bits hold the
// component index, so 0x10002 is component 2 on the right and 2 is component 2 on the left.
constexpr std::int32_t kRightSide = 0x10000;
// The limit counts the groups of both sides together, not of each side.
constexpr int kMaxSlpGroups = 100;

// Only the low byte decides: 1 and 0x101 count as set, while 0x100 does not.
bool FlagSet(std::int32_t f) {
    return (f & 0xFF) != 0;
}

// One series of a row table: value and flag of row i at v[i * stride + off].
struct Series {
    // Stations are one per row, while values and flags are interleaved by component. With a stride
    // of 3 and an off of 1, row 2 is found at index 2 * 3 + 1 = 7.
    const double* sta;
    double* v;
    const std::int32_t* f;
    size_t stride;
    size_t off;
    size_t n;
    double& Val(size_t i) const { return v[i * stride + off]; }
    // Without a flag array every row counts as a key row, so nothing in the series is recomputed.
    bool Flag(size_t i) const { return f && FlagSet(f[i * stride + off]); }
};

// Recomputes the flagged interior values from the nearest key rows; true
// when a value moved by more than 5e-7.
bool Recompute(const Series& s) {
    // With fewer than three rows there is no interior row, and the first and last rows are not
    // calculated.
    if (!s.v || !s.sta || s.n < 3)
        return false;
    // next[i]: the nearest key row after i (the last row is always one).
    std::vector<size_t> next(s.n);
    // The table is filled from the back so that each entry can reuse the one after it. With the
    // flags 0 1 1 0 0, rows 1 and 2 both get row 3 as their next key row.
    next[s.n - 1] = s.n - 1;
    // The decrement sits in the condition so that the unsigned index can reach row 0 and stop
    // there without wrapping round inside the body.
    for (size_t i = s.n - 1; i-- > 0;)
        next[i] = (i + 1 == s.n - 1 || !s.Flag(i + 1)) ? i + 1 : next[i + 1];
    bool changed = false;
    // Row 0 serves as the first key row whatever its own flag says.
    size_t before = 0;
    for (size_t i = 1; i + 1 < s.n; ++i) {
        if (!s.Flag(i)) {
            before = i;
            continue;
        }
        const size_t after = next[i];
        // Both supports are key rows, whose values this loop does not write. A calculated row
        // therefore never rests on another calculated row, and repeated calls do not pile up
        // rounding errors.
        const double nv = nubHDaiked(s.sta[before], s.Val(before), s.sta[after], s.Val(after), s.sta[i]);
        if (std::fabs(nv - s.Val(i)) > 5e-7)
            changed = true;
        // The new value is stored even when the difference is too small to be reported as a
        // change.
        s.Val(i) = nv;
    }
    return changed;
}

// The value of a series at a station (no flags): end rows outside, the
// straight line between the rows around it inside.
double EvaluateSeries(const double* sta, const double* v, size_t stride, size_t off, size_t n, double s) {
    // An empty or unallocated table evaluates to 0, so the caller cannot tell it from a stored
    // value of 0.
    if (n == 0 || !sta || !v)
        return 0.0;
    auto val = [&](size_t i) { return v[i * stride + off]; };
    // Outside the table the end value is held and the slope is not extended. This is what lets
    // FkUNIQ delete an end row that equals its neighbour.
    if (s <= sta[0])
        return val(0);
    if (s >= sta[n - 1])
        return val(n - 1);
    // The search needs ascending stations. For the stations 0, 10, 20, 30 and s = 20, lo goes to
    // 1, then hi to 2, and the exact hit on row 2 is returned. Because sta[lo] stays strictly
    // below s, the final interval cannot have zero length, even with repeated stations.
    size_t lo = 0, hi = n - 1; // sta[lo] < s <= sta[hi]
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (sta[mid] < s)
            lo = mid;
        else
            hi = mid;
    }
    // An exact hit returns the stored value itself, free of interpolation rounding. Of several
    // interior rows at the same station the first one is taken.
    if (sta[hi] == s)
        return val(hi);
    return nubHDaiked(sta[lo], val(lo), sta[hi], val(hi), s);
}

// The tolerance is relative to the smaller magnitude, with a floor of 1e-12. For values near 1000
// it is about 1e-9, so 1000 and 1000.0000000005 are the same; below 1 the floor applies.
bool SameDefault(double a, double b) {
    return std::fabs(a - b) <= std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
}

// "%g" without the process locale.
std::string FormatG(double v) {
    char buf[64];
    // The text has six significant digits, and to_chars writes no terminator, so the string has to
    // be cut at r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

} // namespace

// --- cross-fall groups ---

void TOfkData::slpNN(int BlkNo, int AreaNo) {
    FSlpList.clear();
    FSlpDat.clear();
    // The value -1 means that no area or block was found, as distinct from 0 for a block without
    // groups. Readers that loop over the count clamp it first.
    FSlpCnt = -1;
    FSlpCntL = -1;
    const TTeskOFK_AREA* a = GetAreaPtr(BlkNo, AreaNo);
    if (!a || !a->FK.MstBlk)
        return;
    const TTeskOFK_MST_BLOCK& m = *a->FK.MstBlk;
    std::vector<std::pair<std::int32_t, std::int32_t>> all;
    std::vector<std::string> names;
    for (int lr = 0; lr < 2; ++lr) {
        const TTeskOFK_MST_DATA& d = m.DATA[lr];
        const std::int32_t bit = lr == 1 ? kRightSide : 0;
        std::vector<std::pair<std::int32_t, std::int32_t>> groups;
        std::vector<std::string> gnames;
        int prev = -1;
        for (int k = 0; k < d.nl; ++k) {
            const int K = d.AWRTP[k];
            // A CT component neither opens nor extends a group, yet it still becomes prev. The
            // kinds SY CT SY therefore give two groups, while SY SY gives one.
            if (K == AWRTP_CT) {
            } else if (((K == AWRTP_SY || K == AWRTP_RO || K == AWRTP_HG) && K != prev) || K == AWRTP_EV ||
                       K == AWRTP_OH) {
                // Neighbours of the same SY, RO or HG kind share a group, whereas every EV or OH
                // component opens one of its own and is named after the component instead of the
                // kind.
                if (static_cast<int>(all.size() + groups.size()) < kMaxSlpGroups) {
                    groups.emplace_back(k, k);
                    std::string name =
                        (K == AWRTP_EV || K == AWRTP_OH) ? ComponentName(d, k) : GetFkTypeName(K);
                    gnames.push_back(name + (lr == 0 ? "(左)" : "(右)"));
                }
            } else if (!groups.empty()) {
                // The remaining kinds join the group before them. Those that come before the first
                // group of a side belong to no group.
                groups.back().second = k;
            }
            prev = K;
        }
        auto kindAt = [&](int k) { return (k >= 0 && k < d.nl) ? d.AWRTP[k] : 0; };
        // An RS at the end of an RO group belongs to the group that follows. With RO at 2, RS at 3
        // and HG at 4, the groups (2,3) and (4,4) become (2,2) and (3,4).
        for (size_t g = 0; g + 1 < groups.size(); ++g)
            if (kindAt(groups[g].first) == AWRTP_RO && kindAt(groups[g].second) == AWRTP_RS) {
                --groups[g].second;
                --groups[g + 1].first;
            }
        // A CS right before an SY group becomes the first component of that group. With RO at 0,
        // CS at 1 and SY at 2, the groups (0,1) and (2,2) become (0,0) and (1,2). slpChk depends
        // on this when it reads a group's value from its first component.
        for (size_t g = 0; g + 1 < groups.size(); ++g)
            if (kindAt(groups[g].second) == AWRTP_CS && kindAt(groups[g + 1].first) == AWRTP_SY) {
                groups[g + 1].first = groups[g].second;
                --groups[g].second;
            }
        // Names and index pairs must be reversed together, because they are matched by position
        // afterwards.
        if (lr == 0) {
            std::reverse(groups.begin(), groups.end());
            std::reverse(gnames.begin(), gnames.end());
        }
        for (size_t g = 0; g < groups.size(); ++g) {
            all.emplace_back(groups[g].first | bit, groups[g].second | bit);
            names.push_back(gnames[g]);
        }
        if (lr == 0)
            FSlpCntL = static_cast<int>(all.size());
    }
    FSlpCnt = static_cast<int>(all.size());
    FSlpDat = std::move(all);
    FSlpList = std::move(names);
}

// Makes the cross-falls agree within each group by overwriting the area's stored values in every
// row. It also rebuilds the group list for this area as a side effect, because the second pass
// walks through it.
void TOfkData::slpChk(int BlkNo, int AreaNo) {
    const TTeskOFK_AREA* a = GetAreaPtr(BlkNo, AreaNo);
    if (!a)
        return;
    slpNN(BlkNo, AreaNo);
    if (!a->FK.MstBlk)
        return;
    const TTeskOFK_MST_BLOCK& m = *a->FK.MstBlk;
    const int rows = GetSlpCounts(BlkNo, AreaNo);
    // The SY value is copied onto a CS directly before it first. Such a CS can be the first
    // component of its group, and the next pass would otherwise spread the old CS value over the
    // SY components.
    for (int row = 0; row < rows; ++row)
        for (int lr = 0; lr < 2; ++lr) {
            const TTeskOFK_MST_DATA& d = m.DATA[lr];
            for (int k = 0; k + 1 < d.nl; ++k)
                if (d.AWRTP[k] == AWRTP_CS && d.AWRTP[k + 1] == AWRTP_SY &&
                    GetSlp_DATA(BlkNo, AreaNo, row, lr, k) != GetSlp_DATA(BlkNo, AreaNo, row, lr, k + 1))
                    SetSlp_DATA(BlkNo, AreaNo, row, lr, k, GetSlp_DATA(BlkNo, AreaNo, row, lr, k + 1));
        }
    for (int row = 0; row < rows; ++row)
        for (const auto& [first, last] : FSlpDat) {
            // The side is taken from the first member alone, since slpNN puts the same side bit on
            // both members of a pair.
            const int lr = (first & kRightSide) ? 1 : 0;
            const int f = first & 0xFFFF, l = last & 0xFFFF;
            const TTeskOFK_MST_DATA& d = m.DATA[lr];
            double value = 0.0;
            for (int k = f; k <= l; ++k) {
                // The first component decides, and the rest of the group is overwritten with its
                // value. A group with 2.0, 1.5, 1.5 ends as 2.0 throughout.
                if (k == f)
                    value = GetSlp_DATA(BlkNo, AreaNo, row, lr, k);
                SetSlp_DATA(BlkNo, AreaNo, row, lr, k, value);
                // An SY value also goes to every CT, CS and RS of its side, including those
                // outside the current group. The result therefore depends on the order of the
                // groups in FSlpDat.
                if (k < d.nl && d.AWRTP[k] == AWRTP_SY)
                    for (int j = 0; j < d.nl; ++j)
                        if (d.AWRTP[j] == AWRTP_CT || d.AWRTP[j] == AWRTP_CS || d.AWRTP[j] == AWRTP_RS)
                            SetSlp_DATA(BlkNo, AreaNo, row, lr, j, value);
            }
        }
}

// --- recomputation ---

bool TOfkData::FKCalcShift(int BlkNo, int AreaNo) {
    TTeskOFK_AREA* a = GetAreaPtr(BlkNo, AreaNo);
    if (!a)
        return false;
    // There is one shift per row, hence a stride of 1 and an offset of 0.
    return Recompute({a->FK.sta, a->FK.Shift, a->FK.Flg_S, 1, 0, Cnt(a->FK.nn)});
}

// Recalculates the flagged widths of an area. A negative lrX means both sides and a negative
// datanoX means every component; the shift is recalculated only when both are negative. The result
// tells about the widths alone.
bool TOfkData::FKCalc(int BlkNo, int AreaNo, int lrX, int datanoX) {
    TTeskOFK_AREA* a = GetAreaPtr(BlkNo, AreaNo);
    if (!a || lrX > 1)
        return false;
    if (lrX < 0 && datanoX < 0)
        FKCalcShift(BlkNo, AreaNo);
    bool changed = false;
    for (int lr = 0; lr < 2; ++lr) {
        if (lrX >= 0 && lr != lrX)
            continue;
        const int n = lr == 0 ? AreaNL(*a) : AreaNR(*a);
        // The sides may have different numbers of components, so an index that is valid on one
        // side can be missing on the other.
        if (datanoX >= n)
            continue;
        for (int k = 0; k < n; ++k) {
            if (datanoX >= 0 && k != datanoX)
                continue;
            const Series s{a->FK.sta,
                           lr == 0 ? a->FK.FK_L : a->FK.FK_R,
                           lr == 0 ? a->FK.Flg_L : a->FK.Flg_R,
                           static_cast<size_t>(n),
                           static_cast<size_t>(k),
                           Cnt(a->FK.nn)};
            // Recompute has to stand on the left of the ||. The other way round, the first change
            // found would keep all later series from being recalculated.
            changed = Recompute(s) || changed;
        }
    }
    return changed;
}

bool TOfkData::slpCalc(int BlkNo, int AreaNo) {
    TTeskOFK_AREA* a = GetAreaPtr(BlkNo, AreaNo);
    if (!a)
        return false;
    bool changed = false;
    for (int lr = 0; lr < 2; ++lr) {
        const int n = lr == 0 ? AreaNL(*a) : AreaNR(*a);
        for (int k = 0; k < n; ++k) {
            // The cross-falls have their own stations and row count, but the same components per
            // row as the widths, so the stride comes from the same component count.
            const Series s{a->SLP.sta,
                           lr == 0 ? a->SLP.Slp_L : a->SLP.Slp_R,
                           lr == 0 ? a->SLP.Flg_L : a->SLP.Flg_R,
                           static_cast<size_t>(n),
                           static_cast<size_t>(k),
                           Cnt(a->SLP.nn)};
            changed = Recompute(s) || changed;
        }
    }
    return changed;
}

bool TOfkData::sfdCalc(int BlkNo, int AreaNo) {
    TTeskOFK_AREA* a = GetAreaPtr(BlkNo, AreaNo);
    if (!a)
        return false;
    bool changed = false;
    for (size_t lr = 0; lr < 2; ++lr) {
        // Each row holds a left and a right value, so the stride is 2 and the side is the offset.
        // Heights and widths carry separate flags, and a row may be a key row for one and
        // calculated for the other.
        changed = Recompute({a->SFD.sta, a->SFD.Height, a->SFD.Flg_H, 2, lr, Cnt(a->SFD.nn)}) || changed;
        changed = Recompute({a->SFD.sta, a->SFD.Width, a->SFD.Flg_W, 2, lr, Cnt(a->SFD.nn)}) || changed;
    }
    return changed;
}

// --- evaluation and split ---

TTeskOFK_AREA* TOfkData::EvaluateAreaAt(const TTeskOFK_AREA& src, double station) {
    // Builds a separate area with a single row, evaluated at the given station in every table. The
    // caller owns it and must hand it to FreeEvaluatedArea; the source area is only read.
    TTeskOFK_AREA* e = OfkAlloc<TTeskOFK_AREA>(1);
    try {
        e->FK.MstBlk = OfkAlloc<TTeskOFK_MST_BLOCK>(1);
        if (src.FK.MstBlk)
            CopyOfkMstBlock(*e->FK.MstBlk, *src.FK.MstBlk);
        // The counts are read from the copied block, but they also serve as strides into the
        // source rows below. The copy must therefore be finished before this line.
        const size_t nL = Cnt(AreaNL(*e)), nR = Cnt(AreaNR(*e));
        TTeskOFK_DATA_FK& f = e->FK;
        f.nn = 1;
        f.sta = OfkAlloc<double>(1);
        f.Flg_S = OfkAlloc<std::int32_t>(1);
        f.Shift = OfkAlloc<double>(1);
        f.Flg_L = OfkAlloc<std::int32_t>(nL);
        f.Flg_R = OfkAlloc<std::int32_t>(nR);
        f.FK_L = OfkAlloc<double>(nL);
        f.FK_R = OfkAlloc<double>(nR);
        f.sta[0] = station;
        // Each table is evaluated with its own row count, because widths, cross-falls and the SFD
        // table need not have rows at the same stations.
        const size_t rows = Cnt(src.FK.nn);
        f.Shift[0] = EvaluateSeries(src.FK.sta, src.FK.Shift, 1, 0, rows, station);
        for (size_t k = 0; k < nL; ++k)
            f.FK_L[k] = EvaluateSeries(src.FK.sta, src.FK.FK_L, nL, k, rows, station);
        for (size_t k = 0; k < nR; ++k)
            f.FK_R[k] = EvaluateSeries(src.FK.sta, src.FK.FK_R, nR, k, rows, station);
        TTeskOFK_DATA_SLP& s = e->SLP;
        s.nn = 1;
        s.sta = OfkAlloc<double>(1);
        s.Flg_L = OfkAlloc<std::int32_t>(nL);
        s.Flg_R = OfkAlloc<std::int32_t>(nR);
        s.Slp_L = OfkAlloc<double>(nL);
        s.Slp_R = OfkAlloc<double>(nR);
        s.sta[0] = station;
        const size_t srows = Cnt(src.SLP.nn);
        for (size_t k = 0; k < nL; ++k)
            s.Slp_L[k] = EvaluateSeries(src.SLP.sta, src.SLP.Slp_L, nL, k, srows, station);
        for (size_t k = 0; k < nR; ++k)
            s.Slp_R[k] = EvaluateSeries(src.SLP.sta, src.SLP.Slp_R, nR, k, srows, station);
        // When the source has no SFD rows this part of the new area is not filled, which is why
        // putSfd in AreaSplitt tests the pointers before reading them.
        if (src.SFD.nn > 0) {
            TTeskOFK_DATA_SFD& d = e->SFD;
            d.nn = 1;
            d.sta = OfkAlloc<double>(1);
            d.Flg_W = OfkAlloc<std::int32_t>(2);
            d.Flg_H = OfkAlloc<std::int32_t>(2);
            d.Width = OfkAlloc<double>(2);
            d.Height = OfkAlloc<double>(2);
            d.sta[0] = station;
            const size_t drows = Cnt(src.SFD.nn);
            for (size_t lr = 0; lr < 2; ++lr) {
                d.Width[lr] = EvaluateSeries(src.SFD.sta, src.SFD.Width, 2, lr, drows, station);
                d.Height[lr] = EvaluateSeries(src.SFD.sta, src.SFD.Height, 2, lr, drows, station);
            }
        }
        e->PH = src.PH;
    } catch (...) {
        // A failed allocation releases what was built so far before the exception goes on, so the
        // caller has nothing to free.
        FreeEvaluatedArea(e);
        throw;
    }
    return e;
}

// Takes the pointer by reference and sets it to null, so a second call with the same variable does
// nothing.
void TOfkData::FreeEvaluatedArea(TTeskOFK_AREA*& area) {
    if (!area)
        return;
    // The arrays and the block hang on the area, so they are released before the struct that
    // points to them.
    kel::Clear(*area);
    std::free(area);
    area = nullptr;
}

// Splits an area in two at aSta. Both halves start as full copies; the first then loses its rows
// behind the split and the second those before it, and each gets an evaluated row at the cut so
// that the values there are preserved.
void TOfkData::AreaSplitt(int BlkNo, int AreaNo, double aSta) {
    TTeskOFK_AREA* a = GetAreaPtr(BlkNo, AreaNo);
    if (!a)
        return;
    // The first half ends 1e-6 before the split so that no station lies in both halves. A split at
    // 100 gives an end at 99.999999 and a start at 100.
    const double b = aSta - 1e-6;
    // Both boundary rows are evaluated while the tables are still whole, since trimming removes
    // the rows they are interpolated from. The pointer a is not used again once AreaInsert has
    // run.
    TTeskOFK_AREA* e1 = EvaluateAreaAt(*a, b);
    TTeskOFK_AREA* e2 = EvaluateAreaAt(*a, aSta);
    const double keepSta = a->sta;
    // After the insertion the original area is at AreaNo + 1, and its contents are copied back
    // into the new entry at AreaNo.
    AreaInsert(BlkNo, AreaNo);
    kel::Assign(GetAreaPtr(BlkNo, AreaNo)[0], *GetAreaPtr(BlkNo, AreaNo + 1));
    GetAreaPtr(BlkNo, AreaNo + 1)->sta = aSta;
    GetAreaPtr(BlkNo, AreaNo)->sta = keepSta;
    // An area without SFD rows stays without them; otherwise both halves would gain a row of
    // zeros.
    const bool hasSfd = GetSfdCounts(BlkNo, AreaNo) > 0;
    const int nL = MstFkNN(BlkNo, AreaNo, 0), nR = MstFkNN(BlkNo, AreaNo, 1);
    // Writes one evaluated row with all its flags cleared. The boundary row must be a key row,
    // because it has become the end of its table and calculated rows beside it lean on it.
    auto putFk = [&](int area, int row, const TTeskOFK_AREA& ev) {
        SetFK_sta(BlkNo, area, row, ev.FK.sta[0]);
        SetFK_SHIFT(BlkNo, area, row, ev.FK.Shift[0]);
        SetFK_SFLG(BlkNo, area, row, 0);
        for (int k = 0; k < nL; ++k) {
            SetFK_DD(BlkNo, area, row, 0, k, ev.FK.FK_L[k]);
            SetFK_FLG(BlkNo, area, row, 0, k, 0);
        }
        for (int k = 0; k < nR; ++k) {
            SetFK_DD(BlkNo, area, row, 1, k, ev.FK.FK_R[k]);
            SetFK_FLG(BlkNo, area, row, 1, k, 0);
        }
    };
    auto putSlp = [&](int area, int row, const TTeskOFK_AREA& ev) {
        SetSLP_sta(BlkNo, area, row, ev.SLP.sta[0]);
        for (int k = 0; k < nL; ++k) {
            SetSlp_DATA(BlkNo, area, row, 0, k, ev.SLP.Slp_L[k]);
            SetSlp_Flg(BlkNo, area, row, 0, k, 0);
        }
        for (int k = 0; k < nR; ++k) {
            SetSlp_DATA(BlkNo, area, row, 1, k, ev.SLP.Slp_R[k]);
            SetSlp_Flg(BlkNo, area, row, 1, k, 0);
        }
    };
    auto putSfd = [&](int area, int row, const TTeskOFK_AREA& ev) {
        SetSFD_sta(BlkNo, area, row, ev.SFD.sta ? ev.SFD.sta[0] : 0.0);
        for (int lr = 0; lr < 2; ++lr) {
            SetSFD_WIDTH(BlkNo, area, row, lr, ev.SFD.Width ? ev.SFD.Width[lr] : 0.0);
            SetSFD_HEIGHT(BlkNo, area, row, lr, ev.SFD.Height ? ev.SFD.Height[lr] : 0.0);
            SetSFD_FlgW(BlkNo, area, row, lr, 0);
            SetSFD_FlgH(BlkNo, area, row, lr, 0);
        }
    };
    const int A1 = AreaNo, A2 = AreaNo + 1;
    // First half.
    while (GetFkCounts(BlkNo, A1) > 0 && GetFK_Sta(BlkNo, A1, GetFkCounts(BlkNo, A1) - 1) > b)
        SetFkCounts(BlkNo, A1, GetFkCounts(BlkNo, A1) - 1);
    // A row is added only if none sits exactly at the new end. With rows at 0, 50 and 150 and a
    // split at 100, the first half keeps 0 and 50 and gains 99.999999, while the second keeps 150
    // and gains 100 in front of it.
    if (GetFkCounts(BlkNo, A1) == 0 || GetFK_Sta(BlkNo, A1, GetFkCounts(BlkNo, A1) - 1) != b) {
        // The table grows first, because putFk writes into an existing row.
        SetFkCounts(BlkNo, A1, GetFkCounts(BlkNo, A1) + 1);
        putFk(A1, GetFkCounts(BlkNo, A1) - 1, *e1);
    }
    while (GetSlpCounts(BlkNo, A1) > 0 && GetSLP_Sta(BlkNo, A1, GetSlpCounts(BlkNo, A1) - 1) > b)
        SetSlpCounts(BlkNo, A1, GetSlpCounts(BlkNo, A1) - 1);
    // The cross-falls are trimmed by their own stations, so they can need a boundary row where the
    // widths already have one.
    if (GetSlpCounts(BlkNo, A1) == 0 || GetSLP_Sta(BlkNo, A1, GetSlpCounts(BlkNo, A1) - 1) != b) {
        SetSlpCounts(BlkNo, A1, GetSlpCounts(BlkNo, A1) + 1);
        putSlp(A1, GetSlpCounts(BlkNo, A1) - 1, *e1);
    }
    if (hasSfd) {
        while (GetSfdCounts(BlkNo, A1) > 0 && GetSFD_Sta(BlkNo, A1, GetSfdCounts(BlkNo, A1) - 1) > b)
            SetSfdCounts(BlkNo, A1, GetSfdCounts(BlkNo, A1) - 1);
        if (GetSfdCounts(BlkNo, A1) == 0 || GetSFD_Sta(BlkNo, A1, GetSfdCounts(BlkNo, A1) - 1) != b) {
            SetSfdCounts(BlkNo, A1, GetSfdCounts(BlkNo, A1) + 1);
            putSfd(A1, GetSfdCounts(BlkNo, A1) - 1, *e1);
        }
    }
    // Second half.
    while (GetFkCounts(BlkNo, A2) > 0 && aSta > GetFK_Sta(BlkNo, A2, 0))
        FkDelete(BlkNo, A2, 0);
    // If every row lay before the split the table is now empty, so it is given one row by count;
    // otherwise the new row is inserted in front of the remaining ones.
    if (GetFkCounts(BlkNo, A2) == 0) {
        SetFkCounts(BlkNo, A2, 1);
        putFk(A2, 0, *e2);
    } else if (GetFK_Sta(BlkNo, A2, 0) != aSta) {
        FkInsert(BlkNo, A2, 0, true);
        putFk(A2, 0, *e2);
    }
    while (GetSlpCounts(BlkNo, A2) > 0 && aSta > GetSLP_Sta(BlkNo, A2, 0))
        slpDelete(BlkNo, A2, 0);
    if (GetSlpCounts(BlkNo, A2) == 0) {
        SetSlpCounts(BlkNo, A2, 1);
        putSlp(A2, 0, *e2);
    } else if (GetSLP_Sta(BlkNo, A2, 0) != aSta) {
        slpInsert(BlkNo, A2, 0, true);
        putSlp(A2, 0, *e2);
    }
    if (hasSfd) {
        while (GetSfdCounts(BlkNo, A2) > 0 && aSta > GetSFD_Sta(BlkNo, A2, 0))
            sfdDelete(BlkNo, A2, 0);
        if (GetSfdCounts(BlkNo, A2) == 0) {
            SetSfdCounts(BlkNo, A2, 1);
            putSfd(A2, 0, *e2);
        } else if (GetSFD_Sta(BlkNo, A2, 0) != aSta) {
            sfdInsert(BlkNo, A2, 0);
            putSfd(A2, 0, *e2);
        }
    }
    // The put functions have copied single values out of the evaluated areas, so nothing in the
    // document refers to them any longer.
    FreeEvaluatedArea(e1);
    FreeEvaluatedArea(e2);
}

// --- width master of areas ---

void TOfkData::ChangeOfkMst(int BlkNo, int AreaNo, const TTeskOFK_MST_BLOCK& OfkMst, bool bKeepParam) {
    // Gives the area its own copy of a width block and rebuilds its tables to fit. With bKeepParam
    // the old rows are carried over by component index, without comparing kinds; without it the
    // area starts again with the default widths of the new block.
    TTeskOFK_AREA* a = GetAreaPtr(BlkNo, AreaNo);
    if (!a)
        return;
    // The values are saved in one flat list per side: component k of row i is at i * n + k, where
    // n is the old component count of that side.
    struct Kept {
        int fkRows = 0, slpRows = 0;
        std::vector<double> fkSta, slpSta, shift;
        std::vector<double> w[2], c[2];
        std::vector<std::int32_t> wf[2], cf[2];
        int n[2] = {0, 0};
    } kept;
    // The copy has to be taken here, because the rows are removed further down and their layout
    // depends on the old block.
    if (bKeepParam) {
        kept.fkRows = GetFkCounts(BlkNo, AreaNo);
        kept.slpRows = GetSlpCounts(BlkNo, AreaNo);
        for (int lr = 0; lr < 2; ++lr)
            kept.n[lr] = std::max(MstFkNN(BlkNo, AreaNo, lr), 0);
        for (int i = 0; i < kept.fkRows; ++i) {
            kept.fkSta.push_back(GetFK_Sta(BlkNo, AreaNo, i));
            kept.shift.push_back(GetFK_SHIFT(BlkNo, AreaNo, i));
            for (int lr = 0; lr < 2; ++lr)
                for (int k = 0; k < kept.n[lr]; ++k) {
                    kept.w[lr].push_back(GetFK_DD(BlkNo, AreaNo, i, lr, k));
                    kept.wf[lr].push_back(GetFK_FLG(BlkNo, AreaNo, i, lr, k));
                }
        }
        for (int i = 0; i < kept.slpRows; ++i) {
            kept.slpSta.push_back(GetSLP_Sta(BlkNo, AreaNo, i));
            for (int lr = 0; lr < 2; ++lr)
                for (int k = 0; k < kept.n[lr]; ++k) {
                    kept.c[lr].push_back(GetSlp_DATA(BlkNo, AreaNo, i, lr, k));
                    kept.cf[lr].push_back(GetSlp_Flg(BlkNo, AreaNo, i, lr, k));
                }
        }
    }
    const TTeskOFK_MST_BLOCK src = OfkMst; // OfkMst may be the area's own block
    TTeskOFK_MST_BLOCK* fresh = OfkAlloc<TTeskOFK_MST_BLOCK>(1);
    // The new block is complete before the old one is released, so OfkMst may refer to either.
    CopyOfkMstBlock(*fresh, src);
    // The rows are sized by the old component counts: drop them before the block changes.
    const double fk0 = GetFK_Sta(BlkNo, AreaNo, 0), slp0 = GetSLP_Sta(BlkNo, AreaNo, 0);
    // The start stations were read just before, since they disappear with the rows; they are
    // written back once the tables exist again.
    SetFkCounts(BlkNo, AreaNo, 0);
    SetSlpCounts(BlkNo, AreaNo, 0);
    TTeskOFK_MST_BLOCK* old = a->FK.MstBlk;
    FreeOfkMstBlock(old);
    a->FK.MstBlk = fresh;
    SetAreaNames(BlkNo, AreaNo, BlockName(*fresh));
    // Runs only after the new block is in place, because the component counts now come from that
    // block.
    fkBaseChange(BlkNo, AreaNo);
    SetFK_sta(BlkNo, AreaNo, 0, fk0);
    SetSLP_sta(BlkNo, AreaNo, 0, slp0);
    const int nn[2] = {std::max(fresh->DATA[0].nl, 0), std::max(fresh->DATA[1].nl, 0)};
    if (bKeepParam) {
        SetFkCounts(BlkNo, AreaNo, kept.fkRows);
        SetSlpCounts(BlkNo, AreaNo, kept.slpRows);
        for (int i = 0; i < kept.fkRows; ++i) {
            SetFK_sta(BlkNo, AreaNo, i, kept.fkSta[static_cast<size_t>(i)]);
            SetFK_SHIFT(BlkNo, AreaNo, i, kept.shift[static_cast<size_t>(i)]);
            // Shift flags are not among the saved values, so every restored row becomes a key row
            // for the shift. The flags of widths and cross-falls are restored with their values.
            SetFK_SFLG(BlkNo, AreaNo, i, 0);
            for (int lr = 0; lr < 2; ++lr)
                for (int k = 0; k < std::min(kept.n[lr], nn[lr]); ++k) {
                    // The stride is the old count, not the new one. With 3 old components, row 2
                    // and component 1 are at 2 * 3 + 1 = 7.
                    const size_t e = static_cast<size_t>(i * kept.n[lr] + k);
                    SetFK_DD(BlkNo, AreaNo, i, lr, k, kept.w[lr][e]);
                    SetFK_FLG(BlkNo, AreaNo, i, lr, k, kept.wf[lr][e]);
                }
        }
        for (int i = 0; i < kept.slpRows; ++i) {
            SetSLP_sta(BlkNo, AreaNo, i, kept.slpSta[static_cast<size_t>(i)]);
            for (int lr = 0; lr < 2; ++lr)
                for (int k = 0; k < std::min(kept.n[lr], nn[lr]); ++k) {
                    const size_t e = static_cast<size_t>(i * kept.n[lr] + k);
                    SetSlp_DATA(BlkNo, AreaNo, i, lr, k, kept.c[lr][e]);
                    SetSlp_Flg(BlkNo, AreaNo, i, lr, k, kept.cf[lr][e]);
                }
        }
    } else {
        // Only the first row receives the block's default widths and shift.
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k < nn[lr]; ++k)
                SetFK_DD(BlkNo, AreaNo, 0, lr, k, fresh->DATA[lr].dd[k]);
        SetFK_SHIFT(BlkNo, AreaNo, 0, fresh->cl);
    }
}

// Makes a new object, owned by the caller, with one block per area in area order. An area without
// a block still takes up its index, so block i and area i stay matched.
std::unique_ptr<TOfkMstData> TOfkData::MakeOfkMstData(int BlkNo) const {
    auto m = std::make_unique<TOfkMstData>();
    const int n = GetAreaCounts(BlkNo);
    m->SetBlockCount(n);
    for (int i = 0; i < n; ++i) {
        if (const TTeskOFK_MST_BLOCK* src = GetAreaPtr(BlkNo, i)->FK.MstBlk)
            CopyOfkMstBlock(m->GetData(i), *src);
        m->InitHata(i, false);
    }
    return m;
}

// --- height-calculation table ---

const TQmb_OUDAN& TOfkData::QmbDATA() const {
    // The table is created on first use even though the method is const. SetQmbData fills the same
    // object, so a reference returned here stays valid and shows the new contents after a later
    // call.
    if (!FQmbData)
        FQmbData = std::make_unique<TQmb_OUDAN>();
    return *FQmbData;
}

namespace {

// The name of the n-th section of the height-calculation table.
std::string SectionName(int n) {
    char buf[16];
    // The number is padded to at least three digits, as in W007, and is not cut when it is longer:
    // 1000 gives W1000.
    std::snprintf(buf, sizeof buf, "W%3.3d", n);
    return std::string(buf);
}

// The table's code and gradient name of component k of a kind.
void ComponentCode(int kind, int k, const std::string& side, int& code, std::string& grad) {
    // Code 999 is a marker that makes the caller name the component "X" and lets
    // DropSurfaceComponents find it. Kinds that set no gradient name leave grad alone, so the
    // caller's preset stays in force.
    switch (kind) {
    case AWRTP_CT:
    case AWRTP_CS:
        // Only at index 0 does a CT or CS get code 2 and no gradient; anywhere else on the side it
        // takes the side's first gradient.
        code = k == 0 ? 2 : 3;
        grad = k == 0 ? "X" : side + "1";
        break;
    case AWRTP_SY:
        code = 4;
        grad = side + "1";
        break;
    case AWRTP_RS:
        code = 5;
        grad = side + "1";
        break;
    case AWRTP_RO:
        code = 6;
        grad = side + "2";
        break;
    case AWRTP_HG:
        code = 7;
        break;
    case AWRTP_SF:
        code = 999;
        break;
    default:
        code = 0;
        break;
    }
}

// The names of the components the planned-height points lie between.
void SetPlanPointNames(TQmb_OUDAN& q, size_t r, const TTeskOFK_DATA_PH& PH, const TTeskOFK_MST_BLOCK& m) {
    // An index outside the row's component count gives an empty name. This happens at the outer
    // edge, where index + 1 runs past the last component.
    auto name = [&](int lr, int k) -> std::string {
        if (k < 0 || k >= q.Fnn[r][static_cast<size_t>(lr)])
            return {};
        return q.FName[r][static_cast<size_t>(lr)][static_cast<size_t>(k)];
    };
    const TTeskOFK_DATA_PH2 ph = PH.DATA;
    // The four names run from left to right: left outer, left inner, right inner, right outer.
    // That is why the index order is mirrored between the two sides.
    auto& fph = q.FPH[r];
    switch (Mode1(PH)) {
    // Only the inner component is stored and its outer neighbour follows from it. FkNum[0] = 1
    // gives the components at 2 and 1, which are L3 and L2 when no component is named "X".
    case 1:
        fph = {name(0, ph.FkNum[0] + 1), name(0, ph.FkNum[0]), name(1, ph.FkNum[1]),
               name(1, ph.FkNum[1] + 1)};
        break;
    // Here both components of each pair are stored, so they need not be neighbours.
    case 2:
        fph = {name(0, ph.SelFk[0][1]), name(0, ph.SelFk[0][0]), name(1, ph.SelFk[1][0]),
               name(1, ph.SelFk[1][1])};
        break;
    default:
        // In the other modes the names depend on whether component 0 is a CT: with one the left
        // pair is L2 and L1, without one it is L1 and R1 across the centre. A side without
        // components leaves its pair unchanged.
        if (m.DATA[0].nl > 0) {
            const bool median = m.DATA[0].AWRTP[0] == AWRTP_CT;
            fph[0] = median ? "L2" : "L1";
            fph[1] = median ? "L1" : "R1";
        }
        if (m.DATA[1].nl > 0) {
            const bool median = m.DATA[1].AWRTP[0] == AWRTP_CT;
            fph[2] = median ? "R1" : "L1";
            fph[3] = median ? "R2" : "R1";
        }
        break;
    }
}

// Components of the surface kind leave section row r.
void DropSurfaceComponents(TQmb_OUDAN& q, size_t r) {
    for (size_t lr = 0; lr < 2; ++lr) {
        const int n = q.Fnn[r][lr];
        for (int k = 0; k < n; ++k) {
            if (q.FCode[r][lr][static_cast<size_t>(k)] != 999)
                continue;
            // All six arrays have to move together, since a component is identified only by its
            // index. Moving just some of them would pair a name with another component's width or
            // gradient.
            for (int j = k; j + 1 < n; ++j) {
                const size_t x = static_cast<size_t>(j), y = x + 1;
                q.FName[r][lr][x] = q.FName[r][lr][y];
                q.FHanare[r][lr][x] = q.FHanare[r][lr][y];
                q.FCode[r][lr][x] = q.FCode[r][lr][y];
                q.FShow[r][lr][x] = q.FShow[r][lr][y];
                q.Fkoubai[r][lr][x] = q.Fkoubai[r][lr][y];
                q.fHata[r][lr][x] = q.fHata[r][lr][y];
            }
            // The last slot keeps its old contents; from here on the count alone says where the
            // side ends.
            q.Fnn[r][lr] = static_cast<std::uint8_t>(n - 1);
            break;
        }
    }
}

// A section equal to an earlier one takes its name; the others are
// numbered again in order.
void ShareEqualSections(TQmb_OUDAN& q, size_t rows) {
    // Compares what makes up the section, with exact equality, and leaves out the station, the
    // name and the number. Equal counts are checked first, so one count can limit the loop for
    // both rows.
    auto equalRows = [&](size_t i, size_t k) {
        if (q.Fnn[i] != q.Fnn[k] || q.FCL[i] != q.FCL[k] || q.FPH[i] != q.FPH[k])
            return false;
        for (size_t lr = 0; lr < 2; ++lr)
            for (size_t c = 0; c < q.Fnn[i][lr]; ++c)
                if (q.FName[i][lr][c] != q.FName[k][lr][c] || q.FHanare[i][lr][c] != q.FHanare[k][lr][c] ||
                    q.FCode[i][lr][c] != q.FCode[k][lr][c] || q.FShow[i][lr][c] != q.FShow[k][lr][c] ||
                    q.Fkoubai[i][lr][c] != q.Fkoubai[k][lr][c])
                    return false;
        return true;
    };
    // The search runs from the front, so a row takes the name of the earliest equal section. A
    // number of -1 marks it as a repeat for the renumbering below.
    for (size_t i = 1; i < rows; ++i)
        for (size_t k = 0; k < i; ++k)
            if (equalRows(i, k)) {
                q.Foudan[i] = q.Foudan[k];
                q.Fno[i] = -1;
                break;
            }
    // Row 0 keeps number 0 and the name W001, so the next distinct section gets number 1 and the
    // name W002. Rows A A B A end with the names W001, W001, W002, W001 and the numbers 0, -1, 1,
    // -1.
    int counter = 1;
    for (size_t i = 1; i < rows; ++i) {
        if (q.Fno[i] <= 0)
            continue;
        q.Fno[i] = static_cast<std::int16_t>(counter);
        const std::string old = q.Foudan[i];
        const std::string fresh = SectionName(counter + 1);
        // Repeats further down must follow the renaming at once. For A A B C B, section B goes
        // from W003 to W002 in both its rows; otherwise the last row would keep W003, which C
        // receives next.
        for (size_t j = i + 1; j < rows; ++j)
            if (q.Foudan[j] == old)
                q.Foudan[j] = fresh;
        q.Foudan[i] = fresh;
        ++counter;
    }
}

// The components of both sides of section row i, and the crown's offset.
void SetQmbComponents(const TOfkData& o, TQmb_OUDAN& q, int BlkNo, int AreaNo, int i,
                      const TTeskOFK_MST_BLOCK& m) {
    const size_t r = static_cast<size_t>(i);
    for (int lr = 0; lr < 2; ++lr) {
        const TTeskOFK_MST_DATA& d = m.DATA[lr];
        // Components beyond the table's capacity are left out of the list, while the sum for the
        // crown's offset below still covers all of them.
        const int n = std::min(d.nl, TQmb_OUDAN::kComponents);
        q.Fnn[r][static_cast<size_t>(lr)] = static_cast<std::uint8_t>(n);
        const std::string letter = lr == 0 ? "L" : "R";
        const std::string side = lr == 0 ? "GL" : "GR";
        int number = 0;
        for (int k = 0; k < n; ++k) {
            const size_t c = static_cast<size_t>(k);
            auto& comp = q.FName[r][static_cast<size_t>(lr)][c];
            q.FHanare[r][static_cast<size_t>(lr)][c] = o.GetFK_DD(BlkNo, AreaNo, i, lr, k);
            const int kind = d.AWRTP[k];
            int code = 0;
            // Stays in place for kinds to which ComponentCode assigns no gradient.
            std::string grad = "X";
            ComponentCode(kind, k, side, code, grad);
            // An "X" component does not use up a number, so the left kinds SY, SF, RS are named
            // L1, X, L2 and the names stay consecutive once the X has been dropped.
            comp = code == 999 ? std::string("X") : letter + std::to_string(++number);
            q.FCode[r][static_cast<size_t>(lr)][c] = code;
            q.Fkoubai[r][static_cast<size_t>(lr)][c] = grad;
            q.FShow[r][static_cast<size_t>(lr)][c] = 1;
            q.fHata[r][static_cast<size_t>(lr)][c] = "001";
        }
    }
    // The offset is the full left width less the shift: widths of 3.5 and 1.5 with a shift of 0.5
    // give 4.5.
    double left = 0.0;
    for (int k = 0; k < m.DATA[0].nl; ++k)
        left += o.GetFK_DD(BlkNo, AreaNo, i, 0, k);
    q.FCL[r] = left - o.GetFK_SHIFT(BlkNo, AreaNo, i);
}

// The gradient rows: the two lanes' and shoulders' cross-falls of each side.
void SetQmbGradients(TOfkData& o, TQmb_OUDAN& q, int BlkNo, int AreaNo) {
    const int srows = std::min(o.GetSlpCounts(BlkNo, AreaNo), TQmb_OUDAN::kGradientRows);
    q.koubainn = static_cast<std::uint16_t>(srows);
    // Rebuilds the group list for this area, because the one held by the object may belong to
    // another area.
    o.slpNN(BlkNo, AreaNo);
    const int groups = std::max(o.SlpCnt(), 0);
    if (groups == 0)
        return;
    // Becomes the index of the first right group, or the total if there is none. The left groups
    // therefore lie below c, with the one nearest the centre at c - 1.
    int c = groups;
    for (int g = 0; g < groups; ++g)
        if (o.SlpDat()[static_cast<size_t>(g)].first & kRightSide) {
            c = g;
            break;
        }
    // One component is enough to read a group's cross-fall; the first is used, as in slpChk.
    auto comp = [&](int g) { return o.SlpDat()[static_cast<size_t>(g)].first & 0xFFFF; };
    for (int mrow = 0; mrow < srows; ++mrow) {
        const size_t r = static_cast<size_t>(mrow);
        q.KSta[r] = o.GetSLP_Sta(BlkNo, AreaNo, mrow);
        // Index 0 takes the group next to the centre and index 1 the one outside it. With two
        // groups on each side c is 2, so the left reads groups 1 and 0 and the right reads 2 and
        // 3. A side with fewer than two groups is not written.
        if (c >= 2) {
            q.Kkoubai[r][0][0] = o.GetSlp_DATA(BlkNo, AreaNo, mrow, 0, comp(c - 1));
            q.Kkoubai[r][0][1] = o.GetSlp_DATA(BlkNo, AreaNo, mrow, 0, comp(c - 2));
        }
        if (groups - c >= 2) {
            q.Kkoubai[r][1][0] = o.GetSlp_DATA(BlkNo, AreaNo, mrow, 1, comp(c));
            q.Kkoubai[r][1][1] = o.GetSlp_DATA(BlkNo, AreaNo, mrow, 1, comp(c + 1));
        }
    }
}

} // namespace

// Fills the height-calculation table from one area. For each row the components come first, then
// the point names that refer to them, and last the removal of surface components; equal sections
// are merged once all rows are complete.
void TOfkData::SetQmbData(int BlkNo, int AreaNo) {
    if (!FQmbData)
        FQmbData = std::make_unique<TQmb_OUDAN>();
    TQmb_OUDAN& q = *FQmbData;
    const TTeskOFK_AREA* a = GetAreaPtr(BlkNo, AreaNo);
    q.Knn = {2, 2};
    q.KName[0][0] = "左車線勾配";
    q.KName[0][1] = "左路肩勾配";
    q.KName[1][0] = "右車線勾配";
    q.KName[1][1] = "右路肩勾配";
    if (!a || !a->FK.MstBlk) {
        // Only the counts are set to zero and older rows remain in the arrays, so readers have to
        // go by the counts.
        q.oudannn = 0;
        q.koubainn = 0;
        return;
    }
    const TTeskOFK_MST_BLOCK& m = *a->FK.MstBlk;
    const int rows = std::min(GetFkCounts(BlkNo, AreaNo), TQmb_OUDAN::kRows);
    q.oudannn = static_cast<std::uint16_t>(rows);
    for (int i = 0; i < rows; ++i) {
        const size_t r = static_cast<size_t>(i);
        // Number and name are provisional. ShareEqualSections relies on every row after the first
        // having a positive number, which it then replaces.
        q.Fno[r] = static_cast<std::int16_t>(i);
        q.Foudan[r] = SectionName(i + 1);
        q.FSta[r] = GetFK_Sta(BlkNo, AreaNo, i);
        SetQmbComponents(*this, q, BlkNo, AreaNo, i, m);
        // Must run before the surface components are dropped, because the stored point indexes
        // count them too.
        SetPlanPointNames(q, r, a->PH, m);
        DropSurfaceComponents(q, r);
    }
    ShareEqualSections(q, static_cast<size_t>(rows));
    // The gradient rows follow the stations of the cross-fall table, so their count is independent
    // of the number of sections.
    SetQmbGradients(*this, q, BlkNo, AreaNo);
}

// --- ordering ---

namespace {
// Sorts rows in place through two callbacks, one that reads a station and one that swaps two rows.
// Rows with equal stations may change places, so their order is not kept.
template <class StaOf, class Exchange> void QuickSort(int lo, int hi, StaOf sta, Exchange exchange) {
    int i = lo, j = hi, p = (lo + hi) / 2;
    do {
        // The comparison is strict, so both scans stop at the pivot at the latest on the first
        // round and do not run off the table.
        while (sta(p) > sta(i))
            ++i;
        while (sta(j) > sta(p))
            --j;
        if (i <= j) {
            if (i != j) {
                exchange(i, j);
                // The pivot is remembered by position and not by value. When its row is swapped
                // the position has to follow, or the scans would go on comparing with a different
                // station.
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
            }
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j)
        QuickSort(lo, j, sta, exchange);
    if (i < hi)
        QuickSort(i, hi, sta, exchange);
}
} // namespace

// Exchanges whole rows, so that widths, shift and flags stay with their station. The binary search
// in EvaluateSeries depends on the ascending order this produces.
void TOfkData::FkSort(int BlkNo, int AreaNo) {
    const int n = GetFkCounts(BlkNo, AreaNo);
    if (n >= 2)
        QuickSort(
            0, n - 1, [&](int i) { return GetFK_Sta(BlkNo, AreaNo, i); },
            [&](int i, int j) { FkExchange(BlkNo, AreaNo, i, j); });
}

// The cross-fall rows are sorted separately, as their stations are independent of the width rows.
void TOfkData::SlpSort(int BlkNo, int AreaNo) {
    const int n = GetSlpCounts(BlkNo, AreaNo);
    if (n >= 2)
        QuickSort(
            0, n - 1, [&](int i) { return GetSLP_Sta(BlkNo, AreaNo, i); },
            [&](int i, int j) { slpExchange(BlkNo, AreaNo, i, j); });
}

void TOfkData::SfdSort(int BlkNo, int AreaNo) {
    const int n = GetSfdCounts(BlkNo, AreaNo);
    if (n >= 2)
        QuickSort(
            0, n - 1, [&](int i) { return GetSFD_Sta(BlkNo, AreaNo, i); },
            [&](int i, int j) { sfdExchange(BlkNo, AreaNo, i, j); });
}

// Orders the areas of a block by their start stations; the rows inside an area are not touched.
void TOfkData::AreaSort(int BlkNo) {
    const int n = GetAreaCounts(BlkNo);
    if (n >= 2)
        QuickSort(
            0, n - 1, [&](int i) { return GetAreaPtr(BlkNo, i)->sta; },
            [&](int i, int j) { AreaExchange(BlkNo, i, j); });
}

// --- reduction ---

namespace {
// One array of a row table: its elements and the bytes of one row.
struct RowArray {
    // The element type is dropped so that arrays of values and flags can go through one list. A
    // null pointer is allowed and skipped when rows are moved.
    void* p;
    size_t rowBytes;
};
template <class T> RowArray Rows(T* p, size_t stride) {
    return {p, stride * sizeof(T)};
}

// Moves the rows whose keep flag is set to the front of every array of a
// table, in order; the number of rows kept.
size_t CompactRows(std::initializer_list<RowArray> arrays, const std::vector<bool>& keep) {
    // The target index cannot pass the source index, so a row is read before anything is written
    // over it. Keeping the rows 1, 0, 1 moves row 2 to place 1 and returns 2.
    size_t out = 0;
    for (size_t i = 0; i < keep.size(); ++i) {
        if (!keep[i])
            continue;
        if (out != i)
            for (const RowArray& a : arrays)
                if (a.p && a.rowBytes)
                    std::memmove(static_cast<char*>(a.p) + out * a.rowBytes,
                                 static_cast<char*>(a.p) + i * a.rowBytes, a.rowBytes);
        ++out;
    }
    return out;
}
} // namespace

// Removes the rows whose keep entry is false. The entries must match the current rows one for one,
// and the arrays are compacted before the count is lowered, since lowering it first would cut off
// rows that are still wanted.
void TOfkData::KeepFkRows(int BlkNo, int AreaNo, const std::vector<bool>& keep) {
    TTeskOFK_AREA* a = GetAreaPtr(BlkNo, AreaNo);
    if (!a)
        return;
    TTeskOFK_DATA_FK& f = a->FK;
    const size_t l = Cnt(AreaNL(*a)), r = Cnt(AreaNR(*a));
    const size_t out =
        CompactRows({Rows(static_cast<double*>(f.sta), 1), Rows(static_cast<std::int32_t*>(f.Flg_S), 1),
                     Rows(static_cast<double*>(f.Shift), 1), Rows(static_cast<std::int32_t*>(f.Flg_L), l),
                     Rows(static_cast<double*>(f.FK_L), l), Rows(static_cast<std::int32_t*>(f.Flg_R), r),
                     Rows(static_cast<double*>(f.FK_R), r)},
                    keep);
    // Nothing was dropped, so the end rows are the same as before and their flags may stay.
    if (out == keep.size())
        return;
    SetFkCounts(BlkNo, AreaNo, static_cast<int>(out));
    // A middle row that has become an end row lacks a neighbour on one side and cannot be
    // calculated any more, so its flags are cleared. If one row is left, both indexes name it.
    for (int row : {0, static_cast<int>(out) - 1}) {
        if (row < 0)
            continue;
        SetFK_SFLG(BlkNo, AreaNo, row, 0);
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k < MstFkNN(BlkNo, AreaNo, lr); ++k)
                SetFK_FLG(BlkNo, AreaNo, row, lr, k, 0);
    }
}

// Works like KeepFkRows on the cross-fall arrays; the flags move with their rows and are not
// reset.
void TOfkData::KeepSlpRows(int BlkNo, int AreaNo, const std::vector<bool>& keep) {
    TTeskOFK_AREA* a = GetAreaPtr(BlkNo, AreaNo);
    if (!a)
        return;
    TTeskOFK_DATA_SLP& s = a->SLP;
    const size_t l = Cnt(AreaNL(*a)), r = Cnt(AreaNR(*a));
    const size_t out =
        CompactRows({Rows(static_cast<double*>(s.sta), 1), Rows(static_cast<std::int32_t*>(s.Flg_L), l),
                     Rows(static_cast<double*>(s.Slp_L), l), Rows(static_cast<std::int32_t*>(s.Flg_R), r),
                     Rows(static_cast<double*>(s.Slp_R), r)},
                    keep);
    if (out != keep.size())
        SetSlpCounts(BlkNo, AreaNo, static_cast<int>(out));
}

// Reduces the width rows in a fixed order: repeats, constant middle rows, equal ends, then the
// marking of rows that lie on a straight line, and last the recalculation. The steps before the
// marking compare stored values only.
void TOfkData::FkUNIQ(int BlkNo, int AreaNo) {
    TTeskOFK_AREA* a = GetAreaPtr(BlkNo, AreaNo);
    if (!a)
        return;
    const int nL = AreaNL(*a), nR = AreaNR(*a);
    // The exact form is used where a middle row is dropped for being constant, and the tolerant
    // form for repeats and ends.
    auto widthsSame = [&](int i, int j, bool exact) {
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k < (lr == 0 ? nL : nR); ++k) {
                const double x = GetFK_DD(BlkNo, AreaNo, i, lr, k), y = GetFK_DD(BlkNo, AreaNo, j, lr, k);
                if (exact ? !(x == y) : !SameDefault(x, y))
                    return false;
            }
        return true;
    };
    auto shiftSame = [&](int i, int j) {
        return SameDefault(GetFK_SHIFT(BlkNo, AreaNo, i), GetFK_SHIFT(BlkNo, AreaNo, j));
    };
    // 1. Repeated rows.
    {
        const int n = GetFkCounts(BlkNo, AreaNo);
        std::vector<bool> keep(static_cast<size_t>(n), true);
        // Each row is compared with the last one kept and not with its direct predecessor, so a
        // whole run of repeats shrinks to its first row.
        int prev = 0;
        for (int k = 1; k < n; ++k) {
            if (std::fabs(GetFK_Sta(BlkNo, AreaNo, prev) - GetFK_Sta(BlkNo, AreaNo, k)) <= 1e-6 &&
                shiftSame(prev, k) && widthsSame(prev, k, false))
                keep[static_cast<size_t>(k)] = false;
            else
                prev = k;
        }
        KeepFkRows(BlkNo, AreaNo, keep);
    }
    // 2. Redundant middle rows.
    {
        const int n = GetFkCounts(BlkNo, AreaNo);
        std::vector<bool> keep(static_cast<size_t>(n), true);
        // A row goes only if it equals both the last kept row and the next one, so the two ends of
        // a constant stretch remain. Five equal rows leave the first and the fifth.
        int prev = 0;
        for (int k = 1; k + 1 < n; ++k) {
            if (shiftSame(prev, k) && shiftSame(k, k + 1) && widthsSame(prev, k, true) &&
                widthsSame(k, k + 1, true))
                keep[static_cast<size_t>(k)] = false;
            else
                prev = k;
        }
        KeepFkRows(BlkNo, AreaNo, keep);
    }
    // 3. Ends.
    FkClearFlg(BlkNo, AreaNo);
    // An end row that equals its neighbour adds nothing, because evaluation holds the end value
    // outside the table. A table that is constant throughout shrinks to a single row here.
    if (GetFkCounts(BlkNo, AreaNo) >= 2 && shiftSame(0, 1) && widthsSame(0, 1, false))
        FkDelete(BlkNo, AreaNo, 0);
    {
        // The count is read again, since the step before may have removed a row.
        const int n = GetFkCounts(BlkNo, AreaNo);
        if (n >= 2 && shiftSame(n - 2, n - 1) && widthsSame(n - 2, n - 1, false))
            FkDelete(BlkNo, AreaNo, n - 1);
    }
    // 4.
    FkClearFlg(BlkNo, AreaNo);
    a = GetAreaPtr(BlkNo, AreaNo);
    const int n = GetFkCounts(BlkNo, AreaNo);
    // 5./6. Each key row k is tested against the line from the last key row
    // before it to row k + 1 (every later row is still a key row then).
    auto markSeries = [&](auto get, auto setFlag, double tol) {
        int before = 0;
        for (int k = 1; k + 1 < n; ++k) {
            const double line =
                nubHDaiked(GetFK_Sta(BlkNo, AreaNo, before), get(before), GetFK_Sta(BlkNo, AreaNo, k + 1),
                           get(k + 1), GetFK_Sta(BlkNo, AreaNo, k));
            // A row off the line stays a key row and becomes the start of the next line; a marked
            // row is passed over and the old start remains.
            if (std::fabs(line - get(k)) > tol)
                before = k;
            else
                setFlag(k);
        }
    };
    markSeries([&](int i) { return GetFK_SHIFT(BlkNo, AreaNo, i); },
               [&](int i) { SetFK_SFLG(BlkNo, AreaNo, i, 1); }, 0.001);
    for (int lr = 0; lr < 2; ++lr)
        for (int k = 0; k < (lr == 0 ? nL : nR); ++k)
            markSeries([&](int i) { return GetFK_DD(BlkNo, AreaNo, i, lr, k); },
                       [&](int i) { SetFK_FLG(BlkNo, AreaNo, i, lr, k, 1); }, 0.002);
    // 7./8.
    FkPurge(BlkNo, AreaNo);
    // Marking left the stored values as they were, so the flagged ones are now put exactly on the
    // line between their key rows. The two negative arguments cover the shift and every component
    // of both sides.
    FKCalc(BlkNo, AreaNo, -1, -1);
}

// Removes repeated and constant middle rows of the cross-falls. Unlike FkUNIQ it compares stations
// and values exactly, keeps both ends and marks nothing as calculated.
void TOfkData::SlpUniq(int BlkNo, int AreaNo) {
    TTeskOFK_AREA* a = GetAreaPtr(BlkNo, AreaNo);
    if (!a)
        return;
    const int nL = AreaNL(*a), nR = AreaNR(*a);
    auto same = [&](int i, int j) {
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k < (lr == 0 ? nL : nR); ++k)
                if (!(GetSlp_DATA(BlkNo, AreaNo, i, lr, k) == GetSlp_DATA(BlkNo, AreaNo, j, lr, k)))
                    return false;
        return true;
    };
    {
        const int n = GetSlpCounts(BlkNo, AreaNo);
        std::vector<bool> keep(static_cast<size_t>(n), true);
        int prev = 0;
        for (int k = 1; k < n; ++k) {
            if (GetSLP_Sta(BlkNo, AreaNo, prev) == GetSLP_Sta(BlkNo, AreaNo, k) && same(prev, k))
                keep[static_cast<size_t>(k)] = false;
            else
                prev = k;
        }
        KeepSlpRows(BlkNo, AreaNo, keep);
    }
    {
        // The rows are counted again, because the pass before may have shortened the table and
        // keep has to match it.
        const int n = GetSlpCounts(BlkNo, AreaNo);
        std::vector<bool> keep(static_cast<size_t>(n), true);
        int prev = 0;
        for (int k = 1; k + 1 < n; ++k) {
            if (same(prev, k) && same(k, k + 1))
                keep[static_cast<size_t>(k)] = false;
            else
                prev = k;
        }
        KeepSlpRows(BlkNo, AreaNo, keep);
    }
}

// Of two rows at the same station the later one goes, whatever its values are. Running from the
// back means that a deletion only moves rows that were already checked.
void TOfkData::SlpUniqDoubleSta(int BlkNo, int AreaNo) {
    // Two stations are the same within the station tolerance of width rows.
    for (int i = GetSlpCounts(BlkNo, AreaNo) - 1; i >= 1; --i)
        if (std::fabs(GetSLP_Sta(BlkNo, AreaNo, i) - GetSLP_Sta(BlkNo, AreaNo, i - 1)) <= 1e-6)
            slpDelete(BlkNo, AreaNo, i);
}

void TOfkData::SlpRound(int BlkNo, int AreaNo, int decimal_places) {
    for (int i = 0; i < GetSlpCounts(BlkNo, AreaNo); ++i)
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k < MstFkNN(BlkNo, AreaNo, lr); ++k) {
                double v = GetSlp_DATA(BlkNo, AreaNo, i, lr, k);
                // Rounds v in place, for calculated rows as well as key rows. A later slpCalc
                // writes unrounded values into the calculated ones again.
                RoundDecimal(v, decimal_places, 1);
                SetSlp_DATA(BlkNo, AreaNo, i, lr, k, v);
            }
}

// Resets one row to the default widths of the area's block; its station, shift and flags are left
// alone.
void TOfkData::Fk_Init(int BlkNo, int AreaNo, int StaNo) {
    const TTeskOFK_AREA* a = GetAreaPtr(BlkNo, AreaNo);
    if (!a || !a->FK.MstBlk)
        return;
    for (int lr = 0; lr < 2; ++lr)
        for (int k = 0; k < a->FK.MstBlk->DATA[lr].nl; ++k)
            SetFK_DD(BlkNo, AreaNo, StaNo, lr, k, a->FK.MstBlk->DATA[lr].dd[k]);
}

std::string TOfkData::UniqBlkName(bool) const {
    std::vector<std::string> names;
    GetBlockNameStrings(names);
    // Returns the lowest free number, so with 1 and 3 in use the result has 2. The loop ends
    // because the list of names is finite.
    for (int n = 1;; ++n) {
        const std::string name = "横断面(" + std::to_string(n) + ")";
        if (std::find(names.begin(), names.end(), name) == names.end())
            return name;
    }
}

// Shows one line of text per width row. Numbers have six significant digits, so a station of
// 12345.678 reads 12345.7.
void TOfkData::FK_DEBUG(int BlkNo, int AreaNo) const {
    std::string text;
    for (int i = 0; i < GetFkCounts(BlkNo, AreaNo); ++i) {
        text += "StaNo=" + std::to_string(i) + "(" + FormatG(GetFK_Sta(BlkNo, AreaNo, i)) + "):";
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k < MstFkNN(BlkNo, AreaNo, lr); ++k)
                text += FormatG(GetFK_DD(BlkNo, AreaNo, i, lr, k));
        text += "\n";
    }
    OfkNotice(text);
}

void TOfkData::Slp_DEBUG(int BlkNo, int AreaNo) const {
    std::string text;
    for (int i = 0; i < GetSlpCounts(BlkNo, AreaNo); ++i) {
        // Each value gets its own line as row,side,component=value, with side 0 for left and 1 for
        // right, and a dashed line closes each row.
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k < MstFkNN(BlkNo, AreaNo, lr); ++k)
                text += std::to_string(i) + "," + std::to_string(lr) + "," + std::to_string(k) + "=" +
                        FormatG(GetSlp_DATA(BlkNo, AreaNo, i, lr, k)) + "\n";
        text += "---\n";
    }
    OfkNotice(text);
}

} // namespace kel
