/*
 * Turns fixed slope lines into a surface between stations. A section is first chained in the
 * cross-section plane, from the given edge over the strip and then tier by tier, and afterwards
 * moved in place to world coordinates. Sections are joined in the order they were added, and tier
 * j of one is matched with tier j of the next by index alone. From such pairs come loose
 * triangles, a closed outline, or a constrained triangulation with tagged areas. The triangulation
 * needs the outline first, then the area edges, and at the end the mesh takes over the vertices.
 */
#include "viewer/earthwork/AONrMesh.h"

#include "engine/drawing/PolylineList.h"
#include "engine/tin/ConstEdge.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/VertexIndex.h"
#include "platform/mathul/Mathul.h"
#include "viewer/earthwork/AOCalcStd.h"
#include "viewer/earthwork/AOEarth.h"
#include "viewer/earthwork/AOMesh.h"
#include "viewer/earthwork/AONrFix.h"
#include "viewer/earthwork/AreaBuilds.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace kel {

namespace {

constexpr double kPi = 3.14159265358979323846;

// s1 and s2 are the stations of a and b, and m is the station asked for. X and Y are worked out
// separately; the third coordinate is set to 0, as these are points of the section plane.
TPointX Interp(double s1, const TPointX& a, double s2, const TPointX& b, double m) {
    return TPointX(nubHDaiked(s1, a.dX, s2, b.dX, m), nubHDaiked(s1, a.dY, s2, b.dY, m), 0);
}

TPointX Moved(const TPointX& p, double dw, double dh) {
    return TPointX(p.dX + dw, p.dY + dh, 0);
}

} // namespace

// ---- one station -------------------------------------------------------------

TAONrMeshLineList::TAONrMeshLineList() = default;
TAONrMeshLineList::~TAONrMeshLineList() = default;

void TAONrMeshLineList::Clear() {
    FSpare.reserve(FSpare.size() + FList.size());
    // The move leaves null pointers in FList, so the list must be emptied before anything reads a
    // tier again.
    for (auto& t : FList)
        FSpare.push_back(std::move(t));
    FList.clear();
    FIsHogo = FIsRohai = FIsHogoSub = false;
    FASCType = -1;
    FASCPoly.Clear();
}

// Tiers live on the heap, so the returned reference stays good when FList grows. A reused tier is
// reset to its defaults, since MakeDataMid does not write the berm fields of a tier without a
// berm.
TAONrMeshLine& TAONrMeshLineList::NewTier() {
    if (FSpare.empty()) {
        FList.push_back(std::make_unique<TAONrMeshLine>());
    } else {
        FList.push_back(std::move(FSpare.back()));
        FSpare.pop_back();
        *FList.back() = TAONrMeshLine{};
    }
    return *FList.back();
}

// E is the running end of the chain, and each tier starts where the one before it stopped. From E
// = (10, 5), a face of (3, -2) ends at (13, 3), a berm of (1.5, 0) ends at (14.5, 3), and the next
// tier starts there.
void TAONrMeshLineList::MakeData(int lr, TAONrFixLineList& lpLineList, const TPointX& dFk, double dSlp,
                                 double /*dDir*/) {
    Clear();
    TPointX E = dFk;
    TAOHogoWidth& H = lpLineList.Hogo();
    if (H.IsHogo()) {
        // The returned point is the start of the first tier. The strip's points, curb and sub line
        // are read only after this call, which is made for this side, edge and slope.
        E = H.CalcHogoEdge(lr, dFk, dSlp);
        FIsHogo = true;
        FHogo1 = H.HogoPnt1();
        FHogo2 = H.HogoPnt2();
        FRohai1 = FRohai2 = H.HogoPnt2();
        if (H.IsAsc()) {
            FASCType = H.ASC().Data()->ASCType;
            FASCPoly.Assign(H.ASC().ASCLine());
        }
        FIsHogoSub = H.GetHogoSub(FHogoSub1, FHogoSub2);
    } else {
        FHogo1 = FHogo2 = FRohai1 = FRohai2 = dFk;
    }
    FList.reserve(static_cast<std::size_t>(lpLineList.Count()));
    for (int i = 0; i < lpLineList.Count(); ++i) {
        const TAONrFixLine& L = lpLineList.GetItems(i);
        TAONrMeshLine& T = NewTier();
        T.FIsNr = true;
        T.FNrPnt1 = E;
        double dw = 0, dh = 0;
        L.CalcNrLine(lr, dw, dh);
        T.FNrPnt2 = Moved(E, dw, dh);
        E = T.FNrPnt2;
        if (L.kUmu()) {
            L.CalcStepLine(lr, dw, dh);
            T.FIsKdn = true;
            T.FKdnPnt1 = E;
            T.FKdnPnt2 = Moved(E, dw, dh);
        } else {
            // Without a berm both berm points fall on the end of the face, so the step to the next
            // tier below works the same in both cases.
            T.FKdnPnt1 = T.FKdnPnt2 = E;
        }
        E = T.FKdnPnt2;
        T.FNrDir = L.Data()->NrDirect;
        T.FNrType = L.Data()->NrType;
    }
}

