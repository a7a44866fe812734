#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/DovTableReport.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cstring>
#include <tuple>

using namespace kel;
using kel::dovtest::NewRecord;

namespace {

class DovTableReportTest : public dovtest::DrawingTestBase {
protected:
    THeader* Figure(int32_t block, uint32_t type) {
        THeader* h = AddFigure(block, type, nullptr, 0);
        h->bPlot = true;
        return h;
    }
    // The lines between a section's heading and the next rule.
    static std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& title) {
        auto it = std::find(lines.begin(), lines.end(), title);
        std::vector<std::string> out;
        if (it == lines.end())
            return out;
        for (it += 2; it != lines.end() && *it != std::string(42, '-'); ++it)
            out.push_back(*it);
        return out;
    }
};

} // namespace

TEST(DovTableReportPieces, BracketCheckReportsTheFirstFault) {
    const std::pair<const char*, const char*> cases[] = {
        {"道路(本線)", ""},
        {"(a)(b)", ""},
        {"側溝(左", "括弧の対応が取れていません : 側溝(左"},
        {"a)b(c", "括弧の対応が取れていません(a)b(c)"},
        {"a))((", "括弧の対応が取れていません(a))(()"},
        {"", ""},
        {"（全角）", ""},
    };
    for (const auto& [text, msg] : cases)
        EXPECT_EQ(BracketCheck(text), msg) << text;
    EXPECT_EQ(WithThousands(0), "0");
    EXPECT_EQ(WithThousands(999), "999");
    EXPECT_EQ(WithThousands(1000), "1,000");
    EXPECT_EQ(WithThousands(1234567), "1,234,567");
}

TEST_F(DovTableReportTest, CountsFigureKindsByTheirFamily) {
    Figure(0, BREL_CIRCLE);
    Figure(0, BREL_ELLIPSE);
    Figure(0, BREL_POLYLINE);
    Figure(0, BREL_POLYLINE2);
    Figure(0, BREL_DIBDATA);
    const auto lines = DrawingCheckLines(p_);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(42, '-'));
    EXPECT_EQ(lines[1], "  図形チェック");
    const std::vector<std::string> counts = Section(lines, "  図形チェック");
    const std::vector<std::string> expect = {"BREL_CIRCLE      = 1", "BREL_ELLIPSE     = 1",
                                             "BREL_POLYLINE    = 2", "OTHER            = 1", ""};
    EXPECT_EQ(counts, expect);
}

TEST_F(DovTableReportTest, NamesAndTextsAreCheckedInTheirSections) {
    brelAddLayer_mem(p_, 12, ToAnsi("法面(上").c_str(), 1, 0);
    brelAddLayer_mem(p_, 13, ToAnsi("法面(下)").c_str(), 1, 0);
    ASSERT_TRUE(brelAddBlock_mem(p_, 40, ToAnsi("詳細)図(").c_str(), 0));
    auto* t = NewRecord<TText>();
    t->lpStr = BrelStrAlloc(ToAnsi("No.1(2"));
    AddFigure(0, BREL_TEXT, t, 0);
    const auto lines = DrawingCheckLines(p_);
    EXPECT_EQ(Section(lines, "  画層名チェック"),
              std::vector<std::string>{"括弧の対応が取れていません : 法面(上"});
    EXPECT_EQ(Section(lines, "  ブロック名チェック"),
              std::vector<std::string>{"括弧の対応が取れていません(詳細)図()"});
    EXPECT_EQ(Section(lines, "  文字列チェック"),
              std::vector<std::string>{"括弧の対応が取れていません : No.1(2"});
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "  SXF 複合図形名一覧")
        << "no composite figures: the rule closes the page";
}

TEST_F(DovTableReportTest, BlockKindsInTreeOrderWithCounts) {
    Figure(0, BREL_TEXT);
    Figure(0, BREL_LINE);
    Figure(0, BREL_TEXT);
    Figure(0, BREL_POLYLINE2);
    const auto kinds = BlockFigureKinds(FindBlockByNo(p_, 0));
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_STREQ(kinds[0].Name, "BREL_LINE");
    EXPECT_STREQ(kinds[1].Name, "BREL_TEXT");
    EXPECT_EQ(kinds[1].Count, 2);
    EXPECT_STREQ(kinds[2].Name, "BREL_POLYLINE2");
}

TEST_F(DovTableReportTest, EmptyBlocksGoExceptTheFirstThree) {
    for (int32_t no : {1, 2, 7, 8})
        if (!FindBlockByNo(p_, no))
            ASSERT_TRUE(brelAddBlock_mem(p_, no, "b", 0));
    Figure(8, BREL_LINE);
    TBlock* seven = FindBlockByNo(p_, 7);
    ASSERT_NE(seven, nullptr);
    p_->lpCurBlock = seven;
    const bool lastWasSeven = p_->lpLastBlock == seven;
    EXPECT_EQ(RemoveEmptyBlocks(p_), 1);
    EXPECT_EQ(FindBlockByNo(p_, 7), nullptr) << "neither the chain nor the index keeps it";
    EXPECT_NE(FindBlockByNo(p_, 8), nullptr);
    EXPECT_NE(FindBlockByNo(p_, 2), nullptr);
    EXPECT_NE(+p_->lpCurBlock, seven);
    if (lastWasSeven)
        EXPECT_NE(+p_->lpLastBlock, seven);
    EXPECT_EQ(RemoveEmptyBlocks(p_), 0) << "only blocks 0..2 may stay empty";
}

TEST(DovTableReportPieces, ModulesComeFromTheLinkersList) {
    const auto modules = LoadedModules();
    ASSERT_FALSE(modules.empty());
    const bool libc = std::any_of(modules.begin(), modules.end(), [](const TLoadedModule& m) {
        return m.FileName.find("libc.so") != std::string::npos;
    });
    EXPECT_TRUE(libc);
    for (size_t i = 1; i < modules.size(); ++i)
        EXPECT_LE(HexAddress(modules[i - 1].Start), HexAddress(modules[i].Start));
    for (const TLoadedModule& m : modules)
        EXPECT_GT(m.Size, 0u);
    EXPECT_EQ(HexAddress(0x1234), "$00001234");
}

TEST(DovTableReportPieces, ColourRowsTruncateToBytes) {
    EXPECT_EQ(RgbOfRow(10.7, 20.2, 300), 10u + 20u * 256 + 44u * 65536) << "300 keeps its low 8 bits";
    EXPECT_EQ(RgbOfRow(255.9, 0, 0), 255u);
    // A colour number's own colour converts back to a number of the same
    // colour (the lower number wins when two share it).
    for (int32_t n = 1; n <= 15; ++n) {
        int32_t r, g, b;
        RowOfColorNo(n, r, g, b);
        const int32_t back = ColorNoOfRow(r, g, b);
        int32_t r2, g2, b2;
        RowOfColorNo(back, r2, g2, b2);
        EXPECT_EQ(std::tie(r, g, b), std::tie(r2, g2, b2)) << n;
        EXPECT_LE(back, n);
    }
}
