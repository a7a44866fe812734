/*
 * Holds the stored settings of the plan drawing, the section drawing and the IP figure tables, and
 * turns IP data into placed tables. Each settings record starts from a built-in layer table and
 * default values, writes its members in a set order, and on loading adapts layer rows and optional
 * fields that a record lacks to the current layout. The plan record also passes its fields to a
 * grid and back through one shared row table, so both directions agree on row numbers. For IP
 * figures, labels come from a text file with blanks filled in, become cell tables, and are then
 * drawn one after another on a canvas.
 */
#include "viewer/railmodel/ZimSettings.h"

#include "alignment/Sorvan.h"
#include "engine/controls/GdCellGrid.h"
#include "engine/controls/GridModel.h"
#include "engine/roaddata/OrvIpList.h"

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <type_traits>
#include <utility>
#include <variant>

namespace kel {

namespace {

// Guards reads whose length comes from the stream. A negative n is rejected along with one larger
// than what is left, so callers can pass a raw signed count and allocate or loop afterwards
// without a second check.
void Need(TStream& S, int64_t n, const char* what) {
    if (n < 0 || n > BytesLeft(S))
        throw EReadError(std::string(what) + " が残りのバイト数を超えています");
}

// Checks before seeking, so a truncated record raises EReadError here and the position is not
// moved past the data.
void Skip(TStream& S, int64_t n, const char* what) {
    Need(S, n, what);
    S.Seek(n, soCurrent);
}

// The count is cast to size_t for the buffer, so n must not be negative. Callers pass the reserve
// constants.
void Zeros(TStream& S, int64_t n) {
    const std::vector<uint8_t> z(static_cast<size_t>(n), 0);
    S.WriteBuffer(z.data(), n);
}

template <class T> T Rd(TStream& S) {
    T v{};
    ReadValue(S, v);
    return v;
}

// A bool is stored as one byte and any nonzero byte reads as true. Going through uint8_t keeps a
// byte such as 2 from being placed directly in a bool, which the language does not allow.
bool RdBool(TStream& S) {
    return Rd<uint8_t>(S) != 0;
}

void WrBool(TStream& S, bool b) {
    WriteValue(S, static_cast<uint8_t>(b ? 1 : 0));
}

// One row of a built-in layer table in source form. The strings are converted by ToAnsi in
// MakeTable, and the row's place in the list is its layer index, which the load code refers to by
// number.
struct TLayerDef {
    const char* Label;
    TCOlFLGS Mode;
    bool Checked;
    int32_t Color;
    const char* Line;
    int32_t LineType;
    const char* Moji;
    int32_t Size;
    bool LineVis, MojiVis;
};

TCSXFSetLAYERS MakeTable(const std::vector<TLayerDef>& defs) {
    TCSXFSetLAYERS t;
    for (const TLayerDef& d : defs) {
        TSxfSetLAYER e;
        // Clears the entry first, so members that the definition doesn't list don't carry
        // indeterminate values into the table.
        e.TBLClear();
        e.name = ToAnsi(d.Label);
        e.mode = d.Mode;
        e.Checked = d.Checked;
        e.Color = d.Color;
        e.LineName = ToAnsi(d.Line);
        e.LineType = d.LineType;
        e.MojiName = ToAnsi(d.Moji);
        e.MojiSize = d.Size;
        e.LineLayerVisible = d.LineVis;
        e.MojiLayerVisible = d.MojiVis;
        t.Add(e);
    }
    return t;
}

// Replaces the whole table. The target is cleared before the source is read, so the two must be
// different objects or the rows would be lost.
void CopyTable(TCSXFSetLAYERS& to, const TCSXFSetLAYERS& from) {
    to.Clear();
    for (int32_t i = 0; i < from.Count(); ++i)
        to.Add(from.GetLAYER(i));
}

} // namespace

// ---------------------------------------------------------------- plan

const TCSXFSetLAYERS& TZimHeimenItem::DefaultLayers() {
    // Built on the first call and shared afterwards. Row order is part of the stored format:
    // LoadFromStream treats row 4 and row 7 specially, so a new row belongs at the end.
    static const TCSXFSetLAYERS t = MakeTable({
        {"軌道中心", 31, true, 2, "RW_IPLINE", 0, "", 0, false, false},
        {"主要点", 31, false, 2, "RW_IPLINE", 0, "", 0, false, false},
        {"チャイン", 191, true, 2, "RW_IPLINE", 0, "RW_IPLINE", 250, false, false},
        {"矢羽", 31, true, 7, "CIRCLE", 0, "", 0, false, false},
        {"要素表示", 163, true, 2, "KIROTEI", 0, "KIROTEI", 250, false, false},
        {"IP位置", 191, true, 2, "KIROTEI", 0, "KIROTEI", 250, false, false},
        {"曲線引出線", 191, true, 7, "KIROTEI", 0, "KIROTEI", 250, false, false},
        {"線形名称", 163, true, 2, "", 0, "KIROTEI", 200, false, false},
        {"円心位置", 31, false, 7, "ENSHIN", 0, "", 0, false, false},
        {"勾配変化点", 191, true, 7, "KIROTEI", 0, "KIROTEI", 300, false, false},
        {"ブレーキ", 191, true, 7, "KIROTEI", 0, "KIROTEI", 300, false, false},
        {"任意測点", 191, false, 2, "KIROTEI", 0, "KIROTEI", 250, false, false},
        {"平行線", 31, false, 4, "HEIKOU", 0, "", 0, false, false},
        {"モデル:建築限界(基礎)", 7, true, 3, "KENBASE", 0, "", 0, false, false},
        {"モデル:建築限界(上部)", 7, true, 3, "KENTOP", 0, "", 0, false, false},
        {"法面(切土)", 31, true, 30, "NORIMEN", 0, "", 0, false, false},
        {"法面(盛土)", 542, true, 3, "NORIMEN", 0, "", 0, false, false},
        {"モデル:トロリ線範囲", 7, false, 4, "KENTROLLEY", 0, "", 0, false, false},
    });
    return t;
}

// Writes the entries from AStart on and makes the table end right after them: AStart 0 with 18
// entries gives a count of 18. The count is set first so that each index exists when its row is
// assigned. A negative start throws before the table is touched.
void TZimHeimenItem::SetLayers(TCSXFSetLAYERS& ALayers, int32_t AStart,
                               const std::vector<TSxfSetLAYER>& AEntries) {
    if (AStart < 0)
        throw EKelError("レイヤ設定の開始位置が不正です (" + std::to_string(AStart) + ")");
    ALayers.SetCount(AStart + static_cast<int32_t>(AEntries.size()));
    for (std::size_t i = 0; i < AEntries.size(); ++i)
        ALayers.SetLAYER(AStart + static_cast<int32_t>(i), AEntries[i]);
}

TZimHeimenItem::TZimHeimenItem() {
    TZimHeimenItem::Init();
}

void TZimHeimenItem::InitKeta() {
    KetaSta = 6;
    KetaPnt = 8;
    KetaDeg = 3;
    KetaLen = 6;
    KetaPara = 6;
    KetaSlp = 1;
}

// ArwLen is the side next to the angle ArwDeg (in radians), so the slanted side is ArwLen /
// cos(ArwDeg). With 3.0 and 0.5236 (30 degrees) that is 3.0 / 0.8660 = 3.464. Both inputs must be
// set before the call.
void TZimHeimenItem::InitArrowHypotLen() {
    ArwHypotLen = ArwLen * (1.0 / std::cos(ArwDeg));
}

void TZimHeimenItem::SetInitFlag(int ABit, bool AValue) {
    // Shifting a 32-bit value by a negative amount or by 32 and more is undefined, so such bit
    // numbers are ignored. Bit 2, for example, works on the mask 4.
    if (ABit < 0 || ABit >= 32)
        return;
    if (AValue)
        InitFlgs |= 1u << ABit;
    else
        InitFlgs &= ~(1u << ABit);
}

void TZimHeimenItem::Init() {
    SyuR = 0.5;
    StaDist = 2.5;
    ChuLen = 2.0;
    ChuR1 = 1.0;
    ChuR2 = 1.5;
    ChuShapeType = 0;
    ChuR3 = 0.5;
    ArwHLen = 4.0;
    ArwLen = 3.0;
    ArwDeg = 0.5235987755982988;
    ArwMgn = 1.0;
    ArwMode = ArwMode2 = 0;
    // Derived from ArwLen and ArwDeg, so it has to come after both assignments above.
    InitArrowHypotLen();
    ParamArcOnly = true;
    ParamDist = 1.0;
    ParamOmitZero = true;
    ParamDispM = false;
    IpLen = 20.0;
    IpMode = 0;
    IpR = 1.0;
    IpDegMode = 0;
    IPDist = 1.0;
    IPDirect = 0;
    IpExtLen = 0;
    VisibleSubIP = false;
    HatDirect = 0;
    HatLen = 65.0;
    SlpDirect = 1;
    SlpHLen = 40.0;
    SlpSLen = 15.0;
    BrkDirect = 1;
    BrkLen = 65.0;
    BrkW = 7.0;
    BrkH = 7.0;
    InitKeta();
    // Marks the four optional field groups that LoadFromStream tests (bits 0 to 3) as present, so
    // a record saved from here is read back with its own values. Higher bits keep what they had.
    InitFlgs |= 0xFu;
    PlotKeba = true;
    Layers.Clear();
    // The rows are collected first and handed over in one go, so SetLayers sizes the table exactly
    // to the defaults.
    const TCSXFSetLAYERS& defs = DefaultLayers();
    std::vector<TSxfSetLAYER> entries;
    for (int32_t i = 0; i < defs.Count(); ++i)
        entries.push_back(defs.GetLAYER(i));
    SetLayers(Layers, 0, entries);
}

// Multiplies the lengths in place, so calls add up: 2 and then 3 scales by 6. ArwDeg is left out
// because it is an angle, and ArwHypotLen is scaled along with ArwLen, which keeps their ratio
// without computing it again.
void TZimHeimenItem::SetFact(double f) {
    for (double* v :
         {&SyuR,      &StaDist, &ChuLen, &ChuR1,  &ChuR2,  &ChuR3,   &ArwHLen, &ArwLen, &ArwMgn, &ArwHypotLen,
          &ParamDist, &IpLen,   &IpR,    &IPDist, &HatLen, &SlpHLen, &SlpSLen, &BrkLen, &BrkW,   &BrkH})
        *v *= f;
}

namespace {
// Zero bytes written after the last field and skipped on load. A field added at the end has to
// take its bytes from this reserve, or whatever follows the record in the stream would shift.
constexpr int kHeimenReserve = 957;
}

// The order and width of these writes are the stored format and LoadFromStream repeats them one
// for one. Fields can't be moved or change type without making existing records unreadable.
void TZimHeimenItem::SaveToStream(TStream& S) const {
    TPlotInfoBase::SaveToStream(S);
    Layers.SaveToStream(S);
    for (double v : {SyuR, ChuLen, ChuR1, ChuR2, ArwHLen, ArwLen, ArwDeg, ArwMgn})
        WriteValue(S, v);
    WriteValue(S, ArwMode);
    WriteValue(S, IpLen);
    WriteValue(S, IpMode);
    WriteValue(S, IpR);
    WriteValue(S, IpDegMode);
    WriteValue(S, HatDirect);
    WriteValue(S, HatLen);
    WriteValue(S, SlpDirect);
    WriteValue(S, SlpHLen);
    WriteValue(S, SlpSLen);
    WriteValue(S, BrkDirect);
    WriteValue(S, BrkLen);
    WriteValue(S, BrkW);
    WriteValue(S, BrkH);
    // The stored order differs from InitKeta: KetaPnt comes last here, and the loader uses the
    // same order.
    for (int8_t k : {KetaSta, KetaDeg, KetaLen, KetaPara, KetaSlp, KetaPnt})
        WriteValue(S, k);
    WriteValue(S, InitFlgs);
    WrBool(S, PlotKeba);
    WrBool(S, ParamArcOnly);
    WriteValue(S, ParamDist);
    WriteValue(S, IPDist);
    WriteValue(S, IPDirect);
    WriteValue(S, StaDist);
    WriteValue(S, ChuShapeType);
    WriteValue(S, ChuR3);
    WriteValue(S, ArwMode2);
    WriteValue(S, ArwHypotLen);
    WrBool(S, ParamOmitZero);
    WrBool(S, ParamDispM);
    WriteValue(S, IpExtLen);
    WrBool(S, VisibleSubIP);
    Zeros(S, kHeimenReserve);
}

// Reads the base part, the layers and then the fields in the order SaveToStream wrote them.
// Members are overwritten as the read goes on, so after an exception the object holds a mix of new
// and old values.
void TZimHeimenItem::LoadFromStream(TStream& S) {
    TPlotInfoBase::LoadFromStream(S);
    Layers.LoadFromStream(S);
    const TCSXFSetLAYERS& def = DefaultLayers();
    // Layer rows are brought up to the current defaults before AdjustLayersToDefaults sees the
    // table. Row 7 only gets the default name, and its other settings stay as stored.
    if (Layers.ValidIndex(7) && Layers.GetLname(7) != def.GetLname(7))
        Layers.SetLname(7, def.GetLname(7));
    // Mode 31 in row 4 marks a table in which that row had no text settings. It takes its line
    // layer name as text layer name, mode 163 and text size 250, the mode and size of the default
    // row. A row with another mode keeps the user's values.
    if (Layers.ValidIndex(4) && Layers.GetMode(4) == 31) {
        Layers.SetMojiName(4, Layers.GetLineName(4));
        Layers.SetMode(4, 163);
        Layers.SetMojiSize(4, 250);
    }
    AdjustLayersToDefaults(Layers, def, def.Count() - 1);
    // One length check for the whole fixed part, reserve included, so a short record is rejected
    // before the first of these fields is overwritten.
    Need(S, 1181, "平面図設定");
    for (double* v : {&SyuR, &ChuLen, &ChuR1, &ChuR2, &ArwHLen, &ArwLen, &ArwDeg, &ArwMgn})
        ReadValue(S, *v);
    ReadValue(S, ArwMode);
    ReadValue(S, IpLen);
    ReadValue(S, IpMode);
    ReadValue(S, IpR);
    ReadValue(S, IpDegMode);
    ReadValue(S, HatDirect);
    ReadValue(S, HatLen);
    ReadValue(S, SlpDirect);
    ReadValue(S, SlpHLen);
    ReadValue(S, SlpSLen);
    ReadValue(S, BrkDirect);
    ReadValue(S, BrkLen);
    ReadValue(S, BrkW);
    ReadValue(S, BrkH);
    for (int8_t* k : {&KetaSta, &KetaDeg, &KetaLen, &KetaPara, &KetaSlp, &KetaPnt})
        ReadValue(S, *k);
    ReadValue(S, InitFlgs);
    // Each flag bit tells whether the record really carried a group of fields. The bytes are read
    // in either case to keep the position right; if the bit is clear they are replaced by defaults
    // and the bit is set, so the next save stores the values as valid. Bit 0 covers KetaPnt.
    if (!TestInitFlag(0)) {
        KetaPnt = 8;
        SetInitFlag(0, true);
    }
    PlotKeba = RdBool(S);
    if (!TestInitFlag(1)) {
        PlotKeba = true;
        SetInitFlag(1, true);
    }
    ParamArcOnly = RdBool(S);
    ReadValue(S, ParamDist);
    ReadValue(S, IPDist);
    ReadValue(S, IPDirect);
    // Bit 2 covers the four fields just read. The test has to come after the reads, which would
    // otherwise overwrite the defaults.
    if (!TestInitFlag(2)) {
        SetInitFlag(2, true);
        ParamArcOnly = true;
        ParamDist = 1.0;
        IPDist = 1.0;
        IPDirect = 0;
    }
    ReadValue(S, StaDist);
    ReadValue(S, ChuShapeType);
    ReadValue(S, ChuR3);
    ReadValue(S, ArwMode2);
    ReadValue(S, ArwHypotLen);
    ParamOmitZero = RdBool(S);
    ParamDispM = RdBool(S);
    ReadValue(S, IpExtLen);
    VisibleSubIP = RdBool(S);
    // Bit 3 covers the fields from StaDist to VisibleSubIP. StaDist becomes 1.0 here, while a new
    // record gets 2.5 from Init.
    if (!TestInitFlag(3)) {
        SetInitFlag(3, true);
        StaDist = 1.0;
        ChuShapeType = 0;
        ChuR3 = 0.5;
        ArwMode2 = 0;
        // Computed from the ArwLen and ArwDeg already loaded from this record, so the arrow keeps
        // its stored shape.
        InitArrowHypotLen();
        ParamOmitZero = true;
        ParamDispM = false;
        IpExtLen = 0;
        VisibleSubIP = false;
    }
    Skip(S, kHeimenReserve, "平面図設定の予備領域");
}

// ---------------------------------------------------------------- plan settings grid

namespace {

// The grid's handlers are parked while a record fills or reads the grid and
// put back on every path.
class TParkedGridEvents {
public:
    // std::exchange takes each handler out and leaves the grid's slot empty, so changes made by
    // code don't call back into the form. The grid is held by reference and must outlive this
    // object.
    explicit TParkedGridEvents(TKelGridModel& G)
        : FGrid(G), FColRow(std::exchange(G.OnColRowChanged, nullptr)),
          FCtrlMouse(std::exchange(G.OnCtrlMouseDown, nullptr)),
          FButton(std::exchange(G.OnGridButtonClick, nullptr)),
          FDropDown(std::exchange(G.OnComboDropDown, nullptr)),
          FSelected(std::exchange(G.OnComboSelected, nullptr)),
          FCloseUp(std::exchange(G.OnComboCloseUp, nullptr)),
          FClipboard(std::exchange(G.OnGridClipboardEvent, nullptr)),
          FCheck(std::exchange(G.OnCheckCellEvent, nullptr)), FSelect(std::exchange(G.OnSelectCell, nullptr)),
          FClick(std::exchange(G.OnClick, nullptr)) {}
    // Runs on normal exit and on an exception alike. A handler assigned to the grid while the
    // events are parked is replaced by the old one here.
    ~TParkedGridEvents() {
        FGrid.OnColRowChanged = std::move(FColRow);
        FGrid.OnCtrlMouseDown = std::move(FCtrlMouse);
        FGrid.OnGridButtonClick = std::move(FButton);
        FGrid.OnComboDropDown = std::move(FDropDown);
        FGrid.OnComboSelected = std::move(FSelected);
        FGrid.OnComboCloseUp = std::move(FCloseUp);
        FGrid.OnGridClipboardEvent = std::move(FClipboard);
        FGrid.OnCheckCellEvent = std::move(FCheck);
        FGrid.OnSelectCell = std::move(FSelect);
        FGrid.OnClick = std::move(FClick);
    }
    // With a copy, two destructors would write to the same slots, and the first would bring the
    // handlers back while the other still counts on them being parked.
    TParkedGridEvents(const TParkedGridEvents&) = delete;
    TParkedGridEvents& operator=(const TParkedGridEvents&) = delete;

private:
    TKelGridModel& FGrid;
    decltype(TKelGridModel::OnColRowChanged) FColRow;
    decltype(TKelGridModel::OnCtrlMouseDown) FCtrlMouse;
    decltype(TKelGridModel::OnGridButtonClick) FButton;
    decltype(TKelGridModel::OnComboDropDown) FDropDown;
    decltype(TKelGridModel::OnComboSelected) FSelected;
    decltype(TKelGridModel::OnComboCloseUp) FCloseUp;
    decltype(TKelGridModel::OnGridClipboardEvent) FClipboard;
    decltype(TKelGridModel::OnCheckCellEvent) FCheck;
    decltype(TKelGridModel::OnSelectCell) FSelect;
    decltype(TKelGridModel::OnClick) FClick;
};

constexpr uint16_t kGridLength = ckInput | ckLength;   // 0x8100
// GetGrid recognises the one-byte digit fields by comparing with this exact word, so a row with it
// is read as an integer and not as a double.
constexpr uint16_t kGridInteger = ckInput | ckInteger; // 0x8500
constexpr uint16_t kGridAngle = ckInput | ckDeg;       // 0x8700

// One settings row: its group, the cell's type word, its control type (0
// for a number cell, ctOther1 + n for a choice from other value list n),
// the row's parameter and the field it shows.
struct THeimenGridRow {
    TGridGroup_Heimen Grp;
    uint16_t Word;
    int32_t Ctrl;
    int32_t Param;
    std::variant<double*, int32_t*, uint8_t*, int8_t*> Field;
};

// Order sets the grid: entry 0 is row 1 and entry 28 is row 29, for DispGrid and GetGrid alike.
// The pointers refer to members of h, so the table must not outlive it. A row with Ctrl 0 and a
// word other than kGridInteger must point to a double, because GetGrid fetches it with
// std::get<double*>. The array size must match the rows, since a surplus entry would hold a null
// pointer.
std::array<THeimenGridRow, 29> HeimenGridRows(TZimHeimenItem& h) {
    using G = TGridGroup_Heimen;
    const int32_t list0 = ctOther1, list1 = ctOther1 + 1, list2 = ctOther1 + 2, list3 = ctOther1 + 3;
    return {{
        {G::eElementPoint, kGridLength, 0, 0, &h.SyuR},
        {G::eChain, kGridLength, 0, 0, &h.ChuLen},
        {G::eChain, kGridLength, 0, 0, &h.ChuR1},
        {G::eChain, kGridLength, 0, 0, &h.ChuR2},
        {G::eArrow, kGridLength, 0, 0, &h.ArwHLen},
        {G::eArrow, kGridLength, 0, 0, &h.ArwLen},
        {G::eArrow, kGridAngle, 0, 0, &h.ArwDeg},
        {G::eArrow, kGridLength, 0, 0, &h.ArwMgn},
        {G::eIP, kGridLength, 0, 0, &h.IpLen},
        {G::eIP, 0, list0, 0, &h.IpMode},
        {G::eIP, kGridLength, 0, 0, &h.IpR},
        {G::eIP, 0, list2, 0, &h.IpDegMode},
        {G::eIP, kGridLength, 0, 1, &h.IPDist},
        {G::eIP, 0, list3, 2, &h.IPDirect},
        {G::eCurveLeader, 0, list1, 0, &h.HatDirect},
        {G::eCurveLeader, kGridLength, 0, 0, &h.HatLen},
        {G::eSlopeLeader, 0, list1, 1, &h.SlpDirect},
        {G::eSlopeLeader, kGridLength, 0, 1, &h.SlpHLen},
        {G::eSlopeLeader, kGridLength, 0, 0, &h.SlpSLen},
        {G::eBrakeLeader, 0, list1, 1, &h.BrkDirect},
        {G::eBrakeLeader, kGridLength, 0, 1, &h.BrkLen},
        {G::eBrakeLeader, kGridLength, 0, 0, &h.BrkW},
        {G::eBrakeLeader, kGridLength, 0, 0, &h.BrkH},
        {G::eDigits, kGridInteger, 0, 6, &h.KetaSta},
        {G::eDigits, kGridInteger, 0, 8, &h.KetaPnt},
        {G::eDigits, kGridInteger, 0, 4, &h.KetaDeg},
        {G::eDigits, kGridInteger, 0, 6, &h.KetaLen},
        {G::eDigits, kGridInteger, 0, 6, &h.KetaPara},
        {G::eDigits, kGridInteger, 0, 6, &h.KetaSlp},
    }};
}

// Brings every field type to double, which holds int32_t and the byte types exactly, so casting
// back to an index loses nothing.
double FieldValue(const THeimenGridRow& r) {
    return std::visit([](auto* f) { return static_cast<double>(*f); }, r.Field);
}

} // namespace

// Returns a copy, so the result stays valid when a later push_back moves the vector's storage.
THeimenGridCode TZimHeimenItem::AddGridCode(TGridGroup_Heimen AGrp, int32_t AParam) {
    FGridCode.push_back({AGrp, AParam});
    return FGridCode.back();
}

// Grid rows count from 1, so row 1 gives entry 0. The list is filled by DispGrid; before that, and
// for rows outside it, the result is null. The pointer is good only until the list is changed or
// filled again.
const THeimenGridCode* TZimHeimenItem::GridCodeOfRow(int32_t ARow) const {
    if (ARow < 1 || ARow > static_cast<int32_t>(FGridCode.size()))
        return nullptr;
    return &FGridCode[static_cast<std::size_t>(ARow - 1)];
}

// Shows the record in column ACol from row 1 down and rebuilds the row codes to match, dropping
// those of an earlier call so that they don't pile up.
void TZimHeimenItem::DispGrid(TKelGridModel& AGrid, int32_t ACol) {
    TParkedGridEvents parked(AGrid);
    FGridCode.clear();
    TGridOtherValues& lists = AGrid.ValueList().OtherValues();
    // The position of a text in its list is the number stored in the field, so the order must
    // stay: SlpDirect 1 selects the second text of list 1. New choices can only go at the end.
    lists.SetOtherValue(0, {"なし", "あり"});
    lists.SetOtherValue(1, {"内側", "外側", "左側", "右側"});
    lists.SetOtherValue(
        2, {"<表示しない>", "ddd-mm-ss.sss", "ddd.mmss", "DEG表示", "dd度mm分ss.sss秒", "ddﾟmm'ss.sss\""});
    lists.SetOtherValue(3, {"用紙方向", "線形方向"});
    int32_t row = 1;
    for (const THeimenGridRow& r : HeimenGridRows(*this)) {
        AGrid.SetCellType(ACol, row, r.Word);
        AGrid.SetCtrlType(ACol, row, r.Ctrl);
        if (r.Ctrl != 0)
            AGrid.SetItemIndex(ACol, row, static_cast<int32_t>(FieldValue(r)));
        else
            AGrid.SetValue(ACol, row, FieldValue(r));
        AddGridCode(r.Grp, r.Param);
        ++row;
    }
}

// Reads column ACol back into the record and expects the rows as DispGrid laid them out. A choice
// cell without a selection leaves its field alone.
void TZimHeimenItem::GetGrid(TKelGridModel& AGrid, int32_t ACol) {
    TParkedGridEvents parked(AGrid);
    int32_t row = 1;
    for (const THeimenGridRow& r : HeimenGridRows(*this)) {
        // Advances the row before any continue below, so a skipped cell doesn't shift the rows
        // after it.
        const int32_t at = row++;
        if (r.Ctrl != 0) {
            if (!AGrid.HasDropDown(ACol, at))
                continue;
            const int32_t idx = AGrid.GetItemIndex(ACol, at);
            if (idx < 0)
                continue;
            // The visitor casts the index to the width of whichever field the row points to, so
            // one line serves both int32_t and byte fields.
            std::visit([idx](auto* f) { *f = static_cast<std::remove_pointer_t<decltype(f)>>(idx); },
                       r.Field);
            continue;
        }
        if (r.Word == kGridInteger) {
            const int32_t v = AGrid.GetIntValue(ACol, at);
            // Only the low eight bits reach the one-byte field: 6 stays 6, while 300 would become
            // 44.
            std::visit([v](auto* f) { *f = static_cast<std::remove_pointer_t<decltype(f)>>(v & 0xFF); },
                       r.Field);
            continue;
        }
        // The value the field shows, read back as the grid reads its cells.
        const double shown =
            AGrid.ParseText(r.Word, ffDisplay, AGrid.FormatValue(r.Word, ACol, ffDisplay, FieldValue(r)));
        // The display text may be rounded, so the cell is compared with the field's own value
        // after the same rounding. If they are equal the user changed nothing and the field keeps
        // its full precision, as with an angle of 0.5235987755982988 shown in seconds. Otherwise
        // the cell's value is taken.
        const double v = AGrid.GetValue(ACol, at);
        if (v != shown)
            *std::get<double*>(r.Field) = v;
    }
}

// ---------------------------------------------------------------- section

void TZimDimParam::AdjustDimDef(const TZimDimDef& d) {
    Desc = d.Desc;
    if (d.EnableDimH != Enabled_DimH) {
        FDimH = d.EnableDimH ? d.DimH : 0;
        Enabled_DimH = d.EnableDimH;
    }
}

void TZimDimParam::SaveToStream(TStream& S) const {
    WriteUString(S, Desc);
    WrBool(S, IsPlot);
    WrBool(S, Enabled_DimH);
    WriteValue(S, FDimH);
}

void TZimDimParam::LoadFromStream(TStream& S) {
    Desc = ReadUString(S);
    IsPlot = RdBool(S);
    Enabled_DimH = RdBool(S);
    ReadValue(S, FDimH);
}

// Entries are matched to stored ones by position, not by text, so the order must be kept and new
// ones added at the end.
const std::vector<TZimDimDef>& TZimDimParamList::Defaults() {
    static const std::vector<TZimDimDef> d = {
        {"建築限界幅", true, false, 0},     {"建築限界高さ", true, true, 30.0},
        {"施工基面幅", true, true, 10.0},   {"法面勾配", true, false, 0},
        {"法面勾配長", true, true, 7.0},    {"法面 直高/底幅", false, false, 0},
        {"法面小段幅", true, true, 20.0},   {"線間距離", true, true, 20.0},
        {"トロリ線範囲幅", true, false, 0}, {"トロリ線範囲高さ", true, true, 15.0},
    };
    return d;
}

TZimDimParam& TZimDimParamList::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        throw ERangeError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
    return *FItems[static_cast<size_t>(Idx)];
}

