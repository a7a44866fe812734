#pragma once
// Plotan, the 2D plotting library: a caller-owned plotting context that
// places world coordinates (metres, mathematical or surveying axes) on a
// drawing device at a scale 1:N, and draws lines, polylines and styled lines
// through it. Results: -1 when done, 0 for a nil context or a rejected
// argument.
#include "platform/gdi/GdiDevice.h"
#include "platform/sys/KelExport.h"

#include <cstddef>
#include <cstdint>

namespace kel {

// Device context handle: a device of the device layer, owned by the caller.
using HMGRDC = gdi::TGdiDevice*;

// The plotting context. A plain record that callers copy by value and whose
// fields they set directly; 488 bytes with the natural alignment of its fields.
struct TMgrCtrl {
    HMGRDC vphDC;              // the device, owned by the caller
    std::int32_t lvvPixel[2];  // device size in pixels; negative height: Y grows upwards
    std::int32_t lvpPixel[2];  // viewport size in pixels
    std::int32_t lvpOffset[2]; // viewport position within the device
    std::int32_t lvvZero[2];   // device pixel of the world point dZero
    double dvvSize[2];         // device size in millimetres
    double dZero[2];           // world point placed at lvvZero
    std::int32_t nAxisType;    // 0 mathematical axes, otherwise surveying axes
    std::int32_t _filler1;
    double dvvAngle;     // rotation of the world about dZero, radians
    std::int32_t lScale; // scale denominator N
    std::int32_t _filler2;
    double dvvFact[2]; // pixels per millimetre (Y negative on top-down devices)
    double dscFact[2]; // millimetres per world unit, 1000 / N
    double dvpFact[2]; // pixels per world unit
    double dAngleSin;
    double dAngleCos;
    std::int32_t nLineType;   // line option flags (0x100, 0x200, 0x400)
    std::int32_t nLineWidth;  // pen width
    std::int32_t nLinePtnCnt; // entries of nLineActLen in use; 0 solid
    std::int32_t _filler3;
    double nLineActLen[10];        // dash and gap lengths, millimetres on paper
    double dArrowWidth;            // arrowhead length, millimetres
    std::int32_t nArrowSeta;       // arrowhead opening angle, degrees
    std::uint8_t nArrowVisible[2]; // arrowhead at start, at end
    char szFontName[32];           // font face, code page 932, NUL-terminated
    std::uint8_t _filler4[2];
    double dFontHeight;
    double dFontPitch;
    double dFontSeta;            // text angle, radians
    std::int16_t nStrBase;       // text base-point code
    std::int16_t nStrHeightMode; // text height mode
    std::uint32_t lColor;        // pen and fill colour 0x00BBGGRR
    std::uint32_t lTextColor;
    std::uint32_t lBkColor;
    double LimPoint[8];     // extent accumulator
    double Zoom;            // kept for the caller
    std::int32_t nModeFlag; // low byte 1: extent mode; 0xFF00: margins
    std::int32_t _filler5;
    double Margin[7];       // margins, cached text direction, half-pixel tolerance
    std::int32_t nYOffset;  // pixel row added to every device Y
    std::int32_t nStyleFlg; // style flags
};
static_assert(sizeof(TMgrCtrl) == 488);
static_assert(offsetof(TMgrCtrl, nAxisType) == 72 && offsetof(TMgrCtrl, dvvAngle) == 80);
static_assert(offsetof(TMgrCtrl, nLineActLen) == 176 && offsetof(TMgrCtrl, szFontName) == 270);
static_assert(offsetof(TMgrCtrl, dFontHeight) == 304 && offsetof(TMgrCtrl, lColor) == 332);
static_assert(offsetof(TMgrCtrl, LimPoint) == 344 && offsetof(TMgrCtrl, Margin) == 424);
static_assert(offsetof(TMgrCtrl, nStyleFlg) == 484);
using PMgrCtrl = TMgrCtrl*;

// The working line pattern (112 bytes).
struct TLINEPTN {
    std::int32_t nCnt; // entries in use; 1 or less: solid; -1 on entry: take the context's
    std::int32_t _filler1;
    double dLen[10];   // dash and gap lengths, world units
    std::int32_t nIdx; // entry in progress at the end of the last segment; -1 start at 0
    std::int32_t _filler2;
    double dBlank; // length of entry nIdx still to walk
    std::int32_t penstyle;
    std::int32_t _filler3;
};
static_assert(sizeof(TLINEPTN) == 112);
static_assert(offsetof(TLINEPTN, dLen) == 8 && offsetof(TLINEPTN, nIdx) == 88 &&
              offsetof(TLINEPTN, dBlank) == 96);

// A point of the point arrays (the layout of the engine's TPointX: X, Y, Z).
struct TMgrPointX {
    double X;
    double Y;
    double Z;
};
static_assert(sizeof(TMgrPointX) == 24);

// Device point and rectangle of the device layer.
using TMgrPoint = gdi::TGdiPoint;
using TMgrRect = gdi::TGdiRect;

} // namespace kel

