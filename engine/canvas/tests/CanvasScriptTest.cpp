// One script of canvas calls against a stream and against memory, and the
// life cycle of the canvas.
#include "CanvasTestUtil.h"

#include "engine/render/AreaIndex.h"
#include "engine/render/PlotSwitches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>

using namespace kel;
using namespace kel::canvastest;

namespace {

constexpr double kPi = std::numbers::pi;

// Tables and figures of most kinds, with every current attribute changed on the way.
void Script(TDovCanvas& c) {
    const int32_t road = c.addLayer("Road", 3, 1);
    const int32_t hidden = c.addLayer("Hidden", -5, 2);
    c.addLayer("Fixed", 6, 1, true, false);
    c.addLayerNo(40, "Cloud", 2, 0, false, false, true, 3);
    c.addLayerNo(41, "Class", 3, 1, true, true, false, 7);
    c.addTextStyle(12, "Text12", 2.5f, 2.0f, 0.5f);
    const double dash[] = {3, 1};
    c.addSXFLineStyle(20, "L20", 1024, 35, 2, dash, 1);
    const int32_t arrow = c.AddArrowState(awBoth, 2.0, 30.0, apNormal, 0.0);
    c.AddDimStyle(10, arrow, arrow, 1, 2, 12);
    c.addHataInfo(3, 1, 2, 3, 10, 20, 30);
    c.addDanInfo(4, 2, 1, 0.5, 1, 2);
    TDiskSetPaper paper{};
    paper.nHeight = 297;
    paper.nWidth = 420;
    paper.nDirect = 1;
    c.StrBase = 12;
    c.Color2 = 5;
    c.addViewAngle(2, 500, "V2", 10, 20, 30, 40, 0.25, &paper);
    c.addBlock(7, "B7", 0);
    c.BlockNo = 7;
    c.SetLayerNo(road);
    c.Color = 4;
    c.LineNo = 20;
    c.GroupNo = 9;
    c.Surface = 2;
    c.PlotLine(0, 0, 10, 5);
    c.PlotLineZ(0, 0, 1, 10, 5, 2);
    c.PlotArc(5, 5, 2, 0, kPi, 0);
    c.PlotEllipse(1, 2, 3, 1, 0, 2 * kPi, 0.5, 0);
    c.PlotRect(0, 0, 4, 3);
    c.LineLayerNo = hidden;
    c.TextLayerNo = road;
    c.TextNo = 12;
    c.TextColor = 6;
    c.PlotText(1, 1, 0.5, 2.5, "ABC");
    c.PlotTextMM(1, 2, 0, 1, 2, 3, 1, u"道路");
    const TPointX pts[] = {{0, 0, 0}, {5, 0, 1}, {5, 5, 2}};
    c.PlotPolyLine(3, pts);
    c.PlotPolygon(3, pts);
    c.PlotPolyLineZ(3, pts);
    c.PlotArrowLine(arrow, arrow, 0, 0, 3, 3);
    c.PlotLineTo(1, 1, 0.3);
    c.PlotLineOffset(0, 0, 1, 1, 3, 0.5, 0.25);
    TMakePolyline hs;
    for (const auto& p : pts)
        hs.AddPoint(p);
    c.PlotHatchSolid(hs);
    c.PlotPointZ(3, 4, 5, 0);
    c.PlotLineDimension(0, 0, 10, 0, 2, 2.5, "10.00");
    const uint8_t flags[] = {1, 0, 1};
    c.PlotAxisLine(1, 2, 3, 4, 5, 1, 2, 3, 4, flags);
    c.PlotPaperLine(true, false);
    TSENKEId sen{};
    sen.mode = 1;
    sen.x1 = 1;
    sen.y1 = 2;
    sen.len = 50;
    c.PlotOrvLine(&sen);
    TPointXColor cloud[2] = {};
    cloud[0].Pnt = TPointX(1, 1, 1);
    cloud[1].Pnt = TPointX(2, 2, 2);
    c.PlotPointCloudZ(cloud, 2);
    const uint8_t raster[] = {1, 2, 3, 4, 5, 6, 7};
    std::unique_ptr<THeldBody, void (*)(THeldBody*)> held(NewHeldBody(raster, sizeof raster),
                                                          [](THeldBody* b) { BrelFreeMem(b); });
    c.PlotDib(held.get());
}

} // namespace

