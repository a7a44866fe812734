#pragma once
// The aerial-photo insert form "航空写真を挿入" on Qt Widgets over its logic
// (PhotoInsertLogic.h): the file page with the processing settings, the
// chosen photo converted into the temporary drawing, its preview and its
// placement by hand; the tile page with the tile source, zoom and options,
// whose OK downloads the tiles into the temporary drawing.
#include "engine/rasterdrawing/PhotoInsertLogic.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

namespace kel {

class IValueCache;
class TRasterPreviewWidget;

class TLuPhotoForm : public QDialog {
public:
    TLuPhotoForm(QWidget* owner, ILuGetDMArea* area);
    TLuPhotoFormLogic Logic;
    // Fills both pages from the logic.
    void DispData();
    // The temporary drawing the photo or the tiles are written into.
    std::string FDovFileName;
    // Chooses and converts a photo: its name (empty when the conversion
    // failed) and whether it was placed; false when cancelled (replaceable,
    // by default DoReferRasterFile).
    std::function<bool(std::string& file, bool& placed)> ReferRasterFile;
    // The image open dialog (replaceable): false when cancelled.
    std::function<bool(QWidget*, std::string& file)> OpenDialog;
    // The tile download into the drawing file (replaceable, by default
    // DoMakeTileImgDov with TileServices).
    std::function<bool()> MakeTileImgDov;
    TTileMapServices TileServices;
    bool DoReferRasterFile(std::string& file, bool& placed);
    bool DoMakeTileImgDov();
    // The placement window on a drawing, shown modally: whether the raster
    // is placed in the file when it closes.
    bool OpenDibFile(const std::string& file);
    // The temporary drawing's raster into the preview.
    void DispRaster();
    TRasterPreviewWidget* Image;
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
    QToolButton* BtnMapGsiGo;
    QPlainTextEdit* MemoCaution;
    QPlainTextEdit* RichEdit1;
    std::string HelpFile = "TeskLu.HLP";

    void done(int r) override;

protected:
    // F1: help at the page's context.
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* CreateFilePage();
    QWidget* CreateTilePage();
    void ConnectControls();
    void DispStateTexts();
    void UpdateOKButton();
    void ShowTileConfig();
    void ReadTileConfig();
    ILuGetDMArea* FArea;
    bool FShowing = false;
};

// The dialog as the edit window opens it: true when confirmed with OK; the
// drawing's coordinate system may have been changed; Folder is the photo's
// folder (file page) or empty (tile page), ClearPhoto the tile page's choice.
bool ShowPhotoForm(QWidget* owner, IValueCache& cache, TLuCSInfo& csInfo, const std::string& drawingFile,
                   std::string& folder, bool& clearPhoto, ILuGetDMArea* area, bool debugMode);

} // namespace kel
