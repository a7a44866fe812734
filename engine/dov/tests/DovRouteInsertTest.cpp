// Route table entries in the older sub-record form and through the write
// exports, inserted drawings (on demand, embedded, shared, the guard against
// drawings inserting themselves) and the work done after reading older files.
#include "engine/dov/BrelInsertFile.h"
#include "engine/dov/DovFile.h"
#include "engine/dov/DovRoute.h"
#include "engine/dov/tests/DovSampleDrawing.h"
#include "engine/dov/tests/DovTestSupport.h"

#include "core/values/TeskSyuExt.h"
#include "engine/drawing/BrelMerge.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/PointCloudMerge.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/HeiData.h"
#include "engine/section/OfkRecords.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace kel;
using namespace kel::dovtest;

namespace {

// A drawing with block 3 holding n lines.
TPlotCtl* NewLineDrawing(int n) {
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    AddBlock(*p, 3, "B3");
    for (int i = 0; i < n; ++i) {
        auto* ln = NewRecord<TLine>();
        ln->dX2 = i + 1;
        AppendFigure(*p, 3, BREL_LINE, ln);
    }
    return p;
}

TBrelInsertFile* FirstInsert(TPlotCtl* p) {
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_INSERTFILE)
                return static_cast<TBrelInsertFile*>(h->lpData);
    return nullptr;
}

std::string TempName(const char* leaf) {
    return ::testing::TempDir() + "/" + leaf;
}

} // namespace

// A route entry without records is, in the older layouts, the number, three
// absent flags, three zero words and 8 reserved bytes; it reads back empty.
TEST(DovRoute, LegacyEntryWithoutRecordsIs36Bytes) {
    for (int32_t setting : {0, 1}) {
        SCOPED_TRACE(setting);
        VersionScope vs(setting);
        TSetRoute* r = NewRouteEntry();
        r->nNo = 7;
        TMemoryStream m;
        TDiskHeader h;
        h.nType = int32_t(BREL_SET_ROUTE);
        ASSERT_TRUE(brelPlotDataWriteStm(m, &h, r, nullptr));
        EXPECT_EQ(m.Size(), 28 + 36);
        FreeRouteEntry(r);

        TPlotCtl* p = NewPlotCtl();
        InitDrawingDefaults(p);
        p->lpRoute[7] = NewRouteEntry();
        p->lpRoute[7]->nNo = 7;
        TPlotCtl* q = NewPlotCtl();
        Load(q, Save(p));
        const TSetRoute* back = q->lpRoute[7];
        ASSERT_TRUE(back);
        const TTeskSYU* syu = back->Syu;
        const TTeskHEI* hei = back->Hei;
        const TTeskOFK* ofk = back->OFK;
        EXPECT_FALSE(syu);
        EXPECT_FALSE(hei);
        EXPECT_FALSE(ofk);
        DeletePlotCtl(p);
        DeletePlotCtl(q);
    }
}

// Such an entry of an older file saves in the current form with empty
// records, and that loads and saves to the same bytes.
TEST(DovRoute, LegacyEntryWithoutRecordsSavesToAFixpoint) {
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    p->lpRoute[3] = NewRouteEntry();
    p->lpRoute[3]->nNo = 3;
    std::vector<uint8_t> old;
    {
        VersionScope vs(0);
        old = Save(p);
    }
    VersionScope vs(2);
    TPlotCtl* q = NewPlotCtl();
    Load(q, old);
    const std::vector<uint8_t> first = Save(q);
    TPlotCtl* r = NewPlotCtl();
    Load(r, first);
    EXPECT_EQ(Save(r), first);
    DeletePlotCtl(p);
    DeletePlotCtl(q);
    DeletePlotCtl(r);
}

