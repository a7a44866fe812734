/*
 * Holds the settings from which a cross-section is built, together with the widening tables that
 * turn a curve radius into extra width. TWidthList owns the built-in tables and finds them by ID
 * or road class; TMAInputInfo copies the chosen one into its own FWidthData, which can then be
 * edited in custom mode. Saving and loading share one field order, and the later fields may be
 * absent when loading.
 */
#include "engine/section/MAInputInfo.h"

#include "core/base/Stream.h"
#include "engine/roaddata/AraFile.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kel {

namespace {

// Each row is level, ID, name, thresholds and Len1; rows with no thresholds serve as headings. The
// position of a threshold is its number of 0.25 m steps, so a 0 holds the place of a step that is
// not used and must not be dropped.
const TWidthData::TDef kWidthDefs[] = {
    {0, 1000, "構造令(本線)", "", 0},
    {1, 1001, "普通道路(1種,2種,3種1級,4種1級)", "280,150,100,70,50", 0},
    {1, 1002, "普通道路(その他)/農道基準書", "160,90,60,45,32,26,21,19,16,15", 0},
    {1, 1003, "小型道路", "55,44,22,15", 0},
    {0, 2000, "構造令(ランプ)", "", 0},
    {1, 2100, "(1)１方向１車線", "", 0},
    {2, 2101, "Ａ規格ランプ(7.0m)", "72,58,48,42,36,32,29,27,25,23,21,15", 0},
    {2, 2102, "Ｂ規格ランプ(5.5m)", "190,100,72,54,44,36,32,28,25,23,21,15", 0},
    {2, 2103, "Ｃ規格ランプ(5.25m)", "700,200,104,72,54,44,37,32,28,25,23,21,15", 0},
    {2, 2104, "Ｄ規格ランプ(4.75m)/NEXCO-Ｃ規格ランプ(4.75m)", "31,27,24,22,20,18,17,16,0,15", 0},
    {1, 2200, "(2)１方向２車線および２方向２車線（上級側本線が第1種または第2種)", "", 0},
    {2, 2201, "Ａ規格ランプ(8.5m)", "47,43,39,36,33,31,29,27,26,25,24,23,22,21,0,15", 0},
    {2, 2202, "Ｂ規格ランプ(8.0m)", "60,52,47,42,39,36,33,31,29,27,26,25,24,23,22,21,0,15", 0},
    {2, 2203, "Ｃ規格ランプ(7.5m)", "84,70,60,53,48,43,39,36,34,32,30,28,26,25,24,23,22,0,21,0,15", 0},
    {2, 2204, "Ｄ規格ランプ(7.5m)/NEXCO-Ｃ規格ランプ(7.5m)", "66,56,48,42,38,34,31,29,27,25,24,23,22,21,15",
     0},
    {1, 2300, "(3)１方向２車線および２方向２車線（上級側本線が第3種または第4種)", "", 0},
    {2, 2301, "Ａ規格ランプ", "38,34,31,29,27,25,23,22,21,15", 0},
    {2, 2302, "Ｂ規格ランプ", "48,42,38,34,31,29,27,25,24,23,22,21,15", 0},
    {2, 2303, "Ｃ規格およびＤ規格ランプ(7.5m)", "66,56,48,42,38,34,31,29,27,25,24,23,22,21,15", 0},
    {0, 3000, "林道規程", "", 0},
    {1, 3001, "１級(２車線)", "130,82,52,39,29,24,20", 8.0},
    {1, 3004, "１級(１車線)[車道4m]", "25,19,16,15", 8.0},
    {1, 3002, "２級および１級(１車線)[車道3m]", "50,45,35,30,25,19,16,15,13,12", 8.0},
    {1, 3005, "２級特例(車両前面より後軸が6m以下)", "35,24,18,15,12", 8.0},
    {1, 3003, "３級", "50,25,13,9,6", 4.0},
};

// An empty text gives an empty list. A piece that is not wholly a number, such as one with a space
// in it, throws, and that would stop the construction of TWidthList.
std::vector<std::int32_t> ParseThresholds(const char* text) {
    std::vector<std::int32_t> out;
    const std::string_view s(text);
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find(',', i);
        if (j == std::string_view::npos)
            j = s.size();
        std::int32_t v = 0;
        auto r = std::from_chars(s.data() + i, s.data() + j, v);
        if (r.ec != std::errc() || r.ptr != s.data() + j)
            throw EConvertError("'" + std::string(s.substr(i, j - i)) + "' は整数ではありません");
        out.push_back(v);
        i = j + 1;
    }
    return out;
}

} // namespace

