// The step units plugged into the rows of the standard build table. A row
// left out here is an entry that builds nothing: its gate and model still
// run, so the models a gate allows exist (empty) after the build.
#include "viewer/scene/RouteBuild.h"

#include "engine/section/Genkyou.h"

#include "viewer/railmodel/AcisSection.h"
#include "viewer/scene/BarrierStep.h"
#include "viewer/scene/GroundStep.h"
#include "viewer/scene/GuardrailStep.h"
#include "viewer/scene/InstalledObjects.h"
#include "viewer/scene/LineObjects.h"
#include "viewer/scene/NoriLineStep.h"
#include "viewer/scene/NoseBlocks.h"
#include "viewer/scene/NoseSurface.h"
#include "viewer/scene/PitchLines.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/RailSteps.h"
#include "viewer/scene/RoadModels.h"
#include "viewer/scene/SignStep.h"
#include "viewer/scene/SlopeStep.h"
#include "viewer/scene/StructureSteps.h"
#include "viewer/scene/SurfaceStep.h"
#include "viewer/scene/WhiteLineStep.h"
#include "viewer/scene3d/FukuInfo.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/slope/Norimen.h"
#include "viewer/slope/SlopeServices.h"

namespace kel {

namespace {

// The build's station list of an area of any scene route.
TStaList* SceneStaList(TRDRouteData& Route, int Area) {
    auto* r = dynamic_cast<TRDRoute*>(&Route);
    return r ? r->GetStaList(Area) : nullptr;
}

TRampBuildContext RampContext(TRouteBuildContext& C) {
    TRampBuildContext ctx;
    ctx.Mst = C.Route.RDMST();
    ctx.StaList = SceneStaList;
    ctx.RomenAreas = &C.Route.RomenAreas;
    ctx.NoseBlkAreas = &C.Route.NoseBlkAreas;
    ctx.PavedOutlines = &C.Route.PavedOutlines;
    return ctx;
}

// The solids of AcisX cut against the ground meshes; the lines go to the
// route's cut outlines.
void CutStructureSolids(TRouteBuildContext& C, const TRDStructModel& Model) {
    TPolylineList tris;
    Model.AcisX().GetTinList(tris);
    C.Driver.GetCrossList(C.Route, tris);
}

const TFukuInfo* AreaFuku(const TRDRoute& Route, int Area) {
    const TFukuBlock* b = Route.CurFukuData();
    return b && Area >= 0 && Area < b->Count() ? &b->GetItems(Area) : nullptr;
}

// The existing ground along the route.
void MakeGenStep(TRouteBuildContext& C) {
    const double limit[2] = {C.Route.GetGenLimit(0), C.Route.GetGenLimit(1)};
    TGenStepSource src;
    src.StaList = [&C](int Area) -> const TStaList* { return C.Route.GetStaList(Area); };
    // With the slope services the toes come from the route's slope heads.
    const TRDRouteServices* sv = C.Route.Services();
    const auto* slopes = dynamic_cast<const TRDSlopeServices*>(sv ? sv->Slopes : nullptr);
    if (const TNorimen* nori = slopes ? slopes->RouteNorimen(C.Route) : nullptr)
        src.ToeCandidate = [nori, &C](int Gen, int LR, TSlopeToe& Toe) {
            const TGenKyou_Data& g = C.Route.Gen()[Gen];
            const int i = nori->Find(g.sta());
            if (i < 0)
                return false;
            TSlopeToeResult r[2];
            FindSlopeToes(g, (*nori)[i], r);
            Toe.Seg = r[LR].Seg;
            Toe.Offset = r[LR].Offset;
            Toe.Height = r[LR].Height;
            Toe.Attr = (*nori)[i].Getdansuu(LR);
            return true;
        };
    MakeGen(C.Route, C.Route.GenModel, limit, C.AreaCount, C.Route.MstGetter(), src);
}

// Slopes from the cross-section earthwork model, else from the slope
// offset lines.
void MakeNoriStep(TRouteBuildContext& C) {
    if (!C.StaList)
        return;
    if (C.Route.NoriMode() == TAONoriMode::onmOdnNr) {
        MakeNoriOdn(C.Route, C.Area, *C.StaList);
        return;
    }
    MakeNoriModel(C.Route, true, C.Area, *C.StaList);
    MakeNoriModel(C.Route, false, C.Area, *C.StaList);
    MakeNoriAreas(C.Route, *C.StaList);
}

// The cross-section pitch marks and their labels in the route list's colours.
void OfkPitchStep(TRouteBuildContext& C) {
    TOfkPitchSource src;
    if (const TRDRouteList* L = C.Route.ParentList()) {
        src.SyuColor = static_cast<std::uint32_t>(L->FOfkPitchSyuColor);
        src.PitchColor = static_cast<std::uint32_t>(L->FOfkPitchColor);
        src.BorderColor = static_cast<std::uint32_t>(L->FParamBorderColor);
        src.TextColor = static_cast<std::uint32_t>(L->FParamTextColor);
    }
    src.StaList = [&C](int Area) -> const TStaList* { return C.Route.GetStaList(Area); };
    unsigned flags = 0;
    if (C.OfkPitchItems & kOfkPitchLines)
        flags |= opLines;
    if (C.OfkPitchItems & kOfkPitchLabels)
        flags |= opTexts;
    MakeOfkPitch(C.Route, C.Route.OfkPitchModel, C.Route.OfkPitchTextModel, C.Route.MstGetter(), src, flags);
}

// One procedure for the road surface and, on railway routes, the
// formation level (its widths the widened formation block of the
// route's track).
void RomenStep(TRouteBuildContext& C) {
    if (!C.Info || !C.StaList)
        return;
    TRomenStepOptions opt;
    opt.Fuku = AreaFuku(C.Route, C.Area);
    if (const TRDRouteList* L = C.Route.ParentList()) {
        opt.RouteIndex = L->IndexOf(&C.Route);
        opt.SlideMup = L->SlideMup();
    }
    opt.Outlines = &C.Route.RomenAreas;
    opt.PavedOutlines = &C.Route.PavedOutlines;
    opt.TunnelOutlines = &C.Route.TunnelRoadAreas;
    MakeRomen(C.Route, *C.Model, *C.Info, *C.StaList, opt);
}

// The lane lines of the road master's line types.
void WhiteLineStep(TRouteBuildContext& C) {
    if (!C.Info || !C.StaList || !C.Info->OfkHei)
        return;
    const TRDMST* mst = C.Route.RDMST();
    // The step's call-backs handed to the line-object walk field for field.
    auto builder = [&C](TKel3DModel& Model, TStaList& StaList, int Area, THeiData* OfkHei,
                        const TWhiteLineCallbacks& P) {
        if (!OfkHei)
            return;
        TWLineMakeParam w;
        w.Count = P.Count;
        w.ElementList = P.ElementList;
        w.ElementInfo = P.ElementInfo;
        w.Painter = P.Painter;
        w.NoseFlag = P.NoseFlag;
        w.NosePainter = P.NosePainter;
        w.NoseExclusion = P.NoseExclusion;
        MakeLineObjects(C.Route, Model, StaList, Area, *OfkHei, w);
    };
    MakeWhiteLine(C.Route, *C.Model, mst ? &const_cast<TRDMST*>(mst)->WLineList() : nullptr, *C.StaList,
                  C.Info->OfkIdx, C.Area, C.Info->OfkHei.get(), builder);
}

} // namespace

void InstallRouteBuildSteps(TRouteBuildTable& T) {
    using I = TRouteBuildStepId;
    T.SetStep(I::MakeGen, MakeGenStep);
    T.SetStep(I::MakeNori, MakeNoriStep);
    T.SetStep(I::MakeRamp, [](TRouteBuildContext& C) { MakeRamp(*C.Model, C.Route, RampContext(C)); });
    T.SetStep(I::MakeNose, [](TRouteBuildContext& C) { MakeNose(*C.Model, C.Route, RampContext(C)); });
    T.SetStep(I::MakeZebra, [](TRouteBuildContext& C) { MakeZebra(*C.Model, C.Route, RampContext(C)); });
    T.SetStep(I::OfkPitch, OfkPitchStep);
    T.SetStep(I::MakeRomen, RomenStep);
    T.SetStep(I::MakeKimen, RomenStep);
    T.SetStep(I::MakeWhiteLine, WhiteLineStep);
    T.SetStep(I::MakeBarrier, [](TRouteBuildContext& C) {
        if (C.StaList && C.Info && C.Info->OfkHei)
            MakeBarrier(C.Route, *C.StaList, C.Area, *C.Info->OfkHei);
    });
    T.SetStep(I::MakeGuard, [](TRouteBuildContext& C) {
        if (C.StaList && C.Info && C.Info->OfkHei)
            MakeGuard(C.Route, *C.StaList, C.Area, *C.Info->OfkHei);
    });
    // Slopes, structures and the railway steps are wired here as their
    // units arrive.
    T.SetStep(I::MakeSecchi, [](TRouteBuildContext& C) {
        if (C.Info && C.Info->OfkHei)
            MakeSecchi(C.Route, *C.Model, C.Area, *C.Info->OfkHei);
    });
    T.SetStep(I::MakeBrd, [](TRouteBuildContext& C) {
        auto* m = dynamic_cast<TKel3DModel_Brd*>(C.Model);
        if (!m || !C.StaList)
            return;
        MakeBrd(*m, C.Route, *C.StaList);
        CutStructureSolids(C, *m);
    });
    T.SetStep(I::MakeTnl, [](TRouteBuildContext& C) {
        auto* m = dynamic_cast<TKel3DModel_Tnl*>(C.Model);
        if (!m || !C.StaList)
            return;
        MakeTnl(*m, C.Route, *C.StaList);
        CutStructureSolids(C, *m);
    });
    T.SetStep(I::MakeCLM, [](TRouteBuildContext& C) {
        if (auto* m = dynamic_cast<TKel3DModel_CLM*>(C.Model); m && C.StaList)
            MakeCLM(*m, C.Route, *C.StaList);
    });
    T.SetStep(I::MakeBox, [](TRouteBuildContext& C) {
        if (auto* m = dynamic_cast<TKel3DModel_Box*>(C.Model); m && C.StaList)
            MakeBox(*m, C.Route, *C.StaList, C.Route.TnlAreaS);
    });
    T.SetStep(I::MakeSign, [](TRouteBuildContext& C) {
        if (C.Info && C.Info->OfkHei)
            MakeSign(*C.Model, C.Route, C.Area, *C.Info->OfkHei);
    });
    T.SetStep(I::MakeRail, [](TRouteBuildContext& C) {
        if (C.Model && C.StaList)
            MakeRail(C.Route, *C.Model, *C.StaList, C.Track1, C.Track2);
    });
    T.SetStep(I::MakeMakuragi, [](TRouteBuildContext& C) {
        if (C.Model && C.Model2 && C.StaList)
            MakeMakuragi(C.Route, *C.Model, *C.Model2, *C.StaList, C.Track1, C.Track2);
    });
    T.SetStep(I::MakeRailData, [](TRouteBuildContext& C) {
        if (C.Model && C.StaList)
            MakeRailData(*C.Model, C.Route, *C.StaList, C.Track1, C.Track2, C.Route.PlotRailData(),
                         C.Route.PlotTrolley());
    });
}

TRouteBuildTable StandardRouteBuildTable() {
    TRouteBuildTable T;
    InstallRouteBuildSteps(T);
    return T;
}

} // namespace kel
