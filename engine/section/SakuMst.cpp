/*
 * Loads, upgrades, builds and saves a master of cross-section drawing settings, held as a list of
 * packed records and a parallel list of layer tables, where entry i of one belongs to entry i of
 * the other. Loading runs through ReadMaster, which lets each record repair its own tagged fields,
 * then applies the version upgrade and completes the layer table. Saving runs through WriteMaster,
 * which normalises the records in place as it writes them. Code that adds, swaps or removes
 * entries has to treat both lists alike, since WriteMaster and Exchange refuse lists of different
 * length.
 */
#include "engine/section/SakuMst.h"

#include "core/base/FileCache.h"
#include "core/values/TempFiles.h"
#include "engine/roaddata/RoadDataNotice.h"
#include "engine/roaddata/SakuMstLink.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

// Angles in the records are radians; 0.5235987755982988 is 30 degrees.
constexpr double kDeg30 = 0.5235987755982988;
constexpr double kDeg60 = 1.0471975511965976;

// The values are bit sets: 30 | 162 gives 190 for line and text together, and the two check
// variants add bit 1, so 30 becomes 31 and 190 becomes 191.
constexpr TCOlFLGS kLineOnly = 30, kTextOnly = 162, kLineText = 190, kLineCheck = 31, kLineTextCheck = 191;

// names is indexed by layer type: 0 for the LAYER_ names, 1 for the D- names, 2 for the C- names.
struct RowDef {
    const char* title;
    const char* names[3];
};

// The position of a row is its identity: InitSakuMstLayer picks colours, line types and modes by
// row number, and saved tables are matched by position. A row inserted in the middle would shift
// both, so the upgrade of short tables expects new rows at the end.
const RowDef kRows[kSakuMstLayerRows] = {
    {"図枠", {"LAYER_FRAME", "D-TTL", "C-TTL"}},
    {"タイトル", {"LAYER_FRAME", "D-TTL-TXT", "C-TTL-TXT"}},
    {"横断面", {"LAYER_ODN", "D-STR", "C-STR"}},
    {"盛土法面", {"LAYER_NORI", "D-STR", "C-STR"}},
    {"切土法面", {"LAYER_NORI", "D-STR", "C-STR"}},
    {"小段部", {"LAYER_NORI", "D-STR", "C-STR"}},
    {"現況線", {"LAYER_GENKYOU", "D-BGD", "C-STR"}},
    {"土層線", {"LAYER_DOSOU", "D-BGD", "C-STR"}},
    {"道路中心線(CL記号含む)", {"LAYER_ODN_TITLE", "D-BMK", "C-BMK"}},
    {"横断面旗上げ", {"LAYER_ODN_SNP", "D-STR-DIM", "C-STR-DIM"}},
    {"法面旗上げ", {"LAYER_NORI_SNP", "D-STR-DIM", "C-STR-DIM"}},
    {"小段旗上げ", {"LAYER_NORI_SNP", "D-STR-DIM", "C-STR-DIM"}},
    {"横断面勾配", {"LAYER_ODN_KOUBAI", "D-STR-TXT", "C-STR-DIM"}},
    {"法面勾配", {"LAYER_NORI_KOUBAI", "D-STR-TXT", "C-STR-DIM"}},
    {"路面高", {"LAYER_ODN_FH", "D-STR-HTXT", "C-STR-DIM"}},
    {"法面高", {"LAYER_NORI_H", "D-STR-HTXT", "C-STR-DIM"}},
    {"測点", {"LAYER_TITLE", "D-TTL-TXT", "C-BMK-GENE-TXT"}},
    {"計画高", {"LAYER_TITLE", "D-TTL-TXT", "C-BMK-GENE-TXT"}},
    {"ＧＨ", {"LAYER_TITLE", "D-TTL-TXT", "C-BMK-GENE-TXT"}},
    {"ＤＬ線", {"LAYER_ODN_DL", "D-BMK", "C-BMK"}},
    {"離れ旗上げ", {"LAYER_HANA_HATA", "D-STR-DIM", "C-STR-DIM"}},
    {"巾杭(境界線)", {"LAYER_HAB", "D-BMK-ROW", "C-BMK-ROW"}},
    {"巾杭(旗上げ)", {"LAYER_HAB", "D-BMK-ROW", "C-BMK-ROW"}},
    {"現況メモ", {"LAYER_TITLE", "D-TTL-TXT", "C-BMK-GENE-TXT"}},
    {"グリッド線", {"LAYER_ODN_DL", "D-BMK", "C-BMK"}},
    {"図割枠", {"LAYER_ODN_DL", "D-BMK", "C-BMK"}},
    {"現況延長線", {"LAYER_GENKYOU", "D-BGD", "C-STR"}},
    {"橋梁", {"LAYER_CES_LINE", "D-STR-STR1", "C-STR-BRDG"}},
    {"トンネル", {"LAYER_CES_LINE", "D-STR", "C-STR-TUN"}},
    {"ボックス", {"LAYER_CES_LINE", "D-STR-STRn", "C-STR-CRST"}},
};

