/*
 * Builds the drive settings dialog and moves each route's TDriveInfo between the route store
 * FRoutes and the controls. bkIdx is the list position of the shown route: DispData loads it into
 * the controls, and GetData writes them back, clamps them and rebuilds the preview path.
 * FDisplaying is set while controls are being filled, so that their signals do not write
 * half-loaded values back. The transfer grid works through FIcGrid, a model over the route's
 * transfer list, and its edits go straight to that model. The dialog owns the preview path
 * FDriveData, while the plan view HorzForm merely points at it. The caller learns the outcome from
 * the dialog result, FDrivePauseIdx and FSaveFileName.
 */
#include "viewer/dialogs/ui/DriveSettingsForm.h"

#include <QMenu> // KelGrid.h needs the whole class

#include "core/values/StaText.h"
#include "engine/controls/ui/KelGrid.h"
#include "viewer/dialogs/ViewDialogs.h"
#include "viewer/dialogs/ui/FormHelpers.h"
#include "viewer/dialogs/ui/PlanViewForm.h"
#include "viewer/roadmodel/DriveRoute.h"
#include "viewer/roadmodel/RDRouteData.h"

#include <QFontMetrics>
#include <QPainter>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kel {

namespace {
std::string Fixed(double v, int d) {
    return FormatFixed(v, d);
}

// The number in a text; Default when there is none.
double Num(const std::string& Text, double Default) {
    double v = 0;
    return ParseCellNumber(Text, v) ? v : Default;
}
double Num(const QLineEdit* e, double Default) {
    double v = 0;
    return EditNumber(e, v) ? v : Default;
}
void Set(QLineEdit* e, double v, int d) {
    SetEditNumber(e, v, d);
}
// Angles are held in radians and shown in degrees, minutes and seconds.
void SetAngle(QLineEdit* e, double rad) {
    e->setText(Q(RadToAngleStr(rad, 3, 0, esDMS)));
}
// Text that does not parse, or that parses to an infinite or not-a-number angle, gives Default; a
// non-finite angle therefore does not reach the stored settings.
double Angle(const QLineEdit* e, double Default) {
    double v = 0;
    return AngleTextToRad(v, esDMS, U(e->text())) && std::isfinite(v) ? v : Default;
}

// Turns a grid text back into its position in a list of names. Text that matches no name gives
// Default, so the callers keep their stored choice. With kYesNo, "する" gives 1 and an unknown text
// gives the index passed in.
int IndexIn(const char* const* Names, int Count, const std::string& Text, int Default) {
    for (int i = 0; i < Count; ++i)
        if (Text == Names[i])
            return i;
    return Default;
}

// Row 0 of the pause grid holds the column titles and row 1 the left/right subtitles, so entry i
// of PauseInfoList sits in grid row i + 2. Code that converts between the two goes through this
// constant.
constexpr int kPauseTitleRows = 2;
// Indexed by the flag: 0 is off, 1 is on. ReadPauseGrid compares the found index with 1, so the
// order matters.
const char* const kYesNo[2] = {"しない", "する"};
} // namespace

// The tabs are built before any signal of the list or the tab control is connected, and HorzForm
// is made before those connections too. Adding the first page already changes the current tab;
// with the handler connected by then, MakeDriveData would run without a plan view.
TTeskRD11Form::TTeskRD11Form(QWidget* Owner, IDriveSettingsRoutes& Routes, TDriveSettingsHost Host)
    : QDialog(Owner), FRoutes(Routes), FHost(std::move(Host)) {
    setObjectName("TTeskRD11Form");
    setWindowTitle(Q("走行設定"));
    auto* lay = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    lblRoute = new QLabel(Q("走行線形"), this);
    lstRoute = new QListWidget(this);
    left->addWidget(lblRoute);
    left->addWidget(lstRoute);
    auto* right = new QVBoxLayout;
    PageCtl = new QTabWidget(this);
    BuildSimpleTab();
    BuildICTab();
    BuildMarkerTab();
    BuildDispTab();
    BuildSyncPanel();
    right->addWidget(PageCtl);
    right->addWidget(pnlSync);
    auto* row = new QHBoxLayout;
    btnPrevRoute = new QPushButton(Q("ルート確認"), this);
    btnDriveStart = new QPushButton(Q("開始(&S)"), this);
    btnSaveMovie = new QPushButton(Q("動画保存"), this);
    btnClose = new QPushButton(Q("閉じる(&C)"), this);
    // Without this Qt makes the buttons of a dialog auto-default, and Enter in one of the edits
    // would press one of them, for example start the drive.
    for (auto* b : {btnPrevRoute, btnDriveStart, btnSaveMovie, btnClose})
        b->setAutoDefault(false);
    row->addWidget(btnPrevRoute);
    row->addStretch();
    row->addWidget(btnDriveStart);
    row->addWidget(btnSaveMovie);
    row->addWidget(btnClose);
    right->addLayout(row);
    lay->addLayout(left, 1);
    lay->addLayout(right, 3);

    HorzForm = new TTeskRD13Form(this);
    HorzForm->setWindowTitle(btnPrevRoute->text());

    connect(lstRoute, &QListWidget::currentRowChanged, this, [this](int r) { RouteClicked(r); });
    connect(btnDriveStart, &QPushButton::clicked, this, [this] { DriveStartClick(); });
    connect(btnSaveMovie, &QPushButton::clicked, this, [this] { SaveMovieClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { CloseClick(); });
    // The plan view has to be shown first: MakeDriveData builds a path only while HorzForm is
    // visible.
    connect(btnPrevRoute, &QPushButton::clicked, this, [this] {
        HorzForm->show();
        MakeDriveData();
    });
    // The lanes belong to the area, so they are refilled before GetData runs. In the other order
    // the lane index of the former area would be stored for the new one.
    connect(cbxArea, &QComboBox::currentIndexChanged, this, [this](int) {
        if (FDisplaying)
            return;
        FillLanes();
        GetData(bkIdx);
    });
    connect(cbxFuku, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!FDisplaying && cbxArea->currentIndex() >= 0)
            GetData(bkIdx);
    });
    // A lane is remembered per direction as well as per area. FillLanes picks the one stored for
    // the new direction, and GetData then writes that same index back.
    connect(chkRevRun, &QCheckBox::toggled, this, [this](bool) {
        if (FDisplaying)
            return;
        FillLanes();
        GetData(bkIdx);
    });
    // Starting and recording are offered on the two driving tabs alone. The path is rebuilt
    // because DriveIC() follows the current tab: the transfer tab previews the chain, the other
    // tabs the single route.
    connect(PageCtl, &QTabWidget::currentChanged, this, [this](int i) {
        const bool driving = PageCtl->widget(i) == tabSimple || PageCtl->widget(i) == tabIC;
        btnDriveStart->setEnabled(driving);
        btnSaveMovie->setEnabled(driving);
        MakeDriveData();
    });
    FDrivePauseIdx = -1;
    FViewerMode = false;
    UseDesignSizeAsMinimum(this);
    RestorePlacement(this);
}

