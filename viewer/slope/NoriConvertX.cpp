/*
 * Turns the slope heads between two stations into plan rows and, where the output keeps profiles,
 * heights along the road, with seven rows to a tier. Nori2Hei_CoreX makes a TConverterX and calls
 * Run, which lists the heads, puts made boundary heads in where the slope changes, then walks each
 * tier over neighbouring pairs. SetHeiData writes the plan items of a pair and leaves differing
 * tier counts to TTierChange, which finds where the slope foot crosses the tier's edges. The flags
 * and stations it reports tell InsertCrossing which points to add, so the pair's own profile
 * points must already be there.
 */
#include "core/base/Precision.h"
#include "core/values/ToleranceMath.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "platform/mathul/Mathul.h"
#include "viewer/slope/NoriBoundary.h"
#include "viewer/slope/NoriConvert.h"
#include "viewer/slope/NoriEdgeLines.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/Norimen.h"
#include "viewer/slope/PlanBoundary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kel {

namespace {

constexpr double kEps8 = 1e-8;

// The distance is compared squared, so 1e-16 means that points closer than 1e-8 count as one.
bool SamePnt(const TNoriStaPnt& a, const TNoriStaPnt& b) {
    const double ds = a.s - b.s, dd = a.d - b.d;
    return ds * ds + dd * dd < 1e-16;
}

// The sign tells on which side of the line a-b the point p lies. Tiny values become exactly 0, so
// that a point on the line gives a zero product in CrossSegments and counts as touching.
double Side(const TNoriStaPnt& a, const TNoriStaPnt& b, const TNoriStaPnt& p) {
    const double v = (b.s - a.s) * (p.d - a.d) - (b.d - a.d) * (p.s - a.s);
    return std::fabs(v) < kEps8 ? 0.0 : v;
}

// The margin lets segments pass that merely touch, or whose box has no width because they run
// along an axis.
bool BoxesOverlap(const TNoriStaPnt& a1, const TNoriStaPnt& a2, const TNoriStaPnt& b1,
                  const TNoriStaPnt& b2) {
    return std::min(a1.s, a2.s) <= std::max(b1.s, b2.s) + kEps8 &&
           std::min(b1.s, b2.s) <= std::max(a1.s, a2.s) + kEps8 &&
           std::min(a1.d, a2.d) <= std::max(b1.d, b2.d) + kEps8 &&
           std::min(b1.d, b2.d) <= std::max(a1.d, a2.d) + kEps8;
}

} // namespace

// X is set only when the result is true. For F from (0,0) to (10,10) and L from (0,10) to (10,0),
// den is -200 and t is -100 / -200 = 0.5, so X is (5,5).
bool CrossSegments(const TNoriStaPnt& F1, const TNoriStaPnt& F2, const TNoriStaPnt& L1, const TNoriStaPnt& L2,
                   TNoriStaPnt& X) {
    // Shared end points come first, because two segments on one line that meet at an end would
    // fail the den test below. F1 wins if both ends match.
    for (const TNoriStaPnt* f : {&F1, &F2})
        if (SamePnt(*f, L1) || SamePnt(*f, L2)) {
            X = *f;
            return true;
        }
    if (!BoxesOverlap(F1, F2, L1, L2))
        return false;
    const double a = Side(F1, F2, L1), b = Side(F1, F2, L2);
    const double c = Side(L1, L2, F1), d = Side(L1, L2, F2);
    // Both ends strictly on one side of the other line rule out a crossing; a zero product goes
    // on.
    if (a * b > 0 || c * d > 0)
        return false;
    // The crossing of the two lines.
    const double rs = F2.s - F1.s, rd = F2.d - F1.d;
    const double qs = L2.s - L1.s, qd = L2.d - L1.d;
    const double den = rs * qd - rd * qs;
    if (std::fabs(den) < 1e-18)
        return false;
    const double t = ((L1.s - F1.s) * qd - (L1.d - F1.d) * qs) / den;
    X.s = F1.s + t * rs;
    X.d = F1.d + t * rd;
    return true;
}

namespace {

// One station of the walk. HeadIdx is -1 for a boundary head made here. Pata is kept beside the
// head because a made head carries 99 as its own kind. Head does not own what it points to.
struct TNoriCnvItem {
    int HeadIdx = -1;
    double Sta = 0;
    int Pata = 0;
    const TNoriHead* Head = nullptr;
};

// State of a single conversion. Run adds to FItems and FBoundaryHeads without clearing them, so an
// object serves one call.
class TConverterX {
public:
    TConverterX(TTeskSYU* Syu, TTeskJSF_BLOCK* Jsf, TTeskOFK_BLOCK* Ofk, const TNorimen& Nori, int lr,
                bool bRelHeight, bool bChangeSeg, int KiriMori, TPlotCtl* PlotCtl, bool bSearch,
                const TOrvPrec* Prec, bool bMidExact)
        : FSyu(Syu), FJsf(Jsf), FOfk(Ofk), FNori(Nori), Flr(lr == 0 ? 0 : 1), FRel(bRelHeight),
          FChangeSeg(bChangeSeg), FKM(KiriMori), FPlot(PlotCtl), FSearch(bSearch), FMidExact(bMidExact) {
        FBList.SetAdjustPrecision(Prec ? Prec->PrecSta().Precision() : 6);
    }

