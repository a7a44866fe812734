// The guardrail and noise-barrier pages, and the embankment dialog that places guardrails where the fill is
// high.
#include "viewer/dialogs/ui/RouteGuardPage.h"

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
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace kel {

using namespace routepages;

// ======================================================================
// Guardrails and noise barriers

namespace {
// The columns of the guardrail and barrier grids (a barrier has no facing).
enum : int { gcChk, gcKind, gcWidth, gcDist, gcSSta, gcESta, gcPos, gcCount };
} // namespace

TTeskRD1BForm::TTeskRD1BForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata,
                             TRDMST* bmstdata, std::uint8_t ARoadMode, bool Barrier)
    : TTeskRDRowsPage(AOwner, ACommonProcs, amstdata, bmstdata, ARoadMode,
                      Barrier ? "遮音壁" : "ガードレール", Barrier ? 3400 : 3300, Barrier ? gcPos : gcCount,
                      gcSSta),
      FBarrier(Barrier) {
    setObjectName(Barrier ? "TTeskRD1CForm" : "TTeskRD1BForm");
    Grid->Name = Barrier ? "GridBarrier" : "GridGuard";
    edtNum->setObjectName(Barrier ? "edtBarrierNum" : "edtGuardNum");
    if (!Barrier) {
        btnAutoGuardRail = new QPushButton(Q("盛土区間に設置"), TopPanel);
        static_cast<QHBoxLayout*>(TopPanel->layout())->insertWidget(0, btnAutoGuardRail);
        QObject::connect(btnAutoGuardRail, &QPushButton::clicked, this, [this] { btnAutoGuardRailClick(); });
    }
    const char* titles[gcCount] = {"選", "種類", "設置幅員", "離れ", "開始", "終了", "配置"};
    const int widths[gcCount] = {20, 120, 80, 80, 100, 100, 64};
    for (int c = 0; c < Grid->ColCount(); ++c) {
        if (c > 0)
            Grid->SetCells(c, 0, titles[c]);
        Grid->SetColWidths(c, widths[c]);
    }
    ValueListOf(*Grid, 3) = {"内向き", "外向き"};
    _UpdateMstData();
    Grid->OnComboSelected = [this](int32_t c, int32_t r, int32_t i) { GridComboSelected(c, r, i); };
    Grid->OnDrawCell = [this](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
        if (r >= 1 && c == gcKind && Count() > 0)
            _DrawMstCell(*Grid, P, c, r, R, GetItmNo(r - 1), kList1, MstId());
    };
    DisableGrid();
}

std::int32_t TTeskRD1BForm::MstId() const {
    return FBarrier ? kMstBarrier : kMstGuard;
}

void TTeskRD1BForm::_UpdateMstData() {
    ValueListOf(*Grid, 1) = GetComboBoxItem(MstId());
}

void TTeskRD1BForm::SetRowCtrls(std::int32_t r) {
    Grid->SetCtrlType(gcChk, r, ctCheck);
    SetListCell(*Grid, gcKind, r, kList1);
    SetListCell(*Grid, gcWidth, r, kList2);
    Grid->SetCtrlType(gcDist, r, ctNone);
    Grid->SetCellType(gcDist, r, kLenCell);
    Grid->SetCtrlType(gcSSta, r, ctNone);
    Grid->SetCellType(gcSSta, r, kStaCell);
    Grid->SetCtrlType(gcESta, r, ctNone);
    Grid->SetCellType(gcESta, r, kStaCell);
    if (!FBarrier) {
        SetListCell(*Grid, gcPos, r, kList3);
    }
}

void TTeskRD1BForm::InitNewRow(std::int32_t r) {
    Grid->SetChecked(gcChk, r, true);
    Grid->SetItemIndex(gcKind, r, 0);
    Grid->SetItemIndex(gcWidth, r, 0);
    Grid->SetValue(gcDist, r, 0);
    const TValueList& v = Grid->ValueList().StationValues().GetStaValue(0);
    Grid->SetValue(gcSSta, r, v.Count() ? v[0] : FCurStaArea[0]);
    Grid->SetValue(gcESta, r, v.Count() ? v[v.Count() - 1] : FCurStaArea[1]);
    if (!FBarrier)
        Grid->SetItemIndex(gcPos, r, 0);
}

