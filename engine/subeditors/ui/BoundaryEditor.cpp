/*
 * Edits boundary polylines over a drawing. The form keeps working copies of the host's lists; a
 * floating panel changes them through a table and buttons, and a tool changes them through clicks
 * in the picture, both on the panel's current tab and row. For display, the lists are written to a
 * temporary drawing, loaded back as an overlay and plotted over the page. Hashes of the points and
 * of the selection tell when that overlay is out of date. The host's lists are written only when
 * closing the form is answered with yes.
 */
#include "engine/subeditors/ui/BoundaryEditor.h"

#include "core/base/ScopedSetter.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BlockClip.h"
#include "engine/drawing/BrelColor.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/DrawPlot.h"
#include "engine/subeditors/ui/SubEditorFrame.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"
#include "plot/Plotan.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace kel {

namespace {

// The table shows three decimals, 1.23456 as 1.235, while the point itself keeps its full value
// until its cell is edited.
QString Number(double v) {
    return QString::number(v, 'f', 3);
}

} // namespace

// Keeps red, the low byte, and halves green and blue, rounding halves up. White 0xFFFFFF gives 255
// * 0.5 + 0.5 = 128 for both and so 0x8080FF; pure red 0x0000FF stays as it is. Bits above the low
// 24 are dropped.
uint32_t BoundaryShade(uint32_t color) noexcept {
    const uint32_t r = color & 0xFF;
    const uint32_t g = uint32_t(std::trunc(((color >> 8) & 0xFF) * 0.5 + 0.5));
    const uint32_t b = uint32_t(std::trunc(((color >> 16) & 0xFF) * 0.5 + 0.5));
    return r | (g << 8) | (b << 16);
}

// ---------------------------------------------------------------------------

TDwaRV00FORM::TDwaRV00FORM(QWidget* parent) : TKelAD00Form(NewPlotCtl(), true, parent) {
    resize(800, 600);
    setWindowTitle(QStringLiteral("Drafton - 境界線入力"));
    sbnEditBoundary =
        AddSubEditorToolButton(*this, "sbnEditBoundary", QStringLiteral("境界線入力"), kToolEditBoundary);
    static constexpr int32_t kNumbers[5] = {3, 5, 2, 4, 6};
    for (int i = 0; i < 5; ++i) {
        TColorRec& c = FRvColorTable[i];
        c.ActiveColor_CAD = kNumbers[i];
        c.ActiveColor = brelColorNoToRef(nullptr, nullptr, kNumbers[i]);
        c.InactiveColor_CAD = brelRGBToColorNo(BoundaryShade(c.ActiveColor));
        // Taken from the colour number and not from the shade itself, so that the overlay, which
        // is drawn by number, and the tool's markers, which use the RGB value, show the same
        // colour.
        c.InactiveColor = brelColorNoToRef(nullptr, nullptr, c.InactiveColor_CAD);
    }
    // The filter sees a paint event before the paint box does, which is when a stale overlay can
    // still be plotted in time.
    PaintBox->installEventFilter(this);
    // The overlay drawing over every plot of the page, in the colours of the
    // lists and the tool's selection.
    Model().SetDrawProc([this](TMgrCtrl* ctx, const gdi::TGdiRect* rect) {
        // No redraw is asked for: this already runs inside a plot, and a redraw would call DovPlot
        // again from within it.
        if (FOverlayKey != ListsKey() || FPlottedColours != ColourKey() || !FOverlay)
            MakeHViewDov(false);
        // The overlay can still be null here, for instance when the temporary drawing could not be
        // written or loaded. The page is then drawn without boundaries.
        if (!FOverlay)
            return;
        UpdateColorMode();
        FPlottedColours = ColourKey();
        // The boundaries by their colour numbers, whatever colour mode the
        // page is drawn in; the page's mode is restored afterwards.
        int32_t mode = 0;
        uint32_t fixed = 0;
        brelGetColorMode(&mode, &fixed);
        // Restored by the end of the scope, so the page gets its colour mode back even if the plot
        // below throws.
        const TScopeRestore restore([mode, fixed] { brelSetColorMode(mode, fixed); });
        brelSetColorMode(64, 0);
        brelCalcClipRect(ctx, FOverlay, nullptr);
        __DovPlot(ctx, FOverlay, rect, nullptr);
    });
    // The fit of the whole drawing takes in every boundary point too.
    Model().SetExtraAutoScale([this](TMgrCtrl& ctx) {
        for (int32_t t = 0; t < PolyListCount(); ++t) {
            IRvPolylineList* l = GetPolyList(t);
            for (int32_t i = 0; l && i < l->GetCount(); ++i)
                if (IRvPolyline* poly = l->GetItems(i))
                    for (int32_t k = 0; k < poly->GetCount(); ++k) {
                        const TPointX q = poly->GetPoints(k);
                        mgrLimPoint(&ctx, q.dX, q.dY);
                    }
        }
    });
}

// Both procs capture this form, so they are taken off the model before anything they use is torn
// down.
TDwaRV00FORM::~TDwaRV00FORM() {
    Model().SetExtraAutoScale(nullptr);
    Model().SetDrawProc(nullptr);
    // The tool and its panel go before the lists they show.
    Model().ToolMgr().AllCancel();
    // Comes after AllCancel, because the tool's destructor stores the panel's place under this
    // form's handle. Deleted earlier, the entry would be written again and outlive the form.
    auto& places = SubFormInfoList();
    places.Delete(places.IndexOf(Handle()));
    if (FOverlay)
        DeletePlotCtl(FOverlay);
}

