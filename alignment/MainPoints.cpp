// Main points from element lists: lengths (orvSyu1) or points (orvSyu2).
#include <limits>

#include "alignment/SorvanSolve.h"
#include "alignment/internal/SolveCommon.h"
#include "platform/sys/CBoundary.h"

namespace kel::solve {
namespace {

struct KatHead {
    std::int32_t curve, mode, hou;
    double xx, yy, ss, xp, yp;
};

KatHead LoadHead(const TTeskKAT& k) {
    return {k.curve, k.mode, k.hou, k.xx, k.yy, k.ss, k.xp, k.yp};
}

double RowLength(std::int32_t curve, const TTeskKAT_DATA& r) {
    return curve == kNubKindClothoid ? nubCloAtoLd(r.para, r.sr, r.er) : r.para;
}

TSENKEId ElementOfRow(std::int32_t curve, const TTeskKAT_DATA& r) {
    TSENKEId e{};
    e.mode = RowElement(curve, r);
    e.rs = r.sr;
    e.para = r.para;
    e.re = r.er;
    e.len = r.ll;
    return e;
}

// Start direction of an element from A that reaches the target T.
void FirstElementDirection(std::int32_t curve, TSENKEId& e, double ax, double ay, double tx, double ty,
                           bool side) {
    e.len = 0;
    e.s1 = 0;
    double d = 0, dist = 0;
    nubDirectiond(kInt, ax, ay, tx, ty, &d, &dist);
    if (dist < 1e-9)
        return;
    if (e.para != 0) {
        double len = curve == kNubKindClothoid ? nubCloAtoLd(e.para, e.rs, e.re) : e.para;
        TSENKEId c = e;
        c.x1 = 0;
        c.y1 = 0;
        c.s1 = kHalfPi;
        double ex = 0, ey = 0, es = 0;
        Evaluate(c, len, ex, ey, es);
        double a = Dir(kInt, 0, 0, ex, std::fabs(ey));
        e.s1 = NormRad(d + Sgn(ey) * (kHalfPi - a));
        e.len = len;
    } else if (e.rs != 0) {
        double cx = 0, cy = 0;
        nubCircleCenterd(kInt, ax, ay, tx, ty, side ? e.rs : -e.rs, &cx, &cy);
        double al = NormRad(Dir(kInt, cx, cy, ax, ay) + Sgn(e.rs) * kHalfPi);
        double be = NormRad(Dir(kInt, cx, cy, tx, ty) + Sgn(e.rs) * kHalfPi);
        e.s1 = al;
        e.len = std::fabs(e.rs * NormRad((be - al) * Sgn(e.rs)));
    } else {
        e.s1 = d;
        e.len = dist;
    }
}

struct ListResult {
    std::int32_t code = 0;
    int failed = 0;  // 1-based failing row
    int written = 0; // rows written
};

// Main points of an element list into out (internal axes). byPoints: orvSyu2.
ListResult MainPointsFromList(bool byPoints, const KatHead& h, const std::vector<TTeskKAT_DATA>& rows,
                              double ssta, std::vector<TTeskSYU_DATA>& out, double& esta) {
    ListResult res;
    const int n = static_cast<int>(rows.size());
    const int count = byPoints ? n : n + 1;
    double cx = h.xx, cy = h.yy, cs = h.ss;
    double sta = ssta;
    esta = ssta;
    for (int i = 0; i < count; ++i) {
        const bool last = i == count - 1;
        TSENKEId e{};
        if (last) {
            e.mode = kNubKindStraight;
        } else {
            e = ElementOfRow(h.curve, rows[i]);
        }
        e.x1 = cx;
        e.y1 = cy;
        e.s1 = cs;
        if (byPoints && !last) {
            const TTeskKAT_DATA& r = rows[i];
            const TTeskKAT_DATA& q = rows[i + 1];
            if (h.mode == 2 || h.mode == 3) {
                e.x1 = r.xx;
                e.y1 = r.yy;
                e.s1 = 0;
                const double endx = q.xx, endy = q.yy;
                if (e.mode == kNubKindStraight) {
                    double d = 0, l = 0;
                    nubDirectiond(kInt, e.x1, e.y1, endx, endy, &d, &l);
                    e.s1 = d;
                    e.len = l;
                    if (i > 0 && l < 1e-5)
                        e.s1 = out[i - 1].s2;
                } else if (e.mode == kNubKindArc) {
                    double mx = 0, my = 0;
                    nubCircleCenterd(kInt, e.x1, e.y1, endx, endy, e.rs, &mx, &my);
                    if (h.mode == 2 && i > 0) {
                        Pt l = Lcl(kInt, e.x1, e.y1, cs, endx, endy);
                        if (l.x < 0)
                            nubCircleCenterd(kInt, e.x1, e.y1, endx, endy, -e.rs, &mx, &my);
                    }
                    double al = NormRad(Dir(kInt, mx, my, e.x1, e.y1) + Sgn(e.rs) * kHalfPi);
                    double be = NormRad(Dir(kInt, mx, my, endx, endy) + Sgn(e.rs) * kHalfPi);
                    double sweep = NormRad((be - al) * Sgn(e.rs));
                    if (sweep > 7 * kPi / 4)
                        sweep -= kTwoPi;
                    e.s1 = al;
                    e.len = std::fabs(e.rs) * sweep;
                    if (std::fabs(e.len) < 1e-5) {
                        e.len = 0;
                        if (i > 0)
                            e.s1 = out[i - 1].s2;
                    }
                } else {
                    double len = RowLength(h.curve, r);
                    e.len = len;
                    e.s1 = Dir(kInt, e.x1, e.y1, endx, endy);
                    double ex = e.x1, ey = e.y1, es = e.s1;
                    Evaluate(e, len, ex, ey, es);
                    Pt l = Lcl(kInt, e.x1, e.y1, e.s1, ex, ey);
                    e.s1 = NormRad(e.s1 - std::atan2(l.y, l.x));
                }
            } else {
                if (h.mode == 0) {
                    e.x1 = r.xx;
                    e.y1 = r.yy;
                }
                if (e.mode == kNubKindStraight) {
                    double d = 0, l = 0;
                    nubDirectiond(kInt, e.x1, e.y1, q.xx, q.yy, &d, &l);
                    e.len = l;
                    if (i > 0) {
                        const TTeskKAT_DATA& p = rows[i - 1];
                        if (p.sr == 0 && p.para == 0 && p.er == 0) {
                            if (l > 1e-9)
                                e.s1 = d;
                            else
                                e.len = 0;
                        }
                    }
                } else if (e.mode == kNubKindArc) {
                    Pt c = Gbl(kInt, e.x1, e.y1, e.s1, 0, e.rs);
                    double al = NormRad(Dir(kInt, c.x, c.y, e.x1, e.y1) + Sgn(e.rs) * kHalfPi);
                    double be = NormRad(Dir(kInt, c.x, c.y, q.xx, q.yy) + Sgn(e.rs) * kHalfPi);
                    double sweep = NormRad((be - al) * Sgn(e.rs));
                    e.len = std::fabs(e.rs * sweep);
                    if (e.len < 1e-5)
                        e.len = 0;
                } else {
                    e.len = r.ll;
                }
            }
        }
        double ex = 0, ey = 0, es = 0;
        std::int32_t rc = Evaluate(e, e.len, ex, ey, es);
        if (rc != 0) {
            res.code = rc;
            res.failed = i + 1;
            return res;
        }
        cx = ex;
        cy = ey;
        cs = es;
        e.x2 = ex;
        e.y2 = ey;
        e.s2 = es;
        ElementToRow(e, out[i]);
        out[i].sta = sta;
        esta = sta;
        sta += e.len;
        res.written = i + 1;
    }
    if (byPoints && (h.mode == 2 || h.mode == 3) && count > 2) {
        if (out[0].len == 0 && out[0].s1 == 0) {
            out[0].s1 = out[1].s1;
            out[0].s2 = out[1].s1;
        }
    }
    esta = out[count - 1].sta + out[count - 1].len;
    out[count - 1].curve = kSyuEndKind;
    return res;
}

// Loads the caller's rows (names and carried fields survive).
std::vector<TTeskSYU_DATA> LoadOut(const TTeskSYU& syu, int count) {
    std::vector<TTeskSYU_DATA> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        v[i] = syu.data[i];
    return v;
}

// Stores the rows written, converted into the axis mode.
void StoreOut(TTeskSYU* syu, std::vector<TTeskSYU_DATA>& out, int written, int mode) {
    sorvan::NoteRowsWritten();
    for (int i = 0; i < written; ++i) {
        TTeskSYU_DATA r = out[i];
        ConvertRow(r, mode);
        syu->data[i] = r;
    }
}

double SumDistances(const std::vector<TTeskKAT_DATA>& rows, const std::vector<TTeskSYU_DATA>& out) {
    double s = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        s += Dist(rows[i].xx, rows[i].yy, out[i].x1, out[i].y1);
    return s;
}

std::int32_t Syu1(int mode, TTeskKAT* kat, TTeskSYU* syu, std::int32_t* err) {
    SetErr(err, 0);
    if (!kat || kat->nn < 1 || !kat->data || !syu || !syu->data)
        return kNoData;
    const int n = kat->nn;
    KatHead h = LoadHead(*kat);
    if (mode == 2) {
        Swap2(h.xx, h.yy);
        Swap2(h.xp, h.yp);
    } else if (mode == 0) {
        h.ss = nubChangeRadd(h.ss);
    }
    std::vector<TTeskKAT_DATA> rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        TTeskKAT_DATA r = kat->data[i];
        r.para = std::fabs(r.para);
        if (r.para == 0)
            r.ll = std::fabs(r.ll);
        else
            r.ll = RowLength(h.curve, r);
        rows[i] = r;
        // Side effect kept by the callers: absolute parameter, recomputed length.
        TTeskKAT_DATA c = kat->data[i];
        c.para = r.para;
        c.ll = r.ll;
        kat->data[i] = c;
    }
    if (h.hou == 1) {
        h.ss = Dir(kInt, h.xx, h.yy, h.xp, h.yp);
    } else if (h.hou != 0) {
        TSENKEId e = ElementOfRow(h.curve, rows[0]);
        FirstElementDirection(h.curve, e, h.xx, h.yy, h.xp, h.yp, true);
        h.ss = e.s1;
    }
    syu->nn = n + 1;
    std::vector<TTeskSYU_DATA> out = LoadOut(*syu, n + 1);
    double esta = syu->ssta;
    ListResult res = MainPointsFromList(false, h, rows, syu->ssta, out, esta);
    StoreOut(syu, out, res.written, mode);
    if (res.code != 0) {
        // The end station follows the rows written before the failing element.
        if (res.written > 0)
            syu->esta = esta;
        SetErr(err, res.failed);
        return res.code;
    }
    syu->esta = esta;
    syu->inputflg = 1;
    return kOk;
}

std::int32_t Syu2(int mode, TTeskKAT* kat, TTeskSYU* syu, std::int32_t* err) {
    SetErr(err, 0);
    if (!kat || kat->nn < 2 || !kat->data || !syu || !syu->data)
        return kNoData;
    const int n = kat->nn;
    KatHead h = LoadHead(*kat);
    std::vector<TTeskKAT_DATA> rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        TTeskKAT_DATA r = kat->data[i];
        if (mode == 2) {
            double t = r.xx;
            r.xx = r.yy;
            r.yy = t;
        }
        if (i + 1 < n && r.para != 0)
            r.ll = RowLength(h.curve, r);
        rows[i] = r;
    }
    h.xx = rows[0].xx;
    h.yy = rows[0].yy;
    h.xp = rows[1].xx;
    h.yp = rows[1].yy;
    h.hou = 2;
    int b = 0;
    for (int i = 0; i + 1 < n; ++i) {
        if (Dist(rows[i].xx, rows[i].yy, rows[i + 1].xx, rows[i + 1].yy) > 1e-9) {
            b = i;
            break;
        }
    }
    TSENKEId e = ElementOfRow(h.curve, rows[b]);
    e.s1 = h.ss;
    FirstElementDirection(h.curve, e, rows[b].xx, rows[b].yy, rows[b + 1].xx, rows[b + 1].yy, true);
    double ss = e.s1;
    std::vector<TTeskSYU_DATA> out = LoadOut(*syu, n);
    if ((h.mode == 0 || h.mode == 1) && b < n - 2 && e.mode == kNubKindArc) {
        TSENKEId other = ElementOfRow(h.curve, rows[b]);
        other.s1 = h.ss;
        FirstElementDirection(h.curve, other, rows[b].xx, rows[b].yy, rows[b + 1].xx, rows[b + 1].yy, false);
        auto trial = [&](double s) {
            KatHead t = h;
            t.ss = s;
            std::vector<TTeskSYU_DATA> o = out;
            double es = 0;
            ListResult r = MainPointsFromList(true, t, rows, syu->ssta, o, es);
            return r.code == 0 ? SumDistances(rows, o) : std::numeric_limits<double>::infinity();
        };
        if (trial(other.s1) < trial(ss))
            ss = other.s1;
    }
    h.ss = ss;
    syu->nn = n;
    double esta = syu->ssta;
    ListResult res = MainPointsFromList(true, h, rows, syu->ssta, out, esta);
    // Side effects: transition lengths, and the header in internal axes.
    for (int i = 0; i + 1 < n; ++i) {
        if (rows[i].para != 0) {
            TTeskKAT_DATA c = kat->data[i];
            c.ll = rows[i].ll;
            kat->data[i] = c;
        }
    }
    kat->xx = h.xx;
    kat->yy = h.yy;
    kat->xp = h.xp;
    kat->yp = h.yp;
    kat->hou = 2;
    kat->ss = h.ss;
    StoreOut(syu, out, res.written, mode);
    if (res.code != 0) {
        // The end station follows the rows written before the failing element.
        if (res.written > 0)
            syu->esta = esta;
        SetErr(err, res.failed);
        return res.code;
    }
    syu->esta = esta;
    syu->inputflg = 2;
    return kOk;
}

} // namespace
} // namespace kel::solve

extern "C" {

KEL_EXPORT std::int32_t orvSyu1(kel::TAXISMode Mode, kel::TTeskKAT* Kat, kel::TTeskSYU* Syu,
                                std::int32_t* Err) {
    return kel::CBoundary(kel::solve::kNoData, [&] { return kel::solve::Syu1(Mode, Kat, Syu, Err); });
}

KEL_EXPORT std::int32_t orvSyu2(kel::TAXISMode Mode, kel::TTeskKAT* Kat, kel::TTeskSYU* Syu,
                                std::int32_t* Err) {
    return kel::CBoundary(kel::solve::kNoData, [&] { return kel::solve::Syu2(Mode, Kat, Syu, Err); });
}

} // extern "C"
