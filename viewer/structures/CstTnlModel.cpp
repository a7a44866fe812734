#include "viewer/structures/CstTnlModel.h"

#include "alignment/Sorvan.h"
#include "core/base/ScopedSetter.h"
#include "platform/sys/KelError.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/slopefaces/AOExPoints.h"
#include "viewer/structures/CesData.h"
#include "viewer/structures/CstBrdModel.h"
#include "viewer/structures/CstRoute.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHalfTol = 0.5e-6;
// Elements are evaluated in section axes: X across, Y up.
constexpr std::int32_t kSectionAxes = 0;

void Append(TMakePolyline& dst, const TMakePolyline& src, bool reversed) {
    const int n = src.Count();
    for (int i = 0; i < n; ++i)
        dst.AddPoint(src[reversed ? n - 1 - i : i]);
}

TMakePolyline Mirrored(const TMakePolyline& p) {
    TMakePolyline q;
    q.Assign(p);
    MirrorPolylineX(q);
    return q;
}

void Close(TMakePolyline& p) {
    if (p.Count() > 0)
        p.AddPoint(p.First());
}

// The outline with a point 0.2 below its first point in front and one 0.2
// below its last point behind, closed.
void OutlineDrop(TMakePolyline& x) {
    if (x.Count() == 0)
        return;
    const TPointX f = x.First(), l = x.Last();
    x.InsPoint(0, f.dX, f.dY - 0.2, f.dZ);
    x.AddPoint(l.dX, l.dY - 0.2, l.dZ);
    Close(x);
    x.Optimization(0);
}

bool RoadAt(TCSTRouteData& R, double sta, TOfkSingleData& rec) {
    rec.Clear();
    MakeOfkSingleData(rec, R.SyuData(), R.JsfBlock(), R.OfkBlock(), sta);
    return !rec.Err;
}

TPointX Across(const TTeskXYD& at, double along, double across) {
    double x = 0, y = 0;
    nubXY2Gbld(2, at.xc, at.yc, at.sc, along, across, &x, &y);
    return TPointX{x, y, 0};
}

// Rings of the lining from the left and right lines (upper lines crown to
// spring line, lower lines spring line down).
void MakeRings(TTnlSectionPolyline& D, TMakePolyline& aPolyX, bool DivPoly, const TMakePolyline& lIU,
               const TMakePolyline& lIL, const TMakePolyline& lOU, const TMakePolyline& lOL) {
    const TMakePolyline rIU = Mirrored(lIU), rIL = Mirrored(lIL), rOU = Mirrored(lOU), rOL = Mirrored(lOL);
    Append(aPolyX, rOL, true);
    Append(aPolyX, rOU, true);
    Append(aPolyX, lOU, false);
    Append(aPolyX, lOL, false);
    OutlineDrop(aPolyX);
    if (DivPoly) {
        Append(D.GetItems(0, 0), lIU, true);
        Append(D.GetItems(0, 0), lOU, false);
        Append(D.GetItems(0, 1), lIL, true);
        Append(D.GetItems(0, 1), lOL, false);
        Append(D.GetItems(1, 0), rIU, false);
        Append(D.GetItems(1, 0), rOU, true);
        Append(D.GetItems(1, 1), rIL, false);
        Append(D.GetItems(1, 1), rOL, true);
    } else {
        TMakePolyline& r = D.GetItems(0, 0);
        Append(r, lIL, true);
        Append(r, lIU, true);
        Append(r, rIU, false);
        Append(r, rIL, false);
        Append(r, rOL, true);
        Append(r, rOU, true);
        Append(r, lOU, false);
        Append(r, lOL, false);
    }
}

void CloseAll(TTnlSectionPolyline& D) {
    for (int s = 0; s < 2; ++s)
        for (int p = 0; p < 3; ++p) {
            TMakePolyline& q = D.GetItems(s, p);
            if (q.Count() > 0) {
                Close(q);
                q.Optimization(0);
            }
        }
}

} // namespace

void TTnlSectionPolyline::Clear() {
    for (auto& row : FData)
        for (auto& p : row)
            p.Clear();
}

void TTnlSectionPolyline::Assign(const TTnlSectionPolyline& Source) {
    for (int s = 0; s < 2; ++s)
        for (int p = 0; p < 3; ++p)
            FData[s][p].Assign(Source.FData[s][p]);
}

