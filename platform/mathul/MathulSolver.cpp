// Fixed-element solvers. Every solver reduces its window to one unknown
// position on the first fixed element (backward forms are solved on the
// reversed window), brackets the roots of one scalar condition, refines them
// with Brent's method and builds the element chain of the best solution.
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "platform/mathul/Mathul.h"
#include "platform/mathul/internal/Curve.h"
#include "platform/mathul/internal/Roots.h"
#include "platform/sys/CBoundary.h"

using namespace kel;
using namespace kel::mathul;

namespace {

constexpr double kParTol = 1e-9;

template <class T> void Put(T* p, T v) {
    if (p)
        *p = v;
}

// A position on a line or circle with its tangent direction.
struct Pose {
    Vec p;
    double th = 0;
};

inline Vec Rot(double th, Vec local) {
    return local.x * Tangent(th) + local.y * RightNormal(th);
}

// Direction of travel at point q of a circle about c with signed radius r.
inline double CircleDir(Vec c, double r, Vec q) {
    return NormRad(DirOf(q - c) + Sgn(r) * kHalfPi);
}

struct Fixed {
    bool arc = false;
    double R = 0;
    Vec C;
    Pose start; // anchor: the body of a first row starts here
    Vec end;    // known far end: the body of a last row ends here

    Pose At(double p) const {
        if (!arc)
            return {start.p + p * Tangent(start.th), start.th};
        const double th = start.th + p / R;
        return {C - R * RightNormal(th), th};
    }
    double Span() const { return arc ? kTwoPi * std::fabs(R) : 0.0; }
    Fixed Reversed() const {
        Fixed f = *this;
        f.R = -R;
        const double thEnd = arc ? CircleDir(C, R, end) : start.th;
        f.start = {end, NormRad(thEnd + kPi)};
        f.end = start.p;
        return f;
    }
};

// Length along an element (line or circle of signed radius r) from pose a to point b.
double BodyLen(double r, Vec c, Pose a, Vec b) {
    if (r == 0.0)
        return Dot(b - a.p, Tangent(a.th));
    double w = NormRad(Sgn(r) * (CircleDir(c, r, b) - a.th));
    if (w > kTwoPi - 1e-9)
        w = 0.0;
    return std::fabs(r) * w;
}

struct Row {
    double R = 0, para1 = 0, para2 = 0, tl = 0, ll = 0;
    Fixed fx;
    Vec Q;
};

struct Form {
    int32_t kind;
    double rs, para, re, len;
};

double TransLen(int32_t kind, double rs, double para, double re) {
    if (para == 0.0)
        return 0.0;
    if (kind == 3)
        return para * para * std::fabs(Recip(re) - Recip(rs));
    return std::fabs(para);
}

Form Trans(int32_t kind, double rs, double para, double re) {
    return {kind, rs, std::fabs(para), re, TransLen(kind, rs, std::fabs(para), re)};
}

Form Body(double r, double len) {
    return {r == 0.0 ? 1 : 2, r, 0.0, r, len};
}

// Elements joining row a to row b.
int Junction(int32_t kind, const Row& a, const Row& b, Form out[3]) {
    int n = 0;
    if (a.para2 < -kParTol) {
        out[n++] = Trans(kind, a.R, a.para2, b.R);
        return n;
    }
    if (a.para2 > kParTol)
        out[n++] = Trans(kind, a.R, a.para2, 0.0);
    if (std::fabs(a.tl) > kParTol)
        out[n++] = {1, 0, 0, 0, std::fabs(a.tl)};
    if (b.para1 > kParTol)
        out[n++] = Trans(kind, 0.0, b.para1, b.R);
    return n;
}

// Places form s at pose p; returns the end pose and fills e when given.
Pose Place(const Form& s, Pose p, TSENKEId* e) {
    Curve c;
    c.InitInline(s.kind, p.p.x, p.p.y, p.th, s.rs, s.para, s.re, s.len);
    double x, y, d;
    c.Point(s.len, x, y, d);
    if (e) {
        *e = TSENKEId{};
        e->mode = s.kind;
        e->x1 = p.p.x;
        e->y1 = p.p.y;
        e->s1 = NormRad(p.th);
        e->rs = s.rs;
        e->para = s.para;
        e->re = s.re;
        e->len = s.len;
        e->x2 = x;
        e->y2 = y;
        e->s2 = NormRad(d);
        if (s.kind == 2) {
            const Vec cc = p.p + s.rs * RightNormal(p.th);
            e->xm = cc.x;
            e->ym = cc.y;
        }
    }
    return {{x, y}, d};
}

Pose PlaceAll(const std::vector<Form>& forms, Pose p) {
    for (const Form& s : forms)
        p = Place(s, p, nullptr);
    return p;
}

// End of a chain placed from the origin, in the start's local frame
// (u along, v right) with its heading change.
struct Rel {
    Vec uv;
    double th;
};
Rel RelOf(const std::vector<Form>& forms) {
    const Pose p = PlaceAll(forms, {{0, 0}, 0.0}); // direction 0: along is +y, right is +x
    return {{p.p.y, p.p.x}, p.th};
}

// The chain of a solution: forms in order, from the first row's anchor.
struct Chain {
    std::vector<Form> forms;
};

// Geometry of the window in forward form.
struct Window {
    int32_t kind = 3;
    std::vector<Row> rows;
    bool cp = false; // point-only join: single transition of the point row's para1
};

std::vector<Form> JunctionForms(const Window& w, size_t i) {
    Form s[3];
    int n;
    if (w.cp) {
        n = 0;
        if (w.rows[i + 1].para1 > kParTol)
            s[n++] = Trans(w.kind, w.rows[i].R, w.rows[i + 1].para1, w.rows[i + 1].R);
    } else {
        n = Junction(w.kind, w.rows[i], w.rows[i + 1], s);
    }
    return std::vector<Form>(s, s + n);
}

Window Reverse(const Window& w) {
    Window r;
    r.kind = w.kind;
    r.cp = w.cp;
    const size_t n = w.rows.size();
    r.rows.resize(n);
    for (size_t j = 0; j < n; ++j) {
        const Row& o = w.rows[j];
        Row& v = r.rows[n - 1 - j];
        v = o;
        v.R = -o.R;
        v.fx = o.fx.Reversed();
        v.para1 = o.para2 > kParTol ? o.para2 : 0.0;
        v.para2 = (j > 0 && w.rows[j - 1].para2 < -kParTol) ? w.rows[j - 1].para2 : o.para1;
        v.tl = j > 0 ? w.rows[j - 1].tl : 0.0;
        if (w.cp) {
            v.para1 = o.para2; // the point row's exit parameter becomes its entry
            v.para2 = 0.0;
        }
    }
    return r;
}

// Writes the elements of a chain from pose p0 and closes it with an end element.
int32_t Emit(const std::vector<Form>& forms, Pose p0, TSENKEId* out, int cap, int32_t* count) {
    if (static_cast<int>(forms.size()) + 1 > cap)
        return kNubNoSolution;
    Pose p = p0;
    int n = 0;
    for (const Form& s : forms)
        p = Place(s, p, &out[n++]);
    Place(Form{1, 0, 0, 0, 0}, p, &out[n++]);
    Put(count, static_cast<int32_t>(n));
    return kNubOk;
}

// Reverses an element list in place (without its end element) and re-closes it.
void ReverseElements(TSENKEId* e, int32_t& count) {
    const int n = count - 1;
    std::reverse(e, e + n);
    for (int i = 0; i < n; ++i) {
        TSENKEId& x = e[i];
        // Copies, not references: the record is packed.
        const double x1 = x.x1, y1 = x.y1;
        x.x1 = x.x2;
        x.y1 = x.y2;
        x.x2 = x1;
        x.y2 = y1;
        const double s1 = x.s1;
        x.s1 = NormRad(x.s2 + kPi);
        x.s2 = NormRad(s1 + kPi);
        const double rs = x.rs;
        x.rs = -x.re;
        x.re = -rs;
    }
    TSENKEId& end = e[n];
    end = TSENKEId{};
    end.mode = 1;
    end.x1 = end.x2 = n > 0 ? e[n - 1].x2 : 0.0;
    end.y1 = end.y2 = n > 0 ? e[n - 1].y2 : 0.0;
    end.s1 = end.s2 = n > 0 ? e[n - 1].s2 : 0.0;
}

// Candidate solution: the chain forms and a score (smaller is better).
struct Candidate {
    std::vector<Form> forms;
    double score = 1e300;
    bool ok = false;
};

// The unknown position on the first fixed element: sampled range.
std::vector<double> FirstSamples(const Fixed& f, double reach) {
    if (f.arc) {
        const double span = f.Span();
        return Samples(0.0, span * (1.0 - 1e-12), span / 720.0, nullptr, 0);
    }
    return Samples(-reach, reach, reach / 1000.0, nullptr, 0);
}

double Reach(const Window& w) {
    double size = 1.0, far = 0.0;
    const Vec o = w.rows[0].fx.start.p;
    for (const Row& row : w.rows) {
        size += 2.0 * std::fabs(row.R) + std::fabs(row.ll) + std::fabs(row.tl) +
                4.0 * (std::fabs(row.para1) + std::fabs(row.para2));
        far = std::max({far, Norm(row.Q - o), Norm(row.fx.start.p - o), Norm(row.fx.end - o)});
    }
    return size + far;
}

// Forms and end pose of the first row's body to p, the junctions and the
// known-length rows up to (not including) row `last`'s body.
struct Lead {
    std::vector<Form> forms;
    Pose end;
};

Lead BuildLead(const Window& w, double p, size_t last) {
    Lead l;
    const Fixed& f = w.rows[0].fx;
    l.forms.push_back(Body(f.R, p));
    Pose cur = f.At(p);
    for (size_t i = 0; i < last; ++i) {
        for (const Form& s : JunctionForms(w, i)) {
            l.forms.push_back(s);
            cur = Place(s, cur, nullptr);
        }
        if (i + 1 < last) {
            const Form b = Body(w.rows[i + 1].R, std::fabs(w.rows[i + 1].ll));
            l.forms.push_back(b);
            cur = Place(b, cur, nullptr);
        }
    }
    l.end = cur;
    return l;
}

template <class Cond, class Build>
int32_t SolveScan(const Window& w, Cond&& cond, Build&& build, TSENKEId* out, int cap, int32_t* count) {
    const std::vector<double> t = FirstSamples(w.rows[0].fx, Reach(w));
    const std::vector<double> roots = FindRoots(cond, t, 0.0, 1e-9);
    Candidate best;
    for (double p : roots) {
        if (!(std::fabs(cond(p)) < 1e-6))
            continue; // a jump, not a root
        Candidate c = build(p);
        if (c.ok && c.score < best.score)
            best = c;
    }
    if (!best.ok)
        return kNubNoSolution;
    return Emit(best.forms, w.rows[0].fx.start, out, cap, count);
}

// Chain from the first fixed row through known-length rows to a row passing
// through a point (Ele21, EleCP21, Ele2L1).
int32_t ChainToPoint(const Window& w, TSENKEId* out, int cap, int32_t* count) {
    const size_t last = w.rows.size() - 1;
    const Row& P = w.rows[last];
    const auto cond = [&](double p) {
        const Lead l = BuildLead(w, p, last);
        if (P.R != 0.0) {
            const Vec c = l.end.p + P.R * RightNormal(l.end.th);
            return Norm(c - P.Q) - std::fabs(P.R);
        }
        return Cross(Tangent(l.end.th), P.Q - l.end.p);
    };
    const auto build = [&](double p) {
        Candidate c;
        Lead l = BuildLead(w, p, last);
        if (!w.rows[0].fx.arc && p < -1e-7)
            return c;
        const Vec cc = l.end.p + P.R * RightNormal(l.end.th);
        const double len = BodyLen(P.R, cc, l.end, P.Q);
        if (len < -1e-7)
            return c;
        l.forms.push_back(Body(P.R, std::max(0.0, len)));
        c.forms = l.forms;
        c.score = len + (w.rows[0].fx.arc ? p : 0.0);
        c.ok = true;
        return c;
    };
    return SolveScan(w, cond, build, out, cap, count);
}

// Chain from the first fixed row through known-length rows and a free row to
// the last fixed row (Ele2f2, Ele2LF2).
int32_t ChainToFixed(const Window& w, TSENKEId* out, int cap, int32_t* count) {
    const size_t last = w.rows.size() - 1; // fixed
    const size_t fr = last - 1;            // free
    const Row& X = w.rows[fr];
    const Row& G = w.rows[last];
    const std::vector<Form> j2 = JunctionForms(w, fr);
    const Rel rel = RelOf(j2);
    // G's centre relative to X's centre, in the frame of the junction start.
    const Vec wl = rel.uv + G.R * Vec{-std::sin(rel.th), std::cos(rel.th)} - Vec{0, X.R};
    if (X.R == 0.0 && G.R == 0.0)
        return kNubNoSolution;
    // A free straight right after a straight cannot meet an arc tangentially.
    if (X.R == 0.0 && fr == 1 && w.rows[0].R == 0.0)
        return kNubNoSolution;
    // Start pose of the junction to G for a given lead end (the free row's start).
    const auto jstart = [&](const Pose& e, Pose& s) -> bool {
        if (X.R != 0.0) {
            const Vec cx = e.p + X.R * RightNormal(e.th);
            if (G.R != 0.0) {
                const Vec d = G.fx.C - cx;
                s.th = NormRad(DirOf(d) - std::atan2(wl.y, wl.x));
            } else {
                s.th = NormRad(G.fx.start.th - rel.th);
            }
            s.p = cx - X.R * RightNormal(s.th);
            return true;
        }
        // Free straight: along its line to the point where the junction fits.
        const Vec d = G.fx.C - e.p;
        const double u = Dot(d, Tangent(e.th));
        s = {e.p + (u - wl.x) * Tangent(e.th), e.th};
        return true;
    };
    const auto cond = [&](double p) {
        const Lead l = BuildLead(w, p, fr);
        const Pose e = l.end;
        if (X.R != 0.0) {
            const Vec cx = e.p + X.R * RightNormal(e.th);
            if (G.R != 0.0)
                return Norm(G.fx.C - cx) - Norm(wl);
            Pose s;
            jstart(e, s);
            const Pose e2 = PlaceAll(j2, s);
            return Cross(Tangent(G.fx.start.th), e2.p - G.fx.start.p);
        }
        const Vec d = G.fx.C - e.p;
        return Dot(d, RightNormal(e.th)) - wl.y;
    };
    const auto build = [&](double p) {
        Candidate c;
        Lead l = BuildLead(w, p, fr);
        if (!w.rows[0].fx.arc && p < -1e-7)
            return c;
        Pose s;
        jstart(l.end, s);
        const Vec cx = l.end.p + X.R * RightNormal(l.end.th);
        const double lx = BodyLen(X.R, cx, l.end, s.p);
        if (lx < -1e-7)
            return c;
        l.forms.push_back(Body(X.R, std::max(0.0, lx)));
        Pose e2 = s;
        for (const Form& fm : j2) {
            l.forms.push_back(fm);
            e2 = Place(fm, e2, nullptr);
        }
        // The junction must land tangentially on G.
        if (std::fabs(NormShift(e2.th - (G.R != 0.0 ? CircleDir(G.fx.C, G.R, e2.p) : G.fx.start.th))) > 1e-7)
            return c;
        const double lg = BodyLen(G.R, G.fx.C, e2, G.fx.end);
        l.forms.push_back(Body(G.R, lg));
        c.forms = l.forms;
        // Prefer short bodies; a last body running backwards is a poor fit.
        c.score = std::fabs(p) + lx + std::fabs(lg) + (lg < -1e-7 ? 1e12 : 0.0);
        c.ok = true;
        return c;
    };
    return SolveScan(w, cond, build, out, cap, count);
}

// Fixed row, free row, last row of known length ending at its point (Ele2F1L).
int32_t ChainFreeToPointLength(const Window& w, TSENKEId* out, int cap, int32_t* count) {
    const Row& X = w.rows[1];
    const Row& P = w.rows[2];
    std::vector<Form> tail = JunctionForms(w, 1);
    tail.push_back(Body(P.R, std::fabs(P.ll)));
    const Rel rel = RelOf(tail);
    const Vec wl = rel.uv - Vec{0, X.R};
    const auto cond = [&](double p) {
        const Lead l = BuildLead(w, p, 1);
        if (X.R != 0.0) {
            const Vec cx = l.end.p + X.R * RightNormal(l.end.th);
            return Norm(P.Q - cx) - Norm(wl);
        }
        return Dot(P.Q - l.end.p, RightNormal(l.end.th)) - rel.uv.y;
    };
    const auto build = [&](double p) {
        Candidate c;
        Lead l = BuildLead(w, p, 1);
        if (!w.rows[0].fx.arc && p < -1e-7)
            return c;
        Pose s;
        const Vec cx = l.end.p + X.R * RightNormal(l.end.th);
        if (X.R != 0.0) {
            s.th = NormRad(DirOf(P.Q - cx) - std::atan2(wl.y, wl.x));
            s.p = cx - X.R * RightNormal(s.th);
        } else {
            const double u = Dot(P.Q - l.end.p, Tangent(l.end.th));
            s = {l.end.p + (u - rel.uv.x) * Tangent(l.end.th), l.end.th};
        }
        const double lx = BodyLen(X.R, cx, l.end, s.p);
        if (lx < -1e-7)
            return c;
        l.forms.push_back(Body(X.R, std::max(0.0, lx)));
        for (const Form& fm : tail)
            l.forms.push_back(fm);
        c.forms = l.forms;
        c.score = lx + (w.rows[0].fx.arc ? p : 0.0);
        c.ok = true;
        return c;
    };
    return SolveScan(w, cond, build, out, cap, count);
}

// Reads the solver rows. The first and the last row's fixed geometry is read
// from point 1 and direction s1; the last row's known end is its far point.
bool ReadWindow(int32_t kind, int32_t n, const TELEINd* rows, Window& w) {
    if (!rows || n < 2 || n > 100000)
        return false;
    if (!(kind >= 3 && kind <= 6))
        return false;
    w.kind = kind;
    w.rows.resize(n);
    for (int32_t i = 0; i < n; ++i) {
        const TELEINd& t = rows[i];
        Row& r = w.rows[i];
        r.R = t.rr;
        r.para1 = i == 0 ? 0.0 : t.para1;
        r.para2 = i == n - 1 ? 0.0 : t.para2;
        r.tl = i == n - 1 ? 0.0 : t.tl;
        r.ll = t.ll;
        r.Q = {t.x1, t.y1};
        Fixed& f = r.fx;
        f.arc = t.rr != 0.0;
        f.R = t.rr;
        f.start = {{t.x1, t.y1}, NormRad(t.s1)};
        if (f.arc)
            f.C = f.start.p + f.R * RightNormal(f.start.th);
        const Vec p2{t.x2, t.y2};
        if (!f.arc) {
            f.end = Dot(p2 - f.start.p, Tangent(f.start.th)) > 0.0 ? p2 : f.start.p;
            f.C = f.start.p;
        } else {
            f.end = t.mode1 == 3 ? f.start.p : p2;
        }
        for (double v : {t.rr, t.para1, t.para2, t.tl, t.x1, t.y1, t.s1, t.x2, t.y2, t.ll})
            if (!std::isfinite(v))
                return false;
    }
    return true;
}

enum class Shape3 { ToPoint, ToFixed, FreeToPointLen };

// True when a run of curved elements between straights turns a full circle
// or more: the arc took the far way round because its transitions alone
// turn further than its tangents allow.
bool WrapsAround(const TSENKEId* e, int32_t n) {
    double run = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        if (e[i].mode == 1 || e[i].len == 0.0) {
            run = 0.0;
            continue;
        }
        run +=
            e[i].mode == 2 ? std::fabs(e[i].len * Recip(e[i].rs)) : std::fabs(NormShift(e[i].s2 - e[i].s1));
        if (run >= kTwoPi - 1e-9)
            return true;
    }
    return false;
}

