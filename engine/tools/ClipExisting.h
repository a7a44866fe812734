#pragma once
// Clipping the existing-condition drawing to regions: the selected closed
// figures (circles, ellipses, polylines, polygons) are the regions; every
// other visible figure on an ordinary layer (or 4090) is cut at their
// outlines and its inside, outside or both sides kept. Lines, arcs and
// polylines are cut into pieces (lines stay lines, the others become
// polylines at their heights); points, texts (by their base point), each
// point of a cloud, and hatches (by their outline) are kept or removed
// whole. One undo item holds the whole clip.
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/editwin/DwaTool.h"
#include "engine/tools/ShapeToolForms.h"

#include <functional>
#include <string>
#include <vector>

namespace kel {

class TLUClipExistingToolForm {
public:
    explicit TLUClipExistingToolForm(TBrelToolManager* AToolMgr = nullptr) : FToolMgr(AToolMgr) {}
    // 0 keep the inside, 1 the outside, 2 both sides.
    int32_t ClipItemIndex = 0;
    // Runs the clip on the window; false when it stopped with a message.
    bool DoClipExisting(IBrelInterface* w);
    // The message boxes: text and whether it is the error kind.
    std::function<void(const std::string&, bool error)> Message;
    // Figures and cloud points removed and pieces made by the last run.
    int32_t RemovedCount = 0, PieceCount = 0;

private:
    TBrelToolManager* FToolMgr;
};

// The shape of a region figure (closed), empty for other kinds.
bool ClipRegionOf(const THeader* h, TMakePolyline& out);

class TToolClipExisting : public TBrelTool {
public:
    TToolClipExisting(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    void Created() override;
    void InitTool() override;
    bool SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) override;
    bool IsShapeSelect() override { return true; }
    bool CanCancel() override { return true; }
    int32_t ContextID() override { return 86000; }
    std::string HelpFile() override { return GetHeightEditHelpFileName(); }
    std::string GetGuideMessage(uint32_t) override { return "現況図切り抜き"; }
    std::string GetHintMessage() override {
        return "切り抜き領域とする図形を選択し、[切り抜き]ボタンで切り抜き実行";
    }
    // "切り抜き" with the radio group's choice.
    void ApplyClip(int32_t itemIndex);
    TLUClipExistingToolForm& ClipTool() noexcept { return FClipTool; }
    IClipExistingForm* View() const noexcept { return FView.get(); }
    void* SubForm() override { return FView ? FView->Widget() : nullptr; }

private:
    TLUClipExistingToolForm FClipTool;
    std::unique_ptr<IClipExistingForm> FView;
};

} // namespace kel
