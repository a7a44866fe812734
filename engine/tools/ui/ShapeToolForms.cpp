#include "engine/tools/ui/ShapeToolForms.h"

#include "engine/tools/ui/ToolFormPlace.h"

#include "core/records/TeskSyu.h"
#include "engine/controls/ui/KelEdit.h"
#include "engine/controls/ui/KelGrid.h"
#include "engine/controls/ui/ProgressForm.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/editwin/DwaTool.h"
#include "engine/editwin/EditSettings.h"
#include "engine/glview/ui/LineSetUpDlg.h"
#include "engine/roaddata/AraFile.h"
#include "engine/tools/ClipRegion.h"
#include "engine/tools/PolyArea.h"
#include "engine/tools/ui/ToolFormLink.h"
#include "platform/sys/Codec.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace kel {

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

TDblEdit* NumberEdit(QWidget* parent, const char* name, int32_t decimals) {
    auto* e = new TDblEdit(parent);
    e->setObjectName(U(name));
    e->EditStyle().SetSKeta(decimals);
    e->EditStyle().SetKeta(19);
    e->setMaxLength(25);
    return e;
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

TPlotCtl* PlotOf(TBrelToolManager* mgr) {
    IBrelInterface* w = mgr ? mgr->mIF() : nullptr;
    return w ? w->GetPlotCtl() : nullptr;
}

// The layer's colour number, or -1 when the layer does not exist.
int32_t LayerColor(TBrelToolManager* mgr, int32_t layer) {
    TPlotCtl* plot = PlotOf(mgr);
    if (!plot || layer < 0 || layer >= kLayerCount || !IsTableRecord(plot->lpLayer[layer]))
        return -1;
    return plot->lpLayer[layer]->nColor;
}

void FillLayers(QComboBox* box, TBrelToolManager* mgr, bool special) {
    const int32_t keep = box->currentIndex() >= 0 ? box->currentData().toInt() : -1;
    const QSignalBlocker block(box);
    box->clear();
    IBrelInterface* w = mgr ? mgr->mIF() : nullptr;
    if (!w)
        return;
    TNamedNumbers layers;
    w->GetLayerListSpc(layers);
    for (const auto& [name, no] : layers) {
        if (!special && (no == 4090 || no == 4094 || no == 4095))
            continue;
        box->addItem(QString::fromStdString(name), no);
    }
    const int i = box->findData(keep);
    box->setCurrentIndex(i >= 0 ? i : (box->count() > 0 ? 0 : -1));
}

void SampleOn(QLabel* image, TLineStyle style, int32_t layerColor) {
    if (style.nColor == 256 && layerColor >= 0)
        style.nColor = layerColor;
    QImage img(60, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    DrawLineStyleOnImage(img, style);
    image->setPixmap(QPixmap::fromImage(img));
}

} // namespace

// ---------------------------------------------------------------------------
// Vertex clean-up.

TLuPolyOptForm::TLuPolyOptForm(QWidget* owner) : TLuToolForm(owner) {
    setObjectName(U("LuPolyOptForm"));
    setWindowTitle(U("折れ線の頂点整理"));
    auto* lay = new QVBoxLayout(this);
    auto* box = new QGroupBox(U("設定"), this);
    auto* g = new QGridLayout(box);
    edtValue = NumberEdit(box, "edtValue", 6);
    g->addWidget(new QLabel(U("許容量(m)"), box), 0, 0);
    g->addWidget(edtValue, 0, 1);
    btnApply = new QPushButton(U("実行(&A)"), this);
    btnApply->setObjectName(U("btnApply"));
    lay->addWidget(box);
    lay->addWidget(btnApply);
    connect(btnApply, &QPushButton::clicked, this, [this] {
        if (FApply)
            FApply();
    });
    FixMinimumSize();
}

TLuPolyOptForm::~TLuPolyOptForm() {
    StorePlace(this, FToolMgr, "TLuPolyOptForm");
}

void TLuPolyOptForm::InitForm(TBrelToolManager* mgr) {
    FToolMgr = mgr;
    PlaceFromCache(this, mgr, "TLuPolyOptForm");
    edtValue->SetValue(mgr ? mgr->Values().ReadDouble("PolyOptEPS", 0.01) : 0.01);
}

double TLuPolyOptForm::OptEPS() const {
    return edtValue->Value();
}

void TLuPolyOptForm::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TLuToolForm::keyReleaseEvent(e);
}

// ---------------------------------------------------------------------------
// Offset.

