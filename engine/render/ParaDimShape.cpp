/*
 * Turns a flag figure into line and text parts, and rotates points and coordinate systems about
 * its alignment. The plot entry resolves route and style, takes side, base offset and road edges
 * from the geometry query and hands them in a shared context to the builders of the dimension line
 * and the station lines, which append to the caller's lists. Paper lengths are multiplied by scale
 * / 1000 on the way, and the side, +1 or -1, gives them their sign as offsets. The rotations use
 * only the figure's route, so they work without a style.
 */
#include "engine/render/ParaDimShape.h"
#include "engine/render/ParaDimFlag.h"

#include "alignment/Sorvan.h"
#include "core/values/ToleranceMath.h"
#include "engine/dov/DovRoute.h"
#include "engine/dov/ParaDimRecord.h"
#include "engine/dov/RouteWidth.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/roaddata/OrvLine.h"
#include "engine/roaddata/SyuGeoHelpers.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/CBoundary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;

// An angle within the tolerance of a full turn becomes 0, so a direction a rounding error below 2
// pi compares equal to one at 0.
double Norm2Pi(double a) {
    const double n = NormalizeRad(a);
    return CompareValueTol(n, 2 * kPi, -1) == 0 ? 0.0 : n;
}

// The record is raw memory zeroed by hand, so a field not set here reads as 0. dS is the direction
// from start to end.
void AddLine(TBrelPtrList& list, int32_t index, double x1, double y1, double x2, double y2, int32_t color) {
    auto* l = static_cast<TPolyline2_Line*>(BrelAllocMem(sizeof(TPolyline2_Line)));
    std::memset(static_cast<void*>(l), 0, sizeof(TPolyline2_Line));
    l->Index = index;
    l->Color = color;
    l->StX = x1;
    l->StY = y1;
    l->EdX = x2;
    l->EdY = y2;
    l->dS = std::atan2(y2 - y1, x2 - x1);
    AppendPtrList(list, l);
}

// A null text is stored as an empty one, so a station line without a text still gets its text
// part.
void AddText(TBrelPtrList& list, int32_t index, uint32_t color, int32_t textNo, double x, double y, double ds,
             double height, int32_t base, const char* text) {
    auto* t = static_cast<TPolyline2_Text*>(BrelAllocMem(sizeof(TPolyline2_Text)));
    std::memset(static_cast<void*>(t), 0, sizeof(TPolyline2_Text));
    t->TextIndex = index;
    t->Color = color;
    t->TextNo = textNo;
    t->dx = x;
    t->dy = y;
    t->ds = ds;
    t->dHeight = height;
    t->StrBase = base;
    t->Text = BrelStrAlloc(AnsiString(std::string(text ? text : "")));
    AppendPtrList(list, t);
}

// State shared by the builders for one figure. s turns paper millimetres into drawing units: at
// scale 500 it is 0.5, so 3 mm become 1.5. syu, style and rec point into the plot's and the
// figure's data and are not released here.
struct TFlagContext {
    TTeskSYU* syu = nullptr;
    const TSetHata* style = nullptr;
    TParaDimFixed f{};
    const TBrelParaDim* rec = nullptr;
    double s = 1;
    int side = 1;
    double base = 0;
    // Set for the plot: ends whose arrow opens an angle are reported as
    // heads, the others get strokes beside the line instead of wings.
    std::vector<TParaDimHead>* heads = nullptr;
};

// Which wings an arrow state draws at an end: the one turned by -H and the
// one turned by +H from the line's direction.
void WingSides(uint8_t wing, int end, bool& minus, bool& plus) {
    // awBoth, awTop and awBottom pick the same wings at both ends, while awLTop and awLBottom
    // change over: awLTop gives minus at end 0 and plus at end 1.
    minus =
        wing == awBoth || wing == awTop || (wing == awLTop && end == 0) || (wing == awLBottom && end == 1);
    plus =
        wing == awBoth || wing == awBottom || (wing == awLTop && end == 1) || (wing == awLBottom && end == 0);
}

// dir is written only on success, so a caller can preset a fallback in it.
bool AlignmentDir(TTeskSYU* syu, double sta, double& dir) {
    TTeskXYD x{};
    if (orvSyuXYD1(syu, nullptr, sta, &x) != 0)
        return false;
    dir = x.sc;
    return true;
}

