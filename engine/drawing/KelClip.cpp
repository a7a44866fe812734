#include "engine/drawing/KelClip.h"

#include <geos_c.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace kel {

namespace {
namespace CL = ClipperLib;

// Working points kept a thread from run to run are let go after a run of
// more than this many.
constexpr size_t kKeptPathPoints = size_t(1) << 16;

double FactorOf(int keta) {
    return static_cast<double>(std::pow(10.0f, static_cast<float>(keta)));
}

// Floor of (v - origin) * f onto the grid; false when it is not finite or
// beyond the grid range.
bool ToGrid(double v, int64_t origin, double f, int64_t& out) {
    const double g = std::floor((v - static_cast<double>(origin)) * f);
    if (!std::isfinite(g) || std::fabs(g) > static_cast<double>(kClipMaxCoord))
        return false;
    out = static_cast<int64_t>(g);
    return true;
}

// A whole-number origin coordinate; false when v cannot be one.
bool WholeOrigin(double v, int64_t& out) {
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(kClipMaxCoord))
        return false;
    out = std::llround(v);
    return true;
}

struct TGrid {
    int64_t ox = 0, oy = 0, oz = 0;
    double f = 1e6;
};

// The paths of dst are refilled in place (a dst kept from call to call
// keeps their blocks); on failure dst holds the paths done.
bool Encode(const std::vector<const TMakePolyline*>& src, const TGrid& g, bool zfill, TPaths64& dst) {
    dst.resize(src.size());
    for (size_t k = 0; k < src.size(); ++k) {
        TPath64& path = dst[k];
        path.clear();
        path.reserve(static_cast<size_t>(src[k]->Count()));
        for (const TPointX& q : src[k]->Points()) {
            TPoint64 v;
            if (!ToGrid(q.dX, g.ox, g.f, v.X) || !ToGrid(q.dY, g.oy, g.f, v.Y) ||
                (zfill && !ToGrid(std::isnan(q.dZ) ? 0.0 : q.dZ, g.oz, g.f, v.Z))) {
                dst.resize(k);
                return false;
            }
            path.push_back(v);
        }
    }
    return true;
}

// The paths without heights, refilled in place as Encode's.
void ToClipperInto(const TPaths64& paths, CL::Paths& out) {
    out.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        out[i].clear();
        out[i].reserve(paths[i].size());
        for (const auto& p : paths[i])
            out[i].emplace_back(p.X, p.Y);
    }
}

CL::Paths ToClipper(const TPaths64& paths) {
    CL::Paths out;
    ToClipperInto(paths, out);
    return out;
}

CL::PolyFillType FillOf(TFillRule r) {
    switch (r) {
    case frEvenOdd:
        return CL::pftEvenOdd;
    case frPositive:
        return CL::pftPositive;
    case frNegative:
        return CL::pftNegative;
    default:
        return CL::pftNonZero;
    }
}

CL::ClipType TypeOf(TClipType t) {
    switch (t) {
    case ctUnion:
        return CL::ctUnion;
    case ctDifference:
        return CL::ctDifference;
    case ctXor:
        return CL::ctXor;
    default:
        return CL::ctIntersection;
    }
}

// Heights of the result vertices: an input vertex keeps its own (the
// subject's where both have one, the later where a path repeats a place); a
// new vertex takes it from the first subject edge through it (one unit of
// slack, as result vertices are rounded) and the first clip edge, or a second
// subject edge. The vertices are looked up in a hash table; the new ones (the
// crossings, few among many) are gathered and sorted by Y, and one pass over
// a side's edges in path order finds each one's first edge and the first
// after it with other ends, an edge trying only the new vertices within its
// Y range.
class TZFiller {
public:
    TZFiller(const TPaths64& subj, bool subjClosed, const TPaths64& clip, TCalcZFill mode)
        : FSubj(subj), FClip(clip), FSubjClosed(subjClosed), FMode(mode) {
        if (mode == czNone)
            return; // no heights: the vertex table is never read
        size_t n = 0;
        for (const auto* paths : {&clip, &subj})
            for (const auto& path : *paths) {
                n += path.size();
                if (path.size() >= kNoRun)
                    throw std::length_error("path too long for heights");
            }
        if (n >= kNoRun)
            throw std::length_error("too many vertices for heights");
        // Open addressing, at most half full; a place written again takes
        // the later height (the subject's after the clip's). Each input
        // vertex is marked when it is the last one written at its place.
        size_t cap = 16;
        while (cap < 2 * n)
            cap *= 2;
        FSlots.assign(cap, {});
        FLast.assign(n, 0);
        size_t base = 0;
        for (const auto* paths : {&clip, &subj})
            for (const auto& path : *paths) {
                const auto run = static_cast<uint32_t>(FRuns.size());
                FRuns.push_back({&path, base});
                for (size_t i = 0; i < path.size(); ++i) {
                    const TPoint64& p = path[i];
                    TSlot& slot = FSlots[SlotOf(p.X, p.Y)];
                    if (slot.run != kNoRun)
                        FLast[FRuns[slot.run].base + slot.at] = 0;
                    slot = {p.X, p.Y, p.Z, run, static_cast<uint32_t>(i)};
                    FLast[base + i] = 1;
                }
                base += path.size();
            }
    }

    template <class Paths> TPaths64 Fill(const Paths& sol) const {
        TPaths64 out(sol.size());
        std::vector<TQuery> fresh;
        // The input vertex last found: a result runs along the inputs, so
        // that the next vertex is mostly its neighbour, taken without the
        // table where it is the last one at its place.
        uint32_t run = kNoRun;
        size_t at = 0;
        for (size_t i = 0; i < sol.size(); ++i) {
            out[i].reserve(sol[i].size());
            for (const auto& q : sol[i]) {
                int64_t z = 0;
                if (FMode != czNone) {
                    bool found = false;
                    if (run != kNoRun) {
                        const TRun& r = FRuns[run];
                        const size_t m = r.path->size();
                        for (const size_t c : {at + 1 == m ? 0 : at + 1, at == 0 ? m - 1 : at - 1}) {
                            const TPoint64& v = (*r.path)[c];
                            if (v.X == q.X && v.Y == q.Y && FLast[r.base + c]) {
                                z = v.Z;
                                at = c;
                                found = true;
                                break;
                            }
                        }
                    }
                    const TSlot* v = found ? nullptr : &FSlots[SlotOf(q.X, q.Y)];
                    if (v && v->run != kNoRun) {
                        z = v->z;
                        run = v->run;
                        at = v->at;
                    } else if (v) {
                        fresh.push_back({q.X, q.Y, i, out[i].size()});
                    }
                }
                out[i].push_back({q.X, q.Y, z});
            }
        }
        if (!fresh.empty())
            NewHeights(fresh, out);
        return out;
    }

private:
    static constexpr uint32_t kNoRun = UINT32_MAX;
    // A place and its height, with the input vertex written last there.
    struct TSlot {
        int64_t x = 0, y = 0, z = 0;
        uint32_t run = kNoRun, at = 0;
    };
    // An input path and where its vertices start in the marks.
    struct TRun {
        const TPath64* path;
        size_t base;
    };
    // The slot of place (x, y): its own or the free one where it would go.
    size_t SlotOf(int64_t x, int64_t y) const {
        const size_t mask = FSlots.size() - 1;
        uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL ^
                     static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4FULL;
        h ^= h >> 29;
        for (size_t k = static_cast<size_t>(h) & mask;; k = (k + 1) & mask)
            if (FSlots[k].run == kNoRun || (FSlots[k].x == x && FSlots[k].y == y))
                return k;
    }
    struct Edge {
        TPoint64 a, b;
    };
    // A new vertex: its place and where it stands in the result.
    struct TQuery {
        int64_t x, y;
        size_t path, at;
    };
    // A new vertex's first edge of one side and the first after it with
    // other ends.
    struct TFound {
        Edge first{}, second{};
        bool has1 = false, has2 = false;
    };

