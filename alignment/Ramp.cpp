// Ramp noses: BP, EP and NP on the main line, the tools the ramp
// construction relies on, the ramp alignment from a nose and the BP search.
// Everything here works in surveying order on the caller's records.
#include <algorithm>
#include <cstring>

#include "alignment/Sorvan.h"
#include "alignment/SorvanSolve.h"
#include "alignment/internal/Convert.h"
#include "alignment/internal/SolveCommon.h"
#include "platform/sys/CBoundary.h"

namespace kel::solve {
namespace {

// Clears r before the call because callers pass an uninitialised record and mostly ignore the
// result.
bool Xyd2(TTeskSYU* s, double sta, double off, TTeskXYD& r) {
    r = TTeskXYD{};
    return orvSyuXYD2(s, sta, off, 0, &r) == 0;
}

// Tests one bit of the type, so 0x1300 and 0x1700 pass while 0x300 does not.
bool HasEp(std::int32_t typeK) {
    return (typeK & 0x1000) != 0;
}

// A constant offset line over a whole alignment, with its own item.
struct ConstHei {
    TTeskHEI_BLOCK blk{};
    TTeskHEI_DATA item{};
    // DATA must point at the item before RMP_SetHei runs, which returns without writing when DATA
    // is null. The block points into this same object, so a copy would still refer to the
    // original's item.
    ConstHei(TTeskSYU* s, double off) {
        std::memset(&blk, 0, sizeof blk);
        std::memset(&item, 0, sizeof item);
        blk.DATA = &item;
        RMP_SetHei(s, off, &blk);
    }
};

using sorvan::InterRoom;
using sorvan::StationRoom;

// Fills the BP fields from the main line: XC, YC and SC describe the centre line, XD and YD the
// point at BpDist. For two type groups the direction is given and puts the station at an end of
// the main line; for the rest the direction follows from the stations, with equal stations giving
// 1.
std::int32_t GetBp(TTeskSYU* main, TTeskNOSE* nose) {
    TNOSE_DATA& d = nose->NoseData;
    const std::int32_t k = d.TypeK & 0xFF00;
    if (k == 0x100 || k == 0x200)
        d.BpSta = d.BpDirect == 0 ? main->ssta : main->esta;
    else
        d.BpDirect = d.NpSta > d.BpSta ? 0 : 1;
    TTeskXYD r;
    Xyd2(main, d.BpSta, d.BpDist, r);
    d.BpXC = r.xc;
    d.BpYC = r.yc;
    d.BpSC = r.sc;
    d.BpXD = r.xx;
    d.BpYD = r.yy;
    return kOk;
}

// Uses NpDistC, the distance from the main line; NpDistR is the distance from the ramp and is
// compared in NpCheck.
std::int32_t GetNp(TTeskSYU* main, TTeskNOSE* nose) {
    TNOSE_DATA& d = nose->NoseData;
    TTeskXYD r;
    Xyd2(main, d.NpSta, d.NpDistC, r);
    d.NpXC = r.xc;
    d.NpYC = r.yc;
    d.NpSC = r.sc;
    d.NpXD = r.xx;
    d.NpYD = r.yy;
    return kOk;
}

// Relates station, distance and EpSS according to EpType. BpSta and BpDist must be final before
// this runs, since both enter the calculation.
std::int32_t GetEp(TTeskSYU* main, TTeskNOSE* nose) {
    TNOSE_DATA& d = nose->NoseData;
    if ((d.TypeK & 0xF000) != 0x1000)
        return kOk;
    // EpSS is station length per unit of distance change. BP at 100, EpSS 20 and distances 2 and 5
    // give 100 + 20 * 3 = 160 when the NP lies ahead, and 40 when it lies behind.
    if (d.EpType == 1) {
        d.EpSS = std::fabs(d.EpSS);
        if (d.EpSS == 0)
            d.EpSta = d.BpSta;
        else
            d.EpSta = d.BpSta + d.EpSS * std::fabs(d.EpDist - d.BpDist) * Sgn(d.NpSta - d.BpSta);
    } else if (d.EpType == 2) {
        d.EpSta = d.BpSta;
    }
    TTeskXYD r;
    Xyd2(main, d.EpSta, d.EpDist, r);
    d.EpXC = r.xc;
    d.EpYC = r.yc;
    d.EpSC = r.sc;
    d.EpXD = r.xx;
    d.EpYD = r.yy;
    // With a given station EpSS is the derived value. Equal distances would divide by zero, so
    // they give 0.
    if (d.EpType == 0)
        d.EpSS = d.EpDist == d.BpDist ? 0.0 : std::fabs((d.EpSta - d.BpSta) / (d.EpDist - d.BpDist));
    return kOk;
}

// Limits the three stations to the main line, then computes BP, NP and EP. The NP station has to
// be limited before GetBp compares it, and GetBp has to precede GetEp because it may replace
// BpSta.
std::int32_t NoseXY(TTeskSYU* main, TTeskNOSE* nose) {
    if (!main || !nose)
        return kNoData;
    TNOSE_DATA& d = nose->NoseData;
    const double lo = main->ssta, hi = main->esta;
    // The main line's stations may run downwards, and std::clamp needs its lower bound first.
    const double a = std::min(lo, hi), b = std::max(lo, hi);
    const double bp = d.BpSta, ep = d.EpSta, np = d.NpSta;
    d.BpSta = std::clamp(bp, a, b);
    d.EpSta = std::clamp(ep, a, b);
    d.NpSta = std::clamp(np, a, b);
    GetBp(main, nose);
    GetNp(main, nose);
    return GetEp(main, nose);
}

// Finds the crossing with the smallest station, without relying on the order in which they are
// returned. No crossing and a failed call both yield 2001, and sta is then left unchanged.
std::int32_t SyuLineFirst(TTeskSYU* syu, TTeskHEI_BLOCK* blk, double* range, double* line, double& sta) {
    std::vector<double> st(StationRoom(syu, blk, 6), 0.0);
    std::int32_t count = 0;
    std::int32_t rc = orvSyuLine(syu, blk, range, line, &count, st.data());
    if (rc != 0 || count <= 0)
        return 2001;
    count = std::min<std::int32_t>(count, static_cast<std::int32_t>(st.size()));
    sta = *std::min_element(st.begin(), st.begin() + count);
    return kOk;
}

// Finds how much longer element b must become so that the line at offset point[5] passes through
// the point. Lengthening a straight slides what follows along its direction; lengthening an arc
// turns it about the arc's centre. So the offset line is crossed with a line or circle through the
// point, and the way from crossing to point is the answer.
std::int32_t Shift(TTeskSYU* syu, int b, const double* point, double* shift) {
    if (!shift)
        return kNoData;
    *shift = 0;
    if (!syu || !syu->data || !point || b < 0 || b >= syu->nn)
        return kNoData;
    double pt[6];
    // Six doubles are read from the caller, though only slots 0, 1 and 5 are used.
    std::memcpy(pt, point, sizeof pt);
    const double px = pt[0], py = pt[1], dd = pt[5];
    ConstHei hei(syu, dd);
    const TTeskSYU_DATA e = syu->data[b];
    std::vector<double> st(StationRoom(syu, &hei.blk, 6), 0.0);
    std::int32_t count = 0;
    double range[2] = {0, 0};
    std::int32_t rc;
    double cx = 0, cy = 0;
    if (e.curve == 1) {
        double line[3] = {px, py, e.s1};
        rc = orvSyuLine(syu, &hei.blk, range, line, &count, st.data());
    } else if (e.curve == 2) {
        cx = e.xm1;
        cy = e.ym1;
        double d = 0, r = 0;
        nubDirectiond(kSurv, cx, cy, px, py, &d, &r);
        double circle[3] = {cx, cy, r};
        rc = orvSyuArc(syu, &hei.blk, range, circle, &count, st.data());
    } else {
        return 2001;
    }
    if (rc != 0)
        return rc;
    count = std::clamp<std::int32_t>(count, 0, 50);
    int best = -1;
    double bestV = 0;
    for (int i = 0; i < count; ++i) {
        TTeskXYD x{};
        if (orvSyuXYD1(syu, &hei.blk, st[i], &x) != 0)
            continue;
        double v;
        if (e.curve == 1) {
            v = Lcl(kSurv, x.xx, x.yy, e.s1, px, py).x;
        } else {
            double dirCP = Dir(kSurv, cx, cy, px, py);
            Pt l = Lcl(kSurv, cx, cy, dirCP, x.xx, x.yy);
            // The angle from the point to the crossing becomes an arc length with its sign turned
            // round. With sr = 100 and a crossing 0.1 rad beyond the point, v is -10.
            v = (l.x == 0 && l.y == 0) ? 0.0 : -std::atan2(l.y, l.x) * e.sr;
        }
        // A crossing after the element's start must leave it a positive length once v is added;
        // one at or before the start needs v below the length. Of those accepted, the smallest
        // movement wins.
        bool ok = st[i] > e.sta ? (e.len + v > 0) : (e.len > v);
        if (ok && (best < 0 || std::fabs(v) < std::fabs(bestV))) {
            best = i;
            bestV = v;
        }
    }
    // Shift still holds the 0 set at the start when no crossing qualifies.
    if (best < 0)
        return 7005;
    *shift = bestV;
    return kOk;
}

// ---- The ramp construction ---------------------------------------------------

struct Element {
    std::int32_t curve = 1;
    double sr = 0, para = 0, er = 0, ll = 0;
};

class RampBuilder {
public:
    // Keeps the caller's pointers without owning them, and d_ refers straight into the nose
    // record, so results land there as they are computed. The nose must be non-null. The element
    // count is limited to 0 to 10 because it bounds the reads of Para.
    RampBuilder(TTeskNOSE* nose, TTeskSYU* main, TTeskFIX* fix, TTeskSYU* ramp, std::int32_t* err)
        : nose_(nose), main_(main), fix_(fix), ramp_(ramp), err_(err), d_(nose->NoseData) {
        const TNOSE_PARA& p = nose->ParaData;
        const int nn = p.nn;
        given_ = std::clamp(nn, 0, 10);
    }
    std::int32_t Run();

private:
    // Run chooses one of these. LineEnd and BpSearch look for a new BP station on the main line;
    // the other six keep BpSta and go through Common.
    enum class Scheme { BpSearch, EpFromRamp, TaperA, TaperB, ThroughA, ThroughB, LineEnd, TwoPoint };

