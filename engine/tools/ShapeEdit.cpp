#include "engine/tools/ShapeEdit.h"

#include "alignment/SorvanSolve.h"
#include "engine/controls/MessageDlg.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/drawing/HeaderList.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/render/FigureHeights.h"
#include "engine/render/HitTest.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kel {

namespace {

constexpr double kTwoPi = 6.283185307179586;

std::vector<TPointX> Outline(const THeader* h) {
    TPolyLine p;
    HeaderToPolyLineEx(h, p, false, -1);
    std::vector<TPointX> v;
    if (p.lpPoint && p.nN > 0)
        v.assign(p.lpPoint, p.lpPoint + p.nN);
    FreePolyLine(p);
    return v;
}

bool SamePlan(const TPointX& a, const TPointX& b) {
    const double dx = a.dX - b.dX, dy = a.dY - b.dY;
    return dx * dx + dy * dy < 1e-16;
}

THeader* NewPolyline(IBrelInterface* w, std::vector<TPointX>& pts, uint16_t allowZ, bool closed) {
    if (pts.empty())
        return nullptr;
    TPolyLine poly;
    poly.nN = int32_t(pts.size());
    poly.lpPoint = pts.data();
    return w->MakePolyline(poly, allowZ, closed);
}

TUndoItem* NewUndo(IBrelInterface* w) {
    TUndoManager* undo = w->GetUndoList();
    return undo ? undo->AddUndoData(ueDelete) : nullptr;
}

void Record(TUndoItem* item, THeader* h) {
    if (item)
        item->AddUndoHead(static_cast<void*>(h), -1);
}

void Message(IBrelInterface* w, const std::string& msg, TMsgDlgType type) {
    dwaMessageDlgOwned(w ? w->GetHWND() : nullptr, msg, type, {mbOK}, 0);
}

bool IsPolyType(const THeader* h) {
    return h && (uint32_t(h->nType) == BREL_POLYLINE || uint32_t(h->nType) == BREL_POLYGON);
}

void Px(IBrelInterface* w, double x, double y, const THitXYD& xyd, gdi::TGdiPoint& p) {
    double px = 0, py = 0;
    w->ConvAxis1(x, y, px, py);
    p.x = int32_t(std::floor(px + 0.5)) - xyd.iOrgX;
    p.y = int32_t(std::floor(py + 0.5)) - xyd.iOrgY;
}

void UsePen(gdi::TGdiDevice* c, int style, int width, gdi::TColorRef color) {
    auto pen = gdi::TGdiPen::Create(style, width, color);
    c->SelectObject(pen.get());
}

} // namespace

// ---------------------------------------------------------------------------
// Vertex clean-up.

bool SimplifyPointList(std::vector<TPointX>& pts, double e, bool closed) {
    // The points move into the builder and back: no copies of large lists.
    const size_t before = pts.size();
    TMakePolyline p;
    p.Points() = std::move(pts);
    if (closed) {
        if (p.Count() > 0)
            p.Points().push_back(p.Points().front());
        p.Simply(e);
        if (p.Count() > 0)
            p.Points().pop_back();
    } else if (p.Count() >= 2 && SamePlan(p.Points().front(), p.Points().back())) {
        p.Points().pop_back();
        p.Simply(e);
        p.Points().push_back(p.Points().front());
    } else {
        p.Simply(e);
    }
    pts = std::move(p.Points());
    return pts.size() < before;
}

int32_t PolyOptRun(IBrelInterface* w, const std::vector<THeader*>& figs, double e,
                   const std::function<void(int32_t)>& progress) {
    if (!w)
        return 0;
    TPlotCtl* plot = w->GetPlotCtl();
    TUndoItem* item = nullptr;
    int32_t replaced = 0;
    for (size_t i = 0; i < figs.size(); ++i) {
        THeader* h = figs[i];
        if (progress)
            progress(int32_t(i));
        if (!h || !h->bPlot || !IsPolyType(h))
            continue;
        const bool closed = uint32_t(h->nType) == BREL_POLYGON;
        std::vector<TPointX> pts = Outline(h);
        if (!SimplifyPointList(pts, std::fabs(e), closed))
            continue;
        if (!item)
            item = NewUndo(w);
        THeader* made = NewPolyline(w, pts, h->nAllowZ, closed);
        if (!made)
            continue;
        made->CopyHead(*h, false, false);
        std::vector<THeader*> old;
        gdi::TGdiRect rect{};
        CollectVisibleHeaders(old, plot, h, rect);
        for (THeader* o : old)
            Record(item, o);
        SetHeaderPlot(made, false, -1);
        Record(item, made);
        for (THeader* o : old)
            SetHeaderPlot(o, false, -1);
        SetHeaderPlot(made, true, -1);
        w->SetModified(true);
        ++replaced;
    }
    return replaced;
}