// Indexed like the layer types, so template 1 goes with the D- names and template 2 with the C-
// names.
const char* const kTemplateNames[3] = {"", "国土交通省(H29.3)", "NEXCO(H29.9)"};

// Shared by all loads in the process, so the notice about an old master appears once per run.
std::atomic<bool> gOldMasterNoticeShown{false};

// Groups of defaults that both a new record and the upgrade of an older
// one set.
void SetTextDigitDefaults(TM4_OP3_SakuMstData& d) {
    d.HataMojiNum = 0;
    d.RomenMojiNum = d.KobaiMojiNum = 3;
    d.DLMojiNum = 2;
    d.StaMojiNum = 4;
    d.FHMojiNum = d.NoriMojiNum = d.NoriKobaiMojiNum = d.NoriRomenMojiNum = 3;
    d.RomenYajiHaba = 200;
    d.RomenYajiflg = 0;
    d.RomenYajiDeg = kDeg30;
    d.KobaiYajiHaba = 200;
    d.KobaiYajiflg = 0;
    d.KobaiYajiDeg = kDeg30;
    d.HataLevel1 = d.HataLevel2 = d.HataLevel3 = 1;
    d.Syuyou = 0;
    d.GHMojiNum = 2;
}

// Applied to new records and, in UpgradeSakuMst, to records of file versions 10.0 to 10.3.
void SetGradientDigitDefaults(TM4_OP3_SakuMstData& d) {
    d.KobaiKetaflg = 1;
    d.NoriKobaiKetaflg = 0;
    d.NoriLenKetaflg = 1;
    d.KobaiYNum = 4;
    d.NoriKobaiYNum = 3;
    d.NoriLenYNum = 4;
}

void SetOffsetLabelDefaults(TM4_OP3_SakuMstData& d) {
    d.Hanaflg = 1;
    d.HanaGH = 100;
    d.HanaHeight = 1000;
    d.HanaDasi = 100;
}

void SetWidthStakeDefaults(TM4_OP3_SakuMstData& d) {
    d.HabHanaflg = 1;
    d.HabHanaAki = 200;
    d.HabHanaHeight = 1000;
    d.HabHanaDasi = 100;
    d.HabNameflg = 1;
    d.HabNameHeight = 700;
    d.HabNameDeg = 6000;
}

// Fills fields that a stored record may predate. An InitTag other than 65535 means none of the
// tagged fields were set, so all get defaults; otherwise VerTag tells which groups are absent. A
// record with VerTag 1 gets both groups below, one with VerTag 2 just the HogoHata pair.
void CheckSakuMstTag(TM4_OP3_SakuMstData& d) {
    if (d.InitTag != 65535) {
        d.InitTag = 65535;
        d.VerTag = 3;
        d.DLGridPitX = 10;
        d.DLGridPitY = 10;
        // Differs on purpose of data state from SetSakuMstDefault: an untagged record read from a
        // stream gets 0 here, a new record gets 1.
        d.OmitStaFlg = 0;
        d.CLNotGH = 0;
        d.HanaNext = 700;
        d.NoriMeterflg = 0;
        d.HogoHataflg = 1;
        d.HogoHataLv = 1;
        return;
    }
    // VerTag itself is not raised here; SaveToStream stamps 3 when the record is next written.
    if (d.VerTag < 2) {
        d.HanaNext = 700;
        d.NoriMeterflg = 0;
    }
    if (d.VerTag < 3) {
        d.HogoHataflg = 1;
        d.HogoHataLv = 1;
    }
}

