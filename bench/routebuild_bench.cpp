// Route build pieces on a 10 km route (clothoid - arc - clothoid between
// straights), one core: white lines on the 9 offset lines of an area,
// W-beam guardrails along both outer lines, 2 km of noise barrier, and the
// plan triangulation of ground points taken every 20 m. Each runs beside
// its reference in the same program: the lines, guardrails and barrier
// beside a direct per-station evaluation that adds the same faces, the
// triangulation beside CGAL's Delaunay triangulation of the same points. On
// a 10 km scene route (two areas, one lane and a kerb a side) 100 installed
// objects and 50 signs are built beside a direct evaluation that adds the
// same faces, one alignment evaluation per face.
#include "Ratio.h"
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "RoadsideObjectRows.h"
#include "alignment/Sorvan.h"
#include "alignment/tests/SorvanTestSupport.h"
#include "core/values/StaList.h"
#include "viewer/roadmodel/RoadsideRows.h"
#include "viewer/roadmodel/tests/RoadRoute.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/scene/BarrierStep.h"
#include "viewer/scene/Delaunay.h"
#include "viewer/scene/GuardrailStep.h"
#include "viewer/scene/InstalledObjects.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/RoadModels.h"
#include "viewer/scene/SignStep.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene/WhiteLineStrip.h"
#include "viewer/scene3d/Kel3DModel.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/RDMasterLists.h"
#include "viewer/scene3d/SignInfo.h"

using namespace kel;
namespace kt = kel::testing;