    static bool OnEdge(const TPoint64& a, const TPoint64& b, int64_t x, int64_t y) {
        // Result vertices are rounded to the grid: one unit of slack.
        const double minx = static_cast<double>(std::min(a.X, b.X)) - 1,
                     maxx = static_cast<double>(std::max(a.X, b.X)) + 1;
        const double miny = static_cast<double>(std::min(a.Y, b.Y)) - 1,
                     maxy = static_cast<double>(std::max(a.Y, b.Y)) + 1;
        const double px = static_cast<double>(x), py = static_cast<double>(y);
        if (px < minx || px > maxx || py < miny || py > maxy)
            return false;
        const double dx = static_cast<double>(b.X - a.X), dy = static_cast<double>(b.Y - a.Y);
        const double len = std::hypot(dx, dy);
        if (len == 0)
            return std::hypot(px - static_cast<double>(a.X), py - static_cast<double>(a.Y)) <= 1.0;
        const double cross = dx * (py - static_cast<double>(a.Y)) - dy * (px - static_cast<double>(a.X));
        return std::fabs(cross) / len <= 1.0;
    }

    // One pass over the edges of paths in order for the new vertices q
    // (sorted by Y, their Ys in ys): found[k] for q[k].
    static void Scan(const TPaths64& paths, bool closed, const std::vector<TQuery>& q,
                     const std::vector<int64_t>& ys, std::vector<TFound>& found) {
        found.assign(q.size(), {});
        for (const auto& path : paths) {
            const size_t n = path.size();
            const size_t edges = closed ? n : (n > 0 ? n - 1 : 0);
            for (size_t i = 0; i < edges; ++i) {
                const TPoint64& a = path[i];
                const TPoint64& b = path[i + 1 < n ? i + 1 : 0];
                const int64_t y0 = std::min(a.Y, b.Y) - 1, y1 = std::max(a.Y, b.Y) + 1;
                for (size_t k = static_cast<size_t>(std::lower_bound(ys.begin(), ys.end(), y0) - ys.begin());
                     k < ys.size() && ys[k] <= y1; ++k) {
                    TFound& f = found[k];
                    if (f.has2 || !OnEdge(a, b, q[k].x, q[k].y))
                        continue;
                    if (!f.has1) {
                        f.first = {a, b};
                        f.has1 = true;
                    } else if (!(f.first.a == a && f.first.b == b)) {
                        f.second = {a, b};
                        f.has2 = true;
                    }
                }
            }
        }
    }

    void NewHeights(std::vector<TQuery>& q, TPaths64& out) const {
        std::sort(q.begin(), q.end(), [](const TQuery& u, const TQuery& v) { return u.y < v.y; });
        std::vector<int64_t> ys(q.size());
        for (size_t k = 0; k < q.size(); ++k)
            ys[k] = q[k].y;
        std::vector<TFound> subj, clip;
        Scan(FSubj, FSubjClosed, q, ys, subj);
        // The clip's edges count where a subject edge gives no height.
        bool clipUsed = FMode != czPoly;
        for (size_t k = 0; k < q.size() && !clipUsed; ++k)
            clipUsed = !subj[k].has1 || (subj[k].first.a.Z == 0 && subj[k].first.b.Z == 0);
        if (clipUsed)
            Scan(FClip, true, q, ys, clip);
        else
            clip.assign(q.size(), {});
        for (size_t k = 0; k < q.size(); ++k)
            out[q[k].path][q[k].at].Z = HeightAt(q[k].x, q[k].y, subj[k], clip[k]);
    }

    int64_t HeightAt(int64_t x, int64_t y, const TFound& subj, const TFound& clip) const {
        const TPoint64 p{x, y, 0};
        Edge e1 = subj.first, e2 = clip.first;
        bool has1 = subj.has1, has2 = clip.has1;
        if (has1 && !has2) {
            has2 = subj.has2;
            e2 = subj.second;
        }
        if (!has1 && has2) {
            e1 = e2;
            has1 = true;
            has2 = clip.has2;
            e2 = clip.second;
        }
        if (!has1)
            return 0;
        const int64_t z1 = TCKelClip::InterpolateZ(e1.a, e1.b, p);
        if (FMode == czPoly) {
            if (e1.a.Z == 0 && e1.b.Z == 0 && has2)
                return TCKelClip::InterpolateZ(e2.a, e2.b, p);
            return z1;
        }
        if (!has2)
            return z1;
        const int64_t z2 = TCKelClip::InterpolateZ(e2.a, e2.b, p);
        return static_cast<int64_t>(
            std::trunc(static_cast<double>(z1) + (static_cast<double>(z2 - z1)) / 2 + 0.5));
    }

    const TPaths64 &FSubj, &FClip;
    bool FSubjClosed;
    TCalcZFill FMode;
    std::vector<TSlot> FSlots;  // the input vertices' heights by place
    std::vector<TRun> FRuns;    // the input paths, clip first
    std::vector<uint8_t> FLast; // by input vertex: the last one at its place
};

int64_t ZOf(const TPoint64& p) {
    return p.Z;
}
int64_t ZOf(const CL::IntPoint&) {
    return 0;
}

void DecodeOne(const TPath64& path, const TGrid& g, bool withZ, TMakePolyline& out) {
    out.Clear();
    out.SetCount(static_cast<int>(path.size()));
    for (size_t i = 0; i < path.size(); ++i) {
        const auto& p = path[i];
        out.Points()[i] = {static_cast<double>(p.X) / g.f + static_cast<double>(g.ox),
                           static_cast<double>(p.Y) / g.f + static_cast<double>(g.oy),
                           withZ ? static_cast<double>(p.Z) / g.f + static_cast<double>(g.oz) : 0.0};
    }
}