    std::unique_ptr<THeiData> Run(double Sta1, double Sta2, int MaxTiers, int HeadCount,
                                  std::unique_ptr<TJsfData>& Jsf);

private:
    double DD(const TNoriHead& H, int t, int k) const { return GetNoriDD(H, t, k, Flr); }
    int Tiers(const TNoriHead& H) const { return std::max(0, H.Getdansuu(Flr)); }
    // Offsets grow outwards as negative numbers on side 0 and as positive ones on side 1; widths
    // need this sign before they are added.
    double Sgn() const { return Flr == 0 ? -1.0 : 1.0; }
    // Falls back to the same tier of Other when H lacks it. Null means neither head has it, and
    // callers then count its widths as 0.
    const TNoriData* Tier(const TNoriHead& H, int i, const TNoriHead& Other) const {
        if (i >= 0 && i < Tiers(H) && static_cast<std::size_t>(i) < H.Getdata2(Flr).size())
            return &H.Getdata2(Flr)[static_cast<std::size_t>(i)];
        if (i >= 0 && i < Tiers(Other) && static_cast<std::size_t>(i) < Other.Getdata2(Flr).size())
            return &Other.Getdata2(Flr)[static_cast<std::size_t>(i)];
        return nullptr;
    }
    // Mask value 1 lets kind 0 through and value 2 lets kind 1 through; other kinds are refused.
    bool Selected(int kind) const { return (kind == 0 && (FKM & 1)) || (kind == 1 && (FKM & 2)); }

    void MakeChangeStations(const TNoriHead& Prev, const TNoriHead& Next);
    void AddBoundaryHead(const TNRBStaListItem& It);
    void AddProfilePoint(int Row, const TNoriCnvItem& It);
    double CrossingHeight(int Row, bool FromPrev, bool M, double S, const TNoriCnvItem& P,
                          const TNoriCnvItem& C, bool Reverse);
    int InsertCrossing(int Row, int n, bool FromPrev, bool M, double S, const TNoriCnvItem& P,
                       const TNoriCnvItem& C, bool Reverse);
    bool SetHeiData(int FirstRow, int t, const TNoriCnvItem& P, const TNoriCnvItem& C, int& Flags, double& S1,
                    double& S2, bool& Reverse);
    // A tier that one head has and the other lacks, or that one head ends
    // sooner: the rows of the change.
    struct TTierChange;
    // A row of the output, where the output has that row.
    void AddTierItem(int Row, double S1, double D1, double S2, double D2, int kP, int kC,
                     std::uint8_t Code) const;

