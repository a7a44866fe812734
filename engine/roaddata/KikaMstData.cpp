/*
 * Keeps a set of limit values per design speed: it fills in defaults, moves the set to and from a
 * packed byte image, edits it by table index and looks up the row that fits a radius. All of this
 * works on one record, FData, where table i is expected to belong to kKikaStdSpeeds[i]. Lists and
 * their stored counts are changed together through Resize, and ReadImage and SaveToStream must
 * walk the fields in the same order. The grid accessors at the end return raw pointers into the
 * tables, so an array must be fetched again after tables or lists are resized, loaded or replaced.
 */
#include "engine/roaddata/KikaMstData.h"

#include "core/base/StreamCopy.h"
#include "core/values/StaText.h"
#include "engine/roaddata/RoadDataNotice.h"
#include "engine/roaddata/internal/ImageFiles.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/win/FileSystem.h"

#include <cmath>
#include <cstring>

namespace kel {

using namespace roaddata;

const char kKikaMarkOn[] = "\x81\xa1";  // "■" in the code page
const char kKikaMarkOff[] = "\x81\xa0"; // "□"

namespace {

// Short name that keeps the default tables below readable; the grid builders skip such entries
// because they are negative.
constexpr int X = kKikaNoValue;
// CalcAplha gives one coefficient per rate, in this order; the same four numbers are the KIJYUN
// values of the PARA1 and PARA2 defaults.
constexpr double kRates[4] = {0.35, 0.5, 0.6, 0.75};

// One default for a single-valued field. The eight numbers follow the order of kKikaStdSpeeds, so
// v[3] is the value for 60 km/h.
struct TSingleRow {
    DATACHECK TKikaMstTBL::*field;
    int v[8];
};
const TSingleRow kSingles[] = {
    {&TKikaMstTBL::SPEED, {120, 100, 80, 60, 50, 40, 30, 20}},
    {&TKikaMstTBL::L, {100, 85, 70, 50, 40, 35, 25, 20}},
    {&TKikaMstTBL::CL_I, {200, 170, 140, 100, 80, 70, 50, 40}},
    {&TKikaMstTBL::CL_K, {1400, 1200, 1000, 700, 600, 500, 350, 280}},
    {&TKikaMstTBL::CL_T, {200, 170, 140, 100, 80, 70, 50, 40}},
    {&TKikaMstTBL::SKyoku, {240, 200, 160, 120, 100, X, X, X}},
    {&TKikaMstTBL::CYO_D, {500, 500, 500, 500, 500, X, X, X}},
    {&TKikaMstTBL::MINR_R, {1000, 700, 400, 200, 150, 100, 65, 30}},
    {&TKikaMstTBL::MINR_H, {710, 460, 280, 150, 100, 60, 30, 15}},
    {&TKikaMstTBL::MINR_T, {X, X, X, 220, 150, 100, 55, 25}},
    {&TKikaMstTBL::GENR_K, {4000, 3000, 2000, 1000, 700, 500, 260, 120}},
    {&TKikaMstTBL::GENR_T, {2100, 1500, 900, 500, 350, 250, 130, 60}},
};

// One default for a list entry, again with a column per standard speed. InitData indexes the list
// without a check, so index must stay below the size SizeNewTable gives that list.
struct TListRow {
    std::vector<DATACHECK> TKikaMstTBL::*list;
    int index;
    double kijyun;
    int v[8];
};
// Within ENKA1, ENKA2, ENTO1 and ENTO2 the rows must run from the smallest DATA to the largest,
// because Koubai stops at the first value that reaches the radius.
const TListRow kLists[] = {
    {&TKikaMstTBL::MINR_MAX, 0, 6, {710, 460, 280, 150, 100, 60, X, X}},
    {&TKikaMstTBL::MINR_MAX, 1, 8, {630, 410, 250, 140, 90, 55, X, X}},
    {&TKikaMstTBL::MINR_MAX, 2, 10, {570, 380, 230, 120, 80, 50, X, X}},
    {&TKikaMstTBL::PARA1, 0, 0.35, {325, 250, 180, 120, 90, 70, X, X}},
    {&TKikaMstTBL::PARA1, 1, 0.5, {280, 210, 150, 100, 75, 55, X, X}},
    {&TKikaMstTBL::PARA2, 0, 0.6, {X, X, 140, 90, 70, 50, 35, 20}},
    {&TKikaMstTBL::PARA2, 1, 0.75, {X, X, X, 80, 60, 40, 30, 15}},
    {&TKikaMstTBL::ENKA1, 0, 100, {570, 380, 230, 120, 80, 50, X, X}},
    {&TKikaMstTBL::ENKA1, 1, 10, {610, 430, 280, 150, 100, 65, X, X}},
    {&TKikaMstTBL::ENKA1, 2, 9, {670, 480, 330, 190, 130, 80, 30, 15}},
    {&TKikaMstTBL::ENKA1, 3, 8, {760, 550, 380, 230, 160, 100, 40, 20}},
    {&TKikaMstTBL::ENKA1, 4, 7, {880, 640, 450, 270, 200, 130, 60, 30}},
    {&TKikaMstTBL::ENKA1, 5, 6, {1030, 760, 540, 330, 240, 160, 80, 40}},
    {&TKikaMstTBL::ENKA1, 6, 5, {1280, 930, 670, 420, 310, 210, 110, 50}},
    {&TKikaMstTBL::ENKA1, 7, 4, {1660, 1210, 870, 560, 410, 280, 150, 70}},
    {&TKikaMstTBL::ENKA1, 8, 3, {2300, 1700, 1240, 800, 590, 400, 220, 100}},
    {&TKikaMstTBL::ENKA1, 9, 2, {7500, 5000, 3500, 2000, 1300, 800, 500, 200}},
    {&TKikaMstTBL::ENKA2, 0, 100, {2300, 1700, 1240, 800, 590, 400, 220, 100}},
    {&TKikaMstTBL::ENKA2, 1, 2, {2860, 2130, 2100, 1370, 1000, 600, 350, 150}},
    {&TKikaMstTBL::ENKA2, 2, 1.5, {5500, 4000, 2500, 1500, X, X, X, X}},
    {&TKikaMstTBL::ENTO1, 0, 100, {X, X, X, X, X, 60, 30, 15}},
    {&TKikaMstTBL::ENTO1, 1, 6, {X, X, X, X, 100, 63, 35, 16}},
    {&TKikaMstTBL::ENTO1, 2, 5, {X, X, X, 150, 105, 65, 37, 17}},
    {&TKikaMstTBL::ENTO1, 3, 4, {X, X, X, 160, 110, 70, 40, 18}},
    {&TKikaMstTBL::ENTO1, 4, 3, {X, X, X, 165, 115, 74, 42, 19}},
    {&TKikaMstTBL::ENTO1, 5, 2, {X, X, X, 220, 150, 100, 55, 25}},
    {&TKikaMstTBL::ENTO2, 0, 100, {X, X, X, 165, 115, 74, 42, 19}},
    {&TKikaMstTBL::ENTO2, 1, 2, {X, X, X, 170, 120, 76, 43, 20}},
    {&TKikaMstTBL::ENTO2, 2, 1.5, {X, X, X, 220, 150, 100, 55, 25}},
    {&TKikaMstTBL::HOSO, 0, 2, {7500, 5000, 3500, 2000, 1300, 800, 500, 200}},
    {&TKikaMstTBL::HOSO, 1, 1.5, {5500, 4000, 2500, 1500, 1000, 600, 350, 150}},
    {&TKikaMstTBL::JARI, 0, 3, {X, X, X, 240, 165, 105, 60, 25}},
    {&TKikaMstTBL::JARI, 1, 4, {X, X, X, 260, 180, 115, 65, 30}},
    {&TKikaMstTBL::JARI, 2, 5, {X, X, X, 280, 200, 125, 70, 30}},
};

// Sets list and stored count together so that they cannot drift apart. Entries that remain keep
// their values and new ones start as zero with CHECK off; a negative n empties the list.
void Resize(std::vector<DATACHECK>& list, std::int32_t& nn, int n) {
    if (n < 0)
        n = 0;
    list.resize(size_t(n), DATACHECK{});
    nn = n;
}

constexpr int64_t kUnit = 13;
// Smallest size of a table in the image, with every list empty: nine units, the MINR_MAX count,
// MINR_T, the PARA1 and PARA2 counts, the two GENR units and three pairs of counts. That is 117 +
// 4 + 13 + 4 + 4 + 26 + 24 = 192 bytes.
constexpr int64_t kMinTable = 9 * kUnit + 4 + kUnit + 4 + 4 + 2 * kUnit + 3 * 8;

// Copies field by field because the image unit is packed to 13 bytes while DATACHECK has padding
// in memory.
void ReadUnit(TStream& S, DATACHECK& d) {
    uint8_t b[13];
    S.ReadBuffer(b, 13);
    std::memcpy(&d.KIJYUN, b, 8);
    std::memcpy(&d.DATA, b + 8, 4);
    // Turns any non-zero byte into true instead of copying a raw byte into a bool.
    d.CHECK = b[12] != 0;
}

void WriteUnit(TStream& S, const DATACHECK& d) {
    uint8_t b[13];
    std::memcpy(b, &d.KIJYUN, 8);
    std::memcpy(b + 8, &d.DATA, 4);
    b[12] = d.CHECK ? 1 : 0;
    S.WriteBuffer(b, 13);
}

// Rejects a count that the rest of the stream could not hold before memory is allocated for it.
// With 100 bytes left, 7 units (91 bytes) pass and 8 (104 bytes) raise EReadError. The product is
// formed in 64 bits so that a huge count cannot wrap round.
int32_t ReadCount(TStream& S, int64_t unitsAfter = 0) {
    int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || (int64_t(n) + unitsAfter) * kUnit > BytesLeft(S))
        throw EReadError("設計検証条件の件数が不正です");
    return n;
}

void ReadList(TStream& S, std::vector<DATACHECK>& list, std::int32_t& nn) {
    const int32_t n = ReadCount(S);
    Resize(list, nn, n);
    for (auto& d : list)
        ReadUnit(S, d);
}

void WriteList(TStream& S, const std::vector<DATACHECK>& list) {
    WriteValue(S, int32_t(list.size()));
    for (const auto& d : list)
        WriteUnit(S, d);
}

// Both counts stand before the first unit in the image, so this is not the same layout as two
// ReadList calls. The counts are checked as a sum, since either could fit alone while both
// together do not.
void ReadPair(TStream& S, std::vector<DATACHECK>& a, std::vector<DATACHECK>& b, std::int32_t (&nn)[2]) {
    int32_t n0 = 0, n1 = 0;
    ReadValue(S, n0);
    ReadValue(S, n1);
    if (n0 < 0 || n1 < 0 || (int64_t(n0) + n1) * kUnit > BytesLeft(S))
        throw EReadError("設計検証条件の件数が不正です");
    Resize(a, nn[0], n0);
    Resize(b, nn[1], n1);
    for (auto& d : a)
        ReadUnit(S, d);
    for (auto& d : b)
        ReadUnit(S, d);
}

// Mirror of ReadPair: two counts, then the units of a, then those of b.
void WritePair(TStream& S, const std::vector<DATACHECK>& a, const std::vector<DATACHECK>& b) {
    WriteValue(S, int32_t(a.size()));
    WriteValue(S, int32_t(b.size()));
    for (const auto& d : a)
        WriteUnit(S, d);
    for (const auto& d : b)
        WriteUnit(S, d);
}

// Gives the nine leading single values in image order, so changing this array changes the file
// format. k must be 0 to 8.
DATACHECK* SinglesOf(TKikaMstTBL& t, int k) {
    DATACHECK* f[9] = {&t.SPEED, &t.L, &t.CL_I, &t.CL_K, &t.CL_T, &t.SKyoku, &t.CYO_D, &t.MINR_R, &t.MINR_H};
    return f[k];
}

// The ten switches are the record's first ten Int32 fields.
int32_t KenSwitch(const TKikaKenchk& k, int ix) {
    int32_t v = 0;
    std::memcpy(&v, reinterpret_cast<const char*>(&k) + 4 * ix, 4);
    return v;
}
void SetKenSwitch(TKikaKenchk& k, int ix, int32_t v) {
    std::memcpy(reinterpret_cast<char*>(&k) + 4 * ix, &v, 4);
}

// Maps the (which, kou) pair used by the indexed accessors to a list: which is 0 for ENKA, 1 for
// ENTO, otherwise HOSO or JARI, and any non-zero kou means the second list.
const std::vector<DATACHECK>& PickList(const TKikaMstTBL& t, int which, int kou) {
    switch (which) {
    case 0:
        return kou == 0 ? t.ENKA1 : t.ENKA2;
    case 1:
        return kou == 0 ? t.ENTO1 : t.ENTO2;
    default:
        return kou == 0 ? t.HOSO : t.JARI;
    }
}

// Must choose by the same rules as PickList, since SetPairCount resizes the list from one and
// stores the count through the other.
std::int32_t& PickCount(TKikaMstTBL& t, int which, int kou) {
    const int k = kou == 0 ? 0 : 1;
    switch (which) {
    case 0:
        return t.ENKA_NN[k];
    case 1:
        return t.ENTO_NN[k];
    default:
        return t.HOJA_NN[k];
    }
}

// The cast only fits the text into an array of void*; nothing may write through the pointer.
void* Mark(bool on) {
    return const_cast<char*>(on ? kKikaMarkOn : kKikaMarkOff);
}

// For writing and for the grid pickers, where there is no harmless substitute for a missing entry,
// so a bad index raises ERangeError.
DATACHECK& Entry(std::vector<DATACHECK>& list, int jx) {
    if (jx < 0 || size_t(jx) >= list.size())
        throw ERangeError("設計検証条件の項目番号が範囲外です");
    return list[size_t(jx)];
}

} // namespace

