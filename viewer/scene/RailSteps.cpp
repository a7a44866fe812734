#include "viewer/scene/RailSteps.h"

#include "viewer/railmodel/AcisSection.h"
#include "viewer/railmodel/FormationWiden.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RoadModels.h"
#include "viewer/scene/RouteBuild.h"
#include "viewer/scene/StructureSteps.h"
#include "viewer/scene3d/Kel3DModel.h"
#include "viewer/scene3d/RDMST.h"

#include "core/base/Precision.h"
#include "core/values/StaList.h"
#include "core/values/ToleranceMath.h"
#include "engine/rail/RailData.h"
#include "engine/rail/RailList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace kel {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

struct TXY {
    double x, y;
};

// Half outlines of the profile rails: the first point's X is the rail's
// axis, X = 0 the gauge face of the head.
const TXY k50N[] = {{-31.795, -153},       {40.7048, -152.9964},  {40.7048, -141.0213},  {-7.8821, -128.8746},
                    {-14.9633, -125.4205}, {-20.0345, -119.3908}, {-22.2237, -111.8223}, {-23.3989, -94.5841},
                    {-23.3964, -77.306},   {-22.216, -60.0682},   {-20.0258, -52.5014},  {-14.9548, -46.4732},
                    {-7.8746, -43.0199},   {0.705, -40.875},      {0, -12.6751},         {-1.8475, -6.3133},
                    {-6.59, -1.6879},      {-12.9959, 0},         {-31.795, 0}};
const TXY k60[] = {{-32.3999, -173.8125}, {38.1001, -173.8125},  {38.7181, -173.7146},  {39.2757, -173.4305},
                   {39.7181, -172.988},   {40.0022, -172.4305},  {40.1001, -171.8125},  {40.1001, -164.1798},
                   {39.9953, -163.3936},  {39.688, -162.6624},   {39.1999, -162.0372},  {38.565, -161.5618},
                   {37.8277, -161.2694},  {-8.4646, -149.6963},  {-12.8899, -147.9787}, {-16.7514, -145.2178},
                   {-19.8079, -141.5859}, {-21.8688, -137.3097}, {-22.8053, -132.656},  {-23.661, -118.1173},
                   {-24.0929, -103.5598}, {-24.1007, -88.9959},  {-23.6842, -74.4379},  {-22.8439, -59.8983},
                   {-21.9111, -55.2399},  {-19.8516, -50.9585},  {-16.7944, -47.3219},  {-12.9306, -44.5574},
                   {-8.5018, -42.8379},   {-3.7858, -41.6589},   {-2.5351, -41.1593},   {-1.4632, -40.3441},
                   {-0.6478, -39.2723},   {-0.148, -38.0218},    {0, -36.6833},         {-0.5919, -13.0074},
                   {-1.1945, -9.4073},    {-2.7742, -6.1167},    {-5.2064, -3.3949},    {-8.2994, -1.4566},
                   {-11.8093, -0.4545},   {-12.9227, -0.3135},   {-14.0391, -0.1974},   {-15.1578, -0.1065},
                   {-16.2782, -0.0407},   {-17.3999, 0},         {-23.3993, 0.12},      {-29.3996, 0.18},
                   {-32.3999, 0.1875}};

void Put(TMakePolyline& P, double x, double y) {
    P.Points().push_back(TPointX{x, y, 0});
}

void PutAll(TMakePolyline& P, std::initializer_list<TXY> pts, bool Close) {
    for (const TXY& q : pts)
        Put(P, q.x, q.y);
    if (Close && !P.Points().empty())
        P.Points().push_back(P.Points().front());
}

// The full outline of a profile rail (half outline, then its mirror about
// the axis in reverse order) and its cap strips.
template <std::size_t N> void LoadProfile(TRWConv3DPoly& B, const TXY (&Half)[N]) {
    B.ClearDan();
    const double axis = Half[0].x;
    TMakePolyline& dan = B.PolyDan();
    for (const TXY& q : Half)
        Put(dan, q.x, q.y);
    for (std::size_t i = N; i-- > 0;)
        Put(dan, 2 * axis - Half[i].x, Half[i].y);
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (Half[i].y == Half[i + 1].y)
            continue;
        TMakePolyline& s = B.AddPolyFB();
        PutAll(s,
               {Half[i],
                Half[i + 1],
                {2 * axis - Half[i + 1].x, Half[i + 1].y},
                {2 * axis - Half[i].x, Half[i].y}},
               true);
    }
}

