#pragma once
// SXF feature records as the SXF common library lays them out: one record
// per drawn element, plus the table records (sheets, layers, user line
// types) and the placement record of composite figures. Records are plain
// little-endian structs in natural alignment (Int32 on 4, Double and
// pointers on 8), each size and offset fixed by static_assert below.
//
// A record is addressed by its kind (TFeatureType) or by its feature name
// ("LINE", "ARC", ...; matched without regard to case). Records copied or
// read here are allocated with SxfAlloc and freed by FreeSxfFeature, which
// also frees their variable parts (vertex and inner-boundary arrays). Every
// copy and read sets the gaps to zero and every byte after the NUL of a
// 257-byte text, so that equal records compare equal byte for byte.
//
// Stream form (WriteSxfFeature / ReadSxfFeature): the feature name as an
// ANSI string, then the record's raw bytes for fixed-size kinds, or the
// kind's own form for those with variable parts. Readers check every count
// against its range and the bytes left and raise EReadError on bad input;
// the partly read record is freed then.
#include "core/base/Stream.h"
#include "core/values/VoClass.h"
#include "platform/sys/AnsiString.h"
#include "plot/PlotanDraw.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kel {

enum TFeatureType : int32_t {
    fnNone = 0,
    fnLINE,
    fnCIRCLE,
    fnARC,
    fnELLIPSE,
    fnELLIPSE_ARC,
    fnPOLYLINE,
    fnTEXT,
    fnPOINT_MARKER,
    fnSPLINE,
    fnEXTERNALLY_DEFINED_SYMBOL,
    fnLINEAR_DIMENSION,
    fnANGULAR_DIMENSION,
    fnRADIUS_DIMENSION,
    fnDIAMETER_DIMENSION,
    fnLABEL,
    fnBALLOON,
    fnFILL_AREA_STYLE_HATCHING,
    fnEXTERNALLY_DEFINED_HATCH,
    fnFILL_AREA_STYLE_COLOUR,
    fnFILL_AREA_STYLE_TILES,
    fnSFIG_LOCATE,
};
inline constexpr int32_t kSxfFeatureKinds = fnSFIG_LOCATE + 1;

// A 257-byte NUL-terminated text in the system code page.
inline constexpr int kSxfTextSize = 257;
using TSXFTEXT = char[kSxfTextSize];

// Sets byte 256 and every byte after the first NUL to zero.
void ZeroStringTail(char* text, int size = kSxfTextSize) noexcept;
// Copies at most size - 1 bytes of src and zeroes the rest.
void SetSxfText(char* text, std::string_view src, int size = kSxfTextSize) noexcept;
// The text up to its NUL (at most size bytes).
AnsiString SxfText(const char* text, int size = kSxfTextSize);

// ---------------------------------------------------------------------------
// Table and placement records.

struct TSheet_Struct {
    char name[257];
    uint8_t wk[3];
    int32_t SheetType;
    int32_t orient;
    int32_t x;
    int32_t y;
};
static_assert(sizeof(TSheet_Struct) == 276 && offsetof(TSheet_Struct, SheetType) == 260 &&
              offsetof(TSheet_Struct, y) == 272);

struct TLayer_Struct {
    char name[257];
    uint8_t wk[3];
    int32_t lflag;
};
static_assert(sizeof(TLayer_Struct) == 264 && offsetof(TLayer_Struct, lflag) == 260);

struct TUserdefined_Linetype_Struct {
    char name[257];
    uint8_t wk1[3];
    int32_t segment;
    double pitch[8];
};
static_assert(sizeof(TUserdefined_Linetype_Struct) == 328 &&
              offsetof(TUserdefined_Linetype_Struct, segment) == 260 &&
              offsetof(TUserdefined_Linetype_Struct, pitch) == 264);

struct TSfigloc_Struct {
    int32_t layer;
    char name[257];
    uint8_t wk[3];
    double x;
    double y;
    double angle;
    double ratio_x;
    double ratio_y;
    void AdjustStruct() noexcept {}
};
static_assert(sizeof(TSfigloc_Struct) == 304 && offsetof(TSfigloc_Struct, name) == 4 &&
              offsetof(TSfigloc_Struct, x) == 264 && offsetof(TSfigloc_Struct, ratio_y) == 296);

