// Table caches and the table operations of the canvas.
#include "CanvasTestUtil.h"

#include <gtest/gtest.h>

#include "core/records/TeskSyu.h"
#include "engine/roaddata/AraFile.h"
#include "engine/section/OfkData.h"

#include <cstring>

using namespace kel;
using namespace kel::canvastest;

namespace {
TSetText Text(const char* name, float h, float w, float blank = 0) {
    TSetText t{};
    std::strcpy(t.szName, name);
    t.fHeight = h;
    t.fWidth = w;
    t.fBlank = blank;
    return t;
}
TSetViewAngle View() {
    return TSetViewAngle{};
}
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const EDovCanvasException& e) {
        return e.what();
    }
    return "";
}
} // namespace

TEST(CanvasCache, NumberRangesAndMessages) {
    TFontCache fonts;
    const TSetText t = Text("A", 1, 1);
    EXPECT_EQ(Message([&] { fonts.Add(256, &t, -1); }), "指定の番号は登録できません\r\n(TFontCache)");
    EXPECT_FALSE(fonts.ExistNo(256));
    EXPECT_FALSE(fonts.ExistNo(-1));
    EXPECT_EQ(Message([&] { fonts.GetHeight(3); }), "指定の番号の要素は存在しません\r\n(TFontCache)");
    fonts.Add(300, nullptr, -1); // a null record changes nothing, even out of range
    EXPECT_EQ(fonts.Count(), 0);

    TLayerCache layers;
    TLayerInfo l;
    l.Name = AnsiString(std::string("L"));
    EXPECT_THROW(layers.Add(4096, &l, -1), EDovCanvasException);
    layers.CancelLimit();
    layers.Add(4096, &l, -1);
    EXPECT_TRUE(layers.ExistNo(4096));
}

TEST(CanvasCache, ReRegisteringMovesToTheEnd) {
    TViewAngleCache views;
    const TSetViewAngle v = View();
    views.Add(1, &v, -1);
    views.Add(2, &v, -1);
    EXPECT_EQ(views.GetFirstNo(), 1);
    views.Add(1, &v, -1);
    EXPECT_EQ(views.GetFirstNo(), 2);
    EXPECT_EQ(views.Count(), 2);
}

TEST(CanvasCache, SearchesAndFreeNumbers) {
    TFontCache fonts;
    const TSetText a = Text("Gothic", 3.5f, 3.5f, 0.5f);
    fonts.Add(12, &a, -1);
    EXPECT_EQ(fonts.Search(Text("GOTHIC", 3.5f, 3.5f, 9)), 12); // spacing is not compared
    EXPECT_EQ(fonts.Search(Text("Gothic", 3.5f, 3.0f)), -1);
    EXPECT_EQ(fonts.GetNewNo(), 10);
    for (int n = 10; n <= 255; ++n)
        fonts.Add(n, &a, -1);
    EXPECT_EQ(fonts.GetNewNo(), 256);

    TLineCache lines;
    TSetLine l{};
    std::strcpy(l.szName, "one");
    l.LWMode = 1024;
    l.PtnCnt = 4;
    l.LineWeight = 35;
    l.PtnLen[0] = 6;
    l.PtnLen[1] = 1.5;
    lines.Add(20, &l, 3);
    TSetLine other = l;
    std::strcpy(other.szName, "other name");
    other.PtnLen[7] = 99; // beyond the count
    EXPECT_EQ(lines.Search(other), 20);
    other.LineWeight = 36;
    EXPECT_EQ(lines.Search(other), -1);
    EXPECT_EQ(lines.GetLineStyle(20), 1026);
    EXPECT_EQ(lines.GetSXFLineStyle(20), 3);
    EXPECT_TRUE(lines.ExistsName(AnsiString(std::string("ONE"))));

    TBlockCache blocks;
    EXPECT_EQ(blocks.NextNo(-1), 5000);
    TDiskSetBlock b{};
    blocks.Add(5000, &b, -1);
    EXPECT_EQ(blocks.NextNo(-1), 5001);
    b.nSpMode = 1;
    b.nPlotMode = 1;
    blocks.Add(3, &b, -1);
    EXPECT_EQ(blocks.GetAxisMode(3), caBlkMath);
}

TEST(CanvasTables, LayersByName) {
    for (bool mem : {false, true}) {
        SCOPED_TRACE(mem);
        TVersion2 version;
        TMemoryStream m;
        TDovCanvas c;
        TPlot p;
        if (mem)
            c.BeginWriteDataMem(p.p, "");
        else
            c.BeginWriteDataStm(false, &m, "", "");
        const int32_t road = c.addLayer("Road", 3, 1);
        EXPECT_EQ(road, 2); // after the two system layers
        EXPECT_EQ(c.addLayer("Road", 5, 2), road);
        EXPECT_EQ(c.addLayer("ROAD", 5, 2), road);
        EXPECT_EQ(c.LayerInfo().GetColorNo(road), 3);
        const int32_t hidden = c.addLayer("Neg", -5, 0);
        EXPECT_FALSE(c.LayerInfo().GetbPlot(hidden));
        c.EndWriteData();
        if (!mem)
            LoadBytes(p.p, m.Bytes());
        ASSERT_TRUE(IsTableRecord(p->lpLayer[hidden]));
        EXPECT_EQ(V(p->lpLayer[hidden]->nColor), 5);
        // Both hold the hidden layer with the absolute colour.
        EXPECT_EQ(V(p->lpLayer[hidden]->bVisible), 0);
    }
}

