/*
 * Checks the drawing record and the records stored with it: defaults, accessors that keep values
 * in range, block lookup, release, draw filters and the store of area index nodes. Tests of the
 * drawing itself make one on the heap and give it back through DeletePlotCtl, while those that
 * need blocks use the fixture's drawing. Stored records are written to bytes, checked for size and
 * for the offsets of chosen fields, then read back, also in older and shorter forms. The node
 * store tests follow the addresses handed out, since reuse and order are what its users rely on.
 */
#include "engine/drawing/PlotCtl.h"

#include "DrawingFixture.h"
#include "DrawingTestUtil.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

using namespace kel;
using namespace kel::test;

namespace {

// Pairs NewPlotCtl with DeletePlotCtl, so the drawing and what hangs on it are also released when
// an ASSERT leaves the test early.
struct PlotCtlDeleter {
    void operator()(TPlotCtl* p) const { DeletePlotCtl(p); }
};
using PlotCtlPtr = std::unique_ptr<TPlotCtl, PlotCtlDeleter>;

class PlotCtlDrawing : public DrawingFixture {};

} // namespace

TEST(PlotCtl, InitialisedDefaults) {
    PlotCtlPtr p(NewPlotCtl());
    // The unary plus hands the test macro a copy of the value. Without it the macro would bind a
    // reference to the member itself.
    EXPECT_EQ(+p->dwVer, 0x30001u);
    EXPECT_TRUE(+p->NewPtn);
    EXPECT_EQ(+p->Ptn.nCnt, -1);
    // 0x3F has bits 0 to 5 set, which the loop below reads back one by one. Bit 6 is the first one
    // off.
    EXPECT_EQ(+p->ShowBitFlg, 0x3F);
    EXPECT_TRUE(+p->bLWDisp);
    EXPECT_EQ(+p->nBrightIdx, 10);
    EXPECT_EQ(p->SpDivCount(), 20);
    EXPECT_EQ(p->SpSimplyCapa(), 0.0);
    EXPECT_EQ(+p->PaperLine.OutPaperLine.nFlg, 1);
    EXPECT_EQ(+p->PaperLine.InPaperLine.nColorNo, 7);
    EXPECT_EQ(+p->PaperLine.InPaperLine.nLayer, 0);
    for (int bit = 0; bit <= 5; ++bit)
        EXPECT_TRUE(p->ShowBit(bit));
    EXPECT_FALSE(p->ShowBit(6));
}

TEST(PlotCtl, ShowAndReadStateBits) {
    PlotCtlPtr p(NewPlotCtl());
    p->SetShowText(false);
    EXPECT_FALSE(p->ShowText());
    // The text switch is bit 0: clearing it turns 0x3F into 0x3E and leaves the other kinds shown.
    EXPECT_EQ(+p->ShowBitFlg, 0x3E);
    p->SetShowBit(7, true);
    EXPECT_TRUE(p->ShowBit(7));
    // Read states live in a field of their own, so setting bit 0 here does not bring back the text
    // switched off above.
    p->SetReadState(0, true);
    EXPECT_TRUE(p->ReadState(0));
    EXPECT_EQ(+p->FReadState, 1u);
}

TEST(PlotCtl, RouteSlotsIncludeTheLast) {
    PlotCtlPtr p(NewPlotCtl());
    // There are 1024 slots, and the first and last are both usable. -1 and 1024 lie just outside
    // and give null instead of reading beyond the table.
    for (int32_t i : {0, 1023}) {
        p->lpRoute[i] = static_cast<TSetRoute*>(BrelAllocMem(sizeof(TSetRoute)));
        EXPECT_EQ(p->FindRouteInfo(i), +p->lpRoute[i]) << i;
    }
    EXPECT_EQ(p->FindRouteInfo(-1), nullptr);
    EXPECT_EQ(p->FindRouteInfo(1024), nullptr);
    // The reserved mark says that a slot is taken but has no record. It is not a real record, so a
    // lookup has to turn it into null before a caller follows it.
    p->lpRoute[5] = static_cast<TSetRoute*>(kReservedSlot);
    EXPECT_EQ(p->FindRouteInfo(5), nullptr);
}

