/*
 * Generates the slopes of both road sides at the stations of two boundary lists.
 * aowAddNoriStaListKM works on copies of the slope definition and the ground: it finds or inserts
 * a section and a head per station, reads ground for the new ones and then calculates them. Each
 * calculation goes from the road section (MakeSectAtHead) to the choice of cut or fill
 * (DecideKiriMori) and on to the tiers, which are laid outward until they meet the ground
 * (aowNoriKouKei). The heads are calculated a second time once the ground has been read and the
 * settings have been inherited, and the copies are assigned back at the end.
 */
#include "viewer/slope/SlopeGeneration.h"

#include "alignment/Sorvan.h"
#include "core/base/Precision.h"
#include "engine/dovcalc/DovCalcExports.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolyInterXyd.h"
#include "engine/roaddata/HeiData.h"
#include "engine/section/DosouList.h"
#include "engine/section/Genkyou.h"
#include "platform/mathul/Mathul.h"
#include "viewer/slope/NoriBoundary.h"
#include "viewer/slope/NoriConvert.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/NoriMst.h"
#include "viewer/slope/Norimen.h"
#include "viewer/slope/SectionPoints.h"
#include "viewer/slope/TeskOW3H.h"

#include <algorithm>
#include <cmath>

namespace kel {

void TNoriGenList::SortNoriGenList() {
    std::stable_sort(begin(), end(),
                     [](const TAowNoriGenItem& a, const TAowNoriGenItem& b) { return a.Sta < b.Sta; });
}

namespace {

// An end point of S on the ground segment A-B, at 5 decimals.
bool OnSegment(const TNoriStaPnt& A, const TNoriStaPnt& B, const TNoriStaPnt& P) {
    const double e = 1e-5;
    const double len = std::hypot(B.s - A.s, B.d - A.d);
    if (len <= 0)
        return false;
    // The cross product divided by the length is the distance of P from the endless line through A
    // and B. The box test that follows, widened by the same tolerance, keeps P between the two
    // ends.
    const double cr = ((B.s - A.s) * (P.d - A.d) - (B.d - A.d) * (P.s - A.s)) / len;
    return std::fabs(cr) < e && P.s >= std::min(A.s, B.s) - e && P.s <= std::max(A.s, B.s) + e &&
           P.d >= std::min(A.d, B.d) - e && P.d <= std::max(A.d, B.d) + e;
}

// The road-edge point (offset, height) of side lr of a cross-section result.
void RoadEdgePoint(const TM4_OP3_Kekka_Data& K, int lr, double& E, double& hE) {
    // A row's first point is the centre, so two points are needed before its last one can be a
    // road edge. A side without components borrows the first point of the other row. If neither
    // side has any, the centre at offset 0 with height PH is used.
    const int o = 1 - lr;
    if (K.Count(lr) >= 2) {
        const TM4_OP3_Sakuzu_Data& p = K.data[lr][static_cast<std::size_t>(K.Count(lr) - 1)];
        E = p.d;
        hE = p.h2;
    } else if (K.Count(o) >= 2) {
        const TM4_OP3_Sakuzu_Data& p = K.data[o][0];
        E = p.d;
        hE = p.h1;
    } else {
        E = 0;
        hE = K.PH;
    }
}

} // namespace

// Returns the first meeting in the order of G's points, which need not be the one nearest to X1,
// Y1. The order in which the caller hands over the ground therefore decides between several
// crossings. A line of zero length meets nothing.
bool CrossGround(const TMakePolyline& G, double X1, double Y1, double X2, double Y2, double& X, double& Y) {
    if (G.Count() < 2)
        return false;
    const TNoriStaPnt s1{X1, Y1}, s2{X2, Y2};
    if (X1 == X2 && Y1 == Y2)
        return false;
    for (int i = 0; i + 1 < G.Count(); ++i) {
        const TNoriStaPnt a{G[i].dX, G[i].dY}, b{G[i + 1].dX, G[i + 1].dY};
        if (a.s == b.s && a.d == b.d)
            continue;
        // The ends are tested with a tolerance before the true crossing, so a line that just
        // touches the ground counts as meeting it, and the end itself is returned unchanged.
        for (const TNoriStaPnt* p : {&s1, &s2})
            if (OnSegment(a, b, *p)) {
                X = p->s;
                Y = p->d;
                return true;
            }
        TNoriStaPnt x;
        if (CrossSegments(s1, s2, a, b, x)) {
            X = x.s;
            Y = x.d;
            return true;
        }
    }
    return false;
}

// Compares the ground with the road edge at the place where each kind of slope would start. The
// result is 0 for cut (ground above the edge at both places), 1 for fill (below at both) or -1
// when undecided. With the edge at 10.0 and ground at 12.0 in both places, both differences are
// 2.0 and the answer is 0. Head is changed as well: its margin flag is set again, and a master
// index out of range becomes 0.
int DecideKiriMori(const TGenKyou_Data& GenData, TNoriHead& Head, const TM4_OP3_Kekka_Data& Kekka, int lr,
                   const TNoriMst& NoriMst, int YoyPataType) {
    if (GenData.Data(0).Count() == 0)
        return -1;
    double E = 0, hE = 0;
    RoadEdgePoint(Kekka, lr, E, hE);
    const double c = lr == 1 ? 1.0 : -1.0;
    double margin[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        int idx = Head.GetMstIdx(lr, k);
        if (idx < 0 || idx >= NoriMst.GetBlockNN(k)) {
            idx = 0;
            Head.SetMstIdx(lr, k, 0);
        }
        const TNoriMstDataHead* b = NoriMst.GetBlock(k, idx);
        margin[k] = b ? b->yoyuu : 0;
    }
    Head.SetYoyuFlg(lr, 0);
    // dF is the ground above the edge at the fill margin and dC the same at the cut margin. The
    // two places differ when the masters have different margins.
    const double dF = GenData.CalcHyoko(0, E + c * margin[1]) - hE;
    const double dC = GenData.CalcHyoko(0, E + c * margin[0]) - hE;
    auto zero = [](double v) { return std::fabs(v) <= 1e-5; };
    const int y = YoyPataType;
    auto flag = [&] { Head.SetYoyuFlg(lr, 1); };
    // With a preferred kind of 0 or 1, ground level with the edge within 1e-5 is settled here, and
    // the margin flag lets the slope shrink to its margin if no tier meets the ground. A
    // difference that is not zero decides if it fits its kind; otherwise the preference does.
    if (y == 0 || y == 1) {
        if (zero(dF) && zero(dC))
            return flag(), y;
        if (zero(dF) && dC < 0)
            return flag(), 1;
        if (zero(dC) && dF > 0)
            return flag(), 0;
        if (zero(dF) && dC > 0)
            return flag(), y;
        if (zero(dC) && dF < 0)
            return flag(), y;
    }
    if (dF > 0 && dC > 0)
        return 0;
    if (dF < 0 && dC < 0)
        return 1;
    // The ground is too high for a fill and too low for a cut, so neither kind can start properly.
    // Cut is returned with the margin flag set.
    if (dF > 0 && dC < 0)
        return flag(), 0;
    // Either kind could start here, so the preference decides, and fill is taken without one.
    if (dF < 0 && dC > 0)
        return (y == 0 || y == 1) ? y : 1;
    return -1;
}

// Lays tiers outward from the road edge until a slope face or its berm meets the ground, then cuts
// the last tier there. Coordinates are (height, offset), so noriX and kodanX are heights. A head
// of kind 2, or one whose kouten is already 0 or more, is left alone, so a caller that wants a new
// calculation must make kouten negative first.
void aowNoriKouKei(const TGenKyou_Data& GenData, const TM4_OP3_Kekka_Data& Kekka, bool bSet, TNoriHead& Head,
                   int lr) {
    lr = lr == 0 ? 0 : 1;
    if (Head.GetPata(lr) == 2 || Head.Getkouten(lr) >= 0)
        return;
    // The ground as (height, offset), outward from the road.
    TMakePolyline g0 = GenData.MakePolyLine(0);
    TMakePolyline G;
    if (g0.Count() > 0) {
        // The ground is carried on level for 500 beyond both ends, so a slope that runs past the
        // last ground point can still meet it.
        G.AddPoint(g0.First().dX - 500, g0.First().dY, 0);
        for (int i = 0; i < g0.Count(); ++i)
            G.AddPoint(g0[i].dX, g0[i].dY, 0);
        G.AddPoint(g0.Last().dX + 500, g0.Last().dY, 0);
        G.ExchangeXY();
        G.Optimization(1e-8);
        // CrossGround takes the first meeting in list order, so on the left the ground has to be
        // listed in the opposite direction.
        if (lr == 0)
            G.Reverse();
    }
    double E = 0, hE = 0;
    RoadEdgePoint(Kekka, lr, E, hE);
    const double sgn = lr == 1 ? 1.0 : -1.0;
    const double margin0 = Head.GetYoyuu(lr);
    const double X0 = hE, Y0raw = E, Y0 = E + sgn * std::fabs(margin0);
    const int startCount = Head.Getdansuu(lr);
    int state = 0;
    int tried = 0;
    double cx = 0, cy = 0;
    // At most 100 tiers are tried. A meeting sets kouten to 1, which ends the loop; the final tier
    // number is stored further down.
    for (int t = 0; Head.Getkouten(lr) < 0 && t <= 99; ++t) {
        ++tried;
        if (Head.Getdansuu(lr) < t + 1) {
            Head.Setdansuu(lr, t + 1);
            // A tier beyond those given repeats the shape of the one before it, so the last tier
            // of a definition goes on for as long as the slope needs.
            if (static_cast<std::size_t>(t) < Head.Getdata2(lr).size())
                *Head.Getdata(lr, t) = t == 0 ? TNoriData{} : *Head.Getdata(lr, t - 1);
        }
        if (Head.Getdata2(lr).size() < static_cast<std::size_t>(t + 1))
            throw ENoriKouKeiError();
        TNoriData& d = *Head.Getdata(lr, t);
        if (t == 0) {
            d.noriX = X0;
            d.noriY = Y0;
        }
        Head.NoriKeisan(lr, t);
        const bool last = t == Head.Getdansuu(lr) - 1;
        double ex = d.kodanX, ey = d.kodanY;
        // The last face is lengthened by a thousandth for the test, so that ground lying right at
        // its end is not missed: a face with a height of 5 is tested to 5.005.
        if (last) {
            ex += (d.kodanX - d.noriX) / 1000;
            ey += (d.kodanY - d.noriY) / 1000;
        }
        state = 0;
        if (CrossGround(G, d.noriX, d.noriY, ex, ey, cx, cy)) {
            state = 1;
        } else {
            double px = d.kodanX, py = d.kodanY;
            // The berm is a chain of up to five pieces that starts at the end of the face. Pieces
            // of zero length are passed over, and the first meeting ends the search with state 2.
            for (int k = 0; k < 5 && state == 0; ++k) {
                if (px == d.KX[k] && py == d.KY[k])
                    continue;
                if (CrossGround(G, px, py, d.KX[k], d.KY[k], cx, cy))
                    state = 2;
                px = d.KX[k];
                py = d.KY[k];
            }
        }
        // State 1 means the ground cuts the face. The tier then ends at the crossing, further
        // tiers are dropped from the count, and all berm points collapse onto the crossing.
        if (bSet && state == 1) {
            d.kodanX = cx;
            d.kodanY = cy;
            Head.Setdansuu(lr, t + 1);
            double dir = 0, dist = 0;
            nubDirectiond(2, d.noriX, d.noriY, cx, cy, &dir, &dist);
            d.noriL = dist;
            Head.Setkouten(lr, 1);
            for (int k = 0; k < 5; ++k) {
                d.KW[k] = d.KH[k] = 0;
                d.KX[k] = cx;
                d.KY[k] = cy;
            }
        } else if (bSet && state == 2) {
            // State 2 means the ground was met on the berm behind the face, so the face keeps its
            // full length and the berm is calculated again from its end.
            Head.Setdansuu(lr, t + 1);
            d.noriL = std::hypot(d.kodanX - d.noriX, d.kodanY - d.noriY);
            Head.Setkouten(lr, 1);
            Head.KodanKeisan(lr, t, d.kodanX, d.kodanY);
        }
        // Without bSet no meeting is recorded in kouten, so the loop has to stop by itself at the
        // last of the tiers it started with.
        if (!bSet && t >= startCount - 1)
            break;
    }
    bool crossed = Head.Getkouten(lr) >= 0 && state != 0;
    if (tried > 100)
        Head.Setkouten(lr, -1);
    // No meeting was recorded, so the tiers added during the search are taken out of the count
    // again.
    if (Head.Getkouten(lr) < 0)
        Head.Setdansuu(lr, startCount);
    if (!crossed) {
        const int n = Head.Getdansuu(lr);
        if (n > 0 && static_cast<std::size_t>(n) <= Head.Getdata2(lr).size()) {
            TNoriData& l = *Head.Getdata(lr, n - 1);
            for (int k = 0; k < 5; ++k)
                l.KW[k] = l.KH[k] = 0;
        }
        // With the margin flag set, a slope that meets nothing becomes a single tier of no extent
        // at the end of the margin. The ground is searched at edge height out to twice the margin:
        // with the edge at 5.0 and a margin of 0.5 that is 5.0 to 6.0, and a crossing at 5.3 makes
        // the margin 0.3. Without a crossing the margin stays as it was.
        if (Head.GetYoyuFlg(lr) != 0) {
            double m = std::fabs(margin0);
            if (CrossGround(G, X0, Y0raw, X0, Y0raw + sgn * 2 * m, cx, cy))
                m = std::fabs(cy - Y0raw);
            Head.Setyoyuu(lr, m);
            Head.Setdansuu(lr, 1);
            TNoriData& f = *Head.Getdata(lr, 0);
            f = TNoriData{};
            f.noriX = f.kodanX = X0;
            f.noriY = f.kodanY = Y0raw + sgn * m;
            Head.NoriKeisan(lr, 0);
            crossed = true;
            state = 1;
        }
    }
    const int n = Head.Getdansuu(lr);
    // The provisional 1 is replaced by the number of the tier that meets the ground, counted from
    // 1.
    if (crossed)
        Head.Setkouten(lr, n);
    else if (Head.Getkouten(lr) >= 0)
        Head.Setkouten(lr, 0);
    for (int i = 0; i < n && static_cast<std::size_t>(i) < Head.Getdata2(lr).size(); ++i) {
        TNoriData& d = *Head.Getdata(lr, i);
        // The sizes are derived again from the final end points. For a kind other than cut the
        // height is negated, so a falling slope counts as positive: from height 10 and offset 5 to
        // height 7 and offset 9 gives H = 3, W = 4 and L = 5.
        d.noriH = d.kodanX - d.noriX;
        if (Head.GetPata(lr) != 0)
            d.noriH = -d.noriH;
        d.noriW = std::fabs(d.noriY - d.kodanY);
        d.noriL = std::sqrt(d.noriW * d.noriW + d.noriH * d.noriH);
        if (i < n - 1) {
            if (i != n - 2 || state == 2)
                SumKodan(d.KW, d.KH, d.kodanW, d.kodanH);
            else
                d.kodanW = d.kodanH = 0;
        } else if (bSet) {
            d.kodanW = d.kodanH = 0;
        }
    }
}

// Chooses the kind for one side, loads tiers from the master where needed and runs the ground
// search. DecideKiriMori is called even when its answer is not used, because it also sets the
// margin flag that aowNoriKouKei reads.
void TNorimen::SetNoriAtSta(const TGenKyou_Data& GenData, TNoriHead& Head, const TM4_OP3_Kekka_Data& Kekka,
                            int lr, const TNoriMst& Mst) {
    if (Head.GetPata(lr) == 2)
        return;
    int k = DecideKiriMori(GenData, Head, Kekka, lr, Mst, YoyPataType);
    if (k == -1)
        k = DefPataType;
    // A kouten of -2 marks a side whose kind and tiers were copied from another head and must
    // stay. With -1, or without tiers, the master's tiers for the chosen kind are loaded. Both
    // values are negative, so the ground search still runs.
    if (Head.Getkouten(lr) != -2) {
        if (k >= 0)
            Head.SetPata(lr, k);
        if (Head.Getdansuu(lr) <= 0 || Head.Getkouten(lr) == -1)
            Head.SetNoriMst(&Mst, lr, Head.GetPata(lr));
    }
    aowNoriKouKei(GenData, Kekka, true, Head, lr);
}

// Calculates the road section at Sta about the alignment's own centre point and puts the outermost
// point of each row into Head as the road edge. If the calculation fails, Head keeps its former
// edges.
void MakeSectAtHead(TM4_OP3_Kekka_Data& Kekka, TNoriHead& Head, TTeskSYU* Syu, TTeskJSF_BLOCK* JsfBlock,
                    TTeskOFK_BLOCK* OfkBlock, const std::vector<std::unique_ptr<THeiData>>& HeiArray,
                    double Sta) {
    TTeskXYD x{};
    if (!Syu || orvSyuXYD1(Syu, nullptr, Sta, &x) != 0)
        return;
    const double ref[3] = {x.xc, x.yc, nubNormRadd(x.sc)};
    const double range[2] = {Syu->ssta, Syu->esta};
    Kekka.sta = Sta;
    const std::int32_t r = CalcOP3Section(1, Syu, HeiArray, JsfBlock, OfkBlock, range, ref, Kekka, 6, false);
    // CalcOP3Section gives offsets from the shifted centre. Adding Shift makes them count from the
    // alignment, which is why the head's own shift is set to 0 below.
    for (int e = 0; e < 2; ++e)
        for (int i = 0; i < Kekka.Count(e); ++i)
            Kekka.data[e][static_cast<std::size_t>(i)].d += Kekka.Shift;
    Kekka.PHD[0] += Kekka.Shift;
    Kekka.PHD[1] += Kekka.Shift;
    if (r != 0)
        return;
    Head.SetShift(0);
    for (int e = 0; e < 2; ++e) {
        if (Kekka.Count(e) == 0)
            continue;
        const TM4_OP3_Sakuzu_Data& p = Kekka.data[e][static_cast<std::size_t>(Kekka.Count(e) - 1)];
        Head.SetOD(e, p.d);
        Head.SetOH(e, p.h2);
    }
}

namespace {

bool IsMainPoint(const TTeskSYU* Syu, double s) {
    if (!Syu || !Syu->data)
        return false;
    const TPrecision& p = static_cast<const TOrvPrec&>(GetInternalPrec()).PrecSta();
    for (int i = 0; i < Syu->nn; ++i)
        if (p.Equal(Syu->data[i].sta, s))
            return true;
    return false;
}

struct TGenContext {
    TTeskSYU* Syu;
    TTeskJSF_BLOCK* Jsf;
    TTeskOFK_BLOCK* Ofk;
    TNorimen& Nori;
    TGenkyou& Gen;
    const std::vector<std::unique_ptr<THeiData>>& Hei;
    TM4_OP3_Kekka_Data& Kekka;

