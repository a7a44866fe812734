/*
 * Prepares the noses of a ramp and builds what stands or is painted there: the solid nose blocks,
 * the zebra marks and their guide lines. SetupNoseData ties a nose to the width and height blocks
 * of the ramp and the main line, and the other steps read the nose it filled, so it has to run
 * first. AddNoseStations passes the stations where the nose's lines break to the main line. The
 * zebra step works on width copies lent to the nose, and TNoseWidthGuard puts the nose's own
 * blocks back.
 */
#include "viewer/scene/NoseBlocks.h"

#include "alignment/Sorvan.h"
#include "core/base/ScopedSetter.h"
#include "core/values/StaList.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/drawing/SurfaceClip.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkRecords.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/routecache/NoseDmyOfk.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskRampCache.h"
#include "viewer/scene/SceneMath.h"
#include "viewer/scene/WhiteLineStrip.h"
#include "viewer/scene3d/RDMST.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kel {

namespace {

// Adds a triangle, turned counter-clockwise in plan when it is not.
void AddPlanTriangle(TKel3DModel& Model, TMakePolyline& Tri, std::int32_t Color, double Lift) {
    // Anything but three points is dropped. Tri itself is turned, and Lift raises only the face,
    // not the points of Tri.
    if (Tri.Count() != 3)
        return;
    if (Tri.MensekiRaw() < 0)
        Tri.Reverse();
    std::vector<TM3DPoint> f;
    for (const TPointX& p : Tri.Points())
        f.push_back(M3DPoint(p.dX, p.dY, p.dZ + Lift));
    Model.AddFace(f, Color, -1);
}

void AddTriangulated(TKel3DModel& Model, const TMakePolyline& Poly, std::int32_t Color, double Lift,
                     bool OptimiseFirst) {
    TPolylineList tris;
    TriangulatePolygonEars(Poly, tris, OptimiseFirst);
    // When the plain attempt yields no triangle, it is repeated with the optimisation on. A caller
    // that asks for the optimisation at once gets a single attempt.
    if (tris.Count() == 0 && !OptimiseFirst)
        TriangulatePolygonEars(Poly, tris, true);
    for (int i = 0; i < tris.Count(); ++i)
        AddPlanTriangle(Model, tris[i], Color, Lift);
}

// Null for absent data or an index outside the set, which AddSegmentStations accepts as a line
// without stations.
TTeskHEI_BLOCK* Block(THeiData* D, int e) {
    return D && e >= 0 && e < D->BlockCount() ? D->GetBlocks(e) : nullptr;
}

void AddKind(TStaList& L, double Sta) {
    L.Add(Sta, 0, TStaKinds(kStaKindNose));
}

// Segment stations of a line: every segment's start, the last one's end.
void AddSegmentStations(const TTeskHEI_BLOCK* b, const std::function<void(double)>& add,
                        bool lastEndInstead) {
    if (!b || b->NN <= 0 || !b->DATA)
        return;
    // Rows 0 to 10 and 10 to 25 give 0, 10 and 25. With lastEndInstead the last row's start is
    // dropped, which leaves 0 and 25.
    for (int k = 0; k < b->NN; ++k) {
        const bool lastSeg = k == b->NN - 1;
        if (!(lastSeg && lastEndInstead))
            add(b->DATA[k].lsta1);
        if (lastSeg)
            add(b->DATA[k].lsta2);
    }
}

// The nose's width blocks and the dummy-width flags, put back on exit.
class TNoseWidthGuard {
public:
    // OfkC and OfkR are read twice because their result can depend on the dummy flags: first under
    // the flags as found, then with both off. The second pair is what the destructor puts back.
    // The flags are restored at once, so constructing the guard leaves the nose as it was.
    explicit TNoseWidthGuard(TCNoseData& N)
        : FNose(N), FOfkC(N.OfkC()), FOfkR(N.OfkR()), FDmyC(N.IsDmyOfkC()), FDmyR(N.IsDmyOfkR()) {
        N.SetIsDmyOfkC(false);
        N.SetIsDmyOfkR(false);
        FRawC = N.OfkC();
        FRawR = N.OfkR();
        N.SetIsDmyOfkC(FDmyC);
        N.SetIsDmyOfkR(FDmyR);
    }
    // Runs on each way out of the caller, early returns included. Blocks go back first and the
    // flags after them.
    ~TNoseWidthGuard() {
        FNose.SetOfkC(FRawC);
        FNose.SetOfkR(FRawR);
        FNose.SetIsDmyOfkC(FDmyC);
        FNose.SetIsDmyOfkR(FDmyR);
    }
    TNoseWidthGuard(const TNoseWidthGuard&) = delete;
    TNoseWidthGuard& operator=(const TNoseWidthGuard&) = delete;
    // The blocks as the nose showed them under its own flags; they are the source of the working
    // copies.
    TTeskOFK_BLOCK* CurrentC() const { return FOfkC; }
    TTeskOFK_BLOCK* CurrentR() const { return FOfkR; }

private:
    TCNoseData& FNose;
    TTeskOFK_BLOCK *FOfkC, *FOfkR, *FRawC = nullptr, *FRawR = nullptr;
    bool FDmyC, FDmyR;
};

// Every component from the first edge, shoulder or kerb (codes 16, 17, 32)
// outward gets width 0, in every area and on both sides.
void ZeroOuterComponents(TTeskOFK_BLOCK& B) {
    for (int a = 0; a < B.nn; ++a) {
        TTeskOFK_AREA& A = B.AREA[a];
        // An area without a component table cannot be searched for codes and keeps its widths.
        if (!A.FK.MstBlk)
            continue;
        for (int lr = 0; lr < 2; ++lr) {
            const TTeskOFK_MST_DATA& m = A.FK.MstBlk->DATA[lr];
            double* w = lr == 0 ? A.FK.FK_L : A.FK.FK_R;
            // A side without codes, widths or components is skipped on its own; the other side is
            // still handled.
            if (!m.AWRTP || !w || m.nl <= 0)
                continue;
            int first = -1;
            for (int c = 0; c < m.nl && first < 0; ++c)
                if (m.AWRTP[c] == 16 || m.AWRTP[c] == 17 || m.AWRTP[c] == 32)
                    first = c;
            // Without one of the three codes the side keeps all its widths.
            if (first < 0)
                continue;
            // Widths lie row by row, nl to a row. With nl = 4 and first = 2, row 1 clears w[6] and
            // w[7].
            for (int r = 0; r < A.FK.nn; ++r)
                for (int c = first; c < m.nl; ++c)
                    w[r * m.nl + c] = 0;
        }
    }
}

// A working copy of main-line edge line e of the nose (its own rows).
class TZebraEdge {
public:
    // The rows are copied too, and DATA is pointed at the copy, so shifting this line does not
    // move the nose's own. As DATA points into FRows, the object is handed on by reference.
    TZebraEdge(const TCNoseData& N, int e) {
        TTeskHEI_BLOCK* b = N.HeiC && e >= 0 && e < N.HeiC->BlockCount() ? N.HeiC->GetBlocks(e) : nullptr;
        if (!b || b->NN <= 0 || !b->DATA)
            return;
        FBlock = *b;
        FRows.assign(b->DATA, b->DATA + b->NN);
        FBlock.DATA = FRows.data();
        FValid = true;
    }
    bool Valid() const { return FValid; }
    // Null unless the line was found and has rows.
    TTeskHEI_BLOCK* Block() { return FValid ? &FBlock : nullptr; }

private:
    TTeskHEI_BLOCK FBlock{};
    std::vector<TTeskHEI_DATA> FRows;
    bool FValid = false;
};

} // namespace

