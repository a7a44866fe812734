#include "engine/tools/ui/InputForms.h"

#include "engine/controls/ui/ControlState.h"
#include "engine/drawing/BrelColor.h"
#include "engine/editwin/EditCommands.h"
#include "engine/render/PlotSwitches.h"
#include "engine/tools/InputForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace kel {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* LineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(255);
    return e;
}

QLabel* ColorPanel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName("pnlColor");
    l->setMinimumSize(60, 20);
    l->setAutoFillBackground(true);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Enter moves the focus on (Shift+Enter back) and goes no further.
bool EnterMovesFocus(QWidget* form, QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
        return false;
    QWidget* w = form->focusWidget();
    if (!w || qobject_cast<QPushButton*>(w))
        return false; // a button takes its Enter
    const bool back = (k->modifiers() & Qt::ShiftModifier) != 0;
    QWidget* n = back ? w->previousInFocusChain() : w->nextInFocusChain();
    while (n && n != w && !((n->focusPolicy() & Qt::TabFocus) && n->isEnabled() && n->isVisible()))
        n = back ? n->previousInFocusChain() : n->nextInFocusChain();
    if (n)
        n->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

void ChooseColor(QWidget* owner, int32_t& colorNo, const std::function<void(int32_t)>& taken) {
    int32_t no = colorNo;
    if (const TColorChooser& choose = ToolFormsColorChooser();
        choose && choose(owner, no, true) && no != colorNo)
        taken(no);
}

} // namespace

TColorChooser& ToolFormsColorChooser() noexcept {
    static TColorChooser chooser;
    return chooser;
}

void ShowColorNo(QLabel* panel, int32_t colorNo, const QString& layerText) {
    QPalette pal = panel->palette();
    if (colorNo == 256) {
        pal.setColor(QPalette::Window, panel->style()->standardPalette().color(QPalette::Button));
        panel->setText(layerText);
    } else {
        const uint32_t c = ColorNoToRGB(colorNo);
        pal.setColor(QPalette::Window, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        panel->setText(QString());
    }
    panel->setPalette(pal);
}

// ---------------------------------------------------------------------------
// "文字作成"

TLuInputTextForm::TLuInputTextForm(QWidget* owner) : QDialog(owner) {
    setObjectName("LuInputTextForm");
    setWindowTitle(QStringLiteral("文字作成"));
    Edit1 = LineEdit(this, "Edit1");
    pnlColor = ColorPanel(this);
    btnRefColor = Button(this, "btnRefColor", QStringLiteral("..."));
    edtHeight = new QDoubleSpinBox(this);
    edtHeight->setObjectName("edtHeight");
    edtHeight->setDecimals(3);
    edtHeight->setRange(0.001, 99999.999);
    edtAngle = new QSpinBox(this);
    edtAngle->setObjectName("edtAngle");
    edtAngle->setRange(-99999, 999999);
    cbxLayer = new QComboBox(this);
    cbxLayer->setObjectName("cbxLayer");
    btnOK = Button(this, "btnOK", QStringLiteral("OK(&O)"));
    btnOK->setDefault(true);
    btnCancel = Button(this, "btnCancel", QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("文字")), 0, 0);
    g->addWidget(Edit1, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("色")), 1, 0);
    g->addWidget(pnlColor, 1, 1);
    g->addWidget(btnRefColor, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("高さ")), 2, 0);
    g->addWidget(edtHeight, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("[mm]")), 2, 2);
    g->addWidget(new QLabel(QStringLiteral("回転角")), 3, 0);
    g->addWidget(edtAngle, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("画層")), 4, 0);
    g->addWidget(cbxLayer, 4, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addLayout(buttons);
    Warn = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
    connect(btnOK, &QPushButton::clicked, this, &TLuInputTextForm::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnRefColor, &QPushButton::clicked, this,
            [this] { ChooseColor(this, FColorNo, [this](int32_t no) { SetColorNo(no); }); });
    btnRefColor->setEnabled(bool(ToolFormsColorChooser()));
    setMinimumSize(sizeHint());
    LoadFormPosition(this);
    const TInputTextSettings s = ReadInputTextSettings();
    SetColorNo(s.ColorNo);
    edtHeight->setValue(s.Height);
    edtAngle->setValue(int(s.AngleDeg));
}

TLuInputTextForm::~TLuInputTextForm() {
    // Kept whatever the result, Cancel included.
    SaveFormPosition(this);
    WriteInputTextSettings({FColorNo, edtHeight->value(), double(edtAngle->value())});
}