// The plot's end marks of the dimension line blk between stations a and b:
// an arrow head where the end's arrow state opens an angle, else strokes of
// the arrow's width along the line beside it, one per wing, at the arrow's
// distance.
void EndMarks(TFlagContext& c, const TTeskHEI_BLOCK& blk, double a, double b, TBrelPtrList& lines) {
    auto* line = const_cast<TTeskHEI_BLOCK*>(&blk);
    for (int end = 0; end < 2; ++end) {
        const TBrelArrowState& arrow = c.rec->Arrow[end];
        const double sta = end == 0 ? a : b;
        TTeskXYD x{};
        if (orvSyuXYD1(c.syu, line, sta, &x) != 0)
            continue;
        // A head points out of the line, so the first end adds half a turn to the line's
        // direction.
        if (arrow.FdAngle != 0) {
            c.heads->push_back({x.xx, x.yy, end == 0 ? x.ss + kPi : x.ss, end == 1, arrow});
            continue;
        }
        bool minus = false, plus = false;
        WingSides(arrow.lFlg, end, minus, plus);
        const double w = std::fabs(double(arrow.FdWidth)) * c.s;
        if ((!minus && !plus) || !(w > 0))
            continue;
        // The station the stroke's length away along the line, from the
        // line's length per station over that stretch (the offset line's
        // curvature hardly changes within a stroke).
        const double dir = end == 0 ? 1 : -1;
        // The first guess counts one unit of length per station, and the measured ratio then
        // corrects it: with w = 2 and a trial stretch 2.5 long, perSta is 1.25 and the stroke
        // spans 1.6 stations. Both values are clamped to a..b, so a stroke cannot leave the
        // dimension line.
        double other = std::clamp(sta + dir * w, a, b);
        TTeskXYD y{};
        if (other != sta && orvSyuXYD1(c.syu, line, other, &y) == 0) {
            const double perSta = std::hypot(y.xx - x.xx, y.yy - x.yy) / std::fabs(other - sta);
            if (perSta > 1e-9)
                other = std::clamp(sta + dir * w / perSta, a, b);
        }
        // Written as a negated test so that a NaN station is dropped along with a stroke of no
        // length.
        if (!(std::fabs(other - sta) >= 1e-8))
            continue;
        const double t = blk.DATA[0].d1, d = arrow.FdDist * c.s * c.side;
        for (int k = 0; k < 2; ++k) {
            if (!(k == 0 ? minus : plus))
                continue;
            // The copy keeps the line's stations and changes just the offset: with t = 10, a
            // distance of 1 mm and s = 0.5 on the positive side, the strokes lie at 9.5 and 10.5.
            // stroke.DATA points at this local, so the block is good only for the call below.
            TTeskHEI_DATA item = blk.DATA[0];
            item.d1 = item.d2 = k == 0 ? t - d : t + d;
            TTeskHEI_BLOCK stroke = blk;
            stroke.DATA = &item;
            ParallelLineParts(c.syu, &stroke, std::min(sta, other), std::max(sta, other), 0, lines);
        }
    }
}

