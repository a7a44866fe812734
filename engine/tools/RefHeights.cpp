/*
 * Reads heights off the drawing and gathers its figures into lists. The two click pickers hit-test
 * the drawing, ask TGetDigitText for a number on each hit and pass the results through
 * KeepMaxHeight, which holds the running maximum. Where the reference pick gets no number, the
 * height comes from the geometry, either at the nearest outline vertex or interpolated along the
 * nearest segment. NearestHeightText scans the blocks itself, without a hit test. The two
 * collectors share WalkDrawing, so they treat composite figures and filters alike.
 */
#include "engine/tools/RefHeights.h"

#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/render/HitTest.h"
#include "engine/sxf/SxfFeature.h"
#include "platform/mathul/Mathul.h"

#include <cmath>

namespace kel {

namespace {

bool IsTextFigure(const THeader* h) {
    return h && (h->nType == BREL_TEXT || h->nType == BREL_SXFTEXT);
}

bool IsSxfSpline(const THeader* h) {
    return h && h->nType == BREL_POLYLINE && h->OrgSxfShape && h->OrgSxfShape->FType == fnSPLINE;
}

// Reads OrgSxfShape without a null check, so call it only after IsSxfSpline has returned true. A
// shape without heights gives 0.
double FirstShapeHeight(const THeader* h) {
    const TSFigShape* s = h->OrgSxfShape;
    return s->dHeights && s->HCount > 0 ? s->dHeights[0] : 0;
}

// A nonzero return from nubDirectiond means its distance is not used; the plain plan distance
// takes its place.
double PlanDist(double x1, double y1, double x2, double y2) {
    double angle = 0, dist = 0;
    if (nubDirectiond(2, x1, y1, x2, y2, &angle, &dist) != 0)
        return std::hypot(x2 - x1, y2 - y1);
    return dist;
}

// The filter sees a plain figure itself but, for a composite, only the members, and those only
// with bMembers. An empty filter takes everything. The next link is read after take returns, so
// take must not unlink or free the figure it is given.
template <class Fn> void WalkDrawing(TPlotCtl* plot, bool bMembers, const THeaderFilter& filter, Fn&& take) {
    if (!plot)
        return;
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            THeader* sub = brelGetSubHeader(h);
            if (!sub || sub->bNotFree) {
                if (!filter || filter(plot, h))
                    take(h);
            } else if (bMembers) {
                for (THeader* m = sub; m; m = m->lpNext)
                    if (!filter || filter(plot, m))
                        take(m);
            }
        }
}

} // namespace

// First is what lets negative heights through: with -5 and then -3 the result is -3, whereas
// comparing against a starting Height of 0 would drop both. Start each search with First true and
// share the pair across all its calls.
void KeepMaxHeight(THeader* h, double value, double& Height, bool& First) {
    if (!IsTextFigure(h) && !IsHeightValid(h, value))
        return;
    if (First) {
        Height = value;
        First = false;
    } else if (value > Height) {
        Height = value;
    }
}

double NearestVertexHeight(const THeader* h, double x, double y) {
    TPolyLine p;
    HeaderToPolyLineEx(h, p, true, -1);
    // No distance is negative, so -1 marks that no point has been taken yet. The strict comparison
    // below keeps the earlier of two equally near points.
    double best = -1, z = 0;
    for (int32_t i = 0; p.lpPoint && i < p.nN; ++i) {
        const double d = PlanDist(x, y, p.lpPoint[i].dX, p.lpPoint[i].dY);
        if (best < 0 || d < best)
            best = d, z = p.lpPoint[i].dZ;
    }
    FreePolyLine(p);
    return z;
}

// The index matters for point clouds only, and one out of range gives 0. The position matters only
// for the nearest-vertex fallback at the end.
double HeaderHeightNear(THeader* h, double x, double y, int32_t index) {
    if (!h || !h->lpData)
        return 0;
    switch (h->nType) {
    case BREL_POINTZ:
        return static_cast<const TPointX*>(h->lpData)->dZ;
    case BREL_CIRCLE:
        return static_cast<const TCircle*>(h->lpData)->dZ;
    case BREL_ELLIPSE:
        return static_cast<const TEllipse*>(h->lpData)->dZ;
    case BREL_POINTCLOUD: {
        const TBrelPointCloud* pc = h->PointCloud();
        return pc && index >= 0 && index < pc->nN ? pc->lpPoint[index].Pnt.dZ : 0;
    }
    default:
        break;
    }
    if (IsSxfSpline(h) && IsHeaderUsable(h, false))
        return FirstShapeHeight(h);
    return NearestVertexHeight(h, x, y);
}

