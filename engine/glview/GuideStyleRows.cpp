/*
 * Converts between one guide style and one grid row. DispGuideStyleRow lays the row out and
 * GetGuideStyleRow reads it back, so both must agree on the columns and on drop-down index 0
 * meaning shown. Colours pass through the grid as text, made by GuideColorText and read by
 * ParseGuideColorText.
 */
#include "engine/glview/GuideStyleRows.h"

#include "core/values/ValueFormat.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace kel {

TGuideStyleCell GuideStyleCellKind(int ACol) {
    switch (ACol) {
    case 1:
    case 3:
        return gcVisible;
    case 2:
    case 4:
        return gcColor;
    default:
        return gcNone;
    }
}

std::string GuideColorText(std::uint32_t AColor) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", AColor);
    return buf;
}

bool ParseGuideColorText(const std::string& AText, std::uint32_t& AColor) {
    std::string t = AText;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.erase(t.begin());
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.pop_back();
    std::int64_t v = 0;
    // The 64-bit value lets both signed and unsigned spellings of a colour through: -1 passes and
    // becomes $FFFFFFFF, while 4294967296 is refused. AColor is written only on success.
    if (!ParseIntText(t, v) || v < INT32_MIN || v > UINT32_MAX)
        return false;
    AColor = static_cast<std::uint32_t>(v);
    return true;
}

void DispGuideStyleRow(const TLu3DViewGuideStyle& AStyle, TKelGridModel& AGrid, int ARow) {
    AGrid.SetCells(0, ARow, AStyle.Title());
    for (int c = 1; c <= 4; ++c) {
        AGrid.SetCellType(c, ARow, 0);
        AGrid.SetCtrlType(c, ARow, GuideStyleCellKind(c) == gcVisible ? ctOther1 : ctButton);
    }
    AGrid.SetItemIndex(1, ARow, AStyle.LineVisible ? 0 : 1);
    AGrid.SetCells(2, ARow, GuideColorText(AStyle.LineColor));
    AGrid.SetItemIndex(3, ARow, AStyle.TextVisible ? 0 : 1);
    AGrid.SetCells(4, ARow, GuideColorText(AStyle.TextColor));
    AGrid.SetCtrlType(5, ARow, ctNone);
    if (AStyle.ValidValue) {
        AGrid.SetCellType(5, ARow, ckInput | ckLength);
        AGrid.SetValue(5, ARow, AStyle.Value);
    } else {
        AGrid.SetCellType(5, ARow, 0);
        AGrid.SetCells(5, ARow, "-");
    }
}

void GetGuideStyleRow(TLu3DViewGuideStyle& AStyle, const TKelGridModel& AGrid, int ARow) {
    std::uint32_t c = 0;
    AStyle.LineVisible = AGrid.GetItemIndex(1, ARow) == 0;
    if (ParseGuideColorText(AGrid.GetCells(2, ARow), c))
        AStyle.LineColor = c;
    AStyle.TextVisible = AGrid.GetItemIndex(3, ARow) == 0;
    if (ParseGuideColorText(AGrid.GetCells(4, ARow), c))
        AStyle.TextColor = c;
    // A style without a valid value shows "-" in column 5, so that cell is not read as a number.
    if (AStyle.ValidValue) {
        const double v = AGrid.GetValue(5, ARow);
        // The comparison fails only for NaN, which then leaves the old value in place.
        if (v == v)
            AStyle.Value = v;
    }
}

} // namespace kel
