#include "engine/dovcalc/PointPick.h"
#include "engine/dovcalc/internal/PickCommon.h"
#include "engine/dovcalc/internal/PickInsert.h"

#include "alignment/Sorvan.h"
#include "core/base/ScopedSetter.h"
#include "core/values/ToleranceMath.h"
#include "engine/dov/ArcDivision.h"
#include "engine/dov/DovFile.h"
#include "engine/dovcalc/DovCalcConst.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/render/AreaIndex.h"
#include "engine/sxf/SxfFeature.h"
#include "platform/sys/CBoundary.h"
#include "plot/Plotan.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace kel {

using namespace pick;

// ---------------------------------------------------------------------------
// Candidates.

void TTanRecList::Add(THeader* lpHeader, const TPointX& pnt, double len, double dSS, int32_t flg) {
    auto t = std::make_unique<TTanRec>();
    std::memset(static_cast<void*>(t.get()), 0, sizeof(TTanRec));
    t->lpHead = lpHeader;
    t->dPnt = pnt;
    t->dLen = len;
    t->dSS = dSS;
    t->iFlg = flg;
    FList.push_back(std::move(t));
}

int32_t TTanRecList::CompareItems(int32_t i, int32_t j) const {
    const TTanRec& a = *GetItems(i);
    const TTanRec& b = *GetItems(j);
    const double la = a.dLen, lb = b.dLen;
    if (la > lb)
        return 1;
    if (la < lb)
        return -1;
    auto rank = [](THeader* h) { return h && h->nAlign != 0 ? 0 : 10; };
    const int32_t dr = rank(a.lpHead) - rank(b.lpHead);
    if (dr != 0)
        return dr;
    const double za = a.dPnt.dZ, zb = b.dPnt.dZ;
    const bool va = a.lpHead && IsHeightValid(a.lpHead, za);
    const bool vb = b.lpHead && IsHeightValid(b.lpHead, zb);
    if (va && vb) {
        if (za > zb)
            return -1;
        if (za < zb)
            return 1;
    } else if (va) {
        return -1;
    } else if (vb) {
        return 1;
    }
    const uint32_t ia = a.lpHead ? a.lpHead->HeaderID : 0, ib = b.lpHead ? b.lpHead->HeaderID : 0;
    if (ia < ib)
        return -1;
    if (ia > ib)
        return 1;
    return 0;
}

TTanRec* TTanRecList::GetNearestPnt(const THeader* lpHead, int32_t iFlg) const {
    int32_t choice = -1;
    for (int32_t i = 0; i < Count(); ++i) {
        const TTanRec& t = *GetItems(i);
        if (lpHead && t.lpHead && t.lpHead->HeaderID == lpHead->HeaderID && t.iFlg == iFlg)
            continue;
        if (choice < 0 || CompareItems(i, choice) < 0)
            choice = i;
    }
    return choice < 0 ? nullptr : GetItems(choice);
}

bool PixelDistance(TMgrCtrl* ctx, const gdi::TGdiRect& rect, double x, double y, double& dist) {
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    int32_t px = 0, py = 0;
    mgrConvAxis1(ctx, x, y, &px, &py);
    if (px < rect.left || px > rect.right || py < rect.top || py > rect.bottom)
        return false;
    const double cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    dist = RoundDigits(std::hypot(px - cx, py - cy), 3);
    return true;
}

int32_t HitPointIndex(TMgrCtrl* ctx, int32_t count, const TPointX* points, const gdi::TGdiRect& rect,
                      double* distance) {
    double best = kNoDistance;
    int32_t result = -1;
    for (int32_t i = count - 1; points && i >= 0; --i) {
        double d = 0;
        if (!PixelDistance(ctx, rect, points[i].dX, points[i].dY, d))
            continue;
        if (result < 0 || d < best || (d == best && points[i].dZ > points[result].dZ)) {
            result = i;
            best = d;
        }
    }
    if (distance)
        *distance = best;
    return result;
}

