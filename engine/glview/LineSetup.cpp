/*
 * Holds the conversions behind the line settings: colour item to colour number, line button to
 * style code, flag to visible parts, keyword to label, and a text order that understands numbers.
 * The functions keep no state and depend only on their arguments. Out-of-range or unknown input
 * falls back to a default instead of failing, so callers need no check of their own. The paired
 * conversions must be changed together, or a setting would not survive a trip through the dialog.
 */
#include "engine/glview/LineSetup.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace kel {

namespace {
// Colour numbers of the items; item 7 is the number field.
constexpr std::int32_t kItemColor[15] = {7, 1, 2, 3, 4, 5, 6, -1, 253, 14, 54, 94, 134, 174, 214};

bool EqualNoCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace

std::int32_t ItemToColorNo(int AItem, double ANumberField) {
    if (AItem < 0 || AItem > 14)
        return 7;
    if (AItem == 7) {
        // Truncation goes toward zero, so 12.9 gives 12. NaN fails t == t, and the range test
        // keeps the cast to 32 bits defined; both cases give 7.
        const double t = std::trunc(ANumberField);
        return t == t && t >= -2e9 && t <= 2e9 ? static_cast<std::int32_t>(t) : 7;
    }
    return kItemColor[AItem];
}

int ColorNoToItem(std::int32_t AColorNo, int AItemCount) {
    for (int i = 0; i < 15; ++i)
        if (i != 7 && kItemColor[i] == AColorNo)
            return i < AItemCount ? i : 7;
    return 7;
}

int StyleToLineButton(std::int32_t AStyle) {
    // Button order differs from code order: kLineDot is code 4 but button 2. kByLayer and unknown
    // codes select button 0, so they come back from LineButtonToStyle as kLineSolid.
    switch (AStyle) {
    case kLineDash:
        return 1;
    case kLineDashDot:
        return 3;
    case kLineDashDotDot:
        return 4;
    case kLineDot:
        return 2;
    default:
        return 0;
    }
}

std::int32_t LineButtonToStyle(int AButton) {
    static constexpr std::int32_t kStyle[5] = {kLineSolid, kLineDash, kLineDot, kLineDashDot,
                                               kLineDashDotDot};
    return AButton >= 0 && AButton < 5 ? kStyle[AButton] : kLineSolid;
}

TLineSetupParts LineSetupPartsOf(int nFlg) {
    switch (nFlg) {
    case 1:
        // The values follow the member order of TLineSetupParts: LineKinds, Colors, ByLayerLine,
        // ByLayerColor.
        return {false, true, false, false};
    case 2:
        return {true, false, false, false};
    case 3:
        return {true, true, true, true};
    case 4:
        return {false, true, false, true};
    case 5:
        return {true, false, true, false};
    default:
        return {true, true, false, false};
    }
}

std::string LandXmlDescLabel(const std::string& ADesc) {
    static const struct {
        const char* Code;
        const char* Label;
    } kLabels[] = {
        {"Carriageway", "車道"},
        {"CebterStrip", "中央帯"},
        {"RoadShoulder", "路肩"},
        {"StoppingLane", "停車帯"},
        {"SideWalk", "歩道"},
        {"PlantingZone", "植樹帯"},
        {"FrontageRoad", "副道"},
        {"Track", "軌道敷"},
        {"Separator", "分離帯"},
        {"MarginalStrip", "側帯"},
        {"SubBase", "路床面"},
        {"SubGrade", "路体面"},
        {"Excavation", "床堀/掘削"},
        {"SlopeFill", "法面-盛土"},
        {"SlopeCut", "法面-切土"},
        {"BermFill", "小段-盛土"},
        {"BermCut", "小段-切土"},
        {"RetainingWall", "擁壁"},
        {"Drainage", "側溝"},
        {"Pavement", "舗装"},
        {"Other", "その他"},
        {"Crown", "堤防天端"},
        {"EarthWorkBaseLineFill", "土工面-盛土"},
        {"ExistingGrade", "現況地形！"},
    };
    // The whole text must match a code; a keyword with blanks around it finds no label.
    for (const auto& l : kLabels)
        if (EqualNoCase(ADesc, l.Code))
            return l.Label;
    return {};
}

int StrCmpLogical(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        // Digit runs are compared only when both texts have a digit here. "a2" sorts before "a10"
        // because a run of one digit is shorter than a run of two.
        if (digit(a[i]) && digit(b[j])) {
            size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie]))
                ++ie;
            while (je < b.size() && digit(b[je]))
                ++je;
            // Compare the runs as numbers: without leading zeros, the longer
            // run is the greater; then digit by digit.
            size_t is = i, js = j;
            // The last digit of a run is kept even when it is zero, so "0" and "000" still compare
            // as equal numbers.
            while (is + 1 < ie && a[is] == '0')
                ++is;
            while (js + 1 < je && b[js] == '0')
                ++js;
            if (ie - is != je - js)
                return ie - is < je - js ? -1 : 1;
            for (; is < ie; ++is, ++js)
                if (a[is] != b[js])
                    return a[is] < b[js] ? -1 : 1;
            // Equal runs may differ in length, as "007" and "7" do, so each index jumps to the end
            // of its own run.
            i = ie;
            j = je;
            continue;
        }
        const int ca = std::tolower(static_cast<unsigned char>(a[i])),
                  cb = std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up without a difference, and the text with characters left sorts after it.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace kel
