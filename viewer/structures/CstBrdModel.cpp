/*
 * Builds the 3D outlines of bridge decks, piers, abutments and wing rails from the route's cross
 * sections. MakeBrd3DList cuts the station list into pieces and, for each piece, makes a deck and
 * then the piers belonging to it. Sections are first drawn flat, with X across the route and Y as
 * height, and then placed at an alignment point. For a pier the order matters: CalcStruct runs
 * first, then MakeAbut3D, which leaves plan points and heights in the pier for MakeAbutWingRail.
 * Failures mostly show as a false return or an unset IsNOERROR; a deck section that fails outside
 * a bent range raises an error instead.
 */
#include "viewer/structures/CstBrdModel.h"

#include "alignment/Sorvan.h"
#include "engine/section/OfkData.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/structures/CesData.h"
#include "viewer/structures/CstRoute.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>

namespace kel {

namespace {

// Slack for comparing stations, so that rounding does not push a station off the end of a span.
constexpr double kHalfTol = 0.5e-6;
// How far short of a neighbouring break station an added end station stops in MakeBrd3DList.
constexpr double kNoseGap = 1e-5;

// The slack widens the range, so the ends themselves count as inside: x = 10 passes for 10 to 20.
bool InOpen(double a, double b, double x) {
    return a - kHalfTol < x && x < b + kHalfTol;
}

// Infinity for an empty polyline; the callers pass sections that CstRoadSection has accepted,
// which have at least one point.
double LowestY(const TMakePolyline& p) {
    double m = std::numeric_limits<double>::infinity();
    for (int i = 0; i < p.Count(); ++i)
        m = std::min(m, p[i].dY);
    return m;
}

void AddSta(TStaList& L, double sta) {
    L.Add(sta, 0, TStaKinds{0}, 0);
}

// Does not look whether the outline is already closed, so it must be called once per outline.
void Close(TMakePolyline& p) {
    if (p.Count() > 0)
        p.AddPoint(p.First());
}

// Works on a copy, so the flat outline stays usable.
TMakePolyline To3D(const TMakePolyline& p, const TTeskXYD& at) {
    TMakePolyline q;
    q.Assign(p);
    q.ConvertSectionTo3D(at.xc, at.yc, at.sc, 0);
    return q;
}

// Height to take off rail sections; zero on roads, so callers can subtract it without asking for
// the route kind.
double RailShift(TCSTRouteData& R, const TCEBrdData& B) {
    return R.IsRail() ? const_cast<TCEBrdData&>(B).dRLToSL() : 0.0;
}

} // namespace

// Empties the polylines only. Station, alignment point, centre height and pier flag keep their old
// values until GetBrdSection writes them.
void TBrdSection::Clear() {
    PolyB2D.Clear();
    PolyB.Clear();
    PolyX.Clear();
    for (int s = 0; s < 2; ++s) {
        PolyBLR[s].Clear();
        PolyXLR[s].Clear();
    }
}

// Gives the cross section as one polyline from the left edge to the right edge. ARailShift lowers
// the points of a rail section but not clJH, so callers subtract it from the centre height
// themselves. False means that the section could not be made or is empty.
bool CstRoadSection(TCSTRouteData& R, double ASta, double ARailShift, TMakePolyline& APoly, double& clJH,
                    int ATrimSides, double* AEdgeH) {
    // NaN marks a side whose edge was not replaced; GetBrdSection tests for it.
    if (AEdgeH)
        AEdgeH[0] = AEdgeH[1] = std::numeric_limits<double>::quiet_NaN();
    TOfkSingleData rec;
    rec.Clear();
    MakeOfkSingleData(rec, R.SyuData(), R.JsfBlock(), R.OfkBlock(), ASta);
    if (rec.Err)
        return false;
    APoly.Clear();
    clJH = rec.clJH;
    if (R.IsRail()) {
        rec.MakePolyLine(-1, APoly, false, true);
        for (int i = 0; i < APoly.Count(); ++i) {
            TPointX p = APoly[i];
            p.dY -= ARailShift;
            APoly.SetPoint(i, p);
        }
    } else {
        rec.MakePolyLine(-1, APoly, true, true);
        // With a slope model the width edge of a side is the slope head's.
        const int flg = R.bNorimenFlg();
        if ((flg == 1 || flg == 2) && APoly.Count() > 0)
            for (int lr = 0; lr < 2; ++lr) {
                double dd = 0, dh = 0;
                // Bit 0 of ATrimSides stands for the left side and bit 1 for the right, so 1 << s
                // trims one side only.
                if (!(ATrimSides & (1 << lr)) || !R.CalcFkEdge(lr, ASta, dd, dh))
                    continue;
                if (AEdgeH)
                    AEdgeH[lr] = dh;
                // The edge point goes to the front on the left and to the back on the right,
                // because callers read the edges as First and Last. With dd = -5.2 and dh = 10.1
                // the section then starts at (-5.2, 10.1).
                if (lr == 0) {
                    APoly.TrimX(dd, 2147483647);
                    APoly.InsPoint(0, dd, dh, 0);
                } else {
                    APoly.TrimX(-2147483647, dd);
                    APoly.AddPoint(dd, dh, 0);
                }
            }
    }
    return APoly.Count() > 0;
}

// Draws one deck edge outwards from X, between top T and bottom D, with Y as the road height
// there. The first point is (X, T) and the last (X, D), and GetBrdSection relies on this to join
// both sides. Both are drawn as a left side and side 1 is mirrored at the end.
void MakeBrdEdgeShape(const TCEBrdSection_Rec& S, int s, double X, double Y, double T, double D,
                      TMakePolyline& AShape, TMakePolyline& AClip) {
    const int side = s & 1;
    double d[7];
    // Signs are dropped, since the outlines below set the direction themselves.
    for (int i = 0; i < 7; ++i)
        d[i] = std::fabs(S.dLen[side][i]);
    AShape.Clear();
    double H;
    switch (S.nType[side]) {
    case 1:
    case 2:
        for (auto [x, y] : {std::pair{X, T},
                            {X, Y + d[4]},
                            {X - d[0], Y + d[4] + d[5]},
                            {X - d[0] - d[1], Y + d[3]},
                            {X - d[0] - d[1] - d[2], Y + d[3]},
                            {X - d[0] - d[1] - d[2], D},
                            {X, D}})
            AShape.AddPoint(x, y, 0);
        H = Y + d[3];
        break;
    // Type 3 with X = -5, Y = 10, T = 9.8, D = 8 and lengths 0.2, 0.4 and 1 runs (-5, 9.8), (-5,
    // 10), (-5.2, 11), (-5.6, 11), (-5.6, 8), (-5, 8), and H is 11.
    case 3:
        for (auto [x, y] : {std::pair{X, T},
                            {X, Y},
                            {X - d[0], Y + d[2]},
                            {X - d[0] - d[1], Y + d[2]},
                            {X - d[0] - d[1], D},
                            {X, D}})
            AShape.AddPoint(x, y, 0);
        H = Y + d[2];
        break;
    default:
        // Without a width or height to draw, the edge shrinks to the vertical line from T to D
        // instead of a sliver with coinciding points.
        if (d[0] >= 0.001 || d[1] >= 0.001)
            for (auto [x, y] : {std::pair{X, T}, {X, Y + d[1]}, {X - d[0], Y + d[1]}, {X - d[0], D}, {X, D}})
                AShape.AddPoint(x, y, 0);
        else
            for (auto [x, y] : {std::pair{X, T}, {X, D}})
                AShape.AddPoint(x, y, 0);
        H = Y + d[1];
        break;
    }
    const TPointX p0 = AShape.First();
    // The last point but one is the lower outer corner, which gives the outer face. In the
    // two-point shape it is the first point again.
    const TPointX pn = AShape[AShape.Count() - 2];
    // The clip strip spans from d[0] outside X to the outer face, from well above the edge to just
    // below the deck. In the type 3 example it runs (-5.2, 21.2), (-5.6, 21), (-5.6, 7.8), (-5.2,
    // 7.6).
    AClip.Clear();
    AClip.AddPoint(p0.dX - d[0], H + 10.2, 0);
    AClip.AddPoint(pn.dX, H + 10, 0);
    AClip.AddPoint(pn.dX, D - 0.2, 0);
    AClip.AddPoint(p0.dX - d[0], D - 0.4, 0);
    // Mirroring about X turns the outward direction round: with X = 5, a point drawn at 4.4 comes
    // to 5.6. It also reverses the sense of the outline.
    if (side == 1) {
        AShape.FlipX(X);
        AClip.FlipX(X);
    }
}

// Makes the deck section at one station. With ADir the two sides can lie at different stations,
// and a NaN station means that the side does not exist here. On false the section may be partly
// filled and must not be used.
bool GetBrdSection(TBrdSection& A, double ASta, TCSTRouteData& R, int nBrd, const TCstDirData* ADir) {
    A.Clear();
    const TCEBrdData& B = R.CESData()->BrdList().GetItems(nBrd);
    if (!B.bInitFlg() || ASta < B.dSta1() - kHalfTol || ASta > B.dSta2() + kHalfTol)
        return false;
    const double r = RailShift(R, B);
    int base = 0;
    double t[2] = {ASta, ASta};
    if (ADir)
        ADir->convertSta(ASta, base, t);
    A.dSta = ASta;
    int idx;
    A.IsPier = B.PierList().FindSta(ASta, idx);
    const TCEBrdSection_Rec& S = B.BrdSect();
    double m[2], x[2], y[2];
    TTeskXYD at[2]{};
    for (int s = 0; s < 2; ++s) {
        // A missing side borrows the other side's station, so that road heights are still found
        // for the common top and bottom.
        const double u = std::isnan(t[s]) ? t[1 - s] : t[s];
        if (orvSyuXYD1(R.SyuData(), nullptr, u, &at[s]) != 0)
            return false;
        TMakePolyline road;
        double cl = 0, edge[2];
        if (!CstRoadSection(R, u, r, road, cl, 1 << s, edge))
            return false;
        // Centre point and centre height come from the base side alone.
        if (s == base) {
            A.Xyd = at[s];
            A.dZ = cl - r;
        }
        m[s] = LowestY(road);
        // With a slope model the side's edge height goes down to its lowest
        // earthwork width point.
        if (!std::isnan(edge[s])) {
            double low = 0;
            if (R.CalcFkLowest(s, u, low))
                edge[s] = std::min(edge[s], low);
            m[s] = std::min(m[s], edge[s]);
        }
        const TPointX e = s == 0 ? road.First() : road.Last();
        x[s] = e.dX;
        y[s] = e.dY;
        // Type 1 starts inside the road edge by its first length, and the shape then goes out
        // again by the same amount. An edge at -5 with length 0.2 starts at -4.8, with the road
        // height read there.
        if (S.nType[s] == 1) {
            const double in = std::fabs(S.dLen[s][0]);
            x[s] += s == 0 ? in : -in;
            y[s] = road.FindXtoY(x[s]);
        }
    }
    // One level top for both sides, set by the lower one. On a road with lowest heights 9.8 and
    // 9.6 and a deck height of 1.2, T is 9.5 and D is 8.3.
    const double T = R.IsRail() ? std::min(m[0], m[1]) : std::min(m[0], m[1]) - 0.1;
    const double D = T - B.dHeight();
    TMakePolyline shape[2], clip[2];
    for (int s = 0; s < 2; ++s) {
        // A missing side becomes a vertical line at X = 0, so the section ends at the alignment.
        if (std::isnan(t[s])) {
            for (TMakePolyline* p : {&shape[s], &clip[s]}) {
                p->AddPoint(0, T, 0);
                p->AddPoint(0, D, 0);
            }
        } else {
            MakeBrdEdgeShape(S, s, x[s], y[s], T, D, shape[s], clip[s]);
        }
    }
    // Side 0 is walked from top to bottom and side 1 back from bottom to top, which makes one ring
    // across the deck.
    A.PolyB2D.Assign(shape[0]);
    for (int i = shape[1].Count() - 1; i >= 0; --i)
        A.PolyB2D.AddPoint(shape[1][i]);
    Close(A.PolyB2D);
    TMakePolyline s3[2], c3[2];
    for (int s = 0; s < 2; ++s) {
        // The side's own alignment point: a bent side lies at its own station.
        TTeskXYD p = at[s];
        if (!std::isnan(t[s]) && orvSyuXYD1(R.SyuData(), nullptr, t[s], &p) != 0)
            return false;
        s3[s] = To3D(shape[s], p);
        c3[s] = To3D(clip[s], p);
    }
    for (int s = 0; s < 2; ++s) {
        A.PolyBLR[s].Assign(s3[s]);
        A.PolyXLR[s].Assign(c3[s]);
        // Undoes the change of sense from the mirroring, so both side outlines run the same way
        // round.
        if (s == 1) {
            A.PolyBLR[s].Reverse();
            A.PolyXLR[s].Reverse();
        }
        Close(A.PolyBLR[s]);
        Close(A.PolyXLR[s]);
    }
    // The deck body without its edges: the inner top and bottom corners of the two sides.
    A.PolyB.AddPoint(s3[0].First());
    A.PolyB.AddPoint(s3[0].Last());
    A.PolyB.AddPoint(s3[1].Last());
    A.PolyB.AddPoint(s3[1].First());
    Close(A.PolyB);
    // Likewise the inner line of each clip strip, here starting from the bottom of side 1.
    A.PolyX.AddPoint(c3[1].Last());
    A.PolyX.AddPoint(c3[1].First());
    A.PolyX.AddPoint(c3[0].First());
    A.PolyX.AddPoint(c3[0].Last());
    Close(A.PolyX);
    return true;
}

// Cuts a station list to a range and adds the cut ends as stations. Stations 0, 20, 40 and a range
// of 10 to 30 give the ends 10 and 30. False when the source has fewer than two stations or the
// two ranges do not overlap by more than the slack.
bool ClipStaList(const TStaList& ASrc, double ASta1, double ASta2, TStaList& ADst) {
    if (ASrc.Count() < 2)
        return false;
    const double first = ASrc[0], last = ASrc[ASrc.Count() - 1];
    if (ASta2 < first - kHalfTol || ASta1 > last + kHalfTol)
        return false;
    const double a = std::max(ASta1, first), b = std::min(ASta2, last);
    // Ranges that merely touch give no piece, and written as a negation the test also turns down
    // NaN.
    if (!(a < b - kHalfTol))
        return false;
    ADst.Clear();
    ADst.SetStSta(a);
    ADst.SetEdSta(b);
    for (int i = 0; i < ASrc.Count(); ++i)
        AddSta(ADst, ASrc[i]);
    AddSta(ADst, a);
    AddSta(ADst, b);
    // The ends often coincide with source stations, hence the removal of duplicates after sorting.
    ADst.Sort();
    ADst.DeleteDup();
    return ADst.Count() > 1;
}

// Adds pier stations and the side stations of the bent ranges to the clipped list, so that deck
// sections are cut exactly there and not only at the route's own stations.
bool MakeBrdStaList(const TStaList& ASrc, const TCEBrdPierList& APiers, const TCstDirList& ADirs,
                    double ASta1, double ASta2, TStaList& ADst) {
    if (!ClipStaList(ASrc, ASta1, ASta2, ADst))
        return false;
    for (int i = 0; i < APiers.Count(); ++i)
        AddSta(ADst, APiers.GetItems(i).dSta());
    for (int i = 0; i < ADirs.Count(); ++i)
        for (double s : ADirs.GetItems(i).LRSta)
            AddSta(ADst, s);
    ADst.Sort();
    ADst.DeleteDup();
    return ADst.Count() > 1;
}

void MakeBrdDeck3D(const TStaList& APiece, TCSTRouteData& R, int nBrd, TCEBrd3D& ADeck,
                   const TCstDirList& ADirs) {
    const TCEBrdData& B = R.CESData()->BrdList().GetItems(nBrd);
    if (!B.bInitFlg())
        return;
    ADeck.Name = B.Name();
    TStaList st;
    // A piece that does not reach the bridge leaves a named deck without sections, marked as
    // failed.
    if (!MakeBrdStaList(APiece, B.PierList(), ADirs, B.dSta1(), B.dSta2(), st)) {
        ADeck.IsNOERROR = false;
        return;
    }
    TBrdSection sec;
    for (int i = 0; i < st.Count(); ++i) {
        const double s = st[i];
        // Inside a bent range a station may have no usable section and is passed over. Elsewhere a
        // failure means the deck would have a hole, so it stops the whole run.
        const int d = ADirs.IndexOfRange(s);
        if (d >= 0) {
            if (!GetBrdSection(sec, s, R, nBrd, &ADirs.GetItems(d)))
                continue;
        } else if (!GetBrdSection(sec, s, R, nBrd, nullptr)) {
            throw EKelError("GetBrdSection失敗");
        }
        // The body, clip and side lists each gain one outline per section, so equal indices belong
        // to the same section.
        ADeck.PolyListD().Items(ADeck.PolyListD().Add()).Assign(sec.PolyB);
        ADeck.PolyListX().Items(ADeck.PolyListX().Add()).Assign(sec.PolyX);
        for (int lr = 0; lr < 2; ++lr) {
            ADeck.GetPolyListDLR(lr).Items(ADeck.GetPolyListDLR(lr).Add()).Assign(sec.PolyBLR[lr]);
            ADeck.GetPolyListXLR(lr).Items(ADeck.GetPolyListXLR(lr).Add()).Assign(sec.PolyXLR[lr]);
        }
        TStaList& out = ADeck.StaList();
        const int k = out.Count();
        out.Add(s, sec.IsPier ? 1 : 0, TStaKinds{0}, 0);
        // Only a station that was really added gets coordinates; otherwise the record of the one
        // before would be overwritten.
        if (out.Count() > k) {
            TStaRec& rec = out.StaRec(out.Count() - 1);
            rec.dX = sec.Xyd.xc;
            rec.dY = sec.Xyd.yc;
            rec.dS = sec.Xyd.sc;
            rec.dZ = sec.dZ;
        }
    }
    ADeck.IsNOERROR = st.Count() > 1;
}

void MakePier3D(double AFirst, double ALast, TCSTRouteData& R, const TCEBrdData& B, const TCEBrdPierData& P,
                TCEPier3D& A) {
    A.PolyListD1().Clear();
    A.PolyListD2().Clear();
    // Stays false until the last step, so each early return below leaves the pier marked as
    // failed.
    A.Data.IsNOERROR = false;
    const TCEBrdPierData_Rec& d = P.Data();
    const double W = d.dLen[2];
    if (W == 0)
        return;
    A.Name = P.Name();
    const double s = P.dSta();
    if (!B.bInitFlg() || !InOpen(AFirst, ALast, s))
        return;
    const double r = RailShift(R, B);
    TMakePolyline road;
    double cl = 0;
    TTeskXYD at{};
    if (!CstRoadSection(R, s, r, road, cl) || orvSyuXYD1(R.SyuData(), nullptr, s, &at) != 0)
        return;
    // The road section is square to the route while the pier stands skewed, so its offsets are
    // stretched by 1/cos. At 60 degrees an edge at 4 moves to 8.
    const double c = std::cos(P.PlotAngle());
    if (c != 0)
        for (int i = 0; i < road.Count(); ++i) {
            TPointX p = road[i];
            p.dX /= c;
            road.SetPoint(i, p);
        }
    A.Data.nType = d.nType;
    A.Data.dSta = s;
    A.Data.dX = at.xc;
    A.Data.dY = at.yc;
    A.Data.dS = at.sc + P.PlotAngle();
    A.Data.dZ = cl - r;
    // Pier top, 0.1 below the deck's underside. On a road with lowest height 10 and deck height
    // 1.2 this is 8.6.
    const double T = (R.IsRail() ? LowestY(road) : LowestY(road) - 0.1) - B.dHeight() - 0.1;
    // The foot passed on starts at the underside of the beam, where the type has one.
    double F = d.nType == 1 ? T - d.dLen[0] : d.nType == 2 ? T - W : T;
    F = R.SupportFoot(s, F);
    const double xL = road.First().dX - B.BrdSect().GetGroundCover(0);
    const double xR = road.Last().dX + B.BrdSect().GetGroundCover(1);
    const double xm = (xL + xR) / 2, Bc = d.dLen[0], C = d.dLen[1] / 2, E = d.dLen[3];
    // Type 2 is a frame with two legs and a beam, all W thick. Type 1 is a central column of width
    // dLen[1] under a beam that deepens towards it: with T = 8.6, Bc = 1.5 and E = 0.5 its
    // underside is 7.1 at the ends and 6.6 at the column. Other types are a full wall.
    TMakePolyline o;
    switch (d.nType) {
    case 2:
        for (auto [x, y] : {std::pair{xL, T},
                            {xL, F},
                            {xL + W, F},
                            {xL + W, T - W},
                            {xR - W, T - W},
                            {xR - W, F},
                            {xR, F},
                            {xR, T}})
            o.AddPoint(x, y, 0);
        break;
    case 1:
        for (auto [x, y] : {std::pair{xL, T},
                            {xL, T - Bc},
                            {xm - C, T - Bc - E},
                            {xm - C, F},
                            {xm + C, F},
                            {xm + C, T - Bc - E},
                            {xR, T - Bc},
                            {xR, T}})
            o.AddPoint(x, y, 0);
        break;
    default:
        for (auto [x, y] : {std::pair{xL, T}, {xL, F}, {xR, F}, {xR, T}})
            o.AddPoint(x, y, 0);
        break;
    }
    Close(o);
    o.Optimization(0);
    // The same outline is added as both faces; the loop then places them half the thickness W
    // before and behind the pier line, square to the skewed pier.
    A.AddPolyLineD(o, o);
    for (int face = 0; face < 2; ++face) {
        double px = 0, py = 0;
        nubXY2Gbld(2, at.xc, at.yc, A.Data.dS, face == 0 ? -W / 2 : W / 2, 0, &px, &py);
        A.GetPolyLineD(face, A.Count() - 1).ConvertSectionTo3D(px, py, A.Data.dS, 0);
    }
    A.Data.IsNOERROR = true;
}

namespace {

TPointX PlanPoint(double x, double y) {
    TPointX p{};
    p.dX = x;
    p.dY = y;
    return p;
}

// P moved U along and V across (to the right of) direction dir.
TPointX Moved(const TPointX& P, double dir, double U, double V) {
    double x = 0, y = 0;
    nubXY2Gbld(2, P.dX, P.dY, dir, U, V, &x, &y);
    return PlanPoint(x, y);
}

// The sign of the area decides whether to reverse, so the callers may list corners in either
// sense. The polygon stays open; Lifted closes its copies.
TMakePolyline PlanPolygon(std::initializer_list<TPointX> pts) {
    TMakePolyline p;
    for (const TPointX& q : pts)
        p.AddPoint(q.dX, q.dY, 0);
    if (p.MensekiRaw() < 0)
        p.Reverse();
    return p;
}

TMakePolyline Lifted(const TMakePolyline& plan, double z) {
    TMakePolyline p;
    p.Assign(plan);
    for (int i = 0; i < p.Count(); ++i) {
        TPointX q = p[i];
        q.dZ = z;
        p.SetPoint(i, q);
    }
    Close(p);
    return p;
}

// A vertical prism over a plan polygon from AFoot to ATop.
void AddPrism(TCEPier3D& A, const TMakePolyline& plan, double ATop, double AFoot) {
    A.AddPolyLineD(Lifted(plan, ATop), Lifted(plan, AFoot));
}

// A plan outline of the abutment, counter-clockwise.
void AddPlan(TCEPier3D& A, std::initializer_list<TPointX> pts) {
    A.PolyList2D().Items(A.PolyList2D().Add()).Assign(PlanPolygon(pts));
}

} // namespace

void MakeAbut3D(double AFirst, double ALast, TCSTRouteData& R, const TCEBrdData& B, const TCEBrdPierData& P,
                TCEPier3D& A) {
    // Without wings, or without calculated wing points, an abutment is built as an ordinary pier.
    if (!(P.Data().GetIsWing() && P.IsCalcStruct)) {
        MakePier3D(AFirst, ALast, R, B, P, A);
        return;
    }
    A.PolyListD1().Clear();
    A.PolyListD2().Clear();
    A.PolyList2D().Clear();
    A.Data.IsNOERROR = false;
    const TCEBrdPierData_Rec& d = P.Data();
    A.Name = P.Name();
    const double s = P.dSta();
    if (!B.bInitFlg() || !InOpen(AFirst, ALast, s))
        return;
    // The abutment seat reads the section before any formation lowering.
    const double r = RailShift(R, B);
    TMakePolyline road;
    double cl = 0;
    TTeskXYD at{};
    if (!CstRoadSection(R, s, 0, road, cl) || orvSyuXYD1(R.SyuData(), nullptr, s, &at) != 0)
        return;
    // Rail sections were read unlowered here, so the shift comes off now. The seat S therefore
    // lies at the same height as the top in MakePier3D.
    const double m = LowestY(road) - (R.IsRail() ? r : 0.1);
    const double S = m - B.dHeight() - 0.1;
    const double F = R.SupportFoot(s, S);
    // Equals m - 0.1: with m = 9.9 and a deck height of 1.2 the seat is 8.6 and the parapet top
    // 9.8.
    const double top = S + B.dHeight();
    // MakeAbutWingRail takes these two heights as top and bottom of the rail shape.
    A.dz1 = m;
    A.dz2 = m - 0.1;
    A.dXyd = at;
    A.Data.nType = d.nType;
    A.Data.dSta = s;
    A.Data.dX = at.xc;
    A.Data.dY = at.yc;
    A.Data.dS = at.sc + P.PlotAngle();
    A.Data.dZ = cl - r;

    const bool start = P.IsFb == 0;
    // The signs of u and f turn the offsets towards smaller stations at the start abutment and
    // towards greater ones at the other.
    const double W = d.dLen[2], u = start ? -0.5 : 0.5, f = start ? -0.1 : 0.1, sc = at.sc;
    TPointX Pp[2], Pw[2], Av[2], Bv[2], Fr[2], W1[2], W2[2], W3[2], G[2], Q[2], Rv[2], K[2];
    for (int lr = 0; lr < 2; ++lr) {
        Pp[lr] = PlanPoint(P.ParaXyd[lr].xx, P.ParaXyd[lr].yy);
        Pw[lr] = PlanPoint(P.WingXyd[lr].xx, P.WingXyd[lr].yy);
        K[lr] = PlanPoint(P.WingXyd[lr].xc, P.WingXyd[lr].yc);
    }
    double mdir = 0, dist = 0;
    nubDirectiond(2, Pp[0].dX, Pp[0].dY, Pp[1].dX, Pp[1].dY, &mdir, &dist);
    for (int lr = 0; lr < 2; ++lr) {
        const double Sw = P.WingXyd[lr].sc, w = d.GetWWidth(lr), across = lr == 0 ? w : -w;
        Av[lr] = Moved(Pp[lr], sc, -W / 2, 0);
        Bv[lr] = Moved(Pp[lr], sc, W / 2, 0);
        Fr[lr] = Moved(Pp[lr], sc, f, 0);
        W1[lr] = Moved(Pw[lr], Sw, 0, across);
        W2[lr] = Moved(Pw[lr], Sw, u, 0);
        W3[lr] = Moved(W2[lr], Sw, 0, across);
        Q[lr] = start ? Av[lr] : Bv[lr];
        Rv[lr] = start ? Bv[lr] : Av[lr];
        // The wing thickness w is measured square to the wing, so along the parapet line it takes
        // w / sin of the angle between them: 0.5 at 30 degrees becomes 1. G is the inner corner
        // where wing and parapet meet. A parallel wing gives no corner, and G then falls on Q.
        const double sn = std::sin(mdir - Sw);
        const double t = sn != 0 ? w / sn : 0;
        G[lr] = Moved(Q[lr], mdir, lr == 0 ? t : -t, 0);
        A.wPnt[lr] = Pw[lr];
        A.pPnt[lr] = Fr[lr];
    }
    // The parapet above the seat, the body below it, then the wings.
    for (int lr = 0; lr < 2; ++lr)
        AddPrism(A, PlanPolygon({G[lr], Q[lr], Fr[lr]}), top, S);
    AddPrism(A, PlanPolygon({Fr[0], G[0], G[1], Fr[1]}), top, S);
    // Below the seat the body is split like the parapet, into two corner triangles and a middle
    // block, and its plan outlines are kept as well.
    for (int lr = 0; lr < 2; ++lr) {
        const TMakePolyline p = PlanPolygon({G[lr], Av[lr], Bv[lr]});
        AddPrism(A, p, S, F);
        A.PolyList2D().Items(A.PolyList2D().Add()).Assign(p);
    }
    {
        const TMakePolyline p = PlanPolygon({Rv[0], G[0], G[1], Rv[1]});
        AddPrism(A, p, S, F);
        A.PolyList2D().Items(A.PolyList2D().Add()).Assign(p);
    }
    // The wings go from the parapet top down to the foot in one piece, as they stand beside both
    // parapet and body.
    for (int lr = 0; lr < 2; ++lr) {
        const TMakePolyline p = PlanPolygon({Pw[lr], Q[lr], G[lr], W1[lr]});
        AddPrism(A, p, top, F);
        A.PolyList2D().Items(A.PolyList2D().Add()).Assign(p);
    }
    // The ground beside the wings, open outlines.
    const bool rightAbove = P.WingXyd[1].sta > P.WingXyd[0].sta;
    // At the start abutment far is the wing with the smaller station, otherwise the one with the
    // greater. With the left wing at 100 and the right at 98 at the start, far is 1.
    const int far = (start ? !rightAbove : rightAbove) ? 1 : 0, near = 1 - far;
    for (int lr = 0; lr < 2; ++lr) {
        if (lr == far)
            AddPlan(A, {G[lr], W1[lr], K[lr], K[near]});
        else
            AddPlan(A, {G[lr], W1[lr], K[lr]});
    }
    AddPlan(A, {W1[near], K[0], K[1]});
    for (int lr = 0; lr < 2; ++lr)
        AddPlan(A, {W1[lr], Pw[lr], W2[lr], W3[lr], K[far]});
    AddPlan(A, {G[0], G[1], K[near]});
    A.Data.IsNOERROR = true;
}

// Adds the edge shapes along the wings as a row of outlines per side. It needs wPnt, pPnt, dz1,
// dz2 and dXyd as MakeAbut3D leaves them in the pier.
void MakeAbutWingRail(const TStaList& APiece, TCSTRouteData& R, const TCEBrdData& B, const TCEBrdPierData& P,
                      TCEPier3D& A) {
    if (!(P.Data().GetIsWing() && P.IsCalcStruct) || !B.bInitFlg())
        return;
    const bool start = P.IsFb == 0;
    const TCEBrdSection_Rec& sect = B.BrdSect();
    for (int lr = 0; lr < 2; ++lr) {
        A.GetPolyTopListD(lr).Clear();
        const double ps = P.ParaXyd[lr].sta, ws = P.WingXyd[lr].sta;
        // The wing station can lie on either side of the parapet station, so the range is put in
        // order first.
        const double lo = std::min(ps, ws), hi = std::max(ps, ws);
        TStaList st;
        if (!ClipStaList(APiece, lo, hi, st) || st.Count() == 0)
            continue;
        // The lower station is in the clipped list only if the piece starts at or before it; only
        // then is the wall marked as good.
        if (st.IndexOf(lo) >= 0) {
            A.Data.IsNOERRORWall = true;
            AddSta(st, lo);
            AddSta(st, hi);
            st.Sort();
            st.DeleteDup();
        }
        double frame = 0, dist = 0;
        nubDirectiond(2, A.wPnt[lr].dX, A.wPnt[lr].dY, A.pPnt[lr].dX, A.pPnt[lr].dY, &frame, &dist);
        // The quarter turn makes the frame's axis square to the wing line, so a below is the
        // distance of the alignment point from that line and c its position along it from the
        // parapet point.
        frame += std::numbers::pi / 2;
        for (int i = 0; i < st.Count(); ++i) {
            const double sta = st[i];
            TTeskXYD at{};
            if (orvSyuXYD1(R.SyuData(), nullptr, sta, &at) != 0)
                continue;
            double a = 0, c = 0;
            nubXY2Lcld(2, A.pPnt[lr].dX, A.pPnt[lr].dY, frame, at.xc, at.yc, &a, &c);
            if (c < 0) {
                // Stations with c below zero are dropped, except the parapet's own, whose
                // alignment point is moved by the same 0.1 as the parapet point.
                if (std::fabs(sta - ps) > kHalfTol)
                    continue;
                double x = 0, y = 0;
                nubXY2Gbld(2, at.xc, at.yc, A.dXyd.sc, start ? -0.1 : 0.1, 0, &x, &y);
                at.xc = x;
                at.yc = y;
            }
            // The edge shape is built outwards from X, so X is drawn in by the side's full width:
            // -6 with a width of 0.6 becomes -5.4.
            double X = start ? -a : a;
            X += lr == 0 ? sect.GetAllWidth(0) : -sect.GetAllWidth(1);
            TMakePolyline road;
            double cl = 0;
            if (!CstRoadSection(R, sta, 0, road, cl, 1 << lr))
                continue;
            const double h = road.FindXtoY(X);
            TMakePolyline shape, clip;
            // The road height is held at or above dz1, so the rail does not start below its own
            // top line.
            MakeBrdEdgeShape(sect, lr, X, std::max(h, A.dz1), A.dz1, A.dz2, shape, clip);
            shape.ConvertSectionTo3D(at.xc, at.yc, at.sc, 0);
            Close(shape);
            if (lr == 1)
                shape.Reverse();
            A.GetPolyTopListD(lr).Items(A.GetPolyTopListD(lr).Add()).Assign(shape);
        }
    }
}

void MakePier3DList(const TStaList& APiece, TCSTRouteData& R, int nBrd, TCEPier3DList& AList) {
    TCEBrdData& B = R.CESData()->BrdList().GetItems(nBrd);
    if (APiece.Count() == 0 || !B.bInitFlg())
        return;
    const double a = APiece[0], b = APiece[APiece.Count() - 1];
    for (int i = 0; i < B.PierList().Count(); ++i) {
        TCEBrdPierData& P = B.PierList().GetItems(i);
        TCEPier3D& A = AList.GetItems(AList.Add());
        // Runs before the two calls below because they read the pier's IsCalcStruct flag and its
        // wing and parapet points.
        P.CalcStruct(&R, B);
        if (InOpen(a, b, P.dSta()))
            MakeAbut3D(a, b, R, B, P, A);
        MakeAbutWingRail(APiece, R, B, P, A);
    }
}

void MakeBrd3DList(const TStaList& AStaList, TCSTRouteData& R, TCEBrd3DList& AList) {
    AList.Clear();
    if (!R.CESData() || AStaList.Count() == 0)
        return;
    TCEBrdList& bl = R.CESData()->BrdList();
    TCstDirList dirs;
    const int last = AStaList.Count() - 1;
    for (int n = 0; n < bl.Count(); ++n) {
        const TCEBrdData& B = bl.GetItems(n);
        dirs.Clear();
        dirs.AddBrdDirData(R, B);
        // Takes one station before the bridge as a margin, which ClipStaList cuts back later. A
        // start at index 5 gives 4; a start that is not in the list gives 0.
        const int i0 = std::max(AStaList.IndexOf(B.dSta1()) - 1, 0);
        int i1 = AStaList.IndexOf(B.dSta2());
        // One station past the end in the same way, or the last one when the end is not found or
        // nothing follows it.
        i1 = i1 < 0 || i1 + 1 > last || !(AStaList[last] > B.dSta2()) ? last : i1 + 1;

        // Index range of a piece; lead and trail tell whether it also reaches towards the station
        // just before or after it.
        struct TPiece {
            int s, e;
            bool lead, trail;
        };
        std::vector<TPiece> pieces;
        int s = i0;
        auto leadAt = [&](int start) {
            return start != i0 && start > 0 && AStaList.Kinds(start - 1).Has(25);
        };
        // Kind 24 opens a new piece at its station, kind 25 closes the piece at its own. For
        // indices 0 to 9 with 24 at 4 and 25 at 6, the pieces are 0-3 with trail, 4-6, and 7-9
        // with lead.
        for (int k = i0; k <= i1; ++k) {
            const TStaKinds kinds = AStaList.Kinds(k);
            if (kinds.Has(24) && k > i0) {
                pieces.push_back({s, k - 1, leadAt(s), true});
                s = k;
            } else if (kinds.Has(25)) {
                pieces.push_back({s, k, leadAt(s), false});
                s = k + 1;
            }
        }
        std::vector<std::unique_ptr<TStaList>> lists;
        // The gap lets a piece run up to the neighbouring break without taking its station. If
        // kind 24 directly follows kind 25, the piece has e = s - 1 and consists of the two gap
        // stations alone.
        auto makeList = [&](const TPiece& p) {
            auto L = std::make_unique<TStaList>();
            L->SetStSta(AStaList.StSta());
            L->SetEdSta(AStaList.EdSta());
            if (p.lead)
                AddSta(*L, AStaList[p.s - 1] + kNoseGap);
            for (int k = p.s; k <= p.e; ++k)
                AddSta(*L, AStaList[k]);
            if (p.trail)
                AddSta(*L, AStaList[p.e + 1] - kNoseGap);
            lists.push_back(std::move(L));
        };
        // Without breaks the whole list is passed on, and ClipStaList narrows it to the bridge.
        if (pieces.empty()) {
            auto L = std::make_unique<TStaList>();
            L->Assign(AStaList);
            lists.push_back(std::move(L));
        } else {
            for (const TPiece& p : pieces)
                makeList(p);
            // The last piece holds the stations from its start on (a start
            // at i1 itself keeps only that station, not the whole bridge).
            if (s <= i1)
                makeList({s, i1, leadAt(s), false});
        }
        // A bridge yields one deck per piece, each with its own pier list, so a divided bridge
        // fills several entries.
        for (const auto& L : lists) {
            TCEBrd3D& deck = AList.GetItems(AList.Add());
            deck.Clear();
            MakeBrdDeck3D(*L, R, n, deck, dirs);
            MakePier3DList(*L, R, n, deck.Pier3DList());
        }
    }
}

} // namespace kel
