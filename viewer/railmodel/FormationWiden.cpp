#include "viewer/railmodel/FormationWiden.h"

#include "engine/rail/RailData.h"
#include "engine/rail/RailList.h"

#include <algorithm>
#include <cmath>

namespace kel {

void TZimKimenKakuList::Add(double ASta1, double ASta2, double ALKaku, double ARKaku) {
    FList.push_back({std::min(ASta1, ASta2), std::max(ASta1, ASta2), ALKaku, ARKaku});
}

bool TZimKimenKakuList::GetKaku(double ASta1, double ASta2, double& ALKaku, double& ARKaku) const {
    ALKaku = ARKaku = 0;
    const double s1 = std::min(ASta1, ASta2), s2 = std::max(ASta1, ASta2);
    bool found = false;
    for (const TZimKimenKakuItem& it : FList) {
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
    for (int i = 0; i < curves.Count() && i < cants.Count(); ++i) {
        const double c1 = curves.GetItem(i).sta1, c2 = curves.GetItem(i).sta2;
        const TRailCant_Rec cr = cants.GetItem(i);
        const double s1 = c1 - cr.CLen1, s2 = c2 + cr.CLen2;
        std::vector<double> stas;
        if (cants.HasInsCant(i)) {
            // The inserted cant's own transition: half its length either side.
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
            if (results.GetItem(0).RSgn < 0)
                Add(s1, s2, 0, wide);
            else
                Add(s1, s2, wide, 0);
        }
    }
}

void AddKimenKakuItem(double ASta1, double ASta2, const TZimKimenKakuList& AList, const TRailKimen_Rec& ASrc,
                      TRailKimen& ADest) {
    if (std::fabs(ASta1 - ASta2) < 0.5e-6)
        return;
    double L = 0, R = 0;
    AList.GetKaku(ASta1, ASta2, L, R);
    const int k = ADest.Add();
    TRailKimen_Rec r = ASrc;
    r.SSta = ASta1;
    r.ESta = ASta2;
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

void MakeKakuData(TRailKimen& AKimen, TRailList& AList) {
    AKimen.Clear();
    const int cur = AList.CurIndex();
    if (AList.Count() > 0 && cur >= 0 && cur < AList.Count())
        MakeKakuDataOf(AKimen, AList, &AList.GetItem(cur));
}

void SplitFormGroups(TRailFormGroup* AGroups, int n, double ASta1, double ASta2, TRailData& ATrack) {
    if (!AGroups || n < 0)
        return;
    TRailFormRange& forms = ATrack.RailFormRange();
    for (int g = 0; g <= n; ++g) {
        TRailFormGroup& G = AGroups[g];
        G.Clear();
        G.FormRange.AssignFrom(forms);
        for (int i = G.FormRange.Count() - 1; i >= 0; --i)
            if (G.FormRange.GetIdent(i) != g)
                G.FormRange.Delete(i);
    }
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
        if (g == 0 || g > n)
            continue;
        const double s1 = forms.GetItem(i).Sta1, s2 = forms.GetItem(i).Sta2;
        AGroups[g].StaRange.Add(s1, s2);
        AGroups[0].StaRange.Exclude(s1, s2);
    }
    for (int k = 0; k < work.Count(); ++k) {
        const double s1 = work[k].ssta(), s2 = work[k].esta();
        for (int g = 1; g <= n; ++g)
            AGroups[g].StaRange.Exclude(s1, s2);
    }
}

} // namespace kel
