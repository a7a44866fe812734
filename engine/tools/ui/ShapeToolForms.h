#pragma once
// The small windows of the figure tools on Qt Widgets: "折れ線の頂点整理",
// "オフセット値入力", "円作成", "円弧作成", "現況図切り抜き",
// "切り抜き領域作成" and "閉ループ図形の面積計算". Each implements its
// tool's window interface (engine/tools/ShapeToolForms.h);
// RegisterShapeToolForms puts their factories and the shared progress
// window into the tools' table. The windows keep their place in the tool
// manager's value cache under their class names; the close box ends the
// tool.
#include "engine/drawing/EditRecords.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/roaddata/AcpData.h"
#include "engine/roaddata/HabData.h"
#include "engine/tools/ClipRegion.h"
#include "engine/tools/ShapeToolForms.h"
#include "engine/tools/ui/LuToolForm.h"

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace kel {

class TDblEdit;
class TKelGrid;
class TBrelToolManager;
struct TTeskSYU;

class TLuPolyOptForm : public TLuToolForm {
public:
    explicit TLuPolyOptForm(QWidget* owner);
    ~TLuPolyOptForm() override;
    void InitForm(TBrelToolManager* mgr);
    double OptEPS() const;
    TDblEdit* edtValue = nullptr;
    QPushButton* btnApply = nullptr;
    std::function<void()> FApply;

protected:
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    TBrelToolManager* FToolMgr = nullptr;
};

class TLuOffsetForm : public TLuToolForm {
public:
    explicit TLuOffsetForm(QWidget* owner);
    ~TLuOffsetForm() override;
    void InitForm(TBrelToolManager* mgr);
    TDblEdit* edtDist = nullptr;
    TDblEdit* edtOffsetZ = nullptr;
    QPushButton* btnRight = nullptr;
    QPushButton* btnLeft = nullptr;
    // The signed distance of the last button press.
    double Dist = 0;
    std::function<void(bool right)> FOnApply;

private:
    TBrelToolManager* FToolMgr = nullptr;
};

// The figure-style pattern: the line style sample with "...", the layer
// list, Esc released (OnEscape) and the place in the value cache.
class TLuFigureStyleForm : public TLuToolForm {
public:
    TLuFigureStyleForm(QWidget* owner, const char* className, bool specialLayers);
    ~TLuFigureStyleForm() override;
    virtual void InitForm(TBrelToolManager* mgr);
    void InitLayerList();
    int32_t LayerNo() const;
    void SetLayerNo(int32_t no);
    TLineStyle LineStyle() const { return FLStyle; }
    void SetLineStyle(const TLineStyle& s);
    // The sample: the style in its colour, 256 as the layer's colour.
    void DrawLineStyle();
    QLabel* Image1 = nullptr;
    QToolButton* btnRefColor = nullptr;
    QComboBox* cbxLayer = nullptr;
    std::function<bool()> OnEscape;
    // Esc stays with the window: released, it forgets the points or closes.
    bool IsToolShortCut(int key, Qt::KeyboardModifiers mods) const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    // The style controls in a grid at the given row.
    void AddStyleRows(QGridLayout* grid, int row);
    TBrelToolManager* FToolMgr = nullptr;

private:
    const char* FClassName;
    bool FSpecialLayers;
    TLineStyle FLStyle{256, 256};
};

class TLUMakeCircleForm : public TLuFigureStyleForm {
public:
    explicit TLUMakeCircleForm(QWidget* owner, const char* caption = "円作成",
                               const char* className = "TLUMakeCircleForm");
    double Height() const;
    TDblEdit* edtHeight = nullptr;

protected:
    QGridLayout* FGrid = nullptr;
};

class TLUMakeArcForm : public TLUMakeCircleForm {
public:
    explicit TLUMakeArcForm(QWidget* owner);
    int32_t GetMakeArcType() const;
    QGroupBox* rgpMakeArc = nullptr;
    QRadioButton* rbnArc[2] = {};
    std::function<void()> OnTypeChanged;
};

class TLuClipExistingForm : public TLuToolForm {
public:
    explicit TLuClipExistingForm(QWidget* owner);
    ~TLuClipExistingForm() override;
    void Init(TBrelToolManager* mgr);
    int32_t ItemIndex() const;
    QPushButton* sbnClipPoly = nullptr;
    QGroupBox* rgpClip = nullptr;
    QRadioButton* rbnClip[3] = {};
    std::function<void()> OnApply;

private:
    TBrelToolManager* FToolMgr = nullptr;
};

class TLUMakeClipExistingForm : public TLuFigureStyleForm {
public:
    explicit TLUMakeClipExistingForm(QWidget* owner);
    ~TLUMakeClipExistingForm() override;
    void InitForm(TBrelToolManager* mgr) override;
    // The region of the current source; false (APoly empty) when none can
    // be built.
    bool MakeClipPoly(TMakePolyline& APoly);
    TClipFileType FileType() const noexcept { return FFileType; }
    void ResetRegionDefaults();
    // The alignment file and, with its method, the width stakes beside it.
    void LoadAlignmentFile(const std::string& file);
    // A control-point file into the first (0) or second (1) row.
    void LoadCPFile(int32_t which, const std::string& file);
    void RemoveCP(int32_t which);
    void ApplyMethodChoice();
    void UpdateControls();
    bool ManualMethod() const;

    QTabWidget* PageControl1 = nullptr;
    QPushButton* sbnMakePoly = nullptr;
    QPushButton* sbnOpenFile = nullptr;
    QLineEdit *SyuName = nullptr, *SyuCom = nullptr, *edtBaseComment = nullptr;
    QComboBox* LabeledComboBox1 = nullptr;
    TDblEdit *SSta = nullptr, *ESta = nullptr, *SSta1 = nullptr, *ESta1 = nullptr, *SPitch = nullptr;
    TDblEdit *edtOffsetMinus = nullptr, *edtOffsetPlus = nullptr, *edtStartPoint = nullptr,
             *edtEndPoint = nullptr;
    QComboBox* HabDataComboBox = nullptr;
    QTableWidget* KelGrid1 = nullptr;
    QPushButton *sbnOpenCPFile[2] = {}, *sbnRemCP[2] = {};
    QLineEdit* LabeledEdit[2] = {};
    QTableWidget* CPGrid[2] = {};
    std::function<void()> FOnUpdatePreview, FOnMakePoly;
    // Messages ("ファイルの読み込みに失敗しました: " + name); tests replace it.
    std::function<void(const std::string&)> ShowMessage;
    // The file chosen in an open dialog (filter, default extension); empty
    // when cancelled. Tests replace it.
    std::function<std::string(const std::string& filter, const std::string& ext)> OpenFile;

private:
    QWidget* CreateAlignmentPage();
    void CreateBandBox(QWidget* ara);
    void CreateStakeBox(QWidget* ara);
    QWidget* CreateControlPointPage();
    void ConnectControls();
    void UpdatePreview();
    void FillMethodList(const std::string& file);
    bool LoadWidthStakes(const std::string& file);
    void FillStakeGrid();
    void FillCPGrid(int32_t which);
    QWidget* FBandBox = nullptr;
    QWidget* FStakeBox = nullptr;
    TTeskSYU* FSyu = nullptr;
    THabData FHabData;
    TACPData FCPData[2];
    TClipFileType FFileType = CLP_NOTFILE;
    std::string FAraFileName;
};

class TLuPolyAreaForm : public TLuToolForm {
public:
    explicit TLuPolyAreaForm(QWidget* owner);
    ~TLuPolyAreaForm() override;
    void InitForm(TBrelToolManager* mgr);
    void InitLayerList();
    void UpdateSiteList();
    void DispList();
    int32_t LayerNo() const;
    void SetLayerNo(int32_t no);
    int32_t ColorNo() const { return FLStyle.nColor; }
    bool bPolyConnect() const;
    double FontSize() const;
    int32_t SKeta() const;
    void DrawSample();
    // The list as text, one row a line, cells by tabs (what "求積結果一覧を
    // Excelへ転送" sends).
    std::string ListText() const;

    QLabel* Image1 = nullptr;
    QToolButton* sbnLSetup = nullptr;
    QComboBox* cbxLayer = nullptr;
    QCheckBox* chkConnect = nullptr;
    TDblEdit* edtFontSize = nullptr;
    TDblEdit* edtSKeta = nullptr;
    QPushButton* sbnMakeText = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    TKelGrid* KelGrid1 = nullptr;
    std::function<void()> FOnMakeClick, FOnUpdateClick;

private:
    struct TSiteData {
        std::string szSiteName;
        double SiteSpace = 0;
    };
    void Update();
    TBrelToolManager* FToolMgr = nullptr;
    TLineStyle FLStyle{256, 256};
    std::vector<TSiteData> FList;
};

// Installs the windows' factories and the shared progress window (once).
void RegisterShapeToolForms();

} // namespace kel
