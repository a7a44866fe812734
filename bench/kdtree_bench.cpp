// The k-d tree of points (engine/tin/DwaKDTree.h) over 1 M uniform 3D
// points, three axes: build on one worker and on pools of 2, 4 and 8
// workers, nearest and 8 nearest (mean over 10^5 queries), radius queries
// returning about 10^2, 10^3 and 10^4 points. The same work runs through
// nanoflann's k-d tree in the same program (bench only); the ratio of the
// two is the figure to report.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include <nanoflann.hpp>

#include <random>
#include <vector>

#include "engine/tin/DwaKDTree.h"

namespace {

using namespace kel;

// RadiusFor takes this as the density of points in the unit cube, so the radii follow when it
// changes.
constexpr int kPoints = 1000000;
constexpr int kQueries = 100000;

// Both trees are built over this one vector. The callbacks given to Build return addresses inside
// it, so it must not be resized or changed once a tree exists.
const std::vector<TPointX>& Points() {
    static const std::vector<TPointX> pts = [] {
        std::mt19937_64 rng(12345);
        std::uniform_real_distribution<double> u(0, 1);
        std::vector<TPointX> p(kPoints);
        for (auto& q : p)
            q = TPointX(u(rng), u(rng), u(rng));
        return p;
    }();
    return pts;
}

// Another seed than the points have, so the queries are not simply the first stored points with a
// nearest distance of zero.
const std::vector<TPointX>& Queries() {
    static const std::vector<TPointX> q = [] {
        std::mt19937_64 rng(777);
        std::uniform_real_distribution<double> u(0, 1);
        std::vector<TPointX> p(kQueries);
        for (auto& x : p)
            x = TPointX(u(rng), u(rng), u(rng));
        return p;
    }();
    return q;
}

// Shared by the query and radius benchmarks, which fetch it before their loops, so the build is
// not measured there. The pool is declared before the tree that holds its address and is therefore
// destroyed after it.
TDwaKDTree& BuiltTree() {
    static TThreadPool one(0);
    static TDwaKDTree tree(3, &one);
    static bool built = false;
    if (!built) {
        const auto& p = Points();
        tree.Build(kPoints, [&](int i) { return &p[static_cast<size_t>(i)]; });
        built = true;
    }
    return tree;
}

// The interface nanoflann asks of a data set. It only points to the vector, which must outlive it.
struct TCloud {
    const std::vector<TPointX>* P;
    size_t kdtree_get_point_count() const { return P->size(); }
    double kdtree_get_pt(size_t i, size_t dim) const {
        const TPointX& p = (*P)[i];
        return dim == 0 ? p.dX : dim == 1 ? p.dY : p.dZ;
    }
    // False tells nanoflann to work out the bounding box from the points itself, so that pass
    // belongs to its build time.
    template <class BBOX> bool kdtree_get_bbox(BBOX&) const { return false; }
};
using TNano = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, TCloud>, TCloud, 3>;

TNano& BuiltNano() {
    // The index keeps a reference to the cloud, so the cloud has to be static too and come first.
    static TCloud cloud{&Points()};
    static TNano index(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    static bool built = false;
    if (!built) {
        index.buildIndex();
        built = true;
    }
    return index;
}

// Range 0: the caller alone; otherwise a pool of that many workers.
void BM_KdBuild(benchmark::State& state) {
    const auto& p = Points();
    // Made outside the loop, so starting the threads is not measured.
    TThreadPool pool(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new tree for each pass; its construction and destruction are measured, as they are for
        // the index in BM_NanoflannBuild.
        TDwaKDTree tree(3, &pool);
        tree.Build(kPoints, [&](int i) { return &p[static_cast<size_t>(i)]; });
        benchmark::DoNotOptimize(tree.Root());
    }
}
BENCHMARK(BM_KdBuild)->Arg(0)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NanoflannBuild(benchmark::State& state) {
    TCloud cloud{&Points()};
    for (auto _ : state) {
        // At most 10 points in a leaf, the same setting BuiltNano uses for the queries.
        TNano index(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        index.buildIndex();
        benchmark::DoNotOptimize(&index);
    }
}
BENCHMARK(BM_NanoflannBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// Range 0: k (1 = nearest through NnSearch).
void BM_KdQuery(benchmark::State& state) {
    TDwaKDTree& tree = BuiltTree();
    const auto& q = Queries();
    const int k = static_cast<int>(state.range(0));
    TDwaKDTree::TResults r;
    for (auto _ : state) {
        // One iteration runs all 100 000 queries, so a reported 50 ms means 500 ns a query.
        for (const TPointX& x : q) {
            if (k == 1)
                tree.NnSearch(x, r);
            else
                tree.KnnSearch(x, k, r);
            benchmark::DoNotOptimize(r.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_KdQuery)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_NanoflannQuery(benchmark::State& state) {
    TNano& index = BuiltNano();
    const auto& q = Queries();
    const size_t k = static_cast<size_t>(state.range(0));
    // knnSearch writes up to k entries through bare pointers, so both arrays need room for k
    // before the loop starts.
    std::vector<uint32_t> idx(k);
    std::vector<double> d2(k);
    for (auto _ : state) {
        for (const TPointX& x : q) {
            const double qp[3] = {x.dX, x.dY, x.dZ};
            index.knnSearch(qp, k, idx.data(), d2.data());
            benchmark::DoNotOptimize(idx.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_NanoflannQuery)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// Range 0: the expected number of points in the ball.
double RadiusFor(int64_t n) {
    // The cube has volume 1, so a ball expected to hold n points has volume n / kPoints = 4/3 pi
    // r^3. For n = 100 r is about 0.029, for 1000 about 0.062 and for 10 000 about 0.134.
    return std::cbrt(static_cast<double>(n) / kPoints * 3 / (4 * 3.14159265358979));
}

void BM_KdRadius(benchmark::State& state) {
    TDwaKDTree& tree = BuiltTree();
    const auto& q = Queries();
    const double r = RadiusFor(state.range(0));
    TDwaKDTree::TResults res;
    size_t found = 0, i = 0;
    for (auto _ : state) {
        // Queries away from the cube's faces, so the ball lies inside.
        TPointX x = q[i++ % q.size()];
        // Maps each coordinate from 0..1 to 0.25..0.75. The largest radius, about 0.134, is below
        // 0.25, so no ball is cut by a face and the expected count holds.
        x = TPointX(0.25 + x.dX / 2, 0.25 + x.dY / 2, 0.25 + x.dZ / 2);
        tree.RadiusSearch(x, r, res);
        found += res.size();
    }
    // found adds up over all iterations, so the division gives the mean number of points a query,
    // to be checked against the argument.
    state.counters["points"] =
        benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}
// Here one iteration is a single query, unlike BM_KdQuery, so the time shown is already per query.
BENCHMARK(BM_KdRadius)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_NanoflannRadius(benchmark::State& state) {
    TNano& index = BuiltNano();
    const auto& q = Queries();
    const double r = RadiusFor(state.range(0));
    std::vector<std::pair<uint32_t, double>> res;
    nanoflann::SearchParams params;
    // Asks for the answers in order of distance, so sorting them is part of nanoflann's time.
    params.sorted = true;
    size_t found = 0, i = 0;
    for (auto _ : state) {
        // Same queries, order and mapping as in BM_KdRadius, so both sides search the same balls.
        TPointX x = q[i++ % q.size()];
        const double qp[3] = {0.25 + x.dX / 2, 0.25 + x.dY / 2, 0.25 + x.dZ / 2};
        // With the L2 adaptor nanoflann measures squared distances, so it is given r * r where
        // RadiusSearch takes r.
        index.radiusSearch(qp, r * r, res, params);
        found += res.size();
    }
    state.counters["points"] =
        benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_NanoflannRadius)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("build on one worker, beside nanoflann", "BM_KdBuild/0", "BM_NanoflannBuild");
// The part after the slash is the argument given to Arg, here the number of workers; an argument
// dropped above must be dropped here too.
KEL_BENCH_RATIO("build on 8 workers, beside nanoflann", "BM_KdBuild/8", "BM_NanoflannBuild");
KEL_BENCH_RATIO("nearest point, beside nanoflann", "BM_KdQuery/1", "BM_NanoflannQuery/1");
KEL_BENCH_RATIO("8 nearest points, beside nanoflann", "BM_KdQuery/8", "BM_NanoflannQuery/8");
KEL_BENCH_RATIO("radius query of about 100 points, beside nanoflann", "BM_KdRadius/100",
                "BM_NanoflannRadius/100");
KEL_BENCH_RATIO("radius query of about 1000 points, beside nanoflann", "BM_KdRadius/1000",
                "BM_NanoflannRadius/1000");
KEL_BENCH_RATIO("radius query of about 10000 points, beside nanoflann", "BM_KdRadius/10000",
                "BM_NanoflannRadius/10000");
