/*
 * Runs the drawing editor's main window: it builds menus and bars from tables, keeps the paper
 * widget and scroll bars in step with the view, and turns mouse, wheel and key events into tool
 * manager calls. Drawing has two stages. PlotRect renders a rectangle into a work image and copies
 * it into FBack; painting then shows FBack with the tool shapes, area selection and snap marker on
 * top. Tagged commands meet in ItemClick, which picks the tool and refreshes guide text and
 * buttons. Flags such as FDovDrawing, FSyncingBars and FSyncingPages stop calls that come back
 * through signals or callbacks.
 */
#include "engine/editwin/ui/EditForm.h"

#include "core/base/ScopedSetter.h"
#include "engine/editwin/AreaSelectTool.h"
#include "engine/editwin/HeightCommands.h"
#include "engine/editwin/MapSheetCommands.h"
#include "engine/editwin/ui/DefaultTool.h"
#include "engine/editwin/ui/EditCommandsUi.h"
#include "engine/editwin/ui/EditFormColorModes.h"
#include "engine/editwin/ui/FileCommands.h"
#include "engine/editwin/ui/ViewCommandsUi.h"
#include "engine/editwin/ui/WindowSwitchesUi.h"

#include "engine/editwin/internal/DrawPassScope.h"

#include "core/values/ValueFormat.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/ControlState.h"
#include "engine/controls/ui/PopupOwner.h"
#include "engine/drawing/BlockClip.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/DxfOption.h"
#include "engine/editwin/EditServices.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/EditSwitches.h"
#include "engine/editwin/PrintPages.h"
#include "engine/editwin/ui/EditMenus.h"
#include "engine/editwin/ui/PrintDlg.h"
#include "engine/editwin/ui/PrintJob.h"
#include "engine/editwin/ui/ScreenCursors.h"
#include "engine/editwin/ui/SetupDwgForm.h"
#include "engine/editwin/ui/SmallDialogs.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/DrawParam.h"
#include "engine/render/DrawPlot.h"
#include "engine/render/GripBoxes.h"
#include "engine/render/qt/RenderOutput.h"
#include "engine/render/ui/WmfForm.h"
#include "platform/gdi/qt/QtPainterDevice.h"
#include "platform/sys/Codec.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace kel {

namespace {

// The length comes from the view, so the text needs no terminating zero. The bytes must be UTF-8.
QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Folds Qt's modifiers into the bit word that tools and key handling use. Others, such as Meta or
// the keypad bit, are dropped, so an equality test like shift == kShiftAlt in FormKeyDown is not
// upset by them.
uint32_t ShiftOf(Qt::KeyboardModifiers m) {
    uint32_t s = 0;
    if (m & Qt::ShiftModifier)
        s |= kShiftShift;
    if (m & Qt::AltModifier)
        s |= kShiftAlt;
    if (m & Qt::ControlModifier)
        s |= kShiftCtrl;
    return s;
}

// Debug lines of the window go to the debug window when one is present.
void LogWarning(const std::string& text) {
    DbgAddStringP("Drafton", text);
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. A marker thus keeps the same bias when it lies left of or above the paper's corner. The
// result must fit into 32 bits.
int32_t RoundHalfUp(double v) {
    return int32_t(std::floor(v + 0.5));
}

// Tool flags whose tools draw on every mouse move.
bool DrawsOnMove(int32_t flag) {
    static constexpr int32_t kFlags[] = {22,  64,  82,  96,  97,  102, 112, 114, 119, 144, 145,
                                         146, 160, 162, 176, 213, 214, 215, 216, 217, 218};
    return std::find(std::begin(kFlags), std::end(kFlags), flag) != std::end(kFlags);
}

// Started by the first call, so the times count from the first use in the process and not from the
// creation of a window.
QElapsedTimer& MonotonicClock() {
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}

// A plot into a work image at r: the origin at its corner, the clip one
// pixel beyond it.
struct TPlotScope : TDrawPassScope {
    // The work image is only as large as r. For r = (100, 50, 300, 200) the origin is (100, 50)
    // and the clip (99, 49, 301, 201).
    TPlotScope(const gdi::TGdiRect& r, bool black)
        : TDrawPassScope(r.left, r.top, {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, black) {}
};
} // namespace

// ---------------------------------------------------------------------------
// The paper panel

TEditPaper::TEditPaper(TKelAD00Form* form, QWidget* parent) : QWidget(parent), FForm(form) {
    setObjectName("pnlWaku");
    // Without tracking, Qt reports moves only while a button is held; the coordinates, the tools
    // and the hint follow the free cursor too.
    setMouseTracking(true);
    // Qt then does not erase the widget before painting, so PaintBoxPaint has to cover the whole
    // rectangle itself. Its first fillRect does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TEditPaper::paintEvent(QPaintEvent*) {
    QPainter p(this);
    FForm->PaintBoxPaint(p);
}

void TEditPaper::mousePressEvent(QMouseEvent* e) {
    // A click that activates the window does nothing else; coming from
    // the window's own tool windows it is an ordinary click.
    if (FForm->ActivatedByClick())
        FForm->MouseActivated();
    // The press is passed on in both cases. When FMouseActivate is set, PaintBoxMouseDown swallows
    // this one press and clears the flag, so the next click counts again.
    const QPoint pt = e->position().toPoint();
    FForm->PaintBoxMouseDown(e->button(), ShiftOf(e->modifiers()), pt.x(), pt.y(), false);
}

// Qt sends an ordinary press before the double click, so the tool has already had the first click
// when this call arrives with dbl set. The activation test belongs to that first press.
void TEditPaper::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    FForm->PaintBoxMouseDown(e->button(), ShiftOf(e->modifiers()), pt.x(), pt.y(), true);
}

void TEditPaper::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    FForm->PaintBoxMouseMove(ShiftOf(e->modifiers()), pt.x(), pt.y());
}

// The button does not matter: a release ends a running drag scroll and otherwise does nothing.
void TEditPaper::mouseReleaseEvent(QMouseEvent*) {
    FForm->PaintBoxMouseUp();
}

void TEditPaper::leaveEvent(QEvent*) {
    FForm->PaintBoxMouseLeave();
}

void TEditPaper::wheelEvent(QWheelEvent* e) {
    // An ignored wheel event would travel on to the window, whose own wheelEvent would add the
    // same angle to the notch count a second time.
    e->accept();
    FForm->WheelEvent(e->position().toPoint(), e->angleDelta().y(), e->modifiers());
}

// ---------------------------------------------------------------------------
// Creation

std::function<void(QMenu*, const QPoint&)>& TKelAD00Form::PopupHook() {
    // One hook serves the whole process, and the returned reference lets a caller put in a
    // function of its own. The default uses popup(), which returns at once; exec() would hold the
    // caller until the menu closes.
    static std::function<void(QMenu*, const QPoint&)> hook = [](QMenu* m, const QPoint& at) {
        if (m)
            m->popup(at);
    };
    return hook;
}

namespace {
// The list has no lock. Windows are entered, looked up and removed on the GUI thread, where Qt
// requires widgets to live anyway.
std::vector<TKelAD00Form*>& LiveFormList() {
    // Kept to the end of the process, so that windows freed late still
    // find it; windows left open are reported when the library goes.
    static auto* forms = new std::vector<TKelAD00Form*>;
    static const struct TReport {
        ~TReport() {
            if (!forms->empty())
                std::fprintf(stderr, "正常に開放していないzeDAZウィンドウが存在します(%d個)\n",
                             int(forms->size()));
        }
    } report;
    return *forms;
}
} // namespace

const std::vector<TKelAD00Form*>& TKelAD00Form::LiveForms() {
    return LiveFormList();
}

