#include "engine/tin/Contour.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "engine/tin/HalfEdge.h"

namespace kel {

namespace {

bool SameZ(double a, double b) {
    const double tol = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= tol;
}

struct TCut {
    double j;
    double x, y;
    int Seq;                   // order of finding, which decides within one height
    const TVertexItem* Corner; // the corner the cut lies at, or null
    int Slot;                  // the cut's entry in its side's run (-1 none)
};

} // namespace

void TDwaContour::Clear() {
    FVertex.clear();
    FPoint.clear();
    FMore.clear();
    FSeg.clear();
    FOn.clear();
    FContourList.clear();
}

std::vector<TPointX> TDwaContour::ContourVertices() const {
    std::vector<int> idx(FPoint.size());
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(),
                     [&](int a, int b) { return FPoint[size_t(a)].dX < FPoint[size_t(b)].dX; });
    std::vector<TPointX> out;
    out.reserve(idx.size());
    for (int i : idx)
        out.push_back(FPoint[size_t(i)]);
    return out;
}

bool TDwaContour::MakeContour(TDwaDelaunay& AMesh, double APitch, int AKeta, double ADist) {
    Clear();
    const double coe = (std::fabs(APitch) <= 1e-8 || APitch < 0) ? 1.0 : 1.0 / APitch;
    THalfEdgeTIN& tin = AMesh.Tin();
    const double limDist = AMesh.LimDistance();
    const double crossEps = std::pow(10.0, -AKeta);
    const std::vector<TFaceLoop*>& all = tin.Faces();

    // A side is known by the half-edge of the two with the lower number
    // (face slot × 3 + side); its mate, when in a triangle of this TIN, is
    // the same side of the neighbouring face.
    bool slotsValid = true;
    for (size_t i = 0; i < all.size() && slotsValid; ++i)
        slotsValid = all[i]->FStoreIndex == int(i);
    std::unordered_map<const TFaceLoop*, int> ownNumber;
    if (!slotsValid)
        for (size_t i = 0; i < all.size(); ++i)
            ownNumber.emplace(all[i], int(i));
    auto faceNumber = [&](const TFaceLoop* F) -> int {
        if (!F || F->EdgeCount() != 3)
            return -1;
        if (slotsValid) {
            const int k = F->FStoreIndex;
            return k >= 0 && size_t(k) < all.size() && all[size_t(k)] == F ? k : -1;
        }
        auto it = ownNumber.find(F);
        return it == ownNumber.end() ? -1 : it->second;
    };

    // The triangles with finite corners, by the mean X, then the mean Y of
    // their corners; equal means keep the store order.
    struct TKey {
        double mx, my;
        uint32_t idx;
    };
    std::vector<TKey> order;
    order.reserve(all.size());
    double zmin = INFINITY, zmax = -INFINITY;
    double levelSum = 0; // bounds the segments: one per face and level
    for (size_t n = 0; n < all.size(); ++n) {
        const TFaceLoop* F = all[n];
        if (F->EdgeCount() != 3)
            continue;
        const dVertex& p0 = F->Edge(0)->FStart->Vertex;
        const dVertex& p1 = F->Edge(1)->FStart->Vertex;
        const dVertex& p2 = F->Edge(2)->FStart->Vertex;
        bool finite = true;
        for (const dVertex* p : {&p0, &p1, &p2})
            finite = finite && std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z);
        if (!finite)
            continue;
        const double lo = std::min({p0.z, p1.z, p2.z}), hi = std::max({p0.z, p1.z, p2.z});
        zmin = std::min(zmin, lo);
        zmax = std::max(zmax, hi);
        levelSum += std::max(0.0, std::floor(hi * coe) - std::ceil(lo * coe) + 1);
        order.push_back(TKey{(p0.x + p1.x + p2.x) / 3, (p0.y + p1.y + p2.y) / 3, uint32_t(n)});
    }
    if (order.empty())
        return true;
    if ((zmax - zmin) * coe > kMaxLevels || !std::isfinite((zmax - zmin) * coe))
        return false;
    std::sort(order.begin(), order.end(), [](const TKey& a, const TKey& b) {
        return a.mx < b.mx || (a.mx == b.mx && (a.my < b.my || (a.my == b.my && a.idx < b.idx)));
    });

    // Contour vertices are shared through what they lie on instead of by
    // their coordinates: a cut inside a side through the side's run of
    // levels (both faces of a side cut it from the same end at the same
    // levels, so their cut points are the same numbers), a cut at a corner
    // (or rounded onto it) through the corner and the level.
    std::vector<int> sideBase(all.size() * 3, -1);
    std::vector<int, TLargeArrayAllocator<int>> sideSlots;
    struct TCornerKey {
        const TVertexItem* v;
        double j;
        bool operator==(const TCornerKey& o) const { return v == o.v && j == o.j; }
    };
    struct TCornerHash {
        size_t operator()(const TCornerKey& k) const {
            return std::hash<const void*>()(k.v) ^ (std::hash<double>()(k.j) * 0x9E3779B97F4A7C15ull);
        }
    };
    std::unordered_map<TCornerKey, int, TCornerHash> corners;
    // Room for the segments and their vertices: each face gives at most one
    // segment per level it spans, and a vertex is shared by two segments
    // (ends of open lines aside). Larger runs grow as needed.
    const size_t estimate = size_t(std::min(levelSum, double(1 << 25))) + 16;
    FVertex.reserve(estimate);
    FPoint.reserve(estimate);
    FSeg.reserve(estimate);
    sideSlots.reserve(estimate);
    auto newVertex = [&](double x, double y, double z) {
        FVertex.push_back(TCVertex{{-1, -1}, {-1, -1}, 0});
        FPoint.emplace_back(x, y, z);
        return int(FVertex.size()) - 1;
    };

    std::vector<TCut> cuts, runs, tmp;
    const double tol = VertexTolerance();
    struct TFace {
        dVertex p[3];
        const TVertexItem* v[3];
        int side[3]; // number of the side (-1: no neighbour shares it)
    } f;
    for (const TKey& key : order) {
        const TFaceLoop* F = all[key.idx];
        const int self = faceNumber(F);
        for (int i = 0; i < 3; ++i) {
            const THalfEdge* h = F->Edge(i);
            f.p[i] = h->FStart->Vertex;
            f.v[i] = h->FStart;
            f.side[i] = -1;
            const THalfEdge* m = h->FMate;
            const int other = m ? faceNumber(m->FLoop) : -1;
            if (self >= 0 && other >= 0 && m->FStart == h->FNext->FStart && m->FNext &&
                m->FNext->FStart == h->FStart) {
                const int a = self * 3 + i, b = other * 3 + int(m - m->FLoop->Edge(0));
                f.side[i] = std::min(a, b);
            }
        }
        const dVertex* P = f.p;
        if (SameZ(P[0].z, P[1].z) && SameZ(P[1].z, P[2].z))
            continue;
        const double dz =
            std::max({std::fabs(P[0].z - P[1].z), std::fabs(P[0].z - P[2].z), std::fabs(P[1].z - P[2].z)});
        if (dz >= ADist) {
            double cr = -((P[1].x - P[0].x) * (P[2].y - P[0].y) - (P[1].y - P[0].y) * (P[2].x - P[0].x));
            if (std::fabs(cr) < crossEps)
                continue;
        }
        // A side gives at most two cuts per level (a side at a level gives
        // both its ends).
        size_t room = 0;
        for (int i = 0; i < 3; ++i) {
            const double za = P[i].z * coe, zb = P[(i + 1) % 3].z * coe;
            const double n = std::floor(std::max(za, zb)) - std::ceil(std::min(za, zb)) + 1;
            if (n > 0)
                room += 2 * size_t(n);
        }
        if (runs.size() < room) {
            runs.resize(room);
            tmp.resize(room);
            cuts.resize(room);
        }
        size_t nRuns = 0;
        size_t runEnd[3] = {0, 0, 0};
        auto put = [&](double j, double x, double y, const TVertexItem* corner, int slot) {
            runs[nRuns] = TCut{j, x, y, int(nRuns), corner, slot};
            ++nRuns;
        };
        for (int i = 0; i < 3; runEnd[i] = nRuns, ++i) {
            dVertex a = P[i], b = P[(i + 1) % 3];
            const TVertexItem *va = f.v[i], *vb = f.v[(i + 1) % 3];
            if (limDist != 0 && std::hypot(b.x - a.x, b.y - a.y) > limDist)
                continue;
            // Both faces of a side cut it from the same end, so that their
            // cut points are the same numbers.
            if (b.x < a.x || (b.x == a.x && (b.y < a.y || (b.y == a.y && b.z < a.z)))) {
                std::swap(a, b);
                std::swap(va, vb);
            }
            const double jlo = std::ceil(std::min(a.z * coe, b.z * coe));
            const double jhi = std::floor(std::max(a.z * coe, b.z * coe));
            if (jhi < jlo)
                continue;
            // The side's run of levels, made by the first of its faces.
            int base = -1;
            if (a.z != b.z && f.side[i] >= 0) {
                int& sb = sideBase[size_t(f.side[i])];
                if (sb < 0) {
                    sb = int(sideSlots.size());
                    sideSlots.resize(sideSlots.size() + size_t(jhi - jlo + 1), -1);
                }
                base = sb;
            }
            for (double j = jlo; j <= jhi; j += 1) {
                const double v = j / coe;
                if (a.z != b.z) {
                    if (v == a.z)
                        put(j, a.x, a.y, va, -1);
                    else if (v == b.z)
                        put(j, b.x, b.y, vb, -1);
                    else {
                        const double t = (v - a.z) / (b.z - a.z);
                        const double x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
                        // A cut that rounds onto a corner's X and lies within
                        // the tolerance of it is one point with the cuts of
                        // the corner's other sides at that height.
                        if (x == a.x && std::fabs(y - a.y) < tol)
                            put(j, x, y, va, -1);
                        else if (x == b.x && std::fabs(y - b.y) < tol)
                            put(j, x, y, vb, -1);
                        else
                            put(j, x, y, nullptr, base < 0 ? -1 : base + int(j - jlo));
                    }
                } else {
                    put(j, a.x, a.y, va, -1);
                    put(j, b.x, b.y, vb, -1);
                }
            }
        }
        // Each side's cuts rise in height: merging the three runs (the
        // earlier side first at equal heights) orders them by height, then
        // by the order of finding.
        auto byJ = [](const TCut& a, const TCut& b) { return a.j < b.j; };
        const TCut* r = runs.data();
        TCut* const t1 = std::merge(r, r + runEnd[0], r + runEnd[0], r + runEnd[1], tmp.data(), byJ);
        TCut* const t2 = std::merge(tmp.data(), t1, r + runEnd[1], r + runEnd[2], cuts.data(), byJ);
        const size_t nCuts = size_t(t2 - cuts.data());
        auto vertexOf = [&](const TCut& c) {
            const double v = c.j / coe;
            if (c.Corner) {
                auto ins = corners.try_emplace(TCornerKey{c.Corner, c.j}, -1);
                if (ins.second)
                    ins.first->second = newVertex(c.x, c.y, v);
                return ins.first->second;
            }
            if (c.Slot < 0)
                return newVertex(c.x, c.y, v);
            int& s = sideSlots[size_t(c.Slot)];
            if (s < 0)
                s = newVertex(c.x, c.y, v);
            return s;
        };
        for (size_t s = 0; s < nCuts;) {
            size_t e = s;
            while (e < nCuts && cuts[e].j == cuts[s].j)
                ++e;
            // Points of one height closer than the tolerance are one point.
            size_t n = s;
            for (size_t i = s; i < e; ++i) {
                bool dup = false;
                for (size_t k = s; k < n && !dup; ++k)
                    dup = std::fabs(cuts[k].x - cuts[i].x) < tol && std::fabs(cuts[k].y - cuts[i].y) < tol;
                if (!dup)
                    cuts[n++] = cuts[i];
            }
            if (n - s == 2) {
                const int v0 = vertexOf(cuts[s]);
                const int v1 = vertexOf(cuts[s + 1]);
                FSeg.push_back(TSeg{v0, v1});
                const int k = int(FSeg.size()) - 1;
                AddSeg(v0, k, v1);
                if (v1 != v0)
                    AddSeg(v1, k, v0);
            }
            s = e;
        }
    }

    FOn.assign((FSeg.size() + 63) / 64, ~uint64_t(0));
    // Duplicates: a side at a contour height is found by both of its faces.
    // Two segments at one vertex join the same two vertices when their other
    // ends agree.
    for (int v = 0; v < int(FVertex.size()); ++v) {
        const int n = FVertex[size_t(v)].NSeg;
        if (n < 2)
            continue;
        for (int a = 0; a < n; ++a) {
            const TSegEnd sa = SegAt(v, a);
            if (!On(sa.Seg))
                continue;
            for (int b = a + 1; b < n; ++b) {
                const TSegEnd sb = SegAt(v, b);
                if (sb.Other == sa.Other && On(sb.Seg))
                    SetOff(sb.Seg);
            }
        }
    }

    // The last segment still to be used at v, with its other end.
    auto nextFrom = [&](int v, int& AOther) -> bool {
        const TCVertex& cv = FVertex[size_t(v)];
        for (int i = cv.NSeg - 1; i >= 0; --i) {
            const TSegEnd e = i < 2 ? TSegEnd{cv.Seg[i], cv.Other[i]} : FMore.at(v)[size_t(i - 2)];
            if (On(e.Seg)) {
                SetOff(e.Seg);
                AOther = e.Other;
                return true;
            }
        }
        return false;
    };
    std::vector<int> back, front;
    for (size_t k = 0; k < FSeg.size(); ++k) {
        if (!On(int(k)))
            continue;
        SetOff(int(k));
        // The line is front reversed, then back.
        front.assign(1, FSeg[k].v0);
        back.assign(1, FSeg[k].v1);
        for (int o; nextFrom(front.back(), o);)
            front.push_back(o);
        for (int o; nextFrom(back.back(), o);)
            back.push_back(o);
        std::vector<TPointX> pl;
        pl.reserve(front.size() + back.size());
        for (auto it = front.rbegin(); it != front.rend(); ++it)
            pl.push_back(FPoint[size_t(*it)]);
        for (int v : back)
            pl.push_back(FPoint[size_t(v)]);
        FContourList.push_back(std::move(pl));
    }
    FSeg.clear();
    FOn.clear();
    return true;
}

} // namespace kel
