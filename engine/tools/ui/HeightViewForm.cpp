#include "engine/tools/ui/HeightViewForm.h"

#include "engine/drawing/PageRecords.h"
#include "engine/editwin/EditCommands.h"
#include "engine/tools/HeightLuxChunks.h"
#include "engine/tools/ui/CutLineSetupForm.h"
#include "engine/tools/ui/HeightDrawSetup.h"
#include "engine/tools/ui/HeightSettingsForms.h"
#include "engine/tools/ui/PolyViewForm.h"
#include "platform/sys/Codec.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

QPushButton* Button(QWidget* p, const char* name, const QString& text) {
    auto* b = new QPushButton(text, p);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

TLuMstFile* MasterOf(IBrelInterface* mIF) {
    TLuxFile* lux = mIF ? mIF->GetLux() : nullptr;
    return lux ? LuxHVMst(*lux) : nullptr;
}

// The marker beside the line grid: a black filled ellipse at the current
// row.
class TRowMarker : public QWidget {
public:
    TRowMarker(QTableWidget* grid, QWidget* parent) : QWidget(parent), FGrid(grid) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const int row = FGrid->currentRow();
        if (row < 0)
            return;
        const QRect cell = FGrid->visualRect(FGrid->model()->index(row, 0));
        if (!cell.isValid())
            return;
        const int top = FGrid->viewport()->mapTo(parentWidget(), cell.topLeft()).y() - y();
        const int h = cell.height(), w = width() / 4 * 3;
        QPainter p(this);
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        p.drawEllipse(QRect(QPoint(w / 4 - 1, top + h / 4), QPoint(w - 2, top + 3 * (h / 4))));
    }

private:
    QTableWidget* FGrid;
};

} // namespace

TSectionPreviewServices& SectionPreviewServices() {
    static TSectionPreviewServices s;
    return s;
}

std::string SectionOutFileName(const std::string& folder, const std::string& drawingFile,
                               const std::string& caption) {
    std::string base = drawingFile.substr(drawingFile.find_last_of("/\\") + 1);
    if (const auto dot = base.rfind('.'); dot != std::string::npos && dot > 0)
        base.erase(dot);
    std::string head = caption.substr(0, caption.find(" - "));
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir + "DATA/" + base + "_" + head;
}

TLuHViewForm::TLuHViewForm(QWidget* owner, TLuHViewEditor& editor, IBrelInterface* mIF)
    : QWidget(owner, Qt::Tool), FEditor(editor), FmIF(mIF) {
    setWindowTitle(QString::fromUtf8(kHViewCaption));
    PageControl1 = new QTabWidget(this);
    auto* page0 = new QWidget;
    auto* page1 = new QWidget;
    auto* page2 = new QWidget;
    PageControl1->addTab(page0, QStringLiteral("切断線入力"));
    PageControl1->addTab(page1, QStringLiteral("直線入力"));
    PageControl1->addTab(page2, QStringLiteral("座標リスト"));

    CreateCutLinePage(page0);
    CreateLinePage(page1);
    CreateListPage(page2);
    page2->installEventFilter(this);
    GridPolylist->installEventFilter(this);
    gridPointList->installEventFilter(this);
    CreatePopupMenu();
    auto* top = new QVBoxLayout(this);
    top->addWidget(PageControl1);

    Error = [this](const QString& m) { QMessageBox::critical(this, windowTitle(), m); };
    OpenPreview = [this](const std::vector<TDovFileList>& pages) {
        if (const auto& open = SectionPreviewServices().Open)
            FPreview = open(this, FmIF, pages);
        else if (const auto& pagesWindow = EditDialogServices().OpenPagesWindow)
            pagesWindow(FmIF, pages, 0);
    };

    ConnectPages();
    ConnectCutLineInput();
    ConnectLineInput();
    ConnectResults();
    ReadLuLines();
}

