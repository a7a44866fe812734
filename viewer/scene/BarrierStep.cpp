#include "viewer/scene/BarrierStep.h"

#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RoadModels.h"
#include "viewer/scene/SceneMath.h"

#include "viewer/scene3d/Kel3DModel.h"
#include "viewer/scene3d/RDMST.h"

#include "core/values/StaList.h"
#include "engine/roaddata/SyuGeoHelpers.h"

#include <memory>

namespace kel {

namespace {

void SectionInto(std::vector<TM3DPoint>& p, const TRDBarrier& M, double X, double Y, double H, double Dir,
                 int LR) {
    p.clear();
    const double hp = StepPitch(M.HPitch);
    p.push_back(M3DPoint(X, Y, H));
    const int nWall = PitchCount(M.LHeight, hp, kMaxPitchPoints);
    for (int k = 1; k <= nWall; ++k)
        p.push_back(M3DPoint(X, Y, H + k * hp));
    const double top = H + M.LHeight;
    p.push_back(M3DPoint(X, Y, top));
    if (hp == 0)
        return;
    // The overhang: an arc rising from the wall top in the section plane,
    // bending sideways; a right wall bends the other way.
    const auto arcPoint = [&](double v) {
        double u = 0, w = 0, dir = 0;
        scenemath::ArcPointAt(M.ArcR, v, u, w, dir);
        if (LR == 1)
            w = -w;
        const scenemath::TPlanPt q = scenemath::LocalToPlan(X, Y, Dir, 0, w);
        p.push_back(M3DPoint(q.x, q.y, top + u));
    };
    const int nArc = PitchCount(M.ArcLen, hp, kMaxPitchPoints);
    for (int k = 1; k <= nArc; ++k)
        arcPoint(k * hp);
    arcPoint(M.ArcLen);
}

} // namespace

std::vector<TM3DPoint> BarrierSection(const TRDBarrier& M, double X, double Y, double H, double Dir, int LR) {
    std::vector<TM3DPoint> p;
    SectionInto(p, M, X, Y, H, Dir, LR);
    return p;
}

void MakeBarrier_Once(const TRoadsidePaintSource& Src, TKel3DModel& Model, const TStaList& StaList,
                      const TTeskHEI_BLOCK* Block, double StSta, double EdSta, int LR, const TRDBarrier& M,
                      std::int32_t FaceColor, std::int32_t LineColor) {
    if (!Src.Syu || !Src.Height || !Block)
        return;
    TRoadsideStations L;
    for (double s : PitchStations(StSta, StepPitch(M.VPitch), EdSta, 1, kMaxPitchStations))
        L.AddOnLine(Src, Block, StSta, EdSta, s, 1);
    L.AddOnLine(Src, Block, StSta, EdSta, StSta, 1);
    for (int i = 0; i < StaList.Count(); ++i)
        L.AddOnLine(Src, Block, StSta, EdSta, StaList[i], 0);
    L.AddOnLine(Src, Block, StSta, EdSta, EdSta, 1);
    L.Merge();
    if (L.Count() == 0)
        return;

    const bool lit = Model.GetLighting();
    std::vector<TPolyHandle> along;
    std::vector<TM3DPoint> prev, cur;
    for (int i = 0; i < L.Count(); ++i) {
        const TRoadsideStation& e = L[i];
        TTeskXYD xyd;
        if (SyuXYDWithOffset(nullptr, Src.Syu, Block, e.Sta, xyd) != 0)
            continue;
        const double h = Src.Height(e.Sta, e.Offset);
        SectionInto(cur, M, xyd.xx, xyd.yy, h, xyd.sc, LR);
        if (along.empty())
            for (std::size_t k = 0; k < cur.size(); ++k)
                along.push_back(Model.AddPolyline(LineColor, 0, 1));
        if (!prev.empty())
            for (std::size_t k = 0; k + 1 < cur.size(); ++k)
                AddRoadsideQuad(Model, lit, {prev[k], prev[k + 1], cur[k + 1], cur[k]}, FaceColor);
        for (std::size_t k = 0; k < cur.size(); ++k)
            Model.AddPolyPoint(along[k], cur[k]);
        if (e.Attr & 1) {
            const TPolyHandle across = Model.AddPolyline(LineColor, 0, 1);
            for (const TM3DPoint& p : cur)
                Model.AddPolyPoint(across, p);
        }
        prev.swap(cur);
    }
}

void MakeBarrier_Ranges(const TRoadsidePaintSource& Src, TKel3DModel& Model, const TStaList& StaList,
                        const TTeskHEI_BLOCK* Block, int FkIdx, int Lnn, const TStaRange& Ranges,
                        const TBarrierInfoRec& Row, const TMstBarrierList* Master, bool Reversed) {
    if (Row.bErase || !Master || Row.BStyle < 0 || Row.BStyle >= Master->Count() || !Block)
        return;
    const TRDBarrier& M = *Master->GetItem(Row.BStyle);
    PaintRoadsideRanges(*Block, Row.Dist, FkIdx, Lnn, Reversed, Ranges,
                        [&](const TTeskHEI_BLOCK* Shifted, double SSta, double ESta, int LR) {
                            const std::int32_t face = Model.AddTColor(static_cast<std::uint32_t>(M.Color));
                            const std::int32_t line = Model.AddTColor(0);
                            MakeBarrier_Once(Src, Model, StaList, Shifted, SSta, ESta, LR, M, face, line);
                        });
}

void MakeBarrier(TRDRoute& Route, TStaList& StaList, int AreaIdx, THeiData& OfkHei,
                 const TLineNoseSource& Noses) {
    Route.BarrierModel.push_back(std::make_unique<TKel3DModel_Barrier>(Route.MstGetter()));
    TRDMST* mst = RoadsideMaster(Route);
    MakeRoadsideLines(Route, *Route.BarrierModel.back(), StaList, AreaIdx, OfkHei, Route.BarrierData(),
                      mst ? &mst->BarrierList() : nullptr, &TBarrierInfoRec::BStyle, &TRampInfoRec::KabeFlg,
                      MakeBarrier_Ranges, Noses);
}

} // namespace kel
