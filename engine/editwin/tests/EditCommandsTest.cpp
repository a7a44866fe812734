#include <gtest/gtest.h>

#include "engine/dov/DovFile.h"
#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/MapSheetCommands.h"
#include "engine/render/AreaIndex.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>

using namespace kel;
using kel::dovtest::NewRecord;

namespace {

template <class T> void Bytes(std::ostringstream& o, T v) {
    o.write(reinterpret_cast<const char*>(&v), sizeof v);
}

// Everything the commands touch, as bytes, figures in chain order: header
// fields and the data of the kinds used here.
std::string Dump(TPlotCtl* p) {
    std::ostringstream o;
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            Bytes(o, h->HeaderID);
            Bytes(o, h->nType);
            Bytes(o, h->bPlot);
            Bytes(o, h->nAlign);
            Bytes(o, h->nLayer);
            Bytes(o, h->nColor);
            for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
                Bytes(o, s->bPlot);
            switch (h->nType) {
            case BREL_LINE:
                Bytes(o, *static_cast<TLine*>(h->lpData));
                break;
            case BREL_TEXT: {
                auto* t = static_cast<TText*>(h->lpData);
                Bytes(o, t->nBase);
                Bytes(o, t->dS);
                Bytes(o, t->dMvX);
                Bytes(o, t->dMvY);
                Bytes(o, t->nLen[1]);
                o << (t->lpStr ? t->lpStr : "<nil>") << '|';
                break;
            }
            case BREL_ROUTE:
                Bytes(o, static_cast<TBrelRoute*>(h->lpData)->nKind);
                break;
            default:
                break;
            }
        }
    return o.str();
}

struct TFakeHost : IEditWindowHost {
    std::vector<std::string> warnings;
    int plots = 0;
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    void DovPlot() override { ++plots; }
};

class EditCommandsTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        Win = TEditWindow::Create(p_, false, &Host);
        EditDialogServices() = TEditDialogServices{};
    }
    void TearDown() override {
        EditDialogServices() = TEditDialogServices{};
        Win.reset();
        DrawingTestBase::TearDown();
    }
    THeader* Line(double x1, double y1, double x2, double y2, uint16_t layer = 0) {
        TLine l{x1, y1, 0, x2, y2, 0};
        THeader* h = Win->MakeLine(l, 0, 0);
        h->nLayer = layer;
        return h;
    }
    THeader* Text(const char* s, int32_t block = 0) {
        return Win->MakeText(0, 0, 0.5, 2.5, 0, AnsiString(s), 11, block, 0);
    }
    static std::string Str(THeader* h) { return static_cast<TText*>(h->lpData)->lpStr; }
    void AnswerAll(bool yes) {
        EditDialogServices().Ask = [this, yes](void*, const std::string& text, TAskKind, TAskIcon) {
            Asked.push_back(text);
            return yes;
        };
    }
    TUndoManager& Undo() { return *Win->GetUndoList(); }

    TFakeHost Host;
    std::shared_ptr<TEditWindow> Win;
    std::vector<std::string> Asked;
};

} // namespace

TEST(EditCommandPieces, AngleModesAndMirroredBases) {
    // amNoneXTurn bit 0, amUpward bit 1, amDownward bit 2.
    const std::pair<uint32_t, uint16_t> modes[] = {{0, 0}, {1, 1}, {2, 4}, {4, 2}, {6, 2}, {3, 5}, {7, 3}};
    for (const auto& [set, word] : modes)
        EXPECT_EQ(TextAngleModeWord(set), word) << set;
    const std::pair<int32_t, int32_t> bases[] = {{10, 32}, {11, 31}, {12, 30}, {20, 22}, {21, 21}, {0, 0}};
    for (const auto& [a, b] : bases) {
        EXPECT_EQ(MirrorTextBase(a), b);
        EXPECT_EQ(MirrorTextBase(b), a);
    }
    std::string s = "A-A断面 A-B A-A";
    EXPECT_TRUE(ReplaceSectionPair(s, "A", "B"));
    EXPECT_EQ(s, "B-B断面 A-B B-B");
    std::string t = "no pair";
    EXPECT_FALSE(ReplaceSectionPair(t, "A", "B"));
}