TLuOffsetForm::TLuOffsetForm(QWidget* owner) : TLuToolForm(owner) {
    setObjectName(U("LuOffsetForm"));
    setWindowTitle(U("オフセット値入力"));
    // No system menu: the title bar only.
    setWindowFlags((windowFlags() & ~Qt::WindowSystemMenuHint) | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    auto* g = new QGridLayout(this);
    edtDist = NumberEdit(this, "edtDist", 6);
    edtDist->SetMin(0);
    edtDist->SetMax(9999.999999);
    edtOffsetZ = NumberEdit(this, "edtOffsetZ", 6);
    g->addWidget(new QLabel(U("離れ"), this), 0, 0);
    g->addWidget(edtDist, 0, 1);
    g->addWidget(new QLabel(U("標高差"), this), 1, 0);
    g->addWidget(edtOffsetZ, 1, 1);
    btnRight = new QPushButton(U("右側に作成"), this);
    btnRight->setObjectName(U("btnRight"));
    btnLeft = new QPushButton(U("左側に作成"), this);
    btnLeft->setObjectName(U("btnLeft"));
    g->addWidget(btnRight, 2, 0);
    g->addWidget(btnLeft, 2, 1);
    auto press = [this](bool right) {
        const double d = std::fabs(edtDist->Value());
        Dist = right ? d : -d;
        if (FOnApply)
            FOnApply(right);
    };
    connect(btnRight, &QPushButton::clicked, this, [press] { press(true); });
    connect(btnLeft, &QPushButton::clicked, this, [press] { press(false); });
    FixMinimumSize();
}

TLuOffsetForm::~TLuOffsetForm() {
    if (!FToolMgr)
        return;
    StorePlace(this, FToolMgr, "TLuOffsetForm");
    FToolMgr->Values().WriteDouble("TLuOffsetFormedtDist", edtDist->Value());
    FToolMgr->Values().WriteDouble("TLuOffsetFormedtOffsetZ", edtOffsetZ->Value());
}

void TLuOffsetForm::InitForm(TBrelToolManager* mgr) {
    FToolMgr = mgr;
    PlaceFromCache(this, mgr, "TLuOffsetForm");
    if (!mgr)
        return;
    edtDist->SetValue(std::fabs(mgr->Values().ReadDouble("TLuOffsetFormedtDist", 0)));
    edtOffsetZ->SetValue(mgr->Values().ReadDouble("TLuOffsetFormedtOffsetZ", 0));
}

// ---------------------------------------------------------------------------
// The figure-style pattern.

TLuFigureStyleForm::TLuFigureStyleForm(QWidget* owner, const char* className, bool specialLayers)
    : TLuToolForm(owner), FClassName(className), FSpecialLayers(specialLayers) {
    Image1 = new QLabel(this);
    Image1->setObjectName(U("Image1"));
    Image1->setFixedSize(60, 16);
    btnRefColor = new QToolButton(this);
    btnRefColor->setObjectName(U("btnRefColor"));
    btnRefColor->setText(U("..."));
    cbxLayer = new QComboBox(this);
    cbxLayer->setObjectName(U("cbxLayer"));
    connect(btnRefColor, &QToolButton::clicked, this, [this] {
        TLineStyle chosen = FLStyle;
        if (ShowLineSetUpDlgW(3, FLStyle.nStyle, FLStyle.nColor, u"線種・色設定", chosen, this))
            SetLineStyle(chosen);
    });
    connect(cbxLayer, &QComboBox::currentIndexChanged, this, [this] {
        if (FToolMgr)
            DrawLineStyle();
    });
}

TLuFigureStyleForm::~TLuFigureStyleForm() {
    StorePlace(this, FToolMgr, FClassName);
}

void TLuFigureStyleForm::AddStyleRows(QGridLayout* grid, int row) {
    grid->addWidget(new QLabel(U("色・線種"), this), row, 0);
    auto* h = new QHBoxLayout;
    h->addWidget(Image1);
    h->addWidget(btnRefColor);
    grid->addLayout(h, row, 1);
    grid->addWidget(new QLabel(U("画層"), this), row + 1, 0);
    grid->addWidget(cbxLayer, row + 1, 1);
}

void TLuFigureStyleForm::InitForm(TBrelToolManager* mgr) {
    FToolMgr = mgr;
    PlaceFromCache(this, mgr, FClassName);
    InitLayerList();
    if (cbxLayer->count() > 0)
        cbxLayer->setCurrentIndex(0);
    FLStyle = {256, 256};
    DrawLineStyle();
}

void TLuFigureStyleForm::InitLayerList() {
    FillLayers(cbxLayer, FToolMgr, FSpecialLayers);
}

int32_t TLuFigureStyleForm::LayerNo() const {
    return cbxLayer->currentIndex() < 0 ? -1 : cbxLayer->currentData().toInt();
}

void TLuFigureStyleForm::SetLayerNo(int32_t no) {
    const int i = cbxLayer->findData(no);
    cbxLayer->setCurrentIndex(i >= 0 ? i : (cbxLayer->count() > 0 ? 0 : -1));
}

void TLuFigureStyleForm::SetLineStyle(const TLineStyle& s) {
    FLStyle = s;
    DrawLineStyle();
}

void TLuFigureStyleForm::DrawLineStyle() {
    SampleOn(Image1, FLStyle, LayerColor(FToolMgr, LayerNo()));
}

bool TLuFigureStyleForm::IsToolShortCut(int key, Qt::KeyboardModifiers mods) const {
    if (key == Qt::Key_Escape && (mods & ~Qt::KeypadModifier) == Qt::NoModifier)
        return false;
    return TLuToolForm::IsToolShortCut(key, mods);
}

void TLuFigureStyleForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    TLuToolForm::keyPressEvent(e);
}

void TLuFigureStyleForm::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (!OnEscape || !OnEscape())
            close();
        return;
    }
    TLuToolForm::keyReleaseEvent(e);
}

TLUMakeCircleForm::TLUMakeCircleForm(QWidget* owner, const char* caption, const char* className)
    : TLuFigureStyleForm(owner, className, false) {
    setObjectName(U(className + 1));
    setWindowTitle(U(caption));
    FGrid = new QGridLayout(this);
    AddStyleRows(FGrid, 0);
    edtHeight = NumberEdit(this, "edtHeight", 3);
    edtHeight->SetValue(0);
    FGrid->addWidget(new QLabel(U("標高"), this), 2, 0);
    FGrid->addWidget(edtHeight, 2, 1);
    FixMinimumSize();
}

double TLUMakeCircleForm::Height() const {
    return edtHeight->Value();
}

TLUMakeArcForm::TLUMakeArcForm(QWidget* owner) : TLUMakeCircleForm(owner, "円弧作成", "TLUMakeArcForm") {
    rgpMakeArc = new QGroupBox(U("作成方法"), this);
    rgpMakeArc->setObjectName(U("rgpMakeArc"));
    auto* v = new QVBoxLayout(rgpMakeArc);
    auto* group = new QButtonGroup(rgpMakeArc);
    const char* items[2] = {"起点-通過点-終点", "円心-半径-起終角"};
    for (int i = 0; i < 2; ++i) {
        rbnArc[i] = new QRadioButton(U(items[i]), rgpMakeArc);
        group->addButton(rbnArc[i], i);
        v->addWidget(rbnArc[i]);
    }
    rbnArc[0]->setChecked(true);
    FGrid->addWidget(rgpMakeArc, 3, 0, 1, 2);
    connect(group, &QButtonGroup::idClicked, this, [this](int) {
        if (OnTypeChanged)
            OnTypeChanged();
    });
    FixMinimumSize();
}