// ---- nose blocks ------------------------------------------------------------

void MakeNoseBlockSolid(TKel3DModel& Model, TMakePolyline Polygon, const TPointX& TipPoint, double Height) {
    // The polygon comes by value because it may be reversed here. An empty one adds nothing.
    if (Polygon.Count() == 0)
        return;
    // The walls below expect a clockwise outline, so one with an area of zero or more is turned.
    if (Polygon.MensekiRaw() >= 0)
        Polygon.Reverse();
    double bottom = std::numeric_limits<double>::max();
    for (const TPointX& p : Polygon.Points())
        bottom = std::min(bottom, p.dZ);
    // All walls end at one level, 0.2 under the lowest point. Points at 5.0 and 5.3 with Height
    // 0.25 give walls from 4.8 up to 5.25 and 5.55.
    bottom -= 0.2;
    const auto& pts = Polygon.Points();
    // One wall of two triangles per pair of neighbouring points. No wall is made from the last
    // point back to the first, where the outline is open.
    for (int i = 1; i < Polygon.Count(); ++i) {
        const TPointX& a = pts[std::size_t(i - 1)];
        const TPointX& b = pts[std::size_t(i)];
        const TM3DPoint ta = M3DPoint(a.dX, a.dY, a.dZ + Height), tb = M3DPoint(b.dX, b.dY, b.dZ + Height);
        const TM3DPoint ba = M3DPoint(a.dX, a.dY, bottom), bb = M3DPoint(b.dX, b.dY, bottom);
        Model.AddFace({tb, bb, ba}, 0, -1);
        Model.AddFace({ba, ta, tb}, 0, -1);
    }
    // The tip belongs to the top face only. It is added before the offset, so it is raised
    // together with the other points.
    TMakePolyline top(Polygon);
    top.InsPoint(top.Count(), TipPoint);
    top.OffesetPoints(0, 0, Height);
    AddTriangulated(Model, top, 0, 0, false);
}