TEST(CanvasScript, StreamAndMemoryGiveTheSameDrawing) {
    TVersion2 version;
    TStreamCanvas s;
    Script(s.c);
    const auto bytes = s.End();
    TPlot loaded;
    LoadBytes(loaded.p, bytes);

    TDovCanvas mc;
    TPlot mem;
    mc.BeginWriteDataMem(mem.p, "test");
    Script(mc);
    mc.EndWriteData();

    // Figures: the stored forms agree one by one.
    const auto a = Figures(loaded.p), b = Figures(mem.p);
    auto kinds = [](const std::vector<THeader*>& v) {
        std::string r;
        for (auto* h : v)
            r += std::string(KindName(h->nType)) + " ";
        return r;
    };
    ASSERT_EQ(a.size(), b.size()) << kinds(a) << "\n" << kinds(b);
    ASSERT_EQ(a.size(), 20u);
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(KindName(a[i]->nType));
        EXPECT_EQ(a[i]->nType, b[i]->nType);
        // The reader marks a figure without a height state as 2D (bit 0).
        TDiskHeader d;
        d.nAllowZ = V(b[i]->nAllowZ);
        d.AdsjutAllowZ();
        EXPECT_EQ(V(a[i]->nAllowZ), d.nAllowZ);
        auto fa = StoredForm(a[i], 7), fb = StoredForm(b[i], 7);
        ASSERT_GE(fa.size(), 28u);
        ASSERT_GE(fb.size(), 28u);
        std::fill(fa.begin() + 24, fa.begin() + 28, 0);
        std::fill(fb.begin() + 24, fb.begin() + 28, 0);
        size_t at = 0;
        while (at < std::min(fa.size(), fb.size()) && fa[at] == fb[at])
            ++at;
        EXPECT_EQ(fa.size(), fb.size());
        EXPECT_EQ(at, fa.size()) << "first difference at byte " << at;
        EXPECT_EQ(a[i]->lpParent->nBlock, b[i]->lpParent->nBlock);
    }
    // Both give the same world rectangles at the view's scale.
    brelUpdateDRect(loaded.p, 500);
    brelUpdateDRect(mem.p, 500);
    for (size_t i = 0; i < a.size(); ++i) {
        TDRect ra, rb;
        std::memcpy(&ra, &a[i]->dRect, sizeof ra);
        std::memcpy(&rb, &b[i]->dRect, sizeof rb);
        if (a[i]->nType == BREL_ORVLINE2R) {
            // The reader divides an element with the figure sampler, the
            // memory canvas with the road data's division: equal to 1e-6.
            for (int k = 0; k < 2; ++k) {
                EXPECT_NEAR(ra[k].dX, rb[k].dX, 1e-6);
                EXPECT_NEAR(ra[k].dY, rb[k].dY, 1e-6);
            }
            continue;
        }
        EXPECT_EQ(0, std::memcmp(&ra, &rb, sizeof ra)) << KindName(a[i]->nType);
    }
    // Tables: the layers hidden, fixed in scale, of point clouds or of a
    // class as in the file.
    for (int i = 0; i < kLayerCount; ++i) {
        // The reader adds the system layers to every drawing it loads.
        if (IsSystemLayer(i) && !IsTableRecord(mem->lpLayer[i]))
            continue;
        ASSERT_EQ(IsTableRecord(loaded->lpLayer[i]), IsTableRecord(mem->lpLayer[i])) << i;
        if (!IsTableRecord(loaded->lpLayer[i]))
            continue;
        const TSetLayer x = *loaded->lpLayer[i], y = *mem->lpLayer[i];
        EXPECT_EQ(0, std::memcmp(&x, &y, sizeof x)) << x.szName;
    }
    // The reader puts its own defaults into line styles 0..4 and text styles
    // 0 and 1 of every drawing it loads; the rest must agree.
    for (int i = 0; i < kStyleCount; ++i) {
        ASSERT_EQ(IsTableRecord(loaded->lpLine[i]), IsTableRecord(mem->lpLine[i]));
        if (i >= 5 && IsTableRecord(loaded->lpLine[i])) {
            const TSetLine x = *loaded->lpLine[i], y = *mem->lpLine[i];
            const auto* xb = reinterpret_cast<const uint8_t*>(&x);
            const auto* yb = reinterpret_cast<const uint8_t*>(&y);
            size_t at = 0;
            while (at < sizeof(TSetLine) && xb[at] == yb[at])
                ++at;
            EXPECT_EQ(at, sizeof(TSetLine)) << i << " at " << at << ": " << int(xb[at]) << "/" << int(yb[at]);
        }
        ASSERT_EQ(IsTableRecord(loaded->lpText[i]), IsTableRecord(mem->lpText[i]));
        if (i >= 2 && IsTableRecord(loaded->lpText[i])) {
            EXPECT_EQ(0, std::memcmp(loaded->lpText[i], mem->lpText[i], sizeof(TSetText))) << i;
        }
        ASSERT_EQ(IsTableRecord(loaded->lpArrow[i]), IsTableRecord(mem->lpArrow[i]));
        ASSERT_EQ(IsTableRecord(loaded->lpDStyle[i]), IsTableRecord(mem->lpDStyle[i]));
        ASSERT_EQ(IsTableRecord(loaded->lpHataInfo[i]), IsTableRecord(mem->lpHataInfo[i]));
        ASSERT_EQ(IsTableRecord(loaded->lpDanInfo[i]), IsTableRecord(mem->lpDanInfo[i]));
    }
    ASSERT_TRUE(IsTableRecord(loaded->lpViewAngle[2]) && IsTableRecord(mem->lpViewAngle[2]));
    EXPECT_EQ(0, std::memcmp(loaded->lpViewAngle[2], mem->lpViewAngle[2], sizeof(TSetViewAngle)));
    EXPECT_EQ(0, std::memcmp(&loaded->PaperLine, &mem->PaperLine, sizeof(TPaperLine)));
    EXPECT_EQ(mem->PaperLine.InPaperLine.nFlg, 1);
    EXPECT_EQ(mem->PaperLine.OutPaperLine.nFlg, 0);
    // Ending a memory drawing numbers the figures and gives them rectangles.
    EXPECT_EQ(b.back()->HeaderID, b.size() - 1);
    TSetViewAngle *v0 = mem->lpViewAngle[0], *v2 = mem->lpViewAngle[2];
    EXPECT_EQ(v0, v2);
}

