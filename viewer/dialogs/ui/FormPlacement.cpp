// Kept apart from the grid forms: the settings header and the grid model
// both name the cell control kinds.
#include "viewer/dialogs/ui/FormHelpers.h"

#include "engine/controls/ui/ControlState.h"

namespace kel {

void RestorePlacement(QWidget* Form) {
    LoadFormPosition(Form);
}
void SavePlacement(QWidget* Form) {
    SaveFormPosition(Form);
}

int ReadFormInt(const std::string& Form, const std::string& Name, int Default) {
    return ReadFormRegInteger(Form, Name, Default);
}

void WriteFormInt(const std::string& Form, const std::string& Name, int Value) {
    WriteFormRegInteger(Form, Name, Value);
}

} // namespace kel
