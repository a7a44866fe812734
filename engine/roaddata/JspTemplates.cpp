// The built-in data of the profile drawing master: five band output
// templates, the fixed SXF entry sets, the band entries and the layer-name
// tables of the three drawing standards.
#include "engine/roaddata/JspData.h"
#include "engine/roaddata/internal/MasterFields.h"
#include "platform/sys/Codec.h"

#include <cstring>

namespace kel {

using roaddata::StoreAnsiField;

namespace jsp {

namespace {

// Copied into font fields of size 20 with a limit of 19. In Shift-JIS the name takes 13 bytes, so
// it fits; a replacement face has to stay within the same limit.
const char* const kGothic = "ＭＳ ゴシック";

// The index is the OBIType number, and BandRow::type is copied into OBIType, so entries must not
// be reordered or removed: 4 is 単距離, 18 is 国土交通省 片勾配すり付け図. The names here have one space after the
// agency where the BandRow names have two, so equal-looking strings from the two tables do not
// compare equal.
const char* const kBandTypeNames[26] = {"国土交通省 測点",
                                        "道路公団 測点",
                                        "北海道 測点",
                                        "鉄道 粁程",
                                        "単距離",
                                        "累加距離",
                                        "地盤高",
                                        "計画高",
                                        "切土高",
                                        "盛土高",
                                        "国土交通省 勾配(ｉ及びＬ表示)",
                                        "道路公団 勾配(風車表示)",
                                        "北海道 勾配",
                                        "鉄道 勾配",
                                        "国土交通省 平面曲線",
                                        "道路公団 平面曲線",
                                        "北海道 平面曲線",
                                        "鉄道 平面曲線",
                                        "国土交通省 片勾配すり付け図",
                                        "道路公団 片勾配すり付け図",
                                        "北海道 片勾配すり付け図",
                                        "北海道 補正値",
                                        "北海道 補正区分(VCL/VCI表示)",
                                        "北海道 仮施工基面高",
                                        "拡幅すり付け図",
                                        "ブランク"};

// One drawing element with two attribute groups side by side, the cad columns and the jh columns.
// FixedSxfEntries takes one whole group by its flag, so both halves of a row have to be filled in.
// An empty line or text string is passed on as an empty layer name.
struct FixedRow {
    const char* name;
    uint16_t cadMode;
    int32_t cadColor;
    const char *cadLine, *cadText;
    int32_t cadSize;
    uint16_t jhMode;
    int32_t jhColor;
    const char *jhLine, *jhText;
    int32_t jhSize;
};
// FixedSxfEntries returns the entries in this row order and counts to a literal 19, so a new row
// needs that number changed there too. The layer names are repeated in the first 19 rows of the
// table in MakeStandardLayerTable wherever this table has a non-empty one; a renamed layer has to
// be changed in both to keep them in step.
const FixedRow kFixed[19] = {
    {"図枠", 23, 2, "D-TTL", "", 0, 23, 7, "D-FRAM", "", 0},
    {"タイトル", 227, 7, "", "D-TTL-TXT", 1200, 226, 7, "", "D-FRAM-TXT", 1200},
    {"スケール", 227, 7, "", "D-TTL-TXT", 500, 226, 7, "", "D-FRAM-TXT", 600},
    {"タイトル(帯項目)", 34, 7, "", "D-TTL-TXT", 999, 34, 7, "", "D-TTL-BAND", 999},
    {"目盛り", 247, 7, "D-TTL-BAND", "D-TTL-BAND", 350, 247, 7, "D-BSLINE", "D-BSLINE-TXT", 350},
    {"スケールマーク", 247, 7, "D-TTL-BAND", "D-TTL-BAND", 350, 247, 7, "D-BSLINE", "D-BSLINE-TXT", 350},
    {"縦断曲線", 4, 1, "D-STR", "", 350, 4, 6, "D-STR", "", 350},
    {"縦断接線", 22, 1, "D-STR", "", 350, 22, 6, "D-STR", "", 350},
    {"縦断線形旗上げ", 247, 7, "D-STR-HTXT", "D-STR-HTXT", 350, 247, 7, "D-STR-HTXT", "D-STR-HTXT", 350},
    {"平面線形旗上げ", 247, 7, "D-STR-HTXT", "D-STR-HTXT", 350, 247, 7, "D-STR-HTXT", "D-STR-HTXT", 350},
    {"地盤高線", 23, 7, "D-BGD", "", 350, 23, 3, "D-BGD", "", 350},
    {"地盤高メッシュ", 23, 7, "D-TTL-BAND", "", 350, 23, 7, "D-BSLINE", "", 350},
    {"縦断勾配図", 22, 7, "D-TTL-BAND", "", 350, 22, 7, "D-TTL-BAND", "", 350},
    {"平面線形曲率図", 22, 7, "D-TTL-BAND", "", 350, 22, 7, "D-TTL-BAND", "", 350},
    {"横断勾配すり付け図", 22, 7, "D-TTL-BAND", "", 350, 22, 7, "D-TTL-BAND", "", 350},
    {"拡幅すり付け図", 22, 7, "D-TTL-BAND", "", 350, 22, 7, "D-TTL-BAND", "", 350},
    {"配置図", 247, 7, "D-BMK", "D-BMK-HTXT", 350, 247, 7, "D-TTL-BAND", "D-TTL-BAND", 350},
    {"埋設凾", 23, 7, "D-BGD-CRST", "", 350, 23, 7, "D-TTL-BAND", "", 350},
    {"参照横断面", 23, 7, "D-BGD", "", 350, 23, 7, "D-TTL-BAND", "", 350},
};

// The values given per template; MakeData adds the constants that all templates share. Rows are
// filled by position and integer literals convert to double, so two swapped columns would still
// compile. The pairs JW_I0, JW_I1 and SC0, SC1 become the two elements of JW_I and SCMark.
struct DataCol {
    double Left, Haba, Smax, Btm, Itm, JWH, JW_I0, JW_I1, SC0, SC1;
    int32_t sokFlg, kataflg;
    uint8_t Layout;
};
// Indexed by template number, in step with the names in MakeTemplates and with kEntryNames. Row 1,
// for example, gives Left 20, Haba 80, Smax 800, sokFlg 2 and kataflg 1. Rows 0 and 4 hold equal
// values but are separate, so a change to one does not reach the other.
const DataCol kData[5] = {
    {40, 10, 650, 10, 1.5, 300, 25, 5, 30, 10, 1, 0, 0}, {20, 80, 800, 10, 10, 350, 20, 0, 40, 10, 2, 1, 0},
    {20, 30, 650, 10, 3, 450, 45, 10, 15, 15, 1, 0, 0},  {40, 6, 650, 10, 1.5, 300, 48, 0, 15, 10, 0, 0, 1},
    {40, 10, 650, 10, 1.5, 300, 25, 5, 30, 10, 1, 0, 0},
};

// The type tells the kind of band, while name, t1 and t2 are free text: type 7 has the title 計画高
// in kT0 but 施工基面高 in kT2. t2 is the second part of a title such as 仮施工 + 基面高 and is empty for a
// title in one part.
struct BandRow {
    const char *name, *t1, *t2;
    int32_t type;
    double H, Kan;
    int32_t Sketa;
    bool cl;
    int32_t TMojiD, fs0, fs1, Sketa2;
};
// Row i belongs to entry i of kEntryNames[0], whose text carries the number i + 1, so both lists
// have to be edited together. The same pairing holds for the other kT tables.
const BandRow kT0[] = {
    {"国土交通省  片勾配すり付け図", "片勾配", "すり付け図", 18, 20, 2, 3, true, 0, 390, 350, 0},
    {"国土交通省  平面曲線", "曲率", "", 14, 20, 2, 3, true, 1, 390, 350, 0},
    {"国土交通省  測点", "測点", "", 0, 20, 2, 3, false, 1, 390, 350, 0},
    {"単距離", "単距離", "", 4, 20, 2, 3, false, 1, 390, 350, 0},
    {"累加距離", "累加距離", "", 5, 20, 2, 3, false, 1, 390, 350, 0},
    {"地盤高", "地盤高", "", 6, 20, 2, 3, false, 1, 390, 350, 0},
    {"計画高", "計画高", "", 7, 20, 2, 3, false, 1, 390, 350, 0},
    {"切土高", "切土高", "", 8, 20, 2, 3, false, 1, 390, 350, 0},
    {"盛土高", "盛土高", "", 9, 20, 2, 3, false, 1, 390, 350, 0},
    {"国土交通省  勾配(ｉ及びＬ表示)", "勾配", "", 10, 20, 2, 3, false, 1, 390, 350, 0},
};
// H differs by kind here: 80 for type 19, 50 for type 15, 40 for type 11 and 20 for the rest. The
// last row has two empty titles, so its TMoji1 and TMoji2 are stored empty.
const BandRow kT1[] = {
    {"道路公団  片勾配すり付け図", "片勾配すり付け図", "", 19, 80, 0, 3, true, 3, 500, 350, 3},
    {"拡幅すり付け図", "拡幅すり付け図", "", 25, 20, 0, 4, true, 3, 500, 350, 0},
    {"道路公団  平面曲線", "平面線形曲率図", "", 15, 50, 0, 3, true, 3, 500, 350, 3},
    {"道路公団  測点", "測点", "", 1, 20, 0, 0, false, 3, 500, 350, 0},
    {"単距離", "単距離", "", 4, 20, 0, 3, false, 3, 500, 350, 0},
    {"累加距離", "累加距離", "", 5, 20, 0, 3, false, 3, 500, 350, 0},
    {"盛土高", "盛土高", "", 9, 20, 0, 3, false, 3, 500, 350, 0},
    {"切土高", "切土高", "", 8, 20, 0, 3, false, 2, 500, 350, 0},
    {"地盤高", "地盤高", "", 6, 20, 0, 2, false, 3, 500, 350, 0},
    {"計画高", "計画高", "", 7, 20, 0, 3, false, 3, 500, 350, 0},
    {"道路公団  勾配(風車表示)", "", "", 11, 40, 0, 3, false, 3, 320, 350, 0},
};
// Types 7, 8 and 9 keep the names 計画高, 切土高 and 盛土高 but are titled 施工基面高, 切深 and 盛高, so neither
// string can stand in for the other.
const BandRow kT2[] = {
    {"北海道  片勾配すり付け図", "片勾配", "", 20, 20, 0, 2, false, 3, 350, 280, 0},
    {"北海道  平面曲線", "曲線", "", 16, 20, 0, 2, false, 3, 350, 280, 0},
    {"北海道  測点", "測点", "", 2, 15, 0, 2, false, 3, 350, 280, 0},
    {"地盤高", "地盤高", "", 6, 15, 0, 2, false, 3, 350, 280, 0},
    {"北海道  勾配", "勾配", "", 12, 10, 0, 2, false, 3, 350, 280, 0},
    {"計画高", "施工基面高", "", 7, 15, 0, 2, false, 3, 350, 280, 0},
    {"切土高", "切深", "", 8, 10, 0, 2, false, 3, 350, 280, 0},
    {"盛土高", "盛高", "", 9, 10, 0, 2, false, 3, 350, 280, 0},
    {"北海道  補正区分(VCL/VCI表示)", "補正区分", "", 22, 10, 0, 2, false, 3, 350, 280, 0},
    {"北海道  仮施工基面高", "仮施工", "基面高", 23, 15, 0, 2, false, 2, 350, 280, 0},
    {"北海道  補正値", "補正値", "", 21, 10, 0, 2, false, 3, 350, 280, 0},
};
// Kan is 3 in each row but the last, type 13, where it is 0.
const BandRow kT3[] = {
    {"鉄道  平面曲線", "曲線", "", 17, 20, 3, 2, false, 5, 280, 280, 0},
    {"鉄道  粁程", "粁程", "", 3, 17, 3, 0, false, 5, 280, 280, 0},
    {"地盤高", "地盤高", "", 6, 17, 3, 2, false, 5, 280, 280, 0},
    {"計画高", "施工基面高", "", 7, 17, 3, 2, false, 5, 280, 280, 0},
    {"盛土高", "盛上高", "", 9, 15, 3, 2, false, 5, 280, 280, 0},
    {"切土高", "切取高", "", 8, 15, 3, 2, false, 5, 280, 280, 0},
    {"鉄道  勾配", "こう配", "", 13, 17, 0, 2, false, 5, 280, 280, 0},
};
// Types repeat in this template: 7 occurs twice and 10 three times, told apart by name and title
// (副測線, 主測線, 基本縦断線). A search by OBIType alone therefore finds just the first of them; the
// position identifies the band.
const BandRow kT4[] = {
    {"測点", "測点", "", 0, 20, 0, 4, false, 1, 390, 350, 0},
    {"単距離", "単距離", "", 4, 20, 0, 4, false, 1, 390, 350, 0},
    {"追加距離", "追加距離", "", 5, 20, 0, 4, false, 1, 390, 350, 0},
    {"在来地盤高", "在来", "地盤高", 6, 20, 0, 3, false, 0, 390, 350, 0},
    {"副測線計画高", "副測線", "計画高", 7, 20, 0, 4, false, 0, 390, 350, 0},
    {"副測線縦断勾配", "副測線", "縦断勾配", 10, 20, 0, 4, false, 0, 390, 350, 0},
    {"主測線計画高", "主測線", "計画高", 7, 20, 0, 4, false, 0, 390, 350, 0},
    {"主測線縦断勾配", "主測線", "縦断勾配", 10, 20, 0, 4, false, 0, 390, 350, 0},
    {"基本縦断線縦断勾配", "基本縦断線", "縦断勾配", 10, 20, 0, 4, false, 0, 390, 350, 0},
    {"基本縦断線片勾配", "基本縦断線", "片勾配", 18, 20, 0, 4, true, 0, 390, 350, 0},
    {"平面曲線", "曲線", "", 14, 20, 0, 4, true, 1, 390, 350, 0},
};

// The position number is typed into the text, not computed, so inserting a band means renumbering
// the entries after it. The fifth list names the kind of band instead of the row's own name:
// kT4[3] is 在来地盤高, its entry here is 4:地盤高.
const std::vector<std::string> kEntryNames[5] = {
    {"1:国土交通省  片勾配すり付け図", "2:国土交通省  平面曲線", "3:国土交通省  測点", "4:単距離",
     "5:累加距離", "6:地盤高", "7:計画高", "8:切土高", "9:盛土高", "10:国土交通省  勾配(ｉ及びＬ表示)"},
    {"1:道路公団  片勾配すり付け図", "2:拡幅すり付け図", "3:道路公団  平面曲線", "4:道路公団  測点",
     "5:単距離", "6:累加距離", "7:盛土高", "8:切土高", "9:地盤高", "10:計画高",
     "11:道路公団  勾配(風車表示)"},
    {"1:北海道  片勾配すり付け図", "2:北海道  平面曲線", "3:北海道  測点", "4:地盤高", "5:北海道  勾配",
     "6:計画高", "7:切土高", "8:盛土高", "9:北海道  補正区分(VCL/VCI表示)", "10:北海道  仮施工基面高",
     "11:北海道  補正値"},
    {"1:鉄道  平面曲線", "2:鉄道  粁程", "3:地盤高", "4:計画高", "5:盛土高", "6:切土高", "7:鉄道 勾配"},
    {"1:国土交通省  測点", "2:単距離", "3:累加距離", "4:地盤高", "5:計画高",
     "6:国土交通省  勾配(ｉ及びＬ表示)", "7:計画高", "8:国土交通省  勾配(ｉ及びＬ表示)",
     "9:国土交通省  勾配(ｉ及びＬ表示)", "10:国土交通省  片勾配すり付け図", "11:国土交通省  平面曲線"},
};

// Clears the whole struct, so a field not set below is 0, then joins the template's row with the
// shared constants. The bytewise clear is valid only while TTeskJSP_DATA stays a plain struct; a
// member such as std::string would be destroyed by it.
TTeskJSP_DATA MakeData(const DataCol& c) {
    TTeskJSP_DATA d;
    std::memset(&d, 0, sizeof d);
    d.Left = c.Left;
    d.Haba = c.Haba;
    d.Smax = c.Smax;
    d.Btm = c.Btm;
    d.Itm = c.Itm;
    d.JWH = c.JWH;
    d.JW_I[0] = c.JW_I0;
    d.JW_I[1] = c.JW_I1;
    d.SCMark[0] = c.SC0;
    d.SCMark[1] = c.SC1;
    d._Wakflg = d._Heiflg = d._Jiban = -1;
    d._Clflg = d._TLflg = d._SCflg = 1;
    for (int j = 0; j < 5; ++j) {
        StoreAnsiField(d._nfn[j], 20, kGothic, 19);
        d._nfs[j] = 350;
    }
    d.vclFlg = 1;
    d.yFLg = 1;
    d.sokFlg = c.sokFlg;
    d.kataflg = c.kataflg;
    d.Layout = c.Layout;
    d.SKeta_DL = 3;
    d.SKeta_VCR = 3;
    d.SKeta_STA = 3;
    d.brkkigo = 5;
    d.brkline = 30;
    return d;
}

// N is deduced from the array, so a kT table can grow without a count to change here. The copy
// limits are one below the field sizes: the longest band name, 国土交通省  勾配(ｉ及びＬ表示), takes 30 bytes
// in Shift-JIS and fits the 39 of OBIName.
template <size_t N> std::vector<TTeskJSP_OBI> MakeBands(const BandRow (&rows)[N]) {
    std::vector<TTeskJSP_OBI> out(N);
    for (size_t i = 0; i < N; ++i) {
        TTeskJSP_OBI& b = out[i];
        // Fields without a BandRow column stay 0 through this clear, which also needs TTeskJSP_OBI
        // to be a plain struct.
        std::memset(&b, 0, sizeof b);
        const BandRow& r = rows[i];
        StoreAnsiField(b.OBIName, 40, r.name, 39);
        StoreAnsiField(b.TMoji1, 30, r.t1, 29);
        StoreAnsiField(b.TMoji2, 30, r.t2, 29);
        StoreAnsiField(b._font[0], 20, kGothic, 19);
        StoreAnsiField(b._font[1], 20, kGothic, 19);
        b.OBIType = r.type;
        b.H = r.H;
        b.Kan = r.Kan;
        b.Sketa = r.Sketa;
        b.cl = r.cl ? 1 : 0;
        b.TMojiD = r.TMojiD;
        b.fsize[0] = r.fs0;
        b.fsize[1] = r.fs1;
        b.Sketa2 = r.Sketa2;
    }
    return out;
}

std::vector<TTemplate> MakeTemplates() {
    std::vector<TTemplate> t(5);
    const char* names[5] = {"国土交通省標準設定", "道路公団標準設定", "北海道開発局標準設定", "鉄道標準設定",
                            "首都高（詳細設計）"};
    // Both arrays run parallel to names: template 1 gets YosiNo 0 and LayerNo 2, template 3 gets 1
    // and 0.
    const int32_t yosi[5] = {1, 0, 1, 1, 1}, layer[5] = {1, 2, 1, 0, 1};
    for (int i = 0; i < 5; ++i) {
        t[size_t(i)].Name = names[i];
        t[size_t(i)].YosiNo = yosi[i];
        t[size_t(i)].LayerNo = layer[i];
        // True for the 道路公団 template alone; if the templates are reordered, this index has to move
        // with it.
        t[size_t(i)].HighwaySet = i == 1;
        t[size_t(i)].DATA = MakeData(kData[i]);
        t[size_t(i)].BandEntryNames = kEntryNames[i];
    }
    // The kT arrays differ in length and therefore in type, so they cannot be indexed in the loop
    // above.
    t[0].Bands = MakeBands(kT0);
    t[1].Bands = MakeBands(kT1);
    t[2].Bands = MakeBands(kT2);
    t[3].Bands = MakeBands(kT3);
    t[4].Bands = MakeBands(kT4);
    return t;
}

AnsiString A(const char* s) {
    return ToAnsi(s);
}

} // namespace

std::string BandTypeName(int32_t OBIType) {
    // 25 is the last index of kBandTypeNames and has to follow its size. Both -1 and 26 give an
    // empty string, while 25 gives ブランク.
    if (OBIType < 0 || OBIType > 25)
        return {};
    return kBandTypeNames[OBIType];
}

// Element i is built from kFixed[i], with each attribute taken from the same group. The third row,
// スケール, gives text layer D-TTL-TXT and size 500 when Highway is false, D-FRAM-TXT and 600 when it
// is true.
std::vector<TSxfSetLAYER> FixedSxfEntries(bool Highway) {
    std::vector<TSxfSetLAYER> out(19);
    for (size_t i = 0; i < 19; ++i) {
        TSxfSetLAYER& e = out[i];
        e.TBLClear();
        const FixedRow& r = kFixed[i];
        e.name = A(r.name);
        e.Checked = true;
        e.mode = Highway ? r.jhMode : r.cadMode;
        e.Color = Highway ? r.jhColor : r.cadColor;
        e.LineName = A(Highway ? r.jhLine : r.cadLine);
        e.MojiName = A(Highway ? r.jhText : r.cadText);
        e.MojiSize = Highway ? r.jhSize : r.cadSize;
    }
    return out;
}

// Unlike the fixed entries, a band's entry starts unchecked and has no highway variant: lines and
// text share one layer in either case.
TSxfSetLAYER BandSxfEntry(const std::string& Name) {
    TSxfSetLAYER e;
    e.TBLClear();
    e.name = ToAnsi(Name);
    e.mode = 246;
    e.Checked = false;
    e.Color = 0;
    e.LineName = A("D-TTL-BAND");
    e.MojiName = A("D-TTL-BAND");
    e.MojiSize = 350;
    return e;
}

// The name keeps its position prefix, giving 1:国土交通省  片勾配すり付け図. The first list must not become
// empty.
TSxfSetLAYER DefaultBandSxfEntry() {
    return BandSxfEntry(kEntryNames[0][0]);
}

// The templates are built once, at the first call, and live until the program ends, so the
// returned reference stays valid. Callers share that one object and have to copy it before
// changing anything.
const TTemplate& Template(int32_t Ptn) {
    static const std::vector<TTemplate> t = MakeTemplates();
    // An unknown number falls back to template 0 instead of failing. The bound is
    // kJspTemplateCount while MakeTemplates builds five elements, so the constant must not exceed
    // 5.
    if (Ptn < 0 || Ptn >= kJspTemplateCount)
        Ptn = 0;
    return t[size_t(Ptn)];
}

} // namespace jsp

// --- layer tables of the drawing standards ---

void TJspData::MakeStandardLayerTable(int32_t Standard, TJWLAYER& T) {
    // name0 names the element and name1 its text part. Standard 0 has a single layer column for
    // lines and text; standards 1 and 2 have one for each.
    struct Item {
        const char *name0, *name1;
        const char* std0;
        const char *std1Line, *std1Text;
        const char *std2Line, *std2Text;
    };
    // The position is the index into T.JWLayer, and the loop below counts to a literal 20, so rows
    // and count change together.
    static const Item items[20] = {
        {"図枠", "", "LAYER_FRAME", "D-TTL", "D-TTL", "D-FRAM", "D-FRAM"},
        {"タイトル", "タイトル", "LAYER_TITLE", "D-TTL-TXT", "D-TTL-TXT", "D-FRAM-TXT", "D-FRAM-TXT"},
        {"スケール", "タイトル", "LAYER_TITLE", "D-TTL-TXT", "D-TTL-TXT", "D-FRAM-TXT", "D-FRAM-TXT"},
        {"タイトル(項目)", "タイトル", "LAYER_TITLE", "D-TTL-TXT", "D-TTL-TXT", "D-TTL-BAND", "D-TTL-BAND"},
        {"目盛り", "目盛り 文字列", "LAYER_AXIS", "D-TTL-BAND", "D-TTL-BAND", "D-BSLINE", "D-BSLINE-TXT"},
        {"スケールマーク", "スケールマーク 文字列", "LAYER_AXIS", "D-TTL-BAND", "D-TTL-BAND", "D-BSLINE",
         "D-BSLINE-TXT"},
        {"縦断曲線", "", "LAYER_JDN_LINE", "D-STR", "D-STR", "D-STR", "D-STR"},
        {"縦断接線", "", "LAYER_JDN_KOTEN", "D-STR", "D-STR", "D-STR", "D-STR"},
        {"縦断線形旗上げ", "", "LAYER_JDN_KOTEN", "D-STR-HTXT", "D-STR-HTXT", "D-STR-HTXT", "D-STR-HTXT"},
        {"平面線形旗上げ", "", "LAYER_JDN_SNP", "D-STR-HTXT", "D-STR-HTXT", "D-STR-HTXT", "D-STR-HTXT"},
        {"地盤高線", "", "LAYER_JIBAN", "D-BGD", "D-BGD", "D-BGD", "D-BGD"},
        {"地盤高メッシュ", "", "LAYER_JIBAN_AXIS", "D-TTL-BAND", "D-TTL-BAND", "D-BSLINE", "D-BSLINE-TXT"},
        {"縦断勾配図", "", "LAYER_JIBAN_AXIS", "D-TTL-BAND", "D-TTL-BAND", "D-TTL-BAND", "D-TTL-BAND"},
        {"平面線形曲率図", "", "LAYER_JIBAN_AXIS", "D-TTL-BAND", "D-TTL-BAND", "D-TTL-BAND", "D-TTL-BAND"},
        {"片勾配すり付け図", "", "LAYER_JIBAN_AXIS", "D-TTL-BAND", "D-TTL-BAND", "D-TTL-BAND", "D-TTL-BAND"},
        {"拡幅すり付け図", "", "LAYER_JIBAN_AXIS", "D-TTL-BAND", "D-TTL-BAND", "D-TTL-BAND", "D-TTL-BAND"},
        {"平面曲率", "平面曲率 文字列", "LAYER_OBI", "D-BMK", "D-BMK-HTXT", "D-TTL-BAND", "D-TTL-BAND"},
        {"線形要素", "線形要素 文字列", "LAYER_OBI", "D-BGD-CRST", "D-BGD-CRST", "D-TTL-BAND", "D-TTL-BAND"},
        {"片勾配すり付け", "片勾配すり付け 文字列", "LAYER_OBI", "D-BGD", "D-BGD", "D-TTL-BAND",
         "D-TTL-BAND"},
        {"測点", "測点 文字列", "LAYER_OBI", "D-BAND", "D-BAND", "D-TTL-BAND", "D-TTL-BAND"},
    };
    static const char* const names[3] = {"Kel標準", "CALS(CAD製図基準)", "CALS(JH-CAD)"};
    // Whatever the caller had in T is discarded; strings not stored below stay empty.
    std::memset(&T, 0, sizeof T);
    if (Standard >= 0 && Standard < 3)
        StoreAnsiField(T.JWLayerName, 64, names[Standard], 63);
    for (int i = 0; i < 20; ++i) {
        TJWLAYER_ITEM& it = T.JWLayer[i];
        const Item& s = items[i];
        StoreAnsiField(it.szName[0], 64, s.name0, 63);
        // szName[0] is already stored at this point, so an unknown standard such as -1 or 3 yields
        // the element names with no layers and no table name.
        if (Standard < 0 || Standard > 2)
            continue;
        // For 目盛り, standard 0 gives LAYER_AXIS twice, standard 1 gives D-TTL-BAND twice, and
        // standard 2 gives D-BSLINE for lines with D-BSLINE-TXT for text.
        const char* line = Standard == 0 ? s.std0 : Standard == 1 ? s.std1Line : s.std2Line;
        const char* text = Standard == 0 ? s.std0 : Standard == 1 ? s.std1Text : s.std2Text;
        StoreAnsiField(it.szLayer[0], 64, line, 63);
        StoreAnsiField(it.szLayer[1], 64, text, 63);
        // The second name goes with the text layer; a row without one would leave szName[1] empty.
        if (*text)
            StoreAnsiField(it.szName[1], 64, s.name1, 63);
    }
}

} // namespace kel