bool MakeTnl3CircleElements(const TCETnlData& Tnl, bool AOuter, bool ARight, TSENKEId& E1, TSENKEId& E2) {
    const TCETnlSection_Rec& S = Tnl.TnlSect();
    double R1 = S.dR1, R3 = S.dR3;
    const double h = S.dFH2SL + S.dFH2FL;
    if (!(R1 >= 0.1) || !(R3 >= 0.1) || !(h >= 0.1) || !(h < R3))
        return false;
    if (AOuter) {
        R1 += S.dThicknessOfLining;
        R3 += S.dThicknessOfLining;
    }
    E1 = TSENKEId{};
    E2 = TSENKEId{};
    E1.mode = 2;
    E1.x1 = 0;
    E1.y1 = R1;
    E1.s1 = 0;
    E1.rs = E1.re = R1;
    E1.len = R1 * kPi / 2;
    E2.mode = 2;
    E2.x1 = R1;
    E2.y1 = 0;
    E2.s1 = 4.71238898038469;
    E2.rs = E2.re = R3;
    E2.len = R3 * std::asin(std::min(h, R3) / R3);
    E2.xm = R1 - R3;
    E2.ym = 0;
    if (!ARight) {
        E1.s1 = kPi;
        E1.rs = E1.re = -R1;
        E2.x1 = -R1;
        E2.rs = E2.re = -R3;
        E2.xm = -(R1 - R3);
    }
    return true;
}

void SampleElement(const TSENKEId& E, double APitch, TMakePolyline& APoly) {
    double x = 0, y = 0, d = 0;
    for (int i = 0;; ++i) {
        const double t = APitch * i;
        if (!(t < E.len - APitch / 4))
            break;
        if (nubSenkeiXYD1d(kSectionAxes, &E, nullptr, t, &x, &y, &d) != 0)
            break;
        APoly.AddPoint(x, y, 0);
    }
    if (nubSenkeiXYD1d(kSectionAxes, &E, nullptr, E.len - 1e-8, &x, &y, &d) == 0)
        APoly.AddPoint(x, y, 0);
}

void ProjectOnElement(const TSENKEId& E, const TMakePolyline& ASrc, TMakePolyline& ADst) {
    ADst.Clear();
    const int n = ASrc.Count();
    for (int i = 0; i < n; ++i) {
        double x = 0, y = 0, d = 0;
        if (i == 0 || i == n - 1) {
            nubSenkeiXYD1d(kSectionAxes, &E, nullptr, i == 0 ? 0 : E.len - 1e-8, &x, &y, &d);
        } else {
            double dir = 0, dist = 0;
            nubDirectiond(2, E.xm, E.ym, ASrc[i].dX, ASrc[i].dY, &dir, &dist);
            nubXY2Gbld(2, E.xm, E.ym, dir, std::fabs(E.rs), 0, &x, &y);
        }
        ADst.InsPoint(ADst.Count(), x, y, 0);
    }
}

void MirrorPolylineX(TMakePolyline& APoly) {
    for (int i = 0; i < APoly.Count(); ++i) {
        TPointX p = APoly[i];
        p.dX = -p.dX;
        APoly.SetPoint(i, p);
    }
}

void MakeTnlFloorBand(bool ARight, const TPointX& P, TMakePolyline& APoly) {
    APoly.Clear();
    const double x = P.dX, y = P.dY;
    if (ARight)
        for (auto [a, b] : {std::pair{0.0, y}, {x, y}, {x, y + 0.01}, {0.0, y + 0.01}, {0.0, y}})
            APoly.InsPoint(APoly.Count(), a, b, 0);
    else
        for (auto [a, b] : {std::pair{0.0, y}, {0.0, y + 0.01}, {x, y + 0.01}, {x, y}, {0.0, y}})
            APoly.InsPoint(APoly.Count(), a, b, 0);
}