// ---------------------------------------------------------------------------
// Feature records.

struct TLine_Struct {
    int32_t layer, color, type, line_width;
    double start_x, start_y, end_x, end_y;
};
static_assert(sizeof(TLine_Struct) == 48 && offsetof(TLine_Struct, start_x) == 16);

struct TCircle_Struct {
    int32_t layer, color, type, line_width;
    double center_x, center_y, radius;
};
static_assert(sizeof(TCircle_Struct) == 40 && offsetof(TCircle_Struct, radius) == 32);

struct TArc_Struct {
    int32_t layer, color, type, line_width;
    double center_x, center_y, radius;
    int32_t direction;
    int32_t wk;
    double start_angle, end_angle;
};
static_assert(sizeof(TArc_Struct) == 64 && offsetof(TArc_Struct, direction) == 40 &&
              offsetof(TArc_Struct, start_angle) == 48 && offsetof(TArc_Struct, end_angle) == 56);

struct TEllipse_Struct {
    int32_t layer, color, type, line_width;
    double center_x, center_y, radius_x, radius_y, rotation_angle;
};
static_assert(sizeof(TEllipse_Struct) == 56 && offsetof(TEllipse_Struct, rotation_angle) == 48);

struct TEllipse_Arc_Struct {
    int32_t layer, color, type, line_width;
    double center_x, center_y, radius_x, radius_y;
    int32_t direction;
    int32_t wk;
    double rotation_angle, start_angle, end_angle;
};
static_assert(sizeof(TEllipse_Arc_Struct) == 80 && offsetof(TEllipse_Arc_Struct, direction) == 48 &&
              offsetof(TEllipse_Arc_Struct, rotation_angle) == 56 &&
              offsetof(TEllipse_Arc_Struct, end_angle) == 72);

struct TPolyline_Struct {
    int32_t layer, color, type, line_width;
    int32_t number;
    int32_t wk;
    double* x;
    double* y;
};
static_assert(sizeof(TPolyline_Struct) == 40 && offsetof(TPolyline_Struct, number) == 16 &&
              offsetof(TPolyline_Struct, x) == 24 && offsetof(TPolyline_Struct, y) == 32);

// The text part that texts, dimensions, labels and balloons share (64 bytes).
struct TSxfTextPart {
    double text_x, text_y, height, width, spc, angle, slant;
    int32_t b_pnt;
    int32_t direct;
};
static_assert(sizeof(TSxfTextPart) == 64 && offsetof(TSxfTextPart, b_pnt) == 56);

// TText_Struct, the TEXT feature (336 bytes), is the record Plotan prints
// (plot/PlotanDraw.h); its operations are these.
static_assert(sizeof(TText_Struct) == 336 && offsetof(TText_Struct, str) == 12 &&
              offsetof(TText_Struct, wk) == 269 && offsetof(TText_Struct, text_x) == 272 &&
              offsetof(TText_Struct, slant) == 320 && offsetof(TText_Struct, b_pnt) == 328 &&
              offsetof(TText_Struct, direct) == 332);

// Horizontal to vertical writing (direct 1 only): height and width
// exchanged, the base point turned, the angle + 90 in [0, 360).
void ConvVirtical(TText_Struct& t) noexcept;
// The reverse (direct 2 only).
void ConvHorizontal(TText_Struct& t) noexcept;
// The 336 bytes from or to a stream (EReadError when short); reading zeroes
// the gap and the text tail.
void ReadTextStm(TStream& S, TText_Struct& t);
void WriteTextStm(TStream& S, const TText_Struct& t);

struct TPoint_Marker_Struct {
    int32_t layer, color;
    double start_x, start_y;
    int32_t marker_code;
    int32_t wk;
    double rotate_angle, scale;
};
static_assert(sizeof(TPoint_Marker_Struct) == 48 && offsetof(TPoint_Marker_Struct, marker_code) == 24 &&
              offsetof(TPoint_Marker_Struct, scale) == 40);

