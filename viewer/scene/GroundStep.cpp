/*
 * Turns a route's existing-ground cross-sections into the points and mesh lines of two ground
 * models. MakeGen creates the models and hands over to TGenBuilder, whose Run picks the sections
 * in range, fixes limits and toes for them all and only then builds, because a strip also reads
 * its neighbours' toes. Sections without toes are meshed one to the next in the left model;
 * stretches with toes go to the model of their side as segments that also carry points of the
 * road's slopes. Preparing a section can insert points into the route's own ground data.
 */
#include "viewer/scene/GroundStep.h"

#include "viewer/slope/SlopeServices.h"

#include "viewer/scene/RouteUnit.h"
#include "viewer/scene/SurfaceStep.h"

#include "viewer/roadmodel/RDRouteData.h"

#include "alignment/Sorvan.h"
#include "core/records/TeskOfk.h"
#include "core/values/StaList.h"
#include "core/values/ToleranceMath.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/Genkyou.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kel {

// The first gathered point within 1e-8 of (X, Y) takes the new one in, plain points included. On
// equal heights the later attribute wins: a ground point at 12.0 with attribute 0, followed by a
// toe at the same place and height with attribute 1, ends as one point with attribute 1.
void TGenSegment::AddUnique(double X, double Y, double Z, std::int32_t Attr) {
    for (TPoint& p : FPoints) {
        const double dx = p.X - X, dy = p.Y - Y;
        if (dx * dx + dy * dy < 1e-16) {
            if (Z >= p.Z) {
                p.Z = Z;
                p.Attr = Attr;
            }
            return;
        }
    }
    FPoints.push_back({X, Y, Z, Attr});
}

void TGenSegment::Flush(TKel3DModel& Model) {
    for (const TPoint& p : FPoints)
        Model.AddPoint(p.X, p.Y, p.Z, p.Attr);
    FPoints.clear();
}

std::int32_t FindToeSegment(const TGenKyou_Data& Gen, double Offset, double Height) {
    return FindGroundSegment(Gen, Offset, Height);
}

namespace {

constexpr double kHalfTol = 0.5e-6;

// Pairs are left then right, and limits and toes are signed offsets from the alignment. SlopeLines
// and OuterSlopePoints copy one and replace X, Y, Sn and Cs just to use PlanAt at another station.
struct TSelected {
    int Gen = 0;
    bool InNose = false;
    int Area = 0;
    double Sta = 0, X = 0, Y = 0, Dir = 0, Sn = 0, Cs = 1;
    double Limit[2] = {0, 0};
    TSlopeToe Toe[2];
    double LX[2] = {0, 0}, LY[2] = {0, 0}; // plan points at the limits
    bool HasToe(int s) const { return Toe[s].Seg >= 0; }
    void PlanAt(double Offset, double& px, double& py) const {
        // Offsets are positive to the right of the alignment.
        StaOffsetToXYSCSide(true, X, Y, Sn, Cs, 0, Offset, px, py);
    }
};

bool InNoseRange(TRDRouteData& Route, double Sta) {
    for (int lr = 0; lr < 2; ++lr) {
        const TNoseStaRangeList& L = Route.GetNoseRange(lr);
        for (int i = 0; i < L.Count(); ++i)
            if (Sta >= L.GetItems(i).ssta() - kHalfTol && Sta <= L.GetItems(i).esta() + kHalfTol)
                return true;
    }
    return false;
}

// Index of the last area that starts at or before Sta, relying on ascending starts: with starts 0,
// 100 and 250, station 120 gives 1. Without a block it is 0.
int AreaOfSta(const TRDRouteData& Route, double Sta) {
    const TTeskOFK_BLOCK* b = Route.CurOfkBlock();
    int a = 0;
    if (b)
        for (int i = 0; i < b->nn; ++i)
            if (b->AREA[i].sta <= Sta)
                a = i;
    return a;
}

// Byte 39 of the item's comment serves as flags for SlopeLines: bits 0 and 1 mark the item's first
// and second end, bits 4 and 5 the extra points at those ends.
std::uint8_t ItemFlag(const TTeskHEI_DATA& d) {
    return static_cast<std::uint8_t>(d.comment[39]);
}

class TGenBuilder {
public:
    TGenBuilder(TRDRouteData& R, std::array<std::unique_ptr<TKel3DModel_Gen>, 2>& M, const double (&L)[2],
                const TGenStepSource& S)
        : Route(R), Models(M), Limit{L[0], L[1]}, Src(S) {}
    void Run(int AreaCount);

private:
    void Select();
    void Prepare(TSelected& c);
    void GroundPoints(const TSelected& c, int from, int to, TGenSegment& seg) const;
    void FlatRun(int r0, int r1);
    void SlopeSide(int s);
    void SlopeLines(int s, double a, double b, TGenSegment& seg) const;
    void OuterSlopePoints(int s, const TSelected& first, const TSelected& last, TGenSegment& seg) const;
    int CurBlock(int s) const { return Models[static_cast<std::size_t>(s)]->BreakCount() - 1; }
    // The mesh line names the same segment twice, unlike FlatRun's, which ties a segment to the
    // one before. CurBlock must be read before DataBreak moves on.
    void EndSegment(int s, TGenSegment& seg) {
        TKel3DModel_Gen& m = *Models[static_cast<std::size_t>(s)];
        seg.Flush(m);
        m.AddMeshLine(CurBlock(s), CurBlock(s));
        m.DataBreak();
    }
    bool Candidate(int gen, int lr, TSlopeToe& toe) const;
    void MakeTrimLines(int AreaCount);
    void TrimLimits(TSelected& c) const;
    TMakePolyline Trim[2];