bool TTnlModel3CirclesStrategy::Make2DProc(const TCETnlData& Tnl, TTnlSectionPolyline& D,
                                           TMakePolyline& aPolyX, bool DivPoly) {
    D.Clear();
    TSENKEId i1, i2, o1, o2;
    if (!MakeTnl3CircleElements(Tnl, false, false, i1, i2) ||
        !MakeTnl3CircleElements(Tnl, true, false, o1, o2))
        return false;
    TMakePolyline OU, OL, IU, IL;
    SampleElement(o1, 1.0, OU);
    SampleElement(o2, 1.0, OL);
    ProjectOnElement(i1, OU, IU);
    ProjectOnElement(i2, OL, IL);
    MakeRings(D, aPolyX, DivPoly, IU, IL, OU, OL);
    if (IL.Count() > 0) {
        MakeTnlFloorBand(false, IL.Last(), D.GetItems(0, 2));
        MakeTnlFloorBand(true, Mirrored(IL).Last(), D.GetItems(1, 2));
    }
    CloseAll(D);
    return true;
}

bool TTnlModelCubeStrategy::Make2DProc(const TCETnlData& Tnl, TTnlSectionPolyline& D, TMakePolyline& aPolyX,
                                       bool DivPoly) {
    D.Clear();
    const TCETnlCubeSect_Rec& c = Tnl.TnlCubeSect();
    const double A = c.FdA, B = c.FdB, T1 = c.FdT1, T2 = c.FdT2, T3 = c.FdT3, DH = c.FdDH, H1 = c.FdH1,
                 H2 = c.FdH2;
    auto line = [](std::initializer_list<std::pair<double, double>> pts) {
        TMakePolyline p;
        for (auto [x, y] : pts)
            p.InsPoint(p.Count(), x, y, 0);
        p.Reverse();
        return p;
    };
    const TMakePolyline IL = line({{0, -DH}, {-A / 2 + H2, -DH}, {-A / 2, -DH + H1}, {-A / 2, -DH + B / 2}});
    const TMakePolyline IU =
        line({{-A / 2, -DH + B / 2}, {-A / 2, -DH + B - H1}, {-A / 2 + H2, -DH + B}, {0, -DH + B}});
    const TMakePolyline OL = line({{0, -DH - T2}, {-A / 2 - T3, -DH - T2}, {-A / 2 - T3, -DH + B / 2}});
    const TMakePolyline OU =
        line({{-A / 2 - T3, -DH + B / 2}, {-A / 2 - T3, -DH + B + T1}, {0, -DH + B + T1}});
    MakeRings(D, aPolyX, DivPoly, IU, IL, OU, OL);
    CloseAll(D);
    return true;
}

bool TTnlMDStrategyFactory::CreateModelStrategy(int AShapeType,
                                                std::unique_ptr<ITnlModelStrategy>& AStrategy) {
    if (AShapeType == tnlCube)
        AStrategy = std::make_unique<TTnlModelCubeStrategy>();
    else
        AStrategy = std::make_unique<TTnlModel3CirclesStrategy>();
    return true;
}

bool MakeTnl2DSection(const TCETnlData& Tnl, TTnlSectionPolyline& DstPoly, TMakePolyline& aPolyX,
                      bool DivPoly) {
    std::unique_ptr<ITnlModelStrategy> s;
    TTnlMDStrategyFactory::CreateModelStrategy(Tnl.ShapeType(), s);
    return s->Make2DProc(Tnl, DstPoly, aPolyX, DivPoly);
}

// Sections of the body --------------------------------------------------------

void TTnlSection::Clear() {
    PolyD2D.Clear();
    PolyD.Clear();
    PolyX.Clear();
}

bool GetTnlSection(TTnlSection& A, const TTnlSectionPolyline& A2D, const TMakePolyline& APolyX, double ASta,
                   TCSTRouteData& R, int nTnl) {
    A.Clear();
    const TCETnlData& T = R.CESData()->TnlList().GetItems(nTnl);
    if (!T.bInitFlg())
        return false;
    A.PolyD2D.Assign(A2D);
    A.PolyX.Assign(APolyX);
    TTeskXYD at{};
    TOfkSingleData rec;
    if (!R.SyuData() || orvSyuXYD1(R.SyuData(), nullptr, ASta, &at) != 0 || !RoadAt(R, ASta, rec)) {
        A.Clear();
        return false;
    }
    A.dSta = ASta;
    A.Xyd = at;
    A.dZ = rec.clJH;
    A.dCLD = rec.shift + T.dShiftE();
    A.dFH = rec.clJH + T.dFH2SL();
    const TPointX P = Across(at, 0, A.dCLD);
    for (int s = 0; s < 2; ++s)
        for (int p = 0; p < 3; ++p) {
            TMakePolyline& d = A.PolyD.GetItems(s, p);
            TMakePolyline& q = A.PolyD2D.GetItems(s, p);
            d.Assign(q);
            d.ConvertSectionTo3D(P.dX, P.dY, at.sc, A.dFH);
            for (int i = 0; i < q.Count(); ++i) {
                TPointX v = q[i];
                v.dX += A.dCLD;
                v.dY += A.dFH;
                q.SetPoint(i, v);
            }
        }
    A.PolyX.ConvertSectionTo3D(P.dX, P.dY, at.sc, A.dFH);
    return true;
}

