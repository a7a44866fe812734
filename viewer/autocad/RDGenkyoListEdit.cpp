#include "viewer/autocad/RDGenkyoListEdit.h"

namespace kel {

TGenkyoListEdit::TGenkyoListEdit(TRDGenkyoList& Scene) : FScene(Scene) {
    FScene.AssignTo(FCopy);
}

void TGenkyoListEdit::Apply() {
    FScene.Sync(FCopy);
    FScene.RecreateObj(true);
}

} // namespace kel
