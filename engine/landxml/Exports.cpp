// The exports of the LandXML module: the highest criteria version offered
// for output.
#include "engine/landxml/LandXMLInfo.h"
#include "platform/sys/KelExport.h"

extern "C" KEL_EXPORT int32_t brelGetJLXMLVersion() {
    return kel::JLXMLVersion();
}

extern "C" KEL_EXPORT void brelSetJLXMLVersion(int32_t Value) {
    kel::SetJLXMLVersion(Value);
}
