#include "engine/drawing/BlockClip.h"

#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/drawing/internal/Slots.h"
#include "platform/sys/CBoundary.h"
#include "plot/Plotan.h"

#include <algorithm>
#include <map>
#include <vector>

namespace kel {

using gdi::TGdiRect;
using gdi::TGdiRef;
using gdi::TGdiRegion;

namespace {

// Region fields sit at packed offsets: read and cleared by value.
void Release(TGdiRegion** field) noexcept {
    if (TGdiRegion* r = LoadField(field))
        r->Release();
    StoreField<TGdiRegion*>(field, nullptr);
}

TGdiRegion* Share(TGdiRegion* r) noexcept {
    if (r)
        r->AddRef();
    return r;
}

TGdiRect Intersect(const TGdiRect& a, const TGdiRect& b) noexcept {
    TGdiRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom)
        return {0, 0, 0, 0};
    return r;
}

TGdiRect Moved(const TGdiRect& r, int32_t dx, int32_t dy) noexcept {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

int32_t SxfState(TBlock* b) {
    return brelBlockSxfState(b);
}

bool TakesNoPart(TBlock* b) {
    int32_t s = SxfState(b);
    return s >= 1 && s <= 5;
}

} // namespace

void FreePlotCtlRegions(TPlotCtl* p) noexcept {
    if (!p)
        return;
    Release(&p->hWakuRgn);
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext) {
        Release(&b->hClpRgn);
        Release(&b->hRectRgn);
    }
}

void MakeBlockClipRegions(TMgrCtrl* ctl, TPlotCtl* p, TBlock* b) {
    if (!ctl || !p || !b || TakesNoPart(b))
        return;
    int32_t ox = 0, oy = 0;
    mgrGetMgrOrg(&ox, &oy);
    Release(&b->hClpRgn);
    Release(&b->hRectRgn);
    TMgrCtrl local;
    if (b->nClpMode == 1) {
        SetupBlockMgrCtrl(&local, ctl, p, b);
        DRectToDeviceRect(&local, b->dClpRect, b->iClpRect);
        const double xs[4] = {b->dClpRect[0].dX, b->dClpRect[1].dX, b->dClpRect[1].dX, b->dClpRect[0].dX};
        const double ys[4] = {b->dClpRect[0].dY, b->dClpRect[0].dY, b->dClpRect[1].dY, b->dClpRect[1].dY};
        gdi::TGdiPoint pts[4];
        for (int i = 0; i < 4; ++i) {
            int32_t dx = 0, dy = 0;
            mgrConvAxis1(&local, xs[i], ys[i], &dx, &dy);
            pts[i] = {dx - ox, dy - oy};
        }
        b->hRectRgn = TGdiRegion::CreatePolygon(pts, 4, gdi::WINDING).Detach();
    } else if (b->nClpMode == 2) {
        if (b->nSpMode != 0)
            SetupPaperZeroCtrl(&local, ctl);
        else
            SetupPaperMarginCtrl(&local, ctl, p);
        DRectToDeviceRect(&local, b->dClpRect, b->iClpRect);
        TGdiRect r = Intersect(Moved(b->iClpRect, -ox, -oy), {0, 0, kRegionLimit - 1, kRegionLimit - 1});
        if (r.right > r.left || r.bottom > r.top) {
            ++r.right;
            ++r.bottom;
        } else {
            r = {0, 0, 0, 0};
        }
        b->hRectRgn = TGdiRegion::CreateRect(r.left, r.top, r.right + 1, r.bottom + 1).Detach();
    } else {
        b->hClpRgn = Share(p->hWakuRgn);
        return;
    }
    int32_t state = brelBlockClipState(b);
    if (state == 0 || state == 2) {
        b->hClpRgn = p->hWakuRgn ? TGdiRegion::Combine(b->hRectRgn, p->hWakuRgn, gdi::RGN_AND).Detach()
                                 : TGdiRegion::Combine(b->hRectRgn, nullptr, gdi::RGN_COPY).Detach();
    } else {
        b->hClpRgn = Share(p->hWakuRgn);
    }
}

