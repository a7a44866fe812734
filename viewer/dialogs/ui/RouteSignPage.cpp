// The sign page: the signs of a route with their posts and boards.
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

bool BoardHeightEditable(int Type, int St, int i) {
    if (Type == 0)
        return true;
    if (Type == 1 || Type == 2)
        return St == 0 || i == 0;
    return i == 0;
}

const TRDSign* SignEntry(TRDMST& M, int32_t i) {
    auto& l = M.SignList();
    return i >= 0 && i < l.Count() ? l.GetItem(i) : nullptr;
}

} // namespace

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
        ImgDataPreview(BoardFile(KelGrid4->Row(), KelGrid4->Col() > 4 ? 1 : 0));
    });
    QObject::connect(TexExBtn, &QPushButton::clicked, this, [this] {
        const int32_t row = KelGrid4->Row();
        if (KelGrid4->Col() <= 1 || row < 2)
            return;
        const int side = KelGrid4->Col() > 4 ? 1 : 0;
        const std::string name = ImgDataExport(BoardFile(row, side), side == 0);
        if (name.empty())
            return;
        KelGrid4->SetStoredText(4 + side * 3, row, EscapeCellText(name));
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
    KelGrid1->SetColCount(2);
    KelGrid1->SetRowCount(2);
    KelGrid1->SetFixedRows(1);
    KelGrid1->SetFixedCols(0);
    SetStyleAndSel(*KelGrid1);
    KelGrid1->SetCells(1, 0, "測点");
    KelGrid1->SetCtrlType(0, 0, ctCheck);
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
    for (TKelGrid* g : {KelGrid2, KelGrid3}) {
        g->SetOptions(g->Options() | goEditing);
        ValueListOf(*g, 1) = {"表面", "裏面"};
    }
    KelGrid4->SetOptions(KelGrid4->Options() | goEditing | goRangeSelect);
    KelGrid4->SetColCount(8);
    KelGrid4->SetFixedRows(2);
    KelGrid4->SetFixedCols(1);
    KelGrid4->SetRowCount(3);
    const char* t4[8] = {"NO", "路面から\\nの高さ", "標識", "", "", "補助標識", "", ""};
    for (int c = 0; c < 8; ++c)
        KelGrid4->SetStoredText(c, 0, t4[c]);
    const char* t4b[3] = {"幅", "高さ", "画像ファイル名"};
    for (int c = 0; c < 3; ++c) {
        KelGrid4->SetCells(2 + c, 1, t4b[c]);
        KelGrid4->SetCells(5 + c, 1, t4b[c]);
    }
    KelGrid4->OnCheckCellEvent = [this](int32_t c, int32_t r) { KelGrid4CheckCell(c, r); };
    KelGrid4->OnGridClipboardEvent = [this](TMGClipboardAction a, const TGridRect& R) {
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
            if (c == 0 && r >= g->FixedRows() && ItmCount() > 0)
                _DrawMstCell(*g, P, c, r, R, GetItmNo(0), kList3, kMstSign);
        };
    QObject::connect(edtSignNum, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
        if (!FInCount)
            SetCount(v);
    });
    SetupPostGrid(0);
    _UpdateMstData();
}

TTeskRD1EForm::~TTeskRD1EForm() = default;

void TTeskRD1EForm::_UpdateMstData() {
    for (TKelGrid* g : {KelGrid2, KelGrid3})
        ValueListOf(*g, 3) = GetComboBoxItem(kMstSign);
}

const TRDSign* TTeskRD1EForm::PostEntry() const {
    if (ItmCount() == 0)
        return nullptr;
    const int32_t ref = GetItmNo(0);
    return ref >= 0 ? SignEntry(*FGBLMst, ref) : SignEntry(*FLCLMst, std::abs(ref + 1));
}

