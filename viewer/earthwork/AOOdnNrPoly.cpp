#include "viewer/earthwork/AOOdnNrPoly.h"

#include "alignment/Sorvan.h"
#include "core/values/StaList.h"
#include "engine/roaddata/HeiData.h"
#include "viewer/earthwork/AOCalcStd.h"
#include "viewer/earthwork/AONrFix.h"
#include "viewer/earthwork/AONrMesh.h"
#include "viewer/earthwork/AOOdnFkPoly.h"
#include "viewer/routecache/TeskRampCache.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdio>

namespace kel {

std::string TAOOdnNrPnt_Rec::DebugString() const {
    static const char* names[] = {"保護路肩", "排水工", "法面/小段"};
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s,%d%s,idx:%d,sta:%.3f,x:%.3f,y:%.3f", names[nType > 2 ? 2 : nType], nSe,
                  nSe % 2 == 0 ? ":始" : ":終", idx, Xyd.sta, dx, dy);
    return buf;
}

void TAOOdnNrPolyLine::Clear() {
    FList.clear();
    FListAsc.clear();
    FPolyNrKdn.Clear();
    FPolyHogo.Clear();
    FPolyAsc.Clear();
    FPolyRohai.Clear();
    FHasUsed = false;
}

void TAOOdnNrPolyLine::Assign(const TAOOdnNrPolyLine& Src) {
    if (&Src == this)
        return;
    Clear();
    FData.CacheID = Src.FData.CacheID;
    FIsOrtho = Src.FIsOrtho;
    FList = Src.FList;
    FListAsc = Src.FListAsc;
}

void TAOOdnNrPolyLine::TakeFrom(TAOOdnNrPolyLine& Src) {
    if (&Src == this)
        return;
    Clear();
    FData.CacheID = Src.FData.CacheID;
    FIsOrtho = Src.FIsOrtho;
    FList = std::move(Src.FList);
    FListAsc = std::move(Src.FListAsc);
    const bool used = Src.FHasUsed;
    Src.Clear();
    Src.FHasUsed = used;
}

int TAOOdnNrPolyLine::Add(const TAOOdnNrPnt_Rec& Rec) {
    FList.push_back(Rec);
    return Count() - 1;
}

TMakePolyline& TAOOdnNrPolyLine::Poly(TMakePolyline& P, TAOOdnNrPntType t) {
    if (P.Count() == 0) {
        for (const TAOOdnNrPnt_Rec& p : FList)
            if (p.nType == t)
                P.Points().push_back(TPointX(p.dx, p.dy, 0));
        P.AdjustCapacity();
    }
    return P;
}

const TMakePolyline& TAOOdnNrPolyLine::GetPolyNrKdn() {
    return Poly(FPolyNrKdn, opt_NrKdn);
}
const TMakePolyline& TAOOdnNrPolyLine::GetPolyHogo() {
    return Poly(FPolyHogo, opt_Hogo);
}
const TMakePolyline& TAOOdnNrPolyLine::GetPolyRohai() {
    return Poly(FPolyRohai, opt_Rohai);
}

const TMakePolyline& TAOOdnNrPolyLine::GetPolyAsc() {
    if (FPolyAsc.Count() == 0) {
        for (const TAOOdnNrPnt_Rec& p : FListAsc)
            FPolyAsc.Points().push_back(TPointX(p.dx, p.dy, 0));
        FPolyAsc.AdjustCapacity();
    }
    return FPolyAsc;
}

bool OdnNrMeshAt(TAOCalcStd_Rec& lpRec, TAONrFixHeads& FixHead, double ASta, TAONrMeshLineList& AMesh) {
    bool found = false;
    const int p = FixHead.IndexOfSta(ASta, found);
    TPointX edge;
    double slp = 0, dir = 0;
    if (!found && !(p > 0 && p < FixHead.Count()))
        return false;
    lpRec.GetEdgeAtSta(ASta, edge, slp, dir);
    if (found)
        AMesh.MakeData(FixHead.lr(), FixHead.GetItems(p), edge, slp, dir);
    else
        AMesh.MakeDataMid(FixHead.lr(), FixHead.GetItems(p - 1), FixHead.GetItems(p), edge, slp, dir, ASta);
    return true;
}

