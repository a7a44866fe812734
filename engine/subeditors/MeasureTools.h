#pragma once
// The measure tool (22): the distance between two picked points, or its
// horizontal or vertical part on the screen, shown in a small tool window
// and marked over the drawing like a dimension; and the GUI-setup tool
// (21), which hands the group number of a clicked figure to the host.
//
// The tool window is an interface the tool drives; the Qt target installs
// its maker at library start (without one the tool measures without a
// window).
#include "engine/editwin/DwaTool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kel {

inline constexpr int32_t kToolGuiSetup = 21, kToolMeasure = 22;
// The measure modes of the tool manager's measure type.
inline constexpr int32_t kMeasureDistance = 0, kMeasureHorizontal = 1, kMeasureVertical = 2;

// The distance d from point 1 to point 2 and its parts along the screen
// axes (v, h) with the view angle.
void MeasureParts(double x1, double y1, double x2, double y2, double viewAngle, double& d, double& h,
                  double& v);
// The value the window shows for a mode.
double MeasureValue(int32_t mode, double d, double h, double v) noexcept;
// The screen angle of the distance text, turned by a half turn when it
// would read upside down; in [0, 2 pi).
double MeasureTextAngle(double x1, double y1, double x2, double y2, double viewAngle);
// The value as the window writes it, with the given decimals.
std::string MeasureText(double value, int32_t decimals);

// The measure window as the tool drives it.
class IMeasureForm {
public:
    virtual ~IMeasureForm() = default;
    virtual void SetData(const THitXYD& p1, const THitXYD& p2, double viewAngle) = 0;
    virtual void DispClear() = 0;
    // Decimals shown (3, 6 or 8), which the window cycles.
    std::function<int32_t()> Decimals;
    // Closing the window asks the tool to end.
    std::function<void()> OnClose;
};
using TMeasureFormMaker = std::function<std::unique_ptr<IMeasureForm>(IBrelInterface*, TBrelToolManager*)>;
TMeasureFormMaker& MeasureFormMaker();

// The decimals of a running measure tool (3, 6 or 8); nothing for another tool.
void SetMeasureDecimals(TBrelTool& tool, int32_t decimals);

// Registers tools 21 and 22 (in that order); a second call does nothing.
void RegisterMeasureTools();

} // namespace kel
