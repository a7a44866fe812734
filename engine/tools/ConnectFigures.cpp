/*
 * Joins figures into one polyline through a row of connecting points, edits that row, and runs the
 * interactive tool that collects it. The tool takes two end picks, lays a straight row in
 * ConnectInit, lets clicks move the inner points, and ApplyClick hands the row to ConnectFigures.
 * ConnectFigures settles direction and heights, makes the new figure and swaps it for the old ones
 * through Replace. The form works on the tool's own Points through a pointer, so both see the same
 * row. FHitIdx is the index of the inner point being moved, or -1.
 */
#include "engine/tools/ConnectFigures.h"

#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/drawing/HeaderList.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/render/HitTest.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

// Copies the points into a vector so the polyline can be freed here. A null buffer or a count of
// zero or less gives an empty vector, which ConnectFigures treats as nothing to join.
std::vector<TPointX> Outline(const THeader* h) {
    TPolyLine p;
    HeaderToPolyLine(h, p);
    std::vector<TPointX> v;
    if (p.lpPoint)
        v.assign(p.lpPoint, p.lpPoint + std::max(p.nN, 0));
    FreePolyLine(p);
    return v;
}

// Compares heights exactly, with no tolerance. Fewer than two points do not count as level.
bool ConstZ(const std::vector<TPointX>& v) {
    if (v.size() < 2)
        return false;
    for (const TPointX& p : v)
        if (!(p.dZ == v[0].dZ))
            return false;
    return true;
}

void SetAllZ(std::vector<TPointX>& v, double z) {
    for (TPointX& p : v)
        p.dZ = z;
}

// Heights along the connector between its first and last Z by plan length.
void Interpolate(std::vector<TPointX>& c) {
    // s is the plan length run so far at each point: steps of 3 and 1 give 0, 3, 4. The caller
    // must pass a non-empty row, because front() and back() are read unchecked.
    std::vector<double> s(c.size(), 0);
    for (size_t i = 1; i < c.size(); ++i)
        s[i] = s[i - 1] + std::hypot(c[i].dX - c[i - 1].dX, c[i].dY - c[i - 1].dY);
    const double z0 = c.front().dZ, z1 = c.back().dZ, total = s.back();
    // If the points all coincide in plan there is no length to spread the heights over, so each
    // takes the first Z.
    for (size_t i = 0; i < c.size(); ++i)
        c[i].dZ = total > 0 ? nubHDaiked(0, z0, total, z1, s[i]) : z0;
}

// Gives the fill kinds an order, so a join can keep the higher one of its two figures.
int32_t SurfaceRank(TBrelFillAttr a) {
    return a == mfOnFill ? 2 : a == mfOffFill ? 1 : 0;
}

// Swaps the old figures for the new one. The undo item is filled while made is hidden and the old
// figures are still shown, which is the state before the join; hiding the old ones earlier would
// change what there is to record. f2 is null when a single figure was closed.
THeader* Replace(IBrelInterface* w, THeader* made, THeader* f1, THeader* f2, bool wasSelected) {
    TPlotCtl* plot = w->GetPlotCtl();
    std::vector<THeader*> old;
    gdi::TGdiRect rect{};
    CollectVisibleHeaders(old, plot, f1, rect);
    if (f2 && f2 != f1)
        CollectVisibleHeaders(old, plot, f2, rect);
    SetHeaderPlot(made, false, -1);
    if (TUndoManager* undo = w->GetUndoList())
        if (TUndoItem* item = undo->AddUndoData(ueDelete)) {
            item->AddUndoHead(static_cast<void*>(made), -1);
            for (THeader* h : old)
                item->AddUndoHead(static_cast<void*>(h), -1);
        }
    for (THeader* h : old)
        SetHeaderPlot(h, false, -1);
    w->AreaPlot(rect);
    SetHeaderPlot(made, true, -1);
    if (wasSelected)
        if (THeaderList* sel = w->GetHeaderList())
            sel->Add(made, -1);
    // A join changes the drawing: closing the window must ask.
    w->SetModified(true);
    w->HeaderDraw({made});
    return made;
}

