/*
 * Checks TJspData, the master of drawing patterns, from its built-in content through the reading
 * of older layouts to band and pattern editing. OldMaster assembles the bytes of a chosen version
 * from OldPattern records, Load feeds them to the reader, and Image writes the result in the
 * current layout for byte comparison. The fixture collects the notices raised on the way in
 * notices_. A recurring rule is that a pattern's SXF table holds 19 fixed entries followed by one
 * entry per band, so both have to change together.
 */
#include "engine/roaddata/JspData.h"

#include "engine/roaddata/RoadDataNotice.h"
#include "engine/roaddata/tests/MasterFolderFixture.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace kel {
namespace {

using test::V;

// Installs a handler that records notice texts, and puts the previous handler back afterwards
// because the installed one captures this fixture.
class JspDataTest : public test::MasterFolderTest {
protected:
    void SetUp() override {
        MasterFolderTest::SetUp();
        // The flag outlives a single TJspData and suppresses repeated notices. Without the reset,
        // the notice counts would depend on which tests ran earlier in the process.
        TJspData::VersionNoticeShown() = false;
        old_ = SetDataNoticeHandler([this](TDataNoticeKind, const std::string& t) { notices_.push_back(t); });
    }
    void TearDown() override { SetDataNoticeHandler(old_); }
    TDataNoticeHandler old_;
    std::vector<std::string> notices_;
};

std::vector<uint8_t> Image(const TJspData& m) {
    TMemoryStream s;
    m.SaveToStream(s);
    return s.Bytes();
}

// Layer names are held in the ANSI code page, so they are converted before being compared with the
// literals here.
std::string Entry(const TCSXFSetLAYERS& t, int i) {
    return FromAnsi(t.GetLname(i));
}

// --- a writer of the older layouts, independent of the reader ---

struct OldBand {
    const char* name;
    int32_t type;
    // Goes to fsize[1] of the band record; fsize[0] is fixed at 10 in OldMaster.
    int32_t fsize1;
};
struct OldPattern {
    const char* name;
    int32_t yosiNo;
    // Written from version 3000 on; the older layouts have no place for it.
    int32_t layerNo;
    std::vector<OldBand> bands;
};

void Put(std::vector<uint8_t>& b, const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
}
// Copies the value's memory as it stands, so it suits plain types only and writes integers in the
// machine's byte order.
template <class T> void PutV(std::vector<uint8_t>& b, T v) {
    Put(b, &v, sizeof v);
}
// Writes a field of fixed width. The text is converted to ANSI, cut to width - 1 bytes and padded
// with zeros, so a terminator remains: the 17 characters of "Orv-Veld4 Ver2.02" just fit a width
// of 18.
void PutText(std::vector<uint8_t>& b, const char* utf8, size_t width) {
    std::vector<char> f(width, 0);
    const AnsiString a = ToAnsi(utf8);
    std::memcpy(f.data(), a.view().data(), std::min(width - 1, a.view().size()));
    Put(b, f.data(), width);
}

// A master of the given version. Drawing parameters: frame colour 8, text
// colours 9 and 15, text sizes 10, plan flag colour 3.
std::vector<uint8_t> OldMaster(int version, const std::vector<OldPattern>& pats, int sxfEntriesLess = 0) {
    std::vector<uint8_t> b;
    // From version 3000 the text header opens the file. Before that the pattern count comes first,
    // and version 2000 puts its header after those four bytes while version 1000 has none.
    const bool head18 = version >= 3000;
    const char* header = version == 3000   ? "Orv-Veld4 Ver3.5"
                         : version == 4000 ? "Orv-Veld4 Ver4.0"
                         : version == 4500 ? "Orv-Veld4 Ver4.5"
                         : version == 5000 ? "Orv-Veld4 Ver5.0"
                         : version == 5500 ? "Orv-Veld4 Ver550"
                         : version == 8500 ? "Orv-Veld4 Ver850"
                                           : "Orv-Veld4 Ver860";
    if (head18) {
        PutText(b, header, 18);
        PutV(b, int32_t(pats.size()));
        // The number of layer tables; it must match the single table written after the patterns.
        PutV(b, int32_t(1));
        std::vector<uint8_t> z(50, 0);
        Put(b, z.data(), 50);
    } else {
        PutV(b, int32_t(pats.size()));
        if (version == 2000)
            PutText(b, "Orv-Veld4 Ver2.02", 18);
    }
    for (const auto& p : pats) {
        PutText(b, p.name, 40);
        PutText(b, "yosi", 40);
        PutText(b, "ysiki", 40);
        PutV(b, p.yosiNo);
        if (head18) {
            PutV(b, p.layerNo);
            PutV(b, int32_t(p.bands.size()));
            std::vector<uint8_t> z(40, 0);
            Put(b, z.data(), 40);
        } else {
            // The older pattern head goes straight from the paper number to the band count,
            // without layer number or filler.
            PutV(b, int32_t(p.bands.size()));
        }
        TTeskJSP_DATA d;
        // Zeroing first gives unset fields a known value, so a non-zero result in the upgrade
        // tests must come from the reader.
        std::memset(&d, 0, sizeof d);
        d.Left = 33;
        d._Wakflg = 1;
        d._WakPen = 8;
        d._HeiPen = 3;
        d._JiPen = 14;
        for (int j = 0; j < 5; ++j) {
            d._nfs[j] = 10;
            d._nfp[j] = j == 0 ? 9 : 15;
        }
        std::strcpy(d._nfn[3], "F3");
        // Older versions store only the leading part of the record. The 116 bytes of version 1000
        // end before the text colours, which the reader then has to supply.
        const size_t dataSize = version >= 3000 ? 296 : version == 2000 ? 256 : 116;
        Put(b, &d, dataSize);
        for (const auto& band : p.bands) {
            TTeskJSP_OBI o;
            std::memset(&o, 0, sizeof o);
            const AnsiString n = ToAnsi(band.name);
            // No terminator is copied. The zeroed record provides it, as long as the converted
            // name is shorter than OBIName.
            std::memcpy(o.OBIName, n.view().data(), n.view().size());
            o.OBIType = band.type;
            o.H = 20;
            o.fsize[0] = 10;
            o.fsize[1] = band.fsize1;
            Put(b, &o, version >= 3000 ? 220 : 180);
        }
    }
    if (head18) {
        TJWLAYER t;
        TJspData::MakeStandardLayerTable(1, t);
        Put(b, &t, sizeof t);
    }
    if (version >= 4500) {
        for (const auto& p : pats) {
            TCSXFSetLAYERS t;
            // The fixed part grew with the versions: 9 entries for 4500, 16 for 5000 and 19 from
            // 5500. The band entries follow directly, so the reader must know the version to find
            // where they begin.
            const int fixed = version < 5000 ? 9 : version < 5500 ? 16 : 19;
            for (int e = 0; e < fixed - sxfEntriesLess; ++e) {
                TSxfSetLAYER l;
                l.name = ToAnsi("fixed" + std::to_string(e));
                // Written as false so that the later check for true proves that the reader sets
                // it.
                l.RegHMoji = false;
                t.Add(l);
            }
            // Band entries are numbered from 1, which gives names such as "1:地盤高".
            for (size_t k = 0; k < p.bands.size(); ++k)
                t.Add(jsp::BandSxfEntry(std::to_string(k + 1) + ":" + p.bands[k].name));
            TMemoryStream s;
            t.SaveToStream_F(s);
            Put(b, s.Memory(), size_t(s.Size()));
        }
    }
    // One paper record per pattern closes the file, so cutting 228 bytes per pattern off the end
    // removes exactly these.
    if (version >= 8500) {
        TRppData paper;
        for (const auto& p : pats) {
            (void)p;
            // Paper 3 is stored whatever the pattern's yosiNo says, which lets a test tell a
            // stored paper from one looked up by number.
            TTeskRPP_DATA r = *paper.Getdata2(3);
            Put(b, &r, sizeof r);
        }
    }
    return b;
}

void Load(TJspData& m, const std::vector<uint8_t>& bytes) {
    TMemoryStream s(bytes);
    m.LoadFromStream(s);
}

// --- the built-in master ---

TEST_F(JspDataTest, BuiltInMasterHasFourPatternsAndThreeLayerTables) {
    TJspData m;
    // No master file is written in this test; the load still answers 1 and the object holds the
    // built-in patterns.
    EXPECT_EQ(m.LoadFromFile(), 1);
    std::vector<std::string> names;
    EXPECT_EQ(m.GetNameList(names), 4);
    EXPECT_EQ(names, (std::vector<std::string>{"国土交通省標準設定", "道路公団標準設定",
                                               "北海道開発局標準設定", "鉄道標準設定"}));
    ASSERT_EQ(m.Lnn(), 3);
    EXPECT_EQ(m.GetLayerName(0), "Kel標準");
    EXPECT_EQ(m.GetLayerName(2), "CALS(JH-CAD)");
    EXPECT_EQ(m.GetszLayer(2, 4, 1), "D-BSLINE-TXT");
    EXPECT_EQ(m.GetszLayer(1, 16, 1), "D-BMK-HTXT");
    EXPECT_EQ(m.GetszName(0, 19, 1), "測点 文字列");
    EXPECT_EQ(m.GetszName(0, 0, 1), "");
    TRppData paper;
    const int32_t dans[4] = {10, 11, 11, 7};
    for (int i = 0; i < 4; ++i) {
        const TTeskJSP_PAT& p = *m.Pattern(i);
        EXPECT_EQ(p.dan(), dans[i]);
        // With 10, 11, 11 and 7 bands the tables have 29, 30, 30 and 26 entries.
        EXPECT_EQ(m.SXFSetLAYERS(i)->Count(), 19 + dans[i]);
        const int paperNo = i == 1 ? 0 : 1;
        EXPECT_EQ(V(p.head.YosiNo), paperNo);
        EXPECT_EQ(std::memcmp(&p.RPP, paper.Getdata2(paperNo), 228), 0);
    }
    EXPECT_EQ(V(m.Pattern(1)->head.LayerNo), 2);
    EXPECT_EQ(V(m.Pattern(3)->head.LayerNo), 0);
    EXPECT_EQ(V(m.Pattern(3)->DATA.Layout), 1);
    EXPECT_EQ(Entry(*m.SXFSetLAYERS(1), 0), "図枠");
    EXPECT_EQ(m.SXFSetLAYERS(1)->GetColor(0), 7) << "highway set frame colour";
    EXPECT_EQ(m.SXFSetLAYERS(0)->GetColor(0), 2);
    // Entry 25 is band index 6, since the bands start at entry 19; the name counts from 1 and so
    // begins with 7.
    EXPECT_EQ(Entry(*m.SXFSetLAYERS(3), 25), "7:鉄道 勾配");
    EXPECT_EQ(m.GetOName(1, 1), "拡幅すり付け図");
    EXPECT_EQ(V(m.Pattern(1)->OBI[1].OBIType), 25);
    EXPECT_EQ(V(m.Pattern(2)->OBI[9].fsize[1]), 280);
}

TEST_F(JspDataTest, TemplateNumbersOutsideTheRangeGiveTemplateZero) {
    for (int ptn : {5, 7, -1}) {
        TJspData m;
        m.MakeDefault();
        // The new pattern goes to the end, at index 4 after the four built-in ones.
        ASSERT_EQ(m.PatADD(0, ptn), 1);
        EXPECT_EQ(m.GetName(4), "国土交通省標準設定");
        EXPECT_EQ(m.GetCountdan(4), 10);
    }
    TJspData m;
    m.MakeDefault();
    const auto before = Image(m);
    m.SetTemplate(2, 4);
    EXPECT_EQ(Image(m), before) << "an index at the count changes nothing";
    // Template 4 is valid although the built-in master does not contain it; 5 is the first number
    // that falls back to template 0.
    ASSERT_EQ(m.PatADD(0, 4), 1);
    EXPECT_EQ(m.GetName(4), "首都高（詳細設計）");
    EXPECT_EQ(Entry(*m.SXFSetLAYERS(4), 19), "1:国土交通省  測点");
    EXPECT_TRUE(m.SXFSetLAYERS(4)->GetLayerVisible(20));
}

TEST_F(JspDataTest, WrittenMasterReadsBackByteForByte) {
    TJspData m;
    m.MakeDefault();
    const auto bytes = Image(m);
    // Building the string from a bare pointer stops at the first zero byte, so only the header
    // text is compared.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "Orv-Veld4 Ver850");
    TJspData r;
    Load(r, bytes);
    EXPECT_EQ(Image(r), bytes);
    EXPECT_TRUE(notices_.empty());
    ASSERT_EQ(m.SaveToFile(), 1);
    EXPECT_EQ(m.SaveToFile(Master("missing/dir/TeskPROF.MST")), 0) << "a failed save reports 0";
    // r was filled from a stream and never saved, yet it reports no pending change until SetName
    // alters it.
    EXPECT_FALSE(r.IsNeedSave());
    r.SetName(0, "x");
    EXPECT_TRUE(r.IsNeedSave());
}

TEST_F(JspDataTest, Ver860IsNoticedOnceAndWrittenAsVer850) {
    TJspData m;
    m.MakeDefault();
    auto bytes = Image(m);
    // Only the 16 characters of the header text are replaced; the terminator and the body stay as
    // version 850 wrote them.
    std::memcpy(bytes.data(), "Orv-Veld4 Ver860", 16);
    TJspData r;
    Load(r, bytes);
    // The second load must not raise the notice again.
    Load(r, bytes);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0],
              "縦断図マスタの設定項目が変更されました。\r縦断図マスタの内容を確認してください。");
    const auto out = Image(r);
    EXPECT_EQ(std::memcmp(out.data(), "Orv-Veld4 Ver850", 16), 0);
    // The body comes back unchanged, so Ver860 shares its layout with Ver850 and differs only in
    // header text and notice.
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 16, out.end()),
              std::vector<uint8_t>(bytes.begin() + 16, bytes.end()));
}