uint64_t TKelAD00Form::NextHandle() noexcept {
    // Handles start at 1 and are not used twice, so 0 is free to mean no window. A handle kept
    // after its window has gone finds nothing in FromHandle, even if a new window got the same
    // address.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

TKelAD00Form* TKelAD00Form::FromHandle(uint64_t handle) {
    for (TKelAD00Form* f : LiveFormList())
        if (f->Handle() == handle)
            return f;
    return nullptr;
}

std::function<int32_t(QWidget*, const QString&)>& TKelAD00Form::QuestionHook() {
    static std::function<int32_t(QWidget*, const QString&)> hook = [](QWidget* owner, const QString& text) {
        // Without a screen nobody could close a modal box, so the question is answered as Cancel
        // would be.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            return int32_t(2);
        QMessageBox box(QMessageBox::Question, owner ? owner->windowTitle() : QString(), text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
        // Callers get 6 for Yes, 7 for No and 2 for the rest, which includes closing the box by
        // its frame.
        switch (box.exec()) {
        case QMessageBox::Yes:
            return int32_t(6);
        case QMessageBox::No:
            return int32_t(7);
        default:
            return int32_t(2);
        }
    };
    return hook;
}

// The order of the steps is bound by what they use. The model comes before the menus and bars
// whose handlers call it. BuildMenus comes before BuildStatusBar, which needs SnapPopup and looks
// up itmSnapOn with at(), and at() throws for a name not yet entered. SetStyle touches the bars,
// the snap button and the status panels, so it follows them.
TKelAD00Form::TKelAD00Form(TPlotCtl* plot, bool owned, QWidget* parent) : QMainWindow(parent) {
    setObjectName("KelAD00Form");
    LiveFormList().push_back(this);
    // The library's start-up runs with its first window at the latest;
    // popup menus of controls without an owner belong to their window.
    EnsureLibraryStarted();
    InstallPopupOwnerRule();
    InstallDirectionCursors();
    setWindowTitle(QStringLiteral("図面出力"));
    FModel = TEditWindow::Create(plot, owned, this);
    // The host's process-wide switches as they stand when the window opens.
    FStyleCtx.WriteFileAll = EditSwitches().WriteFileAll;
    FStyleCtx.ValidZRestrain = EditSwitches().ValidZRestrain;
    FStyleCtx.HelpItemVisible = EditSwitches().HelpItemVisible;
    FStyleCtx.WheelConfig = EditSwitches().EnableWheelConfig;
    // The hit tests draw into bitmaps of their own; this device only marks
    // the window as searchable.
    FHitDevice = std::make_unique<gdi::TQtImageDevice>(1, 1, 96);
    FModel->SetDevice(FHitDevice.get());
    View().SetDpi(96);

    SettleTimer = new QTimer(this);
    SettleTimer->setObjectName("SettleTimer");
    SettleTimer->setSingleShot(true);
    SettleTimer->setInterval(int(kSettleWaitMs));
    connect(SettleTimer, &QTimer::timeout, this, [this] { SettleElapsed(); });

    BuildMenus();
    BuildToolBars();
    BuildPageBar();
    BuildLuDummyBar();

    pnlWorld = new QWidget(this);
    pnlWorld->setObjectName("pnlWorld");
    pnlWorld->setAutoFillBackground(true);
    QPalette pal = pnlWorld->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    pnlWorld->setPalette(pal);
    // The size that counts is that of this panel, not of the window, because the menu, tool and
    // status bars take their share. eventFilter turns its resizes into the model's client size.
    pnlWorld->installEventFilter(this);
    setCentralWidget(pnlWorld);
    PaintBox = new TEditPaper(this, pnlWorld);
    ScrollBarH = new QScrollBar(Qt::Horizontal, pnlWorld);
    ScrollBarH->setObjectName("ScrollBarH");
    ScrollBarV = new QScrollBar(Qt::Vertical, pnlWorld);
    ScrollBarV->setObjectName("ScrollBarV");
    for (QScrollBar* b : {ScrollBarH, ScrollBarV}) {
        // The view changes when a scroll ends, not while the thumb moves.
        b->setTracking(false);
        // A focused scroll bar would handle the arrow and page keys itself, and FormKeyDown would
        // not see them.
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(ScrollBarH, &QScrollBar::valueChanged, this, [this](int v) { ScrollBarMoved(true, v); });
    connect(ScrollBarV, &QScrollBar::valueChanged, this, [this](int v) { ScrollBarMoved(false, v); });
    pnlScrollBarBlank = new QWidget(pnlWorld);
    pnlScrollBarBlank->setObjectName("pnlScrollBarBlank");
    BuildSelectAreaPanel();
    // The centred message and the current tool's floating hint.
    pnlMessage = new QLabel(pnlWorld);
    pnlMessage->setObjectName("pnlMessage");
    pnlMessage->setAlignment(Qt::AlignCenter);
    pnlMessage->setFrameShape(QFrame::Box);
    pnlMessage->setAutoFillBackground(true);
    pnlMessage->setMargin(12);
    pnlMessage->hide();
    pnlHint = new QLabel(pnlWorld);
    pnlHint->setObjectName("pnlHint");
    pnlHint->setFrameShape(QFrame::Box);
    pnlHint->setAutoFillBackground(true);
    // The hint lies over the paper. Clicks and moves on it have to reach the paper below, or a
    // tool would go dead under its own hint.
    pnlHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    {
        QPalette hp = pnlHint->palette();
        hp.setColor(QPalette::Window, QColor(255, 255, 225));
        pnlHint->setPalette(hp);
    }
    pnlHint->hide();

    BuildStatusBar();
    setFocusPolicy(Qt::StrongFocus);
    // The stored display and snap settings of the user.
    FBackBlack = ReadRegBool("ZUROZADUZ", "BackColor", false);
    FModel->SetBackColorFlg(FBackBlack);
    // setChecked does not emit triggered, so showing the stored value does not run the command,
    // which would flip the colour and write it back.
    FItems.at("itmBack")->setChecked(FBackBlack);
    FItems.at("itmLWDisp")->setChecked(ReadRegBool("ZUROZADUZ", "LWDispMode", false));
    FModel->SetSnapData(ReadRegSnapInfo());
    // The tool set's snap window lives with the window, hidden until asked.
    if (const auto& make = EditWindowServices().CreateSnapWindow)
        FSnapWnd = make(this, FModel.get());
    PushSnapToWindow();
    // First pass with an empty style. It runs before the Connect functions because
    // UpdateUndoItems, called at the end of ConnectEditCommands, reads whether the undo item is
    // visible.
    SetStyle(TBrelStyle{});
    ConnectEditCommands(*this);
    ConnectViewCommands(*this);
    ConnectWindowSwitches(*this);
    ConnectColorModes(*this);
    ConnectPrintCommands(*this);
    ConnectSetupDwgCommand(*this);
    ConnectSmallDialogs(*this);
    ConnectFileCommands(*this);
    {
        // The tool keeps the window as its host, so it may not outlive it. The tool manager owns
        // the tool, and the destructor takes it away again before the model goes.
        IDefaultToolHost& host = *this;
        auto tool = std::make_unique<TDefaultTool>(*FModel, host);
        tool->Construct();
        FModel->ToolMgr().SetDefaultTool(std::move(tool));
    }
    resize(800, 600);
}

TKelAD00Form::~TKelAD00Form() {
    // Off the list first, so LiveForms and FromHandle do not hand out a window that is already
    // being taken apart while its tools end.
    std::erase(LiveFormList(), this);
    // A drawing area lent to a host's widget goes with its window.
    if (pnlWorld && centralWidget() != pnlWorld)
        MoveParent(nullptr);
    SettleTimer->stop();
    // Tools first: they still talk to the window; nothing is re-posted.
    if (FModel) {
        FModel->ToolMgr().AllCancel();
        FModel->ToolMgr().SetDefaultTool(nullptr);
    }
    // Released by hand to fix the moment: after the tools, which still use the model, and before
    // the base class deletes the child widgets.
    FModel.reset();
}

// Fills the menu bar and the two popup menus from tables. A parent has to stand before its
// entries, because FMenus.at throws for a menu not yet made. Submenus enter FItems as well,
// through their menu action, so the style can hide them by name like a plain item.
void TKelAD00Form::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu");
    auto makeItem = [this](QMenu* parent, const TMenuEntry& e) {
        // An entry without a name is a separator; it gets no place in FItems.
        if (e.Name.empty()) {
            parent->addSeparator();
            return;
        }
        const std::string name(e.Name);
        if (e.Submenu) {
            QMenu* m = parent->addMenu(Q(e.Caption));
            m->setObjectName(Q(e.Name));
            m->menuAction()->setObjectName(Q(e.Name));
            FMenus[name] = m;
            FItems[name] = m->menuAction();
            return;
        }
        QAction* a = parent->addAction(Q(e.Caption));
        a->setObjectName(Q(e.Name));
        if (!e.Keys.empty())
            a->setShortcut(QKeySequence(Q(e.Keys)));
        FItems[name] = a;
        const int32_t tag = e.Tag;
        // The two zoom names are tested before the tag, so they take their own path, where
        // ItemClick runs without the keep bit. An item that matches no branch does nothing here;
        // its command may hang on the same signal elsewhere, as the undo items show in
        // ConnectEditCommands.
        connect(a, &QAction::triggered, this, [this, name, tag] {
            if (name == "ZoomUp")
                ZoomUP10Click();
            else if (name == "ZoomDown")
                ZoomDown10Click();
            else if (tag != 0)
                ItemClick(tag, true);
            else if (name == "itmBack") {
                // The new colour is taken from FBackBlack, not from the check mark that Qt has
                // just toggled; SetBackColor then sets the mark to match. The setting is written
                // after the flip, so the new value is stored.
                SetBackColor(!FBackBlack);
                WriteRegBool("ZUROZADUZ", "BackColor", FBackBlack);
            } else if (name == "WMF1")
                WmfBlockClick();
            else if (name == "itmSelectAll")
                FModel->SelectAll();
            else if (name == "itmDelete")
                FModel->DeleteCommand();
            else if (name == "itmSelCancel" || name == "itmSelCancel_Sub") {
                // One Esc cancels a tool step (an area selection is a
                // tool) or clears the selection.
                if (FModel->ToolMgr().CurTool() || bEscNone) {
                    // This window's own key check took the tool's step
                    // already (bEscNone); from a tool's window the item
                    // alone sees the key and takes it.
                    if (!bEscNone)
                        EscapeToolStep();
                    // An Esc typed in this window first arrives as a shortcut override, where
                    // EscapeToolStep takes the step and sets bEscNone; the shortcut then lands
                    // here and only clears the flag. The flag is part of the test above because
                    // that step may have ended the tool. Left set, it would swallow the next Esc
                    // instead of clearing the selection.
                    bEscNone = false;
                } else
                    FModel->CancelSelectHeader();
            } else if (name == "itmPDF") {
                // The manual beside the host program, opened only when it
                // exists; else the user hears that it is not installed.
                const QString pdf = QCoreApplication::applicationDirPath() + QStringLiteral("/TeskLu.PDF");
                if (QFileInfo::exists(pdf))
                    QDesktopServices::openUrl(QUrl::fromLocalFile(pdf));
                else {
                    LogWarning("manual not found: " + pdf.toStdString());
                    dwaMessageDlg("操作手順書(PDF)がインストールされていません\r\n" + pdf.toStdString(),
                                  mtInformation, {mbOK}, 0);
                }
            } else if (name == "itmHelp") {
                HelpClick();
            } else if (name == "Contents1") {
                ContentsClick();
            } else if (name == "itmOpenSnapDlg" || name == "itmPntMode") {
                OpenSnapWindow();
            } else if (name == "itmPaper") {
                PaperClick();
            } else if (name == "itmRepetition") {
                if (const auto& repeat = EditWindowServices().RepeatLastCommand)
                    repeat(FModel.get());
            } else if (name == "itmClipOut") {
                DovPlotMode(3);
            } else if (name == "itmSave") {
                FModel->SaveCommand();
            } else if (name == "miClose")
                close();
        });
    };
    for (const TMenuEntry& e : MainMenuEntries()) {
        if (e.Parent.empty()) {
            QMenu* m = bar->addMenu(Q(e.Caption));
            m->setObjectName(Q(e.Name));
            m->menuAction()->setObjectName(Q(e.Name));
            FMenus[std::string(e.Name)] = m;
            FItems[std::string(e.Name)] = m->menuAction();
            continue;
        }
        makeItem(FMenus.at(std::string(e.Parent)), e);
    }
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    FMenus["PopupMenu"] = PopupMenu;
    SnapPopup = new QMenu(this);
    SnapPopup->setObjectName("SnapPopup");
    FMenus["SnapPopup"] = SnapPopup;
    for (const TMenuEntry& e : PopupMenuEntries())
        makeItem(FMenus.at(std::string(e.Parent)), e);
    // The popup items work in this window (their menus are not in the bar).
    for (QMenu* m : {PopupMenu, SnapPopup})
        addActions(m->actions());
    for (const char* n : {"itmRepetition", "itmHistory"})
        FItems.at(n)->setEnabled(false);
    for (const char* n : {"itmShowTin", "itmShowContour", "itmShowRst", "itmMojiDraw", "itmPriDisp",
                          "itmBack", "itmDotSize", "itmLWDisp", "itmSnapOn", "itmNetBGVisible"}) {
        // Of these ten, the three itmShow items, itmMojiDraw, itmPriDisp and itmNetBGVisible start
        // checked. itmBack and itmLWDisp start off here and get their stored state later in the
        // constructor.
        FItems.at(n)->setCheckable(true);
        FItems.at(n)->setChecked(
            std::string_view(n).starts_with("itmShow") || std::string_view(n) == "itmMojiDraw" ||
            std::string_view(n) == "itmPriDisp" || std::string_view(n) == "itmNetBGVisible");
    }
    FItems.at("itmDMGrid1")->setVisible(false);
    // Nothing shows the bulk changes of the flag notes.
    FItems.at("itmDimAll")->setVisible(false);
    // For itmDimInsideAll this lasts only until ConnectEditCommands, which gives the item its
    // command and enables it.
    for (const char* n : {"itmDimInsideAll", "itmDimOutsideAll", "itmDimRightAll", "itmDimLeftAll"})
        FItems.at(n)->setEnabled(false);
}

namespace {

// A tool button's picture drawn from its short label: the largest font up to
// 15 px at which the label fits the 20 px picture.
QIcon GlyphIcon(const QString& label, const QColor& ink) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = QApplication::font();
    // Sizes are tried downwards and the first that fits wins. If even 7 px is too wide, the loop
    // ends with 7 set and the label is cut at the picture's edges.
    for (int px = 15; px >= 7; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(label) <= 20)
            break;
    }
    p.setFont(f);
    p.setPen(ink);
    p.drawText(pm.rect(), Qt::AlignCenter, label);
    // The painter has to let go of the pixmap before the icon takes its copy.
    p.end();
    return QIcon(pm);
}

} // namespace

