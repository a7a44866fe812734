#pragma once
// The printer selection a module keeps (device, driver, port and a device
// mode of its own), copying it between printer objects, editing the paper
// size, and paper sizes of the ISO A and JIS B series by name. Printing
// itself is done by the output layer from such a selection.
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

inline constexpr uint32_t DM_ORIENTATION = 0x1;
inline constexpr uint32_t DM_PAPERSIZE = 0x2;
inline constexpr uint32_t DM_PAPERLENGTH = 0x4;
inline constexpr uint32_t DM_PAPERWIDTH = 0x8;
inline constexpr uint32_t DM_PRINTQUALITY = 0x400;
inline constexpr uint32_t DM_COLLATE = 0x8000;
inline constexpr int16_t DMPAPER_A4 = 9;
inline constexpr int16_t DMPAPER_A3 = 8;

// The device-mode fields the system edits (lengths in tenths of mm).
struct TDevMode {
    uint32_t dmFields = 0;
    int16_t dmOrientation = 1; // 1 portrait, 2 landscape
    int16_t dmPaperSize = DMPAPER_A4;
    int16_t dmPaperLength = 0;
    int16_t dmPaperWidth = 0;
    int16_t dmPrintQuality = 0;
    int16_t dmCollate = 0;
};

struct TPrinterObject {
    std::vector<std::u16string> Printers; // installed printers
    int32_t PrinterIndex = -1;
    std::u16string Device, Driver, Port;
    TDevMode DevMode;
    bool NoPrinters() const noexcept { return Printers.empty(); }
};

// The engine's own printer selection.
TPrinterObject& EnginePrinter();

// Nothing when either has no installed printers or both are the same
// object; otherwise the source's device, driver, port and a copy of its
// device mode.
void CopyPrinterSetting(TPrinterObject& dst, const TPrinterObject& src);
// Nothing without printers; otherwise paper size set, length and width cleared.
void SetPrinterPaperSize(TPrinterObject& printer, int16_t paperSize);
// "A4" 210 x 297, "B5" 182 x 257, "A-1" 1189 x 1682; other series and names
// shorter than two characters 0 x 0; a rest that is no integer raises
// EConvertError.
void GetPaperSizeMM(const std::string& name, int32_t& width, int32_t& height);

} // namespace kel
