/*
 * Builds guardrail models from posts, beams or strands, and delineators. MakeGuard adds one model
 * to the route and has MakeRoadsideLines work through the guard rows with MakeGuard_Ranges, which
 * looks up the guard type and colours and hands each station range to MakeGuard_Once. That gathers
 * the stations, walks them in order, joins the beam's shape at each one to the shape before it and
 * sets a post where the station is flagged. The model's lighting flag chooses between round posts
 * and strands and flat faces with outlines.
 */
#include "viewer/scene/GuardrailStep.h"

#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RoadModels.h"
#include "viewer/scene/SceneMath.h"

#include "viewer/scene3d/Kel3DModel.h"
#include "viewer/scene3d/RDMST.h"

#include "core/values/StaList.h"
#include "engine/roaddata/SyuGeoHelpers.h"

#include <array>
#include <cmath>
#include <memory>

namespace kel {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDelineatorR = 0.06;
constexpr double kDelineatorRise = 0.12;
constexpr int kRingPoints = 24;

// 24 points of a circle of radius R about (X, Y, Z) in the vertical plane
// across direction Dir, closed by repeating the first.
std::array<TM3DPoint, kRingPoints + 1> RingPoints(double X, double Y, double Z, double Dir, double R) {
    std::array<TM3DPoint, kRingPoints + 1> p;
    for (int i = 0; i < kRingPoints; ++i) {
        const double a = 2 * kPi * i / kRingPoints;
        const scenemath::TPlanPt q = scenemath::LocalToPlan(X, Y, Dir, 0, R * std::cos(a));
        p[static_cast<std::size_t>(i)] = M3DPoint(q.x, q.y, Z + R * std::sin(a));
    }
    p[kRingPoints] = p[0];
    return p;
}

TM3DPoint At(const scenemath::TPlanPt& P, double Z) {
    return M3DPoint(P.x, P.y, Z);
}

} // namespace

// The last value is the number of outline polylines and must fit what MakeGuard_Once indexes: one
// for each of the rail's eight profile points, two per strand otherwise, so 3 strands need 6 and 5
// need 10. An unknown type leaves S as it was.
bool GuardShapeOf(std::uint8_t GType, TGuardShape& S) {
    switch (GType) {
    case gtRail:
        S = {0.17, 0.275, 0.11, 0, 0, 0, 8};
        return true;
    case gtPipe:
        S = {0.1398, 0.4, 0.09, 3, 0.03025, 0.175, 6};
        return true;
    case gtCable:
        S = {0.1398, 0.57, 0.11, 5, 0.009, 0.13, 10};
        return true;
    default:
        return false;
    }
}

// End posts stand half a post width inside the range. A short last gap is evened out: posts at
// 0.1, 4.1, 8.1 and 9.9 with a step of 4 leave 1.8, under two thirds of the step, so 8.1 moves to
// 7.0, midway between its neighbours.
void GuardPostStations(TRoadsideStations& Posts, double StSta, double EdSta, double PostWidth, double Pitch,
                       const TGuardPostAdder& Add) {
    const TGuardPostAdder add = Add ? Add : [](TRoadsideStations& L, double s) { L.Add(s, 1); };
    const double half = PostWidth / 2, step = StepPitch(Pitch);
    const double first = StSta + half, last = EdSta - half;
    if (step > 0) {
        for (double s : PitchStations(first, step, last, 0, kMaxPitchStations))
            add(Posts, s);
    } else if (first < last) {
        add(Posts, first); // no pitch: the posts at the range ends only
    }
    add(Posts, last);
    Posts.Merge();
    const int n = Posts.Count();
    // The moved post keeps its offset.
    if (n > 2 && Posts[n - 1].Sta - Posts[n - 2].Sta <= step * 2 / 3)
        Posts.At(n - 2).Sta = (Posts[n - 1].Sta + Posts[n - 3].Sta) / 2;
}

