// Cross-fall execution: the run-offs of the cross-fall analysis laid out as
// slope rows of area 0 of the target block.
#include "engine/section/OfkData.h"
#include "engine/section/WR60Data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace kel {

namespace {

using SPair = std::array<double, 2>;

// One station with its slopes: v[s][i] belongs to component i of side s, in the same order as
// Kinds[s], so both must keep equal lengths.
struct SRow {
    double sta = 0;
    std::vector<double> v[2];
};

std::string Fmt(const char* name, int e, int k) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s(idx=%d, kk=%d)", name, e, k);
    return buf;
}

// Zero counts as positive, so Def() * SignOf(0) gives the full positive slope and not 0.
double SignOf(double v) {
    return v < 0 ? -1.0 : 1.0;
}

// Collects slope rows in Rows and hands them to D at the end of Run(). The layout methods may
// append rows in any station order, because Finish() sorts them. The object keeps references to
// the analysis list and to the data behind M.FAraData, so that pointer must be set before
// construction, and the list must not be resized while Run() works.
class TSlpWriter {
public:
    using Entry = TTeskWR63Data::TAnalysisSlpData2;

    TSlpWriter(TTeskWR63Data& C, TTeskWR60DATA& M, TOfkData& D, int BlkNo)
        : C(C), M(M), F(M.FFUKUData), Ara(*M.FAraData), L(C.AnalysisSlpList2), D(D), Blk(BlkNo) {}

    void Run();

private:
    int Count() const { return static_cast<int>(L.size()); }
    Entry& E(int e) { return L[static_cast<size_t>(e)]; }
    // An index outside 0..nn()-1 yields 0 here and in len() instead of reading past the alignment
    // data.
    double sta(int j) const { return j >= 0 && j < Ara.nn() ? Ara.GetData(j)->sta : 0.0; }
    double len(int j) const { return j >= 0 && j < Ara.nn() ? Ara.GetData(j)->len : 0.0; }
    bool crowned(int e) { return e >= 0 && e < Count() && E(e).SlpFlgB() == TTeskWR63Data::SlpYama; }
    // An index before the first or past the last entry yields the normal pair, so callers can ask
    // for a neighbour that does not exist.
    SPair LR(int e) { return e >= 0 && e < Count() ? E(e).SlpLR() : Normal(); }
    double Def() const { return std::fabs(M.FHead.FDefSLP); }
    SPair Normal() const { return {Def(), -Def()}; }
    // The normal cross-fall with the signs of entry e's pair (one-way sections).
    SPair NormalLike(int e) {
        // With FOPT3 other than 0 only the signs come from the entry: Def() 2 and a pair of {4, 4}
        // give {2, 2}, where Normal() would give {2, -2}.
        if (M.FHead.FOPT3 == 0)
            return Normal();
        const SPair p = LR(e);
        return {Def() * SignOf(p[0]), Def() * SignOf(p[1])};
    }

    void SetSlpData(double station, const SPair& pair);
    double GetFlatLenMax() const;
    std::optional<std::pair<double, SPair>> GetFlatPoint(double s0, double s1, const SPair& a, const SPair& b,
                                                         bool atEnd) const;
    void SetSlpPair(double s0, double s1, const SPair& a, const SPair& b, int atEnd);

    // The straight-to-arc family: run-off at a between room Ls before and
    // Lc after it; records the laid-out length in (lsEntry, lsPos).
    void RunIn(double a, const SPair& P0, const SPair& P1, double Ls, double Lc, double Len, bool inputLen,
               int lsEntry, int lsPos);
    void Slp_LR(int e, int k);
    void SlpRL(int e, int k);
    void SlpRR_LR(int e, int k);
    void SlpRR(int e, int k);
    void SlpAR(int e, int k);
    void SlpRA(int e, int k);
    void SlpRAR(int e, int k);
    void SlpRLR(int e, int k);
    void SlpAA(int e, int k);
    void SlpALA(int e, int k);
    void Finish();
    void RestrainNoseRows();

    TTeskWR63Data& C;
    TTeskWR60DATA& M;
    TTeskWR62Data& F;
    TARAData& Ara;
    std::vector<Entry>& L;
    TOfkData& D;
    int Blk;
    std::vector<SRow> Rows;
    std::vector<int> Kinds[2];
    std::vector<double> NormalSlp[2];
};

