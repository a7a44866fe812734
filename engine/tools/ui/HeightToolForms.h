#pragma once
// The owned tool windows of the height tools on Qt Widgets: "標高値調整"
// (THOPForm) and "図形の自動接続" (TLuConn10Form). Each implements the
// tool's window interface; RegisterHeightToolForms puts their factories
// into the tools' table. The close box and Esc end the tool; the windows
// keep their place and settings in the tool manager's value cache.
#include "engine/tools/LuToolForms.h"
#include "engine/tools/ui/LuToolForm.h"

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kel {

class TDblEdit;
class TBrelToolManager;

class THOPForm : public TLuToolForm {
public:
    explicit THOPForm(QWidget* owner);
    ~THOPForm() override;
    void InitForm(TBrelToolManager* AToolMgr);

    int32_t HOpSeleMode();
    void SetHOpSeleMode(int32_t code);
    bool HOpTinFlg();
    int32_t HOpIdx();
    double HOpValue();

    std::function<void()> OnApply;
    QComboBox* cbxSele = nullptr;
    QCheckBox* chkTin = nullptr;
    QComboBox* cbxOp = nullptr;
    TDblEdit* edtValue = nullptr;
    QPushButton* btnOk = nullptr;

protected:
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    TBrelToolManager* FToolMgr = nullptr;
};

class TLuConn10Form : public TLuToolForm {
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

    std::function<void()> OnApply;
    TDblEdit* edtLimit = nullptr;
    QPushButton* btnRun = nullptr;
    QCheckBox* chkEnablePolygon = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* chkLine = nullptr;
    QCheckBox* chkArc = nullptr;
    QCheckBox* chkPoly = nullptr;

private:
    TBrelToolManager* FToolMgr = nullptr;
};

// "抑制設定": the suppression window.
class TLuY00Form : public TLuToolForm {
public:
    explicit TLuY00Form(QWidget* owner);
    ~TLuY00Form() override;
    void Init(TBrelToolManager* AToolMgr, bool simple);
    int32_t SelectIndex() const;
    double Limit() const;
    void UpdateMode(bool simple);
    void UpdateEdit();

    std::function<void()> OnCalcOnClick, OnCalcOffClick;
    QPushButton* sbnCalcOn = nullptr;
    QPushButton* sbnCalcOff = nullptr;
    TDblEdit* edtLimit = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* cbxSele = nullptr;

private:
    TBrelToolManager* FToolMgr = nullptr;
};

// "図形プロパティ設定": the figure property window. It shows the common
// values of the selection (-1 mixed, 256 as the layer) and raises the
// tool's events; it never changes a figure itself.
class TLuLin00Form : public TLuToolForm {
public:
    explicit TLuLin00Form(QWidget* owner);
    ~TLuLin00Form() override;
    void Init(TBrelToolManager* AToolMgr);
    void SetLayerList(const TNamedNumbers& layers);
    int32_t LayerIndex() const;
    void SetLayerIndex(int32_t v);
    int32_t ColorNo() const noexcept { return FColor; }
    void SetColorNo(int32_t v);
    int32_t LineStyle() const noexcept { return FStyle; }
    void SetLineStyle(int32_t v);
    int32_t HInFlg() const;
    void SetHInFlg(int32_t v);
    bool IsSelect() const noexcept { return FIsSelect; }
    void SetIsSelect(bool v) noexcept { FIsSelect = v; }
    bool EnableLayer() const { return LayerIndex() >= 0; }
    bool EnableColor() const { return FColor == 256 || FColor >= 0; }
    bool EnableStyle() const { return FStyle == 256 || FStyle >= 0; }
    bool EnableHInFlg() const { return HInFlg() != 2; }
    // The text of a sample: "画層に従う" for 256, empty for none (hatched).
    QString ColorSampleText() const;
    QString StyleSampleText() const;

    std::function<void()> OnBeginApply, OnApplyLayer, OnApplyColor, OnApplyLStyle, OnApplyHInFlg, OnEndApply,
        OnApplyHClear;
    // The colour and line-style dialogs (the window's dialog services);
    // true when the value changed.
    std::function<bool(QWidget* owner, int32_t& color)> PickColor;
    std::function<bool(QWidget* owner, int32_t& style)> PickLineStyle;
    // Messages: a plain notice and a Yes/No question (Yes true).
    std::function<void(const QString&)> Inform;
    std::function<bool(const QString&)> Ask;

    QCheckBox* chkHinFlg = nullptr;
    QPushButton* sbnHeightClear = nullptr;
    QComboBox* cbxLayer = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* sbnColor = nullptr;
    QLabel* Image2 = nullptr;
    QPushButton* sbnLineStyle = nullptr;
    QPushButton* sbnApply_Line = nullptr;

    void sbnColorClick();
    void sbnLineStyleClick();
    void sbnHeightClearClick();
    void sbnApply_LineClick();

private:
    void DrawAll();
    TBrelToolManager* FToolMgr = nullptr;
    int32_t FColor = -1, FStyle = -1;
    bool FIsSelect = false;
};

// "面データから高さ取得": the surface-height window.
class TTinHeightForm : public TLuToolForm {
public:
    explicit TTinHeightForm(QWidget* owner);
    ~TTinHeightForm() override;
    void InitForm(TBrelToolManager* AToolMgr);

    std::function<void()> OnApply;
    QCheckBox* chkUnderZero = nullptr;
    QCheckBox* chkArcPolyMode = nullptr;
    QCheckBox* chkInterMode = nullptr;
    QCheckBox* chkCalcHeight = nullptr;
    QPushButton* btnOk = nullptr;

protected:
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    TBrelToolManager* FToolMgr = nullptr;
};

// "条件指定による図形選択": the selection-by-condition window. The
// conditions and figure kinds of the selection tables (in-house entries
// only in debug mode, prefixed "[社内]"); one parameter control shown by the
// chosen condition's kind.
class TLuS00Form : public TLuToolForm {
public:
    TLuS00Form(QWidget* owner, IBrelInterface* window, bool debug);
    ~TLuS00Form() override;
    void InitForm(TBrelToolManager* AToolMgr);
    void InitLayerList();
    void UpdateEdit();
    int32_t SelectIndex() const;
    double Value() const;
    int32_t LayerNo() const;
    int32_t ShapeIndex() const;
    std::string Text() const;

    std::function<void()> OnSelectClick, OnUnSelectClick;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QComboBox* cbxSele = nullptr;
    TDblEdit* edtLimit = nullptr;
    QLabel* lblParam = nullptr;
    QComboBox* cbxLayerName = nullptr;
    QComboBox* cbxShape = nullptr;
    QLineEdit* edtText = nullptr;

private:
    IBrelInterface* FWindow = nullptr;
    TBrelToolManager* FToolMgr = nullptr;
    bool FDebug = false;
};

// "図形接続": the connecting points of the connect tool, edited in place
// (the tool's points); the start and end rows can be neither edited, moved
// nor deleted. Only its height can be changed.
class TLuConn00Form : public TLuToolForm {
public:
    explicit TLuConn00Form(QWidget* owner);
    ~TLuConn00Form() override;
    void Init(TBrelToolManager* AToolMgr);
    void Attach(std::vector<TPointX>* points);
    // Shows the points again.
    void Refresh();
    // Point count, both ends included.
    int32_t Count() const;
    // The point of the current row, -1 when none.
    int32_t SelectIndex() const;
    void ConnectInit();

    std::function<void()> OnApply, OnGridClick, OnCancel;
    QTableWidget* gridPoint = nullptr;
    TDblEdit* edtConnectCount = nullptr;
    QPushButton* sbnConnectInit = nullptr;
    QPushButton* sbnAdd = nullptr;
    QPushButton* sbnDelete = nullptr;
    QPushButton* sbnUp = nullptr;
    QPushButton* sbnDown = nullptr;
    QPushButton* sbnApply = nullptr;
    QPushButton* sbnCancel = nullptr;

private:
    void Changed(int32_t row);
    void UpdateButtons();
    TBrelToolManager* FToolMgr = nullptr;
    std::vector<TPointX>* FPoints = nullptr;
    bool FFilling = false;
};

// "等高線高さ入力": the contour height input window.
class TLuHIN01Form : public TLuToolForm {
public:
    explicit TLuHIN01Form(QWidget* owner);
    ~TLuHIN01Form() override;
    void Init(TBrelToolManager* AToolMgr);
    void SetRefControls(bool on);

    std::function<void(bool IsPlus)> OnApplyPitch;
    std::function<void(bool down)> OnRefClick;
    std::function<void(int32_t)> OnIndexTyped, OnIndexStep;
    std::function<void()> OnAutoChanged;
    QPushButton* sbnPrev = nullptr;
    QPushButton* sbnNext = nullptr;
    QPushButton* sbnRef = nullptr;
    TDblEdit* edtHeight = nullptr;
    TDblEdit* edtPitch = nullptr;
    TDblEdit* edtInterNo = nullptr;
    QPushButton* btnApplyPlus = nullptr;
    QPushButton* btnApplyMinus = nullptr;
    QCheckBox* chkAutoApplyPlus = nullptr;
    QCheckBox* chkAutoApplyMinus = nullptr;

private:
    TBrelToolManager* FToolMgr = nullptr;
};

// The tools' view of a window: it forwards to the window while it exists
// and frees it with itself.
std::unique_ptr<IHOpForm> LinkHOpForm(THOPForm* form);
std::unique_ptr<IConnForm> LinkConnForm(TLuConn10Form* form);
std::unique_ptr<IY00Form> LinkY00Form(TLuY00Form* form);
std::unique_ptr<ILin00Form> LinkLin00Form(TLuLin00Form* form);
std::unique_ptr<ITinHeightForm> LinkTinHeightForm(TTinHeightForm* form);
std::unique_ptr<IS00Form> LinkS00Form(TLuS00Form* form);
std::unique_ptr<IConn00Form> LinkConn00Form(TLuConn00Form* form);
std::unique_ptr<ICHInForm> LinkCHInForm(TLuHIN01Form* form);

// Fills the factories of the height tools' windows (once).
void RegisterHeightToolForms();

} // namespace kel
