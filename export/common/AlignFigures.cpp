/*
 * Turns the composed figures of a road plot (route lines, offset lines, route dimensions, parallel
 * dimensions and section marks) into plain lines, arcs, circles, polylines and texts.
 * WriteComposedFigure picks the routine by header type. That routine computes points from the
 * alignment data and wraps each primitive in a temporary header for the matching callback in
 * WriteProcs(). Alignment curves go through WritePieces, which both WriteRouteLine and
 * WriteRouteOffsetLine end in. Parallel dimensions and section marks gather their inputs in a job
 * struct first and then share the helpers for points, text and arrow heads. Missing routes, tables
 * or coordinates lead to an early return with nothing more drawn for that part.
 */
#include "export/common/AlignFigures.h"

#include "alignment/Sorvan.h"
#include "core/records/TeskHei.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"
#include "core/values/StaText.h"
#include "core/values/ToleranceMath.h"
#include "engine/dov/DovRoute.h"
#include "engine/dov/ParaDimRecord.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/DrawingUtils.h"
#include "engine/render/SectionMark.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/OfkHeiList.h"
#include "export/axis/AxisExports.h"
#include "export/axis/FigureGeometry.h"
#include "export/options/OutSwitches.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kel {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A writer that has not been set is skipped, so a figure simply loses that kind of primitive.
void Call(const TWriteProc& proc, const TOutParamRec& Param, THeader* h) {
    if (proc)
        proc(Param, h);
}

// Layer, colour, attribute and parent are inherited from the base header. The sub-header link is
// cleared so that the primitive does not carry the children of the composed figure. The data
// pointer is mostly to a local of the caller, so the header is good only for the duration of the
// callback.
THeader Temp(const THeader& base, uint32_t type, void* data) {
    THeader h = base;
    h.nType = type;
    h.lpData = data;
    h.lpSubHeader = nullptr;
    return h;
}

TSetRoute* RouteOf(TPlotCtl* P, int32_t no) {
    return P ? P->FindRouteInfo(no) : nullptr;
}

int32_t AxisMode(const TDxfOutInfo* F) {
    return F ? F->bSurvey : 0;
}

// Bit 0 of ArcFlg switches arcs off. Without field settings arcs are kept.
bool ArcsKept(const TDxfOutInfo* F) {
    return !F || (F->ArcFlg & 1) == 0;
}

// The pieces of the alignment between two stations as arcs and polylines.
void WritePieces(const TOutParamRec& Param, const THeader& base, TTeskSYU* Syu, const TTeskHEI_BLOCK* Block,
                 double S1, double S2, double AddOffset, bool skipShortArcs) {
    // The alignment is first cut into curve elements, then dovDivSyuline turns these into records
    // that hold either an arc or a polyline.
    int32_t count = 0;
    TOrvLine2R* lines = nullptr;
    ::dovEnumOrvline2r(Syu, Block, S1, S2, AddOffset, &count, &lines);
    int32_t n = 0;
    TPolyRec* recs = nullptr;
    // The members are references, so the guard sees the values that dovDivSyuline stores after the
    // guard was made. Copies would still hold a null list and a zero count, and the records would
    // leak. It also covers the early return below.
    struct TRelease {
        TOrvLine2R*& l;
        int32_t& n;
        TPolyRec*& r;
        ~TRelease() {
            if (l)
                dovFreeMem(l);
            if (r)
                ::dovFreePolyRec(n, &r);
        }
    } release{lines, n, recs};
    if (count <= 0 || !lines)
        return;
    ::dovDivSyuline(AxisMode(Param.FieldAlign), ArcsKept(Param.FieldAlign) ? 1 : 0, count, lines, &n, &recs);
    for (int32_t i = 0; i < n && recs; ++i) {
        TPolyRec& r = recs[i];
        // A nonzero nType marks an arc record, zero a polyline. Records without their pointer are
        // passed over.
        if (r.nType != 0) {
            // Route lines drop arcs shorter than 1e-5, while offset lines keep them, because arrow
            // strokes and dimension lines ask for skipShortArcs = false.
            if (!r.Arc || (skipShortArcs && ArcLength(*r.Arc) < 1e-5))
                continue;
            THeader h = Temp(base, BREL_CIRCLE, r.Arc);
            Call(WriteProcs().WriteArcProc, Param, &h);
        } else if (r.Poly) {
            THeader h = Temp(base, BREL_POLYLINE, r.Poly);
            Call(WriteProcs().WritePolylineProc, Param, &h);
        }
    }
}

// Both given, as many items, every item within 1e-8.
bool SameHeiBlock(const TTeskHEI_BLOCK* a, const TTeskHEI_BLOCK* b) {
    // Only the items are compared, not the Ssta and Esta of the blocks. Two blocks with no items
    // count as the same.
    if (!a || !b || a->NN != b->NN)
        return false;
    for (int32_t i = 0; i < a->NN; ++i) {
        const TTeskHEI_DATA& p = a->DATA[i];
        const TTeskHEI_DATA& q = b->DATA[i];
        if (std::fabs(p.lsta1 - q.lsta1) >= 1e-8 || std::fabs(p.lsta2 - q.lsta2) >= 1e-8 ||
            std::fabs(p.d1 - q.d1) >= 1e-8 || std::fabs(p.d2 - q.d2) >= 1e-8)
            return false;
    }
    return true;
}

// The first and last main-point stations.
bool AlignmentRange(const TTeskSYU* Syu, double& first, double& last) {
    // On false the two outputs are left unset, so callers must return before they use them. The
    // result is a true range only if the main points are stored by ascending station.
    if (!Syu || Syu->nn <= 0 || !Syu->data)
        return false;
    first = Syu->data[0].sta;
    last = Syu->data[Syu->nn - 1].sta;
    return true;
}

