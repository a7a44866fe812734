// Generation of an earthwork area: the cross-section lines of its edge
// points, the extension lines at outward corners, the runs between breaks,
// the face strips between neighbouring lines and their clip against the
// ground meshes on the module's pool.
#include "core/values/StaList.h"
#include "core/values/ToleranceMath.h"
#include "engine/drawing/FigureClip.h"
#include "engine/tin/DwaDelaunay.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/ThreadPool.h"
#include "viewer/slopegen/EarthLayers.h"
#include "viewer/slopegen/OrvODNNorimen20.h"
#include "viewer/tinclip/BezierPoints.h"
#include "viewer/tinclip/GroundCut.h"
#include "viewer/tinclip/KelClipMeshTin.h"
#include "viewer/tinclip/OrvODNClipInter3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <numbers>
#include <unordered_set>

namespace kel {

namespace {

// Added to an edge point's direction to get the direction of its cross-section, at right angles to
// the edge in plan.
constexpr double kHalfPi = std::numbers::pi / 2;

// The cross-section polyline (offset u in X, rise w in Y) placed at p.
void PlaceLine(const TAOExPoint& p, const TMakePolyline& AUW, TMakePolyline& AOut) {
    // AOut is emptied before AUW is read, so the two must be different polylines.
    AOut.Clear();
    for (const TPointX& q : AUW.Points()) {
        // The offset is measured from the edge point along its direction plus a quarter turn, and
        // the rise is added to the point's height: with p.dz = 10 a section point (3, 2) lands 3
        // away from the edge at height 12.
        double x = p.dx, y = p.dy;
        nubXY2Gbld(0, p.dx, p.dy, p.dSS + kHalfPi, q.dX, 0, &x, &y);
        AOut.Points().push_back(TPointX{x, y, p.dz + q.dY});
    }
}

// The distance stays squared to spare the root, so limits are squared too: the 1e-16 used by the
// callers means 1e-8 in plan.
double Sq2D(const dVertex& a, const dVertex& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Blends the heights of P and Q by their plan distances to the crossing.
double BlendHeight(double zP, double zQ, double dP, double dQ) {
    // The weights are crossed, each height taking the distance of the other point, so that the
    // nearer point counts more. With heights 10 and 20 at distances 1 and 3 the result is (10 * 3
    // + 20 * 1) / 4 = 12.5. When both distances are zero there is nothing to weigh and the plain
    // mean avoids a division by zero.
    const double s = dP + dQ;
    return s > 0 ? (zP * dQ + zQ * dP) / s : 0.5 * (zP + zQ);
}

// The crossing of the line through P at direction a and the line through Q
// at direction c, with a blended height; false without a crossing.
bool CrossPoint(const dVertex& P, double a, const dVertex& Q, double c, TPointX& T) {
    double x = 0, y = 0;
    if (nubInterLined(0, P.x, P.y, a, 0, Q.x, Q.y, c, 0, &x, &y) != kNubOk)
        return false;
    const double dP = std::hypot(x - P.x, y - P.y), dQ = std::hypot(x - Q.x, y - Q.y);
    // Written as a negated comparison so that a NaN distance is refused as well as a crossing that
    // coincides with both points, where no meaningful corner exists.
    if (!(dP + dQ >= 1e-8))
        return false;
    double z = BlendHeight(P.z, Q.z, dP, dQ);
    if ((z < P.z && z < Q.z) || (z > P.z && z > Q.z)) {
        x = 0.5 * (P.x + Q.x);
        y = 0.5 * (P.y + Q.y);
        z = 0.5 * (P.z + Q.z);
    }
    T = TPointX{x, y, z};
    return true;
}

// Finds the mitre of an outward corner: a line is drawn through the outer end of A parallel to the
// edge there (its dSS, without the quarter turn), another likewise through the outer end of C, and
// T is where they meet. Both lines need an edge point and vertices, which ExtendLines checks
// first. Outer ends closer than 1e-8 in space already meet, and false says there is no corner to
// fill.
bool CornerToePoint(const TaoStdEarthLine& A, const TaoStdEarthLine& C, TPointX& T) {
    const dVertex& P = A.Last()->Vertex;
    const dVertex& Q = C.Last()->Vertex;
    const double dx = P.x - Q.x, dy = P.y - Q.y, dz = P.z - Q.z;
    if (dx * dx + dy * dy + dz * dz < 1e-16)
        return false;
    return CrossPoint(P, A.Pnt()->dSS, Q, C.Pnt()->dSS, T);
}

// The form of CrossPoint used for whole sections, where a point must come out for every pair. A
// vertex shared by both lines is its own answer, which keeps the common inner vertex exactly in
// place, and a pair without a crossing falls back to the point of the first line.
TPointX CrossOfDirections(const TVertexItem* P, const TVertexItem* Q, double a, double c) {
    const TPointX p(P->Vertex);
    if (P == Q)
        return p;
    TPointX T;
    return CrossPoint(P->Vertex, a, Q->Vertex, c, T) ? T : p;
}

void ToPoly(std::span<TVertexItem* const> V, TMakePolyline& P) {
    P.Clear();
    for (const TVertexItem* v : V)
        P.Points().push_back(TPointX(v->Vertex));
}

// Restores a mesh's height batch on every way out.
class THeightBatch {
public:
    // Begin is paired with End through the object's lifetime, so leaving the scope by an exception
    // still closes the batch. Copying is deleted because a copy would end the same batch a second
    // time.
    explicit THeightBatch(TDwaDelaunay& AMesh) : FMesh(AMesh) { FMesh.Tin().BeginCalcHeight(); }
    ~THeightBatch() { FMesh.Tin().EndCalcHeight(); }
    THeightBatch(const THeightBatch&) = delete;
    THeightBatch& operator=(const THeightBatch&) = delete;

private:
    TDwaDelaunay& FMesh;
};

} // namespace

// Opens the height batch of the meshes for a whole generation run and notes the ones begun, so
// that the destructor ends exactly those and null entries are passed over. The pairs nest on a
// mesh: MakeEarthAuto holds this batch while MakeClipList3 begins and ends one of its own.
TGroundHeightBatch::TGroundHeightBatch(const std::vector<TDwaDelaunay*>& AGrdMeshList) {
    for (TDwaDelaunay* m : AGrdMeshList)
        if (m) {
            m->Tin().BeginCalcHeight(&dwaGetThreadPool());
            FMeshes.push_back(m);
        }
}

TGroundHeightBatch::~TGroundHeightBatch() {
    for (TDwaDelaunay* m : FMeshes)
        m->Tin().EndCalcHeight();
}

// --- line list edits ---

TaoStdEarthLine& TaoStdEarthArea::Insert(int i) {
    return Insert(i, std::make_unique<TaoStdEarthLine>(this));
}

TaoStdEarthLine& TaoStdEarthArea::Insert(int i, std::unique_ptr<TaoStdEarthLine> ALine) {
    // An index equal to Count() is allowed and appends. The new line goes before the one at i, so
    // indices from i on move up by one. The returned reference is to the line on the heap, not to
    // its slot, and it stays good through later insertions, which the corner and trim steps rely
    // on.
    if (i < 0 || i > Count())
        throw EListError("TaoStdEarthArea: index " + std::to_string(i) + " out of range");
    return **FLines.insert(FLines.begin() + i, std::move(ALine));
}

void TaoStdEarthArea::Delete(int i) {
    if (i < 0 || i >= Count())
        throw EListError("TaoStdEarthArea: index " + std::to_string(i) + " out of range");
    FLines.erase(FLines.begin() + i);
}

// A line takes part in the ground clip when its FInterMode is set and its area accepts the earth
// type at its station. Without an edge point or an owner there is no station to ask about, and
// FInterMode decides alone.
bool TaoStdEarthLine::IsMakeClip() const {
    return FInterMode && (!FPnt || !FOwner || FOwner->IsValidEarthTypeAt(FPnt->dSta));
}

// --- line generation ---

bool TaoStdEarthArea::MakeLinesAt(TAOExPoint* p, bool bMade, const TFindEarthInfoMethod& AFind,
                                  std::vector<std::unique_ptr<TaoStdEarthLine>>& AScratch) {
    TAOEarth* front = nullptr;
    TAOEarth* back = nullptr;
    // The finder's return value says that two earths meet at this station. The back earth is used
    // only in that case, so a station normally gives one line and a change of earth gives two
    // lines at the same place, front first.
    const bool r = AFind(p->dSta, front, back);
    // A made point is held here until a line takes it over, so it is freed when neither earth is
    // found and no line is built.
    std::unique_ptr<TAOExPoint> made(bMade ? p : nullptr);
    TAOEarth* defs[2] = {front, r ? back : nullptr};
    for (int k = 0; k < 2; ++k) {
        TAOEarth* e = defs[k];
        if (!e)
            continue;
        TMakePolyline uw, placed;
        e->MakeLine(p->dSlp, LR(), 0, false, FNrKdnType, uw);
        PlaceLine(*p, uw, placed);
        auto line = std::make_unique<TaoStdEarthLine>(this);
        if (made) {
            // A made point belongs to its first line; a back line at the same
            // made point gets a copy of its own.
            TAOExPoint* own = made.release();
            line->SetDataDmy(own, placed);
            p = own;
        } else if (bMade) {
            auto* cp = new TAOExPoint(p->Owner());
            cp->Assign(*p);
            line->SetDataDmy(cp, placed);
        } else {
            line->SetData(p, placed);
        }
        // Marks the line of the back earth. MakeDataEarthLine uses the mark to find the places
        // where two earths meet and to decide which of the doubled lines remain.
        line->FIsSeparate = k == 1;
        // A layer of the hogo type gets a second placed polyline, the attach line, and its
        // FInterMode is left as it is. The other types take FInterMode from their first slope row:
        // no rows, or a row with InterMode 0, sets it.
        if (FNrKdnType == nkHogo) {
            TMakePolyline asc, ascPlaced;
            e->MakeAscLine(p->dSlp, LR(), asc);
            PlaceLine(*p, asc, ascPlaced);
            line->SetAttachLine(ascPlaced);
        } else {
            const TAOERSlpList& rows = e->ERSlpList();
            line->FInterMode = rows.Count() == 0 || rows.GetItems(0).Data()->InterMode == 0;
        }
        AScratch.push_back(std::move(line));
    }
    return r;
}

void TaoStdEarthArea::MakeDataEarthLine(TAOExPointsList& ARefPoint, double dSta1, double dSta2,
                                        const TFindEarthInfoMethod& AProcFindEarthInfo,
                                        const TStaList* AMidSta) {
    // Everything from an earlier run goes first. The new lines are gathered in scratch and move
    // into FLines at the end, after the doubled lines at changes of earth have been sorted out.
    ClearFaceData();
    FLines.clear();
    FArena.Clear();
    std::vector<std::unique_ptr<TaoStdEarthLine>> scratch;
    bool sep = false;
    for (int s = 0; s < ARefPoint.Count(); ++s) {
        TAOExPoints& S = *ARefPoint.Items(s);
        TAOExPoint* q = nullptr;
        for (int i = 0; i < S.Count(); ++i) {
            TAOExPoint* p = S.Items(i);
            // Both range ends count as inside. The test is written negated so that a point with a
            // NaN station is skipped too.
            if (!(p->dSta >= dSta1 && p->dSta <= dSta2))
                continue;
            // Middle stations are added between q, the last point in range of this same list, and
            // p, before the line of p, so the lines stay in order along the edge. Because q starts
            // as null for each point list, no division is made across the gap between two lists.
            if (AMidSta && q) {
                for (int m = 0; m < AMidSta->Count(); ++m) {
                    TAOExPoint* np = nullptr;
                    // A result of -1 together with a point means that a new point was made
                    // strictly for this station, and MakeLinesAt then takes it over. Other results
                    // make no line here.
                    if (S.MakeDivPoint(*q, *p, q->dSta, p->dSta, AMidSta->Items(m), np) == -1 && np)
                        sep = MakeLinesAt(np, true, AProcFindEarthInfo, scratch) || sep;
                }
            }
            sep = MakeLinesAt(p, false, AProcFindEarthInfo, scratch) || sep;
            q = p;
        }
    }
    // Lines to be dropped get FIOattr 1 in the passes below. This is needed only when some station
    // had two earths; otherwise there are no doubled lines.
    if (sep && !scratch.empty()) {
        for (auto& l : scratch)
            l->FIOattr = 0;
        const std::size_t n = scratch.size();
        // At the start of the edge the front line has no ground before it to bound, so the back
        // line stands alone. At the far end it is the other way round and the back line goes.
        if (n > 1 && scratch[1]->FIsSeparate)
            scratch[0]->FIOattr = 1;
        if (scratch[n - 1]->FIsSeparate)
            scratch[n - 1]->FIOattr = 1;
        TaoStdEarthLine* P = nullptr;
        TaoStdEarthLine* O = nullptr;
        for (auto& up : scratch) {
            TaoStdEarthLine* L = up.get();
            if (L->FIsSeparate) {
                // O remembers the front line at the place where a meeting of two earths begins. It
                // is kept while further points follow at the same station, as at a corner with
                // several edge points.
                if (!O)
                    O = P;
            } else if (O) {
                // Between the first front line and the last back line of one station the others
                // are dropped. For two points at one station the lines are F1 B1 F2 B2: reaching
                // F2 marks B1 and F2, and F1 and B2 remain. A third point would mark B2 and F3 in
                // the same way, leaving F1 and B3.
                if (P && CompareTol6(L->Sta(), O->Sta()) == 0) {
                    P->FIOattr = 1;
                    L->FIOattr = 1;
                } else {
                    O = nullptr;
                }
            }
            P = L;
        }
    }
    for (auto& l : scratch)
        if (l->FIOattr == 0)
            FLines.push_back(std::move(l));
        else
            l.reset();
    // The same rule for the ends, applied to the lines that remain: two lines on one edge point at
    // the very start or end are reduced to one. The survivor at the start loses its separate mark,
    // since it no longer has a partner.
    if (Count() > 1 && FLines[0]->Pnt() == FLines[1]->Pnt() && FLines[1]->FIsSeparate) {
        FLines[1]->FIsSeparate = false;
        FLines.erase(FLines.begin());
    }
    if (Count() > 1 && FLines[Count() - 1]->Pnt() == FLines[Count() - 2]->Pnt() && FLines.back()->FIsSeparate)
        FLines.pop_back();
    // FIOattr served as a scratch mark here and goes back to zero for later use.
    for (auto& l : FLines)
        l->FIOattr = 0;
}

// --- corner extension ---

bool TaoStdEarthArea::ExtendLinesBezier(int b) {
    // Rounds an outward corner with lines along a curve instead of a mitre. The curve builder gets
    // both sections with their edge directions and yields points and curves, from which the middle
    // lines are made. A false result leaves the area as it was, and ExtendLines then tries the
    // mitred corner.
    TaoStdEarthLine& A = Items(b - 1);
    TaoStdEarthLine& C = Items(b);
    if (!A.Pnt() || !C.Pnt())
        return false;
    TMakePolyline la, lc;
    ToPoly(A.Vertices(), la);
    ToPoly(C.Vertices(), lc);
    TAOExPoints pts(nullptr, true);
    TPolylineList curves(true);
    if (!aoBezierPolyLine2(la, lc, A.Pnt()->dSS, C.Pnt()->dSS, 1.0, pts, curves))
        return false;
    TPolylineList lines(true);
    aoMakeMidLines(pts, curves, lines);
    const int n = std::min(pts.Count(), lines.Count());
    // Counted down because each line is inserted at the same index b: with n = 3 the insertions
    // run 2, 1, 0 and the lines end up in the order 0, 1, 2 between A and C.
    for (int k = n - 1; k >= 0; --k) {
        // The new point is a copy of A's, so the station and other data are A's and only the
        // direction turns along the curve. The line is given this point through SetDataDmy, the
        // form used for made points.
        auto* mp = new TAOExPoint(A.Pnt()->Owner());
        mp->Assign(*A.Pnt());
        mp->dSS = pts.Items(k)->dSS;
        TaoStdEarthLine& L = Insert(b);
        L.SetDataDmy(mp, lines.Items(k));
    }
    return n > 0;
}

void TaoStdEarthArea::ExtendLines() {
    std::vector<int> breaks;
    // Only the break positions are asked for here, so no faces are built for lines that are about
    // to change.
    MakeLineRuns(nullptr, nullptr, nullptr, &breaks);
    // The breaks are handled from the last to the first, because lines inserted at one break shift
    // the indices behind it but not those still to come.
    for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
        const int b = *it;
        TaoStdEarthLine& A = Items(b - 1);
        TaoStdEarthLine& C = Items(b);
        // A corner is a break whose two lines start at the very same vertex, compared by identity.
        // Lines that start apart have a real gap between them and are not joined.
        if (A.Count() == 0 || C.Count() == 0 || A.First() != C.First() || !A.Pnt() || !C.Pnt())
            continue;
        // The sign of the change of direction tells an outward corner from an inward one,
        // depending on the side of the edge. For LR() of 1, directions 0 on A and -pi/2 on C give
        // d = pi/2 and the corner is extended; for the other side the same d is an inward turn,
        // where the lines overlap and are trimmed later.
        const double d = nubNormShiftRadd(A.Pnt()->dSS - C.Pnt()->dSS);
        if (d == 0)
            continue;
        if (!((LR() == 1 && d > 0) || (LR() != 1 && d < 0)))
            continue;
        if (IsCalcBezier() && ExtendLinesBezier(b))
            continue;
        TPointX T;
        if (!CornerToePoint(A, C, T))
            continue;
        TMakePolyline shape, attach;
        // Sections with more than two points get a corner shape point by point, each pair of equal
        // index meeting at its own mitre, so that the bends between inner and outer end run on
        // around the corner. The surplus points of the longer section are left out. Shorter
        // sections need just the straight line from the corner to T.
        if (A.Count() > 2 && C.Count() > 2) {
            const double a = A.Pnt()->dSS, c = C.Pnt()->dSS;
            const int n = std::min(A.Count(), C.Count());
            for (int i = 0; i < n; ++i)
                shape.Points().push_back(CrossOfDirections(A.Items(i), C.Items(i), a, c));
            const auto& aa = A.AttachLine();
            const auto& ca = C.AttachLine();
            for (std::size_t i = 0; i < std::min(aa.size(), ca.size()); ++i)
                attach.Points().push_back(CrossOfDirections(aa[i], ca[i], a, c));
        } else {
            shape.Points().push_back(TPointX(A.First()->Vertex));
            shape.Points().push_back(T);
        }
        // Looks up whether a vertex already exists at T. If the outer end of A or C is that
        // vertex, the line already reaches the corner and needs no extra line beside it.
        TVertexItem* tv = nullptr;
        Vertex().TryGetXyz(T, tv);
        TAOExPoint* pa = A.Pnt();
        TAOExPoint* pc = C.Pnt();
        const bool aEnds = tv && A.Last() == tv;
        // Both new lines go in at b, the one for C first, so the order becomes A, the line with
        // A's point, the line with C's point, C. They have the same shape but different edge
        // points: the strip towards A thus keeps A's direction and the strip towards C keeps C's.
        if (!(tv && C.Last() == tv)) {
            TaoStdEarthLine& L = Insert(b);
            L.SetData(pc);
            L.SetLine(shape, &attach);
        }
        if (!aEnds) {
            TaoStdEarthLine& L = Insert(b);
            L.SetData(pa);
            L.SetLine(shape, &attach);
        }
    }
}

// --- runs ---

void TaoStdEarthArea::MakeLineRuns(std::vector<std::unique_ptr<TPolylineList>>* AFaces,
                                   std::vector<std::unique_ptr<TMakePolyline>>* AInLines,
                                   std::vector<std::unique_ptr<TMakePolyline>>* AOutLines,
                                   std::vector<int>* ABreaks) {
    // Each output is optional and is emptied first, so a caller may reuse its lists. A run is a
    // stretch of consecutive lines without a break, and the three run lists are filled in step:
    // entry r of each describes the same run.
    if (AFaces)
        AFaces->clear();
    if (AInLines)
        AInLines->clear();
    if (AOutLines)
        AOutLines->clear();
    if (ABreaks)
        ABreaks->clear();
    // The triangles are read from the lines' own face lists below, so the strips must be rebuilt
    // for the current lines before the walk. This replaces earlier face data.
    if (AFaces)
        MakeFaces();
    // The edge polylines are produced as a pair; asking for just one of them gives neither.
    const bool edges = AInLines && AOutLines;
    TPolylineList* RF = nullptr;
    TMakePolyline* RI = nullptr;
    TMakePolyline* RO = nullptr;
    bool open = false;
    bool wantNew = true;
    const auto addEnds = [&](const TaoStdEarthLine& L) {
        if (!edges || !open || L.Count() == 0)
            return;
        RI->Points().push_back(TPointX(L.First()->Vertex));
        RO->Points().push_back(TPointX(L.Last()->Vertex));
    };
    TaoStdEarthLine* P = nullptr;
    for (int i = 0; i < Count(); ++i) {
        TaoStdEarthLine* L = FLines[static_cast<std::size_t>(i)].get();
        // The index noted is that of the first line after the break, so the break lies between
        // lines i - 1 and i. The ends of the last line before it are added now, because the walk
        // adds a line's ends one step late.
        if (P && IsBreakBetween(P, L)) {
            if (ABreaks)
                ABreaks->push_back(i);
            if (open)
                addEnds(*P);
            open = false;
            wantNew = true;
        } else {
            if (wantNew) {
                wantNew = false;
                open = true;
                if (AFaces) {
                    AFaces->push_back(std::make_unique<TPolylineList>(true));
                    RF = AFaces->back().get();
                }
                if (edges) {
                    AInLines->push_back(std::make_unique<TMakePolyline>());
                    AOutLines->push_back(std::make_unique<TMakePolyline>());
                    RI = AInLines->back().get();
                    RO = AOutLines->back().get();
                    RI->Tag = RO->Tag = P ? i - 1 : i;
                }
            }
            if (P) {
                addEnds(*P);
                if (RF) {
                    TPolylineList tris(true);
                    P->Face().ToPolyLineList(tris, true, amt_Origin);
                    // The ends of P have just been added, so the last position in the inner edge
                    // is that of P. Used as the tag, it tells for a triangle which step along the
                    // run it came from.
                    const int pos = RI ? RI->Count() - 1 : 0;
                    for (int k = 0; k < tris.Count(); ++k) {
                        TMakePolyline& t = RF->Items(RF->Add());
                        t.Points() = tris.Items(k).Points();
                        t.Tag = pos;
                    }
                }
            }
        }
        P = L;
    }
    // The walk adds the ends of the previous line, so the last line of an open run is still due
    // here.
    if (open && P)
        addEnds(*P);
}

// --- moving line ends ---

void TaoStdEarthArea::RotateLinePoints(TVertexRow& AList, double dFrom, double dTo, const TVertexItem* AFirst,
                                       const TVertexItem* AEnd, TVertexItem* ANew) {
    // Swings the points about the line's first vertex from one direction to another. A point keeps
    // its distance along the old direction and its height, while a sideways offset is dropped.
    // With the first vertex at (0, 0), dFrom 0 and dTo pi/2, the point (3, 0, 5) becomes (0, 3,
    // 5). New vertices are put in the list instead of moving the old ones, because other lines and
    // faces may hold the same vertex.
    for (TVertexItem*& v : AList) {
        if (v == AFirst)
            continue;
        // The old end is recognised by identity or by its plan position within 1e-8, so an attach
        // line ending at the same place follows to the new end as well.
        if (v == AEnd || (AEnd && Sq2D(v->Vertex, AEnd->Vertex) < 1e-16)) {
            v = ANew;
            continue;
        }
        double u = 0, w = 0, x = 0, y = 0;
        nubXY2Lcld(0, AFirst->Vertex.x, AFirst->Vertex.y, dFrom, v->Vertex.x, v->Vertex.y, &u, &w);
        nubXY2Gbld(0, AFirst->Vertex.x, AFirst->Vertex.y, dTo, u, 0, &x, &y);
        v = Vertex().AddPoint(x, y, v->Vertex.z);
    }
}

// Gives a line a new outer end while its first vertex stays fixed. A two-point line just takes the
// new vertex, and a line of a single vertex is left alone. A longer line is turned towards the new
// end, with its inner points keeping their distances from the start; the line is not stretched to
// scale.
void TaoStdEarthArea::MoveLineEnd(TaoStdEarthLine& ALine, const TPointX& APnt) {
    TVertexItem* W = Vertex().AddPoint(APnt);
    if (ALine.Count() == 0)
        return;
    auto& V = ALine.MutableVertices();
    if (V.size() <= 2) {
        for (std::size_t i = 1; i < V.size(); ++i)
            V[i] = W;
        return;
    }
    // The old first and last vertices are kept apart from the list, since the rotation overwrites
    // the entries while still needing both for comparison. The attach line is turned by the same
    // angle so that it stays over its section.
    TVertexItem* F = V.front();
    TVertexItem* E = V.back();
    double dFrom = 0, dTo = 0, dist = 0;
    nubDirectiond(0, F->Vertex.x, F->Vertex.y, E->Vertex.x, E->Vertex.y, &dFrom, &dist);
    nubDirectiond(0, F->Vertex.x, F->Vertex.y, W->Vertex.x, W->Vertex.y, &dTo, &dist);
    if (ALine.HasAttach())
        RotateLinePoints(ALine.MutableAttachLine(), dFrom, dTo, F, E, W);
    RotateLinePoints(V, dFrom, dTo, F, E, W);
}

// --- space trim ---

void TaoStdEarthArea::TrimLines3D() {
    std::vector<std::unique_ptr<TPolylineList>> faces;
    std::vector<std::unique_ptr<TMakePolyline>> ins, outs;
    std::vector<int> breaks;
    // The runs are rebuilt here because the corner step may have inserted lines, and this call
    // also refreshes the faces that the space clip works on.
    MakeLineRuns(&faces, &ins, &outs, &breaks);
    TAOClipInter3D clip;
    for (std::size_t r = 0; r < faces.size(); ++r) {
        const int k = clip.AddTin(*ins[r], *outs[r], *faces[r]);
        const int s = static_cast<int>(ins[r]->Tag);
        clip.Items(k).SetAreaidx(s, s + ins[r]->Count() - 1);
    }
    clip.Calc();
    // Moves a line's outer end to p, leaving its other vertices. A line switched off through
    // FIsDisablePnt is not an edge carrier for the next step: TrimLines2D ends its run there.
    const auto endAt = [&](int k, const TPointX& p, bool off) {
        if (k < 0 || k >= Count() || Items(k).Count() == 0)
            return;
        TaoStdEarthLine& L = Items(k);
        L.MutableVertices().back() = Vertex().AddPoint(p);
        L.FIsDisablePnt = off;
    };
    for (int f = clip.Count() - 1; f >= 0; --f) {
        const TAOClipTinData& d = clip.Items(f);
        const TAOxPntList& pl = d.xPntList();
        const int s = d.StIdx(), e = d.EdIdx();
        // A crossing that closes both the beginning and the end of a run means that nothing of its
        // outer edge is left. The lines of the run are gathered at one point and switched off, and
        // the run's other crossings no longer matter.
        const TAOxPntData* whole = nullptr;
        for (int i = 0; i < pl.Count() && !whole; ++i)
            if (pl.Items(i).FIsTogetBegin && pl.Items(i).FIsTogetEnd)
                whole = &pl.Items(i);
        if (whole) {
            for (int k = s; k <= e; ++k)
                endAt(k, whole->FTogetPnt, true);
            continue;
        }
        for (int i = pl.Count() - 1; i >= 0; --i) {
            const TAOxPntData& p = pl.Items(i);
            if (p.FIsTogetEnd) {
                const int b = s + p.FvIdx + 1 + (p.FvPos == 1 ? 1 : 0);
                for (int k = b; k <= e; ++k)
                    endAt(k, p.FxPnt, k != b);
            }
            if (p.FIsTogetBegin) {
                const int c = s + p.FvIdx;
                for (int k = s; k <= c; ++k)
                    endAt(k, p.FxPnt, k != c);
            }
        }
    }
}

// --- plan trim ---

void TaoStdEarthArea::InterpolateSection(const TSection& APrev, const TSection& ANext, double dLen,
                                         const TPointX& APnt, const TPointX& AEndPnt, TMakePolyline& ALine,
                                         TMakePolyline& AAttachLine) {
    ALine.Clear();
    AAttachLine.Clear();
    // A section with bends is blended between its two neighbours by equal index, up to the shorter
    // of the two. With two points or fewer on either side a straight line from the edge point to
    // the crossing says as much, and the attach line stays empty.
    const int n = std::min(APrev.Line.Count(), ANext.Line.Count());
    if (n > 2) {
        const TPointX& a = APrev.Line.Points()[0];
        const TPointX& b = ANext.Line.Points()[0];
        const double d = std::hypot(a.dX - b.dX, a.dY - b.dY);
        // The length is snapped to the ends of the segment within 1e-6 and held inside it. With d
        // = 10, a length of 9.9999995 becomes 10, and a tiny or negative one becomes 0.
        if (dLen < 1e-6)
            dLen = 0;
        if (d < dLen + 1e-6)
            dLen = d;
        for (int i = 0; i < n; ++i)
            ALine.Points().push_back(aoInterPointLimit(0, d, dLen,
                                                       APrev.Line.Points()[static_cast<std::size_t>(i)],
                                                       ANext.Line.Points()[static_cast<std::size_t>(i)]));
        const int m = std::min(APrev.Attach.Count(), ANext.Attach.Count());
        for (int i = 0; i < m; ++i)
            AAttachLine.Points().push_back(
                aoInterPointLimit(0, d, dLen, APrev.Attach.Points()[static_cast<std::size_t>(i)],
                                  ANext.Attach.Points()[static_cast<std::size_t>(i)]));
        return;
    }
    ALine.Points() = {APnt, AEndPnt};
}

// Makes the line that ends at a plan crossing, on one of its two sides (se), and returns it, or
// null when the segment is out of range. ALines and ASections are the state before trimming, so k
// is an index into that state and the blended section comes from shapes that earlier crossings
// have not altered.
TaoStdEarthLine* TaoStdEarthArea::InsertLineAtCross(const std::vector<TaoStdEarthLine*>& ALines,
                                                    const std::vector<TSection>& ASections,
                                                    const T2dXPntData& AData, int AStart, int se) {
    const int k = AStart + AData.idx(se);
    if (k < 0 || k + 1 >= static_cast<int>(ALines.size()))
        return nullptr;
    TaoStdEarthLine* A = ALines[static_cast<std::size_t>(k)];
    TaoStdEarthLine* B = ALines[static_cast<std::size_t>(k + 1)];
    const TPointX x = AData.PntX();
    TaoStdEarthLine* line = nullptr;
    TAOExPoint* np = nullptr;
    // Three outcomes are told apart: -1 with a point means a new edge point inside the segment, 1
    // means that the crossing falls on B's point, and anything else that it falls on A's. In the
    // last two cases the existing line is used, which avoids two lines on one edge point. Without
    // edge points r is 0 and A is taken.
    const int r = A->Pnt() && B->Pnt() ? A->Pnt()->MakeDivPoint(*B->Pnt(), AData.Len(se), 1e-6, np) : 0;
    if (r == -1 && np) {
        TMakePolyline l, at;
        InterpolateSection(ASections[static_cast<std::size_t>(k)], ASections[static_cast<std::size_t>(k + 1)],
                           AData.Len(se), np->PntX(), x, l, at);
        // The index comes from the old list but is applied to the current one. This holds because
        // the crossings are handled from the back, so lines inserted so far lie behind position k.
        line = &Insert(k + 1);
        line->SetDataDmy(np);
        line->SetLine(l, &at);
    } else {
        line = r == 1 ? B : A;
    }
    // The blended section need not end exactly at the crossing, so its end is put there. Both
    // sides of the crossing go through this and so end at the same point.
    MoveLineEnd(*line, x);
    return line;
}

TaoStdEarthLine* TaoStdEarthArea::InsertLineAtRound(const std::vector<TaoStdEarthLine*>& ALines,
                                                    const std::vector<TSection>& ASections,
                                                    const T2dXPntData& AData, const T2dXRoundData& ARound,
                                                    int AStart, int se) {
    // The index here names the upper line of its segment, so the blending end lies between lines k
    // - 1 and k. In InsertLineAtCross it names the lower one, which is why the bounds and the
    // insert position differ.
    const int k = AStart + ARound.idx;
    if (k < 1 || k >= static_cast<int>(ALines.size()))
        return nullptr;
    TaoStdEarthLine* A = ALines[static_cast<std::size_t>(k - 1)];
    TaoStdEarthLine* B = ALines[static_cast<std::size_t>(k)];
    TaoStdEarthLine* line = nullptr;
    TAOExPoint* np = nullptr;
    const int r = A->Pnt() && B->Pnt() ? A->Pnt()->MakeDivPoint(*B->Pnt(), ARound.xLen, 1e-6, np) : 0;
    if (r == -1 && np) {
        TMakePolyline l, at;
        InterpolateSection(ASections[static_cast<std::size_t>(k - 1)], ASections[static_cast<std::size_t>(k)],
                           ARound.xLen, np->PntX(), ARound.xPnt, l, at);
        line = &Insert(k);
        line->SetDataDmy(np);
        line->SetLine(l, &at);
    } else {
        // On an edge point: that point's own line carries the blending end.
        line = r == 1 ? B : A;
    }
    MoveLineEnd(*line, ARound.xPnt);
    // The outer ends between the crossing and the blending end keep their
    // plan positions and take heights on the grade between the two.
    const auto blend = [&](int m, TPointX& prev, double& x) {
        TaoStdEarthLine* L = ALines[static_cast<std::size_t>(AStart + m)];
        if (L->Count() == 0)
            return;
        TPointX q(L->Last()->Vertex);
        double z = 0;
        // The height comes from the previous blended point and the running value x, both carried
        // from line to line, so the lines must be visited in order away from the crossing.
        AData.CalcRoundHeight(se, prev, q, x, z);
        q.dZ = z;
        MoveLineEnd(*L, q);
        prev = q;
    };
    TPointX prev = AData.PntX();
    double x = 0;
    if (se == 1) {
        for (int m = AData.idx(1) + 1; m <= ARound.idx - 1; ++m)
            blend(m, prev, x);
    } else {
        for (int m = AData.idx(0); m >= ARound.idx; --m)
            blend(m, prev, x);
    }
    return line;
}

void TaoStdEarthArea::TrimLines2D() {
    struct TRun {
        TMakePolyline In, Out;
        int Start = 0;
    };
    // A run here is a stretch of lines that the space trim left switched on. A break between
    // earths or corners does not end it; such breaks are noted by line index and handed to the
    // clip along with the edges.
    std::vector<TRun> runs;
    std::vector<int> breaks;
    TaoStdEarthLine* prev = nullptr;
    bool open = false;
    for (int i = 0; i < Count(); ++i) {
        TaoStdEarthLine& L = Items(i);
        if (L.FIsDisablePnt) {
            open = false;
            prev = nullptr;
            continue;
        }
        if (!open) {
            runs.emplace_back();
            runs.back().Start = i;
            open = true;
        } else if (IsBreakBetween(prev, &L)) {
            breaks.push_back(i);
        }
        if (L.Count() > 0) {
            runs.back().In.Points().push_back(TPointX(L.First()->Vertex));
            runs.back().Out.Points().push_back(TPointX(L.Last()->Vertex));
        }
        prev = &L;
    }
    TAOClipInter2D clip;
    clip.SetHeightMode(Fmk == 0 ? ihmHi : ihmLow);
    // A picture of the lines before any insertion: the pointers stay good because the lines live
    // on the heap, and the sections are copies of the positions, so moved ends do not change what
    // later blends read.
    std::vector<TaoStdEarthLine*> lines;
    std::vector<TSection> sections(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i) {
        lines.push_back(&Items(i));
        ToPoly(Items(i).Vertices(), sections[static_cast<std::size_t>(i)].Line);
        ToPoly(Items(i).AttachLine(), sections[static_cast<std::size_t>(i)].Attach);
    }
    // Runs, and the crossings within a run, are taken from last to first. Insertions then affect
    // indices behind the place being worked on, and the old indices remain valid for what is still
    // to come.
    for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
        if (!clip.Calc(r->In, r->Out, breaks))
            continue;
        const int a = r->Start;
        T2dXPntList& xl = clip.xPntList();
        for (int c = xl.Count() - 1; c >= 0; --c) {
            const T2dXPntData& C = xl.Items(c);
            // The same order from back to front holds within a crossing: blending end of side 1,
            // crossing of side 1, crossing of side 0, blending end of side 0. Changing it would
            // make the insert positions refer to shifted lines.
            if (C.Data(1).idx >= 0)
                InsertLineAtRound(lines, sections, C, C.Data(1), a, 1);
            InsertLineAtCross(lines, sections, C, a, 1);
            std::vector<TaoStdEarthLine*> loop;
            for (int k = a + C.idx(0) + 1; k <= a + C.idx(1) && k < static_cast<int>(lines.size()); ++k) {
                lines[static_cast<std::size_t>(k)]->FIsDisablePnt = true;
                loop.push_back(lines[static_cast<std::size_t>(k)]);
            }
            InsertLineAtCross(lines, sections, C, a, 0);
            if (C.Data(0).idx >= 0)
                InsertLineAtRound(lines, sections, C, C.Data(0), a, 0);
            for (TaoStdEarthLine* L : loop)
                MoveLineEnd(*L, C.PntX());
        }
    }
}