int32_t TLUMakeArcForm::GetMakeArcType() const {
    return rbnArc[1]->isChecked() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Existing-drawing clip.

TLuClipExistingForm::TLuClipExistingForm(QWidget* owner) : TLuToolForm(owner) {
    setObjectName(U("LuClipExistingForm"));
    setWindowTitle(U("現況図切り抜き"));
    auto* lay = new QVBoxLayout(this);
    rgpClip = new QGroupBox(U("切り抜き"), this);
    rgpClip->setObjectName(U("rgpClip"));
    auto* v = new QVBoxLayout(rgpClip);
    auto* group = new QButtonGroup(rgpClip);
    const char* items[3] = {"内側を残す", "外側を残す", "どちらも残す"};
    for (int i = 0; i < 3; ++i) {
        rbnClip[i] = new QRadioButton(U(items[i]), rgpClip);
        group->addButton(rbnClip[i], i);
        v->addWidget(rbnClip[i]);
    }
    rbnClip[0]->setChecked(true);
    sbnClipPoly = new QPushButton(U("切り抜き"), this);
    sbnClipPoly->setObjectName(U("sbnClipPoly"));
    lay->addWidget(rgpClip);
    lay->addWidget(sbnClipPoly);
    connect(sbnClipPoly, &QPushButton::clicked, this, [this] {
        if (OnApply)
            OnApply();
    });
    FixMinimumSize();
}

TLuClipExistingForm::~TLuClipExistingForm() {
    StorePlace(this, FToolMgr, "TLuClipExistingForm");
}

void TLuClipExistingForm::Init(TBrelToolManager* mgr) {
    FToolMgr = mgr;
    PlaceFromCache(this, mgr, "TLuClipExistingForm");
}

int32_t TLuClipExistingForm::ItemIndex() const {
    for (int i = 0; i < 3; ++i)
        if (rbnClip[i]->isChecked())
            return i;
    return 0;
}

// ---------------------------------------------------------------------------
// Clip region maker.

namespace {

const char* const kManual = "【オフセットを手入力で行う】";
const char* const kStakes = "巾杭データ";
const char* const kReadFailed = "ファイルの読み込みに失敗しました: ";

QTableWidget* SmallGrid(QWidget* parent, const char* name, std::initializer_list<const char*> titles) {
    auto* g = new QTableWidget(parent);
    g->setObjectName(U(name));
    g->setColumnCount(int(titles.size()));
    QStringList t;
    for (const char* s : titles)
        t << U(s);
    g->setHorizontalHeaderLabels(t);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

void SetRow(QTableWidget* g, int r, const std::vector<std::string>& cells) {
    for (size_t c = 0; c < cells.size(); ++c)
        g->setItem(r, int(c), new QTableWidgetItem(QString::fromStdString(cells[c])));
}

std::string FileNameOnly(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

TLUMakeClipExistingForm::TLUMakeClipExistingForm(QWidget* owner)
    : TLuFigureStyleForm(owner, "TLUMakeClipExistingForm", true) {
    setObjectName(U("LUMakeClipExistingForm"));
    setWindowTitle(U("切り抜き領域作成"));
    ShowMessage = [this](const std::string& m) {
        QMessageBox::information(this, windowTitle(), QString::fromStdString(m));
    };
    OpenFile = [this](const std::string& filter, const std::string&) {
        return QFileDialog::getOpenFileName(this, QString(), QString(), QString::fromStdString(filter))
            .toStdString();
    };
    auto* root = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    AddStyleRows(top, 0);
    sbnMakePoly = new QPushButton(U("作成"), this);
    sbnMakePoly->setObjectName(U("sbnMakePoly"));
    top->addWidget(sbnMakePoly, 1, 2);
    root->addLayout(top);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(U("PageControl1"));
    root->addWidget(PageControl1);

    PageControl1->addTab(CreateAlignmentPage(), U("線形(巾杭)"));
    PageControl1->addTab(CreateControlPointPage(), U("CP"));

    ConnectControls();
    ResetRegionDefaults();
    UpdateControls();
    resize(420, 520);
    FixMinimumSize();
}

// The alignment page: its file, the band of stations and offsets, and the
// width stakes.
QWidget* TLUMakeClipExistingForm::CreateAlignmentPage() {
    auto* ara = new QWidget(PageControl1);
    ara->setObjectName(U("TabAra"));
    auto* av = new QVBoxLayout(ara);
    auto* ag = new QGridLayout;
    sbnOpenFile = new QPushButton(U("参照"), ara);
    sbnOpenFile->setObjectName(U("sbnOpenFile"));
    auto readOnly = [&](const char* name) {
        auto* e = new QLineEdit(ara);
        e->setObjectName(U(name));
        e->setReadOnly(true);
        return e;
    };
    SyuName = readOnly("SyuName");
    SyuCom = readOnly("SyuCom");
    edtBaseComment = readOnly("edtBaseComment");
    ag->addWidget(new QLabel(U("ファイル名"), ara), 0, 0);
    ag->addWidget(SyuName, 0, 1);
    ag->addWidget(sbnOpenFile, 0, 2);
    ag->addWidget(new QLabel(U("コメント"), ara), 1, 0);
    ag->addWidget(SyuCom, 1, 1, 1, 2);
    ag->addWidget(new QLabel(U("基準線形コメント"), ara), 2, 0);
    ag->addWidget(edtBaseComment, 2, 1, 1, 2);
    LabeledComboBox1 = new QComboBox(ara);
    LabeledComboBox1->setObjectName(U("LabeledComboBox1"));
    ag->addWidget(new QLabel(U("作成方法"), ara), 3, 0);
    ag->addWidget(LabeledComboBox1, 3, 1, 1, 2);
    av->addLayout(ag);
    CreateBandBox(ara);
    av->addWidget(FBandBox);
    CreateStakeBox(ara);
    av->addWidget(FStakeBox);
    return ara;
}

// The band of stations and offsets the region spans.
void TLUMakeClipExistingForm::CreateBandBox(QWidget* ara) {
    FBandBox = new QWidget(ara);
    auto* bg = new QGridLayout(FBandBox);
    bg->setContentsMargins(0, 0, 0, 0);
    SSta = NumberEdit(FBandBox, "SSta", 3);
    ESta = NumberEdit(FBandBox, "ESta", 3);
    SSta->setReadOnly(true);
    ESta->setReadOnly(true);
    SSta1 = NumberEdit(FBandBox, "SSta1", 3);
    ESta1 = NumberEdit(FBandBox, "ESta1", 3);
    SPitch = NumberEdit(FBandBox, "SPitch", 3);
    SPitch->setReadOnly(true);
    edtOffsetMinus = NumberEdit(FBandBox, "edtOffsetMinus", 6);
    edtOffsetPlus = NumberEdit(FBandBox, "edtOffsetPlus", 6);
    edtStartPoint = NumberEdit(FBandBox, "edtStartPoint", 6);
    edtEndPoint = NumberEdit(FBandBox, "edtEndPoint", 6);
    auto pair = [&](int row, const char* label, QWidget* a, QWidget* b) {
        bg->addWidget(new QLabel(U(label), FBandBox), row, 0);
        bg->addWidget(a, row, 1);
        if (b) {
            bg->addWidget(new QLabel(U("～"), FBandBox), row, 2);
            bg->addWidget(b, row, 3);
        }
    };
    pair(0, "測点範囲", SSta, ESta);
    pair(1, "出力範囲", SSta1, ESta1);
    pair(2, "計算ピッチ", SPitch, nullptr);
    pair(3, "離れ範囲", edtOffsetMinus, edtOffsetPlus);
    bg->addWidget(new QLabel(U("起点延長"), FBandBox), 4, 0);
    bg->addWidget(edtStartPoint, 4, 1);
    bg->addWidget(new QLabel(U("終点延長"), FBandBox), 4, 2);
    bg->addWidget(edtEndPoint, 4, 3);
}

// The width stakes the region follows.
void TLUMakeClipExistingForm::CreateStakeBox(QWidget* ara) {
    FStakeBox = new QWidget(ara);
    auto* sv = new QVBoxLayout(FStakeBox);
    sv->setContentsMargins(0, 0, 0, 0);
    HabDataComboBox = new QComboBox(FStakeBox);
    HabDataComboBox->setObjectName(U("HabDataComboBox"));
    auto* sh = new QHBoxLayout;
    sh->addWidget(new QLabel(U("使用データ"), FStakeBox));
    sh->addWidget(HabDataComboBox);
    sv->addLayout(sh);
    KelGrid1 = SmallGrid(FStakeBox, "KelGrid1", {"No.", "測点", "離れ(左)", "離れ(右)"});
    sv->addWidget(KelGrid1);
}

// The control-point page: two files of control points.
QWidget* TLUMakeClipExistingForm::CreateControlPointPage() {
    auto* cp = new QWidget(PageControl1);
    cp->setObjectName(U("TabCP"));
    auto* cv = new QVBoxLayout(cp);
    for (int i = 0; i < 2; ++i) {
        auto* h = new QHBoxLayout;
        LabeledEdit[i] = new QLineEdit(cp);
        LabeledEdit[i]->setObjectName(U(i == 0 ? "LabeledEdit1" : "LabeledEdit2"));
        LabeledEdit[i]->setReadOnly(true);
        sbnOpenCPFile[i] = new QPushButton(U("参照"), cp);
        sbnOpenCPFile[i]->setObjectName(U(i == 0 ? "sbnOpenCPFile1" : "sbnOpenCPFile2"));
        sbnRemCP[i] = new QPushButton(U("解除"), cp);
        sbnRemCP[i]->setObjectName(U(i == 0 ? "sbnRemCP1" : "sbnRemCP2"));
        h->addWidget(new QLabel(U("ファイル名"), cp));
        h->addWidget(LabeledEdit[i]);
        h->addWidget(sbnOpenCPFile[i]);
        h->addWidget(sbnRemCP[i]);
        cv->addLayout(h);
        CPGrid[i] = SmallGrid(cp, i == 0 ? "CPGrid1" : "CPGrid2", {"No.", "CP名称", "X座標", "Y座標"});
        cv->addWidget(CPGrid[i]);
        connect(sbnOpenCPFile[i], &QPushButton::clicked, this, [this, i] {
            const std::string f = OpenFile ? OpenFile("CPファイル(*.ACP)|*.ACP", "ACP") : std::string();
            if (!f.empty())
                LoadCPFile(i, f);
        });
        connect(sbnRemCP[i], &QPushButton::clicked, this, [this, i] { RemoveCP(i); });
    }
    return cp;
}

// The handlers of the buttons, the choices, the pages and the fields.
void TLUMakeClipExistingForm::ConnectControls() {
    connect(sbnMakePoly, &QPushButton::clicked, this, [this] {
        if (FOnMakePoly)
            FOnMakePoly();
    });
    connect(sbnOpenFile, &QPushButton::clicked, this, [this] {
        const std::string f = OpenFile ? OpenFile("平面線形ファイル(*.ARA)|*.ARA", "ARA") : std::string();
        if (f.empty())
            return;
        ResetRegionDefaults();
        FFileType = CLP_ARAFILE;
        LoadAlignmentFile(f);
    });
    connect(LabeledComboBox1, &QComboBox::activated, this, [this] { ApplyMethodChoice(); });
    connect(HabDataComboBox, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i != FHabData.SelectNo())
            FHabData.SetSelectNo(i);
        FillStakeGrid();
        UpdatePreview();
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            FFileType = CLP_ACPFILE;
        else
            FFileType = ManualMethod() ? CLP_ARAFILE : CLP_AWPFILE;
        UpdateControls();
        UpdatePreview();
    });
    for (TDblEdit* e : {SSta1, ESta1, edtStartPoint, edtOffsetPlus, edtOffsetMinus, edtEndPoint})
        e->OnChanged = [this](TKelEdit*, double) { UpdatePreview(); };
}

TLUMakeClipExistingForm::~TLUMakeClipExistingForm() {
    TeskSYU_Free(FSyu);
}

void TLUMakeClipExistingForm::InitForm(TBrelToolManager* mgr) {
    TLuFigureStyleForm::InitForm(mgr);
    for (int i = 0; i < 2; ++i)
        FillCPGrid(i);
}

void TLUMakeClipExistingForm::ResetRegionDefaults() {
    SPitch->SetValue(20);
    edtOffsetMinus->SetValue(-50);
    edtOffsetPlus->SetValue(50);
    edtStartPoint->SetValue(0);
    edtEndPoint->SetValue(0);
    for (TDblEdit* e : {SSta, ESta, SSta1, ESta1})
        e->SetValue(0);
}

bool TLUMakeClipExistingForm::ManualMethod() const {
    return LabeledComboBox1->currentText() == U(kManual);
}

void TLUMakeClipExistingForm::UpdatePreview() {
    if (FOnUpdatePreview)
        FOnUpdatePreview();
}

void TLUMakeClipExistingForm::LoadAlignmentFile(const std::string& file) {
    FAraFileName = file;
    TeskSYU_Free(FSyu);
    if (!TeskSYU_ReadFile(file, FSyu) || !FSyu) {
        TeskSYU_Free(FSyu);
        if (ShowMessage)
            ShowMessage(kReadFailed + file);
        FAraFileName.clear();
        SyuName->clear();
        SyuCom->clear();
        edtBaseComment->clear();
        LabeledComboBox1->clear();
        UpdateControls();
        UpdatePreview();
        return;
    }
    SyuName->setText(QString::fromStdString(FileNameOnly(file)));
    const std::string comment(FSyu->comment, strnlen(FSyu->comment, sizeof FSyu->comment));
    SyuCom->setText(QString::fromStdString(FromAnsi(comment)));
    SSta->SetValue(FSyu->ssta);
    ESta->SetValue(FSyu->esta);
    FillMethodList(file);
    ApplyMethodChoice();
}

void TLUMakeClipExistingForm::FillMethodList(const std::string& file) {
    LabeledComboBox1->clear();
    const std::filesystem::path p(file);
    std::filesystem::path awp = p;
    awp.replace_extension(".AWP");
    if (!p.parent_path().empty() && std::filesystem::exists(awp))
        LabeledComboBox1->addItem(U(kStakes));
    LabeledComboBox1->addItem(U(kManual));
    LabeledComboBox1->setCurrentIndex(0);
}

void TLUMakeClipExistingForm::ApplyMethodChoice() {
    if (LabeledComboBox1->currentIndex() < 0 || FAraFileName.empty())
        return;
    FHabData.Clear();
    if (!ManualMethod()) {
        std::filesystem::path awp(FAraFileName);
        awp.replace_extension(".AWP");
        if (std::filesystem::exists(awp)) {
            LoadWidthStakes(awp.string());
        } else {
            if (ShowMessage)
                ShowMessage(kReadFailed + awp.string());
            FFileType = CLP_ARAFILE;
        }
        UpdateControls();
    } else {
        FFileType = CLP_ARAFILE;
        if (FSyu) {
            SSta1->SetValue(FSyu->ssta);
            ESta1->SetValue(FSyu->esta);
        }
        UpdateControls();
    }
    UpdatePreview();
}

bool TLUMakeClipExistingForm::LoadWidthStakes(const std::string& file) {
    if (FHabData.LoadFromFile(file)) {
        FFileType = CLP_AWPFILE;
        std::vector<std::string> list;
        FHabData.GetBlockList(list);
        HabDataComboBox->clear();
        for (const std::string& s : list)
            HabDataComboBox->addItem(QString::fromStdString(s));
        HabDataComboBox->setCurrentIndex(
            std::clamp(FHabData.SelectNo(), 0, std::max(0, int(list.size()) - 1)));
        return true;
    }
    FFileType = CLP_ARAFILE;
    const int i = LabeledComboBox1->findText(U(kStakes));
    if (i >= 0)
        LabeledComboBox1->removeItem(i);
    LabeledComboBox1->setCurrentIndex(LabeledComboBox1->findText(U(kManual)));
    return false;
}

void TLUMakeClipExistingForm::FillStakeGrid() {
    KelGrid1->setRowCount(0);
    const int sel = FHabData.SelectNo();
    if (sel < 0 || sel >= FHabData.BlockCount())
        return;
    const TTeskHAB_BLOCK& b = FHabData.Block()[size_t(sel)];
    KelGrid1->setRowCount(int(b.data.size()));
    for (size_t i = 0; i < b.data.size(); ++i)
        SetRow(
            KelGrid1, int(i),
            {std::to_string(i + 1), Fixed(b.data[i].sta, 3), Fixed(b.data[i].dl, 3), Fixed(b.data[i].dr, 3)});
}

void TLUMakeClipExistingForm::LoadCPFile(int32_t which, const std::string& file) {
    FFileType = CLP_ACPFILE;
    TACPData& d = FCPData[which];
    bool ok = false;
    try {
        ok = d.LoadFromFile(file);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        if (ShowMessage)
            ShowMessage(kReadFailed + file);
        d.clear();
    }
    LabeledEdit[which]->setText(ok ? QString::fromStdString(FileNameOnly(file)) : QString());
    FillCPGrid(which);
    UpdateControls();
    UpdatePreview();
}

void TLUMakeClipExistingForm::RemoveCP(int32_t which) {
    FCPData[which].clear();
    LabeledEdit[which]->clear();
    FillCPGrid(which);
    UpdatePreview();
}

void TLUMakeClipExistingForm::FillCPGrid(int32_t which) {
    QTableWidget* g = CPGrid[which];
    const TCP& cp = FCPData[which].Memory();
    const int n = int(cp.DataAry.size());
    g->setRowCount(std::max(n, 1));
    if (n == 0) {
        SetRow(g, 0, {"", "", "0.000000", "0.000000"});
        return;
    }
    for (int i = 0; i < n; ++i) {
        const TCP_Data& p = cp.DataAry[size_t(i)];
        SetRow(g, i, {std::to_string(i + 1), FromAnsi(p.Name), Fixed(p.xx, 6), Fixed(p.yy, 6)});
    }
}

void TLUMakeClipExistingForm::UpdateControls() {
    LabeledComboBox1->setVisible(!FAraFileName.empty());
    FBandBox->setVisible(FFileType == CLP_ARAFILE && FSyu);
    const bool stakes = FFileType == CLP_AWPFILE && FHabData.BlockCount() > 0;
    FStakeBox->setVisible(stakes);
    if (stakes)
        FillStakeGrid();
}

bool TLUMakeClipExistingForm::MakeClipPoly(TMakePolyline& APoly) {
    APoly.Clear();
    switch (FFileType) {
    case CLP_ARAFILE: {
        TBandRegionInput in;
        in.SSta1 = SSta1->Value();
        in.ESta1 = ESta1->Value();
        in.Pitch = SPitch->Value();
        in.OffsetMinus = edtOffsetMinus->Value();
        in.OffsetPlus = edtOffsetPlus->Value();
        in.StartPoint = edtStartPoint->Value();
        in.EndPoint = edtEndPoint->Value();
        return FSyu && MakeBandRegion(FSyu, in, APoly);
    }
    case CLP_AWPFILE: {
        const int sel = FHabData.SelectNo();
        if (sel < 0 || sel >= FHabData.BlockCount())
            return false;
        return MakeWidthStakeRegion(FHabData.Block()[size_t(sel)], APoly);
    }
    case CLP_ACPFILE: {
        std::vector<TPointX> a, b;
        for (const TCP_Data& p : FCPData[0].Memory().DataAry)
            a.emplace_back(p.xx, p.yy, 0.0);
        for (const TCP_Data& p : FCPData[1].Memory().DataAry)
            b.emplace_back(p.xx, p.yy, 0.0);
        return MakeCPRegion(a, b, APoly);
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Polygon areas.

TLuPolyAreaForm::TLuPolyAreaForm(QWidget* owner) : TLuToolForm(owner) {
    setObjectName(U("LuPolyAreaForm"));
    setWindowTitle(U("閉ループ図形の面積計算"));
    auto* root = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName(U("Image1"));
    Image1->setFixedSize(60, 16);
    sbnLSetup = new QToolButton(this);
    sbnLSetup->setObjectName(U("sbnLSetup"));
    sbnLSetup->setText(U("..."));
    cbxLayer = new QComboBox(this);
    cbxLayer->setObjectName(U("cbxLayer"));
    chkConnect = new QCheckBox(U("折れ線は始終点を接続して面積計算"), this);
    chkConnect->setObjectName(U("chkConnect"));
    edtFontSize = NumberEdit(this, "edtFontSize", 2);
    edtFontSize->SetMin(0.01);
    edtFontSize->SetMax(999.99);
    edtSKeta = NumberEdit(this, "edtSKeta", 0);
    edtSKeta->SetMin(0);
    edtSKeta->SetMax(9);
    sbnMakeText = new QPushButton(U("確定"), this);
    sbnMakeText->setObjectName(U("sbnMakeText"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(U("SpeedButton1"));
    SpeedButton1->setText(U("求積結果一覧をExcelへ転送"));
    g->addWidget(new QLabel(U("色"), this), 0, 0);
    auto* h = new QHBoxLayout;
    h->addWidget(Image1);
    h->addWidget(sbnLSetup);
    g->addLayout(h, 0, 1);
    g->addWidget(new QLabel(U("画層"), this), 1, 0);
    g->addWidget(cbxLayer, 1, 1);
    g->addWidget(new QLabel(U("文字サイズ[mm]"), this), 2, 0);
    g->addWidget(edtFontSize, 2, 1);
    g->addWidget(new QLabel(U("小数点桁数"), this), 3, 0);
    g->addWidget(edtSKeta, 3, 1);
    g->addWidget(chkConnect, 4, 0, 1, 2);
    root->addLayout(g);
    auto* b = new QHBoxLayout;
    b->addWidget(sbnMakeText);
    b->addWidget(SpeedButton1);
    root->addLayout(b);
    KelGrid1 = new TKelGrid(this);
    KelGrid1->setObjectName(U("KelGrid1"));
    KelGrid1->SetColCount(3);
    KelGrid1->SetFixedRows(1);
    KelGrid1->SetRowCount(2);
    const char* titles[3] = {"", "用地名称", "面積(㎡)"};
    const int widths[3] = {32, 120, 120};
    for (int c = 0; c < 3; ++c) {
        KelGrid1->SetCells(c, 0, titles[c]);
        KelGrid1->SetColWidths(c, widths[c]);
    }
    KelGrid1->setMinimumHeight(120);
    root->addWidget(KelGrid1);
    // The list goes to the spreadsheet stand-in: the workbook file is
    // written and the list put on the clipboard; no program is started.
    KelGrid1->OpenFileHandler = [this](const QString&) {
        QApplication::clipboard()->setText(QString::fromStdString(ListText()));
    };
    auto* menu = new QMenu(SpeedButton1);
    const std::pair<const char*, TGetBookMode> items[3] = {{"カーソル位置へ転送(&C)", bmCurrent},
                                                           {"新規シートへ転送(&S)", bmNewSheet},
                                                           {"新規ブックへ転送(&B)", bmNewBook}};
    for (const auto& [text, mode] : items) {
        const TGetBookMode m = mode;
        connect(menu->addAction(U(text)), &QAction::triggered, this,
                [this, m] { KelGrid1->SendExcelToWorkbook(m); });
    }
    SpeedButton1->setMenu(menu);
    SpeedButton1->setPopupMode(QToolButton::InstantPopup);

    connect(cbxLayer, &QComboBox::currentIndexChanged, this, [this] {
        if (!FToolMgr)
            return;
        if (LayerNo() >= 0)
            FToolMgr->SetCurrentLayerNo(LayerNo());
        DrawSample();
        Update();
    });
    connect(sbnLSetup, &QToolButton::clicked, this, [this] {
        TLineStyle chosen = FLStyle;
        if (ShowLineSetUpDlgW(4, FLStyle.nStyle, FLStyle.nColor, u"文字色設定", chosen, this)) {
            FLStyle = chosen;
            DrawSample();
            Update();
        }
    });
    connect(chkConnect, &QCheckBox::clicked, this, [this](bool on) {
        WriteRegBool("TeskLu", "POLYCONNECT", on);
        Update();
    });
    // Leaving the edits commits them; the settings are stored then.
    edtFontSize->OnChanged = [this](TKelEdit*, double) {
        if (!FToolMgr)
            return;
        WriteRegInteger("TeskLu", "AREAFONTSIZE", int32_t(std::lround(std::fabs(FontSize() * 100))));
        Update();
    };
    edtSKeta->OnChanged = [this](TKelEdit*, double) {
        if (!FToolMgr)
            return;
        WriteRegInteger("TeskLu", "AREASKETA", SKeta());
        Update();
        DispList();
    };
    connect(sbnMakeText, &QPushButton::clicked, this, [this] {
        if (FOnMakeClick)
            FOnMakeClick();
    });
    resize(320, 360);
    setMinimumSize(320, 300);
    setMaximumWidth(320);
}

TLuPolyAreaForm::~TLuPolyAreaForm() {
    StorePlace(this, FToolMgr, "TLuPolyAreaForm");
}

void TLuPolyAreaForm::InitForm(TBrelToolManager* mgr) {
    FToolMgr = mgr;
    FLStyle = {256, 256};
    InitLayerList();
    if (mgr)
        SetLayerNo(mgr->CurrentLayerNo());
    {
        const QSignalBlocker b(chkConnect);
        chkConnect->setChecked(ReadRegBool("TeskLu", "POLYCONNECT", true));
    }
    edtFontSize->SetValue(std::abs(ReadRegInteger("TeskLu", "AREAFONTSIZE", 300)) / 100.0);
    edtSKeta->SetValue(std::clamp(ReadRegInteger("TeskLu", "AREASKETA", 5), 0, 9));
    DrawSample();
    UpdateSiteList();
    PlaceFromCache(this, mgr, "TLuPolyAreaForm");
}

void TLuPolyAreaForm::InitLayerList() {
    const QSignalBlocker b(cbxLayer);
    FillLayers(cbxLayer, FToolMgr, false);
}

int32_t TLuPolyAreaForm::LayerNo() const {
    return cbxLayer->currentIndex() < 0 ? -1 : cbxLayer->currentData().toInt();
}

void TLuPolyAreaForm::SetLayerNo(int32_t no) {
    const QSignalBlocker b(cbxLayer);
    const int i = cbxLayer->findData(no);
    cbxLayer->setCurrentIndex(i >= 0 ? i : (cbxLayer->count() > 0 ? 0 : -1));
}

bool TLuPolyAreaForm::bPolyConnect() const {
    return chkConnect->isChecked();
}

double TLuPolyAreaForm::FontSize() const {
    return std::clamp(edtFontSize->Value(), 0.01, 999.99);
}

int32_t TLuPolyAreaForm::SKeta() const {
    return std::clamp(int32_t(std::lround(edtSKeta->Value())), 0, 9);
}

void TLuPolyAreaForm::DrawSample() {
    TLineStyle s{0, FLStyle.nColor};
    SampleOn(Image1, s, LayerColor(FToolMgr, LayerNo()));
}

void TLuPolyAreaForm::Update() {
    if (FOnUpdateClick)
        FOnUpdateClick();
}

void TLuPolyAreaForm::UpdateSiteList() {
    FList.clear();
    if (TPlotCtl* plot = PlotOf(FToolMgr))
        for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext) {
                if (!h->bPlot || uint32_t(h->nType) != BREL_TEXT || !h->lpData)
                    continue;
                const auto* t = static_cast<const TText*>(h->lpData);
                if (!t->bSiteText)
                    continue;
                FList.push_back(
                    {t->lpStr ? FromAnsi(std::string_view(t->lpStr)) : std::string(), t->SiteSpace});
            }
    DispList();
}

void TLuPolyAreaForm::DispList() {
    if (FList.empty()) {
        KelGrid1->SetRowCount(2);
        KelGrid1->SetCells(0, 1, "");
        KelGrid1->SetCells(1, 1, "求積結果なし");
        KelGrid1->SetCells(2, 1, "");
        for (int c = 0; c < 3; ++c)
            KelGrid1->SetCellType(c, 1, ckString);
        return;
    }
    KelGrid1->EditStyle().Param().SetSKeta(SKeta());
    KelGrid1->SetRowCount(int32_t(FList.size()) + 1);
    for (size_t i = 0; i < FList.size(); ++i) {
        const int32_t r = int32_t(i) + 1;
        KelGrid1->SetCells(0, r, std::to_string(i + 1));
        KelGrid1->SetCells(1, r, FList[i].szSiteName);
        KelGrid1->SetCells(2, r, AreaText(FList[i].SiteSpace, SKeta()));
        KelGrid1->SetCellType(2, r, ckParam);
    }
}

std::string TLuPolyAreaForm::ListText() const {
    std::string out;
    for (int32_t r = 0; r < KelGrid1->RowCount(); ++r) {
        for (int32_t c = 0; c < 3; ++c) {
            if (c)
                out += '\t';
            out += KelGrid1->GetCells(c, r);
        }
        out += '\n';
    }
    return out;
}

// ---------------------------------------------------------------------------
// The links and their factories.

namespace {

class TPolyOptLink : public TFormLink<TLuPolyOptForm, IPolyOptForm> {
public:
    explicit TPolyOptLink(TLuPolyOptForm* f) : TFormLink(f) {
        f->FApply = [this] {
            if (OnApply)
                OnApply();
        };
    }
    double OptEPS() override { return F ? F->OptEPS() : 0; }
    void SetValue(double v) override {
        if (F)
            F->edtValue->SetValue(v);
    }
};

class TOffsetLink : public TFormLink<TLuOffsetForm, IOffsetForm> {
public:
    explicit TOffsetLink(TLuOffsetForm* f) : TFormLink(f) {
        f->FOnApply = [this](bool right) {
            if (OnApply)
                OnApply(right);
        };
    }
    double Dist() override { return F ? F->edtDist->Value() : 0; }
    double OffsetZ() override { return F ? F->edtOffsetZ->Value() : 0; }
    void SetValues(double d, double dz) override {
        if (!F)
            return;
        F->edtDist->SetValue(std::fabs(d));
        F->edtOffsetZ->SetValue(dz);
    }
};

template <class TForm> class TCircleLink : public TFormLink<TForm, IMakeCircleForm> {
public:
    explicit TCircleLink(TForm* f) : TFormLink<TForm, IMakeCircleForm>(f) {
        f->OnEscape = [this] { return this->OnEscape && this->OnEscape(); };
        if constexpr (requires { f->OnTypeChanged; })
            f->OnTypeChanged = [this] {
                if (this->OnTypeChanged)
                    this->OnTypeChanged();
            };
    }
    int32_t LayerNo() override { return this->F ? this->F->LayerNo() : 0; }
    TLineStyle LineStyle() override { return this->F ? this->F->LineStyle() : TLineStyle{256, 256}; }
    double Height() override { return this->F ? this->F->Height() : 0; }
    int32_t ArcType() override {
        if constexpr (requires { this->F->GetMakeArcType(); })
            return this->F ? this->F->GetMakeArcType() : 0;
        else
            return 0;
    }
};

class TClipExistingLink : public TFormLink<TLuClipExistingForm, IClipExistingForm> {
public:
    using TFormLink::TFormLink;
    int32_t ClipItemIndex() override { return F ? F->ItemIndex() : 0; }
};

class TClipRegionLink : public TFormLink<TLUMakeClipExistingForm, IMakeClipExistingForm> {
public:
    explicit TClipRegionLink(TLUMakeClipExistingForm* f) : TFormLink(f) {
        f->OnEscape = [this] { return OnEscape && OnEscape(); };
        f->FOnUpdatePreview = [this] {
            if (OnUpdatePreview)
                OnUpdatePreview();
        };
        f->FOnMakePoly = [this] {
            if (OnMakePoly)
                OnMakePoly();
        };
    }
    int32_t LayerNo() override { return F ? F->LayerNo() : 0; }
    TLineStyle LineStyle() override { return F ? F->LineStyle() : TLineStyle{256, 256}; }
    bool MakeClipPoly(TMakePolyline& p) override { return F && F->MakeClipPoly(p); }
    int32_t PageIndex() override { return F ? F->PageControl1->currentIndex() : -1; }
};

class TPolyAreaLink : public TFormLink<TLuPolyAreaForm, IPolyAreaForm> {
public:
    explicit TPolyAreaLink(TLuPolyAreaForm* f) : TFormLink(f) {
        f->FOnMakeClick = [this] {
            if (OnMakeClick)
                OnMakeClick();
        };
        f->FOnUpdateClick = [this] {
            if (OnUpdateClick)
                OnUpdateClick();
        };
    }
    int32_t LayerNo() override { return F ? F->LayerNo() : 0; }
    int32_t ColorNo() override { return F ? F->ColorNo() : 256; }
    bool PolyConnect() override { return F && F->bPolyConnect(); }
    double FontSize() override { return F ? F->FontSize() : 3; }
    int32_t SKeta() override { return F ? F->SKeta() : 5; }
    void UpdateSiteList() override {
        if (F)
            F->UpdateSiteList();
    }
    void InitLayerList() override {
        if (F)
            F->InitLayerList();
    }
};

template <class TForm, class TLink, class TIntf, class TInit>
std::function<std::unique_ptr<TIntf>(void*, TBrelToolManager*)> Maker(TInit init) {
    return [init](void* owner, TBrelToolManager* mgr) -> std::unique_ptr<TIntf> {
        QWidget* parent = ToolOwnerWidget(owner);
        if (!parent)
            return nullptr;
        auto* f = new TForm(parent);
        init(f, mgr);
        return std::make_unique<TLink>(f);
    };
}

} // namespace

void RegisterShapeToolForms() {
    TShapeToolFormServices& s = ShapeToolFormServices();
    if (!s.MakePolyOptForm)
        s.MakePolyOptForm = Maker<TLuPolyOptForm, TPolyOptLink, IPolyOptForm>(
            [](TLuPolyOptForm* f, TBrelToolManager* m) { f->InitForm(m); });
    if (!s.MakeOffsetForm)
        s.MakeOffsetForm = Maker<TLuOffsetForm, TOffsetLink, IOffsetForm>(
            [](TLuOffsetForm* f, TBrelToolManager* m) { f->InitForm(m); });
    if (!s.MakeCircleForm)
        s.MakeCircleForm = Maker<TLUMakeCircleForm, TCircleLink<TLUMakeCircleForm>, IMakeCircleForm>(
            [](TLUMakeCircleForm* f, TBrelToolManager* m) { f->InitForm(m); });
    if (!s.MakeArcForm)
        s.MakeArcForm = Maker<TLUMakeArcForm, TCircleLink<TLUMakeArcForm>, IMakeCircleForm>(
            [](TLUMakeArcForm* f, TBrelToolManager* m) { f->InitForm(m); });
    if (!s.MakeClipExistingForm)
        s.MakeClipExistingForm = Maker<TLuClipExistingForm, TClipExistingLink, IClipExistingForm>(
            [](TLuClipExistingForm* f, TBrelToolManager* m) { f->Init(m); });
    if (!s.MakeClipRegionForm)
        s.MakeClipRegionForm = Maker<TLUMakeClipExistingForm, TClipRegionLink, IMakeClipExistingForm>(
            [](TLUMakeClipExistingForm* f, TBrelToolManager* m) { f->InitForm(m); });
    if (!s.MakePolyAreaForm)
        s.MakePolyAreaForm = Maker<TLuPolyAreaForm, TPolyAreaLink, IPolyAreaForm>(
            [](TLuPolyAreaForm* f, TBrelToolManager* m) { f->InitForm(m); });
    if (!s.ProgressBegin) {
        s.ProgressBegin = [](void* owner, const std::string& title, int32_t max) {
            ProgressCreate(ToolOwnerWidget(owner));
            ProgressSetMax(max);
            ProgressSetTitle(title);
            ProgressStart();
        };
        s.ProgressPos = [](int32_t pos) { ProgressSetPos(pos); };
        s.ProgressEnd = [] { ProgressFree(); };
    }
}

} // namespace kel
