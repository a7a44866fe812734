// The sign page: the signs of an area with their posts and boards.
#include "viewer/dialogs/ui/RouteSignPage.h"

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

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kel {

using namespace routepages;

// ======================================================================
// Signs

namespace {

// The sign list's columns.
enum : int { slChk, slSta, slCount };
// The single post's grid (one row of values): a post of type 0 has no face
// column, its shift angle takes the face's place.
enum : int { pcPost, pcWidth, pcDist, pcFace, pcAngle, pcCount };
// A type 0 post therefore has its angle in column 3, the column that holds the face list for types
// 1 and 2. Code touching that column has to know the type first.
constexpr int pcPlainAngle = pcFace;
constexpr int kPostRow = 1;
// The two-post grid (two title rows, one row of values).
enum : int { tcPost, tcLeftWidth, tcLeftDist, tcRightWidth, tcRightDist, tcFace, tcCount };
constexpr int kTwoPostRow = 2;
// The board grid: the number and height, then per side (the sign, the
// auxiliary sign) its width, height and image file; two title rows.
enum : int { bcNo, bcHeight, bcSides };
enum : int { bsWidth, bsHeight, bsFile, bsCount };
// Two leading columns plus three for each side make 8.
constexpr int bcCount = bcSides + 2 * bsCount;
constexpr int kFirstBoardRow = 2;

// For example the auxiliary sign's file column is 2 + 1 * 3 + 2 = 7, and the sign's width column
// is 2.
constexpr int BoardCol(int Side, int Part) {
    return bcSides + Side * bsCount + Part;
}
// The side (0 the sign, 1 the auxiliary sign) of a side column.
constexpr int SideOfCol(int Col) {
    // Columns below 5 count as side 0, including the number and height columns. Callers that need
    // a real side column check for it themselves.
    return Col >= BoardCol(1, bsWidth) ? 1 : 0;
}
constexpr bool IsFileCol(int Col) {
    return Col == BoardCol(0, bsFile) || Col == BoardCol(1, bsFile);
}

// Tells whether board i has a height of its own. Type 0 gives one to each board, types 1 and 2 do
// so only when St is 0, and in the remaining cases just the first board has one. StoreDetails
// copies the first board's height to the others.
bool BoardHeightEditable(int Type, int St, int i) {
    if (Type == 0)
        return true;
    if (Type == 1 || Type == 2)
        return St == 0 || i == 0;
    return i == 0;
}

// Gives null for an index outside the list, so callers test the result instead of the index.
const TRDSign* SignEntry(TRDMST& M, int32_t i) {
    auto& l = M.SignList();
    return i >= 0 && i < l.Count() ? l.GetItem(i) : nullptr;
}

} // namespace

// Builds the sign list on the left and the post and board grids on the right, then wires their
// events. The post grids share one place: SetupPostGrid shows one of them according to the post
// type.
TTeskRD1EForm::TTeskRD1EForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata,
                             TRDMST* bmstdata, std::uint8_t ARoadMode)
    : TTeskRD1ZForm(AOwner, ACommonProcs, amstdata, bmstdata, ARoadMode, true, "標識", 3700) {
    setObjectName("TTeskRD1EForm");
    auto* top = new QHBoxLayout;
    auto* topPanel = NewPanel(Pnl110, top);
    TexExBtn = new QPushButton(Q("画像保存"), topPanel);
    TexShowBtn = new QPushButton(Q("画像確認"), topPanel);
    top->addWidget(TexExBtn);
    top->addWidget(TexShowBtn);
    QObject::connect(TexShowBtn, &QPushButton::clicked, this, [this] {
        FImgMode = 1;
        ImgDataPreview(BoardFile(KelGrid4->Row(), SideOfCol(KelGrid4->Col())));
    });
    QObject::connect(TexExBtn, &QPushButton::clicked, this, [this] {
        // The export works on the selected board side. The number and height columns and the title
        // rows belong to no side and are ignored.
        const int32_t row = KelGrid4->Row();
        if (KelGrid4->Col() < bcSides || row < kFirstBoardRow)
            return;
        const int side = SideOfCol(KelGrid4->Col());
        const std::string name = ImgDataExport(BoardFile(row, side), side == 0);
        if (name.empty())
            return;
        // Cells store text in escaped form, so the name is escaped here and unescaped again in
        // BoardFile and StoreDetails.
        KelGrid4->SetStoredText(BoardCol(side, bsFile), row, EscapeCellText(name));
        MarkBoardFile(name);
    });
    top->addStretch();
    top->addWidget(new QLabel(Q("設置数"), topPanel));
    edtSignNum = new QSpinBox(topPanel);
    edtSignNum->setObjectName("edtSignNum");
    edtSignNum->setRange(0, 999);
    top->addWidget(edtSignNum);
    Pnl110->layout()->addWidget(topPanel);
    auto* body = new QHBoxLayout;
    auto* bodyPanel = NewPanel(Pnl110, body);
    Pnl110->layout()->addWidget(bodyPanel);
    KelGrid1 = new TKelGrid(bodyPanel);
    KelGrid1->Name = "KelGrid1";
    KelGrid1->SetColCount(slCount);
    KelGrid1->SetRowCount(2);
    KelGrid1->SetFixedRows(1);
    KelGrid1->SetFixedCols(0);
    SetStyleAndSel(*KelGrid1);
    KelGrid1->SetCells(slSta, 0, "測点");
    // As wide as the other pages' station columns: a station with its
    // decimals is cut off in the grid's default width.
    KelGrid1->SetColWidths(slChk, 20);
    KelGrid1->SetColWidths(slSta, 100);
    KelGrid1->SetCtrlType(slChk, 0, ctCheck);
    KelGrid1->SetPopupMenu(PopupMenu);
    body->addWidget(KelGrid1);
    auto* right = new QVBoxLayout;
    auto* post = new QGroupBox(Q("支柱"), bodyPanel);
    auto* postLay = new QVBoxLayout(post);
    KelGrid2 = new TKelGrid(post);
    KelGrid2->Name = "KelGrid2";
    KelGrid3 = new TKelGrid(post);
    KelGrid3->Name = "KelGrid3";
    postLay->addWidget(KelGrid2);
    postLay->addWidget(KelGrid3);
    MesLabelMst = new QLabel(post);
    postLay->addWidget(MesLabelMst);
    right->addWidget(post);
    auto* boards = new QGroupBox(Q("標識"), bodyPanel);
    auto* boardLay = new QVBoxLayout(boards);
    KelGrid4 = new TKelGrid(boards);
    KelGrid4->Name = "KelGrid4";
    boardLay->addWidget(KelGrid4);
    right->addWidget(boards, 1);
    body->addLayout(right, 1);
    // Both post grids use the same list numbers: 1 for the face, 2 for the width items of the
    // area, 3 for the posts of the master. Only the face list is fixed.
    for (TKelGrid* g : {KelGrid2, KelGrid3}) {
        g->SetOptions(g->Options() | goEditing);
        ValueListOf(*g, 1) = {"表面", "裏面"};
    }
    KelGrid4->SetOptions(KelGrid4->Options() | goEditing | goRangeSelect);
    KelGrid4->SetColCount(bcCount);
    KelGrid4->SetFixedRows(kFirstBoardRow);
    KelGrid4->SetFixedCols(1);
    KelGrid4->SetRowCount(kFirstBoardRow + 1);
    // SetStoredText takes escaped text, so the backslash and n in the height title are the stored
    // form of a line break.
    const char* t4[bcCount] = {"NO", "路面から\\nの高さ", "標識", "", "", "補助標識", "", ""};
    for (int c = 0; c < bcCount; ++c)
        KelGrid4->SetStoredText(c, 0, t4[c]);
    const char* t4b[bsCount] = {"幅", "高さ", "画像ファイル名"};
    for (int part = 0; part < bsCount; ++part)
        for (int side = 0; side < 2; ++side)
            KelGrid4->SetCells(BoardCol(side, part), 1, t4b[part]);
    KelGrid4->OnCheckCellEvent = [this](int32_t c, int32_t r) { KelGrid4CheckCell(c, r); };
    KelGrid4->OnGridClipboardEvent = [this](TMGClipboardAction a, const TGridRect& R) {
        // Copying leaves the cells as they were. After other clipboard actions each cell of the
        // range gets the same check as a typed value.
        if (a == maCopy)
            return;
        for (int32_t r = R.Top; r <= R.Bottom; ++r)
            for (int32_t c = R.Left; c <= R.Right; ++c)
                KelGrid4CheckCell(c, r);
    };
    KelGrid4->OnGridButtonClick = [this](int32_t c, int32_t r) { KelGrid4GridButtonClick(c, r); };
    KelGrid4->OnKeyDown = [this](int Key, Qt::KeyboardModifiers) { return KelGrid4KeyDown(Key); };
    KelGrid1->OnCtrlMouseDown = [this](int32_t c, int32_t r) { _CtrlMouseDown(*KelGrid1, c, r); };
    KelGrid1->OnColRowChanged = [this](int32_t, int32_t OldRow) {
        // A move within the same row keeps the sign, so the details need no storing or reloading.
        if (KelGrid1->Row() != OldRow)
            KelGrid1RowChanged(OldRow);
    };
    KelGrid2->OnComboSelected = [this](int32_t c, int32_t r, int32_t i) {
        KelGrid2ComboSelected(*KelGrid2, c, r, i);
    };
    KelGrid3->OnComboSelected = [this](int32_t c, int32_t r, int32_t i) {
        KelGrid2ComboSelected(*KelGrid3, c, r, i);
    };
    for (TKelGrid* g : {KelGrid2, KelGrid3})
        g->OnDrawCell = [this, g](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
            // The post is column 0 in both grids, so pcPost serves for KelGrid3 too. FixedRows
            // skips its two title rows, and the item count is checked because slot 0 is absent
            // while there are no signs.
            if (c == pcPost && r >= g->FixedRows() && ItmCount() > 0)
                _DrawMstCell(*g, P, c, r, R, GetItmNo(0), kList3, kMstSign);
        };
    QObject::connect(edtSignNum, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
        // ShowList sets the number under FInCount. Without this test SetCount would run again from
        // inside the ShowList it called.
        if (!FInCount)
            SetCount(v);
    });
    // Gives the visible post grid its columns before the first area is shown.
    SetupPostGrid(0);
    _UpdateMstData();
}

