#include "core/values/AnsiValueText.h"

#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <clocale>
#include <numbers>

using namespace kel;

namespace {
struct FakeBreak {
    double bsta1, bsta2;
};
struct FakeSyu {
    int32_t soksyu1 = esKM, soksyu2 = esStaBack, sokpit = 20;
    int32_t bnn = 0;
    FakeBreak* break_ = nullptr;
};
} // namespace

TEST(AnsiValueText, NumberForms) {
    EXPECT_EQ(FloatToAnsiFmt(1234.5, 2, true, true, false), AnsiString("1,234.5"));
    EXPECT_EQ(FloatToAnsiFmt(1234.5, 2, true, true, true), AnsiString("1,234M5"));
    EXPECT_EQ(FloatToAnsiStr(2.675, 2, false), AnsiString("2.68"));
    EXPECT_EQ(FloatToAnsiFixed(-0.004, 2), AnsiString("0.00"));
    EXPECT_EQ(FloatToAnsiFixed(3, 0), AnsiString("3"));
    // Wider than the formatters' 18-column field: written in full, never empty.
    EXPECT_EQ(FloatToAnsiFixed(123456789012345.0, 5), AnsiString("123456789012345.00000"));
}

TEST(AnsiValueText, StationForms) {
    FakeSyu syu;
    EXPECT_EQ(StaToAnsiStr(&syu, 1234.5, 1), AnsiString("1K234M5"));
    // Trimming removes zeros after a point only; the "M" form keeps its digits.
    EXPECT_EQ(StaToAnsiStrEx(&syu, 1234.5, 3, true, true), AnsiString("+1K234M500"));
    syu.soksyu1 = esKTei;
    EXPECT_EQ(StaToAnsiStrEx(&syu, 1234.5, 3, true, false), AnsiString("1K234.5"));
    syu.soksyu1 = esKM;
    syu.sokpit = 0;
    EXPECT_EQ(StaToAnsiStr(&syu, 1234.5, 2), AnsiString("1234.50"));
    EXPECT_EQ(StaToAnsiStr(static_cast<FakeSyu*>(nullptr), 1234.5, 2), AnsiString("1234.50"));
    FakeBreak b{100, 150};
    syu = FakeSyu();
    syu.soksyu1 = esDouro;
    syu.bnn = 1;
    syu.break_ = &b;
    EXPECT_EQ(StaToAnsiStr(&syu, 120, 0), AnsiString("8+10"));
    syu.bnn = 3; // rows missing: no breaks
    syu.break_ = nullptr;
    EXPECT_EQ(StaToAnsiStr(&syu, 120, 0), AnsiString("6+00"));
    // Kilometre posts keep three decimals at N = 0; trimming then has no limit.
    syu = FakeSyu();
    syu.soksyu1 = esKP;
    EXPECT_EQ(StaToAnsiStrEx(&syu, 1200, 0, true), AnsiString("KP1.2"));
    EXPECT_EQ(StaToAnsiStrEx(&syu, 3000, 0, true), AnsiString("KP3"));
    EXPECT_EQ(StaToAnsiStrEx(&syu, 1200, 1, true), AnsiString("KP1.200"));
}

TEST(AnsiValueText, AngleForms) {
    const double a = (12 + 5 / 60.0 + 9.5 / 3600.0) * std::numbers::pi / 180;
    EXPECT_EQ(AngleToAnsiStr(a, esDMS, 1), AnsiString("12-05-09.5"));
    EXPECT_EQ(FromAnsi(AngleToAnsiStr(a, esKjDMS, 1)), "12度05分09.5秒");
    EXPECT_EQ(AngleToAnsiStr(-a, esDMS, 0), AnsiString("347-54-50"));
    EXPECT_EQ(AngleToAnsiStr(a, esSymDMS, 0).bytes(), std::string("12\xDF"
                                                                  "05'10\""));
}

TEST(AnsiValueText, MetreNotationEdits) {
    AnsiString t("1K234M000");
    TrimZerosAfterM(t, 0);
    EXPECT_EQ(t, AnsiString("1K234M"));
    t = AnsiString("1K234M050");
    TrimZerosAfterM(t, 0);
    EXPECT_EQ(t, AnsiString("1K234M050"));
    t = AnsiString("1K234M000");
    TrimZerosAfterM(t, 2);
    EXPECT_EQ(t, AnsiString("1K234M000"));
    std::string s = "120";
    DecimalPointToM(s);
    EXPECT_EQ(s, "120M");
    s = "1.5.2";
    DecimalPointToM(s);
    EXPECT_EQ(s, "1M5.2");
}

TEST(AnsiValueText, SameUnderEveryLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* loc : {"de_DE.UTF-8", "ja_JP.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_ALL, loc), nullptr);
        EXPECT_EQ(FloatToAnsiFmt(1234.5, 2, false, true, false), AnsiString("1,234.50"));
    }
    std::setlocale(LC_ALL, saved.c_str());
}
