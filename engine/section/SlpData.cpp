/*
 * Looks up superelevation and runoff values from built-in curve-radius tables, and keeps an
 * editable table of runoff lengths per crossfall step. TSlpList turns the constant definitions
 * into TSlpData objects, and its SercID picks one by ID or from road class and speed index. The
 * chosen object then maps a radius to a crossfall or gives a limit radius. TTeskWR36DATA works in
 * a chain: the calculated length is rounded up to the input length, from which the rate is
 * derived, so CalcLenCalc, CalcLen and CalcRate must run in that order. Both data classes copy and
 * compare themselves through their stream form.
 */
#include "engine/section/SlpData.h"

#include "core/base/DebugOutput.h"
#include "core/base/Stream.h"
#include "engine/roaddata/AraData.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kel {

namespace {

// These three tables share the index from StdKmhIndex and are read without a range check, so it
// must stay within 0..7. Slot 0 belongs to 20 km/h and slot 7 to 120 km/h, the same order that
// SercID uses in 1008 - s.
constexpr double kTransitionLength[8] = {20, 25, 35, 40, 50, 70, 85, 100};
constexpr int kWideningRate[8] = {15, 20, 25, 30, 40, 50, 60, 70};
constexpr int kCrossfallRate[8] = {50, 75, 100, 115, 125, 150, 175, 200};

// The numbers fill FData from index 0. GetExtentSlp compares against indices 1 to 8 and 11,
// GetLimitR reads 9, 11 and 12. The IDs are part of the logic, since SercID computes or names them
// directly; renumbering a row breaks that lookup.
const TSlpData::TSlpDefData kDefs[] = {
    {0, 1000, "構造令(本線)/農道基準書", ""},
    {1, 1001, "120km/h", "570, 610, 670, 760, 880,1030,1280,1660,2300,7500,  2300,2860,5500"},
    {1, 1002, "100km/h", "380, 430, 480, 550, 640, 760, 930,1210,1700,5000,  1700,2130,4000"},
    {1, 1003, "80km/h", "230, 280, 330, 380, 450, 540, 670, 870,1240,3500,  1240,2100,2500"},
    {1, 1004, "60km/h", "120, 150, 190, 230, 270, 330, 420, 560, 800,2000,   800,1370,1500"},
    {1, 1005, "50km/h", " 80, 100, 130, 160, 200, 240, 310, 410, 590,1300,   590,1000,   0"},
    {1, 1006, "40km/h", " 50,  65,  80, 100, 130, 160, 210, 280, 400, 800,   400, 600,   0"},
    {1, 1007, "30km/h", "  0,   0,  30,  40,  60,  80, 110, 150, 220, 500,   220, 350,   0"},
    {1, 1008, "20km/h", "  0,   0,  15,  20,  30,  40,  50,  70, 100, 200,   100, 150,   0"},
    {1, 1100, "第4種特例値", ""},
    {2, 1114, "60km/h", "  0,   0,   0,   0,   0,   0, 150, 160, 165, 220,   165, 170, 220"},
    {2, 1115, "50km/h", "  0,   0,   0,   0,   0, 100, 105, 110, 115, 150,   115, 120, 150"},
    {2, 1116, "40km/h", "  0,   0,   0,   0,  60,  63,  65,  70,  74, 100,    74,  76, 100"},
    {2, 1117, "30km/h", "  0,   0,   0,   0,  30,  35,  37,  40,  42,  55,    42,  43,  55"},
    {2, 1118, "20km/h", "  0,   0,   0,   0,  15,  16,  17,  18,  19,  25,    19,  20,  25"},
    {0, 2000, "構造令(ランプ)", ""},
    {1, 2001, "80km/h", "230, 280, 330, 380, 450, 540, 670, 870,1240,3500,  1240,2100,2500"},
    {1, 2002, "60km/h", "110, 140, 180, 220, 270, 330, 420, 560, 800,2000,   800,1370,1500"},
    {1, 2003, "50km/h", " 70,  90, 120, 160, 200, 240, 310, 410, 590,1300,   590,1000,1300"},
    {1, 2004, "40,35,30,25km/h", " 15,  50,  70,  90, 130, 160, 210, 280, 400, 800,   400, 600, 800"},
    {0, 3000, "林道規程", ""},
    {1, 3001, "２車線(30km/h)", "  0,   0,   0,   0,  60,  80, 110, 150, 220, 500,     0,   0,   0"},
    {1, 3002, "２車線(20km/h)", "  0,   0,   0,   0,  30,  40,  50,  70, 100, 200,     0,   0,   0"},
    {1, 3003, "１車線(30km/h)", "  0,   0,   0,   0,   0,   0,   0,   0,   6,  50,     0,   0,   0"},
    {1, 3004, "１車線(20km/h)", "  0,   0,   0,   0,   0,   0,   0,   0,   6,  50,     0,   0,   0"},
};

std::vector<int> ParseValues(const char* text) {
    std::vector<int> out;
    const std::string_view s(text);
    size_t i = 0;
    while (i < s.size()) {
        // Runs of commas and spaces count as one separator, so the padding that aligns the columns
        // yields no extra values.
        while (i < s.size() && (s[i] == ',' || s[i] == ' '))
            ++i;
        if (i >= s.size())
            break;
        size_t j = i;
        while (j < s.size() && s[j] != ',' && s[j] != ' ')
            ++j;
        int v = 0;
        auto r = std::from_chars(s.data() + i, s.data() + j, v);
        // The whole token must be consumed: "12a" parses as 12 but stops early, and is therefore
        // rejected.
        if (r.ec != std::errc() || r.ptr != s.data() + j)
            throw EConvertError("'" + std::string(s.substr(i, j - i)) + "' は整数ではありません");
        out.push_back(v);
        i = j;
    }
    return out;
}

} // namespace

