#pragma once
// What a road scene holds besides its routes: the drawings placed in it, the
// drawings linked from the plan with their outer polygons, and the plan data
// with its slope models. The scene document owns one and answers, through
// it, what those lists ask of their owner (display switches, colours, the
// master, the built areas the drawings are cut around).
#include "viewer/scene/DrawingDataModel.h"

#include "viewer/roadmodel/RDDOVList.h"
#include "viewer/roadmodel/RDPlanFile.h"
#include "viewer/roadmodel/RDRasterTextures.h"

#include "engine/drawing/PolylineList.h"

#include <functional>
#include <memory>

namespace kel {

class TTeskAPE;
class TStream;

class TSceneDrawings : public IRDDovOwner, public IRDPlanOwner {
public:
    TSceneDrawings(TTeskAPE& ADoc, TGLPanelBase* AGLPanel, const TPointX* lpOrgPoint);
    ~TSceneDrawings() override;
    TSceneDrawings(const TSceneDrawings&) = delete;
    TSceneDrawings& operator=(const TSceneDrawings&) = delete;

    TRDDOVList& RDDovList() noexcept { return *FRDDovList; }
    TRDDOVList& PlnLinkList() noexcept { return *FPlnLinkList; }
    TPolylineList& PlnLinkOuter() noexcept { return FPlnLinkOuter; }
    TRDPlanFile& RDPlanFile() noexcept { return *FRDPlanFile; }
    // True when the drawing list holds at least one item.
    bool HasDov() const noexcept { return FRDDovList->Count() > 0; }

    // The builders, mesh loader and drawing loader of both drawing lists.
    TSceneDovServices& DovServices() noexcept { return FDovServices; }

    void OffsetModelAll(std::int8_t AValue);
    void SetDrawArea();
    // Builds (bMakeModel, outside viewer mode) and lists the placed
    // drawings, cut around the routes' areas, then the plan-linked
    // drawings; mesh files that cannot be read are in DovServices'
    // failures afterwards.
    void RecreateObj(bool bMakeModel, TDrawType DrawType);
    // The plan data's slopes (with PlotNori), the placed drawings with their
    // transformed surfaces, then the plan-linked drawings.
    void DrawGLObject(TOutputMode OutputMode, TRosenOutputType DxfType, TDovCanvas* aapt, TDrawType DrawType,
                      bool PlotNori);

    // Blocks 4 to 6 of the scene file: plan-linked drawings, placed
    // drawings, plan data. An empty block reads as an empty list (older
    // files of this program wrote them so).
    void Road3DSavePlnLink(TStream& S) const { FPlnLinkList->Road3DSaveToStream(S); }
    void Road3DSaveDov(TStream& S) const { FRDDovList->Road3DSaveToStream(S); }
    void Road3DSavePlan(TStream& S) const { FRDPlanFile->Road3DSaveToStream(S); }
    void Road3DLoadPlnLink(TStream& S);
    void Road3DLoadDov(TStream& S);
    void Road3DLoadPlan(TStream& S);

    // The route areas the drawings are cut around; unset: the slope,
    // road-surface, tunnel and nose-block areas of every route, in route
    // order.
    std::function<void(TPolylineList&)> RouteInnerPolygons;
    // Slope-model builder of the plan data; without one the plan data
    // keeps the models it was read with.
    std::function<void(TRDPlanFile&, const TPolylineList*)> BuildPlanSlopes;

    // ---- IRDDovOwner
    bool PointSize() const override;
    bool PlotSurface() const override;
    bool PlotPoint() const override;
    bool PlotShape() const override;
    bool PlotContour() const override;
    std::int32_t DovColor() const override;
    TACOperation ACOperation() const override;
    TDataFileCtl* GetProjectFileDataCtl(const std::string& FileName) override;
    // Route areas, the plan data's inner polygons, the plan-linked
    // drawings' outer polygons and ARvinPolygon (when given), as copies;
    // polygons of two points or fewer are left out.
    void MakeInnerListPolygon(TPolylineList& C, const TPolylineList* Outline) override;
    void MakeInterArea(TPolylineList& I) override;
    void MakeNoriEdgeList(TPolylineList& E, const TPolylineList& W) override;
    void AddRouteNoriEdges3(TPolylineList& E) override;
    void AddBareRoadEdges(TPolylineList& E, const TPolylineList& Cut) override;

    // ---- IRDPlanOwner
    const TRDMST* RoadMaster() const override;
    std::string PlnFileName() const override;
    void Make3DNorimen(TRDPlanFile& Plan, const TPolylineList* ARvinPolygon) override;
    // From the road master's SXF layer sets; empty outside them.
    std::string SxfLayerLineName(std::int32_t SetIdx, std::int32_t Kind) override;
    std::int32_t SxfLayerSetCount() const override;

private:
    TTeskAPE& FDoc;
    TSceneDovServices FDovServices;
    // The aerial photos of the placed drawings, draped over their surfaces.
    TRDRasterTextures FRasterTextures;
    std::unique_ptr<TRDDOVList> FRDDovList;
    std::unique_ptr<TRDDOVList> FPlnLinkList;
    TPolylineList FPlnLinkOuter;
    std::unique_ptr<TRDPlanFile> FRDPlanFile;
};

} // namespace kel
