#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "platform/mathul/Mathul.h"
#include "viewer/slope/NoriConvert.h"
#include "viewer/slope/NoriEdgeLines.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/Norimen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kel {

namespace {

constexpr double kMidTol = 1e-6;

std::unique_ptr<TNoriHead> NewBoundaryHead(int lr, double Sta, double OH, double OD, double Margin) {
    auto h = std::make_unique<TNoriHead>();
    h->Setsta(Sta);
    h->Setdansuu(0, 0);
    h->Setdansuu(1, 0);
    h->SetPata(lr, 99);
    h->SetOH(lr, OH);
    h->Setyoyuu(lr, Margin);
    h->SetOD(lr, OD + (lr == 1 ? Margin : -Margin));
    return h;
}

} // namespace

bool MakeMidBoundary(int lr, const TNoriHead& Prev, const TNoriHead& Next, std::unique_ptr<TNoriHead>& Head1,
                     std::unique_ptr<TNoriHead>& Head2, bool bOne) {
    Head1.reset();
    Head2.reset();
    lr = lr == 0 ? 0 : 1;
    const int pp = Prev.GetPata(lr), pn = Next.GetPata(lr);
    if (pp == pn)
        return false;
    const double m = (Prev.sta() + Next.sta()) / 2;
    const double oh = (Prev.GetOH(lr) + Next.GetOH(lr)) / 2;
    const double od = (Prev.GetOD(lr) + Next.GetOD(lr)) / 2;
    if (bOne) {
        Head1 = NewBoundaryHead(lr, m, oh, od, pp != 0 ? Prev.GetYoyuu(lr) : Next.GetYoyuu(lr));
        return true;
    }
    if (pp == 2 || pn == 2)
        return false;
    Head1 = NewBoundaryHead(lr, m - kMidTol, oh, od, Prev.GetYoyuu(lr));
    Head2 = NewBoundaryHead(lr, m + kMidTol, oh, od, Next.GetYoyuu(lr));
    return true;
}

namespace {

struct TOldItem {
    int HeadIdx = -1;
    double Sta = 0;
    const TNoriHead* Head = nullptr;
};

struct TCorrection {
    std::uint8_t Kind = 0; // 1 the tier starts after the previous head, 0 it ends before the current one
    int Row = 0;
    int Index = 0;
    double Sta = 0;
};

class TConverterOld {
public:
    TConverterOld(TTeskSYU* Syu, const TNorimen& Nori, int lr, bool bSkipChange, bool bOldOpt1,
                  bool bRelHeight, bool bOldOpt2, int KiriMori)
        : FSyu(Syu), FNori(Nori), Flr(lr == 0 ? 0 : 1), FSkip(bSkipChange), FOpt1(bOldOpt1), FRel(bRelHeight),
          FOpt2(bOldOpt2), FKM(KiriMori) {}

    std::unique_ptr<THeiData> Run(double Sta1, double Sta2, int MaxTiers, int HeadCount,
                                  std::unique_ptr<TJsfData>& Jsf);

private:
    double DD(const TNoriHead& H, int t, int k) const { return GetNoriDD(H, t, k, Flr); }
    int Tiers(const TNoriHead& H) const { return std::max(0, H.Getdansuu(Flr)); }
    const TNoriData& TierOf(const TNoriHead& H, int i) const {
        static const TNoriData kNone{};
        const auto& d = H.Getdata2(Flr);
        return i >= 0 && i < Tiers(H) && static_cast<std::size_t>(i) < d.size()
                   ? d[static_cast<std::size_t>(i)]
                   : kNone;
    }
    void AddPoint(int Row, const TOldItem& It);
    bool Segment(int FirstRow, int t, const TOldItem& P, const TOldItem& C, int& Flags, double& X);

