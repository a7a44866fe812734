// The installed-objects page: one row an object with its model, size, place and texture file.
#include "viewer/dialogs/ui/RouteObjectPage.h"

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
#include <QColorDialog>

#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace kel {

using namespace routepages;

// ======================================================================
// Installed objects

namespace {
// The order must match the titles and widths in the constructor and the column count of 16 given
// to the base. scSta is also passed to the base, so moving a column means checking all of these.
enum : int {
    scChk,
    scColor,
    scFk,
    scDist,
    scSta,
    scHOff,
    scModel,
    scW,
    scH,
    scD,
    scHPos,
    scAng,
    scDown,
    scCount,
    scPitch,
    scFile
};
}

// Builds the header, value lists and handlers once. Rows get their cell types later through
// SetRowCtrls, so the page starts with a disabled grid.
TTeskRD1DForm::TTeskRD1DForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata,
                             TRDMST* bmstdata, std::uint8_t ARoadMode)
    : TTeskRDRowsPage(AOwner, ACommonProcs, amstdata, bmstdata, ARoadMode, "固定設置物", 3500, 16, scSta) {
    setObjectName("TTeskRD1DForm");
    Grid->Name = "GridSecchi";
    edtNum->setObjectName("edtSecchiNum");
    TexShowBtn = new QPushButton(Q("画像確認"), TopPanel);
    TexExBtn = new QPushButton(Q("画像保存"), TopPanel);
    auto* top = static_cast<QHBoxLayout*>(TopPanel->layout());
    // Both buttons go in at place 0, so the one inserted last, TexShowBtn, ends up leftmost.
    top->insertWidget(0, TexExBtn);
    top->insertWidget(0, TexShowBtn);
    QObject::connect(TexShowBtn, &QPushButton::clicked, this, [this] { TexShowBtnClick(); });
    QObject::connect(TexExBtn, &QPushButton::clicked, this, [this] { TexExBtnClick(); });
    const char* titles[16] = {"選",
                              "色",
                              "設置幅員",
                              "離れ",
                              "測点",
                              "路面から\\nの高さ",
                              "形状",
                              "幅",
                              "高さ",
                              "奥行き",
                              "配置",
                              "配置シフト角",
                              "倒す角度",
                              "連続数",
                              "連続配置\\nピッチ",
                              "画像ファイル名"};
    const int widths[16] = {20, 80, 80, 60, 100, 60, 60, 60, 60, 60, 60, 100, 100, 60, 60, 300};
    for (int c = 0; c < 16; ++c) {
        if (c > 0)
            Grid->SetStoredText(c, 0, titles[c]);
        Grid->SetColWidths(c, widths[c]);
    }
    Grid->SetRowHeights(0, 30);
    // The list order is the stored code: HPosi 0 is inside, 1 centre, 2 outside, and ModelType 0
    // to 2 follow the next list. List 2 is left out because its width items depend on the area and
    // are filled in _DispAreaData.
    ValueListOf(*Grid, 1) = {"内側", "中央", "外側"};
    ValueListOf(*Grid, 3) = {"平面", "十字", "直方体"};
    Grid->OnCheckCellEvent = [this](int32_t c, int32_t r) { GridSecchiCheckCellEvent(c, r); };
    Grid->OnGridButtonClick = [this](int32_t c, int32_t r) { GridSecchiGridButtonClick(c, r); };
    Grid->OnKeyDown = [this](int Key, Qt::KeyboardModifiers) { return GridSecchiKeyDown(Key); };
    // One pick is applied to the whole selection. A selection dragged upwards can have Top below
    // Bottom, hence min and max, and the header row is skipped.
    Grid->OnComboSelected = [this](int32_t c, int32_t, int32_t i) {
        const TGridRect s = Grid->Selection();
        for (int32_t r = std::min(s.Top, s.Bottom); r <= std::max(s.Top, s.Bottom); ++r)
            if (r >= 1)
                Grid->SetItemIndex(c, r, i);
    };
    // The preview follows the cursor only once image mode is on, and only when the row changes, so
    // moving along a row doesn't reload the picture.
    Grid->OnColRowChanged = [this](int32_t, int32_t OldRow) {
        if (FImgMode && Grid->Row() != OldRow && Count() > 0)
            ImgDataPreview(RowFile(Grid->Row()));
    };
    Grid->OnDrawCell = [this](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
        if (r < 1 || Count() <= 0)
            return;
        if (c == scColor) {
            // Red is the low byte, so 0x0000FF paints red. Text that can't be parsed is drawn as
            // white.
            int32_t col = 0xFFFFFF;
            if (!ParseColorText(Grid->GetCells(c, r), col))
                col = 0xFFFFFF;
            P.save();
            P.setPen(Qt::black);
            P.setBrush(QColor(col & 0xFF, (col >> 8) & 0xFF, (col >> 16) & 0xFF));
            P.drawRect(R.adjusted(4, 4, -4, -4));
            P.restore();
        } else if (c == scFile) {
            // The row's image state picks the pen: 0 and -2 are black, 2 is blue and other values
            // are red. FItmNo holds image states on this page, not master references.
            const int st = GetItmNo(r - 1);
            const QString full =
                Q(RowFile(r).empty() ? std::string() : ExpandFileNameIn(ProgramFolder(), RowFile(r)));
            P.save();
            P.fillRect(R.adjusted(1, 1, -1, -1), Qt::white);
            P.setPen(st == 0 || st == -2 ? QColor(Qt::black)
                                         : (st == 2 ? QColor(Qt::blue) : QColor(Qt::red)));
            P.drawText(R.adjusted(2, 2, -4, 0), Qt::AlignLeft | Qt::AlignTop,
                       P.fontMetrics().elidedText(full, Qt::ElideMiddle, R.width() - 4));
            P.restore();
        }
    };
    // There are no rows yet, so the second call turns the image buttons off and hides the notes.
    DisableGrid();
    AfterRowsChanged();
}