struct TSpline_Struct {
    int32_t layer, color, type, line_width;
    int32_t open_close;
    int32_t number;
    double* x;
    double* y;
};
static_assert(sizeof(TSpline_Struct) == 40 && offsetof(TSpline_Struct, number) == 20 &&
              offsetof(TSpline_Struct, y) == 32);

struct TExternally_Defined_Symbol_Struct {
    int32_t layer;
    int32_t color_flag;
    int32_t color;
    char name[257];
    uint8_t wk[3];
    double start_x, start_y, rotate_angle, scale;
};
static_assert(sizeof(TExternally_Defined_Symbol_Struct) == 304 &&
              offsetof(TExternally_Defined_Symbol_Struct, name) == 12 &&
              offsetof(TExternally_Defined_Symbol_Struct, start_x) == 272 &&
              offsetof(TExternally_Defined_Symbol_Struct, scale) == 296);

// One terminator of a dimension: shape and placement codes, point, size.
struct TSxfArrow {
    int32_t code1;
    int32_t code2;
    double x, y;
    double r;
};
static_assert(sizeof(TSxfArrow) == 32);

// One projection line of a dimension: flag, base point, two drawn points.
struct TSxfProjLine {
    int32_t flg;
    int32_t wk;
    double x0, y0, x1, y1, x2, y2;
};
static_assert(sizeof(TSxfProjLine) == 56);

struct TLinearDim_Struct {
    int32_t layer, color, type, line_width;
    double sun_x1, sun_y1, sun_x2, sun_y2;
    TSxfProjLine ho1;
    TSxfProjLine ho2;
    TSxfArrow arr1;
    TSxfArrow arr2;
    int32_t flg4;
    int32_t font;
    char str[257];
    uint8_t wk[7];
    TSxfTextPart text;
};
static_assert(sizeof(TLinearDim_Struct) == 560 && offsetof(TLinearDim_Struct, ho1) == 48 &&
              offsetof(TLinearDim_Struct, ho2) == 104 && offsetof(TLinearDim_Struct, arr1) == 160 &&
              offsetof(TLinearDim_Struct, arr2) == 192 && offsetof(TLinearDim_Struct, flg4) == 224 &&
              offsetof(TLinearDim_Struct, str) == 232 && offsetof(TLinearDim_Struct, wk) == 489 &&
              offsetof(TLinearDim_Struct, text) == 496);

struct TAngularDim_Struct {
    int32_t layer, color, type, line_width;
    double cx, cy, radius, angle0, angle1;
    TSxfProjLine ho1;
    TSxfProjLine ho2;
    TSxfArrow arr1;
    TSxfArrow arr2;
    int32_t flg4;
    int32_t font;
    char str[257];
    uint8_t wk[7];
    TSxfTextPart text;
};
static_assert(sizeof(TAngularDim_Struct) == 568 && offsetof(TAngularDim_Struct, ho1) == 56 &&
              offsetof(TAngularDim_Struct, ho2) == 112 && offsetof(TAngularDim_Struct, arr1) == 168 &&
              offsetof(TAngularDim_Struct, arr2) == 200 && offsetof(TAngularDim_Struct, flg4) == 232 &&
              offsetof(TAngularDim_Struct, str) == 240 && offsetof(TAngularDim_Struct, wk) == 497 &&
              offsetof(TAngularDim_Struct, text) == 504);

struct TRadiusDim_Struct {
    int32_t layer, color, type, line_width;
    double sun_x1, sun_y1, sun_x2, sun_y2;
    TSxfArrow arr;
    int32_t flg;
    int32_t font;
    char str[257];
    uint8_t wk[7];
    TSxfTextPart text;
};
static_assert(sizeof(TRadiusDim_Struct) == 416 && offsetof(TRadiusDim_Struct, arr) == 48 &&
              offsetof(TRadiusDim_Struct, flg) == 80 && offsetof(TRadiusDim_Struct, str) == 88 &&
              offsetof(TRadiusDim_Struct, wk) == 345 && offsetof(TRadiusDim_Struct, text) == 352);