void RouteDimText(const TOutParamRec& Param, const THeader& base, const TRouteDim& rd, bool upper, double x,
                  double y, const char* text) {
    if (!text || !text[0])
        return;
    const TPlotCtl* P = Param.lpPlot;
    // The text style also selects the height. A style outside the table or without an entry gives
    // height 0 and the text is still written.
    const int32_t style = rd.nAttr2[0];
    const TSetText* t = style >= 0 && style < kStyleCount ? P->lpText[style] : nullptr;
    const double fh = t ? t->fHeight : 0;
    AnsiString first, rest;
    SplitFirstLine(AnsiString(std::string(text)), first, rest);
    // With ssFlg set the text is turned by half a turn, and the base codes change from 30 and 32
    // to 10 and 12 to match the reversed direction.
    const int32_t side = rd.ssFlg != 0 ? 1 : 0;
    const int32_t nBase = side ? (upper ? 10 : 12) : (upper ? 30 : 32);
    auto put = [&](const std::string& s, double mvY) {
        if (s.empty())
            return;
        // The text record points into this copy, so the copy has to live until the callback
        // returns.
        std::string buf = s;
        TText tx{};
        tx.nBase = nBase;
        tx.dX = x;
        tx.dY = y;
        tx.dS = rd.dAngle + kPi * side;
        tx.dMvY = mvY;
        tx.dHeight = fh;
        tx.lpStr = buf.data();
        tx.nLen[0] = int16_t(buf.size());
        THeader h = Temp(base, BREL_TEXT, &tx);
        h.nAttr = int16_t(style);
        h.nColor = rd.nAttr2[1];
        Call(WriteProcs().WriteTextProc, Param, &h);
    };
    // The first line sits next to the dimension line and the rest one text height further out.
    // With a height of 3 the upper text lies at 0.5 and 4, the lower one at -0.5 and -4.
    put(first.bytes(), upper ? 0.5 : -0.5);
    put(rest.bytes(), upper ? fh + 1 : -1 - fh);
}

// ---- shared by the parallel dimension and the section mark

struct TPt {
    double x = 0, y = 0;
};

// The point from Q at a along and c across with direction d (across to the
// left in mathematical axes).
TPt From(const TPt& q, double d, double a, double c) {
    TPt p;
    nubXY2Gbld(2, q.x, q.y, d, a, c, &p.x, &p.y);
    return p;
}

// The distance that nubDirectiond also returns is dropped.
double DirOf(const TPt& a, const TPt& b) {
    double d = 0, l = 0;
    nubDirectiond(2, a.x, a.y, b.x, b.y, &d, &l);
    return d;
}

double ViewAngle(const TOutParamRec& Param) {
    return Param.lpView ? Param.lpView->dAngle : 0;
}

TBlock* BlockOf(const THeader& h) {
    return static_cast<TBlock*>(h.lpParent);
}

void PutLine(const TOutParamRec& Param, const THeader& base, int32_t attr, int32_t color, const TPt& a,
             const TPt& b) {
    TLine ln{a.x, a.y, 0, b.x, b.y, 0};
    THeader h = Temp(base, BREL_LINE, &ln);
    h.nAttr = int16_t(attr);
    h.nColor = color;
    Call(WriteProcs().WriteLineProc, Param, &h);
}

void PutText(const TOutParamRec& Param, const THeader& base, int32_t style, int32_t color, const TPt& at,
             double angle, int32_t nBase, double mvY, double height, const std::string& text) {
    if (text.empty())
        return;
    std::string buf = text;
    TText tx{};
    tx.nBase = nBase;
    tx.dX = at.x;
    tx.dY = at.y;
    tx.dS = angle;
    tx.dMvY = mvY;
    tx.dHeight = height;
    tx.lpStr = buf.data();
    // The length field has 16 bits, so a longer text is reported as 32767 bytes instead of
    // wrapping to a negative length.
    tx.nLen[0] = int16_t(std::min<size_t>(buf.size(), 0x7FFF));
    THeader h = Temp(base, BREL_TEXT, &tx);
    h.nAttr = int16_t(style);
    h.nColor = color;
    Call(WriteProcs().WriteTextProc, Param, &h);
}

TSetArrow ArrowStyle(const TBrelArrowState& a) {
    TSetArrow s{};
    s.Arrow = a;
    return s;
}

// Which strokes of a head without opening angle are drawn at an end: the
// first (wing A) and the second (wing B).
void StrokeWings(uint8_t wing, int32_t side, bool& a, bool& b) {
    // kAwLTop and kAwLBottom swap wings between the two ends. For kAwLTop, wing A is drawn at the
    // start (side 0) and wing B at the end (side 1); kAwLBottom gives the reverse.
    a = wing == kAwBoth || wing == kAwTop || (wing == kAwLTop && side == 0) ||
        (wing == kAwLBottom && side == 1);
    b = wing == kAwBoth || wing == kAwBottom || (wing == kAwLBottom && side == 0) ||
        (wing == kAwLTop && side == 1);
}

// An angle of a whole turn (within the default tolerance) counts as 0.
double Turn0(double a) {
    // Without this, a direction a hair below a full turn and one at 0 would compare as different
    // although they point the same way.
    const double n = NormalizeRad(a);
    return CompareValueTol(n, 2 * kPi, -1) >= 0 ? 0.0 : n;
}

std::string TextOf(const char* s) {
    return s ? std::string(s) : std::string();
}

// ---- parallel dimension

struct TParaDimJob {
    // The job only refers to the caller's header, record and table, so it must not outlive
    // WriteParaDim. The fixed fields are a copy.
    const TOutParamRec& Param;
    const THeader& head;
    const TBrelParaDim& rec;
    TParaDimFixed f;
    const TSetHata& table;
    TTeskSYU* syu;
    double k;
    double g; // +1 on the side of the side flag, else -1
};

// The direction of the alignment at the table's fixed station.
bool FixedStationDir(const TParaDimJob& J, double& dir) {
    // On failure dir keeps its old value. Callers rely on this or skip the text.
    TTeskXYD x{};
    if (sorvan::SyuXYD1(J.syu, nullptr, J.table.dBaseSta, &x) != 0)
        return false;
    dir = x.sc;
    return true;
}

