#include "engine/tools/PolyArea.h"

#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/HeaderList.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/editwin/EditSettings.h"
#include "engine/render/HitTest.h"
#include "platform/gdi/GdiDevice.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/sys/Codec.h"
#include "plot/Plotan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kel {

int32_t NextSiteNumber(TPlotCtl* plot) {
    const AnsiString prefix = ToAnsi("用地");
    int32_t best = 0;
    if (!plot)
        return 1;
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            if (!h->bPlot || uint32_t(h->nType) != BREL_TEXT || !h->lpData)
                continue;
            const auto* t = static_cast<const TText*>(h->lpData);
            if (!t->bSiteText || !t->lpStr)
                continue;
            const size_t len = std::strlen(t->lpStr);
            if (len < prefix.size() || std::memcmp(t->lpStr, prefix.data(), prefix.size()) != 0)
                continue;
            const char* rest = t->lpStr + prefix.size();
            const char* end = t->lpStr + len;
            int32_t n = 0;
            const auto r = std::from_chars(rest, end, n);
            if (r.ec != std::errc() || r.ptr != end)
                n = 0;
            best = std::max(best, n);
        }
    return best + 1;
}

std::string AreaText(double area, int32_t keta) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(keta, 0, 9), area);
    return buf;
}

TToolPolyArea::TToolPolyArea(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {
    if (mgr)
        LayerNo = mgr->CurrentLayerNo();
    bPolyConnect = ReadRegBool("TeskLu", "POLYCONNECT", true);
    FontSize = std::abs(ReadRegInteger("TeskLu", "AREAFONTSIZE", 300)) / 100.0;
    SKeta = std::clamp(ReadRegInteger("TeskLu", "AREASKETA", 5), 0, 9);
}

void TToolPolyArea::StoreSettings() const {
    TRegWriteBatch batch;
    WriteRegBool("TeskLu", "POLYCONNECT", bPolyConnect);
    WriteRegInteger("TeskLu", "AREAFONTSIZE", int32_t(std::lround(std::fabs(FontSize * 100))));
    WriteRegInteger("TeskLu", "AREASKETA", SKeta);
}

void TToolPolyArea::Created() {
    const auto& make = ShapeToolFormServices().MakePolyAreaForm;
    if (!make)
        return;
    FView = make(mIF() ? mIF()->GetForm() : nullptr, ToolMgr());
    if (!FView)
        return;
    FView->OnUpdateClick = [this] {
        ReadForm();
        CalcAreas();
    };
    FView->OnMakeClick = [this] {
        ReadForm();
        MakeSiteTexts();
        if (FView)
            FView->UpdateSiteList();
    };
    CancelOnClose(*FView, ToolMgr());
    ReadForm();
    FView->Show();
}

void TToolPolyArea::ReadForm() {
    if (!FView)
        return;
    LayerNo = FView->LayerNo();
    ColorNo = FView->ColorNo();
    bPolyConnect = FView->PolyConnect();
    FontSize = FView->FontSize();
    SKeta = std::clamp(FView->SKeta(), 0, 9);
}

void TToolPolyArea::InitTool() {
    TBrelTool::InitTool();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
    ReadForm();
    CalcAreas();
}

void TToolPolyArea::SelectionChanged() {
    ReadForm();
    CalcAreas();
    if (FView)
        FView->UpdateSiteList();
}

void TToolPolyArea::LayerListChanged() {
    if (!FView)
        return;
    FView->InitLayerList();
    FView->UpdateSiteList();
}

double TToolPolyArea::TextPixelHeight() {
    // The text height is millimetres of the paper: FontSize x the scale's
    // denominator / 1000 in drawing units, measured through the window's
    // transform.
    IBrelInterface* w = mIF();
    if (!w)
        return 0;
    double scale = 1000;
    if (TMgrCtrl* g = w->GetGrCtl(); g && g->lScale > 0)
        scale = g->lScale;
    const double h = FontSize * scale / 1000.0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    w->ConvAxis1(0, 0, x0, y0);
    w->ConvAxis1(0, h, x1, y1);
    return std::hypot(x1 - x0, y1 - y0);
}

void TToolPolyArea::DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool) {
    IBrelInterface* w = mIF();
    if (!canvas || !w || FAns.empty())
        return;
    const double ph = TextPixelHeight();
    if (!(ph < 4096) || ph < 1)
        return;
    // Colours 7 and 8 follow the background (white on black); others by
    // the number table; 256 is the layer's colour (7 without the layer).
    int32_t no = ColorNo;
    if (no == 256) {
        no = 7;
        if (TPlotCtl* plot = w->GetPlotCtl();
            plot && LayerNo >= 0 && LayerNo < int32_t(kLayerCount) && IsTableRecord(plot->lpLayer[LayerNo]))
            no = plot->lpLayer[LayerNo]->nColor;
    }
    const gdi::TColorRef color =
        no == 7 || no == 8 ? (w->GetBackColorFlg() ? 0xFFFFFF : 0x000000) : ColorNoToRGB(no);
    gdi::TLogFontA lf{};
    lf.lfHeight = -int32_t(ph);
    lf.lfWeight = 400;
    lf.lfCharSet = 128;
    const AnsiString face = ToAnsi("ＭＳ ゴシック");
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
    auto font = gdi::TGdiFont::Create(lf);
    canvas->SelectObject(font.get());
    canvas->SetTextColor(color);
    canvas->SetBkMode(gdi::TRANSPARENT);
    const int32_t sw = canvas->GetDeviceCaps(gdi::HORZRES), sh = canvas->GetDeviceCaps(gdi::VERTRES);
    for (const TPolyAreaWork& a : FAns) {
        double px = 0, py = 0;
        w->ConvAxis1(a.dX, a.dY, px, py);
        const int32_t x = int32_t(std::floor(px + 0.5)) - xyd.iOrgX,
                      y = int32_t(std::floor(py + 0.5)) - xyd.iOrgY;
        const std::u16string text(a.szStr.begin(), a.szStr.end());
        gdi::TGdiSize size{};
        canvas->GetTextExtentPoint32W(text.data(), int(text.size()), &size);
        const int32_t left = x - (size.cx + 1) / 2, top = y - size.cy / 2;
        if (left + size.cx < 0 || top + size.cy < 0 || left > sw || top > sh)
            continue;
        canvas->TextOutW(left, top, text.data(), int(text.size()));
    }
}

