#include "engine/editwin/ui/SmallDialogs.h"

#include "engine/editwin/ui/EditForm.h"
#include "platform/sys/Codec.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace kel {

namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

void CentreOn(QWidget* w, const QRect& area) {
    w->adjustSize();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

} // namespace

// ---------------------------------------------------------------------------
// "図表の移動単位設定"

TKelAD94Form::TKelAD94Form(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("KelAD94Form"));
    setWindowTitle(QStringLiteral("図表の移動単位設定"));
    rgpPitch = new QGroupBox(QStringLiteral("図表の移動単位"), this);
    rgpPitch->setObjectName(QStringLiteral("rgpPitch"));
    FGroup = new QButtonGroup(rgpPitch);
    auto* row = new QHBoxLayout(rgpPitch);
    const char* const items[3] = {"1mm", "5mm", "10mm"};
    for (int i = 0; i < 3; ++i) {
        rbnPitch[i] = new QRadioButton(QString::fromLatin1(items[i]), rgpPitch);
        rbnPitch[i]->setObjectName(QStringLiteral("rgpPitch%1").arg(i));
        FGroup->addButton(rbnPitch[i], i);
        row->addWidget(rbnPitch[i]);
    }
    btnOK = Button(this, "btnOK", "OK");
    btnOK->setDefault(true);
    btnCancel = Button(this, "btnCancel", "ｷｬﾝｾﾙ");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(rgpPitch);
    lay->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TKelAD94Form::ItemIndex() const {
    return FGroup->checkedId();
}

void TKelAD94Form::SetItemIndex(int index) {
    if (index >= 0 && index < 3)
        rbnPitch[index]->setChecked(true);
}

int32_t ShowMovePitchDialog(int32_t APitch, const std::string& AHelpFile, int32_t AHelpContext,
                            QWidget* AOwner) {
    (void)AHelpFile;
    TKelAD94Form f(AOwner);
    f.setProperty("HelpContext", AHelpContext);
    if (AOwner)
        CentreOn(&f, AOwner->frameGeometry());
    f.SetItemIndex(APitch >= 1 && APitch <= 4 ? 0 : APitch >= 5 && APitch <= 9 ? 1 : 2);
    if (f.exec() != QDialog::Accepted)
        return APitch;
    switch (f.ItemIndex()) {
    case 1:
        return 5;
    case 2:
        return 10;
    default:
        return 1;
    }
}

// ---------------------------------------------------------------------------
// "環境設定"

