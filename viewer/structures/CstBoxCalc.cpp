/*
 * Turns a route, the roads crossing it and the stored culvert stations into culvert geometry in
 * plan and height. InitCommon first collects the crossings into one list sorted by station;
 * BoxCalc then makes one TCSTBoxCalcData per culvert, which picks its crossings from that list by
 * pointer and writes direction, end points and end angles back into the box record. Calc3dModel
 * and Make2dPlotStruct build on what CalcCommon left there, so it has to run before them.
 * MakeAutoData and CESAutoSetBox propose culverts from the same crossing list, so they need
 * InitCommon or BoxCalc beforehand.
 */
#include "viewer/structures/CstBoxCalc.h"

#include "core/values/StaText.h"

#include "alignment/Sorvan.h"
#include "core/values/StaText.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/OfkHeiList.h"
#include "platform/mathul/Mathul.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/TeskAraCache.h"
#include "viewer/structures/CesData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;
// Angles are folded into 0 to 180 degrees before they meet these limits, which shut out nearly
// parallel roads: a skewed end would stretch without bound as its angle nears 0 or 180.
constexpr double kMinCross = 0.2617993877991494; // 15 degrees
constexpr double kMaxCross = 2.8797932657906435; // 165 degrees

TPointX Moved(double x, double y, double dir, double u) {
    double ox = 0, oy = 0;
    nubXY2Gbld(2, x, y, dir, u, 0, &ox, &oy);
    return TPointX{ox, oy, 0};
}

// Leaves h untouched on failure; RouteHeight relies on this to return 0 for a route without a
// usable profile.
bool ProfileHeight(TTeskSYU* syu, TTeskJSF_BLOCK* jsf, double sta, double& h) {
    double gh = 0, ph = 0, g = 0;
    if (!syu || !jsf || orvSyuXYD3(syu, jsf, sta, &gh, &ph, &g) != 0)
        return false;
    h = ph;
    return true;
}

} // namespace

// The cache is skipped in its owner's list so that it is not entered twice. Its place at index 0
// matters, since Route() and MakeInterList take the first record as the culverts' route.
std::vector<TCstBoxRoute> CstBoxRoutesOf(TTeskAraCache& A) {
    std::vector<TCstBoxRoute> r;
    r.push_back({A.CacheID(), A.GetIsVisible(), A.GetSyuData(), A.PJsfBlock(), A.POfkBlock()});
    if (TTeskAraCacheList* list = A.Owner())
        for (int i = 0; i < list->Count(); ++i) {
            TTeskAraCache* c = list->GetItems(i);
            if (c && c != &A)
                r.push_back(
                    {c->CacheID(), c->GetIsVisible(), c->GetSyuData(), c->PJsfBlock(), c->POfkBlock()});
        }
    return r;
}

// The calculator ------------------------------------------------------------------

const TCstBoxRoute* TCSTBoxCalc::RouteOf(std::int32_t ID) const {
    for (const TCstBoxRoute& r : FRoutes)
        if (r.ID == ID)
            return &r;
    return nullptr;
}

