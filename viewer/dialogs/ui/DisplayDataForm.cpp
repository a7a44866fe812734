#include "viewer/dialogs/ui/DisplayDataForm.h"

#include "viewer/dialogs/ViewDialogs.h"
#include "viewer/dialogs/ui/FormHelpers.h"
#include "viewer/dialogs/ui/ImageCheckForm.h"
#include "viewer/dialogs/ui/RouteGuardPage.h"
#include "viewer/dialogs/ui/RouteLinePage.h"
#include "viewer/dialogs/ui/RouteObjectPage.h"
#include "viewer/dialogs/ui/RouteRampPage.h"
#include "viewer/dialogs/ui/RouteSignPage.h"
#include "viewer/railmodel/PFormList.h"
#include "viewer/roadmodel/RDRouteInfo.h"
#include "viewer/scene3d/FukuInfo.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/RDTypes.h"

#include "core/base/ProjectLib.h"
#include "core/records/TeskSyu.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace kel {

namespace {

constexpr const char* kTagProperty = "mstTag";
constexpr const char* kBlueNote = "※青色で表示された設定項目は、マスタ設定の内容と異なります";
constexpr const char* kRedNote = "※赤色で表示された設定項目は、\r\nマスタ設定に一致する項目がありません";

int TagOf(const QComboBox* c) {
    return c->property(kTagProperty).toInt();
}

void SetTag(QComboBox* c, int tag) {
    c->setProperty(kTagProperty, tag);
    c->setStyleSheet(tag == 1 ? "color: blue;" : (tag == 2 ? "color: red;" : ""));
}

// The number in the edit, limited to [Min, Max]; Default when there is none.
double Number(const QLineEdit* e, double Min, double Max, double Default) {
    double v = 0;
    return EditNumber(e, v) ? std::clamp(v, Min, Max) : Default;
}

std::string Comment(const TDataFileCtl* Ctl) {
    return Ctl && Ctl->lpText ? Utf16ToUtf8(Ctl->lpText) : std::string();
}

void FillCombo(QComboBox* c, const std::vector<std::string>& Items) {
    c->clear();
    for (const std::string& s : Items)
        c->addItem(Q(s));
}

} // namespace

TTeskRD10Form::TTeskRD10Form(QWidget* Owner, TDisplayDataEdit& Edit, IDisplayDataWindow& Window,
                             bool RoadMode, TDisplayDataHost Host)
    : QDialog(Owner), FEdit(Edit), FWindow(Window), FRoadMode(RoadMode), FHost(std::move(Host)) {
    setObjectName("TTeskRD10Form");
    auto* lay = new QVBoxLayout(this);
    PageCtlRoot = new QTabWidget(this);
    lay->addWidget(PageCtlRoot);
    BuildRouteTab();
    BuildAptTab();
    if (!FRoadMode)
        BuildPFormTab();
    if (!FRoadMode && FHost.Genkyo)
        BuildGenkyoTab();
    BuildNoriTab();
    FIMGForm = new TTeskRDIMGForm(this);
    // When the image window hides itself the active page stops showing images.
    FIMGForm->SelfHideOb = [this] {
        if (TTeskRD1ZForm* p = ActivePage())
            p->SetImgMode(0);
    };
    CreatePages();
    auto* row = new QHBoxLayout;
    btnOK = new QPushButton(Q("OK"), this);
    btnCancel = new QPushButton(Q("キャンセル"), this);
    btnApply = new QPushButton(Q("適用(&R)"), this);
    row->addStretch();
    for (QPushButton* b : {btnOK, btnCancel, btnApply}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    lay->addLayout(row);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(PageCtlRoot, &QTabWidget::currentChanged, this, [this](int) {
        if (FIMGForm)
            FIMGForm->hide();
        UpdateEditButton();
    });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (Apply())
            accept();
    });
    UseDesignSizeAsMinimum(this);
    RestorePlacement(this);
    InitForm();
}

TTeskRD10Form::~TTeskRD10Form() {
    SavePlacement(this);
    // Each page takes its sheet back before it goes.
    for (auto& p : FAddTabs)
        if (p)
            p->RestorePageCtl();
    for (auto& p : FAddTabs)
        p.reset();
}

void TTeskRD10Form::CreatePages() {
    TRDMST* gbl = &FEdit.UserMst();
    TRDMST* lcl = &FEdit.SceneMst();
    ICommonProcs* procs = FHost.CommonProcs;
    const std::uint8_t road = FRoadMode ? 1 : 0;
    if (FRoadMode) {
        FAddTabs[0] = std::make_unique<TTeskRD1AForm>(this, procs, gbl, lcl, road);
        FAddTabs[1] = std::make_unique<TTeskRD1BForm>(this, procs, gbl, lcl, road);
        FAddTabs[2] = std::make_unique<TTeskRD1CForm>(this, procs, gbl, lcl, road);
        FAddTabs[3] = std::make_unique<TTeskRD1DForm>(this, procs, gbl, lcl, road);
        FAddTabs[4] = std::make_unique<TTeskRD1EForm>(this, procs, gbl, lcl, road);
        FAddTabs[5] = std::make_unique<TTeskRD1FForm>(this, procs, gbl, lcl, road);
    } else {
        FAddTabs[3] = std::make_unique<TTeskRD1DForm>(this, procs, gbl, lcl, road);
        if (FAddTabs[3]->cbxArea)
            FAddTabs[3]->cbxArea->setVisible(false);
    }
    for (auto& p : FAddTabs)
        if (p)
            p->SetPageCtl(PageCtlRoute);
}

TTeskRD1ZForm* TTeskRD10Form::ActivePage() const {
    QWidget* current = PageCtlRoute->currentWidget();
    for (const auto& p : FAddTabs)
        if (p && current && p->GetTabSheet() == current)
            return p.get();
    return nullptr;
}

void TTeskRD10Form::UpdateEditButton() {
    TTeskRD1ZForm* p = PageCtlRoot->currentWidget() == TabRoute ? ActivePage() : nullptr;
    const bool show = p && p->GetShowEditButton();
    for (QPushButton* b : {btnDeleteLine, btnInsertLine, btnSort})
        b->setVisible(show);
}

TRDRouteData* TTeskRD10Form::GetRoute(std::int32_t nRsnIdx) {
    return FEdit.GetRoute(nRsnIdx);
}

TTeskOFK_BLOCK* TTeskRD10Form::GetOfkBlock(std::int32_t nRsnIdx, std::int32_t nOfkIdx) {
    TRDRouteInfo* r = FEdit.GetRoute(nRsnIdx);
    return r && r->Ofk().ValidBlock(nOfkIdx) ? r->Ofk().GetBlocks(nOfkIdx) : nullptr;
}

