#include "viewer/roadmodel/RouteSlopes.h"

#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/RouteQueries.h"

#include "platform/sys/KelError.h"

#include "core/base/TextHelpers.h"
#include "core/values/StaList.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace kel {

const char* const NoriKindKiri = "切";
const char* const NoriKindMori = "盛";

namespace {

// The kind name of an item: its comment up to the flag byte, decoded.
std::string ItemKind(const TTeskHEI_DATA& d) {
    const std::size_t n = strnlen(d.comment, sizeof d.comment - 1);
    return FromAnsi(std::string_view(d.comment, n));
}

// ASCII letters folded; other characters compared as they are.
bool SameKind(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lo = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lo(a[i]) != lo(b[i]))
            return false;
    }
    return true;
}

struct TKindLines {
    std::string Name;
    const THeiData* Hei;
    TJsfData* Jsf;
};

struct TListItem {
    TTeskHEI_DATA d;
    std::string kind;
};

bool ValidHei(const THeiData* h) {
    return h && h->Memory() && h->Memory()->hnn > 0 && h->Memory()->Block && h->Memory()->Block[0].NN > 0 &&
           h->Memory()->Block[0].DATA;
}

double PlanHeight(TJsfData* jsf, double sta) {
    if (!jsf || jsf->BlockCount() <= 0)
        return 0.0;
    return jsf->GetKeikaku(0, sta, true);
}

// The head at or before Sta (heads in station order); -1 before the first.
int HeadAt(const TRDNoriOutline& n, double sta) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(n.Heads.size()); ++i)
        if (CompareStaTol(n.Heads[static_cast<std::size_t>(i)].Sta, sta) <= 0)
            found = i;
    return found;
}

bool InSection(const TRDNoriOutline& n, int lr, double sta) {
    for (const auto& s : n.Sections[lr])
        if (IsStaInRange(s.first, s.second, sta))
            return true;
    return false;
}

// A gap from a to b borders a head without slopes on this side.
bool SkipGap(const TRDNoriOutline& n, int lr, double a, double b) {
    if (InSection(n, lr, a) || InSection(n, lr, b))
        return false;
    const int count = static_cast<int>(n.Heads.size());
    const int i = HeadAt(n, a);
    if (i >= 0 && i < count - 1 && !n.Heads[static_cast<std::size_t>(i + 1)].HasSlope[lr])
        return true;
    const int j = HeadAt(n, b);
    if (j > 0 && j <= count - 1 && !n.Heads[static_cast<std::size_t>(j - 1)].HasSlope[lr])
        return true;
    return false;
}

struct TPiece {
    double sta1, d1, z1, sta2, d2, z2;
};

void SetOneBlock(THeiData& Hei, int items) {
    Hei.SetBlockCount(0);
    Hei.SetBlockCount(1);
    Hei.SetDataCounts(0, items);
}

} // namespace

