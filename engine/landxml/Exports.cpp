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

// The LandXML import: interactive (file names in the system code page) and
// silent (UTF-16; the surfaces chosen by their alignment reference, every
// message to the log). True when a drawing was written; nothing thrown.
#include "engine/landxml/LandXMLImport.h"
#include "platform/sys/Codec.h"

#include <string>

extern "C" KEL_EXPORT bool brelLandXMLIn(const char* XmlFile, const char* DovFile) {
    try {
        kel::landxml::TLandXMLImportArgs a;
        a.XmlFile = kel::FromAnsi(std::string_view(XmlFile ? XmlFile : ""));
        a.DovFile = kel::FromAnsi(std::string_view(DovFile ? DovFile : ""));
        a.Silent = false;
        return kel::landxml::LandXMLInEx(a);
    } catch (...) {
        return false;
    }
}

extern "C" KEL_EXPORT bool brelLandXMLIn2(const char16_t* XmlFile, const char16_t* DovFile,
                                          const char16_t* SurfAlignRef, bool /*Flag*/) {
    try {
        kel::landxml::TLandXMLImportArgs a;
        a.XmlFile = kel::Utf16ToUtf8(XmlFile ? XmlFile : u"");
        a.DovFile = kel::Utf16ToUtf8(DovFile ? DovFile : u"");
        a.SurfAlignRef = kel::Utf16ToUtf8(SurfAlignRef ? SurfAlignRef : u"");
        a.Silent = true;
        return kel::landxml::LandXMLInEx(a);
    } catch (...) {
        return false;
    }
}
