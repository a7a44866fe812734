// The fixed-element method: options, the three-point circle, preparation of
// the working rows, the joining passes, the closing of the ends, the main
// points of the solved rows and the fix index log.
#include <algorithm>
#include <new>
#include <stdexcept>

#include "alignment/SorvanSolve.h"
#include "alignment/internal/FixSolve.h"
#include "alignment/internal/SolveCommon.h"
#include "platform/sys/CBoundary.h"

namespace kel::solve {
namespace {

// Options and the log are per thread, so that concurrent callers keep
// their own settings and their own log.
thread_local bool tNewFix = true;
// tNewFix admits JoinChains, the radius worked out in Join2f2 and main points for a solve that
// failed; tNewFix2 admits JoinChainsToPoints and lets JoinChain take an arc at either end. A
// Solver copies both when it is built.
thread_local bool tNewFix2 = false;

struct FixLog {
    std::vector<std::int32_t> v;
    void Clear() { v.clear(); }
    // Grows in steps of 512 entries. When memory runs out the whole log is given up and the call
    // returns normally, so the solve goes on without it; the swap releases the storage, which
    // clear() would keep.
    void Append(std::int32_t i) {
        if (v.size() == v.capacity()) {
            try {
                v.reserve(v.capacity() + 512);
            } catch (const std::bad_alloc&) {
                std::vector<std::int32_t>().swap(v);
                return;
            }
        }
        v.push_back(i);
    }
};
thread_local FixLog tLog;

// Once the joins start, a row moves from free or one-point to fixed and stays so. P1 and P2 speak
// of junctions: the joins set P2 of a row and P1 of the next together. L is dropped once the
// length has been used or follows from the neighbours.
struct FixState {
    int m = 0;       // 0 free, 1 passes through a point, 2 fixed
    bool L = false;  // the length is still a condition
    bool P1 = false; // start point known
    bool P2 = false; // end point known
};

inline bool IsArc(const TELEINd& r) {
    return r.rr != 0;
}
inline bool Nz(double v) {
    return std::fabs(v) > 1e-9;
}

inline void SwapPoints(TELEINd& r) {
    double t = r.x1;
    r.x1 = r.x2;
    r.x2 = t;
    t = r.y1;
    r.y1 = r.y2;
    r.y2 = t;
}
inline void SetCentre(TELEINd& r) {
    if (r.rr != 0) {
        Pt c = Gbl(kInt, r.x1, r.y1, r.s1, 0, r.rr);
        r.xm = c.x;
        r.ym = c.y;
    }
}
// Tangent direction of an arc row at its point 2.
inline double ArcDirAt2(const TELEINd& r) {
    return NormRad(Dir(kInt, r.xm, r.ym, r.x2, r.y2) + Sgn(r.rr) * kHalfPi);
}

using SolverFn = std::int32_t (*)(std::int32_t, std::int32_t, const TELEINd*, TSENKEId*, std::int32_t*);

struct Link {
    TSENKEId e;
    double len;
};

// Works on rows w_ and states f_, which share the index of in_. One object serves one Run: joins
// and lengths spread fixed positions from row to row until a round changes nothing, then open
// junctions are closed and the main points written. fix_ and syu_ are borrowed and must outlive
// the object.
class Solver {
public:
    Solver(int kind, std::vector<TTeskFIX_DATA> in, TTeskFIX* fix, TTeskSYU* syu)
        : kind_(kind), n_(static_cast<int>(in.size())), in_(std::move(in)), fix_(fix), syu_(syu),
          newFix_(tNewFix), newFix2_(tNewFix2) {}

    std::int32_t Run(std::int32_t& failRow);

private:
    void BuildWorkRows();
    void AdjustTransitions();
    void PrepareFixedPairs();
    std::int32_t JoinPasses();
    std::int32_t JoinNeighbours();
    std::int32_t JoinChains();
    std::int32_t JoinChainsToPoints();
    // The code rc of a failure at row, kept for the caller.
    std::int32_t Fail(std::int32_t rc, int row) {
        failRow_ = row;
        return rc;
    }
    void ExtendByLength();
    void ExtendForward(int i, double length);
    void ExtendBackward(int i, double length);
    void ExtendEnd(int i, bool forward, double length);
    std::int32_t CloseEnds();
    void MainPoints();

    std::vector<TELEINd> Window(int a, int b, bool pdEnd) const;
    std::int32_t CallSolver(SolverFn fn, const std::vector<TELEINd>& win, std::vector<TSENKEId>& el,
                            int& count) const;
    void EggAdjust(int i);
    void ElementToWork(const TSENKEId& e, int row);
    void TakeChain(int a, int b, const std::vector<TELEINd>& win, const std::vector<TSENKEId>& el, int count);
    std::vector<int> BodyIndex(const std::vector<TELEINd>& win) const;
    double Shift(double para, double rr) const;
    double CentreDist(const TELEINd& a, const TELEINd& b) const;
    std::int32_t PairClass(bool forward, const TELEINd& r1, const TELEINd& r2) const;
    std::int32_t TripleClass(const TELEINd& r1, const TELEINd& r2, const TELEINd& r3) const;

    std::int32_t Join2to1(int a, bool forward);
    std::int32_t Join2f2(int i);
    std::int32_t JoinChain(int a, int b, bool forward);
    std::int32_t JoinToPoint(int a, int b, bool forward);
    std::int32_t Join3(int a, bool endForm);

    std::vector<Pt> Chain(double x, double y, double s, const std::vector<Link>& links,
                          std::vector<double>& dirs) const;

