/*
 * Small helpers for output: display names of figure types, paper sizes from names such as "A4",
 * the viewport rectangle in pixels, and access to the engine's printer settings. The printer
 * exports all work on the one object EnginePrinter() returns, so a change made through one is seen
 * by the others.
 */
#include "engine/render/OutputMisc.h"

#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

AnsiString HeaderTypeName(const THeader* h, bool omitSuffix) {
    if (!h)
        return AnsiString(std::string_view("(null pointer)"));
    std::string name = KindName(h->nType);
    if (h->nType == BREL_ROUTE && !omitSuffix && h->lpData) {
        int32_t kind = 0;
        // The route kind is the second int32 of the record; memcpy reads it without assuming
        // alignment.
        std::memcpy(&kind, static_cast<const unsigned char*>(h->lpData) + sizeof(int32_t), sizeof kind);
        name += RouteKindCaption(kind);
    }
    return ToAnsi(name);
}

AnsiString GetHeaderTypeName(const THeader* h) {
    return HeaderTypeName(h, false);
}

AnsiString GetTypeCodeName(int32_t code) {
    // The zeroed header has no data record, so only the type code counts.
    THeader h{};
    h.nType = uint32_t(code);
    return HeaderTypeName(&h, true);
}

void SetPaperName(TDiskSetPaper& paper, const char* ansiName) {
    std::memset(&paper, 0, sizeof paper);
    if (!ansiName || !ansiName[0])
        return;
    const char c = ansiName[0];
    int32_t d = ansiName[1] - '0';
    double w = 0, h = 0;
    if (c == 'A' || c == 'a') {
        w = 841;
        h = 1189;
    } else if (c == 'B' || c == 'b') {
        w = 1030;
        h = 1456;
    }
    // An odd number is half of the size before it, turned upright. "A3" gives 594 x 841, then f =
    // 2 gives 297 x 420; "A4" is even and f = 4 gives 210 x 297. Other letters leave both sizes 0.
    if (d % 2 != 0) {
        h = std::trunc(h / 2);
        std::swap(h, w);
        d -= 1;
    }
    const int32_t k = d / 2;
    const double f = double(uint32_t(1) << (uint32_t(k) & 31));
    paper.nWidth = std::trunc(w / f);
    paper.nHeight = std::trunc(h / f);
}

void SetPaperName(TDiskSetPaper& paper, const std::u16string& name) {
    const AnsiString a = ToAnsi(Utf16ToUtf8(name));
    SetPaperName(paper, a.c_str());
}

} // namespace kel

using namespace kel;

extern "C" {

KEL_EXPORT gdi::TGdiRect brelGetMgrVpRect(TMgrCtrl* ctx) {
    return kel::CBoundary<gdi::TGdiRect>(gdi::TGdiRect{0, 0, 0, 0}, [&]() -> gdi::TGdiRect {
        if (!ctx || (ctx->nModeFlag & 0xFF) == 1)
            return {0, 0, 0, 0};
        gdi::TGdiRect r;
        r.left = ctx->lvpOffset[0];
        r.right = ctx->lvpOffset[0] + ctx->lvpPixel[0];
        // The offset counts from the bottom while the result counts from the top: height 800,
        // offset 100 and extent 300 give bottom 700 and top 400.
        r.bottom = ctx->lvvPixel[1] - ctx->lvpOffset[1];
        r.top = r.bottom - ctx->lvpPixel[1];
        // Negative extents would leave the edges reversed.
        if (r.left > r.right)
            std::swap(r.left, r.right);
        if (r.top > r.bottom)
            std::swap(r.top, r.bottom);
        return r;
    });
}

KEL_EXPORT void brelGetPrinterSetting(TPrinterObject* printer) {
    kel::CBoundaryVoid([&] {
        if (printer)
            CopyPrinterSetting(*printer, EnginePrinter());
    });
}

KEL_EXPORT void brelSetPrinterSetting(TPrinterObject* printer) {
    kel::CBoundaryVoid([&] {
        if (printer)
            CopyPrinterSetting(EnginePrinter(), *printer);
    });
}

KEL_EXPORT std::int32_t brelSetPrinterPaper(std::int32_t paper) {
    // 0 is both the normal result and the boundary's fallback.
    return kel::CBoundary(0, [&]() -> std::int32_t {
        SetPrinterPaperSize(EnginePrinter(), int16_t(paper));
        return 0;
    });
}

} // extern "C"