// The items are held by unique_ptr, so the returned reference stays valid when the list grows;
// removing the item ends it.
TZimDimParam& TZimDimParamList::Add() {
    FItems.push_back(std::make_unique<TZimDimParam>());
    return *FItems.back();
}

void TZimDimParamList::InitData() {
    Clear();
    for (const TZimDimDef& d : Defaults()) {
        TZimDimParam& p = Add();
        p.Desc = d.Desc;
        p.IsPlot = d.IsPlot;
        p.Enabled_DimH = d.EnableDimH;
        p.SetDimH(d.DimH);
    }
}

// Makes the list exactly as long as the defaults and then aligns each item with the definition at
// its position. With ten definitions, a loaded list of eight gains two items and one of twelve
// loses its last two.
void TZimDimParamList::AdjustDimDef() {
    const auto& defs = Defaults();
    while (Count() < static_cast<int>(defs.size()))
        Add();
    FItems.resize(defs.size());
    for (size_t i = 0; i < defs.size(); ++i)
        FItems[i]->AdjustDimDef(defs[i]);
}

void TZimDimParamList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<int32_t>(Count()));
    for (const auto& p : FItems)
        WriteBlock(S, [&p](TStream& b) { p->SaveToStream(b); });
}

void TZimDimParamList::LoadFromStream(TStream& S) {
    Clear();
    const int32_t n = Rd<int32_t>(S);
    // Each item takes at least its four-byte size, so ten items need 40 bytes or more. This stops
    // a wrong or negative count before the loop, and the 64-bit product can't overflow.
    Need(S, int64_t(n) * 4, "寸法パラメータの数");
    for (int32_t i = 0; i < n; ++i) {
        TZimDimParam& p = Add();
        Need(S, 4, "寸法パラメータ");
        // Looks ahead at the block's size, checks it against the bytes after the prefix, then
        // steps back because ReadBlock reads the prefix itself. A size beyond the stream is thus
        // reported before the block is read.
        const int64_t at = S.Position();
        const uint32_t size = Rd<uint32_t>(S);
        Need(S, size, "寸法パラメータのブロック");
        S.SetPosition(at);
        ReadBlock(S, [&p](TStream& b) { p.LoadFromStream(b); });
    }
}

