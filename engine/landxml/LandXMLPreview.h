#pragma once
// The import dialog's preview: the chosen surfaces converted into a
// temporary drawing and shown in the model view the edit window registers.
#include "engine/landxml/LandXMLImport.h"

#include <string>

namespace kel::landxml {

// Converts Data (loaded, surfaces chosen) with Choice into a temporary
// drawing, loads it and shows it through the registered model view owned by
// Owner, with XmlFile in the caption. The drawing, its mesh file and its log
// are deleted after the view closes, also when a step fails. False when no
// model view is registered or the conversion or the load fails; messages go
// to OnMessage.
bool ShowLandXMLPreview(TLandXMLData& Data, const TLandXMLImportChoice& Choice, void* Owner,
                        const std::string& XmlFile,
                        const std::function<void(const std::string&)>& OnMessage = {});

} // namespace kel::landxml
