#pragma once
// Map sheet codes of Japanese public-survey base maps (zone, 1:50000 sheet
// letters and the finer divisions) read from a file name, the sheet's
// rectangle in the zone's plane coordinates, and the world file that
// georeferences a scan of the sheet.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

struct TDMGeoInfo {
    bool Succeeded = false;
    int32_t Lv = 0;   // 500, 1000, 1250, 2500 or 5000
    std::string Text; // the sheet code matched, without the zone
    bool ValidAxisNo = false;
    int32_t AxisNo = 0; // plane rectangular coordinate zone; 9 when absent
    double x = 0;       // north edge (surveying X, metres)
    double y = 0;       // west edge (surveying Y, metres)
    double w = 0;       // east-west extent
    double h = 0;       // north-south extent

    // Fills the record from the first sheet code found in text; a text
    // without one leaves the record cleared with Succeeded false.
    void Analyze(std::string_view text);
    // Narrows the rectangle to cell (c, e) of an a x b division.
    void Divide(int32_t a, int32_t b, int32_t c, int32_t e);
    // The six lines of a world file for an image of width x height pixels
    // covering the sheet. A width or height of 0 or less raises ERangeError.
    void MakeWorldFile(std::vector<std::string>& list, int32_t width, int32_t height) const;
    // MakeWorldFile saved as the file through the safe saver
    // (platform/win/SafeFile.h); EFCreateError or EWriteError when it cannot
    // be written, the previous file kept.
    void SaveWorldFile(const std::string& fileName, int32_t width, int32_t height) const;
};

// The number format of world files: 16 significant digits, at most
// 15 - (integer digits) decimals, trailing zeros dropped but one kept;
// NaN and infinities give 0.0. Locale-independent.
std::string FloatToPreciseStr(double v);

} // namespace kel
