// What the edit window does for its tools: figures plotted onto the back
// image, the selection summary, the cursor and the placement of tool
// windows.
#include "engine/drawing/BlockClip.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/DxfOption.h"
#include "engine/editwin/internal/DrawPassScope.h"
#include "engine/editwin/internal/FigureVertices.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/DrawPlot.h"
#include "platform/gdi/qt/QtPainterDevice.h"
#include "platform/sys/Codec.h"

#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <optional>

namespace kel {

namespace {

// The Z shared by every vertex of a line or polyline of at least two
// vertices; none for other figures or differing heights.
std::optional<double> FigureElevation(const THeader* h) {
    const std::vector<TPointX> pts = LineFigureVertices(h);
    if (pts.size() < 2)
        return std::nullopt;
    for (const TPointX& p : pts)
        if (p.dZ != pts[0].dZ)
            return std::nullopt;
    return pts[0].dZ;
}

// ",0.00#####": thousands separated, two to seven decimals.
std::string ElevationText(double z) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7f", std::fabs(z));
    std::string s = buf;
    const size_t dot = s.find('.');
    size_t end = s.size();
    while (end > dot + 3 && s[end - 1] == '0')
        --end;
    std::string frac = s.substr(dot, end - dot);
    std::string whole = s.substr(0, dot);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(size_t(i), ",");
    const bool negative = z < 0 && (whole != "0" || frac.find_first_not_of(".0") != std::string::npos);
    return (negative ? "-" : "") + whole + frac;
}

std::string GroupText(int32_t g) {
    std::string s = std::to_string(std::abs(int64_t(g)));
    for (int i = int(s.size()) - 3; i > 0; i -= 3)
        s.insert(size_t(i), ",");
    return (g < 0 ? "-" : "") + s;
}

} // namespace

void TKelAD00Form::OnePlot(THeader* h) {
    TPlotCtl* plot = FModel->GetPlotCtl();
    if (!plot || !h || FDovDrawing || FBack.isNull())
        return;
    int32_t sx = 0, sy = 0;
    View().ScrollOffset(sx, sy);
    const gdi::TGdiRect f = FigureDeviceRect(plot, h);
    const gdi::TGdiRect grown{f.left - 8, f.top - 8, f.right + 8, f.bottom + 8};
    gdi::TGdiRect R;
    if (!IntersectRect(R, grown, View().ViewBox().Rect()) || RectEmpty(R))
        return;
    {
        gdi::TQtPainterDevice dev(&FBack, gdi::EGdiDeviceKind::Display);
        TMgrCtrl ctx{};
        ctx.vphDC = &dev;
        View().PrepareContext(ctx);
        const TColorModeRestore restoreColor = PlotColorScope();
        const TDrawPassScope scope(sx, sy, R, FBackBlack);
        brelCalcClipRect(&ctx, plot, nullptr);
        brelUpdateGrCtrlDC(plot, &dev);
        PlotFigureAlone(&ctx, plot, h, &R);
        brelUpdateGrCtrlDC(plot, nullptr);
    }
    // A figure hidden meanwhile leaves the selection.
    if (!brelHeaderVisible(plot, h)) {
        THeaderList& sel = FModel->SelectList();
        for (int32_t i = sel.Count() - 1; i >= 0; --i)
            if (sel.Headers(i) == h)
                sel.Delete(h, sel.Items(i).nIdx);
    }
    PaintBox->update(QRect(R.left - sx, R.top - sy, R.right - R.left, R.bottom - R.top));
}

void TKelAD00Form::HeaderDraw(const std::vector<THeader*>& figures) {
    for (THeader* h : figures)
        OnePlot(h);
}

std::string TKelAD00Form::SelectShapeInfoText() {
    TPlotCtl* plot = FModel->GetPlotCtl();
    if (!plot)
        return {};
    const THeaderList& sel = FModel->SelectList();
    bool any = false, oneLayer = true, oneZ = true, oneFlag = true, oneGroup = true;
    uint16_t layer = 0;
    std::optional<double> z;
    bool flag = false;
    int32_t group = 0;
    for (int32_t i = 0; i < sel.Count(); ++i) {
        THeader* h = sel.Headers(i);
        if (!h || !brelHeaderVisible(plot, h))
            continue;
        const std::optional<double> hz = FigureElevation(h);
        const bool hf = (h->GetAllowZ(sel.Items(i).nIdx) & 0x8000) != 0;
        if (!any) {
            any = true;
            layer = h->nLayer;
            z = hz;
            oneZ = hz.has_value();
            flag = hf;
            group = h->nGroupNo;
            continue;
        }
        oneLayer = oneLayer && h->nLayer == layer;
        oneZ = oneZ && hz && *hz == *z;
        oneFlag = oneFlag && hf == flag;
        oneGroup = oneGroup && h->nGroupNo == group;
    }
    if (!any)
        return {};
    std::string layerText = "---";
    if (oneLayer)
        if (const TSetLayer* l = brelGetLayer(plot, layer))
            layerText = FromAnsi(std::string_view(l->szName, strnlen(l->szName, sizeof l->szName)));
    const std::string zText = oneZ ? ElevationText(*z) : "---";
    const std::string flagText = oneFlag ? (flag ? "ON" : "OFF") : "---";
    const std::string groupText = oneGroup && group != 0 ? "/ グループ：" + GroupText(group) : "";
    return "画層名：" + layerText + " / 標高：" + zText + " / 高さ計算抑制：" + flagText + " " + groupText;
}

void TKelAD00Form::UpdateSelectShapeInfo() {
    StatusPanel[3]->setText(QString::fromStdString(SelectShapeInfoText()));
}

void TKelAD00Form::RefreshMouseCursor() {
    int32_t cursor = -1;
    bool showLine = true;
    FModel->ToolMgr().GetMouseCursor(wkHitXyd, cursor, showLine);
    CurShowHide(showLine, cursor);
    PaintBox->update();
}

void TKelAD00Form::AdjustWindowPos(void* form, TDwaWndPos pos) {
    auto* w = static_cast<QWidget*>(form);
    if (!w)
        return;
    // The drawing area's and the window's rectangles on the screen.
    const QRect area(pnlWorld->mapToGlobal(QPoint(0, 0)), pnlWorld->size());
    const QRect window = frameGeometry();
    const bool byWindow = pos >= wpWndLeftTop;
    const QRect& r = byWindow ? window : area;
    const QSize s = w->frameGeometry().size();
    int x = r.left(), y = r.top();
    switch (byWindow ? TDwaWndPos(pos - wpWndLeftTop) : pos) {
    case wpLeftTop:
        break;
    case wpRightTop:
        x = r.left() + r.width() - s.width();
        break;
    case wpLeftBottom:
        y = r.top() + r.height() - s.height();
        break;
    case wpRightBottom:
        x = r.left() + r.width() - s.width();
        y = r.top() + r.height() - s.height();
        break;
    default:
        x = r.left() + (r.width() - s.width()) / 2;
        y = r.top() + (r.height() - s.height()) / 2;
        break;
    }
    // A child widget is placed in its parent's coordinates.
    const QPoint at =
        w->isWindow() || !w->parentWidget() ? QPoint(x, y) : w->parentWidget()->mapFromGlobal(QPoint(x, y));
    w->move(at);
}

bool TKelAD00Form::IsModal() {
    return FCadStyle.test(csModal) || isModal();
}

bool TKelAD00Form::IsKelMode() {
    QAction* a = Item("itmQmb_CalcHeight");
    return a && a->isVisible();
}

} // namespace kel
