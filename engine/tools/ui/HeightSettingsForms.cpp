/*
 * Runs two modal dialogs in plain Qt widgets, one for the settings for making contour data and one
 * for copying a cutting line in parallel. The contour dialog works on its own copy of the caller's
 * record: InitForm loads it and keeps a byte snapshot, done reads the controls back and compares,
 * and ShowLuContourForm copies the result out only if it was applied. The copy dialog holds no
 * data beyond its controls; RunCopyPolyDialog fills them, reads them after acceptance and makes
 * the copies through EditLuLines. Both entry functions keep the form on the stack, so its values
 * must be taken before they return.
 */
#include "engine/tools/ui/HeightSettingsForms.h"

#include "engine/tools/HeightView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace kel {

namespace {

QDoubleSpinBox* NumEdit(QWidget* parent, const char* name, int decimals = 3) {
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDecimals(decimals);
    // A spin box starts with the range 0 to 99.99 and clamps what it is given, so without this
    // negative heights and larger values would be altered on display.
    e->setRange(-999999999.0, 999999999.0);
    return e;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default; left so, Enter pressed in an edit would click
    // one and could close the dialog.
    b->setAutoDefault(false);
    return b;
}

// The edits show three decimals: a value the user did not change keeps
// the stored one, so that opening and closing changes no byte.
void ShowValue(QDoubleSpinBox* e, double v) {
    e->setValue(v);
    // Read back from the box, not taken from v, because setValue rounds to the shown decimals and
    // clamps to the range; TakeValue compares against this rounded number.
    e->setProperty("kelShown", e->value());
    e->setProperty("kelStored", v);
}
double TakeValue(const QDoubleSpinBox* e) {
    return e->value() == e->property("kelShown").toDouble() ? e->property("kelStored").toDouble()
                                                            : e->value();
}

// Anything but Yes or No, including dismissing the box with Escape, counts as Cancel.
TSaveAnswer AskSaveBox(QWidget* parent) {
    const auto r = QMessageBox::question(parent, parent->windowTitle(), QString::fromUtf8(kAskSaveChanges),
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return r == QMessageBox::Yes  ? TSaveAnswer::Yes
           : r == QMessageBox::No ? TSaveAnswer::No
                                  : TSaveAnswer::Cancel;
}

} // namespace

TLuContour00Form::TLuContour00Form(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("等高線データ作成設定"));
    edtPitS = NumEdit(this, "edtPitS");
    edtPitK = NumEdit(this, "edtPitK");
    edtMinZ = NumEdit(this, "edtMinZ");
    edtMaxZ = NumEdit(this, "edtMaxZ");
    edtMojiSize = NumEdit(this, "edtMojiSize");
    chkZRange = new QCheckBox(QStringLiteral("等高線データの作成範囲を指示する"), this);
    chkZRange->setObjectName("chkZRange");
    chkPlotZ = new QCheckBox(QStringLiteral("標高値を表示する"), this);
    chkPlotZ->setObjectName("chkPlotZ");
    btnOk = Button(this, "btnOk", QStringLiteral("作成(&M)"));
    btnClose = Button(this, "btnClose", QStringLiteral("閉じる(&C)"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("主曲線間隔(m)"), edtPitS);
    form->addRow(QStringLiteral("計曲線間隔(m)"), edtPitK);
    form->addRow(chkZRange);
    form->addRow(QStringLiteral("最低標高(m)"), edtMinZ);
    form->addRow(QStringLiteral("最高標高(m)"), edtMaxZ);
    form->addRow(chkPlotZ);
    form->addRow(QStringLiteral("文字サイズ(mm)"), edtMojiSize);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkZRange, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(chkPlotZ, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    AskSave = [this] { return AskSaveBox(this); };
    // Gives the controls defined contents even before InitForm is called.
    InitContourInfo(FData);
    ShowData();
}

void TLuContour00Form::InitForm(const TMakeContourInfo& AInfo) {
    FApplyData = false;
    // The snapshot is what done compares with to find changes, so it is taken from the incoming
    // record and not from later contents of FData.
    FOrgData = ContourBytes(AInfo);
    AssignContourInfo(FData, AInfo);
    ShowData();
}

void TLuContour00Form::ShowData() {
    const TContourFormValues v = ShowContourData(FData);
    ShowValue(edtPitK, v.PitK);
    ShowValue(edtPitS, v.PitS);
    ShowValue(edtMinZ, v.MinZ);
    ShowValue(edtMaxZ, v.MaxZ);
    chkZRange->setChecked(v.ZRange);
    chkPlotZ->setChecked(v.PlotZ);
    ShowValue(edtMojiSize, v.MojiSize);
    // Needed although the check boxes are connected: toggled fires only when the state changes, so
    // setting a box to the state it already has would leave the edits' enabling untouched.
    UpdateEnabled();
}

void TLuContour00Form::UpdateEnabled() {
    edtMinZ->setEnabled(chkZRange->isChecked());
    edtMaxZ->setEnabled(chkZRange->isChecked());
    edtMojiSize->setEnabled(chkPlotZ->isChecked());
}

// Accept, reject, Escape and the window's close button all arrive here, so the question about
// unsaved changes is decided in one place. FData takes the control values whatever the outcome;
// only FApplyData tells the caller whether to use them.
void TLuContour00Form::done(int r) {
    TContourFormValues v;
    v.PitK = TakeValue(edtPitK);
    v.PitS = TakeValue(edtPitS);
    v.MinZ = TakeValue(edtMinZ);
    v.MaxZ = TakeValue(edtMaxZ);
    v.ZRange = chkZRange->isChecked();
    v.PlotZ = chkPlotZ->isChecked();
    v.MojiSize = TakeValue(edtMojiSize);
    GetContourData(v, FData);
    // Works on bytes, which is why TakeValue has to return untouched numbers unrounded: a stored
    // 1.23456 coming back as 1.235 would count as a change.
    const bool modified = ContourBytes(FData) != FOrgData;
    switch (SettingsCloseQuery(modified, r == QDialog::Accepted, AskSave)) {
    case TSettingsClose::KeepOpen:
        // Leaving without QDialog::done keeps the dialog running. FOrgData is untouched, so the
        // next attempt to close is again compared with the values first loaded.
        return;
    case TSettingsClose::CloseApply:
        FApplyData = true;
        break;
    case TSettingsClose::Close:
        break;
    }
    QDialog::done(r);
}

// The return value and Changed answer different questions: the first says whether the dialog was
// accepted, the second whether AInfo was overwritten. A dialog closed by reject can still apply
// its data, so callers should test Changed to learn about new settings.
bool ShowLuContourForm(QWidget* Owner, TMakeContourInfo& AInfo, bool& Changed,
                       const std::function<void(TLuContour00Form&)>& beforeShow) {
    Changed = false;
    TLuContour00Form f(Owner);
    f.InitForm(AInfo);
    // Called after InitForm, so that whatever it sets in the controls is not overwritten by the
    // loading.
    if (beforeShow)
        beforeShow(f);
    const bool ok = f.exec() == QDialog::Accepted;
    if (f.ApplyData()) {
        Changed = true;
        AssignContourInfo(AInfo, f.Data());
    }
    return ok;
}

TLuCopyPolyForm::TLuCopyPolyForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("切断線の平行複写"));
    cbxBaseLine = new QComboBox(this);
    cbxBaseLine->setObjectName("cbxBaseLine");
    edtPitch = NumEdit(this, "edtPitch");
    edtCopyCount = NumEdit(this, "edtCopyCount", 0);
    // Ten decimals because the angle is read straight back from the box, without the ShowValue and
    // TakeValue pair; with three, 33.33333 would be used as 33.333.
    edtCopyAngle = NumEdit(this, "edtCopyAngle", 10);
    sbnApply = Button(this, "sbnApply", QStringLiteral("複写実行(&R)"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("基準切断線"), cbxBaseLine);
    form->addRow(QStringLiteral("ピッチ"), edtPitch);
    form->addRow(QStringLiteral("複写数"), edtCopyCount);
    form->addRow(QStringLiteral("複写方向"), edtCopyAngle);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sbnApply);
    buttons->addWidget(btnCancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    connect(sbnApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Leaving the count: its absolute value, at least 1.
    connect(edtCopyCount, &QDoubleSpinBox::editingFinished, this,
            [this] { SetCopyCount(ClampCopyCount(edtCopyCount->value())); });
}

// The entries must stay in the order of the lines, since RunCopyPolyDialog uses the combo index as
// an index into the list.
void TLuCopyPolyForm::InitForm(const TLuLineList& lines) {
    cbxBaseLine->clear();
    for (const std::string& s : LineCommentList(lines))
        cbxBaseLine->addItem(QString::fromStdString(s));
    SetCopyCount(1);
}

int TLuCopyPolyForm::SelectIndex() const {
    return cbxBaseLine->currentIndex();
}
void TLuCopyPolyForm::SetSelectIndex(int i) {
    // An index outside the entries clears the selection, and SelectIndex then returns -1.
    cbxBaseLine->setCurrentIndex(i >= 0 && i < cbxBaseLine->count() ? i : -1);
}
double TLuCopyPolyForm::Pitch() const {
    return edtPitch->value();
}
void TLuCopyPolyForm::SetPitch(double v) {
    edtPitch->setValue(v);
}
// Drops any fraction and limits the result to six digits either way, although the box accepts
// nine: 5000000 gives 999999.
int TLuCopyPolyForm::CopyCount() const {
    const double v = std::trunc(edtCopyCount->value());
    return v > 999999 ? 999999 : v < -999999 ? -999999 : int(v);
}
void TLuCopyPolyForm::SetCopyCount(double v) {
    edtCopyCount->setValue(v);
}
double TLuCopyPolyForm::CopyAngle() const {
    return edtCopyAngle->value();
}
void TLuCopyPolyForm::SetCopyAngle(double v) {
    edtCopyAngle->setValue(v);
}

// Returns false without showing anything for an empty list, and false on cancel; otherwise the
// result is that of EditLuLines, which is also handed the recorded callback.
bool RunCopyPolyDialog(QWidget* owner, TLuLineList& lines, int currentRow, int maxLines,
                       const std::function<void(const TLuLineList& before)>& recorded) {
    if (lines.Count() == 0)
        return false;
    TLuCopyPolyForm f(owner);
    f.InitForm(lines);
    // currentRow counts from 1 and the combo from 0: row 3 selects index 2, while row 0 gives -1
    // and selects nothing.
    f.SetSelectIndex(currentRow - 1);
    // The check keeps GetItems from being called with -1. If CopyPolyAngle yields no angle, the
    // box keeps its initial value.
    if (f.SelectIndex() >= 0)
        if (const auto a = CopyPolyAngle(lines.GetItems(f.SelectIndex())))
            f.SetCopyAngle(*a);
    if (f.exec() != QDialog::Accepted)
        return false;
    const int base = f.SelectIndex(), count = f.CopyCount();
    const double pitch = f.Pitch(), angle = f.CopyAngle();
    return EditLuLines(
        lines, [&] { CopyPoly(lines, base, count, pitch, angle, maxLines); }, recorded);
}

} // namespace kel
