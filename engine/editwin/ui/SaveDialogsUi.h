#pragma once
// The file dialogs with caller-supplied controls (TOtOpenDialog,
// TOtSaveDialog: Qt's own file dialog, whose layout takes a panel below and
// one to the right of its standard controls), the output options form
// TLuDxfOptForm with its open and save panels, the open and save dialogs
// that embed them (TLuOpenDialog, TLuSaveDialog), the save driver
// TDwaSaveDialog, and the overwrite-all question.
#include "engine/drawing/DxfOption.h"
#include "engine/editwin/SaveDialogs.h"
#include "platform/sys/KelExport.h"

#include <QDialog>
#include <QFileDialog>

#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace kel {

class TDblEdit;
class TKelRadioGroup;

enum TOtDialogControlAlign { oaNone, oaBottom, oaRight, oaBottomRight, oaRightBottom };

class TOtOpenDialog : public QFileDialog {
public:
    explicit TOtOpenDialog(QWidget* owner = nullptr);
    ~TOtOpenDialog() override;

    bool Executing() const noexcept { return FExecuting; }
    TOtDialogControlAlign ControlAlign() const noexcept { return FControlAlign; }
    void SetControlAlign(TOtDialogControlAlign a) noexcept { FControlAlign = a; }
    QWidget* RightControl() const noexcept { return FRightControl; }
    QWidget* BottomControl() const noexcept { return FBottomControl; }
    // Raise "Can't exchange controls when the dialog is visible." while
    // shown; a control already in the other slot leaves it; the control is
    // hidden until the dialog shows it.
    void SetRightControl(QWidget* c);
    void SetBottomControl(QWidget* c);
    const std::string& HelpFile() const noexcept { return FHelpFile; }
    void SetHelpFile(const std::string& f) { FHelpFile = f; }
    int32_t HelpContext() const noexcept { return FHelpContext; }
    void SetHelpContext(int32_t c) noexcept { FHelpContext = c; }
    QWidget* DlgOwner() const noexcept { return FDlgOwner; }
    void SetDlgOwner(QWidget* w) noexcept { FDlgOwner = w; }
    // The filter in "caption|pattern|caption|pattern" form.
    void SetFilter(const std::string& filter);
    const std::string& Filter() const noexcept { return FFilter; }
    int32_t FilterIndex() const;
    void SetFilterIndex(int32_t oneBased);
    std::string GetFilterExt(int32_t nIdx) const { return kel::GetFilterExt(FFilter, nIdx); }
    std::string FileName() const;
    void SetFileName(const std::string& name);
    // The text of the name box while the dialog is open.
    QString NameBoxText() const;
    void SetNameBoxText(const QString& t);
    void SetShowHelp(bool on);
    bool ShowHelpButton() const noexcept { return FShowHelp; }
    // Shows the help context of the help file; false without one.
    bool ShowHelp();
    // Runs the dialog; true when a file was chosen.
    bool Execute();
    // The user picked another kind.
    std::function<void()> OnTypeChange;
    // After the panels are placed on showing.
    std::function<void()> OnShowPanels;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    // Gives the borrowed controls back and empties both slots (before the
    // controls' owner goes).
    void ReleaseControls();

private:
    void PlacePanels();
    void GiveBack();
    bool FExecuting = false;
    TOtDialogControlAlign FControlAlign = oaNone;
    QWidget* FRightControl = nullptr;
    QWidget* FBottomControl = nullptr;
    QWidget* FRightControlParent = nullptr;
    QWidget* FBottomControlParent = nullptr;
    std::string FHelpFile;
    int32_t FHelpContext = 0;
    QWidget* FDlgOwner = nullptr;
    QWidget* FRightPanel = nullptr;
    QWidget* FBottomPanel = nullptr;
    QPushButton* FHelpButton = nullptr;
    bool FShowHelp = false;
    std::string FFilter;
    QStringList FQtFilters;
};