// Folds the case of the first character alone, and a must be an upper-case ASCII letter because
// the lower-case form is computed as a + 32.
bool StartsNoCase(const std::string& s, char a, char b) {
    return s.size() >= 2 && (s[0] == a || s[0] == char(a + 32)) && s[1] == b;
}

// The layer type of a table by its first named row: 1 for "D-", 2 for "C-".
int32_t DetectLayerType(const TCSXFSetLAYERS& t) {
    // The first row with a name decides, even when its prefix is unknown: a table starting with
    // "LAYER_FRAME" yields 0 without looking further. The line name takes precedence over the text
    // name.
    for (int32_t i = 0; i < t.Count(); ++i) {
        const std::string ln = t.GetLineName(i).bytes(), mn = t.GetMojiName(i).bytes();
        if (ln.empty() && mn.empty())
            continue;
        const std::string& n = ln.empty() ? mn : ln;
        if (StartsNoCase(n, 'D', '-'))
            return 1;
        if (StartsNoCase(n, 'C', '-'))
            return 2;
        return 0;
    }
    return 0;
}

// Appends the record and its table together, which keeps the two lists in step.
void AppendTemplate(int32_t index, TM4_OP3_SakuMstHeader& h, TSakuMstLayers& layers) {
    TM4_OP3_SakuMstData d{};
    auto t = std::make_unique<TCSXFSetLAYERS>();
    InitSakuMstData(index, d, *t);
    h.data.push_back(d);
    layers.push_back(std::move(t));
}

// Stream form: major, minor, count and a zero, then each record followed directly by its table.
// The length check comes before the first write, so a mismatch leaves the stream untouched. The
// header takes the current version numbers as a side effect.
void WriteMaster(TStream& S, TM4_OP3_SakuMstHeader& h, TSakuMstLayers& layers) {
    if (layers.size() != h.data.size())
        throw EKelError("TeskSECT.MST: layer tables do not match the records");
    h.MajorVer = kSakuMstMajorVer;
    h.MinorVer = kSakuMstMinorVer;
    WriteValue(S, h.MajorVer);
    WriteValue(S, h.MinorVer);
    WriteValue(S, h.Num());
    WriteValue(S, int32_t(0));
    for (size_t i = 0; i < h.data.size(); ++i) {
        h.data[i].SaveToStream(S);
        layers[i]->SaveToStream_F(S);
    }
}

// Fills h and layers step by step, so an exception can leave them partly filled; callers pass
// fresh objects and hand them over after success.
void ReadMaster(TStream& S, TM4_OP3_SakuMstHeader& h, TSakuMstLayers& layers) {
    int32_t major = 0, minor = 0, num = 0, reserved = 0;
    ReadValue(S, major);
    ReadValue(S, minor);
    ReadValue(S, num);
    ReadValue(S, reserved);
    // A higher minor number is accepted; a higher major number is refused before any record is
    // read.
    if (major > kSakuMstMajorVer)
        throw EReadError("TeskSECT.MST : Unknown version (" + std::to_string(major) + "." +
                         std::to_string(minor) + ")");
    // Bounds the count by the bytes left before resize allocates memory. Layer tables are not
    // counted, so this is an upper limit and a truncated file can still fail later.
    if (num < 0 || int64_t(num) > BytesLeft(S) / int64_t(sizeof(TM4_OP3_SakuMstData)))
        throw EReadError("TeskSECT.MST: invalid entry count");
    const bool old = major < kSakuMstMajorVer;
    h.data.resize(size_t(num));
    layers.clear();
    for (int32_t i = 0; i < num; ++i) {
        TM4_OP3_SakuMstData& d = h.data[size_t(i)];
        d.LoadFromStream(S);
        // Has to follow LoadFromStream, which settles the tagged fields; this step handles the
        // fields that depend on the file version.
        UpgradeSakuMst(d, major, minor);
        auto t = std::make_unique<TCSXFSetLAYERS>();
        // Files of an older major version are read as records back to back with no table between
        // them, so each record gets the default table of type 0.
        if (old) {
            t->SetCount(kSakuMstLayerRows);
            for (int32_t r = 0; r < kSakuMstLayerRows; ++r)
                InitSakuMstLayer(*t, r, 0);
        } else {
            t->LoadFromStream_F(S);
            if (t->Count() < kSakuMstLayerRows) {
                // Both values must be taken before SetCount changes the count. A table of 27 rows
                // starting with "D-TTL" gives type 1 and from 27, so rows 27 to 29 are filled with
                // D- names and the stored rows stay as they are.
                const int32_t type = DetectLayerType(*t), from = t->Count();
                t->SetCount(kSakuMstLayerRows);
                for (int32_t r = from; r < kSakuMstLayerRows; ++r)
                    InitSakuMstLayer(*t, r, type);
            }
        }
        // Row 1, the title, is forced to text mode whatever the file holds.
        t->SetMode(1, kTextOnly);
        layers.push_back(std::move(t));
    }
    // The templates go behind the records of the file, so the indexes of those records do not
    // change.
    if (minor < 4) {
        AppendTemplate(1, h, layers);
        AppendTemplate(2, h, layers);
    }
    h.MajorVer = kSakuMstMajorVer;
    h.MinorVer = kSakuMstMinorVer;
    // The flag is touched for old files alone, and exchange makes the test and the set one step,
    // so concurrent loads cannot both show the notice.
    if (old && !gOldMasterNoticeShown.exchange(true))
        DataNotice(
            TDataNoticeKind::Information,
            "横断図マスタの設定項目が変更されました。\r横断図マスタのレイヤ名等の内容を確認してください。");
}

} // namespace