// Both lists are chained separately in E[0] and E[1], and only the points stored in the section
// are interpolated. The interpolated points are not fed back, so each chain keeps its own exact
// position up to the last tier.
void TAONrMeshLineList::MakeDataMid(int lr, TAONrFixLineList& lpLine1, TAONrFixLineList& lpLine2,
                                    const TPointX& dFk, double dSlp, double /*dDir*/, double dMid) {
    Clear();
    const double s1 = lpLine1.Sta(), s2 = lpLine2.Sta();
    auto ip = [&](const TPointX& a, const TPointX& b) { return Interp(s1, a, s2, b, dMid); };
    TAONrFixLineList* L[2] = {&lpLine1, &lpLine2};
    TPointX E[2] = {dFk, dFk};
    TPointX P1[2], P2[2];
    for (int k = 0; k < 2; ++k) {
        TAOHogoWidth& H = L[k]->Hogo();
        if (H.IsHogo()) {
            E[k] = H.CalcHogoEdge(lr, dFk, dSlp);
            P1[k] = H.HogoPnt1();
            P2[k] = H.HogoPnt2();
        } else {
            P1[k] = P2[k] = dFk; // a station without a strip starts at the edge
        }
    }
    TAOHogoWidth &H1 = L[0]->Hogo(), &H2 = L[1]->Hogo();
    // One strip is enough here: the station without one has both its points at dFk, so the strip
    // narrows towards that edge point. CalcHogoLineMid differs, as it needs a strip at both
    // stations.
    if (H1.IsHogo() || H2.IsHogo()) {
        FIsHogo = true;
        FHogo1 = ip(P1[0], P1[1]);
        FHogo2 = ip(P2[0], P2[1]);
        FRohai1 = FRohai2 = FHogo2;
        // Curbs of different types are not blended; FASCType then stays at the -1 set by Clear and
        // the curb line stays empty. With equal types the shorter line sets the number of points.
        if (H1.IsAsc() && H2.IsAsc() && H1.ASC().Data()->ASCType == H2.ASC().Data()->ASCType) {
            FASCType = H1.ASC().Data()->ASCType;
            const TMakePolyline &a = H1.ASC().ASCLine(), &b = H2.ASC().ASCLine();
            for (int i = 0; i < a.Count() && i < b.Count(); ++i)
                FASCPoly.Points().push_back(ip(a[i], b[i]));
        }
        TPointX S1, T1, S2, T2;
        const bool f1 = H1.GetHogoSub(S1, T1), f2 = H2.GetHogoSub(S2, T2);
        if (f1 || f2) {
            FHogoSub1 = ip(S1, S2);
            FHogoSub2 = ip(T1, T2);
            FIsHogoSub = true;
        }
    } else {
        FHogo1 = FHogo2 = FRohai1 = FRohai2 = dFk;
    }
    FList.reserve(static_cast<std::size_t>(std::min(L[0]->Count(), L[1]->Count())));
    // The shorter list ends the section: with 2 and 4 tiers, 2 are made.
    for (int i = 0; i < L[0]->Count() && i < L[1]->Count(); ++i) {
        const TAONrFixLine &A = L[0]->GetItems(i), &B = L[1]->GetItems(i);
        TAONrMeshLine& T = NewTier();
        T.FIsNr = true;
        T.FNrPnt1 = ip(E[0], E[1]);
        double dw = 0, dh = 0;
        A.CalcNrLine(lr, dw, dh);
        E[0] = Moved(E[0], dw, dh);
        B.CalcNrLine(lr, dw, dh);
        E[1] = Moved(E[1], dw, dh);
        T.FNrPnt2 = ip(E[0], E[1]);
        // A berm is made only where both stations have one. Otherwise neither chain moves on, and
        // the next tier starts at the interpolated end of this face.
        if (A.kUmu() && B.kUmu()) {
            T.FIsKdn = true;
            T.FKdnPnt1 = ip(E[0], E[1]);
            A.CalcStepLine(lr, dw, dh);
            E[0] = Moved(E[0], dw, dh);
            B.CalcStepLine(lr, dw, dh);
            E[1] = Moved(E[1], dw, dh);
            T.FKdnPnt2 = ip(E[0], E[1]);
        }
        // Direction and type cannot be interpolated, so they come from the first list.
        T.FNrDir = A.Data()->NrDirect;
        T.FNrType = A.Data()->NrType;
    }
}

