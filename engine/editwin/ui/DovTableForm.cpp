/*
 * Shows the inside of one drawing in a modal dialog: its element counts, a tree of its tables and
 * blocks, the loaded modules and a converter between colour numbers and RGB. Refresh fills the
 * first three; after that the tree drives the rest, as expanding a node creates its children and
 * selecting one fills ShapeView. Tree nodes and the two row lists hold plain addresses of records
 * in the drawing, which the dialog does not own. The drawing must therefore outlive the dialog,
 * and whatever deletes blocks has to rebuild the tree afterwards, as Purge does.
 */
#include "engine/editwin/ui/DovTableForm.h"

#include "engine/controls/FormState.h"
#include "engine/controls/ui/ControlState.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/editwin/DovTableReport.h"
#include "engine/render/HitTest.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <cstdio>
#include <cstring>

namespace kel {

namespace {

// Each tree node carries two values: its kind, and a number whose meaning depends on that kind.
// Roots hold the drawing's address, kOneBlock nodes the address of their TBlock, kFigureKind nodes
// a figure type, and placeholders 0.
constexpr int kKindRole = Qt::UserRole, kDataRole = Qt::UserRole + 1;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
// For text fields of the drawing, which may fill their array without a terminator: reading stops
// at the first NUL or after max bytes, so max must not exceed the field's size. The pointer must
// not be null. The bytes pass through FromAnsi first because Q expects UTF-8.
QString A(const char* s, size_t max) {
    return Q(FromAnsi(std::string_view(s, strnlen(s, max))));
}
QString Mark(bool on) {
    return on ? QStringLiteral("○") : QStringLiteral("×");
}
// The format has to consume doubles only, four at most. A huge value printed with %f can run to
// some 300 digits; snprintf then cuts the text at 159 characters instead of writing past the
// buffer.
QString Fmt(const char* f, double a, double b, double c, double d) {
    char s[160];
    std::snprintf(s, sizeof s, f, a, b, c, d);
    return QString::fromLatin1(s);
}

// The parent item owns the new node. Data is stored as quintptr, and readers must ask for that
// same type to get the address back whole.
QTreeWidgetItem* Node(QTreeWidgetItem* parent, const QString& text, int kind, quintptr data) {
    auto* n = new QTreeWidgetItem(parent, QStringList{text});
    n->setData(0, kKindRole, kind);
    n->setData(0, kDataRole, QVariant::fromValue<quintptr>(data));
    return n;
}

// The empty child makes the tree draw an expander on a node whose real children do not exist yet;
// Expand swaps it for them.
void AddPlaceholder(QTreeWidgetItem* item) {
    Node(item, QString(), TKelAD97Form::kPlaceholder, 0);
}

// A null item counts as a placeholder, so callers need no null check of their own before comparing
// kinds.
int KindOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kKindRole).toInt() : TKelAD97Form::kPlaceholder;
}

// The records of a table of the packed drawing record (its slots may be
// misaligned, so each is copied out).
int32_t TableCount(const void* table, int32_t n) {
    int32_t c = 0;
    for (int32_t i = 0; i < n; ++i) {
        void* slot;
        // Slot i starts at byte i times the pointer size, so with 8-byte pointers slot 3 is read
        // from byte 24.
        std::memcpy(&slot, static_cast<const char*>(table) + sizeof(void*) * size_t(i), sizeof slot);
        c += IsTableRecord(slot) ? 1 : 0;
    }
    return c;
}

} // namespace