namespace {

TTeskSYU* RouteSyu(TAOCalcStd_Rec& R) {
    return R.AraCache ? R.AraCache->GetSyuData() : nullptr;
}

// Each crossing of the offset lines of block i with the section line in
// the range whose point evaluates and lies off the excluded stations.
template <class F>
void EachCrossing(TAOCalcStd_Rec& lpRec, THeiData& Lines, const double (&range)[2], const double (&PLine)[3],
                  const TStaList* ClSta, F f) {
    TTeskSYU* syu = RouteSyu(lpRec);
    if (!syu)
        return;
    thread_local std::vector<sorvan::LineCrossing> cr; // its room kept from call to call
    for (int i = 0; i < Lines.BlockCount(); ++i) {
        OdnLineCrossings(syu, Lines.GetBlocks(i), range, PLine, cr);
        for (const sorvan::LineCrossing& c : cr) {
            if (c.Code != 0 || IsNearClSta(ClSta, c.Xyd.sta))
                continue;
            f(i, c.Xyd);
        }
    }
}

} // namespace

void TAOOdnNrPolyLine::CalcHeitoPoly(TAOCalcStd_Rec& lpRec, const double (&PSta)[2], const double (&PLine)[3],
                                     TAONrFixHeads& FixHead, THeiData& HeiData, TAOOdnNrPntType nHeiType,
                                     const TStaList* ClSta) {
    // The section, kept by the thread with its tiers' room (all it gives
    // here is made again by OdnNrMeshAt). The crossings of one section line
    // mostly share a station: its section is rebuilt only when the station
    // changes.
    thread_local TAONrMeshLineList tMesh;
    TAONrMeshLineList* mesh = &tMesh;
    bool have = false, ok = false;
    double meshSta = 0;
    const mathul::LocalFrame frame = OdnLineFrame(PLine);
    EachCrossing(lpRec, HeiData, PSta, PLine, ClSta, [&](int i, const TTeskXYD& xyd) {
        if (!have || meshSta != xyd.sta) {
            ok = OdnNrMeshAt(lpRec, FixHead, xyd.sta, *mesh);
            meshSta = xyd.sta;
            have = true;
        }
        if (!ok)
            return;
        std::int32_t nSe = 0, idx = 0;
        double dy = 0;
        switch (nHeiType) {
        case opt_Hogo:
            nSe = i % 2;
            dy = nSe == 0 ? mesh->Hogo1().dY : mesh->Hogo2().dY;
            break;
        case opt_Rohai:
            nSe = i % 2;
            dy = nSe == 0 ? mesh->Rohai1().dY : mesh->Rohai2().dY;
            break;
        default: {
            idx = i / 4;
            nSe = i % 4;
            if (idx >= mesh->Count())
                return;
            const TAONrMeshLine& t = mesh->GetItems(idx);
            const TPointX* q[4] = {&t.NrPnt1(), &t.NrPnt2(), &t.KdnPnt1(), &t.KdnPnt2()};
            dy = q[nSe]->dY;
        }
        }
        // Every field given (braces: the record is an aggregate).
        FList.push_back(TAOOdnNrPnt_Rec{nHeiType, nSe, idx, xyd, OdnLocalOffset(frame, xyd.xx, xyd.yy), dy,
                                        FixHead.EarthDir()});
    });
}

bool TAOOdnNrPolyLine::HogoEnds(int& s0, int& s1, double (&ab)[2], const double (&PSta)[2]) const {
    s0 = s1 = -1;
    for (int k = 0; k < Count(); ++k)
        if (FList[k].nType == opt_Hogo)
            (FList[k].nSe == 0 ? s0 : s1) = k;
    if (s0 < 0 || s1 < 0)
        return false;
    ab[0] = std::min(FList[s0].Xyd.sta, FList[s1].Xyd.sta);
    ab[1] = std::max(FList[s0].Xyd.sta, FList[s1].Xyd.sta);
    if (ab[0] > std::max(PSta[0], PSta[1]) || ab[1] < std::min(PSta[0], PSta[1]))
        return false;
    ab[0] -= 1e-6;
    ab[1] += 1e-6;
    return true;
}