// --- faces ---

void TaoStdEarthArea::AddFaceTriangle(TVertexItem* P, TVertexItem* Q, TVertexItem* R,
                                      TaoStdEarthLineFace& AFace) const {
    // Adds a triangle unless it is degenerate, so a caller may pass repeated vertices freely.
    // MakeFaceStrip depends on this where one line has fewer points than the other.
    if (!P || !Q || !R)
        return;
    const auto same = [](const dVertex& a, const dVertex& b) {
        const double dx = a.x - b.x, dy = a.y - b.y;
        // An unknown height counts as equal, leaving the plan position to decide whether two
        // corners coincide.
        const double dz = std::isnan(a.z) || std::isnan(b.z) ? 0.0 : a.z - b.z;
        return dx * dx + dy * dy + dz * dz < 1e-16;
    };
    const dVertex &p = P->Vertex, &q = Q->Vertex, &r = R->Vertex;
    if (same(p, q) || same(q, r) || same(p, r))
        return;
    const double ax = p.x - q.x, ay = p.y - q.y, az = p.z - q.z;
    const double bx = r.x - q.x, by = r.y - q.y, bz = r.z - q.z;
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    // The length of the cross product is twice the area, so triangles below an area of 1e-7 are
    // dropped. The negated form also drops a triangle whose product is NaN because a corner has no
    // height.
    if (!(std::sqrt(cx * cx + cy * cy + cz * cz) >= 2 * 1e-7))
        return;
    // The order of the corners is swapped for the other side of the edge, since the strip between
    // the lines is then seen mirrored and would otherwise turn the other way.
    if (LR() == 0)
        AFace.AddTin(P, Q, R);
    else
        AFace.AddTin(P, R, Q);
}