// The cut-line page: the lines and their points, the edit buttons, the
// mouse modes, the data and filter choices.
void TLuHViewForm::CreateCutLinePage(QWidget* page0) {
    GridPolylist = new QTableWidget(0, 2, page0);
    GridPolylist->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("コメント")});
    GridPolylist->verticalHeader()->hide();
    gridPointList = new QTableWidget(0, 3, page0);
    gridPointList->setHorizontalHeaderLabels({QString(), QStringLiteral("X座標"), QStringLiteral("Y座標")});
    gridPointList->verticalHeader()->hide();
    edtPolyCount = new QSpinBox(page0);
    edtPolyCount->setRange(0, 999999);
    edtPointCount = new QSpinBox(page0);
    edtPointCount->setRange(0, 9999999);
    btnAdd_Poly = Button(page0, "btnAdd_Poly", QStringLiteral("線追加"));
    btnDelete_Poly = Button(page0, "btnDelete_Poly", QStringLiteral("線削除"));
    btnInsert_Poly = Button(page0, "btnInsert_Poly", QStringLiteral("線挿入"));
    btnExchangeU_Poly = Button(page0, "btnExchangeU_Poly", QStringLiteral("↑"));
    btnExchangeD_Poly = Button(page0, "btnExchangeD_Poly", QStringLiteral("↓"));
    btnAdd_Pnt = Button(page0, "btnAdd_Pnt", QStringLiteral("座標追加"));
    btnDelete_Pnt = Button(page0, "btnDelete_Pnt", QStringLiteral("座標削除"));
    btnInsert_Pnt = Button(page0, "btnInsert_Pnt", QStringLiteral("座標挿入"));
    btnExchageU_Pnt = Button(page0, "btnExchageU_Pnt", QStringLiteral("↑"));
    btnExchagneD_Pnt = Button(page0, "btnExchagneD_Pnt", QStringLiteral("↓"));
    sbnMode_Add = Button(page0, "sbnMode_Add", QStringLiteral("追加"));
    sbnMode_Edit = Button(page0, "sbnMode_Edit", QStringLiteral("編集"));
    sbnMode_Delete = Button(page0, "sbnMode_Delete", QStringLiteral("削除"));
    sbnMode_Add->setToolTip(QStringLiteral("座標追加モード(マウス操作)"));
    sbnMode_Edit->setToolTip(QStringLiteral("座標編集モード(マウス操作)"));
    sbnMode_Delete->setToolTip(QStringLiteral("座標削除モード(マウス操作)"));
    for (QPushButton* b : {sbnMode_Add, sbnMode_Edit, sbnMode_Delete})
        b->setCheckable(true);
    sbnCopyPoly = Button(page0, "sbnCopyPoly", QStringLiteral("切断線の平行複写"));
    sbnLineSetup = Button(page0, "sbnLineSetup", QStringLiteral("線種設定"));
    sbnLineSetup->setToolTip(QStringLiteral("線種設定"));
    cbxInputMode = new QComboBox(page0);
    cbxInputMode->addItems({QStringLiteral("追加"), QStringLiteral("挿入"), QStringLiteral("置換"),
                            QStringLiteral("置換+改行")});
    auto* grpJO = new QGroupBox(QStringLiteral("地盤高確認に使用する図形データ"), page0);
    rbAll = new QRadioButton(QStringLiteral("全データ"), grpJO);
    rbVect = new QRadioButton(QStringLiteral("元図データのみ"), grpJO);
    rbTin = new QRadioButton(QStringLiteral("面データのみ"), grpJO);
    auto* jo = new QVBoxLayout(grpJO);
    for (QRadioButton* r : {rbAll, rbVect, rbTin})
        jo->addWidget(r);
    auto* grpFilter = new QGroupBox(QStringLiteral("計算結果のフィルタリング"), page0);
    rbNoFilter = new QRadioButton(QStringLiteral("しない"), grpFilter);
    rbVertexOnly = new QRadioButton(QStringLiteral("頂点位置のみ表示"), grpFilter);
    auto* fl = new QVBoxLayout(grpFilter);
    fl->addWidget(rbNoFilter);
    fl->addWidget(rbVertexOnly);
    auto* g0 = new QGridLayout(page0);
    g0->addWidget(new QLabel(QStringLiteral("線数"), page0), 0, 0);
    g0->addWidget(edtPolyCount, 0, 1);
    PaintBox = new TRowMarker(GridPolylist, page0);
    PaintBox->setObjectName("PaintBox");
    PaintBox->setFixedWidth(16);
    auto* gridRow = new QHBoxLayout;
    gridRow->setSpacing(0);
    gridRow->addWidget(PaintBox);
    gridRow->addWidget(GridPolylist, 1);
    g0->addLayout(gridRow, 1, 0, 1, 6);
    int c = 0;
    for (QPushButton* b : {btnAdd_Poly, btnDelete_Poly, btnInsert_Poly, btnExchangeU_Poly, btnExchangeD_Poly})
        g0->addWidget(b, 2, c++);
    g0->addWidget(new QLabel(QStringLiteral("座標数"), page0), 3, 0);
    g0->addWidget(edtPointCount, 3, 1);
    g0->addWidget(gridPointList, 4, 0, 1, 6);
    c = 0;
    for (QPushButton* b : {btnAdd_Pnt, btnDelete_Pnt, btnInsert_Pnt, btnExchageU_Pnt, btnExchagneD_Pnt})
        g0->addWidget(b, 5, c++);
    c = 0;
    for (QPushButton* b : {sbnMode_Add, sbnMode_Edit, sbnMode_Delete, sbnCopyPoly, sbnLineSetup})
        g0->addWidget(b, 6, c++);
    g0->addWidget(new QLabel(QStringLiteral("マウス入力の動作"), page0), 7, 0);
    g0->addWidget(cbxInputMode, 7, 1);
    g0->addWidget(grpJO, 8, 0, 1, 3);
    g0->addWidget(grpFilter, 8, 3, 1, 3);
}

// The straight-line page: the lines by their ends.
void TLuHViewForm::CreateLinePage(QWidget* page1) {
    GridLineList = new QTableWidget(0, 6, page1);
    GridLineList->setObjectName("GridLineList");
    GridLineList->setHorizontalHeaderLabels({QString(), QStringLiteral("コメント"),
                                             QStringLiteral("始点 X座標"), QStringLiteral("始点 Y座標"),
                                             QStringLiteral("終点 X座標"), QStringLiteral("終点 Y座標")});
    GridLineList->verticalHeader()->hide();
    edtLineCount = new QSpinBox(page1);
    edtLineCount->setObjectName("edtLineCount");
    edtLineCount->setRange(0, 9999);
    cbxInputMode2 = new QComboBox(page1);
    cbxInputMode2->setObjectName("cbxInputMode2");
    cbxInputMode2->addItems({QStringLiteral("追加"), QStringLiteral("挿入"), QStringLiteral("置換"),
                             QStringLiteral("置換+改行")});
    auto* g1 = new QGridLayout(page1);
    g1->addWidget(new QLabel(QStringLiteral("登録数"), page1), 0, 0);
    g1->addWidget(edtLineCount, 0, 1);
    g1->addWidget(GridLineList, 1, 0, 1, 4);
    g1->addWidget(new QLabel(QStringLiteral("マウス入力の動作"), page1), 2, 0);
    g1->addWidget(cbxInputMode2, 2, 1);
}