void WriteParaDimLine(const TParaDimJob& J, double o) {
    const TParaDimFixed& f = J.f;
    // The offset of the dimension line from the alignment: table distance for the level, scaled,
    // signed by side, plus the road's own offset o. With dLen1 10, dLen2 8, level 3, k 0.5, g -1
    // and o -4 this is (10 + 16) * 0.5 * -1 - 4 = -17.
    const double D = (J.table.dLen1 + J.table.dLen2 * (f.nLevel - 1)) * J.k * J.g + o;
    double first, last;
    if (!AlignmentRange(J.syu, first, last))
        return;
    // The two stations may come in either order. On an alignment from 100 to 500, stations 700 and
    // 50 become 100 and 500, while 50 and 80 both become 100 and are dropped below.
    const double A1 = std::clamp(std::min(f.dSta1, f.dSta2), first, last);
    const double A2 = std::clamp(std::max(f.dSta1, f.dSta2), first, last);
    // Both stations beyond the same end leave no span (an offset line of
    // equal stations would be the whole alignment).
    if (!(A2 - A1 >= 1e-8))
        return;
    // Builds a block with one item of constant offset d over the whole span. The block points at
    // the caller's item, so that item has to stay alive as long as the block is used.
    auto block = [&](TTeskHEI_DATA& item, double d) {
        item = TTeskHEI_DATA{};
        item.lsta1 = A1;
        item.lsta2 = A2;
        item.d1 = item.d2 = d;
        TTeskHEI_BLOCK b{};
        b.Ssta = A1;
        b.Esta = A2;
        b.NN = 1;
        b.DATA = &item;
        return b;
    };
    TTeskHEI_DATA item;
    TTeskHEI_BLOCK blk = block(item, D);
    TBlock* owner = BlockOf(J.head);
    for (int32_t end = 0; end < 2; ++end) {
        const TBrelArrowState& a = J.rec.Arrow[end];
        const double sta = end == 0 ? A1 : A2;
        // A head with an opening angle is a normal arrow head. Without one, the head is made of
        // strokes that run parallel to the dimension line and so follow its curve.
        if (a.FdAngle != 0) {
            TTeskXYD x{};
            if (sorvan::SyuXYD1(J.syu, &blk, sta, &x) != 0)
                continue;
            const TSetArrow style = ArrowStyle(a);
            // The direction at the start is turned by half a turn so that both heads point
            // outwards from the span.
            WriteArrowHead(J.Param, owner, J.head.nLayer, f.nLineNo, f.nColor, x.xx, x.yy,
                           end == 0 ? x.ss + kPi : x.ss, 0, end, false, &style);
            continue;
        }
        const double w = a.FdWidth * J.k;
        // A zero width must stop here: the two stroke stations would be equal, and
        // WriteRouteOffsetLine takes equal stations as the whole alignment.
        if (!(w > 1e-8))
            continue;
        const double m = a.FdDist * J.k * J.g;
        bool wa = false, wb = false;
        StrokeWings(a.lFlg, end, wa, wb);
        // The stroke starts at the end of the span and runs inwards by w. For a span from 100 to
        // 200 and w = 3 the strokes cover 100 to 103 and 197 to 200.
        const double s1 = end == 0 ? A1 : A2 - w, s2 = end == 0 ? A1 + w : A2;
        for (int32_t wing = 0; wing < 2; ++wing) {
            if (!(wing == 0 ? wa : wb))
                continue;
            TTeskHEI_DATA si;
            // Wing A lies at D + m and wing B at D - m. Since m carries the side sign, wing A is
            // always the one away from the alignment when FdDist is positive.
            TTeskHEI_BLOCK stroke = block(si, wing == 0 ? D + m : D - m);
            WriteRouteOffsetLine(J.Param, owner, J.head.nLayer, f.nLineNo, f.nColor, J.syu, &stroke, s1, s2);
        }
    }
    WriteRouteOffsetLine(J.Param, owner, J.head.nLayer, f.nLineNo, f.nColor, J.syu, &blk, A1, A2);
    // Text positions are shares of the length of the offset line, not of the stations, because in
    // a curve the two differ.
    double L1 = 0, L2 = 0;
    if (sorvan::KfkHeiAt(J.syu, &blk, A1, &L1) != 0 || sorvan::KfkHeiAt(J.syu, &blk, A2, &L2) != 0)
        return;
    const int32_t* ext = ExtParam(J.rec);
    for (int32_t k = 0; k < 2; ++k) {
        const std::string text = TextOf(J.rec.lpStr[k]);
        if (text.empty())
            continue;
        double t = 0;
        // The share is in ten-thousandths. With 5000 and lengths 20 and 60 the text goes to length
        // 40, which is converted back to a station on the same offset line.
        if (orvKfkSyu(J.syu, &blk, L1 + (L2 - L1) * ext[2 * k] / 10000.0, &t) != 0)
            continue;
        TTeskXYD x{};
        if (sorvan::SyuXYD1(J.syu, &blk, t, &x) != 0)
            continue;
        double r = x.ss;
        // In virtual mode the direction at the table's fixed station decides about turning, so the
        // texts along a winding route turn the same way. The text angle itself still follows the
        // local direction.
        if (J.table.nVirtualMode != 0 && !FixedStationDir(J, r))
            continue;
        const double R = Turn0(r + ViewAngle(J.Param));
        int32_t m = J.table.nTextMode;
        // The record's reverse flag swaps mode 0 with 1 and mode 2 with 3. Other modes stay as
        // they are.
        if (ParaRev(J.rec) && m >= 0 && m <= 3)
            m ^= 1;
        // Mode 0 turns text whose viewed direction is in the upper half turn, mode 1 turns the
        // opposite cases, mode 2 never turns and any other mode always does.
        const bool turned = m == 0 ? R >= kPi : m == 1 ? R < kPi : m != 2;
        const double angle = NormalizeRad(turned ? x.ss - kPi : x.ss);
        // The across distance is given in hundredths: 250 means 2.5 before scaling. It is measured
        // from the unturned direction, so it changes sign with a turned text to stay on the same
        // side as seen from the text.
        double across = ext[2 * k + 1] / 100.0 * J.k;
        if (turned)
            across = -across;
        const TPt at = From({x.xx, x.yy}, x.ss, 0, across);
        // The two texts use separate styles, colours and heights, with base codes 20 and 22 and
        // opposite gaps, so they take opposite sides of the line.
        if (k == 0)
            PutText(J.Param, J.head, f.nTextNo, f.nTextColor, at, angle, 20, 0.5, f.dHeight1, text);
        else
            PutText(J.Param, J.head, f.nTextNo2, f.nTextColor2, at, angle, 22, -0.5, f.dHeight2, text);
    }
}

