#include "viewer/scene/SurfaceStep.h"

#include "viewer/scene/RoadModels.h"
#include "viewer/scene/RomenXyzCache.h"
#include "viewer/scene/RouteSources.h"
#include "viewer/scene/RouteUnit.h"
#include "viewer/scene/SurfacePolylines.h"

#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/scene3d/Kel3DModel.h"
#include "viewer/scene3d/RDMST.h"

#include "core/base/ScopedSetter.h"
#include "core/values/StaList.h"
#include "core/values/StaRange.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/HeiData.h"
#include "engine/section/OfkRecords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace kel {

bool ColorSetEntry(const TRDMST* Mst, std::int32_t ColorIdx, const std::string& Name, std::uint32_t& Color) {
    if (!Mst)
        return false;
    const TMstColorList& L = Mst->ColorList();
    if (L.Count() <= 0)
        return false;
    if (ColorIdx < 0 || ColorIdx >= L.Count())
        ColorIdx = 0;
    const TRDCrolor& set = *L.GetItem(ColorIdx);
    for (int i = 0; i < set.Count && i < static_cast<int>(set.Name.size()); ++i)
        if (set.Name[static_cast<std::size_t>(i)] == Name) {
            Color = static_cast<std::uint32_t>(set.Color[static_cast<std::size_t>(i)]);
            return true;
        }
    return false;
}

int RomenColorIndex(int Kind) {
    switch (Kind) {
    case 1:
        return 0;
    case 16:
    case 19:
        return 1;
    case 17:
        return 2;
    case 18:
        return 3;
    case 32:
        return 4;
    case 48:
        return 5;
    case 64:
        return 6;
    default:
        return 7;
    }
}

namespace {

const char* const kRomenColorNames[8] = {"中央帯", "車線",     "路肩側帯", "サーフェイス",
                                         "路肩部", "環境施設", "保護路肩", "その他"};
constexpr double kTol = 1e-6;

struct TLinePt {
    double x = 0, y = 0;
    double zz[2] = {0, 0};
};

class TRomenBuilder {
public:
    TRomenBuilder(TRDRouteData& R, TKel3DModel& M, const TRDMakeModelInfo& I, const TRomenStepOptions& O)
        : Route(R), Model(M), Info(I), Opt(O) {
        Lnn = Info.FkMstY[0].nl;
        Rnn = Info.FkMstY[1].nl;
        Blocks = Info.OfkHeiY ? Info.OfkHeiY->BlockCount() : 0;
        Upper.assign(static_cast<std::size_t>(std::max(Blocks, 0)), -1);
        Lower = Upper;
        UpperH.resize(Upper.size());
        LowerH.resize(Upper.size());
        Cache.Init(RomenCacheSourceOf(Route, Info, Opt.Fuku, Opt.SlideMup));
        Railway = !Route.RoadMode();
        Hogo = Route.IsHogoExclude();
        // Areas divided by their cross-section data cut every face by two
        // lines through the stations' edge offsets.
        Cutting = Info.lpOfkArea && IsInsertFH(Info.lpOfkArea->PH);
        NoriEdges = Route.NoriMode() == TAONoriMode::onmNori;
    }

