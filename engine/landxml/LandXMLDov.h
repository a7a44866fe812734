#pragma once
// A loaded LandXML document (surfaces chosen and built) into a drawing file:
// the system layers, one A0 view scaled to the data, the source lines, the
// TIN definition points and the parcels; for TIN data the mesh file beside
// the drawing, the meshes drawn into it and, when asked, the import log.
// Everything is built in memory first: a failed conversion writes nothing.
#include "engine/landxml/LandXMLData.h"

#include <functional>
#include <string>

namespace kel::landxml {

struct TLandXMLToDovOptions {
    bool AdjustByLayer = true;
    double IndexInterval = 5.0;
    bool NoSourceLines = false;
    bool NoDefinitionPoints = false;
    bool CheckNonManifold = false;
    bool PlotOuter = false;
    bool NoCheckLoop = false;
    bool MergeEG = false;
};

inline constexpr const char* kLandXMLDovTitle = "LandXMLインポート";

// The log written beside a drawing: a.dov gives a.Xml.Import.Log.
std::string LandXMLImportLogName(const std::string& DovFile);

// DovFile is a UTF-8 path. True when the drawing (and, for TIN data, the
// mesh file) was written; on false nothing was written or replaced. Error
// texts (the triangulation's, file errors) go to OnError and the log.
bool LandXMLDataToDovFile(TLandXMLData& Data, const std::string& DovFile, const TLandXMLToDovOptions& Options,
                          const std::function<void(const std::string&)>& OnError = {});

} // namespace kel::landxml
