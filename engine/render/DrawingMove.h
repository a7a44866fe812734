#pragma once
// Moving, rotating and scaling figures in place: one figure, the figures of
// one block, a whole drawing under a 2D affine matrix, and a block on the
// paper. A transform object carries the transformation; TransformHeader
// knows which fields of each figure type are points, lengths and angles.
#include "core/base/Vectord.h"
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kel {

class TXYMoveParam {
public:
    virtual ~TXYMoveParam() = default;
    double ss = 0;  // rotation added to angles (radians)
    double scl = 1; // factor applied to lengths

    // Transforms one point; the base has no transformation (EKelError).
    virtual void XY(double dX, double dY, double& X, double& Y);
    virtual double Scale(double AValue);
    // Mode 0 adds ss, mode 1 subtracts it; other modes raise
    // "TXYMoveParam.Rotate: 未定義の動作".
    virtual double Rotate(double AValue, uint8_t AMode);
    virtual void ConvPolyline(TPolyLine* APoly);
    virtual TPointX ConvPnt(const TPointX& APnt);
};

// About a centre: a = (p - c) * scl, rotated by the given terms, then moved.
class TXYMoveOld : public TXYMoveParam {
public:
    double x0 = 0, y0 = 0, mx = 0, my = 0, cosX = 1, sinX = 0;
    void XY(double dX, double dY, double& X, double& Y) override;
};

// Row vector times a 3 x 3 matrix.
class TXYMoveMat : public TXYMoveParam {
public:
    TMatrixd FMat = TMatrixd::Identity();
    void XY(double dX, double dY, double& X, double& Y) override;
};

// (p - c) * scale turned by angle, then moved by c + d.
TMatrixd Make2DFilterMatrix(double cx, double cy, double dx, double dy, double angle, double scale);
// One figure by its type; nothing for null or an unknown type.
void TransformHeader(TPlotCtl* plot, THeader* h, TXYMoveParam& move);
// One figure moved by (mx, my) in its own units; false when the move failed
// (the figure may then be partly moved), the failure reported as brelXYMove
// reports it.
bool ShiftHeader(TPlotCtl* plot, THeader* h, double mx, double my);
// Every figure of the drawing; a figure that fails is left as it is. The
// area index and the composite expansions are built afresh afterwards.
void TransformDrawing(TPlotCtl* plot, const TMatrixd& matrix, double angle, double scale);
// Every figure of the first block numbered blockNo under the move (as
// brelXYMove moves one: a TXYMoveOld turning and scaling about its centre,
// then moving); the walk ends quietly at the first failure, reported as
// brelXYMove reports it.
void MoveBlockFigures(TPlotCtl* plot, int32_t blockNo, TXYMoveParam& move);
// Moves a block by a paper distance; true when the caller must refill the
// area index.
bool MoveBlockBy(TPlotCtl* plot, TBlock* block, double dX, double dY, uint8_t mode);
// Moves each listed block that exists by (dX, dY) paper millimetres with the
// modes modesOf gives it (both axes without modesOf). When one moved the
// drawing's range flag is reset, its world rectangles are recomputed at view
// 0's scale and its extent through ctl. True when any block moved.
bool MoveBlocksOnPaper(TPlotCtl* plot, TMgrCtrl* ctl, const std::vector<int32_t>& blocks, double dX,
                       double dY, const std::function<uint8_t(int32_t)>& modesOf = {});
void ShiftBlockClipRect(TBlock* block, double dX, double dY);
// The figures generated from composite SXF figures are freed and unlinked.
void RemoveSxfGeneratedFigures(TPlotCtl* plot);

} // namespace kel

extern "C" {
// False when the move failed (the figure may then be partly moved).
KEL_EXPORT bool brelXYMove(kel::TPlotCtl* plot, kel::THeader* h, double x0, double y0, double mx, double my,
                           double ss, double cosX, double sinX, double scl);
KEL_EXPORT void brel2DFilter(kel::TPlotCtl* plot, double cx, double cy, double dx, double dy, double angle,
                             double scale);
}