// Members are destroyed before the base class deletes its child widgets, so HorzForm outlives
// FDriveData for a moment and must have let go of it by then.
TTeskRD11Form::~TTeskRD11Form() {
    HorzForm->View.SetDriveData(nullptr); // the path goes before the plan view
}

// Builds the single-route tab. Its fields are also the ones GetData reads for the offset, the eye
// height and the 5 m stop, which the transfer tab shows a second time.
void TTeskRD11Form::BuildSimpleTab() {
    tabSimple = new QWidget;
    auto* f = new QFormLayout(tabSimple);
    cbxArea = new QComboBox(tabSimple);
    cbxFuku = new QComboBox(tabSimple);
    f->addRow(Q("区間選択"), cbxArea);
    f->addRow(Q("走行幅員"), cbxFuku);
    chkRevRun = new QCheckBox(Q("逆方向に走行"), tabSimple);
    chkDriveAll = new QCheckBox(Q("全区間を走行"), tabSimple);
    chkStopInterfere = new QCheckBox(Q("支障位置で一時停止"), tabSimple);
    chkFs = new QCheckBox(Q("走行範囲の5m手前で走行終了"), tabSimple);
    f->addRow(chkRevRun);
    f->addRow(chkDriveAll);
    f->addRow(chkStopInterfere);
    auto* range = new QHBoxLayout;
    StaEdit1 = new QLineEdit(tabSimple);
    StaEdit2 = new QLineEdit(tabSimple);
    range->addWidget(StaEdit1);
    range->addWidget(new QLabel(Q("～"), tabSimple));
    range->addWidget(StaEdit2);
    f->addRow(Q("走行範囲"), range);
    f->addRow(chkFs);
    edtKmh = new QLineEdit(tabSimple);
    edtRunZ = new QLineEdit(tabSimple);
    edtOffsetHorz = new QLineEdit(tabSimple);
    edtEyeAngleShift = new QLineEdit(tabSimple);
    edtEyeAngleShiftV = new QLineEdit(tabSimple);
    f->addRow(Q("速度(km/h)"), edtKmh);
    f->addRow(Q("高さ"), edtRunZ);
    f->addRow(Q("中心からの離れ"), edtOffsetHorz);
    f->addRow(Q("シフト角  水平"), edtEyeAngleShift);
    f->addRow(Q("垂直"), edtEyeAngleShiftV);
    // Leaving one of these three stores the settings and redraws the preview at once. Speed,
    // height and shift angles have no such handler and are stored with the next GetData, such as
    // on a change of route or on start.
    for (QLineEdit* e : {StaEdit1, StaEdit2, edtOffsetHorz})
        connect(e, &QLineEdit::editingFinished, this, [this] { GetData(bkIdx); });
    PageCtl->addTab(tabSimple, Q("単路走行"));
}

// Builds the transfer tab: the chain grid, the edits shared with the single-route tab, and the
// pause list. The grid has one title row, so chain row r is grid row r + 1; the handlers here
// subtract 1 before they call the methods.
void TTeskRD11Form::BuildICTab() {
    tabIC = new QWidget;
    auto* v = new QVBoxLayout(tabIC);
    // The transfer chain: one title row, 10 columns.
    auto* gridRow = new QHBoxLayout;
    PaintBox1 = new QLabel(tabIC);
    PaintBox1->setText(Q("走\n行\n順\n序\n↓"));
    PaintBox1->setStyleSheet("color: blue");
    PaintBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PaintBox1->setContentsMargins(2, 2, 0, 0);
    GridIC = new TKelGrid(tabIC);
    GridIC->setObjectName("GridIC");
    GridIC->SetColCount(icColCount);
    GridIC->SetRowCount(2);
    GridIC->SetFixedRows(1);
    GridIC->SetFixedCols(1);
    for (int c = 0; c < icColCount; ++c) {
        GridIC->SetCells(c, 0, kIcGridTitles[c]);
        GridIC->SetColWidths(c, kIcGridWidths[c]);
    }
    GridIC->SetRowHeights(0, 36);
    gridRow->addWidget(PaintBox1);
    gridRow->addWidget(GridIC, 1);
    v->addLayout(gridRow, 1);
    auto* icEdits = new QFormLayout;
    edtOffsetHorz_IC = new QLineEdit(tabIC);
    edtRunZ_IC = new QLineEdit(tabIC);
    ChkfsIC = new QCheckBox(Q("走行範囲の5m手前で走行終了"), tabIC);
    icEdits->addRow(Q("中心からの離れ"), edtOffsetHorz_IC);
    icEdits->addRow(Q("路面からの高さ"), edtRunZ_IC);
    icEdits->addRow(ChkfsIC);
    v->addLayout(icEdits);
    // These three controls edit the same stored values as their twins on the single-route tab;
    // ICEditExit keeps both sides equal.
    connect(edtOffsetHorz_IC, &QLineEdit::editingFinished, this, [this] { ICEditExit(); });
    connect(edtRunZ_IC, &QLineEdit::editingFinished, this, [this] { ICEditExit(); });
    connect(ChkfsIC, &QCheckBox::toggled, this, [this](bool) { ICEditExit(); });
    // Every click on a cell, the first one after filling included, offers
    // that cell's drop-downs (a change of cell is only reported from the
    // second one on).
    GridIC->OnClick = [this] {
        UpdateCombobox_GridIC(GridIC->Row() - 1);
        DrawDriveData();
    };
    GridIC->OnComboSelected = [this](int32_t c, int32_t r, int32_t i) { GridICComboSelected(c, r - 1, i); };
    GridIC->OnCheckCellEvent = [this](int32_t c, int32_t r) { GridICCheckCellEvent(c, r - 1); };
    // Empty cells light grey; names, area names and fixed stations blue.
    GridIC->OnDrawCell = [this](QPainter& P, int32_t c, int32_t r, const QRect&, int) {
        if (r < 1 || !FIcGrid)
            return;
        const std::string text = GridIC->GetCells(c, r);
        if (text.empty()) {
            P.setBrush(QColor(224, 224, 224));
            GridIC->DefDrawText(P, c, r, true, text);
        } else if (FIcGrid->CellBlue(c, r - 1)) {
            P.setPen(Qt::blue);
            GridIC->DefDrawText(P, c, r, true, text);
        }
    };
    grpPause = new QGroupBox(Q("一時停止設定"), tabIC);
    auto* g = new QVBoxLayout(grpPause);
    GridPause = new TKelGrid(grpPause);
    GridPause->SetColCount(9);
    GridPause->SetRowCount(kPauseTitleRows + 1);
    GridPause->SetFixedRows(kPauseTitleRows);
    const char* titles[9] = {"停止位置",      "一時停止",     "停止時間(秒)", "停止位置の\n補正値(m)",
                             "停止中の動作",  "首振り角(度)", "首振り角(度)", "交差点名",
                             "交差点停止位置"};
    for (int c = 0; c < 9; ++c)
        GridPause->SetCells(c, 0, titles[c]);
    // Columns 5 and 6 share the title for the swing angle; the second title row tells left from
    // right.
    GridPause->SetCells(5, 1, "左方向");
    GridPause->SetCells(6, 1, "右方向");
    lblNoPause = new QLabel(Q("一時停止設定がありません。"), grpPause);
    auto* b = new QHBoxLayout;
    btnPauseDelete = new QPushButton(Q("削除"), grpPause);
    btnAddRvinPause = new QPushButton(Q("交差点\n停止位置\n追加"), grpPause);
    btnCheckPause = new QPushButton(Q("停止部分\nの確認"), grpPause);
    for (auto* x : {btnPauseDelete, btnAddRvinPause, btnCheckPause}) {
        x->setAutoDefault(false);
        b->addWidget(x);
    }
    g->addWidget(GridPause);
    g->addWidget(lblNoPause);
    g->addLayout(b);
    v->addWidget(grpPause);
    connect(btnPauseDelete, &QPushButton::clicked, this, [this] { PauseDeleteClick(); });
    connect(btnCheckPause, &QPushButton::clicked, this, [this] { CheckPauseClick(); });
    // GetData comes first because DispDataPause refills the grid from the stored list: edits still
    // standing in the cells would be lost when the host adds its entries.
    connect(btnAddRvinPause, &QPushButton::clicked, this, [this] {
        if (!ValidRoute() || !FHost.AddRvinPause)
            return;
        GetData(bkIdx);
        FHost.AddRvinPause(bkIdx);
        DispDataPause(bkIdx);
    });
    // Leaving any pause cell stores the whole grid, not just that cell, and the clamped result is
    // kept in the route's list.
    GridPause->OnCheckCellEvent = [this](int32_t, int32_t) { GetData(bkIdx); };
    PageCtl->addTab(tabIC, Q("乗り換え走行"));
}