// The simple pieces of the path's even-odd union with itself.
bool SplitPath(const TPath64& path, TPaths64& pieces) {
    try {
        CL::Clipper c(CL::ioPreserveCollinear);
        TPaths64 one{path};
        c.AddPaths(ToClipper(one), CL::ptSubject, true);
        CL::Paths sol;
        if (!c.Execute(CL::ctUnion, sol, CL::pftEvenOdd, CL::pftEvenOdd))
            return false;
        pieces = TZFiller(one, true, {}, czPoly).Fill(sol);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

template <class Path> bool RingIsSimple(const Path& path);

// Each path of two points or more decoded straight into its place in dst;
// a self-crossing one (when split) is replaced by its simple pieces. A ring
// that is simple on the grid is kept as it is, whatever the test in plan
// says: points a few grid units apart count as touching there (its
// tolerance is an area, so the shorter the sides the wider it reaches), and
// the even-odd union of a simple ring is that ring again.
template <class Paths, class ToPath64>
void DecodeInto(const Paths& src, const TGrid& g, bool split, bool withZ, TPolylineList& dst,
                ToPath64 toPath64) {
    dst.Clear();
    for (const auto& path : src) {
        if (path.size() < 2)
            continue;
        const int at = dst.Add();
        TMakePolyline& poly = dst[at];
        poly.SetCount(static_cast<int>(path.size()));
        for (size_t i = 0; i < path.size(); ++i) {
            const auto& p = path[i];
            poly.Points()[i] = {static_cast<double>(p.X) / g.f + static_cast<double>(g.ox),
                                static_cast<double>(p.Y) / g.f + static_cast<double>(g.oy),
                                withZ ? static_cast<double>(ZOf(p)) / g.f + static_cast<double>(g.oz) : 0.0};
        }
        TPaths64 pieces;
        if (split && poly.Count() > 2 && !RingIsSimple(path) && IsSelfCrossingPolygon(poly) &&
            SplitPath(toPath64(path), pieces)) {
            dst.Delete(at);
            for (const auto& piece : pieces) {
                if (piece.size() < 2)
                    continue;
                DecodeOne(piece, g, withZ, dst[dst.Add()]);
            }
        }
    }
}

void Decode(const TPaths64& src, const TGrid& g, bool split, bool withZ, TPolylineList& dst) {
    DecodeInto(src, g, split, withZ, dst, [](const TPath64& p) -> const TPath64& { return p; });
}

// Without heights: the result of the clipping library decoded directly.
void Decode(const CL::Paths& src, const TGrid& g, bool split, TPolylineList& dst) {
    DecodeInto(src, g, split, false, dst, [](const CL::Path& p) {
        TPath64 out;
        out.reserve(p.size());
        for (const auto& q : p)
            out.push_back({q.X, q.Y, 0});
        return out;
    });
}

// Onto the grid straight into the library's paths (no heights).
bool EncodeFlat(const std::vector<const TMakePolyline*>& src, const TGrid& g, CL::Paths& dst) {
    dst.resize(src.size());
    for (size_t k = 0; k < src.size(); ++k) {
        CL::Path& path = dst[k];
        path.clear();
        path.reserve(static_cast<size_t>(src[k]->Count()));
        for (const TPointX& q : src[k]->Points()) {
            int64_t x, y;
            if (!ToGrid(q.dX, g.ox, g.f, x) || !ToGrid(q.dY, g.oy, g.f, y))
                return false;
            path.emplace_back(x, y);
        }
    }
    return true;
}
// One run of the library: closed or open subjects against closed clips;
// false when it fails or throws.
// The library's clipper is kept a thread: emptied after each run (its
// edges freed, its lists keeping their blocks), made anew after one that
// threw.
bool RunLibrary(const CL::Paths& subj, bool subjClosed, const CL::Paths& clip, TClipType type, TFillRule fill,
                CL::Paths& sol) {
    thread_local std::unique_ptr<CL::Clipper> kept;
    sol.clear();
    try {
        if (!kept)
            kept = std::make_unique<CL::Clipper>(CL::ioPreserveCollinear);
        CL::Clipper& c = *kept;
        c.Clear();
        struct TEmpty {
            CL::Clipper& C;
            ~TEmpty() { C.Clear(); }
        } empty{c};
        for (const auto& path : subj)
            c.AddPath(path, CL::ptSubject, subjClosed);
        for (const auto& path : clip)
            c.AddPath(path, CL::ptClip, true);
        if (subjClosed)
            return c.Execute(TypeOf(type), sol, FillOf(fill), FillOf(fill));
        CL::PolyTree tree;
        if (!c.Execute(TypeOf(type), tree, FillOf(fill), FillOf(fill)))
            return false;
        CL::OpenPathsFromPolyTree(tree, sol);
        return true;
    } catch (const std::exception&) {
        kept.reset();
        return false;
    }
}
// Rings on the grid for the exact tests below: corners repeated at once
// count once, coordinates within 2^61 in magnitude.
struct TGridPt {
    int64_t x, y;
    bool operator==(const TGridPt&) const = default;
};
using I128 = __int128;

template <class Path> bool RingCorners(const Path& path, std::vector<TGridPt>& p) {
    constexpr int64_t kMax = int64_t(1) << 61;
    p.clear();
    p.reserve(path.size());
    for (const auto& q : path) {
        if (q.X > kMax || q.X < -kMax || q.Y > kMax || q.Y < -kMax)
            return false;
        const TGridPt v{q.X, q.Y};
        if (p.empty() || !(p.back() == v))
            p.push_back(v);
    }
    while (p.size() > 1 && p.front() == p.back())
        p.pop_back();
    return p.size() >= 3;
}

int Orient(const TGridPt& a, const TGridPt& b, const TGridPt& c) {
    const I128 v = I128(b.x - a.x) * I128(c.y - a.y) - I128(b.y - a.y) * I128(c.x - a.x);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}
// c on the segment a-b, given that the three are collinear.
bool Within(const TGridPt& a, const TGridPt& b, const TGridPt& c) {
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
           c.y <= std::max(a.y, b.y);
}
// Whether sides i and j meet anywhere but at a corner they share as
// neighbours; side k runs from corner k to corner next(k).
template <class Next> bool SidesMeetBy(const std::vector<TGridPt>& p, Next next, size_t i, size_t j) {
    const TGridPt &a = p[i], &b = p[next(i)], &c = p[j], &d = p[next(j)];
    if (next(i) == j || next(j) == i) {
        // Neighbours meet elsewhere only when the far corner of one lies
        // back along the other.
        const bool after = next(i) == j;
        const TGridPt& s = after ? b : a; // the shared corner
        const TGridPt& u = after ? a : b;
        const TGridPt& v = after ? d : c;
        if (Orient(u, s, v) != 0)
            return false;
        return I128(u.x - s.x) * I128(v.x - s.x) + I128(u.y - s.y) * I128(v.y - s.y) > 0;
    }
    const int o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return true;
    return (o1 == 0 && Within(a, b, c)) || (o2 == 0 && Within(a, b, d)) || (o3 == 0 && Within(c, d, a)) ||
           (o4 == 0 && Within(c, d, b));
}
// The same for sides i and j of one ring.
bool SidesMeet(const std::vector<TGridPt>& p, size_t i, size_t j) {
    const size_t n = p.size();
    return SidesMeetBy(
        p, [n](size_t k) { return k + 1 == n ? 0 : k + 1; }, i, j);
}

// The pairs of sides whose ranges overlap, among the sides of one or two
// rings: the sides go into horizontal strips a few sides high (a side into
// every strip its Y range reaches), sorted by strip and then by least X (X
// coarsened where strip and X do not fit one key, which keeps the scan
// sound). Two sides that meet share a strip, and within a strip
// each side is paired with the later ones whose X range may reach it and
// whose Y range overlaps its own. visit(s, t, strip) gets side numbers
// (the second ring's after the first's) and returns false to stop; a pair
// spanning several strips is visited in each.
class TSideSweep {
public:
    struct TSide {
        int64_t x0, x1, y0, y1;
    };
    // The sides of ring a, then those of ring b (when given). With next
    // arrays, a and b are sets of rings whose side k runs from corner k to
    // corner next[k].
    explicit TSideSweep(const std::vector<TGridPt>& a, const std::vector<TGridPt>* b = nullptr,
                        const std::vector<uint32_t>* nextA = nullptr,
                        const std::vector<uint32_t>* nextB = nullptr)
        : FA(a), FB(b), FNextA(nextA), FNextB(nextB), FNA(a.size()) {}

    // The range of side i, from its corners.
    TSide Side(size_t i) const {
        const bool first = i < FNA;
        const std::vector<TGridPt>& r = first ? FA : *FB;
        const std::vector<uint32_t>* next = first ? FNextA : FNextB;
        const size_t k = first ? i : i - FNA, n = r.size();
        const TGridPt &u = r[k], &v = r[next ? (*next)[k] : (k + 1 == n ? 0 : k + 1)];
        return {std::min(u.x, v.x), std::max(u.x, v.x), std::min(u.y, v.y), std::max(u.y, v.y)};
    }

    // The strip of Y value y.
    uint64_t StripOf(int64_t y) const { return static_cast<uint64_t>(y - FMinY) >> FShift; }

    template <class Visit> bool Run(Visit visit) {
        const size_t n = FNA + (FB ? FB->size() : 0);
        const TSide first = Side(0);
        int64_t minX = first.x0, maxX = first.x1, maxY = first.y1;
        FMinY = first.y0;
        long double extent = 0;
        for (size_t i = 0; i < n; ++i) {
            const TSide q = Side(i);
            minX = std::min(minX, q.x0);
            maxX = std::max(maxX, q.x1);
            FMinY = std::min(FMinY, q.y0);
            maxY = std::max(maxY, q.y1);
            extent += static_cast<long double>(q.y1 - q.y0);
        }
        auto bitsOf = [](uint64_t v) { return v == 0 ? 0 : 64 - __builtin_clzll(v); };
        const uint64_t spanY = static_cast<uint64_t>(maxY - FMinY);
        // Strips of a power of two high, about four sides on average.
        FShift = bitsOf(static_cast<uint64_t>(4 * extent / static_cast<long double>(n)));
        while (FShift < 63 && (spanY >> FShift) > (uint64_t(1) << 20))
            ++FShift;
        size_t entries = 0;
        for (;;) {
            entries = 0;
            for (size_t i = 0; i < n; ++i) {
                const TSide q = Side(i);
                entries += static_cast<size_t>(StripOf(q.y1) - StripOf(q.y0) + 1);
            }
            if (entries <= 4 * n + 1024 || FShift >= 63)
                break;
            ++FShift;
        }
        const int stripBits = bitsOf(spanY >> FShift);
        const int xBits = bitsOf(static_cast<uint64_t>(maxX - minX));
        const int coarse = std::max(0, stripBits + xBits - 64);
        const int stripAt = xBits - coarse; // below 64
        auto coarseX = [&](int64_t x) { return static_cast<uint64_t>(x - minX) >> coarse; };
        // Sorted as (key, side) pairs; the ranges are read from the sides.
        struct TEntry {
            uint64_t key;
            uint32_t side;
        };
        // By strip first (one counting pass: the sides come in ring order,
        // so that few strips take entries at a time), then each strip by
        // key and side, which is the order of a stable sort by key.
        const size_t strips = static_cast<size_t>(spanY >> FShift) + 1;
        std::vector<uint32_t> start(strips + 1, 0);
        for (size_t i = 0; i < n; ++i) {
            const TSide q = Side(i);
            for (uint64_t st = StripOf(q.y0), s1 = StripOf(q.y1); st <= s1; ++st)
                ++start[st + 1];
        }
        for (size_t st = 0; st < strips; ++st)
            start[st + 1] += start[st];
        std::vector<TEntry> e(entries);
        {
            std::vector<uint32_t> fill(start.begin(), start.end() - 1);
            for (size_t i = 0; i < n; ++i) {
                const TSide q = Side(i);
                for (uint64_t st = StripOf(q.y0), s1 = StripOf(q.y1); st <= s1; ++st)
                    e[fill[st]++] = {st << stripAt | coarseX(q.x0), static_cast<uint32_t>(i)};
            }
        }
        const size_t m = e.size();
        for (size_t st = 0; st < strips; ++st)
            std::sort(e.begin() + start[st], e.begin() + start[st + 1], [](const TEntry& a, const TEntry& b) {
                return a.key < b.key || (a.key == b.key && a.side < b.side);
            });
        const uint64_t xMask = (uint64_t(1) << stripAt) - 1;
        for (size_t k = 0; k < m; ++k) {
            const TEntry s = e[k];
            const TSide a = Side(s.side);
            // Keys of the same strip up to the coarse end of this side.
            const uint64_t last = (s.key & ~xMask) | coarseX(a.x1);
            for (size_t j = k + 1; j < m && e[j].key <= last; ++j) {
                const TSide b = Side(e[j].side);
                if (b.y0 > a.y1 || a.y0 > b.y1)
                    continue;
                if (!visit(s.side, e[j].side, s.key >> stripAt))
                    return false;
            }
        }
        return true;
    }

private:
    const std::vector<TGridPt>& FA;
    const std::vector<TGridPt>* FB;
    const std::vector<uint32_t>*FNextA, *FNextB;
    size_t FNA;
    int64_t FMinY = 0;
    int FShift = 0;
};

// Simplicity of a ring on the grid, exact in 128-bit integers.
template <class Path> bool RingIsSimple(const Path& path) {
    std::vector<TGridPt> p;
    if (!RingCorners(path, p))
        return false;
    return TSideSweep(p).Run([&](size_t i, size_t j, uint64_t) { return !SidesMeet(p, i, j); });
}

// Nearest whole number to q / d (d > 0), halves away from zero.
int64_t RoundDiv(I128 q, I128 d) {
    const I128 r = q >= 0 ? (2 * q + d) / (2 * d) : -((-2 * q + d) / (2 * d));
    return static_cast<int64_t>(r);
}

enum class TOwnOverlay { Done, NotSimple, Cannot };

// Whether q lies inside the rings of a set by the even-odd rule: the
// crossing number of a ray to the right (q on no side of the set).
bool InsideRings(const TGridPt& q, const std::vector<TGridPt>& p, const std::vector<uint32_t>& next) {
    bool in = false;
    for (size_t k = 0, n = p.size(); k < n; ++k) {
        const TGridPt &u = p[k], &v = p[next[k]];
        if ((u.y > q.y) != (v.y > q.y)) {
            const I128 side = I128(v.x - u.x) * I128(q.y - u.y) - I128(v.y - u.y) * I128(q.x - u.x);
            if ((side > 0) == (v.y > u.y))
                in = !in;
        }
    }
    return in;
}

// The rings of one side of an overlay on the grid: the corners of every ring
// one after the other, each corner's successor on its ring and its ring.
struct TRingSet {
    std::vector<TGridPt> p;
    std::vector<uint32_t> next, ring;
    std::vector<uint32_t> first; // each ring's first corner, and the end
    size_t Rings() const { return first.size() - 1; }
    // Appends ring r (taken over whole as the first ring).
    void Add(std::vector<TGridPt>&& r) {
        if (first.empty())
            first.push_back(0);
        const uint32_t at = static_cast<uint32_t>(p.size()), id = static_cast<uint32_t>(Rings());
        const size_t n = r.size();
        if (p.empty())
            p = std::move(r);
        else
            p.insert(p.end(), r.begin(), r.end());
        next.resize(at + n);
        ring.resize(at + n, id);
        for (size_t k = 0; k < n; ++k)
            next[at + k] = k + 1 == n ? at : at + static_cast<uint32_t>(k) + 1;
        first.push_back(static_cast<uint32_t>(p.size()));
    }
};

// At most this many rings a side go through the own overlay: deciding which
// rings bound the filled region tests each ring against every other.
constexpr size_t kOverlayRings = 64;
// The widest extent in grid units, so that orientations are exact in 64 bits.
constexpr int64_t kOverlaySpan = int64_t(1) << 30;

// The bounding box of corners (of one list at least).
struct TGridBox {
    int64_t x0, x1, y0, y1;
    explicit TGridBox(const std::vector<TGridPt>& p) : x0(p[0].x), x1(p[0].x), y0(p[0].y), y1(p[0].y) {
        Add(p);
    }
    void Add(const std::vector<TGridPt>& p) {
        for (const TGridPt& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
    }
    bool FitsOverlay() const { return x1 - x0 < kOverlaySpan && y1 - y0 < kOverlaySpan; }
};

// The rings of paths that bound their filled region by the fill rule, each
// turned to have the region on its left (outer rings counter-clockwise,
// holes clockwise); a ring inside the region on both sides (non-zero rule,
// nested rings of one direction) takes no part. The rings must not meet one
// another (checked by the caller's sweep). NotSimple for a ring of fewer than
// three corners or without area, Cannot for too many rings.
TOwnOverlay BoundaryRings(const CL::Paths& paths, TFillRule fill, TRingSet& set) {
    if (paths.size() > kOverlayRings)
        return TOwnOverlay::Cannot;
    std::vector<std::vector<TGridPt>> rings(paths.size());
    std::vector<int> turn(paths.size());
    for (size_t r = 0; r < paths.size(); ++r) {
        if (!RingCorners(paths[r], rings[r]))
            return TOwnOverlay::NotSimple;
        const auto& q = rings[r];
        if (!TGridBox(q).FitsOverlay())
            return TOwnOverlay::Cannot;
        // Twice the area relative to the first corner: terms below 2^62, their
        // sum in 128 bits.
        I128 a2 = 0;
        for (size_t k = 1; k + 1 < q.size(); ++k)
            a2 += (q[k].x - q[0].x) * (q[k + 1].y - q[0].y) - (q[k + 1].x - q[0].x) * (q[k].y - q[0].y);
        if (a2 == 0)
            return TOwnOverlay::NotSimple;
        turn[r] = a2 > 0 ? 1 : -1;
    }
    std::vector<uint8_t> bounds(rings.size(), 0);
    for (size_t r = 0; r < rings.size(); ++r) {
        // The winding number just outside ring r: the rings around it.
        int around = 0;
        for (size_t o = 0; o < rings.size() && rings.size() > 1; ++o) {
            if (o == r)
                continue;
            std::vector<uint32_t> next(rings[o].size());
            for (size_t k = 0; k < next.size(); ++k)
                next[k] = static_cast<uint32_t>(k + 1 == next.size() ? 0 : k + 1);
            if (InsideRings(rings[r][0], rings[o], next))
                around += fill == frEvenOdd ? 1 : turn[o];
        }
        const bool filledOut = fill == frEvenOdd ? around % 2 != 0 : around != 0;
        const bool filledIn = fill == frEvenOdd ? !filledOut : around + turn[r] != 0;
        bounds[r] = filledOut != filledIn;
        if (bounds[r] && (turn[r] > 0) != filledIn)
            std::reverse(rings[r].begin(), rings[r].end());
    }
    // The caller's sweep sees only the bounding rings: where a ring is left
    // out, all of them are checked here to be simple and apart.
    if (std::count(bounds.begin(), bounds.end(), 1) != static_cast<std::ptrdiff_t>(rings.size())) {
        TRingSet all;
        for (const auto& r : rings)
            all.Add(std::vector<TGridPt>(r));
        TOwnOverlay state = TOwnOverlay::Done;
        TSideSweep(all.p, nullptr, &all.next).Run([&](size_t i, size_t j, uint64_t) {
            if (!SidesMeetBy(
                    all.p, [&all](size_t k) { return all.next[k]; }, i, j))
                return true;
            state = all.ring[i] == all.ring[j] ? TOwnOverlay::NotSimple : TOwnOverlay::Cannot;
            return false;
        });
        if (state != TOwnOverlay::Done)
            return state;
    }
    for (size_t r = 0; r < rings.size(); ++r)
        if (bounds[r])
            set.Add(std::move(rings[r]));
    if (set.first.empty())
        set.first.push_back(0);
    return TOwnOverlay::Done;
}

// The overlay of two sets of simple rings on the grid (each set's rings
// apart from one another) whose sides cross only properly (no corner of
// one set on the other, no shared stretch): the rings that bound each set's
// region by the fill rule, turned to have it on their left, are split by
// the crossings into pieces alternately inside and outside the other region,
// and the result rings follow the pieces that the operation keeps (the clip
// backwards for a difference), the crossings rounded to the nearest grid
// point; a ring without crossings is kept whole or left out. Outer rings
// come out counter-clockwise and holes clockwise. Rings wider than 2^30 grid
// units, rings of a set that meet, touching sets, other special positions
// and more than kOverlayRings rings a side are left to the general overlay
// (Cannot); a ring that is not simple to the clipping library (NotSimple).
TOwnOverlay RunOwnOverlay(const CL::Paths& subj, const CL::Paths& clip, TClipType type, TFillRule fill,
                          CL::Paths& sol) {
    sol.clear();
    TRingSet set[2];
    for (int w = 0; w < 2; ++w)
        if (const TOwnOverlay b = BoundaryRings(w == 0 ? subj : clip, fill, set[w]); b != TOwnOverlay::Done)
            return b;
    if (set[0].p.empty() || set[1].p.empty())
        return TOwnOverlay::Cannot; // no region on one side
    TGridBox box(set[0].p);
    box.Add(set[1].p);
    if (!box.FitsOverlay())
        return TOwnOverlay::Cannot;
    const int64_t minX = box.x0, minY = box.y0;
    const std::vector<TGridPt>&pa = set[0].p, &pb = set[1].p;
    const std::vector<uint32_t>&na = set[0].next, &nb = set[1].next;
    const size_t nA = pa.size(), nB = pb.size();
    // A crossing of subject side sa and clip side sb: where along each side
    // (num / den, den > 0), the point, and whether the subject goes into the
    // clip there.
    struct TCross {
        uint32_t sa, sb;
        int64_t numA, numB, den;
        int64_t x, y;
        bool intoB;
    };
    std::vector<TCross> cross;
    bool simple = true, special = false;
    {
        TSideSweep sweep(pa, &pb, &na, &nb);
        sweep.Run([&](size_t s, size_t t, uint64_t strip) {
            if ((s < nA) == (t < nA)) {
                const size_t off = s < nA ? 0 : nA;
                const TRingSet& r = set[off ? 1 : 0];
                if (SidesMeetBy(
                        r.p, [&r](size_t k) { return r.next[k]; }, s - off, t - off)) {
                    // Within a ring the ring is not simple; rings of one set
                    // that meet are left to the general overlay.
                    if (r.ring[s - off] == r.ring[t - off])
                        simple = false;
                    else
                        special = true;
                    return false;
                }
                return true;
            }
            if (s > t)
                std::swap(s, t);
            const size_t i = s, j = t - nA;
            const TGridPt &a = pa[i], &b = pa[na[i]], &c = pb[j], &d = pb[nb[j]];
            // Orientations exact in 64 bits: differences below 2^30.
            auto orient = [](const TGridPt& u, const TGridPt& v, const TGridPt& w) {
                return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
            };
            const int64_t o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a),
                          o4 = orient(c, d, b);
            if ((o1 == 0 && Within(a, b, c)) || (o2 == 0 && Within(a, b, d)) ||
                (o3 == 0 && Within(c, d, a)) || (o4 == 0 && Within(c, d, b))) {
                special = true;
                return false;
            }
            if (!((o1 > 0) != (o2 > 0) && (o3 > 0) != (o4 > 0)))
                return true;
            // Once for a pair: in the lowest strip both reach.
            if (sweep.StripOf(std::max(std::min(a.y, b.y), std::min(c.y, d.y))) != strip)
                return true;
            // Along a-b: t = o3 / (o3 - o4); along c-d: u = o1 / (o1 - o2).
            int64_t numA = o3, denA = o3 - o4, numB = o1, denB = o1 - o2;
            if (denA < 0) {
                numA = -numA;
                denA = -denA;
            }
            if (denB < 0) {
                numB = -numB;
                denB = -denB;
            }
            // denA and denB are equal: both |(b - a) x (d - c)|.
            const int64_t x = a.x + RoundDiv(I128(b.x - a.x) * numA, denA);
            const int64_t y = a.y + RoundDiv(I128(b.y - a.y) * numA, denA);
            cross.push_back(
                {static_cast<uint32_t>(i), static_cast<uint32_t>(j), numA, numB, denA, x, y, o4 > 0});
            return true;
        });
    }
    if (!simple)
        return TOwnOverlay::NotSimple;
    if (special)
        return TOwnOverlay::Cannot;
    // Each ring's walk: its corners with the crossings on each side in
    // order along it (code -1 - crossing), the rings of a set one after the
    // other; where each crossing stands in both walks, and each ring's
    // stretch of its walk.
    const size_t nc = cross.size();
    std::vector<int32_t> walk[2];
    std::vector<uint32_t> at[2], from[2];
    std::vector<uint8_t> crossed[2];
    for (int w = 0; w < 2; ++w) {
        const size_t n = w == 0 ? nA : nB;
        std::vector<uint32_t> start(n + 1, 0), list(nc);
        for (const TCross& c : cross)
            ++start[(w == 0 ? c.sa : c.sb) + 1];
        for (size_t k = 0; k < n; ++k)
            start[k + 1] += start[k];
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t c = 0; c < nc; ++c)
            list[fill[w == 0 ? cross[c].sa : cross[c].sb]++] = static_cast<uint32_t>(c);
        walk[w].reserve(n + nc);
        at[w].resize(nc);
        crossed[w].assign(set[w].Rings(), 0);
        for (size_t k = 0; k < n; ++k) {
            if (k == set[w].first[set[w].ring[k]])
                from[w].push_back(static_cast<uint32_t>(walk[w].size()));
            walk[w].push_back(static_cast<int32_t>(k));
            auto b = list.begin() + start[k], e = list.begin() + start[k + 1];
            if (e - b > 1)
                std::sort(b, e, [&](uint32_t p, uint32_t q) {
                    const TCross &u = cross[p], &v = cross[q];
                    const int64_t nu = w == 0 ? u.numA : u.numB, nv = w == 0 ? v.numA : v.numB;
                    return I128(nu) * v.den < I128(nv) * u.den;
                });
            if (b != e)
                crossed[w][set[w].ring[k]] = 1;
            for (auto it = b; it != e; ++it) {
                at[w][*it] = static_cast<uint32_t>(walk[w].size());
                walk[w].push_back(-1 - static_cast<int32_t>(*it));
            }
        }
        from[w].push_back(static_cast<uint32_t>(walk[w].size()));
    }
    // The subject walks forwards from crossings where it leaves the clip
    // (union, difference) or enters it (intersection); the clip forwards,
    // or backwards for a difference.
    const bool startInto = type == ctIntersection;
    const bool clipBack = type == ctDifference;
    std::vector<uint8_t> used(nc, 0);
    for (size_t c0 = 0; c0 < nc; ++c0) {
        if (used[c0] || cross[c0].intoB != startInto)
            continue;
        CL::Path path;
        auto emit = [&path](int64_t x, int64_t y) {
            const CL::IntPoint q(x, y);
            if (path.empty() || !(path.back() == q))
                path.push_back(q);
        };
        size_t c = c0;
        int w = 0;
        for (size_t guard = 0; guard <= 2 * (nA + nB + nc); ++guard) {
            used[c] = 1;
            emit(cross[c].x, cross[c].y);
            const bool back = w == 1 && clipBack;
            size_t k = at[w][c];
            // The stretch of the walk of the ring this crossing is on.
            const uint32_t r = set[w].ring[static_cast<size_t>(w == 0 ? cross[c].sa : cross[c].sb)];
            const size_t lo = from[w][r], hi = from[w][r + 1];
            for (;;) {
                k = back ? (k == lo ? hi - 1 : k - 1) : (k + 1 == hi ? lo : k + 1);
                const int32_t v = walk[w][k];
                if (v < 0) {
                    c = static_cast<size_t>(-1 - v);
                    break;
                }
                const TGridPt& q = set[w].p[static_cast<size_t>(v)];
                emit(q.x, q.y);
            }
            w = 1 - w;
            if (c == c0)
                break;
        }
        if (c != c0)
            return TOwnOverlay::Cannot; // a walk that does not close: leave it to the general overlay
        while (path.size() > 1 && path.front() == path.back())
            path.pop_back();
        if (path.size() >= 3)
            sol.push_back(std::move(path));
    }
    const size_t walked = sol.size();
    // Rings without crossings, whole: inside the other region or outside
    // (no corner lies on the other set: that would be a crossing or a
    // special position found above).
    for (int w = 0; w < 2; ++w)
        for (size_t r = 0; r < set[w].Rings(); ++r) {
            if (crossed[w][r])
                continue;
            const TRingSet& o = set[1 - w];
            const bool in = InsideRings(set[w].p[set[w].first[r]], o.p, o.next);
            const bool keep = type == ctIntersection ? in : w == 0 ? !in : type == ctUnion ? !in : in;
            if (!keep)
                continue;
            CL::Path path;
            path.reserve(set[w].first[r + 1] - set[w].first[r]);
            for (size_t k = set[w].first[r]; k < set[w].first[r + 1]; ++k)
                path.emplace_back(set[w].p[k].x, set[w].p[k].y);
            if (w == 1 && clipBack)
                std::reverse(path.begin(), path.end());
            sol.push_back(std::move(path));
        }
    std::vector<I128> area(sol.size(), 0);
    size_t outer = 0;
    for (size_t r = 0; r < sol.size(); ++r) {
        const CL::Path& q = sol[r];
        for (size_t k = 0, n = q.size(); k < n; ++k)
            area[r] += I128(q[k].X - minX) * I128(q[(k + 1) % n].Y - minY) -
                       I128(q[(k + 1) % n].X - minX) * I128(q[k].Y - minY);
        if (r < walked && (area[r] < 0 ? -area[r] : area[r]) > (area[outer] < 0 ? -area[outer] : area[outer]))
            outer = r;
    }
    // Rounding may turn a sliver over. Two crossing rings make one piece, so
    // that an intersection or a difference has no holes and a union one
    // outer ring round its holes, the ring of the largest area: each walked
    // ring is oriented by its part. Walked rings of larger sets keep the
    // turn of their walk. A ring rounded flat (no area) is dropped.
    const bool twoRings = set[0].Rings() == 1 && set[1].Rings() == 1;
    size_t kept = 0;
    for (size_t r = 0; r < sol.size(); ++r) {
        if (area[r] == 0)
            continue;
        if (twoRings && r < walked) {
            const bool ccw = type != ctUnion || r == outer;
            if ((area[r] > 0) != ccw)
                std::reverse(sol[r].begin(), sol[r].end());
        }
        if (kept != r)
            sol[kept] = std::move(sol[r]);
        ++kept;
    }
    sol.resize(kept);
    return TOwnOverlay::Done;
}

// One overlay of a subject ring and a clip ring on the grid through GEOS
// (OverlayNG), its rings rounded back onto the grid: outer rings
// counter-clockwise, holes clockwise, as the clipping library hands them
// out. False (sol empty) when GEOS cannot take the rings or fails.
bool RunOverlay(const CL::Path& subj, const CL::Path& clip, TClipType type, CL::Paths& sol) {
    sol.clear();
    struct TContext {
        GEOSContextHandle_t h = GEOS_init_r();
        std::vector<GEOSGeometry*> owned;
        ~TContext() {
            for (GEOSGeometry* g : owned)
                GEOSGeom_destroy_r(h, g);
            GEOS_finish_r(h);
        }
        GEOSGeometry* Own(GEOSGeometry* g) {
            if (g)
                owned.push_back(g);
            return g;
        }
        GEOSGeometry* Polygon(const CL::Path& p) {
            const unsigned n = static_cast<unsigned>(p.size());
            GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, n + 1, 2);
            if (!s)
                return nullptr;
            for (unsigned k = 0; k <= n; ++k)
                GEOSCoordSeq_setXY_r(h, s, k, static_cast<double>(p[k % n].X),
                                     static_cast<double>(p[k % n].Y));
            GEOSGeometry* ring = GEOSGeom_createLinearRing_r(h, s);
            return ring ? Own(GEOSGeom_createPolygon_r(h, ring, nullptr, 0)) : nullptr;
        }
    } c;
    if (!c.h)
        return false;
    // Rings that are not simple are left to the clipping library.
    if (!RingIsSimple(subj) || !RingIsSimple(clip))
        return false;
    GEOSGeometry* a = c.Polygon(subj);
    GEOSGeometry* b = c.Polygon(clip);
    if (!a || !b)
        return false;
    GEOSGeometry* r = c.Own(type == ctIntersection ? GEOSIntersection_r(c.h, a, b)
                            : type == ctUnion      ? GEOSUnion_r(c.h, a, b)
                                                   : GEOSDifference_r(c.h, a, b));
    if (!r)
        return false;
    auto addRing = [&](const GEOSGeometry* ring, bool outer) {
        const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(c.h, ring);
        unsigned n = 0;
        if (!s || !GEOSCoordSeq_getSize_r(c.h, s, &n) || n < 4)
            return;
        CL::Path path;
        path.reserve(n - 1);
        for (unsigned k = 0; k + 1 < n; ++k) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(c.h, s, k, &x, &y);
            const CL::IntPoint q(static_cast<CL::cInt>(std::llround(x)),
                                 static_cast<CL::cInt>(std::llround(y)));
            if (path.empty() || !(path.back() == q))
                path.push_back(q);
        }
        while (path.size() > 1 && path.front() == path.back())
            path.pop_back();
        if (path.size() < 3)
            return;
        if (CL::Orientation(path) != outer)
            std::reverse(path.begin(), path.end());
        sol.push_back(std::move(path));
    };
    const int parts = GEOSGetNumGeometries_r(c.h, r);
    for (int i = 0; i < parts; ++i) {
        const GEOSGeometry* g = GEOSGetGeometryN_r(c.h, r, i);
        if (GEOSGeomTypeId_r(c.h, g) != GEOS_POLYGON)
            continue;
        addRing(GEOSGetExteriorRing_r(c.h, g), true);
        const int holes = GEOSGetNumInteriorRings_r(c.h, g);
        for (int k = 0; k < holes; ++k)
            addRing(GEOSGetInteriorRingN_r(c.h, g, k), false);
    }
    return true;
}
} // namespace