    TRDRouteData& Route;
    std::array<std::unique_ptr<TKel3DModel_Gen>, 2>& Models;
    double Limit[2];
    const TGenStepSource& Src;
    std::vector<TSelected> Sel;
    bool Densified = false;
};

// The plan polylines of the outer slope edges through the areas' stations.
void TGenBuilder::MakeTrimLines(int AreaCount) {
    for (int lr = 0; lr < 2; ++lr) {
        THeiData* edge = Route.GetNoriEdge(lr);
        if (!edge || edge->BlockCount() == 0 || !Src.StaList)
            continue;
        // The areas share one polyline per side, so the end of one area is joined straight to the
        // start of the next.
        for (int a = 0; a < AreaCount; ++a) {
            const TStaList* L = Src.StaList(a);
            if (!L)
                continue;
            for (int i = 0; i < L->Count(); ++i) {
                double o = 0;
                HeiBlockOffset(edge->GetBlocks(0), (*L)[i], o);
                TTeskXYD xyd{};
                if (orvSyuXYD1(Route.Syu(), nullptr, (*L)[i], &xyd) != 0)
                    continue;
                double x = 0, y = 0;
                StaOffsetToXYSCSide(true, xyd.xc, xyd.yc, std::sin(xyd.sc), std::cos(xyd.sc), 0, o, x, y);
                Trim[lr].Points().push_back(TPointX{x, y, 0});
            }
        }
    }
}

// Other areas' slope edges crossing the section line pull its limits in.
void TGenBuilder::TrimLimits(TSelected& c) const {
    double edge[2] = {0, 0};
    for (int lr = 0; lr < 2; ++lr) {
        THeiData* e = Route.GetNoriEdge(lr);
        if (e && e->BlockCount() > 0)
            HeiBlockOffset(e->GetBlocks(0), c.Sta, edge[lr]);
    }
    // The band between the section's own slope edges. Crossings inside it are ignored, or the
    // section's own edge would cut its ground off.
    const double lo = std::min(edge[0], edge[1]) - 1e-6, hi = std::max(edge[0], edge[1]) + 1e-6;
    double ax = 0, ay = 0, bx = 0, by = 0;
    c.PlanAt(c.Limit[0], ax, ay);
    c.PlanAt(c.Limit[1], bx, by);
    // The limits before trimming: t runs along the untrimmed section line, so it must be turned
    // into an offset with these and not with c.Limit, which shrinks inside the loop.
    const double L0 = c.Limit[0], L1 = c.Limit[1];
    for (const TMakePolyline& line : Trim) {
        const auto& P = line.Points();
        for (std::size_t k = 0; k + 1 < P.size(); ++k) {
            const double ex = bx - ax, ey = by - ay, fx = P[k + 1].dX - P[k].dX, fy = P[k + 1].dY - P[k].dY;
            const double den = ex * fy - ey * fx;
            if (std::fabs(den) < 1e-12)
                continue;
            const double gx = P[k].dX - ax, gy = P[k].dY - ay;
            const double t = (gx * fy - gy * fx) / den, u = (gx * ey - gy * ex) / den;
            if (t < 0 || t > 1 || u < 0 || u > 1)
                continue;
            // With limits -20 and 30, t = 0.9 gives offset 25; if the own edge lies at 10, the
            // right limit drops from 30 to 25. A limit moves only towards the alignment, so the
            // nearest crossing decides, whatever the order of the lines.
            const double o = L0 + t * (L1 - L0);
            if (std::fabs(o) < 1e-8 || (o >= lo && o <= hi))
                continue;
            if (o >= 0 && o < c.Limit[1])
                c.Limit[1] = o;
            else if (o < 0 && o > c.Limit[0])
                c.Limit[0] = o;
        }
    }
}

// True does not yet mean a toe: in the default search Seg is -1 when no ground segment holds the
// point, and HasToe is then false. Slope heads are matched to ground sections by index.
bool TGenBuilder::Candidate(int gen, int lr, TSlopeToe& toe) const {
    if (Src.ToeCandidate)
        return Src.ToeCandidate(gen, lr, toe);
    const auto& heads = Route.Nori().Heads;
    if (gen < 0 || gen >= static_cast<int>(heads.size()) ||
        !heads[static_cast<std::size_t>(gen)].HasSlope[lr])
        return false;
    const TGenKyou_Data& g = Route.Gen()[gen];
    toe.Offset = heads[static_cast<std::size_t>(gen)].EdgeOffset[lr];
    toe.Height = g.Data(0).HyoukouAt(toe.Offset + g.Hanare());
    toe.Seg = FindToeSegment(g, toe.Offset, toe.Height);
    toe.Attr = 1;
    return true;
}

void TGenBuilder::Select() {
    TGenkyou& G = Route.Gen();
    const double ssta = Route.ssta(), esta = Route.esta();
    for (int i = 0; i < G.Count(); ++i) {
        const TGenKyou_Data& g = G[i];
        const double s = g.sta();
        if (g.statype() < 0)
            continue;
        if (!(s > ssta - kHalfTol && s < esta + kHalfTol))
            continue;
        if (!(s > Route.FPlotSSta - kHalfTol && s < Route.FPlotESta + kHalfTol))
            continue;
        TSelected c;
        c.Gen = i;
        c.Sta = s;
        c.InNose = InNoseRange(Route, s);
        c.Area = AreaOfSta(Route, s);
        Sel.push_back(c);
    }
}

// The order matters: PlanAt, which trimming uses, needs the alignment point, and the limit points
// must be inserted before the toes are looked up, since a toe's Seg is an index into the section's
// points.
void TGenBuilder::Prepare(TSelected& c) {
    TGenKyou_Data& g = Route.Gen()[c.Gen];
    const auto& heads = Route.Nori().Heads;
    const TRDNoriHead* head =
        c.Gen < static_cast<int>(heads.size()) ? &heads[static_cast<std::size_t>(c.Gen)] : nullptr;
    const double base[2] = {head ? head->EdgeOffset[0] : 0.0, head ? head->EdgeOffset[1] : 0.0};
    // Limits run outward from the slope edges: edges at -8 and 9 with distances of 20 give -28 and
    // 29. Without a slope head both edges count as 0.
    c.Limit[0] = base[0] - Limit[0];
    c.Limit[1] = base[1] + Limit[1];
    TTeskXYD xyd{};
    if (orvSyuXYD1(Route.Syu(), nullptr, c.Sta, &xyd) != 0)
        throw EKelError("orvSyuXYD1");
    c.X = xyd.xc;
    c.Y = xyd.yc;
    c.Dir = xyd.sc;
    c.Sn = std::sin(xyd.sc);
    c.Cs = std::cos(xyd.sc);
    if (Route.FIsTrimGen)
        TrimLimits(c);
    bool inserted = false;
    if (Limit[0] > 0.005)
        inserted = g.InsPoint_Gen(c.Limit[0]) || inserted;
    if (Limit[1] > 0.005)
        inserted = g.InsPoint_Gen(c.Limit[1]) || inserted;
    // Densified once, before the first toes are looked for: a second run
    // adds nothing to sections already dense.
    if (inserted && !Densified) {
        DensifyGenkyou(Route.Gen());
        Densified = true;
    }
    for (int lr = 0; lr < 2; ++lr) {
        c.Toe[lr] = TSlopeToe{};
        // Filled aside and copied only on success, so a candidate that writes part of it and
        // returns false leaves the side without a toe.
        TSlopeToe toe;
        if (Candidate(c.Gen, lr, toe))
            c.Toe[lr] = toe;
        c.PlanAt(c.Limit[lr], c.LX[lr], c.LY[lr]);
    }
}

// Ground points with index in [from, to] of section c that lie between its limits.
void TGenBuilder::GroundPoints(const TSelected& c, int from, int to, TGenSegment& seg) const {
    const TGenKyou_Data& g = Route.Gen()[c.Gen];
    const TGenkyou_Ore& line = g.Data(0);
    to = std::min(to, line.Count() - 1);
    for (int k = std::max(from, 0); k <= to; ++k) {
        const double o = line[k].Hanare - g.Hanare();
        if (o < c.Limit[0] || o > c.Limit[1])
            continue;
        double x = 0, y = 0;
        c.PlanAt(o, x, y);
        seg.AddUnique(x, y, line[k].Hyoukou, 0);
    }
}

// Builds strips from the toeless sections r0 to r1 of Sel. A section without ground points splits
// the run, and each part needs two sections of its own before a neighbour is taken in.
void TGenBuilder::FlatRun(int r0, int r1) {
    const auto hasPoints = [&](int i) {
        return Route.Gen()[Sel[static_cast<std::size_t>(i)].Gen].Data(0).Count() > 0;
    };
    TKel3DModel_Gen& m = *Models[0];
    int i = r0;
    while (i <= r1) {
        if (!hasPoints(i)) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 <= r1 && hasPoints(j + 1))
            ++j;
        if (j - i + 1 >= 2) {
            int a = i, b = j;
            if (a == r0 && a > 1)
                --a;
            // The section after the run joins in, so the strip reaches the one where slopes begin,
            // or the last one, which Run never puts in a run: of six toeless sections Run passes 0
            // to 4 and this adds 5.
            if (b == r1 && b + 1 < static_cast<int>(Sel.size()))
                ++b;
            for (int k = a; k <= b; ++k) {
                TGenSegment seg;
                GroundPoints(Sel[static_cast<std::size_t>(k)], 0, 1 << 30, seg);
                seg.Flush(m);
                if (k > a)
                    m.AddMeshLine(CurBlock(0) - 1, CurBlock(0));
                m.DataBreak();
            }
        }
        i = j + 1;
    }
}

