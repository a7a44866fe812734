// Offset lines of the fixed slope heads of a side: per group the slope and
// berm edges of every tier, the protection strip, its inner break and its
// curb, as lines along the route whose offsets change linearly between the
// stations of the side.
#include "core/records/TeskHei.h"
#include "core/records/TeskSyu.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/HeiMerge.h"
#include "engine/roaddata/Tesksk20.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"
#include "viewer/earthwork/AOCalcStd.h"
#include "viewer/earthwork/AONrFix.h"
#include "viewer/earthwork/AONrHead.h"
#include "viewer/routecache/TeskRampCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace kel {

namespace {

double Lerp(double s1, double v1, double s2, double v2, double s) {
    if (s1 == s2)
        return v1;
    return nubHDaiked(s1, v1, s2, v2, s);
}

// A label as it stands in an item's comment: in the code page, at most 38
// bytes, the rest of the 40 zero (item comments are read through the code
// page as every offset-line name is).
struct TComment {
    char c[40] = {};
};

TComment MakeComment(const std::string& label) {
    TComment r;
    const AnsiString a = ToAnsi(label);
    std::memcpy(r.c, a.data(), std::min<std::size_t>(a.size(), 38));
    return r;
}

// The comments of the tier labels met so far. A tier's name depends on its
// line type and earth direction only, so it is made once per pair of them.
class TComments {
public:
    const TComment& Of(const TAONrFixLine_Rec& R) {
        for (const auto& e : FKnown)
            if (e.type == R.NrType && e.direct == R.NrDirect)
                return e.c;
        FKnown.push_back({R.NrType, R.NrDirect, MakeComment(FixLineTypeName(R))});
        return FKnown.back().c;
    }

private:
    struct TKnown {
        std::int32_t type, direct;
        TComment c;
    };
    std::deque<TKnown> FKnown; // stays in place as it grows
};

// The piece [s1, s2] between the sections at t1 and t2.
struct TPiece {
    double t1, t2, s1, s2, e1, e2;
};

// The item of a piece at the two sections' values p and q, onto a line.
void Item(THeiLineMerger& O, const TPiece& P, double p, double q, const TComment& label) {
    O.Add(P.s1, P.e1 + Lerp(P.t1, p, P.t2, q, P.s1), P.s2, P.e2 + Lerp(P.t1, p, P.t2, q, P.s2), label.c);
}

// The items of a piece on the two lines O[0] and O[1].
void Pair(THeiLineMerger* O, const TPiece& P, double p1, double p2, double q1, double q2,
          const TComment& label) {
    Item(O[0], P, p1, q1, label);
    Item(O[1], P, p2, q2, label);
}

// What a fixed section gives to the pieces on both sides of it: its strip
// placed at the width edge (outer end, points, inner break, curb) and the
// tier edges relative to it, as offsets. The tiers and curb points of all
// sections of a group are kept in two arrays.
struct TTier {
    double bg, en, kb, ke; // slope start and end, berm start and end
    const TAONrFixLine_Rec* rec;
    const TComment* label;
};

struct TSection {
    double sta = 0, H = 0, P1 = 0, P2 = 0, a = 0, b = 0;
    bool hogo = false, sub = false, asc = false;
    std::size_t t0 = 0, nt = 0, c0 = 0, nc = 0;
    int idx = -1; // insertion index of the station in the side's list
};

struct TSections {
    std::vector<TSection> sec;
    std::vector<TTier> tiers;
    std::vector<double> curb;
    TMakePolyline poly;

    void Clear() {
        sec.clear();
        tiers.clear();
        curb.clear();
    }

    void Place(TAONrFixLineList& L, int lr, TComments& comments) {
        TSection s;
        s.sta = L.Sta();
        s.H = L.Hogo().CalcHogoEdge(lr, TPointX(0, 0, 0), 0).dX;
        s.hogo = L.Hogo().IsHogo();
        s.P1 = L.Hogo().HogoPnt1().dX;
        s.P2 = L.Hogo().HogoPnt2().dX;
        TPointX a, b;
        s.sub = L.Hogo().GetHogoSub(a, b);
        s.a = a.dX;
        s.b = b.dX;
        s.asc = L.Hogo().GetHogoAsc(poly, true);
        s.c0 = curb.size();
        if (s.asc)
            for (int t = 0; t < poly.Count(); ++t)
                curb.push_back(poly.GetPoint(t).dX);
        s.nc = curb.size() - s.c0;
        s.t0 = tiers.size();
        s.nt = static_cast<std::size_t>(L.Count());
        double x = 0;
        for (int k = 0; k < L.Count(); ++k) {
            const TAONrFixLine& l = L.GetItems(k);
            TTier t;
            t.rec = l.Data();
            t.label = &comments.Of(*l.Data());
            t.bg = x;
            double dw = 0, dh = 0;
            l.CalcNrLine(lr, dw, dh);
            x += dw;
            t.en = t.kb = x;
            if (l.kUmu()) {
                l.CalcStepLine(lr, dw, dh);
                x += dw;
            }
            t.ke = x;
            tiers.push_back(t);
        }
        sec.push_back(s);
    }
};

} // namespace

