// The sheet plotted onto images, PDF pages, a recording device and a
// metafile: ink where each figure must be, computed from its coordinates
// and the view, colours, gaps, holes and hidden figures.
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/CircleDivision.h"
#include "engine/raster/tests/RunCommand.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/DrawParam.h"
#include "engine/render/DrawPlot.h"
#include "engine/render/DrawingLoad.h"
#include "engine/render/FigureRect.h"
#include "engine/render/WmfOutput.h"
#include "engine/render/qt/RenderOutput.h"
#include "engine/render/tests/SampleSheet.h"
#include "platform/gdi/MetafileDevice.h"
#include "platform/gdi/RecordingDevice.h"

#include "engine/render/tests/QtTestApp.h"
#include <QImage>
#ifdef KEL_GDI_HAVE_PRINTER
#include <QPageSize>
#include <QPrinter>
#endif

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

namespace kel::rtest {
namespace {

std::string OutDir() {
    const std::string d = std::string(KEL_TEST_OUTPUT_DIR) + "/render";
    std::filesystem::create_directories(d);
    return d;
}

using test::RunCommand;

bool IsInk(QRgb c) {
    return qRed(c) < 160 || qGreen(c) < 160 || qBlue(c) < 160;
}

// Any ink within r pixels of the point.
bool InkNear(const QImage& img, double x, double y, int r = 1) {
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int px = int(std::lround(x)) + dx, py = int(std::lround(y)) + dy;
            if (img.valid(px, py) && IsInk(img.pixel(px, py)))
                return true;
        }
    return false;
}

bool RedNear(const QImage& img, double x, double y, int r = 1) {
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int px = int(std::lround(x)) + dx, py = int(std::lround(y)) + dy;
            if (!img.valid(px, py))
                continue;
            const QRgb c = img.pixel(px, py);
            if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80)
                return true;
        }
    return false;
}

// Bounding box of the ink inside a pixel rectangle.
QRect InkBox(const QImage& img, const QRect& area) {
    QRect box;
    for (int y = std::max(0, area.top()); y <= std::min(img.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(img.width() - 1, area.right()); ++x)
            if (IsInk(img.pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

class PlotSheet : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        p_ = NewPlotCtl();
        InitDrawingDefaults(p_);
        s_ = BuildSheet(*p_);
    }
    void TearDown() override { DeletePlotCtl(p_); }

    // The probes every output must pass, at dpi with a pixel tolerance.
    void ExpectSheetInk(const QImage& img, double dpi, int tol) {
        ASSERT_FALSE(img.isNull());
        const auto at = [&](double X, double Y) { return std::pair{PixX(Y, dpi), PixY(X, dpi)}; };
        const auto ink = [&](double X, double Y, const char* what) {
            auto [x, y] = at(X, Y);
            EXPECT_TRUE(InkNear(img, x, y, tol)) << what << " at X " << X << " Y " << Y;
        };
        const auto white = [&](double X, double Y, const char* what) {
            auto [x, y] = at(X, Y);
            EXPECT_FALSE(InkNear(img, x, y, tol)) << what << " at X " << X << " Y " << Y;
        };
        ink(10, 10.5, "solid line start");
        ink(10, 35, "solid line middle");
        ink(10, 59.5, "solid line end");
        white(10, 65, "beyond the solid line");
        white(12, 35, "beside the solid line");
        // DASH: 6 mm dashes, 1.5 mm gaps (3 and 0.75 units at 1:500).
        ink(20, 10 + 1.5, "first dash");
        white(20, 10 + 3.375, "first gap");
        ink(20, 10 + 3.75 + 1.5, "second dash");
        ink(30, 20, "polyline first leg");
        ink(35, 30, "polyline second leg");
        ink(30, 45, "polygon edge");
        ink(35, 50, "polygon edge");
        white(35, 45, "polygon inside");
        ink(65, 20, "circle top");
        ink(60, 15, "circle left");
        white(60, 20, "circle centre");
        ink(60 + 5 * std::cos(0.7), 45 + 5 * std::sin(0.7), "arc");
        white(55, 45, "arc's missing part");
        ink(60, 73, "ellipse arc");
        white(60, 67, "ellipse's missing half");
        ink(80, 17, "rectangle edge");
        ink(85, 25, "rectangle edge");
        white(85, 17, "rectangle inside");
        ink(78, 43, "hatch");
        ink(92, 57, "hatch");
        white(85, 50, "hole of the hatch");
        white(70, 130, "hidden layer");
        auto [rx, ry] = at(100, 35);
        EXPECT_TRUE(RedNear(img, rx, ry, tol)) << "red line";
        // Dimension line 5 mm (2.5 units) below its points.
        ink(92.5, 84, "dimension line");
        ink(95 - 0.5, 80, "extension line");
        // Texts: ink, and all of it inside the text's box.
        for (THeader* t : {s_.abc, s_.japanese}) {
            TDRect box;
            std::memcpy(static_cast<void*>(box), t->dRect, sizeof box);
            const double x0 = PixX(box[0].dY, dpi), x1 = PixX(box[1].dY, dpi);
            const double y0 = PixY(box[1].dX, dpi), y1 = PixY(box[0].dX, dpi);
            const QRect boxPx(int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1 - x0)) + 1,
                              int(std::ceil(y1 - y0)) + 1);
            const QRect wide = boxPx.adjusted(-int(20 * dpi / 96), -int(20 * dpi / 96), int(20 * dpi / 96),
                                              int(20 * dpi / 96));
            const QRect inkBox = InkBox(img, wide);
            ASSERT_FALSE(inkBox.isEmpty()) << "text ink";
            EXPECT_TRUE(boxPx.adjusted(-tol, -tol, tol, tol).contains(inkBox))
                << "ink " << inkBox.left() << "," << inkBox.top() << " " << inkBox.width() << "x"
                << inkBox.height() << " box " << boxPx.left() << "," << boxPx.top() << " " << boxPx.width()
                << "x" << boxPx.height();
        }
    }

    TPlotCtl* p_ = nullptr;
    TSheet s_{};
};