void TKelAD00Form::BuildToolBars() {
    tbToolBar = addToolBar(QStringLiteral("tbToolBar"));
    tbToolBar->setObjectName("tbToolBar");
    addToolBarBreak();
    tbShortCutBar = addToolBar(QStringLiteral("tbShortCutBar"));
    tbShortCutBar->setObjectName("tbShortCutBar");
    for (QToolBar* b : {tbToolBar, tbShortCutBar}) {
        b->setMovable(false);
        b->setIconSize(QSize(20, 20));
    }
    // The table's order is the order on the bars, since a tool bar appends what is added. A bar
    // name other than tbToolBar puts the button on the second bar.
    for (const TButtonEntry& e : ToolButtonEntries()) {
        QToolBar* bar = e.Bar == "tbToolBar" ? tbToolBar : tbShortCutBar;
        // The view boxes have no table entry of their own. They are added when the close button
        // comes up, which places them directly before it.
        if (bar == tbToolBar && e.Name == "btnClose")
            BuildViewBoxes(bar);
        if (e.Kind == TButtonKind::Separator) {
            bar->addSeparator();
            continue;
        }
        // A button of its own (not a menu item's action): clicking it again
        // ends its running tool, while the menu item keeps it.
        auto* b = new QToolButton(bar);
        b->setObjectName(Q(e.Name));
        b->setText(e.Caption.empty() ? Q(e.Name) : Q(e.Caption));
        // Without a caption the button shows its command's short label as
        // its picture, not its component name cut to the button's width.
        if (e.Caption.empty() && !ButtonGlyph(e.Name).empty()) {
            b->setIcon(GlyphIcon(Q(ButtonGlyph(e.Name)), b->palette().color(QPalette::ButtonText)));
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        b->setToolTip(Q(e.Hint));
        b->setFixedSize(26, 26);
        b->setFocusPolicy(Qt::NoFocus);
        // A Plain button is a mere push button. The other kinds can stay down, and ToggleDown
        // starts that way.
        b->setCheckable(e.Kind != TButtonKind::Plain);
        b->setChecked(e.Kind == TButtonKind::ToggleDown);
        // A tool bar wraps an added widget in an action and controls the widget through it. Hiding
        // the button alone would leave the bar's own state behind, so SetStyle works on this
        // action, and UpdateUndoItems finds it by the "_holder" name.
        QAction* holder = bar->addWidget(b);
        holder->setObjectName(Q(std::string(e.Name) + "_holder"));
        FButtons[std::string(e.Name)] = b;
        const int32_t tag = e.Tag;
        const int32_t flag = ToolFlagOfTag(tag);
        // Several buttons may stand for the same tool, so the map holds a list for each flag and
        // SyncToolButtons sets the whole list together. A button without a tool flag stays out, as
        // there is no tool state it could follow.
        if (e.Kind == TButtonKind::Exclusive && flag != 0)
            FToolButtonsByFlag[flag].push_back(b);
        connect(b, &QToolButton::clicked, this, [this, b, tag] { ButtonClicked(b, tag); });
    }
}

void TKelAD00Form::BuildPageBar() {
    addToolBarBreak();
    tbPageBar = addToolBar(QStringLiteral("tbPageBar"));
    tbPageBar->setObjectName("tbPageBar");
    tbPageBar->setMovable(false);
    sbnPrev = new QToolButton(tbPageBar);
    sbnPrev->setObjectName("sbnPrev");
    sbnPrev->setText(QStringLiteral("<"));
    sbnPrev->setToolTip(QStringLiteral("前ページ"));
    sbnPrev->setFocusPolicy(Qt::NoFocus);
    cbxZuIdx = new QComboBox(tbPageBar);
    cbxZuIdx->setObjectName("cbxZuIdx");
    cbxZuIdx->setMinimumWidth(240);
    cbxZuIdx->setFocusPolicy(Qt::NoFocus);
    sbnNext = new QToolButton(tbPageBar);
    sbnNext->setObjectName("sbnNext");
    sbnNext->setText(QStringLiteral(">"));
    sbnNext->setToolTip(QStringLiteral("次ページ"));
    sbnNext->setFocusPolicy(Qt::NoFocus);
    tbPageBar->addWidget(sbnPrev);
    tbPageBar->addWidget(cbxZuIdx);
    tbPageBar->addWidget(sbnNext);
    tbPageBar->setVisible(false);
    // PagesChanged refills the combo box, and each change of its index comes back here. The flag
    // stops that echo; without it clear() alone would send index -1 to SetZuIdx and change the
    // page in the middle of the update.
    auto go = [this](int32_t index) {
        if (FSyncingPages)
            return;
        FModel->SetZuIdx(index);
        PagesChanged();
    };
    connect(sbnPrev, &QToolButton::clicked, this, [this, go] {
        if (sbnPrev->isEnabled())
            go(FModel->ZuIdx() - 1);
    });
    connect(sbnNext, &QToolButton::clicked, this, [this, go] {
        if (sbnNext->isEnabled())
            go(FModel->ZuIdx() + 1);
    });
    connect(cbxZuIdx, &QComboBox::currentIndexChanged, this, [go](int index) { go(index); });
}

void TKelAD00Form::BuildStatusBar() {
    QStatusBar* sb = statusBar();
    sb->setObjectName("StatusBar1");
    // Panel 0 shows the coordinates, 1 the snap button with its text, 2 the guide text and 3
    // reports and print progress. Panel 3 alone has a stretch factor, so it takes the width left
    // over.
    for (int i = 0; i < 4; ++i) {
        StatusPanel[i] = new QLabel(sb);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        sb->addWidget(StatusPanel[i], i == 3 ? 1 : 0);
    }
    StatusPanel[0]->setMinimumWidth(260);
    StatusPanel[2]->setMinimumWidth(280);
    // The button is a child of the label itself, not an entry of the status bar. No layout
    // separates it from the label's text; the indent set in SetStyle does.
    sbnSnap = new QToolButton(StatusPanel[1]);
    sbnSnap->setObjectName("sbnSnap");
    sbnSnap->setText(QStringLiteral("スナップ"));
    sbnSnap->setCheckable(true);
    sbnSnap->setFocusPolicy(Qt::NoFocus);
    sbnSnap->setMenu(SnapPopup);
    sbnSnap->setPopupMode(QToolButton::MenuButtonPopup);
    FButtons["sbnSnap"] = sbnSnap;
    connect(sbnSnap, &QToolButton::clicked, this, [this](bool down) {
        // The whole record is read, one field changed and the record put back, so the other snap
        // settings survive. The snap window gets the new data before SnapWndChanged stores and
        // shows it.
        TSnapRec s = FModel->GetSnapData();
        s.bSnap = down;
        FModel->SetSnapData(s);
        PushSnapToWindow();
        SnapWndChanged();
    });
    connect(FItems.at("itmSnapOn"), &QAction::triggered, this, [this](bool on) {
        TSnapRec s = FModel->GetSnapData();
        s.bSnap = on;
        FModel->SetSnapData(s);
        PushSnapToWindow();
        SnapWndChanged();
    });
    // The snap button and the snap window change the same data without touching this check mark,
    // so it is read afresh at each opening.
    connect(SnapPopup, &QMenu::aboutToShow, this,
            [this] { FItems.at("itmSnapOn")->setChecked(FModel->GetSnapData().bSnap); });
}

QAction* TKelAD00Form::Item(const std::string& name) const {
    // An unknown name gives null here, while FItems.at in this class throws. Code that attaches
    // commands from outside can therefore test for an item before using it.
    auto it = FItems.find(name);
    return it == FItems.end() ? nullptr : it->second;
}

QToolButton* TKelAD00Form::Button(const std::string& name) const {
    auto it = FButtons.find(name);
    return it == FButtons.end() ? nullptr : it->second;
}

QMenu* TKelAD00Form::Menu(const std::string& name) const {
    auto it = FMenus.find(name);
    return it == FMenus.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// Style word

void TKelAD00Form::SetStyle(const TBrelStyle& style) {
    // May run again on an open window, as the debug keys in FormKeyDown do. The steps therefore
    // set both the on and the off state instead of only adding something. Whatever changes the
    // visibility of items has to come before TidyMenus.
    FCadStyle = NormalizeStyle(style);
    FModel->SetStyle(FCadStyle);
    if (tbPageBar)
        tbPageBar->setVisible(FCadStyle.test(csPages) && FModel->ListNN() > 0);
    FModel->SetMFigFormVisible(!FCadStyle.test(csMFigFormHide));
    FStyleCtx.LuVersion = FModel->GetLuVersion();
    // The host's part: the open commands follow a height host in its mode.
    ILuInterface* host = FModel->LuInterface();
    FStyleCtx.HasLuInterface = host != nullptr;
    FStyleCtx.LuMode = host && host->GetLuMode();
    for (auto& [name, a] : FItems)
        if (IsStyledControl(name))
            a->setVisible(StyleControlVisible(name, FCadStyle, FStyleCtx));
    // The status bar's snap button directly; tool-bar buttons through their
    // bar's actions below.
    sbnSnap->setVisible(StyleControlVisible("sbnSnap", FCadStyle, FStyleCtx));
    // A tool-bar button hidden by the style leaves no gap.
    for (QToolBar* bar : {tbToolBar, tbShortCutBar})
        for (QAction* holder : bar->actions())
            if (QWidget* w = bar->widgetForAction(holder);
                w && IsStyledControl(w->objectName().toStdString()))
                holder->setVisible(StyleControlVisible(w->objectName().toStdString(), FCadStyle, FStyleCtx));
    // F12 belongs to "save as" in the height-editing style, else to export.
    const bool lu = FCadStyle.test(csLuFunctions) || FCadStyle.test(csDebug);
    // The key is given to one action and taken from the other in the same step. Qt treats one
    // shortcut on two enabled actions as ambiguous and triggers neither.
    FItems.at("itmSaveAs")->setShortcut(lu ? QKeySequence(Qt::Key_F12) : QKeySequence());
    FItems.at("itmExport")->setShortcut(lu ? QKeySequence() : QKeySequence(Qt::Key_F12));
    // With a button 70 px wide the panel is at least 212 px wide and its text starts at 74.
    // Without the snap function the width, height and indent go back to 0, so the panel shrinks
    // again.
    StatusPanel[1]->setMinimumWidth(SnapAvailable() ? sbnSnap->sizeHint().width() + 142 : 0);
    // The panel is as high as the button, and its text starts beside it.
    StatusPanel[1]->setMinimumHeight(SnapAvailable() ? sbnSnap->sizeHint().height() : 0);
    StatusPanel[1]->setIndent(SnapAvailable() ? sbnSnap->sizeHint().width() + 4 : 0);
    // Wheel settings: the stored ones in the debug style, else the fixed
    // ones.
    if (FCadStyle.test(csDebug)) {
        TStoredWheelInfo w{};
        ReadRegWheelInfo(&w, &kDefaultWheelInfo);
        FModel->ToolMgr().SetWheelSettings(w.WheelMode, w.ZoomMode, w.ZoomPitch, w.ZoomRatio);
    } else {
        FModel->ToolMgr().SetWheelSettings(0, 1, 5, 5);
    }
    ApplyViewBoxStyle();
    AdjustStyle();
    // Separators and submenus are judged by what is visible at this moment; an item shown or
    // hidden later needs another TidyMenus, as in FormKeyDown.
    TidyMenus();
    InitToolBar();
}

namespace {

// A menu's separators between visible items only, none at its end; true
// when an item other than a separator is left visible. Submenus are tidied
// first and hidden when nothing of theirs is left.
bool TidyMenu(QMenu* menu) {
    // One pass that remembers the last thing shown. Take separator, A, separator, separator,
    // hidden B, separator: the first is hidden as nothing precedes it, the second shown after A,
    // the third and fourth hidden because a separator was shown last. The check after the loop
    // then hides the second too, and A stands alone.
    bool any = false;
    QAction* lastShown = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            // Set in both directions, so a separator hidden by an earlier pass comes back when its
            // neighbours do.
            a->setVisible(lastShown && !lastShown->isSeparator());
            if (a->isVisible())
                lastShown = a;
            continue;
        }
        if (QMenu* sub = a->menu()) {
            // A submenu's own action stays as the style left it when it
            // holds something; one filled when it opens (no items yet) too.
            if (!TidyMenu(sub) && !sub->actions().isEmpty())
                a->setVisible(false);
        }
        if (a->isVisible()) {
            any = true;
            lastShown = a;
        }
    }
    if (lastShown && lastShown->isSeparator())
        lastShown->setVisible(false);
    return any;
}

} // namespace

void TKelAD00Form::TidyMenus() {
    // A top menu is shown exactly when something in it is visible. Unlike a submenu, an empty one
    // is hidden as well.
    for (QAction* top : menuBar()->actions())
        if (QMenu* m = top->menu())
            top->setVisible(TidyMenu(m));
}

// ---------------------------------------------------------------------------
// Layout of the drawing area

bool TKelAD00Form::eventFilter(QObject* o, QEvent* e) {
    if (o == pnlWorld && e->type() == QEvent::Resize) {
        int32_t h = 0, v = 0;
        // Read before the new client size goes in, so the old position can be put back below and
        // the picture does not jump when the window is resized.
        View().ViewCentre(h, v);
        FModel->SetClientSize(pnlWorld->width(), pnlWorld->height());
        // Three cases: a fit asked for by SetUserWndPos, a view that has no zoom yet, and an
        // ordinary resize that keeps zoom and position. No fit is made before the window has been
        // shown, since its size is not final then; showEvent makes up for it.
        if (flgZoom && FShown) {
            flgZoom = false;
            View().AutoZoom();
        } else if (View().vZoom() == 0) {
            if (FShown)
                View().AutoZoom();
        } else {
            View().UpdateLayout();
            View().SetScrollPositions(h, v);
            // The centred message keeps the picture as it is.
            if ((View().UpdateViewRect() || FBack.isNull()) && pnlMessage->isHidden())
                DovPlotMode(0);
        }
        // Runs in each of the cases, since the bars and the paper have to move even when no new
        // plot was needed.
        LayoutWorld();
        if (!pnlMessage->isHidden())
            MessagePlot(pnlMessage->text());
    }
    return QMainWindow::eventFilter(o, e);
}

void TKelAD00Form::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Qt sends a show event again after each hide; the first fit and the first plot must happen
    // once, or a zoom chosen by the user would be lost.
    if (!FShown) {
        FShown = true;
        View().RefreshLabels();
        FModel->SetClientSize(pnlWorld->width(), pnlWorld->height());
        if (View().vZoom() == 0)
            View().AutoZoom();
        else
            DovPlotMode(0);
        LayoutWorld();
    }
    InitToolBar();
}

