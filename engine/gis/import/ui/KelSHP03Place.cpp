// The viewers' window placement, kept under each form's class name.
#include "engine/controls/ui/ControlState.h"

namespace kel {

void LoadSHP03Position(QWidget* Form) {
    LoadFormPosition(Form);
}
void SaveSHP03Position(QWidget* Form) {
    SaveFormPosition(Form);
}

} // namespace kel