extern "C" {

// ---- context
KEL_EXPORT std::int32_t mgrInit(kel::TMgrCtrl* ctl, kel::HMGRDC dc);

// ---- viewport, scale, axes
KEL_EXPORT std::int32_t mgrSetVVPort(kel::TMgrCtrl* ctl, std::int32_t width, std::int32_t height);
KEL_EXPORT std::int32_t mgrSetVPort(kel::TMgrCtrl* ctl, std::int32_t x, std::int32_t y, std::int32_t width,
                                    std::int32_t height);
KEL_EXPORT std::int32_t mgrSetVVSize(kel::TMgrCtrl* ctl, double width, double height);
KEL_EXPORT std::int32_t mgrSetScale(kel::TMgrCtrl* ctl, std::int32_t scale);
KEL_EXPORT std::int32_t mgrSetV0Point(kel::TMgrCtrl* ctl, double paperX, double paperY, double worldX,
                                      double worldY, double angle);
KEL_EXPORT std::int32_t mgrSetAxis(kel::TMgrCtrl* ctl, std::int32_t axis);
KEL_EXPORT std::int32_t mgrSetVVMargin(kel::TMgrCtrl* ctl, double m1, double m2, double m3, double m4);
KEL_EXPORT std::int32_t mgrSetVVRect(kel::TMgrRect* rect, kel::TMgrCtrl* ctl);
KEL_EXPORT std::int32_t mgrConvAxis_zmath(kel::TMgrCtrl* ctl, double x, double y, double* dx, double* dy);
KEL_EXPORT std::int32_t mgrConvAxis_zcivil(kel::TMgrCtrl* ctl, double x, double y, double* dx, double* dy);
KEL_EXPORT std::int32_t mgrConvAxis(kel::TMgrCtrl* ctl, double x, double y, double* dx, double* dy);
KEL_EXPORT std::int32_t mgrConvAxis1(kel::TMgrCtrl* ctl, double x, double y, std::int32_t* dx,
                                     std::int32_t* dy);
KEL_EXPORT std::int32_t mgrConvAxis2_zmath(kel::TMgrCtrl* ctl, double dx, double dy, double* x, double* y);
KEL_EXPORT std::int32_t mgrConvAxis2_zcivil(kel::TMgrCtrl* ctl, double dx, double dy, double* x, double* y);
KEL_EXPORT std::int32_t mgrConvAxis2(kel::TMgrCtrl* ctl, double dx, double dy, double* x, double* y);

// ---- device clip rectangle and dot size (process-wide)
KEL_EXPORT void mgrSetClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
KEL_EXPORT void mgrGetClipRect(kel::TMgrRect* rect);
KEL_EXPORT void mgrInitClipRect();
KEL_EXPORT void mgrSetDotSize(std::int32_t size);
KEL_EXPORT std::int32_t mgrGetDotSize();
KEL_EXPORT void mgrSetMMLineWidthMode(std::int32_t mode);

// ---- extents and automatic scale
KEL_EXPORT std::int32_t mgrLimInit(kel::TMgrCtrl* ctl);
KEL_EXPORT std::int32_t mgrLimPoint(kel::TMgrCtrl* ctl, double x, double y);
KEL_EXPORT std::int32_t mgrLimRect(kel::TMgrCtrl* ctl, double x1, double y1, double x2, double y2);
KEL_EXPORT std::int32_t mgrLimLine(kel::TMgrCtrl* ctl, double x1, double y1, double x2, double y2);
KEL_EXPORT std::int32_t mgrLimCircle(kel::TMgrCtrl* ctl, double x, double y, double r, double start,
                                     double end);
KEL_EXPORT std::int32_t mgrLimEllipse(kel::TMgrCtrl* ctl, double x, double y, double a, double b,
                                      double start, double end, double rotation);
KEL_EXPORT std::int32_t mgrGetLimScaleMgn(kel::TMgrCtrl* ctl, double marginX, double marginY);
KEL_EXPORT std::int32_t mgrGetLimScale(kel::TMgrCtrl* ctl);
KEL_EXPORT std::int32_t mgrGetV0Axis(kel::TMgrCtrl* ctl, double* x, double* y);
KEL_EXPORT void mgrSetAutoScalePitch(std::int32_t pitch);
KEL_EXPORT std::int32_t mgrGetAutoScalePitch();
KEL_EXPORT std::int32_t mgrGetRoundScale(double value, std::int32_t type);

// ---- device layer with origin offset (1 done, 0 failed, as the device calls)
KEL_EXPORT void mgrSetMgrOrg(std::int32_t x, std::int32_t y);
KEL_EXPORT void mgrGetMgrOrg(std::int32_t* x, std::int32_t* y);
KEL_EXPORT std::int32_t mgdiMoveToEx(kel::HMGRDC dc, std::int32_t x, std::int32_t y,
                                     kel::TMgrPoint* previous);
KEL_EXPORT std::int32_t mgdiLineTo(kel::HMGRDC dc, std::int32_t x, std::int32_t y);
KEL_EXPORT std::int32_t mgdiArc(kel::HMGRDC dc, std::int32_t left, std::int32_t top, std::int32_t right,
                                std::int32_t bottom, std::int32_t xs, std::int32_t ys, std::int32_t xe,
                                std::int32_t ye);
KEL_EXPORT std::int32_t mgdiPie(kel::HMGRDC dc, std::int32_t left, std::int32_t top, std::int32_t right,
                                std::int32_t bottom, std::int32_t xs, std::int32_t ys, std::int32_t xe,
                                std::int32_t ye);
KEL_EXPORT std::int32_t mgdiEllipse(kel::HMGRDC dc, std::int32_t left, std::int32_t top, std::int32_t right,
                                    std::int32_t bottom);
KEL_EXPORT std::int32_t mgdiEllipse2(kel::HMGRDC dc, std::int32_t cx, std::int32_t cy, std::int32_t rx,
                                     std::int32_t ry);
KEL_EXPORT std::int32_t mgdiRectangle(kel::HMGRDC dc, std::int32_t left, std::int32_t top, std::int32_t right,
                                      std::int32_t bottom);
KEL_EXPORT std::int32_t mgdiRoundRect(kel::HMGRDC dc, std::int32_t left, std::int32_t top, std::int32_t right,
                                      std::int32_t bottom, std::int32_t width, std::int32_t height);
KEL_EXPORT std::int32_t mgdiFrameRect(kel::HMGRDC dc, const kel::TMgrRect* rect, kel::gdi::TGdiBrush* brush);
KEL_EXPORT std::int32_t mgdiPolyline(kel::HMGRDC dc, const kel::TMgrPoint* pts, std::int32_t count);
KEL_EXPORT std::int32_t mgdiPolygon(kel::HMGRDC dc, const kel::TMgrPoint* pts, std::int32_t count);
KEL_EXPORT std::int32_t mgdiExtTextOut(kel::HMGRDC dc, std::int32_t x, std::int32_t y, std::uint32_t options,
                                       const kel::TMgrRect* rect, const char16_t* text, std::uint32_t count,
                                       const std::int32_t* dx);
KEL_EXPORT std::int32_t mgdiExtTextOutW(kel::HMGRDC dc, std::int32_t x, std::int32_t y, std::uint32_t options,
                                        const kel::TMgrRect* rect, const char16_t* text, std::uint32_t count,
                                        const std::int32_t* dx);
KEL_EXPORT std::int32_t mgdiExtTextOutA(kel::HMGRDC dc, std::int32_t x, std::int32_t y, std::uint32_t options,
                                        const kel::TMgrRect* rect, const char* text, std::uint32_t count,
                                        const std::int32_t* dx);
KEL_EXPORT std::int32_t mgdiDrawText(kel::HMGRDC dc, const char16_t* text, std::int32_t count,
                                     kel::TMgrRect* rect, std::uint32_t format);
// A new region (the caller releases it with Release()).
KEL_EXPORT kel::gdi::TGdiRegion* mgdiCreatePolygonRgn(const kel::TMgrPoint* pts, std::int32_t count,
                                                      std::int32_t fillMode);

// ---- object cache: the returned objects stay the cache's (AddRef to keep one)
KEL_EXPORT kel::gdi::TGdiPen* GetMgrStockPen(std::int32_t style, std::uint32_t color);
KEL_EXPORT kel::gdi::TGdiFont* GetMgrStockFont(const kel::gdi::TLogFontA* font);

// ---- pens, colours and line styles
KEL_EXPORT std::int32_t mgrSetPen(kel::TMgrCtrl* ctl, std::int32_t width, std::uint32_t color);
KEL_EXPORT std::int32_t mgrSetColor(kel::TMgrCtrl* ctl, std::uint32_t color);
KEL_EXPORT std::int32_t mgrSetTextColor(kel::TMgrCtrl* ctl, std::uint32_t color);
KEL_EXPORT std::int32_t mgrSetBkColor(kel::TMgrCtrl* ctl, std::uint32_t color);
KEL_EXPORT std::int32_t mgrLineStyle(kel::TMgrCtrl* ctl, std::int32_t kind, double len1, double len2,
                                     double len3);
KEL_EXPORT std::int32_t mgrSXFLineStyle(kel::TMgrCtrl* ctl, std::int32_t kind, std::int32_t count,
                                        const double* lengths);

// ---- lines and polylines
KEL_EXPORT std::int32_t mgrLine(kel::TMgrCtrl* ctl, double x1, double y1, double x2, double y2);
KEL_EXPORT std::int32_t mgrLine_pix(kel::TMgrCtrl* ctl, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                    std::int32_t y2);
KEL_EXPORT std::int32_t mgrLine2(kel::TMgrCtrl* ctl, double x, double y, double angle);
KEL_EXPORT std::int32_t mgrLine2h(kel::TMgrCtrl* ctl, double x, double y, double angle);
KEL_EXPORT std::int32_t mgrPolyline(kel::TMgrCtrl* ctl, std::int32_t count, const kel::TMgrPointX* pts);
KEL_EXPORT std::int32_t mgrPolyline_Ptn(kel::TMgrCtrl* ctl, std::int32_t count, const kel::TMgrPointX* pts,
                                        kel::TLINEPTN* pattern, std::int32_t closed);
// A thin solid polyline through device points: what mgrPolyline_Ptn draws
// through world points whose device points (DevicePoint) these are, on a
// context of a thin solid line (neither extent mode, a pattern nor a wide
// line: 0 and nothing drawn otherwise).
KEL_EXPORT std::int32_t mgrPolyline_pix(kel::TMgrCtrl* ctl, std::int32_t count, const kel::TMgrPoint* pts,
                                        kel::TLINEPTN* pattern);
KEL_EXPORT std::int32_t mgrPolygon(kel::TMgrCtrl* ctl, std::int32_t count, const kel::TMgrPointX* pts);
KEL_EXPORT std::int32_t mgrPolygon_Ptn(kel::TMgrCtrl* ctl, std::int32_t count, const kel::TMgrPointX* pts,
                                       kel::TLINEPTN* pattern);

} // extern "C"