TEST(PlotCtl, SplineDivisionAndSimplificationRanges) {
    PlotCtlPtr p(NewPlotCtl());
    struct {
        // Counts from 5 to 20 are kept and others become 20. 256 + 7 would pass as 7 if it were
        // cut to a byte first, so the check has to see the whole number.
        int32_t set, got;
    } div[] = {{4, 20}, {21, 20}, {5, 5}, {20, 20}, {-1, 20}, {256 + 7, 20}};
    for (auto c : div) {
        p->SetSpDivCount(c.set);
        EXPECT_EQ(p->SpDivCount(), +c.got) << c.set;
    }
    // The getter repairs the record as well: after reading 20, the field itself no longer holds 3.
    p->nSpDivCount = 3; // out of range in the record: replaced on reading
    EXPECT_EQ(p->SpDivCount(), 20);
    EXPECT_EQ(+p->nSpDivCount, 20);

    struct {
        // Values from 0 up to but not including 10000 are kept and others become 0. NaN fails
        // every comparison, so the range test must be written in a way that also turns it into 0.
        double set, got;
    } tol[] = {{-0.5, 0}, {10000, 0}, {9999.999999, 9999.999999}, {0.25, 0.25}, {NAN, 0}};
    for (auto c : tol) {
        p->SetSpSimplyCapa(c.set);
        EXPECT_EQ(p->SpSimplyCapa(), +c.got) << c.set;
    }
}

TEST(PlotCtl, TitleKeepsWholeCharacters) {
    PlotCtlPtr p(NewPlotCtl());
    p->SetTitle(std::string(100, 'a'));
    // The title holds 79 bytes and a terminator. With 78 single bytes, a two-byte character would
    // need 80, so it is left out whole instead of being cut in half.
    EXPECT_EQ(std::strlen(p->lpTitle), 79u);
    // 78 single bytes and a double-byte character: the character does not fit.
    p->SetTitle(std::string(78, 'b') + "図");
    EXPECT_EQ(std::strlen(p->lpTitle), 78u);
    p->SetTitle("道路図面");
    // The title is stored in the ANSI code page and has to be converted back before it is compared
    // with the literal.
    EXPECT_EQ(FromAnsi(std::string_view(p->lpTitle)), "道路図面");
}

TEST_F(PlotCtlDrawing, BlockLookup) {
    TPlotCtl* const p = p_;
    TBlock* a = AddBlock(11);
    TBlock* b = AddBlock(12);
    TBlock* c = AddBlock(13);
    EXPECT_EQ(FindBlockByNo(p, 12), b);
    // With a current block set, the lookup must still find that block, find others besides it, and
    // give null for a number that doesn't exist.
    p->lpCurBlock = a;
    EXPECT_EQ(FindBlockByNo(p, 11), a);
    EXPECT_EQ(FindBlockByNo(p, 13), c);
    EXPECT_EQ(FindBlockByNo(p, 14), nullptr);
    EXPECT_EQ(FindBlockByNo(nullptr, 11), nullptr);

    // noList tells two failures apart: true means no list has been built, false means there is a
    // list but the number is not in it. The found pointer is cleared on failure, so the old value
    // c doesn't survive.
    bool noList = false;
    TBlock* found = c;
    EXPECT_FALSE(p->FindBlockList(12, noList, found));
    EXPECT_TRUE(noList);
    EXPECT_EQ(found, nullptr);
    p->AddBlockList(12, b); // no list yet: nothing happens
    p->CreateBlockList();
    p->AddBlockList(12, b);
    EXPECT_TRUE(p->FindBlockList(12, noList, found));
    EXPECT_FALSE(noList);
    EXPECT_EQ(found, b);
    // Block 11 is in the drawing but was never added to the list. CreateBlockList starts empty, so
    // a miss here does not prove that the block is absent.
    EXPECT_FALSE(p->FindBlockList(11, noList, found));
    EXPECT_FALSE(noList);
}

