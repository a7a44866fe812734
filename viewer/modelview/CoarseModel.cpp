// Vertex clustering of the display data's surfaces and thinning of its
// polylines for the coarse copy drawn while the view turns.
#include "viewer/modelview/CoarseModel.h"

#include "engine/drawing/PolylineList.h"
#include "platform/sys/ThreadPool.h"
#include "viewer/modelview/ModelGL.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

void Cross(const double* a, const double* b, const double* c, double n[3]) {
    const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    n[0] = uy * vz - uz * vy;
    n[1] = uz * vx - ux * vz;
    n[2] = ux * vy - uy * vx;
}

} // namespace

void UnitFaceNormal(const double* a, const double* b, const double* c, double n[3]) {
    Cross(a, b, c, n);
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (l >= 1e-8)
        for (int i = 0; i < 3; ++i)
            n[i] /= l;
}

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr double kTwoPi = 6.283185307179586;
// A coarse face turned further than about 75 degrees from its triangle's
// face is dropped (the square of the cosine).
constexpr double kMinTurnCos2 = 0.25 * 0.25;

// Open addressing from 64-bit keys to numbers given in the order of first
// sight.
class TKeyIndex {
public:
    explicit TKeyIndex(size_t Expected) {
        size_t n = 16;
        while (n < Expected * 2)
            n *= 2;
        FKeys.assign(n, 0);
        FIds.assign(n, kNone);
        FMask = n - 1;
    }
    // The number of Key; Next (then Next + 1) when it is new.
    uint32_t Find(uint64_t Key, uint32_t Next, bool& Added) {
        if ((FCount + 1) * 2 > FKeys.size())
            Grow();
        for (size_t i = Slot(Key);; i = (i + 1) & FMask) {
            if (FIds[i] == kNone) {
                FKeys[i] = Key;
                FIds[i] = Next;
                ++FCount;
                Added = true;
                return Next;
            }
            if (FKeys[i] == Key) {
                Added = false;
                return FIds[i];
            }
        }
    }

private:
    size_t Slot(uint64_t k) const {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        k ^= k >> 33;
        k *= 0xc4ceb9fe1a85ec53ull;
        k ^= k >> 33;
        return size_t(k) & FMask;
    }
    void Grow() {
        std::vector<uint64_t> keys(FKeys.size() * 2, 0);
        std::vector<uint32_t> ids(FKeys.size() * 2, kNone);
        keys.swap(FKeys);
        ids.swap(FIds);
        FMask = FKeys.size() - 1;
        for (size_t j = 0; j < keys.size(); ++j)
            if (ids[j] != kNone) {
                size_t i = Slot(keys[j]);
                while (FIds[i] != kNone)
                    i = (i + 1) & FMask;
                FKeys[i] = keys[j];
                FIds[i] = ids[j];
            }
    }
    std::vector<uint64_t> FKeys;
    std::vector<uint32_t> FIds;
    size_t FMask = 0, FCount = 0;
};

// Three floats by their bits (negative zero as zero), folded into 64 bits
// for the hash; equal positions are confirmed by the caller.
uint64_t PositionKey(const float* p) {
    uint32_t b[3];
    for (int k = 0; k < 3; ++k) {
        const float v = p[k] + 0.0f;
        std::memcpy(&b[k], &v, 4);
    }
    return (uint64_t(b[0]) << 32 | b[1]) ^ (uint64_t(b[2]) * 0x9E3779B97F4A7C15ull);
}

bool Cancelled(const std::atomic<bool>* c) {
    return c && c->load(std::memory_order_relaxed);
}

} // namespace

