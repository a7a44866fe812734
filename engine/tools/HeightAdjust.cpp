/*
 * Runs one arithmetic operation over the heights of figures and surface meshes, and drives it from
 * a tool window. The tool copies the window's choices into a request; the run then gathers the
 * target figures, asks for confirmation, opens one undo step and changes the figures first and the
 * meshes after them. Figures on the surface layer are not changed directly but brought up to date
 * from the changed meshes. Questions and warnings go through the shared dialog services, and the
 * window comes from a factory in a table that lives as long as the process.
 */
#include "engine/tools/HeightAdjust.h"

#include "engine/drawing/BrelSettings.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/editwin/EditCommands.h"
#include "engine/render/FigureHeights.h"
#include "engine/render/HitTest.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/SurfaceList.h"
#include "engine/tin/TinFigures.h"
#include "engine/tools/RefHeights.h"

#include <cmath>
#include <cstdio>

namespace kel {

TLuToolFormServices& LuToolFormServices() noexcept {
    static TLuToolFormServices services;
    return services;
}

// The coefficient is captured by value, so the function may outlive this call. Index 3 with c =
// 1000 turns 12500 into 12.5. A zero divisor is not checked here; ApplyHeightAdjust refuses it
// beforehand.
std::function<double(double)> HopIdxToFunc(int32_t index, double c) {
    switch (index) {
    case 0:
        return [c](double z) { return z + c; };
    case 1:
        return [c](double z) { return z - c; };
    case 2:
        return [c](double z) { return z * c; };
    case 3:
        return [c](double z) { return z / c; };
    default:
        return {};
    }
}

std::string HopOpName(int32_t index) {
    static const char* const names[] = {"加算", "減算", "乗算", "除算"};
    return index >= 0 && index < 4 ? names[index] : "";
}

namespace {

// With no dialog handler installed the answer is no, so a run stops at its confirmation and
// changes nothing.
bool Ask(IBrelInterface* mIF, const std::string& text, TAskKind kind, TAskIcon icon) {
    const auto& ask = EditDialogServices().Ask;
    return ask && ask(mIF->GetHWND(), text, kind, icon);
}

void Warn(IBrelInterface* mIF, const std::string& text) {
    if (const auto& inform = EditDialogServices().Inform)
        inform(mIF->GetHWND(), text, TAskIcon::Warning);
}

// Lets the figures, which take a THeightOperationProc, use the same function that is handed
// directly to the meshes.
class TFuncOp : public THeightOperationProc {
public:
    explicit TFuncOp(std::function<double(double)> f) : F(std::move(f)) {}
    double Apply(double z) override { return F(z); }
    std::function<double(double)> F;
};

} // namespace

bool ApplyHeightAdjust(IBrelInterface* mIF, const THOpRequest& req) {
    if (!mIF)
        return false;
    TLuxFile* lux = mIF->GetLux();
    const double c = req.Value;
    // A coefficient this close to zero would divide by nearly nothing or flatten every height when
    // multiplying; for adding and subtracting it makes no real change. The run ends without a
    // message.
    if (std::fabs(c) < 1e-8)
        return false;

    THitTestRecList targets;
    // Surface figures take their heights from the meshes, never from the
    // operation: they are left out of the targets, and only whether one is
    // shown is kept (it makes the drawing's figures not empty).
    bool surfaceShown = false;
    // Mode 0 falls back to all figures only after a yes. After a no the targets stay empty, yet
    // the run can still go on for the meshes alone, as it does in mode 2.
    if (req.SeleMode == 0) {
        THeaderList* sel = mIF->GetHeaderList();
        if (sel && sel->Count() > 0) {
            for (int32_t i = 0; i < sel->Count(); ++i)
                targets.push_back({sel->Headers(i), sel->Items(i).nIdx});
        } else if (Ask(mIF, "選択中の図形がありません\r\n全ての図形に対して処理を実行してよろしいですか？",
                       TAskKind::YesNo, TAskIcon::Information)) {
            brelSelectHeaderAll2(mIF->GetPlotCtl(), targets);
        }
    } else if (req.SeleMode == 1) {
        CollectDrawingHitRecs(mIF->GetPlotCtl(), targets, false, [&surfaceShown](TPlotCtl* p, THeader* h) {
            if (h->nLayer != LU_TIN)
                return brelHeaderVisible(p, h);
            surfaceShown = surfaceShown || brelHeaderVisible(p, h);
            return false;
        });
    }
    const bool withTin = req.TinFlg && lux && (!lux->MeshList().IsEmpty() || !lux->SoilList().IsEmpty());
    if (targets.empty() && !surfaceShown && !withTin) {
        Warn(mIF, "調整対象となる図形がありません\r\n処理を中断します");
        return false;
    }
    char confirm[256];
    // snprintf cuts the text at the buffer's end, which matters for a huge coefficient: %.6f
    // writes out all its digits.
    std::snprintf(confirm, sizeof confirm, "標高値調整を実行します\r\n＜調整値＞\r\n演算：%s\r\n係数：%.6f",
                  HopOpName(req.OpIdx).c_str(), c);
    if (!Ask(mIF, confirm, TAskKind::OkCancel, TAskIcon::Question))
        return false;
    // The operation is resolved before the undo step is opened, so that an
    // invalid choice leaves no empty step behind.
    std::function<double(double)> op = HopIdxToFunc(req.OpIdx, c);
    if (!op) {
        Warn(mIF, "無効な演算");
        return false;
    }
    TUndoManager* undo = mIF->GetUndoList();
    // item stays null without an undo list or with a record of another type, hence the test before
    // each recording.
    auto* item = undo ? dynamic_cast<THeightUndo*>(undo->AddUndoData(ueHeights)) : nullptr;
    TFuncOp proc(op);
    for (const THitTestRec& r : targets) {
        // Mode 1 has already filtered out the surface layer, but a selection can still contain its
        // figures.
        if (!r.HitHead || r.HitHead->nLayer == LU_TIN)
            continue;
        // Recorded before the operation, while the figure still holds its old heights; the meshes
        // below keep the same order.
        if (item)
            item->AddUndoHead(static_cast<void*>(r.HitHead), r.Cord);
        ApplyHeightOperation(r.HitHead, proc, r.Cord);
    }
    // The selection goes before the surface figures are rebuilt: a selected
    // figure of the surface layer is freed by the rebuild.
    if (THeaderList* sel = mIF->GetHeaderList())
        sel->Clear();
    if (withTin) {
        TDwaDelaunayList& meshes = lux->MeshList();
        for (int32_t i = 0; i < meshes.Count(); ++i) {
            // The second argument tells the lists apart: -1 for the surface's own meshes, the
            // layer's index for a soil layer.
            if (item)
                item->AddUndoMesh(meshes.GetItems(i), -1, i);
            meshes.GetItems(i).HeightOperation(op);
        }
        TDwaSoilLayerList& soils = lux->SoilList();
        for (int32_t j = 0; j < soils.Count(); ++j) {
            TDwaDelaunayList& layer = soils.GetItems(j);
            for (int32_t k = 0; k < layer.Count(); ++k) {
                if (item)
                    item->AddUndoMesh(layer.GetItems(k), j, k);
                layer.GetItems(k).HeightOperation(op);
            }
        }
        // Only heights changed: the surface figures take them in place
        // where they are the ones a rebuild would make.
        if (!RenewTinPlotHeights(mIF)) {
            ClearTinPlotHeaders(mIF);
            MakeTinPlotHeaders(mIF);
        }
    }
    mIF->SetModified(true);
    mIF->AllRedraw();
    return true;
}

// ---------------------------------------------------------------------------

TToolFactShapeHeight::TToolFactShapeHeight(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {}

// The window's callbacks capture this tool, so the window goes first.
TToolFactShapeHeight::~TToolFactShapeHeight() {
    FForm.reset();
}

// The callbacks are set before the window is shown, so it never appears with a dead button. A null
// form leaves the tool without a window, and Apply then returns false.
void TToolFactShapeHeight::SetForm(std::unique_ptr<IHOpForm> form) {
    FForm = std::move(form);
    if (!FForm)
        return;
    FForm->OnApply = [this] { Apply(); };
    FForm->OnClose = [this] {
        if (ToolMgr())
            ToolMgr()->Cancel();
    };
    FForm->Show();
}

void TToolFactShapeHeight::Created() {
    if (const auto& make = LuToolFormServices().MakeHOpForm)
        SetForm(make(mIF() ? mIF()->GetForm() : nullptr, ToolMgr()));
}

void TToolFactShapeHeight::InitTool() {
    TBrelTool::InitTool();
    SetToolAttr(taToggle);
    SetActions({TOneAction{evStop}});
}

// Tests the same mode as HelpFile, so that the number and the help file stay a pair; change both
// together.
int32_t TToolFactShapeHeight::ContextID() {
    return ToolMgr() && ToolMgr()->IsLuMode() ? 15050 : 13500;
}

std::string TToolFactShapeHeight::HelpFile() {
    return ToolMgr() && ToolMgr()->IsLuMode() ? GetHeightEditHelpFileName() : GetEngineHelpFile();
}

bool TToolFactShapeHeight::IsShapeSelect() {
    return ToolMgr() && ToolMgr()->IsLuMode();
}

bool TToolFactShapeHeight::Apply() {
    if (!FForm)
        return false;
    THOpRequest req;
    req.SeleMode = FForm->HOpSeleMode();
    req.TinFlg = FForm->HOpTinFlg();
    req.OpIdx = FForm->HOpIdx();
    req.Value = FForm->HOpValue();
    const bool changed = ApplyHeightAdjust(mIF(), req);
    // The run has cleared the selection, so the manager is told to bring its selection state up to
    // date.
    if (changed && ToolMgr())
        ToolMgr()->UpdateSelectShape();
    return changed;
}

} // namespace kel
