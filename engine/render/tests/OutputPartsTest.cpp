// Type names, paper names, viewport rectangles, line-dimension shapes, block
// extents on paper, metafile header rewrites and switches.
#include "engine/drawing/BrelSettings.h"
#include "engine/render/BlockLayout.h"
#include "engine/render/DrawPlot.h"
#include "engine/render/LineDimShape.h"
#include "engine/render/OutputMisc.h"
#include "engine/render/PlotSwitches.h"
#include "engine/render/WmfOutput.h"
#include "engine/render/tests/RenderFixture.h"
#include "engine/sxf/SxfLibrary.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"

#include <cmath>

namespace kel::rtest {
namespace {

TEST(TypeNames, CodesAndRouteSuffix) {
    EXPECT_EQ(std::string(GetTypeCodeName(int32_t(BREL_ROUTE)).view()), "BREL_ROUTE");
    EXPECT_EQ(std::string(GetTypeCodeName(0x00770000).view()), "Unknown");
    EXPECT_EQ(std::string(HeaderTypeName(nullptr, false).view()), "(null pointer)");
    TBrelRoute r{};
    r.nKind = 11;
    THeader h{};
    h.nType = BREL_ROUTE;
    h.lpData = &r;
    EXPECT_EQ(FromAnsi(GetHeaderTypeName(&h)), "BREL_ROUTE(中間点)");
    r.nKind = 5;
    EXPECT_EQ(FromAnsi(GetHeaderTypeName(&h)), "BREL_ROUTE");
}

TEST(PaperNames, SeriesAndSteps) {
    const struct {
        const char* name;
        double w, h;
    } cases[] = {{"A0", 841, 1189}, {"a2", 420, 594}, {"A4", 210, 297}, {"A3", 297, 420},
                 {"A1", 594, 841},  {"B4", 257, 364}, {"B5", 182, 257}, {"C4", 0, 0}};
    for (const auto& c : cases) {
        TDiskSetPaper p{};
        p.nTop = p.nLeft = 5;
        p.nDirect = 1;
        SetPaperName(p, c.name);
        EXPECT_EQ(p.nWidth, c.w) << c.name;
        EXPECT_EQ(p.nHeight, c.h) << c.name;
        EXPECT_EQ(p.nTop, 0);
        EXPECT_EQ(p.nDirect, 0);
    }
    TDiskSetPaper p{};
    SetPaperName(p, std::u16string(u"B5"));
    EXPECT_EQ(p.nWidth, 182);
}

TEST(ViewportRect, FromOffsetsAndExtentMode) {
    TMgrCtrl c{};
    c.lvpOffset[0] = 10;
    c.lvpOffset[1] = 20;
    c.lvpPixel[0] = 300;
    c.lvpPixel[1] = 200;
    c.lvvPixel[1] = 600;
    const gdi::TGdiRect r = brelGetMgrVpRect(&c);
    EXPECT_EQ(r, (gdi::TGdiRect{10, 380, 310, 580}));
    c.nModeFlag = 1;
    EXPECT_EQ(brelGetMgrVpRect(&c), (gdi::TGdiRect{0, 0, 0, 0}));
}

TEST(PrinterSettings, EngineObjectTakesAndGivesTheSelection) {
    TPrinterObject host;
    host.Printers = {u"Office", u"Plotter"};
    host.Device = u"Plotter";
    host.DevMode.dmPaperSize = DMPAPER_A3;
    EnginePrinter().Printers = host.Printers;
    brelSetPrinterSetting(&host);
    EXPECT_EQ(EnginePrinter().Device, u"Plotter");
    brelSetPrinterPaper(DMPAPER_A4);
    TPrinterObject back;
    back.Printers = host.Printers;
    brelGetPrinterSetting(&back);
    EXPECT_EQ(back.Device, u"Plotter");
    EXPECT_EQ(back.DevMode.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(back.DevMode.dmFields & DM_PAPERSIZE, DM_PAPERSIZE);
    brelSetPrinterSetting(&EnginePrinter()); // the engine's own object: nothing
    EXPECT_EQ(EnginePrinter().Device, u"Plotter");
    EnginePrinter() = TPrinterObject();
}

// Line dimension of (0, 0)-(10, 0) at 1:1000, distance 5 mm.
struct TDimCase {
    TSetDStyle style{};
    TBrelArrowState arrow{};
    TBrelLineDim dim{};
    TBrelPtrList lines{}, texts{};
    TDimCase() {
        style.nArrowNo1 = 1;
        style.nArrowNo2 = 2;
        style.dBlank = 1;
        style.dExtLen = 2;
        arrow.FdWidth = 3;
        dim.Line.dX2 = 10;
        dim.dDimDist = 5;
        dim.dHeight = 2;
    }
    ~TDimCase() {
        brelClearLineList(&lines);
        brelClearTextList(&texts);
        BrelFreeMem(dim.lpStr);
    }
    bool Run(TBlock* block = nullptr) {
        return brelGetShape_LineDimension(1000, 0, block, &style, &arrow, &arrow, &dim, u"", &lines, &texts);
    }
    const TPolyline2_Line& Line(int i) const { return *static_cast<const TPolyline2_Line*>(lines.Items[i]); }
    const TPolyline2_Text& Text(int i) const { return *static_cast<const TPolyline2_Text*>(texts.Items[i]); }
};

void G(double x, double y, double a, double along, double across, double& rx, double& ry) {
    nubXY2Gbld(2, x, y, a, along, across, &rx, &ry);
}

TEST(LineDimension, PartsAtTheirComputedPoints) {
    TDimCase c;
    ASSERT_TRUE(c.Run());
    ASSERT_EQ(c.lines.Count, 3);
    EXPECT_EQ(c.texts.Count, 0);
    double x, y;
    // Extension line 0 from G(P1, 0, 0, blank) to G(P1, 0, 0, 5 + ext).
    G(0, 0, 0, 0, 1, x, y);
    EXPECT_NEAR(c.Line(0).StX, x, 1e-12);
    EXPECT_NEAR(c.Line(0).StY, y, 1e-12);
    G(0, 0, 0, 0, 7, x, y);
    EXPECT_NEAR(c.Line(0).EdY, y, 1e-12);
    G(10, 0, 0, 0, 7, x, y);
    EXPECT_NEAR(c.Line(1).EdX, x, 1e-12);
    // Dimension line at 5 with both arrows, inside.
    const TPolyline2_Line& d = c.Line(2);
    G(0, 0, 0, 0, 5, x, y);
    EXPECT_NEAR(d.StX, x, 1e-12);
    EXPECT_NEAR(d.StY, y, 1e-12);
    EXPECT_EQ(d.Index, 2);
    EXPECT_EQ(d.stArrowNo, 1);
    EXPECT_EQ(d.edArrowNo, 2);
    EXPECT_EQ(d.Reserved[0], 0);
}

TEST(LineDimension, TextsSplitAndPartialLines) {
    {
        TDimCase c;
        c.dim.lpStr = BrelStrAlloc(AnsiString(std::string_view("12\\X34")));
        ASSERT_TRUE(c.Run());
        ASSERT_EQ(c.texts.Count, 2);
        EXPECT_STREQ(c.Text(0).Text, "12");
        EXPECT_STREQ(c.Text(1).Text, "34");
        EXPECT_GT(c.Text(0).MvY, c.Text(1).MvY);
    }
    {
        TDimCase c;
        c.dim.lpStr = BrelStrAlloc(AnsiString(std::string_view("ab\\Pcd")));
        ASSERT_TRUE(c.Run());
        ASSERT_EQ(c.texts.Count, 2);
        const double pitch = 2.0 * 5 / 3;
        EXPECT_NEAR(c.Text(0).MvY - c.Text(1).MvY, pitch, 1e-12);
    }
    {
        // Bit 4 hides the part at the first point: only text to D2, end arrow.
        TDimCase c;
        c.dim.nStyle = 4;
        ASSERT_TRUE(c.Run());
        ASSERT_EQ(c.lines.Count, 3);
        EXPECT_EQ(c.Line(2).stArrowNo, -1);
        EXPECT_EQ(c.Line(2).edArrowNo, 2);
        EXPECT_NEAR(c.Line(2).EdX, 10, 1e-12);
    }
    {
        // Bit 16 with a line shorter than text and arrows: arrows outside.
        TDimCase c;
        c.dim.nStyle = 16;
        c.dim.Line.dX2 = 1;
        c.dim.nStyles[0] = 1;
        c.dim.lpStr = BrelStrAlloc(AnsiString(std::string_view("100.00")));
        ASSERT_TRUE(c.Run());
        EXPECT_EQ(c.Line(2).Reserved[0], 1);
        EXPECT_EQ(c.Line(2).Reserved[1], 1);
        ASSERT_EQ(c.texts.Count, 1);
        EXPECT_NEAR(c.Text(0).dx, 0.5, 1e-9); // code 1 became 2: the middle
    }
    {
        TDimCase c;
        c.dim.nDirMode = 3;
        EXPECT_FALSE(c.Run());
        EXPECT_EQ(c.lines.Count, 0);
        EXPECT_EQ(c.texts.Count, 0);
    }
}

class BlockPaper : public RenderFixture {};

TEST_F(BlockPaper, ClipRectangleOnPaperAndLeftTop) {
    TBlock* b = Block(2);
    b->nClpMode = 2;
    b->dClpRect[0] = TPointD(50, 80);
    b->dClpRect[1] = TPointD(10, 20);
    double x, y, w, h;
    ASSERT_TRUE(GetBlockPaperExtent(p_, b, 0, 0, x, y, w, h));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 60);
    double left = 0, top = 0;
    EXPECT_TRUE(brelDovLeftTop(nullptr, p_, &left, &top));
    EXPECT_EQ(left, 10);
    EXPECT_EQ(top, 20);
    b->nClpMode = 0;
    EXPECT_FALSE(brelDovLeftTop(nullptr, p_, &left, &top));
    EXPECT_EQ(left, std::numeric_limits<double>::max());
}

TEST_F(BlockPaper, PlacedBlockPointsOnPaper) {
    TBlock* b = Block(2);
    b->nSpMode = 1;
    b->SpInfo.SpScale = 500;
    b->SpInfo.dSpX = 100;
    b->SpInfo.dSpY = 50;
    b->SpInfo.dSpX0 = 1000;
    b->SpInfo.dSpY0 = 2000;
    // 5 units north and 10 east at 1:500: 20 mm right and 10 mm up.
    double px, py;
    BlockPointToPaper(b, 0, 0, 1005, 2010, px, py);
    EXPECT_NEAR(px, 120, 1e-9);
    EXPECT_NEAR(py, 40, 1e-9);
}

TEST(EmfHeader, ResolutionAndMargin) {
    gdi::TEmfHeaderFields h;
    h.szlDevice = {9600, 4800};
    h.rclBounds = {960, 0, 1920, 960};
    SetEmfResolution(h, 96);
    EXPECT_EQ(h.szlMillimeters.cx, 2540);
    EXPECT_EQ(h.szlMillimeters.cy, 1270);
    EXPECT_EQ(h.rclFrame, (gdi::TGdiRect{25400, 0, 50800, 25400}));
    EXPECT_EQ(h.szlMicrometers.cx, 2540000);
    AddEmfMargin(h, 100, 50);
    EXPECT_EQ(h.rclBounds, (gdi::TGdiRect{860, -50, 2020, 1010}));
    // 100 device units are 100 x 2540 / 9600 mm.
    EXPECT_EQ(h.rclFrame.left, 25400 - int(std::lround(100 * 2540.0 / 9600 * 100)));
    h.nSize = 100; // a short header keeps its micrometres
    h.szlMicrometers = {1, 1};
    SetEmfResolution(h, 48);
    EXPECT_EQ(h.szlMicrometers.cx, 1);
}

TEST(Switches, SetAndRead) {
    brelSetCapHeightMode(true);
    EXPECT_TRUE(brelGetCapHeightMode());
    brelSetCapHeightMode(false);
    const int32_t fileVer = brelGetDOVFileVer();
    brelUseSXF();
    EXPECT_TRUE(brelGetSxfFlg());
    EXPECT_TRUE(SxfLibrariesLoaded());
    EXPECT_EQ(brelGetDOVFileVer(), 2);
    brelSetSxfFlg(false);
    brelSetDOVFileVer(fileVer);
    brelSetDrawOrder(true);
    EXPECT_EQ(brelGetDrawOrderType(), 1);
    brelSetDrawOrder(false);
    EXPECT_EQ(brelGetDrawOrderType(), 0);
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    double v = -1;
    EXPECT_FALSE(GetTextStyleHeight(p, 256, 0, nullptr, v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(GetTextStyleHeight(p, 0, -2.5, nullptr, v));
    EXPECT_EQ(v, 2.5);
    EXPECT_TRUE(GetTextStyleHeight(p, 1, 0, nullptr, v));
    EXPECT_FLOAT_EQ(float(v), 3.5f);
    DeletePlotCtl(p);
}

} // namespace
} // namespace kel::rtest