// --- TWidthData ---

TWidthData::TWidthData(const TDef& def)
    : DataS(ParseThresholds(def.Data)), Len1(def.Len1), Len2(def.Len1 != 0 ? 2.0 : 0.0), FName(def.Name),
      FLevel(def.Level), FID(def.ID) {}

void TWidthData::Clear() {
    FName.clear();
    FLevel = 0;
    FID = 0;
    DataS.clear();
    Len1 = 0;
    Len2 = 2.0;
    RinFlg1 = false;
    RinFlg2 = false;
}

int TWidthData::GetData(int Index) const {
    if (Index < 0 || Index >= DataCount())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(Index) + ")");
    return DataS[static_cast<size_t>(Index)];
}

// Writing past the end grows the table with zeros, that is with unused steps.
void TWidthData::SetData(int Index, int Value) {
    if (Index < 0)
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(Index) + ")");
    if (Index >= DataCount())
        DataS.resize(static_cast<size_t>(Index) + 1, 0);
    DataS[static_cast<size_t>(Index)] = Value;
}

void TWidthData::SetDataCount(int n) {
    DataS.resize(static_cast<size_t>(std::max(n, 0)), 0);
}

// Only trailing zeros go; one in the middle has to stay, or the thresholds after it would move to
// a smaller width.
void TWidthData::Pack() {
    while (!DataS.empty() && DataS.back() == 0)
        DataS.pop_back();
}

int TWidthData::LimitR() const {
    int best = 0;
    for (std::int32_t v : DataS)
        best = std::max(best, static_cast<int>(v));
    return best;
}

// Thresholds may fall or repeat but not rise, because GetExtentWidth stops at the first one that
// fits. 280, 0, 150 passes, while 100, 150 fails.
bool TWidthData::CHeckData() const {
    if (DataS.empty())
        return true;
    std::int32_t last = DataS.front();
    for (size_t i = 1; i < DataS.size(); ++i) {
        const std::int32_t v = DataS[i];
        if (v == 0)
            continue;
        if (v > last)
            return false;
        last = v;
    }
    return true;
}

// With 280, 150, 100, 70, 50 a radius of 120 stops at 100, index 2, and gives 0.5 m; a radius of
// 300 gives 0. The sign of dR does not matter, and dR 0 stands for a straight.
double TWidthData::GetExtentWidth(double dR) const {
    if (dR == 0 || DataS.empty())
        return 0.0;
    const double r = std::fabs(dR);
    for (size_t i = 0; i < DataS.size(); ++i)
        if (DataS[i] != 0 && DataS[i] <= r)
            return static_cast<double>(i) * 0.25;
    // Below all thresholds the last step applies: radius 40 in the same table gives 4 * 0.25 = 1.0
    // m. Trailing zeros count here, so Pack() can change this result.
    return static_cast<double>(DataS.size() - 1) * 0.25;
}

void TWidthData::SaveToStream(TStream& S) const {
    WriteBlock(S, [this](TStream& b) {
        WriteString(b, FName);
        WriteValue(b, FLevel);
        WriteValue(b, FID);
        WriteValue(b, static_cast<std::int32_t>(DataS.size()));
        for (std::int32_t v : DataS)
            WriteValue(b, v);
        WriteValue(b, Len1);
        WriteBoolean(b, RinFlg1);
        WriteValue(b, Len2);
        WriteBoolean(b, RinFlg2);
    });
}

// Reads into a separate table and copies it at the end, so a failed read leaves this one
// unchanged.
void TWidthData::LoadFromStream(TStream& S) {
    TWidthData r;
    ReadBlock(S, [&r](TStream& b) {
        r.FName = ReadString(b);
        ReadValue(b, r.FLevel);
        ReadValue(b, r.FID);
        std::int32_t m = 0;
        ReadValue(b, m);
        // Checked before the resize, so that a damaged count cannot ask for more entries than the
        // block holds.
        if (m < 0 || m > BytesLeft(b) / 4)
            throw EReadError("拡幅テーブル: 件数が不正です");
        r.DataS.resize(static_cast<size_t>(m));
        for (std::int32_t& v : r.DataS)
            ReadValue(b, v);
        // A block may end after the thresholds. Len1 then comes from the table ID, Len2 stays 2.0
        // and both flags stay false.
        r.Len1 = (r.FID == 3001 || r.FID == 3002 || r.FID == 3004) ? 8.0 : 0.0;
        if (BytesLeft(b) >= 8)
            ReadValue(b, r.Len1);
        if (BytesLeft(b) >= 1)
            r.RinFlg1 = ReadBoolean(b);
        if (BytesLeft(b) >= 8)
            ReadValue(b, r.Len2);
        if (BytesLeft(b) >= 1)
            r.RinFlg2 = ReadBoolean(b);
    });
    *this = r;
}