TTeskRD1EForm::~TTeskRD1EForm() = default;

void TTeskRD1EForm::_UpdateMstData() {
    for (TKelGrid* g : {KelGrid2, KelGrid3})
        ValueListOf(*g, 3) = GetComboBoxItem(kMstSign);
}

// Resolves item slot 0 to a master entry. A reference of 0 or more indexes the global list; a
// negative one stands for local entry abs(ref + 1), so -1 is local entry 0 and -3 is local entry
// 2. The result is null with no sign shown or an index out of range.
const TRDSign* TTeskRD1EForm::PostEntry() const {
    if (ItmCount() == 0)
        return nullptr;
    const int32_t ref = GetItmNo(0);
    return ref >= 0 ? SignEntry(*FGBLMst, ref) : SignEntry(*FLCLMst, std::abs(ref + 1));
}

// Switches between the two post grids and sets the columns for the type. It fills in no values, so
// ShowPost calls it before setting any cell.
void TTeskRD1EForm::SetupPostGrid(int Type) {
    const bool two = Type == 3;
    KelGrid2->setVisible(!two);
    KelGrid3->setVisible(two);
    if (two) {
        KelGrid3->SetColCount(tcCount);
        KelGrid3->SetFixedRows(kTwoPostRow);
        KelGrid3->SetFixedCols(0);
        KelGrid3->SetRowCount(kTwoPostRow + 1);
        const char* t0[tcCount] = {"支柱データ", "左側", "", "右側", "", "配置面"};
        const char* t1[tcCount] = {"", "設置幅員", "離れ", "設置幅員", "離れ", ""};
        for (int c = 0; c < tcCount; ++c) {
            KelGrid3->SetCells(c, 0, t0[c]);
            // Outside road mode the two width columns are titled 設置ライン instead of 設置幅員, as in the
            // single post's grid.
            KelGrid3->SetCells(c, 1,
                               FRoadMode || (c != tcLeftWidth && c != tcRightWidth) ? t1[c] : "設置ライン");
        }
        const int32_t ct[tcCount] = {kList3, kList2, ctNone, kList2, ctNone, kList1};
        for (int c = 0; c < tcCount; ++c) {
            KelGrid3->SetCtrlType(c, kTwoPostRow, ct[c]);
            // Columns without a list hold distances and take the length format; the others take
            // their value from a list.
            KelGrid3->SetCellType(c, kTwoPostRow, ct[c] == ctNone ? kLenCell : ckInput);
        }
    } else {
        KelGrid2->SetColCount(Type == 0 ? pcPlainAngle + 1 : pcCount);
        KelGrid2->SetFixedRows(kPostRow);
        KelGrid2->SetFixedCols(0);
        KelGrid2->SetRowCount(kPostRow + 1);
        KelGrid2->SetCells(pcPost, 0, "支柱データ");
        KelGrid2->SetCells(pcWidth, 0, FRoadMode ? "設置幅員" : "設置ライン");
        KelGrid2->SetCells(pcDist, 0, "離れ");
        SetListCell(*KelGrid2, pcPost, kPostRow, kList3);
        SetListCell(*KelGrid2, pcWidth, kPostRow, kList2);
        KelGrid2->SetCellType(pcDist, kPostRow, kLenCell);
        if (Type == 0) {
            KelGrid2->SetCells(pcPlainAngle, 0, "配置シフト角");
            // The same column carries the face list for other types, so the list control must be
            // removed when the grid returns to type 0.
            KelGrid2->SetCtrlType(pcPlainAngle, kPostRow, ctNone);
            KelGrid2->SetCellType(pcPlainAngle, kPostRow, ckInput | ckDeg);
        } else {
            KelGrid2->SetCells(pcFace, 0, "配置面");
            SetListCell(*KelGrid2, pcFace, kPostRow, kList1);
            KelGrid2->SetColWidths(pcFace, 60);
            KelGrid2->SetCells(pcAngle, 0, "配置シフト角");
            KelGrid2->SetCellType(pcAngle, kPostRow, ckInput | ckDeg);
            KelGrid2->SetColWidths(pcAngle, 120);
        }
    }
}