namespace {

// Offsets are in metres, negative to the left and positive to the right of the alignment. Index 0
// and kLines - 1 are the outer lines that the guardrail and barrier runs take, and the odd indexes
// are the dashed lines, so a new entry shifts both choices.
constexpr int kLines = 9;
constexpr double kLineOffsets[kLines] = {-7.25, -5.5, -3.5, -1.75, 0, 1.75, 3.5, 5.5, 7.25};

// Holds one offset row per line and, in blocks, raw pointers to those rows. A copy of the struct
// would still point into the rows of its source, so it is built once and handed out by reference.
struct Route {
    kt::TestAlignment a;
    std::vector<std::vector<TTeskHEI_DATA>> items;
    std::vector<TTeskHEI_BLOCK> blocks;
    TStaList sta;
    // Rises 1 % along the route and falls 2 % to both sides of the centre. At station 1000 and
    // offset -3.5 the height is 30 + 10 - 0.07 = 39.93. PaintSource and the direct guardrail and
    // barrier runs repeat this formula, so a change here must be made there too.
    TRouteHeights3 heights = [](double s, const double (&o)[3], double (&z)[3]) {
        for (int i = 0; i < 3; ++i)
            z[i] = 30 + 0.01 * s - 0.02 * std::fabs(o[i]);
    };
    Route() {
        const double R = 800, A = 300;
        // A clothoid has the length A * A / R, here 90000 / 800 = 112.5 m. Taking both from the
        // arc leaves it 4775 m, and 2000 + 112.5 + 4775 + 112.5 + 3000 gives exactly 10,000 m.
        a.Build({-120000, 250000, 0.4}, 0,
                {kt::Straight(2000), kt::Clothoid(A, 0, R), kt::Arc(R, 5000 - 2 * A * A / R),
                 kt::Clothoid(A, R, 0), kt::Straight(3000)});
        items.resize(kLines);
        blocks.resize(kLines);
        for (int i = 0; i < kLines; ++i) {
            TTeskHEI_DATA d{};
            d.lsta1 = 0;
            d.lsta2 = a.syu.esta;
            // Equal offsets at both ends keep the line parallel to the alignment over its full
            // length.
            d.d1 = d.d2 = kLineOffsets[i];
            items[static_cast<std::size_t>(i)].push_back(d);
            std::memset(&blocks[static_cast<std::size_t>(i)], 0, sizeof(TTeskHEI_BLOCK));
            blocks[static_cast<std::size_t>(i)].NN = 1;
            // The address is taken after the push_back, which may move the row's storage. Adding
            // another row to this item later could leave DATA dangling.
            blocks[static_cast<std::size_t>(i)].DATA = items[static_cast<std::size_t>(i)].data();
        }
        // Stations every 5 m plus the main points.
        for (double s = 0; s <= a.syu.esta; s += 5)
            sta.Add(s);
        // The main points mostly fall between the 5 m steps: the first clothoid ends at 2112.5,
        // for example. Without them the faces would cut across the change of curvature.
        for (int i = 0; i < a.syu.nn; ++i)
            sta.Add(a.rows[static_cast<std::size_t>(i)].sta);
        // A main point such as 2000 also lies on the 5 m grid. Sorting brings the equal stations
        // together before the duplicates go; a station left twice would give faces of no length.
        sta.Sort();
        sta.DeleteDup();
    }
};

// Built on the first call and shared by the benchmarks after that. They fetch it before their
// timed loops, so its construction isn't measured.
Route& TheRoute() {
    static Route r;
    return r;
}

// Adds the culled and the unculled list of one colour, so the count doesn't depend on which of the
// two a builder fills.
std::size_t FaceCount(const TKel3DModel& m, int color) {
    return m.FaceListCull(color).size() + m.FaceList(color).size();
}

// All nine lines, the outer and centre ones solid, the lane lines dashed.
void BM_WhiteLines(benchmark::State& st) {
    Route& r = TheRoute();
    std::size_t faces = 0;
    for (auto _ : st) {
        // A fresh model per iteration keeps faces from piling up; its construction and destruction
        // are part of the measured time.
        TKel3DModel m;
        for (int i = 0; i < kLines; ++i) {
            // Picks the offsets -5.5, -1.75, 1.75 and 5.5. The strip itself runs from -0.075 to
            // 0.075 about its line, so it is 0.15 m wide.
            const bool dashed = i == 1 || i == 3 || i == 5 || i == 7;
            MakeWhiteLine_Once(&r.a.syu, m, r.sta, r.heights, &r.blocks[static_cast<std::size_t>(i)], 0,
                               r.a.syu.esta, -0.075, 0.075, dashed ? ltDash : ltSolid, 8, 12, 1, false);
        }
        faces = FaceCount(m, 1);
        benchmark::DoNotOptimize(faces);
    }
    // The count is that of one iteration. The flag multiplies it by the iterations and divides by
    // the time, so 40,000 faces in 10 ms read as 4 million a second.
    st.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
    // A station counts once for each line, since each line is evaluated there anew.
    st.counters["stations/s"] = benchmark::Counter(static_cast<double>(r.sta.Count()) * kLines,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

// The reference: every line solid, evaluated per station directly and the
// same two faces added between neighbours.
void BM_WhiteLinesDirect(benchmark::State& st) {
    Route& r = TheRoute();
    std::size_t faces = 0;
    for (auto _ : st) {
        TKel3DModel m;
        m.SetCullFace(true);
        for (int i = 0; i < kLines; ++i) {
            // These start afresh for each line; otherwise a quad would join the end of one line to
            // the start of the next.
            TM3DPoint prev[3];
            bool has = false;
            for (int k = 0; k < r.sta.Count(); ++k) {
                TTeskXYD x;
                std::memset(&x, 0, sizeof x);
                orvSyuXYD1(&r.a.syu, &r.blocks[static_cast<std::size_t>(i)], r.sta[k], &x);
                // Left edge, middle and right edge of the strip, so each edge gets the height of
                // its own offset and the strip follows the crossfall.
                const double off[3] = {kLineOffsets[i] - 0.075, kLineOffsets[i], kLineOffsets[i] + 0.075};
                double z[3];
                r.heights(r.sta[k], off, z);
                const double sn = std::sin(x.ss), cs = std::cos(x.ss);
                // The direction to the right is (-sin, cos). At heading 0 the left edge is at yy -
                // 0.075 and the right edge at yy + 0.075. The 0.01 lifts the strip 1 cm above the
                // road heights.
                const TM3DPoint p[3] = {M3DPoint(x.xx + 0.075 * sn, x.yy - 0.075 * cs, z[0] + 0.01),
                                        M3DPoint(x.xx, x.yy, z[1] + 0.01),
                                        M3DPoint(x.xx - 0.075 * sn, x.yy + 0.075 * cs, z[2] + 0.01)};
                // The first station has no neighbour behind it, so n stations give 2 * (n - 1)
                // faces a line. The corners go round the quad: two from the last station, then two
                // from this one in reverse.
                if (has) {
                    m.AddFace({prev[0], prev[1], p[1], p[0]}, 1, -1);
                    m.AddFace({prev[1], prev[2], p[2], p[1]}, 1, -1);
                }
                std::copy(p, p + 3, prev);
                has = true;
            }
        }
        faces = FaceCount(m, 1);
        benchmark::DoNotOptimize(faces);
    }
    st.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
}

// The painting source of the route: its alignment, the same heights at
// one offset, the whole route as build range.
TRoadsidePaintSource PaintSource(Route& r) {
    // The source borrows the alignment from the route by pointer, so the route must outlive it.
    // TheRoute's static object does.
    TRoadsidePaintSource src;
    src.Syu = &r.a.syu;
    src.Height = [](double s, double o) { return 30 + 0.01 * s - 0.02 * std::fabs(o); };
    src.PlotSSta = 0;
    src.PlotESta = r.a.syu.esta;
    return src;
}

// Shared by the builder run and its direct counterpart, so a change of pitch or beam height
// reaches both. GPitch is the post spacing in metres, while the direct run counts DPitch in posts.
TMstGuard GuardType() {
    TMstGuard m{};
    m.GType = gtRail;
    m.GColor = 0x808080;
    m.GPitch = 4;
    m.GHeight = 1.0;
    m.DPitch = 5;
    m.DColor = 0x00FFFF;
    return m;
}

// A W-beam guardrail on each outer line (left and right side), posts every 4 m.
void BM_Guardrails(benchmark::State& st) {
    Route& r = TheRoute();
    const TRoadsidePaintSource src = PaintSource(r);
    const TMstGuard m = GuardType();
    TGuardInfoRec row{};
    std::size_t faces = 0;
    for (auto _ : st) {
        TKel3DModel_Guard model(nullptr);
        // Block 0 goes with side 0 and the last block with side 1. The direct run pairs its side
        // and line in the same way.
        MakeGuard_Once(src, model, r.sta, &r.blocks[0], 0, r.a.syu.esta, 0, row, m, 1, 1, 2, 3);
        MakeGuard_Once(src, model, r.sta, &r.blocks[kLines - 1], 0, r.a.syu.esta, 1, row, m, 1, 1, 2, 3);
        // Colour 1 and colour 2 are counted together because the delineators have a colour of
        // their own; the direct run puts beams and posts under 1 and delineators under 2.
        faces = FaceCount(model, 1) + FaceCount(model, 2);
        benchmark::DoNotOptimize(faces);
    }
    st.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
}

// The reference: the same stations (list stations and posts) evaluated
// directly, the same beam quads and outlines, crossed posts with outlines
// and delineator fans added.
void BM_GuardrailsDirect(benchmark::State& st) {
    Route& r = TheRoute();
    const TMstGuard m = GuardType();
    const double w = 0.17, len = r.a.syu.esta;
    std::size_t faces = 0;
    for (auto _ : st) {
        TKel3DModel_Guard model(nullptr);
        for (int side = 0; side < 2; ++side) {
            const int line = side == 0 ? 0 : kLines - 1;
            // Turns the beam towards the road. Positive v is to the right, so the left rail takes
            // +1 and the right rail -1.
            const double f = side == 0 ? 1 : -1;
            // Pairs of a station and a flag, 1 where a post stands. The beam gets a section at
            // both kinds, so it also bends at the posts.
            std::vector<std::pair<double, int>> at;
            for (int k = 0; k < r.sta.Count(); ++k)
                at.emplace_back(r.sta[k], 0);
            // The first post stands half its width inside the start, at 0.085, so that it doesn't
            // reach past the route. The loop runs on to 9996.085.
            for (double s = w / 2; s < len - w / 2; s += m.GPitch)
                at.emplace_back(s, 1);
            // The last post stands half a width before the end whatever the pitch leaves over.
            // With the 2500 from the loop this makes 2501 posts a side.
            at.emplace_back(len - w / 2, 1);
            // Merges posts and list stations into one run along the route; faces join neighbours
            // in this order, so unsorted entries would fold the beam back on itself.
            std::sort(at.begin(), at.end());
            std::vector<TM3DPoint> prev;
            std::vector<TPolyHandle> along;
            // One line along the rail for each of the eight section points below. The two counts
            // must stay equal, because the points index this vector.
            for (int k = 0; k < 8; ++k)
                along.push_back(model.AddPolyline(3, 0, 1));
            int posts = 0;
            for (const auto& [s, post] : at) {
                TTeskXYD x;
                std::memset(&x, 0, sizeof x);
                orvSyuXYD1(&r.a.syu, &r.blocks[static_cast<std::size_t>(line)], s, &x);
                const double h = 30 + 0.01 * s - 0.02 * std::fabs(kLineOffsets[line]);
                // The beam's lower edge is 0.725 m above the line at a GHeight of 1, and its upper
                // edge 0.35 m higher, at 1.075 m.
                const double sn = std::sin(x.sc), cs = std::cos(x.sc), base = h + m.GHeight - 0.275;
                // v across to the right is (-sin, cos); u along is (cos, sin).
                auto P = [&](double u, double v, double z) {
                    // Maps a local point to the plan: u along the route, v to its right, z as an
                    // absolute height. At heading 0, P(1, 2, z) is (xx + 1, yy + 2, z).
                    return M3DPoint(x.xx + u * cs - v * sn, x.yy + u * sn + v * cs, z);
                };
                // Distances of the beam from its line: b is the crests, o the outer lips and t the
                // groove between the crests. On the left side they are 0.195, 0.128 and 0.12; the
                // right side has the same values negated.
                const double b = f * 0.195, o = b - f / 15, t = b - f * 0.075;
                // The W from bottom to top: lip, lower crest, groove, upper crest, lip. The order
                // matters, since neighbours in this list become the edges of the beam quads.
                const std::vector<TM3DPoint> cur{
                    P(0, o, base),         P(0, b, base + 0.04), P(0, b, base + 0.1),  P(0, t, base + 0.145),
                    P(0, t, base + 0.205), P(0, b, base + 0.25), P(0, b, base + 0.31), P(0, o, base + 0.35)};
                for (std::size_t k = 0; k < cur.size(); ++k)
                    model.AddPolyPoint(along[k], cur[k]);
                // Eight points give seven quads between two stations.
                if (!prev.empty())
                    for (std::size_t k = 0; k + 1 < cur.size(); ++k)
                        model.AddFace({prev[k], prev[k + 1], cur[k + 1], cur[k]}, 1, -1);
                prev = cur;
                // A plain list station ends here, after its beam section; what follows is for
                // posts.
                if (!post)
                    continue;
                // A post is two upright rectangles that cross on its axis, the first along the
                // route and the second across it, each w wide and 1 m high.
                for (int q = 0; q < 2; ++q) {
                    const std::vector<TM3DPoint> face =
                        q == 0 ? std::vector<TM3DPoint>{P(w / 2, 0, h), P(w / 2, 0, h + 1),
                                                        P(-w / 2, 0, h + 1), P(-w / 2, 0, h)}
                               : std::vector<TM3DPoint>{P(0, -w / 2, h), P(0, -w / 2, h + 1),
                                                        P(0, w / 2, h + 1), P(0, w / 2, h)};
                    model.AddFace(face, 1, -1);
                    const TPolyHandle ol = model.AddPolyline(3, 0, 1);
                    for (const TM3DPoint& p : face)
                        model.AddPolyPoint(ol, p);
                    // Repeats the first corner to close the outline, five points for four edges.
                    model.AddPolyPoint(ol, face[0]);
                }
                // The counter is tested before it is raised, so the first post has a delineator
                // and then each fifth one, 20 m apart. Posts 0 to 2500 give 501 on a side.
                if (posts++ % m.DPitch == 0) {
                    const TM3DPoint c = P(0, 0, h + 1.12);
                    // A disc of radius 0.06 m, upright across the route, in 24 sectors. Each
                    // sector is a triangle written as a quad whose last corner repeats the centre,
                    // and the last sector ends at a full turn, which closes the disc.
                    for (int i = 0; i < 24; ++i) {
                        const double a1 = 2 * M_PI * i / 24, a2 = 2 * M_PI * (i + 1) / 24;
                        model.AddFace({c, P(0, 0.06 * std::cos(a1), h + 1.12 + 0.06 * std::sin(a1)),
                                       P(0, 0.06 * std::cos(a2), h + 1.12 + 0.06 * std::sin(a2)), c},
                                      2, -1);
                    }
                }
            }
        }
        faces = FaceCount(model, 1) + FaceCount(model, 2);
        benchmark::DoNotOptimize(faces);
    }
    st.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
}

// 2 km of 3 m wall with a 1.5 m overhang, 0.5 m height pitch, cross
// outlines every 10 m, on the right outer line.
TRDBarrier BarrierType() {
    TRDBarrier m{};
    m.Color = 0x00C0FF;
    m.LHeight = 3;
    m.ArcR = 2;
    m.ArcLen = 1.5;
    m.HPitch = 0.5;
    m.VPitch = 10;
    return m;
}

void BM_Barrier(benchmark::State& st) {
    Route& r = TheRoute();
    const TRoadsidePaintSource src = PaintSource(r);
    const TRDBarrier m = BarrierType();
    std::size_t faces = 0;
    for (auto _ : st) {
        TKel3DModel_Barrier model(nullptr);
        // Stations 4000 to 6000 lie wholly within the arc, which runs from 2112.5 to 6887.5, so
        // the wall is built on a constant curve.
        MakeBarrier_Once(src, model, r.sta, &r.blocks[kLines - 1], 4000, 6000, 1, m, 1, 2);
        faces = FaceCount(model, 1);
        benchmark::DoNotOptimize(faces);
    }
    st.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
}

// The reference: the same stations evaluated directly, the same section
// points (the overhang arc by its circle) and quads, outlines along and
// across.
void BM_BarrierDirect(benchmark::State& st) {
    Route& r = TheRoute();
    const TRDBarrier m = BarrierType();
    const int line = kLines - 1;
    std::size_t faces = 0;
    for (auto _ : st) {
        TKel3DModel_Barrier model(nullptr);
        std::vector<std::pair<double, int>> at;
        // The strict bounds leave out both ends, which the next loop adds itself.
        for (int k = 0; k < r.sta.Count(); ++k)
            if (r.sta[k] > 4000 && r.sta[k] < 6000)
                at.emplace_back(r.sta[k], 0);
        for (double s = 4000; s <= 6000; s += m.VPitch)
            at.emplace_back(s, 1);
        std::sort(at.begin(), at.end());
        at.erase(std::unique(at.begin(), at.end(), [](auto& a, auto& b) { return a.first == b.first; }),
                 at.end());
        std::vector<TM3DPoint> prev;
        std::vector<TPolyHandle> along;
        for (const auto& [s, cross] : at) {
            TTeskXYD x;
            std::memset(&x, 0, sizeof x);
            orvSyuXYD1(&r.a.syu, &r.blocks[static_cast<std::size_t>(line)], s, &x);
            const double h = 30 + 0.01 * s - 0.02 * std::fabs(kLineOffsets[line]);
            const double sn = std::sin(x.sc), cs = std::cos(x.sc);
            std::vector<TM3DPoint> cur;
            // Wall points at 0, 0.5 and so on to 2.5. The loop stops short of the top, which is
            // then added once at its exact height even if the pitch doesn't divide it. HPitch must
            // be above zero, or neither this loop nor the next would end.
            for (double z = 0; z < m.LHeight; z += m.HPitch)
                cur.push_back(M3DPoint(x.xx, x.yy, h + z));
            cur.push_back(M3DPoint(x.xx, x.yy, h + m.LHeight));
            // The overhang goes on from the wall top by arc length, 0.5, 1.0 and 1.5. A step past
            // ArcLen is pulled back to it, so the tip is exact for any pitch and the loop ends
            // there.
            for (double v = m.HPitch;; v += m.HPitch) {
                if (v > m.ArcLen)
                    v = m.ArcLen;
                // The arc leaves the wall top vertically and bends to the left, towards the road.
                // At the tip the angle is 1.5 / 2 = 0.75 rad, which puts it 1.36 m above the wall
                // top and 0.54 m inwards.
                const double a = v / m.ArcR, up = m.ArcR * std::sin(a), wv = -m.ArcR * (1 - std::cos(a));
                cur.push_back(M3DPoint(x.xx - wv * sn, x.yy + wv * cs, h + m.LHeight + up));
                if (v >= m.ArcLen)
                    break;
            }
            // The lines along the wall are made at the first station, when the number of section
            // points is known. It is the same at each station: seven on the wall and three on the
            // overhang.
            if (along.empty())
                for (std::size_t k = 0; k < cur.size(); ++k)
                    along.push_back(model.AddPolyline(2, 0, 1));
            // Ten section points give nine quads between neighbouring stations.
            if (!prev.empty())
                for (std::size_t k = 0; k + 1 < cur.size(); ++k)
                    model.AddFace({prev[k], prev[k + 1], cur[k + 1], cur[k]}, 1, -1);
            for (std::size_t k = 0; k < cur.size(); ++k)
                model.AddPolyPoint(along[k], cur[k]);
            if (cross) {
                const TPolyHandle c = model.AddPolyline(2, 0, 1);
                for (const TM3DPoint& p : cur)
                    model.AddPolyPoint(c, p);
            }
            prev = cur;
        }
        faces = FaceCount(model, 1);
        benchmark::DoNotOptimize(faces);
    }
    st.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
}

// Ground points every 20 m, 25 across a 120 m corridor, slightly jittered.
std::vector<std::array<double, 3>> GroundPoints() {
    Route& r = TheRoute();
    // The fixed seed gives the same points on each call, so both triangulations and the contours
    // work on one point set.
    std::mt19937 g(7);
    std::uniform_real_distribution<double> j(-0.3, 0.3);
    std::vector<std::array<double, 3>> pts;
    for (double s = 0; s <= r.a.syu.esta; s += 20)
        for (int k = -12; k <= 12; ++k) {
            // The jitter is across the route alone. An exact grid on the straights would put the
            // four corners of a cell on one circle and leave its diagonal open. At most 0.3 m
            // either way on a 5 m spacing, it can't swap two neighbours.
            const kt::Pose p = r.a.At(s, k * 5.0 + j(g));
            pts.push_back({p.x, p.y, 30 + 0.01 * s + 0.05 * k});
        }
    // 501 rows of 25 points, 12,525 in all.
    return pts;
}

void BM_GroundTriangulation(benchmark::State& st) {
    const auto pts = GroundPoints();
    delaunay::TDelaunay d;
    for (auto _ : st) {
        // The same object serves each iteration, so the points of the last one must go first.
        // Loading the points is timed along with the meshing, as the CGAL constructor below also
        // takes its points in.
        d.Clear();
        for (std::size_t i = 0; i < pts.size(); ++i)
            d.AddPoint(pts[i][0], pts[i][1], pts[i][2], static_cast<int>(i));
        d.Mesh();
        benchmark::DoNotOptimize(d.TriangleCount());
    }
    st.counters["points/s"] =
        benchmark::Counter(static_cast<double>(pts.size()), benchmark::Counter::kIsIterationInvariantRate);
    // Read after the loop, from the mesh of the last iteration, to set beside the count of the
    // CGAL run.
    st.counters["triangles"] = d.TriangleCount();
}

void BM_GroundTriangulationCgal(benchmark::State& st) {
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    const auto pts = GroundPoints();
    // The conversion to CGAL points happens before timing. Heights are dropped, since the
    // triangulation is in plan.
    std::vector<K::Point_2> p;
    for (const auto& q : pts)
        p.emplace_back(q[0], q[1]);
    std::size_t n = 0;
    for (auto _ : st) {
        CGAL::Delaunay_triangulation_2<K> dt(p.begin(), p.end());
        // Counts the finite faces, without those that CGAL joins to its infinite vertex.
        n = dt.number_of_faces();
        benchmark::DoNotOptimize(n);
    }
    st.counters["points/s"] =
        benchmark::Counter(static_cast<double>(pts.size()), benchmark::Counter::kIsIterationInvariantRate);
    st.counters["triangles"] = static_cast<double>(n);
}

void BM_GroundContours(benchmark::State& st) {
    const auto pts = GroundPoints();
    delaunay::TDelaunay d;
    for (std::size_t i = 0; i < pts.size(); ++i)
        d.AddPoint(pts[i][0], pts[i][1], pts[i][2], 0);
    // The mesh is made once outside the loop, so the contour step alone is timed, on an unchanged
    // mesh.
    d.Mesh();
    for (auto _ : st) {
        d.MakeConter();
        benchmark::DoNotOptimize(d.ConterList().size());
    }
    // The rate is by triangles of the mesh, not by contours found.
    st.counters["triangles/s"] = benchmark::Counter(static_cast<double>(d.TriangleCount()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// ---- installed objects and signs on a 10 km scene route

constexpr double kRoadLength = 10000;

// The route object belongs to the list inside ape, and route merely points at it. Members are
// destroyed in reverse order, so the road data and both roots, declared first, outlive ape and the
// route in it.
struct RoadsideRoute {
    test::RoadFixture road{kRoadLength, 30, 1};
    TTeskOFK ofkRoot{};
    TTeskJSF jsfRoot{};
    TTeskAPE ape;
    TRDRoute* route = nullptr;
    RoadsideRoute() {
        const std::vector<test::Comp> side = {{16, 3.5, -2, 0}, {1, 0.5, -2, 0.15}};
        road.AddArea(0, side, side);
        road.AddArea(kRoadLength / 2, side, side);
        auto r = std::make_unique<TRDRoute>(ape.RouteList(), nullptr, "");
        test::TakeRoadData(*r, road.Syu(), road.Ofk(), road.Jsf(), ofkRoot, jsfRoot, true);
        r->MakeFukuList();
        r->FPlotSSta = 0;
        r->FPlotESta = kRoadLength;
        // The plain pointer is taken before the move; r is null afterwards, so the rest of the
        // setup goes through route.
        route = r.get();
        ape.RouteList()->Add(std::move(r));
        route->SetRDMST(ape.RDMST());
        route->SetRDIMG(ape.RDIMG());
        route->AllocStaList();
        bench::SetSignPosts(*ape.RDMST());
        // During this setup the loader merely makes sure that one sign master is present, adding
        // it if the list is empty. The loader it replaces is kept and put back at the end of the
        // constructor.
        const auto previous = SetSignMasterLoader([](TRDMST& m) {
            if (m.SignList().Count() == 0)
                m.SignList().Add("post", false);
        });
        TSecchiData& sd = route->SecchiRows();
        TSecchiBlock& sb = sd.GetItems(sd.Add());
        TSignData& gd = route->SignRows();
        TSignBlock& gb = gd.GetItems(gd.Add());
        // One entry for each of the two areas, so that an area's index also finds its rows.
        for (int a = 0; a < 2; ++a) {
            sb.Add();
            gb.Add();
        }
        // The 0 and the 4 are the outer lines: two components a side make five lines, numbered 0
        // to 4 from left to right. Another number of components needs another last index.
        bench::AddObjectsAndSigns(sb, gb, kRoadLength, 0, 4);
        SetSignMasterLoader(previous);
    }
    // Adds the objects and signs of both areas to the caller's models, so each measurement must
    // pass new ones.
    void Build(TKel3DModel& Secchi, TKel3DModel& Sign) {
        for (int a = 0; a < 2; ++a) {
            // The pointer is used without a test, so both areas must have their offset lines by
            // now, which the constructor sees to.
            THeiData& hei = const_cast<THeiData&>(*route->GetOfkHei(a));
            MakeSecchi(*route, Secchi, a, hei);
            MakeSign(Sign, *route, a, hei);
        }
    }
};

RoadsideRoute& TheRoadsideRoute() {
    static RoadsideRoute r;
    return r;
}

// Sums over the whole colour range, because here the faces aren't tied to one known colour as in
// the line runs.
std::size_t AllFaceCount(const TKel3DModel& m) {
    std::size_t n = 0;
    for (int c = 0; c < TKel3DModel::kColorCount; ++c)
        n += FaceCount(m, c);
    return n;
}

void BM_RoadsideObjects(benchmark::State& st) {
    RoadsideRoute& r = TheRoadsideRoute();
    std::size_t faces = 0;
    for (auto _ : st) {
        TKel3DModel_Secchi secchi;
        TKel3DModel_Sign sign(nullptr);
        r.Build(secchi, sign);
        faces = AllFaceCount(secchi) + AllFaceCount(sign);
        benchmark::DoNotOptimize(faces);
    }
    st.counters["faces"] = static_cast<double>(faces);
    st.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
}

// The reference: as many faces, each from one direct evaluation of an
// offset point and four corners about it.
void BM_RoadsideObjectsDirect(benchmark::State& st) {
    RoadsideRoute& r = TheRoadsideRoute();
    // One untimed build tells how many faces the direct run must add. The inner block frees its
    // models before timing starts.
    std::size_t want = 0;
    {
        TKel3DModel_Secchi secchi;
        TKel3DModel_Sign sign(nullptr);
        r.Build(secchi, sign);
        want = AllFaceCount(secchi) + AllFaceCount(sign);
    }
    TTeskHEI_DATA d{};
    d.lsta1 = 0;
    d.lsta2 = kRoadLength;
    d.d1 = d.d2 = 4.5;
    TTeskHEI_BLOCK b{};
    b.NN = 1;
    b.DATA = &d;
    std::size_t faces = 0;
    for (auto _ : st) {
        TKel3DModel m;
        for (std::size_t k = 0; k < want; ++k) {
            TTeskXYD x;
            std::memset(&x, 0, sizeof x);
            // Spreads the faces evenly from station 50 towards 9950. With 4950 faces they would
            // stand 2 m apart; with none the loop body, and so the division, is never reached.
            orvSyuXYD1(r.road.Syu(), &b,
                       50 + static_cast<double>(k) * (kRoadLength - 100) / static_cast<double>(want), &x);
            const double sn = std::sin(x.sc), cs = std::cos(x.sc), z = 30 + 0.01 * x.sta;
            // An upright square of 1 m across the route, half a metre to each side of the point.
            m.AddFace({M3DPoint(x.xx - 0.5 * sn, x.yy + 0.5 * cs, z),
                       M3DPoint(x.xx + 0.5 * sn, x.yy - 0.5 * cs, z),
                       M3DPoint(x.xx + 0.5 * sn, x.yy - 0.5 * cs, z + 1),
                       M3DPoint(x.xx - 0.5 * sn, x.yy + 0.5 * cs, z + 1)},
                      0, -1);
        }
        faces = AllFaceCount(m);
        benchmark::DoNotOptimize(faces);
    }
    st.counters["faces"] = static_cast<double>(faces);
    st.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// Each measurement beside its reference, alternating.
BENCHMARK(BM_WhiteLines)->Unit(benchmark::kMillisecond);
// Benchmarks run in the order they are registered, so each reference follows its counterpart and
// meets much the same machine state.
BENCHMARK(BM_WhiteLinesDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundTriangulation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundTriangulationCgal)->Unit(benchmark::kMillisecond);
// Has no reference to run against, and so no ratio line below.
BENCHMARK(BM_GroundContours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Guardrails)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuardrailsDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Barrier)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarrierDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoadsideObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoadsideObjectsDirect)->Unit(benchmark::kMillisecond);

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("white lines, beside the direct build", "BM_WhiteLines", "BM_WhiteLinesDirect");
// Benchmarks are named here by text, which the compiler doesn't check against the functions; a
// renamed function needs its string changed too.
KEL_BENCH_RATIO("ground triangulation, beside CGAL", "BM_GroundTriangulation", "BM_GroundTriangulationCgal");
KEL_BENCH_RATIO("guardrails, beside the direct build", "BM_Guardrails", "BM_GuardrailsDirect");
KEL_BENCH_RATIO("barrier, beside the direct build", "BM_Barrier", "BM_BarrierDirect");
KEL_BENCH_RATIO("roadside objects, beside the direct build", "BM_RoadsideObjects",
                "BM_RoadsideObjectsDirect");
