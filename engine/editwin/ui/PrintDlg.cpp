#include "engine/editwin/ui/PrintDlg.h"

#include "engine/editwin/EditSettings.h"
#include "engine/editwin/EditSwitches.h"
#include "engine/editwin/ui/EditForm.h"
#include "platform/sys/Codec.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

namespace kel {

namespace {

constexpr int kRoleIndex = Qt::UserRole, kRoleWidth = Qt::UserRole + 1, kRoleLength = Qt::UserRole + 2;
const char* const kNoPrinter = "標準プリンタが存在しないか、設定に問題があります";

// The printer chosen last in a print dialog, reselected next time while the
// system still has it.
QString& LastPrinterName() {
    static QString name;
    return name;
}

// A sheet picture: portrait or landscape paper, or two stacked sets of
// sheets (collated) or sheets grouped by page (not collated).
QPixmap SheetPicture(int kind) {
    QPixmap pm(48, 40);
    pm.fill(QColor(240, 240, 240));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    auto sheet = [&](int x, int y, int w, int h, const QString& text) {
        p.drawRect(x, y, w, h);
        if (!text.isEmpty())
            p.drawText(QRect(x, y, w, h), Qt::AlignCenter, text);
    };
    switch (kind) {
    case 0:
        sheet(14, 4, 20, 30, QStringLiteral("A"));
        break;
    case 1:
        sheet(8, 10, 32, 22, QStringLiteral("A"));
        break;
    case 2:
        for (int s = 0; s < 2; ++s)
            for (int i = 2; i >= 0; --i)
                sheet(2 + s * 24 + i * 3, 4 + i * 3, 14, 20, QString::number(i + 1));
        break;
    default:
        for (int i = 0; i < 3; ++i)
            for (int k = 1; k >= 0; --k)
                sheet(2 + i * 15 + k * 3, 7 + k * 3, 11, 18, QString::number(i + 1));
        break;
    }
    return pm;
}

} // namespace

std::function<std::unique_ptr<QPrinter>()>& PrinterHook() {
    static std::function<std::unique_ptr<QPrinter>()> hook = []() -> std::unique_ptr<QPrinter> {
        if (QPrinterInfo::availablePrinterNames().isEmpty())
            return nullptr;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!printer->isValid())
            return nullptr;
        return printer;
    };
    return hook;
}

std::function<std::unique_ptr<QPrinter>()>& PrintFallbackHook() {
    static std::function<std::unique_ptr<QPrinter>()> hook;
    return hook;
}

std::unique_ptr<QPrinter> JobPrinter() {
    std::unique_ptr<QPrinter> printer = PrinterHook() ? PrinterHook()() : nullptr;
    if (!printer && PrintFallbackHook())
        printer = PrintFallbackHook()();
    return printer;
}

std::function<void(QWidget*, const QString&)>& PrintErrorHook() {
    static std::function<void(QWidget*, const QString&)> hook = [](QWidget* owner, const QString& text) {
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            std::fprintf(stderr, "%s\n", text.toStdString().c_str());
            return;
        }
        QMessageBox::critical(owner, owner ? owner->windowTitle() : QString(), text);
    };
    return hook;
}

