// The seven tools of the lambda-network editor: each turns one kind of pick
// into calls of the host's events (group numbers of picked overlay figures
// and drawing positions); the host changes its network and reloads it.
#include "core/base/ScopedSetter.h"
#include "engine/controls/MessageDlg.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/DwaTool.h"
#include "engine/subeditors/LambdaNetwork.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"

#include <cmath>

namespace kel {

namespace {

TOneAction Step(TActionEvent ev) {
    TOneAction a{};
    a.Act = ev;
    return a;
}

void Warn(const std::string& text) {
    dwaMessageBox(text, "警告", 0x30, 0);
}

class TLambdaTool : public TBrelTool {
public:
    TLambdaTool(int32_t flg, IBrelInterface* mIF, TBrelToolManager* mgr, int32_t kind)
        : TBrelTool(flg, mIF, mgr), FKind(kind) {}
    void Created() override {
        if (auto ev = GetNetEvent())
            ev->GetHelpInfo(mIF(), FKind, FHelpFile, FHelpContext);
    }
    int32_t ContextID() override { return FHelpContext; }
    std::string HelpFile() override { return FromAnsi(FHelpFile); }
    std::string GetGuideMessage(uint32_t) override { return GetHintMessage(); }
    TLambdaEventRef GetNetEvent() { return LambdaNetEvent(mIF()); }

protected:
    void Script(std::vector<TOneAction> steps) {
        TBrelTool::InitTool();
        SetActions(steps);
        SetToolAttr(taToggle);
    }
    int32_t Group(int32_t step) {
        const THeader* h = GetHitInfo(step)->HitShape;
        return h ? h->nGroupNo : 0;
    }
    const THitXYD& At(int32_t step) { return *GetHitXyd(step); }

private:
    int32_t FKind;
    AnsiString FHelpFile;
    int32_t FHelpContext = 0;
};

class TAddSpot final : public TLambdaTool {
public:
    TAddSpot(int32_t f, IBrelInterface* w, TBrelToolManager* m) : TLambdaTool(f, w, m, 1) {}
    ~TAddSpot() override {
        if (auto ev = GetNetEvent())
            ev->EndAddSpot(mIF());
    }
    void Created() override {
        TLambdaTool::Created();
        if (auto ev = GetNetEvent())
            ev->BeginAddSpot(mIF());
    }
    void InitTool() override {
        Script({Step(evPoint)});
        if (auto ev = GetNetEvent())
            ev->BeginAddSpot(mIF());
    }
    std::string GetHintMessage() override { return "地点追加：座標を指示"; }
    void Execute() override {
        if (auto ev = GetNetEvent())
            ev->AddSpot(mIF(), At(0).dX, At(0).dY);
    }
};

class TDelSpot final : public TLambdaTool {
public:
    TDelSpot(int32_t f, IBrelInterface* w, TBrelToolManager* m) : TLambdaTool(f, w, m, 2) {}
    void InitTool() override { Script({Step(evHitGrpLu)}); }
    std::string GetHintMessage() override { return "地点削除:削除する地点を指示"; }
    void Execute() override {
        if (auto ev = GetNetEvent())
            ev->DeleteSpot(mIF(), Group(0));
    }
};

class TMoveSpot final : public TLambdaTool {
public:
    TMoveSpot(int32_t f, IBrelInterface* w, TBrelToolManager* m) : TLambdaTool(f, w, m, 3) {}
    void InitTool() override { Script({Step(evHitGrpLu), Step(evPoint)}); }
    std::string GetHintMessage() override {
        return ActionIndex() == 0 ? "地点移動：移動する地点を指示(1/2)" : "地点移動：移動先を指示(2/2)";
    }
    bool AcceptStep() override {
        if (ActionIndex() != 0)
            return true;
        const THeader* h = GetHitInfo(0)->HitShape;
        auto ev = GetNetEvent();
        return h && ev && ev->CanMoveSpot(h->nGroupNo);
    }
    void Execute() override {
        auto ev = GetNetEvent();
        if (!ev)
            return;
        const double dX = At(1).dX - At(0).dX, dY = At(1).dY - At(0).dY;
        TLambdaSpotMark mark{};
        ev->GetSpotMark(mIF(), Group(0), mark);
        ev->MoveSpot(mIF(), Group(0), mark.X + dX, mark.Y + dY);
    }
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override {
        IBrelInterface* w = mIF();
        if (backup || ActionIndex() != 1 || !canvas || !w)
            return;
        auto ev = GetNetEvent();
        if (!ev)
            return;
        w->SetDrawTerminated(false);
        const TScopeRestore again([w] { w->SetDrawTerminated(true); });
        int32_t x1, y1, x2, y2;
        ConvAxisPixel(At(0).dX, At(0).dY, x1, y1);
        ConvAxisPixel(xyd.dX, xyd.dY, x2, y2);
        x1 -= xyd.iOrgX, y1 -= xyd.iOrgY, x2 -= xyd.iOrgX, y2 -= xyd.iOrgY;
        const int32_t group = Group(0);
        ILambdaNetworkEvent* host = ev.get();
        w->TempDrawMgr(canvas, x2 - x1, y2 - y1, [w, host, group](TMgrCtrl* ctl) {
            TLambdaSpotMark mark{};
            host->GetSpotMark(w, group, mark);
            mgrCircle(ctl, mark.X, mark.Y, mark.Radius, mark.StartAngle, mark.EndAngle, mark.DrawMode);
        });
    }
};

class TConnectLink final : public TLambdaTool {
public:
    TConnectLink(int32_t f, IBrelInterface* w, TBrelToolManager* m) : TLambdaTool(f, w, m, 4) {}
    void InitTool() override { Script({Step(evHitGrpLu), Step(evHitGrpLu)}); }
    std::string GetHintMessage() override {
        return ActionIndex() == 0 ? "リンク接続：流入路1を指示(1/2)" : "リンク接続：流入路2を指示(2/2)";
    }
    bool AcceptStep() override {
        const THeader* h = GetHitInfo(ActionIndex())->HitShape;
        auto ev = GetNetEvent();
        if (h && ev && ev->IsInflowRoad(h->nGroupNo))
            return true;
        Warn("流入路ではありません");
        return false;
    }
    void Execute() override {
        auto ev = GetNetEvent();
        if (!ev)
            return;
        if (Group(0) == Group(1)) {
            Warn("同一流入路は接続できません");
            return;
        }
        ev->ConnectLink(mIF(), Group(0), Group(1));
    }
};

class TDisconnectLink final : public TLambdaTool {
public:
    TDisconnectLink(int32_t f, IBrelInterface* w, TBrelToolManager* m) : TLambdaTool(f, w, m, 5) {}
    void InitTool() override { Script({Step(evHitGrpLu)}); }
    std::string GetHintMessage() override { return "リンク切断：切断するリンクを指示"; }
    void Execute() override {
        if (auto ev = GetNetEvent())
            ev->DisconnectLink(mIF(), Group(0));
    }
};

class TSpotInfo final : public TLambdaTool {
public:
    TSpotInfo(int32_t f, IBrelInterface* w, TBrelToolManager* m) : TLambdaTool(f, w, m, 6) {}
    ~TSpotInfo() override {
        if (auto ev = GetNetEvent())
            ev->EndSpotInfo(mIF());
    }
    void Created() override {
        TLambdaTool::Created();
        if (auto ev = GetNetEvent())
            ev->BeginSpotInfo(mIF());
    }
    void InitTool() override { Script({Step(evHitGrpLu)}); }
    std::string GetHintMessage() override { return "地点情報設定"; }
    void Execute() override {
        auto ev = GetNetEvent();
        if (ev && !ev->IsSpotInfoDenied(Group(0)))
            ev->EditSpotInfo(mIF(), Group(0));
    }
};

class TSelectCourse final : public TLambdaTool {
public:
    TSelectCourse(int32_t f, IBrelInterface* w, TBrelToolManager* m) : TLambdaTool(f, w, m, 7) {}
    void InitTool() override { Script({Step(evHitGrpLu)}); }
    std::string GetHintMessage() override {
        AnsiString hint;
        if (auto ev = GetNetEvent())
            ev->GetCourseHint(mIF(), FHitCount, hint);
        return FromAnsi(hint);
    }
    void Execute() override {
        FEndOfTool = false;
        auto ev = GetNetEvent();
        if (ev && ev->SelectCourse(mIF(), FHitCount, Group(0), FEndOfTool))
            ++FHitCount;
    }
    bool EndCancel() override { return FEndOfTool; }

private:
    bool FEndOfTool = false;
    int32_t FHitCount = 0;
};

} // namespace

void RegisterLambdaTools() {
    static const bool once = [] {
        RegisterToolClass(kToolAddSpot, &MakeToolOf<TAddSpot>);
        RegisterToolClass(kToolDelSpot, &MakeToolOf<TDelSpot>);
        RegisterToolClass(kToolMoveSpot, &MakeToolOf<TMoveSpot>);
        RegisterToolClass(kToolConnectLink, &MakeToolOf<TConnectLink>);
        RegisterToolClass(kToolDisconnectLink, &MakeToolOf<TDisconnectLink>);
        RegisterToolClass(kToolSpotInfo, &MakeToolOf<TSpotInfo>);
        RegisterToolClass(kToolSelectCourse, &MakeToolOf<TSelectCourse>);
        return true;
    }();
    (void)once;
}

} // namespace kel