// ---------------------------------------------------------------------------
// Figure points.

void GetHeaderVertices(const THeader* h, std::vector<TPointX>& pts, int32_t mode) {
    pts.clear();
    if (!h || !h->lpData)
        return;
    const uint32_t type = h->nType;
    auto polyPoints = [&](const TPolyLine& p) {
        for (int32_t i = 0; p.lpPoint && i < p.nN; ++i)
            pts.push_back(p.lpPoint[i]);
    };
    const bool pointList = type == BREL_POLYLINE || type == BREL_POLYGON || type == BREL_ORVLINE2R;
    if (mode == 2) {
        if (type == BREL_POLYLINE || type == BREL_ORVLINE2R) {
            const TPolyLine p = type == BREL_POLYLINE ? ReadRec<TPolyLine>(h->lpData)
                                                      : static_cast<const TOrvLine2R*>(h->lpData)->PlotPoly;
            for (int32_t i = 1; p.lpPoint && i + 1 < p.nN; ++i)
                pts.push_back(p.lpPoint[i]);
        } else if (type == BREL_POLYGON) {
            polyPoints(ReadRec<TPolyLine>(h->lpData));
        } else if (type == BREL_RECT) {
            const auto r = ReadRec<TRectX>(h->lpData);
            pts = {{r.dX1, r.dY1, r.dZ}, {r.dX2, r.dY1, r.dZ}, {r.dX1, r.dY2, r.dZ}, {r.dX2, r.dY2, r.dZ}};
        }
        return;
    }
    if (mode > 2 && pointList)
        return;
    auto sameAngles = [](double a, double b) {
        return CompareValueTol(a, b, -1) == 0 || NormalizeRad(a) == NormalizeRad(b);
    };
    switch (type) {
    case BREL_POINTZ:
        pts.push_back(ReadRec<TPointX>(h->lpData));
        break;
    case BREL_LINE:
    case BREL_LINEOFFSET: {
        const TLine l =
            type == BREL_LINE ? ReadRec<TLine>(h->lpData) : ReadRec<TBrelLineOffset>(h->lpData).Line;
        pts = {{l.dX1, l.dY1, l.dZ1}, {l.dX2, l.dY2, l.dZ2}};
        break;
    }
    case BREL_CIRCLE: {
        const auto* c = static_cast<const TCircle*>(h->lpData);
        if (sameAngles(c->dS1, c->dS2))
            break;
        const double r = std::fabs(c->dR);
        pts = {{c->dX + r * std::cos(c->dS1), c->dY + r * std::sin(c->dS1), c->dZ},
               {c->dX + r * std::cos(c->dS2), c->dY + r * std::sin(c->dS2), c->dZ}};
        break;
    }
    case BREL_ELLIPSE: {
        const auto* e = static_cast<const TEllipse*>(h->lpData);
        if (sameAngles(e->dS1, e->dS2))
            break;
        TPointX a, b;
        EllipseArcEndPoints(*e, a, b);
        pts = {a, b};
        break;
    }
    case BREL_RECT: {
        const auto r = ReadRec<TRectX>(h->lpData);
        pts = {{r.dX1, r.dY1, r.dZ}, {r.dX2, r.dY1, r.dZ}, {r.dX1, r.dY2, r.dZ}, {r.dX2, r.dY2, r.dZ}};
        break;
    }
    case BREL_ORVLINE2R:
        polyPoints(static_cast<const TOrvLine2R*>(h->lpData)->PlotPoly);
        break;
    case BREL_POLYLINE:
    case BREL_POLYGON:
        polyPoints(ReadRec<TPolyLine>(h->lpData));
        break;
    default:
        break;
    }
}