TToolPolyOpt::TToolPolyOpt(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {
    if (mgr)
        OptEPS = mgr->Values().ReadDouble("PolyOptEPS", 0.01);
    AskOk = [this](const std::string& msg) {
        return dwaMessageDlgOwned(this->mIF() ? this->mIF()->GetHWND() : nullptr, msg, mtInformation,
                                  {mbOK, mbCancel}, 0) == mrOk;
    };
}

TToolPolyOpt::~TToolPolyOpt() {
    if (FView)
        OptEPS = FView->OptEPS();
    if (ToolMgr())
        ToolMgr()->Values().WriteDouble("PolyOptEPS", OptEPS);
}

void TToolPolyOpt::Created() {
    const auto& make = ShapeToolFormServices().MakePolyOptForm;
    if (!make)
        return;
    FView = make(mIF() ? mIF()->GetForm() : nullptr, ToolMgr());
    if (!FView)
        return;
    FView->SetValue(OptEPS);
    FView->OnApply = [this] {
        FView->Show();
        Execute();
    };
    CancelOnClose(*FView, ToolMgr());
    FView->Show();
}

void TToolPolyOpt::InitTool() {
    TBrelTool::InitTool();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
}

void TToolPolyOpt::Execute() {
    IBrelInterface* w = mIF();
    if (!w)
        return;
    if (FView)
        OptEPS = FView->OptEPS();
    std::vector<THeader*> figs;
    if (THeaderList* sel = w->GetHeaderList())
        for (int32_t i = 0; i < sel->Count(); ++i)
            if (THeader* h = sel->Headers(i); h && h->bPlot && IsPolyType(h))
                figs.push_back(h);
    if (figs.empty()) {
        if (FView)
            FView->SetEnabled(false);
        const bool ok =
            AskOk && AskOk("選択中の図形がありません\r\n全ての図形に対して処理を実行してよろしいですか？");
        if (FView)
            FView->SetEnabled(true);
        if (!ok)
            return;
        if (TPlotCtl* plot = w->GetPlotCtl())
            for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
                for (THeader* h = b->lpTop; h; h = h->lpNext)
                    if (h->bPlot && IsPolyType(h))
                        figs.push_back(h);
    }
    const TShapeToolFormServices& s = ShapeToolFormServices();
    const bool progress = s.ProgressBegin && s.ProgressPos && s.ProgressEnd;
    if (progress)
        s.ProgressBegin(w->GetForm(), "折線の頂点整理", int32_t(figs.size()));
    try {
        PolyOptRun(w, figs, OptEPS, progress ? s.ProgressPos : std::function<void(int32_t)>{});
    } catch (...) {
        if (progress)
            s.ProgressEnd();
        throw;
    }
    if (progress)
        s.ProgressEnd();
    if (THeaderList* sel = w->GetHeaderList())
        sel->Clear();
    w->AllRedraw();
    if (ToolMgr())
        ToolMgr()->UpdateSelectShape();
}

// ---------------------------------------------------------------------------
// Polyline cut.

std::vector<std::vector<int32_t>> CutOpenParts(int32_t n, int32_t a, int32_t b) {
    std::vector<std::vector<int32_t>> parts;
    if (n <= 0 || a < 0 || b < 0 || a >= n || b >= n)
        return parts;
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    std::vector<int32_t> p1, p2;
    for (int32_t i = 0; i <= lo; ++i)
        p1.push_back(i);
    for (int32_t i = hi; i < n; ++i)
        p2.push_back(i);
    if (p1.size() >= 2)
        parts.push_back(p1);
    if (p2.size() >= 2)
        parts.push_back(p2);
    return parts;
}

std::vector<int32_t> CutClosedPart(int32_t n, int32_t a, int32_t b) {
    std::vector<int32_t> r;
    if (n <= 0 || a < 0 || b < 0 || a >= n || b >= n)
        return r;
    if (b >= a) {
        for (int32_t i = b; i < n; ++i)
            r.push_back(i);
        for (int32_t i = 0; i <= a; ++i)
            r.push_back(i);
    } else {
        for (int32_t i = b; i <= a; ++i)
            r.push_back(i);
    }
    return r;
}

std::vector<THeader*> CutPolyline(IBrelInterface* w, THeader* h, int32_t a, int32_t b) {
    std::vector<THeader*> made;
    if (!w || !IsPolyType(h))
        return made;
    const std::vector<TPointX> pts = Outline(h);
    const int32_t n = int32_t(pts.size());
    if (a < 0 || b < 0 || a >= n || b >= n)
        return made;
    std::vector<std::vector<int32_t>> parts;
    if (uint32_t(h->nType) == BREL_POLYGON) {
        std::vector<int32_t> one = CutClosedPart(n, a, b);
        if (one.size() >= 2)
            parts.push_back(one);
    } else {
        parts = CutOpenParts(n, a, b);
    }
    for (const auto& idx : parts) {
        std::vector<TPointX> v;
        for (int32_t i : idx)
            v.push_back(pts[size_t(i)]);
        THeader* m = NewPolyline(w, v, 1, false);
        if (!m)
            continue;
        SetHeaderPlot(m, false, -1);
        m->nLayer = h->nLayer;
        m->nAttr = h->nAttr;
        m->nColor = h->nColor;
        m->nAllowZ = h->nAllowZ;
        made.push_back(m);
    }
    TUndoItem* item = NewUndo(w);
    Record(item, h);
    for (THeader* m : made)
        Record(item, m);
    SetHeaderPlot(h, false, -1);
    for (THeader* m : made)
        SetHeaderPlot(m, true, -1);
    w->SetModified(true);
    w->ShowGuideMes(0);
    w->UpdateDRect();
    w->AllRedraw();
    return made;
}

TToolCutLine::TToolCutLine(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {
    PickVertex = [this](double x, double y, THitInfo& info) {
        return this->mIF() && this->mIF()->GetChoten(x, y, info);
    };
}

TToolCutLine::~TToolCutLine() {
    if (IBrelInterface* w = mIF())
        if (THeaderList* sel = w->GetHeaderList(); sel && sel->Count() > 0) {
            sel->Clear();
            w->AllRedraw();
        }
}

void TToolCutLine::Created() {
    if (IBrelInterface* w = mIF())
        if (THeaderList* sel = w->GetHeaderList())
            FSelectCnt = sel->Count();
}

void TToolCutLine::InitTool() {
    TBrelTool::InitTool();
    SetToolAttr(taToggle);
    FHitInfo[0] = FHitInfo[1] = THitInfo{};
    FCnt = 0;
    SetActions({TOneAction{evStop}});
}

std::string TToolCutLine::GetHintMessage() {
    return FCnt <= 0 ? "削除する折れ線区間を指定(開始位置)" : "削除する折れ線区間を指定(終了位置)";
}

void TToolCutLine::GetMouseCursor(THitXYD&, int32_t& cursor, bool& showLine) {
    cursor = -21; // the hand-point cursor
    showLine = false;
}

bool TToolCutLine::Pick(double x, double y, THitInfo& info, bool hideSystem) {
    IBrelInterface* w = mIF();
    TPlotCtl* plot = w ? w->GetPlotCtl() : nullptr;
    const int32_t layers[3] = {4093, 4091, 4092};
    int32_t kept[3] = {0, 0, 0};
    TSetLayer* rec[3] = {nullptr, nullptr, nullptr};
    if (hideSystem && plot)
        for (int i = 0; i < 3; ++i)
            if ((rec[i] = brelGetLayer(plot, layers[i])) != nullptr) {
                kept[i] = rec[i]->bVisible;
                rec[i]->bVisible = 0;
            }
    const bool found = PickVertex && PickVertex(x, y, info);
    for (int i = 0; i < 3; ++i)
        if (rec[i])
            rec[i]->bVisible = kept[i];
    return found && info.HitShape;
}

bool TToolCutLine::SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) {
    QuerySelect = false;
    if (FCnt < 0 || FCnt > 1)
        return true;
    THitInfo& rec = FHitInfo[FCnt];
    rec = THitInfo{};
    if (FCnt == 1)
        rec.HitShape = FHitInfo[0].HitShape;
    if (!Pick(AHitInfo.HitXYD.dX, AHitInfo.HitXYD.dY, rec, true))
        return true;
    IBrelInterface* w = mIF();
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    if (FSelectCnt > 0 && (!sel || sel->IndexOf(rec.HitShape, -1) < 0))
        return true;
    if (!IsPolyType(rec.HitShape))
        return true;
    if (FCnt == 1 && rec.HitShape->HeaderID != FHitInfo[0].HitShape->HeaderID)
        return true;
    ++FCnt;
    if (FCnt == 2) {
        LastMade = CutPolyline(w, FHitInfo[0].HitShape, FHitInfo[0].Cord, FHitInfo[1].Cord);
        if (ToolMgr())
            ToolMgr()->UpdateSelectShape();
        if (FSelectCnt > 0)
            --FSelectCnt;
        InitTool();
    }
    return true;
}

void TToolCutLine::DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) {
    IBrelInterface* w = mIF();
    if (backup || !canvas || !w)
        return;
    auto mark = [&](const TPointX& p) {
        gdi::TGdiPoint q;
        Px(w, p.dX, p.dY, xyd, q);
        UsePen(canvas, gdi::PS_SOLID, 2, 0xFF3F00);
        canvas->MoveToEx(q.x - 4, q.y - 4, nullptr);
        canvas->LineTo(q.x + 4, q.y + 4);
        canvas->MoveToEx(q.x + 4, q.y - 4, nullptr);
        canvas->LineTo(q.x - 4, q.y + 4);
    };
    THitInfo cur{};
    if (FCnt == 1)
        cur.HitShape = FHitInfo[0].HitShape;
    const bool hit = Pick(xyd.dX, xyd.dY, cur, false);
    THeaderList* sel = w->GetHeaderList();
    if (FCnt <= 0) {
        if (hit && IsPolyType(cur.HitShape) &&
            (FSelectCnt < 1 || (sel && sel->IndexOf(cur.HitShape, -1) >= 0)))
            mark(TPointX(cur.HitXYD.dX, cur.HitXYD.dY, 0));
        return;
    }
    THeader* h = FHitInfo[0].HitShape;
    if (hit && cur.HitShape == h && cur.Cord != FHitInfo[0].Cord) {
        const std::vector<TPointX> pts = Outline(h);
        const int32_t n = int32_t(pts.size());
        std::vector<gdi::TGdiPoint> px;
        auto add = [&](int32_t i) {
            gdi::TGdiPoint q;
            Px(w, pts[size_t(i)].dX, pts[size_t(i)].dY, xyd, q);
            px.push_back(q);
        };
        if (uint32_t(h->nType) == BREL_POLYGON && n > 0) {
            for (int32_t i = FHitInfo[0].Cord;; i = (i + 1) % n) {
                add(i);
                if (i == cur.Cord || px.size() > size_t(n))
                    break;
            }
        } else {
            const int32_t lo = std::min(FHitInfo[0].Cord, cur.Cord),
                          hi = std::max(FHitInfo[0].Cord, cur.Cord);
            for (int32_t i = std::max(lo, 0); i <= hi && i < n; ++i)
                add(i);
        }
        UsePen(canvas, gdi::PS_SOLID, 3, 0x0000FF);
        if (px.size() >= 2)
            canvas->Polyline(px.data(), int(px.size()));
        mark(TPointX(cur.HitXYD.dX, cur.HitXYD.dY, 0));
    }
    mark(TPointX(FHitInfo[0].HitXYD.dX, FHitInfo[0].HitXYD.dY, 0));
}

