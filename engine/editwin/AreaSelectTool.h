#pragma once
// Area selection, a tool of the edit window. A click that selects nothing
// (or a Shift-click) starts it, from the window's default tool or from a
// tool that lets the user pick figures; being a normal tool it passes over
// a toggling tool (the manager suspends that one under it and gives it back
// when the area ends) and so follows the framework's rules: Esc ends it, a
// right click takes a step back, a new tool takes over from it.
//
// A rectangle takes its second corner with the next click; a polygon takes
// a vertex a click (a right click takes the last one back, the last of all
// ends the tool) until the window closes it (Enter, the apply button). The
// points stay in drawing coordinates, so that a zoom or scroll while it
// runs keeps them; the rectangle stays upright on the screen whatever the
// view's angle. The closed area selects the figures in it by the window's
// area rule, with Ctrl held at the close it takes them out, in one undo step.
#include "engine/drawing/BrelPoint.h"
#include "engine/editwin/DwaTool.h"
#include "platform/gdi/GdiObjects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

// The tool's flag, clear of the flags of the command tools.
inline constexpr int32_t kAreaSelectTool = 0x7F01;
// The parameter (SendParam) that closes the area; its value 1 takes the
// figures out of the selection, 0 adds them.
inline constexpr int32_t kAreaSelectClose = 1;

// The outline a user draws; None while no area selection runs.
enum class TAreaSelectShape : int32_t { None, Rectangle, Polygon };

class TAreaSelectTool : public TBrelTool {
public:
    TAreaSelectTool(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);

    void InitTool() override;
    bool CanCancel() override { return true; }
    bool PassesOver() override { return true; }
    bool SnapFree() override { return true; }
    void GetMouseCursor(THitXYD& HitXyd, int32_t& ACursor, bool& ShowLine) override;
    // A click: the rectangle's second corner (which closes it) or the
    // polygon's next vertex.
    bool SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) override;
    // A right click: the polygon's last vertex back; false (the manager then
    // ends the tool) for a rectangle and for the polygon's last vertex.
    bool ShowToolPopup(int32_t X, int32_t Y) override;
    void CursorMoved(const THitXYD& HitXyd) override;
    bool GetParam(int32_t nType, int32_t nParam) override;
    // The tool it passes over answers these for it.
    std::string GetGuideMessage(uint32_t Shift) override;
    std::string GetHintMessage() override;
    std::string HelpFile() override;
    int32_t ContextID() override;
    void* SubForm() override;

    // The first point; the outline's kind may change while it runs.
    void Begin(const TPointX& first, TAreaSelectShape shape);
    TAreaSelectShape Shape() const noexcept { return FShape; }
    void SetShape(TAreaSelectShape shape) noexcept;
    const std::vector<TPointX>& Points() const noexcept { return FPoints; }
    // A polygon of three vertices or more may be closed.
    bool CanClose() const noexcept;
    // The outline in drawing coordinates: the rectangle's four corners (its
    // first point alone before the second without the cursor) or the
    // polygon, with the cursor as the last point when asked.
    std::vector<TPointX> Outline(bool withCursor);
    // The same outline in paper pixels.
    std::vector<gdi::TGdiPoint> OutlinePixels(bool withCursor);

private:
    // Ends the tool and selects by the outline (fewer than three pixels
    // select nothing). Runs inside a manager call, which frees the tool
    // only when it returns.
    void Close(bool remove);
    TBrelTool* Below() const noexcept;

    TAreaSelectShape FShape = TAreaSelectShape::Rectangle;
    std::vector<TPointX> FPoints;
    TPointX FCursor{};
};

} // namespace kel
