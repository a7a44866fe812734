/*
 * Turns a route record of a drawing into the figures that get drawn: alignment and offset lines,
 * IP marks with bearings, intermediate points, round stations and station flags. ExpandPlotRoute
 * drops the old sub-figures and picks an expander by nKind; the expander finds the route entry by
 * nKNo, works out geometry and texts from its alignment rows and appends figures through
 * TSubFigures to the route's lpSubHeader chain. EnumSyuLine shares the range and radius-line
 * helpers but hands its records to a callback and leaves the drawing alone. The area hook and the
 * per-thread text memos are the state that outlives a call.
 */
#include "engine/dov/RouteExpand.h"

#include "alignment/Sorvan.h"
#include "core/values/StaText.h"
#include "core/values/ToleranceMath.h"
#include "engine/dov/DovRoute.h"
#include "engine/dov/RouteWidth.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/MakePolyline2.h"
#include "engine/roaddata/DovSyuLine.h"
#include "engine/roaddata/OfkHeiList.h"
#include "engine/roaddata/OrvLine.h"
#include "engine/roaddata/SyuChukan.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMaxPoints = 1e6; // points of one piece or station list at the most

// Three-way comparison with the library's tolerance; callers look at the sign of the result only,
// so stations that differ by rounding count as equal.
int Cmp(double a, double b) {
    return CompareValueTol(a, b, -1);
}

// Copies a record into memory of the drawing allocator. The result is meant for a header's lpData,
// so it must not be released with plain delete.
template <class T> T* NewRec(const T& v) {
    void* m = BrelAllocMem(sizeof(T));
    return new (m) T(v);
}

