#pragma once
// The dialog in which the user switches the base-map sheet outlines and
// the regional mesh of a drawing on or off, chooses their levels and checks
// or changes the drawing's coordinate system. Nothing of it is saved.
#include "engine/gis/CSInfo.h"
#include "engine/gis/DMCalc.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QUrl;

namespace kel {

class TKelRadioGroup;

// The coordinate-system dialog (installed by the edit library's start);
// false: cancelled. Without it the button does nothing.
std::function<bool(QWidget*, TLuCSInfo&)>& CoordSystemDialogHook();
// Opens a web page (QDesktopServices by default).
std::function<void(const QUrl&)>& OpenUrlHook();
// Host of the fundamental geospatial data download page; empty: the button
// is disabled. Only HTTPS is used.
void SetFgdDownloadHost(const std::string& host);

class TKelDMZ01Form : public QDialog {
public:
    explicit TKelDMZ01Form(QWidget* owner = nullptr);

    QPlainTextEdit* MemoCaution = nullptr;
    QGroupBox* GBAreaMesh = nullptr;
    QToolButton* BtnFgdGsiGo = nullptr;
    TKelRadioGroup* rgpAreaMesh = nullptr;
    QCheckBox* CheckAreaMesh = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QGroupBox* GBZukaku = nullptr;
    TKelRadioGroup* rgpDMLevel = nullptr;
    QCheckBox* CheckZukaku = nullptr;
    QGroupBox* grpDov = nullptr;
    QLineEdit* edtStateText = nullptr;
    QPushButton* btnCSInfo = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

    TLuCSInfo CSInfo;
    void SetCSInfo(const TLuCSInfo& cs);
    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyEnabling();
    int FCautionClicks = 0;
};

// True on OK, which sets rec's switches and levels and cs; cancel leaves both.
bool ExecuteDMGridDialog(QWidget* owner, TDMCalc_Rec& rec, TLuCSInfo& cs);

} // namespace kel