TEST_F(PlotSheet, ImageAt96And300Dpi) {
    for (double dpi : {96.0, 300.0}) {
        const QImage img = RenderToImage(p_, dpi);
        EXPECT_EQ(img.width(), int(std::round(297 * dpi / 25.4)));
        EXPECT_EQ(img.height(), int(std::round(210 * dpi / 25.4)));
        img.save(QString::fromStdString(OutDir() + "/sheet_" + std::to_string(int(dpi)) + ".png"));
        ExpectSheetInk(img, dpi, dpi > 100 ? 2 : 1);
    }
}

TEST_F(PlotSheet, OrdersSaveAndScaleGiveTheSamePixels) {
    const QImage area = RenderToImage(p_, 96, ERenderOrder::Area);
    EXPECT_EQ(RenderToImage(p_, 96, ERenderOrder::Chain), area);
    EXPECT_EQ(RenderToImage(p_, 96, ERenderOrder::Layer), area);
    // Saved and loaded again.
    const std::string file = OutDir() + "/sheet.dov";
    const int32_t version = brelGetDOVFileVer();
    brelSetDOVFileVer(2); // the version that keeps ellipses and hatches
    ASSERT_TRUE(brelMemToFile(file.c_str(), p_));
    TPlotCtl* q = NewPlotCtl();
    ASSERT_TRUE(brelFileToMem(file.c_str(), q));
    const QImage reloaded = RenderToImage(q, 96, ERenderOrder::Area);
    DeletePlotCtl(q);
    brelSetDOVFileVer(version);
    if (reloaded != area) {
        int diff = 0, fx = -1, fy = -1;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                if (reloaded.pixel(x, y) != area.pixel(x, y) && diff++ == 0) {
                    fx = x;
                    fy = y;
                }
        ADD_FAILURE() << diff << " pixels differ, first at " << fx << "," << fy;
        reloaded.save(QString::fromStdString(OutDir() + "/sheet_reloaded.png"));
    }
    // Another scale and back.
    p_->lpViewAngle[0]->nScale = 1000;
    const QImage other = RenderToImage(p_, 96, ERenderOrder::Area);
    EXPECT_NE(other, area);
    p_->lpViewAngle[0]->nScale = 500;
    EXPECT_EQ(RenderToImage(p_, 96, ERenderOrder::Area), area);
}

