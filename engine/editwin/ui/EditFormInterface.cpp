// The edit window's answers to the window interface that concern its
// widgets: the command bar with the buttons hosts and tools add to it, the
// help of those buttons (also by the help key over them) and of the
// GUI-setting button, the floating hint, the owner of other top-level
// windows, moving the tool bars and the drawing area into a host's widget
// and back, the page copied to the clipboard, and the cursor shapes drawn
// over the picture.
#include "core/base/ScopedSetter.h"
#include "engine/controls/HelpFile.h"
#include "engine/controls/MessageDlg.h"
#include "engine/drawing/DxfOption.h"
#include "engine/editwin/DrawingOutput.h"
#include "engine/editwin/ShapeEx.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/render/AreaIndex.h"
#include "platform/sys/Codec.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLayout>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <memory>

namespace kel {

namespace {

// A live widget behind a window handle: its address or its native id;
// null for anything else, so that a stale or foreign handle does nothing.
QWidget* LiveWidget(void* handle) {
    if (!handle)
        return nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (static_cast<void*>(w) == handle ||
            (w->internalWinId() != 0 && reinterpret_cast<void*>(w->internalWinId()) == handle))
            return w;
    return nullptr;
}

// The panel lent to a host's widget: the window's tool bars stacked above
// its drawing area, as they stand in the window.
class TPanelHolder : public QWidget {
public:
    explicit TPanelHolder(QWidget* host) : QWidget(host) {
        setObjectName(QStringLiteral("pnlAll"));
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
    }
    QPointer<QObject> Keeper;
};

// Put into the host widget with the panel: when the host goes first, the
// panel returns to its window before the host's children are deleted
// (children go in the order they came, this one first). A host without a
// layout keeps the panel at its own size.
class TPanelKeeper : public QObject {
public:
    TPanelKeeper(QWidget* host, TKelAD00Form* form, TPanelHolder* holder)
        : QObject(host), FForm(form), FHolder(holder) {
        holder->Keeper = this;
        host->installEventFilter(this);
    }
    ~TPanelKeeper() override {
        // Only while the panel is still in this host (it may have moved on).
        if (FForm && FHolder && FHolder->parent() == parent())
            FForm->MoveParent(nullptr);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == parent() && e->type() == QEvent::Resize && FHolder && FHolder->parent() == o) {
            auto* host = static_cast<QWidget*>(o);
            if (!host->layout())
                FHolder->setGeometry(host->rect());
        }
        return false;
    }

private:
    QPointer<TKelAD00Form> FForm;
    QPointer<TPanelHolder> FHolder;
};

// The window's bars that go with its drawing area, top to bottom.
std::vector<QToolBar*> PanelBars(TKelAD00Form& f) {
    std::vector<QToolBar*> r;
    for (QToolBar* b : {f.tbToolBar, f.tbShortCutBar, f.tbPageBar})
        if (b)
            r.push_back(b);
    return r;
}

TPanelHolder* LentHolder(TKelAD00Form& f) {
    return f.pnlWorld ? dynamic_cast<TPanelHolder*>(f.pnlWorld->parentWidget()) : nullptr;
}

// The bars and the drawing area back in the window, each bar on its own
// line above the reduced bar, each shown or hidden as it was.
void TakeBackPanel(TKelAD00Form& f) {
    TPanelHolder* holder = LentHolder(f);
    if (!holder)
        return;
    if (holder->Keeper)
        holder->Keeper->deleteLater();
    if (QWidget* host = holder->parentWidget(); host && host->layout())
        host->layout()->removeWidget(holder);
    holder->hide();
    for (QToolBar* bar : PanelBars(f)) {
        const bool hidden = bar->isHidden();
        holder->layout()->removeWidget(bar);
        f.insertToolBar(f.tbLuDummy, bar);
        f.insertToolBarBreak(f.tbLuDummy);
        bar->setVisible(!hidden);
    }
    holder->layout()->removeWidget(f.pnlWorld);
    f.setCentralWidget(f.pnlWorld);
    delete holder;
}

} // namespace