    TNOSE_PARA_ITEM Para(int c) const { return nose_->ParaData.Para[c]; }
    // True when the last given element has a non-zero para, in which case it needs a closing row
    // after it and its own treatment in Common.
    bool ClothEnd() const { return given_ > 0 && Para(given_ - 1).para != 0; }
    std::vector<TTeskKAT_DATA> List(bool closing, bool len0) const;
    std::int32_t BuildFromList(std::vector<TTeskKAT_DATA>& rows, double ss);
    std::int32_t Common(Scheme s, double ss);
    int ThroughOrTaperRows(Scheme s, double ss, bool hasEp, bool cloth, std::vector<TTeskFIX_DATA>& fx) const;
    int TwoPointRows(std::vector<TTeskFIX_DATA>& fx) const;
    int EpFromRampRows(std::vector<TTeskFIX_DATA>& fx) const;
    std::int32_t CheckEnds(Scheme s, bool variantAB);
    std::int32_t LineEnd();
    std::int32_t BpSearch();
    bool NpCheck(int j);
    bool EpCheck(int j);
    bool EpCrossing(int j);
    void RemoveLastElement();
    void Complete();
    // Writes a helper row for a circle round the NP. A ramp passing the NP at distance NpDistR
    // touches the circle of that radius, so the distance becomes a condition between elements.
    // Common takes the helper off again after solving.
    static void CircleRow(TTeskFIX_DATA& r, double rr, double x, double y) {
        r.mode1 = 4;
        r.mode2 = 1;
        r.al1 = r.al2 = r.ll = 0;
        r.rr = rr;
        r.xm = x;
        r.ym = y;
    }