// Radii are signed and 0 stands for a straight end, so the result is the side of the curve, or 0
// when there is none.
int SignOfR(double v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Precondition of the code that reads data[0] and data[nn - 1]: ClampRange, StationPoints and
// TFlagMaker index the rows without checking again.
bool HasRows(const TTeskSYU* s) {
    return s && s->data && s->nn > 0;
}

std::string TrimStr(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr(a, b - a);
}

// Removes trailing blanks only; tabs and leading blanks stay, unlike TrimStr.
std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Appends sub-figures to a route: copies of the route's header with their
// own type and record.
class TSubFigures {
public:
    // Starts at the end of whatever chain the route already has, so existing sub-figures are kept
    // and new ones follow them. ExpandPlotRoute empties the chain beforehand.
    TSubFigures(TPlotCtl* p, THeader* route) : FPlot(p), FRoute(route) {
        for (THeader* s = route->lpSubHeader; s; s = s->lpNext)
            FLast = s;
    }
    // Appended at the remembered end of the chain (no walk per figure).
    THeader* Add(uint32_t type, void* data) {
        THeader* h = NewHeader();
        h->lpParent = FRoute->lpParent;
        h->lpParentHeader = FRoute;
        if (FPlot)
            h->HeaderID = FPlot->ID_Current++;
        if (FLast)
            FLast->lpNext = h;
        else
            FRoute->lpSubHeader = h;
        FLast = h;
        // The route's head is copied first; type, plot flag and record are set afterwards so that
        // the sub-figure's own values win. Callers that want another colour, style or layer change
        // them on the returned header for the same reason.
        h->CopyHead(*FRoute, false, true);
        h->nType = type;
        h->bPlot = true;
        h->lpData = data;
        return h;
    }
    THeader* Line(double x1, double y1, double x2, double y2) {
        TLine l;
        l.dX1 = x1;
        l.dY1 = y1;
        l.dX2 = x2;
        l.dY2 = y2;
        return Add(BREL_LINE, NewRec(l));
    }
    THeader* Circle(double x, double y, double r, int32_t mode1, int32_t mode2) {
        TCircle c;
        c.dX = x;
        c.dY = y;
        c.dR = r;
        c.dS1 = 0;
        c.dS2 = 2 * kPi;
        // Two 16-bit modes share one field: mode1 = 2 and mode2 = 1 give 0x10002.
        c.nMode = (mode1 & 0xFFFF) | (mode2 << 16);
        return Add(BREL_CIRCLE, NewRec(c));
    }
    // The text record holds position and string, while style and colour go to the figure's header.
    // The length field is an int16_t, so longer strings are cut to 0x7FFF bytes, and the same cut
    // is applied to the stored string to keep both in step.
    THeader* Text(double x, double y, double angle, int32_t base, double mvX, double mvY, double height,
                  int32_t style, int32_t color, const std::string& ansi) {
        TText t;
        t.nBase = base;
        t.dX = x;
        t.dY = y;
        t.dS = NormalizeRad(angle);
        t.dMvX = mvX;
        t.dMvY = mvY;
        t.dHeight = height;
        t.nLen[0] = int16_t(std::min<size_t>(ansi.size(), 0x7FFF));
        t.lpStr = BrelStrAlloc(AnsiString(ansi.data(), std::min<size_t>(ansi.size(), 0x7FFF)));
        THeader* h = Add(BREL_TEXT, NewRec(t));
        h->nAttr = int16_t(style);
        h->nColor = color;
        return h;
    }
    // A two-point line-with-texts figure in the route's line style, colour
    // and layer; its texts go to TextLayer.
    THeader* Stub(double x1, double y1, double x2, double y2, uint16_t TextLayer) {
        TMakePolyline2 mk;
        mk.LineNo = FRoute->nAttr;
        mk.ColorNo = FRoute->nColor;
        mk.LineLayer = FRoute->nLayer;
        mk.TextLayer = TextLayer;
        // The pen direction passed to MoveTo is the bearing of the single segment that follows.
        mk.MoveTo(x1, y1, std::atan2(y2 - y1, x2 - x1));
        mk.LineTo(x2, y2);
        TPolyline2* poly = nullptr;
        mk.CopyData(poly);
        return Add(BREL_POLYLINE2, poly);
    }
    // A figure of type BREL_NULL without a record. It closes the run of line pieces, so radius
    // lines and station circles added later come after it in the chain.
    THeader* EndMark() { return Add(BREL_NULL, nullptr); }

private:
    TPlotCtl* FPlot;
    THeader* FRoute;
    THeader* FLast = nullptr;
};

// The station range of a route record made to cover the alignment.
void ClampRange(const TTeskSYU& syu, double& s1, double& s2) {
    // Equal stations mean the whole alignment; otherwise each end is pulled in to the rows. With
    // rows from 0 to 500, a range of 100..100 becomes 0..500 and -20..300 becomes 0..300. A range
    // wholly past the end, such as 600..700, comes out as 600..500, with s1 above s2.
    const double first = syu.data[0].sta, last = syu.data[syu.nn - 1].sta;
    if (Cmp(s1, s2) == 0) {
        s1 = first;
        s2 = last;
    }
    if (Cmp(s1, first) < 0)
        s1 = first;
    if (Cmp(s2, last) > 0)
        s2 = last;
}

// Radius lines as the alignment-line request draws them.
template <class Fn> void VisitRadiusLines(const TTeskSYU& syu, double s1, double s2, Fn&& line) {
    // Row i describes the element from its own station to that of row i + 1, so the last row is
    // just the end point and is not visited. Elements ending before s1 are skipped, and the break
    // at s2 relies on stations that rise from row to row.
    for (int32_t i = 0; i + 1 < syu.nn; ++i) {
        const TTeskSYU_DATA& d = syu.data[i];
        if (Cmp(syu.data[i + 1].sta, s1) < 0)
            continue;
        if (Cmp(d.sta, s2) > 0)
            break;
        // The start line needs the element's start inside the range, the end line its end. An
        // element cut by s1 therefore still shows its end line. A radius of 0 is a straight end
        // and has no centre to draw to.
        if (Cmp(d.sta, s1) >= 0 && d.sr != 0)
            line(d.x1, d.y1, d.xm1, d.ym1);
        if (Cmp(d.sta + std::fabs(d.len), s2) <= 0 && d.er != 0)
            line(d.x2, d.y2, d.xm2, d.ym2);
    }
}

// Cuts the alignment, or the offset lines of hei when given, into pieces between s1 and s2 and
// adds one polyline per usable piece. The piece array belongs to this function and is freed on
// both the normal and the throwing path; finished polylines pass to the sub-figures.
void AddPieces(TSubFigures& subs, TTeskSYU* syu, const TTeskHEI_BLOCK* hei, double s1, double s2, double dD) {
    int32_t count = 0;
    TOrvLine2R* lines = nullptr;
    EnumOrvline2r(syu, hei, s1, s2, dD, count, lines);
    try {
        for (int32_t i = 0; i < count && lines; ++i) {
            TPolyLine* poly = nullptr;
            // A station step of 1, coarser only for pieces longer than
            // kMaxPoints metres (records read from a file may say anything).
            const double span = std::fabs(double(lines[i].dSta2) - double(lines[i].dSta1));
            // A NaN or infinite span would make the step below meaningless, so the piece is
            // dropped.
            if (!std::isfinite(span))
                continue;
            // A piece of 250 m is sampled at step 1; one of 3,000,000 m gets step 3, which holds
            // it at about a million points.
            OrvLineToPolyLine(2, lines[i], std::max(1.0, span / kMaxPoints), poly);
            if (!poly)
                continue;
            // An empty polyline never reaches a figure, so its point array and then the record
            // itself have to be released here.
            if (poly->nN <= 0) {
                FreeOrvMem(poly->lpPoint);
                FreeOrvMem(poly);
                continue;
            }
            subs.Add(BREL_POLYLINE, poly);
        }
    } catch (...) {
        FreeOrvMem(lines);
        throw;
    }
    FreeOrvMem(lines);
}

// Draws kinds 0, 1 and 2: kind 1 one offset-line block, kind 2 the widths of one block, otherwise
// the alignment itself. Answers false when the entry, its rows or the selected block is missing,
// and the caller then clears the route's plot flag.
bool ExpandRouteLine(TPlotCtl* p, THeader* h, TBrelRoute& r) {
    TSetRoute* route = p->FindRouteInfo(r.nKNo);
    if (!route || !HasRows(route->Syu))
        return false;
    TTeskSYU* syu = route->Syu;
    double s1 = r.dSta1, s2 = r.dSta2;
    ClampRange(*syu, s1, s2);
    TSubFigures subs(p, h);
    if (r.nKind == 1) {
        TTeskHEI_BLOCK* hei = GetRouteHeiBlock(route, r.nLNo);
        if (!hei)
            return false;
        AddPieces(subs, syu, hei, s1, s2, r.dD);
        subs.EndMark();
        // A block with offset lines is finished here, without radius lines or station circles. An
        // empty block falls through and gets them, just like the plain alignment.
        if (hei->NN > 0)
            return true;
    } else if (r.nKind == 2) {
        TTeskOFK_BLOCK* ofk = GetRouteOfkBlock(route, r.nLNo);
        if (!ofk || ofk->nn <= 0 || !ofk->AREA)
            return false;
        // The offset lines of every width area, each block clipped to its
        // own station range when it has one.
        for (int32_t k = 0; k < ofk->nn; ++k) {
            // One width area is converted to offset-line data at a time; the unique_ptr must live
            // through the inner loop because hd and blk point into it.
            std::unique_ptr<THeiData> lines = MakeHeiDataFromOfk(syu, ofk, k);
            const TTeskHEI* hd = lines ? lines->Memory() : nullptr;
            if (!hd || !hd->Block)
                continue;
            for (int32_t b = 0; b < hd->hnn; ++b) {
                const TTeskHEI_BLOCK& blk = hd->Block[b];
                if (blk.NN <= 0)
                    continue;
                // Intersects the requested range with the block's own. For a request of 0..500 and
                // a block of 120..300 the pieces run from 120 to 300; with Flg 0 the request is
                // used as it is.
                const double a1 = blk.Flg != 0 ? std::max(s1, double(blk.Ssta)) : s1;
                const double a2 = blk.Flg != 0 ? std::min(s2, double(blk.Esta)) : s2;
                // Written as a negated comparison so that a NaN station is skipped too, along with
                // empty and reversed ranges.
                if (!(a2 - a1 >= 1e-8))
                    continue;
                if (b == 0) { // the centre line only when it is shifted
                    bool shifted = false;
                    for (int32_t i = 0; i < blk.NN; ++i)
                        shifted = shifted || blk.DATA[i].d1 != 0 || blk.DATA[i].d2 != 0;
                    if (!shifted)
                        continue;
                }
                AddPieces(subs, syu, &blk, a1, a2, r.dD);
            }
        }
        subs.EndMark();
        return true;
    } else {
        AddPieces(subs, syu, nullptr, s1, s2, r.dD);
        subs.EndMark();
    }
    // A negative nColor[0] switches the radius lines off. nColor[2] carries the layer plus one: 5
    // selects layer 4, while 0 keeps the layer the figure already has.
    if (r.nColor[0] >= 0)
        VisitRadiusLines(*syu, s1, s2, [&](double x1, double y1, double x2, double y2) {
            THeader* l = subs.Line(x1, y1, x2, y2);
            if (r.nColor[2] > 0)
                l->nLayer = uint16_t(r.nColor[2] - 1);
            l->nColor = r.nColor[0];
            l->nAttr = int16_t(r.nColor[1] & 0xFFFF);
        });
    // Runs to the last row, unlike the element loops, so that the end point of the alignment gets
    // its circle as well.
    for (int32_t i = 0; i < syu->nn; ++i) {
        const TTeskSYU_DATA& d = syu->data[i];
        if (Cmp(d.sta, s1) < 0 || Cmp(d.sta, s2) > 0)
            continue;
        subs.Circle(d.x1, d.y1, r.dSize[0], 2, 1)->nAttr = 0;
    }
    return true;
}

double SegBearing(const TIpLineSeg& s) {
    return NormalizeRad(std::atan2(s.P2.dY - s.P1.dY, s.P2.dX - s.P1.dX));
}

// Chooses the text base for an IP label from the quadrants of the bearings of the two segments,
// both expected in 0..2π. The tens digit of the result selects the sideways placement and the
// units digit the vertical one; ExpandIpLine derives its text offsets from these digits.
int32_t IpLabelBase(double in, double out) {
    auto quad = [](double a, const std::array<int, 4>& q) {
        if (a <= kPi / 2)
            return q[0];
        if (a <= kPi)
            return q[1];
        if (a <= 3 * kPi / 2)
            return q[2];
        return q[3];
    };
    // The first bearing is mapped to the opposite quadrant, as if looking back along that segment:
    // a bearing of 0.1 gives 3 here, but would give 1 for the second segment.
    const int q1 = quad(in, {3, 4, 1, 2});
    const int q2 = quad(out, {1, 2, 3, 4});
    const bool w = in <= out;
    // Negative entries are the cases where both bearings lie in the same quadrant, where the
    // quadrants alone cannot tell the side. The comparison of the two bearings decides then: in =
    // 0.1 and out = 0.2 hit -3 and give 30, the reverse order gives 12.
    static const int kTable[4][4] = {{32, 31, -1, 22}, {31, 30, 20, -2}, {-3, 20, 10, 11}, {22, -4, 11, 12}};
    const int t = kTable[q1 - 1][q2 - 1];
    switch (t) {
    case -1:
        return w ? 12 : 30;
    case -2:
        return w ? 32 : 10;
    case -3:
        return w ? 30 : 12;
    case -4:
        return w ? 10 : 32;
    default:
        return t;
    }
}

// Works through a list in which an IP mark is followed by its segments. Marks produce the circle
// and the label, segments the lines and bearing texts; false tells the caller that there was
// nothing to draw.
bool ExpandIpLine(TPlotCtl* p, THeader* h, TBrelRoute& r) {
    TSetRoute* route = p->FindRouteInfo(r.nKNo);
    if (!route || !HasRows(route->Syu))
        return false;
    int32_t count = 0;
    TIpLineSeg* segs = nullptr;
    dovEnumIpLine(route->Syu, r.dSta1, r.dSta2, count, segs, 0);
    if (count <= 0 || !segs) {
        FreeOrvMem(segs);
        return false;
    }
    TSubFigures subs(p, h);
    // nColor[0] packs three bytes: trimming at the circle, bearing texts on or off, and the digits
    // passed to the bearing formatter. 0x030101 means trim, show bearings, digits 3.
    const uint32_t c0 = uint32_t(r.nColor[0]);
    const bool trim = (c0 & 0xFF) != 0, bearing = ((c0 >> 8) & 0xFF) != 0;
    const int digits = int((c0 >> 16) & 0xFF);
    const double rad = r.dSize[0];
    // The view angle takes part only in placing the IP labels. The bearing texts are made from the
    // unrotated segment.
    const double view = p->lpViewAngle[0] ? p->lpViewAngle[0]->dAngle : 0;
    // after is the position behind the last mark: 1 for the first segment, 2 for the second, 0
    // further on. ipSeen counts marks, so the first one can be treated differently.
    int after = 0, ipSeen = 0;
    double lastDefl = 0;
    try {
        for (int32_t i = 0; i < count; ++i) {
            const TIpLineSeg& s = segs[i];
            if (s.IsMark()) {
                const TIpLineTag tag = s.Tag();
                // For a mark, P1.dZ is not used as a height: its sign later decides on which side
                // of the segment the bearing text stands.
                lastDefl = s.P1.dZ;
                ++ipSeen;
                after = 1;
                if (rad != 0)
                    subs.Circle(s.P1.dX, s.P1.dY, rad, 2, 0);
                std::string label = "IP." + std::to_string(tag.IpNo);
                if (tag.SubFlag)
                    label += "-" + std::to_string(tag.SubNo);
                // The two segments after the mark, as far as the list goes.
                double in = 0, out = 0;
                // With a single segment behind the mark, both bearings are the same; with none,
                // both stay 0. Checking IsMark keeps a segment of the next IP from being taken for
                // one of this IP.
                if (i + 1 < count && !segs[i + 1].IsMark())
                    in = out = NormalizeRad(SegBearing(segs[i + 1]) + view);
                if (i + 2 < count && !segs[i + 2].IsMark())
                    out = NormalizeRad(SegBearing(segs[i + 2]) + view);
                const int32_t base = IpLabelBase(in, out);
                // Keeps the label clear of the circle by 0.5. With a radius of 2 the shift is 2.5:
                // base 10 moves the text by (+2.5, +2.5), base 31 by (-2.5, 0) and base 22 by (0,
                // -2.5).
                const double m = rad + 0.5;
                const double mvX = base < 20 ? m : (base < 30 ? 0 : -m);
                const int u = base % 10;
                const double mvY = u == 0 ? m : (u == 1 ? 0 : -m);
                subs.Text(s.P1.dX, s.P1.dY, kPi / 2, base, mvX, mvY, r.dSize[3], r.nColor[3] & 0xFFFF,
                          h->nColor, label);
                // Leaves before the update at the end of the loop, so after is still 1 when the
                // next segment is handled.
                continue;
            }
            const double bx = SegBearing(s);
            const double len = std::hypot(s.P2.dX - s.P1.dX, s.P2.dY - s.P1.dY);
            // dSize[2] is the stub length. At 0 whole segments are drawn; otherwise just a short
            // piece at the IP, and segments that are not the first or second after a mark are left
            // out.
            if (r.dSize[2] == 0) {
                if (trim && rad != 0) {
                    TBrelLineOffset o{};
                    o.nFlg[0] = o.nFlg[1] = 1;
                    o.Line.dX1 = s.P1.dX;
                    o.Line.dY1 = s.P1.dY;
                    o.Line.dX2 = s.P2.dX;
                    o.Line.dY2 = s.P2.dY;
                    // The cut is made at the end that touches the IP: the first segment ends there
                    // and loses length at its second point, the second segment starts there and
                    // loses it at its first.
                    o.dLen1 = after == 2 ? rad : 0;
                    o.dLen2 = after == 1 ? rad : 0;
                    subs.Add(BREL_LINEOFFSET, NewRec(o));
                } else {
                    subs.Line(s.P1.dX, s.P1.dY, s.P2.dX, s.P2.dY);
                }
            } else if (after == 1 || after == 2) {
                // A stub from the IP (or the circle around it) along the
                // segment: the first segment ends at the IP, the second
                // starts there.
                const double start = trim && rad != 0 ? rad : 0;
                // The length is measured from the IP, not from the circle: with radius 2 and
                // length 10 the stub runs from 2 to 10. It never passes the far end of the
                // segment.
                const double l = std::min(len, double(r.dSize[2]));
                // A zero-length segment gets a zero direction, which avoids a division by zero.
                double ux = len > 0 ? (s.P2.dX - s.P1.dX) / len : 0,
                       uy = len > 0 ? (s.P2.dY - s.P1.dY) / len : 0;
                double ipX = s.P1.dX, ipY = s.P1.dY;
                // The first segment points towards the IP, so the stub starts from its second
                // point and the direction is turned round.
                if (after == 1) {
                    ipX = s.P2.dX;
                    ipY = s.P2.dY;
                    ux = -ux;
                    uy = -uy;
                }
                subs.Stub(ipX + ux * start, ipY + uy * start, ipX + ux * l, ipY + uy * l,
                          uint16_t(r.nColor[2] & 0xFFFF));
            }
            // The first mark labels both of its segments, later marks only their second one.
            // Without that limit the first segment of a later mark would be labelled too.
            if (bearing && ((ipSeen == 1 && (after == 1 || after == 2)) || after == 2)) {
                const int32_t base = lastDefl >= 0 ? 10 : 12;
                const std::string text = RadToAngleStr(bx, digits);
                // Sits 4.5 radii along the segment and 0.5 off it, on the side that matches the
                // base. nColor[1] holds the text style in its low 16 bits and the colour in its
                // high 16 bits.
                THeader* t = subs.Text(s.P1.dX, s.P1.dY, bx, base, 4.5 * rad, base == 10 ? 0.5 : -0.5,
                                       r.dSize[1], r.nColor[1] & 0xFFFF, int32_t(uint32_t(r.nColor[1]) >> 16),
                                       ToAnsi(text).bytes());
                t->nLayer = uint16_t(r.nColor[2] & 0xFFFF);
            }
            after = after == 1 ? 2 : 0;
        }
    } catch (...) {
        FreeOrvMem(segs);
        throw;
    }
    FreeOrvMem(segs);
    return true;
}

// The stored setting is not the internal code: 0 gives 1, 1 gives 0 and 2 stays 2. Other values,
// NaN included, are treated like 0.
int TextOrientation(double v) {
    if (v == 0)
        return 1;
    if (v == 1)
        return 0;
    if (v == 2)
        return 2;
    return 1;
}

void AddStationText(TSubFigures& subs, const TChukanRec& pt, int o, int32_t style, int32_t color,
                    double offset, double height) {
    // Points with a nonzero mode ignore the caller's offset and keep a fixed distance of 1.0. For
    // the others an offset of 3 places the text at 4.
    const double off = pt.mode != 0 ? 1.0 : offset + 1;
    const std::string& label = pt.szSta.bytes();
    // Orientations 1 and 2 set the text along ds1 and move it vertically, but only for points with
    // Soksyu 1 or 2. Everything else is turned by a quarter and moved along the text, which is why
    // the offset changes from the y to the x argument.
    if ((pt.Soksyu == 1 || pt.Soksyu == 2) && (o == 1 || o == 2))
        subs.Text(pt.dx1, pt.dy1, pt.ds1, 20, 0, off, height, style, color, label);
    else
        subs.Text(pt.dx1, pt.dy1, pt.ds1 - kPi / 2, 11, off, 0, height, style, color, label);
}

// Builds the list of station points at the given pitch, measuring the whole alignment when s1
// equals s2. The route must have rows; an empty list means the input was refused.
TChukanRecArray StationPoints(TSetRoute* route, TTeskOFK_BLOCK* ofk, double pitch, double s1, double s2,
                              int digits, double prefixSlot) {
    TChukanRecArray list;
    const double first = route->Syu->data[0].sta, last = route->Syu->data[route->Syu->nn - 1].sta;
    const double span = Cmp(s1, s2) == 0 ? last - first : std::fabs(s2 - s1);
    // Refuses a zero, negative or NaN pitch and lists that would grow too long before any point is
    // made: 2,000 m at a pitch of 0.001 would be two million points, above kMaxPoints.
    if (!(pitch >= 1e-8) || !std::isfinite(span) || span / pitch > kMaxPoints)
        return list;
    MakeChukanList(list, route->Syu, ofk, pitch, s1, s2, digits, 0, SlotText(prefixSlot), false, 0, false,
                   nullptr);
    return list;
}

void ExpandIntermediatePoints(TPlotCtl* p, THeader* h, TBrelRoute& r) {
    TSetRoute* route = p->FindRouteInfo(r.nKNo);
    if (!route || !HasRows(route->Syu))
        return;
    // The widths are used only when nColor[0] asks for them; otherwise the points are made without
    // a width block.
    TTeskOFK_BLOCK* ofk = r.nColor[0] != 0 ? GetRouteOfkBlock(route, r.nLNo) : nullptr;
    // Reduces whatever the record holds to one digit: -12 gives 2.
    const int digits = std::abs(r.nColor[2]) % 10;
    const TChukanRecArray pts = StationPoints(route, ofk, r.dSize[0], r.dSta1, r.dSta2, digits, r.dSize[6]);
    TChukanRecArray suppress;
    // A second list at another pitch names the stations whose text is to be left out. Below 1e-8
    // there is no such pitch and the list stays empty, which hides nothing.
    if (r.dSize[4] >= 1e-8)
        suppress = StationPoints(route, ofk, r.dSize[4], r.dSta1, r.dSta2, digits, r.dSize[6]);
    const int o = TextOrientation(r.dSize[5]);
    TSubFigures subs(p, h);
    for (const TChukanRec& pt : pts) {
        if (pt.mode != 0) {
            subs.Line(pt.dx1, pt.dy1, pt.dx2, pt.dy2);
        } else {
            // A point that carries its text along the line normally needs no tick, because the
            // label takes its place. Points with Soksyu 1 and TetsuMode 1 get both.
            const bool labelled =
                (o == 1 || o == 2) && (pt.Soksyu == 1 || pt.Soksyu == 2) && !pt.szSta.empty();
            if (!labelled || (pt.Soksyu == 1 && pt.TetsuMode == 1)) {
                // The BREL_TYUPOINT record is four doubles in exactly this order: centre x, centre
                // y, direction and half the tick length.
                struct {
                    double dX, dY, dS, dL;
                } tick{pt.xc, pt.yc, pt.sc, r.dSize[1] / 2};
                subs.Add(BREL_TYUPOINT, NewRec(tick));
            }
        }
        // Switches the texts off; lines and ticks have been added by now and remain.
        if (r.nColor[1] == 0)
            continue;
        // Stations are matched with a tolerance of 1e-6 because the two lists are computed
        // separately. A match hides the text only if the point of the second list has bit 0x10000
        // set.
        const bool hidden = std::any_of(suppress.begin(), suppress.end(), [&](const TChukanRec& q) {
            return std::fabs(q.Sta - pt.Sta) < 1e-6 && (q.StaType.Bits & 0x10000u) != 0;
        });
        if (!hidden)
            AddStationText(subs, pt, o, r.nColor[3], r.nColor[4], r.dSize[2], r.dSize[3]);
    }
}

// Draws a circle with a station text at each labelled point. Points without a label are skipped
// entirely, which also makes the look at the label's last character valid.
void ExpandRoundStations(TPlotCtl* p, THeader* h, TBrelRoute& r) {
    TSetRoute* route = p->FindRouteInfo(r.nKNo);
    if (!route || !HasRows(route->Syu))
        return;
    TTeskOFK_BLOCK* ofk = GetRouteOfkBlock(route, r.nLNo);
    const TChukanRecArray pts =
        StationPoints(route, ofk, r.dSize[0], r.dSta1, r.dSta2, std::abs(r.nColor[0]) % 10, r.dSize[6]);
    const int o = TextOrientation(r.dSize[5]);
    TSubFigures subs(p, h);
    for (const TChukanRec& pt : pts) {
        const std::string& label = pt.szSta.bytes();
        if (label.empty())
            continue;
        subs.Circle(pt.xc, pt.yc, r.dSize[1], 2, 0);
        const bool km = (pt.Soksyu == 1 || pt.Soksyu == 2) && label.find("km") != std::string::npos;
        const bool k = pt.Soksyu == 2 && label.back() == 'K';
        // Kilometre points get a second ring 0.5 outside the first: radii 3 and 3.5 for a dSize[1]
        // of 3.
        if (km || k)
            subs.Circle(pt.xc, pt.yc, r.dSize[1] + 0.5, 2, 0);
        AddStationText(subs, pt, o, r.nColor[1], h->nColor, r.dSize[1], r.dSize[2]);
    }
}

// ---- station flags

int ElemClass(const TTeskSYU_DATA& d) {
    if (d.curve == 1 || (d.sr == 0 && d.er == 0))
        return 0;
    if (d.curve == 2)
        return 1;
    if (d.sr == 0)
        return 2;
    if (d.er == 0)
        return 3;
    return 4;
}
// Falls back to the other end where this one is straight: sr = 0 and er = -200 give -1. The result
// is 0 only if both radii are 0.
int StartSign(const TTeskSYU_DATA& d) {
    return SignOfR(d.sr != 0 ? d.sr : d.er);
}
int EndSign(const TTeskSYU_DATA& d) {
    return SignOfR(d.er != 0 ? d.er : d.sr);
}

// Builds the arrow bits of a main point from the class c of the element before it and d of the one
// after it. The high nibble belongs to the element before and the low nibble to the one after; Run
// relies on this when it splits the bits over two labels.
int ArrowFlags(int c, int d, bool rail2, int prevSign, int curSign) {
    int f;
    if (rail2) {
        if (c == 0 && d == 1)
            f = 1;
        else if (c == 1 && d == 0)
            f = 16;
        else if (c == 1 && d == 1)
            f = 17;
        else if (c >= 2)
            f = 32;
        else
            f = 0;
        if (d >= 2)
            f |= 2;
    } else {
        // Rows are the class before, columns the class after; class 4 shares row 3 on the way in
        // but has its own column. An arc followed by an arc gives 17, that is 16 for the first and
        // 1 for the second.
        static const int kTable[4][5] = {
            {0, 1, 2, 0, 2}, {16, 17, 18, 16, 18}, {0, 1, 2, 17, 2}, {32, 33, 34, 32, 34}};
        f = kTable[std::min(c, 3)][d];
    }
    // The sign bits follow the same split: 0x40 for the element before, 4 for the one after. A
    // straight followed by an arc of positive radius thus gives 1 | 4 = 5.
    if (prevSign > 0)
        f |= 0x40;
    if (curSign > 0)
        f |= 4;
    return f;
}

struct TFlagSettings {
    int dir = 0, head = 0;
    int32_t style = 0, color = 0;
    int paraKeta = 3, lenKeta = 3, staKeta = 3;
    int txtMode = 0;
    bool marume = false, rev = false;
    double size = 0;
    std::string prefix;
};

std::string AnsiOf(const char* utf8) {
    return ToAnsi(utf8).bytes();
}

std::string RoundText(double v, int keta, bool marume) {
    return marume ? RoundedText(1, v, keta) : FloatToStrDec(v, keta);
}

// Texts made only from the values in their key, kept per thread (at most
// kMax, then started afresh): the station-flag kinds of one alignment label
// the same main points and elements, each text is formatted once.
template <class Value> class TTextMemo {
public:
    // Answers by value, so a text already handed out survives when the map is cleared on a later
    // call.
    template <class Make> Value Get(const std::string& key, Make make) {
        const auto it = FMap.find(key);
        if (it != FMap.end())
            return it->second;
        if (FMap.size() >= kMax)
            FMap.clear();
        return FMap.emplace(key, make()).first->second;
    }

private:
    static constexpr size_t kMax = 4096;
    std::unordered_map<std::string, Value> FMap;
};

// Appends the raw bytes of a value. Keys compare bit for bit, so two values share a text only if
// they are identical, not merely close.
template <class T> void KeyPut(std::string& key, T v) { // by value: fields of packed records
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    key.append(bytes, sizeof(T));
}

std::pair<std::string, std::string> ElementParamTextOnce(const TTeskSYU_DATA& d, const TFlagSettings& f);

// The key must hold every field that ElementParamTextOnce reads. If that function starts to use
// another field of d or f, it has to be added here, or elements differing only in that field would
// get each other's text.
std::pair<std::string, std::string> ElementParamText(const TTeskSYU_DATA& d, const TFlagSettings& f) {
    thread_local TTextMemo<std::pair<std::string, std::string>> memo;
    std::string key;
    key.reserve(64);
    KeyPut(key, d.curve);
    KeyPut(key, d.len);
    KeyPut(key, d.sr);
    KeyPut(key, d.para);
    KeyPut(key, d.er);
    KeyPut(key, f.lenKeta);
    KeyPut(key, f.paraKeta);
    KeyPut(key, f.marume);
    return memo.Get(key, [&] { return ElementParamTextOnce(d, f); });
}

// The station text of the alignment's notation (SyuStaToStr).
std::string NotationStationText(const TTeskSYU* syu, double sta, int decimals) {
    thread_local TTextMemo<std::string> memo;
    // The key is made from the content of the notation, breaks included, and not from the address
    // of the alignment. Alignments with equal notation share texts, and an edited one cannot pick
    // up its old ones.
    const TSyuStaNotation n = SyuStaNotation(*syu);
    std::string key;
    key.reserve(48);
    KeyPut(key, n.Pitch);
    KeyPut(key, n.Style);
    KeyPut(key, n.Minus);
    for (const auto& b : n.Breaks)
        KeyPut(key, b);
    KeyPut(key, sta);
    KeyPut(key, decimals);
    return memo.Get(key, [&] { return SyuStaToStr(&n, sta, decimals, false, false); });
}

std::pair<std::string, std::string> ElementParamTextOnce(const TTeskSYU_DATA& d, const TFlagSettings& f) {
    // Lengths, radii and parameters are shown without their sign; the side of a curve is visible
    // from where the label stands, so a radius of -300 is written as 300.
    const std::string L = "L=" + FloatToStrDec(std::fabs(d.len), f.lenKeta);
    switch (d.curve) {
    case 1: {
        static const std::string kInfinite = AnsiOf("R=∞");
        return {kInfinite, L};
    }
    case 2:
        return {"R=" + RoundText(std::fabs(d.sr), f.paraKeta, f.marume), L};
    case 3:
        return {"A=" + RoundText(std::fabs(d.para), f.paraKeta, f.marume), L};
    case 4:
        // Kind 4 has no use for the stored parameter: A is computed from the length and the two
        // radii.
        return {"A=" + RoundText(std::fabs(nubCloLtoAd(std::fabs(d.len), d.sr, d.er)), f.paraKeta, f.marume),
                L};
    case 5:
    case 6:
    case 7:
    case 8:
    case 11:
    case 12:
        return {"", L};
    default:
        return {"", ""};
    }
}

std::string OneLine(const std::pair<std::string, std::string>& e) {
    if (e.first.empty())
        return TrimRight(e.second);
    return TrimRight(e.first + "  " + e.second);
}

// For side 0 both lines are filled with blanks to the same number of bytes: \"R=300\" and \"L=50\"
// both become five long. On the other side the lines stay as they are.
std::pair<std::string, std::string> TwoLine(std::pair<std::string, std::string> e, int side) {
    if (side == 0) {
        const size_t n = std::max(e.first.size(), e.second.size());
        e.first.resize(n, ' ');
        e.second.resize(n, ' ');
    }
    return e;
}

// Makes the flags of one route. Run walks the main points and decides side and arrow bits, Label
// composes the two texts, and Base fills the fields that depend on the station. Geometry and texts
// are cached in the object, so the alignment must not change while it is in use.
class TFlagMaker {
public:
    TFlagMaker(TPlotCtl* p, THeader* h, TBrelRoute& r, TSetRoute* route, const TFlagSettings& f)
        : FPlot(p), FHeader(h), FR(r), FRoute(route), FSyu(route->Syu), FF(f), FSubs(p, h) {
        FKinds = ClassifyMainPoints(*FSyu);
        // One slot per row, sized once. Param and StationPartOf hand out references into these
        // vectors, which would dangle if the vectors were resized later.
        FParams.resize(size_t(std::max(FSyu->nn, 0)));
        FStations.resize(size_t(std::max(FSyu->nn, 0)));
    }

    void Run() {
        const int32_t nn = FSyu->nn;
        // The sign used where neither neighbour has one. It starts with the first curve of the
        // alignment, so labels on a leading straight stand on that curve's side; an alignment
        // without curves uses 1.
        int carried = 0;
        for (int32_t j = 0; j + 1 < nn && carried == 0; ++j)
            carried = StartSign(FSyu->data[j]);
        if (carried == 0)
            carried = 1;
        const bool rail2 = FR.bRailroad == 2;
        for (int32_t j = 0; j < nn; ++j) {
            // Main point j lies between element j - 1 and element j. The first point has no
            // element before it and the last none after it; a missing one counts as straight with
            // sign 0.
            const bool hasPrev = j > 0, hasCur = j + 1 < nn;
            const int c = hasPrev ? ElemClass(FSyu->data[j - 1]) : 0;
            int d = hasCur ? ElemClass(FSyu->data[j]) : 0;
            int l = hasPrev ? EndSign(FSyu->data[j - 1]) : 0;
            int m = hasCur ? StartSign(FSyu->data[j]) : 0;
            // Between two straights, or at the start of a leading straight, the element after next
            // supplies class and sign. The bound j + 2 < nn ensures that row j + 1 is an element
            // and not the end point.
            if (c == 0 && d == 0 && j + 2 < nn) {
                d = ElemClass(FSyu->data[j + 1]);
                m = StartSign(FSyu->data[j + 1]);
            }
            const int flags = ArrowFlags(c, d, rail2, l, m);
            // Comes after ArrowFlags so that the arrow bits show the real signs. From a straight
            // (0) into a curve of sign 1, l becomes 1 as well and one label is enough.
            if (l == 0)
                l = m;
            if (m == 0)
                m = l;
            if (l == 0 && m == 0)
                l = m = carried;
            const double sta = FSyu->data[j].sta;
            // Where the curve changes side, the point gets two labels: the first with the high
            // nibble of the arrow bits, the second with the low one. The text selectors are 1 and
            // 2 and always add up to 3, so the two labels share the parameter texts between them.
            if (l != m) {
                const int sel1 = l == carried ? 1 : 2;
                Label(j, sta, Side(l), flags & 0xF0, sel1);
                Label(j, sta, Side(m), flags & 0x0F, 3 - sel1);
            } else {
                Label(j, sta, Side(l), flags, 3);
            }
            carried = m;
            if (rail2 && hasCur) {
                const TTeskSYU_DATA& e = FSyu->data[j];
                const int k = ElemClass(e);
                if (k >= 2) {
                    // An element with a changing radius gets an extra flag at its middle: one
                    // starting at 100 with length 60 is marked at 130. The arrow bits name its
                    // curved ends, 1 for class 2, 16 for class 3 and 17 for both.
                    int mf = k == 4 ? 17 : (k == 2 ? 1 : 16);
                    if (StartSign(e) > 0)
                        mf |= 0x44;
                    Middle(j, e.sta + std::fabs(e.len) / 2, Side(StartSign(e)), mf + 256);
                }
            }
        }
    }

private:
    // Translates a sign into a label side, where 1 is the side at +90 degrees to the alignment.
    // Settings 10 and 13 fix the side, 3 puts it opposite the default, and the default follows
    // positive signs to side 1.
    int Side(int sign) const {
        switch (FF.dir) {
        case 10:
            return 0;
        case 13:
            return 1;
        case 3:
            return sign <= 0 ? 1 : 0;
        default:
            return sign > 0 ? 1 : 0;
        }
    }

    bool InRange(double sta) const { return Cmp(sta, FR.dSta1) >= 0 && Cmp(sta, FR.dSta2) <= 0; }

    // The label's common fields; false outside the range or off the alignment.
    bool Base(double sta, int side, int flags, int32_t style, double size, TRouteDim& rd) {
        if (!InRange(sta) || !At(sta))
            return false;
        const TTeskXYD& x = FAt.x;
        rd.nAttr2[0] = style;
        rd.nAttr2[1] = FF.color;
        rd.dLen = size;
        // The reversal has to come before the angle, ssFlg and dD are set, because all three must
        // describe the same side.
        if (FF.rev)
            side = 1 - side;
        rd.nKno = FR.nKNo;
        rd.dSta = sta;
        rd.dX = x.xc;
        rd.dY = x.yc;
        rd.dSc = x.sc;
        rd.dAngle = NormalizeRad(x.sc + (side == 1 ? kPi / 2 : -kPi / 2));
        rd.ssFlg = side == 1 ? 1 : 0;
        rd.dD = side == 1 ? std::fabs(FAt.mx) : std::fabs(FAt.mn);
        rd.RRInfo.bRailroad = FR.bRailroad;
        rd.RRInfo.nArrowType = uint8_t(flags & 0xFF);
        rd.RRInfo.ArrMode = FR.ArrMode;
        rd.RRInfo.SetArrowData(FR.dArWidth, FR.dArAngle, FR.dArInterval, FR.dArLeaderLen);
        rd.RRInfo.HataTxtMode = uint8_t(FF.txtMode);
        return true;
    }

    // The alignment point and the width extremes at a station: both labels
    // of a main point share them.
    struct TStationAt {
        bool valid = false, ok = false;
        double sta = 0;
        TTeskXYD x{};
        double mx = 0, mn = 0;
    };
    bool At(double sta) {
        // Compares exactly on purpose: the cache serves repeated calls with the very same station.
        // A failed lookup is remembered too and not tried again.
        if (FAt.valid && FAt.sta == sta)
            return FAt.ok;
        FAt = TStationAt{};
        FAt.valid = true;
        FAt.sta = sta;
        FAt.ok = orvSyuXYD2(FSyu, sta, 0, 0, &FAt.x) == 0;
        if (FAt.ok)
            GetHeiMinMaxAtSta(FSyu, GetRouteOfkBlock(FRoute, FR.nLNo), nullptr, sta, FAt.mx, FAt.mn);
        return FAt.ok;
    }

    // The element's parameter texts, composed once per element.
    const std::pair<std::string, std::string>& Param(int32_t i) {
        std::optional<std::pair<std::string, std::string>>& e = FParams[size_t(i)];
        if (!e)
            e = ElementParamText(FSyu->data[i], FF);
        return *e;
    }

    // The station part of the labels of main point j, composed once.
    const std::string& StationPartOf(int32_t j) {
        std::optional<std::string>& t = FStations[size_t(j)];
        if (!t)
            t = StationPart(j, FSyu->data[j].sta);
        return *t;
    }

    // Adds a flag with arrows but without composing texts; style -1 and size 0 replace the label
    // settings.
    void Middle(int32_t, double sta, int side, int flags) {
        TRouteDim rd;
        if (Base(sta, side, flags, -1, 0, rd))
            FSubs.Add(BREL_ROUTEDIM, NewRec(rd));
    }

    // Composes the point name and station, for example \"BC1  NO.12+5.0\", or \"BC =   NO.12+5.0\"
    // for railways. With ArrMode 2 the station is left out.
    std::string StationPart(int32_t j, double sta) {
        std::string station, sep;
        if (FR.ArrMode != 2) {
            const TTeskSYU* naming = FSyu;
            double s = sta;
            // Stations may be expressed on another alignment. If that one is missing, has no rows
            // or the point cannot be carried over to it, the route's own station and notation are
            // used.
            if (FR.nBaseKNo >= 0 && FR.nBaseKNo != FR.nKNo) {
                TSetRoute* other = FPlot->FindRouteInfo(FR.nBaseKNo);
                double os = 0;
                if (other && HasRows(other->Syu) && StaOnOtherSyu(FSyu, other->Syu, sta, os)) {
                    naming = other->Syu;
                    s = os;
                }
            }
            std::string t = TrimStr(NotationStationText(naming, s, FF.staKeta));
            if (!t.empty() && t[0] == '#')
                t.erase(0, 1);
            std::string head;
            // A notation that already begins with NO or STA keeps its own lead, which prevents a
            // doubled one such as \"NO.NO.12\".
            const bool carries = t.rfind("NO", 0) == 0 || t.rfind("STA", 0) == 0;
            if (!carries)
                head = FF.head == 1 ? "NO." : (FF.head == 2 ? "STA " : "");
            station = "  " + FF.prefix + head + t;
            sep = " = ";
        }
        // The name field may fill its 20 bytes without a terminator; the extra zero byte ends the
        // string in that case.
        char name[21] = {};
        std::memcpy(name, FSyu->data[j].sokmei, 20);
        const std::string nm = TrimStr(name);
        if (FR.bRailroad != 0)
            return StripMainPointSerial(AnsiString(nm)).bytes() + sep + station;
        return TrimStr(nm + station);
    }

    // Writes one label of main point j. Bit 1 of sel asks for the parameters of the element before
    // it in the first text, bit 2 for those of the element after it in the second. Mode 0 and
    // railway routes ignore sel.
    void Label(int32_t j, double sta, int side, int flags, int sel) {
        TRouteDim rd;
        if (!Base(sta, side, flags, FF.style, FF.size, rd))
            return;
        const std::string& S = StationPartOf(j);
        const bool rail = FR.bRailroad != 0;
        static const std::pair<std::string, std::string> none;
        const auto& e1 = j > 0 ? Param(j - 1) : none;
        const auto& e2 = j + 1 < FSyu->nn ? Param(j) : none;
        std::string s1, s2;
        bool has1 = false, has2 = false;
        if (FF.txtMode == 0) {
            s1 = S;
            has1 = has2 = true;
            if (!rail)
                s2 = OneLine(e2);
        } else if (rail) {
            s1 = S;
            has1 = true;
        } else {
            const bool two = FF.txtMode == 1;
            // As long as the station part, so that the second line of a two-line text starts below
            // the first line's parameters.
            const std::string blanks(S.size(), ' ');
            auto join = [&](const std::pair<std::string, std::string>& e, bool withS) {
                if (!two)
                    return TrimRight(S + " " + OneLine(e));
                const auto t = TwoLine(e, rd.ssFlg == 0 ? 0 : 1);
                const std::string first = t.first.empty() ? t.second : t.first;
                const std::string second = t.first.empty() ? std::string() : t.second;
                std::string out = (withS ? S : blanks) + " " + first;
                if (!second.empty())
                    out += "\r\n" + blanks + " " + second;
                return out;
            };
            bool s1WithS = true, s2WithS = true;
            // When one two-line label carries both texts, the station is printed in one of them
            // and the other gets blanks of equal width. It goes with the element before at kinds 8
            // and 9, and at kinds 2 to 5 if the next element has no parameter; otherwise with the
            // element after.
            if (sel == 3 && two) {
                const int kind = FKinds[size_t(j)];
                const bool noPara = j + 1 < FSyu->nn && FSyu->data[j].para == 0;
                const bool e1First = kind == 8 || kind == 9 || (kind >= 2 && kind <= 5 && noPara);
                s1WithS = e1First;
                s2WithS = !e1First;
            }
            if (sel & 1) {
                s1 = join(e1, s1WithS);
                has1 = true;
            }
            if (sel & 2) {
                s2 = join(e2, s2WithS);
                has2 = true;
            }
        }
        // Base has put the label on the other side, so the texts change places with it. Railway
        // labels outside mode 0 carry just the station, which stays in the first slot.
        if (FF.rev && !(rail && FF.txtMode != 0)) {
            std::swap(s1, s2);
            std::swap(has1, has2);
        }
        // A slot that was not asked for becomes null, which is kept apart from a requested text
        // that happens to be empty.
        rd.szStr1 = has1 ? BrelStrAlloc(AnsiString(std::move(s1))) : nullptr;
        rd.szStr2 = has2 ? BrelStrAlloc(AnsiString(std::move(s2))) : nullptr;
        FSubs.Add(BREL_ROUTEDIM, NewRec(rd));
    }

    TPlotCtl* FPlot;
    THeader* FHeader;
    TBrelRoute& FR;
    TSetRoute* FRoute;
    TTeskSYU* FSyu;
    TFlagSettings FF;
    TSubFigures FSubs;
    std::vector<int32_t> FKinds;
    std::vector<std::optional<std::pair<std::string, std::string>>> FParams;
    std::vector<std::optional<std::string>> FStations;
    TStationAt FAt;
};

void ExpandStationFlags(TPlotCtl* p, THeader* h, TBrelRoute& r) {
    TSetRoute* route = p->FindRouteInfo(r.nKNo);
    if (!route || !HasRows(route->Syu))
        return;
    TFlagSettings f;
    // Splits the kind into side rule and station lead. Kind 34 gives code 14, hence dir 13 (fixed
    // side 1) and head 1 (\"NO.\"); kind 20 gives dir 0 and head 0.
    const int code = r.nKind - 20;
    f.dir = (code / 10) * 10 + ((code % 10) >= 3 ? 3 : 0);
    f.head = (code % 10) % 3;
    f.style = r.nColor[0];
    f.color = r.nColor[1];
    // Own decimals apply only when nColor[2] is 1; otherwise the defaults of 3 stay. They are
    // packed one per byte: 0x030201 means 1 for radius or parameter, 2 for lengths and 3 for
    // stations.
    if (r.nColor[2] == 1) {
        const uint32_t k = uint32_t(r.nColor[3]);
        f.paraKeta = int(k & 0xFF);
        f.lenKeta = int((k >> 8) & 0xFF);
        f.staKeta = int((k >> 16) & 0xFF);
    }
    f.txtMode = r.nColor[4];
    f.marume = r.nColor[5] != 0;
    f.rev = r.nColor[6] != 0;
    f.size = r.dSize[0];
    if (r.dSize[1] != 0.0)
        f.prefix = SlotText(r.dSize[1]).bytes();
    TFlagMaker(p, h, r, route, f).Run();
}

std::atomic<TRouteAreaHook> gAreaHook{nullptr};

bool IsLatin(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

AnsiString SlotText(double slot) {
    // Up to eight characters travel in the bytes of a double. The ninth byte is always zero and
    // ends a text that fills the whole slot; shorter texts end at their first zero byte.
    char b[9] = {};
    std::memcpy(b, &slot, 8);
    return AnsiString(std::string(b, std::strlen(b)));
}

// Removes a serial such as 1-2 behind a main point name: \"BC1-2\" and \"BC 1-2\" become \"BC\",
// while \"BC12\" and \"BC-1\" stay unchanged. The first name found standing alone ends the search,
// whether or not something was removed.
AnsiString StripMainPointSerial(const AnsiString& text) {
    static const char* const kNames[] = {"BP",  "KA",  "KE",  "KAE", "KEE", "BC",   "EBC", "EC",
                                         "EP",  "BTC", "BCC", "BIT", "EIT", "ECC",  "ETC", "PCC",
                                         "PRC", "BRT", "PRT", "ERT", "JTC", nullptr};
    std::string s = text.bytes();
    std::vector<std::string> names;
    for (int i = 0; kNames[i]; ++i)
        names.emplace_back(kNames[i]);
    names.push_back(ToAnsi("折れ").bytes());
    for (const std::string& n : names) {
        for (size_t at = s.find(n); at != std::string::npos; at = s.find(n, at + 1)) {
            const size_t end = at + n.size();
            // A name touching another letter is part of a longer one: in \"EBC1-2\" the entry BC
            // is passed over and EBC matches later. This is why the order of the list does not
            // matter for names contained in each other.
            if ((at > 0 && IsLatin(s[at - 1])) || (end < s.size() && IsLatin(s[end])))
                continue;
            size_t q = end;
            while (q < s.size() && s[q] == ' ')
                ++q;
            const size_t runStart = q;
            while (q < s.size() && ((s[q] >= '0' && s[q] <= '9') || s[q] == '-'))
                ++q;
            const std::string run = s.substr(runStart, q - runStart);
            const size_t dashes = size_t(std::count(run.begin(), run.end(), '-'));
            // Exactly one dash with digits on both sides is required. The count is tested first,
            // which keeps front and back from being called on an empty run.
            if (dashes == 1 && run.front() != '-' && run.back() != '-')
                s.erase(end, q - end);
            return AnsiString(s);
        }
    }
    return AnsiString(s);
}

// Gives each row a kind: 0, 1 or 6 for a start with clothoid, straight or curve, 2 to 5 at
// clothoid ends, 6 into a curve, 7 between curves of equal sign, 8 into a straight, 9 for the last
// row. Straight, clothoid, curve, clothoid, straight gives 1, 2, 3, 3, 2, 9.
std::vector<int32_t> ClassifyMainPoints(const TTeskSYU& syu) {
    std::vector<int32_t> kinds(size_t(std::max(int32_t(syu.nn), 0)), 0);
    if (syu.nn <= 0 || !syu.data)
        return kinds;
    auto cls = [](const TTeskSYU_DATA& d) { // 0 clothoid, 1 curve, 2 straight
        const int c = ElemClass(d);
        return c >= 2 ? 0 : (c == 1 ? 1 : 2);
    };
    // own is true when the point is the clothoid's start and false when it is its end. Kind 2 is
    // the straight end and 3 the curved end; with two radii, 4 is the end with the larger radius
    // and 5 the one with the smaller.
    auto cloKind = [](const TTeskSYU_DATA& d, bool own) {
        if (d.sr == 0)
            return own ? 2 : 3;
        if (d.er == 0)
            return own ? 3 : 2;
        const bool tightening = std::fabs(d.er) < std::fabs(d.sr);
        return own ? (tightening ? 4 : 5) : (tightening ? 5 : 4);
    };
    const int32_t nn = syu.nn;
    for (int32_t j = 0; j < nn; ++j) {
        // Tested before the first row, so an alignment of a single row yields 9.
        if (j == nn - 1) {
            kinds[size_t(j)] = 9;
            continue;
        }
        const TTeskSYU_DATA& k = syu.data[j];
        if (j == 0) {
            const int c = cls(k);
            kinds[0] = c == 1 ? 6 : (c == 2 ? 1 : 0);
            continue;
        }
        const TTeskSYU_DATA& p = syu.data[j - 1];
        const int pc = cls(p), kc = cls(k);
        int v;
        // A clothoid before the point takes precedence, so between two clothoids the earlier one
        // determines the kind.
        if (pc == 0)
            v = cloKind(p, false);
        else if (kc == 0)
            v = cloKind(k, true);
        else if (pc == 1 && kc == 1)
            v = SignOfR(p.er) == SignOfR(k.sr) ? 7 : 6;
        else if (kc == 1)
            v = 6;
        else
            v = 8;
        kinds[size_t(j)] = v;
    }
    return kinds;
}

void SetRouteAreaHook(TRouteAreaHook hook) noexcept {
    gAreaHook.store(hook);
}

void ExpandPlotRoute(TPlotCtl* plot, THeader* route) {
    if (!plot || !route)
        return;
    if (route->nType != BREL_ROUTE)
        throw EKelError("brelExpandRoute: BREL_ROUTEではありません");
    auto* r = static_cast<TBrelRoute*>(route->lpData);
    if (!r)
        return;
    TSetRoute* entry = plot->FindRouteInfo(r->nKNo);
    // Equal stations ask for the whole alignment. The range is written back to the record, so
    // later expansions see the concrete stations and no longer follow a changed alignment length.
    if (Cmp(r->dSta1, r->dSta2) == 0 && entry && entry->Syu) {
        r->dSta1 = entry->Syu->ssta;
        r->dSta2 = entry->Syu->esta;
    }
    route->UnknownRect = 1;
    // A route expanded again replaces its old expansion; the area index must
    // not keep the old sub-figures.
    const TRouteAreaHook hook = route->lpSubHeader ? gAreaHook.load() : nullptr;
    // Called before the old sub-figures are freed, while they can still be looked up. The hook was
    // read once, so the call at the end goes to the same function; a route expanded for the first
    // time calls neither.
    if (hook)
        hook(plot, route, true);
    for (THeader* s = route->lpSubHeader; s;) {
        // The link has to be read before FreeHeader releases the figure that holds it.
        THeader* next = s->lpNext;
        FreeHeader(s);
        s = next;
    }
    // TSubFigures walks this chain to find its end and would otherwise step into freed headers.
    route->lpSubHeader = nullptr;
    const int32_t k = r->nKind;
    if (k == 11) {
        ExpandIntermediatePoints(plot, route, *r);
    } else if (k == 12) {
        ExpandRoundStations(plot, route, *r);
    } else if ((k >= 20 && k <= 25) || (k >= 30 && k <= 35)) {
        ExpandStationFlags(plot, route, *r);
    } else if (k == 0 || k == 1 || k == 2 || k == 10) {
        // Only these kinds report failure, and the route then stops being plotted. An unknown kind
        // just loses its old sub-figures.
        const bool ok = k == 10 ? ExpandIpLine(plot, route, *r) : ExpandRouteLine(plot, route, *r);
        if (!ok)
            route->bPlot = false;
    }
    if (hook)
        hook(plot, route, false);
}

// Delivers lines, radius lines and station circles to the sink one by one. The records live on the
// stack or in arrays released before the return, so the sink has to copy what it wants to keep.
void EnumSyuLine(const TDiskHeader& headTemplate, const TSyuLineRequest& req, const TSyuLineSink& sink) {
    TTeskSYU* syu = req.lpSyu;
    if (!HasRows(syu))
        return;
    TDiskHeader head = headTemplate;
    head.nAllowZ = 0;
    double s1 = req.dSta1, s2 = req.dSta2;
    ClampRange(*syu, s1, s2);
    int32_t count = 0;
    TOrvLine2R* lines = nullptr;
    EnumOrvline2r(syu, req.lpHei, s1, s2, 0, count, lines);
    int32_t nrec = 0;
    TPolyRec* recs = nullptr;
    try {
        if (count > 0 && lines)
            dovDivSyuline(2, !req.bDivArc ? false : true, count, lines, nrec, recs);
        for (int32_t i = 0; i < nrec; ++i) {
            TDiskHeader h = head;
            h.nAttr = req.nLineNo;
            h.nColor = req.nColor;
            if (recs[i].nType == 1 && recs[i].Arc) {
                h.nType = int32_t(BREL_CIRCLE);
                sink(h, recs[i].Arc, nullptr);
            } else if (recs[i].Poly) {
                h.nType = int32_t(BREL_POLYLINE);
                sink(h, recs[i].Poly, recs[i].Poly->lpPoint);
            }
        }
    } catch (...) {
        dovFreePolyRec(nrec, recs);
        FreeOrvMem(lines);
        throw;
    }
    dovFreePolyRec(nrec, recs);
    FreeOrvMem(lines);
    // With offset lines in the request the lines are the whole result; radius lines and circles
    // belong to the plain alignment.
    if (req.lpHei && req.lpHei->NN > 0)
        return;
    if (req.DrawFlg & 1) {
        TDiskHeader h = head;
        h.nType = int32_t(BREL_LINE);
        h.nAttr = req.nLineNo2;
        h.nColor = req.nColor2;
        VisitRadiusLines(*syu, s1, s2, [&](double x1, double y1, double x2, double y2) {
            TLine l;
            l.dX1 = x1;
            l.dY1 = y1;
            l.dX2 = x2;
            l.dY2 = y2;
            sink(h, &l, nullptr);
        });
    }
    if (req.dR != 0) {
        TDiskHeader h = head;
        h.nType = int32_t(BREL_CIRCLE);
        h.nAttr = 0;
        h.nColor = req.nBkColor;
        for (int32_t i = 0; i < syu->nn; ++i) {
            const TTeskSYU_DATA& d = syu->data[i];
            if (Cmp(d.sta, s1) < 0 || Cmp(d.sta, s2) > 0)
                continue;
            TCircle c;
            c.dX = d.x1;
            c.dY = d.y1;
            c.dR = req.dR;
            c.dS2 = 2 * kPi;
            c.nMode = 2 | (1 << 16);
            sink(h, &c, nullptr);
            // The first row, if it lies in the range, gets a second ring one unit larger: radius 2
            // is followed by 3.
            if (i == 0) {
                c.dR = req.dR + 1.0;
                c.nMode = 2;
                sink(h, &c, nullptr);
            }
        }
    }
}

} // namespace kel

void brelExpandPlotRoute(kel::TPlotCtl* plot, kel::THeader* header) {
    kel::CBoundaryVoid([&] { kel::ExpandPlotRoute(plot, header); });
}

// Does nothing when the template, the request or the sink is null. param is passed through
// untouched as the sink's first argument.
void brelEnumSyuLine(const kel::TDiskHeader* headTemplate, const kel::TSyuLineRequest* request,
                     TSyuLineSinkProc sink, void* param) {
    kel::CBoundaryVoid([&] {
        if (!headTemplate || !request || !sink)
            return;
        kel::EnumSyuLine(*headTemplate, *request,
                         [&](const kel::TDiskHeader& h, void* d1, void* d2) { sink(param, &h, d1, d2); });
    });
}
