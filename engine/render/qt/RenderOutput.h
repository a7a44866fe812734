#pragma once
// Drawings onto images, PDF pages and printers through the QPainter device:
// the drawing's view 0 on its paper at a resolution, under the render lock.
#include "engine/drawing/PlotCtl.h"

#include <QImage>
#include <QString>

class QPrinter;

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
#endif

} // namespace kel