void LinkNoriHeiSide(const TRDNoriSideLines& Lines, const TRDNoriOutline& Nori, int lr, THeiData& Hei,
                     TJsfData& Jsf) {
    const TKindLines dict[2] = {{NoriKindKiri, Lines.KiriHei, Lines.KiriJsf},
                                {NoriKindMori, Lines.MoriHei, Lines.MoriJsf}};
    std::vector<TListItem> list;
    for (const TKindLines& k : dict) {
        if (!ValidHei(k.Hei))
            continue;
        const TTeskHEI_BLOCK& blk = k.Hei->Memory()->Block[0];
        std::vector<TTeskHEI_DATA> items(blk.DATA, blk.DATA + blk.NN);
        // Items that touch are merged into the earlier one.
        std::vector<TTeskHEI_DATA> merged;
        for (const TTeskHEI_DATA& d : items) {
            if (!merged.empty() && CompareStaTol(merged.back().lsta2, d.lsta1) == 0) {
                merged.back().lsta2 = d.lsta2;
                merged.back().d2 = d.d2;
                merged.back().mode = HeiModeOf(merged.back().d1, merged.back().d2);
            } else {
                merged.push_back(d);
            }
        }
        for (const TTeskHEI_DATA& d : merged)
            list.push_back({d, ItemKind(d)});
    }
    std::stable_sort(list.begin(), list.end(), [](const TListItem& a, const TListItem& b) {
        return CompareStaTol(a.d.lsta1, b.d.lsta1) < 0;
    });

    auto lookup = [&](const std::string& name) -> const TKindLines* {
        for (const TKindLines& k : dict)
            if (SameKind(k.Name, name))
                return &k;
        return nullptr;
    };
    std::vector<TPiece> pieces;
    for (std::size_t i = 1; i < list.size(); ++i) {
        const TListItem& P = list[i - 1];
        const TListItem& C = list[i];
        if (SameKind(P.kind, C.kind))
            continue;
        const TKindLines* kp = lookup(P.kind);
        const TKindLines* kc = lookup(C.kind);
        if (!kp || !kc)
            continue;
        const int cmp = CompareStaTol(P.d.lsta2, C.d.lsta1);
        if (cmp == 0)
            continue;
        if (cmp > 0) {
            pieces.push_back({C.d.lsta1, C.d.d1, PlanHeight(kc->Jsf, C.d.lsta1), P.d.lsta2, P.d.d2,
                              PlanHeight(kp->Jsf, P.d.lsta2)});
        } else if (!SkipGap(Nori, lr, P.d.lsta2, C.d.lsta1)) {
            pieces.push_back({P.d.lsta2, P.d.d2, PlanHeight(kp->Jsf, P.d.lsta2), C.d.lsta1, C.d.d1,
                              PlanHeight(kc->Jsf, C.d.lsta1)});
        }
    }

    Hei.SetBlockCount(0);
    Jsf.SetBlockCount(0);
    if (pieces.empty())
        return;
    const int n = static_cast<int>(pieces.size());
    SetOneBlock(Hei, n);
    Jsf.SetBlockCount(1);
    Jsf.SetDataCount(0, 2 * n);
    TTeskHEI_DATA* items = Hei.GetBlocks(0)->DATA;
    TTeskJSF_DATA* pts = Jsf.Block()[0].Data;
    for (int i = 0; i < n; ++i) {
        const TPiece& p = pieces[static_cast<std::size_t>(i)];
        TTeskHEI_DATA& it = items[i];
        it.lsta1 = p.sta1;
        it.d1 = p.d1;
        it.lsta2 = p.sta2;
        it.d2 = p.d2;
        it.mode = HeiModeOf(p.d1, p.d2);
        pts[2 * i].sta = p.sta1;
        pts[2 * i].hyoko = p.z1;
        pts[2 * i + 1].sta = p.sta2;
        pts[2 * i + 1].hyoko = p.z2;
    }
}

void MakeNoriEdge(const TRDNoriOutline& Nori, int lr, double ssta, double esta, THeiData& Edge) {
    std::vector<std::pair<double, double>> kept;
    for (const TRDNoriHead& h : Nori.Heads)
        if (h.StaType >= 0)
            kept.push_back({h.Sta, h.EdgeOffset[lr]});
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<TTeskHEI_DATA> items;
    if (kept.size() < 2) {
        TTeskHEI_DATA d{};
        d.lsta1 = ssta;
        d.lsta2 = esta;
        items.push_back(d);
    } else {
        for (std::size_t j = 0; j + 1 < kept.size(); ++j) {
            TTeskHEI_DATA d{};
            d.lsta1 = kept[j].first;
            d.d1 = kept[j].second;
            d.lsta2 = kept[j + 1].first;
            d.d2 = kept[j + 1].second;
            d.mode = HeiModeOf(d.d1, d.d2);
            // An item that continues the previous one on the same line joins it.
            if (!items.empty()) {
                TTeskHEI_DATA& p = items.back();
                const double lp = p.lsta2 - p.lsta1, ld = d.lsta2 - d.lsta1;
                const bool joined =
                    CompareStaTol(p.lsta2, d.lsta1) == 0 && p.d2 == d.d1 &&
                    ((p.mode == 0 && d.mode == 0) ||
                     (lp > 0 && ld > 0 && std::fabs((p.d2 - p.d1) / lp - (d.d2 - d.d1) / ld) < 1e-9));
                if (joined) {
                    p.lsta2 = d.lsta2;
                    p.d2 = d.d2;
                    p.mode = HeiModeOf(p.d1, p.d2);
                    continue;
                }
            }
            items.push_back(d);
        }
    }
    SetOneBlock(Edge, static_cast<int>(items.size()));
    TTeskHEI_BLOCK* blk = Edge.GetBlocks(0);
    blk->Ssta = ssta;
    blk->Esta = esta;
    for (std::size_t i = 0; i < items.size(); ++i) {
        TTeskHEI_DATA& dst = blk->DATA[i];
        std::memcpy(dst.comment, items[i].comment, sizeof dst.comment);
        dst.mode = items[i].mode;
        dst.lsta1 = items[i].lsta1;
        dst.d1 = items[i].d1;
        dst.lsta2 = items[i].lsta2;
        dst.d2 = items[i].d2;
    }
}

