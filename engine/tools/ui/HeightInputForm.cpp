/*
 * Lets the user enter elevations in three ways: one height for everything, a height per vertex of
 * a reference polyline, or heights at chosen distances along it. The host reaches the form through
 * the link from LinkHIn00Form: it sets the object type, hands over the polyline and picked
 * heights, and reads the results; button presses and row changes go back through callbacks.
 * UpdateMode picks the mode and SetMode carries it out. The grid cells are the store for vertex
 * heights, while chosen distances live in FList10. FFilling and FPlacing mark changes that code
 * makes to cells and to the window size.
 */
#include "engine/tools/ui/HeightInputForm.h"

#include "engine/controls/FormPosition.h"
#include "engine/controls/ui/ControlState.h"
#include "engine/controls/ui/KelEdit.h"
#include "engine/editwin/DwaTool.h"
#include "engine/editwin/EditSettings.h"
#include "engine/tools/ui/ToolFormLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace kel {

namespace {

constexpr const char* kClassName = "TLuHIN00Form";
constexpr const char* kSection = "TeskLu";

// Heights are read back from the cell text, so this format also sets their precision: 12.34567 put
// into a cell is read back as 12.346.
QString HeightText(double v) {
    return QString::number(v, 'f', 3);
}

// Set once the per-vertex placement was written in this process.
bool gVertexPlacementSaved = false;

QPushButton* NewButton(QWidget* owner, const char* name, const char* caption, bool toggle) {
    auto* b = new QPushButton(QString::fromUtf8(caption), owner);
    b->setObjectName(QString::fromUtf8(name));
    b->setCheckable(toggle);
    return b;
}

QCheckBox* NewCheck(QWidget* owner, const char* name, const char* caption) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), owner);
    c->setObjectName(QString::fromUtf8(name));
    return c;
}

QTableWidget* NewGrid(QWidget* owner, const char* name, const QStringList& heads) {
    auto* g = new QTableWidget(1, 2, owner);
    g->setObjectName(QString::fromUtf8(name));
    g->setHorizontalHeaderLabels(heads);
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    return g;
}

} // namespace

TLuHIN00Form::TLuHIN00Form(QWidget* owner) : TLuToolForm(owner) {
    ++FPlacing;
    setObjectName(QStringLiteral("LuHIN00Form"));
    setWindowTitle(QStringLiteral("高さ入力"));
    cbxMode = new QComboBox(this);
    cbxMode->setObjectName(QStringLiteral("cbxMode"));
    cbxMode->addItems({QStringLiteral("同標高"), QStringLiteral("頂点単位"), QStringLiteral("任意位置")});
    sbnRef = NewButton(this, "sbnRef", "参照", true);
    btnApply = NewButton(this, "btnApply", "適用", false);
    chkMode = NewCheck(this, "chkMode", "頂点単位");
    chkMode->hide();
    nbkHIN = new QStackedWidget(this);
    nbkHIN->setObjectName(QStringLiteral("nbkHIN"));

    // The pages must be added in this order: 0, 1 and 2 are used as fixed indexes here, in SetMode
    // and in HValue.
    CreateHeightPage();
    CreateVertexPage();
    CreateFreePage();

    auto* top = new QHBoxLayout;
    top->addWidget(cbxMode);
    top->addWidget(sbnRef);
    top->addWidget(btnApply);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(nbkHIN);

    CreateGridMenu();

    // The three switches kept from run to run.
    chkInsMode->setChecked(ReadRegBool(kSection, "INSMODE", true));
    chkAutoScroll->setChecked(ReadRegBool(kSection, "AutoScroll", true));
    chkElevPlot->setChecked(ReadRegBool(kSection, "ELEVPLOTMODE", true));
    FList10.SetInsMode(chkInsMode->isChecked());

    FRefRec = TPolyLine{};
    // The one-height window is as small as its own page allows: the grid
    // pages do not count while it is measured.
    for (int32_t i : {1, 2})
        nbkHIN->widget(i)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    FixMinimumSize();
    for (int32_t i : {1, 2})
        nbkHIN->widget(i)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // SetMode works from these two sizes, so they are set before it runs. The point modes first
    // ask for twice the measured height.
    OrgSize = size();
    bkSize = QSize(OrgSize.width(), OrgSize.height() * 2);
    SetMode(zmSingle);

    // Connected last, so that setting the initial states above runs none of these handlers.
    ConnectControls();
    --FPlacing;
}