struct TDiameterDim_Struct {
    int32_t layer, color, type, line_width;
    double sun_x1, sun_y1, sun_x2, sun_y2;
    TSxfArrow arr1;
    TSxfArrow arr2;
    int32_t flg;
    int32_t font;
    char str[257];
    uint8_t wk[7];
    TSxfTextPart text;
};
static_assert(sizeof(TDiameterDim_Struct) == 448 && offsetof(TDiameterDim_Struct, arr2) == 80 &&
              offsetof(TDiameterDim_Struct, flg) == 112 && offsetof(TDiameterDim_Struct, str) == 120 &&
              offsetof(TDiameterDim_Struct, wk) == 377 && offsetof(TDiameterDim_Struct, text) == 384);

struct TLabel_Struct {
    int32_t layer, color, type, line_width;
    int32_t vertex_number;
    int32_t wk1;
    double* vertex_x;
    double* vertex_y;
    int32_t ter_type;
    int32_t wk2;
    double ter_size;
    int32_t flg;
    int32_t font;
    char str[257];
    uint8_t wk[7];
    TSxfTextPart text;
};
static_assert(sizeof(TLabel_Struct) == 392 && offsetof(TLabel_Struct, ter_type) == 40 &&
              offsetof(TLabel_Struct, ter_size) == 48 && offsetof(TLabel_Struct, flg) == 56 &&
              offsetof(TLabel_Struct, str) == 64 && offsetof(TLabel_Struct, wk) == 321 &&
              offsetof(TLabel_Struct, text) == 328);

struct TBalloon_Struct {
    int32_t layer, color, type, line_width;
    int32_t vertex_number;
    int32_t wk1;
    double* vertex_x;
    double* vertex_y;
    double center_x, center_y, radius;
    int32_t ter_type;
    int32_t wk2;
    double ter_size;
    int32_t flg;
    int32_t font;
    char str[257];
    uint8_t wk[7];
    TSxfTextPart text;
};
static_assert(sizeof(TBalloon_Struct) == 416 && offsetof(TBalloon_Struct, center_x) == 40 &&
              offsetof(TBalloon_Struct, radius) == 56 && offsetof(TBalloon_Struct, ter_type) == 64 &&
              offsetof(TBalloon_Struct, ter_size) == 72 && offsetof(TBalloon_Struct, flg) == 80 &&
              offsetof(TBalloon_Struct, str) == 88 && offsetof(TBalloon_Struct, wk) == 345 &&
              offsetof(TBalloon_Struct, text) == 352);

struct TFillArea_Style_Hatching_Struct {
    int32_t layer;
    int32_t hatch_number;
    int32_t hatch_color[4];
    int32_t hatch_type[4];
    int32_t hatch_line_width[4];
    double hatch_start_x[4];
    double hatch_start_y[4];
    double hatch_spacing[4];
    double hatch_angle[4];
    int32_t out_id;
    int32_t number;
    int32_t* in_id;
};
static_assert(sizeof(TFillArea_Style_Hatching_Struct) == 200 &&
              offsetof(TFillArea_Style_Hatching_Struct, hatch_start_x) == 56 &&
              offsetof(TFillArea_Style_Hatching_Struct, hatch_angle) == 152 &&
              offsetof(TFillArea_Style_Hatching_Struct, out_id) == 184 &&
              offsetof(TFillArea_Style_Hatching_Struct, in_id) == 192);

struct TExternally_Defined_Hatch_Struct {
    int32_t layer;
    char name[257];
    uint8_t wk[3];
    int32_t out_id;
    int32_t number;
    int32_t* in_id;
};
static_assert(sizeof(TExternally_Defined_Hatch_Struct) == 280 &&
              offsetof(TExternally_Defined_Hatch_Struct, out_id) == 264 &&
              offsetof(TExternally_Defined_Hatch_Struct, in_id) == 272);