void TAONrMeshLineList::CalcHogoLine(int lr, TAOHogoWidth& lpHogoWidth, const TPointX& dFk, double dSlp,
                                     double /*dDir*/, TMakePolyline* lpHogo, TMakePolyline* lpAsc,
                                     TMakePolyline* /*lpRohai*/) const {
    if (!lpHogoWidth.IsHogo())
        return;
    // The call is made for its effect on lpHogoWidth, whose lines are copied next; the returned
    // edge point is not needed. Without a strip the function has already returned and the output
    // lines keep their old contents.
    lpHogoWidth.CalcHogoEdge(lr, dFk, dSlp);
    if (lpHogo)
        lpHogo->Assign(lpHogoWidth.HogoLine());
    if (lpAsc && lpHogoWidth.IsAsc())
        lpHogoWidth.GetHogoAsc(*lpAsc, true);
}

void TAONrMeshLineList::CalcHogoLineMid(int lr, TAONrFixLineList& lpLine1, TAONrFixLineList& lpLine2,
                                        const TPointX& dFk, double dSlp, double /*dDir*/, double dMid,
                                        TMakePolyline* lpHogo, TMakePolyline* lpAsc,
                                        TMakePolyline* /*lpRohai*/) const {
    TAOHogoWidth &H1 = lpLine1.Hogo(), &H2 = lpLine2.Hogo();
    if (H1.IsHogo())
        H1.CalcHogoEdge(lr, dFk, dSlp);
    if (H2.IsHogo())
        H2.CalcHogoEdge(lr, dFk, dSlp);
    // Both strips have been recalculated by now, even if this return leaves lpHogo and lpAsc
    // unchanged because one of them is missing.
    if (!H1.IsHogo() || !H2.IsHogo())
        return;
    const double s1 = lpLine1.Sta(), s2 = lpLine2.Sta();
    // Point by point over the first line's points; a point the second line
    // lacks ends the interpolation.
    auto interp = [&](TMakePolyline* out, const TMakePolyline& a, const TMakePolyline& b) {
        if (!out)
            return;
        out->Clear();
        for (int i = 0; i < a.Count() && i < b.Count(); ++i)
            out->Points().push_back(Interp(s1, a[i], s2, b[i], dMid));
    };
    // The strip line is blended only if both stations have a curb of the same type and the same
    // IsMtUp, or if neither has a curb. In the mixed cases both outputs keep what they held.
    if (H1.IsAsc() && H2.IsAsc()) {
        if (H1.ASC().Data()->ASCType != H2.ASC().Data()->ASCType ||
            static_cast<bool>(H1.ASC().Data()->IsMtUp) != static_cast<bool>(H2.ASC().Data()->IsMtUp))
            return;
        interp(lpAsc, H1.ASC().ASCLine(), H2.ASC().ASCLine());
        interp(lpHogo, H1.HogoLine(), H2.HogoLine());
    } else if (!H1.IsAsc() && !H2.IsAsc()) {
        interp(lpHogo, H1.HogoLine(), H2.HogoLine());
    }
}

void TAONrMeshLineList::MakeDataXyz(int lr, TAONrFixLineList& lpLineList, const TPointX& dFk, double dSlp,
                                    double dDir, const TTeskXYD& dXyd, bool ASlide) {
    MakeData(lr, lpLineList, dFk, dSlp, dDir);
    CalcXyToXyz(lr, dXyd, ASlide);
}

void TAONrMeshLineList::MakeDataMidXyz(int lr, TAONrFixLineList& lpLine1, TAONrFixLineList& lpLine2,
                                       const TPointX& dFk, double dSlp, double dDir, double dMid,
                                       const TTeskXYD& dXyd, bool ASlide) {
    MakeDataMid(lr, lpLine1, lpLine2, dFk, dSlp, dDir, dMid);
    CalcXyToXyz(lr, dXyd, ASlide);
}

