/*
 * Derives the figures of an alignment's curves in two independent forms. MakeCurveParams walks the
 * main points and fills one TCurveParam per row, sending reverse elements, whose end radii have
 * opposite signs, through ReverseTangent and ppReverseCurve and the other transitions through
 * nubCurvesd. ToPLIPDataAry turns each IP row into a TPL_IPData by examining the elements from sno
 * up to, but not including, eno. A zero radius stands for a straight end throughout, and nothing
 * is kept between calls.
 */
#include "engine/roaddata/TeskPL50.h"

#include "alignment/Sorvan.h"
#include "core/values/RowAccess.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

const TTeskSYU_DATA& Elem(const TTeskSYU& Syu, int i) {
    return GetSyuDataRow(i, Syu);
}

double Dist(double x1, double y1, double x2, double y2) {
    double dir = 0, d = 0;
    nubDirectiond(2, x1, y1, x2, y2, &dir, &d);
    return d;
}

// Expresses (x, y) in a frame with its origin at (x0, y0) and its axis along dir: u runs along the
// axis, v across it.
void Local(double x0, double y0, double dir, double x, double y, double& u, double& v) {
    u = v = 0;
    nubXY2Lcld(2, x0, y0, dir, x, y, &u, &v);
}

} // namespace

void ppReverseCurve(const TTeskSYU& Syu, int index, int mode, double& X, double& Y, double& Tau, double& Xm,
                    double& DR) {
    const TTeskSYU_DATA& e = Elem(Syu, index);
    struct End {
        double x, y, s, xm, ym, r;
    };
    End a{e.x1, e.y1, e.s1, e.xm1, e.ym1, e.sr}, b{e.x2, e.y2, e.s2, e.xm2, e.ym2, e.er};
    // Swapping the ends lets one set of formulas serve both modes: a is the end looked from, b the
    // end looked at.
    if (mode == 1)
        std::swap(a, b);
    else if (mode != 0)
        throw EKelError("ppReverseCurve : Unknown Mode");
    Local(a.x, a.y, a.s, b.x, b.y, X, Y);
    Tau = std::fabs(nubNormShiftRadd(b.s - a.s));
    double y = 0;
    Local(a.x, a.y, a.s, b.xm, b.ym, Xm, y);
    // Distance of the far circle's centre from the tangent at a, less that circle's radius. With y
    // = 102 and r = -100 the result is 2; the signs of side and radius drop out.
    DR = std::fabs(std::fabs(y) - std::fabs(b.r));
}

void ReverseTangent(const TTeskSYU& Syu, int index, double& M, double& Phi1, double& Phi2) {
    M = Phi1 = Phi2 = 0;
    const TTeskSYU_DATA& e = Elem(Syu, index);
    double tx = 0, ty = 0, tdir = 0;
    if (nubCircleTangd(2, e.xm1, e.ym1, e.sr, e.xm2, e.ym2, e.er, &tx, &ty, &tdir) != 0)
        return;
    double t1x = 0, t1y = 0, t2x = 0, t2y = 0;
    // The tangent point is the foot of the perpendicular from the centre, so the tangent is
    // crossed with a line through the centre at tdir plus a quarter turn.
    if (nubInterLined(2, tx, ty, tdir, 0, e.xm1, e.ym1, tdir + M_PI / 2, 0, &t1x, &t1y) != 0)
        return;
    if (nubInterLined(2, tx, ty, tdir, 0, e.xm2, e.ym2, tdir + M_PI / 2, 0, &t2x, &t2y) != 0)
        return;
    M = Dist(t1x, t1y, t2x, t2y);
    // Rounding can carry the cosine a little outside [-1, 1].
    auto angle = [](double c) { return std::acos(std::clamp(c, -1.0, 1.0)); };
    // Both vectors from the centre have length |sr|, so dividing their dot product by sr squared
    // gives the cosine whatever the sign of the radius. A zero radius is left out, as it would
    // divide by zero.
    if (e.sr != 0)
        Phi1 = angle(((e.x1 - e.xm1) * (t1x - e.xm1) + (e.y1 - e.ym1) * (t1y - e.ym1)) / (e.sr * e.sr));
    if (e.er != 0)
        Phi2 = angle(((e.x2 - e.xm2) * (t2x - e.xm2) + (e.y2 - e.ym2) * (t2y - e.ym2)) / (e.er * e.er));
}

