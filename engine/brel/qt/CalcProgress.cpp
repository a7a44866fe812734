// The progress window of the alignment and section calculations in a build
// with Qt widgets: installed when the library is loaded (a run without a
// widget application still opens none).
#include "engine/dovcalc/ui/CalcProgressQt.h"

namespace {
const bool gInstalled = [] {
    kel::InstallQtCalcProgress();
    return true;
}();
} // namespace