namespace {

// The printer: its list, its set-up button and the lines on its kind,
// port, state and comment.
void AddPrinterBox(TBrelPrintDlg& d, QVBoxLayout* root) {
    auto* printerBox = new QGroupBox(QStringLiteral("プリンタ"), &d);
    auto* pg = new QGridLayout(printerBox);
    d.cbxPrinterList = new QComboBox(printerBox);
    d.cbxPrinterList->setObjectName("cbxPrinterList");
    d.cbxPrinterList->setToolTip(QStringLiteral("出力先プリンタを選択"));
    d.btnPrinterSetup = new QPushButton(QStringLiteral("プロパティ(&S)"), printerBox);
    d.btnPrinterSetup->setObjectName("btnPrinterSetup");
    d.btnPrinterSetup->setToolTip(QStringLiteral("プリンタの設定を変更"));
    pg->addWidget(d.cbxPrinterList, 0, 0, 1, 2);
    pg->addWidget(d.btnPrinterSetup, 0, 2);
    const char* labels[4] = {"種類：", "接続先：", "状態：", "説明："};
    QLabel** values[4] = {&d.lblAlign, &d.lblPort, &d.lblState, &d.lblComment};
    const char* names[4] = {"lblAlign", "lblPort", "lblState", "lblComment"};
    for (int i = 0; i < 4; ++i) {
        pg->addWidget(new QLabel(QString::fromUtf8(labels[i]), printerBox), i + 1, 0);
        *values[i] = new QLabel(printerBox);
        (*values[i])->setObjectName(names[i]);
        pg->addWidget(*values[i], i + 1, 1, 1, 2);
    }
    root->addWidget(printerBox);
}

// The orientation: the sheet's picture, portrait and landscape, and the
// (hidden) choice to follow the document's paper.
void AddOrientationBox(TBrelPrintDlg& d, QVBoxLayout* root) {
    auto* orientBox = new QGroupBox(QStringLiteral("印刷の向き"), &d);
    auto* og = new QHBoxLayout(orientBox);
    d.imgPaper = new QLabel(orientBox);
    d.imgPaper->setObjectName("imgPaper");
    d.rbtnV = new QRadioButton(QStringLiteral("縦(&O)"), orientBox);
    d.rbtnV->setObjectName("rbtnV");
    d.rbtnH = new QRadioButton(QStringLiteral("横(&L)"), orientBox);
    d.rbtnH->setObjectName("rbtnH");
    og->addWidget(d.imgPaper);
    og->addWidget(d.rbtnV);
    og->addWidget(d.rbtnH);
    root->addWidget(orientBox);
    d.chkAutoPaper = new QCheckBox(QStringLiteral("用紙サイズ/向きをドキュメントに合わせて変更(&H)"), &d);
    d.chkAutoPaper->setObjectName("chkAutoPaper");
    d.chkAutoPaper->setVisible(false);
    root->addWidget(d.chkAutoPaper);
}

// The range: all, chosen or current pages, the page list with its popup and
// the largest paper of the chosen pages.
void AddRangeBox(TBrelPrintDlg& d, QVBoxLayout* root) {
    auto* rangeBox = new QGroupBox(QStringLiteral("印刷範囲"), &d);
    auto* rg = new QVBoxLayout(rangeBox);
    d.rbnAll = new QRadioButton(QStringLiteral("すべての図面(&A)"), rangeBox);
    d.rbnAll->setObjectName("rbnAll");
    d.rbnSele = new QRadioButton(QStringLiteral("選択した図面(&E)"), rangeBox);
    d.rbnSele->setObjectName("rbnSele");
    d.rbnDef = new QRadioButton(QStringLiteral("現在の図面(&C)"), rangeBox);
    d.rbnDef->setObjectName("rbnDef");
    d.lstZumen = new QListWidget(rangeBox);
    d.lstZumen->setObjectName("lstZumen");
    d.lstZumen->setContextMenuPolicy(Qt::CustomContextMenu);
    d.ListPopup = new QMenu(&d);
    d.ListPopup->setObjectName("ListPopup");
    for (const auto& [text, tag] :
         {std::pair{"すべて選択", 1}, std::pair{"すべて選択解除", 2}, std::pair{"選択反転", 3}}) {
        QAction* a = d.ListPopup->addAction(QString::fromUtf8(text));
        a->setData(tag);
        QObject::connect(a, &QAction::triggered, &d, [&d, tag = tag] { d.ListPopupAction(tag); });
    }
    QObject::connect(d.lstZumen, &QListWidget::customContextMenuRequested, &d, [&d](const QPoint& pos) {
        d.ListPopup->popup(d.lstZumen->viewport()->mapToGlobal(pos));
    });
    d.lblPaperSize = new QLabel(QStringLiteral("選択図面の最大用紙サイズ"), rangeBox);
    d.edtPaperSize = new QLineEdit(rangeBox);
    d.edtPaperSize->setObjectName("edtPaperSize");
    d.edtPaperSize->setReadOnly(true);
    rg->addWidget(d.rbnAll);
    rg->addWidget(d.rbnSele);
    rg->addWidget(d.rbnDef);
    rg->addWidget(d.lstZumen);
    rg->addWidget(d.lblPaperSize);
    rg->addWidget(d.edtPaperSize);
    root->addWidget(rangeBox);
}

// The copies and their collation.
void AddCopiesRow(TBrelPrintDlg& d, QVBoxLayout* root) {
    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(new QLabel(QStringLiteral("部数："), &d));
    d.DblEdit1 = new QSpinBox(&d);
    d.DblEdit1->setObjectName("DblEdit1");
    d.DblEdit1->setRange(-9999999, 9999999);
    d.DblEdit1->setValue(1);
    copiesRow->addWidget(d.DblEdit1);
    d.CheckBox1 = new QCheckBox(QStringLiteral("部数単位で印刷(&T)"), &d);
    d.CheckBox1->setObjectName("CheckBox1");
    d.CheckBox1->setChecked(true);
    copiesRow->addWidget(d.CheckBox1);
    d.Image1 = new QLabel(&d);
    d.Image1->setObjectName("Image1");
    copiesRow->addWidget(d.Image1);
    root->addLayout(copiesRow);
}

// Fit to the paper, a given reduction, monochrome and the unprintable margin.
void AddScaleAndColourRows(TBrelPrintDlg& d, QVBoxLayout* root) {
    d.cbxPrintZoom = new QCheckBox(QStringLiteral("プリンタ用紙に収まるように印刷（縮小） (&Z)"), &d);
    d.cbxPrintZoom->setObjectName("cbxPrintZoom");
    root->addWidget(d.cbxPrintZoom);
    auto* zoomRow = new QHBoxLayout;
    d.chkPrintZoom_Input = new QCheckBox(QStringLiteral("縮小率を指定して印刷(&D)"), &d);
    d.chkPrintZoom_Input->setObjectName("chkPrintZoom_Input");
    d.edtZoomValue = new QSpinBox(&d);
    d.edtZoomValue->setObjectName("edtZoomValue");
    d.edtZoomValue->setRange(1, 100);
    d.edtZoomValue->setSingleStep(1);
    d.edtZoomValue->setValue(100);
    zoomRow->addWidget(d.chkPrintZoom_Input);
    zoomRow->addWidget(d.edtZoomValue);
    zoomRow->addWidget(new QLabel(QStringLiteral("[％]"), &d));
    root->addLayout(zoomRow);
    d.cbxPrintMono = new QCheckBox(QStringLiteral("モノクロ印刷(&B)"), &d);
    d.cbxPrintMono->setObjectName("cbxPrintMono");
    root->addWidget(d.cbxPrintMono);
    d.chkOffset = new QCheckBox(QStringLiteral("印刷不可能領域を差し引く(&N)"), &d);
    d.chkOffset->setObjectName("chkOffset");
    root->addWidget(d.chkOffset);
}

void AddButtons(TBrelPrintDlg& d, QVBoxLayout* root) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    d.btnPrint = new QPushButton(QStringLiteral("印刷(&P)"), &d);
    d.btnPrint->setObjectName("btnPrint");
    d.btnPrint->setDefault(true);
    d.btnClose = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), &d);
    d.btnClose->setObjectName("btnClose");
    buttons->addWidget(d.btnPrint);
    buttons->addWidget(d.btnClose);
    root->addLayout(buttons);
}

} // namespace