// ---------------------------------------------------------------------------
// Offset.

std::vector<TPointX> OffsetCopyPoints(const THeader* h, double d, double dz) {
    if (!h || !h->lpData)
        return {};
    const uint32_t type = uint32_t(h->nType);
    if (type != BREL_LINE && !IsPolyType(h))
        return {};
    std::vector<TPointX> pts = Outline(h);
    for (TPointX& p : pts)
        p.dZ += dz;
    if (type == BREL_LINE) {
        if (pts.size() < 2)
            return {};
        const double a = std::atan2(pts[1].dY - pts[0].dY, pts[1].dX - pts[0].dX);
        // Right of the direction: the left normal turned over.
        const double ox = std::sin(a) * d, oy = -std::cos(a) * d;
        for (TPointX& p : pts) {
            p.dX += ox;
            p.dY += oy;
        }
        return pts;
    }
    const bool closed = type == BREL_POLYGON;
    if (pts.size() < (closed ? 3u : 2u))
        return {};
    TMakePolyline src, dst;
    src.Points() = pts;
    src.MakeParallel(&dst, -d, closed);
    return dst.Points();
}

THeader* MakeOffset(IBrelInterface* w, THeader* h, double d, double dz) {
    if (!w || !h || std::fabs(d) < 1e-8)
        return nullptr;
    std::vector<TPointX> pts = OffsetCopyPoints(h, d, dz);
    if (pts.size() < 2)
        return nullptr;
    THeader* made = nullptr;
    if (uint32_t(h->nType) == BREL_LINE) {
        TLine l;
        l.dX1 = pts[0].dX, l.dY1 = pts[0].dY, l.dZ1 = pts[0].dZ;
        l.dX2 = pts[1].dX, l.dY2 = pts[1].dY, l.dZ2 = pts[1].dZ;
        made = w->MakeLine(l, 1, 0);
    } else {
        made = NewPolyline(w, pts, 1, uint32_t(h->nType) == BREL_POLYGON);
    }
    if (!made)
        return nullptr;
    SetHeaderPlot(made, false, -1);
    made->CopyHead(*h, false, true);
    Record(NewUndo(w), made);
    SetHeaderPlot(made, true, -1);
    w->SetModified(true);
    w->ShowGuideMes(0);
    w->UpdateDRect();
    w->AllRedraw();
    return made;
}

