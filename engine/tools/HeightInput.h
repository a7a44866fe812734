#pragma once
// The height input tool: the selected figures get their heights through the
// tool window, in one of three modes: one height for every figure, one
// height per vertex of one line, polyline or polygon (a grid of rows, some
// checked to be interpolated), or heights at positions anywhere along such a
// figure, which become new vertices. Heights may be picked from number texts
// and, in the reference mode, from any figure. Applying records one undo
// step for the selection first, then writes the heights (height mode 2) and
// marks the drawing modified.
//
// The window holds the rows and the positions; the tool reads them through
// IHIn00Form when it applies and drives the window when the selection
// changes.
#include "engine/controls/MessageDlg.h"
#include "engine/editwin/DwaTool.h"
#include "engine/tools/HeightPositions.h"
#include "engine/tools/LuToolForms.h"
#include "engine/tools/LuTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

enum TLuHInMode { zmNonde, zmSingle, zmMulti, zmMulti2 };
enum TLuHInObjType { ztSingle, ztMulti };

class IHIn00Form : public ILuToolForm {
public:
    virtual TLuHInMode Mode() = 0;
    virtual bool IsVisible() = 0;
    virtual void BringToFront() = 0;
    // The one height ("標高"); 0 unless the one-height page is shown.
    virtual double HValue() = 0;
    virtual void SetHValue(double v) = 0;
    // The vertex rows.
    virtual int32_t HCount() = 0;
    virtual double HValues(int32_t i) = 0;
    virtual bool Checked(int32_t i) = 0;
    virtual void SetRefPoly(const std::vector<TPointX>& points) = 0;
    virtual void SetRefID(int32_t id) = 0;
    virtual void SetShapeClose(bool on) = 0;
    virtual bool ShapeClose() = 0;
    virtual void SetObjectType(TLuHInObjType t) = 0;
    virtual TLuHInObjType ObjectType() = 0;
    // The current row of the shown grid, 0 in the one-height mode.
    virtual int32_t SelectIndex() = 0;
    virtual void SetSelectIndex(int32_t i) = 0;
    virtual bool AutoScroll() = 0;
    virtual bool ElevPlot() = 0;
    // The height positions of the arbitrary-position mode.
    virtual void DataListClear() = 0;
    virtual void AddLen(double len) = 0;
    virtual void AddPnt(int32_t no) = 0;
    virtual const THIN10List& List10() = 0;
    // A picked height into the current field of the mode.
    virtual void SetRefHeight(double h) = 0;
    // The reference and add buttons set without reporting them.
    virtual void SetRefDown(bool down) = 0;
    virtual void SetAddDown(bool down) = 0;
    // The mode combo to "頂点単位".
    virtual void SwitchToMulti() = 0;
    std::function<void()> OnApply, OnGridClick;
    std::function<void(bool down)> OnRefClick, OnAddClick;
};

// The window's factory, filled by the Qt target; without it the tool runs
// without a window (tests hand it one).
std::function<std::unique_ptr<IHIn00Form>(void* owner, TBrelToolManager* mgr)>& HIn00FormFactory();

// "ピッチ反映": from the height of row top, each unchecked row below it up to
// row last gets the running height plus the pitch; checked rows keep their
// height and leave the running height as it is.
void ApplyPitchRows(std::vector<double>& heights, const std::vector<bool>& checked, int32_t top, int32_t last,
                    double pitch);

// A vertex height as the vertex grid draws it beside the vertex: rounded to
// 3 decimals, trailing zeros and a bare decimal point removed.
std::string ElevPlotText(double z);

// The interpolation over the vertex rows: checked rows are calculated from
// the others along the plan length (lens: the cumulative length of each
// vertex; total: around the ring back to the first).
class THIN00_CalcHeight : public TLuCalcHeightBase {
public:
    THIN00_CalcHeight(std::vector<double>& heights, const std::vector<bool>& checked,
                      const std::vector<double>& lens, double total)
        : FH(heights), FC(checked), FL(lens), FTotal(total) {}
    bool GetChecked(int32_t i) override { return FC.at(size_t(i)); }
    double GetdZ(int32_t i) override { return FH.at(size_t(i)); }
    void SetdZ(int32_t i, double v) override { FH.at(size_t(i)) = v; }
    double GetLen(int32_t i) override { return FL.at(size_t(i)); }
    double GetTotalLen() override { return FTotal; }
    int32_t GetCount() override { return int32_t(FH.size()); }

private:
    std::vector<double>& FH;
    const std::vector<bool>& FC;
    const std::vector<double>& FL;
    double FTotal;
};

class TToolHInput : public TBrelTool {
public:
    TToolHInput(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    ~TToolHInput() override;
    void Created() override;
    void SetForm(std::unique_ptr<IHIn00Form> form);
    IHIn00Form* Form() const noexcept { return FForm.get(); }
    void* SubForm() override { return FForm ? FForm->Widget() : nullptr; }
    void InitTool() override;
    void SelectionChanged() override { AdjustHInWindow(); }
    bool IsShapeSelect() override;
    bool CanCancel() override { return !FbRefOn && !FbAddOn && TBrelTool::CanCancel(); }
    bool SnapFree() override { return !FForm || FbRefOn; }
    int32_t ContextID() override { return 20000; }
    std::string HelpFile() override { return GetHeightEditHelpFileName(); }
    bool SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) override;
    void DoDblClick(const THitXYD& xyd) override;
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override;
    std::string GetGuideMessage(uint32_t) override;
    std::string GetHintMessage() override;

    void AdjustHInWindow();
    // Apply; false when nothing was selected (nothing recorded).
    bool HInClick();
    void HGridClick();
    void RefClick(bool down);
    void AddClick(bool down);
    bool RefOn() const noexcept { return FbRefOn; }
    bool AddOn() const noexcept { return FbAddOn; }
    // The point of the selected figure nearest to (x, y) in the add mode.
    bool GetGeo1(double x, double y, bool pntOnly, int32_t& no, double& len, double& px, double& py);
    bool GetCurPoint(double& x, double& y);

    // The selection guard's question (OK true); by default a warning box.
    std::function<bool(const std::string& msg)> Ask;

private:
    void WriteResultPolyline(THeader* h);
    void WriteShapePoints(THeader* h, const std::vector<TPointX>& points);
    std::unique_ptr<IHIn00Form> FForm;
    bool FbRefOn = false, FbAddOn = false;
    double FMouseX = 0, FMouseY = 0;
    bool FMouseCtrl = false;
};

} // namespace kel
