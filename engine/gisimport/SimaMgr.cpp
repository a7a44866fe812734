// The survey's geometry drawn into a plotting context: the pen and text
// state first, then points, triangles, parcel sides (straight or arcs) and
// routes (polylines, or straight, clothoid and arc elements with lines from
// an arc's ends to its centre).
#include "core/base/PlotTextHelpers.h"
#include "engine/gisimport/TeskSIMA.h"
#include "engine/gisimport/internal/SimaSides.h"
#include "platform/mathul/Mathul.h"
#include "plot/Plotan.h"
#include "plot/PlotanDraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kel {

using sima::ArcOf;
using sima::Direction;
using sima::kPi;
using sima::PointAt;
using sima::TArc;

void TSimaData::DrawMGR(TMgrCtrl* G) const {
    if (!G)
        return;
    MgrPrintStyleStr(G, "ＭＳ ゴシック", 2, 2);
    mgrPrintAngle(G, kPi / 2);
    mgrSetStrBase(G, 20);
    mgrSetPen(G, 1, 0);
    if (G->nModeFlag != 3)
        mgrSetPen(G, 1, 8421504);
    mgrPrintAngle(G, kPi / 2 - G->dvvAngle);
    for (const TSIMA_DATA_A00& a : FData_A00)
        mgrPset(G, a.xx, a.yy);
    for (const TSIMA_DATA_D00& d : FData_D00)
        for (const TSIMA_DATA_E01& e : d.DataE01) {
            const TSIMA_DATA_A00 *a = PointAt(*this, e.Ano[0]), *b = PointAt(*this, e.Ano[1]),
                                 *c = PointAt(*this, e.Ano[2]);
            if (!a || !b || !c)
                continue;
            const TMgrPointX tri[4] = {
                {a->xx, a->yy, 0}, {b->xx, b->yy, 0}, {c->xx, c->yy, 0}, {a->xx, a->yy, 0}};
            mgrPolyline(G, 4, tri);
            const double dir = Direction(a->xx, a->yy, b->xx, b->yy);
            double u = 0, v = 0, fx = 0, fy = 0;
            nubXY2Lcld(2, a->xx, a->yy, dir, c->xx, c->yy, &u, &v);
            nubXY2Gbld(2, a->xx, a->yy, dir, u, 0, &fx, &fy);
            mgrLine(G, c->xx, c->yy, fx, fy);
        }
    for (const TSIMA_DATA_D00& d : FData_D00) {
        const auto& P = d.DataD01;
        for (size_t i = 0; i + 1 < P.size(); ++i) {
            const TSIMA_DATA_A00 *p = PointAt(*this, P[i].Ano), *q = PointAt(*this, P[i + 1].Ano);
            if (!p || !q)
                continue;
            if (P[i].rr == 0) {
                mgrLine(G, p->xx, p->yy, q->xx, q->yy);
            } else {
                const TArc a = ArcOf(*p, *q, P[i].rr, P[i].Rflg);
                mgrOrvArLine(G, 2, p->xx, p->yy, a.S, a.R, a.L, a.R, 0, 0);
            }
        }
        if (d.flg == 1 && !P.empty()) {
            const TSIMA_DATA_A00 *f = PointAt(*this, P.front().Ano), *l = PointAt(*this, P.back().Ano);
            if (f && l)
                mgrLine(G, l->xx, l->yy, f->xx, f->yy);
        }
    }
    for (const TSIMA_DATA_F00& f : FData_F00) {
        const auto& P = f.Data;
        if (f.flg != 2 && f.flg != 3) {
            std::vector<TMgrPointX> pts;
            for (const TSIMA_DATA_F01& p : P)
                if (const TSIMA_DATA_A00* a = PointAt(*this, p.Ano))
                    pts.push_back({a->xx, a->yy, 0});
            if (!pts.empty())
                mgrPolyline(G, int32_t(pts.size()), pts.data());
            continue;
        }
        size_t st = 0;
        while (st + 1 < P.size()) {
            size_t en = st + 1;
            while (en + 1 < P.size() && P[en].Flg == 2)
                ++en;
            const TSIMA_DATA_A00 *p = PointAt(*this, P[st].Ano), *q = PointAt(*this, P[en].Ano);
            if (p && q) {
                const TSIMA_DATA_F01& sp = P[st];
                if (sp.r1 == 0 && sp.r2 == 0) {
                    mgrLine(G, p->xx, p->yy, q->xx, q->yy);
                } else if (sp.aa != 0) {
                    const double R1 = -sp.r1, R2 = -sp.r2;
                    double u = 0, v = 0, tau = 0, xm = 0, dr = 0;
                    nubCurvesd(3, 0, R1, sp.aa, R2, &u, &v, &tau, &xm, &dr);
                    const double s0 = Direction(p->xx, p->yy, q->xx, q->yy) - Direction(0, 0, u, v);
                    mgrOrvLine(G, 3, p->xx, p->yy, s0, R1, sp.aa, R2, 0, 0);
                } else {
                    const TArc a = ArcOf(*p, *q, sp.r1, sp.Rflg);
                    mgrOrvLine(G, 2, p->xx, p->yy, a.S, a.R, a.L, a.R, 0, 0);
                    double cx = 0, cy = 0;
                    nubXY2Gbld(2, p->xx, p->yy, a.S, 0, a.R, &cx, &cy);
                    mgrLine(G, p->xx, p->yy, cx, cy);
                    mgrLine(G, q->xx, q->yy, cx, cy);
                }
            }
            st = en;
        }
    }
}

} // namespace kel
