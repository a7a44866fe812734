#include "engine/editwin/PrintPages.h"

#include "engine/render/DrawParam.h"

#include <algorithm>
#include <cstdio>

namespace kel {

TPagePaper PagePaperOf(const TPlotCtl* plot) {
    double w = 0, h = 0;
    View0Paper(plot, w, h);
    TPagePaper p;
    p.Width = std::min(w, h);
    p.Length = std::max(w, h);
    p.Landscape = w > h;
    return p;
}

void APaperSize(int32_t n, double& shortMm, double& longMm) noexcept {
    static constexpr double kSides[8] = {1189, 841, 594, 420, 297, 210, 148, 105};
    if (n < 0 || n > 6) {
        shortMm = longMm = 0;
        return;
    }
    shortMm = kSides[n + 1];
    longMm = kSides[n];
}

int32_t PaperKindOfSize(double shortMm) noexcept {
    for (int32_t n = 6; n >= 0; --n) {
        double s = 0, l = 0;
        APaperSize(n, s, l);
        if (s >= shortMm)
            return n;
    }
    return -1;
}

TPrinterPaper PrinterPaperOfPage(const TPagePaper& page) noexcept {
    TPrinterPaper r;
    r.ShortMm = page.Width;
    r.LongMm = page.Length;
    if (page.Width <= 0 || page.Length <= 0)
        return r;
    for (int32_t n = 6; n >= 0; --n) {
        double s = 0, l = 0;
        APaperSize(n, s, l);
        if (s + 0.5 >= page.Width && l + 0.5 >= page.Length) {
            r.Kind = n;
            r.ShortMm = s;
            r.LongMm = l;
            return r;
        }
    }
    return r;
}

double PrintScaleFactor(double paperWmm, double paperHmm, double printableWmm, double printableHmm, bool fit,
                        double zoomPercent) noexcept {
    if (zoomPercent > 0)
        return zoomPercent / 100;
    if (!fit || paperWmm <= 0 || paperHmm <= 0 || printableWmm <= 0 || printableHmm <= 0)
        return 1;
    const double f = std::min(printableWmm / paperWmm, printableHmm / paperHmm);
    return f < 1 ? f : 1;
}

int32_t PrinterPaperCode(double shortMm) noexcept {
    switch (PaperKindOfSize(shortMm)) {
    case 2:
        return 66;
    case 3:
        return 8;
    case 4:
        return 9;
    case 5:
        return 11;
    case 6:
        return 70;
    default:
        return 256;
    }
}

void MaxPaperSize(const std::vector<TPagePaper>& papers, const std::vector<int32_t>* indexes,
                  double& maxWidth, double& maxLength) noexcept {
    maxWidth = maxLength = 0;
    auto take = [&](const TPagePaper& p) {
        maxWidth = std::max(maxWidth, p.Width);
        maxLength = std::max(maxLength, p.Length);
    };
    if (!indexes || indexes->empty()) {
        for (const TPagePaper& p : papers)
            take(p);
        return;
    }
    for (int32_t i : *indexes)
        if (i >= 0 && i < int32_t(papers.size()))
            take(papers[size_t(i)]);
}

std::string PaperSizeLineText(double maxWidth, double maxLength) {
    if (!(maxWidth > 0 && maxLength > 0))
        return "用紙サイズ無効";
    std::string name = "カスタム用紙";
    const int32_t n = PaperKindOfSize(maxWidth);
    if (n >= 0) {
        double s = 0, l = 0;
        APaperSize(n, s, l);
        name = "A" + std::to_string(n);
        if (maxLength > l)
            name += "長尺";
    }
    char sizes[96];
    std::snprintf(sizes, sizeof sizes, " (%.0f×%.0f [mm])", maxWidth, maxLength);
    return name + sizes;
}

} // namespace kel
