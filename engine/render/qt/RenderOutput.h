#pragma once
// Drawings onto images, PDF pages and printers through the QPainter device:
// the drawing's view 0 on its paper at a resolution, under the render lock.
#include "engine/drawing/PlotCtl.h"

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

class QPrinter;
namespace kel::gdi {
class TQtPrinterDevice;
}

namespace kel {

// Draw orders: as the draw-order type says, or one of them.
enum class ERenderOrder { Default, Chain, Layer, Area };

// The paper of view 0 at dpi (white background).
QImage RenderToImage(TPlotCtl* plot, double dpi, ERenderOrder order = ERenderOrder::Default);
// A one-page PDF of the paper of view 0; false when the file cannot be written.
bool RenderToPdf(TPlotCtl* plot, const QString& fileName, int dpi = 600);
#ifdef KEL_GDI_HAVE_PRINTER
// Prints view 0 on one page of a printer the caller has set up.
bool PrintDrawing(TPlotCtl* plot, QPrinter* printer);
// Prints the drawings on consecutive pages of one job; before each page
// layout(i) may set that page's paper and orientation on the printer.
// False when the job does not start. scale(i), when given, is the factor
// page i's paper is drawn at.
bool PrintDrawingPages(const std::vector<TPlotCtl*>& plots, QPrinter* printer,
                       const std::function<void(size_t)>& layout,
                       const std::function<double(size_t)>& scale = {});
// Draws view 0 on the current page of a job that the caller runs on dev
// (a device on printer), at the printer's resolution times scale.
bool PrintDrawingOnPage(TPlotCtl* plot, gdi::TQtPrinterDevice& dev, QPrinter& printer, double scale = 1.0);
#endif

} // namespace kel