void DimensionLine(TFlagContext& c, TBrelPtrList& lines, TBrelPtrList& texts) {
    const TParaDimFixed& f = c.f;
    // Signed offset of the dimension line from the alignment. With lengths 10 and 8, level 2,
    // scale 500, the negative side and base -5 it is 18 * 0.5 * -1 - 5 = -14.
    const double t = (c.style->dLen1 + c.style->dLen2 * (f.nLevel - 1)) * c.s * c.side + c.base;
    const double s1 = f.dSta1, s2 = f.dSta2;
    double a = std::min(s1, s2), b = std::max(s1, s2);
    const double first = c.syu->data[0].sta, last = c.syu->data[c.syu->nn - 1].sta;
    a = std::clamp(a, first, last);
    b = std::clamp(b, first, last);
    // A single item with equal offsets at both ends describes a line parallel to the alignment
    // from a to b.
    TTeskHEI_DATA item{};
    item.mode = 0;
    item.lsta1 = a;
    item.d1 = t;
    item.lsta2 = b;
    item.d2 = t;
    TTeskHEI_BLOCK blk{};
    blk.NN = 1;
    blk.DATA = &item;
    const uint32_t lineColor = uint32_t(f.nColor);
    TTeskXYD xa{}, xb{};
    if (!c.heads) {
        if (orvSyuXYD1(c.syu, &blk, a, &xa) == 0)
            ArrowWingParts(xa.xx, xa.yy, xa.ss + kPi, c.s, 0, c.rec->Arrow[0], lines);
        if (orvSyuXYD1(c.syu, &blk, b, &xb) == 0)
            ArrowWingParts(xb.xx, xb.yy, xb.ss, c.s, 1, c.rec->Arrow[1], lines);
    } else {
        EndMarks(c, blk, a, b, lines);
    }
    // The end marks are already in the list here, so the recolouring below leaves them, and
    // whatever the caller's list held before, as they are.
    const int32_t firstLine = lines.Count;
    ParallelLineParts(c.syu, &blk, a, b, 0, lines);
    for (int32_t i = firstLine; i < lines.Count; ++i)
        static_cast<TPolyline2_Line*>(lines.Items[i])->Color = int32_t(lineColor);
    // Running lengths along the sampled parallel line: the texts sit at
    // fractions of its length (the sampled line's length agrees with the
    // offset line's own to well below a millimetre), on it and along its
    // direction there.
    std::vector<double> run{0.0};
    for (int32_t i = firstLine; i < lines.Count; ++i) {
        const auto* l = static_cast<const TPolyline2_Line*>(lines.Items[i]);
        run.push_back(run.back() + std::hypot(l->EdX - l->StX, l->EdY - l->StY));
    }
    // Without a sampled line there is nothing to place the texts on.
    if (run.size() < 2)
        return;
    const int32_t* ext = ExtParam(*c.rec);
    for (int k = 0; k < 2; ++k) {
        const char* text = c.rec->lpStr[k];
        if (!text)
            continue;
        const double want = std::clamp(run.back() * ext[2 * k] / 10000.0, 0.0, run.back());
        // Finds the first vertex beyond want and steps back to the segment's start; the clamp
        // keeps the line's very end in the last segment. With run 0, 0.5, 1.0 a want of 0.5 picks
        // the second segment at u = 0, and 1.0 picks the same one at u = 1.
        size_t seg = size_t(std::upper_bound(run.begin(), run.end(), want) - run.begin());
        seg = std::clamp<size_t>(seg, 1, run.size() - 1) - 1;
        const auto* l = static_cast<const TPolyline2_Line*>(lines.Items[firstLine + int32_t(seg)]);
        const double segLen = run[seg + 1] - run[seg];
        const double u = segLen > 0 ? (want - run[seg]) / segLen : 0;
        TTeskXYD x{};
        x.xx = l->StX + (l->EdX - l->StX) * u;
        x.yy = l->StY + (l->EdY - l->StY) * u;
        x.ss = NormalizeRad(std::atan2(l->EdY - l->StY, l->EdX - l->StX));
        double ref = x.ss;
        // In virtual mode the alignment's direction at the fixed station decides the turn, so it
        // does not depend on where the text sits. The text's angle still follows its own segment.
        if (c.style->nVirtualMode != 0 && !AlignmentDir(c.syu, c.style->dBaseSta, ref))
            ref = x.ss;
        int m = c.style->nTextMode;
        if (ParaRev(*c.rec) && m >= 0 && m <= 3)
            m ^= 1;
        const double an = Norm2Pi(ref);
        bool turn;
        // Modes 0 and 1 decide by half circle and are opposites, as 2 and 3 are, which is why
        // flipping the lowest bit reverses them. In mode 0 a line heading 3 pi / 2 is turned, and
        // its text runs at pi / 2.
        switch (m) {
        case 0:
            turn = CompareValueTol(an, kPi, -1) >= 0;
            break;
        case 1:
            turn = CompareValueTol(an, kPi, -1) < 0;
            break;
        case 2:
            turn = false;
            break;
        case 3:
            turn = true;
            break;
        default:
            turn = f.nHataMode != 0;
            break;
        }
        const double angle = NormalizeRad(turn ? x.ss - kPi : x.ss);
        // The offsets are hundredths of a paper millimetre, and the second text adds half its
        // height. A turned text stands upside down relative to the line, so its offset changes
        // sign to keep the same place as the text is read.
        double off = k == 0 ? ext[1] / 100.0 * c.s : (ext[3] / 100.0 + f.dHeight2 / 2) * c.s;
        if (turn)
            off = -off;
        double px = 0, py = 0;
        AcrossPoint(x.xx, x.yy, x.ss, off, px, py);
        AddText(texts, k + 1, uint32_t(k == 0 ? f.nTextColor : f.nTextColor2),
                k == 0 ? f.nTextNo : f.nTextNo2, px, py, angle, (k == 0 ? f.dHeight1 : f.dHeight2) * c.s,
                k == 0 ? 20 : 22, text);
    }
}