// Portals ------------------------------------------------------------------------

bool MakeTnlEntSection(const TCETnlData& Tnl, int se, TMakePolyline& W, TMakePolyline& F0, TMakePolyline& F1,
                       TMakePolyline& X) {
    TSENKEId i1, i2, o1, o2;
    if (!MakeTnl3CircleElements(Tnl, false, false, i1, i2) ||
        !MakeTnl3CircleElements(Tnl, true, false, o1, o2))
        return false;
    TMakePolyline OU, OL, IU, IL;
    SampleElement(o1, 1.0, OU);
    SampleElement(o2, 1.0, OL);
    ProjectOnElement(i1, OU, IU);
    ProjectOnElement(i2, OL, IL);
    TMakePolyline inner;
    Append(inner, IU, false);
    Append(inner, IL, false);
    TMakePolyline L;
    Append(L, inner, true);
    const TMakePolyline R = Mirrored(inner);
    const TCETnlSection_Rec& S = Tnl.TnlSect();
    const double top = S.dR1 + Tnl.GetdWallHeight(se), h = S.dFH2SL + S.dFH2FL;
    TMakePolyline side[2];
    for (int lr = 0; lr < 2; ++lr) {
        const double l = lr == 0 ? -Tnl.GetdWallLen(se, 0, 0) : Tnl.GetdWallLen(se, 1, 0);
        for (auto [x, y] : {std::pair{0.0, top}, {l, top}, {l, -h}})
            side[lr].InsPoint(side[lr].Count(), x, y, 0);
    }
    side[1].Reverse();
    W.Clear();
    Append(W, L, false);
    Append(W, R, false);
    Append(W, side[1], false);
    Append(W, side[0], false);
    Close(W);
    W.Optimization(0);
    if (L.Count() > 0)
        MakeTnlFloorBand(false, L.First(), F0);
    if (R.Count() > 0)
        MakeTnlFloorBand(true, R.Last(), F1);
    X.Clear();
    Append(X, side[1], false);
    Append(X, side[0], false);
    OutlineDrop(X);
    return true;
}

namespace {

// The wall length that reaches the slope at height H, from the slope
// section's end point of side lr; false when that point lies on the other side.
bool SlopeWallLength(const TMakePolyline& slope, int lr, double H, double& len) {
    const TPointX e = lr == 0 ? slope.First() : slope.Last();
    if (lr == 0 ? !(e.dX < 0) : !(e.dX >= 0))
        return false;
    if (e.dY <= H) {
        len = std::fabs(e.dX);
        return true;
    }
    // Heights against offsets between the point and the centre line.
    std::vector<std::pair<double, double>> yx;
    for (int i = 0; i < slope.Count(); ++i) {
        const TPointX p = slope[i];
        if (lr == 0 ? (p.dX >= e.dX && p.dX <= 0) : (p.dX <= e.dX && p.dX >= 0))
            yx.emplace_back(p.dY, p.dX);
    }
    std::sort(yx.begin(), yx.end());
    TMakePolyline t;
    for (auto [y, x] : yx)
        t.InsPoint(t.Count(), y, x, 0);
    if (t.Count() == 0)
        return false;
    len = std::fabs(t.FindXtoY(H));
    return true;
}

// The top line and area of a portal's backfill in plan.
void MakeTnlEntSurf(const TCETnlEntrance_Rec& E, const TTeskXYD& at, int se, double w0, double w1,
                    TMakePolyline& top, TMakePolyline& area) {
    TMakePolyline wall[2], fill[2];
    TAOExPoints arc[2];
    E.calcSurfArea2D(at.xc, at.yc, at.sc, se, w0, w1, wall, fill, arc);
    TMakePolyline line[2];
    for (int lr = 0; lr < 2; ++lr) {
        line[lr].Assign(fill[lr]);
        if (arc[lr].Count() > 0) {
            if (line[lr].Count() > 1)
                line[lr].SetCount(line[lr].Count() - 1);
            for (int i = 0; i < arc[lr].Count(); ++i)
                line[lr].InsPoint(line[lr].Count(), arc[lr][i]->dx, arc[lr][i]->dy, 0);
        }
    }
    top.Clear();
    Append(top, line[0], false);
    Append(top, line[1], true);
    area.Clear();
    if (wall[0].Count() > 0)
        area.InsPoint(area.Count(), wall[0].First());
    Append(area, line[0], false);
    Append(area, line[1], true);
    if (wall[1].Count() > 0)
        area.InsPoint(area.Count(), wall[1].First());
}

} // namespace

