#pragma once
// The viewpoint dialogs of the road viewer: the name dialog (a new
// viewpoint or a new name for a saved one), the viewpoint list and the
// coordinates dialog.
#include "viewer/dialogs/CommonProcs.h"
#include "viewer/roadmodel/ViewPointList.h"

#include <QDialog>
#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QComboBox;

namespace kel {

class TKelGrid;

class TTeskRD02Form : public QDialog {
public:
    explicit TTeskRD02Form(QWidget* Owner);
    ~TTeskRD02Form() override;
    void SetMode(TVPDialogMode Mode);
    TVPDialogMode Mode() const noexcept { return FMode; }
    // The edit's text with blanks trimmed at both ends.
    std::string ViewPointName() const;
    void SetViewPointName(const std::string& Name);
    TViewPointList* FViewPointList = nullptr;
    TViewPoint FViewPoint;
    std::int32_t FEyeIdx = -1;
    int HelpContext() const noexcept { return FHelpContext; }

    QLabel* Label1 = nullptr;
    QLineEdit* edtName = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The OK button's check; the dialog closes with OK when it passes.
    void OkClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TVPDialogMode FMode = TVPDialogMode::dmNew;
    int FHelpContext = 0;
};

// The name dialog as the viewpoint list's callback: modal, centred on Owner.
TViewPointNameDialog MakeViewPointNameDialog(QWidget* Owner);

class TTeskRD16Form : public QDialog {
public:
    TTeskRD16Form(QWidget* Owner, TViewPointList& List);
    // Refills the names, keeping the selection (0 when none, clamped).
    void FillList();
    std::int32_t Selected() const;
    void UpClick();
    void DownClick();
    void DeleteClick();
    void RenameClick();

    QListWidget* ListBox1 = nullptr;
    QPushButton* btnRename = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QPushButton* btnClose = nullptr;
    TViewPointList& FViewPointList;

private:
    void Select(std::int32_t i);
    // Exchanges the selected entry with its neighbour above or below.
    void MoveSelected(bool Up);
};

// One route as the coordinates dialog's route page needs it.
class IViewPointRoutes {
public:
    virtual ~IViewPointRoutes() = default;
    virtual std::vector<std::string> RouteNames() const = 0;
    // Station choices of a route (alignment pitch, element and break
    // stations and the cross-section block's stations within its range).
    virtual std::vector<double> StationChoices(std::int32_t Route) const = 0;
    virtual std::string StationText(std::int32_t Route, double Sta) const = 0;
    // Width line names of the section at Sta (road mode).
    virtual std::vector<std::string> WidthLines(std::int32_t Route, double Sta) const = 0;
    // The eye for the entered values (the width line's offset, the route's
    // coordinate, the cross-section height).
    virtual TViewPoint EyeAt(std::int32_t Route, double Sta, std::int32_t WidthLine, double Offset,
                             double Height, double ShiftH, double ShiftV) const = 0;
};

class TTeskRD17Form : public QWidget {
public:
    TTeskRD17Form(QWidget* Owner, IViewPointRoutes* Routes, ICommonProcs* Procs);
    void UpdateRouteList();
    void InitDisp();
    void ResetGridRoute();
    void UpdateGridRouteFkList();
    void GetFromMainClick();
    void UpdateClick();
    // The help topic of the active page.
    int HelpTopic() const;

    QTabWidget* PageControl1 = nullptr;
    TKelGrid* GridPoint = nullptr;
    QPushButton* btnGetFromMain = nullptr;
    QListWidget* lstRoute = nullptr;
    TKelGrid* GridRoute = nullptr;
    QComboBox* cmbSta = nullptr;
    QComboBox* cmbWidth = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnUpdate = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    IViewPointRoutes* FRouteList;
    ICommonProcs* FCommonProcs;
    std::vector<double> FStations;
};

} // namespace kel