void MakeGuard_Once(const TRoadsidePaintSource& Src, TKel3DModel& Model, const TStaList& StaList,
                    const TTeskHEI_BLOCK* Block, double StSta, double EdSta, int LR, const TGuardInfoRec& Row,
                    const TMstGuard& M, std::int32_t BeamColor, std::int32_t PoleColor,
                    std::int32_t DelineatorColor, std::int32_t LineColor) {
    TGuardShape S;
    if (!Src.Syu || !Src.Height || !Block || !GuardShapeOf(M.GType, S))
        return;
    std::vector<TPolyHandle> lines;
    for (int i = 0; i < S.Lines; ++i)
        lines.push_back(Model.AddPolyline(LineColor, 0, 1));

    TRoadsideStations L;
    const auto accept = [&](TRoadsideStations& To, double s) {
        To.AddOnLine(Src, Block, StSta, EdSta, s, 1);
    };
    // The posts come first, while L holds nothing else: the last-gap test reads the list's final
    // entries and would otherwise compare plain stations. Attribute 1 marks a post, 0 a station
    // where only the beam bends.
    GuardPostStations(L, StSta, EdSta, S.PostWidth, M.GPitch, accept);
    L.AddOnLine(Src, Block, StSta, EdSta, StSta, 0);
    for (int i = 0; i < StaList.Count(); ++i)
        L.AddOnLine(Src, Block, StSta, EdSta, StaList[i], 0);
    L.AddOnLine(Src, Block, StSta, EdSta, EdSta, 0);
    L.Merge();

    const bool lit = Model.GetLighting();
    const double half = S.PostWidth / 2;
    // The beam side: the normal side of the posts unless GPos, mirrored on
    // the right.
    double f = Row.GPos ? -1 : 1;
    // With GPos set on the right side the two signs cancel and f is 1 again.
    if (LR == 1)
        f = -f;
    std::int64_t posts = 0;
    std::vector<TM3DPoint> prev, cur;
    double prevDir = 0;
    for (int i = 0; i < L.Count(); ++i) {
        const TRoadsideStation& e = L[i];
        // A station before the block's first item is raised to its start, so that the offset is
        // looked up inside the block.
        double s = e.Sta;
        if (Block->NN > 0 && s < Block->DATA[0].lsta1)
            s = Block->DATA[0].lsta1;
        TTeskXYD xyd;
        // A station that cannot be placed is skipped with prev left alone, so the beam runs
        // straight from the last good station to the next.
        if (SyuXYDWithOffset(nullptr, Src.Syu, Block, s, xyd) != 0)
            continue;
        const double X = xyd.xx, Y = xyd.yy, dir = xyd.sc;
        const double h = Src.Height(s, e.Offset);
        // The beam hangs from the post top, not up from the ground. For the pipe the lowest strand
        // is 0.4 below the top, and three strands 0.175 apart put the highest 0.05 below it.
        const double base = h + M.GHeight - S.BeamBase;
        const scenemath::TPlanPt B = scenemath::LocalToPlan(X, Y, dir, 0, f * (half + S.Side));

        cur.clear();
        if (S.Strands == 0) {
            // The W-beam's profile: out at the flanges, in at the waist.
            const scenemath::TPlanPt O = scenemath::LocalToPlan(B.x, B.y, dir, 0, -f / 15);
            const scenemath::TPlanPt T = scenemath::LocalToPlan(B.x, B.y, dir, 0, -f * 0.075);
            cur.assign({At(O, base), At(B, base + 0.04), At(B, base + 0.1), At(T, base + 0.145),
                        At(T, base + 0.205), At(B, base + 0.25), At(B, base + 0.31), At(O, base + 0.35)});
            // Point k always goes to polyline k, so each outline follows one edge of the profile
            // along the whole range.
            for (std::size_t k = 0; k < cur.size(); ++k)
                Model.AddPolyPoint(lines[k], cur[k]);
            if (!prev.empty())
                for (std::size_t k = 0; k + 1 < cur.size(); ++k)
                    AddRoadsideQuad(Model, lit, {prev[k], prev[k + 1], cur[k + 1], cur[k]}, BeamColor);
        } else {
            for (int k = 0; k < S.Strands; ++k)
                cur.push_back(At(B, base + S.StrandGap * k));
            if (!prev.empty())
                for (int k = 0; k < S.Strands; ++k) {
                    const TM3DPoint& p = prev[static_cast<std::size_t>(k)];
                    const TM3DPoint& c = cur[static_cast<std::size_t>(k)];
                    const double r = S.StrandR;
                    if (lit) {
                        Model.AddPipe(p.dX, p.dY, p.dZ, prevDir, c.dX, c.dY, c.dZ, dir, r, BeamColor, 0);
                        continue;
                    }
                    // Unlit, a strand is an upright band from r below to r above its axis,
                    // outlined along both edges. The lit branch above leaves the strand polylines
                    // without points.
                    const TM3DPoint pu = M3DPoint(p.dX, p.dY, p.dZ + r), pd = M3DPoint(p.dX, p.dY, p.dZ - r);
                    const TM3DPoint cu = M3DPoint(c.dX, c.dY, c.dZ + r), cd = M3DPoint(c.dX, c.dY, c.dZ - r);
                    const TM3DPoint q[4] = {pu, pd, cd, cu};
                    Model.AddFace(q, 4, BeamColor, -1);
                    Model.AddPolyPoint(lines[static_cast<std::size_t>(2 * k)], pd);
                    Model.AddPolyPoint(lines[static_cast<std::size_t>(2 * k)], cd);
                    Model.AddPolyPoint(lines[static_cast<std::size_t>(2 * k + 1)], pu);
                    Model.AddPolyPoint(lines[static_cast<std::size_t>(2 * k + 1)], cu);
                }
        }
        // The shape just built becomes the start of the next stretch; its direction is kept too,
        // as AddPipe takes one for each end.
        prev.swap(cur);
        prevDir = dir;

        if (e.Attr & 1) {
            const double top = h + M.GHeight;
            if (lit) {
                Model.AddCylinder(X, Y, h, half, M.GHeight, PoleColor);
            } else {
                // Two flat posts crossed: along the route and across it.
                const scenemath::TPlanPt ends[2][2] = {
                    {scenemath::LocalToPlan(X, Y, dir, half, 0), scenemath::LocalToPlan(X, Y, dir, -half, 0)},
                    {scenemath::LocalToPlan(X, Y, dir, 0, -half),
                     scenemath::LocalToPlan(X, Y, dir, 0, half)}};
                for (const auto& c : ends) {
                    const TM3DPoint q[4] = {At(c[0], h), At(c[0], top), At(c[1], top), At(c[1], h)};
                    Model.AddFace(q, 4, PoleColor, -1);
                    const TPolyHandle o = Model.AddPolyline(LineColor, 0, 1);
                    for (const TM3DPoint& p : q)
                        Model.AddPolyPoint(o, p);
                    Model.AddPolyPoint(o, q[0]);
                }
            }
            // Counts drawn posts from 0, so a DPitch of 3 marks posts 0, 3 and 6. Zero means no
            // delineators and must be tested before the modulo.
            if (M.DPitch != 0 && posts % M.DPitch == 0) {
                const double zc = top + kDelineatorRise;
                const auto rim = RingPoints(X, Y, zc, dir, kDelineatorR);
                const TM3DPoint C = M3DPoint(X, Y, zc);
                // The disc is a fan of 24 quads that name the centre twice. The rim's repeated
                // first point makes rim[k + 1] valid for the last one.
                for (std::size_t k = 0; k < kRingPoints; ++k)
                    AddRoadsideQuad(Model, lit, {C, rim[k], rim[k + 1], C}, DelineatorColor);
            }
            ++posts;
        }
        Model.DataBreak();
    }
}

