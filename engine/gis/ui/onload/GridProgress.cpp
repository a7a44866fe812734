// The grid drawings report on the shared progress window in a build with
// Qt widgets: installed when the library is loaded.
#include "engine/gis/ui/GridProgressQt.h"

namespace {
const bool gInstalled = [] {
    kel::InstallQtGridProgress();
    return true;
}();
} // namespace