TEST_F(JspDataTest, VersionDetectionTable) {
    struct Case {
        std::vector<uint8_t> bytes;
        int version;
    };
    auto text = [](const std::string& s, size_t n) {
        std::vector<uint8_t> b(s.begin(), s.end());
        b.resize(n, 0);
        return b;
    };
    // Four bytes for the pattern count come first, which moves the header to offset 4 and makes 22
    // bytes in all.
    std::vector<uint8_t> v202 = text("", 4);
    const auto h = text("Orv-Veld4 Ver2.02", 18);
    v202.insert(v202.end(), h.begin(), h.end());
    // The lengths probe the limits. 17 bytes are one too few for a header and count as short,
    // while 21 are one too few for the header at offset 4, so unknown text of that length is
    // version 1000.
    const Case cases[] = {
        {text("Orv-Veld4 Ver860", 18), kJspVer8600},
        {text("Orv-Veld4 Ver850", 18), kJspVer8500},
        {text("Orv-Veld4 Ver550", 20), kJspVer5500},
        {text("Orv-Veld4 Ver5.0", 18), kJspVer5000},
        {text("Orv-Veld4 Ver4.5", 18), kJspVer4500},
        {text("Orv-Veld4 Ver4.0", 18), kJspVer4000},
        {text("Orv-Veld4 Ver3.5", 18), 3000},
        {v202, kJspVer2000},
        {text("xxxx", 18), kJspVer1000},
        {text("xxxx", 21), kJspVer1000},
        {text("Orv-Veld4 Ver850", 17), kJspVerShort},
    };
    for (const auto& c : cases) {
        TMemoryStream s(c.bytes);
        s.SetPosition(0);
        EXPECT_EQ(TJspData::DetectVersion(s), c.version) << c.bytes.size();
        // Detection must leave the stream where it was, because the header it looked at is part of
        // the data to be read.
        EXPECT_EQ(s.Position(), 0);
    }
    // These lengths pass the short check but cannot hold a version 2000 header, so they are read
    // as version 1000 and fail in the body.
    for (size_t n = 18; n <= 21; ++n) {
        TJspData m;
        TMemoryStream s(text("no header here", n));
        ASSERT_NO_THROW(m.LoadFromStream(s)) << n << " bytes";
        EXPECT_EQ(m.nn(), 4) << "a body that cannot be read gives the built-in master";
    }
}