class TOtSaveDialog : public TOtOpenDialog {
public:
    explicit TOtSaveDialog(QWidget* owner = nullptr);
};

// The options form: never shown itself, its panels are borrowed by the
// open and save dialogs.
class TLuDxfOptForm : public QDialog, public IDxfOpt {
public:
    explicit TLuDxfOptForm(QWidget* owner = nullptr);

    // The open panel.
    QWidget* pnlDxfIn = nullptr;
    TKelRadioGroup* rgpUnitOpen = nullptr;
    QCheckBox *cbxFolder = nullptr, *cbxSpRead = nullptr, *cbxSplineOpt = nullptr;
    TDblEdit *edtSpDivCount = nullptr, *edtSpSimplyCapa = nullptr;
    QLabel* LblSpDivCount = nullptr;
    // The save panel.
    QWidget* pnlDxfOut = nullptr;
    TKelRadioGroup *rgpUnit = nullptr, *rgpXRotate = nullptr, *rgpOutAxis = nullptr, *rgpWmfFine = nullptr,
                   *rgpTinMode = nullptr, *rgpContourMode = nullptr;
    QCheckBox *chkWriteHVLine = nullptr, *chkNoPlotFrame = nullptr, *chkArcMode = nullptr,
              *chkAdjustFont = nullptr, *chkExtFont2 = nullptr, *chkDisconnectARA = nullptr,
              *chkHatchSolid = nullptr, *chkConv3DFace = nullptr, *chkUnion3DFace = nullptr;
    QGroupBox* grpNShapeMode = nullptr;
    QCheckBox *chkNShapeZ = nullptr, *chkNShapeN = nullptr, *chkAllowZ = nullptr;

    const TDxfDialogMode& DlgMode() const noexcept { return FDlgMode; }
    void SetDlgMode(const TDxfDialogMode& m);
    void SetSelWmf(bool v);
    bool SelWmf() const noexcept { return FSelWmf; }
    void SetSelDwg(bool v) noexcept { FSelDwg = v; }
    bool SelDwg() const noexcept { return FSelDwg; }
    void SetControlEnabled(bool v);
    bool ControlEnabled() const noexcept { return FControlEnabled; }
    void SetSxfControlEnabled(bool v);
    bool SxfControlEnabled() const noexcept { return FSxfControlEnabled; }
    void SetArcModeEnabled(bool v);
    // Old and new panel height.
    std::function<void(int32_t, int32_t)> OnChangeModeSaveDlg;
    // "実座標" only while not rotated.
    void UpdateGroup();
    void UpdateControlVisible_SaveDlg();

    // IDxfOpt
    int32_t UnitIndex() const override;
    void SetUnitIndex(int32_t v) override;
    int32_t AxisIndex() const override;
    void SetAxisIndex(int32_t v) override;
    int32_t RotateIndex() const override;
    void SetRotateIndex(int32_t v) override;
    int32_t TinMode() const override;
    void SetTinMode(int32_t v) override;
    int32_t ContourMode() const override;
    void SetContourMode(int32_t v) override;
    int32_t NShapeMode() const override;
    void SetNShapeMode(int32_t v) override;
    bool WriteHVLine() const override;
    void SetWriteHVLine(bool v) override;
    bool NoPlotFrame() const override;
    void SetNoPlotFrame(bool v) override;
    bool WmfFine() const override;
    void SetWmfFine(bool v) override;
    bool DivArc() const override;
    void SetDivArc(bool v) override;
    bool AdjustFont() const override;
    void SetAdjustFont(bool v) override;
    bool ExtFont2() const override;
    void SetExtFont2(bool v) override;
    bool DisconnectARA() const override;
    void SetDisconnectARA(bool v) override;
    bool HatchSolid() const override;
    void SetHatchSolid(bool v) override;
    bool Conv3DFace() const override;
    void SetConv3DFace(bool v) override;
    bool Union3DFace() const override;
    void SetUnion3DFace(bool v) override;
    TDwaAdjustFontSizeTypes AdjustFontSizeTypes() const override { return FAdjustFontSizeTypes; }
    void SetAdjustFontSizeTypes(TDwaAdjustFontSizeTypes v) override;

private:
    void BuildOpenPanel();
    void BuildSavePanel();
    void FitSaveColumns();
    QWidget* SaveControl(TDxfOptControl c) const;
    TDxfOptLayoutInput LayoutInput() const;
    TDxfDialogMode FDlgMode;
    bool FSelWmf = false, FSelDwg = false, FControlEnabled = false, FSxfControlEnabled = false;
    TDwaAdjustFontSizeTypes FAdjustFontSizeTypes;
    std::array<TOptRect, kDxfOptControlCount> FDesign{};
};

