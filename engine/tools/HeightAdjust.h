#pragma once
// Bulk height adjustment: one arithmetic operation with a coefficient
// applied to every Z of the chosen figures and, when asked, of every mesh
// of the window's surface file (the surface and its soil layers), as one
// undo step of heights and meshes. TToolFactShapeHeight runs it from its
// window's button.
#include "engine/editwin/DwaTool.h"
#include "engine/tools/LuToolForms.h"

#include <functional>
#include <memory>
#include <string>

namespace kel {

// The operation of an index (0 add, 1 subtract, 2 multiply, 3 divide) with
// coefficient c; empty for any other index.
std::function<double(double)> HopIdxToFunc(int32_t index, double c);
// "加算", "減算", "乗算", "除算"; empty for any other index.
std::string HopOpName(int32_t index);

struct THOpRequest {
    int32_t SeleMode = 0; // 0 the selection, 1 all figures, 2 none
    bool TinFlg = true;
    int32_t OpIdx = 3;
    double Value = 1000;
};

// One run; true when heights changed (then one undo step was recorded, the
// drawing marked modified, the selection cleared and the window redrawn).
// The questions and warnings go through the edit window's dialog table.
bool ApplyHeightAdjust(IBrelInterface* mIF, const THOpRequest& req);

class TToolFactShapeHeight : public TBrelTool {
public:
    TToolFactShapeHeight(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    ~TToolFactShapeHeight() override;

    void Created() override;
    void InitTool() override;
    int32_t ContextID() override;
    std::string HelpFile() override;
    std::string GetGuideMessage(uint32_t) override { return "標高値調整"; }
    std::string GetHintMessage() override { return "調整実行ボタンで標高値の調整を実行します"; }
    bool IsShapeSelect() override;
    void* SubForm() override { return FForm ? FForm->Widget() : nullptr; }

    IHOpForm* Form() const noexcept { return FForm.get(); }
    // Hands the tool a window (tests; the factory's otherwise).
    void SetForm(std::unique_ptr<IHOpForm> form);
    bool Apply();

private:
    std::unique_ptr<IHOpForm> FForm;
};

} // namespace kel