void TAOOdnNrPolyLine::CalcHogoSub(TAOCalcStd_Rec& lpRec, const double (&PSta)[2], const double (&PLine)[3],
                                   TAONrFixHeads& FixHead, const TStaList* ClSta) {
    int s0 = 0, s1 = 0;
    double ab[2];
    if (!HogoEnds(s0, s1, ab, PSta))
        return;
    TAONrMeshLineList mesh;
    EachCrossing(lpRec, FixHead.HeiHogoBtm(), ab, PLine, ClSta, [&](int i, const TTeskXYD& xyd) {
        if (!OdnNrMeshAt(lpRec, FixHead, xyd.sta, mesh) || i > 1)
            return;
        TAOOdnNrPnt_Rec p;
        p.nType = opt_Hogo;
        p.nSe = 0;
        p.idx = i + 1;
        p.Xyd = xyd;
        p.dx = OdnLocalOffset(PLine, xyd.xx, xyd.yy);
        p.dy = i == 0 ? mesh.HogoSub1().dY : mesh.HogoSub2().dY;
        p.EarthDir = FixHead.EarthDir();
        FList.insert(FList.begin() + s1, p);
        ++s1;
    });
}

void TAOOdnNrPolyLine::calcHogoAsc(TAOCalcStd_Rec& lpRec, const double (&PSta)[2], const double (&PLine)[3],
                                   TAONrFixHeads& FixHead, const TStaList* ClSta) {
    int s0 = 0, s1 = 0;
    double ab[2];
    if (!HogoEnds(s0, s1, ab, PSta))
        return;
    TAONrMeshLineList mesh;
    EachCrossing(lpRec, FixHead.HeiHogoAsc(), ab, PLine, ClSta, [&](int i, const TTeskXYD& xyd) {
        if (!OdnNrMeshAt(lpRec, FixHead, xyd.sta, mesh) || i >= mesh.ASCPoly().Count())
            return;
        TAOOdnNrPnt_Rec& p = FListAsc.emplace_back();
        p.nType = opt_Hogo;
        p.idx = i + 1;
        p.Xyd = xyd;
        p.dx = OdnLocalOffset(PLine, xyd.xx, xyd.yy);
        p.dy = mesh.ASCPoly()[i].dY;
        p.EarthDir = FixHead.EarthDir();
    });
}

namespace {

// Along the line; at one offset an end before a start.
bool AlongLess(const TAOOdnNrPnt_Rec& a, const TAOOdnNrPnt_Rec& b) {
    if (a.dx != b.dx)
        return a.dx < b.dx;
    return a.nSe > b.nSe;
}

// By kind, tier and end.
bool BodyLess(const TAOOdnNrPnt_Rec& a, const TAOOdnNrPnt_Rec& b) {
    if (a.nType != b.nType)
        return a.nType < b.nType;
    if (a.idx != b.idx)
        return a.idx < b.idx;
    return a.nSe < b.nSe;
}

// How many of a body's points in their order (At(k) the k-th) stay: those
// before a slope tier that follows one left incomplete or repeats the tier
// before it.
template <class At> int PurgedCount(int n, At at) {
    for (int k = 1; k < n; ++k) {
        const TAOOdnNrPnt_Rec &a = at(k - 1), &b = at(k);
        if (a.nType != opt_NrKdn || b.nType != opt_NrKdn)
            continue;
        const bool open = a.nSe <= 2 && a.idx != b.idx; // the tier before it is incomplete
        const bool again = a.nSe > 2 && a.idx == b.idx; // the tier repeats
        if (open || again)
            return k;
    }
    return n;
}

} // namespace

void TAOOdnNrPolyLine::xSort() {
    std::sort(FList.begin(), FList.end(), AlongLess);
}

