#include "engine/render/DrawingMove.h"

#include "core/values/ToleranceMath.h"
#include "engine/dov/BrelInsertFile.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/MoveFigMode.h"
#include "engine/raster/KelDibz.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/PlotSwitches.h"
#include "engine/render/RasterFigure.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/KelError.h"
#include "plot/Plotan.h"
#include "plot/PlotanDraw.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace kel {

namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;

int32_t View0Scale(const TPlotCtl* plot) {
    const TSetViewAngle* v = plot ? plot->lpViewAngle[0] : nullptr;
    return IsTableRecord(v) ? v->nScale : 1000;
}

// A point stored in a (possibly packed) record, moved in place: the fields
// are read and written by value, never bound to references.
#define KEL_MOVE_XY(m, x, y)                                                                                 \
    do {                                                                                                     \
        double nx_ = 0, ny_ = 0;                                                                             \
        (m).XY((x), (y), nx_, ny_);                                                                          \
        (x) = nx_;                                                                                           \
        (y) = ny_;                                                                                           \
    } while (0)

void MoveLine(TXYMoveParam& m, TLine& l) {
    KEL_MOVE_XY(m, l.dX1, l.dY1);
    KEL_MOVE_XY(m, l.dX2, l.dY2);
}

double RotateDeg(TXYMoveParam& m, double deg, uint8_t mode) {
    return NormalizeRad(m.Rotate(deg / kDegPerRad, mode)) * kDegPerRad;
}

