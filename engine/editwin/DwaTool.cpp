#include "engine/editwin/DwaTool.h"

#include "core/base/ScopedSetter.h"
#include "engine/editwin/AreaSelectTool.h"
#include "engine/render/PlotSwitches.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace kel {

namespace {

void CheckStep(int32_t nIdx) {
    if (nIdx < 0 || nIdx >= kToolSteps)
        throw EKelError("tool step index out of range: " + std::to_string(nIdx));
}

} // namespace

// ---------------------------------------------------------------------------
// TBrelTool

TBrelTool::TBrelTool(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* ToolMgr)
    : FmIF(mIF), FToolFlg(nFlg), FToolMgr(ToolMgr) {
    for (TOneAction& a : FAction)
        a.Act = evEnd;
    for (THitInfo& h : FHitInfo)
        h.HitShape = nullptr;
    FToolAttr = taToggle;
}

void TBrelTool::Construct() {
    Created();
    InitTool();
}

TSnapRec TBrelTool::QuerySnapMode() {
    return FmIF ? FmIF->GetSnapData() : EmptySnapRec();
}

void TBrelTool::GetMouseCursor(THitXYD&, int32_t& ACursor, bool& ShowLine) {
    ACursor = -1;
    ShowLine = true;
}

bool TBrelTool::SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) {
    FHitInfo[size_t(FIdx)] = AHitInfo;
    QuerySelect = true;
    AdvanceStep();
    return false;
}

void TBrelTool::AdvanceStep() {
    const TActionEvent act = FAction[size_t(FIdx)].Act;
    if (act == evStop || act == evEnd)
        return;
    if (!AcceptStep())
        return;
    if (FIdx + 1 >= kToolSteps)
        throw EKelError("tool script without its closing step");
    ++FIdx;
    StepChanged();
    if (FAction[size_t(FIdx)].Act == evEnd) {
        if (FmIF)
            FmIF->SetDrawTerminated(true);
        if (FToolMgr)
            FToolMgr->ExecuteTool(*this);
        else
            Execute();
    }
}

THitInfo* TBrelTool::GetHitInfo(int32_t nIdx) {
    CheckStep(nIdx);
    return &FHitInfo[size_t(nIdx)];
}

THitXYD* TBrelTool::GetHitXyd(int32_t nIdx) {
    CheckStep(nIdx);
    return &FHitInfo[size_t(nIdx)].HitXYD;
}

TOneAction* TBrelTool::GetActions(int32_t nIdx) {
    CheckStep(nIdx);
    return &FAction[size_t(nIdx)];
}

void TBrelTool::SetActions(const std::vector<TOneAction>& Steps) {
    if (Steps.size() > size_t(kToolMaxScript))
        throw EKelError("a tool script holds at most 31 steps");
    std::copy(Steps.begin(), Steps.end(), FAction.begin());
    FAction[Steps.size()].Act = evEnd;
}

void TBrelTool::InitHitItem(THitTestEx& HitItem) {
    HitItem = THitTestEx{};
    HitItem.BlockNo = 0;
    const TOneAction& a = FAction[size_t(FIdx)];
    HitItem.MinBlockNo = a.BlockNo[0];
    HitItem.MaxBlockNo = a.BlockNo[1];
    HitItem.nn = 0;
    for (int i = 0; i < 16 && a.HitType[i] != 0; ++i) {
        HitItem.nType[i] = static_cast<int32_t>(static_cast<uint32_t>(a.HitType[i] & 0xFFFFFFFF));
        ++HitItem.nn;
    }
}

TUndoManager* TBrelTool::UndoList() {
    return FmIF ? FmIF->GetUndoList() : nullptr;
}

void TBrelTool::ConvAxisPixel(double X, double Y, int32_t& iX, int32_t& iY) {
    double px = 0, py = 0;
    if (FmIF)
        FmIF->ConvAxis1(X, Y, px, py);
    iX = static_cast<int32_t>(std::trunc(px + 0.5));
    iY = static_cast<int32_t>(std::trunc(py + 0.5));
}