TEST_F(PlotCtlDrawing, FreeReleasesEverythingAndReinitialises) {
    TPlotCtl* const p = p_;
    TBlock* b = AddBlock(11);
    THeader* h = AddFigure(b, BREL_LINE, sizeof(TLine));
    AddFigure(b, BREL_LINE, sizeof(TLine));
    // Detach gives the bare region handle to the block, which then has to release it. Otherwise
    // the wrapper would destroy it at the end of this statement.
    b->hClpRgn = gdi::TGdiRegion::CreateRect(0, 0, 10, 10).Detach();
    b->OrgCtl = BrelAllocMem(488 + 7);
    p->lpLayer[3] = static_cast<TSetLayer*>(BrelAllocMem(sizeof(TSetLayer)));
    // The release must recognise this mark and just clear the slot, since passing it to the heap
    // would be an invalid free.
    p->lpLayer[4] = static_cast<TSetLayer*>(kReservedSlot);
    p->lpViewAngle[0] = static_cast<TSetViewAngle*>(BrelAllocMem(sizeof(TSetViewAngle)));
    p->CreateBlockList()->Add(11, b);
    // The index has to be in place before AreaNodeStore is asked for a node. A drawing without one
    // gets a new index on demand, and this assignment would then overwrite it.
    p->AreaHed = new TAreaHedArray(2, std::vector<THeaderArea>(2, THeaderArea{}));
    THeaderCtl* cell = AreaNodeStore(*p).Take();
    cell->lpHead = h;
    cell->lpNext = nullptr;
    (*p->AreaHed)[1][0].lpHedCtl = (*p->AreaHed)[1][0].lpLast = cell;
    // This list, like the area cell above, only refers to the figure, which belongs to block b.
    // Freeing it through more than one of them would release it twice.
    p->DibDataList = new TDibDataList{h};
    p->nRangeFlg = 1;
    p->SetTitle("x");
    EXPECT_EQ(p->AreaRowCount(), 2);

    // Releasing also puts the record back to its starting state. The pointers become null and the
    // defaults return, such as brightness index 10, so the drawing can be filled again.
    FreePlotCtl(p);
    EXPECT_EQ(+p->lpTopBlock, nullptr);
    EXPECT_EQ(+p->lpLayer[3], nullptr);
    EXPECT_EQ(+p->lpLayer[4], nullptr);
    EXPECT_EQ(+p->AreaHed, nullptr);
    EXPECT_EQ(+p->DibDataList, nullptr);
    EXPECT_EQ(+p->FBlockList, nullptr);
    EXPECT_EQ(+p->nRangeFlg, 0);
    EXPECT_EQ(+p->lpTitle[0], 0);
    EXPECT_EQ(+p->dwVer, 0x30001u);
    EXPECT_EQ(+p->nBrightIdx, 10);
    FreePlotCtl(nullptr);
}

TEST(Block, ClipRectModesAndStoredBlock) {
    TBlock b{};
    b.dClpRect[0] = TPointD(1, 1);
    // A width of 5e-9 counts as none although the height is 3, so the comparison has a tolerance,
    // and one missing dimension is enough to make the rectangle empty.
    b.dClpRect[1] = TPointD(1 + 5e-9, 4);
    EXPECT_TRUE(b.EmptyClipRect());
    b.dClpRect[1] = TPointD(3, 4);
    EXPECT_FALSE(b.EmptyClipRect());
    b.nPlotMode = 1;
    EXPECT_TRUE(b.IsMathBlock());

    TDiskSetBlock d{};
    d.nBlock = 120;
    std::strcpy(d.szName, "SFIG");
    d.nPlotMode = 0;
    d.nClpMode = 2;
    // The stored rectangle is four numbers in a row: the first two become corner 0 and the last
    // two corner 1. So -2 turns up as corner 0's dY and 3 as corner 1's dX.
    d.dClpRect[0] = -1;
    d.dClpRect[1] = -2;
    d.dClpRect[2] = 3;
    d.dClpRect[3] = 4;
    d.nSpMode = 1;
    d.SpInfo.SpScale = 500;
    d.nStateFlg = 0x30000001;
    d.SFigParam.ratio_y = 2;
    d.bMoveBlock = 1;
    d.ParentBlock = 100;
    d.bSingleMove = 1;
    // The address only serves as a recognisable value and is never followed. AssignDisk must leave
    // the list links alone, or a block already in a drawing would lose its figures.
    b.lpTop = reinterpret_cast<THeader*>(&b); // links stay as they are
    b.AssignDisk(d);
    EXPECT_EQ(+b.nBlock, 120);
    EXPECT_STREQ(+b.szName, "SFIG");
    EXPECT_EQ(+b.nClpMode, 2);
    EXPECT_EQ(+b.dClpRect[0].dY, -2);
    EXPECT_EQ(+b.dClpRect[1].dX, 3);
    EXPECT_EQ(+b.SpInfo.SpScale, 500);
    EXPECT_EQ(+b.nStateFlg, 0x30000001u);
    EXPECT_EQ(+b.SFigParam.ratio_y, 2);
    EXPECT_TRUE(+b.bMoveBlock);
    EXPECT_EQ(+b.ParentBlock, 100);
    EXPECT_TRUE(+b.bSingleMove);
    EXPECT_EQ(+b.lpTop, reinterpret_cast<THeader*>(&b));
}

