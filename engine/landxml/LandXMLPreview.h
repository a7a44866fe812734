#pragma once
// The import dialog's preview: the chosen surfaces converted into a
// temporary drawing and shown in the model view the edit window registers
// (or, without one, the model viewer's export of a loaded module).
#include "engine/landxml/LandXMLImport.h"

#include <string>

namespace kel::landxml {

// Converts Data (loaded, surfaces chosen) with Choice into a temporary
// drawing, loads it and shows it through the registered model view owned by
// Owner, with XmlFile in the caption. The drawing, its mesh file and its log
// are deleted after the view closes, also when a step fails. False when
// there is no model view or the conversion, the load or the view fails;
// messages go to OnMessage.
bool ShowLandXMLPreview(TLandXMLData& Data, const TLandXMLImportChoice& Choice, void* Owner,
                        const std::string& XmlFile,
                        const std::function<void(const std::string&)>& OnMessage = {});

} // namespace kel::landxml
