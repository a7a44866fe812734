// Printing a list of drawing files and printing on a job that a host runs,
// to a PDF printer read back with pdfinfo: each page on its own paper in
// one job, the printer object's settings applied and restored, the global
// print title as the job's title, the progress window's texts and its
// cancel button, and the print-outs that need a running job.
#include "engine/editwin/tests/ui/FormFixture.h"

#include "engine/dov/DovFile.h"
#include "engine/editwin/EditSwitches.h"
#include "engine/editwin/ui/MesForm.h"
#include "engine/editwin/ui/PrintDlg.h"
#include "engine/editwin/ui/PrintExports.h"
#include "engine/editwin/ui/PrintJob.h"
#include "engine/raster/PrinterInfo.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace kel {
namespace {

using formtest::Shell;

// Page sizes of a PDF in points, rounded ("595x842").
std::vector<std::string> PageSizes(const std::string& pdf) {
    std::vector<std::string> sizes;
    const std::string info = Shell("pdfinfo -f 1 -l 99 " + pdf);
    size_t at = 0;
    while ((at = info.find(" size: ", at)) != std::string::npos) {
        double w = 0, h = 0;
        if (std::sscanf(info.c_str() + at, " size: %lf x %lf", &w, &h) == 2)
            sizes.push_back(std::to_string(std::lround(w)) + "x" + std::to_string(std::lround(h)));
        at += 7;
    }
    return sizes;
}

std::string PdfTitle(const std::string& pdf) {
    const std::string info = Shell("pdfinfo " + pdf);
    const size_t at = info.find("Title:");
    if (at == std::string::npos)
        return {};
    const size_t b = info.find_first_not_of(' ', at + 6), e = info.find('\n', at);
    return info.substr(b, e - b);
}

template <class T> T* Shown(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            if (auto* t = dynamic_cast<T*>(w))
                return t;
    return nullptr;
}

const std::string kA4 = "595x842", kA3Landscape = "1191x842";

// Three page files (A4 portrait, A3 landscape, A4 portrait) with a line
// each, a PDF printer on A4 portrait behind the print hook.
class ListPrintTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        formtest::App();
        DrawingTestBase::SetUp();
        Dir = std::filesystem::temp_directory_path() / ("kel-listprint-" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        Pdf = (Dir / "out.pdf").string();
        Saved = PrinterHook();
        PrinterHook() = [pdf = Pdf] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(QString::fromStdString(pdf));
            p->setResolution(100);
            p->setPageSize(QPageSize(QPageSize::A4));
            p->setPageOrientation(QPageLayout::Portrait);
            return p;
        };
        SavedObject = EnginePrinter();
        SavedSwitches = EditSwitches();
        AddFigure(0, BREL_POLYLINE, NewPolyLine({{0, 0, 0}, {30, 100, 0}}), 1);
        p_->lpViewAngle[0]->nScale = 1000;
        auto* view1 = dovtest::NewRecord<TSetViewAngle>();
        p_->lpViewAngle[1] = view1;
        const struct {
            int16_t W, H, Direct;
            const char* Comment;
        } pages[3] = {{210, 297, 0, "一枚目"}, {297, 420, 1, "二枚目"}, {210, 297, 0, "三枚目"}};
        for (int i = 0; i < 3; ++i) {
            TDiskSetPaper paper{};
            paper.nWidth = pages[i].W;
            paper.nHeight = pages[i].H;
            paper.nDirect = pages[i].Direct;
            p_->lpViewAngle[0]->PaperSize = paper;
            *view1 = *p_->lpViewAngle[0];
            view1->nNo = 1;
            // Names beyond ASCII: the entries hold them in the system code page.
            Files[i] = (Dir / ("図面" + std::to_string(i) + ".dov")).string();
            ASSERT_TRUE(brelMemToFile(ToAnsi(Files[i]).c_str(), p_));
            List[i].SetData(ToAnsi(Files[i]), ToAnsi(pages[i].Comment));
        }
    }
    void TearDown() override {
        PrinterHook() = Saved;
        EnginePrinter() = SavedObject;
        EditSwitches() = SavedSwitches;
        std::filesystem::remove_all(Dir);
        DrawingTestBase::TearDown();
    }
    // Runs the list print; the dialog is driven by drive (then Print is
    // clicked), the progress window's texts are collected after each page
    // and cancel, when set, is clicked after the first page.
    bool PrintList(const std::function<void(TBrelPrintDlg&)>& drive, bool cancel = false) {
        QTimer dialog;
        dialog.setInterval(50);
        QObject::connect(&dialog, &QTimer::timeout, [&] {
            auto* dlg = dynamic_cast<TBrelPrintDlg*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            dialog.stop();
            if (drive)
                drive(*dlg);
            QTest::mouseClick(dlg->btnPrint, Qt::LeftButton);
        });
        dialog.start();
        QTimer progress;
        progress.setInterval(0);
        QObject::connect(&progress, &QTimer::timeout, [&] {
            if (TMesForm* mes = Shown<TMesForm>("MesForm")) {
                if (Progress.empty() || Progress.back() != mes->Mes())
                    Progress.push_back(mes->Mes());
                if (cancel && !mes->Cancelled())
                    QTest::mouseClick(mes->btnCancel, Qt::LeftButton);
            }
        });
        progress.start();
        const bool ok = brelDovPrintOut_List(&EnginePrinter(), 3, List, true, false);
        progress.stop();
        return ok;
    }
    std::filesystem::path Dir;
    std::string Pdf, Files[3];
    TDovFileList List[3];
    QStringList Progress;
    std::function<std::unique_ptr<QPrinter>()> Saved;
    TPrinterObject SavedObject;
    TEditSwitches SavedSwitches;
};

