#pragma once
// The aerial-photo insert form "航空写真を挿入" on Qt Widgets over its logic
// (PhotoInsertLogic.h): the file page with the processing settings and the
// chosen photo, the tile page with the tile source, zoom and options.
#include "engine/raster/drawing/PhotoInsertLogic.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace kel {

class TLuPhotoForm : public QDialog {
public:
    TLuPhotoForm(QWidget* owner, ILuGetDMArea* area);
    TLuPhotoFormLogic Logic;
    // Fills both pages from the logic.
    void DispData();
    // Chooses and converts a photo: its name and whether it was placed
    // (replaceable; the edit window gives the open dialog and the conversion).
    std::function<bool(std::string& file, bool& placed)> ReferRasterFile;
    // The tile download into the drawing file (replaceable).
    std::function<bool()> MakeTileImgDov;
    std::function<bool(QWidget*, TLuCSInfo&)> CoordSystemDialog;

    QTabWidget* PageControl1;
    QLineEdit* edtStateText;
    QPushButton* btnPhotoConfig;
    QLineEdit* edtFileName;
    QPushButton* btnChange;
    QPushButton* btnAdjust;
    QSpinBox* EditZoomLv;
    QLabel* LabelResolution;
    QCheckBox* chkClearPhoto;
    QComboBox* cbxTileImg;
    QCheckBox* chkQuantColor;
    QLineEdit* edtStateText2;
    QPushButton* btnCSInfo;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void done(int r) override;

private:
    void DispStateTexts();
    void UpdateOKButton();
    void ShowTileConfig();
    void ReadTileConfig();
    ILuGetDMArea* FArea;
    bool FShowing = false;
};

} // namespace kel