void MakeNoseBlock(TKel3DModel& Model, TRDRouteData& Route, int NoseIdx, const TRampBuildContext& Ctx) {
    TCNoseData& N = Route.GetCNoseData(NoseIdx);
    TMakePolyline a, b, np;
    TPointX tip;
    // No block is added when the nose cannot supply its outlines.
    if (!N.MakeNoseBlk(Route.IsHogoExclude(), a, b, np, tip, Route.IsAdjustNoseBlkOffset()))
        return;
    const double h = N.NoseBlk.Height;
    MakeNoseBlockSolid(Model, np, tip, h);
    // Out along a and back along b reversed, which gives one continuous outline for the second
    // solid and for the lists below.
    TMakePolyline side(a);
    TMakePolyline rb(b);
    rb.Reverse();
    side.InsPoint(side.Count(), rb);
    MakeNoseBlockSolid(Model, side, tip, h);
    // Both lists are optional and receive the outline at road level, without the block's height.
    if (Ctx.NoseBlkAreas)
        Ctx.NoseBlkAreas->Insert(Ctx.NoseBlkAreas->Count(), side);
    // The block stands on the road's surface: where its foot meets the cut
    // ground, the ground is closed up to it as up to a road edge.
    if (Ctx.PavedOutlines)
        Ctx.PavedOutlines->Insert(Ctx.PavedOutlines->Count(), side);
}

void MakeNose(TKel3DModel& Model, TRDRouteData& Route, const TRampBuildContext& Ctx) {
    TModelAttr_Rec* at = Model.CurAttr();
    // These attributes stay current for the faces added below, so they are set before any block is
    // made; Attr then tells the two noses apart with 10 and 20.
    at->Mode = 4;
    at->Kind = 3;
    at->ID = Route.IndexOnList();
    Model.SetCullFace(false);
    const int set = RampColorSet(Ctx.Mst, Route.FColorIdx);
    // Without a master or with an empty colour list the base colour is 0.
    const TRDCrolor* c =
        Ctx.Mst && Ctx.Mst->ColorList().Count() > 0 ? Ctx.Mst->ColorList().GetItem(set) : nullptr;
    Model.SetBaseTColor(0, c ? std::uint32_t(c->Color[0]) : 0u);
    for (int i = 0; i < 2; ++i) {
        if (!RampNoseUsable(Route, i))
            continue;
        Model.CurAttr()->Attr = i == 0 ? 10 : 20;
        MakeNoseBlock(Model, Route, i, Ctx);
    }
    // Clears the attributes, so that later steps do not inherit those of the nose blocks.
    Model.AttrClear();
}

// ---- zebra marks ------------------------------------------------------------

void ZebraLengthOf(const TCNoseData& Nose, int NoseType, double& Length) {
    // Type 0 is measured as zdtOut and any other as zdtIns. MakeZebraMarks settles a negative type
    // before it calls this.
    Nose.ZebraLength(NoseType == 0 ? zdtOut : zdtIns, Length);
}

// The lengths along the main edge from the nose's cross line to the
// stripes' end (L1), the band's ends (L3, L4), and the stations of the
// band's ends and of the guide line's end (S3 to S5), where they exist.
struct TZebraLengths {
    // S3 to S5 may be used only when this is true. Otherwise some of them can still be 0, because
    // the conversion stops at the first length that fails.
    bool haveS = false;
    double S3 = 0, S4 = 0, S5 = 0, L1 = 0, L3 = 0, L4 = 0;
};

