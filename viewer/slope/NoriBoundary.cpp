#include "viewer/slope/NoriBoundary.h"

#include "alignment/Sorvan.h"
#include "core/records/OfkAreaIndex.h"
#include "core/values/ToleranceMath.h"
#include "engine/dovcalc/DovCalcConst.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/roaddata/Tesksk20.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace kel {

namespace {

constexpr int kTinLayer = 4093;
// More stations than this in one dense run are not sampled.
constexpr double kMaxDenseStations = 1e6;
const TStaKinds kCollectorKinds(1u);
std::atomic<std::uint64_t> gEvalTotal{0};

} // namespace

std::uint64_t NoriBoundaryEvalTotal() noexcept {
    return gEvalTotal.load(std::memory_order_relaxed);
}

// --- boundary items and lists

void TNRBStaListItem::Assign(const TCustomStaListItem& Source) {
    TCustomStaListItem::Assign(Source);
    if (auto* s = dynamic_cast<const TNRBStaListItem*>(&Source)) {
        FTypeOfEarth = s->FTypeOfEarth;
        FZ = s->FZ;
        FD = s->FD;
        FPushSta = s->FPushSta;
        FPushDir = s->FPushDir;
        FDBLNew = s->FDBLNew;
        FDBLRefSta = s->FDBLRefSta;
    }
}

TNoriBoundaryStaList::TNoriBoundaryStaList()
    : TCustomStaList(StaListItemClass<TNRBStaListItem>()), FAdjustPrec(std::make_unique<TPrecision>()) {
    FAdjustPrec->SetPrecision(5);
}

void TNoriBoundaryStaList::SetAdjustPrecision(int n) {
    if (!FAdjustPrec)
        FAdjustPrec = std::make_unique<TPrecision>();
    FAdjustPrec->SetPrecision(n);
}

void TNoriBoundaryStaList::ReverseType() {
    for (int i = 0; i < Count(); ++i)
        GetBoundaryItems(i).ReverseType();
}

void TNoriBoundaryStaList::AdjustDoubleSections(bool bHEI) {
    if (Count() == 1) {
        AdjustSingle();
        return;
    }
    if (Count() != 2)
        return;
    const double s0 = Sta(0), s1 = Sta(1);
    int c = FAdjustPrec ? FAdjustPrec->Compare(s0, s1) : CompareTol6(s0, s1);
    if (c != 0 && std::fabs(s0 - s1) < 1e-5)
        c = 0;
    if (bHEI) {
        if (c == 0)
            AdjustSame();
        return;
    }
    if (c == 0)
        AdjustSame();
    else if (c > 0)
        AdjustReversed();
    else
        AdjustApart();
}

void TNoriBoundaryStaList::AdjustSingle() {
    if (Count() != 1)
        return;
    const TNRBStaListItem& b = GetBoundaryItems(0);
    if (!b.IsKiri() && !b.IsMori())
        return;
    const double e = AdjustEPS();
    const double bs = b.Sta();
    const int dir = b.PushDir();
    const int earth = 1 - b.TypeOfEarth();
    const double push = b.PushSta();
    const TStaKinds kinds = b.Kinds();
    int idx = -1;
    if (dir == 0) {
        idx = Add(bs + e, 1, kinds);
    } else if (dir == 1) {
        if (Insert(0, bs - e, 1, kinds))
            idx = 0;
    }
    if (idx < 0)
        return;
    TNRBStaListItem& p = GetBoundaryItems(idx);
    p.SetTypeOfEarth(earth);
    p.SetPushDir(1 - dir);
    p.SetPushSta(push);
    p.SetDBLNew(true);
    p.SetDBLRefSta(bs);
}

void TNoriBoundaryStaList::AdjustPair(int Attr) {
    if (Count() != 2)
        return;
    const double e = AdjustEPS();
    TNRBStaListItem& b0 = GetBoundaryItems(0);
    TNRBStaListItem& b1 = GetBoundaryItems(1);
    if (b0.IsKiri()) {
        b1.SetSta(b0.Sta() + e);
        b1.SetDBLRefSta(b0.Sta());
        b1.SetAttr(Attr);
    } else if (b1.IsKiri()) {
        b0.SetSta(b1.Sta() - e);
        b0.SetDBLRefSta(b1.Sta());
        b0.SetAttr(Attr);
    }
}

void TNoriBoundaryStaList::AdjustReversed() {
    AdjustPair(1);
}

void TNoriBoundaryStaList::AdjustSame() {
    AdjustPair(2);
}

void TNoriBoundaryStaList::AdjustApart() {
    if (Count() != 2)
        return;
    const double e = AdjustEPS();
    const TNRBStaListItem& b0 = GetBoundaryItems(0);
    const TNRBStaListItem& b1 = GetBoundaryItems(1);
    double s = 0, push = 0, ref = 0;
    int dir = 0;
    if (b0.IsKiri()) {
        s = b0.Sta() + e;
        dir = b0.PushDir();
        push = b1.Sta();
        ref = b0.Sta();
    } else if (b1.IsKiri()) {
        s = b1.Sta() - e;
        dir = b1.PushDir();
        push = b0.Sta();
        ref = b1.Sta();
    } else {
        return;
    }
    if (!Insert(1, s, 1, kCollectorKinds))
        return;
    TNRBStaListItem& n = GetBoundaryItems(1);
    n.SetTypeOfEarth(1);
    n.SetPushDir(dir);
    n.SetPushSta(push);
    n.SetDBLRefSta(ref);
    n.SetDBLNew(true);
}

