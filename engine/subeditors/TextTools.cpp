#include "engine/subeditors/TextTools.h"

#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureCopy.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/sxf/SFigShapes.h"
#include "engine/sxf/SxfFeature.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/CBoundary.h"
#include "plot/Plotan.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>
#include <utility>

namespace kel {

namespace {

uint8_t gTextMoveMode = 0;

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

int32_t Context(TBrelToolManager* mgr, int32_t lu, int32_t cad) {
    return mgr && mgr->IsLuMode() ? lu : ConvertHelpContext(cad);
}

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
            if (c & 0x10)
                w->EditText_LineDim(h, c);
            break;
        case BREL_TEXT:
        case BREL_SXFTEXT:
            AddUndo(w, ueText, {h});
            w->EditText(h, c);
            break;
        case BREL_POLYLINE2:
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
    int32_t ContextID() override { return ToolMgr() && ToolMgr()->IsLuMode() ? 87000 : 0; }
    std::string HelpFile() override { return GetHeightEditHelpFileName(); }
    void Execute() override {
        if (mIF())
            mIF()->InputText(GetHitXyd(0)->dX, GetHitXyd(0)->dY);
    }
};

// The move of texts: the picked text with its group by the text-move mode,
// the displacement turned into the text's block.
class TToolMoveText : public TOnePickTool {
public:
    using TOnePickTool::TOnePickTool;
    void InitTool() override {
        Script({HitStep({BREL_TEXT, BREL_PARADIM, BREL_SXFTEXT}), PointStep()});
        lpSyu = nullptr;
    }
    bool SnapFree() override { return true; }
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
        cursor = -21;
        showLine = false;
    }
    // A flag dimension's part without a text or leader code starts over.
    void StepChanged() override {
        THeader* h = ActionIndex() == 1 ? Picked() : nullptr;
        if (h && h->nType == BREL_PARADIM && (Cord() & 0xF) == 0)
            InitTool();
    }
    void Execute() override {
        IBrelInterface* w = mIF();
        THeader* h = Picked();
        if (!w || !h || (h->nType != BREL_TEXT && h->nType != BREL_SXFTEXT))
            return;
        MoveHeaders = TextMoveSet(h, TextMoveMode(), GetHitXyd(0)->_Shift);
        AddUndo(w, ueMovePnt, MoveHeaders);
        double dX = GetHitXyd(1)->dX - GetHitXyd(0)->dX, dY = GetHitXyd(1)->dY - GetHitXyd(0)->dY;
        const TMgrCtrl* ctl = w->GetGrCtl();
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
        struct TSetAgain {
            IBrelInterface* w;
            ~TSetAgain() { w->SetDrawTerminated(true); }
        } again{w};
        const THitXYD first = *GetHitXyd(0);
        int32_t x1, y1, x2, y2;
        ConvAxisPixel(first.dX, first.dY, x1, y1);
        ConvAxisPixel(xyd.dX, xyd.dY, x2, y2);
        DrawPreview(canvas, xyd, x2 - x1, y2 - y1);
        auto pen = gdi::TGdiPen::Create(gdi::PS_DOT, 1, w->GetBackColorFlg() ? 0xFFFFFF : 0);
        canvas->SelectObject(pen.get());
        const gdi::TGdiPoint pts[] = {{x1 - xyd.iOrgX, y1 - xyd.iOrgY}, {x2 - xyd.iOrgX, y2 - xyd.iOrgY}};
        canvas->Polyline(pts, 2);
    }

protected:
    virtual void DrawPreview(gdi::TGdiDevice* canvas, const THitXYD&, int32_t dx, int32_t dy) {
        THeader* h = Picked();
        if (h->nType != BREL_TEXT && h->nType != BREL_SXFTEXT)
            return;
        const std::vector<THeader*> set = TextMoveSet(h, TextMoveMode(), GetHitXyd(0)->_Shift);
        mIF()->TempDraw(canvas, dx, dy, set);
    }
    void* lpSyu = nullptr;
    std::vector<THeader*> MoveHeaders;
};

// The registered move tool: polyline-2 figures too while the window edits
// them.
class TToolMoveText2 final : public TToolMoveText {
public:
    using TToolMoveText::TToolMoveText;
    void InitTool() override {
        if (mIF() && mIF()->GetExtendPoly2Edit())
            Script({HitStep({BREL_TEXT, BREL_PARADIM, BREL_SXFTEXT, BREL_POLYLINE2}), PointStep()});
        else
            Script({HitStep({BREL_TEXT, BREL_PARADIM, BREL_SXFTEXT}), PointStep()});
        lpSyu = nullptr;
    }
    void Execute() override {
        THeader* h = Picked();
        if (h && h->nType == BREL_POLYLINE2) {
            if (mIF())
                mIF()->EditPolyline2Data(h, -1, GetHitXyd(1)->_Shift, GetHitXyd(1)->dX, GetHitXyd(1)->dY);
            return;
        }
        TToolMoveText::Execute();
    }
};

} // namespace

uint8_t TextMoveMode() noexcept {
    return gTextMoveMode;
}

void SetTextMoveMode(uint8_t mode) noexcept {
    gTextMoveMode = mode;
}

