// Offset lines of the fixed slope heads of a side: per group the slope and
// berm edges of every tier, the protection strip, its inner break and its
// curb, as lines along the route whose offsets change linearly between the
// stations of the side.
#include "core/records/TeskHei.h"
#include "core/records/TeskSyu.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/Tesksk20.h"
#include "platform/mathul/Mathul.h"
#include "viewer/earthwork/AOCalcStd.h"
#include "viewer/earthwork/AONrFix.h"
#include "viewer/earthwork/AONrHead.h"
#include "viewer/routecache/TeskRampCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace kel {

namespace {

double Lerp(double s1, double v1, double s2, double v2, double s) {
    if (s1 == s2)
        return v1;
    return nubHDaiked(s1, v1, s2, v2, s);
}

void SetComment(TTeskHEI_DATA& d, const std::string& label) {
    std::memset(d.comment, 0, sizeof d.comment);
    std::memcpy(d.comment, label.data(), std::min<std::size_t>(label.size(), 38));
}

// The piece [s1, s2] between the sections at t1 and t2.
struct TPiece {
    double t1, t2, s1, s2, e1, e2;
};

// Room for item c: at least 100 more, and doubling, so that a long group
// is not copied over and over (the counts are set to the items at the end).
void Room(THeiData& O, int b, int c) {
    if (O.GetDataCounts(b) <= c)
        O.SetDataCounts(b, std::max(c + 100, 2 * c));
}

void Item(THeiData& O, int b, int c, const TPiece& P, double p, double q, const std::string& label) {
    Room(O, b, c);
    TTeskHEI_DATA& d = O.GetBlocks(b)->DATA[c];
    d.lsta1 = P.s1;
    d.d1 = P.e1 + Lerp(P.t1, p, P.t2, q, P.s1);
    d.lsta2 = P.s2;
    d.d2 = P.e2 + Lerp(P.t1, p, P.t2, q, P.s2);
    d.mode = 1;
    SetComment(d, label);
}

void Pair(THeiData& O, int b, int c, const TPiece& P, double p1, double p2, double q1, double q2,
          const std::string& label) {
    Item(O, b, c, P, p1, q1, label);
    Item(O, b + 1, c, P, p2, q2, label);
}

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
        std::vector<int> slopeN(static_cast<std::size_t>(m), 0), bermN(static_cast<std::size_t>(m), 0);
        int hogoN = 0, btmN = 0, rohaiN = 0;
        // One counter per curb point, as many as the curb lines have.
        std::vector<int> ascN;

        auto finish = [&] {
            G.HeiHogo().SetDataCounts(0, hogoN);
            G.HeiHogo().SetDataCounts(1, hogoN);
            G.HeiHogoBtm().SetDataCounts(0, btmN);
            G.HeiHogoBtm().SetDataCounts(1, btmN);
            G.HeiRohai().SetDataCounts(0, rohaiN);
            G.HeiRohai().SetDataCounts(1, rohaiN);
            for (int k = 0; k < m; ++k) {
                const std::size_t kk = static_cast<std::size_t>(k);
                for (int j = 0; j < 7; ++j) {
                    G.HeiData().SetDataCounts(7 * k + j, j < 2 ? slopeN[kk] : 0);
                    TTeskHEI_BLOCK* b = G.HeiData().GetBlocks(7 * k + j);
                    b->Ssta = ssta;
                    b->Esta = esta;
                }
                G.HeiNrKdn().SetDataCounts(4 * k, slopeN[kk]);
                G.HeiNrKdn().SetDataCounts(4 * k + 1, slopeN[kk]);
                G.HeiNrKdn().SetDataCounts(4 * k + 2, bermN[kk]);
                G.HeiNrKdn().SetDataCounts(4 * k + 3, bermN[kk]);
            }
            for (std::size_t t = 0; t < ascN.size(); ++t)
                G.HeiHogoAsc().SetDataCounts(static_cast<int>(t), ascN[t]);
            for (THeiData* h : {&G.HeiHogo(), &G.HeiHogoBtm(), &G.HeiRohai(), &G.HeiNrKdn(), &G.HeiHogoAsc()})
                h->BlockOptimization2(false);
            G.HeiData().BlockOptimization2(true);
        };

        // What a pair of fixed sections gives to every piece between them:
        // the strips placed at the width edge and the tier edges relative
        // to it.
        struct TTierEdges {
            TPointX bg, en, kb, ke;
        };
        auto tierEdges = [&](const TAONrFixLineList& L) {
            std::vector<TTierEdges> r(static_cast<std::size_t>(L.Count()));
            double x = 0, y = 0;
            for (int k = 0; k < L.Count(); ++k) {
                const TAONrFixLine& l = L.GetItems(k);
                TTierEdges& t = r[static_cast<std::size_t>(k)];
                t.bg = TPointX(x, y, 0);
                double dw = 0, dh = 0;
                l.CalcNrLine(lr, dw, dh);
                x += dw;
                y += dh;
                t.en = t.kb = TPointX(x, y, 0);
                if (l.kUmu()) {
                    l.CalcStepLine(lr, dw, dh);
                    x += dw;
                    y += dh;
                }
                t.ke = TPointX(x, y, 0);
            }
            return r;
        };

