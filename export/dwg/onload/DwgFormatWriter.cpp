// When the export library is loaded the module starts: it fills the
// DWG record's writer (declaring the record when the engine has not yet);
// it empties it again when the library goes away.
#include "export/dwg/DwgExport.h"

namespace {

struct TStart {
    TStart() { kel::InstallDwgFormatWriter(); }
    ~TStart() { kel::RemoveDwgFormatWriter(); }
};

const TStart gStart;

} // namespace
