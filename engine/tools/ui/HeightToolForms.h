#pragma once
// The owned tool windows of the height tools on Qt Widgets: "標高値調整"
// (THOPForm) and "図形の自動接続" (TLuConn10Form). Each implements the
// tool's window interface; RegisterHeightToolForms puts their factories
// into the tools' table. The close box and Esc end the tool; the windows
// keep their place and settings in the tool manager's value cache.
#include "engine/controls/ui/OwnedForm.h"
#include "engine/tools/LuToolForms.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

namespace kel {

class TDblEdit;
class TBrelToolManager;

class THOPForm : public TOwnedForm {
public:
    explicit THOPForm(QWidget* owner);
    ~THOPForm() override;
    void InitForm(TBrelToolManager* AToolMgr);

    int32_t HOpSeleMode();
    void SetHOpSeleMode(int32_t code);
    bool HOpTinFlg();
    int32_t HOpIdx();
    double HOpValue();

    std::function<void()> OnApply, OnClose;
    QComboBox* cbxSele = nullptr;
    QCheckBox* chkTin = nullptr;
    QComboBox* cbxOp = nullptr;
    TDblEdit* edtValue = nullptr;
    QPushButton* btnOk = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    TBrelToolManager* FToolMgr = nullptr;
};

class TLuConn10Form : public TOwnedForm {
public:
    explicit TLuConn10Form(QWidget* owner);
    ~TLuConn10Form() override;
    void Init(TBrelToolManager* AToolMgr);

    double Limit();
    bool AllowLine();
    bool AllowArc();
    bool AllowPoly();
    bool EnablePolygon();
    void SetDebug(bool on);

    std::function<void()> OnApply, OnClose;
    TDblEdit* edtLimit = nullptr;
    QPushButton* btnRun = nullptr;
    QCheckBox* chkEnablePolygon = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* chkLine = nullptr;
    QCheckBox* chkArc = nullptr;
    QCheckBox* chkPoly = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    TBrelToolManager* FToolMgr = nullptr;
};

// The tools' view of a window: it forwards to the window while it exists
// and frees it with itself.
std::unique_ptr<IHOpForm> LinkHOpForm(THOPForm* form);
std::unique_ptr<IConnForm> LinkConnForm(TLuConn10Form* form);

// Fills the factories of the height tools' windows (once).
void RegisterHeightToolForms();

} // namespace kel