// --- encoder -------------------------------------------------------------------

void TCMClipEncod::SetKeta(int keta) {
    FKeta = keta;
    Fact = FactorOf(keta);
}

void TCMClipEncod::SetOrg(int64_t mvX, int64_t mvY, int64_t mvZ) {
    MvX = mvX;
    MvY = mvY;
    MvZ = mvZ;
    FIsOrg = true;
}

bool TCMClipEncod::Poly2Path(const std::vector<const TMakePolyline*>& src, TPaths64& dst, bool isZFill) {
    if (!FIsOrg) {
        const TMakePolyline* first = src.empty() ? nullptr : src.front();
        if (first && first->Count() > 0) {
            const TPointX& p = first->First();
            int64_t x, y, z = 0;
            if (!WholeOrigin(p.dX, x) || !WholeOrigin(p.dY, y) ||
                (!std::isnan(p.dZ) && !WholeOrigin(p.dZ, z))) {
                dst.clear();
                return false;
            }
            SetOrg(x, y, z);
        }
    }
    if (!Encode(src, {MvX, MvY, MvZ, Fact}, isZFill, dst)) {
        dst.clear();
        return false;
    }
    return true;
}

bool TCMClipEncod::Poly2Path(const TMakePolyline& src, TPaths64& dst, bool isZFill) {
    return Poly2Path(std::vector<const TMakePolyline*>{&src}, dst, isZFill);
}

