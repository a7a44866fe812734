// Widening execution: two one-sided passes over the curve analysis write
// width stations into scratch rows, which are merged (the shift is the mean
// of the two passes) and written into area 0 of the target block.
#include "core/base/Stream.h"
#include "engine/section/MACurve.h"
#include "engine/section/OfkData.h"
#include "engine/section/WR60Data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kel {

namespace {

// Stations no further apart than this count as one point when rows are compared, resampled and
// merged.
constexpr double kStaEps = 1e-6;

// A scratch cross-section row. w[0] and w[1] hold full component widths per side, counted outwards
// from the centre, not just the widening.
struct FRow {
    double sta = 0;
    double shift = 0;
    std::vector<double> w[2];
};

using Pair = std::array<std::vector<double>, 2>;

std::string Fmt(const char* name, int s, int a, int k) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s(Lr=%d, idx=%d, kk=%d)", name, s, a, k);
    return buf;
}

FRow Interpolate(const FRow& a, const FRow& b, double x) {
    // Starting from a copy of a keeps its components where b has fewer; the loop blends only those
    // both rows have.
    FRow r = a;
    r.sta = x;
    const double d = b.sta - a.sta;
    // Two rows at one station would divide by zero, so t = 0 yields the values of a. With rows at
    // 100 and 120, x = 110 gives t = 0.5, and widths 3.0 and 3.5 become 3.25.
    const double t = d != 0 ? (x - a.sta) / d : 0.0;
    r.shift = a.shift + (b.shift - a.shift) * t;
    for (int s = 0; s < 2; ++s)
        for (size_t k = 0; k < r.w[s].size() && k < b.w[s].size(); ++k)
            r.w[s][k] = a.w[s][k] + (b.w[s][k] - a.w[s][k]) * t;
    return r;
}

bool SameRow(const FRow& a, const FRow& b) {
    // The tolerance applies to the station alone. Shift and widths must be equal exactly, so two
    // rows at one station with different widths are both kept and form a step.
    return std::fabs(a.sta - b.sta) <= kStaEps && a.shift == b.shift && a.w[0] == b.w[0] && a.w[1] == b.w[1];
}

void SortUniq(std::vector<FRow>& rows) {
    // The stable sort keeps rows of equal station in the order they were written, which preserves
    // the direction of a step. unique then compares neighbours only, so it depends on this sort.
    std::stable_sort(rows.begin(), rows.end(), [](const FRow& x, const FRow& y) { return x.sta < y.sta; });
    rows.erase(std::unique(rows.begin(), rows.end(), SameRow), rows.end());
}

// The rows at the stations U (sorted): a row at the station is taken, other
// stations take the linear interpolation of their neighbours (the first or
// last row beyond the ends).
std::vector<FRow> Resample(const std::vector<FRow>& rows, const std::vector<double>& U) {
    std::vector<FRow> out;
    out.reserve(U.size());
    // j only moves forward, which is why both rows and U must be ascending. rows must not be empty
    // either, since front() and back() are used beyond the ends.
    size_t j = 0;
    for (double x : U) {
        while (j < rows.size() && rows[j].sta < x - kStaEps)
            ++j;
        // Where several rows share the station the first is taken; the interval after it then
        // interpolates from the last of them, because j has passed them all.
        if (j < rows.size() && std::fabs(rows[j].sta - x) <= kStaEps) {
            out.push_back(rows[j]);
        } else if (j == 0) {
            out.push_back(rows.front());
            out.back().sta = x;
        } else if (j == rows.size()) {
            out.push_back(rows.back());
            out.back().sta = x;
        } else {
            out.push_back(Interpolate(rows[j - 1], rows[j], x));
        }
    }
    return out;
}

// One pass for side s: it walks the curve records and appends rows in which only the widths of
// side s differ from Base. It holds references throughout, so the analysis list, the base row and
// the row vector must outlive it, and the analysis must not be rebuilt while it runs.
class TFukuPass {
public:
    // M.FAraData is dereferenced here, so the caller must have checked it for null.
    TFukuPass(TTeskWR62Data& F, TTeskWR60DATA& M, int side, const FRow& base, std::vector<FRow>& rows)
        : F(F), M(M), Ara(*M.FAraData), A(F.AnalysisFukuList2), s(side), Base(base), Rows(rows) {}