// Turns one left/right pair into a full row with a slope for each component. The station check
// only writes a debug message; the row is still appended, and Finish() puts it in order.
void TSlpWriter::SetSlpData(double station, const SPair& pair) {
    if (!Rows.empty() && !(station > Rows.back().sta))
        TransitionDebugOut("SetSlpData：測点がマイナスか同じ");
    SRow row;
    row.sta = station;
    TOfkMstBlock2& mst = M.FHead.MstData;
    for (int s = 0; s < 2; ++s) {
        // The row starts from the normal section, so components of kinds not listed below keep
        // their normal slope whatever the pair says.
        row.v[s] = NormalSlp[s];
        const double v = pair[static_cast<size_t>(s)];
        for (size_t i = 0; i < Kinds[s].size(); ++i) {
            const int kind = Kinds[s][i];
            if (kind != AWRTP_CT && kind != AWRTP_CS && kind != AWRTP_SY && kind != AWRTP_RS &&
                kind != AWRTP_RO)
                continue;
            double cap = std::fabs(v);
            // The pair's size is held to the component's own KKMax while its sign is kept: v = -6
            // with KKMax 4 gives -4. Components beyond the master's count have no such limit.
            if (static_cast<int>(i) < mst.GetLrCount(s))
                cap = std::min(cap, mst.GetLrData(s, static_cast<int>(i)).KKMax);
            double x = v == 0 ? 0.0 : cap * SignOf(v);
            // With FOPT4 at 1 this kind may not take a positive slope on side 1 or a negative one
            // on side 0. Such a slope is mirrored and held to 2, so -5 on side 0 becomes 2. Slopes
            // of the other sign pass unchanged.
            if (kind == AWRTP_RO && M.FHead.FOPT4 == 1) {
                if (s == 1 && x > 0)
                    x = -std::min(x, 2.0);
                else if (s == 0 && x < 0)
                    x = std::min(std::fabs(x), 2.0);
            }
            row.v[s][i] = x;
        }
    }
    Rows.push_back(std::move(row));
}

// Longest length allowed for the flat part of a run-off. It depends on the normal slope and is
// scaled by SlpOpt4: a slope of 2.0 with SlpOpt4 at 2 gives 40 * 1.5 = 60. A slope between 1.5 and
// 2.0 gives 0, which GetFlatPoint() takes as no limit.
double TSlpWriter::GetFlatLenMax() const {
    const double n = Def();
    double m = n <= 1.5 ? 30.0 : (n >= 2.0 ? 40.0 : 0.0);
    if (C.SlpOpt4 == 1)
        m *= 1.2;
    else if (C.SlpOpt4 == 2)
        m *= 1.5;
    else if (C.SlpOpt4 == 3)
        m *= 2.0;
    return m;
}

// Finds the intermediate station where the side that changes sign has reached the mirrored slope,
// so that both sides fall the same way. It applies when one side changes sign and the other does
// not; if both keep or both change their sign, there is no such point. With atEnd the distance is
// measured back from s1 using the slopes of b.
std::optional<std::pair<double, SPair>> TSlpWriter::GetFlatPoint(double s0, double s1, const SPair& a,
                                                                 const SPair& b, bool atEnd) const {
    const double L0 = a[0], R0 = a[1], L1 = b[0], R1 = b[1];
    if ((L0 * L1 > 0 && R0 * R1 > 0) || (L0 * L1 < 0 && R0 * R1 < 0))
        return std::nullopt;
    const bool leftChanges = L0 * L1 < 0;
    const double mx = GetFlatLenMax();
    if (!atEnd) {
        const double den = std::fabs(R1) + std::fabs(R0);
        if (den == 0)
            return std::nullopt;
        // The changing side runs evenly from R0 to R1, so it reaches -R0 after 2*|R0| of the total
        // change. From {2, -2} at 100 to {6, 6} at 180 the distance is 80 / 8 * 4 = 40, which
        // gives {2, 2} at 140.
        double t = (s1 - s0) / den * 2 * std::fabs(R0);
        // Capping the distance brings the point closer to the normal section, so that part turns
        // faster than the even rate.
        if (mx != 0 && t > mx)
            t = mx;
        return std::make_pair(s0 + t,
                              leftChanges ? SPair{-std::fabs(R0), R0} : SPair{std::fabs(L0), std::fabs(L0)});
    }
    const double den = std::fabs(R0) + std::fabs(R1);
    if (den == 0)
        return std::nullopt;
    double t = (s1 - s0) / den * 2 * std::fabs(R1);
    if (mx != 0 && t > mx)
        t = mx;
    return std::make_pair(s1 - t,
                          leftChanges ? SPair{-std::fabs(R1), R1} : SPair{std::fabs(L1), std::fabs(L1)});
}

// Writes a run-off as two rows, or three when a flat point exists. An atEnd of 0 looks for the
// point from the start, 1 from the end, and -1 leaves it out. Equal pairs write nothing, as there
// is no change to lay out.
void TSlpWriter::SetSlpPair(double s0, double s1, const SPair& a, const SPair& b, int atEnd) {
    if (a == b)
        return;
    SetSlpData(s0, a);
    if (atEnd != -1)
        if (auto fp = GetFlatPoint(s0, s1, a, b, atEnd == 1))
            SetSlpData(fp->first, fp->second);
    SetSlpData(s1, b);
}