TEST(CanvasScript, NewStreamStartsWithTheDefaultTables) {
    TVersion2 version;
    for (bool sxf : {false, true}) {
        SCOPED_TRACE(sxf);
        brelSetSxfFlg(sxf);
        TStreamCanvas s;
        const auto bytes = s.End();
        brelSetSxfFlg(false);

        // The expected records, written directly by the record writer.
        TMemoryStream e;
        ASSERT_TRUE(brelWriteStmDovHeader(e, "test", nullptr));
        auto write = [&](uint32_t type, const void* rec) {
            TDiskHeader h;
            h.nType = int32_t(type);
            ASSERT_TRUE(brelPlotDataWriteStm(e, &h, rec, nullptr));
        };
        auto layer = [&](int32_t no, const char* name) {
            TSetLayer l{};
            l.nNo = no;
            std::strcpy(l.szName, name);
            l.nColor = 7;
            l.bVisible = -1;
            write(BREL_SET_LAYER, &l);
        };
        layer(0, "SYSLAYER");
        layer(1, "SYSLAYER_RST");
        auto block = [&](int32_t no, const char* name, int32_t mode) {
            TDiskSetBlock d{};
            d.nBlock = no;
            std::strcpy(d.szName, name);
            d.nPlotMode = mode;
            d.SFigParam.ratio_x = d.SFigParam.ratio_y = 1;
            write(BREL_SET_BLOCK, &d);
        };
        block(0, "SYSTEM", 0);
        block(1, "SYSTEM_MM", 1);
        struct LS {
            const char* name;
            std::vector<double> ptn;
        };
        const std::vector<LS> plain = {{"SOLID", {}},
                                       {"DASH", {12.7, 6.35}},
                                       {"DASHDOT", {12.7, 6.35, 1.0, 6.35}},
                                       {"DASHDOTDOT", {12.7, 6.35, 1.0, 6.35, 1.0, 6.35}},
                                       {"DOT", {1.0, 1.25}}};
        const std::vector<LS> sxfStyles = {{"SOLID", {}},
                                           {"DASH", {6.0, 1.5}},
                                           {"DASHDOT", {12.0, 1.5, 3.5, 1.5}},
                                           {"DASHDOTDOT", {12.0, 1.5, 3.5, 1.5, 3.5, 1.5}},
                                           {"DOT", {0.25, 1.5}}};
        const auto& styles = sxf ? sxfStyles : plain;
        for (int i = 0; i < 5; ++i) {
            TSetLine l{};
            l.nNo = i;
            std::strcpy(l.szName, styles[size_t(i)].name);
            l.PtnCnt = int32_t(styles[size_t(i)].ptn.size());
            for (size_t k = 0; k < styles[size_t(i)].ptn.size(); ++k)
                l.PtnLen[k] = styles[size_t(i)].ptn[k];
            l.LineWeight = 1;
            write(BREL_SET_LINE, &l);
        }
        auto text = [&](int32_t no, const char* utf8) {
            TSetText t{};
            t.nNo = no;
            std::strcpy(t.szName, ToAnsi(utf8).c_str());
            t.fHeight = t.fWidth = 3.5f;
            write(BREL_SET_TEXT, &t);
        };
        text(0, "ＭＳ ゴシック");
        text(1, "ＭＳ 明朝");
        const auto& exp = e.Bytes();
        ASSERT_EQ(bytes.size(), exp.size());
        size_t diff = 0;
        while (diff < bytes.size() && bytes[diff] == exp[diff])
            ++diff;
        EXPECT_EQ(diff, bytes.size());
    }
}

