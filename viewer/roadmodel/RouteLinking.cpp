#include "viewer/roadmodel/RouteLinking.h"

#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/RvinRoute.h"
#include "viewer/routecache/NoseDmyOfk.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskNOSE.h"

#include "alignment/Sorvan.h"
#include "engine/roaddata/SyuGeoHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace kel {

namespace {

constexpr TStaKinds kNoseBreakKind(2048u); // bits, not kind numbers
constexpr TStaKinds kNosePointAhead(1u << 25);
constexpr TStaKinds kNosePointBehind(1u << 24);
constexpr double kTouchAlong = 1e-4;
constexpr double kLinkOffset = 10.0;
constexpr double kTwoPi = 2 * M_PI;

// ---- step 3: one valid nose n of ramp R on main line C

// The ramp station across from main-line station x: the nose's own points
// by their stations, else where the normal of C at x meets R's alignment.
bool RampStaAcross(TRDRouteData& R, TRDRouteData& C, const TNoseStaRange& sr, double x, double& out) {
    if (std::fabs(x - sr.NpStaC) <= 1e-8) {
        out = sr.NpStaR;
        return true;
    }
    if (std::fabs(x - sr.BpStaC) <= 1e-8) {
        out = sr.BpStaR;
        return true;
    }
    TTeskXYD p{};
    if (C.Syu() == nullptr || R.Syu() == nullptr || orvSyuXYD1(C.Syu(), nullptr, x, &p) != 0)
        return false;
    TTeskXYD q{};
    if (!SyuLineIntersect(nullptr, R.Syu(), nullptr, R.Syu()->ssta, R.Syu()->esta, p.xc, p.yc,
                          p.sc + M_PI / 2, q))
        return false;
    out = q.sta;
    return true;
}

// The ramp's stations within the nose that lie across from the main
// line's bridges and tunnels.
void AddStructureRanges(TRDRouteData& R, TRDRouteData& C, const TNoseStaRange& sr,
                        IRDStructureServices* svc) {
    if (svc == nullptr)
        return;
    TStaRange structures;
    svc->BridgeTunnelRanges(C, structures);
    if (structures.Count() == 0)
        return;
    TStaRange M, P;
    M.Add(std::min(sr.BpStaC, sr.NpStaC), std::max(sr.BpStaC, sr.NpStaC));
    P.Add(sr.stRmp, sr.edRmp);
    for (int i = 0; i < structures.Count(); ++i)
        M.Exclude(structures[i].ssta(), structures[i].esta());
    for (int i = 0; i < M.Count(); ++i) {
        double a = 0, e = 0;
        if (RampStaAcross(R, C, sr, M[i].ssta(), a) && RampStaAcross(R, C, sr, M[i].esta(), e))
            P.Exclude(std::min(a, e), std::max(a, e));
    }
    for (int i = 0; i < P.Count(); ++i)
        R.ClCESRange().Add(P[i].ssta(), P[i].esta(), P[i].Attr1(), P[i].Attr2());
}

// The ramp row of nose n takes what it leaves to the nose: an automatic
// nose type (negative) becomes 0 where the nose's zebra runs outwards,
// else 1; a missing zebra length (0 or less) becomes the ramp record's.
void FillRampRow(TRDRouteData& R, int n, const TCNoseData& nose) {
    if (n >= R.RampData().Count())
        return;
    TRampInfoRec& row = *R.RampData().GetNoseInfo(n);
    const TNoseZebra_Rec& zebra = R.Nose()->Zebra[n];
    if (row.NoseType < 0)
        row.NoseType = nose.AutoNoseDirType(TZebraDirType(zebra.GetDirType())) == zdtOut ? 0 : 1;
    if (row.Zebra_Len <= 0)
        row.Zebra_Len = zebra.dLen;
}

void LinkNose(TRDRouteData& R, int n, TRDRouteData& C, IRDNoseServices* svc,
              IRDStructureServices* structures) {
    TCNoseData& nose = R.GetCNoseData(n);
    if (svc != nullptr)
        svc->SetupRouteNose(R, n, C);
    if (svc == nullptr || !nose.OkFlg) {
        R.SetValidNose(n, false);
        return;
    }
    svc->AddNoseBreakStations(R, n, C);
    TNoseStaRange& sr = R.GetNoseStaRange(n);
    SetNoseStaRange(sr, nose.NoseOUT, R.Nose()->NoseHei[n]);

    // The ramp's own nose piece on both of its sides.
    for (int lr = 0; lr < 2; ++lr) {
        TNoseStaRangeItem it;
        it.Setssta(sr.stRmp);
        it.Setesta(sr.edRmp);
        it.SetAttr1(-1);
        it.SetAttr2(-1);
        it.FFB[lr] = n;
        it.FRouteData[lr] = &R;
        it.FMode = 0;
        R.GetNoseRange(lr).AddNoseRange(it);
    }

    // The main line's piece on the nose side, with the blocks of its nose
    // surface in the attributes.
    const double npDistC = nose.NoseOUT.FNpDistC;
    const int s = npDistC >= 0 ? 1 : 0;
    const int k = R.IsNoseHiki(n) || R.IsNoseMode3(n) ? 1 : 0;
    const int cs = nose.DAT.IndexCS;
    const int heiC = nose.HeiC ? nose.HeiC->BlockCount() : 0;
    const int b = s == 1 ? 0 : cs + k;
    const int c = s == 1 ? cs - k : heiC - 1;
    const auto pack = [](int lo, int hi) {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(hi) << 16) |
                                         (static_cast<std::uint32_t>(lo) & 0xFFFFu));
    };
    TNoseStaRangeItem m;
    m.Setssta(sr.stCL);
    m.Setesta(sr.edCL);
    m.SetAttr1(pack(nose.DAT.HeiIdxC[0], b));
    m.SetAttr2(pack(nose.DAT.HeiIdxC[1], c));
    m.FFB[s] = n;
    m.FRouteData[s] = &R;
    m.FMode = s + 1;
    C.GetNoseRange(s).AddNoseRange(m);

    C.GetNpStaList(s).Add(sr.NpStaC, 0, sr.NpStaC > sr.BpStaC ? kNosePointAhead : kNosePointBehind);
    AddStructureRanges(R, C, sr, structures);
    FillRampRow(R, n, nose);

    // Nose-adjusted widths of both routes.
    const bool h = R.IsHogoExclude();
    nose.CalcNoseBlockLen(R.Syu(), R.OfkOffset(), R.OfkIdx(), h, true);
    nose.CalcNoseBlockLen(C.Syu(), C.Ofk(), C.OfkIdx(), h, false);
    if (nose.AddNoseTaperToOfk(C.OfkOffset(), C.OfkIdx(), h, false)) {
        nose.AddNoseTaperToOfk(C.OfkOffsetYoyuu(), C.OfkIdx(), h, false);
        C.SetIsAdjustNoseBlkOffset(true);
    }
    if (NoseMakeDmyOfk(nose, R.OfkOffset(), R.OfkIdx())) {
        NoseMakeDmyOfk(nose, R.OfkOffsetYoyuu(), R.OfkIdx());
        R.SetIsAdjustNoseBlkOffset(true);
    }
    if (nose.AddNoseTaperToOfk(R.OfkOffset(), R.OfkIdx(), h, true)) {
        nose.AddNoseTaperToOfk(R.OfkOffsetYoyuu(), R.OfkIdx(), h, true);
        R.SetIsAdjustNoseBlkOffset(true);
    }
}

