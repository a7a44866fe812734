// The box culverts against the 3D slope plan: where the embankment slopes of
// the crossing roads cut the culvert's top surface, the vertical edges down
// the slope faces from the wing ends and the plan clip outlines of the slope
// at both ends, stored into the culvert's structure-slope entries.
#include "viewer/structures/CstBoxCalc.h"

#include "alignment/Sorvan.h"
#include "engine/tin/FaceLoops.h"
#include "platform/mathul/Mathul.h"
#include "viewer/routecache/TeskAraCache.h"
#include "viewer/slopegen/EarthLayers.h"
#include "viewer/slopegen/SlopePlan.h"
#include "viewer/slopegen/SlopeStruct.h"
#include "viewer/structures/CesData.h"
#include "viewer/tinclip/DMCrossPoly.h"
#include "viewer/tinclip/MergePoly.h"
#include "viewer/tinclip/TriangleCross.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

constexpr double kQuarter = 1.5707963267948966;

// One crossing of the route's plan line with a slope line: the index of that slope line, the path
// length to the crossing along the route's sampled line, and the path length along the slope line.
struct TinterRec {
    int Line = -1;
    double LenBox = 0;
    double LenLine = 0;
};

// The crossings of two plan polylines with the path lengths up to them.
void CrossPaths(const std::vector<TPointX>& A, const std::vector<TPointX>& B, int ALine,
                std::vector<TinterRec>& AOut) {
    // Both parameters use half-open ranges, so a crossing at a shared vertex goes to the segment
    // that starts there and is not recorded twice. For A from (0,0) to (10,0) and B from (4,-3) to
    // (4,3), den is 60, t is 0.4 and u is 0.5, which gives LenBox 4 and LenLine 3.
    double la = 0;
    for (std::size_t i = 0; i + 1 < A.size(); ++i) {
        const TPointX& p = A[i];
        const double rx = A[i + 1].dX - p.dX, ry = A[i + 1].dY - p.dY;
        const double lenA = std::hypot(rx, ry);
        double lb = 0;
        for (std::size_t k = 0; k + 1 < B.size(); ++k) {
            const TPointX& q = B[k];
            const double sx = B[k + 1].dX - q.dX, sy = B[k + 1].dY - q.dY;
            const double lenB = std::hypot(sx, sy);
            const double den = rx * sy - ry * sx;
            // Parallel, overlapping or zero-length segments give no crossing, but their lengths
            // still count in the running sums.
            if (std::fabs(den) > 1e-12) {
                const double qx = q.dX - p.dX, qy = q.dY - p.dY;
                const double t = (qx * sy - qy * sx) / den, u = (qx * ry - qy * rx) / den;
                if (t >= 0 && t < 1 && u >= 0 && u < 1)
                    AOut.push_back({ALine, la + t * lenA, lb + u * lenB});
            }
            lb += lenB;
        }
        la += lenA;
    }
}

// Strings the pieces of the reference line into one path. A point repeated where two pieces meet
// only makes a zero-length segment, which CrossPaths passes over.
std::vector<TPointX> LinePoints(const TOrv3DNorimenLineData& L) {
    std::vector<TPointX> pts;
    const TAOExPointsList& ref = L.RefLine();
    for (int i = 0; i < ref.Count(); ++i) {
        const TAOExPoints* s = ref.Items(i);
        for (int k = 0; k < s->Count(); ++k)
            pts.push_back(s->Items(k)->PntX());
    }
    return pts;
}