class TLuOpenDialog : public TOtOpenDialog {
public:
    explicit TLuOpenDialog(QWidget* owner = nullptr);
    ~TLuOpenDialog() override;
    TLuDxfOptForm& Form() noexcept { return *FForm; }
    int32_t UnitIndex() const;
    void SetUnitIndex(int32_t v);
    bool Checked() const;
    void SetChecked(bool v);
    bool SpRead() const;
    void SetSpRead(bool v);
    int32_t SpDivCount() const;
    void SetSpDivCount(int32_t v);
    bool SplineOptUse() const;
    void SetSplineOptUse(bool v);
    // 0 for a negative entry.
    double SplineOptCapa() const;
    void SetSplineOptCapa(double v);
    void SetControlEnabled(bool v);
    void SetSpDivCountEnabled(bool v);

private:
    TLuDxfOptForm* FForm;
};

class TLuSaveDialog : public TOtSaveDialog {
public:
    explicit TLuSaveDialog(QWidget* owner = nullptr);
    ~TLuSaveDialog() override;
    // The options, answered by the form.
    TLuDxfOptForm& Form() noexcept { return *FForm; }

private:
    TLuDxfOptForm* FForm;
};

// The save driver of one save: kinds, mode and the proposed name in, the
// chosen name and kind out.
class TDwaSaveDialog {
public:
    TDwaSaveDialog();
    ~TDwaSaveDialog();
    TDwaSaveDialog(const TDwaSaveDialog&) = delete;
    TDwaSaveDialog& operator=(const TDwaSaveDialog&) = delete;

    TLuSaveDialog& Dialog() noexcept { return *FSaveDlgOne; }
    QWidget* FDlgOwner = nullptr;
    TDwaSelectTypes FFileTypes;
    TDxfDialogMode FDxfMode;
    std::string FHelpFile;
    int32_t FHelpID = 0;
    std::string FFileName;
    TDwaSelectType FSelectType = stDov;
    std::string FInitialDir;
    // The kinds listed by the last Execute.
    const std::vector<TDwaSelectType>& OutFileAry() const noexcept { return FOutFileAry; }
    bool Execute();
    // The kind handler: the chosen kind's extension on the name and the
    // panel switches it gives.
    void TypeChange();

private:
    TDwaSelectType ChosenKind() const;
    TLuSaveDialog* FSaveDlgOne;
    std::vector<TDwaSelectType> FOutFileAry;
};

// The question with Yes, No, Cancel and Yes to all: 0 Yes, 1 No, 2 Yes to
// all, 3 anything else.
int32_t AskOverwriteAll(const std::string& text);

// The yes/no overwrite question of the save driver; tests may replace it.
using TAskOverwrite = std::function<bool(QWidget* owner, const std::string& text)>;
TAskOverwrite& SaveDialogAskOverwrite();
// How the save dialog tells the user why it asks for the name again.
using TTellUser = std::function<void(QWidget* owner, const std::string& text)>;
TTellUser& SaveDialogTell();

} // namespace kel

extern "C" {
// The save dialog over the record: true when a file was chosen (the name,
// the kind and new output options in the record); false on cancel with the
// record as it was.
KEL_EXPORT bool brelSaveDialog(kel::TDwaSaveDialogRec* Rec);
}