// Fills the strip between two neighbouring lines into the face list of the first. The result is 0
// when the strip was made, 1 when A is too short and 2 when B is; MakeFaces uses the difference to
// choose the line to go on from.
int TaoStdEarthArea::MakeFaceStrip(std::span<TVertexItem* const> A, std::span<TVertexItem* const> B,
                                   TaoStdFaceList& LA, TaoStdFaceList& LB) {
    if (A.size() < 2)
        return 1;
    if (B.size() < 2)
        return 2;
    // The first strip made from LA links the two owners as neighbours. MakeFaces clears the links
    // beforehand, and ChkTinEnabledAttach and ChkTinEarthLine read them later.
    if (!LA.FNext) {
        LA.FNext = LB.Owner();
        LB.FPrev = LA.Owner();
    }
    // One face is made for each step of the longer line, with up to two triangles. The shorter
    // line stays at its last vertex when it runs out, giving a fan. With four points on A and two
    // on B the steps give A0 B0 A1 and B0 B1 A1, then A1 B1 A2, then A2 B1 A3; the triangles with
    // B1 twice are dropped.
    const std::size_t n = std::max(A.size(), B.size());
    std::size_t a = 0, b = 0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        TaoStdEarthLineFace& f = LA.Add();
        if (k < A.size())
            a = k;
        if (k < B.size())
            b = k;
        TVertexItem* a0 = A[a];
        TVertexItem* a1 = a + 1 < A.size() ? A[a + 1] : A[a];
        TVertexItem* b0 = B[b];
        TVertexItem* b1 = b + 1 < B.size() ? B[b + 1] : B[b];
        AddFaceTriangle(a0, b0, a1, f);
        AddFaceTriangle(b0, b1, a1, f);
    }
    return 0;
}

