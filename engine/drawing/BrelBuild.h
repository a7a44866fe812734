#pragma once
// Building drawings in memory through plain exports: the engine's allocator,
// blocks, layers, line and text styles, the other table records, figures
// appended to blocks, and searching figures by number or group.
//
// Every number is range-checked (layers 0..4095, routes 0..1023, the other
// tables 0..255) and every name is cut at a character boundary to its field;
// a failed export returns its failure value (false, -1 or null) and leaves
// the drawing as it was. No exception leaves an export.
//
// The table-record exports (brelAddSetPoint ... brelAddDanInfo) store an
// engine-owned copy of the caller's fixed-size record; the caller keeps and
// frees its own. Passing the record that already occupies the slot updates it
// in place. A route record's alignment data (Syu, Hei, OFK, ...) passes to the
// drawing with the copy: the caller frees only its 60-byte record.
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <vector>

namespace kel {

// Search condition of brelSearchHeader (20 bytes).
struct TSearchHeaderRec {
    int32_t nFlag;     // bit 0 HeaderID, bit 1 only block nBlock, bit 2 nGroupNo
    int32_t nMaxCount; // 0: no limit
    int32_t HeaderID;
    int32_t nBlock;
    int32_t nGroupNo;
};
static_assert(sizeof(TSearchHeaderRec) == 20);

// Appends figures to a singly linked chain given by the address of its head.
class THeaderAdder {
public:
    void SetHeadAddr(THeader** headAddr) noexcept;
    void AddHead(THeader* h) noexcept;
    // Null before SetHeadAddr.
    THeader* AddNewHead();
    THeader* AddCopyParamHeader(THeader* org);

private:
    THeader** FHeadAddr = nullptr;
    THeader* FCurHead = nullptr;
};

bool SetCurrentBlockNo(TPlotCtl* p, int32_t no);
// Appends the figure to the block's chain; with a drawing it gets the next
// figure number. Returns it, or null for a null block or figure.
THeader* LinkHeaderToBlock(TPlotCtl* p, TBlock* b, THeader* h) noexcept;
// A new empty figure at the end of the parent's sub-figure chain.
THeader* AddSubHeader(TPlotCtl* p, THeader* parent);
// Every figure (sub-figures after their owner, recursively) that matches.
std::vector<THeader*> SearchHeaders(TPlotCtl* p, const TSearchHeaderRec& cond);
// Frees the line styles, text styles and layers (not the system layers
// 4087..4095) that no figure uses; line styles of the remaining layers and
// paper lines, and text styles of dimension styles, count as used.
void ClearUnusedTables(TPlotCtl& p);
// Frees a table slot's record (nothing for null or the reserved value).
void FreeTableRecord(uint32_t code, void* record) noexcept;

} // namespace kel

extern "C" {

// Zero-filled; null for a negative size or exhausted memory.
KEL_EXPORT void* brelAllocMem(std::int32_t size);
KEL_EXPORT void brelFreeMem(void** p);
// Null pointer: a new block; size 0: freed and null. False (pointer
// unchanged) for a negative size or exhausted memory.
KEL_EXPORT bool brelReallocMem(void** p, std::int32_t size);
KEL_EXPORT kel::TPlotCtl* brelAllocPlotCtl();
KEL_EXPORT bool brelAddBlock_mem(kel::TPlotCtl* p, std::int32_t no, const char* name, std::int32_t plotMode);
KEL_EXPORT bool brelAddBlockClp_mem(kel::TPlotCtl* p, std::int32_t no, const char* name,
                                    std::int32_t plotMode, std::int32_t clpMode, float x1, float y1, float x2,
                                    float y2);
KEL_EXPORT bool brelAddBlockEx_mem(kel::TPlotCtl* p, const kel::TDiskSetBlock* block);
KEL_EXPORT bool brelAddLayerEx_mem(kel::TPlotCtl* p, std::int32_t no, const char* name, std::int32_t color,
                                   std::int32_t lineNo, bool visible, bool autoScale);
KEL_EXPORT bool brelAddLayer_mem(kel::TPlotCtl* p, std::int32_t no, const char* name, std::int32_t color,
                                 std::int32_t lineNo);
KEL_EXPORT bool brelAddLineStyle_mem(kel::TPlotCtl* p, std::int32_t no, const char* name, std::int32_t code,
                                     float weight, float len1, float len2, float len3);
KEL_EXPORT bool brelAddSXFLineStyle_mem(kel::TPlotCtl* p, std::int32_t no, const char* name,
                                        std::int32_t lwMode, std::int32_t lineWeight, std::int32_t ptnCnt,
                                        const double* ptn);
KEL_EXPORT bool brelAddTextStyle_mem(kel::TPlotCtl* p, std::int32_t no, const char* name, float height,
                                     float width, float spacing);
KEL_EXPORT kel::THeader* brelAddHeader_mem(kel::TPlotCtl* p, std::int32_t blockNo);
KEL_EXPORT kel::THeader* brelAddHeader_mem2(kel::TPlotCtl* p, kel::TBlock* block);
// The new block is registered in the block index.
KEL_EXPORT std::int32_t brelAddSetBlock(kel::TPlotCtl* p, std::int32_t no, const kel::TBlock* source);
KEL_EXPORT std::int32_t brelAddSetPoint(kel::TPlotCtl* p, std::int32_t no, const kel::TSetPoint* rec);
KEL_EXPORT std::int32_t brelAddSetLine(kel::TPlotCtl* p, std::int32_t no, const kel::TSetLine* rec);
KEL_EXPORT std::int32_t brelAddSetText(kel::TPlotCtl* p, std::int32_t no, const kel::TSetText* rec);
KEL_EXPORT std::int32_t brelAddSetLayer(kel::TPlotCtl* p, std::int32_t no, const kel::TSetLayer* rec);
KEL_EXPORT std::int32_t brelAddSetRoute(kel::TPlotCtl* p, std::int32_t no, const kel::TSetRoute* rec);
KEL_EXPORT std::int32_t brelAddViewAngle(kel::TPlotCtl* p, std::int32_t no, const kel::TSetViewAngle* rec);
KEL_EXPORT std::int32_t brelAddHataInfo(kel::TPlotCtl* p, std::int32_t no, const kel::TSetHata* rec);
KEL_EXPORT std::int32_t brelAddDanInfo(kel::TPlotCtl* p, std::int32_t no, const kel::TSetDan* rec);
// In place of a pointer list: up to capacity matches are written to out
// (may be null with capacity 0); the result is the number of matches found
// (limited by nMaxCount), which may exceed capacity.
KEL_EXPORT std::int32_t brelSearchHeader(kel::TPlotCtl* p, const kel::TSearchHeaderRec* cond,
                                         kel::THeader** out, std::int32_t capacity);
KEL_EXPORT kel::THeader* brelSearchID(kel::TPlotCtl* p, std::int32_t id);
// See ClearUnusedTables; false for a null drawing.
KEL_EXPORT bool brelClearUnusedTable(kel::TPlotCtl* p);

} // extern "C"