const TCSXFSetLAYERS& TZimDanmenItem::DefaultLayers() {
    // The load code addresses these rows by number: 4 and 5 for RL, 13 and 14 for the slopes, 17
    // and 18 for FL. Inserting a row before them would break AdjustSxfLayers.
    static const TCSXFSetLAYERS t = MakeTable({
        {"用紙枠", 31, true, 2, "YOUSHI", 0, "", 0, true, false},
        {"建築限界", 31, true, 3, "GENKAI", 0, "", 0, true, false},
        {"施工基面", 31, true, 3, "KIMEN", 0, "", 0, true, false},
        {"軌道中心", 31, true, 2, "CENTER", 7, "", 0, true, false},
        {"RL", 31, true, 2, "KIMENDAKA", 7, "", 0, true, false},
        {"RL値", 674, true, 7, "", 0, "KIMENDAKA", 350, false, true},
        {"キロ程", 163, true, 7, "", 0, "KIRO", 350, false, true},
        {"寸法線", 191, true, 7, "DIM", 0, "DIM", 350, true, true},
        {"現況施設", 31, true, 1, "SHISETSU", 0, "", 0, true, false},
        {"CP", 31, true, 1, "CP", 0, "", 0, true, false},
        {"CP名称", 674, true, 7, "", 0, "CPNAME", 350, false, true},
        {"現況線", 31, true, 7, "GENKYO", 0, "", 0, true, false},
        {"土層線", 31, true, 7, "GENKYO", 0, "", 0, true, false},
        {"法面(切土)", 31, true, 7, "NORIMEN", 0, "", 0, true, false},
        {"法面(盛土)", 542, true, 7, "NORIMEN", 0, "", 0, true, false},
        {"橋梁", 31, true, 1, "TNL", 0, "", 0, true, false},
        {"トンネル", 31, true, 1, "BRD", 0, "", 0, true, false},
        {"FL", 31, true, 2, "KIMENDAKA", 7, "", 0, true, false},
        {"FL値", 674, true, 7, "", 0, "KIMENDAKA", 350, false, true},
        {"トロリ線範囲", 31, false, 4, "TROLLEY", 0, "", 0, true, false},
    });
    return t;
}

