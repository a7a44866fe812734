#pragma once
// The conversion dialog: an input file of any offered kind and an output
// drawing file, the unit and spline settings of the DXF and DWG imports,
// and the conversion click that routes the file to its record's reader. Files
// dropped on the window become the input.
#include "engine/dxfimport/ConvertKinds.h"

#include <QMainWindow>

#include <array>
#include <set>
#include <string>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace kel {

class TDxfInForm2 final : public QMainWindow {
public:
    // env as the host gives it (the system's by default); the kinds and
    // their readers are the formats' records.
    explicit TDxfInForm2(QWidget* owner, const TDxfInEnvironment& env = SystemDxfInEnvironment());
    ~TDxfInForm2() override;

    void FormInit(bool AAllowBmpIn, bool AAllowPdfIn);
    // Shows the window modally until it closes.
    void ShowModal();

    bool SplineOptUse() const;
    double SplineOptCapa() const;
    void AddMessage(const std::string&) {}
    void UpdateOutputName();
    // The dropped files in order: the first of an offered kind becomes the input.
    void DropFiles(const QStringList& files);
    void BtnConvClick();
    const TDwaFileExtList& ExtList() const noexcept { return FExtList; }
    QString OpenFilter() const { return FOpenFilter; }
    int32_t DebugCount() const noexcept { return FDebugCount; }

    int32_t ConvFlg = 0;
    std::string ConvFileName; // native path (UTF-8)
    std::string szComment;
    bool tirpMode = false;

    QLabel* Label1 = nullptr;
    QPushButton* BtnConv = nullptr;
    QGroupBox* rgpUnit = nullptr;
    QRadioButton* rbUnitM = nullptr;
    QRadioButton* rbUnitMm = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* edtIFileName = nullptr;
    QPushButton* BtnRef1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLineEdit* edtOFileName = nullptr;
    QPushButton* BtnRef2 = nullptr;
    QCheckBox* ChkTirp1 = nullptr;
    QCheckBox* chkMakeTIN = nullptr;
    QPushButton* BtnCancel = nullptr;
    QSpinBox* edtSpDivCount = nullptr;
    QDoubleSpinBox* edtSpSimplyCapa = nullptr;
    QCheckBox* chkSplineOpt = nullptr;
    QAction* Contents1 = nullptr;
    QAction* Help2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Warn(const std::string& text);
    void BtnRef1Click();
    void BtnRef2Click();
    int32_t UnitIndex() const;
    void WriteSettings();
    // The controls whose states the form keeps as its own with the project library.
    std::array<QObject*, 3> ProjelStateControls() const;
    TDxfInEnvironment FEnv;
    TDwaFileExtList FExtList;
    QString FOpenFilter;
    QString FInitialDir;
    bool FAllowBmpIn = false, FAllowPdfIn = false;
    int32_t FDebugCount = 1;
    std::set<int> FKeysDown;
    bool FSaved = false;
};

// Gives the PDF record its reader with the page dialog (owned by the
// caller's window, else the active one), for the conversion dialog and the
// edit window alike, when it has none. The library's start runs it; it may
// run again.
void RegisterPdfConversion();

} // namespace kel