struct TFillArea_Style_Colour_Struct {
    int32_t layer;
    int32_t color;
    int32_t out_id;
    int32_t number;
    int32_t* in_id;
};
static_assert(sizeof(TFillArea_Style_Colour_Struct) == 24 &&
              offsetof(TFillArea_Style_Colour_Struct, in_id) == 16);

struct TFillArea_Style_Tiles_Struct {
    int32_t layer;
    char name[257];
    uint8_t wk[3];
    int32_t hatch_color;
    int32_t wk2;
    double hatch_pattern_x;
    double hatch_pattern_y;
    double hatch_pattern_vector1;
    double hatch_pattern_vector1_angle;
    double hatch_pattern_vector2;
    double hatch_pattern_vector2_angle;
    double hatch_pattern_scale_x;
    double hatch_pattern_scale_y;
    double hatch_pattern_angle;
    int32_t out_id;
    int32_t number;
    int32_t* in_id;
};
static_assert(sizeof(TFillArea_Style_Tiles_Struct) == 360 &&
              offsetof(TFillArea_Style_Tiles_Struct, hatch_color) == 264 &&
              offsetof(TFillArea_Style_Tiles_Struct, hatch_pattern_x) == 272 &&
              offsetof(TFillArea_Style_Tiles_Struct, hatch_pattern_angle) == 336 &&
              offsetof(TFillArea_Style_Tiles_Struct, out_id) == 344 &&
              offsetof(TFillArea_Style_Tiles_Struct, in_id) == 352);

// A sheet of a drawing: the block that holds it, its index in the
// composite-figure list and its placement. Held in memory only (the block
// pointer makes it meaningless in a file), so it keeps natural alignment.
struct TBlock;
struct TPaperSheetInfo {
    TBlock* lpPapBlock = nullptr;
    int32_t PapIdx = -1;
    TSfigloc_Struct SfigLoc{};
};

// ---------------------------------------------------------------------------
// Kinds and names.

// The kind of a feature name (letter case ignored); fnNone for a name that
// is not a feature kind.
TFeatureType SxfFeatureNameToType(std::string_view name) noexcept;
// Copies the kind's name with its NUL into buffer (at least 32 bytes);
// nothing for a kind outside the table.
void SxfFeatureTypeToName(char* buffer, int32_t kind) noexcept;
// The kind's name; empty outside the table.
std::string SxfFeatureTypeToString(int32_t kind);
// True for the kinds that carry heights (LINE to ELLIPSE_ARC, POLYLINE,
// SPLINE).
bool IsSxfCurveKind(int32_t kind) noexcept;

// Byte size of a record of the kind; 0 for fnNone or an unknown kind.
int32_t SxfFeatureRecordSize(int32_t kind) noexcept;

// ---------------------------------------------------------------------------
// Allocation, copies and streams.

// Zeroed memory for records and their arrays; std::bad_alloc on failure.
void* SxfAlloc(size_t size);
void SxfFree(void* p) noexcept;

// A new deep copy of source as dest (null for a name outside the table):
// the record as its stream form would read it back.
void CopySxfFeature(std::string_view name, void*& dest, const void* source);
void CopySxfFeatureKind(int32_t kind, void*& dest, const void* source);
// The record CopySxfFeatureKind makes of a kind without arrays, written into
// dest (SxfFeatureRecordSize bytes); false, dest untouched, for other kinds.
bool CopySxfFixedFeature(int32_t kind, void* dest, const void* source) noexcept;
// Frees the variable parts, then the record; nothing outside the table.
void FreeSxfFeature(std::string_view name, void* record) noexcept;
void FreeSxfFeatureKind(int32_t kind, void* record) noexcept;
void WriteSxfFeature(TStream& S, std::string_view name, const void* record);
// Reads the name and, for a feature kind, a new record into record (left as
// it was for other names). EReadError on a short stream or a count out of
// range; nothing is kept then.
void ReadSxfFeature(TStream& S, AnsiString& name, void*& record);