void TTeskRD11Form::BuildMarkerTab() {
    tabMarker = new QWidget;
    auto* f = new QFormLayout(tabMarker);
    // The position in this list is what is stored as LengthType, 0 or 1, so the order of
    // kLengthTypeNames is part of the data.
    cbxLengthType = new QComboBox(tabMarker);
    for (const char* n : kLengthTypeNames)
        cbxLengthType->addItem(Q(n));
    f->addRow(Q("距離タイプ選択"), cbxLengthType);
    chkSightFlg = new QCheckBox(Q("確認用マーカーを表示する"), tabMarker);
    f->addRow(chkSightFlg);
    edtSightDistance = new QLineEdit(tabMarker);
    auto* dist = new QHBoxLayout;
    dist->addWidget(edtSightDistance);
    btnGetSightDistance = new QPushButton(Q("設計速度から取得"), tabMarker);
    btnGetSightDistanceFormSpeed = new QPushButton(Q("走行速度から取得"), tabMarker);
    dist->addWidget(btnGetSightDistance);
    dist->addWidget(btnGetSightDistanceFormSpeed);
    f->addRow(Q("マーカーまでの距離"), dist);
    edtSightOffset = new QLineEdit(tabMarker);
    edtSightWidth = new QLineEdit(tabMarker);
    edtSightHeight = new QLineEdit(tabMarker);
    f->addRow(Q("マーカーの地上高"), edtSightOffset);
    f->addRow(Q("マーカーサイズ  幅"), edtSightWidth);
    f->addRow(Q("高さ"), edtSightHeight);
    chkEyeAxis = new QCheckBox(Q("視軸方向をマーカー位置とする"), tabMarker);
    f->addRow(chkEyeAxis);
    // InitForm shows this group when the host sets GrantPers. Its check boxes are loaded and
    // stored even while it is hidden, so hiding it does not alter the values.
    grpPers = new QGroupBox(tabMarker);
    auto* pv = new QVBoxLayout(grpPers);
    chkCrestStop = new QCheckBox(Q("クレスト位置でマーカーを停止"), grpPers);
    chkVS1 = new QCheckBox(Q("視軸の上下方向角を縦断勾配方向とする"), grpPers);
    pv->addWidget(chkCrestStop);
    pv->addWidget(chkVS1);
    f->addRow(grpPers);
    connect(btnGetSightDistance, &QPushButton::clicked, this, [this] { GetSightDistanceClick(); });
    connect(btnGetSightDistanceFormSpeed, &QPushButton::clicked, this,
            [this] { GetSightDistanceFromSpeedClick(); });
    PageCtl->addTab(tabMarker, Q("制動停止視距確認"));
}

void TTeskRD11Form::BuildDispTab() {
    tabDisp = new QWidget;
    auto* f = new QFormLayout(tabDisp);
    chkTwoScreenFlg = new QCheckBox(Q("正面と上方向の２画面表示をする"), tabDisp);
    f->addRow(chkTwoScreenFlg);
    // A drop-down list in spite of its prefix; the chosen position is stored as TwoScreenType.
    edtTwoScreenType = new QComboBox(tabDisp);
    for (const char* n : kTwoScreenTypeNames)
        edtTwoScreenType->addItem(Q(n));
    f->addRow(Q("表示タイプ"), edtTwoScreenType);
    edtChangeEyeHeight = new QLineEdit(tabDisp);
    f->addRow(Q("視点切り替え時の高さ"), edtChangeEyeHeight);
    PageCtl->addTab(tabDisp, Q("走行表示設定"));
}

