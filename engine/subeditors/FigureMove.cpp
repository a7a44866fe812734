#include "engine/subeditors/FigureMove.h"

#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/BlockLayout.h"
#include "engine/render/DrawingMove.h"
#include "platform/sys/CBoundary.h"
#include "plot/Plotan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

uint8_t gDefaultModes = kMoveVert | kMoveHorz;

uint8_t ModesOfBlock(const TBlock* b) {
    if (!b)
        return 0;
    uint8_t m = 0;
    if (b->nStateFlg & 0x10)
        m |= kMoveVert;
    if (b->nStateFlg & 0x20)
        m |= kMoveHorz;
    if (b->nStateFlg & 0x40)
        m |= kMoveVertBottom;
    return m;
}

bool Movable(const TFigInfo& e) {
    return e.bVisible && !e.isEmpty;
}

} // namespace

TFigMoveFormMaker& FigMoveFormMaker() {
    static TFigMoveFormMaker maker;
    return maker;
}

uint8_t DefaultMoveFigModes() noexcept {
    return gDefaultModes;
}

void SetDefaultMoveFigModes(uint8_t modes) noexcept {
    gDefaultModes = modes;
}

// ---- tree

TFigNode::TFigNode(TFigTree* owner, TFigNode* parent, TFigInfo* info, uint8_t modes)
    : FOwnerTree(owner), FParentNode(parent), FFigInfo(info), FMoveModes(modes) {}

TFigNode* TFigNode::AddChild(TFigInfo* info, uint8_t modes) {
    auto n = std::make_unique<TFigNode>(FOwnerTree, this, info, modes);
    n->FIndex = int32_t(FChild.size());
    FChild.push_back(std::move(n));
    return FChild.back().get();
}

bool TFigNode::IsChild() const noexcept {
    return FParentNode && FParentNode != FOwnerTree->Root();
}

TFigNode* TFigNode::SearchNode(int32_t blockNo) {
    if (FFigInfo && FFigInfo->nNo == blockNo)
        return this;
    for (auto& c : FChild)
        if (TFigNode* n = c->SearchNode(blockNo))
            return n;
    return nullptr;
}

void TFigNode::CollectBlockNumbers(std::vector<int32_t>& list) const {
    if (FFigInfo)
        list.push_back(int32_t(FFigInfo->nNo));
    for (const auto& c : FChild)
        c->CollectBlockNumbers(list);
}

// ---- the target list

void TFigMoveList::InitMoveFig(TMoveFigInfo* info, TPlotCtl* plot, bool veld4FlagEdit) {
    FInfo = info;
    const int32_t previous = FItemIndex;
    FEntries.clear();
    FFigTree.Clear();
    FEditNode = nullptr;
    FHitBlockList.clear();
    const int32_t n = info && info->lpFigInfo ? info->nFigNum : 0;
    if (n > 0 && !info->FindList)
        info->MakeFindList();
    auto parentOf = [&](const TFigInfo& e) -> TFigInfo* {
        return e.ParentBlock != 0 ? FindFigInfo(info->FindList, e.ParentBlock) : nullptr;
    };
    int32_t movable = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TFigInfo& e = info->lpFigInfo[i];
        const TFigInfo* p = parentOf(e);
        if (Movable(e) && (e.ParentBlock == 0 || (p && Movable(*p))))
            ++movable;
    }
    FEnabled = movable > 0;
    if (!FEnabled) {
        FEntries.push_back({"対象となる図表はありません", nullptr});
        FItemIndex = 0;
        return;
    }
    FEntries.push_back({"任意図表", nullptr});
    FEntries.push_back({"全図表同時", nullptr});
    for (int32_t i = 0; i < n; ++i) {
        TFigInfo& e = info->lpFigInfo[i];
        if (!Movable(e))
            continue;
        const uint8_t modes = ModesOfBlock(FindBlockByNo(plot, e.nNo));
        const std::string name(e.szName, strnlen(e.szName, sizeof e.szName));
        if (e.ParentBlock == 0) {
            FEntries.push_back({name, FFigTree.Add(&e, modes)});
            continue;
        }
        TFigInfo* p = parentOf(e);
        TFigNode* parentNode = p && Movable(*p) ? FFigTree.SearchNode(p->nNo) : nullptr;
        if (!parentNode)
            continue;
        TFigNode* node = parentNode->AddChild(&e, modes);
        if (veld4FlagEdit && e.nNo >= 100 && e.nNo <= 299)
            continue;
        FEntries.push_back({"   " + name, node});
    }
    TFigNode* first = FFigTree.Count() > 0 ? FFigTree.GetChild(0) : nullptr;
    FEntries[0].Node = FEntries[1].Node = first;
    if (previous < 0 || previous >= int32_t(FEntries.size())) {
        FItemIndex = 0;
        MoveGrpChange(0);
    } else {
        FItemIndex = previous;
    }
}

