#pragma once
// The contour height input tool: an auxiliary line drawn with two clicks
// selects the figures it crosses in crossing order; figure k (1-based) gets
// the reference height + pitch * (k - reference number), the pitch counted
// upward or downward. Heights are written in one undo step.
#include "engine/controls/MessageDlg.h"
#include "engine/editwin/DwaTool.h"
#include "engine/tools/LuToolForms.h"

#include <functional>
#include <memory>

namespace kel {

class TToolCHInput : public TBrelTool {
public:
    TToolCHInput(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    ~TToolCHInput() override;
    void Created() override;
    void* SubForm() override { return FForm ? FForm->Widget() : nullptr; }
    void SetForm(std::unique_ptr<ICHInForm> form);
    ICHInForm* Form() const noexcept { return FForm.get(); }
    void InitTool() override;
    void StepChanged() override;
    bool SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) override;
    bool IsShapeSelect() override { return false; }
    bool CanCancel() override { return !FbRef && TBrelTool::CanCancel(); }
    bool SnapFree() override { return true; }
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override;
    void GetMouseCursor(THitXYD& xyd, int32_t& cursor, bool& showLine) override;
    int32_t ContextID() override { return 21000; }
    std::string HelpFile() override { return GetHeightEditHelpFileName(); }
    std::string GetGuideMessage(uint32_t) override;
    std::string GetHintMessage() override;

    // The values of the window: the reference height, the pitch, the number
    // of crossed figures and the reference figure's number (1-based, kept
    // within 1..Count, 0 when nothing was crossed).
    double HValue = 0;
    double HPitch = 1;
    bool AutoApplyPlus = false, AutoApplyMinus = false;
    int32_t Count() const noexcept { return FCount; }
    void SetCount(int32_t n);
    int32_t ShapeIndex() const noexcept { return FShapeIndex; }
    void SetShapeIndex(int32_t v);
    bool RefMode() const noexcept { return FbRef; }
    void RefClick(bool down);

    // Applies the pitch upward (IsPlus) or downward to the selection; false
    // when nothing was selected.
    bool ApplyClick(bool IsPlus);
    // ApplyClick by the checked automatic box; nothing when neither is.
    void AutoApply();
    // Marks the reference figure (selection mark 2, the others 1).
    void ChangeIndex();

    // Questions (Yes/No, Yes/No/Abort) and the warning; by default the
    // message dialogs of the window.
    std::function<int(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons)> Ask;

private:
    // The window's values into the fields, and the fields' into the window.
    void Pull();
    void PushHeight();
    void ShowForm(bool on);
    std::unique_ptr<ICHInForm> FForm;
    int32_t FCount = 0, FShapeIndex = 0;
    bool FbRef = false;
};

} // namespace kel