// The points are overwritten in place, so this may run only once after MakeData or MakeDataMid; a
// second run would take world coordinates for plane ones.
void TAONrMeshLineList::CalcXyToXyz(int lr, const TTeskXYD& dXyd, bool ASlide) {
    FDegXyd = dXyd;
    auto world = [&](TPointX q, bool slide) {
        // Only the start of a vertical line is shifted, by 0.001 against the side's outward
        // direction. On the left (lr 0) a face with both ends at X = -8 starts at -7.999 and still
        // ends at -8, so its two ends no longer coincide in plan.
        if (slide && ASlide)
            q.dX += lr == 0 ? 0.001 : -0.001; // a vertical face keeps a plan width
        return SectionPntToXyz(dXyd.xc, dXyd.yc, 0, dXyd.sc, q);
    };
    auto pair = [&](TPointX& p1, TPointX& p2) {
        // The test compares offsets in the section plane, so it has to come before either point is
        // converted.
        const bool vertical = std::fabs(p1.dX - p2.dX) < 1e-6;
        p1 = world(p1, vertical);
        p2 = world(p2, false);
    };
    if (FIsHogo) {
        pair(FHogo1, FHogo2);
        // Copied after the conversion, so these points are in world coordinates too.
        FRohai1 = FRohai2 = FHogo2;
        for (TPointX& p : FASCPoly.Points())
            p = world(p, false);
        if (FIsHogoSub) {
            FHogoSub1 = world(FHogoSub1, false);
            FHogoSub2 = world(FHogoSub2, false);
        } else {
            FHogoSub1 = FHogoSub2 = FHogo2;
        }
    } else {
        FHogo1 = world(FHogo1, false);
        // Without a strip all its points collapse onto the converted edge point. MakeTin and
        // MakeAreaEdges rely on this when only one of two neighbouring sections has a strip.
        FHogo2 = FRohai1 = FRohai2 = FHogoSub1 = FHogoSub2 = FHogo1;
    }
    for (auto& t : FList) {
        if (t->FIsNr)
            pair(t->FNrPnt1, t->FNrPnt2);
        // The berm points of a tier without a berm are not converted, so they must be read only
        // where IsKdn is true.
        if (t->FIsKdn)
            pair(t->FKdnPnt1, t->FKdnPnt2);
    }
}

void TAONrMeshLineList::MakeLine(TMakePolyline& lpPoly, bool IsEdge) const {
    lpPoly.Clear();
    MakeLineInto(lpPoly, IsEdge);
}

// Points run from the edge outwards, so index 0 is the inner end and the last one the outer end.
// MakeOutline and MakeEdgeLine depend on that order.
void TAONrMeshLineList::MakeLineInto(TMakePolyline& lpPoly, bool IsEdge) const {
    lpPoly.Points().clear();
    if (FIsHogo) {
        lpPoly.AddPoint(FHogo1);
        lpPoly.AddPoint(FHogo2);
    }
    if (FIsRohai) {
        lpPoly.AddPoint(FRohai1);
        lpPoly.AddPoint(FRohai2);
    }
    for (const auto& t : FList) {
        if (t->FIsNr) {
            lpPoly.AddPoint(t->FNrPnt1);
            lpPoly.AddPoint(t->FNrPnt2);
        }
        if (t->FIsKdn) {
            lpPoly.AddPoint(t->FKdnPnt1);
            lpPoly.AddPoint(t->FKdnPnt2);
        }
    }
    // With IsEdge set, a section without strip and tiers still gives its edge point, so the
    // outline can taper to it.
    if (IsEdge && lpPoly.Count() == 0)
        lpPoly.AddPoint(FHogo1);
}

void TAONrMeshLineList::ReverseDegXyd() {
    // Only the stored direction is turned by half a circle; points already converted stay where
    // they are.
    FDegXyd.sc = nubNormRadd(FDegXyd.sc + kPi);
}

// ---- sections of one group ---------------------------------------------------

TAONrMeshs::TAONrMeshs() = default;
// Defined here because TAOMesh is only declared in the header, and deleting it through FMesh needs
// the complete type.
TAONrMeshs::~TAONrMeshs() = default;

// The two steepness thresholds are settings and survive; sections, mesh and tag do not.
void TAONrMeshs::Clear() {
    FList.clear();
    FMesh.reset();
    FTag = 0;
}

