#pragma once
// The shift state and button of the toolkit's mouse events as the view
// controls take them: Shift, Ctrl and Alt with the buttons held.
#include "engine/controls/FormUtils.h"
#include "engine/glview/ViewModelCtrl.h"

#include <Qt>

namespace kel {

TShiftState ShiftStateOf(Qt::KeyboardModifiers Keys, Qt::MouseButtons Buttons = Qt::NoButton);
// The button of a press or release; any other than right and middle is left.
TMouseButton MouseButtonOf(Qt::MouseButton Button);

} // namespace kel