// The coordinate-list page: the results of a line and the drawing buttons.
void TLuHViewForm::CreateListPage(QWidget* page2) {
    lstLineList = new QListWidget(page2);
    GridAnsList = new QTableWidget(0, 5, page2);
    GridAnsList->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("距離"),
                                            QStringLiteral("X座標"), QStringLiteral("Y座標"),
                                            QStringLiteral("標高")});
    GridAnsList->verticalHeader()->hide();
    LblPntCount = new QLabel(page2);
    cbxViewLayer = new QComboBox(page2);
    cbxViewLayer->addItems({QStringLiteral("現況"), QStringLiteral("用地")});
    sbnDrawAll = Button(page2, "sbnDrawAll", QStringLiteral("全データ作図"));
    sbnDraw = Button(page2, "sbnDraw", QStringLiteral("現データ作図"));
    sbnSetupDrawInfo = Button(page2, "sbnSetupDrawInfo", QStringLiteral("作図条件設定"));
    auto* g2 = new QGridLayout(page2);
    g2->addWidget(new QLabel(QStringLiteral("表示座標リスト"), page2), 0, 0);
    g2->addWidget(lstLineList, 1, 0, 1, 3);
    g2->addWidget(new QLabel(QStringLiteral("表示切り替え"), page2), 2, 0);
    g2->addWidget(cbxViewLayer, 2, 1);
    g2->addWidget(LblPntCount, 2, 2);
    g2->addWidget(GridAnsList, 3, 0, 1, 3);
    g2->addWidget(sbnDrawAll, 4, 0);
    g2->addWidget(sbnDraw, 4, 1);
    g2->addWidget(sbnSetupDrawInfo, 4, 2);
    // Hidden until three Shift double clicks on the check box's place; the
    // layout keeps that place.
    chkPlotPolygon = new QCheckBox(QStringLiteral("閉領域を表示"), page2);
    chkPlotPolygon->setObjectName("chkPlotPolygon");
    SpeedButton1 = Button(page2, "SpeedButton1", QStringLiteral("閉領域一覧"));
    for (QWidget* w : {static_cast<QWidget*>(chkPlotPolygon), static_cast<QWidget*>(SpeedButton1)}) {
        QSizePolicy sp = w->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        w->setSizePolicy(sp);
        w->hide();
    }
    g2->addWidget(chkPlotPolygon, 5, 0);
    g2->addWidget(SpeedButton1, 5, 1);
}

// The grids' cut, copy and paste menu.
void TLuHViewForm::CreatePopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    itmCut = PopupMenu1->addAction(QStringLiteral("切り取り(&T)"));
    itmCut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    itmCopy = PopupMenu1->addAction(QStringLiteral("コピー(&C)"));
    itmCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    itmPaste = PopupMenu1->addAction(QStringLiteral("貼り付け(&P)"));
    itmPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // The keys themselves are the grids' (see eventFilter): the menu only
    // shows them.
    for (QAction* a : {itmCut, itmCopy, itmPaste})
        a->setShortcutContext(Qt::WidgetShortcut);
    for (QTableWidget* g : {GridPolylist, gridPointList}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& at) {
            FPopupGrid = g;
            PopupMenu1->popup(g->viewport()->mapToGlobal(at));
        });
    }
    // A cut from the menu reaches the line at its next write-back; a paste
    // is written back at once.
    connect(itmCopy, &QAction::triggered, this, [this] {
        if (FPopupGrid)
            GridCopy(FPopupGrid);
    });
    connect(itmCut, &QAction::triggered, this, [this] {
        if (FPopupGrid)
            GridCutPaste(FPopupGrid, false, false);
    });
    connect(itmPaste, &QAction::triggered, this, [this] {
        if (!FPopupGrid)
            return;
        GridCutPaste(FPopupGrid, true);
        if (FmIF)
            FmIF->WorkRedraw();
    });
}

void TLuHViewForm::ConnectPages() {
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        if (FFilling)
            return;
        if (!SetPage(i)) {
            const QSignalBlocker b(PageControl1);
            PageControl1->setCurrentIndex(FPage);
        }
    });
}

