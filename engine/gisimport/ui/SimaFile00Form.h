#pragma once
// The SIMA import form: the file's lines, points, parcels, routes, profile
// and cross-sections in grids, the profile and the current section drawn
// as small pictures; the profile or the sections may be taken from a
// second file before the drawing is written.
#include "engine/gisimport/ShpSimaIn.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace kel {

class TKelGrid;

class TSimaFile00Form : public QDialog {
public:
    TSimaFile00Form(QWidget* Owner, TSimaInSession& Session);
    ~TSimaFile00Form() override;

    QLineEdit* EditFileName = nullptr;
    QCheckBox* cbxFolder = nullptr;
    QLineEdit* editJBN = nullptr;
    QLineEdit* editAGN = nullptr;
    QPushButton* BtnJBN = nullptr;
    QPushButton* BtnAGN = nullptr;
    QTabWidget* PageControl = nullptr;
    QListWidget* ListView = nullptr;
    QWidget *TabSima = nullptr, *TabA00 = nullptr, *TabD00 = nullptr, *TabF00 = nullptr, *TabH00 = nullptr,
            *TabI00 = nullptr;
    QLabel *LabelA00 = nullptr, *LabelD00 = nullptr, *LabelF00 = nullptr;
    TKelGrid *KelGridA00 = nullptr, *KelGridD00 = nullptr, *KelGridD01 = nullptr, *KelGridE01 = nullptr,
             *KelGridF00 = nullptr, *KelGridF01 = nullptr, *KelGridH00 = nullptr, *KelGridH01 = nullptr,
             *KelGridI00 = nullptr, *KelGridI01 = nullptr, *KelGridI02 = nullptr;
    QLabel *ImageH00 = nullptr, *ImageI00 = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
    int FKETA = 1;
    // The open dialog of the "参照..." buttons: the starting file or folder
    // in, the chosen file out (empty when cancelled).
    std::function<std::string(const std::string& Start)> OpenDialog;

    void ShowSimaData();
    void SetGridD01E01(int Parcel);
    void SetGridF01(int Route);
    void SetGridI02(int Section);
    void DrawProfile();
    void DrawSection();
    void TakeProfile();
    void TakeSections();
    bool SimaToDovFile();

protected:
    void done(int r) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QGridLayout* CreateFileRows();
    QVBoxLayout* AddPage(QWidget*& w, const char* name, const char* caption);
    void CreateSimaPage();
    void CreatePointPage();
    void CreateParcelPage();
    void CreateRoutePage();
    void CreateProfilePage();
    void CreateSectionPage();
    void FillH00();
    void FillI00();
    void TakeFrom(bool Profile);
    TSimaInSession& FSession;
};

void InstallSimaInForm();

} // namespace kel