std::vector<THeader*> TextMoveSet(THeader* picked, uint8_t mode, uint32_t shift) {
    std::vector<THeader*> set;
    if (!picked || mode > 1)
        return set;
    if (mode == 0 || (shift & kShiftShift) || picked->nGroupNo == 0 || !picked->lpParent) {
        set.push_back(picked);
        return set;
    }
    for (THeader* f = picked->lpParent->lpTop; f; f = f->lpNext)
        if (f == picked || (f->nGroupNo == picked->nGroupNo && f->bPlot))
            set.push_back(f);
    return set;
}

void MoveSxfFeatureText(const TPlotCtl* plot, THeader* h, double dX, double dY) {
    if (!h || h->nType != BREL_SXFTEXT || !HasSxfShape(h) || !h->OrgSxfShape->lpStruct)
        return;
    std::swap(dX, dY);
    for (int32_t i = h->SFigLocCount - 1; i >= 0 && h->SFigLocList; --i) {
        const TBrel_Sfigloc_Struct* loc = GetSfigLocParam(plot, h->SFigLocList[i]);
        if (!loc)
            continue;
        const TSFigParam p = *loc;
        if (p.ratio_x == 0 || p.ratio_y == 0)
            continue; // a degenerate placement cannot be turned back
        const double a = -p.angle * std::numbers::pi / 180;
        const double x = (dX * std::cos(a) - dY * std::sin(a)) / p.ratio_x;
        const double y = (dX * std::sin(a) + dY * std::cos(a)) / p.ratio_y;
        dX = x, dY = y;
    }
    TSFigShape* shape = h->OrgSxfShape;
    void* data = shape->lpStruct;
    const TFeatureType kind = SxfFeatureNameToType(
        std::string_view(shape->FeatureName, strnlen(shape->FeatureName, sizeof shape->FeatureName)));
    auto move = [dX, dY](TSxfTextPart& t) {
        t.text_x += dX;
        t.text_y += dY;
    };
    switch (kind) {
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

void BlockDisplacement(const TBlock* b, double viewAngle, int32_t scale, double& dX, double& dY) {
    if (!b || scale == 0)
        return;
    double k = 1, gx = 0, gy = 0, u = 0, v = 0;
    const TBlockSpInfo sp = b->SpInfo;
    if (b->nSpMode != 0) {
        nubXY2Gbld(2, 0, 0, viewAngle, dX, dY, &gx, &gy);
        if (b->nPlotMode == 1) {
            nubXY2Lcld(0, 0, 0, sp.dSpAngle, gx, -gy, &u, &v);
            dY = u, dX = v;
        } else {
            nubXY2Lcld(2, 0, 0, sp.dSpAngle, gx, gy, &u, &v);
            dX = u, dY = v;
        }
        k = double(sp.SpScale) / scale;
    } else if (b->nPlotMode != 0) {
        nubXY2Gbld(2, 0, 0, viewAngle, dX, dY, &gx, &gy);
        nubXY2Lcld(0, 0, 0, sp.dSpAngle, -gx, -gy, &u, &v);
        dY = u, dX = v;
        k = 1000.0 / scale;
    }
    dX *= k;
    dY *= k;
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
        cursor = -21;
        showLine = false;
    }
    void Execute() override {
        IBrelInterface* w = mIF();
        THeader* h = GetHitInfo(0)->HitShape;
        if (!w || !h)
            return;
        const THitXYD p2 = *GetHitXyd(1);
        AddUndo(w, ueText, {h});
        if (h->nType == BREL_ROUTEDIM)
            w->EditRouteDimData(h, 0, p2._Shift, p2.dX, p2.dY);
        else
            w->EditPolyline2Data(h, GetHitInfo(0)->Cord, p2._Shift, p2.dX, p2.dY);
        w->SetModified(true);
    }
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override {
        IBrelInterface* w = mIF();
        THeader* h = ActionIndex() >= 1 ? GetHitInfo(0)->HitShape : nullptr;
        if (backup || !canvas || !w || !h)
            return;
        THeader* copy = NewHeader();
        struct TFree {
            THeader* h;
            ~TFree() { brelFreePlotHeader(h); }
        } release{copy};
        *copy = *h;
        // Nothing of the original is owned by the copy until its data is copied.
        copy->lpData = nullptr;
        copy->lpParent = nullptr, copy->lpNext = nullptr, copy->lpSubHeader = nullptr;
        copy->lpParentHeader = nullptr, copy->OrgSxfShape = nullptr, copy->SFigLocCount = 0;
        copy->SFigLocList = nullptr, copy->nGroupNo = 0, copy->UnknownRect = 1;
        copy->lpData = CopyFigureData(h->nType, h->lpData);
        if (h->nType == BREL_ROUTEDIM)
            w->EditRouteDimData(copy, 0, xyd._Shift, xyd.dX, xyd.dY);
        else
            w->EditPolyline2Data(copy, GetHitInfo(0)->Cord, xyd._Shift, xyd.dX, xyd.dY);
        w->TempDraw(canvas, 0, 0, {copy});
    }
};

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
    static const bool once = [] {
        RegisterToolClass(kToolEditText, &MakeToolOf<TToolEditText>);
        RegisterToolClass(kToolDelText, &MakeToolOf<TToolDelText>);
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
    kel::CBoundaryVoid([&] { kel::SetTextMoveMode(uint8_t(mode & 0xFF)); });
}
}