TVMClusterMesh::TVMClusterMesh(const float* Data, size_t Stride, const uint32_t* Index, size_t Corners,
                               const std::atomic<bool>* Cancel)
    : FData(Data), FStride(Stride), FCorners(Corners - Corners % 3), FCancel(Cancel) {
    FCornerVertex.assign(FCorners, kNone);
    // Positions welded; a hash that collides for different positions gives
    // them different numbers through a chain of candidates.
    TKeyIndex index{FCorners / 2 + 16};
    std::vector<uint32_t> nextSame; // next vertex of the same hash key
    auto source = [&](size_t c) { return Index ? Index[c] : uint32_t(c); };
    for (size_t t = 0; t < FCorners; t += 3) {
        if ((t & 0xFFFF) == 0 && Cancelled(FCancel))
            return;
        bool finite = true;
        for (size_t k = 0; k < 3; ++k) {
            const float* p = FData + FStride * source(t + k);
            finite = finite && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
        }
        if (!finite)
            continue;
        for (size_t k = 0; k < 3; ++k) {
            const uint32_t src = source(t + k);
            const float* p = FData + FStride * src;
            bool added = false;
            uint32_t v = index.Find(PositionKey(p), uint32_t(FSource.size()), added);
            if (added) {
                FSource.push_back(src);
                nextSame.push_back(kNone);
            } else {
                // Walk the vertices of this key for an equal position.
                uint32_t last = v;
                for (; v != kNone; last = v, v = nextSame[v]) {
                    const float* q = Pos(v);
                    if (q[0] + 0.0f == p[0] + 0.0f && q[1] + 0.0f == p[1] + 0.0f &&
                        q[2] + 0.0f == p[2] + 0.0f)
                        break;
                }
                if (v == kNone) {
                    v = uint32_t(FSource.size());
                    FSource.push_back(src);
                    nextSame.push_back(kNone);
                    nextSame[last] = v;
                }
            }
            FCornerVertex[t + k] = v;
        }
    }
    // The plan angles at every vertex; an incomplete turn marks an edge.
    std::vector<double> turn(FSource.size(), 0.0);
    for (size_t t = 0; t < FCorners; t += 3) {
        if (FCornerVertex[t] == kNone)
            continue;
        double p[3][3];
        for (int k = 0; k < 3; ++k) {
            const float* q = Pos(FCornerVertex[t + size_t(k)]);
            p[k][0] = q[0], p[k][1] = q[1], p[k][2] = q[2];
        }
        double n[3];
        Cross(p[0], p[1], p[2], n);
        FArea += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int k = 0; k < 3; ++k) {
            const double* a = p[k];
            const double* b = p[(k + 1) % 3];
            const double* c = p[(k + 2) % 3];
            const double ux = b[0] - a[0], uy = b[1] - a[1], vx = c[0] - a[0], vy = c[1] - a[1];
            turn[FCornerVertex[t + size_t(k)]] += std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy);
        }
    }
    FFixed.resize(FSource.size());
    for (size_t v = 0; v < FSource.size(); ++v)
        FFixed[v] = turn[v] < kTwoPi - 1e-3;
}

std::vector<uint32_t> TVMClusterMesh::FixedVertices() const {
    std::vector<uint32_t> out;
    for (size_t v = 0; v < FFixed.size(); ++v)
        if (FFixed[v])
            out.push_back(FSource[v]);
    return out;
}

