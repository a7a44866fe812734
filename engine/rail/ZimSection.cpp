/*
 * Builds the outline of a railway clearance cross-section from a set of dimensions in mm and turns
 * it into 2D and 3D polylines. The per-rail-type builders lay out half outlines as vertices in
 * shared work lists, mirror the left half, push the sides outward by the given widths and merge
 * them, tilted by the cant, into the base, top, bottom and trolley lists. MakeSection then derives
 * line and arc elements from those vertices and polylines from the elements. SetDummyPoint belongs
 * after MakeSection and gives an unwidened side the same points as a widened one. The CalcDD
 * functions and Get3DPolyline read the finished result.
 */
#include "engine/rail/ZimSection.h"

#include "engine/rail/ZimLim.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double k2Pi = 2 * kPi;
// Arcs are never divided into more parts than this, whatever the data.
constexpr int kMaxArcParts = 100000;

// Brings an angle into the range from 0 up to, but not including, 2 pi. fmod keeps the sign of its
// argument, so -0.5 stays -0.5 there and becomes about 5.78 in the next step.
double NormRad(double a) {
    a = std::fmod(a, k2Pi);
    if (a < 0)
        a += k2Pi;
    // A tiny negative angle such as -1e-20 plus 2 pi rounds to exactly 2 pi, which is taken back
    // to 0 here.
    if (a >= k2Pi)
        a -= k2Pi;
    return a;
}

double Sgn(double v) {
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

// Ceil that does not step up over a rounding error of the division.
int CeilCount(double v) {
    // The negated test also sends NaN to 0.
    if (!(v > 0))
        return 0;
    // Capping before the cast keeps a huge quotient from overflowing int.
    if (v > kMaxArcParts)
        return kMaxArcParts;
    // A quotient of 3.0000000001 gives 3 and not 4, while 3.1 still gives 4.
    return static_cast<int>(std::ceil(v - 1e-9));
}

// Centre of the arc of signed radius R from (x1, y1) to (x2, y2): to the
// right of the chord for R > 0 (a clockwise arc), to the left for R < 0; the
// shorter arc. A chord longer than the diameter puts it on the chord.
void CircleCenter(double x1, double y1, double x2, double y2, double R, double& xc, double& yc) {
    // Example: from (0, 10) to (10, 0) with R = 10 the chord midpoint is (5, 5) and its distance h
    // to the centre is sqrt(50); stepping right of the chord by h lands on (0, 0).
    const double dx = x2 - x1, dy = y2 - y1;
    const double c = std::hypot(dx, dy);
    const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    // Coincident end points have no chord direction, and dividing by c below would fail, so the
    // point itself becomes the centre.
    if (c < 1e-12) {
        xc = mx, yc = my;
        return;
    }
    const double h2 = R * R - c * c / 4;
    const double h = h2 > 0 ? std::sqrt(h2) : 0.0;
    const double s = R > 0 ? 1.0 : -1.0;
    xc = mx + s * h * dy / c;
    yc = my - s * h * dx / c;
}

// A straight element has the same direction at both ends, measured counterclockwise from the x
// axis; a zero-length one gets direction 0. Callers that need another direction for it overwrite
// s1 and s2.
TSENKEId MakeLineElement(double x1, double y1, double x2, double y2) {
    TSENKEId e{};
    e.mode = 1;
    e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2;
    const double len = std::hypot(x2 - x1, y2 - y1);
    const double dir = len > 0 ? NormRad(std::atan2(y2 - y1, x2 - x1)) : 0.0;
    e.s1 = e.s2 = dir;
    e.para = e.len = len;
    return e;
}

// The direction at an end is the angle of its radius turned by a right angle: minus 90 degrees for
// R > 0 (clockwise), plus 90 for R < 0. The length follows from the turn between the two
// directions, so equal directions mean length 0 and not a full circle.
TSENKEId MakeArcElement(double x1, double y1, double x2, double y2, double xm, double ym, double R) {
    TSENKEId e{};
    e.mode = 2;
    e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2;
    e.xm = xm, e.ym = ym;
    e.rs = e.re = R;
    e.s1 = NormRad(std::atan2(y1 - ym, x1 - xm) - Sgn(R) * kPi / 2);
    e.s2 = NormRad(std::atan2(y2 - ym, x2 - xm) - Sgn(R) * kPi / 2);
    double delta;
    // Clockwise running lowers the direction, so the start must not be below the end. For the
    // quarter from (0, 10) to (10, 0) around the origin, s1 is 0 and s2 is 270 degrees; s1 is
    // raised to 360 and the turn is 90.
    if (R > 0) {
        double st = e.s1;
        if (st < e.s2)
            st += k2Pi;
        delta = st - e.s2;
    } else {
        double en = e.s2;
        if (e.s1 > en)
            en += k2Pi;
        delta = en - e.s1;
    }
    e.para = e.len = std::fabs(delta) * std::fabs(R);
    return e;
}

// The point at angle a (from the centre) lies on the arc.
bool OnArc(const TSENKEId& e, double a) {
    const double r = std::fabs(e.rs);
    if (r <= 0)
        return false;
    const double a1 = std::atan2(e.y1 - e.ym, e.x1 - e.xm);
    const double sweep = e.len / r;
    // d is the angle travelled from the start of the arc to a, in the arc's own running direction,
    // so one comparison with the sweep is enough for both signs of R.
    const double d = e.rs > 0 ? NormRad(a1 - a) : NormRad(a - a1);
    // The second test accepts an angle that rounding puts a hair before the start, where d comes
    // out close to 2 pi instead of 0.
    return d <= sweep + 1e-12 || d >= k2Pi - 1e-12;
}

// Swaps the left and right marks; centre, widening and plain marks are the same on both sides and
// pass through.
TNubItemAttr MirrorAttr(TNubItemAttr a) {
    switch (a) {
    case NUBKEN_HTOP_L:
        return NUBKEN_HTOP_R;
    case NUBKEN_HBTM_L:
        return NUBKEN_HBTM_R;
    case NUBKEN_HTOP_R:
        return NUBKEN_HTOP_L;
    case NUBKEN_HBTM_R:
        return NUBKEN_HBTM_L;
    case NUBKEN_HTOP_BL:
        return NUBKEN_HTOP_BR;
    case NUBKEN_HBTM_BL:
        return NUBKEN_HBTM_BR;
    case NUBKEN_HTOP_BR:
        return NUBKEN_HTOP_BL;
    case NUBKEN_HBTM_BR:
        return NUBKEN_HBTM_BL;
    default:
        return a;
    }
}

// The left half from a half built in right-hand orientation with the left
// side's own values: mirrored in x and run in reverse, so it goes from the
// upper centre point down to the lower one; the arc that left vertex i now
// leaves the mirror of vertex i + 1.
void MirrorHalf(const TNubItemList& Src, TNubItemList& Dst) {
    // The radius keeps its sign because mirroring and reversing each flip the turning sense once.
    // With n = 3, the new vertex 0 is the mirror of vertex 2 and takes the radius of vertex 1,
    // which described the same arc from its other end.
    const int n = Src.Count();
    for (int j = 0; j < n; ++j) {
        const int i = n - 1 - j;
        double r = 0;
        int dc = 0;
        // The mirror of vertex 0 ends the new half, so no segment leaves it and its radius stays
        // 0.
        if (i >= 1) {
            r = Src.R(i - 1);
            dc = Src.GetDivCount(i - 1);
        }
        Dst.AddPoint(-Src.X(i), Src.Y(i), r, dc, MirrorAttr(Src.GetAttr(i)));
    }
}

} // namespace

// Arc length of one division such that the corners of the polygon drawn around the arc stand 1
// outside it: a corner lies at R / cos(d / 2), and setting that to R + 1 gives d = 2 acos(R / (R +
// 1)). For R = 1900 one division is about 123 long.
double ArcDivLength(double R) {
    if (!(R > 0))
        return 0;
    return 2 * R * std::acos(R / (R + 1));
}

// ---- TNubItemList --------------------------------------------------------

void TNubItemList::AddPoint(double dX, double dY, double dR, int DivCount, TNubItemAttr Attr) {
    // The radius travels in dZ of the vertex. Radius and division count describe the segment that
    // leaves the vertex, and the three lists must stay the same length, index for index.
    FPoly.Points().push_back(TPointX{dX, dY, dR});
    FAttr.push_back(Attr);
    FDivCount.push_back(DivCount);
}

// Both indices are clamped to the source list, so an empty source or a reversed range appends
// nothing.
void TNubItemList::AddPoints(const TNubItemList& AList, int Idx1, int Idx2) {
    Idx1 = std::max(Idx1, 0);
    Idx2 = std::min(Idx2, AList.Count() - 1);
    for (int i = Idx1; i <= Idx2; ++i)
        AddPoint(AList.X(i), AList.Y(i), AList.R(i), AList.GetDivCount(i), AList.GetAttr(i));
}

