// The IP method: curve patterns at intersection points translated into a
// fixed-element input, solved and tidied; and the main-point dispatcher.
#include <algorithm>
#include <cstring>

#include "alignment/SorvanSolve.h"
#include "alignment/internal/FixSolve.h"
#include "alignment/internal/SolveCommon.h"
#include "platform/sys/CBoundary.h"

namespace kel::solve {
namespace {

// CurveRowOf adds these counts up to find the curve that a solver row belongs to. For most kinds
// the count covers the curve's own rows plus the line row after it, so kind 4 gives two curve rows
// and one line row, 3 in all.
int ValueRows(int kind) {
    if (kind == 1 || kind == 9)
        return 2;
    if ((kind >= 2 && kind <= 4) || (kind >= 11 && kind <= 16))
        return 3;
    if (kind >= 5 && kind <= 8)
        return 4;
    if (kind == 10)
        return 1;
    return 0;
}

// Tells TidyMainPoints how many leading entries of c.c to test for a main point. Kind 1 has 3: a
// parameter, the radius and a parameter. Kinds 9 and 10 have their own branch there and don't use
// their table entries, and a kind outside 0 to 16 counts none.
int CountedValues(int kind) {
    static const int t[17] = {0, 3, 5, 5, 6, 7, 9, 8, 8, 3, 0, 7, 7, 7, 5, 5, 5};
    return kind >= 0 && kind <= 16 ? t[kind] : 0;
}

// Indices of the parameters and lengths of a kind (made absolute).
std::vector<int> AbsIndices(int kind) {
    // The indices left out hold radii, whose sign gives the side of the turn and must survive.
    // Kind 4, for example, has radii at 1 and 4. The offsets read by IpCentres, such as index 5 of
    // kind 3, are not listed either and keep their sign.
    switch (kind) {
    case 1:
    case 9:
    case 10:
        return {0, 2};
    case 2:
        return {0, 2, 4, 5};
    case 3:
    case 14:
        return {0, 2, 4};
    case 4:
        return {0, 2, 3, 5};
    case 5:
        return {0, 2, 4, 6};
    case 6:
        return {0, 2, 3, 5, 6, 8};
    case 7:
        return {0, 2, 4, 5, 7};
    case 8:
        return {0, 2, 3, 5, 7};
    case 11:
        return {0, 2, 3, 4, 6};
    case 12:
    case 13:
        return {0, 2, 3, 4, 6, 7};
    case 15:
    case 16:
        return {0, 2, 4, 5};
    default:
        return {};
    }
}

// Kinds that use up two intersection points instead of one. The list must agree with the cases
// that set extra in Translator::Run, or RowCount and Run would step through the points
// differently.
bool TwoIpKind(int kind) {
    return (kind >= 4 && kind <= 8) || (kind >= 11 && kind <= 16);
}

// The bounds test lets callers pass k - 1 or an index past the end; both simply count as having no
// direction.
bool HasDir(const std::vector<TIpdPoint>& ips, int k) {
    return k >= 0 && k < static_cast<int>(ips.size()) && ips[k].DirFlg != 0;
}

// Normalises one curve in place and returns 0 or an error code. Syu3 runs it on each curve before
// translation, so the minus signs that Run puts on some parameters start from non-negative values.
// A curve with nothing to build is turned into kind 0, which is not an error: the intersection
// point then stays a plain corner.
std::int32_t CurveRowCheck(TIpdCurve& c) {
    for (int i : AbsIndices(c.Kind))
        c.c[i] = std::fabs(c.c[i]);
    // Copied after the absolute values are taken, so the tests below see the normalised numbers.
    double v[30];
    for (int i = 0; i < 30; ++i)
        v[i] = c.c[i];
    // True only for strictly opposite signs. Zero radii are rejected earlier with 6101, so they
    // never reach this test.
    auto diff = [](double a, double b) { return a * b < 0; };
    switch (c.Kind) {
    case 1:
        if (v[1] == 0) {
            c.c[0] = c.c[1] = c.c[2] = 0;
            c.Kind = 0;
        }
        return 0;
    case 2:
    case 3:
        // Neighbouring circles of a compound curve must turn the same way and differ in radius:
        // 300 with -200 gives 6107, 300 with 300 gives 6102.
        if (v[1] * v[3] == 0)
            return 6101;
        if (diff(v[1], v[3]))
            return 6107;
        if (v[1] == v[3])
            return 6102;
        return 0;
    case 4:
        // The two curves of this kind are separate, so their radii may have opposite signs or be
        // equal; only a zero radius is refused.
        return v[1] * v[4] == 0 ? 6101 : 0;
    case 5:
        if (v[1] * v[3] * v[5] == 0)
            return 6101;
        if (diff(v[1], v[3]))
            return 6107;
        if (diff(v[3], v[5]))
            return 6109;
        if (v[1] == v[3])
            return 6102;
        if (v[3] == v[5])
            return 6103;
        return 0;
    case 6:
        return v[1] * v[4] * v[7] == 0 ? 6101 : 0;
    case 7:
        // Radii 1 and 3 form the compound pair and are compared. Radius 6 belongs to a separate
        // curve and only has to be non-zero. Kind 8 is the mirror case, with its pair at 4 and 6.
        if (v[1] * v[3] * v[6] == 0)
            return 6101;
        if (diff(v[1], v[3]))
            return 6107;
        if (v[1] == v[3])
            return 6102;
        return 0;
    case 8:
        if (v[1] * v[4] * v[6] == 0)
            return 6101;
        if (diff(v[4], v[6]))
            return 6109;
        if (v[4] == v[6])
            return 6103;
        return 0;
    case 9:
        // The radius is not tested, because IpConvexPair works it out later from the two
        // parameters. One parameter may be zero, but not both.
        if (v[0] == 0 && v[2] == 0)
            c.Kind = 0;
        return 0;
    case 10:
        // Here the radius is the given value and IpConvexPair fills in both parameters, so only a
        // zero radius empties the curve.
        if (v[1] == 0)
            c.Kind = 0;
        return 0;
    case 11:
    case 12:
    case 13:
        return v[1] * v[5] == 0 ? 6101 : 0;
    case 14:
    case 15:
    case 16:
        return v[1] * v[3] == 0 ? 6101 : 0;
    default:
        c.Kind = 0;
        return 0;
    }
}

// Predicts how many rows Translator::Run will step over, so its walk through rows and points must
// match Run's. Example: four points without directions and one kind 1 curve give 1 for the first
// line, 2 for the curve and the line after it, and 2 for the points left over, 5 in all.
int RowCount(const std::vector<TIpdPoint>& ips, const std::vector<TIpdCurve>& curves) {
    int rows = 1;
    int k = 1;
    for (const TIpdCurve& c : curves) {
        int kind = c.Kind;
        if (kind == 1 || kind == 9 || kind == 10)
            rows += 2;
        else if (kind >= 2 && kind <= 4)
            rows += 3;
        else if (kind >= 11 && kind <= 16)
            rows += 3;
        else if (kind >= 5 && kind <= 8)
            rows += 4;
        else
            rows += 1;
        // A direction on the previous point already fixes the incoming line, so even a two-point
        // kind then uses just one point.
        if (TwoIpKind(kind) && !HasDir(ips, k - 1))
            ++k;
        ++k;
    }
    const int n = static_cast<int>(ips.size());
    if (k < n)
        rows += n - k;
    return rows;
}

class Translator {
public:
    Translator(std::int32_t kind, const std::vector<TIpdPoint>& ips, std::vector<TIpdCurve>& curves,
               std::vector<TTeskFIX_DATA>& out)
        : kind_(kind), ips_(ips), curves_(curves), out_(out) {}