TEST(CanvasTables, StylesArrowsAndDimensionStyles) {
    TDovCanvas c;
    TPlot p;
    c.BeginWriteDataMem(p.p, "");
    EXPECT_EQ(c.AddArrowState(awBoth, 2.0, 30.0, apNormal, 0.0), 10);
    EXPECT_EQ(c.AddArrowState(awBoth, 2.0, 30.0, apNormal, 0.0), 10);
    EXPECT_EQ(c.AddArrowState(awBoth, 2.0, 31.0, apNormal, 0.0), 11);
    try {
        c.AddDimStyle(9, 10, 10, 1, 1, 0);
        FAIL();
    } catch (const EDovCanvasException& e) {
        EXPECT_STREQ(e.what(), "登録番号は10以降を使用して下さい");
    }
    EXPECT_FALSE(IsTableRecord(p->lpDStyle[9]));
    c.AddDimStyle(10, 10, 11, 1, 2, 0);
    EXPECT_TRUE(IsTableRecord(p->lpDStyle[10]));

    c.addLineStyle(30, "classic", 0x0102, 0, 2.9, 5, 1, 0.5, 0, 0);
    const TSetLine* l = p->lpLine[30];
    EXPECT_EQ(V(l->LWMode), 0x0100);
    EXPECT_EQ(V(l->PtnCnt), 4);
    EXPECT_EQ(V(l->LineWeight), 2);
    EXPECT_EQ(V(l->PtnLen[0]), 5);
    EXPECT_EQ(V(l->PtnLen[1]), 1);
    EXPECT_EQ(V(l->PtnLen[2]), 0.5);
    EXPECT_EQ(V(l->PtnLen[3]), 1);
    EXPECT_EQ(c.LineInfo().GetLineStyle(30), 0x0102);
    std::vector<double> twelve(12, 2.0);
    c.addSXFLineStyle(31, "twelve", 1024, 35, twelve, 5);
    EXPECT_EQ(V(p->lpLine[31]->PtnCnt), 10);
    EXPECT_EQ(c.LineInfo().GetSXFLineStyle(31), 5);
    EXPECT_THROW(c.addTextStyle(256, "x", 1, 1, 0), EDovCanvasException);
    EXPECT_THROW(c.addRoute2(1, "x", false, false, false, false, false), EDovCanvasException);
    c.EndWriteData();
}

TEST(CanvasTables, BlocksAndViews) {
    TDovCanvas c;
    TPlot p;
    c.BeginWriteDataMem(p.p, "");
    c.addBlockEx(9, "clip", 0, 0x00020001, 0, 0, 1, 1, nullptr, false, 0, false);
    TBlock* b = FindBlockByNo(p.p, 9);
    ASSERT_TRUE(b);
    EXPECT_EQ(V(b->nClpMode), 1);
    EXPECT_EQ(V(b->nStateFlg) & 0x3000000u, 0x2000000u);
    // 300 bytes of double-byte characters whose 255th byte starts one.
    std::string name;
    while (name.size() < 300)
        name += "\x83\x5C"; // a katakana
    c.addBlock(10, name.c_str(), 0);
    EXPECT_EQ(std::strlen(FindBlockByNo(p.p, 10)->szName), 254u);
    const TDiskSetPaper paper{297, 210, 10, 10, 10, 10, 1};
    c.addViewAngle(500, 0, 0, 0, &paper);
    const TSetViewAngle* v = p->lpViewAngle[1];
    EXPECT_STREQ(v->AngleName, "VIEW");
    EXPECT_EQ(V(v->dOrgX), 148.5);
    EXPECT_EQ(V(v->dOrgY), 105);
    TDiskSetPaper p0 = paper;
    p0.nDirect = 0;
    c.addViewAngle(500, 0, 0, 0, &p0);
    EXPECT_EQ(V(p->lpViewAngle[1]->dOrgX), 105);
    EXPECT_EQ(V(p->lpViewAngle[1]->dOrgY), 148.5);
    c.EndWriteData();
}

TEST(CanvasTables, StreamLayerRecordPrecedesTheCacheRefusal) {
    TVersion2 version;
    TStreamCanvas s;
    const int64_t before = s.m.Size();
    EXPECT_THROW(s.c.addLayerNo(5000, "far", 1, 0, true, true, false, 0), EDovCanvasException);
    EXPECT_GT(s.m.Size(), before);
}