void TNubItemList::Assign(const TNubItemList& Src) {
    for (const TPointX& p : Src.FPoly.Points())
        FPoly.Points().push_back(p);
    FAttr = Src.FAttr;
    FDivCount = Src.FDivCount;
}

void TNubItemList::Clear() {
    // The storage stays for the next outline built in this list.
    FPoly.SetCount(0);
    FAttr.clear();
    FDivCount.clear();
    FSen.clear();
    FSenAttr.clear();
}

void TNubItemList::SetR(int i, double r) {
    TPointX p = FPoly.GetPoint(i);
    p.dZ = r;
    FPoly.SetPoint(i, p);
}

// Makes n - 1 elements from n vertices, taking the radius and division count of element i from the
// vertex it starts at. Elements are appended to those already there, so a list that is used again
// has to be cleared first.
void TNubItemList::MakeNubSenkei() {
    const std::vector<TPointX>& v = FPoly.Points();
    const size_t n = v.size();
    if (n < 2)
        return;
    FSen.reserve(FSen.size() + n - 1);
    FSenAttr.reserve(FSenAttr.size() + n - 1);
    for (size_t i = 1; i < n; ++i) {
        const TPointX& a = v[i - 1];
        const TPointX& b = v[i];
        const double r = a.dZ;
        TNubAttrRec rec;
        rec.Attr1 = static_cast<TNubItemAttr>(FAttr[i - 1]);
        rec.Attr2 = static_cast<TNubItemAttr>(FAttr[i]);
        // A radius of 0 marks a straight segment; because of this test an arc element never has
        // radius 0, which the divisions by the radius in GetPolyline rely on.
        if (r != 0) {
            double xc = 0, yc = 0;
            CircleCenter(a.dX, a.dY, b.dX, b.dY, r, xc, yc);
            FSen.push_back(MakeArcElement(a.dX, a.dY, b.dX, b.dY, xc, yc, r));
            rec.DivCount = FDivCount[i - 1];
        } else {
            FSen.push_back(MakeLineElement(a.dX, a.dY, b.dX, b.dY));
            rec.DivCount = 0;
        }
        FSenAttr.push_back(rec);
    }
}

// Appends the outline as points whose dZ is the vertex mark, with 0 for points inside an element.
// An element contributes its points without its start, which is the end of the one before; a line
// gives one point, an arc of n parts n corners plus its end.
void TNubItemList::GetPolyline(TMakePolyline& APoly) {
    if (FSen.empty())
        return;
    std::vector<TPointX>& out = APoly.Points();
    APoly.AddPoint(FSen[0].x1, FSen[0].y1, FSenAttr[0].Attr1);
    for (size_t i = 0; i < FSen.size(); ++i) {
        const TSENKEId& e = FSen[i];
        TNubAttrRec& a = FSenAttr[i];
        int used = a.DivCount;
        if (e.mode != 2) {
            const int n = std::max(1, a.DivCount);
            for (int k = 1; k <= n; ++k) {
                const double f = static_cast<double>(k) / n;
                APoly.AddPoint(e.x1 + (e.x2 - e.x1) * f, e.y1 + (e.y2 - e.y1) * f, 0);
            }
        } else {
            // A count given with the vertex wins; otherwise it follows from the length. An arc
            // 1000 long with radius 1900 gives 1000 / 123.3 = 8.1, so 9 parts. The clamp below
            // gives a zero-length arc one part.
            int n = a.DivCount;
            if (n <= 0) {
                const double dl = ArcDivLength(std::fabs(e.rs));
                n = dl > 0 ? CeilCount(e.len / dl) : 1;
            }
            n = std::clamp(n, 1, kMaxArcParts);
            used = n;
            out.reserve(out.size() + n + 1);
            // The tangents at the arc points k and k + 1 (angles a_k and
            // a_k + d from the centre) cross on the bisecting ray, at
            // |R| / cos(d/2) from the centre; the corners are stepped by a
            // rotation instead of a sine and cosine each.
            const double r = std::fabs(e.rs);
            // Signed angle of one part seen from the centre: negative for a clockwise arc, since
            // the angle then falls along the way.
            const double d = -Sgn(e.rs) * e.len / (r * n);
            const double a0 = std::atan2(e.y1 - e.ym, e.x1 - e.xm);
            const double cd = std::cos(d), sd = std::sin(d);
            // This also catches half a circle in a single part, where cos(d / 2) would be 0.
            if (std::fabs(sd) < 1e-8) {
                // Tangents too close to parallel to cross: the arc points
                // halfway between them.
                for (int k = 0; k < n; ++k) {
                    const double m = a0 + d * (k + 0.5);
                    APoly.AddPoint(e.xm + r * std::cos(m), e.ym + r * std::sin(m), 0);
                }
            } else {
                const double q = r / std::cos(d / 2);
                double c = std::cos(a0 + d / 2), sn = std::sin(a0 + d / 2);
                for (int k = 0; k < n; ++k) {
                    APoly.AddPoint(e.xm + q * c, e.ym + q * sn, 0);
                    // Angle addition for the next corner; c2 holds the new cosine back because the
                    // line for sn still needs the old one.
                    const double c2 = c * cd - sn * sd;
                    sn = sn * cd + c * sd;
                    c = c2;
                }
            }
            // The end is the stored vertex and not a computed one, so the next element starts
            // exactly there and rotation errors do not pile up.
            APoly.AddPoint(e.x2, e.y2, 0);
        }
        out.back().dZ = a.Attr2;
        // The count really used is written back because SetDummyPoint of the section derives the
        // point index of each element from it.
        a.DivCount = used;
        if (i < FDivCount.size())
            FDivCount[i] = used;
    }
}

// Moves the vertices Index1 to Index2 sideways by Value. flg1 and flg2 put the old first and last
// points back on the centre line, which leaves a flat piece as wide as the shift between them and
// the moved vertices. A shift below 1e-6 changes nothing and adds no points.
void TNubItemList::Wide(double Value, int Index1, int Index2, bool flg1, bool flg2) {
    if (std::fabs(Value) < 1e-6 || Count() == 0)
        return;
    // Taken before the shift, with radius 0 so that the flat piece is straight; a moved centre
    // vertex keeps the radius of its own arc.
    TPointX first = FPoly.GetPoint(0), last = FPoly.GetPoint(Count() - 1);
    first.dZ = 0, last.dZ = 0;
    Index1 = std::max(Index1, 0);
    Index2 = std::min(Index2, Count() - 1);
    for (int i = Index1; i <= Index2; ++i) {
        TPointX p = FPoly.GetPoint(i);
        p.dX += Value;
        FPoly.SetPoint(i, p);
        // A centre vertex that has moved is no longer on the centre line. It is marked as a
        // widening point, and a re-added end carries the centre mark instead.
        if (FAttr[i] == NUBKEN_CL)
            FAttr[i] = NUBKEN_WP;
    }
    if (flg1) {
        // This insertion raises the index of every vertex in the list by one, so callers that
        // shift two ranges do the upper one first.
        FPoly.InsPoint(0, first);
        FAttr.insert(FAttr.begin(), NUBKEN_CL);
        FDivCount.insert(FDivCount.begin(), 0);
    }
    if (flg2)
        AddPoint(last.dX, last.dY, 0, 0, NUBKEN_CL);
}

void TNubItemList::Rotate(double cx, double cy, double dx, double dy, double Angle) {
    Rotate(cx, cy, dx, dy, std::sin(Angle), std::cos(Angle));
}

// Turns the vertices counterclockwise around (cx, cy) for a positive angle and then moves them by
// (dx, dy). The radii in dZ stay valid because neither step changes size or turning sense.
void TNubItemList::Rotate(double cx, double cy, double dx, double dy, double SinValue, double CosValue) {
    for (TPointX& p : FPoly.Points()) {
        const double x = p.dX - cx, y = p.dY - cy;
        p.dX = cx + x * CosValue - y * SinValue + dx;
        p.dY = cy + x * SinValue + y * CosValue + dy;
    }
}

