#pragma once
// Line dimensions as what is drawn: extension lines and the dimension line
// (72-byte line items with their arrow numbers) and one text item per text
// line above and below the dimension line. Screen plotting, 3D shapes and
// the drawing export all draw from these lists.
#include "engine/drawing/Polyline2Expand.h"
#include "platform/sys/KelExport.h"

#include <cstdint>

namespace kel {

// Width and height in paper millimetres of one text line at a height: the
// text box rule (double-byte characters one height wide, others 0.7).
void MeasureTextMm(const char* ansi, double height, double& w, double& h);

// Frees a line list and a text list when it goes out of scope.
struct TShapeListsGuard {
    TBrelPtrList& Lines;
    TBrelPtrList& Texts;
    ~TShapeListsGuard();
};

// A temporary text figure for a text item: the base figure's header as a
// BREL_TEXT of the text style, its record filled from the item.
THeader TextItemHeader(const THeader& base, const TPolyline2_Text& item, int32_t styleNo, TText& text);

} // namespace kel

extern "C" {
// False (nothing appended) for an unknown direction mode.
KEL_EXPORT bool brelGetShape_LineDimension(std::int32_t scale, double viewAngle, kel::TBlock* block,
                                           const kel::TSetDStyle* dimStyle,
                                           const kel::TBrelArrowState* arrow1,
                                           const kel::TBrelArrowState* arrow2,
                                           const kel::TBrelLineDim* lineDim, const char16_t* fontName,
                                           kel::TBrelPtrList* lines, kel::TBrelPtrList* texts);
}