TToolOffset::TToolOffset(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {
    Error = [this](const std::string& msg) { Message(this->mIF(), msg, mtError); };
    if (mgr) {
        DistValue = std::fabs(mgr->Values().ReadDouble("TLuOffsetFormedtDist", 0));
        OffsetZ = mgr->Values().ReadDouble("TLuOffsetFormedtOffsetZ", 0);
    }
}

TToolOffset::~TToolOffset() {
    ReadForm();
    if (ToolMgr()) {
        ToolMgr()->Values().WriteDouble("TLuOffsetFormedtDist", DistValue);
        ToolMgr()->Values().WriteDouble("TLuOffsetFormedtOffsetZ", OffsetZ);
    }
}

void TToolOffset::Created() {
    const auto& make = ShapeToolFormServices().MakeOffsetForm;
    if (!make)
        return;
    FView = make(mIF() ? mIF()->GetForm() : nullptr, ToolMgr());
    if (!FView)
        return;
    FView->SetValues(DistValue, OffsetZ);
    FView->OnApply = [this](bool right) { OffsetFromForm(right); };
    CancelOnClose(*FView, ToolMgr());
    FView->Hide();
}

void TToolOffset::ReadForm() {
    if (!FView)
        return;
    DistValue = std::fabs(FView->Dist());
    OffsetZ = FView->OffsetZ();
}

void TToolOffset::StepChanged() {
    if (!FView)
        return;
    if (ActionIndex() != 0)
        FView->Show();
    else
        FView->Hide();
}

void TToolOffset::InitTool() {
    TBrelTool::InitTool();
    if (FView)
        FView->Hide();
    IBrelInterface* w = mIF();
    if (THeaderList* sel = w ? w->GetHeaderList() : nullptr; sel && sel->Count() > 0) {
        w->BeginSelectUndo();
        sel->Clear();
        w->EndSelectUndo();
        w->AllRedraw();
        if (ToolMgr())
            ToolMgr()->UpdateSelectShape();
    }
    SetToolAttr(taToggle);
    TOneAction pick{evHit};
    pick.HitType[0] = BREL_POLYLINE;
    pick.HitType[1] = BREL_POLYGON;
    pick.HitType[2] = BREL_LINE;
    SetActions({pick, TOneAction{evPoint}});
}

std::string TToolOffset::GetHintMessage() {
    return ActionIndex() == 0 ? "オフセットを行う折れ線を指示" : "オフセット値を指示";
}

bool TToolOffset::OffsetOfPoint(THeader* h, double x, double y, double& d) {
    IBrelInterface* w = mIF();
    if (!w || !h)
        return false;
    int32_t no = -1;
    double dl = 0, ax = 0, ay = 0, ass = 0;
    if (!w->GetGeo1(h, x, y, false, no, dl, ax, ay, ass))
        return false;
    double u = 0, v = 0;
    nubXY2Lcld(2, ax, ay, ass, x, y, &u, &v);
    d = -v; // the second axis points left
    return true;
}

void TToolOffset::Execute() {
    ReadForm();
    THeader* h = GetHitInfo(0)->HitShape;
    const THitXYD& p = *GetHitXyd(1);
    double d = 0;
    if (OffsetOfPoint(h, p.dX, p.dY, d))
        MakeOffset(mIF(), h, d, OffsetZ);
}

void TToolOffset::OffsetFromForm(bool right) {
    ReadForm();
    if (std::fabs(DistValue) < 1e-6) {
        if (Error)
            Error("離れ0のオフセット図形は作成できません");
        return;
    }
    const double d = right ? std::fabs(DistValue) : -std::fabs(DistValue);
    if (ActionIndex() != 0)
        MakeOffset(mIF(), GetHitInfo(0)->HitShape, d, OffsetZ);
}

void TToolOffset::DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) {
    IBrelInterface* w = mIF();
    if (backup || !canvas || !w || ActionIndex() == 0)
        return;
    THeader* h = GetHitInfo(0)->HitShape;
    double d = 0;
    if (!OffsetOfPoint(h, xyd.dX, xyd.dY, d))
        return;
    // The distance at the cursor, bottom-centred: outlined, black around
    // white; the canvas's alignment and font come back afterwards.
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.3f", d);
        const std::u16string text(buf, buf + std::strlen(buf));
        gdi::TGdiPoint c;
        Px(w, xyd.dX, xyd.dY, xyd, c);
        gdi::TLogFontA lf{};
        const int dpi = canvas->GetDeviceCaps(gdi::LOGPIXELSY);
        lf.lfHeight = -int32_t(std::lround(12.0 * (dpi > 0 ? dpi : 96) / 72.0));
        lf.lfWeight = 700;
        lf.lfCharSet = 128;
        const AnsiString face = ToAnsi("ＭＳ ゴシック");
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
        auto font = gdi::TGdiFont::Create(lf);
        gdi::TGdiRef<gdi::TGdiObject> oldFont = canvas->SelectObject(font.get());
        const uint32_t oldAlign = canvas->SetTextAlign(gdi::TA_CENTER | gdi::TA_BOTTOM);
        const int oldBk = canvas->SetBkMode(gdi::TRANSPARENT);
        const gdi::TColorRef oldColor = canvas->SetTextColor(0x000000);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy)
                    canvas->TextOutW(c.x + dx, c.y + dy, text.data(), int(text.size()));
        canvas->SetTextColor(0xFFFFFF);
        canvas->TextOutW(c.x, c.y, text.data(), int(text.size()));
        canvas->SetTextColor(oldColor);
        canvas->SetBkMode(oldBk);
        canvas->SetTextAlign(oldAlign);
        if (oldFont)
            canvas->SelectObject(oldFont.get());
    }
    std::vector<TPointX> pts = OffsetCopyPoints(h, d, 0);
    if (pts.size() < 2)
        return;
    if (uint32_t(h->nType) == BREL_POLYGON)
        pts.push_back(pts.front());
    UsePen(canvas, gdi::PS_DOT, 1, 0x00FF00);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        gdi::TGdiPoint a, b;
        Px(w, pts[i].dX, pts[i].dY, xyd, a);
        Px(w, pts[i + 1].dX, pts[i + 1].dY, xyd, b);
        canvas->MoveToEx(a.x, a.y, nullptr);
        canvas->LineTo(b.x, b.y);
    }
}

