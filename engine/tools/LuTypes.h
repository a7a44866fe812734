#pragma once
// The height calculation shared by the height tools: a sequence of points
// numbered 0..Count-1 along a figure whose unknown heights are filled by
// straight-line interpolation over the plan length (extrapolated before the
// first and after the last known point of an open sequence; around the ring
// of a closed one). TLuCalcHeightBase only walks the sequence; subclasses
// say which points are unknown and where the heights and lengths live.
//
// TQmb_CalcHeight walks the points of one drawing figure (lines, offset
// lines, polylines, polygons); its two subclasses differ only in which
// heights count as unknown: 9999/-9999, 0, or either.
#include "engine/drawing/BrelFigure.h"

#include <cstdint>
#include <vector>

namespace kel {

// Heights that mark a point without a known height, and their tolerance.
inline constexpr double kLuUnknownHeight = 9999.0;
inline constexpr double kLuHeightTolerance = 1e-6;
// abs(abs(z) - 9999) below the tolerance.
bool IsDummyHeight(double z) noexcept;
bool IsZeroHeight(double z) noexcept;

class TLuCalcHeightBase {
public:
    virtual ~TLuCalcHeightBase() = default;

    // True when the height of point nIdx is unknown and is to be calculated.
    virtual bool GetChecked(int32_t nIdx) = 0;
    virtual double GetdZ(int32_t nIdx) = 0;
    virtual void SetdZ(int32_t nIdx, double Value) = 0;
    // Plan length along the figure from point 0 to point nIdx.
    virtual double GetLen(int32_t nIdx) = 0;
    // Plan length of the closed figure, back to point 0.
    virtual double GetTotalLen() = 0;
    virtual int32_t GetCount() = 0;
    virtual void BeforeExecute(bool /*bShapeClose*/) {}

    // Fills the unknown heights; false (nothing changed) when no point is
    // known, or, around a ring, when every point is known.
    bool Execute(bool bShapeClose);

private:
    bool ExecuteOpen();
    bool ExecuteClosed();
};

class TQmb_CalcHeight : public TLuCalcHeightBase {
public:
    bool GetChecked(int32_t nIdx) override;
    double GetdZ(int32_t nIdx) override;
    void SetdZ(int32_t nIdx, double Value) override;
    double GetLen(int32_t nIdx) override;
    double GetTotalLen() override;
    int32_t GetCount() override;

    // Calculates the unknown heights of one figure; a polygon is calculated
    // around its ring. The figure's height state becomes exactly 2 when
    // anything was calculated. Null does nothing. Returns whether heights
    // were calculated.
    bool AutoCalc(THeader* AHeader);
    THeader* Header() const noexcept { return FHeader; }

private:
    TPointX* Points() const noexcept;
    THeader* FHeader = nullptr;
    std::vector<double> FLen;
    double FTotal = 0;
};

class TZero_CalcHeight : public TQmb_CalcHeight {
public:
    bool GetChecked(int32_t nIdx) override;
};

class TAll_CalcHeight : public TQmb_CalcHeight {
public:
    bool GetChecked(int32_t nIdx) override;
};

// The automatic calculation of all unknown heights (9999, -9999 and 0) of a
// figure, as the surfaces' interpolation uses it.
void AllCalcHeight(THeader* h);

} // namespace kel
