#include "engine/render/BlockLayout.h"

#include "engine/base/Precision.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/render/FigureRect.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kel {

void BlockPointToPaper(const TBlock* b, double offX, double offY, double x, double y, double& px, double& py) {
    const auto unit = [](int32_t scale) { return scale > 0 ? 1000.0 / scale : 1.0; };
    double r1 = 0, r2 = 0;
    if (b->nSpMode != 0) {
        const TBlockSpInfo sp = b->SpInfo;
        const double u = unit(sp.SpScale);
        nubXY2Gbld(2, 0, 0, sp.dSpAngle, x - sp.dSpX0, y - sp.dSpY0, &r1, &r2);
        if (b->nPlotMode == 1) {
            px = sp.dSpX + r1 * u;
            py = sp.dSpY - r2 * u;
        } else {
            px = sp.dSpX + r2 * u;
            py = sp.dSpY - r1 * u;
        }
        px -= offX;
        py -= offY;
    } else if (b->nPlotMode != 0) {
        px = x;
        py = y;
    } else {
        const TMgrCtrl* c = b->BlkCtl;
        if (!c) {
            px = x - offX;
            py = y - offY;
            return;
        }
        const double u = unit(c->lScale);
        nubXY2Gbld(2, 0, 0, c->dvvAngle, x - c->dZero[0], y - c->dZero[1], &r1, &r2);
        px = c->lvvZero[0] / c->dvvFact[0] + r2 * u - offX;
        py = std::fabs(c->dvvSize[1] - c->lvvZero[1] / c->dvvFact[1]) - r1 * u - offY;
    }
}

bool GetBlockPaperExtent(TPlotCtl* plot, TBlock* b, double offX, double offY, double& x, double& y, double& w,
                         double& h) {
    if (!b)
        return false;
    const TDRect clip = {b->dClpRect[0], b->dClpRect[1]};
    if (b->nClpMode == 1) {
        double xs[4], ys[4];
        const double cx[4] = {clip[0].dX, clip[1].dX, clip[1].dX, clip[0].dX};
        const double cy[4] = {clip[0].dY, clip[0].dY, clip[1].dY, clip[1].dY};
        for (int i = 0; i < 4; ++i)
            BlockPointToPaper(b, offX, offY, cx[i], cy[i], xs[i], ys[i]);
        x = *std::min_element(xs, xs + 4);
        y = *std::min_element(ys, ys + 4);
        w = *std::max_element(xs, xs + 4) - x;
        h = *std::max_element(ys, ys + 4) - y;
        return true;
    }
    if (b->nClpMode == 2) {
        x = std::min(clip[0].dX, clip[1].dX);
        y = std::min(clip[0].dY, clip[1].dY);
        w = std::fabs(clip[1].dX - clip[0].dX);
        h = std::fabs(clip[1].dY - clip[0].dY);
        if (b->nSpMode != 0) {
            x -= offX;
            y -= offY;
        }
        return true;
    }
    if (b->nClpMode != 0)
        return false;
    SetRectLineWeight(false);
    struct TOn {
        ~TOn() { SetRectLineWeight(true); }
    } on;
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const int32_t scale = b->BlkCtl ? b->BlkCtl->lScale : View0Scale(plot, 1000);
    for (THeader* f = b->lpTop; f; f = f->lpNext) {
        if (!brelHeaderVisible(plot, f))
            continue;
        switch (f->nType) {
        case BREL_PARADIM:
        case BREL_ROUTEDIM:
        case BREL_AXISLINE:
        case BREL_DIBDATA:
        case BREL_CIRCLE:
        case BREL_ELLIPSE: continue;
        default: break;
        }
        const double q = std::nan("");
        TDRect r = {TPointD(q, q), TPointD(q, q)};
        CalcHeaderDRect(plot, scale, f, r);
        if (!std::isfinite(r[0].dX) || !std::isfinite(r[1].dY) || !std::isfinite(r[0].dY) || !std::isfinite(r[1].dX))
            continue;
        const double cx[4] = {r[0].dX, r[1].dX, r[1].dX, r[0].dX};
        const double cy[4] = {r[0].dY, r[0].dY, r[1].dY, r[1].dY};
        for (int i = 0; i < 4; ++i) {
            double px, py;
            BlockPointToPaper(b, offX, offY, cx[i], cy[i], px, py);
            if (!any) {
                x0 = x1 = px;
                y0 = y1 = py;
                any = true;
            }
            x0 = std::min(x0, px);
            x1 = std::max(x1, px);
            y0 = std::min(y0, py);
            y1 = std::max(y1, py);
        }
    }
    if (!any) {
        x = y = w = h = 0;
        return false;
    }
    x = x0;
    y = y0;
    w = std::fabs(x1 - x0);
    h = std::fabs(y1 - y0);
    return true;
}

} // namespace kel

using namespace kel;

extern "C" {
KEL_EXPORT bool brelDovLeftTop(TMgrCtrl*, TPlotCtl* plot, double* left, double* top) {
    double l = std::numeric_limits<double>::max(), t = std::numeric_limits<double>::max();
    bool any = false;
    if (plot)
        for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext) {
            double x, y, w, h;
            if (!GetBlockPaperExtent(plot, b, 0, 0, x, y, w, h))
                continue;
            l = std::min(l, x);
            t = std::min(t, y);
            any = true;
        }
    if (left)
        *left = l;
    if (top)
        *top = t;
    return any;
}
}