TKikaMst_DATA::TKikaMst_DATA() {
    InitData();
}

// These sizes cover every index used in kLists, and the fixed entries that the MINR and PARA
// pickers ask for.
void TKikaMst_DATA::SizeNewTable(TKikaMstTBL& t) {
    Resize(t.MINR_MAX, t.MINR_NN, 3);
    Resize(t.PARA1, t.PARA1_NN, 2);
    Resize(t.PARA2, t.PARA2_NN, 2);
    Resize(t.ENKA1, t.ENKA_NN[0], 10);
    Resize(t.ENKA2, t.ENKA_NN[1], 3);
    Resize(t.ENTO1, t.ENTO_NN[0], 6);
    Resize(t.ENTO2, t.ENTO_NN[1], 3);
    Resize(t.HOSO, t.HOJA_NN[0], 2);
    Resize(t.JARI, t.HOJA_NN[1], 3);
}

// Existing tables keep their contents when the number grows, and new ones get the standard list
// sizes with zero values. A negative number counts as 0.
void TKikaMst_DATA::SetTBLnn(int Value) {
    if (Value < 0)
        Value = 0;
    try {
        const size_t old = FData.MSTTBL.size();
        FData.MSTTBL.resize(size_t(Value));
        for (size_t i = old; i < FData.MSTTBL.size(); ++i)
            SizeNewTable(FData.MSTTBL[i]);
        // Set last, so after a failed allocation TBL_nn still holds the old number; InitData
        // detects the failure by that, and CheckRange keeps to the old range.
        FData.TBL_nn = Value;
    } catch (const std::bad_alloc&) {
        DataNotice(TDataNoticeKind::Error, "設計検証マスターの設計速度のメモリ確保に失敗しました");
    }
}