// Draws one station line across the alignment, from its gap at the road edge to just beyond the
// dimension line, and sets its text along it. A station the alignment cannot resolve gets neither
// line nor text.
void StationLine(TFlagContext& c, int end, double h, double e, double x, double blank, const char* text,
                 bool rev, int32_t ext, TBrelPtrList& lines, TBrelPtrList& texts) {
    const TParaDimFixed& f = c.f;
    TTeskXYD xc{};
    if (orvSyuXYD1(c.syu, nullptr, h, &xc) != 0)
        return;
    const double d = xc.sc;
    // e + x brings the start to the base offset, so the outer end follows the dimension line's own
    // formula plus the extra reach: 0.5 mm, or 0.25 units at scale 500.
    const double o =
        (c.style->dLen1 + c.style->dLen2 * (f.nLevel - 1) + kStationLineBeyond) * c.s * c.side + e + x;
    const double i = blank * c.s * c.side + e;
    double ox = 0, oy = 0, ix = 0, iy = 0;
    AcrossPoint(xc.xc, xc.yc, d, o, ox, oy);
    AcrossPoint(xc.xc, xc.yc, d, i, ix, iy);
    AddLine(lines, end, ox, oy, ix, iy, f.nColor);
    // Direction from the road edge outwards; the text's own direction is compared with it further
    // down.
    const double io = std::atan2(oy - iy, ox - ix);
    int q = c.style->nStaMode;
    if (rev && q >= 0 && q <= 3)
        q ^= 1;
    bool turn;
    // Modes 0 and 1 fold the line's direction into the half circle below pi, and mode 1 then takes
    // the opposite. The text is turned when the result is not a quarter turn ahead of the
    // alignment. On the positive side with d = pi, io is 3 pi / 2 and u becomes pi / 2 in mode 0;
    // that differs from 3 pi / 2, so the text is turned and runs at pi / 2.
    if (q == 0 || q == 1) {
        double baseDir = d;
        const bool virt = c.style->nVirtualMode != 0 && AlignmentDir(c.syu, c.style->dBaseSta, baseDir);
        // In virtual mode this direction and the one it is compared with both come from the fixed
        // station, so the station's own direction does not affect the choice.
        double u = virt ? baseDir + (c.side < 0 ? -kPi / 2 : kPi / 2) : io;
        u = Norm2Pi(u);
        if (CompareValueTol(u, kPi, -1) >= 0)
            u -= kPi;
        if (q == 1)
            u += kPi;
        turn = CompareValueTol(Norm2Pi(u), Norm2Pi((virt ? baseDir : d) + kPi / 2), -1) != 0;
    } else {
        turn = q != 2;
    }
    const double angle = Norm2Pi(turn ? d - kPi / 2 : d + kPi / 2);
    const double len = std::hypot(ox - ix, oy - iy);
    const bool along = CompareValueTol(angle, Norm2Pi(io), -1) == 0;
    const double mv = len * ext / 10000.0 * (along ? 1 : -1);
    AddText(texts, 0, uint32_t(f.nTextColor3), f.nTextNo3, ix + mv * std::cos(angle),
            iy + mv * std::sin(angle), angle, f.dHeightSta * c.s, along ? 10 : 30, text);
}

// Resolves record, style and route together. rec and style may be used only with a non-null
// result, since a failure can leave them null or untouched.
TSetRoute* FlagRoute(TPlotCtl* plot, const THeader* h, const TBrelParaDim*& rec, const TSetHata*& style) {
    rec = h && h->nType == BREL_PARADIM ? static_cast<const TBrelParaDim*>(h->lpData) : nullptr;
    if (!plot || !rec)
        return nullptr;
    // The figure's nAttr is its style number; it is range-checked before it indexes the table.
    const int32_t no = h->nAttr;
    style =
        no >= 0 && no < kStyleCount && IsTableRecord(plot->lpHataInfo[no]) ? plot->lpHataInfo[no] : nullptr;
    TSetRoute* route = plot->FindRouteInfo(ParaDimFixed(*rec).nKno);
    if (!style || !route || !route->Syu || route->Syu->nn <= 0 || !route->Syu->data)
        return nullptr;
    return route;
}

