#pragma once
// One route of a road scene: its route data, the 3D models of every object
// kind built for it (or read from a scene file), the OpenGL display lists
// made from them, its block of the scene file and the shift of all its
// models to and from the scene origin.
#include "viewer/scene/AreaStaLists.h"
#include "viewer/scene/RDCacheData.h"
#include "viewer/scene/RoadModels.h"

#include "engine/drawing/PolylineList.h"

#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/scene3d/RDTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TGLPanelBase;
class TRDRouteList;
class TRDIMGList;
class TStream;

// Display lists of a route, in the order of its identifiers.
enum TGLListKind : int {
    glROAD,
    glWLINE,
    glNORI,
    glNORI_EDGE,
    glGEN,
    glGUARD,
    glGUARD_EDGE,
    glBARRIER,
    glBARRIER_EDGE,
    glSECCHI,
    glSIGN,
    glSIGN_EDGE,
    glBRD,
    glTNL,
    glBRD_EDGE,
    glTNL_EDGE,
    glBOX,
    glBOX_EDGE,
    glCLM,
    glCLM_EDGE,
    glRAILDATA,
    glRAILDATA_EDGE,
    glRAMP,
    glZEBRA,
    glNOSE,
    glOFKPITCH,
    glOFKPITCHTEXT,
    glKIMEN,
    glRAIL,
    glListKindCount
};

// The model class whose lighting a display list is drawn with.
TRDModelKind ModelKindOfList(TGLListKind k);

template <class M> using TModelAry = std::vector<std::unique_ptr<M>>;
using TNoriModelPair = std::array<std::unique_ptr<TKel3DModel_Nori>, 2>;
using TNoriModelAry = std::vector<TNoriModelPair>;

class TRDRoute : public TRDRouteData {
public:
    TRDRoute(TRDRouteList* AParentList, TGLPanelBase* AGLPanel, const std::string& APlnName);
    ~TRDRoute() override;

    TACOperation GetACOperation() const override;
    void Clear() override;
    int IndexOfParentList(const TDataFileCtl* ADataFileCtl) const;
    int IndexOfParentList(const TRDRoute* ARoute) const;
    // Null for an index outside the owning list.
    TRDRoute* ItemsOfParentList(int nIdx) const;
    // The route data's questions to its list, answered by the owning list
    // (-1 and null for a route in no list).
    std::int32_t ParentIndexOfDataFile(const TDataFileCtl* Ctl) const override {
        return IndexOfParentList(Ctl);
    }
    std::int32_t ParentIndexOfRoute(const TRDRouteData* Route) const override;
    TRDRouteData* ParentItem(std::int32_t Index) const override { return ItemsOfParentList(Index); }

    // Frees the display lists (when a panel is set) and every model.
    void ClearModelData();
    // Moves every model by Sign times the origin (X north and Y east of the
    // origin go to the models' y and x).
    void OffsetObjectModel(std::int8_t Sign);
    void OffsetObjectModel_OfkPitch(std::int8_t Sign);
    void OffsetObjectModel_OfkPitchText(std::int8_t Sign);
    void OffsetPoints(TKel3DModel* Model, std::int8_t Sign) const;
    static bool IsModelData(const TKel3DModel* aModel) { return aModel != nullptr; }
    // Calls F on every model the route owns (nulls skipped).
    template <class F> void ForEachModel(F&& f) const;

    // ---- scene file block
    void Road3DSaveToStream(TStream& Stm) const;
    // Reads one route block into fresh models; taken over only when the
    // whole block was read (EReadError otherwise, the route unchanged).
    void Road3DLoadFromStream(TStream& Stm);

    // ---- display lists and drawing
    // Draws the chosen kinds into the current OpenGL context, or with omDXF
    // into Dov as polylines or triangles by DxfType.
    void DrawGLObject(TOutputMode OutputMode, TRosenOutputType DxfType, TDrawType DrawType,
                      TDrawItems DrawItems, double LWFactor, TDovCanvas* Dov = nullptr);
    // The drawing-output layer of a layer kind: its name in the road
    // master's SXF layer set at LayerIdx (or the fixed name given), "%d" in
    // any case replaced by the route's number (position + 1); empty without
    // a master set. Its colour number from the route's colour set.
    std::string OutputLayerName(std::int32_t Kind, const char* Fixed = nullptr) const;
    std::int32_t OutputLayerColor(std::int32_t Kind) const;
    // One display list per kind whose switch is on; nothing without a panel.
    // Line widths are multiplied by LWFactor (pictures at a set resolution).
    void MakeGLObject(TDrawType DrawType, double LWFactor = 1.0);
    void FreeGLLists();
    std::int32_t GLList(TGLListKind k) const { return FGLList[static_cast<std::size_t>(k)]; }
    // The list identifiers of one context: taken (the route then holds none)
    // while lists are made in another context, and put back afterwards.
    using TGLListSet = std::array<std::int32_t, glListKindCount>;
    TGLListSet TakeGLLists() noexcept {
        const TGLListSet s = FGLList;
        FGLList.fill(0);
        return s;
    }
    void PutGLLists(const TGLListSet& s) noexcept { FGLList = s; }
    // The identifier published under "GLList_" + name ("ROAD", "WLINE", ...); 0 when unknown.
    std::int32_t GLListByName(const std::string& PropName) const;
    static const char* GLListName(TGLListKind k);