// The write exports put the sub-records on a caller's file; the readers of
// the older route body read them back, and refuse damaged ones.
TEST(DovRoute, WriteExportsAndEmbeddedReaders) {
    TSetRoute* r = NewSampleRoute(1);
    std::FILE* f = std::tmpfile();
    ASSERT_TRUE(f);
    const TTeskSYU* syu = r->Syu;
    const TTeskHEI* hei = r->Hei;
    const TTeskOFK* ofk = r->OFK;
    EXPECT_TRUE(brelWriteSyu(f, syu));
    EXPECT_TRUE(brelWriteHei(f, hei));
    EXPECT_TRUE(brelWriteOfk(f, ofk));
    EXPECT_TRUE(brelWriteSyu(f, nullptr));
    EXPECT_FALSE(brelWriteSyu(nullptr, syu));
    std::rewind(f);
    TDwaStream_FILE s(f);
    TTeskSYU* syu2 = ReadEmbeddedSyu(s);
    TTeskHEI* hei2 = ReadEmbeddedHei(s);
    TTeskOFK* ofk2 = ReadEmbeddedOfk(s);
    EXPECT_EQ(ReadEmbeddedSyu(s), nullptr);
    ASSERT_TRUE(syu2 && hei2 && ofk2);
    EXPECT_STREQ(syu2->comment, "R1");
    ASSERT_EQ(syu2->nn, 2);
    EXPECT_EQ(syu2->data[1].curve, kSyuEndKind);
    EXPECT_STREQ(syu2->break_[0].name, "B1");
    void* ext = syu2->__ExtendedData__;
    EXPECT_EQ(ext, nullptr);
    ASSERT_EQ(hei2->hnn, 1);
    EXPECT_DOUBLE_EQ(hei2->Block[0].DATA[0].lsta2, 100);
    ASSERT_EQ(ofk2->bnn, 1);
    EXPECT_DOUBLE_EQ(ofk2->BLOCK[0].AREA[0].FK.MstBlk->DATA[0].dd[0], 3.25);
    TeskSYU_Free(syu2);
    TeskHEI_Free(hei2);
    TeskOFK_Free(ofk2);
    std::fclose(f);
    FreeRouteEntry(r);

    const char* cases[] = {"presence flag 2", "more main points than bytes", "negative break count"};
    // A present alignment: flag, the fixed part, then the counts.
    auto alignment = [](int32_t nn, int32_t bnn) {
        std::vector<uint8_t> b(4 + 636 + 4 + 4, 0);
        b[0] = 1;
        std::memcpy(b.data() + 640, &nn, 4);
        std::memcpy(b.data() + 644, &bnn, 4);
        return b;
    };
    std::vector<std::vector<uint8_t>> inputs = {{2, 0, 0, 0}, alignment(1000000, 0), alignment(0, -1)};
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(cases[i]);
        TMemoryStream m(inputs[i]);
        EXPECT_THROW(ReadEmbeddedSyu(m), EReadError);
    }
    TMemoryStream ok(alignment(0, 0));
    TTeskSYU* empty = ReadEmbeddedSyu(ok);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->nn, 0);
    TeskSYU_Free(empty);
}