TEST_F(EditCommandsTest, CreationFillsTheHeaderAndRefusesWhatCannotBeMade) {
    THeader* t = Win->MakeText(1, 2, 0.25, 3.5, 2, AnsiString("ab"), 21, 0, 7);
    ASSERT_NE(t, nullptr);
    auto* tx = static_cast<TText*>(t->lpData);
    EXPECT_EQ(+t->nType, BREL_TEXT);
    EXPECT_EQ(+t->nColor, 7);
    EXPECT_EQ(+t->nLayer, 0);
    EXPECT_EQ(+t->nSurface, 7);
    EXPECT_TRUE(t->bPlot);
    EXPECT_EQ(+tx->nLen[0], 2);
    EXPECT_EQ(+tx->nLen[1], 4) << "upward";
    EXPECT_EQ(+tx->nBase, 21);
    EXPECT_EQ(t->HeaderID + 1, +p_->ID_Current);
    EXPECT_TRUE(Win->Modified());

    auto fresh = TEditWindow::Create(p_, false, &Host);
    TLine l{0, 0, 0, 1, 1, 0};
    EXPECT_EQ(fresh->MakeLine(l, 0, 77), nullptr) << "no block 77";
    EXPECT_FALSE(fresh->Modified());
    EXPECT_EQ(fresh->MakeText(0, 0, 0, 1, 0, AnsiString("x"), 11, 77, 0), nullptr);

    TPointX pts[4] = {TPointX(0, 0, 0), TPointX(10, 0, 0), TPointX(10, 10, 0), TPointX(0, 10, 0)};
    TPolyLine one{1, pts};
    EXPECT_EQ(fresh->MakePolyline(one, 0, false), nullptr) << "one point";
    TPolyLine four{4, pts};
    THeader* g = fresh->MakePolyline(four, 1, true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(+g->nType, BREL_POLYGON);
    auto* pl = static_cast<TPolyLine*>(g->lpData);
    EXPECT_EQ(+pl->nN, 4);
    EXPECT_EQ(+pl->lpPoint[4].dX, 0);
    EXPECT_EQ(+pl->lpPoint[4].dY, 0) << "the spare fifth entry repeats the first";
    EXPECT_EQ(+g->nAllowZ, 1);
    EXPECT_EQ(fresh->MakePolyline(four, 0, false)->nType, BREL_POLYLINE);
}

TEST_F(EditCommandsTest, TextReversalsComeBackToTheStart) {
    THeader* h = Text("x");
    auto* t = static_cast<TText*>(h->lpData);
    t->nBase = 12;
    t->dMvX = 1.5;
    t->dMvY = -2;
    const std::string start = Dump(p_);
    ASSERT_TRUE(Win->RevTextAngle(h, 0));
    EXPECT_EQ(+t->nBase, 30);
    EXPECT_NEAR(+t->dS, 0.5 + std::numbers::pi, 1e-12);
    EXPECT_EQ(+t->dMvX, -1.5);
    Win->RevTextAngle(h, 0);
    EXPECT_NEAR(+t->dS, 0.5, 1e-12);
    t->dS = 0.5; // the turned angle differs from the start in the last bits only
    EXPECT_EQ(Dump(p_), start);

    t->nLen[1] = 3; // no turning and downward
    Win->RevTextAngle(h, 0);
    EXPECT_EQ(+t->nLen[1], 5);
    EXPECT_EQ(+t->nBase, 12) << "an upright text only swaps its reading mode";
    Win->RevTextAngle(h, 0);
    EXPECT_EQ(+t->nLen[1], 3);

    t->nLen[1] = 0;
    Win->SetExtendPoly2Edit(true);
    for (int i = 0; i < 4; ++i)
        Win->RevTextAngle(h, 0);
    EXPECT_NEAR(+t->dS, 0.5, 1e-9);
}

TEST_F(EditCommandsTest, GroupedTextsTellTheHost) {
    int calls = 0;
    Win->SetChangedTextEvent([&](void*, int32_t group, TText*) {
        EXPECT_EQ(group, 9);
        ++calls;
    });
    THeader* a = Text("a");
    THeader* b = Text("b");
    a->nGroupNo = 9;
    Win->RevTextAngle(a, 0);
    Win->RevTextAngle(b, 0);
    Win->MoveHeader(a, 1, 0);
    Win->MoveHeader(a, 0, 0);
    EXPECT_EQ(calls, 2) << "group 0 and a null move do not fire";
    EXPECT_EQ(+static_cast<TText*>(a->lpData)->dX, 1);
}

TEST_F(EditCommandsTest, DeleteHeaderIsOneStepBothWays) {
    THeader* a = Line(0, 0, 10, 0);
    Line(0, 5, 10, 5);
    const std::string before = Dump(p_);
    const int32_t steps = Undo().Count();
    Win->DeleteHeader(a);
    EXPECT_FALSE(a->bPlot);
    EXPECT_EQ(Undo().Count(), steps + 1);
    const std::string after = Dump(p_);
    Win->DeleteHeader(a);
    EXPECT_EQ(Undo().Count(), steps + 1) << "a deleted figure is not deleted again";
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_EQ(Dump(p_), before);
    ASSERT_TRUE(Win->RedoCommand());
    EXPECT_EQ(Dump(p_), after);
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_EQ(Dump(p_), before);
    EXPECT_FALSE(Win->UndoCommand()) << "nothing left";
}

TEST_F(EditCommandsTest, InputTextUndoHidesTheNewText) {
    brelAddLayer_mem(p_, 5, "道路", 3, 0);
    TNamedNumbers offered;
    EditDialogServices().InputText = [&](void*, TInputTextArgs& a) {
        offered = a.Layers;
        a.Text = "文字";
        a.Height = 5;
        a.AngleDeg = 90;
        a.ColorNo = 4;
        a.LayerNo = 5;
        return true;
    };
    const std::string before = Dump(p_);
    Win->InputText(3, 4);
    THeader* h = p_->lpTopBlock->lpLast;
    ASSERT_EQ(+h->nType, BREL_TEXT);
    auto* t = static_cast<TText*>(h->lpData);
    EXPECT_EQ(+t->dX, 3);
    EXPECT_NEAR(+t->dS, std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(+t->nBase, 11);
    EXPECT_EQ(+t->nLen[1], 1) << "not turned with the view";
    EXPECT_EQ(+h->nLayer, 5);
    EXPECT_EQ(+h->nColor, 4);
    EXPECT_EQ(FromAnsi(AnsiString(t->lpStr)), "文字");
    EXPECT_TRUE(h->bPlot);
    EXPECT_FALSE(offered.empty());
    const std::string after = Dump(p_);
    Win->UndoCommand();
    EXPECT_FALSE(h->bPlot);
    Win->RedoCommand();
    EXPECT_EQ(Dump(p_), after);
    (void)before;

    EditDialogServices().InputText = [](void*, TInputTextArgs&) { return false; };
    const int32_t steps = Undo().Count();
    const uint32_t id = p_->ID_Current;
    Win->InputText(0, 0);
    EXPECT_EQ(Undo().Count(), steps);
    EXPECT_EQ(+p_->ID_Current, id) << "Cancel makes nothing";
}

// With a history that keeps no item each command still makes its change
// and writes its record into the item it was given (which no step reaches):
// a figure deleted by itself or with the selection, a text put in.
TEST_F(EditCommandsTest, CommandsRunWhenTheHistoryKeepsNoItem) {
    Undo().SetMaxCount(0);
    EditDialogServices().InputText = [](void*, TInputTextArgs& a) {
        a.Text = "文字";
        a.Height = 5;
        return true;
    };
    struct TCase {
        const char* name;
        std::function<THeader*()> run;
        bool shown;
    };
    const auto deleteLine = [&](double y) {
        return [this, y] {
            THeader* h = Line(0, y, 10, y);
            Win->DeleteHeader(h);
            return h;
        };
    };
    const TCase cases[] = {
        {"delete one figure", deleteLine(0), false},
        {"delete the selection",
         [&] {
             THeader* h = Line(0, 5, 10, 5);
             Win->SelectAll();
             Win->DeleteCommand();
             return h;
         },
         false},
        {"input a text",
         [&] {
             Win->InputText(3, 4);
             return p_->lpTopBlock->lpLast;
         },
         true},
        {"delete one figure after the others", deleteLine(9), false},
    };
    for (const TCase& c : cases) {
        THeader* h = c.run();
        ASSERT_NE(h, nullptr) << c.name;
        EXPECT_EQ(bool(h->bPlot), c.shown) << c.name;
        EXPECT_EQ(Undo().Count(), 0) << c.name;
        EXPECT_FALSE(Win->UndoCommand()) << c.name;
    }
}

TEST_F(EditCommandsTest, DuplicateRemovalIsOneStepAndAsksFirst) {
    Line(0, 0, 10, 0);
    THeader* b = Line(0, 0, 10, 0);
    THeader* c = Line(0, 0, 10, 20);
    const std::string before = Dump(p_);
    AnswerAll(false);
    EXPECT_EQ(Win->RemoveDuplicates(), 0);
    EXPECT_EQ(Undo().Count(), 0);
    EXPECT_EQ(Dump(p_), before);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0], "重複している図形を削除します。\r\n\r\nよろしいですか？");

    std::string informed;
    EditDialogServices().Inform = [&](void*, const std::string& s, TAskIcon) { informed = s; };
    AnswerAll(true);
    EXPECT_EQ(Win->RemoveDuplicates(), 1);
    EXPECT_EQ(informed, "削除しました。");
    EXPECT_TRUE(c->bPlot);
    EXPECT_EQ(Undo().Count(), 1);
    const std::string after = Dump(p_);
    EXPECT_NE(after, before);
    Win->UndoCommand();
    EXPECT_EQ(Dump(p_), before);
    Win->RedoCommand();
    EXPECT_EQ(Dump(p_), after);
    (void)b;

    EXPECT_EQ(Win->RemoveDuplicates(), 0);
    EXPECT_EQ(Undo().Count(), 1) << "a pass that hides nothing records nothing";
    EXPECT_EQ(Undo().Index(), 1);
}