// Loads the signs of one area. The width choices and the master list are refreshed before
// ShowList, because the details it shows select entries in them.
void TTeskRD1EForm::_DispAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) {
    // Cleared first so that, when no area can be shown, the handlers stop at their FSigns test and
    // don't write into the previous area.
    FSigns = nullptr;
    TRDRouteData* r = KeepShownArea(nRsnIdx, nOfkIdx, nAreaIdx);
    if (!r)
        return;
    AreaStaRange(nRsnIdx, nOfkIdx, nAreaIdx, FArea);
    SetAreaStations(*KelGrid1, nRsnIdx, FArea);
    for (TKelGrid* g : {KelGrid2, KelGrid3})
        ValueListOf(*g, 2) = GetFukuStrings(nRsnIdx, nOfkIdx, nAreaIdx);
    _UpdateMstData();
    FSigns = AreaRowsOf<TSignInfo>(r->SignRows(), nOfkIdx, nAreaIdx);
    ShowList();
}

// Rebuilds the page from FSigns: the number, one list row per sign and the details of the current
// sign. With no signs it leaves blank, disabled grids.
void TTeskRD1EForm::ShowList() {
    const int32_t n = FSigns ? FSigns->Count() : 0;
    FInCount = true;
    edtSignNum->setValue(n);
    FInCount = false;
    if (n <= 0) {
        SetItmCount(0);
        FTexMode.clear();
        if (FSigns)
            FSigns->Clear();
        KelGrid1->SetRowCount(2);
        KelGrid1->SetCtrlType(slChk, 1, ctNone);
        KelGrid1->SetCellType(slSta, 1, ckString);
        KelGrid1->SetCells(slSta, 1, "");
        KelGrid4->SetRowCount(kFirstBoardRow + 1);
        for (int c = bcHeight; c < bcCount; ++c) {
            KelGrid4->SetCells(c, kFirstBoardRow, "");
            KelGrid4->SetCellType(c, kFirstBoardRow, ckSpecial);
        }
        for (TKelGrid* g : {KelGrid1, KelGrid2, KelGrid3, KelGrid4})
            g->setEnabled(false);
        // With no current sign StoreDetails returns at once, so the blank cells can't be written
        // into a record.
        FCur = -1;
        ShowPostNote();
        ShowNotes(0, sImgNoteBlue, sImgNoteRed, 18);
        return;
    }
    for (TKelGrid* g : {KelGrid1, KelGrid2, KelGrid3, KelGrid4})
        g->setEnabled(true);
    KelGrid1->SetRowCount(n + 1);
    for (int32_t i = 0; i < n; ++i) {
        const TSignInfoRec* s = FSigns->GetItem(i);
        KelGrid1->SetCtrlType(slChk, i + 1, ctCheck);
        KelGrid1->SetCellType(slSta, i + 1, kStaCell);
        KelGrid1->SetChecked(slChk, i + 1, s->chk);
        KelGrid1->SetValue(slSta, i + 1, s->Sta);
    }
    // Grid rows count from 1 and signs from 0. The clamp keeps the position inside a shortened
    // list: row 5 with 3 signs gives 4 and becomes 2.
    FCur = std::clamp(KelGrid1->Row() - 1, 0, n - 1);
    ShowDetails(FCur);
}

