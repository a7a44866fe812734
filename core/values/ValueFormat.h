#pragma once
// The value-to-text and text-to-value functions of the edit styles: how
// grids, edits, dialogs and reports format and read numbers, angles and
// stations. Formatters give the text right-aligned into a field of Keta
// columns (at most 256), or an empty text when it does not fit; readers give
// 0 for text that cannot be read. Text is UTF-8.
#include "core/values/StaText.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kel {

enum TPlotKamma : uint8_t { esKamma, esUnKamma };
enum TPlotSigned : uint8_t { esSigned, esUnSigned };

std::string NumberToText(TPlotKamma Kamma, TPlotSigned Signed, int Keta, int SKeta, double Value);
// Value in radians; a style above esSymDMS counts as esDMS, a normalisation
// above ndHalfToHalf as ndNone.
std::string AngleToText(TDegStyle DegStyle, TPlotSigned Signed, int Keta, int SKeta, TNormDeg NormDeg,
                        double Value);
// Value is a continuous distance in metres; a style above esKP counts as
// esDouro, a minus form above esStaKyori as esStaBack. ERangeError for a
// pitch of 0 or less.
std::string StationToText(TStaStyle StaStyle, TStaMinus LessSta, TPlotSigned Signed, int Keta, int SKeta,
                          int Pitch, TStaBreaks Breaks, double Value);

double TextToNumber(std::string_view Text);
double TextToAngle(std::string_view Text, TDegStyle DegStyle);
double TextToStation(std::string_view Text, TStaMinus LessSta, int Pitch, TStaBreaks Breaks);

// "12" -> "12-0-0", "12-30" -> "12-30-0", "" -> " 0-0-0".
std::string CompleteAngleText(std::string_view Text);
// "12+" -> "12+0", "3k" -> "3K0", "" -> "0+0".
std::string CompleteStationText(std::string_view Text);
// An integer as settings and grids write it: an optional sign, then
// decimal digits, or "$" or "0x" and hexadecimal digits; false for anything
// else (blanks included) or a value beyond Int64.
bool ParseIntText(std::string_view Text, std::int64_t& Value);

} // namespace kel
