// The IP line list: consecutive elements are grouped into curve groups, one
// per intersection point of the tangents, and each group's IP, angle,
// tangent lengths, curve length and characteristic points are computed.
#include <cmath>

#include "alignment/Sorvan.h"
#include "alignment/internal/SyuGeo.h"
#include "alignment/internal/SyuWalk.h"
#include "alignment/internal/SyuXyd.h"
#include "platform/sys/CBoundary.h"

namespace kel::sorvan {

namespace {

// Kind of a row as Classify sees it. Other takes a row without para whose curve is neither arc nor
// straight, and also the spare rows behind the last one.
enum class Kind { Straight, Arc, Clothoid, Other };

// In radians, about 0.0000278: how near to half a turn the directions at a group's ends must
// differ for it to count as turned back.
constexpr double kTurnTol = 1.0 / 36000.0;
// Thousandths of an arc second in one radian; Composition rounds the intersection angle to this
// grid.
constexpr double kArcSecPerRad1000 = 206264806.24709636;

// What Group and Composition need to know of a row. entry and exit are set for transitions alone,
// compound for arcs alone.
struct RowInfo {
    Kind kind;
    bool entry = false, exit = false;
    bool compound = false;
    double sr = 0, er = 0, para = 0;
};

// A place on the alignment in the math library's frame: coordinates, direction and station.
struct Point {
    double x = 0, y = 0, s = 0, sta = 0;
};

double Dist(double x1, double y1, double x2, double y2) {
    return std::hypot(x2 - x1, y2 - y1);
}

// Builds the list in one pass whose steps depend on each other: kinds, groups, values per group,
// then the polygon through the IPs. It keeps a reference to the view, so the view must outlive the
// builder. Coordinates stay in the math library's frame until ToSurvey is applied outside.
class IplBuilder {
public:
    explicit IplBuilder(const SyuView& a) : a_(a), n_(a.Count()) {}

    std::vector<TTeskIPL2_DATA> Build() {
        Classify();
        Group();
        std::vector<TTeskIPL2_DATA> out(S_.size());
        // Values that a later step cannot find stay 0 because of this; Compute returns early for
        // some groups.
        for (auto& d : out)
            std::memset(&d, 0, sizeof d);
        for (std::size_t j = 0; j < out.size(); ++j) {
            out[j].sno = S_[j];
            out[j].eno = E_[j];
            // A reversing transition belongs to two groups. Bit 1 tells the later group that it
            // starts at the inflection point, bit 2 tells the earlier one that it ends there.
            // GroupEnds reads both bits, so they must be complete before the first Compute.
            if (shared_[j]) {
                out[j].fl_hankou |= 1;
                if (j > 0)
                    out[j - 1].fl_hankou |= 2;
            }
        }
        turned_.assign(out.size(), false);
        for (std::size_t j = 0; j < out.size(); ++j)
            Compute(out[j], j);
        // Needs the IPs of all groups, so it cannot be part of the loop above.
        Polygon(out);
        return out;
    }

private:
    void Classify() {
        // The spare rows of kind Other keep a lookup just behind the last row inside the vector.
        info_.assign(std::size_t(n_) + 10, RowInfo{Kind::Other});
        for (int i = 0; i < n_; ++i) {
            TTeskSYU_DATA r = a_.RawRow(i);
            RowInfo& k = info_[i];
            k.sr = r.sr;
            k.er = r.er;
            k.para = r.para;
            // para is tested before curve, so a row with a para is a transition whatever its curve
            // says. Radii 0 to 300 make an entry and 300 to 0 an exit; 300 to 150 is neither.
            if (r.para != 0) {
                k.kind = Kind::Clothoid;
                k.entry = r.sr == 0 && r.er != 0;
                k.exit = r.sr != 0 && r.er == 0;
            } else if (r.curve == kNubKindArc) {
                k.kind = Kind::Arc;
            } else if (r.curve == kNubKindStraight) {
                k.kind = Kind::Straight;
            } else {
                k.kind = Kind::Other;
            }
            // Two arcs in a row belong together when they turn the same way: 300 followed by 150
            // is compound, 300 followed by -150 is not.
            if (k.kind == Kind::Arc && i > 0 && info_[i - 1].kind == Kind::Arc)
                k.compound = Sgn(r.sr) == Sgn(info_[i - 1].er) && Sgn(r.sr) != 0;
        }
    }

