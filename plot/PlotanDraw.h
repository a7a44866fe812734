#pragma once
// Plotan's drawing exports beyond lines: alignment elements and main lines,
// filled polygons, circles, arcs, ellipses, dots and markers, texts, arrows,
// labelled lines and SXF texts. Results follow the context's convention:
// -1 when done, 0 for a nil context or a rejected argument (exceptions are
// noted per export).
#include "core/records/TeskHei.h"
#include "core/records/TeskSyu.h"
#include "platform/mathul/Mathul.h"
#include "plot/Plotan.h"

#include <cstddef>
#include <cstdint>

namespace kel {

#pragma pack(push, 1)

// A point list as the drawing records hold it (the layout of the engine's
// TPolyLine): nN points at lpPoint.
struct TMgrPolyLine {
    std::int32_t nN;
    TMgrPointX* lpPoint;
};
static_assert(sizeof(TMgrPolyLine) == 12);

// The SXF text feature (336 bytes) as the SXF declarations give it.
struct TText_Struct {
    std::int32_t layer;
    std::int32_t color;
    std::int32_t font;
    char str[257]; // code page 932; NUL-terminated when shorter than 257 bytes
    char wk[3];
    double text_x;
    double text_y;
    double height;
    double width;
    double spc;
    double angle; // degrees
    double slant;
    std::int32_t b_pnt;  // base point 1..9
    std::int32_t direct; // 1 horizontal, 2 vertical writing
};
static_assert(sizeof(TText_Struct) == 336);
static_assert(offsetof(TText_Struct, text_x) == 272 && offsetof(TText_Struct, b_pnt) == 328);

#pragma pack(pop)

} // namespace kel

