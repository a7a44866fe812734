// Paper in device pixels through the exported C function: the printer
// object check, the printer, metafile and screen resolutions, fitting a
// large paper on the printer's page and the missing printer.
#include "engine/editwin/ui/PrintExports.h"
#include "engine/editwin/tests/ui/FormFixture.h"
#include "engine/editwin/ui/PrintDlg.h"
#include "engine/raster/PrinterInfo.h"

#include "engine/dov/DovFile.h"

#include <QApplication>
#include <QDialog>
#include <QPageSize>
#include <QPrinter>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace kel {
namespace {

TVvSize Paper(double w, double h, double margin) {
    TVvSize vv{};
    vv.dSizeW = w;
    vv.dSizeH = h;
    vv.dLeft = vv.dTop = vv.dRight = vv.dBottom = margin;
    vv.dWakuW = w - 2 * margin;
    vv.dWakuH = h - 2 * margin;
    return vv;
}

class PrintExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        formtest::App();
        Saved = PrinterHook();
        PrinterHook() = [] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setResolution(300);
            p->setPageSize(QPageSize(QPageSize::A4));
            p->setPageOrientation(QPageLayout::Portrait);
            return p;
        };
    }
    void TearDown() override { PrinterHook() = Saved; }
    void* Printer() { return &EnginePrinter(); }
    std::function<std::unique_ptr<QPrinter>()> Saved;
};

TEST_F(PrintExportsTest, ResolutionPerTarget) {
    struct Case {
        int32_t Mode, Zoom;
        double ZoomValue;
        int32_t W, H, Left, WakuW, ZoomW, IZoom;
    } cases[] = {
        // A4 with 10 mm margins: 300 dpi on the printer, 96 on metafiles.
        {1, 100, 0, 2480, 3508, 118, 2244, 0, 100},
        {1, 100, 50, 1240, 1754, 59, 1122, 0, 100},
        {2, 0, 0, 794, 1123, 38, 718, 0, 1},
        {3, 100, 0, 794, 1123, 38, 718, 0, 100},
        // The screen at 96 dpi, zoomed sizes at 50 percent.
        {0, 50, 0, 794, 1123, 38, 718, 397, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode);
        TVvSize vv = Paper(210, 297, 10);
        brelGetPixel(Printer(), c.Mode, c.Zoom, false, &vv, c.ZoomValue);
        EXPECT_EQ(vv.iSizeW, c.W);
        EXPECT_EQ(vv.iSizeH, c.H);
        EXPECT_EQ(vv.iLeft, c.Left);
        EXPECT_EQ(vv.iTop, c.Left);
        EXPECT_EQ(vv.iWakuW, c.WakuW);
        EXPECT_EQ(vv.iSizeZW, c.ZoomW);
        EXPECT_EQ(vv.iZoom, c.IZoom);
    }
}

// A1 on an A4 printer: fitted onto the printable area only when asked.
TEST_F(PrintExportsTest, LargePaperFittedOnThePage) {
    TVvSize vv = Paper(594, 841, 0);
    brelGetPixel(Printer(), 1, 100, false, &vv, 0);
    EXPECT_EQ(vv.iSizeW, 7016);
    vv = Paper(594, 841, 0);
    brelGetPixel(Printer(), 1, 100, true, &vv, 0);
    auto p = PrinterHook()();
    const QRect paint = p->pageLayout().paintRectPixels(300);
    EXPECT_LE(vv.iSizeW, paint.width());
    EXPECT_LE(vv.iSizeH, paint.height());
    EXPECT_GT(vv.iSizeH, paint.height() * 9 / 10);
    EXPECT_NEAR(double(vv.iSizeW) / vv.iSizeH, 594.0 / 841.0, 0.01);
}

// Anything but the library's printer object, or no printer installed:
// nothing is changed and nothing escapes.
TEST_F(PrintExportsTest, ForeignObjectOrNoPrinterLeavesThePaper) {
    int32_t notAPrinter[64] = {};
    TVvSize vv = Paper(210, 297, 10);
    brelGetPixel(notAPrinter, 2, 100, false, &vv, 0);
    brelGetPixel(nullptr, 0, 100, false, &vv, 0);
    EXPECT_EQ(vv.iSizeW, 0);
    EXPECT_EQ(vv.iZoom, 0);
    brelGetPixel(Printer(), 2, 100, false, nullptr, 0);
    PrinterHook() = [] { return std::unique_ptr<QPrinter>(); };
    EXPECT_NO_THROW(brelGetPixel(Printer(), 1, 100, false, &vv, 0));
    EXPECT_EQ(vv.iSizeW, 0);
    EXPECT_EQ(vv.iZoom, 0);
}

