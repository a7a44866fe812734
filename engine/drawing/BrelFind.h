#pragma once
// Questions about the tables and blocks of a drawing: where a table lives,
// which slot or block number is free, which slot holds a record of a name or
// of an equal pattern; making block names unique within one drawing or
// across several. Every question also exists for a drawing file (suffix
// _File): the file's tables and blocks are read through the drawing-info
// reader (SetDrawingInfoReader), asked, and freed again. Without a reader,
// or when reading fails, a file answers like an empty drawing.
//
// Names compare without regard to case (ASCII letters fold; a double-byte
// character compares as its two bytes). Exports return -1 for "none" and
// never let an exception out.
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// Case-insensitive equality of two zero-terminated system code-page names.
bool SameAnsiName(const char* a, const char* b) noexcept;
// The longest prefix of the zero-terminated text of at most maxBytes bytes
// that ends on a character boundary (no double-byte character cut).
std::string CutAnsiName(const char* text, size_t maxBytes);
// Writes CutAnsiName(text, size - 1) into dest and zero-fills the rest.
void StoreAnsiName(char* dest, size_t size, const char* text) noexcept;

// The table of a table record code, its slot count and the first number the
// blank search hands out; null for codes without a table (points, blocks).
void** TableOf(TPlotCtl& p, uint32_t code, int32_t& count) noexcept;
int32_t FirstBlankOf(uint32_t code) noexcept;

int32_t GetBlankIdxFrom(TPlotCtl* p, int32_t start, uint32_t code);
int32_t FindLinePtnFrom(TPlotCtl* p, int32_t start, const TSetLine* ptn);
int32_t FindTextPtnFrom(TPlotCtl* p, int32_t start, const TSetText* ptn);
int32_t FindHataInfoFrom(TPlotCtl* p, int32_t start, const TSetHata* rec);
int32_t FindDanInfoFrom(TPlotCtl* p, int32_t start, const TSetDan* rec);
int32_t FindArrowFrom(TPlotCtl* p, int32_t start, const TSetArrow* rec);
int32_t FindDStyleFrom(TPlotCtl* p, int32_t start, const TSetDStyle* rec);
int32_t FindLayerByName(TPlotCtl* p, const char* name);
// A free block number: 11..99 first, then from 5000 on.
int32_t GetBlockIdx(const TPlotCtl* p);

// The base name without a trailing "_" or "_digits", then "_2", "_3", ...
// until a candidate is in neither list (case-insensitive).
std::string MakeUniqueBlockName(const std::string& name, const std::vector<std::string>& used,
                                const std::vector<std::string>& all);
// Renames the blocks of the drawings so that no two share a name and none
// takes a name of the given list. Blocks with an SXF state have no name of
// their own here and are left alone.
void CheckBlockNames(const std::vector<TPlotCtl*>& drawings, const std::vector<std::string>& names);

// The composite-figure side of the block names, installed by the SXF
// exchange. Without it, blocks with an SXF state keep their names.
struct TSxfBlockNameProcs {
    // The name of the block's first composite figure, and its curve ID + 1
    // when it is a composite curve (0 otherwise); false when it has none.
    bool (*Name)(const TBlock& b, std::string& name, int32_t& curveTag);
    // Gives the block's composite figure the new name and renames the
    // placements of the drawing that refer to the old one.
    void (*Rename)(TPlotCtl& p, TBlock& b, const std::string& oldName, const std::string& newName);
    // Curve tags (ID + 1) of another drawing: every composite curve of p
    // with one of those IDs gets a new ID above all known ones, and the
    // fills of p that refer to it follow.
    void (*RenumberCurves)(TPlotCtl& p, const std::vector<int32_t>& curveTags);
};
void SetSxfBlockNameProcs(const TSxfBlockNameProcs* procs) noexcept;
// The name of a block: its szName, or for a block with an SXF state that of
// its composite figure (false when there is none or no procs are set).
bool BlockNameOf(const TBlock& b, std::string& name, int32_t* curveTag = nullptr);
// One drawing's block-name check against names of another drawing (with
// their curve tags, 0 for none, as long as names or shorter): renaming as
// above, then the drawing's composite curves whose IDs the tags name are
// renumbered.
void CheckBlockNames(TPlotCtl* p, const std::vector<std::string>& names,
                     const std::vector<int32_t>& curveTags);

