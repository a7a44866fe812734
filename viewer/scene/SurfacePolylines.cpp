/*
 * Keeps the surface polylines of a route by key and tag, and does the plan geometry on them:
 * cutting faces along a line, finding the height at the cut, joining loose pieces into chains and
 * finding outline sides that border no cut area. The dictionaries collect polylines while sections
 * are processed, a new one per list at each Next, and GetValues gathers those of one tag. The
 * rdpoly functions work on the lists passed in and keep no state between calls. Matching and
 * inside tests use X and Y only; Z is carried along or supplied by a callback.
 */
#include "viewer/scene/SurfacePolylines.h"

#include "viewer/scene/RouteUnit.h"
#include "viewer/scene/SceneMath.h"

#include "core/values/ToleranceMath.h"
#include "engine/roaddata/SyuGeoHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

// Creates the list on first use, so asking for a key is enough to register it with Next. The list
// is held by pointer, so the reference stays good when other keys are added.
TPolylineList& TPolylinesDictionary::Items(int32_t AKey) {
    std::unique_ptr<TPolylineList>& l = FItems[AKey];
    if (!l)
        l = std::make_unique<TPolylineList>(true);
    return *l;
}

// Starts a new, empty polyline with this tag in each list that exists by now. A key first used
// afterwards gets none until the following call, which is why the derived dictionaries create
// their keys in the constructor.
void TPolylinesDictionary::Next(int32_t AAttr) {
    for (auto& kv : FItems)
        kv.second->Items(kv.second->Add()).Tag = AAttr;
}

void TPolylinesDictionary::GetValues(int32_t AAttr, TPolylineList* APoly) const {
    if (!APoly)
        return;
    // Appends to APoly without clearing it. Polylines that Next started but nobody filled are left
    // out.
    for (const auto& kv : FItems)
        for (const TMakePolyline* p : kv.second->List())
            if (p->Tag == AAttr && p->Count() > 0)
                APoly->Insert(APoly->Count(), *p);
}

TRDEdgeDictionary::TRDEdgeDictionary() {
    Items(0);
}

TNREdgeDictionary::TNREdgeDictionary() {
    for (int32_t k : {0, 1, 2})
        Items(k);
}

