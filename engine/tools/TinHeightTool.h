#pragma once
// Heights from the surface: the selected figures (or all, after a
// question) take the heights of the edit window's surface meshes, the last
// mesh containing a point deciding; options keep points above 0, divide
// arcs into polylines, insert points where lines cross triangle edges and
// interpolate the remaining unknown heights. One undo step per run.
#include "engine/editwin/DwaTool.h"
#include "engine/render/FigureHeights.h"
#include "engine/tools/LuToolForms.h"

#include <memory>
#include <string>

namespace kel {

struct TTinHeightOptions {
    bool UnderZero = false;
    bool ArcPolyMode = false;
    bool IntegerMode = false;
    bool CalcHeightMode = true;
    // The surface calculation's flag word.
    TTinHeightSetting Setting() const noexcept;
};

// One run; true when an undo step was added (a target was left after the
// filter), also when no height changed.
bool ApplyTinHeight(IBrelInterface* mIF, const TTinHeightOptions& options);

class TToolTinHeight : public TBrelTool {
public:
    TToolTinHeight(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    ~TToolTinHeight() override;
    void Created() override;
    void InitTool() override;
    bool IsShapeSelect() override { return true; }
    int32_t ContextID() override { return 21500; }
    std::string HelpFile() override { return GetHeightEditHelpFileName(); }
    std::string GetGuideMessage(uint32_t) override { return "面データから高さ取得"; }
    std::string GetHintMessage() override { return "適用ボタンで面データから高さ取得を実行します"; }
    void* SubForm() override { return FForm ? FForm->Widget() : nullptr; }

    void SetForm(std::unique_ptr<ITinHeightForm> form);
    bool Apply();

private:
    std::unique_ptr<ITinHeightForm> FForm;
};

} // namespace kel
