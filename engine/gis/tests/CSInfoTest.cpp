// Coordinate-system descriptions: EPSG codes both ways, captions, LandXML
// texts, the math library's axis mode, the datum lists, the stream form,
// and the EPSG names checked against the PROJ database.
#include "engine/gis/CSInfo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace kel {
namespace {

TLuCSInfo CS(TLuCSType t, std::int32_t z) {
    TLuCSInfo c;
    c.FCsType = t;
    c.FCsNo = z;
    return c;
}

TEST(TLuCSInfo, EpsgCodeOfEachTypeAndZone) {
    struct {
        TLuCSType type;
        std::int32_t zone;
        std::int32_t code;
    } cases[] = {
        {csNone, 0, 6677},
        {csJPN, 1, 30161},
        {csJPN, 19, 30179},
        {csJGD2000, 4, 2446},
        {csJGD2011, 9, 6677},
        {csJGD2011, 1, 6669},
        {csJGD2011, 25, 6677},
        {csJGD2011, 0, 6677},
        {csWebMercator, 0, 3857},
        {csEPSG, 4326, 4326},
        {csJGD2024, 5, 6673},
        {csJGD2024, 19, 6687},
        // JGD2024 has only real zones: no code beyond JGD2011's zones, and no geographic 6668 for zone 0.
        {csJGD2024, 25, 6677},
        {csJGD2024, 0, 6677},
        {csJGD2024, -3, 6677},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CS(c.type, c.zone).GetEpsgCode(), c.code) << int(c.type) << " " << c.zone;
    std::int32_t code = 0;
    EXPECT_FALSE(ZoneToEpsg(csJGD2024, 0, code));
    EXPECT_EQ(code, 6677);
    EXPECT_TRUE(ZoneToEpsg(csJGD2024, 1, code));
    EXPECT_EQ(code, 6669);
}

TEST(TLuCSInfo, SetEpsgCodeRecognisesThePlaneSystems) {
    struct {
        std::int32_t code;
        TLuCSType type;
        std::int32_t zone;
        bool jgd; // SetEPSG_JGD's answer
    } cases[] = {
        {6677, csJGD2011, 9, true},  {30161, csJPN, 1, true},        {30179, csJPN, 19, true},
        {2461, csJGD2000, 19, true}, {3857, csWebMercator, 0, true}, {4326, csEPSG, 4326, false},
        {6668, csEPSG, 6668, false}, {6688, csEPSG, 6688, false},
    };
    for (const auto& c : cases) {
        TLuCSInfo a;
        a.SetEpsgCode(c.code);
        EXPECT_EQ(a, CS(c.type, c.zone)) << c.code;
        TLuCSInfo b;
        EXPECT_EQ(b.SetEPSG_JGD(c.code), c.jgd) << c.code;
        EXPECT_EQ(b, c.jgd ? CS(c.type, c.zone) : CS(csJGD2011, 9)) << c.code;
    }
    // JGD2024 comes back from its code as JGD2011.
    TLuCSInfo r;
    r.SetEpsgCode(CS(csJGD2024, 12).GetEpsgCode());
    EXPECT_EQ(r, CS(csJGD2011, 12));
}

TEST(TLuCSInfo, Captions) {
    struct {
        TLuCSInfo cs;
        const char* text;
    } cases[] = {{CS(csNone, 0), "測地系未指定"},         {CS(csJPN, 2), "日本測地系 2系"},
                 {CS(csJGD2000, 10), "JGD2000 10系"},     {CS(csJGD2011, 9), "JGD2011 9系"},
                 {CS(csWebMercator, 0), "Webメルカトル"}, {CS(csEPSG, 4326), "EPSG: 4326"},
                 {CS(csJGD2024, 5), "JGD2024 5系"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.cs.GetCaption(), c.text);
}

TEST(TLuCSInfo, ZeroClearedRecord) {
    TLuCSInfo c = CS(csJGD2000, 3);
    c.ZeroClear();
    EXPECT_EQ(c.GetCaption(), "測地系未指定");
    EXPECT_EQ(c.GetEpsgCode(), 6677);
    std::string d = "x", n = "y";
    c.GetXMLAxisMode(d, n);
    EXPECT_EQ(d, "");
    EXPECT_EQ(n, "");
    std::uint8_t mode = 0, no = 0;
    EXPECT_FALSE(c.GetNubAxisMode(mode, no));
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(no, 9);
}

TEST(TLuCSInfo, LandXmlTexts) {
    std::string d, n;
    CS(csJPN, 9).GetXMLAxisMode(d, n);
    EXPECT_EQ(d, "TD");
    EXPECT_EQ(n, "9(X,Y)");
    CS(csJGD2024, 12).GetXMLAxisMode(d, n);
    EXPECT_EQ(d, "JGD2024");
    EXPECT_EQ(n, "12(X,Y)");
    CS(csJGD2011, 20).GetXMLAxisMode(d, n);
    EXPECT_EQ(d + n, "");

    struct {
        TLuCSInfo start;
        const char* datum;
        const char* name;
        TLuCSInfo result;
    } cases[] = {
        {CS(csNone, 0), "jgd2011", "7(X,Y)", CS(csJGD2011, 7)},
        {CS(csNone, 0), "JGD2011", "JGD2024-12", CS(csJGD2024, 12)},
        {CS(csNone, 0), "JGD2000", "JGD2011-3", CS(csJGD2011, 3)},
        {CS(csNone, 0), "JGD2011", "JGD2011-x", CS(csJGD2011, 9)},
        {CS(csNone, 0), "WGS84", "7(X,Y)", CS(csNone, 0)},
        {CS(csJGD2000, 3), "WGS84", "7(X,Y)", CS(csJGD2000, 7)},
        {CS(csNone, 0), "TD", "", CS(csJPN, 9)},
        {CS(csJGD2011, 4), "JGD2011", "", CS(csJGD2011, 4)},
        {CS(csNone, 0), "JGD2011", "25(X,Y)", CS(csJGD2011, 9)},
        {CS(csNone, 0), "JGD2011", "abc", CS(csJGD2011, 9)},
    };
    for (const auto& c : cases) {
        TLuCSInfo r = c.start;
        r.SetXMLAxisMode(c.datum, c.name);
        EXPECT_EQ(r, c.result) << c.datum << " " << c.name;
    }
}

TEST(TLuCSInfo, MathLibraryAxisMode) {
    std::uint8_t mode = 9, no = 0;
    EXPECT_TRUE(CS(csJPN, 3).GetNubAxisMode(mode, no));
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(no, 3);
    EXPECT_FALSE(CS(csJGD2000, 20).GetNubAxisMode(mode, no));
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(no, 9);
    EXPECT_TRUE(CS(csJGD2024, 5).GetNubAxisMode(mode, no));
    EXPECT_EQ(mode, 2);
    TLuCSInfo back;
    back.SetNubAxisMode(mode, no);
    EXPECT_EQ(back, CS(csJGD2011, 5));
    back.SetNubAxisMode(7, 4);
    EXPECT_EQ(back, CS(csJGD2024, 4));
}

TEST(TLuCSInfo, DatumListPositions) {
    const std::pair<TLuCSType, int> types[] = {{csJGD2011, 0}, {csJGD2000, 1}, {csJPN, 2}, {csWebMercator, 3},
                                               {csJGD2024, 4}, {csNone, 0},    {csEPSG, 0}};
    for (auto [t, i] : types)
        EXPECT_EQ(CS(t, 5).CSTypeToDatumIndex(), i);
    for (int i : {-1, 0, 1, 2, 3, 4, 5}) {
        TLuCSInfo c = CS(csNone, 7);
        c.DatumIndexToCSType(i);
        EXPECT_EQ(c.FCsType, (i >= 1 && i <= 4) ? types[i].first : csJGD2011);
        EXPECT_EQ(c.FCsNo, 7);
    }
}

TEST(TLuCSInfo, StreamForm) {
    TMemoryStream m;
    CS(csJGD2011, 9).SaveToStream(m);
    const std::vector<uint8_t> want = {8, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0};
    EXPECT_EQ(m.Bytes(), want);
    // A type of 9 reads as none with the stored zone; a longer block is skipped to its end.
    std::vector<uint8_t> odd = {12, 0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0, 1, 2, 3, 4, 0xAA};
    TMemoryStream in(odd);
    TLuCSInfo r = CS(csJPN, 1);
    r.LoadFromStream(in);
    EXPECT_EQ(r, CS(csNone, 5));
    EXPECT_EQ(in.Position(), 16);
    // A block shorter than its two values is the block reader's error.
    TMemoryStream shortBlock(std::vector<uint8_t>{4, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0});
    EXPECT_THROW(r.LoadFromStream(shortBlock), EReadError);
}

TEST(GetEpsgName, TableRows) {
    std::string n;
    EXPECT_TRUE(GetEpsgName(3095, n));
    EXPECT_EQ(n, "Tokyo / UTM zone 54N");
    EXPECT_TRUE(GetEpsgName(6677, n));
    EXPECT_EQ(n, "JGD2011 / Japan Plane Rectangular CS IX");
    EXPECT_TRUE(GetEpsgName(0, n));
    EXPECT_EQ(n, "");
    EXPECT_FALSE(GetEpsgName(3857, n));
    EXPECT_EQ(n, "");
}

// The name PROJ's database gives a code, from the first line of its WKT.
std::string ProjName(int code) {
    std::string cmd = "projinfo -q -o WKT2_2019 EPSG:" + std::to_string(code) + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p)
        return {};
    std::array<char, 512> line{};
    if (!fgets(line.data(), int(line.size()), p.get()))
        return {};
    std::string s = line.data();
    auto a = s.find('"'), b = s.find('"', a + 1);
    return (a == std::string::npos || b == std::string::npos) ? std::string() : s.substr(a + 1, b - a - 1);
}

TEST(GetEpsgName, NamesAreThoseOfTheRegistry) {
    if (ProjName(6677).empty())
        GTEST_SKIP() << "projinfo not available";
    int checked = 0;
    for (int code = 2000; code < 31000; ++code) {
        std::string n;
        if (code == 4326 || !GetEpsgName(code, n))
            continue;
        EXPECT_EQ(n, ProjName(code)) << code;
        ++checked;
    }
    EXPECT_EQ(checked, 75); // every row but 0 and 4326, whose text is a description
    std::string wgs;
    ASSERT_TRUE(GetEpsgName(4326, wgs));
    EXPECT_EQ(wgs.rfind(ProjName(4326) + " -- ", 0), 0u);
}

} // namespace
} // namespace kel