void TCSTBoxCalc::MakeInterList() {
    FIntsct.clear();
    if (FRoutes.empty() || !FRoutes[0].Syu)
        return;
    TTeskSYU* syuA = FRoutes[0].Syu;
    for (std::size_t k = 1; k < FRoutes.size(); ++k) {
        const TCstBoxRoute& B = FRoutes[k];
        if (B.ID == FRoutes[0].ID || !B.Visible || !B.Syu)
            continue;
        auto cross = [&](TTeskHEI_BLOCK* blk, int lr) {
            // At least one slot, so that the result arrays are never empty; n goes in as their
            // capacity and comes back as the number of crossings found.
            const std::uint64_t room =
                std::max<std::uint64_t>(sorvan::InterRoom(syuA, nullptr, B.Syu, blk), 1);
            std::vector<double> sa(static_cast<std::size_t>(room)), sb(static_cast<std::size_t>(room));
            double ra[2] = {0, 0}, rb[2] = {0, 0};
            std::int32_t n = static_cast<std::int32_t>(room);
            if (orvInter(syuA, nullptr, ra, B.Syu, blk, rb, &n, sa.data(), sb.data()) != 0)
                return;
            n = std::clamp<std::int32_t>(n, 0, static_cast<std::int32_t>(room));
            for (int i = 0; i < n; ++i) {
                TCBIntsctData d;
                d.ASta = sa[static_cast<std::size_t>(i)];
                d.ID = B.ID;
                d.lr = lr;
                if (orvSyuXYD1(syuA, nullptr, d.ASta, &d.AXydBox) != 0 ||
                    orvSyuXYD1(B.Syu, blk, sb[static_cast<std::size_t>(i)], &d.AXydMain) != 0)
                    continue;
                // Directions a half turn apart count as the same line, so a negative difference is
                // raised by 180 degrees: -40 becomes 140 and is kept, while -10 becomes 170 and is
                // dropped.
                double a = nubNormShiftRadd(d.AXydMain.ss - d.AXydBox.ss);
                if (a < 0)
                    a += kPi;
                if (a >= kMinCross && a <= kMaxCross)
                    FIntsct.push_back(d);
            }
        };
        cross(nullptr, -1);
        if (B.Ofk) {
            THeiList lines;
            MakeOfkHeiList(B.Syu, B.Ofk, lines);
            for (int lr = 0; lr < 2; ++lr)
                for (int a = 0; a < lines.Count(); ++a) {
                    THeiData& L = lines.GetHeiData(a);
                    if (L.BlockCount() > 0)
                        cross(L.GetBlocks(lr == 0 ? 0 : L.BlockCount() - 1), lr);
                }
        }
    }
    // ClampRange keeps this order, so the first and last crossing of a culvert are those nearest
    // its start and end. At equal stations the centre line (-1) comes before the edges.
    std::stable_sort(FIntsct.begin(), FIntsct.end(), [](const TCBIntsctData& a, const TCBIntsctData& b) {
        return a.ASta < b.ASta || (a.ASta == b.ASta && a.lr < b.lr);
    });
}

bool TCSTBoxCalc::InitCommon(const std::vector<TCstBoxRoute>& ARoutes, TCESData* ACESData) {
    // The old culverts go first because they hold pointers into FIntsct, which MakeInterList
    // empties and refills.
    FList.clear();
    FRoutes = ARoutes;
    MakeInterList();
    FCESData = ACESData;
    return ACESData && ACESData->BoxCount() > 0;
}

bool TCSTBoxCalc::BoxCalc(const std::vector<TCstBoxRoute>& ARoutes, TCESData* ACESData) {
    if (!InitCommon(ARoutes, ACESData))
        return false;
    for (int i = 0; i < ACESData->BoxCount(); ++i) {
        FList.push_back(std::make_unique<TCSTBoxCalcData>(*this, ACESData->BoxList().GetItems(i), i));
        FList.back()->CalcCommon();
    }
    return true;
}

void TCSTBoxCalc::Make2dPlotStruct(TPolylineList& APoly) const {
    for (const auto& d : FList)
        d->Make2dPlotStruct(APoly.Items(APoly.Add()));
}

void TCSTBoxCalc::CalcInitSize(TCEBoxData& ABoxData) {
    TCSTBoxCalcData d(*this, ABoxData, -1);
    double th1, th2;
    d.CalcInitSize(th1, th2);
    double wl = 0, wr = 0;
    // Without a usable width both sides are stored as 0 instead of whatever MaxWidths may have
    // written before it returned false.
    if (!d.MaxWidths(wl, wr))
        wl = wr = 0;
    ABoxData.SetdWLWR(0, wl);
    ABoxData.SetdWLWR(1, wr);
}

void TCSTBoxCalc::CalcInitSize(TCEBoxList& ABoxList) {
    for (int i = 0; i < ABoxList.Count(); ++i)
        CalcInitSize(ABoxList.GetItems(i));
}