    void Run();

private:
    int Count() const { return static_cast<int>(A.Data.size()); }
    bool Valid(int r) const { return r >= 0 && r < Count(); }
    // Unchecked access: r must satisfy Valid(r). The helpers below do that test themselves.
    const TAnalysisFukuData2& Rec(int r) const { return A.Data[static_cast<size_t>(r)]; }
    // Records outside the list count as having no widening, shift or radius. The joint routines
    // can therefore ask for a - 1 or a + 1 at either end of the route without a test of their own.
    double D(int side, int r) const { return Valid(r) ? Rec(r).FDDSum[static_cast<size_t>(side)] : 0.0; }
    double D(int r) const { return D(s, r); }
    double sh(int r) const { return Valid(r) ? Rec(r).FShift : 0.0; }
    double RR(int r) const { return Valid(r) ? Rec(r).RR : 0.0; }
    // An element number outside the alignment gives 0.0, which a caller cannot tell from a real
    // station 0.
    double sta(int e) const { return e >= 0 && e < Ara.nn() ? Ara.GetData(e)->sta : 0.0; }
    double len(int e) const { return e >= 0 && e < Ara.nn() ? Ara.GetData(e)->len : 0.0; }
    // Widening of each widened lane on both sides for record r. An invalid r still gives vectors
    // of full length, filled with zeros, so they can be indexed like those of a real record.
    Pair Eff(int r) const {
        Pair p;
        for (int t = 0; t < 2; ++t) {
            p[t].assign(static_cast<size_t>(A.FkCount[t]), 0.0);
            if (Valid(r))
                for (int j = 0; j < A.FkCount[t]; ++j)
                    p[t][static_cast<size_t>(j)] = Rec(r).DD(t, j);
        }
        return p;
    }
    // Relies on record -1 being invalid.
    Pair Zero() const { return Eff(-1); }
    static double Sum(const std::vector<double>& v) {
        double x = 0;
        for (double d : v)
            x += d;
        return x;
    }
    // Widths of side t from the centre up to and including component k.
    static double EdgeOf(const FRow& row, int t, int k) {
        double x = 0;
        for (int i = 0; i <= k && i < static_cast<int>(row.w[t].size()); ++i)
            x += row.w[t][static_cast<size_t>(i)];
        return x;
    }
    // Edge distance in the unwidened cross-section, as opposed to EdgeOf on a row that already
    // carries widening.
    double MasterEdge(int t, int k) const { return EdgeOf(Base, t, k); }

    void Set(double p, double h, const Pair& W);
    void FukuAR(int a, int k);
    void FukuRA(int a, int k);
    void FukuRAR(int a, int k);
    // The exit clothoid of record a from the arc's widening to the next record's.
    void ExitClothoid(int a);
    void FukuRR(int a, int k);
    void FukuAA(int a, int k);
    void FukuALA(int a, int k);
    void FukuLR(int a, int k) { LineArc(a, k, true); }
    void FukuRL(int a, int k) { LineArc(a, k, false); }
    void FukuRLR(int a, int k);
    void SingleCurve();

    // Line-to-arc (entry) or arc-to-line (exit) at the arc of record a.
    void LineArc(int a, int k, bool entry);
    bool Geometric(int a, bool entry);
    double RinLength(int a) const;
    void RinWidths(int a, bool entry, double cp);

    TTeskWR62Data& F;
    TTeskWR60DATA& M;
    TARAData& Ara;
    const TAnalysisFukuMain2& A;
    int s;
    const FRow& Base;
    std::vector<FRow>& Rows;
};

// Appends a row at station p with shift h: the base row plus the widening W of side s. The other
// side keeps its master widths, because the merge takes each side from its own pass.
void TFukuPass::Set(double p, double h, const Pair& W) {
    // This only traces. The row is appended regardless, and the sort before the merge puts it in
    // its place.
    if (!Rows.empty() && Rows.back().sta >= p)
        TransitionDebugOut("SetFukuData：測点がマイナスか同じ");
    // The merge averages the shifts of both passes, so a one-sided widening must carry double the
    // shift in its own pass and none in the other. With h = 0.3 and widening on the left only, the
    // left pass writes 0.6 and the right pass 0, and their mean is 0.3 again.
    if (M.FHead.FOPT1 == 2) {
        const double T0 = Sum(W[static_cast<size_t>(s)]), T1 = Sum(W[static_cast<size_t>(1 - s)]);
        if (T0 == 0)
            h = 0;
        if (T1 == 0)
            h = 2 * h;
    }
    FRow row = Base;
    row.sta = p;
    row.shift = h;
    // Entry i of W belongs to component lanes[i], so the widening is added to that component and
    // not to component i.
    const auto& lanes = A.FkNo[static_cast<size_t>(s)];
    for (size_t i = 0; i < lanes.size() && i < W[static_cast<size_t>(s)].size(); ++i) {
        // A negative lane number turns into a huge size_t, so the bounds test below skips it
        // together with numbers that are too large.
        const size_t c = static_cast<size_t>(lanes[i]);
        if (c < row.w[s].size())
            row.w[s][c] += W[static_cast<size_t>(s)][i];
    }
    Rows.push_back(std::move(row));
}