void TaoStdEarthArea::MakeFaces() {
    // A line's face list holds the strip towards the next usable line, so the last line has none
    // of its own. The neighbour links are reset together with the faces, because MakeFaceStrip
    // sets a link only where none exists.
    ClearFaceData();
    for (auto& l : FLines) {
        l->Face().FPrev = l->Face().FNext = nullptr;
        if (TaoStdFaceList* a = l->AttachFaceIfAny())
            a->FPrev = a->FNext = nullptr;
    }
    TaoStdEarthLine* P = nullptr;
    for (auto& up : FLines) {
        TaoStdEarthLine* C = up.get();
        if (!P) {
            P = C;
            continue;
        }
        const int r = MakeFaceStrip(P->Vertices(), C->Vertices(), P->Face(), C->Face());
        if (r == 0) {
            // Lines without attach sides make no attach strip (and keep none).
            if (P->HasAttach() && C->HasAttach()) {
                TaoStdFaceList& a = P->MutableAttachFace();
                MakeFaceStrip(P->AttachLine(), C->AttachLine(), a, C->MutableAttachFace());
                a.CopyOriginToClipData();
            }
            P = C;
        } else if (r == 1) {
            // The short previous line gives way to the current one; a short
            // current line keeps the previous one for the next pair.
            P = C;
        }
    }
}

// --- plan clip ---

namespace {

// The clipper of the origin triangles' pieces with its working lists, one a
// thread and kept from face to face (the lists, index and worker keep their
// blocks); a face clipped while the thread's one is busy takes a fresh one.
struct TFaceClipper {
    TCMClip2DPolyTin Clip{true};
    TaoStdEarthLineFace::TClipPieces2D Pieces;
    // The origin outlines of a cut face, and for the one-call form the
    // groups (not owning) with their pieces.
    std::vector<TMakePolyline> Origins;
    std::vector<std::unique_ptr<TPolylineList>> Groups;
    std::deque<TMakePolyline> Polys;
    std::vector<TPolylineList*> Lists;
    bool Busy = false;
};

// The thread's face clipper, or AOwn's when that one is busy; marked busy
// until the holder goes.
class TFaceClipperHold {
public:
    TFaceClipperHold() {
        thread_local TFaceClipper shared;
        // An own clipper is made just when the thread's one is in use further up the same call
        // chain. Otherwise FOwn stays null and the shared one goes back to the thread with its
        // blocks.
        FClipper = shared.Busy ? (FOwn = std::make_unique<TFaceClipper>()).get() : &shared;
        FClipper->Busy = true;
    }
    ~TFaceClipperHold() {
        // The pieces go with the call; the lists keep their blocks.
        FClipper->Clip.TinList().Clear();
        FClipper->Busy = false;
    }
    TFaceClipperHold(const TFaceClipperHold&) = delete;
    TFaceClipperHold& operator=(const TFaceClipperHold&) = delete;
    TFaceClipper& operator*() const { return *FClipper; }

private:
    std::unique_ptr<TFaceClipper> FOwn;
    TFaceClipper* FClipper;
};

// The origin outlines of a face whose pieces are placed among two or more
// of them (a cut face), refilled in place as ToPolyLine fills them; none
// otherwise.
void FillOrigins(const TaoStdEarthLineFace& AFace, std::vector<TMakePolyline>& AOrigins, std::size_t& AUsed) {
    const TaoVertexListList& origin = AFace.AddrOrigin();
    AUsed = AFace.IsCuttingFace() && origin.Count() > 1 ? static_cast<std::size_t>(origin.Count()) : 0;
    // The list grows but is not shrunk, so entries past AUsed may still hold the outlines of an
    // earlier face. Readers must keep to the origin count of the present face, as PieceGroup does.
    if (AOrigins.size() < AUsed)
        AOrigins.resize(AUsed);
    for (std::size_t i = 0; i < AUsed; ++i) {
        const TaoVertexList& o = origin[static_cast<int>(i)];
        std::vector<TPointX>& pts = AOrigins[i].Points();
        pts.clear();
        for (int k = 0; k < o.Count(); ++k)
            pts.push_back(o.GetPoints(k));
    }
}

// The origin that piece k (APiece, the points of the face's clip loop k)
// goes with: in turn on a face that is not cut, else the origin holding its
// centroid, or the most of its points.
int PieceGroup(const TaoStdEarthLineFace& AFace, int k, const TMakePolyline& APiece,
               const std::vector<TMakePolyline>& AOrigins) {
    // Needs at least one origin, which the callers check before asking. On a face that is not cut,
    // surplus pieces go to the last origin: with two origins, pieces 0, 1, 2 get groups 0, 1, 1.
    const int n = AFace.AddrOrigin().Count();
    if (!AFace.IsCuttingFace())
        return std::min(k, n - 1);
    if (n <= 1)
        return 0;
    TPointX c;
    int found = -1;
    if (APiece.Centroid(c))
        for (int i = 0; i < n && found < 0; ++i)
            if (AOrigins[static_cast<std::size_t>(i)].PtInPolygon(c))
                found = i;
    if (found < 0) {
        // Reached when the centroid cannot be had or lies in no origin, as with a bent piece or
        // one on a border. The origin holding the most points wins, the first one on a tie, and
        // origin 0 when none holds any.
        int best = 0, most = 0;
        for (int i = 0; i < n; ++i) {
            int m = 0;
            for (const TPointX& p : APiece.Points())
                m += AOrigins[static_cast<std::size_t>(i)].PtInPolygon(p) ? 1 : 0;
            if (m > most) {
                most = m;
                best = i;
            }
        }
        found = best;
    }
    return found;
}

} // namespace

void TaoStdEarthLineFace::BeginMakeClipList2D() {
    FClip2DTin.reset();
    const TaoVertexListList& origin = AddrOrigin();
    const TaoVertexListList& set = ClipData();
    // Without pieces the clip takes nothing from the lists (and leaves the
    // face's loops empty): none are made.
    if (set.Count() == 0 || origin.Count() == 0)
        return;
    FClip2DTin = std::make_unique<std::vector<std::unique_ptr<TPolylineList>>>();
    FClip2DTin->reserve(static_cast<std::size_t>(origin.Count()));
    for (int i = 0; i < origin.Count(); ++i)
        FClip2DTin->push_back(std::make_unique<TPolylineList>(true));
    const TFaceClipperHold fc;
    std::size_t used = 0;
    FillOrigins(*this, (*fc).Origins, used);
    for (int k = 0; k < set.Count(); ++k) {
        TMakePolyline piece;
        set[k].ToPolyLine(piece);
        TPolylineList& dst =
            *(*FClip2DTin)[static_cast<std::size_t>(PieceGroup(*this, k, piece, (*fc).Origins))];
        // The piece was built for this purpose, so its points are handed over by swapping instead
        // of being copied again. The pieces form a list apart from the face's own loops.
        dst.Items(dst.Add()).Points().swap(piece.Points());
    }
}

void TaoStdEarthLineFace::MakeClipList2D(TDicVertexList& AVertex, const TPolylineList& AOuter,
                                         const TPolylineList& AInter, bool bClip) {
    // The work is cut in two: the first step is const on the face and the dictionary and gives
    // rounded points, and the second enters them into both. Only the second needs sole use of the
    // dictionary.
    TClipPieces2D pieces;
    ClipPieces2D(AVertex, AOuter, AInter, bClip, pieces);
    TakeClipPieces2D(AVertex, pieces);
}

void TaoStdEarthLineFace::ClipPieces2D(const TDicVertexList& AVertex, const TPolylineList& AOuter,
                                       const TPolylineList& AInter, bool bClip,
                                       TClipPieces2D& APieces) const {
    // Checked before the call below, because its argument would otherwise build an outline index
    // for a face with nothing to clip.
    if (ClipData().Count() == 0) {
        APieces.Keys.clear();
        APieces.Ends.clear();
        return;
    }
    ClipPieces2D(AVertex, AOuter, TClipOutlineIndex(AOuter), AInter, bClip, APieces);
}