// The foot on the alignment and the axis direction of a flag figure.
bool FlagAxis(TPlotCtl* plot, THeader* h, const TPointX& p, double& fx, double& fy, double& dir) {
    const TBrelParaDim* rec = nullptr;
    TSetRoute* route = nullptr;
    rec = h && h->nType == BREL_PARADIM ? static_cast<const TBrelParaDim*>(h->lpData) : nullptr;
    if (!plot || !rec)
        return false;
    route = plot->FindRouteInfo(ParaDimFixed(*rec).nKno);
    if (!route || !route->Syu || route->Syu->nn <= 0)
        return false;
    double sta = 0;
    if (!SyuNearestStaAll(nullptr, route->Syu, nullptr, p.dX, p.dY, sta, fx, fy, dir))
        return false;
    // Reversing the axis for figures on the positive side makes one angle act alike on both sides:
    // a point of the figure 3 out from the alignment at height 0 gets z = -3 after a quarter turn
    // on either side.
    if (ParaDimFixed(*rec).nHataMode != 0)
        dir += kPi;
    return true;
}

// The axis must have unit length. About (1, 0) a quarter turn takes (0, 1, 0) to (0, 0, 1). As the
// axis has no z component, the dot term is absent from the z result.
TPointX Rotate(const TPointX& v, double ux, double uy, double angle) {
    // Rodrigues' rotation about the unit axis (ux, uy, 0).
    const double c = std::cos(angle), s = std::sin(angle);
    const double dot = ux * v.dX + uy * v.dY;
    const double cx = uy * v.dZ, cy = -ux * v.dZ, cz = ux * v.dY - uy * v.dX; // axis x v
    return TPointX(v.dX * c + cx * s + ux * dot * (1 - c), v.dY * c + cy * s + uy * dot * (1 - c),
                   v.dZ * c + cz * s);
}

} // namespace

// The offset is laid a quarter turn ahead of the direction: direction 0 with offset 2 gives (x, y
// + 2).
void AcrossPoint(double x, double y, double direction, double offset, double& ox, double& oy) noexcept {
    ox = x - offset * std::sin(direction);
    oy = y + offset * std::cos(direction);
}

// direction points out of the line at the tip and the wings run back from there, so at end 0 a
// caller passes the line's direction plus pi. Negating H at end 1 makes up for that half turn and
// keeps the minus wing on the same side of the line at both ends.
void ArrowWingParts(double x, double y, double direction, double s, int end, const TBrelArrowState& arrow,
                    TBrelPtrList& lineList) {
    const uint8_t wing = arrow.lFlg;
    if (wing == awNone)
        return;
    double H = arrow.FdAngle / 2 * kPi / 180;
    if (end == 1)
        H = -H;
    const double c = NormalizeRad(direction);
    // FdAngle is the full opening in degrees and H half of it. Dividing by the cosine makes the
    // wing's reach along the line equal the arrow width: 3 mm at s = 0.5 and 60 degrees give 1.5 /
    // cos 30 = 1.732.
    const double w = arrow.FdWidth * s / std::cos(std::fabs(H));
    bool minus = false, plus = false;
    WingSides(wing, end, minus, plus);
    if (minus)
        AddLine(lineList, end, x, y, x - w * std::cos(c - H), y - w * std::sin(c - H), 0);
    if (plus)
        AddLine(lineList, end, x, y, x - w * std::cos(c + H), y - w * std::sin(c + H), 0);
}