TEST_F(EditCommandsTest, SectionRenameChangesPairedTextsInSectionBlocksOnly) {
    ASSERT_TRUE(brelAddBlock_mem(p_, 300, "sec", 0));
    auto* d = NewRecord<TBrelDanmen>();
    std::strcpy(d->szName, "A");
    d->dHeight = 2;
    THeader* sec = AddFigure(0, BREL_DANMEN, d, 0);
    sec->bPlot = true;
    auto* d2 = NewRecord<TBrelDanmen>();
    std::strcpy(d2->szName, "C");
    AddFigure(0, BREL_DANMEN, d2, 0)->bPlot = true;
    THeader* inSection = Text("A-A", 300);
    THeader* plain = Text("A-A", 0);

    std::string name = "C";
    EditDialogServices().EditOneLineText = [&](void*, TOneLineTextArgs& a) {
        EXPECT_EQ(a.Text, "A");
        a.Text = name;
        a.Height = 4;
        return true;
    };
    EXPECT_FALSE(Win->EditText_Danmen(sec, 0));
    ASSERT_EQ(Host.warnings.size(), 1u);
    EXPECT_EQ(Host.warnings[0], "同一の断面名称が存在します");
    EXPECT_STREQ(d->szName, "A");
    EXPECT_EQ(+d->dHeight, 2) << "a refused name changes nothing";

    name = "A";
    EXPECT_TRUE(Win->EditText_Danmen(sec, 0)) << "the same name with a new height";
    EXPECT_EQ(+d->dHeight, 4);
    EXPECT_NEAR(+d->dHeightDan, 4.4, 1e-12);

    name = "B";
    EXPECT_TRUE(Win->EditText_Danmen(sec, 0));
    EXPECT_STREQ(d->szName, "B");
    EXPECT_EQ(Str(inSection), "B-B");
    EXPECT_EQ(+static_cast<TText*>(inSection->lpData)->nLen[0], 3);
    EXPECT_EQ(Str(plain), "A-A");
}