void TTeskRD1EForm::ShowPost(const TRDSign& e, const TSignInfoRec& s, std::int32_t Ref) {
    const int32_t items = static_cast<int32_t>(FOfkItems.size());
    // Must come first, since it decides which grid is visible and what its columns mean.
    SetupPostGrid(e.stype);
    if (e.stype == 3) {
        KelGrid3->SetItemIndex(tcPost, kTwoPostRow, Ref);
        // The stored width index may come from an area with more items, so it is fitted to the
        // number of items available now.
        KelGrid3->SetItemIndex(tcLeftWidth, kTwoPostRow, ClampWidthItem(s.fkIdx[0], items));
        KelGrid3->SetValue(tcLeftDist, kTwoPostRow, s.Dist[0]);
        KelGrid3->SetItemIndex(tcRightWidth, kTwoPostRow, ClampWidthItem(s.fkIdx[1], items));
        KelGrid3->SetValue(tcRightDist, kTwoPostRow, s.Dist[1]);
        KelGrid3->SetItemIndex(tcFace, kTwoPostRow, s.men);
        return;
    }
    KelGrid2->SetItemIndex(pcPost, kPostRow, Ref);
    KelGrid2->SetItemIndex(pcWidth, kPostRow, ClampWidthItem(s.fkIdx[0], items));
    KelGrid2->SetValue(pcDist, kPostRow, s.Dist[0]);
    // For type 0 the face has no column, so s.men isn't shown; the angle goes into the face's
    // place.
    if (e.stype == 0) {
        KelGrid2->SetValue(pcPlainAngle, kPostRow, s.Angle);
    } else {
        KelGrid2->SetItemIndex(pcFace, kPostRow, s.men);
        KelGrid2->SetValue(pcAngle, kPostRow, s.Angle);
    }
}

