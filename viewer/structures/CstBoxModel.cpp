/*
 * Builds the 3D outlines of each culvert: a cross-section and a base at both ends, the top
 * surface, and the wing walls. MakeBox3DList calls MakeBox3D per culvert, which places the
 * outlines from GetBoxSection and then lets TBoxWingMDData add the wings to the same TCEBox3D. End
 * points, end directions and top corners are read from the box data, where
 * TCSTBoxCalcData::CalcCommon stores them, so that calculation has to come first. A failed end
 * section throws, whereas a failed wing is only flagged.
 */
#include "viewer/structures/CstBoxModel.h"

#include "alignment/Sorvan.h"
#include "engine/drawing/SurfaceClip.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/structures/CesData.h"
#include "viewer/structures/CstRoute.h"

#include <cmath>
#include <numbers>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;
// Lets a station miss a range limit by rounding and still count as inside.
constexpr double kHalfTol = 0.5e-6;

// Writes clJH only on success, so callers that ignore the result keep the 0 they started with.
bool CentreHeight(TCSTRouteData& R, double sta, double& clJH) {
    TOfkSingleData rec;
    rec.Clear();
    MakeOfkSingleData(rec, R.SyuData(), R.JsfBlock(), R.OfkBlock(), sta);
    if (rec.Err)
        return false;
    clJH = rec.clJH;
    return true;
}

double ProfileHeight(TCSTRouteData& R, double sta) {
    double gh = 0, ph = 0, g = 0;
    if (!R.SyuData() || !R.JsfBlock() || orvSyuXYD3(R.SyuData(), R.JsfBlock(), sta, &gh, &ph, &g) != 0)
        return 0;
    return ph;
}

void Place(TMakePolyline& p, const TPointX& at, double dir, double z) {
    p.ConvertSectionTo3D(at.dX, at.dY, dir, z);
}

void Poly(TMakePolyline& p, std::initializer_list<std::pair<double, double>> pts) {
    p.Clear();
    for (auto [x, y] : pts)
        p.AddPoint(x, y, 0);
}

} // namespace

// Empties the outlines only; dSta, Xyd and dZ keep the values of the last successful call, so the
// result of GetBoxSection decides whether they may be used.
void TBoxSection::Clear() {
    PolyB.Clear();
    PolyKH.Clear();
    PolyX.Clear();
    PolyKHX.Clear();
    PolyBox.Clear();
}

// Needs structure data and a valid box index. Returns false with empty outlines when the station
// is outside the culvert or the route gives no height or position there.
bool GetBoxSection(TBoxSection& A, double ASta, TCSTRouteData& R, int nBox, int se) {
    A.Clear();
    const TCEBoxData& X = R.CESData()->BoxList().GetItems(nBox);
    if (ASta < X.dSta1() - kHalfTol || ASta > X.dSta2() + kHalfTol)
        return false;
    double cl = 0;
    TTeskXYD at{};
    if (!R.SyuData() || !CentreHeight(R, ASta, cl) || orvSyuXYD1(R.SyuData(), nullptr, ASta, &at) != 0) {
        A.Clear();
        return false;
    }
    A.dSta = ASta;
    A.Xyd = at;
    A.dZ = cl;
    const TCEBoxSection_Rec& S = X.BoxSect();
    const double Aw = S.dA, B = S.dB, T1 = S.dT1, T2 = S.dT2, T3 = S.dT3, DH = S.dDH, H1 = S.dH1, H2 = S.dH2;
    // Stretches the horizontal measures for the skewed end; heights stay as they are.
    const double k = X.SyahiCalc(se);
    const double o = k * (Aw / 2 + T3), in = k * Aw / 2, hw = k * (Aw / 2 - H2);
    // Heights relative to the route, floor at -DH. With DH 0.3, B 5.0 and both slabs 0.5: bottom
    // -0.8, floor -0.3, ceiling 4.7, top 5.2.
    const double bot = -DH - T2, top = -DH + B + T1, ceil = -DH + B, floor = -DH;
    // The hollow profile is drawn as two half rings, left then right, each closed along the centre
    // line, so that a single outline can go round the opening. H2 and H1 cut the inner corners
    // across and up. The repeated bottom point ends one half and starts the other.
    Poly(A.PolyB,
         {{0, bot},         {-o, bot},         {-o, top},        {0, top},        {0, ceil},  {-hw, ceil},
          {-in, ceil - H1}, {-in, floor + H1}, {-hw, floor},     {0, floor},      {0, bot},   {0, bot},
          {0, floor},       {hw, floor},       {in, floor + H1}, {in, ceil - H1}, {hw, ceil}, {0, ceil},
          {0, top},         {o, top},          {o, bot},         {0, bot}});
    const double kw = k * S.dKW / 2;
    Poly(A.PolyKH, {{-kw, bot}, {kw, bot}, {kw, bot - S.dKH}, {-kw, bot - S.dKH}, {-kw, bot}});
    const TPointX p = X.GetBoxPntSE(se);
    const double dir = X.GetdHonSS(se) + kPi / 2;
    Place(A.PolyB, p, dir, A.dZ);
    Place(A.PolyKH, p, dir, A.dZ);
    return true;
}

