#include "viewer/scene/WhiteLineStep.h"

#include "viewer/scene/PlotRanges.h"
#include "viewer/scene/RouteSources.h"

#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/routecache/TeskNOSE.h"
#include "viewer/scene3d/Kel3DModel.h"

#include "core/base/ScopedSetter.h"
#include "core/values/StaList.h"
#include "engine/roaddata/HeiData.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kel {

int WhiteLineKind(std::int32_t LStyle, int MasterCount) {
    int k = LStyle > 0 ? LStyle - 1 : LStyle;
    if (k >= MasterCount)
        k = -4;
    return k;
}

TBuiltInLine BuiltInWhiteLine(int Kind, std::int32_t LPos, std::int32_t MstLR, bool Reversed) {
    TBuiltInLine r;
    switch (LPos) {
    case 0:
        r.Left = 0, r.Right = 0.15;
        break;
    case 1:
        r.Left = 0.075, r.Right = 0.075;
        break;
    case 2:
        r.Left = 0.15, r.Right = 0;
        break;
    default:
        break;
    }
    if (MstLR)
        std::swap(r.Left, r.Right);
    if (Reversed)
        std::swap(r.Left, r.Right);
    r.Type = (Kind == -3 || Kind == -1) ? ltDash : ltSolid;
    r.Color = (Kind == -2 || Kind == -1) ? 1 : 0;
    return r;
}

std::array<TStrandPlan, 3> WhiteLineStrands(const TWLineInfo& Entry, std::int32_t LPos, std::int32_t MstLR,
                                            bool Reversed) {
    // LData: the first, the second and the middle strand.
    TOneWLine first = MstLR == 0 ? Entry.LData[1] : Entry.LData[0];
    const TOneWLine middle = Entry.LData[2];
    TOneWLine last = MstLR == 0 ? Entry.LData[0] : Entry.LData[1];
    if (MstLR != 0 && (LPos == 0 || LPos == 2))
        LPos = 2 - LPos;
    if (Reversed)
        std::swap(first, last);
    const double W1 = first.Weight, W2 = middle.Weight, W3 = last.Weight;
    double s = W1 + W2 + W3;
    if (!Reversed) {
        if (LPos == 0)
            s = 0;
        else if (LPos == 1)
            s = W1 + W2 / 2;
    } else {
        if (LPos == 1)
            s = W1 + W2 / 2;
        else if (LPos == 2)
            s = 0;
    }
    return {TStrandPlan{W1 / 2 - s, first}, TStrandPlan{W1 + W2 / 2 - s, middle},
            TStrandPlan{W1 + W2 + W3 / 2 - s, last}};
}

void MakeWhiteLine_Ranges(const TWLinePaintSource& Route, TKel3DModel& Model, const TStaList& StaList,
                          const TTeskHEI_BLOCK* ABlock, int /*LineIdx*/, int /*Lnn*/, const TStaRange& Ranges,
                          const TFukuInfoRec* Rec, bool Reversed) {
    if (!ABlock || !Rec || Rec->LStyle == 0)
        return;
    // The strand builder only reads the block.
    TTeskHEI_BLOCK* Block = const_cast<TTeskHEI_BLOCK*>(ABlock);
    const int masterCount = Route.Master ? Route.Master->Count() : 0;
    const int k = WhiteLineKind(Rec->LStyle, masterCount);
    for (int r = 0; r < Ranges.Count(); ++r) {
        const double st = std::max(Ranges[r].ssta(), Route.PlotSSta);
        const double ed = std::min(Ranges[r].esta(), Route.PlotESta);
        if (std::fabs(st - ed) < 1e-8)
            break;
        if (st > ed)
            continue; // the range lies outside the build range
        if (k < 0) {
            const TBuiltInLine b = BuiltInWhiteLine(k, Rec->LPos, Rec->MstLR, Reversed);
            MakeWhiteLine_Once(Route.Syu, Model, StaList, Route.Heights, Block, st, ed, b.Left, b.Right,
                               b.Type, 3.0, 2.0, b.Color, Reversed);
            continue;
        }
        const auto strands = WhiteLineStrands(*Route.Master->GetItem(k), Rec->LPos, Rec->MstLR, Reversed);
        THeiData shifted;
        const double centres[3] = {strands[0].Centre, strands[1].Centre, strands[2].Centre};
        OffsetHei(shifted, *Block, centres);
        for (int i = 0; i < 3; ++i) {
            const TOneWLine& L = strands[static_cast<std::size_t>(i)].Line;
            if (L.LStyle == wsNone)
                continue;
            const TLineType type = L.LStyle == wsSolid ? ltSolid : ltDash;
            const std::int32_t color = Model.AddTColor(static_cast<std::uint32_t>(L.Color));
            MakeWhiteLine_Once(Route.Syu, Model, StaList, Route.Heights, shifted.GetBlocks(i), st, ed,
                               L.Weight / 2, L.Weight / 2, type, L.Len1, L.Len2, color, Reversed);
        }
    }
}