TEST(StoredBlock, BytesAtTheirOffsetsAndNameAdjustment) {
    TDiskSetBlock d{};
    // Each byte of the number is different, so the checks below show the byte order: the lowest
    // byte, 0x04, comes first.
    d.nBlock = 0x01020304;
    d.ParentBlock = 0x0A0B0C0D;
    d.bSingleMove = 1;
    // Name ending in the first half of a double-byte character.
    const AnsiString name = ToAnsi("ブロック");
    std::memcpy(d.szName, name.data(), name.size());
    d.szName[name.size()] = static_cast<char>(0x83);
    const Bytes bytes = WriteToBytes(d);
    ASSERT_EQ(bytes.size(), 408u);
    EXPECT_EQ(bytes[0], 0x04);
    // ParentBlock fills bytes 393 to 396 and bSingleMove follows at 397. The record is stored
    // without alignment gaps, so moving or resizing a field would make existing data unreadable.
    EXPECT_EQ(bytes[393], 0x0D);
    EXPECT_EQ(bytes[396], 0x0A);
    EXPECT_EQ(bytes[397], 1);

    TMemoryStream m = StreamOf(bytes);
    TDiskSetBlock r;
    r.ReadStm(m);
    EXPECT_EQ(FromAnsi(std::string_view(r.szName)), "ブロック");

    // A name ending in a complete double-byte character is unchanged.
    char whole[16] = {};
    std::memcpy(whole, name.data(), name.size());
    // A second byte can have the same value as a first byte, so the last byte alone does not tell
    // whether a character was cut. The name has to be followed from its start.
    TDiskSetBlock::AdjustName(whole, sizeof whole);
    EXPECT_EQ(AnsiString(whole), name);
    TruncationAndMutation(bytes, [](TStream& s) {
        TDiskSetBlock x;
        x.ReadStm(s);
    });
}

TEST(StoredHeader, AllowZAdjustedOnReading) {
    struct {
        // When bit 1 is set, bit 0 is cleared, so 3 becomes 2. When bit 1 is clear, bit 0 is set,
        // so 0 becomes 1 and 0x8000 becomes 0x8001. Higher bits pass through unchanged.
        int32_t stored, read;
    } cases[] = {{0, 1}, {2, 2}, {3, 2}, {0x8002, 0x8002}, {0x8000, 0x8001}, {1, 1}};
    for (auto c : cases) {
        TDiskHeader d;
        d.nAllowZ = c.stored;
        d.nSurface = 4;
        TMemoryStream m = StreamOf(WriteToBytes(d));
        TDiskHeader r;
        r.ReadStm(m);
        EXPECT_EQ(+r.nAllowZ, +c.read) << c.stored;
        EXPECT_EQ(+r.nSurface, 4);
    }
    // The older form of seven values keeps the surface bits as they were.
    ByteWriter w;
    for (int i = 0; i < 7; ++i)
        w.i32(i + 1);
    TMemoryStream m = StreamOf(w.bytes());
    TDiskHeader r;
    // The value is set beforehand because the short form doesn't contain it. Reading 28 bytes has
    // to leave the 9 alone instead of clearing it.
    r.nSurface = 9;
    r.ReadStm(m);
    EXPECT_EQ(+r.nGroupNo, 7);
    EXPECT_EQ(+r.nAllowZ, 6 + 0); // 6 has bit 1: bit 0 stays clear
    EXPECT_EQ(+r.nSurface, 9);
    TMemoryStream m2;
    r.WriteStmV200(m2);
    EXPECT_EQ(m2.Size(), 28);
}

