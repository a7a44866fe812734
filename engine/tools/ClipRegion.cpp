/*
 * Builds closed regions from road data and turns them into a selected polygon. The three makers
 * share one pattern: they empty the list, run along one side, come back along the other so that
 * the outline does not cross over itself, and let Finish reject lists that are too short. The
 * tool's window calls for a region twice over: UpdateClipPreview keeps one for DrawShape to paint,
 * and the make button passes a fresh one to MakeClipRegion, which creates the figure.
 */
#include "engine/tools/ClipRegion.h"

#include "alignment/Sorvan.h"
#include "core/records/TeskSyu.h"
#include "engine/controls/MessageDlg.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/HeaderList.h"
#include "engine/drawing/PolylineList.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/render/HitTest.h"
#include "engine/roaddata/HabData.h"
#include "engine/roaddata/SyuChukan.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

// Three points are the least that enclose an area. The first point is not repeated at the end, so
// the list itself stays open.
bool Finish(TMakePolyline& out) {
    if (out.Count() > 2)
        return true;
    out.Clear();
    return false;
}

// The point at along-distance u from the station's centre-line point along
// its direction and across-distance v; false when the station fails.
bool CornerAt(TTeskSYU* syu, double sta, double u, double v, TPointX& p) {
    TTeskXYD x{};
    if (orvSyuXYD1(syu, nullptr, sta, &x) != 0)
        return false;
    double X = 0, Y = 0;
    // The station's centre point and direction serve as the local axes, so u runs along the road
    // and v across it. The result is only written to p when the station was found.
    nubXY2Gbld(2, x.xc, x.yc, x.sc, u, v, &X, &Y);
    p = TPointX(X, Y, 0);
    return true;
}

} // namespace

bool MakeBandRegion(TTeskSYU* syu, const TBandRegionInput& in, TMakePolyline& out) {
    out.Clear();
    if (!syu || !syu->data || syu->nn < 2 || in.SSta1 == in.ESta1)
        return false;
    // The range may be given in either order: 100 to 0 becomes 0 to 100. StartPoint therefore
    // belongs to the lower station and EndPoint to the higher one.
    const double sMin = std::min(in.SSta1, in.ESta1), sMax = std::max(in.SSta1, in.ESta1);
    TPolylineList minus, plus;
    MakeSyuPolylines(minus, syu, nullptr, sMin, sMax, in.OffsetMinus, in.Pitch);
    MakeSyuPolylines(plus, syu, nullptr, sMin, sMax, in.OffsetPlus, in.Pitch);
    TPointX p;
    // The corners are added in outline order: start corner and minus side going forward, both end
    // corners, then the plus side backward and the other start corner. The start extension lies
    // before sMin, hence the negative distance; a corner whose station fails is left out.
    if (in.StartPoint > 0 && CornerAt(syu, sMin, -in.StartPoint, in.OffsetMinus, p))
        out.AddPoint(p);
    for (int i = 0; i < minus.Count(); ++i)
        for (const TPointX& q : minus[i].Points())
            out.AddPoint(TPointX(q.dX, q.dY, 0));
    if (in.EndPoint > 0) {
        if (CornerAt(syu, sMax, in.EndPoint, in.OffsetMinus, p))
            out.AddPoint(p);
        if (CornerAt(syu, sMax, in.EndPoint, in.OffsetPlus, p))
            out.AddPoint(p);
    }
    // Both the polylines and the points in them are taken in reverse; reversing only one of the
    // two would make the outline jump back and forth.
    for (int i = plus.Count() - 1; i >= 0; --i) {
        const auto& pts = plus[i].Points();
        for (auto it = pts.rbegin(); it != pts.rend(); ++it)
            out.AddPoint(TPointX(it->dX, it->dY, 0));
    }
    if (in.StartPoint > 0 && CornerAt(syu, sMin, -in.StartPoint, in.OffsetPlus, p))
        out.AddPoint(p);
    return Finish(out);
}

// Goes up the left stakes and back down the right ones. A row without a positive width on one side
// is skipped for that side only: left widths 5, 0, 5 and right widths 4, 4, 4 give 2 + 3 = 5
// points.
bool MakeWidthStakeRegion(const TTeskHAB_BLOCK& block, TMakePolyline& out) {
    out.Clear();
    for (const TINP& r : block.data)
        if (r.dl > 0)
            out.AddPoint(TPointX(r.dxl, r.dyl, 0));
    for (auto it = block.data.rbegin(); it != block.data.rend(); ++it)
        if (it->dr > 0)
            out.AddPoint(TPointX(it->dxr, it->dyr, 0));
    return Finish(out);
}

bool MakeCPRegion(const std::vector<TPointX>& cp1, const std::vector<TPointX>& cp2, TMakePolyline& out) {
    out.Clear();
    if (cp1.empty() && cp2.empty())
        return false;
    for (const TPointX& p : cp1)
        out.AddPoint(TPointX(p.dX, p.dY, 0));
    if (!cp2.empty()) {
        // The second row starts from whichever of its ends is nearer to the end of the first. With
        // (0,0) (10,0) and (0,5) (10,5), d1 is about 11.2 and d2 is 5, so the second row is added
        // backward and the sides do not cross. With no first row both stay 0 and the order is
        // kept.
        double d1 = 0, d2 = 0;
        if (!cp1.empty()) {
            d1 = std::hypot(cp2.front().dX - cp1.back().dX, cp2.front().dY - cp1.back().dY);
            d2 = std::hypot(cp2.back().dX - cp1.back().dX, cp2.back().dY - cp1.back().dY);
        }
        if (d1 <= d2)
            for (const TPointX& p : cp2)
                out.AddPoint(TPointX(p.dX, p.dY, 0));
        else
            for (auto it = cp2.rbegin(); it != cp2.rend(); ++it)
                out.AddPoint(TPointX(it->dX, it->dY, 0));
    }
    return Finish(out);
}

