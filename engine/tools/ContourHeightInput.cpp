/*
 * Gives heights to the contour figures crossed by a helper line, stepping by a pitch from one base
 * figure. Two clicks set the line, StepChanged selects what it crosses, and FShapeIndex names the
 * base figure, counted from 1 in selection order. ChangeIndex loads the base figure's height into
 * HValue, a click on a text or reference figure can replace it, and ApplyClick writes the heights.
 * Pull reads the form's values into the tool and PushHeight sends HValue back. InitTool clears the
 * selection and returns to the first click.
 */
#include "engine/tools/ContourHeightInput.h"

#include "engine/controls/MessageDlg.h"
#include "engine/drawing/HeaderList.h"
#include "engine/render/FigureHeights.h"
#include "engine/tools/RefHeights.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/mathul/Mathul.h"

#include <cmath>
#include <cstdio>

namespace kel {

TToolCHInput::TToolCHInput(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr)
    : TBrelTool(nFlg, mIF, mgr) {
    Ask = [this](const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons) {
        // this-> is needed because the constructor's parameter mIF hides the method of that name.
        return dwaMessageDlgOwned(this->mIF() ? this->mIF()->GetHWND() : nullptr, msg, type, buttons, 0);
    };
}

void TToolCHInput::Created() {
    const auto& make = LuToolFormServices().MakeCHInForm;
    if (make && mIF())
        SetForm(make(mIF()->GetForm(), ToolMgr()));
}

void TToolCHInput::SetForm(std::unique_ptr<ICHInForm> form) {
    FForm = std::move(form);
    if (!FForm)
        return;
    FForm->OnApply = [this](bool plus) { ApplyClick(plus); };
    FForm->OnRefClick = [this](bool down) { RefClick(down); };
    FForm->OnIndexTyped = [this](int32_t v) { SetShapeIndex(v); };
    FForm->OnIndexStep = [this](int32_t d) { SetShapeIndex(FShapeIndex + d); };
    // Turning both automatic modes off starts over from the first click.
    FForm->OnAutoChanged = [this] {
        Pull();
        if (!AutoApplyPlus && !AutoApplyMinus) {
            if (ToolMgr())
                ToolMgr()->InitTool();
            else
                InitTool();
        } else {
            FForm->SetRefControls(false);
        }
    };
    FForm->OnClose = [this] {
        // Reference picking ends before the cancel, since InitTool does nothing beyond ending it
        // while FbRef is set.
        RefClick(false);
        FForm->SetRef(false);
        if (ToolMgr())
            ToolMgr()->Cancel();
    };
    PushHeight();
    FForm->SetShapeIndex(FShapeIndex);
    ShowForm(true);
}

// Without a form the fields keep their values, and the tool works from those.
void TToolCHInput::Pull() {
    if (!FForm)
        return;
    HValue = FForm->HValue();
    HPitch = FForm->HPitch();
    AutoApplyPlus = FForm->AutoApplyPlus();
    AutoApplyMinus = FForm->AutoApplyMinus();
}

void TToolCHInput::PushHeight() {
    if (FForm)
        FForm->SetHValue(HValue);
}

void TToolCHInput::ShowForm(bool on) {
    if (!FForm)
        return;
    on ? FForm->Show() : FForm->Hide();
}

TToolCHInput::~TToolCHInput() {
    if (IBrelInterface* w = mIF()) {
        w->AllRedraw();
        // InitTool turns the selection's plot box off for this tool; it is turned on again when
        // the tool goes away.
        if (THeaderList* sel = w->GetHeaderList())
            sel->SetPlotBox(true);
    }
}

void TToolCHInput::SetCount(int32_t n) {
    FCount = std::max(n, 0);
    // Set to 0 so that SetShapeIndex(1) sees a change and runs ChangeIndex even if the index was 1
    // before.
    FShapeIndex = 0;
    SetShapeIndex(1);
}

void TToolCHInput::SetShapeIndex(int32_t v) {
    // With 5 figures, 7 becomes 5 and -2 becomes 1. With none, the outer min gives 0, the index
    // used for no base figure.
    v = std::min(std::max(v, 1), FCount);
    if (v == FShapeIndex)
        return;
    // Stored before the form is told, so a form that reports the same value back ends at the test
    // above.
    FShapeIndex = v;
    ChangeIndex();
    if (FForm)
        FForm->SetShapeIndex(FShapeIndex);
}

void TToolCHInput::RefClick(bool down) {
    FbRef = down;
    if (FForm && !down)
        FForm->SetRef(false);
    if (IBrelInterface* w = mIF())
        w->ShowGuideMes(0);
}

// Marks the base figure with align 2 and the others with 1, then redraws them. HValue is
// overwritten with the base figure's own height, so a typed height lasts until the index changes.
void TToolCHInput::ChangeIndex() {
    IBrelInterface* w = mIF();
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    if (!sel)
        return;
    std::vector<THeader*> figs;
    for (int32_t i = 0; i < sel->Count(); ++i) {
        THeader* h = sel->Headers(i);
        h->SetAlign(i + 1 == FShapeIndex ? 2 : 1, -1);
        figs.push_back(h);
    }
    if (FShapeIndex >= 1 && FShapeIndex <= sel->Count()) {
        HValue = GetHeaderHeight(sel->Headers(FShapeIndex - 1), -1);
        PushHeight();
    }
    w->HeaderDraw(figs);
}

void TToolCHInput::InitTool() {
    // While a reference is being picked, the call ends that and keeps the helper line and
    // selection.
    if (FbRef) {
        RefClick(false);
        return;
    }
    TBrelTool::InitTool();
    ShowForm(false);
    SetToolAttr(taToggle);
    SetActions({TOneAction{evPoint}, TOneAction{evPoint}, TOneAction{evStop}});
    IBrelInterface* w = mIF();
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    if (!sel)
        return;
    // The plot box is turned off further down, so finding it on means the selection was not made
    // under this tool; it is cleared with an undo step. Otherwise the selection is the tool's own
    // and its align marks are set back to 0.
    if (sel->PlotBox()) {
        w->BeginSelectUndo();
        sel->Clear();
        w->EndSelectUndo();
        w->AllRedraw();
    } else {
        std::vector<THeader*> figs;
        for (int32_t i = 0; i < sel->Count(); ++i) {
            sel->Headers(i)->SetAlign(0, -1);
            figs.push_back(sel->Headers(i));
        }
        // The figures were collected above because the list is empty after this, and they are
        // drawn afterwards so that they appear unselected.
        sel->Clear();
        w->HeaderDraw(figs);
    }
    w->UpdateSelectShapeInfo();
    sel->SetPlotBox(false);
    FCount = FShapeIndex = 0;
    if (FForm)
        FForm->SetShapeIndex(0);
    ShowForm(true);
}

// The order of tests decides what a click means: a height text first, then a reference figure,
// then a new base figure, and last a point of the helper line.
bool TToolCHInput::SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) {
    QuerySelect = false;
    IBrelInterface* w = mIF();
    const double x = AHitInfo.HitXYD.dX, y = AHitInfo.HitXYD.dY;
    double h = 0;
    // Tested in each step, so a click on a height text does not use up a helper line point.
    if (w && PickTextHeight(w, x, y, h)) {
        HValue = h;
        PushHeight();
        return false;
    }
    if (w && FbRef) {
        // A click that finds no height leaves reference picking on for another try.
        if (PickReferenceHeight(w, x, y, 0, 0, false, h)) {
            HValue = h;
            PushHeight();
            RefClick(false);
        }
        return false;
    }
    if (ActionIndex() == 2) {
        const int32_t a = w ? w->HitTest_Select(x, y) : -1;
        if (a < 0)
            return false;
        // HitTest_Select counts from 0, the shape index from 1.
        SetShapeIndex(a + 1);
        return true;
    }
    TBrelTool::SetHitInfo(AHitInfo, QuerySelect);
    // Set again because the base class received it by reference and may have changed it.
    QuerySelect = false;
    return false;
}