// Finds where the outline meets height h and keeps the largest x for d2 >= 0, the smallest for d2
// < 0. It reads the elements, so MakeNubSenkei must have run. Without a crossing it returns false
// and sets dd to 0.
bool TNubItemList::CalcDD1(double d2, double h, double& dd) const {
    bool found = false;
    double best = 0;
    auto take = [&](double x) {
        if (!found || (d2 >= 0 ? x > best : x < best))
            best = x;
        found = true;
    };
    for (const TSENKEId& e : FSen) {
        if (e.mode == 2) {
            const double r = std::fabs(e.rs);
            const double dy = h - e.ym;
            if (std::fabs(dy) > r)
                continue;
            const double dx = std::sqrt(std::max(0.0, r * r - dy * dy));
            // The full circle meets the height on both sides, but the arc may cover one, both or
            // neither of them.
            for (double x : {e.xm + dx, e.xm - dx})
                if (OnArc(e, std::atan2(dy, x - e.xm)))
                    take(x);
        } else {
            const double a = e.y1 - h, b = e.y2 - h;
            // An element lying on the height offers both ends. Taking this case first also keeps a
            // - b below from being 0.
            if (a == 0 && b == 0) {
                take(e.x1);
                take(e.x2);
            } else if (a * b <= 0) {
                // Linear interpolation: with ends at heights 100 and 300 and h = 150, a is -50 and
                // b is 150, so the crossing lies at 0.25 of the element.
                take(e.x1 + (e.x2 - e.x1) * a / (a - b));
            }
        }
    }
    dd = found ? best : 0;
    return found;
}

// Finds the outermost x of the outline on the side chosen by the sign of d2, together with its
// height. The comparison is strict, so on a vertical side the height is that of the first point
// met in outline order.
bool TNubItemList::CalcDD2(double d2, double& dd, double& hh) const {
    bool found = false;
    double bx = 0, by = 0;
    auto take = [&](double x, double y) {
        if (!found || (d2 >= 0 ? x > bx : x < bx))
            bx = x, by = y;
        found = true;
    };
    for (const TSENKEId& e : FSen) {
        take(e.x1, e.y1);
        take(e.x2, e.y2);
        if (e.mode == 2) {
            // Where the arc runs straight up.
            const double a = kPi / 2 + Sgn(e.rs) * kPi / 2;
            if (OnArc(e, a)) {
                const double r = std::fabs(e.rs);
                take(e.xm + r * std::cos(a), e.ym + r * std::sin(a));
            }
        }
    }
    dd = found ? bx : 0;
    hh = found ? by : 0;
    return found;
}

// Puts an element in front of position Index and keeps the division counts aligned with the
// elements. No vertex is added, so afterwards element i need not start at vertex i.
void TNubItemList::InsertSen(int Index, const TSENKEId& E, TNubItemAttr A1, TNubItemAttr A2) {
    TNubAttrRec a;
    a.Attr1 = A1, a.Attr2 = A2, a.DivCount = 0;
    FSen.insert(FSen.begin() + Index, E);
    FSenAttr.insert(FSenAttr.begin() + Index, a);
    FDivCount.insert(FDivCount.begin() + std::min<size_t>(Index, FDivCount.size()), 0);
}

// Adds zero-length elements wherever a half was not widened at the centre line. An outline starts
// at the lower centre point, passes the upper one and returns to the lower, so the second element
// starting with a centre mark leaves the upper centre point. Without such an element nothing is
// done.
void TNubItemList::SetDummyNubSen() {
    int a = -1, cnt = 0;
    for (int i = 0; i < NubCount(); ++i)
        if (FSenAttr[i].Attr1 == NUBKEN_CL && ++cnt == 2) {
            a = i;
            break;
        }
    if (a < 0)
        return;
    // A zero-length line has no direction of its own, so it takes over that of its neighbour at
    // the joint.
    auto zeroAt = [](double x, double y, double dir) {
        TSENKEId e = MakeLineElement(x, y, x, y);
        e.s1 = e.s2 = dir;
        return e;
    };
    auto set = [&](int i, TNubItemAttr a1, TNubItemAttr a2) {
        FSenAttr[i].Attr1 = a1;
        FSenAttr[i].Attr2 = a2;
    };
    // When Wide has acted here, element a is the flat piece and the next one starts with a
    // widening mark. Otherwise the flat piece is inserted with length 0 and the old element moves
    // to a + 1.
    if (a + 1 < NubCount() && FSenAttr[a + 1].Attr1 != NUBKEN_WP) {
        InsertSen(a, zeroAt(FSen[a].x1, FSen[a].y1, FSen[a].s1), NUBKEN_CL, NUBKEN_WP);
        set(a + 1, NUBKEN_WP, NUBKEN_NP);
    }
    // This joint comes after the one above because that insertion was at a and left a - 1 in
    // place.
    if (a >= 1 && FSenAttr[a - 1].Attr1 != NUBKEN_WP) {
        InsertSen(a, zeroAt(FSen[a - 1].x2, FSen[a - 1].y2, FSen[a - 1].s2), NUBKEN_WP, NUBKEN_CL);
        set(a - 1, NUBKEN_NP, NUBKEN_WP);
    }
    if (FSenAttr[0].Attr2 != NUBKEN_WP) {
        InsertSen(0, zeroAt(FSen[0].x1, FSen[0].y1, FSen[0].s1), NUBKEN_CL, NUBKEN_WP);
        set(1, NUBKEN_WP, NUBKEN_NP);
    }
    // Read again here, since the insertions above have raised the count.
    const int last = NubCount() - 1;
    if (FSenAttr[last].Attr1 != NUBKEN_WP) {
        InsertSen(last + 1, zeroAt(FSen[last].x2, FSen[last].y2, FSen[last].s2), NUBKEN_WP, NUBKEN_CL);
        set(last, NUBKEN_NP, NUBKEN_WP);
    }
}

// ---- TZimPolyline ----------------------------------------------------------

int TZimPolyline::GetAttr(int Idx) const {
    // The mark is stored as a double in dZ and rounded back to an integer.
    return static_cast<int>(std::lround(GetPoint(Idx).dZ));
}

// Returns the position of the nIndex-th point, counted from 0, with this mark, or -1. Marks are
// compared by their low byte; the && makes seen count matching points only.
int TZimPolyline::AttrToIdx(int nAttr, int nIndex) const {
    int seen = 0;
    for (int i = 0; i < Count(); ++i)
        if (static_cast<uint8_t>(GetAttr(i)) == static_cast<uint8_t>(nAttr) && seen++ == nIndex)
            return i;
    return -1;
}

// Collects the first three points with the mark. With fewer it returns false, but the entries
// found so far have been written.
bool TZimPolyline::AttrToIdx3(int nAttr, int (&Idx)[3]) const {
    int n = 0;
    for (int i = 0; i < Count() && n < 3; ++i)
        if (static_cast<uint8_t>(GetAttr(i)) == static_cast<uint8_t>(nAttr))
            Idx[n++] = i;
    return n == 3;
}

// The polyline counterpart of SetDummyNubSen: a centre point without a widening point beside it
// gets a copy of itself in that place, so both forms gain one entry per unwidened joint. A
// polyline with fewer than three centre points is left alone.
void TZimPolyline::SetDummyPoint() {
    int idx[3] = {-1, -1, -1};
    if (!AttrToIdx3(NUBKEN_CL, idx))
        return;
    auto isWP = [&](int i) { return i >= 0 && i < Count() && GetAttr(i) == NUBKEN_WP; };
    auto copyAt = [&](int pos, int src) {
        TPointX p = GetPoint(src);
        p.dZ = NUBKEN_WP;
        InsPoint(pos, p);
    };
    // The joints are handled from the back to the front, so that an insertion does not invalidate
    // the indices still to be used.
    if (!isWP(idx[2] - 1))
        copyAt(idx[2], idx[2]);
    if (!isWP(idx[1] + 1))
        copyAt(idx[1] + 1, idx[1]);
    if (!isWP(idx[1] - 1))
        copyAt(idx[1], idx[1]);
    if (!isWP(idx[0] + 1))
        copyAt(idx[0] + 1, idx[0]);
}

// ---- Section helpers --------------------------------------------------------

double ArcHeightAt(double x, double yTop, double R) {
    // The circle has its top at yTop on the centre line. With R = 5, yTop = 10 and x = 3 the
    // centre is at 5 and the height is 5 + 4 = 9. An x beyond the circle gives the centre height
    // instead of NaN.
    const double yc = yTop - R;
    const double q = R * R - x * x;
    if (q < 0)
        return yc;
    return yc + std::sqrt(q);
}

// Yields the upper height of the circle at xv and its half width at height yh, for a circle
// centred on x = 0. If either line misses the circle it returns false and leaves both outputs
// untouched.
bool CircleCrossXY(double xv, double yh, double yc, double R, double& yv, double& xh) {
    const double q1 = R * R - xv * xv;
    const double dy = yh - yc;
    const double q2 = R * R - dy * dy;
    if (q1 < 0 || q2 < 0)
        return false;
    yv = yc + std::sqrt(q1);
    xh = std::sqrt(q2);
    return true;
}