void TTeskRD11Form::BuildSyncPanel() {
    pnlSync = new QGroupBox(Q("連動表示するデータ"), this);
    auto* f = new QFormLayout(pnlSync);
    chk2Screen = new QCheckBox(Q("他のVelmarと連動して走行"), pnlSync);
    edtSubForm = new QLineEdit(pnlSync);
    edtSubForm->setReadOnly(true);
    edtDivMode = new QLineEdit(pnlSync);
    edtDivMode->setReadOnly(true);
    btnSelectSubForm = new QPushButton(Q("選択"), pnlSync);
    btnSelectSubForm->setAutoDefault(false);
    f->addRow(chk2Screen);
    auto* r = new QHBoxLayout;
    r->addWidget(edtSubForm);
    r->addWidget(edtDivMode);
    r->addWidget(btnSelectSubForm);
    f->addRow(r);
    // Switching the link off also forgets the chosen partner and its division, so switching it on
    // again starts with an empty choice.
    connect(chk2Screen, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) {
            FSubFormName.clear();
            FDivIdx = 0;
            edtSubForm->clear();
            edtDivMode->clear();
        }
        edtSubForm->setEnabled(on);
        edtDivMode->setEnabled(on);
        btnSelectSubForm->setEnabled(on);
    });
    connect(btnSelectSubForm, &QPushButton::clicked, this, [this] { SelectSubFormClick(); });
}

// Fits the dialog to the scene: road mode or the preview mode with its own captions. The transfer
// tab's visibility must be set before SetDriveIC, which falls back to the single-route tab when
// that tab is hidden.
void TTeskRD11Form::InitForm(bool ADriveIC, bool ARoadMode) {
    PageCtl->setTabVisible(PageCtl->indexOf(tabIC), FHost.GrantIC);
    grpPers->setVisible(FHost.GrantPers);
    FRoadMode = ARoadMode;
    SetDriveIC(ADriveIC);
    cbxArea->setVisible(ARoadMode);
    cbxFuku->setVisible(ARoadMode);
    chkDriveAll->setVisible(ARoadMode);
    // The hidden state of this box is read later as well: GetData stores NoStopInterfere as true
    // while the box is hidden, which is the case in road mode.
    chkStopInterfere->setVisible(!ARoadMode);
    // The casts give the list one element type; line edits and buttons side by side would not let
    // the compiler deduce it.
    for (QWidget* w : {static_cast<QWidget*>(edtSightOffset), static_cast<QWidget*>(edtSightWidth),
                       static_cast<QWidget*>(edtSightHeight), static_cast<QWidget*>(btnGetSightDistance),
                       static_cast<QWidget*>(btnGetSightDistanceFormSpeed)})
        w->setVisible(ARoadMode);
    btnAddRvinPause->setVisible(!FRoutes.RvinNames().empty());
    const int mk = PageCtl->indexOf(tabMarker), si = PageCtl->indexOf(tabSimple);
    if (ARoadMode) {
        pnlSync->setVisible(true);
        PageCtl->setTabText(mk, Q("制動停止視距確認"));
        PageCtl->setTabText(si, Q("単路走行"));
        setWindowTitle(Q("走行設定"));
        lblRoute->setText(Q("走行線形"));
        chkRevRun->setText(Q("逆方向に走行"));
    } else {
        pnlSync->setVisible(false);
        PageCtl->setTabVisible(PageCtl->indexOf(tabDisp), false);
        chkFs->setVisible(false);
        PageCtl->setTabText(mk, Q("建築限界表示設定"));
        PageCtl->setTabText(si, Q("確認設定"));
        setWindowTitle(Q("動画プレビュー"));
        lblRoute->setText(Q("確認線形"));
        chkRevRun->setText(Q("逆方向から確認"));
    }
}

// Rebuilds the route list and shows the route with scene index Idx. Idx is not a list position: if
// scene route 7 stands third in the list, row 2 is selected. A negative or unknown index selects
// row 0, and an empty list gives -1, for which DispData just clears the area and lane lists.
void TTeskRD11Form::UpDateList(std::int32_t Idx) {
    // Blocked because the row changes would call RouteClicked, whose GetData would write the
    // controls to the old bkIdx, and after a rebuild that position may belong to another route.
    lstRoute->blockSignals(true);
    lstRoute->clear();
    for (std::int32_t i = 0; i < FRoutes.Count(); ++i)
        lstRoute->addItem(Q(FRoutes.Name(i)));
    std::int32_t pos = FRoutes.Count() > 0 ? 0 : -1;
    if (Idx >= 0) {
        const std::int32_t p = ListPosOfScene(FRoutes, Idx);
        if (p >= 0)
            pos = p;
    }
    lstRoute->setCurrentRow(pos);
    lstRoute->blockSignals(false);
    DispData(pos);
}

// The controls still hold the route at bkIdx, so they are stored before DispData moves bkIdx to
// the new row.
void TTeskRD11Form::RouteClicked(int Row) {
    if (Row == bkIdx)
        return;
    GetData(bkIdx);
    DispData(Row);
}

// bkIdx is -1 when nothing is shown, and the list may have shrunk since it was set; the click
// handlers ask here before they touch a route's data.
bool TTeskRD11Form::ValidRoute() const {
    return bkIdx >= 0 && bkIdx < FRoutes.Count();
}

// Returns the scene index of the selected row, the counterpart of the Idx taken by UpDateList, not
// the list position held in bkIdx.
std::int32_t TTeskRD11Form::SelectIndex() const {
    return SceneOfListPos(FRoutes, lstRoute->currentRow());
}

bool TTeskRD11Form::DriveIC() const {
    return PageCtl->currentWidget() == tabIC;
}

// A request for the transfer tab is ignored while that tab is hidden, and the single-route tab is
// shown in its place.
void TTeskRD11Form::SetDriveIC(bool v) {
    if (v && PageCtl->isTabVisible(PageCtl->indexOf(tabIC)))
        PageCtl->setCurrentWidget(tabIC);
    else
        PageCtl->setCurrentWidget(tabSimple);
}

bool TTeskRD11Form::Drive2Screen() const {
    return chk2Screen->isChecked();
}