// Adds the flagged ends of the slope lines between stations a and b, for cut and fill alike.
// Blocks are taken seven apart: 1, 8 and 15 give t = 0, 1 and 2.
void TGenBuilder::SlopeLines(int s, double a, double b, TGenSegment& seg) const {
    const THeiData* heis[2] = {Route.GetNoriHei_Kiri(s), Route.GetNoriHei_Mori(s)};
    TJsfData* jsfs[2] = {Route.GetNoriJsf_Kiri(s), Route.GetNoriJsf_Mori(s)};
    const TSelected& ref = Sel.front();
    for (int q = 0; q < 2; ++q) {
        THeiData* hei = const_cast<THeiData*>(heis[q]);
        TJsfData* jsf = jsfs[q];
        if (!hei || !jsf)
            continue;
        for (int blk = 1; blk < hei->BlockCount(); blk += 7) {
            const int t = blk / 7;
            TTeskHEI_BLOCK* B = hei->GetBlocks(blk);
            for (int it = 0; it < B->NN; ++it) {
                const TTeskHEI_DATA& d = B->DATA[it];
                const std::uint8_t f = ItemFlag(d);
                const double stas[2] = {d.lsta1, d.lsta2}, offs[2] = {d.d1, d.d2};
                for (int e = 0; e < 2; ++e) {
                    const double sta = stas[e];
                    if (sta < a - kHalfTol || sta > b + kHalfTol)
                        continue;
                    const bool bit = (f >> e) & 1, extra = (f >> (4 + e)) & 1;
                    TTeskXYD xyd{};
                    if (orvSyuXYD1(Route.Syu(), nullptr, sta, &xyd) != 0)
                        continue;
                    TSelected at = ref;
                    at.X = xyd.xc, at.Y = xyd.yc, at.Sn = std::sin(xyd.sc), at.Cs = std::cos(xyd.sc);
                    const auto add = [&](int blockIdx, double o, std::int32_t attr) {
                        double x = 0, y = 0;
                        at.PlanAt(o, x, y);
                        seg.AddPlain(x, y, jsf->GetKeikaku(blockIdx, sta, false), attr);
                    };
                    // A flagged end gives its own point with attribute 0 and, when t is above 0,
                    // the point seven blocks before at the same station with attribute t: for
                    // block 8 that is block 1, attribute 1.
                    const auto pair = [&] {
                        add(blk, offs[e], 0);
                        if (t > 0) {
                            double o = 0;
                            HeiBlockOffset(hei->GetBlocks(blk - 7), sta, o);
                            add(blk - 7, o, t);
                        }
                    };
                    // Both settings add the flagged pairs; without NewFormX the ends flagged by
                    // bits 4 and 5 come in as single points too.
                    if (Src.NewFormX) {
                        if (bit)
                            pair();
                    } else {
                        if (bit)
                            pair();
                        if (extra)
                            add(blk, offs[e], 0);
                    }
                }
            }
        }
    }
}