void TBrelTool::DrawHeader(THeader* figure) {
    if (FmIF)
        FmIF->HeaderDraw({figure});
}

// ---------------------------------------------------------------------------
// Registry

void TToolClassManager::Add(int32_t nFlg, TBrelToolClass RefClass) {
    if (IndexOf(nFlg) >= 0)
        throw EKelError("RegisterToolClass Error");
    FList.push_back({nFlg, RefClass});
}

int32_t TToolClassManager::IndexOf(int32_t nFlg) const noexcept {
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i].Flag == nFlg)
            return static_cast<int32_t>(i);
    return -1;
}

TBrelToolClass TToolClassManager::GetClasses(int32_t nFlg) const noexcept {
    const int32_t i = IndexOf(nFlg);
    return i < 0 ? nullptr : FList[size_t(i)].Class;
}

TToolClassManager& ToolClassManager() {
    static TToolClassManager manager;
    return manager;
}

void RegisterToolClass(int32_t nFlg, TBrelToolClass RefClass) {
    ToolClassManager().Add(nFlg, RefClass);
}

std::unique_ptr<TBrelTool> CreateTool(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr) {
    TBrelToolClass c = ToolClassManager().GetClasses(nFlg);
    if (!c)
        return nullptr;
    std::unique_ptr<TBrelTool> tool = c(nFlg, mIF, mgr);
    if (tool)
        tool->Construct();
    return tool;
}

void RegisterEditWindowTools() {
    // The window model's own tools; the other modules' tool units register
    // from their own start-up.
    static const bool registered = [] {
        RegisterToolClass(kAreaSelectTool, &MakeToolOf<TAreaSelectTool>);
        return true;
    }();
    (void)registered;
}

std::string GetHeightEditHelpFileName() {
    return "TeskLu.HLP";
}

std::string GetEngineHelpFile() {
    return "Drafton.HLP";
}

int32_t ConvertHelpContext(int32_t context) {
    // The help of the raster-input build numbers its topics anew.
    if (!GetBmpIn())
        return context;
    static constexpr std::pair<int32_t, int32_t> kMap[] = {
        {4000, 6000},   {5000, 7000},   {6000, 10000},  {7000, 11000},  {8000, 13000},  {9000, 14000},
        {10000, 15000}, {11000, 16000}, {12000, 17000}, {13000, 18000}, {14000, 19000}, {15000, 20000},
        {16000, 21000}, {17000, 22000}, {18000, 23000}, {19000, 24000}, {20000, 25000}, {21000, 26000},
        {22000, 27000}, {23000, 28000}, {24000, 32000}, {25000, 5000},  {26000, 34000}, {27000, 35000},
        {28000, 36000}, {29000, 37000}, {30000, 38000}, {31000, 39000}, {32000, 40000}, {33000, 41000},
        {34000, 42000}, {35000, 43000}, {36000, 44000}, {37000, 45000}, {38000, 46000}, {39000, 47000},
    };
    for (const auto& [from, to] : kMap)
        if (from == context)
            return to;
    return context;
}

// ---------------------------------------------------------------------------
// Value cache

