#include "engine/tools/ConnectFigures.h"

#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/drawing/HeaderList.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/render/HitTest.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

std::vector<TPointX> Outline(const THeader* h) {
    TPolyLine p;
    HeaderToPolyLine(h, p);
    std::vector<TPointX> v;
    if (p.lpPoint)
        v.assign(p.lpPoint, p.lpPoint + std::max(p.nN, 0));
    FreePolyLine(p);
    return v;
}

bool ConstZ(const std::vector<TPointX>& v) {
    if (v.size() < 2)
        return false;
    for (const TPointX& p : v)
        if (!(p.dZ == v[0].dZ))
            return false;
    return true;
}

void SetAllZ(std::vector<TPointX>& v, double z) {
    for (TPointX& p : v)
        p.dZ = z;
}

// Heights along the connector between its first and last Z by plan length.
void Interpolate(std::vector<TPointX>& c) {
    std::vector<double> s(c.size(), 0);
    for (size_t i = 1; i < c.size(); ++i)
        s[i] = s[i - 1] + std::hypot(c[i].dX - c[i - 1].dX, c[i].dY - c[i - 1].dY);
    const double z0 = c.front().dZ, z1 = c.back().dZ, total = s.back();
    for (size_t i = 0; i < c.size(); ++i)
        c[i].dZ = total > 0 ? nubHDaiked(0, z0, total, z1, s[i]) : z0;
}

int32_t SurfaceRank(TBrelFillAttr a) {
    return a == mfOnFill ? 2 : a == mfOffFill ? 1 : 0;
}

THeader* Replace(IBrelInterface* w, THeader* made, THeader* f1, THeader* f2, bool wasSelected) {
    TPlotCtl* plot = w->GetPlotCtl();
    std::vector<THeader*> old;
    gdi::TGdiRect rect{};
    CollectVisibleHeaders(old, plot, f1, rect);
    if (f2 && f2 != f1)
        CollectVisibleHeaders(old, plot, f2, rect);
    SetHeaderPlot(made, false, -1);
    if (TUndoManager* undo = w->GetUndoList())
        if (TUndoItem* item = undo->AddUndoData(ueDelete)) {
            item->AddUndoHead(static_cast<void*>(made), -1);
            for (THeader* h : old)
                item->AddUndoHead(static_cast<void*>(h), -1);
        }
    for (THeader* h : old)
        SetHeaderPlot(h, false, -1);
    w->AreaPlot(rect);
    SetHeaderPlot(made, true, -1);
    if (wasSelected)
        if (THeaderList* sel = w->GetHeaderList())
            sel->Add(made, -1);
    // A join changes the drawing: closing the window must ask.
    w->SetModified(true);
    w->HeaderDraw({made});
    return made;
}

THeader* Make(IBrelInterface* w, std::vector<TPointX>& pts, uint16_t allowZ, bool closed, THeader* from) {
    TPolyLine poly;
    poly.nN = int32_t(pts.size());
    poly.lpPoint = pts.data();
    THeader* h = w->MakePolyline(poly, allowZ, closed);
    if (h)
        h->CopyHead(*from, false, false);
    return h;
}

} // namespace

std::vector<TPointX> StraightConnector(const TPointX& p0, const TPointX& p1, int32_t count) {
    count = std::max(count, 2);
    std::vector<TPointX> c(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const double t = double(i) / double(count - 1);
        c[size_t(i)] = TPointX(p0.dX + (p1.dX - p0.dX) * t, p0.dY + (p1.dY - p0.dY) * t, 0);
    }
    c.front().dZ = p0.dZ;
    c.back().dZ = p1.dZ;
    return c;
}