    // Cuts the rows into groups S_[j] up to but not including E_[j], by looking at each pair of
    // neighbouring rows. Straight, entry, arc, exit, straight and an end row give no cut inside
    // the curve, so the result is one group of rows 0 to 4. shared_ runs parallel to S_ and marks
    // a group that begins inside a reversing transition.
    void Group() {
        S_.assign(1, 0);
        E_.clear();
        shared_.assign(1, false);
        for (int b = 1; b <= n_ - 1; ++b) {
            const RowInfo& p = info_[b - 1];
            const RowInfo& c = info_[b];
            double f = Sgn(p.sr), g = Sgn(p.er), h = Sgn(c.sr);
            bool pClo = p.kind == Kind::Clothoid, cClo = c.kind == Kind::Clothoid;
            // A transition from 200 to -300 changes the side of its turn on the way, so the cut
            // lies inside the row and not at a joint.
            bool reverse = pClo && f * g < 0;
            // A cut falls where one curve ends and the next begins: an exit followed by more
            // curve, transitions whose signs differ at the joint, a reversal, an arc followed by
            // an entry, a straight leading into a new curve, or arcs that are not compound. The
            // condition b > 1 keeps the leading straight in the first group instead of making it a
            // group of its own.
            bool split = (pClo && p.exit && (cClo || c.kind == Kind::Arc)) || (pClo && cClo && g != h) ||
                         reverse || (p.kind == Kind::Arc && cClo && c.entry) ||
                         (p.kind == Kind::Straight && cClo && (c.entry || c.exit) && b > 1) ||
                         (p.kind == Kind::Straight && c.kind == Kind::Arc && b > 1) ||
                         (p.kind == Kind::Arc && c.kind == Kind::Arc && !c.compound);
            if (split) {
                // For a reversal the transition row itself starts the next group. The earlier
                // group ends before it, and GroupEnds later adds its half of the row.
                int boundary = reverse ? b - 1 : b;
                E_.push_back(boundary);
                S_.push_back(boundary);
                shared_.push_back(reverse);
                // The straight after a reversing transition is a group of its
                // own; the end row (b == nn - 1) starts no element.
                if (reverse && c.kind == Kind::Straight && b + 1 < n_) {
                    // Closes the group that holds just the second half of the transition, row b -
                    // 1, before the straight opens the next one.
                    E_.push_back(b);
                    S_.push_back(b);
                    shared_.push_back(false);
                    ++b; // the next row is skipped
                }
            } else if (p.kind == Kind::Straight && c.kind == Kind::Straight) {
                // At the start, rows 0 and 1 form the first corner and row 1 also opens the next
                // group, because a straight between two corners is a leg of both.
                if (b == 1) {
                    E_.push_back(2);
                    S_.push_back(1);
                    shared_.push_back(false);
                    ++b;
                } else {
                    // The previous straight closes one corner and opens the next. Three straights
                    // and a straight end row give the groups 0 to 1 and 1 to 2; the start left at
                    // row 2 is removed below.
                    E_.push_back(b);
                    S_.push_back(b - 1);
                    shared_.push_back(false);
                }
            }
        }
        // A group that would hold just the final straight has no corner behind it and is dropped.
        // Otherwise the last group is closed at the end row, which starts no element.
        int last = S_.back();
        if (last == n_ - 2 && info_[last].kind == Kind::Straight) {
            S_.pop_back();
            shared_.pop_back();
        } else {
            E_.push_back(n_ - 1);
        }
        // Build reads the three lists with one index, so their lengths must agree.
        S_.resize(E_.size());
        shared_.resize(E_.size());
    }

