#include <gtest/gtest.h>

#include "engine/editwin/PrintPages.h"

using namespace kel;

namespace {

TEST(PrintPaper, PaperSizeLineOfTheLargestPaper) {
    struct Case {
        double W, L;
        const char* Text;
    };
    for (const Case c : {Case{300, 430, "A2 (300×430 [mm])"}, Case{210, 1000, "A4長尺 (210×1000 [mm])"},
                         Case{210, 297, "A4 (210×297 [mm])"}, Case{842, 1200, "カスタム用紙 (842×1200 [mm])"},
                         Case{0, 297, "用紙サイズ無効"}, Case{210, 0, "用紙サイズ無効"}})
        EXPECT_EQ(PaperSizeLineText(c.W, c.L), c.Text) << c.W << " x " << c.L;
}

TEST(PrintPaper, PrinterPaperCodeByShorterSide) {
    struct Case {
        double Short;
        int32_t Code;
    };
    for (const Case c : {Case{100, 70}, Case{105, 70}, Case{148, 11}, Case{200, 9}, Case{210, 9},
                         Case{297, 8}, Case{420, 66}, Case{594, 256}, Case{900, 256}})
        EXPECT_EQ(PrinterPaperCode(c.Short), c.Code) << c.Short;
}

TEST(PrintPaper, MaximumOverChosenPages) {
    const std::vector<TPagePaper> papers{
        {210, 297, false}, {297, 420, true}, {0, 0, false}, {100, 1000, false}};
    double w = 0, l = 0;
    MaxPaperSize(papers, nullptr, w, l);
    EXPECT_EQ(w, 297);
    EXPECT_EQ(l, 1000);
    const std::vector<int32_t> chosen{0, 2, 7};
    MaxPaperSize(papers, &chosen, w, l);
    EXPECT_EQ(w, 210);
    EXPECT_EQ(l, 297);
}

} // namespace

TEST(PrintPaper, StandardPaperThatHoldsThePage) {
    struct Case {
        double W, L;
        int32_t Kind;
        double Short, Long;
    };
    for (const Case c :
         {Case{200, 287, 4, 210, 297}, Case{100, 140, 6, 105, 148}, Case{297, 420, 3, 297, 420},
          Case{500, 700, 1, 594, 841},
          // Both sides count: a long page takes the paper that holds its length.
          Case{100, 200, 5, 148, 210}, Case{210, 1000, 0, 841, 1189},
          // Beyond A0: its own size.
          Case{210, 1300, -1, 210, 1300}, Case{900, 1100, -1, 900, 1100}, Case{0, 0, -1, 0, 0}}) {
        const TPrinterPaper p = PrinterPaperOfPage({c.W, c.L, false});
        EXPECT_EQ(p.Kind, c.Kind) << c.W << " x " << c.L;
        EXPECT_EQ(p.ShortMm, c.Short);
        EXPECT_EQ(p.LongMm, c.Long);
    }
}

TEST(PrintPaper, ScaleOfAPageOnThePrinter) {
    // A1 onto A4's printable 190 x 277: the smaller ratio, the width's.
    EXPECT_NEAR(PrintScaleFactor(594, 841, 190, 277, true, 0), 190.0 / 594, 1e-12);
    EXPECT_EQ(PrintScaleFactor(594, 841, 190, 277, false, 0), 1);
    EXPECT_EQ(PrintScaleFactor(100, 100, 190, 277, true, 0), 1) << "never enlarged";
    EXPECT_EQ(PrintScaleFactor(594, 841, 190, 277, true, 50), 0.5) << "the percentage wins";
    EXPECT_EQ(PrintScaleFactor(0, 841, 190, 277, true, 0), 1);
}
