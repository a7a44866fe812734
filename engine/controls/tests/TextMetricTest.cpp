#include "engine/controls/TextMetric.h"

#include <gtest/gtest.h>

#include <map>

using namespace kel;

namespace {
// A measurer with fixed ink per text, counting its renderings.
struct FakeMeasurer : IGlyphMeasurer {
    std::map<std::string, TGlyphInk> ink;
    int renders = 0;
    TGlyphInk Measure(const std::string&, TFontStyles styles, const std::string& text) override {
        ++renders;
        TGlyphInk g = ink.count(text) ? ink[text] : TGlyphInk{230, 60, 60, 80};
        if (styles & fsBold)
            g.TopSpace -= 2;
        return g;
    }
};
} // namespace

TEST(TextMetric, CapitalMeasuredOncePerFontAndStyle) {
    FakeMeasurer m;
    m.ink["X"] = {230, 60, 50, 70};
    TDwaTextMetricCache c(&m);
    EXPECT_DOUBLE_EQ(c.AcadFontFact("ＭＳ ゴシック", 0), 256.0 / 180);
    EXPECT_DOUBLE_EQ(c.AcadFontFact("ＭＳ ゴシック", 0), 256.0 / 180);
    EXPECT_EQ(m.renders, 1);
    EXPECT_DOUBLE_EQ(c.AcadFontFact("ＭＳ ゴシック", fsBold), 256.0 / 182);
    EXPECT_EQ(m.renders, 2);
    EXPECT_EQ(c.CapEntries(), 2u);
}

TEST(TextMetric, EmptyTextAndCharacterMinima) {
    FakeMeasurer m;
    m.ink["X"] = {230, 60, 50, 70};
    m.ink["("] = {230, 60, 40, 40}; // rises above the capital
    m.ink["a"] = {230, 60, 90, 70};
    TDwaTextMetricCache c(&m);
    TDwaTextMetricParam e = c.TextMetric("f", 0, "");
    EXPECT_EQ(e.TopSpcH, e.CapSpcH);
    EXPECT_EQ(e.BtmSpcH, e.BaseSpcH);
    EXPECT_EQ(e.CapSpcH, 50);
    EXPECT_EQ(e.BaseSpcH, 60);
    TDwaTextMetricParam a = c.TextMetric("f", 0, "a");
    EXPECT_EQ(a.TopSpcH, 50); // never below the capital's top space
    EXPECT_EQ(a.BtmSpcH, 60); // nor beyond the capital's descent
    TDwaTextMetricParam b = c.TextMetric("f", 0, "a(");
    EXPECT_EQ(b.TopSpcH, 40);
    EXPECT_EQ(b.BtmSpcH, 40);
    double ff, a1, a2;
    c.AcadDimTextParam("f", 0, "a(", ff, a1, a2);
    // d = 50 - 40 = 10: (40 - 5) / 256 and (50 - 5) / 256.
    EXPECT_DOUBLE_EQ(ff, 256.0 / 180);
    EXPECT_DOUBLE_EQ(a1, 35 / 256.0);
    EXPECT_DOUBLE_EQ(a2, 45 / 256.0);
    c.AcadDimTextParam("f", 0, "a", ff, a1, a2);
    EXPECT_DOUBLE_EQ(a1, 60 / 256.0);
    EXPECT_DOUBLE_EQ(a2, 50 / 256.0);
    int before = m.renders;
    c.TextMetric("f", 0, "aa((");
    EXPECT_EQ(m.renders, before);
}

TEST(TextMetric, NoInkAndNoMeasurer) {
    EXPECT_DOUBLE_EQ(FontFactOf(200, 0), 256.0 / 200);
    EXPECT_DOUBLE_EQ(FontFactOf(200, 200), 256.0 / 200); // no division by zero
    EXPECT_DOUBLE_EQ(FontFactOf(0, 0), 1.0);
    SetTextMetricMeasurer(nullptr);
    EXPECT_DOUBLE_EQ(GetAcadFontFact("x", 0), 1.0);
    TDwaTextMetricParam p = GetTextMetric("x", 0, "abc");
    EXPECT_EQ(p.TopSpcH, 0);
}

TEST(EnumFont2, EnglishAndJapaneseNamesLeadToTheJapaneseName) {
    TEnumFont2 f;
    f.EnumWindowsFont({{"MS Gothic", true, "ＭＳ ゴシック", "MS Gothic"},
                       {"Arial", true, "", ""},
                       {"Broken", false, "", ""}});
    EXPECT_EQ(f.Lookup("ms gothic"), "ＭＳ ゴシック");
    EXPECT_EQ(f.Lookup("ＭＳ ゴシック"), "ＭＳ ゴシック");
    EXPECT_EQ(f.Lookup("@MS Gothic"), "@ＭＳ ゴシック");
    EXPECT_EQ(f.Lookup("@ＭＳ ゴシック"), "@ＭＳ ゴシック");
    EXPECT_EQ(f.Lookup("ARIAL"), "Arial");
    EXPECT_EQ(f.Lookup("Broken"), "Broken");
    EXPECT_EQ(f.Lookup("@Broken"), "");
    EXPECT_EQ(f.Lookup("Nothing"), "");
}