void TGenBuilder::OuterSlopePoints(int s, const TSelected& first, const TSelected& last,
                                   TGenSegment& seg) const {
    if (!Src.StaList)
        return;
    const THeiData* heis[2] = {Route.GetNoriHei_Kiri(s), Route.GetNoriHei_Mori(s)};
    TJsfData* jsfs[2] = {Route.GetNoriJsf_Kiri(s), Route.GetNoriJsf_Mori(s)};
    for (int area = first.Area; area <= last.Area; ++area) {
        const TStaList* L = Src.StaList(area);
        if (!L)
            continue;
        for (int i = 0; i < L->Count(); ++i) {
            const double sta = (*L)[i];
            if (!(sta > first.Sta + 1e-6 && sta < last.Sta - 1e-6))
                continue;
            TTeskXYD xyd{};
            if (orvSyuXYD1(Route.Syu(), nullptr, sta, &xyd) != 0)
                continue;
            TSelected at = first;
            at.X = xyd.xc, at.Y = xyd.yc, at.Sn = std::sin(xyd.sc), at.Cs = std::cos(xyd.sc);
            for (int q = 0; q < 2; ++q) {
                THeiData* hei = const_cast<THeiData*>(heis[q]);
                if (!hei || !jsfs[q])
                    continue;
                // Searches from the outside in, only at blocks whose number modulo 7 is 0 or 1,
                // and stops at the first with an offset here. With 16 blocks the order is 15, 14,
                // 8, 7, 1, 0, and the attributes are 3, 3, 2, 2, 1, 1.
                for (int blk = hei->BlockCount() - 1; blk >= 0; --blk) {
                    if (blk % 7 > 1)
                        continue;
                    double o = 0;
                    if (!HeiBlockOffset(hei->GetBlocks(blk), sta, o))
                        continue;
                    double x = 0, y = 0;
                    at.PlanAt(o, x, y);
                    seg.AddUnique(x, y, jsfs[q]->GetKeikaku(blk, sta, false), blk / 7 + 1);
                    break;
                }
            }
        }
    }
}

