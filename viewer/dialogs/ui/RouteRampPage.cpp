// The ramp merge and diverge page.
#include "viewer/dialogs/ui/RouteRampPage.h"

#include "viewer/dialogs/ui/RoutePageKit.h"

#include "viewer/dialogs/CommonProcs.h"
#include "viewer/dialogs/TextureList.h"
#include "viewer/dialogs/ui/FormHelpers.h"
#include "viewer/dialogs/ui/ImageCheckForm.h"
#include "viewer/dialogs/ui/TexturePickerForm.h"
#include "viewer/roadmodel/RDRouteInfo.h"
#include "viewer/routecache/TeskNOSE.h"
#include "viewer/scene/NoseBlocks.h"
#include "viewer/scene3d/RDIMGList.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/SignInfo.h"
#include "viewer/util/RoadHelp.h"

#include "core/base/AppPaths.h"
#include "core/records/TeskOfk.h"
#include "engine/controls/HelpFile.h"
#include "engine/controls/MessageDlg.h"
#include "engine/section/OfkRecords.h"
#include "platform/gdi/Bitmap.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SafeFile.h"
#include "viewer/scene3d/RDTypes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kel {

using namespace routepages;

// ======================================================================
// Ramp merge/diverge

namespace {
// The nose grid's columns (its rows: the main road, the ramp) and the road
// marking grid's columns (one row of values).
enum : int { ncCaption, ncRampEnd, ncNose, ncCount };
// The fixed caption column holds only the row title, so the editable values start at zcKind. The
// painting and combo handlers branch on zcZebra and zcLine, the two columns backed by master
// lists.
enum : int { zcCaption, zcKind, zcZebra, zcLength, zcLine, zcCount };
} // namespace

