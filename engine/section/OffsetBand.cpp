/*
 * Converts polylines and closed rings into chains of offset (Y) and elevation (X), pairs such
 * chains as the upper and lower edges of bands, and intersects bands, writes them back as rings or
 * clips a line to them. Ring conversion, band intersection and clipping read elevations through
 * forward-moving cursors, so chains need at least two vertices and rising offsets. Intersection
 * first collects samples at vertices and crossings, then cuts them into pieces of positive height.
 * Crossings and touching edges are judged by exact comparison, which is why end values are copied
 * rather than recomputed.
 */
#include "engine/section/internal/OffsetBand.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kel {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A walk along one line with offsets that never go back.
struct Cursor {
    const TOfsLine* L = nullptr;
    size_t i = 0;

    // To the segment holding y.
    void Seek(double y) {
        // Stops at the last segment, so i + 1 stays a valid index even at or beyond the final
        // vertex. The index only moves forward: a smaller y after a larger one would be read from
        // the wrong segment.
        while (i + 2 < L->size() && (*L)[i + 1].Y <= y)
            ++i;
    }
    // The elevation at y; a vertex's own elevation at its offset.
    double At(double y) {
        Seek(y);
        const TOfsVertex &a = (*L)[i], &b = (*L)[i + 1];
        // Returning the stored value at a vertex avoids rounding, so lines that share a vertex
        // compare as exactly equal there. Offsets outside the line get the elevation of its nearer
        // end once the cursor has reached that end.
        if (y <= a.Y)
            return a.X;
        if (y >= b.Y)
            return b.X;
        return a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y);
    }
    // After At(y): whether y is a vertex.
    bool IsVertex(double y) const { return (*L)[i].Y == y || (*L)[i + 1].Y == y; }
    // The first vertex offset beyond y.
    double Next(double y) {
        // Infinity stands for no further vertex, so the line drops out of the minimum taken by the
        // sweep.
        Seek(y);
        return (*L)[i + 1].Y > y ? (*L)[i + 1].Y : kInf;
    }
};

// Calls f(y, values, isVertex) at every vertex offset of the lines within
// [lo, hi], lo and hi included, by rising offset.
template <size_t N, class F> void MergeSweep(Cursor (&c)[N], double lo, double hi, F f) {
    double v[N];
    bool vx[N];
    double y = lo;
    for (;;) {
        for (size_t k = 0; k < N; ++k) {
            v[k] = c[k].At(y);
            vx[k] = c[k].IsVertex(y);
        }
        f(y, v, vx);
        if (y >= hi)
            return;
        // The next stop is the nearest vertex of any line, capped at hi. It is a copied vertex
        // offset, not a computed one, so the equality test in IsVertex holds, and it lies beyond
        // y, so the sweep ends.
        double next = hi;
        for (size_t k = 0; k < N; ++k)
            next = std::min(next, c[k].Next(y));
        y = next;
    }
}

bool Finite(const TPointX& p) {
    return std::isfinite(p.dX) && std::isfinite(p.dY);
}

// One place of the common part: its offset, the upper and lower bounds
// there and whether either bound needs a vertex there.
struct Sample {
    double y, u, l;
    bool ku, kl;
    double H() const { return u - l; }
};

// Takes the sample by value because the crossing step may level its bounds. Samples must arrive by
// rising offset.
void PushSample(std::vector<Sample>& s, Sample n) {
    if (!s.empty()) {
        // Where the height changes sign between two places, the bounds
        // meet: that place ends one piece and starts the next.
        Sample& b = s.back();
        const double hp = b.H(), hn = n.H();
        if ((hp > 0 && hn < 0) || (hp < 0 && hn > 0)) {
            // The height is linear between the two places, so it is zero at the share hp / (hp -
            // hn). Heights 2 at offset 0 and -1 at offset 3 give t = 2/3 and a meeting place at
            // offset 2.
            const double t = hp / (hp - hn);
            const double yc = b.y + t * (n.y - b.y), zc = b.u + t * (n.u - b.u);
            if (yc > b.y && yc < n.y)
                s.push_back(Sample{yc, zc, zc, true, true});
            else if (yc <= b.y)
                b.u = b.l = zc; // within rounding of the earlier place
            else
                n.u = n.l = zc;
        }
    }
    s.push_back(n);
}