TKelAD97Form::TKelAD97Form(TPlotCtl* plot, QWidget* parent) : QDialog(parent), lpPlot(plot) {
    setObjectName("KelAD97Form");
    setWindowTitle(QStringLiteral("Dov情報の表示"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");

    meShape = new QPlainTextEdit;
    meShape->setObjectName("meShape");
    meShape->setReadOnly(true);
    PageControl1->addTab(meShape, QStringLiteral("要素数"));

    auto* split = new QSplitter;
    ShapeTree = new QTreeWidget;
    ShapeTree->setObjectName("ShapeTree");
    ShapeTree->setHeaderHidden(true);
    ShapeView = new QTableWidget;
    ShapeView->setObjectName("ShapeView");
    ShapeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ShapeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShapeView->setShowGrid(true);
    split->addWidget(ShapeTree);
    split->addWidget(ShapeView);
    PageControl1->addTab(split, QStringLiteral("Dov構造"));
    // The section and value names must match those written in the destructor, or the width is not
    // found again; 200 is the width used when nothing is stored.
    ShapeTree->resize(ReadFormRegInteger("TKelAD97Form", "ShapeTree.Width", 200), ShapeTree->height());

    LvModule = new QTableWidget(0, 4);
    LvModule->setObjectName("LvModule");
    LvModule->setHorizontalHeaderLabels({QStringLiteral("ファイル名"), QStringLiteral("ｱﾄﾞﾚｽ開始"),
                                         QStringLiteral("ｱﾄﾞﾚｽ終了(ｻｲｽﾞ)"), QStringLiteral("バージョン")});
    LvModule->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PageControl1->addTab(LvModule, QStringLiteral("モジュール"));

    auto* rgbPage = new QWidget;
    auto* rgbLay = new QVBoxLayout(rgbPage);
    gridRGB = new QTableWidget(1, 3);
    gridRGB->setObjectName("gridRGB");
    gridRGB->setHorizontalHeaderLabels({"R", "G", "B"});
    for (int c = 0; c < 3; ++c)
        gridRGB->setItem(0, c, new QTableWidgetItem(QStringLiteral("0")));
    btnDown = new QPushButton(QStringLiteral("↓"));
    btnDown->setObjectName("btnDown");
    btnUp = new QPushButton(QStringLiteral("↑"));
    btnUp->setObjectName("btnUp");
    edtColorNo = new QLineEdit(QStringLiteral("0"));
    edtColorNo->setObjectName("edtColorNo");
    auto* row = new QHBoxLayout;
    row->addWidget(btnDown);
    row->addWidget(btnUp);
    row->addWidget(new QLabel(QStringLiteral("色番号")));
    row->addWidget(edtColorNo);
    rgbLay->addWidget(gridRGB);
    rgbLay->addLayout(row);
    PageControl1->addTab(rgbPage, QStringLiteral("色番号<->RGB"));

    BtnPurgeTest = new QPushButton(QStringLiteral("[TEST]Purge"));
    BtnPurgeTest->setObjectName("BtnPurgeTest");
    Button2 = new QPushButton(QStringLiteral("更新"));
    Button2->setObjectName("Button2");
    Button1 = new QPushButton(QStringLiteral("閉じる(&C)"));
    Button1->setObjectName("Button1");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnPurgeTest);
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1);
    lay->addLayout(buttons);

    PopupShape = new QMenu(this);
    PopupShape->setObjectName("PopupShape");
    QAction* hide = PopupShape->addAction(QStringLiteral("図形削除(&D)"));
    hide->setObjectName("itmShapeDelete");
    QAction* show = PopupShape->addAction(QStringLiteral("図形表示(&S)"));
    show->setObjectName("itmShapeShow");
    connect(hide, &QAction::triggered, this, [this] { SetRowVisible(false); });
    connect(show, &QAction::triggered, this, [this] { SetRowVisible(true); });
    ShapeView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ShapeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // Select sets this property: true for the block and figure lists, false for the other
        // tables, whose rows have nothing to show or hide.
        if (ShapeView->property("popup").toBool())
            PopupShape->popup(ShapeView->viewport()->mapToGlobal(p));
    });

    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(BtnPurgeTest, &QPushButton::clicked, this, [this] { Purge(); });
    connect(btnDown, &QPushButton::clicked, this, [this] { ColorDown(); });
    connect(btnUp, &QPushButton::clicked, this, [this] { ColorUp(); });
    connect(ShapeTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) { Expand(i); });
    connect(ShapeTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* i, QTreeWidgetItem*) { Select(i); });
    // Purge reports through this member, so replacing it after construction redirects those
    // messages; the warning in ColorUp does not pass through it.
    ShowMessage = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
    resize(720, 520);
    // Comes after the default size, so that whatever it restores is not overwritten.
    LoadFormPosition(this);
    // Has to follow the connections above: BuildTree expands the Block node, and without the
    // itemExpanded handler that node would keep its bare placeholder.
    Refresh();
    PageControl1->setCurrentIndex(0);
}