void TLuHViewForm::ConnectCutLineInput() {
    connect(GridPolylist, &QTableWidget::currentCellChanged, PaintBox, qOverload<>(&QWidget::update));
    connect(GridPolylist->verticalScrollBar(), &QScrollBar::valueChanged, PaintBox,
            qOverload<>(&QWidget::update));
    connect(GridPolylist, &QTableWidget::currentCellChanged, this, [this](int r, int, int, int) {
        if (FFilling || r < 0)
            return;
        WriteCurLine();
        FEditor.CurLine = r;
        FEditor.CurPoint = 0;
        ShowPoints();
    });
    connect(gridPointList, &QTableWidget::currentCellChanged, this, [this](int r, int, int, int) {
        if (!FFilling && r >= 0)
            FEditor.CurPoint = r;
    });
    connect(gridPointList, &QTableWidget::cellChanged, this, [this](int, int) {
        if (!FFilling)
            WriteCurLine();
    });
    connect(GridPolylist, &QTableWidget::cellChanged, this, [this](int, int) {
        if (!FFilling)
            WriteCurLine();
    });
    connect(btnAdd_Poly, &QPushButton::clicked, this, [this] { Changed(FEditor.AddLine()); });
    connect(btnDelete_Poly, &QPushButton::clicked, this, [this] { Changed(FEditor.DeleteLine()); });
    connect(btnInsert_Poly, &QPushButton::clicked, this, [this] { Changed(FEditor.InsertLine()); });
    connect(btnExchangeU_Poly, &QPushButton::clicked, this, [this] { Changed(FEditor.MoveLine(-1)); });
    connect(btnExchangeD_Poly, &QPushButton::clicked, this, [this] { Changed(FEditor.MoveLine(+1)); });
    connect(btnAdd_Pnt, &QPushButton::clicked, this, [this] { Changed(FEditor.AddPoint()); });
    connect(btnDelete_Pnt, &QPushButton::clicked, this, [this] { Changed(FEditor.DeletePoint()); });
    connect(btnInsert_Pnt, &QPushButton::clicked, this, [this] { Changed(FEditor.InsertPoint()); });
    connect(btnExchageU_Pnt, &QPushButton::clicked, this, [this] { Changed(FEditor.MovePoint(-1)); });
    connect(btnExchagneD_Pnt, &QPushButton::clicked, this, [this] { Changed(FEditor.MovePoint(+1)); });
    connect(edtPolyCount, &QSpinBox::editingFinished, this,
            [this] { Changed(FEditor.SetLineCount(edtPolyCount->value())); });
    connect(edtPointCount, &QSpinBox::editingFinished, this,
            [this] { Changed(FEditor.SetPointCount(edtPointCount->value())); });
    auto mode = [this](QPushButton* b, int m) {
        connect(b, &QPushButton::clicked, this, [this, b, m] {
            FEditor.SetEditMode(b->isChecked() ? m : hvmNone);
            for (QPushButton* o : {sbnMode_Add, sbnMode_Edit, sbnMode_Delete})
                if (o != b)
                    o->setChecked(false);
            if (FmIF)
                FmIF->WorkRedraw();
        });
    };
    mode(sbnMode_Add, hvmAdd);
    mode(sbnMode_Edit, hvmEdit);
    mode(sbnMode_Delete, hvmDelete);
    connect(cbxInputMode, &QComboBox::currentIndexChanged, this,
            [this](int i) { FEditor.InputMode = THViewInput(std::max(0, i)); });
    for (QRadioButton* r : {rbAll, rbVect, rbTin, rbNoFilter, rbVertexOnly})
        connect(r, &QRadioButton::clicked, this, [this] {
            const int data = rbVect->isChecked() ? 1 : rbTin->isChecked() ? 2 : 0;
            const uint8_t m = CalcModesOf(data, rbVertexOnly->isChecked() ? 1 : 0);
            FEditor.Lines().SetJO_CalcModes(m);
            SetCalcModes(m);
            if (FmIF)
                FmIF->SetModified(true);
        });
    connect(sbnLineSetup, &QPushButton::clicked, this, [this] {
        WriteCurLine();
        // One undo item for the whole dialog (its commit rebuilds the plan's
        // cut lines); each apply shows its settings on the plan at once.
        FEditor.EditDrawInfos([this] {
            ShowLuHLSetup(
                this, FEditor.Lines(),
                [this](QObject*, const TLuLineList& lines) {
                    if (FEditor.CopyDrawInfo(lines) && FmIF) {
                        FmIF->MakeHViewDov(false);
                        FmIF->AllRedraw();
                    }
                },
                Error);
        });
        ReadLuLines();
    });
    connect(sbnCopyPoly, &QPushButton::clicked, this, [this] {
        WriteCurLine();
        Changed(RunCopyPolyDialog(this, FEditor.Lines(), FEditor.CurLine + 1, edtPolyCount->maximum(),
                                  FEditor.Recorded()));
    });
}

void TLuHViewForm::ConnectLineInput() {
    connect(GridLineList, &QTableWidget::cellChanged, this, [this](int r, int) {
        if (!FFilling)
            WriteLineRow(r);
    });
    connect(GridLineList, &QTableWidget::currentCellChanged, this, [this](int r, int, int, int) {
        if (!FFilling && r >= 0 && r < FEditor.Lines().Count())
            FEditor.CurLine = r;
    });
    connect(edtLineCount, &QSpinBox::editingFinished, this, [this] {
        const bool changed = FEditor.SetLineCount(edtLineCount->value());
        ReadLuLines();
        if (changed && FmIF)
            FmIF->AllRedraw();
    });
    connect(cbxInputMode2, &QComboBox::currentIndexChanged, this, [this](int i) {
        FEditor.LineInputMode = THViewInput(std::max(0, i));
        FEditor.DropLineStart();
        if (FmIF)
            FmIF->WorkRedraw();
    });
}