void WriteParaDimLeader(const TParaDimJob& J, int32_t end, double s, double o, double e) {
    const TParaDimFixed& f = J.f;
    TTeskXYD x{};
    if (sorvan::SyuXYD1(J.syu, nullptr, s, &x) != 0)
        return;
    const TPt c{x.xc, x.yc};
    // The leader reaches 0.5 scaled units past the dimension line. Here o is the road offset at
    // this leader's own station, and e adds the difference to the common offset that the line was
    // drawn with, so both leaders end level.
    const double l = (J.table.dLen1 + J.table.dLen2 * (f.nLevel - 1) + 0.5) * J.k * J.g + o + e;
    // The near end starts from the local road offset without e, so it keeps its blank from the
    // road edge at this station.
    const double h = (end == 0 ? f.dBlank1 : f.dBlank2) * J.k * J.g + o;
    const TPt outer = From(c, x.sc, 0, l), inner = From(c, x.sc, 0, h);
    PutLine(J.Param, J.head, f.nLineNo, f.nColor, outer, inner);
    // The direction is taken from the two points, so it stays right when the blank is larger than
    // the distance to the line and the leader points back.
    const double lead = DirOf(inner, outer);
    int32_t m = J.table.nStaMode;
    if ((end == 0 ? StStaRev(J.rec) : EdStaRev(J.rec)) && m >= 0 && m <= 3)
        m ^= 1;
    bool turned;
    // Modes 0 and 1 choose by readability in the view. With alignment direction 0, g = -1 and no
    // view angle, r starts at -90 degrees, which normalizes to 270, so it is turned to the
    // equivalent of 90. That equals refDir + 90, so turned is false; mode 1 adds half a turn and
    // gives true.
    if (m == 0 || m == 1) {
        double refDir = x.sc;
        const bool fixed = J.table.nVirtualMode != 0 && FixedStationDir(J, refDir);
        double r = fixed ? refDir + (J.g > 0 ? kPi / 2 : -kPi / 2) : lead;
        if (NormalizeRad(r + ViewAngle(J.Param)) >= kPi)
            r -= kPi;
        if (m == 1)
            r += kPi;
        turned = CompareValueTol(Turn0(r), Turn0(refDir + kPi / 2), -1) != 0;
    } else {
        turned = m != 2;
    }
    const double v = Turn0(turned ? x.sc - kPi / 2 : x.sc + kPi / 2);
    // The text runs either with the leader or against it. In the second case the distance is
    // negated and the base code changes, so the position is still measured from the near end
    // towards the far end.
    const bool along = CompareValueTol(v, Turn0(lead), -1) == 0;
    const double len = std::hypot(outer.x - inner.x, outer.y - inner.y);
    // The position on the leader is in ten-thousandths of its length: 2500 on a leader of 12 gives
    // 3 from the near end. Indices 4 and 6 belong to the start and end leader.
    const double dist = len * ExtParam(J.rec)[end == 0 ? 4 : 6] / 10000.0;
    const TPt at = From(inner, v, along ? dist : -dist, 0);
    PutText(J.Param, J.head, f.nTextNo3, f.nTextColor3, at, v, along ? 10 : 30, 0.5, f.dHeightSta,
            TextOf(J.rec.lpStr[end == 0 ? 2 : 3]));
}

// ---- section mark

// Alignment and angle of a section title along x (Flag: the right one).
void DanmenTextAngle(const TOutParamRec& Param, double x, bool flag, int32_t& nBase, double& angle) {
    const double va = ViewAngle(Param);
    const double b = NormalizeRad(x + va);
    // A title whose viewed direction is horizontal is set to a quarter turn in the view,
    // independent of x, by taking the view angle off again.
    if (std::fabs(std::sin(b)) < 1e-8) {
        nBase = std::cos(b) > 0 ? (flag ? 30 : 10) : (flag ? 12 : 32);
        x = kPi / 2 - va;
    } else if (std::sin(b) > 0) {
        nBase = flag ? 10 : 12;
    } else {
        nBase = flag ? 32 : 30;
        // A direction pointing down in the view is turned round: 270 degrees is shown as 90. The
        // base code changes too, so that the title stays at its place.
        x += kPi;
    }
    angle = NormalizeRad(x);
}

// Holds references to the caller's data, so it is valid only inside WriteDanmen. That function
// builds it after ReadSectionMark has succeeded, and the routines below use the route and the
// style without further checks.
struct TDanmenJob {
    const TOutParamRec& Param;
    const THeader& head;
    const TSectionMark& m;
    double k;
    double cssAngle; // the section's angle against the alignment
};

void WriteDanmenDim(const TDanmenJob& J, double d, const TPt& A, const TPt& B, double phi) {
    const TBrelDanmen& r = J.m.rec;
    // A nonzero mark type shows the width times 1000, so 3.5 is written as 3500.
    const double v = J.m.style->nMarkType != 0 ? d * 1000 : d;
    // As the plot labels it: the table's decimals, trailing zeros trimmed.
    const std::string text = FloatToStrDec(v, std::clamp(int(J.m.style->nKeta), 0, 10), true);
    // The printed text is read back, so a width that rounds to zero draws neither line nor text.
    // With two decimals 0.004 prints as zero and is skipped. A text that cannot be read leaves
    // back at 0 and is skipped too.
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    if (!(std::fabs(back) >= 1e-8))
        return;
    PutLine(J.Param, J.head, r.nLineAttr2, r.nLineColor2, A, B);
    const double p = DirOf(A, B);
    const TSetArrow style = ArrowStyle(r.Arrow[1]);
    const double across = -(kPi - J.cssAngle);
    // The heads are skewed by the section's angle, and the one at A points the opposite way from
    // the one at B.
    WriteArrowHead(J.Param, BlockOf(J.head), J.head.nLayer, r.nLineAttr2, r.nLineColor2, B.x, B.y, p, across,
                   0, false, &style);
    WriteArrowHead(J.Param, BlockOf(J.head), J.head.nLayer, r.nLineAttr2, r.nLineColor2, A.x, A.y, p + kPi,
                   across, 1, false, &style);
    double angle = p;
    // If the text would run in the upper half turn of the view, it is turned by half a turn.
    if (NormalizeRad(phi + ViewAngle(J.Param)) >= kPi)
        angle = NormalizeRad(phi - kPi);
    // Widths below 1 get base code 22 instead of 20. The test uses the width itself, not the value
    // multiplied for display.
    PutText(J.Param, J.head, r.nTextAttr2, r.nTextColor2, {(A.x + B.x) / 2, (A.y + B.y) / 2}, angle,
            std::fabs(d) >= 1 ? 20 : 22, 0, r.dHeightDan, text);
}