TEST_F(EditCommandsTest, RouteDimensionLeaderFollowsTheMouse) {
    auto* r = NewRecord<TRouteDim>();
    r->dD = 10;
    r->dSc = 0;
    THeader* h = AddFigure(0, BREL_ROUTEDIM, r, 0);
    Win->View().GrCtrl().dscFact[0] = 2;
    ASSERT_TRUE(Win->EditRouteDimData(h, 0, kShiftShift, 0, 30));
    EXPECT_NEAR(+r->dLen, 40, 1e-12);
    EXPECT_NEAR(+r->dAngle, std::numbers::pi / 2, 1e-12);
    ASSERT_TRUE(Win->EditRouteDimData(h, 0, kShiftCtrl, 5, -3));
    EXPECT_NEAR(+r->dAngle, 3 * std::numbers::pi / 2, 1e-12) << "right of the route: a quarter turn back";
    EXPECT_NEAR(+r->dLen, 40, 1e-12) << "without Shift the length stays";
    EXPECT_TRUE(Win->RevTextAngle(h, 0));
    EXPECT_EQ(+r->ssFlg, 1);
}

TEST_F(EditCommandsTest, UndoOfSurfaceFigureTellsTheModelView) {
    std::vector<int32_t> told;
    EditDialogServices().ModelViewChanged = [&](IBrelInterface*, int32_t kind) { told.push_back(kind); };
    int layerDialog = 0;
    EditDialogServices().LayerDialogChanged = [&](IBrelInterface*) { ++layerDialog; };
    Line(0, 0, 1, 1);
    THeader* tin = Line(0, 0, 5, 5, 4093);
    Win->DeleteHeader(tin);
    Win->UndoCommand();
    EXPECT_TRUE(told.empty()) << "the surface came back";
    Win->RedoCommand();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], 1) << "the last surface figure went";
    EXPECT_EQ(layerDialog, 2);
}