    // n_ stands before in_ and so is initialised first, while the constructor's argument still
    // holds its rows; the other way round it would be read from a moved-from vector.
    int kind_;
    int n_;
    std::vector<TTeskFIX_DATA> in_; // input rows in internal axes
    TTeskFIX* fix_;
    TTeskSYU* syu_;
    bool newFix_, newFix2_;
    std::vector<TELEINd> w_;
    std::vector<FixState> f_;
    bool changed_ = false;
    int failRow_ = 0;
};

void Solver::BuildWorkRows() {
    w_.assign(n_, TELEINd{});
    f_.assign(n_, FixState{});
    // The rows are copied in a loop of their own because the next loop, at an arc with negative
    // para2, clears para1 of the row after it; copying later would bring that value back.
    for (int i = 0; i < n_; ++i) {
        const TTeskFIX_DATA& s = in_[i];
        TELEINd r{};
        r.para1 = s.al1;
        r.rr = s.rr;
        r.para2 = s.al2;
        r.tl = s.tl;
        r.mode1 = s.mode1;
        r.x1 = s.x1;
        r.y1 = s.y1;
        r.s1 = s.s1;
        r.x2 = s.x2;
        r.y2 = s.y2;
        r.xm = s.xm;
        r.ym = s.ym;
        // The numbers shift between the two types: the input's mode3, the longer-arc flag, becomes
        // mode2, and its mode2, the length condition, becomes modeL.
        r.mode2 = s.mode3;
        r.modeL = s.mode2;
        r.ll = s.ll;
        w_[i] = r;
    }
    for (int i = 0; i < n_; ++i) {
        TELEINd r = w_[i];
        FixState& st = f_[i];
        const bool first = i == 0, last = i == n_ - 1;
        // Three points: point 2 lies on the way and xm, ym hold the end. After the circle is found
        // the row is recast as a two-point arc and goes through case 2 below. RowCheck has already
        // turned away points on one line.
        if (r.mode1 == 6) {
            double xc = 0, yc = 0, rad = 0;
            ArcCenter3(r.x1, r.y1, r.x2, r.y2, r.xm, r.ym, xc, yc, rad);
            r.x2 = r.xm;
            r.y2 = r.ym;
            r.xm = xc;
            r.ym = yc;
            r.rr = rad;
            r.mode1 = 2;
            r.mode2 = 0;
            if (std::fabs(rad) > 1e-9) {
                double al = NormRad(Dir(kInt, xc, yc, r.x1, r.y1) + Sgn(r.rr) * kHalfPi);
                double be = NormRad(Dir(kInt, xc, yc, r.x2, r.y2) + Sgn(r.rr) * kHalfPi);
                double d = NormRad((be - al) * Sgn(r.rr));
                // With a sweep past half a circle the row needs the longer-arc flag, or the centre
                // on the wrong side of the chord would be taken. An arc of 200 degrees sets it,
                // one of 160 does not.
                if (std::fabs(r.rr * d) > std::fabs(r.rr) * kPi)
                    r.mode2 = 1;
            }
        }
        switch (r.mode1) {
        case 1:
            r.x2 = r.x1;
            r.y2 = r.y1;
            st.m = 1;
            // The point is a junction just for the outermost rows; elsewhere it lies somewhere
            // along the element and says nothing about where it starts or ends.
            st.P1 = first;
            st.P2 = last;
            break;
        case 2:
            if (r.rr != 0) {
                double xc = 0, yc = 0;
                // Two points and a radius allow two centres; the negated radius asks for the other
                // one, which belongs to the longer arc. The row's own radius keeps its sign, and
                // with it the turning sense.
                nubCircleCenterd(kInt, r.x1, r.y1, r.x2, r.y2, r.mode2 ? -r.rr : r.rr, &xc, &yc);
                r.xm = xc;
                r.ym = yc;
                double al = NormRad(Dir(kInt, xc, yc, r.x1, r.y1) + Sgn(r.rr) * kHalfPi);
                double be = NormRad(Dir(kInt, xc, yc, r.x2, r.y2) + Sgn(r.rr) * kHalfPi);
                r.s1 = al;
                if (in_[i].mode2 == 2)
                    in_[i].ll = std::fabs(r.rr * NormRad((be - al) * Sgn(r.rr)));
                if (r.para2 < 0) {
                    r.tl = 0;
                    if (!last) {
                        TELEINd q = w_[i + 1];
                        q.para1 = 0;
                        w_[i + 1] = q;
                    }
                }
            } else {
                double d = 0, l = 0;
                nubDirectiond(kInt, r.x1, r.y1, r.x2, r.y2, &d, &l);
                r.s1 = d;
                if (in_[i].mode2 == 2)
                    in_[i].ll = l;
            }
            if (in_[i].mode2 == 2) {
                // The length between the two points is written back to the caller.
                TTeskFIX_DATA c = fix_->data[i];
                c.ll = in_[i].ll;
                fix_->data[i] = c;
                r.ll = in_[i].ll;
            }
            st.m = 2;
            st.P1 = first;
            st.P2 = last;
            break;
        case 3: {
            Pt c = Gbl(kInt, r.x1, r.y1, r.s1, 0, r.rr);
            r.xm = c.x;
            r.ym = c.y;
            r.x2 = r.x1;
            r.y2 = r.y1;
            st.m = 2;
            st.P1 = first;
            // A lone row would otherwise have both ends known at the same point and no length.
            // With P2 left false and a length condition, ExtendEnd runs it from its point: length
            // 50 gives an end 50 further on.
            st.P2 = last && n_ > 1;
            break;
        }
        case 4: {
            // A circle known by centre and radius has no given point, so one at direction 0 is
            // picked to carry a valid tangent. It is no junction, hence P1 and P2 stay false.
            Pt p = Gbl(kInt, r.xm, r.ym, 0, std::fabs(r.rr), 0);
            r.x1 = p.x;
            r.y1 = p.y;
            r.s1 = NormRad(Dir(kInt, r.xm, r.ym, p.x, p.y) + Sgn(r.rr) * kHalfPi);
            r.x2 = r.x1;
            r.y2 = r.y1;
            st.m = 2;
            break;
        }
        case 5:
            r.x2 = r.x1;
            r.y2 = r.y1;
            st.m = 1;
            break;
        default:
            break;
        }
        st.L = in_[i].mode2 != 0;
        w_[i] = r;
    }
}

// Settles which transition parameters hold between neighbours. Row i decides about the exit of row
// i - 1, so a negative para2 is kept until the row after it has been seen, and the changes to the
// previous row are written back.
void Solver::AdjustTransitions() {
    for (int i = 0; i < n_; ++i) {
        TELEINd r = w_[i];
        TELEINd p = i > 0 ? w_[i - 1] : TELEINd{};
        const double nrr = i + 1 < n_ ? w_[i + 1].rr : 0.0;
        if (r.rr == 0) {
            // A straight between straights with a length condition of 0 is a curve whose radius is
            // still to be found by Join2f2, so its two parameters are kept; another straight has
            // no transitions and loses them.
            if (p.rr == 0 && r.modeL != 0 && r.ll == 0 && nrr == 0) {
                p.tl = 0;
                r.tl = 0;
            } else {
                r.para1 = 0;
                r.para2 = 0;
                r.tl = 0;
                p.tl = 0;
            }
            if (p.para2 < 0)
                p.para2 = std::fabs(p.para2);
        } else if ((kind_ == 3 || kind_ == 4) && p.rr * r.rr <= 0) {
            p.para2 = std::fabs(p.para2);
        }
        // What is still negative here is one transition from arc to arc: the entry of this row and
        // the straight between the two drop out, or the joins would be given a second transition.
        if (p.para2 < 0) {
            r.para1 = 0;
            p.tl = 0;
        }
        if (i > 0) {
            TELEINd q = w_[i - 1];
            q.para2 = p.para2;
            q.tl = p.tl;
            w_[i - 1] = q;
        }
        r.para1 = std::fabs(r.para1);
        r.tl = std::fabs(r.tl);
        w_[i] = r;
    }
    if (n_ > 0) {
        TELEINd q = w_[n_ - 1];
        q.tl = 0;
        w_[n_ - 1] = q;
    }
}

// Sorts out rows that are fixed on both sides of a junction and so leave nothing to fit. Straights
// are joined where they meet; with an arc involved one row must give way, first the middle of
// three, then one of a remaining pair.
void Solver::PrepareFixedPairs() {
    for (int i = 0; i + 1 < n_; ++i) {
        if (f_[i].m != 2 || f_[i + 1].m != 2 || IsArc(w_[i]) || IsArc(w_[i + 1]))
            continue;
        TELEINd a = w_[i], b = w_[i + 1];
        bool joined = false;
        if (a.x2 == b.x1 && a.y2 == b.y1) {
            joined = true;
        } else {
            double x = 0, y = 0;
            if (nubInterLined(kInt, a.x1, a.y1, a.s1, 0, b.x2, b.y2, b.s1, 0, &x, &y) == 0) {
                a.x2 = b.x1 = x;
                a.y2 = b.y1 = y;
                joined = true;
            }
        }
        if (joined) {
            w_[i] = a;
            w_[i + 1] = b;
            f_[i].P2 = true;
            f_[i + 1].P1 = true;
        }
    }
    for (int i = 0; i + 2 < n_; ++i) {
        const int m0 = f_[i].m, m1 = f_[i + 1].m, m2 = f_[i + 2].m;
        // States changed here count for the next triple, so rows give way alternately: of five
        // fixed arcs, rows 1 and 3 become free and rows 0, 2 and 4 stay. Join2f2 then fits the
        // free ones in between.
        if (m0 == 2 && (m1 == 2 || m1 == 1) && m2 == 2 && (IsArc(w_[i]) || IsArc(w_[i + 1])) &&
            (IsArc(w_[i + 1]) || IsArc(w_[i + 2]))) {
            f_[i + 1].m = 0;
            TELEINd r = w_[i + 1];
            r.mode1 = 0;
            w_[i + 1] = r;
        }
    }
    for (int i = 0; i + 1 < n_; ++i) {
        if (f_[i].m != 2 || f_[i + 1].m != 2 || !(IsArc(w_[i]) || IsArc(w_[i + 1])))
            continue;
        if (w_[i].mode1 == 4 && w_[i + 1].mode1 == 4)
            continue;
        // A circle given by its centre has no other point to pass through, so the next row gives
        // way instead. Its points are exchanged so that it passes through its far point 2; a
        // previous row that gives way keeps its point 1, also the far one.
        if (w_[i].mode1 == 4) {
            TELEINd r = w_[i + 1];
            SwapPoints(r);
            r.mode1 = 1;
            w_[i + 1] = r;
            f_[i + 1].m = 1;
        } else {
            TELEINd r = w_[i];
            r.mode1 = 1;
            w_[i] = r;
            f_[i].m = 1;
        }
    }
}

// Copies rows a to b for a solver call. The entry of the first and the exit of the last lie
// outside the join and are cleared. With pdEnd, a last row in mode 3 is handed over by its end:
// points exchanged and, for an arc, the direction taken there before the exchange.
std::vector<TELEINd> Solver::Window(int a, int b, bool pdEnd) const {
    std::vector<TELEINd> win(w_.begin() + a, w_.begin() + b + 1);
    TELEINd f = win.front();
    f.para1 = 0;
    win.front() = f;
    TELEINd l = win.back();
    l.para2 = 0;
    if (pdEnd && l.mode1 == 3) {
        if (l.rr != 0)
            l.s1 = ArcDirAt2(l);
        SwapPoints(l);
    }
    win.back() = l;
    return win;
}

std::int32_t Solver::CallSolver(SolverFn fn, const std::vector<TELEINd>& win, std::vector<TSENKEId>& el,
                                int& count) const {
    // Room for up to five elements per row and a closing one. A successful call with fewer than
    // two elements is turned into kNoData, because the callers read el[count - 2].
    el.assign(5 * win.size() + 1, TSENKEId{});
    std::int32_t c = 0;
    std::int32_t rc = fn(kind_, static_cast<std::int32_t>(win.size()), win.data(), el.data(), &c);
    count = std::clamp<int>(c, 0, static_cast<int>(el.size()));
    if (rc == 0 && count < 2)
        rc = kNoData;
    return rc;
}

// Must run before Window copies the rows. A negative para2 leads directly into the next arc, so
// the straight behind it and the next row's entry transition are cleared.
void Solver::EggAdjust(int i) {
    TELEINd r = w_[i];
    if (r.para2 < 0) {
        r.tl = 0;
        w_[i] = r;
        if (i + 1 < n_) {
            TELEINd q = w_[i + 1];
            q.para1 = 0;
            w_[i + 1] = q;
        }
    }
}

// Takes over position and direction alone; radius, transitions and mode stay. The centre follows
// from the row's own radius, so a newly found radius has to be stored first, as Join2f2 does.
void Solver::ElementToWork(const TSENKEId& e, int row) {
    TELEINd r = w_[row];
    r.x1 = e.x1;
    r.y1 = e.y1;
    r.s1 = e.s1;
    r.x2 = e.x2;
    r.y2 = e.y2;
    SetCentre(r);
    w_[row] = r;
}

// Finds where the solver's output holds the body of a row, past the transitions and straights in
// between. An arc with exit, straight and a next entry moves the index by 4, an egg by 2, two
// plain neighbours by 1. It starts at 0, as Window cleared the first entry.
std::vector<int> Solver::BodyIndex(const std::vector<TELEINd>& win) const {
    std::vector<int> idx(win.size(), 0);
    for (std::size_t k = 1; k < win.size(); ++k) {
        const TELEINd& p = win[k - 1];
        if (p.para2 < -1e-9)
            idx[k] = idx[k - 1] + 2;
        else
            idx[k] = idx[k - 1] + 1 + (Nz(p.para2) ? 1 : 0) + (Nz(p.tl) ? 1 : 0) + (Nz(win[k].para1) ? 1 : 0);
    }
    return idx;
}

void Solver::TakeChain(int a, int b, const std::vector<TELEINd>& win, const std::vector<TSENKEId>& el,
                       int count) {
    std::vector<int> idx = BodyIndex(win);
    for (int k = a; k <= b; ++k) {
        int j = std::min(idx[k - a], count - 2);
        ElementToWork(el[std::max(j, 0)], k);
        TELEINd r = w_[k];
        r.mode1 = 3;
        w_[k] = r;
    }
}

double Solver::Shift(double para, double rr) const {
    double dr = 0;
    nubCurvesd(kind_, 1e-9, 0, para, std::fabs(rr), nullptr, nullptr, nullptr, nullptr, &dr);
    return dr;
}

double Solver::CentreDist(const TELEINd& a, const TELEINd& b) const {
    double m = 0;
    nubEnsinMLd(kind_, a.rr, a.para2, b.para1, b.rr, a.tl, &m);
    return m;
}

// Runs after a pair solver has failed and chooses the code reported, by the straight or arc
// pattern and, in some patterns, by where the point to be reached lies. It changes nothing and
// does not retry.
std::int32_t Solver::PairClass(bool forward, const TELEINd& r1, const TELEINd& r2) const {
    const bool a1 = IsArc(r1), a2 = IsArc(r2);
    if (forward) {
        if (!a1 && a2) {
            double v = Lcl(kInt, r1.x1, r1.y1, r1.s1, r2.x1, r2.y1).y;
            double q = Shift(r2.para1, r2.rr);
            if (std::fabs(v) > std::fabs(r2.rr) + q + r2.rr)
                return 5213;
            if (Sgn(v * r2.rr) < 0)
                return 5313;
            return 5113;
        }
        if (a1 && !a2)
            return 5112;
        if (a1 && a2) {
            double m = CentreDist(r1, r2);
            // From centre 1, arc 2 reaches no further than the centre distance plus its own
            // radius. With 40 and 100 a point 150 away gives 5211, one 120 away 5111.
            double d = Dist(r1.xm, r1.ym, r2.x1, r2.y1);
            return d > std::fabs(m + std::fabs(r2.rr)) ? 5211 : 5111;
        }
        return 5001;
    }
    if (!a1 && a2)
        return 5123;
    if (a1 && !a2) {
        double v = Lcl(kInt, r2.x1, r2.y1, r2.s1, r1.x1, r1.y1).y;
        double q = Shift(r1.para2, r1.rr);
        if (std::fabs(v) > 2 * std::fabs(r1.rr) + q)
            return 5222;
        if (Sgn(v * r1.rr) < 0)
            return 5322;
        return 5122;
    }
    if (a1 && a2) {
        double m = CentreDist(r1, r2);
        double d = Dist(r2.xm, r2.ym, r1.x1, r1.y1);
        return d > m + std::fabs(r1.rr) ? 5221 : 5121;
    }
    return 5001;
}

// Failure code for three rows. Longer windows pass their first three, which exist because the
// chain joins take at least three rows.
std::int32_t Solver::TripleClass(const TELEINd& r1, const TELEINd& r2, const TELEINd& r3) const {
    const bool a1 = IsArc(r1), a2 = IsArc(r2), a3 = IsArc(r3);
    if (!a1 && !a2 && !a3)
        return 5538;
    if (!a1 && !a2 && a3)
        return 5537;
    if (!a1 && a2 && !a3)
        return 5436;
    if (!a1 && a2 && a3) {
        double q = Shift(r2.para1, r2.rr);
        double m = CentreDist(r2, r3);
        double v = Lcl(kInt, r1.x1, r1.y1, r1.s1, r3.xm, r3.ym).y;
        return std::fabs(v) > std::fabs(std::fabs(r2.rr) + q + m) ? 5135 : 5235;
    }
    if (a1 && !a2 && !a3)
        return 5534;
    if (a1 && !a2 && a3)
        return 5133;
    if (a1 && a2 && !a3) {
        double m = CentreDist(r1, r2);
        double q = Shift(r2.para2, r2.rr);
        double v = Lcl(kInt, r3.x1, r3.y1, r3.s1, r1.xm, r1.ym).y;
        return std::fabs(v) > std::fabs(std::fabs(r2.rr) + q + m) ? 5232 : 5132;
    }
    double m12 = CentreDist(r1, r2), m23 = CentreDist(r2, r3);
    double d = Dist(r1.xm, r1.ym, r3.xm, r3.ym);
    return std::fabs(d) > std::fabs(m12 + m23) ? 5231 : 5131;
}

// Fits the one-point row of the pair to the fixed one: forward, row a is fixed and row b passes
// through a point; backward the roles are exchanged. Both end as mode 3, so that a later join can
// start from either.
std::int32_t Solver::Join2to1(int a, bool forward) {
    const int b = a + 1;
    if (IsArc(w_[a]) && IsArc(w_[b]))
        EggAdjust(a);
    std::vector<TELEINd> win = Window(a, b, true);
    std::vector<TSENKEId> el;
    int count = 0;
    const bool firstArc = IsArc(w_[a]);
    const bool secondArc = IsArc(w_[b]);
    if (win[1].mode1 == 5) {
        std::int32_t rc = CallSolver(forward ? nubEleCP21d : nubEleCP12d, win, el, count);
        if (rc != 0)
            return forward ? (firstArc ? 15 : 16) : (firstArc ? 25 : 26);
        if (forward) {
            ElementToWork(el[0], a);
            ElementToWork(el[count - 1], b);
            TELEINd s = w_[b];
            s.x2 = s.x1;
            s.y2 = s.y1;
            TELEINd f = w_[a];
            if (firstArc) {
                // When the first row is an arc, the transition between the two is booked as its
                // exit, negative if it runs on into a second arc, and the second row's entry is
                // cleared so that it is not laid out twice.
                f.para2 = std::fabs(s.para1);
                if (secondArc)
                    f.para2 = -f.para2;
                f.tl = 0;
                s.para1 = 0;
            } else {
                f.para2 = 0;
                f.tl = 0;
            }
            w_[a] = f;
            w_[b] = s;
        } else {
            ElementToWork(el[0], a);
            ElementToWork(el[1], b);
            TELEINd f = w_[a];
            TELEINd s = w_[b];
            f.x2 = f.x1;
            f.y2 = f.y1;
            if (firstArc) {
                f.para2 = std::fabs(f.para2);
                if (secondArc)
                    f.para2 = -f.para2;
            } else {
                s.para1 = std::fabs(f.para2);
                f.para2 = 0;
            }
            f.tl = 0;
            w_[a] = f;
            w_[b] = s;
        }
    } else {
        std::int32_t rc = CallSolver(forward ? nubEle21d : nubEle12d, win, el, count);
        if (rc != 0)
            return PairClass(forward, win[0], win[1]);
        ElementToWork(el[0], a);
        ElementToWork(el[count - 2], b);
    }
    for (int k : {a, b}) {
        TELEINd r = w_[k];
        r.mode1 = 3;
        w_[k] = r;
    }
    return kOk;
}

// Fits the free row i between two fixed rows. The outer rows end in mode 3; the middle one can
// keep its mode, because with both neighbours fixed no later join takes it as an end row.
std::int32_t Solver::Join2f2(int i) {
    EggAdjust(i - 1);
    EggAdjust(i);
    std::vector<TELEINd> win = Window(i - 1, i + 1, true);
    if (newFix_ && !IsArc(win[0]) && !IsArc(win[1]) && !IsArc(win[2]) && win[1].modeL != 0 &&
        win[1].ll == 0) {
        // Finds the missing radius from the turn between the outer straights and the two
        // transition parameters; the sign of the sine gives the turning sense. With parallel
        // directions there is no turn to work from and the row stays straight.
        const double delta = win[2].s1 - win[0].s1;
        if (std::fabs(std::sin(delta)) > 1e-9) {
            double r = 0;
            if (nubTotu3d(kind_, win[1].para1, win[1].para2, std::fabs(nubNormShiftRadd(delta, 0.0)), &r) ==
                0) {
                if (std::sin(delta) < 0)
                    r = -r;
                TELEINd m = win[1];
                m.rr = r;
                win[1] = m;
                TELEINd wm = w_[i];
                wm.rr = r;
                w_[i] = wm;
            }
        }
    }
    std::vector<TSENKEId> el;
    int count = 0;
    if (CallSolver(nubEle2f2d, win, el, count) != 0)
        return TripleClass(win[0], win[1], win[2]);
    {
        TELEINd wm = w_[i];
        wm.rr = win[1].rr;
        w_[i] = wm;
    }
    const TELEINd& p = w_[i - 1];
    // Same count as in BodyIndex. An egg needs no case of its own: EggAdjust has cleared the
    // straight and the entry, which leaves 1 + 1 = 2.
    int k = 1 + (Nz(p.para2) ? 1 : 0) + (Nz(p.tl) ? 1 : 0) + (Nz(w_[i].para1) ? 1 : 0);
    k = std::min(k, count - 2);
    ElementToWork(el[0], i - 1);
    ElementToWork(el[k], i);
    ElementToWork(el[count - 2], i + 1);
    for (int r : {i - 1, i + 1}) {
        TELEINd x = w_[r];
        x.mode1 = 3;
        w_[r] = x;
    }
    return kOk;
}

std::int32_t Solver::JoinChain(int a, int b, bool forward) {
    if (!newFix2_ && (IsArc(w_[a]) || IsArc(w_[b])))
        return kNoData;
    for (int k = a; k < b; ++k)
        EggAdjust(k);
    std::vector<TELEINd> win = Window(a, b, true);
    std::vector<TSENKEId> el;
    int count = 0;
    if (CallSolver(forward ? nubEle2LF2d : nubEle2FL2d, win, el, count) != 0)
        return TripleClass(win[0], win[1], win[2]);
    TakeChain(a, b, win, el, count);
    return kOk;
}

std::int32_t Solver::JoinToPoint(int a, int b, bool forward) {
    for (int k = a; k < b; ++k)
        EggAdjust(k);
    std::vector<TELEINd> win = Window(a, b, false);
    std::vector<TSENKEId> el;
    int count = 0;
    if (CallSolver(forward ? nubEle2L1d : nubEle1L2d, win, el, count) != 0)
        return TripleClass(win[0], win[1], win[2]);
    TakeChain(a, b, win, el, count);
    return kOk;
}

// endForm joins the last three rows, where the one-point row comes last and so must not be turned
// round; the other form joins the first three, whose last row is fixed and, in mode 3, handed over
// by its end.
std::int32_t Solver::Join3(int a, bool endForm) {
    EggAdjust(a);
    EggAdjust(a + 1);
    std::vector<TELEINd> win = Window(a, a + 2, !endForm);
    std::vector<TSENKEId> el;
    int count = 0;
    if (CallSolver(endForm ? nubEle2F1Ld : nubEle1LF2d, win, el, count) != 0)
        return TripleClass(win[0], win[1], win[2]);
    const TELEINd& p = win[0];
    int k = 1 + (Nz(p.para2) ? 1 : 0) + (Nz(p.tl) ? 1 : 0) + (Nz(win[1].para1) ? 1 : 0);
    k = std::min(k, count - 2);
    ElementToWork(el[0], a);
    ElementToWork(el[k], a + 1);
    ElementToWork(el[count - 2], a + 2);
    for (int r : {a, a + 2}) {
        TELEINd x = w_[r];
        x.mode1 = 3;
        w_[r] = x;
    }
    return kOk;
}

// The order runs from joins of two or three rows to the longer runs, and a nonzero code stops at
// once. Run calls again after a change, since a newly fixed row can serve the next join.
std::int32_t Solver::JoinPasses() {
    if (std::int32_t rc = JoinNeighbours())
        return rc;
    if (std::int32_t rc = newFix_ ? JoinChains() : kOk)
        return rc;
    return newFix2_ ? JoinChainsToPoints() : kOk;
}

// Neighbours joined: a fixed element and a one-point element beside it
// (where one is an arc), forward and backward, and a free element between
// two fixed ones.
std::int32_t Solver::JoinNeighbours() {
    // A row fixed at i is the fixed neighbour at i + 1, so one sweep can carry on through several
    // one-point rows. Two straights are passed over: a fixed straight does not determine the
    // direction of one through a single point.
    for (int i = 1; i < n_; ++i) {
        if (f_[i - 1].m == 2 && f_[i].m == 1 && (IsArc(w_[i - 1]) || IsArc(w_[i]))) {
            if (std::int32_t rc = Join2to1(i - 1, true))
                return Fail(rc, i + 1);
            f_[i].m = 2;
            f_[i - 1].P2 = f_[i].P1 = true;
            changed_ = true;
        }
    }
    for (int j = n_ - 2; j >= 0; --j) {
        if (f_[j].m == 1 && f_[j + 1].m == 2 && (IsArc(w_[j]) || IsArc(w_[j + 1]))) {
            if (std::int32_t rc = Join2to1(j, false))
                return Fail(rc, j + 1);
            f_[j].m = 2;
            f_[j].P2 = f_[j + 1].P1 = true;
            changed_ = true;
        }
    }
    for (int i = 1; i + 1 < n_; ++i) {
        if (f_[i - 1].m == 2 && f_[i].m == 0 && f_[i + 1].m == 2) {
            if (std::int32_t rc = Join2f2(i))
                return Fail(rc, i + 1);
            f_[i].m = 2;
            f_[i - 1].P2 = f_[i].P1 = f_[i].P2 = f_[i + 1].P1 = true;
            // The length now follows from the neighbours; left set, it would let ExtendByLength
            // use it as well.
            f_[i].L = false;
            changed_ = true;
        }
    }
    return kOk;
}

// Runs of free straight elements between two fixed elements, forward and
// backward.
std::int32_t Solver::JoinChains() {
    for (int k = 1; k <= n_ - 3; ++k) {
        if (!(f_[k - 1].m == 2 && f_[k].m == 0 && f_[k].L))
            continue;
        int found = -1;
        for (int a = k + 1; a <= n_ - 2; ++a) {
            if (f_[a].m != 0)
                break;
            // Tested before the length, so the free row next to the far fixed one needs no length
            // condition; it takes up what the others leave. Fixed, free with length, free without,
            // fixed is a run, with k = 1 and found = 2.
            if (f_[a + 1].m == 2) {
                found = a;
                break;
            }
            if (!f_[a].L)
                break;
        }
        if (found < 0)
            continue;
        const int a = found;
        if (std::int32_t rc = JoinChain(k - 1, a + 1, true))
            return Fail(rc, a + 1);
        f_[k - 1].P2 = true;
        for (int x = k; x <= a; ++x) {
            f_[x].P1 = f_[x].P2 = true;
            f_[x].m = 2;
            f_[x].L = false;
        }
        f_[a + 1].P1 = true;
        changed_ = true;
    }
    // The mirror case: lengths are known from the far end and the row without one is the first. A
    // run with lengths throughout was taken by the forward sweep.
    for (int b = n_ - 2; b >= 2; --b) {
        if (!(f_[b + 1].m == 2 && f_[b].m == 0 && f_[b].L))
            continue;
        int found = -1;
        for (int c = b - 1; c >= 1; --c) {
            if (f_[c].m != 0)
                break;
            if (f_[c - 1].m == 2) {
                found = c;
                break;
            }
            if (!f_[c].L)
                break;
        }
        if (found < 0)
            continue;
        const int c = found;
        if (std::int32_t rc = JoinChain(c - 1, b + 1, false))
            return Fail(rc, c + 1);
        f_[c - 1].P2 = true;
        for (int x = c; x <= b; ++x) {
            f_[x].P1 = f_[x].P2 = true;
            f_[x].m = 2;
            if (x != c)
                f_[x].L = false;
        }
        f_[b + 1].P1 = true;
        changed_ = true;
    }
    return kOk;
}

// Runs of free straight elements between a fixed element and a one-point
// element, forward and backward, and the three elements at either end.
std::int32_t Solver::JoinChainsToPoints() {
    // A single point gives fewer conditions than a fixed element, so the free rows of the run must
    // have a length throughout; the scan stops at the first without one.
    for (int l = 1; l <= n_ - 2; ++l) {
        if (!(f_[l - 1].m == 2 && f_[l].m == 0 && f_[l].L))
            continue;
        int found = -1;
        for (int b = l + 1; b <= n_ - 1; ++b) {
            if (f_[b].m == 1) {
                found = b;
                break;
            }
            if (f_[b].m != 0 || !f_[b].L)
                break;
        }
        if (found < 0)
            continue;
        const int b = found;
        if (std::int32_t rc = JoinToPoint(l - 1, b, true))
            return Fail(rc, l + 1);
        f_[l - 1].P2 = true;
        for (int x = l; x <= b - 1; ++x) {
            f_[x].P1 = f_[x].P2 = true;
            f_[x].m = 2;
            f_[x].L = false;
        }
        f_[b].P1 = true;
        f_[b].m = 2;
        changed_ = true;
    }
    for (int b = n_ - 2; b >= 1; --b) {
        if (!(f_[b + 1].m == 2 && f_[b].m == 0 && f_[b].L))
            continue;
        int found = -1;
        for (int e = b - 1; e >= 0; --e) {
            if (f_[e].m == 1) {
                found = e;
                break;
            }
            if (f_[e].m != 0 || !f_[e].L)
                break;
        }
        if (found < 0)
            continue;
        const int e = found;
        if (std::int32_t rc = JoinToPoint(e, b + 1, false))
            return Fail(rc, b + 1);
        f_[e].m = 2;
        f_[e].P2 = true;
        for (int x = e + 1; x <= b; ++x) {
            f_[x].P1 = f_[x].P2 = true;
            f_[x].m = 2;
            f_[x].L = false;
        }
        f_[b + 1].P1 = true;
        changed_ = true;
    }
    // What the sweeps above leave over: the free row has no length, but the last row does, which
    // supplies the missing condition. The reported row n_ - 1 is the one-based number of the free
    // row.
    if (n_ > 2 && f_[n_ - 3].m == 2 && f_[n_ - 2].m == 0 && f_[n_ - 1].m == 1 && f_[n_ - 1].L) {
        if (std::int32_t rc = Join3(n_ - 3, true))
            return Fail(rc, n_ - 1);
        f_[n_ - 3].P2 = f_[n_ - 2].P1 = f_[n_ - 2].P2 = f_[n_ - 1].P1 = true;
        f_[n_ - 2].m = f_[n_ - 1].m = 2;
        f_[n_ - 1].L = false;
        changed_ = true;
    }
    if (n_ > 2 && f_[0].m == 1 && f_[0].L && f_[1].m == 0 && f_[2].m == 2) {
        if (std::int32_t rc = Join3(0, false))
            return Fail(rc, 2);
        f_[0].m = 2;
        f_[0].L = false;
        f_[0].P2 = f_[1].P1 = f_[1].P2 = f_[2].P1 = true;
        f_[1].m = 2;
        changed_ = true;
    }
    return kOk;
}

// Runs the links one after another from the given start. A link that fails to evaluate adds no
// distance but still gets an entry, so ends and dirs match links by index and callers can read the
// body's end from the front and the next row's start from the back.
std::vector<Pt> Solver::Chain(double x, double y, double s, const std::vector<Link>& links,
                              std::vector<double>& dirs) const {
    std::vector<Pt> ends;
    dirs.clear();
    for (const Link& l : links) {
        TSENKEId e = l.e;
        e.x1 = x;
        e.y1 = y;
        e.s1 = s;
        double ex = x, ey = y, es = s;
        if (Evaluate(e, l.len, ex, ey, es) != 0) {
            ex = x;
            ey = y;
            es = s;
        }
        x = ex;
        y = ey;
        s = es;
        ends.push_back({x, y});
        dirs.push_back(NormRad(s));
    }
    return ends;
}

// Runs from point 1 over the known length and then over what lies between the rows, to place the
// free next row. That row gets its start and direction, with both points there, because its own
// end is not known yet.
void Solver::ExtendForward(int i, double length) {
    TELEINd r = w_[i], nb = w_[i + 1];
    std::vector<Link> links;
    TSENKEId body{};
    SetShape(body, kind_, r.rr, 0, r.rr);
    links.push_back({body, length});
    if (r.para2 < 0 && IsArc(r) && IsArc(nb)) {
        TSENKEId egg{};
        SetShape(egg, kind_, r.rr, r.para2, nb.rr);
        links.push_back({egg, TransLen(kind_, r.rr, r.para2, nb.rr)});
    } else {
        TSENKEId ex{}, st{}, en{};
        SetShape(ex, kind_, r.rr, r.para2, 0);
        links.push_back({ex, TransLen(kind_, r.rr, r.para2, 0)});
        SetShape(st, kind_, 0, 0, 0);
        links.push_back({st, IsArc(r) ? r.tl : 0.0});
        SetShape(en, kind_, 0, nb.para1, nb.rr);
        links.push_back({en, TransLen(kind_, 0, nb.para1, nb.rr)});
    }
    std::vector<double> dirs;
    std::vector<Pt> ends = Chain(r.x1, r.y1, r.s1, links, dirs);
    r.x2 = ends.front().x;
    r.y2 = ends.front().y;
    nb.x1 = nb.x2 = ends.back().x;
    nb.y1 = nb.y2 = ends.back().y;
    nb.s1 = dirs.back();
    r.mode1 = 3;
    nb.mode1 = 3;
    SetCentre(nb);
    w_[i] = r;
    w_[i + 1] = nb;
}

// Travels against the alignment from point 2: directions are turned by half a circle and radii
// change sign, since an arc that bends left one way bends right the other. The results are turned
// back before they are stored.
void Solver::ExtendBackward(int i, double length) {
    TELEINd r = w_[i], nb = w_[i - 1];
    double s0 = IsArc(r) ? NormRad(ArcDirAt2(r) + kPi) : NormRad(r.s1 + kPi);
    std::vector<Link> links;
    TSENKEId body{};
    SetShape(body, kind_, -r.rr, 0, -r.rr);
    links.push_back({body, length});
    if (nb.para2 < 0 && IsArc(r) && IsArc(nb)) {
        TSENKEId egg{};
        SetShape(egg, kind_, -r.rr, nb.para2, -nb.rr);
        links.push_back({egg, TransLen(kind_, -r.rr, nb.para2, -nb.rr)});
    } else {
        TSENKEId en{}, st{}, ex{};
        SetShape(en, kind_, -r.rr, r.para1, 0);
        links.push_back({en, TransLen(kind_, -r.rr, r.para1, 0)});
        SetShape(st, kind_, 0, 0, 0);
        links.push_back({st, IsArc(nb) ? nb.tl : 0.0});
        SetShape(ex, kind_, 0, nb.para2, -nb.rr);
        links.push_back({ex, TransLen(kind_, 0, nb.para2, -nb.rr)});
    }
    std::vector<double> dirs;
    const double sx = r.x2, sy = r.y2;
    std::vector<Pt> ends = Chain(sx, sy, s0, links, dirs);
    r.x1 = ends.front().x;
    r.y1 = ends.front().y;
    r.s1 = NormRad(dirs.front() + kPi);
    r.x2 = sx;
    r.y2 = sy;
    nb.x1 = nb.x2 = ends.back().x;
    nb.y1 = nb.y2 = ends.back().y;
    nb.s1 = NormRad(dirs.back() + kPi);
    r.mode1 = 3;
    nb.mode1 = 3;
    SetCentre(nb);
    w_[i] = r;
    w_[i - 1] = nb;
}

void Solver::ExtendEnd(int i, bool forward, double length) {
    TELEINd r = w_[i];
    TSENKEId e{};
    if (forward) {
        SetShape(e, kind_, r.rr, 0, r.rr);
        e.x1 = r.x1;
        e.y1 = r.y1;
        e.s1 = r.s1;
        double x = r.x1, y = r.y1, s = r.s1;
        EvaluateAt(e, length, x, y, s);
        r.x2 = x;
        r.y2 = y;
    } else {
        SetShape(e, kind_, -r.rr, 0, -r.rr);
        e.x1 = r.x2;
        e.y1 = r.y2;
        e.s1 = NormRad(r.s1 + kPi);
        double x = e.x1, y = e.y1, s = e.s1;
        EvaluateAt(e, length, x, y, s);
        r.x1 = x;
        r.y1 = y;
        r.s1 = NormRad(s + kPi);
    }
    r.mode1 = 3;
    SetCentre(r);
    w_[i] = r;
}

void Solver::ExtendByLength() {
    auto len = [&](int i) { return std::fabs(in_[i].ll); };
    for (int i = 0; i + 1 < n_; ++i) {
        // Not done when the row after the free one is fixed: Join2f2 fits that free row between
        // two fixed ones, and the length here would be one condition too many. Clearing L makes
        // sure a length is used once.
        if (f_[i].m == 2 && f_[i].L && f_[i].P1 && f_[i + 1].m == 0 && (i + 2 == n_ || f_[i + 2].m != 2)) {
            ExtendForward(i, len(i));
            f_[i + 1].m = 2;
            f_[i].P2 = f_[i + 1].P1 = true;
            f_[i].L = false;
            changed_ = true;
        }
    }
    for (int a = n_ - 1; a >= 1; --a) {
        if (f_[a].m == 2 && f_[a].L && f_[a].P2 && f_[a - 1].m == 0 && (a == 1 || f_[a - 2].m != 2)) {
            ExtendBackward(a, len(a));
            f_[a - 1].m = 2;
            f_[a - 1].P2 = f_[a].P1 = true;
            f_[a].L = false;
            changed_ = true;
        }
    }
    if (n_ > 0 && f_[0].P2 && f_[0].L && !f_[0].P1) {
        ExtendEnd(0, false, len(0));
        f_[0].P1 = true;
        f_[0].L = false;
    }
    if (n_ > 0 && f_[n_ - 1].P1 && f_[n_ - 1].L && !f_[n_ - 1].P2) {
        ExtendEnd(n_ - 1, true, len(n_ - 1));
        f_[n_ - 1].P2 = true;
        f_[n_ - 1].L = false;
    }
}

// Called when the rows are fixed throughout. It closes junctions that are still open on one side
// by intersecting straights; a junction with an arc cannot be closed here and gives 5001. Setting
// P1 of the next row lets the loop carry on to the following junction.
std::int32_t Solver::CloseEnds() {
    for (int i = 0; i + 1 < n_; ++i) {
        if (!((f_[i].P1 && !f_[i].P2) || (f_[i + 1].P2 && !f_[i + 1].P1)))
            continue;
        if (IsArc(w_[i]) || IsArc(w_[i + 1])) {
            failRow_ = i + 1;
            return 5001;
        }
        TELEINd a = w_[i], b = w_[i + 1];
        double x = 0, y = 0;
        std::int32_t rc = nubInterLined(kInt, a.x1, a.y1, a.s1, 0, b.x2, b.y2, b.s1, 0, &x, &y);
        if (rc != 0) {
            // Parallel straights: the junction cannot be closed.
            failRow_ = i + 1;
            return 5001;
        }
        if (!(a.x2 == b.x1 && a.y2 == b.y1)) {
            a.x2 = b.x1 = x;
            a.y2 = b.y1 = y;
        }
        w_[i] = a;
        w_[i + 1] = b;
        f_[i].P2 = f_[i + 1].P1 = true;
    }
    if (n_ > 0 && f_[0].P2 && !f_[0].P1) {
        TELEINd r = w_[0];
        r.x1 = r.x2;
        r.y1 = r.y2;
        if (IsArc(r))
            r.s1 = ArcDirAt2(r);
        w_[0] = r;
        f_[0].P1 = true;
    }
    if (n_ > 0 && f_[n_ - 1].P1 && !f_[n_ - 1].P2) {
        TELEINd r = w_[n_ - 1];
        r.x2 = r.x1;
        r.y2 = r.y1;
        w_[n_ - 1] = r;
        f_[n_ - 1].P2 = true;
    }
    failRow_ = 0;
    return kOk;
}

// Direction at point 2 and length of a solved row.
void EndDirection(const TELEINd& r, double& dir, double& len) {
    if (IsArc(r)) {
        double a1 = NormRad(r.s1);
        dir = ArcDirAt2(r);
        double w = NormRad((dir - a1) * Sgn(r.rr));
        len = std::fabs(r.rr) * w;
        // Equal start and end directions can come out as almost a full turn through rounding, say
        // 2 pi - 1e-9; that is taken as an arc of no length rather than a whole circle.
        if (std::fabs(w - 6.283185307179586) < 1e-8)
            len = 0;
    } else {
        dir = r.s1;
        // Measured along the row's direction, so a point 2 that lies 5 behind point 1 gives -5.
        len = Lcl(kInt, r.x1, r.y1, r.s1, r.x2, r.y2).x;
    }
}

struct Seq {
    TSENKEId e[5];
    int count = 0;
};

// Positions a sequence: each element ends where the next starts.
void CloseSeq(TSENKEId* e, int count) {
    for (int j = 0; j < count; ++j) {
        if (j + 1 < count) {
            e[j].x2 = e[j + 1].x1;
            e[j].y2 = e[j + 1].y1;
            e[j].s2 = NormRad(e[j + 1].s1);
        } else {
            e[j].x2 = e[j].x1;
            e[j].y2 = e[j].y1;
            e[j].s2 = NormRad(e[j].s1);
        }
    }
}

void Start(TSENKEId& e, double x, double y, double s) {
    e.x1 = x;
    e.y1 = y;
    e.s1 = NormRad(s);
}

Seq ElementsArc(int kind, TELEINd r, const FixState& fs, bool egg, double nextRr) {
    if (!fs.P1)
        r.para1 = 0;
    if (!fs.P2) {
        r.para2 = 0;
        r.tl = 0;
    }
    TSENKEId e0{}, e1{}, e2{}, e3{}, e4{};
    SetShape(e0, kind, 0, r.para1, r.rr);
    e0.len = TransLen(kind, r.rr, r.para1, 0);
    SetShape(e1, 2, r.rr, 0, r.rr);
    double endDir = 0, arcLen = 0;
    EndDirection(r, endDir, arcLen);
    e1.len = arcLen;
    if (egg) {
        SetShape(e2, kind, r.rr, r.para2, nextRr);
        e2.len = TransLen(kind, r.rr, r.para2, nextRr);
    } else {
        SetShape(e2, kind, r.rr, r.para2, 0);
        e2.len = TransLen(kind, r.rr, r.para2, 0);
    }
    SetShape(e3, kind, 0, 0, 0);
    e3.len = egg ? 0 : r.tl;
    SetShape(e4, kind, 0, 0, 0);
    e4.len = 0;
    // Entry transition: run backwards from the arc's start.
    {
        TSENKEId back{};
        SetShape(back, kind, -r.rr, r.para1, 0);
        Start(back, r.x1, r.y1, r.s1 + kPi);
        double x = back.x1, y = back.y1, s = back.s1;
        EvaluateAt(back, e0.len, x, y, s);
        Start(e0, x, y, s + kPi);
    }
    Start(e1, r.x1, r.y1, r.s1);
    Start(e2, r.x2, r.y2, endDir);
    double x = e2.x1, y = e2.y1, s = e2.s1;
    EvaluateAt(e2, e2.len, x, y, s);
    Start(e3, x, y, s);
    if (!egg) {
        EvaluateAt(e3, e3.len, x, y, s);
        Start(e4, x, y, s);
    }
    Seq q;
    if (egg) {
        Start(e4, x, y, s);
        TSENKEId all[4] = {e0, e1, e2, e4};
        bool keep[4] = {r.para1 != 0, true, r.para2 != 0, true};
        for (int j = 0; j < 4; ++j)
            if (keep[j])
                q.e[q.count++] = all[j];
    } else {
        TSENKEId all[5] = {e0, e1, e2, e3, e4};
        bool keep[5] = {r.para1 != 0, true, r.para2 != 0, r.tl != 0, true};
        for (int j = 0; j < 5; ++j)
            if (keep[j])
                q.e[q.count++] = all[j];
    }
    CloseSeq(q.e, q.count);
    return q;
}

Seq ElementsStraight(int kind, const TELEINd& r) {
    Seq q;
    q.count = 2;
    double dir = 0, len = 0;
    EndDirection(r, dir, len);
    SetShape(q.e[0], kind, 0, 0, 0);
    Start(q.e[0], r.x1, r.y1, r.s1);
    q.e[0].len = len;
    SetShape(q.e[1], kind, 0, 0, 0);
    Start(q.e[1], r.x2, r.y2, r.s1);
    q.e[1].len = 0;
    CloseSeq(q.e, 2);
    return q;
}

// Lays the rows out one after another, with w as the index of the last row written. It starts from
// row 0 and an empty log and works on copies of the rows, so Run can call it again.
void Solver::MainPoints() {
    tLog.Clear();
    int w = 0;
    bool written = false;
    syu_->nn = 0;
    {
        TTeskSYU_DATA r0 = syu_->data[0];
        // writeSeq takes its first station from the row it overwrites, so row 0 needs the start
        // station beforehand.
        r0.sta = syu_->ssta;
        syu_->data[0] = r0;
    }
    auto writeSeq = [&](const Seq& q) {
        double sta = syu_->data[w].sta;
        for (int j = 0; j < q.count; ++j) {
            TTeskSYU_DATA row = syu_->data[w + j];
            ElementToRow(q.e[j], row);
            row.sta = sta;
            syu_->data[w + j] = row;
            sta += std::fabs(q.e[j].len);
        }
        // Moves on by one less than was written: the closing row of this element is overwritten by
        // the first of the next. A straight and an arc with two transitions write 2 and 4
        // elements, w goes 0, 1, 4 and nn becomes 5.
        w += q.count - 1;
        written = true;
    };
    for (int i = 0; i < n_; ++i) {
        TELEINd r = w_[i];
        FixState fs = f_[i];
        const double nextRr = i + 1 < n_ ? w_[i + 1].rr : 0.0;
        if (i > 0 && w_[i - 1].para2 < 0)
            r.para1 = 0;
        if (newFix_ && fs.m == 2 && (in_[i].mode1 == 2 || in_[i].mode1 == 6) && (!fs.P1 || !fs.P2))
            fs.P1 = fs.P2 = true;
        const bool egg = IsArc(r) && r.rr * nextRr != 0 && r.para2 < 0;
        int count = 0;
        if (fs.m == 2 && (fs.P1 || fs.P2)) {
            if (!fs.P2) {
                r.x2 = r.x1;
                r.y2 = r.y1;
            } else if (!fs.P1) {
                r.x1 = r.x2;
                r.y1 = r.y2;
            }
            Seq q = IsArc(r) ? ElementsArc(kind_, r, fs, egg, nextRr) : ElementsStraight(kind_, r);
            writeSeq(q);
            count = q.count;
        } else if (newFix_) {
            // A row without a place gets zero-length rows at the point reached so far. Their
            // number is the one ElementsArc or ElementsStraight would give with both junctions
            // known.
            if (!IsArc(r))
                count = 2;
            else if (egg)
                count = r.para1 == 0 ? 3 : 4;
            else
                count = 5 - (r.tl == 0) - (r.para2 == 0) - (r.para1 == 0);
            if (w > 0) {
                TTeskSYU_DATA last = syu_->data[w];
                Seq q;
                q.count = count;
                for (int j = 0; j < count; ++j) {
                    SetShape(q.e[j], kind_, 0, 0, 0);
                    Start(q.e[j], last.x2, last.y2, last.s2);
                    q.e[j].len = 0;
                    q.e[j].x2 = last.x2;
                    q.e[j].y2 = last.y2;
                    q.e[j].s2 = last.s2;
                }
                writeSeq(q);
            }
        }
        // One entry per element apart from the closing one, which the next sequence overwrites;
        // the entry after the loop stands for the last closing row. The straight and arc above log
        // 0, 1, 1, 1 and then 1, as many as nn.
        for (int j = 0; j + 1 < count; ++j)
            tLog.Append(i);
    }
    syu_->esta = syu_->ssta;
    if (written) {
        tLog.Append(n_ - 1);
        syu_->nn = w + 1;
        TTeskSYU_DATA lr = syu_->data[w];
        syu_->esta = lr.sta + lr.len;
        lr.curve = kSyuEndKind;
        syu_->data[w] = lr;
    }
}

std::int32_t Solver::Run(std::int32_t& failRow) {
    syu_->nn = 0;
    BuildWorkRows();
    AdjustTransitions();
    PrepareFixedPairs();
    std::int32_t code = 0;
    int unfixed = 0;
    // A round that changes something fixes at least one more row, and none is released again, so
    // the rounds end by themselves; the guard is an upper limit on top of that.
    for (int guard = 0; guard < 4 * n_ + 16; ++guard) {
        changed_ = false;
        code = JoinPasses();
        if (code != 0)
            break;
        ExtendByLength();
        if (!changed_) {
            for (int i = 0; i < n_; ++i)
                if (f_[i].m != 2) {
                    unfixed = i + 1;
                    break;
                }
            break;
        }
    }
    if (code == 0 && unfixed == 0)
        code = CloseEnds();
    if (code == 0 && unfixed == 0)
        MainPoints();
    // With the first option the rows that could be placed are written after a failure too. After a
    // success this repeats the call above with the same result.
    if (newFix_)
        MainPoints();
    if (tFailAfterMainPointsForTest)
        throw std::runtime_error("injected solve failure");
    if (code != 0) {
        failRow = failRow_;
        return code;
    }
    if (unfixed != 0) {
        failRow = unfixed;
        return 5001;
    }
    failRow = 0;
    return kOk;
}

// Turns away rows that the circle and direction formulas cannot take: two points closer than 1e-9,
// or further apart than the diameter. Radius 50 with points 120 apart fails. An unknown mode fails
// too, so the solver meets modes 0 to 6 alone.
bool RowCheck(const TTeskFIX_DATA& r) {
    switch (r.mode1) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 5:
        return true;
    case 2: {
        double d = Dist(r.x1, r.y1, r.x2, r.y2);
        if (d < 1e-9)
            return false;
        return !(r.rr != 0 && d > std::fabs(2 * r.rr));
    }
    case 6: {
        double xc, yc, rad;
        return ArcCenter3(r.x1, r.y1, r.x2, r.y2, r.xm, r.ym, xc, yc, rad) == 0;
    }
    default:
        return false;
    }
}

} // namespace