// The stretch is cut into alignment pieces and each piece into chords, with index running on
// across the pieces. The parts get colour 0, and a caller that wants another sets it afterwards.
void ParallelLineParts(TTeskSYU* syu, const TTeskHEI_BLOCK* block, double sta1, double sta2, double shift,
                       TBrelPtrList& lineList) {
    if (!syu || syu->nn <= 0 || !syu->data)
        return;
    int32_t count = 0;
    TOrvLine2R* pieces = nullptr;
    EnumOrvline2rEx(true, syu, block, sta1, sta2, shift, count, pieces);
    int32_t index = 0;
    for (int32_t i = 0; i < count && pieces; ++i) {
        TPolyLine* poly = nullptr;
        // Step 0.5, coarser for pieces of more than a million steps.
        const double span = std::fabs(double(pieces[i].dSta2) - double(pieces[i].dSta1));
        if (!std::isfinite(span))
            continue;
        OrvLineToPolyLine(2, pieces[i], std::max(0.5, span / 1e6), poly);
        if (!poly)
            continue;
        for (int32_t k = 0; k + 1 < poly->nN; ++k)
            AddLine(lineList, index++, poly->lpPoint[k].dX, poly->lpPoint[k].dY, poly->lpPoint[k + 1].dX,
                    poly->lpPoint[k + 1].dY, 0);
        // The points are an allocation of their own and are released first, while poly can still
        // be read.
        FreeOrvMem(poly->lpPoint);
        FreeOrvMem(poly);
    }
    FreeOrvMem(pieces);
}

} // namespace kel

using namespace kel;

// True means that the figure, its style and its route were found, not that parts were appended:
// kind 0 with equal stations adds nothing. New parts go behind what the lists already hold.
bool kel::ParaDimPlotParts(TPlotCtl* plot, THeader* header, int32_t scale, TBrelPtrList* lineList,
                           TBrelPtrList* textList, std::vector<TParaDimHead>* heads) {
    if (!lineList || !textList)
        return false;
    TFlagContext c;
    c.heads = heads;
    TSetRoute* route = FlagRoute(plot, header, c.rec, c.style);
    if (!route)
        return false;
    try {
        c.syu = route->Syu;
        c.f = ParaDimFixed(*c.rec);
        c.s = scale / 1000.0;
        const TParaDimFixed& f = c.f;
        TParaDimGeometry g;
        if (!GetParaDimGeometry(plot, header, g))
            return false;
        c.side = g.Side;
        c.base = g.Base;
        const double e1 = g.Edge1, e2 = g.Edge2;
        // The supplement raises the road edge to the base offset, so both station lines end level:
        // base 5 and edge 3.5 give 1.5. It is 0 when the two are equally large within the
        // tolerance.
        const double x1 = CompareValueTol(std::fabs(e1), std::fabs(c.base), -1) == 0 ? 0 : c.base - e1;
        const double x2 = CompareValueTol(std::fabs(e2), std::fabs(c.base), -1) == 0 ? 0 : c.base - e2;
        // Kind 0 has the dimension line, kind 1 the station lines and kind 2 both. A dimension
        // between equal stations has no length to draw.
        if (std::fabs(f.dSta2 - f.dSta1) >= 1e-8 && (f.nKind == 0 || f.nKind == 2))
            DimensionLine(c, *lineList, *textList);
        if (f.nKind == 1 || f.nKind == 2) {
            const int32_t* ext = ExtParam(*c.rec);
            // Bits 1 and 2 of nOutFlg switch the first and second station line separately; 3 shows
            // both.
            if (f.nOutFlg & 1)
                StationLine(c, 0, f.dSta1, e1, x1, f.dBlank1, c.rec->lpStr[2], StStaRev(*c.rec), ext[4],
                            *lineList, *textList);
            if (f.nOutFlg & 2)
                StationLine(c, 1, f.dSta2, e2, x2, f.dBlank2, c.rec->lpStr[3], EdStaRev(*c.rec), ext[6],
                            *lineList, *textList);
        }
    } catch (...) {
    }
    return true;
}

