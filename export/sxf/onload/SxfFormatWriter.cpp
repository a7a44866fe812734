// When the export library is loaded the module starts: it fills the
// SXF record's writer (declaring the record when the engine has not yet);
// it empties it again when the library goes away.
#include "export/sxf/SxfExport.h"

namespace {

struct TStart {
    TStart() { kel::InstallSxfFormatWriter(); }
    ~TStart() { kel::RemoveSxfFormatWriter(); }
};

const TStart gStart;

} // namespace
