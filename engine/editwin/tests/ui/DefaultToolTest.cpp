// The window's default tool, driven as a user clicks on the paper: where
// the style lets the user select, a click picks the figure under it, a
// click on nothing or with exactly Shift starts an area selection there;
// elsewhere a click leaves the selection alone. A tool that asks for
// figures has its clicks select the same way.
#include "engine/editwin/tests/ui/FormFixture.h"

#include <QMenu>

using namespace kel;
using namespace kel::formtest;

namespace {

struct TClickCase {
    const char* Name;
    std::initializer_list<int> Style;
    Qt::KeyboardModifiers Keys;
    bool OnFigure; // on the horizontal line, else on nothing
    bool Selects;  // the line selected afterwards
    bool Area;     // an area selection started at the click
};

const TClickCase kClickCases[] = {
    {"height editing, on a figure", {csLuFunctions}, {}, true, true, false},
    {"height editing, on nothing", {csLuFunctions}, {}, false, false, true},
    {"height editing, Shift on a figure", {csLuFunctions}, Qt::ShiftModifier, true, false, true},
    {"height editing, Ctrl+Shift on a figure",
     {csLuFunctions},
     Qt::ShiftModifier | Qt::ControlModifier,
     true,
     true,
     false},
    {"debug, on a figure", {csDebug}, {}, true, true, false},
    {"network editing, on a figure", {csNetEdit}, {}, true, true, false},
    {"network editing, Shift on nothing", {csNetEdit}, Qt::ShiftModifier, false, false, true},
    {"plain style, on a figure", {}, {}, true, false, false},
    {"plain style, Shift on nothing", {}, Qt::ShiftModifier, false, false, false},
};

} // namespace

TEST_F(FormFixture, DefaultToolSelectsByTheStyle) {
    THeaderList& sel = Form->Model().SelectList();
    TBrelToolManager& mgr = Form->Model().ToolMgr();
    ASSERT_NE(mgr.DefaultTool(), nullptr);
    for (const TClickCase& c : kClickCases) {
        SCOPED_TRACE(c.Name);
        Form->CancelSelectArea();
        Form->Model().CancelSelectHeader();
        Form->SetStyle(StyleOf(c.Style));
        ASSERT_EQ(mgr.CurTool(), nullptr);
        const QPoint at = c.OnFigure ? At(1020, 2000) : At(1020, 2015);
        QTest::mouseClick(Form->PaintBox, Qt::LeftButton, c.Keys, at);
        EXPECT_EQ(sel.IndexOf(Horz, -1) >= 0, c.Selects);
        EXPECT_EQ(sel.Count(), c.Selects ? 1 : 0) << "only the figure under the click";
        EXPECT_EQ(Form->SelectMode(), c.Area ? TAreaSelectShape::Rectangle : TAreaSelectShape::None);
        EXPECT_EQ(Form->pnlSelectAreaMode->isVisible(), c.Area) << "the mode panel shows with the area";
        if (c.Area) {
            // The area's first corner is the click.
            const std::vector<TPointX>& corner = Form->SelectAreaPoly();
            ASSERT_EQ(corner.size(), 1u);
            EXPECT_NEAR(corner[0].dX, 1020, 0.6);
            EXPECT_NEAR(corner[0].dY, c.OnFigure ? 2000 : 2015, 0.6);
        }
    }
}

TEST_F(FormFixture, DefaultToolsSecondClickTakesTheFigureBack) {
    Form->SetStyle(StyleOf({csLuFunctions}));
    THeaderList& sel = Form->Model().SelectList();
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1020, 2000));
    ASSERT_GE(sel.IndexOf(Horz, -1), 0);
    // A click toggles the figure under it and leaves the others.
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1020, 1970));
    EXPECT_GE(sel.IndexOf(Red, -1), 0);
    EXPECT_GE(sel.IndexOf(Horz, -1), 0);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1020, 2000));
    EXPECT_LT(sel.IndexOf(Horz, -1), 0) << "a click on a selected figure takes it out";
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::None);
}

TEST_F(FormFixture, ToolAskingForFiguresSelectsThroughTheWindow) {
    RegisterCommandTools();
    Form->SetStyle(StyleOf({csLuFunctions}));
    TBrelToolManager& mgr = Form->Model().ToolMgr();
    THeaderList& sel = Form->Model().SelectList();
    mgr.SetToolFlg(kSelectHeadTool);
    ASSERT_EQ(mgr.ToolFlg(), kSelectHeadTool);
    gSelectionNews = 0;
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1020, 2000));
    EXPECT_GE(sel.IndexOf(Horz, -1), 0) << "the click picks the figure for the tool";
    EXPECT_GT(gSelectionNews, 0) << "the tool hears of it";
    EXPECT_EQ(mgr.ToolFlg(), kSelectHeadTool) << "the tool stays";
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, Qt::ShiftModifier, At(1020, 2000));
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::Rectangle) << "Shift starts an area over the tool";
}

TEST_F(FormFixture, DefaultToolsRightClickOpensTheMenuInEveryStyle) {
    int popups = 0;
    QMenu* shown = nullptr;
    auto saved = TKelAD00Form::PopupHook();
    TKelAD00Form::PopupHook() = [&](QMenu* m, const QPoint&) {
        shown = m;
        ++popups;
    };
    const QPoint onLine = At(1020, 2000);
    for (const TBrelStyle& s : {StyleOf({}), StyleOf({csLuFunctions}), StyleOf({csDebug})}) {
        Form->SetStyle(s);
        QTest::mouseClick(Form->PaintBox, Qt::RightButton, {}, onLine);
    }
    TKelAD00Form::PopupHook() = saved;
    EXPECT_EQ(popups, 3);
    EXPECT_EQ(shown, Form->PopupMenu);
    EXPECT_LT(Form->Model().SelectList().IndexOf(Horz, -1), 0) << "a right click selects nothing";
    EXPECT_EQ(Form->SelectMode(), TAreaSelectShape::None);
}
