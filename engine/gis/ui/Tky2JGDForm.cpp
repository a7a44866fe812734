#include "engine/gis/ui/Tky2JGDForm.h"

#include "engine/controls/ui/ControlState.h"
#include "engine/controls/ui/GroupBox.h"
#include "engine/controls/ui/LabeledControls.h"
#include "engine/gis/ZoneAreaText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kel {

TTky2JGDForm::TTky2JGDForm(QWidget* owner) : QDialog(owner) {
    setObjectName("Tky2JGDForm");
    setProperty("KelClassName", QStringLiteral("TTky2JGDForm"));
    setWindowTitle(QString::fromUtf8("座標系の選択"));
    setFixedSize(442, 162);
    auto* outer = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QString::fromUtf8("座標系/原点番号の選択"), this);
    GroupBox1->setObjectName("GroupBox1");
    auto* row = new QHBoxLayout(GroupBox1);
    rgAxisSet = new TKelRadioGroup(GroupBox1);
    rgAxisSet->setObjectName("rgAxisSet");
    rgAxisSet->SetCaption(QString::fromUtf8("座標系"));
    rgAxisSet->SetItems({QString::fromUtf8("日本測地系(JGD2011)"), QString::fromUtf8("日本測地系(JGD2000)"),
                         QString::fromUtf8("日本測地系(TD)")});
    row->addWidget(rgAxisSet);
    auto* zoneCol = new QVBoxLayout();
    auto* zoneLabel = new QLabel(QString::fromUtf8("原点番号"), GroupBox1);
    cbxAxisNo = new TLabeledComboBox(GroupBox1);
    cbxAxisNo->setObjectName("cbxAxisNo");
    for (int z = 1; z <= 19; ++z)
        cbxAxisNo->addItem(QString::fromStdString(GetZoneAreaCaption(z)));
    cbxAxisNo->SetDropDownCount(19);
    zoneLabel->setBuddy(cbxAxisNo);
    zoneCol->addWidget(zoneLabel);
    zoneCol->addWidget(cbxAxisNo);
    zoneCol->addStretch();
    row->addLayout(zoneCol, 1);
    outer->addWidget(GroupBox1, 1);
    Panel2 = new QLabel(QString::fromUtf8("※出力可能な図形は、直線・円弧・ポリライン・ポリゴン。"), this);
    Panel2->setObjectName("Panel2");
    outer->addWidget(Panel2);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName("BtnOK");
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
    BtnCancel->setObjectName("BtnCancel");
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    outer->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    LoadControlState(this, rgAxisSet);
    LoadControlState(this, cbxAxisNo);
    if (rgAxisSet->ItemIndex() < 0)
        rgAxisSet->SetItemIndex(0);
    if (cbxAxisNo->currentIndex() < 0)
        cbxAxisNo->setCurrentIndex(8);
}

void TTky2JGDForm::done(int r) {
    SaveControlState(this, cbxAxisNo);
    SaveControlState(this, rgAxisSet);
    SaveFormPosition(this);
    QDialog::done(r);
}

bool ShowTky2JGDForm(QWidget* owner, std::uint8_t& datum, std::uint8_t& zone) {
    TTky2JGDForm form(owner);
    if (owner)
        form.move(owner->geometry().center() - form.rect().center());
    if (datum <= 2)
        form.rgAxisSet->SetItemIndex(2 - datum);
    if (zone >= 1 && zone <= 19)
        form.cbxAxisNo->setCurrentIndex(zone - 1);
    if (form.exec() != QDialog::Accepted)
        return false;
    datum = static_cast<std::uint8_t>(2 - form.rgAxisSet->ItemIndex());
    zone = static_cast<std::uint8_t>(form.cbxAxisNo->currentIndex() + 1);
    return true;
}

} // namespace kel
