#pragma once
// Expansion of line-with-texts figures (TPolyline2) for a drawing: every
// step gets absolute coordinates, direction and section lengths, every text
// its position, angle, height and base point (the figure's PntBuf and
// TxtBuf); and lists of drawn segments and texts with colours resolved.
//
// In place of the class library's pointer lists the segment and text lists
// are TBrelPtrList records: the caller provides a zeroed record; the engine
// grows Items from its allocator; brelClearLineList / brelClearTextList
// free the records and the item array and leave the record empty.
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <cstdint>

namespace kel {

struct TBrelPtrList {
    int32_t Count;
    int32_t Capacity;
    void** Items;
};

#pragma pack(push, 1)
struct TPolyline2_Line {
    int32_t Index;
    uint8_t EditFlg;
    uint8_t Pad[3];
    int32_t Color;
    int32_t LineNo;
    double StX, StY;
    double EdX, EdY;
    double dS;
    int32_t stArrowNo;
    int32_t edArrowNo;
    uint8_t Reserved[4];
    int32_t EditIdx;
};
static_assert(sizeof(TPolyline2_Line) == 72);

struct TPolyline2_Text {
    int32_t TextIndex;
    uint32_t Color;
    int32_t TextNo;
    double dx, dy, ds, dHeight;
    int32_t StrBase;
    char* Text; // zero-terminated, engine's allocator
    double MvX, MvY;
};
#pragma pack(pop)

// Appends an item (engine allocator) to a list, growing its item array.
void AppendPtrList(TBrelPtrList& list, void* item);

} // namespace kel

extern "C" {

// The figure's vertices and texts expanded with the drawing's scale (1:Scale)
// and the first view's angle. Returns snn, or -1 (buffers untouched) for a
// missing figure or one whose vertex references or text sections lie
// outside it. The buffers are new blocks; previous ones are not freed.
KEL_EXPORT std::int32_t brelPoly2ToPolyList(kel::TPlotCtl* p, std::int32_t scale, kel::THeader* header,
                                            kel::TPolyPnt** pntBuf, kel::TMText_buf** txtBuf);
KEL_EXPORT std::int32_t brelPoly2ToPolyListCore(std::int32_t scale, double viewAngle, kel::TBlock* block,
                                                kel::TPolyline2* poly, kel::TPolyPnt** pntBuf,
                                                kel::TMText_buf** txtBuf);
// Appends segments and texts of the expanded figure (either list may be
// null) with colours resolved; false without expanded buffers.
KEL_EXPORT bool brelGetShape_PlotPolyLine2(kel::TPlotCtl* p, kel::THeader* header, kel::TBrelPtrList* lines,
                                           kel::TBrelPtrList* texts);
KEL_EXPORT bool brelGetShape_PlotPolyLine2Core(double viewAngle, kel::TPolyline2* poly,
                                               kel::TBrelPtrList* lines, kel::TBrelPtrList* texts);
KEL_EXPORT void brelClearLineList(kel::TBrelPtrList* list);
KEL_EXPORT void brelClearTextList(kel::TBrelPtrList* list);

} // extern "C"