// ---------------------------------------------------------------- record

std::string TM4_OP3_SakuMstData::Name() const {
    // A name that fills the whole field has no terminating zero, so the search and the length are
    // limited to the field size.
    const char* e = static_cast<const char*>(std::memchr(comment, 0, sizeof comment));
    return FromAnsi(std::string_view(comment, e ? size_t(e - comment) : sizeof comment));
}

// Reads into a local record first: if the read throws, this record keeps its former contents.
void TM4_OP3_SakuMstData::LoadFromStream(TStream& S) {
    TM4_OP3_SakuMstData d;
    S.ReadBuffer(&d, sizeof d);
    CheckSakuMstTag(d);
    *this = d;
}

// Changes the record as well as writing it: angles are rounded to hundredths of a degree, the tags
// are set and the filler fields zeroed. Same depends on this, because it compares the written
// bytes.
void TM4_OP3_SakuMstData::SaveToStream(TStream& S) {
    YajiDeg = RoundDegree(YajiDeg);
    RomenDeg = RoundDegree(RomenDeg);
    NoriRomenDeg = RoundDegree(NoriRomenDeg);
    RomenYajiDeg = RoundDegree(RomenYajiDeg);
    KobaiYajiDeg = RoundDegree(KobaiYajiDeg);
    InitTag = 65535;
    VerTag = 3;
    std::memset(dummy1, 0, sizeof dummy1);
    std::memset(dummy2, 0, sizeof dummy2);
    std::memset(Dummy3, 0, sizeof Dummy3);
    std::memset(dummy4, 0, sizeof dummy4);
    std::memset(dummy5, 0, sizeof dummy5);
    std::memset(dummy6, 0, sizeof dummy6);
    S.WriteBuffer(this, sizeof *this);
}

// Works on copies, since SaveToStream modifies its record. Filler bytes and angle differences lost
// in rounding do not count: 30.001 and 30.004 degrees are both written as 30.00. The name field is
// part of the comparison.
bool TM4_OP3_SakuMstData::Same(const TM4_OP3_SakuMstData& Source) const {
    TM4_OP3_SakuMstData a = *this, b = Source;
    TMemoryStream sa, sb;
    a.SaveToStream(sa);
    b.SaveToStream(sb);
    return sa.Bytes() == sb.Bytes();
}