void TKikaMst_DATA::CalcAplha(double V, double (&Aplha)[4]) {
    for (int i = 0; i < 4; ++i) {
        // km/h to m/s. The next line equals cbrt(2.4 * rate * rate) / (v * v): for V = 36 and rate
        // 0.5, v is 10 and the result is cbrt(0.6) / 100, about 0.00843 before rounding. V must
        // not be 0.
        const double v = V / 3.6;
        double a = 1.0 / (v * v * std::cbrt(1.0 / (2.4 * kRates[i] * kRates[i])));
        RoundDecimal(a, 7, 3);
        Aplha[i] = a;
    }
}

// Drops the present tables and builds eight new ones, one per standard speed. The name is left as
// it is.
void TKikaMst_DATA::InitData() {
    FData.MSTTBL.clear();
    FData.TBL_nn = 0;
    TKikaKenchk& k = FData.Ken;
    k.KEN_DAN = k.KEN_DOU = k.KEN_CHO = k.KEN_KYO = k.KEN_PARA = 1;
    k.KEN_GEN = k.KEN_PCC = k.KEN_LLSC = k.KEN_CLOB = k.KEN_CLOR = 1;
    k.L_flg = 0;
    k.LS_FLG = 0;
    k.CL_flg = 0;
    k.CYO_HSYO = 1;
    k.CYO_HGOKU = 1;
    k.CYO_DOKU = 1;
    // Numbered like jx in PickMINR, so 1 selects MINR_H.
    k.MINR_flg = 1;
    // Values 0 and 1 select the two PARA1 entries, 2 and 3 the two PARA2 entries; 2 is therefore
    // the PARA2 row with KIJYUN 0.6.
    k.PARA_flg = 2;
    k.GENR_flg = 0;
    k.PCC_Index = 1;
    for (int s = 0; s < 8; ++s) {
        SetTBLnn(s + 1);
        // SetTBLnn reports a lack of memory but does not throw, so the count shows whether the
        // table exists before it is filled.
        if (FData.TBL_nn != s + 1)
            return;
        TKikaMstTBL& t = FData.MSTTBL[size_t(s)];
        for (const auto& row : kSingles)
            (t.*row.field).DATA = row.v[s];
        for (const auto& row : kLists) {
            DATACHECK& d = (t.*row.list)[size_t(row.index)];
            d.KIJYUN = row.kijyun;
            d.DATA = row.v[s];
        }
        // Needs SPEED.DATA, so it has to follow the loop over kSingles.
        CalcAplha(t.SPEED.DATA, t.Aplha);
    }
}

