// Cutting road areas out of a ground mesh of 1,000,000 triangles: the mesh
// clipper (bucket mode with 1 and 8 workers, one-triangle-per-item mode with
// 8) beside a direct reference that clips every triangle near an area on
// its own through the clipping facade, on one thread.
//
// Cutting a slope strip of 10,000 triangles along a jittered 1 m ground
// near (-120000, 250000) into fill and cut faces: 100 groups (5 m each)
// through Calc2, one worker beside eight; and the pair stage alone (ground
// candidates and triangle crossings) beside CGAL's box intersection with
// exact-predicate triangle intersection.
#include "Ratio.h"
#include "viewer/tinclip/KelClipMeshTin.h"

#include "engine/drawing/KelClip.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "platform/sys/ThreadPool.h"
#include "viewer/tinclip/GroundCut.h"
#include "viewer/tinclip/KelClipRectBuket.h"
#include "viewer/tinclip/TriangleCross.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/box_intersection_d.h>
#include <CGAL/intersections.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace kel;

namespace {

constexpr int kN = 707;    // 707 x 707 squares, two triangles each
constexpr double kH = 2.0; // 2 m squares: 1414 m across

double Ground(double x, double y) {
    return 50 + 0.01 * x + 0.02 * y + 3 * std::sin(x / 97) * std::cos(y / 61);
}

struct Scene {
    std::vector<TMakePolyline> tris;
    TPolylineList areas{true};
    Scene() {
        tris.reserve(2 * kN * kN);
        for (int i = 0; i < kN; ++i)
            for (int j = 0; j < kN; ++j) {
                const double x = i * kH, y = j * kH;
                TMakePolyline a, b;
                a.AddPoint(x, y, Ground(x, y));
                a.AddPoint(x + kH, y, Ground(x + kH, y));
                a.AddPoint(x + kH, y + kH, Ground(x + kH, y + kH));
                b.AddPoint(x, y, Ground(x, y));
                b.AddPoint(x + kH, y + kH, Ground(x + kH, y + kH));
                b.AddPoint(x, y + kH, Ground(x, y + kH));
                tris.push_back(std::move(a));
                tris.push_back(std::move(b));
            }
        // 300 road pieces: slanted bands of 12 m by 60 m with bent sides.
        for (int k = 0; k < 300; ++k) {
            const double cx = 40 + (k % 20) * 68.3, cy = 40 + (k / 20) * 88.7;
            const double a = 0.3 + 0.1 * (k % 7), ux = std::cos(a), uy = std::sin(a);
            TMakePolyline p;
            for (int s = 0; s <= 6; ++s) {
                const double t = -30 + 10 * s, w = 6 + 0.5 * std::sin(s + k);
                p.AddPoint(cx + t * ux - w * uy, cy + t * uy + w * ux, 0);
            }
            for (int s = 6; s >= 0; --s) {
                const double t = -30 + 10 * s, w = 6 + 0.5 * std::cos(s + k);
                p.AddPoint(cx + t * ux + w * uy, cy + t * uy - w * ux, 0);
            }
            areas.Add_NoCopy(new TMakePolyline(p));
        }
    }
};

Scene& TheScene() {
    static Scene s;
    return s;
}

void RunClipper(benchmark::State& state, TMClip2DType mode, int workers) {
    Scene& s = TheScene();
    TThreadPool pool(workers);
    size_t out = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto copies = std::make_unique<TPolylineList>(false);
        for (const TMakePolyline& t : s.tris)
            copies->Add_NoCopy(new TMakePolyline(t));
        state.ResumeTiming();
        TCMClip2DPolyTin c(true);
        c.FMode = mode;
        c.FPool = &pool;
        c.FIsClipOut = false;
        c.FIsDivTri = true;
        c.FChkInValid = true;
        c.Calc(*copies, s.areas, false);
        out = static_cast<size_t>(c.FTinList.Count());
        state.PauseTiming();
        copies.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(out);
}

// The reference: every triangle on its own; the areas whose rectangle meets
// the triangle's are subtracted through the facade, the pieces are split
// into triangles and take the heights of the triangle's plane.
void Reference(benchmark::State& state) {
    Scene& s = TheScene();
    std::vector<TRectX> rects;
    for (TMakePolyline* p : s.areas.List())
        rects.push_back(p->Rect());
    size_t out = 0;
    for (auto _ : state) {
        TPolylineList result(true);
        TCKelClip clip(false);
        clip.ClipType = ctDifference;
        clip.FillType = frNonZero;
        TCMClipEncod enc;
        enc.SetKeta(9);
        for (const TMakePolyline& t : s.tris) {
            const TRectX r = t.Rect();
            clip.Clear();
            for (size_t k = 0; k < rects.size(); ++k)
                if (rects[k].IntersectRect(r))
                    clip.AddClip(s.areas[static_cast<int>(k)]);
            if (clip.ClipCount() == 0) {
                result.Add_NoCopy(new TMakePolyline(t));
                continue;
            }
            clip.AddPoly(t);
            enc.SetOrg(std::llround(t[0].dX), std::llround(t[0].dY));
            TPolylineList pieces(true);
            clip.Execute(&enc, pieces);
            const TPoint3 a{t[0].dX, t[0].dY, t[0].dZ}, b{t[1].dX, t[1].dY, t[1].dZ},
                c{t[2].dX, t[2].dY, t[2].dZ};
            for (TMakePolyline* p : pieces.List()) {
                if (p->Count() < 3)
                    continue;
                for (TPointX& q : p->Points())
                    q.dZ = TriangleInterpolateZ(q.dX, q.dY, a, b, c);
                TPolylineList tris(true);
                TriangulatePoly(*p, tris, 9);
                result.AddLines(&tris);
            }
        }
        out = static_cast<size_t>(result.Count());
    }
    state.counters["triangles"] = static_cast<double>(out);
}

// ---------------------------------------------------------------------------
// Ground cut

constexpr double kX0 = -120000, kY0 = 250000;
constexpr int kStripLen = 500, kStripWidth = 10, kGroups = 100;

double GroundZ(double u, double v) {
    return 100 + 0.6 * std::sin(u / 7.3) + 0.4 * std::cos(v / 3.1);
}

struct CutScene {
    TDwaDelaunay ground;
    TPolylineList groundTris{true};
    std::vector<std::unique_ptr<TPolylineList>> groups;
    TPolylineList strip{false};
    CutScene() {
        for (int i = 0; i <= kStripLen + 20; ++i)
            for (int j = 0; j <= kStripWidth + 20; ++j) {
                const double u = -10 + i + 0.3 * std::sin(12.9898 * i + 78.233 * j);
                const double v = -10 + j + 0.3 * std::cos(39.346 * i + 11.135 * j);
                ground.AddPoint(kX0 + u, kY0 + v, GroundZ(u, v));
            }
        ground.Mesh(nullptr);
        ground.Tin().GetTinListA(groundTris);
        // A slope face rising across the strip: it meets the ground along
        // a wavy line near v = 5.
        auto Z = [](double v) { return 97.5 + 0.5 * v; };
        const int per = kStripLen / kGroups;
        for (int g = 0; g < kGroups; ++g) {
            auto list = std::make_unique<TPolylineList>(true);
            for (int i = g * per; i < (g + 1) * per; ++i)
                for (int j = 0; j < kStripWidth; ++j) {
                    const TPointX a(kX0 + i, kY0 + j, Z(j)), b(kX0 + i + 1, kY0 + j, Z(j)),
                        c(kX0 + i + 1, kY0 + j + 1, Z(j + 1)), d(kX0 + i, kY0 + j + 1, Z(j + 1));
                    list->Items(list->Add()).Points() = {a, b, c};
                    list->Items(list->Add()).Points() = {a, c, d};
                }
            for (TMakePolyline* t : list->List())
                strip.Add_NoCopy(t);
            groups.push_back(std::move(list));
        }
    }
};

CutScene& TheCutScene() {
    static CutScene s;
    return s;
}

void GroundCut(benchmark::State& state, int workers) {
    CutScene& s = TheCutScene();
    // The calling thread takes part in the loop beside the pool's threads.
    TThreadPool pool(workers - 1);
    size_t mori = 0, kiri = 0;
    s.ground.Tin().BeginCalcHeight();
    for (auto _ : state) {
        // Each group's cutter is read and freed by the worker that made it,
        // as the slope generation does with its groups.
        std::vector<std::pair<size_t, size_t>> faces(kGroups);
        ParallelFor(kGroups, 1, &pool, [&](int64_t g) {
            TCMClipMeshTin c;
            c.Calc2(s.ground, *s.groups[static_cast<size_t>(g)]);
            faces[static_cast<size_t>(g)] = {c.MoriTin().size(), c.KiriTin().size()};
        });
        mori = kiri = 0;
        for (const auto& f : faces) {
            mori += f.first;
            kiri += f.second;
        }
    }
    s.ground.Tin().EndCalcHeight();
    state.counters["mori_faces"] = static_cast<double>(mori);
    state.counters["kiri_faces"] = static_cast<double>(kiri);
}

// Our pair stage as Calc2 runs it: per group one ground query over the
// union of its triangles' rectangles (the mesh's face grid), the points
// rounded, then for every triangle a rectangle test over that list and the
// crossing segment.
void PairStage(benchmark::State& state) {
    CutScene& s = TheCutScene();
    size_t segs = 0;
    s.ground.Tin().BeginCalcHeight();
    for (auto _ : state) {
        size_t n = 0;
        TPolylineList grd(true);
        for (const auto& group : s.groups) {
            TRectX r = (*group)[0].Rect();
            for (const TMakePolyline* t : group->List()) {
                const TRectX q = t->Rect();
                r.dX1 = std::min(r.dX1, q.dX1), r.dY1 = std::min(r.dY1, q.dY1);
                r.dX2 = std::max(r.dX2, q.dX2), r.dY2 = std::max(r.dY2, q.dY2);
            }
            MeshRectToList(s.ground, r, grd);
            TCMClipMeshTin::RoundPoints(grd, 8);
            std::vector<TRectX> rects;
            rects.reserve(static_cast<size_t>(grd.Count()));
            for (const TMakePolyline* g : grd.List())
                rects.push_back(g->Rect());
            for (const TMakePolyline* t : group->List()) {
                const TRectX q = t->Rect();
                TPolylineList out(true);
                for (int k = 0; k < grd.Count(); ++k) {
                    const TRectX& b = rects[static_cast<size_t>(k)];
                    if (b.dX2 < q.dX1 || b.dX1 > q.dX2 || b.dY2 < q.dY1 || b.dY1 > q.dY2)
                        continue;
                    CrossTriangles(grd[k], *t, out, 1e-13);
                }
                n += static_cast<size_t>(out.Count());
            }
        }
        segs = n;
    }
    s.ground.Tin().EndCalcHeight();
    state.counters["segments"] = static_cast<double>(segs);
}

// CGAL: box intersection over both sets, then the exact-predicate triangle
// intersection of every box pair; segments counted.
void PairStageCgal(benchmark::State& state) {
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Tri = K::Triangle_3;
    using Box = CGAL::Box_intersection_d::Box_with_handle_d<double, 3, const Tri*>;
    CutScene& s = TheCutScene();
    std::vector<Tri> gt, st;
    auto Conv = [](const TMakePolyline& t) {
        return Tri(K::Point_3(t[0].dX, t[0].dY, t[0].dZ), K::Point_3(t[1].dX, t[1].dY, t[1].dZ),
                   K::Point_3(t[2].dX, t[2].dY, t[2].dZ));
    };
    for (const TMakePolyline* t : s.groundTris.List())
        gt.push_back(Conv(*t));
    for (const TMakePolyline* t : s.strip.List())
        st.push_back(Conv(*t));
    size_t segs = 0;
    for (auto _ : state) {
        std::vector<Box> gb, sb;
        gb.reserve(gt.size());
        sb.reserve(st.size());
        for (const Tri& t : gt)
            gb.emplace_back(t.bbox(), &t);
        for (const Tri& t : st)
            sb.emplace_back(t.bbox(), &t);
        size_t n = 0;
        CGAL::box_intersection_d(sb.begin(), sb.end(), gb.begin(), gb.end(), [&](const Box& a, const Box& b) {
            const auto r = CGAL::intersection(*a.handle(), *b.handle());
            if (r && boost::get<K::Segment_3>(&*r))
                ++n;
        });
        segs = n;
    }
    state.counters["segments"] = static_cast<double>(segs);
}

} // namespace