void WriteDanmenTitle(const TDanmenJob& J, const TPt& B0, double delta) {
    const TBrelDanmen& r = J.m.rec;
    // strnlen bounds the read to the field, since a name that fills it has no terminating zero.
    const std::string title(r.szName, strnlen(r.szName, sizeof r.szName));
    const double gap = r.dDSize * J.k;
    if (title.empty() || !(gap >= 1e-8))
        return;
    const TPlotCtl* P = J.Param.lpPlot;
    const TSetText* ts = r.nTextAttr2 >= 0 && r.nTextAttr2 < kStyleCount ? P->lpText[r.nTextAttr2] : nullptr;
    double e = TextStyleCharSize(ts, r.dHeightDan);
    // The character size is scaled like the rest of the figure, except when the field settings
    // have RevY set.
    if (!(J.Param.FieldAlign && J.Param.FieldAlign->RevY != 0))
        e *= J.k;
    int32_t narrow = 0, wide = 0, dbl = 0;
    CountTextChars(title.c_str(), narrow, wide, dbl);
    // The arm under the title is as long as the text plus a fifth of the gap, but never shorter
    // than the gap. With character size 2 and gap 5, three characters give 7, and one character
    // gives 3 and is raised to 5.
    const double w = std::max(e * (narrow + wide + dbl) + gap / 5, gap);
    const TSetArrow style = ArrowStyle(r.Arrow[0]);
    for (int32_t side = 0; side < 2; ++side) {
        const double sign = side == 0 ? -1 : 1;
        // Each mark starts 1.5 scaled units outside the road edge. It goes outwards by the gap,
        // then along delta by w, where the arrow head sits.
        const TPt p =
            From(B0, delta, 0, side == 0 ? J.m.list.dLeft - 1.5 * J.k : J.m.list.dRight + 1.5 * J.k);
        const TPt q1 = From(p, delta, 0, sign * gap), q2 = From(p, delta, w, sign * gap);
        PutLine(J.Param, J.head, r.nLineAttr, r.nLineColor, p, q1);
        PutLine(J.Param, J.head, r.nLineAttr, r.nLineColor, q1, q2);
        WriteArrowHead(J.Param, BlockOf(J.head), J.head.nLayer, r.nLineAttr, r.nLineColor, q2.x, q2.y,
                       DirOf(q1, q2), 0, 1, false, &style);
        int32_t nBase = 10;
        double angle = 0;
        DanmenTextAngle(J.Param, delta, side == 1, nBase, angle);
        PutText(J.Param, J.head, r.nTextAttr2, r.nTextColor2, From(p, delta, 0.1 * gap, sign * 0.9 * gap),
                angle, nBase, 0, r.dHeightDan, title);
    }
}

void WriteDanmenBody(const TDanmenJob& J) {
    const TBrelDanmen& r = J.m.rec;
    const TRouteWidthList& W = J.m.list;
    TTeskXYD x{};
    if (sorvan::SyuXYD1(J.m.route->Syu, nullptr, r.dSta, &x) != 0)
        return;
    // A reversed section looks against the alignment, so the across offsets below change sides
    // with it.
    const double delta = J.m.reversed ? x.sc + kPi : x.sc;
    const TPt B0 = From({x.xc, x.yc}, delta, 0, W.dShift);
    const double sigma = NormalizeRad(delta + J.cssAngle);
    // The title comes before the size check, so a mark with its dimensions switched off still gets
    // its title.
    WriteDanmenTitle(J, B0, delta);
    if (r.nSizeFlg != 0)
        return;
    const double a1 = J.m.style->dBlank * J.k, a2 = J.m.style->dLen1 * J.k, a3 = J.m.style->dLen2 * J.k;
    // With the total only, the row for the single widths is left out and the total line moves
    // inwards by a2.
    const double t = J.m.totalOnly ? 0 : a2;
    // Goes from the centre point across the road to an offset, then by the blank a1 along the
    // section direction. For a skewed section the dimension rows therefore shift sideways as well.
    auto foot = [&](double off) { return From(From(B0, delta, 0, off), sigma, a1, 0); };
    const TPt L1 = foot(W.dLeft), R1 = foot(W.dRight);
    const TPt L2 = From(L1, sigma, t + a3, 0), R2 = From(R1, sigma, t + a3, 0);
    // The extension lines run 0.5 scaled units past the total dimension line.
    const TPt L3 = From(L1, sigma, t + a3 + 0.5 * J.k, 0), R3 = From(R1, sigma, t + a3 + 0.5 * J.k, 0);
    PutLine(J.Param, J.head, r.nLineAttr2, r.nLineColor2, L1, L3);
    PutLine(J.Param, J.head, r.nLineAttr2, r.nLineColor2, R1, R3);
    WriteDanmenDim(J, std::fabs(W.dRight - W.dLeft), L2, R2, DirOf(L2, R2));
    if (J.m.totalOnly)
        return;
    double v = 0;
    // v sums the widths from the left edge. Widths 3.5, 3.5 and 1 put the dimensions at 0 to 3.5,
    // 3.5 to 7 and 7 to 8 from there. The loop is also bounded by the array size.
    for (int32_t i = 0; i < W.count && i < kRouteWidthMax; ++i) {
        const double wi = W.widths[i];
        const TPt a = From(foot(W.dLeft + v), sigma, t, 0), b = From(foot(W.dLeft + v + wi), sigma, t, 0);
        // The last width gets no tick at its right end.
        if (i + 1 < W.count)
            PutLine(J.Param, J.head, r.nLineAttr2, r.nLineColor2, b, From(b, sigma, 0.5 * J.k, 0));
        WriteDanmenDim(J, std::fabs(wi), a, b, DirOf(a, b));
        v += wi;
    }
}

} // namespace