    TTeskSYU* FSyu;
    TTeskJSF_BLOCK* FJsf;
    TTeskOFK_BLOCK* FOfk;
    const TNorimen& FNori;
    int Flr;
    bool FRel, FChangeSeg;
    int FKM;
    TPlotCtl* FPlot;
    bool FSearch, FMidExact;
    TNoriBoundaryStaList FBList;
    // Owns the made heads. Each is allocated by itself, so the pointers in FItems stay good while
    // this vector grows.
    std::vector<std::unique_ptr<TNoriHead>> FBoundaryHeads;
    std::vector<TNoriCnvItem> FItems;
    std::unique_ptr<TNoriEdgeLines> FOut;
};

// Makes a head without tiers at the road edge, so that the slopes of its neighbours taper out
// towards it as an ordinary change of tier count. HeadIdx -1 makes SetHeiData use the neighbour's
// kind instead of 99.
void TConverterX::AddBoundaryHead(const TNRBStaListItem& It) {
    auto h = std::make_unique<TNoriHead>();
    h->Setsta(It.Sta());
    h->Setdansuu(0, 0);
    h->Setdansuu(1, 0);
    h->SetPata(Flr, 99);
    double oh = 0, od = 0;
    GetRoadEdge(Flr, FSyu, FJsf, FOfk, It.Sta(), oh, od);
    h->SetOH(Flr, oh);
    h->Setyoyuu(Flr, It.dD());
    // The margin goes outwards: with dD 0.5, an edge at 5 on side 1 gives 5.5 and one at -5 on
    // side 0 gives -5.5.
    h->SetOD(Flr, od + (Flr == 1 ? It.dD() : -It.dD()));
    TNoriCnvItem ci;
    ci.HeadIdx = -1;
    ci.Sta = It.Sta();
    ci.Pata = It.TypeOfEarth();
    ci.Head = h.get();
    FBoundaryHeads.push_back(std::move(h));
    FItems.push_back(ci);
}

// Fills FBList with the stations of the boundary heads between two real heads. A successful search
// decides them; otherwise they come from the midpoint, one with FChangeSeg and a close pair
// without it. An empty list means that Run adds no boundary head.
void TConverterX::MakeChangeStations(const TNoriHead& Prev, const TNoriHead& Next) {
    FBList.Clear();
    const double mid = (Prev.sta() + Next.sta()) / 2;
    auto searched = [&]() {
        if (!FSearch)
            return false;
        TPlanBoundary pb;
        pb.SetAra(FSyu, FJsf, FOfk, FPlot);
        if (!pb.SearchNearRD(&Prev, &Next, Flr, &FBList, false))
            return false;
        FBList.AdjustDoubleSections(true);
        // Runs backwards so that a deletion does not disturb the entries still to be visited.
        // Kinds the mask refuses are dropped, so the search can succeed and still leave the list
        // empty.
        for (int i = FBList.Count() - 1; i >= 0; --i) {
            TNRBStaListItem& it = FBList.GetBoundaryItems(i);
            it.SetdD(it.PushDir() == 0 ? Prev.GetYoyuu(Flr) : Next.GetYoyuu(Flr));
            if ((it.IsKiri() && !(FKM & 1)) || (it.IsMori() && !(FKM & 2)))
                FBList.Delete(i);
        }
        return true;
    };
    if (FChangeSeg) {
        if (searched())
            return;
        // One station serves both slopes, so its margin comes from the previous head unless that
        // is of kind 0, and then from the next.
        const int i = FBList.Add(mid, 0, TStaKinds(1u));
        if (i >= 0)
            FBList.GetBoundaryItems(i).SetdD(Prev.GetPata(Flr) != 0 ? Prev.GetYoyuu(Flr)
                                                                    : Next.GetYoyuu(Flr));
        return;
    }
    if (Prev.GetPata(Flr) == 2 || Next.GetPata(Flr) == 2)
        return;
    if (searched())
        return;
    // The pair keeps the two kinds apart, each station with the kind and margin of its own side.
    // For heads at 100 and 120 and e = 0.001 they are asked for at 109.999 and 110.001; FMidExact
    // moves the first to 110.
    const double e = FBList.AdjustEPS();
    const int a = FBList.Add(FMidExact ? mid : mid - e, 1, TStaKinds(1u));
    if (a >= 0) {
        FBList.GetBoundaryItems(a).SetTypeOfEarth(Prev.GetPata(Flr));
        FBList.GetBoundaryItems(a).SetdD(Prev.GetYoyuu(Flr));
    }
    const int b = FBList.Add(mid + e, 1, TStaKinds(1u));
    if (b >= 0) {
        FBList.GetBoundaryItems(b).SetTypeOfEarth(Next.GetPata(Flr));
        FBList.GetBoundaryItems(b).SetdD(Next.GetYoyuu(Flr));
    }
}

void TConverterX::AddProfilePoint(int Row, const TNoriCnvItem& It) {
    if (!FOut->WithProfiles() || Row >= FOut->Rows())
        return;
    // The kind is read from the head and not from It.Pata, so the 99 of a made head passes
    // whatever the mask says.
    const int pat = It.Head->GetPata(Flr);
    if ((pat == 0 && !(FKM & 1)) || (pat == 1 && !(FKM & 2)))
        return;
    double h = 0, base = 0;
    // A made head has no tiers, so its rows all get the road edge height, which turns into 0 when
    // heights are relative.
    if (It.HeadIdx < 0) {
        h = base = It.Head->GetOH(Flr);
    } else {
        h = GetNoriDHRow(*It.Head, Row, Flr, base);
    }
    if (FRel)
        h -= base;
    FOut->AddPoint(Row, It.Sta, h, It.Pata | 0x1000);
}

// Takes the rise above the base from one head and adds the road edge height at S itself, unless
// heights are relative. M false asks for the closed end of a tier, where rows 0 and 1 share one
// height; M true asks for the open end.
double TConverterX::CrossingHeight(int Row, bool FromPrev, bool M, double S, const TNoriCnvItem& P,
                                   const TNoriCnvItem& C, bool Reverse) {
    const TNoriHead& H = FromPrev ? *P.Head : *C.Head;
    const int k = Row % 7;
    // At a closed end row 1 takes the height of row 0, or with Reverse row 0 that of row 1. This
    // matters in the first tier alone, as higher tiers use w whenever M is false.
    int r1 = Row;
    if (Reverse && k == 0 && !M)
        r1 = Row + 1;
    else if (!Reverse && k == 1 && !M)
        r1 = Row - 1;
    double base = 0;
    const double v = GetNoriDHRow(H, r1, Flr, base) - base;
    double edge = 0;
    if (!FRel) {
        double od = 0;
        GetRoadEdge(Flr, FSyu, FJsf, FOfk, S, edge, od);
    }
    if (Row < 7)
        return v + edge;
    // The shared height is that of the last row of the tier before, or with Reverse that of row 1
    // in this tier. For Row 9, k is 2, so r2 is 6, or 8 with Reverse.
    const int r2 = Reverse ? Row - k + 1 : Row - k - 1;
    const double w = GetNoriDHRow(H, r2, Flr, base) - base;
    const bool useW = (Reverse && k == 1) || (!Reverse && k == 0) || !M;
    return (useW ? w : v) + edge;
}

// Puts a point at S in front of point n and returns the new position of that point for a following
// call. With points at 100 and 120, n = 2 and S = 110, the profile becomes 100, 110, 120 and the
// result is 3.
int TConverterX::InsertCrossing(int Row, int n, bool FromPrev, bool M, double S, const TNoriCnvItem& P,
                                const TNoriCnvItem& C, bool Reverse) {
    // n counts the reserved first point of the profile: point j is pts[j - 1].
    std::vector<TTeskJSF_DATA>& pts = FOut->Points(Row);
    auto at = [&](int j) -> TTeskJSF_DATA* {
        return j >= 1 && j <= static_cast<int>(pts.size()) ? &pts[static_cast<std::size_t>(j - 1)] : nullptr;
    };
    TTeskJSF_DATA* a = at(n - 1);
    TTeskJSF_DATA* b = at(n);
    if (!b)
        return n;
    // A crossing on the previous point adds none. That point changes its height only if the tier's
    // heights come from the current head.
    if (a && std::fabs(a->sta - S) <= kEps8) {
        if (!FromPrev) {
            a->sta = S;
            a->hyoko = CrossingHeight(Row, FromPrev, M, S, P, C, Reverse);
        }
        return n;
    }
    // The mirror case: on the current point, only heights from the previous head replace what is
    // there.
    if (std::fabs(b->sta - S) <= kEps8) {
        if (FromPrev) {
            b->sta = S;
            b->hyoko = CrossingHeight(Row, FromPrev, M, S, P, C, Reverse);
        }
        return n;
    }
    const double h = CrossingHeight(Row, FromPrev, M, S, P, C, Reverse);
    // The last point is doubled and its old place becomes the new point. push_back may move the
    // storage, so both pointers must be fetched again.
    pts.push_back(*b);
    b = at(n);
    // The new point keeps the other fields of the head it belongs to: copied from the previous one
    // here, otherwise those of the current one already in place.
    if (FromPrev && (a = at(n - 1)))
        *b = *a;
    b->sta = S;
    b->hyoko = h;
    return n + 1;
}

// Geometry of one tier between heads with different tier counts. The constructor prepares the
// offsets, then SetHeiData calls the one method that fits. Flags, S1, S2 and Reverse refer to the
// caller's variables, which is how const methods can report through them. Flags 0x01 and 0x10
// belong to a change towards more tiers, 0x02 and 0x20 to one towards fewer.
struct TConverterX::TTierChange {
    const TConverterX& Cv;
    const int FirstRow, t, kP, kC;
    const TNoriHead& HP;
    const TNoriHead& HC;
    const int nP, nC;
    const double Sp, Sc, sgn;
    int& Flags;
    double& S1;
    double& S2;
    bool& Reverse;
    // The outer foot of the whole slope.
    TNoriStaPnt F1{}, F2{};
    // The virtual offsets of tier t at the head with fewer tiers, and its
    // widths from its start.
    std::array<double, 7> V{}, Vk{};
    double startP = 0, startC = 0;