double StdTransitionLength(int kmhIdx) {
    return kTransitionLength[StdKmhIndex(kmhIdx)];
}
int WideningRunoffRate(int kmhIdx) {
    return kWideningRate[StdKmhIndex(kmhIdx)];
}
int CrossfallRunoffRate(int kmhIdx) {
    return kCrossfallRate[StdKmhIndex(kmhIdx)];
}

// --- TSlpData ---

TSlpData::TSlpData(const TSlpDefData& def) : FText(def.Name), FLevel(def.Level), FID(def.ID) {
    const std::vector<int> v = ParseValues(def.Data);
    // Values beyond the size of FData are ignored, and a shorter list leaves the remaining entries
    // as they were initialised.
    for (size_t i = 0; i < v.size() && i < FData.size(); ++i)
        FData[i] = v[i];
}

void TSlpData::Clear() {
    FText.clear();
    FLevel = 0;
    FID = 0;
}

int TSlpData::GetData(int Index) const {
    if (Index < 0 || Index > 12)
        throw ERangeError("TSlpData: 範囲外のインデックス " + std::to_string(Index));
    return FData[static_cast<size_t>(Index)];
}

void TSlpData::SetData(int Index, int Value) {
    if (Index < 0 || Index > 12)
        throw ERangeError("TSlpData: 範囲外のインデックス " + std::to_string(Index));
    FData[static_cast<size_t>(Index)] = Value;
}

// Returns the crossfall in percent for a radius; the sign, and so the direction of the curve, is
// ignored. The first threshold above the radius decides: with the 60km/h row of ID 1004, 300
// passes 150, 190, 230 and 270, is below 330 at k = 5, and gives 6. A zero threshold can never
// match. Past all eight, Is15 chooses between 2.0 and 1.5 at index 11, so 1000 gives 2.0 and 1400
// gives 1.5.
double TSlpData::GetExtentSlp(double dR, bool Is15) const {
    const double r = std::fabs(dR);
    for (int k = 1; k <= 8; ++k)
        if (r < FData[static_cast<size_t>(k)])
            return 11 - k;
    if (Is15)
        return r < FData[11] ? 2.0 : 1.5;
    return 2.0;
}

// A zero entry means no value, so the search falls back from 12 to 11 to 9. The 50km/h row of ID
// 1005 gives 1000 with Is15 and 1300 without.
int TSlpData::GetLimitR(bool Is15) const {
    if (Is15) {
        if (FData[12] != 0)
            return FData[12];
        if (FData[11] != 0)
            return FData[11];
    }
    return FData[9];
}

void TSlpData::WriteContent(TStream& S) const {
    WriteString(S, "TSlpData");
    WriteString(S, FText);
    WriteValue(S, FLevel);
    WriteValue(S, FID);
    for (std::int32_t v : FData)
        WriteValue(S, v);
}