// Width copies without the outer components, with the nose's dummy
// widths and the block tapers; the nose's own blocks come back on exit.
void UseWidthCopies(TCNoseData& N, TNoseWidthGuard& guard, TOfkData& copyC, TOfkData& copyR) {
    // The copies are taken from the blocks as the guard first saw them, and only the copies lose
    // their outer widths. They belong to the caller and are lent to N by pointer, so they must
    // live as long as N works with them.
    if (TTeskOFK_BLOCK* c = guard.CurrentC()) {
        copyC.SetBlockCount(1);
        Assign(*copyC.GetBlocks(0), *c);
        ZeroOuterComponents(*copyC.GetBlocks(0));
    }
    if (TTeskOFK_BLOCK* r = guard.CurrentR()) {
        copyR.SetBlockCount(1);
        Assign(*copyR.GetBlocks(0), *r);
        ZeroOuterComponents(*copyR.GetBlocks(0));
    }
    // The flags go off before the blocks are exchanged, the same state in which the guard read the
    // blocks it will put back.
    N.SetIsDmyOfkC(false);
    N.SetIsDmyOfkR(false);
    // The ramp copy gets dummy widths and tapers, the main-line copy only tapers. A side without a
    // width block is passed over and nothing is exchanged for it.
    if (copyR.BlockCount() > 0) {
        NoseMakeDmyOfk(N, copyR, 0);
        N.AddNoseTaperToOfk(copyR, 0, true, true);
        N.SetOfkR(copyR.GetBlocks(0));
    }
    if (copyC.BlockCount() > 0) {
        N.AddNoseTaperToOfk(copyC, 0, true, false);
        N.SetOfkC(copyC.GetBlocks(0));
    }
}

// The stripes with the zebra type's settings for this call only.
void MakeStripes(TCNoseData& N, const TRampInfoRec& R, const TRDRamp& Z, TPolylineList& A, TPolylineList& B) {
    // The nose's zebra settings come back when this function returns, so the type's measures do
    // not stay in the nose.
    const TScopedSetter keepZebra(N.Zebra);
    N.Zebra.dLen = R.Zebra_Len;
    N.Zebra.wd0 = Z.wd0, N.Zebra.wd1 = Z.wd1, N.Zebra.wd2 = Z.wd2, N.Zebra.wd3 = Z.wd3, N.Zebra.wd4 = Z.wd4;
    N.Zebra.sit = Z.sit, N.Zebra.ld2 = Z.ld2, N.Zebra.ld3 = Z.ld3, N.Zebra.ld4 = Z.ld4;
    N.Zebra.SetDirType(R.NoseType == 0 ? zdtOut : zdtIns);
    N.MakeZebra(A, B, true);
}

// The lengths along the main edge from the nose's cross line.
TZebraLengths EdgeLengths(TCNoseData& N, const TRampInfoRec& R, const TRDRamp& Z, const TOneWLine& G3,
                          TZebraEdge& edge) {
    const int sgnLC = N.SgnLC();
    TZebraLengths e;
    TTeskXYD np{}, cross{};
    // The cross line stands at a right angle to the main line at the nose point. Its crossing with
    // the edge is where the lengths start; if there is none, all lengths stay 0 and haveS false.
    if (edge.Valid() && orvSyuXYD1(N.SyuC, nullptr, N.NpStaC(), &np) == 0 &&
        SyuLineCrossXYD(N.SyuC, edge.Block(), N.DAT.dNoseSta, np.xc, np.yc, np.sc + M_PI / 2,
                        sgnLC * N.HeiData.NPCL, cross)) {
        double L0 = 0;
        if (orvKfkHei(N.SyuC, edge.Block(), cross.sta, &L0) == 0) {
            // All lengths run back from the crossing against sgnLC. With L0 = 100, lengths of 20,
            // 3, 2 and 5 and sgnLC = 1, L1 is 80, L3 77, L4 75 and L5 70; with sgnLC = -1 they are
            // 120, 123, 125 and 130.
            e.L1 = L0 - R.Zebra_Len * sgnLC;
            e.L3 = e.L1 - Z.ld3 * sgnLC;
            e.L4 = e.L3 - Z.ld4 * sgnLC;
            const double L5 = e.L4 - G3.Len2 * sgnLC;
            // Lengths along the edge are turned back into stations, and all three must succeed for
            // the band and the guide line's end to be used.
            e.haveS = orvKfkSyu(N.SyuC, edge.Block(), e.L3, &e.S3) == 0 &&
                      orvKfkSyu(N.SyuC, edge.Block(), e.L4, &e.S4) == 0 &&
                      orvKfkSyu(N.SyuC, edge.Block(), L5, &e.S5) == 0;
        }
    }
    return e;
}