// Entry transition over the element before the arc: the previous record's widening at its start,
// this record's at its end. For the first record the previous values are zero.
void TFukuPass::FukuAR(int a, int k) {
    TransitionDebugOut(Fmt("FukuAR", s, a, k));
    if (a > 0 ? (D(a - 1) == 0 && D(a) == 0) : D(0) == 0)
        return;
    const int e0 = Rec(a).SyuNo[0];
    Set(sta(e0), sh(a - 1), Eff(a - 1));
    Set(sta(e0 + 1), sh(a), Eff(a));
}

// Exit transition at the end of the arc. The two branches differ in their trace text; a missing
// next record counts as zero widening in either case.
void TFukuPass::FukuRA(int a, int k) {
    TransitionDebugOut(Fmt("FukuRA", s, a, k));
    if (a == Count() - 1) {
        if (D(a) == 0) {
            TransitionDebugOut("SetFukuRA:拡幅がないです2");
            return;
        }
    } else if (D(a) == 0 && D(a + 1) == 0) {
        TransitionDebugOut("SetFukuRA:拡幅がないです");
        return;
    }
    ExitClothoid(a);
}

void TFukuPass::FukuRAR(int a, int k) {
    TransitionDebugOut(Fmt("FukuRAR", s, a, k));
    if (D(a) == 0 && D(a + 1) == 0)
        return;
    ExitClothoid(a);
}

void TFukuPass::ExitClothoid(int a) {
    const int e2 = Rec(a).SyuNo[2];
    Set(sta(e2), sh(a), Eff(a));
    Set(sta(e2 + 1), sh(a + 1), Eff(a + 1));
}

// Two arcs meeting directly: the change is centred on the joint q with the exit run-off length of
// record a. For q = 200 and L = 20 the rows lie at 190 and 210. A length of zero writes no rows.
void TFukuPass::FukuRR(int a, int k) {
    TransitionDebugOut(Fmt("FukuRR", s, a, k));
    if (D(a) == 0 && D(a + 1) == 0)
        return;
    const double q = Valid(a + 1) ? sta(Rec(a + 1).SyuNo[1]) : sta(Rec(a).SyuNo[1] + 1);
    const double L = Rec(a).SSLL(s, 1);
    if (L == 0)
        return;
    Set(q - L / 2, sh(a), Eff(a));
    // With curves of opposite direction, both widened, this option brings the widening down to
    // zero at the joint instead of blending straight from one arc to the next.
    if (F.ExOpt4 && RR(a) * RR(a + 1) < 0 && D(a) != 0 && D(a + 1) != 0)
        Set(q, 0, Zero());
    Set(q + L / 2, sh(a + 1), Eff(a + 1));
}

// Two transition elements back to back, e2 and e2 + 1. Without ExOpt4 the widening runs in one
// line over both; with it, it drops to zero where they meet.
void TFukuPass::FukuAA(int a, int k) {
    TransitionDebugOut(Fmt("FukuAA", s, a, k));
    if (D(a) == 0 && D(a + 1) == 0)
        return;
    const int e2 = Rec(a).SyuNo[2];
    Set(sta(e2), sh(a), Eff(a));
    if (F.ExOpt4)
        Set(sta(e2 + 1), 0, Zero());
    Set(sta(e2 + 2), sh(a + 1), Eff(a + 1));
}

// The record between the two arcs, a + 1, supplies the values at both inner ends: the exit of a
// runs to it and the entry of a + 2 starts from it.
void TFukuPass::FukuALA(int a, int k) {
    TransitionDebugOut(Fmt("FukuALA", s, a, k));
    if (D(a) == 0 && D(a + 2) == 0)
        return;
    FukuRA(a, 2);
    FukuAR(a + 2, 0);
}