// Automatic paper: every page on the paper that holds it, in one job whose
// title is the global print title; the dialog opens with the host's fit
// and grey choices and the papers of the files.
TEST_F(ListPrintTest, EachPageOnItsOwnPaperInOneJob) {
    brelSetAutoOrientation(true);
    brelSetPaperSizeVisible(true);
    brelSetGBLPrintTitle(u"連続図面");
    bool fit = false, gray = true, autoPaper = false;
    QString paperLine;
    EXPECT_TRUE(PrintList([&](TBrelPrintDlg& dlg) {
        fit = dlg.cbxPrintZoom->isChecked();
        gray = dlg.cbxPrintMono->isChecked();
        autoPaper = dlg.AutoPaper();
        paperLine = dlg.PaperSizeText();
    }));
    EXPECT_TRUE(fit);
    EXPECT_FALSE(gray);
    EXPECT_TRUE(autoPaper);
    EXPECT_EQ(paperLine, QStringLiteral("A3 (297×420 [mm])"));
    EXPECT_EQ(PageSizes(Pdf), (std::vector<std::string>{kA4, kA3Landscape, kA4}));
    EXPECT_EQ(PdfTitle(Pdf), "連続図面");
    EXPECT_TRUE(Progress.contains(QStringLiteral("ページ  1/3を印刷中...")));
    EXPECT_TRUE(Progress.contains(QStringLiteral("ページ  3/3を印刷中...")));
    EXPECT_EQ(Shown<TMesForm>("MesForm"), nullptr);
    EXPECT_EQ(RunningPrintJob(EnginePrinter()), nullptr);
}

// Without automatic paper the printer object's own paper and orientation
// (A3 landscape) hold for every page; the chosen pages keep their list
// positions in the progress texts; what the run set on the object (its
// collation) is put back afterwards.
TEST_F(ListPrintTest, SelectedPagesOnTheObjectsPaperAndSettingsRestored) {
    EnginePrinter().DevMode.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
    EnginePrinter().DevMode.dmOrientation = 2;
    EnginePrinter().DevMode.dmPaperSize = DMPAPER_A3;
    const TDevMode before = EnginePrinter().DevMode;
    EXPECT_TRUE(PrintList([](TBrelPrintDlg& dlg) {
        QTest::mouseClick(dlg.rbnSele, Qt::LeftButton, {}, QPoint(8, dlg.rbnSele->height() / 2));
        dlg.lstZumen->item(1)->setCheckState(Qt::Unchecked);
        dlg.CheckBox1->setChecked(false);
    }));
    EXPECT_EQ(PageSizes(Pdf), (std::vector<std::string>{kA3Landscape, kA3Landscape}));
    EXPECT_TRUE(Progress.contains(QStringLiteral("ページ  1/2を印刷中...")))
        << Progress.join('|').toStdString();
    EXPECT_TRUE(Progress.contains(QStringLiteral("ページ  3/2を印刷中...")))
        << Progress.join('|').toStdString();
    EXPECT_FALSE(Progress.contains(QStringLiteral("ページ  2/2を印刷中...")));
    EXPECT_EQ(EnginePrinter().DevMode.dmFields, before.dmFields);
    EXPECT_EQ(EnginePrinter().DevMode.dmCollate, before.dmCollate);
}