// Keeps pointers only, so everything passed must outlive the MakeWing calls. AStaList may be null:
// the range check and the station entries are then left out.
void TBoxWingMDData::Init(const TStaList* AStaList, TCSTRouteData& ARoute, const TCEBoxData& ABox,
                          TCEBox3D& ABox3D) {
    FStaList = AStaList;
    FRoute = &ARoute;
    FBox = &ABox;
    FBox3D = &ABox3D;
}

bool TBoxWingMDData::MakeWing(int se) {
    const int e = se & 1;
    if (FStaList && FStaList->Count() == 0)
        return false;
    TCEBoxWing3D& W = FBox3D->GetBoxWing3D(e);
    W.Name = e == 0 ? "起点側ウイング" : "終点側ウイング";
    const TCEBoxData& X = *FBox;
    const double s = e == 0 ? X.dSta1() : X.dSta2();
    // The end must lie within the listed stations. The wing's name is already set by then, so a
    // refused wing still has one.
    if (FStaList &&
        !(FStaList->Items(0) - kHalfTol < s && s < FStaList->Items(FStaList->Count() - 1) + kHalfTol))
        return false;
    const TCEBoxSection_Rec& S = X.BoxSect();
    const double k = X.SyahiCalc(e), TH = X.GetdTH(e), Y = -S.dDH + S.dB + S.dT1;
    const double o = k * (S.dA / 2 + S.dT3);
    double cl = 0;
    CentreHeight(*FRoute, s, cl);
    TTeskXYD at{};
    if (FRoute->SyuData())
        orvSyuXYD1(FRoute->SyuData(), nullptr, s, &at);
    const TPointX pe = X.GetBoxPntSE(e);
    for (int i = 0; i < 2; ++i) {
        // Puts the two faces of the wall one wing thickness apart, the outer one on the end face.
        // Index 0 is the face nearer the culvert's start at both ends.
        const double off = i == e ? 0 : (e == 0 ? X.GetdTW(e) : -X.GetdTW(e));
        double px = 0, py = 0;
        nubXY2Gbld(2, pe.dX, pe.dY, X.dBoxSS(), off, 0, &px, &py);
        TMakePolyline& r = W.PolyListTH().Items(W.PolyListTH().Add());
        Poly(r, {{-o, Y + TH}, {o, Y + TH}, {o, Y}, {-o, Y}, {-o, Y + TH}});
        r.ConvertSectionTo3D(px, py, X.GetdHonSS(e) + kPi / 2, cl);
        if (FStaList) {
            TStaList& L = W.StaList();
            L.SetStSta(FStaList->StSta());
            L.SetEdSta(FStaList->EdSta());
            const int n = L.Count();
            L.Add(s);
            // Add may leave the list as it was, for instance on the second pass with the same
            // station; a record is filled only when one was really appended.
            if (L.Count() > n) {
                TStaRec& rec = L.StaRec(L.Count() - 1);
                rec.dX = at.xc;
                rec.dY = at.yc;
                rec.dS = at.sc;
                rec.dZ = cl;
            }
        }
    }
    // Underside of the lower slab at both ends; the side walls rise from here by HW, which is 6.5
    // for 5.0, 0.5, 0.5 and TH 0.5.
    const double b0 = ProfileHeight(*FRoute, X.dSta1()) - (S.dDH + S.dT2);
    const double b1 = ProfileHeight(*FRoute, X.dSta2()) - (S.dDH + S.dT2);
    const TPointX a = X.GetBoxPntSE(0), b = X.GetBoxPntSE(1);
    const double L = std::hypot(b.dX - a.dX, b.dY - a.dY);
    const double HW = S.dB + S.dT1 + S.dT2 + TH;
    for (int j = 0; j < 2; ++j) {
        const double shift = j == 0 ? 0 : X.GetdTW(e);
        const double pos = e == 0 ? shift : L - shift;
        const double zb = L > 0 ? nubHDaiked(0, b0, L, b1, pos) : b0;
        for (int lr = 0; lr < 2; ++lr) {
            TPointX p1 = BoxEdgePoint(X, e, lr, 0, shift),
                    p2 = BoxEdgePoint(X, e, lr, X.GetEdgeWidth(e), shift);
            TMakePolyline& w = W.GetPoltListW(lr).Items(W.GetPoltListW(lr).Add());
            for (auto [p, z] : {std::pair{p1, zb + HW}, {p2, zb + HW}, {p2, zb}, {p1, zb}, {p1, zb + HW}})
                w.AddPoint(p.dX, p.dY, z);
            // The sides mirror each other, and so do the ends. Reversing for each leaves side 0 of
            // the first end as drawn, since it is turned twice, and makes the walls of an end run
            // the same way round.
            if (e == 0)
                w.Reverse();
            if (lr == 0)
                w.Reverse();
        }
    }
    return true;
}