std::string TKikaMst_DATA::MName() const {
    return FieldText(FData.name, sizeof(FData.name));
}

void TKikaMst_DATA::SetMName(const std::string& Value) {
    SetFieldText(FData.name, sizeof(FData.name), Value);
}

// Fills d in image order and then brings older versions up to date. The version steps build on
// each other: an image of version 0 passes through all four, one of version 3 only through the
// last. d.Version keeps the number that was read; SaveToStream sets the new one.
void TKikaMst_DATA::ReadImage(TStream& S, TKikaMstData& d) {
    S.ReadBuffer(d.name, sizeof(d.name));
    ReadValue(S, d.Version);
    S.ReadBuffer(d.Reserve1, sizeof(d.Reserve1));
    int32_t n = 0;
    ReadValue(S, n);
    // The switches, selections and reserved parts follow, then the tables.
    if (n < 0 || int64_t(n) * kMinTable > BytesLeft(S))
        throw EReadError("設計検証条件の設計速度の数が不正です");
    d.MSTTBL.resize(size_t(n));
    d.TBL_nn = n;
    S.ReadBuffer(&d.Ken, sizeof(d.Ken));
    S.ReadBuffer(d.Reserve2, sizeof(d.Reserve2));
    for (auto& t : d.MSTTBL) {
        for (int k = 0; k < 9; ++k)
            ReadUnit(S, *SinglesOf(t, k));
        ReadList(S, t.MINR_MAX, t.MINR_NN);
        ReadUnit(S, t.MINR_T);
        ReadList(S, t.PARA1, t.PARA1_NN);
        ReadList(S, t.PARA2, t.PARA2_NN);
        ReadUnit(S, t.GENR_K);
        ReadUnit(S, t.GENR_T);
        ReadPair(S, t.ENKA1, t.ENKA2, t.ENKA_NN);
        ReadPair(S, t.ENTO1, t.ENTO2, t.ENTO_NN);
        ReadPair(S, t.HOSO, t.JARI, t.HOJA_NN);
    }
    TKikaKenchk& k = d.Ken;
    if (d.Version < 1) {
        k.KEN_PCC = 1;
        k.PCC_Index = 1;
    }
    if (d.Version < 2) {
        k.KEN_LLSC = 0;
        k.LLSC_Index1 = 0;
        k.LLSC_Index2 = 0;
    }
    // Gives tables 6 and 7 (30 and 20 km/h in the standard order) the GENR_K defaults from
    // kSingles. Only the no-value mark is replaced, so a number that was entered stays.
    if (d.Version < 3) {
        if (d.MSTTBL.size() > 6 && d.MSTTBL[6].GENR_K.DATA == kKikaNoValue)
            d.MSTTBL[6].GENR_K.DATA = 260;
        if (d.MSTTBL.size() > 7 && d.MSTTBL[7].GENR_K.DATA == kKikaNoValue)
            d.MSTTBL[7].GENR_K.DATA = 120;
    }
    if (d.Version < 4) {
        k.KEN_CLOB = 0;
        k.KEN_CLOR = 0;
        k.CLOB_Index1 = k.CLOB_Index2 = k.CLOR_Index = 0;
    }
}

// Tables are matched by index when Aplha is carried over, not by their speed; a table beyond the
// earlier number starts with zeros.
void TKikaMst_DATA::LoadFromStream(TStream& Stream) {
    TKikaMstData d;
    ReadImage(Stream, d);
    // Aplha is never stored: tables that existed keep theirs.
    for (size_t i = 0; i < d.MSTTBL.size() && i < FData.MSTTBL.size(); ++i)
        std::memcpy(d.MSTTBL[i].Aplha, FData.MSTTBL[i].Aplha, sizeof(d.MSTTBL[i].Aplha));
    FData = std::move(d);
}