// The band from the stripes' end to the guide line.
void AddGuideBand(TCNoseData& N, const TRDRamp& Z, const TOneWLine& G3, TZebraEdge& edge,
                  const TZebraLengths& e, TPolylineList& B) {
    TTeskXYD p3{}, p4{};
    if (orvSyuXYD1(N.SyuC, edge.Block(), e.S3, &p3) == 0 &&
        orvSyuXYD1(N.SyuC, edge.Block(), e.S4, &p4) == 0) {
        // The band's width at L3, on the straight change from wd1 at the stripes' end L1 to the
        // guide line's Weight at L4, so that both join without a step.
        const double w3 = scenemath::LineValueAt(e.L1, Z.wd1, e.L4, G3.Weight, e.L3);
        const int sgnF = N.SgnFDC();
        const scenemath::TPlanPt q3 = scenemath::LocalToPlan(p3.xx, p3.yy, p3.ss, 0, w3 * sgnF);
        const scenemath::TPlanPt q4 = scenemath::LocalToPlan(p4.xx, p4.yy, p4.ss, 0, G3.Weight * sgnF);
        // The nose's station range widened by 10 at both ends, so that corners slightly beyond it
        // still find their foot on the main line.
        const TNoseRange wide = {{std::min(N.DAT.dNoseSta[0], N.DAT.dNoseSta[1]) - 10,
                                  std::max(N.DAT.dNoseSta[0], N.DAT.dNoseSta[1]) + 10}};
        // The quad goes into B with the stripes, so it is triangulated and coloured with them. Its
        // corners run round the band: edge at S4, edge at S3, then the two offset points.
        TMakePolyline& quad = B[B.Add()];
        for (const scenemath::TPlanPt& c :
             {scenemath::TPlanPt{p4.xx, p4.yy}, scenemath::TPlanPt{p3.xx, p3.yy}, q3, q4}) {
            // The height is taken at the corner's foot on the centre line and stays 0 for a corner
            // without one.
            double h = 0;
            TTeskXYD f{};
            if (SyuPerpXYD(N.SyuC, nullptr, wide, c.x, c.y, f))
                N.Calch(f.sta, f.dx, h);
            quad.InsPoint(quad.Count(), c.x, c.y, h);
        }
    }
}

