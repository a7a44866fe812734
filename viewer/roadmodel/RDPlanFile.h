#pragma once
// The slopes of a 3D slope plan shown in a road scene: cut slopes, fill
// slopes and a dummy-ground surface, built from the scene's plan file in
// the plan-3D mode, compiled into one display list, drawn or exported, with
// their settings in the settings file and their models in the 3D scene file.
#include "viewer/roadmodel/NrKdnType.h"
#include "viewer/scene3d/Kel3DModel.h"
#include "viewer/scene3d/RDTypes.h"

#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/PolylineList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TGLPanelBase;
class TRDMST;
struct TRDCrolor;
class TRDPlanFile;

// Colour-rule values of one slope side (0 fill, 1 cut).
struct TPlanSideColors {
    std::int32_t ColorNrKdn = 0;
    std::int32_t ColorWall = 0;
    std::int32_t NrKdnDan = 0;
    double WallFact = 1.0;
};

// The colour index of a slope face. With an earth line, EarthType is its
// faces' earth type from their gradient (0 fill, 1 cut, 2 other) and IsWall
// whether they count as a wall for that side's WallFact.
struct TPlanFaceKind {
    TNrKdnType NrKdnType = nkNone;
    std::int32_t NrKdnNum = 0;
    bool HasEarthLine = false;
    std::int32_t EarthType = 0;
    bool IsWall = false;
};
std::int32_t PlanFaceColor(const TPlanSideColors Sides[2], int mk, const TPlanFaceKind& k);

// What the plan data needs of the scene document and the slope generation.
class IRDPlanOwner {
public:
    virtual ~IRDPlanOwner() = default;
    virtual TACOperation ACOperation() const = 0;
    virtual const TRDMST* RoadMaster() const = 0;
    virtual std::int32_t DovColor() const = 0;
    virtual std::string PlnFileName() const = 0;
    // A slope model (the scene's slope model class); a plain model by default.
    virtual std::unique_ptr<TKel3DModel> NewNoriModel() { return std::make_unique<TKel3DModel>(); }
    virtual void SetDrawEdge(TKel3DModel& /*Model*/, bool /*On*/) {}
    // Builds the cut, fill and dummy-ground models of the plan file into
    // Plan (its model lists, FClipInnerList), models created through
    // Plan.NewModel so they carry the colour table; raises on failure.
    virtual void Make3DNorimen(TRDPlanFile& Plan, const TPolylineList* ARvinPolygon) = 0;
    // The export layer name of kind k from the layer set at Idx ("%d" not yet replaced).
    virtual std::string SxfLayerLineName(std::int32_t /*SetIdx*/, std::int32_t /*Kind*/) {
        return std::string();
    }
    virtual std::int32_t SxfLayerSetCount() const { return 0; }
};

class TRDPlanFile {
public:
    TRDPlanFile(TGLPanelBase* AGLPanel, const TPointX* lpOrgPoint, IRDPlanOwner* aOwner);
    ~TRDPlanFile();
    TRDPlanFile(const TRDPlanFile&) = delete;
    TRDPlanFile& operator=(const TRDPlanFile&) = delete;

    void Clear();
    void ClearModelData() { Clear(); }
    void ClearGLData();

    // Settings-file form: one block of FPlotNori, FColorIdx, FLayerIdx; an
    // empty block keeps the values, a longer one is read in part.
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    // 3D scene-file form: cut, fill, dummy-ground lists; the third is
    // optional. Read fresh; on an error the plan data is empty and the
    // error (EReadError) raised.
    void Road3DSaveToStream(TStream& Stm) const;
    void Road3DLoadFromStream(TStream& Stm);

    void RecreateObj(bool bMakeModel, TDrawType DrawType) {
        RecreateObjPLAN3D(bMakeModel, DrawType, nullptr);
    }
    void RecreateObjPLAN3D(bool bMakeModel, TDrawType DrawType, const TPolylineList* ARvinPolygon);
    void DrawGLObject(TOutputMode OutputMode, TRosenOutputType DxfType, TDovCanvas* aapt, TDrawType DrawType,
                      std::uint64_t DrawItems, double LWFactor);
    void OffsetModelAll(std::int8_t a);
    // Builds the models; a build error is raised as "MakeNorimen: " and its message.
    void MakeNorimen(const TPolylineList* ARvinPolygon);
    void MakeGLObject(TDrawType DrawType);
    void AssignTo(TRDPlanFile& Dest) const;

    // The colour entry of FColorIdx (entry 0 outside the list), the colour
    // table and rule values filled from it.
    const TRDCrolor* ColorEntry() const;
    void FixColors();
    // A slope model with the colour table (attribute mode 8).
    std::unique_ptr<TKel3DModel> NewModel();
    void ApplyColorTable(TKel3DModel& m) const;
    // The export layer name of kind k: the set at FLayerIdx clamped, "%d" → "1".
    std::string ExportLayerName(std::int32_t Kind) const;

    TGLPanelBase* FGLPanel = nullptr;
    const TPointX* FOrgPoint = nullptr;
    IRDPlanOwner* FOwner = nullptr;
    bool FPlotNori = true;
    std::int32_t FColorIdx = 0;
    std::int32_t FLayerIdx = 0;
    std::int32_t FGLList_Nori3D = 0;
    std::vector<std::unique_ptr<TKel3DModel>> FNoriModel_Kiri, FNoriModel_Mori, FDmyGrdModel;
    TPolylineList FClipInnerList;
    bool FViewerMode = false;
    std::array<std::uint32_t, 14> FColorTable{};
    TPlanSideColors FSides[2];

private:
    void DrawList(std::vector<std::unique_ptr<TKel3DModel>>& L, TOutputMode OutputMode,
                  TRosenOutputType DxfType, TDovCanvas* aapt, TDrawType DrawType, double LWFactor,
                  bool Edges);
};

} // namespace kel