// Not const, because it first stamps the record in memory with version 4 and clears the reserved
// areas. The order of the writes must match ReadImage.
void TKikaMst_DATA::SaveToStream(TStream& S) {
    FData.Version = 4;
    std::memset(FData.Reserve1, 0, sizeof(FData.Reserve1));
    std::memset(FData.Reserve2, 0, sizeof(FData.Reserve2));
    std::memset(FData.Ken.Reserve1, 0, sizeof(FData.Ken.Reserve1));
    std::memset(FData.Ken.Reserve2, 0, sizeof(FData.Ken.Reserve2));
    S.WriteBuffer(FData.name, sizeof(FData.name));
    WriteValue(S, FData.Version);
    S.WriteBuffer(FData.Reserve1, sizeof(FData.Reserve1));
    // The number of tables, like the list counts, is written from the vector's real size and not
    // from the stored count, so the image always agrees with the units that follow.
    const int32_t n = int32_t(FData.MSTTBL.size());
    WriteValue(S, n);
    S.WriteBuffer(&FData.Ken, sizeof(FData.Ken));
    S.WriteBuffer(FData.Reserve2, sizeof(FData.Reserve2));
    for (auto& t : FData.MSTTBL) {
        for (int k = 0; k < 9; ++k)
            WriteUnit(S, *SinglesOf(t, k));
        WriteList(S, t.MINR_MAX);
        WriteUnit(S, t.MINR_T);
        WriteList(S, t.PARA1);
        WriteList(S, t.PARA2);
        WriteUnit(S, t.GENR_K);
        WriteUnit(S, t.GENR_T);
        WritePair(S, t.ENKA1, t.ENKA2);
        WritePair(S, t.ENTO1, t.ENTO2);
        WritePair(S, t.HOSO, t.JARI);
    }
}

// LoadFromStream alone leaves the set unchanged when it fails; here the old contents are given up
// for the defaults.
bool TKikaMst_DATA::LoadFromFile(const std::string& FileName) {
    if (ReadImageFile(FileName, [this](TStream& s) { LoadFromStream(s); }))
        return true;
    InitData();
    return false;
}

bool TKikaMst_DATA::SaveToFile(const std::string& FileName) {
    return WriteImageFile(FileName, [this](TStream& s) { SaveToStream(s); });
}

void TKikaMst_DATA::AssignTo(TKikaMst_DATA& Dest) {
    CopyThroughStream(*this, Dest);
}

void TKikaMst_DATA::GetCURTBL(int ix, TKikaMstTBL& Result) const {
    if (CheckRange(ix))
        Result = Tbl(ix);
}

// Takes the whole table over, including Aplha and the stored counts, so the caller must keep each
// count equal to the size of its list. An index out of range is ignored.
void TKikaMst_DATA::SetCURTBL(int ix, const TKikaMstTBL& Value) {
    if (CheckRange(ix))
        FData.MSTTBL[size_t(ix)] = Value;
}

// Switches count from 0 in the order of the record, KEN_DAN to KEN_CLOR; any other index reads as
// 0.
int TKikaMst_DATA::GetKenFlg(int ix) const {
    if (ix < 0 || ix > 9)
        return 0;
    return KenSwitch(FData.Ken, ix);
}

void TKikaMst_DATA::SetKenFlg(int ix, int Value) {
    if (ix < 0 || ix > 9)
        return;
    SetKenSwitch(FData.Ken, ix, Value);
}

// The MINR and PARA getters return the stored count, while the ENKA, ENTO and HOJA getters below
// return the list's size.
int TKikaMst_DATA::GetMINRNN(int ix) const {
    return CheckRange(ix) ? Tbl(ix).MINR_NN : 0;
}
int TKikaMst_DATA::GetPARA1NN(int ix) const {
    return CheckRange(ix) ? Tbl(ix).PARA1_NN : 0;
}
int TKikaMst_DATA::GetPARA2NN(int ix) const {
    return CheckRange(ix) ? Tbl(ix).PARA2_NN : 0;
}
// PickMINR asks for entries 0 to 2, so with fewer than three the grid accessor raises ERangeError
// for the missing ones.
void TKikaMst_DATA::SetMINRNN(int ix, int Value) {
    if (CheckRange(ix))
        Resize(FData.MSTTBL[size_t(ix)].MINR_MAX, FData.MSTTBL[size_t(ix)].MINR_NN, Value);
}
void TKikaMst_DATA::SetPARA1NN(int ix, int Value) {
    if (CheckRange(ix))
        Resize(FData.MSTTBL[size_t(ix)].PARA1, FData.MSTTBL[size_t(ix)].PARA1_NN, Value);
}
void TKikaMst_DATA::SetPARA2NN(int ix, int Value) {
    if (CheckRange(ix))
        Resize(FData.MSTTBL[size_t(ix)].PARA2, FData.MSTTBL[size_t(ix)].PARA2_NN, Value);
}

int TKikaMst_DATA::GetENKANN(int ix, int kou) const {
    return CheckRange(ix) ? int(PickList(Tbl(ix), 0, kou).size()) : 0;
}
int TKikaMst_DATA::GetENTONN(int ix, int kou) const {
    return CheckRange(ix) ? int(PickList(Tbl(ix), 1, kou).size()) : 0;
}
int TKikaMst_DATA::GetHOJANN(int ix, int kou) const {
    return CheckRange(ix) ? int(PickList(Tbl(ix), 2, kou).size()) : 0;
}

namespace {
// The cast is sound because t itself is not const; PickList only adds the const.
void SetPairCount(TKikaMstTBL& t, int which, int kou, int Value) {
    auto& list = const_cast<std::vector<DATACHECK>&>(PickList(t, which, kou));
    Resize(list, PickCount(t, which, kou), Value);
}
// Reading past the end gives an empty entry whose DATA is 0, not kKikaNoValue.
DATACHECK GetPairEntry(const TKikaMstTBL& t, int which, int kou, int jx) {
    const auto& list = PickList(t, which, kou);
    if (jx < 0 || size_t(jx) >= list.size())
        return DATACHECK{};
    return list[size_t(jx)];
}
} // namespace