// The bytes of a file.
std::string FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Circles and arcs sized in drawing units keep their division due through
// the rectangle pass and drawing (no point lists are kept), and the sheet
// shows the pixels and saves the bytes it does once every division is made
// and kept: at 96 and 300 dpi, in area and chain order, on circles from
// below a pixel to far beyond the sheet, whole and in arcs, solid and
// dashed.
TEST_F(PlotSheet, CirclesDrawnWithoutKeptDivisionsGiveTheSamePixelsAndFile) {
    std::vector<TCircle*> circles;
    int k = 0;
    for (double r : {0.02, 0.3, 0.8, 2.5, 7.0, 19.0, 60.0, 240.0, 2000.0})
        for (double sweep : {0.0, 0.02, 1.5, 4.4}) {
            auto* c = NewRecord<TCircle>();
            c->dX = 20 + 4 * (k % 9);
            c->dY = 30 + 7 * (k / 9);
            c->dR = r;
            c->dS1 = 0.37 * k;
            c->dS2 =
                sweep == 0 ? c->dS1 + 2 * std::numbers::pi : std::fmod(c->dS1 + sweep, 2 * std::numbers::pi);
            c->nMode = k % 4 == 3 ? 1 : 0;
            SheetFigure(*p_, BREL_CIRCLE, c, kBlackNo, int16_t(k % 2));
            circles.push_back(c);
            ++k;
        }
    const auto allDue = [&] {
        for (TCircle* c : circles)
            if (!DivisionDue(c->PlotPoly))
                return false;
        return true;
    };
    const std::string before = OutDir() + "/circles_due.dov", after = OutDir() + "/circles_kept.dov";
    const int32_t version = brelGetDOVFileVer();
    brelSetDOVFileVer(2);
    std::vector<QImage> due;
    for (double dpi : {96.0, 300.0})
        for (ERenderOrder order : {ERenderOrder::Area, ERenderOrder::Chain})
            due.push_back(RenderToImage(p_, dpi, order));
    EXPECT_TRUE(allDue());
    ASSERT_TRUE(brelMemToFile(before.c_str(), p_));
    for (TCircle* c : circles)
        ASSERT_TRUE(EnsureCircleDivision(c));
    size_t i = 0;
    for (double dpi : {96.0, 300.0})
        for (ERenderOrder order : {ERenderOrder::Area, ERenderOrder::Chain}) {
            const QImage kept = RenderToImage(p_, dpi, order);
            ASSERT_FALSE(kept.isNull());
            EXPECT_TRUE(kept == due[i]) << "dpi " << dpi << " order " << int(order);
            if (kept != due[i])
                kept.save(QString::fromStdString(OutDir() + "/circles_kept_" + std::to_string(i) + ".png"));
            ++i;
        }
    ASSERT_TRUE(brelMemToFile(after.c_str(), p_));
    brelSetDOVFileVer(version);
    const std::string a = FileBytes(before), b = FileBytes(after);
    EXPECT_GT(a.size(), 36 * 60u);
    EXPECT_TRUE(a == b);
}

TEST_F(PlotSheet, RecordingDeviceGetsTheComputedPoints) {
    gdi::TRecordingDevice dev(PaperPixels(297, 96), PaperPixels(210, 96), gdi::EGdiDeviceKind::Memory, 96);
    TMgrCtrl ctl{};
    SetupViewCtrl(p_, ctl, &dev, 96);
    EnsureAreaIndex(p_, ctl.lScale);
    brelSetDrawOrderType(1);
    brelPlot(&ctl, p_, nullptr);
    brelSetDrawOrderType(0);
    // The solid line: one segment between the computed device points.
    bool found = false;
    for (const auto& seg : dev.Segments())
        if (std::abs(seg.from.y - PixY(10, 96)) <= 1 && std::abs(seg.to.y - PixY(10, 96)) <= 1 &&
            std::abs(seg.from.x - PixX(10, 96)) <= 1 && std::abs(seg.to.x - PixX(60, 96)) <= 1)
            found = true;
    EXPECT_TRUE(found);
    // The dash line is drawn in pieces of 6 mm with 1.5 mm gaps.
    std::vector<const gdi::TGdiRecord*> dashes;
    for (const auto* r : dev.Find(gdi::EGdiOp::LineTo))
        if (std::abs(r->points[0].y - PixY(20, 96)) <= 1 && std::abs(r->points[1].y - PixY(20, 96)) <= 1)
            dashes.push_back(r);
    if (dashes.size() < 2)
        for (const auto* r : dev.Find(gdi::EGdiOp::Polyline))
            if (std::abs(r->points[0].y - PixY(20, 96)) <= 1)
                dashes.push_back(r);
    ASSERT_GE(dashes.size(), 2u);
    const double mm = 96 / 25.4;
    EXPECT_NEAR(dashes[0]->points.back().x - dashes[0]->points[0].x, 6 * mm, 1.5);
    EXPECT_NEAR(dashes[1]->points[0].x - dashes[0]->points[0].x, 7.5 * mm, 1.5);
    // The red line's pen.
    bool red = false;
    for (const auto& r : dev.Records())
        if ((r.op == gdi::EGdiOp::LineTo || r.op == gdi::EGdiOp::Polyline) && r.penColor == 0x0000FF &&
            std::abs(r.points[0].y - PixY(100, 96)) <= 1)
            red = true;
    EXPECT_TRUE(red);
    // Both texts are printed.
    int texts = 0;
    for (const auto* r : dev.Find(gdi::EGdiOp::TextOut))
        texts += r->text == u"ABC" || r->text == u"道路";
    EXPECT_EQ(texts, 2);
}