std::int32_t TTeskRD10Form::AddMstItem(std::int32_t nID, std::int32_t LocalIndex) {
    return FEdit.AddMstItem(nID, LocalIndex);
}

TRDIMGList* TTeskRD10Form::RDIMG() {
    return &FEdit.Images();
}

TTeskRDIMGForm* TTeskRD10Form::IMGFORM() {
    return FIMGForm;
}

void TTeskRD10Form::UpdateAreaList(int RsnIdx, int OfkIdx) {
    FAreaItems.clear();
    if (const TTeskOFK_BLOCK* b = GetOfkBlock(RsnIdx, OfkIdx))
        for (int i = 0; i < b->nn && b->AREA; ++i) {
            const std::string name = FromAnsi(
                std::string_view(b->AREA[i].Comment, strnlen(b->AREA[i].Comment, sizeof b->AREA[i].Comment)));
            FAreaItems.push_back("区間" + std::to_string(i + 1) + " " + name);
        }
    for (auto& p : FAddTabs)
        if (p && p->OfkSupport() && p->cbxArea) {
            p->cbxArea->clear();
            for (const std::string& a : FAreaItems)
                p->cbxArea->addItem(Q(a));
        }
}

void TTeskRD10Form::SetAreaIndex(int AreaIdx) {
    FAreaIndex = AreaIdx;
    for (auto& p : FAddTabs)
        if (p && p->OfkSupport() && p->cbxArea && p->cbxArea->count() > 0)
            p->cbxArea->setCurrentIndex(AreaIdx);
}

void TTeskRD10Form::DispAreaData(int RsnIdx, int OfkIdx, int AreaIdx) {
    if (OfkIdx == bkOfkIdx && AreaIdx == bkAreaIdx)
        return;
    if (bkOfkIdx >= 0 && bkAreaIdx >= 0)
        GetAreaData(RsnIdx, bkOfkIdx, bkAreaIdx);
    bkOfkIdx = OfkIdx;
    bkAreaIdx = AreaIdx;
    TRDRouteInfo* r = FEdit.GetRoute(RsnIdx);
    if (!r || r->FukuData().Count() <= 0 || OfkIdx < 0 || AreaIdx < 0)
        return;
    for (auto& p : FAddTabs)
        if (p && p->OfkSupport())
            p->_DispAreaData(RsnIdx, OfkIdx, AreaIdx);
}

void TTeskRD10Form::GetAreaData(int RsnIdx, int OfkIdx, int AreaIdx) {
    if (!FEdit.GetRoute(RsnIdx) || OfkIdx < 0 || AreaIdx < 0)
        return;
    for (auto& p : FAddTabs)
        if (p && p->OfkSupport())
            p->_GetAreaData(RsnIdx, OfkIdx, AreaIdx);
}

void TTeskRD10Form::ChangeArea(int AreaIdx) {
    SetAreaIndex(AreaIdx);
    DispAreaData(bkRsnIdx, OfkList->currentIndex(), AreaIdx);
}

void TTeskRD10Form::OfkListChange() {
    if (FFilling || bkRsnIdx < 0)
        return;
    if (bkOfkIdx >= 0 && bkAreaIdx >= 0)
        GetAreaData(bkRsnIdx, bkOfkIdx, bkAreaIdx);
    bkOfkIdx = bkAreaIdx = -1;
    UpdateAreaList(bkRsnIdx, OfkList->currentIndex());
    SetAreaIndex(0);
    DispAreaData(bkRsnIdx, OfkList->currentIndex(), 0);
}

QComboBox* TTeskRD10Form::MasterCombo(QWidget* Parent) {
    auto* c = new QComboBox(Parent);
    SetTag(c, 0);
    connect(c, &QComboBox::activated, this, [this, c](int) { cbxColorChange(c); });
    return c;
}

