#include "engine/subeditors/ui/FigMoveForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <charconv>
#include <cmath>

namespace kel {

namespace {
QString OneDecimal(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}
bool ReadNumber(const QLineEdit* e, double& v) {
    const std::string s = e->text().trimmed().toStdString();
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}
} // namespace

TKelAD07Form::TKelAD07Form(TFigMoveList& list, QWidget* owner) : QWidget(owner, Qt::Tool), FList(list) {
    setObjectName(QStringLiteral("KelAD07Form"));
    setWindowTitle(QStringLiteral("図表の移動"));
    auto* layout = new QFormLayout(this);
    MoveGrp = new QComboBox(this);
    edtX0 = new QLineEdit(QStringLiteral("0.0"), this);
    edtY0 = new QLineEdit(QStringLiteral("0.0"), this);
    edtX0->setMaxLength(12);
    edtY0->setMaxLength(12);
    layout->addRow(QStringLiteral("移動対象"), MoveGrp);
    layout->addRow(new QLabel(QStringLiteral("基準位置(mm)"), this));
    layout->addRow(QStringLiteral("横"), edtX0);
    layout->addRow(QStringLiteral("縦"), edtY0);
    connect(MoveGrp, &QComboBox::currentIndexChanged, this, [this](int i) { MoveGrpChange(i); });
    connect(edtX0, &QLineEdit::editingFinished, this, [this] { edtX0Exit(); });
    connect(edtY0, &QLineEdit::editingFinished, this, [this] { edtX0Exit(); });
}

void TKelAD07Form::Refresh() {
    FFilling = true;
    MoveGrp->clear();
    for (const TFigMoveEntry& e : FList.Entries())
        MoveGrp->addItem(QString::fromStdString(e.Text));
    MoveGrp->setCurrentIndex(FList.ItemIndex());
    MoveGrp->setEnabled(FList.Enabled());
    edtX0->setEnabled(FList.Enabled());
    edtY0->setEnabled(FList.Enabled());
    FFilling = false;
    ShowReference();
}

void TKelAD07Form::ShowReference() {
    double x = 0, y = 0;
    FList.Reference(x, y);
    edtX0->setText(OneDecimal(x));
    edtY0->setText(OneDecimal(y));
}

void TKelAD07Form::MoveGrpChange(int index) {
    if (FFilling || index < 0)
        return;
    FList.MoveGrpChange(index);
    ShowReference();
    if (OnModeChange)
        OnModeChange();
}

void TKelAD07Form::edtX0Exit() {
    if (!FList.EditNode())
        return;
    double x = 0, y = 0, x0 = 0, y0 = 0;
    if (!ReadNumber(edtX0, x) || !ReadNumber(edtY0, y)) {
        ShowReference(); // a value that is no number is put back
        return;
    }
    FList.Reference(x0, y0);
    if (std::fabs(x - x0) < 0.05 && std::fabs(y - y0) < 0.05)
        return;
    if (OnTypedPosition)
        OnTypedPosition(x, y);
}

void TKelAD07Form::closeEvent(QCloseEvent* e) {
    // The window stays; the tool ends (and releases it).
    e->ignore();
    if (OnClose)
        OnClose();
}

void InstallFigMoveForm() {
    if (FigMoveFormMaker())
        return;
    FigMoveFormMaker() = [](IBrelInterface* w, TFigMoveList& list) -> std::unique_ptr<IFigMoveForm> {
        auto form = std::make_unique<TKelAD07Form>(list, nullptr);
        if (w && w->GetMFigFormVisible())
            form->show();
        return form;
    };
}

} // namespace kel