template <class F> void TVMClusterMesh::Cluster(double Cell, bool KeepEdges, F&& Emit) const {
    const size_t nv = FSource.size();
    const bool grid = Cell > 0 && std::isfinite(Cell);
    // Cells numbered in the order of their first vertex.
    std::vector<uint32_t> cellOf(nv, kNone);
    std::vector<double> sum;
    std::vector<uint32_t> count;
    if (grid) {
        TKeyIndex cells{nv / 4 + 16};
        for (size_t v = 0; v < nv; ++v) {
            if (KeepEdges && FFixed[v])
                continue;
            const float* p = Pos(uint32_t(v));
            uint64_t key = 0;
            for (int k = 0; k < 3; ++k) {
                const double i = std::floor(double(p[k]) / Cell);
                key = key << 21 | (uint64_t(int64_t(std::clamp(i, -1048576.0, 1048575.0))) & 0x1FFFFF);
            }
            bool added = false;
            const uint32_t c = cells.Find(key, uint32_t(count.size()), added);
            if (added) {
                count.push_back(0);
                sum.insert(sum.end(), {0.0, 0.0, 0.0});
            }
            cellOf[v] = c;
            ++count[c];
            for (int k = 0; k < 3; ++k)
                sum[size_t(c) * 3 + size_t(k)] += p[k];
        }
    }
    if (Cancelled(FCancel))
        return;
    // Each cell by its vertex nearest to the mean (the first on ties).
    std::vector<uint32_t> repOfCell(count.size(), kNone);
    std::vector<double> best(count.size(), 0.0);
    for (size_t v = 0; v < nv; ++v) {
        const uint32_t c = cellOf[v];
        if (c == kNone)
            continue;
        const float* p = Pos(uint32_t(v));
        double d = 0;
        for (int k = 0; k < 3; ++k) {
            const double e = p[k] - sum[size_t(c) * 3 + size_t(k)] / count[c];
            d += e * e;
        }
        if (repOfCell[c] == kNone || d < best[c]) {
            repOfCell[c] = uint32_t(v);
            best[c] = d;
        }
    }
    auto rep = [&](uint32_t v) { return cellOf[v] == kNone ? v : repOfCell[cellOf[v]]; };
    auto at = [&](uint32_t v, double* d) {
        const float* p = Pos(v);
        d[0] = p[0], d[1] = p[1], d[2] = p[2];
    };
    const double minArea2 = grid ? 1e-12 * Cell * Cell : 0.0;
    TKeyIndex kept{FCorners / 12 + 16};
    std::vector<std::array<uint32_t, 3>> keptTri;
    std::vector<uint32_t> nextSame;
    for (size_t t = 0; t < FCorners; t += 3) {
        if ((t & 0xFFFF) == 0 && Cancelled(FCancel))
            return;
        if (FCornerVertex[t] == kNone)
            continue;
        const uint32_t r[3] = {rep(FCornerVertex[t]), rep(FCornerVertex[t + 1]), rep(FCornerVertex[t + 2])};
        if (r[0] == r[1] || r[1] == r[2] || r[0] == r[2])
            continue;
        double a[3], b[3], c[3], n[3], m[3];
        at(r[0], a), at(r[1], b), at(r[2], c);
        Cross(a, b, c, n);
        const double area2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        if (!(area2 > minArea2))
            continue;
        if (grid) {
            at(FCornerVertex[t], a), at(FCornerVertex[t + 1], b), at(FCornerVertex[t + 2], c);
            Cross(a, b, c, m);
            // Turned over, or turned on edge (a sliver standing up from a
            // surface that lies flat there).
            const double dot = n[0] * m[0] + n[1] * m[1] + n[2] * m[2];
            const double m2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
            if (!(dot > 0 && dot * dot > kMinTurnCos2 * area2 * m2))
                continue;
            // The same three corners once.
            std::array<uint32_t, 3> s{r[0], r[1], r[2]};
            std::sort(s.begin(), s.end());
            const uint64_t key =
                (uint64_t(s[0]) << 40) ^ (uint64_t(s[1]) << 20) ^ s[2] ^ (uint64_t(s[2]) << 52);
            bool added = false;
            uint32_t i = kept.Find(key, uint32_t(keptTri.size()), added);
            if (!added) {
                uint32_t last = i;
                for (; i != kNone && keptTri[i] != s; last = i, i = nextSame[i]) {
                }
                if (i != kNone)
                    continue;
                nextSame[last] = uint32_t(keptTri.size());
            }
            keptTri.push_back(s);
            nextSame.push_back(kNone);
        }
        Emit(uint32_t(t / 3), FSource[r[0]], FSource[r[1]], FSource[r[2]], 0.5 * std::sqrt(area2));
    }
}

std::vector<uint32_t> TVMClusterMesh::Coarse(double Cell, bool KeepEdges) const {
    std::vector<uint32_t> out;
    Cluster(Cell, KeepEdges, [&](uint32_t t, uint32_t a, uint32_t b, uint32_t c, double) {
        out.insert(out.end(), {t, a, b, c});
    });
    return out;
}

TVMClusterMesh::TCount TVMClusterMesh::CoarseCount(double Cell, bool KeepEdges) const {
    TCount n;
    Cluster(Cell, KeepEdges, [&](uint32_t, uint32_t, uint32_t, uint32_t, double a) {
        ++n.Triangles;
        n.Area += a;
    });
    return n;
}

std::vector<uint32_t> ThinPolyline(const float* Pts, size_t Stride, size_t N, double Tolerance) {
    std::vector<uint32_t> keep;
    if (N < 3 || !(Tolerance > 0)) {
        for (size_t i = 0; i < N; ++i)
            keep.push_back(uint32_t(i));
        return keep;
    }
    auto dist2 = [&](size_t i, size_t j) {
        double d = 0;
        for (int k = 0; k < 3; ++k) {
            const double e = double(Pts[i * Stride + size_t(k)]) - Pts[j * Stride + size_t(k)];
            d += e * e;
        }
        return d; // NaN for a point that is not finite: it stays
    };
    const double t2 = Tolerance * Tolerance;
    keep.push_back(0);
    for (size_t i = 1; i + 1 < N; ++i)
        if (!(dist2(i, keep.back()) < t2))
            keep.push_back(uint32_t(i));
    if (keep.size() == 1 && !(dist2(0, N - 1) > 0)) {
        // A closed polyline: the point farthest from its start keeps a segment.
        size_t far = 1;
        for (size_t i = 2; i + 1 < N; ++i)
            if (dist2(0, i) > dist2(0, far))
                far = i;
        keep.push_back(uint32_t(far));
    }
    keep.push_back(uint32_t(N - 1));
    return keep;
}