// A window that keeps its view commands' state tells only an open view.
TEST_F(EditCommandsTest, UndoTellsTheModelViewOnlyWhileOneIsOpen) {
    std::vector<int32_t> told;
    EditDialogServices().ModelViewChanged = [&](IBrelInterface*, int32_t kind) { told.push_back(kind); };
    TWindowOverlays& o = WindowOverlays(*Win);
    int view = 0;
    THeader* tin = Line(0, 0, 5, 5, 4093);
    for (bool open : {false, true}) {
        o.ModelView = open ? &view : nullptr;
        told.clear();
        Win->DeleteHeader(tin);
        Win->UndoCommand();
        Win->RedoCommand();
        EXPECT_EQ(told.size(), open ? 1u : 0u) << open;
        Win->UndoCommand();
    }
    o.ModelView = nullptr;
}

TEST_F(EditCommandsTest, LayerListsSortByNameAndAppendTheSpecialLayers) {
    brelAddLayer_mem(p_, 10, "b", 1, 0);
    brelAddLayer_mem(p_, 11, "a", 1, 0);
    brelAddLayer_mem(p_, 4094, "outer", 1, 0);
    brelAddLayer_mem(p_, 4095, "youchi", 1, 0);
    if (IsTableRecord(p_->lpLayer[4090]))
        p_->lpLayer[4090]->nNo = -1; // a deleted layer keeps its record
    TNamedNumbers list;
    Win->GetLayerListSpc(list);
    ASSERT_GE(list.size(), 4u);
    const auto ia = std::find(list.begin(), list.end(), std::pair<std::string, int32_t>("a", 11));
    const auto ib = std::find(list.begin(), list.end(), std::pair<std::string, int32_t>("b", 10));
    ASSERT_NE(ia, list.end());
    EXPECT_LT(ia, ib);
    EXPECT_EQ(list[list.size() - 2], std::make_pair(std::string("<面データ作成境界として登録>"), 4094));
    EXPECT_EQ(list.back(), std::make_pair(std::string("<用地として登録>"), 4095));
    for (const auto& e : list)
        EXPECT_NE(e.second, 4090);
}