// Builds the roof arc from the centre line out to x and counts its divisions. The builders pass
// unwidened dimensions, so the number of roof points does not change with the side widths.
int CalcArcDivCount(double R, double x, double yTop) {
    const double y = ArcHeightAt(x, yTop, R);
    double xc = 0, yc = 0;
    CircleCenter(0, yTop, x, y, R, xc, yc);
    const TSENKEId e = MakeArcElement(0, yTop, x, y, xc, yc, R);
    const double dl = ArcDivLength(std::fabs(R));
    return dl > 0 ? CeilCount(e.len / dl) : 0;
}

// ---- TZimSection --------------------------------------------------------------

TZimSection::TZimSection() = default;

// Any lr other than 0 means the right side, and part is clamped to 1 to 3, so 0 sets part 1 and 7
// sets part 3.
void TZimSection::SetWide(int lr, int part, double v) {
    double* w[2][3] = {{&FWL1, &FWL2, &FWL3}, {&FWR1, &FWR2, &FWR3}};
    *w[lr != 0][std::clamp(part, 1, 3) - 1] = v;
}

double TZimSection::GetWide(int lr, int part) const {
    const double w[2][3] = {{FWL1, FWL2, FWL3}, {FWR1, FWR2, FWR3}};
    return w[lr != 0][std::clamp(part, 1, 3) - 1];
}

void TZimSection::SetRailD(TRailCalcMode ACalcMode, const TRailD_Rec& Rec) {
    SetCalcMode(ACalcMode);
    FWL1 = Rec.DL1;
    FWR1 = Rec.DR1;
    // The subway modes work with one width per side, so the first one is copied to the other two
    // parts.
    if (IsCalcModeSubway(ACalcMode)) {
        FWL2 = FWL3 = Rec.DL1;
        FWR2 = FWR3 = Rec.DR1;
    } else {
        FWL2 = Rec.DL2, FWR2 = Rec.DR2;
        FWL3 = Rec.DL3, FWR3 = Rec.DR3;
    }
    FIsFormL = Rec.IsFormL;
    FIsFormR = Rec.IsFormR;
    SetS(std::max(Rec.SlackL, Rec.SlackR));
    SetG(Rec.Gauge);
    if (Rec.CantType == 1) {
        SetCType(ctPropeller);
        SetCHoldCenter(false);
    } else {
        SetCType(ctNormal);
        SetCHoldCenter(Rec.CantHoldCenter);
    }
    // The sign of the cant carries the direction of tilt: RSgn 1 makes it negative, which
    // UpdateCant turns into a clockwise rotation.
    SetC(Rec.RSgn == 1 ? -Rec.Cant : Rec.Cant);
    SetH(Rec.CantH);
    FChangeFlg = true;
}

void TZimSection::SetRailD(const TZimSection& ASect) {
    SetCalcMode(ASect.FCalcMode);
    FWL1 = ASect.FWL1, FWR1 = ASect.FWR1, FWL2 = ASect.FWL2;
    FWR2 = ASect.FWR2, FWL3 = ASect.FWL3, FWR3 = ASect.FWR3;
    FIsFormL = ASect.FIsFormL, FIsFormR = ASect.FIsFormR;
    SetS(ASect.FS);
    SetG(ASect.FG);
    SetCType(ASect.FCType);
    SetC(ASect.FC);
    SetH(ASect.FH);
    FChangeFlg = true;
}

// Drops what was built but keeps widths, gauge and cant settings. It has to run before a section
// is built again, because the builders append to the vertex lists.
void TZimSection::Clear() {
    FNeedWideTro = false;
    // Counts go to 0 but the storage stays, so that a section rebuilt at
    // station after station allocates nothing once it has grown.
    for (TZimPolyline* p : {&FBasePoly, &FTopPoly, &FBtmPoly, &FTroPoly})
        p->SetCount(0);
    for (TNubItemList* l : {&FBaseNub, &FTopNub, &FBtmNub, &FTroNub})
        l->Clear();
    for (auto* v : {&FBaseNubIdx, &FTopNubIdx, &FTroNubIdx, &FBtmNubIdx})
        v->clear();
}

// Derives angle, pivot and sideways shift from the settings, and does so only when the change flag
// is set. The cant itself is overwritten with its value limited to gauge plus slack.
void TZimSection::UpdateCant() {
    if (!FChangeFlg)
        return;
    FChangeFlg = false;
    const double a = std::min(std::fabs(FC), FG + FS);
    FC = FC >= 0 ? a : -a;
    if (FC == 0) {
        FCantRad = 0, FCantSin = 0, FCantCos = 1;
    } else {
        // The cant is the rise over the base width den: 105 over a gauge of 1067 gives
        // asin(0.0984), about 5.6 degrees.
        const double den = IsCalcModeSubway(FCalcMode) ? FG + FS : FG;
        // The clamp to G + S can exceed G: the angle stops at a right angle
        // rather than turning into NaN.
        const double q = den > 0 ? std::min(1.0, std::fabs(FC) / den) : 1.0;
        FCantRad = std::asin(q);
        if (FC < 0)
            FCantRad = -FCantRad;
        FCantSin = std::sin(FCantRad);
        FCantCos = std::cos(FCantRad);
    }
    if (FCType == ctNormal) {
        // The pivot lies half the gauge plus the slack from the centre line, on the side that
        // stays down: to the left for a positive cant, to the right for a negative one.
        FCx = FG / 2 + FS;
        // Turning about that pivot pulls the track centre sideways by p - p cos for pivot distance
        // p. When the centre is to be held, this shift pushes it back to x = 0.
        FCMvX = FCHoldCenter ? -(FCx - FCx * FCantCos) : 0.0;
        if (FC > 0) {
            FCx = -FCx;
            FCMvX = -FCMvX;
        }
    } else {
        FCx = 0;
        FCMvX = 0;
    }
}

// Empties and hands out the shared work lists. Lists 0 to 3 take the halves and bands as built, 4
// and 5 the mirrored left ones. The next builder wipes them, so a builder must merge its result
// before it returns.
TNubItemList* TZimSection::Work() {
    for (TNubItemList& l : FWork)
        l.Clear();
    return FWork;
}

// Appends the right half, running up to the upper centre point, and then the left half, running
// down from it, and finally tilts the whole target by the cant. UpdateCant must have run before.
void TZimSection::MergeHalves(TNubItemList& Target, const TNubItemList& Left, const TNubItemList& Right) {
    Target.AddPoints(Right, 0, Right.Count() - 1);
    // Both halves contain the upper centre point and the left copy is skipped. The radius of the
    // arc leaving it would be lost with it, so it moves to the last point of the right half.
    if (Left.Count() > 0 && Left.R(0) != 0 && Target.Count() > 0) {
        Target.SetR(Target.Count() - 1, Left.R(0));
        Target.SetDivCount(Target.Count() - 1, Left.GetDivCount(0));
    }
    Target.AddPoints(Left, 1, Left.Count() - 1);
    if (std::fabs(FC) > 0)
        Target.Rotate(FCx, 0, FCMvX, FH, FCantSin, FCantCos);
}

void TZimSection::CalcCantXY(double x, double y, double& ax, double& ay) {
    // Brings the angle up to date first, so this works without a preceding MakeSection.
    UpdateCant();
    if (std::fabs(FC) == 0) {
        ax = x, ay = y + FH;
        return;
    }
    const double dx = x - FCx;
    ax = FCx + dx * FCantCos - y * FCantSin;
    ay = dx * FCantSin + y * FCantCos + FH;
}

namespace {

// Base, top and Hosei dimensions are read without their sign, so -1500 and 1500 give the same
// outline; trolley dimensions keep theirs.
struct Dims {
    const TZimLimData& L;
    double B(int i) const { return std::fabs(static_cast<double>(L.GetBase_Dim(i))); }
    double T(int i) const { return std::fabs(static_cast<double>(L.GetTop_Dim(i))); }
    double H(int lr, int i) const { return std::fabs(static_cast<double>(L.GetHose_Dim(lr, i))); }
    double Tr(int i) const { return static_cast<double>(L.GetTrolley_Dim(i)); }
};

} // namespace