    // Point, direction and station at a station of the alignment.
    bool At(double sta, Point& p) const {
        TTeskXYD r{};
        if (StationToXyd(a_, nullptr, sta, r) != kOk)
            return false;
        // p is written on success alone; after a failure it keeps what the caller put there.
        p = {r.xc, r.yc, r.sc, r.sta};
        return true;
    }
    // Gets the distance from the row's start to the point without curvature and evaluates the
    // alignment there. False leaves p unchanged.
    bool Inflection(int row, Point& p) const {
        TTeskSYU_DATA r = a_.RawRow(row);
        double k0 = 0;
        if (nubTetuK0d(r.curve, r.sr, r.para, r.er, 0.0, &k0) != kOk)
            return false;
        return At(r.sta + std::fabs(k0), p);
    }
    // Feet returns ascending stations, so the first one is the lowest between s1 and s2.
    bool FirstFoot(double x, double y, double s1, double s2, Point& p) const {
        std::vector<double> feet;
        double range[2] = {s1, s2};
        if (Feet(false, a_, HeiView(nullptr), range, x, y, feet) != kOk || feet.empty())
            return false;
        return At(feet[0], p);
    }
    // Intersection of the tangents at a and b (0, 0 when parallel).
    static std::pair<double, double> Cross(const Point& a, const Point& b) {
        double x = 0, y = 0;
        if (nubInterLined(kMathAxis, a.x, a.y, a.s, 0.0, b.x, b.y, b.s, 0.0, &x, &y) != kOk)
            x = y = 0;
        return {x, y};
    }
    // The tangent at sp cuts the tangents at the group's ends in two auxiliary IPs: index 0 on the
    // start side, index 1 on the end side.
    static void SetAux(TTeskIPL2_DATA& d, const Point& ps, const Point& pe, const Point& sp) {
        auto c0 = Cross(ps, sp), c1 = Cross(pe, sp);
        d.xx1[0] = c0.first;
        d.yy1[0] = c0.second;
        d.xx1[1] = c1.first;
        d.yy1[1] = c1.second;
    }

    // Fills one group's record. The order is fixed: the ends give the IP, the IP gives the spiral
    // point, and Composition comes last because it replaces the tangent lengths in some cases.
    void Compute(TTeskIPL2_DATA& d, std::size_t j) {
        int sno = d.sno, eno = d.eno;
        if (eno <= sno || sno < 0 || eno >= n_ + 1)
            return; // an empty group: nothing to compute
        // Exactly two straights form a plain corner. It must be recognised before the trimming
        // below, which would take the straights away.
        bool angle =
            eno == sno + 2 && info_[sno].kind == Kind::Straight && info_[sno + 1].kind == Kind::Straight;
        if (!angle) {
            // Moves both ends inward to the curve proper, so tangent lengths count from where the
            // curve begins and ends. Rows 0 to 4 of straight, entry, arc, exit, straight become
            // sno = 1, eno = 4. The conditions leave at least one row.
            while (sno < eno - 1 && info_[sno].kind == Kind::Straight)
                ++sno;
            while (eno - 1 > sno && info_[eno - 1].kind == Kind::Straight)
                --eno;
        }
        Point ps, pe;
        GroupEnds(d, sno, eno, ps, pe);
        bool turned = false;
        if (!IntersectionPoint(d, j, angle, sno, ps, pe, turned))
            return;
        CurveValues(d, ps, pe, turned);
        Composition(d, sno, eno, turned);
    }

