// Plan measures of a point list, containment and on-line tests, and the
// operations on lists sorted by X.
#include "engine/drawing/MakePolyline.h"

#include "platform/sys/KelError.h"

#include <cmath>
#include <cstdio>

namespace kel {

namespace {
// Gives Y at x on the line through both points. An x outside the pair would extrapolate, so
// callers bracket it first. Equal X values would divide by zero, hence y1.
double Interpolate(double x1, double y1, double x2, double y2, double x) {
    if (x2 == x1)
        return y1;
    return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
}

// Number of ring points, a repeated closing point (exactly equal) left out.
int RingCount(const std::vector<TPointX>& p) {
    // One closing point at most is dropped, so A, B, A counts as two points and the area methods
    // reject it as having no area.
    int n = static_cast<int>(p.size());
    if (n > 1 && p.front().dX == p.back().dX && p.front().dY == p.back().dY)
        --n;
    return n;
}
} // namespace

double TMakePolyline::CalcLen() const {
    double len = 0;
    for (size_t i = 1; i < FPoints.size(); ++i)
        len += std::hypot(FPoints[i].dX - FPoints[i - 1].dX, FPoints[i].dY - FPoints[i - 1].dY);
    return len;
}

// Shoelace sum over the ring, the closing side implied. The sign tells the direction: with Y up,
// the unit square (0,0), (1,0), (1,1), (0,1) runs counterclockwise and gives sum 2, so -1;
// reversed it gives 1.
double TMakePolyline::MensekiRaw() const {
    const int n = RingCount(FPoints);
    if (n <= 2)
        return 0;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const TPointX& prev = FPoints[static_cast<size_t>((i + n - 1) % n)];
        const TPointX& next = FPoints[static_cast<size_t>((i + 1) % n)];
        sum += (prev.dX - next.dX) * FPoints[static_cast<size_t>(i)].dY;
    }
    return -0.5 * sum;
}

bool TMakePolyline::Centroid(TPointX& pnt) const {
    const int n = RingCount(FPoints);
    if (n <= 2)
        return false;
    // Each side adds the signed trapezoid between itself and the X axis: W gathers areas, Sx and
    // Sy their moments. The sign of W cancels in the final division, so either ring direction
    // gives the same point.
    double W = 0, Sx = 0, Sy = 0;
    for (int i = 0; i < n; ++i) {
        const TPointX& a = FPoints[static_cast<size_t>(i)];
        const TPointX& b = FPoints[static_cast<size_t>((i + 1) % n)];
        const double s = a.dY + b.dY;
        const double w = s / 2 * (b.dX - a.dX);
        W += w;
        if (std::fabs(s) > 1e-8) {
            Sx += w * ((2 * b.dX + a.dX) * b.dY + (b.dX + 2 * a.dX) * a.dY) / (3 * s);
            Sy += w * (b.dY * b.dY + b.dY * a.dY + a.dY * a.dY) / (3 * s);
        }
    }
    // A ring without area has no centroid to divide out; pnt is left as it was.
    if (std::fabs(W) < 1e-8)
        return false;
    pnt.dX = Sx / W;
    pnt.dY = Sy / W;
    return true;
}

TRectX TMakePolyline::Rect() const {
    TRectX r;
    if (FPoints.empty())
        return r;
    // Starting from the first point rather than zero keeps the origin out of the box.
    r.dX1 = r.dX2 = FPoints[0].dX;
    r.dY1 = r.dY2 = FPoints[0].dY;
    for (const auto& p : FPoints) {
        r.dX1 = std::min(r.dX1, p.dX);
        r.dX2 = std::max(r.dX2, p.dX);
        r.dY1 = std::min(r.dY1, p.dY);
        r.dY2 = std::max(r.dY2, p.dY);
    }
    return r;
}

// Winding test along the vertical line through pt: each side crossing it adds 1 when pt lies left
// of the side, else takes 1 away. Inside a counterclockwise square the bottom and top sides give
// 2; above it they give 1 - 1 = 0. An X difference below aeps counts as zero.
bool TMakePolyline::PtInPolygon(const TPointX& pt, double aeps) const {
    const size_t n = FPoints.size();
    int counter = 0;
    for (size_t i = 0; i < n; ++i) {
        const TPointX& a = FPoints[i];
        const TPointX& b = FPoints[(i + 1) % n];
        double dxi = pt.dX - a.dX, dxj = pt.dX - b.dX;
        if (std::fabs(dxi) < aeps)
            dxi = 0;
        if (std::fabs(dxj) < aeps)
            dxj = 0;
        // Half-open rule: zero belongs with the positive side, so a ring passing through a vertex
        // on the line is counted once there, not twice. Vertical sides and a repeated closing
        // point never cross.
        if (!((dxi < 0 && dxj >= 0) || (dxj < 0 && dxi >= 0)))
            continue;
        if ((pt.dY - a.dY) * (b.dX - a.dX) > dxi * (b.dY - a.dY))
            ++counter;
        else
            --counter;
    }
    return counter != 0;
}