void TKikaMst_DATA::SetENKANN(int ix, int kou, int Value) {
    if (CheckRange(ix))
        SetPairCount(FData.MSTTBL[size_t(ix)], 0, kou, Value);
}
void TKikaMst_DATA::SetENTONN(int ix, int kou, int Value) {
    if (CheckRange(ix))
        SetPairCount(FData.MSTTBL[size_t(ix)], 1, kou, Value);
}
void TKikaMst_DATA::SetHOJANN(int ix, int kou, int Value) {
    if (CheckRange(ix))
        SetPairCount(FData.MSTTBL[size_t(ix)], 2, kou, Value);
}
DATACHECK TKikaMst_DATA::GetENKA(int ix, int kou, int jx) const {
    return CheckRange(ix) ? GetPairEntry(Tbl(ix), 0, kou, jx) : DATACHECK{};
}
DATACHECK TKikaMst_DATA::GetENTO(int ix, int kou, int jx) const {
    return CheckRange(ix) ? GetPairEntry(Tbl(ix), 1, kou, jx) : DATACHECK{};
}
DATACHECK TKikaMst_DATA::GetHOJA(int ix, int kou, int jx) const {
    return CheckRange(ix) ? GetPairEntry(Tbl(ix), 2, kou, jx) : DATACHECK{};
}
// A table index out of range is ignored, but a bad jx in a valid table raises ERangeError through
// Entry. The setters for ENTO and HOJA behave the same way.
void TKikaMst_DATA::SetENKA(int ix, int kou, int jx, const DATACHECK& Value) {
    if (CheckRange(ix))
        Entry(const_cast<std::vector<DATACHECK>&>(PickList(Tbl(ix), 0, kou)), jx) = Value;
}
void TKikaMst_DATA::SetENTO(int ix, int kou, int jx, const DATACHECK& Value) {
    if (CheckRange(ix))
        Entry(const_cast<std::vector<DATACHECK>&>(PickList(Tbl(ix), 1, kou)), jx) = Value;
}
void TKikaMst_DATA::SetHOJA(int ix, int kou, int jx, const DATACHECK& Value) {
    if (CheckRange(ix))
        Entry(const_cast<std::vector<DATACHECK>&>(PickList(Tbl(ix), 2, kou)), jx) = Value;
}

// The position found is also the table index that Koubai uses: 60 gives 3, and a speed outside the
// standard list gives -1.
int TKikaMst_DATA::SPEED_Check(int SPEED) {
    for (int i = 0; i < 8; ++i)
        if (kKikaStdSpeeds[i] == SPEED)
            return i;
    return -1;
}

namespace {
// Finds the first row whose DATA reaches radius r and returns its KIJYUN. With the default ENKA1
// at 60 km/h, r = 200 passes 120, 150 and 190, stops at 230 and returns 8 with flg 0. r = 190 hits
// a limit exactly and returns 9 with flg 1, as the next row, 230, is larger. r = 2500 exceeds all
// rows and returns 0 with flg 2.
double Koubai(const TKikaMst_DATA& m, int which, int kou, int SPEED, double r, int& flg) {
    const int ix = TKikaMst_DATA::SPEED_Check(SPEED);
    // A speed that is not standard leaves the caller's flg untouched, so flg should be set before
    // the call.
    if (ix < 0)
        return 0;
    flg = 2;
    const TKikaMstData& d = const_cast<TKikaMst_DATA&>(m).PDATA();
    if (ix >= int(d.MSTTBL.size()) || ix >= d.TBL_nn)
        return 0;
    const auto& list = PickList(d.MSTTBL[size_t(ix)], which, kou);
    for (size_t j = 0; j < list.size(); ++j) {
        const double v = list[j].DATA;
        // The first test drops empty and no-value rows, which would otherwise count as limits when
        // r is 0 or less.
        if (v <= 0 || v < r)
            continue;
        if (v > r) {
            flg = 0;
        } else {
            // The last row has no successor, so an exact match there gives flg 0: r = 2000 in the
            // same default list returns 2 with flg 0.
            const double next = j + 1 < list.size() ? list[j + 1].DATA : 0;
            flg = next > r ? 1 : 0;
        }
        return list[j].KIJYUN;
    }
    return 0;
}
} // namespace

// Searches the ENKA lists; KOUBAI_Check2 does the same with the ENTO lists.
double TKikaMst_DATA::KOUBAI_Check1(int kou, int SPEED, double r, int& flg) const {
    return Koubai(*this, 0, kou, SPEED, r, flg);
}

double TKikaMst_DATA::KOUBAI_Check2(int kou, int SPEED, double r, int& flg) const {
    return Koubai(*this, 1, kou, SPEED, r, flg);
}

