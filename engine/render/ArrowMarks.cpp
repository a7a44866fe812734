/*
 * Turns one arrow state into line segments appended to the caller's list. The wing flag is
 * resolved into two candidate wings, each a segment from a to b: a nonzero opening angle runs both
 * from the tip, a zero angle gives two parallel strokes beside it. The optional mirroring moves
 * these end points, so it has to come before the output, where the wings are joined, kept separate
 * or closed.
 */
#include "engine/render/ArrowMarks.h"

#include "core/values/ToleranceMath.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

constexpr double kDeg = kPI / 180.0;

TPointX Along(double x, double y, double dir, double sta, double ofs) {
    double px, py;
    StaOffsetToXY(x, y, dir, sta, ofs, px, py);
    return {px, py, 0};
}

TLine MakeLine(const TPointX& a, const TPointX& b) {
    TLine l;
    l.dX1 = a.dX;
    l.dY1 = a.dY;
    l.dX2 = b.dX;
    l.dY2 = b.dY;
    return l;
}

} // namespace

void MakeArrowLines(double scale, double x, double y, double angle, double angle2, bool atEnd,
                    const TBrelArrowState& arrow, bool separate, bool withBase, TBrelLineDynArray& lines) {
    const uint8_t wing = arrow.lFlg;
    if (wing == awNone)
        return;
    // The end points below swap with atEnd too, so awLTop keeps to one side of angle at either
    // end, while awTop changes sides.
    const bool first =
        wing == awBoth || wing == awTop || (wing == awLTop && !atEnd) || (wing == awLBottom && atEnd);
    const bool second =
        wing == awBoth || wing == awBottom || (wing == awLTop && atEnd) || (wing == awLBottom && !atEnd);
    const TPointX tip(x, y, 0);
    const double fdAngle = arrow.FdAngle, fdWidth = arrow.FdWidth, fdDist = arrow.FdDist;
    // Each wing is a line from a to b; b is the wing end joined by the close.
    TPointX a1, b1, a2, b2;
    if (fdAngle != 0) {
        const double h = fdAngle / 2 * kDeg;
        // Dividing by cos(h) makes the wing reach back FdWidth * scale along the line: FdAngle 60,
        // FdWidth 2 and scale 0.5 give a slant of 1 / cos 30° = 1.155.
        const double w = fdWidth * scale / std::cos(h);
        const TPointX plus = Along(x, y, angle + h, -w, 0), minus = Along(x, y, angle - h, -w, 0);
        a1 = a2 = tip;
        b1 = atEnd ? plus : minus;
        b2 = atEnd ? minus : plus;
    } else {
        const double d = fdDist * scale;
        const TPointX basePlus = Along(x, y, angle + angle2, 0, d),
                      baseMinus = Along(x, y, angle + angle2, 0, -d);
        const TPointX backPlus = Along(basePlus.dX, basePlus.dY, angle, -fdWidth * scale, 0);
        const TPointX backMinus = Along(baseMinus.dX, baseMinus.dY, angle, -fdWidth * scale, 0);
        a1 = atEnd ? baseMinus : basePlus;
        b1 = atEnd ? backMinus : backPlus;
        a2 = atEnd ? basePlus : baseMinus;
        b2 = atEnd ? backPlus : backMinus;
    }
    const double sn = std::sin(angle), cs = std::cos(angle);
    if (withBase) {
        // Mirror every point across the perpendicular through the tip.
        double m = 0;
        // Both wings count towards m, drawn or not, so a single-wing head gets the same stem.
        for (TPointX* p : {&a1, &b1, &a2, &b2}) {
            double sta, ofs;
            ToLocalXY(x, y, sn, cs, p->dX, p->dY, sta, ofs);
            MovePointSC(x, y, sn, cs, -sta, ofs, p->dX, p->dY);
            m = std::max(m, std::fabs(sta));
        }
        lines.push_back(MakeLine(tip, Along(x, y, angle, 2 * m, 0)));
    }
    const bool close = arrow.nPtn == apClose && first && second;
    // Joined wings run b1, tip, b2, and the close leads back to b1. Strokes start at their base
    // points, so separate makes no difference to them.
    if (!separate && fdAngle != 0) {
        if (first)
            lines.push_back(MakeLine(b1, tip));
        if (second)
            lines.push_back(MakeLine(tip, b2));
    } else {
        if (first)
            lines.push_back(MakeLine(a1, b1));
        if (second)
            lines.push_back(MakeLine(a2, b2));
    }
    if (close)
        lines.push_back(MakeLine(b2, b1));
}

} // namespace kel