// Builds the page on top of the base form's TabRoute and leaves the groups hidden. Nothing here
// reads a route; the values come with the first _DispData for a route that has a nose.
TTeskRD1FForm::TTeskRD1FForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata,
                             TRDMST* bmstdata, std::uint8_t ARoadMode)
    : TTeskRD1ZForm(AOwner, ACommonProcs, amstdata, bmstdata, ARoadMode, false, "ランプ分合流", 3800) {
    setObjectName("TTeskRD1FForm");
    // The cast is unchecked, so it relies on the base constructor having given TabRoute a
    // QVBoxLayout. The inserts at 0 to 5 put this page's widgets, in that order, ahead of whatever
    // the layout already holds.
    auto* lay = static_cast<QVBoxLayout*>(TabRoute->layout());
    Label3 = new QLabel(Q("※ランプ設計機能で作成された線形のみ設定できます"), TabRoute);
    lay->insertWidget(0, Label3);
    TabControl1 = new QTabBar(TabRoute);
    TabControl1->addTab(Q("起点側"));
    TabControl1->addTab(Q("終点側"));
    lay->insertWidget(1, TabControl1);
    Label4 = new QLabel(Q("※引き出し勾配はランプ設計機能で設定されている必要があります"), TabRoute);
    lay->insertWidget(2, Label4);
    GroupBox1 = new QGroupBox(Q("ノーズ情報"), TabRoute);
    auto* g1 = new QVBoxLayout(GroupBox1);
    NoseGrid =
        NewGrid(GroupBox1, "NoseGrid", ncCount, 3, 1, 1, {"", "ランプ端部", "ノーズ"}, {336, 100, 100});
    // With goEditing removed the nose grid is display only, which is why _GetData reads nothing
    // back from it.
    NoseGrid->SetOptions(NoseGrid->Options() & ~goEditing);
    NoseGrid->SetCells(ncCaption, 1, "本線");
    NoseGrid->SetCells(ncCaption, 2, "ランプ");
    g1->addWidget(NoseGrid);
    lay->insertWidget(3, GroupBox1);
    GroupBox2 = new QGroupBox(Q("路面標示"), TabRoute);
    auto* g2 = new QVBoxLayout(GroupBox2);
    MesLabel1 = new QLabel(GroupBox2);
    MesLabel2 = new QLabel(GroupBox2);
    ZebraGrid = NewGrid(GroupBox2, "ZebraGrid", zcCount, 2, 1, 1,
                        {"", "種別", "ゼブラ", "区間長", "車線境界線"}, {64, 80, 80, 80, 80});
    ZebraGrid->SetCells(zcCaption, 1, "設定値");
    SetListCell(*ZebraGrid, zcKind, 1, kList3);
    SetListCell(*ZebraGrid, zcZebra, 1, kList1);
    ZebraGrid->SetCellType(zcLength, 1, kLenCell);
    SetListCell(*ZebraGrid, zcLine, 1, kList2);
    // List 3 is fixed and its position is the value stored as NoseType: 0 for 減速車線, 1 for 加速車線.
    // Lists 1 and 2 depend on the master data and are refilled by _UpdateMstData.
    ValueListOf(*ZebraGrid, 3) = {"減速車線", "加速車線"};
    g2->addWidget(MesLabel1);
    g2->addWidget(MesLabel2);
    g2->addWidget(ZebraGrid);
    lay->insertWidget(4, GroupBox2);
    GroupBox3 = new QGroupBox(Q("延長区間表示の有無（幅員設定方式が平行式の場合）"), TabRoute);
    auto* g3 = new QHBoxLayout(GroupBox3);
    g3->addWidget(CheckBox1 = new QCheckBox(Q("ライン"), GroupBox3));
    g3->addWidget(CheckBox2 = new QCheckBox(Q("ガードレール"), GroupBox3));
    g3->addWidget(CheckBox3 = new QCheckBox(Q("遮音壁"), GroupBox3));
    lay->insertWidget(5, GroupBox3);
    MesLabel1->setText(Q(sMstNoteBlue));
    MesLabel2->setText(Q(sMstNoteRed));
    _UpdateMstData();
    ZebraGrid->OnComboSelected = [this](int32_t c, int32_t r, int32_t i) { ZebraGridComboSelected(c, r, i); };
    ZebraGrid->OnDrawCell = [this](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
        // Item slots 0 and 1 exist once _DispData has called SetItmCount(2). A paint before that
        // must not ask for them.
        if (r != 1 || ItmCount() < 2)
            return;
        if (c == zcZebra)
            _DrawMstCell(*ZebraGrid, P, c, r, R, GetItmNo(0), kList1, kMstRamp);
        if (c == zcLine)
            _DrawMstCell(*ZebraGrid, P, c, r, R, GetItmNo(1), kList2, kMstWLine);
    };
    // When this runs the tab bar already reports the new side, so _GetData works from FShownSide,
    // which still names the side being left. _DispData then moves FShownSide on. Swapping the two
    // calls would lose the edits of the old side.
    QObject::connect(TabControl1, &QTabBar::currentChanged, this, [this](int) {
        if (FSwitching)
            return;
        _GetData(rIdx);
        _DispData(rIdx);
    });
    FSwitching = true;
    TabControl1->setCurrentIndex(0);
    FSwitching = false;
    for (QWidget* w : {static_cast<QWidget*>(TabControl1), static_cast<QWidget*>(GroupBox1),
                       static_cast<QWidget*>(GroupBox2), static_cast<QWidget*>(GroupBox3)})
        w->setVisible(false);
}

// Refills the zebra and lane line choices from the master lists, leaving the kind list alone.
void TTeskRD1FForm::_UpdateMstData() {
    ValueListOf(*ZebraGrid, 1) = GetComboBoxItem(kMstRamp);
    auto lines = GetComboBoxItem(kMstWLine);
    // The first kFixedLineKindCount line kinds are not offered here. The min keeps the erase
    // inside the list when it holds fewer entries than that.
    lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(kFixedLineKindCount, lines.size()));
    ValueListOf(*ZebraGrid, 2) = lines;
}