    // ---- links
    TRDRouteList* ParentList() const noexcept { return FParentList; }
    void SetParentList(TRDRouteList* p) noexcept { FParentList = p; }
    TGLPanelBase* GLPanel() const noexcept { return FGLPanel; }
    void SetGLPanel(TGLPanelBase* p) noexcept { FGLPanel = p; }
    TRDMST* RDMST() const noexcept { return FRDMST; }
    void SetRDMST(TRDMST* p) noexcept { FRDMST = p; }
    TRDIMGList* RDIMG() const noexcept { return FRDIMG; }
    void SetRDIMG(TRDIMGList* p) noexcept { FRDIMG = p; }
    bool ViewerMode() const noexcept { return FViewerMode; }
    void SetViewerMode(bool v) noexcept { FViewerMode = v; }
    // The master getter handed to the models: the owning list's master.
    TRDGetMstProc MstGetter() const;

    // ---- building (between the route list's BeginMakeModel and EndMakeModel)
    // Rebuilds every model through the standard build table.
    void MakeObjectModel(bool ARoadMode);
    void MakeObjectModel_OfkPitch();
    void MakeObjectModel_OfkPitchText();
    // One empty station list per area of the current cross-section block.
    void AllocStaList();
    void FreeStaList() { FStaLists.Free(); }
    // The station list of an area, made on first use; null outside the
    // areas (or before AllocStaList).
    TStaList* GetStaList(int nAreaIdx);
    const THeiData* GetOfkHei(int nAreaIdx) const { return FStaLists.OfkHei(nAreaIdx); }
    int StaListCount() const noexcept { return FStaLists.Count(); }
    // The route cache of this route's data file in the list's cache list
    // (added on first use); null without a cache list or a data file.
    TTeskRDCacheData* GetCacheData() const override;
    // Outlines the build makes and later steps read: cut outlines of bridges
    // and tunnels, road-surface and slope areas, slope edge lines.
    TPolylineList TnlAreaS;
    TPolylineList RomenAreas;
    // The paved outlines alone, as the surface step made them (RomenAreas
    // also holds the plain-slope mode's edge lines), and the road's outlines
    // through tunnels, where the ground is not cut.
    TPolylineList PavedOutlines;
    TPolylineList TunnelRoadAreas;
    TPolylineList NoriAreas;
    TPolylineList NoseBlkAreas;
    TPolylineList NoriEdge3;
    TMakePolyline NoriEdge3x;
    // Narrow bands along the slope toes inside the earthwork model's slope
    // intersection zones, where the slopes of two routes meet.
    TPolylineList NoriInterLine;

    // ---- models (owned; any entry may be null)
    TModelAry<TKel3DModel_Romen> RomenModel;
    TModelAry<TKel3DModel_WhiteLine> WLineModel;
    TNoriModelAry NoriModel_Kiri;
    TNoriModelAry NoriModel_Mori;
    std::array<std::unique_ptr<TKel3DModel_Gen>, 2> GenModel;
    TModelAry<TKel3DModel_Barrier> BarrierModel;
    TModelAry<TKel3DModel_Guard> GuardModel;
    std::unique_ptr<TKel3DModel> SecchiModel;
    TModelAry<TKel3DModel_Brd> BrdModel;
    TModelAry<TKel3DModel_Tnl> TnlModel;
    TModelAry<TKel3DModel_Box> BoxModel;
    TModelAry<TKel3DModel_CLM> CLMModel;
    std::unique_ptr<TKel3DModel_RailData> RailDataModel;
    std::unique_ptr<TKel3DModel> SignModel;
    std::unique_ptr<TKel3DModel> RampModel, ZebraModel, NoseModel;
    TModelAry<TKel3DModel_Romen> KimenModel;
    std::unique_ptr<TKel3DModel_Romen> RailModel, MakuragiModel, ConcreteModel;
    std::unique_ptr<TKel3DModel_OfkPitch> OfkPitchModel;
    std::unique_ptr<TKel3DModel_OfkPitch_Param> OfkPitchTextModel;

private:
    void DrawModel(TKel3DModel* m, TOutputMode OutputMode, TDrawType DrawType, double LWFactor,
                   TDovCanvas* Dov = nullptr, TRosenOutputType DxfType = TRosenOutputType::rtTriangle);
    TRDRouteList* FParentList = nullptr;
    TGLPanelBase* FGLPanel = nullptr;
    TRDMST* FRDMST = nullptr;
    TRDIMGList* FRDIMG = nullptr;
    std::array<std::int32_t, glListKindCount> FGLList{};
    bool FViewerMode = false;
    TRDAreaStaLists FStaLists;
};

template <class F> void TRDRoute::ForEachModel(F&& f) const {
    auto one = [&](TKel3DModel* m) {
        if (m)
            f(*m);
    };
    for (auto& m : RomenModel)
        one(m.get());
    for (auto& m : WLineModel)
        one(m.get());
    for (auto& m : BrdModel)
        one(m.get());
    for (auto& m : TnlModel)
        one(m.get());
    for (auto& m : CLMModel)
        one(m.get());
    for (auto& p : NoriModel_Kiri)
        for (auto& m : p)
            one(m.get());
    for (auto& p : NoriModel_Mori)
        for (auto& m : p)
            one(m.get());
    for (auto& m : GenModel)
        one(m.get());
    for (auto& m : BarrierModel)
        one(m.get());
    for (auto& m : GuardModel)
        one(m.get());
    for (auto& m : KimenModel)
        one(m.get());
    for (auto& m : BoxModel)
        one(m.get());
    for (TKel3DModel* m :
         {SecchiModel.get(), static_cast<TKel3DModel*>(RailDataModel.get()), SignModel.get(), RampModel.get(),
          ZebraModel.get(), NoseModel.get(), static_cast<TKel3DModel*>(OfkPitchModel.get()),
          static_cast<TKel3DModel*>(OfkPitchTextModel.get()), static_cast<TKel3DModel*>(RailModel.get()),
          static_cast<TKel3DModel*>(MakuragiModel.get()), static_cast<TKel3DModel*>(ConcreteModel.get())})
        one(m);
}

} // namespace kel
