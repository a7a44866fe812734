/*
 * Keeps the line, layer and placement tables an SXF import looks up, and turns SXF codes, sheet
 * sizes and heights into values for the drawing. A TSXFLineManager starts from the standard types
 * and widths, takes user entries through AddLineStyle and AddLineWeight, and GetLineNo then joins
 * one type and one width into a style registered on the canvas. That style is built from the
 * tables at the pair's first request, so user entries must be in place before it. The free
 * functions keep no state of their own.
 */
#include "engine/sxf/SxfImportTables.h"

#include "core/base/DebugOutput.h"
#include "engine/sxf/SFigShapes.h"
#include "platform/sys/KelError.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace kel {

namespace {

// The pitch array is as long as TSxfLineTypeEntry::pitch because InitTables copies it whole;
// initialisers with fewer values leave the rest zero.
struct TStandardLineType {
    const char* name;
    int32_t segment;
    double pitch[10];
};

// The position is the code: entry i is line type i + 1, so "continuous" is 1 and "dotted" is 7.
// Reordering the rows would change the meaning of codes in existing files.
constexpr TStandardLineType kStandardLineTypes[15] = {
    {"continuous", 0, {}},
    {"dashed", 2, {6, 1.5}},
    {"dashed spaced", 2, {6, 6}},
    {"long dashed dotted", 4, {12, 1.5, 0.25, 1.5}},
    {"long dashed double-dotted", 6, {12, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {"long dashed triplicate-dotted", 8, {12, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {"dotted", 2, {0.25, 1.5}},
    {"chain", 4, {12, 1.5, 3.5, 1.5}},
    {"chain double dash", 6, {12, 1.5, 3.5, 1.5, 3.5, 1.5}},
    {"dashed dotted", 4, {6, 1.5, 0.25, 1.5}},
    {"double-dashed dotted", 6, {6, 1.5, 6, 1.5, 0.25, 1.5}},
    {"dashed double-dotted", 6, {6, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {"double-dashed double-dotted", 8, {6, 1.5, 6, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {"dashed triplicate-dotted", 8, {6, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {"double-dashed triplicate-dotted", 10, {6, 1.5, 6, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
};

// Hundredths of a millimetre, the unit AddLineWeight produces: code 1 is 13 (0.13 mm), code 9 is
// 200 (2 mm).
constexpr int32_t kStandardWidths[9] = {13, 18, 25, 35, 50, 70, 100, 140, 200};

// An empty string counts as blank too. Only space and tab are skipped, so the bytes of a
// full-width blank count as text.
bool AllBlank(const char* s) {
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t')
            return false;
    return true;
}

// A code outside 1..hi becomes the fallback, not the nearest limit: colour 300 gives 7, not 256.
int32_t Clamped(int32_t code, int32_t hi, int32_t fallback, const char* what) {
    if (code >= 1 && code <= hi)
        return code;
    DebugWrite(std::string("SXF: ") + what + " code " + std::to_string(code) + " out of range, " +
               std::to_string(fallback) + " used");
    return fallback;
}

} // namespace

// ---------------------------------------------------------------------------
// TSXFLineManager

TSXFLineManager::TSXFLineManager() {
    InitTables();
}

// FLineList is emptied but FLRegNo is not rewound, so a pair asked for again afterwards gets a new
// number and a second style.
void TSXFLineManager::InitTables() {
    FLineList.clear();
    // Codes without a standard entry, 16 to 32, stay blank after this: no name, no segments.
    for (auto& e : FLineStyle)
        e = TSxfLineTypeEntry{};
    std::memset(FLineWeight, 0, sizeof FLineWeight);
    for (int i = 0; i < 15; ++i) {
        TSxfLineTypeEntry& e = FLineStyle[i];
        SetSxfText(e.name, kStandardLineTypes[i].name);
        e.segment = kStandardLineTypes[i].segment;
        std::memcpy(e.pitch, kStandardLineTypes[i].pitch, sizeof e.pitch);
    }
    for (int i = 0; i < 9; ++i)
        FLineWeight[i] = kStandardWidths[i];
}

void TSXFLineManager::AddLineStyle(int32_t code, const TUserdefined_Linetype_Struct& rec) {
    if (code < 17 || code > 32)
        return;
    TSxfLineTypeEntry& e = FLineStyle[code - 1];
    // Clearing first leaves the last two pitches zero and nothing of an earlier entry under the
    // same code.
    e = TSxfLineTypeEntry{};
    SetSxfText(e.name, std::string_view(rec.name, strnlen(rec.name, 256)));
    // The record holds eight pitches; a count beyond them uses no more.
    e.segment = rec.segment < 0 ? 0 : rec.segment > 8 ? 8 : rec.segment;
    // The size is that of the record's array, not of the longer one in the entry, which would read
    // past the record's pitches.
    std::memcpy(e.pitch, rec.pitch, sizeof rec.pitch);
}

void TSXFLineManager::AddLineWeight(int32_t code, double widthMm) {
    // NaN must be stopped here, as it would pass both limit tests below and has no defined
    // conversion to an integer.
    if (code < 11 || code > 16 || !std::isfinite(widthMm))
        return;
    // The added half rounds to the nearest hundredth: 0.29 * 100 is just under 29 in binary and
    // would otherwise be cut to 28.
    const double v = std::trunc(widthMm * 100 + 0.5);
    // The limits are applied before the cast because converting a double outside the int32_t range
    // is undefined.
    FLineWeight[code - 1] = v > 2147483647.0 ? 2147483647 : v < -2147483647.0 ? -2147483647 : int32_t(v);
}

int32_t TSXFLineManager::IndexOf(int32_t lineType, int32_t lineWidth) const {
    for (const TTriple& t : FLineList)
        if (t.type == lineType && t.width == lineWidth)
            return t.no;
    return -1;
}

const TSxfLineTypeEntry& TSXFLineManager::LineStyle(int32_t code) const {
    if (code < 1 || code > kLineTypes)
        throw ERangeError("SXF line type code out of range");
    return FLineStyle[code - 1];
}

int32_t TSXFLineManager::LineWeight(int32_t code) const {
    if (code < 1 || code > kLineWidths)
        throw ERangeError("SXF line width code out of range");
    return FLineWeight[code - 1];
}

int32_t TSXFLineManager::GetLineNo(ISxfLineStyleTarget& canvas, int32_t lineType, int32_t lineWidth) {
    // Looking up before the range check is harmless: pairs with bad codes are never stored, so
    // they always miss.
    const int32_t known = IndexOf(lineType, lineWidth);
    if (known >= 0)
        return known;
    if (lineType < 1 || lineType > kLineTypes || lineWidth < 1 || lineWidth > kLineWidths) {
        DebugWrite("SXF: line type " + std::to_string(lineType) + " / width " + std::to_string(lineWidth) +
                   " out of range, default line used");
        return 0;
    }
    // Numbers the drawing already holds are skipped; with 10 and 11 taken, the first new style
    // gets 12.
    while (FLRegNo < kLineNoLimit && canvas.ExistLineNo(FLRegNo))
        ++FLRegNo;
    if (FLRegNo >= kLineNoLimit)
        return 0;
    const TSxfLineTypeEntry& lt = FLineStyle[lineType - 1];
    std::string name(lt.name, strnlen(lt.name, 256));
    // A style without a visible name is named after its number plus one, so number 10 becomes
    // "LSTYLE011".
    if (name.empty() || AllBlank(name.c_str())) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "LSTYLE%3.3d", int(FLRegNo + 1));
        name = buf;
    }
    canvas.AddSXFLineStyle(FLRegNo, AnsiString(name.data(), name.size()), 1024, FLineWeight[lineWidth - 1],
                           lt.segment, lt.pitch, -1);
    // The pair is remembered only after the canvas call returns; if that throws, the number is not
    // used up.
    FLineList.push_back({FLRegNo, lineType, lineWidth});
    return FLRegNo++;
}

// ---------------------------------------------------------------------------
// Layer and placement lists.

int32_t TSxfLayerList::Add(const TLayer_Struct& rec, int32_t number) {
    TSxfLayerRec r;
    r.LayerData = rec;
    // Only the stored copy is changed; the caller's record stays as it was.
    std::memset(r.LayerData.wk, 0, sizeof r.LayerData.wk);
    ZeroStringTail(r.LayerData.name);
    r.Number = number;
    FList.push_back(r);
    return Count() - 1;
}

// The reference lasts only until the list is next changed, since the vector may move or drop its
// records.
const TSxfLayerRec& TSxfLayerList::GetItems(int32_t index) const {
    if (index < 0 || index >= Count())
        throw ERangeError("TSxfLayerList: index out of range");
    return FList[size_t(index)];
}

void TSxfLayerList::AssignTo(TSxfLayerList& dest) const {
    if (&dest != this)
        dest.FList = FList;
}

int32_t TSFigLocateList::Add(const TSfigloc_Struct& rec) {
    TSfigloc_Struct r = rec;
    std::memset(r.wk, 0, sizeof r.wk);
    ZeroStringTail(r.name);
    FList.push_back(r);
    return Count() - 1;
}

const TSfigloc_Struct& TSFigLocateList::GetItems(int32_t index) const {
    if (index < 0 || index >= Count())
        throw ERangeError("TSFigLocateList: index out of range");
    return FList[size_t(index)];
}

void TSFigLocateList::AssignTo(TSFigLocateList& dest) const {
    if (&dest != this)
        dest.FList = FList;
}

// ---------------------------------------------------------------------------

void GetSxfPaperSize(const TSheet_Struct& sheet, TDiskSetPaper& paper, double& hx, double& hy, double& hx2,
                     double& hy2) {
    // Row n is sheet type n, A0 to A4 in millimetres, long side first.
    static constexpr double kSides[5][2] = {{1189, 841}, {841, 594}, {594, 420}, {420, 297}, {297, 210}};
    std::memset(&paper, 0, sizeof paper);
    // Standard sheets take their direction from orient. Other types use x and y, with the longer
    // side as nHeight: 500 by 300 gives 500, 300 and direction 1.
    if (sheet.SheetType >= 0 && sheet.SheetType <= 4) {
        paper.nHeight = kSides[sheet.SheetType][0];
        paper.nWidth = kSides[sheet.SheetType][1];
        paper.nDirect = sheet.orient;
    } else if (sheet.y < sheet.x) {
        paper.nHeight = sheet.x;
        paper.nWidth = sheet.y;
        paper.nDirect = 1;
    } else {
        paper.nHeight = sheet.y;
        paper.nWidth = sheet.x;
        paper.nDirect = 0;
    }
    // Direction 1 lays the long side along x: A2 (594 by 420) gives hx 297 and hy 210.
    hx = (paper.nDirect != 0 ? paper.nHeight : paper.nWidth) / 2;
    hy = (paper.nDirect != 0 ? paper.nWidth : paper.nHeight) / 2;
    hx2 = hx;
    hy2 = hy;
}

bool InitShapeHeights(TSFigShape* shape, double height) {
    if (!shape || (shape->HState & 1u) == 0)
        return false;
    int32_t n;
    switch (shape->FType) {
    case fnLINE:
        n = 2;
        break;
    case fnCIRCLE:
    case fnARC:
    case fnELLIPSE:
    case fnELLIPSE_ARC:
    case fnSPLINE:
        n = 1;
        break;
    case fnPOLYLINE:
        // The vertex count is in the polyline record, so without one the shape is left untouched.
        if (!shape->lpStruct)
            return false;
        n = static_cast<const TPolyline_Struct*>(shape->lpStruct)->number;
        break;
    default:
        return false;
    }
    if (n < 0)
        n = 0;
    auto* h = n > 0 ? static_cast<double*>(SxfAlloc(sizeof(double) * size_t(n))) : nullptr;
    for (int32_t i = 0; i < n; ++i)
        h[i] = height;
    // The old array is released only once the new one is filled. A polyline without vertices ends
    // with a null array, HCount 0 and a result of true.
    SxfFree(shape->dHeights);
    shape->dHeights = h;
    shape->HCount = n;
    return true;
}

void SwapInt(int32_t& a, int32_t& b) noexcept {
    const int32_t t = a;
    a = b;
    b = t;
}

// The fallback 0 is not a valid layer code, so callers can recognise it; colour 7 cannot be told
// from a real 7.
int32_t CheckedSxfLayer(int32_t code) {
    return Clamped(code, 256, 0, "layer");
}
int32_t CheckedSxfColor(int32_t code) {
    return Clamped(code, 256, 7, "colour");
}
int32_t CheckedSxfFont(int32_t code) {
    return Clamped(code, 1024, 0, "font");
}

} // namespace kel