TKelAD97Form::~TKelAD97Form() {
    // The child widgets are still alive here, since QWidget's own destructor deletes them after
    // this body has run.
    WriteFormRegInteger("TKelAD97Form", "ShapeTree.Width", ShapeTree->width());
    SaveFormPosition(this);
}

void TKelAD97Form::Refresh() {
    FillModules();
    FillCounts();
    BuildTree();
}

void TKelAD97Form::FillModules() {
    LvModule->setRowCount(0);
    for (const TLoadedModule& m : LoadedModules()) {
        const int r = LvModule->rowCount();
        LvModule->insertRow(r);
        LvModule->setItem(r, 0, new QTableWidgetItem(Q(m.FileName)));
        LvModule->setItem(r, 1, new QTableWidgetItem(Q(HexAddress(m.Start))));
        // The address shown is Start + Size, with the size in brackets. A start of 0x400000 and a
        // size of 0x1000 give an end of 0x401000, one past the module's last byte.
        LvModule->setItem(
            r, 2, new QTableWidgetItem(Q(HexAddress(m.Start + m.Size) + "(" + HexAddress(m.Size) + ")")));
        LvModule->setItem(r, 3, new QTableWidgetItem(QString()));
    }
}

void TKelAD97Form::FillCounts() {
    QStringList lines;
    for (const std::string& l : DrawingCheckLines(lpPlot))
        lines << Q(l);
    meShape->setPlainText(lines.join('\n'));
}

void TKelAD97Form::BuildTree() {
    // Painting stays off until all roots are in place, so the half-built tree is not drawn.
    ShapeTree->setUpdatesEnabled(false);
    ShapeTree->clear();
    ShapeView->clear();
    ShapeView->setRowCount(0);
    ShapeView->setColumnCount(0);
    // Indexed by node kind: the order of the names must follow the kind constants from kPlot up to
    // kBlock, because the loop stores the index itself as the kind that Select later switches on.
    static const char* const kRoots[] = {"TPlotCtl",  "ViewAngle",  "Layer",    "LineStyle",
                                         "TextStyle", "ArrowStyle", "DimStyle", "RouteInfo",
                                         "HataInfo",  "DanInfo",    "Block"};
    for (int k = 0; k <= kBlock; ++k) {
        auto* n = new QTreeWidgetItem(ShapeTree, QStringList{QString::fromLatin1(kRoots[k])});
        n->setData(0, kKindRole, k);
        n->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(lpPlot)));
        if (k == kBlock) {
            AddPlaceholder(n);
            // Emits itemExpanded, so Expand runs at once and lists the blocks. The placeholder
            // must already be there, as a node without children is skipped.
            n->setExpanded(true);
        }
    }
    ShapeTree->setUpdatesEnabled(true);
}

void TKelAD97Form::Expand(QTreeWidgetItem* item) {
    // A node is filled once. After the first expansion its first child is a real node, or it has
    // no children, and later expansions return here. With no drawing the placeholder simply stays.
    if (!item || item->childCount() == 0 || KindOf(item->child(0)) != kPlaceholder || !lpPlot)
        return;
    // takeChild hands the item over to the caller, which therefore deletes it.
    delete item->takeChild(0);
    if (KindOf(item) == kBlock) {
        for (TBlock* b = lpPlot->lpTopBlock; b; b = b->lpNext) {
            char head[32];
            std::snprintf(head, sizeof head, "[%3d]:", b->nBlock);
            QString text = QString::fromLatin1(head) + A(b->szName, sizeof b->szName);
            if (!b->lpTop)
                text += QStringLiteral("[空]");
            QTreeWidgetItem* n = Node(item, text, kOneBlock, reinterpret_cast<quintptr>(b));
            // An empty block gets no placeholder and hence no expander; its text carries the empty
            // mark instead.
            if (b->lpTop)
                AddPlaceholder(n);
        }
    } else if (KindOf(item) == kOneBlock) {
        auto* b = reinterpret_cast<TBlock*>(item->data(0, kDataRole).value<quintptr>());
        // These nodes store the figure type, not an address, so ShowFigureRows finds the block
        // through the parent node.
        for (const TFigureKindCount& k : BlockFigureKinds(b))
            Node(item, QString::fromLatin1(k.Name) + "[" + Q(WithThousands(k.Count)) + "]", kFigureKind,
                 k.Type);
    }
}