// Finds the form whose model is the given interface. The cast to IBrelInterface makes both sides
// pointers to the same base, and a live form of another kind gives null.
TDwaRV00FORM* TDwaRV00FORM::OfInterface(IBrelInterface* w) {
    for (TKelAD00Form* f : LiveForms())
        if (static_cast<IBrelInterface*>(&f->Model()) == w)
            return dynamic_cast<TDwaRV00FORM*>(f);
    return nullptr;
}

void TDwaRV00FORM::AdjustStyle() {
    AdjustSubEditorStyle(*this);
}

// Takes working copies of the host's lists. Null hosts are skipped in both vectors, so index i
// means the same list in each, as the write-back in closeEvent needs: hosts A, null, B become tabs
// 0 and 1.
void TDwaRV00FORM::SetEditPolyList(const std::vector<IRvPolylineList*>& lists) {
    FInterfaceList.clear();
    FOrgInterfaceList.clear();
    for (IRvPolylineList* host : lists) {
        if (!host)
            continue;
        TPolyListRef copy = TPolyListRef::Adopt(TRvPolylineList::Create());
        copy->Assign(host);
        FOrgInterfaceList.emplace_back(host);
        // Cleared after Assign, so that only later edits count as changes when the form is closed.
        copy->SetModified(false);
        FInterfaceList.push_back(std::move(copy));
    }
}

bool TDwaRV00FORM::GetPolyModified() const {
    return std::any_of(FInterfaceList.begin(), FInterfaceList.end(),
                       [](const TPolyListRef& l) { return l->GetModified(); });
}

// With changed copies, answer 6 writes them back to the host's lists, 7 drops the edits, and any
// other answer keeps the form open with the edits intact. Unchanged copies close without a
// question.
void TDwaRV00FORM::closeEvent(QCloseEvent* e) {
    if (GetPolyModified()) {
        const int32_t answer = QuestionHook()(
            this, QStringLiteral("境界線データに変更があります。\r\n境界線データを更新しますか？"));
        if (answer == 6) {
            for (size_t i = 0; i < FOrgInterfaceList.size() && i < FInterfaceList.size(); ++i)
                FOrgInterfaceList[i]->Assign(FInterfaceList[i].get());
            // Written back: asked once only.
            for (TPolyListRef& l : FInterfaceList)
                l->SetModified(false);
        } else if (answer == 7) {
            // Dropped edits clear the flags as well; otherwise a second close event would ask
            // again.
            Model().SetModified(false);
            for (TPolyListRef& l : FInterfaceList)
                l->SetModified(false);
        } else {
            e->ignore();
            return;
        }
    }
    Model().SetModified(false);
    TKelAD00Form::closeEvent(e);
}

bool TDwaRV00FORM::eventFilter(QObject* o, QEvent* e) {
    if (o == PaintBox && e->type() == QEvent::Paint && !FInPaint) {
        // The overlay is part of the plotted picture: lists or colours that
        // changed since the last plot are plotted again first.
        if (FOverlayKey != ListsKey() || FPlottedColours != ColourKey()) {
            // DovPlot may cause paint events of its own; the flag keeps them from starting another
            // plot. The plot runs the draw proc, which rebuilds the overlay and stores the new
            // keys.
            FInPaint = true;
            DovPlot();
            FInPaint = false;
        }
    }
    return TKelAD00Form::eventFilter(o, e);
}

namespace {

// FNV-1a over the bytes of values.
struct THash {
    uint64_t h = 1469598103934665603ull;
    // Works on the raw bytes of the value, so it suits types without padding, such as the
    // integers, doubles and bools added here. Padding bytes could make equal values hash
    // differently.
    template <class T> void Add(const T& v) {
        unsigned char b[sizeof(T)];
        std::memcpy(b, &v, sizeof b);
        for (unsigned char c : b)
            h = (h ^ c) * 1099511628211ull;
    }
};

} // namespace

// Hashes the counts along with the coordinates, so that the same points split differently give
// another key: one and two points hash as 1, a, 2, b, c, but two and one as 2, a, b, 1, c. Null
// lists and null polylines count as empty. Only X and Y go in.
uint64_t TDwaRV00FORM::ListsKey() const {
    THash k;
    k.Add(PolyListCount());
    for (int32_t t = 0; t < PolyListCount(); ++t) {
        IRvPolylineList* l = GetPolyList(t);
        const int32_t n = l ? l->GetCount() : 0;
        k.Add(n);
        for (int32_t i = 0; i < n; ++i) {
            IRvPolyline* poly = l->GetItems(i);
            const int32_t m = poly ? poly->GetCount() : 0;
            k.Add(m);
            for (int32_t j = 0; j < m; ++j) {
                const TPointX q = poly->GetPoints(j);
                k.Add(q.dX);
                k.Add(q.dY);
            }
        }
    }
    return k.h;
}

// Changes when the tool starts or ends and when another tab or row is selected, which are the
// things that decide between the active and inactive colours. The const_cast serves only to reach
// the current tool.
uint64_t TDwaRV00FORM::ColourKey() const {
    THash k;
    auto* tool =
        dynamic_cast<TToolEditBoundary*>(const_cast<TDwaRV00FORM*>(this)->Model().ToolMgr().CurTool());
    k.Add(tool != nullptr);
    if (tool)
        for (int32_t t = 0; t < PolyListCount(); ++t)
            for (int32_t i = 0; GetPolyList(t) && i < GetPolyList(t)->GetCount(); ++i)
                k.Add(tool->IsSelectPoly(t, i));
    return k.h;
}