        auto pair = [&](TAONrFixLineList& L1, TAONrFixLineList& L2, const std::vector<double>& cuts) {
            const TPointX H1 = L1.Hogo().CalcHogoEdge(lr, TPointX(0, 0, 0), 0);
            const TPointX H2 = L2.Hogo().CalcHogoEdge(lr, TPointX(0, 0, 0), 0);
            const bool hogo = L1.Hogo().IsHogo() || L2.Hogo().IsHogo();
            TPointX a1, b1, a2, b2;
            const bool sub = hogo && L1.Hogo().GetHogoSub(a1, b1) && L2.Hogo().GetHogoSub(a2, b2);
            TMakePolyline c1, c2;
            const bool asc = hogo && L1.Hogo().GetHogoAsc(c1, true) && L2.Hogo().GetHogoAsc(c2, true) &&
                             c1.Count() == c2.Count();
            const std::vector<TTierEdges> t1 = tierEdges(L1), t2 = tierEdges(L2);
            std::vector<std::string> labels;
            for (int k = 0; k < m && k < L1.Count() && k < L2.Count(); ++k) {
                const TAONrFixLine_Rec& r1 = *L1.GetItems(k).Data();
                const TAONrFixLine_Rec& r2 = *L2.GetItems(k).Data();
                labels.push_back(r1.NrType != r2.NrType && (r1.NrType == 2 || r2.NrType == 2)
                                     ? FixLineTypeName(r1.NrType == 2 ? r1 : r2)
                                     : FixLineTypeName(r1));
            }
            for (std::size_t j = 0; j + 1 < cuts.size(); ++j) {
                const double s1 = cuts[j], s2 = cuts[j + 1];
                TPointX E1, E2;
                double sl = 0, dr = 0;
                GetEdgeAtSta(s1, E1, sl, dr);
                GetEdgeAtSta(s2, E2, sl, dr);
                const TPiece P{L1.Sta(), L2.Sta(), s1, s2, E1.dX, E2.dX};
                if (hogo) {
                    Pair(G.HeiHogo(), 0, hogoN++, P, L1.Hogo().HogoPnt1().dX, L1.Hogo().HogoPnt2().dX,
                         L2.Hogo().HogoPnt1().dX, L2.Hogo().HogoPnt2().dX, std::string());
                    if (sub)
                        Pair(G.HeiHogoBtm(), 0, btmN++, P, a1.dX, b1.dX, a2.dX, b2.dX, std::string());
                    for (int t = 0; asc && t < c1.Count(); ++t) {
                        const std::size_t tt = static_cast<std::size_t>(t);
                        if (ascN.size() <= tt)
                            ascN.resize(tt + 1, 0);
                        if (G.HeiHogoAsc().BlockCount() <= t)
                            G.HeiHogoAsc().SetBlockCount(t + 1);
                        Item(G.HeiHogoAsc(), t, ascN[tt]++, P, c1.GetPoint(t).dX, c2.GetPoint(t).dX,
                             std::string());
                    }
                }
                for (std::size_t k = 0; k < labels.size(); ++k) {
                    const int ik = static_cast<int>(k);
                    const TTierEdges &e1 = t1[k], &e2 = t2[k];
                    Pair(G.HeiData(), 7 * ik, slopeN[k], P, H1.dX + e1.bg.dX, H1.dX + e1.en.dX,
                         H2.dX + e2.bg.dX, H2.dX + e2.en.dX, labels[k]);
                    Pair(G.HeiNrKdn(), 4 * ik, slopeN[k], P, H1.dX + e1.bg.dX, H1.dX + e1.en.dX,
                         H2.dX + e2.bg.dX, H2.dX + e2.en.dX, std::string());
                    ++slopeN[k];
                    if (L1.GetItems(ik).kUmu() && L2.GetItems(ik).kUmu())
                        Pair(G.HeiNrKdn(), 4 * ik + 2, bermN[k]++, P, H1.dX + e1.kb.dX, H1.dX + e1.ke.dX,
                             H2.dX + e2.kb.dX, H2.dX + e2.ke.dX, std::string());
                }
            }
        };

        try {
            std::vector<double> cuts;
            for (int i = 0; i + 1 < G.Count(); ++i) {
                TAONrFixLineList& L1 = G.GetItems(i);
                TAONrFixLineList& L2 = G.GetItems(i + 1);
                bool f = false;
                const int i1 = S.IndexOfSta(L1.Sta(), f);
                const int i2 = S.IndexOfSta(L2.Sta(), f);
                cuts.clear();
                cuts.push_back(L1.Sta());
                if (i1 >= 0 && i2 >= 0)
                    for (int j = i1; j < i2; ++j)
                        cuts.push_back(S.Sta(j));
                cuts.push_back(L2.Sta());
                pair(L1, L2, cuts);
            }
        } catch (...) {
            finish();
            throw;
        }
        finish();
    }
}

} // namespace kel
