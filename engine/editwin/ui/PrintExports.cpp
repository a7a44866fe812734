#include "engine/editwin/ui/PrintExports.h"

#include "core/base/ScopedSetter.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelColor.h"
#include "engine/editwin/EditSwitches.h"
#include "engine/editwin/PrintPages.h"
#include "engine/editwin/ui/MesForm.h"
#include "engine/editwin/ui/PrintDlg.h"
#include "engine/editwin/ui/PrintJob.h"
#include "engine/raster/PrinterInfo.h"
#include "engine/render/DrawParam.h"
#include "engine/render/DrawingLoad.h"
#include "engine/render/qt/RenderOutput.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QScreen>
#include <QtDebug>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace kel;

namespace {

const char* const kNoPrinter = "標準プリンタが存在しないか、設定に問題があります";

// Rounded half up by truncation, as every pixel size of the paper.
int32_t Px(double mm, double dpi) {
    return int32_t(mm * dpi / 25.4 + 0.5);
}

void Convert(TVvSize& vv, double dpiX, double dpiY) {
    vv.iSizeWd = vv.dSizeW * dpiX / 25.4;
    vv.iSizeHd = vv.dSizeH * dpiY / 25.4;
    vv.iSizeW = Px(vv.dSizeW, dpiX);
    vv.iSizeH = Px(vv.dSizeH, dpiY);
    vv.iLeft = Px(vv.dLeft, dpiX);
    vv.iTop = Px(vv.dTop, dpiY);
    vv.iWakuW = Px(vv.dWakuW, dpiX);
    vv.iWakuH = Px(vv.dWakuH, dpiY);
}

// The paper on the printer: fitted onto the printable area when it is more
// than one pixel larger than the physical page and fitting is asked for.
void PrinterPixels(QPrinter& printer, bool fitPage, double zoomValue, TVvSize& vv) {
    const double res = printer.resolution();
    if (zoomValue != 0) {
        Convert(vv, res * zoomValue / 100, res * zoomValue / 100);
        return;
    }
    const QPageLayout layout = printer.pageLayout();
    const QRect full = layout.fullRectPixels(int(res));
    const QRect paint = layout.paintRectPixels(int(res));
    const bool tooLarge = Px(vv.dSizeW, res) > full.width() + 1 || Px(vv.dSizeH, res) > full.height() + 1;
    if (!fitPage || !tooLarge || vv.dSizeW <= 0 || vv.dSizeH <= 0) {
        Convert(vv, res, res);
        return;
    }
    const double f =
        std::min((paint.width() - paint.left()) / vv.dSizeW, (paint.height() - paint.top()) / vv.dSizeH);
    vv.iSizeWd = vv.dSizeW * f;
    vv.iSizeHd = vv.dSizeH * f;
    vv.iSizeW = int32_t(vv.dSizeW * f);
    vv.iSizeH = int32_t(vv.dSizeH * f);
    vv.iWakuW = int32_t(vv.dWakuW * f);
    vv.iWakuH = int32_t(vv.dWakuH * f);
    vv.iLeft = int32_t(vv.dLeft * f);
    vv.iTop = int32_t(vv.dTop * f);
}

bool IsOurPrinter(void* printer) {
    return printer && printer == static_cast<void*>(&EnginePrinter());
}

template <class F> void Guarded(const char* name, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        qWarning("%s: %s", name, e.what());
    } catch (...) {
        qWarning("%s failed", name);
    }
}

} // namespace

void brelDovPrintOut2(void* Printer, TPlotCtl* PlotCtl, bool FitPage, bool Gray) {
    CBoundaryVoid([&] {
        if (!IsOurPrinter(Printer) || !PlotCtl)
            return;
        TPrintJob* job = RunningPrintJob(EnginePrinter());
        if (!job)
            throw EKelError("brelDovPrintOut3: BeginDocが実行されていません");
        job->PrintDrawing(PlotCtl, FitPage, Gray);
    });
}

