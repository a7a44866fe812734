#pragma once
// The user line types and line widths of an SXF settings table: what the
// two master dialogs show and read back, their preview, and how an edit
// session decides whether the caller's table changed.
#include "engine/sxf/SxfConst.h"

#include <string>
#include <vector>

namespace kel {

// User entries: types 16..31, widths 10..15 (grid rows 1..16 and 1..6).
inline constexpr int kSxfUserStyleFirst = 16, kSxfUserStyleCount = 16;
inline constexpr int kSxfUserWidthFirst = 10, kSxfUserWidthCount = 6;

// "3,1,0.5,1": the used pairs (segment, blank) up to the first pair of two
// zeros, each number in its shortest decimal form.
std::string SxfPatternText(const TSXFLineStyle& Style);
// Four (segment, blank) rows into the pattern: the fifth pair cleared, Seg
// one past the last pair that is not all zero (0 when none).
void SxfReadPattern(TSXFLineStyle& Style, const double Rows[4][2]);
// Names compared exactly (case counts), Seg and all ten values bit for bit.
bool SxfLineStyleEquals(const TSXFLineStyle& a, const TSXFLineStyle& b);
// A user width typed in millimetres as stored: Trunc(mm × 100 + 0.1).
std::int32_t SxfUserWidthFromMm(double mm);

// The preview strip: the pattern five times across Width (pen moves and
// lines as x positions), then a line to the right edge; a pattern without
// length is one solid line.
struct TSxfPreviewStroke {
    int x1, x2;
};
std::vector<TSxfPreviewStroke> SxfPreviewStrokes(const TSXFLineStyle& Style, int Width);

// The 16 standard types' names and patterns over the 16 user types.
void SxfUserStylesFromStandard(TSXFLineStyles& Styles);

// An edit session of the line types: Begin restores the caller's standard
// types (Changed() tells whether any differed) and copies the table; the
// dialog edits Edited(); End(ok) writes the edited types back when OK and
// anything differs, and answers whether the caller's table changed.
class TSxfStyleEdit {
public:
    explicit TSxfStyleEdit(TSXFLineStyles& Table);
    TSXFLineStyles& Edited() noexcept { return FEdited; }
    bool Changed() const noexcept { return FChanged; }
    bool End(bool Ok);

private:
    TSXFLineStyles& FTable;
    TSXFLineStyles FEdited;
    bool FChanged = false;
};

// The same for the widths; the dialog hands the user widths in mm.
class TSxfWidthEdit {
public:
    explicit TSxfWidthEdit(TSXFLineWidths& Table);
    double UserMm(int Row) const; // row 0..5
    bool Changed() const noexcept { return FChanged; }
    bool End(bool Ok, const double (&UserMm)[kSxfUserWidthCount]);

private:
    TSXFLineWidths& FTable;
    bool FChanged = false;
};

} // namespace kel
