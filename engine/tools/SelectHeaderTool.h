#pragma once
// Selection by condition: the window's two buttons add to the edit
// window's selection, or remove from it, every visible figure (every point
// of a point group) that meets the chosen condition, through the window's
// selection walks.
#include "engine/editwin/DwaTool.h"
#include "engine/tools/LuToolForms.h"

#include <memory>
#include <string>

namespace kel {

class TToolSelectHeader : public TBrelTool {
public:
    TToolSelectHeader(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    ~TToolSelectHeader() override;
    void Created() override;
    void InitTool() override;
    bool IsShapeSelect() override { return true; }
    void LayerListChanged() override;
    int32_t ContextID() override { return -1; }
    std::string HelpFile() override { return GetHeightEditHelpFileName(); }
    std::string GetGuideMessage(uint32_t) override { return "条件指定による図形選択"; }
    std::string GetHintMessage() override { return "選択/解除ボタンで図形の選択/解除を設定"; }
    void* SubForm() override { return FForm ? FForm->Widget() : nullptr; }

    void SetForm(std::unique_ptr<IS00Form> form);
    // Select (true) or release by the form's condition; false when no walk
    // ran (a text pattern that does not compile, after its message).
    bool SelectByCondition(bool select);

private:
    std::unique_ptr<IS00Form> FForm;
};

} // namespace kel