bool TBrelValueCache::TCaseLess::operator()(const std::string& a, const std::string& b) const noexcept {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<unsigned char>(y - 32);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

template <class T> constexpr uint8_t TBrelValueCache::KindOf() {
    if constexpr (std::is_same_v<T, bool>)
        return 1;
    else if constexpr (std::is_same_v<T, int32_t>)
        return 2;
    else if constexpr (std::is_same_v<T, double>)
        return 3;
    else if constexpr (std::is_same_v<T, gdi::TGdiPoint>)
        return 4;
    else
        return 5;
}

template <class T> T TBrelValueCache::Read(const std::string& id, T def) const {
    auto it = FList.find(id);
    // An ID read as another kind than it was written with gives the default.
    if (it == FList.end() || it->second.Kind != KindOf<T>())
        return def;
    T v;
    std::memcpy(&v, it->second.Bytes.data(), sizeof(T));
    return v;
}

template <class T> void TBrelValueCache::Write(const std::string& id, T v) {
    static_assert(sizeof(T) <= 16);
    TValue& e = FList[id];
    if (e.Kind != KindOf<T>()) {
        e.Bytes.fill(0);
        e.Kind = KindOf<T>();
    }
    std::memcpy(e.Bytes.data(), &v, sizeof(T));
}

template bool TBrelValueCache::Read<bool>(const std::string&, bool) const;
template int32_t TBrelValueCache::Read<int32_t>(const std::string&, int32_t) const;
template double TBrelValueCache::Read<double>(const std::string&, double) const;
template gdi::TGdiPoint TBrelValueCache::Read<gdi::TGdiPoint>(const std::string&, gdi::TGdiPoint) const;
template TBrelWindowsSize TBrelValueCache::Read<TBrelWindowsSize>(const std::string&, TBrelWindowsSize) const;
template void TBrelValueCache::Write<bool>(const std::string&, bool);
template void TBrelValueCache::Write<int32_t>(const std::string&, int32_t);
template void TBrelValueCache::Write<double>(const std::string&, double);
template void TBrelValueCache::Write<gdi::TGdiPoint>(const std::string&, gdi::TGdiPoint);
template void TBrelValueCache::Write<TBrelWindowsSize>(const std::string&, TBrelWindowsSize);

int32_t TBrelValueCache::ReadComboBoxIndex(const std::string& id, const std::string& comboName,
                                           int32_t itemCount, int32_t def) const {
    int32_t i = ReadInteger(id + comboName, def);
    if (i < 0 || i >= itemCount)
        i = 0;
    return i;
}

// ---------------------------------------------------------------------------
// Manager

struct TBrelToolManager::TBusy {
    TBrelToolManager& m;
    explicit TBusy(TBrelToolManager& mgr) : m(mgr) { ++m.FBusyDepth; }
    ~TBusy() {
        if (--m.FBusyDepth == 0)
            m.FRetired.clear();
    }
};

TBrelToolManager::TBrelToolManager(IBrelInterface* AIF) : FmIF(AIF) {
    RegisterEditWindowTools();
}

TBrelToolManager::~TBrelToolManager() {
    AllCancel();
    FRetired.clear();
}

void TBrelToolManager::Retire(std::unique_ptr<TBrelTool> tool) {
    if (!tool)
        return;
    tool->MarkDestroying();
    if (FBusyDepth > 0)
        FRetired.push_back(std::move(tool));
}

void TBrelToolManager::SetButtonDown(TBrelTool* tool, bool down) {
    if (!tool || !FmIF)
        return;
    if (auto* b = static_cast<TToolButtonState*>(FmIF->GetShortCutButton(tool->ToolFlg())))
        b->Down = down;
}

void TBrelToolManager::ExecuteTool(TBrelTool& tool) {
    const TScopedSetter executing(FExecuting, true);
    TBusy busy(*this);
    tool.Execute();
}

void TBrelToolManager::SetCurTool(std::unique_ptr<TBrelTool> wkTool) {
    TBusy busy(*this);
    FCurTool = std::move(wkTool);
    if (!FCurTool)
        return;
    TBrelTool* t = FCurTool.get();
    SetButtonDown(t, true);
    t->SetCurrent();
    if (t->IsChangeRedraw() && FmIF)
        FmIF->AllRedraw();
}

void TBrelToolManager::FreeCurTool() {
    if (!FCurTool)
        return;
    TBusy busy(*this);
    const bool redraw = FCurTool->IsChangeRedraw();
    SetButtonDown(FCurTool.get(), false);
    Retire(std::move(FCurTool));
    if (redraw && FmIF)
        FmIF->AllRedraw();
}

void TBrelToolManager::Cancel() {
    if (!FCurTool)
        return;
    TBusy busy(*this);
    FreeCurTool();
    if (FBkTool)
        SetCurTool(std::move(FBkTool));
    if (FmIF) {
        FmIF->WorkRedraw();
        FmIF->ShowGuideMes(0);
    }
}

void TBrelToolManager::OneCancel() {
    if (!FCurTool)
        return;
    TBusy busy(*this);
    if (FCurTool->CanCancel())
        Cancel();
    else
        InitTool();
    if (FmIF) {
        FmIF->WorkRedraw();
        FmIF->ShowGuideMes(0);
    }
}

void TBrelToolManager::AllCancel() {
    TBusy busy(*this);
    while (FCurTool)
        Cancel();
    Retire(std::move(FBkTool));
}

void TBrelToolManager::InitTool() {
    TBusy busy(*this);
    if (FCurTool)
        FCurTool->InitTool();
    if (FmIF)
        FmIF->WorkRedraw();
}

void TBrelToolManager::SetToolFlg(int32_t Value) {
    TBusy busy(*this);
    const bool keep = (Value & kToolKeepBit) != 0;
    const int32_t flag = Value & ~kToolKeepBit;
    if (flag == ToolFlg()) {
        if (keep)
            return;
        Cancel();
        if (FmIF)
            FmIF->ShowGuideMes(0);
        return;
    }
    std::unique_ptr<TBrelTool> wkTool = CreateTool(flag, FmIF, this);
    if (!wkTool)
        return;
    if (wkTool->ToolAttr() == taPrompt) {
        TBrelTool& t = *wkTool;
        const TScopedSetter executing(FExecuting, true);
        t.Execute();
        if (t.IsUpdateDRect() && FmIF)
            FmIF->UpdateDRect();
        if (t.IsRedraw() && FmIF) {
            FmIF->AllRedraw();
            FmIF->WorkRedraw();
        }
        Retire(std::move(wkTool));
        return;
    }
    if (!FCurTool) {
        SetCurTool(std::move(wkTool));
        return;
    }
    switch (wkTool->ToolAttr()) {
    case taNormal:
        if (FCurTool->ToolAttr() == taNormal) {
            FreeCurTool();
        } else {
            Retire(std::move(FBkTool));
            SetButtonDown(FCurTool.get(), false);
            FBkTool = std::move(FCurTool);
        }
        break;
    case taHalfToggle:
        // A half-toggle tool replacing another passing tool keeps the tool
        // suspended under it; only a tool that goes to the background
        // itself displaces the one there.
        if (FCurTool->ToolAttr() == taNormal || FCurTool->ToolAttr() == taHalfToggle) {
            FreeCurTool();
        } else {
            Retire(std::move(FBkTool));
            SetButtonDown(FCurTool.get(), false);
            FBkTool = std::move(FCurTool);
        }
        break;
    default:
        Retire(std::move(FBkTool));
        FreeCurTool();
        break;
    }
    SetCurTool(std::move(wkTool));
    if (FmIF) {
        FmIF->WorkRedraw();
        FmIF->ShowGuideMes(0);
    }
}

bool TBrelToolManager::SetHitXyd(const THitXYD& HitXyd, bool& QuerySelect) {
    QuerySelect = true;
    if (!FCurTool) {
        if (!FDefaultTool)
            return false;
        TBusy busy(*this);
        THitInfo R{};
        R.HitXYD = HitXyd;
        return FDefaultTool->SetHitInfo(R, QuerySelect);
    }
    TBusy busy(*this);
    TBrelTool* tool = FCurTool.get();
    THitInfo R{};
    R.HitXYD = HitXyd;
    bool result = false;
    const TOneAction& step = tool->FAction[size_t(tool->FIdx)];
    switch (step.Act) {
    case evTanten:
        if (FmIF && FmIF->GetTanten(HitXyd.dX, HitXyd.dY, step.ExcludedFigure(), step.BlockNo[0], R)) {
            tool->SetHitInfo(R, QuerySelect);
            result = true;
        }
        break;
    case evHit:
    case evHitGrp:
    case evHitGrpLu: {
        THitTestEx req;
        tool->InitHitItem(req);
        tool->BeginHitItem(req);
        bool found = false;
        if (FmIF) {
            if (step.Act == evHit)
                found = FmIF->HitTest(HitXyd.dX, HitXyd.dY, req);
            else if (step.Act == evHitGrp)
                found = FmIF->HitTestGrp(HitXyd.dX, HitXyd.dY, req);
            else
                found = FmIF->HitTestGrpLu(HitXyd.dX, HitXyd.dY, req);
        }
        if (found) {
            R.HitShape = req.lpHeader;
            R.Cord = req.Cord();
            result = tool->SetHitInfo(R, QuerySelect);
        }
        // The tool may have gone meanwhile; only a live one hears the end.
        if (FCurTool.get() == tool || FBkTool.get() == tool)
            tool->EndHitItem(req);
        break;
    }
    case evNone:
    case evStop:
    case evEnd:
    case evPoint:
    case evAngle:
    case evHitRect:
        if (!SnapPoint(HitXyd, R))
            return false;
        result = tool->SetHitInfo(R, QuerySelect);
        break;
    default:
        break;
    }
    if (FCurTool && FCurTool->EndOfTool()) {
        TBrelTool* t = FCurTool.get();
        if (t->IsUpdateDRect() && FmIF)
            FmIF->UpdateDRect();
        if (t->IsRedraw() && FmIF) {
            FmIF->AllRedraw();
            FmIF->WorkRedraw();
        }
        if (FBkTool || t->EndCancel())
            Cancel();
        else
            InitTool();
    }
    return result;
}

bool TBrelToolManager::SnapPoint(const THitXYD& HitXyd, THitInfo& AHitInfo) {
    SnapPointCore(HitXyd, AHitInfo, 0);
    const int32_t f = AHitInfo.HitXYD.SnapFlg;
    return (f & 0xFF) != 0 || (f & kSnapOnlyFlag) == 0;
}

void TBrelToolManager::SnapPointCore(const THitXYD& HitXyd, THitInfo& R, int32_t ACalc) {
    R = THitInfo{};
    R.HitXYD = HitXyd;
    const TSnapRec S = GetSnapMode();
    if (!S.bSnap) {
        R.HitXYD.SnapFlg = 0;
        return;
    }
    int32_t mask, F;
    if (ACalc == 0) {
        if (FCurTool && FCurTool->SnapFree())
            return;
        mask = (S.bTanten ? kSnapEndPoint : 0) | (S.bKouten ? kSnapCross : 0) |
               (S.bEnshin ? kSnapCentre : 0) | (S.bPointZ ? kSnapHeight : 0);
        F = S.bSnapOnly ? kSnapOnlyFlag : 0;
    } else {
        mask = ACalc;
        F = 0;
    }
    bool found = false;
    if (FmIF) {
        THeader* excluded = nullptr;
        int32_t excludedEnd = -1;
        if (FCurTool) {
            const TOneAction& a = FCurTool->FAction[size_t(FCurTool->FIdx)];
            excluded = a.ExcludedFigure();
            excludedEnd = a.BlockNo[0];
        }
        struct TSearch {
            int32_t bit;
            std::function<bool()> run;
        } searches[] = {
            {kSnapEndPoint, [&] { return FmIF->GetTanten(HitXyd.dX, HitXyd.dY, excluded, excludedEnd, R); }},
            {kSnapCross, [&] { return FmIF->GetInterPoint(HitXyd.dX, HitXyd.dY, R); }},
            {kSnapCentre, [&] { return FmIF->GetEnshin(HitXyd.dX, HitXyd.dY, R); }},
            {kSnapHeight, [&] { return FmIF->GetPointZ(HitXyd.dX, HitXyd.dY, R); }},
        };
        for (const TSearch& s : searches)
            if ((mask & s.bit) != 0 && s.run()) {
                F |= s.bit;
                found = true;
                break;
            }
    }
    if (!found)
        R.HitXYD = HitXyd;
    R.HitXYD.SnapFlg = F;
}

bool TBrelToolManager::ChkSursorState(const THitXYD& HitXyd, THitXYD& APos) {
    if (!FCurTool || !FCurTool->CursorSnaps()) {
        APos = HitXyd;
        return false;
    }
    THitInfo R;
    SnapPointCore(HitXyd, R, 0);
    APos = R.HitXYD;
    return APos.SnapFlg != 0;
}

void TBrelToolManager::DoDblClick(const THitXYD& HitXyd) {
    TBusy busy(*this);
    if (TBrelTool* t = InputTool())
        t->DoDblClick(HitXyd);
}

void TBrelToolManager::MoveCursor(const THitXYD& HitXyd) {
    TBusy busy(*this);
    if (TBrelTool* t = InputTool())
        t->CursorMoved(HitXyd);
}

bool TBrelToolManager::SendParam(int32_t nType, int32_t nParam) {
    TBusy busy(*this);
    return FCurTool ? FCurTool->GetParam(nType, nParam) : true;
}

bool TBrelToolManager::ShowPopup(int32_t X, int32_t Y) {
    TBusy busy(*this);
    TBrelTool* t = InputTool();
    return t ? t->ShowToolPopup(X, Y) : false;
}

void TBrelToolManager::UpdateSelectShape() {
    TBusy busy(*this);
    if (FmIF)
        FmIF->UpdateSelectShapeInfo();
    if (FCurTool)
        FCurTool->SelectionChanged();
}

void TBrelToolManager::UpdateLayerList() {
    TBusy busy(*this);
    if (FCurTool)
        FCurTool->LayerListChanged();
}

void TBrelToolManager::DrawShape(gdi::TGdiDevice* ACanvas, const THitXYD& Xyd) {
    TBusy busy(*this);
    if (FmIF)
        FmIF->SetDrawTerminated(false);
    const TScopeRestore end([this] {
        if (FmIF)
            FmIF->SetDrawTerminated(true);
    });
    auto prepare = [&] {
        if (!ACanvas)
            return;
        // The pen's mode sets every pixel it touches to white on a black
        // background and to black otherwise.
        const bool white = FmIF && FmIF->GetBackColorFlg();
        auto pen = gdi::TGdiPen::Create(gdi::PS_SOLID, 1, white ? 0xFFFFFF : 0);
        auto brush = gdi::TGdiBrush::CreateHollow();
        ACanvas->SelectObject(pen.get());
        ACanvas->SelectObject(brush.get());
        ACanvas->SetTextColor(0);
    };
    if (FBkTool && !FBkTool->Destroying()) {
        prepare();
        FBkTool->DrawShape(ACanvas, Xyd, true);
    }
    if (FCurTool && !FCurTool->Destroying()) {
        prepare();
        FCurTool->DrawShape(ACanvas, Xyd, false);
    }
}

void TBrelToolManager::GetMouseCursor(THitXYD& HitXyd, int32_t& ACursor, bool& ShowLine) {
    if (FCurTool) {
        FCurTool->GetMouseCursor(HitXyd, ACursor, ShowLine);
        return;
    }
    ACursor = -1;
    ShowLine = true;
}

TSnapRec TBrelToolManager::GetSnapMode() {
    if (FCurTool)
        return FCurTool->QuerySnapMode();
    return FmIF ? FmIF->GetSnapData() : EmptySnapRec();
}

std::string TBrelToolManager::GetGuideMessage(uint32_t Shift) {
    return FCurTool ? FCurTool->GetGuideMessage(Shift) : std::string();
}

std::string TBrelToolManager::GetHintMessage() {
    return FCurTool ? FCurTool->GetHintMessage() : std::string();
}

bool TBrelToolManager::IsLuMode() {
    switch (FHelpMode) {
    case hmCAD:
        return false;
    case hmLU:
        return true;
    default: {
        const TBrelStyle s = FmIF ? FmIF->GetCadStyle() : TBrelStyle();
        return HasStyle(s, kStyleDebug) || HasStyle(s, kStyleLuFunctions);
    }
    }
}

std::string TBrelToolManager::HelpFile() {
    std::string f = FCurTool ? FCurTool->HelpFile() : std::string();
    if (!f.empty())
        return f;
    return IsLuMode() ? GetHeightEditHelpFileName() : GetEngineHelpFile();
}

int32_t TBrelToolManager::ContextID() {
    const int32_t c = FCurTool ? FCurTool->ContextID() : 0;
    if (c != 0)
        return c;
    return IsLuMode() ? 1000 : ConvertHelpContext(1000);
}

TDwaHelpGene TBrelToolManager::GetDwaHelpGeneFlg() const {
    const TBrelTool* tool = WorkingTool();
    if (!tool)
        return mhContent;
    switch (tool->ToolFlg()) {
    case 16:
        return mhZoomRect;
    case 21:
        return mhGuiSetup;
    case 22:
        return mhMeasure;
    case 42:
        return mhFigMove;
    case 64:
        return mhDimEdit;
    case 65:
        return mhDimRev;
    case 66:
        return mhDimFEdit;
    case 67:
        return mhDimDel;
    case 80:
        return mhCentPnt;
    case 81:
        return mhCentRect;
    case 96:
    case 97:
        return mhGridSetVect;
    case 101:
        return mhFontEdit;
    case 102:
        return mhFontMove;
    case 103:
        return mhFontDel;
    case 104:
        return mhFontRev;
    case 111:
        return mhFontSizeAll;
    case 112:
        return mhLuHInput;
    case 113:
        return mhLuHLInput;
    case 114:
        return mhLuConnect;
    case 115:
        return mhLuCalcMode;
    case 116:
        return mhLuProperty;
    case 117:
        return mhLuAutoConnect;
    case 118:
        return mhLuSelectHead;
    case 119:
        return mhLuPolyArea;
    case 144:
        return mhLuMakePoly;
    case 145:
        return mhLuCutPoly;
    case 146:
        return mhLuHView;
    case 147:
        return mhLuPolyOffset;
    default:
        return mhNone;
    }
}

void TBrelToolManager::ReadWindowPos(TToolFormPlace& AForm, TDwaWndPos DefPos) {
    const gdi::TGdiPoint p = FValues.ReadPoint(AForm.ClassName, {-99999, -99999});
    if (p.x == -99999 && p.y == -99999) {
        if (FmIF)
            FmIF->AdjustWindowPos(AForm.Form, DefPos);
        return;
    }
    AForm.Left = p.x;
    AForm.Top = p.y;
}

void TBrelToolManager::WriteWindowPos(const TToolFormPlace& AForm) {
    FValues.WritePoint(AForm.ClassName, {AForm.Left, AForm.Top});
}

void TBrelToolManager::ReadWindowSize(TToolFormPlace& AForm) {
    const TBrelWindowsSize s = FValues.ReadWindowSize(AForm.ClassName, {-99999, -99999, -99999, -99999});
    if (s.Left == -99999 && s.Top == -99999) {
        if (FmIF)
            FmIF->AdjustWindowPos(AForm.Form, wpRightTop);
        return;
    }
    AForm.Left = s.Left;
    AForm.Top = s.Top;
    AForm.ClientWidth = s.ClientWidth;
    AForm.ClientHeight = s.ClientHeight;
}

void TBrelToolManager::WriteWindowSize(const TToolFormPlace& AForm) {
    FValues.WriteWindowSize(AForm.ClassName, {AForm.Left, AForm.Top, AForm.ClientWidth, AForm.ClientHeight});
}

} // namespace kel