// Captions come as one UTF-8 string split at commas, so a caption cannot contain one. A single
// leading blank is dropped: \" nStateFlg\" becomes \"nStateFlg\" before the width lookup. Earlier
// cells and rows are discarded, so call this before adding rows.
void TKelAD97Form::SetColumns(const char* header) {
    const QStringList caps = QString::fromUtf8(header).split(',');
    ShapeView->clear();
    ShapeView->setRowCount(0);
    ShapeView->setColumnCount(int(caps.size()));
    for (int i = 0; i < caps.size(); ++i) {
        const QString c = caps[i].startsWith(' ') ? caps[i].mid(1) : caps[i];
        ShapeView->setHorizontalHeaderItem(i, new QTableWidgetItem(c));
        static const QStringList narrow = {"No.",         "色",   "画層", "線種",
                                           "線種/文字種", "表示", "選択", "分割数"};
        static const QStringList wide = {"名称", "ブロック名", "フォント名"};
        ShapeView->setColumnWidth(i, narrow.contains(c) ? 40 : wide.contains(c) ? 100 : 80);
    }
}

void TKelAD97Form::FillFigureRows(const std::vector<THeader*>& rows) {
    SetColumns("図形名,ID,GroupNo,表示,選択,画層,色,線種/文字種,高さ入力状態,外接矩形,内容");
    // Row r of the table is FHeadRows[r], which is how SetRowVisible finds the figure. The order
    // must not change afterwards, for instance by sorting the table.
    FHeadRows = rows;
    ShapeView->setRowCount(int(rows.size()));
    char s[32];
    for (int r = 0; r < int(rows.size()); ++r) {
        THeader* h = rows[size_t(r)];
        auto cell = [&](int c, const QString& t) { ShapeView->setItem(r, c, new QTableWidgetItem(t)); };
        cell(0, Q(FigureKindName(h)));
        std::snprintf(s, sizeof s, "$%08X", unsigned(h->HeaderID));
        cell(1, QString::fromLatin1(s));
        std::snprintf(s, sizeof s, "$%08X", unsigned(h->nGroupNo));
        cell(2, QString::fromLatin1(s));
        cell(3, Mark(h->bPlot));
        cell(4, Mark(h->nAlign != 0));
        cell(5, QString::number(h->nLayer));
        cell(6, QString::number(h->nColor));
        cell(7, QString::number(h->nAttr));
        const uint16_t z = h->nAllowZ;
        // The top bit is tested first and hides the low byte: 0x8001 shows as suppressed, not as
        // missing input. Otherwise only the low byte counts, so 0x0102 reads as 2, and a low byte
        // of 3 or more leaves the cell blank.
        cell(8, (z & 0x8000)      ? QStringLiteral("抑制ON")
                : (z & 0xFF) == 1 ? QStringLiteral("未入力")
                : (z & 0xFF) == 2 ? QStringLiteral("LU入力")
                : (z & 0xFF) == 0 ? QStringLiteral("高さ無効")
                                  : QString());
        TDRect d;
        // Copied into a local array first, so the corners are read from properly aligned doubles
        // wherever the record lies.
        std::memcpy(static_cast<void*>(d), h->dRect, sizeof d);
        // The stored rectangle is printed only when UnknownRect is 0; with 1 or 2 the cell tells
        // how the figure is treated when drawn, and other values leave it blank.
        cell(9, h->UnknownRect == 0   ? Fmt("(%f, %f)-(%f, %f)", d[0].dX, d[0].dY, d[1].dX, d[1].dY)
                : h->UnknownRect == 1 ? QStringLiteral("常に描画")
                : h->UnknownRect == 2 ? QStringLiteral("描画時に再計算")
                                      : QString());
        if (h->nType == BREL_TEXT && h->lpData) {
            const auto* t = static_cast<const TText*>(h->lpData);
            char mv[64];
            // The buffer begins with the quote that closes the text: the string AB with moves 1.5
            // and 0 gives TEXT='AB', MvX:1.500, MvY:0.000. A null string prints as empty.
            std::snprintf(mv, sizeof mv, "', MvX:%.3f, MvY:%.3f", t->dMvX, t->dMvY);
            cell(10, "TEXT='" + Q(FromAnsi(std::string_view(t->lpStr ? t->lpStr : ""))) +
                         QString::fromLatin1(mv));
        } else if ((h->nType == BREL_POLYLINE || h->nType == BREL_POLYGON) && h->lpData) {
            // Polylines and polygons are both read as TPolyLine. A count of 0 is marked, so that
            // figures without points stand out in the list.
            const int32_t n = static_cast<const TPolyLine*>(h->lpData)->nN;
            cell(10, QStringLiteral("Count=%1").arg(n) + (n == 0 ? QStringLiteral("[******空]") : QString()));
        }
    }
}