// Entry Name of the route's colour set (set 0 when the index is out of range).
bool RailColor(const TKel3DModel& Model, std::int32_t ColorIdx, const char* Name, std::uint32_t& Color) {
    const auto* rd = dynamic_cast<const TRDModel*>(&Model);
    const TRDMST* mst = rd ? rd->RDMST() : nullptr;
    if (!mst)
        return false;
    const TMstColorList& L = mst->ColorList();
    if (L.Count() <= 0)
        return false;
    if (ColorIdx < 0 || ColorIdx >= L.Count())
        ColorIdx = 0;
    const TRDCrolor& set = *L.GetItem(ColorIdx);
    for (int i = 0; i < set.Count && i < static_cast<int>(set.Name.size()); ++i)
        if (set.Name[static_cast<std::size_t>(i)] == Name) {
            Color = static_cast<std::uint32_t>(set.Color[static_cast<std::size_t>(i)]);
            return true;
        }
    return false;
}

void PrepareModel(TKel3DModel& Model) {
    Model.SetModelType(TModelType::mtDrawFace);
    Model.SetCullFace(true);
}

bool Differ(double a, double b) {
    return std::isnan(a) || std::isnan(b) || a != b;
}

// Both sections hold the same number of points (at least 2).
void Extrude(TKel3DModel& Model, const TMakePolyline& S1, const TMakePolyline& S2, TDrawExtrudeFaces Faces) {
    if (S1.Count() >= 2 && S1.Count() == S2.Count())
        Model.AddExtrude(S1, S2, 0, Faces);
}

void Cap(TKel3DModel& Model, const TMakePolyline& S, TDrawExtrudeFaces Faces) {
    if (S.Count() >= 3)
        Model.AddExtrude(S, S, 0, Faces);
}

constexpr TDrawExtrudeFaces kSide = 1, kFront = 2, kBack = 4, kOpen = 8;

} // namespace

// ---- section converter

void TRWConv3DPoly::InitParam(const TRDRouteData& Route, TRailData& RailData, double Sta, double AOffset) {
    Route.RouteJsfXyd(Sta, Fxx, Fyy, Fzz, Fhss, Fvss);
    Fsinsg = std::sin(Fhss);
    Fcossg = std::cos(Fhss);
    StaOffsetToXYSCSide(true, Fxx, Fyy, Fsinsg, Fcossg, 0, AOffset, Fxx, Fyy);
    TRailD_Rec rec{};
    RailData.GetRailD(Sta, rec, true, true);
    FSlackL = rec.SlackL / 1000;
    FSlackR = rec.SlackR / 1000;
    FSect.SetRailD(static_cast<TRailCalcMode>(RailData.RailInfo().CalcMode()), rec);
}

void TRWConv3DPoly::InitParam(const TRWConv3DPoly& P) {
    Fxx = P.Fxx, Fyy = P.Fyy, Fzz = P.Fzz, Fhss = P.Fhss, Fvss = P.Fvss;
    Fsinsg = P.Fsinsg, Fcossg = P.Fcossg;
    FSlackL = P.FSlackL, FSlackR = P.FSlackR;
    FSect.SetRailD(P.FSect);
}

void TRWConv3DPoly::CantConv(const TMakePolyline& APoly) {
    FPolyCant.Clear();
    for (const TPointX& p : APoly.Points()) {
        double x = 0, y = 0;
        FSect.CalcCantXY(p.dX, p.dY, x, y);
        FPolyCant.Points().push_back(TPointX{x, y, 0});
    }
}

void TRWConv3DPoly::Place(const TMakePolyline& APoly2D, double Along, TMakePolyline& AOut) {
    double x0 = 0, y0 = 0;
    StaOffsetToXYSCSide(true, Fxx, Fyy, Fsinsg, Fcossg, Along, 0, x0, y0);
    TZimConvParam3D p;
    TZimSection::InitConvParam3D(y0, x0, Fzz, NormalizeRad(kHalfPi - Fhss), p);
    TZimSection::Polyline2Dto3D(APoly2D, p, AOut);
    AOut.ExchangeXY();
}

