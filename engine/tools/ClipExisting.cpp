/*
 * Clips the shown figures of a drawing against the outlines of the selected figures. A run of
 * DoClipExisting first turns the selection into regions, then collects the figures to clip, and
 * ClipFigure hands each one to one of two rules: the point rule keeps or hides it whole, the line
 * rule may also cut it. Cut figures are hidden, not changed, and their pieces wait in a list until
 * all figures are done; PlacePieces then makes them into new figures. Both rules and PlacePieces
 * write to the same undo item, and the regions in TClipper stay fixed during the run.
 */
#include "engine/tools/ClipExisting.h"

#include "engine/controls/MessageDlg.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureClip.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/drawing/HeaderList.h"
#include "engine/drawing/HeaderServices.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/render/HitTest.h"
#include "plot/PlotanDraw.h"

#include <memory>
#include <unordered_set>

namespace kel {

namespace {

// A piece waiting to be placed, with the figure it was cut from. Head is only borrowed: the
// original is hidden but stays in its block, so it can still be read when PlacePieces copies from
// it.
struct TClipShapeData {
    TMakePolyline Poly;
    THeader* Head = nullptr;
};

std::vector<TPointX> Outline(const THeader* h, int32_t index) {
    TPolyLine p;
    HeaderToPolyLineEx(h, p, false, index);
    std::vector<TPointX> v;
    if (p.lpPoint && p.nN > 0)
        v.assign(p.lpPoint, p.lpPoint + p.nN);
    // The points have been copied into the vector by now, so the outline's own buffer can go; p
    // must not be read after this.
    FreePolyLine(p);
    return v;
}

// Repeats the first point at the end unless it is already there. (0,0) (4,0) (4,4) gains a fourth
// point (0,0); a list of fewer than two points stays as it is.
void CloseIfOpen(TMakePolyline& p) {
    if (p.Count() >= 2 && !TMakePolyline::Equal_PointX(p.First(), p.Last()))
        p.AddPoint(p.First());
}

// Holds the regions and answers where a shape lies against them. A shape can be neither held nor
// outside: one that crosses an outline fails both AnyHolds and OutsideAll, and the rules rely on
// this to find what has to be cut.
class TClipper {
public:
    std::vector<TMakePolyline> Regions;