void TKelAD97Form::Select(QTreeWidgetItem* item) {
    // Both lists are emptied before anything is shown, so at most one of them is filled at a time.
    // SetRowVisible relies on this to tell from the row number alone whether a block or a figure
    // is meant.
    FBlockRows.clear();
    FHeadRows.clear();
    ShapeView->setProperty("popup", false);
    ShapeView->clear();
    ShapeView->setRowCount(0);
    ShapeView->setColumnCount(0);
    // The current item can be null, for example when the tree is emptied; the table then stays
    // blank.
    if (!item || !lpPlot)
        return;
    const int kind = KindOf(item);
    if (item->parent() && kind < kOneBlock)
        return; // route nodes, their children and placeholders
    switch (kind) {
    case kPlot:
        ShowDrawingRows();
        break;
    case kLayer:
        ShowLayerRows();
        break;
    case kTextStyle:
        ShowTextStyleRows();
        break;
    case kBlock:
        ShowBlockRows();
        break;
    case kOneBlock:
    case kFigureKind:
        ShowFigureRows(item, kind);
        break;
    default:
        break;
    }
}

// The drawing's comment and whether it holds rasters.
void TKelAD97Form::ShowDrawingRows() {
    SetColumns("項目,値");
    ShapeView->setRowCount(2);
    ShapeView->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Dovコメント")));
    ShapeView->setItem(0, 1, new QTableWidgetItem(A(lpPlot->lpTitle, 80)));
    ShapeView->setItem(1, 0, new QTableWidgetItem(QStringLiteral("ラスタを含むか")));
    ShapeView->setItem(
        1, 1, new QTableWidgetItem(lpPlot->flRst ? QStringLiteral("含む") : QStringLiteral("含まない")));
}