void TRWConv3DPoly::ConvSweep(const TMakePolyline& APoly, double SideW) {
    FPoly1 = FPoly2;
    CantConv(APoly);
    if (FPolyCant.Count() > 0 && SideW > 0) {
        TPointX a = FPolyCant.First(), b = FPolyCant.Last();
        a.dX -= SideW;
        b.dX += SideW;
        FPolyCant.Points().insert(FPolyCant.Points().begin(), a);
        FPolyCant.Points().push_back(b);
    }
    Place(FPolyCant, 0, FPoly2);
}

template <class F> void TRWConv3DPoly::Convert(F&& F2D) {
    FPoly1 = FPoly2;
    if (FPolyCant.Count() == 0) {
        FPoly2.Clear();
        return;
    }
    F2D(FPolyWork, FPolyCant);
    if (FPolyWork.Count() == 0)
        FPoly2.Clear();
    else
        Place(FPolyWork, 0, FPoly2);
}

void TRWConv3DPoly::ConvSlab(const TMakePolyline& APoly, double BtmH) {
    CantConv(APoly);
    Convert([BtmH](TMakePolyline& D, const TMakePolyline& S) { MakeSlabPoly(D, S, BtmH); });
}

void TRWConv3DPoly::ConvConcrete(const TMakePolyline& APoly, bool IsLeft) {
    CantConv(APoly);
    Convert([IsLeft](TMakePolyline& D, const TMakePolyline& S) { MakeConcretePoly(D, S, IsLeft); });
}

void TRWConv3DPoly::ConvObj(const TMakePolyline& APoly, double ALen) {
    CantConv(APoly);
    Place(FPolyCant, -ALen, FPoly1);
    Place(FPolyCant, ALen, FPoly2);
}

void TRWConv3DPoly::MakeSlabPoly(TMakePolyline& Dst, const TMakePolyline& Src, double BtmH) {
    Dst.Clear();
    if (Src.Count() != 2)
        return;
    auto& d = Dst.Points();
    d = {Src[1], Src[0], TPointX{Src[0].dX, -BtmH, 0}, TPointX{Src[1].dX, -BtmH, 0}, Src[1]};
}

void TRWConv3DPoly::MakeConcretePoly(TMakePolyline& Dst, const TMakePolyline& Src, bool IsLeft) {
    Dst.Clear();
    if (Src.Count() != 3)
        return;
    const double d1 = IsLeft ? 480 : -480, d2 = IsLeft ? 150 : -150;
    const TPointX &p0 = Src[0], &p1 = Src[1], &p2 = Src[2];
    // Where the line from p1 towards p2 meets the vertical through xo; a
    // vertical line p1-p2 never meets it, so the height of p1 stands.
    const double xo = p1.dX + d1;
    const double dx = p2.dX - p1.dX, dy = p2.dY - p1.dY;
    const double yo = std::fabs(dx) > 1e-12 ? p1.dY + (xo - p1.dX) * dy / dx : p1.dY;
    double xi = IsLeft ? std::min(p0.dX, p1.dX) : std::max(p0.dX, p1.dX);
    xi -= d2;
    Dst.Points() = {
        p1, p0, TPointX{xi, p0.dY, 0}, TPointX{xi, -920, 0}, TPointX{xo, -920, 0}, TPointX{xo, yo, 0}, p1};
    if (!IsLeft)
        Dst.Reverse();
}

TMakePolyline& TRWConv3DPoly::AddPolyFB() {
    FPolyFB.push_back(std::make_unique<TMakePolyline>());
    return *FPolyFB.back();
}

void TRWConv3DPoly::Clear() {
    FPolyCant.Clear();
    FPoly1.Clear();
    FPoly2.Clear();
    ClearDan();
}

void TRWConv3DPoly::ClearDan() {
    FPolyDan.Clear();
    FPolyFB.clear();
}

void TRWConv3DPoly::Offset(double mx, double my) {
    FPolyDan.OffesetPoints(mx, my, 0);
    for (auto& p : FPolyFB)
        p->OffesetPoints(mx, my, 0);
}

void TRWConv3DPoly::FlipX() {
    FPolyDan.FlipX(0);
    for (auto& p : FPolyFB)
        p->FlipX(0);
}

void TRWConv3DPoly::Reverse() {
    FPolyDan.Reverse();
    for (auto& p : FPolyFB)
        p->Reverse();
}

// ---- rails