    // The group's ends (at the inflection points of a reverse curve's halves),
    // into its record with the rows they span.
    void GroupEnds(TTeskIPL2_DATA& d, int sno, int& eno, Point& ps, Point& pe) const {
        if (d.fl_hankou & 1) {
            Inflection(sno, ps);
        } else {
            TTeskSYU_DATA r = a_.Row(sno);
            ps = {r.x1, r.y1, r.s1, r.sta};
        }
        if (d.fl_hankou & 2) {
            // eno is exclusive, so it names the reversing transition itself. It is increased after
            // the inflection point is read, so that Composition sees that row as the last of the
            // group.
            Inflection(eno, pe);
            ++eno;
        } else {
            TTeskSYU_DATA r = a_.Row(eno - 1);
            // The end point comes from the last row of the group, but its station is that of the
            // following row, limited to the end row.
            pe = {r.x2, r.y2, r.s2, a_.StaOf(std::min(eno, n_ - 1))};
        }
        // From here on the record holds the trimmed rows, no longer the bounds found by Group.
        d.sno = sno;
        d.eno = eno;
        d.BPEPxx[0] = ps.x;
        d.BPEPyy[0] = ps.y;
        d.BPEPss[0] = ps.s;
        d.BPEPsta[0] = ps.sta;
        d.BPEPxx[1] = pe.x;
        d.BPEPyy[1] = pe.y;
        d.BPEPss[1] = pe.s;
        d.BPEPsta[1] = pe.sta;
    }

    // The IP and the tangent lengths: at the corner of two straights, the
    // tangents' intersection, or for a group turned back by half a turn its
    // spiral point. False for a turned-back group whose ends lie on one
    // line: it has no curve values.
    bool IntersectionPoint(TTeskIPL2_DATA& d, std::size_t j, bool angle, int sno, const Point& ps,
                           const Point& pe, bool& turned) {
        double alpha = ps.s, beta = pe.s;
        double qx = pe.x, qy = pe.y;
        double l = std::cos(alpha) * (qx - ps.x) - std::sin(alpha) * (qy - ps.y);
        if (std::fabs(l) < 1e-9) {
            nubXY2Gbld(kMathAxis, pe.x, pe.y, alpha, 10.0, 0.0, &qx, &qy);
            l = std::cos(alpha) * (qx - ps.x) - std::sin(alpha) * (qy - ps.y);
        }
        double diff = nubNormShiftRadd(nubNormRadd(beta) - nubNormRadd(alpha), 0.0);
        const double pi = std::acos(-1.0);
        // After half a turn the two tangents are parallel and have no usable intersection, so such
        // a group needs the other branch. A plain corner is excepted because its IP is known from
        // the rows.
        turned = !angle && std::fabs(std::fabs(diff) - pi) < kTurnTol;
        turned_[j] = false;
        if (!turned) {
            if (angle) {
                // The start of the second straight is the corner itself, so no intersection has to
                // be calculated.
                TTeskSYU_DATA r = a_.Row(sno + 1);
                d.xx = r.x1;
                d.yy = r.y1;
            } else {
                auto ip = Cross(ps, pe);
                d.xx = ip.first;
                d.yy = ip.second;
            }
            // The sign of l tells the side to which the group turns, and multiplying by it makes
            // the angle independent of that side: directions 0 to 0.5 with l positive and 0 to
            // -0.5 with l negative both give 0.5. fl_ia keeps the side.
            d.ia = nubNormRadd(Sgn(l) * (beta - alpha));
            d.fl_ia = static_cast<std::int32_t>(Sgn(l));
            d.fl_2PI = 0;
            d.t1 = Dist(ps.x, ps.y, d.xx, d.yy);
            d.t2 = Dist(d.xx, d.yy, pe.x, pe.y);
        } else {
            double along = 0, across = 0;
            nubXY2Lcld(kMathAxis, ps.x, ps.y, alpha, pe.x, pe.y, &along, &across);
            // Both ends lie on one line. The record gets a zero angle and the next row's start as
            // its point, and false makes Compute skip the remaining steps.
            if (std::fabs(across) < 1e-9) {
                TTeskSYU_DATA r = a_.Row(std::min(sno + 1, n_ - 1));
                d.ia = 0;
                d.fl_ia = 0;
                d.xx = r.x1;
                d.yy = r.y1;
                d.t1 = Dist(ps.x, ps.y, d.xx, d.yy);
                d.t2 = Dist(d.xx, d.yy, pe.x, pe.y);
                return false;
            }
            turned_[j] = true;
            d.fl_2PI = -1;
            d.ia = pi;
            d.fl_ia = static_cast<std::int32_t>(Sgn(l));
            double al = alpha, be = beta;
            // Brings the directions into the order of the turn, so that their mean lies within the
            // sweep. With l negative, 0.5 and 3.6416 become 6.7832 and 3.6416 with the mean
            // 5.2124; the plain mean 2.0708 would point the opposite way. The guard bounds the
            // loops.
            if (Sgn(l) < 0) {
                for (int guard = 0; al < be && guard < 64; ++guard)
                    al += 2 * pi;
            } else {
                for (int guard = 0; be < al && guard < 64; ++guard)
                    be += 2 * pi;
            }
            double mid = (al + be) / 2;
            std::vector<double> st;
            double range[2] = {ps.sta, pe.sta};
            Point sp;
            // The first place with the mean direction serves as spiral point and as IP, so sl is
            // 0. Tangent lengths then run to the auxiliary IPs, with tlcl between them. If no such
            // place is found, these values stay 0.
            if (Directions(a_, HeiView(nullptr), range, mid, false, st) == kOk && !st.empty() &&
                At(st[0], sp)) {
                d.spsta = sp.sta;
                d.spx = sp.x;
                d.spy = sp.y;
                d.sps = sp.s;
                d.xx = sp.x;
                d.yy = sp.y;
                d.sl = 0;
                SetAux(d, ps, pe, sp);
                d.t1 = Dist(ps.x, ps.y, d.xx1[0], d.yy1[0]);
                d.tlcl = Dist(d.xx1[0], d.yy1[0], d.xx1[1], d.yy1[1]);
                d.t2 = Dist(d.xx1[1], d.yy1[1], pe.x, pe.y);
            }
        }

        return true;
    }

