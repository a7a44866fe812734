#pragma once
// Clip regions made from road design data: a band between two offsets along
// an alignment over a station range (with optional straight extensions
// beyond both ends), the outline of a block of width stakes, or one or two
// rows of control points joined head to tail. Each maker fills a closed
// point list (heights 0) and answers whether it holds more than two points;
// on failure the list is left empty. The tool (id 215) turns the region
// into a polygon figure, left selected for the clip tool, in one undo step.
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/editwin/DwaTool.h"
#include "engine/tools/ShapeToolForms.h"

#include <vector>

namespace kel {

struct TTeskSYU;
struct TTeskHAB_BLOCK;

enum TClipFileType : uint8_t { CLP_NOTFILE, CLP_ARAFILE, CLP_AWPFILE, CLP_ACPFILE };

struct TBandRegionInput {
    double SSta1 = 0, ESta1 = 0; // output range, either order
    double Pitch = 20;
    double OffsetMinus = -50, OffsetPlus = 50;
    double StartPoint = 0, EndPoint = 0; // extensions before the start and after the end
};

bool MakeBandRegion(TTeskSYU* syu, const TBandRegionInput& in, TMakePolyline& out);
bool MakeWidthStakeRegion(const TTeskHAB_BLOCK& block, TMakePolyline& out);
bool MakeCPRegion(const std::vector<TPointX>& cp1, const std::vector<TPointX>& cp2, TMakePolyline& out);

class TToolMakeClipExisting : public TBrelTool {
public:
    TToolMakeClipExisting(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    void Created() override;
    void InitTool() override;
    bool SetHitInfo(const THitInfo&, bool& QuerySelect) override {
        QuerySelect = true;
        return false;
    }
    bool CanCancel() override { return true; }
    // By the window's page: 85100 the alignment, 85200 the control points.
    int32_t ContextID() override;
    // The preview follows the window's region, also on backup redraws.
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override;
    // The window's region into the preview, then a redraw of the tool layer.
    void UpdateClipPreview();
    const TMakePolyline& PreviewPoly() const noexcept { return FPreviewPoly; }
    IMakeClipExistingForm* View() const noexcept { return FView.get(); }
    void* SubForm() override { return FView ? FView->Widget() : nullptr; }
    std::string HelpFile() override { return GetHeightEditHelpFileName(); }
    std::string GetGuideMessage(uint32_t) override { return "切り抜き領域作成"; }
    std::string GetHintMessage() override { return "ファイルを開き、[作成]で閉じたポリラインを作成"; }
    // "作成" with a region made by the window; the new polygon or null (the
    // message "ポリラインを生成できません" for a region of too few points).
    THeader* MakeClipRegion(const TMakePolyline& region, bool made);
    TLineStyle LineStyle{256, 256};
    int32_t LayerNo = 0;
    std::function<void(const std::string&)> Message;

private:
    TMakePolyline FPreviewPoly;
    std::unique_ptr<IMakeClipExistingForm> FView;
};

} // namespace kel
