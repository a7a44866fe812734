// The output tables of one drawing and the removal of unused entries.
#include "export/common/OutputTables.h"

#include "engine/dov/ParaDimRecord.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/sxf/SFigShapes.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

// Table slots of the packed drawing record, taken by value.
const void* Ptr(const void* slot) {
    return slot;
}

// Layers 5 (line style 12), 6 (line style 11), 4093 and a blank-named 7;
// line styles 10, 11, 12; text styles 2 and 3; a line on layer 5 with the
// layer's line style and a text of style 2 on layer 5, a raster on layer 7.
struct TDrawing {
    TPlotCtl* p = NewPlotCtl();
    TDrawing() {
        brelAddBlock_mem(p, 0, "b", 0);
        brelAddLayer_mem(p, 5, "L5", 3, 12);
        brelAddLayer_mem(p, 6, "L6", 4, 11);
        brelAddLayer_mem(p, 7, "  ", 4, 0);
        brelAddLayer_mem(p, 4093, "TIN", 4, 0);
        for (int n : {10, 11, 12})
            brelAddLineStyle_mem(p, n, ("S" + std::to_string(n)).c_str(), 1, 0.1f, float(n), 1, 0);
        brelAddTextStyle_mem(p, 2, "a", 3, 3, 0);
        brelAddTextStyle_mem(p, 3, "b", 3, 3, 0);
        Add(BREL_LINE, 5, 256, 1);
        Add(BREL_TEXT, 5, 2, 2);
        Add(BREL_DIBDATA, 7, 10, 9);
    }
    ~TDrawing() { DeletePlotCtl(p); }
    void Add(uint32_t type, uint16_t layer, int16_t attr, int32_t color) {
        THeader* h = brelAddHeader_mem(p, 0);
        h->nType = type;
        h->nLayer = layer;
        h->nAttr = attr;
        h->nColor = color;
    }
};

TEST(OutputTablesTest, CollectsWhatFiguresUse) {
    TDrawing d;
    TTablesRec t;
    t.MakeTableInfo(d.p);
    // Layer 5 from the figures; the raster's blank-named layer is not kept.
    ASSERT_EQ(t.LayerTable().size(), 1u);
    EXPECT_EQ(t.LayerTable()[0].first, "L5");
    ASSERT_EQ(t.FontTable().size(), 1u);
    EXPECT_EQ(t.FontTable()[0].first, "a");
    // The line's style 256 is its layer's 12; every layer's style counts.
    EXPECT_GE(t.SXFLStyleTbl.IndexOf_OrgIdx(d.p, 12), 0);
    EXPECT_GE(t.SXFLStyleTbl.IndexOf_OrgIdx(d.p, 11), 0);
    EXPECT_LT(t.SXFLStyleTbl.IndexOf_OrgIdx(d.p, 10), 0);
    // A raster: colour 5, "continuous" and weight 13 whatever it holds.
    EXPECT_TRUE(t.SXFColorTbl.GetItems(t.SXFColorTbl.IndexOf(5))->bReferred);
    EXPECT_TRUE(t.SXFLStyleTbl.GetItems(t.SXFLStyleTbl.IndexOf_Name("continuous"))->bReferred);
    EXPECT_TRUE(t.SXFLWTbl.GetItems(t.SXFLWTbl.IndexOf(13))->bReferred);
}

// A parallel dimension's text styles (leader, upper, lower) and line style
// come from its record, not its header (whose attribute is the flag-table
// entry); a section mark of kind 1 adds its second line and text style,
// with which its titles and widths are written.
TEST(OutputTablesTest, FlagAndSectionFiguresAddTheirRecordsStyles) {
    TDrawing d;
    brelAddTextStyle_mem(d.p, 4, "c", 3, 3, 0);
    brelAddTextStyle_mem(d.p, 5, "e", 3, 3, 0);
    TBrelParaDim pd;
    TParaDimFixed f{};
    f.nTextNo3 = 3;
    f.nTextNo = 4;
    f.nTextNo2 = 3;
    f.nLineNo = 10;
    f.nColor = 21;
    f.nTextColor = 22;
    SetParaDimFixed(pd, f);
    TBrelDanmen dn{};
    dn.nOne = 1;
    dn.nTextAttr = 2;
    dn.nTextAttr2 = 5;
    dn.nLineAttr2 = 11;
    dn.nTextColor2 = 23;
    THeader* h1 = brelAddHeader_mem(d.p, 0);
    h1->nType = BREL_PARADIM;
    h1->nLayer = 5;
    h1->nAttr = 1;
    h1->lpData = &pd;
    THeader* h2 = brelAddHeader_mem(d.p, 0);
    h2->nType = BREL_DANMEN;
    h2->nLayer = 5;
    h2->lpData = &dn;
    TTablesRec t;
    t.MakeTableInfo(d.p);
    h1->lpData = nullptr;
    h2->lpData = nullptr;
    std::vector<std::string> fonts;
    for (const auto& e : t.FontTable())
        fonts.push_back(e.first);
    EXPECT_EQ(fonts, (std::vector<std::string>{"a", "b", "c", "e"}));
    EXPECT_GE(t.SXFLStyleTbl.IndexOf_OrgIdx(d.p, 10), 0);
    for (int32_t c : {21, 22, 23})
        EXPECT_TRUE(t.SXFColorTbl.GetItems(t.SXFColorTbl.IndexOf(c))->bReferred) << c;
}

bool ColourUsed(TTablesRec& t, int32_t c) {
    const int32_t i = t.SXFColorTbl.IndexOf(c);
    return i >= 0 && t.SXFColorTbl.GetItems(i)->bReferred;
}

