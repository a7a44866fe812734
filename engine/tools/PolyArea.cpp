#include "engine/tools/PolyArea.h"

#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/HeaderList.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/editwin/EditSettings.h"
#include "engine/render/HitTest.h"
#include "platform/sys/Codec.h"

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
    WriteRegBool("TeskLu", "POLYCONNECT", bPolyConnect);
    WriteRegInteger("TeskLu", "AREAFONTSIZE", int32_t(std::lround(std::fabs(FontSize * 100))));
    WriteRegInteger("TeskLu", "AREASKETA", SKeta);
}

void TToolPolyArea::InitTool() {
    TBrelTool::InitTool();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
    CalcAreas();
}

void TToolPolyArea::CalcAreas() {
    FAns.clear();
    IBrelInterface* w = mIF();
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    if (!sel)
        return;
    for (int32_t i = 0; i < sel->Count(); ++i) {
        THeader* h = sel->Headers(i);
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
