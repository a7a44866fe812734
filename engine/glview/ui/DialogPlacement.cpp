// The placement of the 3D view dialogs, stored per form class.
#include <QWidget>

#include "engine/controls/ui/ControlState.h"

namespace kel {

void LoadDialogPlacement(QWidget* Form) {
    LoadFormPosition(Form);
}
void SaveDialogPlacement(QWidget* Form) {
    SaveFormPosition(Form);
}

} // namespace kel
