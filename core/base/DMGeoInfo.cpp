/*
 * Finds a map sheet code in a text and turns it into a rectangle, then into the world file for an
 * image of that sheet. Analyze tries the patterns one by one, and each match gets its own record,
 * which ApplyLevel narrows from one large base rectangle by repeated calls to Divide. One of the
 * matching records is then copied into the object. MakeWorldFile relies on that rectangle, so
 * Analyze has to succeed first.
 */
#include "core/base/DMGeoInfo.h"

#include "core/base/internal/DecimalDigits.h"
#include "platform/sys/KelError.h"
#include "platform/win/SafeFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel {

namespace {

// These tests know ASCII only and ignore the locale; bytes above 127 count as neither digit nor
// letter, so they can border a code.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool InRange(char c, char lo, char hi) {
    char u = Upper(c);
    return u >= lo && u <= hi;
}

// Character classes of the digits and letters after the 1:50000 letters.
enum class TailClass { Digit, Row0to4, Quad1to4, LetterAtoE };

struct SheetPattern {
    int32_t Lv;
    std::vector<TailClass> Tail;
};

const std::vector<SheetPattern>& Patterns() {
    using T = TailClass;
    // Analyze picks its results by index, so the order of these entries must stay as it is.
    static const std::vector<SheetPattern> k = {
        {500, {T::Digit, T::Digit, T::Digit, T::Digit}},
        {1000, {T::Digit, T::Digit, T::Row0to4, T::LetterAtoE}},
        {1250, {T::Digit, T::Digit, T::Quad1to4, T::Quad1to4}},
        {2500, {T::Digit, T::Digit, T::Quad1to4}},
        {5000, {T::Digit, T::Digit}},
    };
    return k;
}

bool TailMatches(TailClass t, char c) {
    switch (t) {
    case TailClass::Digit:
        return IsDigit(c);
    case TailClass::Row0to4:
        return c >= '0' && c <= '4';
    case TailClass::Quad1to4:
        return c >= '1' && c <= '4';
    case TailClass::LetterAtoE:
        return InRange(c, 'A', 'E') && IsLetter(c);
    }
    return false;
}

// The sheet code of the pattern at p (letters not after a letter, the tail,
// then a non-digit); returns its length or 0.
size_t SheetAt(std::string_view t, size_t p, const SheetPattern& pat) {
    // A character is required on both sides of the code; Analyze pads the text with spaces so that
    // a code at either end still matches.
    if (p == 0 || IsLetter(t[p - 1]))
        return 0;
    const size_t len = 2 + pat.Tail.size();
    if (p + len >= t.size()) // a character must follow
        return 0;
    if (!(IsLetter(t[p]) && InRange(t[p], 'A', 'T')) || !(IsLetter(t[p + 1]) && InRange(t[p + 1], 'A', 'H')))
        return 0;
    if (IsLetter(t[p + 2]))
        return 0;
    for (size_t k = 0; k < pat.Tail.size(); ++k)
        if (!TailMatches(pat.Tail[k], t[p + 2 + k]))
            return 0;
    // Keeps a short code from matching the start of a longer one: JD12 is not found in JD123.
    if (IsDigit(t[p + len]))
        return 0;
    return len;
}

// Two digits between non-digits at p.
bool ZoneAt(std::string_view t, size_t p) {
    return p > 0 && p + 2 < t.size() && !IsDigit(t[p - 1]) && IsDigit(t[p]) && IsDigit(t[p + 1]) &&
           !IsDigit(t[p + 2]);
}

// Leftmost match of "(zone)?(sheet)(?=[^0-9])".
bool FindSheet(std::string_view t, const SheetPattern& pat, std::string& zone, std::string& sheet) {
    for (size_t p = 0; p < t.size(); ++p) {
        // The zone is tried first, at a position before the letters, so it is not lost to the bare
        // sheet. In 109JD12 the digit before 09 rules out a zone, and JD12 matches without one.
        if (ZoneAt(t, p)) {
            if (size_t n = SheetAt(t, p + 2, pat)) {
                zone.assign(t.substr(p, 2));
                sheet.assign(t.substr(p + 2, n));
                return true;
            }
        }
        if (size_t n = SheetAt(t, p, pat)) {
            zone.clear();
            sheet.assign(t.substr(p, n));
            return true;
        }
    }
    return false;
}

int Digit(char c) {
    return c - '0';
}

void Sheet50000(TDMGeoInfo& g) {
    // The second letter picks the column and the first the row, each cell being 40000 wide and
    // 30000 high. JD is column 3, row 9, which gives x = 30000 and y = -40000.
    g.Divide(8, 20, Upper(g.Text[1]) - 'A', Upper(g.Text[0]) - 'A');
}

void Sheet5000(TDMGeoInfo& g) {
    Sheet50000(g);
    g.Divide(10, 10, Digit(g.Text[3]), Digit(g.Text[2]));
}

void Quadrant(TDMGeoInfo& g, char c) {
    // Quadrants run 1 and 2 along the north, 3 and 4 along the south: 3 becomes column 0, row 1.
    const int n = Digit(c) - 1;
    g.Divide(2, 2, n % 2, n / 2);
}