// poly borrows the memory of pts, so it is not given to FreePolyLine. The head comes from the
// source figure, which must therefore already carry the attributes wanted in the result. Returns
// null when no polyline was made.
THeader* Make(IBrelInterface* w, std::vector<TPointX>& pts, uint16_t allowZ, bool closed, THeader* from) {
    TPolyLine poly;
    poly.nN = int32_t(pts.size());
    poly.lpPoint = pts.data();
    THeader* h = w->MakePolyline(poly, allowZ, closed);
    if (h)
        h->CopyHead(*from, false, false);
    return h;
}

} // namespace

// Splits the way into count - 1 equal steps: count 4 from X 0 to 9 gives 0, 3, 6, 9. Raising count
// to 2 keeps the divisor above zero. The two ends get their heights here, while inner points keep
// Z 0.
std::vector<TPointX> StraightConnector(const TPointX& p0, const TPointX& p1, int32_t count) {
    count = std::max(count, 2);
    std::vector<TPointX> c(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const double t = double(i) / double(count - 1);
        c[size_t(i)] = TPointX(p0.dX + (p1.dX - p0.dX) * t, p0.dY + (p1.dY - p0.dY) * t, 0);
    }
    c.front().dZ = p0.dZ;
    c.back().dZ = p1.dZ;
    return c;
}

// One figure given twice is closed into a polygon; two figures become outline a, the inner
// connector points, then outline b. A missing interface or figure, a short connector or an empty
// outline returns null before anything is changed.
THeader* ConnectFigures(IBrelInterface* w, const TConnectEnd& a, const TConnectEnd& b,
                        std::vector<TPointX> connector) {
    if (!w || !a.Figure || !b.Figure || connector.size() < 2)
        return nullptr;
    THeaderList* sel = w->GetHeaderList();
    // Read before the old figures are replaced, so that Replace can select the new one if either
    // source was selected.
    const bool wasSelected = sel && (sel->IndexOf(a.Figure, -1) >= 0 || sel->IndexOf(b.Figure, -1) >= 0);

    if (a.Figure == b.Figure) {
        std::vector<TPointX> outline = Outline(a.Figure);
        if (outline.empty())
            return nullptr;
        Interpolate(connector);
        // The connector's ends stand for the picked ends, which the outline already contains.
        // Adding them too would double those points.
        const std::vector<TPointX> inner2(connector.begin() + 1, connector.end() - 1);
        auto d2 = [](const TPointX& p, const TPointX& q) {
            return (p.dX - q.dX) * (p.dX - q.dX) + (p.dY - q.dY) * (p.dY - q.dY);
        };
        // The outline has to end where the connector starts, otherwise the polygon would cross
        // itself. For an outline from X 0 to 10 and a connector starting at 0, the squared
        // distances are 100 to its back and 0 to its front, so it is reversed. Plan distance
        // decides here, not the Last flag.
        if (!(d2(connector.front(), outline.back()) < d2(connector.front(), outline.front())))
            std::reverse(outline.begin(), outline.end());
        outline.insert(outline.end(), inner2.begin(), inner2.end());
        THeader* made = Make(w, outline, a.Figure->nAllowZ, true, a.Figure);
        return made ? Replace(w, made, a.Figure, nullptr, wasSelected) : nullptr;
    }

    std::vector<TPointX> o1 = Outline(a.Figure), o2 = Outline(b.Figure);
    if (o1.empty() || o2.empty())
        return nullptr;
    const bool h1 = GetHeaderAllowZ(a.Figure) == 2, h2 = GetHeaderAllowZ(b.Figure) == 2;
    const bool c1 = ConstZ(o1), c2 = ConstZ(o2);
    // Outline 1 ends at its picked end, outline 2 starts at its picked end.
    if (!a.Last)
        std::reverse(o1.begin(), o1.end());
    if (b.Last)
        std::reverse(o2.begin(), o2.end());
    // The heights follow the figure whose AllowZ is 2. If that is b alone, everything takes the Z
    // of b's picked end; if it is a alone, or both are level, the Z of a's. If both have it and at
    // least one is not level, the outlines keep their heights and the connector slopes between
    // them. If neither has it, no Z is touched and allowZ stays 1.
    uint16_t allowZ = 1;
    if (!h1 && h2) {
        allowZ = b.Figure->nAllowZ;
        // The reversals above must be done by now: they make o2.front() and o1.back() the picked
        // ends.
        const double z = o2.front().dZ;
        SetAllZ(connector, z);
        SetAllZ(o1, z);
    } else if (h1 && (!h2 || (c1 && c2))) {
        allowZ = a.Figure->nAllowZ;
        // Two level figures at 10 and 12 come out at 10 throughout.
        const double z = o1.back().dZ;
        SetAllZ(connector, z);
        SetAllZ(o2, z);
    } else if (h1 && h2) {
        allowZ = a.Figure->nAllowZ;
        connector.front().dZ = o1.back().dZ;
        connector.back().dZ = o2.front().dZ;
        Interpolate(connector);
    }
    std::vector<TPointX> result = o1;
    // Skips the connector's first and last point, as o1 and o2 supply the picked ends themselves.
    result.insert(result.end(), connector.begin() + 1, connector.end() - 1);
    result.insert(result.end(), o2.begin(), o2.end());
    // The first figure takes the lighting and the higher-ranked surface kind.
    if (!a.Figure->GetLighting() && b.Figure->GetLighting())
        a.Figure->SetLighting(true);
    if (SurfaceRank(b.Figure->GetFillAttr()) > SurfaceRank(a.Figure->GetFillAttr()))
        a.Figure->SetFillAttr(b.Figure->GetFillAttr());
    // Make copies the head of a.Figure, so lighting and fill kind have to be settled before this
    // call.
    THeader* made = Make(w, result, allowZ, false, a.Figure);
    return made ? Replace(w, made, a.Figure, b.Figure, wasSelected) : nullptr;
}

} // namespace kel