// Clears the link to another window. The fields are reset here directly because setChecked(false)
// sends no signal when the box is already unchecked, and the toggled handler would then not run.
// The panel's visibility depends on FRoadMode, and InitForm sets it from the mode alone, so this
// belongs after InitForm.
void TTeskRD11Form::InitSubForm() {
    FSubFormName.clear();
    FDivIdx = 0;
    chk2Screen->setChecked(false);
    edtSubForm->clear();
    edtDivMode->clear();
    edtSubForm->setEnabled(false);
    edtDivMode->setEnabled(false);
    btnSelectSubForm->setEnabled(false);
    btnSaveMovie->setVisible(!FViewerMode);
    pnlSync->setVisible(!FViewerMode && FRoadMode);
}

// Refills the lanes for the current area and direction, so both controls must be set before the
// call. Signals are blocked because a half-filled list would otherwise store its index through
// GetData.
void TTeskRD11Form::FillLanes() {
    cbxFuku->blockSignals(true);
    cbxFuku->clear();
    const int area = cbxArea->currentIndex();
    if (ValidRoute() && area >= 0) {
        for (const auto& n : FRoutes.LaneNames(bkIdx, area))
            cbxFuku->addItem(Q(n));
        const int run = FRoutes.RunIdx(bkIdx, area, chkRevRun->isChecked());
        // A stored lane outside the list is pulled to the nearest one: with 3 lanes, 5 becomes 2
        // and -1 becomes 0. An empty list selects nothing.
        cbxFuku->setCurrentIndex(cbxFuku->count() == 0 ? -1 : std::clamp(run, 0, cbxFuku->count() - 1));
    }
    cbxFuku->blockSignals(false);
}

// Loads the route at list position Idx into the controls without storing the one shown before;
// callers that need it kept run GetData first. A position out of range leaves bkIdx at -1.
void TTeskRD11Form::DispData(std::int32_t Idx) {
    FDisplaying = true;
    // Resets the flag on each way out, the early return below and exceptions included; a flag left
    // set would make GetData ignore later edits.
    struct TDone {
        bool& f;
        ~TDone() { f = false; }
    } done{FDisplaying};
    bkIdx = (Idx >= 0 && Idx < FRoutes.Count()) ? Idx : -1;
    cbxArea->clear();
    cbxFuku->clear();
    if (bkIdx < 0)
        return;
    const TDriveInfo& D = FRoutes.DriveInfo(bkIdx);
    // Single-route tab.
    const auto areas = FRoutes.AreaNames(bkIdx);
    for (std::size_t i = 0; i < areas.size(); ++i)
        cbxArea->addItem(Q("区間" + std::to_string(i + 1) + " " + areas[i]));
    // The stored area may lie beyond the present list, so it is held to the valid positions.
    // Together with the direction below it has to be set before FillLanes, which reads both.
    cbxArea->setCurrentIndex(areas.empty() ? -1
                                           : std::clamp(D.AreaIdx, 0, static_cast<int>(areas.size()) - 1));
    chkRevRun->setChecked(D.RevFlg);
    FillLanes();
    Set(edtKmh, D.Kmh, 0);
    chkDriveAll->setChecked(D.DriveAll);
    chkFs->setChecked(D.SpFlg);
    Set(edtRunZ, D.EyeHeight, 3);
    Set(edtOffsetHorz, D.OffsetHorz, 3);
    SetAngle(edtEyeAngleShift, D.EyeAngleH);
    SetAngle(edtEyeAngleShiftV, D.EyeAngleV);
    Set(StaEdit1, D.RSSta, 6);
    Set(StaEdit2, D.RESta, 6);
    // The box says "stop" while the stored flag says "do not stop", hence the negation here and in
    // GetData.
    chkStopInterfere->setChecked(!D.NoStopInterfere);
    // Marker tab.
    cbxLengthType->setCurrentIndex(D.LengthType == 1 ? 1 : 0);
    chkSightFlg->setChecked(D.SightFlg);
    Set(edtSightDistance, D.SightDistance, 2);
    Set(edtSightOffset, D.SightOffset, 2);
    Set(edtSightWidth, D.SightWidth, 2);
    Set(edtSightHeight, D.SightHeight, 2);
    chkEyeAxis->setChecked(D.EyeAxis);
    chkVS1->setChecked(D.EyeAxisVS);
    chkCrestStop->setChecked(D.CrestStop);
    // Display tab.
    chkTwoScreenFlg->setChecked(D.TwoScreenFlg);
    edtTwoScreenType->setCurrentIndex(std::clamp(D.TwoScreenType, 0, 3));
    Set(edtChangeEyeHeight, D.ChangeEyeHeight, 3);
    // The transfer tab repeats three values of the single-route tab. Setting ChkfsIC may fire
    // ICEditExit, which returns at once because FDisplaying is set.
    Set(edtOffsetHorz_IC, D.OffsetHorz, 3);
    Set(edtRunZ_IC, D.EyeHeight, 3);
    ChkfsIC->setChecked(D.SpFlg);
    DispDataRmp(bkIdx);
    DispDataPause(bkIdx);
}

// Makes a new chain model for the route. The old one is dropped first, so a route without data or
// without a transfer list ends with FIcGrid empty, and FillGridIC then shows a single blank row.
// The list of all routes is passed as a function and so is fetched when the model asks for it.
void TTeskRD11Form::DispDataRmp(std::int32_t Idx) {
    FIcGrid.reset();
    TRDRouteData* route = Idx >= 0 && Idx < FRoutes.Count() ? FRoutes.RouteData(Idx) : nullptr;
    if (route && route->DriveIcList()) {
        FIcGrid =
            std::make_unique<TDriveIcGrid>(*route->DriveIcList(), [this] { return FRoutes.AllRoutes(); });
        FIcGrid->EnsureStarted(*route);
        FIcGrid->MakeGridIcInfo();
    }
    FillGridIC();
}

