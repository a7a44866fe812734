/*
 * Builds the slope faces and the plan outlines of slope areas from slope offset lines. RouteSource
 * collects what both steps need from the route; MakeNoriModel adds the lines of cut or fill and
 * goes through MakeNoriLineModel to SideFaces, while MakeNoriAreas feeds MakeNoriLineAreas from
 * the edge table. Both paths get their points from an offset at a station and a planned height.
 * The block index repeats in sevens, with 7t to 7t + 1 a slope and 7t + 1 to the next 7t a berm.
 */
#include "viewer/scene/NoriLineStep.h"

#include "alignment/Sorvan.h"
#include "core/values/StaList.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/Genkyou.h"
#include "viewer/earthwork/AOCalcStd.h"
#include "viewer/roadmodel/RouteBlocks.h"
#include "viewer/roadmodel/RouteNoseRanges.h"
#include "viewer/roadmodel/RouteSlopes.h"
#include "viewer/scene/PolygonMerge.h"
#include "viewer/scene/RoadModels.h"
#include "viewer/scene/RouteUnit.h"
#include "viewer/scene/SlopeStep.h"
#include "viewer/scene3d/RDMasterLists.h"
#include "viewer/slope/NoriToHei.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace kel {

namespace {

// Widens a range at both ends, so that a station off by rounding still counts as on its limit.
constexpr double kHalfTol = 0.5e-6;

TM3DPoint P3(const TPointX& p) {
    return M3DPoint(p.dX, p.dY, p.dZ);
}

// Whether both stations lie in one of the ranges (within half the station
// tolerance).
bool InOneSection(const std::vector<std::pair<double, double>>* R, double P, double C) {
    // Without ranges nothing is excluded. Both stations must fit the same range: with ranges 0 to
    // 10 and 20 to 30, stations 10 and 20 give false, so the span between them is still built.
    if (!R)
        return false;
    for (const auto& [s, e] : *R)
        if (P >= s - kHalfTol && P <= e + kHalfTol && C >= s - kHalfTol && C <= e + kHalfTol)
            return true;
    return false;
}

// A point of an offset line with the flag its row carries at that station; SideFaces uses the
// flags to recognise gaps in berms.
struct TCorner {
    TPointX P;
    std::uint8_t Flag = 0;
};

// Block B of Hei at Sta: the plan point at its offset with the planned
// height of Jsf's block B.
bool CornerAt(TTeskSYU* Syu, const TTeskHEI_BLOCK* B, TJsfData& Jsf, int Blk, double Sta, TCorner& C) {
    // On false C.P is not set, though C.Flag may already be written, so callers use the corner
    // only after true. The alignment call reports success with 0.
    double d = 0;
    if (!HeiBlockOffsetFlag(B, Sta, d, C.Flag))
        return false;
    TTeskXYD xyd{};
    if (orvSyuXYD2(Syu, Sta, d, 0, &xyd) != 0)
        return false;
    C.P = TPointX(xyd.xx, xyd.yy, Jsf.GetKeikaku(Blk, Sta, false));
    return true;
}

// One side of one model: the faces between the used blocks.
void SideFaces(bool Cut, int lr, const std::vector<double>& Stas, const TNoriLineSource& Src,
               TKel3DModel& Model) {
    const THeiData* hei = Src.Hei[lr];
    TJsfData* jsf = Src.Jsf[lr];
    if (!hei || !jsf || !Src.Syu)
        return;
    // Two working copies leave the source lines untouched: one as given, one without its flagged
    // rows. Which one is read depends on the distance between the two blocks of a face.
    THeiData plain, cleaned;
    plain.Assign(*hei);
    cleaned.Assign(*hei);
    for (int b = 0; b < cleaned.BlockCount(); ++b)
        DeleteFlaggedHeiData(cleaned.Memory(), b);
    const std::vector<int> used = NoriUsedBlocks(plain.BlockCount());
    // The open edge polyline of each used block, -1 for none. Resetting a handle ends that line,
    // and the next face on the block starts a new one, so edges do not run across a stretch
    // without faces.
    std::map<int, std::int64_t> handle;
    auto resetAll = [&] {
        for (int b : used)
            handle[b] = -1;
    };
    resetAll();
    auto open = [&](int b) {
        std::int64_t& h = handle[b];
        if (h < 0)
            h = static_cast<std::int64_t>(Model.AddPolyline(0, 0, 1).AsInt64());
        return TPolyHandle::FromInt64(static_cast<std::uint64_t>(h));
    };
    const double thr = Src.ColorSet ? (Cut ? Src.ColorSet->dSlpKiri : Src.ColorSet->dSlpMori) : 0.0;
    for (std::size_t k = 1; k < Stas.size(); ++k) {
        const double P = Stas[k - 1], C = Stas[k];
        // A span is left out only when both its stations lie in a nose range; one that merely
        // reaches into the nose is still built.
        if (Src.InNose && Src.InNose(lr, P) && Src.InNose(lr, C)) {
            resetAll();
            continue;
        }
        if (InOneSection(Src.Sections[lr], P, C)) {
            resetAll();
            continue;
        }
        for (std::size_t u = 0; u + 1 < used.size(); ++u) {
            const int b0 = used[u], b1 = used[u + 1];
            const TTeskHEI_BLOCK* B0 = plain.GetBlocks(b0);
            // Neighbouring blocks such as 0 and 1 use the lines as given. Where blocks are jumped,
            // as from 1 to 7 or from 8 to a closing 13, the outer line is read without its flagged
            // rows.
            const TTeskHEI_BLOCK* B1 = (b1 - b0 > 1 ? cleaned : plain).GetBlocks(b1);
            TCorner c[4]; // B0 at P, B1 at P, B1 at C, B0 at C
            const bool ok0 =
                CornerAt(Src.Syu, B0, *jsf, b0, P, c[0]) && CornerAt(Src.Syu, B0, *jsf, b0, C, c[3]);
            const bool ok1 =
                CornerAt(Src.Syu, B1, *jsf, b1, P, c[1]) && CornerAt(Src.Syu, B1, *jsf, b1, C, c[2]);
            // Only the line that fails at one of the stations is broken off; the other one stays
            // open for the next span.
            if (!ok0)
                handle[b0] = -1;
            if (!ok1)
                handle[b1] = -1;
            if (!ok0 || !ok1)
                continue;
            // Block 7 gives tier 2 and a slope, block 8 tier 2 and a berm, since 8 % 7 is 1.
            const bool berm = b0 % 7 == 1;
            const int tier = b0 / 7 + 1;
            std::int32_t colour = 0;
            // In the old form a berm flagged at all four corners is a gap: left out, or filled
            // with colour 1 when FillGap is set.
            if (berm && !Src.NewForm && c[0].Flag && c[1].Flag && c[2].Flag && c[3].Flag) {
                if (!Src.FillGap)
                    continue;
                colour = 1;
            } else {
                // IsSteepSlope takes the corners as two pairs, one per station, hence c[3] before
                // c[2]. Berms are not tested for steepness.
                const bool steep = !berm && IsSteepSlope(c[0].P, c[1].P, c[3].P, c[2].P, thr);
                colour = NoriFaceColor(Cut, berm, tier, steep, Src.ColorSet);
            }
            // Polylines are opened only now, when the face is certain, so a skipped span leaves no
            // empty ones. Each span adds both its ends, and an inner station therefore stands
            // twice in the line.
            const TPolyHandle h0 = open(b0), h1 = open(b1);
            Model.AddPolyPoint(h0, P3(c[0].P));
            Model.AddPolyPoint(h0, P3(c[3].P));
            Model.AddPolyPoint(h1, P3(c[1].P));
            Model.AddPolyPoint(h1, P3(c[2].P));
            // The two sides mirror each other, so the corners run the opposite way round to keep
            // the faces turned alike.
            if (lr == 1)
                Model.AddFace(std::vector<TM3DPoint>{P3(c[0].P), P3(c[1].P), P3(c[2].P), P3(c[3].P)}, colour,
                              -1);
            else
                Model.AddFace(std::vector<TM3DPoint>{P3(c[1].P), P3(c[0].P), P3(c[3].P), P3(c[2].P)}, colour,
                              -1);
        }
    }
}

// Each station is compared with the last one kept: 0, 1e-9 and 5 give 0 and 5. Without sorting, a
// repeat further down the list is kept.
std::vector<double> DistinctStations(const TStaList& L, bool Sorted) {
    std::vector<double> s;
    s.reserve(static_cast<std::size_t>(L.Count()));
    for (int i = 0; i < L.Count(); ++i)
        s.push_back(L.Items(i));
    if (Sorted)
        std::stable_sort(s.begin(), s.end());
    std::vector<double> out;
    for (double v : s)
        if (out.empty() || std::fabs(v - out.back()) >= 1e-8)
            out.push_back(v);
    return out;
}

bool InNoseOf(TRDRoute& Route, int lr, double Sta) {
    const TNoseStaRangeList& L = Route.GetNoseRange(lr);
    for (int i = 0; i < L.Count(); ++i)
        if (Sta >= L.GetItems(i).ssta() - kHalfTol && Sta <= L.GetItems(i).esta() + kHalfTol)
            return true;
    return false;
}

// The caller still has to set Hei, Jsf and FillGap. The result holds pointers into the route and a
// function that refers to it, so it must not outlive the route.
TNoriLineSource RouteSource(TRDRoute& Route) {
    TNoriLineSource src;
    src.Syu = Route.Syu();
    for (int lr = 0; lr < 2; ++lr)
        src.Sections[lr] = &Route.Nori().Sections[lr];
    src.InNose = [&Route](int lr, double Sta) { return InNoseOf(Route, lr, Sta); };
    src.NewForm = IsNewFormX();
    src.ColorSet = NoriColorSet(Route);
    src.MstGetter = Route.MstGetter();
    return src;
}

} // namespace