void TTeskRD1EForm::SetupPostGrid(int Type) {
    const bool two = Type == 3;
    KelGrid2->setVisible(!two);
    KelGrid3->setVisible(two);
    if (two) {
        KelGrid3->SetColCount(6);
        KelGrid3->SetFixedRows(2);
        KelGrid3->SetFixedCols(0);
        KelGrid3->SetRowCount(3);
        const char* t0[6] = {"支柱データ", "左側", "", "右側", "", "配置面"};
        const char* t1[6] = {"", "設置幅員", "離れ", "設置幅員", "離れ", ""};
        for (int c = 0; c < 6; ++c) {
            KelGrid3->SetCells(c, 0, t0[c]);
            KelGrid3->SetCells(c, 1, FRoadMode || (c != 1 && c != 3) ? t1[c] : "設置ライン");
        }
        const int32_t ct[6] = {kList3, kList2, ctNone, kList2, ctNone, kList1};
        for (int c = 0; c < 6; ++c) {
            KelGrid3->SetCtrlType(c, 2, ct[c]);
            KelGrid3->SetCellType(c, 2, ct[c] == ctNone ? kLenCell : ckInput);
        }
    } else {
        const int cols = Type == 0 ? 4 : 5;
        KelGrid2->SetColCount(cols);
        KelGrid2->SetFixedRows(1);
        KelGrid2->SetFixedCols(0);
        KelGrid2->SetRowCount(2);
        KelGrid2->SetCells(0, 0, "支柱データ");
        KelGrid2->SetCells(1, 0, FRoadMode ? "設置幅員" : "設置ライン");
        KelGrid2->SetCells(2, 0, "離れ");
        SetListCell(*KelGrid2, 0, 1, kList3);
        SetListCell(*KelGrid2, 1, 1, kList2);
        KelGrid2->SetCellType(2, 1, kLenCell);
        if (Type == 0) {
            KelGrid2->SetCells(3, 0, "配置シフト角");
            KelGrid2->SetCtrlType(3, 1, ctNone);
            KelGrid2->SetCellType(3, 1, ckInput | ckDeg);
        } else {
            KelGrid2->SetCells(3, 0, "配置面");
            SetListCell(*KelGrid2, 3, 1, kList1);
            KelGrid2->SetColWidths(3, 60);
            KelGrid2->SetCells(4, 0, "配置シフト角");
            KelGrid2->SetCellType(4, 1, ckInput | ckDeg);
            KelGrid2->SetColWidths(4, 120);
        }
    }
}

void TTeskRD1EForm::_DispAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) {
    FRsnIdx = nRsnIdx;
    FOfkIdx = nOfkIdx;
    FAreaIdx = nAreaIdx;
    FSigns = nullptr;
    TRDRouteData* r = GetRouteInfo(nRsnIdx);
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
        KelGrid1->SetCtrlType(0, 1, ctNone);
        KelGrid1->SetCellType(1, 1, ckString);
        KelGrid1->SetCells(1, 1, "");
        KelGrid4->SetRowCount(3);
        for (int c = 1; c < 8; ++c) {
            KelGrid4->SetCells(c, 2, "");
            KelGrid4->SetCellType(c, 2, ckSpecial);
        }
        for (TKelGrid* g : {KelGrid1, KelGrid2, KelGrid3, KelGrid4})
            g->setEnabled(false);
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
        KelGrid1->SetCtrlType(0, i + 1, ctCheck);
        KelGrid1->SetCellType(1, i + 1, kStaCell);
        KelGrid1->SetChecked(0, i + 1, s->chk);
        KelGrid1->SetValue(1, i + 1, s->Sta);
    }
    FCur = std::clamp(KelGrid1->Row() - 1, 0, n - 1);
    ShowDetails(FCur);
}

