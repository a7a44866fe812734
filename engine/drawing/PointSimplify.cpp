/*
 * Keeps the two ends of a point sequence, then works through a queue of index spans, splitting
 * each at its farthest inner point until no distance reaches the tolerance. The queue replaces
 * recursion, so long inputs do not deepen the call stack.
 */
#include "engine/drawing/PointSimplify.h"

#include <cmath>
#include <deque>

namespace kel {

bool BrelSimplify(double tolerance, int count, const std::function<TPointD(int)>& point,
                  const std::function<bool(int)>& keepTest, std::vector<bool>& keep) {
    keep.assign(static_cast<size_t>(std::max(count, 0)), false);
    if (tolerance < 0 || count <= 2) {
        keep.assign(keep.size(), true);
        return false;
    }
    keep.front() = keep.back() = true;
    struct Span {
        int st, ed;
    };
    std::deque<Span> queue;
    if (count - 1 > 1)
        queue.push_back({0, count - 1});
    while (!queue.empty()) {
        const Span sp = queue.front();
        queue.pop_front();
        const TPointD P = point(sp.st), Q = point(sp.ed);
        const double dx = Q.dX - P.dX, dy = Q.dY - P.dY;
        const double theta = (dx == 0 && dy == 0) ? 0.0 : std::atan2(dy, dx);
        const double sn = std::sin(theta), cs = std::cos(theta);
        int split = -1;
        double best = -1;
        for (int i = sp.st + 1; i < sp.ed; ++i) {
            const TPointD p = point(i);
            const double off = std::fabs((p.dX - P.dX) * sn - (p.dY - P.dY) * cs);
            // Starting best at -1 lets a distance of 0 count: with tolerance 0, collinear inner
            // points are still split at and so kept, since 0 is not below 0.
            if (off >= best) {
                best = off;
                split = i;
            }
        }
        if (split < 0 || best < tolerance)
            continue;
        keep[static_cast<size_t>(split)] = true;
        if (split - sp.st > 1)
            queue.push_back({sp.st, split});
        if (sp.ed - split > 1)
            queue.push_back({split, sp.ed});
    }
    // Runs after the splitting, so forced points never become span ends and do not change which
    // others stay.
    if (keepTest)
        for (int i = 0; i < count; ++i)
            if (keepTest(i))
                keep[static_cast<size_t>(i)] = true;
    for (bool k : keep)
        if (!k)
            return true;
    return false;
}

} // namespace kel