void MakeCurveParams(const TTeskSYU& Syu, std::vector<TCurveParam>& Params) {
    // A null table or a negative count gives an empty list.
    const int nn = Syu.data ? std::max(Syu.nn, 0) : 0;
    Params.assign(size_t(nn), TCurveParam{});
    for (int i = 0; i < nn; ++i) {
        const TTeskSYU_DATA& e = Syu.data[i];
        TCurveParam& c = Params[size_t(i)];
        c.curve = e.curve;
        c.R1 = e.sr;
        c.Para = std::fabs(e.para);
        c.R2 = e.er;
        c.TCL = std::fabs(e.len);
        // These rows keep only the basic fields copied above; the rest stays 0.
        if (e.curve == 1 || e.curve == 2 || e.curve == kSyuEndKind || e.para == 0 || e.sr == e.er)
            continue;
        if (e.sr != 0 && e.er != 0 && e.sr * e.er < 0) {
            c.IsReveseCurve = true;
            ReverseTangent(Syu, i, c.M, c.Phi1, c.Phi2);
            ppReverseCurve(Syu, i, 0, c.X1, c.Y1, c.Tau1, c.Xm1, c.DR1);
            ppReverseCurve(Syu, i, 1, c.X2, c.Y2, c.Tau2, c.Xm2, c.DR2);
            c.Tau1 = nubNormShiftRadd(c.Tau1);
            c.Tau2 = nubNormShiftRadd(c.Tau2);
            // The end with the larger radius, ignoring sign, supplies the general figures, and a
            // tie goes to the start end. For sr = 300 and er = -200 they come from the X1 group.
            const bool first = std::fabs(e.sr) >= std::fabs(e.er);
            c.X = first ? c.X1 : c.X2;
            c.Y = first ? c.Y1 : c.Y2;
            c.Tau = first ? c.Tau1 : c.Tau2;
            c.Xm = first ? c.Xm1 : c.Xm2;
            c.DR = first ? c.DR1 : c.DR2;
            c.Phi = first ? c.Phi1 : c.Phi2;
            double K0 = 0;
            // K0 is the distance from the element's start to its inflection point. The point and
            // direction there become the frame in which both parts are measured.
            nubTetuK0d(e.curve, e.sr, e.para, e.er, 0, &K0);
            TTeskXYD p{};
            orvSyuXYD1(const_cast<TTeskSYU*>(&Syu), nullptr, e.sta + K0, &p);
            c.rvTCL[0] = K0;
            c.rvTCL[1] = e.len - K0;
            // Column order is x, y, direction, centre x, centre y, radius; the subscripts in the
            // loop below depend on it.
            const double ends[2][6] = {{e.x1, e.y1, e.s1, e.xm1, e.ym1, e.sr},
                                       {e.x2, e.y2, e.s2, e.xm2, e.ym2, e.er}};
            for (int k = 0; k < 2; ++k) {
                double u = 0, v = 0;
                Local(p.xc, p.yc, p.sc, ends[k][0], ends[k][1], u, v);
                c.rvX[k] = std::fabs(u);
                c.rvY[k] = std::fabs(v);
                c.rvTau[k] = std::fabs(nubNormShiftRadd(p.sc - ends[k][2]));
                Local(p.xc, p.yc, p.sc, ends[k][3], ends[k][4], u, v);
                c.rvXm[k] = std::fabs(u);
                c.rvDR[k] = std::fabs(v) - std::fabs(ends[k][5]);
            }
            continue;
        }
        double first = 0, second = 0;
        // nubCurvesd is given the flatter end first, a straight end (0) counting as the flattest.
        // So sr = 200 with er = 500 passes 500 and then 200.
        if (e.sr == 0) {
            second = e.er;
        } else if (e.er == 0) {
            second = e.sr;
        } else if (std::fabs(e.sr) >= std::fabs(e.er)) {
            first = e.sr;
            second = e.er;
        } else {
            first = e.er;
            second = e.sr;
        }
        nubCurvesd(e.curve, 1e-8, first, std::fabs(e.para), second, &c.X, &c.Y, &c.Tau, &c.Xm, &c.DR);
        c.Tau = nubNormShiftRadd(c.Tau);
    }
}