THeader* ConnectFigures(IBrelInterface* w, const TConnectEnd& a, const TConnectEnd& b,
                        std::vector<TPointX> connector) {
    if (!w || !a.Figure || !b.Figure || connector.size() < 2)
        return nullptr;
    THeaderList* sel = w->GetHeaderList();
    const bool wasSelected = sel && (sel->IndexOf(a.Figure, -1) >= 0 || sel->IndexOf(b.Figure, -1) >= 0);

    if (a.Figure == b.Figure) {
        std::vector<TPointX> outline = Outline(a.Figure);
        if (outline.empty())
            return nullptr;
        Interpolate(connector);
        const std::vector<TPointX> inner2(connector.begin() + 1, connector.end() - 1);
        auto d2 = [](const TPointX& p, const TPointX& q) {
            return (p.dX - q.dX) * (p.dX - q.dX) + (p.dY - q.dY) * (p.dY - q.dY);
        };
        if (!(d2(connector.front(), outline.back()) < d2(connector.front(), outline.front())))
            std::reverse(outline.begin(), outline.end());
        outline.insert(outline.end(), inner2.begin(), inner2.end());
        THeader* made = Make(w, outline, a.Figure->nAllowZ, true, a.Figure);
        return made ? Replace(w, made, a.Figure, nullptr, wasSelected) : nullptr;
    }

    std::vector<TPointX> o1 = Outline(a.Figure), o2 = Outline(b.Figure);
    if (o1.empty() || o2.empty())
        return nullptr;
    const bool h1 = GetHeaderAllowZ(a.Figure) == 2, h2 = GetHeaderAllowZ(b.Figure) == 2;
    const bool c1 = ConstZ(o1), c2 = ConstZ(o2);
    // Outline 1 ends at its picked end, outline 2 starts at its picked end.
    if (!a.Last)
        std::reverse(o1.begin(), o1.end());
    if (b.Last)
        std::reverse(o2.begin(), o2.end());
    uint16_t allowZ = 1;
    if (!h1 && h2) {
        allowZ = b.Figure->nAllowZ;
        const double z = o2.front().dZ;
        SetAllZ(connector, z);
        SetAllZ(o1, z);
    } else if (h1 && (!h2 || (c1 && c2))) {
        allowZ = a.Figure->nAllowZ;
        const double z = o1.back().dZ;
        SetAllZ(connector, z);
        SetAllZ(o2, z);
    } else if (h1 && h2) {
        allowZ = a.Figure->nAllowZ;
        connector.front().dZ = o1.back().dZ;
        connector.back().dZ = o2.front().dZ;
        Interpolate(connector);
    }
    std::vector<TPointX> result = o1;
    result.insert(result.end(), connector.begin() + 1, connector.end() - 1);
    result.insert(result.end(), o2.begin(), o2.end());
    // The first figure takes the lighting and the higher-ranked surface kind.
    if (!a.Figure->GetLighting() && b.Figure->GetLighting())
        a.Figure->SetLighting(true);
    if (SurfaceRank(b.Figure->GetFillAttr()) > SurfaceRank(a.Figure->GetFillAttr()))
        a.Figure->SetFillAttr(b.Figure->GetFillAttr());
    THeader* made = Make(w, result, allowZ, false, a.Figure);
    return made ? Replace(w, made, a.Figure, b.Figure, wasSelected) : nullptr;
}

} // namespace kel

#include "engine/editwin/EditSettings.h"

namespace kel {

TToolConnect::TToolConnect(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {}

void TToolConnect::InitTool() {
    if (FHitIdx < 0) {
        TBrelTool::InitTool();
        SetToolAttr(taToggle);
        SetActions({TOneAction{evTanten}, TOneAction{evTanten}, TOneAction{evStop}});
        Points.clear();
    }
    FHitIdx = -1;
}

std::string TToolConnect::GetHintMessage() {
    switch (ActionIndex()) {
    case 0:
        return "端点を指示(1/2点目)";
    case 1:
        return "端点を指示(2/2点目)";
    default:
        return "適用ボタン/ダブルクリックで図形を接続";
    }
}

void TToolConnect::ConnectInit(int32_t inserted) {
    const THitInfo* e0 = GetHitInfo(0);
    const THitInfo* e1 = GetHitInfo(1);
    Points =
        StraightConnector(TPointX(e0->HitXYD.dX, e0->HitXYD.dY, e0->HitXYD.dZ),
                          TPointX(e1->HitXYD.dX, e1->HitXYD.dY, e1->HitXYD.dZ), std::max(inserted, 0) + 2);
}

bool TToolConnect::SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) {
    const int32_t step = ActionIndex();
    if (step < 2) {
        TBrelTool::SetHitInfo(AHitInfo, QuerySelect);
        if (step == 0)
            GetActions(1)->SetExcludedFigure(AHitInfo.HitShape, AHitInfo.iTanFlg);
        else
            ConnectInit(ReadRegInteger("TeskLu", "ConnectCount", 0));
        return false;
    }
    QuerySelect = false;
    IBrelInterface* w = mIF();
    if (!w)
        return false;
    const double x = AHitInfo.HitXYD.dX, y = AHitInfo.HitXYD.dY;
    if (FHitIdx >= 0) {
        if (size_t(FHitIdx) < Points.size())
            Points[size_t(FHitIdx)].dX = x, Points[size_t(FHitIdx)].dY = y;
        FHitIdx = -1;
        w->WorkRedraw();
        return false;
    }
    const gdi::TGdiRect hit = w->GetHitRect(x, y);
    for (size_t i = 1; i + 1 < Points.size(); ++i) {
        double px = 0, py = 0;
        w->ConvAxis1(Points[i].dX, Points[i].dY, px, py);
        const int32_t ix = int32_t(std::floor(px + 0.5)), iy = int32_t(std::floor(py + 0.5));
        if (ix - 3 < hit.right && hit.left < ix + 4 && iy - 3 < hit.bottom && hit.top < iy + 4) {
            FHitIdx = int32_t(i);
            break;
        }
    }
    return false;
}

void TToolConnect::DoDblClick(const THitXYD&) {
    if (ActionIndex() == 2)
        ApplyClick();
}

bool TToolConnect::CanCancel() {
    if (ActionIndex() == 2 && FHitIdx >= 0)
        return false;
    return TBrelTool::CanCancel();
}

THeader* TToolConnect::ApplyClick() {
    if (ActionIndex() != 2 || Points.size() < 2)
        return nullptr;
    const THitInfo* e0 = GetHitInfo(0);
    const THitInfo* e1 = GetHitInfo(1);
    THeader* made =
        ConnectFigures(mIF(), {e0->HitShape, e0->iTanFlg == 1}, {e1->HitShape, e1->iTanFlg == 1}, Points);
    if (made) {
        FHitIdx = -1;
        InitTool();
    }
    return made;
}

} // namespace kel
