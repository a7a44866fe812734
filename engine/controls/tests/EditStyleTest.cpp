#include "engine/controls/EditStyle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace kel;

TEST(EditStyle, DefaultsAndLimits) {
    TStaEditStyle s;
    EXPECT_EQ(s.Keta(), 18);
    EXPECT_EQ(s.SKeta(), 0);
    EXPECT_EQ(s.Sign(), esUnSigned);
    EXPECT_EQ(s.Pitch(), 100);
    EXPECT_EQ(s.Kamma(), esUnKamma);
    EXPECT_EQ(s.LessSta(), esStaBack);
    EXPECT_EQ(s.StaStyle(), esDouro);
    EXPECT_EQ(s.DegStyle(), esDMS);
    EXPECT_EQ(s.NormDeg(), ndZeroToFull);
    int refreshes = 0;
    s.SetOnParRefresh([&] { ++refreshes; });
    s.SetKeta(0);
    s.SetPitch(-5);
    s.SetPitch(100); // unchanged
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(s.Keta(), 18);
    EXPECT_EQ(s.Pitch(), 100);
    s.SetSKeta(-2); // stored unchecked
    EXPECT_EQ(s.SKeta(), -2);
    EXPECT_EQ(refreshes, 1);
}

TEST(EditStyle, PitchChangeRefreshesWithTheOldPitch) {
    // The owner re-reads its text in bkPitch and writes it in Pitch: the value stays.
    TStaEditStyle s;
    std::string shown = "1+50";
    s.SetOnParRefresh([&] {
        const double v = TextToStation(shown, s.LessSta(), s.bkPitch, {});
        shown = TrimBlanks(
            StationToText(s.StaStyle(), s.LessSta(), s.Sign(), s.Keta(), s.SKeta(), s.Pitch(), {}, v));
    });
    s.SetPitch(20);
    EXPECT_EQ(shown, "7+10");
    EXPECT_EQ(s.bkPitch, 20);
}

TEST(EditStyle, AssignAndEqual) {
    TDegEditStyle a, b;
    a.SetKeta(10);
    a.SetSKeta(3);
    a.SetDegStyle(esKjDMS);
    a.SetNormDeg(ndHalfToHalf);
    a.SetPitch(20);
    EXPECT_FALSE(a.Equal(b));
    int bRefresh = 0, aRefresh = 0;
    a.SetOnParRefresh([&] { ++aRefresh; });
    b.SetOnParRefresh([&] { ++bRefresh; });
    b.Assign(a);
    EXPECT_TRUE(a.Equal(b));
    EXPECT_EQ(aRefresh, 0);
    EXPECT_GE(bRefresh, 1);
    b.bkPitch = 3; // not compared
    EXPECT_TRUE(a.Equal(b));
}

TEST(BreakSta, CountAndPairs) {
    TBreakSta b;
    b.SetCount(-1);
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.DataAdr(), nullptr);
    b.SetCount(2);
    TdatBrk d{9, 9};
    b.GetBrkDat(1, d);
    EXPECT_EQ(d, (TdatBrk{0, 0}));
    b.SetBrkDat(0, {100, 150});
    b.SetBrkDat(5, {1, 2}); // ignored
    d = {7, 7};
    b.GetBrkDat(5, d);
    EXPECT_EQ(d, (TdatBrk{7, 7}));
    TBreakSta c;
    c.Assign(b);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.DataAdr()[0][1], 150);
    EXPECT_EQ(StationToText(esKyori, esStaBack, esUnSigned, 8, 0, 20, c.Breaks(), 120), "     170");
}

TEST(EditStyle, LocaleFontDefaults) {
    const char* saved = std::getenv("LC_ALL");
    const std::string keep = saved ? saved : "";
    struct C {
        const char* loc;
        const char* font;
        int charset;
        bool nonJapanese;
    } cases[] = {{"en_US.UTF-8", "Tahoma", 1, true},
                 {"zh_CN.UTF-8", "黑体", 134, true},
                 {"ja_JP.UTF-8", "ＭＳ ゴシック", 128, false},
                 {"de_DE.UTF-8", "ＭＳ ゴシック", 128, true}};
    for (const auto& c : cases) {
        setenv("LC_ALL", c.loc, 1);
        EXPECT_EQ(DefaultFontName(), c.font) << c.loc;
        EXPECT_EQ(DefaultFontCharset(), c.charset) << c.loc;
        EXPECT_EQ(IsNonJapaneseLocale(), c.nonJapanese) << c.loc;
    }
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(EditStyle, ExcelSendSwitch) {
    EXPECT_TRUE(IsExcelSendEnabled()); // on from the module's start
    SetExcelSendEnabled(false);
    EXPECT_FALSE(IsExcelSendEnabled());
    SetExcelSendEnabled(true);
    SetExcelSendEnabled(true);
    EXPECT_TRUE(IsExcelSendEnabled());
}