void TLuInputTextForm::SetLayers(const TNamedNumbers& layers) {
    FLayers = layers;
    cbxLayer->clear();
    for (const auto& [name, no] : layers)
        cbxLayer->addItem(Q(name), no);
    cbxLayer->setCurrentIndex(layers.empty() ? -1 : 0);
}

int32_t TLuInputTextForm::LayerNo() const {
    return LayerNoOfEntry(FLayers, cbxLayer->currentIndex());
}

void TLuInputTextForm::SetLayerNo(int32_t no) {
    cbxLayer->setCurrentIndex(LayerEntryOf(FLayers, no));
}

void TLuInputTextForm::SetColorNo(int32_t no) {
    FColorNo = no;
    ShowColorNo(pnlColor, no, QStringLiteral("画層色に従う"));
}

void TLuInputTextForm::accept() {
    if (IsBlankText(Edit1->text().toStdString())) {
        Warn(QStringLiteral("文字を一文字以上入力して下さい"));
        return;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------------------
// "文字列入力" of a route dimension

TKelAD90Form::TKelAD90Form(QWidget* owner) : QDialog(owner) {
    setObjectName("KelAD90Form");
    setWindowTitle(QStringLiteral("文字列入力"));
    edtTop1 = LineEdit(this, "edtTop1");
    edtTop2 = LineEdit(this, "edtTop2");
    edtBottom1 = LineEdit(this, "edtBottom1");
    edtBottom2 = LineEdit(this, "edtBottom2");
    BitBtn1 = Button(this, "BitBtn1", QStringLiteral("OK"));
    BitBtn2 = Button(this, "BitBtn2", QStringLiteral("ｷｬﾝｾﾙ"));
    auto* lay = new QVBoxLayout(this);
    for (QLineEdit* e : {edtTop1, edtTop2, edtBottom1, edtBottom2}) {
        lay->addWidget(e);
        e->installEventFilter(this);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    lay->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TKelAD90Form::eventFilter(QObject* o, QEvent* e) {
    return EnterMovesFocus(this, e) || QDialog::eventFilter(o, e);
}

void TKelAD90Form::SetTopString(const std::string& s) {
    const auto [a, b] = SplitTwoLines(s);
    edtTop1->setText(Q(a));
    edtTop2->setText(Q(b));
}

void TKelAD90Form::SetBottomString(const std::string& s) {
    const auto [a, b] = SplitTwoLines(s);
    edtBottom1->setText(Q(a));
    edtBottom2->setText(Q(b));
}

std::string TKelAD90Form::TopString() const {
    return JoinTwoLines(edtTop1->text().toStdString(), edtTop2->text().toStdString());
}

std::string TKelAD90Form::BottomString() const {
    return JoinTwoLines(edtBottom1->text().toStdString(), edtBottom2->text().toStdString());
}

// ---------------------------------------------------------------------------
// "文字列入力" of a parallel dimension

TKelAD91Form::TKelAD91Form(QWidget* owner) : QDialog(owner) {
    setObjectName("KelAD91Form");
    setWindowTitle(QStringLiteral("文字列入力"));
    Edit1 = LineEdit(this, "Edit1");
    Edit2 = LineEdit(this, "Edit2");
    edtHeight = new QDoubleSpinBox(this);
    edtHeight->setObjectName("edtHeight");
    edtHeight->setDecimals(1);
    edtHeight->setRange(0, 99999.9);
    pnlColor = ColorPanel(this);
    btnRefColor = Button(this, "btnRefColor", QStringLiteral("..."));
    BitBtn1 = Button(this, "BitBtn1", QStringLiteral("OK"));
    BitBtn2 = Button(this, "BitBtn2", QStringLiteral("ｷｬﾝｾﾙ"));
    auto* g = new QGridLayout;
    g->addWidget(Edit1, 0, 0, 1, 3);
    g->addWidget(Edit2, 1, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("高さ(mm)")), 2, 0);
    g->addWidget(edtHeight, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("ペン色")), 3, 0);
    g->addWidget(pnlColor, 3, 1);
    g->addWidget(btnRefColor, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addLayout(buttons);
    for (QWidget* w :
         {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2), static_cast<QWidget*>(edtHeight)})
        w->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnRefColor, &QPushButton::clicked, this,
            [this] { ChooseColor(this, FCurColorNo, [this](int32_t no) { SetColorNo(no); }); });
    btnRefColor->setEnabled(bool(ToolFormsColorChooser()));
    SetColorNo(0);
}

bool TKelAD91Form::eventFilter(QObject* o, QEvent* e) {
    return EnterMovesFocus(this, e) || QDialog::eventFilter(o, e);
}

void TKelAD91Form::SetColorNo(int32_t no) {
    FCurColorNo = no;
    ShowColorNo(pnlColor, no, QStringLiteral("BYLAYER"));
}

// ---------------------------------------------------------------------------
// "文字サイズの一括変更"

TInputFactForm::TInputFactForm(QWidget* owner) : QDialog(owner) {
    setObjectName("InputFactForm");
    setWindowTitle(QStringLiteral("文字サイズの一括変更"));
    edtFact = new QDoubleSpinBox(this);
    edtFact->setObjectName("edtFact");
    edtFact->setDecimals(5);
    edtFact->setRange(0.00001, 9999.99999);
    edtFact->setValue(100);
    chkPreview = new QCheckBox(QStringLiteral("プレビュー(&P)"), this);
    chkPreview->setObjectName("chkPreview");
    btnOK = Button(this, "btnOK", QStringLiteral("OK(&O)"));
    btnOK->setDefault(true);
    btnCancel = Button(this, "btnCancel", QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("倍率［％］")));
    row->addWidget(edtFact);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkPreview);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(row);
    lay->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkPreview, &QCheckBox::clicked, this, [this] { DrawPreview(); });
    connect(edtFact, &QDoubleSpinBox::editingFinished, this, [this] { DrawPreview(); });
}