    // Curve values.
    void CurveValues(TTeskIPL2_DATA& d, const Point& ps, const Point& pe, bool turned) const {
        d.cl = std::fabs(pe.sta - ps.sta);
        // Without length there is nothing on which to drop a foot.
        if (d.cl != 0) {
            if (!turned) {
                Point sp;
                // The spiral point is the foot of the IP on the curve and sl their distance. A
                // turned-back group already has its spiral point from IntersectionPoint and must
                // not get another here.
                if (FirstFoot(d.xx, d.yy, ps.sta, pe.sta, sp)) {
                    d.spsta = sp.sta;
                    d.spx = sp.x;
                    d.spy = sp.y;
                    d.sps = sp.s;
                    d.sl = Dist(d.xx, d.yy, sp.x, sp.y);
                    SetAux(d, ps, pe, sp);
                    d.tlcl = Dist(d.xx1[0], d.yy1[0], d.xx1[1], d.yy1[1]);
                }
            }
            // Each auxiliary IP is searched in its own half, before or after the spiral point, so
            // that its foot cannot be taken from the other half.
            double halves[2][2] = {{ps.sta, d.spsta}, {d.spsta, pe.sta}};
            for (int h = 0; h < 2; ++h) {
                Point f;
                if (FirstFoot(d.xx1[h], d.yy1[h], halves[h][0], halves[h][1], f)) {
                    d.spsta2[h] = f.sta;
                    d.spx2[h] = f.x;
                    d.spy2[h] = f.y;
                    d.sps2[h] = f.s;
                    d.sl2[h] = Dist(d.xx1[h], d.yy1[h], f.x, f.y);
                }
            }
        }
    }