void brelDovPrintOut2_File(void* Printer, const char* DovFile, bool FitPage, bool Gray) {
    CBoundaryVoid([&] {
        if (!IsOurPrinter(Printer))
            return;
        TFileDrawing d(AnsiFileName(DovFile), true, true);
        if (!d.Loaded)
            return;
        TPrintJob* job = RunningPrintJob(EnginePrinter());
        if (!job)
            throw EKelError("brelDovPrintOut3: BeginDocが実行されていません");
        job->PrintDrawing(d.P, FitPage, Gray);
    });
}

void brelDovPrintOutEx(void* Printer, TPlotCtl* PlotCtl, bool FitPage, bool Gray, void* Reserved) {
    (void)Reserved;
    CBoundaryVoid([&] {
        if (!IsOurPrinter(Printer) || !PlotCtl || !IsTableRecord(PlotCtl->lpViewAngle[0]))
            return;
        // On a running job (a host's) the drawing goes on its sheet and the
        // job is ended; otherwise on a job of its own.
        if (TPrintJob* running = RunningPrintJob(EnginePrinter())) {
            running->PrintDrawing(PlotCtl, FitPage, Gray);
            running->End();
            return;
        }
        TPrintJob job(EnginePrinter());
        if (!job.Printer())
            throw EKelError(std::string("brelDovPrintOutEx: ") + kNoPrinter);
        if (!job.Begin(QString(), EditSwitches().OffsetPrintArea && !FitPage))
            throw EKelError("brelDovPrintOutEx: the print job did not start");
        job.PrintDrawing(PlotCtl, FitPage, Gray);
        job.End();
    });
}

void brelDovPrintOutEx_File(void* Printer, const char* DovFile, bool FitPage, bool Gray, void* Reserved) {
    CBoundaryVoid([&] {
        if (!IsOurPrinter(Printer))
            return;
        TFileDrawing d(AnsiFileName(DovFile), true, true);
        if (d.Loaded)
            brelDovPrintOutEx(Printer, d.P, FitPage, Gray, Reserved);
    });
}

void brelGetPixel(void* Printer, int32_t Mode, int32_t Zoom, bool FitPage, TVvSize* VvSize,
                  double ZoomValue) {
    // Only the library's own printer object is taken; a host's pointer to
    // anything else is never read.
    if (!VvSize || Printer != static_cast<void*>(&EnginePrinter()))
        return;
    try {
        TVvSize& vv = *VvSize;
        const int32_t zoom = Zoom == 0 ? 1 : Zoom;
        if (Mode == 1) {
            std::unique_ptr<QPrinter> printer = PrinterHook() ? PrinterHook()() : nullptr;
            if (!printer) {
                qWarning("brelGetPixel: %s", kNoPrinter);
                return;
            }
            PrinterPixels(*printer, FitPage, ZoomValue, vv);
        } else if (Mode == 2 || Mode == 3) {
            Convert(vv, GetMetafileDpi(), GetMetafileDpi());
        } else {
            const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                        ? QGuiApplication::primaryScreen()
                                        : nullptr;
            const double dx = screen ? screen->logicalDotsPerInchX() : 0;
            const double dy = screen ? screen->logicalDotsPerInchY() : 0;
            Convert(vv, dx, dy);
            vv.iSizeZW = int32_t(vv.dSizeW * dx / 25.4 * zoom / 100 + 0.5);
            vv.iSizeZH = int32_t(vv.dSizeH * dy / 25.4 * zoom / 100 + 0.5);
            vv.iWakuZW = int32_t(vv.dWakuW * dx / 25.4 * zoom / 100 + 0.5);
            vv.iWakuZH = int32_t(vv.dWakuH * dy / 25.4 * zoom / 100 + 0.5);
            vv.iLeftZ = int32_t(vv.dLeft * dx / 25.4 * zoom / 100 + 0.5);
            vv.iTopZ = int32_t(vv.dTop * dy / 25.4 * zoom / 100 + 0.5);
        }
        vv.iZoom = zoom;
    } catch (const std::exception& e) {
        qWarning("brelGetPixel: %s", e.what());
    } catch (...) {
        qWarning("brelGetPixel failed");
    }
}

