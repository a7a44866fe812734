/*
 * Turns the slope heads of a route into one edge line and one profile per side. NoriToHei drives
 * the work: NoriToHeiLR optionally remakes the boundary heads and runs one of two converters for
 * each side that has tiers, then the lines are adapted to the road edge and the excluded ranges.
 * AddRoadEdgeBreak splits items at road-edge stations, using the margin line that MakeYoyuuHei
 * builds from the same heads. ExcludeKukan runs last, so the ranges are also cut out of items
 * those splits created.
 */
#include "viewer/slope/NoriToHei.h"

#include "core/base/AppPaths.h"
#include "core/base/Precision.h"
#include "core/base/Registry.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/Genkyou.h"
#include "platform/sys/Codec.h"
#include "viewer/slope/NoriBoundary.h"
#include "viewer/slope/NoriConvert.h"
#include "viewer/slope/NoriEdgeLines.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/Norimen.h"
#include "viewer/slope/PlanBoundary.h"
#include "viewer/slope/SlopeGeneration.h"
#include "viewer/slope/TeskOW3H.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace kel {

namespace {
// Two stations closer than this count as the same break, so values that differ only by rounding do
// not split an item again.
constexpr double kHalfSta = 0.5e-6;
} // namespace

bool IsNewFormX() {
    try {
        TRegistryIniFile s(GetAppRegKeyPath());
        return s.ReadBool("SECT", "GblIsNewFormX", true);
    } catch (...) {
        return true;
    }
}

// --- margins as a line

namespace {

// Turns the n records of one run into n - 1 items between neighbours: stations 0, 20 and 40 give
// 0-20 and 20-40, with the margin at 20 shared by both. Block 0 is created and named with the
// first run; a run of fewer than two records adds nothing, so M can stay without blocks.
void AppendYoyuuItems(int Kind, const TYoyuuList& L, THeiData& M, int lr) {
    if (L.Count() < 2)
        return;
    if (M.BlockCount() == 0) {
        M.SetBlockCount(1);
        M.SetNames(0, Kind == 0 ? "切" : "盛");
    }
    const int base = M.GetDataCounts(0);
    M.SetDataCounts(0, base + L.Count() - 1);
    // Fetched only after the resize, because the change of count may replace the array.
    TTeskHEI_DATA* d = M.GetBlocks(0)->DATA;
    for (int i = 0; i + 1 < L.Count(); ++i) {
        TTeskHEI_DATA& it = d[base + i];
        it = TTeskHEI_DATA{};
        it.lsta1 = L.GetItems(i).dSta;
        it.d1 = L.GetItems(i).Yoyuu[lr];
        it.lsta2 = L.GetItems(i + 1).dSta;
        it.d2 = L.GetItems(i + 1).Yoyuu[lr];
        HeiDataAdjustMode(it);
    }
}

// The sign of a margin comes from the side and not from the head: 0.5 or -0.5 becomes -0.5 on side
// 0 and 0.5 on side 1.
void SetSide(TYoyuuRec& r, const TNoriHead& h, int lr) {
    r.Pata[lr] = h.GetPata(lr);
    r.Yoyuu[lr] = lr == 0 ? -std::fabs(h.GetYoyuu(lr)) : std::fabs(h.GetYoyuu(lr));
    r.Pata[1 - lr] = -1;
    r.Yoyuu[1 - lr] = 0;
}

} // namespace

bool MakeYoyuuHei(int Kind, int lr, const TNorimen& Nori, THeiData& M) {
    M.Clear();
    lr = lr == 0 ? 0 : 1;
    TYoyuuList L;
    auto add = [&](const TNoriHead& h) {
        TYoyuuRec& r = L.Add();
        r.dSta = h.sta();
        SetSide(r, h, lr);
    };
    for (int i = 0; i < Nori.Count(); ++i) {
        const TNoriHead& h = Nori.GetNoriHead(i);
        if (h.IsBoundaryDummy() || !h.ValidStaType2())
            continue;
        if (L.Count() == 0) {
            add(h);
        } else if (h.GetPata(lr) == Kind) {
            // The record before a run belongs to another kind; it takes over this head's margin,
            // so the line reaches back to the previous head at a constant distance.
            if (L.Last().Pata[lr] != Kind)
                SetSide(L.Last(), h, lr);
            add(h);
        } else if (L.Count() == 1) {
            // Only the start record exists and this head is not of Kind, so the start moves up to
            // this head.
            L.Last().dSta = h.sta();
            SetSide(L.Last(), h, lr);
        } else {
            // Copied by value, since Add may move the records. The end record repeats the last
            // margin just short of this head, which then starts the next run at its own station.
            const TYoyuuRec last = L.Last();
            TYoyuuRec& c = L.Add();
            c = last;
            c.dSta = h.sta() - 1e-6;
            L.Sort();
            L.Optimization();
            AppendYoyuuItems(Kind, L, M, lr);
            L.Clear();
            add(h);
        }
    }
    // A run still open after the last head ends at that head's station.
    if (L.Count() >= 2) {
        L.Sort();
        L.Optimization();
        AppendYoyuuItems(Kind, L, M, lr);
    }
    return M.BlockCount() > 0 && M.GetDataCounts(0) > 0;
}