// Rebuilds the overlay by writing the lists as a drawing file and loading it back. With redraw
// false the caller has to see to the plotting, as the draw proc does.
void TDwaRV00FORM::MakeHViewDov(bool redraw) {
    TPlotCtl* plot = Model().GetPlotCtl();
    const TSetViewAngle* view = plot ? plot->lpViewAngle[0] : nullptr;
    // Without a usable view there is nothing to place the boundaries by, so the present overlay
    // and its keys stay as they are.
    if (!IsTableRecord(view))
        return;
    const TSetViewAngle v = *view;
    const uint64_t key = ListsKey();
    TPlotCtl* built = nullptr;
    if (auto file = win::CreateUniqueFile(win::AppTempFolder(), "RVB", ".dov")) {
        // The temporary drawing goes in every case.
        struct TRemove {
            std::string f;
            ~TRemove() {
                std::error_code ec;
                // The error_code form does not throw for a failed removal, which matters in a
                // destructor that may run while an exception is under way.
                std::filesystem::remove(f, ec);
            }
        } remove{*file};
        try {
            TDovCanvas cv;
            cv.BeginWriteData(Utf8ToUtf16(*file), u"");
            const TDiskSetPaper paper = v.PaperSize;
            // Repeats the page's own scale, origin, angle and paper, so that the boundary points
            // fall on the same places as the page's.
            cv.addViewAngle(1, v.nScale, "", v.dOrgX, v.dOrgY, v.dX, v.dY, v.dAngle, &paper);
            cv.addLineStyle(10, "Boundary", 0, 0, 2.0, 1.0, 0, 0, 0, 0);
            cv.LineNo = 10;
            for (int32_t t = 0; t < PolyListCount(); ++t) {
                IRvPolylineList* l = GetPolyList(t);
                for (int32_t i = 0; l && i < l->GetCount(); ++i) {
                    IRvPolyline* poly = l->GetItems(i);
                    // Each polyline gets a block of its own, whose number carries tab and index.
                    // UpdateColorMode finds the polyline again from that number.
                    const int32_t no = BoundaryBlockNo(t, i);
                    cv.addBlock(no, "", 0);
                    cv.BlockNo = no;
                    cv.Color = ColourNoOf(t, i);
                    std::vector<TPointX> pts;
                    for (int32_t k = 0; poly && k < poly->GetCount(); ++k)
                        pts.push_back(poly->GetPoints(k));
                    // A line needs two points. A polyline with fewer leaves its block empty and
                    // shows only through the tool's markers.
                    if (pts.size() > 1)
                        cv.PlotPolyLine(int32_t(pts.size()), pts.data());
                }
            }
            cv.EndWriteData();
            built = NewPlotCtl();
            // A plot that failed to load is freed at once, so built is either a complete overlay
            // or null.
            if (!LoadDrawingFileChecked(*file, built, nullptr, TBrelReadSkipRec())) {
                DeletePlotCtl(built);
                built = nullptr;
            } else {
                brelUpdateDRect(built, v.nScale > 0 ? v.nScale : 1000);
            }
        } catch (const std::exception&) {
            // A standard exception ends here with no overlay, so it does not escape through the
            // plot or paint event that asked for the rebuild.
            if (built)
                DeletePlotCtl(built);
            built = nullptr;
        }
    }
    if (FOverlay)
        DeletePlotCtl(FOverlay);
    // The old overlay goes even when the new one failed, so outdated boundaries are not shown. The
    // keys below are stored in that case too: the paint filter then does not plot on every paint,
    // while the draw proc tries again at the next plot.
    FOverlay = built;
    FOverlayKey = key;
    FPlottedColours = ColourKey();
    if (redraw)
        DovPlot();
}

// With no boundary tool running, every polyline takes the active colour; with one, only the
// selected polyline does.
int32_t TDwaRV00FORM::ColourNoOf(int32_t t, int32_t i) {
    auto* tool = dynamic_cast<TToolEditBoundary*>(Model().ToolMgr().CurTool());
    const TColorRec& c = RvColorTable(t);
    return !tool || tool->IsSelectPoly(t, i) ? c.ActiveColor_CAD : c.InactiveColor_CAD;
}

// Recolours the loaded overlay in place by the same rule as ColourNoOf, so that the colours fit
// the selection at the moment of the plot.
void TDwaRV00FORM::UpdateColorMode() {
    if (!FOverlay)
        return;
    auto* tool = dynamic_cast<TToolEditBoundary*>(Model().ToolMgr().CurTool());
    for (TBlock* b = FOverlay->lpTopBlock; b; b = b->lpNext) {
        if (!IsBoundaryBlock(b->nBlock))
            continue;
        // Bits 16 to 23 hold the tab and the low 16 bits the index: low bytes of 0x020005 mean tab
        // 2, polyline 5.
        const int32_t t = (b->nBlock >> 16) & 0xFF, i = b->nBlock & 0xFFFF;
        const TColorRec& c = RvColorTable(t);
        const bool active = !tool || tool->IsSelectPoly(t, i);
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            h->nColor = active ? c.ActiveColor_CAD : c.InactiveColor_CAD;
    }
}

// ---------------------------------------------------------------------------

