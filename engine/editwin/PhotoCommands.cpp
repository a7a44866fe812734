#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/SurfaceCommands.h"
#include "engine/raster/KelDibz.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/RasterFigure.h"
#include "engine/tin/TinFigures.h"

#include <algorithm>

namespace kel {

std::vector<THeader*> RasterFigures(TPlotCtl* p) {
    std::vector<THeader*> list;
    for (TBlock* b = p ? p->lpTopBlock : nullptr; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_DIBDATA)
                list.push_back(h);
    return list;
}

bool RemovePhotos(TEditWindow& w) {
    TPlotCtl* p = w.GetPlotCtl();
    const std::vector<THeader*> photos = RasterFigures(p);
    if (photos.empty())
        return false;
    std::vector<int32_t> chosen;
    if (w.IsDebug() || photos.size() > 1) {
        const auto& choose = SurfaceDialogServices().ChoosePhotos;
        if (choose)
            chosen = choose(w, int32_t(photos.size()), 16200);
    } else {
        chosen = {0};
    }
    chosen.erase(std::remove_if(chosen.begin(), chosen.end(),
                                [&](int32_t i) { return i < 0 || i >= int32_t(photos.size()); }),
                 chosen.end());
    if (chosen.empty())
        return false;
    if (!AskUser(w, "航空写真を削除してよろしいですか？", TAskKind::OkCancel))
        return false;
    w.ToolMgr().AllCancel();
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    // The highest number first, so that the numbers stay valid; each leaves
    // the area index and the selection before it is freed.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        THeader* h = photos[size_t(*it)];
        if (p->AreaHed)
            RemoveHeaderArea(p, h);
        if (h->nAlign != 0)
            w.SelectList().Delete(h, -1);
        DeletePhotoHeader(&w, *it);
    }
    if (const auto& deleted = SurfaceDialogServices().RasterDeleted)
        deleted(w);
    w.UpdateDRect();
    w.AllRedraw();
    w.SetModified(true);
    return true;
}

void RaisePhotoZOrder(TEditWindow& w) {
    for (THeader* h : RasterFigures(w.GetPlotCtl()))
        if (std::unique_ptr<TKelDibz> d = FigureDibz(h)) {
            d->SetZOrder(uint8_t(std::min(255, d->ZOrder() + 1)));
            SetFigureDibz(h, *d);
        }
}

} // namespace kel