TEST_F(JspDataTest, Version1000And2000AreUpgraded) {
    for (int version : {1000, 2000}) {
        // Pattern B combines a paper number out of range with a highway band name, so one load
        // covers both the correction and the added band.
        const std::vector<OldPattern> pats = {
            {"A", 2, 0, {{"地盤高", 6, 10}, {"計画高", 7, 20}}},
            {"B", 9, 0, {{"道路公団  測点", 1, 10}, {"単距離", 4, 10}}},
        };
        TJspData m;
        Load(m, OldMaster(version, pats));
        ASSERT_EQ(m.nn(), 2) << version;
        // These layouts carry no layer tables, so the three standard ones are supplied.
        ASSERT_EQ(m.Lnn(), 3);
        EXPECT_EQ(m.GetLayerName(1), "CALS(CAD製図基準)");
        const TTeskJSP_PAT& a = *m.Pattern(0);
        EXPECT_EQ(V(a.head.LayerNo), 0);
        // Old colour numbers are translated: 8 becomes 253, 14 becomes 214, 9 becomes 14 and 15
        // becomes 7, while 3 stays 3.
        EXPECT_EQ(V(a.DATA._WakPen), 253);
        EXPECT_EQ(V(a.DATA._HeiPen), 3);
        EXPECT_EQ(V(a.DATA._JiPen), 214);
        EXPECT_EQ(V(a.DATA._nfp[0]), version == 1000 ? 7 : 14) << "version 1000 carries no text colours";
        EXPECT_EQ(V(a.DATA._nfp[1]), 7);
        // Points become hundredths of a millimetre with the fraction dropped: 10 x 35.277... =
        // 352.77 gives 352.
        EXPECT_EQ(V(a.DATA._nfs[0]), 352);
        EXPECT_EQ(V(a.OBI[1].fsize[1]), 705);
        // OldMaster left these fields at zero, so the values 2, 5 and 3 are set by the upgrade.
        EXPECT_EQ(V(a.DATA.vclFlg), 2);
        EXPECT_EQ(V(a.DATA.brkkigo), 5);
        EXPECT_EQ(V(a.DATA.SKeta_STA), 3);
        if (version == 1000) {
            EXPECT_EQ(FromAnsi(AnsiString(std::string(a.DATA._nfn[2]))), "ＭＳ ゴシック");
        }
        const TCSXFSetLAYERS& t = *m.SXFSetLAYERS(0);
        ASSERT_EQ(t.Count(), 19 + 2);
        const char* fixed[19] = {"図枠",           "タイトル",       "スケール",           "タイトル(帯項目)",
                                 "目盛り",         "スケールマーク", "縦断曲線",           "縦断接線",
                                 "縦断線形旗上げ", "平面線形旗上げ", "地盤高線",           "地盤高メッシュ",
                                 "縦断勾配図",     "平面線形曲率図", "横断勾配すり付け図", "拡幅すり付け図",
                                 "配置図",         "埋設凾",         "参照横断面"};
        for (int e = 0; e < 19; ++e)
            EXPECT_EQ(Entry(t, e), fixed[e]) << e;
        EXPECT_EQ(Entry(t, 20), "2:計画高");
        // The frame entry takes the colour after translation, 253, and not the stored 8.
        EXPECT_EQ(t.GetColor(0), 253);
        EXPECT_TRUE(t.GetChecked(0));
        EXPECT_EQ(t.GetLineName(0), AnsiString(std::string("LAYER_FRAME")));
        EXPECT_EQ(t.GetLineName(20), AnsiString(std::string("LAYER_OBI"))) << "band of type 7 uses item 16";
        // A band entry takes its text size from fsize[1] of its band, here the converted 20
        // points.
        EXPECT_EQ(t.GetMojiSize(20), 705);
        EXPECT_EQ(t.GetMode(6), ColBit(COL_LineName));
        for (int e = 0; e < t.Count(); ++e) {
            EXPECT_TRUE(t.GetRegHMoji(e));
            EXPECT_EQ(t.GetRatio_HMoji(e), 0.5);
        }
        TRppData paper;
        EXPECT_EQ(std::memcmp(&a.RPP, paper.Getdata2(2), 228), 0) << "paper by YosiNo";
        EXPECT_EQ(V(m.Pattern(1)->head.YosiNo), 0) << "an invalid YosiNo becomes 0";
        // The highway corporation's pattern gains the widening band.
        ASSERT_EQ(m.GetCountdan(1), 3);
        EXPECT_EQ(m.GetOName(1, 1), "拡幅すり付け図");
        EXPECT_EQ(m.GetOName(1, 2), "単距離");
        const TCSXFSetLAYERS& hb = *m.SXFSetLAYERS(1);
        ASSERT_EQ(hb.Count(), 19 + 3);
        EXPECT_EQ(Entry(hb, 20), "2:拡幅すり付け図");
        EXPECT_EQ(Entry(hb, 21), "2:単距離") << "the following band entries keep their numbers";
        EXPECT_EQ(hb.GetColor(1), 7);
        EXPECT_EQ(FromAnsi(hb.GetMojiName(1)), "D-FRAM-TXT") << "inserted from the highway set";
        // Once upgraded, the master is written in the current layout, and reading that again must
        // not change it a second time.
        const auto again = Image(m);
        TJspData r;
        Load(r, again);
        EXPECT_EQ(Image(r), again);
    }
    // Both versions were loaded by separate objects, so the flag that holds back the second notice
    // is shared between them.
    EXPECT_EQ(notices_.size(), 1u) << "the notice is shown once per process";
}