TDwaRV01FORM::TDwaRV01FORM(TDwaRV00FORM* owner, TBrelToolManager* mgr)
    : QWidget(owner, Qt::Tool), FOwner(owner), FToolMgr(mgr) {
    setObjectName("DwaRV01FORM");
    setWindowTitle(QStringLiteral("境界線入力"));
    auto* v = new QVBoxLayout(this);
    TabCtl = new QTabBar(this);
    TabCtl->setObjectName("TabCtl");
    v->addWidget(TabCtl);
    auto* modes = new QHBoxLayout;
    FModes = new QButtonGroup(this);
    FModes->setExclusive(true);
    // The button id is the mode's own value, so EditMode can turn the checked id straight back
    // into a mode.
    auto mode = [&](QToolButton*& b, const char* name, const QString& hint, int id) {
        b = new QToolButton(this);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setText(hint);
        b->setCheckable(true);
        FModes->addButton(b, id);
        modes->addWidget(b);
    };
    mode(sbnMode_None, "sbnMode_None", QString(), emNone);
    mode(sbnMode_Add, "sbnMode_Add", QStringLiteral("座標追加(マウス操作)"), emAdd);
    mode(sbnMode_Edit, "sbnMode_Edit", QStringLiteral("座標編集(マウス操作)"), emEdit);
    mode(sbnMode_Delete, "sbnMode_Delete", QStringLiteral("座標削除(マウス操作)"), emDelete);
    // An exclusive group keeps one button checked, so having no mode needs a button too. It stays
    // hidden and is checked from code.
    sbnMode_None->hide();
    sbnMode_None->setChecked(true);
    v->addLayout(modes);
    lstPolylineList = new QListWidget(this);
    lstPolylineList->setObjectName("lstPolylineList");
    v->addWidget(lstPolylineList);
    auto button = [&](QPushButton*& b, const char* name, const QString& text) {
        b = new QPushButton(text, this);
        b->setObjectName(name);
        v->addWidget(b);
    };
    button(btnAddLine, "btnAddLine", QStringLiteral("境界線追加"));
    button(btnAddDel, "btnAddDel", QStringLiteral("境界線削除"));
    edtPointCount = new QSpinBox(this);
    edtPointCount->setObjectName("edtPointCount");
    edtPointCount->setRange(0, 9999);
    v->addWidget(edtPointCount);
    mgPoints = new QTableWidget(2, 2, this);
    mgPoints->setObjectName("mgPoints");
    mgPoints->setHorizontalHeaderLabels({QStringLiteral("X座標"), QStringLiteral("Y座標")});
    v->addWidget(mgPoints);
    button(btnAddPnt, "btnAddPnt", QStringLiteral("座標追加"));
    button(btnInsPnt, "btnInsPnt", QStringLiteral("座標挿入"));
    button(btnDelPnt, "btnDelPnt", QStringLiteral("座標削除"));
    button(btnMoveUp, "btnMoveUp", QStringLiteral("↑"));
    btnMoveUp->setToolTip(QStringLiteral("一つ上の座標と入れ換え"));
    button(btnMoveDown, "btnMoveDown", QStringLiteral("↓"));
    btnMoveDown->setToolTip(QStringLiteral("一つ下の座標と入れ換え"));

    // idClicked comes only from clicks and not from setChecked, which is why SetEditMode and
    // ToolCancel call Changed themselves.
    connect(FModes, &QButtonGroup::idClicked, this, [this](int) { Changed(); });
    connect(TabCtl, &QTabBar::currentChanged, this, [this](int) {
        if (FFilling)
            return;
        // Leaves the edit mode first and so drops a picked point, whose indices belong to the tab
        // being left.
        ToolCancel();
        DispPolylineList();
        WorkRedraw();
    });
    connect(lstPolylineList, &QListWidget::currentRowChanged, this, [this](int) {
        if (FFilling)
            return;
        DispPntGrid();
        Changed();
    });
    connect(btnAddLine, &QPushButton::clicked, this, [this] {
        if (!CurPolyList())
            return;
        const int32_t i = CurPolyList()->Add();
        // The list is filled again before the selection, because SetPolyIndex ignores a row that
        // is not there yet.
        DispPolylineList();
        SetPolyIndex(i);
    });
    connect(btnAddDel, &QPushButton::clicked, this, [this] {
        if (!CurPolyList() || PolyIndex() < 0)
            return;
        CurPolyList()->Delete(PolyIndex());
        DispPolylineList();
        Changed();
    });
    connect(btnAddPnt, &QPushButton::clicked, this, [this] { AddPntClick(); });
    connect(btnInsPnt, &QPushButton::clicked, this, [this] { InsPntClick(); });
    connect(btnDelPnt, &QPushButton::clicked, this, [this] {
        IRvPolyline* p = CurPoly();
        const int r = mgPoints->currentRow();
        // Also covers the placeholder row of an empty polyline, which can be current although it
        // stands for no point.
        if (!p || p->GetCount() == 0 || r < 0 || r >= p->GetCount())
            return;
        p->Delete(r);
        DispPntGrid();
        Changed();
    });
    auto move = [this](int delta) {
        IRvPolyline* p = CurPoly();
        const int r = mgPoints->currentRow();
        // Refuses a step past either end: row 0 cannot go up and the last row cannot go down.
        if (!p || p->GetCount() < 2 || r < 0 || r + delta < 0 || r + delta >= p->GetCount())
            return;
        p->Exchange(r, r + delta);
        DispPntGrid();
        // DispPntGrid keeps the row number, not the point, so the selection is moved along to stay
        // on the same point.
        mgPoints->setCurrentCell(r + delta, 0);
        Changed();
    };
    connect(btnMoveUp, &QPushButton::clicked, this, [move] { move(-1); });
    connect(btnMoveDown, &QPushButton::clicked, this, [move] { move(1); });
    connect(edtPointCount, &QSpinBox::valueChanged, this, [this](int v) { PointCountChanged(v); });
    // The signal also comes while DispPntGrid fills the table; CommitCell tells the two apart by
    // FFilling.
    connect(mgPoints, &QTableWidget::cellChanged, this, [this](int r, int c) { CommitCell(r, c); });
}

