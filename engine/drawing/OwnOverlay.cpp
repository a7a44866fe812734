// The facade's own overlay (internal/OwnOverlay.h): the rings that bound
// each side's region by the fill rule, the crossings of the two sides found
// by the side sweep, each ring's walk with its crossings in order along it,
// and the result rings that follow the pieces the operation keeps.
#include "engine/drawing/internal/OwnOverlay.h"
#include "engine/drawing/internal/LargeBlocks.h"
#include "engine/drawing/internal/SideSweep.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

namespace kel::clipping {
namespace CL = ClipperLib;

namespace {
// Nearest whole number to q / d (d > 0), halves away from zero.
int64_t RoundDiv(I128 q, I128 d) {
    const I128 r = q >= 0 ? (2 * q + d) / (2 * d) : -((-2 * q + d) / (2 * d));
    return static_cast<int64_t>(r);
}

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

// Corners of one set on sides of the other and shared stretches are taken as
// if the clip set were moved by e (2^31, 1) for an infinitely small e > 0:
// no side of either set is parallel to that (sides are shorter than 2^30 in
// both coordinates), so that after the move every meeting of the two sets is
// a proper crossing of one side of each at a point inside both. The signs
// and orders of the moved sets are decided exactly: where a value is 0 on the
// grid, the sign of its term in e decides. The crossings themselves are put
// where they are on the grid (e = 0), so that the result is that of the
// moved sets with the move taken back: the same region, with nothing of it
// thinner than the move left as a fold.
constexpr int64_t kNudgeX = int64_t(1) << 31;

// (v - u) x (kNudgeX, 1): what the move turns u-v's orientations by (never 0
// for u != v within the overlay's span; below 2^62 in magnitude).
inline int64_t NudgeTurn(const TGridPt& u, const TGridPt& v) {
    return (v.x - u.x) - (v.y - u.y) * kNudgeX;
}

// InsideRings for q moved by dir e (2^31, 1) (dir 1 or -1), on a side of
// the set or not.
bool InsideRingsNudged(const TGridPt& q, int dir, const std::vector<TGridPt>& p,
                       const std::vector<uint32_t>& next) {
    bool in = false;
    for (size_t k = 0, n = p.size(); k < n; ++k) {
        const TGridPt &u = p[k], &v = p[next[k]];
        const bool uAbove = u.y > q.y || (u.y == q.y && dir < 0),
                   vAbove = v.y > q.y || (v.y == q.y && dir < 0);
        if (uAbove != vAbove) {
            const I128 side = I128(v.x - u.x) * I128(q.y - u.y) - I128(v.y - u.y) * I128(q.x - u.x);
            const bool left = side != 0 ? side > 0 : (NudgeTurn(u, v) > 0) == (dir > 0);
            if (left == (v.y > u.y))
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
        else {
            ReserveLarge(p, at + n);
            p.insert(p.end(), r.begin(), r.end());
        }
        ResizeLarge(next, at + n);
        ReserveLarge(ring, at + n);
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
        TSideSweep(all.p, nullptr, &all.next).Run([&](size_t i, size_t j) {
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

// A crossing of subject side sa and clip side sb: where along each side
// (num / den, den > 0), the point rounded to the nearest grid point, and
// whether the subject goes into the clip there.
struct TCross {
    uint32_t sa, sb;
    int64_t numA, numB, den;
    int64_t x, y;
    bool intoB, contact;
};
// The crossings of an overlay (a large one's block kept for the next).
using TCrossings = TKeptVector<TCross>;

// A corner of one set inside a side of the other (set w's side), where it
// num / den along it: a corner of the result rings that run through it.
struct TTouch {
    uint32_t side;
    int64_t num, den;
    TGridPt p;
};

// The crossings in the order of the side-by-side strip scan (the sweep's
// ScanOrder), which decides where the traced rings start and their order.
void OrderCrossings(const TSideSweep& sweep, size_t nA, TCrossings& cross) {
    const TSideSweep::TScanOrder o = sweep.ScanOrder();
    struct TRank {
        uint64_t x;
        size_t side;
        bool operator<(const TRank& r) const { return x < r.x || (x == r.x && side < r.side); }
    };
    struct TKey {
        uint64_t strip;
        TRank lo, hi;
        uint32_t at;
    };
    TKeptVector<TKey> keys;
    ResizeLarge(keys, cross.size());
    for (size_t c = 0; c < cross.size(); ++c) {
        const size_t s = cross[c].sa, t = nA + cross[c].sb;
        const TSideSweep::TSide a = sweep.Side(s), b = sweep.Side(t);
        const TRank ra{o.CoarseX(a.x0), s}, rb{o.CoarseX(b.x0), t};
        keys[c] = {o.Strip(std::max(a.y0, b.y0)), std::min(ra, rb), std::max(ra, rb),
                   static_cast<uint32_t>(c)};
    }
    std::sort(keys.begin(), keys.end(), [](const TKey& u, const TKey& v) {
        if (u.strip != v.strip)
            return u.strip < v.strip;
        if (u.lo < v.lo || v.lo < u.lo)
            return u.lo < v.lo;
        return u.hi < v.hi;
    });
    TCrossings sorted;
    ResizeLarge(sorted, cross.size());
    for (size_t c = 0; c < keys.size(); ++c)
        sorted[c] = cross[keys[c].at];
    cross.swap(sorted);
}

// The crossings of the subject's sides (set 0) with the clip's (set 1),
// each once, found by the side sweep, which also checks that the sides of
// each set meet only as neighbours. NotSimple where a ring meets itself,
// Cannot where rings of one set meet. A corner of one set on the other or a
// shared stretch (a contact) is taken with the clip moved (kNudgeX) when
// takeContacts, else Cannot; contacts tells whether there was one.
TOwnOverlay FindCrossings(const TRingSet (&set)[2], TSideSweep::TWay way, bool takeContacts, bool pointsOnly,
                          TCrossings& cross, bool& contacts, std::vector<TTouch> (&touch)[2],
                          std::vector<TGridPt>& contactPts, std::vector<TGridPt>& keepPts) {
    const std::vector<TGridPt>&pa = set[0].p, &pb = set[1].p;
    const std::vector<uint32_t>&na = set[0].next, &nb = set[1].next;
    const size_t nA = pa.size();
    bool simple = true, special = false;
    contacts = false;
    TSideSweep sweep(pa, &pb, &na, &nb);
    // Inlined into both of the sweep's loops: it runs for every pair.
    auto visit = [&](size_t s, size_t t) __attribute__((always_inline)) {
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
        const int64_t o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
        bool into = o4 > 0, contact = false;
        if ((o1 == 0 && Within(a, b, c)) || (o2 == 0 && Within(a, b, d)) || (o3 == 0 && Within(c, d, a)) ||
            (o4 == 0 && Within(c, d, b))) {
            if (!takeContacts) {
                special = true;
                return false;
            }
            if (pointsOnly) {
                // Sides on one line meeting along a stretch (their ranges
                // overlapping by more than a point), which the general
                // overlay takes in its own way, are left to it.
                const bool byX = a.x != b.x;
                const int64_t lo = std::max(std::min(byX ? a.x : a.y, byX ? b.x : b.y),
                                            std::min(byX ? c.x : c.y, byX ? d.x : d.y)),
                              hi = std::min(std::max(byX ? a.x : a.y, byX ? b.x : b.y),
                                            std::max(byX ? c.x : c.y, byX ? d.x : d.y));
                if (o1 == 0 && o2 == 0 && hi > lo) {
                    special = true;
                    return false;
                }
                for (const auto& [o, u, v, q] : {std::tuple{o1, &a, &b, &c}, std::tuple{o2, &a, &b, &d},
                                                 std::tuple{o3, &c, &d, &a}, std::tuple{o4, &c, &d, &b}})
                    if (o == 0 && Within(*u, *v, *q))
                        contactPts.push_back(*q);
                {
                    // The points of contact on level sides that the general
                    // overlay keeps where a result ring runs straight
                    // through them (its level sides are taken whole, from
                    // end to end): a corner whose neighbours both lie below
                    // it, on a level side (or run of them) whose other
                    // neighbours both lie below too; and the left end of a
                    // level side (or run) of the corner's own ring, coming up
                    // from below and going on up from the right end.
                    auto prevOf = [](const TRingSet& r, size_t k) {
                        return k == r.first[r.ring[k]] ? size_t(r.first[r.ring[k] + 1] - 1) : k - 1;
                    };
                    auto look = [&](const TGridPt& u, const TGridPt& v, const TRingSet& r, size_t k) {
                        const TGridPt& q = r.p[k];
                        if (u.y != v.y || q == u || q == v || q.y != u.y || !Within(u, v, q))
                            return;
                        {
                            const TRingSet& o = &r == &set[0] ? set[1] : set[0];
                            size_t iu = &u == &a ? i : j;
                            size_t iv = o.next[iu];
                            for (size_t g = 0; g < o.p.size() && o.p[prevOf(o, iu)].y == u.y; ++g)
                                iu = prevOf(o, iu);
                            for (size_t g = 0; g < o.p.size() && o.p[o.next[iv]].y == u.y; ++g)
                                iv = o.next[iv];
                            if (!(o.p[prevOf(o, iu)].y < u.y && o.p[o.next[iv]].y < u.y))
                                return;
                        }
                        const TGridPt &pp = r.p[prevOf(r, k)], &pn = r.p[r.next[k]];
                        if (pp.y < q.y && pn.y < q.y)
                            keepPts.push_back(q);
                    };
                    auto ends = [&](const TGridPt& u, const TGridPt& v, const TRingSet& r, size_t k) {
                        const TGridPt& q = r.p[k];
                        if (q == u || q == v || !Within(u, v, q))
                            return;
                        const bool fwd = r.p[r.next[k]].y == q.y, bwd = r.p[prevOf(r, k)].y == q.y;
                        if (fwd == bwd)
                            return;
                        const size_t other = fwd ? prevOf(r, k) : r.next[k];
                        if (!(r.p[other].y < q.y))
                            return;
                        size_t e = k;
                        for (size_t g = 0; g < r.p.size(); ++g) {
                            const size_t f = fwd ? r.next[e] : prevOf(r, e);
                            if (r.p[f].y != q.y)
                                break;
                            e = f;
                        }
                        const size_t beyond = fwd ? r.next[e] : prevOf(r, e);
                        if (r.p[beyond].y > q.y && r.p[e].x > q.x)
                            keepPts.push_back(q);
                    };
                    ends(a, b, set[1], j);
                    ends(a, b, set[1], nb[j]);
                    ends(c, d, set[0], i);
                    ends(c, d, set[0], na[i]);
                    look(a, b, set[1], j);
                    look(a, b, set[1], nb[j]);
                    look(c, d, set[0], i);
                    look(c, d, set[0], na[i]);
                }
            }
            contacts = true;
            // Corners inside the other's sides.
            auto inside = [&](int w, size_t side, const TGridPt& u, const TGridPt& v, const TGridPt& q) {
                if (q == u || q == v)
                    return;
                touch[w].push_back({static_cast<uint32_t>(side),
                                    (q.x - u.x) * (v.x - u.x) + (q.y - u.y) * (v.y - u.y),
                                    (v.x - u.x) * (v.x - u.x) + (v.y - u.y) * (v.y - u.y), q});
            };
            if (o1 == 0 && Within(a, b, c))
                inside(0, i, a, b, c);
            if (o2 == 0 && Within(a, b, d))
                inside(0, i, a, b, d);
            if (o3 == 0 && Within(c, d, a))
                inside(1, j, c, d, a);
            if (o4 == 0 && Within(c, d, b))
                inside(1, j, c, d, b);
            // The signs with the clip moved: its corners off a-b's line by
            // the move's turn of a-b, a and b off c-d's by minus c-d's.
            const int64_t tab = NudgeTurn(a, b), tcd = NudgeTurn(c, d);
            const bool s1 = o1 != 0 ? o1 > 0 : tab > 0, s2 = o2 != 0 ? o2 > 0 : tab > 0;
            const bool s3 = o3 != 0 ? o3 > 0 : tcd < 0, s4 = o4 != 0 ? o4 > 0 : tcd < 0;
            if (s1 == s2 || s3 == s4)
                return true;
            if (o3 == o4) { // parallel sides never cross when moved
                special = true;
                return false;
            }
            into = s4;
            contact = true;
        } else if (!((o1 > 0) != (o2 > 0) && (o3 > 0) != (o4 > 0)))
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
        GrowLarge(cross);
        cross.push_back(
            {static_cast<uint32_t>(i), static_cast<uint32_t>(j), numA, numB, denA, x, y, into, contact});
        return true;
    };
    sweep.Run(visit, way);
    if (!simple)
        return TOwnOverlay::NotSimple;
    if (special)
        return TOwnOverlay::Cannot;
    if (sweep.Chained())
        OrderCrossings(sweep, nA, cross);
    return TOwnOverlay::Done;
}

// The walk of one set's rings: its corners with the crossings on each side
// in order along it (code -1 - crossing), the rings one after the other;
// where each crossing stands in it, each ring's stretch of it, and which
// rings have crossings.
struct TWalk {
    std::vector<int32_t> steps;
    std::vector<uint32_t> at, from;
    std::vector<uint8_t> crossed;
    // Corners of the other set inside sides, steps from the set's corner
    // count on; the side each is on and where along it (num / den).
    std::vector<TGridPt> touch;
    std::vector<TTouch> touchAt;
};

// The walk of set w (0 the subject, 1 the clip): the crossings sorted by
// side and by where along it, then merged into the corners. Two crossings
// share a point of a side only at a contact; then where they are with the
// clip moved (kNudgeX) decides. Many crossings are put in order by side with
// one count over the sides, few are sorted.
void BuildWalk(const TRingSet (&sets)[2], int w, const TCrossings& cross, std::vector<TTouch>& touch,
               TWalk& walk) {
    const TRingSet& set = sets[w];
    const size_t nc = cross.size(), n = set.p.size();
    auto sideOf = [&](const TCross& c) { return w == 0 ? c.sa : c.sb; };
    // The term in e of where crossing c lies along set w's side, over den:
    // minus the move's turn of the other side, by the sign of the sides'
    // cross product.
    auto nudged = [&](const TCross& c) {
        const TGridPt &a = sets[0].p[c.sa], &b = sets[0].p[sets[0].next[c.sa]];
        const TGridPt &q = sets[1].p[c.sb], &d = sets[1].p[sets[1].next[c.sb]];
        const int64_t turn = w == 0 ? NudgeTurn(q, d) : NudgeTurn(a, b);
        const int64_t x = (b.x - a.x) * (d.y - q.y) - (b.y - a.y) * (d.x - q.x);
        return x > 0 ? -turn : turn;
    };
    auto along = [&](uint32_t p, uint32_t q) {
        const TCross &u = cross[p], &v = cross[q];
        const int64_t nu = w == 0 ? u.numA : u.numB, nv = w == 0 ? v.numA : v.numB;
        const I128 l = I128(nu) * v.den, r = I128(nv) * u.den;
        if (l != r) [[likely]]
            return l < r;
        return I128(nudged(u)) * v.den < I128(nudged(v)) * u.den;
    };
    std::vector<uint32_t> list;
    ResizeLarge(list, nc);
    if (16 * nc >= n) {
        std::vector<uint32_t> start;
        AssignLarge(start, n + 1, 0u);
        for (const TCross& c : cross)
            ++start[sideOf(c) + 1];
        for (size_t k = 0; k < n; ++k)
            start[k + 1] += start[k];
        for (size_t c = 0; c < nc; ++c)
            list[start[sideOf(cross[c])]++] = static_cast<uint32_t>(c);
        // start[k] is now where side k + 1's crossings begin.
        for (size_t k = 0, b = 0; k < n; b = start[k++])
            if (start[k] - b > 1)
                std::sort(list.begin() + static_cast<std::ptrdiff_t>(b),
                          list.begin() + static_cast<std::ptrdiff_t>(start[k]), along);
    } else {
        for (size_t c = 0; c < nc; ++c)
            list[c] = static_cast<uint32_t>(c);
        std::sort(list.begin(), list.end(), [&](uint32_t p, uint32_t q) {
            return sideOf(cross[p]) != sideOf(cross[q]) ? sideOf(cross[p]) < sideOf(cross[q]) : along(p, q);
        });
    }
    // The side of each crossing in that order, read once.
    std::vector<uint32_t> sides;
    ResizeLarge(sides, nc);
    for (size_t c = 0; c < nc; ++c)
        sides[c] = sideOf(cross[list[c]]);
    // The touches by side and along it, each once.
    std::sort(touch.begin(), touch.end(), [](const TTouch& u, const TTouch& v) {
        if (u.side != v.side)
            return u.side < v.side;
        return I128(u.num) * v.den < I128(v.num) * u.den;
    });
    touch.erase(std::unique(touch.begin(), touch.end(),
                            [](const TTouch& u, const TTouch& v) { return u.side == v.side && u.p == v.p; }),
                touch.end());
    walk.touch.clear();
    for (const TTouch& t : touch)
        walk.touch.push_back(t.p);
    walk.touchAt = touch;
    size_t nextTouch = 0;
    ReserveLarge(walk.steps, n + nc + touch.size());
    ResizeLarge(walk.at, nc);
    walk.crossed.assign(set.Rings(), 0);
    size_t next = 0; // the first crossing of list not yet walked
    for (size_t k = 0; k < n; ++k) {
        if (k == set.first[set.ring[k]])
            walk.from.push_back(static_cast<uint32_t>(walk.steps.size()));
        walk.steps.push_back(static_cast<int32_t>(k));
        if (next < nc && sides[next] == k)
            walk.crossed[set.ring[k]] = 1;
        for (; next < nc && sides[next] == k; ++next) {
            // Touches before this crossing along the side.
            const TCross& c = cross[list[next]];
            const int64_t nu = w == 0 ? c.numA : c.numB;
            for (; nextTouch < touch.size() && touch[nextTouch].side == k &&
                   I128(touch[nextTouch].num) * c.den < I128(nu) * touch[nextTouch].den;
                 ++nextTouch)
                walk.steps.push_back(static_cast<int32_t>(n + nextTouch));
            walk.at[list[next]] = static_cast<uint32_t>(walk.steps.size());
            walk.steps.push_back(-1 - static_cast<int32_t>(list[next]));
        }
        for (; nextTouch < touch.size() && touch[nextTouch].side == k; ++nextTouch)
            walk.steps.push_back(static_cast<int32_t>(n + nextTouch));
    }
    walk.from.push_back(static_cast<uint32_t>(walk.steps.size()));
}

// Boxes round the places where a walked ring meets itself (the corners of
// two sides that meet, two grid units wider on every side), for the snap
// rounding near them alone; or any boxes, each with a number.
class TNearBoxes {
public:
    void Add(const TGridPt& a, const TGridPt& b, const TGridPt& c, const TGridPt& d) {
        constexpr int64_t m = 2;
        FBoxes.push_back({std::min({a.x, b.x, c.x, d.x}) - m, std::max({a.x, b.x, c.x, d.x}) + m,
                          std::min({a.y, b.y, c.y, d.y}) - m, std::max({a.y, b.y, c.y, d.y}) + m, 0, 0});
    }
    void AddBox(int64_t x0, int64_t x1, int64_t y0, int64_t y1, size_t id) {
        FBoxes.push_back({x0, x1, y0, y1, 0, id});
    }
    void AddAll(const TNearBoxes& o) { FBoxes.insert(FBoxes.end(), o.FBoxes.begin(), o.FBoxes.end()); }
    // Sorted by least X, each with the greatest X of those before it and
    // itself, once all are added.
    void Sort() {
        std::sort(FBoxes.begin(), FBoxes.end(), [](const TBox& u, const TBox& v) { return u.x0 < v.x0; });
        int64_t reach = INT64_MIN;
        for (TBox& b : FBoxes)
            b.reach = reach = std::max(reach, b.x1);
    }
    bool Empty() const { return FBoxes.empty(); }
    size_t Size() const { return FBoxes.size(); }
    // Whether the closed box [x0, x1] x [y0, y1] meets one of the boxes
    // within budget (taken from it): 1 it meets one, 0 none, -1 the budget
    // ran out first.
    int MeetsWithin(int64_t x0, int64_t x1, int64_t y0, int64_t y1, size_t& budget) const {
        bool met = false;
        const bool done = ForEachMeeting(x0, x1, y0, y1, budget, [&met](size_t) { return !(met = true); });
        return met ? 1 : done ? 0 : -1;
    }
    // f(id) for each box the closed box meets, while f returns true and
    // the boxes looked at stay within budget (taken from it); false when
    // either stopped it.
    template <class F>
    bool ForEachMeeting(int64_t x0, int64_t x1, int64_t y0, int64_t y1, size_t& budget, F&& f) const {
        return ForEachMeetingBelow(End(x1), x0, y0, y1, budget, f);
    }
    // Meets for boxes asked one after the other along a ring: at is where
    // the boxes of least X beyond the last box's x1 begin (0 at first); it
    // is found from there, a step or two on or back where the boxes asked
    // lie near one another, else searched. The same answer as MeetsWithin.
    bool MeetsAlong(int64_t x0, int64_t x1, int64_t y0, int64_t y1, size_t& at) const {
        const size_t n = FBoxes.size();
        auto isEnd = [&](size_t k) {
            return (k == 0 || FBoxes[k - 1].x0 <= x1) && (k == n || x1 < FBoxes[k].x0);
        };
        if (at > n || !isEnd(at)) {
            if (at < n && isEnd(at + 1))
                ++at;
            else if (at > 0 && at <= n && isEnd(at - 1))
                --at;
            else
                at = static_cast<size_t>(End(x1) - FBoxes.begin());
        }
        size_t budget = SIZE_MAX;
        bool met = false;
        ForEachMeetingBelow(FBoxes.begin() + static_cast<std::ptrdiff_t>(at), x0, y0, y1, budget,
                            [&met](size_t) { return !(met = true); });
        return met;
    }

private:
    struct TBox {
        int64_t x0, x1, y0, y1, reach;
        size_t id;
    };
    using TIter = std::vector<TBox>::const_iterator;
    // The first box of least X beyond x1.
    TIter End(int64_t x1) const {
        return std::upper_bound(FBoxes.begin(), FBoxes.end(), x1,
                                [](int64_t x, const TBox& b) { return x < b.x0; });
    }
    // ForEachMeeting over the boxes before k (those of least X up to x1).
    template <class F>
    bool ForEachMeetingBelow(TIter k, int64_t x0, int64_t y0, int64_t y1, size_t& budget, F&& f) const {
        while (k != FBoxes.begin()) {
            --k;
            if (k->reach < x0)
                return true;
            if (budget == 0)
                return false;
            --budget;
            if (k->x1 >= x0 && k->y0 <= y1 && y0 <= k->y1 && !f(k->id))
                return false;
        }
        return true;
    }

    std::vector<TBox> FBoxes;
};

// Drops the folds of a ring: corners where it turns straight back (what is
// left of a part thinner than the move of a contact), and corners repeated
// at once, until none is left; the region stays the same.
// With folds, the range of the three corners of every fold dropped (which
// holds the side that takes the place of its two) goes into it.
void DropFolds(CL::Path& path, TNearBoxes* folds = nullptr) {
    auto fold = [folds](const CL::IntPoint& p, const CL::IntPoint& q, const CL::IntPoint& r) {
        const I128 ux = I128(p.X) - q.X, uy = I128(p.Y) - q.Y, vx = I128(r.X) - q.X, vy = I128(r.Y) - q.Y;
        const bool is = ux * vy == uy * vx && ux * vx + uy * vy > 0;
        if (is && folds)
            folds->Add({p.X, p.Y}, {q.X, q.Y}, {r.X, r.Y}, {r.X, r.Y});
        return is;
    };
    // The corners kept, in place: path[0, m) (each read before it is
    // written over).
    size_t m = 0;
    for (size_t r = 0; r < path.size(); ++r) {
        const CL::IntPoint q = path[r];
        if (m > 0 && path[m - 1] == q)
            continue;
        while (m >= 2 && fold(path[m - 2], path[m - 1], q))
            --m;
        if (m > 0 && path[m - 1] == q)
            continue;
        path[m++] = q;
    }
    path.resize(m);
    // Where the ring closes: the last corners against the first.
    size_t lo = 0;
    for (bool changed = true; changed && path.size() - lo >= 3;) {
        changed = false;
        const size_t n = path.size();
        if (path[n - 1] == path[lo] || fold(path[n - 2], path[n - 1], path[lo])) {
            path.pop_back();
            changed = true;
        } else if (fold(path[n - 1], path[lo], path[lo + 1])) {
            ++lo;
            changed = true;
        }
    }
    path.erase(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(lo));
    if (path.size() < 3)
        path.clear();
}

// The loops of a ring that runs through some of the points at (sorted) more
// than once, cut there, appended to sol without their folds: the same
// region, as rings that only touch one another. The ring's block is taken
// for the last loop (path is left empty or cut).
void AddLoops(CL::Path& path, const std::vector<CL::IntPoint>& at, CL::Paths& sol,
              TNearBoxes* folds = nullptr) {
    auto less = [](const CL::IntPoint& u, const CL::IntPoint& v) {
        return u.X < v.X || (u.X == v.X && u.Y < v.Y);
    };
    // Where each of the points stands on the stack (-1: not on it).
    std::vector<int64_t> on(at.size(), -1);
    TKeptVector<int64_t> which; // each stacked point's place in at, or -1
    ReserveLarge(which, path.size());
    auto emit = [&sol, folds](CL::Path&& loop) {
        DropFolds(loop, folds);
        if (loop.size() >= 3)
            sol.push_back(std::move(loop));
    };
    // The stack in place: path[0, top), each point read before the stack
    // reaches it; what is left on it is the last loop.
    size_t top = 0;
    for (size_t r = 0, n = path.size(); r < n; ++r) {
        const CL::IntPoint q = path[r];
        const auto it = std::lower_bound(at.begin(), at.end(), q, less);
        const int64_t k = it != at.end() && *it == q ? it - at.begin() : -1;
        if (k >= 0 && on[static_cast<size_t>(k)] >= 0) {
            // q closes a loop from where it stands.
            const size_t from = static_cast<size_t>(on[static_cast<size_t>(k)]);
            for (size_t m = from + 1; m < top; ++m)
                if (which[m] >= 0)
                    on[static_cast<size_t>(which[m])] = -1;
            emit(CL::Path(path.begin() + static_cast<std::ptrdiff_t>(from),
                          path.begin() + static_cast<std::ptrdiff_t>(top)));
            top = from + 1;
            which.resize(from + 1);
            continue;
        }
        if (k >= 0)
            on[static_cast<size_t>(k)] = static_cast<int64_t>(top);
        path[top++] = q;
        which.push_back(k);
    }
    path.resize(top);
    emit(std::move(path));
}

// A vertex of a result ring as the walk meets it: where it is on the grid,
// what it is exactly (a crossing, a corner of the set walked or a corner of
// the other set inside one of its sides) and the side of set w the ring
// runs along from it.
struct TRingVertex {
    int64_t x, y;
    int32_t cross, touch; // -1 when not
    uint32_t corner, side;
    uint8_t w;
};
// The vertices of one walked ring in order (a large ring's block kept for
// the next).
using TWalkRing = TKeptVector<TRingVertex>;

// The walk of the result ring from crossing c0 (see TraceRings): vertex(v)
// for its crossings and corners in turn, with what each is (Detailed) or its
// place on the grid alone; false when it does not close.
template <bool Detailed, class Vertex>
[[gnu::always_inline]] inline bool WalkRing(const TRingSet (&set)[2], const TWalk (&walk)[2],
                                            const TCrossings& cross, bool clipBack,
                                            std::vector<uint8_t>& used, size_t c0, Vertex&& vertex) {
    const size_t nc = cross.size(), nA = set[0].p.size(), nB = set[1].p.size();
    size_t c = c0;
    int w = 0;
    for (size_t guard = 0; guard <= 2 * (nA + nB + nc); ++guard) {
        used[c] = 1;
        const uint32_t s = w == 0 ? cross[c].sa : cross[c].sb;
        vertex(
            TRingVertex{cross[c].x, cross[c].y, static_cast<int32_t>(c), -1, 0, s, static_cast<uint8_t>(w)});
        const bool back = w == 1 && clipBack;
        size_t k = walk[w].at[c];
        // The stretch of the walk of the ring this crossing is on.
        const uint32_t r = set[w].ring[s];
        const size_t lo = walk[w].from[r], hi = walk[w].from[r + 1];
        for (;;) {
            k = back ? (k == lo ? hi - 1 : k - 1) : (k + 1 == hi ? lo : k + 1);
            const int32_t v = walk[w].steps[k];
            if (v < 0) {
                c = static_cast<size_t>(-1 - v);
                break;
            }
            const size_t at = static_cast<size_t>(v), n = set[w].p.size();
            if constexpr (!Detailed) {
                const TGridPt& q = at < n ? set[w].p[at] : walk[w].touch[at - n];
                vertex(TRingVertex{q.x, q.y, -1, -1, 0, 0, 0});
            } else if (at < n) {
                // Backwards the ring runs on along the side that ends here.
                const uint32_t ring = set[w].ring[at];
                const uint32_t prev =
                    at == set[w].first[ring] ? set[w].first[ring + 1] - 1 : uint32_t(at - 1);
                vertex(TRingVertex{set[w].p[at].x, set[w].p[at].y, -1, -1, static_cast<uint32_t>(at),
                                   back ? prev : static_cast<uint32_t>(at), static_cast<uint8_t>(w)});
            } else {
                const TTouch& t = walk[w].touchAt[at - n];
                vertex(TRingVertex{t.p.x, t.p.y, -1, static_cast<int32_t>(at - n), 0, t.side,
                                   static_cast<uint8_t>(w)});
            }
        }
        w = 1 - w;
        if (c == c0)
            break;
    }
    return c == c0;
}

// Whether grid point q is among the sorted points.
bool AmongPoints(const std::vector<TGridPt>& points, const TGridPt& q) {
    return std::binary_search(points.begin(), points.end(), q, [](const TGridPt& u, const TGridPt& v) {
        return u.x < v.x || (u.x == v.x && u.y < v.y);
    });
}

// Drops from a walked ring the points of contact (sorted) that it runs
// straight through: where it comes in along the same side it goes on along
// (a corner of the other set on that side, or a crossing there that the
// move made and took back), as the general overlay keeps the corners of the
// sides it follows only; each dropped point is appended to dropped. False
// when every vertex is a point of contact.
bool DropStraightContacts(TWalkRing& ring, const std::vector<TGridPt>& points,
                          const std::vector<TGridPt>& keep, std::vector<TGridPt>& dropped) {
    const size_t n = ring.size();
    size_t s = 0;
    while (s < n && AmongPoints(points, {ring[s].x, ring[s].y}))
        ++s;
    size_t first = 1;
    if (s == n) {
        // Points of contact alone: from a run at a point the ring turns at.
        auto same = [&ring](size_t u, size_t v) { return ring[u].x == ring[v].x && ring[u].y == ring[v].y; };
        s = n;
        for (size_t k = 0; k < n && s == n; ++k) {
            const size_t p = (k + n - 1) % n;
            if (same(k, p))
                continue;
            size_t e = k;
            while (same((e + 1) % n, k) && (e + 1) % n != k)
                e = (e + 1) % n;
            if (!(ring[p].w == ring[e].w && ring[p].side == ring[e].side)) {
                s = k;
                first = (e + n - k) % n + 1;
            }
        }
        if (s == n)
            return false;
    }
    // From the first vertex that is no point of contact, kept in place: each
    // run of vertices at one point is read before it is written back.
    if (s > 0)
        std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(s), ring.end());
    size_t kept = first;
    for (size_t k = first; k < n;) {
        const int64_t x = ring[k].x, y = ring[k].y;
        // The run of vertices at that point.
        size_t e = k + 1;
        while (e < n && ring[e].x == x && ring[e].y == y)
            ++e;
        const TRingVertex &in = ring[kept - 1], &out = ring[e - 1];
        const bool straight =
            in.w == out.w && in.side == out.side && AmongPoints(points, {x, y}) && !AmongPoints(keep, {x, y});
        if (!straight)
            for (size_t m = k; m < e; ++m)
                ring[kept++] = ring[m];
        else
            dropped.push_back({x, y});
        k = e;
    }
    ring.resize(kept);
    return true;
}

// Whether the result rings run through each of the points of contact
// (sorted) at most once, counting those dropped where they ran straight on.
bool PassesContactsOnce(const CL::Paths& sol, const std::vector<TGridPt>& points,
                        const std::vector<TGridPt>& dropped) {
    std::vector<uint8_t> met(points.size(), 0);
    auto less = [](const TGridPt& u, const TGridPt& v) { return u.x < v.x || (u.x == v.x && u.y < v.y); };
    for (const CL::Path& q : sol)
        for (const CL::IntPoint& p : q) {
            const TGridPt v{p.X, p.Y};
            const auto it = std::lower_bound(points.begin(), points.end(), v, less);
            if (it != points.end() && *it == v && met[static_cast<size_t>(it - points.begin())]++)
                return false;
        }
    for (const TGridPt& v : dropped) {
        const auto it = std::lower_bound(points.begin(), points.end(), v, less);
        if (it != points.end() && *it == v && met[static_cast<size_t>(it - points.begin())]++)
            return false;
    }
    return true;
}

// Whether the general overlay pairs by input the two passes through p whose
// vertices before and last at p are at[0], at[1] and at[2], at[3], where one
// input runs straight through p inside a level side and the other turns there
// with both its sides above, or both below, the level. It does where the
// result runs along the level side with the other input's corner on its
// inner side (the result's passes one on each side of the corner) for an
// intersection; for a difference but where it runs west along the subject;
// for a union where it runs east along the clip or west along the subject.
// Elsewhere the way it pairs them depends on more than the sides at p.
bool LevelRunPairsByInputs(const TRingSet (&set)[2], const std::vector<TRingVertex>& v,
                           const std::vector<uint32_t>& next, const TGridPt& p, const uint32_t (&at)[4],
                           bool clipBack, bool startInto) {
    int level = -1;
    bool west = false;
    int above[2] = {0, 0}, below[2] = {0, 0}, inside[2] = {0, 0};
    for (int h = 0; h < 4; ++h) {
        const TRingVertex& q = v[at[h]];
        const TRingVertex& far = h % 2 == 0 ? q : v[next[at[h]]];
        const TRingSet& r = set[q.w];
        const TGridPt &u = r.p[q.side], &t = r.p[r.next[q.side]];
        const int64_t dx = far.x - p.x, dy = far.y - p.y;
        if (dy > 0)
            ++above[q.w];
        else if (dy < 0)
            ++below[q.w];
        else if (u.y == t.y && !(u == p) && !(t == p)) {
            ++inside[q.w];
            if (h % 2 == 0)
                west = dx > 0;
        }
    }
    for (int w = 0; w < 2; ++w)
        if (inside[w] == 2)
            level = w;
    if (level < 0 || !(above[1 - level] == 2 || below[1 - level] == 2))
        return false;
    if (startInto)
        return true;
    if (clipBack)
        return level == 1 || !west;
    return level == 1 ? !west : west;
}

// The walked rings with their passes through the points of contact (sorted)
// paired as the general overlay pairs them: each pass runs on along the
// ring of the input it came in along. Where the walk's passes through a
// point come in along one input and go on along the other, the two passes
// there are paired the other way round (two rings touching there become one
// ring through the point twice, one ring through it twice two rings). Each
// ring comes with a crossing of its own. False where a point is passed more
// than twice or its passes cannot be so paired.
bool PairByInputs(const TRingSet (&set)[2], const TWalk (&walk)[2], const TCrossings& cross, bool clipBack,
                  bool startInto, const std::vector<TGridPt>& points,
                  std::vector<std::pair<uint32_t, TWalkRing>>& out) {
    const size_t nc = cross.size();
    std::vector<uint8_t> used;
    AssignLarge(used, nc, uint8_t(0));
    // Every walked vertex, each ring's after the one before, with its
    // successor.
    std::vector<TRingVertex> v;
    std::vector<uint32_t> from;
    for (size_t c0 = 0; c0 < nc; ++c0) {
        if (used[c0] || cross[c0].intoB != startInto)
            continue;
        from.push_back(static_cast<uint32_t>(v.size()));
        if (!WalkRing<true>(set, walk, cross, clipBack, used, c0, [&v](const TRingVertex& q) {
                GrowLarge(v);
                v.push_back(q);
            }))
            return false;
    }
    const size_t n = v.size();
    from.push_back(static_cast<uint32_t>(n));
    std::vector<uint32_t> next;
    ResizeLarge(next, n);
    for (size_t r = 0; r + 1 < from.size(); ++r)
        for (size_t k = from[r]; k < from[r + 1]; ++k)
            next[k] = k + 1 == from[r + 1] ? from[r] : static_cast<uint32_t>(k + 1);
    // The passes through points of contact: the vertex before each run of
    // vertices at one such point, and the run's last.
    struct TPass {
        TGridPt p;
        uint32_t in, last;
    };
    std::vector<TPass> passes;
    std::vector<uint8_t> dead(n, 0);
    std::vector<uint32_t> prev(n);
    for (size_t k = 0; k < n; ++k)
        prev[next[k]] = static_cast<uint32_t>(k);
    auto same = [&v](size_t a, size_t b) { return v[a].x == v[b].x && v[a].y == v[b].y; };
    for (size_t k = 0; k < n; ++k) {
        if (dead[k] || same(prev[k], k) || !AmongPoints(points, {v[k].x, v[k].y}))
            continue;
        size_t e = k;
        for (size_t g = 0; g < n && same(next[e], k) && next[e] != k; ++g)
            e = next[e];
        if (next[e] == k) {
            // A ring at one point is no ring.
            for (size_t q = k, g = 0; g < n && !dead[q]; q = next[q], ++g)
                dead[q] = 1;
            continue;
        }
        passes.push_back({{v[k].x, v[k].y}, prev[k], static_cast<uint32_t>(e)});
    }
    std::sort(passes.begin(), passes.end(), [](const TPass& a, const TPass& b) {
        return a.p.x < b.p.x || (a.p.x == b.p.x && a.p.y < b.p.y);
    });
    for (size_t i = 0; i < passes.size();) {
        size_t j = i + 1;
        while (j < passes.size() && passes[j].p == passes[i].p)
            ++j;
        if (j - i > 2)
            return false;
        if (j - i == 2) {
            const TPass &a = passes[i], &b = passes[i + 1];
            // How each input's sides run at the point: 1 both away on one
            // side of its level (a turn there), 2 along its level.
            int turn[2] = {0, 0};
            for (const uint32_t k : {a.in, a.last, b.in, b.last}) {
                const TRingSet& r = set[v[k].w];
                const uint32_t sd = v[k].side;
                const TGridPt &u = r.p[sd], &t = r.p[r.next[sd]], &q = a.p;
                int kind = 0;
                if (u.y == t.y)
                    kind = 2;
                else if (q == u || q == t) {
                    const uint32_t c = q == u ? sd : r.next[sd];
                    const uint32_t ring = r.ring[c];
                    const uint32_t pc = c == r.first[ring] ? r.first[ring + 1] - 1 : c - 1;
                    const TGridPt &pp = r.p[pc], &pn = r.p[r.next[c]];
                    if (pp.y == q.y || pn.y == q.y)
                        kind = 2;
                    else if ((pp.y < q.y) == (pn.y < q.y))
                        kind = 1;
                }
                turn[v[k].w] = std::max(turn[v[k].w], kind);
            }
            if ((turn[0] == 2 || turn[1] == 2 || (turn[0] == 1 && turn[1] == 1)) &&
                !LevelRunPairsByInputs(set, v, next, a.p, {a.in, a.last, b.in, b.last}, clipBack, startInto))
                return false;
            const bool ownA = v[a.in].w == v[a.last].w, ownB = v[b.in].w == v[b.last].w;
            if (!ownA || !ownB) {
                if (v[a.in].w != v[b.last].w || v[b.in].w != v[a.last].w)
                    return false;
                // The runs but for their last vertices are left out.
                for (uint32_t k = next[a.in]; k != a.last; k = next[k])
                    dead[k] = 1;
                for (uint32_t k = next[b.in]; k != b.last; k = next[k])
                    dead[k] = 1;
                next[a.in] = b.last;
                next[b.in] = a.last;
            }
        }
        i = j;
    }
    // The rings so linked, each from a crossing of its own.
    std::vector<uint8_t> seen(n, 0);
    for (size_t k = 0; k < n; ++k) {
        if (seen[k] || dead[k] || v[k].cross < 0)
            continue;
        TWalkRing ring;
        for (size_t q = k, g = 0; !seen[q] && g <= n; q = next[q], ++g) {
            seen[q] = 1;
            ring.push_back(v[q]);
        }
        out.emplace_back(static_cast<uint32_t>(v[k].cross), std::move(ring));
    }
    for (size_t k = 0; k < n; ++k)
        if (!dead[k] && !seen[k])
            return false; // a ring without crossings
    return true;
}

// The result rings through the crossings, appended to sol: the subject
// walks forwards from crossings where it leaves the clip (union,
// difference) or enters it (intersection); the clip forwards, or backwards
// for a difference. After contacts, folds are dropped and a ring that runs
// through a point of contact more than once is cut into its loops there;
// with points, the points of contact where only points are taken, a ring
// is not cut but loses the points it runs straight through (those of keep
// stay; the others are appended to dropped), a walk at one point is left
// out, and cut tells of a ring whose every point it runs straight through.
// With repair, the rings are those of PairByInputs (cut where it cannot pair
// them). False for a walk that does not close.
// With walks, such walked rings (points given) of walksFrom vertices or more
// are moved into it after their points are taken, with the crossing each
// started from (with repair, a crossing of its own).
using TKeptWalks = std::vector<std::pair<uint32_t, TWalkRing>>;
// Room for the ring snapped from a walk of n vertices: those and a few hot
// pixels more.
size_t SnapRoom(size_t n) {
    return n + n / 64 + 16;
}

// The rounded ring of a walk at points of contact into path (empty): its
// vertices, each repeated at once taken once, the last not the first again;
// in a block with room for the ring snapped from the walk, which is built in
// it in place of this one.
void RoundedRing(const TWalkRing& ring, CL::Path& path) {
    ReserveLarge(path, SnapRoom(ring.size()));
    for (const TRingVertex& v : ring) {
        const CL::IntPoint q(v.x, v.y);
        if (path.empty() || !(path.back() == q))
            path.push_back(q);
    }
    while (path.size() > 1 && path.front() == path.back())
        path.pop_back();
}

bool TraceRings(const TRingSet (&set)[2], const TWalk (&walk)[2], const TCrossings& cross, TClipType type,
                bool contacts, const std::vector<TGridPt>* points, const std::vector<TGridPt>* keep,
                std::vector<TGridPt>& dropped, CL::Paths& sol, std::vector<uint32_t>& origin, bool& cut,
                TKeptWalks* walks = nullptr, size_t walksFrom = 0, bool repair = false) {
    const size_t nc = cross.size();
    const bool startInto = type == ctIntersection;
    const bool clipBack = type == ctDifference;
    std::vector<uint8_t> used;
    AssignLarge(used, nc, uint8_t(0));
    // The points of contact: crossings at contacts and corners inside sides.
    std::vector<CL::IntPoint> at;
    if (contacts) {
        for (const TCross& c : cross)
            if (c.contact)
                at.emplace_back(c.x, c.y);
        for (int w = 0; w < 2; ++w)
            for (const TGridPt& q : walk[w].touch)
                at.emplace_back(q.x, q.y);
        std::sort(at.begin(), at.end(), [](const CL::IntPoint& u, const CL::IntPoint& v) {
            return u.X < v.X || (u.X == v.X && u.Y < v.Y);
        });
        at.erase(std::unique(at.begin(), at.end()), at.end());
    }
    // With points, room for the longest walk at once (a block of address
    // space: only what a walk writes is mapped).
    TWalkRing ring;
    const size_t longest =
        set[0].p.size() + set[1].p.size() + nc + walk[0].touch.size() + walk[1].touch.size() + 16;
    if (points)
        ReserveLarge(ring, longest);
    TKeptWalks paired;
    if (points && repair) {
        if (!PairByInputs(set, walk, cross, clipBack, startInto, *points, paired)) {
            cut = true;
            return true;
        }
    }
    for (size_t c0 = 0, next = 0; repair ? next < paired.size() : c0 < nc; ++c0) {
        if (repair) {
            c0 = paired[next].first;
            ring = std::move(paired[next++].second);
        } else if (used[c0] || cross[c0].intoB != startInto)
            continue;
        CL::Path path;
        auto add = [&path](const TRingVertex& v) {
            const CL::IntPoint q(v.x, v.y);
            if (path.empty() || !(path.back() == q)) {
                GrowLarge(path);
                path.push_back(q);
            }
        };
        if (points) {
            // At points of contact only, what each vertex is decides which
            // of them stay.
            if (!repair) {
                ring.clear();
                if (!WalkRing<true>(set, walk, cross, clipBack, used, c0,
                                    [&ring](const TRingVertex& v) { ring.push_back(v); }))
                    return false;
            }
            // A ring at one point (a fold where a corner touches a side)
            // is no ring.
            if (std::all_of(ring.begin(), ring.end(),
                            [&ring](const TRingVertex& q) { return q.x == ring[0].x && q.y == ring[0].y; }))
                continue;
            if (!DropStraightContacts(ring, *points, *keep, dropped)) {
                cut = true;
                continue;
            }
            RoundedRing(ring, path);
            if (walks && ring.size() >= walksFrom) {
                walks->emplace_back(static_cast<uint32_t>(c0), std::move(ring));
                ring = {};
                if (!repair)
                    ReserveLarge(ring, longest);
            }
        } else if (!WalkRing<false>(set, walk, cross, clipBack, used, c0, add))
            return false;
        while (path.size() > 1 && path.front() == path.back())
            path.pop_back();
        // With points of contact only the rings are taken where they run
        // through each once: nothing to cut.
        if (contacts && !points)
            AddLoops(path, at, sol);
        else if (path.size() >= 3)
            sol.push_back(std::move(path));
        origin.resize(sol.size(), static_cast<uint32_t>(c0));
    }
    return true;
}

// Whether ring r of set w, without crossings, is kept whole: inside the
// other region or outside, by the operation, with the clip moved (kNudgeX)
// where a corner lies on the other set.
bool KeepsWholeRing(const TRingSet (&set)[2], int w, size_t r, TClipType type) {
    const TRingSet& o = set[1 - w];
    // A subject corner against the moved clip is the corner moved back
    // against the clip.
    const bool in = InsideRingsNudged(set[w].p[set[w].first[r]], w == 0 ? -1 : 1, o.p, o.next);
    return type == ctIntersection ? in : w == 0 ? !in : type == ctUnion ? !in : in;
}

// The rings without crossings, whole, appended to sol where the operation
// keeps them (the clip's backwards for a difference).
void AddWholeRings(const TRingSet (&set)[2], const TWalk (&walk)[2], TClipType type, CL::Paths& sol) {
    const bool clipBack = type == ctDifference;
    for (int w = 0; w < 2; ++w)
        for (size_t r = 0; r < set[w].Rings(); ++r) {
            if (walk[w].crossed[r] || !KeepsWholeRing(set, w, r, type))
                continue;
            CL::Path path;
            ReserveLarge(path, set[w].first[r + 1] - set[w].first[r]);
            for (size_t k = set[w].first[r]; k < set[w].first[r + 1]; ++k)
                path.emplace_back(set[w].p[k].x, set[w].p[k].y);
            if (w == 1 && clipBack)
                std::reverse(path.begin(), path.end());
            sol.push_back(std::move(path));
        }
}

// Rounding may turn a sliver over. Two crossing rings make one piece, so
// that an intersection or a difference has no holes and a union one outer
// ring round its holes, the ring of the largest area: each of the first
// walked rings of sol (those traced through crossings) is oriented by its
// part when twoRings. Walked rings of larger sets keep the turn of their
// walk. A ring rounded flat (no area) is dropped. Areas are taken from
// (minX, minY). origin, when given, is kept beside sol.
void OrientRings(CL::Paths& sol, size_t walked, bool twoRings, TClipType type, int64_t minX, int64_t minY,
                 std::vector<uint32_t>* origin = nullptr) {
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
    size_t kept = 0;
    for (size_t r = 0; r < sol.size(); ++r) {
        if (area[r] == 0)
            continue;
        if (twoRings && r < walked) {
            const bool ccw = type != ctUnion || r == outer;
            if ((area[r] > 0) != ccw)
                std::reverse(sol[r].begin(), sol[r].end());
        }
        if (kept != r) {
            sol[kept] = std::move(sol[r]);
            if (origin)
                (*origin)[kept] = (*origin)[r];
        }
        ++kept;
    }
    sol.resize(kept);
    if (origin)
        origin->resize(kept);
}

// Where a vertex of a result ring lies along side s of set w, which the
// ring runs along to or from it: num / den of the way from the side's first
// corner to its last (den > 0).
struct TAlong {
    int64_t num, den;
};
TAlong AlongSide(const TRingVertex& v, int w, uint32_t s, const TCrossings& cross, const TWalk& walk) {
    if (v.cross >= 0) {
        const TCross& c = cross[static_cast<size_t>(v.cross)];
        return {w == 0 ? c.numA : c.numB, c.den};
    }
    if (v.touch >= 0) {
        const TTouch& t = walk.touchAt[static_cast<size_t>(v.touch)];
        return {t.num, t.den};
    }
    return {v.corner == s ? 0 : 1, 1};
}

// Whether the stretch of side a-b from t0 to t1 of the way along it meets
// the closed unit square round grid point q (exact: the stretch's range of
// the way and those where it lies within the square in X and in Y overlap).
bool StretchMeetsPixel(const TGridPt& a, const TGridPt& b, TAlong t0, TAlong t1, const TGridPt& q) {
    struct TFrac {
        I128 n, d;
    };
    auto below = [](const TFrac& u, const TFrac& v) { return u.n * v.d < v.n * u.d; };
    TFrac lo[3], hi[3];
    lo[0] = {t0.num, t0.den};
    hi[0] = {t1.num, t1.den};
    if (below(hi[0], lo[0]))
        std::swap(lo[0], hi[0]);
    int m = 1;
    // a0 + t d within c -+ 1/2: 2 (c - a0) -+ 1 over 2 d.
    auto axis = [&](int64_t a0, int64_t d, int64_t c) {
        const I128 off = 2 * (I128(c) - a0);
        if (d == 0)
            return off >= -1 && off <= 1;
        I128 l = off - 1, h = off + 1, den = 2 * I128(d);
        if (den < 0) {
            den = -den;
            const I128 l0 = l;
            l = -h;
            h = -l0;
        }
        lo[m] = {l, den};
        hi[m] = {h, den};
        ++m;
        return true;
    };
    if (!axis(a.x, b.x - a.x, q.x) || !axis(a.y, b.y - a.y, q.y))
        return false;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            if (below(hi[j], lo[i]))
                return false;
    return true;
}

// The points of the result rings on the grid (their hot pixels), by cells of
// 2^shift grid units in a table of open addressing (each slot a cell's key
// and its last point, each point the one before it in its cell).
class TPixelCells {
public:
    TPixelCells(const std::vector<TWalkRing>& rings, int shift, int64_t ox, int64_t oy)
        : FShift(shift), FOx(ox), FOy(oy) {
        size_t n = 0;
        for (const auto& r : rings)
            n += r.size();
        // Cells hold a few points each: a slot for every two points or so.
        while ((size_t(1) << FBits) < n + 16)
            ++FBits;
        FSlots.assign(size_t(1) << FBits, TSlot{0, -1});
        FPixels.reserve(n);
        FNext.reserve(n);
        for (const auto& r : rings)
            for (const TRingVertex& v : r) {
                const uint64_t key = Key(CellX(v.x), CellY(v.y));
                size_t slot = Slot(key);
                while (FSlots[slot].head >= 0 && FSlots[slot].key != key)
                    slot = (slot + 1) & ((size_t(1) << FBits) - 1);
                FSlots[slot].key = key;
                FPixels.push_back({v.x, v.y});
                FNext.push_back(FSlots[slot].head);
                FSlots[slot].head = static_cast<int32_t>(FPixels.size() - 1);
            }
    }
    int64_t CellX(int64_t x) const { return (x - FOx) >> FShift; }
    int64_t CellY(int64_t y) const { return (y - FOy) >> FShift; }
    // f(q) for every point in cell (cx, cy), repeats included.
    template <class F> void ForEachIn(int64_t cx, int64_t cy, F&& f) const {
        const uint64_t key = Key(cx, cy);
        for (size_t slot = Slot(key); FSlots[slot].head >= 0; slot = (slot + 1) & ((size_t(1) << FBits) - 1))
            if (FSlots[slot].key == key) {
                for (int32_t k = FSlots[slot].head; k >= 0; k = FNext[static_cast<size_t>(k)])
                    f(FPixels[static_cast<size_t>(k)]);
                return;
            }
    }

private:
    struct TSlot {
        uint64_t key;
        int64_t head; // -1: empty
    };
    static uint64_t Key(int64_t cx, int64_t cy) { return (uint64_t(uint32_t(cx)) << 32) | uint32_t(cy); }
    size_t Slot(uint64_t key) const {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - FBits));
    }
    int FShift, FBits = 4;
    int64_t FOx, FOy;
    TKeptVector<TSlot> FSlots;
    TKeptVector<int32_t> FNext;
    TKeptVector<TGridPt> FPixels;
};

// The places where a ring of corners p (none repeated at once) meets itself:
// every pair of its sides that meet, as the ring simplicity test finds them,
// into near (sorted); false for fewer than three corners.
bool CornerMeetings(std::span<const TGridPt> p, TNearBoxes& near) {
    if (p.size() >= 3) {
        const size_t n = p.size();
        auto next = [n](size_t k) { return k + 1 == n ? 0 : k + 1; };
        TSideSweep(p).Run([&](size_t i, size_t j) {
            if (SidesMeetBy(p, next, i, j))
                near.Add(p[i], p[next(i)], p[j], p[next(j)]);
            return true;
        });
    }
    near.Sort();
    return p.size() >= 3;
}

// The same for a walked ring (its vertices in order, repeats at once
// counted once).
void WalkCorners(const TWalkRing& ring, TGridPts& p) {
    p.clear();
    ReserveLarge(p, ring.size());
    for (const TRingVertex& v : ring)
        if (p.empty() || p.back().x != v.x || p.back().y != v.y)
            p.push_back({v.x, v.y});
    while (p.size() > 1 && p.front() == p.back())
        p.pop_back();
}
void RingMeetings(const TWalkRing& ring, TNearBoxes& near) {
    TGridPts p;
    WalkCorners(ring, p);
    CornerMeetings(p, near);
}

// Whether the corners of a walked ring (repeats at once counted once) are
// those of path, from the same one on.
bool SameCorners(const TWalkRing& ring, const CL::Path& path) {
    TGridPts p, q;
    WalkCorners(ring, p);
    return RingCorners(path, q) && p == q;
}

// Whether a result ring is simple (RingIsSimple), the places where it meets
// itself into near.
bool RingIsSimpleNear(const CL::Path& path, TNearBoxes& near) {
    TGridPts p;
    return RingCorners(path, p) && CornerMeetings(p, near) && near.Empty();
}

// Whether a snapped loop is simple (RingIsSimple), given that its sides
// whose ranges, a unit wider, meet none of the boxes changed are sides of
// the ring snapped that met no other side of it: only the other sides may
// meet one, and they are paired exactly with every side whose range meets
// theirs. Small loops, loops changed much and pairings beyond a budget are
// tested all along.
constexpr size_t kLocalFrom = 64;
bool SnappedLoopSimple(const CL::Path& loop, const TNearBoxes& changed) {
    if (loop.size() < kLocalFrom)
        return RingIsSimple(loop);
    TGridPts p;
    if (!RingCorners(loop, p))
        return false;
    const size_t n = p.size();
    auto next = [n](size_t k) { return k + 1 == n ? 0 : k + 1; };
    // Runs of so many sides, with their range, pass over where the ranges
    // meet nothing.
    constexpr size_t kRun = 32;
    auto runBox = [&](size_t k0, size_t k1, int64_t(&b)[4]) {
        b[0] = b[1] = p[k0].x;
        b[2] = b[3] = p[k0].y;
        for (size_t k = k0; k < k1; ++k) {
            const TGridPt& q = p[next(k)];
            b[0] = std::min(b[0], q.x);
            b[1] = std::max(b[1], q.x);
            b[2] = std::min(b[2], q.y);
            b[3] = std::max(b[3], q.y);
        }
    };
    size_t budget = 16 * n + 4096;
    // Whether a range a unit wider meets one changed: 1 yes, 0 no, -1
    // beyond the budget.
    auto changedNear = [&changed, &budget](const int64_t(&b)[4]) {
        return changed.MeetsWithin(b[0] - 1, b[1] + 1, b[2] - 1, b[3] + 1, budget);
    };
    TNearBoxes may; // the sides that may meet another, by number
    for (size_t k0 = 0; k0 < n; k0 += kRun) {
        const size_t k1 = std::min(n, k0 + kRun);
        int64_t b[4];
        runBox(k0, k1, b);
        const int run = changedNear(b);
        if (run < 0)
            return RingIsSimple(loop);
        if (run == 0)
            continue;
        for (size_t k = k0; k < k1; ++k) {
            runBox(k, k + 1, b);
            const int side = changedNear(b);
            if (side < 0)
                return RingIsSimple(loop);
            if (side > 0)
                may.AddBox(b[0], b[1], b[2], b[3], k);
        }
    }
    if (may.Size() > n / 4)
        return RingIsSimple(loop);
    may.Sort();
    for (size_t k0 = 0; k0 < n; k0 += kRun) {
        const size_t k1 = std::min(n, k0 + kRun);
        int64_t b[4];
        runBox(k0, k1, b);
        const int any = may.MeetsWithin(b[0], b[1], b[2], b[3], budget);
        if (any < 0)
            return RingIsSimple(loop); // beyond the budget
        if (any == 0)
            continue;
        for (size_t k = k0; k < k1; ++k) {
            runBox(k, k + 1, b);
            bool met = false;
            const bool done = may.ForEachMeeting(b[0], b[1], b[2], b[3], budget, [&](size_t j) {
                return !(met = j != k && SidesMeetBy(p, next, k, j));
            });
            if (met)
                return false;
            if (!done)
                return RingIsSimple(loop);
        }
    }
    return true;
}

// Snap rounding of the result rings: every vertex on its grid point (a hot
// pixel, the closed unit square round it), and each stretch between two
// vertices, along the side of the input it lies on, led through every hot
// pixel it passes through, in order along it. Rounding so leaves no two
// stretches crossing; where stretches come together, the rings that run
// through a point twice are cut into their loops there and folds are
// dropped. False when a ring so made is still not simple. With near, only
// the stretches that come within a unit of its boxes are led through the
// hot pixels of the vertices in them; the others stay as they are. Where
// near holds every place the one ring (its vertices in order, repeats at
// once counted once) meets itself, and local, the loops are tested only
// where snapping changed them.
bool SnapRings(const std::vector<TWalkRing>& rings, const TRingSet (&set)[2], const TWalk (&walk)[2],
               const TCrossings& cross, int64_t ox, int64_t oy, CL::Paths& out,
               const TNearBoxes* near = nullptr, bool local = false, CL::Path* room = nullptr) {
    // The sides changed lie in the boxes of near or round the folds dropped.
    local = local && near && rings.size() == 1;
    TNearBoxes changed;
    TNearBoxes* folds = local ? &changed : nullptr;
    // Cells about as wide as a stretch is long on average. The lengths are
    // whole and below 2^30: their sum below 2^64 is what adding them up one
    // by one in long double gives.
    unsigned __int128 lengths = 0;
    size_t stretches = 0;
    for (const auto& r : rings)
        for (size_t i = 0; i < r.size(); ++i) {
            const TRingVertex &u = r[i], &v = r[i + 1 == r.size() ? 0 : i + 1];
            lengths += static_cast<uint64_t>(std::max(std::abs(v.x - u.x), std::abs(v.y - u.y)));
            ++stretches;
        }
    long double extent = 0;
    if (lengths >> 64 == 0)
        extent = static_cast<long double>(static_cast<uint64_t>(lengths));
    else
        for (const auto& r : rings)
            for (size_t i = 0; i < r.size(); ++i) {
                const TRingVertex &u = r[i], &v = r[i + 1 == r.size() ? 0 : i + 1];
                extent += static_cast<long double>(std::max(std::abs(v.x - u.x), std::abs(v.y - u.y)));
            }
    int shift = 3;
    while (shift < 40 &&
           static_cast<long double>(int64_t(1) << shift) < 2 * extent / std::max<size_t>(1, stretches))
        ++shift;
    // Near the boxes, the hot pixels of the vertices in them only. Which
    // stretches come within a unit of them is asked first along each ring;
    // a vertex in them is the first of such a stretch.
    size_t atVertex = 0, atStretch = 0;
    auto inNear = [near](int64_t x0, int64_t x1, int64_t y0, int64_t y1, size_t& at) {
        return near->MeetsAlong(x0, x1, y0, y1, at);
    };
    std::vector<std::vector<uint8_t>> nearStretch;
    std::vector<TWalkRing> nearRings;
    if (near)
        for (const auto& r : rings) {
            std::vector<uint8_t>& flags = nearStretch.emplace_back(r.size());
            for (size_t i = 0; i < r.size(); ++i) {
                const TRingVertex &u = r[i], &v = r[i + 1 == r.size() ? 0 : i + 1];
                flags[i] = inNear(std::min(u.x, v.x) - 1, std::max(u.x, v.x) + 1, std::min(u.y, v.y) - 1,
                                  std::max(u.y, v.y) + 1, atStretch);
            }
            nearRings.emplace_back();
            for (size_t i = 0; i < r.size(); ++i)
                if (flags[i] && inNear(r[i].x, r[i].x, r[i].y, r[i].y, atVertex))
                    nearRings.back().push_back(r[i]);
        }
    const TPixelCells cells(near ? nearRings : rings, shift, ox, oy);
    // The points of the stretches led through hot pixels, where only those
    // near the boxes are: a point the ring runs through twice is among them.
    std::vector<CL::IntPoint> nearPoints;
    struct THit {
        I128 key;
        TGridPt q;
    };
    std::vector<THit> hits;
    for (size_t ri = 0; ri < rings.size(); ++ri) {
        const TWalkRing& r = rings[ri];
        // Room for the vertices and a few hot pixels more, grown as needed;
        // the first ring in the block of room when given.
        CL::Path path;
        if (room && ri == 0) {
            path.swap(*room);
            path.clear();
        }
        ReserveLarge(path, SnapRoom(r.size()));
        for (size_t i = 0; i < r.size(); ++i) {
            const TRingVertex &u = r[i], &v = r[i + 1 == r.size() ? 0 : i + 1];
            GrowLarge(path);
            path.emplace_back(u.x, u.y);
            if (near) {
                if (!nearStretch[ri][i])
                    continue;
                nearPoints.emplace_back(u.x, u.y);
            }
            const int w = u.w;
            const TRingSet& st = set[w];
            const TGridPt &a = st.p[u.side], &b = st.p[st.next[u.side]];
            const TAlong t0 = AlongSide(u, w, u.side, cross, walk[w]),
                         t1 = AlongSide(v, w, u.side, cross, walk[w]);
            const TGridPt pu{u.x, u.y}, pv{v.x, v.y};
            // The candidates: the cells within a unit of the stretch, piece
            // by piece of about a cell.
            const double s0 = static_cast<double>(t0.num) / static_cast<double>(t0.den),
                         s1 = static_cast<double>(t1.num) / static_cast<double>(t1.den);
            const double ax = static_cast<double>(a.x - ox), ay = static_cast<double>(a.y - oy);
            const double dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
            const double len = std::max(std::fabs(dx), std::fabs(dy)) * std::fabs(s1 - s0);
            const double span = std::hypot(dx, dy);
            const int64_t pieces = 1 + static_cast<int64_t>(len / static_cast<double>(int64_t(1) << shift));
            hits.clear();
            const I128 ex = b.x - a.x, ey = b.y - a.y;
            const bool forward = I128(t1.num) * t0.den > I128(t0.num) * t1.den;
            int64_t lastCx0 = 1, lastCx1 = 0, lastCy0 = 1, lastCy1 = 0;
            for (int64_t k = 0; k < pieces; ++k) {
                const double f0 = s0 + (s1 - s0) * static_cast<double>(k) / static_cast<double>(pieces),
                             f1 = s0 + (s1 - s0) * static_cast<double>(k + 1) / static_cast<double>(pieces);
                const double x0 = ax + dx * f0, x1 = ax + dx * f1, y0 = ay + dy * f0, y1 = ay + dy * f1;
                // Half a unit round the piece, and as much for the rounding.
                const int64_t cx0 = static_cast<int64_t>(std::min(x0, x1) - 1) >> shift,
                              cx1 = static_cast<int64_t>(std::max(x0, x1) + 1) >> shift,
                              cy0 = static_cast<int64_t>(std::min(y0, y1) - 1) >> shift,
                              cy1 = static_cast<int64_t>(std::max(y0, y1) + 1) >> shift;
                for (int64_t cx = cx0; cx <= cx1; ++cx)
                    for (int64_t cy = cy0; cy <= cy1; ++cy) {
                        if (cx >= lastCx0 && cx <= lastCx1 && cy >= lastCy0 && cy <= lastCy1)
                            continue; // seen with the piece before
                        cells.ForEachIn(cx, cy, [&](const TGridPt& q) {
                            if (q == pu || q == pv)
                                return;
                            // Far from the side's line (by more than the
                            // square's half diagonal, with room for rounding):
                            // not met, without the exact test.
                            const double qx = static_cast<double>(q.x - ox) - ax,
                                         qy = static_cast<double>(q.y - oy) - ay;
                            if (std::fabs(dx * qy - dy * qx) > 0.75 * span)
                                return;
                            if (!StretchMeetsPixel(a, b, t0, t1, q))
                                return;
                            hits.push_back({(I128(q.x) - a.x) * ex + (I128(q.y) - a.y) * ey, q});
                        });
                    }
                lastCx0 = cx0;
                lastCx1 = cx1;
                lastCy0 = cy0;
                lastCy1 = cy1;
            }
            if (hits.empty())
                continue;
            std::sort(hits.begin(), hits.end(), [forward](const THit& h, const THit& g) {
                if (h.key != g.key)
                    return forward ? h.key < g.key : h.key > g.key;
                return h.q.x < g.q.x || (h.q.x == g.q.x && h.q.y < g.q.y);
            });
            for (size_t h = 0; h < hits.size(); ++h)
                if (h == 0 || !(hits[h].q == hits[h - 1].q)) {
                    GrowLarge(path);
                    path.emplace_back(hits[h].q.x, hits[h].q.y);
                    if (near)
                        nearPoints.emplace_back(hits[h].q.x, hits[h].q.y);
                }
        }
        // Points repeated at once count once; the points met twice or more
        // cut the ring into its loops.
        CL::Path& kept = path; // in place
        size_t once = 0;
        for (size_t k = 0; k < path.size(); ++k)
            if (once == 0 || !(path[once - 1] == path[k]))
                path[once++] = path[k];
        path.resize(once);
        while (kept.size() > 1 && kept.front() == kept.back())
            kept.pop_back();
        auto less = [](const CL::IntPoint& u, const CL::IntPoint& v) {
            return u.X < v.X || (u.X == v.X && u.Y < v.Y);
        };
        std::vector<CL::IntPoint> twice;
        if (near)
            twice.swap(nearPoints);
        else
            twice.assign(kept.begin(), kept.end());
        std::sort(twice.begin(), twice.end(), less);
        size_t m = 0;
        for (size_t k = 0; k + 1 < twice.size(); ++k)
            if (twice[k] == twice[k + 1] && (m == 0 || !(twice[m - 1] == twice[k])))
                twice[m++] = twice[k];
        twice.resize(m);
        // Without a point met twice the ring is one loop.
        if (twice.empty()) {
            DropFolds(kept, folds);
            if (kept.size() >= 3)
                out.push_back(std::move(kept));
        } else
            AddLoops(kept, twice, out, folds);
    }
    if (local) {
        changed.AddAll(*near);
        changed.Sort();
    }
    for (const CL::Path& q : out)
        if (!(local ? SnappedLoopSimple(q, changed) : RingIsSimple(q)))
            return false;
    return true;
}
} // namespace

bool SnappedLoopIsSimple(const CL::Path& loop, const std::vector<TGridRange>& changed) {
    TNearBoxes boxes;
    for (const TGridRange& r : changed)
        boxes.AddBox(r.x0, r.x1, r.y0, r.y1, 0);
    boxes.Sort();
    return SnappedLoopSimple(loop, boxes);
}

std::vector<uint8_t> RangesMetAlong(const std::vector<TGridRange>& ranges,
                                    const std::vector<TGridRange>& asked) {
    TNearBoxes boxes;
    for (const TGridRange& r : ranges)
        boxes.AddBox(r.x0, r.x1, r.y0, r.y1, 0);
    boxes.Sort();
    std::vector<uint8_t> met;
    size_t at = 0;
    for (const TGridRange& q : asked)
        met.push_back(boxes.MeetsAlong(q.x0, q.x1, q.y0, q.y1, at));
    return met;
}

TOwnOverlay RunOwnOverlay(const CL::Paths& subj, const CL::Paths& clip, TClipType type, TFillRule fill,
                          CL::Paths& sol, TSideSweep::TWay way, bool takeContacts, bool* ringsSimple,
                          bool contactPoints, size_t snapFrom, std::vector<uint8_t>* largeSimple) {
    sol.clear();
    if (largeSimple)
        largeSimple->clear();
    if (ringsSimple)
        *ringsSimple = false;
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
    TCrossings cross;
    bool contacts = false;
    std::vector<TTouch> touch[2];
    std::vector<TGridPt> points; // the points of contact, where only points are taken
    std::vector<TGridPt> keep;   // those of them kept where a ring runs straight through
    // One ring a side: how the general overlay orders rings of one side that
    // meet the other at the same points is not followed.
    const bool pointsOnly = !takeContacts && contactPoints && subj.size() == 1 && clip.size() == 1;
    if (const TOwnOverlay found = FindCrossings(set, way, takeContacts || pointsOnly, pointsOnly, cross,
                                                contacts, touch, points, keep);
        found != TOwnOverlay::Done)
        return found;
    TWalk walk[2];
    for (int w = 0; w < 2; ++w)
        BuildWalk(set, w, cross, touch[w], walk[w]);
    const bool atPoints = pointsOnly && contacts;
    if (atPoints) {
        for (const TCross& c : cross)
            if (c.contact)
                points.push_back({c.x, c.y});
        for (int w = 0; w < 2; ++w)
            points.insert(points.end(), walk[w].touch.begin(), walk[w].touch.end());
        std::sort(points.begin(), points.end(),
                  [](const TGridPt& u, const TGridPt& v) { return u.x < v.x || (u.x == v.x && u.y < v.y); });
        points.erase(std::unique(points.begin(), points.end()), points.end());
        std::sort(keep.begin(), keep.end(),
                  [](const TGridPt& u, const TGridPt& v) { return u.x < v.x || (u.x == v.x && u.y < v.y); });
    }
    // The walk each ring of sol came from (its first crossing), none for
    // rings kept whole.
    std::vector<uint32_t> origin;
    std::vector<TGridPt> dropped;
    bool cut = false;
    // The large walks at points of contact are kept for their snapping.
    TKeptWalks walks;
    if (!TraceRings(set, walk, cross, type, contacts, atPoints ? &points : nullptr, &keep, dropped, sol,
                    origin, cut, ringsSimple ? &walks : nullptr, snapFrom))
        return TOwnOverlay::Cannot; // a walk that does not close: leave it to the general overlay
    size_t walked = sol.size();
    AddWholeRings(set, walk, type, sol);
    origin.resize(sol.size(), UINT32_MAX);
    // Where the sets touch at points only, the result is taken where its
    // rings run through each point of contact once (those dropped counted)
    // and none is made of points of contact alone: how the general overlay
    // joins rings that meet at a point depends on the order it meets them in.
    // Where a result ring runs through a point of contact twice, or two
    // touch there, the rings are walked again with the passes there paired
    // as the general overlay pairs them.
    bool paired = false;
    if (atPoints && (cut || !PassesContactsOnce(sol, points, dropped))) {
        sol.clear();
        origin.clear();
        dropped.clear();
        walks.clear();
        cut = false;
        if (!TraceRings(set, walk, cross, type, contacts, &points, &keep, dropped, sol, origin, cut,
                        ringsSimple ? &walks : nullptr, snapFrom, true))
            return TOwnOverlay::Cannot;
        walked = sol.size();
        AddWholeRings(set, walk, type, sol);
        origin.resize(sol.size(), UINT32_MAX);
        // Rings kept whole through a point of contact are left to the
        // general overlay.
        for (size_t r = walked; r < sol.size() && !cut; ++r)
            for (const CL::IntPoint& q : sol[r])
                if (AmongPoints(points, {q.X, q.Y}))
                    cut = true;
        if (cut) {
            sol.clear();
            return TOwnOverlay::Cannot;
        }
        paired = true;
    }
    if (atPoints && (cut || (!paired && !PassesContactsOnce(sol, points, dropped)))) {
        sol.clear();
        return TOwnOverlay::Cannot;
    }
    // Loops cut at contacts keep the turn of their walk: one may be a hole.
    OrientRings(sol, walked, set[0].Rings() == 1 && set[1].Rings() == 1 && !contacts, type, box.x0, box.y0,
                &origin);
    if (!ringsSimple)
        return TOwnOverlay::Done;
    // The large rings first, as the decoding tests them (0 not tested, 1
    // simple, 2 not): mostly all of them are simple and the rest is the
    // decoding's.
    // The places where the first one that is not simple meets itself are
    // kept for its snapping.
    std::vector<uint8_t> tested;
    size_t bad = SIZE_MAX;
    TNearBoxes badNear;
    if (largeSimple) {
        tested.assign(sol.size(), 0);
        bool all = true;
        for (size_t r = 0; r < sol.size() && all; ++r)
            if (sol[r].size() >= std::max<size_t>(snapFrom, 3)) {
                all = RingIsSimpleNear(sol[r], badNear);
                tested[r] = all ? 1 : 2;
                if (!all)
                    bad = r;
            }
        if (all) {
            largeSimple->swap(tested);
            return TOwnOverlay::Done;
        }
    }
    // Where crossings rounded onto the grid made a ring touch or cross
    // itself, the walk it came from is snap rounded on its own (its rings
    // kept whole are the inputs' and simple); the other rings stay as they
    // are.
    std::vector<uint32_t> redo;
    *ringsSimple = true;
    for (size_t r = 0; r < sol.size(); ++r)
        if (origin[r] != UINT32_MAX &&
            (tested.empty() || tested[r] == 0 ? !RingIsSimple(sol[r]) : tested[r] == 2)) {
            if (sol[r].size() >= snapFrom)
                redo.push_back(origin[r]);
            else
                *ringsSimple = false; // left to the decoding's split
        }
    if (redo.empty())
        return TOwnOverlay::Done;
    std::sort(redo.begin(), redo.end());
    redo.erase(std::unique(redo.begin(), redo.end()), redo.end());
    std::vector<uint8_t> used;
    AssignLarge(used, cross.size(), uint8_t(0));
    const bool clipBack = type == ctDifference;
    CL::Paths out;
    // Each walk's snapped rings in place of its rounded ones.
    std::vector<CL::Paths> snapped(redo.size());
    for (size_t k = 0; k < redo.size(); ++k) {
        // The walk's vertices, about as many as its rings' points.
        size_t walkPoints = 0, rings = 0;
        for (size_t r = 0; r < sol.size(); ++r)
            if (origin[r] == redo[k]) {
                walkPoints += sol[r].size();
                ++rings;
            }
        std::vector<TWalkRing> ring(1);
        const auto kept =
            std::find_if(walks.begin(), walks.end(), [&](const auto& w) { return w.first == redo[k]; });
        if (kept != walks.end())
            ring[0] = std::move(kept->second);
        else {
            ReserveLarge(ring[0], walkPoints + walkPoints / 64 + 16);
            WalkRing<true>(set, walk, cross, clipBack, used, redo[k],
                           [&ring](const TRingVertex& v) { ring[0].push_back(v); });
            if (atPoints)
                DropStraightContacts(ring[0], points, keep, dropped);
        }
        // Snapped near where it meets itself (the places found by the test
        // above where the walk made that ring alone), else (where that does
        // not make every ring simple) all along.
        // The loops are tested where snapping changed them when near holds
        // every place where the ring walked meets itself.
        // Where the walk was kept and made that ring alone, the snapped ring
        // is built in the rounded ring's block (one block of the ring's size
        // mapped, not two); where snapping fails the rounded ring is made
        // again from the walk.
        TNearBoxes near;
        bool local = true;
        CL::Path room;
        size_t inRoom = SIZE_MAX;
        CL::IntPoint roundedFront;
        if (bad != SIZE_MAX && origin[bad] == redo[k] && rings == 1) {
            near = std::move(badNear);
            local = SameCorners(ring[0], sol[bad]);
            if (kept != walks.end()) {
                inRoom = bad;
                roundedFront = sol[bad].front();
                room.swap(sol[bad]);
            }
        } else
            RingMeetings(ring[0], near);
        // The largest block of the loops snapped back into room.
        auto takeBack = [&room](CL::Paths& loops) {
            for (CL::Path& q : loops)
                if (q.capacity() > room.capacity())
                    room.swap(q);
            loops.clear();
        };
        if (near.Empty() ||
            !SnapRings(ring, set, walk, cross, box.x0, box.y0, snapped[k], &near, local, &room)) {
            takeBack(snapped[k]);
            if (!SnapRings(ring, set, walk, cross, box.x0, box.y0, snapped[k], nullptr, false, &room)) {
                if (inRoom != SIZE_MAX) {
                    takeBack(snapped[k]);
                    room.clear();
                    RoundedRing(ring[0], room);
                    if (!room.empty() && !(room.front() == roundedFront))
                        std::reverse(room.begin(), room.end()); // as the orienting turned it
                    sol[inRoom].swap(room);
                }
                *ringsSimple = false; // left to the decoding's split
                return TOwnOverlay::Done;
            }
        }
        // Snapping turns no part over: each ring keeps the turn of its walk.
        OrientRings(snapped[k], 0, false, type, box.x0, box.y0);
    }
    for (size_t r = 0; r < sol.size(); ++r) {
        const auto it = std::lower_bound(redo.begin(), redo.end(), origin[r]);
        if (origin[r] == UINT32_MAX || it == redo.end() || *it != origin[r]) {
            out.push_back(std::move(sol[r]));
            continue;
        }
        CL::Paths& loops = snapped[static_cast<size_t>(it - redo.begin())];
        for (CL::Path& q : loops)
            out.push_back(std::move(q));
        loops.clear();
    }
    sol.swap(out);
    return TOwnOverlay::Done;
}

} // namespace kel::clipping