std::vector<std::pair<double, double>> TCSTBoxCalc::MakeAutoData() const {
    std::vector<std::pair<double, double>> out;
    if (FRoutes.empty() || !FRoutes[0].Jsf)
        return out;
    struct TRec {
        std::int32_t ID;
        double s1, s2;
    };
    std::vector<TRec> recs;
    for (const TCBIntsctData& c : FIntsct) {
        if (c.lr != -1)
            continue;
        const TCstBoxRoute* B = RouteOf(c.ID);
        double h = 0, r = 0;
        if (!B || !B->Jsf || !ProfileHeight(FRoutes[0].Syu, FRoutes[0].Jsf, c.ASta, h) ||
            !ProfileHeight(B->Syu, B->Jsf, c.AXydMain.sta, r))
            continue;
        // Only centre-line crossings with a profile on both roads can start a proposal; the edge
        // lines merely widen it below.
        if (r - h >= 4.5)
            recs.push_back({c.ID, c.ASta, c.ASta});
    }
    for (TRec& r : recs)
        for (const TCBIntsctData& c : FIntsct)
            if (c.ID == r.ID) {
                r.s1 = std::min(r.s1, c.ASta);
                r.s2 = std::max(r.s2, c.ASta);
            }
    // Runs from the back so that erasing the following record does not shift those still to be
    // visited, and so that a chain of close ranges collapses into one. Ranges less than 10 apart
    // are joined.
    for (int i = static_cast<int>(recs.size()) - 2; i >= 0; --i) {
        TRec& cur = recs[static_cast<std::size_t>(i)];
        const TRec& next = recs[static_cast<std::size_t>(i) + 1];
        if (next.s1 - cur.s2 < 10) {
            cur.s2 = std::max(cur.s2, next.s2);
            recs.erase(recs.begin() + i + 1);
        }
    }
    for (const TRec& r : recs)
        out.emplace_back(std::floor((r.s1 - 1.25) * 10) * 0.1, std::ceil((r.s2 + 1.25) * 10) * 0.1);
    return out;
}

void TCSTBoxCalc::CESAutoSetBox(TCESData& ACesdata) {
    const auto ranges = MakeAutoData();
    if (ranges.empty())
        return;
    TCEBoxList& l = ACesdata.BoxList();
    l.Clear();
    int n = 0;
    for (const auto& [a, b] : ranges) {
        char name[64];
        std::snprintf(name, sizeof name, "ボックス(%d)", ++n);
        TCEBoxData& x = l.GetItems(l.Add(name));
        x.SetdSta1(a);
        x.SetdSta2(b);
        // The stations must be set before this, as the default sizes are read from the sections
        // and crossings between them. Index -1 marks a helper that is not part of FList.
        TCSTBoxCalcData d(*this, x, -1);
        double th1 = 0, th2 = 0;
        d.CalcInitSize(th1, th2);
        x.SetdTH(0, th1);
        x.SetdTH(1, th2);
    }
}

// One culvert ------------------------------------------------------------------------

TCSTBoxCalcData::TCSTBoxCalcData(TCSTBoxCalc& AOwner, TCEBoxData& ABoxData, int AIndex)
    : FOwner(AOwner), FBoxData(ABoxData), FIndex(AIndex) {}

// Limits the culvert to the route's own stations and gathers the crossings inside. Without an
// alignment both stations become 0. The gathered pointers stay valid only while the owner's
// crossing list is unchanged.
void TCSTBoxCalcData::ClampRange() {
    const TTeskSYU* syu = FOwner.Route().Syu;
    const double B = syu ? syu->ssta : 0, E = syu ? syu->esta : 0;
    FSta1 = std::min(std::max(FBoxData.dSta1(), B), E);
    FSta2 = std::max(std::min(FBoxData.dSta2(), E), B);
    FIntsct.clear();
    // The small tolerance keeps a crossing that lies exactly on a culvert end from being lost to
    // rounding.
    for (const TCBIntsctData& c : FOwner.IntsctList())
        if (c.ASta >= FSta1 - 1e-6 && c.ASta <= FSta2 + 1e-6)
            FIntsct.push_back(&c);
}