// Arc length from the curve point to where a straight edge line touches the widened lane edge. The
// line starts FRinL1 away from the curve point on the tangent. Input for which the geometry has no
// solution falls back to the fixed length FRinL2.
double TFukuPass::RinLength(int a) const {
    const double b = F.FRinL1;
    const double R = std::fabs(Ara.GetData(Rec(a).SyuNo[1])->sr);
    double c = 0;
    if (!A.FkNo[static_cast<size_t>(s)].empty())
        c = MasterEdge(s, A.FkNo[static_cast<size_t>(s)].front());
    const double d = D(a), r = R - c;
    // u2 equals m2 - (r - d)², the squared tangent length from the starting point to the circle of
    // radius r - d. For r = 45, b = 8, d = 1 this is 2089 - 1936 = 153.
    const double m2 = r * r + b * b, u2 = b * b - d * d + 2 * r * d;
    if (!(m2 > 0) || u2 < 0)
        return F.FRinL2;
    const double m = std::sqrt(m2), u = std::sqrt(u2);
    const double x = u / m, y = b / m;
    // Written as negated comparisons so that NaN also takes the fallback.
    if (!(std::fabs(x) <= 1) || !(std::fabs(y) <= 1))
        return F.FRinL2;
    // Both angles are seen from the arc's centre, and their difference times R is the length along
    // the axis. With the numbers above and R = 50 the result is about 4.9; without widening x
    // equals y and the length is 0.
    const double v = R * (std::asin(x) - std::asin(y));
    return std::isfinite(v) ? v : F.FRinL2;
}

// Adds a row at the curve point cp between the two rows LineArc has just written, so it must
// directly follow them. It applies to the inner side of the curve only: side 1 for rr >= 0, side 0
// for rr <= 0.
void TFukuPass::RinWidths(int a, bool entry, double cp) {
    const double rr = RR(a);
    if (!((s == 1 && rr >= 0) || (s == 0 && rr <= 0)) || Rows.size() < 2)
        return;
    // These references point into Rows and may dangle once Set appends, so everything needed from
    // them is computed before that call.
    const FRow& first = Rows[Rows.size() - 2];
    const FRow& second = Rows[Rows.size() - 1];
    const FRow& lineSide = entry ? first : second;
    const FRow& arcSide = entry ? second : first;
    const double R = std::fabs(Ara.GetData(Rec(a).SyuNo[1])->sr);
    if (!(R > 0))
        return;
    Pair W = Eff(a);
    const double b = F.FRinL1;
    const double theta = std::fabs(arcSide.sta - cp) / R;
    const double span = second.sta - first.sta;
    const double hM =
        span != 0 ? first.shift + (second.shift - first.shift) * (cp - first.sta) / span : first.shift;
    const auto& lanes = A.FkNo[static_cast<size_t>(s)];
    for (size_t i = 0; i < lanes.size(); ++i) {
        const double l = EdgeOf(lineSide, s, lanes[i]), m = EdgeOf(arcSide, s, lanes[i]);
        // If a lane's edge does not move between the two rows, the method leaves without writing,
        // and the straight interpolation between those rows stands.
        if (std::fabs(l - m) <= std::max(std::min(std::fabs(l), std::fabs(m)) * 1e-12, 1e-12))
            return;
        const double den = b + std::fabs((R - m) * std::sin(theta));
        if (den == 0)
            return;
        // Offset at cp of the straight line joining the edge on the line side to the edge on the
        // arc. With R = 50, l = 3, m = 4, b = 8 and theta = 0.04 it is 1.037 / 9.840 * 8, about
        // 0.84.
        W[static_cast<size_t>(s)][i] = ((R - l) - (R - m) * std::cos(theta)) / den * b;
    }
    // This row lies between the two before it but is appended after them; SortUniq restores the
    // station order.
    Set(cp, hM, W);
}

