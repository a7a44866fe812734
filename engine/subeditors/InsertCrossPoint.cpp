/*
 * Replaces each selected line, polyline or polygon by a new polyline that also has vertices where
 * other figures cross it. The tool's window hands over its settings, the selection is turned into
 * point lists, and the indexed crossing calculation answers per segment. InsertCrossings weaves
 * these answers between the original vertices, merging points that coincide. Only then is the
 * drawing changed: the new figure is made, both figures are entered for undo, and the plot flag
 * passes from the source to its replacement.
 */
#include "engine/subeditors/InsertCrossPoint.h"
#include "engine/subeditors/IndexedCrossings.h"

#include "engine/controls/MessageDlg.h"
#include "engine/dovcalc/DovCalc.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/drawing/HeaderList.h"
#include "engine/drawing/InterLinesXyd.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/render/HitTest.h"
#include "engine/tools/LuTypes.h"

#include <cmath>

namespace kel {

namespace {

// Coincidence is judged on rounded values, not on distance: 1.0000001 and 1.0000004 both become
// 1.000000, while 1.0000004 and 1.0000006 differ.
double Round6(double v) {
    return std::round(v * 1e6) / 1e6;
}

// A zero height counts as no height, so a point truly at elevation 0 gives way to one with a
// height.
bool HasHeight(const TXYItem& t) {
    return std::fabs(t.OrgPnt.dZ) >= 1e-6;
}

// Merges the current item C into the last point L of the result; P is the
// previous item. The buffer's current item ends as the reference for the
// next comparison.
void MergeCoincidentPoint(TYRecDoubleBuffer& buf, TPointX& L) {
    // Both items are copied because the branches below overwrite the buffer's current item.
    TXYItem P = buf.PreData();
    TXYItem C = buf.CurData();
    auto takeXY = [&] {
        L.dX = C.OrgPnt.dX;
        L.dY = C.OrgPnt.dY;
    };
    // A crossing on the preceding vertex moves that vertex to the crossing's position, but
    // replaces its height only when the crossing has one.
    if (P.BasePnt && !C.BasePnt) {
        if (HasHeight(C))
            L.dZ = C.OrgPnt.dZ;
        takeXY();
        return; // reference C
    }
    // A vertex on the preceding crossing adds no point. It only lends its height when the crossing
    // has none, and the crossing stays the reference.
    if (!P.BasePnt && C.BasePnt) {
        if (HasHeight(C) && !HasHeight(P))
            L.dZ = C.OrgPnt.dZ;
        buf.CurData() = P;
        return;
    }
    // Two crossings.
    if (HasHeight(C) && HasHeight(P)) {
        // The higher crossing wins with its position as well as its height; on a tie the earlier
        // one stays. Heights 10 then 12 leave the point at 12.
        if (P.OrgPnt.dZ >= C.OrgPnt.dZ) {
            buf.CurData() = P;
            return;
        }
        L.dZ = C.OrgPnt.dZ;
        takeXY();
        return;
    }
    if (HasHeight(C))
        L.dZ = C.OrgPnt.dZ;
}

void AddCrossPoint(std::vector<TPointX>& result, TYRecDoubleBuffer& buf, const TPointX& p, bool base) {
    buf.Swap();
    TXYItem& cur = buf.CurData();
    cur.OrgPnt = p;
    cur.RoundPnt = TPointX(Round6(p.dX), Round6(p.dY), p.dZ);
    cur.BasePnt = base;
    const TXYItem& pre = buf.PreData();
    // Two original vertices are never merged, so duplicates in the source survive. The empty test
    // matters because the buffer is shared between polylines and may still hold the last point of
    // the previous one. Height plays no part in the comparison.
    if (!result.empty() && !(pre.BasePnt && cur.BasePnt) && pre.RoundPnt.dX == cur.RoundPnt.dX &&
        pre.RoundPnt.dY == cur.RoundPnt.dY) {
        MergeCoincidentPoint(buf, result.back());
        return;
    }
    result.push_back(p);
}

// The converted outline is copied out and then freed here, so the caller owns a plain vector,
// empty when the figure gives no points.
std::vector<TPointX> Outline(const THeader* h) {
    TPolyLine p;
    HeaderToPolyLineEx(h, p, false, -1);
    std::vector<TPointX> v;
    if (p.lpPoint && p.nN > 0)
        v.assign(p.lpPoint, p.lpPoint + p.nN);
    FreePolyLine(p);
    return v;
}

} // namespace

// Crossings must come sorted by segment, where segment i starts at vertex i. For vertices A, B, C
// with crossings in segments 0 and 1 the result is A, x0, B, x1, C; had x0 fallen on B, the two
// would share one point.
std::vector<TPointX> InsertCrossings(const std::vector<TPointX>& vertices,
                                     const std::vector<TCrossOnSource>& crossings, TYRecDoubleBuffer& buf) {
    std::vector<TPointX> result;
    size_t k = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        AddCrossPoint(result, buf, vertices[i], true);
        // Crossings left behind by an out-of-order segment index cannot
        // belong to a later vertex.
        while (k < crossings.size() && crossings[k].Segment < int32_t(i))
            ++k;
        while (k < crossings.size() && crossings[k].Segment == int32_t(i))
            AddCrossPoint(result, buf, crossings[k++].Pnt, false);
    }
    return result;
}

