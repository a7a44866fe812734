#include "engine/editwin/AreaSelectTool.h"

#include "engine/editwin/EditWindow.h"

#include <cmath>
#include <utility>

namespace kel {

TAreaSelectTool::TAreaSelectTool(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {}

void TAreaSelectTool::InitTool() {
    TBrelTool::InitTool();
    SetToolAttr(taNormal);
    // Every click is a point of the one step; the tool ends itself.
    TOneAction point{};
    point.Act = evPoint;
    SetActions({point});
}

void TAreaSelectTool::Begin(const TPointX& first, TAreaSelectShape shape) {
    FPoints.assign(1, first);
    FCursor = first;
    SetShape(shape);
}

void TAreaSelectTool::SetShape(TAreaSelectShape shape) noexcept {
    FShape = shape == TAreaSelectShape::Polygon ? shape : TAreaSelectShape::Rectangle;
}

bool TAreaSelectTool::CanClose() const noexcept {
    return FShape == TAreaSelectShape::Polygon && FPoints.size() > 2;
}

void TAreaSelectTool::GetMouseCursor(THitXYD&, int32_t& ACursor, bool& ShowLine) {
    // The hand, without the hit box and the cross-hair.
    ACursor = -21;
    ShowLine = false;
}

void TAreaSelectTool::CursorMoved(const THitXYD& HitXyd) {
    FCursor = {HitXyd.dX, HitXyd.dY, 0};
}

bool TAreaSelectTool::SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) {
    QuerySelect = false;
    const TPointX p{AHitInfo.HitXYD.dX, AHitInfo.HitXYD.dY, 0};
    FCursor = p;
    if (FPoints.empty()) {
        // Chosen without a first point (a tool chosen anew): this is it.
        FPoints.push_back(p);
        return false;
    }
    if (FShape == TAreaSelectShape::Rectangle) {
        FPoints.resize(1);
        FPoints.push_back(p);
        Close((AHitInfo.HitXYD._Shift & kShiftCtrl) != 0);
    } else {
        FPoints.push_back(p);
    }
    return false;
}

bool TAreaSelectTool::ShowToolPopup(int32_t, int32_t) {
    if (FShape != TAreaSelectShape::Polygon)
        return false;
    if (!FPoints.empty())
        FPoints.pop_back();
    return !FPoints.empty();
}

bool TAreaSelectTool::GetParam(int32_t nType, int32_t nParam) {
    if (nType != kAreaSelectClose)
        return true;
    Close(nParam != 0);
    return true;
}

std::vector<TPointX> TAreaSelectTool::Outline(bool withCursor) {
    std::vector<TPointX> poly;
    if (FPoints.empty())
        return poly;
    if (FShape == TAreaSelectShape::Rectangle) {
        if (!withCursor && FPoints.size() < 2)
            return {FPoints[0]};
        const TPointX& second = !withCursor ? FPoints[1] : FCursor;
        // The corners of the pixel rectangle, back in drawing coordinates:
        // upright on the screen whatever the view's angle.
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        IBrelInterface* w = mIF();
        if (!w)
            return poly;
        w->ConvAxis1(FPoints[0].dX, FPoints[0].dY, x1, y1);
        w->ConvAxis1(second.dX, second.dY, x2, y2);
        for (const auto& [px, py] : {std::pair{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}) {
            TPointX q;
            w->ConvAxis2(px, py, q.dX, q.dY);
            poly.push_back(q);
        }
        return poly;
    }
    poly = FPoints;
    if (withCursor)
        poly.push_back(FCursor);
    return poly;
}

std::vector<gdi::TGdiPoint> TAreaSelectTool::OutlinePixels(bool withCursor) {
    std::vector<gdi::TGdiPoint> out;
    IBrelInterface* w = mIF();
    if (!w)
        return out;
    for (const TPointX& q : Outline(withCursor)) {
        double px = 0, py = 0;
        w->ConvAxis1(q.dX, q.dY, px, py);
        out.push_back({int32_t(std::trunc(px + 0.5)), int32_t(std::trunc(py + 0.5))});
    }
    return out;
}

void TAreaSelectTool::Close(bool remove) {
    const std::vector<gdi::TGdiPoint> poly = OutlinePixels(false);
    IBrelInterface* w = mIF();
    // The tool below is current again before the selection changes, so
    // that it hears of the change.
    if (TBrelToolManager* mgr = ToolMgr(); mgr && mgr->CurTool() == this)
        mgr->Cancel();
    if (poly.size() < 3)
        return;
    if (auto* window = dynamic_cast<TEditWindow*>(w))
        window->SelectInArea(poly, remove);
}

TBrelTool* TAreaSelectTool::Below() const noexcept {
    TBrelToolManager* mgr = ToolMgr();
    TBrelTool* below = mgr ? mgr->BkTool() : nullptr;
    return below != this ? below : nullptr;
}

std::string TAreaSelectTool::GetGuideMessage(uint32_t Shift) {
    TBrelTool* below = Below();
    return below ? below->GetGuideMessage(Shift) : std::string();
}

std::string TAreaSelectTool::GetHintMessage() {
    TBrelTool* below = Below();
    return below ? below->GetHintMessage() : std::string();
}

std::string TAreaSelectTool::HelpFile() {
    TBrelTool* below = Below();
    return below ? below->HelpFile() : std::string();
}

int32_t TAreaSelectTool::ContextID() {
    TBrelTool* below = Below();
    return below ? below->ContextID() : 0;
}

void* TAreaSelectTool::SubForm() {
    TBrelTool* below = Below();
    return below ? below->SubForm() : nullptr;
}

} // namespace kel