void TKelAD00Form::LayoutWorld() {
    const TViewBox& waku = View().WakuBox();
    const TViewBox& vb = View().ViewBox();
    // A negative corner of the frame is cut to 0, and the size is that of the view box. Positions
    // inside the widget thus count from the visible part; the mouse code adds ScrollOffset to turn
    // them into paper pixels.
    PaintBox->setGeometry(std::max(0, waku.Left), std::max(0, waku.Top), std::max(vb.Width, 0),
                          std::max(vb.Height, 0));
    auto place = [](QWidget* w, const gdi::TGdiRect& r) {
        w->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    place(ScrollBarH, View().ScrollBarH().Bounds);
    place(ScrollBarV, View().ScrollBarV().Bounds);
    place(pnlScrollBarBlank, View().ScrollBarBlank());
    SyncScrollBars();
}

void TKelAD00Form::SyncScrollBars() {
    // setRange and setValue emit valueChanged, which is wired to ScrollBarMoved. Without the flag
    // the view's own numbers would come back as a scroll by the user, and that handler calls
    // LayoutWorld and so this method again.
    FSyncingBars = true;
    for (bool horz : {true, false}) {
        const TScrollBarState& s = horz ? View().ScrollBarH() : View().ScrollBarV();
        QScrollBar* b = horz ? ScrollBarH : ScrollBarV;
        // The range goes in before the value because setValue cuts to the current range. With an
        // old maximum of 100, a new one of 500 and a position of 300, the other order would leave
        // the bar at 100.
        b->setRange(0, std::max(s.Max, 0));
        b->setPageStep(s.LargeChange);
        b->setSingleStep(s.SmallChange);
        b->setValue(s.Position);
        b->setEnabled(s.Enabled);
    }
    FSyncingBars = false;
}

void TKelAD00Form::ScrollBarMoved(bool horz, int value) {
    if (FSyncingBars)
        return;
    if (horz)
        View().ScrollHorzByCopy(value);
    else
        View().ScrollVertByCopy(value);
    LayoutWorld();
}

// ---------------------------------------------------------------------------
// The settle wait of the view controls

uint32_t TKelAD00Form::TickCount() {
    // Clock, when set, replaces the real time, so a caller can step it by hand. The 32-bit count
    // wraps after about 49.7 days; unsigned differences stay right across the wrap.
    return Clock ? Clock() : uint32_t(MonotonicClock().elapsed());
}

bool TKelAD00Form::StartSettleTimer(uint32_t ms) {
    // Starting a running timer restarts it and the timer is single-shot, so a quick run of steps
    // that each ask for a wait ends in one timeout after the last.
    SettleTimer->start(int(ms));
    return true;
}

void TKelAD00Form::SettleElapsed() {
    // Stopping first allows a direct call as well: a timeout still pending is dropped and the view
    // does not settle twice.
    SettleTimer->stop();
    View().SettleElapsed();
    LayoutWorld();
    PaintBox->update();
}

// ---------------------------------------------------------------------------
// Painting

void TKelAD00Form::DovPlotMode(uint8_t mode) {
    // Mode 3 copies to the clipboard, mode 0 renews the whole back image and other values do
    // nothing. The renewal goes from the inside out: area index, device rectangles, visible part,
    // widget layout, empty image, plot.
    if (mode == 3) {
        ClipboardCopy();
        return;
    }
    if (mode != 0)
        return;
    TPlotCtl* plot = FModel->GetPlotCtl();
    TSetViewAngle* view = View().View();
    if (!plot || !view || view->nScale <= 0)
        return;
    // Figures held outside the area index (20 or more) go back into it; a
    // change of the view renews the figures' device rectangles only.
    int32_t outside = 0;
    // Counting stops at 20, the number that decides, so a long list costs no more than a short
    // one.
    for (THeaderCtl* c = plot->outHed.lpHedCtl; c && outside < 20; c = c->lpNext)
        ++outside;
    if (outside >= 20 || AreaGridCount(plot) == 0) {
        // The index is rebuilt and the flag raised, so that the next block computes the device
        // rectangles again as well. A drawing without any index grid comes this way too.
        plot->nRangeFlg = 0;
        brelUpdateDRect(plot, View().vScale());
        View().SetUpdateRectFlag();
    }
    if (View().UpdateRectFlag()) {
        View().PrepareContext(View().GrCtrl());
        brelCalcRect(&View().GrCtrl(), plot);
        View().ClearUpdateRectFlag();
    }
    View().UpdateViewRect();
    LayoutWorld();
    const TViewBox& vb = View().ViewBox();
    // The size is read after UpdateViewRect and LayoutWorld have settled it. It is kept at 1 by 1
    // or more because a QImage without area is null and cannot be painted on.
    FBack = QImage(std::max(vb.Width, 1), std::max(vb.Height, 1), QImage::Format_RGB32);
    FBack.fill(FBackBlack ? Qt::black : Qt::white);
    View().SetBackBitmapSize(vb.Width, vb.Height);
    PlotRect({vb.Left, vb.Top, vb.Left + vb.Width, vb.Top + vb.Height});
}

void TKelAD00Form::AreaPlot(const gdi::TGdiRect& r) {
    // The rectangle grows by 8 px on each side so that marks reaching over its edge are redrawn
    // too: (100, 100, 120, 110) becomes (92, 92, 128, 118). A rectangle wholly outside the view
    // plots nothing.
    const gdi::TGdiRect grown{r.left - 8, r.top - 8, r.right + 8, r.bottom + 8};
    gdi::TGdiRect out;
    if (IntersectRect(out, grown, View().ViewBox().Rect()))
        PlotRect(out);
}

void TKelAD00Form::PlotRect(const gdi::TGdiRect& R) {
    TPlotCtl* plot = FModel->GetPlotCtl();
    // R is in paper pixels, like the view box. A call that arrives while a plot is running, for
    // instance from the host's draw callback, returns without drawing. The same holds for a
    // drawing without layer 0 and for an empty rectangle.
    if (!plot || !brelGetLayer(plot, 0) || FDovDrawing || RectEmpty(R))
        return;
    // The setter puts the flag back when the method is left, also by an exception; a flag left set
    // would block plots and mouse presses from then on.
    const TScopedSetter busy(FDovDrawing, true);
    const TViewBox& vb = View().ViewBox();
    // When the view box has changed size, the old picture is kept at the top left corner and the
    // rest gets the background colour, so a partial plot does not wipe what is still shown.
    if (FBack.width() != vb.Width || FBack.height() != vb.Height) {
        QImage n(std::max(vb.Width, 1), std::max(vb.Height, 1), QImage::Format_RGB32);
        n.fill(FBackBlack ? Qt::black : Qt::white);
        QPainter p(&n);
        p.drawImage(0, 0, FBack);
        FBack = n;
    }
    const int32_t w = R.right - R.left, h = R.bottom - R.top;
    gdi::TQtImageDevice work(w, h, View().Dpi());
    {
        auto brush = gdi::TGdiBrush::CreateSolid(FBackBlack ? 0 : 0xFFFFFF);
        work.FillRect({0, 0, w, h}, brush.get());
    }
    TMgrCtrl ctx{};
    ctx.vphDC = &work;
    View().PrepareContext(ctx);
    {
        // The colour mode in force before is kept in restoreColor, which the height view's lines
        // below need. Both scope objects end with this block, before the finished image is copied
        // into FBack.
        const TColorModeRestore restoreColor = PlotColorScope();
        const TPlotScope scope(R, FBackBlack);
        // The overlays come in two parts: this call puts the ones for below the figures, the later
        // call with false the ones for above them.
        PlotWindowOverlays(*FModel, ctx, R, true);
        brelCalcClipRect(&ctx, plot, nullptr);
        // 1 draws in the drawing's own order and 2 by layers; other values go through the area
        // index that DovPlotMode keeps filled.
        const uint8_t order = GetDrawOrderTypeValue();
        if (order == 1)
            __DovPlot(&ctx, plot, &R, nullptr);
        else if (order == 2)
            __DovPlot_LayerOrder(&ctx, plot, &R, nullptr);
        else
            __DovPlot_Area(&ctx, plot, &R, nullptr);
        PlotWindowOverlays(*FModel, ctx, R, false);
        // The rectangle here is in the work image's own pixels, which start at 0, unlike R in the
        // calls around it.
        PlotGuideBoxAll(ctx, {0, 0, w, h});
        // The height view's lines over the drawing, in file order, in the
        // colours of their line styles whatever the figures' colour mode.
        if (TPlotCtl* hv = FModel->HViewDrawing(); hv && IsHvDraw() && HasFigures(hv)) {
            brelSetColorMode(restoreColor.Mode, restoreColor.Colour);
            brelCalcClipRect(&ctx, hv, nullptr);
            __DovPlot(&ctx, hv, &R, nullptr);
        }
        if (const TDrawProc& proc = FModel->DrawProc()) {
            // A failing host callback is dropped; the plot completes.
            try {
                proc(&ctx, &R);
            } catch (...) {
                // proc is bound by reference to what DrawProc returned, so it must not be used
                // after this line.
                FModel->SetDrawProc(nullptr);
                LogWarning("edit window: the host's draw callback failed and was removed");
            }
        }
        // The frame and then the sheet outline over everything.
        const TPaperLine lines = plot->PaperLine;
        PlotPaperLine(ctx, lines.InPaperLine, View().WakuRect());
        PlotPaperLine(ctx, lines.OutPaperLine, View().PaperRect());
    }
    {
        QPainter p(&FBack);
        // Source mode replaces the old pixels instead of blending with them. The target is counted
        // from the view box's corner: with vb.Left = 200 and R.left = 250 the part lands at x =
        // 50.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(R.left - vb.Left, R.top - vb.Top, work.Image());
    }
    ++FPlotCount;
    if (OnPlotRect)
        OnPlotRect(R);
    PaintBox->update();
}

bool TKelAD00Form::IsHvDraw() const {
    return FCadStyle.test(csDebug) || FCadStyle.test(csLuFunctions);
}

bool TKelAD00Form::HasFigures(const TPlotCtl* plot) {
    // Stops at the first block that holds a figure; a null drawing counts as empty.
    for (const TBlock* b = plot ? plot->lpTopBlock : nullptr; b; b = b->lpNext)
        if (b->lpTop)
            return true;
    return false;
}

void TKelAD00Form::PlotGuideBoxAll(TMgrCtrl& ctx, const gdi::TGdiRect& device) {
    TPlotCtl* plot = FModel->GetPlotCtl();
    const THeaderList& list = FModel->SelectList();
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TGuideRec& g = list.Items(i);
        // Visibility is asked at each plot, so the figure of a hidden layer or block can stay in
        // the list while its grips are not drawn.
        if (!g.lpHead || g.Points.empty() || !brelHeaderVisible(plot, g.lpHead))
            continue;
        // A point-cloud entry holds its selected point alone, drawn in the
        // selection colour.
        const int32_t current = g.lpHead->nType == BREL_POINTCLOUD ? (g.nIdx >= 0 ? 0 : -1) : g.nIdx;
        PlotGripBoxes(&ctx, g.nN(), g.Points.data(), current, g.SelCol, g.Col, &device);
    }
}

void TKelAD00Form::PlotPaperLine(TMgrCtrl& ctx, const TLineState& state, const gdi::TGdiRect& paperRect) {
    TPlotCtl* plot = FModel->GetPlotCtl();
    if (!plot || state.nFlg == 0)
        return;
    const TSetLayer* layer = brelGetLayer(plot, state.nLayer);
    if (!layer || layer->bVisible == 0)
        return;
    // The corners run around the rectangle from the top left: right, down, left. ConvAxis2 turns
    // them into drawing coordinates, which the polygon call takes.
    const double px[4] = {double(paperRect.left), double(paperRect.right), double(paperRect.right),
                          double(paperRect.left)};
    const double py[4] = {double(paperRect.top), double(paperRect.top), double(paperRect.bottom),
                          double(paperRect.bottom)};
    TMgrPointX pts[4];
    for (int i = 0; i < 4; ++i) {
        pts[i].Z = 0;
        FModel->ConvAxis2(px[i], py[i], pts[i].X, pts[i].Y);
    }
    SelectLineStylePen(&ctx, plot, nullptr, state.nPenNo, ColorNoToRGB(state.nColorNo));
    // The drawing's running pattern is unaligned in the packed record: an
    // aligned copy is drawn with and written back.
    TLINEPTN ptn;
    std::memcpy(&ptn, &plot->Ptn, sizeof ptn);
    mgrPolygon_Ptn(&ctx, 4, pts, &ptn);
    std::memcpy(&plot->Ptn, &ptn, sizeof ptn);
}

void TKelAD00Form::CopyBackBitmap(const gdi::TGdiRect& source, const gdi::TGdiRect& dest) {
    const TViewBox& vb = View().ViewBox();
    // Built in a new image because source and target may overlap. Moving (20, 0, 400, 300) to (0,
    // 0) shifts the picture 20 px left; in a view 400 px wide the strip from 380 on stays plain
    // background until something is plotted there. The size comes from the source, and of dest
    // only the corner is used.
    QImage n(std::max(vb.Width, 1), std::max(vb.Height, 1), QImage::Format_RGB32);
    n.fill(FBackBlack ? Qt::black : Qt::white);
    {
        QPainter p(&n);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect src(source.left, source.top, source.right - source.left, source.bottom - source.top);
        p.drawImage(QPoint(dest.left, dest.top), FBack, src);
    }
    FBack = n;
    View().SetBackBitmapSize(vb.Width, vb.Height);
    LayoutWorld();
}

void TKelAD00Form::RepaintOverlay() {
    PaintBox->update();
    // The tools changed: the area mode panel follows the area tool.
    SyncSelectAreaPanel();
}

void TKelAD00Form::SetBackColor(bool black) {
    FBackBlack = black;
    FModel->SetBackColorFlg(black);
    FItems.at("itmBack")->setChecked(black);
    // The background is part of the pixels in FBack, so a repaint would not do: the drawing has to
    // be plotted again.
    DovPlotMode(0);
}