void TTeskRD1EForm::ShowPost(const TRDSign& e, const TSignInfoRec& s, std::int32_t Ref) {
    const int32_t items = static_cast<int32_t>(FOfkItems.size());
    SetupPostGrid(e.stype);
    if (e.stype == 3) {
        KelGrid3->SetItemIndex(0, 2, Ref);
        KelGrid3->SetItemIndex(1, 2, ClampWidthItem(s.fkIdx[0], items));
        KelGrid3->SetValue(2, 2, s.Dist[0]);
        KelGrid3->SetItemIndex(3, 2, ClampWidthItem(s.fkIdx[1], items));
        KelGrid3->SetValue(4, 2, s.Dist[1]);
        KelGrid3->SetItemIndex(5, 2, s.men);
        return;
    }
    KelGrid2->SetItemIndex(0, 1, Ref);
    KelGrid2->SetItemIndex(1, 1, ClampWidthItem(s.fkIdx[0], items));
    KelGrid2->SetValue(2, 1, s.Dist[0]);
    if (e.stype == 0) {
        KelGrid2->SetValue(3, 1, s.Angle);
    } else {
        KelGrid2->SetItemIndex(3, 1, s.men);
        KelGrid2->SetValue(4, 1, s.Angle);
    }
}

void TTeskRD1EForm::ShowDetails(std::int32_t n) {
    if (!FSigns || n < 0 || n >= FSigns->Count())
        return;
    const TSignInfoRec* s = FSigns->GetItem(n);
    SetItmCount(1);
    SetItmNo(0, GblIndexOf(kMstSign, s->Shicyu));
    const TRDSign* e = PostEntry();
    if (!e)
        return;
    ShowPost(*e, *s, GetItmNo(0));
    LayoutBoards(*e, s);
    ShowPostNote();
}

