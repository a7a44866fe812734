/*
 * Lets the user edit, move, turn, create and delete texts and flag dimensions by picking them in
 * the drawing. Each tool sets up its pick steps in InitTool, and Execute then reads the recorded
 * hits and calls the window, which does most of the editing. Tools with a second step also draw a
 * preview while the mouse moves, on a copy or with an offset, so the figure itself stays unchanged
 * until Execute. Moving a text turns the mouse displacement into block coordinates; moving a
 * flag's text instead stores a ratio along its line. The text-move mode is shared by all windows
 * of the process.
 */
#include "engine/subeditors/TextTools.h"

#include "alignment/Sorvan.h"
#include "core/base/ScopedSetter.h"
#include "core/values/ToleranceMath.h"
#include "engine/dov/DovFile.h"
#include "engine/dov/ParaDimRecord.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureCopy.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/render/DrawPlot.h"
#include "engine/render/ParaDimFlag.h"
#include "engine/render/ParaDimShape.h"
#include "engine/render/PlotSwitches.h"
#include "engine/sxf/SFigShapes.h"
#include "engine/sxf/SxfFeature.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/CBoundary.h"
#include "plot/Plotan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>
#include <utility>

namespace kel {

namespace {

// 0 moves the picked text alone, 1 moves its group with it; TextMoveSet reads the value anew for
// each preview and each move.
uint8_t gTextMoveMode = 0;

// Fills HitType from the front; the entries after the given types stay zero from the
// initialisation of the struct.
TOneAction HitStep(std::initializer_list<uint32_t> types) {
    TOneAction a{};
    a.Act = evHit;
    int i = 0;
    for (uint32_t t : types)
        a.HitType[i++] = t;
    return a;
}

TOneAction PointStep() {
    TOneAction a{};
    a.Act = evPoint;
    return a;
}

// The lu number is used as it stands, while the cad number goes through ConvertHelpContext. A null
// manager counts as not being in LU mode.
int32_t Context(TBrelToolManager* mgr, int32_t lu, int32_t cad) {
    return mgr && mgr->IsLuMode() ? lu : ConvertHelpContext(cad);
}

// A copy of a figure for a preview: the same header values with its data
// copied deeply, in no block's chain and linked to no figure, group 0, its
// rectangle to be computed; freed with the holder. It keeps the pointer to
// its block, whose plotting context and visibility it is drawn with.
class TDetachedCopy {
public:
    // The header is first copied whole, pointers included, so the links and lists have to be cut
    // before the copy is used; otherwise FreeHeader would reach data that belongs to the original.
    explicit TDetachedCopy(const THeader* h) : FCopy(NewHeader()) {
        *FCopy = *h;
        // Nothing of the original is owned by the copy until its data is copied.
        FCopy->lpData = nullptr;
        FCopy->lpNext = nullptr, FCopy->lpSubHeader = nullptr;
        FCopy->lpParentHeader = nullptr, FCopy->OrgSxfShape = nullptr, FCopy->SFigLocCount = 0;
        FCopy->SFigLocList = nullptr, FCopy->nGroupNo = 0, FCopy->UnknownRect = 1;
        FCopy->lpData = CopyFigureData(h->nType, h->lpData);
    }
    ~TDetachedCopy() { FreeHeader(FCopy); }
    // Two holders of one header would free it twice, so copying is ruled out.
    TDetachedCopy(const TDetachedCopy&) = delete;
    TDetachedCopy& operator=(const TDetachedCopy&) = delete;
    THeader* Get() const noexcept { return FCopy; }

private:
    THeader* FCopy;
};

// Records the figures under one undo item. Callers run it before they change anything; without a
// window, an undo list or a new item it does nothing and the edit still goes ahead.
void AddUndo(IBrelInterface* w, TUndoEvent kind, const std::vector<THeader*>& figures) {
    TUndoManager* undo = w ? w->GetUndoList() : nullptr;
    if (!undo)
        return;
    if (TUndoItem* item = undo->AddUndoData(kind))
        for (THeader* h : figures)
            item->AddUndoHead(h, -1);
}

// A tool of one pick of the given figure types.
class TOnePickTool : public TBrelTool {
public:
    using TBrelTool::TBrelTool;

protected:
    void Script(std::vector<TOneAction> steps) {
        TBrelTool::InitTool();
        SetToolAttr(taToggle);
        SetActions(steps);
    }
    THeader* Picked() { return GetHitInfo(0)->HitShape; }
    // The part code of the first pick. Its meaning depends on the figure type, so the type is
    // tested before its bits are read.
    int32_t Cord() { return GetHitInfo(0)->Cord; }
};

class TToolEditText final : public TOnePickTool {
public:
    using TOnePickTool::TOnePickTool;
    void InitTool() override {
        Script({HitStep({BREL_TEXT, BREL_DANMEN, BREL_PARADIM, BREL_SXFTEXT, BREL_LINEDIM, kPoly2TextPart})});
    }
    std::string GetGuideMessage(uint32_t) override { return "文字列編集(任意文字列を指示)"; }
    std::string GetHintMessage() override { return "編集する文字列を指示"; }
    int32_t ContextID() override { return Context(ToolMgr(), 30000, 28000); }
    void Execute() override {
        IBrelInterface* w = mIF();
        THeader* h = Picked();
        if (!w || !h)
            return;
        const int32_t c = Cord();
        switch (h->nType) {
        case BREL_LINEDIM:
            // A line dimension opens its dialog only when bit 0x10 of the part code is set: 0x12
            // goes on, 0x02 does nothing.
            if (c & 0x10)
                w->EditText_LineDim(h, c);
            break;
        case BREL_TEXT:
        case BREL_SXFTEXT:
            // The window records the text when the dialog is confirmed.
            w->EditText(h, c);
            break;
        case BREL_POLYLINE2:
            // Cuts off the top four bits of the part code, so 0x30000005 is passed on as 5. The
            // mask works on the unsigned value, which keeps the sign bit out of it.
            w->EditText_Polyline2(h, int32_t(uint32_t(c) & 0x0FFFFFFFu));
            break;
        case BREL_PARADIM:
            w->EditText_ParaDim(h, c);
            break;
        case BREL_DANMEN:
            w->EditText_Danmen(h, c);
            break;
        default:
            break;
        }
    }
};

class TToolDelText final : public TOnePickTool {
public:
    using TOnePickTool::TOnePickTool;
    void InitTool() override { Script({HitStep({BREL_TEXT})}); }
    std::string GetGuideMessage(uint32_t) override { return "文字列削除(任意文字列を指示/旗上げ不可)"; }
    std::string GetHintMessage() override { return "削除する文字列を指示"; }
    int32_t ContextID() override { return ConvertHelpContext(31000); }
    std::string HelpFile() override { return GetEngineHelpFile(); }
    void Execute() override {
        if (mIF() && Picked())
            mIF()->DeleteHeader(Picked());
    }
};

class TToolAngleText final : public TOnePickTool {
public:
    using TOnePickTool::TOnePickTool;
    void InitTool() override { Script({HitStep({BREL_TEXT, BREL_PARADIM, BREL_SXFTEXT})}); }
    std::string GetGuideMessage(uint32_t) override {
        return "文字列出力角の反転(任意文字列を指示/旗上げ不可)";
    }
    std::string GetHintMessage() override { return "出力角を反転する文字列を指示"; }
    int32_t ContextID() override { return Context(ToolMgr(), 32000, 30000); }
    void Execute() override {
        if (!mIF() || !Picked())
            return;
        // The undo item is made here, before the angle is reversed, for the picked figure alone.
        AddUndo(mIF(), ueText, {Picked()});
        mIF()->RevTextAngle(Picked(), Cord());
    }
};

class TToolFactTextAll final : public TBrelTool {
public:
    using TBrelTool::TBrelTool;
    void InitTool() override {
        TBrelTool::InitTool();
        SetToolAttr(taPrompt);
        // An empty action list means that the tool has no pick step and Execute needs no hit data.
        SetActions({});
    }
    void Execute() override {
        if (mIF())
            mIF()->FactTextAll();
    }
};

class TToolInputText final : public TOnePickTool {
public:
    using TOnePickTool::TOnePickTool;
    void InitTool() override { Script({PointStep()}); }
    std::string GetGuideMessage(uint32_t) override { return "文字作成"; }
    std::string GetHintMessage() override { return "文字を作成する位置を指示"; }
    // Outside LU mode there is no context number, hence 0 rather than a converted one.
    int32_t ContextID() override { return ToolMgr() && ToolMgr()->IsLuMode() ? 87000 : 0; }
    std::string HelpFile() override { return GetHeightEditHelpFileName(); }
    void Execute() override {
        if (mIF())
            mIF()->InputText(GetHitXyd(0)->dX, GetHitXyd(0)->dY);
    }
};

// The move of texts: the picked text with its group by the text-move mode,
// the displacement turned into the text's block; of a flag figure, the
// place of one of its texts along its line.
class TToolMoveText : public TOnePickTool {
public:
    using TOnePickTool::TOnePickTool;
    void InitTool() override {
        Script({HitStep({BREL_TEXT, BREL_PARADIM, BREL_SXFTEXT}), PointStep()});
        ClearFlag();
    }
    bool SnapFree() override { return true; }
    // True only after a move really stored a new ratio for a flag text; Execute resets it at its
    // start, so an earlier move does not count again.
    bool IsUpdateDRect() override { return FFlagChanged; }
    std::string GetGuideMessage(uint32_t) override { return "文字列移動(任意文字列を指示/旗上げ不可)"; }
    std::string GetHintMessage() override {
        return ActionIndex() == 0 ? "移動する文字列を指示" : "移動後の位置を指示";
    }
    int32_t ContextID() override { return Context(ToolMgr(), 31000, 29000); }
    void GetMouseCursor(THitXYD& xyd, int32_t& cursor, bool& showLine) override {
        if (ActionIndex() < 1) {
            TBrelTool::GetMouseCursor(xyd, cursor, showLine);
            return;
        }
        // From the second step on the base class's line is turned off, because DrawShape draws its
        // own dotted line from the pick to the mouse.
        cursor = -21;
        showLine = false;
    }
    // A flag figure's pick prepares its flag data; a part without a text
    // or station-line code, or a figure that cannot be prepared, starts
    // over.
    void StepChanged() override {
        // Acts only on entering the second step, when the first hit is known; for plain texts
        // there is nothing to prepare.
        THeader* h = ActionIndex() == 1 ? Picked() : nullptr;
        if (!h || h->nType != BREL_PARADIM)
            return;
        TParaDimFlag flag;
        // The low four bits carry the text code: 16 gives 0 and starts over, 17 gives 1 and goes
        // on. InitTool is virtual, so a derived tool returns to its own pick types.
        if ((Cord() & 0xF) == 0 || !mIF() || !PrepareParaDimFlag(h, mIF()->GetPlotCtl(), flag)) {
            InitTool();
            return;
        }
        // The prepared values are kept for the whole second step, so the previews and the final
        // move work out the ratio from the same data.
        lpSyu = flag.lpSyu;
        HInfo2 = flag.HInfo2;
        hSta = flag.hSta;
        eSta = flag.eSta;
        dx = flag.dx;
        dx_S = flag.dx_S;
        dx_E = flag.dx_E;
        LRFlg = flag.LRFlg;
        FFlag = flag;
    }
    void Execute() override {
        IBrelInterface* w = mIF();
        THeader* h = Picked();
        // Cleared before the early returns, so a call that moves nothing does not report a change.
        FFlagChanged = false;
        if (!w || !h)
            return;
        if (h->nType == BREL_PARADIM) {
            MoveFlagPart(w, h);
            return;
        }
        if (h->nType != BREL_TEXT && h->nType != BREL_SXFTEXT)
            return;
        // The shift state is the one of the first click: Shift held while picking takes the text
        // out of its group, whatever is held at the destination.
        MoveHeaders = TextMoveSet(h, TextMoveMode(), GetHitXyd(0)->_Shift);
        // The undo item has to be made before MoveHeader changes the figures.
        AddUndo(w, ueMovePnt, MoveHeaders);
        double dX = GetHitXyd(1)->dX - GetHitXyd(0)->dX, dY = GetHitXyd(1)->dY - GetHitXyd(0)->dY;
        const TMgrCtrl* ctl = w->GetGrCtl();
        // Changes dX and dY in place, so the moves below get block coordinates, not those of the
        // window. Without a control record it assumes angle 0 and scale 1000.
        BlockDisplacement(h->lpParent, ctl ? ctl->dvvAngle : 0.0, ctl ? ctl->lScale : 1000, dX, dY);
        for (THeader* f : MoveHeaders)
            w->MoveHeader(f, dX, dY);
        MoveSxfFeatureText(w->GetPlotCtl(), h, dX, dY);
    }
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override {
        IBrelInterface* w = mIF();
        THeader* h = ActionIndex() >= 1 ? Picked() : nullptr;
        if (backup || !canvas || !w || !h)
            return;
        w->SetDrawTerminated(false);
        // Sets the switch back to true however the function is left, also when drawing throws.
        const TScopeRestore again([w] { w->SetDrawTerminated(true); });
        const THitXYD first = *GetHitXyd(0);
        int32_t x1, y1, x2, y2;
        // Both ends are turned into pixels first, since the preview's offset and the dotted line
        // are given in pixels.
        ConvAxisPixel(first.dX, first.dY, x1, y1);
        ConvAxisPixel(xyd.dX, xyd.dY, x2, y2);
        if (h->nType == BREL_PARADIM) {
            HataXyd = xyd;
            // No offset is passed for a flag figure: DrawFlagPreview already places the text by
            // the ratio at the mouse. Plain texts are drawn shifted by the pixel difference
            // instead.
            w->TempDrawMgr(canvas, 0, 0, [this, h, xyd](TMgrCtrl* ctx) { DrawFlagPreview(ctx, h, xyd); });
        } else {
            DrawPreview(canvas, xyd, x2 - x1, y2 - y1);
        }
        auto pen = gdi::TGdiPen::Create(gdi::PS_DOT, 1, w->GetBackColorFlg() ? 0xFFFFFF : 0);
        canvas->SelectObject(pen.get());
        // The canvas origin is taken off both ends: pixels 120 and 180 with an origin of 20 give a
        // line from 100 to 160.
        const gdi::TGdiPoint pts[] = {{x1 - xyd.iOrgX, y1 - xyd.iOrgY}, {x2 - xyd.iOrgX, y2 - xyd.iOrgY}};
        canvas->Polyline(pts, 2);
    }

protected:
    virtual void DrawPreview(gdi::TGdiDevice* canvas, const THitXYD&, int32_t dx, int32_t dy) {
        THeader* h = Picked();
        if (h->nType != BREL_TEXT && h->nType != BREL_SXFTEXT)
            return;
        // Uses the same mode and the same first-click shift state as Execute, so the preview shows
        // the set that the move will take.
        const std::vector<THeader*> set = TextMoveSet(h, TextMoveMode(), GetHitXyd(0)->_Shift);
        mIF()->TempDraw(canvas, dx, dy, set);
    }
    // Runs with every InitTool, so data of an earlier pick is not used again; with lpSyu null,
    // PartRatio refuses to work.
    void ClearFlag() {
        lpSyu = nullptr;
        HInfo2 = {};
        FFlag = {};
        FFlagChanged = false;
    }
    // Paper millimetres to drawing units at the window's scale.
    double PaperFactor() {
        const TMgrCtrl* ctl = mIF() ? mIF()->GetGrCtl() : nullptr;
        // A scale of 1:500 gives 0.5, so 10 mm on paper are 5 drawing units. The sign of the scale
        // is dropped, and a missing or zero scale gives 1.
        return ctl && ctl->lScale != 0 ? std::fabs(double(ctl->lScale)) / 1000.0 : 1.0;
    }
    // The ratio of the picked part at the destination; the text row's
    // offset is kept for the preview.
    bool PartRatio(double x, double y, int32_t& ratio, double& px, double& py) {
        if (!lpSyu)
            return false;
        const double q = PaperFactor();
        // The first level lies L2 from the line and each further one L3 more, on the side given by
        // LRFlg. With L2 = 10, L3 = 8, level 2, q = 0.5, LRFlg = -1 and dx = 0 this is (10 + 8) *
        // 0.5 * -1 = -9.
        hdd = (HInfo2.L2 + HInfo2.L3 * (FFlag.nLevel - 1)) * q * LRFlg + dx;
        return FlagPartRatio(FFlag, Cord(), q, x, y, ratio, px, py);
    }
    void MoveFlagPart(IBrelInterface* w, THeader* h) {
        const int32_t e = FlagPartPlacement(Cord());
        int32_t ratio = 0;
        double px = 0, py = 0;
        // Needs a known part, a record and a computable ratio; if one is missing the figure stays
        // as it is.
        if (e < 0 || !h->lpData || !PartRatio(GetHitXyd(1)->dX, GetHitXyd(1)->dY, ratio, px, py))
            return;
        // Points into the figure's own record, so the assignment below changes the drawing
        // directly.
        int32_t* ext = static_cast<TBrelParaDim*>(h->lpData)->nBlock8;
        // An unchanged ratio neither marks the drawing as modified nor asks for an update.
        if (ext[e] == ratio)
            return;
        ext[e] = ratio;
        w->SetModified(true);
        FFlagChanged = true;
    }
    // The moved text alone as the figure's plot draws it with the ratio at
    // the mouse: a copy of the record holding that text only, lines off.
    void DrawFlagPreview(TMgrCtrl* ctx, THeader* h, const THitXYD& xyd) {
        const int32_t e = FlagPartPlacement(Cord());
        int32_t ratio = 0;
        double px = 0, py = 0;
        TPlotCtl* plot = mIF()->GetPlotCtl();
        if (e < 0 || !plot || !h->lpData || !PartRatio(xyd.dX, xyd.dY, ratio, px, py))
            return;
        // The mouse position is replaced by the foot on the line, the place that belongs to the
        // ratio.
        HataXyd.dX = px;
        HataXyd.dY = py;
        const auto* stored = static_cast<const TBrelParaDim*>(h->lpData);
        // A shallow copy: its text pointers still belong to the stored record, so they may be set
        // to null here but not freed.
        TBrelParaDim copy = *stored;
        // Placement slots go in pairs, so half the slot is the text number: part 33 has slot 6 and
        // therefore text 3.
        const int32_t text = e / 2; // 0, 1 the dimension texts, 2, 3 the station texts
        for (int32_t i = 0; i < 4; ++i)
            copy.lpStr[i] = i == text ? stored->lpStr[i] : nullptr;
        TParaDimFixed f = ParaDimFixed(*stored);
        // The dimension texts take 0, the station texts 1 and 2. The value is set in the copy
        // only, so the figure keeps its own.
        f.nOutFlg = text == 2 ? 1 : text == 3 ? 2 : 0;
        SetParaDimFixed(copy, f);
        copy.nBlock8[e] = ratio;
        // The header lives on the stack for this one call; its chain and sub-header are cut so
        // that nothing else is plotted with it.
        THeader shown = *h;
        shown.lpData = &copy;
        shown.lpSubHeader = nullptr;
        shown.lpNext = nullptr;
        // The line switch is shared with other drawing, so its old value is kept and put back on
        // leaving, even when the plot throws.
        const bool lines = GetParaDimDrawLines();
        SetParaDimDrawLines(false);
        const TScopeRestore back([lines] { SetParaDimDrawLines(lines); });
        PlotHeaderByType(ctx, plot, &shown);
    }