// --- road-edge breaks

namespace {

// The blocks of Rec with only their items named exactly "切" (kind 0) or
// "盛" (kind 1), in one pass.
void CopyPureItems(THeiData& Rec, int Kind, THeiData& Out) {
    static const AnsiString kNames[2] = {ToAnsi("切"), ToAnsi("盛")};
    const AnsiString& keep = kNames[Kind == 0 ? 0 : 1];
    Out.Clear();
    // Blocks left without items are kept too, because the caller uses the same block number for
    // Rec and for the copy.
    Out.SetBlockCount(Rec.BlockCount());
    std::vector<TTeskHEI_DATA> items;
    for (int b = 0; b < Rec.BlockCount(); ++b) {
        const TTeskHEI_BLOCK& src = *Rec.GetBlocks(b);
        items.clear();
        for (int i = 0; i < src.NN; ++i)
            if (std::strncmp(src.DATA[i].comment, keep.c_str(), 40) == 0)
                items.push_back(src.DATA[i]);
        TTeskHEI_BLOCK& dst = *Out.GetBlocks(b);
        std::memcpy(dst.Comment, src.Comment, sizeof dst.Comment);
        dst.Flg = src.Flg;
        dst.Ssta = src.Ssta;
        dst.Esta = src.Esta;
        // The items go over as raw bytes, which lets AddRoadEdgeBreak find the originals in Rec by
        // a byte comparison.
        Out.SetDataCounts(b, static_cast<std::int32_t>(items.size()));
        if (!items.empty())
            std::memcpy(static_cast<void*>(Out.GetBlocks(b)->DATA), items.data(),
                        items.size() * sizeof(TTeskHEI_DATA));
    }
}

} // namespace

void AddRoadEdgeBreak(THeiData& Rec, int lr, const TNorimen& Nori, double Sta, double dEdge, TTeskSYU* Syu,
                      TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock) {
    for (int kind = 0; kind < 2; ++kind) {
        THeiData copy;
        CopyPureItems(Rec, kind, copy);
        THeiData margin;
        if (copy.BlockCount() == 0 || !MakeYoyuuHei(kind, lr, Nori, margin))
            continue;
        auto marginAt = [&](double s) {
            int kx = 0;
            return margin.CalcHanare(0, s, kx);
        };
        std::vector<double> K;
        // A station on a slope head keeps the distance the converter gave it; only ends between
        // heads are queued, each once.
        auto keep = [&](double s) {
            if (std::find(K.begin(), K.end(), s) != K.end())
                return;
            int idx = 0;
            if (Nori.Find(s, idx))
                return;
            K.push_back(s);
        };
        int hit = 0;
        double e0 = 0;
        if (copy.CalcHanareEx(0, Sta, hit, e0)) {
            for (int b = 0; b < copy.BlockCount(); ++b) {
                int hi = 0;
                double eb = 0;
                if (!copy.CalcHanareEx(b, Sta, hi, eb))
                    continue;
                const TTeskHEI_DATA I = copy.GetBlocks(b)->DATA[hi];
                // Sta already is an end of this item, so a split would leave a piece of no length.
                if (std::fabs(Sta - I.lsta1) < kHalfSta || std::fabs(Sta - I.lsta2) < kHalfSta)
                    continue;
                const double m = marginAt(Sta);
                TTeskHEI_BLOCK* rb = Rec.GetBlocks(b);
                for (int k = 0; k < rb->NN; ++k)
                    if (std::memcmp(&rb->DATA[k], &I, sizeof I) == 0) {
                        Rec.DataInsert(b, k, Sta, dEdge + m + (eb - e0));
                        break;
                    }
                keep(I.lsta1);
                keep(I.lsta2);
            }
        }
        for (double s : K) {
            double s0 = 0;
            if (!copy.CalcHanareEx(0, s, hit, s0))
                continue;
            double oh = 0, od = 0;
            GetRoadEdge(lr, Syu, JsfBlock, OfkBlock, s, oh, od);
            const double ms = marginAt(s);
            for (int b = 0; b < copy.BlockCount(); ++b) {
                int hi = 0;
                double eb = 0;
                if (!copy.CalcHanareEx(b, s, hi, eb))
                    continue;
                const double v = od + ms + (eb - s0);
                TTeskHEI_BLOCK* rb = Rec.GetBlocks(b);
                // The item's name does not matter here, so neighbours that meet at s move together
                // and the line stays joined.
                for (int k = 0; k < rb->NN; ++k) {
                    TTeskHEI_DATA& it = rb->DATA[k];
                    if (std::fabs(it.lsta1 - s) < kHalfSta) {
                        it.lsta1 = s;
                        it.d1 = v;
                        HeiDataAdjustMode(it);
                    } else if (std::fabs(it.lsta2 - s) < kHalfSta) {
                        it.lsta2 = s;
                        it.d2 = v;
                        HeiDataAdjustMode(it);
                    }
                }
            }
        }
    }
}

