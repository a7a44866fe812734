/*
 * Runs a modal dialog that writes chosen blocks of a drawing to one metafile. InitForm fills the
 * list from a new TWmfBlockChoice, each tick is passed on to that object by ListView1Change, and
 * Button1Click has it write the file, so the ticks that count are those in FBlockList and not
 * those on screen. FDov has to be set before InitForm runs, which is the order ShowWmfBlockDialog
 * keeps.
 */
#include "engine/render/ui/WmfForm.h"

#include "engine/controls/ui/SmallWidgets.h"
#include "engine/drawing/FigureOutline.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace kel {

namespace {

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// FileName is written only after the user has accepted a name, so on cancel the caller's string
// stays as it was.
bool AskWmfFileName(QWidget* Parent, QString& FileName) {
    QFileDialog dlg(Parent, Q("WMFファイル保存"));
    dlg.setNameFilter(Q("Windowsメタファイル(*.wmf)"));
    dlg.setDefaultSuffix(QStringLiteral("wmf"));
    if (!ExecuteSaveDlgAnsiSafe(&dlg) || dlg.selectedFiles().isEmpty())
        return false;
    FileName = dlg.selectedFiles().first();
    return true;
}

} // namespace

std::function<bool(QWidget*, QString&)> TWmfForm::AskFileName = AskWmfFileName;

TWmfForm::TWmfForm(QWidget* AOwner) : QDialog(AOwner) {
    setWindowTitle(Q("指定ブロックをwmf出力"));
    ListView1 = new QTreeWidget(this);
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels({QString(), Q("番号"), Q("ブロック名")});
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ListView1->header()->setStretchLastSection(true);
    Button1 = new QPushButton(Q("出力"), this);
    Button2 = new QPushButton(Q("キャンセル"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(ListView1, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { ListView1Change(item, column); });
    // The size at creation is the smallest the form takes.
    resize(ScaleByParentForm(this, 360), ScaleByParentForm(this, 320));
    setMinimumSize(size());
}

TWmfForm::~TWmfForm() = default;

void TWmfForm::InitForm() {
    // Filling the items would raise itemChanged for them and run ListView1Change halfway through;
    // the blocker holds the signals back until the method returns.
    const QSignalBlocker quiet(ListView1);
    ListView1->clear();
    FBlockList = std::make_unique<TWmfBlockChoice>(FDov);
    const auto& rows = FBlockList->Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(ListView1);
        // The row index into Rows() travels with the item, because SetChecked is called with that
        // index and not with the block number in column 1.
        item->setData(0, Qt::UserRole, qulonglong(i));
        item->setText(1, QString::number(rows[i].No));
        item->setText(2, QString::fromStdString(rows[i].Name));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
}

void TWmfForm::ListView1Change(QTreeWidgetItem* Item, int Column) {
    // itemChanged also reports changes in other columns; the tick sits in column 0.
    if (!Item || Column != 0 || !FBlockList)
        return;
    FBlockList->SetChecked(size_t(Item->data(0, Qt::UserRole).toULongLong()),
                           Item->checkState(0) == Qt::Checked);
}

void TWmfForm::Button1Click() {
    if (!FBlockList || !FBlockList->Dov())
        return;
    QString name;
    if (!AskFileName || !AskFileName(this, name) || name.isEmpty())
        return;
    // A replaced AskFileName may return a bare name: "plan" becomes "plan.wmf", while "plan.emf"
    // keeps its own suffix.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".wmf");
    const std::u16string file(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()));
    try {
        // Success leaves the dialog open with its ticks, so another file can be written; failure
        // shows a message and leaves it open too.
        if (FBlockList->Output(file))
            return;
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()).toStdU16String());
        return;
    }
    ShowErrorMessage(Q("[%1]を作成できません。").arg(name).toStdU16String());
}

void TWmfForm::Button2Click() {
    done(2);
}

void TWmfForm::reject() {
    // The base class would close with QDialog::Rejected, which is 0; callers get the same 2 as
    // from Button2Click.
    done(2);
}

int ShowWmfBlockDialog(TPlotCtl* Dov, QWidget* Parent) {
    TWmfForm form(Parent);
    form.FDov = Dov;
    form.InitForm();
    return form.exec();
}

} // namespace kel
