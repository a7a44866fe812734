// The selection-by-condition tool on an edit window: select and release by
// a condition with its parameter, and a text pattern that does not compile.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditWindow.h"
#include "engine/tin/LuLineStyle.h"
#include "engine/tools/LuTools.h"
#include "engine/tools/RegLineStyles.h"
#include "engine/tools/SelectConditions.h"
#include "engine/tools/SelectHeaderTool.h"
#include "platform/sys/Codec.h"

using namespace kel;
using kel::dovtest::NewRecord;

namespace {

class TFakeS00 : public IS00Form {
public:
    int32_t Cond = 0, Layer = 0, Shape = 0;
    double V = 0;
    std::string T;
    void Show() override {}
    void Hide() override {}
    void SetEnabled(bool) override {}
    void* Widget() override { return this; }
    int32_t SelectIndex() override { return Cond; }
    double Value() override { return V; }
    int32_t LayerNo() override { return Layer; }
    int32_t ShapeIndex() override { return Shape; }
    std::string Text() override { return T; }
    void InitLayerList() override {}
    void SetDebug(bool) override {}
};

class SelectHeaderToolTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        p_->ID_Current = 1;
        RegisterHeightTools();
        EditDialogServices() = TEditDialogServices{};
        EditDialogServices().Inform = [this](void*, const std::string& s, TAskIcon) { Told.push_back(s); };
        Win = TEditWindow::Create(p_, false);
        Win->ToolMgr().SetToolFlg(kToolSelectHeader);
        Tool = dynamic_cast<TToolSelectHeader*>(Win->ToolMgr().CurTool());
        auto f = std::make_unique<TFakeS00>();
        Form = f.get();
        Tool->SetForm(std::move(f));
    }
    void TearDown() override {
        Win.reset();
        EditDialogServices() = TEditDialogServices{};
        DrawingTestBase::TearDown();
    }
    THeader* Poly(double z, uint16_t layer) {
        THeader* h = AddFigure(0, BREL_POLYLINE, NewPolyLine({{0, 0, z}, {1, 0, z}}), layer);
        h->bPlot = true;
        h->HeaderID = p_->ID_Current++;
        return h;
    }
    THeader* Text(const std::string& s) {
        auto* t = NewRecord<TText>();
        const AnsiString a = ToAnsi(s);
        t->lpStr = BrelStrAlloc(a);
        t->nLen[0] = int16_t(a.size());
        THeader* h = AddFigure(0, BREL_TEXT, t, 0);
        h->bPlot = true;
        h->HeaderID = p_->ID_Current++;
        return h;
    }
    std::shared_ptr<TEditWindow> Win;
    TToolSelectHeader* Tool = nullptr;
    TFakeS00* Form = nullptr;
    std::vector<std::string> Told;
};

} // namespace

TEST_F(SelectHeaderToolTest, SelectAndReleaseByCondition) {
    THeader* low = Poly(5, 1);
    THeader* high = Poly(50, 0);
    Form->Cond = 3, Form->V = 10; // all at or below 10
    ASSERT_TRUE(Tool->SelectByCondition(true));
    ASSERT_EQ(Win->SelectList().Count(), 1);
    EXPECT_EQ(Win->SelectList().Headers(0), low);
    Form->Cond = 11, Form->Layer = 0; // layer 0
    ASSERT_TRUE(Tool->SelectByCondition(true));
    EXPECT_EQ(Win->SelectList().Count(), 2);
    Form->Layer = 1;
    ASSERT_TRUE(Tool->SelectByCondition(false));
    ASSERT_EQ(Win->SelectList().Count(), 1);
    EXPECT_EQ(Win->SelectList().Headers(0), high);
}

TEST_F(SelectHeaderToolTest, TextPatterns) {
    Text("道路中心");
    THeader* b = Text("A.B");
    Form->Cond = 17, Form->T = "a.b";
    ASSERT_TRUE(Tool->SelectByCondition(true));
    ASSERT_EQ(Win->SelectList().Count(), 1);
    EXPECT_EQ(Win->SelectList().Headers(0), b);
    Win->SelectList().Clear();
    Form->Cond = 16, Form->T = "(道路";
    EXPECT_FALSE(Tool->SelectByCondition(true));
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_EQ(Told[0].rfind("正規表現が正しくありません", 0), 0u) << "a message, nothing selected";
    EXPECT_EQ(Win->SelectList().Count(), 0);
    // A long text against a pattern with catastrophic backtracking ends.
    Text(std::string(20000, 'a') + "b");
    Form->T = "(a+)+$";
    ASSERT_TRUE(Tool->SelectByCondition(true));
    EXPECT_EQ(Win->SelectList().Count(), 0);
}

// The round-height interval is the first of the height line styles kept in
// the user's settings, read again before every walk.
TEST_F(SelectHeaderToolTest, RoundHeightsByTheStoredInterval) {
    int32_t round = -1;
    for (int32_t i = 0; i < kSelectConditionCount; ++i)
        if (std::string(SelectConditions()[size_t(i)].Name) == "ラウンド標高")
            round = i;
    ASSERT_GE(round, 0);
    THeader* four = Poly(4, 0);
    THeader* ten = Poly(10, 0);
    const THeightLineStyles defaults = ReadRegHeightLineStyles();
    EXPECT_EQ(defaults[0].dValue, 5) << "nothing stored: the built-in interval";
    Form->Cond = round;
    ASSERT_TRUE(Tool->SelectByCondition(true));
    ASSERT_EQ(Win->SelectList().Count(), 1);
    EXPECT_EQ(Win->SelectList().Headers(0), ten);

    TLuLineStyleList stored;
    stored.SetItems(0, {2.0, {3, 7}});
    stored.SetItems(16, {123.0, {1, 2}});
    stored.SetItems(17, {456.0, {1, 2}});
    stored.SetRegLuLStyle();
    const THeightLineStyles read = ReadRegHeightLineStyles();
    EXPECT_EQ(read[0].dValue, 2);
    EXPECT_EQ(read[0].LStyle.nStyle, 3);
    EXPECT_EQ(read[16].dValue, 123) << "the seventeenth is the last one read";
    Win->SelectList().Clear();
    ASSERT_TRUE(Tool->SelectByCondition(true));
    ASSERT_EQ(Win->SelectList().Count(), 2) << "4 and 10 are multiples of 2";
    EXPECT_GE(Win->SelectList().IndexOf(four, -1), 0);
}
