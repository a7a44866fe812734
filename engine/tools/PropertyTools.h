#pragma once
// The suppression of height calculation (bit 15 of a figure's height state)
// over the selection or the whole drawing by a condition on the heights,
// and the figure property tool that sets layer, colour, line style and the
// height-entered mark of the selected figures or clears their heights.
// Each run is one undo step, recorded only when something changes.
#include "engine/drawing/DwaHeaderEnumerator.h"
#include "engine/editwin/DwaTool.h"
#include "engine/tools/LuToolForms.h"

#include <memory>
#include <string>

namespace kel {

// Whether an entry meets suppression condition cond (0 all, 1 all points at
// or below limit, 2 at or above, 3 height not entered, 4 entered).
bool CalcSuppressCondition(THeader* h, int32_t index, int32_t cond, double limit);
// Sets (on) or clears bit 15 of every entry the condition takes (a state of
// 0 becoming 1 first), mirrored into the SXF shape; the count of entries
// whose state word changed.
int32_t ApplyCalcSuppress(const THitTestRecList& list, bool on, int32_t cond, double limit);

class TToolHCalcMode : public TBrelTool {
public:
    TToolHCalcMode(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    ~TToolHCalcMode() override;
    void Created() override;
    void InitTool() override;
    bool IsShapeSelect() override { return !FSimpleMode; }
    bool IsChangeRedraw() override { return FSimpleMode; }
    int32_t ContextID() override { return FSimpleMode ? 14500 : 22000; }
    std::string HelpFile() override {
        return FSimpleMode ? GetEngineHelpFile() : GetHeightEditHelpFileName();
    }
    std::string GetGuideMessage(uint32_t) override { return "高さ計算の抑制/解除"; }
    std::string GetHintMessage() override;
    void* SubForm() override { return FForm ? FForm->Widget() : nullptr; }
    bool SimpleMode() const noexcept { return FSimpleMode; }

    void SetForm(std::unique_ptr<IY00Form> form);
    // "抑制" (true) and "解除" (false); true when anything changed.
    bool Suppress(bool on);

private:
    std::unique_ptr<IY00Form> FForm;
    bool FSimpleMode = false;
};

class TToolProperty : public TBrelTool {
public:
    TToolProperty(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    ~TToolProperty() override;
    void Created() override;
    void InitTool() override;
    bool IsShapeSelect() override { return true; }
    void SelectionChanged() override;
    void LayerListChanged() override;
    int32_t ContextID() override { return 24000; }
    std::string HelpFile() override { return GetHeightEditHelpFileName(); }
    std::string GetGuideMessage(uint32_t) override { return "図形プロパティ設定"; }
    std::string GetHintMessage() override { return "適用ボタンで選択図形の線種等を一括変更"; }
    void* SubForm() override { return FForm ? FForm->Widget() : nullptr; }

    void SetForm(std::unique_ptr<ILin00Form> form);

    // The form's events.
    void BeginApply();
    void ApplyLayer();
    void ApplyColor();
    void ApplyLStyle();
    void ApplyHInFlg();
    void EndApply();
    void ApplyHClear();

private:
    bool RecordOnce();
    std::unique_ptr<ILin00Form> FForm;
    bool FApplyModified = false;
    bool FRecorded = false;
};

} // namespace kel