void TSlpWriter::RunIn(double a, const SPair& P0, const SPair& P1, double Ls, double Lc, double Len,
                       bool inputLen, int lsEntry, int lsPos) {
    if (P0 == P1)
        return;
    double f, g;
    // In this mode the run-off takes fixed distances before and after a, unless a length was
    // entered, which is then centred on a. The room in Ls and Lc is not consulted.
    if (C.FSFlg1 == 1) {
        f = a - F.FRinL1;
        g = a + F.FRinL2;
        if (inputLen) {
            f = a - Len / 2;
            g = a + Len / 2;
        }
        SetSlpPair(f, g, P0, P1, 0);
        E(lsEntry).FSlpLs2[lsPos] = g - f;
        return;
    }
    f = a - Len / 2;
    g = a + Len / 2;
    if (auto fp = GetFlatPoint(f, g, P0, P1, false)) {
        double p = fp->first;
        // Shifts the whole run-off so that its flat point falls on a. With a = 200, Len = 60, {2,
        // -2} to {4, 4} and a length limit of 40, the run-off 170..230 has its point at 210 and
        // moves to 160..220.
        if (F.FSFlg3 == 0) {
            f += a - p;
            g += a - p;
            p = a;
        }
        // The end overruns the room after a, so the run-off is moved back to finish at a, and its
        // start is then held to Ls. The old g is needed for both fl and p, so it must be
        // overwritten last. Going on from 160..220 with Lc = 15, the end becomes 200, the flat
        // point 180 and the unclipped start 140.
        if (g > a + Lc) {
            const double fl = a - (g - f);
            p = a - (g - p);
            g = a;
            f = std::max(fl, a - Ls);
        } else if (f < a - Ls) {
            // The start overruns the room before a, so the run-off begins at a instead. The flat
            // point moves by the same amount, which has to be worked out before f is replaced.
            p += a - f;
            f = a;
            g = a + Len;
        } else {
            f = std::max(f, a - Ls);
            g = std::min(g, a + Lc);
        }
        SetSlpData(f, P0);
        // After shifting and clipping, the flat point can coincide with the start; a second row at
        // that station is then left out.
        if (p != f)
            SetSlpData(p, fp->second);
        SetSlpData(g, P1);
    } else {
        // Without a flat point the run-off stays centred on a, unless its full length exceeds the
        // room after a; then it lies wholly before a.
        if (Len > Lc) {
            f = a - Len;
            g = a;
        }
        SetSlpData(f, P0);
        SetSlpData(g, P1);
    }
    E(lsEntry).FSlpLs2[lsPos] = g - f;
}

void TSlpWriter::Slp_LR(int e, int k) {
    TransitionDebugOut(Fmt("Slp_LR", e, k));
    if (e < 1)
        return;
    const int line = E(e - 1).SyuNo[1], arc = E(e).SyuNo[1];
    // Only half of an element is available, which leaves the other half for a run-off at its far
    // end. The first element here, and the last one for Lc, may be used in full.
    const double Ls = line == 0 ? len(line) : len(line) / 2;
    const double Lc = arc == Ara.nn() - 2 ? len(arc) : len(arc) / 2;
    RunIn(sta(arc), LR(e - 1), LR(e), Ls, Lc, E(e).SlpLen(0), E(e).SlpLenF[0], e, 0);
}

// Handles two adjoining arcs of which the first keeps the crowned section: that arc plays the part
// of the straight, and the run-off is laid around the start of the second.
void TSlpWriter::SlpRR_LR(int e, int k) {
    TransitionDebugOut(Fmt("SlpRR_LR", e, k));
    const int arc0 = E(e).SyuNo[1], arc1 = E(e + 1).SyuNo[1];
    const double Ls = arc0 == 0 ? len(arc0) : len(arc0) / 2;
    const double Lc = arc1 == Ara.nn() - 2 ? len(arc1) : len(arc1) / 2;
    const double Len = C.FSFlg1 == 1 ? E(e).SlpLen(0) : E(e).SlpLen(1);
    RunIn(sta(arc1), LR(e), LR(e + 1), Ls, Lc, Len, E(e).SlpLenF[0], e, 0);
}