// Sets the listed fields and leaves the name alone; InitSakuMstData zeroes the record beforehand
// so that the remaining fields are defined too.
void SetSakuMstDefault(TM4_OP3_SakuMstData& d) {
    d.idouryou = 1;
    d.Hataflg = 1;
    d.HataAki = 200;
    d.HataHeight = 3000;
    d.HataDasi = 100;
    d.HataNext = 700;
    d.Romenflg = 1;
    d.RomenAutoflg = 1;
    d.RomenAki = 0;
    d.RomenHeight = 1000;
    d.Noriflg = 1;
    d.NoriHataflg = 1;
    d.NoriRomenflg = 1;
    d.NoriHataAki = 100;
    d.NoriHataHeight = 700;
    d.NoriHataDasi = 100;
    d.NoriRomenAki = 0;
    d.NoriRomenHeight = 1000;
    d.Kodanflg = 1;
    d.KodanHataAki = 200;
    d.KodanHataHeight = 2000;
    d.KodanHataDasi = 100;
    d.CenterUeAki = 1000;
    d.CenterSitaAki = 500;
    d.YajiHaba = 200;
    d.Yajiflg = 0;
    d.YajiDeg = kDeg30;
    d.Kobaiflg = 1;
    d.KobaiAki = 100;
    d.InitTag = 65535;
    d.VerTag = 3;
    d.DLGridPitX = 10;
    d.DLGridPitY = 10;
    d.OmitStaFlg = 1;
    d.CLNotGH = 0;
    d.HanaNext = 700;
    d.NoriMeterflg = 0;
    d.HogoHataflg = 1;
    d.HogoHataLv = 1;
    d.RomenDeg = kDeg60;
    d.NoriRomenDeg = kDeg60;
    SetTextDigitDefaults(d);
    SetGradientDigitDefaults(d);
    SetOffsetLabelDefaults(d);
    d.HanaMojiNum = 3;
    d.HataPlotAll = 1;
    SetWidthStakeDefaults(d);
    d.hosouFlg = 0;
    d.hosou1 = d.hosou2 = d.hosou3 = 0;
    d.GenFlg = d.DlFlg = d.DisableGenOpt = 0;
    d.NoriHVFlg = 0;
}

// Steps are cumulative by file version: a 10.2 record gets the text, gradient and offset label
// defaults, a 10.3 record the last two, a 10.4 record the offset labels.
void UpgradeSakuMst(TM4_OP3_SakuMstData& d, int32_t MajorVer, int32_t MinorVer) {
    if (MajorVer == 10 && MinorVer < 3)
        SetTextDigitDefaults(d);
    if (MajorVer == 10 && MinorVer < 4)
        SetGradientDigitDefaults(d);
    const double twoPi = 2 * 3.14159265358979323846;
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // replaced by 60 degrees as well.
    if (!(d.RomenDeg >= 0 && d.RomenDeg <= twoPi))
        d.RomenDeg = kDeg60;
    if (!(d.NoriRomenDeg >= 0 && d.NoriRomenDeg <= twoPi))
        d.NoriRomenDeg = kDeg60;
    if (MajorVer == 10 && MinorVer <= 4)
        SetOffsetLabelDefaults(d);
    if (MajorVer <= 35 || MinorVer < 1)
        SetWidthStakeDefaults(d);
    // Records up to version 45.1 are set to 0; from 45.2 on the stored value is kept.
    if (MajorVer < 45 || (MajorVer == 45 && MinorVer <= 1))
        d.NoriHVFlg = 0;
}

// Sets one row in three passes: common values, then exceptions by type, then the mode by row. A
// row or type out of range is ignored without an error, and a table that is too short grows to
// hold the row. Row 26 of type 1, for example, ends with name "D-BGD", colour 7, line type 1,
// checked, and the line-check mode.
void InitSakuMstLayer(TCSXFSetLAYERS& t, int32_t row, int32_t type) {
    if (row < 0 || row >= kSakuMstLayerRows || type < 0 || type > 2)
        return;
    if (t.Count() <= row)
        t.SetCount(row + 1);
    const RowDef& def = kRows[row];
    t.SetLname(row, ToAnsi(def.title));
    // Starting value; it survives for the rows the last block does not name, such as 9 to 12 and
    // 19.
    t.SetMode(row, kLineText);
    t.SetChecked(row, false);
    t.SetColor(row, 7);
    t.SetLineType(row, 0);
    t.SetLineWidth(row, 0);
    t.SetMojiFont(row, AnsiString());
    t.SetMojiSize(row, 300);
    const AnsiString name(def.names[type]);
    t.SetLineName(row, name);
    t.SetMojiName(row, name);
    // Both ends are included: in(2, 5) covers rows 2, 3, 4 and 5.
    auto in = [row](int a, int b) { return row >= a && row <= b; };
    if (type == 0) {
        if (row == 7 || row == 24 || row == 26)
            t.SetLineType(row, 1);
        if (row == 8)
            t.SetLineType(row, 7);
        if (row == 26)
            t.SetChecked(row, true);
    } else if (type == 1) {
        if (row == 0 || row == 8 || row == 19)
            t.SetColor(row, 2);
        if (in(2, 5) || in(27, 29))
            t.SetColor(row, 1);
        if (row == 24)
            t.SetColor(row, 4);
        if (row == 8 || row == 19)
            t.SetLineType(row, 7);
        if (row == 24 || row == 26)
            t.SetLineType(row, 1);
        if (in(26, 29))
            t.SetChecked(row, true);
        if (row == 1)
            t.SetMojiSize(row, 1400);
    } else {
        if (in(2, 5) || row == 26)
            t.SetColor(row, 6);
        if (row == 6 || row == 7)
            t.SetColor(row, 3);
        if (row == 21 || row == 22)
            t.SetColor(row, 30);
        if (in(27, 29))
            t.SetColor(row, 1);
        if (row == 0)
            t.SetLineWidth(row, 4);
        if (row == 1)
            t.SetMojiSize(row, 1400);
        if (in(26, 29))
            t.SetChecked(row, true);
    }
    // Runs last and for all three types, so it overrides the mode set above. The order of the
    // branches matters little because their row sets do not overlap.
    if (row == 0 || in(2, 8) || row == 21)
        t.SetMode(row, kLineOnly);
    else if (row == 1 || row == 13 || row == 17 || row == 18 || row == 23)
        t.SetMode(row, kTextOnly);
    else if (row == 16) {
        t.SetMode(row, kTextOnly);
        // Replaces the common size of 300 for this row in all types.
        t.SetMojiSize(row, 500);
    } else if (row == 24)
        t.SetMode(row, kLineTextCheck);
    else if (in(25, 29))
        t.SetMode(row, kLineCheck);
}