#include "engine/editwin/EditSettings.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/mathul/Mathul.h"

#include <cmath>

namespace kel {

// Here count includes the two ends. Going from 2 points to 4 puts two default points before the
// last one; going from 5 to 2 erases indices 1 to 3, so the first and last survive.
void ConnSetCount(std::vector<TPointX>& pts, int32_t count) {
    const size_t want = size_t(std::max(count, 2));
    while (pts.size() < 2)
        pts.emplace_back();
    if (pts.size() < want)
        pts.insert(pts.end() - 1, want - pts.size(), TPointX());
    else if (pts.size() > want)
        pts.erase(pts.end() - 1 - (pts.size() - want), pts.end() - 1);
}

bool ConnInsertPoint(std::vector<TPointX>& pts, int32_t n) {
    if (n <= 0 || size_t(n) >= pts.size())
        return false;
    const TPointX& a = pts[size_t(n) - 1];
    const TPointX& b = pts[size_t(n)];
    // Computed before the insert, which may move the vector's memory and leave a and b dangling.
    const TPointX mid((a.dX + b.dX) / 2, (a.dY + b.dY) / 2, 0);
    pts.insert(pts.begin() + n, mid);
    return true;
}

bool ConnDeletePoint(std::vector<TPointX>& pts, int32_t n) {
    // Testing n <= 0 first keeps a negative index from turning into a huge size_t.
    if (n <= 0 || size_t(n) + 1 >= pts.size())
        return false;
    pts.erase(pts.begin() + n);
    return true;
}

bool ConnMoveUp(std::vector<TPointX>& pts, int32_t n) {
    // Index 1 may not move up, because it would trade places with the start. Of five points, 2 and
    // 3 can move up.
    if (n < 2 || size_t(n) + 1 >= pts.size())
        return false;
    std::swap(pts[size_t(n)], pts[size_t(n) - 1]);
    return true;
}

bool ConnMoveDown(std::vector<TPointX>& pts, int32_t n) {
    // The last inner point may not trade places with the end. Of five points, 1 and 2 can move
    // down.
    if (n <= 0 || size_t(n) + 2 >= pts.size())
        return false;
    std::swap(pts[size_t(n)], pts[size_t(n) + 1]);
    return true;
}

TToolConnect::TToolConnect(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {}

TToolConnect::~TToolConnect() = default;

// Without a factory or an interface the tool goes on with no form, which is why later uses of
// FForm test it.
void TToolConnect::Created() {
    const auto& make = LuToolFormServices().MakeConn00Form;
    if (make && mIF())
        SetForm(make(mIF()->GetForm(), ToolMgr()));
}

void TToolConnect::SetForm(std::unique_ptr<IConn00Form> form) {
    FForm = std::move(form);
    if (!FForm)
        return;
    // The form keeps working on this one vector, so its contents may be replaced but a Refresh has
    // to follow. FForm is declared after Points and is thus destroyed first.
    FForm->Attach(&Points);
    FForm->OnApply = [this] { ApplyClick(); };
    FForm->OnGridClick = [this] {
        if (mIF())
            mIF()->WorkRedraw();
    };
    FForm->OnCancel = [this] {
        if (ToolMgr())
            ToolMgr()->InitTool();
        else
            InitTool();
        if (mIF())
            mIF()->ShowGuideMes(0);
    };
    FForm->OnClose = FForm->OnCancel;
}

// Works in two stages. While a point is held, a call just lets go of it and keeps the row; with
// none held, it goes back to the first pick and empties Points.
void TToolConnect::InitTool() {
    if (FHitIdx < 0) {
        TBrelTool::InitTool();
        SetToolAttr(taToggle);
        SetActions({TOneAction{evTanten}, TOneAction{evTanten}, TOneAction{evStop}});
        Points.clear();
        if (FForm) {
            FForm->Hide();
            FForm->Refresh();
        }
    }
    FHitIdx = -1;
}

std::string TToolConnect::GetHintMessage() {
    switch (ActionIndex()) {
    case 0:
        return "端点を指示(1/2点目)";
    case 1:
        return "端点を指示(2/2点目)";
    default:
        return "適用ボタン/ダブルクリックで図形を接続";
    }
}

// Both picks must be stored already. inserted counts the points between the ends, so 3 gives a row
// of 5 and a negative value gives the two ends alone. Earlier edits of the row are lost.
void TToolConnect::ConnectInit(int32_t inserted) {
    const THitInfo* e0 = GetHitInfo(0);
    const THitInfo* e1 = GetHitInfo(1);
    Points =
        StraightConnector(TPointX(e0->HitXYD.dX, e0->HitXYD.dY, e0->HitXYD.dZ),
                          TPointX(e1->HitXYD.dX, e1->HitXYD.dY, e1->HitXYD.dZ), std::max(inserted, 0) + 2);
}

bool TToolConnect::SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) {
    // Read before the base class takes the pick, so the code below still knows which pick this
    // was.
    const int32_t step = ActionIndex();
    if (step < 2) {
        TBrelTool::SetHitInfo(AHitInfo, QuerySelect);
        // The exclusion names the end as well as the figure, because picking one figure for both
        // ends is how ConnectFigures comes to close it.
        if (step == 0)
            GetActions(1)->SetExcludedFigure(AHitInfo.HitShape, AHitInfo.iTanFlg);
        else {
            ConnectInit(ReadRegInteger("TeskLu", "ConnectCount", 0));
            if (FForm) {
                FForm->Refresh();
                FForm->Show();
            }
        }
        return false;
    }
    QuerySelect = false;
    IBrelInterface* w = mIF();
    if (!w)
        return false;
    const double x = AHitInfo.HitXYD.dX, y = AHitInfo.HitXYD.dY;
    // Clicks on the row work in pairs: one takes hold of a point, the next puts it down here with
    // its Z unchanged. The size test covers a row that the form has shortened in between.
    if (FHitIdx >= 0) {
        if (size_t(FHitIdx) < Points.size())
            Points[size_t(FHitIdx)].dX = x, Points[size_t(FHitIdx)].dY = y;
        FHitIdx = -1;
        w->WorkRedraw();
        return false;
    }
    const gdi::TGdiRect hit = w->GetHitRect(x, y);
    // The bounds leave out both ends, which stay where they were picked. If several points lie
    // under the click, the first in the row is taken.
    for (size_t i = 1; i + 1 < Points.size(); ++i) {
        double px = 0, py = 0;
        w->ConvAxis1(Points[i].dX, Points[i].dY, px, py);
        const int32_t ix = int32_t(std::floor(px + 0.5)), iy = int32_t(std::floor(py + 0.5));
        // Tests whether the 7 pixel box around the point overlaps the hit rectangle. With ix = 100
        // the box spans 97 to 103, so a rectangle starting at 103 still meets it and one starting
        // at 104 does not.
        if (ix - 3 < hit.right && hit.left < ix + 4 && iy - 3 < hit.bottom && hit.top < iy + 4) {
            FHitIdx = int32_t(i);
            break;
        }
    }
    return false;
}

void TToolConnect::DoDblClick(const THitXYD&) {
    if (ActionIndex() == 2)
        ApplyClick();
}

bool TToolConnect::CanCancel() {
    if (ActionIndex() == 2 && FHitIdx >= 0)
        return false;
    return TBrelTool::CanCancel();
}

THeader* TToolConnect::ApplyClick() {
    if (ActionIndex() != 2 || Points.size() < 2)
        return nullptr;
    const THitInfo* e0 = GetHitInfo(0);
    const THitInfo* e1 = GetHitInfo(1);
    // An iTanFlg of 1 is passed on as the figure's last point, other values as its first. On null
    // the tool stays in this step with its row intact.
    THeader* made =
        ConnectFigures(mIF(), {e0->HitShape, e0->iTanFlg == 1}, {e1->HitShape, e1->iTanFlg == 1}, Points);
    if (made) {
        // Cleared first, because InitTool with a held point would let go of that point and leave
        // the used row in place.
        FHitIdx = -1;
        InitTool();
    }
    return made;
}

// Rounds to the nearest pixel, halves upward even below zero (-2.5 becomes -2), then shifts by the
// origin in xyd. The interface is used unchecked, so the caller tests it.
void TToolConnect::PixelOf(double X, double Y, const THitXYD& xyd, int32_t& x, int32_t& y) {
    double px = 0, py = 0;
    mIF()->ConvAxis1(X, Y, px, py);
    x = int32_t(std::floor(px + 0.5)) - xyd.iOrgX;
    y = int32_t(std::floor(py + 0.5)) - xyd.iOrgY;
}

namespace {

void Square(gdi::TGdiDevice* c, int32_t x, int32_t y, int32_t side) {
    const double h = side / 2.0;
    // The right and bottom edges lie outside a GDI rectangle, hence 1.5 there against 0.5. Side 6
    // at x = 100 gives 97 and 104, which covers 97 to 103 with 100 in the middle.
    c->Rectangle(int(std::trunc(x - h + 0.5)), int(std::trunc(y - h + 0.5)), int(std::trunc(x + h + 1.5)),
                 int(std::trunc(y + h + 1.5)));
}

void Use(gdi::TGdiDevice* c, int style, int width, gdi::TColorRef color) {
    auto pen = gdi::TGdiPen::Create(style, width, color);
    c->SelectObject(pen.get());
}

// A dotted line from a to b with an arrow head at b.
void Arrow(gdi::TGdiDevice* c, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    c->MoveToEx(ax, ay, nullptr);
    c->LineTo(bx, by);
    double dir = 0, dist = 0;
    // A line of no length has no direction, so it gets no head.
    if (nubDirectiond(2, ax, ay, bx, by, &dir, &dist) != 0 || dist <= 0)
        return;
    for (double side : {4.0, -4.0}) {
        double x = 0, y = 0;
        nubXY2Gbld(2, bx, by, dir, -12, side, &x, &y);
        c->MoveToEx(bx, by, nullptr);
        c->LineTo(int(std::floor(x + 0.5)), int(std::floor(y + 0.5)));
    }
}

constexpr gdi::TColorRef kConnColor = 0xFF3F00, kSelColor = 0x0000FF;

} // namespace

// In the last step this draws the connector, its squares and the move in progress. In the two pick
// steps it marks the end found at the cursor and, after the first pick, draws the arrow to the
// cursor.
void TToolConnect::DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) {
    IBrelInterface* w = mIF();
    if (!canvas || !w)
        return;
    int32_t cx = 0, cy = 0;
    PixelOf(xyd.dX, xyd.dY, xyd, cx, cy);
    if (ActionIndex() == 2) {
        if (Points.size() < 2)
            return;
        std::vector<gdi::TGdiPoint> px(Points.size());
        for (size_t i = 0; i < Points.size(); ++i)
            PixelOf(Points[i].dX, Points[i].dY, xyd, px[i].x, px[i].y);
        Use(canvas, gdi::PS_SOLID, 1, kConnColor);
        canvas->Polyline(px.data(), int(px.size()));
        const int32_t sel = FForm ? FForm->SelectIndex() : -1;
        for (size_t i = 0; i < px.size(); ++i) {
            const bool end = i == 0 || i + 1 == px.size();
            const bool picked = int32_t(i) == sel;
            Use(canvas, gdi::PS_SOLID, end || picked ? 2 : 1, picked ? kSelColor : kConnColor);
            Square(canvas, px[i].x, px[i].y, end ? 10 : 6);
        }
        // The row may have become shorter since the point was taken, so the index is tested before
        // use.
        if (FHitIdx >= 0 && size_t(FHitIdx) < px.size()) {
            // White on a non-zero BackColor setting and black otherwise, so the moving line
            // contrasts with what is behind it.
            const gdi::TColorRef c = ReadRegInteger("ZUROZADUZ", "BackColor", 0) != 0 ? 0xFFFFFF : 0;
            Use(canvas, gdi::PS_DOT, 1, c);
            canvas->MoveToEx(px[size_t(FHitIdx)].x, px[size_t(FHitIdx)].y, nullptr);
            canvas->LineTo(cx, cy);
            Use(canvas, gdi::PS_SOLID, 1, c);
            Square(canvas, cx, cy, 6);
        }
        return;
    }
    // The marks below follow the cursor and are left out of a backup drawing; the connector above
    // is drawn in both cases.
    if (backup)
        return;
    THitInfo under{};
    if (w->GetTanten(xyd.dX, xyd.dY, nullptr, -1, under)) {
        int32_t ex = 0, ey = 0;
        PixelOf(under.HitXYD.dX, under.HitXYD.dY, xyd, ex, ey);
        Use(canvas, gdi::PS_SOLID, 2, kConnColor);
        Square(canvas, ex, ey, 10);
    }
    if (ActionIndex() == 1) {
        const THitXYD& e0 = GetHitInfo(0)->HitXYD;
        int32_t ax = 0, ay = 0;
        PixelOf(e0.dX, e0.dY, xyd, ax, ay);
        Use(canvas, gdi::PS_DOT, 1, kConnColor);
        Arrow(canvas, ax, ay, cx, cy);
    }
}

void TToolConnect::GetMouseCursor(THitXYD& xyd, int32_t& cursor, bool& showLine) {
    if (ActionIndex() == 2 && FHitIdx < 0) {
        cursor = 0;
        showLine = true;
        (void)xyd;
        return;
    }
    cursor = -21;
    showLine = false;
}

} // namespace kel