namespace rdpoly {

// Finds the break line lying at Offset at this station; an empty Indices admits all of them, and
// the first match wins. Returns -1 when none lies within 1e-9.
int FindOfkHeiIdx(const TTeskHEI* OfkHeiY, const std::vector<int>& Indices, double Sta, double Offset) {
    if (!OfkHeiY || !OfkHeiY->Block)
        return -1;
    for (int i = 0; i < OfkHeiY->hnn; ++i) {
        if (!Indices.empty() && std::find(Indices.begin(), Indices.end(), i) == Indices.end())
            continue;
        double off = 0;
        if (HeiBlockOffset(&OfkHeiY->Block[i], Sta, off) && std::fabs(off - Offset) < 1e-9)
            return i;
    }
    return -1;
}

double CutPointHeight(const TCutHeightSource& ASource, const std::array<int, 2>& Indices,
                      const std::array<int, 2>& Modes, double X, double Y) {
    int k = -1;
    double z[2] = {0, 0};
    // A cached section can supply the break index and both heights directly; the search along the
    // alignment runs only without one.
    if (!(ASource.CachedSection && ASource.CachedSection(X, Y, k, z))) {
        double sta = 0, xc = 0, yc = 0, dir = 0;
        if (!ASource.Syu || !SyuNearestStaAll(nullptr, ASource.Syu, nullptr, X, Y, sta, xc, yc, dir))
            return 0;
        double along = 0, off = 0;
        XYToStaOfsSC(true, xc, yc, std::sin(dir), std::cos(dir), X, Y, along, off);
        // Only the two break lines of the cut are candidates, so a point on some other break
        // counts as lying between breaks.
        k = FindOfkHeiIdx(ASource.OfkHeiY, {Indices[0], Indices[1]}, sta, off);
        if (k >= 0) {
            if (ASource.HeightsAtBreak)
                ASource.HeightsAtBreak(JoinHeiIndex(k, ASource.LeftCount), sta, z);
        } else if (ASource.HeightsAtOffset) {
            ASource.HeightsAtOffset(sta, off, z);
        }
    }
    // At a break the surface can have two heights, and the mode of the matching index decides:
    // with 3.2 and 3.5, mode 0 gives 3.2, mode 1 gives 3.5 and other modes take the first.
    for (int j = 0; j < 2; ++j)
        if (Indices[static_cast<std::size_t>(j)] == k) {
            const int mode = Modes[static_cast<std::size_t>(j)];
            return mode == 0 ? std::min(z[0], z[1]) : mode == 1 ? std::max(z[0], z[1]) : z[0];
        }
    return z[0];
}

void CutFacesByLine(TPolylineList& Result, const TPolylineList& Source, const TMakePolyline& CutLine,
                    const std::function<double(double X, double Y)>& AHeight) {
    // Result is emptied before Source is read, so the two must be different lists.
    Result.Clear();
    for (const TMakePolyline* src : Source.List()) {
        if (src->Count() == 0)
            continue;
        TMakePolyline p(*src);
        // Closes an open ring, so that the edge from the last point back to the first can be
        // crossed too.
        if (p.First().dX != p.Last().dX || p.First().dY != p.Last().dY)
            p.AddPoint(p.First());
        TMakePolyline cross;
        TCrossIndex index;
        p.CrossPointOpRoad(CutLine, cross, index);
        TMakePolyline::CrossPoly_ZahyoCheck(cross, index);
        // A line that doesn't both enter and leave the face can't split it; the face is passed on
        // whole.
        if (cross.Count() < 2 || index[0].size() < 2) {
            TMakePolyline& r = Result[Result.Add()];
            r = p;
            r.Optimization(0);
            continue;
        }
        // Numbers of the crossed edges, edge i running from point i to i + 1. For a square 0 to 3
        // cut on edges 0 and 2, the first piece is 0, c0, c1, 3 and the second c1, c0, 1, 2.
        const int i0 = index[0][0], i1 = index[0][1];
        const TPointX c0{cross[0].dX, cross[0].dY, AHeight(cross[0].dX, cross[0].dY)};
        const TPointX c1{cross[1].dX, cross[1].dY, AHeight(cross[1].dX, cross[1].dY)};
        TMakePolyline& a = Result[Result.Add()];
        a.AddPoints(p, 0, i0);
        a.AddPoint(c0);
        a.AddPoint(c1);
        // Stops before the closing point, which repeats point 0; nothing is left to add when the
        // closing edge itself was cut.
        if (i1 + 1 <= p.Count() - 2)
            a.AddPoints(p, i1 + 1, p.Count() - 2);
        a.Optimization(0);
        TMakePolyline& b = Result[Result.Add()];
        // Starting with c1 and c0 keeps the second piece in the same turning direction as the
        // source.
        b.AddPoint(c1);
        b.AddPoint(c0);
        if (i0 + 1 <= i1)
            b.AddPoints(p, i0 + 1, i1);
        b.Optimization(0);
    }
}

bool JoinAtNearestEnd(TMakePolyline& Target, const TMakePolyline* Other, double Limit) {
    if (!Other || Other->Count() == 0)
        return false;
    const int before = Target.Count();
    TMakePolyline copy(*Other);
    // An empty target takes the other polyline whole, whatever Limit is.
    if (before == 0) {
        Target.Points() = copy.Points();
        return Target.Count() > before;
    }
    const TPointX &tf = Target.First(), &tl = Target.Last(), &of = copy.First(), &ol = copy.Last();
    const double d[4] = {scenemath::PlanDistance(tf.dX, tf.dY, of.dX, of.dY),
                         scenemath::PlanDistance(tf.dX, tf.dY, ol.dX, ol.dY),
                         scenemath::PlanDistance(tl.dX, tl.dY, of.dX, of.dY),
                         scenemath::PlanDistance(tl.dX, tl.dY, ol.dX, ol.dY)};
    const int best = static_cast<int>(std::min_element(d, d + 4) - d); // the first on ties
    if (!(d[best] < Limit))
        return false;
    // First to first and last to last need the copy turned round, so that its touching end meets
    // the target. The shared point then stands twice in the result.
    if (best == 0 || best == 3)
        copy.Reverse();
    std::vector<TPointX>& t = Target.Points();
    if (best <= 1)
        t.insert(t.begin(), copy.Points().begin(), copy.Points().end());
    else
        t.insert(t.end(), copy.Points().begin(), copy.Points().end());
    return Target.Count() > before;
}

void JoinPolylineChains(TPolylineList& List) {
    if (List.Count() <= 1)
        return;
    // Empty polylines can join nothing; left in, they would keep the loop
    // below from ever emptying the list.
    for (int i = List.Count() - 1; i >= 0; --i)
        if (List[i].Count() == 0)
            List.Delete(i);
    TPolylineList chains(true);
    // Each sweep extends the last chain, and sweeps repeat while something joins, since a new end
    // may reach pieces refused before. An empty chain accepts any piece, so the list shrinks and
    // the loop ends.
    while (List.Count() > 0) {
        if (chains.Count() == 0)
            chains.Add();
        bool joined = false;
        // Runs backwards so that deleting an entry doesn't shift those still to be visited.
        for (int idx = List.Count() - 1; idx >= 0; --idx)
            if (JoinAtNearestEnd(chains.Last(), &List[idx], 1e-5)) {
                List.Delete(idx);
                joined = true;
            }
        if (!joined)
            chains.Add();
    }
    List.Clear();
    for (int i = 0; i < chains.Count(); ++i) {
        if (chains[i].Count() == 0)
            continue;
        TMakePolyline& c = List[List.Add()];
        c = chains[i];
        c.Optimization(0);
        c.AdjustCapacity();
    }
}

namespace {

// The polygons of a cut area with their plan rectangles.
class TCutArea {
public:
    // Keeps pointers to the caller's polygons, so the lists must stay unchanged while the area is
    // in use.
    void Add(const TPolylineList& Cut) {
        for (int i = 0; i < Cut.Count(); ++i)
            if (Cut[i].Count() >= 3) {
                FPolys.push_back(&Cut[i]);
                FRects.push_back(Cut[i].Rect());
            }
    }
    bool Holds(const TPointX& P) const {
        for (std::size_t i = 0; i < FPolys.size(); ++i) {
            const TRectX& r = FRects[i];
            // The cheap rectangle test spares most polygon tests; its corners may come in either
            // order, hence min and max.
            if (P.dX >= std::min(r.dX1, r.dX2) && P.dX <= std::max(r.dX1, r.dX2) &&
                P.dY >= std::min(r.dY1, r.dY2) && P.dY <= std::max(r.dY1, r.dY2) && FPolys[i]->PtInPolygon(P))
                return true;
        }
        return false;
    }

private:
    std::vector<const TMakePolyline*> FPolys;
    std::vector<TRectX> FRects;
};

TPointX Between(const TPointX& A, const TPointX& B, double t) {
    return TPointX(A.dX + (B.dX - A.dX) * t, A.dY + (B.dY - A.dY) * t, A.dZ + (B.dZ - A.dZ) * t);
}

} // namespace

void BareOutlineSides(const TPolylineList& Outlines, const TPolylineList& Cut,
                      const std::vector<const TPolylineList*>& Covered, TPolylineList& Out) {
    constexpr double kPiece = 2.0, kAside = 0.1;
    TCutArea cut;
    cut.Add(Cut);
    for (const TPolylineList* c : Covered)
        if (c)
            cut.Add(*c);
    for (int o = 0; o < Outlines.Count(); ++o) {
        const TMakePolyline& ring = Outlines[o];
        int n = ring.Count();
        // Drops a repeated closing point, as the loop below wraps round to point 0 by itself.
        if (n > 3 && ring[0].dX == ring[n - 1].dX && ring[0].dY == ring[n - 1].dY)
            --n;
        if (n < 3)
            continue;
        std::vector<TPointX> piece;
        bool outlineOnRight = false;
        // Writes the current run of bare pieces as one polyline, reversed where needed so that the
        // outline lies on the same side of every result.
        const auto flush = [&] {
            if (piece.size() >= 2) {
                if (outlineOnRight)
                    std::reverse(piece.begin(), piece.end());
                TMakePolyline& p = Out[Out.Add()];
                for (const TPointX& q : piece)
                    p.AddPoint(q);
            }
            piece.clear();
        };
        for (int j = 0; j < n; ++j) {
            const TPointX& a = ring[j];
            const TPointX& b = ring[(j + 1) % n];
            const double dx = b.dX - a.dX, dy = b.dY - a.dY, len = std::hypot(dx, dy);
            if (len < 1e-9)
                continue;
            const double nx = dy / len * kAside, ny = -dx / len * kAside;
            // Pieces are at most 2 long: an edge of length 5 becomes three of about 1.67, each
            // judged at its middle.
            const int m = std::max(1, static_cast<int>(std::ceil(len / kPiece)));
            for (int i = 0; i < m; ++i) {
                const TPointX s = Between(a, b, double(i) / m), e = Between(a, b, double(i + 1) / m);
                const TPointX mid = Between(s, e, 0.5);
                const TPointX p1(mid.dX + nx, mid.dY + ny, 0), p2(mid.dX - nx, mid.dY - ny, 0);
                // The side's outer point: the one the outline itself does not hold.
                const bool in1 = ring.PtInPolygon(p1), in2 = ring.PtInPolygon(p2);
                // A piece is bare when exactly one of the points 0.1 to either side is inside the
                // outline and the outer one is in no cut or covered polygon.
                const bool bare = in1 != in2 && !cut.Holds(in1 ? p2 : p1);
                if (!bare) {
                    flush();
                    continue;
                }
                outlineOnRight = in1;
                if (piece.empty())
                    piece.push_back(s);
                piece.push_back(e);
            }
        }
        // Ends the run at the last edge, so it can't carry over into the next outline.
        flush();
    }
}

} // namespace rdpoly

} // namespace kel