namespace {
// The outer ends of E1 and E2 at the front of the area, the inner ends at
// its back, with the exact vertices X1 and X2 of their points.
void AddQuadPoints(TAreaBuilds& B, int A, const TMakePolyline& E1, const TMakePolyline& E2,
                   const std::vector<TVertexItem*>& X1, const std::vector<TVertexItem*>& X2) {
    if (E1.Count() == 0 || E2.Count() == 0)
        return;
    // The order builds a ring. After the first pair it reads E2.Last, E1.Last, E1.First, E2.First;
    // a later pair puts its outer ends in front and its inner ends behind, so the area grows along
    // the band as one closed polygon.
    B.InsFrontNew(A, E1.Last(), X1.back());
    B.InsFrontNew(A, E2.Last(), X2.back());
    B.AddNew(A, E1.First(), X1.front());
    B.AddNew(A, E2.First(), X2.front());
}
} // namespace

// FMesh must already exist. Each pair of sections enters its lines into V as edges and its corners
// into build; the areas receive their points in one go at the end, and their borders are then
// entered into V as well.
void TAONrMeshs::MakeAreaEdges(TAOMakeMeshVertexClass& V) {
    TAOMeshPolylineList& areas = FMesh->AreaList();
    // The areas are only added here: the last area of each tag and the
    // collected points are kept by index (FindOrAddTag's rule, without its
    // search through every area).
    TAreaBuilds build;
    // At most an area of the strip and two of each tier (its face and its
    // berm) a pair of sections, each taking up to four points.
    std::size_t most = 0;
    // Sections with 2 and 3 tiers count as 1 + 2 * 3 = 7 areas and so 28 points.
    for (std::size_t k = 1; k < FList.size(); ++k)
        most += 1 + 2 * static_cast<std::size_t>(std::max(FList[k - 1]->Count(), FList[k]->Count()));
    build.Reserve(most, 4 * most);
    // The points of the sections' lines: the ends of the strip, its curb
    // line and each tier's face and berm.
    std::size_t points = 0;
    for (const auto& l : FList)
        points += 4 + 4 * static_cast<std::size_t>(l->Count());
    V.ReserveSeen(points);
    std::unordered_map<std::int32_t, int> lastOfTag;
    auto findOrAdd = [&](std::int32_t tag, bool force) -> int {
        if (!force) {
            auto it = lastOfTag.find(tag);
            if (it != lastOfTag.end())
                return it->second;
        }
        // areas and build must grow in step, because the one index i addresses the same area in
        // both.
        const int i = areas.Add();
        areas.Items(i).Tag = tag;
        lastOfTag[tag] = i;
        build.AddArea();
        return i;
    };
    int As = -1, A = -1;
    bool bermRun = false;
    TMakePolyline E1, E2;
    // The vertices found exactly at the lines' points: the areas' points
    // are the lines' ends, and need no search again.
    std::vector<TVertexItem*> X1, X2;
    // The two lines keep their blocks from section to section (Clear would
    // free them, and every section would allocate them anew).
    auto edges = [&](std::initializer_list<TPointX> a, std::initializer_list<TPointX> b) {
        E1.Points().assign(a);
        E2.Points().assign(b);
        V.AddEdgeLine(E1, true);
        // Exact belongs to the line just added, so it is copied before the second line goes in.
        X1 = V.Exact();
        V.AddEdgeLine(E2, true);
        X2 = V.Exact();
    };
    for (std::size_t k = 1; k < FList.size(); ++k) {
        const TAONrMeshLineList &P = *FList[k - 1], &C = *FList[k];
        // The next section's points are met first in the next pair: the
        // table places their searches start at are fetched meanwhile.
        if (k + 1 < FList.size()) {
            const TAONrMeshLineList& N = *FList[k + 1];
            if (N.IsHogo())
                for (const TPointX* p : {&N.Hogo1(), &N.Hogo2(), &N.Rohai1(), &N.Rohai2()})
                    V.FetchAhead(*p);
            for (int j = 0; j < N.Count(); ++j) {
                const TAONrMeshLine& t = N.GetItems(j);
                V.FetchAhead(t.NrPnt1());
                V.FetchAhead(t.NrPnt2());
                if (t.IsKdn()) {
                    V.FetchAhead(t.KdnPnt1());
                    V.FetchAhead(t.KdnPnt2());
                }
            }
        }
        if (P.IsHogo() || C.IsHogo()) {
            if (P.IsRohai() || C.IsRohai())
                edges({P.Hogo1(), P.Hogo2(), P.Rohai1(), P.Rohai2()},
                      {C.Hogo1(), C.Hogo2(), C.Rohai1(), C.Rohai2()});
            else
                edges({P.Hogo1(), P.Hogo2()}, {C.Hogo1(), C.Hogo2()});
            A = findOrAdd(EncodeMeshTag(0, 0, 0, 0), false);
            AddQuadPoints(build, A, E1, E2, X1, X2);
        }
        const int n = std::min(P.Count(), C.Count());
        for (int j = 0; j < n; ++j) {
            const TAONrMeshLine &a = P.GetItems(j), &b = C.GetItems(j);
            edges({a.NrPnt1(), a.NrPnt2()}, {b.NrPnt1(), b.NrPnt2()});
            // Faces whose directions differ, or lie outside 0 to 2, get no area, though their
            // lines have already been entered as edges.
            if (a.NrDir() == b.NrDir() && a.NrDir() >= 0 && a.NrDir() <= 2) {
                const double thr = a.NrDir() == 0 ? FMSSThreshold : a.NrDir() == 1 ? FKSSThreshold : 0;
                const bool steep = IsSteepSlope(a.NrPnt1(), a.NrPnt2(), b.NrPnt1(), b.NrPnt2(), thr);
                // A still equal to As means that no strip or berm was handled since the last face,
                // and the latest area with this tag is continued; otherwise a new one begins. The
                // tier number counts from 0 here: a steep face of tier 2 with direction 1 gets
                // 0x10000211.
                A = findOrAdd(EncodeMeshTag(steep ? 1 : 0, j, b.NrDir(), 1), As != A);
            } else {
                A = -1;
            }
            if (A >= 0)
                AddQuadPoints(build, A, E1, E2, X1, X2);
            // Kept before the berm below changes A, as the next face compares the two.
            As = A;
            if (a.IsKdn() && b.IsKdn()) {
                edges({a.KdnPnt1(), a.KdnPnt2()}, {b.KdnPnt1(), b.KdnPnt2()});
                // bermRun tells whether the tier handled just before, which may be the last one of
                // the previous pair, had a berm on both sides. If not, a new berm area is started.
                A = findOrAdd(EncodeMeshTag(0, j, b.NrDir(), 2), !bermRun);
                AddQuadPoints(build, A, E1, E2, X1, X2);
                bermRun = true;
            } else {
                bermRun = false;
            }
        }
        for (int j = n; j < C.Count(); ++j) {
            // Tiers that only the newer section has form no quad yet. The forced area becomes the
            // latest of its tag, so a face that is not steep and starts here is not joined to an
            // area from before the gap.
            findOrAdd(EncodeMeshTag(0, j, C.GetItems(j).NrDir(), 1), true);
            if (C.GetItems(j).IsKdn())
                findOrAdd(EncodeMeshTag(0, j, 0, 2), true);
        }
    }
    std::vector<TVertexItem*> known;
    build.LayOut([&](int i) -> std::vector<TPointX>& { return areas.Items(i).Points(); }, &known);
    // known holds the vertices of all areas one after another in area order. Areas of 4, 8 and 4
    // points start at 0, 4 and 12, so the offset must advance with every area.
    std::size_t at = 0;
    for (int i = 0; i < areas.Count(); ++i) {
        TAOMeshPolyline& a = areas.Items(i);
        V.AddEdgePolyline(a, true, known.data() + at);
        at += static_cast<std::size_t>(a.Count());
    }
}