thread_local bool tFailAfterMainPointsForTest = false;

std::int32_t ArcCenter3(double x1, double y1, double x2, double y2, double x3, double y3, double& xc,
                        double& yc, double& r) {
    xc = yc = r = 0;
    double d12 = 0, l12 = 0, d23 = 0, l23 = 0, d31 = 0, l31 = 0;
    nubDirectiond(kInt, x1, y1, x2, y2, &d12, &l12);
    nubDirectiond(kInt, x2, y2, x3, y3, &d23, &l23);
    nubDirectiond(kInt, x3, y3, x1, y1, &d31, &l31);
    double v = Lcl(kInt, x1, y1, d12, x3, y3).y;
    // The product is zero for coincident points as well as for points on one line. The negated
    // comparison also refuses a NaN, which a plain <= would let through.
    if (!(std::fabs(l12 * l23 * l31 * v) > 1e-9))
        return 2003;
    double x = 0, y = 0;
    std::int32_t rc = nubInterLined(kInt, (x1 + x2) / 2, (y1 + y2) / 2, d12 + kHalfPi, 0, (x2 + x3) / 2,
                                    (y2 + y3) / 2, d23 + kHalfPi, 0, &x, &y);
    if (rc == 0) {
        xc = x;
        yc = y;
        r = Dist(x, y, x1, y1) * Sgn(v);
    }
    return rc;
}