// The page "複数図形": one height for all figures.
void TLuHIN00Form::CreateHeightPage() {
    auto* single = new QWidget(nbkHIN);
    single->setObjectName(QStringLiteral("複数図形"));
    auto* sl = new QHBoxLayout(single);
    edtHeight = new TDblEdit(single);
    edtHeight->setObjectName(QStringLiteral("edtHeight"));
    edtHeight->EditStyle().SetSKeta(6);
    edtHeight->EditStyle().SetKeta(19);
    edtHeight->setText(QStringLiteral("0.000000"));
    sl->addWidget(new QLabel(QStringLiteral("標高"), single));
    sl->addWidget(edtHeight);
    nbkHIN->addWidget(single);
}

// The page "単図形": a height per vertex.
void TLuHIN00Form::CreateVertexPage() {
    auto* multi = new QWidget(nbkHIN);
    multi->setObjectName(QStringLiteral("単図形"));
    auto* ml = new QGridLayout(multi);
    GrdHeight = NewGrid(this, "GrdHeight", {QStringLiteral("No"), QStringLiteral("標高")});
    GrdHeight->setParent(multi);
    sbnCalc = NewButton(this, "sbnCalc", "計算", false);
    edtPitch = new TDblEdit(multi);
    edtPitch->setObjectName(QStringLiteral("edtPitch"));
    edtPitch->EditStyle().SetSKeta(5);
    edtPitch->EditStyle().SetKeta(19);
    edtPitch->setText(QStringLiteral("0.00000"));
    sbnPitch = NewButton(this, "sbnPitch", "ピッチ反映", false);
    chkAutoScroll = NewCheck(this, "chkAutoScroll", "自動ｽｸﾛｰﾙ");
    chkElevPlot = NewCheck(this, "chkElevPlot", "標高表示");
    ml->addWidget(GrdHeight, 0, 0, 1, 3);
    ml->addWidget(sbnCalc, 1, 0);
    ml->addWidget(edtPitch, 1, 1);
    ml->addWidget(sbnPitch, 1, 2);
    ml->addWidget(chkAutoScroll, 2, 0, 1, 3);
    ml->addWidget(chkElevPlot, 3, 0, 1, 3);
    nbkHIN->addWidget(multi);
}

// The page "単図形任意": heights at chosen distances.
void TLuHIN00Form::CreateFreePage() {
    auto* multi2 = new QWidget(nbkHIN);
    multi2->setObjectName(QStringLiteral("単図形任意"));
    auto* al = new QGridLayout(multi2);
    gridDataList = NewGrid(this, "gridDataList", {QStringLiteral("距離"), QStringLiteral("標高")});
    gridDataList->setParent(multi2);
    sbnAdd = NewButton(this, "sbnAdd", "追加", true);
    sbnAdd->setFixedWidth(41);
    sbnDelete = NewButton(this, "sbnDelete", "削除", false);
    sbnDelete->setFixedWidth(41);
    chkInsMode = NewCheck(this, "chkInsMode", "座標挿入");
    al->addWidget(gridDataList, 0, 0, 1, 3);
    al->addWidget(sbnAdd, 1, 0);
    al->addWidget(sbnDelete, 1, 1);
    al->addWidget(chkInsMode, 1, 2);
    nbkHIN->addWidget(multi2);
}

// The height grid's menu of check marks.
void TLuHIN00Form::CreateGridMenu() {
    GrdHeight_Popup = new QMenu(GrdHeight);
    // The position in this list is the command number that CheckRows switches on.
    const char* items[] = {"全てチェックを付ける(&L)",
                           "全てチェックを外す(&O)",
                           "標高0[m]にチェックを付ける(&Z)",
                           "標高0[m]のチェックを外す(&R)",
                           "標高9999/-9999[m]にチェックを付ける(&Z)",
                           "標高9999/-9999[m]のチェックを外す(&R)"};
    for (int32_t i = 0; i < 6; ++i)
        GrdHeight_Popup->addAction(QString::fromUtf8(items[i]), this, [this, i] { CheckRows(i); });
    GrdHeight->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GrdHeight, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { GrdHeight_Popup->popup(GrdHeight->viewport()->mapToGlobal(p)); });
}