    TTeskSYU* FSyu;
    const TNorimen& FNori;
    int Flr;
    bool FSkip, FOpt1, FRel, FOpt2;
    int FKM;
    std::vector<std::unique_ptr<TNoriHead>> FBoundaryHeads;
    std::vector<TOldItem> FItems;
    std::unique_ptr<TNoriEdgeLines> FOut;
};

void TConverterOld::AddPoint(int Row, const TOldItem& It) {
    if (!FOut->WithProfiles() || Row >= FOut->Rows())
        return;
    const int n = Tiers(*It.Head);
    const int c = std::max(0, std::min(Row / 7, n - 1));
    double h = 0, base = 0;
    if (It.HeadIdx < 0)
        h = base = It.Head->GetOH(Flr);
    else
        h = GetNoriDHRow(*It.Head, Row, Flr, base);
    if (FRel)
        h -= base;
    FOut->AddPoint(Row, It.Sta, h, 0, c);
}

bool TConverterOld::Segment(int FirstRow, int t, const TOldItem& P, const TOldItem& C, int& Flags,
                            double& X) {
    Flags = 0;
    X = 0;
    const TNoriHead& HP = *P.Head;
    const TNoriHead& HC = *C.Head;
    const int nP = Tiers(HP), nC = Tiers(HC);
    if (t >= nP && t >= nC)
        return false;
    int kP = HP.GetPata(Flr), kC = HC.GetPata(Flr);
    if (!FSkip || FOpt2) {
        if (P.HeadIdx < 0)
            kP = kC;
        if (C.HeadIdx < 0)
            kC = kP;
    }
    const bool sel = (kP == 0 && (FKM & 1)) || (kP == 1 && (FKM & 2));
    if (!((kP == kC && sel) || (kP != kC && !FSkip)))
        return false;
    const bool hasP = t < nP, hasC = t < nC;
    std::array<double, 7> EP{}, EC{};
    auto fill = [&](std::array<double, 7>& E, const TNoriHead& Src, int from, bool sum) {
        double s = 0;
        if (sum)
            for (int i = std::max(from, 0); i < t; ++i)
                s += TierOf(Src, i).kodanW;
        E[0] = E[1] = s;
        for (int k = 2; k <= 6; ++k)
            E[k] = E[k - 1] + TierOf(Src, t).KW[k - 2];
    };
    if (t > 0 && !hasP && hasC)
        fill(EP, HC, nP - 1, true);
    else if (t > 0 && !hasC && hasP)
        fill(EC, HP, nC - 1, true);
    else if (nP == t + 1 && nP < nC)
        fill(EP, HC, 0, false);
    else if (nC == t + 1 && nC < nP)
        fill(EC, HP, 0, false);
    if (Flr == 0)
        for (int k = 0; k < 7; ++k) {
            EP[k] = -EP[k];
            EC[k] = -EC[k];
        }
    const double Sp = P.Sta, Sc = C.Sta;
    auto item = [&](int k, double s1, double d1, double s2, double d2) {
        if (FirstRow + k < FOut->Rows())
            FOut->AddItem(FirstRow + k, s1, d1, s2, d2, kP, kC, static_cast<std::uint8_t>(Flags));
    };
    if (t == 0 || !FOpt1) {
        for (int k = 0; k <= 6; ++k)
            item(k, Sp, DD(HP, t, k) + EP[k], Sc, DD(HC, t, k) + EC[k]);
    } else if (hasP && hasC) {
        for (int k = 0; k <= 6; ++k) {
            if (k == 2 && (t >= nP - 1 || t >= nC - 1))
                break;
            item(k, Sp, DD(HP, t, k), Sc, DD(HC, t, k));
        }
    } else if (hasC) {
        X = Sp;
        if (HP.GetPata(Flr) == 99) {
            Flags |= 1;
        } else {
            TNoriStaPnt x;
            const double lv = DD(HC, t, 0);
            if (CrossSegments({Sp, DD(HP, t, 1) + EP[0]}, {Sc, DD(HC, t, 1)}, {Sp, lv}, {Sc, lv}, x) &&
                std::fabs(x.s - Sp) >= 1e-8) {
                Flags |= 1;
                X = x.s;
            }
        }
        for (int k = 0; k <= 6; ++k) {
            if (k == 2 && t >= nP - 1)
                break;
            item(k, X, k == 1 ? DD(HC, t, 0) : DD(HC, t, k), Sc, DD(HC, t, k));
        }
    } else {
        X = Sc;
        if (HC.GetPata(Flr) == 99) {
            Flags |= 2;
        } else {
            TNoriStaPnt x;
            const double lv = DD(HP, t, 0);
            if (CrossSegments({Sp, DD(HP, t, 1)}, {Sc, DD(HC, t, 1) + EC[0]}, {Sp, lv}, {Sc, lv}, x) &&
                std::fabs(x.s - Sc) >= 1e-8) {
                Flags |= 2;
                X = x.s;
            }
        }
        for (int k = 0; k <= 6; ++k) {
            if (k == 2 && t >= nC - 1)
                break;
            item(k, Sp, DD(HP, t, k), X, k == 1 ? DD(HP, t, 0) : DD(HP, t, k));
        }
    }
    return true;
}

std::unique_ptr<THeiData> TConverterOld::Run(double Sta1, double Sta2, int MaxTiers, int HeadCount,
                                             std::unique_ptr<TJsfData>& Jsf) {
    Jsf.reset();
    FItems.reserve(static_cast<std::size_t>(std::max(0, HeadCount)) * 10 + 30);
    for (int i = NextNoriHeadInRange(FNori, Sta1, Sta2, 0, false); i >= 0;
         i = NextNoriHeadInRange(FNori, Sta1, Sta2, i + 1, false)) {
        const TNoriHead& h = FNori.GetNoriHead(i);
        if (!FItems.empty() && (!FSkip || FOpt2)) {
            std::unique_ptr<TNoriHead> h1, h2;
            if (MakeMidBoundary(Flr, *FItems.back().Head, h, h1, h2, !FSkip))
                for (auto* b : {&h1, &h2})
                    if (*b) {
                        FItems.push_back({-1, (*b)->sta(), b->get()});
                        FBoundaryHeads.push_back(std::move(*b));
                    }
        }
        FItems.push_back({i, h.sta(), &h});
    }
    FOut = std::make_unique<TNoriEdgeLines>(MaxTiers, Sta1, Sta2, !(FKM & 4));
    const bool prof = FOut->WithProfiles();
    std::vector<TCorrection> corr;
    for (int t = 0; t < MaxTiers && !FItems.empty(); ++t) {
        const int r0 = 7 * t;
        int prevFlags = 0;
        for (int k = 0; k < 7; ++k)
            AddPoint(r0 + k, FItems[0]);
        for (std::size_t i = 1; i < FItems.size(); ++i) {
            for (int k = 0; k < 7; ++k)
                AddPoint(r0 + k, FItems[i]);
            int flags = 0;
            double x = 0;
            const bool made = Segment(r0, t, FItems[i - 1], FItems[i], flags, x);
            if (made && flags != 0 && prof) {
                for (int k = 0; k < 7; ++k) {
                    const int row = r0 + k;
                    if (row >= FOut->Rows())
                        break;
                    if (!(t < MaxTiers - 1 || k <= 1))
                        continue;
                    // Indexes count the first point that closing puts in front.
                    if (flags & 1) {
                        if (prevFlags & 2)
                            AddPoint(row, FItems[i]);
                        const int count = static_cast<int>(FOut->Points(row).size()) + 1;
                        corr.push_back({1, row, count - 2, x});
                    } else if (flags & 2) {
                        const int count = static_cast<int>(FOut->Points(row).size()) + 1;
                        corr.push_back({0, row, count - 1, x});
                    }
                }
            }
            prevFlags = made ? flags : 0;
        }
    }
    std::unique_ptr<THeiData> rec = FOut->MakeHei();
    if (prof) {
        const double s = FSyu ? double{FSyu->ssta} : Sta1, e = FSyu ? double{FSyu->esta} : Sta2;
        FOut->Close(s, e);
        double h = 0;
        for (const TCorrection& c : corr) {
            std::vector<TTeskJSF_DATA>& pts = FOut->Points(c.Row);
            const int last = static_cast<int>(pts.size()) - 1;
            if (c.Index < 0 || c.Index > last)
                continue;
            int a = c.Kind == 1 ? c.Index + 1 : c.Index - 2;
            int b = c.Kind == 1 ? c.Index + 2 : c.Index - 1;
            a = std::max(a, 0);
            b = std::min(b, last);
            a = std::min(a, last);
            b = std::max(b, 0);
            TTeskJSF_DATA& p = pts[static_cast<std::size_t>(c.Index)];
            const int line = c.Row % 7;
            if (line == 0) {
                const TTeskJSF_DATA& pa = pts[static_cast<std::size_t>(a)];
                const TTeskJSF_DATA& pb = pts[static_cast<std::size_t>(b)];
                if (pa.vcl != pb.vcl)
                    h = c.Kind == 1 ? double{pa.hyoko} : double{pb.hyoko};
                else if (pa.sta != pb.sta)
                    h = nubHDaiked(pa.sta, pa.hyoko, pb.sta, pb.hyoko, c.Sta);
                else
                    h = pa.hyoko;
                p.sta = c.Sta;
                p.hyoko = h;
            } else if (line == 1) {
                p.sta = c.Sta;
                p.hyoko = h;
            } else {
                p.sta = c.Sta;
            }
        }
        Jsf = FOut->MakeJsf(s, e);
    }
    return rec;
}

} // namespace

std::unique_ptr<THeiData> Nori2Hei_Core(TTeskSYU* Syu, const TNorimen& Nori, double Sta1, double Sta2, int lr,
                                        int MaxTiers, int HeadCount, bool bSkipChange, bool bOldOpt1,
                                        bool bRelHeight, bool bOldOpt2, std::unique_ptr<TJsfData>& Jsf,
                                        int KiriMori) {
    TConverterOld c(Syu, Nori, lr, bSkipChange, bOldOpt1, bRelHeight, bOldOpt2, KiriMori);
    return c.Run(Sta1, Sta2, MaxTiers, HeadCount, Jsf);
}

} // namespace kel