// The panel only points to the form's vector and edits the lists in it directly. Tabs appear from
// two lists on; FFilling silences the tab signals while they are replaced, and the polyline list
// is then filled once.
void TDwaRV01FORM::SetInterfaceList(std::vector<TPolyListRef>* lists) {
    FInterfaceList = lists;
    FFilling = true;
    while (TabCtl->count() > 0)
        TabCtl->removeTab(0);
    if (lists && lists->size() >= 2)
        for (TPolyListRef& l : *lists)
            TabCtl->addTab(QString::fromStdString(FromAnsi(l->GetTabName())));
    TabCtl->setVisible(lists && lists->size() >= 2);
    if (TabCtl->count() > 0)
        TabCtl->setCurrentIndex(0);
    FFilling = false;
    DispPolylineList();
}

// A tab bar without tabs reports -1. This becomes 0, so that a single list, which gets no tab, is
// still the current one.
int32_t TDwaRV01FORM::TabIndex() const {
    return std::max(TabCtl->currentIndex(), 0);
}

void TDwaRV01FORM::SetTabIndex(int32_t i) {
    if (i >= 0 && i < TabCtl->count())
        TabCtl->setCurrentIndex(i);
}

// Null when no lists are set or the tab has no list, so callers test the result first.
IRvPolylineList* TDwaRV01FORM::CurPolyList() const {
    if (!FInterfaceList || TabIndex() >= int32_t(FInterfaceList->size()))
        return nullptr;
    return (*FInterfaceList)[size_t(TabIndex())].get();
}

int32_t TDwaRV01FORM::PolyIndex() const {
    return lstPolylineList->currentRow();
}

void TDwaRV01FORM::SetPolyIndex(int32_t i) {
    if (i >= 0 && i < lstPolylineList->count())
        lstPolylineList->setCurrentRow(i);
}

// Null when no row is selected or the row is beyond the list. The index is checked against the
// list itself, since the widget can lag behind it until it is filled again.
IRvPolyline* TDwaRV01FORM::CurPoly() const {
    IRvPolylineList* l = CurPolyList();
    const int32_t i = PolyIndex();
    if (!l || i < 0 || i >= l->GetCount())
        return nullptr;
    return l->GetItems(i);
}

// An id outside emAdd to emDelete, including the -1 for no checked button, counts as no mode.
TRvEditMode TDwaRV01FORM::EditMode() const {
    const int id = FModes->checkedId();
    return id >= emAdd && id <= emDelete ? TRvEditMode(id) : emNone;
}

void TDwaRV01FORM::SetEditMode(TRvEditMode m) {
    if (QAbstractButton* b = FModes->button(int(m)))
        b->setChecked(true);
    Changed();
}

void TDwaRV01FORM::DispPolylineList() {
    // Read before clear, which resets the current row.
    int32_t keep = lstPolylineList->currentRow();
    FFilling = true;
    lstPolylineList->clear();
    IRvPolylineList* l = CurPolyList();
    const int32_t n = l ? l->GetCount() : 0;
    for (int32_t i = 0; i < n; ++i)
        lstPolylineList->addItem(QStringLiteral("境界線%1").arg(i + 1));
    // Keeps the row where possible: row 4 with three polylines left becomes row 2, and no row
    // becomes the first.
    if (n > 0)
        lstPolylineList->setCurrentRow(std::clamp(keep < 0 ? 0 : keep, 0, n - 1));
    FFilling = false;
    // Called explicitly, because the row signal that would normally do it was ignored under
    // FFilling.
    DispPntGrid();
}

void TDwaRV01FORM::DispPntGrid() {
    const int keepRow = mgPoints->currentRow();
    FFilling = true;
    IRvPolyline* p = CurPoly();
    // The spin box's handler does not look at FFilling, so its signals are blocked while the count
    // is set.
    const bool wasBlocked = edtPointCount->blockSignals(true);
    // An empty or missing polyline shows one disabled row of dashes and a count of 0.
    if (!p || p->GetCount() == 0) {
        mgPoints->setRowCount(1);
        mgPoints->setItem(0, 0, new QTableWidgetItem("-"));
        mgPoints->setItem(0, 1, new QTableWidgetItem("-"));
        mgPoints->setEnabled(false);
        edtPointCount->setValue(0);
    } else {
        mgPoints->setEnabled(true);
        edtPointCount->setValue(p->GetCount());
        mgPoints->setRowCount(p->GetCount());
        for (int32_t r = 0; r < p->GetCount(); ++r) {
            const TPointX q = p->GetPoints(r);
            mgPoints->setItem(r, 0, new QTableWidgetItem(Number(q.dX)));
            mgPoints->setItem(r, 1, new QTableWidgetItem(Number(q.dY)));
        }
        mgPoints->setCurrentCell(std::clamp(keepRow, 0, p->GetCount() - 1), 0);
    }
    edtPointCount->blockSignals(wasBlocked);
    FFilling = false;
}

// Takes a user's cell edit into the current polyline; column 0 is X and column 1 is Y. Text that
// is not a number puts the stored values back into the table.
void TDwaRV01FORM::CommitCell(int32_t row, int32_t col) {
    IRvPolyline* p = CurPoly();
    if (FFilling || !p || row < 0 || row >= p->GetCount() || col < 0 || col > 1)
        return;
    bool ok = false;
    const double value = mgPoints->item(row, col)->text().toDouble(&ok);
    if (!ok) {
        DispPntGrid();
        return;
    }
    const TPointX q = p->GetPoints(row);
    // A difference below 1e-8 counts as no edit and does not mark or redraw anything. The
    // comparison is with the full value: typing 1.235 over a stored 1.23456 does move the point.
    if (col == 0 && std::fabs(q.dX - value) >= 1e-8)
        p->SetPoints(row, TPointX(value, q.dY, 0));
    else if (col == 1 && std::fabs(q.dY - value) >= 1e-8)
        p->SetPoints(row, TPointX(q.dX, value, 0));
    else
        return;
    Changed();
}