namespace {

// Every batch of the display data: surfaces, soil layers, then figures.
template <class F> void ForEachBatch(const TVMDisplayData& D, F&& Proc) {
    for (const auto& b : D.Meshes)
        Proc(b);
    for (const auto& b : D.Soils)
        Proc(b);
    Proc(D.Figures);
}

} // namespace

int64_t TriangleCount(const TVMDisplayData& D) {
    int64_t n = 0;
    ForEachBatch(D, [&](const TVMBatch& b) {
        for (const TVMRun& r : b.Runs)
            if (r.Prim == TVMPrim::Triangles)
                n += r.Count / 3;
        for (const TVMTileRef& t : b.Tiles)
            n += t.Mesh ? int64_t(t.Mesh->Indices.size() / 3) : t.Xyz ? t.Xyz->Count() : 0;
    });
    return n;
}

int64_t SegmentCount(const TVMRun& R) {
    return R.Prim == TVMPrim::LineStrip ? std::max(R.Count - 1, 0)
           : R.Prim == TVMPrim::Lines   ? R.Count / 2
                                        : 0;
}

int64_t SegmentCount(const TVMDisplayData& D) {
    int64_t n = 0;
    ForEachBatch(D, [&](const TVMBatch& b) {
        for (const TVMRun& r : b.Runs)
            n += SegmentCount(r);
    });
    return n;
}

