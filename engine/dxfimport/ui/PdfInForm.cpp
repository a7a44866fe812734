#include "engine/dxfimport/ui/PdfInForm.h"

#include "engine/controls/FormPosition.h"
#include "engine/controls/FormState.h"
#include "engine/controls/MessageDlg.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace kel {

namespace {

constexpr const char* kSection = "PDF";

QImage BitmapImage(IDwgate& gate, TPdfBitmap b) {
    const int w = gate.pdfBitmap_GetWidth(b), h = gate.pdfBitmap_GetHeight(b),
              stride = gate.pdfBitmap_GetStride(b);
    const std::uint8_t* buf = gate.pdfBitmap_GetBuffer(b);
    if (w <= 0 || h <= 0 || !buf || stride < 4 * w)
        return {};
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = buf + std::ptrdiff_t(y) * stride;
        std::uint8_t* d = img.scanLine(y);
        for (int x = 0; x < w; ++x, s += 4, d += 3) {
            d[0] = s[2]; // red
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return img;
}

} // namespace

TThumbnailItem::TThumbnailItem(IDwgate& gate, TPdfBitmap APdfBmp, int32_t AImageDpi) : FImageDpi(AImageDpi) {
    UpdatePdfBmp(gate, APdfBmp);
}

void TThumbnailItem::UpdatePdfBmp(IDwgate& gate, TPdfBitmap APdfBmp) {
    FImage = APdfBmp ? BitmapImage(gate, APdfBmp) : QImage();
}

void TThumbnailItem::DrawCenter(QImage& ABmp) const {
    ABmp.fill(Qt::white);
    if (FImage.isNull())
        return;
    QPainter p(&ABmp);
    const int x = (ABmp.width() - FImage.width()) / 2, y = (ABmp.height() - FImage.height()) / 2;
    p.drawImage(x, y, FImage);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(x, y, FImage.width() - 1, FImage.height() - 1);
}

TPdfIn00Form::TPdfIn00Form(QWidget* owner, IDwgate& gate, TPdfDoc doc)
    : QDialog(owner), FGate(gate), FDoc(doc) {
    setObjectName("TPdfIn00Form");
    setWindowTitle(QString::fromUtf8("PDFファイル読み込み設定"));
    auto* top = new QVBoxLayout(this);
    Label1 = new QLabel(QString::fromUtf8("変換ページを選択"), this);
    top->addWidget(Label1);
    lsvPages = new QListWidget(this);
    lsvPages->setObjectName("lsvPages");
    lsvPages->setViewMode(QListView::IconMode);
    lsvPages->setResizeMode(QListView::Adjust);
    lsvPages->setMovement(QListView::Static);
    lsvPages->setSelectionMode(QAbstractItemView::SingleSelection);
    top->addWidget(lsvPages, 1);

    auto* sizes = new QHBoxLayout;
    Label2 = new QLabel(QString::fromUtf8("プレビューサイズ:"), this);
    sizes->addWidget(Label2);
    FSizeGroup = new QButtonGroup(this);
    FSizeGroup->setExclusive(true);
    auto makeSize = [&](const char* name, const char* text) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(QString::fromUtf8(text));
        b->setCheckable(true);
        FSizeGroup->addButton(b);
        sizes->addWidget(b);
        return b;
    };
    btnNorm = makeSize("btnNorm", "通常");
    btnLarge = makeSize("btnLarge", "大");
    btnOversize = makeSize("btnOversize", "特大");
    sizes->addStretch(1);
    top->addLayout(sizes);