QImage TKelAD00Form::GrabPaper() {
    // Goes through the paper's paint event, so the picture includes the overlays of the moment,
    // not just FBack.
    return PaintBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void TKelAD00Form::PaintBoxPaint(QPainter& p) {
    p.fillRect(PaintBox->rect(), FBackBlack ? Qt::black : Qt::white);
    const int32_t from = View().SettleZoomFrom();
    if (from > 0) {
        // The picture scaled about the cursor (or the centre) at once; the
        // settled plot replaces it.
        const double f = double(View().vZoom()) / from;
        const QPointF c = View().SettleAboutCursor() ? QPointF(FMouse) : QPointF(PaintBox->rect().center());
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Moving to c, scaling and moving back keeps c where it is. Going from zoom 100 to 150
        // gives f = 1.5, and a point 40 px right of c appears 60 px right of it.
        p.translate(c);
        p.scale(f, f);
        p.translate(-c);
        p.drawImage(0, 0, FBack);
        p.restore();
        // The overlays are left out while the picture is only stretched: they are computed for the
        // real view and would not fit it.
        return;
    }
    p.drawImage(0, 0, FBack);
    // During a plot the tools' state may be half changed, and during a drag scroll the picture
    // moves under the cursor, so just the back image is shown.
    if (FDovDrawing || bUScroll)
        return;
    DrawAreaSelection(p);
    TBrelToolManager& mgr = FModel->ToolMgr();
    if (mgr.CurTool() || mgr.BkTool()) {
        gdi::TQtPainterDevice dev(&p, gdi::EGdiDeviceKind::Display);
        // A copy with a fresh origin. wkHitXyd dates from the last mouse event, and a scroll since
        // then has moved the origin, which would shift the tool's shape.
        THitXYD xyd = wkHitXyd;
        int32_t ox = 0, oy = 0;
        FModel->GetPlotOrg(ox, oy);
        xyd.iOrgX = ox;
        xyd.iOrgY = oy;
        mgr.DrawShape(&dev, xyd);
    }
    DrawSnapMarker(p);
    if (!FLeaveCursor && FCrossShown)
        DrawCursorShapes(p);
}

void TKelAD00Form::DrawSnapMarker(QPainter& p) {
    if (FLeaveCursor || bUScroll || AreaTool() || View().ZoomingCount() >= 1 || View().Waiting())
        return;
    THitXYD pos{};
    FModel->ToolMgr().ChkSursorState(wkHitXyd, pos);
    // The low byte tells the kind of snap and flags sit above it. Kind 0 without kSnapOnlyFlag
    // draws nothing; kind 0 with it draws the refusal sign below.
    const int32_t kind = pos.SnapFlg & 0xFF;
    if (kind == 0 && (pos.SnapFlg & kSnapOnlyFlag) == 0)
        return;
    double px = 0, py = 0;
    // Taken into plain locals first, since the record is packed and its fields may be unaligned.
    const double wx = pos.dX, wy = pos.dY;
    FModel->ConvAxis1(wx, wy, px, py);
    int32_t ox = 0, oy = 0;
    FModel->GetPlotOrg(ox, oy);
    // Paper pixels less the plot origin give positions in the widget, where the painter works.
    const int32_t x = RoundHalfUp(px - ox), y = RoundHalfUp(py - oy);
    const QColor ink = FBackBlack ? Qt::white : Qt::black;
    constexpr int n = 4;
    p.save();
    p.setBrush(Qt::NoBrush);
    if (kind == 0) {
        // The refusal sign: a circle with a diagonal, black under red.
        for (const auto& [width, colour] :
             {std::pair{5, QColor(Qt::black)}, std::pair{3, QColor(251, 28, 42)}}) {
            // The circle is 17 px wide with its centre on x, y. The black one is 5 px thick and
            // the red one over it 3, which leaves a rim of one black pixel on both sides and keeps
            // the sign visible on either background.
            p.setPen(QPen(colour, width));
            p.drawEllipse(QRect(x - 8, y - 8, 17, 17));
            p.drawLine(x + 6, y - 6, x - 6, y + 6);
        }
    } else if (kind == kSnapCross) {
        p.setPen(QPen(ink, 3));
        p.drawLine(x - (n + 1), y - (n + 1), x + (n + 1), y + (n + 1));
        p.drawLine(x - (n + 1), y + (n + 1), x + (n + 1), y - (n + 1));
    } else if (kind == kSnapCentre) {
        p.setPen(QPen(ink, 2));
        p.drawPoint(x, y);
        p.drawEllipse(QPoint(x, y), n + 2, n + 2);
    } else {
        p.setPen(QPen(ink, 3));
        p.drawLine(x - n + 1, y, x + n, y);
        p.drawLine(x, y - n + 1, x, y + n);
        p.setPen(QPen(ink, 1));
        p.drawRect(x - n, y - n, 2 * n, 2 * n);
        p.drawRect(x - n - 1, y - n - 1, 2 * n + 2, 2 * n + 2);
    }
    p.restore();
}

// ---------------------------------------------------------------------------
// Pages and caption

void TKelAD00Form::PagesChanged() {
    // While this is set, the index changes caused by refilling the combo box are not taken for a
    // choice of page.
    FSyncingPages = true;
    const int32_t n = FModel->ListNN(), shown = FModel->ZuIdx();
    // The pages' comments, renewed when any changed (a page saved under
    // another name takes that name as its comment).
    QStringList comments;
    // The comment is a field of fixed size that may be full to its last byte without a zero, so
    // strnlen bounds the read. The bytes are ANSI and are converted before they are compared and
    // shown.
    for (const TDovFileList& e : FModel->Pages())
        comments << QString::fromStdString(
            FromAnsi(std::string_view(e.lpComment, strnlen(e.lpComment, sizeof e.lpComment))));
    bool same = cbxZuIdx->count() == n;
    for (int i = 0; same && i < n; ++i)
        same = cbxZuIdx->itemText(i) == comments[i];
    // The list is rebuilt only when the number or a text differs, which spares clear() and a
    // refill at each change of page.
    if (!same) {
        cbxZuIdx->clear();
        cbxZuIdx->addItems(comments);
    }
    // An index outside the pages shows no entry. With three pages, the first has only "next"
    // enabled and the last only "previous"; with none both are off.
    cbxZuIdx->setCurrentIndex(shown >= 0 && shown < n ? shown : -1);
    sbnPrev->setEnabled(shown > 0 && shown < n);
    sbnNext->setEnabled(shown >= 0 && shown < n - 1);
    tbPageBar->setVisible(FCadStyle.test(csPages) && n > 0);
    FSyncingPages = false;
    UpdateCaption();
    if (FShown) {
        LayoutWorld();
        PaintBox->update();
    }
}

void TKelAD00Form::UpdateCaption() {
    std::string full, name, comment;
    const int32_t i = FModel->ZuIdx();
    if (i >= 0 && i < FModel->ListNN()) {
        const TDovFileList& e = FModel->Pages()[size_t(i)];
        full = FromAnsi(std::string_view(e.lpFileName, strnlen(e.lpFileName, sizeof e.lpFileName)));
        comment = FromAnsi(std::string_view(e.lpComment, strnlen(e.lpComment, sizeof e.lpComment)));
        // The name part, after the last separator of either kind.
        const size_t cut = full.find_last_of("/\\");
        name = cut == std::string::npos ? full : full.substr(cut + 1);
    }
    std::string caption = FModel->TitleFormat();
    // The search goes on behind the inserted text, so a value that contains its own key does not
    // make the loop run for ever. The keys tell case apart: for a file "/work/plan1" the key %%F
    // gives the whole path and %%f gives "plan1".
    for (const auto& [key, value] :
         {std::pair<std::string, const std::string&>{"%%F", full}, {"%%f", name}, {"%%C", comment}})
        for (size_t at = caption.find(key); at != std::string::npos;
             at = caption.find(key, at + value.size()))
            caption.replace(at, key.size(), value);
    switch (FModel->ToolMgr().HelpMode()) {
    case hmCAD:
        caption += " *CAD*";
        break;
    case hmLU:
        caption += " *Lu*";
        break;
    default:
        break;
    }
    setWindowTitle(QString::fromStdString(caption));
}

// ---------------------------------------------------------------------------
// Printing

bool TKelAD00Form::PrintPages(const std::vector<int32_t>& indexes, QPrinter& printer, bool autoPaper) {
#ifdef KEL_GDI_HAVE_PRINTER
    // Returns true when the run succeeds, false for an empty list and when a standard exception
    // stops it. Drawings taken with PageDrawing are handed back with ReleasePageDrawing at the
    // end, after such a failure too, because the exception is caught before that point. A page may
    // come back null, and the two callbacks test for it.
    if (indexes.empty())
        return false;
    std::vector<TPlotCtl*> plots;
    bool ok = false;
    // The window takes no commands while its pages are printed.
    setEnabled(false);
    try {
        for (int32_t i : indexes)
            plots.push_back(FModel->PageDrawing(i));
        printer.setDocName(QString::fromStdU16String(FModel->PrintTitle()));
        // With the unprintable area deducted the drawing keeps its place on
        // the sheet; otherwise it starts at the printable area's corner.
        const bool fit = FModel->PrintZoomDown();
        printer.setFullPage(EditSwitches().OffsetPrintArea && !fit);
        const int32_t count = int32_t(plots.size());
        const double zoom = FModel->PrintZoomValue();
        // Called for each page of the run: it shows the progress and, with autoPaper, sets the
        // printer's paper to that of the page.
        auto layout = [&](size_t i) {
            StatusPanel[3]->setText(QStringLiteral("ページ  %1/%2を印刷中...").arg(int(i) + 1).arg(count));
            if (!autoPaper || !plots[i])
                return;
            SetPrinterPaperOfPage(printer, PagePaperOf(plots[i]));
        };
        auto scale = [&](size_t i) {
            if (!plots[i])
                return 1.0;
            double w = 0, h = 0;
            View0Paper(plots[i], w, h);
            // Measured inside the callback and not once beforehand, because the layout callback
            // may have changed the paper since the page before.
            const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
            return PrintScaleFactor(w, h, area.width(), area.height(), fit, zoom);
        };
        // Monochrome: every figure in black for the run.
        int32_t colourMode = 0;
        uint32_t fixed = 0;
        // The colour mode is set through a free function and is not tied to this print run. It is
        // saved here and put back on both ways out; otherwise the next plot on the screen would
        // use the print's mode.
        brelGetColorMode(&colourMode, &fixed);
        if (FModel->PrintMono())
            brelSetColorMode(16, fixed);
        try {
            ok = PrintDrawingPages(plots, &printer, layout, scale);
        } catch (...) {
            brelSetColorMode(colourMode, fixed);
            throw;
        }
        brelSetColorMode(colourMode, fixed);
    } catch (const std::exception& e) {
        LogWarning(std::string("print: ") + e.what());
        ok = false;
        ShowWarning(std::string("印刷処理に失敗しました\r\nプリンタの設定などを確認してください\r\n\r\n") +
                    e.what());
    }
    for (TPlotCtl* p : plots)
        FModel->ReleasePageDrawing(p);
    StatusPanel[3]->clear();
    setEnabled(true);
    return ok;
#else
    (void)indexes;
    (void)printer;
    (void)autoPaper;
    return false;
#endif
}

// ---------------------------------------------------------------------------
// The host window, questions and closing

namespace {
// The window's placement as the host's messages carry it: its bounds and a
// state byte (1 maximized).
#pragma pack(push, 1)
struct THostPlacement {
    int32_t Left, Top, Width, Height;
    uint8_t State;
};
#pragma pack(pop)
// The record crosses to the host as raw memory behind lParam: four 4-byte numbers and one byte,
// without padding. A new or resized field would shift what the host reads, and this check stops
// the build then.
static_assert(sizeof(THostPlacement) == 17);
} // namespace

intptr_t TKelAD00Form::SendToHost(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return HostSink ? HostSink(msg, wParam, lParam) : 0;
}

QEvent::Type TEditHostEvent::EventType() {
    // registerEventType hands out a new number at each call, so the first one is kept; sender and
    // receiver have to compare with the same value.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void TKelAD00Form::SetParentWnd(uint64_t wnd) {
    FParentWnd = wnd;
    if (wnd == 0) {
        HostSink = nullptr;
        return;
    }
    // Looked up at each message, so a host window closed meanwhile gets none.
    HostSink = [wnd](uint32_t msg, uintptr_t wParam, intptr_t lParam) -> intptr_t {
        // Qt finds only widgets of its own process this way; another window number leaves the
        // message unanswered with 0.
        QWidget* host = QWidget::find(WId(wnd));
        if (!host)
            return 0;
        TEditHostEvent e(msg, wParam, lParam);
        // sendEvent returns after the host has handled the event. The event may therefore live on
        // the stack, and its Result can be read right after.
        QCoreApplication::sendEvent(host, &e);
        return e.Result;
    };
}

void TKelAD00Form::SetUserWndPos() {
    if (!HostSink)
        return;
    THostPlacement place{};
    // The host writes into place while the call runs. An answer of 0 leaves the window as it is.
    if (SendToHost(EWM_HOST_PLACEMENT, uintptr_t(Handle()), reinterpret_cast<intptr_t>(&place)) == 0)
        return;
    // Bounds without area are skipped. The geometry goes in before the state, so a maximized
    // window has a normal size to return to.
    if (place.Width > 0 && place.Height > 0)
        setGeometry(place.Left, place.Top, place.Width, place.Height);
    setWindowState(place.State == 1 ? Qt::WindowMaximized : Qt::WindowNoState);
    // The first resize fits the paper.
    flgZoom = true;
}

int32_t TKelAD00Form::AskYesNoCancel(const std::string& text) {
    return QuestionHook()(this, QString::fromStdString(text));
}

intptr_t TKelAD00Form::HostCloseRequest(bool discard) {
    // Returns 0 when the close was started and 1 when the question was answered against it.
    // bCloseFlg tells closeEvent that the host asked, which it passes on to KeepOpenForHost.
    bCloseFlg = true;
    FExtCloseResult = 0;
    if (discard)
        FModel->SetModified(false);
    if (!HandlesCloseQuery()) {
        // Straight to the ordinary close, with whatever it asks.
        close();
        return 0;
    }
    if (!FModel->FormCloseQuery(&FCloseAnswer))
        return 1;
    // The question was answered here: the close that follows does not ask
    // again (and takes this answer as its modal result).
    FModel->SetModified(false);
    FCloseAsked = true;
    close();
    return 0;
}

bool NotifyCadModified(QWidget* form) {
    // Climbs from the given widget through its parents and marks the first editor window it meets
    // as changed. Null, or a chain without such a window, gives false.
    for (QWidget* w = form; w; w = w->parentWidget())
        if (auto* edit = dynamic_cast<TKelAD00Form*>(w)) {
            edit->Model().SetModified(true);
            return true;
        }
    return false;
}

void TKelAD00Form::closeEvent(QCloseEvent* e) {
    // Both flags are read and cleared together, so they count for this close alone. If it is
    // refused, a later close by the user asks its question again.
    const bool asked = std::exchange(FCloseAsked, false);
    const bool hostAsked = std::exchange(bCloseFlg, false);
    int32_t answer = asked ? FCloseAnswer : 0;
    if (!asked && !FModel->FormCloseQuery(&answer)) {
        e->ignore();
        return;
    }
    // In the modal style a result set from outside takes precedence; the user's answer counts when
    // that is 0.
    if (FCadStyle.test(size_t(csModal)))
        FModalResult = FExtCloseResult != 0 ? FExtCloseResult : answer;
    // A height-editing host keeps its last drawing window: emptied, not closed.
    if (FModel->KeepOpenForHost(hostAsked, PaintBox->isVisible())) {
        e->ignore();
        return;
    }
    e->accept();
    // The placement the next window opens with.
    SaveFormPosition(this);
    // The host hears of the close with the window's restored placement.
    const QRect r = normalGeometry();
    THostPlacement place{r.left(), r.top(), r.width(), r.height(), uint8_t(isMaximized() ? 1 : 0)};
    SendToHost(EWM_HOST_CLOSED, uintptr_t(Handle()), reinterpret_cast<intptr_t>(&place));
}

// ---------------------------------------------------------------------------
// Commands

void TKelAD00Form::ItemClick(int32_t tag, bool fromMenu) {
    // A command ends an area selection first, also one that chooses no
    // tool or a tool that runs at once (a new tool would take over anyway).
    CancelSelectArea();
    // Tag 1 only plots again, so it leaves a running tool, the history and the guide text alone.
    if (tag == 1) {
        DovPlotMode(0);
        return;
    }
    if (tag == 30)
        FModel->CancelSelectHeader();
    // Heights interpolated over the selection, with an undo item.
    if (tag == 169)
        CalcHeights(*FModel, THeightCalcKind::All, true);
    // A flag of 0 means the command has no tool. The tool manager is then not asked to change
    // tools, but guide, history and buttons are still brought up to date.
    const int32_t flag = ToolFlagOfTag(tag);
    // A menu or button click carries no key state here, so the state last seen by the key and
    // wheel handlers is used. It is handed over before the tool starts.
    FModel->ToolMgr().SetShiftHeld((__Shift & kShiftShift) != 0);
    if (flag != 0)
        FModel->ToolMgr().SetToolFlg(fromMenu ? flag | kToolKeepBit : flag);
    ShowGuideMes(__Shift);
    if (const auto& record = EditWindowServices().SetCmdHistory)
        record(FModel.get(), flag);
    SyncToolButtons();
    LayoutWorld();
    PaintBox->update();
}

void TKelAD00Form::ButtonClicked(QToolButton* b, int32_t tag) {
    const std::string name = b->objectName().toStdString();
    if (tag != 0)
        ItemClick(tag, false);
    else if (name == "btnClose")
        close();
    else if (name == "sbnSave")
        FModel->SaveCommand();
    else if (name == "btnPaper")
        PaperClick();
    else if (name == "sbnDelete")
        FModel->DeleteCommand();
    // Qt has toggled a checkable button by itself on the click. The sync puts it where the tool
    // manager says it belongs, for example up again when the tool ended at once.
    SyncToolButtons();
}

void TKelAD00Form::SyncToolButtons() {
    // The tool an area selection passes over stays down on the bar: it is
    // still the user's tool.
    const TBrelTool* below = AreaTool() ? FModel->ToolMgr().BkTool() : nullptr;
    for (auto& [flag, buttons] : FToolButtonsByFlag) {
        // A missing state counts as up. setChecked does not emit clicked, so setting the buttons
        // here does not start a command.
        const auto* state = static_cast<const TToolButtonState*>(FModel->GetShortCutButton(flag));
        const bool down = (state && state->Down) || (below && below->ToolFlg() == flag);
        for (QToolButton* b : buttons)
            b->setChecked(down);
    }
    SyncSelectAreaPanel();
}

void TKelAD00Form::ZoomUP10Click() {
    ItemClick(25, false);
}

void TKelAD00Form::ZoomDown10Click() {
    ItemClick(26, false);
}

void TKelAD00Form::SnapWndChanged() {
    // The model's data is the source: the stored setting, the button, the hit box and the status
    // text are all derived from it. Callers put their change into the model first.
    if (!SnapAvailable())
        return;
    const TSnapRec s = FModel->GetSnapData();
    WriteRegSnapInfo(s);
    sbnSnap->setChecked(s.bSnap);
    FModel->UpdateHitBoxSize();
    StatusPanel[1]->setText(QString::fromStdString(SnapStatusText(s)));
}

void TKelAD00Form::PushSnapToWindow() {
    const auto& push = EditWindowServices().SetSnapWindowData;
    if (FSnapWnd && push)
        push(FSnapWnd, FModel->GetSnapData());
}

void TKelAD00Form::OpenSnapWindow() {
    const TEditWindowServices& sv = EditWindowServices();
    // Tried again here in case the service was not there when the window was built; without one
    // the command does nothing.
    if (!FSnapWnd && sv.CreateSnapWindow)
        FSnapWnd = sv.CreateSnapWindow(this, FModel.get());
    if (!FSnapWnd)
        return;
    // Its help: the host's for the snap window, else the height tools' in
    // their help mode, else none.
    if (sv.SetSnapWindowHelp) {
        const int32_t context = FModel->GetGeneHelpContext(mhSnapWnd);
        if (context >= 0)
            sv.SetSnapWindowHelp(FSnapWnd, FromAnsi(FModel->GetGeneHelpFile()), context);
        else if (FModel->ToolMgr().IsLuMode())
            sv.SetSnapWindowHelp(FSnapWnd, FModel->ToolMgr().HelpFile(), 14100);
        else
            sv.SetSnapWindowHelp(FSnapWnd, {}, 0);
    }
    // The data goes in before the window is shown, so it does not open with old values.
    if (sv.SetSnapWindowData)
        sv.SetSnapWindowData(FSnapWnd, FModel->GetSnapData());
    if (sv.ShowSnapWindow)
        sv.ShowSnapWindow(FSnapWnd);
}

void TKelAD00Form::PaperClick() {
    TSetViewAngle* view = View().View();
    const auto& dialog = EditWindowServices().ShowPaperDialog;
    if (!view || !dialog)
        return;
    // The dialog works on a copy, and the view keeps its paper when the user cancels.
    TDiskSetPaper paper = view->PaperSize;
    if (!dialog(this, paper))
        return;
    view->PaperSize = paper;
    // The paper origin at the centre of the area inside the margins.
    const bool landscape = paper.nDirect != 0;
    const double w = landscape ? paper.nHeight : paper.nWidth, h = landscape ? paper.nWidth : paper.nHeight;
    // The origin is the middle of what the margins leave. On a 210 by 297 portrait sheet with
    // margins of 20 left and 10 on the other sides it is 20 + 180 / 2 = 110 across and 10 + 277 /
    // 2 = 148.5 up.
    view->dOrgX = paper.nLeft + (w - paper.nLeft - paper.nRight) / 2;
    view->dOrgY = paper.nBottom + (h - paper.nTop - paper.nBottom) / 2;
    View().ChangeView(view, View().vZoom(), 0, 0, false);
    FModel->SetModified(true);
    LayoutWorld();
}

void TKelAD00Form::WmfBlockClick() {
    ShowWmfBlockDialog(FModel->GetPlotCtl(), this);
}

// ---------------------------------------------------------------------------
// Guide, hints and messages

void TKelAD00Form::ShowGuideMes(uint32_t shift) {
    FModel->ShowGuideMes(shift);
    StatusPanel[2]->setText(QString::fromStdString(FModel->GuideText()));
    ShowHintMes();
}

void TKelAD00Form::ShowHintMes() {
    TBrelTool* tool = FModel->ToolMgr().CurTool();
    SetHintMessage(tool ? QString::fromStdString(tool->GetHintMessage()) : QString());
}

void TKelAD00Form::SetHintMessage(const QString& text) {
    pnlHint->setText(text);
    if (text.isEmpty()) {
        pnlHint->resize(0, 0);
        pnlHint->hide();
        return;
    }
    // Measured with line breaks honoured, so a hint of several lines gets its full height. A text
    // of 120 by 15 gives a label of 128 by 23.
    const QSize t = pnlHint->fontMetrics().size(0, text);
    pnlHint->resize(t.width() + 8, t.height() + 8);
    pnlHint->show();
    pnlHint->raise();
    // Comes after the resize, since the place depends on the hint's size.
    AdjustHintWindow();
}

void TKelAD00Form::AdjustHintWindow() {
    if (pnlHint->isHidden())
        return;
    // Away from the cursor: the top left corner, or the bottom left one
    // (above the scroll bar) while the cursor is near the top left.
    const QPoint c = pnlWorld->mapFromGlobal(QCursor::pos());
    // FMouse is not renewed once the cursor has left the paper, so the real cursor position is
    // used then.
    const QPoint m = FLeaveCursor ? c : PaintBox->mapTo(pnlWorld, FMouse);
    // The test looks at the top left corner wherever the hint stands now. A hint of 120 by 20
    // moves down while the cursor is within x < 136 and y < 36 and returns when it leaves that
    // corner; it does not flip to and fro.
    const bool near =
        pnlWorld->rect().contains(m) && m.x() < pnlHint->width() + 16 && m.y() < pnlHint->height() + 16;
    const int bar = ScrollBarH->isVisible() ? ScrollBarH->height() : 0;
    const QPoint to = near ? QPoint(0, pnlWorld->height() - bar - pnlHint->height()) : QPoint(0, 0);
    if (pnlHint->pos() != to)
        pnlHint->move(to);
}

void TKelAD00Form::MessagePlot(const QString& text) {
    pnlMessage->setText(text);
    if (text.isEmpty()) {
        pnlMessage->hide();
        return;
    }
    pnlMessage->adjustSize();
    pnlMessage->move((pnlWorld->width() - pnlMessage->width()) / 2,
                     (pnlWorld->height() - pnlMessage->height()) / 2);
    pnlMessage->show();
    pnlMessage->raise();
    // Paints at once, without waiting for the event loop, so the message is on the screen even if
    // long work follows directly.
    pnlMessage->repaint();
}

void TKelAD00Form::ShowWarning(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, windowTitle(), QString::fromStdString(text), QMessageBox::Ok, this);
    box.setObjectName("WarningBox");
    // Tests and hosts without a screen see the text in the log instead of a
    // modal box.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // Returns without opening the box, as nobody could close it there.
        LogWarning(text);
        return;
    }
    box.exec();
}