void TSlpData::ReadContent(TStream& S) {
    // The leading class name is read only to move past it; its text is not checked.
    ReadString(S);
    std::string text = ReadString(S);
    std::int32_t level = 0, id = 0;
    std::array<std::int32_t, 13> data{};
    ReadValue(S, level);
    ReadValue(S, id);
    for (std::int32_t& v : data)
        ReadValue(S, v);
    // Members are assigned only after every read is done, so an exception while reading leaves the
    // object unchanged.
    FText = std::move(text);
    FLevel = level;
    FID = id;
    FData = data;
}

void TSlpData::SaveToStream(TStream& S) const {
    WriteBlock(S, [this](TStream& b) { WriteContent(b); });
}

void TSlpData::LoadFromStream(TStream& S) {
    ReadBlock(S, [this](TStream& b) { ReadContent(b); });
}

void TSlpData::Assign(const TSlpData& Source) {
    if (&Source == this)
        return;
    TMemoryStream ms;
    Source.WriteContent(ms);
    ms.SetPosition(0);
    ReadContent(ms);
}

bool TSlpData::SameData(const TSlpData& aData) const {
    TMemoryStream a, b;
    SaveToStream(a);
    aData.SaveToStream(b);
    return a.Bytes() == b.Bytes();
}

// --- TSlpList ---

TSlpList::TSlpList() {
    for (const TSlpData::TSlpDefData& d : kDefs)
        FList.push_back(std::make_unique<TSlpData>(d));
}

// The list keeps ownership; the returned pointer is valid only while the list holds the object. An
// unknown ID gives null, which callers must handle.
TSlpData* TSlpList::SercID(int ID) const {
    for (const auto& p : FList)
        if (p->ID() == ID)
            return p.get();
    return nullptr;
}

TSlpData* TSlpList::SercID(int rsFlg, int kmhIDx, bool IsRin) const {
    DebugWrite("rsFlg:" + std::to_string(rsFlg));
    // A stored class byte outside the class list finds no table.
    if (rsFlg < 0 || rsFlg > 18)
        return nullptr;
    const int code = RoadClassCode(rsFlg);
    const int s = StdKmhIndex(kmhIDx);
    int id;
    // Codes from 224 up take the 2000 group even when IsRin is set. Otherwise IsRin tests the raw
    // speed index, not the standardised one, and the rest count down from 1008: s = 4 gives 1004,
    // the 60km/h row.
    if (code >= 224)
        id = s <= 2 ? 2004 : (s == 3 ? 2003 : (s == 4 ? 2002 : 2001));
    else if (IsRin)
        id = kmhIDx <= 0 ? 3004 : 3003;
    else
        id = 1008 - s;
    return SercID(id);
}

// --- TTeskWR36DATA ---

void TTeskWR36DATA::SetTableCount(int a) {
    if (a < 0)
        a = 0;
    Fnn = a;
    const size_t n = static_cast<size_t>(a);
    // Crossfalls are rebuilt from scratch in steps of 0.25, so 48 rows run from 0.25 to 12.00. The
    // length arrays keep their existing rows and get zeros in new ones; nothing is recalculated
    // here.
    dSlp.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i)
        dSlp[i] = static_cast<double>(i + 1) * 0.25;
    LenCalc.resize(n, 0.0);
    LenInput.resize(n, 0.0);
    LenRate.resize(n, 0.0);
}

void TTeskWR36DATA::InitData(int aKmIdx) {
    Rate = CrossfallRunoffRate(aKmIdx);
    FukuB = 3.25;
    // Emptied first because SetTableCount would otherwise carry old lengths over.
    LenCalc.clear();
    LenInput.clear();
    LenRate.clear();
    SetTableCount(48);
    CalcLenCalc(-1);
    CalcLen(-1);
    CalcRate(-1);
}

// A negative idx processes every row, here and in the two methods below, while an index past the
// end is ignored. With FukuB 3.25, crossfall 2.00 and Rate 100, the row gets 0.065 * 100 = 6.5.
void TTeskWR36DATA::CalcLenCalc(int idx) {
    if (idx < 0) {
        for (size_t i = 0; i < dSlp.size(); ++i)
            CalcLenCalc(static_cast<int>(i));
        return;
    }
    const size_t i = static_cast<size_t>(idx);
    if (i >= dSlp.size() || i >= LenCalc.size())
        return;
    LenCalc[i] = ((FukuB * dSlp[i]) / 100) * Rate;
}