bool TAONrMeshs::Triangulate() {
    { FMesh = std::make_unique<TAOMesh>(); }
    TMakePolyline outline;
    {
        if (!MakeOutline(&outline) || outline.MensekiRaw() == 0)
            return false;
    }
    TAOMakeMeshVertexClass V(&outline);
    { MakeAreaEdges(V); }

    TDwaDelaunay& D = FMesh->Mesh();
    D.Clear();
    // A slope mesh is made again whenever its sections change.
    D.Tin().SetKeptFaceStore(true);
    // The vertex tree and the edge list are filled by MakeAreaEdges, so the mesh can be built only
    // after it.
    D.MakeVertexList(V.VertexTree());
    D.Mesh(nullptr, &V.EdgeList(), &outline.Points());
    // The mesh was built from the vertices of this tree, while V ends with this function.
    // Ownership therefore moves to FMesh, which lives on.
    FMesh->KeepVertexTree(std::unique_ptr<TVertexAVLTree>(V.ReleaseVertexTree()));
    return true;
}

int TAONrMeshs::Add() {
    FList.push_back(std::make_unique<TAONrMeshLineList>());
    return Count() - 1;
}

// front collects the first section and then the outer ends, back the inner ends. For lines a0 a1
// a2 and b0 b1 b2, front is a0 a1 a2 b2 and back is b0 b1, which gives the ring b2 a2 a1 a0 b0 b1.
bool TAONrMeshs::MakeOutline(TMakePolyline* AOuter) const {
    if (!AOuter || FList.empty())
        return false;
    // Points put in front are gathered in reverse and joined at the end.
    std::vector<TPointX> front, back;
    // Each section gives a point or two to either side as a rule: grown
    // once, not doubling through blocks of the size of the whole outline.
    front.reserve(2 * FList.size() + 16);
    back.reserve(FList.size() + 16);
    TMakePolyline Cur, Prev;
    FList[0]->MakeLineInto(Cur, false);
    for (int i = 0; i < Cur.Count(); ++i)
        front.push_back(Cur[i]);
    Prev = Cur;
    for (std::size_t k = 1; k < FList.size(); ++k) {
        FList[k]->MakeLineInto(Cur, true);
        if (Cur.Count() == 0) {
            Prev.Points().swap(Cur.Points());
            continue;
        }
        back.push_back(Cur[0]);
        // A section of one point has given it to back already; adding it to front too would repeat
        // it.
        if (Cur.Count() > 1) {
            if (Cur.Count() > Prev.Count()) {
                // The band gets wider, so the outline runs out along the new section. From 3 to 5
                // points it takes Cur[2] and Cur[3] here and Cur[4] below. The check on n covers
                // an empty previous line, where the loop starts at -1.
                for (int n = Prev.Count() - 1; n <= Cur.Count() - 2; ++n)
                    if (n >= 0)
                        front.push_back(Cur[n]);
            } else if (Cur.Count() < Prev.Count()) {
                // The band gets narrower, so the outline first runs back along the previous
                // section. From 5 to 3 points it takes Prev[3] and Prev[2], then Cur[2]; Prev[4]
                // is already in front.
                for (int n = Prev.Count() - 2; n >= Cur.Count() - 1; --n)
                    front.push_back(Prev[n]);
            }
            front.push_back(Cur.Last());
        }
        Prev.Points().swap(Cur.Points()); // Cur's next line reuses Prev's block
    }
    // Closes the ring along the last section. Its first point is already in back and its last one
    // in front, so only those between are added.
    for (int i = 1; i <= Prev.Count() - 2; ++i)
        back.push_back(Prev[i]);
    std::vector<TPointX>& pts = AOuter->Points();
    pts.reserve(pts.size() + front.size() + back.size());
    // Points already in AOuter would end up between the two halves; the callers here pass an empty
    // polyline.
    pts.insert(pts.begin(), front.rbegin(), front.rend());
    pts.insert(pts.end(), back.begin(), back.end());
    AOuter->Optimization(0);
    AOuter->AdjustCapacity();
    return AOuter->Count() >= 3;
}