TEST_F(EditCommandsTest, FlagDirectionIsOneUndoStep) {
    auto route = [&](int32_t kind) {
        auto* r = NewRecord<TBrelRoute>();
        r->nKind = kind;
        THeader* h = AddFigure(0, BREL_ROUTE, r, 0);
        h->HeaderID = p_->ID_Current++;
        h->bPlot = true;
        return h;
    };
    THeader* flag = route(21);
    THeader* centre = route(0);
    const std::string before = Dump(p_);
    EXPECT_EQ(Win->DimInsideAll(), 1);
    EXPECT_TRUE(Win->Modified());
    EXPECT_FALSE(flag->bPlot);
    EXPECT_TRUE(centre->bPlot);
    THeader* fresh = p_->lpTopBlock->lpLast;
    ASSERT_NE(fresh, flag);
    EXPECT_EQ(+static_cast<TBrelRoute*>(fresh->lpData)->nKind, 32);
    EXPECT_TRUE(fresh->bPlot);
    EXPECT_EQ(Undo().Count(), 1);
    const std::string after = Dump(p_);
    Win->UndoCommand();
    const std::string undone = Dump(p_);
    // The hidden copy stays in the chain: the state before plus its entry.
    EXPECT_EQ(undone.substr(0, before.size()), before);
    EXPECT_FALSE(fresh->bPlot);
    Win->RedoCommand();
    EXPECT_EQ(Dump(p_), after);
    EXPECT_EQ(Win->DimInsideAll(), 0) << "kind 32 is left alone";
    EXPECT_EQ(Undo().Count(), 1);
}

TEST_F(EditCommandsTest, ProjectionClearsTheHistoryAndMarksTheChange) {
    THeader* a = Line(0, 0, 10, 0);
    a->nAllowZ = 1;
    static_cast<TLine*>(a->lpData)->dZ2 = 5;
    Win->DeleteHeader(Line(1, 1, 2, 2));
    Win->SetModified(false);
    ASSERT_TRUE(Undo().CanUndo());
    Win->ProjectSouthWest(false);
    EXPECT_FALSE(Undo().CanUndo()) << "older items would bring back unprojected points";
    EXPECT_TRUE(Win->Modified());
    EXPECT_EQ(+static_cast<TLine*>(a->lpData)->dZ2, 0) << "heights folded into the plan";
}

TEST_F(EditCommandsTest, LayerCheckShowsEachLayerAloneAndCleansUp) {
    brelAddLayer_mem(p_, 7, "b-layer", 1, 0);
    brelAddLayer_mem(p_, 8, "a-layer", 1, 0);
    p_->lpLayer[7]->bVisible = 0;
    p_->lpLayer[8]->bVisible = -1;
    Line(0, 0, 1, 1, 7);
    std::vector<std::string> files;
    std::vector<std::string> comments;
    uint64_t style = 0;
    EditDialogServices().OpenPagesWindow = [&](IBrelInterface*, const std::vector<TDovFileList>& pages,
                                               uint64_t s) {
        style = s;
        for (const TDovFileList& pg : pages) {
            files.emplace_back(pg.lpFileName);
            comments.emplace_back(pg.lpComment);
            EXPECT_TRUE(std::ifstream(pg.lpFileName).good()) << "written while the window runs";
            if (std::string(pg.lpComment) == "a-layer") {
                TPlotCtl* page = NewPlotCtl();
                ASSERT_TRUE(brelFileToMem_NoUpdate(pg.lpFileName, page));
                EXPECT_NE(+page->lpLayer[8]->bVisible, 0) << "the page's own layer shown";
                EXPECT_EQ(+page->lpLayer[7]->bVisible, 0) << "every other layer hidden";
                DeletePlotCtl(page);
            }
        }
    };
    const int32_t n = LayerCheck(*Win);
    ASSERT_GT(n, 2);
    EXPECT_EQ(style, kLayerCheckStyle);
    EXPECT_TRUE(std::is_sorted(comments.begin(), comments.end())) << "pages sorted by layer name";
    EXPECT_NE(std::find(comments.begin(), comments.end(), "a-layer"), comments.end());
    for (const std::string& f : files) {
        EXPECT_FALSE(std::ifstream(f).good()) << "deleted: " << f;
        EXPECT_NE(f.find("LHV"), std::string::npos);
        EXPECT_EQ(f.substr(f.size() - 4), ".dov");
    }
    EXPECT_EQ(+p_->lpLayer[7]->bVisible, 0) << "visibility restored";
    EXPECT_EQ(+p_->lpLayer[8]->bVisible, -1);
}

