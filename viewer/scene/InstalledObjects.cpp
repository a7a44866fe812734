/*
 * Turns a route's installed-object rows into faces of a model. MakeSecchi walks the rows of one
 * area, spreads a row's repeated objects over the area's station range and asks a TRoadsidePlacer
 * for the point of each. MakeSecchiBoard gives the corners there, TiltPoints leans them, and they
 * enter the model as a single board, a crossed pair or a box. The placer holds a reference to the
 * caller's edge lines and one scratch line that Place overwrites on each call, so those edge lines
 * must outlive it.
 */
#include "viewer/scene/InstalledObjects.h"

#include "alignment/Sorvan.h"
#include "core/base/Quaternion.h"
#include "engine/roaddata/HeiData.h"
#include "engine/section/OfkRecords.h"
#include "viewer/roadmodel/RoadsideRows.h"
#include "viewer/scene/PlotRanges.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RouteUnit.h"
#include "viewer/scene/SceneMath.h"
#include "viewer/scene3d/FukuInfo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kel {

using scenemath::LocalToPlan;

TKel3DModel_Secchi::TKel3DModel_Secchi() {
    SetBaseColor(0, RGBTriple(255, 255, 255));
    SetBaseColor(1, RGBTriple(0, 0, 0));
}

TKel3DModel& SecchiModelOf(TRDRoute& Route) {
    std::unique_ptr<TKel3DModel>& slot = Route.SecchiModel;
    // The build table makes it before the step; a plain empty one left by
    // an older scene becomes ours.
    if (!dynamic_cast<TKel3DModel_Secchi*>(slot.get()) && (!slot || slot->VertexCount() == 0))
        slot = std::make_unique<TKel3DModel_Secchi>();
    // A model of another class that already holds vertices is kept, so the caller gets a usable
    // model but cannot count on its class.
    return *slot;
}

// ---- placement on width edges

TRoadsidePlacer::TRoadsidePlacer(TRDRoute& Route, int AreaIdx, THeiData& HeiData)
    : FRoute(Route), FArea(AreaIdx), FHei(HeiData), FWork(std::make_unique<THeiData>()) {
    // Place writes its moved line into block 0, so that block has to exist before the first call.
    FWork->SetBlockCount(1);
    // Without an alignment or a valid area the range stays 0 .. 0, and Clamp then turns any finite
    // station into 0.
    const TTeskSYU* syu = Route.Syu();
    const TTeskOFK_BLOCK* blk = Route.CurOfkBlock();
    if (syu && blk && blk->AREA && AreaIdx >= 0 && AreaIdx < blk->nn)
        GetAreaStaRange(*syu, *blk, AreaIdx, FRange);
    const TFukuBlock* fb = Route.CurFukuData();
    if (fb && AreaIdx >= 0 && AreaIdx < fb->Count())
        FLnn = fb->GetItems(AreaIdx).Lnn();
}

TRoadsidePlacer::~TRoadsidePlacer() = default;

// The end wins if the range is reversed: with 50 .. 40, station 45 is raised to 50 and then
// lowered to 40.
double TRoadsidePlacer::Clamp(double Sta) const {
    // Raised to the start first, then lowered to the end.
    return std::min(std::max(Sta, FRange[0]), FRange[1]);
}

int TRoadsidePlacer::EdgeLine(int FkIdx) const {
    const int e = FRoute.FukuIdxToOfkIdx(FRoute.OfkIdx(), FArea, FkIdx);
    return e >= 0 && e < FHei.BlockCount() ? e : -1;
}

// Line Lnn itself does not count as right; only the lines after it do. The index is not checked
// against the edge lines here, so callers test EdgeLine first.
bool TRoadsidePlacer::RightSide(int FkIdx) const {
    return FRoute.FukuIdxToOfkIdx(FRoute.OfkIdx(), FArea, FkIdx) > FLnn;
}

const TTeskHEI_BLOCK* TRoadsidePlacer::Edge(int FkIdx) const {
    const int e = EdgeLine(FkIdx);
    return e < 0 ? nullptr : FHei.GetBlocks(e);
}

bool TRoadsidePlacer::EdgeOffset(int FkIdx, double Sta, double& Offset) const {
    Offset = 0;
    const TTeskHEI_BLOCK* b = Edge(FkIdx);
    return b && HeiBlockOffset(b, Sta, Offset);
}