    // Composition and the tangent lengths of clothoid-arc-clothoid.
    void Composition(TTeskIPL2_DATA& d, int sno, int eno, bool turned) const {
        const RowInfo& first = info_[sno];
        const RowInfo& lastRow = info_[eno - 1];
        int arcs = 0;
        for (int i = sno; i < eno; ++i)
            if (info_[i].kind == Kind::Arc)
                ++arcs;
        // Units tell which ends are transitions and tens count the arcs: entry, arc, exit give 1 +
        // 2 + 10 = 13, two compound arcs alone give 20. A lone transition is both first and last
        // row and gives 3.
        d.type1 = (first.para != 0 ? 1 : 0) + (lastRow.para != 0 ? 2 : 0) + 10 * arcs;
        if (d.type1 == 13) {
            TTeskSYU_DATA rs = a_.RawRow(sno), re = a_.RawRow(eno - 1);
            double xe = 0, ye = 0, te = 0, xme = 0, dre = 0;
            double xx = 0, yx = 0, tx = 0, xmx = 0, drx = 0;
            // Each transition is calculated up to the radius on its arc side: er for the entry, sr
            // for the exit. Magnitudes are used, so left and right turns give the same lengths.
            bool ok = nubCurvesd(rs.curve, 1e-12, 0.0, std::fabs(rs.para), std::fabs(rs.er), &xe, &ye, &te,
                                 &xme, &dre) == kOk &&
                      nubCurvesd(re.curve, 1e-12, 0.0, std::fabs(re.para), std::fabs(re.sr), &xx, &yx, &tx,
                                 &xmx, &drx) == kOk;
            // para may carry a sign, so magnitudes are compared, without tolerance. An unequal
            // pair becomes type 14 and keeps the tangent lengths from IntersectionPoint; just z1
            // and z2 may be added.
            bool equal = std::fabs(rs.para) == std::fabs(re.para);
            if (!equal) {
                d.type1 = 14;
                if (ok && !turned && std::sin(d.ia) > 0) {
                    double dz = std::fabs(dre) - std::fabs(drx);
                    d.z1 = dz / std::tan(d.ia);
                    d.z2 = dz / std::sin(d.ia);
                }
            } else if (ok) {
                // t is the angle rounded to a thousandth of an arc second and serves this
                // calculation alone; d.ia stays as it was.
                double t = std::floor(d.ia * kArcSecPerRad1000 + 0.5) / kArcSecPerRad1000;
                // A positive sine excludes a zero angle, where the divisions below have no finite
                // value, and angles beyond half a turn.
                if (!turned && std::sin(t) > 0) {
                    double dz = std::fabs(dre) - std::fabs(drx);
                    d.z1 = dz / std::tan(t);
                    d.z2 = dz / std::sin(t);
                }
                // A turned-back group keeps the tangent lengths to its
                // auxiliary IPs: tan(t/2) has no finite value at a half turn.
                if (!turned) {
                    // Tangent length from the radius enlarged by the shift of the arc. With t = 1,
                    // radius 300 and shift 2, w is 0.5463 x 302, about 164.98; with xme = 30 and
                    // z1 = 0, t1 becomes about 194.98.
                    double w = std::tan(t / 2) * (std::fabs(rs.er) + std::fabs(drx));
                    d.t1 = xme + w - d.z1;
                    d.t2 = xmx + w + d.z2;
                }
            }
        } else if (d.type1 == 0) {
            // Neither arc nor transition: the lengths stored by the earlier steps are those of
            // straights, so they are cleared.
            d.t1 = d.t2 = d.cl = 0;
        }
    }

