#include "engine/controls/GridForm.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kel;

namespace {

void Describe(TKelGridModel& g) {
    g.SetColCount(4);
    g.SetRowCount(3);
    TStringsCollection t;
    t.Add() = {"", "幅員", "勾配", "測点"};
    g.SetColTitles(t);
    g.SetCellType(1, 1, 0x8100);
    g.SetCellType(2, 1, 0x8600);
    g.SetCellType(3, 1, 0x8800);
    g.SetCtrlType(1, 1, ctValueList);
    g.ValueList().LengthValues().Add(3.25);
    g.BreakSta().GetBreakAry(0).SetCount(1);
    g.BreakSta().GetBreakAry(0).SetBrkDat(0, TdatBrk{500, 520});
    g.AddMergeRect(1, 0, 2, 0);
}

std::vector<uint8_t> Saved() {
    TKelGridModel g;
    Describe(g);
    TMemoryStream m;
    SaveGridForm(g, m);
    return m.Bytes();
}

} // namespace

TEST(GridForm, RoundTripThroughAFile) {
    TKelGridModel a;
    Describe(a);
    const auto dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "grid_form";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "form.kgrid").string();
    SaveGridFormFile(a, file);
    TKelGridModel b;
    LoadGridFormFile(b, file);
    EXPECT_EQ(b.ColCount(), 4);
    EXPECT_EQ(b.GetCellType(3, 1), 0x8800);
    EXPECT_EQ(b.GetCtrlType(1, 1), ctValueList);
    EXPECT_EQ(b.StoredText(2, 0), "勾配");    // titles written after loading
    EXPECT_EQ(b.GetCells(2, 0), "幅員");      // shown through the merged anchor
    EXPECT_EQ(b.StoredText(1, 1), "0.00000"); // every cell re-formatted
    EXPECT_EQ(b.MergeRectCount(), 1);
    EXPECT_EQ(b.GetStringItems(1, 1), std::vector<std::string>{"3.25000"});
    TdatBrk p{};
    b.BreakSta().GetBreakAry(0).GetBrkDat(0, p);
    EXPECT_EQ(p[1], 520);
}

TEST(GridForm, TruncationAndMutationLeaveTheGrid) {
    const auto full = Saved();
    auto untouched = [](const TKelGridModel& g) {
        return g.ColCount() == 7 && g.GetCellType(1, 1) == 0x8500;
    };
    auto fresh = [] {
        auto g = std::make_unique<TKelGridModel>();
        g->SetColCount(7);
        g->SetCellType(1, 1, 0x8500);
        return g;
    };
    for (size_t cut = 0; cut < full.size(); ++cut) {
        auto g = fresh();
        TMemoryStream s(full.data(), cut);
        EXPECT_THROW(LoadGridForm(*g, s), EReadError) << cut;
        EXPECT_TRUE(untouched(*g)) << cut;
    }
    uint32_t seed = 2024;
    for (int k = 0; k < 400; ++k) {
        auto bytes = full;
        for (int j = 0; j < 3; ++j) {
            seed = seed * 1103515245u + 12345u;
            bytes[(seed >> 8) % bytes.size()] = static_cast<uint8_t>(seed >> 24);
        }
        auto g = fresh();
        TMemoryStream s(bytes.data(), bytes.size());
        try {
            LoadGridForm(*g, s);
        } catch (const EReadError&) {
            EXPECT_TRUE(untouched(*g)) << k;
        }
    }
}