// Printing one drawing: a job of its own to the PDF printer, whose single
// page pdfinfo reads; the host's job, a foreign printer object or no
// printer print nothing.
class PrintOutTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        formtest::App();
        DrawingTestBase::SetUp();
        Dir = std::filesystem::temp_directory_path() / ("kel-printout-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
        Pdf = (Dir / "out.pdf").string();
        Saved = PrinterHook();
        PrinterHook() = [pdf = Pdf] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(QString::fromStdString(pdf));
            p->setResolution(150);
            return p;
        };
        TDiskSetPaper paper{};
        paper.nWidth = 210;
        paper.nHeight = 297;
        p_->lpViewAngle[0]->PaperSize = paper;
        p_->lpViewAngle[0]->nScale = 1000;
        AddFigure(0, BREL_POLYLINE, NewPolyLine({{0, 0, 0}, {30, 100, 0}}), 1);
    }
    void TearDown() override {
        PrinterHook() = Saved;
        std::filesystem::remove_all(Dir);
        DrawingTestBase::TearDown();
    }
    std::string PdfInfo() {
        std::string out;
        if (FILE* f = ::popen(("pdfinfo " + Pdf + " 2>&1").c_str(), "r")) {
            char buf[256];
            while (std::fgets(buf, sizeof buf, f))
                out += buf;
            ::pclose(f);
        }
        return out;
    }
    std::filesystem::path Dir;
    std::string Pdf;
    std::function<std::unique_ptr<QPrinter>()> Saved;
};

TEST_F(PrintOutTest, OwnJobToPdfAndNothingWithoutOne) {
    void* printer = &EnginePrinter();
    int32_t notAPrinter[64] = {};
    brelDovPrintOut2(printer, p_, true, false);
    brelDovPrintOutEx(notAPrinter, p_, true, false, nullptr);
    brelDovPrintOutEx(printer, nullptr, true, false, nullptr);
    brelDovPrintOutEx_File(printer, (Dir / "none.dov").string().c_str(), true, false, nullptr);
    EXPECT_FALSE(std::filesystem::exists(Pdf));

    brelDovPrintOutEx(printer, p_, true, false, nullptr);
    ASSERT_TRUE(std::filesystem::exists(Pdf));
    const std::string info = PdfInfo();
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    int pages = 0;
    std::sscanf(info.c_str() + at, "Pages: %d", &pages);
    EXPECT_EQ(pages, 1) << info;
    std::filesystem::remove(Pdf);

    PrinterHook() = [] { return std::unique_ptr<QPrinter>(); };
    EXPECT_NO_THROW(brelDovPrintOutEx(printer, p_, true, false, nullptr));
    EXPECT_FALSE(std::filesystem::exists(Pdf));
}

// A list of two files: Escape on the dialog prints nothing and gives
// false; confirming it prints both pages as one job.
TEST_F(PrintOutTest, ListPrintsChosenPagesAsOneJob) {
    TDovFileList list[2];
    const std::string a = (Dir / "a.dov").string(), b = (Dir / "b.dov").string();
    // Files keep their views from number 1.
    auto* view1 = dovtest::NewRecord<TSetViewAngle>();
    *view1 = *p_->lpViewAngle[0];
    view1->nNo = 1;
    p_->lpViewAngle[1] = view1;
    ASSERT_TRUE(brelMemToFile(a.c_str(), p_));
    ASSERT_TRUE(brelMemToFile(b.c_str(), p_));
    list[0].SetData(AnsiString(a), AnsiString("one"));
    list[1].SetData(AnsiString(b), AnsiString("two"));
    void* printer = &EnginePrinter();
    QTimer::singleShot(200, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_FALSE(brelDovPrintOut_List(printer, 2, list, true, false));
    EXPECT_FALSE(std::filesystem::exists(Pdf));
    QTimer::singleShot(200, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->accept();
    });
    EXPECT_TRUE(brelDovPrintOut_List(printer, 2, list, true, false));
    const std::string info = PdfInfo();
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    int pages = 0;
    std::sscanf(info.c_str() + at, "Pages: %d", &pages);
    EXPECT_EQ(pages, 2) << info;
    int32_t notAPrinter[64] = {};
    EXPECT_FALSE(brelDovPrintOut_List(notAPrinter, 2, list, true, false));
}

} // namespace
} // namespace kel