// Shows the post, boards and notes of sign n. An index out of range leaves the page unchanged.
void TTeskRD1EForm::ShowDetails(std::int32_t n) {
    if (!FSigns || n < 0 || n >= FSigns->Count())
        return;
    const TSignInfoRec* s = FSigns->GetItem(n);
    SetItmCount(1);
    // The slot is set before PostEntry, which finds the master entry through it.
    SetItmNo(0, GblIndexOf(kMstSign, s->Shicyu));
    const TRDSign* e = PostEntry();
    if (!e)
        return;
    ShowPost(*e, *s, GetItmNo(0));
    LayoutBoards(*e, s);
    ShowPostNote();
}

// Lays out one row per board of the post entry. Sizes and heights come from Rec for the boards it
// covers and from the master entry for the rest, or throughout when Rec is null.
void TTeskRD1EForm::LayoutBoards(const TRDSign& e, const TSignInfoRec* Rec) {
    const int nn = std::clamp(e.nn, 0, kSignBoardMax);
    // At least one board row stays below the titles, even for an entry without boards.
    KelGrid4->SetRowCount(kFirstBoardRow + std::max(1, nn));
    // Two marks per row, stored at board * 2 + side, with -2 for no file. Board 1's auxiliary sign
    // is at 3. Code that looks up a mark from a grid row must use the same layout.
    FTexMode.assign(static_cast<std::size_t>(std::max(1, nn) * 2), -2);
    TRDIMGList* img = RDIMG();
    for (int i = 0; i < nn; ++i) {
        const int row = kFirstBoardRow + i;
        KelGrid4->SetCells(bcNo, row, std::to_string(i + 1));
        if (BoardHeightEditable(e.stype, e.st, i)) {
            KelGrid4->SetCellType(bcHeight, row, kLenCell);
            KelGrid4->SetValue(bcHeight, row, Rec && i < Rec->nn ? Rec->HOffset[i] : e.skh[i]);
        } else {
            KelGrid4->SetCells(bcHeight, row, "");
            KelGrid4->SetCellType(bcHeight, row, ckSpecial);
        }
        for (int side = 0; side < 2; ++side) {
            const int cw = BoardCol(side, bsWidth), ch = BoardCol(side, bsHeight),
                      cf = BoardCol(side, bsFile);
            if (e.sflg[i][side] == 1) {
                // The record's arrays are read only for boards below its own nn, as the entry may
                // have more boards than the record was stored with.
                const bool hasFile = Rec && i < Rec->nn && !Rec->TexFileName[i][side].empty();
                KelGrid4->SetCellType(cw, row, kLenCell);
                KelGrid4->SetCellType(ch, row, kLenCell);
                // The button marks a side that exists; BoardFile and the Delete key test for it
                // before touching the file cell.
                KelGrid4->SetCellType(cf, row, ckString);
                KelGrid4->SetCtrlType(cf, row, ctButton);
                KelGrid4->SetValue(cw, row,
                                   hasFile || (Rec && i < Rec->nn) ? Rec->Width[i][side] : e.sww[i][side]);
                KelGrid4->SetValue(ch, row,
                                   hasFile || (Rec && i < Rec->nn) ? Rec->Height[i][side] : e.shh[i][side]);
                // Records hold file names in ANSI form, so they are converted here and converted
                // back with ToAnsi in StoreDetails.
                const std::string name = hasFile ? FromAnsi(Rec->TexFileName[i][side]) : std::string();
                KelGrid4->SetStoredText(cf, row, EscapeCellText(name));
                FTexMode[static_cast<std::size_t>(i * 2 + side)] =
                    img && !name.empty() ? img->TexModeOf(name) : -2;
            } else {
                // A side the entry doesn't have is blanked and loses its button, which also takes
                // it out of the file handling.
                for (int c = cw; c <= cf; ++c) {
                    KelGrid4->SetCtrlType(c, row, ctNone);
                    KelGrid4->SetCells(c, row, "");
                    KelGrid4->SetCellType(c, row, ckSpecial);
                }
            }
        }
    }
    ShowImgNotes();
}