void TCSTBoxCalcData::MakeHataText(std::vector<std::string>& AStr1, std::vector<std::string>& AStr2,
                                   std::int32_t AID, int ALenKeta,
                                   const TcstBoxSyuDblToStaProc& ASyuDblToStaProc) const {
    AStr1.clear();
    AStr2.clear();
    const TCEBoxSection_Rec& S = FBoxData.BoxSect();
    // The length comes from the stored stations, not the clamped ones. With 9.5, 5.0, stations
    // 98.7 to 113.3 and two decimals the text after the name is "9.5*5.0 L=14.60m".
    AStr1.push_back(FBoxData.GetName() + " " + FloatToStrDec(S.dA, 1) + "*" + FloatToStrDec(S.dB, 1) +
                    " L=" + FloatToStrDec(FBoxData.dSta2() - FBoxData.dSta1(), ALenKeta) + "m");
    if (!ASyuDblToStaProc)
        return;
    std::vector<const TCBIntsctData*> own, other;
    for (const TCBIntsctData* c : FIntsct)
        if (c->lr == -1)
            (AID >= 0 && c->ID == AID ? own : other).push_back(c);
    for (auto* group : {&own, &other}) {
        // Sorted by the station on the crossing road, not by the order along the culvert in which
        // FIntsct holds them.
        std::stable_sort(group->begin(), group->end(), [](const TCBIntsctData* a, const TCBIntsctData* b) {
            return a->AXydMain.sta < b->AXydMain.sta;
        });
        for (const TCBIntsctData* c : *group)
            AStr2.push_back(ASyuDblToStaProc(c->ID, c->AXydMain.sta));
    }
}

TPointX TCSTBoxCalcData::GetBoxEdgePoint(int e, int s, double ext, double shift) const {
    return BoxEdgePoint(FBoxData, e, s, ext, shift);
}

void TCSTBoxCalcData::CalcCommon() {
    ClampRange();
    TTeskSYU* syu = FOwner.Route().Syu;
    TTeskXYD p1{}, p2{};
    if (!syu || orvSyuXYD1(syu, nullptr, FSta1, &p1) != 0 || orvSyuXYD1(syu, nullptr, FSta2, &p2) != 0)
        return;
    // Two equal stations give a chord without direction, so the direction of the route point
    // itself is used; otherwise the culvert runs straight from its first to its last point, even
    // on a curve.
    double ss = p1.sc;
    if (FSta1 != FSta2) {
        double dist = 0;
        nubDirectiond(2, p1.xc, p1.yc, p2.xc, p2.yc, &ss, &dist);
    }
    FBoxData.SetdBoxSS(ss);
    const TCEBoxSection_Rec& S = FBoxData.BoxSect();
    const double across = nubNormRadd(ss + kPi / 2);
    FBoxData.SetBoxPntSE(0, Moved(p1.xc, p1.yc, across, S.dDW));
    FBoxData.SetBoxPntSE(1, Moved(p2.xc, p2.yc, across, S.dDW));
    for (int e = 0; e < 2; ++e) {
        const double ref =
            FIntsct.empty() ? ss + kPi / 2 : (e == 0 ? FIntsct.front() : FIntsct.back())->AXydMain.ss;
        const TCEBoxSyakaku_Rec k = FBoxData.GetBoxSyakaku(e);
        double a = k.SyakakuType() == 1 ? k.InputAngleRad() : nubNormShiftRadd(ref - ss);
        if (a < 0)
            a += kPi;
        // Also applies to a typed-in angle: anything outside 15 to 165 degrees is replaced by a
        // right angle.
        if (a < kMinCross || a > kMaxCross)
            a = kPi / 2;
        FBoxData.SetdHonSS(e, ss + a);
    }
    for (int e = 0; e < 2; ++e)
        for (int s = 0; s < 2; ++s) {
            // BoxEdgePoint gets nothing but the box record, so the points and angles of both ends
            // are stored before this loop starts.
            FBoxData.SetBoxTembaLR(e, s, GetBoxEdgePoint(e, s, 0, 0));
            const double tw = FBoxData.GetdTW(e), ew = FBoxData.GetEdgeWidth(e);
            TMakePolyline& w = FWindEdge[e][s];
            w.Clear();
            // From the box side at wing thickness, out to the tip, then back to the end face.
            // GetShiftEdgeLR takes the last point and Make2dPlotStruct walks these in turn, so the
            // order is fixed.
            w.AddPoint(GetBoxEdgePoint(e, s, 0, tw));
            w.AddPoint(GetBoxEdgePoint(e, s, ew, tw));
            w.AddPoint(GetBoxEdgePoint(e, s, ew, 0));
        }
}