// Nine blocks give 0, 1, 7, 8; fourteen give 0, 1, 7, 8, 13, the last one closing the set.
std::vector<int> NoriUsedBlocks(int Count) {
    std::vector<int> used;
    for (int b = 0; b < Count; ++b)
        if (b % 7 == 0 || b % 7 == 1 || (b == Count - 1 && b % 7 == 6))
            used.push_back(b);
    return used;
}

// Both models are replaced even if a side then gets no faces. The stations are taken in the list's
// own order, without sorting.
void MakeNoriLineModel(bool Cut, const TStaList& StaList, const TNoriLineSource& Src, TNoriModelPair& Pair) {
    for (auto& m : Pair) {
        m = std::make_unique<TKel3DModel_Nori>(Src.MstGetter);
        m->SetFillGap(Src.FillGap);
        SetNoriColors(*m, Src.ColorSet, false);
    }
    const std::vector<double> stas = DistinctStations(StaList, false);
    for (int lr = 0; lr < 2; ++lr)
        SideFaces(Cut, lr, stas, Src, *Pair[static_cast<std::size_t>(lr)]);
}

// Hei is changed on the way by the optimisation and the removal of flagged rows, so callers pass a
// set they can give up.
void MakeNoriLineAreas(const std::vector<double>& Stas, int lr, const TNoriLineSource& Src, THeiData& Hei,
                       TJsfData& Jsf, TPolylineList& Areas, TMakePolyline& Edge) {
    if (!Src.Syu)
        return;
    Hei.BlockOptimization(false);
    int prev = 0;
    // The blocks are paired as 1 with 0, 7 with 1, 8 with 7 and so on; a closing block with index
    // mod 7 of 6 is not used here.
    for (int l = 1; l < Hei.BlockCount(); ++l) {
        if (l % 7 != 0 && l % 7 != 1)
            continue;
        if (l % 7 == 0)
            DeleteFlaggedHeiData(Hei.Memory(), l);
        TTeskHEI_BLOCK* B = Hei.GetBlocks(l);
        const TTeskHEI_BLOCK* Bp = Hei.GetBlocks(prev);
        // Each row of the line gets an outline of its own, made from the stations in its range
        // that lie outside the nose.
        for (int it = 0; it < B->NN; ++it) {
            const TTeskHEI_DATA& d = B->DATA[it];
            TMakePolyline own, back;
            for (double s : Stas) {
                if (s < d.lsta1 - kHalfTol || s > d.lsta2 + kHalfTol)
                    continue;
                if (Src.InNose && Src.InNose(lr, s))
                    continue;
                TTeskXYD xyd{};
                if (orvSyuXYD2(Src.Syu, s, HeiDataCalcD(d, s), 0, &xyd) != 0)
                    continue;
                const TPointX p(xyd.xx, xyd.yy, Jsf.GetKeikaku(l, s, false));
                own.Points().push_back(p);
                TCorner c;
                // Where the inner line has no point, the outer one is used again, so the outline
                // narrows to nothing there instead of losing a station.
                back.Points().push_back(CornerAt(Src.Syu, Bp, Jsf, prev, s, c) ? c.P : p);
            }
            if (l == 1)
                Edge.Points().insert(Edge.Points().end(), back.Points().begin(), back.Points().end());
            TMakePolyline outline;
            outline.Points() = own.Points();
            // Out along this line and back along the inner one makes a ring. The left side is then
            // reversed, so that both sides turn the same way.
            outline.Points().insert(outline.Points().end(), back.Points().rbegin(), back.Points().rend());
            if (lr == 0)
                std::reverse(outline.Points().begin(), outline.Points().end());
            if (outline.Count() > 2)
                MergePolygon(Areas, outline);
        }
        prev = l;
    }
}