TZimDanmenItem::TZimDanmenItem() {
    TZimDanmenItem::Init();
}

// Sets layers, paper, number fields and dimension items to their defaults. The second built-in
// paper is chosen; with fewer than two in the list FPaper isn't assigned.
void TZimDanmenItem::Init() {
    Clear();
    CopyTable(Layers, DefaultLayers());
    static const std::vector<TTeskRPP_DATA> papers = BuiltInPapers();
    if (papers.size() > 1)
        FPaper = papers[1];
    // CP_R, DL_PIT and DL_BLANK are left as they are (0 in a new record).
    const int32_t defs[13] = {3, 3, 1, 1, 10, 50, 0, 1, 2500, 15, 10, 10, 30};
    std::copy(std::begin(defs), std::end(defs), FF.begin());
    DimParam.InitData();
}

std::string TZimDanmenItem::PaperName() const {
    // The text may fill the whole array without a closing zero, so the search is limited to its
    // size.
    const size_t n = strnlen(FPaper.Comment, sizeof FPaper.Comment);
    return FromAnsi(std::string_view(FPaper.Comment, n));
}

namespace {
constexpr int kDanmenReserve = 1024;

// Compares labels byte by byte, with only a to z folded to capitals, independent of the locale.
// "rl/fl" matches "RL/FL", but a label of another length never matches.
bool SameLabel(const AnsiString& a, const char* b) {
    const std::string s(a.view());
    const std::string t(b);
    if (s.size() != t.size())
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        char x = s[i], y = t[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

void TZimDanmenItem::SaveToStream(TStream& S) const {
    TPlotInfoBase::SaveToStream(S);
    Layers.SaveToStream(S);
    // The paper record is written as raw memory, so its size and member layout are part of the
    // stored format. After it come 16 integers (64 bytes), the reserve and a sized block with the
    // dimension items.
    S.WriteBuffer(&FPaper, sizeof FPaper);
    const int32_t* f = Fields();
    for (int i = 0; i < 16; ++i)
        WriteValue(S, f[i]);
    Zeros(S, kDanmenReserve);
    WriteBlock(S, [this](TStream& b) { DimParam.SaveToStream(b); });
}

void TZimDanmenItem::LoadFromStream(TStream& S) {
    TPlotInfoBase::LoadFromStream(S);
    Layers.LoadFromStream(S);
    Need(S, int64_t(sizeof FPaper) + 64 + kDanmenReserve, "断面図設定");
    S.ReadBuffer(&FPaper, sizeof FPaper);
    int32_t* f = Fields();
    for (int i = 0; i < 16; ++i)
        ReadValue(S, f[i]);
    Skip(S, kDanmenReserve, "断面図設定の予備領域");
    // A record may end after the reserve, and then the dimension items get their defaults. This
    // test relies on the stream holding nothing after this record in that case, as any further
    // bytes are taken for the dimension block.
    if (IsStreamEnd(S)) {
        DimParam.InitData();
    } else {
        Need(S, 4, "寸法パラメータ");
        const int64_t at = S.Position();
        const uint32_t size = Rd<uint32_t>(S);
        Need(S, size, "寸法パラメータのブロック");
        S.SetPosition(at);
        ReadBlock(S, [this](TStream& b) { DimParam.LoadFromStream(b); });
    }
    // Both adjustments need the complete loaded data, so they come last: the first moves layer
    // rows to their present places, the second matches the dimension items to their definitions.
    AdjustSxfLayers();
    DimParam.AdjustDimDef();
}

// Recognises two other row layouts by label. In one, row 4 is a combined "RL/FL"; in the other,
// rows 13 and 14 hold FL where the slope layers now stand. The first is tested first and excludes
// the second. A table with neither label goes straight to the final alignment with the defaults.
void TZimDanmenItem::AdjustSxfLayers() {
    const bool formA = Layers.ValidIndex(4) && SameLabel(Layers.GetLname(4), "RL/FL");
    const bool formB = !formA && Layers.Count() >= 14 && SameLabel(Layers.GetLname(13), "FL");
    const TCSXFSetLAYERS& def = DefaultLayers();
    if (formB) {
        // Both rows are copied out before anything is written, since 13 and 14 are overwritten
        // with the slope defaults below. The user's FL settings move to 17 and 18.
        const TSxfSetLAYER e13 = Layers.GetLAYER(13);
        const TSxfSetLAYER e14 = Layers.GetLAYER(14);
        Layers.SetLAYER(17, e13);
        Layers.SetLAYER(18, e14);
        Layers.SetLAYER(13, def.GetLAYER(13));
        Layers.SetLAYER(14, def.GetLAYER(14));
    } else if (formA) {
        // The combined row served both lines, so FL and its value text start with the same
        // settings as RL in rows 4 and 5, which stay in place.
        Layers.SetLAYER(17, Layers.GetLAYER(4));
        Layers.SetLAYER(18, Layers.GetLAYER(5));
    }
    AdjustLayersToDefaults(Layers, def, def.Count() - 1);
}

// ---------------------------------------------------------------- IP figures

namespace {
void WriteDoubles(TStream& S, const std::vector<double>& v) {
    WriteValue(S, static_cast<int32_t>(v.size()));
    for (double d : v)
        WriteValue(S, d);
}
void ReadDoubles(TStream& S, std::vector<double>& v) {
    const int32_t n = Rd<int32_t>(S);
    // Zero and negative counts both mean an empty list. A positive count is checked at eight bytes
    // per value before resize, so a wrong number can't cause a huge allocation.
    if (n <= 0) {
        v.clear();
        return;
    }
    Need(S, int64_t(n) * 8, "セル寸法の数");
    v.resize(static_cast<size_t>(n));
    for (double& d : v)
        ReadValue(S, d);
}
} // namespace

void TZimFigInfo::SaveToStream(TStream& S) const {
    WriteValue(S, Flags);
    WriteDoubles(S, CellWidth);
    WriteDoubles(S, CellHeight);
}

void TZimFigInfo::LoadFromStream(TStream& S) {
    ReadValue(S, Flags);
    ReadDoubles(S, CellWidth);
    ReadDoubles(S, CellHeight);
}

const TCSXFSetLAYERS& TZimIpFigItem::DefaultLayers() {
    static const TCSXFSetLAYERS t =
        MakeTable({{"諸元表", 150, false, 7, "IP_FIG", 0, "", 350, false, false}});
    return t;
}

TZimIpFigItem::TZimIpFigItem() {
    CopyTable(Layers, DefaultLayers());
    CellSize.Init({23.0, 36.0}, {4.5});
}

void TZimIpFigItem::SaveToStream(TStream& S) const {
    TPlotInfoBase::SaveToStream(S);
    // The fields go to memory first because their total length has to be written ahead of them.
    TIoMemoryStream m;
    WriteValue(m, Flags);
    Layers.SaveToStream(m);
    CellSize.SaveToStream(m);
    WrBool(m, DispM);
    WriteValue(S, static_cast<uint32_t>(m.Size()));
    m.SaveToStream(S);
}

void TZimIpFigItem::LoadFromStream(TStream& S) {
    TPlotInfoBase::LoadFromStream(S);
    const uint32_t size = Rd<uint32_t>(S);
    // The size is checked before the buffer is allocated. Reading the whole block at once leaves S
    // right behind it, however much of the block the reads below use.
    Need(S, size, "IP諸元表設定のブロック");
    TMemoryStream m;
    m.SetSize(size);
    if (size > 0)
        S.ReadBuffer(m.Memory(), size);
    m.SetPosition(0);
    ReadValue(m, Flags);
    Layers.LoadFromStream(m);
    CellSize.LoadFromStream(m);
    // The last field is optional: a block that ends before it means false.
    DispM = IsStreamEnd(m) ? false : RdBool(m);
}

// Falls back to the constructor's sizes (23.0, 36.0 and 4.5) for each one that the loaded record
// doesn't have.
void TZimIpFigItem::CellSizes(double& w0, double& w1, double& h) const {
    w0 = CellSize.ColCount() > 0 ? CellSize.CellWidth[0] : 23.0;
    w1 = CellSize.ColCount() > 1 ? CellSize.CellWidth[1] : 36.0;
    h = CellSize.RowCount() > 0 ? CellSize.CellHeight[0] : 4.5;
}

// Draws the tables in a row, starting at x, y. Column widths and row heights in Tables are
// overwritten with this record's sizes times mmFact, whatever they held before.
void TZimIpFigItem::PlotTables(IPlotIpFigCanvas& Canvas, const TCSXFSetLAYERS& APlotLayers, int SxfNo,
                               std::vector<TIpFigTable>& Tables, double x, double y, double Angle,
                               double mmFact) const {
    double w0 = 0, w1 = 0, h = 0;
    CellSizes(w0, w1, h);
    w0 *= mmFact;
    w1 *= mmFact;
    h *= mmFact;
    const double gap = 5.0 * mmFact, s = std::sin(Angle), c = std::cos(Angle);
    Canvas.SXFSetDrawParam(APlotLayers, SxfNo);
    // Text sizes are stored in hundredths: 350 gives 3.5, which is also the value used when there
    // is no layer row. mmFact then scales it like the cells.
    const double textH = (Layers.Count() > 0 ? Layers.GetMojiSize(0) / 100.0 : 3.5) * mmFact;
    for (TIpFigTable& t : Tables) {
        if (t.ColCount < 1 || t.RowCount < 1)
            continue;
        t.ColWidth.assign(static_cast<size_t>(t.ColCount), 0);
        // Columns alternate between the two widths, starting with w0, so a four-column table gets
        // w0, w1, w0, w1.
        for (int i = 0; i < t.ColCount; ++i)
            t.ColWidth[static_cast<size_t>(i)] = i % 2 == 0 ? w0 : w1;
        t.RowHeight.assign(static_cast<size_t>(t.RowCount), h);
        double ww = 0, hh = 0;
        Canvas.PlotIpFig(t, x, y, Angle, textH, DispM, ww, hh);
        // The next table is offset at right angles to Angle by the width the canvas reported plus
        // the gap. At angle 0 and mmFact 1, a table of 23 + 36 = 59 moves y by 64 and leaves x
        // unchanged. Empty tables are skipped above and take no space.
        const double d = ww + gap;
        x -= d * s;
        y += d * c;
    }
}

// Records the call in place of drawing and reports the sums of the column widths and row heights,
// so PlotTables gets a real width for placing the next table.
void TRecordingIpFigCanvas::PlotIpFig(const TIpFigTable& ATable, double x, double y, double Angle,
                                      double TextH, bool DispM, double& ww, double& hh) {
    Calls.push_back({FSxfNo, x, y, Angle, TextH, DispM, ATable});
    ww = hh = 0;
    for (double w : ATable.ColWidth)
        ww += w;
    for (double r : ATable.RowHeight)
        hh += r;
}

// ---------------------------------------------------------------- IP labels

void LoadIpLabelList(const std::string& AraFileName, std::vector<std::string>& List) {
    List.clear();
    std::filesystem::path p(AraFileName);
    p.replace_extension(".AIP");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec))
        return;
    std::ifstream f(p, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::string text;
    // The byte order mark selects the encoding: UTF-8, UTF-16 little endian, or the ANSI code page
    // if there is none. The mark is cut off so that it doesn't end up in the first label.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text = bytes.substr(3);
    } else if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
               static_cast<uint8_t>(bytes[1]) == 0xFE) {
        // Division by two drops an odd last byte. The bytes are copied as they are, which relies
        // on a little-endian machine.
        std::u16string u((bytes.size() - 2) / 2, u'\0');
        std::memcpy(u.data(), bytes.data() + 2, u.size() * 2);
        text = Utf16ToUtf8(u);
    } else {
        text = FromAnsi(std::string_view(bytes));
    }
    size_t pos = 0;
    // Accepts CR, LF and CR LF as line ends. Blank lines are kept because a label's position is
    // its IP, but a line end at the very end adds no entry: "A", CR LF, CR LF, "B", CR LF gives
    // "A", "" and "B".
    while (pos < text.size()) {
        size_t e = text.find_first_of("\r\n", pos);
        if (e == std::string::npos)
            e = text.size();
        List.push_back(text.substr(pos, e - pos));
        if (e < text.size() && text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n')
            ++e;
        pos = e + 1;
    }
}

namespace {
// An empty text counts as blank, as do control characters, spaces and the three-byte full-width
// space in any mix. Near the end of the text compare sees fewer than three bytes and doesn't
// match, so the step of 3 can't run past it.
bool BlankLine(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        if (static_cast<uint8_t>(s[i]) <= 0x20) {
            ++i;
        } else if (s.compare(i, 3, "\xE3\x80\x80") == 0) { // U+3000
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}
} // namespace

// Fills only blank entries, so labels from the file win. With StartNo 1 and four blank entries,
// Mode 0 gives BP, IP.1, IP.2, EP and other modes give BP, 1, 2, EP; Mode 2 leaves the list as it
// is. A single entry becomes BP, because the first position is tested before the last.
void DefaultIpLabels(int Mode, int StartNo, std::vector<std::string>& List) {
    if (Mode == 2)
        return;
    const size_t n = List.size();
    for (size_t i = 0; i < n; ++i) {
        std::string label;
        if (i == 0)
            label = "BP";
        else if (i + 1 == n)
            label = "EP";
        else
            label = (Mode == 0 ? "IP." : "") + std::to_string(StartNo + static_cast<int>(i) - 1);
        if (BlankLine(List[i]))
            List[i] = label;
    }
}

// Converts the alignment into IP rows held by the caller's vector. False means no usable data, and
// Rows is then empty.
bool GetIpLineList(const TTeskSYU* Syu, std::vector<TTeskIPL2_DATA>& Rows) {
    Rows.clear();
    if (!Syu || !Syu->data || Syu->nn <= 0)
        return false;
    // The library call writes straight into this vector, which has ten rows more than the
    // alignment has elements. It must not be resized until the call has returned, because ipl.DATA
    // points into it.
    Rows.assign(static_cast<size_t>(Syu->nn) + 10, TTeskIPL2_DATA{});
    TTeskIPL2 ipl{};
    ipl.DATA = Rows.data();
    const int32_t rc = orvSyuToIPL2(const_cast<TTeskSYU*>(Syu), &ipl);
    // The reported count is limited to the rows that exist, so the resizes below only ever shorten
    // the vector.
    const int n = std::clamp(ipl.ipnn, 0, static_cast<int>(Rows.size()));
    if (rc == 0 && n >= 1) {
        Rows.resize(static_cast<size_t>(n));
        return true;
    }
    // When the conversion reports an error or no rows, an alignment of two or more elements still
    // counts as usable. The result may then be true with Rows empty.
    if (Syu->nn >= 2) {
        Rows.resize(static_cast<size_t>(std::min(n, Syu->nn)));
        return true;
    }
    Rows.clear();
    return false;
}

void FillIpLabels(int Mode, const TTeskSYU* Syu, std::vector<std::string>& List) {
    std::vector<TTeskIPL2_DATA> rows;
    if (!GetIpLineList(Syu, rows))
        return;
    // Makes room for two entries more than there are rows; three rows give at least five labels. A
    // longer list from the file is not cut, and the end label then applies to its last entry.
    while (List.size() < rows.size() + 2)
        List.emplace_back();
    DefaultIpLabels(Mode, Syu->SyuNameRule.StartIPNo, List);
}

// The file is read first and the defaults come second, since they fill only what the file left
// blank. Without an alignment the list holds just the lines of the file.
void MakeIpLabelList(const std::string& AraFileName, const TTeskSYU* Syu, std::vector<std::string>& List,
                     int Mode) {
    LoadIpLabelList(AraFileName, List);
    if (Syu && Syu->nn >= 1)
        FillIpLabels(Mode, Syu, List);
}

// Adds one table for each listed IP that yields a grid, behind what List already holds. It leaves
// List unchanged if there is no alignment data.
void BuildIpFigGrids(std::vector<TIpFigTable>& List, double w0, double w1, double h, int KetaXY, int KetaPara,
                     int KetaLen, int KetaAngle, TPlnIpFigItems PlotItems, const TTeskSYU* Syu,
                     const std::string& SyuComment, const std::string& AraFileName) {
    if (!Syu || Syu->nn <= 0 || !Syu->data)
        return;
    TIPList ips;
    std::vector<std::string> labels;
    // Mode 1 gives plain numbers without the "IP." prefix for blank labels.
    MakeIpLabelList(AraFileName, Syu, labels, 1);
    // Start number and digit counts are set before Init, and the names and visibility flags after
    // it. Keep this order, as Init takes the alignment in between.
    ips.StartIP = Syu->SyuNameRule.StartIPNo;
    ips.SKeta_XY = KetaXY;
    ips.SKeta_Para = KetaPara;
    ips.SKeta_Len = KetaLen;
    ips.SKeta_Angle = KetaAngle;
    ips.Init(Syu, SyuComment);
    ips.SetIPNameList(labels);
    ips.VisibleAraComment = (PlotItems & pifTitle) != 0;
    ips.VisibleBorder = (PlotItems & pifBorder) != 0;
    std::vector<int> idx;
    ips.zim4_GetIdxList(idx);
    for (int i : idx) {
        // Indexes outside the list are passed over, as are items that produce no grid, so the
        // number of tables can be smaller than the number of indexes.
        if (i < 0 || i >= ips.Count())
            continue;
        TGdCellGrid grid;
        if (!ips.GetItems(i)->MakeIpFigRR(grid))
            continue;
        TIpFigTable t;
        t.ColCount = grid.ColCount();
        t.RowCount = grid.RowCount();
        // Cells are stored row by row, so the text of column c in row r is at r * ColCount + c.
        for (int r = 0; r < t.RowCount; ++r)
            for (int c = 0; c < t.ColCount; ++c)
                t.Cells.push_back(grid.GetOrgCells(c, r).StrValue());
        for (int c = 0; c < t.ColCount; ++c)
            t.ColWidth.push_back(c % 2 == 0 ? w0 : w1);
        t.RowHeight.assign(static_cast<size_t>(t.RowCount), h);
        List.push_back(std::move(t));
    }
}

// Builds the tables with six digits for each number kind and draws them. PlotTables assigns the
// cell sizes anew from the same record, so mmFact takes effect once although both steps apply it.
void TZimIpFigItem::PlotIpList(IPlotIpFigCanvas& Canvas, const TCSXFSetLAYERS& APlotLayers, int SxfNo,
                               TPlnIpFigItems PlotItems, const TTeskSYU* lpAra, const std::string& SyuComment,
                               const std::string& AraFileName, double x, double y, double Angle,
                               double mmFact) const {
    double w0 = 0, w1 = 0, h = 0;
    CellSizes(w0, w1, h);
    std::vector<TIpFigTable> tables;
    BuildIpFigGrids(tables, w0 * mmFact, w1 * mmFact, h * mmFact, 6, 6, 6, 6, PlotItems, lpAra, SyuComment,
                    AraFileName);
    PlotTables(Canvas, APlotLayers, SxfNo, tables, x, y, Angle, mmFact);
}

} // namespace kel