// The file cell holds an escaped name. Reading it through here gives the plain name that file
// access and comparisons need; writers must pass the name through EscapeCellText.
std::string TTeskRD1DForm::RowFile(std::int32_t Row) const {
    return UnescapeCellText(Grid->StoredText(scFile, Row));
}

// Has to run on a row before its values are set. The button type on the file cell is also what the
// Delete key and the image buttons test before they act on a row.
void TTeskRD1DForm::SetRowCtrls(std::int32_t r) {
    Grid->SetCtrlType(scChk, r, ctCheck);
    Grid->SetCtrlType(scColor, r, ctButton);
    Grid->SetCellType(scColor, r, ckString);
    SetListCell(*Grid, scFk, r, kList2);
    for (int c : {scDist, scHOff, scW, scH, scD, scPitch})
        Grid->SetCellType(c, r, kLenCell);
    Grid->SetCellType(scSta, r, kStaCell);
    SetListCell(*Grid, scModel, r, kList3);
    SetListCell(*Grid, scHPos, r, kList1);
    Grid->SetCellType(scAng, r, ckInput | ckDeg);
    Grid->SetCellType(scDown, r, ckInput | ckDeg);
    Grid->SetCellType(scCount, r, ckInput | ckInteger);
    Grid->SetCtrlType(scFile, r, ctButton);
    Grid->SetCellType(scFile, r, ckString);
}

// A new object is switched on, white, flat, centred and placed once, with its sizes at zero. State
// -2 goes with the empty file name, and sits at r - 1 because the state list has no header entry.
void TTeskRD1DForm::InitNewRow(std::int32_t r) {
    Grid->SetChecked(scChk, r, true);
    Grid->SetStoredText(scColor, r, "$FFFFFF");
    Grid->SetItemIndex(scFk, r, 0);
    for (int c : {scDist, scSta, scHOff, scW, scH, scD, scAng, scDown, scPitch})
        Grid->SetValue(c, r, 0);
    Grid->SetItemIndex(scModel, r, 0);
    Grid->SetItemIndex(scHPos, r, 1);
    Grid->SetValue(scCount, r, 1);
    Grid->SetStoredText(scFile, r, "");
    SetItmNo(r - 1, -2);
}