// Clears the caller's count when the chain in scope is left by an exception.
struct CountOnThrow {
    int32_t* count;
    int pending = std::uncaught_exceptions();
    ~CountOnThrow() {
        if (std::uncaught_exceptions() > pending)
            Put(count, 0);
    }
};

int32_t Run(int32_t Kind, int32_t N, const TELEINd* Rows, TSENKEId* Elems, int32_t* Count, Shape3 shape,
            bool backward, bool cp, int minRows, int maxRows) {
    Put(Count, 0);
    if (!Elems)
        return kNubNoSolution;
    // The solvers reverse transitions, which keeps the length laws (3 to 6)
    // but not the abscissa laws, whose curves start at their flatter end.
    if (!(Kind >= 3 && Kind <= 6))
        return kNubBadKind;
    if (N < minRows || (maxRows > 0 && N > maxRows))
        return kNubNoSolution;
    // A chain that fails part way (scratch memory running out) leaves no count
    // behind; the export's boundary turns the failure into a result code.
    const CountOnThrow taken{Count};
    Window w;
    if (!ReadWindow(Kind, N, Rows, w))
        return kNubNoSolution;
    w.cp = cp;
    if (backward) {
        // The reversed window: the last row's anchor becomes the first.
        w = Reverse(w);
    }
    const int cap = 5 * N + 1;
    int32_t rc;
    switch (shape) {
    case Shape3::ToPoint:
        rc = ChainToPoint(w, Elems, cap, Count);
        break;
    case Shape3::ToFixed:
        rc = ChainToFixed(w, Elems, cap, Count);
        break;
    default:
        rc = ChainFreeToPointLength(w, Elems, cap, Count);
        break;
    }
    if (rc) {
        Put(Count, 0);
        return rc;
    }
    if (Count && WrapsAround(Elems, *Count)) {
        Put(Count, 0);
        return kNubNoSolution;
    }
    if (backward && Count)
        ReverseElements(Elems, *Count);
    if (backward && cp && Count && *Count == 4) {
        // The point-only join is read back as [point row's body, fixed
        // row's body]; its single transition is carried by the rows'
        // parameters, so it is left out of the list.
        Elems[1] = Elems[2];
        Elems[2] = Elems[3];
        *Count = 3;
    }
    return kNubOk;
}

} // namespace