// The arc-to-straight counterpart of RunIn(): the flat point is sought from the end, where the
// normal section is reached, and the arc's room lies before a.
void TSlpWriter::SlpRL(int e, int k) {
    TransitionDebugOut(Fmt("SlpRL", e, k));
    if (e + 1 >= Count())
        return;
    const int arc = E(e).SyuNo[1], line = E(e + 1).SyuNo[1];
    const double a = sta(line);
    const SPair P0 = LR(e), P1 = LR(e + 1);
    if (P0 == P1)
        return;
    const double arcRoom = len(arc) / 2;
    const double lineRoom = line == Ara.nn() - 2 ? len(line) : len(line) / 2;
    const double Len = E(e).SlpLen(1);
    double f, g;
    if (C.FSFlg1 == 1) {
        f = a - F.FRinL2;
        g = a + F.FRinL1;
        if (E(e).SlpLenF[1]) {
            f = a - Len / 2;
            g = a + Len / 2;
        }
        SetSlpPair(f, g, P0, P1, 1);
        return;
    }
    f = a - Len / 2;
    g = a + Len / 2;
    if (auto fp = GetFlatPoint(f, g, P0, P1, true)) {
        double p = fp->first;
        if (F.FSFlg3 == 0) {
            f += a - p;
            g += a - p;
            p = a;
        }
        // Too little room on the arc moves the whole run-off to begin at a. With a = 300,
        // 280..340, flat point 300 and arcRoom = 15, it becomes 300..360 with the point at 320.
        // The next test works on these moved values and can pull the run-off back to end at a when
        // the straight is too short.
        if (f < a - arcRoom) {
            g = a + (g - f);
            p = a + (p - f);
            f = a;
        }
        if (g > a + lineRoom) {
            p -= g - a;
            g = a;
            f = a - Len;
        }
        f = std::max(f, a - arcRoom);
        g = std::min(g, a + lineRoom);
        SetSlpData(f, P0);
        if (p != f)
            SetSlpData(p, fp->second);
        SetSlpData(g, P1);
    } else {
        if (Len > arcRoom) {
            f = a;
            g = a + Len;
        }
        SetSlpData(f, P0);
        SetSlpData(g, P1);
    }
    // The whole length is booked on entry e and the facing end of the next entry is cleared, so
    // one run-off is not counted twice.
    E(e).FSlpLs2[1] = g - f;
    E(e + 1).FSlpLs2[0] = 0;
}

void TSlpWriter::SlpRR(int e, int k) {
    TransitionDebugOut(Fmt("SlpRR", e, k));
    if (e + 1 >= Count())
        return;
    // Two crowned arcs share the normal section and need no rows. If just one is crowned, it is
    // treated like a straight, with the matching straight/arc method doing the work.
    const bool c0 = crowned(e), c1 = crowned(e + 1);
    if (c0 && c1)
        return;
    if (c0) {
        SlpRR_LR(e, k);
        return;
    }
    if (c1) {
        SlpRL(e, k);
        return;
    }
    const double j = sta(E(e + 1).SyuNo[1]);
    const double Len = E(e).SlpLen(1);
    double c = j - Len / 2, b = j + Len / 2;
    const SPair P0 = LR(e), P1 = LR(e + 1);
    if (P0 == P1 || c == b)
        return;
    const bool opposite = E(e).RR * E(e + 1).RR < 0;
    if (C.SlpOPTRxR && opposite) {
        // Splits the length in proportion to the two slopes, so that the cross-fall passes through
        // zero exactly at the joint. Slopes 4 and 2 with Len = 60 give 40 before j and 20 after
        // it. A sum of zero would divide by zero, so the even split stays.
        const double s0 = E(e).Slp(), s1 = E(e + 1).Slp();
        if (s0 + s1 != 0) {
            c = j - Len * s0 / (s0 + s1);
            b = j + Len * s1 / (s0 + s1);
        }
    }
    SetSlpData(c, P0);
    // With the even split, a level row at the joint forces the zero there even if the slopes
    // differ in size.
    if (!C.SlpOPTRxR && opposite && C.bSmooth7)
        SetSlpData(j, {0, 0});
    SetSlpData(b, P1);
    E(e).FSlpLs2[1] = b - c;
    E(e + 1).FSlpLs2[0] = 0;
}

// Spreads the change over one whole element. With k = 0 it is the entry's leading element, coming
// from the previous entry; otherwise the trailing one, going to the next. The first entry has no
// predecessor and starts from the normal cross-fall.
void TSlpWriter::SlpAR(int e, int k) {
    TransitionDebugOut(Fmt("SlpAR", e, k));
    const int cl = E(e).SyuNo[k == 0 ? 0 : 2];
    if (cl < 0)
        return;
    SPair from, to;
    if (e == 0) {
        from = NormalLike(e);
        to = LR(e);
    } else if (k == 0) {
        from = LR(e - 1);
        to = LR(e);
    } else {
        from = LR(e);
        to = LR(e + 1);
    }
    SetSlpPair(sta(cl), sta(cl + 1), from, to, 0);
    E(e).FSlpLs2[0] = len(cl);
}