void TTeskRD1DForm::AfterRowsChanged() {
    const bool on = Count() != 0;
    // Read before the buttons change, since it tells whether rows existed until now. Only the step
    // from no rows to some rows draws a preview here; later moves are handled by OnColRowChanged.
    const bool was = TexShowBtn->isEnabled();
    TexShowBtn->setEnabled(on);
    TexExBtn->setEnabled(on);
    if (on && !was && FImgMode)
        ImgDataPreview(RowFile(Grid->Row()));
    // With no object left there is nothing to preview, so the image window is hidden. Image mode
    // itself stays as it was.
    if (!on && IMGFORM())
        IMGFORM()->hide();
    ShowImgNotes();
}

// The notes come from the states in FItmNo, so this must be called after the states are updated.
// Without rows the mark is 0, which hides the panel.
void TTeskRD1DForm::ShowImgNotes() {
    ShowNotes(Count() > 0 ? ImgNoteMarks(FItmNo) : 0, sImgNoteBlue, sImgNoteRed);
}

// Fills the grid from the route. The shown area is remembered even if the route isn't found, in
// which case the grid is left as it was.
void TTeskRD1DForm::_DispAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) {
    TRDRouteData* r = KeepShownArea(nRsnIdx, nOfkIdx, nAreaIdx);
    if (!r)
        return;
    const bool road = r->RoadMode();
    Grid->SetStoredText(scFk, 0, road ? "設置幅員" : "設置ライン");
    Grid->SetStoredText(scHOff, 0, road ? "路面から\\nの高さ" : "R.Lから\\nの高さ");
    // The range must be known first, as SetAreaStations cuts the station list down to it.
    AreaStaRange(nRsnIdx, nOfkIdx, nAreaIdx, FCurStaArea);
    SetAreaStations(*Grid, nRsnIdx, FCurStaArea);
    // This call also refills FOfkItems, which the item count below and the column width at the end
    // rely on, so it has to stay ahead of both.
    ValueListOf(*Grid, 2) = GetFukuStrings(nRsnIdx, nOfkIdx, nAreaIdx);
    const int32_t items = static_cast<int32_t>(FOfkItems.size());
    TSecchiInfo* rows = AreaRowsOf<TSecchiInfo>(r->SecchiRows(), nOfkIdx, nAreaIdx);
    const int32_t n = rows ? rows->Count() : 0;
    SetCount(n, false);
    if (n <= 0) {
        DisableGrid();
    } else {
        Grid->setEnabled(true);
        Grid->SetRowCount(n + 1);
        SetItmCount(n);
        TRDIMGList* img = RDIMG();
        for (int32_t i = 0; i < n; ++i) {
            const TSecchiInfoRec* rec = rows->GetItem(i);
            const int32_t row = i + 1;
            SetRowCtrls(row);
            // The check box means shown, while the record stores the opposite, bErase.
            Grid->SetChecked(scChk, row, !rec->bErase);
            Grid->SetStoredText(scColor, row, ColorText(static_cast<uint32_t>(rec->Color)));
            // The stored width item may not fit this area's list, so it is limited by the number
            // of items.
            Grid->SetItemIndex(scFk, row, ClampWidthItem(rec->fkIdx, items));
            Grid->SetValue(scDist, row, rec->Dist);
            Grid->SetValue(scSta, row, rec->Sta);
            Grid->SetValue(scHOff, row, rec->HOffset);
            Grid->SetItemIndex(scModel, row, rec->ModelType);
            Grid->SetValue(scW, row, rec->Width);
            Grid->SetValue(scH, row, rec->Height);
            Grid->SetValue(scD, row, rec->Depth);
            Grid->SetItemIndex(scHPos, row, rec->HPosi);
            Grid->SetValue(scAng, row, rec->Angle);
            Grid->SetValue(scDown, row, rec->DownAngle);
            Grid->SetValue(scCount, row, rec->Count);
            Grid->SetValue(scPitch, row, rec->Pitch);
            Grid->SetStoredText(scFile, row, EscapeCellText(rec->TexFileName));
            // Without an image list the state is -2, drawn in black like an empty name.
            SetItmNo(i, img ? img->TexModeOf(rec->TexFileName) : -2);
        }
    }
    std::vector<std::string> fk = FOfkItems;
    Grid->AdjustColWidthEx(scFk, 40, 300, &fk, true, true, true);
    // Comes last because the buttons, preview and notes depend on the row count, file names and
    // states set above.
    AfterRowsChanged();
}