// index selects the template name and the layer type at once. With 0 the name stays empty and the
// LAYER_ names are used; with an index outside 0 to 2 the table gets its rows, but
// InitSakuMstLayer leaves them unset.
void InitSakuMstData(int32_t index, TM4_OP3_SakuMstData& data, TCSXFSetLAYERS& table) {
    std::memset(&data, 0, sizeof data);
    const char* name = (index == 1 || index == 2) ? kTemplateNames[index] : "";
    const AnsiString a = ToAnsi(name);
    // Copies at most one byte less than the field, so the zero from memset remains as terminator.
    std::memcpy(data.comment, a.data(), std::min(a.size(), sizeof data.comment - 1));
    SetSakuMstDefault(data);
    table.SetCount(kSakuMstLayerRows);
    for (int32_t r = 0; r < kSakuMstLayerRows; ++r)
        InitSakuMstLayer(table, r, index);
}

// Rounds by way of decimal text, from the exact binary value: 2.675 with 2 digits gives 2.67,
// since the stored double lies just below 2.675. Infinity and NaN come back unchanged.
double RoundFixed(double a, int digits) {
    if (!std::isfinite(a))
        return a;
    // Large enough for any finite double: up to 309 digits before the point, a sign, the point and
    // 18 decimals.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, std::clamp(digits, 0, 18));
    if (r.ec != std::errc())
        return a;
    double v = a;
    std::from_chars(buf, r.ptr, v);
    return v;
}

double RoundDegree(double a) {
    // A value of a billion degrees or more (no angle of this master) has no
    // hundredths left to round: it stays as it is, so that rounding again
    // never moves it. Below, the rounded value rounds to itself.
    const double deg = a * 57.29577951308232;
    // The negated comparison also returns NaN unchanged.
    if (!(std::fabs(deg) < 1e9))
        return a;
    // 1.0472 radians is about 60.0001 degrees, becomes 60.00 and returns as about 1.0471976.
    return RoundFixed(deg, 2) * 0.017453292519943295;
}

// Entry i stands for the number i + 1: 20 circled characters for 1 to 20, then "[21]" to "[25]".
// The list is built on first use and the reference stays valid afterwards.
const std::vector<std::string>& CircledNumbers() {
    static const std::vector<std::string> t = [] {
        std::vector<std::string> v;
        for (char32_t c = 0x2460; c <= 0x2473; ++c) {
            std::string s;
            AppendUtf8CodePoint(s, c);
            v.push_back(s);
        }
        for (int i = 21; i <= 25; ++i)
            v.push_back("[" + std::to_string(i) + "]");
        return v;
    }();
    return t;
}

