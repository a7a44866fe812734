/*
 * Keeps one selection shared by the whole program, copies and edits selections, and works out
 * paper sizes by halving or doubling a base sheet. Copying and editing leave an object without
 * installed printers untouched, so both can be called before any printer is known.
 */
#include "engine/raster/PrinterInfo.h"

#include "platform/sys/KelError.h"

#include <cstdlib>

namespace kel {

TPrinterObject& EnginePrinter() {
    static TPrinterObject printer;
    return printer;
}

void CopyPrinterSetting(TPrinterObject& dst, const TPrinterObject& src) {
    if (&dst == &src || dst.NoPrinters() || src.NoPrinters())
        return;
    dst.Device = src.Device;
    dst.Driver = src.Driver;
    dst.Port = src.Port;
    dst.DevMode = src.DevMode;
    // The index refers to the target's own list, so it is looked up again by device name instead
    // of copied; without a match the old index stays.
    for (size_t i = 0; i < dst.Printers.size(); ++i)
        if (dst.Printers[i] == src.Device)
            dst.PrinterIndex = int32_t(i);
}

void SetPrinterPaperSize(TPrinterObject& printer, int16_t paperSize) {
    if (printer.NoPrinters())
        return;
    printer.DevMode.dmFields = (printer.DevMode.dmFields | DM_PAPERSIZE) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
    printer.DevMode.dmPaperSize = paperSize;
}

void GetPaperSizeMM(const std::string& name, int32_t& width, int32_t& height) {
    width = height = 0;
    if (name.size() < 2)
        return;
    std::string rest = name.substr(1);
    const size_t a = rest.find_first_not_of(' '), b = rest.find_last_not_of(' ');
    rest = a == std::string::npos ? std::string() : rest.substr(a, b - a + 1);
    char* end = nullptr;
    const long n0 = rest.empty() ? 0 : std::strtol(rest.c_str(), &end, 10);
    // Checked before the series letter, so "Cx" raises while "C4" gives 0 x 0. The limit of 20
    // keeps the shifts below at ten bits or fewer.
    if (rest.empty() || *end != 0 || n0 < -20 || n0 > 20)
        throw EConvertError("'" + rest + "' is not a valid integer value");
    int64_t w, h;
    switch (name[0]) {
    case 'A':
    case 'a':
        w = 841;
        h = 1189;
        break;
    case 'B':
    case 'b':
        w = 1030;
        h = 1456;
        break;
    default:
        return;
    }
    long n = n0;
    if (n >= 0) {
        if (n % 2) {
            // An odd step halves the long side and swaps the two: A5 starts at 841 x 1189, becomes
            // 594 x 841, and the shift by 2 gives 148 x 210.
            const int64_t t = h / 2;
            h = w;
            w = t;
            --n;
        }
        w >>= n / 2;
        h >>= n / 2;
    } else {
        n = -n;
        if (n % 2) {
            const int64_t t = w;
            w = h;
            h = 2 * t;
            --n;
        }
        w <<= n / 2;
        h <<= n / 2;
    }
    width = int32_t(w);
    height = int32_t(h);
}

} // namespace kel