void TFigMoveList::MoveGrpChange(int32_t index) {
    if (index < 0 || index >= int32_t(FEntries.size()))
        return;
    FItemIndex = index;
    FHitBlockList.clear();
    if (!FEnabled)
        return;
    if (index == kAnyFigure || index == kAllFigures) {
        nFigMin = 100;
        nFigMax = 4999;
        for (int32_t i = 0; FInfo && i < FInfo->nFigNum; ++i)
            if (!FInfo->lpFigInfo[i].isEmpty)
                FHitBlockList.push_back(int32_t(FInfo->lpFigInfo[i].nNo));
        FEditNode = FEntries[0].Node;
        return;
    }
    FEditNode = FEntries[size_t(index)].Node;
    if (!FEditNode)
        return;
    const int32_t n = FEditNode->FigInfo()->nNo;
    if (n < 100 || n > 4999) {
        FEditNode->CollectBlockNumbers(FHitBlockList);
        return;
    }
    if (MFigChildBlock(n) != 0) {
        nFigMin = nFigMax = n;
    } else {
        nFigMin = n;
        nFigMax = n + MFIG_MASK() - 1;
    }
    for (int32_t b = nFigMin; b <= nFigMax; ++b)
        FHitBlockList.push_back(b);
}

void TFigMoveList::Reference(double& x, double& y) const {
    x = y = 0;
    if (!FEditNode || !FEditNode->FigInfo())
        return;
    const TFigInfo& e = *FEditNode->FigInfo();
    x = e.dMoveX;
    y = e.dMoveY + ((FEditNode->MoveModes() & kMoveVertBottom) ? e.dHeight : 0.0);
}

std::vector<int32_t> TFigMoveList::TargetBlocks(TPlotCtl* plot, int32_t pickedBlock, uint32_t shift) const {
    std::vector<int32_t> out;
    if (!FEnabled)
        return out;
    if (FItemIndex == kAllFigures) {
        for (int32_t i = 0; FInfo && i < FInfo->nFigNum; ++i)
            if (!FInfo->lpFigInfo[i].isEmpty)
                out.push_back(int32_t(FInfo->lpFigInfo[i].nNo));
        return out;
    }
    if (FItemIndex != kAnyFigure) {
        if (FEditNode)
            FEditNode->CollectBlockNumbers(out);
        return out;
    }
    const TBlock* b = FindBlockByNo(plot, pickedBlock);
    const bool ctrl = (shift & kShiftCtrl) != 0;
    if (b && ctrl != b->bSingleMove) {
        out.push_back(pickedBlock);
        return out;
    }
    TFigNode* node = const_cast<TFigTree&>(FFigTree).SearchNode(pickedBlock);
    while (node && node->IsChild())
        node = node->Parent();
    if (node)
        node->CollectBlockNumbers(out);
    else
        out.push_back(pickedBlock);
    return out;
}

std::vector<int32_t> TFigMoveList::TypedTargets() const {
    std::vector<int32_t> out;
    if (!FEnabled)
        return out;
    if (FItemIndex == kAllFigures) {
        for (int32_t i = 0; FInfo && i < FInfo->nFigNum; ++i)
            out.push_back(int32_t(FInfo->lpFigInfo[i].nNo));
    } else if (FEditNode && FEditNode->IsChild()) {
        out.push_back(int32_t(FEditNode->FigInfo()->nNo));
    } else if (FEditNode) {
        FEditNode->CollectBlockNumbers(out);
    }
    return out;
}

uint8_t TFigMoveList::ModesOf(int32_t blockNo) {
    TFigNode* n = FFigTree.SearchNode(blockNo);
    const uint8_t m = n ? n->MoveModes() : 0;
    return m != 0 ? m : DefaultMoveFigModes();
}

double PitchCut(double d, int32_t pitch) noexcept {
    if (pitch <= 0)
        return d;
    return std::trunc(d / pitch) * pitch;
}

