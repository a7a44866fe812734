#pragma once
// The save-options form: never shown itself, it lends one of its three
// panels (model, movie, picture) to the shared save dialog, a non-native
// file dialog that shows the panel below its file list.
#include "viewer/dialogs/SaveOptions.h"

#include <QWidget>

#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace kel {

class TTeskRD01Form : public QWidget {
public:
    explicit TTeskRD01Form(QWidget* parent = nullptr);
    ~TTeskRD01Form() override;

    QWidget* pnlModel = nullptr;
    QWidget* pnlMovie = nullptr;
    QWidget* pnlPicture = nullptr;

    QGroupBox* grpOutputType = nullptr;
    QRadioButton* rbPolyline = nullptr;
    QRadioButton* rbTriangle = nullptr;
    QCheckBox* chkOutDriveLine = nullptr;

    QComboBox* cbxFPS = nullptr;
    QComboBox* cbxSize = nullptr;
    QComboBox* cbxCodec = nullptr;
    QComboBox* cbxBitRate = nullptr;
    QSlider* barQuality = nullptr;
    QLabel* lblQualityTitle = nullptr;
    QLabel* lblQuality = nullptr;
    QPushButton* btnConfig = nullptr;
    QPushButton* btnAbort = nullptr;
    QCheckBox* ChkDispPlane = nullptr;
    QCheckBox* ChkDispRouteName = nullptr;

    QLabel* lblComment1 = nullptr;
    QLabel* lblComment2 = nullptr;
    QComboBox* cbxPicSize = nullptr;
    QGroupBox* grpPicOpt = nullptr;
    QComboBox* cbxPicUnit = nullptr;
    QDoubleSpinBox* edtPicXSize = nullptr;
    QDoubleSpinBox* edtPicYSize = nullptr;
    QDoubleSpinBox* edtPicDPI = nullptr;
    QComboBox* cbxPicLineWeight = nullptr;

    // ---- read by the callers
    int FPS() const;
    std::uint32_t BitRate() const;
    // -1, -1 for the drawing area's size.
    void Size(int& w, int& h) const;
    bool OutputTriangles() const; // row 1 of the output type
    bool OutputDriveLine() const;
    bool DispPlane() const;
    bool DispRouteName() const;
    TSavePictureInfo PictureInfo() const;
    void SetPictureInfo(const TSavePictureInfo& info);
    TVfwCodec SelectedCodec();
    TVfwCodecList& CodecList() { return FCodecList; }

    void SetEnabledCodec(bool on);
    // Model options for the dialog's filter index (1 DWG, 2 DXF, 3 scene file).
    void SaveDlgTypeChange(int filterIndex);
    void SetRoadMode(bool road);
    void UpdatePicControl();

    // The settings store's picture record; control states of the model and movie panels.
    void LoadReg_Picture();
    void SaveReg_Picture();
    void SaveReg();
    void LoadReg();

private:
    void cbxCodecChange();
    TVfwCodecList FCodecList;
};

// The shared save dialog with a lent panel below the file list. filters as
// "text|pattern|text|pattern..."; filterIndex 1-based in and out; the panel
// returns to its previous parent when the dialog closes. typeChange runs
// with the index at once and at every change of the file type; help (when
// given) runs when the user presses F1 in the dialog.
bool ExecuteSaveDialog(QWidget* owner, QWidget* panel, const QString& title, const QString& filters,
                       int& filterIndex, const QString& defaultExt, QString& fileName,
                       const std::function<void(int)>& typeChange = {},
                       const std::function<void()>& help = {});

// Where the save dialogs of the viewer start: name in the folder the user
// last saved into through them (while it exists), else in the folder of
// dataFile (the data shown), else name as it stands. RememberSaveFolder
// keeps the folder of a file saved.
QString SaveDialogStart(const std::string& dataFile, const QString& name);
void RememberSaveFolder(const QString& savedFile);

} // namespace kel