// Guide lines along the main edge.
void AddGuideLines(TKel3DModel& Model, TCNoseData& N, const TWLineInfo& G, TRDRouteData* main,
                   const TRampBuildContext& Ctx, TZebraEdge& edge, const TZebraLengths& e, int NoseIdx) {
    const int sgnLC = N.SgnLC();
    // The three parts lie side by side, starting at the edge. Weights 0.2, 0.3 and 0.4 with SgnFDC
    // of 0 or more give centres 0.1, 0.4 and 0.75 for parts 0, 2 and 1. On the other side they are
    // -0.75, -0.4 and -0.1 for parts 1, 2 and 0.
    const double W0 = G.LData[0].Weight, W1 = G.LData[1].Weight, W2 = G.LData[2].Weight;
    int parts[3];
    double offs[3];
    if (N.SgnFDC() >= 0) {
        const double m = W2 / 2 + W0;
        parts[0] = 0, parts[1] = 2, parts[2] = 1;
        offs[0] = m - W2 / 2 - W0 / 2, offs[1] = m, offs[2] = m + W2 / 2 + W1 / 2;
    } else {
        const double m = -W2 / 2 - W0;
        parts[0] = 1, parts[1] = 2, parts[2] = 0;
        offs[0] = m - W2 / 2 - W1 / 2, offs[1] = m, offs[2] = m + W2 / 2 + W0 / 2;
    }
    // The lines run over the nose's stations, but the end lying towards the stripes' far end moves
    // to S5. Which end that is follows from sgnLC; without S5 the full range is kept.
    TNoseRange range = N.DAT.dNoseSta;
    if (e.haveS) {
        if (sgnLC < 1)
            range[0] = e.S5;
        else
            range[1] = e.S5;
    }
    // Without a main line or a station source L is null: the colours below are still set, but no
    // line is painted.
    TStaList* L = main && Ctx.StaList ? Ctx.StaList(*main, N.AreaIdx) : nullptr;
    // Takes the width block the nose holds at this moment, which is the copy without outer
    // components while the caller's guard is active.
    const TRDCalcHeightRec hrec{N.JsfC, N.OfkC(), TRDCalcHMode::chARA, &N};
    const TRouteHeights3 calcH = [&](double Sta, const double(&Offsets)[3], double(&Heights)[3]) {
        for (int k = 0; k < 3; ++k)
            Heights[k] = main->RouteCalcH(hrec, Sta, Offsets[k]);
    };
    for (int k = 0; k < 3; ++k) {
        const TOneWLine& part = G.LData[parts[k]];
        // Each nose has four colour places: 4 * NoseIdx for the stripes and the next three for the
        // parts. Nose 0 uses 0 to 3 and nose 1 uses 4 to 7.
        Model.SetBaseTColor(4 * NoseIdx + k + 1, std::uint32_t(part.Color));
        if (part.LStyle == wsNone || !L || !edge.Valid())
            continue;
        // A new copy for each part, because shifting one and the same copy again would add up the
        // offsets. edge has just been found valid for the same index, so Block() is not null here.
        TZebraEdge shifted(N, N.DAT.IndexCS);
        ShiftHeiLine(*shifted.Block(), offs[k]);
        // The shifted line is the middle of the part, so half its Weight goes to either side. A
        // style that is neither none nor solid is painted dashed.
        MakeWhiteLine_Once(main->Syu(), Model, *L, calcH, shifted.Block(), range[0], range[1],
                           part.Weight / 2, part.Weight / 2, part.LStyle == wsSolid ? ltSolid : ltDash,
                           part.Len1, part.Len2, 4 * NoseIdx + k + 1, sgnLC == 1);
    }
}

void MakeZebraMarks(TKel3DModel& Model, TRDRouteData& Route, int NoseIdx, const TRampBuildContext& Ctx) {
    TRDMST* mst = Ctx.Mst;
    if (!mst || mst->RampList().Count() == 0 || NoseIdx >= Route.RampData().Count() || !Route.Nose())
        return;
    TRampInfoRec& R = *Route.RampData().GetNoseInfo(NoseIdx);
    TCNoseData& N = Route.GetCNoseData(NoseIdx);
    // An index outside the list becomes 0 in the route's own row, not just for this call.
    if (R.Zebra_Idx < 0 || R.Zebra_Idx >= mst->RampList().Count())
        R.Zebra_Idx = 0;
    // Used only when the master has no white lines. It must live to the end of the function, since
    // lines and G then point into it.
    TRDMST fresh;
    TWLineList* lines = &mst->WLineList();
    if (lines->Count() == 0) {
        fresh.LoadFromFile("");
        lines = &fresh.WLineList();
    }
    if (R.Hojo_Idx < 0 || R.Hojo_Idx >= lines->Count())
        R.Hojo_Idx = 0;
    const TRDRamp Z = *mst->RampList().GetItem(R.Zebra_Idx);

    // A negative type means it is still to be chosen. The choice is stored in the row, so later
    // calls find it settled.
    if (R.NoseType < 0)
        R.NoseType =
            N.AutoNoseDirType(TZebraDirType(Route.Nose()->Zebra[NoseIdx].GetDirType())) == zdtOut ? 0 : 1;

    TModelAttr_Rec* at = Model.CurAttr();
    at->Mode = 1;
    TRDRouteData* main = Route.GetNoseCL(NoseIdx);
    // The marks carry the index of the main-line route, not the ramp's, and -1 when there is none.
    at->ID = main ? Route.ParentIndexOfRoute(main) : -1;
    at->RoadMark = 1;

    // Width copies without the outer components, with the nose's dummy
    // widths and the block tapers; the nose's own blocks come back on exit.
    TNoseWidthGuard guard(N);
    // These stay alive through the stripes, the band and the guide lines, all of which work on N
    // with the lent blocks.
    TOfkData copyC, copyR;
    UseWidthCopies(N, guard, copyC, copyR);

    Model.SetBaseTColor(4 * NoseIdx, std::uint32_t(Z.Color));
    // Has to come before MakeStripes and EdgeLengths, which both read Zebra_Len from the row.
    ZebraLengthOf(N, R.NoseType, R.Zebra_Len);

    TPolylineList A, B;
    MakeStripes(N, R, Z, A, B);
    const TWLineInfo* G = lines->Count() > 0 ? lines->GetItem(R.Hojo_Idx) : nullptr;
    // An empty line record lets the lengths be worked out when there is no white-line entry.
    const TOneWLine noLine{};
    const TOneWLine& G3 = G ? G->LData[2] : noLine;

    // The main edge and the lengths along it from the nose's cross line.
    TZebraEdge edge(N, N.DAT.IndexCS);
    const TZebraLengths e = EdgeLengths(N, R, Z, G3, edge);
    // Added before the loop below, which paints everything in A and B. Mode 3 gets stripes only,
    // without band or guide lines.
    if (N.HeiData.Mode != 3 && e.haveS)
        AddGuideBand(N, Z, G3, edge, e, B);
    // The lift of 0.01 keeps the marks from coinciding with the road surface.
    for (TPolylineList* L : {&A, &B})
        for (int i = 0; i < L->Count(); ++i)
            AddTriangulated(Model, (*L)[i], 4 * NoseIdx, 0.01, true);
    if (N.HeiData.Mode == 3 || !G || !main || !main->Syu())
        return;
    AddGuideLines(Model, N, *G, main, Ctx, edge, e, NoseIdx);
}

