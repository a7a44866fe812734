// Drawings expand their SXF composite figures when they are loaded:
// installed when the library is loaded.
#include "engine/sxf/expand/SxfExpand.h"

namespace {
const bool gInstalled = [] {
    kel::InstallSFigExpansion();
    return true;
}();
} // namespace
