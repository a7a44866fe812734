#include "engine/tools/HeightCheckTool.h"

#include "engine/dovcalc/PointPick.h"
#include "engine/editwin/DwaUndo.h"

namespace kel {

THeightCheckFormServices& HeightCheckFormServices() noexcept {
    static THeightCheckFormServices s;
    return s;
}

TToolHPrev::TToolHPrev(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {}

TToolHPrev::~TToolHPrev() {
    FForm.reset();
}

void TToolHPrev::Committed(const TLuLineList& before) {
    IBrelInterface* w = mIF();
    if (!w)
        return;
    if (TUndoManager* undo = w->GetUndoList())
        undo->AddUndoData(ueHVLine)->AddUndoHead(static_cast<void*>(const_cast<TLuLineList*>(&before)), -1);
    w->MakeHViewDov(true);
    w->SetModified(true);
}

void TToolHPrev::Created() {
    TBrelTool::Created();
    IBrelInterface* w = mIF();
    TLuLineList* lines = w ? w->GetHViewLines() : nullptr;
    if (!lines)
        return;
    FEditor =
        std::make_unique<TLuHViewEditor>(*lines, [this](const TLuLineList& before) { Committed(before); });
    if (const auto& make = HeightCheckFormServices().MakeForm)
        FForm = make(w->GetForm(), *FEditor, w);
    if (FForm)
        FForm->OnClose = [this] {
            if (ToolMgr())
                ToolMgr()->Cancel();
        };
}

void TToolHPrev::InitTool() {
    TBrelTool::InitTool();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
    if (FForm)
        FForm->Show();
    if (FEditor)
        FEditor->SetEditIndex(0);
}

bool TToolHPrev::CanCancel() {
    return !FEditor || FEditor->EditIndex() != 1;
}

bool TToolHPrev::SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) {
    if (FEditor && (!FForm || FForm->TabIndex() == 0)) {
        const double x = AHitInfo.HitXYD.dX, y = AHitInfo.HitXYD.dY;
        IBrelInterface* w = mIF();
        bool changed = false;
        if (w && w->GetGrCtl()) {
            const gdi::TGdiRect rect = w->GetHitRect(x, y);
            TMgrCtrl* ctx = w->GetGrCtl();
            FEditor->InHitBox = [ctx, rect](double px, double py, double& dist) {
                return PixelDistance(ctx, rect, px, py, dist);
            };
        }
        switch (FEditor->EditMode()) {
        case hvmAdd:
            changed = FEditor->AddPointData(x, y);
            break;
        case hvmEdit:
            changed = FEditor->EditPointData(x, y, 0);
            break;
        case hvmDelete:
            changed = FEditor->DeletePointData(x, y, 0);
            break;
        default:
            break;
        }
        if (FForm)
            FForm->ReadLuLines();
        if (changed && w)
            w->AllRedraw();
    }
    return TBrelTool::SetHitInfo(AHitInfo, QuerySelect);
}

bool TToolHPrev::ShowToolPopup(int32_t X, int32_t Y) {
    if (!FForm || !FEditor || FEditor->EditIndex() != 0 || FForm->TabIndex() != 0)
        return false;
    FForm->PopupTool(X, Y);
    return true;
}

void TToolHPrev::UpdateSubForm() {
    if (FForm)
        FForm->ReadLuLines();
}

void RegisterHeightCheckTool() {
    static const bool once = [] {
        RegisterToolClass(kToolHPrev, &MakeToolOf<TToolHPrev>);
        return true;
    }();
    (void)once;
}

} // namespace kel