// Whether the common part has positive height between samples j and j+1.
bool Positive(const std::vector<Sample>& s, size_t j) {
    // Testing the two ends is enough because PushSample has already split stretches where the sign
    // changes. A zero at one end is allowed, which gives a piece with a pointed end.
    const double a = s[j].H(), b = s[j + 1].H();
    return a >= 0 && b >= 0 && (a > 0 || b > 0);
}

// Appends to out without clearing it, so results of several band pairs can gather in one list.
void EmitPieces(const std::vector<Sample>& s, std::vector<TOfsBand>& out) {
    const size_t n = s.size();
    size_t k = 0;
    while (k + 1 < n) {
        if (!Positive(s, k)) {
            ++k;
            continue;
        }
        size_t e = k + 1;
        // A piece stops at a sample of zero height, where the bounds touch, even if the height
        // grows again after it.
        while (e + 1 < n && s[e].H() > 0 && Positive(s, e))
            ++e;
        TOfsBand& b = out.emplace_back();
        // Both ends go into both chains whatever the flags say, so Upper and Lower cover the same
        // offsets. Inner samples enter just the chain that bends or may change line there.
        for (size_t j = k; j <= e; ++j) {
            if (j == k || j == e || s[j].ku)
                b.Upper.push_back(TOfsVertex{s[j].y, s[j].u});
            if (j == k || j == e || s[j].kl)
                b.Lower.push_back(TOfsVertex{s[j].y, s[j].l});
        }
        // Continues from e, not e + 1, because the closing sample may also open the next piece.
        k = e;
    }
}

} // namespace

bool OffsetLineOf(const TMakePolyline& p, TOfsLine& out) {
    out.clear();
    const std::vector<TPointX>& v = p.Points();
    if (v.size() < 2)
        return false;
    // The first two points set the direction, and the rest must follow it strictly. Equal
    // neighbouring offsets fail, since a chain needs one elevation per offset.
    const bool rising = v[1].dY > v[0].dY;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!Finite(v[i]))
            return false;
        if (i > 0 && !(rising ? v[i].dY > v[i - 1].dY : v[i].dY < v[i - 1].dY))
            return false;
    }
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        // A falling polyline is read backwards, so the chain rises in offset either way.
        const TPointX& q = v[rising ? i : v.size() - 1 - i];
        out.push_back(TOfsVertex{q.dY, q.dX});
    }
    return true;
}

// Needs y0 < y1 for the cursors to walk the result.
TOfsLine LevelLine(double x, double y0, double y1) {
    return TOfsLine{TOfsVertex{y0, x}, TOfsVertex{y1, x}};
}

