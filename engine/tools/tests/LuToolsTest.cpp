// The unit start: the edit window's height commands and the surfaces'
// interpolation run the calculation classes and the text reading installed
// here.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/HeightCommands.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "engine/tools/LuTools.h"
#include "platform/sys/Codec.h"

#include <cstring>

using namespace kel;
using kel::dovtest::NewRecord;

namespace {

class LuToolsTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        RegisterHeightTools();
        Win = TEditWindow::Create(p_, false);
    }
    void TearDown() override {
        Win.reset();
        DrawingTestBase::TearDown();
    }
    THeader* Poly(const std::vector<TPointX>& pts) {
        THeader* h = AddFigure(0, BREL_POLYLINE, NewPolyLine(pts), 0);
        h->bPlot = true;
        h->HeaderID = p_->ID_Current++;
        return h;
    }
    static std::vector<double> Zs(THeader* h) {
        std::vector<double> z;
        const auto* p = static_cast<TPolyLine*>(h->lpData);
        for (int32_t i = 0; i < p->nN; ++i)
            z.push_back(p->lpPoint[i].dZ);
        return z;
    }
    std::shared_ptr<TEditWindow> Win;
};

} // namespace

TEST_F(LuToolsTest, MenuCommandsRunTheInstalledClasses) {
    struct TCase {
        THeightCalcKind kind;
        std::vector<double> z, want;
    };
    const TCase cases[] = {
        {THeightCalcKind::Qmb, {9999, 10, 0, 30}, {20, 10, 0, 30}}, // 0 is a height here
        {THeightCalcKind::Zero, {9999, 10, 0, 30}, {9999, 10, 20, 30}},
        {THeightCalcKind::All, {9999, 10, 0, 30}, {0, 10, 20, 30}},
    };
    for (const TCase& c : cases) {
        THeader* h = Poly({{0, 0, c.z[0]}, {10, 0, c.z[1]}, {20, 0, c.z[2]}, {30, 0, c.z[3]}});
        Win->SelectHeader(h, -1);
        ASSERT_TRUE(CalcHeights(*Win, c.kind));
        EXPECT_EQ(Zs(h), c.want);
        EXPECT_EQ(int(h->nAllowZ), 2);
        EXPECT_TRUE(Win->Modified());
        ASSERT_TRUE(Win->UndoCommand());
        EXPECT_EQ(Zs(h), c.z) << "one undo step";
    }
}

TEST_F(LuToolsTest, TextReadingOfTheCircleCommandTakesPrefixedAndFullWidthTexts) {
    auto* c = NewRecord<TCircle>();
    c->dX = 0, c->dY = 0, c->dR = 1;
    THeader* circle = AddFigure(0, BREL_CIRCLE, c, 0);
    circle->bPlot = true;
    circle->HeaderID = p_->ID_Current++;
    auto* t = NewRecord<TText>();
    t->dX = 3;
    const AnsiString s = ToAnsi("Ｈ＝３５．５");
    t->lpStr = BrelStrAlloc(s);
    t->nLen[0] = int16_t(s.size());
    THeader* text = AddFigure(0, BREL_TEXT, t, 0);
    text->bPlot = true;
    text->HeaderID = p_->ID_Current++;
    Win->SelectHeader(circle, -1);
    ASSERT_TRUE(RefHeightFromTexts(*Win));
    EXPECT_EQ(c->dZ, 35.5);
}

TEST_F(LuToolsTest, SurfaceInterpolationUsesTheAllClass) {
    // 0 and 9999 are both unknown to the surfaces' interpolation.
    THeader* h = Poly({{0, 0, 0}, {10, 0, 5}, {20, 0, 9999}, {30, 0, 15}});
    TVertexList vertices;
    THalfEdgeTIN tin(&vertices);
    tin.CalcInterpHeight(h);
    EXPECT_EQ(Zs(h), (std::vector<double>{0, 5, 10, 15}));
    EXPECT_EQ(int(h->nAllowZ), 2);
    THeader* known = Poly({{0, 0, 1}, {10, 0, 0.5}});
    tin.CalcInterpHeight(known);
    EXPECT_EQ(Zs(known), (std::vector<double>{1, 0.5}));
}

TEST_F(LuToolsTest, RegisteredToolsByTheirIds) {
    RegisterHeightTools(); // a second start registers nothing twice
    struct TCase {
        int32_t id;
        const char* guide;
    };
    const TCase cases[] = {
        {kToolHCalcMode, "高さ計算の抑制/解除"},  {kToolProperty, "図形プロパティ設定"},
        {kToolAutoConnect, "図形の自動接続"},     {kToolSelectHeader, "条件指定による図形選択"},
        {kToolTinHeight, "面データから高さ取得"}, {kToolFactShapeHeight, "標高値調整"},
        {kToolCHInput, "等高線高さ入力"},         {kToolConnect, "図形接続"},
    };
    for (const TCase& c : cases) {
        Win->ToolMgr().SetToolFlg(c.id);
        TBrelTool* t = Win->ToolMgr().CurTool();
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_EQ(t->ToolFlg(), c.id);
        EXPECT_EQ(t->GetGuideMessage(0), c.guide);
        EXPECT_EQ(t->ToolAttr(), taToggle);
        Win->ToolMgr().Cancel();
    }
}