    TTeskNOSE* nose_;
    TTeskSYU* main_;
    TTeskFIX* fix_;
    TTeskSYU* ramp_;
    std::int32_t* err_;
    TNOSE_DATA& d_;
    int given_ = 0;
};

// Copies the given elements into rows whose lengths stay 0 unless len0 asks for the first one. The
// closing row continues with the last element's er as a constant radius, so the final element is
// followed by another.
std::vector<TTeskKAT_DATA> RampBuilder::List(bool closing, bool len0) const {
    std::vector<TTeskKAT_DATA> rows;
    for (int c = 0; c < given_; ++c) {
        TTeskKAT_DATA r{};
        TNOSE_PARA_ITEM it = Para(c);
        r.sr = it.sr;
        r.para = it.para;
        r.er = it.er;
        rows.push_back(r);
    }
    if (closing && ClothEnd()) {
        TTeskKAT_DATA r{};
        r.sr = r.er = Para(given_ - 1).er;
        rows.push_back(r);
    }
    if (len0 && !rows.empty())
        rows[0].ll = Para(0).ll;
    return rows;
}

// Builds the ramp from the rows, starting at the BP's offset point in direction ss. The record
// only borrows the rows' storage, so rows must stay alive and unresized during the call.
std::int32_t RampBuilder::BuildFromList(std::vector<TTeskKAT_DATA>& rows, double ss) {
    TTeskKAT kat{};
    kat.curve = ramp_->curve;
    kat.mode = 0;
    kat.hou = 0;
    kat.xx = d_.BpXD;
    kat.yy = d_.BpYD;
    kat.ss = ss;
    kat.nn = static_cast<std::int32_t>(rows.size());
    kat.data = rows.data();
    return orvSyu1(kSurv, &kat, ramp_, err_);
}

// Tests whether element j passes the NP at distance NpDistR, and on success fills the NP's ramp
// fields. Row j + 1 must exist because it marks the element's end. On failure those fields stay as
// they were.
bool RampBuilder::NpCheck(int j) {
    const int nn = ramp_->nn;
    if (j < 0 || j + 1 >= nn)
        return false;
    const TTeskSYU_DATA e = ramp_->data[j];
    const TTeskSYU_DATA nx = ramp_->data[j + 1];
    // Elements other than kinds 1 and 2 can meet the NP anywhere along their length, so the foot
    // point is searched for between the two stations.
    if (e.curve != 1 && e.curve != 2) {
        double range[2] = {e.sta, nx.sta};
        double pt[6] = {d_.NpXD, d_.NpYD, 0, 0, 0, 0};
        TTeskXYD x{};
        if (orvGeo1x(ramp_, range, pt, &x) != 0)
            return false;
        if (std::fabs(x.dd - d_.NpDistR) > 1e-9)
            return false;
        d_.NpStaR = x.sta;
        d_.NpXR = x.xx;
        d_.NpYR = x.yy;
        d_.NpSR = x.ss;
        d_.NpDR = x.dd;
        return true;
    }
    // Lines and arcs were made to end abeam of the NP, so the start of the next row is measured
    // instead of a foot point.
    double lat = Lcl(kSurv, nx.x1, nx.y1, nx.s1, d_.NpXD, d_.NpYD).y;
    if (std::fabs(lat - d_.NpDistR) > 1e-7)
        return false;
    d_.NpStaR = nx.sta;
    d_.NpXR = nx.x1;
    d_.NpYR = nx.y1;
    d_.NpSR = nx.s1;
    d_.NpDR = lat;
    return true;
}

// Passes at once for types without an EP. Otherwise the EP must lie on element j to within 1e-9,
// and its ramp station is recorded.
bool RampBuilder::EpCheck(int j) {
    if (!HasEp(d_.TypeK))
        return true;
    const int nn = ramp_->nn;
    if (j < 0 || j + 1 >= nn)
        return false;
    double range[2] = {ramp_->data[j].sta, ramp_->data[j + 1].sta};
    double pt[6] = {d_.EpXD, d_.EpYD, 0, 0, 0, 0};
    TTeskXYD x{};
    if (orvGeo1x(ramp_, range, pt, &x) != 0 || std::fabs(x.dd) > 1e-9)
        return false;
    d_.EpStaR = x.sta;
    return true;
}

// Takes the EP from where ramp element j crosses the main line's offset line at EpDist, between
// the BP and NP stations. The first crossing returned is used, and the EP's main line fields are
// rewritten from it.
bool RampBuilder::EpCrossing(int j) {
    const int nn = ramp_->nn;
    if (j < 0 || j + 1 >= nn)
        return false;
    ConstHei hei(main_, d_.EpDist);
    double ra[2] = {ramp_->data[j].sta, ramp_->data[j + 1].sta};
    const double bp = d_.BpSta, np = d_.NpSta;
    // The NP can lie behind the BP, so the two stations are put in ascending order.
    double rb[2] = {std::min(bp, np), std::max(bp, np)};
    const std::uint64_t room = InterRoom(ramp_, nullptr, main_, &hei.blk);
    std::vector<double> sa(room, 0.0), sb(room, 0.0);
    std::int32_t count = 0;
    if (orvInter(ramp_, nullptr, ra, main_, &hei.blk, rb, &count, sa.data(), sb.data()) != 0 || count <= 0)
        return false;
    d_.EpSta = sb[0];
    TTeskXYD x;
    Xyd2(main_, d_.EpSta, d_.EpDist, x);
    d_.EpXC = x.xc;
    d_.EpYC = x.yc;
    d_.EpSC = x.sc;
    d_.EpXD = x.xx;
    d_.EpYD = x.yy;
    return true;
}

// The table ends with a row that marks the end, so nn rows hold nn - 1 elements. The last
// element's row becomes the new end row and keeps its start point and direction: with 4 rows, row
// 2 becomes the end and nn drops to 3.
void RampBuilder::RemoveLastElement() {
    const int nn = ramp_->nn;
    if (nn < 2)
        return;
    TTeskSYU_DATA r = ramp_->data[nn - 2];
    r.curve = kSyuEndKind;
    r.sr = r.para = r.er = r.len = 0;
    sorvan::NoteRowsWritten();
    ramp_->data[nn - 2] = r;
    ramp_->nn = nn - 1;
}

// Builds a first ramp from the element list, converts it to fixed elements, overwrites those that
// BP, EP and NP determine, and solves again with orvSyu4. The helper circle is then dropped and
// the ends are checked.
std::int32_t RampBuilder::Common(Scheme s, double ss) {
    const bool variantB = s == Scheme::ThroughB || s == Scheme::TaperB;
    const bool variantAB =
        s == Scheme::ThroughA || s == Scheme::ThroughB || s == Scheme::TaperA || s == Scheme::TaperB;
    const bool hasEp = HasEp(d_.TypeK);
    const bool cloth = ClothEnd();
    // These two schemes need an EP type and a valid nNp, which counts from 1, and the NP must fall
    // on an element whose para is 0.
    if (s == Scheme::TwoPoint || s == Scheme::EpFromRamp) {
        const int np = nose_->ParaData.nNp - 1;
        if (!hasEp || np < 0 || np >= given_ || Para(np).para != 0)
            return 2001;
    }
    std::vector<TTeskKAT_DATA> rows = List(variantAB, variantB);
    if (std::int32_t rc = BuildFromList(rows, ss))
        return rc;
    // Converted into a scratch list: the conversion may yield more rows than
    // the caller's fixed-element record holds; only the rows used are copied.
    std::int32_t curve = 0;
    std::vector<TTeskFIX_DATA> fx;
    MainPointsToFix(false, 0, ramp_, curve, fx);
    // The row functions write up to fx[3], whatever the conversion produced.
    if (fx.size() < 4)
        fx.resize(4, TTeskFIX_DATA{});
    if (variantAB && cloth) {
        // The element to lengthen is the first in the A schemes and the second in the B schemes. A
        // length of 50 with a shift of 12 becomes 62; with a shift of -60 it would be -10, which
        // ends in 7006.
        const int b = variantB ? 1 : 0;
        double v = 0;
        double pt[6] = {d_.NpXD, d_.NpYD, 0, 0, 0, d_.NpDistR};
        if (Shift(ramp_, b, pt, &v) != 0)
            return 7005;
        double len = (b < ramp_->nn ? ramp_->data[b].len : 0.0) + v;
        if (len < 0)
            return 7006;
        fx[b].ll = len;
    }
    const int n = variantAB               ? ThroughOrTaperRows(s, ss, hasEp, cloth, fx)
                  : s == Scheme::TwoPoint ? TwoPointRows(fx)
                                          : EpFromRampRows(fx);
    fix_->curve = curve;
    fix_->nn = n;
    // Between one and four rows are copied, so the caller's fixed-element table needs room for
    // four.
    for (int i = 0; i < n; ++i)
        fix_->data[i] = fx[i];
    if (std::int32_t rc = orvSyu4(kSurv, fix_, ramp_, err_))
        return rc;
    const bool pointSchemes = s == Scheme::TwoPoint || s == Scheme::EpFromRamp;
    // This condition must match the cases in which the row functions append a CircleRow; otherwise
    // a real element would be cut off or the helper would stay in the ramp.
    if ((pointSchemes && d_.NpDistR != 0) || (!pointSchemes && !cloth && d_.NpDistR != 0))
        RemoveLastElement();
    return CheckEnds(s, variantAB);
}

// The fixed elements of a through or taper scheme (A: the nose point on
// the first element, B: on the second); their count.
int RampBuilder::ThroughOrTaperRows(Scheme s, double ss, bool hasEp, bool cloth,
                                    std::vector<TTeskFIX_DATA>& fx) const {
    const bool variantB = s == Scheme::ThroughB || s == Scheme::TaperB;
    int n = 0;
    const double bpx = d_.BpXD, bpy = d_.BpYD;
    TTeskFIX_DATA& r0 = fx[0];
    // The value of mode1 goes with the fields filled in: 1 with one point, 2 with two points, 3
    // with a point and a direction, 4 with a circle, and 0 with none of these. Here the first
    // element is held by the BP and the start direction.
    if ((s == Scheme::ThroughA && !hasEp) || s == Scheme::TaperA || s == Scheme::TaperB) {
        r0.mode1 = 3;
        r0.x1 = bpx;
        r0.y1 = bpy;
        r0.s1 = ss;
    } else if (s == Scheme::ThroughA) {
        r0.mode1 = 2;
        r0.x1 = bpx;
        r0.y1 = bpy;
        r0.x2 = d_.EpXD;
        r0.y2 = d_.EpYD;
    } else {
        r0.mode1 = 2;
        r0.x1 = bpx;
        r0.y1 = bpy;
        r0.x2 = d_.EpXD;
        r0.y2 = d_.EpYD;
        r0.s1 = ss;
    }
    // There are three endings. With a closing clothoid the length set in Common places the NP.
    // Otherwise a non-zero NpDistR appends the helper circle, and a zero one makes the last
    // element pass through the NP itself.
    if (!variantB) {
        if (cloth) {
            n = 2;
            fx[0].mode2 = 1;
            fx[1].mode1 = 0;
            fx[1].mode2 = 1;
        } else if (d_.NpDistR != 0) {
            n = 3;
            fx[0].mode2 = 0;
            fx[1].mode1 = 0;
            fx[1].mode2 = 0;
            CircleRow(fx[2], d_.NpDistR, d_.NpXD, d_.NpYD);
        } else {
            n = 2;
            fx[0].mode2 = 0;
            fx[1].mode1 = 1;
            fx[1].x1 = d_.NpXD;
            fx[1].y1 = d_.NpYD;
        }
    } else {
        if (cloth) {
            n = 3;
            fx[1].mode1 = fx[2].mode1 = 0;
            fx[1].mode2 = fx[2].mode2 = 1;
            fx[2].ll = 0;
        } else if (d_.NpDistR != 0) {
            n = 4;
            fx[1].mode1 = fx[2].mode1 = 0;
            fx[1].mode2 = fx[2].mode2 = 0;
            CircleRow(fx[3], d_.NpDistR, d_.NpXD, d_.NpYD);
        } else {
            n = 3;
            fx[1].mode1 = 0;
            fx[1].mode2 = 0;
            fx[2].mode1 = 1;
            fx[2].x1 = d_.NpXD;
            fx[2].y1 = d_.NpYD;
        }
        fx[0].mode2 = 1;
    }
    return n;
}

// The fixed elements of the two-point scheme; their count.
int RampBuilder::TwoPointRows(std::vector<TTeskFIX_DATA>& fx) const {
    int n = 0;
    const double bpx = d_.BpXD, bpy = d_.BpYD;
    fx[0].mode1 = 1;
    fx[0].mode2 = 0;
    fx[0].x1 = bpx;
    fx[0].y1 = bpy;
    fx[1].x1 = d_.EpXD;
    fx[1].y1 = d_.EpYD;
    // At a distance from the NP the second element is held by the EP and the helper circle; at
    // distance 0 it is held by the EP and the NP.
    if (d_.NpDistR != 0) {
        n = 3;
        fx[1].mode1 = 1;
        CircleRow(fx[2], d_.NpDistR, d_.NpXD, d_.NpYD);
    } else {
        n = 2;
        fx[1].mode1 = 2;
        fx[1].mode2 = 0;
        fx[1].x2 = d_.NpXD;
        fx[1].y2 = d_.NpYD;
    }
    return n;
}

// The fixed elements of the scheme that takes the EP from the ramp; their
// count.
int RampBuilder::EpFromRampRows(std::vector<TTeskFIX_DATA>& fx) const {
    int n = 0;
    const double bpx = d_.BpXD, bpy = d_.BpYD;
    // The EP plays no part in these rows because CheckEnds works it out from the finished ramp.
    if (d_.NpDistR != 0) {
        n = 2;
        fx[0].mode1 = 1;
        fx[0].mode2 = 0;
        fx[0].x1 = bpx;
        fx[0].y1 = bpy;
        CircleRow(fx[1], d_.NpDistR, d_.NpXD, d_.NpYD);
    } else {
        n = 1;
        fx[0].mode1 = 2;
        fx[0].mode2 = 0;
        fx[0].x1 = bpx;
        fx[0].y1 = bpy;
        fx[0].x2 = d_.NpXD;
        fx[0].y2 = d_.NpYD;
    }
    return n;
}

// The nose point and the EP of the ramp made checked (the scheme that
// takes the EP from the ramp finds it first).
std::int32_t RampBuilder::CheckEnds(Scheme s, bool variantAB) {
    // NpCheck runs first in every scheme. In the A and B schemes the NP belongs to the last given
    // element; in the others nNp names it, counting from 1.
    const int npElem = variantAB ? given_ - 1 : nose_->ParaData.nNp - 1;
    if (!NpCheck(npElem))
        return 7004;
    if (s == Scheme::ThroughA || s == Scheme::ThroughB) {
        if (!EpCheck(0))
            return 7003;
    } else if (s == Scheme::TwoPoint) {
        if (!EpCheck(nose_->ParaData.nEp - 1))
            return 7003;
    } else if (s == Scheme::TaperA || s == Scheme::TaperB) {
        if (!EpCrossing(nose_->ParaData.nEp - 1))
            return 7002;
    } else {
        double range[2] = {ramp_->ssta, ramp_->esta};
        // Sends a line through the EP's centre line point at right angles to the main line and
        // takes its first crossing with the ramp. EpDist and EpSS are then recomputed from that
        // point, and EpCheck confirms it.
        double line[3] = {d_.EpXC, d_.EpYC, d_.EpSC + kHalfPi};
        double sta = 0;
        if (SyuLineFirst(ramp_, nullptr, range, line, sta) != 0)
            return 7003;
        TTeskXYD x;
        Xyd2(ramp_, sta, 0, x);
        d_.EpXD = x.xx;
        d_.EpYD = x.yy;
        d_.EpDist = Lcl(kSurv, d_.EpXC, d_.EpYC, d_.EpSC, d_.EpXD, d_.EpYD).y;
        d_.EpSS = d_.EpDist == d_.BpDist ? 0.0 : std::fabs((d_.EpSta - d_.BpSta) / (d_.EpDist - d_.BpDist));
        if (!EpCheck(nose_->ParaData.nEp - 1))
            return 7003;
    }
    return kOk;
}

// Finds the BP station from which one element reaches the NP, then solves that single element.
// NoseXY has already put BpSta at an end of the main line, so the search range runs from that end
// to the NP.
std::int32_t RampBuilder::LineEnd() {
    const double bp = d_.BpSta, np = d_.NpSta;
    const double lo = std::min(bp, np), hi = std::max(bp, np);
    double range[2] = {lo, hi};
    const double s = Sgn(d_.NpSta - d_.BpSta);
    const double r0 = given_ > 0 ? Para(0).sr : 0.0;
    std::vector<double> st;
    std::int32_t count = 0, rc;
    // An arc that leaves the offset line tangentially has its centre on a line r0 further out, at
    // |r0 - NpDistR| from the NP. With BpDist 3, r0 100 and NpDistR 2 this crosses the line at 103
    // with a circle of radius 98. The signs turn when the ramp runs against the stations.
    if (d_.TypeK == 0x100) {
        ConstHei hei(main_, s > 0 ? d_.BpDist + r0 : d_.BpDist - r0);
        st.assign(StationRoom(main_, &hei.blk, 6), 0.0);
        double circle[3] = {d_.NpXD, d_.NpYD, std::fabs(r0 - d_.NpDistR)};
        rc = orvSyuArc(main_, &hei.blk, range, circle, &count, st.data());
    } else {
        ConstHei hei(main_, s > 0 ? d_.BpDist + d_.NpDistR : d_.BpDist - d_.NpDistR);
        st.assign(StationRoom(main_, &hei.blk, 2), 0.0);
        double pt[2] = {d_.NpXD, d_.NpYD};
        rc = orvGeo2(0, main_, &hei.blk, range, pt, &count, st.data());
    }
    if (rc != 0 || count <= 0)
        return 7001;
    count = std::min<std::int32_t>(count, static_cast<std::int32_t>(st.size()));
    // Several stations can fit; the one nearest the NP is taken.
    double best = st[0];
    for (int i = 1; i < count; ++i)
        if (std::fabs(st[i] - d_.NpSta) < std::fabs(best - d_.NpSta))
            best = st[i];
    d_.BpSta = best;
    TTeskXYD x;
    Xyd2(main_, d_.BpSta, d_.BpDist, x);
    d_.BpXC = x.xc;
    d_.BpYC = x.yc;
    // Seen from a ramp running against the stations, the main line's direction is reversed.
    d_.BpSC = d_.BpDirect == 1 ? NormRad(x.sc + kPi) : x.sc;
    d_.BpXD = x.xx;
    d_.BpYD = x.yy;
    double len;
    if (d_.TypeK == 0x100) {
        // Compares the headings at BP and NP, measured in the sense of the turn. With r0 = -100
        // and headings 0.2 and 0.1 the angle is 0.1 rad and the length 10.
        Pt c = Gbl(kSurv, d_.BpXD, d_.BpYD, d_.BpSC, 0, r0);
        double a = NormRad(Dir(kSurv, c.x, c.y, d_.BpXD, d_.BpYD) + Sgn(r0) * kHalfPi);
        double b = NormRad(Dir(kSurv, c.x, c.y, d_.NpXD, d_.NpYD) + Sgn(r0) * kHalfPi);
        len = std::fabs(r0 * NormRad((b - a) * Sgn(r0)));
    } else {
        len = Lcl(kSurv, d_.BpXD, d_.BpYD, d_.BpSC, d_.NpXD, d_.NpYD).x;
    }
    TTeskFIX_DATA r{};
    r.x1 = d_.BpXD;
    r.y1 = d_.BpYD;
    r.s1 = d_.BpSC;
    r.rr = r0;
    // The tiny excess carries the end just past the NP and is far below the 1e-7 that NpCheck
    // allows for a line or arc.
    r.ll = len + 1e-11;
    r.mode1 = 3;
    r.mode2 = 1;
    fix_->nn = 1;
    fix_->data[0] = r;
    if (std::int32_t rc4 = orvSyu4(kSurv, fix_, ramp_, err_))
        return rc4;
    if (!NpCheck(nose_->ParaData.nNp - 1))
        return 7004;
    return kOk;
}

// Searches for the BP station by trial, moving away from the NP. Each trial builds the ramp and
// measures how far it misses NpDistR at the NP; a change of sign between two trials is narrowed
// until the miss is below 1e-9. The BP fields of the nose are overwritten at each trial, so they
// change even when the search fails.
std::int32_t RampBuilder::BpSearch() {
    const bool t300 = (d_.TypeK & 0xFF00) == 0x300;
    std::vector<TTeskKAT_DATA> rows = List(false, true);
    if (rows.empty())
        return kNoData;
    // In this type the first radius is a result, so any given value is cleared before Para(0) is
    // read below.
    if (t300)
        nose_->ParaData.Para[0].sr = 0;
    rows[0].sr = t300 ? 0.0 : rows[0].sr;
    const double npDir = d_.BpDirect == 1 ? NormRad(d_.NpSC + kPi) : d_.NpSC;
    const int mn = main_->nn;
    if (!main_->data || mn < 2)
        return 7007;
    // Finds the main line element that holds the NP station; beyond the end, the last element is
    // kept.
    int e = 0;
    for (int i = 0; i + 1 < mn; ++i) {
        e = i;
        if (main_->data[i + 1].sta >= d_.NpSta)
            break;
    }
    // b is the near end of the interval and c the far end. They lie in falling stations for
    // direction 0 and in rising ones for direction 1.
    double b = d_.NpSta;
    double c = d_.BpDirect == 1 ? main_->data[e + 1].sta : main_->data[e].sta;
    // A negative m means no limit. The limit shortens the first interval only; with b = 1000, c =
    // 600 and m = 250, c becomes 750 for direction 0.
    double m = -1;
    if (d_.TypeK == 0x115 && rows[0].er != 0)
        m = std::fabs(5 * rows[0].para * rows[0].para / rows[0].er);
    else if ((d_.TypeK == 0x212 || d_.TypeK == 0x214) && rows.size() > 1)
        m = std::fabs(2 * (nubCloAtoLd(rows[1].para, rows[1].sr, rows[1].er) + Para(0).ll));
    if (m >= 0 && std::fabs(b - c) > m)
        c = d_.BpDirect == 1 ? b + m : b - m;
    const int j = nose_->ParaData.nNp - 1;
    if (j < 0 || j >= static_cast<int>(rows.size()))
        return 7004;
    const TNOSE_PARA_ITEM p0 = Para(0);
    for (;;) {
        const TTeskSYU_DATA me = main_->data[e];
        double f = b - c, rPrev = 0;
        bool giveUp = false;
        for (int pass = 0; pass < 30 && !giveUp; ++pass) {
            // The ramp's curvature sense is compared with the main line's, allowing for a ramp
            // that runs against the stations. When they oppose each other in this type, the main
            // line element is passed over.
            double sign = (me.sr + me.er) * (p0.sr + p0.er) * (d_.BpDirect == 1 ? -1 : 1);
            if (t300 && sign < 0) {
                giveUp = true;
                break;
            }
            // Each pass cuts the interval into 30 steps. From 1000 down to 100 the step is 30; a
            // sign change between 940 and 910 restarts at 940 with step 1.
            f /= 30;
            bool closed = false;
            // Later passes skip step 0 because its miss is still held in rPrev from the pass
            // before.
            for (int i = pass == 0 ? 0 : 1; i <= 30; ++i) {
                const double h = b - f * i;
                TTeskXYD x;
                Xyd2(main_, h, d_.BpDist, x);
                d_.BpXC = x.xc;
                d_.BpYC = x.yc;
                d_.BpSC = d_.BpDirect == 1 ? NormRad(x.sc + kPi) : x.sc;
                d_.BpXD = x.xx;
                d_.BpYD = x.yy;
                if (t300) {
                    double rho = 0;
                    if (me.curve == 1 || me.curve == 2) {
                        rho = me.sr;
                    } else {
                        double u, v, a, xm, ym, rad = 0;
                        // The row's own kind: a main line from an element
                        // list need not carry it in the record.
                        if (nubKanwad(me.curve, 1e-9, std::fabs(me.sr), std::fabs(me.para), std::fabs(me.er),
                                      std::fabs(h - me.sta), &u, &v, &a, &xm, &ym, &rad) == 0)
                            rho = rad * Sgn(me.sr + me.er);
                    }
                    // The ramp starts parallel to the main line, so its radius differs by the
                    // distance between them: a main radius of 500 and BpDist 4 give 496, signed
                    // like er. A straight main line gives 0.
                    rows[0].sr = rho == 0 ? 0.0 : Sgn(rows[0].er) * std::fabs(rho - d_.BpDist);
                }
                // A trial that cannot be built is skipped, and rPrev keeps the last usable miss.
                if (BuildFromList(rows, d_.BpSC) != 0 || j + 1 >= ramp_->nn)
                    continue;
                const TTeskSYU_DATA rj = ramp_->data[j];
                double r = 0, toNp = 0;
                bool skip = false;
                if (rows[j].para != 0) {
                    double range[2] = {rj.sta, ramp_->data[j + 1].sta};
                    double pt[6] = {d_.NpXD, d_.NpYD, 0, 0, 0, 0};
                    TTeskXYD g{};
                    if (orvGeo1x(ramp_, range, pt, &g) != 0) {
                        // Losing the foot point after a usable trial is treated like a sign
                        // change, so the next pass looks more finely between the two.
                        if (rPrev != 0) {
                            closed = true;
                            b = h + f;
                            break;
                        }
                        skip = true;
                    } else {
                        r = g.dd - d_.NpDistR;
                    }
                } else if (rows[j].sr != 0) {
                    double a = 0, dist = 0;
                    nubDirectiond(kSurv, rj.xm1, rj.ym1, d_.NpXD, d_.NpYD, &a, &dist);
                    // For an arc the NP's distance from the centre should be the radius less
                    // NpDistR, so sr = 200 and NpDistR = 3 call for 197. toNp is the arc length
                    // from the element's start to the NP.
                    r = dist - std::fabs(rj.sr - d_.NpDistR);
                    double ang = NormRad((NormRad(a + Sgn(rj.sr) * kHalfPi) - rj.s1) * Sgn(rj.sr));
                    toNp = std::fabs(rj.sr * ang);
                    // Rejects a trial in which the element begins beyond the NP in the running
                    // direction.
                    if (Lcl(kSurv, d_.NpXD, d_.NpYD, npDir, rj.x1, rj.y1).x > 0)
                        skip = true;
                } else {
                    Pt l = Lcl(kSurv, rj.x1, rj.y1, rj.s1, d_.NpXD, d_.NpYD);
                    r = l.y - d_.NpDistR;
                    toNp = l.x;
                    if (l.x < 0)
                        skip = true;
                }
                if (skip)
                    continue;
                if (std::fabs(r) < 1e-9) {
                    // The list gave this line or arc no length reaching the NP, so it is set and
                    // the ramp rebuilt; NpCheck reads the end of the element.
                    if (rows[j].para == 0) {
                        rows[j].ll = toNp + 1e-11;
                        BuildFromList(rows, d_.BpSC);
                    }
                    d_.BpSta = h;
                    if (t300)
                        nose_->ParaData.Para[0].sr = rows[0].sr;
                    return NpCheck(j) ? kOk : 7004;
                }
                if (r * rPrev < 0) {
                    closed = true;
                    // Goes back to the previous trial, so the next pass covers just the step that
                    // contains the sign change.
                    b = h + f;
                    break;
                }
                rPrev = r;
            }
            if (!closed)
                giveUp = true;
        }
        // Without a solution on this element the search moves to the neighbour further from the
        // NP, over its full length. Running off either end of the main line yields 7007.
        if (d_.BpDirect == 0) {
            if (--e < 0)
                return 7007;
            c = main_->data[e].sta;
            b = main_->data[e + 1].sta;
        } else {
            if (++e >= mn - 1)
                return 7007;
            b = main_->data[e].sta;
            c = main_->data[e + 1].sta;
        }
    }
}

// Renumbers the ramp's stations by adding up element lengths from ssta, and fills the BP station,
// plus the EP station for types without an EP. It runs after success only.
void RampBuilder::Complete() {
    d_.BpStaR = ramp_->ssta;
    const int nn = ramp_->nn;
    if (nn > 0) {
        sorvan::NoteRowsWritten();
        double sta = ramp_->ssta;
        for (int i = 0; i < nn; ++i) {
            TTeskSYU_DATA r = ramp_->data[i];
            r.sta = sta;
            ramp_->data[i] = r;
            sta += std::fabs(r.len);
        }
        ramp_->esta = ramp_->data[nn - 1].sta;
    }
    if (!HasEp(d_.TypeK))
        d_.EpStaR = ramp_->esta;
    // Reversing the ramp mirrors the stations recorded for its points: on a ramp from 0 to 200 the
    // NP at 150 moves to 50.
    if (nose_->Mode2 == 1) {
        orvSyuRev(ramp_);
        const double s0 = ramp_->ssta, s1 = ramp_->esta;
        d_.BpStaR = s0 + (s1 - d_.BpStaR);
        d_.EpStaR = s0 + (s1 - d_.EpStaR);
        d_.NpStaR = s0 + (s1 - d_.NpStaR);
    }
}

// Computes the nose points, chooses a scheme from TypeK and EpType, derives the start direction
// where the scheme needs one, and completes the ramp if the construction succeeds.
std::int32_t RampBuilder::Run() {
    if (NoseXY(main_, nose_) != 0)
        return 7002;
    const std::int32_t t = d_.TypeK, k = t & 0xFF00;
    Scheme s;
    // The order of these tests matters: the exact types 0x1300, 0x1301, 0x100 and 0x101 must be
    // caught before the wider groups that contain them.
    if (k == 0x300)
        s = Scheme::BpSearch;
    else if (t == 0x1300 || t == 0x1301)
        s = Scheme::EpFromRamp;
    else if (k == 0x1600 || k == 0x1700 || k == 0x1800)
        s = d_.EpType == 2 ? Scheme::TaperB : Scheme::ThroughB;
    else if (k == 0)
        s = Scheme::ThroughA;
    else if (k == 0x1300)
        s = d_.EpType == 2 ? Scheme::TaperA : Scheme::ThroughA;
    else if (t == 0x100 || t == 0x101)
        s = Scheme::LineEnd;
    else if (k == 0x100 || k == 0x200)
        s = Scheme::BpSearch;
    else if (k == 0x1400 || k == 0x1500)
        s = d_.EpType == 2 ? Scheme::TaperA : Scheme::TwoPoint;
    else
        return kNoData;
    std::int32_t rc;
    if (s == Scheme::LineEnd) {
        rc = LineEnd();
    } else if (s == Scheme::BpSearch) {
        rc = BpSearch();
    } else {
        // TwoPoint and EpFromRamp keep 0 here, because their fixed rows are held by points and do
        // not use ss.
        double ss = 0;
        if (s == Scheme::ThroughA || s == Scheme::ThroughB) {
            if (d_.BpDirect == 1)
                d_.BpSC = NormRad(d_.BpSC + kPi);
            if (!HasEp(t)) {
                ss = d_.BpSC;
            } else {
                // With an EP the direction is the tangent at the BP of the arc through BP and EP,
                // or the bearing between them if the first radius is 0.
                const double r0 = given_ > 0 ? Para(0).sr : 0.0;
                if (r0 != 0) {
                    double cx = 0, cy = 0;
                    nubCircleCenterd(kSurv, d_.BpXD, d_.BpYD, d_.EpXD, d_.EpYD, r0, &cx, &cy);
                    ss = NormRad(Dir(kSurv, cx, cy, d_.BpXD, d_.BpYD) + Sgn(r0) * kHalfPi);
                } else {
                    ss = Dir(kSurv, d_.BpXD, d_.BpYD, d_.EpXD, d_.EpYD);
                }
            }
        } else if (s == Scheme::TaperA || s == Scheme::TaperB) {
            // EpSS is length per unit of width, so 20 gives atan(1 / 20), about 0.05 rad. Passing
            // both parts to atan2 lets an EpSS of 0 give a right angle without a division.
            const double a = std::atan2(1.0, std::fabs(d_.EpSS)) * Sgn(d_.BpDist);
            ss = NormRad(d_.BpDirect == 1 ? d_.BpSC - a + kPi : d_.BpSC + a);
        }
        rc = Common(s, ss);
    }
    if (rc == 0)
        Complete();
    return rc;
}

} // namespace
} // namespace kel::solve