void TToolPolyArea::CalcAreas() {
    FAns.clear();
    IBrelInterface* w = mIF();
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    if (!sel)
        return;
    // In drawing order: the site texts are numbered as the areas come.
    for (THeader* h : HeadersInDrawingOrder(*sel, w->GetPlotCtl())) {
        if (!h || !h->bPlot)
            continue;
        TPolyAreaWork a;
        if (!w->GetPolyArea(h, bPolyConnect, a.dX, a.dY, a.dArea))
            continue;
        a.szStr = AreaText(a.dArea, SKeta);
        a.Head = h;
        FAns.push_back(a);
    }
    w->WorkRedraw();
}

std::vector<THeader*> TToolPolyArea::MakeSiteTexts() {
    std::vector<THeader*> made;
    IBrelInterface* w = mIF();
    if (!w || FAns.empty())
        return made;
    TUndoItem* undo = nullptr;
    if (TUndoManager* m = w->GetUndoList())
        undo = m->AddUndoData(ueDelete);
    int32_t n = NextSiteNumber(w->GetPlotCtl());
    for (const TPolyAreaWork& a : FAns) {
        const AnsiString text = ToAnsi("用地" + std::to_string(n));
        THeader* h = w->MakeText(a.dX, a.dY, 1.5707963267948966, FontSize, 1, text, 21, 0, 0);
        if (!h)
            continue;
        auto* t = static_cast<TText*>(h->lpData);
        t->bSiteText = true;
        t->SiteSpace = a.dArea;
        h->nColor = decltype(h->nColor)(ColorNo);
        h->nLayer = decltype(h->nLayer)(LayerNo);
        SetHeaderPlot(h, false, -1);
        if (undo) {
            undo->AddUndoHead(static_cast<void*>(a.Head), -1);
            undo->AddUndoHead(static_cast<void*>(h), -1);
        }
        SetHeaderPlot(h, true, -1);
        made.push_back(h);
        ++n;
    }
    if (THeaderList* sel = w->GetHeaderList())
        sel->Clear();
    FAns.clear();
    w->SetModified(true);
    w->AllRedraw();
    if (ToolMgr())
        ToolMgr()->UpdateSelectShape();
    return made;
}

} // namespace kel
