#pragma once
// The control-point tools of the control-point sub-editor: add (160),
// delete (161), move (163), insert (164) and exchange (165) points of a
// control-point set by clicking in the drawing. They share TToolBaseCp,
// which finds the point under a screen position (the first in set order
// within 6.5 pixels) and edits the set through lpCpData, which the window
// sets each time it selects one of these tools. All stay current and start
// again after each execution; a click that picks no point is refused and
// the tool waits for the same step.
#include "engine/editwin/DwaTool.h"
#include "engine/roaddata/AcpData.h"

#include <cstdint>

namespace kel {

inline constexpr int32_t kToolAddCp = 160, kToolDelCp = 161, kToolMoveCp = 163, kToolIsnCp = 164,
                         kToolExchangeCp = 165;
// The pick radius of a control point, in pixels.
inline constexpr double kCpPickPixels = 6.5;

class TToolBaseCp : public TBrelTool {
public:
    using TBrelTool::TBrelTool;

    // The first point whose ConvAxis1 position lies within 6.5 pixels of
    // (x, y), given in that space; -1 when none (or no set).
    int32_t HitCpData(double x, double y);
    // The pick of step k: its position converted by ConvAxis1, then HitCpData.
    int32_t PickAtStep(int32_t k);

    int32_t HitIdx1 = -1;
    int32_t HitIdx2 = -1;
    TCP* lpCpData = nullptr;

protected:
    // A new empty point (empty name and description, height, radius and
    // dat 0) at the end or in front of i, with its plan position.
    void AddPoint(double X, double Y);
    void InsertPoint(int32_t i, double X, double Y);
    void DeletePoint(int32_t i);
    void ExchangePoints(int32_t i, int32_t j);
    int32_t Count() const noexcept;
    // A lime rubber band of width 2 through the world points.
    void DrawBand(gdi::TGdiDevice* ACanvas, const THitXYD& Xyd, std::initializer_list<TPointX> pts);
    TPointX PointAt(int32_t i) const;
};

// Whether a host (program kind and version number) shows the radius
// circles and names of control points in the simple control-point window:
// kind 114 above version $A0002, 150 above $80002, 152 above $50002.
bool IsCpExtendedHost(int32_t kind, uint32_t version) noexcept;
// The calling host's identification (kind 0 until a host sets it).
struct TCpHostId {
    int32_t Kind = 0;
    uint32_t Version = 0;
};
TCpHostId& CpHostId() noexcept;

// Registers the five tools in the order 160, 161, 163, 164, 165; a second
// call does nothing.
void RegisterCpTools();

} // namespace kel