TPL_IPData ToPLIPData(const TTeskSYU& Syu, const TTeskIPL2_DATA& row) {
    TPL_IPData d;
    // A skipped row keeps every other field at its default.
    if (std::fabs(row.ia) < kIpSkipAngle) {
        d.IpType = itSkip;
        return d;
    }
    d.fl_2PI = row.fl_2PI != 0;
    d.ipx = row.xx;
    d.ipy = row.yy;
    for (int k = 0; k < 2; ++k) {
        d.ipx2[k] = row.xx1[k];
        d.ipy2[k] = row.yy1[k];
        d.sl2[k] = row.sl2[k];
    }
    d.IA = row.ia;
    d.D1 = row.t1;
    d.D2 = row.t2;
    d.sl = row.sl;
    if (row.type1 == 0) {
        d.IpType = itOre;
        return d;
    }
    d.CL = row.cl;
    int n = 0;
    // Counts the elements with a transition parameter: none makes the row a plain arc group, and
    // more than two changes how W1 and W2 are found below.
    for (int j = row.sno; j < row.eno; ++j)
        if (Elem(Syu, j).para != 0)
            ++n;
    if (n == 0) {
        d.IpType = itArc;
        for (int j = row.sno; j < row.eno; ++j) {
            const TTeskSYU_DATA& e = Elem(Syu, j);
            TPL_KanwaData k;
            k.Param[0].valid = true;
            k.Param[0].R = e.sr;
            k.S = Dist(e.x1, e.y1, e.x2, e.y2);
            k.TCL = e.len;
            d.Para.push_back(k);
            d.Lc.push_back(double(e.len));
        }
        return d;
    }
    d.IpType = itIP;
    for (int j = row.sno; j < row.eno; ++j) {
        const TTeskSYU_DATA& e = Elem(Syu, j);
        if (e.curve == 1)
            continue;
        if (e.curve == 2) {
            // An arc gets its own entry only when no neighbour inside the group is a transition,
            // because a transition entry already carries radii at its ends. In a 3, 2, 3 sequence
            // the arc adds nothing. The range tests come first so that no row outside the group is
            // read.
            const bool prevOk = j == row.sno || Elem(Syu, j - 1).curve <= 2;
            const bool nextOk = j == row.eno - 1 || Elem(Syu, j + 1).curve <= 2;
            if (prevOk && nextOk) {
                TPL_KanwaData k;
                k.Param[0].valid = true;
                k.Param[0].R = e.sr;
                k.RanFlg = true;
                d.Para.push_back(k);
            }
            continue;
        }
        const double R1 = e.sr, R2 = e.er, a = std::fabs(e.para);
        TPL_KanwaEnd V[2];
        const double radii[2] = {R1, R2};
        // Each end is computed as a full transition from straight to that end's radius. The result
        // for a zero radius is dropped by the loop that fills Param.
        for (int k = 0; k < 2; ++k)
            nubCurvesd(e.curve, 1e-8, 0, a, radii[k], &V[k].X, &V[k].Y, &V[k].Tau, &V[k].Xm, &V[k].DR);
        TPL_KanwaData k;
        k.S = Dist(e.x1, e.y1, e.x2, e.y2);
        // For kind 3 the parameter is A and the length is derived; for kind 4 it is the length and
        // A is derived.
        if (e.curve == 3) {
            k.A = a;
            k.TCL = nubCloAtoLd(a, R1, R2);
        } else if (e.curve == 4) {
            k.A = nubCloLtoAd(a, R1, R2);
            k.TCL = a;
        } else {
            k.TCL = a;
        }
        for (int s = 0; s < 2; ++s)
            if (radii[s] != 0) {
                k.Param[s] = V[s];
                k.Param[s].valid = true;
                k.Param[s].R = radii[s];
            }
        d.Para.push_back(k);
        if (e.curve == 3 || e.curve == 4) {
            if (j == row.sno && R1 == 0 && (std::abs(row.type1) != 14 || row.fl_2PI != 0)) {
                if (row.fl_2PI != 0)
                    d.W1 = (R2 + V[1].DR) * std::tan(M_PI / 4);
                else if (n > 2)
                    d.W1 = row.t1 - V[1].Xm;
                else
                    d.W1 = (R2 + V[1].DR) * std::tan(row.ia / 2);
                d.wFlg1 = true;
            }
            if (j == row.eno - 1 && R2 == 0) {
                if (row.fl_2PI != 0)
                    d.W2 = (R1 + V[0].DR) * std::tan(M_PI / 4);
                else if (n > 2)
                    d.W2 = row.t2 - V[0].Xm;
                else
                    d.W2 = (R1 + V[0].DR) * std::tan(row.ia / 2);
                d.wFlg2 = true;
            }
        }
    }
    // Lists the length of every arc in the group, including those that got no entry in Para.
    for (int j = row.sno; j < row.eno; ++j)
        if (Elem(Syu, j).curve == 2)
            d.Lc.push_back(double(Elem(Syu, j).len));
    return d;
}

TPL_IPDataAry ToPLIPDataAry(const TTeskSYU& Syu, const TTeskIPL2& Ipl) {
    TPL_IPDataAry a(size_t(std::max(Ipl.ipnn, 0)));
    for (int k = 0; k < Ipl.ipnn; ++k)
        a[size_t(k)] = ToPLIPData(Syu, GetIPL2Row(k, Ipl));
    return a;
}

} // namespace kel