// Counterpart of SlpAR() for the trailing element: the flat point is sought from the end, and the
// last entry runs out to the normal cross-fall.
void TSlpWriter::SlpRA(int e, int k) {
    TransitionDebugOut(Fmt("SlpRA", e, k));
    const int cl = E(e).SyuNo[2];
    if (cl < 0)
        return;
    const SPair to = e == Count() - 1 ? NormalLike(e) : LR(e + 1);
    SetSlpPair(sta(cl), sta(cl + 1), LR(e), to, 1);
    E(e).FSlpLs2[1] = len(cl);
}

void TSlpWriter::SlpRAR(int e, int k) {
    TransitionDebugOut(Fmt("SlpRAR", e, k));
    // A crowned neighbour, or none at all, needs a run-off with a flat point, so SlpRA() or
    // SlpAR() takes over. Between two arcs that are not crowned, two rows suffice and the slope
    // changes evenly along the element.
    if (e + 1 >= Count() || crowned(e + 1)) {
        SlpRA(e, k);
        return;
    }
    if (crowned(e)) {
        SlpAR(e, 2);
        return;
    }
    const int cl = E(e).SyuNo[2];
    if (cl < 0)
        return;
    SetSlpData(sta(cl), LR(e));
    SetSlpData(sta(cl + 1), LR(e + 1));
    E(e).FSlpLs2[1] = len(cl);
}

// Lays out arc, straight, arc over entries e to e + 2; the caller must make sure that e + 2
// exists. The two run-offs are either joined into one across the straight or laid separately.
void TSlpWriter::SlpRLR(int e, int k) {
    TransitionDebugOut(Fmt("SlpRLR", e, k));
    const int arc0 = E(e).SyuNo[1], line = E(e + 1).SyuNo[1], arc2 = E(e + 2).SyuNo[1];
    const double s = len(line);
    const double P = sta(line), Q = sta(arc2);
    if (C.FSFlg1 == 1) {
        if (F.FRinL1 >= s && F.FRinOpt1) {
            SetSlpData(P - len(arc0) / 2, LR(e));
            SetSlpData(Q + len(arc2) / 2, LR(e + 2));
        } else if (F.FRinL1 >= s || s <= 2 * F.FRinL1) {
            // The two run-offs would meet or overlap on a straight no longer than twice FRinL1, so
            // the slope goes directly from one arc to the other. With FRinL1 at 10 this holds up
            // to a straight of 20.
            SetSlpData(P - F.FRinL2, LR(e));
            SetSlpData(Q + F.FRinL2, LR(e + 2));
        } else {
            SlpRL(e, 2);
            Slp_LR(e + 2, 0);
        }
        return;
    }
    if (crowned(e)) {
        Slp_LR(e + 2, 0);
        return;
    }
    if (crowned(e + 2)) {
        SlpRL(e, 2);
        return;
    }
    // The straight is too short to return to the normal section when the flat parts from both
    // sides exceed it, or when it falls below the dSmooth4 limit. For example, flat lengths of 20
    // and 25 join on a straight of 40.
    const bool join = s < 1e-6 || E(e).GetFlatLen(1) + E(e + 2).GetFlatLen(0) > s ||
                      (C.bSmooth4 && C.dSmooth4 > 0 && s < C.dSmooth4);
    if (!join) {
        SlpRL(e, 2);
        Slp_LR(e + 2, 0);
        return;
    }
    double l1 = E(e).SlpLen(1), l2 = E(e + 2).SlpLen(0);
    const double s0 = std::fabs(E(e).Slp()), s2 = std::fabs(E(e + 2).Slp()), def = M.FHead.FDefSLP;
    if (E(e).RR * E(e + 2).RR < 0) {
        if (C.SlpOPTRxR) {
            // SlpLen covers the change from the arc's slope to the opposite normal slope, but only
            // the part down to zero is needed, as the other arc takes over there. A length of 60
            // with slope 4 and normal slope 2 leaves 60 * 4 / 6 = 40.
            l1 = s0 + def != 0 ? l1 * s0 / (s0 + def) : 0.0;
            l2 = s2 + def != 0 ? l2 * s2 / (s2 + def) : 0.0;
        }
    } else {
        // Arcs turning the same way need only the difference of their slopes, run at the rate of
        // the first run-off. Slopes 4 and 5, normal slope 2 and l1 = 60 give 60 / 6 * 1 = 10, so 5
        // on each side of the middle.
        const double w = s0 + def != 0 ? l1 / (s0 + def) * std::fabs(E(e + 2).Slp() - E(e).Slp()) : 0.0;
        l1 = l2 = w / 2;
    }
    const double mid = P + s / 2;
    // The joined run-off is measured from the middle of the straight but may reach no further than
    // half of each arc.
    const double start = std::max(P - len(arc0) / 2, mid - l1);
    const double end = std::min(Q + len(arc2) / 2, mid + l2);
    SetSlpData(start, LR(e));
    SetSlpData(end, LR(e + 2));
    E(e).FSlpLs2[1] = mid - start;
    E(e + 2).FSlpLs2[0] = end - mid;
}