// ---------------------------------------------------------------------------
// Circles and arcs.

THeader* MakeStyledCircle(IBrelInterface* w, const TCircle& c, const TLineStyle& style, int32_t layer) {
    if (!w)
        return nullptr;
    TCircle copy = c;
    copy.PlotPoly = TPolyLine{};
    THeader* h = w->MakeCircle(copy, 1, 0);
    if (!h)
        return nullptr;
    SetHeaderAllowZ(h, uint16_t((h->nAllowZ & 0xFF00) | 2));
    h->nAttr = uint16_t(style.nStyle & 0xFFFF);
    h->nColor = decltype(h->nColor)(style.nColor);
    h->nLayer = uint16_t(layer);
    SetHeaderPlot(h, false, -1);
    Record(NewUndo(w), h);
    SetHeaderPlot(h, true, -1);
    w->SetModified(true);
    w->ShowGuideMes(0);
    w->UpdateDRect();
    w->AllRedraw();
    return h;
}

TToolMakeCircle::TToolMakeCircle(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {
    Warn = [this](const std::string& msg) { Message(this->mIF(), msg, mtWarning); };
    if (mgr)
        LayerNo = mgr->CurrentLayerNo();
}

namespace {

// The figure-style window of a circle or arc tool: made and shown, its
// close box ends the tool, Esc forgets the points or, with none, closes it.
template <class TTool>
std::unique_ptr<IMakeCircleForm>
MakeStyleForm(TTool& tool,
              const std::function<std::unique_ptr<IMakeCircleForm>(void*, TBrelToolManager*)>& make) {
    if (!make)
        return nullptr;
    std::unique_ptr<IMakeCircleForm> f = make(tool.mIF() ? tool.mIF()->GetForm() : nullptr, tool.ToolMgr());
    if (!f)
        return nullptr;
    CancelOnClose(*f, tool.ToolMgr());
    f->OnEscape = [&tool] {
        if (tool.Points.empty())
            return false;
        tool.Points.clear();
        if (tool.mIF()) {
            tool.mIF()->WorkRedraw();
            tool.mIF()->ShowGuideMes(0);
        }
        return true;
    };
    return f;
}

} // namespace

void TToolMakeCircle::Created() {
    FView = MakeStyleForm(*this, ShapeToolFormServices().MakeCircleForm);
    if (FView)
        FView->Show();
}

void TToolMakeCircle::InitTool() {
    TBrelTool::InitTool();
    Points.clear();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
}

bool TToolMakeCircle::SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) {
    QuerySelect = false;
    MouseClick(AHitInfo.HitXYD.dX, AHitInfo.HitXYD.dY, AHitInfo.HitXYD.dZ);
    return true;
}