// The handlers of the buttons, the switches, the mode and the grids.
void TLuHIN00Form::ConnectControls() {
    // The reference and add buttons exclude each other: pressing one releases the other and
    // reports that first. They listen to toggled, so toggle() from the keyboard counts too, while
    // SetRefDown and SetAddDown block the signal to stay silent.
    connect(sbnRef, &QPushButton::toggled, this, [this](bool down) {
        if (sbnAdd->isChecked()) {
            SetAddDown(false);
            if (OnAddClick)
                OnAddClick(false);
        }
        if (OnRefClick)
            OnRefClick(down);
    });
    connect(sbnAdd, &QPushButton::toggled, this, [this](bool down) {
        if (sbnRef->isChecked()) {
            SetRefDown(false);
            if (OnRefClick)
                OnRefClick(false);
        }
        // Heights typed into the cells go into FList10 before the host is told, so a list read in
        // OnAddClick is up to date.
        if (FMode == zmMulti2 && FList10.Count() > 0) {
            PullDataListHeights();
            btnApply->setEnabled(true);
        }
        if (OnAddClick)
            OnAddClick(down);
    });
    connect(btnApply, &QPushButton::clicked, this, [this] {
        SaveVertexPlacement();
        if (FMode == zmMulti2 && FList10.Count() > 0)
            PullDataListHeights();
        if (OnApply)
            OnApply();
    });
    connect(sbnDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(chkInsMode, &QCheckBox::clicked, this, [this](bool on) {
        FList10.SetInsMode(on);
        WriteRegBool(kSection, "INSMODE", on);
        RefreshDataList();
    });
    connect(chkAutoScroll, &QCheckBox::clicked, this, [this](bool on) {
        WriteRegBool(kSection, "AutoScroll", on);
        GridClick();
    });
    connect(chkElevPlot, &QCheckBox::clicked, this, [this](bool on) {
        WriteRegBool(kSection, "ELEVPLOTMODE", on);
        GridClick();
    });
    connect(cbxMode, &QComboBox::currentIndexChanged, this, [this] {
        // Must come before UpdateMode: the placement is saved only while FMode is still zmMulti.
        SaveVertexPlacement();
        UpdateMode();
        GridClick();
    });
    connect(sbnCalc, &QPushButton::clicked, this, [this] { CalcClick(); });
    connect(sbnPitch, &QPushButton::clicked, this, [this] { PitchClick(); });
    // Column 0 holds the check mark. With FFilling set, the change came from code that brings the
    // row up to date itself.
    connect(GrdHeight, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!FFilling && item->column() == 0)
            RowChecked(item->row());
    });
    connect(GrdHeight, &QTableWidget::currentCellChanged, this, [this] { GridClick(); });
    connect(gridDataList, &QTableWidget::currentCellChanged, this, [this] { GridClick(); });
    connect(gridDataList, &QTableWidget::cellDoubleClicked, this, [this] { RefreshDataList(); });
}

TLuHIN00Form::~TLuHIN00Form() {
    // Raised and never lowered, so no resize during teardown is saved. Position and mode are
    // stored only when Init was given a tool manager.
    ++FPlacing;
    if (FToolMgr) {
        TToolFormPlace place;
        place.ClassName = kClassName;
        place.Form = this;
        place.Left = x();
        place.Top = y();
        FToolMgr->WriteWindowPos(place);
        FToolMgr->Values().WriteComboBoxIndex(kClassName, "cbxMode", cbxMode->currentIndex());
    }
    FreePolyLine(FRefRec);
}

void TLuHIN00Form::keyPressEvent(QKeyEvent* e) {
    // Ctrl+R toggles the reference button from anywhere in the window.
    if (e->key() == Qt::Key_R && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        sbnRef->toggle();
        e->accept();
        return;
    }
    TLuToolForm::keyPressEvent(e);
}

void TLuHIN00Form::resizeEvent(QResizeEvent* e) {
    TLuToolForm::resizeEvent(e);
    // Skips resizes made by the form's own code. FPlacing is a counter because the calls nest:
    // Init raises it, and SetMode, called through UpdateMode, raises it again.
    if (FPlacing == 0)
        SaveVertexPlacement();
}

void TLuHIN00Form::SaveVertexPlacement() {
    if (FMode != zmMulti)
        return;
    SaveFormPosition(this);
    gVertexPlacementSaved = true;
}

