// The raster placement window's widgets.
#include "engine/raster/drawing/ui/RasterPlacementForm.h"

#include "engine/controls/MessageDlg.h"
#include "engine/dov/DovFile.h"
#include "engine/raster/DibResample.h"
#include "engine/raster/drawing/RasterDrawing.h"
#include "engine/render/RasterList.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kel {
namespace {

class TImageWidget : public QWidget {
public:
    explicit TImageWidget(TKelDib00Form* form, QWidget* parent) : QWidget(parent), FForm(form) {
        setObjectName("Image");
        // Without tracking, Qt reports moves only while a button is held, and the position text
        // would stand still.
        setMouseTracking(true);
        // With the focus here, arrow and page keys are ignored by this plain widget and travel up
        // to the form's keyPressEvent.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Covers the area beside a raster smaller than the widget, and the whole widget while
        // FShown is null.
        p.fillRect(rect(), Qt::white);
        p.drawImage(0, 0, FForm->Shown());
    }
    void wheelEvent(QWheelEvent* e) override {
        FForm->ImageWheel(e->angleDelta().y(), e->position().toPoint());
        // Stops the event here, so it is not passed on to the parent dialog as well.
        e->accept();
    }
    void mousePressEvent(QMouseEvent* e) override {
        FForm->ImageMousePress(e->button(), e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override { FForm->ImageMouseMove(e->position().toPoint()); }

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

} // namespace

TKelDib00Form::TKelDib00Form(QWidget* owner, IRegIntegerStore& reg) : QDialog(owner) {
    setObjectName("TKelDib00Form");
    setMinimumSize(500, 400);
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    sbnSetGrid = Tool(this, QStringLiteral("座標登録"), QStringLiteral("座標登録（調整）"), "sbnSetGrid");
    sbnZoomWnd = Tool(this, QStringLiteral("任意領域"), QStringLiteral("ズーム（任意領域）"), "sbnZoomWnd");
    // The checked state is the zoom window mode itself; ImageMousePress reads it from the button.
    sbnZoomWnd->setCheckable(true);
    sbnZoomUp = Tool(this, QStringLiteral("+5%"), QStringLiteral("ズーム（+5%）"), "sbnZoomUp");
    sbnZoomDown = Tool(this, QStringLiteral("-5%"), QStringLiteral("ズーム（-5%）"), "sbnZoomDown");
    sbnZoomAll = Tool(this, QStringLiteral("全体"), QStringLiteral("ズーム（図面全体）"), "sbnZoomAll");
    sbnZoomUndo = Tool(this, QStringLiteral("戻す"), QStringLiteral("一つ前の倍率に戻す"), "sbnZoomUndo");
    orgBtn = Tool(this, QStringLiteral("登録前"), QStringLiteral("座標登録前の図に戻す"), "orgBtn");
    for (QToolButton* b : {sbnSetGrid, sbnZoomWnd, sbnZoomUp, sbnZoomDown, sbnZoomAll, sbnZoomUndo, orgBtn})
        bar->addWidget(b);
    lblScale = new QLabel(this);
    lblAngle = new QLabel(this);
    lblZoom = new QLabel(this);
    bar->addWidget(lblScale);
    bar->addWidget(lblAngle);
    bar->addWidget(lblZoom);
    bar->addStretch();
    top->addLayout(bar);
    auto* world = new QGridLayout;
    Image = new TImageWidget(this, this);
    HScroll = new QScrollBar(Qt::Horizontal, this);
    VScroll = new QScrollBar(Qt::Vertical, this);
    world->addWidget(Image, 0, 0);
    world->addWidget(VScroll, 0, 1);
    world->addWidget(HScroll, 1, 0);
    top->addLayout(world, 1);
    auto* status = new QHBoxLayout;
    stPosition = new QLabel(this);
    stInfo = new QLabel(this);
    status->addWidget(stPosition, 1);
    status->addWidget(stInfo);
    top->addLayout(status);

    IRasterAdjustHost& host = *this;
    // FAdjust is a member and dies before the QDialog base deletes its children. A QObject that
    // dies first leaves its parent's child list, so the dialog is not deleted twice.
    FAdjust.reset(new TKelDib01Form(this, host, reg));
    View.InitView();
    // Lets View ask a question without knowing about widgets; a result other than 1 counts as a
    // refusal.
    View.Confirm = [this](const std::string& q) {
        return dwaMessageDlgOwned(this, q, mtConfirmation, {mbOK, mbCancel}, 0) == 1;
    };

    connect(sbnZoomUp, &QToolButton::clicked, this, [this] {
        View.ZoomPlus5(+1);
        PlotScreen();
    });
    connect(sbnZoomDown, &QToolButton::clicked, this, [this] {
        View.ZoomPlus5(-1);
        PlotScreen();
    });
    connect(sbnZoomAll, &QToolButton::clicked, this, [this] {
        // Called before the change, as in the scroll and zoom window handlers, while View still
        // holds the old position and zoom.
        View.UpdateUndo();
        View.ZoomFit();
        PlotScreen();
    });
    connect(sbnZoomUndo, &QToolButton::clicked, this, [this] {
        View.UndoView();
        PlotScreen();
    });
    connect(sbnSetGrid, &QToolButton::clicked, this, [this] {
        // A click while the dialog is already open skips InitForm, so an adjustment in progress is
        // not set up anew.
        if (!FAdjust->isVisible()) {
            FAdjust->setWindowTitle(QStringLiteral("座標設定(２点の座標を指定)"));
            FAdjust->InitForm();
            // Also runs the toggled handler below, which drops a zoom corner clicked but not yet
            // completed.
            sbnZoomWnd->setChecked(false);
        }
        FAdjust->show();
    });
    connect(orgBtn, &QToolButton::clicked, this, [this] {
        if (dwaMessageDlgOwned(this, "座標登録前の図に戻しますか？", mtConfirmation, {mbYes, mbNo}, 0) != 6)
            return;
        View.UndoRegistration();
        // The buttons follow the raster's registration flag, so they are set again once the
        // registration is undone.
        SetScaleAngle();
        PlotScreen();
    });
    // Uses toggled rather than clicked because the button is also unchecked from code, and the
    // pending corner has to go then too.
    connect(sbnZoomWnd, &QToolButton::toggled, this, [this](bool on) {
        if (!on)
            View.FMouseDowned = false;
        Image->setCursor(Qt::CrossCursor);
    });
    // SyncScrollBars sets the bars one after the other, and each setValue can land here. Without
    // the FSyncing check, the horizontal bar's signal would copy the vertical bar's old value into
    // View.ScrollY before that bar had been updated.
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
    SetScaleAngle();
    resize(640, 520);
}

TKelDib00Form::~TKelDib00Form() = default;

// Reads the file into a plot made for this call only and copies the raster found into View. A
// std::exception ends as false, just like a drawing without a raster, so the caller cannot tell
// the two apart.
bool TKelDib00Form::LoadDovFile(const std::string& fileName) {
    TPlotCtl* plot = NewPlotCtl();
    bool found = false;
    try {
        if (LoadDrawingFileChecked(fileName, plot, nullptr, TBrelReadSkipRec())) {
            std::unique_ptr<TKelDibz> d;
            if (brelSearchDibz(plot, d)) {
                View.MDibz.CopyDibz(d.get());
                View.FScale = d->Data().Scale;
                // The drawing holds radians and the view degrees: 1.5708 becomes 90.
                View.FAngle = d->Data().Angle * 180 / 3.14159265358979323846;
                View.SetZoom(d->Data().Magni);
                found = true;
            }
        }
    } catch (const std::exception&) {
        found = false;
    }
    // Also reached after a caught exception, so the plot is freed on both ways.
    FreePlotCtl(plot);
    FFileName = fileName;
    View.Modified = false;
    setWindowTitle(QString::fromStdString(View.Caption(fileName)));
    View.ZoomFit();
    SetScaleAngle();
    PlotScreen();
    return found;
}

// FFileName stays as it was even if another name is passed. Should the writing throw, Modified
// stays true and closing asks again.
void TKelDib00Form::SaveDovFile(const std::string& fileName) {
    WritePlacementDrawing(View.MDibz, fileName, DataComment);
    View.Modified = false;
}

// Accepting, rejecting and the window's close box all lead here in QDialog, so one question covers
// every one of them.
void TKelDib00Form::done(int r) {
    if (View.Modified) {
        const int a = dwaMessageDlgOwned(
            this, "ファイル名:" + FFileName + "\r\nコメント:" + DataComment + "\r\n\r\n保存しますか？",
            mtConfirmation, {mbYes, mbNo, mbCancel}, 0);
        // 6 saves and closes, 7 closes without saving; another result returns before
        // QDialog::done, which keeps the window open with its changes.
        if (a == 6) {
            SaveDovFile(FFileName);
        } else if (a != 7) {
            return;
        }
    }
    // The adjust dialog is a window of its own, and Qt does not hide such children along with
    // their parent.
    if (FAdjust)
        FAdjust->hide();
    QDialog::done(r);
}

// Copies the layout's result from View to the bars. The range is set before the value because Qt
// clamps a value to the current range, and FSyncing covers both, as a narrower range can change
// the value too. A view 600 pixels wide gets a page step of 300 and a line step of 120; the lower
// limit of 1 matters for tiny views, where 4 / 5 would give 0.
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

// The order counts: Layout needs the panel size, the scroll bars need the limits that Layout
// leaves in View, and the cut needs the final scroll offset. Code that changes View directly has
// to call this before the widgets show the change.
void TKelDib00Form::PlotScreen() {
    View.PanelW = Image->width() + 19;
    View.PanelH = Image->height() + 19;
    View.Layout();
    SyncScrollBars();
    TKelDib part;
    const gdi::TGdiRect want{View.ScrollX, View.ScrollY, View.ScrollX + View.FlvpPixelX,
                             View.ScrollY + View.FlvpPixelY};
    // Cleared first, so an empty view or an empty cut shows white instead of the previous picture.
    FShown = QImage();
    if (View.FlvpPixelX > 0 && View.FlvpPixelY > 0) {
        // The returned rectangle, not the wanted one, tells whether there is anything to show.
        const gdi::TGdiRect got = View.MDibz.GetBmpArea(part, want);
        if (got.left < got.right && got.top < got.bottom) {
            FShown = QImage(part.Width(), part.Height(), QImage::Format_RGB32);
            for (int y = 0; y < part.Height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(FShown.scanLine(y));
                // Format_RGB32 expects 0xFF in the top byte of a pixel, so it is set whatever the
                // source has there.
                for (int x = 0; x < part.Width(); ++x)
                    row[x] = 0xFF000000u | GetPixel_RGBQuad(part, x, y);
            }
        }
    }
    Image->update();
    // Comes before the count is read, so a change it makes to the history shows on the undo button
    // at once.
    View.AddUndoCheck();
    sbnZoomUndo->setEnabled(View.Undo.Count() > 0);
    ShowLabels();
}

// Registering and going back exclude each other: a registered raster can only be reverted, and
// must be before it can be registered again from this window.
void TKelDib00Form::SetScaleAngle() {
    const bool reg = View.MDibz.PosFlg();
    lblScale->setEnabled(reg);
    lblAngle->setEnabled(reg);
    orgBtn->setEnabled(reg);
    sbnSetGrid->setEnabled(!reg);
}

bool TKelDib00Form::SetZahyou() {
    return View.SetZahyou();
}

// Called by the adjust dialog through its host interface. Setting Modified is what makes done()
// ask about saving.
void TKelDib00Form::Registered() {
    View.Modified = true;
    SetScaleAngle();
}

void TKelDib00Form::ImageWheel(int delta, QPoint at) {
    View.Wheel(delta, at.x(), at.y());
    PlotScreen();
}

void TKelDib00Form::ImageMousePress(Qt::MouseButton b, QPoint at) {
    if (b == Qt::LeftButton) {
        // Picking a point for the adjust dialog goes before the zoom window, even if that button
        // is checked.
        if (View.Fxyflg) {
            std::int32_t px = 0, py = 0;
            View.GetPixelXY(at.x(), at.y(), px, py);
            FAdjust->SetXY(px, py);
            PlotScreen();
            return;
        }
        if (sbnZoomWnd->isChecked()) {
            // Corners are kept with the scroll offset added, so the first one stays on its raster
            // point if the view is scrolled before the second click: 10 at offset 30 is kept as
            // 40.
            const int x = at.x() + View.ScrollX, y = at.y() + View.ScrollY;
            if (!View.FMouseDowned) {
                View.FMouseDowned = true;
                View.ClickX = x;
                View.ClickY = y;
            } else if (x != View.ClickX && y != View.ClickY) {
                // Reached only when both coordinates differ from the first corner, so the
                // rectangle is never flat. After (10,10), a click at (10,60) is ignored and the
                // first corner kept. The min and max below let the corners come in either order.
                View.UpdateUndo();
                View.FMouseDowned = false;
                View.ZoomToRect(std::min(x, View.ClickX), std::min(y, View.ClickY), std::max(x, View.ClickX),
                                std::max(y, View.ClickY));
                PlotScreen();
            }
        }
    } else if (b == Qt::RightButton && sbnZoomWnd->isChecked()) {
        sbnZoomWnd->setChecked(false);
        View.FMouseDowned = false;
        PlotScreen();
    }
}

// The text depends on the adjust dialog's state as well, so the pick mode and both points are
// passed along with the pointer.
void TKelDib00Form::ImageMouseMove(QPoint at) {
    const TRasterAdjust& a = FAdjust->Adjust;
    stPosition->setText(QString::fromStdString(View.PositionText(
        at.x(), at.y(), a.PickButton(), a.OkFlg(0), a.PixX(0), a.PixY(0), a.OkFlg(1), a.PixX(1), a.PixY(1))));
}

void TKelDib00Form::keyPressEvent(QKeyEvent* e) {
    // Page keys scroll sideways with Shift, and also when the raster fits in height and the
    // vertical bar is disabled. The bars clamp the new value and report it through valueChanged,
    // which redraws.
    QScrollBar* v = (e->modifiers() & Qt::ShiftModifier) || !VScroll->isEnabled() ? HScroll : VScroll;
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
        // QDialog keeps its own keys, such as Escape, which rejects and so arrives in done().
        QDialog::keyPressEvent(e);
    }
}

void TKelDib00Form::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // PlotScreen measures the image widget, whose size need not be settled before the window is
    // shown.
    if (isVisible())
        PlotScreen();
}

} // namespace kel