void TLuHViewForm::ConnectResults() {
    connect(lstLineList, &QListWidget::currentRowChanged, this, [this](int i) {
        if (!FFilling && i >= 0)
            ShowAnsList(i - 1);
    });
    connect(cbxViewLayer, &QComboBox::currentIndexChanged, this,
            [this](int) { ShowAnsList(lstLineList->currentRow() - 1); });
    connect(sbnDraw, &QPushButton::clicked, this, [this] {
        const int i = lstLineList->currentRow() - 1;
        if (i >= 0)
            DrawSections(i, i);
    });
    connect(sbnDrawAll, &QPushButton::clicked, this,
            [this] { DrawSections(0, FEditor.Lines().Count() - 1); });
    connect(sbnSetupDrawInfo, &QPushButton::clicked, this, [this] {
        if (TLuMstFile* m = MasterOf(FmIF); m && ShowLuHDrawSetup(this, *m, true) && FmIF)
            FmIF->SetModified(true);
    });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        const int i = lstLineList->currentRow() - 1;
        if (i < 0 || i >= FEditor.Lines().Count() || FEditor.Lines().GetItems(i).PolyNN() == 0)
            return;
        TPolyViewForm view(this);
        view.View(&FEditor.Lines().GetItems(i));
        if (ShowPolyView)
            ShowPolyView(view);
        else
            view.exec();
    });
}

// The selected blocks, else the current cell.
static QList<QTableWidgetSelectionRange> BlocksOf(QTableWidget* g) {
    QList<QTableWidgetSelectionRange> ranges = g->selectedRanges();
    if (ranges.isEmpty() && g->currentRow() >= 0 && g->currentColumn() >= 0)
        ranges << QTableWidgetSelectionRange(g->currentRow(), g->currentColumn(), g->currentRow(),
                                             g->currentColumn());
    return ranges;
}

// The selection's bounding block as tab-separated rows.
void TLuHViewForm::GridCopy(QTableWidget* g) {
    const QList<QTableWidgetSelectionRange> ranges = BlocksOf(g);
    if (ranges.isEmpty())
        return;
    int top = g->rowCount(), left = g->columnCount(), bottom = -1, right = -1;
    for (const QTableWidgetSelectionRange& r : ranges) {
        top = std::min(top, r.topRow());
        left = std::min(left, r.leftColumn());
        bottom = std::max(bottom, r.bottomRow());
        right = std::max(right, r.rightColumn());
    }
    QStringList rows;
    for (int r = top; r <= bottom; ++r) {
        QStringList cells;
        for (int c = left; c <= right; ++c)
            cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
        rows << cells.join('\t');
    }
    QApplication::clipboard()->setText(rows.join('\n'));
}

// Cut empties the editable selected cells; paste fills editable cells from
// the current one on, as far as the grid reaches. The point grid is written
// back to its line once afterwards.
void TLuHViewForm::GridCutPaste(QTableWidget* g, bool paste, bool writeBack) {
    bool changed = false;
    FFilling = true;
    auto put = [&](int r, int c, const QString& text) {
        QTableWidgetItem* it = g->item(r, c);
        if (!it || !(it->flags() & Qt::ItemIsEditable) || it->text() == text)
            return;
        it->setText(text);
        changed = true;
    };
    if (paste) {
        const int r0 = std::max(g->currentRow(), 0), c0 = std::max(g->currentColumn(), 0);
        QString text = QApplication::clipboard()->text();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (text.endsWith('\n'))
            text.chop(1);
        const QStringList rows = text.split('\n');
        for (int i = 0; i < rows.size() && r0 + i < g->rowCount(); ++i) {
            const QStringList cells = rows[i].split('\t');
            for (int j = 0; j < cells.size() && c0 + j < g->columnCount(); ++j)
                put(r0 + i, c0 + j, cells[j].trimmed());
        }
    } else {
        GridCopy(g);
        for (const QTableWidgetSelectionRange& r : BlocksOf(g))
            for (int row = r.topRow(); row <= r.bottomRow(); ++row)
                for (int c = r.leftColumn(); c <= r.rightColumn(); ++c)
                    put(row, c, QString());
    }
    FFilling = false;
    if (changed && writeBack && g == gridPointList)
        WriteCurLine();
}

bool TLuHViewForm::eventFilter(QObject* o, QEvent* e) {
    if ((o == GridPolylist || o == gridPointList) &&
        (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)) {
        auto* k = static_cast<QKeyEvent*>(e);
        auto* g = static_cast<QTableWidget*>(o);
        const bool copy = k->matches(QKeySequence::Copy), cut = k->matches(QKeySequence::Cut),
                   paste = k->matches(QKeySequence::Paste);
        if (copy || cut || paste) { // a cell editor has the keys itself
            if (e->type() == QEvent::KeyPress) {
                if (copy)
                    GridCopy(g);
                else
                    GridCutPaste(g, paste);
            }
            e->accept();
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonDblClick && o == PageControl1->widget(2)) {
        const auto* m = static_cast<QMouseEvent*>(e);
        if ((m->modifiers() & Qt::ShiftModifier) &&
            chkPlotPolygon->geometry().contains(m->position().toPoint()) && ++FHiddenClicks >= 3) {
            chkPlotPolygon->show();
            SpeedButton1->show();
        }
    }
    return QWidget::eventFilter(o, e);
}

namespace {
constexpr const char* kSizeId = "TLuHViewForm";
}

void TLuHViewForm::SetToolManager(TBrelToolManager* mgr) {
    FToolMgr = mgr;
    // The straight-line page only without a tool manager.
    if (mgr && FPage == 1) {
        FPage = 0;
        FEditor.DropLineStart();
        const QSignalBlocker b(PageControl1);
        PageControl1->setCurrentIndex(0);
    }
    {
        const QSignalBlocker b(PageControl1);
        PageControl1->setTabVisible(1, mgr == nullptr);
    }
    if (!mgr)
        return;
    TToolFormPlace place;
    place.ClassName = kSizeId;
    place.Form = this;
    place.Left = -99999;
    mgr->ReadWindowSize(place);
    if (place.Left == -99999)
        return;
    FRestoring = true;
    move(place.Left, place.Top);
    resize(std::max(place.ClientWidth, minimumWidth()), std::max(place.ClientHeight, minimumHeight()));
    FRestoring = false;
}

void TLuHViewForm::StoreWindowSize() {
    if (!FToolMgr || FRestoring)
        return;
    TToolFormPlace place;
    place.ClassName = kSizeId;
    place.Form = this;
    place.Left = x();
    place.Top = y();
    place.ClientWidth = width();
    place.ClientHeight = height();
    FToolMgr->WriteWindowSize(place);
}

void TLuHViewForm::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    StoreWindowSize();
}

void TLuHViewForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    StoreWindowSize();
}

TLuHViewForm::~TLuHViewForm() {
    ClosePreview();
}

void TLuHViewForm::ClosePreview() {
    if (FPreview && SectionPreviewServices().Destroy)
        SectionPreviewServices().Destroy(FPreview);
    FPreview = 0;
}

void TLuHViewForm::closeEvent(QCloseEvent* e) {
    if (FPage == 0)
        WriteCurLine();
    e->ignore();
    if (OnClose)
        OnClose();
}

int TLuHViewForm::TabIndex() const {
    return FPage;
}

void TLuHViewForm::SetCalcModes(uint8_t modes) {
    int data, filter;
    bool on;
    CalcModeChoices(modes, data, filter, on);
    const QSignalBlocker b1(rbAll), b2(rbVect), b3(rbTin), b4(rbNoFilter), b5(rbVertexOnly);
    (data == 0 ? rbAll : data == 1 ? rbVect : rbTin)->setChecked(true);
    rbVertexOnly->setEnabled(on);
    (filter == 1 ? rbVertexOnly : rbNoFilter)->setChecked(true);
}

void TLuHViewForm::Changed(bool changed) {
    ReadLuLines();
    if (changed && FmIF)
        FmIF->AllRedraw();
}

void TLuHViewForm::ReadLuLines() {
    FFilling = true;
    TLuLineList& lines = FEditor.Lines();
    SetCalcModes(lines.JO_CalcModes());
    edtPolyCount->setValue(lines.Count());
    GridPolylist->setEnabled(lines.Count() > 0);
    GridPolylist->setRowCount(std::max(lines.Count(), 1));
    if (lines.Count() == 0) {
        GridPolylist->setItem(0, 0, new QTableWidgetItem(QString()));
        GridPolylist->setItem(0, 1, new QTableWidgetItem(QStringLiteral("-")));
    }
    for (int i = 0; i < lines.Count(); ++i) {
        auto* name = new QTableWidgetItem(QStringLiteral("L%1").arg(i + 1));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        GridPolylist->setItem(i, 0, name);
        GridPolylist->setItem(
            i, 1, new QTableWidgetItem(QString::fromStdString(FromAnsi(lines.GetItems(i).Comment))));
    }
    // Lines already there (the window opened again on them): the first is
    // current, its points shown.
    if (lines.Count() > 0 && FEditor.CurLine < 0) {
        FEditor.CurLine = 0;
        FEditor.CurPoint = 0;
    }
    if (lines.Count() > 0)
        GridPolylist->setCurrentCell(std::max(0, FEditor.CurLine), 1);
    FFilling = false;
    ShowPoints();
    ReadLineGrid();
}

namespace {

QString Coord(double v) {
    return QString::number(v, 'f', 3);
}

// A typed coordinate; a cell still showing the stored value (3 decimals)
// keeps the stored value.
bool CellValue(const QTableWidgetItem* it, double stored, bool hasStored, double& v) {
    const QString text = it ? it->text().trimmed() : QString();
    if (hasStored && text == Coord(stored)) {
        v = stored;
        return true;
    }
    bool ok = false;
    v = text.toDouble(&ok);
    return ok && std::isfinite(v);
}

} // namespace

// One row per line: its number, comment, first and last point ("-" for a
// point the line lacks); without lines one disabled row of "-".
void TLuHViewForm::ReadLineGrid() {
    FFilling = true;
    TLuLineList& lines = FEditor.Lines();
    edtLineCount->setValue(std::min(lines.Count(), edtLineCount->maximum()));
    GridLineList->setEnabled(lines.Count() > 0);
    GridLineList->setRowCount(std::max(lines.Count(), 1));
    const auto plain = [](const QString& text) {
        auto* it = new QTableWidgetItem(text);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return it;
    };
    if (lines.Count() == 0) {
        GridLineList->setItem(0, 0, plain(QString()));
        for (int c = 1; c < 6; ++c)
            GridLineList->setItem(0, c, plain(QStringLiteral("-")));
    }
    for (int i = 0; i < lines.Count(); ++i) {
        const TLuPoints& l = lines.GetItems(i);
        GridLineList->setItem(i, 0, plain(QString::number(i + 1)));
        GridLineList->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(FromAnsi(l.Comment))));
        const int n = l.PntCount();
        const TPointX* ends[2] = {n > 0 ? &l.Points[0] : nullptr, n > 1 ? &l.Points[size_t(n - 1)] : nullptr};
        for (int e = 0; e < 2; ++e) {
            GridLineList->setItem(i, 2 + 2 * e,
                                  new QTableWidgetItem(ends[e] ? Coord(ends[e]->dX) : QStringLiteral("-")));
            GridLineList->setItem(i, 3 + 2 * e,
                                  new QTableWidgetItem(ends[e] ? Coord(ends[e]->dY) : QStringLiteral("-")));
        }
    }
    if (lines.Count() > 0)
        GridLineList->setCurrentCell(std::clamp(FEditor.CurLine, 0, lines.Count() - 1),
                                     std::max(1, GridLineList->currentColumn()));
    FFilling = false;
}

