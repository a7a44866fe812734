#include "engine/editwin/ui/PrintExports.h"

#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelColor.h"
#include "engine/editwin/PrintPages.h"
#include "engine/editwin/ui/PrintDlg.h"
#include "engine/raster/PrinterInfo.h"
#include "engine/render/DrawParam.h"
#include "engine/render/DrawingLoad.h"
#include "engine/render/qt/RenderOutput.h"
#include "platform/sys/Codec.h"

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

// A drawing loaded from a file with line weights shown, freed on every way
// out; the first stored view stands in for view 0 while it is printed.
struct TFileDrawing {
    explicit TFileDrawing(const char* file) : P(NewPlotCtl()) {
        Loaded = file && brelFileToMem(file, P);
        if (Loaded && !IsTableRecord(P->lpViewAngle[0]))
            for (int i = 1; i < kViewCount && !Alias; ++i)
                if (IsTableRecord(P->lpViewAngle[i]))
                    P->lpViewAngle[0] = Alias = P->lpViewAngle[i];
        if (Loaded)
            P->bLWDisp = true;
    }
    ~TFileDrawing() {
        if (Alias && P->lpViewAngle[0] == Alias)
            P->lpViewAngle[0] = nullptr;
        DeletePlotCtl(P);
    }
    TFileDrawing(const TFileDrawing&) = delete;
    TFileDrawing& operator=(const TFileDrawing&) = delete;
    TPlotCtl* P;
    TSetViewAngle* Alias = nullptr;
    bool Loaded = false;
};

// Drawings on a printer as a host asks: the papers fitted onto the
// printable area when fitPage is set (reduced only), every figure in black
// when gray is set; the colour mode is restored on every way out.
bool PrintForHost(const std::vector<TPlotCtl*>& plots, QPrinter& printer, bool fitPage, bool gray) {
    auto scale = [&](size_t i) {
        double w = 0, h = 0;
        View0Paper(plots[i], w, h);
        const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
        return PrintScaleFactor(w, h, area.width(), area.height(), fitPage, 0);
    };
    int32_t mode = 0;
    uint32_t fixed = 0;
    brelGetColorMode(&mode, &fixed);
    if (gray)
        brelSetColorMode(16, fixed);
    struct TRestore {
        int32_t Mode;
        uint32_t Fixed;
        ~TRestore() { brelSetColorMode(Mode, Fixed); }
    } restore{mode, fixed};
    return PrintDrawingPages(plots, &printer, nullptr, scale);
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
    (void)FitPage;
    (void)Gray;
    if (!IsOurPrinter(Printer) || !PlotCtl)
        return;
    qWarning("brelDovPrintOut3: BeginDocが実行されていません");
}

void brelDovPrintOut2_File(void* Printer, const char* DovFile, bool FitPage, bool Gray) {
    Guarded("brelDovPrintOut2_File", [&] {
        if (!IsOurPrinter(Printer))
            return;
        TFileDrawing d(DovFile);
        if (d.Loaded)
            brelDovPrintOut2(Printer, d.P, FitPage, Gray);
    });
}

void brelDovPrintOutEx(void* Printer, TPlotCtl* PlotCtl, bool FitPage, bool Gray, void* Reserved) {
    (void)Reserved;
    Guarded("brelDovPrintOutEx", [&] {
        if (!IsOurPrinter(Printer) || !PlotCtl || !IsTableRecord(PlotCtl->lpViewAngle[0]))
            return;
        std::unique_ptr<QPrinter> printer = PrinterHook() ? PrinterHook()() : nullptr;
        if (!printer) {
            qWarning("brelDovPrintOutEx: %s", kNoPrinter);
            return;
        }
        if (!PrintForHost({PlotCtl}, *printer, FitPage, Gray))
            qWarning("brelDovPrintOutEx: the print job did not start");
    });
}

void brelDovPrintOutEx_File(void* Printer, const char* DovFile, bool FitPage, bool Gray, void* Reserved) {
    Guarded("brelDovPrintOutEx_File", [&] {
        if (!IsOurPrinter(Printer))
            return;
        TFileDrawing d(DovFile);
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
        std::unique_ptr<QPrinter> printer = PrinterHook() ? PrinterHook()() : nullptr;
        TBrelPrintDlg dlg;
        dlg.setWindowTitle(QStringLiteral("印刷"));
        dlg.SetPrinter(printer.get());
        dlg.SetMode(1);
        for (int32_t i = 0; i < Count; ++i) {
            const std::string comment(List[i].lpComment,
                                      strnlen(List[i].lpComment, sizeof List[i].lpComment));
            dlg.AddPage(QString::fromStdString(FromAnsi(comment)), TPagePaper{}, true);
        }
        if (!dlg.Execute())
            return;
        confirmed = true;
        std::vector<int32_t> pages = dlg.GetPrintIdx();
        if (pages.empty() || !printer)
            return;
        printer->setCopyCount(dlg.Copies());
        printer->setCollateCopies(dlg.PrintCollate());
        std::vector<std::unique_ptr<TFileDrawing>> files;
        std::vector<TPlotCtl*> plots;
        for (int32_t i : pages) {
            if (i < 0 || i >= Count)
                continue;
            const std::string name(List[i].lpFileName,
                                   strnlen(List[i].lpFileName, sizeof List[i].lpFileName));
            files.push_back(std::make_unique<TFileDrawing>(name.c_str()));
            if (files.back()->Loaded && IsTableRecord(files.back()->P->lpViewAngle[0]))
                plots.push_back(files.back()->P);
        }
        try {
            if (!plots.empty() && !PrintForHost(plots, *printer, FitPage, Gray))
                qWarning("brelDovPrintOut_List: the print job did not start");
        } catch (...) {
            if (PrintErrorHook())
                PrintErrorHook()(
                    nullptr,
                    QStringLiteral("印刷処理に失敗しました\r\nプリンタの設定などを確認してください"));
        }
    });
    return confirmed;
}
