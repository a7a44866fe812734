// When the export library is loaded the module starts: it fills the
// DXF record's writer (declaring the record when the engine has not yet);
// it empties it again when the library goes away.
#include "export/dxf/DxfExport.h"

namespace {

struct TStart {
    TStart() { kel::InstallDxfFormatWriter(); }
    ~TStart() { kel::RemoveDxfFormatWriter(); }
};

const TStart gStart;

} // namespace