void MakeZebra(TKel3DModel& Model, TRDRouteData& Route, const TRampBuildContext& Ctx) {
    // Back faces can be hidden because AddPlanTriangle turns every triangle the same way in plan.
    Model.SetCullFace(true);
    for (int i = 0; i < 2; ++i) {
        // Only noses for which isHiki holds are given zebra marks.
        if (!RampNoseUsable(Route, i) || !Route.GetCNoseData(i).isHiki())
            continue;
        MakeZebraMarks(Model, Route, i, Ctx);
    }
    Model.AttrClear();
}

// ---- nose set-up ------------------------------------------------------------

bool SetupNoseData(TRDRouteData& RampRoute, TRDRouteData& MainRoute, int NoseIdx, TCNoseData& Nose) {
    // Both alignments and a nose record are needed, and NoseIdx must be 0 or 1, before anything is
    // written to Nose.
    TTeskAR1* A = RampRoute.Nose();
    if (!A || NoseIdx < 0 || NoseIdx > 1 || !MainRoute.Syu() || !RampRoute.Syu())
        return false;
    const TTeskNOSE& rec = A->Nose[NoseIdx];
    if (MakeNoseOut(rec, MainRoute.Syu(), RampRoute.Syu(), Nose.NoseOUT) != 0)
        return false;
    const TNOSEH& h = A->AR1HDATA.NOSEH[NoseIdx];
    TOfkData& mo = MainRoute.Ofk();
    TJsfData& mj = MainRoute.Jsf();
    // The nose's header names the main line's width and height blocks. Both indices are checked
    // before pointers are formed from them.
    if (!mo.ValidBlock(h.ofkidx) || h.jsfIdx < 0 || h.jsfIdx >= mj.BlockCount())
        return false;
    Nose.SyuC = MainRoute.Syu();
    Nose.SetOfkC(mo.GetBlocks(h.ofkidx));
    // A pointer into the main line's height blocks, not a copy, so the set-up has to be repeated
    // if those blocks are rebuilt.
    Nose.JsfC = mj.Block() + h.jsfIdx;
    Nose.SyuR = RampRoute.Syu();
    TOfkData& ro = RampRoute.Ofk();
    TJsfData& rj = RampRoute.Jsf();
    // The ramp's blocks are chosen by the route's own indices, not by the nose header. A failure
    // from here on leaves Nose partly filled, so callers must go by the result.
    if (!ro.ValidBlock(RampRoute.OfkIdx()) || RampRoute.JsfIdx() < 0 || RampRoute.JsfIdx() >= rj.BlockCount())
        return false;
    Nose.SetOfkR(ro.GetBlocks(RampRoute.OfkIdx()));
    Nose.JsfR = rj.Block() + RampRoute.JsfIdx();
    Nose.NoseH = h;
    Nose.HeiData = A->NoseHei[NoseIdx];
    Nose.NoseBlk = A->NoseShp[NoseIdx];
    Nose.Zebra = A->Zebra[NoseIdx];
    // Goes on only if the header's mode1 is 2 or the record's TypeK is not 0.
    if (!(Nose.NoseH.mode1 == 2 || rec.NoseData.TypeK != 0))
        return false;
    const int m = Nose.HeiData.Mode;
    if (m < 1 || m > 3)
        return false;
    // Comes last because the alignments, width and height blocks and shape settings must be in
    // place before the nose's lines are made.
    Nose.MakeHeiData(true);
    return true;
}