TWheelSetupForm::TWheelSetupForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("WheelSetupForm"));
    setWindowTitle(QStringLiteral("環境設定"));
    cbxWheelMode = new QComboBox(this);
    cbxWheelMode->setObjectName(QStringLiteral("cbxWheelMode"));
    cbxWheelMode->addItems({QStringLiteral("スクロールする"), QStringLiteral("表示倍率を変更する")});
    rgpZoomMode = new QGroupBox(this);
    rgpZoomMode->setObjectName(QStringLiteral("rgpZoomMode"));
    auto* modes = new QButtonGroup(rgpZoomMode);
    auto* modeLay = new QVBoxLayout(rgpZoomMode);
    const char* const items[2] = {"変化量で指示", "固定ピッチで指示"};
    for (int i = 0; i < 2; ++i) {
        rbnZoomMode[i] = new QRadioButton(QString::fromUtf8(items[i]), rgpZoomMode);
        rbnZoomMode[i]->setObjectName(QStringLiteral("rgpZoomMode%1").arg(i));
        modes->addButton(rbnZoomMode[i], i);
        modeLay->addWidget(rbnZoomMode[i]);
    }
    trkZoom = new QSlider(Qt::Horizontal, this);
    trkZoom->setObjectName(QStringLiteral("trkZoom"));
    trkZoom->setRange(0, 10);
    trkZoom->setTickPosition(QSlider::TicksBelow);
    lblSmall = new QLabel(QStringLiteral("(小)"), this);
    lblLarge = new QLabel(QStringLiteral("(大)"), this);
    edtZoomPitch = new QSpinBox(this);
    edtZoomPitch->setObjectName(QStringLiteral("edtZoomPitch"));
    edtZoomPitch->setRange(1, 1000);
    edtZoomPitch->setSingleStep(1);
    lblPitchUnit = new QLabel(QStringLiteral("[%] 単位"), this);
    btnOk = Button(this, "btnOk", "OK(&O)");
    btnOk->setDefault(true);
    btnCancel = Button(this, "btnCancel", "ｷｬﾝｾﾙ(&C)");

    auto* slider = new QHBoxLayout;
    slider->addWidget(lblSmall);
    slider->addWidget(trkZoom, 1);
    slider->addWidget(lblLarge);
    auto* pitch = new QHBoxLayout;
    pitch->addWidget(edtZoomPitch);
    pitch->addWidget(lblPitchUnit);
    pitch->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(cbxWheelMode);
    lay->addWidget(rgpZoomMode);
    lay->addLayout(slider);
    lay->addLayout(pitch);
    lay->addLayout(buttons);

    connect(modes, &QButtonGroup::idClicked, this, [this] { ZoomModeClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    adjustSize();
    FMinWidth = width();
    FMinHeight = height();
    setMinimumSize(FMinWidth, FMinHeight);

    ReadRegWheelInfo(&FInfo, &kDefaultWheelInfo);
    cbxWheelMode->setCurrentIndex(FInfo.WheelMode == 0 ? 0 : 1);
    rbnZoomMode[FInfo.ZoomMode == 1 ? 1 : 0]->setChecked(true);
    trkZoom->setValue(FInfo.ZoomRatio);
    edtZoomPitch->setValue(FInfo.ZoomPitch);
    ZoomModeClick();
}

int TWheelSetupForm::ZoomModeIndex() const {
    return rbnZoomMode[1]->isChecked() ? 1 : 0;
}

void TWheelSetupForm::ZoomModeClick() {
    const bool ratio = ZoomModeIndex() == 0;
    for (QWidget* w :
         {static_cast<QWidget*>(trkZoom), static_cast<QWidget*>(lblSmall), static_cast<QWidget*>(lblLarge)})
        w->setVisible(ratio);
    edtZoomPitch->setVisible(!ratio);
    lblPitchUnit->setVisible(!ratio);
}

void TWheelSetupForm::OkClick() {
    FInfo.WheelMode = uint8_t(cbxWheelMode->currentIndex() == 1 ? 1 : 0);
    FInfo.ZoomMode = uint8_t(ZoomModeIndex());
    FInfo.ZoomRatio = uint8_t(trkZoom->value());
    FInfo.ZoomPitch = uint16_t(edtZoomPitch->value());
    WriteRegWheelInfo(&FInfo);
    accept();
}

bool ShowWheelSetupDialog(QWidget* AParentWnd, const std::string& AHelpFile, int32_t AHelpContext) {
    (void)AHelpFile;
    TWheelSetupForm f(AParentWnd);
    f.setProperty("HelpContext", AHelpContext);
    const QScreen* s =
        AParentWnd && AParentWnd->screen() ? AParentWnd->screen() : QGuiApplication::primaryScreen();
    if (s)
        CentreOn(&f, s->availableGeometry());
    return f.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------------------

void ConnectSmallDialogs(TKelAD00Form& form) {
    TKelAD00Form* f = &form;
    // The host's help for the request, else the manager's file with the
    // given context.
    auto help = [f](TDwaHelpGene request, int32_t fallback, std::string& file) {
        TEditWindow& m = f->Model();
        const int32_t ctx = m.GetGeneHelpContext(request);
        if (ctx > 0) {
            file = FromAnsi(m.GetGeneHelpFile());
            return ctx;
        }
        file = m.ToolMgr().HelpFile();
        return fallback;
    };
    if (QAction* a = form.Item("itmMovePitch"))
        QObject::connect(a, &QAction::triggered, f, [f, help] {
            std::string file;
            const int32_t ctx = help(mhFigMovePitch, ConvertHelpContext(38000), file);
            TEditWindow& m = f->Model();
            m.SetMovePitch(ShowMovePitchDialog(m.GetMovePitch(), file, ctx, f));
        });
    if (QAction* a = form.Item("itmWheelConfig"))
        QObject::connect(a, &QAction::triggered, f, [f, help] {
            std::string file;
            const int32_t ctx = help(mhWheelDlg, 23999, file);
            if (!ShowWheelSetupDialog(f, file, ctx))
                return;
            // The confirmed setting goes to the tool manager at once.
            TStoredWheelInfo w{};
            ReadRegWheelInfo(&w, &kDefaultWheelInfo);
            f->Model().ToolMgr().SetWheelSettings(w.WheelMode, w.ZoomMode, w.ZoomPitch, w.ZoomRatio);
        });
}

} // namespace kel