// Band text sizes of an older master are points, converted to 0.01 mm;
// sizes whose conversion leaves Int32 stay at its ends.
TEST_F(JspDataTest, OlderBandSizesBeyondInt32AreHeldAtItsEnds) {
    struct Case {
        int32_t points;
        int32_t want;
    } cases[] = {
        {20, 705},                     // 20 x 35.2777... = 705.55
        {60000000, 2116666666},        // within the range
        {100000000, 2147483647},       // 3.5e9: beyond the top
        {-100000000, -2147483647 - 1}, // beyond the bottom
    };
    // The fraction is cut, not rounded: 60000000 points give 2116666666.67 and are stored as
    // 2116666666.
    for (const Case& c : cases) {
        TJspData m;
        Load(m, OldMaster(2000, {{"A", 2, 0, {{"地盤高", 6, c.points}}}}));
        ASSERT_EQ(m.nn(), 1);
        EXPECT_EQ(V(m.Pattern(0)->OBI[0].fsize[1]), c.want) << c.points;
    }
}

TEST_F(JspDataTest, Versions3000To5500ReadTheirLayerAndSxfTables) {
    const std::vector<OldPattern> pats = {{"A", 1, 0, {{"地盤高", 6, 10}}}};
    struct Case {
        int version;
        int32_t size;
    };
    // Version 3000 still holds text sizes in points, so 10 becomes 352. From 4000 on the stored 10
    // is kept.
    for (const Case c : {Case{3000, 352}, Case{4000, 10}, Case{4500, 10}, Case{5000, 10}, Case{5500, 10}}) {
        TJspData m;
        Load(m, OldMaster(c.version, pats));
        ASSERT_EQ(m.nn(), 1) << c.version;
        // The one table in the file is kept; the three standard tables are not added here.
        ASSERT_EQ(m.Lnn(), 1);
        EXPECT_EQ(m.GetLayerName(0), "CALS(CAD製図基準)");
        EXPECT_EQ(V(m.Pattern(0)->DATA._nfs[1]), c.size);
        // Colour translation ends earlier than the SXF tables grew complete: 8 becomes 253 below
        // version 4500 and stays 8 from there on.
        EXPECT_EQ(V(m.Pattern(0)->DATA._WakPen), c.version < 4500 ? 253 : 8);
        const TCSXFSetLAYERS& t = *m.SXFSetLAYERS(0);
        // Whatever the file stored, the result is 19 fixed entries and one band. Version 4500
        // brings 9 + 1 and version 5000 brings 16 + 1, and the reader fills the gaps.
        ASSERT_EQ(t.Count(), 20) << c.version;
        EXPECT_EQ(Entry(t, 19), "1:地盤高");
        if (c.version == 4500) {
            EXPECT_EQ(Entry(t, 1), "タイトル");
            // The file's second fixed entry moves from index 1 to index 3, because standard
            // entries are inserted ahead of it. The band entry ends up at 19 for the same reason.
            EXPECT_EQ(Entry(t, 3), "fixed1");
            EXPECT_EQ(Entry(t, 12), "縦断勾配図");
        }
        if (c.version == 5000) {
            EXPECT_EQ(Entry(t, 17), "埋設凾");
        }
        // Below 4500 the file has no SXF table, so the line names are derived from its layer
        // table.
        if (c.version < 4500) {
            EXPECT_EQ(FromAnsi(t.GetLineName(0)), "D-TTL") << "layer table 0 of the file";
        }
        EXPECT_TRUE(t.GetRegHMoji(3));
    }
}