void TTeskRD1EForm::ShowPostNote() {
    const int32_t ref = ItmCount() ? GetItmNo(0) : 0;
    // A reference of 0 or more is an entry of the global list and needs no note. A negative one
    // gets the red or blue note according to its mark.
    if (ItmCount() == 0 || ref >= 0) {
        MesLabelMst->setVisible(false);
        return;
    }
    const int mark = MstRefMark(*FGBLMst, *FLCLMst, kMstSign, ref);
    MesLabelMst->setText(Q(mark == 2 ? sMstNoteRed : sMstNoteBlue));
    MesLabelMst->setStyleSheet(mark == 2 ? "color: red" : "color: blue");
    MesLabelMst->setVisible(true);
}

// Writes the panels into sign n. It has to run before the current sign changes or the list is
// reordered, because the grids hold the values of one sign at a time.
void TTeskRD1EForm::StoreDetails(std::int32_t n) {
    if (!FSigns || n < 0 || n >= FSigns->Count() || edtSignNum->value() <= 0)
        return;
    TSignInfoRec* s = FSigns->GetItem(n);
    s->chk = KelGrid1->GetChecked(slChk, n + 1);
    s->Sta = KelGrid1->GetValue(slSta, n + 1);
    const int32_t ref = ItmCount() ? GetItmNo(0) : 0;
    // isVisible is false for both grids while the page itself is hidden. In that case the column
    // count and the post's type decide which grid holds the values.
    if (KelGrid3->isVisible() || (!KelGrid2->isVisible() && KelGrid3->ColCount() == tcCount && PostEntry() &&
                                  PostEntry()->stype == 3)) {
        // A post known only to the local list has a negative reference and no entry to select, so
        // its stored index is kept.
        if (ref >= 0)
            s->Shicyu = SceneIndexOf(kMstSign, std::max(0, KelGrid3->GetItemIndex(tcPost, kTwoPostRow)));
        s->fkIdx[0] = std::max(0, KelGrid3->GetItemIndex(tcLeftWidth, kTwoPostRow));
        s->Dist[0] = KelGrid3->GetValue(tcLeftDist, kTwoPostRow);
        s->fkIdx[1] = std::max(0, KelGrid3->GetItemIndex(tcRightWidth, kTwoPostRow));
        s->Dist[1] = KelGrid3->GetValue(tcRightDist, kTwoPostRow);
        s->men = std::max(0, KelGrid3->GetItemIndex(tcFace, kTwoPostRow));
    } else {
        if (ref >= 0)
            s->Shicyu = SceneIndexOf(kMstSign, std::max(0, KelGrid2->GetItemIndex(pcPost, kPostRow)));
        s->fkIdx[0] = std::max(0, KelGrid2->GetItemIndex(pcWidth, kPostRow));
        s->Dist[0] = KelGrid2->GetValue(pcDist, kPostRow);
        // Shicyu indexes the local list. The entry's type tells whether column 3 holds the face
        // or, for type 0, the angle; a type 0 post leaves s->men as it was.
        const TRDSign* le = SignEntry(*FLCLMst, s->Shicyu);
        if (le && le->stype != 0) {
            s->men = std::max(0, KelGrid2->GetItemIndex(pcFace, kPostRow));
            s->Angle = KelGrid2->GetValue(pcAngle, kPostRow);
        } else {
            s->Angle = KelGrid2->GetValue(pcPlainAngle, kPostRow);
        }
    }
    const TRDSign* e = PostEntry();
    if (!e)
        return;
    const int nn = std::clamp(e->nn, 0, kSignBoardMax);
    s->nn = nn;
    // The post's index may just have been rewritten, so the slot is derived from it again.
    SetItmNo(0, GblIndexOf(kMstSign, s->Shicyu));
    for (int i = 0; i < nn; ++i) {
        const int row = kFirstBoardRow + i;
        // Boards without a height of their own take the first board's. If the first row says 5.0,
        // a second board whose height can't be edited is stored with 5.0 too.
        s->HOffset[i] =
            KelGrid4->GetValue(bcHeight, BoardHeightEditable(e->stype, e->st, i) ? row : kFirstBoardRow);
        for (int side = 0; side < 2; ++side) {
            // Sides the entry doesn't have keep whatever the record already holds for them.
            if (e->sflg[i][side] != 1)
                continue;
            s->Width[i][side] = KelGrid4->GetValue(BoardCol(side, bsWidth), row);
            s->Height[i][side] = KelGrid4->GetValue(BoardCol(side, bsHeight), row);
            s->TexFileName[i][side] = ToAnsi(
                KeptTexName(UnescapeCellText(KelGrid4->StoredText(BoardCol(side, bsFile), row)), RDIMG()));
        }
    }
}