double TCSTBoxCalcData::RouteHeight(double sta) const {
    double h = 0;
    ProfileHeight(FOwner.Route().Syu, FOwner.Route().Jsf, sta, h);
    return h;
}

void TCSTBoxCalcData::Calc3dModel() {
    const TCEBoxSection_Rec& S = FBoxData.BoxSect();
    double h[2];
    for (int e = 0; e < 2; ++e)
        h[e] = RouteHeight(e == 0 ? FSta1 : FSta2) + S.dB + S.dT1 - S.dDH;
    const TPointX a = FBoxData.GetBoxPntSE(0), b = FBoxData.GetBoxPntSE(1);
    const double L = std::hypot(b.dX - a.dX, b.dY - a.dY);
    for (int e = 0; e < 2; ++e) {
        const double tw = FBoxData.GetdTW(e);
        // Both corners of an end lie behind its wing, so their height is taken at that distance
        // along the culvert; a culvert of no length uses the first end's height.
        const double pos = e == 0 ? tw : L - tw;
        const double z = L > 0 ? nubHDaiked(0, h[0], L, h[1], pos) : h[0];
        for (int s = 0; s < 2; ++s) {
            TPointX p = GetBoxEdgePoint(e, s, 0, tw);
            p.dZ = z;
            FTembaEdge3DLR[e][s] = p;
        }
    }
    const auto& E = FTembaEdge3DLR;
    FTemba3d.Clear();
    TMakePolyline& t1 = FTemba3d.Items(FTemba3d.Add());
    // The two triangles share the diagonal from side 1 of the first end to side 0 of the second.
    t1.AddPoint(E[0][1]);
    t1.AddPoint(E[0][0]);
    t1.AddPoint(E[1][0]);
    TMakePolyline& t2 = FTemba3d.Items(FTemba3d.Add());
    t2.AddPoint(E[1][0]);
    t2.AddPoint(E[1][1]);
    t2.AddPoint(E[0][1]);
    FBoxClip2D.Clear();
    // Four corners in ring order, 30 beyond the wing tips on both sides; the first is not
    // repeated.
    FBoxClip2D.AddPoint(GetBoxEdgePoint(0, 1, FBoxData.GetEdgeWidth(0) + 30, 0));
    FBoxClip2D.AddPoint(GetBoxEdgePoint(0, 0, FBoxData.GetEdgeWidth(0) + 30, 0));
    FBoxClip2D.AddPoint(GetBoxEdgePoint(1, 0, FBoxData.GetEdgeWidth(1) + 30, 0));
    FBoxClip2D.AddPoint(GetBoxEdgePoint(1, 1, FBoxData.GetEdgeWidth(1) + 30, 0));
}

bool TCSTBoxCalcData::MaxWidths(double& WL, double& WR) const {
    const TCstBoxRoute& R = FOwner.Route();
    const double mid = (FSta1 + FSta2) / 2;
    TOfkSingleData rec;
    rec.Clear();
    MakeOfkSingleData(rec, R.Syu, R.Jsf, R.Ofk, mid);
    if (rec.Err)
        return false;
    WL = rec.fukumax[0];
    WR = rec.fukumax[1];
    // Tests magnitudes, so a width with a negative sign counts too; callers that need a size take
    // the absolute value themselves.
    return std::fabs(WL) > 0 || std::fabs(WR) > 0;
}