// Accepts a ring whose edges, taken in order, rise in offset, run level at most once, fall, and
// again run level at most once. The rising and falling runs become the two edges of the band.
// Example as (offset, elevation): (0,0), (10,0), (10,5), (0,5) has signs +, 0, -, 0, so the lower
// chain is (0,0), (10,0) and the upper one (0,5), (10,5).
bool OffsetBandOf(const TMakePolyline& ring, TOfsBand& out) {
    std::vector<TOfsVertex> v;
    v.reserve(ring.Points().size());
    for (const TPointX& p : ring.Points()) {
        if (!Finite(p))
            return false;
        if (v.empty() || v.back().X != p.dX || v.back().Y != p.dY)
            v.push_back(TOfsVertex{p.dY, p.dX});
    }
    // A ring may repeat its first point at the end. That copy would add an edge of no length and
    // upset the run count.
    while (v.size() > 1 && v.back().X == v.front().X && v.back().Y == v.front().Y)
        v.pop_back();
    const size_t n = v.size();
    if (n < 3)
        return false;
    auto sign = [&](size_t i) {
        const double a = v[i % n].Y, b = v[(i + 1) % n].Y;
        return b > a ? 1 : (b < a ? -1 : 0);
    };
    // The start of the rising run.
    size_t k = 0;
    // Looks for a rising edge whose predecessor does not rise, as the ring may start in the middle
    // of a run. Adding n - 1 steps back one edge without unsigned underflow.
    while (k < n && !(sign(k) > 0 && sign(k + n - 1) <= 0))
        ++k;
    if (k == n)
        return false;
    // From here j may pass n and is reduced modulo n on access, while cnt counts the edges used
    // up.
    size_t j = k, cnt = 0;
    while (cnt < n && sign(j) > 0)
        ++j, ++cnt;
    const size_t top = j;
    if (cnt < n && sign(j) == 0)
        ++j, ++cnt;
    const size_t fallStart = j;
    while (cnt < n && sign(j) < 0)
        ++j, ++cnt;
    if (j == fallStart)
        return false;
    const size_t fallEnd = j;
    if (cnt < n && sign(j) == 0)
        ++j, ++cnt;
    // Edges left over mean a second rise or a further level edge, so some offset may have more
    // than two elevations.
    if (cnt != n)
        return false;
    TOfsLine rise, fall;
    for (size_t i = k; i <= top; ++i)
        rise.push_back(v[i % n]);
    // The falling run is copied backwards so that it rises in offset like the other chain.
    for (size_t i = fallEnd + 1; i-- > fallStart;)
        fall.push_back(v[i % n]);
    // One chain must stay on one side of the other.
    Cursor c[2] = {{&rise, 0}, {&fall, 0}};
    // Both chains are straight between the swept offsets, so comparing them at vertices finds a
    // change of side. Touching is allowed.
    bool above = false, below = false;
    MergeSweep(c, rise.front().Y, rise.back().Y, [&](double, const double* x, const bool*) {
        above = above || x[0] > x[1];
        below = below || x[0] < x[1];
    });
    if (above && below)
        return false;
    out.Upper = below ? std::move(fall) : std::move(rise);
    out.Lower = below ? std::move(rise) : std::move(fall);
    return true;
}

bool OffsetBandsOf(const TPolylineList& rings, std::vector<TOfsBand>& out) {
    out.clear();
    for (const TMakePolyline* p : rings.List()) {
        if (p->Count() == 0)
            continue;
        if (!OffsetBandOf(*p, out.emplace_back()))
            return false;
    }
    // Sorted by start, comparing neighbours is enough to find an overlap in offset. Bands may
    // share an end offset, but two bands stacked over the same offsets are refused. On failure out
    // may hold part of the result.
    std::sort(out.begin(), out.end(), [](const TOfsBand& a, const TOfsBand& b) { return a.Y0() < b.Y0(); });
    for (size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i].Y1() > out[i + 1].Y0())
            return false;
    return true;
}