// Run-off computed by CalcTaperArc. Both passes use the radius, edge and length of the curve's
// inner side si, so both sides get the same stations. Returns false before writing any row, and
// LineArc then goes on with the plain run-off length.
bool TFukuPass::Geometric(int a, bool entry) {
    const double rr = RR(a);
    const int si = rr >= 0 ? 1 : 0;
    const TAnalysisFukuData2& d = Rec(a);
    const double SL = d.SSLL(si, entry ? 0 : 1);
    const auto& lanesI = A.FkNo[static_cast<size_t>(si)];
    if (lanesI.empty())
        return false;
    const double e = MasterEdge(si, lanesI.back());
    double Dw = D(si, a);
    if (F.ExOpt3)
        Dw += D(1 - si, a);
    const double R = std::fabs(rr);
    double L1 = 0, W = 0, L2 = 0;
    if (!CalcTaperArc(R, R - e, Dw, SL, L1, W, L2))
        return false;
    // The exit has its curve point where the next record's element starts, or at the following
    // element when there is no next record.
    const double cp = entry ? sta(d.SyuNo[1]) : sta(Valid(a + 1) ? Rec(a + 1).SyuNo[1] : d.SyuNo[1] + 1);
    // Line side record and arc record.
    const int lr = entry ? a - 1 : a + 1;
    const double shL = sh(lr), shC = sh(a);
    const Pair WL = Eff(lr), WC = Eff(a);
    Pair WM = WL;
    if (!F.ExOpt3) {
        // The inner widening at the curve point, less the shift, is shared equally among the
        // lanes: W = 0.9, a shift of 0.3 and two lanes give 0.3 each. The outer side takes L1 /
        // (L1 + L2) of its own change.
        const double w = (W - std::fabs(shC)) / static_cast<double>(lanesI.size());
        for (size_t i = 0; i < WM[static_cast<size_t>(s)].size(); ++i)
            WM[static_cast<size_t>(s)][i] =
                s == si
                    ? WL[static_cast<size_t>(s)][i] + w
                    : (L1 + L2 != 0
                           ? (WC[static_cast<size_t>(s)][i] - WL[static_cast<size_t>(s)][i]) / (L1 + L2) * L1
                           : 0.0);
    } else {
        // With ExOpt3 W covers both sides and is split in proportion to the widenings on the arc:
        // W = 0.5 against 0.7 and 0.3 gives 0.35 and 0.15.
        const double total = Sum(WC[0]) + Sum(WC[1]);
        for (int t = 0; t < 2; ++t)
            for (size_t i = 0; i < WM[static_cast<size_t>(t)].size(); ++i)
                WM[static_cast<size_t>(t)][i] = total != 0 ? W / total * WC[static_cast<size_t>(t)][i] : 0.0;
    }
    double hM = shL;
    // The inner pass writes 0 and the outer pass twice its widening, signed by the curve
    // direction, so the mean of the passes is the outer widening. An outer widening of 0.2 with rr
    // < 0 gives -0.4 here and -0.2 after the merge.
    if (M.FHead.FOPT1 != 2 && F.ExOpt3)
        hM = s == si ? 0.0 : 2 * Sum(WM[static_cast<size_t>(s)]) * (rr < 0 ? -1 : 1);
    if (entry) {
        Set(cp - L1, shL, WL);
        // With L1 = 0 the curve point coincides with the line-side row, and a second row there
        // would make a step.
        if (std::fabs(L1) > 0)
            Set(cp, hM, WM);
        Set(cp + L2, shC, WC);
    } else {
        Set(cp - L2, shC, WC);
        if (std::fabs(L1) > 0)
            Set(cp, hM, WM);
        Set(cp + L1, shL, WL);
    }
    return true;
}

// Common body of entry and exit: the exit mirrors the entry about the curve point. By the settings
// it uses fixed lengths, the taper geometry or the plain run-off length.
void TFukuPass::LineArc(int a, int k, bool entry) {
    TransitionDebugOut(Fmt(entry ? "FukuLR" : "FukuRL", s, a, k));
    const int lr = entry ? a - 1 : a + 1;
    if (D(lr) == 0 && D(a) == 0) {
        if (entry)
            TransitionDebugOut("SetFukuLR:拡幅がないです");
        return;
    }
    const TAnalysisFukuData2& d = Rec(a);
    const int end = entry ? 0 : 1;
    // The curve point: the arc's start, or the start of the line after it.
    const double cp = entry ? sta(d.SyuNo[1]) : sta(Valid(a + 1) ? Rec(a + 1).SyuNo[1] : d.SyuNo[1] + 1);
    double shL = sh(lr), shC = sh(a);
    const Pair WL = Eff(lr), WC = Eff(a);
    // Writes the line-side and the arc-side station in station order.
    auto write = [&](double pl, double pc, double hL, double hC) {
        if (entry) {
            Set(pl, hL, WL);
            Set(pc, hC, WC);
        } else {
            Set(pc, hC, WC);
            Set(pl, hL, WL);
        }
    };
    if (F.FSFlg1 == 1) {
        // Without an entered length the fixed ones apply: with FRinL1 = 8, FRinL2 = 2 and cp = 100
        // an entry runs from 92 to 102 and an exit from 98 to 108. An entered length is centred on
        // cp instead.
        if (!d.SSLLF[s][end]) {
            const double arcLen = F.FRinOpt4 ? RinLength(a) : F.FRinL2;
            if (entry)
                write(cp - F.FRinL1, cp + arcLen, shL, shC);
            else
                write(cp + F.FRinL1, cp - arcLen, shL, shC);
            if (F.FRinOpt3)
                RinWidths(a, entry, cp);
        } else {
            const double L = d.SSLL(s, end);
            if (entry)
                write(cp - L / 2, cp + L / 2, shL, shC);
            else
                write(cp + L / 2, cp - L / 2, shL, shC);
        }
        return;
    }
    if (F.FSFlg3 == 0 && Geometric(a, entry))
        return;
    // The outer pass carries double the shift and the inner pass none, so that averaging the two
    // gives the record's shift back.
    const bool outer = (s == 0 && RR(a) > 0) || (s == 1 && RR(a) < 0);
    shL = outer ? 2 * shL : 0.0;
    shC = outer ? 2 * shC : 0.0;
    const double L = d.SSLL(s, end), arc = len(d.SyuNo[1]);
    // The run-off is centred on the curve point if it is no longer than the arc; otherwise it lies
    // wholly on the line and ends at the arc. For cp = 100 and L = 20, an arc of 30 gives 90 to
    // 110 and an arc of 15 gives 80 to 100.
    if (L <= arc) {
        if (entry)
            write(cp - L / 2, cp + L / 2, shL, shC);
        else
            write(cp + L / 2, cp - L / 2, shL, shC);
    } else if (entry) {
        write(cp - L, cp, shL, shC);
    } else {
        write(cp + L, cp, shL, shC);
    }
}