void TCSTBoxCalcData::CalcInitSize(double& TH1, double& TH2) {
    TH1 = TH2 = 1.25;
    TCEBoxSection_Rec& S = FBoxData.BoxSect();
    // A box already initialised keeps its dimensions; the caller then gets 1.25 for both heights.
    if (S.bInitflg)
        return;
    ClampRange();
    S.bInitflg = 1;
    S.dA = 9.5, S.dB = 5.0, S.dT1 = 0.5, S.dT2 = 0.5, S.dT3 = 0.5, S.dDH = 0.3, S.dH1 = 0.4, S.dH2 = 0.4;
    S.dKW = 2 * S.dT3 + S.dA + 0.2;
    S.dKH = 0.3;
    for (int e = 0; e < 2; ++e) {
        TCEBoxWing_Rec& w = FBoxData.GetBoxWing(e);
        w.dTH = 0.5;
        w.dTW = 0.5;
        w.dL[0] = w.dL[1] = 0;
        w.dH[0] = w.dH[1] = S.dB + S.dT1 + S.dT2 + w.dTH;
        w.EdgeShift[0] = w.EdgeShift[1] = 0;
        w.BoxSyakaku.Init();
    }
    const TCstBoxRoute& R = FOwner.Route();
    double widest = 0;
    // The inner width must clear the widest section at the start, end and middle, plus 2.0: 10.5
    // gives 12.5, and dKW is worked out again as 13.7.
    for (double sta : {FSta1, FSta2, (FSta1 + FSta2) / 2}) {
        TOfkSingleData rec;
        rec.Clear();
        MakeOfkSingleData(rec, R.Syu, R.Jsf, R.Ofk, sta);
        if (rec.Err)
            continue;
        TMakePolyline p;
        rec.MakePolyLine(-1, p, true, true);
        if (p.Count() > 0)
            widest = std::max(widest, p.Last().dX - p.First().dX);
    }
    if (widest > 0) {
        S.dA = widest + 2.0;
        S.dKW = 2 * S.dT3 + S.dA + 0.2;
    }
    double WL = 0, WR = 0;
    S.dDW = 0;
    if (MaxWidths(WL, WR)) {
        const double l = std::fabs(WL), r = std::fabs(WR);
        // Moves the culvert by half the difference of the two sides, towards the wider one: left 4
        // and right 6 give 1, left 6 and right 4 give -1.
        S.dDW = l == r ? 0 : (r > l ? (r - l) / 2 : -(l - r) / 2);
    }
    double DH = 0.3;
    std::vector<double> ds;
    const double h1 = RouteHeight(FSta1), h2 = RouteHeight(FSta2);
    for (const TCBIntsctData* c : FIntsct) {
        if (c->lr != -1)
            continue;
        const TCstBoxRoute* B = FOwner.RouteOf(c->ID);
        double r = 0;
        if (!B || !ProfileHeight(B->Syu, B->Jsf, c->AXydMain.sta, r))
            continue;
        const double h = FSta2 > FSta1 ? nubHDaiked(FSta1, h1, FSta2, h2, c->ASta) : h1;
        const double d = r - h;
        if (d < 4)
            continue;
        double need = 0.3;
        // Lowers the floor when the crossing road is less than 6.5 above the route, rounded up to
        // tenths except for a remainder below about 0.01: 6.05 needs 0.5. The greatest need among
        // the crossings wins.
        if (d < 6.5)
            need = std::max(std::floor((6.5 - d) * 10 + 0.9) * 0.1, 0.3);
        DH = std::max(DH, need);
        ds.push_back(d);
    }
    S.dDH = DH;
    if (!ds.empty()) {
        // Rest between the slab top and the crossing road, where 5.5 is the default dB plus dT1. A
        // difference of 6.05 with DH 0.5 leaves 1.05, stored as 1.1; 0.5 is the least.
        TH1 = std::max(std::ceil((ds.front() + DH - 5.5) * 10) * 0.1, 0.5);
        TH2 = std::max(std::ceil((ds.back() + DH - 5.5) * 10) * 0.1, 0.5);
    }
}

void TCSTBoxCalcData::Make2dPlotStruct(TMakePolyline& APoly) const {
    APoly.Clear();
    // Walks round the culvert: side 0 of the first end from tip to box, side 0 of the second end
    // from box to tip, then back along side 1. Reversing the first and third lines keeps the ring
    // from crossing itself.
    for (int i = FWindEdge[0][0].Count() - 1; i >= 0; --i)
        APoly.AddPoint(FWindEdge[0][0][i]);
    for (int i = 0; i < FWindEdge[1][0].Count(); ++i)
        APoly.AddPoint(FWindEdge[1][0][i]);
    for (int i = FWindEdge[1][1].Count() - 1; i >= 0; --i)
        APoly.AddPoint(FWindEdge[1][1][i]);
    for (int i = 0; i < FWindEdge[0][1].Count(); ++i)
        APoly.AddPoint(FWindEdge[0][1][i]);
    if (APoly.Count() > 0)
        APoly.AddPoint(APoly.First());
}

} // namespace kel
