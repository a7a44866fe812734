/*
 * Turns the height-carrying figures of a drawing into triangulated meshes, one per area polygon,
 * or one in all when there are none. A single walk collects area polygons and source figures; for
 * each area the figures are culled, clipped and fed to a vertex class, which gathers vertices and
 * constraint edges. Edges come from a running chain: PreVertex and PreZ hold the last vertex, so
 * whoever starts a new line must break the chain first. Vertices belong to the vertex class until
 * the mesh's vertex list takes them over, and the finished meshes move into the mesh list of the
 * file.
 */
#include "engine/tin/MeshMaking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/TinFigures.h"

namespace kel {

namespace {

double Dir(const TPointX& a, const TPointX& b) {
    return std::atan2(b.dY - a.dY, b.dX - a.dX);
}
// Brings an angle into 0 up to 2 pi. fmod keeps the sign of its argument, so a negative remainder
// needs one more full turn: -pi/2 becomes 3 pi/2.
double Norm2Pi(double a) {
    a = std::fmod(a, 2 * M_PI);
    return a < 0 ? a + 2 * M_PI : a;
}

bool InPoly(const TPointX& p, const std::vector<TPointX>& poly) {
    return PtInPolygon(p, poly.data(), int(poly.size()));
}

// The modulo joins the last point back to the first, so the polygon needs no repeated end point.
// An empty polygon answers false.
bool OnPoly(const TPointX& p, const std::vector<TPointX>& poly) {
    for (size_t i = 0; i < poly.size(); ++i)
        if (OnSegment(p, poly[i], poly[(i + 1) % poly.size()]))
            return true;
    return false;
}

// Crossing of segments a-b and c-d: parameter t along a-b (0..1).
bool SegCross(const TPointX& a, const TPointX& b, const TPointX& c, const TPointX& d, double& t) {
    // Solves a + t*r = c + u*s with cross products. For a (0,0), b (10,0), c (4,-5), d (4,5): den
    // = 100, t = 40/100 = 0.4 and u = 50/100 = 0.5, so they cross at (4,0).
    const double rx = b.dX - a.dX, ry = b.dY - a.dY, sx = d.dX - c.dX, sy = d.dY - c.dY;
    const double den = rx * sy - ry * sx;
    // Parallel segments would divide by zero; they count as not crossing, even when they lie on
    // top of each other.
    if (std::fabs(den) < 1e-12)
        return false;
    const double qx = c.dX - a.dX, qy = c.dY - a.dY;
    t = (qx * sy - qy * sx) / den;
    const double u = (qx * ry - qy * rx) / den;
    // Both ranges include their ends, so segments that merely touch at an end point count as
    // crossing.
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

// Compares each pair of segments that are not neighbours. Neighbours share a point, which SegCross
// would report as a crossing, hence j starts at i + 2; with fewer than four points there are only
// neighbours.
bool SelfCrossing(const std::vector<TPointX>& P) {
    const size_t n = P.size();
    if (n < 4)
        return false;
    const bool closed = P.front() == P.back();
    const size_t segs = n - 1;
    for (size_t i = 0; i < segs; ++i)
        for (size_t j = i + 2; j < segs; ++j) {
            // When the first point is repeated at the end, the first and last segments meet there
            // and are neighbours too.
            if (closed && i == 0 && j == segs - 1)
                continue; // the closing neighbours
            double t;
            if (SegCross(P[i], P[i + 1], P[j], P[j + 1], t))
                return true;
        }
    return false;
}

// Copies the points, so the result stays usable after FreePolyLine. A negative count is taken as
// none, as it would put the end of the range before its start.
std::vector<TPointX> Points(const TPolyLine& p) {
    return std::vector<TPointX>(p.lpPoint, p.lpPoint + std::max(p.nN, 0));
}

} // namespace

// The entries point into FLayerInfo, so they hold only while this record lives and its list is
// unchanged. If a layer number is listed twice, the later entry wins; numbers outside 0 to 4095
// are ignored.
std::array<const TMakeMeshLayerInfo*, 4096> TMakeMeshInfoRec::GetVector() const {
    std::array<const TMakeMeshLayerInfo*, 4096> v{};
    for (const auto& l : FLayerInfo)
        if (l.FLayerNo >= 0 && l.FLayerNo < 4096)
            v[size_t(l.FLayerNo)] = &l;
    return v;
}

void TMakeMeshVertexClass::AddEdgeVertex(TVertexItem* AVertex, double AZ) {
    if (!AVertex) {
        PreVertex = nullptr;
        return;
    }
    if (PreVertex && PreVertex != AVertex) {
        const int k = EdgeList.Add(PreVertex, AVertex);
        EdgeList.GetItems(k)->KeepEdge = VertexTree.FKeepEdge;
        // PreZ still belongs to the earlier end here; it is overwritten only after both heights
        // have been passed on.
        VertexTree.UpdateKeepZ(PreVertex, PreZ);
        VertexTree.UpdateKeepZ(AVertex, AZ);
    } else if (PreVertex == AVertex) {
        // The same vertex twice in a row would give an edge of no length, so the chain stays as it
        // was, with the first height kept in PreZ.
        return;
    }
    PreVertex = AVertex;
    PreZ = AZ;
}

// Marks the points to keep and copies them in order. Mode 0 keeps everything, 1 culls by length
// and angle, 2 by length, 3 by angle; other modes keep just the ends and the height changes. A
// closed polygon gets its first point repeated at the end, so later steps can treat it as an open
// line.
void TMakeMeshVertexClass::GetOptPolyline(std::vector<TPointX>& OptPoly, const std::vector<TPointX>& Poly,
                                          bool Closed, const TCullingPolyline& ACull, uint8_t ACullPolyMode) {
    OptPoly.clear();
    if (Poly.empty())
        return;
    if (ACullPolyMode == 0) {
        OptPoly = Poly;
        if (Closed)
            OptPoly.push_back(Poly.front());
        return;
    }
    const bool byLen = ACullPolyMode == 1 || ACullPolyMode == 2;
    const bool byAngle = ACullPolyMode == 1 || ACullPolyMode == 3;
    std::vector<TPointX> L = Poly;
    if (Closed)
        L.push_back(Poly.front());
    const size_t m = L.size();
    std::vector<double> dir(m, 0), len(m, 0), turn(m, 0);
    std::vector<bool> mark(m, false);
    for (size_t k = 0; k + 1 < m; ++k) {
        dir[k] = Dir(L[k], L[k + 1]);
        len[k] = std::hypot(L[k + 1].dX - L[k].dX, L[k + 1].dY - L[k].dY);
    }
    // Adding pi before wrapping and taking it off afterwards brings the difference into -pi to pi.
    // From 170 to -170 degrees: 180 - 170 - 170 = -160, wrapped to 200, less 180 gives 20 rather
    // than -340.
    for (size_t k = 0; k + 1 < m; ++k)
        turn[k] = Norm2Pi(M_PI - dir[k] + dir[k + 1]) - M_PI;
    // The ends stay whatever the limits say. With a single point both indexes are 0, so that point
    // survives.
    mark[0] = mark[m - 1] = true;
    // Both ends of a segment that changes height are kept; dropping one would spread the slope
    // over a longer stretch.
    for (size_t k = 1; k < m; ++k)
        if (L[k - 1].dZ != L[k].dZ)
            mark[k - 1] = mark[k] = true;
    if (byAngle && m > 2) {
        for (size_t k = 1; k + 1 < m; ++k)
            if (std::fabs(turn[k]) >= ACull.FLimRad)
                mark[k] = true;
        // The changes are summed with their sign, so a long gentle curve gets marked although no
        // single change reaches the limit, while small swings to either side cancel out.
        double s = 0;
        for (size_t k = 1; k + 1 < m; ++k) {
            if (mark[k])
                s = 0;
            else if (std::fabs(s) >= ACull.FLimRad) {
                mark[k] = true;
                s = 0;
            }
            s += turn[k];
        }
    }
    if (byLen && m > 2) {
        // s is the distance along the line since the last marked point, counting marks made for
        // height and angle. With a limit of 10 and points 4 apart it reads 4, 8, 12, so the third
        // point after the start is kept and the count begins again.
        double s = len[0];
        for (size_t k = 1; k + 1 < m; ++k) {
            if (mark[k])
                s = 0;
            else if (s >= ACull.FLimLen) {
                mark[k] = true;
                s = 0;
            }
            s += len[k];
        }
    }
    for (size_t k = 0; k < m; ++k)
        if (mark[k])
            OptPoly.push_back(L[k]);
}

void TMakeMeshVertexClass::AddPolylineVertices(const std::vector<TPointX>& Points, bool AddEdge,
                                               bool ASkipZero) {
    // Without this break the first point would be joined to the end of the line added before.
    PreVertex = nullptr;
    for (const TPointX& p : Points)
        AddChainVertex(p, AddEdge, ASkipZero);
}

void TMakeMeshVertexClass::AddChainVertex(const TPointX& P, bool AddEdge, bool ASkipZero) {
    // The negated comparison also catches a height that is not a number. Breaking the chain keeps
    // an edge from bridging the skipped point.
    if (ASkipZero && (std::fabs(P.dZ) < 1e-8 || !(P.dZ > 0))) {
        if (AddEdge)
            AddEdgeVertex(nullptr, 0);
        return;
    }
    TVertexItem* v = nullptr;
    // Ownership is taken only when AddVertex answers true, but the vertex enters the chain either
    // way. The chain gets the point's own height P.dZ along with it.
    if (VertexTree.AddVertex(P.dX, P.dY, P.dZ, v))
        OwnedVertices.emplace_back(v);
    if (AddEdge)
        AddEdgeVertex(v, P.dZ);
}

void TMakeMeshVertexClass::AddPoint(const TPointX& P, bool AddEdge, const TCullingPolyline& ACull,
                                    uint8_t KeepEdge) {
    // As AddPolyline takes a polyline of one point: culling keeps it, an
    // area keeps it inside or on its border, and it makes no edge.
    if (OuterPoly && OuterPoly->size() > 2 && !InPoly(P, *OuterPoly) && !OnPoly(P, *OuterPoly))
        return;
    VertexTree.FKeepEdge = KeepEdge;
    PreVertex = nullptr;
    AddChainVertex(P, AddEdge, ACull.FSkipZero);
}

void TMakeMeshVertexClass::AddPoints(const std::vector<TPointX>& P, bool AddEdge,
                                     const TCullingPolyline& ACull, uint8_t KeepEdge) {
    // The points AddPoint keeps, and whether the last point it looks at
    // (outside the area it changes nothing) leaves an edge start behind.
    // Without an area or the zero skip that is every point.
    const bool area = OuterPoly && OuterPoly->size() > 2;
    std::vector<TPointX> some;
    // lastKept follows what repeated AddPoint calls would leave in PreVertex: a point outside the
    // area leaves it untouched, one dropped for its height clears it.
    bool any = !area && !ACull.FSkipZero && !P.empty(), lastKept = any;
    if (area || ACull.FSkipZero) {
        some.reserve(P.size());
        for (const TPointX& p : P) {
            if (area && !InPoly(p, *OuterPoly) && !OnPoly(p, *OuterPoly))
                continue;
            any = true;
            lastKept = !(ACull.FSkipZero && (std::fabs(p.dZ) < 1e-8 || !(p.dZ > 0)));
            if (lastKept)
                some.push_back(p);
        }
    }
    // No point got past the area test, so the chain and FKeepEdge stay as they were, just as
    // AddPoint returns before touching them.
    if (!any)
        return;
    const std::vector<TPointX>& kept = area || ACull.FSkipZero ? some : P;
    VertexTree.FKeepEdge = KeepEdge;
    std::vector<TVertexItem*> made;
    TVertexItem* last = nullptr;
    try {
        VertexTree.AddVertices(kept.data(), kept.size(), made, last);
    } catch (...) {
        // Vertices made before the failure have no owner yet; they are taken over here so that
        // they are freed with this object.
        for (TVertexItem* v : made)
            OwnedVertices.emplace_back(v);
        throw;
    }
    // Reserving first means the loop cannot fail half way and leave raw pointers without an owner.
    OwnedVertices.reserve(OwnedVertices.size() + made.size());
    for (TVertexItem* v : made)
        OwnedVertices.emplace_back(v);
    // lastKept implies that kept is not empty, so kept.back() is valid below.
    PreVertex = AddEdge && lastKept ? last : nullptr;
    if (PreVertex)
        PreZ = kept.back().dZ;
}

void TMakeMeshVertexClass::AddPolyline(const std::vector<TPointX>& Poly, bool Closed, bool AddEdge,
                                       const TCullingPolyline& ACull, uint8_t ACullPolyMode,
                                       uint8_t KeepEdge) {
    // Culling comes before clipping, so the points where the line meets the area border are not
    // culled away.
    std::vector<TPointX> A;
    GetOptPolyline(A, Poly, Closed, ACull, ACullPolyMode);
    if (A.empty())
        return;
    const bool area = OuterPoly && OuterPoly->size() > 2;
    bool inside = true;
    if (area) {
        if (A.size() == 1) {
            if (!InPoly(A[0], *OuterPoly) && !OnPoly(A[0], *OuterPoly))
                return;
        } else {
            for (const TPointX& p : A)
                inside = inside && InPoly(p, *OuterPoly);
        }
    }
    // Must be set before any vertex is chained, as AddEdgeVertex stamps it on every edge.
    VertexTree.FKeepEdge = KeepEdge;
    if (!area || inside) {
        AddPolylineVertices(A, AddEdge, ACull.FSkipZero);
        return;
    }
    // Crossings with the closed area polygon, in order along A.
    struct TCrossing {
        TPointX P;
        int Seg;
        double T;
    };
    std::vector<TCrossing> B;
    const std::vector<TPointX>& O = *OuterPoly;
    for (size_t s = 0; s + 1 < A.size(); ++s) {
        std::vector<TCrossing> here;
        for (size_t e = 0; e < O.size(); ++e) {
            double t;
            if (!SegCross(A[s], A[s + 1], O[e], O[(e + 1) % O.size()], t))
                continue;
            // The height at the border is interpolated along the segment: from 10 to 20 with t =
            // 0.4 gives 14.
            const double z = A[s].dZ != A[s + 1].dZ ? A[s].dZ + (A[s + 1].dZ - A[s].dZ) * t : A[s].dZ;
            here.push_back(
                {TPointX(A[s].dX + (A[s + 1].dX - A[s].dX) * t, A[s].dY + (A[s + 1].dY - A[s].dY) * t, z),
                 int(s), t});
        }
        // Area edges are tried in polygon order, not in the order the line meets them; the pieces
        // below need crossings sorted along the line.
        std::sort(here.begin(), here.end(), [](const TCrossing& a, const TCrossing& b) { return a.T < b.T; });
        B.insert(B.end(), here.begin(), here.end());
    }
    // Some vertex is not inside and the border is never crossed, so there is nothing to clip and
    // the line is left out.
    if (B.empty())
        return;
    const double tol = VertexTolerance();
    auto differs = [tol](const TPointX& a, const TPointX& b) {
        return std::fabs(a.dX - b.dX) >= tol || std::fabs(a.dY - b.dY) >= tol;
    };
    // B must also hold the line's own ends when they lie inside, or the stretch up to the first
    // crossing and after the last would be lost. An end that coincides with its crossing within
    // the tolerance is not added twice.
    if (InPoly(A.front(), O) && differs(A.front(), B.front().P))
        B.insert(B.begin(), {A.front(), 0, 0});
    if (InPoly(A.back(), O) && differs(A.back(), B.back().P))
        B.push_back({A.back(), int(A.size()) - 1, 1});
    for (size_t k = 0; k + 1 < B.size(); ++k) {
        std::vector<TPointX> piece{B[k].P};
        // Fills in the line's vertices between two cuts. With cuts on segments 1 and 3, these are
        // A[2] and A[3].
        for (int i = B[k].Seg + 1; i <= B[k + 1].Seg; ++i)
            piece.push_back(A[size_t(i)]);
        piece.push_back(B[k + 1].P);
        // An end point added above carries the index of the last vertex, so the loop has already
        // pushed it. With four points and the last cut on segment 1, the loop adds A[2] and A[3],
        // then A[3] comes again and is removed.
        if (piece.size() > 2 && piece.back() == piece[piece.size() - 2])
            piece.pop_back();
        // No border crossing lies between two neighbouring cuts, so one point from within decides
        // for the whole piece: the midpoint of a plain segment, otherwise a vertex from the
        // middle.
        const TPointX mid = piece.size() == 2
                                ? TPointX((piece[0].dX + piece[1].dX) / 2, (piece[0].dY + piece[1].dY) / 2, 0)
                                : piece[piece.size() / 2];
        if (InPoly(mid, O) || OnPoly(mid, O))
            AddPolylineVertices(piece, AddEdge, ACull.FSkipZero);
    }
}

namespace {

// An area polygon of GetAreaPolygons: added to AOut when the figure is one.
void AddAreaPolygon(TPlotCtl& PlotCtl, THeader* h, std::vector<std::vector<TPointX>>& AOut) {
    // The type test must come before the cast below, since lpData is read as a polyline.
    if (h->nLayer != LU_TIN_OUTER || (h->nType != BREL_POLYLINE && h->nType != BREL_POLYGON) || !h->lpData)
        return;
    if (!brelHeaderVisible(&PlotCtl, h))
        return;
    std::vector<TPointX> p = Points(*static_cast<TPolyLine*>(h->lpData));
    if (p.size() < 3 || SelfCrossing(p))
        return;
    AOut.push_back(std::move(p));
}

// The blocks whose figures the surfaces read.
bool ReadBlock(const TBlock* b) {
    return b->nPlotMode == 0 && b->nSpMode == 0;
}

} // namespace

std::vector<std::vector<TPointX>> GetAreaPolygons(TPlotCtl& PlotCtl) {
    std::vector<std::vector<TPointX>> out;
    for (TBlock* b = PlotCtl.lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            AddAreaPolygon(PlotCtl, h, out);
    return out;
}

// AFigures receives pointers into the drawing, not copies, so they hold only while its figures
// stay in place. Area polygons and the tail are taken from every block walked, the figures only
// from blocks that ReadBlock accepts.
void CollectSurfaceSources(TPlotCtl& PlotCtl, const std::array<const TMakeMeshLayerInfo*, 4096>& LayerInfos,
                           std::vector<std::vector<TPointX>>& AAreas, std::vector<THeader*>& AFigures,
                           TTinTail* ATail) {
    AAreas.clear();
    AFigures.clear();
    TTinTail tail;
    tail.Begin(PlotCtl);
    for (TBlock* b = PlotCtl.lpTopBlock; b; b = b->lpNext) {
        const bool read = ReadBlock(b), block0 = b == tail.Block0;
        tail.Walked0 = tail.Walked0 || block0;
        ForEachBlockFigure(b, [&](THeader* h) {
            AddAreaPolygon(PlotCtl, h, AAreas);
            tail.Meet(h, block0);
            // The bound protects the table lookup; layers without an entry are null and contribute
            // no figures.
            const TMakeMeshLayerInfo* li = h->nLayer < 4096 ? LayerInfos[h->nLayer] : nullptr;
            if (read && li && li->FValid)
                AFigures.push_back(h);
        });
    }
    tail.End();
    if (ATail)
        *ATail = tail;
}

void AddFiguresToVertices(TPlotCtl& PlotCtl, TMakeMeshVertexClass& Vertex, bool AUseEdges,
                          const std::array<const TMakeMeshLayerInfo*, 4096>& LayerInfos,
                          const TMakeMeshInfoRec& MeshInfo) {
    // The areas found here are not used: clipping follows the polygon that Vertex was built with.
    std::vector<std::vector<TPointX>> areas;
    std::vector<THeader*> figures;
    CollectSurfaceSources(PlotCtl, LayerInfos, areas, figures);
    AddFiguresToVertices(PlotCtl, Vertex, AUseEdges, LayerInfos, MeshInfo, figures);
}

// AFigures must have been collected with the same LayerInfos, because the layer entry is used
// without a null check.
void AddFiguresToVertices(TPlotCtl& PlotCtl, TMakeMeshVertexClass& Vertex, bool AUseEdges,
                          const std::array<const TMakeMeshLayerInfo*, 4096>& LayerInfos,
                          const TMakeMeshInfoRec& MeshInfo, const std::vector<THeader*>& AFigures) {
    static const int kNever[] = {1, 4087, 4088, 4089, 4090, 4091, 4092, 4093, 4094};
    const TCullingPolyline& cull = MeshInfo.FCullPolyline;
    // Runs of lone points (point figures and cloud points) of one setting
    // are added in one go, before whatever comes after them.
    struct TPointRun {
        std::vector<TPointX> Points;
        bool AddEdge = false;
        uint8_t KeepEdge = 0;
        bool Cleared = false; // a figure's start came after the last point
    } run;
    run.Points.reserve(AFigures.size());
    const auto flush = [&] {
        if (run.Points.empty())
            return;
        Vertex.AddPoints(run.Points, run.AddEdge, cull, run.KeepEdge);
        run.Points.clear();
        // The figure that triggers the flush has already broken the chain, but adding the delayed
        // points may set PreVertex again. Repeating the break leaves the state that adding them
        // one by one would have left.
        if (run.Cleared)
            Vertex.ClearPolylineInfo();
    };
    const auto point = [&](const TPointX& p, bool addEdge, uint8_t keepEdge) {
        // A run is added with a single pair of settings, so a change of either closes it.
        if (!run.Points.empty() && (run.AddEdge != addEdge || run.KeepEdge != keepEdge))
            flush();
        run.AddEdge = addEdge;
        run.KeepEdge = keepEdge;
        run.Points.push_back(p);
        run.Cleared = false;
    };
    // Nothing here changes the blocks or layers.
    TFigureVisibility visible(&PlotCtl);
    for (THeader* h : AFigures) {
        const TMakeMeshLayerInfo* li = LayerInfos[h->nLayer];
        // Every figure starts its own edge chain.
        Vertex.ClearPolylineInfo();
        run.Cleared = true;
        if (!h->lpData || !visible(h))
            continue;
        // For a point cloud the same flag is tested on each point instead.
        if (h->nType != BREL_POINTCLOUD && (h->nAllowZ & 0x8000))
            continue;
        if (std::find(std::begin(kNever), std::end(kNever), int(h->nLayer)) != std::end(kNever))
            continue;
        const bool addEdge = AUseEdges && (li->FKeepEdge == 0 || li->FKeepEdge == 1);
        const bool lone = h->nType == BREL_POINTCLOUD || h->nType == BREL_POINTZ ||
                          (h->nType == BREL_CIRCLE && li->FArcMode <= 1);
        // Waiting points go in before a line does, which keeps the vertices in drawing order.
        if (!lone)
            flush();
        auto add = [&](const std::vector<TPointX>& p, bool closed) {
            Vertex.AddPolyline(p, closed, addEdge, cull, li->FCullPolyMode, li->FKeepEdge);
        };
        switch (h->nType) {
        case BREL_POINTCLOUD: {
            const auto* pc = static_cast<const TBrelPointCloud*>(h->lpData);
            for (int32_t i = 0; i < pc->nN; ++i) {
                const TPointXColor& q = pc->lpPoint[i];
                if (q.bPlot && !(q.nAllowZ & 0x8000))
                    point(q.Pnt, addEdge, li->FKeepEdge);
            }
            break;
        }
        case BREL_POINTZ:
            // The point itself, not the two-point outline of the figure.
            point(*static_cast<const TPointX*>(h->lpData), addEdge, li->FKeepEdge);
            break;
        case BREL_CIRCLE: {
            const auto* c = static_cast<const TCircle*>(h->lpData);
            if (li->FArcMode > 1)
                break;
            // Drops the circle altogether, centre included; a radius equal to the limit is dropped
            // too.
            if (MeshInfo.FCullArc.FValid && MeshInfo.FCullArc.FLimRadius >= c->dR)
                break;
            // Circles of 0.01 or less, and those of other modes, give just their centre point even
            // when the layer asks for division.
            if ((c->nMode == 0 || c->nMode == 1) && c->dR > 0.01 && li->FArcMode == 0) {
                // A circle counted as lone above, so the run may still be open and has to go in
                // before the outline.
                flush();
                TPolyLine pl;
                HeaderToPolyLine(h, pl);
                add(Points(pl), false);
                FreePolyLine(pl);
            } else {
                point(TPointX(c->dX, c->dY, c->dZ), addEdge, li->FKeepEdge);
            }
            break;
        }
        case BREL_LINE:
        case BREL_POLYLINE:
        case BREL_POLYGON: {
            TPolyLine pl;
            HeaderToPolyLine(h, pl);
            add(Points(pl), h->nType == BREL_POLYGON);
            FreePolyLine(pl);
            break;
        }
        default:
            break;
        }
    }
    // Points at the end of the list have no later figure to trigger their flush.
    flush();
}

bool MakeTinFromDrawing(IBrelInterface* mIF, bool AUseEdges, const TMakeMeshInfoRec& MeshInfo,
                        const TMeshMakingCallbacks& ACallbacks) {
    // This exit lies before the try block: it answers false without calling Error and leaves
    // everything as it was.
    if (!mIF || !mIF->GetLux() || !mIF->GetPlotCtl())
        return false;
    TLuxFile& lux = *mIF->GetLux();
    TPlotCtl& plot = *mIF->GetPlotCtl();
    auto title = [&](const std::string& t) {
        if (ACallbacks.Title)
            ACallbacks.Title(t);
    };
    try {
        lux.MeshList().Clear();
        const auto layers = MeshInfo.GetVector();
        // One walk of the drawing for the area polygons and the figures read.
        std::vector<std::vector<TPointX>> areas;
        std::vector<THeader*> figures;
        TTinTail tail;
        CollectSurfaceSources(plot, layers, areas, figures, &tail);
        // An empty polygon stands for no area limit, so the loops below run once and make a single
        // mesh. areas must not grow after this, because each vertex class keeps a pointer to its
        // element.
        if (areas.empty())
            areas.emplace_back();
        std::unique_ptr<TVertexMatchGuard> debugMatch;
        if (MeshDebugSwitch)
            debugMatch = std::make_unique<TVertexMatchGuard>(8, true);
        title("面データの作成準備中...");
        struct TRec {
            std::unique_ptr<TDwaDelaunay> Mesh = std::make_unique<TDwaDelaunay>();
            std::unique_ptr<TMakeMeshVertexClass> Vertex;
        };
        std::vector<TRec> recs(areas.size());
        title("面データを作成する頂点を準備中...");
        // All areas are gathered before the first triangulation, so the progress display has its
        // full total from the start.
        int maxCount = 0;
        for (size_t i = 0; i < areas.size(); ++i) {
            recs[i].Vertex = std::make_unique<TMakeMeshVertexClass>(&areas[i]);
            AddFiguresToVertices(plot, *recs[i].Vertex, AUseEdges, layers, MeshInfo, figures);
            maxCount +=
                recs[i].Vertex->VertexTree.ItemCount() + (AUseEdges ? recs[i].Vertex->EdgeList.Count() : 0);
        }
        int base = 0;
        for (size_t i = 0; i < recs.size(); ++i) {
            TRec& r = recs[i];
            r.Mesh->Clear();
            if (MeshInfo.FLimtDistance.FValid)
                r.Mesh->SetLimDistance(MeshInfo.FLimtDistance.FLimDistance);
            // The plan coordinates go from the hand-over to the
            // triangulation, not read from the vertices a second time.
            std::vector<double> planX, planY;
            r.Mesh->MakeVertexList(&r.Vertex->VertexTree, &planX, &planY);
            // The surface's vertex list owns the vertices from here on.
            for (auto& v : r.Vertex->OwnedVertices)
                v.release();
            // The pointers were released first; clearing them unreleased would delete vertices the
            // mesh now uses.
            r.Vertex->OwnedVertices.clear();
            char t[96];
            std::snprintf(t, sizeof t, "境界線(%d/%d)の面データ作成中...", int(i) + 1, int(recs.size()));
            title(t);
            // Taken by value into the callback, so that positions of this mesh continue after the
            // work counted for the earlier ones.
            const int b0 = base;
            TTriangulateProgressProc progress = [&, b0](int pos) {
                return !ACallbacks.Progress || ACallbacks.Progress(pos + b0, maxCount);
            };
            const std::vector<TPointX>* area = areas[i].size() > 2 ? &areas[i] : nullptr;
            r.Mesh->Mesh2(progress, AUseEdges ? &r.Vertex->EdgeList : nullptr, nullptr, area, &planX, &planY);
            base += r.Mesh->VertexCount() + (AUseEdges ? r.Vertex->EdgeList.Count() : 0);
            // The vertex index goes with the vertex class.
            r.Mesh->Tin().FVertexTree = nullptr;
            // The vertex tree dies with the vertex class, so the mesh's pointer to it has to be
            // nulled before this.
            r.Vertex.reset();
        }
        lux.MeshList().SetIsLuV40(true);
        int vertices = 0;
        for (TRec& r : recs) {
            // Counted before the move, which leaves r.Mesh empty.
            vertices += r.Mesh->VertexCount();
            const int k = lux.MeshList().Add(std::move(r.Mesh));
            lux.MeshList().GetAttr(k).Desc = "ExistingGround";
        }
        // Meshes are dropped only if none has a vertex; an empty one beside a filled one stays in
        // the list.
        if (vertices == 0)
            lux.MeshList().Clear();
        if (ACallbacks.Figures)
            ACallbacks.Figures(tail);
        else
            MakeTinPlotHeaders(mIF);
        return true;
    } catch (const std::exception& e) {
        // The list was emptied at the start and may be partly filled, so the surfaces are cleared
        // and the view redrawn before the message is passed on.
        ClearTin(mIF);
        mIF->ShowGuideMes(0);
        mIF->UpdateDRect();
        mIF->AllRedraw();
        if (ACallbacks.Error)
            ACallbacks.Error(e.what());
        return false;
    }
}

} // namespace kel
