/*
 * Writes heights into the selected figures and keeps the tool window, the vertex indices of the
 * selection entries and the view in step. A selection change runs AdjustHInWindow, which loads the
 * window from the figures, then HGridClick, which turns the current row into the index of the
 * first entry. Clicks come in through SetHitInfo, where FbRefOn and FbAddOn, at most one of them
 * set, decide between picking a height, adding a position and leaving the click to the selection.
 * HInClick records the undo step before it writes; for heights at free positions it goes through
 * WriteResultPolyline, which can turn a line into a polyline.
 */
#include "engine/tools/HeightInput.h"

#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/HeaderList.h"
#include "engine/editwin/EditSettings.h"
#include "engine/render/FigureHeights.h"
#include "engine/sxf/SFigShapes.h"
#include "engine/sxf/SxfFeature.h"
#include "engine/tools/DigitText.h"
#include "engine/tools/RefHeights.h"
#include "engine/tools/SxfShapeUndo.h"
#include "platform/gdi/GdiObjects.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <numbers>

namespace kel {

// The function-local static is constructed on the first call, so the factory can be assigned even
// during the static initialisation of another source file. It is returned by reference because
// assigning through it is how it gets filled.
std::function<std::unique_ptr<IHIn00Form>(void* owner, TBrelToolManager* mgr)>& HIn00FormFactory() {
    static std::function<std::unique_ptr<IHIn00Form>(void*, TBrelToolManager*)> f;
    return f;
}

void ApplyPitchRows(std::vector<double>& heights, const std::vector<bool>& checked, int32_t top, int32_t last,
                    double pitch) {
    // Lists of different length are worked only as far as the shorter one reaches.
    const int32_t n = int32_t(std::min(heights.size(), checked.size()));
    if (top < 0 || top >= n)
        return;
    last = std::min(last, n - 1);
    // The pitch counts unchecked rows, not row numbers. Heights 10, 0, 7, 0 with row 2 checked,
    // top 0, last 3 and pitch 0.5 become 10, 10.5, 7, 11.
    double run = heights[size_t(top)];
    for (int32_t i = top + 1; i <= last; ++i) {
        if (checked[size_t(i)])
            continue;
        run += pitch;
        heights[size_t(i)] = run;
    }
}

std::string ElevPlotText(double z) {
    char buf[64];
    // The fixed three decimals guarantee a decimal point, so stripping zeros cannot eat into a
    // whole number: 100 gives "100.000", then "100.", then "100".
    std::snprintf(buf, sizeof buf, "%.3f", z);
    std::string s = buf;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // A small negative height such as -0.0004 is printed as "-0.000" and stripped to "-0".
    return s == "-0" ? "0" : s;
}

namespace {

// Gives the selection entries the data indices idx(i) (the list keeps its
// entries by figure and index, so they are entered again).
template <class F> void SetSelIndices(THeaderList* sel, F idx) {
    // Every new index is computed before Clear, because idx may itself read the present entries
    // through sel->Items.
    std::vector<std::pair<THeader*, int32_t>> entries;
    for (int32_t i = 0; i < sel->Count(); ++i)
        entries.push_back({sel->Headers(i), idx(i)});
    // A list that already holds the wanted indices is left alone.
    bool same = true;
    for (int32_t i = 0; i < sel->Count(); ++i)
        same = same && sel->Items(i).nIdx == entries[size_t(i)].second;
    if (same)
        return;
    sel->Clear();
    for (const auto& [h, i] : entries)
        sel->Add(h, i);
}

bool IsTextFigure(const THeader* h) {
    return h && (h->nType == BREL_TEXT || h->nType == BREL_SXFTEXT);
}

// One line, polygon, or polyline without an SXF shape other than an SXF
// polyline: a figure whose vertices can be edited one by one.
bool IsVertexFigure(THeader* h) {
    if (!h || !IsHeaderUsable(h, true))
        return false;
    if (h->nType == BREL_LINE || h->nType == BREL_POLYGON)
        return true;
    if (h->nType != BREL_POLYLINE)
        return false;
    return !h->OrgSxfShape || h->OrgSxfShape->FType == fnPOLYLINE;
}

// The caller must pass a line, polyline or polygon, since lpData is cast by type without a check.
// The closing point a polygon stores after its nN points is not returned.
std::vector<TPointX> VertexPoints(const THeader* h) {
    std::vector<TPointX> pts;
    if (h->nType == BREL_LINE) {
        const auto* l = static_cast<const TLine*>(h->lpData);
        pts.push_back({l->dX1, l->dY1, l->dZ1});
        pts.push_back({l->dX2, l->dY2, l->dZ2});
    } else {
        const auto* p = static_cast<const TPolyLine*>(h->lpData);
        pts.assign(p->lpPoint, p->lpPoint + p->nN);
    }
    return pts;
}

} // namespace

TToolHInput::TToolHInput(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {
    // The owner window is looked up when the question is asked, not when the tool is built.
    Ask = [this](const std::string& msg) {
        return dwaMessageDlgOwned(this->mIF() ? this->mIF()->GetHWND() : nullptr, msg, mtWarning,
                                  {mbOK, mbCancel}, 0) == mrOk;
    };
}

TToolHInput::~TToolHInput() {
    IBrelInterface* w = mIF();
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    if (sel) {
        // HGridClick may have left a vertex index in the entries. They go back to -1, meaning the
        // whole figure, and the figures are redrawn without the tool.
        SetSelIndices(sel, [](int32_t) { return -1; });
        std::vector<THeader*> figs;
        for (int32_t i = 0; i < sel->Count(); ++i)
            figs.push_back(sel->Headers(i));
        w->HeaderDraw(figs);
    }
}

void TToolHInput::Created() {
    // SetForm ends with AdjustHInWindow itself, so the direct call is needed only when no window
    // is made.
    const auto& make = HIn00FormFactory();
    if (make && mIF())
        SetForm(make(mIF()->GetForm(), ToolMgr()));
    else
        AdjustHInWindow();
}

void TToolHInput::SetForm(std::unique_ptr<IHIn00Form> form) {
    FForm = std::move(form);
    if (!FForm)
        return;
    // The callbacks capture this; the tool owns the window.
    FForm->OnApply = [this] { HInClick(); };
    FForm->OnGridClick = [this] { HGridClick(); };
    FForm->OnRefClick = [this](bool down) { RefClick(down); };
    FForm->OnAddClick = [this](bool down) { AddClick(down); };
    // Buttons and flags are reset before Cancel, because CanCancel answers false while either flag
    // is set and InitTool would merely leave the add mode.
    FForm->OnClose = [this] {
        FForm->SetRefDown(false);
        FForm->SetAddDown(false);
        FbRefOn = FbAddOn = false;
        if (ToolMgr())
            ToolMgr()->Cancel();
    };
    AdjustHInWindow();
}

void TToolHInput::InitTool() {
    // While the add mode is on, the first call only ends that mode and keeps the positions entered
    // so far. The next call does the full reset, including DataListClear.
    if (FbAddOn) {
        FbAddOn = false;
        if (FForm)
            FForm->SetAddDown(false);
        return;
    }
    TBrelTool::InitTool();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
    if (!FForm)
        return;
    FForm->DataListClear();
    IBrelInterface* w = mIF();
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    if (sel && sel->Count() > 0)
        FForm->Show();
    else
        FForm->Hide();
    HGridClick();
}

void TToolHInput::AdjustHInWindow() {
    IBrelInterface* w = mIF();
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    if (!FForm || !sel)
        return;
    // A selected text is a source of a height, not a target. The first one that reads as a number
    // other than 0 supplies textValue, then all texts leave the selection and only the remaining
    // figures decide what the window shows.
    TGetDigitText reader;
    bool haveText = false;
    double textValue = 0;
    for (int32_t i = 0; i < sel->Count() && !haveText; ++i) {
        THeader* h = sel->Headers(i);
        bool isDigit = false;
        double v = 0;
        if (IsTextFigure(h) && reader.GetValueHZ(h, isDigit, v) && isDigit && v != 0) {
            haveText = true;
            textValue = v;
        }
    }
    bool removed = false;
    // Runs from the end so that a removal does not shift the entries still to be visited.
    for (int32_t i = sel->Count() - 1; i >= 0; --i)
        if (IsTextFigure(sel->Headers(i))) {
            sel->Delete(sel->Headers(i), sel->Items(i).nIdx);
            removed = true;
        }
    if (removed)
        w->AllRedraw();
    if (sel->Count() == 1) {
        THeader* h = sel->Headers(0);
        if (IsVertexFigure(h)) {
            // The closed state is handed over separately, because VertexPoints omits the repeated
            // closing point of a polygon.
            FForm->SetShapeClose(h->nType == BREL_POLYGON);
            FForm->SetRefID(h->HeaderID);
            FForm->SetRefPoly(VertexPoints(h));
            FForm->SetObjectType(ztMulti);
        } else {
            FForm->SetObjectType(ztSingle);
            double z = GetHeaderHeight(h, sel->Items(0).nIdx);
            // Height 0 counts as not yet set here: for a circle, the height text near its centre
            // is offered instead. This only fills the field; the circle changes when the height is
            // applied.
            if (z == 0 && h->nType == BREL_CIRCLE) {
                const auto* c = static_cast<const TCircle*>(h->lpData);
                z = NearestHeightText(w->GetPlotCtl(), c->dX, c->dY, reader);
            }
            FForm->SetHValue(z);
        }
        FForm->Show();
    } else if (sel->Count() > 1) {
        FForm->DataListClear();
        FForm->SetObjectType(ztSingle);
        // Several figures have no common height to show, so the field is set only if a number text
        // was among them.
        if (haveText)
            FForm->SetHValue(textValue);
        FForm->Show();
    } else {
        // Also reached when only texts were selected, since they have been removed above.
        FForm->SetObjectType(ztSingle);
        FForm->Hide();
    }
    HGridClick();
}

bool TToolHInput::IsShapeSelect() {
    // In the reference and add modes clicks belong to the tool, so the selection must not change.
    if (FbRefOn || FbAddOn)
        return false;
    IBrelInterface* w = mIF();
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    // Without a selection, or outside the two vertex modes, no per-vertex input can be lost and no
    // question is asked. An empty Ask counts as consent.
    if (!sel || sel->Count() == 0 || !FForm || FForm->Mode() == zmSingle || FForm->Mode() == zmNonde)
        return true;
    return !Ask || Ask("図形の選択状態を変更しようとしています\r\n"
                       "選択状態を変更すると、頂点単位の入力データが破棄されますがよろしいですか？");
}

bool TToolHInput::SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) {
    IBrelInterface* w = mIF();
    const double x = AHitInfo.HitXYD.dX, y = AHitInfo.HitXYD.dY;
    QuerySelect = false;
    const TLuHInMode mode = FForm ? FForm->Mode() : zmSingle;
    // In the vertex modes the reference mode stays on after a pick, so further heights can be
    // taken without pressing the button again. In the other modes one pick ends it.
    const bool pointMode = mode == zmMulti || mode == zmMulti2;
    double h = 0;
    // A height text under the cursor is tried first, so it wins even while the reference or add
    // mode is on.
    if (w && FForm && PickTextHeight(w, x, y, h)) {
        FForm->SetRefHeight(h);
        if (FForm->IsVisible())
            FForm->BringToFront();
        if (!pointMode) {
            FbRefOn = false;
            FForm->SetRefDown(false);
        }
    } else if (w && FForm && FbRefOn) {
        double cx = 0, cy = 0;
        // cur tells PickReferenceHeight whether cx and cy hold the current row's point; without
        // one they are just 0.
        const bool cur = GetCurPoint(cx, cy);
        if (PickReferenceHeight(w, x, y, cx, cy, cur, h)) {
            FForm->SetRefHeight(h);
            if (!pointMode) {
                FbRefOn = false;
                FForm->SetRefDown(false);
            }
        }
    } else if (FForm && FbAddOn) {
        int32_t no = -1;
        double len = 0, px = 0, py = 0;
        // A negative no means a place between vertices, entered by its length along the figure;
        // otherwise no is the number of an existing vertex. Ctrl is passed on as pntOnly.
        if (GetGeo1(x, y, (AHitInfo.HitXYD._Shift & kShiftCtrl) != 0, no, len, px, py)) {
            if (no < 0)
                FForm->AddLen(len);
            else
                FForm->AddPnt(no);
        }
        if (w)
            w->WorkRedraw();
    } else {
        QuerySelect = true;
    }
    // The base class gets its own variable, so it cannot overwrite the QuerySelect decided above.
    bool dummy = false;
    return TBrelTool::SetHitInfo(AHitInfo, dummy);
}

void TToolHInput::DoDblClick(const THitXYD&) {
    if (FForm && FForm->Mode() == zmSingle)
        HInClick();
}

// The undo step must succeed before anything is written. The one-height and vertex modes then end
// by clearing the selection, while the position mode keeps the figure selected, moves on to the
// vertex rows and returns early.
bool TToolHInput::HInClick() {
    IBrelInterface* w = mIF();
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    // The SXF shapes are recorded with the figures: the point modes may
    // change a shape's kind, points and heights, the one-height mode its
    // heights.
    if (!w || !sel || !FForm || !AddMovePntUndoWithSxf(w))
        return false;
    const TLuHInMode mode = FForm->Mode();
    if (mode != zmMulti && mode != zmMulti2) {
        const double z = FForm->HValue();
        // The entry's index goes along with the height: HGridClick keeps it for point clouds and
        // sets it to -1 for other figures in this mode.
        for (int32_t i = 0; i < sel->Count(); ++i)
            SetHeaderHeight(sel->Headers(i), z, sel->Items(i).nIdx);
        if (sel->Count() > 0)
            w->SetModified(true);
    } else {
        w->SetModified(true);
        THeader* f = sel->Headers(0);
        // Only the low byte is replaced, the higher bits stay: 0x0301 becomes 0x0302.
        f->nAllowZ = (f->nAllowZ & ~0xFF) | 2;
        if (mode == zmMulti) {
            const int32_t n = FForm->HCount();
            if (f->nType == BREL_LINE) {
                auto* l = static_cast<TLine*>(f->lpData);
                if (n > 0)
                    l->dZ1 = FForm->HValues(0);
                if (n > 1)
                    l->dZ2 = FForm->HValues(1);
            } else if (f->nType == BREL_POLYLINE || f->nType == BREL_POLYGON) {
                auto* p = static_cast<TPolyLine*>(f->lpData);
                // The row count and the vertex count may differ; only vertices that have a row are
                // written.
                for (int32_t i = 0; i < std::min(n, p->nN); ++i)
                    p->lpPoint[i].dZ = FForm->HValues(i);
                // The closing point of a polygon repeats the first.
                if (f->nType == BREL_POLYGON && p->nN > 0)
                    p->lpPoint[p->nN].dZ = p->lpPoint[0].dZ;
            }
            // The SXF shape's height list grows to the points and follows.
            if (f->OrgSxfShape) {
                std::vector<double> hs;
                for (int32_t i = 0; i < n; ++i)
                    hs.push_back(FForm->HValues(i));
                SetShapeHeights(f->OrgSxfShape, hs);
            }
        } else {
            // Read now, because DataListClear below empties the list it comes from.
            const int32_t insIndex = FForm->List10().InsIndex();
            WriteResultPolyline(f);
            // Cleared here explicitly, as InitTool returns before its own DataListClear if the add
            // mode is still on.
            FForm->DataListClear();
            InitTool();
            if (sel->Count() == 1) {
                // The figure is entered again as a whole, since its type and number of vertices
                // may just have changed.
                sel->Clear();
                sel->Add(f, -1);
                if (ToolMgr())
                    ToolMgr()->UpdateSelectShape();
                w->AllRedraw();
            }
            FForm->SwitchToMulti();
            // Must follow SwitchToMulti, because the index applies to the grid being shown.
            // HGridClick then marks that vertex; with no inserted position, row 0 is taken.
            FForm->SetSelectIndex(insIndex < 0 ? 0 : insIndex);
            HGridClick();
            return true;
        }
    }
    sel->Clear();
    w->AllRedraw();
    if (ToolMgr())
        ToolMgr()->UpdateSelectShape();
    else
        AdjustHInWindow();
    return true;
}

void TToolHInput::WriteResultPolyline(THeader* f) {
    const std::vector<TPointX>& ans = FForm->List10().AnsPoly();
    f->nAllowZ = (f->nAllowZ & ~0xFF) | 2;
    if (f->nType != BREL_LINE && f->nType != BREL_POLYLINE && f->nType != BREL_POLYGON)
        return;
    // A line record has room for two points only, so a line with one added position, 3 points in
    // all, must become a polyline.
    if (f->nType == BREL_LINE && ans.size() >= 3) {
        BrelFreeMem(f->lpData);
        // TPolyLine() initialises the raw memory, which the nN comparison and FreePolyLine further
        // down read.
        f->lpData = new (BrelAllocMem(sizeof(TPolyLine))) TPolyLine();
        f->nType = BREL_POLYLINE;
        // Its SXF line becomes an SXF polyline that keeps the line's header
        // values (layer, colour, line kind and width).
        TSFigShape* shape = f->OrgSxfShape;
        if (shape && shape->FType == fnLINE && shape->lpStruct) {
            const auto* line = static_cast<const TLine_Struct*>(shape->lpStruct);
            auto* poly = static_cast<TPolyline_Struct*>(SxfAlloc(sizeof(TPolyline_Struct)));
            // Fields not copied from the line start as zero; the points follow in
            // WriteShapePoints.
            std::memset(static_cast<void*>(poly), 0, sizeof(TPolyline_Struct));
            poly->layer = line->layer, poly->color = line->color;
            poly->type = line->type, poly->line_width = line->line_width;
            // The line record may be freed only after its header values have been copied.
            FreeSxfFeatureKind(fnLINE, shape->lpStruct);
            shape->lpStruct = poly;
            shape->FType = fnPOLYLINE;
            std::memset(shape->FeatureName, 0, sizeof shape->FeatureName);
            // The eight letters are copied without a terminator; the zeros written just before
            // provide it.
            std::memcpy(shape->FeatureName, "POLYLINE", 8);
        }
    }
    // Runs after the conversion, so the shape already has its final kind when it receives the
    // points.
    WriteShapePoints(f, ans);
    if (f->nType == BREL_LINE) {
        auto* l = static_cast<TLine*>(f->lpData);
        if (ans.size() >= 2) {
            l->dX1 = ans[0].dX, l->dY1 = ans[0].dY, l->dZ1 = ans[0].dZ;
            l->dX2 = ans[1].dX, l->dY2 = ans[1].dY, l->dZ2 = ans[1].dZ;
        }
        return;
    }
    auto* p = static_cast<TPolyLine*>(f->lpData);
    const bool polygon = f->nType == BREL_POLYGON;
    const int32_t n = int32_t(ans.size());
    // Storage is replaced only when the count changes. A polygon going from 4 to 5 vertices
    // allocates 6 points, sets nN to 5 and repeats point 0 at index 5. nN is set after
    // AllocPolyLine, whose count includes the closing point.
    if (p->nN != n) {
        FreePolyLine(*p);
        // A polygon keeps its closing point after the counted ones.
        AllocPolyLine(*p, n + (polygon ? 1 : 0));
        p->nN = n;
    }
    for (int32_t i = 0; i < n; ++i)
        p->lpPoint[i] = ans[size_t(i)];
    if (polygon && n > 0)
        p->lpPoint[n] = p->lpPoint[0];
}

void TToolHInput::WriteShapePoints(THeader* f, const std::vector<TPointX>& ans) {
    TSFigShape* shape = f->OrgSxfShape;
    if (!shape || ans.empty())
        return;
    // A member of a composite figure keeps its shape in the frame of each
    // placement, undone from the last placement to the first.
    std::vector<TPointX> local = ans;
    TPlotCtl* plot = mIF() ? mIF()->GetPlotCtl() : nullptr;
    // The loop is skipped without a plot or placement list, and the points then go into the shape
    // in drawing coordinates.
    for (int32_t k = f->SFigLocCount - 1; k >= 0 && plot && f->SFigLocList; --k) {
        const TBrel_Sfigloc_Struct* loc = GetSfigLocParam(plot, f->SFigLocList[k]);
        if (!loc)
            continue;
        // The placement angle is in degrees and is negated to turn the points back.
        const double t = -loc->angle * std::numbers::pi / 180, c = std::cos(t), s = std::sin(t);
        for (TPointX& q : local) {
            // Undoes shift, rotation and scale in that order. With a placement at (10, 5), angle
            // 90 and ratios 2, the point (10, 9) gives a = 0, b = 4, is turned to (4, 0) and
            // scaled to (2, 0). A ratio of 0 is skipped to avoid the division, and dZ stays as it
            // is.
            const double a = q.dX - loc->x, b = q.dY - loc->y;
            q.dX = loc->ratio_x != 0 ? (a * c - b * s) / loc->ratio_x : a * c - b * s;
            q.dY = loc->ratio_y != 0 ? (a * s + b * c) / loc->ratio_y : a * s + b * c;
        }
    }
    SetSFigShapePoints(shape, int32_t(local.size()), local.data(), true, false);
}

void TToolHInput::HGridClick() {
    IBrelInterface* w = mIF();
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    if (!FForm || !sel || sel->Count() == 0)
        return;
    THeader* first = sel->Headers(0);
    switch (FForm->Mode()) {
    case zmMulti: {
        const int32_t row = FForm->SelectIndex();
        double x = 0, y = 0;
        if (FForm->AutoScroll() && GetCurPoint(x, y))
            w->MoveViewCenter(x, y);
        // A line has just two vertices: row 0 is its start, any other row its end.
        const int32_t vertex = first->nType == BREL_LINE ? (row == 0 ? 0 : 1) : row;
        // Only the first entry carries the vertex index; row 2 of a polyline gives it index 2.
        SetSelIndices(sel, [&](int32_t i) { return i == 0 ? vertex : sel->Items(i).nIdx; });
        w->HeaderDraw({first});
        w->WorkRedraw();
        break;
    }
    case zmMulti2:
        // The rows are free positions here, not vertices, so no vertex index applies. DrawShape
        // marks them instead.
        SetSelIndices(sel, [](int32_t) { return -1; });
        w->WorkRedraw();
        break;
    default:
        // A point cloud's index is part of what was selected and must survive; other figures are
        // taken whole.
        SetSelIndices(sel, [&](int32_t i) {
            const uint32_t t = sel->Headers(i)->nType;
            return t == BREL_POINTCLOUD || t == BREL_POINTCLOUD_DIV ? sel->Items(i).nIdx : -1;
        });
        first = sel->Headers(0);
        w->HeaderDraw({first});
        break;
    }
}

void TToolHInput::RefClick(bool down) {
    // Switching one mode on ends the other. The guide text is refreshed because it depends on both
    // flags.
    FbRefOn = down;
    if (down)
        FbAddOn = false;
    if (IBrelInterface* w = mIF())
        w->ShowGuideMes(0);
}

void TToolHInput::AddClick(bool down) {
    FbAddOn = down;
    if (down)
        FbRefOn = false;
    if (IBrelInterface* w = mIF()) {
        w->ShowGuideMes(0);
        // DrawShape draws its crosses differently in the add mode, so the work image is renewed as
        // well.
        w->WorkRedraw();
    }
}

bool TToolHInput::GetGeo1(double x, double y, bool pntOnly, int32_t& no, double& len, double& px,
                          double& py) {
    IBrelInterface* w = mIF();
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    // A length or vertex number has a meaning only against one figure, so any other selection
    // count is refused.
    if (!FbAddOn || !sel || sel->Count() != 1)
        return false;
    double ass = 0;
    return w->GetGeo1(sel->Headers(0), x, y, pntOnly, no, len, px, py, ass);
}

// Yields the drawing position of the current row; x and y are set only when it returns true. The
// one-height mode has no such point.
bool TToolHInput::GetCurPoint(double& x, double& y) {
    IBrelInterface* w = mIF();
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    if (!FForm || !sel || sel->Count() == 0)
        return false;
    THeader* h = sel->Headers(0);
    const int32_t row = FForm->SelectIndex();
    switch (FForm->Mode()) {
    case zmMulti: {
        if (h->nType == BREL_LINE) {
            const auto* l = static_cast<const TLine*>(h->lpData);
            x = row == 0 ? l->dX1 : l->dX2;
            y = row == 0 ? l->dY1 : l->dY2;
            return true;
        }
        if (h->nType != BREL_POLYLINE && h->nType != BREL_POLYGON)
            return false;
        const auto* p = static_cast<const TPolyLine*>(h->lpData);
        // The window's row may lie outside the figure's vertices and is checked before indexing.
        if (row < 0 || row >= p->nN)
            return false;
        x = p->lpPoint[row].dX;
        y = p->lpPoint[row].dY;
        return true;
    }
    case zmMulti2: {
        const THIN10List& l = FForm->List10();
        if (row < 0 || row >= l.Count())
            return false;
        x = l.Items(row)->Point.dX;
        y = l.Items(row)->Point.dY;
        return true;
    }
    default:
        return false;
    }
}

void TToolHInput::DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) {
    IBrelInterface* w = mIF();
    if (!canvas || !w || !FForm)
        return;
    // Kept for the add mode preview at the end of this method.
    FMouseX = xyd.dX, FMouseY = xyd.dY;
    FMouseCtrl = (xyd._Shift & kShiftCtrl) != 0;
    const int32_t width = FbAddOn ? 1 : 2;
    auto cross = [&](double X, double Y, uint32_t colour, int32_t penWidth, int32_t extra) {
        double px = 0, py = 0;
        w->ConvAxis1(X, Y, px, py);
        // Rounds to the nearest pixel, then moves to the canvas origin: px 120.6 with iOrgX 100
        // gives 121 - 100 = 21.
        const int32_t x = int32_t(std::floor(px + 0.5)) - xyd.iOrgX,
                      y = int32_t(std::floor(py + 0.5)) - xyd.iOrgY;
        auto pen = gdi::TGdiPen::Create(gdi::PS_SOLID, penWidth, colour);
        canvas->SelectObject(pen.get());
        canvas->MoveToEx(x - 4, y - 4, nullptr);
        // LineTo leaves out its end pixel, so x + 5 makes the stroke reach x + 4 and match the x -
        // 4 side.
        canvas->LineTo(x + 5 + extra, y + 5 + extra);
        canvas->MoveToEx(x - 4, y + 4, nullptr);
        canvas->LineTo(x + 5 + extra, y - 5 - extra);
    };
    // GDI colours hold red in the lowest byte.
    constexpr uint32_t kRed = 0x0000FF, kLime = 0x00FF00;
    if (FForm->Mode() == zmMulti2) {
        const THIN10List& l = FForm->List10();
        const int32_t cur = FForm->SelectIndex();
        for (int32_t i = 0; i < l.Count(); ++i)
            cross(l.Items(i)->Point.dX, l.Items(i)->Point.dY, i == cur ? kRed : kLime, width,
                  FbAddOn ? 1 : 0);
    }
    // The vertex heights of the grid beside their vertices, in a 20-point
    // font (red for the current row).
    THeaderList* sel = w->GetHeaderList();
    if (FForm->Mode() == zmMulti && !backup && sel && sel->Count() > 0 &&
        ReadRegBool("TeskLu", "ELEVPLOTMODE", true)) {
        THeader* h = sel->Headers(0);
        // The type is tested first because VertexPoints casts lpData; other figures get no texts.
        const std::vector<TPointX> pts =
            h->nType == BREL_LINE || h->nType == BREL_POLYLINE || h->nType == BREL_POLYGON
                ? VertexPoints(h)
                : std::vector<TPointX>{};
        gdi::TLogFontA lf{};
        lf.lfHeight = -27; // 20 points at 96 dots an inch
        lf.lfWeight = 400;
        lf.lfCharSet = 128;
        auto font = gdi::TGdiFont::Create(lf);
        canvas->SelectObject(font.get());
        canvas->SetBkMode(gdi::TRANSPARENT);
        const int32_t cur = FForm->SelectIndex();
        // Bounded by both the vertices and the grid rows, whose numbers may differ.
        for (int32_t i = 0; i < int32_t(pts.size()) && i < FForm->HCount(); ++i) {
            double px = 0, py = 0;
            w->ConvAxis1(pts[size_t(i)].dX, pts[size_t(i)].dY, px, py);
            // The text comes from the grid, not from the figure, so heights entered but not yet
            // applied are shown.
            const std::string t = ElevPlotText(FForm->HValues(i));
            canvas->SetTextColor(i == cur ? kRed : 0x808080);
            canvas->TextOutA(int32_t(std::floor(px + 0.5)) - xyd.iOrgX + 5,
                             int32_t(std::floor(py + 0.5)) - xyd.iOrgY + 5, t.c_str(), int32_t(t.size()));
        }
    }
    if (FbAddOn && !backup) {
        int32_t no = -1;
        double len = 0, px = 0, py = 0;
        // Uses the same GetGeo1 call and Ctrl state as SetHitInfo, so the red cross shows where a
        // click would add a position.
        if (GetGeo1(FMouseX, FMouseY, FMouseCtrl, no, len, px, py))
            cross(px, py, kRed, 2, 0);
    }
}

std::string TToolHInput::GetGuideMessage(uint32_t) {
    std::string s = "高さ入力";
    if (FbRefOn)
        s += " (高さ参照中)";
    else if (FbAddOn)
        s += " (高さ指定位置設定)";
    return s;
}

std::string TToolHInput::GetHintMessage() {
    if (FbRefOn)
        return "高さを参照する図形を指示";
    if (FbAddOn)
        return "高さを入力する位置を指示";
    // A visible window means figures have been selected, so the hint turns from choosing a figure
    // to applying the height.
    if (FForm && FForm->IsVisible())
        return "適用ボタンで選択図形の高さを一括設定";
    return "高さを入力する図形を指示";
}

} // namespace kel