// Returns -1 for an empty list, 5001 for an unusable row or an unfixed one, or the code of the
// join that failed. The rows are solved as copies in internal axes; in the caller's list the
// solver changes lengths alone.
std::int32_t SolveFixed(int mode, TTeskFIX* fix, TTeskSYU* syu, std::int32_t* err) {
    SetErr(err, 0);
    if (!syu || !syu->data || !fix)
        return kNoData;
    const int n = TrimFixRows(*fix);
    if (n == 0)
        return -1;
    std::vector<TTeskFIX_DATA> in(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        in[i] = fix->data[i];
        ConvertFixRow(in[i], mode);
    }
    for (int i = 0; i < n; ++i) {
        if (!RowCheck(in[i])) {
            SetErr(err, i);
            return 5001;
        }
    }
    syu->nn = 0;
    syu->curve = fix->curve;
    std::int32_t failRow = 0;
    std::int32_t rc;
    try {
        Solver s(fix->curve, std::move(in), fix, syu);
        rc = s.Run(failRow);
    } catch (...) {
        // A failure inside the solve is reported as such (its reason kept as
        // the thread's last error); the rows written stay, in the caller's axes.
        kel::detail::KeepCurrentException();
        rc = kNoData;
        failRow = 0;
    }
    ConvertAlignment(syu, mode);
    syu->inputflg = 4;
    SetErr(err, failRow);
    // A solve that wrote no rows is a failure; a failure keeps its own code
    // (an unfixed element stays 5001 also when no main points were built).
    if (syu->nn == 0 && rc == 0)
        return kNoData;
    return rc;
}

} // namespace kel::solve

