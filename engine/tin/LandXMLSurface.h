#pragma once
// LandXML surfaces into meshes: the points and faces of every checked
// surface are taken over as they are; faces the half-edge structure refuses
// are logged; soil-layer surfaces become soil layers from version 1.4 on.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/drawing/BrelPoint.h"

namespace kel {

class TLuxFile;
struct TPlotCtl;

struct TLXMLFace {
    bool IsOK = true;
    int32_t GePointIdx[3] = {0, 0, 0};
    int32_t GePointID[3] = {0, 0, 0};
};

struct TLXMLTIN {
    std::vector<TPointX> FPointList;
    std::vector<TLXMLFace> FFaceList;
};

struct TLandXMLSurfaceData {
    std::string FLandXML_Name;
    std::string FLandXML_Desc;
    std::vector<std::string> AlignmentRefs;
    std::string FLandXML_Feature_MaterialUpper;
    std::string FLandXML_Feature_MaterialLower;
    double FLandXML_Feature_bulkingFactorL = 1.0;
    TLXMLTIN FTIN;
};

// The data read from a LandXML file, its checked surfaces only.
struct TLandXMLData {
    std::vector<TLandXMLSurfaceData> Surfaces;
    std::vector<std::string> FLogList;
    bool FCheckNonManifold = false;
    bool FMergeEG = false;
    bool FNotLOopCheck = false;
    // The application-criteria version in use, coded 0x01mmpp.
    uint32_t FVersion = 0x010400;
    int GetSurfaceCheckedCount() const { return static_cast<int>(Surfaces.size()); }
    TLandXMLSurfaceData& GetSurfaceCheckedData(int i) { return Surfaces.at(static_cast<size_t>(i)); }
};

using TErrorMessageProc = std::function<void(const std::string& AMessage)>;

// Appends the surfaces to Lux (its soil list is cleared first) and, when
// PlotCtl is given, their triangles to block 0 of it. False after an error,
// which goes to AOnError (no dialog is shown here).
bool LandXMLTriangulate(TLandXMLData& LandXMLData, TLuxFile& Lux, TPlotCtl* PlotCtl,
                        const TErrorMessageProc& AOnError);

} // namespace kel
