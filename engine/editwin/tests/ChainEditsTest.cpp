// Every way the engine links figures or blocks into a drawing's chains, or
// takes them out, tells the chain-edit count, so that the rectangle pass of
// the next redraw walks the chains again instead of trusting the list it
// remembered: a figure put in by such a path between two redraws is met by
// the second (a circle sized on the paper gets its rectangle and, with it,
// its division), and the pass after it trusts the chains again.
#include <gtest/gtest.h>

#include "engine/dov/tests/DovTestSupport.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/CircleDivision.h"
#include "engine/drawing/DrawingUtils.h"
#include "engine/drawing/HeaderServices.h"
#include "engine/drawing/PointCloudMerge.h"
#include "engine/editwin/DovTableReport.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/tests/SheetContext.h"
#include "engine/sxf/SFigShapes.h"
#include "engine/sxf/SxfFeature.h"
#include "engine/tin/TinFigures.h"
#include "plot/Plotan.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

using namespace kel;

namespace {

// A drawing with its fixed blocks, view 0 at 1:500, a few thousand lines in
// block 0 (several runs of the pass) and some in block 2, and the sheet
// context its rectangle pass runs with.
class TChainDrawing {
public:
    TChainDrawing() {
        P = NewPlotCtl();
        InitDrawingDefaults(P);
        auto* v = static_cast<TSetViewAngle*>(BrelAllocMem(sizeof(TSetViewAngle)));
        v->nScale = 500;
        v->PaperSize.nWidth = 297;
        v->PaperSize.nHeight = 210;
        P->lpViewAngle[0] = v;
        for (int i = 0; i < 3000; ++i)
            Line(0, i % 100 * 10.0, i / 100 * 10.0);
        for (int i = 0; i < 40; ++i)
            Line(2, i, 2.0 * i);
        rtest::SheetContext(Ctl, 500, 100, 200);
    }
    ~TChainDrawing() { DeletePlotCtl(P); }
    TChainDrawing(const TChainDrawing&) = delete;
    TChainDrawing& operator=(const TChainDrawing&) = delete;

    TBlock* Block(int32_t no) const { return FindBlockByNo(P, no); }
    THeader* Line(int32_t block, double x, double y, uint16_t layer = 0) {
        auto* l = static_cast<TLine*>(BrelAllocMem(sizeof(TLine)));
        l->dX1 = x;
        l->dY1 = y;
        l->dX2 = x + 5;
        l->dY2 = y + 3;
        THeader* h = AppendNewFigure(Block(block));
        Fill(h, BREL_LINE, l, layer);
        return h;
    }
    // Makes h a circle sized in paper millimetres whose division is due:
    // only a pass that meets it renews its rectangle, which makes the
    // division of its radius at the scale.
    static THeader* Circle(THeader* h) {
        auto* c = static_cast<TCircle*>(BrelAllocMem(sizeof(TCircle)));
        c->dX = 300;
        c->dY = 400;
        c->dR = 25;
        c->dS2 = 2 * 3.14159265358979323846;
        c->nMode = 2;
        MarkDivisionDue(c->PlotPoly);
        Fill(h, BREL_CIRCLE, c, 0);
        return h;
    }
    static bool Divided(const THeader* circle) {
        return !DivisionDue(static_cast<const TCircle*>(circle->lpData)->PlotPoly);
    }
    static void Fill(THeader* h, uint32_t type, void* data, uint16_t layer) {
        h->nType = type;
        h->lpData = data;
        h->nLayer = layer;
        h->nColor = 3;
        h->bPlot = true;
    }
    THeader* Nth(int32_t block, int n) const {
        THeader* h = Block(block)->lpTop;
        while (n-- > 0 && h)
            h = h->lpNext;
        return h;
    }
    // Passes of the rectangle pass that walked the chains.
    uint64_t Pass() {
        const uint64_t before = GetRectPassStats().Walked;
        brelCalcRect(&Ctl, P);
        return GetRectPassStats().Walked - before;
    }