    TTierChange(const TConverterX& x, int firstRow, int tier, int kp, int kc, const TNoriCnvItem& P,
                const TNoriCnvItem& C, int& flags, double& s1, double& s2, bool& reverse)
        : Cv(x), FirstRow(firstRow), t(tier), kP(kp), kC(kc), HP(*P.Head), HC(*C.Head), nP(x.Tiers(HP)),
          nC(x.Tiers(HC)), Sp(P.Sta), Sc(C.Sta), sgn(x.Sgn()), Flags(flags), S1(s1), S2(s2),
          Reverse(reverse) {
        // The foot is edge 1 of the last tier. A head without tiers is asked for tier 0, as its
        // last index would be -1.
        F1 = {Sp, DD(HP, std::max(nP - 1, 0), 1)};
        F2 = {Sc, DD(HC, std::max(nC - 1, 0), 1)};
        // The virtual position of tier t at the head with fewer tiers.
        const TNoriHead& A = nP < nC ? HP : HC;
        const TNoriHead& B = nP < nC ? HC : HP;
        // The walk outwards begins at the last tier of the shorter head A, but not beyond t. The
        // upper limit is kept at 0 or more because clamp needs ordered limits.
        const int f = std::clamp(std::min(nP, nC) - 1, 0, std::max(t, 0));
        const double base = DD(A, f, 0);
        // Where A reaches further out than B in tier f, its own slope width is used for that tier;
        // berm widths come from B first.
        const bool wider = std::fabs(DD(A, f, 6)) > std::fabs(DD(B, f, 6));
        double sum = 0;
        for (int i = f; i < t; ++i) {
            const TNoriData* nw = (wider && i == f) ? Cv.Tier(A, i, B) : Cv.Tier(B, i, A);
            const TNoriData* kw = Cv.Tier(B, i, A);
            sum += (nw ? nw->noriW : 0) + (kw ? kw->kodanW : 0);
        }
        // Tiers f to t - 1 are stacked on the start of tier f. With 1 tier against 3, t = 2, base
        // 5 and widths 3 + 1 in both tiers between, V[0] is 13 on side 1.
        V[0] = base + sgn * sum;
        const TNoriData* vt = (wider && f == t) ? Cv.Tier(A, t, B) : Cv.Tier(B, t, A);
        Vk[1] = vt ? vt->noriW : 0;
        // Edge 1 lies one slope width out and edges 2 to 6 add the berm widths in turn. The sum is
        // made of unsigned widths; the sign follows in the next loop.
        for (int k = 2; k <= 6; ++k)
            Vk[k] = Vk[k - 1] + (vt ? vt->KW[k - 2] : 0);
        for (int k = 1; k <= 6; ++k) {
            Vk[k] *= sgn;
            V[k] = V[0] + Vk[k];
        }
        startP = t < nP ? DD(HP, t, 0) : V[0];
        startC = t < nC ? DD(HC, t, 0) : V[0];
    }