void TNoriBoundaryStaList::SeparateSections() {
    if (Count() != 2)
        return;
    const double e = AdjustEPS();
    TNRBStaListItem& b0 = GetBoundaryItems(0);
    TNRBStaListItem& b1 = GetBoundaryItems(1);
    double s0 = b0.Sta(), s1 = b1.Sta();
    const double p0 = b0.PushSta(), p1 = b1.PushSta();
    for (int step = 0; step < 5; ++step) {
        if (std::fabs(s1 - s0) > 2 * e) {
            b0.SetSta(s0);
            b1.SetSta(s1);
            return;
        }
        if (CompareTol6(s0, p0) == 0 && CompareTol6(s1, p1) == 0)
            break;
        s0 = CompareTol6(s0 - e, p0) < 0 ? p0 : s0 - e;
        s1 = CompareTol6(s1 + e, p1) > 0 ? p1 : s1 + e;
    }
    if (std::fabs(s1 - s0) > 2 * e) {
        b0.SetSta(s0);
        b1.SetSta(s1);
        return;
    }
    b0.SetSta(p0);
    b1.SetSta(p1);
}

// --- the searcher

TNoriBoundary::TNoriBoundary() : FHei(std::make_unique<THeiData>()), FJsf(std::make_unique<TJsfData>()) {}

TNoriBoundary::~TNoriBoundary() = default;

void TNoriBoundary::SetPlotCtl(TPlotCtl* v) {
    FPlotCtl = v;
    FIncludeTIN = HasTin(v);
}

void TNoriBoundary::GetSearchRange(double A, double B, bool Extend, bool Forward, double& Start,
                                   double& Length) const {
    Start = Forward ? A : B;
    Length = std::fabs(B - A) + (Extend ? 10.0 : 0.0);
}

bool TNoriBoundary::SearchBoundary(double A, double B, bool Extend, bool Forward, TMakePolyline* Poly) {
    return SearchBoundary(A, B, Extend, Forward, Poly, nullptr, nullptr);
}

bool TNoriBoundary::SearchBoundary(double A, double B, bool Extend, bool Forward, TMakePolyline* Poly,
                                   TNBElevationLen* Before, TNBElevationLen* After) {
    double start = 0, len = 0;
    GetSearchRange(A, B, Extend, Forward, start, len);
    return SearchBoundaryAt(start, len, Forward, Poly, Before, After);
}

bool TNoriBoundary::EvalElevation(double Sta, TNBElevationLen& Sample) {
    double d = 0, z1 = 0;
    if (!GetSectPoint(Sta, d, z1))
        return false;
    ++FEvalCount;
    gEvalTotal.fetch_add(1, std::memory_order_relaxed);
    TTeskXYD xyd{};
    if (orvSyuXYD2(FSyu, Sta, d, 0, &xyd) != 0)
        return false;
    double z2 = 0;
    if (brelCalcTinHeight(FPlotCtl, xyd.xx, xyd.yy, &z2) == 0)
        return false;
    Sample.InitData(Sta, z1, z2);
    return true;
}

TNBElevationLen TNoriBoundary::BisectBoundary(const TNBElevationLen& P, const TNBElevationLen& Q) {
    TNBElevationLen p, q;
    p.CopyData(P);
    q.CopyData(Q);
    while (std::fabs(p.FLen - q.FLen) >= 5e-9) {
        TNBElevationLen m;
        if (!EvalElevation((p.FLen + q.FLen) / 2, m))
            break;
        if (m.FRelZ == p.FRelZ)
            p.CopyData(m);
        else if (m.FRelZ == q.FRelZ || m.FRelZ == 0)
            q.CopyData(m);
        else
            break;
    }
    if (p.FRelZ == 0)
        return p;
    if (q.FRelZ == 0)
        return q;
    TNBElevationLen r;
    r.CopyData(q);
    TNBElevationLen m;
    if (EvalElevation((p.FLen + q.FLen) / 2, m))
        r.CopyData(m);
    return r;
}