// Acts once both points of the helper line are set. If the line crosses nothing, the user is
// warned and the tool starts over.
void TToolCHInput::StepChanged() {
    IBrelInterface* w = mIF();
    if (ActionIndex() != 2 || !w)
        return;
    const THitXYD& a = GetHitInfo(0)->HitXYD;
    const THitXYD& b = GetHitInfo(1)->HitXYD;
    w->SelectInterLine(a.dX, a.dY, b.dX, b.dY);
    THeaderList* sel = w->GetHeaderList();
    if (!sel || sel->Count() == 0) {
        Ask("補助線と交点が存在する図形がありません", mtWarning, {mbOK});
        InitTool();
        return;
    }
    SetCount(sel->Count());
    ChangeIndex();
    // Comes after ChangeIndex, which has sent the base height to the form; this reads it back with
    // the pitch and the automatic flags.
    Pull();
    if (AutoApplyPlus || AutoApplyMinus) {
        // A base height of 0 is confirmed first, as automatic mode would otherwise number the
        // figures from 0 unasked.
        if (HValue != 0) {
            AutoApply();
        } else if (Ask("標高0の等高線を基準に高さ入力を行います。\r\n\r\nよろしいですか？", mtConfirmation,
                       {mbYes, mbNo}) == mrYes) {
            AutoApply();
        } else {
            InitTool();
            w->AllRedraw();
        }
        return;
    }
    if (FForm)
        FForm->SetRefControls(true);
}

void TToolCHInput::AutoApply() {
    // Plus wins when both flags are set.
    if (AutoApplyPlus)
        ApplyClick(true);
    else if (AutoApplyMinus)
        ApplyClick(false);
}

