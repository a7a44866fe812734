// Composite SXF figures in drawing files: their records, the split of
// blocks holding several after a load, the removal of expansion figures.
#include "DovSampleDrawing.h"
#include "DovTestSupport.h"
#include "engine/drawing/BrelPoint.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kel;
using namespace kel::dovtest;

namespace {

// The composite gets exactly one LINE shape. The struct's first value is its layer, which decides
// whether a save keeps the shape, and its last value, 4, is the end_y that the round trip test
// reads back.
TSFigShapes* Figure(const char* name, int32_t flag, int32_t lineLayer) {
    auto* f = new TSFigShapes(AnsiString(name), flag);
    const TLine_Struct l{lineLayer, 7, 1, 1, 1, 2, 3, 4};
    f->AddShape("LINE", &l, nullptr);
    return f;
}

// The cast is unchecked, so h must be a BREL_SFIGSHAPES figure; a plain line in the chain has to
// be ruled out first.
const TSFigShapes* FigureOf(const THeader* h) {
    return static_cast<const TSFigShapes*>(h->lpData);
}

TPlotCtl* NewDrawing() {
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    return p;
}

// An entry already in the table is returned untouched, so the drawing's defaults are not
// overwritten or leaked. Tests that expect a shape to survive a save call this first for the
// shape's layer.
TSetLayer* DefineLayer(TPlotCtl& p, int32_t no) {
    if (p.lpLayer[no])
        return p.lpLayer[no];
    auto* l = static_cast<TSetLayer*>(BrelAllocMem(sizeof(TSetLayer)));
    l->nNo = no;
    l->nColor = 7;
    l->bVisible = -1;
    p.lpLayer[no] = l;
    return l;
}

} // namespace

TEST(DovSFig, CompositeFiguresLoadAsObjectsAndSaveToTheSameBytes) {
    VersionScope vs(2);
    TPlotCtl* p = NewDrawing();
    DefineLayer(*p, 1);
    // The top four bits of nStateFlg hold the block's SXF state; here it is 2, the same as the
    // figure's own flag.
    AddBlock(*p, 5, "S")->nStateFlg = 2u << 28;
    AppendFigure(*p, 5, BREL_SFIGSHAPES, Figure("part", 2, 1));
    const std::vector<uint8_t> a = Save(p);
    TPlotCtl* q = NewPlotCtl();
    Load(q, a);
    const TBlock* b = FindBlockByNo(q, 5);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->lpTop, nullptr);
    ASSERT_EQ(b->lpTop->nType, BREL_SFIGSHAPES);
    const TSFigShapes* f = FigureOf(b->lpTop);
    EXPECT_EQ(std::string(f->Name().view()), "part");
    ASSERT_EQ(f->Count(), 1);
    EXPECT_EQ(static_cast<const TLine_Struct*>(f->GetItems(0)->lpStruct)->end_y, 4);
    // Comparing whole saves also catches fields that the checks above do not look at.
    EXPECT_EQ(Save(q), a);
    EXPECT_EQ(f->RefPlotCtl(), nullptr) << "the drawing is seen only during the save";
    DeletePlotCtl(p);
    DeletePlotCtl(q);
}

// A save leaves out shapes on layers the drawing does not define.
TEST(DovSFig, ShapesOnUndefinedLayersAreNotSaved) {
    VersionScope vs(2);
    TPlotCtl* p = NewDrawing();
    AddBlock(*p, 5, "S")->nStateFlg = 2u << 28;
    // Layer 9 is never defined here, so the figure itself comes back but its single shape does
    // not.
    AppendFigure(*p, 5, BREL_SFIGSHAPES, Figure("part", 2, 9));
    TPlotCtl* q = NewPlotCtl();
    Load(q, Save(p));
    EXPECT_EQ(FigureOf(FindBlockByNo(q, 5)->lpTop)->Count(), 0);
    DeletePlotCtl(p);
    DeletePlotCtl(q);
}

TEST(DovSFig, ABrokenCompositeBodyRefusesTheDrawing) {
    VersionScope vs(2);
    TPlotCtl* p = NewDrawing();
    DefineLayer(*p, 1);
    AddBlock(*p, 5, "S")->nStateFlg = 2u << 28;
    AppendFigure(*p, 5, BREL_SFIGSHAPES, Figure("part", 2, 1));
    std::vector<uint8_t> a = Save(p);
    // The shape count (Int32 after the figure's name and fixed fields) made
    // larger than the body.
    const char name[] = {4, 0, 0, 0, 'p', 'a', 'r', 't'};
    // The name is stored as a four-byte length, low byte first, followed by its characters, so
    // these 8 bytes locate the figure's record.
    auto at = std::search(a.begin(), a.end(), name, name + 8);
    ASSERT_NE(at, a.end());
    // From the start of the match, 8 bytes of name and 4 + 1 + 8 + 20 = 33 bytes of fixed fields
    // put the count 41 bytes on.
    const size_t count = size_t(at - a.begin()) + 8 + 4 + 1 + 8 + 20;
    // Only the low byte changes, which turns the count from 1 into 50 while the body still holds
    // one shape.
    a[count] = 50;
    TPlotCtl* q = NewPlotCtl();
    TMemoryStream m(a);
    EXPECT_THROW(brelLoadFromStream(q, nullptr, m), EKelError);
    EXPECT_TRUE(q->lpTopBlock == nullptr);
    DeletePlotCtl(p);
    DeletePlotCtl(q);
}