extern "C" {

// ---- alignment elements
KEL_EXPORT std::int32_t mgrOrvLine(kel::TMgrCtrl* ctl, std::int32_t type, double x, double y, double dir,
                                   double startRadius, double paraOrLength, double endRadius,
                                   double startOffset, double endOffset);
KEL_EXPORT std::int32_t mgrOrvArLine(kel::TMgrCtrl* ctl, std::int32_t type, double x, double y, double dir,
                                     double startRadius, double paraOrLength, double endRadius,
                                     double startOffset, double endOffset);
KEL_EXPORT std::int32_t mgrOrvLine2(kel::TMgrCtrl* ctl, const kel::TSENKEId* element,
                                    const kel::THEIKOUd* offset);
KEL_EXPORT std::int32_t mgrOrvLine2r(kel::TMgrCtrl* ctl, const kel::TSENKEId* element,
                                     const kel::THEIKOUd* offset, double startSta, double endSta);
KEL_EXPORT std::int32_t mgrLimOrvLine(kel::TMgrCtrl* ctl, std::int32_t type, double x, double y, double dir,
                                      double startRadius, double paraOrLength, double endRadius,
                                      double startOffset, double endOffset);
KEL_EXPORT std::int32_t mgrLimOrvLine2(kel::TMgrCtrl* ctl, const kel::TSENKEId* element,
                                       const kel::THEIKOUd* offset);

// ---- main lines (flags: 1 radius lines, 2 arrowheads, 4 main-point marks)
KEL_EXPORT void mgrSyuLineEx(kel::TMgrCtrl* ctl, const kel::TTeskSYU* syu, const kel::TTeskHEI_BLOCK* hei,
                             double startSta, double endSta, std::int32_t flags);
KEL_EXPORT void mgrSyuLine(kel::TMgrCtrl* ctl, const kel::TTeskSYU* syu, const kel::TTeskHEI_BLOCK* hei,
                           double startSta, double endSta);
KEL_EXPORT void mgrSyuLineR(kel::TMgrCtrl* ctl, const kel::TTeskSYU* syu, const kel::TTeskHEI_BLOCK* hei,
                            double startSta, double endSta, std::int32_t radiusLines);
KEL_EXPORT void mgrArrowSyuLineR(kel::TMgrCtrl* ctl, const kel::TTeskSYU* syu, const kel::TTeskHEI_BLOCK* hei,
                                 double startSta, double endSta, std::int32_t radiusLines);

// ---- polygons, circles and ellipses
KEL_EXPORT std::int32_t mgrPolygon_Fill(kel::TMgrCtrl* ctl, std::int32_t count, const kel::TMgrPointX* pts);
KEL_EXPORT std::int32_t mgrPolygon_Fill2(kel::TMgrCtrl* ctl, const kel::TMgrPolyLine* outer,
                                         std::int32_t holeCount, const kel::TMgrPolyLine* holes);
KEL_EXPORT std::int32_t mgrRect(kel::TMgrCtrl* ctl, double x1, double y1, double x2, double y2);
KEL_EXPORT std::int32_t mgrVCls(kel::TMgrCtrl* ctl);
KEL_EXPORT std::int32_t mgrPointZ(kel::TMgrCtrl* ctl, double x, double y);
KEL_EXPORT std::int32_t mgrCircle(kel::TMgrCtrl* ctl, double x, double y, double radius, double start,
                                  double end, std::int32_t mode);
KEL_EXPORT std::int32_t mgrPset(kel::TMgrCtrl* ctl, double x, double y);
KEL_EXPORT std::int32_t mgrPlotPoint(kel::TMgrCtrl* ctl, double x, double y, double radius,
                                     std::int32_t fill);
KEL_EXPORT std::int32_t mgrEllipse(kel::TMgrCtrl* ctl, double x, double y, double radius1, double radius2,
                                   double start, double end, double rotation, std::int32_t mode);

// ---- texts
KEL_EXPORT std::int32_t mgrPrintStyle(kel::TMgrCtrl* ctl, const char* face, double height, double pitch);
KEL_EXPORT std::int32_t mgrPrintStyleA(kel::TMgrCtrl* ctl, const char* face, double height, double pitch);
KEL_EXPORT std::int32_t mgrPrintStyleW(kel::TMgrCtrl* ctl, const char16_t* face, double height, double pitch);
KEL_EXPORT std::int32_t mgrPrintAngle(kel::TMgrCtrl* ctl, double angle);
KEL_EXPORT std::int32_t mgrSetStrBase(kel::TMgrCtrl* ctl, std::int32_t code);
KEL_EXPORT std::int32_t mgrSetStrHeightMode(kel::TMgrCtrl* ctl, std::int32_t mode);
KEL_EXPORT void mgrSetWidthOn(std::int32_t flag);
KEL_EXPORT void mgrSetTextTransparent(std::int32_t flag);
KEL_EXPORT std::int32_t mgrGetTextTransparent();
// Texts: 0 for a nil context or text and in extent mode, else -1.
KEL_EXPORT std::int32_t mgrPrint(kel::TMgrCtrl* ctl, double x, double y, const char* text);
KEL_EXPORT std::int32_t mgrPrintA(kel::TMgrCtrl* ctl, double x, double y, const char* text);
KEL_EXPORT std::int32_t mgrPrintW(kel::TMgrCtrl* ctl, double x, double y, const char16_t* text);

// ---- arrows and labelled lines (positions 0 start, 1 middle, 2 end)
KEL_EXPORT std::int32_t mgrArrowSize(kel::TMgrCtrl* ctl, double length, std::int32_t angle,
                                     std::int32_t atStart, std::int32_t atEnd);
KEL_EXPORT std::int32_t mgrArrowLine(kel::TMgrCtrl* ctl, double x1, double y1, double x2, double y2);
KEL_EXPORT std::int32_t mgrLineString(kel::TMgrCtrl* ctl, double x1, double y1, double x2, double y2,
                                      std::int32_t position, const char* label);
KEL_EXPORT std::int32_t mgrLineStringA(kel::TMgrCtrl* ctl, double x1, double y1, double x2, double y2,
                                       std::int32_t position, const char* label);
KEL_EXPORT std::int32_t mgrLineStringW(kel::TMgrCtrl* ctl, double x1, double y1, double x2, double y2,
                                       std::int32_t position, const char16_t* label);
KEL_EXPORT std::int32_t mgrArrowLineString(kel::TMgrCtrl* ctl, double x1, double y1, double x2, double y2,
                                           std::int32_t position, const char* label);
KEL_EXPORT std::int32_t mgrArrowLineStringA(kel::TMgrCtrl* ctl, double x1, double y1, double x2, double y2,
                                            std::int32_t position, const char* label);
KEL_EXPORT std::int32_t mgrArrowLineStringW(kel::TMgrCtrl* ctl, double x1, double y1, double x2, double y2,
                                            std::int32_t position, const char16_t* label);

// ---- SXF texts: 0 for a nil context or an empty text and in extent mode, else -1.
KEL_EXPORT std::int32_t mgrSxfPrint(kel::TMgrCtrl* ctl, const kel::TText_Struct* text);

} // extern "C"