// The progress window's cancel stops the run after the page being printed;
// the job is ended with what was printed.
TEST_F(ListPrintTest, CancelStopsAfterThePageBeingPrinted) {
    EXPECT_TRUE(PrintList({}, true));
    EXPECT_EQ(PageSizes(Pdf).size(), 1u);
    EXPECT_EQ(RunningPrintJob(EnginePrinter()), nullptr);
}

// A host's job on the printer object: the print-outs that need one refuse
// without it (the reason kept as the last error, nothing printed), draw on
// its sheets while it runs, and the job's own print-out ends it. Only one
// job runs on the object at a time.
TEST_F(ListPrintTest, PrintOutsOnTheHostsJob) {
    void* printer = &EnginePrinter();
    brelDovPrintOut2(printer, p_, false, false);
    EXPECT_EQ(LastErrorMessage(), "brelDovPrintOut3: BeginDocが実行されていません");
    brelDovPrintOut2_File(printer, ToAnsi(Files[0]).c_str(), false, false);
    EXPECT_EQ(LastErrorMessage(), "brelDovPrintOut3: BeginDocが実行されていません");
    EXPECT_FALSE(std::filesystem::exists(Pdf));

    TPrintJob job(EnginePrinter());
    ASSERT_TRUE(job.Begin(QStringLiteral("host"), false));
    TPrintJob second(EnginePrinter());
    EXPECT_FALSE(second.Begin(QString(), false));
    brelDovPrintOut2(printer, p_, true, true);
    EXPECT_EQ(LastErrorMessage(), "");
    ASSERT_TRUE(job.NewSheet());
    brelDovPrintOut2_File(printer, ToAnsi(Files[1]).c_str(), false, false);
    ASSERT_TRUE(job.NewSheet());
    brelDovPrintOutEx(printer, p_, false, false, nullptr);
    EXPECT_FALSE(job.Printing());
    EXPECT_EQ(RunningPrintJob(EnginePrinter()), nullptr);
    EXPECT_EQ(PageSizes(Pdf).size(), 3u);
    EXPECT_EQ(PdfTitle(Pdf), "host");
    // Once it has ended the print-outs refuse again.
    brelDovPrintOut2(printer, p_, false, false);
    EXPECT_EQ(LastErrorMessage(), "brelDovPrintOut3: BeginDocが実行されていません");
}

// The printer object's settings on a printer: each only when declared.
TEST(ApplyPrinterObjectTest, DeclaredFieldsOnly) {
    formtest::App();
    struct Case {
        uint32_t Fields;
        int16_t Orientation, Paper, Width, Length;
        QPageSize::PageSizeId Id;
        QPageLayout::Orientation Want;
    } cases[] = {
        {0, 2, DMPAPER_A3, 0, 0, QPageSize::A4, QPageLayout::Portrait},
        {DM_ORIENTATION, 2, DMPAPER_A3, 0, 0, QPageSize::A4, QPageLayout::Landscape},
        {DM_PAPERSIZE, 2, DMPAPER_A3, 0, 0, QPageSize::A3, QPageLayout::Portrait},
        {DM_PAPERSIZE, 1, 70, 0, 0, QPageSize::A6, QPageLayout::Portrait},
        {DM_PAPERWIDTH | DM_PAPERLENGTH, 1, 256, 1480, 2100, QPageSize::A5, QPageLayout::Portrait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fields);
        TPrinterObject obj;
        obj.DevMode.dmFields = c.Fields;
        obj.DevMode.dmOrientation = c.Orientation;
        obj.DevMode.dmPaperSize = c.Paper;
        obj.DevMode.dmPaperWidth = c.Width;
        obj.DevMode.dmPaperLength = c.Length;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        ApplyPrinterObject(obj, printer);
        const QSizeF mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
        const QSizeF want = QPageSize(c.Id).size(QPageSize::Millimeter);
        EXPECT_NEAR(mm.width(), want.width(), 0.5);
        EXPECT_NEAR(mm.height(), want.height(), 0.5);
        EXPECT_EQ(printer.pageLayout().orientation(), c.Want);
    }
}

} // namespace
} // namespace kel