void IntersectBands(const TOfsBand& a, const TOfsBand& b, std::vector<TOfsBand>& out) {
    const double lo = std::max(a.Y0(), b.Y0()), hi = std::min(a.Y1(), b.Y1());
    // Bands that merely touch at an end offset have no common part.
    if (!(lo < hi))
        return;
    Cursor c[4] = {{&a.Upper, 0}, {&b.Upper, 0}, {&a.Lower, 0}, {&b.Lower, 0}};
    std::vector<Sample> s;
    s.reserve(a.Upper.size() + a.Lower.size() + b.Upper.size() + b.Lower.size() + 8);
    double py = 0, pv[4] = {};
    MergeSweep(c, lo, hi, [&](double y, const double* v, const bool* vx) {
        if (!s.empty()) {
            // Within the stretch every line is straight: the bounds change
            // line where two uppers or two lowers cross.
            double ts[2];
            bool upper[2];
            int nt = 0;
            for (int k = 0; k < 4; k += 2) {
                const double d0 = pv[k] - pv[k + 1], d1 = v[k] - v[k + 1];
                // A strict change of sign is needed, as lines that meet at a sampled offset are
                // handled by the sample there. Differences -1 and 3 cross at t = -1 / (-1 - 3) =
                // 0.25.
                if ((d0 < 0 && d1 > 0) || (d0 > 0 && d1 < 0)) {
                    upper[nt] = k == 0;
                    ts[nt++] = d0 / (d0 - d1);
                }
            }
            // Samples must go in by rising offset, so the earlier crossing comes first.
            if (nt == 2 && ts[1] < ts[0]) {
                std::swap(ts[0], ts[1]);
                std::swap(upper[0], upper[1]);
            }
            for (int i = 0; i < nt; ++i) {
                const double t = ts[i], yt = py + t * (y - py);
                // Rounding can put a crossing onto a neighbouring sample, and a repeated offset
                // would break the strict rise of the chains.
                if (!(yt > s.back().y && yt < y))
                    continue;
                double w[4];
                for (int k = 0; k < 4; ++k)
                    w[k] = pv[k] + t * (v[k] - pv[k]);
                // Just the bound whose two lines cross here bends, so the other one gets no
                // vertex.
                PushSample(s, Sample{yt, std::min(w[0], w[1]), std::max(w[2], w[3]), upper[i], !upper[i]});
            }
        }
        // A bound needs a vertex where its line has one, or where the two
        // candidate lines are level (they may change there).
        const bool ku = v[0] == v[1] || (v[0] < v[1] ? vx[0] : vx[1]);
        const bool kl = v[2] == v[3] || (v[2] > v[3] ? vx[2] : vx[3]);
        PushSample(s, Sample{y, std::min(v[0], v[1]), std::max(v[2], v[3]), ku, kl});
        py = y;
        std::copy(v, v + 4, pv);
    });
    EmitPieces(s, out);
}

void IntersectBands(const std::vector<TOfsBand>& a, const std::vector<TOfsBand>& b,
                    std::vector<TOfsBand>& out) {
    // Results pile up in out, which must be a different vector from a and b, as appending could
    // invalidate the loops over them.
    for (const TOfsBand& x : a)
        for (const TOfsBand& y : b)
            IntersectBands(x, y, out);
}

// Runs along Upper and back along Lower. The last point does not repeat the first.
void BandRing(const TOfsBand& b, TMakePolyline& out) {
    std::vector<TPointX>& p = out.Points();
    p.clear();
    p.reserve(b.Upper.size() + b.Lower.size());
    for (const TOfsVertex& v : b.Upper)
        p.push_back(TPointX{v.X, v.Y, 0});
    for (size_t i = b.Lower.size(); i-- > 0;) {
        const TOfsVertex& v = b.Lower[i];
        // The chains share their end offsets, so equal elevations there mean the same point, which
        // Upper has already supplied. A band with a pointed end thus gets one vertex at the tip.
        if ((i + 1 == b.Lower.size() && v.X == b.Upper.back().X) || (i == 0 && v.X == b.Upper.front().X))
            continue;
        p.push_back(TPointX{v.X, v.Y, 0});
    }
}

void BandRings(const std::vector<TOfsBand>& bands, TPolylineList& out) {
    out.Clear();
    for (const TOfsBand& b : bands)
        BandRing(b, out.Items(out.Add()));
}

