#pragma once
// The grid-fitting tool (96) and its window (TKelAD02Form, "図面調整(２点に
// よる図形の移動、回転、縮尺変更)"): two grid points registered as the
// intersections of two grid lines each, or as picked or typed positions,
// their site coordinates typed, and the whole drawing fitted onto them
// through the window's transform after a confirmation.
#include "engine/editwin/DwaTool.h"
#include "engine/subeditors/GridFitting.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kel {

inline constexpr int32_t kToolGrid = 96;

class TKelAD02Form final : public QWidget {
public:
    TKelAD02Form(IBrelInterface* edit, TBrelToolManager* mgr, QWidget* owner);
    ~TKelAD02Form() override;

    // ---- the window's state
    TInputMode InputMode() const noexcept { return FInputMode; }
    void SetInputMode(TInputMode m);
    // The button whose pick the tool waits for (0 to 3), or -1.
    int32_t SeleBtn() const noexcept { return FSeleBtn; }
    void SetGridLine(THeader* h);
    void SetGridPoint(double X, double Y);
    bool GetGridPoint(int32_t grid, TPointD& p);
    TPointD GetNewPoint(int32_t grid) const;
    void GridInit(int32_t grid);
    void btnExecClick();
    void BitBtn1Click(int32_t tag, bool down);
    bool GridPointShown(int32_t grid, TPointD& p) const;
    THeader* Header[4] = {};

    // ---- controls
    QRadioButton* rgpMode[3] = {};
    QRadioButton* rgpInputMode[2] = {};
    QComboBox* cbxPick = nullptr;
    QCheckBox* cbxVirtual = nullptr;
    QPushButton* BitBtn[4] = {};
    QLineEdit* edtInterX[2] = {};
    QLineEdit* edtInterY[2] = {};
    QLineEdit* edtNewX[2] = {};
    QLineEdit* edtNewY[2] = {};
    QLineEdit* edtGridLength = nullptr;
    QLineEdit* edtMag = nullptr;
    QPushButton* btnExec = nullptr;
    QLabel* stBer = nullptr;

    std::function<void()> OnSelectButtonClick;
    std::function<void()> OnClose;
    // Every message and question of the window (text, question?) → OK?
    static std::function<bool(const std::string&, bool)>& MessageHook();

protected:
    void closeEvent(QCloseEvent* e) override;
    // Escape closes the window as its close button does.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void SaveState();
    void InterCalc(int32_t grid);
    void FillSite(int32_t grid, TPointD p);
    void UpdateInputControls();
    TInputMode ModeFromControls() const;
    int32_t Method() const;

    IBrelInterface* FEdit;
    TBrelToolManager* FToolMgr;
    TInputMode FInputMode = imNone;
    int32_t FSeleBtn = -1;
    bool FSiteFilledOnce = false;
};

// Registers the tool (once).
void RegisterGridTool();

} // namespace kel