// Lays one run-off over two adjoining elements: the trailing one of e and the leading one of e +
// 1, which meet at m. The caller must make sure that e + 1 exists.
void TSlpWriter::SlpAA(int e, int k) {
    TransitionDebugOut(Fmt("SlpAA", e, k));
    const int c0 = E(e).SyuNo[2], c1 = E(e + 1).SyuNo[0];
    if (c0 < 0 || c1 < 0)
        return;
    const double x = sta(c0), m = sta(c0 + 1), y = sta(c1 + 1);
    const double Mx = GetFlatLenMax();
    const SPair P0 = LR(e), P1 = LR(e + 1);
    const bool opposite = Ara.GetData(c0)->sr * Ara.GetData(c1)->er < 0;
    if (opposite && C.SlpOPTAxA) {
        SetSlpData(x, P0);
        double z = m;
        if (!C.bSmooth7) {
            double sx = P0[0], sy = P1[0];
            // The left slopes decide where zero is crossed. If they keep their sign and one of the
            // pairs is crowned, the right side is the one that turns over, so its slopes are used.
            const bool pairMixed = P0[0] * P0[1] < 0 || P1[0] * P1[1] < 0;
            if (pairMixed && sx * sy > 0) {
                sx = P0[1];
                sy = P1[1];
            }
            // Places the zero crossing by linear interpolation: 5 to -3 over 0..100 gives 100 * 5
            // / 8 = 62.5. If the change is smaller than the starting slope, zero is not reached
            // before y, and the middle is taken.
            const double den = std::fabs(sy - sx);
            z = den < std::fabs(sx) ? (x + y) / 2 : x + (y - x) * std::fabs(sx) / den;
        }
        // On a long run-off the nearly level stretch is limited to Mx, with the normal cross-fall
        // reached at each of its ends. With z = 62.5 and Mx = 40 the rows lie at 42.5 and 82.5. A
        // shorter run-off gets a single level row at z.
        if (Mx < y - x) {
            SetSlpData(z - Mx / 2, {Def() * SignOf(P0[0]), Def() * SignOf(P0[1])});
            SetSlpData(z + Mx / 2, {Def() * SignOf(P1[0]), Def() * SignOf(P1[1])});
        } else {
            SetSlpData(z, {0, 0});
        }
        SetSlpData(y, P1);
    } else {
        SetSlpData(x, P0);
        if (C.bSmooth7)
            SetSlpData(m, {0, 0});
        SetSlpData(y, P1);
    }
    E(e).FSlpLs2[1] = E(e).SlpLen(1);
    E(e + 1).FSlpLs2[0] = E(e + 1).SlpLen(0);
}

void TSlpWriter::SlpALA(int e, int k) {
    TransitionDebugOut(Fmt("SlpALA", e, k));
    const int line = E(e + 1).SyuNo[1];
    const int c0 = E(e).SyuNo[2], c2 = E(e + 2).SyuNo[0];
    // A straight below the smoothing limit is skipped, and the slope runs evenly from the start of
    // the first element to the end of the last. Otherwise each element gets its own run-off and
    // the straight keeps its slope in between.
    if (C.bSmooth4 && C.dSmooth4 > 0 && len(line) < C.dSmooth4 && c0 >= 0 && c2 >= 0) {
        SetSlpData(sta(c0), LR(e));
        SetSlpData(sta(c2 + 1), LR(e + 2));
        E(e).FSlpLs2[1] = sta(c2 + 1) - sta(c0);
        E(e + 2).FSlpLs2[0] = 0;
        return;
    }
    SlpRA(e, 2);
    SlpAR(e + 2, 0);
}