TEST(StoredTables, ViewNameIsTerminated) {
    ByteWriter w;
    // The name fills its 80 bytes with no terminator. Reading has to put a zero in the last one,
    // which leaves 79 characters, or later string calls would run on into the next field.
    w.i32(3);
    for (int i = 0; i < 80; ++i)
        w.i8('v');
    w.zeros(96);
    TMemoryStream m = StreamOf(w.bytes());
    TSetViewAngle v;
    v.ReadStm(m);
    EXPECT_EQ(+v.nNo, 3);
    EXPECT_EQ(strnlen(v.AngleName, 80), 79u);
}

TEST(StoredTables, LayerOldAndNewForms) {
    TSetLayer l{};
    l.nNo = 12;
    std::strcpy(l.szName, "道路");
    l.nColor = 4;
    l.nLineNo = 2;
    l.bVisible = -1;
    l.bPointCloud = 1;
    l.nClassID = 77;
    const Bytes full = WriteToBytes(l);
    ASSERT_EQ(full.size(), 281u);
    // The visible flag of -1 is stored as 0xFF bytes from offset 272. The point cloud flag is the
    // single byte at 276, and the class number takes 277 to 280, which makes 281 in all.
    EXPECT_EQ(full[264], 4);
    EXPECT_EQ(full[272], 0xFF);
    EXPECT_EQ(full[276], 1);
    EXPECT_EQ(full[277], 77);
    {
        TMemoryStream m = StreamOf(full);
        TSetLayer r;
        r.ReadStm(m);
        EXPECT_EQ(std::memcmp(&r, &l, sizeof l), 0);
    }
    // An older writer's record of 276 bytes, last in its stream window.
    const Bytes old(full.begin(), full.begin() + 276);
    TMemoryStream m = StreamOf(old);
    TSetLayer r;
    r.ReadStm(m);
    EXPECT_EQ(+r.nNo, 12);
    EXPECT_EQ(+r.bVisible, -1);
    EXPECT_EQ(+r.bPointCloud, 0);
    EXPECT_EQ(+r.nClassID, 0);
    // Between 276 and 281 bytes the record is cut off.
    TruncationAndMutation(
        full,
        [](TStream& s) {
            TSetLayer x;
            x.ReadStm(s);
        },
        false);
    // 276 is left out because it is a valid length. 0, 100 and 275 are too short even for the
    // older form, while 277 and 280 stop inside the newer fields.
    for (size_t n : {size_t(0), size_t(100), size_t(275), size_t(277), size_t(280)}) {
        TMemoryStream t(full.data(), n);
        TSetLayer x;
        EXPECT_THROW(x.ReadStm(t), EReadError) << n;
    }
}