// Both ends of a range are first made item ends, then what lies between is removed: for an item
// 0-100 and a range 40-60, the pieces 0-40 and 60-100 remain.
void ExcludeKukan(int lr, THeiData& Rec, const TNorimen& Nori) {
    const TkukanData& k = Nori.kukanDataLR().GetData(lr);
    for (int i = 0; i < k.Count(); ++i) {
        const double s1 = k.Getsta(i, 0), s2 = k.Getsta(i, 1);
        for (int b = 0; b < Rec.BlockCount(); ++b) {
            TTeskHEI_BLOCK& B = *Rec.GetBlocks(b);
            for (double s : {s1, s2})
                for (int j = 0; j < B.NN; ++j) {
                    const double a = B.DATA[j].lsta1, e = B.DATA[j].lsta2;
                    if (a - kHalfSta < s && s < e + kHalfSta) {
                        HeiBlockInsert(B, j, s);
                        break;
                    }
                }
            HeiBlockExclude(B, s1, s2);
        }
    }
}

// --- the driver

namespace {

void NoriToHeiLR(TTeskSYU* Syu, TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock, TNorimen* Nori,
                 bool bSkipChange, int KiriMori, std::unique_ptr<THeiData> (&Rec)[2],
                 std::unique_ptr<TJsfData> (&Jsf)[2], bool bOldOpt1, bool bRelHeight, bool bOldOpt2,
                 const TOrvPrec* Prec, TPlotCtl* PlotCtl, bool bNoriBoundary, bool bMidExact) {
    for (int lr = 0; lr < 2; ++lr) {
        Rec[lr].reset();
        Jsf[lr].reset();
    }
    if (!Syu || !Nori)
        return;
    // Widened by one station tolerance at both ends, so heads on the first or last station are not
    // lost to rounding.
    const double eps = Prec ? Prec->PrecSta().Eps() : 1e-6;
    const double sta1 = Syu->ssta - eps, sta2 = Syu->esta + eps;
    int count = 0;
    int maxT[2] = {-1, -1};
    for (int i = NextNoriHeadInRange(*Nori, sta1, sta2, 0, bNoriBoundary); i >= 0;
         i = NextNoriHeadInRange(*Nori, sta1, sta2, i + 1, bNoriBoundary)) {
        ++count;
        for (int lr = 0; lr < 2; ++lr)
            maxT[lr] = std::max(maxT[lr], Nori->GetNoriHead(i).Getdansuu(lr));
    }
    if (count == 0)
        return;
    if (bNoriBoundary) {
        // On a copy: Nori changes only when the whole step succeeds.
        TNorimen work;
        work.Assign(*Nori);
        // From the back, so that a deletion does not shift the heads still to be tested.
        for (int i = work.Count() - 1; i >= 0; --i)
            if (work.GetNoriHead(i).IsBoundary() || work.GetNoriHead(i).IsBoundaryDummy())
                work.Delete(i);
        TGenkyou gen;
        TNoriBoundaryStaList lists[2];
        // Clears the borrowed pointers if a search throws. On the normal path EndSearchKiriMori
        // runs twice, which only sets them to null again.
        struct TEnd {
            TNorimen& n;
            ~TEnd() { n.EndSearchKiriMori(); }
        } end{work};
        work.BeginSearchKiriMori(PlotCtl, Syu, JsfBlock, OfkBlock);
        // Both sides are searched before heads are added, so the result for side 1 does not depend
        // on boundaries found for side 0.
        work.SearchKiriMori(0, Syu->ssta, Syu->esta, &lists[0]);
        work.SearchKiriMori(1, Syu->ssta, Syu->esta, &lists[1]);
        work.EndSearchKiriMori();
        TNoriBoundaryStaList* const ptrs[2] = {&lists[0], &lists[1]};
        aowAddNoriStaListKM(PlotCtl, &work, &gen, Syu, JsfBlock, OfkBlock, ptrs, work.KiriNo, work.MoriNo);
        Nori->Assign(work);
    }
    for (int lr = 0; lr < 2; ++lr) {
        if (maxT[lr] <= 0)
            continue;
        if (IsNewFormX())
            Rec[lr] =
                Nori2Hei_CoreX(Syu, JsfBlock, OfkBlock, *Nori, sta1, sta2, lr, maxT[lr], count, bRelHeight,
                               !bSkipChange, Jsf[lr], KiriMori, PlotCtl, false, Prec, bMidExact);
        else
            Rec[lr] = Nori2Hei_Core(Syu, *Nori, sta1, sta2, lr, maxT[lr], count, bSkipChange, bOldOpt1,
                                    bRelHeight, bOldOpt2, Jsf[lr], KiriMori);
    }
}

} // namespace