double HeightNearPoint(const THeader* h, double x, double y) {
    if (!h || !h->lpData)
        return 0;
    if (h->nType == BREL_CIRCLE)
        return static_cast<const TCircle*>(h->lpData)->dZ;
    if (h->nType == BREL_ELLIPSE)
        return static_cast<const TEllipse*>(h->lpData)->dZ;
    if (IsSxfSpline(h))
        return FirstShapeHeight(h);
    TPolyLine p;
    HeaderToPolyLineEx(h, p, true, -1);
    const int32_t n = p.lpPoint ? p.nN : 0;
    // A polygon has as many segments as points, and the modulo below joins the last point to the
    // first. Other outlines have one segment fewer, so a single point or an empty outline skips
    // the loop and gives 0.
    const int32_t segs = h->nType == BREL_POLYGON && n >= 3 ? n : n - 1;
    double best = -1, z = 0;
    for (int32_t i = 0; i < segs; ++i) {
        const TPointX& a = p.lpPoint[i];
        const TPointX& b = p.lpPoint[(i + 1) % n];
        const double dx = b.dX - a.dX, dy = b.dY - a.dY, l2 = dx * dx + dy * dy;
        // Repeated points make a segment of no length, which would divide by zero in t.
        if (l2 <= 0)
            continue;
        // t is the foot's position along the segment, 0 at a and 1 at b. For a = (0, 0) at height
        // 10, b = (10, 0) at height 20 and the point (4, 3), t is 40 / 100 = 0.4, the distance 3
        // and the height 14.
        const double t = ((x - a.dX) * dx + (y - a.dY) * dy) / l2;
        if (t < 0 || t > 1)
            continue;
        const double d = std::hypot(a.dX + t * dx - x, a.dY + t * dy - y);
        if (best < 0 || d < best)
            best = d, z = a.dZ + t * (b.dZ - a.dZ);
    }
    FreePolyLine(p);
    return z;
}

bool PickTextHeight(IBrelInterface* mIF, double x, double y, double& Height) {
    Height = 0;
    if (!mIF)
        return false;
    THitTestEx req;
    req.MinBlockNo = req.MaxBlockNo = -1;
    req.nn = 2;
    req.nType[0] = int32_t(BREL_TEXT);
    req.nType[1] = int32_t(BREL_SXFTEXT);
    std::vector<THitTestRec> hits;
    const bool hit = mIF->HitTestEx(x, y, req, hits);
    if (hit) {
        TGetDigitText reader;
        bool first = true;
        for (const THitTestRec& r : hits) {
            bool isDigit = false;
            double v = 0;
            if (reader.GetValueHZ(r.HitHead, isDigit, v))
                KeepMaxHeight(r.HitHead, v, Height, first);
        }
    }
    // True says only that a text was hit. If none of them gave a number, Height is still 0, so a
    // caller cannot take 0 as a height that was read.
    return hit;
}

bool PickReferenceHeight(IBrelInterface* mIF, double x, double y, double cx, double cy, bool bUseCur,
                         double& Height) {
    Height = 0;
    if (!mIF)
        return false;
    THitTestEx req;
    req.MinBlockNo = req.MaxBlockNo = -1;
    req.HitMode = HitModeBit(hmRefHeight);
    std::vector<THitTestRec> hits;
    const bool hit = mIF->HitTestEx(x, y, req, hits);
    if (hit) {
        TGetDigitText reader;
        bool first = true;
        for (const THitTestRec& r : hits) {
            THeader* f = r.HitHead;
            if (!f)
                continue;
            double v = 0;
            bool isDigit = false;
            // A number read by TGetDigitText goes before the geometry. Otherwise bUseCur measures
            // at (cx, cy) instead of the clicked point, and r.Cord serves as the point index in a
            // cloud.
            if (!reader.GetValueHZ(f, isDigit, v))
                v = bUseCur ? HeightNearPoint(f, cx, cy) : HeaderHeightNear(f, x, y, r.Cord);
            KeepMaxHeight(f, v, Height, first);
        }
    }
    return hit;
}

double NearestHeightText(TPlotCtl* plot, double x, double y, TGetDigitText& reader) {
    if (!plot)
        return 0;
    double best = -1, value = 0;
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* t = b->lpTop; t; t = t->lpNext) {
            if (!IsTextFigure(t) || !t->lpData || !brelHeaderVisible(plot, t))
                continue;
            bool isDigit = false;
            double v = 0;
            // Zero is the answer for "nothing found", so texts reading 0 are passed over and a
            // farther nonzero text can still be chosen.
            if (!reader.GetValueHZ(t, isDigit, v) || std::fabs(v) < 1e-12)
                continue;
            double tx, ty;
            if (t->nType == BREL_TEXT) {
                const auto* tt = static_cast<const TText*>(t->lpData);
                tx = tt->dX, ty = tt->dY;
            } else {
                const auto* tt = static_cast<const TText_Struct*>(t->lpData);
                tx = tt->text_x, ty = tt->text_y;
            }
            const double d = std::hypot(tx - x, ty - y);
            if (best < 0 || d < best)
                best = d, value = v;
        }
    // The limit is applied once, to the nearest candidate, and 100 itself still counts. A negative
    // best means no text qualified.
    return best >= 0 && best <= 100 ? value : 0;
}

void CollectDrawingHeaders(TPlotCtl* plot, std::vector<THeader*>& list, bool bMembers,
                           const THeaderFilter& filter) {
    WalkDrawing(plot, bMembers, filter, [&](THeader* h) { list.push_back(h); });
}

// Appends to the list without clearing it. The filter judges a point cloud once as a whole, not
// point by point; figures other than clouds get the index -1.
void CollectDrawingHitRecs(TPlotCtl* plot, THitTestRecList& list, bool bMembers,
                           const THeaderFilter& filter) {
    WalkDrawing(plot, bMembers, filter, [&](THeader* h) {
        if (h->nType == BREL_POINTCLOUD) {
            if (TBrelPointCloud* pc = h->PointCloud())
                for (int32_t i = 0; i < pc->nN; ++i)
                    if (pc->lpPoint[i].bPlot)
                        list.push_back({h, i});
            return;
        }
        list.push_back({h, -1});
    });
}

} // namespace kel