namespace {

struct Span {
    double t0, t1;
};

// Appends the parts of the segment PQ strictly inside the band to spans,
// as parameters along it (0 at P, 1 at Q); false when a stretch of it lies
// on the band's edge.
bool ClipSegment(const TPointX& P, const TPointX& Q, const TOfsBand& b, std::vector<Span>& spans) {
    const double yP = P.dY, yQ = Q.dY, zP = P.dX, zQ = Q.dX, dy = yQ - yP;
    // The segment keeps one offset and changes elevation alone, so a single reading of each edge
    // settles it.
    if (dy == 0) {
        if (yP < b.Y0() || yP > b.Y1())
            return true;
        Cursor cu{&b.Upper, 0}, cl{&b.Lower, 0};
        const double U = cu.At(yP), L = cl.At(yP);
        const double zlo = std::min(zP, zQ), zhi = std::max(zP, zQ);
        const double lo = std::max(zlo, L), hi = std::min(zhi, U);
        if (!(lo < hi))
            return true;
        if (yP == b.Y0() || yP == b.Y1())
            return false; // along the band's end edge
        // Returns exact 0 and 1 at the segment's ends, which the joining of pieces relies on. From
        // elevation 8 to 0 in a band from 2 to 6, the limits give 0.75 and 0.25, swapped below
        // into rising order.
        auto tz = [&](double z) { return z == zP ? 0.0 : (z == zQ ? 1.0 : (z - zP) / (zQ - zP)); };
        double t0 = tz(lo), t1 = tz(hi);
        if (t0 > t1)
            std::swap(t0, t1);
        spans.push_back(Span{t0, t1});
        return true;
    }
    const double ylo = std::max(std::min(yP, yQ), b.Y0()), yhi = std::min(std::max(yP, yQ), b.Y1());
    if (!(ylo < yhi))
        return true;
    // Every vertex offset of the band's lines within the segment's.
    std::vector<double> ys;
    ys.reserve(16);
    ys.push_back(ylo);
    auto from = [&](const TOfsLine& l) {
        // Starts strictly beyond ylo, which is already in the list. The merge below steps both
        // iterators at a shared offset, so that offset is entered once.
        return std::upper_bound(l.begin(), l.end(), ylo,
                                [](double y, const TOfsVertex& v) { return y < v.Y; });
    };
    auto iu = from(b.Upper), il = from(b.Lower);
    while (true) {
        const double yu = iu != b.Upper.end() ? iu->Y : kInf, yl = il != b.Lower.end() ? il->Y : kInf;
        const double y = std::min(yu, yl);
        if (!(y < yhi))
            break;
        ys.push_back(y);
        if (yu == y)
            ++iu;
        if (yl == y)
            ++il;
    }
    ys.push_back(yhi);
    // dy keeps its sign, so the parameter runs from P to Q even when the segment falls in offset.
    // The ends return stored values, so an end lying on an edge gives a gap of exactly zero.
    auto zAt = [&](double y) { return y == yP ? zP : (y == yQ ? zQ : zP + (y - yP) / dy * (zQ - zP)); };
    auto tAt = [&](double y) { return y == yP ? 0.0 : (y == yQ ? 1.0 : (y - yP) / dy); };
    Cursor cu{&b.Upper, 0}, cl{&b.Lower, 0};
    // The gaps are the distances below the upper edge and above the lower edge, and a place is
    // inside when both are positive.
    double ya = ys[0], gua = cu.At(ya) - zAt(ya), gla = zAt(ya) - cl.At(ya);
    for (size_t k = 1; k < ys.size(); ++k) {
        const double yb = ys[k], z = zAt(yb), gub = cu.At(yb) - z, glb = z - cl.At(yb);
        // Split at the crossings of either edge, then judge each part by
        // its middle.
        double cuts[4] = {0, 1, 1, 1};
        int nc = 1;
        if ((gua < 0 && gub > 0) || (gua > 0 && gub < 0))
            cuts[nc++] = gua / (gua - gub);
        if ((gla < 0 && glb > 0) || (gla > 0 && glb < 0))
            cuts[nc++] = gla / (gla - glb);
        cuts[nc++] = 1;
        std::sort(cuts, cuts + nc);
        for (int i = 0; i + 1 < nc; ++i) {
            const double s0 = cuts[i], s1 = cuts[i + 1];
            if (!(s0 < s1))
                continue;
            // Cut at its crossings, a part keeps the sign of both gaps throughout, so its middle
            // speaks for all of it. Upper gaps -1 and 3 cut at 0.25, and the middle of the second
            // part, 0.625, has the gap 1.5.
            const double sm = (s0 + s1) / 2;
            const double gu = gua + sm * (gub - gua), gl = gla + sm * (glb - gla);
            // With crossings cut out, a zero in the middle means the gap is zero along the whole
            // part, so the line runs on the edge.
            if ((gu == 0 && gl >= 0) || (gl == 0 && gu >= 0))
                return false;
            if (gu > 0 && gl > 0) {
                // Uses ya and yb themselves at the ends of a stretch, so spans of neighbouring
                // stretches meet at an identical parameter and can be merged.
                const double y0 = s0 == 0 ? ya : ya + s0 * (yb - ya), y1 = s1 == 1 ? yb : ya + s1 * (yb - ya);
                double t0 = tAt(y0), t1 = tAt(y1);
                if (t0 > t1)
                    std::swap(t0, t1);
                spans.push_back(Span{t0, t1});
            }
        }
        ya = yb;
        gua = gub;
        gla = glb;
    }
    return true;
}

TPointX Along(const TPointX& P, const TPointX& Q, double t) {
    // Copies the end points exactly, so consecutive segments join without a rounding gap.
    if (t <= 0)
        return TPointX{P.dX, P.dY, 0};
    if (t >= 1)
        return TPointX{Q.dX, Q.dY, 0};
    return TPointX{P.dX + t * (Q.dX - P.dX), P.dY + t * (Q.dY - P.dY), 0};
}

} // namespace