extern "C" {

// Returns the former setting as -1 or 0, which can be passed back to restore it, as the flag is
// tested against zero. It holds for the calling thread.
KEL_EXPORT std::int32_t newFixMode(std::int32_t Flag) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        std::int32_t prev = kel::solve::tNewFix ? -1 : 0;
        kel::solve::tNewFix = Flag != 0;
        return prev;
    });
}

KEL_EXPORT std::int32_t newFixMode2(std::int32_t Flag) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        std::int32_t prev = kel::solve::tNewFix2 ? -1 : 0;
        kel::solve::tNewFix2 = Flag != 0;
        return prev;
    });
}

KEL_EXPORT std::int32_t GetNewFixMode() {
    return kel::CBoundary(0, [&] { return kel::solve::tNewFix ? -1 : 0; });
}

KEL_EXPORT std::int32_t orvArcCenter3(kel::TAXISMode Mode, double X1, double Y1, double X2, double Y2,
                                      double X3, double Y3, double* XC, double* YC, double* Radius) {
    return kel::CBoundary(kel::solve::kNoData, [&]() -> std::int32_t {
        if (XC)
            *XC = 0;
        if (YC)
            *YC = 0;
        if (Radius)
            *Radius = 0;
        if (Mode == 2) {
            kel::solve::Swap2(X1, Y1);
            kel::solve::Swap2(X2, Y2);
            kel::solve::Swap2(X3, Y3);
        }
        double xc = 0, yc = 0, r = 0;
        std::int32_t rc = kel::solve::ArcCenter3(X1, Y1, X2, Y2, X3, Y3, xc, yc, r);
        if (rc != 0)
            return rc;
        if (Mode == 2)
            kel::solve::Swap2(xc, yc);
        if (XC)
            *XC = xc;
        if (YC)
            *YC = yc;
        if (Radius)
            *Radius = r;
        return rc;
    });
}

KEL_EXPORT std::int32_t orvSyu4(kel::TAXISMode Mode, kel::TTeskFIX* Fix, kel::TTeskSYU* Syu,
                                std::int32_t* Err) {
    return kel::CBoundary(kel::solve::kNoData, [&] { return kel::solve::SolveFixed(Mode, Fix, Syu, Err); });
}

// The table belongs to the calling thread's log and is neither copied nor to be freed. A later
// solve on the same thread rewrites it and may move it, so the pointer holds until then. Before
// anything was logged it is null; an empty log that has storage gives a pointer with Count 0.
KEL_EXPORT std::int32_t* GetLastFixIndexTable(std::int32_t* Count, std::int32_t** Table) {
    return kel::CBoundary<std::int32_t*>(nullptr, [&]() -> std::int32_t* {
        auto& v = kel::solve::tLog.v;
        std::int32_t* p = v.capacity() ? v.data() : nullptr;
        if (Count)
            *Count = static_cast<std::int32_t>(v.size());
        if (Table)
            *Table = p;
        return p;
    });
}

} // extern "C"