void MakeRail(TRDRoute& Route, TKel3DModel& Model, const TStaList& StaList, double Offset1, double Offset2) {
    std::uint32_t c = 0;
    if (RailColor(Model, Route.FColorIdx, "レール", c))
        Model.SetBaseTColor(0, c);
    PrepareModel(Model);
    InternalMakeRail(Route, Model, StaList, Offset1);
    if (Differ(Offset1, Offset2))
        InternalMakeRail(Route, Model, StaList, Offset2);
}

namespace {

// The two profile rails at a station: left and right converters loaded,
// moved to their gauge faces and swept.
template <std::size_t N>
void ProfileRails(TRDRoute& Route, TRailData& Rail, double Sta, double Offset, double HalfGauge,
                  const TXY (&Half)[N], TRWConv3DPoly& L, TRWConv3DPoly& R) {
    L.InitParam(Route, Rail, Sta, Offset);
    R.InitParam(L);
    LoadProfile(L, Half);
    LoadProfile(R, Half);
    L.Offset(-HalfGauge - L.SlackL() * 1000, 0);
    L.ConvSweep(0);
    R.FlipX();
    R.Reverse();
    R.Offset(HalfGauge + R.SlackR() * 1000, 0);
    R.ConvSweep(0);
}

// The cap strips of both rails at one end.
template <std::size_t N>
void ProfileCaps(TRDRoute& Route, TRailData& Rail, double Sta, double Offset, double HalfGauge,
                 const TXY (&Half)[N], TKel3DModel& Model, TDrawExtrudeFaces Faces) {
    TRWConv3DPoly L, R;
    ProfileRails(Route, Rail, Sta, Offset, HalfGauge, Half, L, R);
    for (TRWConv3DPoly* b : {&L, &R})
        for (int k = 0; k < b->PolyFBCount(); ++k) {
            b->ConvSweep(b->PolyFB(k), 0);
            Cap(Model, b->Poly2(), Faces);
        }
}

template <std::size_t N>
void MakeProfileRails(TRDRoute& Route, TKel3DModel& Model, const TStaList& L, double Offset, TRailData& Rail,
                      double HalfGauge, const TXY (&Half)[N]) {
    TRWConv3DPoly left, right;
    for (int i = 0; i < L.Count(); ++i) {
        ProfileRails(Route, Rail, L[i], Offset, HalfGauge, Half, left, right);
        Extrude(Model, left.Poly1(), left.Poly2(), kSide);
        Extrude(Model, right.Poly1(), right.Poly2(), kSide);
    }
    ProfileCaps(Route, Rail, L[0], Offset, HalfGauge, Half, Model, kFront);
    ProfileCaps(Route, Rail, L[L.Count() - 1], Offset, HalfGauge, Half, Model, kBack);
}

} // namespace

void InternalMakeRail(TRDRoute& Route, TKel3DModel& Model, const TStaList& L, double Offset) {
    TRailData* rail = Route.CurRailData();
    if (!rail || L.Count() == 0)
        return;
    const double h = std::fabs(static_cast<double>(rail->RailInfo().Gauge())) / 2.0;
    if (Route.FRailModel == 1) {
        MakeProfileRails(Route, Model, L, Offset, *rail, h, k50N);
        return;
    }
    if (Route.FRailModel == 2) {
        MakeProfileRails(Route, Model, L, Offset, *rail, h, k60);
        return;
    }
    // Plain block rails, 65 x 153 mm, without a bottom face.
    TRWConv3DPoly left, right;
    const int n = L.Count();
    for (int i = 0; i < n; ++i) {
        TDrawExtrudeFaces faces = kSide | kOpen;
        if (i == 1)
            faces |= kFront;
        if (i == n - 1)
            faces |= kBack;
        left.InitParam(Route, *rail, L[i], Offset);
        right.InitParam(left);
        const double sl = left.SlackL() * 1000, sr = left.SlackR() * 1000;
        TMakePolyline pl, pr;
        PutAll(pl, {{-h - sl, -153}, {-h - sl, 0}, {-h - sl - 65, 0}, {-h - sl - 65, -153}}, true);
        PutAll(pr, {{h + sr + 65, -153}, {h + sr + 65, 0}, {h + sr, 0}, {h + sr, -153}}, true);
        left.ConvSweep(pl, 0);
        right.ConvSweep(pr, 0);
        if (i > 0) {
            Extrude(Model, left.Poly1(), left.Poly2(), faces);
            Extrude(Model, right.Poly1(), right.Poly2(), faces);
        }
    }
}