void TCMClipEncod::Path2Poly(const TPaths64& src, TPolylineList& dst, bool withZ) const {
    Decode(src, {MvX, MvY, MvZ, Fact}, IsCrossSplit, withZ, dst);
}

bool IsSimpleRing(const TPath64& ring) {
    return RingIsSimple(ring);
}

bool IsSelfCrossingPolygon(const TMakePolyline& poly) {
    if (poly.Count() < 3)
        return false;
    // The closed ring's points in a polyline kept a thread (the crossing
    // test reads the points only); let go after a ring of many points.
    thread_local TMakePolyline ring;
    std::vector<TPointX>& pts = ring.Points();
    pts.reserve(poly.Points().size() + 1);
    pts.assign(poly.Points().begin(), poly.Points().end());
    pts.push_back(poly.First());
    const bool crosses = ring.HasCrossPoint();
    if (pts.size() > kKeptPathPoints)
        ring.Clear();
    return crosses;
}

bool SplitCrossPolygon(TCMClipEncod& encode, const TMakePolyline& poly, TPolylineList& list) {
    TPaths64 paths, pieces;
    if (!encode.Poly2Path(poly, paths, false) || paths.empty())
        return false;
    if (!SplitPath(paths[0], pieces))
        return false;
    TPolylineList tmp;
    Decode(pieces, {encode.MvX, encode.MvY, encode.MvZ, encode.Fact}, false, false, tmp);
    list.AddLines(&tmp);
    return true;
}