// Polylines are emptied here but the vertex lists are not, so Clear has to run before a second
// build. The rail type selects the builders: types 0 and 1 get base, top and trolley outlines, the
// others have no top or trolley.
void TZimSection::MakeSection(const TZimLimData& ALimData) {
    for (TZimPolyline* p : {&FBasePoly, &FTopPoly, &FBtmPoly, &FTroPoly})
        p->SetCount(0);
    UpdateCant();
    switch (ALimData.RailType()) {
    case 0:
        MakeBaseDC(ALimData);
        MakeTopDC(ALimData);
        MakeTrolleyDC(ALimData);
        break;
    case 1:
        MakeBaseAC(ALimData);
        MakeTopAC(ALimData);
        MakeTrolleyAC(ALimData);
        break;
    case 2:
        MakeBaseSS(ALimData);
        break;
    case 3:
        MakeBaseG(ALimData);
        break;
    case 4:
        MakeBaseM(ALimData);
        break;
    case 5:
    case 6:
        MakeBaseH(ALimData);
        break;
    default:
        throw EKelError(kMakeSectionRailTypeError);
    }
    const std::pair<TNubItemList*, TZimPolyline*> pairs[] = {
        {&FBaseNub, &FBasePoly}, {&FTopNub, &FTopPoly}, {&FBtmNub, &FBtmPoly}, {&FTroNub, &FTroPoly}};
    for (auto [nub, poly] : pairs) {
        poly->SetCount(0);
        // Lists the rail type does not fill leave their polyline empty.
        if (nub->Count() > 0) {
            nub->MakeNubSenkei();
            nub->GetPolyline(*poly);
        }
    }
}

// Widens and merges a base outline whose lower part, vertices 0 to 3 of a half, uses width 3 and
// the rest width 1. Mirroring reverses the order, so on the left the lower part is at the end:
// with Last = 10 it covers 7 to 10 and the rest 0 to 6.
void TZimSection::JoinWidenedHalves(TNubItemList* W, int Last, int LeftOuterFrom, int LeftInnerTo) {
    TNubItemList &right = W[1], &left = W[4], &bandL = W[5];
    MirrorHalf(W[0], left);
    MirrorHalf(W[2], bandL);
    // The upper range comes first: it adds its centre point at the end, which leaves indices 0 to
    // 3 as they are. The other order would shift the range by one whenever the lower part is
    // widened.
    right.Wide(FWR1, 4, Last, false, true);
    right.Wide(FWR3, 0, 3, true, false);
    left.Wide(-FWL3, LeftOuterFrom, Last, false, true);
    left.Wide(-FWL1, 0, LeftInnerTo, true, false);
    // The bands share their corners with the lower part of the outline and need the same width to
    // stay flush with it.
    W[3].Wide(FWR3);
    bandL.Wide(-FWL3);
    MergeHalves(FBaseNub, left, right);
    MergeHalves(FBtmNub, bandL, W[3]);
}

// A half runs from the lower centre point outward, up the side and along the roof arc to the upper
// centre point. Both sides are built in right-hand orientation, index 0 with the left side's
// values, and mirrored later.
void TZimSection::MakeBaseDC(const TZimLimData& AL) {
    const Dims d{AL};
    const double D = CalcArcDivCount(d.B(0), d.B(1) / 2, d.B(4));
    TNubItemList* w = Work();
    TNubItemList *half = w, *band = w + 2;
    for (int lr = 0; lr < 2; ++lr) {
        const bool form = lr ? FIsFormR : FIsFormL;
        auto H = [&](int i) { return d.H(lr, i); };
        // With the side's form flag set, its H dimensions replace the general ones. They are
        // distances from the centre line, so unlike the B widths they are not halved.
        const double x1 = form ? H(1) : d.B(3) / 2, x3 = form ? H(0) : d.B(2) / 2;
        const double y0 = form ? H(2) : d.B(5), y6 = form ? H(3) : d.B(6);
        const double xR = form ? d.B(1) / 2 - H(8) : d.B(1) / 2;
        // The side ends where it meets the roof circle, so a side moved inward by H(8) becomes
        // higher.
        const double hR = ArcHeightAt(xR, d.B(4), d.B(0));
        const double x4 = d.B(1) / 2 - H(4), x6 = d.B(1) / 2 - H(6);
        const double y1 = y0 + H(5), y2 = y0 + H(5) + H(7);
        const bool s45 = form && H(4) != 0 && H(5) != 0;
        const bool s67 = form && H(6) != 0 && H(7) != 0;
        TNubItemList& h = half[lr];
        h.AddPoint(0, d.B(7), 0, 0, NUBKEN_CL);
        h.AddPoint(x1, d.B(7), 0, 0, NUBKEN_NP);
        h.AddPoint(x3, y6, 0, 0, NUBKEN_NP);
        h.AddPoint(x3, y0, 0, 0, NUBKEN_NP);
        // Each of the four branches adds five vertices, which makes a half 11 vertices long
        // whatever steps it has. The index ranges given to JoinWidenedHalves at the end depend on
        // that.
        if (s45 && s67) {
            h.AddPoint(x4, y0, 0, 0, NUBKEN_NP);
            h.AddPoint(x4, y1, 0, 0, NUBKEN_NP);
            h.AddPoint(x6, y1, 0, 0, NUBKEN_NP);
            h.AddPoint(x6, y2, 0, 0, NUBKEN_NP);
            h.AddPoint(xR, y2, 0, 0, NUBKEN_HBTM_R);
        } else if (s45) {
            h.AddPoint(x4, y0, 0, 0, NUBKEN_NP);
            h.AddPoint(x4, y1, 0, 0, NUBKEN_NP);
            h.AddPoint((x4 + xR) / 2, y1, 0, 0, NUBKEN_NP);
            h.AddPoint(xR, y2, 0, 0, NUBKEN_HBTM_R);
            h.AddPoint(xR, (y2 + hR) / 2, 0, 0, NUBKEN_NP);
        } else if (s67) {
            h.AddPoint(x6, y0, 0, 0, NUBKEN_NP);
            h.AddPoint(x6, y2, 0, 0, NUBKEN_NP);
            h.AddPoint((x6 + xR) / 2, y2, 0, 0, NUBKEN_NP);
            h.AddPoint(xR, y2, 0, 0, NUBKEN_HBTM_R);
            h.AddPoint(xR, (y2 + hR) / 2, 0, 0, NUBKEN_NP);
        } else {
            // Filler vertices at thirds of the edges bring a plain side to the same count: between
            // 100 and 400 they lie at 200 and 300.
            h.AddPoint(x3 + (xR - x3) / 3, y0, 0, 0, NUBKEN_NP);
            h.AddPoint(x3 + 2 * (xR - x3) / 3, y0, 0, 0, NUBKEN_NP);
            h.AddPoint(xR, y0, 0, 0, NUBKEN_HBTM_R);
            h.AddPoint(xR, y0 + (hR - y0) / 3, 0, 0, NUBKEN_NP);
            h.AddPoint(xR, y0 + 2 * (hR - y0) / 3, 0, 0, NUBKEN_NP);
        }
        // The negative radius makes the arc to the upper centre point run counterclockwise,
        // bulging outward.
        h.AddPoint(xR, hR, -d.B(0), static_cast<int>(D), NUBKEN_HTOP_R);
        h.AddPoint(0, d.B(4), 0, 0, NUBKEN_CL);
        TNubItemList& b = band[lr];
        b.AddPoint(0, y6, 0, 0, NUBKEN_CL);
        b.AddPoint(x3, y6, 0, 0, NUBKEN_HBTM_BR);
        b.AddPoint(x3, y0, 0, 0, NUBKEN_HTOP_BR);
        b.AddPoint(0, y0, 0, 0, NUBKEN_CL);
    }
    JoinWidenedHalves(w, 10, 7, 6);
}

// As in MakeBaseDC but without steps at the side. A half has 7 vertices, so the mirrored lower
// part covers 3 to 6 and the rest 0 to 2.
void TZimSection::MakeBaseAC(const TZimLimData& AL) {
    const Dims d{AL};
    const int D = CalcArcDivCount(d.B(0), d.B(1) / 2, d.B(4));
    const double h = ArcHeightAt(d.B(1) / 2, d.B(4), d.B(0));
    TNubItemList* w = Work();
    TNubItemList *half = w, *band = w + 2;
    for (int lr = 0; lr < 2; ++lr) {
        const bool form = lr ? FIsFormR : FIsFormL;
        const double x1 = form ? d.H(lr, 1) : d.B(3) / 2, x2 = form ? d.H(lr, 0) : d.B(2) / 2;
        const double y5 = form ? d.H(lr, 2) : d.B(5), y6 = form ? d.H(lr, 3) : d.B(6);
        TNubItemList& s = half[lr];
        s.AddPoint(0, d.B(7), 0, 0, NUBKEN_CL);
        s.AddPoint(x1, d.B(7), 0, 0, NUBKEN_NP);
        s.AddPoint(x2, y6, 0, 0, NUBKEN_NP);
        s.AddPoint(x2, y5, 0, 0, NUBKEN_NP);
        s.AddPoint(d.B(1) / 2, y5, 0, 0, NUBKEN_HBTM_R);
        s.AddPoint(d.B(1) / 2, h, -d.B(0), D, NUBKEN_HTOP_R);
        s.AddPoint(0, d.B(4), 0, 0, NUBKEN_CL);
        TNubItemList& b = band[lr];
        b.AddPoint(0, y6, 0, 0, NUBKEN_NP);
        b.AddPoint(x2, y6, 0, 0, NUBKEN_HBTM_BR);
        b.AddPoint(x2, y5, 0, 0, NUBKEN_HTOP_BR);
        b.AddPoint(0, y5, 0, 0, NUBKEN_NP);
    }
    JoinWidenedHalves(w, 6, 3, 2);
}