bool TAONrMeshs::MakeEdgeLine(TMakePolyline* AEdge) const {
    if (!AEdge)
        return false;
    TMakePolyline W;
    for (const auto& s : FList) {
        // Called without IsEdge, so a section with neither strip nor tiers adds no point. The
        // result is true even if no section gave one.
        s->MakeLine(W, false);
        if (W.Count() > 0)
            AEdge->Points().push_back(W[0]);
    }
    AEdge->Optimization(0);
    AEdge->AdjustCapacity();
    return true;
}

namespace {
// A and B are the inner and outer ends on one section, C and D those on the next. The triangles
// ABC and BDC share the side BC and turn the same way: for (0,0), (1,0), (0,1), (1,1) both run
// counterclockwise.
void AddQuad(TPolylineList& L, const TPointX& A, const TPointX& B, const TPointX& C, const TPointX& D,
             std::int32_t tag, bool check) {
    auto tri = [&](const TPointX& p, const TPointX& q, const TPointX& r) {
        // If a section's two ends coincide, one triangle is dropped and the other still fills the
        // gap: A equal to B leaves BDC, and C equal to D leaves ABC.
        if (check && (p == q || q == r))
            return;
        TMakePolyline& t = L.Items(L.Add());
        t.Points() = {p, q, r};
        t.Tag = tag;
    };
    tri(A, B, C);
    tri(B, D, C);
}
} // namespace