    // A single point has no outline to compare, so it takes the point test; anything longer must
    // lie in the region as a whole.
    bool Holds(const TMakePolyline& region, const TMakePolyline& shape) const {
        if (shape.Count() == 1)
            return region.PtInPolygon(shape.First());
        return PolygonInPolygon(region, shape);
    }
    // One region has to hold the whole shape. A line that starts in one region and ends in another
    // is not held.
    bool AnyHolds(const TMakePolyline& shape) const {
        for (const TMakePolyline& r : Regions)
            if (Holds(r, shape))
                return true;
        return false;
    }
    bool OutsideAll(const TMakePolyline& shape) const {
        if (shape.Count() < 2)
            return true;
        // Without a crossing the shape lies wholly on one side of the outline, so its end points
        // decide the side. A closed shape that surrounds a region without crossing it therefore
        // counts as outside.
        for (const TMakePolyline& r : Regions) {
            TMakePolyline cross;
            TCrossIndex index;
            r.CrossPoint(shape, cross, index);
            if (cross.Count() > 0)
                return false;
            if (r.PtInPolygon(shape.First()) || r.PtInPolygon(shape.Last()))
                return false;
        }
        return true;
    }
    // OutsideAll calls every shape of fewer than two points outside without looking at the
    // regions, so a single point is tested here instead.
    bool PointOutsideAll(const TMakePolyline& shape) const {
        if (shape.Count() == 1) {
            for (const TMakePolyline& r : Regions)
                if (r.PtInPolygon(shape.First()))
                    return false;
            return true;
        }
        return OutsideAll(shape);
    }
    void InsidePieces(const TMakePolyline& shape, THeader* from, std::vector<TClipShapeData>& out) const {
        for (const TMakePolyline& r : Regions) {
            TMakePolyLineDynArray pieces;
            ClipPolylineByPolygon(r, shape, true, pieces);
            Take(pieces, from, out);
        }
    }
    // All regions go into one call, because a piece outside one region may lie in another. With
    // regions over x 0 to 2 and 4 to 6, cutting a line from 0 to 10 by the first alone would leave
    // 2 to 10, which still runs through the second.
    void OutsidePieces(const TMakePolyline& shape, THeader* from, std::vector<TClipShapeData>& out) const {
        std::vector<const TMakePolyline*> rs;
        for (const TMakePolyline& r : Regions)
            rs.push_back(&r);
        TMakePolyLineDynArray pieces;
        ClipPolylineByPolygons(rs, shape, false, pieces);
        Take(pieces, from, out);
    }

private:
    // Copies the usable pieces and then frees the whole array, the dropped ones included. Pieces
    // of fewer than two points end here, which lets PlacePieces read pts[0] and pts[1] unchecked.
    static void Take(TMakePolyLineDynArray& pieces, THeader* from, std::vector<TClipShapeData>& out) {
        for (TMakePolyline* p : pieces)
            if (p && p->Count() >= 2)
                out.push_back(TClipShapeData{*p, from});
        FreePolylineArray(pieces);
    }
};

} // namespace

bool ClipRegionOf(const THeader* h, TMakePolyline& out) {
    out.Clear();
    if (!h || !h->lpData)
        return false;
    switch (uint32_t(h->nType)) {
    case BREL_CIRCLE: {
        const auto* c = static_cast<const TCircle*>(h->lpData);
        out.ArcToPolyLine(c->dX, c->dY, c->dR, c->dS1, c->dS2);
        break;
    }
    case BREL_ELLIPSE: {
        const auto* e = static_cast<const TEllipse*>(h->lpData);
        out.EllipseToPolyLine(e->dX, e->dY, e->dR1, e->dR2, e->dRad, e->dS1, e->dS2);
        break;
    }
    case BREL_POLYLINE:
    case BREL_POLYGON: {
        out.Points() = Outline(h, -1);
        // Regions are flat: heights are set to 0, so a polyline's own heights play no part in the
        // clip.
        for (TPointX& p : out.Points())
            p.dZ = 0;
        if (out.Count() > 0)
            out.AddPoint(out.First());
        break;
    }
    default:
        return false;
    }
    return true;
}

namespace {

// True where a block in SXF mode holds a figure of the SXF kinds.
bool HasSxfFigures(const TPlotCtl& plot) {
    for (TBlock* b = plot.lpTopBlock; b; b = b->lpNext) {
        if (brelBlockSxfState(b) == 0)
            continue;
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (uint32_t(h->nType) == BREL_SFIGSHAPES || uint32_t(h->nType) == BREL_SXFTEXT || HasSxfShape(h))
                return true;
    }
    return false;
}

// The regions of the selected figures; false where one can be no region.
bool ReadClipRegions(THeaderList& sel, TClipper& clip, std::unordered_set<const THeader*>& regionFigs) {
    // Stops at the first figure that gives no region, leaving clip and regionFigs partly filled;
    // the caller has to give up the run then.
    for (int32_t i = 0; i < sel.Count(); ++i) {
        THeader* h = sel.Headers(i);
        TMakePolyline r;
        if (!ClipRegionOf(h, r))
            return false;
        // An arc's points end where the arc ends, so this closes it along its chord.
        CloseIfOpen(r);
        clip.Regions.push_back(std::move(r));
        regionFigs.insert(h);
    }
    return true;
}

// The shown figures the regions clip: not the regions, not on the
// system's layers (but layer 4090).
std::vector<THeader*> FiguresToClip(const TPlotCtl& plot,
                                    const std::unordered_set<const THeader*>& regionFigs) {
    // The list is complete before anything is hidden or made, so new pieces never come up for
    // clipping in the same run.
    std::vector<THeader*> figs;
    for (TBlock* b = plot.lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (h->bPlot && h->lpData && !regionFigs.count(h) &&
                (h->nLayer == 4090 || !IsSystemLayerNo(h->nLayer)))
                figs.push_back(h);
    return figs;
}

// A figure's shape to the point rule (points, texts, point clouds point by
// point, solid hatches) or the line rule (lines, curves, polylines).
template <class PointRule, class LineRule>
void ClipFigure(THeader* h, PointRule& pointRule, LineRule& lineRule) {
    // The index given to the point rule is -1 for a whole figure and the point's own index for a
    // cloud. Kinds without a case reach neither rule and stay as they are.
    TMakePolyline shape;
    switch (uint32_t(h->nType)) {
    case BREL_POINT:
    case BREL_POINTZ: {
        const std::vector<TPointX> v = Outline(h, -1);
        if (v.empty())
            break;
        shape.AddPoint(v.front());
        pointRule(h, -1, shape);
        break;
    }
    case BREL_TEXT: {
        const auto* t = static_cast<const TText*>(h->lpData);
        shape.AddPoint(TPointX(t->dX, t->dY, t->dZ));
        pointRule(h, -1, shape);
        break;
    }
    case BREL_SXFTEXT: {
        const auto* t = static_cast<const TText_Struct*>(h->lpData);
        shape.AddPoint(TPointX(t->text_x, t->text_y, 0));
        pointRule(h, -1, shape);
        break;
    }
    case BREL_POINTCLOUD: {
        // The points are gathered first and judged afterwards, since the rule may hide points of
        // the same cloud, which should not happen while it is being enumerated.
        std::vector<std::pair<int32_t, TPointX>> pts;
        static_cast<const TBrelPointCloud*>(h->lpData)->EnumPoints(
            true, [&](int32_t i, const TPointXColor& p) { pts.emplace_back(i, p.Pnt); });
        for (const auto& [i, p] : pts) {
            TMakePolyline one;
            one.AddPoint(p);
            pointRule(h, i, one);
        }
        break;
    }
    case BREL_HATCHSOLID: {
        // Only the outer outline counts; closed, it is tested as an area and not as a point.
        const auto* hs = static_cast<const THatchSolid*>(h->lpData);
        if (hs->Outer.lpPoint && hs->Outer.nN > 0)
            shape.Points().assign(hs->Outer.lpPoint, hs->Outer.lpPoint + hs->Outer.nN);
        CloseIfOpen(shape);
        if (shape.Count() > 0)
            pointRule(h, -1, shape);
        break;
    }
    case BREL_CIRCLE: {
        const auto* c = static_cast<const TCircle*>(h->lpData);
        shape.ArcToPolyLine(c->dX, c->dY, c->dR, c->dS1, c->dS2);
        // The pieces take their heights from these points, so the circle's height is put on each
        // of them before the cut.
        for (TPointX& p : shape.Points())
            p.dZ = c->dZ;
        lineRule(h, shape);
        break;
    }
    case BREL_ELLIPSE: {
        const auto* e = static_cast<const TEllipse*>(h->lpData);
        shape.EllipseToPolyLine(e->dX, e->dY, e->dR1, e->dR2, e->dRad, e->dS1, e->dS2);
        for (TPointX& p : shape.Points())
            p.dZ = e->dZ;
        lineRule(h, shape);
        break;
    }
    case BREL_LINE:
    case BREL_POLYLINE:
    case BREL_POLYGON:
        shape.Points() = Outline(h, -1);
        if (uint32_t(h->nType) == BREL_POLYGON)
            CloseIfOpen(shape);
        if (shape.Count() >= 1)
            lineRule(h, shape);
        break;
    default:
        break;
    }
}

// The pieces the clipping left as new figures with their originals' heads;
// the number made.
int32_t PlacePieces(IBrelInterface& w, std::vector<TClipShapeData>& pieces, TUndoItem* undo) {
    int32_t count = 0;
    for (TClipShapeData& piece : pieces) {
        THeader* made = nullptr;
        std::vector<TPointX>& pts = piece.Poly.Points();
        if (uint32_t(piece.Head->nType) == BREL_LINE) {
            TLine l;
            l.dX1 = pts[0].dX, l.dY1 = pts[0].dY, l.dZ1 = pts[0].dZ;
            l.dX2 = pts[1].dX, l.dY2 = pts[1].dY, l.dZ2 = pts[1].dZ;
            made = w.MakeLine(l, 1, 0);
        } else {
            // poly only borrows the piece's points; the vector keeps owning them, so it must not
            // go to FreePolyLine.
            TPolyLine poly;
            poly.nN = int32_t(pts.size());
            poly.lpPoint = pts.data();
            made = w.MakePolyline(poly, 1, false);
        }
        if (!made)
            continue;
        made->CopyHead(*piece.Head, true, true);
        // The new figure is hidden, recorded and then shown, so the undo item takes it in its
        // hidden state. Recording it after the last call would lose that order.
        SetHeaderPlot(made, false, -1);
        if (undo)
            undo->AddUndoHead(static_cast<void*>(made), -1);
        SetHeaderPlot(made, true, -1);
        ++count;
    }
    return count;
}

} // namespace

bool TLUClipExistingToolForm::DoClipExisting(IBrelInterface* w) {
    // Reset before the first return, so a refused run reports 0 and 0 and not the counts of the
    // run before.
    RemovedCount = PieceCount = 0;
    auto say = [&](const std::string& msg, bool error) {
        if (Message)
            Message(msg, error);
        else
            dwaMessageDlgOwned(w ? w->GetHWND() : nullptr, msg, error ? mtError : mtConfirmation, {mbOK}, 0);
    };
    if (!w)
        return false;
    THeaderList* sel = w->GetHeaderList();
    TPlotCtl* plot = w->GetPlotCtl();
    if (!sel || sel->Count() == 0 || !plot) {
        say("切り抜き領域とする図形を選択してください。", false);
        return false;
    }
    if (HasSxfFigures(*plot)) {
        say("切り抜きを行う図面にSXF図形が含まれています\r\n\r\n切り抜き処理を中止しました", true);
        return false;
    }
    TClipper clip;
    std::unordered_set<const THeader*> regionFigs;
    if (!ReadClipRegions(*sel, clip, regionFigs)) {
        say("切り抜き領域として使用出来ない図形が選択されています", false);
        return false;
    }
    // Added only after all checks, so a refused run leaves no empty undo step. Without an undo
    // list the clip still runs, only unrecorded.
    TUndoItem* undo = nullptr;
    if (TUndoManager* m = w->GetUndoList())
        undo = m->AddUndoData(ueDelete);
    // Records first and hides second, the reverse of PlacePieces: here the undo item has to take
    // the figure while it is still shown.
    auto remove = [&](THeader* h, int32_t idx) {
        if (undo)
            undo->AddUndoHead(static_cast<void*>(h), idx);
        SetHeaderPlot(h, false, idx);
        ++RemovedCount;
    };
    std::vector<TClipShapeData> pieces;
    // Nothing is cut here, so a hatch lying across an outline stays in every mode: mode 0 removes
    // only what is wholly outside, mode 1 only what one region holds, and mode 2 removes nothing.
    auto pointRule = [&](THeader* h, int32_t idx, const TMakePolyline& shape) {
        switch (ClipItemIndex) {
        case 0:
            if (!clip.AnyHolds(shape) && clip.PointOutsideAll(shape))
                remove(h, idx);
            break;
        case 1:
            if (clip.AnyHolds(shape))
                remove(h, idx);
            break;
        default:
            break;
        }
    };
    // Take a line from (0,0) to (10,0) and a region over x 4 to 6. Mode 0 leaves the piece 4 to 6,
    // mode 1 the pieces 0 to 4 and 6 to 10, and mode 2 all three; each time the original is hidden
    // and RemovedCount grows by one.
    auto lineRule = [&](THeader* h, const TMakePolyline& shape) {
        switch (ClipItemIndex) {
        case 0:
            if (clip.AnyHolds(shape))
                return;
            clip.InsidePieces(shape, h, pieces);
            remove(h, -1);
            return;
        case 1:
            if (clip.OutsideAll(shape))
                return;
            // A shape held whole by a region has no outside part, so it is removed without a cut.
            if (!clip.AnyHolds(shape))
                clip.OutsidePieces(shape, h, pieces);
            remove(h, -1);
            return;
        default:
            // With both sides kept, only shapes that cross an outline need work; the others stay
            // the same figures.
            if (clip.AnyHolds(shape) || clip.OutsideAll(shape))
                return;
            clip.InsidePieces(shape, h, pieces);
            clip.OutsidePieces(shape, h, pieces);
            remove(h, -1);
            return;
        }
    };
    for (THeader* h : FiguresToClip(*plot, regionFigs))
        ClipFigure(h, pointRule, lineRule);
    PieceCount += PlacePieces(*w, pieces, undo);
    w->AllRedraw();
    w->SetModified(true);
    return true;
}

TToolClipExisting::TToolClipExisting(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr), FClipTool(mgr) {}

void TToolClipExisting::Created() {
    const auto& make = ShapeToolFormServices().MakeClipExistingForm;
    if (!make)
        return;
    FView = make(mIF() ? mIF()->GetForm() : nullptr, ToolMgr());
    if (!FView)
        return;
    // The choice is read when the button is pressed, so a change made after the window opened
    // counts.
    FView->OnApply = [this] { ApplyClip(FView->ClipItemIndex()); };
    CancelOnClose(*FView, ToolMgr());
    FView->Show();
}

void TToolClipExisting::InitTool() {
    TBrelTool::InitTool();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
}

// Hits are left to the normal selection, which is how the user picks the region figures while the
// tool runs.
bool TToolClipExisting::SetHitInfo(const THitInfo&, bool& QuerySelect) {
    QuerySelect = true;
    return false;
}

void TToolClipExisting::ApplyClip(int32_t itemIndex) {
    FClipTool.ClipItemIndex = itemIndex;
    FClipTool.DoClipExisting(mIF());
}

} // namespace kel