// Merging a drawing that carries a route into one that already uses route
// number 0: the route takes the first free number, 1, as a copy of its own
// (alignment rows, breaks and extension data, offset lines, widths), the
// route figure refers to it, and the copy outlives the source.
TEST(DovRoute, MergingDrawingsCopiesTheirRoutes) {
    TPlotCtl* src = NewPlotCtl();
    InitDrawingDefaults(src);
    src->lpRoute[0] = NewSampleRoute(0);
    TTeskSYU_GetStartStaInfo(*src->lpRoute[0]->Syu).FNewSta = 12.5;
    AddBlock(*src, 3, "B3");
    auto* fig = NewRecord<TBrelRoute>();
    fig->nKNo = 0;
    AppendFigure(*src, 3, BREL_ROUTE, fig);
    TPlotCtl* dst = NewPlotCtl();
    InitDrawingDefaults(dst);
    dst->lpRoute[0] = NewSampleRoute(0);

    ASSERT_TRUE(brelMergeDov(dst, src, false, false));
    const TSetRoute* from = src->lpRoute[0];
    const TSetRoute* copy = dst->lpRoute[1];
    ASSERT_TRUE(copy);
    EXPECT_EQ(+copy->nNo, 1);
    EXPECT_EQ(+from->nNo, 0);
    const TTeskSYU* a = from->Syu;
    const TTeskSYU* c = copy->Syu;
    ASSERT_TRUE(c);
    EXPECT_NE(c, a);
    EXPECT_NE(+c->data, +a->data);
    EXPECT_NE(+c->break_, +a->break_);
    ASSERT_EQ(+c->nn, 2);
    ASSERT_EQ(+c->bnn, 1);
    EXPECT_EQ(std::memcmp(c->data, a->data, 2 * sizeof(TTeskSYU_DATA)), 0);
    EXPECT_STREQ(c->break_[0].name, "B1");
    EXPECT_EQ(+c->break_[0].bsta2, 60.0);
    EXPECT_STREQ(c->comment, "R1");
    EXPECT_EQ(+c->esta, 100.0);
    ASSERT_TRUE(TTeskSYU_ExtendedDataOf(*c));
    EXPECT_NE(TTeskSYU_ExtendedDataOf(*c), TTeskSYU_ExtendedDataOf(*a));
    EXPECT_EQ(TTeskSYU_ExtendedDataOf(*c)->StartStaInfo().FNewSta, 12.5);
    const TTeskHEI* hei = copy->Hei;
    ASSERT_TRUE(hei);
    EXPECT_NE(hei, +from->Hei);
    ASSERT_EQ(+hei->hnn, 1);
    EXPECT_STREQ(hei->Block[0].Comment, "L1");
    EXPECT_EQ(+hei->Block[0].DATA[0].d2, 3.0);
    EXPECT_TRUE(+copy->OFK);
    EXPECT_NE(+copy->OFK, +from->OFK);
    // The destination's own route stays.
    EXPECT_TRUE(+dst->lpRoute[0]);
    EXPECT_STREQ(dst->lpRoute[0]->Syu->comment, "R1");

    const TBlock* b = FindBlockByName(dst, "B3");
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->lpTop);
    ASSERT_EQ(+b->lpTop->nType, BREL_ROUTE);
    EXPECT_EQ(+static_cast<const TBrelRoute*>(b->lpTop->lpData)->nKNo, 1);

    DeletePlotCtl(src);
    EXPECT_EQ(+copy->Syu->data[1].sta, 100.0);
    EXPECT_EQ(+copy->Hei->Block[0].DATA[0].lsta2, 100.0);
    DeletePlotCtl(dst);
}

TEST(DovRoute, BlockLookups) {
    TSetRoute* r = NewSampleRoute(2);
    EXPECT_TRUE(GetRouteHeiBlock(r, 0));
    EXPECT_FALSE(GetRouteHeiBlock(r, -1));
    EXPECT_FALSE(GetRouteHeiBlock(r, 1));
    EXPECT_TRUE(GetRouteOfkBlock(r, 0));
    EXPECT_FALSE(GetRouteOfkBlock(r, 1));
    EXPECT_FALSE(GetRouteOfkBlock(nullptr, 0));
    FreeRouteEntry(r);
}

// ---------------------------------------------------------------------------
// Inserted drawings.

TEST(DovInsertFile, HoldingModes) {
    VersionScope vs(2);
    // Another file type holds nothing and loads nothing.
    TBrelInsertFile other;
    other.SetFileType(3);
    other.SetFileName(u"whatever.dov");
    EXPECT_EQ(other.lpPlot(), nullptr);

    // A caller's drawing is shared and survives the object.
    TPlotCtl* mine = NewLineDrawing(2);
    {
        TBrelInsertFile shared;
        shared.SetlpPlot(mine);
        EXPECT_TRUE(shared.SharedDov());
        EXPECT_EQ(shared.lpPlot(), mine);
        // The copy of an embedding object holds a drawing of its own.
        TBrelInsertFile copy;
        shared.AssignTo(copy);
        ASSERT_TRUE(copy.HeldPlot());
        EXPECT_NE(copy.HeldPlot(), mine);
        EXPECT_FALSE(copy.SharedDov());
        EXPECT_EQ(CountFigures(copy.HeldPlot(), 3), 2);
    }
    EXPECT_EQ(CountFigures(mine, 3), 2);

    // A named file is read when first asked for, not when the object is read.
    const std::string path = TempName("dov_insert_target.dov");
    ASSERT_TRUE(brelMemToFile(path.c_str(), mine));
    TBrelInsertFile named;
    named.SetFileName(Utf8ToUtf16(path));
    named.SetlpPlot(mine); // a file name wins: nothing is embedded
    TMemoryStream m;
    named.SaveToStream(m);
    m.SetPosition(0);
    TBrelInsertFile back;
    back.LoadFromStream(m);
    EXPECT_EQ(back.HeldPlot(), nullptr);
    TPlotCtl* loaded = back.lpPlot();
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(back.SharedDov());
    EXPECT_EQ(CountFigures(loaded, 3), 2);
    EXPECT_EQ(back.lpPlot(), loaded);
    // A missing file leaves an empty drawing held.
    TBrelInsertFile missing;
    missing.SetFileName(u"/nonexistent/dir/x.dov");
    ASSERT_TRUE(missing.lpPlot());
    EXPECT_EQ(CountFigures(missing.lpPlot(), 3), 0);
    DeletePlotCtl(mine);
}