// A row written back once all four coordinates are numbers: the line
// becomes a straight line of two points.
void TLuHViewForm::WriteLineRow(int row) {
    TLuLineList& lines = FEditor.Lines();
    if (row < 0 || row >= lines.Count())
        return;
    const TLuPoints& l = lines.GetItems(row);
    const int n = l.PntCount();
    const TPointX first = n > 0 ? l.Points[0] : TPointX(0, 0, 0);
    const TPointX last = n > 1 ? l.Points[size_t(n - 1)] : TPointX(0, 0, 0);
    double v[4];
    const double stored[4] = {first.dX, first.dY, last.dX, last.dY};
    for (int k = 0; k < 4; ++k)
        if (!CellValue(GridLineList->item(row, 2 + k), stored[k], k < 2 ? n > 0 : n > 1, v[k]))
            return;
    const auto* c = GridLineList->item(row, 1);
    const AnsiString comment = c ? ToAnsi(c->text().toStdString()) : AnsiString();
    // A line of more points keeps them while its row shows them unchanged.
    if (n > 2 && comment == l.Comment && v[0] == first.dX && v[1] == first.dY && v[2] == last.dX &&
        v[3] == last.dY)
        return;
    const bool changed = FEditor.WriteStraightLine(row, comment, v[0], v[1], v[2], v[3]);
    ReadLuLines();
    if (changed && FmIF)
        FmIF->AllRedraw();
}

bool TLuHViewForm::AddLineData(double x, double y) {
    const bool changed = FEditor.AddLineData(x, y);
    ReadLuLines();
    if (changed && FmIF)
        FmIF->AllRedraw();
    if (FmIF)
        FmIF->WorkRedraw();
    return changed;
}

void TLuHViewForm::ShowPoints() {
    FFilling = true;
    TLuLineList& lines = FEditor.Lines();
    const TLuPoints* l =
        FEditor.CurLine >= 0 && FEditor.CurLine < lines.Count() ? &lines.GetItems(FEditor.CurLine) : nullptr;
    const int n = l ? l->PntCount() : 0;
    edtPointCount->setValue(n);
    gridPointList->setEnabled(n > 0);
    gridPointList->setRowCount(std::max(n, 1));
    if (n == 0)
        for (int c = 0; c < 3; ++c)
            gridPointList->setItem(0, c, new QTableWidgetItem(c == 0 ? QString() : QStringLiteral("-")));
    for (int k = 0; k < n; ++k) {
        auto* no = new QTableWidgetItem(QString::number(k + 1));
        no->setFlags(Qt::ItemIsEnabled);
        gridPointList->setItem(k, 0, no);
        gridPointList->setItem(k, 1, new QTableWidgetItem(QString::number(l->Points[size_t(k)].dX, 'f', 3)));
        gridPointList->setItem(k, 2, new QTableWidgetItem(QString::number(l->Points[size_t(k)].dY, 'f', 3)));
    }
    FFilling = false;
}

void TLuHViewForm::WriteCurLine() {
    TLuLineList& lines = FEditor.Lines();
    const int i = FEditor.CurLine;
    if (i < 0 || i >= lines.Count())
        return;
    std::vector<std::pair<double, double>> pts;
    for (int k = 0; k < lines.GetItems(i).PntCount() && k < gridPointList->rowCount(); ++k) {
        const auto* x = gridPointList->item(k, 1);
        const auto* y = gridPointList->item(k, 2);
        pts.push_back({x ? x->text().toDouble() : 0, y ? y->text().toDouble() : 0});
    }
    // Unchanged cells keep the stored values (the grid shows 3 decimals).
    for (size_t k = 0; k < pts.size(); ++k) {
        const TPointX& p = lines.GetItems(i).Points[k];
        if (QString::number(p.dX, 'f', 3).toDouble() == pts[k].first)
            pts[k].first = p.dX;
        if (QString::number(p.dY, 'f', 3).toDouble() == pts[k].second)
            pts[k].second = p.dY;
    }
    const auto* c = GridPolylist->item(i, 1);
    const AnsiString comment = c ? ToAnsi(c->text().toStdString()) : AnsiString();
    if (FEditor.WriteLine(i, comment, pts) && FmIF)
        FmIF->AllRedraw();
}

bool TLuHViewForm::SetPage(int page) {
    if (page < 0 || page > 2 || (page == 1 && !PageControl1->isTabVisible(1)))
        return false;
    if (FPage != 2 && page != FPage) {
        if (FPage == 0)
            WriteCurLine();
        if (!FEditor.CanLeaveInputPage()) {
            if (Error)
                Error(QString::fromUtf8(kNoValidCutLine));
            return false;
        }
    }
    FPage = page;
    {
        const QSignalBlocker b(PageControl1);
        PageControl1->setCurrentIndex(page);
    }
    FEditor.DropLineStart();
    if (FmIF)
        FmIF->WorkRedraw();
    if (page != 2)
        ReadLuLines();
    if (page == 2) {
        TLuLineList& lines = FEditor.Lines();
        if (TPlotCtl* plot = FmIF ? FmIF->GetPlotCtl() : nullptr)
            CalcHeightResults(plot, lines, false);
        FFilling = true;
        lstLineList->clear();
        lstLineList->addItem(QStringLiteral("<全て表示>"));
        for (int i = 0; i < lines.Count(); ++i)
            lstLineList->addItem(QString::fromStdString(SectionCaption(lines, i)));
        lstLineList->setCurrentRow(lines.Count() > 0 ? 1 : 0);
        FFilling = false;
        ShowAnsList(lines.Count() > 0 ? 0 : -1);
    }
    return true;
}