// Returns true when nothing is wrong. On false, TABNO names the group that failed: 0 for name,
// table count, switches and selections, 1 for the general values, 2 for ENKA, 3 for ENTO, 4 for
// HOSO and JARI. It is moved on before each group is tested, so after true it is not 0 and has no
// meaning.
bool TKikaMst_DATA::ErrCheckMSTTBL(int& TABNO) const {
    TABNO = 0;
    if (MName().empty() || FData.TBL_nn <= 0)
        return false;
    for (int i = 0; i < 10; ++i) {
        const int v = GetKenFlg(i);
        if (v != 0 && v != 1)
            return false;
    }
    const TKikaKenchk k = FData.Ken;
    for (int v : {k.L_flg, k.CL_flg, k.CYO_HSYO, k.CYO_HGOKU, k.CYO_DOKU, k.GENR_flg})
        if (v != 0 && v != 1)
            return false;
    // The ranges match the choices the grid offers: six for jx in PickMINR, and two entries each
    // in PARA1 and PARA2.
    if (k.MINR_flg < 0 || k.MINR_flg > 5 || k.PARA_flg < 0 || k.PARA_flg > 3)
        return false;
    auto anyCheck = [](const std::vector<DATACHECK>& l) {
        for (const auto& d : l)
            if (d.CHECK)
                return true;
        return false;
    };
    for (const auto& t : FData.MSTTBL) {
        TABNO = 1;
        // SinglesOf needs a non-const table; it is only read here.
        TKikaMstTBL& m = const_cast<TKikaMstTBL&>(t);
        for (int s = 0; s < 9; ++s)
            if (SinglesOf(m, s)->CHECK)
                return false;
        if (anyCheck(t.MINR_MAX) || t.MINR_T.CHECK || t.GENR_K.CHECK || t.GENR_T.CHECK)
            return false;
        // Only the list that PARA_flg points into counts; a CHECK mark in the other one does not
        // fail the set.
        if ((k.PARA_flg <= 1 && anyCheck(t.PARA1)) || (k.PARA_flg >= 2 && anyCheck(t.PARA2)))
            return false;
        TABNO = 2;
        if (anyCheck(t.ENKA1) || anyCheck(t.ENKA2))
            return false;
        TABNO = 3;
        if (anyCheck(t.ENTO1) || anyCheck(t.ENTO2))
            return false;
        TABNO = 4;
        if (anyCheck(t.HOSO) || anyCheck(t.JARI))
            return false;
    }
    return true;
}

// --- grid accessors

namespace {

using TPick = DATACHECK* (*)(TKikaMstTBL&, int jx);

// Markers first; then one value per table whose DATA is 0 or more (all
// tables for ino -1, table ino otherwise); for ino -1 the array is padded
// with nulls to the markers plus one place per table.
Array_Pointer Build(TKikaMstData& d, const std::vector<void*>& marks, int ino, int jx, TPick pick,
                    size_t lenAll) {
    Array_Pointer a(marks.begin(), marks.end());
    // Tables without a value are left out and the later ones move up, so a position in the array
    // does not tell the table index.
    auto add = [&](TKikaMstTBL& t) {
        DATACHECK* v = pick(t, jx);
        if (v && v->DATA >= 0)
            a.push_back(&v->DATA);
    };
    if (ino < 0) {
        for (auto& t : d.MSTTBL)
            add(t);
        // With the default tables GetUSGSKyoku1(-1) has one marker and five values, as three
        // speeds have none, and is padded with three nulls to nine.
        if (a.size() < lenAll)
            a.resize(lenAll, nullptr);
    } else if (ino < int(d.MSTTBL.size())) {
        add(d.MSTTBL[size_t(ino)]);
    } else {
        throw ERangeError("設計検証条件の設計速度の番号が範囲外です");
    }
    return a;
}

DATACHECK* PickSpeed(TKikaMstTBL& t, int) {
    return &t.SPEED;
}
DATACHECK* PickL(TKikaMstTBL& t, int) {
    return &t.L;
}
DATACHECK* PickCL(TKikaMstTBL& t, int jx) {
    return jx == 0 ? &t.CL_I : jx == 1 ? &t.CL_K : &t.CL_T;
}
DATACHECK* PickSKyoku(TKikaMstTBL& t, int) {
    return &t.SKyoku;
}
DATACHECK* PickCYOD(TKikaMstTBL& t, int) {
    return &t.CYO_D;
}
// jx is the same number as MINR_flg: 0 and 1 are single values, 2 to 4 the MINR_MAX entries, and
// anything else MINR_T.
DATACHECK* PickMINR(TKikaMstTBL& t, int jx) {
    if (jx == 0)
        return &t.MINR_R;
    if (jx == 1)
        return &t.MINR_H;
    if (jx >= 2 && jx <= 4)
        return &Entry(t.MINR_MAX, jx - 2);
    return &t.MINR_T;
}
DATACHECK* PickPARA1(TKikaMstTBL& t, int jx) {
    return &Entry(t.PARA1, jx == 0 ? 0 : 1);
}
DATACHECK* PickPARA2(TKikaMstTBL& t, int jx) {
    return &Entry(t.PARA2, jx == 0 ? 0 : 1);
}
DATACHECK* PickGENR(TKikaMstTBL& t, int jx) {
    return jx == 0 ? &t.GENR_K : &t.GENR_T;
}
DATACHECK* PickHOSO(TKikaMstTBL& t, int jx) {
    return &Entry(t.HOSO, jx);
}
DATACHECK* PickJARI(TKikaMstTBL& t, int jx) {
    return &Entry(t.JARI, jx);
}

// Delivers two neighbouring entries, jx and jx + 1, per table. Both must exist in every table
// visited, otherwise Entry raises ERangeError; the ten default ENKA1 rows allow jx 0 to 8.
Array_Pointer BuildPair(TKikaMstData& d, std::vector<DATACHECK> TKikaMstTBL::*list, int ino, int jx) {
    Array_Pointer a;
    auto add = [&](TKikaMstTBL& t, bool both) {
        DATACHECK& e0 = Entry(t.*list, jx);
        DATACHECK& e1 = Entry(t.*list, jx + 1);
        // For all tables only the first entry decides; for one table both must hold a value.
        // Default ENKA2 with jx 1 at 50 km/h has 1000 and no value: the full array includes the
        // pair, with -999 as its second number, while the single-table array is empty.
        if (e0.DATA >= 0 && (!both || e1.DATA >= 0)) {
            a.push_back(&e0.DATA);
            a.push_back(&e1.DATA);
        }
    };
    if (ino < 0) {
        for (auto& t : d.MSTTBL)
            add(t, false);
        // Skipped tables are made up for at the end, so the length is two places per table.
        a.resize(std::max(a.size(), 2 * d.MSTTBL.size()), nullptr);
    } else if (ino < int(d.MSTTBL.size())) {
        add(d.MSTTBL[size_t(ino)], true);
    } else {
        throw ERangeError("設計検証条件の設計速度の番号が範囲外です");
    }
    return a;
}

} // namespace