    std::int32_t Run(int& failCurve);

private:
    // Grows the table with zeroed rows when needed. Growing can move the storage, so a reference
    // from an earlier call must not be used after a call with a higher row.
    TTeskFIX_DATA& Row(int r) {
        if (r >= static_cast<int>(out_.size()))
            out_.resize(r + 1, TTeskFIX_DATA{});
        return out_[r];
    }
    void Set3(int r, double a1, double rr, double a2) {
        TTeskFIX_DATA& x = Row(r);
        x.al1 = a1;
        x.rr = rr;
        x.al2 = a2;
    }
    void IpRow(int r, int k);
    void IpCentres(int r, int k, const TIpdCurve& c);
    std::int32_t IpConvexPair(int r, int k, TIpdCurve& c);

    // The spiral type passed to the nub functions; it has nothing to do with TIpdCurve::Kind.
    std::int32_t kind_;
    const std::vector<TIpdPoint>& ips_;
    // Written as well as read: IpConvexPair puts its computed radius or parameters here, and the
    // callers copy them back to the user's input.
    std::vector<TIpdCurve>& curves_;
    std::vector<TTeskFIX_DATA>& out_;
};

// Writes the line that starts at point k, as point and direction or as two points. The last point
// without a direction has no line to start, so its row is left as it was.
void Translator::IpRow(int r, int k) {
    const int n = static_cast<int>(ips_.size());
    if (k >= n || (k == n - 1 && ips_[k].DirFlg == 0))
        return;
    TTeskFIX_DATA& x = Row(r);
    x.x1 = ips_[k].X;
    x.y1 = ips_[k].Y;
    if (ips_[k].DirFlg != 0) {
        x.mode1 = 3;
        x.s1 = ips_[k].Dir;
    } else {
        x.mode1 = 2;
        x.x2 = ips_[k + 1].X;
        x.y2 = ips_[k + 1].Y;
        // The direction is filled in for two-point lines too, because IpCentres and IpConvexPair
        // read s1 from the row before the curve.
        x.s1 = Dir(kInt, x.x1, x.y1, x.x2, x.y2);
    }
}

// Fixes the first circle, and for kinds 5 to 8 also the third, by its centre. The given offsets
// run along the neighbouring lines: the first forward from the start point of the incoming line,
// the other backward from the start point of the outgoing one.
void Translator::IpCentres(int r, int k, const TIpdCurve& c) {
    if (r < 1)
        return;
    // Taken as a copy, since the Row calls below may move the table.
    const TTeskFIX_DATA in = Row(r - 1);
    const int n = static_cast<int>(ips_.size());
    // Picks the point where the outgoing line starts, by the same rule Run uses to step k for
    // two-point kinds. The result is used only when there is a third circle.
    int kk = HasDir(ips_, k - 1) ? k : k + 1;
    double ox = 0, oy = 0, od = 0;
    if (kk < n) {
        ox = ips_[kk].X;
        oy = ips_[kk].Y;
        if (ips_[kk].DirFlg != 0)
            od = ips_[kk].Dir;
        else if (kk + 1 < n)
            od = Dir(kInt, ox, oy, ips_[kk + 1].X, ips_[kk + 1].Y);
    }
    auto kanwa = [&](double a, double r0, double& x, double& y) {
        double u, v, ang, xm = 0, ym = 0, rad;
        double R = std::fabs(r0);
        // If the spiral can't be computed, the circle is treated as a plain arc, its centre level
        // with the start and R to the side.
        if (nubKanwad(kind_, 1e-9, 0, a, R, TransLen(kind_, 0, a, R), &u, &v, &ang, &xm, &ym, &rad) != 0) {
            xm = 0;
            ym = R;
        }
        x = xm;
        y = ym;
    };
    int bIdx = -1, mIdx = -1, aLast = -1, rLast = -1;
    switch (c.Kind) {
    case 3:
    case 14:
        bIdx = 5;
        break;
    case 4:
        bIdx = 6;
        break;
    case 11:
        bIdx = 7;
        break;
    case 5:
        bIdx = 7;
        mIdx = 8;
        aLast = 6;
        rLast = 5;
        break;
    case 6:
        bIdx = 9;
        mIdx = 10;
        aLast = 8;
        rLast = 7;
        break;
    case 7:
    case 8:
        bIdx = 8;
        mIdx = 9;
        aLast = 7;
        rLast = 6;
        break;
    default:
        return;
    }
    double x = 0, y = 0;
    kanwa(c.c[0], c.c[1], x, y);
    // Example: offset 50, spiral shift 10, centre distance 301 and radius -300 put the centre 60
    // along the line and -301 across it.
    Pt c1 = Gbl(kInt, in.x1, in.y1, in.s1, c.c[bIdx] + std::fabs(x), Sgn(c.c[1]) * std::fabs(y));
    TTeskFIX_DATA& f = Row(r);
    f.mode1 = 4;
    f.xm = c1.x;
    f.ym = c1.y;
    if (mIdx >= 0) {
        kanwa(c.c[aLast], c.c[rLast], x, y);
        Pt c3 = Gbl(kInt, ox, oy, od, -(c.c[mIdx] + std::fabs(x)), Sgn(c.c[rLast]) * std::fabs(y));
        TTeskFIX_DATA& l = Row(r + 2);
        l.mode1 = 4;
        l.xm = c3.x;
        l.ym = c3.y;
    }
}

// Completes a curve from the turning angle between the incoming and outgoing lines. Kind 9 gets
// its radius from the two parameters, kind 10 one parameter for both sides from its radius. The
// result is stored in the curve even when the nub function returns an error.
std::int32_t Translator::IpConvexPair(int r, int k, TIpdCurve& c) {
    const double cin = r >= 1 ? Row(r - 1).s1 : 0.0;
    const int n = static_cast<int>(ips_.size());
    double d;
    if (k < n && ips_[k].DirFlg != 0)
        d = ips_[k].Dir;
    else if (k + 1 < n)
        d = Dir(kInt, ips_[k].X, ips_[k].Y, ips_[k + 1].X, ips_[k + 1].Y);
    else
        return 6111;
    // The sine is near zero both for lines running straight on and for lines turning back, and
    // neither gives a usable corner.
    if (std::fabs(std::sin(d - cin)) < 1e-9)
        return 6111;
    const double e = std::fabs(nubNormShiftRadd(d - cin, 1e-9));
    if (c.Kind == 9) {
        double R = 0;
        std::int32_t rc = nubTotu3d(kind_, c.c[0], c.c[2], e, &R);
        // The angle passed on was absolute, so the side of the turn has to be put back: incoming 0
        // and outgoing -0.5 give a negative radius.
        if (std::sin(d - cin) < 0)
            R = -R;
        c.c[1] = R;
        return rc;
    }
    double A = 0;
    std::int32_t rc = nubTotu1d(kind_, std::fabs(c.c[1]), e, &A);
    c.c[0] = A;
    c.c[2] = A;
    return rc;
}

// Fills the rows in order: line, curve, line and so on. On failure it returns the code at once
// with failCurve set to the 1-based curve number; rows written so far stay in the table.
std::int32_t Translator::Run(int& failCurve) {
    failCurve = 0;
    int r = 0, k = 0;
    IpRow(r, k);
    ++r;
    ++k;
    // At the top of each pass r is the next free row, k the next point, and row r - 1 is the line
    // into this curve, starting at point k - 1.
    for (std::size_t ci = 0; ci < curves_.size(); ++ci) {
        TIpdCurve& c = curves_[ci];
        double v[30];
        for (int i = 0; i < 30; ++i)
            v[i] = c.c[i];
        bool extra = false;
        auto withLen = [&](int row, double ll) {
            TTeskFIX_DATA& x = Row(row);
            x.ll = ll;
            x.mode2 = 1;
        };
        switch (c.Kind) {
        case 1:
            Set3(r, v[0], v[1], v[2]);
            r += 1;
            break;
        case 2:
            Set3(r, v[0], v[1], -v[2]);
            // IpToFix loads the rows with the caller's data first, so an old mode1 could still be
            // there and has to be cleared.
            Row(r).mode1 = 0;
            withLen(r, v[5]);
            Row(r + 1).rr = v[3];
            Row(r + 1).al2 = v[4];
            r += 2;
            break;
        case 3:
            // A negative al2 marks a circle that runs on into the next one. The next row then gets
            // only its radius and end parameter, and its al1 is not written.
            Set3(r, v[0], v[1], -v[2]);
            Row(r + 1).rr = v[3];
            Row(r + 1).al2 = v[4];
            IpCentres(r, k, c);
            r += 2;
            break;
        case 4:
            Set3(r, v[0], v[1], v[2]);
            Set3(r + 1, v[3], v[4], v[5]);
            IpCentres(r, k, c);
            r += 2;
            extra = true;
            break;
        case 5:
            Set3(r, v[0], v[1], -v[2]);
            Row(r + 1).rr = v[3];
            Row(r + 1).al2 = -v[4];
            Row(r + 2).rr = v[5];
            Row(r + 2).al2 = v[6];
            IpCentres(r, k, c);
            r += 3;
            extra = true;
            break;
        case 6:
            Set3(r, v[0], v[1], v[2]);
            Set3(r + 1, v[3], v[4], v[5]);
            Set3(r + 2, v[6], v[7], v[8]);
            IpCentres(r, k, c);
            r += 3;
            extra = true;
            break;
        case 7:
            Set3(r, v[0], v[1], -v[2]);
            Row(r + 1).rr = v[3];
            Row(r + 1).al2 = v[4];
            Set3(r + 2, v[5], v[6], v[7]);
            IpCentres(r, k, c);
            r += 3;
            extra = true;
            break;
        case 8:
            Set3(r, v[0], v[1], v[2]);
            Set3(r + 1, v[3], v[4], -v[5]);
            Row(r + 2).rr = v[6];
            Row(r + 2).al2 = v[7];
            IpCentres(r, k, c);
            r += 3;
            extra = true;
            break;
        case 9:
        case 10: {
            std::int32_t rc = IpConvexPair(r, k, c);
            if (rc != 0) {
                failCurve = static_cast<int>(ci) + 1;
                return rc;
            }
            // Reads c.c rather than v, because v was copied before IpConvexPair filled in the
            // missing values.
            Set3(r, c.c[0], c.c[1], c.c[2]);
            r += 1;
            break;
        }
        case 11:
        case 12:
        case 13:
            Set3(r, v[0], v[1], v[2]);
            Row(r).tl = v[3];
            Set3(r + 1, v[4], v[5], v[6]);
            if (c.Kind == 11)
                IpCentres(r, k, c);
            else if (c.Kind == 12)
                withLen(r, v[7]);
            else
                Row(r + 1).ll = v[7];
            Row(r + 1).mode2 = 1;
            r += 2;
            extra = true;
            break;
        case 14:
        case 15:
        case 16:
            Set3(r, v[0], v[1], -v[2]);
            Row(r + 1).rr = v[3];
            Row(r + 1).al2 = v[4];
            // These three kinds share the same pair of circles and differ only in what fixes it: a
            // centre, a length on the first circle, or a length on the second.
            if (c.Kind == 14)
                IpCentres(r, k, c);
            else if (c.Kind == 15)
                withLen(r, v[5]);
            else
                withLen(r + 1, v[5]);
            r += 2;
            extra = true;
            break;
        default:
            break;
        }
        // Example: with plain points 0 to 3 and a kind 4 curve, the incoming line is 0-1 and the
        // outgoing line must start at 2, so k goes from 1 to 2. If point 0 has a direction, the
        // outgoing line starts at 1.
        if (extra && !HasDir(ips_, k - 1))
            ++k;
        IpRow(r, k);
        ++r;
        ++k;
    }
    // Points beyond the last curve still give one line row each.
    while (k < static_cast<int>(ips_.size())) {
        IpRow(r, k);
        ++r;
        ++k;
    }
    return kOk;
}

// Working copy of the input. Changed curves go back to the caller through StoreCurves; the points
// never do.
struct IpData {
    std::int32_t curve = 0;
    std::vector<TIpdPoint> ips;
    std::vector<TIpdCurve> curves;
};

// Rejects a null input, or a positive count with a null array; a zero count may come with a null
// array. Expects an empty d, since it only appends.
bool LoadIp(const TIpdInput* in, int mode, IpData& d) {
    if (!in)
        return false;
    if ((in->IpCount > 0 && !in->Ips) || (in->CurveCount > 0 && !in->Curves))
        return false;
    d.curve = in->curve;
    for (int i = 0; i < in->IpCount; ++i) {
        TIpdPoint p = in->Ips[i];
        // Mode 2 swaps the coordinates but leaves Dir as given. Mode 0 converts Dir only where
        // DirFlg is exactly 1.
        if (mode == 2) {
            double t = p.X;
            p.X = p.Y;
            p.Y = t;
        } else if (mode == 0 && p.DirFlg == 1)
            p.Dir = nubChangeRadd(p.Dir);
        d.ips.push_back(p);
    }
    for (int i = 0; i < in->CurveCount; ++i)
        d.curves.push_back(in->Curves[i]);
    return true;
}

// Stays within the caller's array because LoadIp took exactly CurveCount entries and nothing adds
// or removes curves afterwards.
void StoreCurves(TIpdInput* in, const IpData& d) {
    for (std::size_t i = 0; i < d.curves.size(); ++i)
        in->Curves[i] = d.curves[i];
}

// Translation into fixed-element rows (internal axes).
std::int32_t Translate(IpData& d, std::vector<TTeskFIX_DATA>& rows, int& failCurve) {
    rows.assign(RowCount(d.ips, d.curves), TTeskFIX_DATA{});
    Translator t(d.curve, d.ips, d.curves, rows);
    return t.Run(failCurve);
}

// Merges the translation into the caller's rows. Fix->data must hold at least RowCount rows on
// entry, since that many are read and written back whatever nn says.
std::int32_t IpToFix(int mode, TIpdInput* input, TTeskFIX* fix, std::int32_t* err) {
    SetErr(err, 0);
    IpData d;
    if (!fix || !fix->data || !LoadIp(input, mode, d))
        return kNoData;
    const int count = RowCount(d.ips, d.curves);
    std::vector<TTeskFIX_DATA> rows(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Run sets only some fields of each row, so the caller's values in the others are carried
        // through. The same ConvertFixRow call is used on the way in and out, which relies on it
        // undoing itself.
        rows[i] = fix->data[i];
        ConvertFixRow(rows[i], mode);
    }
    Translator t(d.curve, d.ips, d.curves, rows);
    int failCurve = 0;
    std::int32_t rc = t.Run(failCurve);
    StoreCurves(input, d);
    fix->curve = d.curve;
    for (int i = 0; i < count; ++i) {
        TTeskFIX_DATA r = rows[i];
        ConvertFixRow(r, mode);
        fix->data[i] = r;
    }
    if (rc != 0) {
        // The rows are handed back on failure too, untrimmed, with the failing curve's number in
        // err.
        fix->nn = count;
        SetErr(err, failCurve);
        return rc;
    }
    fix->nn = count;
    fix->nn = TrimFixRows(*fix);
    return kOk;
}

// Example: curves of kinds 1 and 4 bring the total to 3 and then 6, so row 2 belongs to curve 1
// and row 4 to curve 2. A row past the end counts for the last curve; with no curves the result is
// 0.
int CurveRowOf(const std::vector<TIpdCurve>& curves, int row) {
    int total = 1;
    for (std::size_t c = 0; c < curves.size(); ++c) {
        total += ValueRows(curves[c].Kind);
        if (total > row)
            return static_cast<int>(c) + 1;
    }
    return static_cast<int>(curves.size());
}

// Removes the arc row of kinds 9 and 10, where spiral meets spiral directly, then renumbers the
// stations. j follows the main points: on entry to each curve it is the index of that curve's
// first element, and each non-zero value adds one.
void TidyMainPoints(TTeskSYU* syu, const std::vector<TIpdCurve>& curves) {
    int j = 1;
    for (const TIpdCurve& c : curves) {
        if (c.Kind == 9 || c.Kind == 10) {
            if (c.c[0] != 0)
                ++j;
            const int nn = syu->nn;
            // The last row is never removed; there must be one after j to move down.
            if (j <= nn - 2) {
                for (int i = j; i + 1 < nn; ++i) {
                    TTeskSYU_DATA moved = syu->data[i + 1];
                    TTeskSYU_DATA here = syu->data[i];
                    // The text in sokmei belongs to the position, not to the element, so it stays
                    // in place while the rest of the row moves down.
                    std::memcpy(moved.sokmei, here.sokmei, sizeof moved.sokmei);
                    syu->data[i] = moved;
                }
                syu->nn = nn - 1;
            }
            if (c.c[2] != 0)
                ++j;
        } else {
            const int nv = CountedValues(c.Kind);
            for (int i = 0; i < nv; ++i)
                if (c.c[i] != 0)
                    ++j;
        }
        // Steps over the line after the curve. A kind 1 curve of 100, 300, 100 starting at 1 ends
        // with j at 5.
        ++j;
    }
    const int nn = syu->nn;
    if (nn <= 0)
        return;
    TTeskSYU_DATA r0 = syu->data[0];
    r0.sta = syu->ssta;
    syu->data[0] = r0;
    double sta = r0.sta, len = r0.len;
    for (int i = 1; i < nn; ++i) {
        TTeskSYU_DATA r = syu->data[i];
        // Lengths may be negative, so the absolute value is added: a start of 1000 with lengths 50
        // and -80 gives 1050 and 1130. The last row's own length is not added to esta.
        r.sta = sta + std::fabs(len);
        syu->data[i] = r;
        sta = r.sta;
        len = r.len;
    }
    syu->esta = sta;
}

// Checks the curves, translates them to fixed elements, solves those in internal axes, then tidies
// and converts the result. The curves are written back even on failure, so the caller sees
// normalised kinds and values. For curve errors err holds the 1-based curve number.
std::int32_t Syu3(int mode, TIpdInput* input, TTeskSYU* syu, std::int32_t* err) {
    SetErr(err, 0);
    if (!syu || !syu->data || !input)
        return kNoData;
    IpData d;
    if (!LoadIp(input, mode, d))
        return kNoData;
    syu->curve = input->curve;
    for (std::size_t c = 0; c < d.curves.size(); ++c) {
        std::int32_t rc = CurveRowCheck(d.curves[c]);
        if (rc != 0) {
            StoreCurves(input, d);
            SetErr(err, static_cast<std::int32_t>(c) + 1);
            return rc;
        }
    }
    std::vector<TTeskFIX_DATA> rows;
    int failCurve = 0;
    std::int32_t rc = Translate(d, rows, failCurve);
    StoreCurves(input, d);
    if (rc != 0) {
        SetErr(err, failCurve);
        return rc;
    }
    // Adds ten zeroed spare rows that nn leaves out. This must come before rows.data() is taken,
    // as resizing may move the storage.
    rows.resize(rows.size() + 10, TTeskFIX_DATA{});
    TTeskFIX fix{};
    fix.curve = d.curve;
    fix.nn = static_cast<std::int32_t>(rows.size() - 10);
    fix.data = rows.data();
    fix.nn = TrimFixRows(fix);
    std::int32_t row = 0;
    // The solver marks the alignment as its own (inputflg 4) once it starts
    // writing it. A solve rejected before that (a row check) leaves the
    // caller's rows as they were: they must not be converted then.
    const std::int32_t prevFlag = syu->inputflg;
    // Cleared so that a 4 left by an earlier solve can't be taken for a sign that this one started
    // writing.
    syu->inputflg = 0;
    rc = SolveFixed(kInt, &fix, syu, &row);
    if (rc != 0) {
        if (syu->inputflg == 4)
            ConvertAlignment(syu, mode);
        else
            syu->inputflg = prevFlag;
        SetErr(err, CurveRowOf(d.curves, row));
        // The solver's own code is replaced by 6001; the place of the failure is passed on only
        // through err.
        return 6001;
    }
    TidyMainPoints(syu, d.curves);
    ConvertAlignment(syu, mode);
    syu->inputflg = 3;
    return kOk;
}

} // namespace
} // namespace kel::solve