bool TToolMakeCircle::ShowToolPopup(int32_t, int32_t) {
    if (Points.empty())
        return false;
    Points.pop_back();
    if (mIF())
        mIF()->WorkRedraw();
    return true;
}

void TToolMakeCircle::MouseClick(double x, double y, double z) {
    if (FView) {
        Height = FView->Height();
        LayerNo = FView->LayerNo();
        LineStyle = FView->LineStyle();
    }
    if (Points.size() < 2)
        Points.emplace_back(x, y, z);
    if (Points.size() < 2) {
        if (mIF())
            mIF()->WorkRedraw();
        return;
    }
    const double r = std::hypot(Points[1].dX - Points[0].dX, Points[1].dY - Points[0].dY);
    if (!(r > 0)) {
        if (Warn)
            Warn("半径が無効な値です(ゼロ、又はマイナス)");
        Points.pop_back();
        if (mIF())
            mIF()->WorkRedraw();
        return;
    }
    TCircle c;
    c.dX = Points[0].dX;
    c.dY = Points[0].dY;
    c.dZ = Height;
    c.dR = r;
    c.dS1 = 0;
    c.dS2 = kTwoPi;
    c.nMode = 0;
    Apply(c);
}

void TToolMakeCircle::Apply(const TCircle& c) {
    LastMade = MakeStyledCircle(mIF(), c, LineStyle, LayerNo);
    InitTool();
}

void TToolMakeCircle::DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) {
    IBrelInterface* w = mIF();
    if (backup || !canvas || !w || Points.empty())
        return;
    gdi::TGdiPoint c, k;
    Px(w, Points.back().dX, Points.back().dY, xyd, c);
    Px(w, xyd.dX, xyd.dY, xyd, k);
    const int32_t r = int32_t(std::floor(std::hypot(double(k.x - c.x), double(k.y - c.y)) + 0.5));
    UsePen(canvas, gdi::PS_DOT, 1, 0x00FF00);
    canvas->Ellipse(c.x - r, c.y - r, c.x + r, c.y + r);
}