Array_Pointer TKikaMst_DATA::USGSPEED() {
    return Build(FData, {}, -1, 0, PickSpeed, FData.MSTTBL.size());
}
Array_Pointer TKikaMst_DATA::USGL1() {
    return Build(FData, {}, -1, 0, PickL, FData.MSTTBL.size());
}
Array_Pointer TKikaMst_DATA::USGL2() {
    return {Mark(FData.Ken.L_flg == 0), Mark(FData.Ken.L_flg == 1)};
}
// Two markers come first, one for each state of L_flg, hence the 2 added to the padded length.
Array_Pointer TKikaMst_DATA::GetUSGL3(int ino) {
    return Build(FData, {Mark(FData.Ken.L_flg == 0), Mark(FData.Ken.L_flg == 1)}, ino, 0, PickL,
                 FData.MSTTBL.size() + 2);
}
// Rows 1 and 2 carry the marker for CL_flg 0 and 1. Row 0 cannot be selected and has no marker.
Array_Pointer TKikaMst_DATA::GetUSGCL(int ino, int jx) {
    if (jx != 0)
        return Build(FData, {Mark(FData.Ken.CL_flg + 1 == jx)}, ino, jx, PickCL, FData.MSTTBL.size() + 1);
    Array_Pointer a = Build(FData, {}, ino, 0, PickCL, FData.MSTTBL.size() + 1);
    // Makes row 0 as long as a row with a marker: two places if the table has a value, one if not.
    // The value comes first here, not second.
    if (ino >= 0)
        a.resize(a.empty() ? 1 : 2, nullptr);
    return a;
}
Array_Pointer TKikaMst_DATA::GetUSGSKyoku1(int ino) {
    return Build(FData, {Mark(FData.Ken.CYO_HSYO == 1)}, ino, 0, PickSKyoku, FData.MSTTBL.size() + 1);
}
Array_Pointer TKikaMst_DATA::GetUSGSKyoku2(int ino) {
    Array_Pointer a{Mark(FData.Ken.CYO_HGOKU == 1)};
    // There is no value to show, so a null takes its place for the first five tables, the ones
    // with an SKyoku default.
    if (ino >= 0 && ino <= 4)
        a.push_back(nullptr);
    return a;
}
Array_Pointer TKikaMst_DATA::GetUSGCYOD(int ino) {
    return Build(FData, {Mark(FData.Ken.CYO_DOKU == 1)}, ino, 0, PickCYOD, FData.MSTTBL.size() + 1);
}
Array_Pointer TKikaMst_DATA::GetUSGMINR(int ino, int jx) {
    return Build(FData, {Mark(jx == FData.Ken.MINR_flg)}, ino, jx, PickMINR, FData.MSTTBL.size() + 1);
}
Array_Pointer TKikaMst_DATA::GetUSGPARA1(int ino, int jx) {
    return Build(FData, {Mark(jx == FData.Ken.PARA_flg)}, ino, jx, PickPARA1, FData.MSTTBL.size() + 1);
}
// PARA_flg counts on from PARA1, so row jx here stands for the selection jx + 2.
Array_Pointer TKikaMst_DATA::GetUSGPARA2(int ino, int jx) {
    return Build(FData, {Mark(jx + 2 == FData.Ken.PARA_flg)}, ino, jx, PickPARA2, FData.MSTTBL.size() + 1);
}
Array_Pointer TKikaMst_DATA::GetUSGGENR(int ino, int jx) {
    return Build(FData, {Mark(jx == FData.Ken.GENR_flg)}, ino, jx, PickGENR, FData.MSTTBL.size() + 1);
}
Array_Pointer TKikaMst_DATA::GetUSGPCC(int nIdx) {
    return {Mark(nIdx == FData.Ken.PCC_Index)};
}
Array_Pointer TKikaMst_DATA::GetUSGENKA1(int ino, int jx) {
    return BuildPair(FData, &TKikaMstTBL::ENKA1, ino, jx);
}
Array_Pointer TKikaMst_DATA::GetUSGENKA2(int ino, int jx) {
    return BuildPair(FData, &TKikaMstTBL::ENKA2, ino, jx);
}
Array_Pointer TKikaMst_DATA::GetUSGENTO1(int ino, int jx) {
    return BuildPair(FData, &TKikaMstTBL::ENTO1, ino, jx);
}
Array_Pointer TKikaMst_DATA::GetUSGENTO2(int ino, int jx) {
    return BuildPair(FData, &TKikaMstTBL::ENTO2, ino, jx);
}
// No markers here; jx goes straight to Entry, so a row beyond the list raises ERangeError.
Array_Pointer TKikaMst_DATA::GetUSGHOSO(int ino, int jx) {
    return Build(FData, {}, ino, jx, PickHOSO, FData.MSTTBL.size());
}
Array_Pointer TKikaMst_DATA::GetUSGJARI(int ino, int jx) {
    return Build(FData, {}, ino, jx, PickJARI, FData.MSTTBL.size());
}

} // namespace kel
