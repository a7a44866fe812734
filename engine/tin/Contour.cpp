#include "engine/tin/Contour.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <numeric>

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
    int Seq;  // order of finding, which decides within one height
};

uint64_t Bits(double d) {
    if (d == 0) d = 0;  // -0 and +0 are one key
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}

}  // namespace

void TDwaContour::Clear() {
    FVertex.clear();
    FMore.clear();
    FSeg.clear();
    FContourList.clear();
}

std::vector<TPointX> TDwaContour::ContourVertices() const {
    std::vector<int> idx(FVertex.size());
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return FVertex[size_t(a)].x < FVertex[size_t(b)].x; });
    std::vector<TPointX> out;
    out.reserve(idx.size());
    for (int i : idx) out.emplace_back(FVertex[size_t(i)].x, FVertex[size_t(i)].y, FVertex[size_t(i)].z);
    return out;
}

bool TDwaContour::MakeContour(TDwaDelaunay& AMesh, double APitch, int AKeta, double ADist) {
    Clear();
    const double coe = (std::fabs(APitch) <= 1e-8 || APitch < 0) ? 1.0 : 1.0 / APitch;
    THalfEdgeTIN& tin = AMesh.Tin();
    const double limDist = AMesh.LimDistance();
    const double crossEps = std::pow(10.0, -AKeta);

    struct TFace {
        double mx, my;
        dVertex p[3];
    };
    std::vector<TFace> faces;
    faces.reserve(size_t(tin.FaceCount()));
    double zmin = INFINITY, zmax = -INFINITY;
    for (TFaceLoop* F : tin.Faces()) {
        if (F->EdgeCount() != 3) continue;
        TFace f;
        bool finite = true;
        for (int i = 0; i < 3; ++i) {
            f.p[i] = F->Edge(i)->FStart->Vertex;
            finite = finite && std::isfinite(f.p[i].x) && std::isfinite(f.p[i].y) && std::isfinite(f.p[i].z);
        }
        if (!finite) continue;
        f.mx = (f.p[0].x + f.p[1].x + f.p[2].x) / 3;
        f.my = (f.p[0].y + f.p[1].y + f.p[2].y) / 3;
        for (const dVertex& v : f.p) {
            zmin = std::min(zmin, v.z);
            zmax = std::max(zmax, v.z);
        }
        faces.push_back(f);
    }
    if (faces.empty()) return true;
    if ((zmax - zmin) * coe > kMaxLevels || !std::isfinite((zmax - zmin) * coe)) return false;
    std::stable_sort(faces.begin(), faces.end(), [](const TFace& a, const TFace& b) {
        return a.mx < b.mx || (a.mx == b.mx && a.my < b.my);
    });

    // The vertex index: vertices of one exact X and one contour height in
    // one chain (all vertices of a height share its exact Z), in an open
    // addressing table grown at half load.
    struct TSlot {
        uint64_t X;
        int64_t J;
        int Head;
    };
    std::vector<TSlot> table(size_t(1) << 16, TSlot{0, 0, -1});
    size_t used = 0;
    // A full 64-bit mix: coordinates of whole metres have no low bits.
    auto hashOf = [](uint64_t x, int64_t j) {
        uint64_t h = x ^ (uint64_t(j) * 0xC2B2AE3D27D4EB4Full);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return h;
    };
    auto slot = [&](uint64_t x, int64_t j) -> int& {
        if (2 * (used + 1) > table.size()) {
            std::vector<TSlot> old(table.size() * 2, TSlot{0, 0, -1});
            old.swap(table);
            for (const TSlot& e : old)
                if (e.Head >= 0) {
                    size_t h = size_t(hashOf(e.X, e.J)) & (table.size() - 1);
                    while (table[h].Head >= 0) h = (h + 1) & (table.size() - 1);
                    table[h] = e;
                }
        }
        size_t h = size_t(hashOf(x, j)) & (table.size() - 1);
        while (table[h].Head >= 0 && (table[h].X != x || table[h].J != j)) h = (h + 1) & (table.size() - 1);
        if (table[h].Head < 0) {
            table[h].X = x;
            table[h].J = j;
            ++used;
        }
        return table[h].Head;
    };
    FVertex.reserve(faces.size());
    const double vtol = VertexTolerance();
    auto addVertex = [&](double x, double y, double z, double j) {
        int& head = slot(Bits(x), int64_t(j));
        int last = -1;
        for (int i = head; i >= 0; i = FVertex[size_t(i)].NextSameX) {
            const TCVertex& v = FVertex[size_t(i)];
            if (std::fabs(v.y - y) < vtol && std::fabs(v.z - z) < vtol) return i;
            last = i;
        }
        FVertex.push_back(TCVertex{x, y, z, -1, {-1, -1}, 0});
        const int k = int(FVertex.size()) - 1;
        (last < 0 ? head : FVertex[size_t(last)].NextSameX) = k;
        return k;
    };

    std::vector<TCut> cuts;
    for (const TFace& f : faces) {
        const dVertex* P = f.p;
        if (SameZ(P[0].z, P[1].z) && SameZ(P[1].z, P[2].z)) continue;
        const double dz = std::max({std::fabs(P[0].z - P[1].z), std::fabs(P[0].z - P[2].z), std::fabs(P[1].z - P[2].z)});
        if (dz >= ADist) {
            double cr = -((P[1].x - P[0].x) * (P[2].y - P[0].y) - (P[1].y - P[0].y) * (P[2].x - P[0].x));
            if (std::fabs(cr) < crossEps) continue;
        }
        cuts.clear();
        const double tol = VertexTolerance();
        auto put = [&](double j, double x, double y) { cuts.push_back(TCut{j, x, y, int(cuts.size())}); };
        for (int i = 0; i < 3; ++i) {
            dVertex a = P[i], b = P[(i + 1) % 3];
            if (limDist != 0 && std::hypot(b.x - a.x, b.y - a.y) > limDist) continue;
            // Both faces of a side cut it from the same end, so that their
            // cut points are the same numbers.
            if (b.x < a.x || (b.x == a.x && (b.y < a.y || (b.y == a.y && b.z < a.z)))) std::swap(a, b);
            const double jlo = std::ceil(std::min(a.z * coe, b.z * coe));
            const double jhi = std::floor(std::max(a.z * coe, b.z * coe));
            for (double j = jlo; j <= jhi; j += 1) {
                const double v = j / coe;
                if (a.z != b.z) {
                    double x, y;
                    if (v == a.z) {
                        x = a.x;
                        y = a.y;
                    } else if (v == b.z) {
                        x = b.x;
                        y = b.y;
                    } else {
                        const double t = (v - a.z) / (b.z - a.z);
                        x = a.x + (b.x - a.x) * t;
                        y = a.y + (b.y - a.y) * t;
                    }
                    put(j, x, y);
                } else {
                    put(j, a.x, a.y);
                    put(j, b.x, b.y);
                }
            }
        }
        std::sort(cuts.begin(), cuts.end(), [](const TCut& a, const TCut& b) { return a.j < b.j || (a.j == b.j && a.Seq < b.Seq); });
        for (size_t s = 0; s < cuts.size();) {
            size_t e = s;
            while (e < cuts.size() && cuts[e].j == cuts[s].j) ++e;
            // Points of one height closer than the tolerance are one point.
            size_t n = s;
            for (size_t i = s; i < e; ++i) {
                bool dup = false;
                for (size_t k = s; k < n && !dup; ++k)
                    dup = std::fabs(cuts[k].x - cuts[i].x) < tol && std::fabs(cuts[k].y - cuts[i].y) < tol;
                if (!dup) cuts[n++] = cuts[i];
            }
            if (n - s == 2) {
                const double v = cuts[s].j / coe;
                const int v0 = addVertex(cuts[s].x, cuts[s].y, v, cuts[s].j);
                const int v1 = addVertex(cuts[s + 1].x, cuts[s + 1].y, v, cuts[s].j);
                FSeg.push_back(TSeg{v0, v1, true});
                const int k = int(FSeg.size()) - 1;
                AddSeg(v0, k);
                if (v1 != v0) AddSeg(v1, k);
            }
            s = e;
        }
    }

    // Duplicates: a side at a contour height is found by both of its faces.
    for (int v = 0; v < int(FVertex.size()); ++v)
        for (int a = 0; a < FVertex[size_t(v)].NSeg; ++a) {
            TSeg& sa = FSeg[size_t(SegAt(v, a))];
            if (!sa.Enabled) continue;
            for (int b = a + 1; b < FVertex[size_t(v)].NSeg; ++b) {
                TSeg& sb = FSeg[size_t(SegAt(v, b))];
                if (sb.Enabled && ((sb.v0 == sa.v0 && sb.v1 == sa.v1) || (sb.v0 == sa.v1 && sb.v1 == sa.v0))) sb.Enabled = false;
            }
        }

    auto nextFrom = [&](int v) -> int {
        for (int i = FVertex[size_t(v)].NSeg - 1; i >= 0; --i)
            if (FSeg[size_t(SegAt(v, i))].Enabled) return SegAt(v, i);
        return -1;
    };
    std::deque<int> line;
    for (size_t k = 0; k < FSeg.size(); ++k) {
        if (!FSeg[k].Enabled) continue;
        line.clear();
        line.push_back(FSeg[k].v0);
        line.push_back(FSeg[k].v1);
        FSeg[k].Enabled = false;
        for (int s; (s = nextFrom(line.front())) >= 0;) {
            FSeg[size_t(s)].Enabled = false;
            line.push_front(FSeg[size_t(s)].v0 == line.front() ? FSeg[size_t(s)].v1 : FSeg[size_t(s)].v0);
        }
        for (int s; (s = nextFrom(line.back())) >= 0;) {
            FSeg[size_t(s)].Enabled = false;
            line.push_back(FSeg[size_t(s)].v0 == line.back() ? FSeg[size_t(s)].v1 : FSeg[size_t(s)].v0);
        }
        std::vector<TPointX> pl;
        pl.reserve(line.size());
        for (int v : line) pl.emplace_back(FVertex[size_t(v)].x, FVertex[size_t(v)].y, FVertex[size_t(v)].z);
        FContourList.push_back(std::move(pl));
    }
    FSeg.clear();
    return true;
}

}  // namespace kel