    TTeskSYU* lpSyu = nullptr;
    TMgrHata2 HInfo2;
    double hSta = 0, eSta = 0;
    double dx = 0, hdd = 0, dx_S = 0, dx_E = 0;
    int32_t LRFlg = 1;
    THitXYD HataXyd{};
    std::vector<THeader*> MoveHeaders;
    TParaDimFlag FFlag;
    bool FFlagChanged = false;
};

// The registered move tool: polyline-2 figures too while the window edits
// them.
class TToolMoveText2 final : public TToolMoveText {
public:
    using TToolMoveText::TToolMoveText;
    void InitTool() override {
        // The setting is read each time the tool starts or starts over, so a change made meanwhile
        // counts from the next InitTool.
        if (mIF() && mIF()->GetExtendPoly2Edit())
            Script({HitStep({BREL_TEXT, BREL_PARADIM, BREL_SXFTEXT, BREL_POLYLINE2}), PointStep()});
        else
            Script({HitStep({BREL_TEXT, BREL_PARADIM, BREL_SXFTEXT}), PointStep()});
        ClearFlag();
    }
    void Execute() override {
        THeader* h = Picked();
        if (h && h->nType == BREL_POLYLINE2) {
            const THitXYD p1 = *GetHitXyd(0), p2 = *GetHitXyd(1);
            // Takes the shift state of the second click, unlike a text move. Part -1 stands where
            // the flag edit passes the picked part's code.
            if (mIF())
                mIF()->EditPolyline2(h, -1, p2._Shift, p1.dX, p1.dY, p2.dX, p2.dY);
            return;
        }
        TToolMoveText::Execute();
    }

protected:
    void DrawPreview(gdi::TGdiDevice* canvas, const THitXYD& xyd, int32_t dx, int32_t dy) override {
        THeader* h = Picked();
        if (h->nType != BREL_POLYLINE2) {
            TToolMoveText::DrawPreview(canvas, xyd, dx, dy);
            return;
        }
        const THitXYD p1 = *GetHitXyd(0);
        // Each preview starts from a fresh copy of the unchanged figure, so the edits of
        // successive mouse positions do not add up.
        TDetachedCopy copy(h);
        mIF()->EditPolyline2Data(copy.Get(), -1, xyd._Shift, p1.dX, p1.dY, xyd.dX, xyd.dY);
        // Offset 0, as the copy's data already holds the moved state.
        mIF()->TempDraw(canvas, 0, 0, {copy.Get()});
    }
};

} // namespace

uint8_t TextMoveMode() noexcept {
    return gTextMoveMode;
}

// Stores any value; for one above 1 TextMoveSet returns an empty set, so no figure is moved.
void SetTextMoveMode(uint8_t mode) noexcept {
    gTextMoveMode = mode;
}

std::vector<THeader*> TextMoveSet(THeader* picked, uint8_t mode, uint32_t shift) {
    std::vector<THeader*> set;
    if (!picked || mode > 1)
        return set;
    // The text goes alone in mode 0, with Shift, in group 0, which means no group, or without a
    // block whose chain could be searched.
    if (mode == 0 || (shift & kShiftShift) || picked->nGroupNo == 0 || !picked->lpParent) {
        set.push_back(picked);
        return set;
    }
    // Walks the block's chain and takes figures of any type with the same group number. With group
    // 5, a member whose bPlot is off stays behind, but the picked figure is taken in any case.
    for (THeader* f = picked->lpParent->lpTop; f; f = f->lpNext)
        if (f == picked || (f->nGroupNo == picked->nGroupNo && f->bPlot))
            set.push_back(f);
    return set;
}

// Carries a displacement over to the SXF feature a text figure came from, so that the stored
// feature agrees with the moved text. Figures of another type or without feature data are left
// alone.
void MoveSxfFeatureText(const TPlotCtl* plot, THeader* h, double dX, double dY) {
    if (!h || h->nType != BREL_SXFTEXT || !HasSxfShape(h) || !h->OrgSxfShape->lpStruct)
        return;
    // The feature's axes are exchanged against those of the block, so the parts change places
    // before any placement is undone.
    std::swap(dX, dY);
    // Undoes the nested placements from the last to the first; another order would give a
    // different result once angles and unequal ratios mix. Entries without parameters are passed
    // over.
    for (int32_t i = h->SFigLocCount - 1; i >= 0 && h->SFigLocList; --i) {
        const TBrel_Sfigloc_Struct* loc = GetSfigLocParam(plot, h->SFigLocList[i]);
        if (!loc)
            continue;
        const TSFigParam p = *loc;
        if (p.ratio_x == 0 || p.ratio_y == 0)
            continue; // a degenerate placement cannot be turned back
        // Turns back by the angle, given in degrees, and then divides by the ratios. A
        // displacement (10, 0) under a placement of 90 degrees and ratio 2 becomes (0, -5).
        const double a = -p.angle * std::numbers::pi / 180;
        // Both results are worked out from the old dX and dY before either is replaced.
        const double x = (dX * std::cos(a) - dY * std::sin(a)) / p.ratio_x;
        const double y = (dX * std::sin(a) + dY * std::cos(a)) / p.ratio_y;
        dX = x, dY = y;
    }
    TSFigShape* shape = h->OrgSxfShape;
    void* data = shape->lpStruct;
    // strnlen stops at the size of the field, so a name that fills it without a closing zero is
    // not read past its end.
    const TFeatureType kind = SxfFeatureNameToType(
        std::string_view(shape->FeatureName, strnlen(shape->FeatureName, sizeof shape->FeatureName)));
    // Captures the displacement by value, so it has to stand after the loop that brings it into
    // the feature's coordinates.
    auto move = [dX, dY](TSxfTextPart& t) {
        t.text_x += dX;
        t.text_y += dY;
    };
    switch (kind) {
    // A text feature holds its position itself, while dimensions, labels and balloons hold it in a
    // text part. Other kinds stay unchanged.
    case fnTEXT: {
        auto* t = static_cast<TText_Struct*>(data);
        t->text_x += dX;
        t->text_y += dY;
        break;
    }
    case fnLINEAR_DIMENSION:
        move(static_cast<TLinearDim_Struct*>(data)->text);
        break;
    case fnANGULAR_DIMENSION:
        move(static_cast<TAngularDim_Struct*>(data)->text);
        break;
    case fnRADIUS_DIMENSION:
        move(static_cast<TRadiusDim_Struct*>(data)->text);
        break;
    case fnDIAMETER_DIMENSION:
        move(static_cast<TDiameterDim_Struct*>(data)->text);
        break;
    case fnLABEL:
        move(static_cast<TLabel_Struct*>(data)->text);
        break;
    case fnBALLOON:
        move(static_cast<TBalloon_Struct*>(data)->text);
        break;
    default:
        break;
    }
}

// Turns a window displacement into the coordinates of a block, in place. With nSpMode and
// nPlotMode both 0, without a block or at scale 0 it stays as it was.
void BlockDisplacement(const TBlock* b, double viewAngle, int32_t scale, double& dX, double& dY) {
    if (!b || scale == 0)
        return;
    double k = 1, gx = 0, gy = 0, u = 0, v = 0;
    const TBlockSpInfo sp = b->SpInfo;
    if (b->nSpMode != 0) {
        // First takes the view angle out. The origin passed is 0, 0, because a displacement is
        // turned, not a position.
        nubXY2Gbld(2, 0, 0, viewAngle, dX, dY, &gx, &gy);
        if (b->nPlotMode == 1) {
            // In this plot mode one axis is mirrored and the results are exchanged on return, so u
            // goes to dY and v to dX.
            nubXY2Lcld(0, 0, 0, sp.dSpAngle, gx, -gy, &u, &v);
            dY = u, dX = v;
        } else {
            nubXY2Lcld(2, 0, 0, sp.dSpAngle, gx, gy, &u, &v);
            dX = u, dY = v;
        }
        // Brings the length from the window's scale to the block's: with SpScale 500 in a window
        // at 1000, k is 0.5 and 10 units become 5.
        k = double(sp.SpScale) / scale;
    } else if (b->nPlotMode != 0) {
        nubXY2Gbld(2, 0, 0, viewAngle, dX, dY, &gx, &gy);
        // Without nSpMode both signs are reversed, where the branch above reverses only one.
        nubXY2Lcld(0, 0, 0, sp.dSpAngle, -gx, -gy, &u, &v);
        dY = u, dX = v;
        // These blocks are reckoned at a scale of 1000: a window at 500 gives k = 2, so 3 units
        // become 6.
        k = 1000.0 / scale;
    }
    dX *= k;
    dY *= k;
}

// Gives the slot in nBlock8 that holds a part's ratio: 1 and 2 are the dimension texts, 17 and 33
// the station texts at the first and second end. A code such as 18 passes the test in StepChanged
// but gets -1 here, and then nothing is moved.
int32_t FlagPartPlacement(int32_t part) noexcept {
    switch (part) {
    case 1:
        return 0;
    case 2:
        return 2;
    case 17:
        return 4;
    case 33:
        return 6;
    default:
        return -1;
    }
}

namespace {

double Dist(double x1, double y1, double x2, double y2) {
    double dir = 0, d = 0;
    nubDirectiond(1, x1, y1, x2, y2, &dir, &d);
    return d;
}

// The share in ten-thousandths, rounded by adding a half: 2 of 3 gives 6667. The whole must not be
// zero, which both callers test first.
int32_t Ratio(double part, double whole) {
    return int32_t(std::trunc(part / whole * 10000 + 0.5));
}

// A text of the dimension line: the station of the flag line nearest to
// the destination, as a share of the flag line's length.
bool FlagTextRatio(const TParaDimFlag& f, double q, double x, double y, int32_t& ratio, double& px,
                   double& py) {
    const double hdd = (f.HInfo2.L2 + f.HInfo2.L3 * (f.nLevel - 1)) * q * f.LRFlg + f.dx;
    // One item with the same offset at both ends describes the flag line as a parallel of the
    // alignment between the two stations.
    TTeskHEI_DATA item{};
    item.lsta1 = f.hSta;
    item.d1 = hdd;
    item.lsta2 = f.eSta;
    item.d2 = hdd;
    TTeskHEI_BLOCK blk{};
    blk.NN = 1;
    blk.DATA = &item;
    double range[2] = {f.hSta, f.eSta};
    double point[6] = {x, y, 0, 0, 0, 0};
    // The room is computed beforehand because one point can have several feet on a curved
    // alignment.
    std::vector<double> feet(size_t(sorvan::StationRoom(f.lpSyu, &blk, 2)));
    int32_t count = 0;
    bool found = false;
    double best = 0, sta = f.hSta;
    if (orvGeo1(1, f.lpSyu, &blk, range, point, &count, feet.data()) == 0)
        for (int32_t i = 0; i < count && size_t(i) < feet.size(); ++i) {
            TTeskXYD p{};
            if (orvSyuXYD1(f.lpSyu, &blk, feet[size_t(i)], &p) != 0)
                continue;
            const double d = Dist(x, y, p.xx, p.yy);
            if (!found || d < best) {
                found = true;
                best = d;
                sta = feet[size_t(i)];
                px = p.xx, py = p.yy;
            }
        }
    // With no usable foot, as when the destination lies beyond an end, the nearer end is taken. If
    // only one end can be computed, that one is used.
    if (!found) {
        TTeskXYD a{}, b{};
        const bool okA = orvSyuXYD1(f.lpSyu, &blk, f.hSta, &a) == 0;
        const bool okB = orvSyuXYD1(f.lpSyu, &blk, f.eSta, &b) == 0;
        if (!okA && !okB)
            return false;
        const bool atEnd = !okA || (okB && Dist(x, y, b.xx, b.yy) < Dist(x, y, a.xx, a.yy));
        sta = atEnd ? f.eSta : f.hSta;
        px = atEnd ? b.xx : a.xx;
        py = atEnd ? b.yy : a.yy;
    }
    double k0 = 0, k1 = 0, ks = 0;
    // Without a length between the ends there is no share to give. The negated comparison also
    // turns away a result that is not a number.
    if (orvKfkHei(f.lpSyu, &blk, f.hSta, &k0) != 0 || orvKfkHei(f.lpSyu, &blk, f.eSta, &k1) != 0 ||
        orvKfkHei(f.lpSyu, &blk, sta, &ks) != 0 || !(std::fabs(k1 - k0) > 1e-12))
        return false;
    // Measured from the value at the first end: with k0 = 20, k1 = 120 and ks = 45 the ratio is 25
    // of 100, stored as 2500.
    ratio = Ratio(ks - k0, k1 - k0);
    return true;
}

// A station text: the destination's foot on the station line across the
// alignment at that end, from the line's inner end.
bool FlagLeaderRatio(const TParaDimFlag& f, int end, double q, double x, double y, int32_t& ratio, double& px,
                     double& py) {
    TTeskXYD c{};
    if (orvSyuXYD1(f.lpSyu, nullptr, f.Sta[end], &c) != 0)
        return false;
    const double o = end == 0 ? f.dx_S : f.dx_E;
    // The difference between the flag's offset and that of this end; when their sizes agree within
    // the tolerance it is 0, and the line is reckoned from the end's own offset.
    const double g = CompareValueTol(std::fabs(f.dx), std::fabs(o), -1) == 0 ? 0 : f.dx - o;
    const double outer =
        g + (f.HInfo2.L2 + f.HInfo2.L3 * (f.nLevel - 1) + kStationLineBeyond) * q * f.LRFlg + o;
    // The inner end keeps the blank of this end, in paper millimetres, clear of the alignment.
    const double inner = f.Blank[end] * q * f.LRFlg + o;
    double ix = 0, iy = 0, ox = 0, oy = 0;
    AcrossPoint(c.xc, c.yc, c.sc, inner, ix, iy);
    AcrossPoint(c.xc, c.yc, c.sc, outer, ox, oy);
    const double len = std::hypot(ox - ix, oy - iy);
    // Guards the divisions by len below against a line without length.
    if (!(len > 1e-12))
        return false;
    // Projects the destination onto the line and keeps it between the ends. From (0, 0) to (10,
    // 0), the point (4, 3) gives t = 4 and the ratio 4000; a point at x = 12 is held at 10 and
    // gives 10000.
    const double t = std::clamp(((x - ix) * (ox - ix) + (y - iy) * (oy - iy)) / len, 0.0, len);
    px = ix + (ox - ix) * t / len;
    py = iy + (oy - iy) * t / len;
    ratio = Ratio(t, len);
    return true;
}

} // namespace

// Works out the ratio for a part and the point on the line that belongs to it. ratio, px and py
// may be used only when it returns true.
bool FlagPartRatio(const TParaDimFlag& flag, int32_t part, double q, double x, double y, int32_t& ratio,
                   double& px, double& py) {
    // An alignment without elements or a destination that is not finite is refused before the
    // geometry routines are called.
    if (!flag.lpSyu || flag.lpSyu->nn <= 0 || !flag.lpSyu->data || !std::isfinite(x) || !std::isfinite(y))
        return false;
    switch (part) {
    case 1:
    case 2:
        return FlagTextRatio(flag, q, x, y, ratio, px, py);
    case 17:
        return FlagLeaderRatio(flag, 0, q, x, y, ratio, px, py);
    case 33:
        return FlagLeaderRatio(flag, 1, q, x, y, ratio, px, py);
    default:
        return false;
    }
}

namespace {

class TToolDimEdit final : public TBrelTool {
public:
    using TBrelTool::TBrelTool;
    void InitTool() override {
        TBrelTool::InitTool();
        SetToolAttr(taToggle);
        SetActions({HitStep({BREL_ROUTEDIM, kPoly2FlagPart}), PointStep()});
    }
    bool SnapFree() override { return true; }
    std::string HelpFile() override { return GetEngineHelpFile(); }
    int32_t ContextID() override { return ConvertHelpContext(32000); }
    std::string GetGuideMessage(uint32_t shift) override {
        const bool ctrl = shift & kShiftCtrl, sh = shift & kShiftShift;
        // Both keys are tested first, since each single test below would also be true for the
        // pair.
        if (ctrl && sh)
            return "法線方向に固定＋長さの変更";
        if (ctrl)
            return "法線方向に固定";
        if (sh)
            return "引き出し角＋長さの変更";
        return "引き出し角の変更(+Ctrl:法線方向,+Shift:長さ変更機能ON/OFF)";
    }
    std::string GetHintMessage() override {
        return ActionIndex() == 0 ? "引き出し角・長さ編集を行う旗上げを指示" : "任意の引き出し角・長さを指示";
    }
    void GetMouseCursor(THitXYD& xyd, int32_t& cursor, bool& showLine) override {
        if (ActionIndex() < 1) {
            TBrelTool::GetMouseCursor(xyd, cursor, showLine);
            return;
        }
        // No line to the mouse is wanted here, because the preview shows the altered flag itself.
        cursor = -21;
        showLine = false;
    }
    void Execute() override {
        IBrelInterface* w = mIF();
        THeader* h = GetHitInfo(0)->HitShape;
        if (!w || !h)
            return;
        // The shift state of the second click decides about direction and length. A route flag
        // needs only the destination; a polyline-2 figure also needs the first point and the
        // picked part.
        const THitXYD p1 = *GetHitXyd(0), p2 = *GetHitXyd(1);
        if (h->nType == BREL_ROUTEDIM)
            w->EditRouteDim(h, 0, p2._Shift, p2.dX, p2.dY);
        else
            w->EditPolyline2(h, GetHitInfo(0)->Cord, p2._Shift, p1.dX, p1.dY, p2.dX, p2.dY);
    }
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override {
        IBrelInterface* w = mIF();
        THeader* h = ActionIndex() >= 1 ? GetHitInfo(0)->HitShape : nullptr;
        if (backup || !canvas || !w || !h)
            return;
        // The same edit as in Execute, made on a copy with the current shift state, so pressing
        // Ctrl or Shift shows its effect before the click.
        TDetachedCopy detached(h);
        THeader* copy = detached.Get();
        const THitXYD p1 = *GetHitXyd(0);
        if (h->nType == BREL_ROUTEDIM)
            w->EditRouteDimData(copy, 0, xyd._Shift, xyd.dX, xyd.dY);
        else
            w->EditPolyline2Data(copy, GetHitInfo(0)->Cord, xyd._Shift, p1.dX, p1.dY, xyd.dX, xyd.dY);
        w->TempDraw(canvas, 0, 0, {copy});
    }
};

// Shared base of the one-pick flag tools: a derived tool gives its context number to the
// constructor and one step to Script, and adds its own Execute.
class TFlagPickTool : public TBrelTool {
public:
    TFlagPickTool(int32_t f, IBrelInterface* w, TBrelToolManager* m, int32_t ctx)
        : TBrelTool(f, w, m), FCtx(ctx) {}
    std::string HelpFile() override { return GetEngineHelpFile(); }
    int32_t ContextID() override { return ConvertHelpContext(FCtx); }

protected:
    void Script(TOneAction step) {
        TBrelTool::InitTool();
        SetToolAttr(taToggle);
        SetActions({step});
    }
    THeader* Picked() { return GetHitInfo(0)->HitShape; }

private:
    int32_t FCtx;
};

class TToolDimRevAngle final : public TFlagPickTool {
public:
    TToolDimRevAngle(int32_t f, IBrelInterface* w, TBrelToolManager* m) : TFlagPickTool(f, w, m, 35000) {}
    void InitTool() override { Script(HitStep({BREL_ROUTEDIM})); }
    std::string GetGuideMessage(uint32_t) override { return "旗上げ文字の出力角反転(任意旗上げを指示)"; }
    std::string GetHintMessage() override { return "文字列出力角を反転する旗上げを指示"; }
    void Execute() override {
        // Passes 0 instead of the picked part's code, so it makes no difference where on the flag
        // the user clicks.
        if (mIF() && Picked())
            mIF()->RevTextAngle(Picked(), 0);
    }
};

class TToolDimStrEdit final : public TFlagPickTool {
public:
    TToolDimStrEdit(int32_t f, IBrelInterface* w, TBrelToolManager* m) : TFlagPickTool(f, w, m, 33000) {}
    void InitTool() override { Script(HitStep({BREL_ROUTEDIM, kPoly2TextPart, BREL_LINEDIM})); }
    std::string GetGuideMessage(uint32_t) override { return "旗上げ文字列変更(任意旗上げを指示)"; }
    std::string GetHintMessage() override { return "文字列編集を行う旗上げを指示"; }
    void Execute() override {
        IBrelInterface* w = mIF();
        THeader* h = Picked();
        if (!w || !h)
            return;
        // The part code follows the rules of the text edit tool: masked for polyline-2 figures,
        // and bit 0x10 required for a line dimension.
        const int32_t c = GetHitInfo(0)->Cord;
        if (h->nType == BREL_ROUTEDIM)
            w->EditText_RouteDim(h, c);
        else if (h->nType == BREL_POLYLINE2)
            w->EditText_Polyline2(h, int32_t(uint32_t(c) & 0x0FFFFFFFu));
        else if (h->nType == BREL_LINEDIM && (c & 0x10))
            w->EditText_LineDim(h, c);
    }
};

class TToolDimDelete final : public TFlagPickTool {
public:
    TToolDimDelete(int32_t f, IBrelInterface* w, TBrelToolManager* m) : TFlagPickTool(f, w, m, 34000) {}
    void InitTool() override { Script(HitStep({BREL_ROUTEDIM, BREL_POLYLINE2})); }
    std::string GetGuideMessage(uint32_t) override { return "旗上げ削除(任意旗上げを指示)"; }
    std::string GetHintMessage() override { return "削除する旗上げを指示"; }
    void Execute() override {
        if (mIF() && Picked())
            mIF()->DeleteHeader(Picked());
    }
};

} // namespace

void RegisterTextTools() {
    // The initialiser of a local static runs once, even when two threads make the first call
    // together, so repeated calls do not register the tools again.
    static const bool once = [] {
        RegisterToolClass(kToolEditText, &MakeToolOf<TToolEditText>);
        RegisterToolClass(kToolDelText, &MakeToolOf<TToolDelText>);
        // The derived move tool is registered; TToolMoveText serves only as its base.
        RegisterToolClass(kToolMoveText, &MakeToolOf<TToolMoveText2>);
        RegisterToolClass(kToolAngleText, &MakeToolOf<TToolAngleText>);
        RegisterToolClass(kToolFactTextAll, &MakeToolOf<TToolFactTextAll>);
        RegisterToolClass(kToolInputText, &MakeToolOf<TToolInputText>);
        RegisterToolClass(kToolDimEdit, &MakeToolOf<TToolDimEdit>);
        RegisterToolClass(kToolDimRevAngle, &MakeToolOf<TToolDimRevAngle>);
        RegisterToolClass(kToolDimStrEdit, &MakeToolOf<TToolDimStrEdit>);
        RegisterToolClass(kToolDimDelete, &MakeToolOf<TToolDimDelete>);
        return true;
    }();
    (void)once;
}

} // namespace kel

extern "C" {
KEL_EXPORT void brelSetTextMoveMode(int32_t mode) {
    // Only the low byte counts: 257 sets mode 1, and -1 becomes 255, for which no figure is
    // selected to move.
    kel::CBoundaryVoid([&] { kel::SetTextMoveMode(uint8_t(mode & 0xFF)); });
}
}