    void Run(const TStaList& L);

private:
    int LeftKind(int e) const {
        return e >= 0 && e < Lnn && Info.FkMstY[0].AWRTP ? Info.FkMstY[0].AWRTP[e] : -1;
    }
    int RightKind(int e) const {
        return e >= 0 && e < Rnn && Info.FkMstY[1].AWRTP ? Info.FkMstY[1].AWRTP[e] : -1;
    }
    // The face colour of the element starting at line L0 on side s0.
    int FaceColor(int L0, int s0) const {
        if (Railway)
            return 0;
        if (s0 == 0)
            return RomenColorIndex(Rnn > 0 ? RightKind(0) : LeftKind(0));
        if (s0 < 0)
            return RomenColorIndex(LeftKind(Lnn - L0));
        return RomenColorIndex(RightKind(L0 - Lnn));
    }
    // The cache is addressed by offset-line number (centre 0, then the left
    // lines, then the right ones); the builder walks blocks from the left.
    int LineOf(int k) const {
        int line = 0, side = 0;
        SplitHeiIndex(k, Lnn, line, side);
        return line;
    }
    // The face colour of the element between blocks k and k + 1.
    int ElementColor(int k) const {
        int line = 0, side = 0;
        SplitHeiIndex(k, Lnn, line, side);
        return FaceColor(line, side);
    }
    TLinePt Point(int slot, int k, double sta) {
        TLinePt p;
        Cache.CalcXyz(slot, LineOf(k), sta, p.x, p.y, p.zz);
        return p;
    }
    void Slide(int k, bool SlideLeft, double (&x)[2], double (&y)[2]) const {
        Cache.MupSlide(LineOf(k), SlideLeft, x[0], y[0], x[1], y[1]);
    }
    void ResetHandles(int k) {
        Upper[static_cast<std::size_t>(k)] = -1;
        Lower[static_cast<std::size_t>(k)] = -1;
    }
    void EdgePoint(std::vector<std::int64_t>& H, std::vector<TPolyHandle>& HH, int k, int color,
                   const TM3DPoint& p) {
        if (H[static_cast<std::size_t>(k)] < 0) {
            HH[static_cast<std::size_t>(k)] = Model.AddPolyline(color, 0, 1);
            H[static_cast<std::size_t>(k)] = 1;
        }
        Model.AddPolyPoint(HH[static_cast<std::size_t>(k)], p);
    }
    // A range of blocks of one side whose lines are surfaced in a nose.
    struct TBand {
        int Lo = 0, Hi = 0;
        bool Has(int k) const { return k >= Lo && k <= Hi; }
    };
    int NoseItemAt(int lr, double sta) const;
    TBand ItemBand(int lr, int item) const;
    void NoseBands(double P, double C);
    // The side of element k (0 left, 1 right), whether the nose bands let
    // this route surface it, and whether they let it surface any.
    int ElementSide(int k) const;
    bool Surfaced(int k) const;
    bool SurfacesAnything() const;
    void Element(int k, double P, double C, bool E, bool last);
    void DrawElement(int k, double P, double C, bool last);
    void Outline(double P, double C, bool startNew);
    // The road's outline through a tunnel, into the tunnel outlines.
    void TunnelOutline(double P, double C, bool startNew);
    void OutlinePair(TMakePolyline& O, double P, double C);

    // The element face, cut by the two cutting lines when the area has them.
    void AddElementFace(const std::array<TM3DPoint, 4>& Quad, int Color);
    // Plain-slope mode: the road-edge and slope-top edges of side lr from P
    // to C and the strips between the road edge and the slope points.
    void SlopeEdges(int lr, double P, double C);
    bool NoriEdges = false;
    TRDEdgeDictionary EdgeDict[2];
    TNREdgeDictionary NrDict[2];

public:
    // The edge lines gathered for outline Index, merged into chains.
    void AppendEdgeOutlines(int Index, TPolylineList& Outlines) const;

private:
    bool Cutting = false;
    TMakePolyline CutLine[2];