std::string MakeArc3Point(const TPointX& p0, const TPointX& p1, const TPointX& p2, double z, TCircle& arc) {
    if (SamePlan(p0, p1))
        return "起点座標と通過点座標が同一です";
    if (SamePlan(p1, p2))
        return "通過点座標と終点座標が同一です";
    if (SamePlan(p0, p2))
        return "起点座標と終点座標が同一です";
    double cx = 0, cy = 0, r = 0;
    if (orvArcCenter3(TAXISMode(2), p0.dX, p0.dY, p1.dX, p1.dY, p2.dX, p2.dY, &cx, &cy, &r) != 0 ||
        !(std::fabs(r) > 1e-8))
        return "3点が一直線上にあるため円弧を作成できません";
    double a0 = 0, a2 = 0, dist = 0;
    nubDirectiond(2, cx, cy, p0.dX, p0.dY, &a0, &dist);
    nubDirectiond(2, cx, cy, p2.dX, p2.dY, &a2, &dist);
    arc = TCircle{};
    arc.dX = cx;
    arc.dY = cy;
    arc.dZ = z;
    arc.dR = std::fabs(r);
    arc.dS1 = r >= 0 ? a0 : a2;
    arc.dS2 = r >= 0 ? a2 : a0;
    arc.nMode = 0;
    return {};
}

TToolMakeArc::TToolMakeArc(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {
    Warn = [this](const std::string& msg) { Message(this->mIF(), msg, mtWarning); };
    if (mgr)
        LayerNo = mgr->CurrentLayerNo();
}

void TToolMakeArc::Created() {
    FView = MakeStyleForm(*this, ShapeToolFormServices().MakeArcForm);
    if (!FView)
        return;
    FView->OnTypeChanged = [this] { SetArcType(FView->ArcType() == 1 ? MAKE_ARC_CENTER : MAKE_ARC_3POINT); };
    FView->Show();
}

void TToolMakeArc::InitTool() {
    TBrelTool::InitTool();
    Points.clear();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
}

void TToolMakeArc::SetArcType(TMakeArcType t) {
    FArcType = t;
    Points.clear();
    if (mIF())
        mIF()->WorkRedraw();
}

std::string TToolMakeArc::GetHintMessage() {
    static const char* const three[] = {"起点座標を指定", "通過点を指定", "終点座標を指定", "終点座標を指定"};
    static const char* const centre[] = {"円心座標を指定", "半径を指定", "開始角度を指定(右回り)",
                                         "終了角度を指定(右回り)"};
    const size_t n = std::min<size_t>(Points.size(), 3);
    return FArcType == MAKE_ARC_3POINT ? three[n] : centre[n];
}

bool TToolMakeArc::SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) {
    QuerySelect = false;
    MouseClick(AHitInfo.HitXYD.dX, AHitInfo.HitXYD.dY, AHitInfo.HitXYD.dZ);
    return true;
}

bool TToolMakeArc::ShowToolPopup(int32_t, int32_t) {
    if (Points.empty())
        return false;
    Points.pop_back();
    if (mIF())
        mIF()->WorkRedraw();
    return true;
}

double TToolMakeArc::CalcR() const {
    if (Points.size() < 2)
        return 0;
    return std::hypot(Points[1].dX - Points[0].dX, Points[1].dY - Points[0].dY);
}

double TToolMakeArc::CalcS1() const {
    double a = 0, d = 0;
    if (Points.size() >= 3)
        nubDirectiond(2, Points[0].dX, Points[0].dY, Points[2].dX, Points[2].dY, &a, &d);
    return a;
}

double TToolMakeArc::CalcS2() const {
    double a = 0, d = 0;
    if (Points.size() >= 4)
        nubDirectiond(2, Points[0].dX, Points[0].dY, Points[3].dX, Points[3].dY, &a, &d);
    return a;
}