// Appends the pieces to out after the whole line has been clipped, so a false result leaves out
// unchanged.
bool ClipLineToBands(const TMakePolyline& line, const std::vector<TOfsBand>& bands, TPolylineList& out) {
    const std::vector<TPointX>& pts = line.Points();
    for (const TPointX& p : pts)
        if (!Finite(p))
            return false;
    std::vector<std::vector<TPointX>> pieces;
    std::vector<Span> spans;
    bool open = false; // the last piece reaches the current vertex
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const TPointX &P = pts[i], &Q = pts[i + 1];
        // A segment of no length is skipped without touching open, so a repeated vertex does not
        // break a piece.
        if (P.dX == Q.dX && P.dY == Q.dY)
            continue;
        spans.clear();
        for (const TOfsBand& b : bands)
            if (!ClipSegment(P, Q, b, spans))
                return false;
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.t0 < b.t0; });
        bool reachesQ = false;
        for (size_t k = 0; k < spans.size(); ++k) {
            Span s = spans[k];
            // Joins spans that touch or overlap, such as those of neighbouring stretches or of two
            // bands with a common end offset. Spans 0 to 0.4 and 0.4 to 1 become one, while 0 to
            // 0.3 and 0.6 to 1 stay two pieces.
            while (k + 1 < spans.size() && spans[k + 1].t0 <= s.t1)
                s.t1 = std::max(s.t1, spans[++k].t1);
            // Continues the last piece if it reached P and this span starts there, otherwise
            // starts a new one. Clearing open afterwards makes a later span of the same segment
            // start its own piece.
            if (!(open && s.t0 <= 0))
                pieces.push_back({Along(P, Q, s.t0)});
            pieces.back().push_back(Along(P, Q, s.t1));
            open = false;
            reachesQ = s.t1 >= 1;
        }
        // Stays false if the segment had no span, so the next one cannot extend an older piece.
        open = reachesQ;
    }
    for (const std::vector<TPointX>& p : pieces) {
        TMakePolyline& l = out.Items(out.Add());
        l.Points() = p;
    }
    return true;
}

} // namespace kel