TEST(DovSFig, BlocksWithSeveralCompositesAreSplit) {
    VersionScope vs(2);
    TPlotCtl* p = NewDrawing();
    DefineLayer(*p, 1);
    AddBlock(*p, 7, "S")->nStateFlg = 2u << 28;
    // This block only raises the highest number in use to 60, so the split has to continue at 61
    // instead of 8.
    AddBlock(*p, 60, "other");
    AppendFigure(*p, 7, BREL_SFIGSHAPES, Figure("a", 2, 1));
    TLine* plain = NewRecord<TLine>();
    AppendFigure(*p, 7, BREL_LINE, plain);
    AppendFigure(*p, 7, BREL_SFIGSHAPES, Figure("curve", 5, 1));
    AppendFigure(*p, 7, BREL_SFIGSHAPES, Figure("last", 2, 1));
    TPlotCtl* q = NewPlotCtl();
    Load(q, Save(p));
    // Block 7 keeps the line and the last figure; "a" and "curve" get the
    // numbers after 60, each with its kind as the SXF state.
    const TBlock* b7 = FindBlockByNo(q, 7);
    ASSERT_NE(b7, nullptr);
    ASSERT_NE(b7->lpTop, nullptr);
    EXPECT_EQ(b7->lpTop->nType, BREL_LINE);
    ASSERT_NE(b7->lpTop->lpNext, nullptr);
    EXPECT_EQ(std::string(FigureOf(b7->lpTop->lpNext)->Name().view()), "last");
    // Taking figures out of the chain must leave lpLast on the figure that really ends it.
    EXPECT_EQ(b7->lpLast, b7->lpTop->lpNext);
    const TBlock* b61 = FindBlockByNo(q, 61);
    const TBlock* b62 = FindBlockByNo(q, 62);
    ASSERT_TRUE(b61 && b62);
    EXPECT_STREQ(b61->szName, "a");
    EXPECT_EQ(b61->nStateFlg >> 28, 2u);
    // A moved figure has to point to its new block, not to block 7 where it was read.
    EXPECT_EQ(b61->lpTop->lpParent, b61);
    EXPECT_EQ(std::string(FigureOf(b61->lpTop)->Name().view()), "a");
    EXPECT_STREQ(b62->szName, "curve");
    EXPECT_EQ(b62->nStateFlg >> 28, 5u);
    EXPECT_EQ(b62->lpTop, b62->lpLast);
    DeletePlotCtl(p);
    DeletePlotCtl(q);
}

// With 99 the highest number in use, the next one given is 5000 and not 100. The last composite,
// "c", stays in block 99, so three figures need only two new blocks.
TEST(DovSFig, SplitNumbersSkipTheReservedRange) {
    TPlotCtl* p = NewPlotCtl();
    AddBlock(*p, 99, "S");
    AppendFigure(*p, 99, BREL_SFIGSHAPES, Figure("a", 2, 1));
    AppendFigure(*p, 99, BREL_SFIGSHAPES, Figure("b", 2, 1));
    AppendFigure(*p, 99, BREL_SFIGSHAPES, Figure("c", 2, 1));
    SplitSFigBlocks(*p);
    EXPECT_STREQ(FindBlockByNo(p, 5000)->szName, "a");
    EXPECT_STREQ(FindBlockByNo(p, 5001)->szName, "b");
    EXPECT_EQ(FindBlockByNo(p, 100), nullptr);
    DeletePlotCtl(p);
}

// Figures linked to a stored shape go, and no shape keeps them listed.
TEST(DovSFig, RemovingTheExpansion) {
    TPlotCtl* p = NewPlotCtl();
    AddBlock(*p, 5, "S");
    THeader* comp = AppendFigure(*p, 5, BREL_SFIGSHAPES, Figure("a", 2, 1));
    TSFigShape* stored = FigureOf(comp)->GetItems(0);
    stored->SxfHeaderList = new std::vector<THeader*>();
    THeader* keep = AppendFigure(*p, 5, BREL_LINE, NewRecord<TLine>());
    // Each made line is linked both ways: it names its shape and its index there, and the shape's
    // list names the line. The removal has to undo both sides.
    for (int i = 0; i < 2; ++i) {
        THeader* made = AppendFigure(*p, 5, BREL_LINE, NewRecord<TLine>());
        made->OrgSxfShape = stored;
        made->OrgSxfID = i;
        stored->SxfHeaderList->push_back(made);
        // Starting from -1 shows that the call really writes both results, since neither expected
        // value is -1.
        int32_t kind = -1, id = -1;
        EXPECT_TRUE(GetOrgSxfInfo(made, kind, id));
        EXPECT_EQ(kind, fnLINE);
        EXPECT_EQ(id, i);
    }
    int32_t kind, id;
    // A figure without a source shape gives false, which is also what lets it survive the removal
    // below.
    EXPECT_FALSE(GetOrgSxfInfo(keep, kind, id));
    RemoveSxfExpansion(*p);
    const TBlock* b = FindBlockByNo(p, 5);
    EXPECT_EQ(b->lpTop, comp);
    EXPECT_EQ(comp->lpNext, keep);
    EXPECT_EQ(keep->lpNext, nullptr);
    // The removed lines stood at the end of the chain, so lpLast and lpCurrent must both fall back
    // to the kept line or they would point to figures that are gone.
    EXPECT_EQ(b->lpLast, keep);
    EXPECT_EQ(b->lpCurrent, keep);
    // The list object stays with the shape and is only emptied; entries left in it would refer to
    // removed figures.
    EXPECT_TRUE(stored->SxfHeaderList->empty());
    DeletePlotCtl(p);
}
