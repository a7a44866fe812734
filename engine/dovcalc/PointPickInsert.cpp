#include "engine/dovcalc/internal/PickInsert.h"

#include "engine/dov/BrelInsertFile.h"
#include "engine/drawing/FigureOutline.h"

#include <cmath>
#include <limits>
#include <vector>

namespace kel::pick {

namespace {

// The placement chain from an inserted drawing out to the drawing the
// position is given in: innermost first.
struct TPlacement {
    const TBrelUCS* UCS;
    TPointX Org;
};

TPointX ToWorld(TPointX p, const std::vector<TPlacement>& chain) {
    for (const TPlacement& c : chain)
        p = c.UCS->UCStoWCS({p.dX - c.Org.dX, p.dY - c.Org.dY, p.dZ - c.Org.dZ});
    return p;
}

struct TBest {
    double d2 = std::numeric_limits<double>::infinity();
    double z = 0;
    bool found = false;
    void Offer(double dist2, double height) {
        if (dist2 < d2) {
            d2 = dist2;
            z = height;
            found = true;
        }
    }
};

void Segments(const std::vector<TPointX>& p, bool closed, double x, double y, TBest& best) {
    const size_t n = p.size();
    if (n == 1) {
        best.Offer((p[0].dX - x) * (p[0].dX - x) + (p[0].dY - y) * (p[0].dY - y), p[0].dZ);
        return;
    }
    const size_t segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        const TPointX& a = p[i];
        const TPointX& b = p[(i + 1) % n];
        const double dx = b.dX - a.dX, dy = b.dY - a.dY;
        const double len = std::hypot(dx, dy);
        if (!(len >= 1e-8))
            continue;
        const double t = ((x - a.dX) * dx + (y - a.dY) * dy) / len;
        if (!(t >= 0 && t <= len))
            continue;
        const double fx = a.dX + dx * t / len, fy = a.dY + dy * t / len;
        best.Offer((fx - x) * (fx - x) + (fy - y) * (fy - y), a.dZ + (b.dZ - a.dZ) * t / len);
    }
}

void Walk(const THeader& insert, std::vector<TPlacement>& chain, double x, double y, TBest& best) {
    auto* ins = static_cast<TBrelInsertFile*>(insert.lpData);
    if (!ins || ins->FileType() != 0 || chain.size() >= size_t(kMaxInsertNesting))
        return;
    TPlotCtl* plot = ins->lpPlot();
    if (!plot)
        return;
    chain.insert(chain.begin(), TPlacement{&ins->UCS(), ins->FileOrg()});
    for (const TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (const THeader* h = b->lpTop; h; h = h->lpNext) {
            if (!h->bPlot || !h->lpData)
                continue;
            if (h->nType == BREL_INSERTFILE) {
                Walk(*h, chain, x, y, best);
                continue;
            }
            TPolyLine out{};
            HeaderToPolyLineEx(h, out, true, -1);
            std::vector<TPointX> pts;
            if (out.lpPoint)
                for (int32_t i = 0; i < out.nN; ++i)
                    pts.push_back(ToWorld(out.lpPoint[i], chain));
            BrelFreeMem(out.lpPoint);
            if (!pts.empty())
                Segments(pts, h->nType == BREL_POLYGON, x, y, best);
        }
    chain.erase(chain.begin());
}

} // namespace

double InsertedFileZAtPoint(const THeader& insert, double x, double y) {
    if (insert.nType != BREL_INSERTFILE)
        return 0;
    std::vector<TPlacement> chain;
    TBest best;
    Walk(insert, chain, x, y, best);
    return best.found ? best.z : 0;
}

} // namespace kel::pick