namespace {

// One part of the clustering: the triangle runs of a batch, or a tile.
struct TJob {
    const TVMBatch* Batch = nullptr;
    int Tile = -1;
    TVMTileMesh Mesh;            // the tile's full mesh
    std::vector<uint32_t> Index; // the batch's vertices of its triangle runs
    std::vector<uint32_t> RunOf; // per triangle, its run
    std::unique_ptr<TVMClusterMesh> Cluster;
    std::vector<uint32_t> Coarse;
};

void PrepareJob(TJob& J, double ZMid, const std::atomic<bool>* Cancel) {
    const TVMBatch& b = *J.Batch;
    if (J.Tile >= 0) {
        J.Mesh = TileMesh(b.Tiles[size_t(J.Tile)], ZMid);
        J.Cluster = std::make_unique<TVMClusterMesh>(J.Mesh.Vertices.data(), 8, J.Mesh.Indices.data(),
                                                     J.Mesh.Indices.size(), Cancel);
        return;
    }
    for (size_t ri = 0; ri < b.Runs.size(); ++ri) {
        const TVMRun& r = b.Runs[ri];
        if (r.Prim != TVMPrim::Triangles || r.First < 0 || r.First + r.Count > b.VertexCount())
            continue;
        for (int i = 0; i + 2 < r.Count; i += 3) {
            J.Index.insert(J.Index.end(),
                           {uint32_t(r.First + i), uint32_t(r.First + i + 1), uint32_t(r.First + i + 2)});
            J.RunOf.push_back(uint32_t(ri));
        }
    }
    J.Cluster = std::make_unique<TVMClusterMesh>(b.Xyz.data(), 3, J.Index.data(), J.Index.size(), Cancel);
}

// The coarse tile: the first two corners of a triangle shared by vertex,
// the last its own with the face's unit normal (TileMesh's convention).
std::unique_ptr<TVMTileMesh> CoarseTile(const TJob& J) {
    auto m = std::make_unique<TVMTileMesh>();
    const std::vector<float>& v = J.Mesh.Vertices;
    std::vector<uint32_t> shared(v.size() / 8, kNone);
    for (size_t q = 0; q + 3 < J.Coarse.size(); q += 4) {
        const uint32_t c[3] = {J.Coarse[q + 1], J.Coarse[q + 2], J.Coarse[q + 3]};
        double p[3][3], n[3] = {0, 0, 1};
        for (int k = 0; k < 3; ++k)
            for (int e = 0; e < 3; ++e)
                p[k][e] = v[size_t(c[k]) * 8 + size_t(e)];
        UnitFaceNormal(p[0], p[1], p[2], n);
        const float nf[3] = {float(n[0]), float(n[1]), float(n[2])};
        auto put = [&](uint32_t s) {
            const float* a = &v[size_t(s) * 8];
            m->Vertices.insert(m->Vertices.end(), {a[0], a[1], a[2], nf[0], nf[1], nf[2], a[6], a[7]});
            return uint32_t(m->Vertices.size() / 8 - 1);
        };
        for (int k = 0; k < 2; ++k) {
            if (shared[c[k]] == kNone)
                shared[c[k]] = put(c[k]);
            m->Indices.push_back(shared[c[k]]);
        }
        m->Indices.push_back(put(c[2]));
    }
    return m;
}

// The coarse batch: triangle runs from the job's triangles, line strips
// thinned, other runs as they are; tiles added by the caller.
TVMBatch CoarseBatch(const TVMBatch& B, const TJob& J, double Tolerance) {
    // Visibility and colour number are left out: the window changes them
    // in the full data between frames, and frames take them from there.
    TVMBatch c;
    c.FixedColor = B.FixedColor;
    auto put = [&](uint32_t v) {
        c.Xyz.insert(c.Xyz.end(), B.Xyz.begin() + std::ptrdiff_t(v) * 3,
                     B.Xyz.begin() + std::ptrdiff_t(v) * 3 + 3);
        c.Rgb.push_back(B.Rgb[v]);
    };
    size_t q = 0;
    size_t mergeFrom = 0; // runs before this one stay apart (the tiles' place)
    for (size_t ri = 0; ri < B.Runs.size(); ++ri) {
        if (B.TilesAt == int(ri)) {
            c.TilesAt = int(c.Runs.size());
            mergeFrom = c.Runs.size();
        }
        TVMRun r = B.Runs[ri];
        const int first = c.VertexCount();
        if (r.First < 0 || r.Count < 0 || r.First + r.Count > B.VertexCount())
            continue;
        if (r.Prim == TVMPrim::Triangles) {
            for (; q + 3 < J.Coarse.size() && J.RunOf[J.Coarse[q]] == ri; q += 4)
                for (int k = 1; k <= 3; ++k)
                    put(J.Coarse[q + size_t(k)]);
        } else if (r.Prim == TVMPrim::LineStrip) {
            const auto keep = ThinPolyline(&B.Xyz[size_t(r.First) * 3], 3, size_t(r.Count), Tolerance);
            for (size_t i = 0; i + 1 < keep.size(); ++i) {
                put(uint32_t(r.First) + keep[i]);
                put(uint32_t(r.First) + keep[i + 1]);
            }
            r.Prim = TVMPrim::Lines;
        } else {
            for (int i = 0; i < r.Count; ++i)
                put(uint32_t(r.First + i));
        }
        r.First = first;
        r.Count = c.VertexCount() - first;
        if (r.Count == 0)
            continue;
        // Lines after lines of the same kind join their run.
        if (r.Prim == TVMPrim::Lines && c.Runs.size() > mergeFrom) {
            TVMRun& last = c.Runs.back();
            if (last.Prim == r.Prim && last.Lighting == r.Lighting && last.Alpha == r.Alpha &&
                last.PointSize == r.PointSize && last.Colored == r.Colored &&
                last.First + last.Count == r.First) {
                last.Count += r.Count;
                continue;
            }
        }
        c.Runs.push_back(r);
    }
    if (B.TilesAt >= 0 && size_t(B.TilesAt) >= B.Runs.size())
        c.TilesAt = int(c.Runs.size());
    return c;
}

} // namespace

namespace {

// The segments of the batches' strips thinned at a tolerance.
int64_t ThinnedSegments(const std::vector<const TVMBatch*>& Batches, double Tolerance) {
    int64_t n = 0;
    for (const TVMBatch* b : Batches)
        for (const TVMRun& r : b->Runs)
            if (r.Prim == TVMPrim::LineStrip && r.First >= 0 && r.Count > 1 &&
                r.First + r.Count <= b->VertexCount())
                n += int64_t(
                         ThinPolyline(&b->Xyz[size_t(r.First) * 3], 3, size_t(r.Count), Tolerance).size()) -
                     1;
    return n;
}

} // namespace