// The triangles of the faces of a slope line near a running length.
void GatherFaces(TOrv3DNorimenLineData& L, double ALen, double AWidth, TPolylineList& AFaces,
                 TPolylineList& AOutlines) {
    TaoVertexListList faces(false);
    TOrvODNnorimenList& N = L.Norimen();
    for (int i = 0; i < N.Count(); ++i) {
        TaoStdEarthList& E = N.Items(i).GetEarthList(0);
        // The running range reaches 35 past the given width on both sides: a length of 100 and a
        // width of 4 ask for 61 to 139.
        for (int j = 0; j < E.Count(); ++j)
            E.Items(j).EarthFace().GetRangeClipList(ALen - AWidth - 35, ALen + AWidth + 35, false, faces);
    }
    for (int i = 0; i < faces.Count(); ++i) {
        const TaoVertexList& f = faces[i];
        if (f.Count() < 3)
            continue;
        // The whole outline serves VerticalEdges, while the triangles made from the same face
        // serve CrossTopSurface.
        f.ToPolyLine(AOutlines.Items(AOutlines.Add()));
        if (f.Count() == 3)
            f.ToPolyLine(AFaces.Items(AFaces.Add()));
        else
            f.ToPolyLineTriangle(AFaces, false);
    }
}

// Position of P in a frame at O turned to dir: the offset across is returned, the distance along
// goes to the optional pointer.
double Across(const TPointX& O, double dir, const TPointX& P, double* along = nullptr) {
    double u = 0, v = 0;
    nubXY2Lcld(2, O.dX, O.dY, dir, P.dX, P.dY, &u, &v);
    if (along)
        *along = u;
    return v;
}

} // namespace

// The plan step comes last for a culvert because it reads the clip outline, wing edges and top
// surface without making them. AStruct may be null; the plan lines are then still worked out but
// nothing is stored.
bool TCSTBoxCalc::CalcPlan3d(const std::vector<TCstBoxRoute>& ARoutes, TCESData* ACESData,
                             TOrv3DNorimenFile& ANorimen3d, TAoStructList* AStruct) {
    if (!InitCommon(ARoutes, ACESData))
        return false;
    for (int i = 0; i < ACESData->BoxCount(); ++i) {
        FList.push_back(std::make_unique<TCSTBoxCalcData>(*this, ACESData->BoxList().GetItems(i), i));
        TCSTBoxCalcData& d = *FList.back();
        d.CalcCommon();
        d.Calc3dModel();
        d.CalcPlan3d(ANorimen3d, AStruct);
    }
    return true;
}

bool TCSTBoxCalc::CalcPlan3d(TOrv3DNorimenFile& ANorimen3d, TTeskAraCache& AraCache) {
    return CalcPlan3d(CstBoxRoutesOf(AraCache), static_cast<TCESData*>(AraCache.GetCesData()), ANorimen3d,
                      static_cast<TAoStructList*>(AraCache.GetNorimen3DStruct()));
}