// Rebuilds the area's records from the grid rather than merging them. An unknown route or area
// returns before Clear, so stored rows are then kept.
void TTeskRD1DForm::_GetAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) {
    TRDRouteData* r = GetRouteInfo(nRsnIdx);
    if (!r)
        return;
    TSecchiInfo* area = AreaRowsOf<TSecchiInfo>(r->SecchiRows(), nOfkIdx, nAreaIdx);
    if (!area)
        return;
    TSecchiInfo& rows = *area;
    rows.Clear();
    const int n = Count();
    for (int32_t row = 1; row <= n; ++row) {
        TSecchiInfoRec* rec = rows.GetItem(rows.Add());
        // An unchecked row is still stored, marked with bErase, so it comes back when the area is
        // shown again.
        rec->bErase = !Grid->GetChecked(scChk, row);
        int32_t col = 0xFFFFFF;
        ParseColorText(Grid->GetCells(scColor, row), col);
        rec->Color = col;
        // A combo with nothing selected gives a negative index, which is stored as 0, the first
        // entry.
        rec->fkIdx = std::max(0, Grid->GetItemIndex(scFk, row));
        rec->Dist = Grid->GetValue(scDist, row);
        rec->Sta = Grid->GetValue(scSta, row);
        rec->HOffset = Grid->GetValue(scHOff, row);
        rec->ModelType = std::max(0, Grid->GetItemIndex(scModel, row));
        rec->Width = Grid->GetValue(scW, row);
        rec->Height = Grid->GetValue(scH, row);
        rec->Depth = Grid->GetValue(scD, row);
        rec->HPosi = std::max(0, Grid->GetItemIndex(scHPos, row));
        rec->Angle = Grid->GetValue(scAng, row);
        rec->DownAngle = Grid->GetValue(scDown, row);
        // The cell value is a double, so 2.6 is rounded to 3 before the repeat limits are applied.
        rec->Count = ClampRepeatCount(static_cast<int32_t>(std::lround(Grid->GetValue(scCount, row))));
        rec->Pitch = std::fabs(Grid->GetValue(scPitch, row));
        rec->TexFileName = KeptTexName(RowFile(row), RDIMG());
    }
}

// Applies the same count and pitch rules as _GetAreaData right after an edit, so the user sees the
// value that will be stored. A pitch of -5 becomes 5.
void TTeskRD1DForm::GridSecchiCheckCellEvent(std::int32_t ACol, std::int32_t ARow) {
    if (Count() <= 0 || ARow < 1 || ARow >= Grid->RowCount())
        return;
    if (ACol == scCount)
        Grid->SetValue(scCount, ARow,
                       ClampRepeatCount(static_cast<int32_t>(std::lround(Grid->GetValue(scCount, ARow)))));
    else if (ACol == scPitch)
        Grid->SetValue(scPitch, ARow, std::fabs(Grid->GetValue(scPitch, ARow)));
}

