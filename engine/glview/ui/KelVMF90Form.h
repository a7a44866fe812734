#pragma once
// "補助図形表示設定": the small modeless dialog that edits the guide styles
// of a 3D view (the bounding box and the guide plane) in a grid and asks
// its owner to repaint after every change.
#include <QDialog>

#include <cstdint>
#include <functional>

#include "engine/tin/LuGuideStyle.h"

namespace kel {

class TKelGrid;

class TKelVMF90Form : public QDialog {
public:
    // APopupParent: the viewer window the dialog stays above.
    explicit TKelVMF90Form(QWidget* APopupParent = nullptr);
    ~TKelVMF90Form() override;

    // The list to edit (not owned).
    void SetGuideStyle(TLu3DViewGuideStyleList* AGuideStyle);
    // Shows the list (on the first call the form moves to the parent's
    // top-left corner).
    void DispData();
    // Takes the grid into the list; FirstTime becomes false; OnModified runs
    // when the list's stream changed.
    void GetData();

    // Called after every change so that the owner repaints its view.
    std::function<void()> OnPaint;
    // Marks the owning edit window modified.
    std::function<void()> OnModified;
    // Asks for a colour (0x00BBGGRR) starting at AColor; false when
    // cancelled. The default opens the colour dialog.
    std::function<bool(std::uint32_t& AColor)> ColorDialog;

    TKelGrid* gridPlotInfo = nullptr;

    // The grid's events (also for tests).
    void CheckCellEvent(int ACol, int ARow);
    void ComboSelected(int ACol, int ARow, int SelectIndex);
    void GridButtonClick(int ACol, int ARow);

private:
    TLu3DViewGuideStyleList* FGuideStyle = nullptr;
    bool FFirstShow = true;
    bool FInEvent = false;
};

} // namespace kel