// A stored object of a later version with more bytes inside every block.
TEST(DovInsertFile, LongerBlocksOfLaterVersionsAreRead) {
    TMemoryStream m;
    auto block = [&](const std::vector<uint8_t>& content, size_t extra) {
        const uint32_t n = uint32_t(content.size() + extra);
        m.WriteBuffer(&n, 4);
        if (!content.empty())
            m.WriteBuffer(content.data(), int64_t(content.size()));
        for (size_t i = 0; i < extra; ++i)
            m.WriteBuffer("\x5A", 1);
    };
    TBrelUCS ucs;
    ucs.SetInsPnt(TPointX(10, 20, 30));
    TMemoryStream u;
    ucs.SaveToStream(u);
    block(u.Bytes(), 5);
    const int32_t type = 0;
    m.WriteBuffer(&type, 4);
    WriteUString(m, std::u16string(u"a.dov"));
    TMemoryStream o;
    TPointX(1.5, 2.5, 3.5).WriteStm(o);
    block(o.Bytes(), 3);
    block({0, 0, 0, 0}, 7); // an empty nested block and more
    const int32_t sentinel = 0x12345678;
    m.WriteBuffer(&sentinel, 4);
    m.SetPosition(0);
    TBrelInsertFile f;
    f.LoadFromStream(m);
    EXPECT_EQ(f.FileName(), u"a.dov");
    EXPECT_DOUBLE_EQ(f.FileOrg().dZ, 3.5);
    EXPECT_DOUBLE_EQ(f.UCS().InsPnt().dY, 20);
    EXPECT_EQ(f.HeldPlot(), nullptr);
    int32_t after = 0;
    m.ReadBuffer(&after, 4);
    EXPECT_EQ(after, sentinel);
}

// A drawing that inserts itself, directly or through another file: the
// file already on the chain of reads gives an empty drawing.
TEST(DovInsertFile, SelfInsertionEndsInAnEmptyDrawing) {
    VersionScope vs(2); // 1.30 files cannot hold inserted drawings
    const std::string a = TempName("dov_self_a.dov"), b = TempName("dov_self_b.dov");
    auto write = [](const std::string& path, const std::string& inserts) {
        TPlotCtl* p = NewLineDrawing(1);
        auto* ins = new TBrelInsertFile();
        ins->SetFileName(Utf8ToUtf16(inserts));
        AppendFigure(*p, 3, BREL_INSERTFILE, ins);
        ASSERT_TRUE(brelMemToFile(path.c_str(), p));
        DeletePlotCtl(p);
    };
    // Directly.
    write(a, a);
    TPlotCtl* p = NewPlotCtl();
    ASSERT_TRUE(brelFileToMem_NoUpdate(a.c_str(), p));
    TPlotCtl* self = FirstInsert(p)->lpPlot();
    ASSERT_TRUE(self);
    EXPECT_EQ(CountFigures(self, 3), 0);
    // Through b.
    write(a, b);
    write(b, a);
    ASSERT_TRUE(brelFileToMem_NoUpdate(a.c_str(), p));
    TPlotCtl* pb = FirstInsert(p)->lpPlot();
    ASSERT_TRUE(pb);
    EXPECT_EQ(CountFigures(pb, 3), 2); // b's line and its insert
    TPlotCtl* again = FirstInsert(pb)->lpPlot();
    ASSERT_TRUE(again);
    EXPECT_EQ(CountFigures(again, 3), 0);
    DeletePlotCtl(p);
}