// Serves the two button columns. A cancelled dialog changes nothing in the row.
void TTeskRD1DForm::GridSecchiGridButtonClick(std::int32_t ACol, std::int32_t ARow) {
    if (ARow < 1 || Count() <= 0)
        return;
    if (ACol == scColor) {
        int32_t cur = 0xFFFFFF;
        ParseColorText(Grid->GetCells(scColor, ARow), cur);
        int chosen = PickColorHandler ? PickColorHandler(cur) : -1;
        if (!PickColorHandler) {
            QColorDialog* d = ColorDialog();
            d->setCurrentColor(QColor(cur & 0xFF, (cur >> 8) & 0xFF, (cur >> 16) & 0xFF));
            if (d->exec() == QDialog::Accepted) {
                const QColor c = d->selectedColor();
                // Packs red into the low byte, the layout used for drawing. Red 255, green 178,
                // blue 0 gives 0x00B2FF.
                chosen = c.red() | (c.green() << 8) | (c.blue() << 16);
            }
        }
        // Black is 0 and is a valid pick; only a negative value means cancelled.
        if (chosen >= 0)
            Grid->SetStoredText(scColor, ARow, ColorText(static_cast<uint32_t>(chosen)));
        return;
    }
    if (ACol != scFile)
        return;
    double w = 0, h = 0;
    const std::string file = ChooseTexture(RowFile(ARow), true, w, h);
    if (file.empty())
        return;
    Grid->SetStoredText(scFile, ARow, EscapeCellText(file));
    // The size stays 0 when the chooser doesn't supply one, and the row then keeps the size it
    // had.
    if (w > 0)
        Grid->SetValue(scW, ARow, w);
    if (h > 0)
        Grid->SetValue(scH, ARow, h);
    // ChooseTexture has just loaded this file into the image list, so other rows using the same
    // file also change state, not just the edited one.
    for (int32_t r = 1; r <= Count(); ++r)
        if (CompareFileNames(RowFile(r), file) == 0)
            SetItmNo(r - 1, 0);
    ShowImgNotes();
    Grid->viewport()->update();
    // Does nothing unless image mode is on.
    ImgDataPreview(file);
}

// Returning false leaves the key to the grid. The button test keeps the key from acting on a row
// that was never set up.
bool TTeskRD1DForm::GridSecchiKeyDown(int Key) {
    const int32_t row = Grid->Row();
    if (Key != Qt::Key_Delete || Grid->Col() != scFile || row < 1 || Count() <= 0 ||
        Grid->GetCtrlType(scFile, row) != ctButton)
        return false;
    Grid->SetStoredText(scFile, row, "");
    // An empty name is not in the image list.
    SetItmNo(row - 1, -2);
    ShowImgNotes();
    Grid->viewport()->update();
    // The empty path replaces the deleted picture in the preview window.
    ImgDataPreview({});
    return true;
}

// Switches image mode on; from here on row changes and file picks update the preview by
// themselves. Nothing on this page switches it off again.
void TTeskRD1DForm::TexShowBtnClick() {
    FImgMode = 1;
    if (Grid->GetCtrlType(scFile, Grid->Row()) == ctButton)
        ImgDataPreview(RowFile(Grid->Row()));
}

// Saves a copy of the row's image and points the row at the new file. On cancel or failure the
// name comes back empty and the row keeps its old file.
void TTeskRD1DForm::TexExBtnClick() {
    const int32_t row = Grid->Row();
    if (Grid->GetCtrlType(scFile, row) != ctButton)
        return;
    const std::string name = ImgDataExport(RowFile(row), true);
    if (name.empty())
        return;
    Grid->SetStoredText(scFile, row, EscapeCellText(name));
    // The exported file is now in the image list, so rows already naming it get state 0 as well.
    for (int32_t r = 1; r <= Count(); ++r)
        if (CompareFileNames(RowFile(r), name) == 0)
            SetItmNo(r - 1, 0);
    ShowImgNotes();
    Grid->viewport()->update();
}

} // namespace kel
