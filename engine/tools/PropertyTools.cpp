#include "engine/tools/PropertyTools.h"

#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/drawing/HeaderList.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/editwin/EditCommands.h"
#include "engine/render/FigureHeights.h"
#include "engine/render/HitTest.h"
#include "engine/sxf/SxfFeature.h"
#include "engine/tools/SelectConditions.h"

namespace kel {

namespace {

bool IsText(const THeader* h) {
    return h->nType == BREL_TEXT || h->nType == BREL_SXFTEXT;
}

bool AllPointsMeet(THeader* h, int32_t index, bool below, double limit) {
    TPolyLine p;
    HeaderToPolyLineEx(h, p, false, h->nType == BREL_POINTCLOUD ? index : -1);
    bool ok = p.lpPoint && p.nN > 0;
    for (int32_t i = 0; ok && i < p.nN; ++i)
        ok = below ? p.lpPoint[i].dZ - limit <= 1e-6 : p.lpPoint[i].dZ - limit >= -1e-6;
    FreePolyLine(p);
    return ok;
}

uint16_t StateOf(THeader* h, int32_t index) {
    return h->nType == BREL_POINTCLOUD && index >= 0 ? h->GetAllowZ(index) : h->nAllowZ;
}

uint16_t NewState(uint16_t w, bool on) {
    if (w == 0)
        w = 1;
    return on ? uint16_t(w | kAllowZCalc) : uint16_t(w & ~kAllowZCalc);
}

} // namespace

bool CalcSuppressCondition(THeader* h, int32_t index, int32_t cond, double limit) {
    if (!h)
        return false;
    switch (cond) {
    case 0:
        return true;
    case 1:
        return AllPointsMeet(h, index, true, limit);
    case 2:
        return AllPointsMeet(h, index, false, limit);
    case 3:
        return IsText(h) || (StateOf(h, index) & 0x0002) == 0;
    case 4:
        return !IsText(h) && (StateOf(h, index) & 0x0002) != 0;
    default:
        return false;
    }
}

int32_t ApplyCalcSuppress(const THitTestRecList& list, bool on, int32_t cond, double limit) {
    int32_t changed = 0;
    for (const THitTestRec& r : list) {
        THeader* h = r.HitHead;
        const int32_t idx = h && h->nType == BREL_POINTCLOUD ? r.Cord : -1;
        if (!CalcSuppressCondition(h, idx, cond, limit))
            continue;
        const uint16_t before = StateOf(h, idx);
        const uint16_t after = NewState(before, on);
        if (after == before)
            continue;
        if (before == 0)
            h->SetAllowZ(1, idx);
        SetAllowZFlag(h, on, kAllowZCalc, idx);
        ++changed;
    }
    return changed;
}

// ---------------------------------------------------------------------------

TToolHCalcMode::TToolHCalcMode(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {}

TToolHCalcMode::~TToolHCalcMode() = default;

std::string TToolHCalcMode::GetHintMessage() {
    return FSimpleMode ? "抑制/解除ボタンで図形の高さ計算抑制を設定"
                       : "抑制/解除ボタンで選択図形の高さ計算抑制を一括設定";
}

void TToolHCalcMode::SetForm(std::unique_ptr<IY00Form> form) {
    FForm = std::move(form);
    if (!FForm)
        return;
    FForm->OnCalcOnClick = [this] { Suppress(true); };
    FForm->OnCalcOffClick = [this] { Suppress(false); };
    FForm->OnClose = [this] {
        if (ToolMgr())
            ToolMgr()->Cancel();
    };
    FForm->SetSimpleMode(FSimpleMode);
    FForm->Show();
}

void TToolHCalcMode::Created() {
    const TBrelStyle style = mIF() ? mIF()->GetCadStyle() : TBrelStyle();
    FSimpleMode = !style.test(0) && style.test(1);
    if (const auto& make = LuToolFormServices().MakeY00Form)
        SetForm(make(mIF() ? mIF()->GetForm() : nullptr, ToolMgr()));
}

void TToolHCalcMode::InitTool() {
    TBrelTool::InitTool();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
    if (FSimpleMode && mIF())
        mIF()->AllRedraw();
}

bool TToolHCalcMode::Suppress(bool on) {
    IBrelInterface* w = mIF();
    if (!w)
        return false;
    const int32_t cond = FForm ? FForm->SelectIndex() : 0;
    const double limit = FForm ? FForm->Limit() : 0;
    THitTestRecList list;
    THeaderList* sel = w->GetHeaderList();
    const bool fromSelection = sel && sel->Count() > 0;
    if (fromSelection) {
        for (int32_t i = 0; i < sel->Count(); ++i)
            list.push_back({sel->Headers(i), sel->Items(i).nIdx});
    } else {
        if (!FSimpleMode) {
            if (FForm)
                FForm->SetEnabled(false);
            const auto& ask = EditDialogServices().Ask;
            const bool ok =
                ask && ask(w->GetHWND(), "選択図形がありません\r\n全ての図形に対して処理を実行します",
                           TAskKind::OkCancel, TAskIcon::Information);
            if (FForm)
                FForm->SetEnabled(true);
            if (!ok)
                return false;
        }
        brelSelectHeaderAll2(w->GetPlotCtl(), list);
    }
    // The undo step is recorded only when some entry's state will change.
    THitTestRecList taken;
    for (const THitTestRec& r : list) {
        const int32_t idx = r.HitHead && r.HitHead->nType == BREL_POINTCLOUD ? r.Cord : -1;
        if (CalcSuppressCondition(r.HitHead, idx, cond, limit) &&
            NewState(StateOf(r.HitHead, idx), on) != StateOf(r.HitHead, idx))
            taken.push_back(r);
    }
    if (taken.empty())
        return false;
    if (fromSelection) {
        if (!w->AddUndoBuffer_SelectShape(ueMovePnt))
            return false;
    } else if (!FSimpleMode) {
        if (TUndoManager* undo = w->GetUndoList())
            if (TUndoItem* item = undo->AddUndoData(ueMovePnt))
                for (const THitTestRec& r : taken)
                    item->AddUndoHead(static_cast<void*>(r.HitHead), r.Cord);
    }
    ApplyCalcSuppress(taken, on, cond, limit);
    if (sel)
        sel->Clear();
    w->AllRedraw();
    if (ToolMgr())
        ToolMgr()->UpdateSelectShape();
    w->SetModified(true);
    return true;
}

// ---------------------------------------------------------------------------

TToolProperty::TToolProperty(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {}

TToolProperty::~TToolProperty() = default;

void TToolProperty::SetForm(std::unique_ptr<ILin00Form> form) {
    FForm = std::move(form);
    if (!FForm)
        return;
    FForm->OnBeginApply = [this] { BeginApply(); };
    FForm->OnApplyLayer = [this] { ApplyLayer(); };
    FForm->OnApplyColor = [this] { ApplyColor(); };
    FForm->OnApplyLStyle = [this] { ApplyLStyle(); };
    FForm->OnApplyHInFlg = [this] { ApplyHInFlg(); };
    FForm->OnEndApply = [this] { EndApply(); };
    FForm->OnApplyHClear = [this] { ApplyHClear(); };
    FForm->OnClose = [this] {
        if (ToolMgr())
            ToolMgr()->Cancel();
    };
    TNamedNumbers layers;
    if (mIF())
        mIF()->GetLayerListSpc(layers);
    FForm->SetLayerList(layers);
    SelectionChanged();
    FForm->Show();
}

void TToolProperty::Created() {
    if (const auto& make = LuToolFormServices().MakeLin00Form)
        SetForm(make(mIF() ? mIF()->GetForm() : nullptr, ToolMgr()));
}

void TToolProperty::InitTool() {
    TBrelTool::InitTool();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
}

void TToolProperty::SelectionChanged() {
    if (!FForm)
        return;
    THeaderList* sel = mIF() ? mIF()->GetHeaderList() : nullptr;
    if (!sel || sel->Count() == 0) {
        FForm->SetLayerIndex(-1);
        FForm->SetColorNo(-1);
        FForm->SetLineStyle(-1);
        FForm->SetHInFlg(2);
        FForm->SetIsSelect(false);
        return;
    }
    THeader* first = sel->Headers(0);
    const int32_t idx0 = sel->Items(0).nIdx;
    int32_t layer = first->nLayer;
    int32_t color = first->GetColor(first->nType == BREL_POINTCLOUD ? idx0 : -1);
    int32_t flag = (first->GetAllowZ(first->nType == BREL_POINTCLOUD ? idx0 : -1) & 0xFF) == 2 ? 1 : 0;
    int32_t style = -1;
    bool styleSet = false;
    for (int32_t i = 0; i < sel->Count(); ++i) {
        THeader* h = sel->Headers(i);
        const int32_t idx = h->nType == BREL_POINTCLOUD ? sel->Items(i).nIdx : -1;
        if (!IsText(h)) {
            if (!styleSet)
                style = h->nAttr, styleSet = true;
            else if (h->nAttr != style)
                style = -1;
        }
        if (i == 0)
            continue;
        if (h->nLayer != layer)
            layer = -1;
        if (h->nColor != color)
            color = -1;
        const int32_t f = (h->GetAllowZ(idx) & 0xFF) == 2 ? 1 : 0;
        if (f != flag)
            flag = 2;
    }
    if (!styleSet)
        style = -1;
    FForm->SetLayerIndex(layer);
    FForm->SetColorNo(color);
    FForm->SetLineStyle(style);
    FForm->SetHInFlg(flag);
    FForm->SetIsSelect(true);
}

void TToolProperty::LayerListChanged() {
    if (!FForm || !mIF())
        return;
    const int32_t keep = FForm->LayerIndex();
    TNamedNumbers layers;
    mIF()->GetLayerListSpc(layers);
    FForm->SetLayerList(layers);
    FForm->SetLayerIndex(keep);
}

bool TToolProperty::RecordOnce() {
    if (FRecorded)
        return true;
    FRecorded = mIF() && mIF()->AddUndoBuffer_SelectShape(ueProp);
    return FRecorded;
}

void TToolProperty::BeginApply() {
    FApplyModified = false;
    FRecorded = false;
}

namespace {

template <class Fn> void ForSelection(IBrelInterface* w, Fn&& fn) {
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    for (int32_t i = 0; sel && i < sel->Count(); ++i)
        fn(sel->Headers(i), sel->Headers(i)->nType == BREL_POINTCLOUD ? sel->Items(i).nIdx : -1);
}

} // namespace

void TToolProperty::ApplyLayer() {
    const int32_t layer = FForm ? FForm->LayerIndex() : -1;
    if (layer < 0)
        return;
    ForSelection(mIF(), [&](THeader* h, int32_t) {
        if (h->nLayer == layer || !RecordOnce())
            return;
        h->nLayer = uint16_t(layer);
        if (TSFigShape* s = h->OrgSxfShape; s && s->lpStruct)
            SetFeatureLayer(s->FType, s->lpStruct, layer);
        FApplyModified = true;
    });
}

void TToolProperty::ApplyColor() {
    const int32_t color = FForm ? FForm->ColorNo() : -1;
    if (color < 0)
        return;
    ForSelection(mIF(), [&](THeader* h, int32_t idx) {
        if (h->GetColor(idx) == color || !RecordOnce())
            return;
        h->SetColor(color, idx);
        if (TSFigShape* s = h->OrgSxfShape; s && s->lpStruct)
            SetFeatureColor(s->FType, s->lpStruct, color);
        FApplyModified = true;
    });
}

void TToolProperty::ApplyLStyle() {
    const int32_t style = FForm ? FForm->LineStyle() : -1;
    if (style < 0)
        return;
    ForSelection(mIF(), [&](THeader* h, int32_t) {
        if (IsText(h) || h->nAttr == style || !RecordOnce())
            return;
        h->nAttr = int16_t(style);
        if (TSFigShape* s = h->OrgSxfShape; s && s->lpStruct)
            SetFeatureLineType(s->FType, s->lpStruct, style);
        FApplyModified = true;
    });
}

void TToolProperty::ApplyHInFlg() {
    if (!FForm || FForm->HInFlg() == 2)
        return;
    const uint16_t mode = FForm->HInFlg() == 1 ? 2 : 1;
    ForSelection(mIF(), [&](THeader* h, int32_t idx) {
        if ((h->GetAllowZ(idx) & 0xFF) == mode || !RecordOnce())
            return;
        SetHeightMode(h, mode, idx);
        FApplyModified = true;
    });
}

void TToolProperty::EndApply() {
    IBrelInterface* w = mIF();
    if (FApplyModified && w) {
        if (THeaderList* sel = w->GetHeaderList())
            sel->Clear();
        if (ToolMgr())
            ToolMgr()->UpdateSelectShape();
        w->SetModified(true);
        w->AllRedraw();
    }
    FApplyModified = false;
    FRecorded = false;
}

void TToolProperty::ApplyHClear() {
    IBrelInterface* w = mIF();
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    if (!sel || sel->Count() == 0 || !w->AddUndoBuffer_SelectShape(ueMovePnt))
        return;
    ForSelection(w, [](THeader* h, int32_t idx) { SetHeaderHeight(h, 0, idx); });
    w->SetModified(true);
    w->AllRedraw();
}

} // namespace kel