void WriteParaDim(const TOutParamRec& Param, THeader* lpHead) {
    if (!lpHead || !lpHead->lpData || !Param.lpPlot)
        return;
    TPlotCtl* P = Param.lpPlot;
    const TBrelParaDim& rec = *static_cast<const TBrelParaDim*>(lpHead->lpData);
    const int32_t no = lpHead->nAttr;
    // The header's attribute is the index into the dimension tables. A missing or unusable table
    // ends the figure, since the line distances come from it.
    const TSetHata* table =
        no >= 0 && no < kStyleCount && IsTableRecord(P->lpHataInfo[no]) ? P->lpHataInfo[no] : nullptr;
    const TParaDimFixed f = ParaDimFixed(rec);
    TSetRoute* route = RouteOf(P, f.nKno);
    if (!table || !route || !route->Syu || route->Syu->nn <= 0 || !route->Syu->data)
        return;
    TParaDimJob J{Param,
                  *lpHead,
                  rec,
                  f,
                  *table,
                  route->Syu,
                  FieldFigureScale(Param.FieldAlign, BlockOf(*lpHead)),
                  f.nHataMode != 0 ? 1.0 : -1.0};
    TTeskOFK_BLOCK* ofk = f.nOfkNo >= 0 ? GetRouteOfkBlock(route, f.nOfkNo) : nullptr;
    const TTeskHEI* hei = f.nHeiFLg != 0 ? route->Hei : nullptr;
    // The offsets at the first two stations set the common offset of the line. Those at the last
    // two are the local offsets for the leaders.
    const double stations[4] = {f.stSta, f.edSta, f.dSta1, f.dSta2};
    double mx[4] = {}, mn[4] = {};
    for (int32_t i = 0; i < 4; ++i)
        GetOffsetRangeAt(J.syu, ofk, hei, stations[i], mx[i], mn[i]);
    double o, o3, o4;
    // On the flagged side the larger offset counts, on the other side the smaller one, so the line
    // clears the road at both reference stations. Offsets of 5 and 7 give 7; offsets of -5 and -7
    // give -7.
    if (f.nHataMode != 0) {
        o = MaxTol(mx[0], mx[1]);
        o3 = mx[2];
        o4 = mx[3];
    } else {
        o = MinTol(mn[0], mn[1]);
        o3 = mn[2];
        o4 = mn[3];
    }
    // The leaders add this to their local offset. With o = 7 and o3 = 5 it is 2, which brings the
    // far end of the leader to the level of the line.
    const double e3 = CompareValueTol(std::fabs(o3), std::fabs(o), -1) != 0 ? o - o3 : 0;
    const double e4 = CompareValueTol(std::fabs(o4), std::fabs(o), -1) != 0 ? o - o4 : 0;
    // Kind 0 draws the line, kind 1 the leaders and kind 2 both. Bits 0 and 1 of nOutFlg select
    // the start and the end leader.
    if (std::fabs(f.dSta2 - f.dSta1) >= 1e-8 && (f.nKind == 0 || f.nKind == 2))
        WriteParaDimLine(J, o);
    if (f.nKind == 1 || f.nKind == 2) {
        if (f.nOutFlg & 1)
            WriteParaDimLeader(J, 0, f.dSta1, o3, e3);
        if (f.nOutFlg & 2)
            WriteParaDimLeader(J, 1, f.dSta2, o4, e4);
    }
}

void WriteDanmen(const TOutParamRec& Param, THeader* lpHead) {
    if (!lpHead || !lpHead->lpData || !Param.lpPlot)
        return;
    TSectionMark m;
    if (!ReadSectionMark(Param.lpPlot, lpHead, m))
        return;
    // The scale depends on the field settings and the owning block, and is applied to the sizes on
    // paper, not to the road widths.
    TDanmenJob J{Param, *lpHead, m, FieldFigureScale(Param.FieldAlign, BlockOf(*lpHead)), m.rec.dCss};
    WriteDanmenBody(J);
}

// Measures counter-clockwise from dS1 to dS2. From 270 to 90 degrees with radius 10 the difference
// is -180, a full turn is added, and the length is 10 * pi. Equal angles count as a full circle.
double ArcLength(const TCircle& C) noexcept {
    const double s = NormalizeRad(C.dS1), e = NormalizeRad(C.dS2);
    double d = e - s;
    if (!(s < e))
        d += 2 * kPi;
    return d * std::fabs(C.dR);
}

void ClipStaRange(double S1, double S2, const TTeskHEI_BLOCK& Block, double& T1, double& T2) {
    // Compared at 1e-5 without touching the process's default tolerance.
    T1 = CompareValueTol(S1, Block.Ssta, 5) >= 0 ? S1 : Block.Ssta;
    // A range that misses the block comes back reversed: 10 to 50 against a block from 100 to 200
    // gives T1 = 100 and T2 = 50. A caller can detect this by T2 - T1 being negative.
    T2 = CompareValueTol(S2, Block.Esta, 5) <= 0 ? S2 : Block.Esta;
}

void WriteRouteLine(const TOutParamRec& Param, THeader* lpHead, TTeskSYU* Syu, const TTeskHEI_BLOCK* Block,
                    double S1, double S2, double AddOffset) {
    double first, last;
    if (!lpHead || !AlignmentRange(Syu, first, last))
        return;
    // Equal stations stand for the whole alignment. Other ranges are cut to its ends.
    if (S1 == S2) {
        S1 = first;
        S2 = last;
    } else {
        S1 = std::max(S1, first);
        S2 = std::min(S2, last);
    }
    TBrelRoute r;
    // lpData must point at a complete TBrelRoute. It is not tested for null here; WriteRoute does
    // that before it calls.
    std::memcpy(static_cast<void*>(&r), lpHead->lpData, sizeof r);
    // Without an offset block this is the centre line itself, which also gets its radius lines and
    // main-point circles.
    if (!Block || Block->NN < 1) {
        if (r.nColor[0] >= 0) {
            THeader base = *lpHead;
            base.nColor = r.nColor[0];
            base.nAttr = int16_t(r.nColor[1] & 0xFFFF);
            // nColor[2] holds the layer plus one: 5 means layer 4, and 0 or less keeps the
            // header's layer.
            if (r.nColor[2] > 0)
                base.nLayer = uint16_t(r.nColor[2] - 1);
            auto line = [&](double x1, double y1, double x2, double y2) {
                TLine ln{x1, y1, 0, x2, y2, 0};
                THeader h = Temp(base, BREL_LINE, &ln);
                Call(WriteProcs().WriteLineProc, Param, &h);
            };
            // An element runs from one main point to the next, so the last point starts none. The
            // break relies on ascending stations.
            for (int32_t i = 0; i + 1 < Syu->nn; ++i) {
                const TTeskSYU_DATA& d = Syu->data[i];
                if (S1 > Syu->data[i + 1].sta)
                    continue;
                if (S2 < d.sta)
                    break;
                // A radius of 0 at an end marks a straight end, which has no line to a centre. The
                // start and the end are tested separately because a transition curve can have a
                // radius at one end only.
                if (S1 <= d.sta && d.sr != 0)
                    line(d.x1, d.y1, d.xm1, d.ym1);
                if (S2 + 1 >= d.sta + d.len && d.er != 0)
                    line(d.x2, d.y2, d.xm2, d.ym2);
            }
        }
        for (int32_t i = 0; i < Syu->nn; ++i) {
            const TTeskSYU_DATA& d = Syu->data[i];
            // The end is compared with the default tolerance, so the main point at S2 keeps its
            // circle despite rounding.
            if (d.sta < S1 || CompareValueTol(d.sta, S2, -1) > 0)
                continue;
            TCircle c{};
            c.dX = d.x1;
            c.dY = d.y1;
            c.dR = r.dSize[0];
            c.nMode = 2 | (1 << 16);
            THeader h = Temp(*lpHead, BREL_ROUTE, &c);
            Call(WriteProcs().WriteCircleProc, Param, &h);
        }
    }
    WritePieces(Param, *lpHead, Syu, Block, S1, S2, AddOffset, true);
}