void ApplyLevel(TDMGeoInfo& g) {
    g.w = 320000;
    g.h = 600000;
    g.x = 300000;
    g.y = -160000;
    // Each level starts from the 4000 by 3000 cell of the first four characters; the cases below
    // divide it further.
    Sheet5000(g);
    switch (g.Lv) {
    case 2500:
        Quadrant(g, g.Text[4]);
        break;
    case 1250:
        Quadrant(g, g.Text[4]);
        Quadrant(g, g.Text[5]);
        break;
    case 1000:
        g.Divide(5, 5, Upper(g.Text[5]) - 'A', Digit(g.Text[4]));
        break;
    case 500:
        g.Divide(10, 10, Digit(g.Text[5]), Digit(g.Text[4]));
        break;
    default:
        break;
    }
}

} // namespace

void TDMGeoInfo::Divide(int32_t a, int32_t b, int32_t c, int32_t e) {
    // The extents shrink first because the offsets below are counted in cells of the new size.
    // Rows go south, so x falls while y grows eastward.
    w = w / a;
    h = h / b;
    x = x - h * e;
    y = y + w * c;
}

void TDMGeoInfo::Analyze(std::string_view text) {
    const std::string t = " " + std::string(text) + " ";
    std::vector<TDMGeoInfo> hits;
    for (const SheetPattern& pat : Patterns()) {
        TDMGeoInfo g;
        std::string zone, sheet;
        if (FindSheet(t, pat, zone, sheet)) {
            g.Succeeded = true;
            g.Lv = pat.Lv;
            g.Text = sheet;
            if (zone.size() == 2) {
                g.ValidAxisNo = true;
                g.AxisNo = Digit(zone[0]) * 10 + Digit(zone[1]);
            } else {
                g.ValidAxisNo = false;
                g.AxisNo = 9;
            }
            // Needs Lv and Text set, since it selects the division by one and reads its cells from
            // the other.
            ApplyLevel(g);
        }
        hits.push_back(g);
    }
    // hits[0..4] are the levels 500, 1000, 1250, 2500, 5000 in that order.
    const TDMGeoInfo* result = nullptr;
    // The finest level wins: JD123A fits both 1000 and 2500, and 1000 is taken.
    for (const TDMGeoInfo& g : hits)
        if (g.Succeeded) {
            result = &g;
            break;
        }
    // Four digits from which the last two are 1 to 4 fit both 500 and 1250. JD1234 without a zone
    // is read as 1250, while 09JD1234 stays 500.
    if (result == &hits[0] && !hits[0].ValidAxisNo && hits[2].Succeeded)
        result = &hits[2];
    *this = result ? *result : TDMGeoInfo();
}

void TDMGeoInfo::MakeWorldFile(std::vector<std::string>& list, int32_t width, int32_t height) const {
    if (width <= 0 || height <= 0)
        throw ERangeError("world file: image size " + std::to_string(width) + " x " + std::to_string(height) +
                          " is not valid");
    const double px = w / width;
    const double py = h / height;
    list.clear();
    list.push_back(FloatToPreciseStr(px));
    list.push_back("0.0");
    list.push_back("0.0");
    list.push_back(FloatToPreciseStr(-py));
    // A world file gives the centre of the upper left pixel, east value first, hence the half
    // pixels and y before x. A 2000 by 1500 sheet at x = 27000, y = -32000 scanned at 4000 x 3000
    // has pixels of 0.5, giving -31999.75 and 26999.75.
    list.push_back(FloatToPreciseStr(y + px / 2));
    list.push_back(FloatToPreciseStr(x - py / 2));
}

void TDMGeoInfo::SaveWorldFile(const std::string& fileName, int32_t width, int32_t height) const {
    std::vector<std::string> lines;
    // Raises on a bad image size before the file is touched.
    MakeWorldFile(lines, width, height);
    std::string content;
    for (const std::string& l : lines)
        content += l + "\r\n";

    win::SaveFileSafely(fileName, content);
}

std::string FloatToPreciseStr(double v) {
    std::string s;
    if (!std::isfinite(v)) {
        s = "0.00000000";
    } else {
        char buf[400];
        // Counts the integer digits after rounding to a whole number: 9.7 counts as 10, so it gets
        // 13 decimals. The buffer holds the 309 digits of the largest double.
        auto r0 = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, 0);
        const int n = static_cast<int>(r0.ptr - buf);
        const int decimals = std::max(15 - n, 0);
        // One rounding, half away from zero, at the decimals or at the 16th
        // significant digit, whichever comes first. The digits are taken far
        // enough beyond that place (40 significant) that rounding them once
        // more gives the same result as rounding the exact binary value.
        internal::TDecimalRec rec = internal::DoubleToDecimal(v, 40);
        // More than 16 integer digits: round at the 16th digit by moving the
        // decimal point there and back.
        const int shift = std::max(rec.Exponent + decimals - 16, 0);
        rec.Exponent = static_cast<int16_t>(rec.Exponent - shift);
        internal::DecimalRound(rec, 0, decimals);
        rec.Exponent = static_cast<int16_t>(rec.Exponent + shift);
        s = internal::DecimalToText(rec, decimals, false);
    }
    // Only zeros behind a point may go; in a whole number they carry value. The point also stops
    // the loop, and 0.00000000 ends as 0.0.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.push_back('0');
    }
    return s;
}

} // namespace kel
