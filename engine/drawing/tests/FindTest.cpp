// Table, block and name searches of a drawing, block-name uniqueness, and
// the same questions asked of a drawing file through a fake reader.
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFind.h"
#include "platform/sys/Codec.h"

#include "DrawingFixture.h"

#include <cstring>
#include <string>

namespace kel::test {
namespace {

class FindTest : public DrawingFixture {
protected:
    std::string BlockName(int32_t no) {
        TBlock* b = FindBlockByNo(p_, no);
        return b ? std::string(b->szName) : std::string("<none>");
    }
    // ASSERT_TRUE leaves only this helper when the add fails; the calling test goes on and then
    // fails at its own name checks.
    void NamedBlock(int32_t no, const std::string& name, int32_t plotMode = 0) {
        ASSERT_TRUE(brelAddBlock_mem(p_, no, name.c_str(), plotMode));
    }
};

TEST_F(FindTest, BlankSlotsStartPerTableAndSkipReservedSlots) {
    // Slots 0 to 9 of the line, text, arrow and dimension style tables are passed over, so an
    // empty table answers 10; the other tables start at 0. A code without such a table, known or
    // not, answers -1.
    struct Case {
        uint32_t code;
        int32_t expected;
    } cases[] = {{BREL_SET_LINE, 10}, {BREL_SET_TEXT, 10},  {BREL_SET_ARROW, 10}, {BREL_SET_DSTYLE, 10},
                 {BREL_SET_VIEW, 0},  {BREL_SET_HATA, 0},   {BREL_SET_DAN, 0},    {BREL_SET_ROUTE, 0},
                 {BREL_SET_LAYER, 0}, {BREL_SET_POINT, -1}, {0x12345678u, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(Val(brelGetBlankIdx(p_, c.code)), Val(c.expected)) << std::hex << c.code;
    EXPECT_EQ(Val(brelGetBlankIdx(nullptr, BREL_SET_LINE)), Val(-1));

    // A reserved slot counts as occupied for the blank search...
    p_->lpLine[10] = static_cast<TSetLine*>(kReservedSlot);
    EXPECT_EQ(Val(brelGetBlankIdx(p_, BREL_SET_LINE)), Val(11));
    // ... and is never matched by a search.
    EXPECT_EQ(Val(brelFindLine(p_, "")), Val(-1));
    p_->lpLine[10] = nullptr;

    // A full layer table has no blank slot.
    for (int32_t i = 0; i < kLayerCount; ++i)
        p_->lpLayer[i] = static_cast<TSetLayer*>(kReservedSlot);
    EXPECT_EQ(Val(brelGetBlankIdx(p_, BREL_SET_LAYER)), Val(-1));
    for (int32_t i = 0; i < kLayerCount; ++i)
        p_->lpLayer[i] = nullptr;
    // The search may start at a given slot and returns that slot itself when it is free. Route
    // slot 300 exists, while 256 is already past the end of the line table.
    EXPECT_EQ(Val(GetBlankIdxFrom(p_, 300, BREL_SET_ROUTE)), Val(300));
    EXPECT_EQ(Val(GetBlankIdxFrom(p_, 256, BREL_SET_LINE)), Val(-1));
}

TEST_F(FindTest, StyleVectorNamesTheTableAndItsSize) {
    // Starts at a value no table can have, so the check of the count proves that the call wrote
    // it.
    int32_t count = -5;
    void** table = nullptr;
    EXPECT_EQ(Val(brelGetStyleVector(p_, BREL_SET_LAYER, &count, &table)), Val(kLayerCount));
    EXPECT_EQ(Val(count), Val(kLayerCount));
    EXPECT_EQ(Val(table), Val(reinterpret_cast<void**>(p_->lpLayer)));
    EXPECT_EQ(Val(brelGetStyleVector(p_, BREL_SET_ROUTE, &count, &table)), Val(kRouteCount));
    EXPECT_EQ(Val(table), Val(reinterpret_cast<void**>(p_->lpRoute)));
    // Both outputs still hold the route table's answer here. Zero and null therefore show that the
    // call overwrites them for a kind that has no style vector, instead of leaving the old pointer
    // behind.
    brelGetStyleVector(p_, BREL_SET_BLOCK, &count, &table);
    EXPECT_EQ(Val(count), Val(0));
    EXPECT_EQ(Val(table), Val(nullptr));
    brelGetStyleVector(nullptr, BREL_SET_LINE, &count, &table);
    EXPECT_EQ(Val(count), Val(0));
    EXPECT_EQ(Val(table), Val(nullptr));
}

TEST_F(FindTest, FreeBlockNumbersPreferElevenToNinetyNineThenFiveThousand) {
    for (int32_t no : {0, 1, 2})
        AddBlock(no);
    EXPECT_EQ(Val(brelGetBlockIdx(p_)), Val(11));
    AddBlock(11);
    AddBlock(13);
    // With 11 and 13 in use the lowest gap, 12, is given, not the number after the largest.
    EXPECT_EQ(Val(brelGetBlockIdx(p_)), Val(12));
    AddBlock(12);
    for (int32_t no = 14; no <= 99; ++no)
        AddBlock(no);
    EXPECT_EQ(Val(brelGetBlockIdx(p_)), Val(5000));
    // The gap just below the largest number is not looked at.
    AddBlock(5000);
    AddBlock(5002);
    // The answer is the largest number plus one, 5002 + 1, although 5001 is still free.
    EXPECT_EQ(Val(brelGetBlockIdx(p_)), Val(5003));
}

TEST_F(FindTest, BlocksAreFoundByNameWithoutCaseAndByModes) {
    // Both blocks have the same name apart from case, so only the modes can tell them apart: block
    // 11 has plot mode 1, block 12 has plot mode 0 and a further mode of 2.
    NamedBlock(11, "abc", 1);
    ASSERT_TRUE(brelAddBlockClp_mem(p_, 12, "ABC", 0, 2, 0, 0, 1, 1));
    EXPECT_EQ(Val(brelFindBlock(p_, "ABC", 1)), Val(11));
    EXPECT_EQ(Val(brelFindBlock(p_, "Abc", 0)), Val(12));
    EXPECT_EQ(Val(brelFindBlock(p_, "ABC", 2)), Val(-1));
    // The longer search also compares the further modes. Block 12 matches with 2 and is refused
    // with 0, whereas the short search above found it by name and plot mode alone.
    EXPECT_EQ(Val(brelFindBlockEx(p_, "abc", 0, 2, 0)), Val(12));
    EXPECT_EQ(Val(brelFindBlockEx(p_, "abc", 0, 0, 0)), Val(-1));
    // A name must match over its whole length; "ab" is only the beginning of "abc".
    EXPECT_EQ(Val(brelFindBlock(p_, "ab", 1)), Val(-1));
}

TEST_F(FindTest, LayersAndStylesAreFoundByNameLowestNumberFirst) {
    ASSERT_TRUE(brelAddLayer_mem(p_, 9, "Road", 1, 0));
    // Added after number 9 but with a lower number: the search goes by slot, so 4 wins whatever
    // the order of adding.
    ASSERT_TRUE(brelAddLayer_mem(p_, 4, "ROAD", 1, 0));
    EXPECT_EQ(Val(brelFindLayer(p_, "road")), Val(4));
    EXPECT_EQ(Val(brelFindLayer(p_, "rail")), Val(-1));
    ASSERT_TRUE(brelAddLineStyle_mem(p_, 20, "Dash", 1, 1, 2, 1, 0));
    ASSERT_TRUE(brelAddTextStyle_mem(p_, 30, "Mincho", 3, 3, 0));
    EXPECT_EQ(Val(brelFindLine(p_, "dash")), Val(20));
    EXPECT_EQ(Val(brelFindText(p_, "MINCHO")), Val(30));
    // Each search stays in its own table: "Dash" exists as a line style but not as a text style.
    EXPECT_EQ(Val(brelFindText(p_, "dash")), Val(-1));
    EXPECT_EQ(Val(brelFindLine(nullptr, "dash")), Val(-1));
}

TEST_F(FindTest, PatternSearchesCompareWhatEachStyleDefines) {
    ASSERT_TRUE(brelAddLineStyle_mem(p_, 12, "one", 2, 1, 3, 1, 0));
    // A copy of the stored record, so that each later change makes exactly one known difference
    // from it.
    TSetLine ptn = *p_->lpLine[12];
    std::strcpy(ptn.szName, "other");
    ptn.PtnLen[7] = 99; // beyond PtnCnt: not compared
    EXPECT_EQ(Val(brelFindLinePtn(p_, &ptn)), Val(12));
    // Entry 1 lies within PtnCnt, so this change alone makes the pattern differ. The odd value
    // left in entry 7 still plays no part.
    ptn.PtnLen[1] = 1.5;
    EXPECT_EQ(Val(brelFindLinePtn(p_, &ptn)), Val(-1));

    ASSERT_TRUE(brelAddTextStyle_mem(p_, 15, "Gothic", 2.5f, 2, 0.5f));
    TSetText t = *p_->lpText[15];
    // A name that differs only in case does not prevent a match, while the width changed below
    // does.
    std::strcpy(t.szName, "GOTHIC");
    EXPECT_EQ(Val(brelFindTextPtn(p_, &t)), Val(15));
    t.fWidth = 2.25f;
    EXPECT_EQ(Val(brelFindTextPtn(p_, &t)), Val(-1));

    TSetDStyle d{};
    d.nNo = 14;
    d.dBlank = 1;
    EXPECT_EQ(Val(brelAddSetLine(p_, 11, p_->lpLine[12])), Val(11));
    auto* ds = static_cast<TSetDStyle*>(BrelAllocMem(sizeof(TSetDStyle)));
    *ds = d;
    p_->lpDStyle[14] = ds;
    EXPECT_EQ(Val(brelFindDStylePtn(p_, &d)), Val(14));
    d.nNo = 13; // the record number takes part in the comparison
    EXPECT_EQ(Val(brelFindDStylePtn(p_, &d)), Val(-1));
    d.nNo = 14;
    // The Ex search begins at the given slot and does not wrap round: from 15 it has already
    // passed the record in slot 14, and 256 is outside the table.
    EXPECT_EQ(Val(brelFindDStylePtnEx(p_, 15, &d)), Val(-1));
    EXPECT_EQ(Val(brelFindDStylePtnEx(p_, 256, &d)), Val(-1));

    auto* ar = static_cast<TSetArrow*>(BrelAllocMem(sizeof(TSetArrow)));
    ar->nNo = 40;
    std::memset(static_cast<void*>(&ar->Arrow), 3, sizeof(ar->Arrow)); // bytes the comparison reads
    p_->lpArrow[40] = ar;
    TSetArrow pattern = *ar;
    pattern.nNo = 7; // the number is not compared for arrows
    EXPECT_EQ(Val(brelFindArrowPtn(p_, &pattern)), Val(40));
    // Starting at 41 skips the match in slot 40, as with the dimension styles above.
    EXPECT_EQ(Val(brelFindArrowPtnEx(p_, 41, &pattern)), Val(-1));

    TSetHata h{0, 1, 2, 0, 5.0, 10, 20};
    EXPECT_EQ(Val(brelAddHataInfo(p_, 3, &h)), Val(3));
    TSetHata h2 = h;
    h2.dBaseSta = 7; // ignored while the virtual mode is 0
    EXPECT_EQ(Val(FindHataInfoFrom(p_, 0, &h2)), Val(3));
    // The stored record has mode 0, so a pattern with mode 1 no longer matches it; the base
    // station left at 7 differs as well.
    h2.nVirtualMode = 1;
    EXPECT_EQ(Val(FindHataInfoFrom(p_, 0, &h2)), Val(-1));
}

// The first block to hold a name keeps it and later ones are renamed. Names already present
// further down count as taken too: block 12 cannot become a_2 because block 13 is called A_2, so
// it becomes a_3 and keeps its own lower case.
TEST_F(FindTest, RepeatedBlockNamesGetTheNextFreeSuffix) {
    NamedBlock(11, "A");
    NamedBlock(12, "a");
    NamedBlock(13, "A_2");
    NamedBlock(14, "B_");
    NamedBlock(15, "B_");
    brelCheckBlockName(p_, nullptr, 0);
    EXPECT_EQ(Val(BlockName(11)), Val("A"));
    EXPECT_EQ(Val(BlockName(12)), Val("a_3"));
    EXPECT_EQ(Val(BlockName(13)), Val("A_2"));
    EXPECT_EQ(Val(BlockName(14)), Val("B_"));
    // The bare underscore at the end counts as the start of a suffix, so the number follows it
    // directly and the result is not "B__2".
    EXPECT_EQ(Val(BlockName(15)), Val("B_2"));
}

TEST_F(FindTest, DoubleByteNamesAreCutByCharacters) {
    // The trail byte of a double-byte character may be 0x5F ("_"): the
    // suffix search must walk by characters.
    const AnsiString road2 = ToAnsi("道路_2");
    NamedBlock(11, road2.c_str());
    NamedBlock(12, road2.c_str());
    brelCheckBlockName(p_, nullptr, 0);
    EXPECT_EQ(Val(BlockName(12)), Val(ToAnsi("道路_3").view()));

    const std::string withTrail5F = std::string("\x83\x5F", 2) + "x";
    // The three bytes come back unchanged with _2 added, so the 5F byte inside the character was
    // not cut off as a separator.
    EXPECT_EQ(Val(MakeUniqueBlockName(withTrail5F, {}, {})), Val(withTrail5F + "_2"));
    // The suffix _12 is cut off and counting starts again at 2: A_2 is taken in the first list,
    // A_3 in the second (compared without case), so A_4 is free.
    EXPECT_EQ(Val(MakeUniqueBlockName("A_12", {"A_2"}, {"a_3"})), Val("A_4"));
    // A suffix is cut only when digits alone follow the underscore; "1x" stays part of the name.
    EXPECT_EQ(Val(MakeUniqueBlockName("A_1x", {}, {})), Val("A_1x_2"));
}

// Drawings are handled in list order, so "Plan" in the first keeps its name and "plan" in the
// second yields. Names passed as text count as taken from the start, which is why the only block
// called "Side" is renamed.
TEST_F(FindTest, NamesOfTheListAndOfOtherDrawingsAreTaken) {
    NamedBlock(11, "Plan");
    TPlotCtl* other = NewPlotCtl();
    ASSERT_TRUE(brelAddBlock_mem(other, 11, "plan", 0));
    ASSERT_TRUE(brelAddBlock_mem(other, 12, "Side", 0));
    // The null entry is counted in the 3 below and has to be passed over without ending the walk,
    // or the third drawing would not be renamed.
    TPlotCtl* list[] = {p_, nullptr, other};
    TBrelPlotCtlList drawings{3, list};
    const char* names[] = {"side"};
    brelCheckBlockName_List(&drawings, names, 1);
    EXPECT_EQ(Val(BlockName(11)), Val("Plan"));
    EXPECT_EQ(Val(std::string(FindBlockByNo(other, 11)->szName)), Val("plan_2"));
    EXPECT_EQ(Val(std::string(FindBlockByNo(other, 12)->szName)), Val("Side_2"));
    DeletePlotCtl(other);
}

// The fake reader: a file named "roads" holds one block and one layer.
bool FakeInfoRead(const char* file, TPlotCtl* p) {
    if (std::string(file) == "throws")
        throw std::runtime_error("corrupt");
    if (std::string(file) != "roads")
        return false;
    brelAddBlock_mem(p, 11, "Plan", 0);
    brelAddLayer_mem(p, 5, "Road", 2, 0);
    // Fills slot 10, the first one the blank search looks at, so a file that was read answers 11
    // and an empty one 10.
    brelAddLineStyle_mem(p, 10, "Solid", 0, 1, 0, 0, 0);
    return true;
}

TEST_F(FindTest, FileQuestionsReadTheTablesThroughTheReader) {
    SetDrawingInfoReader(nullptr);
    EXPECT_EQ(Val(brelFindLayer_File("roads", "road")), Val(-1));
    // Without a reader the file counts as an empty drawing, so a blank search still gives the
    // first slot and not -1.
    EXPECT_EQ(Val(brelGetBlankIdx_File("roads", BREL_SET_LINE)), Val(10));

    SetDrawingInfoReader(&FakeInfoRead);
    EXPECT_EQ(Val(brelFindLayer_File("roads", "road")), Val(5));
    EXPECT_EQ(Val(brelFindBlock_File("roads", "PLAN", 0)), Val(11));
    EXPECT_EQ(Val(brelFindBlockEx_File("roads", "PLAN", 0, 0, 0)), Val(11));
    EXPECT_EQ(Val(brelGetBlankIdx_File("roads", BREL_SET_LINE)), Val(11));
    EXPECT_EQ(Val(brelGetBlockIdx_File("roads")), Val(12));
    EXPECT_EQ(Val(brelFindLine_File("roads", "solid")), Val(10));
    // Missing and unreadable files answer like empty drawings.
    EXPECT_EQ(Val(brelFindLayer_File("missing", "road")), Val(-1));
    EXPECT_EQ(Val(brelGetBlankIdx_File("missing", BREL_SET_LINE)), Val(10));
    // The reader's exception does not reach the caller; the question is answered as for an empty
    // drawing.
    EXPECT_EQ(Val(brelGetBlankIdx_File("throws", BREL_SET_LINE)), Val(10));
    // The fake builds a std::string from the name, which must not be null, so this answer has to
    // come before the reader is called.
    EXPECT_EQ(Val(brelFindLayer_File(nullptr, "road")), Val(-1));
    // The reader is set for no particular drawing and would outlast this test, so it is taken out
    // again.
    SetDrawingInfoReader(nullptr);
}

} // namespace
} // namespace kel::test