void TRDRouteData::FreeNoriHei() {
    for (auto* a : {&FNoriHei_Kiri, &FNoriHei_Mori, &FNoriEdge, &FNoriEdge2, &FNoriHei_KiMo})
        for (auto& p : *a)
            p.reset();
    for (auto* a : {&FNoriJsf_Kiri, &FNoriJsf_Mori, &FNoriJsf2, &FNoriJsf_KiMo})
        for (auto& p : *a)
            p.reset();
}

void TRDRouteData::ConvNoriHei() {
    FreeNoriHei();
    const TAONoriMode mode = NoriMode();
    if (mode == TAONoriMode::onmOdnNr || mode == TAONoriMode::onmPlan3D)
        return;
    if (FServices && FServices->Slopes) {
        FServices->Slopes->ConvNoriToHei(*this, 1, true, FNoriHei_Kiri, FNoriJsf_Kiri);
        FServices->Slopes->ConvNoriToHei(*this, 2, true, FNoriHei_Mori, FNoriJsf_Mori);
        FServices->Slopes->ConvNoriToHei(*this, 3, false, FNoriEdge2, FNoriJsf2);
    }
    for (int lr = 0; lr < 2; ++lr) {
        FNoriHei_KiMo[lr] = std::make_unique<THeiData>();
        FNoriJsf_KiMo[lr] = std::make_unique<TJsfData>();
    }
    LinkNoriHei();
    for (int lr = 0; lr < 2; ++lr) {
        FNoriEdge[lr] = std::make_unique<THeiData>();
        MakeNoriEdge(*FNori, lr, ssta(), esta(), *FNoriEdge[lr]);
    }
}

void TRDRouteData::LinkNoriHei() {
    for (int lr = 0; lr < 2; ++lr) {
        if (!FNoriHei_KiMo[lr] || !FNoriJsf_KiMo[lr])
            continue;
        const TRDNoriSideLines lines{FNoriHei_Kiri[lr].get(), FNoriJsf_Kiri[lr].get(),
                                     FNoriHei_Mori[lr].get(), FNoriJsf_Mori[lr].get()};
        LinkNoriHeiSide(lines, *FNori, lr, *FNoriHei_KiMo[lr], *FNoriJsf_KiMo[lr]);
    }
}

THeiData* TRDRouteData::GetNoriHei_KiMo(int lr) const {
    if (lr < 0 || lr > 1)
        throw EListError("GetNoriHei_KiMo : " + std::to_string(lr));
    return FNoriHei_KiMo[lr].get();
}

TJsfData* TRDRouteData::GetNoriJsf_KiMo(int lr) const {
    if (lr < 0 || lr > 1)
        throw EListError("GetNoriJsf_KiMo : " + std::to_string(lr));
    return FNoriJsf_KiMo[lr].get();
}

bool TRDRouteData::NoriXydEx(const TRDXydCache& XydCache, int KMFlg, int lr, TRDNoriXyd& OfkXyd) const {
    OfkXyd.km = KMFlg;
    if (KMFlg < 0 || KMFlg > 2 || lr < 0 || lr > 1)
        return false;
    const TAONoriMode mode = NoriMode();
    if (mode == TAONoriMode::onmOdnNr || mode == TAONoriMode::onmPlan3D)
        return false;
    THeiData* hei = KMFlg == 0   ? FNoriHei_Kiri[lr].get()
                    : KMFlg == 1 ? FNoriHei_Mori[lr].get()
                                 : FNoriHei_KiMo[lr].get();
    TJsfData* jsf = KMFlg == 0   ? FNoriJsf_Kiri[lr].get()
                    : KMFlg == 1 ? FNoriJsf_Mori[lr].get()
                                 : FNoriJsf_KiMo[lr].get();
    if (!hei || !hei->Memory() || hei->Memory()->hnn <= 0 || !hei->Memory()->Block)
        return false;
    double d = 0;
    if (!OffsetAtSta(hei->Memory()->Block[0], XydCache.Sta, d))
        return false;
    OfkXyd.LR = lr;
    OfkXyd.xx = XydCache.xc - d * XydCache.sinsg;
    OfkXyd.yy = XydCache.yc + d * XydCache.cossg;
    OfkXyd.sc = XydCache.sc;
    OfkXyd.sinsg = XydCache.sinsg;
    OfkXyd.cossg = XydCache.cossg;
    OfkXyd.zz = PlanHeight(jsf, XydCache.Sta);
    OfkXyd.dd = d;
    return true;
}

} // namespace kel