// Works in three stages: the entry for the whole culvert (end -1), the crossings of the route with
// the slope lines, then the lines at each end. Index e is the culvert end and s or lr the side.
void TCSTBoxCalcData::CalcPlan3d(TOrv3DNorimenFile& ANorimen3d, TAoStructList* AStruct) {
    TOrv3DNorimenLineList& lines = ANorimen3d.LineList();
    const std::int32_t aid = FOwner.Route().ID;
    const TCEBoxSection_Rec& S = FBoxData.BoxSect();
    TAoStructDataBoxLite* whole = nullptr;
    if (AStruct && AStruct->FindBox(FIndex, -1, whole)) {
        for (int i = 0; i < FBoxClip2D.Count(); ++i)
            whole->PolyList2DBox().AddPoint(FBoxClip2D[i]);
        for (int lr = 0; lr < 2; ++lr) {
            int idx = -1;
            if (lines.FindLineIndex(aid, lr, (FSta1 + FSta2) / 2, idx))
                whole->LineID().push_back(idx);
        }
    }
    // This route's plan line over the culvert and 5 beyond, crossed with
    // every slope line.
    std::vector<TPointX> own;
    // Samples run every 0.5, so a culvert from 100 to 120 is sampled from 95 to 125. The 1e-9
    // keeps the last sample despite rounding. A station without an alignment point is left out and
    // its neighbours are joined straight.
    if (TTeskSYU* syu = FOwner.Route().Syu)
        for (double s = FSta1 - 5.0; s <= FSta2 + 5.0 + 1e-9; s += 0.5) {
            TTeskXYD p{};
            if (orvSyuXYD1(syu, nullptr, s, &p) == 0)
                own.push_back(TPointX{p.xc, p.yc, 0});
        }
    std::vector<TinterRec> hits;
    for (int i = 0; i < lines.Count(); ++i)
        CrossPaths(own, LinePoints(lines.Items(i)), i, hits);
    // Ordered along the route, so that the front hit belongs to end 0 and the back hit to end 1. A
    // single hit serves both ends.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const TinterRec& a, const TinterRec& b) { return a.LenBox < b.LenBox; });

    for (int e = 0; e < 2; ++e) {
        TAoStructDataBoxLite* entry = nullptr;
        if (AStruct)
            AStruct->FindBox(FIndex, e, entry);
        const double ew = FBoxData.GetEdgeWidth(e);
        for (int s = 0; s < 2; ++s) {
            TMakePolyline& r = FNorimenEdge[e][s];
            r.Clear();
            // The starting edge is a straight plan line of length 30 from the wing end in the clip
            // edge direction. VerticalEdges takes its first point as the origin of its ray, so
            // this must be set before the slope line is handled.
            const TPointX p = GetBoxEdgePoint(e, s, ew, 0);
            double x = 0, y = 0;
            nubXY2Gbld(0, p.dX, p.dY, FBoxData.GetClipEdgeSS(e, s), 30, 0, &x, &y);
            r.AddPoint(p);
            r.AddPoint(TPointX{x, y, 0});
        }
        FCrossLine[e].Clear();
        int lineIdx = -1;
        if (!hits.empty()) {
            const TinterRec& h = e == 0 ? hits.front() : hits.back();
            lineIdx = h.Line;
            TOrv3DNorimenLineData& L = lines.Items(h.Line);
            TPolylineList tris(true), outlines(true);
            GatherFaces(L, h.LenLine, S.dA, tris, outlines);
            // Runs without an entry as well, because the cross line is part of the clip outline
            // below.
            CrossTopSurface(e, tris);
            if (entry)
                VerticalEdges(e, L, outlines, *entry);
        }
        // One continuous walk round the end: side 0 is read backwards from the far end of its
        // slope edge to the culvert, the cross line leads over to side 1, and side 1 is read
        // outwards. The outline is left open, and an empty cross line just joins the two wing
        // edges directly.
        TMakePolyline& c = FNorimenClip2D[e];
        c.Clear();
        for (int i = FNorimenEdge[e][0].Count() - 1; i >= 0; --i)
            c.AddPoint(FNorimenEdge[e][0][i]);
        for (int i = FWindEdge[e][0].Count() - 1; i >= 0; --i)
            c.AddPoint(FWindEdge[e][0][i]);
        for (int i = 0; i < FCrossLine[e].Count(); ++i)
            c.AddPoint(FCrossLine[e][i]);
        for (int i = 0; i < FWindEdge[e][1].Count(); ++i)
            c.AddPoint(FWindEdge[e][1][i]);
        for (int i = 0; i < FNorimenEdge[e][1].Count(); ++i)
            c.AddPoint(FNorimenEdge[e][1][i]);
        if (lineIdx >= 0 && entry) {
            entry->LineID().push_back(lineIdx);
            for (int i = 0; i < c.Count(); ++i)
                entry->PolyList2DBox().AddPoint(c[i]);
        }
    }
}