void MakeBox3D(const TStaList* AStaList, TCSTRouteData& R, int nBox, TCEBox3D& A) {
    A.Clear();
    const TCEBoxData& X = R.CESData()->BoxList().GetItems(nBox);
    A.Name = X.Name();
    TBoxSection sec;
    for (int e = 0; e < 2; ++e) {
        const double s = e == 0 ? X.dSta1() : X.dSta2();
        // Stops the whole list, not just this box; A then holds only what was added so far and
        // IsNOERROR has not been set here.
        if (!GetBoxSection(sec, s, R, nBox, e))
            throw EKelError("GetBoxSection失敗");
        A.PolyListD().Items(A.PolyListD().Add()).Assign(sec.PolyB);
        A.PolyListKH().Items(A.PolyListKH().Add()).Assign(sec.PolyKH);
        TStaList& L = A.StaList();
        const int n = L.Count();
        L.Add(s);
        if (L.Count() > n) {
            TStaRec& rec = L.StaRec(L.Count() - 1);
            rec.dX = sec.Xyd.xc;
            rec.dY = sec.Xyd.yc;
            rec.dS = sec.Xyd.sc;
            rec.dZ = sec.dZ;
        }
    }
    A.IsNOERROR = true;
    // The top surface.
    const TCEBoxSection_Rec& S = X.BoxSect();
    double h[2];
    for (int e = 0; e < 2; ++e) {
        double cl = 0;
        // The result can be ignored because GetBoxSection has already read this height at both
        // stations.
        CentreHeight(R, e == 0 ? X.dSta1() : X.dSta2(), cl);
        h[e] = cl - S.dDH + S.dB + S.dT1;
    }
    TMakePolyline& l = A.BoxTembaLineL().Items(A.BoxTembaLineL().Add());
    TMakePolyline& r = A.BoxTembaLineR().Items(A.BoxTembaLineR().Add());
    for (int e = 0; e < 2; ++e) {
        const TPointX pl = X.GetBoxTembaL(e), pr = X.GetBoxTembaR(e);
        l.AddPoint(pl.dX, pl.dY, h[e]);
        r.AddPoint(pr.dX, pr.dY, h[e]);
    }
    TMakePolyline area;
    for (const TPointX& p :
         {X.GetBoxTembaL(0), X.GetBoxTembaL(1), X.GetBoxTembaR(1), X.GetBoxTembaR(0), X.GetBoxTembaL(0)})
        area.AddPoint(p.dX, p.dY, h[1]);
    TriangulatePolygonEars(area, A.PolyBoxTemba(), false);
    // Strings the corners of all triangles together in one point list, triangle after triangle.
    for (int i = 0; i < A.PolyBoxTemba().Count(); ++i)
        for (int j = 0; j < A.PolyBoxTemba().Items(i).Count(); ++j)
            A.BoxTenbaArea().AddPoint(A.PolyBoxTemba().Items(i)[j]);
    TBoxWingMDData wing;
    wing.Init(AStaList, R, X, A);
    for (int e = 0; e < 2; ++e)
        A.GetBoxWing3D(e).IsNOERROR = wing.MakeWing(e);
}

void MakeBox3DList(const TStaList* AStaList, TCSTRouteData& R, TCEBox3DList& AList) {
    AList.Clear();
    // Without structure data the list is left empty, so results of an earlier call do not linger.
    if (!R.CESData())
        return;
    for (int i = 0; i < R.CESData()->BoxCount(); ++i)
        MakeBox3D(AStaList, R, i, AList.GetItems(AList.Add()));
}

} // namespace kel