    TPlotCtl* P = nullptr;
    TMgrCtrl Ctl{};
};

struct TPlotWindow : IBrelInterface {
    TPlotCtl* Plot = nullptr;
    TPlotCtl* GetPlotCtl() override { return Plot; }
};

TSFigShapes* Composite(const char* name) {
    auto* f = new TSFigShapes(AnsiString(name), 2);
    const TLine_Struct l{1, 7, 1, 1, 1, 2, 3, 4};
    f->AddShape("LINE", &l, nullptr);
    return f;
}

struct TCase {
    const char* Name;
    // Before the two passes that make the list stand (may be empty).
    std::function<void(TChainDrawing&)> Before;
    // The edit between the redraws: answers the circle it put in, if any.
    std::function<THeader*(TChainDrawing&)> Edit;
};

const std::vector<TCase>& Cases() {
    static const std::vector<TCase> cases = {
        {"LinkHeaderToBlock", nullptr,
         [](TChainDrawing& d) { return d.Circle(LinkHeaderToBlock(d.P, d.Block(0), NewHeader())); }},
        {"brelAddHeader_mem", nullptr, [](TChainDrawing& d) { return d.Circle(brelAddHeader_mem(d.P, 2)); }},
        {"AppendHeaderToBlock", nullptr,
         [](TChainDrawing& d) { return d.Circle(AppendHeaderToBlock(d.P, d.Block(0), NewHeader())); }},
        {"THeaderAdder on a block's chain", nullptr,
         [](TChainDrawing& d) {
             THeaderAdder adder;
             adder.SetHeadAddr(
                 reinterpret_cast<THeader**>(reinterpret_cast<char*>(d.Block(2)) + offsetof(TBlock, lpTop)));
             return d.Circle(adder.AddNewHead());
         }},
        {"AppendNewFigure", nullptr, [](TChainDrawing& d) { return d.Circle(AppendNewFigure(d.Block(0))); }},
        {"AppendHeadersToBlock0", nullptr,
         [](TChainDrawing& d) {
             std::vector<THeader*> list{d.Circle(NewHeader()), NewHeader()};
             TChainDrawing::Fill(list[1], BREL_LINE, BrelAllocMem(sizeof(TLine)), 0);
             EXPECT_TRUE(AppendHeadersToBlock0(*d.P, list));
             return list[0];
         }},
        {"MoveLastFigure", [](TChainDrawing& d) { d.Line(0, 7, 7); },
         [](TChainDrawing& d) {
             TBlock* b = d.Block(0);
             THeader* prev = d.Nth(0, 2999);
             EXPECT_EQ(prev->lpNext, b->lpLast);
             MoveLastFigure(b, prev, d.Nth(0, 1500));
             return nullptr;
         }},
        {"MergePointsToClouds",
         [](TChainDrawing& d) {
             for (int i = 0; i < 3; ++i) {
                 auto* pt = static_cast<TPointX*>(BrelAllocMem(sizeof(TPointX)));
                 *pt = TPointX(i, 2.0 * i, 1.0);
                 TChainDrawing::Fill(AppendNewFigure(d.Block(0)), BREL_POINTZ, pt, 4);
             }
         },
         [](TChainDrawing& d) {
             MergePointsToClouds(d.P);
             return nullptr;
         }},
        {"RemoveLayerFigures",
         [](TChainDrawing& d) {
             d.Line(0, 1, 1, 77);
             d.Line(2, 1, 1, 77);
         },
         [](TChainDrawing& d) {
             EXPECT_EQ(RemoveLayerFigures(*d.P, {77}), 2);
             return nullptr;
         }},
        {"DeletePhotoHeader",
         [](TChainDrawing& d) {
             auto* dib = static_cast<TDibData*>(BrelAllocMem(sizeof(TDibData)));
             THeader* h = d.Nth(0, 10);
             THeader* photo = NewHeader();
             TChainDrawing::Fill(photo, BREL_DIBDATA, dib, 0);
             // In the middle of the chain: the block's ends stay.
             photo->lpParent = d.Block(0);
             photo->lpNext = h->lpNext;
             h->lpNext = photo;
         },
         [](TChainDrawing& d) {
             TPlotWindow w;
             w.Plot = d.P;
             DeletePhotoHeader(&w, 0);
             return nullptr;
         }},
        {"RemoveSxfExpansion",
         [](TChainDrawing& d) {
             THeader* comp = AppendNewFigure(d.Block(2));
             TChainDrawing::Fill(comp, BREL_SFIGSHAPES, Composite("a"), 0);
             TSFigShape* stored = static_cast<TSFigShapes*>(comp->lpData)->GetItems(0);
             stored->SxfHeaderList = new std::vector<THeader*>();
             THeader* made = d.Line(2, 9, 9);
             made->OrgSxfShape = stored;
             stored->SxfHeaderList->push_back(made);
             d.Line(2, 8, 8);
         },
         [](TChainDrawing& d) {
             RemoveSxfExpansion(*d.P);
             return nullptr;
         }},
        {"SplitSFigBlocks",
         [](TChainDrawing& d) {
             for (const char* name : {"a", "b", "c"})
                 TChainDrawing::Fill(AppendNewFigure(d.Block(2)), BREL_SFIGSHAPES, Composite(name), 0);
         },
         [](TChainDrawing& d) {
             const auto blocks = [&] {
                 int n = 0;
                 for (const TBlock* b = d.P->lpTopBlock; b; b = b->lpNext)
                     ++n;
                 return n;
             };
             const int before = blocks();
             SplitSFigBlocks(*d.P);
             EXPECT_EQ(blocks(), before + 2) << "two of the three composites get blocks of their own";
             return nullptr;
         }},
        {"brelAddBlockEx_mem", nullptr,
         [](TChainDrawing& d) {
             TDiskSetBlock b{};
             b.nBlock = 10;
             EXPECT_TRUE(brelAddBlockEx_mem(d.P, &b));
             return d.Circle(brelAddHeader_mem(d.P, 10));
         }},
        {"brelAddSetBlock", nullptr,
         [](TChainDrawing& d) {
             EXPECT_EQ(brelAddSetBlock(d.P, 11, d.Block(2)), 11);
             return d.Circle(brelAddHeader_mem(d.P, 11));
         }},
        {"RemoveEmptyBlocks",
         [](TChainDrawing& d) {
             TDiskSetBlock b{};
             b.nBlock = 50;
             ASSERT_TRUE(brelAddBlockEx_mem(d.P, &b));
         },
         [](TChainDrawing& d) {
             EXPECT_EQ(RemoveEmptyBlocks(d.P), 1);
             return nullptr;
         }},
        {"the drawing read again into its record", nullptr,
         [](TChainDrawing& d) {
             const std::vector<uint8_t> bytes = dovtest::Save(d.P);
             FreePlotCtl(d.P);
             dovtest::Load(d.P, bytes);
             return d.Circle(AppendNewFigure(d.Block(0)));
         }},
    };
    return cases;
}

TEST(ChainEdits, EveryLinkingPathIsSeenByTheNextRedraw) {
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        TChainDrawing d;
        if (c.Before)
            c.Before(d);
        brelUpdateDRect(d.P, 500);
        EXPECT_EQ(d.Pass(), 1u);
        EXPECT_EQ(d.Pass(), 0u) << "the list stands while nothing changes";
        const uint64_t edits = ChainEditCount();
        THeader* circle = c.Edit(d);
        EXPECT_GT(ChainEditCount(), edits) << "the edit is not told";
        EXPECT_EQ(d.Pass(), 1u) << "the redraw after the edit trusted the old list";
        if (circle)
            EXPECT_TRUE(TChainDrawing::Divided(circle)) << "the pass did not meet the figure put in";
        EXPECT_EQ(d.Pass(), 0u) << "the list stands again";
    }
}

// The detector itself: a figure linked by hand without telling the count is
// not met by a pass that trusts its list (so the test above would catch a
// path that forgot), and telling the count makes the next pass meet it.
TEST(ChainEdits, AnUntoldLinkIsMetOnlyOnceTold) {
    TChainDrawing d;
    brelUpdateDRect(d.P, 500);
    d.Pass();
    d.Pass();
    THeader* at = d.Nth(0, 1000);
    THeader* h = TChainDrawing::Circle(NewHeader());
    h->lpParent = d.Block(0);
    h->lpNext = at->lpNext;
    at->lpNext = h;
    EXPECT_EQ(d.Pass(), 0u);
    EXPECT_FALSE(TChainDrawing::Divided(h));
    NoteChainEdit();
    EXPECT_EQ(d.Pass(), 1u);
    EXPECT_TRUE(TChainDrawing::Divided(h));
}

} // namespace