void TAOOdnNrPolyLine::DivLineSort() {
    std::sort(FList.begin(), FList.end(), BodyLess);
}

void TAOOdnNrPolyLine::DivPurgeOrder() {
    const int keep = PurgedCount(Count(), [&](int k) -> const TAOOdnNrPnt_Rec& { return FList[k]; });
    FList.erase(FList.begin() + keep, FList.end());
}

// ---- list -------------------------------------------------------------------------

TAOOdnNrPolyLineList::TAOOdnNrPolyLineList(TAOOdnCalcTypes ACalcMode)
    : FCalcMode(ACalcMode.Empty() ? TAOOdnCalcTypes{oct_Ortho, oct_Slant} : ACalcMode) {}

int TAOOdnNrPolyLineList::Add(std::unique_ptr<TAOOdnNrPolyLine> lpList) {
    FList.push_back(std::move(lpList));
    return Count() - 1;
}

void TAOOdnNrPolyLineList::TakePolyList(TAOOdnNrPolyLineList& lpList) {
    if (FList.empty() && &lpList != this) {
        FList.swap(lpList.FList); // the other list's block, no new one
        lpList.FList.clear();
        return;
    }
    for (auto& p : lpList.FList)
        FList.push_back(std::move(p));
    lpList.FList.clear();
}

void TAOOdnNrPolyLineList::AddPolyList(const TAOOdnNrPolyLineList& lpList) {
    for (const auto& p : lpList.FList) {
        auto c = std::make_unique<TAOOdnNrPolyLine>();
        c->Assign(*p);
        FList.push_back(std::move(c));
    }
}

void TAOOdnNrPolyLineList::CalcHeadListToOdnPoly(TAOCalcStd_Rec& lpRec, TAONrFixHeadList& FixHead,
                                                 const double (&PSta)[2], const double (&PLine)[3]) {
    Clear();
    double r[2] = {PSta[0], PSta[1]};
    if (r[0] == r[1]) {
        TTeskSYU* syu = RouteSyu(lpRec);
        if (!syu)
            return;
        r[0] = syu->ssta;
        r[1] = syu->esta;
    }
    for (int g = 0; g < FixHead.Count(); ++g)
        CalcHead(lpRec, FixHead.GetItems(g), r, PLine);
}

void TAOOdnNrPolyLineList::CalcHead(TAOCalcStd_Rec& lpRec, TAONrFixHeads& Heads, const double (&PSta)[2],
                                    const double (&PLine)[3]) {
    if (Heads.IsNrNone())
        return;
    TStaList cl;
    if (FCalcMode.Contains(oct_Slant))
        CalcHeadLines(lpRec, Heads, PSta, PLine, &cl);
}

void TAOOdnNrPolyLineList::CalcHeadLines(TAOCalcStd_Rec& lpRec, TAONrFixHeads& Heads, const double (&PSta)[2],
                                         const double (&PLine)[3], const TStaList* ClSta) {
    if (Heads.IsNrNone())
        return;
    // The raw crossings, in a line kept by the thread (DivLine leaves it
    // without points, its room kept).
    thread_local TAOOdnNrPolyLine tmp;
    tmp.Clear();
    tmp.Data()->CacheID = lpRec.AraCache ? lpRec.AraCache->CacheID() : -1;
    // A section line mostly meets each offset line once.
    tmp.FList.reserve(static_cast<std::size_t>(Heads.HeiHogo().BlockCount() + Heads.HeiRohai().BlockCount() +
                                               Heads.HeiNrKdn().BlockCount()));
    const int first = Count();
    tmp.CalcHeitoPoly(lpRec, PSta, PLine, Heads, Heads.HeiHogo(), opt_Hogo, ClSta);
    tmp.CalcHeitoPoly(lpRec, PSta, PLine, Heads, Heads.HeiRohai(), opt_Rohai, ClSta);
    tmp.CalcHeitoPoly(lpRec, PSta, PLine, Heads, Heads.HeiNrKdn(), opt_NrKdn, ClSta);
    DivLine(tmp);
    for (int i = first; i < Count(); ++i) {
        GetItems(i)->calcHogoAsc(lpRec, PSta, PLine, Heads, ClSta);
        GetItems(i)->CalcHogoSub(lpRec, PSta, PLine, Heads, ClSta);
    }
}