// The road's extreme offsets are taken at four stations: stSta and edSta settle the base, dSta1
// and dSta2 the edges where the station lines start. out is written only once the route is known,
// so a false return leaves it untouched.
bool kel::GetParaDimGeometry(TPlotCtl* plot, THeader* header, TParaDimGeometry& out) {
    const TBrelParaDim* rec = nullptr;
    const TSetHata* style = nullptr;
    TSetRoute* route = FlagRoute(plot, header, rec, style);
    if (!route)
        return false;
    const TParaDimFixed f = ParaDimFixed(*rec);
    // A negative nOfkNo or a zero nHeiFLg passes null for that input, so the query runs without
    // it.
    TTeskOFK_BLOCK* ofk = f.nOfkNo >= 0 ? GetRouteOfkBlock(route, f.nOfkNo) : nullptr;
    const TTeskHEI* hei = f.nHeiFLg != 0 ? route->Hei : nullptr;
    double mx[4] = {}, mn[4] = {};
    const double stations[4] = {f.stSta, f.edSta, f.dSta1, f.dSta2};
    for (int i = 0; i < 4; ++i)
        GetHeiMinMaxAtSta(route->Syu, ofk, hei, stations[i], mx[i], mn[i]);
    out.Style = style;
    out.Syu = route->Syu;
    // The base is the outermost of the two offsets: 4 and 5.5 on the positive side give 5.5, -4
    // and -6 on the negative side give -6.
    if (f.nHataMode != 0) {
        out.Side = 1;
        out.Base = CompareValueTol(mx[1], mx[0], -1) > 0 ? mx[1] : mx[0];
        out.Edge1 = mx[2];
        out.Edge2 = mx[3];
    } else {
        out.Side = -1;
        out.Base = CompareValueTol(mn[1], mn[0], -1) < 0 ? mn[1] : mn[0];
        out.Edge1 = mn[2];
        out.Edge2 = mn[3];
    }
    return true;
}

// Passing no heads list makes both arrow ends come out as wing lines.
bool brelGetShape_ParaDim(TPlotCtl* plot, THeader* header, int32_t scale, TBrelPtrList* lineList,
                          TBrelPtrList* textList) {
    return kel::CBoundary(false,
                          [&] { return ParaDimPlotParts(plot, header, scale, lineList, textList, nullptr); });
}

// textIndex is the number stored in the text parts: 0 for both station texts, 1 and 2 for the
// dimension line's texts. Another index or a null record gives 0.
int32_t brelGetParaDimColor(int32_t textIndex, const TBrelParaDim* record) {
    return kel::CBoundary(0, [&]() -> int32_t {
        if (!record)
            return 0;
        const TParaDimFixed f = ParaDimFixed(*record);
        switch (textIndex) {
        case 0:
            return f.nTextColor3;
        case 1:
            return f.nTextColor;
        case 2:
            return f.nTextColor2;
        default:
            return 0;
        }
    });
}

// out receives the input point first, so a figure without a usable route gives the point back
// unrotated.
TPointX* brelParaDimAngle(TPointX* out, TPlotCtl* plot, THeader* header, const TPointX* point, double angle) {
    return kel::CBoundary<TPointX*>(out, [&]() -> TPointX* {
        if (!out || !point)
            return out;
        *out = *point;
        double fx = 0, fy = 0, dir = 0;
        if (!FlagAxis(plot, header, *point, fx, fy, dir))
            return out;
        // A point without a height (NaN) is rotated as if it lay at 0. The foot is subtracted and
        // added back because Rotate turns about an axis through the origin.
        const double z = std::isnan(point->dZ) ? 0 : point->dZ;
        const TPointX r =
            Rotate(TPointX(point->dX - fx, point->dY - fy, z), std::cos(dir), std::sin(dir), angle);
        *out = TPointX(r.dX + fx, r.dY + fy, r.dZ);
        return out;
    });
}

// The axis is found from point, not from the system's own insertion point, so systems given the
// same point turn about the same line. The three axes are directions and turn as they are; the
// insertion point is a position and needs the foot taken off first.
void brelParaDimAngleUCS(TPlotCtl* plot, THeader* header, const TPointX* point, double angle, TBrelUCS* ucs) {
    kel::CBoundaryVoid([&] {
        if (!point || !ucs)
            return;
        double fx = 0, fy = 0, dir = 0;
        if (!FlagAxis(plot, header, *point, fx, fy, dir))
            return;
        const double ux = std::cos(dir), uy = std::sin(dir);
        ucs->SetXAxis(Rotate(ucs->XAxis(), ux, uy, angle));
        ucs->SetYAxis(Rotate(ucs->YAxis(), ux, uy, angle));
        ucs->SetZAxis(Rotate(ucs->ZAxis(), ux, uy, angle));
        const TPointX p = ucs->InsPnt();
        const TPointX r = Rotate(TPointX(p.dX - fx, p.dY - fy, std::isnan(p.dZ) ? 0 : p.dZ), ux, uy, angle);
        ucs->SetInsPnt(TPointX(r.dX + fx, r.dY + fy, r.dZ));
    });
}