void TTeskRD1BForm::_DispAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) {
    if (btnAutoGuardRail)
        btnAutoGuardRail->setVisible(true);
    SetItmCount(0);
    TRDRouteData* r = KeepShownArea(nRsnIdx, nOfkIdx, nAreaIdx);
    if (!r)
        return;
    AreaStaRange(nRsnIdx, nOfkIdx, nAreaIdx, FCurStaArea);
    if (btnAutoGuardRail)
        btnAutoGuardRail->setEnabled(r->GetACOperation() != TACOperation::acoPlan3D);
    SetAreaStations(*Grid, nRsnIdx, FCurStaArea);
    ValueListOf(*Grid, 2) = GetFukuStrings(nRsnIdx, nOfkIdx, nAreaIdx);
    ShowRows();
    if (!FBarrier) {
        FAutoGuardInfo = TAutoGuardInfo{};
        FAutoGuardInfo.GuardInfo[1].FkIndex =
            std::max<int32_t>(0, static_cast<int32_t>(FOfkItems.size()) - 1);
    }
}

namespace {

// The two row records differ in the name of their kind field and in the
// guardrail's facing.
std::int32_t RowKind(const TGuardInfoRec& r) {
    return r.GStyle;
}
std::int32_t RowKind(const TBarrierInfoRec& r) {
    return r.BStyle;
}
void SetRowKind(TGuardInfoRec& r, std::int32_t v) {
    r.GStyle = v;
}
void SetRowKind(TBarrierInfoRec& r, std::int32_t v) {
    r.BStyle = v;
}

} // namespace

template <class Info> void TTeskRD1BForm::ShowRowsOf(Info* rows) {
    const int32_t items = static_cast<int32_t>(ValueListOf(*Grid, 2).size());
    const int32_t n = rows ? rows->Count() : 0;
    SetCount(n, false);
    if (n <= 0) {
        DisableGrid();
        _ShowMesPnl(MstId());
        return;
    }
    Grid->setEnabled(true);
    Grid->SetRowCount(n + 1);
    SetItmCount(n);
    for (int32_t i = 0; i < n; ++i) {
        auto* rec = rows->GetItem(i);
        const int32_t row = i + 1;
        SetRowCtrls(row);
        const int32_t ref = GblIndexOf(MstId(), RowKind(*rec));
        SetItmNo(i, ref);
        Grid->SetChecked(gcChk, row, !rec->bErase);
        Grid->SetItemIndex(gcKind, row, ref);
        Grid->SetItemIndex(gcWidth, row, ClampWidthItem(rec->FkIndex, items));
        Grid->SetValue(gcDist, row, rec->Dist);
        Grid->SetValue(gcSSta, row, rec->SSta);
        Grid->SetValue(gcESta, row, rec->ESta);
        if constexpr (std::is_same_v<Info, TGuardInfo>) {
            if (rec->GPos > 1)
                rec->GPos = 0;
            Grid->SetItemIndex(gcPos, row, rec->GPos);
        }
    }
    _ShowMesPnl(MstId());
    FitColumns();
}

template <class Info> void TTeskRD1BForm::StoreRowsOf(Info& rows) {
    rows.Clear();
    const int n = Count();
    for (int32_t row = 1; row <= n; ++row) {
        auto* rec = rows.GetItem(rows.Add());
        rec->bErase = !Grid->GetChecked(gcChk, row);
        const int32_t pos = Grid->GetItemIndex(gcKind, row);
        const int32_t ref = GetItmNo(row - 1);
        // A row still showing a scene-only entry keeps that entry.
        SetRowKind(*rec, pos >= 0 ? SceneIndexOf(MstId(), pos) : (ref < 0 ? std::abs(ref + 1) : 0));
        rec->FkIndex = std::max(0, Grid->GetItemIndex(gcWidth, row));
        rec->Dist = Grid->GetValue(gcDist, row);
        rec->SSta = Grid->GetValue(gcSSta, row);
        rec->ESta = Grid->GetValue(gcESta, row);
        if constexpr (std::is_same_v<Info, TGuardInfo>)
            rec->GPos = static_cast<uint8_t>(std::max(0, Grid->GetItemIndex(gcPos, row)));
    }
}

void TTeskRD1BForm::ShowRows() {
    TRDRouteData* r = GetRouteInfo(FRsnIdx);
    if (!r)
        return;
    if (FBarrier)
        ShowRowsOf(AreaRowsOf<TBarrierInfo>(r->BarrierData(), FOfkIdx, FAreaIdx));
    else
        ShowRowsOf(AreaRowsOf<TGuardInfo>(r->GuardData(), FOfkIdx, FAreaIdx));
}