// Brings the collected rows into their final form: sorted, without redundant rows, and fitted to
// the alignment's range. Run() must have written every run-off before this.
void TSlpWriter::Finish() {
    auto sortUniq = [&] {
        // The sort must be stable: two rows at one station with different slopes form a step, and
        // their order of writing tells which side comes first.
        std::stable_sort(Rows.begin(), Rows.end(),
                         [](const SRow& a, const SRow& b) { return a.sta < b.sta; });
        Rows.erase(std::unique(Rows.begin(), Rows.end(),
                               [](const SRow& a, const SRow& b) {
                                   return a.sta == b.sta && a.v[0] == b.v[0] && a.v[1] == b.v[1];
                               }),
                   Rows.end());
        // A middle row between two rows of the same slopes says nothing (its
        // neighbours are the last row kept and the next row).
        if (Rows.size() > 2) {
            auto same = [](const SRow& a, const SRow& b) { return a.v[0] == b.v[0] && a.v[1] == b.v[1]; };
            size_t out = 1;
            // Compacts in place. out never passes k, so rows still to be read are not overwritten,
            // and the test keeps a row from being moved onto itself.
            auto keep = [&](size_t k) {
                if (out != k)
                    Rows[out] = std::move(Rows[k]);
                ++out;
            };
            const size_t last = Rows.size() - 1;
            for (size_t k = 1; k < last; ++k)
                if (!(same(Rows[out - 1], Rows[k]) && same(Rows[k], Rows[k + 1])))
                    keep(k);
            keep(last);
            Rows.resize(out);
        }
    };
    sortUniq();
    const double S = Ara.Memory().ssta, E2 = Ara.Memory().esta;
    // Makes sure a row exists at x. Beyond the first or last row it copies that row's slopes;
    // between two rows it interpolates, so 2 at 40 and 4 at 60 give 3 at 50. The rows must already
    // be sorted.
    auto insert = [&](double x) {
        if (Rows.empty())
            return;
        size_t j = 0;
        while (j < Rows.size() && Rows[j].sta < x - 1e-6)
            ++j;
        if (j < Rows.size() && std::fabs(Rows[j].sta - x) < 1e-6)
            return;
        SRow r = j == 0 ? Rows.front() : (j == Rows.size() ? Rows.back() : Rows[j - 1]);
        if (j > 0 && j < Rows.size()) {
            const SRow& a = Rows[j - 1];
            const SRow& b = Rows[j];
            // The divisor cannot be zero: a lies more than 1e-6 before x, and b, having failed the
            // test for an existing row, lies after it.
            const double t = (x - a.sta) / (b.sta - a.sta);
            for (int s = 0; s < 2; ++s)
                for (size_t i = 0; i < r.v[s].size(); ++i)
                    r.v[s][i] = a.v[s][i] + (b.v[s][i] - a.v[s][i]) * t;
        }
        r.sta = x;
        Rows.insert(Rows.begin() + static_cast<std::ptrdiff_t>(j), std::move(r));
    };
    insert(S);
    insert(E2);
    const double tol = std::max(std::min(std::fabs(S), std::fabs(E2)) * 1e-12, 1e-12);
    if (std::fabs(S - E2) > tol) {
        size_t first = 0;
        // Cutting follows the insertion, so the interpolated end rows preserve the slopes that the
        // dropped rows led to.
        while (first < Rows.size() && Rows[first].sta < S)
            ++first;
        Rows.erase(Rows.begin(), Rows.begin() + static_cast<std::ptrdiff_t>(first));
        while (!Rows.empty() && Rows.back().sta > E2)
            Rows.pop_back();
    }
    // Inserted end rows can make a neighbour redundant, so the clean-up runs once more.
    sortUniq();
}

// Forces the nose slope on the rows outside the nose stations, on every component of both sides.
// It changes rows in place without adding any, so n stays valid, and it has to follow Finish()
// because it relies on sorted rows.
void TSlpWriter::RestrainNoseRows() {
    if (Ara.inputflg() != 5)
        return;
    const int n = static_cast<int>(Rows.size());
    auto setNose = [&](int i, double v) {
        for (int s = 0; s < 2; ++s)
            std::fill(Rows[static_cast<size_t>(i)].v[s].begin(), Rows[static_cast<size_t>(i)].v[s].end(), v);
    };
    if (M.GetIsNose(0)) {
        const double p = M.GetNpSta(0);
        int k = 0;
        while (k < n && !(Rows[static_cast<size_t>(k)].sta > p))
            ++k;
        // Works only if rows lie on both sides of the nose station. The last row at or before it
        // is moved onto it: with rows at 0, 20 and 50 and p = 30, the row at 20 goes to 30, and it
        // and the row at 0 take the nose slope.
        if (k < n && k > 0) {
            Rows[static_cast<size_t>(k - 1)].sta = p;
            for (int i = 0; i <= k - 1; ++i)
                setNose(i, M.GetNpSlp(0));
        }
    }
    if (M.GetIsNose(1)) {
        const double p = M.GetNpSta(1);
        int k = n - 1;
        while (k >= 0 && !(Rows[static_cast<size_t>(k)].sta < p))
            --k;
        // The same from the other end: the first row at or after the station is moved onto it, and
        // that row and all later ones take the nose slope.
        if (k >= 0 && k < n - 1) {
            Rows[static_cast<size_t>(k + 1)].sta = p;
            for (int i = k + 1; i < n; ++i)
                setNose(i, M.GetNpSlp(1));
        }
    }
}

