#pragma once
// The elevation model import form: the archive's model files on the
// 10 x 10 grid of third-level meshes, their selection by buttons, keys and
// double-clicks, and the zone of the drawing.
#include "engine/gisimport/GmlDemImport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace kel {

class TKelGrid;

class TKelGML00Form : public QDialog {
public:
    TKelGML00Form(QWidget* Owner, TGmlDemSession& Session);
    ~TKelGML00Form() override;

    // Shows the session's grid and runs the form; true when it closed
    // with OK.
    bool ShowForm(bool IsSaveDlg);
    void ShowSession();
    void BtnOKClick();
    // Every cell, or the cells of the grid's selection rectangle.
    void SetAll(int How); // 0 select, 1 toggle, 2 unselect
    void SetRange(TGMLMeshState AState);
    void ToggleRange();

    QGroupBox* gbZip = nullptr;
    QLineEdit* edZip = nullptr;
    QGroupBox* gbData = nullptr;
    QLabel *Label1 = nullptr, *Label4 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    QPushButton *BtnAllSel = nullptr, *BtnFlipSel = nullptr, *BtnAllNoSel = nullptr, *BtnSel = nullptr,
                *BtnNoSel = nullptr;
    TKelGrid* GrdMeshNo = nullptr;
    QListWidget* XMLList = nullptr;
    QMenu* pmList = nullptr;
    QComboBox* cmbAxisNo = nullptr;
    QPlainTextEdit* meAxisName = nullptr;
    QCheckBox* cbDovFile = nullptr;
    QPlainTextEdit* mePgmComm = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void CreateMeshGrid();
    void CreateXmlList();
    QHBoxLayout* CreateZoneRow();
    void SyncXMLList();
    TGmlDemSession& FSession;
};

// Registers the form as the elevation import's form and the edit window's
// import of ".zip" files.
void InstallGmlDemForm();

} // namespace kel