// Appends a copy of the last point, or (0, 0) to an empty polyline, and makes its row current,
// ready for typing. Without a selected polyline, a new one is started first.
void TDwaRV01FORM::AddPntClick() {
    if (!CurPolyList())
        return;
    if (!CurPoly()) {
        const int32_t i = CurPolyList()->Add();
        DispPolylineList();
        SetPolyIndex(i);
    }
    IRvPolyline* p = CurPoly();
    if (p->GetCount() == 0)
        p->Add(0, 0, 0);
    else
        p->Add(p->GetLast().dX, p->GetLast().dY, 0);
    DispPntGrid();
    mgPoints->setCurrentCell(p->GetCount() - 1, 0);
    Changed();
}

void TDwaRV01FORM::InsPntClick() {
    if (!CurPolyList())
        return;
    if (!CurPoly()) {
        const int32_t i = CurPolyList()->Add();
        DispPolylineList();
        SetPolyIndex(i);
    }
    IRvPolyline* p = CurPoly();
    if (p->GetCount() == 0) {
        p->Add(0, 0, 0);
        DispPntGrid();
        return;
    }
    // Row r of the panel is point r; a point before r takes the midpoint of
    // r-1 and r, before the first a copy of the first.
    const int32_t r = std::clamp(mgPoints->currentRow(), 0, p->GetCount() - 1);
    TPointX q = p->GetPoints(0);
    if (r >= 1) {
        const TPointX a = p->GetPoints(r - 1), b = p->GetPoints(r);
        q = TPointX((a.dX + b.dX) / 2, (a.dY + b.dY) / 2, 0);
    }
    p->Insert(r, q.dX, q.dY, 0);
    DispPntGrid();
    Changed();
}

void TDwaRV01FORM::PointCountChanged(int value) {
    IRvPolyline* p = CurPoly();
    // An unchanged count needs no work, and without a polyline there is nothing to resize.
    if (!p || value == p->GetCount())
        return;
    p->SetCount(value);
    DispPntGrid();
    Changed();
}

// Called after changes of mode, selection or points. The callback, set by the tool, drops a
// half-finished point move; it is tested because the panel can exist before the tool has set it.
void TDwaRV01FORM::Changed() {
    if (OnChangeEditMode)
        OnChangeEditMode();
    WorkRedraw();
}

void TDwaRV01FORM::WorkRedraw() {
    FOwner->Model().WorkRedraw();
    FOwner->ShowGuideMes(0);
    FOwner->PaintBox->update();
}

// Returns to no mode without ending the tool; through Changed, a picked point is dropped too.
void TDwaRV01FORM::ToolCancel() {
    sbnMode_None->setChecked(true);
    Changed();
}

void TDwaRV01FORM::closeEvent(QCloseEvent* e) {
    // The panel stays; the tool ends once this event is over (ending it
    // frees the panel).
    e->ignore();
    // The form is the timer's context, so the call is dropped if the form goes first. The manager
    // is captured by itself, because this panel is deleted while Cancel runs.
    if (TBrelToolManager* mgr = FToolMgr)
        QTimer::singleShot(0, FOwner, [mgr] { mgr->Cancel(); });
}

// ---------------------------------------------------------------------------