bool brelDovPrintOut_List(void* Printer, int32_t Count, const TDovFileList* List, bool FitPage, bool Gray) {
    bool confirmed = false;
    Guarded("brelDovPrintOut_List", [&] {
        if (!IsOurPrinter(Printer) || Count < 0 || (Count > 0 && !List))
            return;
        // The printer object's settings are the run's; whatever the run
        // changes on it is put back on every way out.
        TPrinterObject& object = EnginePrinter();
        const TScopedSetter restore(object);
        TPrintJob job(object);
        auto field = [](const char* bytes, size_t max) { return std::string(bytes, strnlen(bytes, max)); };
        TBrelPrintDlg dlg;
        dlg.setWindowTitle(QStringLiteral("印刷"));
        dlg.SetPrinter(job.Printer());
        dlg.SetShowAutoPaper(brelGetAutoOrientation());
        dlg.SetShowPaperSize(brelGetPaperSizeVisible());
        dlg.SetMode(1);
        dlg.cbxPrintZoom->setChecked(FitPage);
        dlg.cbxPrintMono->setChecked(Gray);
        for (int32_t i = 0; i < Count; ++i)
            dlg.AddPage(QString::fromStdString(FromAnsi(field(List[i].lpComment, sizeof List[i].lpComment))),
                        PagePaperOfFile(FromAnsi(field(List[i].lpFileName, sizeof List[i].lpFileName))),
                        true);
        TMesForm mes;
        const bool ok = dlg.Execute();
        dlg.SetPrinter(nullptr);
        if (!ok)
            return;
        confirmed = true;
        const std::vector<int32_t> pages = dlg.GetPrintIdx();
        QPrinter* printer = job.Printer();
        if (pages.empty() || !printer)
            return;
        const bool fit = dlg.PrintZoom(), gray = dlg.PrintMono(), autoPaper = dlg.AutoPaper();
        printer->setCopyCount(dlg.Copies());
        printer->setCollateCopies(dlg.PrintCollate());
        object.DevMode.dmFields |= DM_COLLATE;
        object.DevMode.dmCollate = dlg.PrintCollate() ? 1 : 0;
        mes.show();
        mes.SetMes(QStringLiteral("印刷開始..."));
        try {
            const int32_t n = int32_t(pages.size());
            for (int32_t k = 0; k < n && !mes.Cancelled(); ++k) {
                const int32_t i = pages[size_t(k)];
                if (i < 0 || i >= Count)
                    continue;
                // The entry holds the name in the system code page, as the loader takes it.
                TFileDrawing d(AnsiFileName(field(List[i].lpFileName, sizeof List[i].lpFileName).c_str()),
                               true, true);
                // Each page on its own paper when the dialog says so.
                if (autoPaper && d.Loaded && IsTableRecord(d.P->lpViewAngle[0]))
                    SetPrinterPaperOfPage(*printer, PagePaperOf(d.P));
                if (!job.Printing()) {
                    if (!job.Begin(QString(), EditSwitches().OffsetPrintArea && !fit))
                        break;
                } else if (!job.NewSheet()) {
                    throw EKelError("new sheet refused");
                }
                mes.SetMes(QStringLiteral("ページ  %1/%2を印刷中...").arg(i + 1).arg(n));
                if (d.Loaded)
                    job.PrintDrawing(d.P, fit, gray);
                // Only the progress window takes input meanwhile (it is
                // modal): its cancel button, its painting.
                QCoreApplication::processEvents();
            }
            job.End();
            mes.SetMes(QString());
            mes.hide();
            ApplyPrinterObject(object, *printer);
        } catch (...) {
            job.End();
            mes.SetMes(QString());
            if (PrintErrorHook())
                PrintErrorHook()(
                    nullptr,
                    QStringLiteral("印刷処理に失敗しました\r\nプリンタの設定などを確認してください"));
        }
    });
    return confirmed;
}