// Embedded drawings nest; a nesting deeper than the limit is refused as
// corrupt and the whole load fails, leaving the drawing empty.
TEST(DovInsertFile, EmbeddedNestingIsLimited) {
    VersionScope vs(2);
    // Each level shares the level below, so that nothing is read back
    // while the chain is built.
    auto nested = [](int depth) {
        std::vector<TPlotCtl*> levels{NewLineDrawing(1)};
        for (int i = 0; i < depth; ++i) {
            TPlotCtl* outer = NewLineDrawing(1);
            auto* ins = new TBrelInsertFile();
            ins->SetlpPlot(levels.back());
            AppendFigure(*outer, 3, BREL_INSERTFILE, ins);
            levels.push_back(outer);
        }
        const std::vector<uint8_t> bytes = Save(levels.back());
        for (TPlotCtl* l : levels)
            DeletePlotCtl(l);
        return bytes;
    };
    TPlotCtl* p = NewPlotCtl();
    Load(p, nested(4));
    TPlotCtl* level = p;
    for (int i = 0; i < 4; ++i) {
        TBrelInsertFile* ins = FirstInsert(level);
        ASSERT_TRUE(ins);
        level = ins->HeldPlot();
        ASSERT_TRUE(level);
    }
    EXPECT_EQ(FirstInsert(level), nullptr);
    EXPECT_THROW(Load(p, nested(kMaxInsertNesting + 1)), EKelError);
    EXPECT_TRUE(p->lpTopBlock == nullptr);
    DeletePlotCtl(p);
}

// ---------------------------------------------------------------------------
// After reading.

// Files before 3.01 kept 3D points one by one: they are gathered into one
// point cloud per layer; a 3.01 file keeps them as they are.
TEST(DovAfterRead, LoosePointsOfOlderFilesBecomeOneCloud) {
    for (int32_t setting : {1, 2}) {
        SCOPED_TRACE(setting);
        VersionScope vs(setting);
        TPlotCtl* p = NewPlotCtl();
        InitDrawingDefaults(p);
        AddBlock(*p, 3, "B3");
        for (int i = 0; i < 3; ++i) {
            auto* pt = NewRecord<TPointX>();
            *pt = TPointX(i, 2 * i, 3 * i);
            AppendFigure(*p, 3, BREL_POINTZ, pt, 1);
        }
        TPlotCtl* q = NewPlotCtl();
        Load(q, Save(p));
        const THeader* first = FindBlockByNo(q, 3)->lpTop;
        ASSERT_TRUE(first);
        if (setting == 1) {
            EXPECT_EQ(CountFigures(q, 3), 1);
            ASSERT_EQ(first->nType, BREL_POINTCLOUD);
            auto* pc = static_cast<const TBrelPointCloud*>(first->lpData);
            ASSERT_EQ(pc->nN, 3);
            EXPECT_DOUBLE_EQ(pc->lpPoint[2].Pnt.dZ, 6);
            EXPECT_EQ(first->nLayer, 1);
        } else {
            EXPECT_EQ(CountFigures(q, 3), 3);
            EXPECT_EQ(first->nType, BREL_POINTZ);
        }
        DeletePlotCtl(p);
        DeletePlotCtl(q);
    }
}

