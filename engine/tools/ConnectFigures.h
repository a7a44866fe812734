#pragma once
// The join of the connect tool: two open figures become one polyline
// through a row of connecting points, or one figure is closed into a
// polygon through them, with the heights carried across the join; the old
// figures are hidden and the new one shown in one undo step.
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/BrelPoint.h"

#include <vector>

namespace kel {

// A picked end: the figure and whether it is its last point.
struct TConnectEnd {
    THeader* Figure = nullptr;
    bool Last = false;
};

// The connector runs from end a to end b (both included, at least two
// points); its Z are filled here. The new figure, or null when nothing was
// made (an outline without points). The drawing is marked modified.
THeader* ConnectFigures(IBrelInterface* w, const TConnectEnd& a, const TConnectEnd& b,
                        std::vector<TPointX> connector);
// The straight connector of count points between two end points.
std::vector<TPointX> StraightConnector(const TPointX& p0, const TPointX& p1, int32_t count);

// Edits of the connecting points; the two ends are never moved, removed or
// passed. A count below 2 becomes 2; points are added or removed just
// before the end point. A point inserted at n (0 < n < size) lies halfway
// between its neighbours. Delete, up and down do nothing for an end or a
// move past an end; each returns whether anything changed.
void ConnSetCount(std::vector<TPointX>& pts, int32_t count);
bool ConnInsertPoint(std::vector<TPointX>& pts, int32_t n);
bool ConnDeletePoint(std::vector<TPointX>& pts, int32_t n);
bool ConnMoveUp(std::vector<TPointX>& pts, int32_t n);
bool ConnMoveDown(std::vector<TPointX>& pts, int32_t n);

} // namespace kel

#include "engine/editwin/DwaTool.h"
#include "engine/tools/LuToolForms.h"

#include <memory>

namespace kel {

// The connect tool: two end picks, then the connecting points (editable,
// moved by clicks in the drawing) and the join by the window's apply or a
// double click. The window shows Points; without a window the tool works
// on Points alone.
class TToolConnect : public TBrelTool {
public:
    TToolConnect(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    ~TToolConnect() override;
    void Created() override;
    void InitTool() override;
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override;
    void GetMouseCursor(THitXYD& xyd, int32_t& cursor, bool& showLine) override;
    void* SubForm() override { return FForm ? FForm->Widget() : nullptr; }
    bool SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) override;
    void DoDblClick(const THitXYD&) override;
    bool CanCancel() override;
    int32_t ContextID() override { return 17000; }
    std::string HelpFile() override { return GetHeightEditHelpFileName(); }
    std::string GetGuideMessage(uint32_t) override { return "図形接続"; }
    std::string GetHintMessage() override;

    // The connecting points, the ends included (their Z the picked ends').
    std::vector<TPointX> Points;
    int32_t HitIdx() const noexcept { return FHitIdx; }
    // The join; the new figure or null.
    THeader* ApplyClick();
    // Spreads Points evenly again between the ends with count points
    // between them.
    void ConnectInit(int32_t inserted);

    // The window, when the Qt target made one (tests may hand their own).
    void SetForm(std::unique_ptr<IConn00Form> form);
    IConn00Form* Form() const noexcept { return FForm.get(); }

private:
    void PixelOf(double X, double Y, const THitXYD& xyd, int32_t& x, int32_t& y);
    int32_t FHitIdx = -1;
    std::unique_ptr<IConn00Form> FForm;
};

} // namespace kel