// ---- sleepers, slab and concrete walls

void MakeMakuragi(TRDRoute& Route, TKel3DModel& SleeperModel, TKel3DModel& ConcreteModel,
                  const TStaList& StaList, double Offset1, double Offset2) {
    for (TKel3DModel* m : {&SleeperModel, &ConcreteModel}) {
        std::uint32_t c = 0;
        if (RailColor(*m, Route.FColorIdx, "マクラギ", c))
            m->SetBaseTColor(0, c);
        m->SetBaseColor(1, tagRGBTRIPLE{110, 110, 110});
        PrepareModel(*m);
    }
    if (!Route.CurRailData())
        return;
    InternalMakeMakuragi(Route, SleeperModel, ConcreteModel, StaList, Offset1);
    if (Differ(Offset1, Offset2))
        InternalMakeMakuragi(Route, SleeperModel, ConcreteModel, StaList, Offset2);
}

namespace {

// The end of a concrete wall: three quadrilaterals over the six points of
// its converted section.
void WallEnd(TKel3DModel& Model, const TMakePolyline& Sect, bool IsLeft, TDrawExtrudeFaces Faces) {
    if (Sect.Count() < 6)
        return;
    TMakePolyline s = Sect;
    if (!IsLeft)
        s.Reverse();
    const TPointX P0 = s[0], P1 = s[1], P2 = s[2], P3 = s[3], P4 = s[4], P5 = s[5];
    const TPointX A{P2.dX, P2.dY, P0.dZ}, C{P0.dX, P0.dY, P3.dZ};
    for (const auto& q : {std::array<TPointX, 4>{P0, P1, P2, A}, std::array<TPointX, 4>{P0, A, P3, C},
                          std::array<TPointX, 4>{P0, C, P4, P5}}) {
        TMakePolyline f;
        f.Points().assign(q.begin(), q.end());
        f.Points().push_back(q[0]);
        if (IsLeft)
            f.Reverse();
        Cap(Model, f, Faces);
    }
}

} // namespace

void InternalMakeMakuragi(TRDRoute& Route, TKel3DModel& SleeperModel, TKel3DModel& ConcreteModel,
                          const TStaList& L, double Offset) {
    TRailData* rail = Route.CurRailData();
    if (!rail || L.Count() == 0)
        return;
    TRWConv3DPoly S[5];
    const double H = Route.FRailModel == 2 ? 174 : 153;
    const double Y0 = -30 - H;
    double D = 0;
    switch (Route.FMakuragiModel) {
    case 0:
        D = 100;
        PutAll(S[0].PolyDan(), {{1050, -170 - H}, {1050, Y0}, {-1050, Y0}, {-1050, -170 - H}}, true);
        PutAll(S[0].AddPolyFB(), {{1050, -170 - H}, {1050, Y0}, {-1050, Y0}, {-1050, -170 - H}}, true);
        break;
    case 1:
    case 2: {
        const double W = Route.FMakuragiModel == 1 ? 1000 : 900;
        const double Y1 = Y0 - (Route.FMakuragiModel == 1 ? 240 : 200), Y2 = Y0 - 40;
        D = Route.FMakuragiModel == 1 ? 87 : 70;
        PutAll(S[0].PolyDan(),
               {{W, Y1}, {W, Y0}, {340, Y0}, {240, Y2}, {-240, Y2}, {-340, Y0}, {-W, Y0}, {-W, Y1}}, true);
        PutAll(S[0].AddPolyFB(), {{-240, Y2}, {-340, Y0}, {-W, Y0}, {-W, Y1}, {-240, Y1}}, true);
        PutAll(S[0].AddPolyFB(), {{240, Y2}, {-240, Y2}, {-240, Y1}, {240, Y1}}, true);
        PutAll(S[0].AddPolyFB(), {{240, Y2}, {240, Y1}, {W, Y1}, {W, Y0}, {340, Y0}}, true);
        if (Route.FMakuragiModel == 2) {
            PutAll(S[1].PolyDan(), {{-900, Y1 + 80}, {-900, Y1 - 20}, {-420, Y1 - 20}}, false);
            PutAll(S[2].PolyDan(), {{900, Y1 + 80}, {900, Y1 - 20}, {1380, Y1 - 20}}, false);
        }
        break;
    }
    case 3:
        PutAll(S[4].PolyDan(), {{-1000, Y0}, {1000, Y0}}, false);
        break;
    default:
        break;
    }
    // Sleepers from the build start at the sleeper pitch, only along the
    // track's own stations.
    const double first = L[0], last = L[L.Count() - 1];
    if (S[0].PolyDan().Count() > 0)
        for (double s = Route.FPlotSSta + D / 1000; s <= Route.FPlotESta; s += kMakuragiPitch) {
            if (s < first || s > last)
                continue;
            S[0].InitParam(Route, *rail, s, Offset);
            S[0].ConvObj(D / 1000);
            Extrude(SleeperModel, S[0].Poly1(), S[0].Poly2(), kSide | kOpen);
            for (int k = 0; k < S[0].PolyFBCount(); ++k) {
                S[0].ConvObj(S[0].PolyFB(k), D / 1000);
                if (S[0].Poly1().Count() >= 3)
                    SleeperModel.AddExtrude(S[0].Poly1(), S[0].Poly2(), 0, kFront | kBack);
            }
        }
    const auto at = [&](double Sta) {
        S[1].InitParam(Route, *rail, Sta, Offset);
        for (int k = 2; k < 5; ++k)
            S[k].InitParam(S[1]);
        S[1].ConvConcrete(true);
        S[2].ConvConcrete(false);
        S[4].ConvSlab(920);
    };
    for (int i = 0; i < L.Count(); ++i) {
        at(L[i]);
        Extrude(ConcreteModel, S[1].Poly1(), S[1].Poly2(), kSide);
        Extrude(ConcreteModel, S[2].Poly1(), S[2].Poly2(), kSide);
        Extrude(SleeperModel, S[4].Poly1(), S[4].Poly2(), kSide);
    }
    for (const auto& [sta, faces] : {std::pair<double, TDrawExtrudeFaces>{first, kFront}, {last, kBack}}) {
        at(sta);
        WallEnd(ConcreteModel, S[1].Poly2(), true, faces);
        WallEnd(ConcreteModel, S[2].Poly2(), false, faces);
        Cap(SleeperModel, S[4].Poly2(), faces);
    }
}