// Returns false until a placement was saved in this process, even if the settings still hold one
// from an earlier run; SetMode then uses bkSize.
bool TLuHIN00Form::RestoreVertexPlacement() {
    if (!gVertexPlacementSaved)
        return false;
    {
        // A placement removed from the settings since is not restored (the
        // window would be centred instead).
        TFormStateSection section(FormClassName(this));
        if (!section.ValueExists(kFormPlacementNames.Width) ||
            !section.ValueExists(kFormPlacementNames.Height))
            return false;
    }
    LoadFormPosition(this);
    return true;
}

void TLuHIN00Form::Init(TBrelToolManager* AToolMgr) {
    FToolMgr = AToolMgr;
    ++FPlacing;
    UpdateMode();
    --FPlacing;
    if (!FToolMgr)
        return;
    TToolFormPlace place;
    place.ClassName = kClassName;
    place.Form = this;
    // Serves as a mark for no position: if ReadWindowPos leaves it in place, the window is not
    // moved.
    place.Left = -99999;
    FToolMgr->ReadWindowPos(place, wpRightTop);
    if (place.Left != -99999)
        move(place.Left, place.Top);
    // Takes effect at the next mode update.
    const QSignalBlocker block(cbxMode);
    cbxMode->setCurrentIndex(
        FToolMgr->Values().ReadComboBoxIndex(kClassName, "cbxMode", cbxMode->count(), 0));
}

void TLuHIN00Form::SetObjectType(TLuHInObjType t) {
    FObjectType = t;
    UpdateMode();
}

// For an object type other than ztMulti the mode is zmSingle, whatever cbxMode shows; its entry is
// kept and counts again once ztMulti returns. The distance list is dropped at a change of mode,
// but survives a call that changes nothing.
void TLuHIN00Form::UpdateMode() {
    const bool multi = FObjectType == ztMulti;
    cbxMode->setEnabled(multi);
    chkMode->setEnabled(multi);
    TLuHInMode want = zmSingle;
    if (multi)
        want = cbxMode->currentIndex() == 1 ? zmMulti : cbxMode->currentIndex() == 2 ? zmMulti2 : zmSingle;
    if (want != FMode) {
        DataListClear();
        SetMode(want);
    }
}

// FMode is changed before the callbacks run, so code called from them already meets the new mode.
// On a change of mode a pressed reference button is released and reported first; entering zmMulti
// then presses it again, and the host receives false followed by true.
void TLuHIN00Form::SetMode(TLuHInMode m) {
    // Leaving the vertex page for the single height keeps its size for the next point mode.
    if (FMode == zmMulti && m == zmSingle)
        bkSize = size();
    ++FPlacing;
    struct TPlaced {
        int32_t& n;
        ~TPlaced() { --n; }
    } placed{FPlacing};
    const bool changed = m != FMode;
    FMode = m;
    if (changed && sbnRef->isChecked()) {
        SetRefDown(false);
        if (OnRefClick)
            OnRefClick(false);
    }
    // The width stays that of the one-height window; the height is fixed
    // there, and at least three times (two for positions) that in the
    // point modes.
    const int w = OrgSize.width(), h = OrgSize.height();
    const int screenH = screen() ? screen()->availableGeometry().height() : QWIDGETSIZE_MAX;
    if (m == zmMulti || m == zmMulti2) {
        setMinimumSize(w, h * (m == zmMulti ? 3 : 2));
        // The maximum must not fall below the minimum: with a one-height window 100 high and a
        // screen 250 high, zmMulti gets 300 for both. Equal widths fix the width.
        setMaximumSize(w, std::max(screenH, h * 3));
    } else {
        setMinimumSize(OrgSize);
        setMaximumSize(OrgSize);
    }
    switch (m) {
    case zmMulti:
        nbkHIN->setCurrentIndex(1);
        // The limits set above also bound this resize. On first entry with a one-height window 100
        // high, bkSize asks for 200, the minimum of 300 wins, and bkSize is read back as 300.
        if (!RestoreVertexPlacement())
            resize(bkSize);
        bkSize = size();
        btnApply->setEnabled(true);
        SetRefDown(true);
        if (OnRefClick)
            OnRefClick(true);
        break;
    case zmMulti2:
        nbkHIN->setCurrentIndex(2);
        resize(bkSize);
        SetAddDown(true);
        if (OnAddClick)
            OnAddClick(true);
        btnApply->setEnabled(false);
        RefreshDataList();
        break;
    default:
        nbkHIN->setCurrentIndex(0);
        resize(OrgSize);
        btnApply->setEnabled(true);
        break;
    }
}