void MakeTnlEnt3D(const TStaList* AStaList, TCSTRouteData& R, TCETnlData& Tnl, int se, TCETnl3D& A3D) {
    const int e = se & 1;
    if ((AStaList && AStaList->Count() == 0) || !Tnl.bInitFlg() || !Tnl.GetIsWall(e))
        return;
    TCEEnt3D& P = A3D.GetEnt(e);
    const double t = Tnl.GetdThicknessOfWall(e);
    const double st[2] = {e == 0 ? Tnl.dSta1() : Tnl.dSta2() - t, e == 0 ? Tnl.dSta1() + t : Tnl.dSta2()};
    const double al[2] = {e == 0 ? -0.01 : 0, e == 0 ? 0 : 0.01};
    P.Name = e == 0 ? "起点側面壁" : "終点側面壁";
    if (AStaList) {
        const double a = AStaList->Items(0) - kHalfTol, b = AStaList->Items(AStaList->Count() - 1) + kHalfTol;
        if (!(a < st[0] && st[0] < b && a < st[1] && st[1] < b))
            return;
    }
    // Automatic lengths shape only this build: the stored ones come back.
    TCETnlEntrance_Rec& E = Tnl.GetTnlEnt(e);
    const double stored[2] = {E.GetWallLen(0), E.GetWallLen(1)};
    const TScopeRestore restore([&E, &stored] {
        E.SetWallLen(0, stored[0]);
        E.SetWallLen(1, stored[1]);
    });
    const TCETnlSection_Rec& S = Tnl.TnlSect();
    if (E.AutoWall()) {
        const double endSta = e == 0 ? Tnl.dSta1() : Tnl.dSta2();
        TMakePolyline slope;
        TOfkSingleData rec;
        if (R.NrKdnPoly(endSta, slope) && slope.Count() > 0 && RoadAt(R, endSta, rec)) {
            const double H = rec.clJH + S.dFH2SL + S.dR1 + Tnl.GetdWallHeight(e) - 0.5;
            for (int i = 0; i < slope.Count(); ++i) {
                TPointX p = slope[i];
                p.dX -= Tnl.dShiftE() + rec.shift;
                slope.SetPoint(i, p);
            }
            for (int lr = 0; lr < 2; ++lr) {
                double len = 0;
                if (SlopeWallLength(slope, lr, H, len) && len < stored[lr] + 20)
                    E.SetWallLen(lr, len);
            }
        }
    }
    TMakePolyline W, F0, F1, X;
    if (!MakeTnlEntSection(Tnl, e, W, F0, F1, X))
        return;
    for (int i = 0; i < 2; ++i) {
        TOfkSingleData rec;
        TTeskXYD at{};
        if (!RoadAt(R, st[i], rec) || !R.SyuData() || orvSyuXYD1(R.SyuData(), nullptr, st[i], &at) != 0)
            return;
        if (AStaList) {
            TStaList& L = P.StaList();
            L.SetStSta(AStaList->StSta());
            L.SetEdSta(AStaList->EdSta());
            const int n = L.Count();
            L.Add(st[i]);
            if (L.Count() > n) {
                TStaRec& r = L.StaRec(L.Count() - 1);
                r.dX = at.xc, r.dY = at.yc, r.dS = at.sc, r.dZ = rec.clJH;
            }
        }
        const double cl = rec.shift + Tnl.dShiftE();
        const TPointX p = Across(at, al[i], cl);
        const double z = rec.clJH + S.dFH2SL;
        for (auto [src, dst] : {std::pair{&W, &P.PolyListD()},
                                {&F0, &P.GetPolyListB(0)},
                                {&F1, &P.GetPolyListB(1)},
                                {&X, &P.PolyListX()}}) {
            TMakePolyline& q = dst->Items(dst->Add());
            q.Assign(*src);
            q.ConvertSectionTo3D(p.dX, p.dY, at.sc, z);
        }
        if (i != e)
            continue;
        const double B = S.dR1 + S.dFH2SL + S.dThicknessOfLining + 0.5;
        double h = S.dR1 + S.dFH2SL + Tnl.GetdWallHeight(e) - 0.5;
        if (h < B)
            h = B + 0.5;
        const double l0 = E.GetWallLen(0), l1 = E.GetWallLen(1);
        P.SurfW[0] = cl - l0 - rec.GetOutMaxD(0);
        P.SurfW[1] = cl + l1 - rec.GetOutMaxD(1);
        P.SurfH = h + rec.clJH;
        TMakePolyline top;
        MakeTnlEntSurf(E, at, e, cl - l0, cl + l1, top, P.SurfArea());
        if (e == 0) {
            top.Reverse();
            P.SurfArea().Reverse();
        }
        Close(top);
        for (int k = 0; k < 2; ++k) {
            TMakePolyline& q = P.PolyListSurf().Items(P.PolyListSurf().Add());
            for (int j = 0; j < top.Count(); ++j)
                q.InsPoint(q.Count(), top[j].dX, top[j].dY, h + rec.clJH - 0.001 * k);
        }
    }
    P.IsNOERROR = true;
}