// ---------------------------------------------------------------------------
// Command bar

void TKelAD00Form::InitToolBar() {
    if (!isVisible() || !tbToolBar || !tbShortCutBar)
        return;
    const TScopeRestore lock([this, was = updatesEnabled()] {
        setUpdatesEnabled(was);
        update();
    });
    setUpdatesEnabled(false);
    for (QToolBar* bar : {tbToolBar, tbShortCutBar}) {
        const QList<QAction*> actions = bar->actions();
        // The holder of an added button that was deleted goes with it.
        for (QAction* a : actions)
            if (auto* holder = qobject_cast<QWidgetAction*>(a); holder && !holder->defaultWidget())
                delete holder;
        // From right to left: a separator shows only when a shown button
        // stands between it and the next separator to its right. The added
        // buttons stay where they were appended, after the bar's own.
        bool seen = false;
        const QList<QAction*> left = bar->actions();
        for (auto it = left.crbegin(); it != left.crend(); ++it) {
            QAction* a = *it;
            if (a->isSeparator()) {
                a->setVisible(seen);
                seen = false;
            } else if (a->isVisible()) {
                seen = true;
            }
        }
    }
}

TBrelSpeedButton* TKelAD00Form::AddSpeedButton(int32_t tag, const QString& hint) {
    auto* b = new TBrelSpeedButton(tbShortCutBar);
    b->Tag = tag;
    b->setToolTip(hint);
    b->setObjectName(QStringLiteral("AddBtn%1").arg(FAddBtnList.size()));
    tbShortCutBar->addWidget(b);
    FAddBtnList.push_back(b);
    InitToolBar();
    return b;
}

TBrelSpeedButton* TKelAD00Form::FindSpeedButton(int32_t tag) const {
    for (const QPointer<TBrelSpeedButton>& b : FAddBtnList)
        if (b && b->Tag == tag)
            return b;
    return nullptr;
}

std::vector<TBrelSpeedButton*> TKelAD00Form::AddedButtons() const {
    std::vector<TBrelSpeedButton*> r;
    for (const QPointer<TBrelSpeedButton>& b : FAddBtnList)
        if (b)
            r.push_back(b);
    return r;
}

void* TKelAD00Form::AddButton(int32_t tag, const std::string& hint) {
    return AddSpeedButton(tag, QString::fromStdString(hint));
}

void* TKelAD00Form::SearchButton(int32_t tag) {
    return FindSpeedButton(tag);
}

void TKelAD00Form::SetHelp_AddBtn(int32_t tag, const AnsiString& file, int32_t context) {
    if (TBrelSpeedButton* b = FindSpeedButton(tag)) {
        b->HelpFile = std::string(file.data(), file.size());
        b->HelpContext = context;
    }
}

bool TKelAD00Form::AddedButtonHelp(const QKeyEvent* e, bool open) {
    if (e->key() != Qt::Key_F1 || e->modifiers() != Qt::NoModifier)
        return false;
    for (TBrelSpeedButton* b : AddedButtons()) {
        if (b->HelpContext == 0 || !b->isVisible() || !(b->underMouse() || b->hasFocus()))
            continue;
        if (open) {
            // A button that names no file has the help of the window's tools.
            const std::string file =
                b->HelpFile.empty() ? FModel->ToolMgr().HelpFile() : FromAnsi(b->HelpFile);
            if (!ShowHelp(file, b->HelpContext))
                DbgAddStringP("Drafton", ("no help for an added button: " + file).c_str());
        }
        return true;
    }
    return false;
}

void TKelAD00Form::SetGuiButtonHint(const AnsiString& hint) {
    if (QToolButton* b = Button("sbnGui"))
        b->setToolTip(QString::fromStdString(FromAnsi(hint)));
}

// ---------------------------------------------------------------------------
// Embedding