// Two arcs with a line between them, records a, a + 1 and a + 2. If the line is too short for
// separate run-offs, one transition leads straight from the first arc's widening to the second's.
// If only one arc is widened, its own run-off is enough.
void TFukuPass::FukuRLR(int a, int k) {
    TransitionDebugOut(Fmt("FukuRLR", s, a, k));
    const bool d0 = D(a) != 0, d2 = D(a + 2) != 0;
    if (!d0 && !d2)
        return;
    if (!d2) {
        FukuRL(a, 2);
        return;
    }
    if (!d0) {
        FukuLR(a + 2, 0);
        return;
    }
    const double v = Rec(a).SSLL(s, 1), Dn = Rec(a + 2).SSLL(s, 0), Mx = std::max(v, Dn);
    const int eArc0 = Rec(a).SyuNo[1], eLine = Rec(a + 1).SyuNo[1], eArc2 = Rec(a + 2).SyuNo[1];
    const double B = len(eLine), P = sta(eLine), Q = sta(eArc2);
    // By default the joint transition spans exactly the line; the cases below move one or both
    // ends into the arcs or onto the line.
    double x = P, y = Q;
    if (F.FSFlg1 == 1) {
        if (B < F.FRinL1) {
            if (F.FRinOpt1) {
                x = P - len(eArc0) / 2;
                y = Q + len(eArc2) / 2;
            } else {
                x = P - F.FRinL2;
                y = Q + F.FRinL2;
            }
        } else if (B < 2 * F.FRinL1) {
            // The line is at least FRinL1 but less than twice that. With FRinL1 = 8, FRinL2 = 2
            // and a line from 100 to 112, FRinOpt2 gives 98 to 114; otherwise side 0 gets 98 to
            // 108 and side 1 gets 104 to 114.
            if (F.FRinOpt2) {
                x = P - F.FRinL2;
                y = Q + F.FRinL2;
            } else if (s == 0) {
                x = P - F.FRinL2;
                y = P + F.FRinL1;
            } else {
                x = Q - F.FRinL1;
                y = Q + F.FRinL2;
            }
        } else {
            FukuRL(a, 2);
            FukuLR(a + 2, 0);
            return;
        }
    } else if (B < Mx) {
        // For curves of opposite direction the end is moved to the middle of the arc on which this
        // side is the outer one. Curves of the same direction keep the line's ends.
        if (RR(a) * RR(a + 2) < 0) {
            if ((s == 0 && RR(a + 2) < 0) || (s == 1 && RR(a + 2) > 0))
                x = P - len(eArc0) / 2;
            else
                y = Q + len(eArc2) / 2;
        }
    } else if (!(B < 2 * Mx && v != 0 && Dn != 0)) {
        FukuRL(a, 2);
        FukuLR(a + 2, 0);
        return;
    }
    Set(x, sh(a), Eff(a));
    Set(y, sh(a + 2), Eff(a + 2));
}

// Used when the route is one arc without neighbours: the widening is constant from its start to
// its end.
void TFukuPass::SingleCurve() {
    const int e = Rec(0).SyuNo[1];
    Set(sta(e), sh(0), Eff(0));
    Set(sta(e + 1), sh(0), Eff(0));
}