bool TToolCHInput::ApplyClick(bool IsPlus) {
    IBrelInterface* w = mIF();
    THeaderList* sel = w ? w->GetHeaderList() : nullptr;
    if (!sel || sel->Count() == 0)
        return false;
    Pull();
    const bool inHouse = HasStyle(w->GetCadStyle(), kStyleDebug);
    // Recorded before the first height changes. If this fails, no figure is touched.
    if (!w->AddUndoBuffer_SelectShape(ueMovePnt))
        return false;
    // The sign of the typed pitch does not matter; IsPlus alone gives the direction.
    const double H = HValue, p = IsPlus ? std::fabs(HPitch) : -std::fabs(HPitch);
    const int32_t r = FShapeIndex - 1;
    for (int32_t i = 0; i < sel->Count(); ++i) {
        THeader* f = sel->Headers(i);
        // Base height 10, pitch 2 upward and the second of four figures as base (r = 1) give 8,
        // 10, 12, 14.
        const double h = H + p * double(i - r);
        if (inHouse) {
            const double c = GetHeaderHeight(f, -1);
            // Asked in the debug style for a figure whose height is set and differs by more than
            // 0.0001.
            if (c != 0 && std::fabs(c - h) > 1e-4) {
                char msg[256];
                std::snprintf(msg, sizeof msg,
                              "(社内)標高設定済みの図形(%.3f)に異なる標高(%.3f)を設定しています。\r\r"
                              "標高を変更してもよろしいですか？",
                              c, h);
                const int ans = Ask(msg, mtWarning, {mbYes, mbNo, mbAbort});
                // Abort leaves the remaining figures alone but keeps the heights already written,
                // and the closing steps still run. No skips this one figure; later heights do not
                // shift, because they depend on i.
                if (ans == mrAbort)
                    break;
                if (ans != mrYes)
                    continue;
            }
        }
        SetHeaderHeight(f, h, sel->Items(i).nIdx);
    }
    w->SetModified(true);
    if (FForm)
        FForm->SetRefControls(false);
    if (TBrelToolManager* m = ToolMgr())
        m->OneCancel();
    else
        InitTool();
    return true;
}

std::string TToolCHInput::GetGuideMessage(uint32_t) {
    return FbRef ? "等高線高さ入力 (高さ参照中)" : "等高線高さ入力";
}

std::string TToolCHInput::GetHintMessage() {
    if (FbRef)
        return "高さを参照する図形を指示";
    switch (ActionIndex()) {
    case 0:
        return "補助線を指示(1/2点目)";
    case 1:
        return "補助線を指示(2/2点目)";
    default:
        return "適用ボタンで基準図形からピッチ指定で高さ設定";
    }
}

void TToolCHInput::DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) {
    IBrelInterface* w = mIF();
    if (!canvas || !w || ActionIndex() < 1)
        return;
    const bool second = ActionIndex() >= 2;
    // With one point set the line still follows the cursor, so it is left out of a backup drawing.
    if (!second && backup)
        return;
    auto pixel = [&](double X, double Y, int32_t& x, int32_t& y) {
        double px = 0, py = 0;
        w->ConvAxis1(X, Y, px, py);
        x = int32_t(std::floor(px + 0.5)) - xyd.iOrgX;
        y = int32_t(std::floor(py + 0.5)) - xyd.iOrgY;
    };
    const THitXYD& a = GetHitInfo(0)->HitXYD;
    // Until the second click the cursor position serves as the line's end.
    const THitXYD& b = second ? GetHitInfo(1)->HitXYD : xyd;
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    pixel(a.dX, a.dY, ax, ay);
    pixel(b.dX, b.dY, bx, by);
    auto pen = gdi::TGdiPen::Create(gdi::PS_DOT, 1, 0);
    canvas->SelectObject(pen.get());
    canvas->MoveToEx(ax, ay, nullptr);
    canvas->LineTo(bx, by);
    double dir = 0, dist = 0;
    // Without length there is no direction for the arrow head.
    if (nubDirectiond(2, ax, ay, bx, by, &dir, &dist) != 0 || dist <= 0)
        return;
    for (double side : {4.0, -4.0}) {
        double x = 0, y = 0;
        nubXY2Gbld(2, bx, by, dir, -12, side, &x, &y);
        canvas->MoveToEx(bx, by, nullptr);
        canvas->LineTo(int(std::floor(x + 0.5)), int(std::floor(y + 0.5)));
    }
}

void TToolCHInput::GetMouseCursor(THitXYD& xyd, int32_t& cursor, bool& showLine) {
    if (ActionIndex() == 1) {
        cursor = -21;
        showLine = false;
        return;
    }
    TBrelTool::GetMouseCursor(xyd, cursor, showLine);
}

} // namespace kel