void TTeskWR36DATA::CalcLen(int idx) {
    if (idx < 0) {
        for (size_t i = 0; i < dSlp.size(); ++i)
            CalcLen(static_cast<int>(i));
        return;
    }
    const size_t i = static_cast<size_t>(idx);
    if (i >= LenCalc.size() || i >= LenInput.size())
        return;
    // Rounds up to whole units, so 6.5 becomes 7, replacing any length entered by hand. The rate
    // depends on this value and is refreshed at once.
    LenInput[i] = std::ceil(LenCalc[i]);
    CalcRate(idx);
}

void TTeskWR36DATA::CalcRate(int idx) {
    if (idx < 0) {
        for (size_t i = 0; i < dSlp.size(); ++i)
            CalcRate(static_cast<int>(i));
        return;
    }
    const size_t i = static_cast<size_t>(idx);
    if (i >= dSlp.size() || i >= LenInput.size() || i >= LenRate.size())
        return;
    LenRate[i] = LenInput[i] * nubRecipd((FukuB * dSlp[i]) / 100);
}

// Picks the row at or below the crossfall: 2.1 / 0.25 truncates to 8, giving row 7, which is 2.00.
// Values under 0.25 use the first row and values past the end the last; NaN and infinity also use
// the first.
double TTeskWR36DATA::GetLen(double di) const {
    if (LenInput.empty())
        return 0.0;
    const double q = std::trunc(di / 0.25);
    // Clamped before the cast, because converting a double that does not fit in long is undefined.
    long k = std::isfinite(q) ? static_cast<long>(std::clamp(q, -1e9, 1e9)) - 1 : 0;
    k = std::clamp(k, 0L, static_cast<long>(LenInput.size()) - 1);
    return LenInput[static_cast<size_t>(k)];
}

void TTeskWR36DATA::SaveToStream(TStream& S) const {
    WriteString(S, "TTeskWR36DATA");
    WriteValue(S, Fnn);
    WriteValue(S, Rate);
    WriteValue(S, FukuB);
    StreamWriteDoubleArray(S, dSlp);
    StreamWriteDoubleArray(S, LenCalc);
    StreamWriteDoubleArray(S, LenInput);
    StreamWriteDoubleArray(S, LenRate);
}

void TTeskWR36DATA::LoadFromStream(TStream& S) {
    // Reading goes into a temporary, so a failed read or the size check below leaves this object
    // untouched.
    TTeskWR36DATA r;
    r.InitData(4);
    ReadString(S);
    ReadValue(S, r.Fnn);
    ReadValue(S, r.Rate);
    ReadValue(S, r.FukuB);
    StreamReadDoubleArray(S, r.dSlp);
    StreamReadDoubleArray(S, r.LenCalc);
    StreamReadDoubleArray(S, r.LenInput);
    StreamReadDoubleArray(S, r.LenRate);
    // Shorter tables are extended to 48 rows; their stored lengths survive and the added rows hold
    // zero lengths.
    if (r.Fnn < 48)
        r.SetTableCount(48);
    // Every row is in all four arrays.
    const size_t n = static_cast<size_t>(r.Fnn);
    if (r.dSlp.size() != n || r.LenCalc.size() != n || r.LenInput.size() != n || r.LenRate.size() != n)
        throw EReadError("TTeskWR36DATA: 行数と配列の長さが一致しません");
    *this = std::move(r);
}

bool TTeskWR36DATA::isSameData(const TTeskWR36DATA& aData) const {
    TMemoryStream a, b;
    SaveToStream(a);
    aData.SaveToStream(b);
    return a.Bytes() == b.Bytes();
}

// Copying passes through LoadFromStream, so its rules apply: a source with fewer than 48 rows
// arrives with 48, and mismatched array sizes raise EReadError.
void TTeskWR36DATA::Assign(const TTeskWR36DATA& Source) {
    if (&Source == this)
        return;
    TMemoryStream ms;
    Source.SaveToStream(ms);
    ms.SetPosition(0);
    LoadFromStream(ms);
}

} // namespace kel