TEST_F(JspDataTest, Version8500WithoutPapersTakesThemFromThePaperMaster) {
    // A's number 3 exists in the paper master and B's 40 does not; this matters only once the
    // stored papers are cut off.
    const std::vector<OldPattern> pats = {{"A", 3, 0, {{"地盤高", 6, 10}}}, {"B", 40, 0, {{"x", 4, 10}}}};
    auto bytes = OldMaster(8500, pats);
    TJspData withPapers;
    Load(withPapers, bytes);
    TRppData paper;
    EXPECT_EQ(std::memcmp(&withPapers.Pattern(1)->RPP, paper.Getdata2(3), 228), 0);
    EXPECT_EQ(V(withPapers.Pattern(1)->head.YosiNo), 40) << "stored papers keep the number";
    // Drops the two paper records at the end and leaves the rest of the file complete.
    bytes.resize(bytes.size() - 2 * 228);
    TJspData m;
    Load(m, bytes);
    EXPECT_EQ(std::memcmp(&m.Pattern(0)->RPP, paper.Getdata2(3), 228), 0);
    // Without a stored paper the number has to be looked up, so the invalid 40 becomes 0 and paper
    // 0 is used.
    EXPECT_EQ(V(m.Pattern(1)->head.YosiNo), 0);
    EXPECT_EQ(std::memcmp(&m.Pattern(1)->RPP, paper.Getdata2(0), 228), 0);
    EXPECT_TRUE(notices_.empty());
}