void TKelAD97Form::ShowLayerRows() {
    SetColumns("No.,名称,色,線種,表示,点群,分類コード");
    for (int32_t i = 0; i < kLayerCount; ++i) {
        const TSetLayer* l = lpPlot->lpLayer[i];
        // Slots without a record are skipped, so row and layer number differ: with records in
        // slots 0 and 5 only, layer 5 stands in row 1. The number shown is the slot index.
        if (!IsTableRecord(l))
            continue;
        const int r = ShapeView->rowCount();
        ShapeView->insertRow(r);
        const QString cells[] = {QString::number(i),          A(l->szName, sizeof l->szName),
                                 QString::number(l->nColor),  QString::number(l->nLineNo),
                                 Mark(l->bVisible != 0),      Mark(l->bPointCloud != 0),
                                 QString::number(l->nClassID)};
        for (int c = 0; c < 7; ++c)
            ShapeView->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

void TKelAD97Form::ShowTextStyleRows() {
    SetColumns("No.,フォント名,高さ,幅,縦横比");
    for (int32_t i = 0; i < kStyleCount; ++i) {
        const TSetText* t = lpPlot->lpText[i];
        if (!IsTableRecord(t))
            continue;
        const int r = ShapeView->rowCount();
        ShapeView->insertRow(r);
        char h[32], w[32], a[32] = "";
        std::snprintf(h, sizeof h, "%.5f", double(t->fHeight));
        std::snprintf(w, sizeof w, "%.5f", double(t->fWidth));
        // The ratio is width over height, so 2 over 2.5 gives 0.80000. A height of zero or less
        // leaves the cell empty and avoids the division.
        if (t->fHeight > 0)
            std::snprintf(a, sizeof a, "%.5f", double(t->fWidth) / double(t->fHeight));
        const QString cells[] = {QString::number(t->nNo), A(t->szName, sizeof t->szName), h, w, a};
        for (int c = 0; c < 5; ++c)
            ShapeView->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

// The blocks, a row each with its modes, clip and movement.
void TKelAD97Form::ShowBlockRows() {
    SetColumns("No.,ブロック名,表示,SXF,モード,原点情報,Clip,Clip範囲,移動可能,親ブロック,SingleMove,"
               "SFigNames, nStateFlg");
    // Collected in list order first, since the row count is needed below and SetRowVisible looks
    // up the block by row.
    for (TBlock* b = lpPlot->lpTopBlock; b; b = b->lpNext)
        FBlockRows.push_back(b);
    ShapeView->setRowCount(int(FBlockRows.size()));
    for (int r = 0; r < int(FBlockRows.size()); ++r) {
        TBlock* b = FBlockRows[size_t(r)];
        char flg[16];
        std::snprintf(flg, sizeof flg, "%08X", unsigned(b->nStateFlg));
        // The thirteen cells stand in the order of the captions above; adding or dropping a column
        // means changing the captions, this array and the loop bound together. The mode cell
        // combines two fields: nPlotMode 1 reads as mm coordinates when nSpMode is 0, and as a
        // mathematical origin otherwise. The parent block is shown only for a movable block.
        const QString cells[] = {QString::number(b->nBlock),
                                 A(b->szName, sizeof b->szName),
                                 brelBlockVisible(lpPlot, b) ? QStringLiteral("ON") : QStringLiteral("OFF"),
                                 QString::number(brelBlockSxfState(b)),
                                 b->nSpMode != 0 ? (b->nPlotMode == 0 ? QStringLiteral("原点指定(土木)")
                                                    : b->nPlotMode == 1 ? QStringLiteral("原点指定(数学)")
                                                                        : QStringLiteral("??"))
                                                 : (b->nPlotMode == 0   ? QStringLiteral("実座標")
                                                    : b->nPlotMode == 1 ? QStringLiteral("mm座標")
                                                                        : QStringLiteral("??")),
                                 b->nSpMode != 0 ? QString() : QStringLiteral("なし"),
                                 b->nClpMode == 0   ? QStringLiteral("なし")
                                 : b->nClpMode == 1 ? QStringLiteral("mm座標")
                                                    : QStringLiteral("実座標"),
                                 b->nClpMode == 0
                                     ? QStringLiteral("なし")
                                     : Fmt("%.5f,%.5f, %.5f,%.5f", b->dClpRect[0].dX, b->dClpRect[0].dY,
                                           b->dClpRect[1].dX, b->dClpRect[1].dY),
                                 b->bMoveBlock ? QStringLiteral("可") : QStringLiteral("不可"),
                                 b->bMoveBlock ? QString::number(b->ParentBlock) : QStringLiteral("-"),
                                 b->bSingleMove ? QStringLiteral("True") : QStringLiteral("False"),
                                 QString(),
                                 QString::fromLatin1(flg)};
        for (int c = 0; c < 13; ++c)
            ShapeView->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    ShapeView->setProperty("popup", true);
}

// The figures of a block, or of one kind in it: those of a given alignment
// first.
void TKelAD97Form::ShowFigureRows(QTreeWidgetItem* item, int kind) {
    TBlock* b = kind == kOneBlock
                    ? reinterpret_cast<TBlock*>(item->data(0, kDataRole).value<quintptr>())
                    : reinterpret_cast<TBlock*>(item->parent()->data(0, kDataRole).value<quintptr>());
    // Meaningful for kFigureKind alone. For a whole block this is a cut-down address, which the
    // filter below never compares because its first condition already holds.
    const auto type = uint32_t(item->data(0, kDataRole).value<quintptr>());
    std::vector<THeader*> rows;
    // The first pass takes figures whose nAlign is not 0, the second the rest, each in list order:
    // values 0, 1, 0, 2 come out as the second, fourth, first and third figure.
    for (int pass = 0; pass < 2; ++pass)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if ((kind == kOneBlock || h->nType == type) && ((h->nAlign != 0) == (pass == 0)))
                rows.push_back(h);
    // The node was made from an earlier count; if no figure of the kind is left by now, its label
    // is changed to the empty mark.
    if (kind == kFigureKind && rows.empty())
        item->setText(0, QStringLiteral("[空]"));
    FillFigureRows(rows);
    ShapeView->setProperty("popup", true);
}

void TKelAD97Form::SetRowVisible(bool visible) {
    const int r = ShapeView->currentRow();
    // No row is current, as after BuildTree has emptied the table; the row lists are not touched
    // then.
    if (r < 0)
        return;
    if (r < int(FBlockRows.size()))
        brelSetBlockVisible(lpPlot, FBlockRows[size_t(r)], visible);
    else if (r < int(FHeadRows.size())) {
        SetHeaderPlot(FHeadRows[size_t(r)], visible, -1);
        // Column 3 is the visibility mark set in FillFigureRows; setItem deletes the item it
        // replaces.
        ShapeView->setItem(r, 3, new QTableWidgetItem(Mark(visible)));
    }
    ShapeView->viewport()->update();
}

void TKelAD97Form::Purge() {
    if (!lpPlot)
        return;
    // The order line style, layer, text style must match kMessages below, as both are read with
    // the same index.
    auto counts = [this] {
        return std::array<int32_t, 3>{TableCount(lpPlot->lpLine, kStyleCount),
                                      TableCount(lpPlot->lpLayer, kLayerCount),
                                      TableCount(lpPlot->lpText, kStyleCount)};
    };
    const auto before = counts();
    brelClearUnusedTable(lpPlot);
    const auto after = counts();
    static const char* const kMessages[] = {"未使用の線種を削除しました", "未使用の画層を削除しました",
                                            "未使用の文字種を削除しました"};
    // One message for each table that shrank: with 12 layers before and 9 after, and the other two
    // counts unchanged, only the layer message appears.
    for (int i = 0; i < 3; ++i)
        if (after[size_t(i)] < before[size_t(i)])
            ShowMessage(QString::fromUtf8(kMessages[i]));
    if (RemoveEmptyBlocks(lpPlot) > 0)
        ShowMessage(QStringLiteral("未使用のブロックを削除しました"));
    // Needed even when no message was shown: nodes of removed blocks would otherwise keep
    // addresses that are no longer valid.
    BuildTree();
}

void TKelAD97Form::ColorDown() {
    double v[3];
    for (int c = 0; c < 3; ++c)
        v[c] = gridRGB->item(0, c) ? gridRGB->item(0, c)->text().toDouble() : 0;
    edtColorNo->setText(QString::number(ColorNoOfRow(v[0], v[1], v[2])));
}

void TKelAD97Form::ColorUp() {
    bool ok = false;
    // Blanks around the number are accepted, but an empty field or a value such as 7.5 fails. The
    // grid then keeps its old values.
    const int32_t no = edtColorNo->text().trimmed().toInt(&ok);
    if (!ok) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("'%1' は整数ではありません").arg(edtColorNo->text()));
        return;
    }
    int32_t rgb[3];
    RowOfColorNo(no, rgb[0], rgb[1], rgb[2]);
    for (int c = 0; c < 3; ++c)
        gridRGB->setItem(0, c, new QTableWidgetItem(QString::number(rgb[c])));
}

} // namespace kel

using namespace kel;

extern "C" {

// Blocks until the dialog is closed, so lpPlot must stay valid that long. ParentWnd has to be a
// QWidget pointer or null: the cast from void* cannot check it. The form lives on the stack, and
// its destructor stores the position and tree width before the call returns.
KEL_EXPORT void brelShowDovTable(TPlotCtl* lpPlot, void* ParentWnd) {
    CBoundaryVoid([&] {
        TKelAD97Form form(lpPlot, static_cast<QWidget*>(ParentWnd));
        form.exec();
    });
}
}