// Cuts slope triangles with top surface triangles and joins the pieces into chains. If nothing
// meets, FCrossLine stays empty as the caller left it.
void TCSTBoxCalcData::CrossTopSurface(int e, const TPolylineList& ATris) {
    TPolylineList segs(true), chains(true);
    for (int i = 0; i < ATris.Count(); ++i)
        for (int t = 0; t < FTemba3d.Count(); ++t)
            CrossTriangles(ATris.Items(i), FTemba3d.Items(t), segs);
    if (segs.Count() == 0)
        return;
    ConnectPolylines(segs, chains, 2, 1e-6, true, true);
    const double ss = FBoxData.dBoxSS();
    const TPointX O = FTembaEdge3DLR[e][0];
    struct TEdgeInfo {
        const TMakePolyline* Line;
        double Across;
    };
    std::vector<TEdgeInfo> edges;
    // Sized once before the loop because edges keeps pointers into it; growing it later would
    // leave them dangling.
    std::vector<TMakePolyline> oriented(static_cast<std::size_t>(chains.Count()));
    for (int i = 0; i < chains.Count(); ++i) {
        const TMakePolyline& ch = chains.Items(i);
        if (ch.Count() < 2)
            continue;
        TMakePolyline& o = oriented[static_cast<std::size_t>(i)];
        // Turns the chain to run from the smaller to the greater offset across, so that its front
        // is fitted to side 0 and its back to side 1.
        const bool rev = Across(O, ss, ch.First()) > Across(O, ss, ch.Last());
        for (int k = 0; k < ch.Count(); ++k)
            o.AddPoint(ch[rev ? ch.Count() - 1 - k : k]);
        edges.push_back({&o, Across(O, ss, o.First())});
    }
    if (edges.empty())
        return;
    std::stable_sort(edges.begin(), edges.end(),
                     [](const TEdgeInfo& a, const TEdgeInfo& b) { return a.Across < b.Across; });
    std::vector<TPointX> pts;
    const TMakePolyline& best = *(e == 0 ? edges.back() : edges.front()).Line;
    for (int k = 0; k < best.Count(); ++k)
        pts.push_back(best[k]);
    // The chain's ends fitted to the top surface's side lines.
    for (int s = 0; s < 2 && pts.size() >= 1; ++s) {
        const TPointX C = FTembaEdge3DLR[e][s], other = FTembaEdge3DLR[e][1 - s];
        const TPointX P = s == 0 ? pts.front() : pts.back();
        double along = 0;
        const double v = Across(C, ss, P, &along);
        if (std::fabs(v) <= 0.001)
            continue;
        // The other side's corner shows which sign is inside. With that corner at 4, a chain end
        // at -0.3 lies outside and is replaced by its foot on the side line; an end at 0.5 is kept
        // and the foot is added beyond it.
        const double inner = Across(C, ss, other);
        if (v * inner < 0) {
            if (s == 0)
                pts.erase(pts.begin());
            else
                pts.pop_back();
        }
        // Holds the foot at the corner where it would otherwise run off the end of the side line.
        if ((e == 0 && along < 0) || (e == 1 && along > 0))
            along = 0;
        double x = 0, y = 0;
        nubXY2Gbld(0, C.dX, C.dY, ss, along, 0, &x, &y);
        const TPointX Q{x, y, 0};
        if (s == 0)
            pts.insert(pts.begin(), Q);
        else
            pts.push_back(Q);
    }
    for (const TPointX& p : pts)
        FCrossLine[e].AddPoint(p);
}