TEST(CanvasScript, EndingMemoryDrawingsAddsADefaultViewOnlyWhenNoneExists) {
    {
        TDovCanvas c;
        TPlot p;
        c.BeginWriteDataMem(p.p, "");
        c.EndWriteData();
        TSetViewAngle* v = p->lpViewAngle[1];
        ASSERT_TRUE(IsTableRecord(v));
        TSetViewAngle* v0 = p->lpViewAngle[0];
        EXPECT_EQ(v0, v);
        EXPECT_EQ(V(v->nScale), 0);
        EXPECT_EQ(v->AngleName[0], 0);
        EXPECT_EQ(V(v->PaperSize.nHeight), 297);
        EXPECT_EQ(V(v->PaperSize.nWidth), 210);
        EXPECT_EQ(V(v->PaperSize.nLeft), 10);
        EXPECT_EQ(V(v->PaperSize.nDirect), 1);
        EXPECT_EQ(V(v->dOrgX), 138.0);
        EXPECT_EQ(V(v->dOrgY), 95.0);
    }
    {
        TDovCanvas c;
        TPlot p;
        c.BeginWriteDataMem(p.p, "");
        const TDiskSetPaper paper{};
        c.addViewAngle(7, 100, "seven", 0, 0, 0, 0, 0, &paper);
        c.addViewAngle(3, 100, "three", 0, 0, 0, 0, 0, &paper);
        c.EndWriteData();
        TSetViewAngle *v0 = p->lpViewAngle[0], *v3 = p->lpViewAngle[3], *v1 = p->lpViewAngle[1];
        EXPECT_EQ(v0, v3);
        EXPECT_FALSE(IsTableRecord(v1));
    }
    {
        // A stream drawing ended without a view holds none.
        TStreamCanvas s;
        s.c.PlotLine(0, 0, 1, 1);
        TPlot p;
        LoadBytes(p.p, s.End());
        for (int i = 1; i < kViewCount; ++i)
            EXPECT_FALSE(IsTableRecord(p->lpViewAngle[i]));
    }
}

TEST(CanvasScript, OpeningErrorsAndFigureOnMissingBlock) {
    TDovCanvas c;
    TMemoryStream m;
    c.BeginWriteDataStm(false, &m, "", "");
    TMemoryStream other;
    try {
        c.BeginWriteDataStm(false, &other, "", "");
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "Dovファイルを出力中です");
    }
    EXPECT_EQ(other.Size(), 0);
    EXPECT_TRUE(c.Writting());
    c.EndWriteData();
    EXPECT_THROW(c.BeginWriteDataStm(false, nullptr, "", ""), EKelError);
    EXPECT_FALSE(c.Writting());
    try {
        c._BeginWriteData("/nonexistent-folder/x.dov", "t");
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "フォルダが見つかりません\r\n\r\n\"/NONEXISTENT-FOLDER\"");
    }
    EXPECT_THROW(c._BeginWriteData(static_cast<const char*>(nullptr), "t"), EKelError);

    TPlot p;
    c.BeginWriteDataMem(p.p, "");
    c.BlockNo = 99;
    try {
        c.PlotLine(0, 0, 1, 1);
        FAIL();
    } catch (const EDovCanvasException& e) {
        EXPECT_STREQ(e.what(), "存在しないブロック番号\?\?(PlotLine)");
    }
    EXPECT_TRUE(Figures(p.p).empty());
    EXPECT_THROW(c.PlotLimPoint(0, 0), EDovCanvasException);
    EXPECT_THROW(c.addPointStyle(1, "p", 1, 1), EDovCanvasException);
    EXPECT_THROW(c.PlotRoute(0, 0, 0, 0, 1, 0, {}, {}, 0, false, 1, 1, 1, 0), EDovCanvasException);
    c.EndWriteData();
}