TEST_F(JspDataTest, LayerNumberBeyondTheTablesGivesFallbackNames) {
    // The file holds a single layer table, so layer number 7 points past it and no real layer
    // names can be found.
    const std::vector<OldPattern> pats = {{"A", 1, 7, {{"地盤高", 6, 10}}}};
    TJspData m;
    Load(m, OldMaster(3000, pats));
    const TCSXFSetLAYERS& t = *m.SXFSetLAYERS(0);
    EXPECT_EQ(FromAnsi(t.GetLineName(0)), "LAYER_OBI_0");
    EXPECT_EQ(FromAnsi(t.GetLineName(19)), "LAYER_OBI_1");
}

TEST_F(JspDataTest, BandOperations) {
    TJspData m;
    m.MakeDefault();
    const auto before = Image(m);
    // Setting the count that already applies must not reset the bands or their entries.
    m.SetCountdan(0, 10);
    EXPECT_EQ(Image(m), before);
    // A pattern added by raising the count starts with one band and its matching entry.
    m.SetCountnn(5);
    EXPECT_EQ(m.GetCountdan(4), 1);
    EXPECT_EQ(Entry(*m.SXFSetLAYERS(4), 19), "1:国土交通省  測点");
    EXPECT_EQ(m.OBIDelete(4, 0), 1);
    EXPECT_EQ(m.GetCountdan(4), 0);
    // Deleting the band also removed its entry, which brings the table back to the 19 fixed ones.
    EXPECT_EQ(m.SXFSetLAYERS(4)->Count(), 19);
    EXPECT_EQ(m.OBIDelete(4, 0), 0);
    // Inserting at an index equal to the band count is allowed, even when the pattern has no
    // bands.
    EXPECT_TRUE(m.OBIInsert(4, 0));
    EXPECT_TRUE(m.OBIInsert(4, 1));
    m.SetOName(4, 1, "second");
    EXPECT_EQ(m.SetLName(4), 1);
    EXPECT_EQ(m.OBISwap(4, 0, 1), 1);
    // After the swap the name has moved with its band, while the number follows the position.
    EXPECT_EQ(Entry(*m.SXFSetLAYERS(4), 19), "1:second");
    // Deleting an entry directly leaves 20 entries for two bands. SetLName detects the mismatch,
    // answers 0 and raises a notice.
    m.SXFSetLAYERS(4)->Delete(20);
    EXPECT_EQ(m.SetLName(4), 0);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0], "???");
    double h = 0;
    EXPECT_TRUE(m.Pattern(1)->GetHeiObi(h));
    EXPECT_EQ(h, 50.0);
    EXPECT_FALSE(m.Pattern(4)->GetHeiObi(h));
    EXPECT_EQ(m.PatDelete(9), 0);
    // Template 3 is inserted at index 1 and the former pattern 1 moves to 2 together with its
    // table of 19 + 11 entries.
    EXPECT_EQ(m.PatInsert(1, 3), 1);
    EXPECT_EQ(m.GetName(1), "鉄道標準設定");
    EXPECT_EQ(m.GetName(2), "道路公団標準設定");
    EXPECT_EQ(m.SXFSetLAYERS(2)->Count(), 30);
}