void NoriToHei(TTeskSYU* Syu, TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock, TNorimen* Nori,
               bool bSkipChange, int KiriMori, std::unique_ptr<THeiData>& HeiL,
               std::unique_ptr<THeiData>& HeiR, std::unique_ptr<TJsfData>& JsfL,
               std::unique_ptr<TJsfData>& JsfR, bool bOldOpt1, bool bRelHeight, bool bOldOpt2,
               const TOrvPrec* Prec, TPlotCtl* PlotCtl, bool bNoriBoundary, bool bMidExact) {
    // The width data stays as it is during the conversion.
    TRoadEdgeCacheScope roadEdges;
    // The results are handed over only at the end, so an exception during the conversion leaves
    // the caller's pointers as they were.
    std::unique_ptr<THeiData> rec[2];
    std::unique_ptr<TJsfData> jsf[2];
    if (!PlotCtl)
        bNoriBoundary = false;
    NoriToHeiLR(Syu, JsfBlock, OfkBlock, Nori, bSkipChange, KiriMori, rec, jsf, bOldOpt1, bRelHeight,
                bOldOpt2, Prec, PlotCtl, bNoriBoundary, bMidExact);
    if (OfkBlock && Nori) {
        std::vector<std::unique_ptr<THeiData>> areas;
        MakeAreaHeiList(Syu, OfkBlock, areas);
        for (int lr = 0; lr < 2; ++lr) {
            if (!rec[lr])
                continue;
            std::set<double> done;
            for (const auto& a : areas) {
                if (!a || a->BlockCount() == 0)
                    continue;
                // Side 0 uses block nL and side 1 block nL + nR: with nL 2 and nR 3 these are 2
                // and 5. A side with a count of zero falls back to block 0.
                const int nL = a->Ofk_nl, nR = a->Ofk_nr;
                int b = lr == 0 ? nL : nL + nR;
                if ((lr == 0 && nL == 0) || (lr == 1 && nR == 0))
                    b = 0;
                if (b >= a->BlockCount())
                    continue;
                const TTeskHEI_BLOCK& blk = *a->GetBlocks(b);
                for (int i = 0; i < blk.NN; ++i) {
                    const TTeskHEI_DATA it = blk.DATA[i];
                    for (int se = 0; se < 2; ++se) {
                        const double s = se == 0 ? it.lsta1 : it.lsta2;
                        const double d = se == 0 ? it.d1 : it.d2;
                        // Areas can share stations; the first one to bring a station decides its
                        // edge distance for this side.
                        if (done.insert(s).second)
                            AddRoadEdgeBreak(*rec[lr], lr, *Nori, s, d, Syu, JsfBlock, OfkBlock);
                    }
                }
            }
        }
        for (int lr = 0; lr < 2; ++lr)
            if (rec[lr])
                ExcludeKukan(lr, *rec[lr], *Nori);
    }
    HeiL = rec[0] ? std::move(rec[0]) : std::make_unique<THeiData>();
    HeiR = rec[1] ? std::move(rec[1]) : std::make_unique<THeiData>();
    JsfL = std::move(jsf[0]);
    JsfR = std::move(jsf[1]);
}

} // namespace kel