TEST(CanvasTables, MoveBlocks) {
    TDovCanvas c;
    TPlot p;
    c.BeginWriteDataMem(p.p, "");
    c.addMBlock(0, "zero", 0);
    c.addMBlock(3, "three", 0);
    c.addChildMBlock(5, 3, "five", 0, false);
    EXPECT_EQ(c.BlockNoTblToStr(), "3,5");
    TBlock* b = FindBlockByNo(p.p, 5);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->bMoveBlock);
    EXPECT_EQ(V(b->ParentBlock), 3);
    EXPECT_FALSE(b->bSingleMove);
    EXPECT_EQ(V(b->nClpMode), 0);
    EXPECT_TRUE(FindBlockByNo(p.p, 0)->bMoveBlock);
    c.EndWriteData();
}

TEST(CanvasTables, RoutesLoadTheAlignmentAndOnlyWhatTheOptionsAsk) {
    const std::string base = OutDir("route") + "/R1";
    TTeskSYU* syu = TeskSYU_New();
    std::strcpy(syu->comment, "route one");
    ASSERT_TRUE(TeskSYU_WriteFile(base + ".ARA", *syu));
    TeskSYU_Free(syu);
    TDovCanvas c;
    TPlot p;
    c.BeginWriteDataMem(p.p, "");
    int calls = 0;
    c.addRoute(
        3, (base + ".ARA").c_str(), false, false, true,
        [&](TSetRoute* r, uintptr_t param) {
            ++calls;
            EXPECT_EQ(param, 42u);
            EXPECT_NE(V(r->Syu), nullptr);
        },
        42);
    EXPECT_EQ(calls, 1);
    TSetRoute* r = p->lpRoute[3];
    ASSERT_TRUE(IsTableRecord(r));
    TTeskSYU* loaded = r->Syu;
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->comment, "route one");
    EXPECT_EQ(V(r->Hei), nullptr);
    EXPECT_EQ(V(r->OFK), nullptr);
    EXPECT_EQ(V(r->JSF), nullptr);
    c.EndWriteData();
}

// Width data asked for come from the .AWR beside the alignment; a damaged
// one leaves the route without width data.
TEST(CanvasTables, RoutesReadTheirWidthDataBesideTheAlignment) {
    const std::string base = OutDir("route-width") + "/R2";
    TTeskSYU* syu = TeskSYU_New();
    ASSERT_TRUE(TeskSYU_WriteFile(base + ".ARA", *syu));
    TeskSYU_Free(syu);
    TOfkData w;
    w.SetBlockCount(2);
    w.SetNames(0, "本線");
    w.SetNames(1, "側道");
    ASSERT_TRUE(w.SaveToFile(base + ".AWR"));

    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "whole");
        if (damaged) {
            std::FILE* f = std::fopen((base + ".AWR").c_str(), "r+b");
            ASSERT_TRUE(f);
            const int32_t huge = 0x7fffffff; // a block count far beyond the bytes
            std::fwrite(&huge, sizeof huge, 1, f);
            std::fclose(f);
        }
        TDovCanvas c;
        TPlot p;
        c.BeginWriteDataMem(p.p, "");
        c.addRoute(2, (base + ".ARA").c_str(), false, true, false, nullptr, 0);
        TSetRoute* r = p->lpRoute[2];
        ASSERT_TRUE(IsTableRecord(r));
        TTeskOFK* ofk = r->OFK;
        if (damaged) {
            EXPECT_EQ(ofk, nullptr);
        } else {
            ASSERT_NE(ofk, nullptr);
            EXPECT_EQ(ofk->bnn, 2);
        }
        c.EndWriteData();
    }
}

TEST(CanvasTables, MemoryOpeningsAndSmallQueries) {
    TDovCanvas c;
    TPlot p;
    c.BeginWriteDataMem(p.p, "first");
    c.PlotLine(0, 0, 1, 1);
    c.addTextStyle(20, "Twenty", 2, 1.5f, 0);
    c.EndWriteData();
    // Appending keeps the content and the tables.
    c.BeginAppendDataMem(p.p);
    EXPECT_TRUE(c.TextInfo().ExistNo(20));
    EXPECT_STREQ(c.TitleName().c_str(), "first");
    c.PlotLine(0, 0, 2, 2);
    c.EndWriteData();
    EXPECT_EQ(FiguresOfType(p.p, BREL_LINE).size(), 2u);
    // Writing anew into the same record empties it first.
    FreePlotCtl(p.p);
    c.BeginWriteDataMem(p.p, "second");
    EXPECT_TRUE(FiguresOfType(p.p, BREL_LINE).empty());
    EXPECT_FALSE(c.TextInfo().ExistNo(20));
    EXPECT_STREQ(p->lpTitle, "second");
    c.EndWriteData();

    try {
        c.GetArrowState(10);
        FAIL();
    } catch (const EDovCanvasException& e) {
        EXPECT_STREQ(e.what(), "範囲外のインデックス(TDovCanvas.ArrowState)");
    }
    TFontCache fonts;
    TSetText t = Text("F", 1.5f, 2.0f);
    fonts.Add(11, &t, -1);
    EXPECT_EQ(fonts.DebugText(), "----TFontCache.Debug----\rNo=11, Name=F, Height=1.500000, Width=2.000000");
}