// ---------------------------------------------------------------------------
// Mouse

void TKelAD00Form::MakeHitXyd(THitXYD& xyd, int32_t iX, int32_t iY, uint32_t shift) {
    // The record is packed: its fields are written through locals.
    THitXYD r{};
    r._Shift = shift;
    int32_t ox = 0, oy = 0;
    FModel->GetPlotOrg(ox, oy);
    r.iOrgX = ox;
    r.iOrgY = oy;
    double X = 0, Y = 0, mx = 0, my = 0;
    // iX and iY are paper pixels with the scroll offset already added. Block coordinates are used
    // when the tool asks for them, a block is open (opBlkNo is not 0) and opMainParam is off;
    // otherwise the drawing's own coordinates.
    TBrelTool* tool = FModel->ToolMgr().CurTool();
    if (tool && tool->IsBlockCoord() && FModel->OpeParam().opBlkNo != 0 && !FModel->OpeParam().opMainParam)
        FModel->ConvAxis2_Block(iX, iY, X, Y);
    else
        FModel->ConvAxis2(iX, iY, X, Y);
    FModel->ConvPix2mm(iX, iY, mx, my);
    r.dX = X;
    r.dY = Y;
    r.mm_x = mx;
    r.mm_y = my;
    xyd = r;
}

void TKelAD00Form::PaintBoxMouseDown(Qt::MouseButton button, uint32_t shift, int32_t X, int32_t Y, bool dbl) {
    // A press during a plot is dropped, because a tool could change the drawing while it is being
    // read.
    if (FDovDrawing)
        return;
    if (FMouseActivate) {
        FMouseActivate = false;
        return;
    }
    FMouse = QPoint(X, Y);
    FLeaveCursor = false;
    // While the drag scroll runs, a press with whichever button ends it and does nothing else.
    if (bUScroll) {
        EndRealtimeScroll();
        return;
    }
    if (button == Qt::MiddleButton) {
        // A double middle click fits the paper. A single one starts the drag scroll, if no zoom is
        // in progress and at least one bar has something to scroll.
        if (dbl)
            View().AutoZoom();
        else if (View().ZoomingCount() == 0 && (View().ScrollBarH().Enabled || View().ScrollBarV().Enabled))
            StartRealtimeScroll(PaintBox->mapTo(this, QPoint(X, Y)));
        LayoutWorld();
        return;
    }
    int32_t sx = 0, sy = 0;
    View().ScrollOffset(sx, sy);
    MakeHitXyd(wkHitXyd, X + sx, Y + sy, shift);
    // The click goes to the current tool, else to the default tool.
    TBrelToolManager& mgr = FModel->ToolMgr();
    TBrelTool* tool = mgr.InputTool();
    if (!tool)
        return;
    // Noted before the click is handled, since the click may end the tool; the test near the end
    // needs to know that one was there.
    const bool running = mgr.CurTool() != nullptr;
    if (button == Qt::LeftButton) {
        // Asked before SetHitXyd as well, because the tool may move to its next step, or be gone,
        // after taking the point.
        const bool shapeSelect = tool->IsShapeSelect();
        bool querySelect = false;
        const bool taken = mgr.SetHitXyd(wkHitXyd, querySelect);
        // A tool that asks for figures has the click select them; the
        // default tool selects by itself.
        if (shapeSelect && querySelect)
            SelectByClick(*FModel, *this, shift, X + sx, Y + sy);
        else if (!taken && dbl)
            mgr.DoDblClick(wkHitXyd);
        // A reload asked while the tool worked: the tools end, the page
        // is read again and the same tool is chosen anew.
        if (running && FModel->DovReloadPending()) {
            // The flag is read before AllCancel, which would leave nothing to read, and the reload
            // happens when no tool holds figures of the old page.
            const int32_t flag = mgr.ToolFlg();
            mgr.AllCancel();
            FModel->DelayDovReload();
            if (flag != 0)
                mgr.SetToolFlg(flag);
        }
    } else if (button == Qt::RightButton) {
        const QPoint g = PaintBox->mapToGlobal(QPoint(X, Y));
        // A tool with a menu of its own shows it; otherwise the right button takes one step back.
        if (!mgr.ShowPopup(g.x(), g.y()))
            mgr.OneCancel();
    }
    // With no tool before and none now there is nothing to refresh. A tool that has just started
    // or ended still needs its guide text and buttons renewed.
    if (!running && !mgr.CurTool())
        return;
    ShowGuideMes(0);
    SyncToolButtons();
    LayoutWorld();
    PaintBox->update();
}

