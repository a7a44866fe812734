#include "viewer/dialogs/ui/FormHelpers.h"

#include "engine/controls/MessageDlg.h"
#include "viewer/dialogs/ViewDialogs.h"

namespace kel {

bool EditNumber(const QLineEdit* Edit, double& Value) {
    return ParseCellNumber(U(Edit->text()), Value);
}

void SetEditNumber(QLineEdit* Edit, double Value, int Decimals) {
    Edit->setText(Q(FormatFixed(Value, Decimals)));
}

void ShowError(const std::string& Text, const std::string& Caption) {
    dwaMessageBox(Text, Caption, kMbOk | kMbIconError, 0);
}

void ShowInformation(const std::string& Text, const std::string& Caption) {
    dwaMessageBox(Text, Caption, kMbOk | kMbIconInformation, 0);
}

bool AskYesNo(const std::string& Text, const std::string& Caption) {
    return dwaMessageBox(Text, Caption, kMbYesNo | kMbIconQuestion, 0) == kIdYes;
}

void AddOkCancel(QDialog* Dialog, QBoxLayout* Lay, QPushButton*& Ok, QPushButton*& Cancel, const char* OkText,
                 const char* CancelText, bool ConnectOk) {
    Ok = new QPushButton(Q(OkText), Dialog);
    Cancel = new QPushButton(Q(CancelText), Dialog);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Ok);
    row->addWidget(Cancel);
    Lay->addLayout(row);
    if (ConnectOk)
        QObject::connect(Ok, &QPushButton::clicked, Dialog, &QDialog::accept);
    QObject::connect(Cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
}

void UseDesignSizeAsMinimum(QWidget* Form) {
    Form->adjustSize();
    Form->setMinimumSize(Form->size());
}

} // namespace kel