// Starts from a fresh table, so Len2 becomes 2.0 and both flags false whatever the source holds.
void TWidthData::Assign(const TWidthData& Source) {
    if (&Source == this)
        return;
    TWidthData r;
    r.FName = Source.FName;
    r.FLevel = Source.FLevel;
    r.FID = Source.FID;
    r.Len1 = Source.Len1;
    r.DataS = Source.DataS;
    *this = r;
}

// Compares the saved bytes, so name, level and ID count too, and a field added to SaveToStream
// joins the comparison by itself.
bool TWidthData::SameData(const TWidthData& aData) const {
    TMemoryStream a, b;
    SaveToStream(a);
    aData.SaveToStream(b);
    return a.Bytes() == b.Bytes();
}

// --- TWidthList ---

void TWidthList::InitData() {
    FList.clear();
    for (const TWidthData::TDef& d : kWidthDefs)
        FList.push_back(std::make_unique<TWidthData>(d));
}

TWidthData* TWidthList::SercID(int ID) const {
    for (const auto& p : FList)
        if (p->ID() == ID)
            return p.get();
    return nullptr;
}

// The high four bits of rsFlg are the type and the low four the grade. 0x30 gives table 1001 and
// 0x31 gives 1002; road size 1 overrides both with 1003.
TWidthData* TWidthList::SercID(int rsFlg, int FrType) const {
    if (FrType == 1)
        return SercID(1003);
    const int type = rsFlg & 0xF0, grade = rsFlg & 0x0F;
    if (type == 0x00 || type == 0x10 || ((type == 0x20 || type == 0x30) && grade == 0))
        return SercID(1001);
    return SercID(1002);
}

// --- TMAInputInfo ---

TMAInputInfo::TMAInputInfo()
    : FOrgSect(std::make_unique<TMASect>(this)), FOrgSlp(std::make_unique<TMASlp>(this)) {
    RefInfo.RouteType = reNorm;
    RefInfo.AreaType = aeArea_C;
    // The slope groups reach their components through this pointer, so both objects must live
    // equally long.
    FOrgSlp->SetWList(FOrgSect.get());
    ClearFlg();
}

TMAInputInfo::~TMAInputInfo() {
    TeskSYU_Free(FwkARA);
}

// LoadFromStream runs this first, which gives FdSmooth4 and FMaxR their defaults when the stream
// ends before them.
void TMAInputInfo::ClearFlg() {
    bSpread1 = true;
    bSpread2 = false;
    bSpread3 = false;
    bSpread4 = true;
    bSpread5 = false;
    bSmooth1 = true;
    bSmooth2 = false;
    bSmooth3 = true;
    bSmooth4 = false;
    FdSmooth4 = 0;
    bSmooth5 = false;
    bSmooth6 = true;
    FMaxR = 0;
    bSmooth7 = true;
    bSmooth8 = false;
    LogList.clear();
    DebugList.clear();
}

bool TMAInputInfo::CheckLineLength(double ALen) const {
    // The 2.0 minimum holds even with bSmooth4 off, and the bound itself fails.
    return (!bSmooth4 || ALen >= FdSmooth4) && ALen > 2.0;
}

bool TMAInputInfo::CheckWidthData() const {
    // Tables that were picked rather than edited are not checked.
    return FWidthFlg != tsCustom || FWidthData.CHeckData();
}

void TMAInputInfo::SetWidthFlg(TWidthFlg v) {
    // The flag must be set before SetWidthSel runs, since that copies the table only in the
    // automatic and selected modes. Custom mode leaves FWidthData alone, so editing starts from
    // the last table.
    FWidthFlg = v;
    if (v == tsAuto) {
        if (const TWidthData* d = FWidthList.SercID(rsFlg, rType))
            SetWidthSel(d->ID());
    } else if (v == tsSel) {
        if (const TWidthData* d = FWidthList.SercID(FWidthSel))
            FWidthData.Assign(*d);
    }
}

