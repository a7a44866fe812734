/*
 * Stores, copies, frees and streams drawing feature records, which are untyped memory blocks whose
 * layout depends on a kind number. A record is either one flat block, handled by a plain byte
 * copy, or a block that also owns heap arrays; HasVariableParts decides which path copying,
 * reading and writing take. Names become kinds through one table, and size tables and byte offsets
 * then give generic access to layer, colour, line type and text without knowing the concrete
 * struct. Reading and copying build the new record privately and hand it over only when complete,
 * so an exception leaves nothing half-owned. Polylines grown vertex by vertex use their own memory
 * layout and have their own release function.
 */
#include "engine/sxf/SxfFeature.h"

#include "core/values/ToleranceMath.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kel {

namespace {

// Record sizes in bytes, indexed by kind, with 0 for NONE. They include the array pointers at 8
// bytes each: FILL_AREA_STYLE_COLOUR has four int32 fields and one pointer, 16 + 8 = 24. Copies
// and raw stream writes use these numbers directly, so a changed struct needs its entry changed
// too.
constexpr int32_t kRecordSizes[] = {0,   48,  40,  64,  56,  80,  40,  336, 48, 40,  304,
                                    560, 568, 416, 448, 392, 416, 200, 280, 24, 360, 304};
static_assert(std::size(kRecordSizes) == kSxfFeatureKinds);

// The position in this table is the kind number, so the order must match both the feature enum and
// kRecordSizes. The assertion below checks the count but cannot detect two swapped entries.
constexpr const char* kFeatureNames[] = {"NONE",
                                         "LINE",
                                         "CIRCLE",
                                         "ARC",
                                         "ELLIPSE",
                                         "ELLIPSE_ARC",
                                         "POLYLINE",
                                         "TEXT",
                                         "POINT_MARKER",
                                         "SPLINE",
                                         "EXTERNALLY_DEFINED_SYMBOL",
                                         "LINEAR_DIMENSION",
                                         "ANGULAR_DIMENSION",
                                         "RADIUS_DIMENSION",
                                         "DIAMETER_DIMENSION",
                                         "LABEL",
                                         "BALLOON",
                                         "FILL_AREA_STYLE_HATCHING",
                                         "EXTERNALLY_DEFINED_HATCH",
                                         "FILL_AREA_STYLE_COLOUR",
                                         "FILL_AREA_STYLE_TILES",
                                         "SFIG_LOCATE"};
static_assert(std::size(kFeatureNames) == kSxfFeatureKinds);

// Folds only a to z, so the result does not depend on the locale. Different lengths are rejected
// first, which also keeps the index within b.
bool SameNoCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<unsigned char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Fields are moved with memcpy because the records are raw bytes addressed by offset; this avoids
// any alignment or aliasing requirement. The caller has to pass an offset that fits the kind.
template <class T> T Get(const void* record, int offset) noexcept {
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}
template <class T> void Put(void* record, int offset, T v) noexcept {
    std::memcpy(static_cast<uint8_t*>(record) + offset, &v, sizeof v);
}

void Zero(void* record, int offset, int n) noexcept {
    std::memset(static_cast<uint8_t*>(record) + offset, 0, size_t(n));
}

// ---------------------------------------------------------------------------
// Stream helpers.

int32_t ReadI(TStream& S) {
    int32_t v;
    ReadValue(S, v);
    return v;
}
double ReadD(TStream& S) {
    double v;
    ReadValue(S, v);
    return v;
}
void WriteZero(TStream& S) {
    WriteValue(S, int32_t(0));
}
// Consumes exactly size bytes whatever the text length, then ends the text within the buffer and
// clears what follows the terminator.
void ReadText(TStream& S, char* text, int size) {
    S.ReadBuffer(text, size);
    ZeroStringTail(text, size);
}

// A count read from the stream: within 0 .. max and its items (itemBytes
// each) within the bytes left.
int32_t CheckedCount(TStream& S, int32_t n, int64_t itemBytes, const char* what) {
    // Has to run before the array is allocated, so that a damaged count raises EReadError and not
    // a huge allocation. The product is formed in 64 bits: 200,000,000 vertices of 16 bytes are
    // 3,200,000,000 bytes, which would not fit an int32.
    if (n < 0)
        throw EReadError(std::string("SXF: negative ") + what);
    if (int64_t(n) * itemBytes > BytesLeft(S))
        throw EReadError(std::string("SXF: ") + what + " beyond the end of the data");
    return n;
}

// Returns null for a count of zero or less, otherwise a block the caller must release with
// SxfFree. A failing read frees the block before the exception goes on.
template <class T> T* ReadArray(TStream& S, int32_t n) {
    if (n <= 0)
        return nullptr;
    auto* a = static_cast<T*>(SxfAlloc(sizeof(T) * size_t(n)));
    try {
        S.ReadBuffer(a, int64_t(sizeof(T)) * n);
    } catch (...) {
        SxfFree(a);
        throw;
    }
    return a;
}
// A positive count with a null array still takes up its full length in the stream. The readers
// rely on the count alone, so leaving the bytes out would shift everything that follows.
template <class T> void WriteArray(TStream& S, const T* a, int32_t n) {
    if (n > 0 && a)
        S.WriteBuffer(a, int64_t(sizeof(T)) * n);
    else if (n > 0)
        WriteReserved(S, int64_t(sizeof(T)) * n);
}

// Reads x and y coordinate arrays of n each into the two pointers, freeing
// what was read when the second fails.
void ReadCoords(TStream& S, int32_t n, double*& x, double*& y) {
    // Both pointers are cleared first, so a rejected count leaves null pointers that can be passed
    // to SxfFree. The 16 bytes per vertex cover one double in each array, and checking them
    // together means y is accounted for before x is allocated.
    x = y = nullptr;
    CheckedCount(S, n, 16, "vertex count");
    x = ReadArray<double>(S, n);
    try {
        y = ReadArray<double>(S, n);
    } catch (...) {
        SxfFree(x);
        x = nullptr;
        throw;
    }
}

// The ids are int32, hence 4 bytes each in the range check. The result is null when there are no
// inner boundaries.
int32_t* ReadInnerIds(TStream& S, int32_t n) {
    CheckedCount(S, n, 4, "inner boundary count");
    return ReadArray<int32_t>(S, n);
}

// The stream order is seven doubles, then two int32, 64 bytes in all. ReadTextPart must keep the
// same order.
void WriteTextPart(TStream& S, const TSxfTextPart& t) {
    WriteValue(S, t.text_x);
    WriteValue(S, t.text_y);
    WriteValue(S, t.height);
    WriteValue(S, t.width);
    WriteValue(S, t.spc);
    WriteValue(S, t.angle);
    WriteValue(S, t.slant);
    WriteValue(S, t.b_pnt);
    WriteValue(S, t.direct);
}
void ReadTextPart(TStream& S, TSxfTextPart& t) {
    t.text_x = ReadD(S);
    t.text_y = ReadD(S);
    t.height = ReadD(S);
    t.width = ReadD(S);
    t.spc = ReadD(S);
    t.angle = ReadD(S);
    t.slant = ReadD(S);
    t.b_pnt = ReadI(S);
    t.direct = ReadI(S);
}

void WriteHead4(TStream& S, int32_t a, int32_t b, int32_t c, int32_t d) {
    WriteValue(S, a);
    WriteValue(S, b);
    WriteValue(S, c);
    WriteValue(S, d);
}

// Gaps and text tails of a fixed-size record, set to zero after a copy or
// read.
void NormaliseFixed(int32_t kind, void* r) noexcept {
    // Flat records are written to a stream as raw bytes, gaps included, so leftover bytes in a gap
    // would end up in the output. The offsets follow from the layout: in TEXT the string starts at
    // 12 and takes 257 bytes, the gap runs from 269 to 271, and the text part begins at 272.
    switch (kind) {
    case fnARC:
        Zero(r, 44, 4);
        break;
    case fnELLIPSE_ARC:
        Zero(r, 52, 4);
        break;
    case fnPOINT_MARKER:
        Zero(r, 28, 4);
        break;
    case fnTEXT:
        Zero(r, 269, 3);
        ZeroStringTail(static_cast<char*>(r) + 12);
        break;
    case fnEXTERNALLY_DEFINED_SYMBOL:
        Zero(r, 269, 3);
        // Only the last of the 257 bytes is forced to zero here; bytes behind an earlier
        // terminator keep their values.
        static_cast<char*>(r)[12 + 256] = 0;
        break;
    case fnSFIG_LOCATE:
        Zero(r, 261, 3);
        ZeroStringTail(static_cast<char*>(r) + 4);
        break;
    // The 257-byte text at 232 ends at 488, so the 7 gap bytes from 489 lead up to the text part
    // at 496, the offset TextFields gives for this kind.
    case fnLINEAR_DIMENSION:
        Zero(r, 52, 4);
        Zero(r, 108, 4);
        Zero(r, 489, 7);
        ZeroStringTail(static_cast<char*>(r) + 232);
        break;
    case fnANGULAR_DIMENSION:
        Zero(r, 60, 4);
        Zero(r, 116, 4);
        Zero(r, 497, 7);
        ZeroStringTail(static_cast<char*>(r) + 240);
        break;
    case fnRADIUS_DIMENSION:
        Zero(r, 345, 7);
        ZeroStringTail(static_cast<char*>(r) + 88);
        break;
    case fnDIAMETER_DIMENSION:
        Zero(r, 377, 7);
        ZeroStringTail(static_cast<char*>(r) + 120);
        break;
    default:
        break;
    }
}

// Lists the kinds whose records hold pointers to heap arrays. The list must agree with
// WriteVariable, ReadVariable, CopyVariable and FreeSxfFeatureKind. A pointer-carrying kind left
// out here would be copied with its arrays shared between two owners and written to the stream
// with raw addresses in it.
bool HasVariableParts(int32_t kind) noexcept {
    switch (kind) {
    case fnPOLYLINE:
    case fnSPLINE:
    case fnLABEL:
    case fnBALLOON:
    case fnFILL_AREA_STYLE_HATCHING:
    case fnEXTERNALLY_DEFINED_HATCH:
    case fnFILL_AREA_STYLE_COLOUR:
    case fnFILL_AREA_STYLE_TILES:
        return true;
    default:
        return false;
    }
}

void WriteVariable(TStream& S, int32_t kind, const void* r) {
    switch (kind) {
    case fnPOLYLINE:
        WritePolylineFeature(S, *static_cast<const TPolyline_Struct*>(r));
        break;
    case fnSPLINE:
        WriteSplineFeature(S, *static_cast<const TSpline_Struct*>(r));
        break;
    case fnLABEL:
        WriteLabelFeature(S, *static_cast<const TLabel_Struct*>(r));
        break;
    case fnBALLOON:
        WriteBalloonFeature(S, *static_cast<const TBalloon_Struct*>(r));
        break;
    case fnFILL_AREA_STYLE_HATCHING:
        WriteHatchingFeature(S, *static_cast<const TFillArea_Style_Hatching_Struct*>(r));
        break;
    case fnEXTERNALLY_DEFINED_HATCH:
        WriteExtHatchFeature(S, *static_cast<const TExternally_Defined_Hatch_Struct*>(r));
        break;
    case fnFILL_AREA_STYLE_COLOUR:
        WriteFillColourFeature(S, *static_cast<const TFillArea_Style_Colour_Struct*>(r));
        break;
    case fnFILL_AREA_STYLE_TILES:
        WriteTilesFeature(S, *static_cast<const TFillArea_Style_Tiles_Struct*>(r));
        break;
    default:
        break;
    }
}

// Expects a zeroed record, as SxfAlloc delivers it. If a reader throws halfway, the pointers it
// has not reached are then null and FreeSxfFeatureKind can release the record.
void ReadVariable(TStream& S, int32_t kind, void* r) {
    switch (kind) {
    case fnPOLYLINE:
        ReadPolylineFeature(S, *static_cast<TPolyline_Struct*>(r));
        break;
    case fnSPLINE:
        ReadSplineFeature(S, *static_cast<TSpline_Struct*>(r));
        break;
    case fnLABEL:
        ReadLabelFeature(S, *static_cast<TLabel_Struct*>(r));
        break;
    case fnBALLOON:
        ReadBalloonFeature(S, *static_cast<TBalloon_Struct*>(r));
        break;
    case fnFILL_AREA_STYLE_HATCHING:
        ReadHatchingFeature(S, *static_cast<TFillArea_Style_Hatching_Struct*>(r));
        break;
    case fnEXTERNALLY_DEFINED_HATCH:
        ReadExtHatchFeature(S, *static_cast<TExternally_Defined_Hatch_Struct*>(r));
        break;
    case fnFILL_AREA_STYLE_COLOUR:
        ReadFillColourFeature(S, *static_cast<TFillArea_Style_Colour_Struct*>(r));
        break;
    case fnFILL_AREA_STYLE_TILES:
        ReadTilesFeature(S, *static_cast<TFillArea_Style_Tiles_Struct*>(r));
        break;
    default:
        break;
    }
}

// Text fields of the text-carrying kinds other than TEXT: the value or text
// flag, font, text and text part offsets.
struct TTextFields {
    int flag, font, text, part;
};
// Fills f only when it returns true. The offsets depend on one another: in LABEL the text at 64
// plus 257 bytes plus 7 gap bytes gives the text part at 328, and its 64 bytes end at 392, the
// record size.
bool TextFields(int32_t kind, TTextFields& f) noexcept {
    switch (kind) {
    case fnLINEAR_DIMENSION:
        f = {224, 228, 232, 496};
        return true;
    case fnANGULAR_DIMENSION:
        f = {232, 236, 240, 504};
        return true;
    case fnRADIUS_DIMENSION:
        f = {80, 84, 88, 352};
        return true;
    case fnDIAMETER_DIMENSION:
        f = {112, 116, 120, 384};
        return true;
    case fnLABEL:
        f = {56, 60, 64, 328};
        return true;
    case fnBALLOON:
        f = {80, 84, 88, 352};
        return true;
    default:
        return false;
    }
}

// Offset of the single colour field, or -1.
int ColorOffset(int32_t kind) noexcept {
    // Most kinds have layer at 0 and colour at 4; the symbol keeps its colour at 8. Hatchings
    // return -1 because they carry one colour per family, which the colour accessors handle before
    // they call this.
    switch (kind) {
    case fnLINE:
    case fnCIRCLE:
    case fnARC:
    case fnELLIPSE:
    case fnELLIPSE_ARC:
    case fnPOLYLINE:
    case fnTEXT:
    case fnPOINT_MARKER:
    case fnSPLINE:
    case fnLINEAR_DIMENSION:
    case fnANGULAR_DIMENSION:
    case fnRADIUS_DIMENSION:
    case fnDIAMETER_DIMENSION:
    case fnLABEL:
    case fnBALLOON:
    case fnFILL_AREA_STYLE_COLOUR:
        return 4;
    case fnEXTERNALLY_DEFINED_SYMBOL:
        return 8;
    default:
        return -1;
    }
}

// Offset of the line type field, or -1.
int LineTypeOffset(int32_t kind) noexcept {
    // Offset 8 is the line type only for the kinds listed. In EXTERNALLY_DEFINED_SYMBOL the same
    // offset holds the colour, so the two offset functions cannot share one list.
    switch (kind) {
    case fnLINE:
    case fnCIRCLE:
    case fnARC:
    case fnELLIPSE:
    case fnELLIPSE_ARC:
    case fnPOLYLINE:
    case fnSPLINE:
    case fnLINEAR_DIMENSION:
    case fnANGULAR_DIMENSION:
    case fnRADIUS_DIMENSION:
    case fnDIAMETER_DIMENSION:
    case fnLABEL:
    case fnBALLOON:
        return 8;
    default:
        return -1;
    }
}

// Hatch-line families of a hatching record, held to the four it stores.
int HatchFamilies(const void* record) noexcept {
    // ReadHatchingFeature and CopyVariable reject a count outside 0 to 4, while the accessors
    // clamp it, so their loops stay inside the four-element arrays: a stored 9 is handled as 4 and
    // a stored -1 as 0.
    return std::clamp<int32_t>(Get<int32_t>(record, 4), 0, 4);
}

// Byte offsets of the first family's colour and line type. Layer and family count take 8 bytes and
// the four int32 colours another 16, which puts the line types at 24.
constexpr int kHatchColors = 8;
constexpr int kHatchTypes = 24;

// Rounds to 6 decimals (half away from zero).
double Round6(double v) noexcept {
    // For example 1.2345678 becomes 1234567.8, then 1234568.3 after adding the half, is cut to
    // 1234568 and gives 1.234568. Negative values subtract the half, because trunc cuts towards
    // zero.
    const double s = v * 1e6;
    return std::trunc(s >= 0 ? s + 0.5 : s - 0.5) / 1e6;
}

// Bytes in front of the x coordinates of a polyline built by AddFeatureVertex. The first four hold
// the capacity; using 8 keeps the doubles behind them aligned.
constexpr size_t kVertexHead = 8;

} // namespace