void MakeTnl3D(const TStaList& AStaList, TCSTRouteData& R, int nTnl, TCETnl3D& A) {
    A.Clear();
    TCETnlData& T = R.CESData()->TnlList().GetItems(nTnl);
    if (T.bInitFlg()) {
        A.Name = T.Name();
        const double a = T.dSta1() + (T.GetIsWall(0) ? T.GetdThicknessOfWall(0) : 0);
        const double b = T.dSta2() - (T.GetIsWall(1) ? T.GetdThicknessOfWall(1) : 0);
        TStaList st;
        TTnlSectionPolyline sec2D;
        TMakePolyline x2D;
        if (ClipStaList(AStaList, a, b, st) && MakeTnl2DSection(T, sec2D, x2D, true)) {
            TTnlSection sec;
            for (int i = 0; i < st.Count(); ++i) {
                if (!GetTnlSection(sec, sec2D, x2D, st[i], R, nTnl))
                    throw EKelError("GetTnlSection失敗");
                TStaList& L = A.StaList();
                const int n = L.Count();
                L.Add(st[i]);
                if (L.Count() > n) {
                    TStaRec& r = L.StaRec(L.Count() - 1);
                    r.dX = sec.Xyd.xc, r.dY = sec.Xyd.yc, r.dS = sec.Xyd.sc, r.dZ = sec.dZ;
                }
                for (int s = 0; s < 2; ++s)
                    for (int p = 0; p < 3; ++p)
                        A.GetPolyListD(s, p)
                            .Items(A.GetPolyListD(s, p).Add())
                            .Assign(sec.PolyD.GetItems(s, p));
                A.PolyListX().Items(A.PolyListX().Add()).Assign(sec.PolyX);
            }
            A.IsNOERROR = st.Count() > 1;
        }
    }
    for (int e = 0; e < 2; ++e)
        MakeTnlEnt3D(&AStaList, R, T, e, A);
}

void MakeTnl3DList(const TStaList& AStaList, TCSTRouteData& R, TCETnl3DList& AList) {
    AList.Clear();
    if (!R.CESData())
        return;
    for (int i = 0; i < R.CESData()->TnlCount(); ++i)
        MakeTnl3D(AStaList, R, i, AList.GetItems(AList.Add()));
}

} // namespace kel