bool TAONrMeshs::MakeTin(TPolylineList* ATin1, TPolylineList* ATin2, TPolylineList* ATin3,
                         bool bAddCheck) const {
    if (FList.size() < 2)
        return false;
    for (std::size_t k = 0; k + 1 < FList.size(); ++k) {
        const TAONrMeshLineList &L1 = *FList[k], &L2 = *FList[k + 1];
        if (ATin1 && (L1.IsHogo() || L2.IsHogo())) {
            AddQuad(*ATin1, L1.Hogo1(), L1.Hogo2(), L2.Hogo1(), L2.Hogo2(), 0, bAddCheck);
            if (L1.IsRohai() || L2.IsRohai())
                AddQuad(*ATin1, L1.Rohai1(), L1.Rohai2(), L2.Rohai1(), L2.Rohai2(), 0, bAddCheck);
        }
        // Tiers that only one of the two sections has are not joined to anything.
        for (int j = 0; j < L1.Count() && j < L2.Count(); ++j) {
            const TAONrMeshLine &a = L1.GetItems(j), &b = L2.GetItems(j);
            // Here the tier number counts from 1 and the steep mark stays 0. The directions are
            // combined bitwise: 1 and 1 keep 1, while 1 and 2 give 0. A first tier with direction
            // 1 on both sides gets 0x111.
            if (ATin2)
                AddQuad(*ATin2, a.NrPnt1(), a.NrPnt2(), b.NrPnt1(), b.NrPnt2(),
                        EncodeMeshTag(0, j + 1, a.NrDir() & b.NrDir(), 1), bAddCheck);
            if (ATin3 && a.IsKdn() && b.IsKdn())
                AddQuad(*ATin3, a.KdnPnt1(), a.KdnPnt2(), b.KdnPnt1(), b.KdnPnt2(),
                        EncodeMeshTag(0, j + 1, 0, 2), bAddCheck);
        }
    }
    // The totals include triangles that were in the lists before the call.
    int n = 0;
    for (TPolylineList* t : {ATin1, ATin2, ATin3})
        if (t)
            n += t->Count();
    // The same list given twice counts once.
    if (ATin2 == ATin1 && ATin1)
        n -= ATin1->Count();
    // With one list of 10 triangles given three times, the sum of 30 drops to 20 above and to 10
    // here.
    if (ATin3 && (ATin3 == ATin1 || ATin3 == ATin2))
        n -= ATin3->Count();
    return n > 0;
}

bool TAONrMeshs::MakeTin(TPolylineList* ATin, bool bAddCheck) const {
    if (!ATin)
        return false;
    // With a single list, strips, faces and berms are mixed, and the kind in the tag tells them
    // apart.
    return MakeTin(ATin, ATin, ATin, bAddCheck);
}

// ---- sets ----------------------------------------------------------------------

int TAONrMeshList::Add() {
    FList.push_back(std::make_unique<TAONrMeshs>());
    return Count() - 1;
}

bool TAONrMeshList::MakeOutline(TPolylineList* AOuter) const {
    if (!AOuter || FList.empty())
        return false;
    for (const auto& s : FList) {
        TMakePolyline o;
        // A group without a usable outline is passed over, so positions in AOuter need not match
        // the group indexes.
        if (s->MakeOutline(&o))
            AOuter->Items(AOuter->Add()).Assign(o);
    }
    return AOuter->Count() > 0;
}

bool TAONrMeshList::MakeTin(TPolylineList* ATin1, TPolylineList* ATin2, TPolylineList* ATin3,
                            bool bAddCheck) const {
    if (FList.empty())
        return false;
    for (const auto& s : FList) {
        // Fresh lists for each group, because MakeTin judges by the totals in its lists; triangles
        // of earlier groups would hide that this one gave none. Kinds whose target is null are
        // made and then discarded.
        TPolylineList t[3];
        if (!s->MakeTin(&t[0], &t[1], &t[2], bAddCheck))
            continue;
        TPolylineList* dst[3] = {ATin1, ATin2, ATin3};
        for (int i = 0; i < 3; ++i)
            if (dst[i])
                dst[i]->AddLines(&t[i]);
    }
    // A list given twice is counted twice, which does not matter to a test for more than zero.
    int n = 0;
    for (TPolylineList* t : {ATin1, ATin2, ATin3})
        if (t)
            n += t->Count();
    return n > 0;
}

bool TAONrMeshList::MakeTin(TPolylineList* ATin, bool bAddCheck) const {
    if (!ATin || FList.empty())
        return false;
    for (const auto& s : FList) {
        TPolylineList t;
        if (s->MakeTin(&t, bAddCheck))
            ATin->AddLines(&t);
    }
    return ATin->Count() > 0;
}

} // namespace kel