bool GetHeaderEndPoints(THeader* h, THeaderEndPoints& rec) {
    rec = THeaderEndPoints{};
    THeader* owner = GetOwnerHeader(h);
    // Closed figures have no ends; a single point connects nothing.
    if (!owner || owner->nType == BREL_POLYGON || owner->nType == BREL_RECT)
        return false;
    std::vector<TPointX> pts;
    GetHeaderVertices(owner, pts, 0);
    if (pts.size() < 2)
        return false;
    rec.Head = owner;
    rec.First = pts.front();
    rec.Last = pts.back();
    return true;
}

double FigureZAtPoint(THeader* h, double x, double y) {
    if (!h || !h->lpData)
        return 0;
    if (h->nType == BREL_CIRCLE)
        return static_cast<const TCircle*>(h->lpData)->dZ;
    if (h->nType == BREL_ELLIPSE)
        return static_cast<const TEllipse*>(h->lpData)->dZ;
    if (h->nType == BREL_INSERTFILE)
        return InsertedFileZAtPoint(*h, x, y);
    // A polyline made from an SXF spline stands at the spline's one height.
    if (h->nType == BREL_POLYLINE && IsHeaderUsable(h, false) && h->OrgSxfShape &&
        h->OrgSxfShape->FType == fnSPLINE) {
        const TSFigShape* s = h->OrgSxfShape;
        return s->HCount > 0 && s->dHeights ? s->dHeights[0] : 0;
    }
    TPolyLine out{};
    HeaderToPolyLineEx(h, out, true, -1);
    const TScopeRestore freeOut([&p = out] { BrelFreeMem(p.lpPoint); });
    const int32_t n = out.nN;
    const TPointX* p = out.lpPoint;
    if (!p || n <= 0)
        return 0;
    if (PolyLineHasConstZ(out))
        return p[0].dZ;
    double best = std::numeric_limits<double>::infinity(), z = 0;
    bool found = false;
    const int32_t segs = h->nType == BREL_POLYGON ? n : n - 1;
    for (int32_t i = 0; i < segs; ++i) {
        const TPointX& a = p[i];
        const TPointX& b = p[(i + 1) % n];
        const double dx = b.dX - a.dX, dy = b.dY - a.dY;
        const double len = std::hypot(dx, dy);
        if (len < 1e-8)
            continue;
        const double t = ((x - a.dX) * dx + (y - a.dY) * dy) / len;
        if (t < 0 || t > len)
            continue;
        const double fx = a.dX + dx * t / len, fy = a.dY + dy * t / len;
        const double d2 = (fx - x) * (fx - x) + (fy - y) * (fy - y);
        if (d2 < best) {
            best = d2;
            z = nubHDaiked(0, a.dZ, len, b.dZ, t);
            found = true;
        }
    }
    return found ? z : 0;
}

// ---------------------------------------------------------------------------
// End points and vertices.

bool PickEndPoint(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect, THitTestEx& hit, TTanRec& tan) {
    std::memset(static_cast<void*>(&tan), 0, sizeof tan);
    TTanRecList list;
    if (ctx && plot) {
        std::vector<TPointX> pts;
        WalkAreaIndex(plot, rect, [&](THeader* h) {
            THeader* owner = GetOwnerHeader(h);
            if (!owner)
                return;
            // The kind first: it is the cheapest test and rules out most of
            // the scale-dependent figures walked on every pick.
            const uint32_t t = owner->nType;
            if (t == BREL_POINTZ || t == BREL_POINTCLOUD || t == BREL_RECT || t == BREL_POLYGON)
                return;
            if (!brelHeaderVisible(plot, owner) || !BlockInRange(owner->lpParent, hit))
                return;
            GetHeaderVertices(owner, pts, 0);
            if (pts.empty())
                return;
            const size_t n = pts.size();
            double d = 0, dir = 0, dist = 0;
            if (PixelDistance(ctx, rect, pts[0].dX, pts[0].dY, d)) {
                if (n == 1)
                    dir = -1;
                else
                    nubDirectiond(2, pts[1].dX, pts[1].dY, pts[0].dX, pts[0].dY, &dir, &dist);
                list.Add(owner, pts[0], d, dir, 0);
            }
            if (n > 1 && PixelDistance(ctx, rect, pts[n - 1].dX, pts[n - 1].dY, d)) {
                nubDirectiond(2, pts[n - 2].dX, pts[n - 2].dY, pts[n - 1].dX, pts[n - 1].dY, &dir, &dist);
                list.Add(owner, pts[n - 1], d, dir, 1);
            }
        });
    }
    const TTanRec* best = list.GetNearestPnt(hit.lpHeader, hit.BlockNo);
    FillHitOut(hit, best);
    if (best)
        std::memcpy(static_cast<void*>(&tan), best, sizeof tan);
    return best != nullptr;
}