void WriteRouteOffsetLine(const TOutParamRec& Param, TBlock* Block, int32_t nLayer, int32_t nAttr,
                          int32_t nColor, TTeskSYU* Syu, const TTeskHEI_BLOCK* Hei, double S1, double S2) {
    double first, last;
    if (!AlignmentRange(Syu, first, last))
        return;
    // Follows the same range rule as WriteRouteLine: equal stations draw the whole alignment, so
    // callers with an empty span must not get here.
    if (S1 == S2) {
        S1 = first;
        S2 = last;
    } else {
        S1 = std::max(S1, first);
        S2 = std::min(S2, last);
    }
    // There is no source header for these lines, so one is built from zero with the given owner
    // and attributes.
    THeader base{};
    base.lpParent = Block;
    base.nLayer = uint16_t(nLayer);
    base.nAttr = int16_t(nAttr);
    base.nColor = nColor;
    base.bPlot = true;
    WritePieces(Param, base, Syu, Hei, S1, S2, 0, false);
}

void WriteRoute(const TOutParamRec& Param, THeader* lpHead) {
    if (!lpHead || !lpHead->lpData)
        return;
    TBrelRoute r;
    std::memcpy(static_cast<void*>(&r), lpHead->lpData, sizeof r);
    // The route number comes from the drawing data and is checked before the lookup.
    if (r.nKNo < 0 || r.nKNo >= kRouteCount)
        return;
    TSetRoute* route = RouteOf(Param.lpPlot, r.nKNo);
    if (!route || !route->Syu)
        return;
    TTeskSYU* syu = route->Syu;
    const double s1 = r.dSta1, s2 = r.dSta2;
    switch (r.nKind) {
    case 0:
        WriteRouteLine(Param, lpHead, syu, nullptr, s1, s2, r.dD);
        return;
    case 1:
        if (route->Hei && route->Hei->Block && r.nLNo >= 0 && r.nLNo < route->Hei->hnn)
            WriteRouteLine(Param, lpHead, syu, &route->Hei->Block[r.nLNo], s1, s2, r.dD);
        return;
    case 2: {
        // The line number must lie inside the route's list of blocks, otherwise nothing is drawn.
        if (!route->OFK || !route->OFK->BLOCK || r.nLNo < 0 || r.nLNo >= route->OFK->bnn)
            return;
        TTeskOFK_BLOCK* ofk = route->OFK->BLOCK + r.nLNo;
        for (int32_t e = 0; e < ofk->nn && ofk->AREA; ++e) {
            // The generated lines belong to this pass of the loop. The list of drawn blocks points
            // into them and is therefore made anew for each element.
            std::unique_ptr<THeiData> lines = MakeHeiDataFromOfk(syu, ofk, e);
            const TTeskHEI* hd = lines ? lines->Memory() : nullptr;
            if (!hd || !hd->Block)
                continue;
            std::vector<const TTeskHEI_BLOCK*> drawn;
            for (int32_t b = 0; b < hd->hnn; ++b) {
                const TTeskHEI_BLOCK& blk = hd->Block[b];
                double t1, t2;
                ClipStaRange(s1, s2, blk, t1, t2);
                if (b == 0) {
                    // The centre block only where it is shifted.
                    bool shifted = false;
                    for (int32_t i = 0; i < blk.NN && blk.DATA; ++i)
                        shifted =
                            shifted || std::fabs(blk.DATA[i].d1) >= 1e-8 || std::fabs(blk.DATA[i].d2) >= 1e-8;
                    if (shifted)
                        WriteRouteLine(Param, lpHead, syu, &blk, t1, t2, r.dD);
                    // The centre block is remembered even if it was not drawn, so a later block
                    // that coincides with it is not drawn either.
                    drawn.push_back(&blk);
                    continue;
                }
                bool same = false;
                for (const TTeskHEI_BLOCK* d : drawn)
                    same = same || SameHeiBlock(d, &blk);
                drawn.push_back(&blk);
                // A repeated block would put a second line on top of the first. An empty span is
                // dropped because equal stations would draw the whole alignment.
                if (same || !(t2 - t1 >= 1e-8))
                    continue;
                WriteRouteLine(Param, lpHead, syu, &blk, t1, t2, r.dD);
            }
        }
        return;
    }
    // These kinds are containers: their sub-headers are handed on one by one to the general header
    // writer.
    case 10:
    case 11:
    case 12:
        for (THeader* h = lpHead->lpSubHeader; h; h = h->lpNext)
            Call(WriteProcs().WriteHeaderProc, Param, h);
        return;
    default:
        // In these kinds the sub-headers are route dimensions, and those not marked for plotting
        // are left out.
        if ((r.nKind >= 20 && r.nKind <= 25) || (r.nKind >= 30 && r.nKind <= 35))
            for (THeader* h = lpHead->lpSubHeader; h; h = h->lpNext)
                if (h->bPlot)
                    WriteRouteDim(Param, h);
        return;
    }
}