// Writes the model into the grid from scratch. At least one row stays below the title, even
// without a chain, and its cells are then empty and not editable.
void TTeskRD11Form::FillGridIC() {
    const int rows = FIcGrid ? FIcGrid->RowCount() : 0;
    GridIC->SetRowCount(1 + std::max(rows, 1));
    for (int r = 0; r < std::max(rows, 1); ++r)
        for (int c = 0; c < icColCount; ++c) {
            GridIC->SetCells(c, r + 1, FIcGrid ? FIcGrid->CellText(c, r) : std::string());
            const bool edit = FIcGrid && FIcGrid->CellEditable(c, r);
            uint16_t type = 0;
            if (edit)
                type = ckInput | ckString; // values are checked when the cell is left
            GridIC->SetCellType(c, r + 1, type);
            GridIC->SetCtrlType(c, r + 1, ctNone);
        }
    // The segment number over all rows of its segment.
    GridIC->ClearMergeRect();
    // Joins neighbouring rows with the same IcIdx in the number column. With IcIdx 0, 0, 0, 1 the
    // first pass runs from r = 0 to e = 3 and merges grid rows 1 to 3; the last row stands alone
    // and gets no merge.
    for (int r = 0; r < rows;) {
        int e = r + 1;
        while (e < rows && FIcGrid->Rows()[static_cast<std::size_t>(e)].IcIdx ==
                               FIcGrid->Rows()[static_cast<std::size_t>(r)].IcIdx)
            ++e;
        if (e - r > 1)
            GridIC->AddMergeRect(icColNo, r + 1, icColNo, e);
        r = e;
    }
    AdjustColWidth_GridIC();
    // Comes after the fill loop, which has set every cell to ctNone and so removed the drop-downs
    // of the current row.
    UpdateCombobox_GridIC(GridIC->Row() - 1);
}

// Starts from the standard widths on each call, so a column can shrink again when its long texts
// are gone but does not fall below its standard width. The choices of all rows are measured, not
// just those of the current row, so the width does not jump when another row is clicked.
void TTeskRD11Form::AdjustColWidth_GridIC() {
    // Names, area names and lanes widened to their longest text or choice.
    const QFontMetrics fm = GridIC->fontMetrics();
    for (int32_t c : {static_cast<int32_t>(icColName), static_cast<int32_t>(icColArea),
                      static_cast<int32_t>(icColLane)}) {
        int w = kIcGridWidths[c];
        std::vector<std::string> texts;
        if (c == icColName)
            texts.push_back(kIcNoTransfer);
        if (FIcGrid)
            for (int r = 0; r < FIcGrid->RowCount(); ++r) {
                texts.push_back(FIcGrid->CellText(c, r));
                for (const auto& t : FIcGrid->CellChoices(c, r))
                    texts.push_back(t);
            }
        for (const auto& t : texts)
            w = std::max(w, fm.horizontalAdvance(Q(t)) + 24); // room for the drop-down button
        GridIC->SetColWidths(c, w);
    }
}

// ARow is a chain row. A drop-down column has a single list of choices in the grid, so just one
// row can offer them at a time; the other rows are set to ctNone, or they would show the choices
// of the wrong row.
void TTeskRD11Form::UpdateCombobox_GridIC(std::int32_t ARow) {
    if (!FIcGrid || ARow < 0 || ARow >= FIcGrid->RowCount())
        return;
    // One list of choices per drop-down column, those of the current row.
    const int32_t cols[4] = {icColName, icColDir, icColLane, icColMethod};
    for (int k = 0; k < 4; ++k) {
        const auto items = FIcGrid->CellChoices(cols[k], ARow);
        GridIC->ValueList().OtherValues().SetOtherValue(k, items);
        // The control type names the list by its slot: the lane column is k = 2 and gets ctOther1
        // + 2, the slot filled just above. A row without choices gets no button.
        for (int r = 0; r < FIcGrid->RowCount(); ++r)
            GridIC->SetCtrlType(cols[k], r + 1, r == ARow && !items.empty() ? ctOther1 + k : ctNone);
    }
}

// A refused choice changes nothing. A lane choice reloads the whole route, so that the lane on the
// single-route tab is read again too; DispData refills the grid on its way. Other choices need the
// grid alone.
void TTeskRD11Form::GridICComboSelected(std::int32_t ACol, std::int32_t ARow, std::int32_t Index) {
    if (!FIcGrid || !FIcGrid->Choose(ACol, ARow, Index))
        return;
    if (ACol == icColLane && ValidRoute())
        DispData(bkIdx);
    else
        FillGridIC();
    MakeDriveData();
}

// Passes a typed speed, length or station to the model when its cell is left. Other columns are
// changed through the drop-downs and are ignored here.
void TTeskRD11Form::GridICCheckCellEvent(std::int32_t ACol, std::int32_t ARow) {
    if (!FIcGrid || ARow < 0 || ARow >= FIcGrid->RowCount())
        return;
    if (ACol == icColKmh || ACol == icColLen || ACol == icColSta || ACol == icColEnd) {
        const bool changed = FIcGrid->Edit(ACol, ARow, GridIC->GetCells(ACol, ARow + 1));
        // The cell shows what was kept (also after a refused entry).
        GridIC->SetCells(ACol, ARow + 1, FIcGrid->CellText(ACol, ARow));
        // The single-route tab shows the speed of the same route. Without this refresh the next
        // GetData would read the old figure from edtKmh and undo the entry made in the grid.
        if (changed && ACol == icColKmh && ValidRoute() &&
            FRoutes.RouteData(bkIdx) == FIcGrid->RouteOfRow(ARow))
            Set(edtKmh, FRoutes.DriveInfo(bkIdx).Kmh, 0);
        // An entry at one end may have moved the other as well, so both stations are shown again
        // from the model.
        if (changed && (ACol == icColSta || ACol == icColEnd)) {
            GridIC->SetCells(icColSta, ARow + 1, FIcGrid->CellText(icColSta, ARow));
            GridIC->SetCells(icColEnd, ARow + 1, FIcGrid->CellText(icColEnd, ARow));
        }
        if (changed)
            MakeDriveData();
    }
}

// Stores the shared values typed on the transfer tab. Since GetData takes them from the
// single-route tab, DispData must copy them there at once, or the next GetData would write the old
// ones back. Leaving a field unchanged stops before the reload.
void TTeskRD11Form::ICEditExit() {
    if (FDisplaying || !ValidRoute())
        return;
    TDriveInfo& D = FRoutes.DriveInfo(bkIdx);
    const double off = Num(edtOffsetHorz_IC, D.OffsetHorz), z = Num(edtRunZ_IC, D.EyeHeight);
    const bool fs = ChkfsIC->isChecked();
    if (off == D.OffsetHorz && z == D.EyeHeight && fs == D.SpFlg)
        return;
    D.OffsetHorz = off;
    D.EyeHeight = z;
    D.SpFlg = fs;
    DispData(bkIdx);
}