void TTeskRD10Form::BuildRouteTab() {
    TabRoute = new QWidget(PageCtlRoot);
    PageCtlRoot->addTab(TabRoute, Q("線形選択"));
    auto* lay = new QHBoxLayout(TabRoute);
    auto* left = new QVBoxLayout;
    lstRoute = new QListWidget(TabRoute);
    left->addWidget(lstRoute);
    auto* buttons = new QHBoxLayout;
    btnAdd = new QPushButton(Q("追加(&A)"), TabRoute);
    btnDelete = new QPushButton(Q("削除(&D)"), TabRoute);
    btnUP = new QPushButton(Q("↑"), TabRoute);
    btnDown = new QPushButton(Q("↓"), TabRoute);
    for (QPushButton* b : {btnAdd, btnDelete, btnUP, btnDown}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    left->addLayout(buttons);
    lay->addLayout(left, 1);

    PageCtlRoute = new QTabWidget(TabRoute);
    TabConfig = new QWidget(PageCtlRoute);
    PageCtlRoute->addTab(TabConfig, Q("表示設定"));
    auto* form = new QFormLayout(TabConfig);
    SyuName = new QLabel(TabConfig);
    form->addRow(Q("ファイル名"), SyuName);
    auto pair = [&](const char* caption, QLineEdit*& a, QLineEdit*& b, bool readOnly) {
        auto* h = new QHBoxLayout;
        a = new QLineEdit(TabConfig);
        b = new QLineEdit(TabConfig);
        a->setReadOnly(readOnly);
        b->setReadOnly(readOnly);
        h->addWidget(a);
        h->addWidget(new QLabel(Q("～"), TabConfig));
        h->addWidget(b);
        form->addRow(Q(caption), h);
    };
    pair("測点範囲", SSta, ESta, true);
    pair("出力範囲", SSta1, ESta1, false);
    OfkList = new QComboBox(TabConfig);
    JsfList = new QComboBox(TabConfig);
    form->addRow(Q("横断幅員"), OfkList);
    form->addRow(Q("縦断線形"), JsfList);
    RailList = new QComboBox(TabConfig);
    form->addRow(Q("鉄道断面"), RailList);
    auto* checks = new QGridLayout;
    auto check = [&](QCheckBox*& c, const char* caption, int r, int col) {
        c = new QCheckBox(Q(caption), TabConfig);
        checks->addWidget(c, r, col);
    };
    check(chkPlotGen, "横断現況出力", 0, 0);
    check(chkPlotNori, "法面出力", 0, 1);
    check(chkPlotOfkPitch, "横断線出力", 0, 2);
    check(chkPlotGuard, "ガードレール", 1, 0);
    check(chkPlotBarrier, "遮音壁", 1, 1);
    check(chkPlotSecchi, "固定設置物", 1, 2);
    check(chkPlotSign, "標識", 2, 0);
    check(chkPlotRamp, "ランプ分合流部", 2, 1);
    check(chkPlotBrd, "橋梁", 2, 2);
    check(chkPlotTnl, "トンネル", 3, 0);
    check(ChkPlotBox, "ボックス", 3, 1);
    form->addRow(checks);
    auto number = [&](QLineEdit*& e, const char* caption) {
        e = new QLineEdit(TabConfig);
        form->addRow(Q(caption), e);
    };
    number(edtOfkPitch, "横断線出力ピッチ");
    number(edtGenLimitL, "横断現況表示範囲(左)");
    number(edtGenLimitR, "横断現況表示範囲(右)");
    number(edtDivPitch, "曲線部分割ピッチ");
    chkTrimGen = new QCheckBox(Q("横断現況表示範囲を自動調整"), TabConfig);
    form->addRow(chkTrimGen);
    cbxColor = MasterCombo(TabConfig);
    cbxLayer = MasterCombo(TabConfig);
    form->addRow(Q("色設定"), cbxColor);
    form->addRow(Q("画層設定"), cbxLayer);
    MesLabelMst1 = new QLabel(TabConfig);
    MesLabelMst2 = new QLabel(TabConfig);
    form->addRow(MesLabelMst1);
    form->addRow(MesLabelMst2);
    auto* right = new QVBoxLayout;
    right->addWidget(PageCtlRoute);
    auto* lineButtons = new QHBoxLayout;
    btnDeleteLine = new QPushButton(Q("行削除(&L)"), TabRoute);
    btnInsertLine = new QPushButton(Q("行挿入(&I)"), TabRoute);
    btnSort = new QPushButton(Q("ソート(&S)"), TabRoute);
    lineButtons->addStretch();
    for (QPushButton* b : {btnDeleteLine, btnInsertLine, btnSort}) {
        b->setAutoDefault(false);
        b->setVisible(false);
        lineButtons->addWidget(b);
    }
    right->addLayout(lineButtons);
    lay->addLayout(right, 3);
    connect(btnDeleteLine, &QPushButton::clicked, this, [this] {
        if (TTeskRD1ZForm* p = ActivePage())
            p->DoCommand(tmDeleteLine);
    });
    connect(btnInsertLine, &QPushButton::clicked, this, [this] {
        if (TTeskRD1ZForm* p = ActivePage())
            p->DoCommand(tmInsertLine);
    });
    connect(btnSort, &QPushButton::clicked, this, [this] {
        if (TTeskRD1ZForm* p = ActivePage())
            p->DoCommand(tmSort);
    });
    // Every change of tab hides the image window; the line buttons follow.
    connect(PageCtlRoute, &QTabWidget::currentChanged, this, [this](int) {
        if (FIMGForm)
            FIMGForm->hide();
        if (TTeskRD1ZForm* p = ActivePage())
            p->SetImgMode(0);
        UpdateEditButton();
    });
    connect(OfkList, &QComboBox::activated, this, [this](int) { OfkListChange(); });
    connect(RailList, &QComboBox::activated, this, [this](int) { OfkListChange(); });

    connect(lstRoute, &QListWidget::currentRowChanged, this, [this](int r) {
        if (!FFilling)
            DispData(r);
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnUP, &QPushButton::clicked, this, [this] { btnUPClick(); });
    connect(btnDown, &QPushButton::clicked, this, [this] { btnDownClick(); });
}

void TTeskRD10Form::BuildAptTab() {
    TabApt = new QWidget(PageCtlRoot);
    PageCtlRoot->addTab(TabApt, Q("現況図選択"));
    auto* lay = new QVBoxLayout(TabApt);
    lstApt = new QListWidget(TabApt);
    lay->addWidget(lstApt);
    auto* row = new QHBoxLayout;
    BtnAddAPT = new QPushButton(Q("追加(&A)"), TabApt);
    BtnDelAPT = new QPushButton(Q("削除(&D)"), TabApt);
    row->addWidget(BtnAddAPT);
    row->addWidget(BtnDelAPT);
    row->addStretch();
    lay->addLayout(row);
    lay->addWidget(new QLabel(Q("現況図の面、点群、一般図形、等高線を表示します。\n現況図を表示する場合、線形"
                                "毎の横断現況は出力されません。"),
                              TabApt));
    connect(BtnAddAPT, &QPushButton::clicked, this, [this] { BtnAddAPTClick(); });
    connect(BtnDelAPT, &QPushButton::clicked, this, [this] { BtnDelAPTClick(); });
}

void TTeskRD10Form::BuildPFormTab() {
    TabPForm = new QWidget(PageCtlRoot);
    TabPForm->setObjectName("TabPForm");
    PageCtlRoot->addTab(TabPForm, Q("プラットホーム選択"));
    auto* lay = new QHBoxLayout(TabPForm);
    auto* left = new QVBoxLayout;
    lstPForm = new QListWidget(TabPForm);
    lstPForm->setObjectName("lstPForm");
    left->addWidget(lstPForm);
    auto* row = new QHBoxLayout;
    btnAddPForm = new QPushButton(Q("追加(&A)"), TabPForm);
    btnDelPForm = new QPushButton(Q("削除(&D)"), TabPForm);
    btnUpPForm = new QPushButton(Q("↑"), TabPForm);
    btnDownPForm = new QPushButton(Q("↓"), TabPForm);
    for (QPushButton* b : {btnAddPForm, btnDelPForm, btnUpPForm, btnDownPForm}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    left->addLayout(row);
    lay->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    lblPFormType = new QLabel(TabPForm);
    lblPFormType->setObjectName("lblPFormType");
    right->addWidget(lblPFormType);
    // Column 0 the group title over its rows, 1 the row titles, 2 the content.
    auto grid = [&](const char* name,
                    const std::vector<std::pair<const char*, std::vector<const char*>>>& groups) {
        int rows = 0;
        for (const auto& g : groups)
            rows += static_cast<int>(g.second.size());
        auto* t = new QTableWidget(rows, 3, TabPForm);
        t->setObjectName(name);
        t->setHorizontalHeaderLabels({QString(), QString(), Q("内容")});
        t->verticalHeader()->hide();
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setColumnWidth(0, 24);
        t->setColumnWidth(1, 120);
        t->setColumnWidth(2, 400);
        int r = 0;
        for (const auto& [title, items] : groups) {
            t->setItem(r, 0, new QTableWidgetItem(Q(title)));
            t->setSpan(r, 0, static_cast<int>(items.size()), 1);
            for (const char* item : items) {
                t->setItem(r, 1, new QTableWidgetItem(Q(item)));
                t->setItem(r, 2, new QTableWidgetItem);
                ++r;
            }
        }
        right->addWidget(t);
        return t;
    };
    gridPFormTan =
        grid("gridPFormTan",
             {{"主\n線\n形", {"コメント", "ファイル名", "測点範囲", "プラットホーム範囲", "位置"}}});
    gridPFormShima =
        grid("gridPFormShima", {{"主\n線\n形", {"コメント", "ファイル名", "測点範囲", "プラットホーム範囲"}},
                                {"副\n線\n形", {"コメント", "ファイル名", "測点範囲"}}});
    lay->addLayout(right, 2);
    connect(lstPForm, &QListWidget::currentRowChanged, this, [this](int row) { DispDataPForm(row); });
    connect(btnAddPForm, &QPushButton::clicked, this, [this] { btnAddPFormClick(); });
    connect(btnDelPForm, &QPushButton::clicked, this, [this] { btnDelPFormClick(); });
    connect(btnUpPForm, &QPushButton::clicked, this, [this] { btnUpPFormClick(); });
    connect(btnDownPForm, &QPushButton::clicked, this, [this] { btnDownPFormClick(); });
    for (QPushButton* b : {btnAddPForm, btnDelPForm, btnUpPForm, btnDownPForm})
        b->setEnabled(!FHost.EditLock);
    Update_lstPForm(0);
}

void TTeskRD10Form::Update_lstPForm(int Select) {
    if (!lstPForm)
        return;
    const TRDPFormList& l = FEdit.PForms();
    {
        const QSignalBlocker block(lstPForm);
        lstPForm->clear();
        for (int i = 0; i < l.Count(); ++i)
            lstPForm->addItem(Q(l.Names(i)));
        if (l.Count() > 0)
            lstPForm->setCurrentRow(std::clamp(Select, 0, l.Count() - 1));
    }
    DispDataPForm(lstPForm->currentRow());
}

void TTeskRD10Form::DispDataPForm(int PFormIdx) {
    if (!lstPForm)
        return;
    TRDPFormList& l = FEdit.PForms();
    if (PFormIdx < 0 || PFormIdx >= l.Count()) {
        lblPFormType->clear();
        gridPFormTan->hide();
        gridPFormShima->hide();
        return;
    }
    TJpmData& d = l.GetItems(PFormIdx).PForm();
    const bool island = d.PF_TYPE() == 1;
    lblPFormType->setText(Q("種別:") + Q(island ? "島式" : "単式"));
    QTableWidget* g = island ? gridPFormShima : gridPFormTan;
    gridPFormTan->setVisible(!island);
    gridPFormShima->setVisible(island);
    auto sta = [](double v) { return QString::number(v, 'f', 6); };
    auto range = [&](double a, double b) { return sta(a) + Q(" ～ ") + sta(b); };
    auto path = [](TRailRoad& L) {
        const TDataFileCtl* c = L.DataFileCtl();
        return Q(EscapeBackslash(c && c->lpName ? Utf16ToUtf8(c->lpName) : std::string()));
    };
    auto put = [&](int r, const QString& t) { g->item(r, 2)->setText(t); };
    TRailRoad& A = d.ALine();
    put(0, Q(A.Name()));
    put(1, path(A));
    put(2, range(A.SyuSSta(), A.SyuESta()));
    put(3, range(A.SSta(), A.ESta()));
    if (island) {
        TRailRoad& B = d.BLine();
        put(4, Q(B.Name()));
        put(5, path(B));
        put(6, range(B.SyuSSta(), B.SyuESta()));
    } else {
        put(4, Q(A.PF_Posi() != 0 ? "右" : "左"));
    }
}

void TTeskRD10Form::btnAddPFormClick() {
    if (FHost.EditLock || !FHost.SelectDataFile)
        return;
    TDataFileCtl* ctl = FHost.SelectDataFile("プラットホームデータ選択", 16);
    if (!ctl)
        return;
    std::string warning;
    const int i = FEdit.AddPForm(ctl, warning);
    if (i < 0) {
        if (FHost.Warn && !warning.empty())
            FHost.Warn(warning, FEdit.PForms().IndexOf(ctl) >= 0 ? "警告" : "エラー");
        return;
    }
    Update_lstPForm(i);
}

void TTeskRD10Form::btnDelPFormClick() {
    if (FHost.EditLock || !lstPForm || lstPForm->currentRow() < 0)
        return;
    Update_lstPForm(FEdit.DeletePForm(lstPForm->currentRow()));
}

void TTeskRD10Form::btnUpPFormClick() {
    const int i = lstPForm ? lstPForm->currentRow() : -1;
    if (!FHost.EditLock && FEdit.MovePFormUp(i))
        Update_lstPForm(i - 1);
}

void TTeskRD10Form::btnDownPFormClick() {
    const int i = lstPForm ? lstPForm->currentRow() : -1;
    if (!FHost.EditLock && FEdit.MovePFormDown(i))
        Update_lstPForm(i + 1);
}

namespace {

QString GenColorText(std::uint32_t c) {
    return QString("$%1").arg(c & 0xFFFFFF, 6, 16, QChar('0')).toUpper();
}
// "$" and hexadecimal digits; false for any other text.
bool ParseGenColor(const QString& t, std::uint32_t& c) {
    const QString s = t.trimmed();
    if (!s.startsWith('$') || s.size() < 2)
        return false;
    bool ok = false;
    const std::uint32_t v = s.mid(1).toUInt(&ok, 16);
    if (ok)
        c = v;
    return ok;
}
QColor GenQColor(std::uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

void TTeskRD10Form::BuildGenkyoTab() {
    TabGenkyo = new QWidget(PageCtlRoot);
    PageCtlRoot->addTab(TabGenkyo, Q("現況施設選択"));
    auto* lay = new QHBoxLayout(TabGenkyo);
    lstGenkyo = new QListWidget(TabGenkyo);
    lstGenkyo->setObjectName("lstGenkyo");
    lay->addWidget(lstGenkyo);
    gridGenkyo = new QTableWidget(3, 1, TabGenkyo);
    gridGenkyo->setObjectName("gridGenkyo");
    gridGenkyo->setVerticalHeaderLabels({Q("表示モード"), Q("色"), Q("支障時の色")});
    gridGenkyo->horizontalHeader()->hide();
    gridGenkyo->horizontalHeader()->setStretchLastSection(true);
    cbxGenkyoMode = new QComboBox(gridGenkyo);
    cbxGenkyoMode->addItems({Q("単色表示"), Q("常に元の図形色で表示")});
    gridGenkyo->setCellWidget(0, 0, cbxGenkyoMode);
    for (int r = 1; r <= 2; ++r)
        gridGenkyo->setItem(r, 0, new QTableWidgetItem);
    lay->addWidget(gridGenkyo);
    connect(lstGenkyo, &QListWidget::currentRowChanged, this, [this](int row) {
        GetDataGenkyo(bkGenIdx);
        DispDataGenkyo(row);
    });
    connect(lstGenkyo, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int i = lstGenkyo->row(item);
        if (FHost.Genkyo && i >= 0 && i < FHost.Genkyo->Count())
            FHost.Genkyo->SetChecked(i, item->checkState() == Qt::Checked);
    });
    connect(gridGenkyo, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        std::uint32_t c = 0;
        if (item->row() >= 1 && ParseGenColor(item->text(), c))
            item->setBackground(GenQColor(c));
    });
    Update_lstGenkyo();
}

void TTeskRD10Form::Update_lstGenkyo() {
    if (!lstGenkyo || !FHost.Genkyo)
        return;
    const QSignalBlocker block(lstGenkyo);
    lstGenkyo->clear();
    for (int i = 0; i < FHost.Genkyo->Count(); ++i) {
        auto* item = new QListWidgetItem(Q(FHost.Genkyo->Name(i)), lstGenkyo);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(FHost.Genkyo->Checked(i) ? Qt::Checked : Qt::Unchecked);
    }
    bkGenIdx = -1;
    if (lstGenkyo->count() > 0)
        lstGenkyo->setCurrentRow(0);
    DispDataGenkyo(lstGenkyo->currentRow());
}

void TTeskRD10Form::DispDataGenkyo(int GenIdx) {
    if (!gridGenkyo)
        return;
    const bool has = FHost.Genkyo && GenIdx >= 0 && GenIdx < FHost.Genkyo->Count();
    bkGenIdx = has ? GenIdx : -1;
    gridGenkyo->setEnabled(has);
    const QSignalBlocker block(gridGenkyo);
    cbxGenkyoMode->setCurrentIndex(has ? std::clamp(FHost.Genkyo->ColorMode(GenIdx), 0, 1) : -1);
    for (int r = 1; r <= 2; ++r) {
        QTableWidgetItem* item = gridGenkyo->item(r, 0);
        if (!has) {
            item->setText(QString());
            item->setBackground(QBrush());
            continue;
        }
        const std::uint32_t c = r == 1 ? FHost.Genkyo->Color(GenIdx) : FHost.Genkyo->ColorInterfere(GenIdx);
        item->setText(GenColorText(c));
        item->setBackground(GenQColor(c));
    }
}

void TTeskRD10Form::GetDataGenkyo(int GenIdx) {
    if (!gridGenkyo || !FHost.Genkyo || GenIdx < 0 || GenIdx >= FHost.Genkyo->Count())
        return;
    if (cbxGenkyoMode->currentIndex() >= 0)
        FHost.Genkyo->SetColorMode(GenIdx, cbxGenkyoMode->currentIndex());
    std::uint32_t c = 0;
    if (ParseGenColor(gridGenkyo->item(1, 0)->text(), c))
        FHost.Genkyo->SetColor(GenIdx, c);
    if (ParseGenColor(gridGenkyo->item(2, 0)->text(), c))
        FHost.Genkyo->SetColorInterfere(GenIdx, c);
}

void TTeskRD10Form::BuildNoriTab() {
    Tab3DNori = new QWidget(PageCtlRoot);
    PageCtlRoot->addTab(Tab3DNori, Q("法面設定"));
    auto* lay = new QFormLayout(Tab3DNori);
    Label8 = new QLabel(Q("使用する横断法面データが「3D仕様(Ver 13.5以上)」のみ設定が可能です"), Tab3DNori);
    lay->addRow(Label8);
    ChkPlot3DNori = new QCheckBox(Q("法面出力"), Tab3DNori);
    lay->addRow(ChkPlot3DNori);
    CbxNoriColor = MasterCombo(Tab3DNori);
    CbxNoriLayer = MasterCombo(Tab3DNori);
    lay->addRow(Q("色設定"), CbxNoriColor);
    lay->addRow(Q("画層設定"), CbxNoriLayer);
    MesLabelMstNori1 = new QLabel(Tab3DNori);
    MesLabelMstNori2 = new QLabel(Tab3DNori);
    lay->addRow(MesLabelMstNori1);
    lay->addRow(MesLabelMstNori2);
}

void TTeskRD10Form::InitForm() {
    setWindowTitle(Q(FRoadMode ? "表示線形設定" : "表示データ設定"));
    chkPlotRamp->setVisible(FRoadMode && FHost.GrantIC);
    if (auto* rows = qobject_cast<QFormLayout*>(TabConfig->layout()))
        rows->setRowVisible(FRoadMode ? RailList : OfkList, false);
    if (!FRoadMode) {
        for (QWidget* w : {static_cast<QWidget*>(cbxLayer), static_cast<QWidget*>(chkPlotRamp),
                           static_cast<QWidget*>(chkPlotGuard), static_cast<QWidget*>(chkPlotBarrier),
                           static_cast<QWidget*>(chkPlotSign), static_cast<QWidget*>(ChkPlotBox)})
            w->setVisible(false);
        chkPlotOfkPitch->setText(Q("キロ程"));
        PageCtlRoot->removeTab(PageCtlRoot->indexOf(Tab3DNori));
    }
    const TACOperation op = FEdit.Entries().FACOperation;
    const bool plan = op == TACOperation::acoPlan || op == TACOperation::acoPlan3D;
    if (plan)
        btnAdd->setText(Q("参照(&R)"));
    ChkPlotBox->setEnabled(op == TACOperation::acoPlan3D);
    UpdateMstData();
    InputEnabled(false);
    UpdateLstRoute();
    UpdateLstApt();
    DispData3DNori();
    if (lstRoute->count() > 0)
        lstRoute->setCurrentRow(0);
    UpdateEnabled();
}

void TTeskRD10Form::UpdateLstRoute() {
    FFilling = true;
    lstRoute->clear();
    for (int i = 0; i < FEdit.ListCount(); ++i) {
        const TRDRouteInfo* r = FEdit.GetRoute(i);
        std::string line = Comment(r->DataFileCtl());
        if (FRoadMode && FHost.GrantIC && r->Syu() && r->Syu()->inputflg == 5)
            line += std::string(" - RAMP[") + (r->GetValidNose(0) ? "o" : "x") + "/" +
                    (r->GetValidNose(1) ? "o" : "x") + "]";
        lstRoute->addItem(Q(line));
    }
    FFilling = false;
}

void TTeskRD10Form::UpdateLstApt() {
    lstApt->clear();
    for (const TDataFileCtl* d : FEdit.Drawings())
        lstApt->addItem(Q(Comment(d)));
    if (lstApt->count() > 0)
        lstApt->setCurrentRow(0);
}

void TTeskRD10Form::InputEnabled(bool Value) {
    TabConfig->setEnabled(Value);
    if (!Value) {
        SyuName->clear();
        OfkList->clear();
        JsfList->clear();
        RailList->clear();
    }
}

void TTeskRD10Form::UpdateEnabled() {
    const TACOperation op = FEdit.Entries().FACOperation;
    const bool plan = op == TACOperation::acoPlan || op == TACOperation::acoPlan3D;
    const bool lock = FHost.EditLock;
    btnDelete->setEnabled(!plan && !lock);
    btnUP->setEnabled(!plan && !lock);
    btnDown->setEnabled(!plan && !lock);
    btnAdd->setEnabled(
        !lock && (plan ? FHost.SelectPlanFile && FHost.ChoosePlan : static_cast<bool>(FHost.SelectDataFile)));
    for (QWidget* w : {static_cast<QWidget*>(chkPlotGen), static_cast<QWidget*>(chkPlotRamp),
                       static_cast<QWidget*>(edtGenLimitL), static_cast<QWidget*>(edtGenLimitR),
                       static_cast<QWidget*>(chkTrimGen), static_cast<QWidget*>(edtDivPitch)})
        w->setEnabled(!plan);
    if (op == TACOperation::acoPlan3D)
        chkPlotNori->setEnabled(false);
    const TRDRouteInfo* r = FEdit.GetRoute(bkRsnIdx);
    OfkList->setEnabled(!plan && r && r->Ofk().BlockCount() > 0);
    JsfList->setEnabled(!plan && r && JsfList->count() > 0 && r->Jsf().BlockCount() > 0);
    RailList->setEnabled(!FRoadMode && !plan && r && FHost.Tracks && FHost.Tracks->TrackCount(*r) > 0);
}

void TTeskRD10Form::DispData(int RsnIdx) {
    if (RsnIdx == bkRsnIdx)
        return;
    if (bkRsnIdx >= 0)
        GetData(bkRsnIdx);
    bkRsnIdx = RsnIdx;
    TRDRouteInfo* r = FEdit.GetRoute(RsnIdx);
    if (!r) {
        InputEnabled(false);
        return;
    }
    InputEnabled(true);
    SyuName->setText(Q(Comment(r->DataFileCtl())));
    if (const TTeskSYU* syu = r->Syu()) {
        SetEditNumber(SSta, syu->ssta, 6);
        SetEditNumber(ESta, syu->esta, 6);
    }
    SetEditNumber(SSta1, r->FPlotSSta, 6);
    SetEditNumber(ESta1, r->FPlotESta, 6);
    std::vector<std::string> names;
    r->Ofk().GetBlockNameStrings(names);
    FillCombo(OfkList, names);
    OfkList->setCurrentIndex(r->OfkIdx() < OfkList->count() ? r->OfkIdx() : OfkList->count() - 1);
    names.clear();
    if (!r->Jsf().GetBlockList(names) || names.empty())
        names = {"縦断線形データがありません"};
    FillCombo(JsfList, names);
    JsfList->setCurrentIndex(std::clamp(r->JsfIdx(), 0, JsfList->count() - 1));
    names.clear();
    const bool tracks = FHost.Tracks && FHost.Tracks->TrackNames(*r, names) && !names.empty();
    if (!tracks)
        names = {"鉄道断面データがありません"};
    FillCombo(RailList, names);
    RailList->setCurrentIndex(std::clamp(r->RailIdx(), 0, RailList->count() - 1));
    chkPlotGen->setChecked(r->FPlotGen);
    chkPlotNori->setChecked(r->FPlotNori);
    chkPlotOfkPitch->setChecked(r->FPlotOfkPitch);
    chkPlotGuard->setChecked(r->FPlotGuard);
    chkPlotBarrier->setChecked(r->FPlotBarrier);
    chkPlotSecchi->setChecked(r->FPlotSecchi);
    chkPlotSign->setChecked(r->FPlotSign);
    chkPlotRamp->setChecked(r->FPlotRamp);
    chkPlotBrd->setChecked(r->PlotBrd());
    chkPlotTnl->setChecked(r->PlotTnl());
    ChkPlotBox->setChecked(r->PlotBox());
    SetEditNumber(edtOfkPitch, r->FOfkPitch, 0);
    SetEditNumber(edtGenLimitL, r->FGenLimit[0], 2);
    SetEditNumber(edtGenLimitR, r->FGenLimit[1], 2);
    SetEditNumber(edtDivPitch, r->FDivPitch, 2);
    chkTrimGen->setChecked(r->FIsTrimGen);
    SetMstComboBoxIdx(kMstColor, r->FColorIdx, cbxColor);
    SetMstComboBoxIdx(kMstLayers, r->FLayerIdx, cbxLayer);
    ShowMstMessage(false);
    UpdateAreaList(RsnIdx, OfkList->currentIndex());
    SetAreaIndex(0);
    bkOfkIdx = bkAreaIdx = -1;
    UpdateEnabled();
    for (auto& p : FAddTabs)
        if (p && !p->OfkSupport())
            p->_DispData(RsnIdx);
    DispAreaData(RsnIdx, OfkList->currentIndex(), FAreaIndex);
}

void TTeskRD10Form::GetData(int RsnIdx) {
    TRDRouteInfo* r = FEdit.GetRoute(RsnIdx);
    if (!r)
        return;
    // The pages first, while the shown block and area are the route's.
    for (auto& p : FAddTabs)
        if (p && !p->OfkSupport())
            p->_GetData(RsnIdx);
    GetAreaData(RsnIdx, bkOfkIdx, bkAreaIdx);
    const double lo = r->Syu() ? double(r->Syu()->ssta) : -1e9, hi = r->Syu() ? double(r->Syu()->esta) : 1e9;
    r->FPlotSSta = Number(SSta1, lo, hi, r->FPlotSSta);
    r->FPlotESta = Number(ESta1, lo, hi, r->FPlotESta);
    if (OfkList->isEnabled() && OfkList->currentIndex() >= 0 && OfkList->currentIndex() != r->OfkIdx())
        r->SetOfkIdx(OfkList->currentIndex());
    if (JsfList->isEnabled() && JsfList->currentIndex() >= 0)
        r->SetJsfIdx(JsfList->currentIndex());
    if (RailList->isEnabled() && RailList->currentIndex() >= 0)
        r->SetRailIdx(RailList->currentIndex());
    r->FPlotGen = chkPlotGen->isChecked();
    r->FPlotNori = chkPlotNori->isChecked();
    r->FPlotOfkPitch = chkPlotOfkPitch->isChecked();
    r->FPlotGuard = chkPlotGuard->isChecked();
    r->FPlotBarrier = chkPlotBarrier->isChecked();
    r->FPlotSecchi = chkPlotSecchi->isChecked();
    r->FPlotSign = chkPlotSign->isChecked();
    r->FPlotRamp = chkPlotRamp->isChecked();
    r->SetPlotBit(pbBrd, chkPlotBrd->isChecked());
    r->SetPlotBit(pbTnl, chkPlotTnl->isChecked());
    r->SetPlotBit(pbBox, ChkPlotBox->isChecked());
    r->FOfkPitch = Number(edtOfkPitch, 0, 99999, r->FOfkPitch);
    r->FGenLimit[0] = Number(edtGenLimitL, 0, 99999, r->FGenLimit[0]);
    r->FGenLimit[1] = Number(edtGenLimitR, 0, 99999, r->FGenLimit[1]);
    r->FDivPitch = Number(edtDivPitch, 0.01, 99999, r->FDivPitch);
    r->FIsTrimGen = chkTrimGen->isChecked();
    // Only a user-master choice is written; a scene-only entry stays.
    if (TagOf(cbxColor) == 0 && cbxColor->currentIndex() >= 0)
        r->FColorIdx = FEdit.LclIndexOf(kMstColor, cbxColor->currentIndex());
    if (TagOf(cbxLayer) == 0 && cbxLayer->currentIndex() >= 0)
        r->FLayerIdx = FEdit.LclIndexOf(kMstLayers, cbxLayer->currentIndex());
}

void TTeskRD10Form::SetMstComboBoxIdx(std::int32_t ID, std::int32_t Index, QComboBox* Combo) {
    const TDisplayDataEdit::TMstChoice c = FEdit.MasterChoice(ID, Index);
    FillCombo(Combo, c.Items);
    Combo->setCurrentIndex(c.ItemIndex);
    SetTag(Combo, c.Tag);
}

void TTeskRD10Form::UpdateMstData() {
    for (QComboBox* c : {cbxColor, CbxNoriColor})
        FillCombo(c, *FEdit.UserMst().GetListNames(kMstColor));
    for (QComboBox* c : {cbxLayer, CbxNoriLayer})
        FillCombo(c, *FEdit.UserMst().GetListNames(kMstLayers));
    for (auto& p : FAddTabs)
        if (p)
            p->_UpdateMstData();
}

void TTeskRD10Form::ShowMstMessage(bool Tab3DMode) {
    QComboBox* a = Tab3DMode ? CbxNoriColor : cbxColor;
    QComboBox* b = Tab3DMode ? CbxNoriLayer : cbxLayer;
    QLabel* l1 = Tab3DMode ? MesLabelMstNori1 : MesLabelMst1;
    QLabel* l2 = Tab3DMode ? MesLabelMstNori2 : MesLabelMst2;
    const int ta = TagOf(a), tb = TagOf(b);
    auto show = [](QLabel* l, const char* text, const char* colour) {
        l->setText(Q(text));
        l->setStyleSheet(QString("color: %1;").arg(colour));
        l->setVisible(true);
    };
    if ((ta == 1 && tb == 2) || (ta == 2 && tb == 1)) {
        show(l1, kBlueNote, "blue");
        show(l2, kRedNote, "red");
    } else if (ta == 0 && tb == 0) {
        l1->setVisible(false);
        l2->setVisible(false);
    } else {
        const bool blue = ta == 1 || tb == 1;
        show(l1, blue ? kBlueNote : kRedNote, blue ? "blue" : "red");
        l2->setVisible(false);
    }
}

void TTeskRD10Form::cbxColorChange(QComboBox* Combo) {
    const int tag = TagOf(Combo);
    const int appended = Combo->count() - 1;
    if (tag == 0 || Combo->currentIndex() == appended)
        return;
    const int choice = Combo->currentIndex();
    Combo->removeItem(appended);
    Combo->setCurrentIndex(choice);
    SetTag(Combo, 0);
    const bool nori = Combo == CbxNoriColor || Combo == CbxNoriLayer;
    ShowMstMessage(nori);
    const bool colour = Combo == cbxColor || Combo == CbxNoriColor;
    const std::int32_t id = colour ? kMstColor : kMstLayers;
    TRDRouteInfo* r = FEdit.GetRoute(bkRsnIdx);
    if (!nori && !r)
        return;
    if (!FHost.Ask || !FHost.Ask("現在の設定項目をマスタ設定に追加登録しますか？", "確認"))
        return;
    const TDisplayDataEdit::TPlanSlope& plan = FEdit.PlanSlope();
    const std::int32_t shown =
        nori ? (colour ? plan.ColorIdx : plan.LayerIdx) : (colour ? r->FColorIdx : r->FLayerIdx);
    FEdit.AddMstItem(id, shown);
    // Both combos of the kind list the grown user master; the other keeps
    // its entry, this one the user's choice.
    QComboBox* route = colour ? cbxColor : cbxLayer;
    QComboBox* slope = colour ? CbxNoriColor : CbxNoriLayer;
    QComboBox* other = Combo == route ? slope : route;
    const std::int32_t otherIdx = other == route ? (r ? (colour ? r->FColorIdx : r->FLayerIdx) : 0)
                                                 : (colour ? plan.ColorIdx : plan.LayerIdx);
    FillCombo(Combo, *FEdit.UserMst().GetListNames(id));
    Combo->setCurrentIndex(choice);
    SetMstComboBoxIdx(id, otherIdx, other);
    ShowMstMessage(false);
    ShowMstMessage(true);
}

void TTeskRD10Form::DispData3DNori() {
    const bool plan3d = FEdit.Entries().FACOperation == TACOperation::acoPlan3D;
    Label8->setVisible(!plan3d);
    for (QWidget* w : {static_cast<QWidget*>(ChkPlot3DNori), static_cast<QWidget*>(CbxNoriColor),
                       static_cast<QWidget*>(CbxNoriLayer)})
        w->setVisible(plan3d);
    const TDisplayDataEdit::TPlanSlope& p = FEdit.PlanSlope();
    ChkPlot3DNori->setChecked(p.PlotNori);
    SetMstComboBoxIdx(kMstColor, p.ColorIdx, CbxNoriColor);
    SetMstComboBoxIdx(kMstLayers, p.LayerIdx, CbxNoriLayer);
    if (plan3d)
        ShowMstMessage(true);
    else {
        MesLabelMstNori1->setVisible(false);
        MesLabelMstNori2->setVisible(false);
    }
}

void TTeskRD10Form::GetData3DNori() {
    if (FEdit.Entries().FACOperation != TACOperation::acoPlan3D)
        return;
    TDisplayDataEdit::TPlanSlope& p = FEdit.PlanSlope();
    p.PlotNori = ChkPlot3DNori->isChecked();
    if (TagOf(CbxNoriColor) == 0 && CbxNoriColor->currentIndex() >= 0)
        p.ColorIdx = FEdit.LclIndexOf(kMstColor, CbxNoriColor->currentIndex());
    if (TagOf(CbxNoriLayer) == 0 && CbxNoriLayer->currentIndex() >= 0)
        p.LayerIdx = FEdit.LclIndexOf(kMstLayers, CbxNoriLayer->currentIndex());
}

bool TTeskRD10Form::Apply() {
    GetData(bkRsnIdx);
    GetData3DNori();
    GetDataGenkyo(bkGenIdx);
    try {
        FEdit.Apply(FWindow);
        if (TabGenkyo && FHost.Genkyo)
            FHost.Genkyo->Apply();
    } catch (const EKelError& e) {
        if (FHost.Warn)
            FHost.Warn(TDisplayDataEdit::ApplyErrorMessage(e.what()), "エラー");
        return false;
    }
    return true;
}

void TTeskRD10Form::btnAddRSNClick() {
    if (!FHost.SelectPlanFile || !FHost.ChoosePlan)
        return;
    const std::string file = FHost.SelectPlanFile();
    if (file.empty())
        return;
    // An alignment's design file in place of plan data: that one route,
    // from its design files.
    const std::string ext = std::filesystem::path(file).extension().string();
    if (SameTextNoCase(ext, ".ARA")) {
        TDataFileCtl* ctl = FHost.DataFileOf ? FHost.DataFileOf(file) : nullptr;
        if (ctl)
            AddRouteOf(ctl);
        else if (FHost.Warn)
            FHost.Warn("線形データを開けません : " + file, "警告");
        return;
    }
    GetData(bkRsnIdx);
    GetData3DNori();
    std::string warning;
    const TDisplayDataEdit::TPlanChoice choice = FHost.ChoosePlan(FEdit, file, warning);
    if (choice == TDisplayDataEdit::TPlanChoice::Same) {
        if (FHost.Warn)
            FHost.Warn(warning, "警告");
        return;
    }
    // Without the plan library only the file's name is taken: the user is
    // told why no route appears and what can be chosen instead.
    if (choice == TDisplayDataEdit::TPlanChoice::NoInterface && FHost.Warn)
        FHost.Warn("線形検討データを読み込めません : " + file +
                       "\r線形データ(*.ARA)を選ぶと、その線形を追加します",
                   "警告");
    // The route shown before, clamped to the new list, shown afresh.
    const int n = FEdit.ListCount();
    const int pos = n == 0 ? -1 : std::clamp(bkRsnIdx, 0, n - 1);
    bkRsnIdx = -1;
    UpdateLstRoute();
    lstRoute->setCurrentRow(pos);
    DispData(pos);
    DispData3DNori();
}

void TTeskRD10Form::btnAddClick() {
    const TACOperation op = FEdit.Entries().FACOperation;
    if (op == TACOperation::acoPlan || op == TACOperation::acoPlan3D) {
        btnAddRSNClick();
        return;
    }
    if (!FHost.SelectDataFile)
        return;
    if (TDataFileCtl* ctl = FHost.SelectDataFile("線形データ選択", 2))
        AddRouteOf(ctl);
}

void TTeskRD10Form::AddRouteOf(TDataFileCtl* ctl) {
    GetData(bkRsnIdx);
    std::vector<std::string> warnings;
    const int pos = FEdit.AddRoute(ctl, warnings);
    for (const std::string& w : warnings)
        if (FHost.Warn)
            FHost.Warn(w, "警告");
    if (pos < 0)
        return;
    bkRsnIdx = -1;
    UpdateLstRoute();
    lstRoute->setCurrentRow(pos);
    DispData(pos);
}

void TTeskRD10Form::btnDeleteClick() {
    const int pos = lstRoute->currentRow();
    if (pos < 0)
        return;
    bkRsnIdx = -1;
    const int next = FEdit.DeleteRoute(pos);
    UpdateLstRoute();
    lstRoute->setCurrentRow(next);
    DispData(next);
}

void TTeskRD10Form::btnUPClick() {
    const int pos = lstRoute->currentRow();
    GetData(bkRsnIdx);
    if (!FEdit.MoveUp(pos))
        return;
    bkRsnIdx = -1;
    UpdateLstRoute();
    lstRoute->setCurrentRow(pos - 1);
    DispData(pos - 1);
}

void TTeskRD10Form::btnDownClick() {
    const int pos = lstRoute->currentRow();
    GetData(bkRsnIdx);
    if (!FEdit.MoveDown(pos))
        return;
    bkRsnIdx = -1;
    UpdateLstRoute();
    lstRoute->setCurrentRow(pos + 1);
    DispData(pos + 1);
}

void TTeskRD10Form::BtnAddAPTClick() {
    if (!FHost.SelectDataFile)
        return;
    TDataFileCtl* ctl = FHost.SelectDataFile("現況図", 0x4000);
    auto& list = FEdit.Drawings();
    if (!ctl || std::find(list.begin(), list.end(), ctl) != list.end())
        return;
    list.push_back(ctl);
    UpdateLstApt();
    lstApt->setCurrentRow(lstApt->count() - 1);
}

void TTeskRD10Form::BtnDelAPTClick() {
    const int pos = lstApt->currentRow();
    auto& list = FEdit.Drawings();
    if (pos < 0 || pos >= static_cast<int>(list.size()))
        return;
    list.erase(list.begin() + pos);
    UpdateLstApt();
    lstApt->setCurrentRow(std::min(pos, lstApt->count() - 1));
}

} // namespace kel
