#include "engine/tools/SelectHeaderTool.h"

#include "engine/editwin/EditCommands.h"
#include "engine/tools/RegLineStyles.h"
#include "engine/tools/SelectConditions.h"

#include <array>

namespace kel {

TToolSelectHeader::TToolSelectHeader(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {}

TToolSelectHeader::~TToolSelectHeader() = default;

void TToolSelectHeader::SetForm(std::unique_ptr<IS00Form> form) {
    FForm = std::move(form);
    if (!FForm)
        return;
    FForm->SetDebug(mIF() && (mIF()->IsDebug() || mIF()->IsKelMode()));
    FForm->OnSelectClick = [this] { SelectByCondition(true); };
    FForm->OnUnSelectClick = [this] { SelectByCondition(false); };
    FForm->OnClose = [this] {
        if (ToolMgr())
            ToolMgr()->Cancel();
    };
    FForm->Show();
}

void TToolSelectHeader::Created() {
    const bool debug = mIF() && (mIF()->IsDebug() || mIF()->IsKelMode());
    if (const auto& make = LuToolFormServices().MakeS00Form)
        SetForm(make(mIF() ? mIF()->GetForm() : nullptr, ToolMgr(), debug));
}

void TToolSelectHeader::InitTool() {
    TBrelTool::InitTool();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
}

void TToolSelectHeader::LayerListChanged() {
    if (FForm)
        FForm->InitLayerList();
}

bool TToolSelectHeader::SelectByCondition(bool select) {
    IBrelInterface* w = mIF();
    if (!w || !FForm)
        return false;
    const int32_t idx = FForm->SelectIndex();
    if (idx < 0 || idx >= kSelectConditionCount)
        return false;
    const TSelectCondition& cond = SelectConditions()[size_t(idx)];
    // The 17 height line styles; the first one's value is the interval of
    // the round-height condition.
    THeightLineStyles styles = ReadRegHeightLineStyles();
    double value = 0;
    int32_t index = 0;
    std::unique_ptr<TSelectTextParam> text;
    void* data = nullptr;
    switch (cond.Kind) {
    case spHeight:
    case spLength:
        value = FForm->Value();
        data = &value;
        break;
    case spLayer:
        index = FForm->LayerNo();
        data = &index;
        break;
    case spKind:
        index = FForm->ShapeIndex();
        data = &index;
        break;
    case spText:
        // Compiled once for the whole walk; the user's pattern runs with the
        // engine's match and depth limits.
        text = std::make_unique<TSelectTextParam>(FForm->Text(), idx == 16);
        if (!text->Valid()) {
            if (const auto& inform = EditDialogServices().Inform)
                inform(w->GetHWND(), "正規表現が正しくありません\r\n" + text->Error(), TAskIcon::Warning);
            return false;
        }
        data = text.get();
        break;
    default:
        break;
    }
    if (select)
        w->SelectWalk(cond.Test, styles.data(), data);
    else
        w->UnselectWalk(cond.Test, styles.data(), data);
    return true;
}

} // namespace kel