    rgpDpi = new QGroupBox(QString::fromUtf8("読み込み解像度"), this);
    auto* g = new QVBoxLayout(rgpDpi);
    rbImageDpi = new QRadioButton(
        QString::fromUtf8("ページ内画像データの解像度 (※画像データがない場合、数値指定を採用)"), rgpDpi);
    rbGivenDpi = new QRadioButton(QString::fromUtf8("解像度を数値指定"), rgpDpi);
    g->addWidget(rbImageDpi);
    auto* row = new QHBoxLayout;
    row->addWidget(rbGivenDpi);
    pnlDpi = new QWidget(rgpDpi);
    auto* pl = new QHBoxLayout(pnlDpi);
    pl->setContentsMargins(0, 0, 0, 0);
    edtDpi = new QSpinBox(pnlDpi);
    edtDpi->setObjectName("edtDpi");
    edtDpi->setRange(1, kPdfMaxDpi);
    pl->addWidget(edtDpi);
    pl->addWidget(new QLabel("[dpi]", pnlDpi));
    row->addWidget(pnlDpi);
    row->addStretch(1);
    g->addLayout(row);
    top->addWidget(rgpDpi);
    chkQuantColor = new QCheckBox(QString::fromUtf8("256色に減色"), this);
    top->addWidget(chkQuantColor);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QString::fromUtf8("変換"), this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
    btnCancel->setObjectName("btnCancel");
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);

    FButtons = {{btnNorm, 128}, {btnLarge, 256}, {btnOversize, 512}};
    for (auto& [b, size] : FButtons) {
        QToolButton* button = b;
        connect(button, &QToolButton::clicked, this, [this, button] { UpdateThumbnailSize(button); });
    }
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lsvPages, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { accept(); });

    TFormStateSection s(kSection);
    SetDpiMode(s.ReadInteger("PDF_DPI_MODE", 0));
    FThumbnailSize = s.ReadInteger("PDF_THUMBNAIL_SIZE", 128);
    edtDpi->setValue(std::clamp(s.ReadInteger("PDF_IMPORT_DPI", 150), 1, kPdfMaxDpi));
    chkQuantColor->setChecked(s.ReadBool("PDF_QUANTCOLOR", true));
    UpdateThumbnailButton();
    resize(520, 460);
    setMinimumSize(size());
    TFormStateSection place("TPdfIn00Form");
    TWndRect r{x(), y(), x() + width(), y() + height()};
    int state = 0;
    if (ReadPlacement(place, kFormPlacementNames, r, 0, false, r, state))
        setGeometry(r.Left, r.Top, std::max(r.Width(), width()), std::max(r.Bottom - r.Top, height()));
}

TPdfIn00Form::~TPdfIn00Form() = default;

int32_t TPdfIn00Form::DpiMode() const {
    return rbGivenDpi->isChecked() ? 1 : 0;
}

void TPdfIn00Form::SetDpiMode(int32_t v) {
    (v == 1 ? rbGivenDpi : rbImageDpi)->setChecked(true);
}

bool TPdfIn00Form::QuantColor() const {
    return chkQuantColor->isChecked();
}

int32_t TPdfIn00Form::PageIndex() const {
    const QListWidgetItem* item = lsvPages->currentItem();
    if (!item || !item->isSelected())
        return -1;
    return item->data(Qt::UserRole).toInt();
}

int32_t TPdfIn00Form::ImportDpi() const {
    const int32_t page = PageIndex();
    if (DpiMode() == 0 && page >= 0 && size_t(page) < FThumbnails.size() &&
        FThumbnails[size_t(page)]->ImageDpi() > 0)
        return FThumbnails[size_t(page)]->ImageDpi();
    return edtDpi->value();
}

void TPdfIn00Form::UpdateThumbnailButton() {
    QToolButton* pick = FButtons.back().first;
    for (auto& [b, size] : FButtons)
        if (size >= FThumbnailSize) {
            pick = b;
            break;
        }
    const QSignalBlocker block(pick);
    pick->setChecked(true);
}

void TPdfIn00Form::UpdateThumbnailSize(QToolButton* button) {
    for (auto& [b, size] : FButtons)
        if (b == button) {
            FThumbnailSize = size;
            PdfPreview(false);
            return;
        }
}

void TPdfIn00Form::PdfPreview(bool UpdateListView) {
    FThumbnails.clear();
    const int32_t pages = FGate.pdfGetPageCount(FDoc);
    int W = 1, H = 1;
    for (int32_t i = 0; i < pages; ++i) {
        (void)FGate.pdfOpenPage(FDoc, i);
        TPdfBitmap b = 0;
        const int32_t code = FGate.pdfRenderBitmap_size(FDoc, b, FThumbnailSize, 1);
        const int32_t dpi = FGate.pdfGetPageImageDpi(FDoc);
        FThumbnails.push_back(std::make_unique<TThumbnailItem>(FGate, code == kPdfOk ? b : 0, dpi));
        if (b)
            FGate.pdfBitmap_Destroy(b);
        W = std::max(W, FThumbnails.back()->Image().width());
        H = std::max(H, FThumbnails.back()->Image().height());
    }
    lsvPages->setIconSize(QSize(W, H));
    std::vector<QIcon> icons;
    for (const auto& t : FThumbnails) {
        QImage cell(W, H, QImage::Format_RGB888);
        t->DrawCenter(cell);
        icons.emplace_back(QPixmap::fromImage(cell));
    }
    if (UpdateListView) {
        lsvPages->clear();
        for (int32_t i = 0; i < pages; ++i) {
            const int32_t dpi = FThumbnails[size_t(i)]->ImageDpi();
            const std::string caption =
                std::to_string(i + 1) + "ページ" +
                (dpi > 0 ? " - " + std::to_string(dpi) + "[dpi]" : std::string(" - 画像なし"));
            auto* item = new QListWidgetItem(icons[size_t(i)], QString::fromStdString(caption), lsvPages);
            item->setData(Qt::UserRole, i);
        }
        if (lsvPages->selectedItems().isEmpty() && lsvPages->count() > 0) {
            lsvPages->setCurrentRow(0);
            lsvPages->item(0)->setSelected(true);
        }
    } else {
        for (int i = 0; i < lsvPages->count(); ++i) {
            QListWidgetItem* item = lsvPages->item(i);
            const int idx = item->data(Qt::UserRole).toInt();
            if (idx >= 0 && size_t(idx) < icons.size())
                item->setIcon(icons[size_t(idx)]);
        }
    }
}