// Walks the records in order and picks a routine for the joint before (slot 0) and after (slot 2)
// each arc. Afterwards Rows holds at least one row, which Resample depends on.
void TFukuPass::Run() {
    Rows.clear();
    Rows.reserve(static_cast<size_t>(std::max(10 * Count(), 2)));
    TransitionDebugOut(A.Data_ToString());
    // Set when a combined routine has already written the entry of the next arc, whose slot 0 is
    // then skipped. Line records in between leave it unchanged; without it those stations would be
    // written twice.
    bool joined = false;
    for (int a = 0; a < Count(); ++a) {
        const TAnalysisFukuData2& d = Rec(a);
        if (d.KKFlg[1] == TARAData::cxLine)
            continue;
        for (int slot : {0, 2}) {
            const int k = d.KKFlg[static_cast<size_t>(slot)];
            if (k == TARAData::cxLine)
                continue;
            if (k == TARAData::CxNone) {
                joined = false;
                continue;
            }
            // The combined kinds in KKFlgB are tested first because they also cover the following
            // arc; the single kind in k counts only when none of them applies.
            if (slot == 2) {
                if (d.KKFlgB == TARAData::cxRLR || d.KKFlgB == TARAData::cxAA ||
                    d.KKFlgB == TARAData::cxALA) {
                    if (d.KKFlgB == TARAData::cxRLR)
                        FukuRLR(a, 2);
                    else if (d.KKFlgB == TARAData::cxAA)
                        FukuAA(a, 2);
                    else
                        FukuALA(a, 2);
                    joined = true;
                } else {
                    if (k == TARAData::cxRL)
                        FukuRL(a, 2);
                    else if (k == TARAData::cxRR)
                        FukuRR(a, 2);
                    else if (k == TARAData::cxRAr1 || k == TARAData::cxrAR2)
                        FukuRAR(a, 2);
                    else if (k == TARAData::cxRA)
                        FukuRA(a, 2);
                    joined = false;
                }
            } else if (!joined) {
                if (k == TARAData::cxAR)
                    FukuAR(a, 0);
                else if (k == TARAData::cxLR)
                    FukuLR(a, 0);
            }
        }
    }
    // No routine wrote anything, for example because nothing is widened. Either the lone arc is
    // written or the base row stands in for the whole route.
    if (Rows.empty()) {
        if (Count() > 0 && Rec(0).KKFlg[0] == 0 && Rec(0).KKFlg[1] == TARAData::cxR && Rec(0).KKFlg[2] == 0)
            SingleCurve();
        else
            Rows.push_back(Base);
    }
}

// Row 0 of area 0 of a block as a scratch row (widths from the master).
FRow BaseRow(TOfkData& D, int BlkNo) {
    FRow r;
    const TTeskOFK_AREA* a = D.GetAreaPtr(BlkNo, 0);
    r.sta = D.GetFK_Sta(BlkNo, 0, 0);
    r.shift = D.GetFK_SHIFT(BlkNo, 0, 0);
    for (int lr = 0; lr < 2; ++lr) {
        const int n = a && a->FK.MstBlk ? a->FK.MstBlk->DATA[lr].nl : 0;
        for (int k = 0; k < n; ++k)
            r.w[lr].push_back(a->FK.MstBlk->DATA[lr].dd[k]);
    }
    return r;
}

void WriteRows(TOfkData& D, int BlkNo, const std::vector<FRow>& rows) {
    // The row count is set before any row is addressed, and the old contents of the area are
    // replaced.
    D.SetFkCounts(BlkNo, 0, static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i);
        D.SetFK_sta(BlkNo, 0, r, rows[i].sta);
        D.SetFK_SHIFT(BlkNo, 0, r, rows[i].shift);
        D.SetFK_SFLG(BlkNo, 0, r, 0);
        for (int lr = 0; lr < 2; ++lr)
            for (size_t k = 0; k < rows[i].w[lr].size(); ++k) {
                D.SetFK_DD(BlkNo, 0, r, lr, static_cast<int>(k), rows[i].w[lr][k]);
                D.SetFK_FLG(BlkNo, 0, r, lr, static_cast<int>(k), 0);
            }
    }
}

} // namespace