bool MoveFigureBlocks(IBrelInterface* w, const std::vector<int32_t>& blocks, double dx, double dy,
                      TFigMoveList& list, bool useModes) {
    TPlotCtl* plot = w ? w->GetPlotCtl() : nullptr;
    if (!plot)
        return false;
    if (!useModes)
        return MoveBlocksOnPaper(plot, w->GetGrCtl(), blocks, dx, dy);
    return MoveBlocksOnPaper(plot, w->GetGrCtl(), blocks, dx, dy,
                             [&list](int32_t no) { return list.ModesOf(no); });
}

namespace {

TOneAction Step(TActionEvent ev) {
    TOneAction a{};
    a.Act = ev;
    return a;
}

bool CanHitListed(TBlock* b, void* data) {
    const auto* hit = static_cast<const THitTestEx*>(data);
    const auto* list = static_cast<const std::vector<int32_t>*>(hit->Data);
    return b && list && std::find(list->begin(), list->end(), b->nBlock) != list->end();
}

class TToolMoveFig final : public TBrelTool {
public:
    using TBrelTool::TBrelTool;
    void Created() override {
        iPitch = 1;
        IBrelInterface* w = mIF();
        if (w) {
            w->MakeFigInfo();
            FForm.InitMoveFig(w->GetFigInfo(), w->GetPlotCtl(), false);
        }
        if (FigMoveFormMaker())
            FWindow = FigMoveFormMaker()(w, FForm);
        if (FWindow) {
            FWindow->OnModeChange = [this] { UpdateHitRange(); };
            FWindow->OnTypedPosition = [this](double x, double y) { TypedMove(x, y); };
            TBrelToolManager* mgr = ToolMgr();
            FWindow->OnClose = [mgr] {
                if (mgr)
                    mgr->Cancel();
            };
            FWindow->Refresh();
        }
    }
    void InitTool() override {
        TBrelTool::InitTool();
        SetActions({Step(evHit), Step(evPoint)});
        SetToolAttr(taToggle);
        UpdateHitRange();
    }
    void BeginHitItem(THitTestEx& item) override {
        TBrelTool::BeginHitItem(item);
        item.CanHitProc = &CanHitListed;
        item.Data = const_cast<std::vector<int32_t>*>(&FForm.HitBlockList());
    }
    void StepChanged() override {
        if (ActionIndex() == 1)
            RebuildDragSet(GetHitXyd(0)->_Shift);
    }
    std::string GetGuideMessage(uint32_t) override { return "図表の移動(基点を指示)"; }
    int32_t ContextID() override { return ConvertHelpContext(27000); }
    std::string HelpFile() override { return GetEngineHelpFile(); }
    bool SnapFree() override { return true; }
    void GetMouseCursor(THitXYD& xyd, int32_t& cursor, bool& showLine) override {
        if (ActionIndex() < 1) {
            TBrelTool::GetMouseCursor(xyd, cursor, showLine);
            return;
        }
        cursor = -21;
        showLine = false;
    }
    void* SubForm() override { return FWindow ? static_cast<void*>(FWindow.get()) : nullptr; }
    void Execute() override {
        IBrelInterface* w = mIF();
        if (!w)
            return;
        iPitch = w->GetMovePitch();
        const THitXYD a = *GetHitXyd(0), b = *GetHitXyd(1);
        const double dx = PitchCut(b.mm_x - a.mm_x, iPitch), dy = PitchCut(b.mm_y - a.mm_y, iPitch);
        const std::vector<int32_t> targets = FForm.TargetBlocks(w->GetPlotCtl(), PickedBlock(), b._Shift);
        if (MoveFigureBlocks(w, targets, dx, dy, FForm, true))
            Refresh();
        w->SetModified(true);
    }
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override {
        IBrelInterface* w = mIF();
        if (backup || ActionIndex() < 1 || !canvas || !w)
            return;
        iPitch = w->GetMovePitch();
        const TMgrCtrl* ctl = w->GetGrCtl();
        const double p = iPitch * (ctl ? std::fabs(ctl->dvvFact[0]) : 1.0);
        RebuildDragSet(xyd._Shift);
        const THitXYD first = *GetHitXyd(0);
        int32_t x1, y1, x2, y2;
        ConvAxisPixel(first.dX, first.dY, x1, y1);
        ConvAxisPixel(xyd.dX, xyd.dY, x2, y2);
        auto pen = gdi::TGdiPen::Create(gdi::PS_DOT, 1, 0x808080);
        canvas->SelectObject(pen.get());
        const gdi::TGdiPoint pts[] = {{x1 - xyd.iOrgX, y1 - xyd.iOrgY}, {x2 - xyd.iOrgX, y2 - xyd.iOrgY}};
        canvas->Polyline(pts, 2);
        auto cut = [p](int32_t d) { return p > 0 ? int32_t(std::floor(std::trunc(d / p) * p + 0.5)) : d; };
        const int32_t dx = (FMoveMode & kMoveHorz) ? cut(x2 - x1) : 0;
        const int32_t dy = (FMoveMode & (kMoveVert | kMoveVertBottom)) ? cut(y2 - y1) : 0;
        w->TempDraw(canvas, dx, dy, FList);
    }
    const std::vector<THeader*>& DragFigures() const noexcept { return FList; }
    uint8_t DragModes() const noexcept { return FMoveMode; }

private:
    int32_t PickedBlock() {
        const THeader* h = GetHitInfo(0)->HitShape;
        return h && h->lpParent ? h->lpParent->nBlock : -1;
    }
    // The typed reference position: the edited figure's blocks moved both
    // ways by the difference to its placement.
    void TypedMove(double x, double y) {
        IBrelInterface* w = mIF();
        TFigNode* node = FForm.EditNode();
        if (!w || !node || !node->FigInfo())
            return;
        const TFigInfo& e = *node->FigInfo();
        const double dx = x - e.dMoveX;
        const double dy = y - e.dMoveY - ((node->MoveModes() & kMoveVertBottom) ? double(e.dHeight) : 0.0);
        if (MoveFigureBlocks(w, FForm.TypedTargets(), dx, dy, FForm, false))
            Refresh();
        w->AllRedraw();
        w->SetModified(true);
    }
    void UpdateHitRange() {
        TOneAction* step = GetActions(0);
        step->BlockNo[0] = FForm.FigMin();
        step->BlockNo[1] = FForm.FigMax();
    }
    void RebuildDragSet(uint32_t shift) {
        IBrelInterface* w = mIF();
        TPlotCtl* plot = w ? w->GetPlotCtl() : nullptr;
        FList.clear();
        if (!plot)
            return;
        const std::vector<int32_t> targets = FForm.TargetBlocks(plot, PickedBlock(), shift);
        bool first = true;
        for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext) {
            if (std::find(targets.begin(), targets.end(), b->nBlock) == targets.end())
                continue;
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                FList.push_back(h);
            FMoveMode = FForm.ModesOf(b->nBlock);
            if (first) {
                first = false;
                if (TFigNode* n = FForm.Tree().SearchNode(b->nBlock))
                    FForm.SetEditNode(n);
                if (FWindow)
                    FWindow->ShowReference();
            }
        }
    }
    void Refresh() {
        IBrelInterface* w = mIF();
        const int32_t index = FForm.ItemIndex();
        const int32_t edited =
            FForm.EditNode() && FForm.EditNode()->FigInfo() ? FForm.EditNode()->FigInfo()->nNo : -1;
        w->MakeFigInfo();
        FForm.InitMoveFig(w->GetFigInfo(), w->GetPlotCtl(), false);
        FForm.MoveGrpChange(index);
        if (TFigNode* n = FForm.Tree().SearchNode(edited))
            FForm.SetEditNode(n);
        if (FWindow)
            FWindow->Refresh();
    }

    TFigMoveList FForm;
    std::unique_ptr<IFigMoveForm> FWindow;
    std::vector<THeader*> FList;
    uint8_t FMoveMode = 0;
    int32_t iPitch = 1;
};

} // namespace

void RegisterFigureMoveTool() {
    static const bool once = [] {
        RegisterToolClass(kToolMoveFig, &MakeToolOf<TToolMoveFig>);
        return true;
    }();
    (void)once;
}

} // namespace kel

extern "C" {
KEL_EXPORT int32_t brelSetMoveFigMode(int32_t mode) {
    return kel::CBoundary(int32_t(0), [&] {
        kel::SetDefaultMoveFigModes(uint8_t(mode & 0xFF));
        return int32_t(kel::DefaultMoveFigModes());
    });
}
}
