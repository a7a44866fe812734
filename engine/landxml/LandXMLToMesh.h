#pragma once
// The chosen TIN surfaces of a loaded LandXML document into a mesh file: the
// surfaces triangulated (soil layers from criteria version 1.4 on), the
// document's header carried into the file's LandXML record and coordinate
// system.
#include "engine/landxml/LandXMLData.h"

#include <functional>
#include <string>

namespace kel {
class TLuxFile;
struct TPlotCtl;
} // namespace kel

namespace kel::landxml {

// The header record of a document: project, application, author and
// coordinate system where those elements exist; the area-point flag.
void LandXMLInfoFromHeader(const TLandXMLData& Data, TLandXMLInfo& R);

// Fills Lux from the checked surfaces (after MakeSurfDatas) and, with a
// drawing, draws the meshes into its block 0. False without a TIN surface
// and when the triangulation fails (its text goes to OnError).
bool LandXMLDataToLux(TLandXMLData& Data, TLuxFile& Lux,
                      const std::function<void(const std::string&)>& OnError, TPlotCtl* Plot = nullptr);

// Loads a LandXML file, builds its first Surfaces' surfaces and writes the
// mesh file; messages go to the document's log only. False when nothing
// was written.
bool LandXMLFileToLux(const std::string& XmlFile, const std::string& LuxFile);

} // namespace kel::landxml