    TGenKyou_Data* Section(double s) {
        int i = 0;
        return Gen.Find(s, i) ? &Gen.Getdata(i) : nullptr;
    }
    // Calculates the road edges of both sides but the slope of side j alone. If there is no ground
    // section at Sta, the edges are still updated and the slope is left as it is.
    void CalcNoriAtHead(int j, TNoriHead& Head, double Sta) {
        Kekka.sta = Head.sta();
        Kekka.SetRoom(0, 100);
        Kekka.SetRoom(1, 100);
        MakeSectAtHead(Kekka, Head, Syu, Jsf, Ofk, Hei, Head.sta());
        Kekka.CutToCount(0);
        Kekka.CutToCount(1);
        if (TGenKyou_Data* g = Section(Sta))
            Nori.SetNoriAtSta(*g, Head, Kekka, j, Nori.NoriMst());
    }
};

// Finds or adds the ground section and the head at Sta in the copies.
bool FindOrAddSta(bool& bBoth, TNoriHead*& Head, TTeskSYU* Syu, TGenkyou& Gen, TNorimen& Nori, double Sta) {
    // Type 1 stands for a main point of the alignment and type 2 for another station. An existing
    // type 0 is kept for the section as well as for the head.
    const int type = IsMainPoint(Syu, Sta) ? 1 : 2;
    int gi = 0;
    bool genOld = false;
    if (Gen.Find(Sta, gi)) {
        // A section with a negative type counts as not yet there: it is reused, but gets a valid
        // type and is reported as new.
        genOld = Gen.Getdata(gi).statype() >= 0;
    } else {
        TGenKyou_Data& g = Gen.Insert(gi);
        g.Setsta(Sta);
        g.Setstatype(type);
        // The soil-layer list keeps an item per section: the inserted one
        // stands at the new station.
        if (gi < Gen.DosouList().Count())
            Gen.DosouList().Items(gi).dSta = Sta;
    }
    TGenKyou_Data& g = Gen.Getdata(gi);
    if (!(genOld && g.statype() == 0))
        g.Setstatype(g.statype() == 0 && genOld ? 0 : type);
    if (g.statype() >= 0 && gi < Gen.DosouList().Count())
        Gen.DosouList().SetStaEnabled(gi, true);
    int ni = 0;
    bool headOld = false;
    if (Nori.Find(Sta, ni)) {
        TNoriHead& h = Nori.GetNoriHead(ni);
        if (h.ValidStaType()) {
            headOld = true;
        } else {
            // A head without a valid type is taken over like a new one, so both sides go back to
            // the default kind.
            h.Recalculation();
            h.SetPata(0, Nori.DefPataType);
            h.SetPata(1, Nori.DefPataType);
        }
    } else {
        TNoriHead& h = Nori.Insert(ni);
        h.Setsta(Sta);
        h.Recalculation();
    }
    Head = &Nori.GetNoriHead(ni);
    if (!(headOld && Head->staType() == 0))
        Head->SetstaType(type);
    // True when section and head were both in use before. The caller then leaves the station as it
    // stands.
    bBoth = genOld && headOld;
    return true;
}

// Releases an interface reference at scope exit.
struct TInterRef {
    TPolyInterXyd* p;
    ~TInterRef() {
        if (p)
            p->Release();
    }
};

} // namespace

bool aowAddNoriStaListKM(TPlotCtl* PlotCtl, TNorimen* Nori, TGenkyou* Gen, TTeskSYU* Syu,
                         TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock,
                         TNoriBoundaryStaList* const (&Lists)[2], int KiriNo, int MoriNo) {
    if (!Nori || !Gen)
        return false;
    if (Gen->DosouMode == 1 && Gen->DosouList().IsMakeFromLandXML())
        return false;
    // All changes are made on copies. If a calculation throws, for instance ENoriKouKeiError for a
    // missing tier, the caller's objects have not been touched.
    auto nori = std::make_unique<TNorimen>();
    nori->Assign(*Nori);
    auto gen = std::make_unique<TGenkyou>();
    gen->Assign(*Gen);
    std::vector<std::unique_ptr<THeiData>> hei;
    if (OfkBlock)
        MakeAreaHeiList(Syu, OfkBlock, hei);
    // Master numbers set in the slope definition take precedence over the arguments; a negative
    // number means not set.
    if (Nori->KiriNo >= 0)
        KiriNo = Nori->KiriNo;
    if (Nori->MoriNo >= 0)
        MoriNo = Nori->MoriNo;
    TM4_OP3_Kekka_Data kekka;
    kekka.InitOudan();
    TGenContext ctx{Syu, JsfBlock, OfkBlock, *nori, *gen, hei, kekka};
    TNoriGenList list;
    for (int j = 0; j < 2; ++j) {
        if (!Lists[j])
            continue;
        for (int i = 0; i < Lists[j]->Count(); ++i) {
            const double s = Lists[j]->Sta(i);
            bool both = false;
            TNoriHead* h = nullptr;
            FindOrAddSta(both, h, Syu, *gen, *nori, s);
            if (both)
                continue;
            // This first pass handles the side its list belongs to. Both sides follow in the
            // second pass, when the ground at the new stations is known.
            ctx.CalcNoriAtHead(j, *h, s);
            list.push_back({s, nullptr, h});
        }
    }
    // The order matters twice: the ground results below are matched to the items by index, and in
    // the second pass a head may inherit from a new one before it, which must be finished by then.
    list.SortNoriGenList();
    if (!list.empty() && PlotCtl) {
        if (Gen->DosouMode != 0) {
            gen->DosouList().CalcByDov();
            gen->SetDosouToGenkyou();
        } else if (Syu) {
            auto* obj = new TPolyInterXyd();
            obj->AddRef();
            TInterRef guard{obj};
            const double half = 0.5e-6;
            for (const TAowNoriGenItem& it : list) {
                TGenKyou_Data* g = ctx.Section(it.Sta);
                // A station outside the alignment, or one without a usable section, is still
                // added, marked as not valid. Leaving it out would move the indices of all later
                // results against list.
                const bool ok =
                    g && g->statype() >= 0 && it.Sta > Syu->ssta - half && it.Sta < Syu->esta + half;
                obj->AddSectSta(it.Sta, ok);
            }
            brelDovPolyInter_AOW4(PlotCtl, Syu, gen->PreData().StDD, gen->PreData().EdDD,
                                  gen->PreData().CalcModes.Bits, false, obj);
            for (int i = 0; i < obj->GetCount() && i < static_cast<int>(list.size()); ++i) {
                const int n = obj->GetInterCount(i);
                TGenKyou_Data* g = ctx.Section(list[static_cast<std::size_t>(i)].Sta);
                // Without ground points the section keeps the line it has.
                if (n <= 0 || !g)
                    continue;
                TGenkyou_Ore& line = g->Data(0);
                line.SetCount(n);
                for (int k = 0; k < n; ++k) {
                    line.Data(k).Hanare = obj->Getdd(i, k);
                    line.Data(k).Hyoukou = obj->GetXyd(i, k)->Pnt.dZ;
                }
                list[static_cast<std::size_t>(i)].NoriHead->Recalculation();
            }
        }
    }
    if (OfkBlock && JsfBlock && !list.empty()) {
        // The tag records each head's place in the list. No head is inserted from here on, so the
        // tags stay valid for finding the one before.
        for (int i = 0; i < nori->Count(); ++i)
            nori->GetNoriHead(i).tag = i;
        for (TAowNoriGenItem& it : list) {
            TNoriHead& h = *it.NoriHead;
            h.Recalculation();
            for (int j = 0; j < 2; ++j) {
                if (!Lists[j])
                    continue;
                for (int b = 0; b < Lists[j]->Count(); ++b) {
                    const TNRBStaListItem& bi = Lists[j]->GetBoundaryItems(b);
                    if (bi.Sta() != h.sta())
                        continue;
                    const int a = bi.Attr();
                    // The boundary's attribute sets the station type: 0 gives 3, 1 gives 5, and
                    // the rest give 4.
                    h.SetstaType(a == 0 ? 3 : a == 1 ? 5 : 4);
                    if (a >= 1) {
                        const TPrecision& p = static_cast<const TOrvPrec&>(GetInternalPrec()).PrecSta();
                        for (int q = nori->Count() - 1; q >= 0; --q)
                            if (p.Equal(nori->GetNoriHead(q).sta(), bi.PushSta()) &&
                                &nori->GetNoriHead(q) != &h) {
                                // The slope is copied whole from the head at the boundary's
                                // PushSta. Station, type and tag belong to this head and are put
                                // back afterwards; without its own tag the search for the previous
                                // head would stop at the wrong place.
                                const double keep = h.sta();
                                const int type = h.staType();
                                const int tag = h.tag;
                                h = nori->GetNoriHead(q);
                                h.Setsta(keep);
                                h.SetstaType(type);
                                h.tag = tag;
                                break;
                            }
                        // Side j keeps the copied kind and tiers and just looks for the ground
                        // again, while the other side is loaded afresh from its master.
                        h.Setkouten(j, -2);
                        h.Setkouten(1 - j, -1);
                    }
                    break;
                }
            }
            // Finds the last head with a valid type before h. Its master numbers for cut (0) and
            // fill (1) are inherited, and the defaults serve when there is none.
            const TNoriHead* prev = nullptr;
            for (int q = 0; q < nori->Count(); ++q) {
                const TNoriHead& c = nori->GetNoriHead(q);
                if (c.tag >= h.tag)
                    break;
                if (c.ValidStaType())
                    prev = &c;
            }
            for (int lr = 0; lr < 2; ++lr) {
                h.SetMstIdx(lr, 0, static_cast<std::int16_t>(prev ? prev->GetMstIdx(lr, 0) : KiriNo));
                h.SetMstIdx(lr, 1, static_cast<std::int16_t>(prev ? prev->GetMstIdx(lr, 1) : MoriNo));
            }
            for (int j = 0; j < 2; ++j)
                ctx.CalcNoriAtHead(j, h, it.Sta);
        }
    }
    // The results reach the caller's objects here, after every step has succeeded.
    Nori->Assign(*nori);
    Gen->Assign(*gen);
    return true;
}

} // namespace kel