TEST_F(PlotSheet, PdfPageSizeInkAndTexts) {
    const std::string pdf = OutDir() + "/sheet.pdf";
    ASSERT_TRUE(RenderToPdf(p_, QString::fromStdString(pdf)));
    int rc = 0;
    const std::string info = RunCommand("pdfinfo " + pdf, rc);
    ASSERT_EQ(rc, 0) << info;
    double wpt = 0, hpt = 0;
    const size_t at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos);
    std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &wpt, &hpt);
    EXPECT_NEAR(wpt * 25.4 / 72, 297, 0.5);
    EXPECT_NEAR(hpt * 25.4 / 72, 210, 0.5);
    const std::string text = RunCommand("pdftotext " + pdf + " -", rc);
    EXPECT_NE(text.find("ABC"), std::string::npos) << text;
    EXPECT_NE(text.find("道路"), std::string::npos) << text;
    RunCommand("pdftoppm -r 96 -png -singlefile " + pdf + " " + OutDir() + "/sheet_pdf", rc);
    ASSERT_EQ(rc, 0);
    const QImage img(QString::fromStdString(OutDir() + "/sheet_pdf.png"));
    ExpectSheetInk(img.convertToFormat(QImage::Format_RGB32), 96, 2);
}

#ifdef KEL_GDI_HAVE_PRINTER
TEST_F(PlotSheet, PrinterPageThroughAPdfPrinter) {
    const std::string pdf = OutDir() + "/sheet_printed.pdf";
    std::filesystem::remove(pdf);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setFullPage(true);
    ASSERT_TRUE(PrintDrawing(p_, &printer));
    int rc = 0;
    const std::string text = RunCommand("pdftotext " + pdf + " -", rc);
    ASSERT_EQ(rc, 0) << text;
    EXPECT_NE(text.find("ABC"), std::string::npos);
    // Read back at 300 dpi: the printer's hairlines widen to a whole pixel
    // when rasterised, which at 96 dpi would close up the dash gaps.
    RunCommand("pdftoppm -r 300 -png -singlefile " + pdf + " " + OutDir() + "/sheet_printed", rc);
    ASSERT_EQ(rc, 0);
    const QImage img(QString::fromStdString(OutDir() + "/sheet_printed.png"));
    ExpectSheetInk(img.convertToFormat(QImage::Format_RGB32), 300, 2);
}
#endif

