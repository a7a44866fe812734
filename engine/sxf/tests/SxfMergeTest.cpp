// Block names and composite-curve IDs of SXF blocks when drawings merge.
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFind.h"
#include "engine/drawing/BrelMerge.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/sxf/SFigShapes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kel;

namespace {

// A block of the given SXF state (0: an ordinary block) holding, for a state
// other than 0, one composite figure with the given name and flag.
TSFigShapes* AddBlock(TPlotCtl* p, int32_t no, const char* blockName, uint32_t state, const char* figName,
                      int32_t flag) {
    EXPECT_TRUE(brelAddBlock_mem(p, no, blockName, 0));
    TBlock* b = FindBlockByNo(p, no);
    EXPECT_NE(b, nullptr);
    b->nStateFlg = state << 28;
    if (state == 0)
        return nullptr;
    auto* f = new TSFigShapes(AnsiString(figName), flag);
    THeader* h = brelAddHeader_mem2(p, b);
    h->nType = BREL_SFIGSHAPES;
    h->lpData = f;
    return f;
}

TSFigShapes* FigureOf(TPlotCtl* p, int32_t no) {
    TBlock* b = FindBlockByNo(p, no);
    return b && b->lpTop ? static_cast<TSFigShapes*>(b->lpTop->lpData) : nullptr;
}

std::string BlockName(TPlotCtl* p, int32_t no) {
    TBlock* b = FindBlockByNo(p, no);
    return b ? std::string(b->szName) : std::string("(none)");
}

const char* PlacedName(const TSFigShapes* f) {
    return static_cast<const TSfigloc_Struct*>(f->GetItems(0)->lpStruct)->name;
}

class SxfMerge : public ::testing::Test {
protected:
    void SetUp() override {
        // Destination: an ordinary block "road", a sheet placing "part", the
        // composite curve c1 with ID 3, and the figure "part" in a block of
        // another name.
        AddBlock(dest_, 11, "road", 0, nullptr, 0);
        Place(AddBlock(dest_, 12, "s", 6, "sheet", kSFigFlagSheet), "part");
        AddBlock(dest_, 13, "c", 2, "c1", kSFigFlagCurve)->SetCurveID(3);
        AddBlock(dest_, 14, "zzz", 2, "part", 2);

        // Source: the same names "road", "sheet" and "part" (the last only as
        // the figure's name), curves with IDs 3 and 5, and in "part" a fill
        // bounded by curve 3 with holes 5 and 3.
        AddBlock(source_, 11, "road", 0, nullptr, 0);
        Place(AddBlock(source_, 12, "s2", 6, "sheet", kSFigFlagSheet), "part");
        AddBlock(source_, 13, "k3", 2, "k3", kSFigFlagCurve)->SetCurveID(3);
        AddBlock(source_, 14, "k5", 2, "k5", kSFigFlagCurve)->SetCurveID(5);
        TSFigShapes* part = AddBlock(source_, 15, "blk", 2, "part", 2);
        int32_t inner[] = {5, 3};
        TFillArea_Style_Colour_Struct fill{0, 4, 3, 2, inner};
        part->AddShape("FILL_AREA_STYLE_COLOUR", &fill, nullptr);
    }
    void TearDown() override {
        DeletePlotCtl(dest_);
        DeletePlotCtl(source_);
    }
    static void Place(TSFigShapes* sheet, const char* name) {
        TSfigloc_Struct loc{};
        loc.layer = -1;
        SetSxfText(loc.name, name);
        loc.ratio_x = loc.ratio_y = 1;
        sheet->AddShape("SFIG_LOCATE", &loc, nullptr);
    }
    void ExpectSourceRenamed() {
        EXPECT_EQ(BlockName(source_, 11), "road_2");
        EXPECT_EQ(BlockName(source_, 12), "sheet_2");
        EXPECT_EQ(FigureOf(source_, 12)->Name(), AnsiString("sheet_2"));
        EXPECT_EQ(BlockName(source_, 13), "k3");
        EXPECT_EQ(BlockName(source_, 15), "part_2");
        EXPECT_EQ(FigureOf(source_, 15)->Name(), AnsiString("part_2"));
        EXPECT_STREQ(PlacedName(FigureOf(source_, 12)), "part_2");

        // Known IDs: 3 (the destination's), 3 and 5: the source's curve 3
        // becomes 6 and the fill follows; curve 5 is free in the destination
        // and stays.
        EXPECT_EQ(FigureOf(source_, 13)->CurveID(), 6);
        EXPECT_EQ(FigureOf(source_, 14)->CurveID(), 5);
        const auto* fill =
            static_cast<const TFillArea_Style_Colour_Struct*>(FigureOf(source_, 15)->GetItems(0)->lpStruct);
        EXPECT_EQ(fill->out_id, 6);
        EXPECT_EQ(std::vector<int32_t>(fill->in_id, fill->in_id + 2), (std::vector<int32_t>{5, 6}));
    }

    TPlotCtl* dest_ = NewPlotCtl();
    TPlotCtl* source_ = NewPlotCtl();
};

TEST_F(SxfMerge, SourceBlocksAndCurvesTakeNamesAndIDsTheDestinationLacks) {
    ASSERT_TRUE(brelMergeDov(dest_, source_, false, false));
    ExpectSourceRenamed();

    // The destination keeps its own names and IDs.
    EXPECT_EQ(FigureOf(dest_, 13)->CurveID(), 3);
    EXPECT_EQ(FigureOf(dest_, 14)->Name(), AnsiString("part"));
    EXPECT_STREQ(PlacedName(FigureOf(dest_, 12)), "part");

    // SXF blocks never match: the renamed figures arrive as blocks of their
    // own, and no two composite figures of the destination share a name.
    std::vector<std::string> names;
    for (TBlock* b = dest_->lpTopBlock; b; b = b->lpNext) {
        std::string n;
        ASSERT_TRUE(BlockNameOf(*b, n));
        names.push_back(n);
    }
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            EXPECT_NE(names[i], names[j]);
    EXPECT_EQ(names.size(), 9u);
}

TEST_F(SxfMerge, BlockNameOfAnSxfBlockIsItsFigureName) {
    std::string name;
    int32_t tag = -1;
    ASSERT_TRUE(BlockNameOf(*FindBlockByNo(dest_, 14), name, &tag));
    EXPECT_EQ(name, "part");
    EXPECT_EQ(tag, 0);
    ASSERT_TRUE(BlockNameOf(*FindBlockByNo(dest_, 13), name, &tag));
    EXPECT_EQ(name, "c1");
    EXPECT_EQ(tag, 4) << "curve ID + 1";
    // An SXF block without a composite figure has no name.
    brelAddBlock_mem(dest_, 20, "empty", 0);
    FindBlockByNo(dest_, 20)->nStateFlg = 2u << 28;
    EXPECT_FALSE(BlockNameOf(*FindBlockByNo(dest_, 20), name, &tag));
}

TEST_F(SxfMerge, ThePlainCheckRenamesButKeepsCurveIDs) {
    // The exported check takes names without curve IDs.
    const char* names[] = {"road", "sheet", "part", "c1"};
    brelCheckBlockName(source_, names, 4);
    EXPECT_EQ(BlockName(source_, 15), "part_2");
    EXPECT_STREQ(PlacedName(FigureOf(source_, 12)), "part_2");
    EXPECT_EQ(FigureOf(source_, 13)->CurveID(), 3);
}

} // namespace