void TKelAD00Form::PaintBoxMouseMove(uint32_t shift, int32_t X, int32_t Y) {
    FLeaveCursor = false;
    FMouse = QPoint(X, Y);
    AdjustHintWindow();
    if (bUScroll) {
        // Taken in the window's coordinates: LayoutWorld may move or resize the paper widget
        // during the scroll, and positions inside it would shift along.
        const QPoint c = PaintBox->mapTo(this, QPoint(X, Y));
        if (c != PrePnt) {
            PrePnt = c;
            // The new position is counted from the start of the drag, so no rounding adds up. With
            // a start position of 300, a grip at x = 400 and the cursor now at 380 the view goes
            // to 320, and the picture follows the hand.
            if (View().ScrollBarH().Enabled)
                View().ScrollHorzByCopy(bkHPos + UniPnt.x() - c.x());
            if (View().ScrollBarV().Enabled)
                View().ScrollVertByCopy(bkVPos + UniPnt.y() - c.y());
            LayoutWorld();
            PaintBox->update();
        }
        return;
    }
    FModel->UpdateHitBoxSize(X, Y);
    UpdateStatusCoordinates(X, Y);
    TBrelToolManager& mgr = FModel->ToolMgr();
    if (TBrelTool* tool = mgr.CurTool()) {
        int32_t sx = 0, sy = 0;
        View().ScrollOffset(sx, sy);
        // Without a current tool the hit record keeps its last point; a press then makes a new one
        // before it is used.
        MakeHitXyd(wkHitXyd, X + sx, Y + sy, shift);
        mgr.MoveCursor(wkHitXyd);
        (void)DrawsOnMove(tool->ToolFlg());
    }
    RefreshMouseCursor();
}

bool TKelAD00Form::CursorPos(int32_t& x, int32_t& y) {
    // The position is written even when the result is false; the result tells whether the cursor
    // is really over the paper.
    x = FMouse.x();
    y = FMouse.y();
    return !FLeaveCursor && PaintBox->rect().contains(FMouse);
}

void TKelAD00Form::CurShowHide(bool visible, int32_t cursor) {
    FCrossShown = visible;
    // Called again and again while the mouse moves, so the widget's cursor is set only when the
    // number changes.
    if (cursor != FCursorNo) {
        FCursorNo = cursor;
        PaintBox->setCursor(ScreenCursor(cursor));
    }
}

void TKelAD00Form::UpdateStatusCoordinates(int32_t X, int32_t Y) {
    int32_t sx = 0, sy = 0;
    View().ScrollOffset(sx, sy);
    double wx = 0, wy = 0;
    FModel->ConvAxis2_Block(X + sx, Y + sy, wx, wy);
    // "%8.8n": eight decimals, thousands separated, at least eight wide.
    auto n = [](double v) {
        QString t = QString::fromStdString(NumberToText(esKamma, esUnSigned, 64, 8, v)).trimmed();
        return t.rightJustified(8);
    };
    QString text;
    // Mode 2 shows millimetres on the paper. Mode 1 puts the second axis first: x = 10 and y = 20
    // appear with the 20 in front. Other values show x, then y.
    const int32_t mode = FModel->GetPlotAxisMode();
    if (mode == 2) {
        double mx = 0, my = 0;
        FModel->ConvPix2mm(X + sx, Y + sy, mx, my);
        text = QStringLiteral("(%1, %2)[mm]").arg(n(mx), n(my));
    } else if (mode == 1) {
        text = QStringLiteral("(%1, %2)").arg(n(wy), n(wx));
    } else {
        text = QStringLiteral("(%1, %2)").arg(n(wx), n(wy));
    }
    StatusPanel[0]->setText(text);
}

void TKelAD00Form::PaintBoxMouseUp() {
    if (bUScroll)
        EndRealtimeScroll();
}

void TKelAD00Form::PaintBoxMouseLeave() {
    FLeaveCursor = true;
    // The snap marker and the cursor shapes are not drawn while FLeaveCursor is set; the repaint
    // takes them off the paper.
    PaintBox->update();
}

void TKelAD00Form::StartRealtimeScroll(const QPoint& formPos) {
    bUScroll = true;
    UniPnt = PrePnt = formPos;
    // These start positions stay fixed for the whole drag; PaintBoxMouseMove adds the distance
    // from UniPnt to them.
    View().ViewCentre(bkHPos, bkVPos);
    PaintBox->setCursor(Qt::ClosedHandCursor);
    PaintBox->update();
}

void TKelAD00Form::EndRealtimeScroll() {
    if (!bUScroll)
        return;
    bUScroll = false;
    PaintBox->unsetCursor();
    // The hand cursor was set past CurShowHide. Without this reset, a request for the number
    // stored before the drag would look as if it were already shown, and the plain cursor would
    // stay.
    FCursorNo = kCursorUnset;
    PaintBox->update();
}

bool TKelAD00Form::ActivatedByClick() {
    // The drawing area may sit in a host's window (MoveParent).
    QWidget* top = PaintBox->window();
    // True means that the click only brought the program's window to the front and should do
    // nothing else. It is not swallowed when the window was active already, when no window of the
    // program was, or when the active one belongs to this editor.
    QWidget* active = QApplication::activeWindow();
    if (active == top)
        return false;
    top->activateWindow();
    // With no window of the program active (one still being shown, or the
    // program itself in the background) the click is taken as it is.
    if (!active)
        return false;
    // The current tool's window need not be a child of this one, so it is compared by itself
    // before the walk up the parents.
    QWidget* sub = SubFormWidget();
    if (sub && sub->window() == active)
        return false;
    for (QWidget* w = active; w; w = w->parentWidget())
        if (w == this || w == top)
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// What the default tool asks of the window

IDefaultToolHost::TPress TKelAD00Form::PaperPress() const {
    return {FMouse.x(), FMouse.y(), wkHitXyd._Shift};
}

void TKelAD00Form::OpenWindowMenu(int32_t screenX, int32_t screenY) {
    PopupHook()(PopupMenu, QPoint(screenX, screenY));
}

void TKelAD00Form::ShowStatusReport(const std::string& text) {
    StatusPanel[3]->setText(QString::fromStdString(text));
}

void TKelAD00Form::RepaintPaper() {
    PaintBox->update();
}

// ---------------------------------------------------------------------------
// Area selection

void TKelAD00Form::BuildSelectAreaPanel() {
    pnlSelectAreaMode = new QWidget(pnlWorld);
    pnlSelectAreaMode->setObjectName("pnlSelectAreaMode");
    pnlSelectAreaMode->setAutoFillBackground(true);
    auto* box = new QGroupBox(QStringLiteral("範囲選択モード"), pnlSelectAreaMode);
    box->setObjectName("rgpSelectMode");
    rgpSelectMode = box;
    auto* group = new QButtonGroup(box);
    auto* items = new QVBoxLayout(box);
    const QString captions[2] = {QStringLiteral("矩形"), QStringLiteral("多角形")};
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(captions[i], box);
        r->setFocusPolicy(Qt::NoFocus);
        // The button ids equal the indexes of rgpSelectModeItem: 0 for the rectangle and 1 for the
        // polygon. rgpSelectModeClick relies on that.
        group->addButton(r, i);
        items->addWidget(r);
        rgpSelectModeItem[i] = r;
    }
    rgpSelectModeItem[0]->setChecked(true);
    // idClicked comes from the user's clicks and not from setChecked, which is why
    // SetAreaModeChoice calls the handler itself after setting the button.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { rgpSelectModeClick(id); });
    auto* apply = new QPushButton(QStringLiteral("範囲確定"), pnlSelectAreaMode);
    apply->setObjectName("btnApplySelectArea");
    apply->setFocusPolicy(Qt::NoFocus);
    btnApplySelectArea = apply;
    connect(apply, &QPushButton::clicked, this, [this] {
        FinishAreaSelect((QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0);
        QCursor::setPos(btnApplySelectArea->mapToGlobal(btnApplySelectArea->rect().center()));
    });
    auto* column = new QVBoxLayout(pnlSelectAreaMode);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(box);
    column->addWidget(apply);
    pnlSelectAreaMode->adjustSize();
    pnlSelectAreaMode->hide();
}

TPointX TKelAD00Form::PaperToDrawing(int32_t paperX, int32_t paperY) {
    TPointX p;
    FModel->ConvAxis2(paperX, paperY, p.dX, p.dY);
    return p;
}

TAreaSelectTool* TKelAD00Form::AreaTool() const {
    TBrelTool* tool = FModel->ToolMgr().CurTool();
    // Whether an area selection runs is read from the tool manager here and not kept in a second
    // flag that could disagree with it. The flag is compared first, so the cast is done for the
    // area tool alone.
    return tool && tool->ToolFlg() == kAreaSelectTool ? dynamic_cast<TAreaSelectTool*>(tool) : nullptr;
}

void TKelAD00Form::StartAreaSelect(int32_t paperX, int32_t paperY) {
    // The area tool passes over the tool that asked for the figures.
    FModel->ToolMgr().SetToolFlg(kAreaSelectTool);
    // Looked up afresh, since the manager may not have started the tool; then there is nothing to
    // begin.
    TAreaSelectTool* area = AreaTool();
    if (!area)
        return;
    const bool polygon = rgpSelectModeItem[1]->isChecked();
    area->Begin(PaperToDrawing(paperX, paperY),
                polygon ? TAreaSelectShape::Polygon : TAreaSelectShape::Rectangle);
    {
        const QSignalBlocker quiet(rgpSelectModeItem[polygon ? 1 : 0]);
        rgpSelectModeItem[polygon ? 1 : 0]->setChecked(true);
    }
    SyncSelectAreaPanel();
}

void TKelAD00Form::SyncSelectAreaPanel() {
    // The tools may report a change before the panel has been built.
    if (!btnApplySelectArea)
        return;
    const TAreaSelectTool* area = AreaTool();
    btnApplySelectArea->setEnabled(area && area->CanClose());
    // Called after many commands and repaints, so showing, hiding and the cursor refresh happen
    // only on a change. The button above is set each time, because CanClose changes as points are
    // added.
    if (bool(area) == FAreaPanelShown)
        return;
    FAreaPanelShown = area != nullptr;
    if (area) {
        pnlSelectAreaMode->move(0, 0);
        pnlSelectAreaMode->show();
        pnlSelectAreaMode->raise();
    } else {
        pnlSelectAreaMode->hide();
    }
    RefreshMouseCursor();
}

TAreaSelectShape TKelAD00Form::SelectMode() const {
    const TAreaSelectTool* area = AreaTool();
    return area ? area->Shape() : TAreaSelectShape::None;
}

const std::vector<TPointX>& TKelAD00Form::SelectAreaPoly() const {
    // The method returns a reference, so the empty case needs an object that outlives the call.
    // The other reference belongs to the area tool and must not be kept once that has ended.
    static const std::vector<TPointX> none;
    const TAreaSelectTool* area = AreaTool();
    return area ? area->Points() : none;
}

void TKelAD00Form::SetAreaModeChoice(TAreaSelectShape mode) {
    const int item = mode == TAreaSelectShape::Polygon ? 1 : 0;
    rgpSelectModeItem[item]->setChecked(true);
    rgpSelectModeClick(item);
}

void TKelAD00Form::rgpSelectModeClick(int32_t item) {
    // Without a running selection the choice simply stays in the radio button, where
    // StartAreaSelect reads it for the next one.
    if (TAreaSelectTool* area = AreaTool())
        area->SetShape(item == 1 ? TAreaSelectShape::Polygon : TAreaSelectShape::Rectangle);
    SyncSelectAreaPanel();
    PaintBox->update();
}

std::vector<TPointX> TKelAD00Form::AreaSelectPolygon(bool withCursor) {
    TAreaSelectTool* area = AreaTool();
    return area ? area->Outline(withCursor) : std::vector<TPointX>{};
}

std::vector<gdi::TGdiPoint> TKelAD00Form::AreaSelectPixels(bool withCursor) {
    TAreaSelectTool* area = AreaTool();
    return area ? area->OutlinePixels(withCursor) : std::vector<gdi::TGdiPoint>{};
}

void TKelAD00Form::FinishAreaSelect(bool ctrl) {
    if (!AreaTool())
        return;
    FModel->ToolMgr().SendParam(kAreaSelectClose, ctrl ? 1 : 0);
    SyncToolButtons();
    PaintBox->update();
}

void TKelAD00Form::CancelSelectArea() {
    if (AreaTool())
        FModel->ToolMgr().Cancel();
    SyncToolButtons();
}

void TKelAD00Form::DrawAreaSelection(QPainter& p) {
    TAreaSelectTool* area = AreaTool();
    if (!area || area->Points().empty())
        return;
    int32_t sx = 0, sy = 0;
    View().ScrollOffset(sx, sy);
    QPolygon poly;
    // The outline is in paper pixels and includes the cursor as its last point; the scroll offset
    // brings it into the widget.
    for (const gdi::TGdiPoint& q : area->OutlinePixels(true))
        poly << QPoint(q.x - sx, q.y - sy);
    const QColor ink = FBackBlack ? Qt::white : Qt::black;
    p.save();
    p.setBrush(Qt::NoBrush);
    // The last point is the cursor. With three clicked points A, B, C and the cursor P the list
    // has four entries: A, B, C are drawn as a solid polygon and C, P, A as the dotted lines. With
    // fewer points the whole outline is dotted.
    if (area->Shape() == TAreaSelectShape::Polygon && poly.size() > 3) {
        // The clicked points solid, the edges through the cursor dotted.
        const int n = int(poly.size());
        p.setPen(QPen(ink, 1, Qt::SolidLine));
        p.drawPolygon(poly.mid(0, n - 1));
        p.setPen(QPen(ink, 1, Qt::DotLine));
        p.drawPolyline(QPolygon{poly[n - 2], poly[n - 1], poly[0]});
    } else {
        p.setPen(QPen(ink, 1, Qt::DotLine));
        p.drawPolygon(poly);
    }
    p.restore();
}

// ---------------------------------------------------------------------------
// Wheel and keys

void TKelAD00Form::wheelEvent(QWheelEvent* e) {
    e->accept();
    WheelEvent(PaintBox->mapFrom(this, e->position().toPoint()), e->angleDelta().y(), e->modifiers());
}

void TKelAD00Form::WheelEvent(const QPoint& paperPos, int angle, Qt::KeyboardModifiers mods) {
    // Parts of a notch add up; each whole notch is one step.
    const int n = FWheel.Add(angle);
    // A turn of two notches in one event gives two calls, so a zoom is applied twice. A small turn
    // that does not yet fill a notch gives none.
    for (int i = 0; i < std::abs(n); ++i)
        FormMouseWheel(paperPos, n > 0 ? TWheelNotches::kNotch : -TWheelNotches::kNotch, mods);
}

void TKelAD00Form::FormMouseWheel(const QPoint& paperPos, int dy, Qt::KeyboardModifiers mods) {
    if (!FModel->GetPlotCtl() || bUScroll || dy == 0)
        return;
    FMouse = paperPos;
    FLeaveCursor = !PaintBox->rect().contains(FMouse);
    const uint32_t shift = ShiftOf(mods);
    // Stored before the step because the zoom goes through ItemClick, which reads the held keys
    // from here.
    __Shift = shift;
    // Set just for this step. The menu's zoom commands use the same two methods and must run
    // without it, so it is cleared again at the end.
    View().SetCrossCurZoom(true);
    if (FModel->ToolMgr().WheelMode() == 1 || (shift & kShiftCtrl)) {
        if (dy < 0)
            ZoomDown10Click();
        else
            ZoomUP10Click();
    } else {
        const bool sh = shift & kShiftShift;
        // Without a zoom the wheel acts as an arrow key: up and down, or left and right with
        // Shift. The key state is passed as 0, as Shift has already done its part in choosing the
        // direction.
        FormKeyDown(dy < 0 ? (sh ? Qt::Key_Right : Qt::Key_Down) : (sh ? Qt::Key_Left : Qt::Key_Up), 0);
    }
    View().SetCrossCurZoom(false);
    LayoutWorld();
    PaintBox->update();
}

bool TKelAD00Form::event(QEvent* e) {
    // Before any shortcut: a plain Esc takes one step back in the current
    // tool, and the menu's Esc item then leaves the selection alone.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The help key over an added button is the button's, not a shortcut.
        if (AddedButtonHelp(k, false)) {
            // An accepted override makes Qt deliver the key as an ordinary press instead of a
            // shortcut. keyPressEvent then gets it and calls AddedButtonHelp again, this time with
            // true.
            e->accept();
            return true;
        }
        if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier && FModel->ToolMgr().CurTool())
            EscapeToolStep();
    }
    return QMainWindow::event(e);
}