void TAOCalcStd_Rec::MakeFixHeadSta(const TAONrHeadList& AHeadList, TAOStaList& S) {
    S.Clear();
    TTeskSYU* syu = AraCache ? AraCache->GetSyuData() : nullptr;
    if (syu) {
        TCSk20SyuRound round(S);
        round.SetSyu(syu);
        round.SetOfkB(AraCache->POfkBlock());
        round.SetStaFlgs({sfSyu, sfOfk, sfHoka});
        round.MakeList(syu->ssta, syu->esta);
    }
    for (int i = 0; i < AHeadList.Count(); ++i)
        if (!AHeadList.Items(i)->IsUsedMdl())
            S.Add(AHeadList.Items(i)->Sta(), 0, TStaKinds(1u));
    for (int i = 0; i + 1 < AHeadList.Count(); ++i) {
        const TAONrHeadData& a = *AHeadList.Items(i);
        const TAONrHeadData& b = *AHeadList.Items(i + 1);
        if (!a.IsFkEdge() || !b.IsFkEdge())
            continue;
        const double d = std::fabs(b.Sta() - a.Sta());
        if (d < 0.5)
            continue;
        const int n = static_cast<int>(d / 0.5);
        const double first = a.Sta() + (d - n * 0.5) * 0.5;
        for (int k = 0; k < n; ++k)
            S.Add(first + k * 0.5, 0, TStaKinds(1u));
    }
    S.DeleteDup();
    if (AraCache)
        CollectNoseStaLists(AraList, AraCache->CacheID(), FkEdge, {&S}, true, false, 1e-6);
}