// Outline of straight edges alone, without a band. No widening is applied, so the side widths have
// no effect on this type.
void TZimSection::MakeBaseSS(const TZimLimData& AL) {
    const Dims d{AL};
    std::vector<std::pair<double, double>> up;
    double yT = 0;
    // Picks the points above the body for the top type, from the outside in, with yT as the height
    // on the centre line. A type outside 0 to 4 adds no outline.
    switch (AL.Top_Type()) {
    case 0:
        up = {{d.B(0) / 2, d.T(2)}, {d.T(0) / 2, d.T(1)}};
        yT = d.T(1);
        break;
    case 1:
    case 2:
        up = {{d.T(2) / 2, d.B(4)}, {d.T(2) / 2, d.T(5)}, {d.T(1) / 2, d.T(4)}, {d.T(0) / 2, d.T(3)}};
        yT = d.T(3);
        break;
    case 3:
        up = {{d.T(1) / 2, d.B(4)}, {d.T(1) / 2, d.T(3)}, {d.T(0) / 2, d.T(2)}};
        yT = d.T(2);
        break;
    case 4:
        up = {{d.T(0) / 2, d.B(4)}, {d.T(0) / 2, d.T(1)}};
        yT = d.T(1);
        break;
    default:
        return;
    }
    TNubItemList* w = Work();
    TNubItemList* half = w;
    for (int lr = 0; lr < 2; ++lr) {
        const bool form = lr ? FIsFormR : FIsFormL;
        TNubItemList& s = half[lr];
        s.AddPoint(0, d.B(8), 0, 0, NUBKEN_CL);
        s.AddPoint(d.B(3) / 2, d.B(8), 0, 0, NUBKEN_NP);
        s.AddPoint(d.B(2) / 2, d.B(7), 0, 0, NUBKEN_NP);
        // Four extra vertices replace part of the side at half width B2 / 2 by a section at H(0)
        // between heights H(2) and H(1), so here the vertex count depends on the form flag.
        if (form) {
            s.AddPoint(d.B(2) / 2, d.H(lr, 2), 0, 0, NUBKEN_NP);
            s.AddPoint(d.H(lr, 0), d.H(lr, 2), 0, 0, NUBKEN_NP);
            s.AddPoint(d.H(lr, 0), d.H(lr, 1), 0, 0, NUBKEN_NP);
            s.AddPoint(d.B(2) / 2, d.H(lr, 1), 0, 0, NUBKEN_NP);
        }
        s.AddPoint(d.B(2) / 2, d.B(6), 0, 0, NUBKEN_NP);
        s.AddPoint(d.B(1) / 2, d.B(6), 0, 0, NUBKEN_NP);
        s.AddPoint(d.B(1) / 2, d.B(5), 0, 0, NUBKEN_NP);
        s.AddPoint(d.B(0) / 2, d.B(4), 0, 0, NUBKEN_NP);
        for (auto [x, y] : up)
            s.AddPoint(x, y, 0, 0, NUBKEN_NP);
        s.AddPoint(0, yT, 0, 0, NUBKEN_CL);
    }
    TNubItemList& left = w[4];
    MirrorHalf(half[0], left);
    MergeHalves(FBaseNub, left, half[1]);
}

// Both sides have the same dimensions and the form flags are not used, so one half serves for
// both.
void TZimSection::MakeBaseG(const TZimLimData& AL) {
    const Dims d{AL};
    TNubItemList* w = Work();
    TNubItemList &s = w[0], &b = w[1], &left = w[4], &bandL = w[5];
    s.AddPoint(0, d.B(11), 0, 0, NUBKEN_CL);
    s.AddPoint(d.B(5) / 2, d.B(11), 0, 0, NUBKEN_LN);
    s.AddPoint(d.B(4) / 2, d.B(11), 0, 0, NUBKEN_NP);
    s.AddPoint(d.B(4) / 2, d.B(10), 0, 0, NUBKEN_NP);
    s.AddPoint(d.B(3) / 2, d.B(10), 0, 0, NUBKEN_LN);
    s.AddPoint(d.B(3) / 2, d.B(9), 0, 0, NUBKEN_NP);
    s.AddPoint(d.B(2) / 2, d.B(9), 0, 0, NUBKEN_HBTM_R);
    s.AddPoint(d.B(2) / 2, d.B(8), 0, 0, NUBKEN_HTOP_R);
    s.AddPoint(d.B(1) / 2, d.B(7), 0, 0, NUBKEN_NP);
    s.AddPoint(d.B(0) / 2, d.B(6), 0, 0, NUBKEN_NP);
    s.AddPoint(0, d.B(6), 0, 0, NUBKEN_CL);
    b.AddPoint(0, d.B(10), 0, 0, NUBKEN_CL);
    b.AddPoint(d.B(3) / 2, d.B(10), 0, 0, NUBKEN_HBTM_BR);
    b.AddPoint(d.B(3) / 2, d.B(9), 0, 0, NUBKEN_HTOP_BR);
    b.AddPoint(0, d.B(9), 0, 0, NUBKEN_CL);
    // The mirror images must be taken before Wide, which changes the half in place; otherwise the
    // left side would contain the right side's width.
    MirrorHalf(s, left);
    MirrorHalf(b, bandL);
    s.Wide(FWR1);
    left.Wide(-FWL1);
    b.Wide(FWR1);
    bandL.Wide(-FWL1);
    MergeHalves(FBaseNub, left, s);
    MergeHalves(FBtmNub, bandL, b);
}

void TZimSection::MakeBaseM(const TZimLimData& AL) {
    const Dims d{AL};
    // The x at height B9 of the sloped side through (B4/2, B10), (B2/2, B8).
    const double dy = d.B(8) - d.B(10);
    // With (1000, 100) and (1200, 500) as the ends of the slope, height 300 gives 1000 + 200 * 200
    // / 400 = 1100. Equal end heights fall back to B4 / 2 to avoid dividing by 0.
    const double I = dy != 0 ? d.B(4) / 2 + (d.B(9) - d.B(10)) * (d.B(2) / 2 - d.B(4) / 2) / dy : d.B(4) / 2;
    TNubItemList* w = Work();
    TNubItemList *half = w, *band = w + 2;
    for (int lr = 0; lr < 2; ++lr) {
        const bool form = (lr ? FIsFormR : FIsFormL) && d.H(lr, 0) != 0 && d.H(lr, 1) != 0;
        TNubItemList& s = half[lr];
        s.AddPoint(0, d.B(10), 0, 0, NUBKEN_CL);
        s.AddPoint(d.B(4) / 2, d.B(10), 0, 0, NUBKEN_LN);
        s.AddPoint(d.B(3) / 2, d.B(10), 0, 0, NUBKEN_NP);
        s.AddPoint(d.B(3) / 2, d.B(9), 0, 0, NUBKEN_NP);
        s.AddPoint(I, d.B(9), 0, 0, NUBKEN_LN);
        s.AddPoint(d.B(2) / 2, d.B(8), 0, 0, NUBKEN_NP);
        s.AddPoint(d.B(2) / 2, d.B(7), 0, 0, NUBKEN_NP);
        // The step and the plain side both take three vertices, so the length of a half does not
        // depend on the flag.
        if (form) {
            s.AddPoint(d.B(1) / 2 - d.H(lr, 0), d.B(7), 0, 0, NUBKEN_NP);
            s.AddPoint(d.B(1) / 2 - d.H(lr, 0), d.B(7) + d.H(lr, 1), 0, 0, NUBKEN_NP);
            s.AddPoint(d.B(1) / 2, d.B(7) + d.H(lr, 1), 0, 0, NUBKEN_HBTM_R);
        } else {
            s.AddPoint((d.B(2) / 2 + d.B(1) / 2) / 2, d.B(7), 0, 0, NUBKEN_NP);
            s.AddPoint(d.B(1) / 2, d.B(7), 0, 0, NUBKEN_HBTM_R);
            s.AddPoint(d.B(1) / 2, (d.B(6) + d.B(7)) / 2, 0, 0, NUBKEN_NP);
        }
        s.AddPoint(d.B(1) / 2, d.B(6), 0, 0, NUBKEN_HTOP_R);
        s.AddPoint(d.B(0) / 2, d.B(5), 0, 0, NUBKEN_NP);
        s.AddPoint(0, d.B(5), 0, 0, NUBKEN_CL);
        TNubItemList& b = band[lr];
        b.AddPoint(0, d.B(8), 0, 0, NUBKEN_CL);
        b.AddPoint(d.B(2) / 2, d.B(8), 0, 0, NUBKEN_HBTM_BR);
        b.AddPoint(d.B(2) / 2, d.B(7), 0, 0, NUBKEN_HTOP_BR);
        b.AddPoint(0, d.B(7), 0, 0, NUBKEN_CL);
    }
    TNubItemList &left = w[4], &bandL = w[5];
    MirrorHalf(half[0], left);
    MirrorHalf(band[0], bandL);
    half[1].Wide(FWR1);
    left.Wide(-FWL1);
    band[1].Wide(FWR1);
    bandL.Wide(-FWL1);
    MergeHalves(FBaseNub, left, half[1]);
    MergeHalves(FBtmNub, bandL, band[1]);
}