bool TMakePolyline::Online_hani_Check(int idx1, int idx2, const TPointX& pt) const {
    const TPointX& a = GetPoint(idx1);
    const TPointX& b = GetPoint(idx2);
    if (PointSide(a.dX, a.dY, b.dX, b.dY, pt.dX, pt.dY) != 0)
        return false;
    // The side test alone accepts the endless line through a and b; the two ranges limit it to the
    // segment.
    return FPrec.InRange(a.dX, b.dX, pt.dX) && FPrec.InRange(a.dY, b.dY, pt.dY);
}

// The index wraps, so the side from the last point back to the first is tested even when the list
// is open.
bool TMakePolyline::OnlineCheck(const TPointX& pt) const {
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (Online_hani_Check(i, (i + 1) % n, pt))
            return true;
    return false;
}

namespace {
template <class Key> bool ExchangeSort(std::vector<TPointX>& p, Key key) {
    bool changed = false;
    // Not stable: keys 2a, 2b, 1 become 1, 2b, 2a, because the swap carries 2a past 2b. The result
    // is false when the points were already in order.
    for (size_t i = 0; i + 1 < p.size(); ++i)
        for (size_t j = i + 1; j < p.size(); ++j)
            if (key(p[i]) > key(p[j])) {
                std::swap(p[i], p[j]);
                changed = true;
            }
    return changed;
}
} // namespace

bool TMakePolyline::SortX() {
    return ExchangeSort(FPoints, [](const TPointX& p) { return p.dX; });
}

bool TMakePolyline::SortY() {
    return ExchangeSort(FPoints, [](const TPointX& p) { return p.dY; });
}

// Needs points ascending in X and compares exactly. On a miss index is where dx would be inserted:
// with X 0, 10, 20, looking for 15 gives 2 and for 25 gives 3, which is Count and not a valid
// point.
bool TMakePolyline::FinddX(double dx, int& index) const {
    for (int i = 0; i < Count(); ++i) {
        const double x = FPoints[static_cast<size_t>(i)].dX;
        if (x == dx) {
            index = i;
            return true;
        }
        if (x > dx) {
            index = i;
            return false;
        }
    }
    index = Count();
    return false;
}

int TMakePolyline::IndexOfdX(double dx) const {
    int idx = -1;
    // FinddX sets idx on a miss too, so its result must decide, not idx.
    return FinddX(dx, idx) ? idx : -1;
}

void TMakePolyline::InsPointX(const TPointX& p) {
    int idx = 0;
    // A point with this X already present wins and p is dropped, which keeps X values unique and
    // ascending for FinddX.
    if (FinddX(p.dX, idx))
        return;
    if (idx == Count())
        AddPoint(p);
    else
        InsPoint(idx, p);
}

// Reads the list as a function of X, held constant beyond its ends. With (0,0) and (10,20), 5
// gives 10, -3 gives 0 and 12 gives 20. Needs the ascending X order of FinddX.
double TMakePolyline::FindXtoY(double dx) const {
    if (FPoints.empty())
        throw ERangeError(SGetPointRangeError);
    int idx = 0;
    if (FinddX(dx, idx) || idx == 0)
        return FPoints[static_cast<size_t>(idx)].dY;
    if (idx == Count())
        return FPoints.back().dY;
    const TPointX& a = FPoints[static_cast<size_t>(idx - 1)];
    const TPointX& b = FPoints[static_cast<size_t>(idx)];
    return Interpolate(a.dX, a.dY, b.dX, b.dY, dx);
}

namespace {
// Removes points from the two ends only, stopping at the first one within the limit, so a stray
// point further in stays. Keys equal to a limit are kept, and no point is made at the limit,
// unlike in TrimX.
template <class Key> bool ClipEnds(std::vector<TPointX>& p, double lo, double hi, Key key) {
    const size_t n0 = p.size();
    size_t first = 0;
    while (first < p.size() && key(p[first]) < lo)
        ++first;
    p.erase(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(first));
    while (!p.empty() && key(p.back()) > hi)
        p.pop_back();
    return p.size() != n0;
}
} // namespace

bool TMakePolyline::ClipX(double minX, double maxX) {
    return ClipEnds(FPoints, minX, maxX, [](const TPointX& p) { return p.dX; });
}

bool TMakePolyline::ClipY(double minY, double maxY) {
    return ClipEnds(FPoints, minY, maxY, [](const TPointX& p) { return p.dY; });
}

