/*
 * Converts user line patterns and widths between their stored form and what is typed, shown or
 * previewed, and runs the two edit sessions on the caller's tables. Both sessions restore the
 * standard entries in their constructor, so the caller's table can change before anything is
 * edited. The style session edits a copy and writes it back in End, while the width session takes
 * the typed values only at End.
 */
#include "viewer/dialogs/SxfLineMasters.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

// Without a format or precision, to_chars gives the fewest digits that read back as the same
// double. It adds no terminating zero, so the end comes from r.ptr.
std::string Shortest(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

} // namespace

std::string SxfPatternText(const TSXFLineStyle& Style) {
    std::string out;
    // Held to 0 to 5 because Style has room for five pairs; a Seg outside that range would index
    // past the ten values.
    const int n = std::min(std::max(Style.Seg, 0), 5);
    for (int i = 0; i < n; ++i) {
        const double seg = Style.Style[static_cast<std::size_t>(2 * i)];
        const double blank = Style.Style[static_cast<std::size_t>(2 * i + 1)];
        if (seg == 0 && blank == 0)
            break;
        if (!out.empty())
            out += ",";
        out += Shortest(seg) + "," + Shortest(blank);
    }
    return out;
}

void SxfReadPattern(TSXFLineStyle& Style, const double Rows[4][2]) {
    int last = -1;
    for (int i = 0; i < 4; ++i) {
        Style.Style[static_cast<std::size_t>(2 * i)] = Rows[i][0];
        Style.Style[static_cast<std::size_t>(2 * i + 1)] = Rows[i][1];
        // An empty row between used ones still counts: (3,1), (0,0), (2,1), (0,0) leaves last at 2
        // and Seg at 3.
        if (Rows[i][0] != 0 || Rows[i][1] != 0)
            last = i;
    }
    Style.Style[8] = Style.Style[9] = 0;
    Style.Seg = last + 1;
}

bool SxfLineStyleEquals(const TSXFLineStyle& a, const TSXFLineStyle& b) {
    // Comparing bytes makes 0.0 and -0.0 differ, although == would call them equal.
    return a.Name == b.Name && a.Seg == b.Seg &&
           std::memcmp(a.Style.data(), b.Style.data(), sizeof a.Style) == 0;
}

std::int32_t SxfUserWidthFromMm(double mm) {
    // The added 0.1 makes up for binary rounding: 0.29 × 100 comes out just below 29 and would be
    // cut to 28. It does not round up in general, as 0.138 still gives 13.
    return static_cast<std::int32_t>(std::trunc(mm * 100 + 0.1));
}

std::vector<TSxfPreviewStroke> SxfPreviewStrokes(const TSXFLineStyle& Style, int Width) {
    std::vector<TSxfPreviewStroke> out;
    const int n = std::min(std::max(Style.Seg, 0), 5);
    double total = 0;
    for (int i = 0; i < n; ++i)
        total +=
            Style.Style[static_cast<std::size_t>(2 * i)] + Style.Style[static_cast<std::size_t>(2 * i + 1)];
    int x = 0;
    if (total > 0) {
        // Scales five repeats to the width. For the pattern 3,1 and Width 200 the factor is 200 /
        // 20 = 10, giving strokes 0 to 30, 40 to 70 and so on.
        const double f = Width / (total * 5);
        for (int k = 0; k < 5; ++k)
            for (int i = 0; i < n; ++i) {
                const int x1 = x;
                x += static_cast<int>(std::trunc(f * Style.Style[static_cast<std::size_t>(2 * i)]));
                out.push_back({x1, x});
                x += static_cast<int>(std::trunc(f * Style.Style[static_cast<std::size_t>(2 * i + 1)]));
            }
    }
    // Fills what truncation left over on the right. For a pattern without length x is still 0, so
    // this is the whole line.
    out.push_back({x, Width});
    return out;
}

void SxfUserStylesFromStandard(TSXFLineStyles& Styles) {
    for (int i = 0; i < kSxfUserStyleCount; ++i) {
        const TSXFLineStyle& s = Styles[static_cast<std::size_t>(i)];
        // Source entries 0 to 15 and targets 16 to 31 do not overlap. Names and patterns the user
        // entries held before are lost.
        TSXFLineStyle& u = Styles[static_cast<std::size_t>(kSxfUserStyleFirst + i)];
        u.Name = s.Name;
        u.Seg = s.Seg;
        u.Style = s.Style;
    }
}

TSxfStyleEdit::TSxfStyleEdit(TSXFLineStyles& Table) : FTable(Table) {
    // Must run before the copy, so that FEdited starts with the restored standard types and End
    // does not undo them.
    FChanged = SetDefaultSxfLineStyles(FTable);
    FEdited = FTable;
}

bool TSxfStyleEdit::End(bool Ok) {
    // Cancelling drops the edits but not the restoration done by the constructor, so that change
    // is still reported.
    if (!Ok)
        return FChanged;
    bool differs = false;
    for (std::size_t i = 0; i < FTable.size(); ++i)
        differs = differs || !SxfLineStyleEquals(FTable[i], FEdited[i]);
    if (differs)
        FTable = FEdited;
    return FChanged || differs;
}

TSxfWidthEdit::TSxfWidthEdit(TSXFLineWidths& Table) : FTable(Table) {
    FChanged = SetDefaultSxfLineWidths(FTable);
}

double TSxfWidthEdit::UserMm(int Row) const {
    if (Row < 0 || Row >= kSxfUserWidthCount)
        return 0;
    // Stored in hundredths of a millimetre: 25 is shown as 0.25.
    return FTable[static_cast<std::size_t>(kSxfUserWidthFirst + Row)] / 100.0;
}

bool TSxfWidthEdit::End(bool Ok, const double (&UserMm)[kSxfUserWidthCount]) {
    if (!Ok)
        return FChanged;
    bool changed = FChanged;
    for (int r = 0; r < kSxfUserWidthCount; ++r) {
        const std::int32_t v = SxfUserWidthFromMm(UserMm[r]);
        std::int32_t& w = FTable[static_cast<std::size_t>(kSxfUserWidthFirst + r)];
        // Compared in stored units, so a width that was only displayed does not count as changed:
        // 29 is shown as 0.29 and converts back to 29.
        if (w != v) {
            w = v;
            changed = true;
        }
    }
    return changed;
}

} // namespace kel
