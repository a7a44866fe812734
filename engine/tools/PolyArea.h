#pragma once
// Plan areas of closed figures as site texts: the areas of the selected
// closed rings (open polylines too when their ends are to be joined) with
// their centroids, shown while the selection changes, and on "確定" made
// into text figures "用地" + a running number that carry their area, one
// undo step for the run. The running number continues after the highest
// site text of the drawing.
#include "engine/drawing/BrelInterface.h"
#include "engine/editwin/DwaTool.h"
#include "engine/tools/LuTools.h"
#include "engine/tools/ShapeToolForms.h"

#include <string>
#include <vector>

namespace kel {

inline constexpr int32_t kToolPolyAreaId = kToolPolyArea;

struct TPolyAreaWork {
    double dX = 0, dY = 0;
    double dArea = 0;
    std::string szStr;
    THeader* Head = nullptr;
};

// 1 + the highest number of the visible site texts ("用地" and a number; a
// rest that is no number counts as 0).
int32_t NextSiteNumber(TPlotCtl* plot);
// The area as shown: fixed notation with keta decimals.
std::string AreaText(double area, int32_t keta);

class TToolPolyArea : public TBrelTool {
public:
    // The settings come from the section "TeskLu" (POLYCONNECT, AREAFONTSIZE
    // in hundredths of a millimetre, AREASKETA); StoreSettings writes them.
    TToolPolyArea(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    void StoreSettings() const;
    void Created() override;
    void InitTool() override;
    // The areas and the window's site list follow the selection.
    void SelectionChanged() override;
    void LayerListChanged() override;
    // The areas as texts at their centroids, in the window's size and
    // colour (nothing for a font of 4096 pixels or more).
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override;
    // The pixel height of the area texts at the present zoom.
    double TextPixelHeight();
    bool IsShapeSelect() override { return true; }
    int32_t ContextID() override { return -1; }
    std::string HelpFile() override { return GetHeightEditHelpFileName(); }
    std::string GetGuideMessage(uint32_t) override { return "閉ループ図形の面積表示"; }
    std::string GetHintMessage() override { return "選択中図形の面積表示を行います"; }

    void CalcAreas();
    // "確定": the new site texts.
    std::vector<THeader*> MakeSiteTexts();
    const std::vector<TPolyAreaWork>& Ans() const noexcept { return FAns; }

    // The window's settings.
    bool bPolyConnect = true;
    double FontSize = 3.0;
    int32_t SKeta = 5;
    int32_t ColorNo = 256;
    int32_t LayerNo = 0;
    IPolyAreaForm* View() const noexcept { return FView.get(); }
    void* SubForm() override { return FView ? FView->Widget() : nullptr; }

private:
    // The window's settings into the fields above.
    void ReadForm();
    std::vector<TPolyAreaWork> FAns;
    std::unique_ptr<IPolyAreaForm> FView;
};

} // namespace kel