// Returns false for a type that is left unchanged (no rectangle update).
bool TransformBody(TPlotCtl* plot, THeader* h, TXYMoveParam& m) {
    void* d = h->lpData;
    if (!d)
        return false;
    switch (h->nType) {
    case BREL_POINT:
    case BREL_POINTZ: {
        auto* p = static_cast<TPointX*>(d);
        KEL_MOVE_XY(m, p->dX, p->dY);
        return true;
    }
    case BREL_POINTCLOUD: {
        auto* c = static_cast<TBrelPointCloud*>(d);
        for (int32_t i = 0; c->lpPoint && i < c->nN; ++i)
            KEL_MOVE_XY(m, c->lpPoint[i].Pnt.dX, c->lpPoint[i].Pnt.dY);
        return true;
    }
    case BREL_LINE:
        MoveLine(m, *static_cast<TLine*>(d));
        return true;
    case BREL_LINE2: {
        auto* l = static_cast<TBrelLine2*>(d);
        KEL_MOVE_XY(m, l->dX, l->dY);
        l->dS = m.Rotate(l->dS, 0);
        return true;
    }
    case BREL_LINEOFFSET:
        MoveLine(m, static_cast<TBrelLineOffset*>(d)->Line);
        return true;
    case BREL_LINEDIM:
        MoveLine(m, static_cast<TBrelLineDim*>(d)->Line);
        return true;
    case BREL_CIRCLE: {
        auto* c = static_cast<TCircle*>(d);
        KEL_MOVE_XY(m, c->dX, c->dY);
        c->dR = m.Scale(c->dR);
        c->dS1 = m.Rotate(c->dS1, 0);
        c->dS2 = m.Rotate(c->dS2, 0);
        m.ConvPolyline(&c->PlotPoly);
        return true;
    }
    case BREL_ELLIPSE: {
        auto* e = static_cast<TEllipse*>(d);
        KEL_MOVE_XY(m, e->dX, e->dY);
        e->dR1 = m.Scale(e->dR1);
        e->dR2 = m.Scale(e->dR2);
        e->dRad = m.Rotate(e->dRad, 0);
        m.ConvPolyline(&e->PlotPoly);
        return true;
    }
    case BREL_RECT: {
        auto* r = static_cast<TRectX*>(d);
        KEL_MOVE_XY(m, r->dX1, r->dY1);
        KEL_MOVE_XY(m, r->dX2, r->dY2);
        return true;
    }
    case BREL_TEXT: {
        auto* t = static_cast<TText*>(d);
        KEL_MOVE_XY(m, t->dX, t->dY);
        if (GetMFontMode() && t->StrHeightMode == 1)
            t->dHeight = m.Scale(t->dHeight);
        t->dS = m.Rotate(t->dS, 0);
        return true;
    }
    case BREL_SXFTEXT: {
        auto* t = static_cast<TText_Struct*>(d);
        KEL_MOVE_XY(m, t->text_x, t->text_y);
        t->width = m.Scale(t->width);
        t->height = m.Scale(t->height);
        t->spc = m.Scale(t->spc);
        t->angle = RotateDeg(m, t->angle, 0);
        return true;
    }
    case BREL_ORVLINE2R: {
        auto* o = static_cast<TOrvLine2R*>(d);
        KEL_MOVE_XY(m, o->dX, o->dY);
        o->dS = m.Rotate(o->dS, 0);
        o->dR1 = m.Scale(o->dR1);
        o->dR2 = m.Scale(o->dR2);
        o->dPara = m.Scale(o->dPara);
        o->dL1 = m.Scale(o->dL1);
        o->dD1 = m.Scale(o->dD1);
        o->dL2 = m.Scale(o->dL2);
        o->dD2 = m.Scale(o->dD2);
        o->dSta1 = m.Scale(o->dSta1);
        o->dSta2 = m.Scale(o->dSta2);
        m.ConvPolyline(&o->PlotPoly);
        return true;
    }
    case BREL_POLYLINE:
    case BREL_POLYLINE_DIV:
    case BREL_POLYGON:
        m.ConvPolyline(static_cast<TPolyLine*>(d));
        return true;
    case BREL_ROUTE: {
        // Alignment-bound kinds 0 to 2 move through their expanded pieces;
        // the others (IP lines, stations, flags) follow their alignment.
        const auto* r = static_cast<const TBrelRoute*>(d);
        const int32_t kind = r->nKind;
        if (kind < 0 || kind > 2)
            return true;
        for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
            TransformHeader(plot, s, m);
        return true;
    }
    case BREL_DIBDATA: {
        std::unique_ptr<TKelDibz> z = FigureDibz(h);
        if (!z)
            return false;
        for (int32_t i = 0; i < 2; ++i)
            if (TPointXY* p = z->GetRealPos(i))
                KEL_MOVE_XY(m, p->dX, p->dY);
        z->CalcParam();
        SetFigureDibz(h, *z);
        return true;
    }
    case BREL_HATCHSOLID: {
        auto* hs = static_cast<THatchSolid*>(d);
        m.ConvPolyline(&hs->Outer);
        for (int32_t i = 0; hs->lpHole && i < hs->nHole; ++i)
            m.ConvPolyline(&hs->lpHole[i]);
        return true;
    }
    case BREL_SFIGSHAPES: {
        // A sheet's placement lives in its block and is given in SXF axes
        // (x across, y up), so the drawing transform sees it as (y, x); the
        // angle turns against the rotation. Sizes of markers and
        // terminators in the records scale with the drawing.
        auto* f = static_cast<TSFigShapes*>(d);
        if (f->Flg() == kSFigFlagSheet && h->lpParent) {
            TSFigParam sp;
            std::memcpy(&sp, &h->lpParent->SFigParam, sizeof sp);
            KEL_MOVE_XY(m, sp.y, sp.x);
            sp.angle = RotateDeg(m, sp.angle, 1);
            sp.ratio_x = m.Scale(sp.ratio_x);
            sp.ratio_y = m.Scale(sp.ratio_y);
            std::memcpy(&h->lpParent->SFigParam, &sp, sizeof sp);
        }
        for (int32_t i = 0; i < f->Count(); ++i) {
            TSFigShape* s = f->GetItems(i);
            if (!s->lpStruct)
                continue;
            auto scaleAt = [&](int off) {
                double v;
                std::memcpy(&v, static_cast<uint8_t*>(s->lpStruct) + off, 8);
                v = m.Scale(v);
                std::memcpy(static_cast<uint8_t*>(s->lpStruct) + off, &v, 8);
            };
            switch (s->FType) {
            case fnPOINT_MARKER:
                scaleAt(40);
                break;
            case fnLINEAR_DIMENSION:
                scaleAt(184);
                scaleAt(216);
                break;
            case fnANGULAR_DIMENSION:
                scaleAt(192);
                scaleAt(224);
                break;
            case fnRADIUS_DIMENSION:
                scaleAt(72);
                break;
            case fnDIAMETER_DIMENSION:
                scaleAt(72);
                scaleAt(104);
                break;
            case fnLABEL:
                scaleAt(48);
                break;
            case fnBALLOON:
                scaleAt(72);
                break;
            default:
                break;
            }
        }
        return true;
    }
    case BREL_INSERTFILE: {
        TBrelUCS& u = static_cast<TBrelInsertFile*>(d)->UCS();
        const TPointX ins = m.ConvPnt(u.InsPnt()), x = m.ConvPnt(u.XAxis()), y = m.ConvPnt(u.YAxis()),
                      z = m.ConvPnt(u.ZAxis());
        u.SetInsPnt(ins);
        u.SetXAxis(x);
        u.SetYAxis(y);
        u.SetZAxis(z);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

void TXYMoveParam::XY(double, double, double&, double&) {
    throw EKelError("TXYMoveParam.XY: 抽象メソッドです");
}

double TXYMoveParam::Scale(double AValue) {
    return AValue * scl;
}

double TXYMoveParam::Rotate(double AValue, uint8_t AMode) {
    switch (AMode) {
    case 0:
        return AValue + ss;
    case 1:
        return AValue - ss;
    default:
        throw EKelError("TXYMoveParam.Rotate: 未定義の動作");
    }
}

void TXYMoveParam::ConvPolyline(TPolyLine* APoly) {
    if (!APoly || !APoly->lpPoint)
        return;
    for (int32_t i = 0; i < APoly->nN; ++i)
        KEL_MOVE_XY(*this, APoly->lpPoint[i].dX, APoly->lpPoint[i].dY);
}

TPointX TXYMoveParam::ConvPnt(const TPointX& APnt) {
    TPointX r = APnt;
    XY(APnt.dX, APnt.dY, r.dX, r.dY);
    return r;
}

void TXYMoveOld::XY(double dX, double dY, double& X, double& Y) {
    const double a = (dX - x0) * scl, b = (dY - y0) * scl;
    X = a * cosX - b * sinX + mx + x0;
    Y = a * sinX + b * cosX + my + y0;
}

void TXYMoveMat::XY(double dX, double dY, double& X, double& Y) {
    X = dX * FMat.m11 + dY * FMat.m21 + FMat.m31;
    Y = dX * FMat.m12 + dY * FMat.m22 + FMat.m32;
}

TMatrixd Make2DFilterMatrix(double cx, double cy, double dx, double dy, double angle, double scale) {
    return TMatrixd::Identity() * TMatrixd::CreateTranslation(-cx, -cy) *
           TMatrixd::CreateScaling(scale, scale) * TMatrixd::CreateRotation(angle) *
           TMatrixd::CreateTranslation(cx, cy) * TMatrixd::CreateTranslation(dx, dy);
}

void TransformHeader(TPlotCtl* plot, THeader* h, TXYMoveParam& move) {
    if (!h || !TransformBody(plot, h, move))
        return;
    brelUpdateOneDRect(plot, View0Scale(plot), h);
    if (h->UnknownRect != 1)
        h->UnknownRect = 2;
}

void RemoveSxfGeneratedFigures(TPlotCtl* plot) {
    if (plot)
        RemoveSxfExpansion(*plot);
}

void TransformDrawing(TPlotCtl* plot, const TMatrixd& matrix, double angle, double scale) {
    if (!plot)
        return;
    // Per-figure failures are swallowed: the rest of the drawing still moves
    // and the index is rebuilt in every case.
    try {
        TXYMoveMat m;
        m.FMat = matrix;
        m.ss = angle;
        m.scl = scale;
        try {
            RemoveSxfGeneratedFigures(plot);
        } catch (...) {
        }
        for (int32_t i = 1; i < kViewCount; ++i) {
            TSetViewAngle* v = plot->lpViewAngle[i];
            if (!IsTableRecord(v))
                continue;
            try {
                KEL_MOVE_XY(m, v->dX, v->dY);
            } catch (...) {
            }
        }
        for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext) {
            plot->lpCurBlock = b;
            for (THeader* h = b->lpTop; h; h = h->lpNext) {
                b->lpCurrent = h;
                if (h->nType & 0xF0000000u)
                    continue;
                try {
                    TransformHeader(plot, h, m);
                } catch (...) {
                }
            }
        }
    } catch (...) {
    }
    FreeAreaIndex(*plot);
    plot->nRangeFlg = 0;
    plot->outHed = THeaderArea{};
    plot->mmHed = THeaderArea{};
    try {
        ExpandPaperSFig(*plot);
    } catch (...) {
    }
    brelUpdateDRect(plot, View0Scale(plot));
}

namespace {
// One figure under the move; false when it failed (the figure may then be
// partly moved), the failure kept as the thread's last error.
bool MoveHeader(TPlotCtl* plot, THeader* h, TXYMoveParam& move) {
    return CBoundary(false, [&]() -> bool {
        TransformHeader(plot, h, move);
        return true;
    });
}
// The move by (mx, my) alone: no turn, no scale.
TXYMoveOld Shift(double mx, double my) {
    TXYMoveOld m;
    m.mx = mx;
    m.my = my;
    return m;
}
} // namespace

bool ShiftHeader(TPlotCtl* plot, THeader* h, double mx, double my) {
    TXYMoveOld m = Shift(mx, my);
    return MoveHeader(plot, h, m);
}

void MoveBlockFigures(TPlotCtl* plot, int32_t blockNo, TXYMoveParam& move) {
    if (!plot)
        return;
    TBlock* b = plot->lpTopBlock;
    while (b && b->nBlock != blockNo)
        b = b->lpNext;
    if (!b)
        return;
    for (THeader* h = b->lpTop; h; h = h->lpNext)
        if (!MoveHeader(plot, h, move))
            return;
}

void ShiftBlockClipRect(TBlock* block, double dX, double dY) {
    if (!block)
        return;
    block->dClpRect[0].dX += dX;
    block->dClpRect[1].dX += dX;
    block->dClpRect[0].dY += dY;
    block->dClpRect[1].dY += dY;
}

bool MoveBlockBy(TPlotCtl* plot, TBlock* block, double dX, double dY, uint8_t mode) {
    if (!block)
        return false;
    if ((mode & 2) == 0)
        dX = 0;
    if ((mode & 5) == 0)
        dY = 0;
    if (block->nSpMode == 0) {
        double wx = 0, wy = 0;
        if (TMgrCtrl* ctl = block->BlkCtl) {
            const double sx = dX * std::fabs(ctl->dvvFact[0]), sy = dY * std::fabs(ctl->dvvFact[1]);
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            mgrConvAxis2(ctl, 0, 0, &x0, &y0);
            mgrConvAxis2(ctl, sx, sy, &x1, &y1);
            wx = x1 - x0;
            wy = y1 - y0;
        }
        TXYMoveOld shift = Shift(wx, wy);
        MoveBlockFigures(plot, block->nBlock, shift);
        if (block->nClpMode == 1)
            ShiftBlockClipRect(block, wx, wy);
        else if (block->nClpMode == 2)
            ShiftBlockClipRect(block, dX, dY);
        return block->nPlotMode == 0;
    }
    TBlockSpInfo sp = block->SpInfo;
    sp.dSpX += dX;
    sp.dSpY += dY;
    block->SpInfo = sp;
    bool refill = false;
    if (block->nClpMode == 1)
        refill = true;
    else if (block->nClpMode == 2)
        ShiftBlockClipRect(block, dX, dY);
    return refill || dX != 0 || dY != 0;
}

bool MoveBlocksOnPaper(TPlotCtl* plot, TMgrCtrl* ctl, const std::vector<int32_t>& blocks, double dX,
                       double dY, const std::function<uint8_t(int32_t)>& modesOf) {
    if (!plot)
        return false;
    constexpr uint8_t kBothAxes = 1u << mmVert | 1u << mmHorz;
    bool moved = false;
    for (int32_t no : blocks) {
        TBlock* b = FindBlockByNo(plot, no);
        if (!b)
            continue;
        MoveBlockBy(plot, b, dX, dY, modesOf ? modesOf(no) : kBothAxes);
        moved = true;
    }
    if (moved) {
        plot->nRangeFlg = 0;
        const TSetViewAngle* v = plot->lpViewAngle[0];
        const int32_t scale = v ? v->nScale : 0;
        brelUpdateDRect(plot, scale > 0 ? scale : 1000);
        brelCalcRect(ctl, plot);
    }
    return moved;
}

} // namespace kel

using namespace kel;

extern "C" {

KEL_EXPORT bool brelXYMove(TPlotCtl* plot, THeader* h, double x0, double y0, double mx, double my, double ss,
                           double cosX, double sinX, double scl) {
    return kel::CBoundary(false, [&]() -> bool {
        TXYMoveOld m;
        m.x0 = x0;
        m.y0 = y0;
        m.mx = mx;
        m.my = my;
        m.ss = ss;
        m.cosX = cosX;
        m.sinX = sinX;
        m.scl = scl;
        TransformHeader(plot, h, m);
        return true;
    });
}

KEL_EXPORT void brel2DFilter(TPlotCtl* plot, double cx, double cy, double dx, double dy, double angle,
                             double scale) {
    kel::CBoundaryVoid(
        [&] { TransformDrawing(plot, Make2DFilterMatrix(cx, cy, dx, dy, angle, scale), angle, scale); });
}

} // extern "C"