void TTeskRD1EForm::_GetAreaData(std::int32_t, std::int32_t, std::int32_t) {
    if (!FSigns || edtSignNum->value() <= 0)
        return;
    // Check marks and stations can be edited for any row, so they are collected for the whole
    // list. The other values were stored when each row was left, which leaves just the current
    // sign for StoreDetails.
    for (int32_t i = 0; i < FSigns->Count() && i + 1 < KelGrid1->RowCount(); ++i) {
        FSigns->GetItem(i)->chk = KelGrid1->GetChecked(slChk, i + 1);
        FSigns->GetItem(i)->Sta = KelGrid1->GetValue(slSta, i + 1);
    }
    StoreDetails(FCur);
}

void TTeskRD1EForm::SetCount(int n) {
    if (!FSigns)
        return;
    const int old = FSigns->Count();
    // Clearing the list discards the current sign as well, so its panels aren't stored first.
    if (n <= 0) {
        FSigns->Clear();
        ShowList();
        return;
    }
    // Stored before the resize, as ShowList refills the panels from the records and would drop
    // unsaved edits.
    StoreDetails(FCur);
    if (n != old) {
        try {
            FSigns->SetCount(n);
        } catch (...) {
            return;
        }
    }
    ShowList();
}

void TTeskRD1EForm::KelGrid1RowChanged(std::int32_t) {
    if (!FSigns || !KelGrid1->isEnabled())
        return;
    // FCur still names the sign being left. It may move to the new row only after the panels have
    // been stored.
    StoreDetails(FCur);
    FCur = KelGrid1->Row() - 1;
    ShowDetails(FCur);
}

// Gives the current sign the post chosen in either grid, converting its values when the number of
// posts changes, and lays the boards out anew.
void TTeskRD1EForm::KelGrid2ComboSelected(TKelGrid& G, std::int32_t ACol, std::int32_t, std::int32_t Index) {
    // Column 0 is the post in both grids; the face and width lists need no action until the sign
    // is stored.
    if (ACol != 0 || !FSigns || FCur < 0)
        return;
    // The slot still holds the old reference here, which is what AddGblMst has to get.
    AddGblMst(kMstSign, GetItmNo(0), false);
    // Saves the edits before the layout changes. The boards are read by the old entry's layout,
    // since the slot hasn't moved yet.
    StoreDetails(FCur);
    const TRDSign* e = SignEntry(*FGBLMst, Index);
    if (!e)
        return;
    TSignInfoRec* s = FSigns->GetItem(FCur);
    // Carry the single post into the left side and back.
    const bool wasTwo = &G == KelGrid3;
    const int32_t items = static_cast<int32_t>(FOfkItems.size());
    s->Shicyu = SceneIndexOf(kMstSign, Index);
    SetItmNo(0, Index);
    // The left side keeps the single post's width and distance. The right side starts at the last
    // width item with distance 0: of 4 items that is index 3, and with no items it is 0.
    if (e->stype == 3 && !wasTwo) {
        s->fkIdx[1] = std::max(0, items - 1);
        s->Dist[1] = 0;
        s->men = 0;
    } else if (e->stype != 3) {
        // A single post starts from the master's angle, whatever angle the sign had before.
        s->Angle = e->ds;
        if (e->stype != 0)
            s->men = 0;
    }
    ShowPost(*e, *s, Index);
    // Board sides that exist in both layouts keep files and sizes; others take the master's.
    TSignInfoRec keep = *s;
    // A side keeps its size only if the new entry has it and a file is set. A side with a file and
    // a width of 2.0 stays at 2.0 even if the entry says 1.8; without a file it becomes 1.8.
    for (int i = 0; i < kSignBoardMax; ++i)
        for (int side = 0; side < 2; ++side)
            if (i >= e->nn || e->sflg[i][side] != 1 || keep.TexFileName[i][side].empty()) {
                keep.Width[i][side] = e->sww[i][side];
                keep.Height[i][side] = e->shh[i][side];
            }
    // Makes LayoutBoards take every board from the copy, where the sizes have just been settled.
    // The record itself gets them at the next StoreDetails.
    keep.nn = e->nn;
    LayoutBoards(*e, &keep);
    ShowPostNote();
}

std::string TTeskRD1EForm::BoardFile(std::int32_t Row, int Side) const {
    const int c = BoardCol(Side, bsFile);
    // Without a button the side doesn't exist for this post or the row holds no board, and the
    // result is empty. That also covers a title row being selected.
    if (Row < kFirstBoardRow || KelGrid4->GetCtrlType(c, Row) != ctButton)
        return {};
    return UnescapeCellText(KelGrid4->StoredText(c, Row));
}