// Loose points read among other figures, of two layers and in two blocks,
// a point last: the clouds gathered as the file is read are those the merge
// after the read makes (each at its layer's first point, the other figures
// in their order), numbered in chain order, each block's current figure its
// last.
TEST(DovAfterRead, LoosePointsGatheredWhileReadAsMergedAfter) {
    VersionScope vs(1);
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    AddBlock(*p, 3, "B3");
    AddBlock(*p, 4, "B4");
    for (int32_t n : {1, 2, 5}) {
        if (p->lpLayer[n])
            continue;
        auto* ly = NewRecord<TSetLayer>();
        ly->nNo = n;
        std::snprintf(ly->szName, sizeof ly->szName, "L%d", n);
        ly->bVisible = -1;
        p->lpLayer[n] = ly;
    }
    for (int i = 0; i < 12; ++i)
        for (int32_t block : {3, 4}) {
            const uint16_t layer = uint16_t(1 + (i + block) % 2);
            if (i % 3 == 2) {
                auto* ln = NewRecord<TLine>();
                ln->dX2 = i;
                AppendFigure(*p, block, BREL_LINE, ln, layer);
            } else {
                auto* pt = NewRecord<TPointX>();
                *pt = TPointX(i, block, 0.5 * i);
                AppendFigure(*p, block, BREL_POINTZ, pt, layer)->nColor = int16_t(i);
            }
        }
    auto* last = NewRecord<TPointX>();
    *last = TPointX(99, 98, 97);
    AppendFigure(*p, 4, BREL_POINTZ, last, 5);
    const std::vector<uint8_t> bytes = Save(p);
    MergePointsToClouds(p);
    TPlotCtl* q = NewPlotCtl();
    Load(q, bytes);
    for (int32_t block : {3, 4}) {
        SCOPED_TRACE(block);
        const TBlock* bp = FindBlockByNo(p, block);
        const TBlock* bq = FindBlockByNo(q, block);
        ASSERT_TRUE(bp && bq);
        EXPECT_EQ(bq->lpCurrent, bq->lpLast);
        const THeader* hp = bp->lpTop;
        const THeader* hq = bq->lpTop;
        for (; hp && hq; hp = hp->lpNext, hq = hq->lpNext) {
            ASSERT_EQ(uint32_t(hq->nType), uint32_t(hp->nType));
            EXPECT_EQ(int(hq->nLayer), int(hp->nLayer));
            EXPECT_EQ(int(hq->nColor), int(hp->nColor));
            if (hp->nType == BREL_POINTCLOUD) {
                const auto* cp = static_cast<const TBrelPointCloud*>(hp->lpData);
                const auto* cq = static_cast<const TBrelPointCloud*>(hq->lpData);
                ASSERT_EQ(cq->nN, cp->nN);
                for (int32_t k = 0; k < cp->nN; ++k) {
                    EXPECT_EQ(cq->lpPoint[k].Pnt.dX, cp->lpPoint[k].Pnt.dX);
                    EXPECT_EQ(cq->lpPoint[k].Pnt.dZ, cp->lpPoint[k].Pnt.dZ);
                    EXPECT_EQ(int(cq->lpPoint[k].nColor), int(cp->lpPoint[k].nColor));
                }
            }
            if (hq->lpNext)
                EXPECT_EQ(uint32_t(hq->lpNext->HeaderID), uint32_t(hq->HeaderID) + 1);
        }
        EXPECT_EQ(hp, nullptr);
        EXPECT_EQ(hq, nullptr);
        if (block == 4)
            EXPECT_EQ(int(bq->lpLast->nLayer), 5);
    }
    DeletePlotCtl(p);
    DeletePlotCtl(q);
}

TEST(DovAfterRead, BlockNamesAreMadeUnique) {
    TPlotCtl* p = NewLineDrawing(1);
    AddBlock(*p, 4, "B3");
    TPlotCtl* q = NewPlotCtl();
    Load(q, Save(p));
    const TBlock* b3 = FindBlockByNo(q, 3);
    const TBlock* b4 = FindBlockByNo(q, 4);
    ASSERT_TRUE(b3 && b4);
    EXPECT_STRNE(b3->szName, b4->szName);
    DeletePlotCtl(p);
    DeletePlotCtl(q);
}

// Alignment elements are divided into their drawn points when read: a
// straight into its two ends, an arc of length 1 at a quarter of its length;
// an unknown kind keeps no points, and a range too long for the drawing's
// pitch is divided into the most pieces one element gives (10 000).
TEST(DovAfterRead, AlignmentElementsAreDividedOnReading) {
    VersionScope vs(2);
    struct Case {
        const char* what;
        int32_t kind;
        double para, r, sta2;
        int32_t points;
    } cases[] = {
        {"straight", 1, 10, 0, 10, 2},
        {"arc of length 1", 2, 1, 10, 1, 5},
        {"unknown kind", 0, 10, 0, 10, 0},
        {"range too long", 2, 1e12, 10, 1e12, 10001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPlotCtl* p = NewLineDrawing(0);
        auto* e = NewRecord<TOrvLine2R>();
        e->nCurve = c.kind;
        e->dPara = c.para;
        e->dR1 = e->dR2 = c.r;
        e->dSta2 = c.sta2;
        AppendFigure(*p, 3, BREL_ORVLINE2R, e);
        TPlotCtl* q = NewPlotCtl();
        Load(q, Save(p));
        const THeader* h = FindBlockByNo(q, 3)->lpTop;
        ASSERT_TRUE(h);
        const auto* back = static_cast<const TOrvLine2R*>(h->lpData);
        EXPECT_EQ(back->PlotPoly.nN, c.points);
        if (c.kind == 1) {
            const TPointX* pts = back->PlotPoly.lpPoint;
            EXPECT_NEAR(pts[1].dX * pts[1].dX + pts[1].dY * pts[1].dY, 100, 1e-6);
        }
        DeletePlotCtl(p);
        DeletePlotCtl(q);
    }
}

namespace {
struct TExpandCall {
    TBlock* Block;
    int32_t Index;
    double X;
    bool SolidHatch;
};
std::vector<TExpandCall> gExpandCalls;
void RecordExpand(TPlotCtl*, TSFigShapesList& list, int32_t index, TBlock* block, const TSfigloc_Struct& loc,
                  bool solidHatch) {
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.Shared());
    gExpandCalls.push_back({block, index, loc.x, solidHatch});
}
} // namespace