// A route dimension's labels are written in the text style and colour of
// its record; the composite curves kept in an SXF block are drawn in their
// own colours (sheets and composite figures are not).
TEST(OutputTablesTest, RouteDimensionLabelsAndCompositeCurves) {
    TDrawing d;
    brelAddTextStyle_mem(d.p, 5, "e", 3, 3, 0);
    TRouteDim rd;
    rd.nAttr2[0] = 5;
    rd.nAttr2[1] = 24;
    THeader* h1 = brelAddHeader_mem(d.p, 0);
    h1->nType = BREL_ROUTEDIM;
    h1->nLayer = 5;
    h1->nAttr = 11;
    h1->nColor = 20;
    h1->lpData = &rd;
    brelAddBlock_mem(d.p, 1, "sxf", 0);
    TBlock* sxf = d.p->lpTopBlock;
    while (sxf && sxf->lpNext)
        sxf = sxf->lpNext;
    ASSERT_NE(sxf, nullptr);
    sxf->nStateFlg |= 5u << 28;
    TSFigShapes curve("C1", kSFigFlagCurve), sheet("S1", kSFigFlagSheet);
    curve.Setcolor(25);
    sheet.Setcolor(26);
    std::vector<THeader*> shapes;
    for (TSFigShapes* f : {&curve, &sheet}) {
        THeader* h = brelAddHeader_mem(d.p, 1);
        h->nType = BREL_SFIGSHAPES;
        h->lpData = f;
        shapes.push_back(h);
    }
    TTablesRec t;
    t.MakeTableInfo(d.p);
    h1->lpData = nullptr;
    for (THeader* h : shapes)
        h->lpData = nullptr;
    std::vector<std::string> fonts;
    for (const auto& e : t.FontTable())
        fonts.push_back(e.first);
    EXPECT_EQ(fonts, (std::vector<std::string>{"a", "e"}));
    EXPECT_GE(t.SXFLStyleTbl.IndexOf_OrgIdx(d.p, 11), 0);
    for (int32_t c : {20, 24, 25})
        EXPECT_TRUE(ColourUsed(t, c)) << c;
    EXPECT_FALSE(ColourUsed(t, 26));
}

TEST(OutputTablesTest, SxfNumbersByName) {
    TTablesRec t;
    t.SetLayerNo("Road-A", 4);
    t.SetFontNo("@MS", 2);
    EXPECT_EQ(t.SearchLayerTbl("ROAD-a"), 4);
    EXPECT_EQ(t.SearchLayerTbl("missing"), 1);
    EXPECT_EQ(t.SearchFontTbl("@ms"), 2);
    EXPECT_EQ(t.SearchFontTbl("MS"), 1);
    t.SXFLWTbl.AddDefaultLineWeight();
    t.SXFLWTbl.GetItems(t.SXFLWTbl.IndexOf(35))->SXFLineWeightNo = 7;
    EXPECT_EQ(t.SearchLW(35), 7);
    EXPECT_EQ(t.SearchLW(36), 1);
    TSXFLineStyle none;
    none.PtnCnt = 3;
    EXPECT_EQ(t.SearchLStyle_Ptn(none), 1);
    EXPECT_EQ(t.SearchColorTbl(42), 1);
    t.AddRenameList("A", "A(2)");
    EXPECT_EQ(t.NewSFigName("a"), "A(2)");
    THeader h{};
    t.AddDibSFigName(&h, "RASTER1");
    EXPECT_EQ(t.GetDibSFigName(&h), "RASTER1");
    EXPECT_EQ(t.GetDibSFigName(nullptr), "");
}

TEST(OutputTablesTest, LineWeightOfAStyle) {
    TSetLine s{};
    EXPECT_EQ(GetLineWeightOf(nullptr), 13);
    s.LWMode = 0x100;
    s.LineWeight = 5;
    EXPECT_EQ(GetLineWeightOf(&s), 50);
    s.LWMode = 0x400;
    s.LineWeight = 0;
    EXPECT_EQ(GetLineWeightOf(&s), 1);
    s.LWMode = 0x600;
    EXPECT_EQ(GetLineWeightOf(&s), 13);
}

TEST(OutputTablesTest, ClearUnusedTable) {
    {
        TDrawing d;
        EXPECT_EQ(dovClearUnusedTable(d.p, 0), 0);
        EXPECT_NE(brelGetLayer(d.p, 6), nullptr);
        EXPECT_EQ(dovClearUnusedTable(d.p, 7), 7);
        EXPECT_EQ(brelGetLayer(d.p, 6), nullptr);
        EXPECT_NE(brelGetLayer(d.p, 5), nullptr);
        EXPECT_NE(brelGetLayer(d.p, 4093), nullptr); // system layer kept
        EXPECT_EQ(Ptr(d.p->lpLine[10]), nullptr);
        EXPECT_NE(Ptr(d.p->lpLine[12]), nullptr);
        EXPECT_EQ(Ptr(d.p->lpText[3]), nullptr);
        EXPECT_NE(Ptr(d.p->lpText[2]), nullptr);
        // Nothing left to remove.
        EXPECT_EQ(dovClearUnusedTable(d.p, 7) & 4, 0);
    }
    {
        TDrawing d;
        EXPECT_NE(dovClearUnusedTable(d.p, 15) & 2, 0);
        EXPECT_EQ(brelGetLayer(d.p, 4093), nullptr);
    }
    EXPECT_EQ(dovClearUnusedTable(nullptr, 15), 0);
}

} // namespace
} // namespace kel
