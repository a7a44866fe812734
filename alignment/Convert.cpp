// Conversions of computed main points back into inputs: an element list,
// a fixed-element input fixed by points, and one fixed by point and
// direction (ramps). Caller's coordinates, no axis exchange.
#include "alignment/internal/Convert.h"
#include "alignment/SorvanSolve.h"
#include "alignment/internal/SolveCommon.h"
#include "platform/sys/CBoundary.h"

namespace kel::solve {
namespace {

inline bool IsTransition(const TTeskSYU_DATA& r) {
    return r.curve != 1 && r.curve != 2;
}

// Writes n rows into kat->data whichever count goes to nn, so the array must hold syu->nn rows
// even when kat->nn becomes n - 1.
std::int32_t CvToKat(TTeskSYU* syu, TTeskKAT* kat) {
    if (!syu || !syu->data || syu->nn < 2 || !kat || !kat->data)
        return 99;
    const int n = syu->nn;
    std::vector<TTeskSYU_DATA> r(syu->data, syu->data + n);
    if (syu->inputflg == 1) {
        kat->nn = n - 1;
        for (int i = 0; i + 1 < n; ++i)
            if (r[i].curve == 1 && r[i + 1].curve == 1)
                return 10;
    } else {
        kat->nn = n;
    }
    kat->curve = syu->curve;
    kat->xx = r[0].x1;
    kat->yy = r[0].y1;
    kat->mode = 0;
    kat->hou = 0;
    kat->ss = r[0].s1;
    kat->xp = r[0].x1;
    kat->yp = r[0].y1;
    for (int i = 0; i < n; ++i) {
        // The row is read before it is written back, so members not assigned here keep the
        // caller's values.
        TTeskKAT_DATA k = kat->data[i];
        k.sr = r[i].sr;
        k.para = std::fabs(r[i].para);
        k.er = r[i].er;
        k.xx = r[i].x1;
        k.yy = r[i].y1;
        k.ll = r[i].len;
        kat->data[i] = k;
    }
    return kOk;
}

} // namespace

std::int32_t MainPointsToFix(bool ramp, std::int32_t dirFlg, const TTeskSYU* syu, std::int32_t& curve,
                             std::vector<TTeskFIX_DATA>& out) {
    out.clear();
    if (!syu || !syu->data || syu->nn < 2)
        return 99;
    const int n = syu->nn;
    std::vector<TTeskSYU_DATA> r(syu->data, syu->data + n);
    for (int i = 0; i + 1 < n; ++i) {
        if (r[i].para != 0 && r[i + 1].para != 0 && r[i].er == r[i + 1].sr && r[i].er != 0)
            return 35;
        if (ramp && r[i].curve == 1 && r[i + 1].curve == 1)
            return 36;
    }
    curve = syu->curve;
    enum Kind { Start, Element, End };
    struct Cand {
        Kind kind;
        int row;
    };
    std::vector<Cand> cands;
    // A first transition that begins on a curve has no arc row before it, so a zero-length element
    // is made for that arc. The same is done at the far end, where row n - 2 is the last element
    // and row n - 1 just its end point.
    if (IsTransition(r[0]) && r[0].sr != 0)
        cands.push_back({Start, 0});
    for (int i = 0; i + 1 < n; ++i)
        if (r[i].curve == 1 || r[i].curve == 2)
            cands.push_back({Element, i});
    if (IsTransition(r[n - 2]) && r[n - 2].er != 0)
        cands.push_back({End, n - 2});
    for (std::size_t c = 0; c < cands.size(); ++c) {
        const Cand& cd = cands[c];
        const TTeskSYU_DATA& e = r[cd.row];
        const TTeskSYU_DATA& nx = r[cd.row + 1];
        TTeskFIX_DATA f{};
        f.rr = e.sr;
        f.ll = 0;
        if (cd.kind == Start) {
            // The negative sign marks a transition that runs from one arc straight into another;
            // the solver reads a negative para2 that way. Parameter 80 towards a second arc
            // becomes -80, towards a straight it stays 80.
            f.al2 = e.er != 0 ? -e.para : e.para;
            f.mode1 = 3;
            f.mode2 = 1;
            f.x1 = f.x2 = e.x1;
            f.y1 = f.y2 = e.y1;
            f.s1 = e.s1;
        } else if (cd.kind == End) {
            f.rr = e.er;
            if (e.sr == 0)
                f.al1 = e.para;
            const TTeskSYU_DATA& last = r[n - 1];
            f.mode1 = 3;
            f.mode2 = 1;
            f.x1 = f.x2 = last.x1;
            f.y1 = f.y2 = last.y1;
            f.s1 = last.s1;
        } else {
            if (e.curve == 2) {
                if (cd.row > 0) {
                    const TTeskSYU_DATA& p = r[cd.row - 1];
                    // An entry transition belongs to this arc when it starts from a straight. One
                    // that starts on another arc is carried by that arc as al2, and taking it
                    // again here would count it twice.
                    if (IsTransition(p) && p.sr == 0 && p.er == e.sr)
                        f.al1 = p.para;
                }
                if (cd.row + 1 < n - 1 && IsTransition(nx) && e.er == nx.sr)
                    f.al2 = nx.er != 0 ? -nx.para : nx.para;
                f.xm = e.xm1;
                f.ym = e.ym1;
            }
            f.mode1 = ramp ? 3 : 2;
            f.mode2 = 0;
            f.x1 = e.x1;
            f.y1 = e.y1;
            f.s1 = e.s1;
            f.x2 = nx.x1;
            f.y2 = nx.y1;
            f.ll = e.len;
            // A negative length means that point 2 lies behind point 1, so a direction taken from
            // the two points would be reversed; mode 3 keeps the stored direction.
            if (!ramp && e.curve == 1 && f.ll < 0) {
                f.mode1 = 3;
                if (!out.empty()) {
                    f.x1 = nx.x1;
                    f.y1 = nx.y1;
                }
            }
        }
        // Only arc elements carry their centre and the longer-arc flag; the
        // start and end rows are fixed by point and direction alone.
        f.mode3 = (f.rr != 0 && std::fabs(f.rr * kPi) < f.ll) ? 1 : 0;
        if (f.rr == 0) {
            f.xm = 0;
            f.ym = 0;
        }
        if (!ramp && f.x1 == f.x2 && f.y1 == f.y2)
            f.mode1 = 3;
        out.push_back(f);
    }
    if (!ramp) {
        const int cnt = static_cast<int>(out.size());
        // Relaxes alternate elements next to arcs so that they can be fitted between fixed
        // neighbours. For straight, arc, straight the arc at j = 1 becomes free (mode 0) and the
        // second ++j leaves the last straight fixed; for straight, arc the arc is last and passes
        // through its end point (mode 1).
        for (int j = 1; j < cnt; ++j) {
            if (out[j - 1].rr != 0 || out[j].rr != 0) {
                if (j == cnt - 1) {
                    out[j].mode1 = 1;
                    out[j].x1 = out[j].x2;
                    out[j].y1 = out[j].y2;
                } else {
                    out[j].mode1 = 0;
                }
                ++j;
            }
        }
    } else if (dirFlg != 0) {
        // Moves the fixing point to the element's end. An arc needs the tangent there, found from
        // its centre; start and end rows have equal points and no centre stored, so they keep
        // their direction.
        for (TTeskFIX_DATA& f : out) {
            if (f.rr != 0 && !(f.x1 == f.x2 && f.y1 == f.y2))
                f.s1 = NormRad(Dir(kSurv, f.xm, f.ym, f.x2, f.y2) + Sgn(f.rr) * kHalfPi);
            f.x1 = f.x2;
            f.y1 = f.y2;
        }
    }
    return out.empty() ? 30 : kOk;
}

namespace {

// For ramps the count is cleared first, so a failed call leaves an empty list. Result 30 still
// passes through to the copy and stores zero rows. fix->data needs room for the rows found, which
// are at most syu->nn.
std::int32_t ToFix(bool ramp, std::int32_t dirFlg, TTeskSYU* syu, TTeskFIX* fix) {
    if (ramp && fix)
        fix->nn = 0;
    if (!fix || !fix->data)
        return 99;
    std::int32_t curve = 0;
    std::vector<TTeskFIX_DATA> out;
    std::int32_t rc = MainPointsToFix(ramp, dirFlg, syu, curve, out);
    if (rc == 99 || rc == 35 || rc == 36)
        return rc;
    fix->curve = curve;
    for (std::size_t i = 0; i < out.size(); ++i)
        fix->data[i] = out[i];
    fix->nn = static_cast<std::int32_t>(out.size());
    return rc;
}

} // namespace
} // namespace kel::solve

extern "C" {

KEL_EXPORT std::int32_t orvCvToKAT(kel::TTeskSYU* Syu, kel::TTeskKAT* Kat) {
    return kel::CBoundary(99, [&] { return kel::solve::CvToKat(Syu, Kat); });
}

KEL_EXPORT std::int32_t orvCvToFIX(kel::TTeskSYU* Syu, kel::TTeskFIX* Fix) {
    return kel::CBoundary(99, [&] { return kel::solve::ToFix(false, 0, Syu, Fix); });
}

KEL_EXPORT std::int32_t orvRmToFIX(std::int32_t DirFlg, kel::TTeskSYU* Syu, kel::TTeskFIX* Fix) {
    return kel::CBoundary(99, [&] { return kel::solve::ToFix(true, DirFlg, Syu, Fix); });
}

} // extern "C"