// Composite figures on a sheet block are expanded after loading; the solid
// hatch expansion goes into the caller's block in hatch mode.
TEST(DovAfterRead, SheetPlacementsAreExpanded) {
    VersionScope vs(2);
    SetExpandSFigPlacement(RecordExpand);
    gExpandCalls.clear();
    TPlotCtl* p = NewLineDrawing(0);
    TBlock* sheet = AddBlock(*p, 5, "S");
    sheet->nStateFlg = 6u << 28;
    sheet->SFigParam.x = 12.5;
    AppendFigure(*p, 5, BREL_SFIGSHAPES, new TSFigShapes(AnsiString("sfig"), kSFigFlagSheet));
    TPlotCtl* q = NewPlotCtl();
    Load(q, Save(p));
    ASSERT_EQ(gExpandCalls.size(), 1u);
    EXPECT_EQ(gExpandCalls[0].Block, FindBlockByNo(q, 5));
    EXPECT_EQ(gExpandCalls[0].Index, 0);
    EXPECT_DOUBLE_EQ(gExpandCalls[0].X, 12.5);
    EXPECT_FALSE(gExpandCalls[0].SolidHatch);
    TBlock mine{};
    brelExpandSolidHatch(q, &mine);
    ASSERT_EQ(gExpandCalls.size(), 2u);
    EXPECT_EQ(gExpandCalls[1].Block, &mine);
    EXPECT_TRUE(gExpandCalls[1].SolidHatch);
    EXPECT_EQ(mine.nBlock, 5);
    EXPECT_TRUE(mine.lpTop == nullptr && mine.lpNext == nullptr);
    SetExpandSFigPlacement(nullptr);
    DeletePlotCtl(p);
    DeletePlotCtl(q);
}

// A record lost before an embedded drawing still fails the save: the save
// of the embedded drawing does not forget the containing save's failure.
TEST(DovInsertFile, LostRecordBeforeAnEmbeddedDrawingFailsTheSave) {
    VersionScope vs(2);
    TPlotCtl* empty = NewLineDrawing(0);
    const int64_t figuresStart = int64_t(Save(empty).size());
    DeletePlotCtl(empty);
    TPlotCtl* p = NewLineDrawing(1);
    TPlotCtl* inner = NewLineDrawing(1);
    auto* ins = new TBrelInsertFile();
    ins->SetlpPlot(inner);
    AppendFigure(*p, 3, BREL_INSERTFILE, ins);
    TRefusingStream s(figuresStart, true); // the line record is lost
    EXPECT_FALSE(brelSaveToStream(s, p, nullptr));
    DeletePlotCtl(p);
    DeletePlotCtl(inner);
}