// Shows the nose of the side picked on the tab bar. Each early return leaves the groups hidden, so
// a group is visible only after its values have been filled in.
void TTeskRD1FForm::_DispData(std::int32_t nIdx) {
    rIdx = nIdx;
    for (QWidget* w : {static_cast<QWidget*>(TabControl1), static_cast<QWidget*>(GroupBox1),
                       static_cast<QWidget*>(GroupBox2), static_cast<QWidget*>(GroupBox3)})
        w->setVisible(false);
    Label3->setVisible(true);
    // A negative index means no route and clears rRoute, instead of keeping a pointer to the route
    // shown before.
    rRoute = nIdx < 0 ? nullptr : GetRouteInfo(nIdx);
    if (!rRoute)
        return;
    if (!rRoute->GetValidNose(0) && !rRoute->GetValidNose(1))
        return;
    // The tabs appear as soon as either end has a nose, before the chosen side is checked. With a
    // nose only at the 終点側 end, the user can still leave the empty 起点側 tab.
    TabControl1->setVisible(true);
    const int side = TabControl1->currentIndex();
    FShownSide = side;
    if (!rRoute->GetValidNose(side))
        return;
    TRDRouteData* main = rRoute->GetNoseCL(side);
    if (!main)
        return;
    TCNoseData& nose = rRoute->GetCNoseData(side);
    // Row 1 takes its station setup from the main road and row 2 from the ramp. The 1 or 2 passed
    // here is the same number ORed into ckStation for that row's cells below, so the two must stay
    // paired.
    if (main->Syu())
        SetGridStaColumn(main->Syu(), 1, *NoseGrid, false);
    if (rRoute->Syu())
        SetGridStaColumn(rRoute->Syu(), 2, *NoseGrid, false);
    NoseGrid->SetCells(ncCaption, 1, main->Name() + "(本線)");
    NoseGrid->SetCells(ncCaption, 2, rRoute->Name() + "(ランプ)");
    NoseGrid->SetCellType(ncRampEnd, 1, ckStation | 1);
    NoseGrid->SetCellType(ncNose, 1, ckStation | 1);
    NoseGrid->SetCellType(ncRampEnd, 2, ckStation | 2);
    NoseGrid->SetCellType(ncNose, 2, ckStation | 2);
    NoseGrid->SetValue(ncRampEnd, 1, nose.BpStaC());
    NoseGrid->SetValue(ncNose, 1, nose.NpStaC());
    NoseGrid->SetValue(ncRampEnd, 2, nose.BpStaR());
    NoseGrid->SetValue(ncNose, 2, nose.NpStaR());
    NoseGrid->AdjustColWidthEx(ncCaption, 40, 336, nullptr, true, true, true);
    TRampData& rd = rRoute->RampData();
    // GetNoseInfo(side) is asked for side 0 or 1, so both records are created first. A route
    // without ramp data therefore gains two records just by being shown.
    while (rd.Count() < 2)
        rd.Add();
    TRampInfoRec* rec = rd.GetNoseInfo(side);
    SetItmCount(2);
    // Slot 0 holds the zebra reference and slot 1 the line reference. Painting, the combo handler
    // and the notes read these slots rather than the record.
    SetItmNo(0, GblIndexOf(kMstRamp, rec->Zebra_Idx));
    SetItmNo(1, GblIndexOf(kMstWLine, rec->Hojo_Idx));
    // The length passes through ZebraLengthOf together with the nose and the kind, and the outcome
    // goes back into the record. Displaying a side can thus change its stored length.
    double len = rec->Zebra_Len;
    ZebraLengthOf(nose, rec->NoseType, len);
    rec->Zebra_Len = len;
    ZebraGrid->SetItemIndex(zcKind, 1, rec->NoseType);
    ZebraGrid->SetItemIndex(zcZebra, 1, GetItmNo(0));
    // The stored length may carry a sign; the cell shows its size, so -30 appears as 30.
    ZebraGrid->SetValue(zcLength, 1, std::fabs(rec->Zebra_Len));
    ZebraGrid->SetItemIndex(zcLine, 1, GetItmNo(1));
    CheckBox1->setChecked(rec->LineFlg);
    CheckBox2->setChecked(rec->GuardFlg);
    CheckBox3->setChecked(rec->KabeFlg);
    ShowNotesAndFit();
    GroupBox1->setVisible(true);
    // The road marking group needs more than a valid nose: it also depends on IsNoseHiki for this
    // side.
    GroupBox2->setVisible(rRoute->IsNoseHiki(side));
    GroupBox3->setVisible(true);
    Label4->setVisible(false);
}