void TSlpWriter::Run() {
    // Kinds of the block's components and the normal section's slopes.
    const TTeskOFK_AREA* area = D.GetAreaPtr(Blk, 0);
    // Kinds must be filled before NormalSlp is sized and before the first SetSlpData(), which
    // indexes both together. A missing area or master block leaves the rows without components.
    for (int s = 0; s < 2; ++s) {
        const int n = area && area->FK.MstBlk ? area->FK.MstBlk->DATA[s].nl : 0;
        for (int i = 0; i < n; ++i)
            Kinds[s].push_back(area->FK.MstBlk->DATA[s].AWRTP[i]);
    }
    {
        TOfkData normal;
        M.FHead.MstData.MakeOfkData(normal, 0, -1, M.FHead.FOPT3, M.FHead.FOPT4, true);
        for (int s = 0; s < 2; ++s) {
            NormalSlp[s].assign(Kinds[s].size(), 0.0);
            for (int i = 0; i < static_cast<int>(Kinds[s].size()) && i < normal.MstFkNN(0, 0, s); ++i)
                NormalSlp[s][static_cast<size_t>(i)] = normal.GetSlp_DATA(0, 0, 0, s, i);
        }
    }
    Rows.reserve(static_cast<size_t>(std::max(10 * Count(), 2)));
    // Tells that a run-off laid at the end of an earlier entry already covers the start of the
    // next one, so its leading slot must not be laid again.
    bool joined = false;
    for (int e = 0; e < Count(); ++e) {
        // Straight entries are passed over without touching joined, so a run-off combined over e
        // to e + 2 still counts as joined when the loop gets to e + 2.
        if (E(e).KKFlg[1] == TARAData::cxLine)
            continue;
        for (int slot : {0, 2}) {
            const int k = E(e).KKFlg[static_cast<size_t>(slot)];
            if (k == TARAData::cxLine)
                continue;
            if (k == TARAData::CxNone) {
                joined = false;
                continue;
            }
            if (slot == 0) {
                if (!joined) {
                    if (k == TARAData::cxAR)
                        SlpAR(e, 0);
                    else if (k == TARAData::cxLR)
                        Slp_LR(e, 0);
                    joined = true;
                }
                continue;
            }
            joined = true;
            // Combined forms take precedence and leave joined set. If the entries they need run
            // past the list, the trailing slot is laid as a single run-off instead.
            const int b = E(e).KKFlgB;
            if (b == TARAData::cxRLR && e + 2 < Count())
                SlpRLR(e, 2);
            else if (b == TARAData::cxAA && e + 1 < Count())
                SlpAA(e, 2);
            else if (b == TARAData::cxALA && e + 2 < Count())
                SlpALA(e, 2);
            else {
                joined = false;
                if (k == TARAData::cxRA)
                    SlpRA(e, 2);
                else if (k == TARAData::cxRAr1 || k == TARAData::cxrAR2)
                    SlpRAR(e, 2);
                else if (k == TARAData::cxRL)
                    SlpRL(e, 2);
                else if (k == TARAData::cxRR)
                    SlpRR(e, 2);
            }
        }
    }
    // No change of slope was laid out, so the first entry's cross-fall applies throughout. Two
    // equal rows are enough, as Finish() extends them to both ends of the alignment.
    if (Rows.empty() && Count() > 0) {
        const int j = E(0).SyuNo[1] >= 0 ? E(0).SyuNo[1] : std::max(E(0).SyuNo[0], 0);
        SetSlpData(sta(j), LR(0));
        SetSlpData(sta(j + 1), LR(0));
    }
    Finish();
    RestrainNoseRows();
    // The row count is set before the loop fills the rows by index.
    D.SetSlpCounts(Blk, 0, static_cast<int>(Rows.size()));
    for (size_t r = 0; r < Rows.size(); ++r) {
        const int ri = static_cast<int>(r);
        D.SetSLP_sta(Blk, 0, ri, Rows[r].sta);
        for (int s = 0; s < 2; ++s)
            for (size_t i = 0; i < Rows[r].v[s].size(); ++i) {
                D.SetSlp_DATA(Blk, 0, ri, s, static_cast<int>(i), Rows[r].v[s][i]);
                D.SetSlp_Flg(Blk, 0, ri, s, static_cast<int>(i), 0);
            }
    }
}

} // namespace

// Rebuilds the analysis list and writes its slope rows to area 0 of the block. It returns true on
// every path, including when there is no alignment or no valid area and nothing is done.
bool TTeskWR63Data::execute(TTeskWR60DATA& MainData, TOfkData& OfkData, int BlkNo) {
    if (!MainData.FAraData || !OfkData.ValidArea(BlkNo, 0))
        return true;
    CreateAnalysisList(MainData, *MainData.FAraData);
    RestrainNoseSectionSlp(MainData);
    // When disabled, the list is still rebuilt, but the area is only set to a single slope row.
    if (!FEnbled) {
        OfkData.SetSlpCounts(BlkNo, 0, 1);
        return true;
    }
    TSlpWriter(*this, MainData, OfkData, BlkNo).Run();
    return true;
}

} // namespace kel