void TGenBuilder::SlopeSide(int s) {
    const int n = static_cast<int>(Sel.size());
    const auto lineOf = [&](int i) {
        const TSelected& c = Sel[static_cast<std::size_t>(i)];
        return TFloatLine{c.X, c.Y, c.LX[s], c.LY[s]};
    };
    int c = 0;
    while (c <= n - 2) {
        if (!Sel[static_cast<std::size_t>(c)].HasToe(s)) {
            ++c;
            continue;
        }
        if (!Sel[static_cast<std::size_t>(c + 1)].HasToe(s)) {
            c += 2;
            continue;
        }
        // The run starts as a pair and grows while the next section has a toe and FloatLinesCross
        // holds for its line and the one before; the whole run then becomes a single segment.
        int last = c + 1;
        while (last + 1 < n && Sel[static_cast<std::size_t>(last + 1)].HasToe(s) &&
               FloatLinesCross(lineOf(last + 1), lineOf(last)))
            ++last;
        int a = c, b = last;
        const auto nose = [&](int i) { return Sel[static_cast<std::size_t>(i)].InNose; };
        // Stretches inside a nose range are left out, but one nose section stays at each end so
        // the strip still reaches the nose: flags 1 1 0 0 1 1 from a = 0 leave sections 1 to 4.
        // Two nose sections alone give an empty segment.
        if (b - a + 1 == 2 && nose(a) && nose(b)) {
            b = a - 1;
        } else {
            while (b - a + 1 >= 2 && nose(a) && nose(a + 1))
                ++a;
            while (b - a + 1 >= 2 && nose(b) && nose(b - 1))
                --b;
        }
        TGenSegment seg;
        if (b - a + 1 >= 2) {
            for (int i = a; i <= b; ++i) {
                const TSelected& sc = Sel[static_cast<std::size_t>(i)];
                const TSlopeToe& toe = sc.Toe[s];
                const bool toeIn = toe.Offset >= sc.Limit[0] && toe.Offset <= sc.Limit[1];
                double x = 0, y = 0;
                sc.PlanAt(toe.Offset, x, y);
                // Toe segment k lies between points k and k + 1. On the left the ground runs from
                // the first point to k and ends at the toe; on the right it starts at the toe and
                // goes on from k + 1.
                if (s == 0) {
                    GroundPoints(sc, 0, toe.Seg, seg);
                    if (toeIn)
                        seg.AddUnique(x, y, toe.Height, toe.Attr);
                } else {
                    if (toeIn)
                        seg.AddUnique(x, y, toe.Height, toe.Attr);
                    GroundPoints(sc, toe.Seg + 1, 1 << 30, seg);
                }
            }
            // Plain points go in first: OuterSlopePoints merges with what is already gathered,
            // whereas AddPlain would put a second point on the same spot.
            SlopeLines(s, Sel[static_cast<std::size_t>(a)].Sta, Sel[static_cast<std::size_t>(b)].Sta, seg);
            OuterSlopePoints(s, Sel[static_cast<std::size_t>(a)], Sel[static_cast<std::size_t>(b)], seg);
        }
        EndSegment(s, seg);
        // The next run starts at this one's last section, so neighbouring segments share it. As
        // last is at least c + 1, the loop moves on.
        c = last;
    }
}

