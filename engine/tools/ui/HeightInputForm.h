#pragma once
// "高さ入力": the height input window. Three pages by mode: one height for
// every figure, a grid of one row per vertex (checked rows calculated from
// the others, a pitch spread down the rows), and a list of height
// positions along the figure. It keeps its own copy of the figure's points;
// the tool reads the typed heights from it when it applies.
#include "engine/tools/HeightInput.h"
#include "engine/tools/ui/LuToolForm.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QResizeEvent;
class QStackedWidget;
class QTableWidget;

namespace kel {

class TDblEdit;

class TLuHIN00Form : public TLuToolForm {
public:
    explicit TLuHIN00Form(QWidget* owner);
    ~TLuHIN00Form() override;
    void Init(TBrelToolManager* AToolMgr);

    TLuHInMode Mode() const noexcept { return FMode; }
    void SetMode(TLuHInMode m);
    TLuHInObjType ObjectType() const noexcept { return FObjectType; }
    void SetObjectType(TLuHInObjType t);
    void UpdateMode();
    double HValue() const;
    void SetHValue(double v);
    int32_t HCount() const noexcept { return int32_t(FRefPoly.size()); }
    double HValues(int32_t i) const;
    void SetHValues(int32_t i, double v);
    bool Checked(int32_t i) const;
    void SetChecked(int32_t i, bool on);
    void SetRefPoly(const std::vector<TPointX>& points);
    void SetRefID(int32_t id);
    void SetShapeClose(bool on) { FList10.SetShapeClose(on); }
    bool ShapeClose() const noexcept { return FList10.ShapeClose(); }
    int32_t SelectIndex() const;
    void SetSelectIndex(int32_t i);
    void DataListClear();
    void AddLen(double len);
    void AddPnt(int32_t no);
    const THIN10List& List10() const noexcept { return FList10; }
    void SetRefHeight(double h);
    void NextRow();
    void SetRefDown(bool down);
    void SetAddDown(bool down);
    // "計算" and "ピッチ反映".
    void CalcClick();
    void PitchClick();
    // The popup's entries 0..5 in their order.
    void CheckRows(int32_t command);

    std::function<void()> OnApply, OnGridClick;
    std::function<void(bool down)> OnRefClick, OnAddClick;

    QComboBox* cbxMode = nullptr;
    QPushButton* sbnRef = nullptr;
    QPushButton* btnApply = nullptr;
    QStackedWidget* nbkHIN = nullptr;
    TDblEdit* edtHeight = nullptr;
    QTableWidget* GrdHeight = nullptr;
    QTableWidget* gridDataList = nullptr;
    QPushButton* sbnCalc = nullptr;
    TDblEdit* edtPitch = nullptr;
    QPushButton* sbnPitch = nullptr;
    QCheckBox* chkAutoScroll = nullptr;
    QCheckBox* chkElevPlot = nullptr;
    QPushButton* sbnAdd = nullptr;
    QPushButton* sbnDelete = nullptr;
    QCheckBox* chkInsMode = nullptr;
    QCheckBox* chkMode = nullptr;
    QMenu* GrdHeight_Popup = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void CreateHeightPage();
    void CreateVertexPage();
    void CreateFreePage();
    void CreateGridMenu();
    void ConnectControls();
    // The placement of the per-vertex window in the settings: saved only in
    // that mode and not while the window is being built, placed or
    // destroyed; restored once a placement was saved in this process.
    void SaveVertexPlacement();
    bool RestoreVertexPlacement();
    void GridClick();
    void RowChecked(int32_t row);
    void FillRow(int32_t row, double z, bool checked);
    void RefreshDataList();
    void PullDataListHeights();
    void DeleteClick();
    std::vector<double> Heights() const;
    std::vector<bool> Checks() const;

    TBrelToolManager* FToolMgr = nullptr;
    TLuHInMode FMode = zmNonde;
    TLuHInObjType FObjectType = ztSingle;
    std::vector<TPointX> FRefPoly;
    TPolyLine FRefRec;
    std::vector<double> FLenList;
    int32_t FRefID = -1;
    bool FNextPosInit = true;
    THIN10List FList10;
    QSize OrgSize, bkSize;
    bool FFilling = false;
    int32_t FPlacing = 0;
};

std::unique_ptr<IHIn00Form> LinkHIn00Form(TLuHIN00Form* form);
// Fills the height input window's factory (once).
void RegisterHeightInputForm();

} // namespace kel