// Titles come in the row order of kRows, so an index here is also a row index of a layer table.
const std::vector<std::string>& SakuMstRowTitles() {
    static const std::vector<std::string> t = [] {
        std::vector<std::string> v;
        for (const RowDef& r : kRows)
            v.push_back(r.title);
        return v;
    }();
    return t;
}

// ---------------------------------------------------------------- master

void TM4_OP3_SakuMstHeader::Exchange(int32_t ix1, int32_t ix2, TSakuMstLayers& layers) {
    // Tests the list lengths as well as the indexes, so a swap cannot separate a record from its
    // table.
    if (ix1 < 0 || ix2 < 0 || ix1 >= Num() || ix2 >= Num() || size_t(Num()) != layers.size())
        throw ERangeError("TM4_OP3_SakuMstHeader: index out of range");
    std::swap(data[size_t(ix1)], data[size_t(ix2)]);
    std::swap(layers[size_t(ix1)], layers[size_t(ix2)]);
}

// Exchange sort by the UTF-16 code units of the names, not by a language collation. Equal names
// are not swapped with each other, yet their order can change: B1, B2, A with equal B names
// becomes A, B2, B1.
void TM4_OP3_SakuMstHeader::SortData(TSakuMstLayers& layers) {
    for (int32_t i = 0; i + 1 < Num(); ++i)
        for (int32_t j = i; j < Num(); ++j)
            if (Utf8ToUtf16(data[size_t(i)].Name()) > Utf8ToUtf16(data[size_t(j)].Name()))
                Exchange(i, j, layers);
}

std::string SakuMstFileName() {
    // Joined without a separator, so the folder name has to bring its own.
    return GetMasterFolder() + "TeskSECT.MST";
}

void FreeSakuMst(std::unique_ptr<TM4_OP3_SakuMstHeader>& header, std::unique_ptr<TSakuMstLayers>& layers) {
    header.reset();
    layers.reset();
}

// Both pointers are released first, so after a failed load they are null and the previous master
// is gone.
void LoadSakuMstFile(const std::string& FileName, std::unique_ptr<TM4_OP3_SakuMstHeader>& header,
                     std::unique_ptr<TSakuMstLayers>& layers) {
    FreeSakuMst(header, layers);
    TMemoryStream ms;
    ms.LoadFromFile(FileName);
    ms.SetPosition(0);
    LoadSakuMstStream(ms, header, layers);
}

void LoadSakuMstStream(TStream& S, std::unique_ptr<TM4_OP3_SakuMstHeader>& header,
                       std::unique_ptr<TSakuMstLayers>& layers) {
    FreeSakuMst(header, layers);
    // Built in locals and moved out after ReadMaster succeeds, so the caller gets a complete pair
    // or two null pointers.
    auto h = std::make_unique<TM4_OP3_SakuMstHeader>();
    auto l = std::make_unique<TSakuMstLayers>();
    ReadMaster(S, *h, *l);
    header = std::move(h);
    layers = std::move(l);
}

void SaveSakuMstStream(TStream& S, TM4_OP3_SakuMstHeader& header, TSakuMstLayers& layers) {
    WriteMaster(S, header, layers);
}

void LoadSakuMst(std::unique_ptr<TM4_OP3_SakuMstHeader>& header, std::unique_ptr<TSakuMstLayers>& layers) {
    FreeSakuMst(header, layers);
    const std::string name = SakuMstFileName();
    if (win::FileExists(name)) {
        LoadSakuMstFile(name, header, layers);
        return;
    }
    // No master yet: the default one, written and read back in memory (no
    // file is left behind).
    TM4_OP3_SakuMstHeader def;
    TSakuMstLayers defLayers;
    // Going through WriteMaster and ReadMaster gives the default the same normalising as a master
    // loaded from a file.
    AppendTemplate(1, def, defLayers);
    TMemoryStream ms;
    WriteMaster(ms, def, defLayers);
    ms.SetPosition(0);
    auto h = std::make_unique<TM4_OP3_SakuMstHeader>();
    auto l = std::make_unique<TSakuMstLayers>();
    ReadMaster(ms, *h, *l);
    header = std::move(h);
    layers = std::move(l);
}

// The master is assembled in memory first, so an exception from WriteMaster occurs before the file
// is touched.
void SaveSakuMstFile(const std::string& FileName, TM4_OP3_SakuMstHeader& header, TSakuMstLayers& layers) {
    TMemoryStream ms;
    WriteMaster(ms, header, layers);
    ms.SaveToFile(FileName);
}