void MakeGuard_Ranges(const TRoadsidePaintSource& Src, TKel3DModel& Model, const TStaList& StaList,
                      const TTeskHEI_BLOCK* Block, int FkIdx, int Lnn, const TStaRange& Ranges,
                      const TGuardInfoRec& Row, const TMstGuardList* Master, bool Reversed) {
    // GStyle indexes the master list, so a row outside it draws nothing, as does an erased row.
    if (Row.bErase || !Master || Row.GStyle < 0 || Row.GStyle >= Master->Count() || !Block)
        return;
    const TMstGuard& M = *Master->GetItem(Row.GStyle);
    PaintRoadsideRanges(*Block, Row.Dist, FkIdx, Lnn, Reversed, Ranges,
                        [&](const TTeskHEI_BLOCK* Shifted, double SSta, double ESta, int LR) {
                            // Colours are added to the model for each range; a cable's strands
                            // take colour 0, while its posts keep the master's colour.
                            const std::int32_t beam = Model.AddTColor(
                                M.GType == gtCable ? 0u : static_cast<std::uint32_t>(M.GColor));
                            const std::int32_t pole = Model.AddTColor(static_cast<std::uint32_t>(M.GColor));
                            const std::int32_t delineator =
                                Model.AddTColor(static_cast<std::uint32_t>(M.DColor));
                            const std::int32_t line = Model.AddTColor(0);
                            MakeGuard_Once(Src, Model, StaList, Shifted, SSta, ESta, LR, Row, M, beam, pole,
                                           delineator, line);
                        });
}

void MakeGuard(TRDRoute& Route, TStaList& StaList, int AreaIdx, THeiData& OfkHei,
               const TLineNoseSource& Noses) {
    // The model is added before anything is drawn and stays in the list even when there is no
    // master, in which case MakeGuard_Ranges returns at once and the model gets no guards.
    Route.GuardModel.push_back(std::make_unique<TKel3DModel_Guard>(Route.MstGetter()));
    TRDMST* mst = RoadsideMaster(Route);
    MakeRoadsideLines(Route, *Route.GuardModel.back(), StaList, AreaIdx, OfkHei, Route.GuardData(),
                      mst ? &mst->GuardList() : nullptr, &TGuardInfoRec::GStyle, &TRampInfoRec::GuardFlg,
                      MakeGuard_Ranges, Noses);
}

} // namespace kel