extern "C" {

KEL_EXPORT std::int32_t orvIPtoFix(kel::TAXISMode Mode, kel::TIpdInput* Input, kel::TTeskFIX* Fix,
                                   std::int32_t* Err) {
    return kel::CBoundary(kel::solve::kNoData, [&] { return kel::solve::IpToFix(Mode, Input, Fix, Err); });
}

KEL_EXPORT std::int32_t orvSyu3(kel::TAXISMode Mode, kel::TIpdInput* Input, kel::TTeskSYU* Syu,
                                std::int32_t* Err) {
    return kel::CBoundary(kel::solve::kNoData, [&] { return kel::solve::Syu3(Mode, Input, Syu, Err); });
}

// Method decides which struct Input must point to: TTeskKAT for 1 and 2, TIpdInput for 3, TTeskFIX
// for 4. The casts can't check this, so a mismatch would read the wrong layout. A null Input is
// tested first and gives kNoData even when the method is unknown; neither of these two returns
// sets Err.
KEL_EXPORT std::int32_t orvSyu(kel::TAXISMode Mode, std::int32_t Method, void* Input, kel::TTeskSYU* Syu,
                               std::int32_t* Err) {
    return kel::CBoundary(kel::solve::kNoData, [&]() -> std::int32_t {
        if (!Input)
            return kel::solve::kNoData;
        switch (Method) {
        case 1:
            return orvSyu1(Mode, static_cast<kel::TTeskKAT*>(Input), Syu, Err);
        case 2:
            return orvSyu2(Mode, static_cast<kel::TTeskKAT*>(Input), Syu, Err);
        case 3:
            return orvSyu3(Mode, static_cast<kel::TIpdInput*>(Input), Syu, Err);
        case 4:
            return orvSyu4(Mode, static_cast<kel::TTeskFIX*>(Input), Syu, Err);
        default:
            return 3008;
        }
    });
}

} // extern "C"
