/*
 * Collects the figures that take surface heights, records them for undo and then has their heights
 * calculated. The tool reads the options from its window at the moment of Apply and passes them to
 * ApplyTinHeight, which itself needs neither tool nor window form.
 */
#include "engine/tools/TinHeightTool.h"

#include "engine/drawing/HeaderList.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/editwin/EditCommands.h"
#include "engine/render/HitTest.h"

namespace kel {

TTinHeightSetting TTinHeightOptions::Setting() const noexcept {
    // One byte per option, the first lowest: the defaults, with CalcHeightMode alone set, give
    // 0x01000000; with UnderZero as well, 0x01000001.
    return TTinHeightSetting{uint32_t(UnderZero) | uint32_t(ArcPolyMode) << 8 | uint32_t(IntegerMode) << 16 |
                             uint32_t(CalcHeightMode) << 24};
}

bool ApplyTinHeight(IBrelInterface* mIF, const TTinHeightOptions& options) {
    auto* surfaces = dynamic_cast<IBrelSurfaces*>(mIF);
    if (!mIF || !mIF->GetPlotCtl())
        return false;
    std::vector<THeader*> targets;
    THeaderList* sel = mIF->GetHeaderList();
    if (sel && sel->Count() > 0) {
        for (int32_t i = 0; i < sel->Count(); ++i)
            targets.push_back(sel->Headers(i));
    } else {
        // Without an Ask service, or after a no, targets stays empty and the run ends below with
        // false.
        const auto& ask = EditDialogServices().Ask;
        if (ask && ask(mIF->GetHWND(),
                       "選択中の図形がありません\r\n全ての図形に対して処理を実行してよろしいですか？",
                       TAskKind::YesNo, TAskIcon::Information))
            brelSelectHeaderAll(mIF->GetPlotCtl(), targets);
    }
    FilterHeightTargets(mIF->GetPlotCtl(), targets);
    if (targets.empty())
        return false;
    // Recorded after the filter and before the heights change, so the item holds the old values of
    // just the figures worked on.
    if (TUndoManager* undo = mIF->GetUndoList())
        if (TUndoItem* item = undo->AddUndoData(ueMovePnt))
            for (THeader* h : targets)
                item->AddUndoHead(static_cast<void*>(h), -1);
    if (surfaces)
        ApplyTinHeightsToList(*surfaces, mIF->GetPlotCtl(), targets, options.Setting());
    mIF->SetModified(true);
    if (sel)
        sel->Clear();
    mIF->AllRedraw();
    return true;
}

TToolTinHeight::TToolTinHeight(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {}

TToolTinHeight::~TToolTinHeight() = default;

void TToolTinHeight::SetForm(std::unique_ptr<ITinHeightForm> form) {
    FForm = std::move(form);
    if (!FForm)
        return;
    FForm->OnApply = [this] { Apply(); };
    FForm->OnClose = [this] {
        if (ToolMgr())
            ToolMgr()->Cancel();
    };
    FForm->Show();
}

void TToolTinHeight::Created() {
    // Without a factory FForm stays null, and Apply runs with the defaults of TTinHeightOptions.
    if (const auto& make = LuToolFormServices().MakeTinHeightForm)
        SetForm(make(mIF() ? mIF()->GetForm() : nullptr, ToolMgr()));
}

void TToolTinHeight::InitTool() {
    TBrelTool::InitTool();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
}

bool TToolTinHeight::Apply() {
    TTinHeightOptions o;
    if (FForm) {
        o.UnderZero = FForm->UnderZero();
        o.ArcPolyMode = FForm->ArcPolyMode();
        o.IntegerMode = FForm->IntegerMode();
        o.CalcHeightMode = FForm->CalcHeightMode();
    }
    const bool done = ApplyTinHeight(mIF(), o);
    if (done && ToolMgr())
        ToolMgr()->UpdateSelectShape();
    return done;
}

} // namespace kel
