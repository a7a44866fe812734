#pragma once
// The surfaces of a drawing's mesh file as LandXML Surface elements: the
// mesh list (existing ground and other surfaces) and the soil layers, named
// after the drawing when they carry no names of their own.
#include "engine/landxml/LandXMLSave.h"
#include "engine/landxml/LandXMLWriter.h"

#include <functional>
#include <string>

namespace kel {
class TLuxFile;
class TDwaDelaunayList;
class TDwaSurfAttr;
class IXMLNode;
} // namespace kel

namespace kel::landxml {

// The criterion number of the document of a node: GetCriteriaMinorVersion of
// the applicationCriterion of the root's first Project (0 without a root).
int32_t DocumentCriteriaVersion(const pugi::xml_node& Node);

// One mesh into one Surface (a mesh of fewer than 3 vertices is skipped).
bool MeshToLandXMLSurface(pugi::xml_node Surface, const TDwaSurfAttr& Attr, TDwaDelaunay& Mesh,
                          bool AWithAttr, const TDwaProgressCallback& Progress);
// One Surface per mesh of more than 2 vertices; unnamed meshes are named
// AName, or AName-1, AName-2, ... when there are two or more of them.
bool MeshListToLandXML(pugi::xml_node Surfaces, const std::string& AName, const std::string& ADesc,
                       TDwaDelaunayList& AMeshList, bool AWithAttr,
                       const TDwaProgressCallback& Progress = {});
// The meshes of one soil layer: with AWithAttr all of them, else only the
// existing-ground ones; existing ground never carries materials.
bool SoilLayerToLandXML(pugi::xml_node Surfaces, TDwaDelaunayList& AMeshList, bool AWithAttr,
                        const TDwaProgressCallback& Progress = {});
// Fills Surfaces from the mesh file: the mesh list, then every soil layer;
// with AreaPnts, area points from criterion 6 on when the header asks for
// them.
bool LuxToLandXMLSurfaces(TLuxFile& Lux, const std::string& DovFile, pugi::xml_node Surfaces, bool AreaPnts);

} // namespace kel::landxml

// The drawing's mesh file (extension ".lux", CP932 file name) into the
// Surfaces element; false when there is no mesh file with a TIN.
extern "C" bool brelDovToLandXMLSurface(const char* DovFile, kel::IXMLNode* Surfaces);