TEST_F(PlotSheet, MetafileOfChosenBlocksKeepsLinesInPlace) {
    // Block 3 holds two lines; only it is written.
    TBlock* b3 = NewBlock();
    b3->nBlock = 3;
    p_->lpLastBlock->lpNext = b3;
    p_->lpLastBlock = b3;
    THeader* h1 = SheetLine(*p_, 40, 100, 40, 140);
    THeader* h2 = SheetLine(*p_, 30, 100, 50, 100);
    // Move the two lines from block 0 to block 3.
    TBlock* b0 = FindBlockByNo(p_, 0);
    THeader* last = b0->lpTop;
    while (last->lpNext != h1)
        last = last->lpNext;
    last->lpNext = nullptr;
    b0->lpLast = last;
    b3->lpTop = h1;
    b3->lpLast = h2;
    h1->lpParent = h2->lpParent = b3;
    const std::string wmf = OutDir() + "/sheet.wmf";
    std::filesystem::remove(wmf);
    double left = -1, top = -1, scale = 0;
    // A number that is not one fails and writes nothing; visibility stays.
    TBlock* b1 = FindBlockByNo(p_, 1);
    brelSetBlockVisible(p_, b1, false);
    EXPECT_FALSE(brelSaveWmf_WantNumber(nullptr, wmf.c_str(), p_, "3,x", &left, &top, &scale));
    EXPECT_FALSE(std::filesystem::exists(wmf));
    EXPECT_FALSE(brelSaveWmf_WantNumber(nullptr, wmf.c_str(), p_, "77", &left, &top, &scale));
    EXPECT_FALSE(brelSaveWmf_WantNumber(nullptr, wmf.c_str(), p_, "", &left, &top, &scale));
    ASSERT_TRUE(brelSaveWmf_WantNumber(nullptr, wmf.c_str(), p_, "3,77", &left, &top, &scale));
    EXPECT_DOUBLE_EQ(scale, 0.1);
    EXPECT_FALSE(brelBlockVisible(p_, b1));
    EXPECT_TRUE(brelBlockVisible(p_, b0));
    EXPECT_TRUE(brelBlockVisible(p_, b3));
    int rc = 0;
    const std::string svg = OutDir() + "/sheet.svg";
    const std::string out = RunCommand("wmf2svg -o " + svg + " " + wmf, rc);
    ASSERT_EQ(rc, 0) << out;
    std::ifstream f(svg);
    const std::string body((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Two lines, one across the other: a vertical and a horizontal one in
    // the picture's own coordinates.
    int lines = 0;
    for (size_t at = body.find("<line"); at != std::string::npos; at = body.find("<line", at + 1))
        ++lines;
    ASSERT_EQ(lines, 2) << body.substr(0, 600);
    // One line across the paper at mid height of the other, which stands at
    // its left end (the reader fits the drawn lines to its canvas).
    double v[2][4];
    size_t at = 0;
    for (auto& l : v) {
        at = body.find("<line", at) + 1;
        std::sscanf(body.c_str() + at - 1, "<line x1=\"%lf\" y1=\"%lf\" x2=\"%lf\" y2=\"%lf\"", &l[0], &l[1],
                    &l[2], &l[3]);
    }
    const int across = std::fabs(v[0][1] - v[0][3]) < 1e-6 ? 0 : 1, up = 1 - across;
    EXPECT_NEAR(v[across][1], v[across][3], 1e-6);
    EXPECT_NEAR(v[up][0], v[up][2], 1e-6);
    const double len = std::fabs(v[up][3] - v[up][1]), width = std::fabs(v[across][2] - v[across][0]);
    EXPECT_GT(len, 10);
    EXPECT_NEAR(v[across][1], (v[up][1] + v[up][3]) / 2, len * 0.01);
    EXPECT_NEAR(std::min(v[across][0], v[across][2]), v[up][0], width * 0.01);
}

TEST_F(PlotSheet, FailingFigureReportsAndTheRestIsDrawn) {
    auto* n = NewRecord<TBrelNurbs>();
    n->nDegree = 40; // no such order
    n->dStep = 0.1;
    n->nCtrl = 4;
    n->lpCtrl = static_cast<TPointX*>(BrelAllocArray(4, sizeof(TPointX)));
    for (int i = 0; i < 4; ++i)
        n->lpCtrl[i] = TPointX(5 + i, 100 + i);
    THeader* bad = SheetFigure(*p_, BREL_NURBS, n);
    bad->HeaderID = 4711;
    std::vector<std::string> messages;
    TPlotErrorSink old = SetPlotErrorSink([&](const std::string& m) { messages.push_back(m); });
    const QImage img = RenderToImage(p_, 96, ERenderOrder::Chain);
    SetPlotErrorSink(old);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("描画エラー:BREL_NURBS(4711)\r\n\r\n", 0), 0u) << messages[0];
    EXPECT_TRUE(InkNear(img, PixX(35, 96), PixY(10, 96)));
}

TEST_F(PlotSheet, OddValuesPlotSafely) {
    SheetLine(*p_, std::nan(""), 5, 10, 5);
    SheetLine(*p_, -1e300, -1e300, 1e300, 1e300);
    auto* c = NewRecord<TCircle>();
    c->dX = 10;
    c->dY = 10;
    SheetFigure(*p_, BREL_CIRCLE, c);
    SheetFigure(*p_, BREL_POLYLINE, NewRecord<TPolyLine>());
    auto* e = NewRecord<TEllipse>();
    e->dR1 = std::nan("");
    e->dS2 = 1;
    SheetFigure(*p_, BREL_ELLIPSE, e);
    SheetText(*p_, "   ", 1e300, -1e300, 5);
    for (ERenderOrder o : {ERenderOrder::Area, ERenderOrder::Chain, ERenderOrder::Layer}) {
        const QImage img = RenderToImage(p_, 96, o);
        EXPECT_TRUE(InkNear(img, PixX(35, 96), PixY(10, 96)));
    }
    // Nil context or drawing.
    EXPECT_FALSE(brelPlot(nullptr, p_, nullptr));
    TMgrCtrl ctl{};
    EXPECT_FALSE(brelPlot(&ctl, nullptr, nullptr));
}

} // namespace
} // namespace kel::rtest