void TLuHViewForm::ShowAnsList(int i) {
    const std::vector<TAnsRow> rows = AnsListRows(FEditor.Lines(), i, cbxViewLayer->currentIndex());
    GridAnsList->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < 5; ++c)
            GridAnsList->setItem(
                r, c, new QTableWidgetItem(QString::fromStdString(rows[size_t(r)].Cells[size_t(c)])));
    if (i >= 0 && i < FEditor.Lines().Count())
        LblPntCount->setText(
            QStringLiteral("交点数=%1")
                .arg(FEditor.Lines().GetItems(i).GetAnsNn(std::clamp(cbxViewLayer->currentIndex(), 0, 1))));
    else
        LblPntCount->clear();
    sbnDraw->setEnabled(lstLineList->currentRow() > 0);
}

void TLuHViewForm::DrawSections(int a, int b) {
    TLuLineList& lines = FEditor.Lines();
    const TLuMstFile fallback;
    const TLuMstFile* mst = MasterOf(FmIF);
    if (!mst)
        mst = &fallback;
    // The preview of an earlier call goes before its files.
    ClosePreview();
    FTempFiles.DeleteAll();
    a = std::max(a, 0);
    b = std::min(b, lines.Count() - 1);
    int32_t W, H;
    SectionScales(lines, *mst, W, H);
    std::vector<TDovFileList> pages;
    for (int f = a; f <= b; ++f) {
        const std::string file = FTempFiles.Create();
        MakeSectionDrawing(lines, f, *mst, W, H, file, chkPlotPolygon->isChecked());
        TDovFileList e;
        e.SetData(ToAnsi(file), ToAnsi(SectionCaption(lines, f)));
        pages.push_back(e);
    }
    if (!pages.empty() && OpenPreview)
        OpenPreview(pages);
}

void TLuHViewForm::SetEditMode(int m) {
    FEditor.SetEditMode(m);
    sbnMode_Add->setChecked(m == hvmAdd);
    sbnMode_Edit->setChecked(m == hvmEdit);
    sbnMode_Delete->setChecked(m == hvmDelete);
    if (FmIF)
        FmIF->WorkRedraw();
}

QMenu* TLuHViewForm::BuildPopupTool() {
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("新規の切断線を入力(&N)"), this, [this] { Changed(FEditor.AddLine()); });
    QMenu* modes = menu->addMenu(QStringLiteral("動作の切り替え(&C)"));
    auto* group = new QActionGroup(modes);
    const std::pair<const char*, int> items[] = {{"座標追加(&A)", hvmAdd},
                                                 {"座標編集(&E)", hvmEdit},
                                                 {"座標削除(&D)", hvmDelete},
                                                 {nullptr, 0},
                                                 {"マウス操作解除(&N)", hvmNone}};
    for (auto [text, m] : items) {
        if (!text) {
            modes->addSeparator();
            continue;
        }
        QAction* a = modes->addAction(QString::fromUtf8(text));
        a->setCheckable(true);
        a->setChecked(FEditor.EditMode() == m);
        group->addAction(a);
        const int mode = m;
        connect(a, &QAction::triggered, this, [this, mode] { SetEditMode(mode); });
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("座標リストを表示(&L)"), this, [this] {
        // The next visible page.
        int next = FPage + 1;
        while (next <= 2 && !PageControl1->isTabVisible(next))
            ++next;
        if (next <= 2)
            SetPage(next);
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("地盤高確認機能を終了(&X)"), this, [this] {
        if (OnClose)
            OnClose();
    });
    return menu;
}

void TLuHViewForm::PopupTool(int x, int y) {
    QMenu* m = BuildPopupTool();
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->popup(QPoint(x, y));
}

namespace {

class THViewFormLink final : public IHViewForm {
public:
    explicit THViewFormLink(TLuHViewForm* f) : F(f) {
        F->OnClose = [this] {
            if (OnClose)
                OnClose();
        };
    }
    ~THViewFormLink() override { delete F; }
    void Show() override { F->show(); }
    void Hide() override { F->hide(); }
    void SetEnabled(bool on) override { F->setEnabled(on); }
    void* Widget() override { return F; }
    int32_t TabIndex() override { return F->TabIndex(); }
    void ReadLuLines() override { F->ReadLuLines(); }
    void PopupTool(int32_t x, int32_t y) override { F->PopupTool(x, y); }
    void SetToolManager(TBrelToolManager* mgr) override { F->SetToolManager(mgr); }

private:
    TLuHViewForm* F;
};

} // namespace

void RegisterHeightViewForm() {
    auto& s = HeightCheckFormServices();
    if (!s.MakeForm)
        s.MakeForm = [](void* owner, TLuHViewEditor& editor,
                        IBrelInterface* mIF) -> std::unique_ptr<IHViewForm> {
            // The owner is the window model, not a widget: a tool window of its own.
            (void)owner;
            return std::make_unique<THViewFormLink>(new TLuHViewForm(nullptr, editor, mIF));
        };
}

} // namespace kel