void WriteRouteDim(const TOutParamRec& Param, THeader* lpHead) {
    if (!lpHead || !lpHead->lpData || !Param.lpPlot)
        return;
    TRouteDim rd;
    std::memcpy(static_cast<void*>(&rd), lpHead->lpData, sizeof rd);
    // Paper lengths are given for scale 1000, which is also used without a view. At scale 500 a
    // length of 20 becomes 10; dD is added unscaled.
    const double f = (Param.lpView ? Param.lpView->nScale : 1000) / 1000.0;
    const TRouteDim_RailRoadInfo& mk = rd.RRInfo;
    double ex, ey;
    nubXY2Gbld(0, rd.dX, rd.dY, rd.dAngle, rd.dLen * f + rd.dD, 0, &ex, &ey);
    auto line = [&](double x1, double y1, double x2, double y2) {
        TLine ln{x1, y1, 0, x2, y2, 0};
        THeader h = Temp(*lpHead, BREL_LINE, &ln);
        Call(WriteProcs().WriteLineProc, Param, &h);
    };
    // ArrMode 1 leaves only the railroad arrows: the dimension line here and the texts at the end
    // are both suppressed.
    if (mk.ArrMode != 1)
        line(rd.dX, rd.dY, ex, ey);
    if (mk.bRailroad != 0) {
        TSetArrow style{};
        style.Arrow.SetData(awTop, mk.FdArWidth, 2 * mk.FdArAngle, apNormal, 0);
        // The flags hold a count and a direction bit for each side: bits 4, 5 and 6 for side 0,
        // bits 0, 1 and 2 for side 1. The value 0x52 gives side 0 one head with its direction bit
        // set, and side 1 two heads with the bit clear.
        const uint8_t flags = mk.nArrowType;
        for (int side = 0; side < 2; ++side) {
            const bool bit = side == 0 ? (flags & 0x40) != 0 : (flags & 0x04) != 0;
            // The direction bit turns the arrow by half a turn. Swapping the wing along with it
            // keeps the half head on the same side of the dimension.
            style.Arrow.lFlg = side == 0 ? (bit ? kAwBottom : kAwTop) : (bit ? kAwTop : kAwBottom);
            const double theta = bit ? rd.dSc - kPi / 2 : rd.dSc + kPi / 2;
            const int count = side == 0 ? (flags >> 4) & 3 : flags & 3;
            auto head = [&](double x, double y) {
                WriteArrowHead(Param, lpHead->lpParent, lpHead->nLayer, lpHead->nAttr, lpHead->nColor, x, y,
                               theta, 0, 0, false, &style);
            };
            if (count >= 1)
                head(rd.dX, rd.dY);
            if (count == 2) {
                double x, y;
                // The negative distance places the second head behind the first, against the
                // arrow's direction. The leader below is laid out the same way.
                nubXY2Gbld(0, rd.dX, rd.dY, theta, -mk.FdArInterval * f, 0, &x, &y);
                head(x, y);
            }
            if (count != 0) {
                double x, y;
                nubXY2Gbld(0, rd.dX, rd.dY, theta, -mk.FdArLeaderLen * f, 0, &x, &y);
                line(rd.dX, rd.dY, x, y);
            }
        }
    }
    if (rd.nAttr2[0] >= 0 && mk.ArrMode != 1) {
        RouteDimText(Param, *lpHead, rd, true, ex, ey, rd.szStr1);
        RouteDimText(Param, *lpHead, rd, false, ex, ey, rd.szStr2);
    }
}

bool IsOrvArc(const TOrvLine2R& L, const TDxfOutInfo* F) noexcept {
    // The offset must be the same at both ends, because with a changing offset the curve is no
    // longer a circle and has to become a polyline.
    return L.nCurve == 2 && ArcsKept(F) && L.dD1 == L.dD2;
}

void WriteOrvLine2R(const TOutParamRec& Param, THeader* lpHead) {
    if (!lpHead || !lpHead->lpData)
        return;
    const TOrvLine2R& L = *static_cast<const TOrvLine2R*>(lpHead->lpData);
    const TDxfOutInfo* F = Param.FieldAlign;
    if (IsOrvArc(L, F)) {
        const int32_t survey = AxisMode(F);
        // The centre lies dR1 across from the element's start, and the offset changes only the
        // radius. With dR1 = 100 and an offset of 10 the arc has radius 90.
        const double r = L.dR1 - L.dD1;
        TCircle c{};
        nubXY2Gbld(survey, L.dX, L.dY, L.dS, 0, L.dR1, &c.dX, &c.dY);
        // Angles come from stations divided by the radius of the unshifted curve, as stations are
        // measured there. With radius 100, stations 0 to 50 sweep 0.5 rad for any offset.
        const double u = std::fabs(L.dSta1 / L.dR1), w = std::fabs((L.dSta2 - L.dSta1) / L.dR1);
        double s, e;
        // The writer gets start and end in a fixed turning sense. A curve that turns the other way
        // has its first station at the end angle, so the start is found by going back by the
        // sweep.
        if ((survey != 0 && r < 0) || (survey == 0 && r >= 0)) {
            e = NormalizeRad(L.dS + kPi / 2 - u);
            s = NormalizeRad(e - w);
        } else {
            s = NormalizeRad(L.dS - kPi / 2 + u);
            e = NormalizeRad(s + w);
        }
        // A sweep beyond one turn would otherwise be reduced to its remainder. It is drawn as one
        // full circle.
        if (w > 2 * kPi)
            e = s + 2 * kPi;
        c.dR = std::fabs(r);
        c.dS1 = s;
        c.dS2 = e;
        // Equal angles mean an empty arc here, though they would be read as a full circle, as
        // ArcLength does.
        if (s != e) {
            THeader h = Temp(*lpHead, BREL_CIRCLE, &c);
            Call(WriteProcs().WriteArcProc, Param, &h);
        }
        return;
    }
    TPolyLine* poly = nullptr;
    ::dovOrvLineToPolyLine(AxisMode(F), &L, dovGetKizami(), &poly);
    if (!poly)
        return;
    // The polyline and its points are separate allocations. The points are freed first since their
    // pointer is stored in the polyline, and both stay alive until the writer has returned.
    struct TRelease {
        TPolyLine* p;
        ~TRelease() {
            if (p->lpPoint)
                dovFreeMem(p->lpPoint);
            dovFreeMem(p);
        }
    } release{poly};
    THeader h = Temp(*lpHead, BREL_POLYLINE, poly);
    Call(WriteProcs().WritePolylineProc, Param, &h);
}

// True means that the type is handled here, even if the figure turned out to have nothing to draw.
// False leaves the header to the caller. The header must not be null, as its type is read at once.
bool WriteComposedFigure(const TOutParamRec& Param, THeader* lpHead) {
    switch (lpHead->nType) {
    case BREL_POLYLINE2:
        WritePolyline2(Param, lpHead, 0);
        return true;
    case BREL_TYUPOINT:
        WriteTyuPoint(Param, lpHead);
        return true;
    case BREL_ORVLINE2R:
        WriteOrvLine2R(Param, lpHead);
        return true;
    case BREL_ROUTE:
        WriteRoute(Param, lpHead);
        return true;
    case BREL_ROUTEDIM:
        WriteRouteDim(Param, lpHead);
        return true;
    case BREL_PARADIM:
        WriteParaDim(Param, lpHead);
        return true;
    case BREL_DANMEN:
        WriteDanmen(Param, lpHead);
        return true;
    case BREL_AXISLINE:
        WriteAxisLine(Param, lpHead);
        return true;
    default:
        return false;
    }
}

} // namespace kel
