// The height filler of the clipping facade (internal/ZFiller.h): a hash
// table of the input vertices by place, and one pass over a side's edges in
// path order for the new vertices, sorted by Y; and the interpolation of a
// height along an edge.
#include "engine/drawing/internal/ZFiller.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kel {
namespace clipping {

TZFiller::TZFiller(const TPaths64& subj, bool subjClosed, const TPaths64& clip, TCalcZFill mode)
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

TPaths64 TZFiller::Fill(const ClipperLib::Paths& sol) const {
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

// The slot of place (x, y): its own or the free one where it would go.
size_t TZFiller::SlotOf(int64_t x, int64_t y) const {
    const size_t mask = FSlots.size() - 1;
    uint64_t h =
        static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4FULL;
    h ^= h >> 29;
    for (size_t k = static_cast<size_t>(h) & mask;; k = (k + 1) & mask)
        if (FSlots[k].run == kNoRun || (FSlots[k].x == x && FSlots[k].y == y))
            return k;
}

bool TZFiller::OnEdge(const TPoint64& a, const TPoint64& b, int64_t x, int64_t y) {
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
void TZFiller::Scan(const TPaths64& paths, bool closed, const std::vector<TQuery>& q,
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

void TZFiller::NewHeights(std::vector<TQuery>& q, TPaths64& out) const {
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

int64_t TZFiller::HeightAt(int64_t x, int64_t y, const TFound& subj, const TFound& clip) const {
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

} // namespace clipping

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

} // namespace kel