TEST(CanvasScript, NewFileReplacesTheOldOneOnlyWhenEnded) {
    const std::string f = OutDir("replace") + "/a.dov";
    {
        TDovCanvas c;
        c._BeginWriteData(f.c_str(), "first");
        c.PlotLine(0, 0, 1, 1);
        c.EndWriteData();
    }
    const auto before = FileBytes(f);
    TDovCanvas c;
    c._BeginWriteData(f.c_str(), "second");
    c.PlotLine(0, 0, 2, 2);
    c.PlotLine(0, 0, 3, 3);
    // While the drawing is open the old file is still whole.
    EXPECT_EQ(FileBytes(f), before);
    c.EndWriteData();
    TPlot p;
    ASSERT_TRUE(brelFileToMem_NoUpdate(f.c_str(), p.p));
    EXPECT_EQ(FiguresOfType(p.p, BREL_LINE).size(), 2u);
    // Destroying an open canvas ends its drawing.
    {
        TDovCanvas d;
        d._BeginWriteData(f.c_str(), "third");
        d.PlotLine(0, 0, 2, 2);
    }
    TPlot q;
    ASSERT_TRUE(brelFileToMem_NoUpdate(f.c_str(), q.p));
    EXPECT_EQ(FiguresOfType(q.p, BREL_LINE).size(), 1u);
}

TEST(CanvasScript, AppendingAddsNoDefaultTablesAndKeepsNumbers) {
    const std::string f = OutDir("append") + "/a.dov";
    {
        TDovCanvas c;
        c._BeginWriteData(f.c_str(), "t");
        c.addLayer("Road", 3, 0);
        c.PlotLine(0, 0, 1, 1);
        c.EndWriteData();
    }
    TDovCanvas c;
    c.BeginAppendData(AnsiString(f));
    EXPECT_EQ(c.FindLayer("ROAD"), 2);
    EXPECT_EQ(c.addLayer("New", 1, 0), 3);
    c.PlotLine(0, 0, 2, 2);
    c.EndWriteData();
    TPlot p;
    ASSERT_TRUE(brelFileToMem_NoUpdate(f.c_str(), p.p));
    EXPECT_EQ(FiguresOfType(p.p, BREL_LINE).size(), 2u);
    ASSERT_TRUE(IsTableRecord(p->lpLayer[3]));
    EXPECT_STREQ(p->lpLayer[3]->szName, "New");
    try {
        c.BeginAppendData(AnsiString(std::string(f + ".missing")));
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("は無効なファイル名"), std::string::npos);
    }
}

// Canvas-made files are read by the drawing reader; every truncation fails
// cleanly and seeded mutations load or fail without harm.
TEST(CanvasScript, CanvasFilesSurviveTruncationAndMutation) {
    TVersion2 version;
    TStreamCanvas s;
    Script(s.c);
    const auto bytes = s.End();
    for (size_t n = 0; n < bytes.size(); n += (n < 400 ? 1 : 7)) {
        TPlot q;
        TMemoryStream m(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)));
        try {
            brelLoadFromStream(q.p, nullptr, m);
        } catch (const EKelError&) {
            EXPECT_TRUE(q->lpTopBlock == nullptr);
        }
    }
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        auto mut = bytes;
        for (int k = 0; k < 4; ++k)
            mut[128 + rng() % (mut.size() - 128)] = uint8_t(rng());
        TPlot q;
        TMemoryStream m(mut);
        try {
            brelLoadFromStream(q.p, nullptr, m);
        } catch (const EKelError&) {
            EXPECT_TRUE(q->lpTopBlock == nullptr);
        }
    }
}
