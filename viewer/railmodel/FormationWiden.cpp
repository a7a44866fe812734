/*
 * Widens formation widths where canted curves need it and passes the result on in several forms.
 * MakeKakuList works out a left and right widening per curve of the current track, and GetKaku
 * answers which widening applies to a station range. MakeKimenKakuData uses that to write a
 * widened copy of the formation list, while MakeKimenBlock writes the widened widths into a
 * section data block. Widenings are held in thousandths of the unit of the widths, hence the
 * divisions by 1000. SplitFormGroups is separate and sorts a track's station ranges into form
 * groups.
 */
#include "viewer/railmodel/FormationWiden.h"

#include "engine/rail/RailData.h"
#include "engine/rail/RailInfo.h"
#include "engine/rail/RailList.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkMst.h"

#include <algorithm>
#include <cmath>

namespace kel {

// Stores the stations in ascending order whichever way they are given; the overlap test in GetKaku
// relies on it.
void TZimKimenKakuList::Add(double ASta1, double ASta2, double ALKaku, double ARKaku) {
    FList.push_back({std::min(ASta1, ASta2), std::max(ASta1, ASta2), ALKaku, ARKaku});
}

// Takes the largest widening of each side on its own, so the two results may come from different
// items. With 100-200 widened 300 on the left and 180-260 widened 200 on the right, asking for
// 190-250 gives 300 and 200. Without a match both are 0 and the result is false.
bool TZimKimenKakuList::GetKaku(double ASta1, double ASta2, double& ALKaku, double& ARKaku) const {
    ALKaku = ARKaku = 0;
    const double s1 = std::min(ASta1, ASta2), s2 = std::max(ASta1, ASta2);
    bool found = false;
    for (const TZimKimenKakuItem& it : FList) {
        // Ranges that merely touch at an end still count as overlapping.
        if (it.sta1 > s2 || it.sta2 < s1)
            continue;
        ALKaku = std::max(ALKaku, it.KakuL);
        ARKaku = std::max(ARKaku, it.KakuR);
        found = true;
    }
    return found;
}

void TZimKimenKakuList::MakeKakuList(TRailList* ARailList) {
    Clear();
    if (!ARailList || ARailList->Count() == 0)
        return;
    const int cur = ARailList->CurIndex();
    if (cur < 0 || cur >= ARailList->Count())
        return;
    TRailData& track = ARailList->GetItem(cur);
    TRailCurve& curves = ARailList->RailCurve();
    TRailCant& cants = track.RailCant();
    TRailKimen& kimen = track.RailKimen();
    // Curve i and cant i belong together by index, so the shorter list sets the limit.
    for (int i = 0; i < curves.Count() && i < cants.Count(); ++i) {
        const double c1 = curves.GetItem(i).sta1, c2 = curves.GetItem(i).sta2;
        const TRailCant_Rec cr = cants.GetItem(i);
        // The widening covers the curve and the cant lengths before and after it, not just the
        // curve itself.
        const double s1 = c1 - cr.CLen1, s2 = c2 + cr.CLen2;
        std::vector<double> stas;
        if (cants.HasInsCant(i)) {
            // Where both full cants stand: the ends of the inserted cant's
            // run-off, half its length either side of its station (the
            // inserted cant itself, in millimetres, is no station offset).
            const double h = cr.InsCLen / 2;
            stas = {cr.InsCantSta - h, cr.InsCantSta + h};
        } else {
            stas = {c1};
        }
        TRailDList results;
        track.CalcRailD(stas, results, true);
        double wide = 0;
        for (int r = 0; r < results.Count(); ++r) {
            const TRailD_Rec& rd = results.GetItem(r);
            // Each computed station is tested against the formation entries that contain it, and
            // the largest need wins. A station outside all entries adds nothing, so wide can stay
            // 0 and no item is stored.
            for (int k = 0; k < kimen.Count(); ++k) {
                const double ks = kimen.GetItem(k).SSta, ke = kimen.GetItem(k).ESta;
                if (rd.Sta < ks || rd.Sta > ke)
                    continue;
                double y = 0;
                kimen.CalcKaku(k, rd.Cant, y);
                wide = std::max(wide, y);
            }
        }
        if (wide > 0 && results.Count() > 0) {
            // The sign at the first computed station picks the side for the whole curve: negative
            // widens the right, otherwise the left.
            if (results.GetItem(0).RSgn < 0)
                Add(s1, s2, 0, wide);
            else
                Add(s1, s2, wide, 0);
        }
    }
}

void AddKimenKakuItem(double ASta1, double ASta2, const TZimKimenKakuList& AList, const TRailKimen_Rec& ASrc,
                      TRailKimen& ADest) {
    // Drops empty stretches, which arise when the first or last entry already reaches the end of
    // the overall range.
    if (std::fabs(ASta1 - ASta2) < 0.5e-6)
        return;
    double L = 0, R = 0;
    AList.GetKaku(ASta1, ASta2, L, R);
    // ASrc is read after this call has grown ADest, so it must not refer to an entry of ADest; the
    // caller passes copies.
    const int k = ADest.Add();
    TRailKimen_Rec r = ASrc;
    r.SSta = ASta1;
    r.ESta = ASta2;
    // With a width of 3.0 and a widening of 250 the result is 3.25. The duct widths move out by
    // the same amount as their side.
    r.Width = ASrc.Width + L / 1000;
    r.Width2 = ASrc.Width2 + R / 1000;
    r.DuctWidth1 = ASrc.DuctWidth1 + L / 1000;
    r.DuctWidth2 = ASrc.DuctWidth2 + R / 1000;
    ADest.GetItem(k) = r;
}

void MakeKimenKakuData(TRailKimen& ADest, TRailList& AList, TRailData& /*ATrack*/, TRailKimen& ASrc) {
    ADest.Clear();
    if (AList.Count() == 0 || ASrc.Count() == 0)
        return;
    TZimKimenKakuList kaku;
    kaku.MakeKakuList(&AList);
    const TTeskSYU* syu = AList.SYU();
    const double as = syu ? syu->ssta : 0, ae = syu ? syu->esta : 0;
    // The source may be the destination's own entries: work on copies.
    std::vector<TRailKimen_Rec> src;
    for (int i = 0; i < ASrc.Count(); ++i)
        src.push_back(ASrc.GetItem(i));
    const int n = static_cast<int>(src.size());
    // The first entry also serves the stretch before it and the last entry the stretch after it.
    // With an overall range of 0-500 and one entry 100-400, the result is 0-100, 100-400 and
    // 400-500, each looked up for its own widening.
    for (int i = 0; i < n; ++i) {
        if (i == 0)
            AddKimenKakuItem(as, src[0].SSta, kaku, src[0], ADest);
        AddKimenKakuItem(src[i].SSta, src[i].ESta, kaku, src[i], ADest);
        if (i == n - 1)
            AddKimenKakuItem(src[i].ESta, ae, kaku, src[i], ADest);
    }
}

void MakeKakuDataOf(TRailKimen& AKimen, TRailList& AList, TRailData* ATrack) {
    AKimen.Clear();
    if (!ATrack)
        return;
    if (&ATrack->RailKimen() == &AKimen)
        return; // a track's own list cannot be its own widened copy
    MakeKimenKakuData(AKimen, AList, *ATrack, ATrack->RailKimen());
}

// Works on the list's current track; without a valid one AKimen is left empty.
void MakeKakuData(TRailKimen& AKimen, TRailList& AList) {
    AKimen.Clear();
    const int cur = AList.CurIndex();
    if (AList.Count() > 0 && cur >= 0 && cur < AList.Count())
        MakeKakuDataOf(AKimen, AList, &AList.GetItem(cur));
}

void AddFkRec(TKimenFkPairs& APairs, double AWidth, double AHeight) {
    APairs.emplace_back(AWidth, AHeight);
}

void SetKimenFK(TOfkMstData& AMst, int ABlock, int ASide, const TKimenFkPairs& APairs) {
    // The count is set before the slots are filled, since the loop writes to indices 0 to size -
    // 1.
    AMst.SetFK_Counts(ABlock, ASide, static_cast<int>(APairs.size()));
    for (int k = 0; k < static_cast<int>(APairs.size()); ++k) {
        AMst.SetFK_TP(ABlock, k, ASide, 16);
        AMst.SetFK_DD(ABlock, k, ASide, APairs[static_cast<size_t>(k)].first);
        AMst.SetFK_MH(ABlock, k, ASide, APairs[static_cast<size_t>(k)].second);
    }
}

// Builds a master of one block with a single width and height pair, the same on both sides. The
// width is that of the first formation entry, or 0 without entries; MakeKimenBlock later writes
// separate left and right widths per station. The height is negated and divided by 1000, so 500
// becomes -0.5.
std::unique_ptr<TOfkMstData> MakeKimenOfkMst(TRailData& ATrack) {
    auto mst = std::make_unique<TOfkMstData>();
    mst->SetBlockCount(1);
    TRailKimen& k = ATrack.RailKimen();
    const double w = k.Count() > 0 ? double(k.GetItem(0).Width) : 0.0;
    const double h = -ATrack.RailInfo().KimenH() / 1000.0;
    TKimenFkPairs pairs;
    AddFkRec(pairs, w, h);
    SetKimenFK(*mst, 0, 0, pairs);
    SetKimenFK(*mst, 0, 1, pairs);
    return mst;
}

// Returns 1 once the block is filled and 0, with the block untouched, if there is no current track
// or the block number is not valid. A track without formation entries still gets its area and
// slope record, but no width stations.
int MakeKimenBlock(TOfkData& AOfk, int ABlock, TRailList& AList) {
    const int cur = AList.CurIndex();
    if (AList.Count() == 0 || cur < 0 || cur >= AList.Count() || !AOfk.ValidBlock(ABlock))
        return 0;
    TRailData& track = AList.GetItem(cur);
    TRailKimen& kimen = track.RailKimen();
    const TTeskSYU* syu = AList.SYU();
    const double as = syu ? syu->ssta : 0, ae = syu ? syu->esta : 0;
    const double start = kimen.Count() > 0 ? double(kimen.GetItem(0).SSta) : as;
    {
        std::unique_ptr<TOfkMstData> mst = MakeKimenOfkMst(track);
        AOfk.SetAreaCounts(ABlock, 1);
        AOfk.ChangeOfkMst(ABlock, 0, mst->GetData(0), false);
    }
    TZimKimenKakuList kaku;
    kaku.MakeKakuList(&AList);
    AOfk.SetSlpCounts(ABlock, 0, 1);
    AOfk.SetSLP_sta(ABlock, 0, 0, start);
    AOfk.SetSlp_DATA(ABlock, 0, 0, 0, 0, 0);
    AOfk.SetSlp_DATA(ABlock, 0, 0, 1, 0, 0);
    AOfk.SetSfdCounts(ABlock, 0, 0);
    AOfk.SetFkCounts(ABlock, 0, 0);
    const int n = kimen.Count();
    // Appends one station: the count grows first so that index k exists when the values are
    // written.
    auto addSta = [&](double sta, double dl, double dr) {
        const int k = AOfk.GetFkCounts(ABlock, 0);
        AOfk.SetFkCounts(ABlock, 0, k + 1);
        AOfk.SetFK_sta(ABlock, 0, k, sta);
        AOfk.SetFK_DD(ABlock, 0, k, 0, 0, dl);
        AOfk.SetFK_DD(ABlock, 0, k, 1, 0, dr);
    };
    for (int i = 0; i < n; ++i) {
        const TRailKimen_Rec r = kimen.GetItem(i);
        if (i > 0) {
            const int last = AOfk.GetFkCounts(ABlock, 0) - 1;
            // Repeats the previous widths just before the new entry, which keeps the change
            // abrupt. For an entry at 200 the stations are 199.999 with the old widths and 200
            // with the new.
            addSta(r.SSta - 0.001, AOfk.GetFK_DD(ABlock, 0, last, 0, 0),
                   AOfk.GetFK_DD(ABlock, 0, last, 1, 0));
        }
        double L = 0, R = 0;
        // The first entry looks for widening from the start of the overall range and the last up
        // to its end. Those between look as far as the next entry's start, so a widening in a gap
        // counts for the entry before it.
        if (i == 0)
            kaku.GetKaku(as, r.ESta, L, R);
        else if (i == n - 1)
            kaku.GetKaku(r.SSta, ae, L, R);
        else
            kaku.GetKaku(r.SSta, kimen.GetItem(i + 1).SSta, L, R);
        addSta(r.SSta, r.Width + L / 1000, r.Width2 + R / 1000);
    }
    return 1;
}

// AGroups must hold n + 1 elements: group 0 takes what no numbered form claims, groups 1 to n the
// forms with that ident. With stations 0-1000, a ken range of 100-900 and a form of ident 1 at
// 50-300, group 1 ends up with 100-300 and group 0 with 300-900.
void SplitFormGroups(TRailFormGroup* AGroups, int n, double ASta1, double ASta2, TRailData& ATrack) {
    if (!AGroups || n < 0)
        return;
    TRailFormRange& forms = ATrack.RailFormRange();
    for (int g = 0; g <= n; ++g) {
        TRailFormGroup& G = AGroups[g];
        G.Clear();
        G.FormRange.AssignFrom(forms);
        // Runs backwards so that a deletion does not shift the entries still to be checked.
        for (int i = G.FormRange.Count() - 1; i >= 0; --i)
            if (G.FormRange.GetIdent(i) != g)
                G.FormRange.Delete(i);
    }
    // Whatever remains here after the ken ranges are taken out is cut from groups 1 to n at the
    // end.
    TStaRange work;
    work.Add(ASta1, ASta2);
    TRailKenRange& kens = ATrack.RailKenRange();
    for (int i = 0; i < kens.Count(); ++i) {
        const double s1 = kens.GetItem(i).Sta1, s2 = kens.GetItem(i).Sta2;
        AGroups[0].StaRange.Add(s1, s2);
        work.Exclude(s1, s2);
    }
    for (int i = 0; i < forms.Count(); ++i) {
        const int g = forms.GetIdent(i);
        // A form with ident 0 or one above n claims no stations, so its stretch stays with group
        // 0.
        if (g == 0 || g > n)
            continue;
        const double s1 = forms.GetItem(i).Sta1, s2 = forms.GetItem(i).Sta2;
        AGroups[g].StaRange.Add(s1, s2);
        AGroups[0].StaRange.Exclude(s1, s2);
    }
    // This has to follow the loop that adds the form ranges; an exclusion made earlier would be
    // undone by a later Add.
    for (int k = 0; k < work.Count(); ++k) {
        const double s1 = work[k].ssta(), s2 = work[k].esta();
        for (int g = 1; g <= n; ++g)
            AGroups[g].StaRange.Exclude(s1, s2);
    }
}

} // namespace kel