TEST(StoredTables, FixedRecordsRoundTrip) {
    TSetLine line{};
    line.nNo = 10;
    line.PtnCnt = 2;
    line.PtnLen[1] = 1.5;
    line.LineWeight = 3;
    const Bytes b = WriteToBytes(line);
    ASSERT_EQ(b.size(), 128u);
    EXPECT_EQ(b[124], 3);
    double len;
    // Copied with memcpy because offset 52 is not a multiple of 8, so the bytes can't be read in
    // place as a double. PtnLen[0] takes the eight bytes before it.
    std::memcpy(&len, b.data() + 52, 8);
    EXPECT_EQ(len, 1.5);

    TSetDStyle ds{};
    ds.nTextNo = 0x55;
    const Bytes d = WriteToBytes(ds);
    ASSERT_EQ(d.size(), 32u);
    EXPECT_EQ(d[28], 0x55);
    EXPECT_EQ(WriteToBytes(TSetText{}).size(), 48u);
    EXPECT_EQ(WriteToBytes(TSetPoint{}).size(), 44u);
    EXPECT_EQ(WriteToBytes(TSetArrow{}).size(), 32u);
    EXPECT_EQ(WriteToBytes(TSetHata{}).size(), 40u);
    EXPECT_EQ(WriteToBytes(TSetDan{}).size(), 36u);
    EXPECT_EQ(WriteToBytes(TPaperLine{}).size(), 32u);

    TDiskSetPaper paper{};
    paper.nHeight = 297;
    paper.nWidth = 420;
    EXPECT_EQ(paper.nPlotHeight(), 297);
    paper.nDirect = 1;
    // Direction 1 only swaps what the two plot functions return, 420 for the height and 297 for
    // the width. SwapWidthHeight changes the stored fields themselves.
    EXPECT_EQ(paper.nPlotHeight(), 420);
    EXPECT_EQ(paper.nPlotWidth(), 297);
    paper.SwapWidthHeight();
    EXPECT_EQ(+paper.nHeight, 420);
}

TEST(PlotCtl, DrawFiltersFollowTheShowBits) {
    PlotCtlPtr p(NewPlotCtl());
    THeader h{};
    struct {
        uint32_t kind;
        int bit;
    } cases[] = {{BREL_DIBDATA, kShowRaster},
                 {BREL_POINTZ, kShow3DPoint},
                 {BREL_POINTCLOUD, kShow3DPoint},
                 {BREL_POINTCLOUD_DIV, kShow3DPoint},
                 {BREL_LINE, -1},
                 {BREL_POINT, -1}};
    for (auto c : cases) {
        h.nType = c.kind;
        p->ShowBitFlg = 0x3F;
        EXPECT_TRUE(PassesDrawFilter(*p, h)) << c.kind;
        // A kind with a switch must vanish when just that bit goes off. A kind without one is
        // tested with every bit off and must still be drawn.
        if (c.bit >= 0)
            p->SetShowBit(c.bit, false);
        else
            p->ShowBitFlg = 0;
        EXPECT_EQ(PassesDrawFilter(*p, h), c.bit < 0) << c.kind;
    }
    // A table entry is not a figure, so it is held back even with the default bits on.
    h.nType = BREL_SET_LAYER;
    p->ShowBitFlg = 0x3F;
    EXPECT_FALSE(PassesDrawFilter(*p, h));

    // The surface switch covers the two TIN layers tested here but not LU_TIN_TRANS. The contour
    // layer still shows at this point, so the two switches work separately.
    p->SetShowBit(kShowSurface, false);
    EXPECT_FALSE(LayerShownByShowBits(*p, LU_TIN));
    EXPECT_FALSE(LayerShownByShowBits(*p, LU_TIN_OUTER));
    EXPECT_TRUE(LayerShownByShowBits(*p, LU_TIN_TRANS));
    EXPECT_TRUE(LayerShownByShowBits(*p, LU_HICN));
    p->SetShowBit(kShowContour, false);
    for (int32_t l : {LU_HICN_HTXT, LU_LWCN_HTXT, LU_HICN, LU_LWCN})
        EXPECT_FALSE(LayerShownByShowBits(*p, l)) << l;
    EXPECT_TRUE(LayerShownByShowBits(*p, LU_YOUCHI));
    EXPECT_TRUE(LayerShownByShowBits(*p, 0));
}