// Sets the mark to 0 for each cell that names this file, not just the edited one, since several
// boards may use the same image.
void TTeskRD1EForm::MarkBoardFile(const std::string& Name) {
    for (int32_t r = kFirstBoardRow; r < KelGrid4->RowCount(); ++r)
        for (int side = 0; side < 2; ++side) {
            // Row 3, side 1 gives (3 - 2) * 2 + 1 = 3, the position LayoutBoards used.
            const std::size_t k = static_cast<std::size_t>((r - kFirstBoardRow) * 2 + side);
            if (k < FTexMode.size() && CompareFileNames(BoardFile(r, side), Name) == 0)
                FTexMode[k] = 0;
        }
    ShowImgNotes();
    KelGrid4->viewport()->update();
}

// Lets the user pick an image for the clicked file cell, then refreshes marks and preview. An
// empty result leaves the cell as it is.
void TTeskRD1EForm::KelGrid4GridButtonClick(std::int32_t ACol, std::int32_t ARow) {
    if (!IsFileCol(ACol) || ARow < kFirstBoardRow)
        return;
    const int side = SideOfCol(ACol);
    double w = 0, h = 0;
    const std::string file = ChooseTexture(BoardFile(ARow, side), side == 0, w, h);
    if (file.empty())
        return;
    KelGrid4->SetStoredText(ACol, ARow, EscapeCellText(file));
    // Width and height start at 0, so a size that ChooseTexture doesn't supply keeps the value
    // already in the cell.
    if (w > 0)
        KelGrid4->SetValue(BoardCol(side, bsWidth), ARow, w);
    if (h > 0)
        KelGrid4->SetValue(BoardCol(side, bsHeight), ARow, h);
    MarkBoardFile(file);
    ImgDataPreview(file);
}

// Delete on a file cell with a button removes the file and leaves the board's size. True is
// returned for that case alone; other keys and cells give false.
bool TTeskRD1EForm::KelGrid4KeyDown(int Key) {
    const int32_t c = KelGrid4->Col(), row = KelGrid4->Row();
    if (Key != Qt::Key_Delete || !IsFileCol(c) || row < kFirstBoardRow ||
        KelGrid4->GetCtrlType(c, row) != ctButton)
        return false;
    KelGrid4->SetStoredText(c, row, "");
    const std::size_t k = static_cast<std::size_t>((row - kFirstBoardRow) * 2 + SideOfCol(c));
    // Back to the mark for no file, so the notes stop counting the removed image.
    if (k < FTexMode.size())
        FTexMode[k] = -2;
    ShowImgNotes();
    KelGrid4->viewport()->update();
    ImgDataPreview({});
    return true;
}

void TTeskRD1EForm::ShowImgNotes() {
    ShowNotes(ImgNoteMarks(FTexMode), sImgNoteBlue, sImgNoteRed, 18);
}

// Turns a negative size or height into its positive value, so -2.5 becomes 2.5. The number and
// file columns, the title rows and cells without a value are passed over.
void TTeskRD1EForm::KelGrid4CheckCell(std::int32_t ACol, std::int32_t ARow) {
    if (IsFileCol(ACol) || ARow < kFirstBoardRow || ACol < bcHeight)
        return;
    if (!IsValueKind(CellKind(KelGrid4->GetCellType(ACol, ARow))))
        return;
    const double v = KelGrid4->GetValue(ACol, ARow);
    if (v < 1e-8)
        KelGrid4->SetValue(ACol, ARow, std::fabs(v));
}

// Runs a row command on the records and then rebuilds the grids from them, so no grid rows are
// moved by hand.
void TTeskRD1EForm::DoCommand(TMenuCommand ACommand) {
    if (!FSigns)
        return;
    // Deleting, inserting and sorting shift the records, so the panels must be stored while FCur
    // still points at their sign.
    StoreDetails(FCur);
    const int32_t cur = KelGrid1->Row() - 1;
    switch (ACommand) {
    case tmDeleteLine:
        if (FSigns->Count() > 0 && cur >= 0 && cur < FSigns->Count())
            FSigns->Delete(cur);
        break;
    case tmInsertLine:
        try {
            // The new sign goes in at the selected row. The clamp allows 0 to Count, so an empty
            // list accepts an insert at 0.
            FSigns->Insert(std::clamp(cur, 0, FSigns->Count()));
        } catch (...) {
        }
        break;
    case tmSort:
        FSigns->SORT_DATA();
        break;
    }
    // FCur may name a different sign now. If ShowList moves the selected row, KelGrid1RowChanged
    // would store the old panels into that sign; -1 makes the store do nothing.
    FCur = -1;
    ShowList();
}

} // namespace kel