void TAOCalcStd_Rec::MakeFixHeadHei(const TAONrHeadList& AHeadList, TAONrFixHeadList& AFixHeadList) {
    TAOStaList S;
    MakeFixHeadSta(AHeadList, S);
    TTeskSYU* syu = AraCache ? AraCache->GetSyuData() : nullptr;
    const double ssta = syu ? syu->ssta : 0, esta = syu ? syu->esta : 0;
    TComments comments;
    const TComment none;
    TSections W;

    for (int gi = 0; gi < AFixHeadList.Count(); ++gi) {
        TAONrFixHeads& G = AFixHeadList.GetItems(gi);
        if (G.IsNrNone())
            continue;
        G.ClearHeiData();
        int m = 0;
        for (int i = 0; i < G.Count(); ++i)
            m = std::max(m, G.GetItems(i).Count());
        G.HeiData().SetBlockCount(7 * m);
        G.HeiHogo().SetBlockCount(2);
        G.HeiHogoBtm().SetBlockCount(2);
        G.HeiRohai().SetBlockCount(2);
        G.HeiNrKdn().SetBlockCount(4 * m);
        G.HeiHogoAsc().SetBlockCount(0);
        const std::size_t mm = static_cast<std::size_t>(m);
        // The lines, merged as they are written: per tier its slope start
        // and end (labelled, merging only under the same label), and its
        // slope and berm edges; the strip, its inner break, and one line
        // per curb point as many as the curb lines have.
        std::vector<THeiLineMerger> slope(2 * mm, THeiLineMerger(true)), kdn(4 * mm, THeiLineMerger(false));
        std::vector<THeiLineMerger> hogo(2, THeiLineMerger(false)), btm(2, THeiLineMerger(false)), asc;

        auto finish = [&] {
            for (int b = 0; b < 2; ++b) {
                hogo[static_cast<std::size_t>(b)].MoveTo(*G.HeiHogo().GetBlocks(b));
                btm[static_cast<std::size_t>(b)].MoveTo(*G.HeiHogoBtm().GetBlocks(b));
            }
            for (int k = 0; k < m; ++k) {
                const std::size_t kk = static_cast<std::size_t>(k);
                for (int j = 0; j < 7; ++j) {
                    TTeskHEI_BLOCK* b = G.HeiData().GetBlocks(7 * k + j);
                    if (j < 2)
                        slope[2 * kk + static_cast<std::size_t>(j)].MoveTo(*b);
                    b->Ssta = ssta;
                    b->Esta = esta;
                }
                for (int j = 0; j < 4; ++j)
                    kdn[4 * kk + static_cast<std::size_t>(j)].MoveTo(*G.HeiNrKdn().GetBlocks(4 * k + j));
            }
            for (std::size_t t = 0; t < asc.size(); ++t)
                asc[t].MoveTo(*G.HeiHogoAsc().GetBlocks(static_cast<int>(t)));
        };

        // Two consecutive sections: the stations of S that cut the stretch
        // between them (j0 .. j1 - 1) and what their strips and tiers share.
        struct TPair {
            const TSection *A, *B;
            int j0 = 0, j1 = 0;
            bool hogo = false, sub = false, asc = false;
            std::size_t tiers = 0;
        };
        auto pairOf = [&](std::size_t i) {
            TPair r;
            r.A = &W.sec[i];
            r.B = &W.sec[i + 1];
            const TSection &a = *r.A, &b = *r.B;
            if (a.idx >= 0 && b.idx >= 0 && b.idx > a.idx) {
                r.j0 = a.idx;
                r.j1 = b.idx;
            }
            r.hogo = a.hogo || b.hogo;
            r.sub = r.hogo && a.sub && b.sub;
            r.asc = r.hogo && a.asc && b.asc && a.nc == b.nc;
            r.tiers = std::min({mm, a.nt, b.nt});
            return r;
        };
        // A change between a width tier and a height tier takes the width
        // tier's label.
        auto label = [&](const TTier& t1, const TTier& t2) -> const TComment& {
            const TAONrFixLine_Rec &r1 = *t1.rec, &r2 = *t2.rec;
            if (r1.NrType != r2.NrType && (r1.NrType == 2 || r2.NrType == 2))
                return r1.NrType == 2 ? *t1.label : *t2.label;
            return *t1.label;
        };

        auto piece = [&](const TPair& R, double s1, double s2) {
            const TSection &A = *R.A, &B = *R.B;
            TPointX E1, E2;
            double sl = 0, dr = 0;
            GetEdgeAtSta(s1, E1, sl, dr);
            GetEdgeAtSta(s2, E2, sl, dr);
            const TPiece P{A.sta, B.sta, s1, s2, E1.dX, E2.dX};
            if (R.hogo) {
                Pair(hogo.data(), P, A.P1, A.P2, B.P1, B.P2, none);
                if (R.sub)
                    Pair(btm.data(), P, A.a, A.b, B.a, B.b, none);
                for (std::size_t t = 0; R.asc && t < A.nc; ++t) {
                    if (asc.size() <= t) {
                        asc.resize(t + 1, THeiLineMerger(false));
                        G.HeiHogoAsc().SetBlockCount(static_cast<int>(t) + 1);
                    }
                    Item(asc[t], P, W.curb[A.c0 + t], W.curb[B.c0 + t], none);
                }
            }
            for (std::size_t k = 0; k < R.tiers; ++k) {
                const TTier &e1 = W.tiers[A.t0 + k], &e2 = W.tiers[B.t0 + k];
                Pair(&slope[2 * k], P, A.H + e1.bg, A.H + e1.en, B.H + e2.bg, B.H + e2.en, label(e1, e2));
                Pair(&kdn[4 * k], P, A.H + e1.bg, A.H + e1.en, B.H + e2.bg, B.H + e2.en, none);
                if (e1.rec->kUmu && e2.rec->kUmu)
                    Pair(&kdn[4 * k + 2], P, A.H + e1.kb, A.H + e1.ke, B.H + e2.kb, B.H + e2.ke, none);
            }
        };

        try {
            // A section takes part in a pair only when there are two.
            W.Clear();
            if (G.Count() >= 2) {
                std::size_t tiers = 0;
                for (int i = 0; i < G.Count(); ++i)
                    tiers += static_cast<std::size_t>(G.GetItems(i).Count());
                W.sec.reserve(static_cast<std::size_t>(G.Count()));
                W.tiers.reserve(tiers);
            }
            for (int i = 0; G.Count() >= 2 && i < G.Count(); ++i) {
                TAONrFixLineList& L = G.GetItems(i);
                W.Place(L, lr, comments);
                bool f = false;
                W.sec.back().idx = S.IndexOfSta(L.Sta(), f);
            }
            for (std::size_t i = 0; i + 1 < W.sec.size(); ++i) {
                const TPair R = pairOf(i);
                double s1 = R.A->sta;
                for (int j = R.j0; j < R.j1; ++j) {
                    const double s2 = S.Sta(j);
                    piece(R, s1, s2);
                    s1 = s2;
                }
                piece(R, s1, R.B->sta);
            }
        } catch (...) {
            finish();
            throw;
        }
        finish();
    }
}

} // namespace kel
