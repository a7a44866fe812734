#pragma once
// Heights of figures by their kind: reading, writing, height operations,
// heights taken from triangulated surfaces, sideways offsets, and the
// renaming of cross-section labels. The surfaces come through the edit
// window's narrow interface below, so that this module needs no surface
// code of its own.
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/AnsiString.h"

#include <cstdint>
#include <vector>

namespace kel {

// A height operation of a tool: the new height of a height.
class THeightOperationProc {
public:
    virtual ~THeightOperationProc() = default;
    virtual double Apply(double z) = 0;
};

// One triangulated surface of the drawing.
class IBrelSurface {
public:
    virtual ~IBrelSurface() = default;
    virtual void BeginCalc() = 0;
    virtual void EndCalc() = 0;
    // The surface height at (x, y); false when the point is off the surface.
    virtual bool CalcHeight(double x, double y, double& z) = 0;
    // Heights for a polyline: the new point list (with points inserted where
    // the line crosses triangle edges when insertCrossings); points off the
    // surface keep their Z; onlyBelowZero keeps Z above 0.
    virtual std::vector<TPointX> CalcPolyLineHeight(const std::vector<TPointX>& points, bool insertCrossings,
                                                    bool onlyBelowZero) = 0;
    // Interpolates the heights 9999, 0 and -9999 of a figure's points.
    virtual void CalcInterpHeight(THeader* h) = 0;
};

// What the height operations need of the edit window: its surfaces. A
// class of its own, apart from the edit window's interface of the surface
// tools (IBrelInterface, engine/tin), which the window implements as well.
class IBrelSurfaces {
public:
    virtual ~IBrelSurfaces() = default;
    virtual int32_t SurfaceCount() = 0;
    virtual IBrelSurface* Surface(int32_t index) = 0;
};

// The four flags of the surface-height setting, one a byte.
struct TTinHeightSetting {
    uint32_t Value = 0;
    bool OnlyBelowZero() const noexcept { return (Value & 0xFF) != 0; }
    bool CurvesToPolylines() const noexcept { return ((Value >> 8) & 0xFF) != 0; }
    bool InsertCrossings() const noexcept { return ((Value >> 16) & 0xFF) != 0; }
    bool InterpolateMarks() const noexcept { return ((Value >> 24) & 0xFF) != 0; }
};

double GetHeaderHeight(THeader* h, int32_t index);
void SetHeaderHeight(THeader* h, double z, int32_t index);
void ApplyHeightOperation(THeader* h, THeightOperationProc& op, int32_t index);
void SetPointsZ(int32_t count, TPointX* points, double z);
void ApplyHeightOpToPoints(int32_t count, TPointX* points, THeightOperationProc& op);

void ApplyTinHeights(TTinHeightSetting setting, TPlotCtl* plot, THeader* h, IBrelSurface& tin);
void ApplyTinHeightsToList(IBrelSurfaces& intf, TPlotCtl* plot, std::vector<THeader*>& list,
                           TTinHeightSetting setting);
// Drops figures of placed blocks, hidden or unusable figures and figures on
// the layers 4091..4094 from the list.
void FilterHeightTargets(TPlotCtl* plot, std::vector<THeader*>& list);

// Moves a figure sideways by distance (circles and ellipses shrink); false
// for kinds that cannot be offset.
bool OffsetHeader(THeader* h, double distance);

bool SectionNameExists(TPlotCtl* plot, const AnsiString& name);
// Replaces every occurrence of search by replacement in the texts of blocks
// 300..499.
void ReplaceSectionTexts(TPlotCtl* plot, const AnsiString& search, const AnsiString& replacement);

} // namespace kel