extern "C" {

// Works out all three points and limits their stations to the main line first, which the
// single-point calls below do not do.
KEL_EXPORT std::int32_t orvNoseXY(kel::TTeskSYU* Main, kel::TTeskNOSE* Nose) {
    return kel::CBoundary(kel::solve::kNoData, [&] { return kel::solve::NoseXY(Main, Nose); });
}

KEL_EXPORT std::int32_t RMP_GetBpXY(kel::TTeskSYU* Main, kel::TTeskNOSE* Nose) {
    return kel::CBoundary(kel::solve::kNoData,
                          [&] { return Main && Nose ? kel::solve::GetBp(Main, Nose) : kel::solve::kNoData; });
}

// Uses the BP values already in the nose record, so RMP_GetBpXY belongs before it when those have
// changed.
KEL_EXPORT std::int32_t RMP_GetEpXY(kel::TTeskSYU* Main, kel::TTeskNOSE* Nose) {
    return kel::CBoundary(kel::solve::kNoData,
                          [&] { return Main && Nose ? kel::solve::GetEp(Main, Nose) : kel::solve::kNoData; });
}

KEL_EXPORT std::int32_t RMP_GetNpXY(kel::TTeskSYU* Main, kel::TTeskNOSE* Nose) {
    return kel::CBoundary(kel::solve::kNoData,
                          [&] { return Main && Nose ? kel::solve::GetNp(Main, Nose) : kel::solve::kNoData; });
}

// Describes a constant offset with one item that has the same distance at both ends of the
// alignment. The caller provides the block and room for one item; if either is missing nothing is
// written and no error is reported.
KEL_EXPORT void RMP_SetHei(kel::TTeskSYU* Syu, double Offset, kel::TTeskHEI_BLOCK* Block) {
    kel::CBoundaryVoid([&] {
        if (!Syu || !Block || !Block->DATA)
            return;
        Block->Flg = 0;
        Block->Ssta = Syu->ssta;
        Block->Esta = Syu->esta;
        Block->NN = 1;
        // The item is copied, changed and stored back, which preserves its other fields.
        kel::TTeskHEI_DATA it = Block->DATA[0];
        it.lsta1 = Syu->ssta;
        it.d1 = Offset;
        it.lsta2 = Syu->esta;
        it.d2 = Offset;
        Block->DATA[0] = it;
    });
}

// Sta may be null and is written on success only.
KEL_EXPORT std::int32_t RMP_SyuLine(kel::TTeskSYU* Syu, kel::TTeskHEI_BLOCK* Block, double* Range,
                                    double* Line, double* Sta) {
    return kel::CBoundary(2001, [&] {
        double s = 0;
        std::int32_t rc = kel::solve::SyuLineFirst(Syu, Block, Range, Line, s);
        if (rc == 0 && Sta)
            std::memcpy(Sta, &s, sizeof s);
        return rc;
    });
}

KEL_EXPORT std::int32_t orvShift(kel::TTeskSYU* Syu, std::int32_t Index, double* Point, double* Shift) {
    return kel::CBoundary(kel::solve::kNoData, [&] { return kel::solve::Shift(Syu, Index, Point, Shift); });
}

// Entry point of the ramp construction. The nose record is both input and output, and Ramp and Fix
// need tables provided by the caller.
KEL_EXPORT std::int32_t orvNose(kel::TTeskNOSE* Nose, kel::TTeskSYU* Main, kel::TTeskFIX* Fix,
                                kel::TTeskSYU* Ramp, std::int32_t* Err) {
    return kel::CBoundary(kel::solve::kNoData, [&] {
        kel::solve::SetErr(Err, 0);
        // The counts are cleared before the arguments are checked, so a call turned away below
        // leaves empty results, not those of an earlier run.
        if (Ramp)
            Ramp->nn = 0;
        if (Fix)
            Fix->nn = 0;
        if (!Nose || !Main || !Fix || !Ramp || !Fix->data || !Ramp->data)
            return kel::solve::kNoData;
        kel::solve::RampBuilder b(Nose, Main, Fix, Ramp, Err);
        return b.Run();
    });
}

} // extern "C"