TEST_F(EditCommandsTest, SxfTextHeightScalesItsWidthAndReversalMirrorsItsBase) {
    auto* t = NewRecord<TText_Struct>();
    std::strcpy(t->str, "No.1");
    t->height = 2.5;
    t->width = 2.0;
    t->angle = 30;
    t->b_pnt = 1;
    THeader* h = AddFigure(0, BREL_SXFTEXT, t, 0);
    EditDialogServices().EditOneLineText = [](void*, TOneLineTextArgs& a) {
        EXPECT_EQ(a.Text, "No.1");
        EXPECT_EQ(a.AngleDeg, 30);
        a.Height = 5.0;
        a.Text = "No.2";
        a.ColorNo = 4;
        return true;
    };
    ASSERT_TRUE(Win->EditText(h, 0));
    EXPECT_EQ(+t->height, 5.0);
    EXPECT_EQ(+t->width, 4.0) << "the width doubles with the height";
    EXPECT_STREQ(t->str, "No.2");
    EXPECT_EQ(+t->color, 4);
    ASSERT_TRUE(Win->RevTextAngle(h, 0));
    EXPECT_EQ(+t->angle, 210);
    EXPECT_EQ(+t->b_pnt, 9);
    Win->RevTextAngle(h, 0);
    EXPECT_EQ(+t->angle, 30);
    EXPECT_EQ(+t->b_pnt, 1);
}

namespace {

// World and device rectangles of every figure and sub-figure, and the index
// lists as (figure, sub-figure) positions.
std::string RectsAndIndex(TPlotCtl* p) {
    std::ostringstream o;
    std::map<const THeader*, std::pair<int, int>> id;
    int k = 0;
    const auto node = [&](const THeader* h, int n) {
        id[h] = {k, n};
        Bytes(o, h->dRect[0].dX);
        Bytes(o, h->dRect[0].dY);
        Bytes(o, h->dRect[1].dX);
        Bytes(o, h->dRect[1].dY);
        Bytes(o, FigureDeviceRect(p, h));
    };
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext, ++k) {
            node(h, 0);
            int n = 0;
            for (const THeader* s = h->lpSubHeader; s; s = s->lpNext)
                node(s, ++n);
        }
    const auto list = [&](const THeaderArea& a) {
        for (const THeaderCtl* c = a.lpHedCtl; c; c = c->lpNext)
            o << id.at(c->lpHead).first << '.' << id.at(c->lpHead).second << ' ';
        o << '|';
    };
    for (auto& col : *p->AreaHed)
        for (auto& c : col)
            list(c);
    list(p->outHed);
    list(p->mmHed);
    return o.str();
}

} // namespace

// The text-size factor leaves the rectangles and the index as the full
// renewal after it does, zoomed up and down.
TEST_F(EditCommandsTest, TextSizeFactorLeavesTheRectanglesOfTheFullRenewal) {
    for (int i = 0; i < 40; ++i) {
        const double x = 1500.0 * (i % 8), y = 2100.0 * (i / 8);
        Line(x, y, x + 700, y + 300);
        THeader* t = Win->MakeText(x + 10, y + 20, 0.3 * (i % 5), 2.5, 0,
                                   AnsiString(("No." + std::to_string(i)).c_str()), 21, 0, 0);
        ASSERT_NE(t, nullptr);
    }
    TLine far{0, 0, 0, 12000, 9000, 0};
    Win->MakeLine(far, 0, 0);
    Win->UpdateDRect();
    double factor = 1.5;
    EditDialogServices().InputFact = [&](void*, double& out, const std::function<void()>&, int32_t) {
        out = factor;
        return true;
    };
    for (double f : {1.5, 1 / 1.5, 2.0}) {
        factor = f;
        ASSERT_TRUE(Win->FactTextAll());
        const std::string zoomed = RectsAndIndex(p_);
        Win->UpdateDRect();
        EXPECT_EQ(zoomed, RectsAndIndex(p_)) << f;
    }
}