void TKelAD00Form::EscapeToolStep() {
    FModel->ToolMgr().OneCancel();
    // Marks this Esc as used up. The menu item or keyPressEvent, whichever sees the key next,
    // clears the mark instead of taking another step.
    bEscNone = true;
    StatusPanel[2]->clear();
    SyncToolButtons();
    PaintBox->update();
}

void TKelAD00Form::keyPressEvent(QKeyEvent* e) {
    // The set holds the keys that are down now, which the key combinations in FormKeyDown need;
    // repeats are no new keys. What follows is tried in a fixed order: Esc, help of an added
    // button, the window's help, the snap window, then FormKeyDown.
    if (!e->isAutoRepeat())
        FKeysDown.insert(e->key());
    // Esc that no shortcut check saw (a tool window hands its keys over as
    // key presses) takes the tool's step back here; one the check already
    // took is not taken twice.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier &&
        (bEscNone || FModel->ToolMgr().CurTool())) {
        if (bEscNone)
            bEscNone = false;
        else
            EscapeToolStep();
        e->accept();
        return;
    }
    if (AddedButtonHelp(e, true)) {
        e->accept();
        return;
    }
    // The help key is the window's help request, with Ctrl held nothing.
    if (e->key() == Qt::Key_F1) {
        if (!(e->modifiers() & Qt::ControlModifier))
            HelpClick();
        e->accept();
        return;
    }
    // A key no menu item took goes to the snap window while its button shows.
    if (const auto& offer = EditWindowServices().SnapWindowShortCut;
        offer && FSnapWnd && sbnSnap->isVisibleTo(this) &&
        offer(FSnapWnd, e->key(), e->modifiers().toInt())) {
        e->accept();
        return;
    }
    FormKeyDown(e->key(), ShiftOf(e->modifiers()));
    e->accept();
}

void TKelAD00Form::keyReleaseEvent(QKeyEvent* e) {
    if (!e->isAutoRepeat())
        FKeysDown.remove(e->key());
    const uint32_t shift = ShiftOf(e->modifiers());
    // EscapeToolStep has just cleared the guide panel; refreshing the guide on the release of the
    // same key would fill it again.
    if (FModel->ToolMgr().CurTool() && e->key() == Qt::Key_Escape)
        return;
    ShowGuideMes(shift);
    if (shift != __Shift) {
        wkHitXyd._Shift = shift;
        PaintBox->update();
    }
    __Shift = shift;
}

void TKelAD00Form::focusOutEvent(QFocusEvent* e) {
    // Keys released elsewhere are not held any more.
    FKeysDown.clear();
    QMainWindow::focusOutEvent(e);
}

QWidget* TKelAD00Form::SubFormWidget() const {
    TBrelTool* tool = FModel->ToolMgr().CurTool();
    // The pointer is compared with the live widgets and not dereferenced, so one to a window
    // already destroyed gives null. A tool has to hand out the address of the QWidget itself,
    // since a pointer to another base of the same object could differ.
    void* form = tool ? tool->GetSubForm() : nullptr;
    if (!form)
        return nullptr;
    // Tools hand out their window untyped; only a live widget is used.
    for (QWidget* w : QApplication::allWidgets())
        if (static_cast<void*>(w) == form)
            return w;
    return nullptr;
}

void TKelAD00Form::FormKeyDown(int key, uint32_t shift) {
    if (bUScroll) {
        EndRealtimeScroll();
        return;
    }
    TBrelToolManager& mgr = FModel->ToolMgr();
    const bool exactlyAlt = shift == kShiftAlt, exactlyShift = shift == kShiftShift;
    // The first branch that fits takes the key, so the order matters: popup menu, open page list,
    // page change with Alt, Enter for the tool's window, Enter to close a polygon, space to
    // repeat. The scroll keys and the key combinations come last.
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && (shift & kShiftShift))) {
        PopupHook()(PopupMenu, PaintBox->mapToGlobal(QPoint(0, 0)));
    } else if (cbxZuIdx->view()->isVisible()) {
        // The page list is dropped down: the keys are its own.
    } else if ((key == Qt::Key_Left || key == Qt::Key_Right) && exactlyAlt) {
        // The page buttons (a disabled one does nothing).
        (key == Qt::Key_Left ? sbnPrev : sbnNext)->click();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mgr.CurTool() && SubFormWidget()) {
        // Enter acts in the current tool's window.
        QApplication::postEvent(SubFormWidget(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && SelectMode() == TAreaSelectShape::Polygon) {
        // AreaTool cannot be null here, because SelectMode reports a polygon only while that tool
        // runs. Enter before the outline can be closed is taken without effect.
        if (AreaTool()->CanClose())
            FinishAreaSelect((shift & kShiftCtrl) != 0);
    } else if (key == Qt::Key_Space) {
        // The command history repeats its last command.
        if (const auto& repeat = EditWindowServices().RepeatLastCommand)
            repeat(FModel.get());
    } else {
        auto step = [&](bool horz, int32_t d, bool large) {
            const TScrollBarState& b = horz ? View().ScrollBarH() : View().ScrollBarV();
            // With a position of 300 and a large change of 200, a page down asks for 500. The sum
            // is not limited here.
            const int32_t pos = b.Position + d * (large ? b.LargeChange : b.SmallChange);
            horz ? View().ScrollHorzByCopy(pos) : View().ScrollVertByCopy(pos);
        };
        // The page keys move sideways with exactly Shift held and up or down with nothing held, so
        // one press does not scroll both ways. A disabled bar ignores its keys.
        if (View().ScrollBarH().Enabled) {
            if (key == Qt::Key_Left)
                step(true, -1, false);
            else if (key == Qt::Key_Right)
                step(true, 1, false);
            else if (key == Qt::Key_PageUp && exactlyShift)
                step(true, -1, true);
            else if (key == Qt::Key_PageDown && exactlyShift)
                step(true, 1, true);
        }
        if (View().ScrollBarV().Enabled) {
            if (key == Qt::Key_Up)
                step(false, -1, false);
            else if (key == Qt::Key_Down)
                step(false, 1, false);
            else if (key == Qt::Key_PageUp && shift == 0)
                step(false, -1, true);
            else if (key == Qt::Key_PageDown && shift == 0)
                step(false, 1, true);
        }
        LayoutWorld();
        // While a tool works, keys only refresh its guide text; the combinations below are looked
        // at when none does.
        if (mgr.WorkingTool()) {
            ShowGuideMes(shift);
        } else {
            // The hidden items' code word, from the keys held down.
            static constexpr char kWord[] = "ZEZIZUZ";
            // Qt's codes for the letter keys follow one another like the letters themselves, so
            // the difference to 'A' gives the key. A press that finds the expected letter held
            // moves the index on by one, and another press sets it back to 0. The 7 below is the
            // number of letters and has to change with the array, or the index would run past it.
            if (FKeysDown.contains(Qt::Key_A + (kWord[KelFuncIdx] - 'A'))) {
                if (++KelFuncIdx == 7) {
                    KelFuncIdx = 0;
                    for (const char* n : {"itmQmb_CalcHeight", "itmZero_CalcHeight", "itmZero_RefHeightText",
                                          "itmAddPhotos", "itmPolyOpt"})
                        FItems.at(n)->setVisible(true);
                    TidyMenus();
                }
            } else {
                KelFuncIdx = 0;
            }
            // A key event names one key, so two letters held together can be recognised only
            // through FKeysDown.
            const bool chord = (shift & kShiftShift) && (shift & kShiftCtrl);
            if (chord && FKeysDown.contains(Qt::Key_H) && FKeysDown.contains(Qt::Key_M)) {
                const THelpMode m = mgr.HelpMode();
                // Goes round in a circle: hmNorm, hmCAD, hmLU and back to hmNorm. The caption
                // shows the mode, so it is renewed at once.
                mgr.SetHelpMode(m == hmNorm ? hmCAD : m == hmCAD ? hmLU : hmNorm);
                UpdateCaption();
            }
            if (chord && FKeysDown.contains(Qt::Key_D) && FKeysDown.contains(Qt::Key_E)) {
                TBrelStyle s = FCadStyle;
                bool change = false;
                // One press of the combination leaves the debug style, but entering it takes
                // three: __DebugFlg counts 1, 2 and switches at 3, starting again from 0.
                if (s.test(csDebug)) {
                    s.reset(csDebug);
                    change = true;
                } else if (++__DebugFlg >= 3) {
                    __DebugFlg = 0;
                    s.set(csDebug);
                    change = true;
                }
                if (change) {
                    SetStyle(s);
                    // The style decides through IsHvDraw whether the height view's lines are
                    // drawn, so the page has to be plotted again and not just repainted.
                    DovPlotMode(0);
                }
            }
        }
    }
    // Tools draw by the key state in the hit record. Updating it here lets their shape follow a
    // modifier key at once, without waiting for the next mouse move.
    if (shift != __Shift) {
        wkHitXyd._Shift = shift;
        PaintBox->update();
    }
    __Shift = shift;
}

} // namespace kel