void TToolMakeArc::DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) {
    IBrelInterface* w = mIF();
    if (!canvas || !w || Points.empty())
        return;
    auto px = [&](double x, double y) {
        gdi::TGdiPoint p;
        Px(w, x, y, xyd, p);
        return p;
    };
    auto marker = [&](const gdi::TGdiPoint& p) {
        UsePen(canvas, gdi::PS_SOLID, 1, 0x00FF00);
        canvas->MoveToEx(p.x - 4, p.y - 4, nullptr);
        canvas->LineTo(p.x + 4, p.y - 4);
        canvas->LineTo(p.x + 4, p.y + 4);
        canvas->LineTo(p.x - 4, p.y + 4);
        canvas->LineTo(p.x - 4, p.y - 4);
        canvas->MoveToEx(p.x - 4, p.y, nullptr);
        canvas->LineTo(p.x + 5, p.y);
        canvas->MoveToEx(p.x, p.y - 4, nullptr);
        canvas->LineTo(p.x, p.y + 5);
    };
    auto line = [&](const gdi::TGdiPoint& a, const gdi::TGdiPoint& b, int style) {
        UsePen(canvas, style, 1, 0x00FF00);
        canvas->MoveToEx(a.x, a.y, nullptr);
        canvas->LineTo(b.x, b.y);
    };
    auto radius = [](const gdi::TGdiPoint& a, const gdi::TGdiPoint& b) {
        return int32_t(std::floor(std::hypot(double(b.x - a.x), double(b.y - a.y)) + 0.5));
    };
    const gdi::TGdiPoint cur = px(xyd.dX, xyd.dY), p0 = px(Points[0].dX, Points[0].dY);
    if (FArcType == MAKE_ARC_3POINT) {
        marker(p0);
        if (Points.size() == 1) {
            if (!backup) {
                line(p0, cur, gdi::PS_DOT);
                marker(cur);
            }
            return;
        }
        const gdi::TGdiPoint p1 = px(Points[1].dX, Points[1].dY);
        marker(p1);
        if (backup)
            return;
        marker(cur);
        double cx = 0, cy = 0, r = 0;
        if (orvArcCenter3(TAXISMode(2), Points[0].dX, Points[0].dY, Points[1].dX, Points[1].dY, xyd.dX,
                          xyd.dY, &cx, &cy, &r) != 0 ||
            !(std::fabs(r) > 1e-8))
            return;
        const gdi::TGdiPoint c = px(cx, cy);
        marker(c);
        line(c, p0, gdi::PS_SOLID);
        line(c, p1, gdi::PS_SOLID);
        line(c, cur, gdi::PS_SOLID);
        const int32_t pr = radius(c, p0);
        UsePen(canvas, gdi::PS_DOT, 1, 0x00FF00);
        if (r >= 0)
            canvas->Arc(c.x - pr, c.y - pr, c.x + pr, c.y + pr, cur.x, cur.y, p0.x, p0.y);
        else
            canvas->Arc(c.x - pr, c.y - pr, c.x + pr, c.y + pr, p0.x, p0.y, cur.x, cur.y);
        return;
    }
    // Centre, radius, start and end directions.
    marker(p0);
    if (Points.size() == 1) {
        if (!backup) {
            const int32_t pr = radius(p0, cur);
            UsePen(canvas, gdi::PS_DOT, 1, 0x00FF00);
            canvas->Ellipse(p0.x - pr, p0.y - pr, p0.x + pr, p0.y + pr);
            line(p0, cur, gdi::PS_SOLID);
            marker(cur);
        }
        return;
    }
    const double R = CalcR();
    const int32_t pr = radius(p0, px(Points[0].dX + R, Points[0].dY));
    auto onCircle = [&](double x, double y) {
        double a = 0, d = 0;
        nubDirectiond(2, Points[0].dX, Points[0].dY, x, y, &a, &d);
        return px(Points[0].dX + R * std::cos(a), Points[0].dY + R * std::sin(a));
    };
    if (Points.size() == 2) {
        UsePen(canvas, gdi::PS_DOT, 1, 0x00FF00);
        canvas->Ellipse(p0.x - pr, p0.y - pr, p0.x + pr, p0.y + pr);
        if (!backup) {
            const gdi::TGdiPoint e = onCircle(xyd.dX, xyd.dY);
            line(p0, e, gdi::PS_SOLID);
            marker(e);
        }
        return;
    }
    const double s1 = CalcS1();
    const gdi::TGdiPoint s = px(Points[0].dX + R * std::cos(s1), Points[0].dY + R * std::sin(s1));
    line(p0, s, gdi::PS_SOLID);
    marker(s);
    if (!backup) {
        const gdi::TGdiPoint e = onCircle(xyd.dX, xyd.dY);
        UsePen(canvas, gdi::PS_DOT, 1, 0x00FF00);
        canvas->Arc(p0.x - pr, p0.y - pr, p0.x + pr, p0.y + pr, e.x, e.y, s.x, s.y);
        line(p0, e, gdi::PS_DOT);
        marker(e);
    }
}

void TToolMakeArc::MouseClick(double x, double y, double z) {
    if (FView) {
        Height = FView->Height();
        LayerNo = FView->LayerNo();
        LineStyle = FView->LineStyle();
    }
    const size_t maxPts = FArcType == MAKE_ARC_3POINT ? 3 : 4;
    if (Points.size() >= maxPts)
        return;
    Points.emplace_back(x, y, z);
    std::string warning;
    TCircle arc;
    bool make = false;
    if (FArcType == MAKE_ARC_3POINT) {
        if (Points.size() == 2 && SamePlan(Points[0], Points[1]))
            warning = "起点座標と通過点座標が同一です";
        else if (Points.size() == 3) {
            warning = MakeArc3Point(Points[0], Points[1], Points[2], Height, arc);
            make = warning.empty();
        }
    } else {
        if (Points.size() == 2 && !(CalcR() > 0))
            warning = "半径が無効な値です(ゼロ、又はマイナス)";
        else if (Points.size() == 4) {
            if (std::fabs(CalcS2() - CalcS1()) < 1e-8)
                warning = "起終角が同一です";
            else {
                arc.dX = Points[0].dX;
                arc.dY = Points[0].dY;
                arc.dZ = Height;
                arc.dR = CalcR();
                arc.dS1 = CalcS1();
                arc.dS2 = CalcS2();
                arc.nMode = 0;
                make = true;
            }
        }
    }
    if (!warning.empty()) {
        if (Warn)
            Warn(warning);
        Points.pop_back();
    } else if (make) {
        LastMade = MakeStyledCircle(mIF(), arc, LineStyle, LayerNo);
        InitTool();
        return;
    }
    if (mIF())
        mIF()->WorkRedraw();
}

} // namespace kel