namespace {

// The pieces of the face's origins AGroups[0 .. ACount) (each origin's
// pieces of the begin step) clipped by the outlines.
void ClipGroups(const TaoStdEarthLineFace& AFace, TFaceClipper& AClipper, const TDicVertexList& AVertex,
                const TPolylineList& AOuter, const TClipOutlineIndex& AIndex, const TPolylineList& AInter,
                bool bClip, TPolylineList* const* AGroups, int ACount,
                TaoStdEarthLineFace::TClipPieces2D& APieces) {
    // The points are gathered in the kept lists and copied out once.
    TaoStdEarthLineFace::TClipPieces2D& out = AClipper.Pieces;
    out.Keys.clear();
    out.Ends.clear();
    const TaoVertexListList& origin = AFace.AddrOrigin();
    // Gathers one result piece as rounded keys. A piece with a clearly negative area is read
    // backwards, so that the loops come out with one sense of turning whatever the clip returned.
    auto take = [&](const TMakePolyline& p) {
        const std::vector<TPointX>& pts = p.Points();
        if (p.MensekiRaw() < -1e-8)
            for (auto it = pts.rbegin(); it != pts.rend(); ++it)
                out.Keys.push_back(AVertex.XyzRound(*it));
        else
            for (const TPointX& q : pts)
                out.Keys.push_back(AVertex.XyzRound(q));
        // Ends holds running totals, not lengths: pieces of 3 and 4 points give 3 and 7, and a
        // piece starts where the one before it ends.
        out.Ends.push_back(out.Keys.size());
    };
    TMakePolyline tri;
    for (int i = 0; i < origin.Count() && i < ACount; ++i) {
        TPolylineList& pieces = *AGroups[i];
        // Pieces far from every outline: the clip would keep them whole and
        // in order (or drop them all when keeping the inside), taken here
        // without it.
        if (AIndex.FarFromAll(pieces)) {
            if (!bClip)
                for (const TMakePolyline* p : pieces.List())
                    if (p)
                        take(*p);
            continue;
        }
        // The clip also gets the outline of the origin triangle that these pieces came from. This
        // is why the pieces are grouped by origin and clipped one group at a time.
        origin[i].ToPolyLine(tri);
        TCMClip2DPolyTin& clip = AClipper.Clip;
        clip.SetKeta(12);
        clip.SetIsClipOut(bClip);
        clip.SetIsDivTri(false);
        clip.SetChkInValid(true);
        clip.Calc(pieces, AOuter, &AInter, true, &tri);
        TPolylineList& got = clip.TinList();
        for (int k = 0; k < got.Count(); ++k)
            take(got.Items(k));
        got.Clear();
    }
    // Copying at the end gives the caller lists filled in one go, while the thread's lists keep
    // their room for the next face.
    APieces.Keys.assign(out.Keys.begin(), out.Keys.end());
    APieces.Ends.assign(out.Ends.begin(), out.Ends.end());
}

} // namespace

void TaoStdEarthLineFace::ClipPieces2D(const TDicVertexList& AVertex, const TPolylineList& AOuter,
                                       const TClipOutlineIndex& AIndex, const TPolylineList& AInter,
                                       bool bClip, TClipPieces2D& APieces) const {
    APieces.Keys.clear();
    APieces.Ends.clear();
    if (ClipData().Count() == 0)
        return;
    const TFaceClipperHold fc;
    std::vector<TPolylineList*>& lists = (*fc).Lists;
    lists.clear();
    for (const auto& g : Clip2DPieces())
        lists.push_back(g.get());
    ClipGroups(*this, *fc, AVertex, AOuter, AIndex, AInter, bClip, lists.data(),
               static_cast<int>(lists.size()), APieces);
}

// Does the begin step and the clip together, without leaving begin pieces on the face; old ones
// are discarded first. The result is gathered as in ClipPieces2D and still has to be taken by
// TakeClipPieces2D or its two halves.
void TaoStdEarthLineFace::ClipPieces2DInOne(const TDicVertexList& AVertex, const TPolylineList& AOuter,
                                            const TClipOutlineIndex& AIndex, const TPolylineList& AInter,
                                            bool bClip, TClipPieces2D& APieces) {
    FClip2DTin.reset();
    APieces.Keys.clear();
    APieces.Ends.clear();
    const TaoVertexListList& origin = AddrOrigin();
    const TaoVertexListList& set = ClipData();
    if (set.Count() == 0 || origin.Count() == 0)
        return;
    const TFaceClipperHold hold;
    TFaceClipper& fc = *hold;
    std::size_t used = 0;
    FillOrigins(*this, fc.Origins, used);
    while (fc.Groups.size() < static_cast<std::size_t>(origin.Count()))
        fc.Groups.push_back(std::make_unique<TPolylineList>(false));
    fc.Lists.clear();
    for (int i = 0; i < origin.Count(); ++i) {
        fc.Groups[static_cast<std::size_t>(i)]->Clear();
        fc.Lists.push_back(fc.Groups[static_cast<std::size_t>(i)].get());
    }
    // The begin step's pieces, in polylines kept for the next face.
    while (fc.Polys.size() < static_cast<std::size_t>(set.Count()))
        fc.Polys.emplace_back();
    for (int k = 0; k < set.Count(); ++k) {
        TMakePolyline& piece = fc.Polys[static_cast<std::size_t>(k)];
        piece.Tag = 0;
        std::vector<TPointX>& pts = piece.Points();
        pts.clear();
        const TaoVertexList& loop = set[k];
        for (int v = 0; v < loop.Count(); ++v)
            pts.push_back(loop.GetPoints(v));
        // The group stores the address of the piece and does not own it. The polylines were grown
        // to the needed number above, and a deque does not move its elements when it grows at the
        // end, so the addresses hold through the clip.
        fc.Lists[static_cast<std::size_t>(PieceGroup(*this, k, piece, fc.Origins))]->Add_NoCopy(&piece);
    }
    ClipGroups(*this, fc, AVertex, AOuter, AIndex, AInter, bClip, fc.Lists.data(), origin.Count(), APieces);
}

void TaoStdEarthLineFace::TakeClipPieces2D(TDicVertexList& AVertex, const TClipPieces2D& APieces) {
    thread_local std::vector<TPendingPoint2D> pending;
    // Known vertices are filled in first and the missing ones entered after. The pending list is
    // emptied at the end because its entries point into this face's loops, which may change before
    // the thread's next call.
    TakeKnownClipPieces2D(AVertex, APieces, pending);
    EnterClipPieces2D(AVertex, pending);
    pending.clear();
}