void TPdfIn00Form::btnOkClick() {
    if (PageIndex() < 0) {
        dwaMessageDlg("変換ページを選択して下さい", mtError, {mbOK}, 0);
        return;
    }
    accept();
}

void TPdfIn00Form::done(int r) {
    FormClose();
    QDialog::done(r);
}

void TPdfIn00Form::FormClose() {
    if (FClosed)
        return;
    FClosed = true;
    TFormStateSection s(kSection);
    s.WriteInteger("PDF_THUMBNAIL_SIZE", FThumbnailSize);
    s.WriteInteger("PDF_DPI_MODE", DpiMode());
    s.WriteInteger("PDF_IMPORT_DPI", edtDpi->value());
    s.WriteBool("PDF_QUANTCOLOR", QuantColor());
    s.Flush();
    TFormStateSection place("TPdfIn00Form");
    const QRect g = geometry();
    WritePlacement(place, kFormPlacementNames,
                   TWndRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}, 0, true);
    place.Flush();
}

bool SelectPdfPage(QWidget* owner, IDwgate& gate, TPdfDoc doc, TPdfPageChoice& choice) {
    TPdfIn00Form form(owner, gate, doc);
    form.PdfPreview(true);
    if (form.exec() != QDialog::Accepted)
        return false;
    choice.Page = form.PageIndex();
    choice.Dpi = form.ImportDpi();
    choice.Reduce = form.QuantColor();
    return true;
}

TPdfImportUi QtPdfImportUi(QWidget* owner, int helpContext) {
    TPdfImportUi ui;
    ui.AskPassword = [owner](const std::string& prompt) -> std::optional<std::string> {
        bool ok = false;
        const QString text =
            QInputDialog::getText(owner, QString::fromUtf8("パスワード入力"), QString::fromStdString(prompt),
                                  QLineEdit::Password, {}, &ok);
        if (!ok)
            return std::nullopt;
        return text.toStdString();
    };
    ui.SelectPage = [owner](IDwgate& gate, TPdfDoc doc, TPdfPageChoice& c) {
        return SelectPdfPage(owner, gate, doc, c);
    };
    ui.Error = [helpContext](const std::string& m) { dwaMessageDlg(m, mtError, {mbOK}, helpContext); };
    ui.AskOverwrite = [helpContext](const std::string& q) {
        return dwaMessageDlg(q, mtWarning, {mbYes, mbNo}, helpContext) == mrYes;
    };
    return ui;
}

} // namespace kel

using namespace kel;

bool brelPdfIn(const char16_t* PdfFileName, const char16_t* DovFileName, char16_t* OutFileName,
               std::int32_t OutFileNameSize) {
    return CBoundary(false, [&] {
        const std::string pdf = PdfFileName ? Utf16ToUtf8(PdfFileName) : std::string();
        const std::string dov = DovFileName ? Utf16ToUtf8(DovFileName) : std::string();
        std::u16string out16;
        auto fits = [&](const std::string& name) {
            out16 = Utf8ToUtf16(name);
            return OutFileName && OutFileNameSize > 0 && out16.size() < size_t(OutFileNameSize);
        };
        std::string out;
        if (!PdfToDrawing(Dwgate(), QtPdfImportUi(QApplication::activeWindow()), pdf, dov, out, fits))
            return false;
        std::memcpy(OutFileName, out16.data(), out16.size() * sizeof(char16_t));
        OutFileName[out16.size()] = u'\0';
        return true;
    });
}
