// The grid drawings report on the shared progress window, and exported
// documents open with the desktop's program, in a build with Qt widgets:
// installed when the library is loaded.
#include "engine/gis/ui/GridProgressQt.h"

namespace {
const bool gInstalled = [] {
    kel::InstallQtGridProgress();
    kel::InstallQtDocumentOpener();
    return true;
}();
} // namespace