// The plan point comes from the line moved by Dist, but the height is taken at the offset d of the
// unmoved edge, so an object beside the road stands at the level of the edge.
bool TRoadsidePlacer::Place(int FkIdx, double Dist, double Sta, TRoadsidePoint& P) {
    const TTeskHEI_BLOCK* b = Edge(FkIdx);
    double d = 0;
    if (!b || !HeiBlockOffset(b, Sta, d) || !FRoute.Syu())
        return false;
    OffsetHei(*FWork, 0, *b, Dist);
    TTeskXYD xyd{};
    if (orvSyuXYD1(FRoute.Syu(), FWork->GetBlocks(0), Sta, &xyd) != 0)
        return false;
    const TRDCalcHeightRec rec = FRoute.MakeCalcHeightRec_Sta(Sta);
    P.X = xyd.xx;
    P.Y = xyd.yy;
    P.Dir = xyd.sc;
    P.Z = FRoute.RouteCalcH(rec, Sta, d);
    P.EdgeOffset = d;
    // P is already filled when this test fails, so its values count only when the result is true.
    return std::isfinite(P.X) && std::isfinite(P.Y) && std::isfinite(P.Dir) && std::isfinite(P.Z);
}

// ---- boards and boxes

void MakeSecchiBoard(TQuadCorners& Points, double X, double Y, double Z, double Dir, double Turn,
                     const TSecchiFrame& Frame) {
    const double w = Frame.Width;
    // The mode picks which part of the board sits on the point. For a width of 2 the centre is
    // shifted by 1, 0 or -1 for modes 0, 1 and 2, so the board spans 0 .. 2, -1 .. 1 or -2 .. 0.
    // Any other mode acts like 0.
    const double h = Frame.HMode == 1 ? w / 2 : Frame.HMode == 2 ? w : 0;
    const auto c = LocalToPlan(X, Y, Dir, Frame.DepthShift, w / 2 - h);
    // Turn is applied at the shifted centre, so a board turned by a quarter crosses the unturned
    // one in its middle whatever the mode.
    const auto p0 = LocalToPlan(c.x, c.y, Dir + Turn, 0, -w / 2);
    const auto p1 = LocalToPlan(c.x, c.y, Dir + Turn, 0, w / 2);
    Points = {M3DPoint(p0.x, p0.y, Z), M3DPoint(p1.x, p1.y, Z), M3DPoint(p1.x, p1.y, Z + Frame.Height),
              M3DPoint(p0.x, p0.y, Z + Frame.Height)};
}

void TiltPoints(TQuadCorners& Points, double X, double Y, double Z, double Dir, double DownAngle) {
    // The axis passes through the foot point at height Z. The bottom corners of an unturned board
    // without depth shift lie on it and stay put, while the top ones swing.
    const auto a = LocalToPlan(0, 0, Dir, 0, 1);
    const TPoint3Dd axis(a.x, a.y, 0);
    TQuaternion q(true);
    for (TM3DPoint& p : Points) {
        q.SetXYZ(p.dX, p.dY, p.dZ);
        q.Rotation(X, Y, Z, -DownAngle, axis);
        q.GetXYZ(p.dX, p.dY, p.dZ);
    }
}

void AddSecchiBox(TKel3DModel& Model, std::int32_t ColorIndex, const TQuadCorners& F, const TQuadCorners& B) {
    // Equal indices in F and B must be matching corners. Neighbouring faces run along their shared
    // edge in opposite directions, the front from F[1] to F[2] and the side from F[2] to F[1], so
    // all six wind alike seen from outside.
    const TM3DPoint faces[6][4] = {
        {F[0], F[1], F[2], F[3]}, // front
        {B[1], B[0], B[3], B[2]}, // back
        {F[1], B[1], B[2], F[2]}, // side
        {B[0], F[0], F[3], B[3]}, // side
        {F[3], F[2], B[2], B[3]}, // top
        {F[1], F[0], B[0], B[1]}, // bottom
    };
    for (const auto& f : faces)
        Model.AddFace(f, 4, ColorIndex, -1);
}