void MakeNoriModel(TRDRoute& Route, bool Cut, int Area, const TStaList& StaList) {
    if (Area < 0 || Route.Nori().Empty())
        return;
    TNoriLineSource src = RouteSource(Route);
    for (int lr = 0; lr < 2; ++lr) {
        src.Hei[lr] = Cut ? Route.GetNoriHei_Kiri(lr) : Route.GetNoriHei_Mori(lr);
        src.Jsf[lr] = Cut ? Route.GetNoriJsf_Kiri(lr) : Route.GetNoriJsf_Mori(lr);
    }
    // The gaps are filled when some ground section of the build range has
    // ground points.
    const double lo = std::max(Route.ssta(), Route.FPlotSSta), hi = std::min(Route.esta(), Route.FPlotESta);
    TGenkyou& G = Route.Gen();
    // The search ends at the first section that qualifies.
    for (int i = 0; i < G.Count() && !src.FillGap; ++i) {
        const TGenKyou_Data& g = G[i];
        src.FillGap =
            g.statype() >= 0 && g.sta() > lo - kHalfTol && g.sta() < hi + kHalfTol && g.Data(0).Count() > 0;
    }
    TNoriModelAry& a = Cut ? Route.NoriModel_Kiri : Route.NoriModel_Mori;
    // The array only grows, so the models of other areas are kept.
    if (static_cast<int>(a.size()) <= Area)
        a.resize(static_cast<std::size_t>(Area) + 1);
    MakeNoriLineModel(Cut, StaList, src, a[static_cast<std::size_t>(Area)]);
}

// The stations are sorted here because each outline has to run steadily along the line. Results
// are added to the route's NoriAreas and NoriEdge3x, which this step does not empty first.
void MakeNoriAreas(TRDRoute& Route, const TStaList& StaList) {
    if (Route.Nori().Empty())
        return;
    const TNoriLineSource src = RouteSource(Route);
    const std::vector<double> stas = DistinctStations(StaList, true);
    TRDNoriEdgeTbl tbl;
    Route.FillNoriEdgeTbl(tbl);
    for (int km = 0; km < 2; ++km)
        for (int lr = 0; lr < 2; ++lr) {
            const TRDNoriEdgeItem& item = tbl.GetItems(km, lr);
            THeiData hei;
            TJsfData jsf;
            // The table is read for both values of km and both sides; an item without data is
            // passed over.
            if (!item.GetData(&hei, &jsf))
                continue;
            MakeNoriLineAreas(stas, lr, src, hei, jsf, Route.NoriAreas, Route.NoriEdge3x);
        }
}

} // namespace kel