// The copy triples of the kinds with variable parts (record of the kind).
void WritePolylineFeature(TStream& S, const TPolyline_Struct& r);
void ReadPolylineFeature(TStream& S, TPolyline_Struct& r);
void WriteSplineFeature(TStream& S, const TSpline_Struct& r);
void ReadSplineFeature(TStream& S, TSpline_Struct& r);
void WriteLabelFeature(TStream& S, const TLabel_Struct& r);
void ReadLabelFeature(TStream& S, TLabel_Struct& r);
void WriteBalloonFeature(TStream& S, const TBalloon_Struct& r);
void ReadBalloonFeature(TStream& S, TBalloon_Struct& r);
void WriteHatchingFeature(TStream& S, const TFillArea_Style_Hatching_Struct& r);
void ReadHatchingFeature(TStream& S, TFillArea_Style_Hatching_Struct& r);
void WriteExtHatchFeature(TStream& S, const TExternally_Defined_Hatch_Struct& r);
void ReadExtHatchFeature(TStream& S, TExternally_Defined_Hatch_Struct& r);
void WriteFillColourFeature(TStream& S, const TFillArea_Style_Colour_Struct& r);
void ReadFillColourFeature(TStream& S, TFillArea_Style_Colour_Struct& r);
void WriteTilesFeature(TStream& S, const TFillArea_Style_Tiles_Struct& r);
void ReadTilesFeature(TStream& S, TFillArea_Style_Tiles_Struct& r);

// The per-kind adjust after an SXF read: dimensions, labels and balloons
// without a text get font 1 and an all-zero text.
void AdjustSxfFeature(int32_t kind, void* record) noexcept;

// ---------------------------------------------------------------------------
// Field accessors (record of the kind named).

// Layer at offset 0 for kinds 1 to 21; -1 for others.
int32_t GetFeatureLayer(int32_t kind, const void* record) noexcept;
void SetFeatureLayer(int32_t kind, void* record, int32_t layer) noexcept;

// The colour number of a record: -1 for kinds without a colour field (and a
// hatching without families).
int32_t GetFeatureColor(int32_t kind, const void* record) noexcept;
// Writes the colour into the kind's colour field (every family of a
// hatching, at most four); each old value is saved into backup when given,
// so that RestoreBackups undoes the change.
void SetFeatureColorEx(int32_t kind, void* record, int32_t color, TYBackupList* backup);
inline void SetFeatureColor(int32_t kind, void* record, int32_t color) {
    SetFeatureColorEx(kind, record, color, nullptr);
}
// The drawing layer's name of SetFeatureColorEx.
inline void SetSxfFeatureColor(int32_t kind, void* record, int32_t color, TYBackupList* backup) {
    SetFeatureColorEx(kind, record, color, backup);
}

int32_t GetFeatureLineType(int32_t kind, const void* record) noexcept;
void SetFeatureLineType(int32_t kind, void* record, int32_t lineType) noexcept;

// The text fields of a text-carrying kind into a zeroed text record; false
// (and a zero record) for other kinds.
bool ExtractFeatureText(int32_t kind, const void* record, TText_Struct& text) noexcept;
bool StoreFeatureText(int32_t kind, void* record, const TText_Struct& text) noexcept;
int32_t GetFeatureFont(int32_t kind, const void* record) noexcept;
void SetFeatureFont(int32_t kind, void* record, int32_t font) noexcept;

// ---------------------------------------------------------------------------
// Vertex building of POLYLINE records (the SXF writer fills them): the x
// block begins with the capacity (an Int32 in an 8-byte head, so that the
// values stay aligned), the y block holds the values alone. Such records
// are freed with FreeFeatureVertices, never with FreeSxfFeature.
inline constexpr int32_t kFeatureVertexStep = 4096;
void AddFeatureVertex(TPolyline_Struct& r, double x, double y);
void FreeFeatureVertices(TPolyline_Struct& r) noexcept;
// The capacity of a record built with AddFeatureVertex (0 without vertices).
int32_t FeatureVertexCapacity(const TPolyline_Struct& r) noexcept;

} // namespace kel