// ---- route ends

struct TEnd {
    double x = 0, y = 0, dir = 0, sta = 0;
};

struct TRouteEnds {
    bool plain = false;
    TEnd start, end;
    double box[4] = {0, 0, 0, 0}; // min x, min y, max x, max y of the alignment in its output range
};

bool Touches(double qx, double qy, const TEnd& e) {
    const double c = std::cos(e.dir), s = std::sin(e.dir);
    const double along = (qx - e.x) * c + (qy - e.y) * s;
    const double off = (qy - e.y) * c - (qx - e.x) * s;
    return std::fabs(along) < kTouchAlong && std::fabs(off) <= kLinkOffset;
}

bool SamePoint(double ax, double ay, double bx, double by) {
    return std::fabs(ax - bx) <= 1e-6 && std::fabs(ay - by) <= 1e-6;
}

double Norm2Pi(double a) {
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

bool SameWay(double a, double b) {
    const double d = Norm2Pi(a) - Norm2Pi(b);
    return d >= -M_PI / 2 && d <= M_PI / 2;
}

// Every point of the alignment lies within half the sampling step of a
// sample (the distance along the curve bounds the distance), so the box of
// the samples grown by that half holds the whole output range.
constexpr double kSampleStep = 10.0;

void ExtentOf(const TRDRouteData& r, TRouteEnds& e) {
    e.box[0] = e.box[2] = e.start.x;
    e.box[1] = e.box[3] = e.start.y;
    const auto add = [&](double x, double y) {
        e.box[0] = std::min(e.box[0], x), e.box[1] = std::min(e.box[1], y);
        e.box[2] = std::max(e.box[2], x), e.box[3] = std::max(e.box[3], y);
    };
    add(e.end.x, e.end.y);
    double s0 = std::min(r.FPlotSSta, r.FPlotESta), s1 = std::max(r.FPlotSSta, r.FPlotESta);
    // Only the alignment can be sampled: a build range read from a damaged
    // settings record may reach far beyond it (or be no number at all).
    if (const TTeskSYU* syu = r.Syu()) {
        s0 = std::max(s0, syu->ssta);
        s1 = std::min(s1, syu->esta);
    }
    const double n = std::ceil((s1 - s0) / kSampleStep);
    const int steps = std::isfinite(n) && n > 0 ? static_cast<int>(std::min(n, 1e6)) : 0;
    for (int i = 0; i <= steps; ++i) {
        TTeskXYD p{};
        if (orvSyuXYD1(r.Syu(), nullptr, std::min(s1, s0 + i * kSampleStep), &p) == 0)
            add(p.xc, p.yc);
    }
    const double grow = kSampleStep / 2 + 1e-3;
    e.box[0] -= grow, e.box[1] -= grow, e.box[2] += grow, e.box[3] += grow;
}

bool NearBox(const TRouteEnds& n, double x, double y) {
    const double g = kLinkOffset + 1e-3;
    return x >= n.box[0] - g && x <= n.box[2] + g && y >= n.box[1] - g && y <= n.box[3] + g;
}

// Routes by grid cells of their grown boxes.
class TEndGrid {
public:
    explicit TEndGrid(const std::vector<TRouteEnds>& ends) : FEnds(ends) {
        for (std::size_t i = 0; i < ends.size(); ++i) {
            if (!ends[i].plain)
                continue;
            const double g = kLinkOffset + 1e-3;
            const std::int64_t x0 = Cell(ends[i].box[0] - g), x1 = Cell(ends[i].box[2] + g);
            const std::int64_t y0 = Cell(ends[i].box[1] - g), y1 = Cell(ends[i].box[3] + g);
            for (std::int64_t cx = x0; cx <= x1; ++cx)
                for (std::int64_t cy = y0; cy <= y1; ++cy)
                    FCells[Key(cx, cy)].push_back(static_cast<int>(i));
        }
    }
    // Routes whose grown box holds either end of route r, ascending.
    void Candidates(int r, std::vector<int>& out) const {
        out.clear();
        const TRouteEnds& e = FEnds[static_cast<std::size_t>(r)];
        for (const TEnd* p : {&e.start, &e.end}) {
            auto it = FCells.find(Key(Cell(p->x), Cell(p->y)));
            if (it == FCells.end())
                continue;
            for (int n : it->second)
                if (n != r && NearBox(FEnds[static_cast<std::size_t>(n)], p->x, p->y))
                    out.push_back(n);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    static constexpr double kCell = 250.0;
    static std::int64_t Cell(double v) { return static_cast<std::int64_t>(std::floor(v / kCell)); }
    static std::uint64_t Key(std::int64_t x, std::int64_t y) {
        return (static_cast<std::uint64_t>(x) << 32) ^ (static_cast<std::uint64_t>(y) & 0xFFFFFFFFu);
    }
    const std::vector<TRouteEnds>& FEnds;
    std::unordered_map<std::uint64_t, std::vector<int>> FCells;
};

// Phase 1 for the pair (R, N), N after R: an end of N touching an end of R.
// An entry at a start goes to the list towards decreasing stations, at an
// end to the one towards increasing stations; the other route is entered
// going on from its start (0) or back from its end (1). An end held by a
// valid nose takes no entry.
void LinkEndsMeet(TRDRouteData& R, const TRouteEnds& re, TRDRouteData& N, const TRouteEnds& ne) {
    for (int ri = 0; ri < 2; ++ri) {
        const TEnd& er = ri == 0 ? re.start : re.end;
        for (int ni = 0; ni < 2; ++ni) {
            const TEnd& en = ni == 0 ? ne.start : ne.end;
            if (!Touches(en.x, en.y, er))
                continue;
            if (!R.GetValidNose(ri))
                R.GetIcStaList(ri == 0 ? 1 : 0).Add(2, er.sta, &N, en.sta, ni, 0);
            if (!N.GetValidNose(ni))
                N.GetIcStaList(ni == 0 ? 1 : 0).Add(2, en.sta, &R, er.sta, ri, 0);
        }
    }
}

// Phase 2 for R's ends on N's side.
void LinkEndOnSide(TRDRouteData& R, const TRouteEnds& re, TRDRouteData& N, const TRouteEnds& ne) {
    for (int which = 0; which < 2; ++which) {
        if (R.GetValidNose(which))
            continue;
        const TEnd& e = which == 0 ? re.start : re.end;
        double sta, ax, ay, as, dd;
        if (!N.Geo1(e.x, e.y, sta, ax, ay, as, dd) || std::fabs(dd) > kLinkOffset)
            continue;
        if (SamePoint(ax, ay, ne.start.x, ne.start.y) || SamePoint(ax, ay, ne.end.x, ne.end.y))
            continue;
        const bool same = SameWay(as, e.dir);
        if (which == 0) {
            R.GetIcStaList(1).Add(2, e.sta, &N, sta, same ? 1 : 0, 0);
            N.GetIcStaList(0).Add(2, sta, &R, e.sta, 0, 0);
            N.GetIcStaList(1).Add(2, sta, &R, e.sta, 0, 0);
        } else {
            R.GetIcStaList(0).Add(2, e.sta, &N, sta, same ? 0 : 1, 0);
        }
    }
}

bool HasAlignment(const TRDRouteData& r) {
    const TTeskSYU* s = r.Syu();
    return r.DataFileCtl() != nullptr && s != nullptr && s->nn > 0 && s->data != nullptr;
}

// Phase 3: Rvin routes by distance to other Rvin routes and by the names of
// their entry and exit alignments.
void LinkRvinRoutes(const std::vector<TRDRouteData*>& Routes) {
    const int count = static_cast<int>(Routes.size());
    std::vector<const TDriveRoute*> rvin(Routes.size(), nullptr);
    std::vector<TRouteEnds> rvEnds(Routes.size());
    std::unordered_multimap<std::string, int> byName;
    for (int i = 0; i < count; ++i) {
        TRDRouteData& r = *Routes[static_cast<std::size_t>(i)];
        if (!HasAlignment(r))
            continue;
        if (r.IsRvinData())
            rvin[static_cast<std::size_t>(i)] = &r.RvinRouteData();
        TRouteEnds& e = rvEnds[static_cast<std::size_t>(i)];
        r.GetEdgeXy(e.start.x, e.start.y, e.start.dir, e.end.x, e.end.y, e.end.dir);
        e.start.sta = r.FPlotSSta;
        e.end.sta = r.FPlotESta;
        byName.emplace(r.Name(), i);
    }
    for (int ri = 0; ri < count; ++ri) {
        const TDriveRoute* dr = rvin[static_cast<std::size_t>(ri)];
        if (dr == nullptr)
            continue;
        TRDRouteData& R = *Routes[static_cast<std::size_t>(ri)];
        const TRouteEnds& re = rvEnds[static_cast<std::size_t>(ri)];
        // Other Rvin routes starting near R's end, in list order.
        for (int ni = 0; ni < count; ++ni) {
            TRDRouteData& N = *Routes[static_cast<std::size_t>(ni)];
            if (ni == ri || rvin[static_cast<std::size_t>(ni)] == nullptr || N.Name() == R.Name())
                continue;
            const TRouteEnds& ne = rvEnds[static_cast<std::size_t>(ni)];
            if (std::hypot(ne.start.x - re.end.x, ne.start.y - re.end.y) < kLinkOffset)
                R.GetIcStaList(0).Add(2, R.Syu()->esta, &N, 0, 0, 0);
        }
        // The entry and exit alignments by name, in list order.
        const auto named = [&](const std::string& name) {
            std::vector<int> v;
            auto range = byName.equal_range(name);
            for (auto it = range.first; it != range.second; ++it)
                if (it->second != ri)
                    v.push_back(it->second);
            std::sort(v.begin(), v.end());
            return v;
        };
        for (int ni : named(dr->InSyuName)) {
            TRDRouteData& N = *Routes[static_cast<std::size_t>(ni)];
            const bool nRvin = N.IsRvinData();
            double sta, ax, ay, as, dd;
            if (!N.Geo1(re.start.x, re.start.y, sta, ax, ay, as, dd))
                continue;
            if (nRvin && std::hypot(ax - re.start.x, ay - re.start.y) > 1.0)
                continue;
            if (dr->InSyuSkhk == 0 || dr->InSyuSkhk == 1)
                N.GetIcStaList(dr->InSyuSkhk)
                    .Add(2, dr->InSyuSkhk == 1 ? sta + 1 : sta - 1, &R, re.start.sta, 0, 0);
        }
        for (int ni : named(dr->OutSyuName)) {
            TRDRouteData& N = *Routes[static_cast<std::size_t>(ni)];
            const bool nRvin = N.IsRvinData();
            double sta, ax, ay, as, dd;
            if (!N.Geo1(re.end.x, re.end.y, sta, ax, ay, as, dd))
                continue;
            if (nRvin && std::hypot(ax - re.end.x, ay - re.end.y) > 1.0)
                continue;
            const bool same = nRvin || std::fabs(Norm2Pi(as) - Norm2Pi(re.end.dir)) <= M_PI / 2;
            R.GetIcStaList(0).Add(2, re.end.sta, &N, sta, same ? 0 : 1, 0);
        }
    }
}

bool IsPlain(const TRDRouteData& r) {
    return HasAlignment(r) && !r.IsRvinData();
}

// The main line of each valid nose of every route (the list's lookup is a
// walk of the list: done once per nose).
using TMains = std::vector<std::array<TRDRouteData*, 2>>;

void LinkRouteEndsOf(const std::vector<TRDRouteData*>& Routes, bool AllPairs, const TMains& mains) {
    if (Routes.size() < 2)
        return;
    // Phase 0: the noses.
    for (std::size_t ri = 0; ri < Routes.size(); ++ri) {
        TRDRouteData* R = Routes[ri];
        for (int n = 0; n < 2; ++n) {
            if (!R->GetValidNose(n))
                continue;
            TRDRouteData* C = mains[ri][static_cast<std::size_t>(n)];
            if (C == nullptr)
                continue;
            const TCNoseData& nose = R->GetCNoseData(n);
            const TNOSE_OUT& o = nose.NoseOUT;
            const double bpC = o.dBpStaC, npC = o.dNpStaC, fC = o.FNpDistC, fR = o.FNpDistR;
            const double S = nose.HeiData.Mode == 2 ? double(nose.HeiData.TEP) : bpC, T = o.dBpStaR;
            const bool sameSign = fC * fR > 0;
            if (npC >= bpC && fC <= 0)
                C->GetIcStaList(0).Add(static_cast<std::uint8_t>(n), S, R, T, n, icOffRamp);
            if (bpC >= npC && fC >= 0)
                C->GetIcStaList(1).Add(static_cast<std::uint8_t>(n), S, R, T, n, icOffRamp);
            if (bpC >= npC && fC <= 0)
                R->GetIcStaList(sameSign ? 1 : 0).Add(static_cast<std::uint8_t>(n), T, C, S, n, icOnRamp);
            if (npC >= bpC && fC >= 0)
                R->GetIcStaList(sameSign ? 0 : 1).Add(static_cast<std::uint8_t>(n), T, C, S, n, icOnRamp);
        }
    }
    // Each end point once per route.
    std::vector<TRouteEnds> ends(Routes.size());
    for (std::size_t i = 0; i < Routes.size(); ++i) {
        TRouteEnds& e = ends[i];
        e.plain = IsPlain(*Routes[i]);
        if (!e.plain)
            continue;
        Routes[i]->GetEdgeXy(e.start.x, e.start.y, e.start.dir, e.end.x, e.end.y, e.end.dir);
        e.start.sta = Routes[i]->FPlotSSta;
        e.end.sta = Routes[i]->FPlotESta;
        if (!AllPairs)
            ExtentOf(*Routes[i], e);
    }
    const int count = static_cast<int>(Routes.size());
    std::vector<std::vector<int>> cand(Routes.size());
    if (AllPairs) {
        for (int r = 0; r < count; ++r)
            for (int n = 0; n < count; ++n)
                if (n != r && ends[static_cast<std::size_t>(n)].plain)
                    cand[static_cast<std::size_t>(r)].push_back(n);
    } else {
        const TEndGrid grid(ends);
        for (int r = 0; r < count; ++r)
            if (ends[static_cast<std::size_t>(r)].plain)
                grid.Candidates(r, cand[static_cast<std::size_t>(r)]);
    }
    // Phase 1: ends that meet, each pair once.
    for (int r = 0; r < count; ++r) {
        if (!ends[static_cast<std::size_t>(r)].plain)
            continue;
        for (int n : cand[static_cast<std::size_t>(r)])
            if (n > r)
                LinkEndsMeet(*Routes[static_cast<std::size_t>(r)], ends[static_cast<std::size_t>(r)],
                             *Routes[static_cast<std::size_t>(n)], ends[static_cast<std::size_t>(n)]);
    }
    // Phase 2: an end on another route's side.
    for (int r = 0; r < count; ++r) {
        if (!ends[static_cast<std::size_t>(r)].plain)
            continue;
        for (int n : cand[static_cast<std::size_t>(r)])
            LinkEndOnSide(*Routes[static_cast<std::size_t>(r)], ends[static_cast<std::size_t>(r)],
                          *Routes[static_cast<std::size_t>(n)], ends[static_cast<std::size_t>(n)]);
    }
    LinkRvinRoutes(Routes);
}

} // namespace

void LinkRouteEnds(const std::vector<TRDRouteData*>& Routes, bool AllPairs) {
    TMains mains(Routes.size(), {nullptr, nullptr});
    for (std::size_t i = 0; i < Routes.size() && Routes.size() >= 2; ++i)
        for (int n = 0; n < 2; ++n)
            if (Routes[i]->GetValidNose(n))
                mains[i][static_cast<std::size_t>(n)] = Routes[i]->GetNoseCL(n);
    LinkRouteEndsOf(Routes, AllPairs, mains);
}

void CheckNoseDataList(const std::vector<TRDRouteData*>& Routes) {
    // The routes of the list by data-file record, for the main lines.
    std::unordered_map<const TDataFileCtl*, TRDRouteData*> byCtl;
    for (auto it = Routes.rbegin(); it != Routes.rend(); ++it) // the first route of a record wins
        if ((*it)->DataFileCtl() != nullptr)
            byCtl[(*it)->DataFileCtl()] = *it;
    const auto listed = [&](const TDataFileCtl* Ctl) { return byCtl.count(Ctl) != 0; };
    for (TRDRouteData* r : Routes)
        r->CheckNoseData(listed);
    for (TRDRouteData* r : Routes) {
        for (int i = 0; i < 2; ++i) {
            r->GetNoseRange(i).Clear();
            r->GetIcStaList(i).Clear();
        }
        r->AddStaList().DeleteKind(kNoseBreakKind);
        r->InitOffsetOfk();
    }
    TMains mains(Routes.size(), {nullptr, nullptr});
    for (std::size_t i = 0; i < Routes.size(); ++i) {
        TRDRouteData* R = Routes[i];
        for (int n = 0; n < 2; ++n) {
            if (!R->GetValidNose(n))
                continue;
            const auto found = byCtl.find(R->NoseMainCtl(n));
            TRDRouteData* C = found == byCtl.end() ? nullptr : found->second;
            if (C == nullptr) {
                R->SetValidNose(n, false);
                continue;
            }
            const TRDRouteServices* sv = R->Services();
            LinkNose(*R, n, *C, sv != nullptr ? sv->Noses : nullptr,
                     sv != nullptr ? sv->Structures : nullptr);
            if (R->GetValidNose(n))
                mains[i][static_cast<std::size_t>(n)] = C;
        }
    }
    for (TRDRouteData* r : Routes) {
        TNoseStaRangeList& all = r->NoseRangeAll();
        all.Assign(r->GetNoseRange(0));
        const TNoseStaRangeList& right = r->GetNoseRange(1);
        for (std::int32_t i = 0; i < right.Count(); ++i)
            all.AddNoseRange(right.GetItems(i));
    }
    LinkRouteEndsOf(Routes, false, mains);
    for (TRDRouteData* r : Routes) {
        r->GetIcStaList(0).Sort();
        r->GetIcStaList(1).Sort();
    }
}

} // namespace kel