// ---- formation-level items

std::vector<TRailTrackItem> RouteRailItems(TRDRoute& Route) {
    std::vector<TRailTrackItem> items;
    TRailList* list = Route.Rail();
    TRailData* cur = Route.CurRailData();
    if (!list || !cur)
        return items;
    TRailKimen kimen;
    MakeKakuDataOf(kimen, *list, cur);
    for (int i = 0; i < kimen.Count(); ++i) {
        const TRailKimen_Rec& r = kimen.GetItem(i);
        items.push_back({r.SSta, r.ESta, r.TrackW1, r.TrackW2, r.TrackType});
    }
    return items;
}

// ---- railway solids

namespace {

// Gives the rail line its own rail-form stretches back on every exit.
class TFormRangeKeeper {
public:
    explicit TFormRangeKeeper(TRailFormRange& L) : FList(L) { FKept.AssignFrom(L); }
    ~TFormRangeKeeper() { FList.AssignFrom(FKept); }

private:
    TRailFormRange& FList;
    TRailFormRange FKept;
};

} // namespace

void MakeSolidRange(const TRDRouteData& Route, const TStaList& Stations, double StSta, double EdSta,
                    double Offset, TRailData& RailData, TZimAcisSection& BaseSolid, TZimAcisSection& TopSolid,
                    TZimAcisSection& TroSolid) {
    TZimSection sect;
    TMakePolyline base, top, tro, codes[3];
    const double T = DefaultTolerance();
    for (int i = 0; i < Stations.Count(); ++i) {
        const double t = Stations[i];
        if (!(t > StSta - T / 2 && t < EdSta + T / 2))
            continue;
        sect.Clear();
        base.Clear();
        top.Clear();
        tro.Clear();
        double ax = 0, ay = 0, az = 0, h = 0, v = 0;
        Route.RouteJsfXyd(t, ax, ay, az, h, v);
        StaOffsetToXYSCSide(true, ax, ay, std::sin(h), std::cos(h), 0, Offset, ax, ay);
        TRailD_Rec rec{};
        RailData.GetRailD(t, rec, true, true);
        sect.SetRailD(static_cast<TRailCalcMode>(RailData.RailInfo().CalcMode()), rec);
        sect.MakeSection(RailData.RailLim());
        THousen housen{};
        sect.Get3DPolyline(base, top, tro, housen, ay, ax, az, kHalfPi - h);
        // The rings drop their closing point; their vertex codes (the 2D
        // sections' Z) must pair with them point for point.
        const TMakePolyline* org[3] = {&sect.BasePoly(), &sect.TopPoly(), &sect.TroPoly()};
        TMakePolyline* ring[3] = {&base, &top, &tro};
        TZimAcisSection* solid[3] = {&BaseSolid, &TopSolid, &TroSolid};
        for (int k = 0; k < 3; ++k) {
            if (ring[k]->Count() > 0)
                ring[k]->DeleteLast();
            codes[k] = *org[k];
            if (codes[k].Count() > 0)
                codes[k].DeleteLast();
            if (ring[k]->Count() > 0 && codes[k].Count() == ring[k]->Count())
                solid[k]->AddSection(*ring[k], codes[k], housen);
        }
    }
    BaseSolid.EndSection();
    TopSolid.EndSection();
    TroSolid.EndSection();
}