bool TNoriBoundary::SearchBoundaryAt(double Start, double Length, bool Forward, TMakePolyline* Poly,
                                     TNBElevationLen* Before, TNBElevationLen* After) {
    if (!Poly || !FPlotCtl || !FIncludeTIN || !FSyu)
        return false;
    Poly->Clear();
    if (!std::isfinite(Start) || !std::isfinite(Length) || Length < 0)
        return false;
    const double s = Forward ? 1.0 : -1.0;
    double lo = Forward ? Start : Start - Length;
    double hi = Forward ? Start + Length : Start;
    lo = std::max(lo, double{FSyu->ssta});
    hi = std::min(hi, double{FSyu->esta});

    TNBElevationLen first;
    if (!EvalElevation(Start, first))
        return false;
    const double steps = std::floor(Length);
    TNBElevationLen cur;
    bool found = false;
    for (double i = 0; i <= steps; i += 1) {
        double h = Start + s * (i + 1);
        bool last = false;
        if (h <= lo) {
            h = lo;
            last = true;
        } else if (h >= hi) {
            h = hi;
            last = true;
        }
        if (!EvalElevation(h, cur))
            return false;
        if (cur.FRelZ == first.FRelZ) {
            first.CopyData(cur);
        } else {
            found = true;
            break;
        }
        if (last)
            break;
    }
    if (!found)
        return false;
    if (Before)
        Before->CopyData(first);
    if (After)
        After->CopyData(cur);
    const TNBElevationLen b = BisectBoundary(first, cur);
    Poly->AddPoint(b.FLen, 0, b.FZ1);
    return true;
}

bool HasTin(TPlotCtl* PlotCtl) {
    if (!PlotCtl)
        return false;
    for (TBlock* b = PlotCtl->lpTopBlock; b; b = b->lpNext) {
        if (b->nPlotMode != 0 || b->nSpMode != 0)
            continue;
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            if (h->nLayer != kTinLayer || h->nType != BREL_POLYGON || !h->lpData)
                continue;
            if (static_cast<const TPolyLine*>(h->lpData)->nN != 3)
                continue;
            if (brelHeaderVisible(PlotCtl, h))
                return true;
        }
    }
    return false;
}

// --- station collectors

void AddJsf2Stations(TStaList& List, TTeskSYU* Syu, double Step, double From, double To) {
    if (!Syu || !(Step > 0) || !std::isfinite(From) || !std::isfinite(To))
        return;
    if (From > To)
        std::swap(From, To);
    const double n = std::floor((To - From) / Step);
    if (n > kMaxDenseStations)
        return;
    for (double k = 0; k <= n; k += 1)
        List.Add(From + k * Step, 0, kCollectorKinds);
    List.Add(To, 0, kCollectorKinds);
}

void AddVclStations(TStaList& List, TTeskSYU* Syu, TTeskJSF_BLOCK* Jsf, double Step) {
    if (!Jsf || !Jsf->Data || Jsf->nn < 3)
        return;
    for (int i = 1; i + 1 < Jsf->nn; ++i) {
        const double vcl = Jsf->Data[i].vcl, sta = Jsf->Data[i].sta;
        if (!(vcl > 0))
            continue;
        List.Add(sta - vcl / 2, 1, kCollectorKinds);
        List.Add(sta + vcl / 2, 1, kCollectorKinds);
        AddJsf2Stations(List, Syu, Step, sta - vcl / 2, sta + vcl / 2);
    }
}

void AddSlpStations(TStaList& List, TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, double Step, double From, double To) {
    if (!Ofk)
        return;
    const int a1 = OfkBlockAreaIndex(From, *Ofk), a2 = OfkBlockAreaIndex(To, *Ofk);
    if (a1 < 0 || a2 < 0 || a1 > a2)
        return;
    for (int a = a1; a <= a2; ++a) {
        const TTeskOFK_AREA& area = Ofk->AREA[a];
        const int n = area.SLP.sta ? int{area.SLP.nn} : 0;
        if (n <= 1)
            continue;
        for (int j = 0; j + 1 < n; ++j) {
            const double s1 = area.SLP.sta[j], s2 = area.SLP.sta[j + 1];
            List.Add(s1, 1, kCollectorKinds);
            List.Add(s2, 1, kCollectorKinds);
            AddJsf2Stations(List, Syu, Step, s1, s2);
        }
    }
}

void AddBoundaryStations(TStaList& List, TTeskSYU* Syu, TTeskJSF_BLOCK* Jsf, TTeskOFK_BLOCK* Ofk, double Step,
                         double From, double To) {
    if (!Syu)
        return;
    std::vector<double> st;
    TArrayStaTypes kinds;
    const int n = Sk20MakeStaArrayKinds(Syu, nullptr, Jsf, Ofk, nullptr, {sfSyu, sfJsf, sfCrestSag, sfOfk},
                                        pmLengthEx, Step, From, To, st, kinds);
    const TStaTypes want{STA2_TURN, STA2_JSF, STA2_JSF_VCL2, STA2_OFK_AREA};
    for (int i = 0; i < n && i < static_cast<int>(st.size()) && i < static_cast<int>(kinds.size()); ++i)
        if (kinds[static_cast<std::size_t>(i)].Bits & want.Bits)
            List.Add(st[static_cast<std::size_t>(i)], 1, kCollectorKinds);
    // The width areas' start stations.
    if (Ofk && Ofk->AREA) {
        const double lo = std::min(From, To), hi = std::max(From, To);
        for (int a = 0; a < Ofk->nn; ++a) {
            const double s = Ofk->AREA[a].sta;
            if (s >= lo && s <= hi)
                List.Add(s, 1, kCollectorKinds);
        }
    }
    AddVclStations(List, Syu, Jsf, Step);
    AddSlpStations(List, Syu, Ofk, Step, From, To);
}

} // namespace kel