// Cuts an X-sorted list to the range, interpolating a point where a limit falls between two
// others: X 0, 10, 20 cut to 5 .. 15 becomes 5, 10, 15. A point within eps of a limit serves as
// the end unchanged. Ranges that do not overlap leave the list alone.
bool TMakePolyline::TrimX(double minX, double maxX) {
    constexpr double eps = 1e-6;
    if (FPoints.empty())
        return false;
    if (!RangesOverlap(FPoints.front().dX, FPoints.back().dX, minX, maxX))
        return false;
    const int n0 = Count();
    bool moved = false;
    if (minX >= FPoints.front().dX && minX <= FPoints.back().dX) {
        for (int cnt = 0, guard = 0; guard < n0 && cnt < Count(); ++guard, ++cnt) {
            if (std::fabs(minX - FPoints[static_cast<size_t>(cnt)].dX) < eps) {
                DelPoint(0, cnt);
                break;
            }
            if (cnt >= Count() - 1)
                break;
            // Copies, because the first point is overwritten below while Interpolate still needs
            // the old a.
            const TPointX a = FPoints[static_cast<size_t>(cnt)];
            const TPointX b = FPoints[static_cast<size_t>(cnt + 1)];
            if (a.dX < minX && minX < b.dX) {
                DelPoint(0, cnt);
                FPoints[0].dX = minX;
                FPoints[0].dY = Interpolate(a.dX, a.dY, b.dX, b.dY, minX);
                moved = true;
                cnt = 0;
            }
        }
    }
    // Checked against the current front, which the cut at minX may have changed.
    if (!FPoints.empty() && maxX >= FPoints.front().dX && maxX <= FPoints.back().dX) {
        for (int k = Count() - 1; k >= 0; --k) {
            if (std::fabs(maxX - FPoints[static_cast<size_t>(k)].dX) < eps) {
                FPoints.resize(static_cast<size_t>(k + 1));
                break;
            }
            if (k <= 0)
                break;
            const TPointX a = FPoints[static_cast<size_t>(k - 1)];
            const TPointX b = FPoints[static_cast<size_t>(k)];
            if (a.dX < maxX && maxX < b.dX) {
                FPoints.resize(static_cast<size_t>(k + 1));
                FPoints.back().dX = maxX;
                FPoints.back().dY = Interpolate(a.dX, a.dY, b.dX, b.dY, maxX);
                moved = true;
            }
        }
    }
    return moved || Count() != n0;
}

// dSSta and dESta are plan distances along the list. For (0,0), (10,0), (10,10) cut from 5 to 15,
// the start falls in segment 0 and the end in segment 1, giving (5,0), (10,0), (10,5). dst is
// cleared first, so it must not be this list.
void TMakePolyline::ClipPolyLine(TMakePolyline& dst, double dSSta, double dESta) const {
    dst.Clear();
    int a = -1, b = -1;
    TPointX ps, pe;
    double S = 0;
    for (int i = 0; i + 1 < Count(); ++i) {
        const TPointX& p = FPoints[static_cast<size_t>(i)];
        const TPointX& q = FPoints[static_cast<size_t>(i + 1)];
        const double len = std::hypot(q.dX - p.dX, q.dY - p.dY);
        // A repeated point makes a segment of zero length; a fixed direction avoids dividing by
        // it.
        const double c = len > 0 ? (q.dX - p.dX) / len : 1, s = len > 0 ? (q.dY - p.dY) / len : 0;
        if (S <= dSSta && dSSta <= S + len) {
            ps = {p.dX + c * (dSSta - S), p.dY + s * (dSSta - S), 0};
            a = i;
        }
        // The small allowance lets an end equal to the full length still match when the running
        // sum S has rounded slightly low.
        if (S <= dESta && dESta <= S + len + 1e-8) {
            pe = {p.dX + c * (dESta - S), p.dY + s * (dESta - S), 0};
            b = i;
        }
        S += len;
    }
    if (a < 0)
        a = 0;
    if (b < 0)
        b = Count() - 2;
    // Still negative only with fewer than two points, where there is no segment to cut.
    if (b < 0) {
        char msg[160];
        std::snprintf(msg, sizeof msg, "brelClipPolyLine(%d,%d - %.6f,%.6f)", a, b, dSSta, dESta);
        throw EKelError(msg);
    }
    dst.AddPoint(ps);
    for (int i = a + 1; i <= b; ++i)
        dst.AddPoint(FPoints[static_cast<size_t>(i)]);
    dst.AddPoint(pe);
}

void TMakePolyline::ClipPolyLine(double dSSta, double dESta) {
    // The cut goes through a temporary because the other overload empties its target before
    // reading; if it throws, this list is unchanged.
    TMakePolyline tmp;
    ClipPolyLine(tmp, dSSta, dESta);
    Assign(tmp);
}

} // namespace kel
