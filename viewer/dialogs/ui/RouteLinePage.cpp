// The lane-line page: each width line of an area gets a line kind and a position (inside, centre, outside).
#include "viewer/dialogs/ui/RouteLinePage.h"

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

#include <QPainter>

#include <algorithm>

namespace kel {

using namespace routepages;

// ======================================================================
// Lane lines

namespace {
// The columns of the width-line grid: the width line, its line kind, its position.
enum : int { lcName, lcLine, lcPos, lcCount };
} // namespace

// List 1 backs the line column and list 2 the position column. Both have to be filled here before
// the first area is shown, because the cells keep only an index into them.
TTeskRD1AForm::TTeskRD1AForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata,
                             TRDMST* bmstdata, std::uint8_t ARoadMode)
    : TTeskRD1ZForm(AOwner, ACommonProcs, amstdata, bmstdata, ARoadMode, true, "ライン", 3200) {
    setObjectName("TTeskRD1AForm");
    GridWLine = NewGrid(Pnl110, "GridWLine", lcCount, 1, 0, 1, {"幅員線", "ライン", "配置"}, {120, 120, 80});
    Pnl110->layout()->addWidget(GridWLine);
    SetStyleAndSel(*GridWLine);
    // The order is the stored code: LPos 0 is inside, 1 centre and 2 outside. Reordering these
    // texts would change the meaning of saved areas.
    ValueListOf(*GridWLine, 2) = {"内側", "中央", "外側"};
    _UpdateMstData();
    GridWLine->OnComboSelected = [this](int32_t c, int32_t r, int32_t i) { GridWLineComboSelected(c, r, i); };
    // A reference below zero stands for a line found only in the local master, which the combo
    // list can't show, so its name is painted by hand. Row r belongs to reference r - 1.
    GridWLine->OnDrawCell = [this](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
        if (r >= 1 && c == lcLine)
            _DrawMstCell(*GridWLine, P, c, r, R, GetItmNo(r - 1), kList1, kMstWLine);
    };
}

void TTeskRD1AForm::_UpdateMstData() {
    ValueListOf(*GridWLine, 1) = GetComboBoxItem(kMstWLine);
}

// Grid row i, area item i and reference i - 1 belong together; item 0 gets no row. An area with 4
// items fills rows 1 to 3 and keeps 3 references. With no such area the grid keeps one row and the
// references are emptied.
void TTeskRD1AForm::_DispAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) {
    TRDRouteData* r = GetRouteInfo(nRsnIdx);
    if (!r)
        return;
    TFukuData& fd = r->FukuData();
    TFukuInfo* area = nullptr;
    if (nOfkIdx >= 0 && nOfkIdx < fd.Count() && nAreaIdx >= 0 && nAreaIdx < fd.GetItems(nOfkIdx).Count())
        area = &fd.GetItems(nOfkIdx).GetItems(nAreaIdx);
    const int32_t n = area ? area->Count() : 1;
    GridWLine->SetRowCount(std::max<int32_t>(1, n));
    SetItmCount(std::max<int32_t>(0, n - 1));
    for (int32_t i = 1; i < n; ++i) {
        const TFukuInfoRec* rec = area->GetItem(i);
        // The result is either a place in the combo list or, for a local-only line, a negative
        // reference that _DrawMstCell paints.
        const int32_t ref = LStyleToRef(*FGBLMst, *FLCLMst, rec->LStyle);
        SetItmNo(i - 1, ref);
        GridWLine->SetCtrlType(lcName, i, ctNone);
        GridWLine->SetCellType(lcName, i, ckString);
        SetListCell(*GridWLine, lcLine, i, kList1);
        SetListCell(*GridWLine, lcPos, i, kList2);
        GridWLine->SetCells(lcName, i, area->Names()[static_cast<std::size_t>(i)]);
        GridWLine->SetItemIndex(lcLine, i, ref);
        GridWLine->SetItemIndex(lcPos, i, rec->LPos);
    }
    _ShowMesPnl(kMstWLine);
    FitColumn();
}

// Returns without touching the route when an index is out of range. The loop also stops at the
// grid's row count, so a grid shorter than the area leaves the remaining items as they were.
void TTeskRD1AForm::_GetAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) {
    TRDRouteData* r = GetRouteInfo(nRsnIdx);
    if (!r)
        return;
    TFukuData& fd = r->FukuData();
    if (nOfkIdx < 0 || nOfkIdx >= fd.Count() || nAreaIdx < 0 || nAreaIdx >= fd.GetItems(nOfkIdx).Count())
        return;
    TFukuInfo& area = fd.GetItems(nOfkIdx).GetItems(nAreaIdx);
    for (int32_t i = 1; i < area.Count() && i < GridWLine->RowCount(); ++i) {
        TFukuInfoRec* rec = area.GetItem(i);
        // The combo's choice wins. A local-only line has no selected list place, so its negative
        // reference is taken from FItmNo instead.
        const int32_t k =
            GridWLine->GetItemIndex(lcLine, i) >= 0 ? GridWLine->GetItemIndex(lcLine, i) : GetItmNo(i - 1);
        // Places from kFixedLineKindCount on are global master entries. SceneIndexOf copies the
        // entry into the local master if needed, and the stored style is that local index plus
        // one.
        rec->LStyle = k >= kFixedLineKindCount ? SceneIndexOf(kMstWLine, k - kFixedLineKindCount) + 1
                                               : RefToLStyle(*FGBLMst, *FLCLMst, k, rec->LStyle);
        rec->LPos = std::max(0, GridWLine->GetItemIndex(lcPos, i));
    }
}

void TTeskRD1AForm::GridWLineComboSelected(std::int32_t ACol, std::int32_t ARow, std::int32_t Index) {
    if (ACol != lcLine || ARow < 1)
        return;
    // This must run while the row still holds its old reference, since that tells whether a
    // local-only line is about to be lost. On yes, ReSetItmNo points the rows with that reference
    // at the new entry, so the user's own pick is set again afterwards.
    AddGblMst(kMstWLine, GetItmNo(ARow - 1), true);
    GridWLine->SetItemIndex(lcLine, ARow, Index);
    SetItmNo(ARow - 1, Index);
    _ShowMesPnl(kMstWLine);
    FitColumn();
}

// nNew counts master entries alone, while the list has the fixed kinds in front, hence the added
// kFixedLineKindCount.
void TTeskRD1AForm::ReSetItmNo(std::int32_t nOld, std::int32_t nNew, std::int32_t) {
    for (int32_t i = 0; i < ItmCount(); ++i)
        if (GetItmNo(i) == nOld) {
            SetItmNo(i, nNew + kFixedLineKindCount);
            GridWLine->SetItemIndex(lcLine, i + 1, nNew + kFixedLineKindCount);
        }
}

// Names painted for negative references aren't in the combo list, so they are added to the texts
// measured for the width.
void TTeskRD1AForm::FitColumn() {
    std::vector<std::string> extra = ValueListOf(*GridWLine, 1);
    for (int32_t v : FItmNo)
        if (v < 0)
            extra.push_back(LocalEntryName(*FLCLMst, kMstWLine, v));
    GridWLine->AdjustColWidthEx(lcLine, 40, 300, &extra, true, true, true);
}

} // namespace kel
