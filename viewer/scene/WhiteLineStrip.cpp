#include "viewer/scene/WhiteLineStrip.h"

#include "viewer/scene/RouteUnit.h"

#include "alignment/Sorvan.h"
#include "core/base/ScopedSetter.h"
#include "core/values/StaList.h"
#include "core/values/ToleranceMath.h"
#include "engine/roaddata/SyuGeoHelpers.h"
#include "viewer/scene3d/Kel3DModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kel {

namespace {

constexpr double kHalfTol = 0.5e-6;

class TStrand {
public:
    TStrand(TTeskSYU* syu, TKel3DModel& model, const TRouteHeights3& calcH, TTeskHEI_BLOCK* block,
            double stSta, double edSta, double lw, double rw, std::int32_t color)
        : FSyu(syu), FModel(model), FCalcH(calcH), FBlock(block), FEdSta(edSta), FLeft(-std::fabs(lw)),
          FRight(std::fabs(rw)), FColor(color) {
        (void)stSta;
        double esta = 0;
        int32_t nn = 0;
        std::memcpy(&esta, reinterpret_cast<const char*>(syu) + offsetof(TTeskSYU, esta), sizeof esta);
        std::memcpy(&nn, reinterpret_cast<const char*>(syu) + offsetof(TTeskSYU, nn), sizeof nn);
        FAlignEnd = esta;
        FLenCache.assign(static_cast<std::size_t>(std::max<int32_t>(nn, 0)), TKfkLen{});
    }

    double LenAt(double sta) {
        double len = 0;
        KfkLenAtSta(FSyu, FLenCache, FBlock, sta, len);
        return len;
    }
    double StaAt(double len) {
        double sta = 0;
        KfkStaAtLen(FSyu, FLenCache, FBlock, len, sta);
        return sta;
    }

    // Station-length pairs of the offset line at the range ends and the
    // list stations between them: each dash end is then found from its
    // bracketing pair with a few length queries, where the general inverse
    // of the length service would make hundreds.
    void BuildLengthTable(const TStaList& list, double st, double ed) {
        FTable.clear();
        FTable.emplace_back(st, LenAt(st));
        for (int i = 0; i < list.Count(); ++i)
            if (list[i] > st + kHalfTol && list[i] < ed - kHalfTol)
                FTable.emplace_back(list[i], LenAt(list[i]));
        FTable.emplace_back(ed, LenAt(ed));
    }

    double StaAtLen(double len) {
        const auto it =
            std::upper_bound(FTable.begin(), FTable.end(), len,
                             [](double l, const std::pair<double, double>& e) { return l < e.second; });
        if (it == FTable.begin() || it == FTable.end())
            return StaAt(len);
        double s0 = (it - 1)->first, l0 = (it - 1)->second, s1 = it->first, l1 = it->second;
        if (!(s1 > s0) || !(l1 > l0))
            return StaAt(len);
        // Regula falsi inside the bracket; the length grows with the station.
        double s = s0 + (len - l0) * (s1 - s0) / (l1 - l0);
        for (int k = 0; k < 8; ++k) {
            const double l = LenAt(s);
            if (std::fabs(l - len) < 1e-9)
                break;
            if (l < len)
                s0 = s, l0 = l;
            else
                s1 = s, l1 = l;
            if (!(l1 > l0))
                break;
            s = s0 + (len - l0) * (s1 - s0) / (l1 - l0);
        }
        return s;
    }

    void Section(double s) {
        // A range end is taken just before it, so that the elements ending
        // there are used, except at the alignment's own end.
        if (std::fabs(s - FEdSta) < 1e-6 && std::fabs(s - FAlignEnd) >= 1e-6)
            s -= 1e-6;
        double h = 0;
        HeiBlockOffset(FBlock, s, h);
        TTeskXYD xyd;
        std::memset(&xyd, 0, sizeof xyd);
        orvSyuXYD1(FSyu, FBlock, s, &xyd);
        const double sn = std::sin(xyd.ss), cs = std::cos(xyd.ss);
        const double offs[3] = {h + FLeft, h, h + FRight};
        double z[3] = {0, 0, 0};
        FCalcH(s, offs, z);
        double lx = 0, ly = 0, rx = 0, ry = 0;
        StaOffsetToXYSCSide(true, xyd.xx, xyd.yy, sn, cs, 0, FLeft, lx, ly);
        StaOffsetToXYSCSide(true, xyd.xx, xyd.yy, sn, cs, 0, FRight, rx, ry);
        const TM3DPoint p[3] = {M3DPoint(lx, ly, z[0] + 0.01), M3DPoint(xyd.xx, xyd.yy, z[1] + 0.01),
                                M3DPoint(rx, ry, z[2] + 0.01)};
        if (FHasPrev) {
            FModel.AddFace({FPrev[0], FPrev[1], p[1], p[0]}, FColor, -1);
            FModel.AddFace({FPrev[1], FPrev[2], p[2], p[1]}, FColor, -1);
        }
        std::copy(p, p + 3, FPrev);
        FHasPrev = true;
    }
    void EndDash() { FHasPrev = false; }

private:
    TTeskSYU* FSyu;
    TKel3DModel& FModel;
    const TRouteHeights3& FCalcH;
    TTeskHEI_BLOCK* FBlock;
    double FEdSta, FLeft, FRight, FAlignEnd = 0;
    std::int32_t FColor;
    TKfkLenAry FLenCache;
    std::vector<std::pair<double, double>> FTable;
    TM3DPoint FPrev[3];
    bool FHasPrev = false;
};

} // namespace