// Cuts the slope outlines along a ray from each wing end, orders the crossings by distance and
// stores the profile as one edge per side, side 0 first. A side without crossings still adds an
// empty edge, so the edge order keeps matching the sides.
void TCSTBoxCalcData::VerticalEdges(int e, TOrv3DNorimenLineData& ALine, const TPolylineList& AOutlines,
                                    TAoStructDataBoxLite& AEntry) {
    for (int s = 0; s < 2; ++s) {
        const TPointX W = FNorimenEdge[e][s].First();
        const double dir = FBoxData.GetClipEdgeSS(e, s);
        std::vector<TDMCrossPoint> cr;
        for (int i = 0; i < AOutlines.Count(); ++i) {
            const TMakePolyline& o = AOutlines.Items(i);
            std::vector<TPointX> pts;
            for (int k = 0; k < o.Count(); ++k)
                pts.push_back(o[k]);
            TDMCrossPoly cp;
            // The crossing finder cuts across its direction: a quarter turn
            // off the ray gives the line along the ray.
            if (!cp.Calc(W.dX, W.dY, dir - kQuarter, pts, true, 1e-6))
                continue;
            for (int k = 0; k < cp.Count(); ++k)
                cr.push_back(cp.Items(k));
        }
        // Signed distance from the wing end, positive along the ray.
        for (TDMCrossPoint& c : cr) {
            double u = 0;
            Across(W, dir, c.Pnt, &u);
            c.dLen = u;
            c.dHei = c.Pnt.dZ;
        }
        std::stable_sort(cr.begin(), cr.end(),
                         [](const TDMCrossPoint& a, const TDMCrossPoint& b) { return a.dLen < b.dLen; });
        // Adjoining faces both report the crossing on their common edge. Walking backwards lets
        // the erase leave the indices still to be visited unchanged.
        for (int j = static_cast<int>(cr.size()) - 2; j >= 0; --j) {
            const auto& a = cr[static_cast<std::size_t>(j)];
            const auto& b = cr[static_cast<std::size_t>(j) + 1];
            if (std::fabs(a.dLen - b.dLen) <= 1e-6 && std::fabs(a.dHei - b.dHei) <= 1e-6)
                cr.erase(cr.begin() + j + 1);
        }
        // At a vertical step two points share a distance and the sort cannot order them by height.
        // The one nearer the previous height goes first: after 10, the pair 12 and 10.2 becomes
        // 10.2 and 12.
        for (std::size_t j = 1; j + 1 < cr.size(); ++j) {
            TDMCrossPoint& a = cr[j];
            TDMCrossPoint& b = cr[j + 1];
            if (std::fabs(a.dLen - b.dLen) < 1e-6 && std::fabs(a.dHei - b.dHei) > 0.001 &&
                std::fabs(b.dHei - cr[j - 1].dHei) < std::fabs(a.dHei - cr[j - 1].dHei))
                std::swap(a, b);
        }
        std::vector<TPointX> pts;
        for (std::size_t j = 0; j < cr.size(); ++j) {
            // Puts a point exactly at the wing end where the profile passes it. From distance -2
            // at height 10 to distance 3 at height 15, t is 0.4 and the height 12. A crossing
            // already at zero is kept as it is.
            if (j > 0 && ((cr[j - 1].dLen < 0 && cr[j].dLen > 0) || (cr[j - 1].dLen > 0 && cr[j].dLen < 0))) {
                const TDMCrossPoint& a = cr[j - 1];
                const TDMCrossPoint& b = cr[j];
                const double t = -a.dLen / (b.dLen - a.dLen);
                pts.push_back(TPointX{a.Pnt.dX + (b.Pnt.dX - a.Pnt.dX) * t,
                                      a.Pnt.dY + (b.Pnt.dY - a.Pnt.dY) * t, a.dHei + (b.dHei - a.dHei) * t});
            }
            if (cr[j].dLen >= 0)
                pts.push_back(TPointX{cr[j].Pnt.dX, cr[j].Pnt.dY, cr[j].dHei});
        }
        TMakePolyline& edge = AEntry.VertEdge().Items(AEntry.VertEdge().Add());
        for (std::size_t j = 0; j < pts.size(); ++j) {
            edge.AddPoint(pts[j]);
            // The edge ends at the near point of the first vertical step; what lies beyond is not
            // stored.
            if (j + 1 < pts.size() &&
                std::hypot(pts[j + 1].dX - pts[j].dX, pts[j + 1].dY - pts[j].dY) <= 1e-6 &&
                std::fabs(pts[j + 1].dZ - pts[j].dZ) > 0.001)
                break;
        }
        TOrvODNnorimenRefList& refs = ALine.Norimen().ConfigRef();
        if (refs.Count() > 0) {
            const TOrvODNnorimenRefData& r = refs.Items(0);
            TOrvODNnorimenRefData& g = AEntry.GrdFile();
            g.FDataType = r.FDataType;
            g.FFileName = r.FFileName;
            g.FIsVisible = r.FIsVisible;
            g.FComment = r.FComment;
            g.FIsExistTirpList = r.FIsExistTirpList;
        }
    }
}

} // namespace kel
