#include "viewer/dialogs/ui/FormHelpers.h"

#include "engine/controls/MessageDlg.h"

namespace kel {

void ShowError(const std::string& Text, const std::string& Caption) {
    dwaMessageBox(Text, Caption, kMbOk | kMbIconError, 0);
}

void ShowInformation(const std::string& Text, const std::string& Caption) {
    dwaMessageBox(Text, Caption, kMbOk | kMbIconInformation, 0);
}

bool AskYesNo(const std::string& Text, const std::string& Caption) {
    return dwaMessageBox(Text, Caption, kMbYesNo | kMbIconQuestion, 0) == kIdYes;
}

void UseDesignSizeAsMinimum(QWidget* Form) {
    Form->adjustSize();
    Form->setMinimumSize(Form->size());
}

} // namespace kel