// The single height counts only on the first page; elsewhere the result is 0, and the heights come
// from HValues or List10.
double TLuHIN00Form::HValue() const {
    return nbkHIN->currentIndex() == 0 ? edtHeight->Value() : 0;
}

void TLuHIN00Form::SetHValue(double v) {
    if (nbkHIN->currentIndex() == 0)
        edtHeight->SetValue(v);
    else if (nbkHIN->currentIndex() == 1)
        edtHeight->SetValue(0);
}

double TLuHIN00Form::HValues(int32_t i) const {
    const QTableWidgetItem* it = GrdHeight->item(i, 1);
    return it ? it->text().toDouble() : 0;
}

void TLuHIN00Form::SetHValues(int32_t i, double v) {
    if (QTableWidgetItem* it = GrdHeight->item(i, 1))
        it->setText(HeightText(v));
}

bool TLuHIN00Form::Checked(int32_t i) const {
    const QTableWidgetItem* it = GrdHeight->item(i, 0);
    return it && it->checkState() == Qt::Checked;
}

void TLuHIN00Form::SetChecked(int32_t i, bool on) {
    if (QTableWidgetItem* it = GrdHeight->item(i, 0))
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// FFilling has to be set by the caller; otherwise setting the cells would raise itemChanged, and
// RowChecked would spread the mark to selected rows.
void TLuHIN00Form::FillRow(int32_t row, double z, bool checked) {
    auto* no = new QTableWidgetItem(QString::number(row + 1));
    no->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    no->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    GrdHeight->setItem(row, 0, no);
    GrdHeight->setItem(row, 1, new QTableWidgetItem(HeightText(z)));
    RowChecked(row);
}

// Brings a row in line with its check mark: a checked height is locked and shown in the window
// colour, an unchecked one can be edited. When the user changes row 3 while rows 2 to 5 are
// selected, 2, 4 and 5 follow; a row outside the selection changes alone. With FFilling already
// set on entry, only the given row is treated.
void TLuHIN00Form::RowChecked(int32_t row) {
    QTableWidgetItem* cell = GrdHeight->item(row, 1);
    if (!cell)
        return;
    const bool on = Checked(row);
    const bool wasFilling = FFilling;
    // SetChecked on another row raises itemChanged for column 0, which would lead back here. The
    // old value is restored at the end because callers may have set the flag themselves.
    FFilling = true;
    auto apply = [&](int32_t r) {
        QTableWidgetItem* c = GrdHeight->item(r, 1);
        if (!c)
            return;
        if (r != row)
            SetChecked(r, on);
        c->setFlags(on ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable)
                       : (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable));
        c->setBackground(on ? palette().window() : palette().base());
    };
    apply(row);
    // A selection of several rows that holds the clicked one follows it.
    if (!wasFilling) {
        const QList<QTableWidgetSelectionRange> ranges = GrdHeight->selectedRanges();
        bool inside = false;
        for (const auto& r : ranges)
            inside = inside || (row >= r.topRow() && row <= r.bottomRow());
        if (inside)
            for (const auto& r : ranges)
                for (int32_t i = r.topRow(); i <= r.bottomRow(); ++i)
                    if (i != row)
                        apply(i);
    }
    FFilling = wasFilling;
}