// Fills the pause grid from the stored list, or shows the "no pauses" text when the list is empty.
// Edits still in the grid are overwritten, so callers store them first where they matter.
void TTeskRD11Form::DispDataPause(std::int32_t Idx) {
    btnAddRvinPause->setVisible(!FRoutes.RvinNames().empty());
    if (Idx < 0 || Idx >= FRoutes.Count())
        return;
    const auto& L = FRoutes.DriveInfo(Idx).PauseInfoList;
    GridPause->setVisible(!L.empty());
    lblNoPause->setVisible(L.empty());
    GridPause->SetRowCount(kPauseTitleRows + std::max<int>(1, static_cast<int>(L.size())));
    for (std::size_t i = 0; i < L.size(); ++i) {
        const auto& p = L[i];
        const int r = kPauseTitleRows + static_cast<int>(i);
        const bool rvin = !p.RvinName.empty();
        GridPause->SetCells(0, r, p.Name);
        GridPause->SetCells(1, r, kYesNo[p.EnableFlg ? 1 : 0]);
        GridPause->SetCells(2, r, Fixed(p.Time, 3));
        GridPause->SetCells(3, r, Fixed(p.Offset, 3));
        GridPause->SetCells(4, r, kPauseModeNames[std::clamp(p.Mode, 0, 2)]);
        GridPause->SetCells(5, r, Fixed(p.SwingAngleL, 3));
        GridPause->SetCells(6, r, Fixed(p.SwingAngleR, 3));
        GridPause->SetCells(7, r, rvin ? p.RvinName : "");
        GridPause->SetCells(8, r, rvin ? kStopPositionNames[std::clamp(p.RouteIdx, 0, 2)] : "");
        // Columns 7 and 8 accept input just for entries with a RvinName; for the others they stay
        // blank and locked.
        for (int c = 0; c < 9; ++c)
            GridPause->SetCellType(c, r, (c < 7 || rvin) ? ckInput : 0);
    }
}

// Reads the grid into D, the working copy of GetData, row i + 2 into entry i. Cells that cannot be
// read keep the value of the entry, and times and swing angles are clamped.
void TTeskRD11Form::ReadPauseGrid(TDriveInfo& D) const {
    for (std::size_t i = 0; i < D.PauseInfoList.size(); ++i) {
        auto& p = D.PauseInfoList[i];
        const int r = kPauseTitleRows + static_cast<int>(i);
        // The list can be longer than the grid if entries were added since the last fill; those
        // without a row keep their values.
        if (r >= GridPause->RowCount())
            break;
        p.Name = GridPause->GetCells(0, r);
        p.EnableFlg = IndexIn(kYesNo, 2, GridPause->GetCells(1, r), p.EnableFlg ? 1 : 0) == 1;
        p.Time = ClampPauseTime(Num(GridPause->GetCells(2, r), p.Time));
        p.Offset = Num(GridPause->GetCells(3, r), p.Offset);
        p.Mode = IndexIn(kPauseModeNames, 3, GridPause->GetCells(4, r), p.Mode);
        p.SwingAngleL = ClampSwingAngle(Num(GridPause->GetCells(5, r), p.SwingAngleL));
        p.SwingAngleR = ClampSwingAngle(Num(GridPause->GetCells(6, r), p.SwingAngleR));
        // An empty RvinName marks an ordinary pause, so a cleared cell is ignored: storing it
        // would turn the entry into one without a name and a stop position.
        if (!p.RvinName.empty()) {
            const std::string n = GridPause->GetCells(7, r);
            if (!n.empty())
                p.RvinName = n;
            p.RouteIdx = IndexIn(kStopPositionNames, 3, GridPause->GetCells(8, r), p.RouteIdx);
        }
    }
}

// Stores the controls in the route at Idx. It works on a copy that is clamped before it replaces
// the stored record, so values outside the limits do not appear there. Calls made while controls
// are being filled, or with no route, do nothing.
void TTeskRD11Form::GetData(std::int32_t Idx) {
    if (FDisplaying || Idx < 0 || Idx >= FRoutes.Count())
        return;
    TDriveInfo& Target = FRoutes.DriveInfo(Idx);
    TDriveInfo D = Target;
    D.Kmh = ClampKmh(Num(edtKmh, D.Kmh));
    D.RouteIdx = FRoutes.SceneIndex(Idx);
    // With no area selected the index is -1; the stored area is then kept.
    if (cbxArea->currentIndex() >= 0)
        D.AreaIdx = cbxArea->currentIndex();
    D.RevFlg = chkRevRun->isChecked();
    D.RSSta = Num(StaEdit1, D.RSSta);
    D.RESta = Num(StaEdit2, D.RESta);
    D.EyeHeight = Num(edtRunZ, D.EyeHeight);
    D.EyeAngleH = Angle(edtEyeAngleShift, D.EyeAngleH);
    D.EyeAngleV = Angle(edtEyeAngleShiftV, D.EyeAngleV);
    D.SightFlg = chkSightFlg->isChecked();
    D.SightDistance = Num(edtSightDistance, D.SightDistance);
    D.SightOffset = Num(edtSightOffset, D.SightOffset);
    D.SightWidth = Num(edtSightWidth, D.SightWidth);
    D.SightHeight = Num(edtSightHeight, D.SightHeight);
    D.DriveAll = chkDriveAll->isChecked();
    D.OffsetHorz = Num(edtOffsetHorz, D.OffsetHorz);
    D.LengthType = cbxLengthType->currentIndex() == 1 ? 1 : 0;
    D.EyeAxis = chkEyeAxis->isChecked();
    D.EyeAxisVS = chkVS1->isChecked();
    D.CrestStop = chkCrestStop->isChecked();
    // Hidden (hosted road mode): never stop at interferences.
    D.NoStopInterfere = chkStopInterfere->isHidden() ? true : !chkStopInterfere->isChecked();
    D.SpFlg = chkFs->isChecked();
    D.TwoScreenFlg = chkTwoScreenFlg->isChecked();
    D.TwoScreenType = edtTwoScreenType->currentIndex();
    D.ChangeEyeHeight = Num(edtChangeEyeHeight, D.ChangeEyeHeight);
    D.RevRoute = false;
    ReadPauseGrid(D);
    ClampDriveInfo(D);
    Target = std::move(D);
    // The lane is not part of TDriveInfo; the route store keeps it by route, area and direction.
    // This is what FillLanes reads back through RunIdx.
    if (cbxArea->currentIndex() >= 0 && cbxFuku->currentIndex() >= 0)
        FRoutes.SetRunIdx(Idx, cbxArea->currentIndex(), Target.RevFlg, cbxFuku->currentIndex());
    // Show what was kept.
    FDisplaying = true;
    Set(edtKmh, Target.Kmh, 0);
    Set(edtSightOffset, Target.SightOffset, 2);
    Set(edtSightWidth, Target.SightWidth, 2);
    Set(edtSightHeight, Target.SightHeight, 2);
    Set(edtSightDistance, Target.SightDistance, 2);
    SetAngle(edtEyeAngleShift, Target.EyeAngleH);
    SetAngle(edtEyeAngleShiftV, Target.EyeAngleV);
    FDisplaying = false;
    MakeDriveData();
}