TToolMakeClipExisting::TToolMakeClipExisting(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {
    Message = [this](const std::string& msg) {
        dwaMessageDlgOwned(this->mIF() ? this->mIF()->GetHWND() : nullptr, msg, mtConfirmation, {mbOK}, 0);
    };
    if (mgr)
        LayerNo = mgr->CurrentLayerNo();
}

void TToolMakeClipExisting::Created() {
    const auto& make = ShapeToolFormServices().MakeClipRegionForm;
    if (!make)
        return;
    FView = make(mIF() ? mIF()->GetForm() : nullptr, ToolMgr());
    if (!FView)
        return;
    FView->OnUpdatePreview = [this] { UpdateClipPreview(); };
    FView->OnMakePoly = [this] {
        // Emptied first, so that the redraws in MakeClipRegion no longer show the preview. Layer
        // and line style are also taken from the window now, replacing the values set at
        // construction.
        FPreviewPoly.Clear();
        LayerNo = FView->LayerNo();
        LineStyle = FView->LineStyle();
        TMakePolyline region;
        const bool made = FView->MakeClipPoly(region);
        MakeClipRegion(region, made);
    };
    CancelOnClose(*FView, ToolMgr());
    FView->Show();
}

int32_t TToolMakeClipExisting::ContextID() {
    if (!FView)
        return 85000;
    switch (FView->PageIndex()) {
    case 0:
        return 85100;
    case 1:
        return 85200;
    default:
        return 85000;
    }
}

void TToolMakeClipExisting::UpdateClipPreview() {
    FPreviewPoly.Clear();
    // The answer is not needed, since DrawShape paints nothing for an empty list.
    if (FView)
        FView->MakeClipPoly(FPreviewPoly);
    if (mIF())
        mIF()->WorkRedraw();
}

void TToolMakeClipExisting::DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool) {
    IBrelInterface* w = mIF();
    if (!canvas || !w || FPreviewPoly.Count() == 0)
        return;
    std::vector<gdi::TGdiPoint> px;
    px.reserve(size_t(FPreviewPoly.Count()));
    for (const TPointX& q : FPreviewPoly.Points()) {
        double x = 0, y = 0;
        w->ConvAxis1(q.dX, q.dY, x, y);
        // Rounds to the nearest pixel and then shifts to the canvas origin: x = 10.6 with an
        // origin of 4 gives 11 - 4 = 7. Using floor keeps the rounding even for negative
        // coordinates, where a plain cast would cut toward zero.
        px.push_back({int32_t(std::floor(x + 0.5)) - xyd.iOrgX, int32_t(std::floor(y + 0.5)) - xyd.iOrgY});
    }
    auto pen = gdi::TGdiPen::Create(gdi::PS_SOLID, 2, 0x00FF00);
    canvas->SelectObject(pen.get());
    if (px.size() < 3)
        canvas->Polyline(px.data(), int(px.size()));
    else
        canvas->Polygon(px.data(), int(px.size()));
}

void TToolMakeClipExisting::InitTool() {
    TBrelTool::InitTool();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
}

THeader* TToolMakeClipExisting::MakeClipRegion(const TMakePolyline& region, bool made) {
    IBrelInterface* w = mIF();
    if (!w)
        return nullptr;
    w->AllRedraw();
    if (!made || region.Count() < 3) {
        if (Message)
            Message("ポリラインを生成できません");
        return nullptr;
    }
    // A copy, because region is const and TPolyLine takes a pointer to writable points.
    std::vector<TPointX> pts = region.Points();
    TPolyLine poly;
    poly.nN = int32_t(pts.size());
    poly.lpPoint = pts.data();
    THeader* h = w->MakePolyline(poly, 1, true);
    if (!h)
        return nullptr;
    // Replaces the low byte by 2 and keeps the high byte: 0x0305 becomes 0x0302.
    SetHeaderAllowZ(h, uint16_t((h->nAllowZ & 0xFF00) | 2));
    h->nAttr = decltype(h->nAttr)(LineStyle.nStyle & 0xFFFF);
    h->nColor = decltype(h->nColor)(LineStyle.nColor);
    h->nLayer = decltype(h->nLayer)(LayerNo);
    // Layer, colour and style are set before this point, so the undo item records the finished
    // figure, still hidden; it is shown afterwards.
    SetHeaderPlot(h, false, -1);
    if (TUndoManager* m = w->GetUndoList())
        if (TUndoItem* item = m->AddUndoData(ueDelete))
            item->AddUndoHead(static_cast<void*>(h), -1);
    SetHeaderPlot(h, true, -1);
    // The new polygon replaces the selection, so the clip tool can use it as its region straight
    // away.
    if (THeaderList* sel = w->GetHeaderList()) {
        sel->Clear();
        sel->Add(h, -1);
    }
    if (ToolMgr())
        ToolMgr()->UpdateSelectShape();
    w->SetModified(true);
    w->ShowGuideMes(0);
    w->UpdateDRect();
    w->AllRedraw();
    return h;
}

} // namespace kel