void TKelAD00Form::BuildLuDummyBar() {
    addToolBarBreak();
    tbLuDummy = addToolBar(QStringLiteral("tbLuDummy"));
    tbLuDummy->setObjectName("tbLuDummy");
    tbLuDummy->setMovable(false);
    // Each button does what its twin on the main bar does.
    struct TEntry {
        const char* Name;
        const char* Hint;
        const char* Twin;
    };
    static constexpr TEntry entries[] = {
        {"sbnNew2", "新しいウィンドウで図面を開く", "sbnNew"},
        {"sbnOpen2", "図面を開く", "sbnOpen"},
        {nullptr, nullptr, nullptr},
        {"sbnPrinterSetup2", "プリンタ設定", "PrinterSetupBtn"},
        {nullptr, nullptr, nullptr},
        {"sbnClose2", "閉じる", "btnClose"},
    };
    for (const TEntry& e : entries) {
        if (!e.Name) {
            tbLuDummy->addSeparator();
            continue;
        }
        auto* b = new QToolButton(tbLuDummy);
        b->setObjectName(QString::fromLatin1(e.Name));
        b->setText(QString::fromUtf8(e.Hint));
        b->setToolTip(QString::fromUtf8(e.Hint));
        b->setFocusPolicy(Qt::NoFocus);
        tbLuDummy->addWidget(b);
        FButtons[e.Name] = b;
        const std::string twin = e.Twin;
        connect(b, &QToolButton::clicked, this, [this, twin] {
            if (QToolButton* t = Button(twin))
                t->click();
        });
    }
    tbLuDummy->hide();
}

void TKelAD00Form::EnablePanel(bool on) {
    pnlWorld->setVisible(on);
    for (QToolBar* b : {tbToolBar, tbShortCutBar})
        b->setVisible(on);
    if (tbPageBar)
        tbPageBar->setVisible(on && FCadStyle.test(csPages) && FModel->ListNN() > 0);
    // The reduced bar's buttons are enabled as their twins are.
    for (const auto& [name, twin] :
         {std::pair{"sbnNew2", "sbnNew"}, std::pair{"sbnOpen2", "sbnOpen"},
          std::pair{"sbnPrinterSetup2", "PrinterSetupBtn"}, std::pair{"sbnClose2", "btnClose"}})
        if (QToolButton* b = Button(name))
            if (QToolButton* t = Button(twin))
                b->setEnabled(t->isEnabled());
    tbLuDummy->setVisible(!on);
    InitToolBar();
    setAcceptDrops(!on);
}

void TKelAD00Form::SetParentTo(void* window) {
    QWidget* w = LiveWidget(window);
    if (!w || !w->isWindow() || w == this || w->isAncestorOf(this))
        return;
    const bool shown = w->isVisible();
    w->setParent(this, w->windowFlags() | Qt::Window);
    if (shown)
        w->show();
}

void TKelAD00Form::MoveParent(void* parent) {
    if (!parent) {
        hide();
        pnlWorld->hide();
        TakeBackPanel(*this);
        pnlWorld->show();
        return;
    }
    QWidget* host = LiveWidget(parent);
    // Only a widget outside the lent panel (and not this window) can hold it.
    if (!host || host == this)
        return;
    const std::vector<QToolBar*> bars = PanelBars(*this);
    auto inPanel = [&](QWidget* w) {
        if (w == pnlWorld || pnlWorld->isAncestorOf(w))
            return true;
        if (TPanelHolder* held = LentHolder(*this); held && (w == held || held->isAncestorOf(w)))
            return true;
        return std::any_of(bars.begin(), bars.end(),
                           [w](QToolBar* b) { return w == b || b->isAncestorOf(w); });
    };
    if (inPanel(host))
        return;
    // From another host: home first, so that the first host's keeper lets go.
    TakeBackPanel(*this);
    auto* holder = new TPanelHolder(nullptr);
    new TPanelKeeper(host, this, holder);
    for (QToolBar* bar : bars) {
        const bool hidden = bar->isHidden();
        removeToolBar(bar);
        bar->setParent(holder);
        holder->layout()->addWidget(bar);
        bar->setVisible(!hidden);
    }
    takeCentralWidget();
    pnlWorld->setParent(holder);
    static_cast<QVBoxLayout*>(holder->layout())->addWidget(pnlWorld, 1);
    pnlWorld->show();
    holder->setParent(host);
    if (host->layout())
        host->layout()->addWidget(holder);
    else
        holder->setGeometry(host->rect());
    holder->show();
}

