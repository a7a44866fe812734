// Polygon areas as site texts: which figures qualify, the running number
// after the highest site text of the drawing, one undo step per run.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/HeaderList.h"
#include "engine/editwin/EditWindow.h"
#include "engine/tools/LuTools.h"
#include "engine/tools/PolyArea.h"
#include "platform/sys/Codec.h"
#include "platform/win/SettingsStore.h"

#include <cstring>

using namespace kel;

namespace {

class PolyAreaTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        p_->ID_Current = 1;
        RegisterHeightTools();
        Win = TEditWindow::Create(p_, false);
    }
    void TearDown() override {
        Win.reset();
        DrawingTestBase::TearDown();
    }
    THeader* Poly(std::vector<TPointX> pts, bool closed) {
        TPolyLine p;
        p.nN = int32_t(pts.size());
        p.lpPoint = pts.data();
        return Win->MakePolyline(p, 1, closed);
    }
    void SiteText(const char* utf8) {
        THeader* h = Win->MakeText(0, 0, 0, 1, 1, ToAnsi(utf8), 21, 0, 0);
        ASSERT_NE(h, nullptr);
        static_cast<TText*>(h->lpData)->bSiteText = true;
    }
    static std::string TextOf(const THeader* h) {
        return FromAnsi(AnsiString(static_cast<const TText*>(h->lpData)->lpStr));
    }
    TToolPolyArea* Tool() {
        Win->ToolMgr().SetToolFlg(kToolPolyAreaId);
        return dynamic_cast<TToolPolyArea*>(Win->ToolMgr().CurTool());
    }
    std::shared_ptr<TEditWindow> Win;
};

} // namespace

TEST_F(PolyAreaTest, QualifyingFiguresAndTheirAreas) {
    THeader* sq = Poly({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}, true);
    THeader* open = Poly({{10, 0, 0}, {12, 0, 0}, {12, 2, 0}}, false);
    Win->GetHeaderList()->Add(sq, -1);
    Win->GetHeaderList()->Add(open, -1);
    TToolPolyArea* t = Tool();
    ASSERT_NE(t, nullptr);
    t->bPolyConnect = true;
    t->SKeta = 2;
    t->CalcAreas();
    ASSERT_EQ(t->Ans().size(), 2u) << "the open polyline counts with its ends joined";
    EXPECT_DOUBLE_EQ(t->Ans()[0].dArea, 12);
    EXPECT_EQ(t->Ans()[0].szStr, "12.00");
    EXPECT_DOUBLE_EQ(t->Ans()[0].dX, 2);
    EXPECT_DOUBLE_EQ(t->Ans()[1].dArea, 2);
    t->bPolyConnect = false;
    t->CalcAreas();
    EXPECT_EQ(t->Ans().size(), 1u) << "not with distinct ends while the option is off";
}

// The areas come in drawing order, whatever order the figures' addresses
// have, and the site texts are numbered in it.
TEST_F(PolyAreaTest, AreasComeInDrawingOrder) {
    std::vector<THeader*> figs;
    for (int i = 1; i <= 4; ++i)
        figs.push_back(Poly({{0, 0, 0}, {double(i), 0, 0}, {double(i), 1, 0}, {0, 1, 0}}, true));
    const std::vector<THeader*> order = dovtest::ChainAgainstAddressOrder(figs);
    for (THeader* h : figs)
        Win->GetHeaderList()->Add(h, -1);
    TToolPolyArea* t = Tool();
    ASSERT_NE(t, nullptr);
    t->CalcAreas();
    ASSERT_EQ(t->Ans().size(), figs.size());
    for (size_t i = 0; i < figs.size(); ++i)
        EXPECT_EQ(t->Ans()[i].Head, order[i]) << i;
    const std::vector<THeader*> made = t->MakeSiteTexts();
    ASSERT_EQ(made.size(), figs.size());
    for (size_t i = 0; i < figs.size(); ++i) {
        // Rectangles of 1 x k: area k, from 用地1 on.
        const double k = static_cast<TPolyLine*>(order[i]->lpData)->lpPoint[1].dX;
        EXPECT_DOUBLE_EQ(static_cast<TText*>(made[i]->lpData)->SiteSpace, k) << i;
        EXPECT_EQ(TextOf(made[i]), "用地" + std::to_string(i + 1)) << i;
    }
}

TEST_F(PolyAreaTest, SiteTextsContinueAfterTheHighestNumber) {
    SiteText("用地3");
    SiteText("用地10");
    SiteText("用地ABC");
    EXPECT_EQ(NextSiteNumber(p_), 11);
    THeader* a = Poly({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}, true);
    THeader* b = Poly({{10, 0, 0}, {14, 0, 0}, {14, 3, 0}}, true);
    TToolPolyArea* t = Tool();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->MakeSiteTexts().empty()) << "nothing selected: nothing made";
    Win->GetHeaderList()->Add(a, -1);
    Win->GetHeaderList()->Add(b, -1);
    t->CalcAreas();
    const std::vector<THeader*> made = t->MakeSiteTexts();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(TextOf(made[0]), "用地11");
    EXPECT_EQ(TextOf(made[1]), "用地12");
    EXPECT_DOUBLE_EQ(static_cast<TText*>(made[0]->lpData)->SiteSpace, 6);
    EXPECT_TRUE(static_cast<TText*>(made[1]->lpData)->bSiteText);
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_FALSE(made[0]->bPlot || made[1]->bPlot) << "one undo removes every new site text";
    EXPECT_TRUE(a->bPlot && b->bPlot) << "the polygons stay";
}

TEST_F(PolyAreaTest, SettingsComeBackOnTheNextStart) {
    TToolPolyArea* t = Tool();
    ASSERT_NE(t, nullptr);
    t->bPolyConnect = false;
    t->FontSize = 2.5;
    t->SKeta = 3;
    const std::size_t writes = win::SettingsStore::Default().FileWrites();
    t->StoreSettings();
    EXPECT_EQ(win::SettingsStore::Default().FileWrites(), writes + 1) << "the three settings in one write";
    Win->ToolMgr().Cancel();
    TToolPolyArea* again = Tool();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->bPolyConnect);
    EXPECT_DOUBLE_EQ(again->FontSize, 2.5);
    EXPECT_EQ(again->SKeta, 3);
    // The stored defaults again for later runs.
    again->bPolyConnect = true;
    again->FontSize = 3;
    again->SKeta = 5;
    again->StoreSettings();
}