void ClipOutBlocks(TPlotCtl* p, const std::function<void(TBlock&, TBlock&)>& cut) {
    if (!p)
        return;
    std::map<int32_t, std::vector<TBlock*>> levels;
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext) {
        if (TakesNoPart(b))
            continue;
        int32_t state = brelBlockClipState(b);
        int32_t lv = 0;
        if ((state == 1 || state == 2) && !b->EmptyClipRect())
            lv = brelIsMoveBlock(b) ? 2 : 1;
        if (!brelBlockVisible(p, b))
            continue;
        levels[lv].push_back(b);
    }
    if (levels.size() < 2)
        return;
    std::vector<TBlock*> higher = levels.rbegin()->second;
    for (auto it = std::next(levels.rbegin()); it != levels.rend(); ++it) {
        for (TBlock* lower : it->second)
            for (TBlock* h : higher)
                cut(*lower, *h);
        if (std::next(it) != levels.rend())
            higher.insert(higher.end(), it->second.begin(), it->second.end());
    }
}

TBackupRgnClass::~TBackupRgnClass() {
    Release(&FRgn);
    for (auto& [block, regions] : FSaved) {
        Release(&regions.first);
        Release(&regions.second);
    }
}

void TBackupRgnClass::DisableRgn(TBlock* b) {
    if (!b)
        return;
    auto& slot = FSaved[b];
    Release(&slot.first);
    Release(&slot.second);
    slot = {LoadField(&b->hClpRgn), LoadField(&b->hRectRgn)};
    StoreField<TGdiRegion*>(&b->hClpRgn, nullptr);
    StoreField<TGdiRegion*>(&b->hRectRgn, nullptr);
}

void TBackupRgnClass::EnableRgn(TBlock* b) {
    if (!b)
        return;
    Release(&b->hClpRgn);
    Release(&b->hRectRgn);
    auto it = FSaved.find(b);
    if (it == FSaved.end())
        return;
    StoreField(&b->hClpRgn, it->second.first);
    StoreField(&b->hRectRgn, it->second.second);
    FSaved.erase(it);
}

TBackupRgnClass* BackupPlotCtlRegions(TPlotCtl* p) {
    auto* backup = new TBackupRgnClass();
    if (!p)
        return backup;
    backup->FRgn = LoadField(&p->hWakuRgn);
    StoreField<TGdiRegion*>(&p->hWakuRgn, nullptr);
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        backup->DisableRgn(b);
    return backup;
}

void RestorePlotCtlRegions(TPlotCtl* p, TBackupRgnClass* backup) {
    if (!backup)
        return;
    if (p) {
        FreePlotCtlRegions(p);
        StoreField(&p->hWakuRgn, backup->FRgn);
        backup->FRgn = nullptr;
        for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
            backup->EnableRgn(b);
    }
    delete backup;
}

} // namespace kel

using namespace kel;

extern "C" {

KEL_EXPORT bool brelCalcClipRect(TMgrCtrl* ctl, TPlotCtl* p, const gdi::TGdiRect* rect) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!ctl || !p)
            return false;
        FreePlotCtlRegions(p);
        int32_t ox = 0, oy = 0;
        mgrGetMgrOrg(&ox, &oy);
        const TGdiRect whole{0, 0, kRegionLimit, kRegionLimit};
        if (rect) {
            TGdiRect r = Intersect(Moved(*rect, -ox, -oy), whole);
            p->hWakuRgn = TGdiRegion::CreateRect(r.left, r.top, r.right, r.bottom).Detach();
        } else if (ctl->vphDC && ctl->vphDC->ClipRegion()) {
            p->hWakuRgn = TGdiRegion::Combine(ctl->vphDC->ClipRegion(), nullptr, gdi::RGN_COPY).Detach();
        } else {
            p->hWakuRgn = TGdiRegion::CreateRect(whole.left, whole.top, whole.right, whole.bottom).Detach();
        }
        for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
            MakeBlockClipRegions(ctl, p, b);
        ClipOutBlocks(p, [&](TBlock& lower, TBlock& higher) {
            if (!higher.hRectRgn || !lower.hClpRgn)
                return;
            TGdiRef<TGdiRegion> cutOut = TGdiRegion::Combine(lower.hClpRgn, higher.hRectRgn, gdi::RGN_DIFF);
            if (!cutOut)
                return;
            Release(&lower.hClpRgn); // a shared frame region keeps its other holders
            lower.hClpRgn = cutOut.Detach();
        });
        return true;
    });
}

} // extern "C"