    TRDRouteData& Route;
    TKel3DModel& Model;
    const TRDMakeModelInfo& Info;
    const TRomenStepOptions& Opt;
    TRomenXyzCache Cache;
    int Lnn = 0, Rnn = 0, Blocks = 0;
    bool Railway = false, Hogo = false;
    std::vector<std::int64_t> Upper, Lower;
    std::vector<TPolyHandle> UpperH, LowerH;
    TMakePolyline* CurOutline = nullptr;
    TMakePolyline* CurTunnel = nullptr;
    TBand Band[2];
    bool BothInNose[2] = {false, false};
};

int TRomenBuilder::NoseItemAt(int lr, double sta) const {
    const TNoseStaRangeList& L = Route.GetNoseRange(lr);
    for (int i = 0; i < L.Count(); ++i)
        if (sta >= L.GetItems(i).ssta() - kTol && sta <= L.GetItems(i).esta() + kTol)
            return i;
    return -1;
}

// The item's lowest block is the low word of Attr2, its highest that of
// Attr1; a left band reaching the innermost left line takes in the centre
// line, as does a right band starting at the innermost right line.
TRomenBuilder::TBand TRomenBuilder::ItemBand(int lr, int item) const {
    const TNoseStaRangeItem& it = Route.GetNoseRange(lr).GetItems(item);
    TBand b{static_cast<std::int16_t>(it.Attr2() & 0xFFFF), static_cast<std::int16_t>(it.Attr1() & 0xFFFF)};
    if (lr == 0 && b.Hi == Lnn - 1)
        b.Hi = Lnn;
    if (lr == 1 && b.Lo == Lnn + 1)
        b.Lo = Lnn;
    return b;
}

void TRomenBuilder::NoseBands(double P, double C) {
    for (int lr = 0; lr < 2; ++lr) {
        const int ip = NoseItemAt(lr, P), ic = NoseItemAt(lr, C);
        BothInNose[lr] = ip >= 0 && ic >= 0;
        TBand all{0, Blocks - 1};
        if (BothInNose[lr])
            Band[lr] = ip == ic ? ItemBand(lr, ip) : all;
        else if (ip >= 0)
            Band[lr] = ItemBand(lr, ip);
        else if (ic >= 0)
            Band[lr] = ItemBand(lr, ic);
        else
            Band[lr] = all;
    }
}

int TRomenBuilder::ElementSide(int k) const {
    int L0 = 0, s0 = 0, L1 = 0, s1 = 0;
    SplitHeiIndex(k, Lnn, L0, s0);
    SplitHeiIndex(k + 1, Lnn, L1, s1);
    return (s0 < 0 || s1 < 0) ? 0 : 1;
}

bool TRomenBuilder::Surfaced(int k) const {
    const int side = ElementSide(k);
    return !BothInNose[side] || (Band[side].Has(k) && Band[side].Has(k + 1));
}

bool TRomenBuilder::SurfacesAnything() const {
    for (int k = 0; k + 1 < Blocks; ++k)
        if (Surfaced(k))
            return true;
    return false;
}

void TRomenBuilder::Element(int k, double P, double C, bool E, bool last) {
    const int side = ElementSide(k);
    const TBand& band = Band[side];
    if (E) {
        ResetHandles(k);
        ResetHandles(k + 1);
        return;
    }
    if (Surfaced(k))
        DrawElement(k, P, C, last || (side == 1 && k + 1 == band.Hi));
    if (!band.Has(k) || !band.Has(k + 1))
        ResetHandles(side == 0 ? k : k + 1);
}

void TRomenBuilder::DrawElement(int k, double P, double C, bool last) {
    int L0 = 0, s0 = 0, L1 = 0, s1 = 0;
    SplitHeiIndex(k, Lnn, L0, s0);
    SplitHeiIndex(k + 1, Lnn, L1, s1);
    auto& attr = *Model.CurAttr();
    if (!Railway) {
        if (s0 == s1 && s0 < 0)
            attr.Ofk = k;
        else if (s0 == s1)
            attr.Ofk = k + 1;
        else if (s0 == 0)
            attr.Ofk = k + 1;
        else
            attr.Ofk = k;
    } else {
        attr.Ofk = (s0 < 0 || s1 < 0) ? -1 : 1;
    }
    TLinePt a[2] = {Point(0, k, P), Point(1, k, C)};         // L0 at P, C
    TLinePt b[2] = {Point(0, k + 1, P), Point(1, k + 1, C)}; // L1 at P, C
    for (int n = 0; n < 2; ++n) {
        if (s0 < 0)
            std::swap(a[n].zz[0], a[n].zz[1]);
        if (s1 < 0)
            std::swap(b[n].zz[0], b[n].zz[1]);
    }
    const auto stepOf = [](const TLinePt(&q)[2], int higher, int lower) {
        if (std::fabs(q[0].zz[0] - q[0].zz[1]) < kTol && std::fabs(q[1].zz[0] - q[1].zz[1]) < kTol)
            return -1;
        return (q[0].zz[0] > q[0].zz[1] || q[1].zz[0] > q[1].zz[1]) ? higher : lower;
    };
    const int tL = stepOf(a, 0, 1);
    const int tR = stepOf(b, 1, 0);

    int face = FaceColor(L0, s0);
    if (Railway)
        attr.Ofk = s0;
    if (!Railway && Hogo && face == 6)
        return;
    int stepColor = face;
    if (!Railway && tR == 0) {
        // The next element outward on the element's side.
        if (s0 < 0) {
            const int e = Lnn - L0;
            stepColor = e - 1 >= 0 ? RomenColorIndex(LeftKind(e - 1)) : RomenColorIndex(RightKind(0));
        } else {
            const int e = s0 == 0 ? 0 : L0 - Lnn;
            if (e + 1 < Rnn)
                stepColor = RomenColorIndex(RightKind(e + 1));
        }
    }

    // Cross lines at P (n = 0) and C (n = 1).
    double sx0[2], sy0[2], sx1[2], sy1[2];
    Slide(k, false, sx0, sy0);
    Slide(k + 1, tR == 0, sx1, sy1);
    std::array<std::vector<TM3DPoint>, 2> cross;
    for (int n = 0; n < 2; ++n) {
        auto& c = cross[static_cast<std::size_t>(n)];
        c.push_back(tL == 1 ? M3DPoint(sx0[n], sy0[n], a[n].zz[1]) : M3DPoint(a[n].x, a[n].y, a[n].zz[1]));
        if (tR == -1) {
            c.push_back(M3DPoint(b[n].x, b[n].y, b[n].zz[0]));
        } else if (tR == 0) {
            c.push_back(M3DPoint(sx1[n], sy1[n], b[n].zz[0]));
            c.push_back(M3DPoint(b[n].x, b[n].y, b[n].zz[1]));
        } else {
            c.push_back(M3DPoint(b[n].x, b[n].y, b[n].zz[0]));
            c.push_back(M3DPoint(sx1[n], sy1[n], b[n].zz[1]));
        }
    }
    AddElementFace({cross[0][0], cross[0][1], cross[1][1], cross[1][0]}, face);
    if (cross[0].size() == 3) {
        attr.MountUp = 1;
        Model.AddFace({cross[0][1], cross[0][2], cross[1][2], cross[1][1]}, stepColor, -1);
        attr.MountUp = 0;
    }

    // Edge polylines of L0.
    int edgeColor = face;
    if (!Railway && s0 > 0)
        edgeColor = L0 - Lnn - 1 >= 0 ? RomenColorIndex(RightKind(L0 - Lnn - 1)) : FaceColor(0, 0);
    const auto at = [](const TM3DPoint& p, double z) { return M3DPoint(p.dX, p.dY, z); };
    if (tL == -1) {
        EdgePoint(Upper, UpperH, k, edgeColor, at(cross[0][0], a[0].zz[0]));
        EdgePoint(Upper, UpperH, k, edgeColor, at(cross[1][0], a[1].zz[0]));
        Lower[static_cast<std::size_t>(k)] = -1;
    } else if (!(a[0].zz[0] > a[0].zz[1]) && !(a[1].zz[0] > a[1].zz[1])) {
        EdgePoint(Upper, UpperH, k, edgeColor, M3DPoint(a[0].x, a[0].y, a[0].zz[0]));
        EdgePoint(Upper, UpperH, k, edgeColor, M3DPoint(a[1].x, a[1].y, a[1].zz[0]));
        EdgePoint(Lower, LowerH, k, edgeColor, at(cross[0][0], a[0].zz[1]));
        EdgePoint(Lower, LowerH, k, edgeColor, at(cross[1][0], a[1].zz[1]));
    } else {
        double mx[2], my[2];
        Slide(k, true, mx, my);
        EdgePoint(Upper, UpperH, k, edgeColor, M3DPoint(mx[0], my[0], a[0].zz[0]));
        EdgePoint(Upper, UpperH, k, edgeColor, M3DPoint(mx[1], my[1], a[1].zz[0]));
        EdgePoint(Lower, LowerH, k, edgeColor, M3DPoint(a[0].x, a[0].y, a[0].zz[1]));
        EdgePoint(Lower, LowerH, k, edgeColor, M3DPoint(a[1].x, a[1].y, a[1].zz[1]));
    }
    if (last) {
        EdgePoint(Upper, UpperH, k + 1, face, at(cross[0][1], b[0].zz[0]));
        EdgePoint(Upper, UpperH, k + 1, face, at(cross[1][1], b[1].zz[0]));
        Lower[static_cast<std::size_t>(k + 1)] = -1;
    }
}

void TRomenBuilder::Outline(double P, double C, bool startNew) {
    if (!Opt.Outlines || Blocks < 2)
        return;
    if (startNew || !CurOutline) {
        Opt.Outlines->Add();
        CurOutline = &(*Opt.Outlines)[Opt.Outlines->Count() - 1];
        // The edge dictionaries follow the outline.
        for (int lr = 0; lr < 2; ++lr) {
            EdgeDict[lr].Next(Opt.Outlines->Count() - 1);
            NrDict[lr].Next(Opt.Outlines->Count() - 1);
        }
    }
    OutlinePair(*CurOutline, P, C);
}

void TRomenBuilder::TunnelOutline(double P, double C, bool startNew) {
    if (!Opt.TunnelOutlines || Blocks < 2)
        return;
    if (startNew || !CurTunnel)
        CurTunnel = &(*Opt.TunnelOutlines)[Opt.TunnelOutlines->Add()];
    OutlinePair(*CurTunnel, P, C);
}

// The outline's boundary points at P (when it has none yet) and at C.
void TRomenBuilder::OutlinePair(TMakePolyline& O, double P, double C) {
    int left = 0, right = Blocks - 1;
    if (Hogo && !Railway) {
        // Protective shoulders stay outside the paved outline.
        while (left < right - 1 && left < Lnn && ElementColor(left) == 6)
            ++left;
        while (right > left + 1 && right - 1 >= Lnn && ElementColor(right - 1) == 6)
            --right;
    }
    const TLinePt lp = Point(0, left, P), rp = Point(0, right, P);
    const TLinePt lc = Point(1, left, C), rc = Point(1, right, C);
    if (O.Count() == 0) {
        O.AddPoint(TPointX(lp.x, lp.y, lp.zz[1]));
        O.AddPoint(TPointX(rp.x, rp.y, rp.zz[1]));
    }
    O.InsPoint(0, TPointX(lc.x, lc.y, lc.zz[1]));
    O.AddPoint(TPointX(rc.x, rc.y, rc.zz[1]));
}

void TRomenBuilder::SlopeEdges(int lr, double P, double C) {
    TRDNoriXydList nr[2];
    Cache.CalcXyzNr(0, lr, P, &nr[0]);
    Cache.CalcXyzNr(1, lr, C, &nr[1]);
    if (nr[0].empty() || nr[1].empty())
        return;
    // Only the slope kinds present at both stations.
    TRDNoriXydList keep[2];
    for (int n = 0; n < 2; ++n)
        for (const TRDNoriXyd& q : nr[n])
            if (nr[1 - n].HasItem(q.km) >= 0)
                keep[n].push_back(q);
    if (keep[0].empty() || keep[1].empty())
        return;
    const int k = lr == 0 ? 0 : Blocks - 1;
    const TLinePt ep = Point(0, k, P), ec = Point(1, k, C);
    const TPointX edge[2] = {TPointX(ep.x, ep.y, ep.zz[1]), TPointX(ec.x, ec.y, ec.zz[1])};
    // The road edge: appended on the left, prepended on the right.
    TPolylineList& el = EdgeDict[lr].Items(0);
    if (el.Count() == 0)
        el.Add();
    TMakePolyline& line = el.Last();
    if (line.Count() == 0)
        line.AddPoint(keep[0].front().PointX());
    for (const TPointX& e : edge) {
        if (lr == 0)
            line.AddPoint(e);
        else
            line.InsPoint(0, e);
    }
    // The slope edges by kind: a station without the kind breaks its line.
    for (int km = 0; km < 3; ++km) {
        TPolylineList& kl = NrDict[lr].Items(km);
        if (kl.Count() == 0)
            kl.Add();
        for (int n = 0; n < 2; ++n) {
            const std::int32_t at = keep[n].HasItem(km);
            if (at >= 0) {
                kl.Last().AddPoint(keep[n][static_cast<std::size_t>(at)].PointX());
            } else if (kl.Last().Count() > 0) {
                const std::int32_t tag = kl.Last().Tag;
                kl.Add();
                kl.Last().Tag = tag;
            }
        }
    }
    // Strips between the edge and the slope points (outwards; reversed on the left).
    std::vector<TPointX> row[2];
    for (int n = 0; n < 2; ++n) {
        row[n].push_back(edge[n]);
        for (const TRDNoriXyd& q : keep[n])
            row[n].push_back(q.PointX());
        if (lr == 0)
            std::reverse(row[n].begin(), row[n].end());
    }
    const std::size_t m = std::min(row[0].size(), row[1].size());
    for (std::size_t i = 0; i + 1 < m; i += 2)
        Model.AddFace({M3DPointOf(row[0][i]), M3DPointOf(row[0][i + 1]), M3DPointOf(row[1][i + 1]),
                       M3DPointOf(row[1][i])},
                      6, -1);
}

void TRomenBuilder::AppendEdgeOutlines(int Index, TPolylineList& Outlines) const {
    for (int lr = 0; lr < 2; ++lr) {
        TPolylineList lines;
        EdgeDict[lr].GetValues(Index, &lines);
        NrDict[lr].GetValues(Index, &lines);
        rdpoly::JoinPolylineChains(lines);
        Outlines.AddLines(&lines);
    }
}

void TRomenBuilder::AddElementFace(const std::array<TM3DPoint, 4>& Quad, int Color) {
    if (!Cutting) {
        Model.AddFace({Quad[0], Quad[1], Quad[2], Quad[3]}, Color, -1);
        return;
    }
    TPolylineList src;
    TMakePolyline& ring = src.Items(src.Add());
    for (const TM3DPoint& q : Quad)
        ring.Points().push_back({q.dX, q.dY, q.dZ});
    ring.Points().push_back({Quad[0].dX, Quad[0].dY, Quad[0].dZ});
    // A cut point lies on an edge of the face: its height along that edge.
    const auto height = [&Quad](double X, double Y) {
        double best = 1e300, z = Quad[0].dZ;
        for (int e = 0; e < 4; ++e) {
            const TM3DPoint &a = Quad[static_cast<std::size_t>(e)],
                            &b = Quad[static_cast<std::size_t>((e + 1) % 4)];
            const double dx = b.dX - a.dX, dy = b.dY - a.dY, len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? ((X - a.dX) * dx + (Y - a.dY) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double px = a.dX + t * dx - X, py = a.dY + t * dy - Y, d = px * px + py * py;
            if (d < best) {
                best = d;
                z = a.dZ + t * (b.dZ - a.dZ);
            }
        }
        return z;
    };
    TPolylineList once, twice;
    rdpoly::CutFacesByLine(once, src, CutLine[0], height);
    rdpoly::CutFacesByLine(twice, once, CutLine[1], height);
    auto& attr = *Model.CurAttr();
    for (int i = 0; i < twice.Count(); ++i) {
        std::vector<TPointX> pts = twice[i].Points();
        if (pts.size() > 3 && pts.front().dX == pts.back().dX && pts.front().dY == pts.back().dY)
            pts.pop_back();
        if (pts.size() < 3)
            continue;
        std::vector<TM3DPoint> face;
        for (const TPointX& p : pts)
            face.push_back(M3DPoint(p.dX, p.dY, p.dZ));
        Model.AddFace(face, Color, -1);
        attr.DivideFH();
    }
    attr.ClearDivideFH();
}

void TRomenBuilder::Run(const TStaList& L) {
    if (Blocks < 2)
        return;
    // Bridges and tunnels: the paved outline, which the existing ground is
    // cut by, leaves them out (the ground stays under a bridge and over a
    // tunnel).
    TStaRange structures, tunnels;
    if (Route.Services() && Route.Services()->Structures) {
        Route.Services()->Structures->BridgeTunnelRanges(Route, structures);
        Route.Services()->Structures->TunnelRanges(Route, tunnels);
    }
    bool havePrev = false, newOutline = true, newTunnel = true;
    double P = 0;
    int iP = 0;
    for (int i = 0; i < L.Count(); ++i) {
        double C = L[i];
        if (havePrev && std::fabs(C - P) < 1e-8)
            continue;
        if (!havePrev) {
            havePrev = true;
            P = C;
            iP = i;
            continue;
        }
        if (std::fabs(C - Info.StaArea[1]) < kTol && std::fabs(C - Route.esta()) >= kTol)
            C -= kTol;
        const TStaRange& ex = Route.ExcludeRangeRD();
        const int ip = ex.IndexOfRange(P);
        const bool E = ip >= 0 && ip == ex.IndexOfRange(C);
        NoseBands(P, C);
        // A pair whose faces the nose bands leave all to the nose surface
        // is not paved by this route: the nose surface records that
        // outline, along the main line's stations, and the route's own cross
        // line at the branch would cut the ground where nothing is paved.
        const bool inStructure = structures.IndexOfRange(P) >= 0 && structures.IndexOfRange(C) >= 0;
        const bool inTunnel = tunnels.IndexOfRange(P) >= 0 && tunnels.IndexOfRange(C) >= 0;
        if (!inTunnel || E || !SurfacesAnything())
            newTunnel = true;
        if (E || !SurfacesAnything()) {
            newOutline = true;
        } else if (inStructure) {
            newOutline = true; // paved, but no outline over the structure
            // Through a tunnel the outline is kept apart: the ground is not
            // closed up to the road at the portals.
            if (inTunnel) {
                TunnelOutline(P, C, newTunnel);
                newTunnel = false;
            }
        } else {
            const bool mainBefore =
                i > 0 && (L.Kinds(i - 1).Bits & 0x2) && CurOutline && CurOutline->Count() > 0;
            Outline(P, C, newOutline || mainBefore);
            newOutline = false;
        }
        if (Cutting) {
            // Through the plan points at the stations' edge offsets.
            for (int n = 0; n < 2; ++n) {
                const double dp = n == 0 ? L.StaRec(iP).dValue : L.StaRec(iP).dValue2;
                const double dc = n == 0 ? L.StaRec(i).dValue : L.StaRec(i).dValue2;
                double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                Cache.Xy(P, dp, x1, y1);
                Cache.Xy(C, dc, x2, y2);
                CutLine[n].Points() = {{x1, y1, 0}, {x2, y2, 0}};
            }
        }
        for (int k = 0; k + 1 < Blocks; ++k)
            Element(k, P, C, E, k + 2 == Blocks);
        if (NoriEdges && !E)
            for (int lr = 0; lr < 2; ++lr)
                SlopeEdges(lr, P, C);
        Cache.Flip();
        P = C;
        iP = i;
    }
}

} // namespace

void MakeRomen(TRDRouteData& Route, TKel3DModel& Model, const TRDMakeModelInfo& Info, const TStaList& L,
               const TRomenStepOptions& Options) {
    TRDModel* rd = dynamic_cast<TRDModel*>(&Model);
    const TRDMST* mst = rd ? rd->RDMST() : nullptr;
    for (int c = 0; c < 8; ++c) {
        std::uint32_t color = 0;
        if (ColorSetEntry(mst, Route.FColorIdx, kRomenColorNames[c], color))
            Model.SetBaseTColor(c, color);
    }
    if (!Route.RoadMode()) {
        std::uint32_t color = 0;
        if (ColorSetEntry(mst, Route.FColorIdx, "施工基面", color))
            Model.SetBaseTColor(0, color);
        Model.SetBaseTColor(1, 0);
    }
    Model.SetModelType(TModelType::mtDrawFace);
    const TScopedSetter keepAttr(*Model.CurAttr());
    Model.CurAttr()->Mode = 1;
    Model.CurAttr()->ID = Options.RouteIndex;
    Model.CurAttr()->Area = Info.AreaIdx;
    const int firstOutline = Options.Outlines ? Options.Outlines->Count() : 0;
    TRomenBuilder b(Route, Model, Info, Options);
    b.Run(L);
    if (Options.Outlines) {
        const int added = Options.Outlines->Count();
        for (int i = firstOutline; i < added; ++i) {
            (*Options.Outlines)[i].NotCrossPolygon();
            if (Options.PavedOutlines)
                Options.PavedOutlines->Insert(Options.PavedOutlines->Count(), (*Options.Outlines)[i]);
        }
        // Plain-slope mode: the road-edge and slope-top lines of each outline.
        if (Route.NoriMode() == TAONoriMode::onmNori)
            for (int i = firstOutline; i < added; ++i)
                b.AppendEdgeOutlines(i, *Options.Outlines);
    }
}

} // namespace kel