std::vector<int> WhiteLineElements(const TFukuInfo* Area, int HeiIdx) {
    std::vector<int> r;
    if (!Area)
        return r;
    for (int p = 1; p < Area->Count(); ++p)
        if (Area->GetItem(p)->fkIdx == HeiIdx)
            r.push_back(p - 1);
    return r;
}

void WhiteLineStations(const TRDRouteData& Route, const TStaList& Area, TStaList& Out) {
    Out.Assign(Area);
    const auto addOnce = [&](double s) {
        if (Out.IndexOf(s) < 0)
            Out.Add(s, 0, TStaKinds(0x1));
    };
    for (int se = 0; se < 2; ++se)
        if (Route.GetValidNose(se) && Route.GetCNoseData(se).OkFlg)
            addOnce(Route.GetCNoseData(se).ZebraExtendStaR());
    const std::int32_t self = Route.IndexOnList();
    if (self >= 0)
        for (std::int32_t i = 0;; ++i) {
            const TRDRouteData* R = Route.ParentItem(i);
            if (!R)
                break;
            for (int se = 0; se < 2; ++se)
                if (R->GetValidNose(se) && R->GetCNoseData(se).OkFlg && R->GetNoseCL_Idx(se) == self)
                    addOnce(R->GetCNoseData(se).ZebraExtendStaC());
        }
    Out.Sort();
}

namespace {

const TFukuInfo* AreaFuku(const TRDRouteData& Route, int OfkIdx, int AreaIdx) {
    TFukuData& F = Route.FukuData();
    if (OfkIdx < 0 || OfkIdx >= F.Count())
        return nullptr;
    TFukuBlock& B = F.GetItems(OfkIdx);
    if (AreaIdx < 0 || AreaIdx >= B.Count())
        return nullptr;
    return &B.GetItems(AreaIdx);
}

} // namespace

void MakeWhiteLine(TRDRouteData& Route, TKel3DModel& Model, const TWLineList* Master, const TStaList& StaList,
                   int OfkIdx, int AreaIdx, THeiData* OfkHei, const TWhiteLineBuilder& Builder) {
    Model.ClearColorIndex(2);
    const TScopedSetter keepAttr(*Model.CurAttr());
    Model.CurAttr()->Mode = 1;
    Model.CurAttr()->RoadMark = 1;

    const TFukuInfo* fuku = AreaFuku(Route, OfkIdx, AreaIdx);
    TRDRouteData* self = &Route;
    TWhiteLineCallbacks P;
    P.Count = fuku ? fuku->Count() - 1 : 0;
    P.ElementList = [self](std::vector<int>& Rows, int Blk, int Area, int LineIdx) {
        Rows = WhiteLineElements(AreaFuku(*self, Blk, Area), LineIdx);
    };
    P.ElementInfo = [self](int, int, int Row, int& WidthIdx, double& SSta, double& ESta) {
        WidthIdx = Row;
        SSta = self->ssta();
        ESta = self->esta();
    };
    // The painter of a route: row r paints the element at position r + 1.
    const auto painter = [Master, OfkIdx, AreaIdx](TRDRouteData* R, TRDRouteData* Owner) {
        return [=](TKel3DModel& M, TStaList& L, TRDCalcHeightRec& Rec, const TTeskHEI_BLOCK* Block,
                   int LineIdx, int Lnn, TStaRange& Ranges, int Row, bool Rev) {
            const TFukuInfo* f = AreaFuku(*Owner, OfkIdx, AreaIdx);
            const TFukuInfoRec* Element =
                f && Row + 1 >= 0 && Row + 1 < f->Count() ? f->GetItem(Row + 1) : nullptr;
            TWLinePaintSource src;
            src.Syu = R->Syu();
            src.Master = Master;
            src.Heights = RouteHeights3Of(*R, Rec);
            src.PlotSSta = R->FPlotSSta;
            src.PlotESta = R->FPlotESta;
            MakeWhiteLine_Ranges(src, M, L, Block, LineIdx, Lnn, Ranges, Element, Rev);
        };
    };
    P.Painter = painter(self, self);
    for (int se = 0; se < 2; ++se) {
        TRDRouteData* cl = Route.GetNoseCL(se);
        if (!cl || Route.RampData().Count() <= se)
            continue;
        P.NoseFlag[static_cast<std::size_t>(se)] = Route.RampData().GetItem(se)->LineFlg != 0;
        P.NosePainter[static_cast<std::size_t>(se)] = painter(cl, self);
    }
    P.NoseExclusion = true;

    TStaList L;
    WhiteLineStations(Route, StaList, L);
    if (Builder)
        Builder(Model, L, AreaIdx, OfkHei, P);
}

} // namespace kel
