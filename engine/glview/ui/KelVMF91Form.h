#pragma once
// "表示要素設定": lists the surfaces and soil layers the 3D model viewer
// shows, one row each, to switch them on and off, recolour soil layers,
// sort by any column and highlight the selected soil layer.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/glview/MF91GridItem.h"
#include "engine/tin/SurfaceList.h"

class QCheckBox;
class QGroupBox;

namespace kel {

class TKelGrid;

class TKelVMF91Form : public QDialog {
public:
    explicit TKelVMF91Form(QWidget* APopupParent = nullptr);
    ~TKelVMF91Form() override;

    // Either list may be null.
    void SetMeshList(TDwaDelaunayList* AMeshList, TDwaSoilLayerList* ASoilLayer);
    void DispData();
    void DispCheckbox();
    void ClearGridSurfaces();
    // Visible, "選択土層面強調" checked and the top selected row is soil layer Idx.
    bool IsSoilHighlight(int Idx) const;
    void PaintSoil();
    TMF91GridItem* GetGridItem(int ARow) const;
    void SetIsDebug(bool v);
    int ItemCount() const { return static_cast<int>(FGridItems.size()); }
    const std::vector<int>& Order() const { return FOrder; }

    std::function<void()> OnPaint;
    // Marks the owning edit window modified.
    std::function<void()> OnModified;
    // The colour-number dialog; true when confirmed (the number updated).
    std::function<bool(std::int32_t& AColorNo)> ColorNoDialog;
    // A line of text for the name and bulking-factor edits; false when cancelled.
    std::function<bool(const QString& Caption, const QString& Prompt, QString& Text)> InputBox;
    // The LandXML output version (0x01mmpp); read at creation.
    static std::function<std::int32_t()>& JLXMLVersion();

    TKelGrid* gridSurfaces = nullptr;
    QGroupBox* grpSoilLayer = nullptr;
    QCheckBox* chkSoilHighLight = nullptr;

    // Grid events (also for tests).
    void CheckBoxClicked(int ACol, int ARow);
    void GridButtonClick(int ACol, int ARow);
    void HeaderClicked(int ACol);

protected:
    // The placement is saved on closing; showing and hiding repaint the view.
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    int RowOf(const TMF91GridItem* AItem) const;
    TDwaDelaunayList* FMeshList = nullptr;
    TDwaSoilLayerList* FSoilLayer = nullptr;
    bool FFirstTime = true;
    std::vector<int> FOrder;
    std::vector<std::unique_ptr<TMF91GridItem>> FGridItems;
    std::vector<TMF91GridItem*> FRowItems; // the item of each data row
    bool FisDebug = false;
    bool FEnabledJXML15 = false;
    QString FFormCaption;
};

} // namespace kel