namespace {

// The horizontal mode of a board on the right-hand side: mirrored.
int MirrorHMode(int m) {
    // The two outer modes swap and the centred one stays. An unknown mode gives 2, the mirror of
    // 0, which is how MakeSecchiBoard reads it on the left.
    return m == 0 ? 2 : m == 1 ? 1 : m == 2 ? 0 : 2;
}

// The stations of the n repeated objects of a row, each clamped by Clamp.
// Objects pulled onto the same station are one object there: a damaged
// row with a huge count costs no more than the range holds.
template <class C, class F>
void ForEachObjectSta(double Sta, double Pitch, std::int64_t n, double S, double E, C&& Clamp, F&& f) {
    if (!std::isfinite(Sta))
        return;
    bool any = false;
    double prev = 0;
    // Stations arrive in rising order, so comparing with the previous one is enough to drop
    // repeats.
    auto put = [&](double s) {
        if (any && s == prev)
            return;
        any = true;
        prev = s;
        f(s);
    };
    if (n <= 1 || !(Pitch > 0) || !std::isfinite(Pitch)) {
        put(Clamp(Sta));
        return;
    }
    // The limits are applied before the cast because converting a double too large for the integer
    // type is undefined.
    auto index = [n](double k) {
        return k <= 0 ? std::int64_t{0} : k >= static_cast<double>(n) ? n : static_cast<std::int64_t>(k);
    };
    if (Sta < S)
        put(Clamp(Sta));
    // Only the objects inside the range are looped over; those beyond either end collapse into one
    // at that end. With Sta 0, Pitch 10, n 100 and range 35 .. 62, j runs from 4 to 6 and the
    // stations are 35, 40, 50, 60 and 62.
    const std::int64_t j0 = Sta < S ? index(std::ceil((S - Sta) / Pitch)) : 0;
    const std::int64_t j1 = E < Sta ? -1 : std::min(n - 1, index(std::floor((E - Sta) / Pitch)));
    for (std::int64_t j = j0; j <= j1; ++j)
        put(Clamp(Sta + static_cast<double>(j) * Pitch));
    const double last = Sta + static_cast<double>(n - 1) * Pitch;
    if (last > E)
        put(Clamp(last));
}

} // namespace

void MakeSecchi(TRDRoute& Route, TKel3DModel& Model, int AreaIdx, THeiData& HeiData) {
    TSecchiInfo* list = AreaRowsOf(Route.SecchiRows(), Route.OfkIdx(), AreaIdx);
    if (!list)
        return;
    TSecchiInfo& rows = *list;
    TRoadsidePlacer placer(Route, AreaIdx, HeiData);
    const double S = placer.StartSta(), E = placer.EndSta();
    for (int k = 0; k < rows.Count(); ++k) {
        const TSecchiInfoRec& r = *rows.GetItem(k);
        if (r.bErase || placer.EdgeLine(r.fkIdx) < 0)
            continue;
        int type = r.ModelType;
        // A box without depth would have coinciding front and back, so it is drawn as a plain
        // board and may then carry a texture.
        if (type == 2 && !(r.Depth > 0))
            type = 0;
        if (type < 0 || type > 2)
            continue;
        const bool right = placer.RightSide(r.fkIdx);
        const std::int32_t color = Model.AddTColor(static_cast<std::uint32_t>(r.Color));
        const std::int32_t tex = type == 2 ? -1 : Model._AddTexture(r.TexFileName, Route.RDIMG());
        TSecchiFrame frame;
        frame.HMode = right ? MirrorHMode(r.HPosi) : r.HPosi;
        frame.Width = r.Width;
        frame.Height = r.Height;
        const std::int64_t n = r.Count < 1 ? 1 : r.Count;
        ForEachObjectSta(
            r.Sta, r.Pitch, n, S, E, [&](double s) { return placer.Clamp(s); },
            [&](double s) {
                TRoadsidePoint p;
                if (!placer.Place(r.fkIdx, r.Dist, s, p))
                    return;
                const double z = p.Z + r.HOffset;
                const double a = p.Dir + r.Angle;
                TQuadCorners front;
                // The frame is shared by all objects of the row and the box branch leaves Depth in
                // it, so the shift is reset before each front.
                frame.DepthShift = 0;
                MakeSecchiBoard(front, p.X, p.Y, z, a, 0, frame);
                TiltPoints(front, p.X, p.Y, z, a, r.DownAngle);
                if (type == 2) {
                    TQuadCorners back;
                    frame.DepthShift = r.Depth;
                    MakeSecchiBoard(back, p.X, p.Y, z, a, 0, frame);
                    // Tilting about the front's foot line, not the back's own, keeps the box
                    // rigid.
                    TiltPoints(back, p.X, p.Y, z, a, r.DownAngle);
                    AddSecchiBox(Model, color, front, back);
                    return;
                }
                Model.AddFace(front.data(), front.size(), color, tex);
                if (type == 1) {
                    TQuadCorners cross;
                    MakeSecchiBoard(cross, p.X, p.Y, z, a, std::numbers::pi / 2, frame);
                    TiltPoints(cross, p.X, p.Y, z, a, r.DownAngle);
                    Model.AddFace(cross.data(), cross.size(), color, tex);
                }
            });
    }
}

} // namespace kel