// Reference and ours alternate in one program (the machine is shared).
BENCHMARK_CAPTURE(RunClipper, pack_1_worker, cm2dPack, 1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Reference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(RunClipper, pack_8_workers, cm2dPack, 8)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(RunClipper, para_8_workers, cm2dPara, 8)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(RunClipper, normal_1_worker, cm2dNormal, 1)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("mesh clip, pack_1_worker, beside per-triangle clips through the facade",
                "RunClipper/pack_1_worker", "Reference");
KEL_BENCH_RATIO("mesh clip, pack_8_workers, beside per-triangle clips through the facade",
                "RunClipper/pack_8_workers", "Reference");
KEL_BENCH_RATIO("mesh clip, para_8_workers, beside per-triangle clips through the facade",
                "RunClipper/para_8_workers", "Reference");
KEL_BENCH_RATIO("mesh clip, normal_1_worker, beside per-triangle clips through the facade",
                "RunClipper/normal_1_worker", "Reference");

BENCHMARK_CAPTURE(GroundCut, calc2_1_worker, 1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(GroundCut, calc2_8_workers, 8)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(PairStage)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(PairStageCgal)->Unit(benchmark::kMillisecond)->Iterations(4);
KEL_BENCH_RATIO("ground cut, 8 workers beside 1", "GroundCut/calc2_8_workers", "GroundCut/calc2_1_worker");
KEL_BENCH_RATIO("ground cut pair stage beside CGAL box intersection + triangle intersection", "PairStage",
                "PairStageCgal");