void MakeRailSolids(TKel3DModel& Model, TRDRoute& Route, const TStaList& StaList, double Offset,
                    std::uint32_t RailColor, std::uint32_t TrolleyColor, bool PlotRail, bool PlotTrolley) {
    TRailList* list = Route.Rail();
    if (!Route.CurRailData() || !list || StaList.Count() == 0 || !Route.Syu())
        return;
    const std::int32_t railIdx = Model.AddTColor(RailColor);
    const std::int32_t troIdx = Model.AddTColor(TrolleyColor);
    TZimAcisSection base, top, tro;
    for (int i = 0; i < list->Count(); ++i) {
        TRailData& rail = list->GetItem(i);
        TStaList work;
        for (int k = 0; k < StaList.Count(); ++k)
            work.Add(StaList[k]);
        std::array<TRailFormGroup, 4> groups;
        SplitFormGroups(groups.data(), 3, Route.Syu()->ssta, Route.Syu()->esta, rail);
        work.SetStSta(StaList[0]);
        work.SetEdSta(StaList[StaList.Count() - 1]);
        for (const TRailFormGroup& g : groups)
            for (int k = 0; k < g.StaRange.Count(); ++k) {
                work.Add(g.StaRange[k].ssta());
                work.Add(g.StaRange[k].esta());
            }
        work.Sort();
        work.DeleteDup();
        TFormRangeKeeper keep(rail.RailFormRange());
        for (const TRailFormGroup& g : groups) {
            rail.RailFormRange().AssignFrom(g.FormRange);
            for (int k = 0; k < g.StaRange.Count(); ++k) {
                const double s = g.StaRange[k].ssta(), e = g.StaRange[k].esta();
                base.Clear();
                top.Clear();
                tro.Clear();
                MakeSolidRange(Route, work, s, e, Offset, rail, base, top, tro);
                base.SetColorAll(static_cast<std::int32_t>(RailColor));
                top.SetColorAll(static_cast<std::int32_t>(RailColor));
                tro.SetColorAll(static_cast<std::int32_t>(TrolleyColor));
                if (PlotRail && rail.RailInfo().K3DPlotFlg()) {
                    Model.AddAcisModel(base, railIdx, 0);
                    Model.AddAcisModel(top, railIdx, 0);
                }
                if (PlotTrolley && rail.RailInfo().Tro3DPlotFlg())
                    Model.AddAcisModel(tro, troIdx, 0);
            }
        }
    }
}

void MakeRailData(TKel3DModel& Model, TRDRoute& Route, const TStaList& StaList, double Offset1,
                  double Offset2, bool PlotRail, bool PlotTrolley) {
    const auto* rd = dynamic_cast<const TRDModel*>(&Model);
    const TRDMST* mst = rd ? rd->RDMST() : nullptr;
    const auto rail = static_cast<std::uint32_t>(GetRouteColor(mst, Route.FColorIdx, 24));
    const auto tro = static_cast<std::uint32_t>(GetRouteColor(mst, Route.FColorIdx, 27));
    MakeRailSolids(Model, Route, StaList, Offset1, rail, tro, PlotRail, PlotTrolley);
    if (Differ(Offset1, Offset2))
        MakeRailSolids(Model, Route, StaList, Offset2, rail, tro, PlotRail, PlotTrolley);
}

} // namespace kel
