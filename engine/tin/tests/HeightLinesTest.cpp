#include <gtest/gtest.h>

#include <fstream>

#include "engine/tin/LuLines.h"
#include "engine/tin/tests/LuxTestUtil.h"
#include "platform/sys/Codec.h"

using namespace kel;
using namespace kel::luxtest;

TEST(HeightLines, DefaultsWithoutTheSettingsFileAndFromIt) {
    const std::string dir = TestDir();
    std::filesystem::remove(dir + "/TeskLu.ini");
    TLuLineDrawInfo d;
    ReadDefaultDrawInfo(d);
    EXPECT_EQ(d.nColor, 3);
    EXPECT_EQ(d.nStyle, 0);
    EXPECT_EQ(double(d.dWidth), 0);
    EXPECT_EQ(double(d.dFontSize), 3.5);
    EXPECT_EQ(FromAnsi(DrawInfoFontName(d)), "ＭＳ ゴシック");
    {
        std::ofstream f(dir + "/TeskLu.ini");
        f << "[OTHER]\nColorNo=9\n[DRAWINFO_DEFAULT]\nColorNo=7\nWidth=0.25\nFontSize=bad\n";
    }
    ReadDefaultDrawInfo(d);
    EXPECT_EQ(d.nColor, 7);
    EXPECT_EQ(double(d.dWidth), 0.25);
    EXPECT_EQ(double(d.dFontSize), 3.5);
    d.nStyle = 4;
    WriteDefaultDrawInfo(d);
    TLuLineDrawInfo e;
    ReadDefaultDrawInfo(e);
    EXPECT_EQ(e.nStyle, 4);
    EXPECT_EQ(e.nColor, 7);
    std::filesystem::remove(dir + "/TeskLu.ini");
}

TEST(HeightLines, OlderFormatsKeepLinesOfTwoPointsAndMore) {
    TestDir();
    TLuLineList L;
    L.AddNewData(AnsiString("one"));
    L.GetItems(0).AddPoint(1, 1, 1);
    L.Add(0, 0, 10, 0, AnsiString("two"));
    L.GetItems(1).AddPoint(20, 5, 3);
    L.GetItems(1).Points[0].dZ = 8;
    for (int fmt = 1; fmt <= 2; ++fmt) {
        TMemoryStream m;
        fmt == 1 ? L.SaveToStream_old(m) : L.SaveToStream_old2(m);
        m.SetPosition(0);
        TLuLineList R;
        fmt == 1 ? R.LoadFromStream_old(m) : R.LoadFromStream_old2(m);
        ASSERT_EQ(R.Count(), 1) << fmt;
        ASSERT_EQ(R.GetItems(0).PntCount(), 2);
        EXPECT_EQ(double(R.GetItems(0).Points[0].dZ), 0);
        EXPECT_EQ(double(R.GetItems(0).Points[1].dX), 10);
        EXPECT_EQ(R.GetItems(0).Comment, AnsiString("two"));
        EXPECT_EQ(m.Position(), 0);
    }
    TMemoryStream m;
    L.SaveToStream(m);
    // Without the trailing byte the calculation modes are the defaults.
    m.SetSize(m.Size() - 1);
    m.SetPosition(0);
    TLuLineList R;
    R.SetJO_CalcModes(0);
    R.LoadFromStream(m);
    EXPECT_EQ(R.Count(), 2);
    EXPECT_EQ(R.JO_CalcModes(), kDefaultJOCalcModes);
    EXPECT_TRUE(R.Equal(L));
}

TEST(HeightLines, InsertTakesThePreviousLinesDrawingAndFontNamesAreBounded) {
    TestDir();
    TLuLineList L;
    L.AddNewData(AnsiString("a"));
    L.GetItems(0).DrawInfo.nColor = 12;
    L.InsertNewData(1, AnsiString("b"));
    L.InsertNewData(0, AnsiString("c"));
    EXPECT_EQ(L.GetItems(2).DrawInfo.nColor, 12);
    EXPECT_EQ(L.GetItems(0).DrawInfo.nColor, L.DefDrawInfo().nColor);
    TLuPoints p;
    p.SetSzFontName(AnsiString("  " + std::string(70, 'F') + " \t"));
    EXPECT_EQ(p.szFontName().size(), 63u);
    EXPECT_EQ(p.DrawInfo.szFontName[63], 0);
}

TEST(HeightLines, CountsBeyondTheBytesAreRefused) {
    TestDir();
    struct TCase {
        int32_t Lines, Comment, Points;
    } cases[] = {{1000, 0, 0}, {1, 1 << 30, 0}, {1, 0, 1 << 28}, {-1, 0, 0}, {1, -5, 0}};
    for (const auto& c : cases) {
        TMemoryStream m;
        WriteValue(m, c.Lines);
        TLuLineDrawInfo d;
        m.WriteBuffer(&d, sizeof d);
        WriteValue(m, c.Comment);
        WriteValue(m, c.Points);
        m.SetPosition(0);
        TLuLineList L;
        L.Add(0, 0, 1, 1, AnsiString("kept"));
        EXPECT_THROW(L.LoadFromStream(m), EReadError) << c.Lines << " " << c.Comment << " " << c.Points;
        EXPECT_EQ(L.Count(), 1);
    }
}