// ---------------------------------------------------------------------------
// The dialog

TBrelPrintDlg::TBrelPrintDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("BrelPrintDlg");
    setWindowTitle(QStringLiteral("印刷"));
    FTitle = windowTitle();
    auto* root = new QVBoxLayout(this);
    AddPrinterBox(*this, root);
    AddOrientationBox(*this, root);
    AddRangeBox(*this, root);
    AddCopiesRow(*this, root);
    AddScaleAndColourRows(*this, root);
    AddButtons(*this, root);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        UpdatePrinterState();
        update();
        Timer1->start();
    });

    connect(cbxPrinterList, &QComboBox::activated, this, [this](int i) { PrinterChosen(i); });
    connect(btnPrinterSetup, &QPushButton::clicked, this, [this] { PrinterSetupClicked(); });
    auto orient = [this](bool landscape) {
        imgPaper->setPixmap(SheetPicture(landscape ? 1 : 0));
        if (FPrinter)
            FPrinter->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    };
    connect(rbtnV, &QRadioButton::clicked, this, [orient] { orient(false); });
    connect(rbtnH, &QRadioButton::clicked, this, [orient] { orient(true); });
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this](bool on) { Image1->setPixmap(SheetPicture(on ? 2 : 3)); });
    Image1->setPixmap(SheetPicture(2));
    connect(DblEdit1, &QSpinBox::editingFinished, this, [this] {
        if (DblEdit1->value() < 1)
            DblEdit1->setValue(1);
    });
    connect(cbxPrintZoom, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            chkPrintZoom_Input->setChecked(false);
        UpdateZoomControls();
    });
    connect(chkPrintZoom_Input, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            cbxPrintZoom->setChecked(false);
        UpdateZoomControls();
    });
    for (QRadioButton* b : {rbnAll, rbnSele, rbnDef})
        connect(b, &QRadioButton::clicked, this, [this] { RangeClicked(); });
    connect(lstZumen, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        item->setForeground(item->checkState() == Qt::Checked ? palette().text()
                                                              : palette().placeholderText());
        UpdatePaperSize();
        lstZumen->viewport()->update();
    });
    connect(lstZumen, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    connect(chkOffset, &QCheckBox::clicked, this,
            [this](bool on) { WriteRegBool("ZUROZADUZ", "OffsetDeducted", on); });
    connect(btnPrint, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    lblPaperSize->setVisible(false);
    edtPaperSize->setVisible(false);
    UpdateZoomControls();
    FDefHeight = sizeHint().height();
}

TBrelPrintDlg::~TBrelPrintDlg() {
    Timer1->stop();
}

void TBrelPrintDlg::SetPrinter(QPrinter* printer) {
    FPrinter = printer;
}

void TBrelPrintDlg::SetTitle(const QString& t) {
    if (t == FTitle)
        return;
    FTitle = t;
    setWindowTitle(t);
}

void TBrelPrintDlg::SetShowAutoPaper(bool v) {
    if (FFirstTime && v)
        chkAutoPaper->setChecked(true);
    FFirstTime = false;
    FShowAutoPaper = v;
    chkAutoPaper->setVisible(v);
}

bool TBrelPrintDlg::AutoPaper() const {
    return FShowAutoPaper && chkAutoPaper->isChecked();
}

void TBrelPrintDlg::SetShowPaperSize(bool v) {
    FShowPaperSize = v;
    lblPaperSize->setVisible(v);
    edtPaperSize->setVisible(v);
    adjustSize();
}

bool TBrelPrintDlg::PrintZoom() const {
    return cbxPrintZoom->isChecked();
}
bool TBrelPrintDlg::PrintZoom_Input() const {
    return chkPrintZoom_Input->isChecked();
}
double TBrelPrintDlg::ZoomValue() const {
    return chkPrintZoom_Input->isChecked() ? double(edtZoomValue->value()) : 0.0;
}
bool TBrelPrintDlg::PrintMono() const {
    return cbxPrintMono->isChecked();
}
bool TBrelPrintDlg::PrintCollate() const {
    return CheckBox1->isChecked();
}
int32_t TBrelPrintDlg::Copies() const {
    return std::max(1, DblEdit1->value());
}
bool TBrelPrintDlg::Offset() const {
    return chkOffset->isChecked();
}

void TBrelPrintDlg::UpdateZoomControls() {
    const bool on = chkPrintZoom_Input->isChecked();
    edtZoomValue->setEnabled(on);
}

void TBrelPrintDlg::AddPage(const QString& text, const TPagePaper& paper, bool checked) {
    auto* item = new QListWidgetItem(text);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(kRoleIndex, lstZumen->count());
    item->setData(kRoleWidth, paper.Width);
    item->setData(kRoleLength, paper.Length);
    {
        const QSignalBlocker block(lstZumen);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        item->setForeground(checked ? palette().text() : palette().placeholderText());
        lstZumen->addItem(item);
    }
    UpdatePaperSize();
}

void TBrelPrintDlg::ClearPages() {
    const QSignalBlocker block(lstZumen);
    lstZumen->clear();
}

void TBrelPrintDlg::ListPopupAction(int32_t tag) {
    for (int i = 0; i < lstZumen->count(); ++i) {
        QListWidgetItem* item = lstZumen->item(i);
        const bool on = item->checkState() == Qt::Checked;
        const bool next = tag == 1 ? true : tag == 2 ? false : !on;
        if (next != on)
            item->setCheckState(next ? Qt::Checked : Qt::Unchecked);
    }
}

void TBrelPrintDlg::SetMode(int32_t nMode) {
    const bool one = nMode == 0;
    rbnDef->setEnabled(one);
    rbnDef->setVisible(one);
    for (QRadioButton* b : {rbnAll, rbnSele}) {
        b->setVisible(!one);
        b->setEnabled(!one);
    }
    lstZumen->setEnabled(!one);
    (one ? rbnDef : rbnAll)->setChecked(true);
    RangeClicked();
}

void TBrelPrintDlg::RangeClicked() {
    const bool choose = rbnSele->isChecked();
    lstZumen->setEnabled(choose);
    lstZumen->setFocusPolicy(choose ? Qt::StrongFocus : Qt::NoFocus);
    UpdatePaperSize();
}

std::vector<int32_t> TBrelPrintDlg::GetPrintIdx() const {
    std::vector<int32_t> out;
    if (rbnDef->isChecked()) {
        out.push_back(FDefPageIdx);
        return out;
    }
    for (int i = 0; i < lstZumen->count(); ++i)
        if (!rbnSele->isChecked() || lstZumen->item(i)->checkState() == Qt::Checked)
            out.push_back(i);
    return out;
}

QString TBrelPrintDlg::PaperSizeText() const {
    return edtPaperSize->text();
}

void TBrelPrintDlg::UpdatePaperSize() {
    FPaperSizeList.clear();
    for (int i = 0; i < lstZumen->count(); ++i) {
        TPagePaper p;
        p.Width = lstZumen->item(i)->data(kRoleWidth).toDouble();
        p.Length = lstZumen->item(i)->data(kRoleLength).toDouble();
        FPaperSizeList.push_back(p);
    }
    std::vector<int32_t> idx = GetPrintIdx();
    double w = 0, l = 0;
    // The shown page alone, or the chosen ones (none chosen: no size).
    if (idx.empty())
        idx.push_back(-1);
    MaxPaperSize(FPaperSizeList, &idx, w, l);
    edtPaperSize->setText(QString::fromStdString(PaperSizeLineText(w, l)));
}

void TBrelPrintDlg::RebuildPrinterList() {
    const QSignalBlocker block(cbxPrinterList);
    cbxPrinterList->clear();
    QStringList names = QPrinterInfo::availablePrinterNames();
    names.removeDuplicates();
    names.sort();
    for (int i = 0; i < names.size(); ++i)
        cbxPrinterList->addItem(names[i], i);
}

void TBrelPrintDlg::PrinterChosen(int index) {
    if (!FPrinter || index < 0)
        return;
    const QString name = cbxPrinterList->itemText(index);
    if (name != FPrinter->printerName()) {
        // The new printer keeps the orientation and paper of the old one.
        const QPageLayout layout = FPrinter->pageLayout();
        FPrinter->setPrinterName(name);
        FPrinter->setPageLayout(layout);
    }
    LastPrinterName() = name;
    UpdatePrinterState();
}

void TBrelPrintDlg::UpdatePrinterState() {
    const QString name = FPrinter ? FPrinter->printerName() : QString();
    const QPrinterInfo info = name.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(name);
    if (info.isNull()) {
        for (QLabel* l : {lblAlign, lblPort, lblComment})
            l->clear();
        lblState->setText(QStringLiteral("待機中..."));
        return;
    }
    lblAlign->setText(info.makeAndModel());
    lblPort->setText(info.location());
    lblComment->setText(info.description());
    lblState->setText(info.state() == QPrinter::Aborted || info.state() == QPrinter::Error
                          ? QStringLiteral("一時停止")
                          : QStringLiteral("待機中..."));
}

void TBrelPrintDlg::ReadOrientation() {
    const bool landscape = FPrinter && FPrinter->pageLayout().orientation() == QPageLayout::Landscape;
    (landscape ? rbtnH : rbtnV)->setChecked(true);
    imgPaper->setPixmap(SheetPicture(landscape ? 1 : 0));
}

void TBrelPrintDlg::PrinterSetupClicked() {
    if (!FPrinter) {
        PrintErrorHook()(
            this,
            QStringLiteral("プリンタの取得に失敗しました\r\nプリンタのセットアップ状況を確認してください"));
        return;
    }
    QPageSetupDialog dlg(FPrinter, this);
    dlg.exec();
    RebuildPrinterList();
    cbxPrinterList->setCurrentIndex(cbxPrinterList->findText(FPrinter->printerName()));
    UpdatePrinterState();
    ReadOrientation();
}

bool TBrelPrintDlg::Execute() {
    Timer1->stop();
    UpdatePaperSize();
    double w = 0, l = 0;
    MaxPaperSize(FPaperSizeList, nullptr, w, l);
    if (!(w > 0 && l > 0))
        SetShowPaperSize(false);
    RebuildPrinterList();
    if (FPrinter) {
        const QString& last = LastPrinterName();
        if (!last.isEmpty() && cbxPrinterList->findText(last) >= 0 && last != FPrinter->printerName()) {
            const QPageLayout layout = FPrinter->pageLayout();
            FPrinter->setPrinterName(last);
            FPrinter->setPageLayout(layout);
        }
        cbxPrinterList->setCurrentIndex(cbxPrinterList->findText(FPrinter->printerName()));
    }
    Timer1->start();
    ReadOrientation();
    chkOffset->setChecked(ReadRegBool("ZUROZADUZ", "OffsetDeducted", false));
    Image1->setPixmap(SheetPicture(CheckBox1->isChecked() ? 2 : 3));
    UpdatePrinterState();
    UpdateZoomControls();
    int widest = 0;
    for (int i = 0; i < lstZumen->count(); ++i)
        widest = std::max(widest, lstZumen->fontMetrics().horizontalAdvance(lstZumen->item(i)->text()));
    lstZumen->horizontalScrollBar()->setRange(
        0, std::max(0, widest + 20 + lstZumen->verticalScrollBar()->sizeHint().width() -
                           lstZumen->viewport()->width()));
    UpdatePaperSize();
    const int result = exec();
    Timer1->stop();
    return result == QDialog::Accepted;
}

// ---------------------------------------------------------------------------
// The commands

namespace {

// Holds a window's print dialog for the window's lifetime. The dialog is no
// child of the window: searches of the window's children by dialog class
// would take it for theirs.
class TPrintDlgHolder : public QObject {
public:
    explicit TPrintDlgHolder(QObject* parent) : QObject(parent), Dlg(std::make_unique<TBrelPrintDlg>()) {
        setObjectName("PrintDlgHolder");
        Dlg->setObjectName("PrintDlg");
        Dlg->setWindowModality(Qt::ApplicationModal);
    }
    std::unique_ptr<TBrelPrintDlg> Dlg;
};

} // namespace

TBrelPrintDlg* PrintDialogOf(TKelAD00Form& form) {
    for (QObject* o : form.children())
        if (o->objectName() == QLatin1String("PrintDlgHolder"))
            return static_cast<TPrintDlgHolder*>(o)->Dlg.get();
    return (new TPrintDlgHolder(&form))->Dlg.get();
}

void PrintCommand(TKelAD00Form& form) {
    std::unique_ptr<QPrinter> printer = JobPrinter();
    if (!printer) {
        PrintErrorHook()(&form, QString::fromUtf8(kNoPrinter));
        return;
    }
    TEditWindow& m = form.Model();
    TBrelPrintDlg* dlg = PrintDialogOf(form);
    dlg->SetPrinter(printer.get());
    dlg->SetShowAutoPaper(brelGetAutoOrientation());
    dlg->FDefPageIdx = m.ZuIdx();
    dlg->SetShowPaperSize(brelGetPaperSizeVisible());
    const std::vector<TPagePaper> papers = m.MakePaperList();
    dlg->ClearPages();
    const int32_t n = m.ListNN();
    if (n > 1) {
        dlg->SetMode(1);
        dlg->rbnDef->setEnabled(true);
        dlg->rbnDef->setVisible(true);
        switch (m.PrintDlgMode()) {
        case 2:
            dlg->rbnAll->setChecked(true);
            break;
        case 3:
            dlg->rbnSele->setChecked(true);
            break;
        default:
            dlg->rbnDef->setChecked(true);
            break;
        }
        for (int32_t i = 0; i < n; ++i) {
            const TDovFileList& e = m.Pages()[size_t(i)];
            const std::string comment =
                FromAnsi(std::string_view(e.lpComment, strnlen(e.lpComment, sizeof e.lpComment)));
            dlg->AddPage(QString::fromStdString(comment),
                         i < int32_t(papers.size()) ? papers[size_t(i)] : TPagePaper{}, false);
        }
        // The range buttons decide whether the list takes checks.
        dlg->lstZumen->setEnabled(dlg->rbnSele->isChecked());
    } else if (n == 1) {
        dlg->SetMode(0);
        const TDovFileList& e = m.Pages()[0];
        dlg->AddPage(QString::fromStdString(
                         FromAnsi(std::string_view(e.lpComment, strnlen(e.lpComment, sizeof e.lpComment)))),
                     papers.empty() ? TPagePaper{} : papers[0], true);
    } else {
        dlg->SetMode(0);
    }
    const bool ok = dlg->Execute();
    dlg->SetPrinter(nullptr);
    if (!ok)
        return;
    const std::vector<int32_t> indexes = dlg->GetPrintIdx();
    // The offset switch and the global title hold the dialog's choice and
    // the window's title for the run only.
    TEditSwitches& sw = EditSwitches();
    const bool offset = sw.OffsetPrintArea;
    const std::u16string title = sw.GBLPrintTitle;
    sw.OffsetPrintArea = dlg->Offset();
    sw.GBLPrintTitle = m.PrintTitle();
    printer->setCopyCount(dlg->Copies());
    printer->setCollateCopies(dlg->PrintCollate());
    m.SetPrintChoices(dlg->PrintZoom(), dlg->PrintMono(), dlg->ZoomValue());
    if (!indexes.empty() && !(indexes.size() == 1 && indexes[0] < 0))
        form.PrintPages(indexes, *printer, dlg->AutoPaper());
    sw.OffsetPrintArea = offset;
    sw.GBLPrintTitle = title;
    form.update();
}

void ConnectPrintCommands(TKelAD00Form& form) {
    PrintDialogOf(form);
    TKelAD00Form* f = &form;
    for (const char* name : {"itmPrint", "itmPrint_Sub"})
        if (QAction* a = form.Item(name))
            QObject::connect(a, &QAction::triggered, &form, [f] { PrintCommand(*f); });
    for (const char* name : {"itmPrinterSetup"})
        if (QAction* a = form.Item(name))
            QObject::connect(a, &QAction::triggered, &form, [f] {
                std::unique_ptr<QPrinter> printer = PrinterHook() ? PrinterHook()() : nullptr;
                if (!printer) {
                    PrintErrorHook()(f, QString::fromUtf8(kNoPrinter));
                    return;
                }
                QPageSetupDialog dlg(printer.get(), f);
                dlg.exec();
            });
    for (const auto& [button, item] :
         {std::pair{"sbnPrint", "itmPrint"}, std::pair{"PrinterSetupBtn", "itmPrinterSetup"},
          std::pair{"sbnPrinterSetup2", "itmPrinterSetup"}})
        if (QToolButton* b = form.Button(button))
            QObject::connect(b, &QToolButton::clicked, &form, [f, item = item] {
                if (QAction* a = f->Item(item))
                    a->trigger();
            });
}

} // namespace kel
