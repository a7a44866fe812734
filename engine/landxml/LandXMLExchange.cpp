// The edit window's LandXML output entry.
#include "engine/editwin/EditExchange.h"
#include "engine/landxml/LandXMLSave.h"

namespace kel::landxml {

void InstallLandXMLExchange() {
    EditExchangeServices().LandXmlOut = [](TLuxFile* surface, const std::string& projectFile,
                                           const std::string& outFile) {
        try {
            return surface && SaveLuxAsLandXML(*surface, projectFile, outFile);
        } catch (const std::exception&) {
            return false;
        }
    };
}

} // namespace kel::landxml

// The LandXML import entries: the conversion dialog's .xml importer and the
// edit window's import of .xml files, both through the settings dialog.
#include "engine/dxfimport/ConvertKinds.h"
#include "engine/landxml/LandXMLImport.h"
#include "engine/landxml/LandXMLText.h"

#include <filesystem>

namespace kel::landxml {

void InstallLandXMLImportEntries() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    SystemDxfInImporters().Xml = [](const TDxfInCallArgs& args, std::string& written) {
        TLandXMLImportArgs a;
        a.XmlFile = args.Input;
        a.DovFile = args.Output;
        a.Silent = false;
        a.HelpContext = kLandXMLImportHelpContext;
        if (!LandXMLInEx(a))
            return false;
        written = a.DovFile;
        return true;
    };
    // Other kinds keep the dialog that was there before.
    auto& entry = EditExchangeServices().ImportDialog;
    entry = [previous = entry](const std::string& ext, const std::string& source,
                               int32_t helpContext) -> std::string {
        if (!SameAscii(ext, ".xml"))
            return previous ? previous(ext, source, helpContext) : std::string();
        TLandXMLImportArgs a;
        a.XmlFile = source;
        a.DovFile = std::filesystem::path(source).replace_extension(".dov").string();
        a.Silent = false;
        a.HelpContext = helpContext;
        return LandXMLInEx(a) ? a.DovFile : std::string();
    };
}

} // namespace kel::landxml