// Takes over a new reference line and replaces the heights and check marks entered so far.
// FLenList receives the running distance in plan, without dZ: points (0,0), (3,4) and (3,10) give
// 0, 5 and 11. An empty line leaves one row in a disabled grid.
void TLuHIN00Form::SetRefPoly(const std::vector<TPointX>& points) {
    FLenList.clear();
    FRefPoly = points;
    FreePolyLine(FRefRec);
    AllocPolyLine(FRefRec, int32_t(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        FRefRec.lpPoint[i] = points[i];
    FFilling = true;
    GrdHeight->setRowCount(std::max<int32_t>(HCount(), 1));
    GrdHeight->setEnabled(HCount() > 0);
    double sum = 0;
    for (int32_t i = 0; i < HCount(); ++i) {
        if (i > 0)
            sum += std::hypot(points[size_t(i)].dX - points[size_t(i - 1)].dX,
                              points[size_t(i)].dY - points[size_t(i - 1)].dY);
        FLenList.push_back(sum);
        FillRow(i, points[size_t(i)].dZ, false);
    }
    FFilling = false;
    if (HCount() > 0)
        edtHeight->SetValue(points[0].dZ);
    // The cursor returns to the first vertex only for a new figure. SetRefID raises the flag, so
    // it has to be called before SetRefPoly to act on this line.
    if (FNextPosInit) {
        GrdHeight->setCurrentCell(0, 1);
        FNextPosInit = false;
    }
    // The list is given the address of FRefRec, a member, so the record has to be filled by now;
    // points itself belongs to the caller.
    FList10.Init(&FRefRec);
    RefreshDataList();
}

void TLuHIN00Form::SetRefID(int32_t id) {
    if (id != FRefID)
        FNextPosInit = true;
    FRefID = id;
}

int32_t TLuHIN00Form::SelectIndex() const {
    if (FMode == zmMulti)
        return std::max(GrdHeight->currentRow(), 0);
    if (FMode == zmMulti2)
        return std::max(gridDataList->currentRow(), 0);
    return 0;
}

void TLuHIN00Form::SetSelectIndex(int32_t i) {
    if (FMode == zmMulti)
        GrdHeight->setCurrentCell(i, 1);
    else if (FMode == zmMulti2)
        gridDataList->setCurrentCell(i, 1);
}

void TLuHIN00Form::DataListClear() {
    FList10.Clear();
    RefreshDataList();
}

void TLuHIN00Form::AddLen(double len) {
    FList10.AddLen(len, 0);
    RefreshDataList();
    btnApply->setEnabled(true);
}

void TLuHIN00Form::AddPnt(int32_t no) {
    FList10.AddPnt(no, 0);
    RefreshDataList();
    btnApply->setEnabled(true);
}

// Rewrites the rows from FList10. A height typed by the user stays in its cell until
// PullDataListHeights takes it over, and this call replaces it with the list's value. An empty
// list shows one row of dashes, which the pull never reads because it stops at Count().
void TLuHIN00Form::RefreshDataList() {
    const int32_t n = FList10.Count();
    gridDataList->setEnabled(n > 1 || chkInsMode->isChecked());
    sbnDelete->setEnabled(n > 0);
    gridDataList->setRowCount(std::max(n, 1));
    if (n == 0) {
        gridDataList->setItem(0, 0, new QTableWidgetItem(QStringLiteral("-")));
        gridDataList->setItem(0, 1, new QTableWidgetItem(QStringLiteral("-")));
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        auto* len = new QTableWidgetItem(HeightText(FList10.Items(i)->dSta));
        len->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        gridDataList->setItem(i, 0, len);
        gridDataList->setItem(i, 1, new QTableWidgetItem(HeightText(FList10.Items(i)->dHeight)));
    }
}

void TLuHIN00Form::PullDataListHeights() {
    for (int32_t i = 0; i < FList10.Count(); ++i)
        if (const QTableWidgetItem* it = gridDataList->item(i, 1))
            FList10.SetHeights(i, it->text().toDouble());
}

void TLuHIN00Form::DeleteClick() {
    const int32_t row = gridDataList->currentRow();
    if (row >= 0 && row < FList10.Count())
        FList10.Delete(row);
    RefreshDataList();
    // RefreshDataList leaves the grid enabled in insert mode even with an empty list, so it is
    // switched off afterwards.
    if (FList10.Count() == 0) {
        gridDataList->setEnabled(false);
        sbnDelete->setEnabled(false);
        btnApply->setEnabled(false);
    }
    GridClick();
}

// Puts a picked height where the mode expects it. In zmMulti it goes to the current row and the
// cursor moves on to the next unchecked one: with row 1 checked, a pick in row 0 continues in row
// 2. If the current row is checked, the height is dropped and the cursor stays. In zmMulti2 only
// the cell changes; Apply or the add button carries it into FList10.
void TLuHIN00Form::SetRefHeight(double h) {
    if (FMode == zmSingle) {
        edtHeight->SetValue(h);
    } else if (FMode == zmMulti) {
        const int32_t row = GrdHeight->currentRow();
        if (row >= 0 && row < HCount() && !Checked(row)) {
            SetHValues(row, h);
            NextRow();
        }
        GrdHeight->setFocus();
    } else if (FMode == zmMulti2 && FList10.Count() > 0) {
        const int32_t row = std::max(gridDataList->currentRow(), 0);
        if (QTableWidgetItem* it = gridDataList->item(row, 1))
            it->setText(HeightText(h));
    }
}

void TLuHIN00Form::NextRow() {
    for (int32_t r = GrdHeight->currentRow() + 1; r < HCount(); ++r)
        if (!Checked(r)) {
            GrdHeight->setCurrentCell(r, 1);
            return;
        }
}

// Changes the button without raising toggled, so the host is not called back; SetMode calls
// OnRefClick itself where the host should know.
void TLuHIN00Form::SetRefDown(bool down) {
    const QSignalBlocker block(sbnRef);
    sbnRef->setChecked(down);
}

void TLuHIN00Form::SetAddDown(bool down) {
    const QSignalBlocker block(sbnAdd);
    sbnAdd->setChecked(down);
}

std::vector<double> TLuHIN00Form::Heights() const {
    std::vector<double> h;
    for (int32_t i = 0; i < HCount(); ++i)
        h.push_back(HValues(i));
    return h;
}

std::vector<bool> TLuHIN00Form::Checks() const {
    std::vector<bool> c;
    for (int32_t i = 0; i < HCount(); ++i)
        c.push_back(Checked(i));
    return c;
}

// Hands the heights, check marks and distances to THIN00_CalcHeight and writes the heights back,
// rounded to three decimals. The total adds the closing side: a square of side 10 has FLenList 0,
// 10, 20, 30 and a total of 40. Without points, back() and front() must not be called, so the
// total stays 0.
void TLuHIN00Form::CalcClick() {
    std::vector<double> h = Heights();
    const std::vector<bool> c = Checks();
    double total = 0;
    if (!FLenList.empty()) {
        const TPointX& a = FRefPoly.back();
        const TPointX& b = FRefPoly.front();
        total = FLenList.back() + std::hypot(a.dX - b.dX, a.dY - b.dY);
    }
    THIN00_CalcHeight calc(h, c, FLenList, total);
    calc.Execute(ShapeClose());
    for (int32_t i = 0; i < HCount(); ++i)
        SetHValues(i, h[size_t(i)]);
    GridClick();
}

// Applies the pitch from the current row to the last vertex, or within a selection of several
// rows. Separate ranges are joined: rows 1-2 and 6-7 give 1 to 7, including 3 to 5. With ten
// vertices and row 3 alone selected, it runs from 3 to 9.
void TLuHIN00Form::PitchClick() {
    std::vector<double> h = Heights();
    const std::vector<bool> c = Checks();
    int32_t top = GrdHeight->currentRow(), last = HCount() - 1;
    const QList<QTableWidgetSelectionRange> ranges = GrdHeight->selectedRanges();
    if (!ranges.isEmpty()) {
        top = ranges.front().topRow();
        int32_t bottom = ranges.front().bottomRow();
        for (const auto& r : ranges) {
            top = std::min(top, r.topRow());
            bottom = std::max(bottom, r.bottomRow());
        }
        if (bottom > top)
            last = bottom;
    }
    ApplyPitchRows(h, c, top, last, edtPitch->Value());
    for (int32_t i = 0; i < HCount(); ++i)
        SetHValues(i, h[size_t(i)]);
    GridClick();
}

// command is the position in the context menu. Even numbers set the mark and odd ones remove it: 0
// and 1 for all rows, 2 and 3 for heights of 0, 4 and 5 for 9999 or -9999. Rows that do not match
// keep their mark.
void TLuHIN00Form::CheckRows(int32_t command) {
    for (int32_t i = 0; i < HCount(); ++i) {
        const double h = HValues(i);
        const bool zero = std::abs(h) < 1e-8;
        bool target = true, on = true;
        switch (command) {
        case 0:
            break;
        case 1:
            on = false;
            break;
        case 2:
            target = zero;
            break;
        case 3:
            target = zero, on = false;
            break;
        case 4:
            target = std::abs(h - 9999) < 1e-8 || std::abs(h + 9999) < 1e-8;
            break;
        default:
            target = std::abs(h - 9999) < 1e-6 || std::abs(h + 9999) < 1e-6, on = false;
            break;
        }
        if (target && Checked(i) != on) {
            // The flag keeps SetChecked from reaching RowChecked through itemChanged, which would
            // carry the mark to selected rows that do not match. RowChecked is then called
            // directly for the lock and the colour.
            FFilling = true;
            SetChecked(i, on);
            RowChecked(i);
            FFilling = false;
        }
    }
}

void TLuHIN00Form::GridClick() {
    if (OnGridClick)
        OnGridClick();
}

namespace {

// Stands between the host's interface and the form. The calls test F and, without a form, do
// nothing or answer with a neutral value such as 0, false or zmSingle.
class THIn00Link : public TFormLink<TLuHIN00Form, IHIn00Form> {
public:
    explicit THIn00Link(TLuHIN00Form* f) : TFormLink(f) {
        // Inside the lambda OnGridClick is the link's own member, looked up at call time; the host
        // may therefore set or replace it after the link is made.
        f->OnGridClick = [this] {
            if (OnGridClick)
                OnGridClick();
        };
        f->OnRefClick = [this](bool d) {
            if (OnRefClick)
                OnRefClick(d);
        };
        f->OnAddClick = [this](bool d) {
            if (OnAddClick)
                OnAddClick(d);
        };
    }
    TLuHInMode Mode() override { return F ? F->Mode() : zmSingle; }
    bool IsVisible() override { return F && F->isVisible(); }
    void BringToFront() override {
        if (F)
            F->raise();
    }
    double HValue() override { return F ? F->HValue() : 0; }
    void SetHValue(double v) override {
        if (F)
            F->SetHValue(v);
    }
    int32_t HCount() override { return F ? F->HCount() : 0; }
    double HValues(int32_t i) override { return F ? F->HValues(i) : 0; }
    bool Checked(int32_t i) override { return F && F->Checked(i); }
    void SetRefPoly(const std::vector<TPointX>& p) override {
        if (F)
            F->SetRefPoly(p);
    }
    void SetRefID(int32_t id) override {
        if (F)
            F->SetRefID(id);
    }
    void SetShapeClose(bool on) override {
        if (F)
            F->SetShapeClose(on);
    }
    bool ShapeClose() override { return F && F->ShapeClose(); }
    void SetObjectType(TLuHInObjType t) override {
        if (F)
            F->SetObjectType(t);
    }
    TLuHInObjType ObjectType() override { return F ? F->ObjectType() : ztSingle; }
    int32_t SelectIndex() override { return F ? F->SelectIndex() : 0; }
    void SetSelectIndex(int32_t i) override {
        if (F)
            F->SetSelectIndex(i);
    }
    bool AutoScroll() override { return F && F->chkAutoScroll->isChecked(); }
    bool ElevPlot() override { return F && F->chkElevPlot->isChecked(); }
    void DataListClear() override {
        if (F)
            F->DataListClear();
    }
    void AddLen(double len) override {
        if (F)
            F->AddLen(len);
    }
    void AddPnt(int32_t no) override {
        if (F)
            F->AddPnt(no);
    }
    const THIN10List& List10() override { return F ? F->List10() : FEmpty; }
    void SetRefHeight(double h) override {
        if (F)
            F->SetRefHeight(h);
    }
    void SetRefDown(bool d) override {
        if (F)
            F->SetRefDown(d);
    }
    void SetAddDown(bool d) override {
        if (F)
            F->SetAddDown(d);
    }
    // Works through the combo box handler and UpdateMode, so the vertex mode is reached only while
    // the object type is ztMulti.
    void SwitchToMulti() override {
        if (F)
            F->cbxMode->setCurrentIndex(1);
    }

private:
    // List10 returns a reference, so a list that lives as long as the link is needed for the case
    // without a form.
    THIN10List FEmpty;
};

} // namespace

std::unique_ptr<IHIn00Form> LinkHIn00Form(TLuHIN00Form* form) {
    return std::make_unique<THIn00Link>(form);
}

void RegisterHeightInputForm() {
    auto& make = HIn00FormFactory();
    if (!make)
        make = [](void* owner, TBrelToolManager* mgr) -> std::unique_ptr<IHIn00Form> {
            QWidget* w = ToolOwnerWidget(owner);
            if (!w)
                return nullptr;
            auto* f = new TLuHIN00Form(w);
            // Init runs before the link is attached, so a mode change it causes is not reported to
            // the host.
            f->Init(mgr);
            return LinkHIn00Form(f);
        };
}

} // namespace kel