// Serves rail types 5 and 6. The form flag swaps in the side's own widths and heights, while the
// step also needs both its width H(4) and its height H(5) to be other than 0. The whole half moves
// by width 1.
void TZimSection::MakeBaseH(const TZimLimData& AL) {
    const Dims d{AL};
    TNubItemList* w = Work();
    TNubItemList *half = w, *band = w + 2;
    for (int lr = 0; lr < 2; ++lr) {
        const bool form = lr ? FIsFormR : FIsFormL;
        const double x3 = form ? d.H(lr, 0) : d.B(3) / 2, x4 = form ? d.H(lr, 1) : d.B(4) / 2;
        const double y9 = form ? d.H(lr, 2) : d.B(9), y10 = form ? d.H(lr, 3) : d.B(10);
        const bool step = form && d.H(lr, 4) != 0 && d.H(lr, 5) != 0;
        TNubItemList& s = half[lr];
        s.AddPoint(0, d.B(11), 0, 0, NUBKEN_CL);
        s.AddPoint(x4, d.B(11), 0, 0, NUBKEN_NP);
        s.AddPoint(x3, y10, 0, 0, NUBKEN_NP);
        s.AddPoint(x3, y9, 0, 0, NUBKEN_NP);
        if (step) {
            s.AddPoint(d.B(2) / 2 - d.H(lr, 4), y9, 0, 0, NUBKEN_NP);
            s.AddPoint(d.B(2) / 2 - d.H(lr, 4), y9 + d.H(lr, 5), 0, 0, NUBKEN_NP);
            s.AddPoint(d.B(2) / 2, y9 + d.H(lr, 5), 0, 0, NUBKEN_HBTM_R);
        } else {
            // Midpoints on the bottom edge and on the side stand in for the step vertices and keep
            // the count equal.
            s.AddPoint((d.B(2) / 2 + x3) / 2, y9, 0, 0, NUBKEN_NP);
            s.AddPoint(d.B(2) / 2, y9, 0, 0, NUBKEN_HBTM_R);
            s.AddPoint(d.B(2) / 2, (d.B(8) + y9) / 2, 0, 0, NUBKEN_NP);
        }
        s.AddPoint(d.B(2) / 2, d.B(8), 0, 0, NUBKEN_HTOP_R);
        s.AddPoint(d.B(1) / 2, d.B(7), 0, 0, NUBKEN_NP);
        s.AddPoint(d.B(1) / 2, d.B(6), 0, 0, NUBKEN_NP);
        s.AddPoint(d.B(0) / 2, d.B(5), 0, 0, NUBKEN_NP);
        s.AddPoint(0, d.B(5), 0, 0, NUBKEN_CL);
        TNubItemList& b = band[lr];
        b.AddPoint(0, y10, 0, 0, NUBKEN_CL);
        b.AddPoint(x3, y10, 0, 0, NUBKEN_HBTM_BR);
        b.AddPoint(x3, y9, 0, 0, NUBKEN_HTOP_BR);
        b.AddPoint(0, y9, 0, 0, NUBKEN_CL);
    }
    TNubItemList &left = w[4], &bandL = w[5];
    MirrorHalf(half[0], left);
    MirrorHalf(band[0], bandL);
    half[1].Wide(FWR1);
    left.Wide(-FWL1);
    band[1].Wide(FWR1);
    bandL.Wide(-FWL1);
    MergeHalves(FBaseNub, left, half[1]);
    MergeHalves(FBtmNub, bandL, band[1]);
}

void TZimSection::MakeTopDC(const TZimLimData& AL) {
    const Dims d{AL};
    double yv = 0, xc = 0;
    // yv is the height where the upper circle meets the side, xc its half width at the flat top
    // T(2). If the circle reaches neither, there is no top outline.
    if (!CircleCrossXY(d.T(1) / 2, d.T(2), d.T(3), d.T(0), yv, xc))
        return;
    const int D1 = CalcArcDivCount(d.B(0), d.T(1) / 2, d.B(4));
    TNubItemList* w = Work();
    TNubItemList* half = w;
    const double fw2[2] = {FWL2, FWR2}, fw1[2] = {FWL1, FWR1};
    for (int lr = 0; lr < 2; ++lr) {
        TNubItemList& s = half[lr];
        // The outline starts along the roof of the base, so this arc runs outward and clockwise
        // and has a positive radius.
        s.AddPoint(0, d.B(4), d.B(0), D1, NUBKEN_CL);
        // The side will move by width 2 but the roof circle by width 1, so the height is taken at
        // the difference. With a half width of 1000 and widths 60 and 40, the side ends at 1060,
        // which is 1020 from the moved circle centre.
        s.AddPoint(d.T(1) / 2, ArcHeightAt(d.T(1) / 2 + fw2[lr] - fw1[lr], d.B(4), d.B(0)), 0, 0, NUBKEN_NP);
        s.AddPoint(d.T(1) / 2, yv, -d.T(0), 0, NUBKEN_NP);
        s.AddPoint(xc, d.T(2), 0, 0, NUBKEN_NP);
        s.AddPoint(0, d.T(2), 0, 0, NUBKEN_CL);
    }
    TNubItemList& left = w[4];
    MirrorHalf(half[0], left);
    TNubItemList& right = half[1];
    // Vertex 0 lies on the base roof and moves with width 1, the others with width 2. The higher
    // range again comes first, because the second call inserts at the front.
    right.Wide(FWR2, 1, 4, false, true);
    right.Wide(FWR1, 0, 0, true, false);
    left.Wide(-FWL1, 4, 4, false, true);
    left.Wide(-FWL2, 0, 3, true, false);
    MergeHalves(FTopNub, left, right);
}

// Differs from MakeTopDC in that the upper arc runs right up to the centre line at T(2) with no
// flat piece, which leaves 4 vertices per half.
void TZimSection::MakeTopAC(const TZimLimData& AL) {
    const Dims d{AL};
    const int D1 = CalcArcDivCount(d.B(0), d.T(1) / 2, d.B(4));
    TNubItemList* w = Work();
    TNubItemList* half = w;
    const double fw2[2] = {FWL2, FWR2}, fw1[2] = {FWL1, FWR1};
    for (int lr = 0; lr < 2; ++lr) {
        TNubItemList& s = half[lr];
        s.AddPoint(0, d.B(4), d.B(0), D1, NUBKEN_CL);
        s.AddPoint(d.T(1) / 2, ArcHeightAt(d.T(1) / 2 + fw2[lr] - fw1[lr], d.B(4), d.B(0)), 0, 0, NUBKEN_NP);
        s.AddPoint(d.T(1) / 2, ArcHeightAt(d.T(1) / 2, d.T(2), d.T(0)), -d.T(0), 0, NUBKEN_NP);
        s.AddPoint(0, d.T(2), 0, 0, NUBKEN_CL);
    }
    TNubItemList& left = w[4];
    MirrorHalf(half[0], left);
    TNubItemList& right = half[1];
    right.Wide(FWR2, 1, 3, false, true);
    right.Wide(FWR1, 0, 0, true, false);
    left.Wide(-FWL1, 3, 3, false, true);
    left.Wide(-FWL2, 0, 2, true, false);
    MergeHalves(FTopNub, left, right);
}