    double DD(const TNoriHead& H, int tier, int k) const { return Cv.DD(H, tier, k); }
    bool RowOk(int k) const { return FirstRow + k < Cv.FOut->Rows(); }
    void Item(int k, double s1, double d1, double s2, double d2, std::uint8_t code) const {
        Cv.AddTierItem(FirstRow + k, s1, d1, s2, d2, kP, kC, code);
    }
    // Heads at one station leave no length to work along, so the start at the previous head is
    // taken.
    double S(double x) const { return Sc == Sp ? startP : nubHDaiked(Sp, startP, Sc, startC, x); }
    double Cross(const TNoriStaPnt& L1, const TNoriStaPnt& L2, double fallback, bool& ok) const {
        TNoriStaPnt x;
        ok = CrossSegments(F1, F2, L1, L2, x);
        return ok ? x.s : fallback;
    }
    // Offsets at a crossing, with the berm shape of another head where asked.
    double AtCross(double x, int k, const TNoriHead* kwHead, int kwTier) const {
        if (k == 0)
            return S(x);
        if (!kwHead || k == 1)
            return S(x) + Vk[k];
        // Only the berm widths come from the given head; the slope width stays Vk[1], so edge 1 is
        // the same with or without it.
        const TNoriData* d = Cv.Tier(*kwHead, kwTier, *kwHead);
        double acc = Vk[1];
        for (int j = 2; j <= k; ++j)
            acc += sgn * (d ? d->KW[j - 2] : 0);
        return S(x) + acc;
    }
    // The crossing of the foot with a line from the previous to the current
    // head; a crossing at the far end (or none) falls to the near end.
    double CrossFromPrev(const TNoriStaPnt& L1, const TNoriStaPnt& L2) const {
        bool ok = false;
        const double x = Cross(L1, L2, Sp, ok);
        return !ok || std::fabs(x - Sc) <= kEps8 ? Sp : x;
    }
    // The mirror of CrossFromPrev: no crossing, or one at the previous head, gives Sc.
    double CrossFromCurrent(const TNoriStaPnt& L1, const TNoriStaPnt& L2) const {
        bool ok = false;
        const double x = Cross(L1, L2, Sc, ok);
        return !ok || std::fabs(x - Sp) <= kEps8 ? Sc : x;
    }

