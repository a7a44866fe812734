#include "engine/roaddata/ui/ChoiceFormHeight.h"

#include "engine/controls/FormState.h"

namespace kel::choiceform {

int32_t StoredHeight(int32_t Default) {
    return ReadFormRegInteger("TTeskCHOICEFORM", "Height", Default);
}
void StoreHeight(int32_t Height) {
    WriteFormRegInteger("TTeskCHOICEFORM", "Height", Height);
}

} // namespace kel::choiceform