// A plain box from Tr(1) up to T(2) that is not widened; the cleared flag makes SetDummyPoint
// leave its centre joints alone.
void TZimSection::MakeTrolleyDC(const TZimLimData& AL) {
    const Dims d{AL};
    FNeedWideTro = false;
    TNubItemList* w = Work();
    TNubItemList &right = w[0], &left = w[4];
    right.AddPoint(0, d.Tr(1), 0, 0, NUBKEN_CL);
    right.AddPoint(d.Tr(0) / 2, d.Tr(1), 0, 0, NUBKEN_HBTM_R);
    right.AddPoint(d.Tr(0) / 2, d.T(2), 0, 0, NUBKEN_HTOP_R);
    right.AddPoint(0, d.T(2), 0, 0, NUBKEN_CL);
    MirrorHalf(right, left);
    MergeHalves(FTroNub, left, right);
}

// The total width stays Tr(0) whatever the side widths are; widening only moves the arcs apart.
// With half = 500 and a width of 60, the edge is built at 440 and shifted by 60, back to 500.
void TZimSection::MakeTrolleyAC(const TZimLimData& AL) {
    const Dims d{AL};
    FNeedWideTro = true;
    const double half = d.Tr(0) / 2;
    const int D2 = CalcArcDivCount(d.T(0), half, d.T(2));
    TNubItemList* w = Work();
    TNubItemList* side = w;
    double shift[2] = {0, 0};
    const double W[2] = {FWL2, FWR2};
    for (int lr = 0; lr < 2; ++lr) {
        // A width that would use up the whole half leaves no room for the arc. The half is then
        // built 1 wide with a straight top and shifted by half - 1, so its edge still ends at
        // half.
        const bool flat = W[lr] >= half;
        const double w = flat ? 1.0 : half - W[lr];
        shift[lr] = flat ? half - 1 : W[lr];
        TNubItemList& s = side[lr];
        s.AddPoint(0, d.Tr(1), 0, 0, NUBKEN_CL);
        s.AddPoint(w, d.Tr(1), 0, 0, NUBKEN_HBTM_R);
        if (flat)
            s.AddPoint(w, d.T(2), 0, D2, NUBKEN_HTOP_R);
        else
            s.AddPoint(w, ArcHeightAt(w, d.T(2), d.T(0)), -d.T(0), D2, NUBKEN_HTOP_R);
        s.AddPoint(0, d.T(2), 0, 0, NUBKEN_CL);
    }
    TNubItemList& left = w[4];
    MirrorHalf(side[0], left);
    side[1].Wide(shift[1]);
    left.Wide(-shift[0]);
    MergeHalves(FTroNub, left, side[1]);
}

// Runs after MakeSection, as it needs polylines, elements and the division counts GetPolyline
// wrote back. Polylines and elements are completed together, since the index tables below assume
// that they match.
void TZimSection::SetDummyPoint() {
    FBasePoly.SetDummyPoint();
    FTopPoly.SetDummyPoint();
    if (FNeedWideTro)
        FTroPoly.SetDummyPoint();
    FBaseNub.SetDummyNubSen();
    FTopNub.SetDummyNubSen();
    if (FNeedWideTro)
        FTroNub.SetDummyNubSen();
    const std::pair<TNubItemList*, std::vector<int32_t>*> tables[] = {
        {&FBaseNub, &FBaseNubIdx}, {&FTopNub, &FTopNubIdx}, {&FTroNub, &FTroNubIdx}};
    for (auto [nub, idx] : tables) {
        // Entry i is the polyline index where element i starts, and the last entry that of the
        // final point. An element takes its division count plus 1 points, so counts 0, 0 and 9
        // give 0, 1, 2 and 12.
        idx->assign(nub->NubCount() + 1, 0);
        for (int i = 0; i < nub->NubCount(); ++i)
            (*idx)[i + 1] = (*idx)[i] + nub->GetNubAttr(i)->DivCount + 1;
    }
}

// Takes whichever of the base and top outlines reaches further from the centre line; an outline
// without a crossing reports 0 and so cannot displace a real value.
bool TZimSection::CalcDD1(double d2, double h, double& dd) const {
    double a = 0, b = 0;
    const bool fa = FBaseNub.CalcDD1(d2, h, a);
    const bool fb = FTopNub.CalcDD1(d2, h, b);
    dd = std::fabs(b) > std::fabs(a) ? b : a;
    return fa || fb;
}

bool TZimSection::CalcDD2(double d2, double& dd, double& hh) const {
    double a = 0, ah = 0, b = 0, bh = 0;
    const bool fa = FBaseNub.CalcDD2(d2, a, ah);
    const bool fb = FTopNub.CalcDD2(d2, b, bh);
    if (std::fabs(b) > std::fabs(a))
        dd = b, hh = bh;
    else
        dd = a, hh = ah;
    return fa || fb;
}

// The section's x axis is laid at right angles to direction cs, along (sin cs, -cos cs). At cs = 0
// a positive x therefore goes towards negative y.
void TZimSection::InitConvParam3D(double cx, double cy, double cz, double cs, TZimConvParam3D& Param) {
    Param = TZimConvParam3D{};
    Param.cx = cx, Param.cy = cy, Param.cz = cz;
    Param.sinsg = std::sin(cs);
    Param.cossg = std::cos(cs);
    auto unit = [](double& x, double& y) {
        const double l = std::hypot(x, y);
        if (l > 0)
            x /= l, y /= l;
    };
    // (dx, dy) points against direction cs, and (ux, uy) along the section's x axis.
    Param.Housen.dx = -Param.cossg, Param.Housen.dy = -Param.sinsg;
    Param.Housen.ux = Param.sinsg, Param.Housen.uy = -Param.cossg;
    unit(Param.Housen.dx, Param.Housen.dy);
    unit(Param.Housen.ux, Param.Housen.uy);
}

// Converts mm to metres, so x = 1500 at cs = 0 lands 1.5 below cy. The height takes the place of
// the mark in dZ; marks must be read from the 2D polyline, whose points have the same indices. The
// target is emptied first and must not be the source.
void TZimSection::Polyline2Dto3D(const TMakePolyline& APoly2D, const TZimConvParam3D& P,
                                 TMakePolyline& APoly3D) {
    APoly3D.Clear();
    for (const TPointX& p : APoly2D.Points()) {
        const double x = p.dX / 1000;
        APoly3D.AddPoint(P.cx + x * P.sinsg, P.cy - x * P.cossg, P.cz + p.dY / 1000);
    }
}

void TZimSection::Get3DPolyline(TMakePolyline& ABasePoly, TMakePolyline& ATopPoly, THousen& AHousen,
                                double cx, double cy, double cz, double cs) {
    TZimConvParam3D p;
    InitConvParam3D(cx, cy, cz, cs, p);
    AHousen = p.Housen;
    Polyline2Dto3D(FBasePoly, p, ABasePoly);
    Polyline2Dto3D(FTopPoly, p, ATopPoly);
}

void TZimSection::Get3DPolyline(TMakePolyline& ABasePoly, TMakePolyline& ATopPoly, TMakePolyline& ATroPoly,
                                THousen& AHousen, double cx, double cy, double cz, double cs) {
    Get3DPolyline(ABasePoly, ATopPoly, AHousen, cx, cy, cz, cs);
    TZimConvParam3D p;
    InitConvParam3D(cx, cy, cz, cs, p);
    Polyline2Dto3D(FTroPoly, p, ATroPoly);
}

// ---- TZimSectList ----------------------------------------------------------------

TZimSection& TZimSectList::GetItem(int nIndex) {
    if (nIndex < 0 || nIndex >= Count())
        throw ERangeError("TZimSectList.GetItem: index out of range");
    return *FList[nIndex];
}

// Sections are held by pointer, so references to existing ones stay valid while the list grows.
int TZimSectList::Add() {
    FList.push_back(std::make_unique<TZimSection>());
    return Count() - 1;
}

void TZimSectList::Delete(int nIndex) {
    if (nIndex < 0 || nIndex >= Count())
        throw ERangeError("TZimSectList.Delete: index out of range");
    FList.erase(FList.begin() + nIndex);
}

// Shrinks and grows at the end, leaving the remaining sections untouched; a negative count empties
// the list.
void TZimSectList::SetCount(int n) {
    n = std::max(n, 0);
    while (Count() > n)
        FList.pop_back();
    while (Count() < n)
        Add();
}

// ---- THousen -----------------------------------------------------------------------

void THousen::SetFromDirectionAngle(double ss) {
    *this = THousen{};
    // Here ss runs clockwise from the y axis, and (dx, dy) points against it. For ss = 0 the angle
    // is 270 degrees, giving (0, -1), and (ux, uy), a quarter turn further, is (1, 0).
    const double a = 3 * kPi / 2 - ss;
    dx = std::cos(a), dy = std::sin(a);
    ux = std::cos(a + kPi / 2), uy = std::sin(a + kPi / 2);
}

} // namespace kel