TEST(AreaNodeStore, NodesReusedAfterGiveAndReset) {
    TAreaNodeStore store;
    // More nodes than the first blocks hold: all distinct.
    std::vector<THeaderCtl*> first;
    for (int i = 0; i < 5000; ++i)
        first.push_back(store.Take());
    EXPECT_EQ(std::set<THeaderCtl*>(first.begin(), first.end()).size(), first.size());
    EXPECT_EQ(store.LiveCount(), 5000u);
    // A node given back is the next one taken.
    store.Give(first[17]);
    EXPECT_EQ(store.LiveCount(), 4999u);
    EXPECT_EQ(store.Take(), first[17]);
    // A chain is given back by its first and last node, so the links between them must be set
    // beforehand. Its nodes come out again in chain order.
    first[0]->lpNext = first[1];
    store.GiveChain(first[0], first[1]);
    EXPECT_EQ(store.LiveCount(), 4998u);
    EXPECT_EQ(store.Take(), first[0]);
    EXPECT_EQ(store.Take(), first[1]);
    // After a reset the same blocks serve again, in the same order.
    store.Reset();
    // Reset takes back all nodes at once but keeps the memory. Pointers to nodes from before it
    // must no longer be used, since the same addresses are handed out again.
    EXPECT_EQ(store.LiveCount(), 0u);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(store.Take(), first[size_t(i)]) << i;
    // Release gives up the blocks as well, so the addresses in first are no longer valid. The
    // store itself stays usable and gets new memory at the next Take.
    store.Release();
    EXPECT_EQ(store.LiveCount(), 0u);
    EXPECT_NE(store.Take(), nullptr);
}

// Runs of nodes side by side: distinct from every other node, what a block
// had left goes to the free chain, the count of live nodes stays exact,
// and after a reset the blocks serve again.
TEST(AreaNodeStore, RunsOfNodesSideBySide) {
    TAreaNodeStore store;
    std::set<THeaderCtl*> taken;
    // Insert reports false for an address already in the set, so a node handed out twice is caught
    // with its place in the run.
    const auto take = [&](size_t n) {
        THeaderCtl* run = store.TakeRun(n);
        for (size_t i = 0; i < n; ++i)
            EXPECT_TRUE(taken.insert(run + i).second) << "node " << i << " of a run of " << n;
        return run;
    };
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(taken.insert(store.Take()).second);
    take(100);
    take(300); // more than the first block had left
    for (int i = 0; i < 600; ++i)
        EXPECT_TRUE(taken.insert(store.Take()).second); // the left-over nodes, then new blocks
    THeaderCtl* big = take(200000);
    // The set holds 10 + 100 + 300 + 600 + 200000 = 201010 addresses. Nodes moved to the free
    // chain when a run did not fit must not be counted as live.
    EXPECT_EQ(store.LiveCount(), taken.size());
    EXPECT_EQ(store.TakeRun(0), nullptr);
    // After a reset: a run as large again fits the blocks kept.
    store.Reset();
    EXPECT_EQ(store.LiveCount(), 0u);
    // The set is emptied too, because after the reset the same addresses come round again and
    // would look like duplicates.
    taken.clear();
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(taken.insert(store.Take()).second);
    // The 50 single nodes must not use up part of the large block. The big run then fits there
    // again and starts at the same address, without a new allocation.
    THeaderCtl* again = take(200000);
    EXPECT_EQ(again, big);
    EXPECT_EQ(store.LiveCount(), taken.size());
}

TEST(AreaNodeStore, DrawingWithoutIndexGetsOneOnDemand) {
    TPlotCtl* p = NewPlotCtl();
    EXPECT_EQ(+p->AreaHed, nullptr);
    TAreaNodeStore& s = AreaNodeStore(*p);
    ASSERT_NE(+p->AreaHed, nullptr);
    // The index made on demand has no rows: it is there to hold the store, so code that walks the
    // rows finds nothing.
    EXPECT_EQ(p->AreaRowCount(), 0);
    EXPECT_EQ(&AreaNodeStore(*p), &s);
    THeaderCtl* a = s.Take();
    THeaderCtl* b = s.Take();
    a->lpNext = b;
    b->lpNext = nullptr;
    // The area needs both ends of the chain, with the last link null, so that FreeHeaderArea can
    // give back the two nodes. It clears the area's head too, so nothing points at returned nodes.
    p->mmHed.lpHedCtl = a;
    p->mmHed.lpLast = b;
    FreeHeaderArea(*p, p->mmHed);
    EXPECT_EQ(+p->mmHed.lpHedCtl, nullptr);
    EXPECT_EQ(s.LiveCount(), 0u);
    DeletePlotCtl(p);
}