void TAOOdnNrPolyLineList::DivLine(TAOOdnNrPolyLine& Line) {
    using TPnt = const TAOOdnNrPnt_Rec*;
    const int n = Line.Count();
    // The points are put in order and split through their addresses: the
    // addresses sorted with the points' comparison come in the order the
    // points themselves would (the same comparisons in the same sort), and
    // each point is copied once, into its body. The lists keep their room
    // from call to call.
    thread_local std::vector<TPnt> along, body, group, was;
    along.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        along[static_cast<std::size_t>(k)] = &Line.FList[static_cast<std::size_t>(k)];
    SortAsStdSort(along, was, [](TPnt a, TPnt b) { return AlongLess(*a, *b); });
    body.clear();
    group.clear();
    // A body's points by kind, tier and end, up to an incomplete or
    // repeated tier.
    auto close = [&]() {
        SortAsStdSort(body, was, [](TPnt a, TPnt b) { return BodyLess(*a, *b); });
        const int keep = PurgedCount(static_cast<int>(body.size()), [&](int k) -> const TAOOdnNrPnt_Rec& {
            return *body[static_cast<std::size_t>(k)];
        });
        auto p = std::make_unique<TAOOdnNrPolyLine>();
        p->Data()->CacheID = Line.Data()->CacheID;
        p->FList.reserve(static_cast<std::size_t>(keep));
        for (int k = 0; k < keep; ++k)
            p->FList.push_back(*body[static_cast<std::size_t>(k)]);
        FList.push_back(std::move(p));
        body.clear();
    };
    // The kinds (type, end, tier) of the current body's points, as bits
    // where they fit; a kind that does not fit is looked for point by point.
    constexpr int kTypes = 3, kEnds = 4, kTiers = 64;
    std::bitset<kTypes * kEnds * kTiers> kinds;
    auto kindBit = [&](const TAOOdnNrPnt_Rec& q) {
        const int t = static_cast<int>(q.nType);
        if (t < 0 || t >= kTypes || q.nSe < 0 || q.nSe >= kEnds || q.idx < 0 || q.idx >= kTiers)
            return -1;
        return (t * kEnds + q.nSe) * kTiers + q.idx;
    };
    for (int k = 0; k < n; ++k) {
        const TAOOdnNrPnt_Rec& p = *along[static_cast<std::size_t>(k)];
        const int bit = kindBit(p);
        if (!body.empty()) {
            bool repeat = false;
            if (bit >= 0)
                repeat = kinds.test(static_cast<std::size_t>(bit));
            else
                for (std::size_t j = 0; j < body.size() && !repeat; ++j) {
                    const TAOOdnNrPnt_Rec& c = *body[j];
                    repeat = c.nType == p.nType && c.nSe == p.nSe && c.idx == p.idx;
                }
            const TAOOdnNrPnt_Rec* q = &p;
            if (k + 1 < n && std::fabs(along[static_cast<std::size_t>(k) + 1]->dx - p.dx) <= 1e-8)
                q = along[static_cast<std::size_t>(k) + 1];
            bool allBreak = !group.empty();
            for (const TAOOdnNrPnt_Rec* g : group)
                allBreak = allBreak && g->nType == opt_NrKdn && q->nType == opt_NrKdn && q->nSe == g->nSe &&
                           std::fabs(q->dx - g->dx) >= 1e-8;
            if (repeat || allBreak) {
                close();
                kinds.reset();
            }
        }
        body.push_back(&p);
        if (bit >= 0)
            kinds.set(static_cast<std::size_t>(bit));
        if (!group.empty() && std::fabs(group.back()->dx - p.dx) > 1e-8)
            group.clear();
        group.push_back(&p);
    }
    if (!body.empty())
        close();
    Line.FList.clear();
}

} // namespace kel
