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