// Name fields of the route records read end in a zero byte in every version.
TEST(DovRoute, NameFieldsEndInAZeroByte) {
    for (int32_t setting : {1, 2}) {
        SCOPED_TRACE(setting);
        VersionScope vs(setting);
        TPlotCtl* p = NewLineDrawing(0);
        TSetRoute* r = NewSampleRoute(4);
        TTeskSYU* syu = r->Syu;
        std::memset(syu->comment, 'A', sizeof syu->comment);
        std::memset(syu->break_[0].name, 'B', sizeof syu->break_[0].name);
        TTeskHEI* hei = r->Hei;
        std::memset(hei->Block[0].Comment, 'C', sizeof hei->Block[0].Comment);
        p->lpRoute[4] = r;
        TPlotCtl* q = NewPlotCtl();
        Load(q, Save(p));
        const TSetRoute* back = q->lpRoute[4];
        ASSERT_TRUE(back);
        const TTeskSYU* s2 = back->Syu;
        const TTeskHEI* h2 = back->Hei;
        ASSERT_TRUE(s2 && h2);
        EXPECT_EQ(strnlen(s2->comment, sizeof s2->comment), sizeof s2->comment - 1);
        EXPECT_EQ(strnlen(s2->break_[0].name, 20), 19u);
        EXPECT_EQ(strnlen(h2->Block[0].Comment, 40), 39u);
        DeletePlotCtl(p);
        DeletePlotCtl(q);
    }
}

// A route entry whose number is in use replaces the old one with its
// records; a number outside 0..1023 is dropped and the next record is read.
TEST(DovRoute, RepeatedNumberReplacesAndOutOfRangeIsDropped) {
    for (int32_t setting : {1, 2}) {
        SCOPED_TRACE(setting);
        VersionScope vs(setting);
        TMemoryStream m;
        ASSERT_TRUE(brelWriteStmDovHeader(m, "t", nullptr));
        TDiskHeader h;
        h.nType = int32_t(BREL_SET_ROUTE);
        const char* comments[] = {"first", "second", "dropped"};
        const int32_t numbers[] = {5, 5, 1024};
        for (int i = 0; i < 3; ++i) {
            TSetRoute* r = NewSampleRoute(numbers[i]);
            TTeskSYU* syu = r->Syu;
            std::strcpy(syu->comment, comments[i]);
            ASSERT_TRUE(brelPlotDataWriteStm(m, &h, r, nullptr));
            FreeRouteEntry(r);
        }
        TPointX pt(1, 2, 3);
        TDiskHeader f;
        f.nType = int32_t(BREL_POINT);
        ASSERT_TRUE(brelPlotDataWriteStm(m, &f, &pt, nullptr));
        brelEndWriteStm(m);
        TPlotCtl* q = NewPlotCtl();
        Load(q, m.Bytes());
        const TSetRoute* r5 = q->lpRoute[5];
        ASSERT_TRUE(r5);
        const TTeskSYU* syu = r5->Syu;
        ASSERT_TRUE(syu);
        EXPECT_STREQ(syu->comment, "second");
        int routes = 0;
        for (int i = 0; i < kRouteCount; ++i) {
            const TSetRoute* r = q->lpRoute[i]; // the table sits at a 4-byte offset
            routes += r != nullptr;
        }
        EXPECT_EQ(routes, 1);
        EXPECT_EQ(CountFigures(q, 0), 1);
        DeletePlotCtl(q);
    }
}

// A raster figure merges into another drawing as a copy of its own held
// body (the merge used to be refused whole for a drawing with a raster).
TEST(DovRoute, MergingDrawingsCopiesTheirRasters) {
    TPlotCtl* src = NewPlotCtl();
    InitDrawingDefaults(src);
    AddBlock(*src, 5, "B5");
    auto* dib = static_cast<TDibData*>(BrelAllocMem(sizeof(TDibData)));
    dib->nSizeX = 7;
    dib->Dibz = NewHeldBody("raster-bytes", 12);
    AppendFigure(*src, 5, BREL_DIBDATA, dib);
    const void* originalBody = dib->Dibz;
    TPlotCtl* dst = NewPlotCtl();
    InitDrawingDefaults(dst);
    AddBlock(*dst, 9, "B9");
    ASSERT_TRUE(brelMergeDov_BlockNo(dst, src, 9, false));
    const THeader* copy = nullptr;
    for (TBlock* b = dst->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_DIBDATA)
                copy = h;
    ASSERT_NE(copy, nullptr);
    const auto* d = static_cast<const TDibData*>(copy->lpData);
    EXPECT_NE(d, dib);
    EXPECT_EQ(int32_t(d->nSizeX), 7);
    const THeldBody* held = FigureHeldBody(*copy);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(static_cast<const void*>(held), originalBody);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(held->Data()), held->Size), "raster-bytes");
    DeletePlotCtl(src);
    DeletePlotCtl(dst);
}