bool AddNoseStations(const TCNoseData& Nose, TStaList& MainStations) {
    const TNoseData& D = Nose.DAT;
    // Turns a ramp station into a main-line station by way of line e; one that cannot be projected
    // is dropped.
    auto projected = [&](int e) {
        return [&, e](double rs) {
            double s = 0;
            if (ProjectRampStation(Nose, rs, e, s))
                AddKind(MainStations, s);
        };
    };
    auto plain = [&](double s) { AddKind(MainStations, s); };
    // A negative first index starts at 0, and the limit kNoseMaxLines keeps e inside the per-line
    // tables.
    for (int e = std::max(D.HeiIdxR[0], 0); e <= D.HeiIdxR[1] && e < kNoseMaxLines; ++e) {
        const TTeskHEI_BLOCK* b = Block(Nose.HeiR.get(), e);
        AddSegmentStations(b, projected(e), false);
        // Ends that coincide with the nose point's ramp station are left out.
        for (int k = 0; k < 2; ++k)
            if (!SameSta6(D.HeiStaR[e][k], Nose.NpStaR()))
                projected(e)(D.HeiStaR[e][k]);
        // Without isHiki the stations of the same line are also added as they stand, with no
        // projection.
        if (!Nose.isHiki()) {
            AddSegmentStations(b, plain, true);
            plain(D.HeiStaR[e][0]);
            plain(D.HeiStaR[e][1]);
        }
    }
    // Main-line-side lines count only in mode 2, and of those only the flagged ones.
    if (Nose.HeiData.Mode == 2 && Nose.HeiT) {
        for (int e = 0; e < std::min(Nose.HeiT->BlockCount(), kNoseMaxLines); ++e) {
            if (!D.HeiFlgT[e])
                continue;
            AddSegmentStations(Block(Nose.HeiT.get(), e), plain, true);
            plain(D.HeiStaT[e][0]);
            plain(D.HeiStaT[e][1]);
        }
    }
    if (Nose.isHiki()) {
        const TTeskSYU& O = D.SyuO;
        // Without a usable SyuO the two StaNC stations are taken. Otherwise each of its points is
        // dropped square onto the main line, and points without a foot in the nose's range are
        // skipped.
        if (!D.OreFlg || !O.data || O.nn <= 0) {
            plain(D.StaNC[0]);
            plain(D.StaNC[1]);
        } else {
            for (int i = 0; i < O.nn; ++i) {
                TTeskXYD f{};
                if (SyuPerpXYD(Nose.SyuC, nullptr, D.dNoseStaC, O.data[i].x1, O.data[i].y1, f))
                    plain(f.sta);
            }
        }
    }
    return true;
}

bool TRDNoseSetup::SetupRouteNose(TRDRouteData& Route, int NoseIdx, TRDRouteData& Main) {
    // Cleared first, so a failed set-up leaves nothing from an earlier one. OkFlg records the
    // result for later steps.
    TCNoseData& n = Route.GetCNoseData(NoseIdx);
    n.Clear();
    n.OkFlg = SetupNoseData(Route, Main, NoseIdx, n);
    return n.OkFlg;
}

void TRDNoseSetup::AddNoseBreakStations(TRDRouteData& Route, int NoseIdx, TRDRouteData& Main) {
    // SetupRouteNose must have filled the nose before this. The stations go to the main line's
    // list, not to the ramp's.
    AddNoseStations(Route.GetCNoseData(NoseIdx), Main.AddStaList());
}

} // namespace kel
