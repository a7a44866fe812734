#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/LayerTable.h"
#include "platform/sys/Codec.h"

#include <cstring>
#include <sstream>

using namespace kel;

namespace {

class LayerTableTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        brelAddLayer_mem(p_, 5, ToAnsi("道路").c_str(), 3, 0);
        brelAddLayer_mem(p_, 6, "Water", 4, 1);
        Win = TEditWindow::Create(p_, false);
    }
    void TearDown() override {
        Win.reset();
        DrawingTestBase::TearDown();
    }
    THeader* Figure(uint16_t layer) {
        THeader* h = AddFigure(0, BREL_LINE, dovtest::NewRecord<TLine>(), layer);
        h->bPlot = true;
        h->HeaderID = p_->ID_Current++;
        return h;
    }
    // The layer table and the figures' plot flags as bytes.
    std::string State() {
        std::ostringstream o;
        for (int32_t i = 0; i < kLayerCount; ++i)
            if (IsTableRecord(p_->lpLayer[i]))
                o.write(reinterpret_cast<const char*>(p_->lpLayer[i]), sizeof(TSetLayer)), o << i;
        for (THeader* h = p_->lpTopBlock->lpTop; h; h = h->lpNext)
            o << int(h->bPlot) << int(h->nAlign);
        return o.str();
    }
    std::shared_ptr<TEditWindow> Win;
};

} // namespace

TEST(LayerNames, TrimmingAndRefusals) {
    EXPECT_EQ(TrimLayerName("\t 道路\xE3\x80\x80 "), "道路");
    EXPECT_EQ(TrimLayerName("   "), "");
    const std::pair<const char*, const char*> cases[] = {
        {"   ", "画層名を入力して下さい"},
        {"\xE3\x80\x80\xE3\x80\x80", "画層名を入力して下さい"},
        {"a:b", "画層名に使用不可能な文字が存在します\r\n[<>/\\\":;?*|=']"},
        {"a\xEF\xBC\x9A"
         "b",
         ""}, // a full-width colon
        {"側溝=1", "画層名に使用不可能な文字が存在します\r\n[<>/\\\":;?*|=']"},
        {"側溝", ""},
    };
    for (const auto& [name, msg] : cases)
        EXPECT_EQ(CheckLayerName(name, nullptr, true), msg) << name;
    for (int32_t no : {0, 1, 4087, 4095})
        EXPECT_FALSE(IsLayerDeletable(no)) << no;
    for (int32_t no : {2, 4086})
        EXPECT_TRUE(IsLayerDeletable(no)) << no;
}

TEST_F(LayerTableTest, NamesEqualIgnoringCaseAreRefusedOnlyWithTheCheck) {
    EXPECT_EQ(CheckLayerName("WATER", p_, true), "[WATER]と同名の画層が存在します");
    EXPECT_EQ(CheckLayerName("WATER", p_, false), "") << "editing checks no names";
}

TEST_F(LayerTableTest, EntriesSortAndFilter) {
    TLayerWorkCopy w;
    w.Load(p_);
    const auto all = w.Entries();
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(
        std::is_sorted(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; }));
    const auto water = w.Entries("wat");
    ASSERT_EQ(water.size(), 1u);
    EXPECT_EQ(water[0].No, 6);
    EXPECT_FALSE(w.Modified());
}

TEST_F(LayerTableTest, CreatedLayersTakeNeverUsedPositions) {
    TLayerWorkCopy w;
    w.Load(p_);
    const int32_t first = w.FreePosition();
    ASSERT_GE(first, 0);
    w.Delete(5);
    const int32_t made = w.Create("新規", 2, 7);
    EXPECT_EQ(made, first) << "not the deleted layer's position";
    EXPECT_NE(made, 5);
    EXPECT_EQ(+w.Record(made).bVisible, -1);
    EXPECT_TRUE(w.Modified());
}

TEST_F(LayerTableTest, ApplyIsOneStepAndUndoLeavesANewLayerDeleted) {
    TLayerWorkCopy w;
    w.Load(p_);
    const int32_t made = w.Create("新規", 2, 7);
    w.SetVisible(6, false);
    const std::string before = State();
    ASSERT_TRUE(w.Apply(*Win));
    EXPECT_EQ(Win->GetUndoList()->Count(), 1);
    ASSERT_TRUE(IsTableRecord(p_->lpLayer[made]));
    EXPECT_EQ(+p_->lpLayer[made]->nNo, made);
    EXPECT_EQ(+p_->lpLayer[6]->bVisible, 0);
    const std::string after = State();
    EXPECT_TRUE(Win->UndoCommand());
    EXPECT_EQ(+p_->lpLayer[made]->nNo, -1) << "the record stays, deleted";
    EXPECT_EQ(+p_->lpLayer[6]->bVisible, -1);
    EXPECT_TRUE(Win->RedoCommand());
    EXPECT_EQ(State(), after);
    (void)before;
    EXPECT_FALSE(w.Apply(*Win)) << "nothing left to apply";
}

TEST_F(LayerTableTest, DeletingALayerHidesItsFiguresInTheSameStep) {
    THeader* on5 = Figure(5);
    THeader* on6 = Figure(6);
    Win->SelectHeader(on5, -1);
    const std::string before = State();
    const int32_t steps = Win->GetUndoList()->Count();
    TLayerWorkCopy w;
    w.Load(p_);
    w.Delete(5);
    ASSERT_TRUE(w.Apply(*Win));
    EXPECT_EQ(+p_->lpLayer[5]->nNo, -1);
    EXPECT_FALSE(on5->bPlot) << "its figures go with it";
    EXPECT_TRUE(on6->bPlot);
    EXPECT_EQ(Win->SelectList().Count(), 0);
    EXPECT_EQ(Win->GetUndoList()->Count(), steps + 1) << "one step";
    const std::string after = State();
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Win->SelectList().Count(), 1) << "the selection comes back too";
    ASSERT_TRUE(Win->RedoCommand());
    EXPECT_EQ(State(), after);
}
