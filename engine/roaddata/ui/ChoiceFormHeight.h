#pragma once
// The saved height of the master choice form (the form's section of the
// program's settings, value "Height"). Kept apart from the form's unit: the
// form-state header and the grid header of the control kit do not mix.
#include <cstdint>

namespace kel::choiceform {
int32_t StoredHeight(int32_t Default);
void StoreHeight(int32_t Height);
} // namespace kel::choiceform