void TMAInputInfo::SetWidthSel(int v) {
    FWidthSel = v;
    if (FWidthFlg == tsAuto || FWidthFlg == tsSel) {
        // In custom mode v is just stored; in the other two modes an unknown ID throws.
        const TWidthData* d = FWidthList.SercID(v);
        if (!d)
            throw ERangeError("拡幅テーブル " + std::to_string(v) + " がありません");
        FWidthData.Assign(*d);
    }
}

void TMAInputInfo::SaveToStream(TStream& S) {
    WriteValue(S, Idx);
    // Idx decides which of the two packed records is in the stream, 7 or 17 bytes, so it has to be
    // written first.
    if (Idx != 0)
        S.WriteBuffer(&RefInfo, sizeof RefInfo);
    else
        S.WriteBuffer(&CustomInfo, sizeof CustomInfo);
    const bool spread[8] = {bSpread1, bSpread2, bSpread3, bSpread4, bSpread5, bSpread6, bSpread7, bSpread8};
    // bSmooth2 is stored inverted. The switches as ClearFlg sets them, with bSpread6 to bSpread8
    // off, give the bytes 0x09 and 0x67.
    const bool smooth[8] = {bSmooth1, !bSmooth2, bSmooth3, bSmooth4, bSmooth5, bSmooth6, bSmooth7, bSmooth8};
    std::uint8_t a = 0, b = 0;
    for (int k = 0; k < 8; ++k) {
        a = static_cast<std::uint8_t>(a | (spread[k] ? 1 << k : 0));
        b = static_cast<std::uint8_t>(b | (smooth[k] ? 1 << k : 0));
    }
    WriteValue(S, a);
    WriteValue(S, b);
    FOrgSect->SaveToStream(S);
    FOrgSlp->SaveToStream(S);
    WriteValue(S, FdSmooth4);
    FWidthData.SaveToStream(S);
    WriteValue(S, static_cast<std::uint8_t>(FWidthFlg));
    WriteValue(S, FWidthSel);
    WriteValue(S, FMaxR);
}

void TMAInputInfo::LoadFromStream(TStream& S) {
    ClearFlg();
    ReadValue(S, Idx);
    if (Idx != 0)
        S.ReadBuffer(&RefInfo, sizeof RefInfo);
    else
        S.ReadBuffer(&CustomInfo, sizeof CustomInfo);
    std::uint8_t a = 0, b = 0;
    ReadValue(S, a);
    ReadValue(S, b);
    bool* spread[8] = {&bSpread1, &bSpread2, &bSpread3, &bSpread4,
                       &bSpread5, &bSpread6, &bSpread7, &bSpread8};
    bool* smooth[8] = {&bSmooth1, &bSmooth2, &bSmooth3, &bSmooth4,
                       &bSmooth5, &bSmooth6, &bSmooth7, &bSmooth8};
    for (int k = 0; k < 8; ++k) {
        *spread[k] = (a >> k) & 1;
        *smooth[k] = (b >> k) & 1;
    }
    // Undoes the inversion made when saving.
    bSmooth2 = !bSmooth2;
    FOrgSect->LoadFromStream(S);
    FOrgSlp->LoadFromStream(S);
    // SetOrgSlp copies the source's section pointer along with the groups, so the groups are tied
    // to this object's own section again.
    FOrgSlp->SetWList(FOrgSect.get());
    // Each field from here on is optional; a stream that ends early leaves the remaining ones as
    // they are.
    if (!IsStreamEnd(S))
        ReadValue(S, FdSmooth4);
    if (!IsStreamEnd(S))
        FWidthData.LoadFromStream(S);
    if (!IsStreamEnd(S)) {
        std::uint8_t f = 0;
        ReadValue(S, f);
        // Unknown values fall back to automatic.
        FWidthFlg = f == 1 ? tsSel : (f == 2 ? tsCustom : tsAuto);
    }
    if (!IsStreamEnd(S))
        ReadValue(S, FWidthSel);
    if (!IsStreamEnd(S))
        ReadValue(S, FMaxR);
}

} // namespace kel