bool TInputFactForm::FontPreview() const {
    return chkPreview->isChecked();
}

void TInputFactForm::SetFontPreview(bool on) {
    chkPreview->setChecked(on);
    DrawPreview();
}

void TInputFactForm::DrawPreview() {
    if (const auto f = PreviewFactorStep(chkPreview->isChecked(), edtFact->value(), GetPlotTextFactor())) {
        SetPlotTextFactor(*f);
        if (FOnDrawPreview)
            FOnDrawPreview();
    }
}

void TInputFactForm::done(int r) {
    if (r != QDialog::Accepted && GetPlotTextFactor() != 1.0) {
        SetPlotTextFactor(1.0);
        if (FOnDrawPreview)
            FOnDrawPreview();
    }
    QDialog::done(r);
}

bool ShowInputFactForm(QWidget* parent, double& factor, const std::function<void()>& onDrawPreview,
                       int32_t helpContext) {
    TInputFactForm form(parent);
    form.setProperty("HelpContext", helpContext);
    form.SetFontPreview(ReadFontPreview()); // draws the preview at once when on
    form.FOnDrawPreview = onDrawPreview;
    form.DrawPreview();
    const bool ok = form.exec() == QDialog::Accepted;
    WriteFontPreview(form.FontPreview());
    factor = ok ? form.edtFact->value() / 100.0 : 0;
    SetPlotTextFactor(1.0);
    return ok;
}

// ---------------------------------------------------------------------------

void RegisterToolForms() {
    TEditDialogServices& sv = EditDialogServices();
    auto owner = [](void*) { return QApplication::activeWindow(); };
    if (!sv.InputText)
        sv.InputText = [owner](void* o, TInputTextArgs& a) {
            TLuInputTextForm f(owner(o));
            f.SetLayers(a.Layers);
            if (f.exec() != QDialog::Accepted)
                return false;
            a.Text = f.Edit1->text().toStdString();
            a.ColorNo = f.ColorNo();
            a.Height = f.edtHeight->value();
            a.AngleDeg = f.edtAngle->value();
            a.LayerNo = f.LayerNo();
            return true;
        };
    if (!sv.EditTwoStrings)
        sv.EditTwoStrings = [owner](void* o, TTwoStringArgs& a) {
            TKelAD90Form f(owner(o));
            f.SetTopString(a.Upper);
            f.SetBottomString(a.Lower);
            if (f.exec() != QDialog::Accepted)
                return false;
            a.Upper = f.TopString();
            a.Lower = f.BottomString();
            return true;
        };
    if (!sv.EditParaDimTexts)
        sv.EditParaDimTexts = [owner](void* o, TParaDimTextArgs& a) {
            TKelAD91Form f(owner(o));
            f.Edit1->setText(Q(a.Text1));
            f.Edit2->setText(Q(a.Text2));
            f.edtHeight->setValue(a.Height);
            f.SetColorNo(a.ColorNo);
            if (f.exec() != QDialog::Accepted)
                return false;
            a.Text1 = f.Edit1->text().toStdString();
            a.Text2 = f.Edit2->text().toStdString();
            a.Height = f.edtHeight->value();
            a.ColorNo = f.ColorNo();
            return true;
        };
    if (!sv.InputFact)
        sv.InputFact = [owner](void* o, double& factor, const std::function<void()>& preview, int32_t help) {
            return ShowInputFactForm(owner(o), factor, preview, help);
        };
}

} // namespace kel
