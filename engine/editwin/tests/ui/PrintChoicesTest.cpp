// The window's print-out honours the print dialog's choices: automatic
// paper takes the standard paper that holds the page, monochrome prints the
// red line black, a reduction percentage shrinks the picture, and the
// exported list print reduces and greys as the host asks. The PDF printer's
// output is read back with pdfinfo and pdftoppm.
#include "engine/editwin/tests/ui/FormFixture.h"

#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelColor.h"
#include "engine/editwin/EditSwitches.h"
#include "engine/editwin/ui/PrintDlg.h"
#include "engine/editwin/ui/PrintExports.h"
#include "engine/raster/PrinterInfo.h"

#include <QImage>
#include <QPageSize>
#include <QPrinter>

#include <cstdio>
#include <unistd.h>

using namespace kel;
using namespace kel::formtest;

namespace {

struct TInk {
    int Red = 0, Dark = 0;
    QRect Box;
};

TInk InkOf(const QImage& img) {
    TInk ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (IsRed(c))
                ++ink.Red;
            if (IsInk(c)) {
                ++ink.Dark;
                ink.Box |= QRect(x, y, 1, 1);
            }
        }
    return ink;
}

class PrintChoicesTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Dir = std::filesystem::temp_directory_path() / ("editwin_printchoice_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        File = (Dir / "page.dov").string();
        // Files keep their views from number 1.
        auto* view1 = dovtest::NewRecord<TSetViewAngle>();
        *view1 = *p_->lpViewAngle[0];
        view1->nNo = 1;
        p_->lpViewAngle[1] = view1;
        ASSERT_TRUE(brelMemToFile(File.c_str(), p_));
        TDovFileList list[1];
        list[0].SetData(AnsiString(File), AnsiString("page"));
        Form->Model().SetDovList(1, list);
        ASSERT_TRUE(Form->Model().SetZuIdx(0));
    }
    void TearDown() override {
        FormFixture::TearDown();
        std::filesystem::remove_all(Dir);
    }
    std::unique_ptr<QPrinter> PdfPrinter(const std::string& pdf) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QString::fromStdString(pdf));
        p->setResolution(150);
        p->setPageSize(QPageSize(QPageSize::A3));
        return p;
    }
    // Prints the page with the choices; the first page's picture at 50 dpi.
    QImage Print(const std::string& name, bool mono, double zoom, bool autoPaper,
                 std::string* info = nullptr) {
        const std::string pdf = (Dir / (name + ".pdf")).string();
        auto printer = PdfPrinter(pdf);
        Form->Model().SetPrintChoices(false, mono, zoom);
        EXPECT_TRUE(Form->PrintPages({0}, *printer, autoPaper));
        printer.reset();
        if (info)
            *info = Shell("pdfinfo " + pdf);
        const std::string base = (Dir / name).string();
        Shell("pdftoppm -r 50 -aa no -aaVector no -png -singlefile " + pdf + " " + base);
        return QImage(QString::fromStdString(base + ".png"));
    }
    std::filesystem::path Dir;
    std::string File;
};

} // namespace

TEST_F(PrintChoicesTest, StandardPaperMonochromeAndReduction) {
    // The page is 200 x 100 mm landscape: A5 is the smallest A paper that
    // holds it.
    std::string info;
    const QImage colour = Print("colour", false, 0, true, &info);
    EXPECT_NE(info.find("595 x 420 pts (A5)"), std::string::npos) << info;
    ASSERT_FALSE(colour.isNull());
    const TInk c = InkOf(colour);
    EXPECT_GT(c.Red, 0) << "the red line prints red";

    const TInk mono = InkOf(Print("mono", true, 0, true));
    EXPECT_EQ(mono.Red, 0) << "monochrome: no red left";
    EXPECT_GT(mono.Dark, 0);
    int32_t mode = 0;
    uint32_t fixed = 0;
    brelGetColorMode(&mode, &fixed);
    EXPECT_NE(mode, 16) << "the colour mode is restored after the run";

    // Half size: the ink's extent halves about the sheet's corner.
    const TInk half = InkOf(Print("half", false, 50, true));
    ASSERT_FALSE(c.Box.isEmpty());
    ASSERT_FALSE(half.Box.isEmpty());
    EXPECT_NEAR(double(half.Box.width()) / c.Box.width(), 0.5, 0.1);
    EXPECT_NEAR(double(half.Box.right()) / c.Box.right(), 0.5, 0.1);

    // Without automatic paper the printer's own A3 stays.
    Print("a3", false, 0, false, &info);
    EXPECT_NE(info.find("(A3)"), std::string::npos) << info;
}

TEST_F(PrintChoicesTest, ListPrintFitsAndGreysAsAsked) {
    // The list page on an A6 printer: fitted it is reduced, greyed it is
    // black.
    const std::string pdf = (Dir / "list.pdf").string();
    auto saved = PrinterHook();
    PrinterHook() = [pdf] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QString::fromStdString(pdf));
        p->setResolution(150);
        p->setPageSize(QPageSize(QPageSize::A6));
        p->setPageOrientation(QPageLayout::Landscape);
        return p;
    };
    TDovFileList list[1];
    list[0].SetData(AnsiString(File), AnsiString("page"));
    auto printOnce = [&](bool fit, bool gray) {
        std::filesystem::remove(pdf);
        brelDovPrintOutEx_File(&EnginePrinter(), File.c_str(), fit, gray, nullptr);
        const std::string base = (Dir / "list").string();
        Shell("pdftoppm -r 50 -aa no -aaVector no -png -singlefile " + pdf + " " + base);
        return InkOf(QImage(QString::fromStdString(base + ".png")));
    };
    const TInk plain = printOnce(false, false);
    const TInk fitted = printOnce(true, true);
    PrinterHook() = saved;
    EXPECT_GT(plain.Red, 0);
    EXPECT_EQ(fitted.Red, 0);
    ASSERT_FALSE(fitted.Box.isEmpty());
    EXPECT_LT(fitted.Box.right(), plain.Box.right()) << "reduced onto the printable area";
}