// The reader the _File questions use: fills a fresh drawing with the file's
// header, tables and blocks (figure data skipped). Null restores "no reader".
using TDrawingInfoReader = bool (*)(const char* fileName, TPlotCtl* p);
void SetDrawingInfoReader(TDrawingInfoReader reader) noexcept;
TDrawingInfoReader DrawingInfoReader() noexcept;

} // namespace kel

extern "C" {

// Slot count and first slot of a table; 0 and null for points, blocks,
// other codes and a null drawing. The result is the slot count.
KEL_EXPORT std::int32_t brelGetStyleVector(kel::TPlotCtl* p, std::uint32_t code, std::int32_t* count,
                                           void*** table);
KEL_EXPORT std::int32_t brelGetBlankIdx(kel::TPlotCtl* p, std::uint32_t code);
KEL_EXPORT std::int32_t brelGetBlockIdx(kel::TPlotCtl* p);
KEL_EXPORT std::int32_t brelFindBlock(kel::TPlotCtl* p, const char* name, std::int32_t plotMode);
KEL_EXPORT std::int32_t brelFindBlockEx(kel::TPlotCtl* p, const char* name, std::int32_t plotMode,
                                        std::int32_t clpMode, std::int32_t spMode);
KEL_EXPORT std::int32_t brelFindLayer(kel::TPlotCtl* p, const char* name);
KEL_EXPORT std::int32_t brelFindLine(kel::TPlotCtl* p, const char* name);
KEL_EXPORT std::int32_t brelFindText(kel::TPlotCtl* p, const char* name);
KEL_EXPORT std::int32_t brelFindLinePtn(kel::TPlotCtl* p, const kel::TSetLine* ptn);
KEL_EXPORT std::int32_t brelFindTextPtn(kel::TPlotCtl* p, const kel::TSetText* ptn);
KEL_EXPORT std::int32_t brelFindArrowPtnEx(kel::TPlotCtl* p, std::int32_t start, const kel::TSetArrow* rec);
KEL_EXPORT std::int32_t brelFindArrowPtn(kel::TPlotCtl* p, const kel::TSetArrow* rec);
KEL_EXPORT std::int32_t brelFindDStylePtnEx(kel::TPlotCtl* p, std::int32_t start, const kel::TSetDStyle* rec);
KEL_EXPORT std::int32_t brelFindDStylePtn(kel::TPlotCtl* p, const kel::TSetDStyle* rec);
// The name list is an array of count zero-terminated names (count 0 or a
// null array: none) in place of a string list.
KEL_EXPORT void brelCheckBlockName(kel::TPlotCtl* p, const char* const* names, std::int32_t count);
// Drawings: a count and that many drawings (null entries skipped).
struct TBrelPlotCtlList {
    std::int32_t Count;
    kel::TPlotCtl** Items;
};
KEL_EXPORT void brelCheckBlockName_List(const TBrelPlotCtlList* drawings, const char* const* names,
                                        std::int32_t count);

KEL_EXPORT std::int32_t brelGetBlankIdx_File(const char* file, std::uint32_t code);
KEL_EXPORT std::int32_t brelGetBlockIdx_File(const char* file);
KEL_EXPORT std::int32_t brelFindBlock_File(const char* file, const char* name, std::int32_t plotMode);
KEL_EXPORT std::int32_t brelFindBlockEx_File(const char* file, const char* name, std::int32_t plotMode,
                                             std::int32_t clpMode, std::int32_t spMode);
KEL_EXPORT std::int32_t brelFindLayer_File(const char* file, const char* name);
KEL_EXPORT std::int32_t brelFindLine_File(const char* file, const char* name);
KEL_EXPORT std::int32_t brelFindText_File(const char* file, const char* name);
KEL_EXPORT std::int32_t brelFindLinePtn_File(const char* file, const kel::TSetLine* ptn);
KEL_EXPORT std::int32_t brelFindTextPtn_File(const char* file, const kel::TSetText* ptn);
KEL_EXPORT std::int32_t brelFindArrowPtn_File(const char* file, const kel::TSetArrow* rec);
KEL_EXPORT std::int32_t brelFindArrowPtnEx_File(const char* file, std::int32_t start,
                                                const kel::TSetArrow* rec);
KEL_EXPORT std::int32_t brelFindDStylePtn_File(const char* file, const kel::TSetDStyle* rec);
KEL_EXPORT std::int32_t brelFindDStylePtnEx_File(const char* file, std::int32_t start,
                                                 const kel::TSetDStyle* rec);

} // extern "C"