// Rebuilds the preview path from the stored settings, so edits must have gone through GetData
// first. The order is detach, free, build, attach. With the plan view closed no path is built, and
// the view gets a null pointer, as it does when the settings give no path.
void TTeskRD11Form::MakeDriveData() {
    // The plan view keeps no pointer to a path that goes.
    HorzForm->View.SetDriveData(nullptr);
    FDriveData.reset();
    if (HorzForm->isVisible() && ValidRoute() && FHost.MakeDrivePath) {
        try {
            FDriveData = FHost.MakeDrivePath(bkIdx, DriveIC());
        } catch (const std::exception&) {
            FDriveData.reset(); // no preview for settings that give no path
        }
    }
    HorzForm->View.SetDriveData(FDriveData.get());
    HorzForm->UpdateDriveData();
    DrawDriveData();
}

// Marks the selected segment and pause in the plan view and redraws it without building a new
// path. The segment is the IcIdx of the row, so the three rows of one segment give the same mark;
// -1 stands for no selection and is used for both outside the transfer tab.
void TTeskRD11Form::DrawDriveData() {
    std::int32_t run = -1, pause = -1;
    if (DriveIC()) {
        const int r = GridIC->Row() - 1;
        if (FIcGrid && r >= 0 && r < FIcGrid->RowCount())
            run = FIcGrid->Rows()[static_cast<std::size_t>(r)].IcIdx;
        pause = GridPause->isVisible() ? GridPause->Row() - kPauseTitleRows : -1;
    }
    HorzForm->View.ActiveRouteIdx = run;
    HorzForm->View.ActivePauseIdx = pause;
    HorzForm->DrawRoute();
}

// The buttons as well as Esc end here, so the plan view is hidden and the window placement saved
// however the dialog closes.
void TTeskRD11Form::done(int r) {
    HorzForm->hide();
    SavePlacement(this);
    QDialog::done(r);
}

void TTeskRD11Form::DriveStartClick() {
    if (!ValidRoute())
        return;
    GetData(bkIdx);
    // CheckPauseClick also closes with Accepted but leaves a pause index behind; -1 tells the
    // caller that this is an ordinary drive.
    FDrivePauseIdx = -1;
    done(QDialog::Accepted);
}

void TTeskRD11Form::SaveMovieClick() {
    if (!ValidRoute())
        return;
    // The settings are stored before the file is asked for, so they are kept even when the user
    // cancels the file dialog. The dialog itself then stays open.
    GetData(bkIdx);
    if (!FHost.SaveMovieDlg)
        return;
    const auto name = FHost.SaveMovieDlg();
    if (!name)
        return;
    FSaveFileName = *name;
    // Differs from Accepted (1) and Rejected (0), so the caller can tell recording from driving
    // and closing.
    done(6); // yes: record the drive
}

void TTeskRD11Form::CloseClick() {
    if (!ValidRoute())
        return;
    // Closing keeps the edits: Rejected means that no drive is started, not that the settings are
    // discarded.
    GetData(bkIdx);
    done(QDialog::Rejected);
}

// Puts the distance for the route's design speed into the edit. It is not stored until the next
// GetData.
void TTeskRD11Form::GetSightDistanceClick() {
    if (!ValidRoute())
        return;
    Set(edtSightDistance, SightDistanceFromDesignCode(FRoutes.DesignSpeedCode(bkIdx)), 2);
}

void TTeskRD11Form::GetSightDistanceFromSpeedClick() {
    // Uses the speed as typed, stored or not, brought into the permitted range; an unreadable
    // speed counts as 1 km/h before the clamp.
    Set(edtSightDistance, SightDistanceFromSpeed(ClampKmh(Num(edtKmh, 1))), 2);
}

void TTeskRD11Form::SelectSubFormClick() {
    if (!FHost.SelectSubForm)
        return;
    std::string name;
    std::int32_t div = 0;
    // When the host reports a cancelled choice, the former partner and division stay as they were.
    if (!FHost.SelectSubForm(name, div))
        return;
    FSubFormName = name;
    FDivIdx = div;
    edtSubForm->setText(Q(name));
    edtDivMode->setText(Q(DivisionName(div)));
}

void TTeskRD11Form::PauseDeleteClick() {
    if (!ValidRoute())
        return;
    auto& L = FRoutes.DriveInfo(bkIdx).PauseInfoList;
    const int i = GridPause->Row() - kPauseTitleRows;
    if (i < 0 || i >= static_cast<int>(L.size()))
        return;
    // Stores the grid while its rows still match the list. After the erase the later entries move
    // up by one, and a grid read then would put values into the wrong entries. L stays valid
    // because GetData replaces the contents of the record, not the record itself.
    GetData(bkIdx);
    L.erase(L.begin() + i);
    DispDataPause(bkIdx);
}

// Closes the dialog to drive to the selected pause. The index is kept in FDrivePauseIdx for the
// caller and is set back to -1 when no pause is selected or the host does not confirm that it lies
// in the range.
void TTeskRD11Form::CheckPauseClick() {
    FDrivePauseIdx = GridPause->Row() - kPauseTitleRows;
    if (ValidRoute() && FDrivePauseIdx >= 0 &&
        FDrivePauseIdx < static_cast<int>(FRoutes.DriveInfo(bkIdx).PauseInfoList.size())) {
        // The range check refers to the stored settings, so stations or pause offsets just typed
        // have to be written first.
        GetData(bkIdx);
        if (FHost.PauseInRange && FHost.PauseInRange(bkIdx, FDrivePauseIdx)) {
            done(QDialog::Accepted);
            return;
        }
    }
    ShowError(kPauseNotInRange, "");
    FDrivePauseIdx = -1;
}

// The help page follows the current tab; 4100 serves the single-route tab, the one left after the
// three tests.
int TTeskRD11Form::HelpTopic() const {
    QWidget* w = PageCtl->currentWidget();
    if (w == tabIC)
        return 4011;
    if (w == tabDisp)
        return 4800;
    if (w == tabMarker)
        return 4150;
    return 4100;
}

} // namespace kel