void TTeskRD1BForm::_GetAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) {
    TRDRouteData* r = GetRouteInfo(nRsnIdx);
    if (!r)
        return;
    if (FBarrier) {
        if (auto* rows = AreaRowsOf<TBarrierInfo>(r->BarrierData(), nOfkIdx, nAreaIdx))
            StoreRowsOf(*rows);
    } else if (auto* rows = AreaRowsOf<TGuardInfo>(r->GuardData(), nOfkIdx, nAreaIdx)) {
        StoreRowsOf(*rows);
    }
}

void TTeskRD1BForm::GridComboSelected(std::int32_t ACol, std::int32_t ARow, std::int32_t Index) {
    if (ARow < 1)
        return;
    if (ACol == gcKind) {
        AddGblMst(MstId(), GetItmNo(ARow - 1), true);
        SetArySelectindex(*Grid, Index);
        _ShowMesPnl(MstId());
    }
    const TGridRect s = Grid->Selection();
    for (int32_t r = std::min(s.Top, s.Bottom); r <= std::max(s.Top, s.Bottom); ++r)
        if (r >= 1)
            Grid->SetItemIndex(ACol, r, Index);
    Grid->SetItemIndex(ACol, ARow, Index);
    if (ACol == gcKind)
        FitColumns();
}

void TTeskRD1BForm::ReSetItmNo(std::int32_t nOld, std::int32_t nNew, std::int32_t) {
    for (int32_t i = 0; i < ItmCount(); ++i)
        if (GetItmNo(i) == nOld) {
            SetItmNo(i, nNew);
            Grid->SetItemIndex(gcKind, i + 1, nNew);
        }
}

void TTeskRD1BForm::FitColumns() {
    std::vector<std::string> extra = ValueListOf(*Grid, 1);
    for (int32_t v : FItmNo)
        if (v < 0)
            extra.push_back(LocalEntryName(*FLCLMst, MstId(), v));
    Grid->AdjustColWidthEx(gcKind, 40, 300, &extra, true, true, true);
    std::vector<std::string> items = ValueListOf(*Grid, 2);
    Grid->AdjustColWidthEx(gcWidth, 40, 300, &items, true, true, true);
}

void TTeskRD1BForm::btnAutoGuardRailClick() {
    if (FBarrier)
        return;
    TRDRouteData* r = GetRouteInfo(FRsnIdx);
    if (!r)
        return;
    TGuardInfo* rows = AreaRowsOf<TGuardInfo>(r->GuardData(), FOfkIdx, FAreaIdx);
    if (!rows)
        return;
    const bool ok = RunAutoGuardDialog ? RunAutoGuardDialog(FAutoGuardInfo)
                                       : RunAutoGuardForm(window(), *Grid, FAutoGuardInfo);
    if (!ok)
        return;
    r->ConvNoriHei(); // the slope heights as the route's slope data stand now
    TStaRanges ranges[2];
    for (int lr = 0; lr < 2; ++lr)
        ranges[lr] = EmbankmentSource ? EmbankmentSource(lr, FCurStaArea[0], FCurStaArea[1])
                                      : EmbankmentRanges(*r, lr, FCurStaArea[0], FCurStaArea[1]);
    const int32_t kind[2] = {SceneIndexOf(kMstGuard, FAutoGuardInfo.GuardInfo[0].GStyle),
                             SceneIndexOf(kMstGuard, FAutoGuardInfo.GuardInfo[1].GStyle)};
    PlaceEmbankmentGuards(*rows, FAutoGuardInfo, ranges, kind);
    ShowRows();
}

// ---- embankment dialog

