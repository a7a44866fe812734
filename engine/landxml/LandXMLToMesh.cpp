/*
 * Copies the chosen TIN surfaces of a loaded LandXML tree into the structures the triangulation
 * works on, and fills a mesh file object with the result. LandXMLFileToLux runs the whole path:
 * load, MakeSurfDatas, LandXMLDataToLux, save. LandXMLDataToLux expects the surfaces to be built
 * already, copies them, puts the header into Lux and only then triangulates. Log lines of the
 * triangulation end up in the source document's log, whether it succeeds or not.
 */
#include "engine/landxml/LandXMLToMesh.h"

#include "engine/gis/LuxChunks.h"
#include "engine/landxml/LandXMLFeatures.h"
#include "engine/landxml/LandXMLText.h"
#include "engine/tin/LandXMLSurface.h"
#include "engine/tin/LuxFile.h"

namespace kel::landxml {

// An element that is absent leaves its fields of R as the caller had them; one that is present
// overwrites them, except that an empty project name keeps the old projectName.
void LandXMLInfoFromHeader(const TLandXMLData& Data, TLandXMLInfo& R) {
    const pugi::xml_node root = Data.Root();
    if (pugi::xml_node project = FirstChildNamed(root, "Project")) {
        if (const std::string name = AttrText(project, "name"); !name.empty())
            R.projectName = name;
        R.projectPhase = PropertyValue(project, "", "projectPhase");
        R.applicationCriterion = PropertyValue(project, "", "applicationCriterion");
        R.stratumMaindata = PropertyValue(project, "", "stratumMainData");
    }
    if (pugi::xml_node app = FirstChildNamed(root, "Application")) {
        R.OriginalApplication =
            AttrText(app, "name") + " / " + AttrText(app, "version") + " / " + AttrText(app, "manufacturer");
        if (pugi::xml_node author = FirstChildNamed(app, "Author")) {
            R.createdBy = AttrText(author, "createdBy");
            R.company = AttrText(author, "company");
        }
    }
    if (pugi::xml_node cs = FirstChildNamed(root, "CoordinateSystem")) {
        R.horizontalDatum = AttrText(cs, "horizontalDatum");
        R.horizontalCoordinateSystemName = AttrText(cs, "horizontalCoordinateSystemName");
        R.verticalDatum = AttrText(cs, "verticalDatum");
        R.differTP = PropertyValue(cs, "", "differTP");
        int32_t code = 0;
        // An epsgCode that is not wholly an integer counts as 0: "6677" gives 6677, "EPSG:6677"
        // gives 0.
        R.EpsgCodeNo = ParseInt32(AttrText(cs, "epsgCode"), code) ? code : 0;
    }
    R.bAreaPnts = Data.HasAreaPnts();
}

bool LandXMLDataToLux(TLandXMLData& Data, TLuxFile& Lux,
                      const std::function<void(const std::string&)>& OnError, TPlotCtl* Plot) {
    if (!Data.IsTIN())
        return false;
    InstallLandXMLLuxChunks();
    // Two types share the name TLandXMLData: Data is the one of kel::landxml, tin the one of kel
    // that LandXMLTriangulate takes.
    kel::TLandXMLData tin;
    tin.FCheckNonManifold = Data.CheckNonManifold;
    tin.FMergeEG = Data.MergeEG;
    tin.FNotLOopCheck = Data.NoCheckLoop;
    tin.FVersion = static_cast<uint32_t>(JLXMLVersion());
    for (int i = 0; i < Data.Count(); ++i) {
        const TLandXMLSurfaceData& s = Data.GetSurfaceData(i);
        // Skipped surfaces leave no gap: with the second of three unchecked, the third becomes
        // tin.Surfaces[1].
        if (!s.Checked || !s.IsTIN())
            continue;
        kel::TLandXMLSurfaceData d;
        d.FLandXML_Name = s.LandXML_Name;
        d.FLandXML_Desc = s.LandXML_Desc;
        d.AlignmentRefs = s.LandXML_Feature_AlignmentRefs;
        d.FLandXML_Feature_MaterialUpper = s.LandXML_Feature_MaterialUpper;
        d.FLandXML_Feature_MaterialLower = s.LandXML_Feature_MaterialLower;
        d.FLandXML_Feature_bulkingFactorL = s.LandXML_Feature_bulkingFactorL;
        d.FTIN.FPointList.reserve(s.TIN.PointList.FList.size());
        for (const auto& p : s.TIN.PointList.FList)
            d.FTIN.FPointList.push_back(p.xyz);
        d.FTIN.FFaceList.reserve(s.TIN.FaceList.size());
        for (const auto& f : s.TIN.FaceList) {
            kel::TLXMLFace g;
            g.IsOK = f.FDATA.IsOK;
            for (int k = 0; k < 3; ++k) {
                g.GePointIdx[k] = f.FDATA.PointIdx[k];
                g.GePointID[k] = f.FDATA.PointID[k];
            }
            d.FTIN.FFaceList.push_back(g);
        }
        tin.Surfaces.push_back(std::move(d));
    }
    // Both records are set before LandXMLTriangulate receives Lux, and the axis mode comes from
    // the datum texts that the header copy has just stored.
    if (TLandXMLInfo* info = LuxLandXMLInfo(Lux))
        LandXMLInfoFromHeader(Data, *info);
    if (TLuCSInfo* cs = LuxCsInfo(Lux))
        if (const TLandXMLInfo* info = LuxLandXMLInfo(Lux))
            cs->SetXMLAxisMode(info->horizontalDatum, info->horizontalCoordinateSystemName);
    // An empty OnError is replaced by a function that does nothing, as calling an empty
    // std::function throws.
    const bool ok =
        LandXMLTriangulate(tin, Lux, Plot, OnError ? OnError : TErrorMessageProc([](const std::string&) {}));
    for (auto& line : tin.FLogList)
        Data.LogList().push_back(line);
    return ok;
}

bool LandXMLFileToLux(const std::string& XmlFile, const std::string& LuxFile) {
    try {
        TLandXMLData data;
        if (!data.LoadFromFile(XmlFile) || !data.MakeSurfDatas())
            return false;
        TLuxFile lux;
        if (!LandXMLDataToLux(data, lux, [&](const std::string& m) { data.LogList().push_back(m); }))
            return false;
        // Reached only after a successful triangulation, so a failure before this point leaves
        // LuxFile untouched.
        lux.SaveToFile(LuxFile);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace kel::landxml
