// Hit-test bitmaps of a build with the Qt output: the QPainter image device
// is installed when the library is loaded.
#include "platform/gdi/qt/QtDIBSection.h"

namespace {
const bool gInstalled = [] {
    if (!kel::gdi::HasDIBSectionFactory())
        kel::gdi::InstallQtDIBSections();
    return true;
}();
} // namespace