    // The previous head has fewer tiers: its last tier runs on virtually to
    // where the foot crosses, the current head's tier from there.
    void FewerTiersBefore() const {
        // With X at Sp there is no first part, and the second covers the whole span with the berm
        // shape of the current head. Otherwise both parts use the virtual widths at X, so that
        // edges 0 and 1 join without a step.
        const double X = CrossFromPrev({Sp, V[6]}, {Sc, DD(HC, t, 6)});
        const bool first = X > Sp + kEps8;
        if (first) {
            Flags |= 0x01;
            S1 = X;
            for (int k = 0; k <= 1 && RowOk(k); ++k)
                Item(k, Sp, DD(HP, t, k), X, AtCross(X, k, nullptr, t), 0);
        }
        if (Sc > X + kEps8)
            for (int k = 0; k <= 6 && RowOk(k); ++k)
                Item(k, X, AtCross(X, k, first ? nullptr : &HC, t), Sc, DD(HC, t, k), 16);
    }
    // The current head has fewer tiers.
    void FewerTiersAfter() const {
        // All seven edges run up to X and only edges 0 and 1 go on from there. With X at Sc the
        // flag stays off, and Run adds no profile point.
        const double X = CrossFromCurrent({Sp, DD(HP, t, 6)}, {Sc, V[6]});
        const bool flag = Sc > X + kEps8;
        if (flag) {
            Flags |= 0x02;
            S1 = X;
        }
        if (X > Sp + kEps8)
            for (int k = 0; k <= 6 && RowOk(k); ++k)
                Item(k, Sp, DD(HP, t, k), X, AtCross(X, k, flag ? nullptr : &HP, t), 32);
        if (flag)
            for (int k = 0; k <= 1 && RowOk(k); ++k)
                Item(k, X, AtCross(X, k, nullptr, t), Sc, DD(HC, t, k), 0);
    }
    // The tier begins at the current head as its last.
    void LastTierBegins() const {
        // Both edges start from S(X), so the tier opens from zero width. Without a crossing X is
        // Sp and the wedge fills the whole span.
        const double X = CrossFromPrev({Sp, V[0]}, {Sc, DD(HC, t, 0)});
        if (Sc > X + kEps8) {
            Flags |= 0x10;
            S1 = X;
            for (int k = 0; k <= 1 && RowOk(k); ++k)
                Item(k, X, S(X), Sc, DD(HC, t, k), 1);
        }
    }
    // The tier ends at the previous head, its last.
    void LastTierEnds() const {
        // Both edges end at S(X), closing the tier to zero width there, or at the current head
        // when no crossing is found.
        const double X = CrossFromCurrent({Sp, DD(HP, t, 0)}, {Sc, V[0]});
        if (X > Sp + kEps8) {
            Flags |= 0x20;
            S1 = X;
            for (int k = 0; k <= 1 && RowOk(k); ++k)
                Item(k, Sp, DD(HP, t, k), X, S(X), 2);
        }
    }
    // The crossing found on the plan instead, where the converter searches.
    void SearchedCrossing(const TNoriHead& H, int k, bool pushDir, double& X2) const {
        // X2 keeps the computed station when searching is off or finds nothing.
        if (!Cv.FSearch)
            return;
        TPlanBoundary pb;
        pb.SetAra(Cv.FSyu, Cv.FJsf, Cv.FOfk, Cv.FPlot);
        TNoriBoundaryStaList l;
        if (pb.SearchNearNR(&H, t, k, Cv.Flr, pushDir, Sp, Sc, &l))
            X2 = l.Sta(0);
    }
    // The tier begins at the current head with tiers below it.
    void InnerTierBegins() const {
        // The foot passes the start edge at X1 and edge 6 at X2. With X1 = 104, X2 = 110 and Sc =
        // 120, a two-row wedge covers 104 to 110 and seven rows cover 110 to 120; S1 is 104, S2 is
        // 110 and Flags is 0x11.
        const double X1 = CrossFromPrev({Sp, V[0]}, {Sc, DD(HC, t, 0)});
        double X2 = CrossFromPrev({Sp, V[6]}, {Sc, DD(HC, t, 6)});
        SearchedCrossing(HC, 6, false, X2);
        // Edge 6 is crossed first. The wedge then opens from the outer edge, both rows starting at
        // the start offset plus v1.
        Reverse = X1 - X2 > kEps8;
        std::array<std::pair<double, double>, 3> pr{{{X1, S(X1)}, {X2, S(X2)}, {Sc, DD(HC, t, 0)}}};
        std::stable_sort(pr.begin(), pr.end(),
                         [](const auto& a, const auto& b) { return CompareTol6(a.first, b.first) < 0; });
        const double v1 = Vk[1];
        // A part without length writes no items and sets no flag, which also keeps its station
        // from Run.
        if (std::fabs(pr[1].first - pr[0].first) > kEps8) {
            Flags |= 0x01;
            S1 = pr[0].first;
            for (int k = 0; k <= 1 && RowOk(k); ++k)
                Item(k, pr[0].first, pr[0].second + (Reverse ? v1 : 0), pr[1].first,
                     pr[1].second + (k == 1 ? v1 : 0), Reverse ? 161 : 1);
        }
        if (std::fabs(pr[2].first - pr[1].first) > kEps8) {
            // S1 holds the first station reported, so this one moves to S2 only when the wedge has
            // taken S1.
            Flags |= 0x10;
            (Flags & 0x01 ? S2 : S1) = pr[1].first;
            for (int k = 0; k <= 6 && RowOk(k); ++k)
                Item(k, pr[1].first, pr[1].second + (k >= 1 ? Vk[k] : 0), Sc, DD(HC, t, k), 16);
        }
    }
    // The tier ends at the previous head with tiers below it.
    void InnerTierEnds() const {
        // X1 belongs to edge 6 here and X2 to the start edge, so normally the berm runs out first.
        // With Sp = 100, X1 = 108 and X2 = 115, seven rows cover 100 to 108 and a wedge closes at
        // 115; S1 is 108, S2 is 115 and Flags is 0x22.
        const double X1 = CrossFromCurrent({Sp, DD(HP, t, 6)}, {Sc, V[6]});
        double X2 = CrossFromCurrent({Sp, DD(HP, t, 0)}, {Sc, V[0]});
        SearchedCrossing(HP, 0, true, X2);
        Reverse = X1 - X2 > kEps8;
        std::array<std::pair<double, double>, 3> pr{{{Sp, DD(HP, t, 0)}, {X1, S(X1)}, {X2, S(X2)}}};
        std::stable_sort(pr.begin(), pr.end(),
                         [](const auto& a, const auto& b) { return CompareTol6(a.first, b.first) < 0; });
        const double v1 = Vk[1];
        if (std::fabs(pr[1].first - pr[0].first) > kEps8) {
            Flags |= 0x02;
            S1 = pr[1].first;
            for (int k = 0; k <= 6 && RowOk(k); ++k)
                Item(k, pr[0].first, DD(HP, t, k), pr[1].first, pr[1].second + (k >= 1 ? Vk[k] : 0), 32);
        }
        if (std::fabs(pr[2].first - pr[1].first) > kEps8) {
            Flags |= 0x20;
            (Flags & 0x02 ? S2 : S1) = pr[2].first;
            // The wedge closes on the start edge, or with Reverse on the outer edge, where both
            // rows end at the start offset plus v1.
            for (int k = 0; k <= 1 && RowOk(k); ++k)
                Item(k, pr[1].first, pr[1].second + (k == 1 ? v1 : 0), pr[2].first,
                     pr[2].second + (Reverse ? v1 : 0), Reverse ? 162 : 2);
        }
    }
};

void TConverterX::AddTierItem(int Row, double S1, double D1, double S2, double D2, int kP, int kC,
                              std::uint8_t Code) const {
    if (Row < FOut->Rows())
        FOut->AddItem(Row, S1, D1, S2, D2, kP, kC, Code);
}

// Writes the plan items of tier t for one pair of heads. False means that neither head has the
// tier or that the kinds are not wanted; true with Flags at 0 means that the profiles need no
// extra point.
bool TConverterX::SetHeiData(int FirstRow, int t, const TNoriCnvItem& P, const TNoriCnvItem& C, int& Flags,
                             double& S1, double& S2, bool& Reverse) {
    Flags = 0;
    S1 = S2 = 0;
    Reverse = false;
    const TNoriHead& HP = *P.Head;
    const TNoriHead& HC = *C.Head;
    const int nP = Tiers(HP), nC = Tiers(HC);
    if (t >= nP && t >= nC)
        return false;
    int kP = HP.GetPata(Flr), kC = HC.GetPata(Flr);
    // A made head borrows the kind of its neighbour. Two made heads in a row have no tiers and
    // have already returned above.
    if (P.HeadIdx < 0)
        kP = kC;
    if (C.HeadIdx < 0)
        kC = kP;
    // Equal kinds must be 0 or 1 and picked by the mask. Different kinds give rows only with
    // FChangeSeg, and the mask is not asked.
    if (!((kP == kC && (kP == 0 || kP == 1) && Selected(kP)) || (kP != kC && FChangeSeg)))
        return false;

    const bool hasP = t < nP, hasC = t < nC;
    int state = 0;
    // Tiers below the last one of both heads stay in state 0. With 1 tier before and 3 after, t =
    // 0, 1, 2 give states 1, 17, 16; with 3 before and 1 after they give 2, 34, 32.
    if (nP != nC && (t >= nP - 1 || t >= nC - 1)) {
        if (hasP && hasC)
            state = nP < nC ? 1 : 2;
        else if (!hasP)
            state = nC == t + 1 ? 16 : 17;
        else
            state = nP == t + 1 ? 32 : 34;
    }
    if (state == 0) {
        // Both heads have the tier: its rows from head to head.
        const bool lastTier = t >= nP - 1 || t >= nC - 1;
        for (int k = 0; k <= 6 && FirstRow + k < FOut->Rows(); ++k) {
            // The last tier is written without a berm, so it ends after edges 0 and 1.
            if (k == 2 && lastTier)
                break;
            AddTierItem(FirstRow + k, P.Sta, DD(HP, t, k), C.Sta, DD(HC, t, k), kP, kC, 0);
        }
        return true;
    }

    const TTierChange change(*this, FirstRow, t, kP, kC, P, C, Flags, S1, S2, Reverse);
    switch (state) {
    case 1:
        change.FewerTiersBefore();
        break;
    case 2:
        change.FewerTiersAfter();
        break;
    case 16:
        change.LastTierBegins();
        break;
    case 32:
        change.LastTierEnds();
        break;
    case 17:
        change.InnerTierBegins();
        break;
    case 34:
        change.InnerTierEnds();
        break;
    default:
        break;
    }
    return true;
}

std::unique_ptr<THeiData> TConverterX::Run(double Sta1, double Sta2, int MaxTiers, int HeadCount,
                                           std::unique_ptr<TJsfData>& Jsf) {
    // Stays null for the caller when the output has no profiles.
    Jsf.reset();
    FItems.reserve(static_cast<std::size_t>(std::max(0, HeadCount)) * 10 + 30);
    for (int i = NextNoriHeadInRange(FNori, Sta1, Sta2, 0, FSearch); i >= 0;
         i = NextNoriHeadInRange(FNori, Sta1, Sta2, i + 1, FSearch)) {
        const TNoriHead& h = FNori.GetNoriHead(i);
        // Boundary heads go in just ahead of the head that shows the change, so the last item here
        // is a real head and the walk keeps its order.
        if (!FItems.empty() && IsNoriChange(&h, FItems.back().Head, Flr, FSearch)) {
            MakeChangeStations(*FItems.back().Head, h);
            for (int k = 0; k < FBList.Count(); ++k)
                AddBoundaryHead(FBList.GetBoundaryItems(k));
        }
        TNoriCnvItem ci;
        ci.HeadIdx = i;
        ci.Sta = h.sta();
        ci.Pata = h.GetPata(Flr);
        ci.Head = &h;
        FItems.push_back(ci);
    }
    FOut = std::make_unique<TNoriEdgeLines>(MaxTiers, Sta1, Sta2, !(FKM & 4));
    const bool prof = FOut->WithProfiles();
    for (int t = 0; t < MaxTiers; ++t) {
        const int r0 = 7 * t;
        if (FItems.empty())
            break;
        for (int k = 0; k < 7; ++k)
            AddProfilePoint(r0 + k, FItems[0]);
        for (std::size_t i = 1; i < FItems.size(); ++i) {
            const TNoriCnvItem& P = FItems[i - 1];
            const TNoriCnvItem& C = FItems[i];
            // The points of the current head must go in before the crossings, because
            // InsertCrossing works between the last two points.
            for (int k = 0; k < 7; ++k)
                AddProfilePoint(r0 + k, C);
            int flags = 0;
            double s1 = 0, s2 = 0;
            bool rev = false;
            if (!SetHeiData(r0, t, P, C, flags, s1, s2, rev) || flags == 0 || !prof)
                continue;
            for (int k = 0; k < 7; ++k) {
                const int row = r0 + k;
                if (row >= FOut->Rows())
                    break;
                if (!(t < MaxTiers - 1 || k <= 1))
                    continue;
                const int n = static_cast<int>(FOut->Points(row).size());
                // A change towards more tiers takes its heights from the current head. With both
                // bits set the closed end at s1 comes first and the open one at s2 after it; a
                // single bit tells by 0x01 which end it is.
                if (flags & 0x11) {
                    if ((flags & 0x11) == 0x11 && flags == 0x11) {
                        const int m = InsertCrossing(row, n, false, false, s1, P, C, rev);
                        InsertCrossing(row, m, false, true, s2, P, C, rev);
                    } else {
                        InsertCrossing(row, n, false, (flags & 0x01) != 0, s1, P, C, rev);
                    }
                }
                if (flags & 0x22) {
                    // The order is turned round for a tier that ends: open at s1, then closed at
                    // s2. Position m steps past the first point if one was added.
                    if (flags == 0x22) {
                        const int m = InsertCrossing(row, n, true, true, s1, P, C, rev);
                        InsertCrossing(row, m, true, false, s2, P, C, rev);
                    } else {
                        InsertCrossing(row, n, true, (flags & 0x02) != 0, s1, P, C, rev);
                    }
                }
            }
        }
    }
    std::unique_ptr<THeiData> rec = FOut->MakeHei();
    // The profiles take their station limits from FSyu where there is one, and from the call
    // otherwise.
    if (prof && FSyu)
        Jsf = FOut->MakeJsf(FSyu->ssta, FSyu->esta);
    else if (prof)
        Jsf = FOut->MakeJsf(Sta1, Sta2);
    return rec;
}

} // namespace

std::unique_ptr<THeiData> Nori2Hei_CoreX(TTeskSYU* Syu, TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock,
                                         const TNorimen& Nori, double Sta1, double Sta2, int lr, int MaxTiers,
                                         int HeadCount, bool bRelHeight, bool bChangeSeg,
                                         std::unique_ptr<TJsfData>& Jsf, int KiriMori, TPlotCtl* PlotCtl,
                                         bool bSearch, const TOrvPrec* Prec, bool bMidExact) {
    // The converter keeps a reference to Nori and lives only for this call. The plan rows are the
    // return value, and the profiles come back through Jsf.
    TConverterX c(Syu, JsfBlock, OfkBlock, Nori, lr, bRelHeight, bChangeSeg, KiriMori, PlotCtl, bSearch, Prec,
                  bMidExact);
    return c.Run(Sta1, Sta2, MaxTiers, HeadCount, Jsf);
}

} // namespace kel