TToolEditBoundary::TToolEditBoundary(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {}

// Stores the panel's place and selected row under the form's handle, from which Created restores
// them the next time. This needs the form still alive, which its destructor ensures by cancelling
// the tools first.
TToolEditBoundary::~TToolEditBoundary() {
    if (FSubForm && FForm) {
        TSubFormInfo& e = SubFormInfoList().Entry(FForm->Handle());
        const QRect g = FSubForm->geometry();
        e.Left = g.left(), e.Top = g.top(), e.Width = g.width(), e.Height = g.height();
        e.ListIndex = FSubForm->PolyIndex();
    }
    delete FSubForm;
    FSubForm = nullptr;
    if (mIF() && FForm)
        mIF()->AllRedraw();
}

void TToolEditBoundary::Created() {
    FForm = TDwaRV00FORM::OfInterface(mIF());
    // On a window of another kind the tool stays without a panel; the other methods therefore test
    // FSubForm before using it.
    if (!FForm)
        return;
    FSubForm = new TDwaRV01FORM(FForm, ToolMgr());
    FSubForm->OnChangeEditMode = [this] {
        // After a change in the panel, the picked indices may no longer mean the same point, so a
        // move that was begun starts over.
        FEditIndex = 0;
        if (mIF()) {
            mIF()->UpdateLuLines();
            mIF()->AllRedraw();
        }
    };
    FSubForm->SetInterfaceList(&FForm->GetInterfaceList());
    if (TSubFormInfo* e = SubFormInfoList().Find(FForm->Handle())) {
        FSubForm->setGeometry(e->Left, e->Top, e->Width, e->Height);
        FSubForm->SetPolyIndex(e->ListIndex);
        FSubForm->DispPntGrid();
    } else {
        const QRect r = FForm->geometry();
        FSubForm->adjustSize();
        // With no stored place, the panel opens at the upper right inside the form.
        FSubForm->move(r.right() - FSubForm->width(), r.top());
    }
    FSubForm->show();
    FEditIndex = 0;
}

void TToolEditBoundary::SetCurrent() {
    if (mIF())
        mIF()->AllRedraw();
}

// Undoes one stage at a time: first the picked point, then the edit mode, and only then may the
// tool end. With a point picked in edit mode, the third request is the first to return true.
bool TToolEditBoundary::CanCancel() {
    if (!FSubForm)
        return true;
    if (FEditIndex != 0) {
        FEditIndex = 0;
        return false;
    }
    if (FSubForm->EditMode() != emNone) {
        FSubForm->SetEditMode(emNone);
        return false;
    }
    return true;
}

// Without a panel, every polyline counts as selected.
bool TToolEditBoundary::IsSelectPoly(int32_t TabIdx, int32_t nIdx) const {
    return !FSubForm || (TabIdx == FSubForm->TabIndex() && nIdx == FSubForm->PolyIndex());
}

// Finds the point near a position in the current list. Polylines are searched from the last to the
// first, and the first with a point inside the hit rectangle wins, even if another has a nearer
// one. Within it, the point closest to the rectangle's centre is taken, the lower index on a tie.
// Both indices are -1 when nothing is hit.
bool TToolEditBoundary::HitPolylineList(double dX, double dY, int32_t& PolyIdx, int32_t& PntIdx) {
    PolyIdx = PntIdx = -1;
    IRvPolylineList* l = FSubForm ? FSubForm->CurPolyList() : nullptr;
    if (!l || !mIF())
        return false;
    const gdi::TGdiRect r = mIF()->GetHitRect(dX, dY);
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    for (int32_t i = l->GetCount() - 1; i >= 0; --i) {
        IRvPolyline* p = l->GetItems(i);
        double best = 1e300;
        int32_t bestIdx = -1;
        for (int32_t k = 0; k < p->GetCount(); ++k) {
            const TPointX q = p->GetPoints(k);
            double px = 0, py = 0;
            // Brings the point into the units of the hit rectangle, so that the rectangle test and
            // the distances compare like with like.
            mIF()->ConvAxis1(q.dX, q.dY, px, py);
            if (px < r.left || px > r.right || py < r.top || py > r.bottom)
                continue;
            const double d = std::hypot(px - cx, py - cy);
            if (d < best) {
                best = d;
                bestIdx = k;
            }
        }
        if (bestIdx >= 0) {
            PolyIdx = i;
            PntIdx = bestIdx;
            return true;
        }
    }
    return false;
}

// Carries out a click according to the panel's mode. Adding and deleting take one click; moving
// takes two, the first picking the point and the second placing it, with FEditIndex telling them
// apart. The result is false in every case.
bool TToolEditBoundary::SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) {
    QuerySelect = true;
    if (!FSubForm)
        return false;
    const double X = AHitInfo.HitXYD.dX, Y = AHitInfo.HitXYD.dY;
    IRvPolylineList* l = FSubForm->CurPolyList();
    auto refresh = [&](int32_t poly) {
        // The table shows the selected polyline only, so it is filled again only when that one
        // changed.
        if (poly == FSubForm->PolyIndex())
            FSubForm->DispPntGrid();
        mIF()->UpdateLuLines();
        mIF()->AllRedraw();
        if (FForm)
            FForm->PaintBox->update();
    };
    switch (FSubForm->EditMode()) {
    case emAdd:
        if (!l)
            break;
        // A click with nothing selected starts a new polyline and selects it, so CurPoly is there
        // for the point.
        if (!FSubForm->CurPoly()) {
            const int32_t i = l->Add();
            FSubForm->DispPolylineList();
            FSubForm->SetPolyIndex(i);
        }
        FSubForm->CurPoly()->Add(X, Y, 0);
        refresh(FSubForm->PolyIndex());
        break;
    case emEdit:
        if (FEditIndex == 0) {
            if (HitPolylineList(X, Y, FPolyIdx, FPntIdx))
                FEditIndex = 1;
        } else {
            // The indices come from the earlier click, so they are checked against the list as it
            // is now.
            if (l && FPolyIdx >= 0 && FPolyIdx < l->GetCount() && FPntIdx < l->GetItems(FPolyIdx)->GetCount())
                l->GetItems(FPolyIdx)->SetPoints(FPntIdx, TPointX(X, Y, 0));
            refresh(FPolyIdx);
            FEditIndex = 0;
        }
        break;
    case emDelete:
        if (l && HitPolylineList(X, Y, FPolyIdx, FPntIdx)) {
            l->GetItems(FPolyIdx)->Delete(FPntIdx);
            refresh(FPolyIdx);
        }
        break;
    case emNone:
        break;
    }
    return false;
}

// Draws a small square with a cross at a point, and a second, larger square round a polyline's
// first point, which shows where it starts.
void TToolEditBoundary::Marker(gdi::TGdiDevice* c, const THitXYD& xyd, const TPointX& p, bool first) {
    int32_t x = 0, y = 0;
    ConvAxisPixel(p.dX, p.dY, x, y);
    // Moves from the view's pixels to those of the canvas, whose origin Xyd gives.
    x -= xyd.iOrgX;
    y -= xyd.iOrgY;
    const int32_t e = first ? 7 : 4;
    const int32_t w = FForm ? FForm->PaintBox->width() : 0, h = FForm ? FForm->PaintBox->height() : 0;
    // The margin covers the marker's own size, so one that is partly visible at the edge is still
    // drawn: a first point at x = -7 is kept, at -8 skipped.
    if (x < -e || y < -e || x > w + e || y > h + e)
        return;
    auto square = [&](int32_t s) {
        // Five points, the last repeating the first, because Polyline does not close the figure
        // itself.
        const gdi::TGdiPoint q[] = {
            {x - s, y - s}, {x + s, y - s}, {x + s, y + s}, {x - s, y + s}, {x - s, y - s}};
        c->Polyline(q, 5);
    };
    square(4);
    if (first)
        square(6);
    const gdi::TGdiPoint v[] = {{x, y - 4}, {x, y + 4}}, hz[] = {{x - 4, y}, {x + 4, y}};
    c->Polyline(v, 2);
    c->Polyline(hz, 2);
}

