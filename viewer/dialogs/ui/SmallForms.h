#pragma once
// The pause dialog, the two-screen partner choice, the view settings and
// the key help window of the road viewer.
#include "viewer/dialogs/ViewDialogs.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kel {

class TKelGrid;

// Where the pause dialog puts its pause: the route's drive settings.
using TAddPause = std::function<void(const TDrivePauseInfo& Pause)>;

class TTeskRD1GForm : public QDialog {
public:
    explicit TTeskRD1GForm(QWidget* Owner);
    // A station pause for a route that already has PauseCount pauses.
    void Init(std::size_t PauseCount, std::int32_t RouteIdx, double Sta, TAddPause Add);
    // An intersection pause, choosing among Names.
    void InitRvin(std::size_t PauseCount, const std::vector<std::string>& Names, TAddPause Add);
    TPauseDialogValues Values() const;
    void OkClick();
    bool RvinShown() const noexcept { return FIsRvin; }

    QLineEdit* edtName = nullptr;
    QComboBox* cmbMode = nullptr;
    QRadioButton* rbNo = nullptr;
    QRadioButton* rbYes = nullptr;
    QDoubleSpinBox* edtTime = nullptr;
    QDoubleSpinBox* edtOffset = nullptr;
    QDoubleSpinBox* edtAngleL = nullptr;
    QDoubleSpinBox* edtAngleR = nullptr;
    QComboBox* cmbRvinName = nullptr;
    QComboBox* cmbStopPosition = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void ShowRvin(bool Show);
    void Reset(std::size_t PauseCount);
    bool FIsRvin = false;
    std::int32_t FRouteIdx = 0;
    double FSta = 0;
    TAddPause FAdd;
    QWidget* FRvinPanel = nullptr;
};

// Opens the intersection pause dialog when there are intersection names.
bool AddRvinPause(QWidget* Owner, const std::vector<std::string>& RvinNames, std::size_t PauseCount,
                  const TAddPause& Add);

class TTeskRD14Form : public QDialog {
public:
    explicit TTeskRD14Form(QWidget* Owner);
    QListWidget* lstOpRoad = nullptr;
    QGroupBox* grpDivision = nullptr;
    std::vector<QRadioButton*> Divisions;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    std::int32_t Division() const;
    void SetDivision(std::int32_t i);
};

inline constexpr const char* kNoPartner = "起動中のVelmarが存在しません";
// Index -1 and division 0 to start with; true when a window was chosen.
// Prepare (tests) gets the form before it is shown.
bool SelectPartnerWindow(QWidget* Owner, const std::vector<std::string>& Names, std::int32_t& Index,
                         std::int32_t& Division, const std::function<void(TTeskRD14Form&)>& Prepare = {});

class TTeskRD04Form : public QDialog {
public:
    explicit TTeskRD04Form(QWidget* Owner);
    TKelGrid* gridValue = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    TGridCoord FBkPos = kNoCell;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

bool ShowViewSettings(QWidget* Owner, double& AngleOfView, std::int32_t& Visibility,
                      const std::function<void(TTeskRD04Form&)>& Prepare = {});

// The key help: the table of the window's mode, the window sized to show
// it whole; Escape closes it.
class TTeskRD03Form : public QWidget {
public:
    explicit TTeskRD03Form(QWidget* Owner, bool ViewerMode = false);
    QPlainTextEdit* Memo1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace kel