void TTeskRD1EForm::LayoutBoards(const TRDSign& e, const TSignInfoRec* Rec) {
    const int nn = std::clamp(e.nn, 0, kSignBoardMax);
    KelGrid4->SetRowCount(std::max(3, nn + 2));
    FTexMode.assign(static_cast<std::size_t>(std::max(1, nn) * 2), -2);
    TRDIMGList* img = RDIMG();
    for (int i = 0; i < nn; ++i) {
        const int row = i + 2;
        KelGrid4->SetCells(0, row, std::to_string(i + 1));
        if (BoardHeightEditable(e.stype, e.st, i)) {
            KelGrid4->SetCellType(1, row, kLenCell);
            KelGrid4->SetValue(1, row, Rec && i < Rec->nn ? Rec->HOffset[i] : e.skh[i]);
        } else {
            KelGrid4->SetCells(1, row, "");
            KelGrid4->SetCellType(1, row, ckSpecial);
        }
        for (int side = 0; side < 2; ++side) {
            const int c0 = 2 + side * 3;
            if (e.sflg[i][side] == 1) {
                const bool hasFile = Rec && i < Rec->nn && !Rec->TexFileName[i][side].empty();
                KelGrid4->SetCellType(c0, row, kLenCell);
                KelGrid4->SetCellType(c0 + 1, row, kLenCell);
                KelGrid4->SetCellType(c0 + 2, row, ckString);
                KelGrid4->SetCtrlType(c0 + 2, row, ctButton);
                KelGrid4->SetValue(c0, row,
                                   hasFile || (Rec && i < Rec->nn) ? Rec->Width[i][side] : e.sww[i][side]);
                KelGrid4->SetValue(c0 + 1, row,
                                   hasFile || (Rec && i < Rec->nn) ? Rec->Height[i][side] : e.shh[i][side]);
                const std::string name = hasFile ? FromAnsi(Rec->TexFileName[i][side]) : std::string();
                KelGrid4->SetStoredText(c0 + 2, row, EscapeCellText(name));
                FTexMode[static_cast<std::size_t>(i * 2 + side)] =
                    img && !name.empty() ? img->TexModeOf(name) : -2;
            } else {
                for (int c = c0; c < c0 + 3; ++c) {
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
    if (ItmCount() == 0 || ref >= 0) {
        MesLabelMst->setVisible(false);
        return;
    }
    const int mark = MstRefMark(*FGBLMst, *FLCLMst, kMstSign, ref);
    MesLabelMst->setText(Q(mark == 2 ? sMstNoteRed : sMstNoteBlue));
    MesLabelMst->setStyleSheet(mark == 2 ? "color: red" : "color: blue");
    MesLabelMst->setVisible(true);
}

void TTeskRD1EForm::StoreDetails(std::int32_t n) {
    if (!FSigns || n < 0 || n >= FSigns->Count() || edtSignNum->value() <= 0)
        return;
    TSignInfoRec* s = FSigns->GetItem(n);
    s->chk = KelGrid1->GetChecked(0, n + 1);
    s->Sta = KelGrid1->GetValue(1, n + 1);
    const int32_t ref = ItmCount() ? GetItmNo(0) : 0;
    if (KelGrid3->isVisible() ||
        (!KelGrid2->isVisible() && KelGrid3->ColCount() == 6 && PostEntry() && PostEntry()->stype == 3)) {
        if (ref >= 0)
            s->Shicyu = SceneIndexOf(kMstSign, std::max(0, KelGrid3->GetItemIndex(0, 2)));
        s->fkIdx[0] = std::max(0, KelGrid3->GetItemIndex(1, 2));
        s->Dist[0] = KelGrid3->GetValue(2, 2);
        s->fkIdx[1] = std::max(0, KelGrid3->GetItemIndex(3, 2));
        s->Dist[1] = KelGrid3->GetValue(4, 2);
        s->men = std::max(0, KelGrid3->GetItemIndex(5, 2));
    } else {
        if (ref >= 0)
            s->Shicyu = SceneIndexOf(kMstSign, std::max(0, KelGrid2->GetItemIndex(0, 1)));
        s->fkIdx[0] = std::max(0, KelGrid2->GetItemIndex(1, 1));
        s->Dist[0] = KelGrid2->GetValue(2, 1);
        const TRDSign* le = SignEntry(*FLCLMst, s->Shicyu);
        if (le && le->stype != 0) {
            s->men = std::max(0, KelGrid2->GetItemIndex(3, 1));
            s->Angle = KelGrid2->GetValue(4, 1);
        } else {
            s->Angle = KelGrid2->GetValue(3, 1);
        }
    }
    const TRDSign* e = PostEntry();
    if (!e)
        return;
    const int nn = std::clamp(e->nn, 0, kSignBoardMax);
    s->nn = nn;
    SetItmNo(0, GblIndexOf(kMstSign, s->Shicyu));
    for (int i = 0; i < nn; ++i) {
        const int row = i + 2;
        s->HOffset[i] = KelGrid4->GetValue(1, BoardHeightEditable(e->stype, e->st, i) ? row : 2);
        for (int side = 0; side < 2; ++side) {
            if (e->sflg[i][side] != 1)
                continue;
            const int c0 = 2 + side * 3;
            s->Width[i][side] = KelGrid4->GetValue(c0, row);
            s->Height[i][side] = KelGrid4->GetValue(c0 + 1, row);
            s->TexFileName[i][side] =
                ToAnsi(KeptTexName(UnescapeCellText(KelGrid4->StoredText(c0 + 2, row)), RDIMG()));
        }
    }
}

void TTeskRD1EForm::_GetAreaData(std::int32_t, std::int32_t, std::int32_t) {
    if (!FSigns || edtSignNum->value() <= 0)
        return;
    for (int32_t i = 0; i < FSigns->Count() && i + 1 < KelGrid1->RowCount(); ++i) {
        FSigns->GetItem(i)->chk = KelGrid1->GetChecked(0, i + 1);
        FSigns->GetItem(i)->Sta = KelGrid1->GetValue(1, i + 1);
    }
    StoreDetails(FCur);
}

void TTeskRD1EForm::SetCount(int n) {
    if (!FSigns)
        return;
    const int old = FSigns->Count();
    if (n <= 0) {
        FSigns->Clear();
        ShowList();
        return;
    }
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
    StoreDetails(FCur);
    FCur = KelGrid1->Row() - 1;
    ShowDetails(FCur);
}

void TTeskRD1EForm::KelGrid2ComboSelected(TKelGrid& G, std::int32_t ACol, std::int32_t, std::int32_t Index) {
    if (ACol != 0 || !FSigns || FCur < 0)
        return;
    AddGblMst(kMstSign, GetItmNo(0), false);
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
    if (e->stype == 3 && !wasTwo) {
        s->fkIdx[1] = std::max(0, items - 1);
        s->Dist[1] = 0;
        s->men = 0;
    } else if (e->stype != 3) {
        s->Angle = e->ds;
        if (e->stype != 0)
            s->men = 0;
    }
    ShowPost(*e, *s, Index);
    // Board sides that exist in both layouts keep files and sizes; others take the master's.
    TSignInfoRec keep = *s;
    for (int i = 0; i < kSignBoardMax; ++i)
        for (int side = 0; side < 2; ++side)
            if (i >= e->nn || e->sflg[i][side] != 1 || keep.TexFileName[i][side].empty()) {
                keep.Width[i][side] = e->sww[i][side];
                keep.Height[i][side] = e->shh[i][side];
            }
    keep.nn = e->nn;
    LayoutBoards(*e, &keep);
    ShowPostNote();
}

std::string TTeskRD1EForm::BoardFile(std::int32_t Row, int Side) const {
    const int c = 4 + Side * 3;
    if (Row < 2 || KelGrid4->GetCtrlType(c, Row) != ctButton)
        return {};
    return UnescapeCellText(KelGrid4->StoredText(c, Row));
}

void TTeskRD1EForm::MarkBoardFile(const std::string& Name) {
    for (int32_t r = 2; r < KelGrid4->RowCount(); ++r)
        for (int side = 0; side < 2; ++side) {
            const std::size_t k = static_cast<std::size_t>((r - 2) * 2 + side);
            if (k < FTexMode.size() && CompareFileNames(BoardFile(r, side), Name) == 0)
                FTexMode[k] = 0;
        }
    ShowImgNotes();
    KelGrid4->viewport()->update();
}

void TTeskRD1EForm::KelGrid4GridButtonClick(std::int32_t ACol, std::int32_t ARow) {
    if ((ACol != 4 && ACol != 7) || ARow < 2)
        return;
    double w = 0, h = 0;
    const std::string file = ChooseTexture(BoardFile(ARow, ACol == 7 ? 1 : 0), ACol == 4, w, h);
    if (file.empty())
        return;
    KelGrid4->SetStoredText(ACol, ARow, EscapeCellText(file));
    if (w > 0)
        KelGrid4->SetValue(ACol - 2, ARow, w);
    if (h > 0)
        KelGrid4->SetValue(ACol - 1, ARow, h);
    MarkBoardFile(file);
    ImgDataPreview(file);
}

bool TTeskRD1EForm::KelGrid4KeyDown(int Key) {
    const int32_t c = KelGrid4->Col(), row = KelGrid4->Row();
    if (Key != Qt::Key_Delete || (c != 4 && c != 7) || row < 2 || KelGrid4->GetCtrlType(c, row) != ctButton)
        return false;
    KelGrid4->SetStoredText(c, row, "");
    const std::size_t k = static_cast<std::size_t>((row - 2) * 2 + (c == 7 ? 1 : 0));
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

void TTeskRD1EForm::KelGrid4CheckCell(std::int32_t ACol, std::int32_t ARow) {
    if (ACol == 4 || ACol == 7 || ARow < 2 || ACol < 1)
        return;
    if (!IsValueKind(CellKind(KelGrid4->GetCellType(ACol, ARow))))
        return;
    const double v = KelGrid4->GetValue(ACol, ARow);
    if (v < 1e-8)
        KelGrid4->SetValue(ACol, ARow, std::fabs(v));
}

void TTeskRD1EForm::DoCommand(TMenuCommand ACommand) {
    if (!FSigns)
        return;
    StoreDetails(FCur);
    const int32_t cur = KelGrid1->Row() - 1;
    switch (ACommand) {
    case tmDeleteLine:
        if (FSigns->Count() > 0 && cur >= 0 && cur < FSigns->Count())
            FSigns->Delete(cur);
        break;
    case tmInsertLine:
        try {
            FSigns->Insert(std::clamp(cur, 0, FSigns->Count()));
        } catch (...) {
        }
        break;
    case tmSort:
        FSigns->SORT_DATA();
        break;
    }
    FCur = -1;
    ShowList();
}

} // namespace kel