// --- facade --------------------------------------------------------------------

TCKelClip::TCKelClip(bool ownsObjects) : FOwnsObjects(ownsObjects) {}

TCKelClip TCKelClip::CreatePoly(bool ownsObjects, bool) {
    TCKelClip c(ownsObjects);
    c.FIsPolygon = false;
    return c;
}

TCKelClip::TCKelClip(TCKelClip&& o) noexcept
    : Keta(o.Keta), ClipType(o.ClipType), FillType(o.FillType), CalcZFill(o.CalcZFill),
      KeepCollinear(o.KeepCollinear), FOwnsObjects(o.FOwnsObjects), FOwnOverlay(o.FOwnOverlay),
      FIsPolygon(o.FIsPolygon), FIsCrossSplit(o.FIsCrossSplit), FFact(o.FFact),
      FPolyList(std::move(o.FPolyList)), FClipList(std::move(o.FClipList)) {
    o.FPolyList.clear();
    o.FClipList.clear();
}

TCKelClip::~TCKelClip() {
    Clear();
}

void TCKelClip::ClearList(std::vector<const TMakePolyline*>& list) {
    if (FOwnsObjects)
        for (auto* p : list)
            delete p;
    list.clear();
}

void TCKelClip::Clear() {
    ClearPoly();
    ClearClip();
}
void TCKelClip::ClearPoly() {
    ClearList(FPolyList);
}
void TCKelClip::ClearClip() {
    ClearList(FClipList);
}