void TToolEditBoundary::DrawShape(gdi::TGdiDevice* ACanvas, const THitXYD& Xyd, bool) {
    IRvPolylineList* l = FSubForm ? FSubForm->CurPolyList() : nullptr;
    if (!ACanvas || !l)
        return;
    const int32_t t = FSubForm->TabIndex();
    // The colour table has five rows, so the sixth tab takes the colours of the first again.
    const TColorRec c = FSubForm->GetRvColorTable(t % 5);
    const TRvEditMode mode = FSubForm->EditMode();
    int32_t hp = -1, hk = -1;
    // Only moving and deleting act on an existing point, so only they look for one under the
    // cursor.
    if (mode == emEdit || mode == emDelete)
        HitPolylineList(Xyd.dX, Xyd.dY, hp, hk);
    for (int32_t i = l->GetCount() - 1; i >= 0; --i) {
        auto pen =
            gdi::TGdiPen::Create(gdi::PS_SOLID, 1, IsSelectPoly(t, i) ? c.ActiveColor : c.InactiveColor);
        ACanvas->SelectObject(pen.get());
        IRvPolyline* p = l->GetItems(i);
        for (int32_t k = 0; k < p->GetCount(); ++k)
            if (!(i == hp && k == hk))
                Marker(ACanvas, Xyd, p->GetPoints(k), k == 0);
    }
    // Drawn after all the others, so that the red marker is not covered where points lie close
    // together.
    if (hp >= 0) {
        auto red = gdi::TGdiPen::Create(gdi::PS_SOLID, 1, 0x0000FF);
        ACanvas->SelectObject(red.get());
        Marker(ACanvas, Xyd, l->GetItems(hp)->GetPoints(hk), hk == 0);
    }
    // Draws a dotted line through the given points as a preview of what the next click would make.
    auto band = [&](std::initializer_list<TPointX> pts, uint32_t colour) {
        auto pen = gdi::TGdiPen::Create(gdi::PS_DOT, 1, colour);
        ACanvas->SelectObject(pen.get());
        std::vector<gdi::TGdiPoint> q;
        for (const TPointX& p : pts) {
            int32_t x = 0, y = 0;
            ConvAxisPixel(p.dX, p.dY, x, y);
            q.push_back({x - Xyd.iOrgX, y - Xyd.iOrgY});
        }
        ACanvas->Polyline(q.data(), int32_t(q.size()));
    };
    const TPointX cur(Xyd.dX, Xyd.dY);
    if (mode == emAdd && FSubForm->CurPoly() && FSubForm->CurPoly()->GetCount() > 0)
        band({FSubForm->CurPoly()->GetLast(), cur}, c.ActiveColor);
    if (mode == emEdit && FEditIndex == 1 && FPolyIdx >= 0 && FPolyIdx < l->GetCount()) {
        IRvPolyline* p = l->GetItems(FPolyIdx);
        const int32_t n = p->GetCount();
        // The picked point may have gone from the polyline since the first click; there is then
        // nothing to preview.
        if (FPntIdx >= n)
            return;
        const uint32_t colour = IsSelectPoly(t, FPolyIdx) ? c.ActiveColor : c.InactiveColor;
        // Joins the cursor to the neighbours the moved point has: of four points, moving point 2
        // gives 1, cursor, 3, while moving 0 or 3 gives a single line. A lone point is joined to
        // its old place.
        if (FPntIdx == 0)
            band({cur, p->GetPoints(n > 1 ? 1 : 0)}, colour);
        else if (FPntIdx < n - 1)
            band({p->GetPoints(FPntIdx - 1), cur, p->GetPoints(FPntIdx + 1)}, colour);
        else
            band({p->GetPoints(FPntIdx - 1), cur}, colour);
    }
}

std::string TToolEditBoundary::GetGuideMessage(uint32_t) {
    // Without a panel this falls to the general text, the same as with no mode chosen.
    switch (FSubForm ? FSubForm->EditMode() : emNone) {
    case emAdd:
        return "境界線の入力/編集(座標追加)";
    case emEdit:
        return "境界線の入力/編集(座標移動)";
    case emDelete:
        return "境界線の入力/編集(座標削除)";
    default:
        return "境界線の入力/編集";
    }
}

std::string TToolEditBoundary::GetHintMessage() {
    switch (FSubForm ? FSubForm->EditMode() : emNone) {
    case emAdd:
        return "境界線の入力/編集(座標追加) - 任意位置をクリックで選択境界線に座標追加";
    case emEdit:
        return "境界線の入力/編集(座標移動) - 各座標をクリックで座標移動";
    case emDelete:
        return "境界線の入力/編集(座標削除) - 各座標をクリックで座標削除";
    default:
        return "境界線の入力/編集";
    }
}

void TToolEditBoundary::GetMouseCursor(THitXYD&, int32_t& ACursor, bool& ShowLine) {
    const TRvEditMode m = FSubForm ? FSubForm->EditMode() : emNone;
    // Where the next click has to hit an existing point, the hand is shown; where any position
    // will do, the cursor lines are shown instead.
    if (m == emDelete || (m == emEdit && FEditIndex == 0)) {
        ShowLine = false;
        ACursor = -21; // the hand pointer
    } else {
        ShowLine = true;
        ACursor = -1; // hidden
    }
}

void RegisterBoundaryTool() {
    // The static runs its initialiser on the first call only, so calling this again does not
    // register the tool twice.
    static const bool once = [] {
        RegisterToolClass(kToolEditBoundary, &MakeToolOf<TToolEditBoundary>);
        return true;
    }();
    (void)once;
}

} // namespace kel