bool TTeskWR62Data::execute(TTeskWR60DATA& MainData, TOfkData& OfkData, int BlkNo) {
    if (!MainData.FAraData || !OfkData.ValidArea(BlkNo, 0))
        return true;
    // The analysis is refreshed even when widening is disabled; the area is then cut to a single
    // row.
    CreateAnalysisFuku(MainData.FHead, *MainData.FAraData);
    if (!Enbled) {
        OfkData.SetFkCounts(BlkNo, 0, 1);
        return true;
    }
    // Must be read before WriteRows, which overwrites row 0.
    const FRow base = BaseRow(OfkData, BlkNo);
    std::vector<FRow> pass[2];
    for (int s = 0; s < 2; ++s)
        TFukuPass(*this, MainData, s, base, pass[s]).Run();
    // Merge: both passes on the union of their stations and the route's ends.
    const double S = MainData.FAraData->Memory().ssta, E = MainData.FAraData->Memory().esta;
    // Including the route's ends means that rows beyond them can be dropped below without losing
    // their effect: a widening from 0 at 95 to 0.5 at 105 leaves 0.25 at a start of 100.
    std::vector<double> U{S, E};
    for (auto& p : pass) {
        SortUniq(p);
        for (const FRow& r : p)
            U.push_back(r.sta);
    }
    std::sort(U.begin(), U.end());
    std::vector<double> stations;
    for (double x : U)
        if (stations.empty() || std::fabs(x - stations.back()) > kStaEps)
            stations.push_back(x);
    // Both passes are brought to the same stations, so index i means the same point on the left
    // and on the right.
    const std::vector<FRow> left = Resample(pass[0], stations), right = Resample(pass[1], stations);
    std::vector<FRow> merged;
    merged.reserve(stations.size());
    for (size_t i = 0; i < stations.size(); ++i) {
        if (stations[i] < S - kStaEps || stations[i] > E + kStaEps)
            continue;
        // Side 0 comes from the left pass and side 1 from the right, since each pass widened only
        // its own side.
        FRow r = left[i];
        r.w[1] = right[i].w[1];
        r.shift = (left[i].shift + right[i].shift) / 2;
        merged.push_back(std::move(r));
    }
    SortUniq(merged);
    WriteRows(OfkData, BlkNo, merged);
    // Evens out component 0 of both sides and expresses the difference as shift, replacing the
    // merged one. Widths 3.0 and 3.5 become 3.25 each with a shift of 0.25; their sum stays 6.5.
    if (FSFlg1 == 1 && ExOpt3 && MainData.FHead.FOPT1 == 2)
        for (int i = 0; i < OfkData.GetFkCounts(BlkNo, 0); ++i) {
            const double d0 = OfkData.GetFK_DD(BlkNo, 0, i, 0, 0), d1 = OfkData.GetFK_DD(BlkNo, 0, i, 1, 0);
            OfkData.SetFK_SFLG(BlkNo, 0, i, 0);
            OfkData.SetFK_FLG(BlkNo, 0, i, 0, 0, 0);
            OfkData.SetFK_FLG(BlkNo, 0, i, 1, 0, 0);
            OfkData.SetFK_SHIFT(BlkNo, 0, i, (d1 - d0) / 2);
            OfkData.SetFK_DD(BlkNo, 0, i, 0, 0, (d0 + d1) / 2);
            OfkData.SetFK_DD(BlkNo, 0, i, 1, 0, (d0 + d1) / 2);
        }
    return true;
}

// Takes the widening back outside the nose points: up to the first one and from the second one on.
// Runs on the rows that execute has written.
void TTeskWR62Data::ClearNoseSectionFuku(TTeskWR60DATA& MainData, TOfkData& OfkData, int BlkNo) {
    if (!MainData.FAraData || MainData.FAraData->inputflg() != 5 || !OfkData.ValidArea(BlkNo, 0))
        return;
    const FRow base = BaseRow(OfkData, BlkNo);
    auto reset = [&](int i) {
        OfkData.SetFK_SHIFT(BlkNo, 0, i, 0);
        for (int lr = 0; lr < 2; ++lr)
            for (size_t k = 0; k < base.w[lr].size(); ++k)
                OfkData.SetFK_DD(BlkNo, 0, i, lr, static_cast<int>(k), base.w[lr][k]);
    };
    const int n = OfkData.GetFkCounts(BlkNo, 0);
    for (int se = 0; se < 2; ++se) {
        if (!MainData.GetIsNose(se))
            continue;
        const double p = MainData.GetNpSta(se);
        if (se == 0) {
            // Finds the first row beyond p; the row before it is moved to p, and everything up to
            // there is reset. With rows at 0, 20, 40 and p = 30, row 1 moves to 30 and rows 0 and
            // 1 are reset. If p lies before all rows, or no row lies beyond it, nothing changes.
            int j = 0;
            while (j < n && !(OfkData.GetFK_Sta(BlkNo, 0, j) > p))
                ++j;
            if (j == n || j == 0)
                continue;
            OfkData.SetFK_sta(BlkNo, 0, j - 1, p);
            for (int i = 0; i <= j - 1; ++i)
                reset(i);
        } else {
            // The mirror case, searched from the end: j becomes the first row at or after p. With
            // rows at 0, 20, 40 and p = 30, row 2 moves to 30 and is reset.
            int j = n;
            while (j >= 1 && !(p > OfkData.GetFK_Sta(BlkNo, 0, j - 1)))
                --j;
            if (j < 1 || j == n)
                continue;
            OfkData.SetFK_sta(BlkNo, 0, j, p);
            for (int i = j; i < n; ++i)
                reset(i);
        }
    }
}

} // namespace kel