// ---------------------------------------------------------------------------
// Texts.

void ZeroStringTail(char* text, int size) noexcept {
    // The last byte is overwritten first, so a text filling the whole buffer loses its final byte
    // and strnlen always finds a terminator. Clearing the rest makes equal texts equal byte for
    // byte.
    if (!text || size <= 0)
        return;
    text[size - 1] = 0;
    const size_t n = strnlen(text, size_t(size));
    std::memset(text + n, 0, size_t(size) - n);
}

// Needs a size of at least 1 and a source outside the target, since the target is cleared before
// the copy. Longer sources are cut to size - 1 bytes. A zero byte inside the source ends the text:
// the four bytes A, B, 0, C are stored as AB followed by zeros.
void SetSxfText(char* text, std::string_view src, int size) noexcept {
    const size_t n = std::min(src.size(), size_t(size - 1));
    std::memset(text, 0, size_t(size));
    std::memcpy(text, src.data(), n);
    ZeroStringTail(text, size);
}

// Stops at size bytes, so a buffer without a terminator is read no further than its end.
AnsiString SxfText(const char* text, int size) {
    return AnsiString(text, strnlen(text, size_t(size)));
}

// ---------------------------------------------------------------------------
// Kinds and names.

TFeatureType SxfFeatureNameToType(std::string_view name) noexcept {
    // The search starts at 1, so the name NONE and unknown names both end in fnNone. Callers treat
    // that as having no record.
    for (int k = 1; k < kSxfFeatureKinds; ++k)
        if (SameNoCase(name, kFeatureNames[k]))
            return TFeatureType(k);
    return fnNone;
}