bool PickVertex(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect, THitTestEx& hit, TTanRec& tan) {
    std::memset(static_cast<void*>(&tan), 0, sizeof tan);
    TTanRecList list;
    std::vector<TPointX> pts;
    auto addVertices = [&](THeader* h, bool testRect) {
        if (!brelHeaderVisible(plot, h) || !BlockInRange(h->lpParent, hit))
            return;
        THeader* report = h;
        int32_t base = 0;
        if ((h->nType == BREL_POLYLINE || h->nType == BREL_POLYLINE_DIV) && h->lpParentHeader && h->lpData &&
            h->lpParentHeader->lpData) {
            // A piece of a cut polyline shares its owner's points: report the
            // owner with the vertex's index in the owner.
            report = h->lpParentHeader;
            const auto piece = ReadRec<TPolyLine>(h->lpData);
            const auto whole = ReadRec<TPolyLine>(report->lpData);
            pts.assign(piece.lpPoint, piece.lpPoint + (piece.lpPoint ? piece.nN : 0));
            base = whole.lpPoint && piece.lpPoint ? int32_t(piece.lpPoint - whole.lpPoint) : 0;
        } else {
            GetHeaderVertices(h, pts, 0);
        }
        const double cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
        for (size_t i = 0; i < pts.size(); ++i) {
            double d = 0;
            if (testRect) {
                if (!PixelDistance(ctx, rect, pts[i].dX, pts[i].dY, d))
                    continue;
            } else {
                int32_t px = 0, py = 0;
                mgrConvAxis1(ctx, pts[i].dX, pts[i].dY, &px, &py);
                d = RoundDigits(std::hypot(px - cx, py - cy), 3);
            }
            list.Add(report, pts[i], d, 0, base + int32_t(i));
        }
    };
    if (ctx && plot) {
        if (hit.lpHeader)
            addVertices(hit.lpHeader, false);
        else
            WalkAreaIndex(plot, rect, [&](THeader* h) { addVertices(h, true); });
    }
    const TTanRec* best = list.GetNearestPnt(nullptr, 0);
    FillHitOut(hit, best);
    if (best)
        std::memcpy(static_cast<void*>(&tan), best, sizeof tan);
    return best != nullptr;
}

} // namespace kel

extern "C" {

KEL_EXPORT bool brelGetPoint(kel::TMgrCtrl* ctx, std::int32_t count, const kel::TPointX* points,
                             const kel::gdi::TGdiRect* rect, kel::TPointX* point) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!ctx || !rect || !points || count <= 0)
            return false;
        const int32_t k = kel::HitPointIndex(ctx, count, points, *rect);
        if (k < 0)
            return false;
        if (point)
            *point = points[k];
        return true;
    });
}

KEL_EXPORT bool brelGetTanten(kel::TMgrCtrl* ctx, kel::TPlotCtl* plot, const kel::gdi::TGdiRect* rect,
                              kel::THitTestEx* hitItem, kel::TPointX* point) {
    return kel::CBoundary(false, [&]() -> bool {
        if (point)
            *point = kel::TPointX();
        if (!rect || !hitItem)
            return false;
        kel::TTanRec tan;
        const bool ok = kel::PickEndPoint(ctx, plot, *rect, *hitItem, tan);
        if (ok && point)
            *point = tan.dPnt;
        return ok;
    });
}

} // extern "C"