void TCKelClip::Add(std::vector<const TMakePolyline*>& list, const TMakePolyline& poly) {
    if (!FOwnsObjects) {
        list.push_back(&poly);
        return;
    }
    auto c = std::make_unique<TMakePolyline>();
    c->Assign(poly);
    list.push_back(c.get());
    c.release();
}

void TCKelClip::AddPoly(const TMakePolyline& poly) {
    Add(FPolyList, poly);
}
void TCKelClip::AddPoly(const TPolylineList& list) {
    for (int i = 0; i < list.Count(); ++i)
        Add(FPolyList, list[i]);
}
void TCKelClip::AddClip(const TMakePolyline& poly) {
    Add(FClipList, poly);
}
void TCKelClip::AddClip(const TPolylineList& list) {
    for (int i = 0; i < list.Count(); ++i)
        Add(FClipList, list[i]);
}

int64_t TCKelClip::InterpolateZ(const TPoint64& a, const TPoint64& b, const TPoint64& p) {
    const double az = static_cast<double>(a.Z), bz = static_cast<double>(b.Z);
    const double dab = std::fabs(static_cast<double>(a.X - b.X)) + std::fabs(static_cast<double>(a.Y - b.Y));
    const double dap = std::fabs(static_cast<double>(a.X - p.X)) + std::fabs(static_cast<double>(a.Y - p.Y));
    if (dab == 0)
        return static_cast<int64_t>(std::trunc(az + (bz - az) / 2 + 0.5));
    if (dap == 0)
        return a.Z;
    if (dap == dab)
        return b.Z;
    return static_cast<int64_t>(std::trunc(az + (bz - az) / dab * dap + 0.5));
}

