// The raster placement window's widgets.

#include "engine/rasterdrawing/ui/RasterPlacementForm.h"
#include "platform/win/FileSystem.h"

#include "engine/controls/HelpFile.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/ControlState.h"
#include "engine/controls/ui/SmallWidgets.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/raster/DibResample.h"
#include "engine/raster/ImageWriters.h"
#include "engine/rasterdrawing/RasterAdjust.h"
#include "engine/rasterdrawing/RasterDrawing.h"
#include "engine/rasterdrawing/RasterPreview.h"
#include "engine/rasterdrawing/ui/PhotoListForms.h"
#include "engine/rasterdrawing/ui/RasterFileDialogs.h"
#include "engine/rasterdrawing/ui/RasterPreviewWidget.h"
#include "platform/sys/Codec.h"

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#ifdef KEL_GDI_HAVE_PRINTER
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#endif

#include <algorithm>
#include <filesystem>

namespace kel {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kBurstMs = 400;

class TImageWidget : public QWidget {
public:
    explicit TImageWidget(TKelDib00Form* form, QWidget* parent) : QWidget(parent), FForm(form) {
        setObjectName("Image");
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    // The zoom window's rubber rectangle in view pixels (empty: none).
    QRect Rubber;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.drawImage(0, 0, FForm->Shown());
        if (!Rubber.isNull()) {
            QPen pen(Qt::black);
            pen.setStyle(Qt::DotLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(Rubber.normalized());
        }
    }
    void wheelEvent(QWheelEvent* e) override {
        FForm->ImageWheel(e->angleDelta().y(), e->position().toPoint());
        e->accept();
    }
    void mousePressEvent(QMouseEvent* e) override {
        FForm->ImageMousePress(e->button(), e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override { FForm->ImageMouseRelease(e->button()); }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::MiddleButton)
            FForm->ImageDoubleClick(e->button());
        else
            FForm->ImageMousePress(e->button(), e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override { FForm->ImageMouseMove(e->position().toPoint()); }
    // The view follows the image's size, whatever resized it.
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // A burst redraws at its end.
        if (FForm->isVisible() && !FForm->isMinimized() && !FForm->Waiting())
            FForm->PlotScreen();
    }

private:
    TKelDib00Form* FForm;
};

QToolButton* Tool(QWidget* parent, const QString& text, const QString& hint, const char* name) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The raster as saved and printed: at its registration angle and
// magnification 1 (at most the magnification that fits maxW x maxH), its
// whole bound rectangle.
bool RenderAtRegistration(const TKelDibz& raster, TKelDib& out, int maxW = 0, int maxH = 0) {
    TKelDibz copy;
    copy.CopyDibz(&raster);
    copy.ChangeParam(0, copy.Data().BAngle, 1, 1, 0);
    gdi::TGdiSize b = copy.GetBoundRect();
    if (b.cx <= 0 || b.cy <= 0)
        return false;
    if (maxW > 0 && maxH > 0 && (b.cx > maxW || b.cy > maxH)) {
        const double m = std::min(double(maxW) / b.cx, double(maxH) / b.cy);
        copy.ChangeParam(0, copy.Data().BAngle, m, 1, 0);
        b = copy.GetBoundRect();
        if (b.cx <= 0 || b.cy <= 0)
            return false;
    }
    const gdi::TGdiRect got = copy.GetBmpArea(out, {0, 0, b.cx, b.cy});
    return got.left < got.right && got.top < got.bottom;
}

std::string Folder(const std::string& file) {
    return std::filesystem::path(file).parent_path().string();
}

std::string NameOnly(const std::string& file) {
    return std::filesystem::path(file).filename().string();
}

// The system's save dialog: the types as name filters; a type change gives
// the file name that type's extension.
bool RunSaveDialog(QWidget* owner, TRasterSaveAsRequest& r) {
    QFileDialog d(owner, QString(), QString::fromStdString(r.InitialDir));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters;
    for (int row : r.Rows)
        filters << QString::fromUtf8(kRasterSaveTypes[row].szName);
    d.setNameFilters(filters);
    const int idx = std::clamp(r.FilterIndex, 1, static_cast<int>(filters.size())) - 1;
    d.selectNameFilter(filters.value(idx));
    d.setDefaultSuffix(QString::fromUtf8(kRasterSaveTypes[r.Rows[static_cast<size_t>(idx)]].szExt + 1));
    d.selectFile(QString::fromStdString(r.FileName));
    QObject::connect(&d, &QFileDialog::filterSelected, &d, [&d, &r, filters](const QString& f) {
        const int i = static_cast<int>(filters.indexOf(f));
        if (i < 0)
            return;
        const char* ext = kRasterSaveTypes[r.Rows[static_cast<size_t>(i)]].szExt;
        d.setDefaultSuffix(QString::fromUtf8(ext + 1));
        const QStringList sel = d.selectedFiles();
        if (!sel.isEmpty())
            d.selectFile(
                QString::fromStdString(NameOnly(win::ChangeFileExt(sel.first().toStdString(), ext))));
    });
    if (!ExecuteSaveDlgAnsiSafe(&d))
        return false;
    r.FileName = d.selectedFiles().value(0).toStdString();
    r.FilterIndex = static_cast<int>(filters.indexOf(d.selectedNameFilter())) + 1;
    if (r.FilterIndex < 1)
        r.FilterIndex = 1;
    return !r.FileName.empty();
}

#ifdef KEL_GDI_HAVE_PRINTER
bool RunPrintDialog(QWidget* owner, QPrinter& printer) {
    QPrintDialog d(&printer, owner);
    return d.exec() == QDialog::Accepted;
}

bool RunPageSetupDialog(QWidget* owner, QPrinter& printer) {
    QPageSetupDialog d(&printer, owner);
    return d.exec() == QDialog::Accepted;
}
#endif

// The title of a drawing file (empty when its header does not read).
std::string DrawingTitle(const std::string& file) {
    try {
        TFileStream s(file, fmOpenRead | fmShareDenyNone);
        TDovFileHeader h;
        ReadDovHeader(s, h);
        return FromAnsi(h.Title());
    } catch (...) {
        return {};
    }
}

// The system's open dialog for a drawing holding a raster.
bool RunDrawingOpenDialog(QWidget* owner, const std::string& initialDir, std::string& file) {
    return RunRasterOpenDialog(owner, "Kel図面ファイル (*.dov)|*.dov", initialDir, file);
}

} // namespace

TKelDib00Form::TKelDib00Form(QWidget* owner, IRegIntegerStore& reg) : QDialog(owner) {
    setObjectName("TKelDib00Form");
    setMinimumSize(500, 400);
    SaveDialog = RunSaveDialog;
    OpenDialog = [this](QWidget* owner, std::string& file) {
        return RunDrawingOpenDialog(owner, Folder(FFileName), file);
    };
#ifdef KEL_GDI_HAVE_PRINTER
    PrintSetup = RunPrintDialog;
    PrinterSetup = RunPageSetupDialog;
#endif
    auto* top = new QVBoxLayout(this);
    top->addLayout(CreateToolBar());
    top->addLayout(CreateView(), 1);
    top->addLayout(CreateStatusBar());
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    BuildMenus();

    IRasterAdjustHost& host = *this;
    FAdjust.reset(new TKelDib01Form(this, host, reg));
    FAdjust->OnHelp = [this] { ShowHelp(69000); };
    View.InitView();
    View.Confirm = [this](const std::string& q) {
        return dwaMessageDlgOwned(this, q, mtConfirmation, {mbOK, mbCancel}, 0) == mrOk;
    };

    ConnectControls();
    SetScaleAngle();
    UpdateCaption();
    resize(640, 520);
    LoadFormPosition(this);
}

// The tool bar: the tools, the scale, angle and zoom with their steps, and
// "閉じる".
QHBoxLayout* TKelDib00Form::CreateToolBar() {
    auto* bar = new QHBoxLayout;
    sbnSetGrid = Tool(this, QStringLiteral("座標登録"), QStringLiteral("座標登録（調整）"), "sbnSetGrid");
    sbnZoomWnd = Tool(this, QStringLiteral("任意領域"), QStringLiteral("ズーム（任意領域）"), "sbnZoomWnd");
    sbnZoomWnd->setCheckable(true);
    sbnZoomUp = Tool(this, QStringLiteral("+5%"), QStringLiteral("ズーム（+5%）"), "sbnZoomUp");
    sbnZoomDown = Tool(this, QStringLiteral("-5%"), QStringLiteral("ズーム（-5%）"), "sbnZoomDown");
    sbnZoomAll = Tool(this, QStringLiteral("全体"), QStringLiteral("ズーム（図面全体）"), "sbnZoomAll");
    sbnZoomUndo = Tool(this, QStringLiteral("戻す"), QStringLiteral("一つ前の倍率に戻す"), "sbnZoomUndo");
    sbnFileOut =
        Tool(this, QStringLiteral("保存"), QStringLiteral("ラスタデータをファイルに保存"), "sbnFileOut");
    orgBtn = Tool(this, QStringLiteral("登録前"), QStringLiteral("座標登録前の図に戻す"), "orgBtn");
    SpeedButton7 = Tool(this, QStringLiteral("再作図"), QStringLiteral("再作図"), "SpeedButton7");
    sbnZuSetup = Tool(this, QStringLiteral("設定"), QStringLiteral("配置設定"), "sbnZuSetup");
    btnClose = Tool(this, QStringLiteral("閉じる"), QStringLiteral("閉じる"), "btnClose");
    for (QToolButton* b : {sbnSetGrid, sbnZoomWnd, sbnZoomUp, sbnZoomDown, sbnZoomAll, sbnZoomUndo,
                           sbnFileOut, orgBtn, SpeedButton7, sbnZuSetup})
        bar->addWidget(b);
    auto* scale = new TDblClickLabel(this, "lblScale");
    auto* angle = new TDblClickLabel(this, "lblAngle");
    auto* zoom = new TDblClickLabel(this, "lblZoom");
    lblScale = scale;
    lblAngle = angle;
    lblZoom = zoom;
    spbScale = new TSpinButtons(this, QStringLiteral("スケール変更"), "spbScale");
    spbRotate = new TSpinButtons(this, QStringLiteral("回転角変更"), "spbRotate");
    spbLoope = new TSpinButtons(this, QStringLiteral("表示倍率変更"), "spbLoope");
    // Fixed sizes: changing texts never resize the view.
    const QFontMetrics fm(font());
    lblScale->setFixedWidth(fm.horizontalAdvance(QStringLiteral("1/00000000")) + 4);
    lblAngle->setFixedWidth(fm.horizontalAdvance(QStringLiteral("000ﾟ")) + 4);
    lblZoom->setFixedWidth(fm.horizontalAdvance(QStringLiteral("000%")) + 4);
    bar->addWidget(lblScale);
    bar->addWidget(spbScale);
    bar->addWidget(lblAngle);
    bar->addWidget(spbRotate);
    bar->addWidget(lblZoom);
    bar->addWidget(spbLoope);
    bar->addStretch();
    bar->addWidget(btnClose);
    return bar;
}

// The drawing with its scroll bars and its message panel.
QGridLayout* TKelDib00Form::CreateView() {
    auto* world = new QGridLayout;
    Image = new TImageWidget(this, this);
    HScroll = new QScrollBar(Qt::Horizontal, this);
    VScroll = new QScrollBar(Qt::Vertical, this);
    world->addWidget(Image, 0, 0);
    world->addWidget(VScroll, 0, 1);
    world->addWidget(HScroll, 1, 0);
    pnlMessage = new QLabel(Image);
    pnlMessage->setObjectName("pnlMessage");
    pnlMessage->setFrameShape(QFrame::Panel);
    pnlMessage->setAutoFillBackground(true);
    pnlMessage->setAlignment(Qt::AlignCenter);
    pnlMessage->hide();
    return world;
}

// The status bar: the pointer's position and the raster's information.
QHBoxLayout* TKelDib00Form::CreateStatusBar() {
    const QFontMetrics fm(font());
    auto* status = new QHBoxLayout;
    stPosition = new QLabel(this);
    stInfo = new QLabel(this);
    for (QLabel* l : {stPosition, stInfo}) {
        l->setFixedHeight(fm.height() + 4);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    stInfo->setMinimumWidth(
        fm.horizontalAdvance(QStringLiteral("元ラスタ情報:00000×00000[Pixel] / 24[bit]")));
    status->addWidget(stPosition, 1);
    status->addWidget(stInfo);
    return status;
}

// The handlers of the tools, the steps, the labels and the scroll bars.
void TKelDib00Form::ConnectControls() {
    auto centre = [this] { return QPoint(View.FlvpPixelX / 2, View.FlvpPixelY / 2); };
    auto plus5 = [this, centre](int d) {
        const QPoint c = centre();
        BurstClick([this, d] { View.ZoomBy5(d); }, c.x(), c.y(), true);
    };
    connect(sbnZoomUp, &QToolButton::clicked, this, [plus5] { plus5(+1); });
    connect(sbnZoomDown, &QToolButton::clicked, this, [plus5] { plus5(-1); });
    spbLoope->OnStep = plus5;
    spbScale->OnStep = [this](int d) { BurstClick([this, d] { View.StepScale(d); }, 0, 0, false); };
    // The down arrow turns by +10°, the up arrow by -10°.
    spbRotate->OnStep = [this](int d) { BurstClick([this, d] { View.Rotate(-d); }, 0, 0, false); };
    static_cast<TDblClickLabel*>(lblZoom)->OnDblClick = [this] { ZoomFitCommand(); };
    static_cast<TDblClickLabel*>(lblAngle)->OnDblClick = [this] {
        View.UpdateUndo();
        View.FAngle = 0;
        PlotScreen();
    };
    connect(sbnZoomAll, &QToolButton::clicked, this, [this] { ZoomFitCommand(); });
    connect(sbnZoomUndo, &QToolButton::clicked, this, [this] {
        View.UndoView();
        PlotScreen();
    });
    connect(sbnSetGrid, &QToolButton::clicked, this, [this] {
        if (!FAdjust->isVisible()) {
            FAdjust->setWindowTitle(QStringLiteral("座標設定(２点の座標を指定)"));
            FAdjust->InitForm();
            ZoomWindowOff();
        }
        // First shown under the tool bar's left end; later where the user left it.
        if (!FAdjustPlaced) {
            FAdjust->move(sbnSetGrid->mapToGlobal(QPoint(0, sbnSetGrid->height())));
            FAdjustPlaced = true;
        }
        FAdjust->show();
    });
    connect(orgBtn, &QToolButton::clicked, this, [this] {
        if (dwaMessageDlgOwned(this, "座標登録前の図に戻しますか？", mtConfirmation, {mbYes, mbNo}, 0) !=
            mrYes)
            return;
        FAdjust->Clear();
        View.UndoRegistration();
        SetScaleAngle();
        PlotScreen();
    });
    connect(sbnZoomWnd, &QToolButton::toggled, this, [this](bool on) {
        if (!on) {
            View.FMouseDowned = false;
            static_cast<TImageWidget*>(Image)->Rubber = QRect();
        }
        Image->setCursor(Qt::CrossCursor);
    });
    connect(sbnFileOut, &QToolButton::clicked, this, [this] { SaveAs(); });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { PlotScreen(); });
    connect(sbnZuSetup, &QToolButton::clicked, this, [this] { SettingsCommand(); });
    connect(btnClose, &QToolButton::clicked, this, [this] { close(); });
    auto scrolled = [this] {
        if (FSyncing)
            return;
        if (HScroll->value() != View.ScrollX || VScroll->value() != View.ScrollY) {
            View.UpdateUndo();
            View.ScrollX = HScroll->value();
            View.ScrollY = VScroll->value();
            PlotScreen();
        }
    };
    connect(HScroll, &QScrollBar::valueChanged, this, scrolled);
    connect(VScroll, &QScrollBar::valueChanged, this, scrolled);
}

namespace {
// The windows opened for project data files.
std::vector<TKelDib00Form*>& OpenWindows() {
    static std::vector<TKelDib00Form*> w;
    return w;
}
} // namespace

TKelDib00Form::~TKelDib00Form() {
    auto& w = OpenWindows();
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
    if (OnDestroyed)
        OnDestroyed();
}

TKelDib00Form* ShowRasterPlacementWindow(const std::string& fileName, const std::string& comment,
                                         const std::function<void(TKelDib00Form*)>& onOpened,
                                         std::function<void()> onClosed) {
    auto* f = new TKelDib00Form(nullptr, RasterRegStore());
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->DataComment = comment;
    f->OnDestroyed = std::move(onClosed);
    f->LoadDovFile(fileName);
    OpenWindows().push_back(f);
    if (onOpened)
        onOpened(f);
    f->show();
    return f;
}

bool SetRasterPlacementAxisMode(const void* window, std::int32_t mode) {
    for (TKelDib00Form* f : OpenWindows())
        if (f == window) {
            f->View.FAxisMode = mode;
            f->PlotScreen();
            return true;
        }
    return false;
}

bool GetRasterPlacementAxisMode(const void* window, std::int32_t& mode) {
    for (TKelDib00Form* f : OpenWindows())
        if (f == window) {
            mode = f->View.FAxisMode;
            return true;
        }
    return false;
}

std::vector<TKelDib00Form*> OpenRasterPlacementWindows() {
    return OpenWindows();
}

void TKelDib00Form::BuildMenus() {
    auto* menus = new QMenuBar(this);
    menus->setObjectName("MainMenu");
    layout()->setMenuBar(menus);
    auto act = [this](QMenu* m, const QString& text, const std::function<void()>& f) {
        QAction* a = m->addAction(text);
        if (f)
            connect(a, &QAction::triggered, this, f);
        return a;
    };
    QMenu* file = menus->addMenu(QStringLiteral("ファイル(&F)"));
    act(file, QStringLiteral("開く(&O)..."), [this] { OpenCommand(); });
    act(file, QStringLiteral("上書き保存(&S)"), [this] { SaveDovFile(FFileName); });
    act(file, QStringLiteral("ラスタデータに名前を付けて保存(&E)..."), [this] { SaveAs(); });
    file->addSeparator();
    act(file, QStringLiteral("印刷(&P)..."), [this] { Print(); });
    act(file, QStringLiteral("プリンタの設定(&U)..."), [this] { PrinterSetupCommand(); });
    file->addSeparator();
    act(file, QStringLiteral("閉じる(&C)"), [this] { close(); });
    QMenu* edit = menus->addMenu(QStringLiteral("編集(&E)"));
    act(edit, QStringLiteral("クリップボードへ転送(&C)"), [this] { CopyView(); });
    QMenu* view = menus->addMenu(QStringLiteral("表示(&V)"));
    act(view, QStringLiteral("任意領域(&W)"), [this] { sbnZoomWnd->toggle(); });
    act(view, QStringLiteral("拡大 +5% (&U)"), [this] { sbnZoomUp->click(); });
    act(view, QStringLiteral("縮小 -5% (&D)"), [this] { sbnZoomDown->click(); });
    act(view, QStringLiteral("図面全体(&A)"), [this] { ZoomFitCommand(); });
    act(view, QStringLiteral("一つ前の倍率に戻す(&R)"), [this] { sbnZoomUndo->click(); });
    act(view, QStringLiteral("再作図(&G)"), [this] { PlotScreen(); });
    // Debug mode only: the placement values of the raster.
    FDebugMenu = view->addMenu(QStringLiteral("Debug"));
    act(FDebugMenu, QStringLiteral("ラスタ情報(&I)..."), [this] {
        std::string text;
        for (const auto& [name, value] : PhotoProperties(View.MDibz))
            text += name + " = " + value + "\r\n";
        dwaMessageDlgOwned(this, text, mtInformation, {mbOK}, 0);
    });
    FDebugMenu->setEnabled(false);
    // Nothing is drawn in this window: the menu stays disabled.
    menus->addMenu(QStringLiteral("作成(&D)"))->setEnabled(false);
    QMenu* mod = menus->addMenu(QStringLiteral("修正(&M)"));
    act(mod, QStringLiteral("座標登録(&S)..."), [this] { sbnSetGrid->click(); });
    act(mod, QStringLiteral("座標登録前の図に戻す(&U)"), [this] { orgBtn->click(); });
    QMenu* settings = menus->addMenu(QStringLiteral("設定(&P)"));
    act(settings, QStringLiteral("配置設定(&P)..."), [this] { sbnZuSetup->click(); });
    QMenu* help = menus->addMenu(QStringLiteral("ヘルプ(&H)"));
    act(help, QStringLiteral("目次(&C)"), [this] { ShowHelp(1000); });
    act(help, QStringLiteral("ヘルプの表示(&O)"), [this] { HelpCommand(); });

    // The status texts under the view, shown or hidden.
    QAction* texts = act(PopupMenu, QStringLiteral("文字の表示(&D)"), nullptr);
    texts->setCheckable(true);
    texts->setChecked(true);
    connect(texts, &QAction::toggled, this, [this](bool on) {
        stPosition->setVisible(on);
        stInfo->setVisible(on);
    });
    act(PopupMenu, QStringLiteral("印刷（&O）"), [this] { Print(); });
    act(PopupMenu, QStringLiteral("ファイルへ出力(&S)"), [this] { ExportView(); });
    act(PopupMenu, QStringLiteral("クリップボードへ転送(&C)"), [this] { CopyView(); });
    PopupMenu->addSeparator();
    act(PopupMenu, QStringLiteral("ラスタデータをファイルに保存(&S)"), [this] { SaveAs(); });
    act(PopupMenu, QStringLiteral("座標登録前の図に戻す(&Z)"), [this] { orgBtn->click(); });
}

bool TKelDib00Form::LoadDovFile(const std::string& fileName) {
    return LoadRaster(LoadDrawingRaster(fileName), fileName);
}

bool TKelDib00Form::LoadRaster(std::unique_ptr<TKelDibz> d, const std::string& fileName) {
    if (d) {
        View.MDibz.CopyDibz(d.get());
        View.FScale = d->Data().Scale;
        View.FAngle = d->Data().Angle * 180 / kPi;
        View.SetZoom(d->Data().Magni);
    }
    FFileName = fileName;
    View.Modified = false;
    FSavedOnce = false;
    UpdateCaption();
    View.ZoomFit();
    SetScaleAngle();
    PlotScreen();
    return d != nullptr;
}

void TKelDib00Form::SaveDovFile(const std::string& fileName) {
    dwaPushCursor(Qt::WaitCursor);
    try {
        WritePlacementDrawing(View.MDibz, fileName, DataComment);
    } catch (...) {
        dwaPopCursor();
        throw;
    }
    dwaPopCursor();
    View.Modified = false;
    if (fileName == FFileName)
        FSavedOnce = true;
}

bool TKelDib00Form::AskSaveFile(const std::vector<int>& rows, int& filterIndex, std::string& file) {
    TRasterSaveAsRequest r;
    r.Rows = rows;
    r.Filter = RasterSaveFilter(r.Rows);
    if (filterIndex < 1 || filterIndex > static_cast<int>(r.Rows.size()))
        filterIndex = 1;
    r.FilterIndex = filterIndex;
    r.InitialDir = Folder(FFileName);
    r.FileName =
        win::ChangeFileExt(NameOnly(FFileName), kRasterSaveTypes[r.Rows[size_t(r.FilterIndex - 1)]].szExt);
    if (!SaveDialog || !SaveDialog(this, r))
        return false;
    if (r.FilterIndex < 1 || r.FilterIndex > static_cast<int>(r.Rows.size()))
        return false;
    filterIndex = r.FilterIndex;
    std::error_code ec;
    if (std::filesystem::exists(r.FileName, ec) &&
        dwaMessageDlgOwned(this, "[" + r.FileName + "] は既に存在します\r\n上書きしますか？", mtWarning,
                           {mbYes, mbNo}, 0) != mrYes)
        return false;
    file = r.FileName;
    return true;
}

void TKelDib00Form::SaveAs() {
    const std::vector<int> rows = RasterSaveTypeRows(View.FDebug);
    std::string file;
    if (!AskSaveFile(rows, FSaveFilterIndex, file))
        return;
    const int row = rows[static_cast<size_t>(FSaveFilterIndex - 1)];
    MessagePlot(QStringLiteral("ファイル出力中..."));
    const std::int32_t oldVersion = brelGetDOVFileVer();
    std::string error;
    try {
        if (const int v = RasterSaveDovVersion(row); v >= 0) {
            brelSetDOVFileVer(v);
            SaveDovFile(file);
        } else {
            TKelDib image;
            if (!RenderAtRegistration(View.MDibz, image) ||
                !SaveRasterImage(Utf8ToUtf16(file), RasterSaveImageFormat(row), image))
                error = "[" + file + "] に保存できませんでした";
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    brelSetDOVFileVer(oldVersion);
    MessagePlot({});
    if (!error.empty()) {
        dwaMessageDlgOwned(this, error, mtError, {mbOK}, 0);
        return;
    }
    dwaMessageDlgOwned(this, "ファイルに保存しました。", mtInformation, {mbOK}, 0);
}

QPrinter* TKelDib00Form::Printer() {
#ifdef KEL_GDI_HAVE_PRINTER
    if (!FPrinter)
        FPrinter = std::make_shared<QPrinter>(QPrinter::HighResolution);
#endif
    return FPrinter.get();
}

void TKelDib00Form::Print() {
#ifdef KEL_GDI_HAVE_PRINTER
    QPrinter* printer = Printer();
    if (!PrintSetup || !PrintSetup(this, *printer))
        return;
    // Never rendered finer than the page shows it.
    const QRect paper = printer->pageLayout().paintRectPixels(printer->resolution());
    TKelDib image;
    if (!RenderAtRegistration(View.MDibz, image, paper.width(), paper.height()))
        return;
    const QImage img = KelDibToQImage(image);
    QPainter p;
    if (!p.begin(printer)) {
        dwaMessageDlgOwned(this, "印刷を開始できません", mtError, {mbOK}, 0);
        return;
    }
    // Fitted into the page, centred, its proportions kept.
    const QRect page = p.viewport();
    QSize size = img.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    const QRect target(page.x() + (page.width() - size.width()) / 2,
                       page.y() + (page.height() - size.height()) / 2, size.width(), size.height());
    p.drawImage(target, img);
    p.end();
#endif
}

void TKelDib00Form::PrinterSetupCommand() {
#ifdef KEL_GDI_HAVE_PRINTER
    if (PrinterSetup)
        PrinterSetup(this, *Printer());
#endif
}

bool TKelDib00Form::QuerySave() {
    if (!View.Modified)
        return true;
    const int a = dwaMessageDlgOwned(
        this, "ファイル名:" + FFileName + "\r\nコメント:" + DataComment + "\r\n\r\n保存しますか？",
        mtConfirmation, {mbYes, mbNo, mbCancel}, 0);
    if (a == mrNo)
        return true;
    if (a != mrYes)
        return false;
    try {
        SaveDovFile(FFileName);
    } catch (const std::exception& e) {
        dwaMessageDlgOwned(this, e.what(), mtError, {mbOK}, 0);
        return false;
    }
    return true;
}

void TKelDib00Form::OpenCommand() {
    if (FWaitFlg || !QuerySave())
        return;
    std::string file;
    if (!OpenDialog || !OpenDialog(this, file))
        return;
    // The raster shown stays until the new one has been read.
    std::unique_ptr<TKelDibz> d = LoadDrawingRaster(file);
    if (!d) {
        dwaMessageDlgOwned(this, "ラスタ図形を含まないDovファイルは選択できません", mtWarning, {mbOK}, 0);
        return;
    }
    // The adjust dialog's points belong to the raster shown so far.
    FAdjust->close();
    FAdjust->Clear();
    ZoomWindowOff();
    View.Undo.Clear();
    View.ScrollX = View.ScrollY = 0;
    DataComment = DrawingTitle(file);
    LoadRaster(std::move(d), file);
}

void TKelDib00Form::DrawGridMarks() {
    if (FShown.format() != QImage::Format_RGB32 && FShown.format() != QImage::Format_ARGB32)
        FShown = FShown.convertToFormat(QImage::Format_RGB32);
    // A square's outline, clipped to the image.
    auto frame = [this](int x, int y, int s, QRgb c) {
        for (int i = 0; i < s; ++i)
            for (const QPoint p :
                 {QPoint(x + i, y), QPoint(x + i, y + s - 1), QPoint(x, y + i), QPoint(x + s - 1, y + i)})
                if (FShown.valid(p))
                    FShown.setPixel(p, c);
    };
    const TRasterAdjust& a = FAdjust->Adjust;
    const QRgb colours[2] = {qRgb(0, 255, 0), qRgb(255, 0, 0)};
    for (int i = 0; i < 2; ++i) {
        if (!a.OkFlg(i))
            continue;
        const TRasterGridMark m = View.GridMark(a.PixX(i), a.PixY(i));
        frame(m.X, m.Y, m.Size, colours[i]);
        frame(m.X - 1, m.Y - 1, m.Size + 2, colours[i]);
    }
}

bool TKelDib00Form::ShownPart(TKelDib& out) const {
    if (View.FlvpPixelX <= 0 || View.FlvpPixelY <= 0)
        return false;
    const gdi::TGdiRect want{View.ScrollX, View.ScrollY, View.ScrollX + View.FlvpPixelX,
                             View.ScrollY + View.FlvpPixelY};
    const gdi::TGdiRect got = View.MDibz.GetBmpArea(out, want);
    return got.left < got.right && got.top < got.bottom;
}

void TKelDib00Form::ExportView() {
    std::vector<int> rows;
    for (int row : RasterSaveTypeRows(false))
        if (RasterSaveDovVersion(row) < 0)
            rows.push_back(row);
    std::string file;
    if (!AskSaveFile(rows, FExportFilterIndex, file))
        return;
    const int row = rows[static_cast<size_t>(FExportFilterIndex - 1)];
    TKelDib image;
    std::string error;
    try {
        if (!ShownPart(image) || !SaveRasterImage(Utf8ToUtf16(file), RasterSaveImageFormat(row), image))
            error = "[" + file + "] に保存できませんでした";
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) {
        dwaMessageDlgOwned(this, error, mtError, {mbOK}, 0);
        return;
    }
    dwaMessageDlgOwned(this, "ファイルに保存しました。", mtInformation, {mbOK}, 0);
}

void TKelDib00Form::CopyView() {
    TKelDib image;
    if (ShownPart(image))
        QGuiApplication::clipboard()->setImage(KelDibToQImage(image));
}

void TKelDib00Form::ShowHelp(int context) {
    HelpFileCommand(HelpFile, HELP_CONTEXT, context);
}

void TKelDib00Form::HelpCommand() {
    if (FAdjust->isVisible())
        ShowHelp(69000);
    else if (sbnZoomWnd->isChecked())
        ShowHelp(68000);
    else
        ShowHelp(60000);
}

void TKelDib00Form::done(int r) {
    if (FWaitFlg || !QuerySave())
        return;
    if (FAdjust)
        FAdjust->hide();
    SaveFormPosition(this);
    QDialog::done(r);
}

bool TKelDib00Form::waiting() {
    FWaitSt.restart();
    if (FWaitFlg)
        return true;
    FWaitFlg = true;
    QPointer<TKelDib00Form> self(this);
    while (FWaitSt.elapsed() < kBurstMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!self)
            return true;
        QThread::msleep(2);
    }
    FWaitFlg = false;
    return false;
}

void TKelDib00Form::BurstClick(const std::function<void()>& change, int vx, int vy, bool keepPixel) {
    View.PanelW = Image->width() + 19;
    View.PanelH = Image->height() + 19;
    if (Ren) {
        View.UpdateUndo();
        if (keepPixel)
            View.KeepPixel(vx, vy);
        Ren = false;
    }
    change();
    QPointer<TKelDib00Form> self(this);
    if (waiting()) {
        if (self)
            ShowLabels();
        return;
    }
    if (keepPixel)
        View.ScrollKeptTo(vx, vy);
    PlotScreen();
    Ren = true;
}

void TKelDib00Form::ZoomFitCommand() {
    View.UpdateUndo();
    View.ZoomFit();
    PlotScreen();
}

void TKelDib00Form::SettingsCommand() {
    TKelDib93Form d(this);
    d.OnHelp = [this] { ShowHelp(68000); };
    const bool reg = View.MDibz.PosFlg();
    d.DblEScale->setEnabled(reg);
    d.DblEAngle->setEnabled(reg);
    d.SetdScale(View.FScale);
    d.SetdAngle(View.FAngle);
    d.SetdZoom(View.Zoom() * 100);
    if (d.exec() != QDialog::Accepted)
        return;
    View.UpdateUndo();
    if (View.ApplySettings(d.dScale(), d.dAngle(), d.dZoom())) {
        PlotScreen();
    } else {
        View.AddUndoCheck();
        sbnZoomUndo->setEnabled(View.Undo.Count() > 0);
    }
}

void TKelDib00Form::ZoomWindowOff() {
    sbnZoomWnd->setChecked(false);
    View.FMouseDowned = false;
    static_cast<TImageWidget*>(Image)->Rubber = QRect();
}

void TKelDib00Form::SyncScrollBars() {
    FSyncing = true;
    HScroll->setEnabled(View.HScrollEnabled);
    HScroll->setRange(0, View.HScrollMax);
    HScroll->setPageStep(std::max(View.FlvpPixelX / 2, 1));
    HScroll->setSingleStep(std::max(View.FlvpPixelX / 5, 1));
    HScroll->setValue(View.ScrollX);
    VScroll->setEnabled(View.VScrollEnabled);
    VScroll->setRange(0, View.VScrollMax);
    VScroll->setPageStep(std::max(View.FlvpPixelY / 2, 1));
    VScroll->setSingleStep(std::max(View.FlvpPixelY / 5, 1));
    VScroll->setValue(View.ScrollY);
    FSyncing = false;
}

void TKelDib00Form::ShowLabels() {
    lblScale->setText(QString::fromStdString(View.ScaleLabel()));
    lblAngle->setText(QString::fromStdString(View.AngleLabel()));
    lblZoom->setText(QString::fromStdString(View.ZoomLabel()));
    stInfo->setText(QString::fromStdString(View.InfoText()));
}

void TKelDib00Form::UpdateCaption() {
    setWindowTitle(QString::fromStdString(View.Caption(FFileName)));
}

void TKelDib00Form::MessagePlot(const QString& text) {
    if (text.isEmpty()) {
        pnlMessage->hide();
        return;
    }
    pnlMessage->setText(text);
    pnlMessage->adjustSize();
    pnlMessage->resize(pnlMessage->width() + 24, pnlMessage->height() + 12);
    pnlMessage->move((Image->width() - pnlMessage->width()) / 2,
                     (Image->height() - pnlMessage->height()) / 2);
    pnlMessage->show();
    pnlMessage->repaint();
}

void TKelDib00Form::PlotScreen() {
    ++FPlotCount;
    View.PanelW = Image->width() + 19;
    View.PanelH = Image->height() + 19;
    View.Layout();
    SyncScrollBars();
    if (!View.FMiddleMode)
        MessagePlot(QStringLiteral("再描画中"));
    TKelDib part;
    FShown = ShownPart(part) ? KelDibToQImage(part) : QImage();
    if (FAdjust->isVisible() && !FShown.isNull())
        DrawGridMarks();
    MessagePlot({});
    static_cast<TImageWidget*>(Image)->Rubber = QRect();
    Image->update();
    View.AddUndoCheck();
    sbnZoomUndo->setEnabled(View.Undo.Count() > 0);
    ShowLabels();
}

void TKelDib00Form::SetScaleAngle() {
    const bool reg = View.MDibz.PosFlg();
    lblScale->setEnabled(reg);
    lblAngle->setEnabled(reg);
    spbScale->setEnabled(reg);
    spbRotate->setEnabled(reg);
    orgBtn->setEnabled(reg);
    sbnSetGrid->setEnabled(!reg);
}

bool TKelDib00Form::SetZahyou() {
    dwaPushCursor(Qt::WaitCursor);
    const bool ok = View.SetZahyou();
    dwaPopCursor();
    return ok;
}

void TKelDib00Form::Registered() {
    View.Modified = true;
    SetScaleAngle();
}

void TKelDib00Form::ImageWheel(int delta, QPoint at) {
    if (View.FMiddleMode)
        return;
    if (at.x() < 0 || at.y() < 0 || at.x() > Image->width() || at.y() > Image->height())
        return;
    if (delta == 0) {
        ZoomFitCommand();
        return;
    }
    FWheelAt = at;
    // The pixel is kept under the first step's point; the burst ends with it
    // under the last one.
    View.PanelW = Image->width() + 19;
    View.PanelH = Image->height() + 19;
    if (Ren) {
        View.UpdateUndo();
        View.KeepPixel(at.x(), at.y());
        Ren = false;
    }
    View.SetZoom(RasterZoomStep(View.Zoom(), delta > 0 ? 1 : -1));
    QPointer<TKelDib00Form> self(this);
    if (waiting()) {
        if (self)
            ShowLabels();
        return;
    }
    View.ScrollKeptTo(FWheelAt.x(), FWheelAt.y());
    PlotScreen();
    Ren = true;
}

void TKelDib00Form::ImageMousePress(Qt::MouseButton b, QPoint at) {
    if (b == Qt::LeftButton) {
        if (View.Fxyflg) {
            std::int32_t px = 0, py = 0;
            View.GetPixelXY(at.x(), at.y(), px, py);
            FAdjust->SetXY(px, py);
            PlotScreen();
            return;
        }
        if (sbnZoomWnd->isChecked()) {
            const int x = at.x() + View.ScrollX, y = at.y() + View.ScrollY;
            if (!View.FMouseDowned) {
                View.FMouseDowned = true;
                View.ClickX = x;
                View.ClickY = y;
            } else if (x != View.ClickX && y != View.ClickY) {
                View.UpdateUndo();
                View.FMouseDowned = false;
                View.ZoomToRect(std::min(x, View.ClickX), std::min(y, View.ClickY), std::max(x, View.ClickX),
                                std::max(y, View.ClickY));
                PlotScreen();
            }
        }
    } else if (b == Qt::RightButton) {
        if (sbnZoomWnd->isChecked()) {
            ZoomWindowOff();
            Image->setCursor(Qt::CrossCursor);
            PlotScreen();
        } else {
            PopupMenu->popup(Image->mapToGlobal(at));
        }
    } else if (b == Qt::MiddleButton) {
        View.PanStart(at.x(), at.y());
    }
}

void TKelDib00Form::ImageMouseRelease(Qt::MouseButton b) {
    if (b != Qt::MiddleButton || !View.FMiddleMode)
        return;
    View.PanEnd();
    sbnZoomUndo->setEnabled(View.Undo.Count() > 0);
}

void TKelDib00Form::ImageDoubleClick(Qt::MouseButton b) {
    if (b == Qt::MiddleButton) {
        View.FMiddleMode = false;
        ZoomFitCommand();
    }
}

void TKelDib00Form::ImageMouseMove(QPoint at) {
    if (View.FMiddleMode) {
        if (View.PanMove(at.x(), at.y()))
            PlotScreen();
        return;
    }
    if (sbnZoomWnd->isChecked() && View.FMouseDowned) {
        auto* image = static_cast<TImageWidget*>(Image);
        image->Rubber = QRect(QPoint(View.ClickX - View.ScrollX, View.ClickY - View.ScrollY), at);
        image->setCursor(Qt::PointingHandCursor);
        image->update();
        return;
    }
    const TRasterAdjust& a = FAdjust->Adjust;
    stPosition->setText(QString::fromStdString(View.PositionText(
        at.x(), at.y(), a.PickButton(), a.OkFlg(0), a.PixX(0), a.PixY(0), a.OkFlg(1), a.PixX(1), a.PixY(1))));
}

void TKelDib00Form::keyPressEvent(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (e->key() == Qt::Key_D && (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier)) {
        ++FDebugCount;
        View.FDebug = FDebugCount % 4 == 3;
        FDebugMenu->setEnabled(View.FDebug);
        UpdateCaption();
        return;
    }
    if (e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && (mods & Qt::ShiftModifier))) {
        PopupMenu->popup(Image->mapToGlobal(QPoint(0, 0)));
        return;
    }
    if (e->key() == Qt::Key_F1) {
        HelpCommand();
        return;
    }
    QScrollBar* v = (mods & Qt::ShiftModifier) || !VScroll->isEnabled() ? HScroll : VScroll;
    switch (e->key()) {
    case Qt::Key_PageUp:
        v->setValue(v->value() - v->pageStep());
        break;
    case Qt::Key_PageDown:
        v->setValue(v->value() + v->pageStep());
        break;
    case Qt::Key_Up:
        VScroll->setValue(VScroll->value() - VScroll->singleStep());
        break;
    case Qt::Key_Down:
        VScroll->setValue(VScroll->value() + VScroll->singleStep());
        break;
    case Qt::Key_Left:
        HScroll->setValue(HScroll->value() - HScroll->singleStep());
        break;
    case Qt::Key_Right:
        HScroll->setValue(HScroll->value() + HScroll->singleStep());
        break;
    default:
        QDialog::keyPressEvent(e);
    }
}

void TKelDib00Form::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // (A dialog has no minimise box of its own.)
    if (isModal())
        FAdjust->InitForm();
}

void TKelDib00Form::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (isVisible() && !isMinimized())
        PlotScreen();
}

} // namespace kel