TTeskRD1B_00Form::TTeskRD1B_00Form(QWidget* Owner, TKelGrid& PageGrid, TAutoGuardInfo& Info)
    : QDialog(Owner), FInfo(Info) {
    setObjectName("TTeskRD1B_00Form");
    setWindowTitle(Q("ガードレールを盛土区間に設置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* lay = new QVBoxLayout(this);
    GridGuard = NewGrid(this, "GridGuard", 5, 3, 1, 1, {"", "種類", "設置幅員", "離れ", "配置"},
                        {24, 120, 80, 80, 64});
    GridGuard->SetCells(0, 1, "左");
    GridGuard->SetCells(0, 2, "右");
    for (int p = 1; p <= 3; ++p)
        ValueListOf(*GridGuard, p) = ValueListOf(PageGrid, p);
    GridGuard->EditStyle().Assign(PageGrid.EditStyle());
    for (int r = 1; r <= 2; ++r) {
        SetListCell(*GridGuard, 1, r, kList1);
        SetListCell(*GridGuard, 2, r, kList2);
        GridGuard->SetCellType(3, r, kLenCell);
        SetListCell(*GridGuard, 4, r, kList3);
    }
    lay->addWidget(GridGuard);
    auto* radios = new QHBoxLayout;
    auto* g1 = new QGroupBox(Q("設置"), this);
    auto* g1l = new QVBoxLayout(g1);
    const char* vt[3] = {"両側", "左側のみ", "右側のみ"};
    for (int i = 0; i < 3; ++i)
        g1l->addWidget(rgpValidFlg[i] = new QRadioButton(Q(vt[i]), g1));
    auto* g2 = new QGroupBox(Q("登録方法"), this);
    auto* g2l = new QVBoxLayout(g2);
    const char* ot[2] = {"追加", "上書き"};
    for (int i = 0; i < 2; ++i)
        g2l->addWidget(rgpOverwrite[i] = new QRadioButton(Q(ot[i]), g2));
    radios->addWidget(g1);
    radios->addWidget(g2);
    lay->addLayout(radios);
    GridLen = NewGrid(this, "GridLen", 3, 2, 1, 1, {"", "接続距離", "スキップ距離"});
    GridLen->SetCells(0, 1, "制限距離");
    GridLen->SetCellType(1, 1, kLenCell);
    GridLen->SetCellType(2, 1, kLenCell);
    lay->addWidget(GridLen);
    AddOkCancel(this, lay, btnOK, btnCancel, "設置(&S)", "ｷｬﾝｾﾙ(&C)", true);
    UseDesignSizeAsMinimum(this);
}

void TTeskRD1B_00Form::Disp() {
    const int32_t kinds = static_cast<int32_t>(ValueListOf(*GridGuard, 1).size());
    const int32_t items = static_cast<int32_t>(ValueListOf(*GridGuard, 2).size());
    for (int i = 0; i < 2; ++i) {
        TGuardInfoRec& g = FInfo.GuardInfo[i];
        if (g.GPos > 1)
            g.GPos = 0;
        GridGuard->SetItemIndex(1, i + 1, g.GStyle >= 0 && g.GStyle < kinds ? g.GStyle : 0);
        GridGuard->SetItemIndex(2, i + 1, ClampWidthItem(g.FkIndex, items));
        GridGuard->SetValue(3, i + 1, g.Dist);
        GridGuard->SetItemIndex(4, i + 1, g.GPos);
    }
    rgpOverwrite[FInfo.Overwrite ? 1 : 0]->setChecked(true);
    const int v =
        FInfo.ValidFlg[0] && !FInfo.ValidFlg[1] ? 1 : (!FInfo.ValidFlg[0] && FInfo.ValidFlg[1] ? 2 : 0);
    rgpValidFlg[v]->setChecked(true);
    GridLen->SetValue(1, 1, FInfo.ConnectLen);
    GridLen->SetValue(2, 1, FInfo.SkipLen);
}

void TTeskRD1B_00Form::GetData() {
    for (int i = 0; i < 2; ++i) {
        TGuardInfoRec& g = FInfo.GuardInfo[i];
        g.GStyle = std::max(0, GridGuard->GetItemIndex(1, i + 1));
        g.FkIndex = std::max(0, GridGuard->GetItemIndex(2, i + 1));
        g.Dist = GridGuard->GetValue(3, i + 1);
        g.GPos = static_cast<uint8_t>(std::max(0, GridGuard->GetItemIndex(4, i + 1)));
    }
    const int v = rgpValidFlg[1]->isChecked() ? 1 : (rgpValidFlg[2]->isChecked() ? 2 : 0);
    FInfo.ValidFlg[0] = v != 2;
    FInfo.ValidFlg[1] = v != 1;
    FInfo.Overwrite = rgpOverwrite[1]->isChecked();
    FInfo.ConnectLen = GridLen->GetValue(1, 1);
    FInfo.SkipLen = GridLen->GetValue(2, 1);
}

bool RunAutoGuardForm(QWidget* Owner, TKelGrid& PageGrid, TAutoGuardInfo& Info) {
    TTeskRD1B_00Form f(Owner, PageGrid, Info);
    f.Disp();
    if (f.exec() == QDialog::Accepted) {
        f.GetData();
        return true;
    }
    Info = TAutoGuardInfo{};
    return false;
}

} // namespace kel
