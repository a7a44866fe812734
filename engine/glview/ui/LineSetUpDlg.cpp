#include "engine/glview/ui/LineSetUpDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "engine/drawing/BrelColor.h"
#include "engine/glview/LineSetup.h"
#include "platform/sys/Codec.h"

namespace kel {

namespace {

QColor RefColor(std::uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
QColor NumberColor(std::int32_t no) {
    return RefColor(ColorNoToRGB(no));
}

Qt::PenStyle PenOf(std::int32_t style) {
    switch (style) {
    case kLineDash:
        return Qt::DashLine;
    case kLineDashDot:
        return Qt::DashDotLine;
    case kLineDashDotDot:
        return Qt::DashDotDotLine;
    case kLineDot:
        return Qt::DotLine;
    default:
        return Qt::SolidLine;
    }
}

// A line sample of one button (Tag 1 to 5 in the button order).
class TLineSample : public QWidget {
public:
    TLineSample(int ATag, std::function<QColor()> AColor, std::function<void(int)> AClick, QWidget* Parent)
        : QWidget(Parent), FTag(ATag), FColor(std::move(AColor)), FClick(std::move(AClick)) {
        setFixedSize(120, 14);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter P(this);
        QPen pen(FColor(), 1, PenOf(LineButtonToStyle(FTag - 1)));
        P.setPen(pen);
        const int y = height() / 2;
        P.drawLine(0, y, width(), y);
        P.drawLine(0, y - 1, width(), y - 1);
    }
    void mouseReleaseEvent(QMouseEvent*) override { FClick(FTag); }

private:
    int FTag;
    std::function<QColor()> FColor;
    std::function<void(int)> FClick;
};

// A colour swatch that selects item Tag - 1 of the group in use.
class TSwatch : public QWidget {
public:
    TSwatch(int ATag, std::function<void(QPainter&, const QRect&)> APaint, std::function<void(int)> AClick,
            QWidget* Parent)
        : QWidget(Parent), FTag(ATag), FPaint(std::move(APaint)), FClick(std::move(AClick)) {
        setFixedSize(24, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter P(this);
        FPaint(P, rect());
    }
    void mouseReleaseEvent(QMouseEvent*) override { FClick(FTag); }

private:
    int FTag;
    std::function<void(QPainter&, const QRect&)> FPaint;
    std::function<void(int)> FClick;
};

} // namespace

std::function<bool(std::int32_t&, bool, QWidget*)>& TLineSetUpDlg::ColorNoDialog() {
    static std::function<bool(std::int32_t&, bool, QWidget*)> dlg = [](std::int32_t& no, bool,
                                                                       QWidget* owner) {
        bool ok = false;
        const int v = QInputDialog::getInt(owner, QStringLiteral("線又は文字の色設定"),
                                           QStringLiteral("色番号"), no, 1, 255, 1, &ok);
        if (!ok || v == no)
            return false;
        no = v;
        return true;
    };
    return dlg;
}

namespace {

// Line kinds.
QVBoxLayout* CreateStyleColumn(TLineSetUpDlg& d) {
    auto* styleCol = new QVBoxLayout;
    d.grpStyle = new QGroupBox(QStringLiteral("線種"), &d);
    auto* sg = new QGridLayout(d.grpStyle);
    const char* names[5] = {"実    線", "破    線", "点    線", "一点鎖線", "二点鎖線"};
    auto* lineGroup = new QButtonGroup(&d);
    for (int i = 0; i < 5; ++i) {
        d.Line[i] = new QRadioButton(QString::fromUtf8(names[i]), d.grpStyle);
        lineGroup->addButton(d.Line[i], i);
        sg->addWidget(d.Line[i], i, 0);
        auto* sample = new TLineSample(
            i + 1, [&d] { return NumberColor(ItemToColorNo(d.SelectedColorItem(), d.edtColorNo->value())); },
            [&d](int tag) {
                if (d.Line[tag - 1]->isEnabled()) {
                    d.Line[tag - 1]->setChecked(true);
                    d.Line[tag - 1]->setFocus();
                }
            },
            d.grpStyle);
        sg->addWidget(sample, i, 1);
    }
    d.Line[0]->setChecked(true);
    styleCol->addWidget(d.grpStyle);
    d.cbxByLayer_Line = new QCheckBox(QStringLiteral("画層に従う"), &d);
    styleCol->addWidget(d.cbxByLayer_Line);
    return styleCol;
}

// The page of eight colours.
QWidget* CreateColor8Page(TLineSetUpDlg& d, const std::function<void(int)>& click) {
    QWidget* page = new QWidget;
    page->setObjectName(QStringLiteral("C8"));
    auto* pl = new QVBoxLayout(page);
    d.rgpColor = new QGroupBox(QStringLiteral("色"), page);
    auto* gl = new QGridLayout(d.rgpColor);
    d.rgpColorItems = new QButtonGroup(&d);
    const char* cn[8] = {"黒", "赤", "黄色", "緑", "水色", "青", "紫", "白"};
    const QColor cc[8] = {Qt::black, Qt::red,  Qt::yellow,  QColor(0, 255, 0),
                          Qt::cyan,  Qt::blue, Qt::magenta, Qt::white};
    for (int i = 0; i < 8; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(cn[i]), d.rgpColor);
        d.rgpColorItems->addButton(b, i);
        gl->addWidget(b, i % 4, (i / 4) * 2);
        const QColor col = cc[i];
        gl->addWidget(
            new TSwatch(
                i + 1, [col](QPainter& P, const QRect& R) { P.fillRect(R, col); }, click, d.rgpColor),
            i % 4, (i / 4) * 2 + 1);
    }
    d.rgpColorItems->button(0)->setChecked(true);
    pl->addWidget(d.rgpColor);
    return page;
}

// The page of fifteen colours and the colour by its number.
QWidget* CreateColor16Page(TLineSetUpDlg& d, const std::function<void(int)>& click) {
    QWidget* page = new QWidget;
    page->setObjectName(QStringLiteral("C16"));
    auto* pl = new QVBoxLayout(page);
    d.rgpColor16 = new QGroupBox(QStringLiteral("色"), page);
    auto* gl = new QGridLayout(d.rgpColor16);
    d.rgpColor16Items = new QButtonGroup(&d);
    const QColor cc[15] = {Qt::black,
                           Qt::red,
                           Qt::yellow,
                           QColor(0, 255, 0),
                           Qt::cyan,
                           Qt::blue,
                           Qt::magenta,
                           Qt::white,
                           Qt::gray,
                           QColor(128, 0, 0),
                           QColor(128, 128, 0),
                           QColor(0, 128, 0),
                           QColor(0, 128, 128),
                           QColor(0, 0, 128),
                           QColor(128, 0, 128)};
    d.edtColorNo = new QSpinBox(d.rgpColor16);
    d.edtColorNo->setRange(1, 255);
    d.edtColorNo->setValue(1);
    for (int i = 0; i < 15; ++i) {
        auto* b = new QRadioButton(d.rgpColor16);
        d.rgpColor16Items->addButton(b, i);
        const int row = i < 8 ? i : i - 8, col = i < 8 ? 0 : 2;
        gl->addWidget(b, row, col);
        std::function<void(QPainter&, const QRect&)> paint;
        if (i == 0) {
            // imgBlackWhite: a black quadrilateral over the white box.
            paint = [](QPainter& P, const QRect& R) {
                P.fillRect(R, Qt::white);
                const int w = R.width(), h = R.height();
                const QPoint q[4] = {{0, 0}, {w * 4 / 6, 0}, {w * 2 / 6, h - 1}, {0, h - 1}};
                P.setPen(Qt::black);
                P.setBrush(Qt::black);
                P.drawPolygon(q, 4);
            };
        } else if (i == 7) {
            // imgCustomColor: the colour of the number field.
            paint = [&d](QPainter& P, const QRect& R) { P.fillRect(R, NumberColor(d.edtColorNo->value())); };
        } else {
            const QColor c = cc[i];
            paint = [c](QPainter& P, const QRect& R) { P.fillRect(R, c); };
        }
        gl->addWidget(new TSwatch(i + 1, paint, click, d.rgpColor16), row, col + 1);
    }
    auto* numRow = new QHBoxLayout;
    // "番号指定" selects the number-field item like its swatch (Tag 8).
    auto* st = new TSwatch(
        8,
        [](QPainter& P, const QRect& R) {
            P.setPen(Qt::black);
            P.drawText(R, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("番号指定"));
        },
        click, d.rgpColor16);
    st->setFixedSize(60, 18);
    numRow->addWidget(st);
    numRow->addWidget(d.edtColorNo);
    d.btnRefColor = new QPushButton(QStringLiteral("…"), d.rgpColor16);
    d.btnRefColor->setFixedWidth(24);
    numRow->addWidget(d.btnRefColor);
    gl->addLayout(numRow, 8, 0, 1, 4);
    d.rgpColor16Items->button(0)->setChecked(true);
    pl->addWidget(d.rgpColor16);
    return page;
}

// Colours: the eight-item page and the fifteen-item page.
QVBoxLayout* CreateColorColumn(TLineSetUpDlg& d) {
    auto* colorCol = new QVBoxLayout;
    d.Notebook1 = new QStackedWidget(&d);
    auto click = [&d](int tag) {
        QButtonGroup* g = d.lpGrp();
        if (tag > 0 && g->button(tag - 1) && g->button(tag - 1)->isEnabled()) {
            d.SelectColorItem(tag - 1);
            g->button(tag - 1)->setFocus();
        }
    };
    d.Notebook1->addWidget(CreateColor8Page(d, click));
    d.Notebook1->addWidget(CreateColor16Page(d, click));
    colorCol->addWidget(d.Notebook1);
    d.cbxByLayer_Color = new QCheckBox(QStringLiteral("画層に従う"), &d);
    colorCol->addWidget(d.cbxByLayer_Color);
    return colorCol;
}

} // namespace

TLineSetUpDlg::TLineSetUpDlg(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(QStringLiteral("線種設定ダイアログ"));
    auto* top = new QVBoxLayout(this);
    pnlTitle = new QLabel(this);
    pnlTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    top->addWidget(pnlTitle);
    auto* body = new QHBoxLayout;
    top->addLayout(body);

    body->addLayout(CreateStyleColumn(*this));
    body->addLayout(CreateColorColumn(*this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2 = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    BitBtn1->setDefault(true);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    top->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    for (QButtonGroup* g : {rgpColorItems, rgpColor16Items})
        connect(g, &QButtonGroup::idClicked, this, [this](int) { ColorChanged(); });
    connect(edtColorNo, &QSpinBox::editingFinished, this, [this] { update(); });
    connect(btnRefColor, &QPushButton::clicked, this, [this] { RefColorClick(); });
    connect(cbxByLayer_Line, &QCheckBox::clicked, this, [this] { UpdateDisp(); });
    connect(cbxByLayer_Color, &QCheckBox::clicked, this, [this] { UpdateDisp(); });
    resize(390, 279);
    SetMode(1);
}

QButtonGroup* TLineSetUpDlg::lpGrp() const {
    return Notebook1->currentIndex() == 0 ? rgpColorItems : rgpColor16Items;
}

int TLineSetUpDlg::SelectedColorItem() const {
    return lpGrp()->checkedId();
}

void TLineSetUpDlg::SelectColorItem(int AItem) {
    QButtonGroup* g = lpGrp();
    if (QAbstractButton* b = g->button(AItem))
        b->setChecked(true);
    ColorChanged();
}

void TLineSetUpDlg::SetMode(int AMode) {
    FMode = AMode;
    Notebook1->setCurrentIndex(AMode == 0 || AMode == 2 ? 0 : 1);
    ColorChanged();
}

void TLineSetUpDlg::ColorChanged() {
    const bool custom = rgpColor16Items->checkedId() == 7;
    edtColorNo->setEnabled(custom);
    btnRefColor->setEnabled(custom);
    update();
    for (QWidget* w : findChildren<QWidget*>())
        w->update();
}

void TLineSetUpDlg::InitDialog(int nMode, int nFlg, int nStyle, int nColor, const std::string& Title) {
    pnlTitle->setText(QString::fromStdString(Title));
    SetMode(nMode);
    if (nStyle == kByLayer) {
        cbxByLayer_Line->setChecked(true);
        UpdateDisp();
    } else {
        Line[StyleToLineButton(nStyle)]->setChecked(true);
    }
    if (nColor == kByLayer) {
        cbxByLayer_Color->setChecked(true);
        UpdateDisp();
    } else {
        const int items = lpGrp() == rgpColorItems ? 8 : 15;
        const int item = ColorNoToItem(nColor, items);
        if (item == 7 && nColor >= 1 && nColor <= 255)
            edtColorNo->setValue(nColor);
        SelectColorItem(item);
    }
    const TLineSetupParts parts = LineSetupPartsOf(nFlg);
    grpStyle->setVisible(parts.LineKinds);
    Notebook1->setVisible(parts.Colors);
    cbxByLayer_Line->setVisible(parts.ByLayerLine);
    cbxByLayer_Color->setVisible(parts.ByLayerColor);
    UpdateDisp();
    ColorChanged();
}

void TLineSetUpDlg::UpdateDisp() {
    if (!cbxByLayer_Line->isHidden()) {
        const bool on = !cbxByLayer_Line->isChecked();
        grpStyle->setEnabled(on);
        for (QRadioButton* b : Line)
            b->setEnabled(on);
    }
    if (!cbxByLayer_Color->isHidden()) {
        const bool on = !cbxByLayer_Color->isChecked();
        rgpColor->setEnabled(on);
        rgpColor16->setEnabled(on);
    }
}

TLineStyle TLineSetUpDlg::GetLineStyle() const {
    TLineStyle s{-1, -1};
    if (!cbxByLayer_Color->isHidden() && cbxByLayer_Color->isChecked())
        s.nColor = kByLayer;
    else
        s.nColor = ItemToColorNo(SelectedColorItem(), edtColorNo->value());
    if (!cbxByLayer_Line->isHidden() && cbxByLayer_Line->isChecked()) {
        s.nStyle = kByLayer;
    } else {
        for (int i = 0; i < 5; ++i)
            if (Line[i]->isChecked())
                s.nStyle = LineButtonToStyle(i);
    }
    return s;
}

void TLineSetUpDlg::RefColorClick() {
    std::int32_t no = edtColorNo->value();
    if (ColorNoDialog() && ColorNoDialog()(no, !cbxByLayer_Color->isHidden(), this) && no >= 1 && no <= 255) {
        edtColorNo->setValue(no);
        ColorChanged();
    }
}

bool ShowLineSetUpDlgEx(int nMode, int nFlg, int nStyle, int nColor, const AnsiString& Title,
                        TLineStyle& Style, QWidget* ParentWnd) {
    Style = {-1, -1};
    TLineSetUpDlg dlg(ParentWnd);
    dlg.InitDialog(nMode, nFlg, nStyle, nColor, FromAnsi(Title));
    if (ParentWnd)
        dlg.move(ParentWnd->geometry().center() - dlg.rect().center());
    const int result = dlg.exec();
    Style = dlg.GetLineStyle();
    return result == QDialog::Accepted;
}

bool ShowLineSetUpDlg(int nFlg, int nStyle, int nColor, const AnsiString& Title, TLineStyle& Style,
                      QWidget* ParentWnd) {
    return ShowLineSetUpDlgEx(1, nFlg, nStyle, nColor, Title, Style, ParentWnd);
}

bool ShowLineSetUpDlgW(int nFlg, int nStyle, int nColor, const std::u16string& Title, TLineStyle& Style,
                       QWidget* ParentWnd) {
    return ShowLineSetUpDlg(nFlg, nStyle, nColor, ToAnsi(Utf16ToUtf8(Title)), Style, ParentWnd);
}

void DrawLineStyleSample(QPainter& Canvas, const QRect& R, const TLineStyle& Style, bool Frame) {
    if (Style.nStyle == kByLayer || Style.nColor == kByLayer)
        return;
    Canvas.save();
    Canvas.setBrush(Qt::white);
    if (Frame)
        Canvas.drawRect(R.adjusted(-1, -1, 1, 1));
    Canvas.setPen(QPen(NumberColor(Style.nColor), 1, PenOf(Style.nStyle)));
    Canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int y = (R.top() + R.bottom() + 1) / 2;
    Canvas.drawLine(R.left(), y, R.right(), y);
    Canvas.drawLine(R.left(), y + 1, R.right(), y + 1);
    Canvas.restore();
}

void DrawLineStyleOnImage(QImage& Image, const TLineStyle& Style) {
    QPainter P(&Image);
    DrawLineStyleSample(P, QRect(0, 0, Image.width(), Image.height()), Style, true);
}

void DrawByLayerOnImage(QImage& Image) {
    QPainter P(&Image);
    P.fillRect(Image.rect(), Qt::white);
    QFont f = P.font();
    f.setPointSize(9);
    P.setFont(f);
    P.setPen(Qt::black);
    P.drawText(Image.rect().adjusted(6, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("画層に従う"));
}

void DrawHatchOnImage(QImage& Image) {
    QPainter P(&Image);
    P.setPen(Qt::NoPen);
    P.fillRect(Image.rect().adjusted(-1, -1, 1, 1), Qt::white);
    P.fillRect(Image.rect().adjusted(-1, -1, 1, 1), QBrush(Qt::black, Qt::DiagCrossPattern));
}

} // namespace kel