void MakeWhiteLine_Once(TTeskSYU* Syu, TKel3DModel& Model, const TStaList& StaList,
                        const TRouteHeights3& CalcH, TTeskHEI_BLOCK* OfkHeiBlock, double StSta, double EdSta,
                        double LW, double RW, TLineType LineType, double LineLen, double BlankLen,
                        std::int32_t ColorIndex, bool RevFlg) {
    if (!Syu || !CalcH)
        return;
    // The face flags a strand changes come back, also when an evaluation throws.
    const TScopeRestore flagsBack([&Model, reverse = Model.ReverseFace(), cull = Model.CullFace()] {
        Model.SetReverseFace(reverse);
        Model.SetCullFace(cull);
    });
    Model.SetReverseFace(RevFlg);
    Model.SetCullFace(true);
    TStrand strand(Syu, Model, CalcH, OfkHeiBlock, StSta, EdSta, LW, RW, ColorIndex);
    const int n = StaList.Count();

    // Dash and gap lengths count by their size: a negative pair could
    // otherwise never advance along the line.
    const double dash = std::fabs(LineLen), gap = std::fabs(BlankLen);
    if (LineType == ltDash && dash != 0 && gap != 0 && std::isfinite(dash) && std::isfinite(gap)) {
        strand.BuildLengthTable(StaList, StSta, EdSta);
        // The list's stations once; on an ascending list (the usual one) the
        // stations inside a dash are found by bisection instead of a walk
        // from the list's start for every dash. Both give the same
        // stations: on an ascending list none before the first one beyond
        // the dash start can stop the walk without ending the dash as well.
        std::vector<double> stas(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            stas[static_cast<std::size_t>(i)] = StaList[i];
        bool ascending = true; // and no NaN among them
        for (int i = 1; i < n && ascending; ++i)
            ascending = stas[static_cast<std::size_t>(i)] >= stas[static_cast<std::size_t>(i - 1)];
        if (n > 0 && std::isnan(stas[0]))
            ascending = false;
        const double L1 = strand.LenAt(StSta), L2 = strand.LenAt(EdSta);
        const auto within = [&](double p) { return p >= L1 - kHalfTol && p <= L2 + kHalfTol; };
        if (!RevFlg) {
            for (double p = L1, q = p + dash; within(p); p = q + gap, q = p + dash) {
                const double s1 = strand.StaAtLen(p), s2 = q >= L2 ? EdSta : strand.StaAtLen(q);
                if (s2 - s1 <= kHalfTol)
                    continue; // a dash start on the range end paints nothing
                strand.Section(s1);
                // List stations strictly inside the dash (a station on a dash
                // end within the tolerance is that end).
                const int from =
                    ascending ? static_cast<int>(std::upper_bound(stas.begin(), stas.end(), s1 + kHalfTol) -
                                                 stas.begin())
                              : 0;
                for (int i = from; i < n; ++i) {
                    const double s = stas[static_cast<std::size_t>(i)];
                    if (s >= s2 - kHalfTol)
                        break;
                    if (s > s1 + kHalfTol)
                        strand.Section(s);
                }
                strand.Section(s2);
                strand.EndDash();
            }
        } else {
            for (double p = L2, q = p - dash; within(p); p = q - gap, q = p - dash) {
                const double s1 = strand.StaAtLen(p), s2 = L1 >= q ? StSta : strand.StaAtLen(q);
                if (s1 - s2 <= kHalfTol)
                    continue;
                strand.Section(s1);
                const int from =
                    ascending ? static_cast<int>(std::lower_bound(stas.begin(), stas.end(), s1 - kHalfTol) -
                                                 stas.begin()) -
                                    1
                              : n - 1;
                for (int i = from; i >= 0; --i) {
                    const double s = stas[static_cast<std::size_t>(i)];
                    if (s <= s2 + kHalfTol)
                        break;
                    if (s < s1 - kHalfTol)
                        strand.Section(s);
                }
                strand.Section(s2);
                strand.EndDash();
            }
        }
        return;
    }
    // Solid: the list stations inside the range.
    for (int k = 0; k < n; ++k) {
        const double s = StaList[RevFlg ? n - 1 - k : k];
        if (s > StSta - kHalfTol && s < EdSta + kHalfTol)
            strand.Section(s);
    }
}

} // namespace kel