extern "C" {

int32_t nubEle21d(int32_t Kind, int32_t N, const kel::TELEINd* Rows, kel::TSENKEId* Elems, int32_t* Count) {
    return kel::CBoundary(kNubErrorTooLarge, [&] {
        return Run(Kind, N, Rows, Elems, Count, Shape3::ToPoint, false, false, 2, 2);
    });
}

int32_t nubEle12d(int32_t Kind, int32_t N, const kel::TELEINd* Rows, kel::TSENKEId* Elems, int32_t* Count) {
    return kel::CBoundary(kNubErrorTooLarge, [&] {
        return Run(Kind, N, Rows, Elems, Count, Shape3::ToPoint, true, false, 2, 2);
    });
}

int32_t nubEleCP21d(int32_t Kind, int32_t N, const kel::TELEINd* Rows, kel::TSENKEId* Elems, int32_t* Count) {
    return kel::CBoundary(kNubErrorTooLarge, [&] {
        return Run(Kind, N, Rows, Elems, Count, Shape3::ToPoint, false, true, 2, 2);
    });
}

int32_t nubEleCP12d(int32_t Kind, int32_t N, const kel::TELEINd* Rows, kel::TSENKEId* Elems, int32_t* Count) {
    return kel::CBoundary(kNubErrorTooLarge, [&] {
        return Run(Kind, N, Rows, Elems, Count, Shape3::ToPoint, true, true, 2, 2);
    });
}

int32_t nubEle2f2d(int32_t Kind, int32_t N, const kel::TELEINd* Rows, kel::TSENKEId* Elems, int32_t* Count) {
    return kel::CBoundary(kNubErrorTooLarge, [&] {
        return Run(Kind, N, Rows, Elems, Count, Shape3::ToFixed, false, false, 3, 3);
    });
}

int32_t nubEle2LF2d(int32_t Kind, int32_t N, const kel::TELEINd* Rows, kel::TSENKEId* Elems, int32_t* Count) {
    return kel::CBoundary(kNubErrorTooLarge, [&] {
        return Run(Kind, N, Rows, Elems, Count, Shape3::ToFixed, false, false, 3, 0);
    });
}

int32_t nubEle2FL2d(int32_t Kind, int32_t N, const kel::TELEINd* Rows, kel::TSENKEId* Elems, int32_t* Count) {
    return kel::CBoundary(kNubErrorTooLarge, [&] {
        return Run(Kind, N, Rows, Elems, Count, Shape3::ToFixed, true, false, 3, 0);
    });
}

int32_t nubEle2L1d(int32_t Kind, int32_t N, const kel::TELEINd* Rows, kel::TSENKEId* Elems, int32_t* Count) {
    return kel::CBoundary(kNubErrorTooLarge, [&] {
        return Run(Kind, N, Rows, Elems, Count, Shape3::ToPoint, false, false, 2, 0);
    });
}

int32_t nubEle1L2d(int32_t Kind, int32_t N, const kel::TELEINd* Rows, kel::TSENKEId* Elems, int32_t* Count) {
    return kel::CBoundary(kNubErrorTooLarge, [&] {
        return Run(Kind, N, Rows, Elems, Count, Shape3::ToPoint, true, false, 2, 0);
    });
}

int32_t nubEle2F1Ld(int32_t Kind, int32_t N, const kel::TELEINd* Rows, kel::TSENKEId* Elems, int32_t* Count) {
    return kel::CBoundary(kNubErrorTooLarge, [&] {
        return Run(Kind, N, Rows, Elems, Count, Shape3::FreeToPointLen, false, false, 3, 3);
    });
}

int32_t nubEle1LF2d(int32_t Kind, int32_t N, const kel::TELEINd* Rows, kel::TSENKEId* Elems, int32_t* Count) {
    return kel::CBoundary(kNubErrorTooLarge, [&] {
        return Run(Kind, N, Rows, Elems, Count, Shape3::FreeToPointLen, true, false, 3, 3);
    });
}

} // extern "C"