std::unique_ptr<TVMCoarseData> MakeCoarseData(const TVMDisplayData& D, int64_t Budget, TThreadPool* Pool,
                                              const std::atomic<bool>* Cancel) {
    const int64_t total = TriangleCount(D);
    if (D.Empty || Budget <= 0 || double(total) + kSegmentWeight * double(SegmentCount(D)) <= double(Budget))
        return nullptr;
    // The batches in drawing order: meshes, soil layers, figures.
    std::vector<const TVMBatch*> batches;
    ForEachBatch(D, [&](const TVMBatch& b) { batches.push_back(&b); });
    std::vector<TJob> jobs;
    std::vector<size_t> firstJob; // per batch: its runs' job, then its tiles' jobs
    for (const TVMBatch* b : batches) {
        firstJob.push_back(jobs.size());
        jobs.emplace_back().Batch = b;
        for (size_t t = 0; t < b->Tiles.size(); ++t) {
            TJob& j = jobs.emplace_back();
            j.Batch = b;
            j.Tile = int(t);
        }
    }
    const int64_t n = int64_t(jobs.size());
    ParallelFor(n, 1, Pool, [&](int64_t k) { PrepareJob(jobs[size_t(k)], D.ZMid, Cancel); });
    if (Cancelled(Cancel))
        return nullptr;
    // A cell of about twice the area of a coarse triangle, made larger
    // until the triangles fit the budget.
    double area = 0;
    for (const TJob& j : jobs)
        area += j.Cluster->Area();
    if (!(area > 0) || !std::isfinite(area))
        return nullptr;
    // The triangles' share of the budget: what the polylines thinned at the
    // cell of the whole budget leave, at least an eighth.
    const int64_t segments = ThinnedSegments(batches, std::sqrt(2 * area / double(Budget)));
    const int64_t TriangleBudget =
        std::max(Budget / 8, Budget - int64_t(std::ceil(kSegmentWeight * double(segments))));
    const double cell0 = std::sqrt(2 * area / double(TriangleBudget));
    std::vector<TVMClusterMesh::TCount> counts(jobs.size());
    double cell = cell0, kept = 0;
    auto fit = [&](bool keepEdges) {
        cell = cell0;
        for (int pass = 0; pass < 12; ++pass) {
            ParallelFor(n, 1, Pool, [&](int64_t k) {
                counts[size_t(k)] = jobs[size_t(k)].Cluster->CoarseCount(cell, keepEdges);
            });
            if (Cancelled(Cancel))
                return false;
            int64_t got = 0;
            kept = 0;
            for (const auto& c : counts) {
                got += int64_t(c.Triangles);
                kept += c.Area;
            }
            if (got <= TriangleBudget)
                return true;
            cell *= std::max(1.05, std::sqrt(double(got) / double(TriangleBudget)) * 1.02);
        }
        return false;
    };
    // Edges stay in place unless they alone exceed the budget (many holes,
    // triangles apart); a copy that loses half the surface is not drawn.
    bool keepEdges = true;
    if (!fit(true)) {
        keepEdges = false;
        if (!fit(false))
            return nullptr;
    }
    if (Cancelled(Cancel) || kept < 0.5 * area)
        return nullptr;
    ParallelFor(n, 1, Pool, [&](int64_t k) {
        jobs[size_t(k)].Coarse = jobs[size_t(k)].Cluster->Coarse(cell, keepEdges);
    });
    if (Cancelled(Cancel))
        return nullptr;

    auto out = std::make_unique<TVMCoarseData>();
    out->Cell = cell;
    TVMDisplayData& C = out->Data;
    C.Empty = D.Empty;
    C.ZMid = D.ZMid;
    C.Range = D.Range;
    C.BuiltWith = D.BuiltWith;
    C.Texts = D.Texts;
    for (size_t bi = 0; bi < batches.size(); ++bi) {
        const TVMBatch& b = *batches[bi];
        TVMBatch cb = CoarseBatch(b, jobs[firstJob[bi]], cell);
        for (size_t t = 0; t < b.Tiles.size(); ++t) {
            out->TileMeshes.push_back(CoarseTile(jobs[firstJob[bi] + 1 + t]));
            TVMTileRef ref;
            ref.File = b.Tiles[t].File;
            ref.Mesh = out->TileMeshes.back().get();
            cb.Tiles.push_back(ref);
        }
        if (bi < D.Meshes.size())
            C.Meshes.push_back(std::move(cb));
        else if (bi < D.Meshes.size() + D.Soils.size())
            C.Soils.push_back(std::move(cb));
        else
            C.Figures = std::move(cb);
    }
    out->Triangles = TriangleCount(C);
    out->Segments = SegmentCount(C);
    return out;
}

} // namespace kel
