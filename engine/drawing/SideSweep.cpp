// Ring simplicity on the clipping grid (internal/SideSweep.h): a ring's
// corners and the exact test that no two of its sides meet but neighbours at
// their shared corner, through the side sweep.
#include "engine/drawing/internal/SideSweep.h"

namespace kel {
namespace clipping {

namespace {
template <class Path, class Corners> bool RingCornersOf(const Path& path, Corners& p) {
    constexpr int64_t kMax = int64_t(1) << 61;
    p.clear();
    ReserveLarge(p, path.size());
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

// Rings of up to so many corners are tested without the sweep.
constexpr size_t kAllPairs = 24;

// The same for sides i and j of one ring.
bool SidesMeet(std::span<const TGridPt> p, size_t i, size_t j) {
    const size_t n = p.size();
    return SidesMeetBy(
        p, [n](size_t k) { return k + 1 == n ? 0 : k + 1; }, i, j);
}

template <class Path> bool RingIsSimpleOf(const Path& path) {
    TGridPts p;
    if (!RingCornersOf(path, p))
        return false;
    // A small ring's sides are paired all with all.
    if (p.size() <= kAllPairs) {
        for (size_t i = 0; i < p.size(); ++i)
            for (size_t j = i + 1; j < p.size(); ++j)
                if (SidesMeet(p, i, j))
                    return false;
        return true;
    }
    return TSideSweep(p).Run([&](size_t i, size_t j) { return !SidesMeet(p, i, j); });
}
} // namespace

bool RingCorners(const ClipperLib::Path& path, std::vector<TGridPt>& p) {
    return RingCornersOf(path, p);
}
bool RingCorners(const TPath64& path, std::vector<TGridPt>& p) {
    return RingCornersOf(path, p);
}
bool RingCorners(const ClipperLib::Path& path, TGridPts& p) {
    return RingCornersOf(path, p);
}

bool RingIsSimple(const ClipperLib::Path& path) {
    return RingIsSimpleOf(path);
}
bool RingIsSimple(const TPath64& path) {
    return RingIsSimpleOf(path);
}

} // namespace clipping

bool IsSimpleRing(const TPath64& ring) {
    return clipping::RingIsSimple(ring);
}

} // namespace kel