namespace {

// A point of a piece as the dictionary will give it: a vertex it holds,
// or (null) one entered for the key later. Two are the same vertex when
// they are the same held vertex or have the same key.
struct TPieceVertex {
    TVertexItem* Held;
    const TPointX* Key;
    int Pending; // its entry in the pending points, when not held
};

bool SameVertex(const TPieceVertex& a, const TPieceVertex& b) {
    // A held vertex equals only the same vertex. A point not held yet is compared by the bytes of
    // its rounded key, and a held and a pending point are different because the key of the latter
    // was not found.
    if (a.Held || b.Held)
        return a.Held == b.Held;
    return std::memcmp(a.Key, b.Key, sizeof(TPointX)) == 0;
}

// Any vertex twice among the n of ALoop.
bool AnyTwice(const TPieceVertex* ALoop, std::size_t n) {
    // Comparing pairs costs at most 120 tests for 16 points and needs no memory. Longer loops are
    // sorted instead.
    if (n <= 16) {
        // Short loops (the clip's triangles and small pieces) without a sort.
        for (std::size_t i = 1; i < n; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (SameVertex(ALoop[i], ALoop[j]))
                    return true;
        return false;
    }
    std::vector<TPieceVertex> sorted(ALoop, ALoop + n);
    // The order has no geometric meaning; it just has to bring equal vertices side by side. Held
    // ones come first by address, the rest follow by key bytes, in agreement with SameVertex.
    std::sort(sorted.begin(), sorted.end(), [](const TPieceVertex& a, const TPieceVertex& b) {
        if ((a.Held != nullptr) != (b.Held != nullptr))
            return a.Held != nullptr;
        if (a.Held)
            return std::less<const TVertexItem*>()(a.Held, b.Held);
        return std::memcmp(a.Key, b.Key, sizeof(TPointX)) < 0;
    });
    for (std::size_t i = 1; i < n; ++i)
        if (SameVertex(sorted[i - 1], sorted[i]))
            return true;
    return false;
}

} // namespace

// Rebuilds the face's loops from the clipped pieces without changing the dictionary. Points it
// does not hold are listed in APending with the place where they belong. Until EnterClipPieces2D
// has run, the loops contain null vertices at those places and must not be read, nor may the loops
// be moved or freed.
void TaoStdEarthLineFace::TakeKnownClipPieces2D(const TDicVertexList& AVertex, const TClipPieces2D& APieces,
                                                std::vector<TPendingPoint2D>& APending) {
    APending.clear();
    // Asked before the removal count and the stage lists change, while the face is still in the
    // state the pieces were cut from.
    const bool empty = ClipData().Count() == 0;
    ++FIsRemove;
    MakeStageLists();
    if (empty)
        return;
    // Each piece as the dictionary's loop of it: a point the same as the
    // one before is left out, and so is a last one the same as the first;
    // the loop holds with more than two vertices, none twice. The loops
    // that hold are kept one after another in loops, each ending at its
    // entry of ends.
    thread_local std::vector<TPieceVertex> loops;
    thread_local std::vector<std::size_t> ends;
    loops.clear();
    ends.clear();
    // The dictionary is asked through a vertex at the key's position.
    TVertexItem probe;
    std::size_t begin = 0;
    for (const std::size_t end : APieces.Ends) {
        const std::size_t first = loops.size();
        for (std::size_t i = begin; i < end; ++i) {
            const TPointX& key = APieces.Keys[i];
            probe.Vertex = {key.dX, key.dY, key.dZ};
            TPieceVertex v{nullptr, &key, -1};
            AVertex.TryGetVertex(&probe, v.Held);
            if (!v.Held) {
                // A missing point gets its own entry even if the same key came before. Entries of
                // points that are dropped below remain without a loop, so they are still entered
                // into the dictionary but written nowhere.
                v.Pending = static_cast<int>(APending.size());
                APending.push_back({key, nullptr, 0});
            }
            if (loops.size() == first || !SameVertex(loops.back(), v))
                loops.push_back(v);
        }
        begin = end;
        // Takes off a closing point equal to the first. The keys A B B C A thus give the loop A B
        // C, while A B A shrinks to A B and is discarded below for having too few vertices.
        if (loops.size() - first > 1 && SameVertex(loops[first], loops.back()))
            loops.pop_back();
        const std::size_t n = loops.size() - first;
        if (n > 2 && !AnyTwice(loops.data() + first, n))
            ends.push_back(loops.size());
        else
            loops.resize(first);
    }
    TaoVertexListList& dst = FRemoveData.Get();
    // Each loop's vertices, the points not held yet left as holes.
    auto fill = [&](TaoVertexList& ALoop, std::size_t AFrom, std::size_t ATo) {
        ALoop.Reserve(static_cast<int>(ATo - AFrom));
        for (std::size_t i = AFrom; i < ATo; ++i) {
            const TPieceVertex& v = loops[i];
            if (v.Pending >= 0) {
                // The entry remembers the loop object and the position, so each loop must already
                // be at its final address when it is filled.
                APending[static_cast<std::size_t>(v.Pending)].Loop = &ALoop;
                APending[static_cast<std::size_t>(v.Pending)].Index = ALoop.Count();
            }
            ALoop.AddItem(v.Held);
        }
    };
    // A list without loops (as every face's first clip finds it) takes its
    // loops in one block instead of one heap block each.
    if (dst.OwnsObjects() && dst.Count() == 0) {
        if (ends.empty())
            return;
        TaoVertexList* block = dst.AddBlock(static_cast<int>(ends.size()));
        std::size_t from = 0;
        for (std::size_t k = 0; k < ends.size(); ++k) {
            fill(block[k], from, ends[k]);
            from = ends[k];
        }
        return;
    }
    // The list's old loops are refilled in order where they can be (an
    // owned loop that owns no vertices is, emptied, as a new one): their
    // blocks, often made on another thread, are kept instead of freed and
    // allocated again.
    const bool reuse = dst.OwnsObjects();
    if (!reuse)
        dst.Clear();
    int kept = 0;
    std::size_t from = 0;
    for (const std::size_t to : ends) {
        const bool inPlace = reuse && kept < dst.Count() && !dst.Items(kept).OwnsObjects();
        if (inPlace) {
            TaoVertexList& loop = dst.Items(kept);
            loop.Clear();
            // A reused loop is put back to the state of a new one. A mark left from the earlier
            // contents would make the enabling passes skip it as already reached.
            loop.IsEnabled = false;
            loop.Attr = 0;
            fill(loop, from, to);
        } else {
            auto fresh = std::make_unique<TaoVertexList>(false);
            fill(*fresh, from, to);
            if (kept < dst.Count())
                dst.Replace(kept, fresh.release());
            else
                dst.Add(fresh.release());
        }
        from = to;
        ++kept;
    }
    // Old loops beyond the new ones go: from five old loops and three new ones, the last two are
    // removed.
    dst.Truncate(kept);
}

void TaoStdEarthLineFace::EnterClipPieces2D(TDicVertexList& AVertex,
                                            const std::vector<TPendingPoint2D>& APending) {
    // Entered strictly in the order of the list, on the thread that may change the dictionary.
    // Entries with equal keys are looked up one by one, and those without a loop only enter their
    // point.
    for (const TPendingPoint2D& p : APending) {
        TVertexItem* v = AVertex.AddRoundedPoint(p.Key);
        if (p.Loop)
            p.Loop->Items()[static_cast<std::size_t>(p.Index)] = v;
    }
}

void TaoStdEarthArea::BeginMakeClipList2D() {
    for (auto& l : FLines)
        for (int j = 0; j < l->Face().Count(); ++j)
            l->Face().Items(j).BeginMakeClipList2D();
}

// Clips the faces in plan by a set of outlines, first sorted into outer rings and holes. The call
// belongs between BeginMakeClipList2D, which sets the pieces aside, and EndMakeClipList2D. The
// area's own clip list is emptied afterwards because it was derived from the former loops.
void TaoStdEarthArea::MakeClipList2D(const TPolylineList& APolyList, bool bClip) {
    TPolylineList outer(true), holes(true);
    aoMergeOuterCategory(APolyList, outer, holes, 12);
    for (auto& l : FLines)
        for (int j = 0; j < l->Face().Count(); ++j)
            l->Face().Items(j).MakeClipList2D(*FVertex, outer, holes, bClip);
    FClipList.Clear();
}

void TaoStdEarthArea::EndMakeClipList2D() {
    for (auto& l : FLines)
        for (int j = 0; j < l->Face().Count(); ++j)
            l->Face().Items(j).EndMakeClipList2D();
}

// --- ground clip ---

void TaoStdEarthArea::CalcClipMesh(TDwaDelaunay& AGrdMesh) {
    const std::vector<TDwaDelaunay*> one{&AGrdMesh};
    CalcClipMesh(&one);
}

void TaoStdEarthArea::CalcClipMesh(const std::vector<TDwaDelaunay*>* AGrdMeshList) {
    // The faces are rebuilt even without meshes, so a null list still leaves the area with fresh
    // unclipped strips. The meshes are then worked through in the order of the list.
    MakeFaces();
    if (!AGrdMeshList)
        return;
    for (TDwaDelaunay* m : *AGrdMeshList)
        if (m)
            MakeClipList(*m);
}

void TaoStdEarthArea::MakeClipList(TDwaDelaunay& AGrdMesh) {
    MakeClipList3(AGrdMesh, [this](int i) -> TaoStdFaceList& { return Items(i).Face(); });
}

void TaoStdEarthArea::MakeClipList3(TDwaDelaunay& AGrdMesh,
                                    const std::function<TaoStdFaceList&(int)>& AGetFaces) {
    // Grouping: faces are sent in order; each keeps its place in FSent, and
    // its triangles carry that place as their tag.
    std::vector<TaoStdEarthLineFace*> sent;
    std::vector<std::unique_ptr<TCMClipMeshTin>> groups;
    std::vector<std::unique_ptr<TPolylineList>> tins;
    const double big = 2147483647.0;
    double x1 = big, y1 = big, x2 = -big, y2 = -big;
    bool current = false;
    for (int i = 0; i < Count(); ++i) {
        if (!Items(i).IsMakeClip())
            continue;
        TaoStdFaceList& faces = AGetFaces(i);
        for (int j = 0; j < faces.Count(); ++j) {
            TaoStdEarthLineFace& f = faces.Items(j);
            // Passes over a face that reports it needs no further calculation, which matters when
            // several meshes are clipped in turn.
            if (f.IsNeedCalc() >= 1)
                continue;
            TPolylineList owned(true);
            TRectX R;
            f.AddrOrigin().ToPolyLineList(owned, R);
            if (owned.Count() == 0)
                continue;
            // Faces are gathered in one group while their common box stays within 14 by 14. If the
            // box covers 0 to 10 in x and the next face lies at 12 to 15, the width would be 15
            // and a new group starts with that face's box. A single face larger than the limit
            // forms a group of its own.
            if (current) {
                x1 = std::min(x1, R.dX1);
                y1 = std::min(y1, R.dY1);
                x2 = std::max(x2, R.dX2);
                y2 = std::max(y2, R.dY2);
                if (x2 - x1 > 14.0 || y2 - y1 > 14.0)
                    current = false;
            }
            if (!current) {
                auto g = std::make_unique<TCMClipMeshTin>();
                g->TinKeta = 8;
                g->SetOnLineKeta(7);
                g->ConnectNearKeta = 3;
                g->ConnectLength = 1e-12;
                g->CalcEps = 1e-9;
                g->CrossTinEps = 1e-13;
                g->IncludeNone = true;
                g->Clear();
                groups.push_back(std::move(g));
                tins.push_back(std::make_unique<TPolylineList>(true));
                x1 = R.dX1;
                y1 = R.dY1;
                x2 = R.dX2;
                y2 = R.dY2;
                current = true;
            }
            // The position in sent is the link back from a result triangle to its face, since the
            // groups are calculated out of order and return triangles detached from their faces.
            const intptr_t key = static_cast<intptr_t>(sent.size());
            sent.push_back(&f);
            TPolylineList& dst = *tins.back();
            for (int k = 0; k < owned.Count(); ++k) {
                TMakePolyline& t = dst.Items(dst.Add());
                t.Points().swap(owned.Items(k).Points());
                t.Tag = key;
            }
        }
    }
    if (groups.empty())
        return;
    // Each work item also rounds its result points to the dictionary's keys
    // (a pure function of the point) and frees its group, so that only the
    // lookups are left to the calling thread.
    struct TGroupResult {
        std::vector<intptr_t> tags; // per result triangle, in order
        std::vector<size_t> ends;   // per result triangle, its end in keys
        std::vector<TPointX> keys;  // the rounded points, triangle by triangle
    };
    const TDicVertexList& dict = Vertex();
    std::vector<TGroupResult> results(groups.size());
    {
        THeightBatch batch(AGrdMesh);
        // An item writes only to its own entries of groups, tins and results, so the items need no
        // lock. The dictionary is used here just for rounding, and the height batch stays open
        // around the whole loop.
        ParallelFor(static_cast<int64_t>(groups.size()), 1, &dwaGetThreadPool(), [&](int64_t k) {
            const auto uk = static_cast<std::size_t>(k);
            groups[uk]->Calc2(AGrdMesh, *tins[uk]);
            TGroupResult& out = results[uk];
            const auto& tris = groups[uk]->GetTinList(Fmk);
            size_t n = 0;
            for (const TMakePolyline* t : tris)
                n += t->Points().size();
            out.tags.reserve(tris.size());
            out.ends.reserve(tris.size());
            out.keys.reserve(n);
            for (const TMakePolyline* t : tris) {
                for (const TPointX& p : t->Points())
                    out.keys.push_back(dict.XyzRound(p));
                out.tags.push_back(t->Tag);
                out.ends.push_back(out.keys.size());
            }
            groups[uk].reset();
            tins[uk].reset();
        });
    }
    // Collecting in group order; the dictionary changes on this thread only.
    std::vector<std::vector<std::unique_ptr<TaoVertexList>>> pieces(sent.size());
    // Results are read in group order and not in order of completion, so vertices enter the
    // dictionary in the same sequence however the threads were scheduled.
    for (const TGroupResult& r : results) {
        size_t begin = 0;
        for (size_t t = 0; t < r.tags.size(); ++t) {
            const size_t end = r.ends[t];
            const auto key = static_cast<std::size_t>(r.tags[t]);
            // A tag outside the sent faces is ignored. A negative tag turns into a very large
            // number in the cast and fails the same test.
            if (key < pieces.size()) {
                auto loop = std::make_unique<TaoVertexList>(false);
                if (Vertex().RoundedToVertexPolygon(r.keys.data() + begin, end - begin, *loop))
                    pieces[key].push_back(std::move(loop));
            }
            begin = end;
        }
    }
    for (std::size_t key = 0; key < pieces.size(); ++key) {
        if (pieces[key].empty())
            continue;
        TaoStdEarthLineFace& f = *sent[key];
        // The old loops are replaced only for a face that received pieces. A face without a result
        // keeps the clip data it had.
        f.ClearClipData();
        for (auto& l : pieces[key])
            f.AddClipPoly(l.release());
    }
}

// --- layers ---

namespace {

// Clears the building mark of an earth information list on every way out.
class TBuildingMark {
public:
    // The mark is on while the list is being worked out by MakeEarthInfo, and the destructor takes
    // it off even if the clip or the search throws.
    explicit TBuildingMark(TEarthInfoList& AList) : FList(AList) { FList.FIsMakeEarthInfo = true; }
    ~TBuildingMark() { FList.FIsMakeEarthInfo = false; }
    TBuildingMark(const TBuildingMark&) = delete;
    TBuildingMark& operator=(const TBuildingMark&) = delete;

private:
    TEarthInfoList& FList;
};

// Goes by the mere presence of clip loops, whether or not they have been enabled yet, since
// enabling happens after the layers are built.
bool AnyActiveLoop(const TaoStdEarthArea& A) {
    for (int i = 0; i < A.Count(); ++i) {
        const TaoStdFaceList& fl = A.Items(i).Face();
        for (int j = 0; j < fl.Count(); ++j)
            if (fl.Items(j).ClipData().Count() > 0)
                return true;
    }
    return false;
}

} // namespace

bool TaoStdEarthData::MakeEarthInfo(const std::vector<TDwaDelaunay*>& AGrdMeshList) {
    bool result = true;
    TBuildingMark mark(FEarthInfoList);
    FEarthInfoList.FIsEndEarth = true;
    FEarthInfoList.FIsLoop = true;
    {
        // The search runs on a throwaway area with its own dictionary, so trial vertices do not
        // end up among those of the real face. The dictionary is declared first because the area
        // refers to it.
        TDicVertexList dict(8, true);
        TaoStdEarthArea probe(this, &dict);
        probe.InitData(FEarthFace.mk(), FEarthFace.NrKdn(), FEarthFace.NrKdnType());
        double s1 = 0, s2 = 0;
        if (FPointsList.GetRange(s1, s2)) {
            TEarthInfoList& info = FEarthInfoList;
            probe.MakeDataEarthLine(
                FPointsList, s1, s2,
                [&info](double ASta, TAOEarth*& F, TAOEarth*& B) {
                    // The automatic search is used here, while MakeEarthFace later asks
                    // FindStdEarthInfoCore for what the list holds by then.
                    return info.FindStdEarthAutoCore(ASta, F, B);
                },
                nullptr);
        }
        probe.CalcClipMesh(&AGrdMeshList);
        // The probe's lines go before its dictionary.
        probe.Clear();
    }
    FEarthInfoList.SortList();
    FEarthInfoList.DeleteDump();
    // With entries in the list, the end flag as left by the probe is the answer. An empty list
    // counts as finished.
    if (FEarthInfoList.Count() > 0)
        result = FEarthInfoList.FIsEndEarth;
    return result;
}

void TaoStdEarthData::MakeEarthFace() {
    TStaList mids;
    for (int i = 0; i < FEarthInfoList.Count(); ++i)
        if (FEarthInfoList.Items(i).FIsMiddle)
            mids.Add(FEarthInfoList.Items(i).FSta);
    double s1 = 0, s2 = 0;
    if (!FPointsList.GetRange(s1, s2)) {
        FEarthFace.Clear();
        return;
    }
    TEarthInfoList& info = FEarthInfoList;
    FEarthFace.MakeDataEarthLine(
        FPointsList, s1, s2,
        [&info](double ASta, TAOEarth*& F, TAOEarth*& B) { return info.FindStdEarthInfoCore(ASta, F, B); },
        mids.Count() > 0 ? &mids : nullptr);
    // The order matters: corner lines must exist before the trims can cut them, and the space trim
    // must run before the plan trim because it switches off the lines at which the plan trim ends
    // its runs.
    FEarthFace.ExtendLines();
    if (FNrKdnType == nkNori)
        FEarthFace.TrimLines3D();
    FEarthFace.TrimLines2D();
}

void TaoStdEarthData::MakeMiddleEarthInfo() {
    // New entries wait here until the probe is done, because the loop below still looks up
    // stations in the list and must see it unchanged and sorted.
    std::vector<std::unique_ptr<TEarthInfoData>> add;
    {
        TDicVertexList dict(8, true);
        TaoStdEarthArea probe(this, &dict);
        probe.InitData(FEarthFace.mk(), FEarthFace.NrKdn(), FEarthFace.NrKdnType());
        double s1 = 0, s2 = 0;
        if (!FPointsList.GetRange(s1, s2))
            return;
        TEarthInfoList& info = FEarthInfoList;
        probe.MakeDataEarthLine(
            FPointsList, s1, s2,
            [&info](double ASta, TAOEarth*& F, TAOEarth*& B) {
                return info.FindStdEarthInfoCore(ASta, F, B);
            },
            nullptr);
        std::vector<std::unique_ptr<TPolylineList>> faces;
        std::vector<std::unique_ptr<TMakePolyline>> ins, outs;
        probe.MakeLineRuns(&faces, &ins, &outs, nullptr);
        TAOClipInter3D clip;
        for (std::size_t r = 0; r < faces.size(); ++r)
            clip.AddTin(*ins[r], *outs[r], *faces[r]);
        clip.Calc();
        for (int r = 0; r < clip.Count(); ++r) {
            const TAOClipTinData& d = clip.Items(r);
            const TAOxPntList& pl = d.xPntList();
            const int n = pl.Count();
            for (int j = 0; j < n; ++j) {
                const TAOxPntData& p = pl.Items(j);
                bool enabled = p.FIsOrderPnt;
                int round = -1;
                // A disabled crossing is kept as an entry that is not enabled, with a round mode
                // of 0 for the first and 1 for a later one. The last of several is left out.
                if (p.IsDisablePnt()) {
                    if (j > 0 && j == n - 1)
                        continue;
                    enabled = false;
                    round = j == 0 ? 0 : 1;
                }
                const int k = d.StIdx() + p.FvIdx;
                if (k < 0 || k >= probe.Count())
                    continue;
                double sta = 0;
                TAOExPoint* a = probe.Items(k).Pnt();
                // A negative FvPos means the crossing lies between line k and the next, so the
                // station comes from dividing that segment at p.Fvl. Otherwise the crossing is on
                // line k + FvPos and takes that line's station.
                if (p.FvPos < 0) {
                    if (k + 1 >= probe.Count() || !a || !probe.Items(k + 1).Pnt())
                        continue;
                    TAOExPoint* np = nullptr;
                    const int res = a->MakeDivPoint(*probe.Items(k + 1).Pnt(), p.Fvl, 1e-8, np);
                    sta = np ? np->dSta : a->dSta;
                    // A point belongs to this function only when the result is -1, which marks it
                    // as newly made; it served just to read the station.
                    if (res == -1)
                        delete np;
                } else {
                    const int kk = k + p.FvPos;
                    if (kk >= probe.Count() || !probe.Items(kk).Pnt())
                        continue;
                    sta = probe.Items(kk).Pnt()->dSta;
                }
                auto ex = std::make_unique<TEarthInfoDataEx>();
                ex->IsEnabled = enabled;
                ex->dh = p.Fdh;
                ex->nRoundMode = round;
                ex->FSta = sta;
                // The entry starts as a copy of the earth in force at its station, and for an
                // enabled one the height of the first row is then replaced by the height found at
                // the crossing.
                if (TAOEarth* def = FEarthInfoList.FindStdEarthInfo(sta))
                    ex->Earth().Assign(*def);
                if (enabled && ex->Earth().ERSlpList().Count() > 0)
                    ex->Earth().ERSlpList().GetItems(0).Data()->nHeight = p.Fdh;
                ex->FIsMiddle = true;
                add.push_back(std::move(ex));
            }
        }
        probe.Clear();
    }
    for (auto& e : add)
        FEarthInfoList.Add(std::move(e));
    // The additions went in at the end, so the list is sorted and reduced again before the next
    // lookup by station.
    FEarthInfoList.SortList();
    FEarthInfoList.DeleteDump();
}

bool TaoStdEarthData::AutoEarth(const std::vector<TDwaDelaunay*>& AGrdMeshList) {
    Clear();
    const bool r = MakeEarthInfo(AGrdMeshList);
    // The return value tells MakeEarthAuto whether to go on: yes if the earth search did not come
    // to its end, or if the final faces still have clip loops against the ground.
    bool result = !r;
    if (FNrKdnType == nkNori)
        MakeMiddleEarthInfo();
    MakeEarthFace();
    FEarthFace.CalcClipMesh(&AGrdMeshList);
    if (AnyActiveLoop(FEarthFace))
        result = true;
    return result;
}

// --- layer list ---

void TaoStdEarthList::MakeEarthAuto(const TAOExPointsList& APointsList,
                                    const std::vector<TDwaDelaunay*>& AGrdMeshList) {
    SlopeBusyText("法面計算中...");
    const TGroundHeightBatch batch(AGrdMeshList);
    FList.clear();
    TStaList stations;
    // P is the working edge: it starts as a copy of the given points and is replaced by the outer
    // points of a layer that is carried on from, so the next layer begins where that one stopped.
    TAOExPointsList P(true);
    P.Copy(APointsList);
    FPolyList2D.Clear();
    MakeDivStaList(stations);
    enum { sHogo, sNori, sKdn } state = sHogo;
    int i = 0;
    // The layers run hogo, then nori and kdn by turns with i rising after each kdn. With
    // FEnabledNrKdn = 1 the longest sequence is hogo, nori 0, kdn 0, nori 1, kdn 1, after which
    // nori 2 is refused. The loop ends earlier when a kdn layer reports that nothing is left to
    // do.
    for (bool go = true; go;) {
        if (state == sNori && i > FEnabledNrKdn)
            break;
        // Repeated for each layer, because P may just have been replaced by points that lack the
        // division stations.
        P.AddStaList(stations);
        auto layer = std::make_unique<TaoStdEarthData>(this);
        const TNrKdnType kind = state == sHogo ? nkHogo : state == sNori ? nkNori : nkKdn;
        layer->InitData(FLr, FMk, i, kind);
        layer->SetVertexList(P);
        go = layer->AutoEarth(AGrdMeshList);
        // A nori layer does not end the sequence itself; the kdn layer after it decides.
        if (state == sNori)
            go = true;
        if (go) {
            layer->GetVertexList(P);
            // The points are read from the layer before it is moved into the list, since the
            // pointer is null afterwards.
            FList.push_back(std::move(layer));
        } else if (state == sHogo) {
            // A hogo layer without further need is kept only if it has faces. If it is dropped, P
            // stays unchanged and the first nori starts from the original edge.
            if (layer->EarthFace().FaceList().Count() > 0) {
                layer->GetVertexList(P);
                FList.push_back(std::move(layer));
            }
            go = true;
        } else {
            FList.push_back(std::move(layer));
        }
        if (state == sHogo)
            state = sNori;
        else if (state == sNori)
            state = sKdn;
        else {
            state = sNori;
            ++i;
        }
    }
    ChkTinEnabled();
    int idx = -1;
    // When a wall has been replaced, the layers from idx outward no longer fit their inner edge.
    // They are rebuilt from the stored earth information, and the enabling is repeated on the new
    // faces.
    if (ReplaeEarthWall(idx)) {
        MakeEarth(APointsList, AGrdMeshList, idx);
        ChkTinEnabled();
    }
}

void TaoStdEarthList::MakeEarth(const TAOExPointsList& APointsList,
                                const std::vector<TDwaDelaunay*>& AGrdMeshList, int AStartIdx) {
    SlopeBusyText("無効領域計算中...");
    const TGroundHeightBatch batch(AGrdMeshList);
    AStartIdx = std::max(AStartIdx, 0);
    TStaList stations;
    MakeDivStaList(stations);
    FPolyList2D.Clear();
    // Each layer takes its edge from the one inside it, so a change at AStartIdx has to be carried
    // through to the last. Layers before it are untouched, and the earth information is not
    // searched again, only the faces are remade.
    for (int k = AStartIdx; k < Count(); ++k) {
        TAOExPointsList P(true);
        if (k > 0)
            Items(k - 1).GetVertexList(P);
        else
            P.Copy(APointsList);
        P.AddStaList(stations);
        TaoStdEarthData& L = Items(k);
        L.SetVertexList(P);
        L.MakeEarthFace();
        L.EarthFace().CalcClipMesh(&AGrdMeshList);
    }
}

// --- invalid areas ---

namespace {

bool Touches(const TDicVertexList& AFix, const TVertexItem* v) {
    TVertexItem* found = nullptr;
    return AFix.TryGetVertex(v, found);
}

void Reach(TDicVertexList& AFix, std::vector<TVertexItem*>* AFind, const TaoVertexList& l) {
    std::vector<TVertexItem*> vs;
    vs.reserve(static_cast<std::size_t>(l.Count()));
    for (int k = 0; k < l.Count(); ++k)
        vs.push_back(l.GetVertexRec(k));
    // The loop's vertices count as reached at once, so loops examined later in the same pass can
    // connect through them. Those examined earlier get their chance in the next pass.
    AFix.AddVertexList(vs);
    if (AFind)
        AFind->insert(AFind->end(), vs.begin(), vs.end());
}

bool IntersectCheck(TaoStdFaceList& AFaces, TDicVertexList& AFix, std::vector<TVertexItem*>* AFind) {
    bool r = false;
    for (int i = 0; i < AFaces.Count(); ++i) {
        const TaoVertexListList& set = AFaces.Items(i).ClipData();
        for (int k = 0; k < set.Count(); ++k) {
            TaoVertexList& l = set[k];
            // Loops already enabled are skipped, so true is returned only for progress, which lets
            // the repeating callers come to an end.
            if (l.IsEnabled)
                continue;
            bool touch = false;
            for (int v = 0; v < l.Count() && !touch; ++v)
                touch = Touches(AFix, l.GetVertexRec(v));
            if (!touch)
                continue;
            l.IsEnabled = true;
            Reach(AFix, AFind, l);
            r = true;
        }
    }
    return r;
}

} // namespace

void TaoStdEarthLine::ClearTinEnabled() {
    for (int i = 0; i < FFace.Count(); ++i)
        FFace.Items(i).ClearTinEnabled();
    const TaoStdFaceList& attach = AttachFace();
    for (int i = 0; i < attach.Count(); ++i)
        attach.Items(i).ClearTinEnabled();
}

bool TaoStdEarthLine::ChkTinEnabled(TDicVertexList& AFixVertexList,
                                    std::vector<TVertexItem*>* AFindVertexList) {
    // A station for which the area has no slope does not spread the connection.
    if (FPnt && FOwner && FOwner->IsNoneNorimenAt(FPnt->dSta))
        return false;
    // Two ways of enabling: with FInterMode each loop must touch a reached vertex by itself,
    // without it the line is treated as a unit and its strip is enabled as soon as one of the
    // line's vertices is reached.
    if (FInterMode)
        return IntersectCheck(FFace, AFixVertexList, AFindVertexList);
    bool anyOrigin = false;
    for (int i = 0; i < FFace.Count() && !anyOrigin; ++i)
        anyOrigin = FFace.Items(i).AddrOrigin().Count() > 0;
    if (!anyOrigin || IsEnabled())
        return false;
    bool touch = false;
    for (const TVertexItem* v : FVertex)
        touch = touch || Touches(AFixVertexList, v);
    if (!touch)
        return false;
    bool ask = false;
    for (int i = 0; i < FFace.Count(); ++i) {
        TaoStdEarthLineFace& f = FFace.Items(i);
        if (f.AddrClipData().Count() == 0) {
            const TaoVertexListList& o = f.AddrOrigin();
            // A face without clip loops counts in full: its origin triangles are copied as enabled
            // loops. The copies refer to the same vertices without owning them.
            for (int k = 0; k < o.Count(); ++k) {
                auto* c = new TaoVertexList(false);
                for (int v = 0; v < o[k].Count(); ++v)
                    c->AddItem(o[k].GetVertexRec(v));
                c->IsEnabled = true;
                f.AddClipPoly(c);
            }
        } else if (f.IsRemove() > 0) {
            // Once a face has been cut by outlines, its parts may be separated from each other, so
            // the unit rule no longer fits and the loops are checked one by one below.
            ask = true;
        } else {
            const TaoVertexListList& c = f.AddrClipData();
            for (int k = 0; k < c.Count(); ++k)
                c[k].IsEnabled = true;
        }
    }
    if (ask)
        return IntersectCheck(FFace, AFixVertexList, AFindVertexList);
    // In the unit case the line's own vertices become reached, which passes the connection on to
    // neighbouring lines and layers.
    AFixVertexList.AddVertexList(FVertex);
    if (AFindVertexList)
        AFindVertexList->insert(AFindVertexList->end(), FVertex.begin(), FVertex.end());
    return true;
}

namespace {

bool SamePlan(const dVertex& a, const dVertex& b) {
    return Sq2D(a, b) < 1e-16;
}

} // namespace

// True when each origin triangle has an edge of no length in plan, so that it stands upright. Such
// a triangle has no plan area and a plan clip would find nothing to cut.
bool TaoStdEarthLineFace::IsVerticalOrigin() const {
    const TaoVertexListList& o = AddrOrigin();
    if (o.Count() == 0)
        return false;
    for (int i = 0; i < o.Count(); ++i) {
        const TaoVertexList& t = o[i];
        if (t.Count() != 3)
            return false;
        bool pair = false;
        for (int k = 0; k < 3 && !pair; ++k)
            pair = SamePlan(t.GetVertexRec(k)->Vertex, t.GetVertexRec((k + 1) % 3)->Vertex);
        if (!pair)
            return false;
    }
    return true;
}

void TaoStdEarthLineFace::CutVerticalTins(TDicVertexList& AVertex, const TPolylineList& AOutlines) {
    ++FIsRemove;
    MakeStageLists();
    FRemoveData.Clear();
    const TaoVertexListList& o = AddrOrigin();
    for (int i = 0; i < o.Count(); ++i) {
        const TaoVertexList& t = o[i];
        // Finds the upright edge, from vertex k to k + 1. In plan the triangle is then the segment
        // from A to B, with K directly above or below A.
        int k = -1;
        for (int j = 0; j < 3; ++j)
            if (SamePlan(t.GetVertexRec(j)->Vertex, t.GetVertexRec((j + 1) % 3)->Vertex))
                k = j;
        if (k < 0)
            continue;
        const TPointX K(t.GetVertexRec(k)->Vertex), A(t.GetVertexRec((k + 1) % 3)->Vertex),
            B(t.GetVertexRec((k + 2) % 3)->Vertex);
        const double bk = std::hypot(K.dX - B.dX, K.dY - B.dY);
        TMakePolyline seg;
        seg.Points() = {A, B};
        for (int n = 0; n < AOutlines.Count(); ++n) {
            TMakePolyline ring = AOutlines.Items(n);
            if (ring.Count() < 3)
                continue;
            // The ring is closed by repeating its first point, on a copy, so the outlines
            // themselves stay as given for the next triangle.
            ring.Points().push_back(ring.First());
            TMakePolyLineDynArray pieces;
            ClipPolylineByPolygon(ring, seg, true, pieces);
            for (TMakePolyline* piece : pieces) {
                // The piece along A-B, then back along B-K at the same plan
                // positions: the part of the vertical triangle above it.
                TMakePolyline poly;
                poly.Points() = piece->Points();
                const auto& pts = piece->Points();
                // The way out follows the edge A-B with the heights of the clipped segment, and
                // the way back follows the edge from B to K. At B both edges meet, so no second
                // point is added; at A the way back arrives at K itself.
                for (auto it = pts.rbegin(); it != pts.rend(); ++it) {
                    const auto at = [&](const TPointX& v) {
                        const double dx = it->dX - v.dX, dy = it->dY - v.dY;
                        return dx * dx + dy * dy < 1e-16;
                    };
                    if (at(B))
                        continue;
                    if (at(A)) {
                        poly.Points().push_back(K);
                        continue;
                    }
                    // The height on the edge B-K goes by the share of the distance from B. With B
                    // at height 2, K at 10 and a length of 4, a point 1 away from B gets f = 0.25
                    // and height 4.
                    const double f = bk > 0 ? std::hypot(it->dX - B.dX, it->dY - B.dY) / bk : 0;
                    poly.Points().push_back(TPointX{it->dX, it->dY, B.dZ + f * (K.dZ - B.dZ)});
                }
                if (poly.Count() >= 3)
                    FRemoveData.Get().AddPolyLine(AVertex, poly);
            }
            // The pieces are handed out as plain pointers that this function has to release after
            // each outline.
            FreePolylineArray(pieces);
        }
    }
}

// Settles the attach strip after the main strip: it takes the extent of the main faces if those
// were cut, and otherwise follows the line's enabled state as a whole. The main faces must
// therefore have been through ChkTinEnabled. Lines without attach data or without a next neighbour
// have no strip.
void TaoStdEarthLine::ChkTinEnabledAttach(TDicVertexList&) {
    if (FVertex.empty() || !HasAttach() || Attach().Line.empty() || !Attach().Face.Owner() ||
        !Attach().Face.FNext)
        return;
    TaoStdFaceList& attach = Attach().Face;
    if (IsCuttingFace()) {
        TaoVertexListList loops(true);
        FFace.GetOuter(loops, true);
        TPolylineList outlines(true);
        loops.ToPolyLineList(outlines);
        for (int i = 0; i < outlines.Count(); ++i) {
            TMakePolyline& p = outlines.Items(i);
            // Outlines are turned to a positive area before they are sorted into outer rings and
            // holes, so that their direction cannot influence the sorting.
            if (p.MensekiRaw() < -1e-8)
                std::reverse(p.Points().begin(), p.Points().end());
        }
        TPolylineList outer(true), holes(true);
        aoMergeOuterCategory(outlines, outer, holes, 12);
        TDicVertexList& dict = Dict();
        for (int i = 0; i < attach.Count(); ++i) {
            TaoStdEarthLineFace& f = attach.Items(i);
            f.BeginMakeClipList2D();
            // Upright attach triangles go through the segment cut with the plain outlines; the
            // others use the plan clip with the sorted rings.
            if (f.IsVerticalOrigin())
                f.CutVerticalTins(dict, outlines);
            else
                f.MakeClipList2D(dict, outer, holes, true);
            f.EndMakeClipList2D();
        }
    } else if (!IsEnabled()) {
        return;
    }
    // What remains after the cut, or the whole strip of an enabled line, is marked enabled. There
    // is no search by touching vertices here.
    for (int i = 0; i < attach.Count(); ++i) {
        const TaoVertexListList& set = attach.Items(i).ClipData();
        for (int k = 0; k < set.Count(); ++k)
            set[k].IsEnabled = true;
    }
}

bool TaoStdEarthLine::ChkTinEarthLine() const {
    if (Count() == 0 || First() == Last())
        return false;
    // Both flags are shared by the two looks, so the line counts when enabled loops reach its
    // first and last vertex together, even if one is reached from its own strip and the other from
    // the strip of the previous line. Vertices are compared by identity.
    bool first = false, last = false;
    const auto look = [&](const TaoStdFaceList& fl) {
        for (int i = 0; i < fl.Count(); ++i) {
            const TaoVertexListList& set = fl.Items(i).ClipData();
            for (int k = 0; k < set.Count(); ++k) {
                if (!set[k].IsEnabled)
                    continue;
                for (int v = 0; v < set[k].Count(); ++v) {
                    first = first || set[k].GetVertexRec(v) == First();
                    last = last || set[k].GetVertexRec(v) == Last();
                }
                if (first && last)
                    return true;
            }
        }
        return false;
    };
    if (look(FFace))
        return true;
    return FFace.FPrev && look(FFace.FPrev->Face());
}

bool TaoStdEarthArea::ChkTinEnabled(TDicVertexList& AFixVertexList,
                                    std::vector<TVertexItem*>* AFindVertexList) {
    if (AFindVertexList)
        AFindVertexList->clear();
    bool any = false;
    // One pass carries the connection mainly forward through the lines, so passes repeat until
    // nothing is enabled or no new vertex is reached. Without a new vertex another pass could not
    // touch anything further.
    for (;;) {
        const int before = AFixVertexList.Count();
        bool changed = false;
        for (auto& l : FLines)
            changed = l->ChkTinEnabled(AFixVertexList, AFindVertexList) || changed;
        any = any || changed;
        if (!changed || AFixVertexList.Count() == before)
            break;
    }
    // The area's clip list depends on which loops are enabled and is emptied so that it is built
    // anew.
    if (any)
        FClipList.Clear();
    return any;
}

void TaoStdEarthArea::ChkTinEnabledAttach(TDicVertexList& AFixVertexList) {
    for (auto& l : FLines)
        l->ChkTinEnabledAttach(AFixVertexList);
}

void TaoStdEarthArea::ClearTinEnabled() {
    FClipList.Clear();
    for (auto& l : FLines)
        l->ClearTinEnabled();
}

bool TaoStdEarthList::ChkTinEnabledInit(std::vector<TVertexItem*>& AFindList) {
    AFindList.clear();
    for (auto& d : FList)
        d->EarthFace().ClearTinEnabled();
    if (FList.empty())
        return false;
    std::vector<TVertexItem*> seeds;
    std::unordered_set<const TVertexItem*> seen;
    // Seeds are taken once each but kept in the order found; the set serves for the test alone.
    const auto seed = [&](TVertexItem* v) {
        if (v && seen.insert(v).second)
            seeds.push_back(v);
    };
    const auto nearEdge = [&](const TaoStdEarthLine& L) {
        if (!L.IsCuttingFace())
            return;
        TVertexItem *a = nullptr, *b = nullptr;
        std::vector<TVertexItem*> on;
        if (L.GetOnLinePos(true, a, b, on))
            for (TVertexItem* v : on)
                seed(v);
    };
    // The connection starts from the inner edge of the first layer. Where faces have been cut, the
    // vertices found along the line are added, since the cut may have separated the inner vertex
    // from what remains.
    TaoStdEarthArea& a0 = FList[0]->EarthFace();
    for (int i = 0; i < a0.Count(); ++i)
        if (a0.Items(i).Count() > 0)
            seed(a0.Items(i).First());
    for (int i = 0; i < a0.Count(); ++i)
        nearEdge(a0.Items(i));
    // Behind a hogo layer the second layer is also looked at, but only at lines that start from a
    // vertex already seeded.
    if (FList.size() > 1 && FList[0]->FNrKdnType == nkHogo) {
        TaoStdEarthArea& a1 = FList[1]->EarthFace();
        for (int i = 0; i < a1.Count(); ++i)
            if (a1.Items(i).Count() > 0 && seen.count(a1.Items(i).First()))
                nearEdge(a1.Items(i));
    }
    TDicVertexList fix(8, false);
    fix.AddVertexList(seeds);
    for (auto& d : FList) {
        std::vector<TVertexItem*> found;
        if (d->EarthFace().ChkTinEnabled(fix, &found))
            AFindList.insert(AFindList.end(), found.begin(), found.end());
        // The first spread stops after the first nori layer. ChkTinEnabled then carries it through
        // the whole list.
        if (d->FNrKdnType == nkNori)
            break;
    }
    return !AFindList.empty();
}

bool TaoStdEarthList::ChkTinEnabledCommon(bool bRev, TDicVertexList& AFixVertexList) {
    bool any = false;
    const int n = Count();
    // One pass over the layers, inward or outward. The dictionary is shared, so vertices reached
    // in one layer count at once in the layers visited after it.
    for (int k = 0; k < n; ++k) {
        TaoStdEarthData& d = *FList[static_cast<std::size_t>(bRev ? n - 1 - k : k)];
        any = d.EarthFace().ChkTinEnabled(AFixVertexList, nullptr) || any;
    }
    return any;
}

void TaoStdEarthList::ChkTinEnabledAttach(TDicVertexList& AFixVertexList) {
    for (auto& d : FList)
        d->EarthFace().ChkTinEnabledAttach(AFixVertexList);
}

bool TaoStdEarthList::ChkTinEnabled() {
    SlopeBusyText("無効領域計算中...");
    std::vector<TVertexItem*> find;
    TDicVertexList fix(8, false);
    const bool ok = ChkTinEnabledInit(find);
    // The spread begins from the vertices that the first step really reached through enabled
    // loops, in a dictionary of its own; seeds that touched nothing are not carried over.
    fix.AddVertexList(find);
    if (!ok)
        return false;
    // No count equals -1, so a first pass that changes something is followed by a second one in
    // the opposite direction.
    int prev = -1;
    bool bRev = false;
    for (;;) {
        const bool changed = ChkTinEnabledCommon(bRev, fix);
        // The direction alternates so that a connection which runs outward and then back inward is
        // followed in few passes. The loop ends when a pass changes nothing or the number of
        // reached vertices stands still.
        bRev = !bRev;
        if (!changed)
            break;
        if (fix.Count() == prev)
            break;
        prev = fix.Count();
    }
    return ok;
}

} // namespace kel