// ---------------------------------------------------------------------------
// Clipboard copy

bool TKelAD00Form::ClipboardCopy() {
    TPlotCtl* plot = FModel->GetPlotCtl();
    if (!plot)
        return false;
    MessagePlot(QStringLiteral("クリップボードへ転送中..."));
    const TScopeRestore off([this] { MessagePlot({}); });
    // The page's paper with its output settings, recorded for the
    // clipboard target, closed and put on the clipboard as the only data.
    const TBrelOutInfo info = FModel->MakeOutInfo(false, false);
    std::unique_ptr<gdi::TMetafileDevice> meta =
        TakeEnhMetafile(brelGetDovEnhMetaFile(3, plot, nullptr, &info));
    bool done = false;
    if (meta) {
        meta->Close();
        const std::vector<uint8_t> bytes = meta->WmfBytes();
        if (!bytes.empty()) {
            auto* data = new QMimeData;
            data->setData(ClipboardMetafileMime(),
                          QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
            QGuiApplication::clipboard()->setMimeData(data);
            done = true;
        }
    }
    if (!done)
        DbgAddStringP("Drafton", "clipboard copy: no metafile of the page");
    // The recording renewed the figures' rectangles for its own scale.
    View().PrepareContext(View().GrCtrl());
    brelCalcRect(&View().GrCtrl(), plot);
    return done;
}

// ---------------------------------------------------------------------------
// Snapping and the cursor shapes

bool TKelAD00Form::SnapAvailable() {
    return sbnSnap && sbnSnap->isVisibleTo(this);
}

void TKelAD00Form::DrawCursorShapes(QPainter& p) {
    // The hit box (a rectangle) and the two cross-hair lines (one pixel
    // wide or high, drawn as falling lines over their whole length), each
    // pixel the inverse of the one below.
    const int32_t s = FModel->HitBoxSize();
    const int32_t left = FMouse.x() - s / 2, top = FMouse.y() - s / 2;
    const int32_t w = PaintBox->width(), h = PaintBox->height();
    struct TPlace {
        int32_t X, Y, W, H;
        TShapeExType Shape;
    };
    const TPlace shapes[] = {
        {0, top + s / 2, w, 1, stLineDrops},
        {left + s / 2, 0, 1, h, stLineDrops},
        {left, top, s, s, stRectangle},
    };
    p.save();
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    for (const TPlace& c : shapes) {
        const TShapeExBox b = ShapeExBox(c.W, c.H, 1, c.Shape);
        if (c.Shape == stLineDrops) {
            // The line without its end pixel, as the device draws it; where
            // the two lines cross, the pixel is inverted twice.
            const int32_t x1 = c.X + b.X, y1 = c.Y + b.Y, x2 = c.X + b.X + b.W - 1, y2 = c.Y + b.Y + b.H - 1;
            if (x1 == x2)
                p.fillRect(QRect(x1, std::min(y1, y2), 1, std::abs(y2 - y1)), Qt::black);
            else
                p.fillRect(QRect(std::min(x1, x2), y1, std::abs(x2 - x1), 1), Qt::black);
        } else {
            // The rectangle's outline, its corners inverted once.
            const QRect r(c.X + b.X, c.Y + b.Y, b.W, b.H);
            p.fillRect(QRect(r.left(), r.top(), r.width(), 1), Qt::black);
            p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Qt::black);
            p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), Qt::black);
            p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), Qt::black);
        }
    }
    p.restore();
}

} // namespace kel