TEST_F(JspDataTest, PatternHandOverAndComparisonWithTheFile) {
    TJspData m;
    m.MakeDefault();
    // FILEComp is static and compares with the master on disk, so the file has to exist before the
    // comparisons below.
    ASSERT_EQ(m.SaveToFile(), 1);
    TTeskJSP_PAT w;
    TCSXFSetLAYERS wt;
    int32_t no = -1;
    // An unknown number is passed by reference and corrected to 0; the answer 1 reports the
    // replacement and a notice names the pattern used.
    EXPECT_EQ(m.JYUDAN_MST_SET(no, w, wt), 1);
    EXPECT_EQ(no, 0);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(
        notices_[0],
        "縦断図マスタにパターンNO.-1がありません。\r帯の出力パターンに「国土交通省標準設定」を登録します。");
    no = 2;
    EXPECT_EQ(m.JYUDAN_MST_SET(no, w, wt), 0);
    EXPECT_EQ(w.dan(), 11);
    // The result is the index of the equal pattern in the file, or -1 if none matches.
    EXPECT_EQ(TJspData::FILEComp(w, wt), 2);
    std::memcpy(w.head.Yosi, "other", 6);
    EXPECT_EQ(TJspData::FILEComp(w, wt), 2) << "Yosi is not compared";
    w.OBI[3].H = 99;
    EXPECT_EQ(TJspData::FILEComp(w, wt), -1);
    // An index out of range yields a default pattern with one band instead of failing.
    TTeskJSP_PAT d = m.GetPATDATA(-1);
    EXPECT_EQ(d.dan(), 1);
    EXPECT_EQ(V(d.OBI[0].fsize[0]), 352);
    EXPECT_EQ(V(d.DATA.JWH), 150.0);
}