namespace {
// The working paths of Execute, kept a thread so that their blocks serve the
// next run; let go after a run of many points, so that a thread does not
// hold them on.
struct TExecutePaths {
    std::vector<const TMakePolyline*> Subjects;
    TPaths64 Subj, Clip;
    CL::Paths CSubj, CClip, Sol;
};
} // namespace

bool TCKelClip::Execute(TCMClipEncod* encode, TPolylineList& list) {
    if (FPolyList.empty())
        return true;
    thread_local TExecutePaths kept;
    size_t points = 0;
    struct TLetGo {
        size_t& Points;
        ~TLetGo() {
            if (Points > kKeptPathPoints)
                kept = TExecutePaths();
        }
    } letGo{points};
    std::vector<const TMakePolyline*>& subjects = kept.Subjects;
    subjects.clear();
    for (auto* p : FPolyList)
        if (p->Count() > 0) {
            subjects.push_back(p);
            points += static_cast<size_t>(p->Count());
        }
    for (auto* p : FClipList)
        points += static_cast<size_t>(p->Count());
    list.Clear();
    if (subjects.empty() || ClipType == ctNoClip)
        return true;
    const bool zSubj = CalcZFill == czPoly || CalcZFill == czDiv, zClip = CalcZFill == czDiv;
    TPaths64 &subj = kept.Subj, &clip = kept.Clip;
    TGrid grid;
    if (encode) {
        if (!encode->Poly2Path(subjects, subj, zSubj) || !encode->Poly2Path(FClipList, clip, zClip))
            return false;
    } else {
        FFact = FactorOf(Keta);
        grid.f = FFact;
        const TPointX& o = subjects.front()->First();
        if (!WholeOrigin(o.dX, grid.ox) || !WholeOrigin(o.dY, grid.oy))
            return false;
        if (CalcZFill != czNone &&
            (!Encode(subjects, grid, zSubj, subj) || !Encode(FClipList, grid, zClip, clip)))
            return false;
    }
    // Without heights the grid paths go to the library and back untouched.
    const bool flat = !encode && CalcZFill == czNone;
    CL::Paths &csubj = kept.CSubj, &cclip = kept.CClip, &sol = kept.Sol;
    sol.clear();
    if (flat) {
        if (!EncodeFlat(subjects, grid, csubj) || !EncodeFlat(FClipList, grid, cclip))
            return false;
    } else {
        ToClipperInto(subj, csubj);
        ToClipperInto(clip, cclip);
    }
    // Simple rings, each side's apart from one another, whose sides cross
    // the other side's only properly take the own overlay, which keeps every
    // corner of the inputs (heights are filled in afterwards as for the
    // library's result). Without collinear vertices kept, a subject ring and
    // a clip ring that touch go to GEOS's overlay; what neither takes goes to
    // the clipping library.
    const bool overlay = FOwnOverlay && FIsPolygon && !csubj.empty() && !cclip.empty() &&
                         (ClipType == ctIntersection || ClipType == ctUnion || ClipType == ctDifference) &&
                         (FillType == frNonZero || FillType == frEvenOdd);
    bool done = false;
    if (overlay) {
        const TOwnOverlay own = RunOwnOverlay(csubj, cclip, ClipType, FillType, sol);
        done = own == TOwnOverlay::Done ||
               (own == TOwnOverlay::Cannot && flat && !KeepCollinear && csubj.size() == 1 &&
                cclip.size() == 1 && RunOverlay(csubj[0], cclip[0], ClipType, sol));
    }
    if (!done && !RunLibrary(csubj, FIsPolygon, cclip, ClipType, FillType, sol))
        return false;
    if (flat) {
        Decode(sol, grid, IsCrossSplit(), list);
        return true;
    }
    TPaths64 result;
    try {
        result = TZFiller(subj, FIsPolygon, clip, CalcZFill).Fill(sol);
    } catch (const std::exception&) {
        return false;
    }
    const bool withZ = CalcZFill != czNone;
    if (encode)
        encode->Path2Poly(result, list, withZ);
    else
        Decode(result, grid, IsCrossSplit(), withZ, list);
    return true;
}

bool TCKelClip::OffsetMiter(TPolylineList& dst, const TMakePolyline& src, double aOffset, bool isClosed,
                            double miterLimit) {
    dst.Clear();
    if (src.Count() == 0)
        return true;
    FFact = FactorOf(Keta);
    TGrid grid;
    grid.f = FFact;
    if (!WholeOrigin(src.First().dX, grid.ox) || !WholeOrigin(src.First().dY, grid.oy))
        return false;
    TPaths64 paths;
    if (!Encode({&src}, grid, false, paths))
        return false;
    const double delta = aOffset * FFact;
    if (!std::isfinite(delta))
        return false;
    TPaths64 result;
    try {
        CL::ClipperOffset co(miterLimit, 0);
        co.AddPaths(ToClipper(paths), CL::jtMiter, isClosed ? CL::etClosedPolygon : CL::etOpenButt);
        CL::Paths sol;
        co.Execute(sol, delta);
        result = TZFiller(paths, isClosed, {}, czNone).Fill(sol);
    } catch (const std::exception&) {
        return false;
    }
    Decode(result, grid, IsCrossSplit(), false, dst);
    return true;
}

} // namespace kel
