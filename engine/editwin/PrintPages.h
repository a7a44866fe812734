#pragma once
// The paper side of printing from the edit window: the paper of each page,
// the A-series paper that covers a size, the printer's paper code of it and
// the text of the largest paper of the chosen pages.
#include "engine/drawing/PlotCtl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

// One page's paper: the shorter and the longer side in millimetres (both 0
// when the page's file could not be read) and whether it lies landscape.
struct TPagePaper {
    double Width = 0, Length = 0;
    bool Landscape = false;
};

// The paper of a drawing's current view as it is plotted.
TPagePaper PagePaperOf(const TPlotCtl* plot);
// The paper of a drawing file's current view; 0 x 0 when it cannot be read.
TPagePaper PagePaperOfFile(const std::string& file);

// The smallest A-series paper (0 for A0 .. 6 for A6) whose shorter side
// covers shortMm; -1 when none does (shorter side above 841 mm).
int32_t PaperKindOfSize(double shortMm) noexcept;
// The sides of A-series paper n in millimetres.
void APaperSize(int32_t n, double& shortMm, double& longMm) noexcept;
// The printer's paper code of a page: A2 66, A3 8, A4 9, A5 11, A6 70,
// anything else 256 (custom).
int32_t PrinterPaperCode(double shortMm) noexcept;

// The paper a printer takes for a page when paper follows the pages: the
// smallest A-series paper (A0 to A6) that holds both sides of the page,
// else the page's own size (a standard paper would cut it).
struct TPrinterPaper {
    int32_t Kind = -1; // 0..6 for A0..A6, -1 for the page's own size
    double ShortMm = 0, LongMm = 0;
};
TPrinterPaper PrinterPaperOfPage(const TPagePaper& page) noexcept;

// The factor a page's paper is drawn at on the printer: the percentage when
// one is given (above 0), else with fit the paper reduced onto the
// printable area when it is larger (never enlarged), else 1.
double PrintScaleFactor(double paperWmm, double paperHmm, double printableWmm, double printableHmm, bool fit,
                        double zoomPercent) noexcept;

// The largest sides over the chosen pages (all when indexes is empty).
void MaxPaperSize(const std::vector<TPagePaper>& papers, const std::vector<int32_t>* indexes,
                  double& maxWidth, double& maxLength) noexcept;
// "A2 (300×430 [mm])", "A4長尺 (…)", "カスタム用紙 (…)", or "用紙サイズ無効"
// when either side is not above 0.
std::string PaperSizeLineText(double maxWidth, double maxLength);

} // namespace kel