TEST_F(JspDataTest, TruncatedAndMutatedMastersLoadOrFallBack) {
    const std::vector<OldPattern> pats = {{"A", 1, 0, {{"地盤高", 6, 10}, {"x", 25, 3}}}};
    // Every offset of the small old master; the newer one (mostly its 5 KB
    // layer table) at every 13th offset.
    for (int version : {1000, 8500}) {
        const auto valid = OldMaster(version, pats);
        // Loads and writes back. The result is in the current layout whether the input was read,
        // upgraded or replaced by the built-in master.
        auto read = [](const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
            TJspData r;
            TMemoryStream s(in);
            r.LoadFromStream(s);
            out = Image(r);
            return true;
        };
        for (size_t n = 0; n < valid.size(); n += (version == 1000 ? 1 : 13)) {
            std::vector<uint8_t> a, b, c;
            read(std::vector<uint8_t>(valid.begin(), valid.begin() + long(n)), a);
            read(a, b);
            // The damaged input need not survive. What counts is that the first result is stable,
            // so a second load and save gives the same bytes.
            EXPECT_EQ(a, b) << version << " cut at " << n;
        }
        // Seeding with the version makes a failure repeatable, since the sequence of this
        // generator is fixed by the standard.
        std::mt19937 rng{static_cast<uint32_t>(version)};
        for (int k = 0; k < 100; ++k) {
            std::vector<uint8_t> m = valid;
            // One to four bytes are overwritten; the number is drawn once, before the loop starts.
            for (int f = 0, flips = 1 + int(rng() % 4); f < flips; ++f)
                m[rng() % m.size()] = uint8_t(rng());
            std::vector<uint8_t> a, b;
            read(m, a);
            read(a, b);
            EXPECT_EQ(a, b);
        }
    }
}

} // namespace
} // namespace kel
