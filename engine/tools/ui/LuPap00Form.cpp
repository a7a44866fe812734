#include "engine/tools/ui/LuPap00Form.h"

#include "engine/render/OutputMisc.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <string>

namespace kel {

namespace {

// A whole number right-aligned in four columns, as "%4.0f" writes it.
std::string Pad4(double v) {
    std::string s = std::to_string(static_cast<long long>(std::llround(v)));
    if (s.size() < 4)
        s.insert(0, 4 - s.size(), ' ');
    return s;
}

QSpinBox* WholeEdit(QWidget* parent, const char* name) {
    auto* e = new QSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setRange(0, 99999);
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    e->setAlignment(Qt::AlignRight);
    return e;
}

void SetEditable(QSpinBox* e, bool editable) {
    e->setReadOnly(!editable);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(editable ? QPalette::Base : QPalette::Button));
    e->setPalette(p);
}

// Printer pixels to whole millimetres.
double PixelsToMm(int pixels, double dpi) {
    return dpi > 0 ? std::round(pixels / dpi * 25.4) : 0;
}

} // namespace

const char* PaperDirectionText(int32_t nDirect) noexcept {
    return nDirect == 1 ? "[横]" : "[縦]";
}

TLuPap00Form::TLuPap00Form(QWidget* owner, QPrinter* printer) : QDialog(owner) {
    setObjectName(QStringLiteral("LuPap00Form"));
    setWindowTitle(QStringLiteral("表示用紙の設定"));

    rbnPrinter = new QRadioButton(QStringLiteral("プリンタの設定を取得"), this);
    rbnPrinter->setObjectName(QStringLiteral("rbnPrinter"));
    rbnSelPaper = new QRadioButton(QStringLiteral("用紙選択"), this);
    rbnSelPaper->setObjectName(QStringLiteral("rbnSelPaper"));
    auto* source = new QButtonGroup(this);
    source->addButton(rbnPrinter);
    source->addButton(rbnSelPaper);
    rbnSelPaper->setChecked(true);

    cbxSelPaper = new QComboBox(this);
    cbxSelPaper->setObjectName(QStringLiteral("cbxSelPaper"));
    cbxSelPaper->setMaxVisibleItems(20);

    rgpDirection = new QGroupBox(QStringLiteral("用紙方向設定"), this);
    rgpDirection->setObjectName(QStringLiteral("rgpDirection"));
    rbnPortrait = new QRadioButton(QStringLiteral("縦"), rgpDirection);
    rbnPortrait->setObjectName(QStringLiteral("rgpDirection0"));
    rbnLandscape = new QRadioButton(QStringLiteral("横"), rgpDirection);
    rbnLandscape->setObjectName(QStringLiteral("rgpDirection1"));
    auto* dirGroup = new QButtonGroup(rgpDirection);
    dirGroup->addButton(rbnPortrait, 0);
    dirGroup->addButton(rbnLandscape, 1);
    rbnPortrait->setChecked(true);
    auto* dirLay = new QHBoxLayout(rgpDirection);
    dirLay->addWidget(rbnPortrait);
    dirLay->addWidget(rbnLandscape);

    edtHeight = WholeEdit(this, "edtHeight");
    edtWidth = WholeEdit(this, "edtWidth");
    SetEditable(edtHeight, false);
    SetEditable(edtWidth, false);
    lblDirection = new QLabel(this);
    lblDirection->setObjectName(QStringLiteral("lblDirection"));
    edtPHeight = WholeEdit(this, "edtPHeight");
    edtPWidth = WholeEdit(this, "edtPWidth");
    lblPDirection = new QLabel(this);
    lblPDirection->setObjectName(QStringLiteral("lblPDirection"));

    pnlPrinterError = new QLabel(QStringLiteral("標準プリンタが存在しません"), this);
    pnlPrinterError->setObjectName(QStringLiteral("pnlPrinterError"));
    pnlPrinterError->setAlignment(Qt::AlignCenter);
    pnlPrinterError->setFrameShape(QFrame::Panel);
    pnlPrinterError->hide();

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* grid = new QGridLayout;
    auto row = [&](int r, const char* caption, QSpinBox* h, QSpinBox* w, QLabel* dir) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
        grid->addWidget(h, r, 1);
        grid->addWidget(new QLabel(QStringLiteral("x"), this), r, 2);
        grid->addWidget(w, r, 3);
        grid->addWidget(dir, r, 4);
    };
    row(0, "プリンタの設定(長さ x 幅)：", edtHeight, edtWidth, lblDirection);
    row(1, "画面表示(長さ x 幅)：", edtPHeight, edtPWidth, lblPDirection);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(rbnPrinter);
    lay->addWidget(pnlPrinterError);
    lay->addWidget(rbnSelPaper);
    lay->addWidget(cbxSelPaper);
    lay->addWidget(rgpDirection);
    lay->addLayout(grid);
    lay->addLayout(buttons);

    ReadPrinter(printer);

    // The list: the user-defined size, then A0..A5 and B0..B5, all portrait
    // without margins.
    TDiskSetPaper user{};
    user.nHeight = 297;
    user.nWidth = 210;
    FPapers.push_back(user);
    cbxSelPaper->addItem(QStringLiteral("ユーザー定義サイズ"));
    for (const char series : {'A', 'B'})
        for (int d = 0; d <= 5; ++d) {
            const char name[3] = {series, char('0' + d), 0};
            TDiskSetPaper p{};
            SetPaperName(p, name);
            FPapers.push_back(p);
            const std::string text = std::string(1, series) + char('0' + d) + ' ' + Pad4(p.nHeight) + " x " +
                                     Pad4(p.nWidth) + " mm";
            cbxSelPaper->addItem(QString::fromStdString(text));
        }

    connect(cbxSelPaper, &QComboBox::currentIndexChanged, this, [this] { SelPaperChange(); });
    connect(dirGroup, &QButtonGroup::idClicked, this, [this] { DirectionClick(); });
    connect(rbnPrinter, &QRadioButton::toggled, this, [this] { UpdateSourceEnabled(); });
    connect(edtPHeight, &QSpinBox::valueChanged, this, [this](int v) { SizeEdited(true, v); });
    connect(edtPWidth, &QSpinBox::valueChanged, this, [this](int v) { SizeEdited(false, v); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    cbxSelPaper->setCurrentIndex(0);
    SelPaperChange();
    UpdateSourceEnabled();
    adjustSize();
}

void TLuPap00Form::ReadPrinter(QPrinter* printer) {
    std::memset(&FPrinterPaper, 0, sizeof FPrinterPaper);
    if (printer && printer->isValid()) {
        const double dpi = printer->resolution();
        const QPageLayout layout = printer->pageLayout();
        const QRect page = layout.fullRectPixels(int(dpi));
        if (layout.orientation() == QPageLayout::Landscape) {
            FPrinterPaper.nDirect = 1;
            FPrinterPaper.nHeight = PixelsToMm(page.width(), dpi);
            FPrinterPaper.nWidth = PixelsToMm(page.height(), dpi);
        } else {
            FPrinterPaper.nDirect = 0;
            FPrinterPaper.nWidth = PixelsToMm(page.width(), dpi);
            FPrinterPaper.nHeight = PixelsToMm(page.height(), dpi);
        }
        edtHeight->setValue(int(FPrinterPaper.nHeight));
        edtWidth->setValue(int(FPrinterPaper.nWidth));
        lblDirection->setText(QString::fromUtf8(PaperDirectionText(FPrinterPaper.nDirect)));
        return;
    }
    edtHeight->setValue(0);
    edtWidth->setValue(0);
    lblDirection->setText(QStringLiteral("[×]"));
    rbnPrinter->setEnabled(false);
    pnlPrinterError->show();
}

const TDiskSetPaper* TLuPap00Form::PaperRec() const {
    if (rbnPrinter->isChecked())
        return &FPrinterPaper;
    const int i = cbxSelPaper->currentIndex();
    return i >= 0 && size_t(i) < FPapers.size() ? &FPapers[size_t(i)] : &FPapers.front();
}

void TLuPap00Form::SetPaperRec(const TDiskSetPaper* value) {
    if (!value)
        return;
    int index = 0;
    for (size_t i = 1; i < FPapers.size(); ++i)
        if (FPapers[i].nWidth == value->nWidth && FPapers[i].nHeight == value->nHeight) {
            index = int(i);
            break;
        }
    if (index == 0)
        FPapers[0] = *value;
    const QSignalBlocker quiet(cbxSelPaper);
    cbxSelPaper->setCurrentIndex(index);
    SelPaperChange();
    SetDirection(value->nDirect);
    DirectionClick();
}

int32_t TLuPap00Form::Direction() const {
    return rbnLandscape->isChecked() ? 1 : 0;
}

void TLuPap00Form::SetDirection(int32_t index) {
    (index == 1 ? rbnLandscape : rbnPortrait)->setChecked(true);
}

void TLuPap00Form::SelPaperChange() {
    const int index = cbxSelPaper->currentIndex();
    const bool user = index == 0;
    SetEditable(edtPWidth, user);
    SetEditable(edtPHeight, user);
    // A copy: showing the sizes writes them into the user-defined entry.
    const TDiskSetPaper p = *PaperRecOfList(index);
    edtPWidth->setValue(int(p.nWidth));
    edtPHeight->setValue(int(p.nHeight));
    // The values may not have changed; the user-defined size still starts
    // from the size shown.
    SizeEdited(false, edtPWidth->value());
    SizeEdited(true, edtPHeight->value());
    lblPDirection->setText(QString::fromUtf8(PaperDirectionText(p.nDirect)));
}

const TDiskSetPaper* TLuPap00Form::PaperRecOfList(int index) const {
    return index >= 0 && size_t(index) < FPapers.size() ? &FPapers[size_t(index)] : &FPapers.front();
}

void TLuPap00Form::DirectionClick() {
    const int32_t d = Direction();
    for (TDiskSetPaper& p : FPapers)
        p.nDirect = d;
    SelPaperChange();
}

void TLuPap00Form::UpdateSourceEnabled() {
    const bool list = !rbnPrinter->isChecked();
    cbxSelPaper->setEnabled(list);
    rgpDirection->setEnabled(list);
}

void TLuPap00Form::SizeEdited(bool height, int value) {
    if (height)
        FPapers[0].nHeight = std::trunc(double(value));
    else
        FPapers[0].nWidth = std::trunc(double(value));
}

void TLuPap00Form::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        btnCancel->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace kel