    // Follows the legs from the start of the alignment over the IPs to its end. Two IPs give three
    // legs, and the middle one is stored twice: as index 1 of the first record and index 0 of the
    // second.
    void Polygon(std::vector<TTeskIPL2_DATA>& out) const {
        if (out.empty())
            return;
        TTeskSYU_DATA r0 = a_.Row(0);
        double px = r0.x1, py = r0.y1;
        for (std::size_t j = 0; j < out.size(); ++j) {
            TTeskIPL2_DATA& d = out[j];
            // A turned-back group has two corners in the polygon: the leg arrives at auxiliary IP
            // 0 and the next one leaves from auxiliary IP 1.
            double tx = turned_[j] ? d.xx1[0] : d.xx, ty = turned_[j] ? d.yy1[0] : d.yy;
            double dir = 0, len = 0;
            nubDirectiond(kMathAxis, px, py, tx, ty, &dir, &len);
            d.ipLen[0] = len;
            d.ipSS[0] = dir;
            if (j > 0) {
                out[j - 1].ipLen[1] = len;
                out[j - 1].ipSS[1] = dir;
            }
            px = turned_[j] ? d.xx1[1] : d.xx;
            py = turned_[j] ? d.yy1[1] : d.yy;
        }
        // The last row starts no element, so its start point is the end of the alignment.
        TTeskSYU_DATA rl = a_.Row(n_ - 1);
        double dir = 0, len = 0;
        nubDirectiond(kMathAxis, px, py, rl.x1, rl.y1, &dir, &len);
        out.back().ipLen[1] = len;
        out.back().ipSS[1] = dir;
    }

    const SyuView& a_;
    int n_;
    std::vector<RowInfo> info_;
    // First row and exclusive end row of each group; neighbouring groups may share a straight.
    std::vector<int> S_, E_;
    std::vector<bool> shared_, turned_;
};

// Exchanges the coordinate pairs in place and leaves directions, lengths and stations alone. A
// second call would undo the first, so it is applied once to a finished record.
void ToSurvey(TTeskIPL2_DATA& d) {
    KEL_SWAP_FIELDS(d, TTeskIPL2_DATA, xx, yy);
    KEL_SWAP_FIELDS(d, TTeskIPL2_DATA, spx, spy);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t k = i * sizeof(double);
        SwapDoubles(&d, offsetof(TTeskIPL2_DATA, xx1) + k, offsetof(TTeskIPL2_DATA, yy1) + k);
        SwapDoubles(&d, offsetof(TTeskIPL2_DATA, spx2) + k, offsetof(TTeskIPL2_DATA, spy2) + k);
        SwapDoubles(&d, offsetof(TTeskIPL2_DATA, BPEPxx) + k, offsetof(TTeskIPL2_DATA, BPEPyy) + k);
    }
}

} // namespace

} // namespace kel::sorvan

using namespace kel;
using namespace kel::sorvan;

extern "C" {

// Ipl->DATA must have room for one record per group; the number is known to the caller only
// afterwards, from ipnn.
KEL_EXPORT std::int32_t orvSyuToIPL2(TTeskSYU* Syu, TTeskIPL2* Ipl) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        SyuView a(Syu);
        if (!a.HasData() || !Ipl)
            return kNoData;
        // The header is changed in a local copy and written back at the end, so DATA and the
        // fields not set here return unchanged.
        TTeskIPL2 head = LoadRecord<TTeskIPL2>(Ipl);
        if (!head.DATA)
            return kNoData;
        std::vector<TTeskIPL2_DATA> rows;
        if (a.Count() >= 2)
            rows = IplBuilder(a).Build();
        // Reached with fewer than two rows or when no group remains. The counts are cleared so
        // that old ones are not taken for a result.
        if (rows.empty()) {
            head.ipnn = head.sip = head.eip = head.osip = head.oeip = 0;
            std::memcpy(Ipl, &head, sizeof head);
            return kNoData;
        }
        for (std::size_t j = 0; j < rows.size(); ++j) {
            ToSurvey(rows[j]);
            StoreAt<TTeskIPL2_DATA>(head.DATA, std::ptrdiff_t(j), rows[j]);
        }
        head.ipnn = static_cast<std::int32_t>(rows.size());
        // The IP range is 1-based and covers the full list: three records give 1 to 3.
        head.sip = head.osip = 1;
        head.eip = head.oeip = head.ipnn;
        std::memcpy(Ipl, &head, sizeof head);
        return kOk;
    });
}

} // extern "C"