// Writes the controls back into the ramp record of the side last displayed. It does nothing for a
// route without a nose on that side, since the controls then hold no values of it.
void TTeskRD1FForm::_GetData(std::int32_t nIdx) {
    if (nIdx < 0)
        return;
    TRDRouteData* r = GetRouteInfo(nIdx);
    if (!r)
        return;
    // Taken from FShownSide and not from the tab bar, which has already moved on when a tab change
    // leads here.
    const int side = FShownSide;
    if (side < 0 || !r->GetValidNose(side) || !r->GetNoseCL(side))
        return;
    TRampData& rd = r->RampData();
    while (rd.Count() < 2)
        rd.Add();
    TRampInfoRec* rec = rd.GetNoseInfo(side);
    // No selection is reported as a negative index and is stored as kind 0.
    rec->NoseType = std::max(0, ZebraGrid->GetItemIndex(zcKind, 1));
    double len = std::fabs(ZebraGrid->GetValue(zcLength, 1));
    // The kind is stored first because ZebraLengthOf takes it into account. The length it leaves
    // is also put back in the cell, so grid and record agree.
    ZebraLengthOf(r->GetCNoseData(side), rec->NoseType, len);
    rec->Zebra_Len = len;
    ZebraGrid->SetValue(zcLength, 1, len);
    const int32_t z = ZebraGrid->GetItemIndex(zcZebra, 1);
    // A negative index is no entry of the choice list, so the record keeps the index it has. The
    // line column below follows the same rule.
    if (z >= 0)
        rec->Zebra_Idx = SceneIndexOf(kMstRamp, z);
    const int32_t h = ZebraGrid->GetItemIndex(zcLine, 1);
    if (h >= 0)
        rec->Hojo_Idx = SceneIndexOf(kMstWLine, h);
    rec->LineFlg = CheckBox1->isChecked();
    rec->GuardFlg = CheckBox2->isChecked();
    rec->KabeFlg = CheckBox3->isChecked();
}

// Reacts to a new zebra or line choice by updating the item slot, the cell and the notes. The
// record itself is written later by _GetData.
void TTeskRD1FForm::ZebraGridComboSelected(std::int32_t ACol, std::int32_t, std::int32_t Index) {
    if (ACol == zcZebra) {
        // AddGblMst gets the reference being replaced, so it has to run before SetItmNo overwrites
        // the slot.
        AddGblMst(kMstRamp, GetItmNo(0), true);
        SetItmNo(0, Index);
        ZebraGrid->SetItemIndex(zcZebra, 1, Index);
    } else if (ACol == zcLine) {
        AddGblMst(kMstWLine, GetItmNo(1), true);
        SetItmNo(1, Index);
        ZebraGrid->SetItemIndex(zcLine, 1, Index);
    } else {
        return;
    }
    ShowNotesAndFit();
}

// Colours the notes by where the two chosen entries stand in the master lists, then refits the two
// list columns.
void TTeskRD1FForm::ShowNotesAndFit() {
    const int a = MstRefMark(*FGBLMst, *FLCLMst, kMstRamp, GetItmNo(0));
    const int b = MstRefMark(*FGBLMst, *FLCLMst, kMstWLine, GetItmNo(1));
    // The marks combine as bits, 1 for the blue note and 2 for the red. Marks 1 and 2 give 3 and
    // show both labels; 2 and 0 give 2, and MesLabel1 alone shows the red text.
    const int c = a | b;
    MesLabel1->setVisible(c != 0);
    MesLabel2->setVisible(c == 3);
    if (c == 3) {
        MesLabel1->setText(Q(sMstNoteBlue));
        MesLabel1->setStyleSheet("color: blue");
        MesLabel2->setText(Q(sMstNoteRed));
        MesLabel2->setStyleSheet("color: red");
    } else if (c != 0) {
        MesLabel1->setText(Q(c == 1 ? sMstNoteBlue : sMstNoteRed));
        MesLabel1->setStyleSheet(c == 1 ? "color: blue" : "color: red");
    }
    // The width is measured on a copy with the local entry's name added, so a name missing from
    // the choice list still fits. The list itself must not gain that entry, or it could be chosen.
    std::vector<std::string> z = ValueListOf(*ZebraGrid, 1);
    z.push_back(LocalEntryName(*FLCLMst, kMstRamp, GetItmNo(0)));
    ZebraGrid->AdjustColWidthEx(zcZebra, 40, 300, &z, true, true, true);
    std::vector<std::string> l = ValueListOf(*ZebraGrid, 2);
    l.push_back(LocalEntryName(*FLCLMst, kMstWLine, GetItmNo(1)));
    ZebraGrid->AdjustColWidthEx(zcLine, 40, 300, &l, true, true, true);
}

} // namespace kel
