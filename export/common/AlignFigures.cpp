#include "export/common/AlignFigures.h"

#include "core/records/TeskHei.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"
#include "core/values/ToleranceMath.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/DrawingUtils.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/OfkHeiList.h"
#include "export/axis/AxisExports.h"
#include "export/options/OutSwitches.h"
#include "platform/mathul/Mathul.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kel {

namespace {

constexpr double kPi = 3.14159265358979323846;

void Call(const TWriteProc& proc, const TOutParamRec& Param, THeader* h) {
    if (proc)
        proc(Param, h);
}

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

bool ArcsKept(const TDxfOutInfo* F) {
    return !F || (F->ArcFlg & 1) == 0;
}

// The pieces of the alignment between two stations as arcs and polylines.
void WritePieces(const TOutParamRec& Param, const THeader& base, TTeskSYU* Syu, const TTeskHEI_BLOCK* Block,
                 double S1, double S2, double AddOffset, bool skipShortArcs) {
    int32_t count = 0;
    TOrvLine2R* lines = nullptr;
    ::dovEnumOrvline2r(Syu, Block, S1, S2, AddOffset, &count, &lines);
    int32_t n = 0;
    TPolyRec* recs = nullptr;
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
        if (r.nType != 0) {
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
    const int32_t style = rd.nAttr2[0];
    const TSetText* t = style >= 0 && style < kStyleCount ? P->lpText[style] : nullptr;
    const double fh = t ? t->fHeight : 0;
    AnsiString first, rest;
    SplitFirstLine(AnsiString(std::string(text)), first, rest);
    const int32_t side = rd.ssFlg != 0 ? 1 : 0;
    const int32_t nBase = side ? (upper ? 10 : 12) : (upper ? 30 : 32);
    auto put = [&](const std::string& s, double mvY) {
        if (s.empty())
            return;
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
    put(first.bytes(), upper ? 0.5 : -0.5);
    put(rest.bytes(), upper ? fh + 1 : -1 - fh);
}

} // namespace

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
    T2 = CompareValueTol(S2, Block.Esta, 5) <= 0 ? S2 : Block.Esta;
}

void WriteRouteLine(const TOutParamRec& Param, THeader* lpHead, TTeskSYU* Syu, const TTeskHEI_BLOCK* Block,
                    double S1, double S2, double AddOffset) {
    double first, last;
    if (!lpHead || !AlignmentRange(Syu, first, last))
        return;
    if (S1 == S2) {
        S1 = first;
        S2 = last;
    } else {
        S1 = std::max(S1, first);
        S2 = std::min(S2, last);
    }
    TBrelRoute r;
    std::memcpy(static_cast<void*>(&r), lpHead->lpData, sizeof r);
    if (!Block || Block->NN < 1) {
        if (r.nColor[0] >= 0) {
            THeader base = *lpHead;
            base.nColor = r.nColor[0];
            base.nAttr = int16_t(r.nColor[1] & 0xFFFF);
            if (r.nColor[2] > 0)
                base.nLayer = uint16_t(r.nColor[2] - 1);
            auto line = [&](double x1, double y1, double x2, double y2) {
                TLine ln{x1, y1, 0, x2, y2, 0};
                THeader h = Temp(base, BREL_LINE, &ln);
                Call(WriteProcs().WriteLineProc, Param, &h);
            };
            for (int32_t i = 0; i + 1 < Syu->nn; ++i) {
                const TTeskSYU_DATA& d = Syu->data[i];
                if (S1 > Syu->data[i + 1].sta)
                    continue;
                if (S2 < d.sta)
                    break;
                if (S1 <= d.sta && d.sr != 0)
                    line(d.x1, d.y1, d.xm1, d.ym1);
                if (S2 + 1 >= d.sta + d.len && d.er != 0)
                    line(d.x2, d.y2, d.xm2, d.ym2);
            }
        }
        for (int32_t i = 0; i < Syu->nn; ++i) {
            const TTeskSYU_DATA& d = Syu->data[i];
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
    if (S1 == S2) {
        S1 = first;
        S2 = last;
    } else {
        S1 = std::max(S1, first);
        S2 = std::min(S2, last);
    }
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
        if (!route->OFK || !route->OFK->BLOCK || r.nLNo < 0 || r.nLNo >= route->OFK->bnn)
            return;
        TTeskOFK_BLOCK* ofk = route->OFK->BLOCK + r.nLNo;
        for (int32_t e = 0; e < ofk->nn && ofk->AREA; ++e) {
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
                    drawn.push_back(&blk);
                    continue;
                }
                bool same = false;
                for (const TTeskHEI_BLOCK* d : drawn)
                    same = same || SameHeiBlock(d, &blk);
                drawn.push_back(&blk);
                if (same || !(t2 - t1 >= 1e-8))
                    continue;
                WriteRouteLine(Param, lpHead, syu, &blk, t1, t2, r.dD);
            }
        }
        return;
    }
    case 10:
    case 11:
    case 12:
        for (THeader* h = lpHead->lpSubHeader; h; h = h->lpNext)
            Call(WriteProcs().WriteHeaderProc, Param, h);
        return;
    default:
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
    const double f = (Param.lpView ? Param.lpView->nScale : 1000) / 1000.0;
    const TRouteDim_RailRoadInfo& mk = rd.RRInfo;
    double ex, ey;
    nubXY2Gbld(0, rd.dX, rd.dY, rd.dAngle, rd.dLen * f + rd.dD, 0, &ex, &ey);
    auto line = [&](double x1, double y1, double x2, double y2) {
        TLine ln{x1, y1, 0, x2, y2, 0};
        THeader h = Temp(*lpHead, BREL_LINE, &ln);
        Call(WriteProcs().WriteLineProc, Param, &h);
    };
    if (mk.ArrMode != 1)
        line(rd.dX, rd.dY, ex, ey);
    if (mk.bRailroad != 0) {
        TSetArrow style{};
        style.Arrow.SetData(awTop, mk.FdArWidth, 2 * mk.FdArAngle, apNormal, 0);
        const uint8_t flags = mk.nArrowType;
        for (int side = 0; side < 2; ++side) {
            const bool bit = side == 0 ? (flags & 0x40) != 0 : (flags & 0x04) != 0;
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
    return L.nCurve == 2 && ArcsKept(F) && L.dD1 == L.dD2;
}

void WriteOrvLine2R(const TOutParamRec& Param, THeader* lpHead) {
    if (!lpHead || !lpHead->lpData)
        return;
    const TOrvLine2R& L = *static_cast<const TOrvLine2R*>(lpHead->lpData);
    const TDxfOutInfo* F = Param.FieldAlign;
    if (IsOrvArc(L, F)) {
        const int32_t survey = AxisMode(F);
        const double r = L.dR1 - L.dD1;
        TCircle c{};
        nubXY2Gbld(survey, L.dX, L.dY, L.dS, 0, L.dR1, &c.dX, &c.dY);
        const double u = std::fabs(L.dSta1 / L.dR1), w = std::fabs((L.dSta2 - L.dSta1) / L.dR1);
        double s, e;
        if ((survey != 0 && r < 0) || (survey == 0 && r >= 0)) {
            e = NormalizeRad(L.dS + kPi / 2 - u);
            s = NormalizeRad(e - w);
        } else {
            s = NormalizeRad(L.dS - kPi / 2 + u);
            e = NormalizeRad(s + w);
        }
        if (w > 2 * kPi)
            e = s + 2 * kPi;
        c.dR = std::fabs(r);
        c.dS1 = s;
        c.dS2 = e;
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

} // namespace kel