// The trim lines must exist before Prepare, which cuts the limits with them. A toeless run needs
// two sections ahead of the one that closes it; a shorter one gets no flat strip.
void TGenBuilder::Run(int AreaCount) {
    Select();
    if (Sel.empty())
        return;
    if (Route.FIsTrimGen)
        MakeTrimLines(AreaCount);
    for (TSelected& c : Sel)
        Prepare(c);
    // Sections without slopes on either side, into the left model; a run
    // still open after the last but one section is built as well.
    const int n = static_cast<int>(Sel.size());
    int r0 = -1;
    for (int i = 0; i <= n - 2; ++i) {
        const TSelected& c = Sel[static_cast<std::size_t>(i)];
        if (!c.HasToe(0) && !c.HasToe(1)) {
            if (r0 < 0)
                r0 = i;
            continue;
        }
        if (r0 >= 0 && i - r0 >= 2)
            FlatRun(r0, i - 1);
        r0 = -1;
    }
    if (r0 >= 0 && n - 1 - r0 >= 2)
        FlatRun(r0, n - 2);
    SlopeSide(0);
    SlopeSide(1);
}

} // namespace

void DensifyGenkyou(TGenkyou& Gen) {
    for (std::int32_t i = 0; i < Gen.Count(); ++i) {
        TGenKyou_Data& g = Gen.Getdata(i);
        std::vector<TM4_OP3_OreData>& pts = g.Data(0).Points();
        if (g.statype() < 0 || pts.size() < 2)
            continue;
        const double h = g.Hanare();
        // Taken before any point is inserted, as pts is the section's live list. Offsets from -12
        // to 11 gain points at -10, -5, 0, 5 and 10; a line starting exactly at -10 gains its
        // first at -5.
        const double first = pts.front().Hanare - h, last = pts.back().Hanare - h;
        const double lo = std::min(first, last), hi = std::max(first, last);
        // Multiples of 5 m strictly inside; InsPoint_Gen skips offsets already there.
        for (double k = std::floor(lo / 5) + 1; k * 5 < hi; ++k)
            g.InsPoint_Gen(k * 5);
        // Each point is compared with its already moved predecessor, so three points at 4.0 become
        // 4.0, 4.000001 and 4.000002. A vertical step thus keeps both heights, as points 1e-6
        // apart are too far from each other for AddUnique to merge.
        for (std::size_t j = 1; j < pts.size(); ++j)
            if (std::fabs(pts[j].Hanare - pts[j - 1].Hanare) < 1e-5)
                pts[j].Hanare = pts[j - 1].Hanare + 1e-6;
    }
}

void MakeGen(TRDRouteData& Route, std::array<std::unique_ptr<TKel3DModel_Gen>, 2>& Models,
             const double (&Limit)[2], int AreaCount, const TRDGetMstProc& MstGetter,
             const TGenStepSource& Source) {
    // A route without an alignment also ends here, before the loop below replaces the models, so
    // the old ones stay.
    if (Route.Gen().Count() <= 1 || !Route.Syu())
        return;
    for (auto& m : Models) {
        m = std::make_unique<TKel3DModel_Gen>(MstGetter);
        std::uint32_t color = 0;
        if (ColorSetEntry(m->RDMST(), Route.FColorIdx, "横断現況", color))
            m->SetBaseTColor(0, color);
    }
    TGenBuilder b(Route, Models, Limit, Source);
    b.Run(AreaCount);
}

} // namespace kel