// The buffer must have room for 26 bytes: the longest name, EXTERNALLY_DEFINED_SYMBOL, has 25
// characters plus the terminator. An invalid kind leaves the buffer as it was, whereas
// SxfFeatureTypeToString returns an empty string.
void SxfFeatureTypeToName(char* buffer, int32_t kind) noexcept {
    if (!buffer || kind < 0 || kind >= kSxfFeatureKinds)
        return;
    std::strcpy(buffer, kFeatureNames[kind]);
}

std::string SxfFeatureTypeToString(int32_t kind) {
    if (kind < 0 || kind >= kSxfFeatureKinds)
        return {};
    return kFeatureNames[kind];
}

// Relies on the enum order, in which LINE to POLYLINE are adjacent. SPLINE is tested separately
// because TEXT and POINT_MARKER lie between them.
bool IsSxfCurveKind(int32_t kind) noexcept {
    return (kind >= fnLINE && kind <= fnPOLYLINE) || kind == fnSPLINE;
}

int32_t SxfFeatureRecordSize(int32_t kind) noexcept {
    if (kind < 0 || kind >= kSxfFeatureKinds)
        return 0;
    return kRecordSizes[kind];
}

// ---------------------------------------------------------------------------
// Allocation, copies, streams.

void* SxfAlloc(size_t size) {
    // The block comes back zeroed, and the readers and copies depend on that for null pointers and
    // clean gaps. A size of 0 is raised to 1, since calloc may return null for an empty request
    // and that would look like exhausted memory.
    void* p = std::calloc(1, size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void SxfFree(void* p) noexcept {
    std::free(p);
}

namespace {

// A deep copy of the variable parts: the result equals the record written
// in its stream form and read back (arrays of exactly count entries, gaps
// and text tails zero, counts range-checked), without the stream.
template <class T> T* DupArray(const T* src, int32_t n) {
    // Allocates exactly n entries, with no spare room and no capacity header. A copied polyline
    // can therefore neither be extended by AddFeatureVertex nor released by FreeFeatureVertices,
    // even when its source was built that way. A null source with a positive count gives an array
    // of zeros.
    if (n <= 0)
        return nullptr;
    auto* a = static_cast<T*>(SxfAlloc(sizeof(T) * size_t(n)));
    if (src)
        std::memcpy(a, src, sizeof(T) * size_t(n));
    return a;
}

void CheckCount(int32_t n, const char* what) {
    if (n < 0)
        throw EReadError(std::string("SXF: negative ") + what);
}

// Here x and y refer to the members of the copied record, which still point at the source's
// arrays. The addresses are saved before the members are cleared. A negative count throws before
// that, with the source's pointers still in place.
template <class R> void DupCoords(R& r, int32_t n, double*& x, double*& y) {
    (void)r;
    CheckCount(n, "vertex count");
    double* sx = x;
    double* sy = y;
    x = y = nullptr;
    x = DupArray(sx, n);
    try {
        y = DupArray(sy, n);
    } catch (...) {
        SxfFree(x);
        x = nullptr;
        throw;
    }
}

// Takes a byte copy of the source record and replaces each borrowed pointer with a new array of
// its own. Working fields and text tails are cleared on the way, as the stream readers do.
void CopyVariable(int32_t kind, void* r) {
    switch (kind) {
    case fnPOLYLINE: {
        auto& p = *static_cast<TPolyline_Struct*>(r);
        p.wk = 0;
        DupCoords(p, p.number, p.x, p.y);
        break;
    }
    case fnSPLINE: {
        auto& p = *static_cast<TSpline_Struct*>(r);
        DupCoords(p, p.number, p.x, p.y);
        break;
    }
    case fnLABEL: {
        auto& p = *static_cast<TLabel_Struct*>(r);
        p.wk1 = p.wk2 = 0;
        std::memset(p.wk, 0, sizeof p.wk);
        ZeroStringTail(p.str);
        DupCoords(p, p.vertex_number, p.vertex_x, p.vertex_y);
        break;
    }
    case fnBALLOON: {
        auto& p = *static_cast<TBalloon_Struct*>(r);
        p.wk1 = p.wk2 = 0;
        std::memset(p.wk, 0, sizeof p.wk);
        ZeroStringTail(p.str);
        DupCoords(p, p.vertex_number, p.vertex_x, p.vertex_y);
        break;
    }
    case fnFILL_AREA_STYLE_HATCHING: {
        auto& p = *static_cast<TFillArea_Style_Hatching_Struct*>(r);
        // Tested before in_id is touched, with the same limits as the stream reader, so a copy
        // cannot carry a family count that reading would refuse.
        if (p.hatch_number < 0 || p.hatch_number > 4)
            throw EReadError("SXF: hatch family count out of range");
        int32_t* ids = p.in_id;
        p.in_id = nullptr;
        CheckCount(p.number, "inner boundary count");
        p.in_id = DupArray(ids, p.number);
        break;
    }
    case fnEXTERNALLY_DEFINED_HATCH: {
        auto& p = *static_cast<TExternally_Defined_Hatch_Struct*>(r);
        std::memset(p.wk, 0, sizeof p.wk);
        ZeroStringTail(p.name);
        int32_t* ids = p.in_id;
        p.in_id = nullptr;
        CheckCount(p.number, "inner boundary count");
        p.in_id = DupArray(ids, p.number);
        break;
    }
    case fnFILL_AREA_STYLE_COLOUR: {
        auto& p = *static_cast<TFillArea_Style_Colour_Struct*>(r);
        int32_t* ids = p.in_id;
        p.in_id = nullptr;
        CheckCount(p.number, "inner boundary count");
        p.in_id = DupArray(ids, p.number);
        break;
    }
    case fnFILL_AREA_STYLE_TILES: {
        auto& p = *static_cast<TFillArea_Style_Tiles_Struct*>(r);
        std::memset(p.wk, 0, sizeof p.wk);
        p.wk2 = 0;
        ZeroStringTail(p.name);
        int32_t* ids = p.in_id;
        p.in_id = nullptr;
        CheckCount(p.number, "inner boundary count");
        p.in_id = DupArray(ids, p.number);
        break;
    }
    default:
        break;
    }
}

} // namespace

// Returns a new record the caller must release with FreeSxfFeatureKind, or null for an invalid
// kind or a null source. The old value of dest is overwritten without being freed.
void CopySxfFeatureKind(int32_t kind, void*& dest, const void* source) {
    dest = nullptr;
    if (kind <= fnNone || kind >= kSxfFeatureKinds || !source)
        return;
    const int32_t size = kRecordSizes[kind];
    void* r = SxfAlloc(size_t(size));
    std::memcpy(r, source, size_t(size));
    if (!HasVariableParts(kind)) {
        NormaliseFixed(kind, r);
        dest = r;
        return;
    }
    // On failure only the block itself is freed. The copy may still contain the source's array
    // pointers at that moment, for instance after a rejected hatch family count, and
    // FreeSxfFeatureKind would then release arrays that belong to the source.
    try {
        CopyVariable(kind, r);
    } catch (...) {
        // A failed copy holds no array of its own.
        SxfFree(r);
        throw;
    }
    dest = r;
}

// Copies into memory the caller already owns, which must offer at least the record size of the
// kind. Kinds with arrays are refused, because a byte copy would leave two records owning the same
// arrays.
bool CopySxfFixedFeature(int32_t kind, void* dest, const void* source) noexcept {
    if (kind <= fnNone || kind >= kSxfFeatureKinds || !source || HasVariableParts(kind))
        return false;
    std::memcpy(dest, source, size_t(kRecordSizes[kind]));
    NormaliseFixed(kind, dest);
    return true;
}

void CopySxfFeature(std::string_view name, void*& dest, const void* source) {
    CopySxfFeatureKind(SxfFeatureNameToType(name), dest, source);
}

// Releases the arrays first and then the record. The kind must be the one the record was made
// with, as it decides where pointers are looked for. A polyline built by AddFeatureVertex does not
// fit here: its x pointer lies 8 bytes inside its block, so FreeFeatureVertices has to release the
// vertices.
void FreeSxfFeatureKind(int32_t kind, void* record) noexcept {
    if (!record || kind <= fnNone || kind >= kSxfFeatureKinds)
        return;
    switch (kind) {
    case fnPOLYLINE: {
        auto* r = static_cast<TPolyline_Struct*>(record);
        SxfFree(r->x);
        SxfFree(r->y);
        break;
    }
    case fnSPLINE: {
        auto* r = static_cast<TSpline_Struct*>(record);
        SxfFree(r->x);
        SxfFree(r->y);
        break;
    }
    case fnLABEL: {
        auto* r = static_cast<TLabel_Struct*>(record);
        SxfFree(r->vertex_x);
        SxfFree(r->vertex_y);
        break;
    }
    case fnBALLOON: {
        auto* r = static_cast<TBalloon_Struct*>(record);
        SxfFree(r->vertex_x);
        SxfFree(r->vertex_y);
        break;
    }
    case fnFILL_AREA_STYLE_HATCHING:
        SxfFree(static_cast<TFillArea_Style_Hatching_Struct*>(record)->in_id);
        break;
    case fnEXTERNALLY_DEFINED_HATCH:
        SxfFree(static_cast<TExternally_Defined_Hatch_Struct*>(record)->in_id);
        break;
    case fnFILL_AREA_STYLE_COLOUR:
        SxfFree(static_cast<TFillArea_Style_Colour_Struct*>(record)->in_id);
        break;
    case fnFILL_AREA_STYLE_TILES:
        SxfFree(static_cast<TFillArea_Style_Tiles_Struct*>(record)->in_id);
        break;
    default:
        break;
    }
    SxfFree(record);
}

void FreeSxfFeature(std::string_view name, void* record) noexcept {
    FreeSxfFeatureKind(SxfFeatureNameToType(name), record);
}

// The name goes first and tells the reader which layout follows. With an unknown name nothing but
// the name is written, and ReadSxfFeature likewise stops after it, so the stream stays in step.
void WriteSxfFeature(TStream& S, std::string_view name, const void* record) {
    WriteString(S, AnsiString(name.data(), name.size()));
    const int32_t kind = SxfFeatureNameToType(name);
    if (kind == fnNone)
        return;
    if (!record)
        throw EWriteError("SXF: feature without a record");
    if (HasVariableParts(kind))
        WriteVariable(S, kind, record);
    else
        S.WriteBuffer(record, kRecordSizes[kind]);
}

// For an unknown name only name is set and record keeps its former value, so a caller should set
// it to null beforehand. A record already held there is not freed.
void ReadSxfFeature(TStream& S, AnsiString& name, void*& record) {
    name = ReadAnsiString(S);
    const int32_t kind = SxfFeatureNameToType(name.view());
    if (kind == fnNone)
        return;
    const int32_t size = kRecordSizes[kind];
    // Tested before allocating, for flat kinds whose length is known in advance. The other kinds
    // check their counts while reading.
    if (!HasVariableParts(kind) && BytesLeft(S) < size)
        throw EReadError("SXF: feature record beyond the end of the data");
    void* r = SxfAlloc(size_t(size));
    try {
        if (HasVariableParts(kind))
            ReadVariable(S, kind, r);
        else {
            S.ReadBuffer(r, size);
            NormaliseFixed(kind, r);
        }
    } catch (...) {
        // The record started out zeroed and a failed array read leaves null pointers, so the
        // complete release works at any point of an interrupted read.
        FreeSxfFeatureKind(kind, r);
        throw;
    }
    record = r;
}

// Each reader fills a zeroed record; the arrays are assigned only once both
// are read, so that a failure leaves no array to the caller.

void WritePolylineFeature(TStream& S, const TPolyline_Struct& r) {
    // The two zero words after the count are part of the stream layout, and ReadPolylineFeature
    // skips the same two. The x array is written whole before y, not as pairs.
    WriteHead4(S, r.layer, r.color, r.type, r.line_width);
    WriteValue(S, r.number);
    WriteZero(S);
    WriteZero(S);
    WriteArray(S, r.x, r.number);
    WriteArray(S, r.y, r.number);
}

void ReadPolylineFeature(TStream& S, TPolyline_Struct& r) {
    r.layer = ReadI(S);
    r.color = ReadI(S);
    r.type = ReadI(S);
    r.line_width = ReadI(S);
    const int32_t n = ReadI(S);
    ReadI(S);
    ReadI(S);
    r.wk = 0;
    // The arrays are read while r.number is still unset, so the count is stored only once both
    // arrays exist.
    ReadCoords(S, n, r.x, r.y);
    r.number = n;
}

void WriteSplineFeature(TStream& S, const TSpline_Struct& r) {
    WriteHead4(S, r.layer, r.color, r.type, r.line_width);
    WriteValue(S, r.open_close);
    WriteValue(S, r.number);
    WriteZero(S);
    WriteZero(S);
    WriteArray(S, r.x, r.number);
    WriteArray(S, r.y, r.number);
}

// Same layout as the polyline with open_close inserted before the count.
void ReadSplineFeature(TStream& S, TSpline_Struct& r) {
    r.layer = ReadI(S);
    r.color = ReadI(S);
    r.type = ReadI(S);
    r.line_width = ReadI(S);
    r.open_close = ReadI(S);
    const int32_t n = ReadI(S);
    ReadI(S);
    ReadI(S);
    ReadCoords(S, n, r.x, r.y);
    r.number = n;
}

// The stream order differs from the memory order: the vertex arrays come last, after the fixed
// fields, text and text part. The text is written at its full length with the 7 filler bytes
// behind it.
void WriteLabelFeature(TStream& S, const TLabel_Struct& r) {
    WriteHead4(S, r.layer, r.color, r.type, r.line_width);
    WriteValue(S, r.vertex_number);
    WriteZero(S);
    WriteZero(S);
    WriteValue(S, r.ter_type);
    WriteValue(S, r.ter_size);
    WriteValue(S, r.flg);
    WriteValue(S, r.font);
    S.WriteBuffer(r.str, kSxfTextSize);
    S.WriteBuffer(r.wk, 7);
    WriteTextPart(S, r.text);
    WriteArray(S, r.vertex_x, r.vertex_number);
    WriteArray(S, r.vertex_y, r.vertex_number);
}

void ReadLabelFeature(TStream& S, TLabel_Struct& r) {
    r.layer = ReadI(S);
    r.color = ReadI(S);
    r.type = ReadI(S);
    r.line_width = ReadI(S);
    const int32_t n = ReadI(S);
    ReadI(S);
    ReadI(S);
    r.ter_type = ReadI(S);
    r.ter_size = ReadD(S);
    r.flg = ReadI(S);
    r.font = ReadI(S);
    ReadText(S, r.str, kSxfTextSize);
    // The filler bytes are read only to advance the stream; their content is cleared further down.
    S.ReadBuffer(r.wk, 7);
    ReadTextPart(S, r.text);
    r.wk1 = r.wk2 = 0;
    std::memset(r.wk, 0, sizeof r.wk);
    ReadCoords(S, n, r.vertex_x, r.vertex_y);
    r.vertex_number = n;
}

void WriteBalloonFeature(TStream& S, const TBalloon_Struct& r) {
    WriteHead4(S, r.layer, r.color, r.type, r.line_width);
    WriteValue(S, r.vertex_number);
    // Three zero words follow the count here, against two in the label. ReadBalloonFeature has
    // three matching reads, and a missing one would shift center_x and everything after it.
    WriteZero(S);
    WriteZero(S);
    WriteZero(S);
    WriteValue(S, r.center_x);
    WriteValue(S, r.center_y);
    WriteValue(S, r.radius);
    WriteValue(S, r.ter_type);
    WriteValue(S, r.wk2);
    WriteValue(S, r.ter_size);
    WriteValue(S, r.flg);
    WriteValue(S, r.font);
    S.WriteBuffer(r.str, kSxfTextSize);
    S.WriteBuffer(r.wk, 7);
    WriteTextPart(S, r.text);
    WriteArray(S, r.vertex_x, r.vertex_number);
    WriteArray(S, r.vertex_y, r.vertex_number);
}

void ReadBalloonFeature(TStream& S, TBalloon_Struct& r) {
    r.layer = ReadI(S);
    r.color = ReadI(S);
    r.type = ReadI(S);
    r.line_width = ReadI(S);
    const int32_t n = ReadI(S);
    ReadI(S);
    ReadI(S);
    ReadI(S);
    r.center_x = ReadD(S);
    r.center_y = ReadD(S);
    r.radius = ReadD(S);
    r.ter_type = ReadI(S);
    // Steps over the word written from wk2; the field itself is set to zero below.
    ReadI(S);
    r.ter_size = ReadD(S);
    r.flg = ReadI(S);
    r.font = ReadI(S);
    ReadText(S, r.str, kSxfTextSize);
    S.ReadBuffer(r.wk, 7);
    ReadTextPart(S, r.text);
    r.wk1 = r.wk2 = 0;
    std::memset(r.wk, 0, sizeof r.wk);
    ReadCoords(S, n, r.vertex_x, r.vertex_y);
    r.vertex_number = n;
}

// The per-family arrays are written for all four families whatever hatch_number says, three blocks
// of 16 bytes and four of 32. This keeps out_id at a constant distance from the start.
void WriteHatchingFeature(TStream& S, const TFillArea_Style_Hatching_Struct& r) {
    WriteValue(S, r.layer);
    WriteValue(S, r.hatch_number);
    S.WriteBuffer(r.hatch_color, 16);
    S.WriteBuffer(r.hatch_type, 16);
    S.WriteBuffer(r.hatch_line_width, 16);
    S.WriteBuffer(r.hatch_start_x, 32);
    S.WriteBuffer(r.hatch_start_y, 32);
    S.WriteBuffer(r.hatch_spacing, 32);
    S.WriteBuffer(r.hatch_angle, 32);
    WriteValue(S, r.out_id);
    WriteValue(S, r.number);
    WriteZero(S);
    WriteArray(S, r.in_id, r.number);
}

void ReadHatchingFeature(TStream& S, TFillArea_Style_Hatching_Struct& r) {
    r.layer = ReadI(S);
    r.hatch_number = ReadI(S);
    // The per-family arrays hold four families (none: a hatching that draws
    // no lines).
    if (r.hatch_number < 0 || r.hatch_number > 4)
        throw EReadError("SXF: hatch family count out of range");
    S.ReadBuffer(r.hatch_color, 16);
    S.ReadBuffer(r.hatch_type, 16);
    S.ReadBuffer(r.hatch_line_width, 16);
    S.ReadBuffer(r.hatch_start_x, 32);
    S.ReadBuffer(r.hatch_start_y, 32);
    S.ReadBuffer(r.hatch_spacing, 32);
    S.ReadBuffer(r.hatch_angle, 32);
    r.out_id = ReadI(S);
    const int32_t n = ReadI(S);
    ReadI(S);
    r.in_id = ReadInnerIds(S, n);
    r.number = n;
}

void WriteExtHatchFeature(TStream& S, const TExternally_Defined_Hatch_Struct& r) {
    WriteValue(S, r.layer);
    S.WriteBuffer(r.name, kSxfTextSize);
    S.WriteBuffer(r.wk, 3);
    WriteValue(S, r.out_id);
    WriteValue(S, r.number);
    WriteZero(S);
    WriteArray(S, r.in_id, r.number);
}

// Here too the 3 filler bytes after the name are consumed and then cleared, and the count is
// stored only after the ids have been read.
void ReadExtHatchFeature(TStream& S, TExternally_Defined_Hatch_Struct& r) {
    r.layer = ReadI(S);
    ReadText(S, r.name, kSxfTextSize);
    S.ReadBuffer(r.wk, 3);
    std::memset(r.wk, 0, 3);
    r.out_id = ReadI(S);
    const int32_t n = ReadI(S);
    ReadI(S);
    r.in_id = ReadInnerIds(S, n);
    r.number = n;
}

void WriteFillColourFeature(TStream& S, const TFillArea_Style_Colour_Struct& r) {
    WriteValue(S, r.layer);
    WriteValue(S, r.color);
    WriteValue(S, r.out_id);
    WriteValue(S, r.number);
    WriteZero(S);
    WriteArray(S, r.in_id, r.number);
}

void ReadFillColourFeature(TStream& S, TFillArea_Style_Colour_Struct& r) {
    r.layer = ReadI(S);
    r.color = ReadI(S);
    r.out_id = ReadI(S);
    const int32_t n = ReadI(S);
    ReadI(S);
    r.in_id = ReadInnerIds(S, n);
    r.number = n;
}

void WriteTilesFeature(TStream& S, const TFillArea_Style_Tiles_Struct& r) {
    WriteValue(S, r.layer);
    S.WriteBuffer(r.name, kSxfTextSize);
    S.WriteBuffer(r.wk, 3);
    WriteValue(S, r.hatch_color);
    WriteValue(S, r.wk2);
    // Writes 72 consecutive bytes starting at hatch_pattern_x, so the fields behind it must stay
    // adjacent and in order. ReadTilesFeature fills them the same way.
    S.WriteBuffer(&r.hatch_pattern_x, 72);
    WriteValue(S, r.out_id);
    WriteValue(S, r.number);
    WriteZero(S);
    WriteArray(S, r.in_id, r.number);
}

void ReadTilesFeature(TStream& S, TFillArea_Style_Tiles_Struct& r) {
    r.layer = ReadI(S);
    ReadText(S, r.name, kSxfTextSize);
    S.ReadBuffer(r.wk, 3);
    std::memset(r.wk, 0, 3);
    r.hatch_color = ReadI(S);
    ReadI(S);
    r.wk2 = 0;
    S.ReadBuffer(&r.hatch_pattern_x, 72);
    r.out_id = ReadI(S);
    const int32_t n = ReadI(S);
    ReadI(S);
    r.in_id = ReadInnerIds(S, n);
    r.number = n;
}

void AdjustSxfFeature(int32_t kind, void* record) noexcept {
    TTextFields f;
    if (!record || !TextFields(kind, f))
        return;
    // A flag of 0 resets the font to 1 and blanks the text, while the text part keeps its values.
    // TEXT records are left alone because TextFields does not cover them.
    if (Get<int32_t>(record, f.flag) == 0) {
        Put<int32_t>(record, f.font, 1);
        Zero(record, f.text, kSxfTextSize);
    }
}

// ---------------------------------------------------------------------------
// Field accessors.

int32_t GetFeatureLayer(int32_t kind, const void* record) noexcept {
    if (!record || kind <= fnNone || kind >= kSxfFeatureKinds)
        return -1;
    // The layer is the first int32 of the record in each valid kind, so no offset table is needed.
    return Get<int32_t>(record, 0);
}

void SetFeatureLayer(int32_t kind, void* record, int32_t layer) noexcept {
    if (record && kind > fnNone && kind < kSxfFeatureKinds)
        Put<int32_t>(record, 0, layer);
}

// Returns -1 when the kind has no colour listed. For a hatching the first family speaks for all,
// and one without families also gives -1.
int32_t GetFeatureColor(int32_t kind, const void* record) noexcept {
    if (!record)
        return -1;
    if (kind == fnFILL_AREA_STYLE_HATCHING)
        return HatchFamilies(record) >= 1 ? Get<int32_t>(record, kHatchColors) : -1;
    const int off = ColorOffset(kind);
    return off < 0 ? -1 : Get<int32_t>(record, off);
}

// Changes go through SetValueWithBackup together with the caller's list. In a hatching each used
// family gets the colour: with three families the offsets are 8, 12 and 16. Kinds without a listed
// colour are left unchanged.
void SetFeatureColorEx(int32_t kind, void* record, int32_t color, TYBackupList* backup) {
    if (!record)
        return;
    auto* bytes = static_cast<uint8_t*>(record);
    if (kind == fnFILL_AREA_STYLE_HATCHING) {
        const int n = HatchFamilies(record);
        for (int k = 0; k < n; ++k)
            SetValueWithBackup(backup, bytes + kHatchColors + 4 * k, 4, color);
        return;
    }
    const int off = ColorOffset(kind);
    if (off >= 0)
        SetValueWithBackup(backup, bytes + off, 4, color);
}

int32_t GetFeatureLineType(int32_t kind, const void* record) noexcept {
    if (!record)
        return -1;
    if (kind == fnFILL_AREA_STYLE_HATCHING)
        return HatchFamilies(record) >= 1 ? Get<int32_t>(record, kHatchTypes) : -1;
    const int off = LineTypeOffset(kind);
    return off < 0 ? -1 : Get<int32_t>(record, off);
}

// As with the colour, a hatching gets the type in each used family, at 24, 28 and so on, but no
// backup list is involved.
void SetFeatureLineType(int32_t kind, void* record, int32_t lineType) noexcept {
    if (!record)
        return;
    if (kind == fnFILL_AREA_STYLE_HATCHING) {
        const int n = HatchFamilies(record);
        for (int k = 0; k < n; ++k)
            Put<int32_t>(record, kHatchTypes + 4 * k, lineType);
        return;
    }
    const int off = LineTypeOffset(kind);
    if (off >= 0)
        Put<int32_t>(record, off, lineType);
}

// Brings the text of any text-carrying kind into the TEXT layout, so callers can edit one struct
// and put it back with StoreFeatureText. The result is zeroed first and remains so when false is
// returned.
bool ExtractFeatureText(int32_t kind, const void* record, TText_Struct& text) noexcept {
    std::memset(&text, 0, sizeof text);
    if (!record)
        return false;
    if (kind == fnTEXT) {
        std::memcpy(&text, record, sizeof text);
        return true;
    }
    TTextFields f;
    if (!TextFields(kind, f))
        return false;
    text.layer = Get<int32_t>(record, 0);
    text.color = Get<int32_t>(record, 4);
    text.font = Get<int32_t>(record, f.font);
    SetSxfText(text.str, std::string_view(static_cast<const char*>(record) + f.text,
                                          strnlen(static_cast<const char*>(record) + f.text, 256)));
    // The text part has the same 64-byte layout in all these records, so it is copied as one block
    // to the place where text_x starts.
    std::memcpy(reinterpret_cast<uint8_t*>(&text) + offsetof(TText_Struct, text_x),
                static_cast<const uint8_t*>(record) + f.part, sizeof(TSxfTextPart));
    return true;
}

// Counterpart of ExtractFeatureText. It also writes layer and colour back, so text should come
// from the same record unless those are meant to change. The flag is not touched: a text stored
// under flag 0 is blanked by the next AdjustSxfFeature.
bool StoreFeatureText(int32_t kind, void* record, const TText_Struct& text) noexcept {
    if (!record)
        return false;
    if (kind == fnTEXT) {
        std::memcpy(record, &text, sizeof text);
        return true;
    }
    TTextFields f;
    if (!TextFields(kind, f))
        return false;
    Put<int32_t>(record, 0, text.layer);
    Put<int32_t>(record, 4, text.color);
    Put<int32_t>(record, f.font, text.font);
    SetSxfText(static_cast<char*>(record) + f.text, std::string_view(text.str, strnlen(text.str, 256)));
    std::memcpy(static_cast<uint8_t*>(record) + f.part,
                reinterpret_cast<const uint8_t*>(&text) + offsetof(TText_Struct, text_x),
                sizeof(TSxfTextPart));
    return true;
}

int32_t GetFeatureFont(int32_t kind, const void* record) noexcept {
    TText_Struct t;
    return ExtractFeatureText(kind, record, t) ? t.font : -1;
}

// Works through a full extract and store, which leaves the other text fields at their values.
// Kinds without text are ignored.
void SetFeatureFont(int32_t kind, void* record, int32_t font) noexcept {
    TText_Struct t;
    if (!ExtractFeatureText(kind, record, t))
        return;
    t.font = font;
    StoreFeatureText(kind, record, t);
}

// ---------------------------------------------------------------------------
// Text direction.

namespace {

// The text fields of the packed record go through copies.
void TurnText(TText_Struct& t, const int32_t (&map)[9], double turn, int32_t direct) noexcept {
    // Height and width trade places because the text box is turned by a quarter. A base point
    // outside 1 to 9 has no counterpart in the map and is kept.
    const double h = t.height, w = t.width;
    t.height = w;
    t.width = h;
    const int32_t b = t.b_pnt;
    if (b >= 1 && b <= 9)
        t.b_pnt = map[b - 1];
    t.angle = NormalizeDeg(t.angle + turn);
    t.direct = direct;
}

} // namespace

// Acts only on texts whose direct is 1, so a second call changes nothing. Base point 1 becomes 7,
// 2 becomes 4, and the middle point 5 stays.
void ConvVirtical(TText_Struct& t) noexcept {
    static constexpr int32_t kMap[9] = {7, 4, 1, 8, 5, 2, 9, 6, 3};
    if (t.direct == 1)
        TurnText(t, kMap, 90.0, 2);
}

// Reverses ConvVirtical: its map is the inverse, so point 7 returns to 1 and 4 to 2, and the angle
// is turned back by 90 degrees.
void ConvHorizontal(TText_Struct& t) noexcept {
    static constexpr int32_t kMap[9] = {3, 6, 9, 2, 5, 8, 1, 4, 7};
    if (t.direct == 2)
        TurnText(t, kMap, -90.0, 1);
}

// Reads the bare struct with no name in front, then clears gaps and text tail. WriteTextStm writes
// the bytes as they are.
void ReadTextStm(TStream& S, TText_Struct& t) {
    S.ReadBuffer(&t, sizeof t);
    NormaliseFixed(fnTEXT, &t);
}

void WriteTextStm(TStream& S, const TText_Struct& t) {
    S.WriteBuffer(&t, sizeof t);
}

// ---------------------------------------------------------------------------
// Vertex building.

int32_t FeatureVertexCapacity(const TPolyline_Struct& r) noexcept {
    // Valid only for vertices built by AddFeatureVertex, since it reads the capacity stored just
    // before x. Arrays from a stream or a copy have no such header.
    if (r.number <= 0 || !r.x)
        return 0;
    int32_t cap;
    std::memcpy(&cap, reinterpret_cast<const uint8_t*>(r.x) - kVertexHead, 4);
    return cap;
}

// Appends a vertex, creating or enlarging the arrays in steps of kFeatureVertexStep. A count of
// zero or less means that x and y hold nothing: they are overwritten without being freed. A record
// with vertices must have been built here, because growing depends on the header in front of x.
void AddFeatureVertex(TPolyline_Struct& r, double x, double y) {
    if (r.number <= 0) {
        r.number = 0;
        auto* xb = static_cast<uint8_t*>(SxfAlloc(kVertexHead + sizeof(double) * kFeatureVertexStep));
        auto* yb = static_cast<double*>(std::malloc(sizeof(double) * kFeatureVertexStep));
        if (!yb) {
            SxfFree(xb);
            throw std::bad_alloc();
        }
        const int32_t cap = kFeatureVertexStep;
        std::memcpy(xb, &cap, 4);
        r.x = reinterpret_cast<double*>(xb + kVertexHead);
        r.y = yb;
    } else {
        // A vertex that falls on the previous one is dropped. Both are rounded to 6 decimals and
        // have to differ by less than 1e-5 in x and in y: after (10, 5), the point (10.000004, 5)
        // is skipped and (10.00002, 5) is kept. Only the last vertex is compared, and the stored
        // values are the unrounded ones.
        const double lx = Round6(r.x[r.number - 1]), ly = Round6(r.y[r.number - 1]);
        if (std::fabs(Round6(x) - lx) < 1e-5 && std::fabs(Round6(y) - ly) < 1e-5)
            return;
    }
    int32_t cap = FeatureVertexCapacity(r);
    if (r.number == 0)
        cap = kFeatureVertexStep;
    if (r.number >= cap) {
        const int32_t grown = cap + kFeatureVertexStep;
        auto* xb = static_cast<uint8_t*>(std::realloc(reinterpret_cast<uint8_t*>(r.x) - kVertexHead,
                                                      kVertexHead + sizeof(double) * size_t(grown)));
        if (!xb)
            throw std::bad_alloc();
        // Each pointer is stored as soon as its realloc succeeds, because the old block is gone by
        // then. The new capacity is written only after both have grown. If y fails, the header
        // still states the old capacity, which both arrays satisfy, so the polyline remains usable
        // and can be released.
        r.x = reinterpret_cast<double*>(xb + kVertexHead);
        auto* yb = static_cast<double*>(std::realloc(r.y, sizeof(double) * size_t(grown)));
        if (!yb)
            throw std::bad_alloc();
        r.y = yb;
        std::memcpy(xb, &grown, 4);
    }
    r.x[r.number] = x;
    r.y[r.number] = y;
    ++r.number;
}

// Frees x from the true start of its block, 8 bytes before the first coordinate. The record itself
// is not freed; with a count of zero and null pointers it can be filled again by AddFeatureVertex.
void FreeFeatureVertices(TPolyline_Struct& r) noexcept {
    if (r.number > 0) {
        if (r.x)
            std::free(reinterpret_cast<uint8_t*>(r.x) - kVertexHead);
        std::free(r.y);
    }
    r.x = r.y = nullptr;
    r.number = 0;
}

} // namespace kel