void SaveSakuMst(TM4_OP3_SakuMstHeader& header, TSakuMstLayers& layers) {
    SaveSakuMstFile(SakuMstFileName(), header, layers);
}

// An existing file is left as it is; otherwise a master with template 1 is written.
void MakeDefaultSakuMst(const std::string& FileName) {
    if (win::FileExists(FileName))
        return;
    TM4_OP3_SakuMstHeader h;
    TSakuMstLayers l;
    AppendTemplate(1, h, l);
    SaveSakuMstFile(FileName, h, l);
}

// Returns the first entry whose record and table both match, or -1. Each test by Same writes both
// records to memory, so the cost grows with the number of entries.
int32_t FindSakuMst(const TM4_OP3_SakuMstHeader& header, const TSakuMstLayers& layers,
                    const TM4_OP3_SakuMstData& data, const TCSXFSetLAYERS& table) {
    for (int32_t i = 0; i < header.Num() && size_t(i) < layers.size(); ++i)
        if (header.data[size_t(i)].Same(data) && layers[size_t(i)]->CheckSXFSetLAYERS(table))
            return i;
    return -1;
}

// Stores copies, so the caller keeps its table. Duplicates are not checked; FindSakuMst can be
// called first to avoid them. The result is true in every case.
bool AddSakuMst(const TM4_OP3_SakuMstData& data, const TCSXFSetLAYERS& table, TM4_OP3_SakuMstHeader& header,
                TSakuMstLayers& layers) {
    header.data.push_back(data);
    auto t = std::make_unique<TCSXFSetLAYERS>();
    table.AssignTo(*t);
    layers.push_back(std::move(t));
    return true;
}

// ---------------------------------------------------------------- master choice form

namespace {

// Adapts the master to an interface that passes records as raw bytes. The two pointers are set and
// released together, and both are null until a load or the first added entry.
class TSakuMstAccess final : public ISakuMstAccess {
public:
    // The kel:: prefix is needed because the member of the same name hides the free function.
    void LoadSakuMst() override { kel::LoadSakuMst(FHeader, FLayers); }
    void SaveSakuMst() override {
        if (FHeader && FLayers)
            kel::SaveSakuMst(*FHeader, *FLayers);
    }
    int32_t Count() const override { return FHeader ? FHeader->Num() : 0; }
    const uint8_t* Record(int32_t i) const override {
        // Points into the vector, so the address is valid until the next load or added entry. A
        // master must be present; a bad index then throws from at().
        return reinterpret_cast<const uint8_t*>(&FHeader->data.at(size_t(i)));
    }
    const TCSXFSetLAYERS& Table(int32_t i) const override { return *FLayers->at(size_t(i)); }
    int32_t IndexOfSakuMst(const uint8_t* Rec, const TCSXFSetLAYERS& Table) const override {
        if (!FHeader || !FLayers || !Rec)
            return -1;
        TM4_OP3_SakuMstData d;
        // Rec must supply a full record; copying the bytes puts no alignment demand on the
        // caller's buffer.
        std::memcpy(&d, Rec, sizeof d);
        return FindSakuMst(*FHeader, *FLayers, d, Table);
    }
    void AddSakuMst(const uint8_t* Rec, const TCSXFSetLAYERS& Table) override {
        if (!Rec)
            return;
        if (!FHeader) {
            FHeader = std::make_unique<TM4_OP3_SakuMstHeader>();
            FLayers = std::make_unique<TSakuMstLayers>();
        }
        TM4_OP3_SakuMstData d;
        std::memcpy(&d, Rec, sizeof d);
        kel::AddSakuMst(d, Table, *FHeader, *FLayers);
    }

private:
    std::unique_ptr<TM4_OP3_SakuMstHeader> FHeader;
    std::unique_ptr<TSakuMstLayers> FLayers;
};

// The raw byte exchange and the file form both rely on this size, so a changed field layout stops
// the build here.
static_assert(sizeof(TM4_OP3_SakuMstData) == kSakuMstDataSize);

} // namespace

// The factory creates a new object on each call, each with its own copy of the master, so changes
// in one are not seen by another until saved and loaded again.
void RegisterSakuMstAccess() {
    SetSakuMstFactory([] { return std::unique_ptr<ISakuMstAccess>(std::make_unique<TSakuMstAccess>()); });
}

} // namespace kel
