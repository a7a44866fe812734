// Mesh positions, segment tracing and polyline draping over the TIN.
#include <algorithm>
#include <cmath>

#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "engine/tin/VertexIndex.h"

namespace kel {

namespace {

double PlaneAt(const TFLTrianglePoint& T, double x, double y) {
    return PlaneHeight(T[0].Pnt, T[1].Pnt, T[2].Pnt, x, y);
}

// Each axis is compared on its own, so the match area is a square, not a circle: with tol 0.01,
// offsets of 0.009 in both x and y still match although the distance is about 0.0127. NaN
// coordinates never match.
bool WithinTol(double x1, double y1, double x2, double y2, double tol) {
    return std::fabs(x1 - x2) < tol && std::fabs(y1 - y2) < tol;
}

// Parameter of (x, y) on the line A->B (0 for a line shorter than 1e-12).
double ProjParam(double ax, double ay, double bx, double by, double x, double y) {
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    // The result is not clamped: it is negative before A and above 1 beyond B. For A (0,0), B
    // (10,0) and the point (4,3) it is 40 / 100 = 0.4.
    return l2 > 1e-24 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0;
}

// Segment S->E against A->B: both parameters within [-1e-8, 1 + 1e-8];
// parallel lines never cross.
bool SegCross(const TFloatLine& s, const dVertex& a, const dVertex& b, double& t, double& x, double& y) {
    const double dx = s.ex - s.sx, dy = s.ey - s.sy, ex = b.x - a.x, ey = b.y - a.y;
    // Cross product of the two directions. For S (0,0), E (10,0) against A (4,-2), B (4,2) it is
    // 10 * 4 - 0 = 40, which gives t = 16 / 40 = 0.4, u = 20 / 40 = 0.5 and the crossing (4,0).
    const double den = dx * ey - dy * ex;
    if (den == 0)
        return false;
    t = ((a.x - s.sx) * ey - (a.y - s.sy) * ex) / den;
    const double u = ((a.x - s.sx) * dy - (a.y - s.sy) * dx) / den;
    const double e = 1e-8;
    // Negating the range test, instead of testing for out of range, also rejects NaN parameters.
    if (!(t >= -e && t <= 1 + e && u >= -e && u <= 1 + e))
        return false;
    x = s.sx + dx * t;
    y = s.sy + dy * t;
    return true;
}

// Compares half-edge identity, not position, so the mate of a side does not match and gives -1.
int CornerOf(const TFLTrianglePoint& T, const THalfEdge* h) {
    for (int k = 0; k < 3; ++k)
        if (T[k].Edge == h)
            return k;
    return -1;
}

} // namespace

// Classifies the point in the order corner, side, inside. A point close to a corner is usually
// close to two sides as well, so the corner test must come first; without ChkVertex such a point
// ends up on a side or inside.
void TMeshPos::SetPoint(const TFLTrianglePoint& StTri, const TFloatPoint& APnt, double AProj,
                        bool ChkVertex) {
    Clear();
    Loop = StTri[0].Edge ? StTri[0].Edge->FLoop : nullptr;
    const double tol = VertexTolerance();
    Pnt = APnt;
    Height = PlaneAt(StTri, APnt.x, APnt.y);
    LineProj = AProj;
    if (ChkVertex) {
        int best = -1;
        double bd = INFINITY;
        for (int k = 0; k < 3; ++k) {
            const dVertex& c = StTri[k].Pnt;
            if (!WithinTol(APnt.x, APnt.y, c.x, c.y, tol))
                continue;
            const double d = (APnt.x - c.x) * (APnt.x - c.x) + (APnt.y - c.y) * (APnt.y - c.y);
            // The nearest matching corner wins, which matters in small triangles where several
            // corners lie within the tolerance. On a tie the lower index stays.
            if (d < bd)
                bd = d, best = k;
        }
        if (best >= 0) {
            Kind = mptVertex;
            Edge = StTri[best].Edge;
            Loop = Edge ? Edge->FLoop : Loop;
            return;
        }
    }
    int side = -1;
    double bd = INFINITY;
    TFloatPoint foot;
    for (int k = 0; k < 3; ++k) {
        const dVertex& a = StTri[k].Pnt;
        const dVertex& b = StTri[(k + 1) % 3].Pnt;
        const double t = ProjParam(a.x, a.y, b.x, b.y, APnt.x, APnt.y);
        // Side k runs from corner k to corner k + 1, and a foot beyond either end does not count
        // as being on that side.
        if (t < 0 || t > 1)
            continue;
        const double fx = a.x + (b.x - a.x) * t, fy = a.y + (b.y - a.y) * t;
        const double ox = APnt.x - fx, oy = APnt.y - fy;
        if (!(std::fabs(ox) < 1e-4 && std::fabs(oy) < 1e-4))
            continue;
        if (ox * ox + oy * oy < bd)
            bd = ox * ox + oy * oy, side = k, foot = {fx, fy};
    }
    if (side < 0) {
        Kind = mptInner;
        // An inside position has no side of its own; the first half-edge serves as its handle on
        // the face.
        Edge = StTri[0].Edge;
        return;
    }
    Kind = mptEdge;
    Edge = StTri[side].Edge;
    Loop = Edge ? Edge->FLoop : Loop;
    // Pnt and Height keep the point as given, while EdgePntX and EdgeHeight hold its foot on the
    // side. The two can differ by up to 1e-4 in each axis.
    EdgePntX = foot;
    EdgeHeight = PlaneAt(StTri, foot.x, foot.y);
}

// Idx must be 0 to 2. The position takes the corner's exact coordinates, so a point snapped here
// loses its small offset.
void TMeshPos::SetStartPoint(const TFLTrianglePoint& StTri, int Idx, double AProj) {
    Clear();
    Kind = mptVertex;
    Edge = StTri[Idx].Edge;
    Loop = Edge ? Edge->FLoop : nullptr;
    Pnt = {StTri[Idx].Pnt.x, StTri[Idx].Pnt.y};
    Height = PlaneAt(StTri, Pnt.x, Pnt.y);
    LineProj = AProj;
}

// Idx is the side from corner Idx to the next one. APnt is taken as lying on it without a check,
// which is why the foot and both heights are the same.
void TMeshPos::SetEdgePoint(const TFLTrianglePoint& StTri, int Idx, const TFloatPoint& APnt, double AProj) {
    Clear();
    Kind = mptEdge;
    Edge = StTri[Idx].Edge;
    Loop = Edge ? Edge->FLoop : nullptr;
    Pnt = APnt;
    Height = PlaneAt(StTri, APnt.x, APnt.y);
    LineProj = AProj;
    EdgePntX = APnt;
    EdgeHeight = Height;
}

// ---------------------------------------------------------------------------

bool THalfEdgeTIN::CrossTriSide(const TFloatLine& ASeg, const TFLTrianglePoint& ATri, int k, TMeshPos& APos) {
    // Side k ends at corner (k + 1) % 3, so side 2 closes the triangle back to corner 0. A
    // crossing near an end is turned into a vertex position, and the next step then looks at the
    // whole fan of faces there instead of one neighbour. On false APos is left cleared.
    APos.Clear();
    const dVertex& a = ATri[k].Pnt;
    const dVertex& b = ATri[(k + 1) % 3].Pnt;
    double t, x, y;
    if (!SegCross(ASeg, a, b, t, x, y))
        return false;
    const double proj = ProjParam(ASeg.sx, ASeg.sy, ASeg.ex, ASeg.ey, x, y);
    const double tol = VertexTolerance();
    if (WithinTol(x, y, a.x, a.y, tol))
        APos.SetStartPoint(ATri, k, proj);
    else if (WithinTol(x, y, b.x, b.y, tol))
        APos.SetStartPoint(ATri, (k + 1) % 3, proj);
    else
        APos.SetEdgePoint(ATri, k, {x, y}, proj);
    return true;
}

// Looks through the faces around the vertex for the one whose opposite side the segment crosses.
// Faces marked with the current FTempCounter were already passed and are skipped.
bool THalfEdgeTIN::StepFromVertex(const TFloatLine& ASeg, const TMeshPos& ACur, TMeshPos& ANext) {
    ANext.Clear();
    if (!ACur.Edge || !ACur.Edge->FStart)
        return false;
    TVertexItem* V = ACur.Edge->FStart;
    const int s = FTempCounter;
    TFLTrianglePoint T;
    for (THalfEdge* h : V->FEdgeList) {
        TFaceLoop* F = h->FLoop;
        if (!F || F->FAttr >= s || !F->GetTri(T))
            continue;
        const int a = CornerOf(T, h);
        if (a < 0)
            continue;
        TMeshPos p;
        // The side opposite corner a starts at corner a + 1: for a = 2 that is side 0, between
        // corners 0 and 1. Demanding a larger LineProj keeps the trace from turning back or
        // standing still.
        if (CrossTriSide(ASeg, T, (a + 1) % 3, p) && p.LineProj > ACur.LineProj) {
            // Marking the whole fan stops later steps from entering it again. It happens only on
            // success, because after a failed step PlaceSegmentEnd still has to search these faces
            // for the end point.
            for (THalfEdge* g : V->FEdgeList)
                if (g->FLoop)
                    g->FLoop->FAttr = s;
            ANext = p;
            return true;
        }
    }
    return false;
}

// Tries the faces on both sides of the edge. After the first step the face just left is marked, so
// the trace continues into the other one.
bool THalfEdgeTIN::StepFromEdge(const TFloatLine& ASeg, const TMeshPos& ACur, TMeshPos& ANext) {
    ANext.Clear();
    THalfEdge* e = ACur.Edge;
    if (!e)
        return false;
    const int s = FTempCounter;
    TFLTrianglePoint T;
    for (TFaceLoop* F : {e->FLoop, e->MateLoop()}) {
        if (!F || F->FAttr >= s || !F->GetTri(T))
            continue;
        for (int j = 0; j < 3; ++j) {
            THalfEdge* q = T[j].Edge;
            // The segment also crosses the edge it stands on, so that side would be found again
            // with no progress.
            if (q == e || q->FMate == e)
                continue;
            TFaceLoop* N = q->MateLoop();
            // A marked neighbour would lead back. A side without a neighbour is the border of the
            // surface and may still be crossed.
            if (N && N->FAttr >= s)
                continue;
            TMeshPos p;
            if (CrossTriSide(ASeg, T, j, p)) {
                F->FAttr = s;
                ANext = p;
                return true;
            }
        }
    }
    return false;
}

// Leaves the start face through the first crossed side whose neighbour is not marked, then marks
// the face. If no side is crossed, the segment ends in this face and PlaceSegmentEnd takes over.
bool THalfEdgeTIN::StepFromInner(const TFloatLine& ASeg, const TMeshPos& ACur, TMeshPos& ANext) {
    ANext.Clear();
    TFaceLoop* F = ACur.Loop;
    TFLTrianglePoint T;
    if (!F || !F->GetTri(T))
        return false;
    const int s = FTempCounter;
    for (int i = 0; i < 3; ++i) {
        TFaceLoop* N = T[i].Edge->MateLoop();
        if (N && N->FAttr >= s)
            continue;
        TMeshPos p;
        if (CrossTriSide(ASeg, T, i, p)) {
            F->FAttr = s;
            ANext = p;
            return true;
        }
    }
    return false;
}

// Runs after the last possible step, so the end can only be at the current position or in a face
// next to it. Returns false with APos cleared when it is in neither, for example when the segment
// has left the surface.
bool THalfEdgeTIN::PlaceSegmentEnd(const TFloatLine& ASeg, const TMeshPos& ACur, TMeshPos& APos) {
    APos.Clear();
    const double tol = VertexTolerance();
    const double ex = ASeg.ex, ey = ASeg.ey;
    const int s = FTempCounter;
    TFLTrianglePoint T;
    // An inside position near a corner becomes that corner.
    auto snap = [&](TMeshPos& P) {
        if (P.Kind != mptInner || !P.Loop || !P.Loop->GetTri(T))
            return;
        for (int k = 0; k < 3; ++k)
            if (WithinTol(T[k].Pnt.x, T[k].Pnt.y, ex, ey, tol)) {
                const double lp = P.LineProj;
                P.SetStartPoint(T, k, lp);
                return;
            }
    };
    // Faces already marked were passed by the trace and are not searched again.
    auto inFace = [&](TFaceLoop* F) {
        if (!F || F->FAttr >= s || !F->GetTri(T) || !PointInTriangle(ex, ey, T))
            return false;
        APos.Kind = mptInner;
        APos.Loop = F;
        APos.Edge = F->Edge(0);
        APos.Pnt = {ex, ey};
        APos.Height = PlaneAt(T, ex, ey);
        APos.LineProj = 0;
        snap(APos);
        return true;
    };
    // Tested before the faces, because an end on a vertex or edge keeps that Kind and its LineProj
    // instead of becoming an inside position.
    if (ACur.Kind != mptNone && WithinTol(ACur.Pnt.x, ACur.Pnt.y, ex, ey, tol)) {
        APos = ACur;
        snap(APos);
        return true;
    }
    switch (ACur.Kind) {
    case mptVertex:
        if (ACur.Edge && ACur.Edge->FStart)
            for (THalfEdge* h : ACur.Edge->FStart->FEdgeList)
                if (inFace(h->FLoop))
                    return true;
        break;
    case mptEdge:
        if (ACur.Edge && (inFace(ACur.Edge->FLoop) || inFace(ACur.Edge->MateLoop())))
            return true;
        break;
    case mptInner:
        if (ACur.Loop && ACur.Loop->GetTri(T) && PointInTriangle(ex, ey, T)) {
            APos = ACur;
            APos.Pnt = {ex, ey};
            APos.Height = PlaneAt(T, ex, ey);
            snap(APos);
            return true;
        }
        break;
    case mptNone:
        break;
    }
    APos.Clear();
    return false;
}

namespace {
// One trace; every crossing passed goes to AOut (with its LineProj) when set.
template <class TOnCrossing>
bool Trace(THalfEdgeTIN& tin, const TFloatLine& ASeg, const TFLTrianglePoint& AStTri, TMeshPos& APos,
           bool AStopNearEnd, TOnCrossing&& onCrossing) {
    // The caller must have raised FTempCounter since the last trace; otherwise old marks hide
    // faces from the steps.
    TMeshPos P;
    P.SetPoint(AStTri, {ASeg.sx, ASeg.sy}, 0, true);
    const double tol = VertexTolerance();
    // Each step marks a face or moves on along the segment; the bound only
    // guards against a corrupt mesh.
    const size_t limit = static_cast<size_t>(tin.FaceCount()) * 3 + 16;
    for (size_t step = 0; step < limit; ++step) {
        TMeshPos N;
        bool ok = false;
        switch (P.Kind) {
        case mptVertex:
            ok = tin.StepFromVertex(ASeg, P, N);
            break;
        case mptEdge:
            ok = tin.StepFromEdge(ASeg, P, N);
            break;
        case mptInner:
            ok = tin.StepFromInner(ASeg, P, N);
            break;
        case mptNone:
            break;
        }
        if (!ok)
            return tin.PlaceSegmentEnd(ASeg, P, APos);
        // A crossing at the segment's end is returned as the end position and not reported, so a
        // caller that adds the end point itself gets no duplicate.
        if (AStopNearEnd && WithinTol(N.Pnt.x, N.Pnt.y, ASeg.ex, ASeg.ey, tol)) {
            APos = N;
            return true;
        }
        onCrossing(N);
        P = N;
    }
    APos.Clear();
    return false;
}
} // namespace

// Same walk without reporting crossings. It does not stop at a crossing near the end but goes on
// until no further step is found.
bool THalfEdgeTIN::TraceSegment(const TFloatLine& ASeg, const TFLTrianglePoint& AStTri, TMeshPos& APos) {
    return Trace(*this, ASeg, AStTri, APos, false, [](const TMeshPos&) {});
}

// APoints receives neither the start nor the end of the segment. Crossings found before a failed
// trace stay in it.
bool THalfEdgeTIN::TraceSegmentPoints(const TFloatLine& ASeg, const TFLTrianglePoint& AStTri,
                                      TMakePolyline& APoints, TMeshPos& APos) {
    return Trace(*this, ASeg, AStTri, APos, true,
                 [&APoints](const TMeshPos& N) { APoints.AddPoint(N.Pnt.x, N.Pnt.y, N.Height); });
}

namespace {
TInterpHeightCalc& InterpHeightCalc() {
    // Built on first use, so the hook can be set during static initialisation of other units. It
    // is shared by every TIN.
    static TInterpHeightCalc calc;
    return calc;
}
} // namespace

// Hands back the previous hook so that the caller can put it back later.
TInterpHeightCalc SetInterpHeightCalc(TInterpHeightCalc ACalc) {
    TInterpHeightCalc old = std::move(InterpHeightCalc());
    InterpHeightCalc() = std::move(ACalc);
    return old;
}

void THalfEdgeTIN::CalcInterpHeight(THeader* lpHeader) {
    if (lpHeader && InterpHeightCalc())
        InterpHeightCalc()(lpHeader);
}

// Uses the plane of the face stored in the position without checking that APnt lies in it. ATri
// and AHeight are reset first, so a failed call leaves NaN and not an old height.
bool THalfEdgeTIN::CalcHeight(const TMeshPos& AMeshPos, const TPointX& APnt, TFLTrianglePoint& ATri,
                              double& AHeight) {
    for (auto& c : ATri)
        c = TFLTrianglePointRec();
    AHeight = NAN;
    if (!AMeshPos.Loop || !AMeshPos.Loop->GetTri(ATri))
        return false;
    AHeight = PlaneAt(ATri, APnt.dX, APnt.dY);
    return true;
}

// ---------------------------------------------------------------------------
// Draping

void THalfEdgeTIN::CalcPolyLineHeight(TMakePolyline& APoly, bool InsertMidPnt, bool AdjustOuter,
                                      bool UnderZero) {
    // Vertex i gets the key 10 * i and a crossing on the segment after it 10 * i + t with t from 0
    // to 1, so sorting by key restores the order along the line. A crossing at 0.4 of segment 2
    // gets 20.4, between vertices 20 and 30.
    const int n = APoly.Count();
    TAnsList ans;
    std::vector<char> found(static_cast<size_t>(n), 0);
    TMeshPos M;
    TFLTrianglePoint T;
    // Crossings of the segment A->B traced from the face in T, keyed by
    // their parameter from K0 (t measured from the segment's start when
    // forward, from its end when backward).
    auto addCrossings = [&](const TPointX& A, const TPointX& B, double K0, bool backward, TMeshPos* AEnd) {
        TMakePolyline pts;
        TMeshPos endPos;
        const TFloatLine seg{A.dX, A.dY, B.dX, B.dY};
        // The result is not needed: crossings gathered before the line leaves the surface still
        // count, and a failed trace leaves endPos cleared.
        TraceSegmentPoints(seg, T, pts, endPos);
        for (int k = 0; k < pts.Count(); ++k) {
            const TPointX& c = pts[k];
            double t = ProjParam(A.dX, A.dY, B.dX, B.dY, c.dX, c.dY);
            // A backward trace runs from vertex i to i - 1, but the keys count from i - 1. With i
            // = 3 and t = 0.25 the key is 20 + 0.75.
            if (backward)
                t = 1 - t;
            ans.Add(K0 + t, c, true);
        }
        if (AEnd)
            *AEnd = endPos;
    };
    for (int i = 0; i < n; ++i) {
        // A new counter value makes the marks of earlier traces invalid without clearing them face
        // by face.
        ++FTempCounter;
        const TPointX P = APoly[i];
        double h = NAN;
        bool ok;
        // M is where the previous forward trace ended, which is this vertex, so its face is known
        // and no search is needed. Either call also fills T, the start face for the traces below.
        if (M.Kind == mptNone)
            ok = CalcHeight(P, T, h);
        else
            ok = CalcHeight(M, P, T, h);
        found[static_cast<size_t>(i)] = ok;
        TPointX a = P;
        if (ok && !(UnderZero && P.dZ > 0))
            a = TPointX(P.dX, P.dY, h);
        // The previous vertex was off the surface, so no trace could start there. Tracing back
        // from this one finds where the line enters the surface.
        if (InsertMidPnt && i > 0 && ok && !found[static_cast<size_t>(i) - 1]) {
            addCrossings(P, APoly[i - 1], 10.0 * (i - 1), true, nullptr);
            // Marks of the backward trace would otherwise block faces for the forward trace from
            // the same vertex.
            ++FTempCounter;
        }
        ans.Add(10.0 * i, a, ok);
        if (InsertMidPnt && ok && i < n - 1)
            addCrossings(P, APoly[i + 1], 10.0 * i, false, &M);
        else
            M.Clear();
    }
    ans.Sort();
    // Needs the sorted list, since it hands over unbroken runs of points without a surface height.
    // Flags 1, 0, 0, 1 give one call for entries 1 to 2.
    if (AdjustOuter) {
        const int m = ans.Count();
        for (int i = 0; i < m;) {
            if (ans.GetItems(i).Flg) {
                ++i;
                continue;
            }
            int j = i;
            while (j + 1 < m && !ans.GetItems(j + 1).Flg)
                ++j;
            ans.AdjustHeight(i, j);
            i = j + 1;
        }
    }
    // The polyline is replaced only now, because the loop above reads its original vertices.
    APoly.Clear();
    for (int i = 0; i < ans.Count(); ++i)
        APoly.AddPoint(ans.GetItems(i).Pnt);
}

void THalfEdgeTIN::CalcPolyLineListHeight(TPolylineList& APoly, bool InsertMidPnt, bool AdjustOuter,
                                          bool UnderZero) {
    for (int i = 0; i < APoly.Count(); ++i)
        CalcPolyLineHeight(APoly[i], InsertMidPnt, AdjustOuter, UnderZero);
}

} // namespace kel
