#include <gtest/gtest.h>

#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/HeightOverlay.h"
#include "engine/tin/LuLines.h"
#include "engine/tin/LuxFile.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace kel;

namespace {

struct TFigures {
    std::vector<THeader*> lines, polys, texts;
    explicit TFigures(TPlotCtl* p) {
        for (THeader* h = FindBlockByNo(p, 0)->lpTop; h; h = h->lpNext)
            (h->nType == BREL_LINE ? lines : h->nType == BREL_TEXT ? texts : polys).push_back(h);
    }
};

std::string Str(THeader* h) {
    return static_cast<TText*>(h->lpData)->lpStr;
}

} // namespace

TEST(HeightOverlay, LabelsBarbsAndSharedStyles) {
    TLuLineList lines;
    lines.Clear();
    for (int i = 0; i < 3; ++i) {
        TLuPoints& l = lines.GetItems(lines.AddNewData(AnsiString("cut")));
        l.DrawInfo.nColor = 5;
        l.DrawInfo.nStyle = 2;
        l.DrawInfo.dWidth = 0.35;
        SetDrawInfoFontName(l.DrawInfo, AnsiString("MS"));
    }
    lines.GetItems(0).SetPointsData(std::vector<TPointX>{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}.data(), 3);
    lines.GetItems(1).SetPointsData(std::vector<TPointX>{{0, 0, 0}, {0, 50, 0}}.data(), 2);
    lines.GetItems(2).SetPointsData(std::vector<TPointX>{{7, 7, 0}}.data(), 1); // draws nothing
    TPlotCtl* p = BuildCutLineOverlay(lines, 1000);
    const TFigures f(p);
    EXPECT_EQ(f.polys.size(), 2u);
    ASSERT_EQ(f.texts.size(), 3u) << "two segments of L1, one of L2";
    EXPECT_EQ(Str(f.texts[0]), "L1");
    EXPECT_EQ(Str(f.texts[1]), "L1");
    EXPECT_EQ(Str(f.texts[2]), "L2");
    auto* t = static_cast<TText*>(f.texts[1]->lpData);
    EXPECT_EQ(+t->dX, 100);
    EXPECT_EQ(+t->dY, 50) << "the plan midpoint of the second segment";
    EXPECT_NEAR(+t->dS, std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(+t->nBase, 20);
    EXPECT_EQ(f.lines.size(), 9u) << "three segments, each with two barbs";
    // The barbs of the first segment at (100, 0): 6 mm at 1:1000 back along it.
    auto* barb = static_cast<TLine*>(f.lines[1]->lpData);
    EXPECT_EQ(+barb->dX1, 100);
    EXPECT_NEAR(+barb->dX2, 100 - 6 * std::cos(std::numbers::pi / 12), 1e-9);
    EXPECT_NEAR(+barb->dY2, -6 * std::sin(std::numbers::pi / 12), 1e-9);
    for (THeader* h : f.lines)
        EXPECT_EQ(+h->nAttr, 10) << "one line style for the shared pair";
    for (THeader* h : f.texts)
        EXPECT_EQ(+h->nAttr, 10);
    ASSERT_TRUE(IsTableRecord(p->lpText[10]));
    ASSERT_TRUE(IsTableRecord(p->lpText[100]));
    EXPECT_FALSE(IsTableRecord(p->lpText[11])) << "one font, one pair of text styles";
    ASSERT_TRUE(IsTableRecord(p->lpLine[10]));
    EXPECT_EQ(+p->lpLine[10]->LineWeight, 35);
    EXPECT_EQ(f.polys[0]->nAllowZ & 0x8000, 0x8000);
    DeletePlotCtl(p);
}

TEST(HeightOverlay, WindowRebuildsItFromTheSurfaceFilesCutLines) {
    TPlotCtl* page = NewPlotCtl();
    InitDrawingDefaults(page);
    auto* v = static_cast<TSetViewAngle*>(BrelAllocMem(sizeof(TSetViewAngle)));
    v->nScale = 500;
    page->lpViewAngle[0] = v;
    auto win = TEditWindow::Create(page, true);
    win->SetLux(nullptr);
    win->MakeHViewDov(false);
    EXPECT_EQ(win->HViewDrawing(), nullptr) << "no surface file";
    TLuxFile lux;
    win->SetLux(&lux);
    TLuPoints& l = lux.LuLines().GetItems(lux.LuLines().AddNewData(AnsiString("cut")));
    l.SetPointsData(std::vector<TPointX>{{0, 0, 0}, {10, 0, 0}}.data(), 2);
    win->UpdateLuLines();
    ASSERT_NE(win->HViewDrawing(), nullptr);
    EXPECT_EQ(+win->HViewDrawing()->lpViewAngle[0]->nScale, 500) << "the page's view";
    const TFigures f(win->HViewDrawing());
    ASSERT_EQ(f.texts.size(), 1u);
    EXPECT_EQ(Str(f.texts[0]), "L1");
    // Barbs of 6 mm at 1:500 are 3 units long.
    auto* barb = static_cast<TLine*>(f.lines[1]->lpData);
    EXPECT_NEAR(std::hypot(barb->dX2 - barb->dX1, barb->dY2 - barb->dY1), 3, 1e-9);
}
