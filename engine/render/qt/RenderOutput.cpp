/*
 * Every entry point takes the render lock itself and then hands a painter device to PlotOnDevice,
 * which builds the view context for a resolution, brings the area index up to date and runs the
 * chosen draw order. The lock is a plain std::mutex, so a caller that already holds it would
 * deadlock. Apart from PrintDrawingOnPage, which draws on the caller's device, each function
 * creates its own device and ends it after drawing.
 */
#include "engine/render/qt/RenderOutput.h"

#include "engine/render/AreaIndex.h"
#include "engine/render/DrawParam.h"
#include "engine/render/DrawPlot.h"
#include "platform/gdi/qt/QtPainterDevice.h"
#ifdef KEL_GDI_HAVE_PRINTER
#include "platform/gdi/qt/QtPrinterDevice.h"
#include <QPrinter>
#endif

#include "engine/render/PlotSwitches.h"
#include "platform/sys/Codec.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>

#include <map>
#include <string>

namespace kel {

namespace {

// Gives 1.0 for a face that resolves to itself. A substitute is measured at 256 pixels and shrunk
// when its ascent plus descent is larger: a cell of 320 gives 256 / 320 = 0.8. The factor never
// exceeds 1, and each face is measured once.
double QtFontCellFactor(const char* ansiFace) {
    static std::mutex m;
    static std::map<std::string, double> cache;
    const std::string face = FromAnsi(std::string_view(ansiFace));
    std::lock_guard<std::mutex> lock(m);
    auto it = cache.find(face);
    if (it != cache.end())
        return it->second;
    const std::string family = gdi::ResolveFaceName(face);
    double f = 1.0;
    if (family != face) {
        QFont font(QString::fromStdString(family));
        font.setPixelSize(256);
        const QFontMetricsF fm(font);
        const double cell = fm.ascent() + fm.descent();
        if (cell > 256)
            f = 256 / cell;
    }
    cache.emplace(face, f);
    return f;
}

void PlotOnDevice(TPlotCtl* plot, gdi::TGdiDevice* dev, double dpi, ERenderOrder order) {
    SetFontCellFactor(&QtFontCellFactor);
    TMgrCtrl ctl{};
    SetupViewCtrl(plot, ctl, dev, dpi);
    // Needs the scale that SetupViewCtrl has just put into the context.
    EnsureAreaIndex(plot, ctl.lScale);
    const gdi::TGdiRect frame{0, 0, ctl.lvvPixel[0], ctl.lvvPixel[1]};
    switch (order) {
    case ERenderOrder::Default:
        brelPlot(&ctl, plot, &frame);
        break;
    case ERenderOrder::Chain:
        brelCalcRect(&ctl, plot);
        __DovPlot(&ctl, plot, &frame, nullptr);
        break;
    case ERenderOrder::Layer:
        brelPlot_LayerOrder(&ctl, plot, &frame);
        break;
    case ERenderOrder::Area:
        brelCalcRect(&ctl, plot);
        __DovPlot_Area(&ctl, plot, &frame, nullptr);
        break;
    }
}

} // namespace

QImage RenderToImage(TPlotCtl* plot, double dpi, ERenderOrder order) {
    if (!plot)
        return QImage();
    std::lock_guard<std::mutex> lock(RenderLock());
    double w = 0, h = 0;
    View0Paper(plot, w, h);
    gdi::TQtImageDevice dev(PaperPixels(w, dpi), PaperPixels(h, dpi), int(dpi));
    PlotOnDevice(plot, &dev, dpi, order);
    dev.End();
    // The deep copy lets the image outlive the local device.
    return dev.Image().copy();
}

bool RenderToPdf(TPlotCtl* plot, const QString& fileName, int dpi) {
    if (!plot)
        return false;
    std::lock_guard<std::mutex> lock(RenderLock());
    double w = 0, h = 0;
    View0Paper(plot, w, h);
    // Drawing goes to a temporary name, so a device that cannot start leaves an existing PDF
    // untouched.
    const QString temp = fileName + QStringLiteral(".tmp~");
    {
        gdi::TQtPdfDevice dev(temp, w, h, dpi);
        if (!dev.Painter())
            return false;
        PlotOnDevice(plot, &dev, dpi, ERenderOrder::Default);
        dev.End();
    }
    // QFile::rename does not overwrite, so the old file has to go first.
    QFile::remove(fileName);
    if (!QFile::rename(temp, fileName)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

#ifdef KEL_GDI_HAVE_PRINTER
bool PrintDrawing(TPlotCtl* plot, QPrinter* printer) {
    if (!plot || !printer)
        return false;
    std::lock_guard<std::mutex> lock(RenderLock());
    gdi::TQtPrinterDevice dev(printer);
    if (!dev.Painter())
        return false;
    PlotOnDevice(plot, &dev, printer->resolution(), ERenderOrder::Default);
    dev.End();
    return true;
}

// Page 0 is laid out before the device is created, later pages before NewPage. A null drawing
// leaves its page blank; a page that cannot be started also returns false, with earlier pages
// already drawn.
bool PrintDrawingPages(const std::vector<TPlotCtl*>& plots, QPrinter* printer,
                       const std::function<void(size_t)>& layout,
                       const std::function<double(size_t)>& scale) {
    if (!printer || plots.empty())
        return false;
    std::lock_guard<std::mutex> lock(RenderLock());
    if (layout)
        layout(0);
    gdi::TQtPrinterDevice dev(printer);
    if (!dev.Painter())
        return false;
    for (size_t i = 0; i < plots.size(); ++i) {
        if (i > 0) {
            if (layout)
                layout(i);
            if (!dev.NewPage())
                return false;
        }
        const double f = scale ? scale(i) : 1.0;
        // At 600 dpi a factor of 0.5 plots at 300, half size; zero, negative or NaN factors count
        // as 1.
        if (plots[i])
            PlotOnDevice(plots[i], &dev, printer->resolution() * (f > 0 ? f : 1.0), ERenderOrder::Default);
    }
    dev.End();
    return true;
}

// Neither starts a page nor ends the job; both stay with the caller.
bool PrintDrawingOnPage(TPlotCtl* plot, gdi::TQtPrinterDevice& dev, QPrinter& printer, double scale) {
    if (!plot || !dev.Painter())
        return false;
    std::lock_guard<std::mutex> lock(RenderLock());
    PlotOnDevice(plot, &dev, printer.resolution() * (scale > 0 ? scale : 1.0), ERenderOrder::Default);
    return true;
}
#endif

} // namespace kel