TToolInsertCrossPoint::TToolInsertCrossPoint(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {
    Message = [this](const std::string& msg, bool warning) {
        dwaMessageDlgOwned(this->mIF() ? this->mIF()->GetHWND() : nullptr, msg,
                           warning ? mtWarning : mtInformation, {mbOK}, 0);
    };
}

std::function<std::unique_ptr<IKoutenSetForm>(void* owner, TBrelToolManager* mgr)>& KoutenSetFormFactory() {
    static std::function<std::unique_ptr<IKoutenSetForm>(void*, TBrelToolManager*)> f;
    return f;
}

void TToolInsertCrossPoint::Created() {
    const auto& make = KoutenSetFormFactory();
    // Without an installed maker the tool simply runs without a window.
    if (!make)
        return;
    FView = make(mIF() ? mIF()->GetForm() : nullptr, ToolMgr());
    if (!FView)
        return;
    // The settings are read from the window at each apply, before Execute, so later changes in the
    // window count only from the next apply.
    FView->OnApply = [this] {
        SkipZero = FView->SkipZero();
        CalcHei = FView->CalcHei();
        ExtLen = FView->ExtLen();
        Execute();
    };
    TBrelToolManager* mgr = ToolMgr();
    // Captures the manager pointer alone, so closing the window reads nothing from the tool that
    // Cancel is ending.
    FView->OnClose = [mgr] {
        if (mgr)
            mgr->Cancel();
    };
    FView->Show();
}

void TToolInsertCrossPoint::InitTool() {
    TBrelTool::InitTool();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
}

std::vector<THeader*> TToolInsertCrossPoint::InsertCrossPnt() {
    std::vector<THeader*> made;
    IBrelInterface* w = mIF();
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    if (!sel || sel->Count() == 0) {
        if (Message)
            Message("選択図形がありません", false);
        return made;
    }
    std::vector<THeader*> sources;
    std::vector<std::vector<TPointX>> points;
    TInterLinesXyd lines;
    for (int32_t i = 0; i < sel->Count(); ++i) {
        THeader* h = sel->Headers(i);
        if (!h || !h->lpData)
            continue;
        const uint32_t type = uint32_t(h->nType);
        if (type != BREL_LINE && type != BREL_POLYLINE && type != BREL_POLYGON)
            continue;
        std::vector<TPointX> pts = Outline(h);
        if (pts.empty())
            continue;
        // Repeating the first point makes the closing edge an ordinary segment that can be
        // crossed; the repeat is taken off again before the figure is made.
        if (type == BREL_POLYGON)
            pts.push_back(pts.front());
        sources.push_back(h);
        // The figure's own ID is excluded so that it does not count as crossing itself. Sources,
        // lines and points grow together, and later steps pair them by index.
        lines.AddPolyline(int32_t(pts.size()), pts.data(), {int32_t(h->HeaderID)});
        points.push_back(std::move(pts));
    }
    if (sources.empty()) {
        if (Message)
            Message("選択図形に折れ線が含まれていないので、処理を中止します", true);
        return made;
    }
    TJO_CalcModes modes = jocmShapeVect;
    if (SkipZero)
        modes.Include(jocmSkipZero);
    lines.AddLayerGroup("0-4086");
    // The same answers as the line-set calculation, each polyline asking
    // only the figures near it.
    CalcInterLinesCrossIndexed(w->GetPlotCtl(), modes, ExtLen, lines);

    std::vector<std::vector<TPointX>> results;
    TYRecDoubleBuffer buf;
    for (int32_t j = 0; j < lines.Count() && size_t(j) < points.size(); ++j) {
        std::vector<TCrossOnSource> cross;
        const int32_t n = lines.GetInterCount(j, 0);
        const TInterXYD* ans = lines.GetInterXyd(j, 0);
        for (int32_t k = 0; ans && k < n; ++k)
            cross.push_back({ans[k].Pnt, ans[k].DataIdx});
        results.push_back(InsertCrossings(points[size_t(j)], cross, buf));
    }
    // Checked before anything in the drawing changes, since the loop below indexes results by
    // source.
    if (results.size() != sources.size()) {
        if (Message)
            Message("原因不明のエラー", false);
        return made;
    }
    TUndoItem* undo = nullptr;
    if (TUndoManager* m = w->GetUndoList())
        undo = m->AddUndoData(ueDelete);
    for (size_t i = 0; i < sources.size(); ++i) {
        THeader* src = sources[i];
        std::vector<TPointX>& r = results[i];
        uint16_t allowZ = src->nAllowZ;
        // Must be compared before the closing point is dropped, because points[i] still includes
        // it. A triangle has 4 points here; one crossing makes 5, but after the drop it would be 4
        // and the added point would go unnoticed.
        if (r.size() > points[i].size())
            allowZ = 2;
        const bool closed = uint32_t(src->nType) == BREL_POLYGON;
        if (closed && !r.empty())
            r.pop_back();
        if (r.empty())
            continue;
        TPolyLine poly;
        poly.nN = int32_t(r.size());
        // poly only borrows the vector's storage, so it must not be passed to FreePolyLine.
        poly.lpPoint = r.data();
        THeader* h = w->MakePolyline(poly, src->nAllowZ, closed);
        if (!h)
            continue;
        h->nType = closed ? int32_t(BREL_POLYGON) : int32_t(BREL_POLYLINE);
        h->CopyHead(*src, false, true);
        // Set after CopyHead so that copying the source's attributes cannot undo the changed
        // value.
        h->nAllowZ = allowZ;
        if (CalcHei) {
            TAll_CalcHeight calc;
            calc.AutoCalc(h);
        }
        SetHeaderPlot(h, false, -1);
        // Both figures are entered before the plot flags are switched below. The source is not
        // deleted, only taken out of the plot.
        if (undo) {
            undo->AddUndoHead(static_cast<void*>(src), -1);
            undo->AddUndoHead(static_cast<void*>(h), -1);
        }
        SetHeaderPlot(src, false, -1);
        SetHeaderPlot(h, true, -1);
        made.push_back(h);
    }
    w->SetModified(true);
    // The selection still names the replaced sources, so it is emptied before the redraw.
    sel->Clear();
    w->AllRedraw();
    if (ToolMgr())
        ToolMgr()->UpdateSelectShape();
    return made;
}

void RegisterInsertCrossPointTool() {
    RegisterToolClass(kToolInsertCrossPoint, &MakeToolOf<TToolInsertCrossPoint>);
}

} // namespace kel
