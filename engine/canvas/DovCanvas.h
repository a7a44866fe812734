/*
 * Declares a canvas that is used in phases: an opening call picks the target, table calls and
 * public fields set what later figures refer to, Plot calls add figures, and EndWriteData or
 * AbandonWriteData closes. SetDiskHeader reads the public fields at the moment a header is built,
 * so a change affects later figures only. The caches behind the Cur getters are emptied when a
 * drawing opens and when it ends. The scratch points, the current record header and the cached
 * axis state belong to the canvas and are not synchronised, so one canvas serves one thread at a
 * time.
 */
#pragma once
// The drawing canvas: the one way in which importers, converters and tools
// produce drawings. A canvas writes either record by record into a drawing
// file or stream (nothing but its table caches stays in memory) or into a
// drawing held in memory. Current attributes (block, layers, styles,
// colours) become the record header of every figure; tables are registered
// by number; ending the drawing finishes it.
//
// Every operation is a virtual method, declared in the system's slot order,
// and the canvas calls its own operations through them, so a derived canvas
// that overrides one sees every use of it. Text operations come in four
// forms: zero-terminated code-page bytes, zero-terminated UTF-16, AnsiString
// and std::u16string; the first does the work.
#include "core/base/Stream.h"
#include "engine/canvas/BrelHatching.h"
#include "engine/canvas/DovCanvasCache.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelUCS.h"
#include "engine/drawing/FigureClip.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/MoveFigMode.h"
#include "engine/sxf/SxfConst.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kel {

// Declared by name only, which is enough for the pointer parameters below and keeps the route
// headers out of every file that includes this one.
struct TTeskSYU;
struct TTeskHEI;
struct TTeskHEI_BLOCK;
// Incomplete here. The unique_ptr member FSafe needs the full type when it is destroyed, which is
// why the destructor of TDovCanvas is defined in the cpp file, below the definition of this class.
class TSafeFileWriterHolder;

// The values are bit positions, not masks: roHei with roJsf is (1 << 0) | (1 << 2) = 5. A bare
// roOfk has the value 1, which as a mask means roHei, and it converts to TAddRouteOpts without a
// complaint from the compiler.
enum TAddRouteOpt : uint8_t { roHei = 0, roOfk, roJsf, roNin, roHab };
using TAddRouteOpts = uint8_t; // bit per TAddRouteOpt
using TEditSetRouteProc = std::function<void(TSetRoute* route, uintptr_t param)>;

enum TAddDovDelItem : uint8_t { adiTin = 0, adiPointX, adiViewAngle };
using TAddDovDelItems = uint8_t; // bit per TAddDovDelItem
// Turns a position into its mask: adiViewAngle is 2 and gives 4, and combined with the mask of
// adiTin gives 5. Passing a bare enumerator as a set compiles too, but adiPointX has the value 1,
// which is the mask of adiTin, and adiTin itself is 0, the empty set.
constexpr TAddDovDelItems AddDovItem(TAddDovDelItem i) {
    return static_cast<TAddDovDelItems>(1u << i);
}

// Bundles the same five clip values that addBlockClp takes as separate arguments, so that the move
// block methods can accept them through one pointer.
struct TBlock_ClipInfo {
    int32_t nClpMode = 0;
    double dX1 = 0, dY1 = 0, dX2 = 0, dY2 = 0;
};

// Flag-figure header and direction codes of the flag operations.
using TM4HataStaHeader = int32_t;
using TM4HataDirection = int32_t;

// Reader of the width data of a route (.AWR beside the alignment file). By
// default the cross-section data's own reader; empty procedures restore it.
using TReadRouteWidthProc = std::function<void*(const std::string& fileName)>;
using TFreeRouteWidthProc = std::function<void(void* data)>;
// The two procedures belong together: the reader returns an untyped pointer, and only the matching
// release knows how to free it, so both are replaced in one call. As a free function it is not
// tied to a particular canvas.
void SetRouteWidthReader(TReadRouteWidthProc reader, TFreeRouteWidthProc release);

// The three-dimensional arbitrary axis of the DXF format.
void CalcArbitraryAxisVectors(const TPointX& n, TPointX& x, TPointX& y);

// The order in which the virtual methods are declared is part of the contract: one inserted in the
// middle moves those after it and makes the slot notes wrong.
class TDovCanvas {
public:
    // ---- slots 0 to 2 belong to the persistable base (not overridden)
    virtual void AssignTo(TDovCanvas& dest) const;
    // Empty here, but it must stay declared, because it holds its place among the first slots.
    virtual void DefineProperties() {}
    virtual void Assign(const TDovCanvas& source);

    // ---- slot 3
    virtual bool AddSXFLayerLineStyle(TCSXFSetLAYERS& Layers, int32_t Idx);
    // ---- slots 4 to 9: the first registered view
    virtual double GetCurAngle();
    // Like the other five getters of this group, it asks the view cache for its first number on
    // each call and remembers nothing, so a change in the cache shows at once.
    virtual TDiskSetPaper GetCurPaperSize();
    virtual TPointD GetCurOrgPnt();
    virtual TPointD GetCurPaperOrgPnt();
    virtual AnsiString GetCurViewName();
    virtual int32_t GetCurScale();
    // ---- slot 10: Create
    TDovCanvas();
    // Virtual so that a derived canvas can be deleted through a base pointer. By the time this
    // body runs the derived part is gone, so calls made while ending an open drawing reach the
    // versions of this class; a derived canvas that needs its own overrides then must end the
    // drawing earlier.
    virtual ~TDovCanvas();
    // The canvas owns its streams, its temporary and its UCS, and may own FStm as well, so a
    // memberwise copy would have no clear owner. Assign and AssignTo are the route for copying
    // where a derived class supports it.
    TDovCanvas(const TDovCanvas&) = delete;
    TDovCanvas& operator=(const TDovCanvas&) = delete;

    // ---- slots 11 to 19
    virtual void PlotLimPoint(double dX, double dY);
    virtual void PlotPoint(double dX, double dY);
    virtual void PlotLine(double dX1, double dY1, double dX2, double dY2);
    virtual void PlotLineTo(double dX, double dY, double dS);
    virtual void PlotLineHalf(double dX, double dY, double dS);
    virtual void PlotLineOffset(double dX1, double dY1, double dX2, double dY2, uint16_t wFlg, double dLen1,
                                double dLen2);
    virtual void PlotArc(double dX, double dY, double dR, double dS1, double dS2, int32_t nMode);
    virtual void PlotEllipse(double dX, double dY, double dR1, double dR2, double dS1, double dS2,
                             double dRad, int32_t nMode);
    virtual void PlotRect(double dX1, double dY1, double dX2, double dY2);
    // ---- slots 20 to 23
    virtual void PlotText(double dX, double dY, double dS, double dHeight, const char* szStr);
    virtual void PlotText(double dX, double dY, double dS, double dHeight, const char16_t* szStr);
    virtual void PlotText(double dX, double dY, double dS, double dHeight, const AnsiString& szStr);
    virtual void PlotText(double dX, double dY, double dS, double dHeight, const std::u16string& szStr);
    // ---- slot 24: the 336-byte SXF text record
    virtual void PlotSxfText(const void* lpSxfText);
    // ---- slots 25 to 28
    virtual void PlotTextMM(double dX, double dY, double dS, double dMvX, double dMvY, double dHeight,
                            int32_t nSSMode, const char* szStr);
    virtual void PlotTextMM(double dX, double dY, double dS, double dMvX, double dMvY, double dHeight,
                            int32_t nSSMode, const char16_t* szStr);
    virtual void PlotTextMM(double dX, double dY, double dS, double dMvX, double dMvY, double dHeight,
                            int32_t nSSMode, const AnsiString& szStr);
    virtual void PlotTextMM(double dX, double dY, double dS, double dMvX, double dMvY, double dHeight,
                            int32_t nSSMode, const std::u16string& szStr);
    // ---- slot 29
    virtual void PlotOrvLine(int32_t nCurve, double dX, double dY, double dS, double dR1, double dPara,
                             double dR2, double dL1, double dD1, double dL2, double dD2, double dSta1,
                             double dSta2);
    // ---- slots 30, 31
    virtual void PlotArrow(int32_t ArrowNo, double dX, double dY, double dS);
    virtual void PlotArrowLine(int32_t stArrowNo, int32_t edArrowNo, double dX1, double dY1, double dX2,
                               double dY2);
    // ---- slots 32 to 35
    virtual void PlotOrvLine(const TSENKEId* lpSen);
    virtual void PlotOrvLine(const TSENKEId* lpSen, double dSta1, double dSta2);
    virtual void PlotOrvLine(const TSENKEId* lpSen, const THEIKOUd* lpHei);
    virtual void PlotOrvLine(const TSENKEId* lpSen, const THEIKOUd* lpHei, double dSta1, double dSta2);
    // ---- slots 36 to 39
    virtual void PlotPolyLine(int32_t nN, const TPointX* lpPoint);
    virtual void PlotPolyLine(const TMakePolyline& PolyObj);
    virtual void PlotPolygon(int32_t nN, const TPointX* lpPoint);
    virtual void PlotPolygon(const TMakePolyline& PolyObj);
    // ---- slots 40 to 44
    virtual void PlotNurbsCurve(int32_t nN, const TPointX* lpPoint);
    virtual void PlotPolyLine2(const TPolyline2* lpPoly);
    // Rasters and composite figures come as the byte holders of their
    // stored bodies.
    virtual void PlotDib(const THeldBody* Dibz);
    virtual void PlotSFig(const TSFigShapes* SFigShape);
    virtual void PlotInsertFile(const TBrelUCS& AUCS, const std::u16string& AFileName,
                                const TPointX& AFileOrg);
    // ---- slots 45 to 48
    virtual void PlotAxisLine(int32_t nAttr1, int32_t nAttr2, int32_t nColor1, int32_t nColor2,
                              int32_t nTxtAttr, double dLen1, double dLen2, double dPitch, double dHeight,
                              std::span<const uint8_t> nPlotFlg);
    virtual void PlotPaperLine(bool nWakuFlg, bool nPaperFlg);
    virtual void PlotPaperLineEx(bool nWakuFlg, bool nPaperFlg);
    virtual void PlotPaperLineEx2(bool nWakuFlg, bool nPaperFlg);
    // ---- slots 49 to 51
    virtual void PlotHatch(const TFloatRect& ClpRect, bool DrawFrame, THatchType HatchType, double Pitch,
                           double ss);
    virtual void PlotHatch2(const TMakePolyline& OuterPoly, bool DrawFrame, THatchTypeEx HatchType,
                            double Pitch, double Angle, double Data1, double Data2);
    virtual void PlotHatchSolid(const TMakePolyline& OutPoly);
    // ---- slots 52 to 63
    virtual void PlotLineDimension(double dX1, double dY1, double dX2, double dY2, double dDimDist,
                                   double TextHeight, const char* lpText);
    virtual void PlotLineDimension(double dX1, double dY1, double dX2, double dY2, double dDimDist,
                                   double TextHeight, const char16_t* lpText);
    virtual void PlotLineDimension(double dX1, double dY1, double dX2, double dY2, double dDimDist,
                                   double TextHeight, const AnsiString& lpText);
    virtual void PlotLineDimension(double dX1, double dY1, double dX2, double dY2, double dDimDist,
                                   double TextHeight, const std::u16string& lpText);
    virtual void PlotLineDimension_Horz(double dX1, double dY1, double dX2, double dY2, double dDimDist,
                                        double TextHeight, const char* lpText);
    virtual void PlotLineDimension_Horz(double dX1, double dY1, double dX2, double dY2, double dDimDist,
                                        double TextHeight, const char16_t* lpText);
    virtual void PlotLineDimension_Horz(double dX1, double dY1, double dX2, double dY2, double dDimDist,
                                        double TextHeight, const AnsiString& lpText);
    virtual void PlotLineDimension_Horz(double dX1, double dY1, double dX2, double dY2, double dDimDist,
                                        double TextHeight, const std::u16string& lpText);
    virtual void PlotLineDimension_Vert(double dX1, double dY1, double dX2, double dY2, double dDimDist,
                                        double TextHeight, const char* lpText);
    virtual void PlotLineDimension_Vert(double dX1, double dY1, double dX2, double dY2, double dDimDist,
                                        double TextHeight, const char16_t* lpText);
    virtual void PlotLineDimension_Vert(double dX1, double dY1, double dX2, double dY2, double dDimDist,
                                        double TextHeight, const AnsiString& lpText);
    virtual void PlotLineDimension_Vert(double dX1, double dY1, double dX2, double dY2, double dDimDist,
                                        double TextHeight, const std::u16string& lpText);
    // ---- slot 64 and 65 to 86: alignment lines, route, flag, section and
    // station-dimension figures. The short forms call the full forms through
    // their slots; in memory a route figure is expanded at once.
    virtual void PlotSyuline(TTeskSYU* lpSyu, TTeskHEI_BLOCK* lpHei, double dSta1, double dSta2,
                             double dPitch, double dR, uint32_t DrawFlg, bool bDivArc);
    // The parameter list mixes long runs of int32_t and double, which convert to each other
    // silently. An argument put in the wrong place usually still compiles, so check calls against
    // the names one by one.
    virtual void PlotRoute(int32_t nKNo, int32_t nFlg, int32_t nLNo, double dSta1, double dSta2, double dD,
                           const std::vector<int32_t>& nColor, const std::vector<double>& dSize,
                           uint8_t bRailroad, bool bArOnly, double dArWidth, double dArAngle,
                           double dArInterval, int32_t nBaseKNo);
    // TM4HataStaHeader and TM4HataDirection are both aliases of int32_t, so the compiler does not
    // notice HeadType and DirType being swapped, nor either of them being exchanged with nFontNo.
    virtual void PlotM4Hata(int32_t nKNo, int32_t nLNo, double dSta1, double dSta2, uint8_t bRailroad,
                            bool bArOnly, double dArWidth, double dArAngle, double dArInterval,
                            TM4HataStaHeader HeadType, TM4HataDirection DirType, int32_t nFontNo,
                            int32_t nFontColor, double dSize, TKetaTbl Keta, uint8_t HataTxtMode,
                            bool Marumeflg, const AnsiString& PrefixSta, bool ARevHataStr, int32_t nBaseKNo);
    // Differs from PlotRoute in one place: the integer ArrMode stands where that form has the bool
    // bArOnly. A bool converts to an integer silently, so a call moved over from PlotRoute
    // compiles and passes 0 or 1 as the mode.
    virtual void PlotRoute2(int32_t nKNo, int32_t nFlg, int32_t nLNo, double dSta1, double dSta2, double dD,
                            const std::vector<int32_t>& nColor, const std::vector<double>& dSize,
                            uint8_t bRailroad, int32_t ArrMode, double dArWidth, double dArAngle,
                            double dArInterval, int32_t nBaseKNo);
    // Adds dArLeaderLen between dArInterval and nBaseKNo. There is no default value, so a call
    // copied from PlotRoute2 fails to compile until the length is supplied.
    virtual void PlotRoute3(int32_t nKNo, int32_t nFlg, int32_t nLNo, double dSta1, double dSta2, double dD,
                            const std::vector<int32_t>& nColor, const std::vector<double>& dSize,
                            uint8_t bRailroad, int32_t ArrMode, double dArWidth, double dArAngle,
                            double dArInterval, double dArLeaderLen, int32_t nBaseKNo);
    virtual void PlotM4Hata2(int32_t nKNo, int32_t nLNo, double dSta1, double dSta2, uint8_t bRailroad,
                             int32_t ArrMode, double dArWidth, double dArAngle, double dArInterval,
                             TM4HataStaHeader HeadType, TM4HataDirection DirType, int32_t nFontNo,
                             int32_t nFontColor, double dSize, TKetaTbl Keta, uint8_t HataTxtMode,
                             bool Marumeflg, const AnsiString& PrefixSta, bool ARevHataStr, int32_t nBaseKNo);
    // The leader length follows dArInterval, ahead of HeadType, and not at the end of the list;
    // the remaining parameters keep the order of PlotM4Hata2.
    virtual void PlotM4Hata3(int32_t nKNo, int32_t nLNo, double dSta1, double dSta2, uint8_t bRailroad,
                             int32_t ArrMode, double dArWidth, double dArAngle, double dArInterval,
                             double dArLeaderLen, TM4HataStaHeader HeadType, TM4HataDirection DirType,
                             int32_t nFontNo, int32_t nFontColor, double dSize, TKetaTbl Keta,
                             uint8_t HataTxtMode, bool Marumeflg, const AnsiString& PrefixSta,
                             bool ARevHataStr, int32_t nBaseKNo);
// One parameter list for the four string types of the family, so a parameter added here reaches
// all four declarations at once, while the definitions and the callers have to follow by hand. The
// macro is undefined right after the family so that it does not leak into files that include this
// header.
#define KEL_CANVAS_HATA_ARGS(Str)                                                                            \
    int32_t nKno, int32_t nOfkNo, int32_t nHeiFLg, int32_t nLevel, int32_t nOutFlg, double dD, double dSta1, \
        double dSta2, double stSta, double edSta, double dHeightSta, double dHeight1, double dHeight2,       \
        double dBlank1, double dBlank2, Str szStr1, Str szStr2, Str szStr3, Str szStr4, int32_t nStaType,    \
        bool bParaRev, bool bStStaRev, bool bEdStaRev
    virtual void PlotHata(KEL_CANVAS_HATA_ARGS(const char*));
    virtual void PlotHata(KEL_CANVAS_HATA_ARGS(const char16_t*));
    virtual void PlotHata(KEL_CANVAS_HATA_ARGS(const AnsiString&));
    virtual void PlotHata(KEL_CANVAS_HATA_ARGS(const std::u16string&));
#undef KEL_CANVAS_HATA_ARGS
// Has two texts where the PlotHata list has four, and drops dHeightSta, nStaType, bStStaRev and
// bEdStaRev. The parameters it shares with PlotHata keep their relative order.
#define KEL_CANVAS_PARADIM_ARGS(Str)                                                                         \
    int32_t nKno, int32_t nOfkNo, int32_t nHeiFLg, int32_t nLevel, int32_t nOutFlg, double dD, double dSta1, \
        double dSta2, double stSta, double edSta, double dHeight1, double dHeight2, double dBlank1,          \
        double dBlank2, Str szStr1, Str szStr2, bool bParaRev
    virtual void PlotParaDim(KEL_CANVAS_PARADIM_ARGS(const char*));
    virtual void PlotParaDim(KEL_CANVAS_PARADIM_ARGS(const char16_t*));
    virtual void PlotParaDim(KEL_CANVAS_PARADIM_ARGS(const AnsiString&));
    virtual void PlotParaDim(KEL_CANVAS_PARADIM_ARGS(const std::u16string&));
#undef KEL_CANVAS_PARADIM_ARGS
// The counterpart of the PlotParaDim list: it keeps dHeightSta, nStaType and the two flags for the
// end stations, and drops dHeight1, dHeight2 and bParaRev.
#define KEL_CANVAS_VERTDIM_ARGS(Str)                                                                         \
    int32_t nKno, int32_t nOfkNo, int32_t nHeiFLg, int32_t nLevel, int32_t nOutFlg, double dD, double dSta1, \
        double dSta2, double stSta, double edSta, double dHeightSta, double dBlank1, double dBlank2,         \
        Str szStr1, Str szStr2, int32_t nStaType, bool bStStaRev, bool bEdStaRev
    virtual void PlotVertDim(KEL_CANVAS_VERTDIM_ARGS(const char*));
    virtual void PlotVertDim(KEL_CANVAS_VERTDIM_ARGS(const char16_t*));
    virtual void PlotVertDim(KEL_CANVAS_VERTDIM_ARGS(const AnsiString&));
    virtual void PlotVertDim(KEL_CANVAS_VERTDIM_ARGS(const std::u16string&));
#undef KEL_CANVAS_VERTDIM_ARGS
// Stands apart from the three lists above: one station dSta in place of a range, and a single text
// at the end.
#define KEL_CANVAS_DAN_ARGS(Str)                                                                             \
    int32_t nKno, int32_t nOfkNo, int32_t nSubMode, int32_t nSizeFlg, int32_t nDanMode, double dSta,         \
        double dCss, double dDSize, double dHeight, double dHeightDan, Str szDName
    virtual void PlotDanHata(KEL_CANVAS_DAN_ARGS(const char*));
    virtual void PlotDanHata(KEL_CANVAS_DAN_ARGS(const char16_t*));
    virtual void PlotDanHata(KEL_CANVAS_DAN_ARGS(const AnsiString&));
    virtual void PlotDanHata(KEL_CANVAS_DAN_ARGS(const std::u16string&));
#undef KEL_CANVAS_DAN_ARGS
    // ---- slot 87
    virtual void AddCommonAttr();
    // ---- slots 88 to 96
    virtual void PlotPointZ(double dX, double dY, double dZ, uint16_t AAllowZ);
    // The pointer is not const, unlike that of the polyline and polygon forms, so a caller should
    // not count on the array being unchanged afterwards.
    virtual void PlotPointCloudZ(TPointXColor* lpPoints, int32_t Count);
    virtual void PlotLineZ(double dX1, double dY1, double dZ1, double dX2, double dY2, double dZ2);
    virtual void PlotArcZ(double dX, double dY, double dZ, double dR, double dS1, double dS2, int32_t nMode);
    virtual void PlotEllipseZ(double dX, double dY, double dZ, double dR1, double dR2, double dS1, double dS2,
                              double dRad, int32_t nMode);
    virtual void PlotPolyLineZ(int32_t nN, const TPointX* lpPoint);
    virtual void PlotPolygonZ(int32_t nN, const TPointX* lpPoint);
    virtual void PlotPolyLineZ(const TMakePolyline& PolyObj);
    virtual void PlotPolygonZ(const TMakePolyline& PolyObj);
    // ---- slots 97 to 104
    virtual void PlotTextZ(double dX, double dY, double dZ, double dS, double dHeight, const char* szStr);
    virtual void PlotTextZ(double dX, double dY, double dZ, double dS, double dHeight, const char16_t* szStr);
    virtual void PlotTextZ(double dX, double dY, double dZ, double dS, double dHeight,
                           const AnsiString& szStr);
    virtual void PlotTextZ(double dX, double dY, double dZ, double dS, double dHeight,
                           const std::u16string& szStr);
    virtual void PlotTextMMZ(double dX, double dY, double dZ, double dS, double dMvX, double dMvY,
                             double dHeight, int32_t nSSMode, const char* szStr);
    virtual void PlotTextMMZ(double dX, double dY, double dZ, double dS, double dMvX, double dMvY,
                             double dHeight, int32_t nSSMode, const char16_t* szStr);
    virtual void PlotTextMMZ(double dX, double dY, double dZ, double dS, double dMvX, double dMvY,
                             double dHeight, int32_t nSSMode, const AnsiString& szStr);
    virtual void PlotTextMMZ(double dX, double dY, double dZ, double dS, double dMvX, double dMvY,
                             double dHeight, int32_t nSSMode, const std::u16string& szStr);
    // ---- slot 105: a drawing file placed in space: its visible figures drawn
    // again as 3D figures through the coordinate system, its layers carried
    // over as SXF layer settings, inserted drawings placed recursively. A
    // file already being placed along the chain (a file inserting itself,
    // or a cycle of files) and nesting beyond kMaxInsertNesting are skipped.
    virtual void PlotDovFileZ(const std::u16string& AddFileName, bool IsSenkeiHataStand, const TBrelUCS& UCS);

    // ---- life cycle
    void _BeginWriteData(const char* FileName, const char* Title);
    // The pointer forms throw on a null file name, while a null title counts as empty.
    void _BeginWriteData(const char16_t* FileName, const char16_t* Title);
    void _BeginWriteData(const AnsiString& FileName, const AnsiString& Title);
    // The path travels as UTF-8 here and in the UTF-16 pointer form, so characters outside the
    // code page still reach the file system. FileName() reports the code-page form, which may not
    // name the same file.
    void BeginWriteData(const std::u16string& FileName, const std::u16string& Title);
    // With AOwnedStm true the canvas deletes AStm when the drawing ends; with false the stream
    // stays with the caller and has to outlive the drawing. FileName is just recorded, no file is
    // opened for it. Null for either text counts as empty, a null stream is an error.
    void BeginWriteDataStm(bool AOwnedStm, TStream* AStm, const char* FileName, const char* Title);
    // A control passed in is initialised afresh; to go on with what it holds, use
    // BeginAppendDataMem. The returned pointer is the target itself, and the canvas destructor
    // does not free it. A literal nullptr as the title is ambiguous among the overloads.
    TPlotCtl* BeginWriteDataMem(TPlotCtl* lpPlotCtl, const char* szTitle);
    TPlotCtl* BeginWriteDataMem(TPlotCtl* lpPlotCtl, const char16_t* szTitle);
    TPlotCtl* BeginWriteDataMem(TPlotCtl* lpPlotCtl, const AnsiString& szTitle);
    TPlotCtl* BeginWriteDataMem(TPlotCtl* lpPlotCtl, const std::u16string& szTitle);
    // Rewrites the file once before appending: it is loaded completely, saved to the same path and
    // then opened at its end. A file that cannot be loaded is refused and not rewritten.
    void BeginAppendData(const AnsiString& InFileName);
    void BeginAppendData(const std::u16string& InFileName);
    // Skips the loading and saving of BeginAppendData and takes the title and the tables from
    // lpPlot, so that drawing has to match the file. With null the caches start empty, and lookups
    // know nothing of the tables already in the file.
    void BeginAppendData2(const AnsiString& InFileName, TPlotCtl* lpPlot);
    void BeginAppendData2(const std::u16string& InFileName, TPlotCtl* lpPlot);
    // Returns its argument, or the control of a new drawing when given null, so callers should go
    // on with the result and not with what they passed.
    TPlotCtl* BeginAppendDataMem(TPlotCtl* lpPlotCtl);
    // A failed flush or commit of a file is thrown after the streams have been released, so the
    // canvas can begin another drawing even then. With no drawing open it just empties the caches
    // and clears the flags.
    void EndWriteData();
    // Ends a drawing that is not to be kept: a file begun is not written
    // (an existing file of that name stays as it was); a drawing in memory
    // ends as EndWriteData ends it.
    void AbandonWriteData() noexcept;
    // Empties the seven table caches and nothing else; tables already stored in the drawing stay,
    // but lookups no longer find them until RefreshCache.
    void InitCache();
    // Needed after the tables of a drawing in memory were changed directly in the control, because
    // the caches do not follow such a change by themselves. Null leaves them empty.
    void RefreshCache(TPlotCtl* lpPlot);
    // Searches the layer cache, not the drawing, so it knows the layers registered through this
    // canvas or read in by RefreshCache. A null name is looked up as an empty one.
    int32_t FindLayer(const char* lpLayerName);
    int32_t FindLayer(const char16_t* lpLayerName);
    int32_t FindLayer(const AnsiString& lpLayerName);
    int32_t FindLayer(const std::u16string& lpLayerName);

    // ---- arbitrary axis
    void InitArbitraryAxis();
    // Overwrites the X and Y axes from the current Z axis, so Z has to be set first, for instance
    // with SetAZ. An AxisType other than 0 exchanges X and Y at the end.
    void CalcArbitraryAxis(int32_t AxisType);
    TPointX ConvOCSToWCS(double dX, double dY, double dZ) const;
    // Asks for a Z axis pointing downwards by more than rounding: -0.5 counts as reversed, -1e-9
    // does not.
    bool IsRevOcsZ() const;

    // ---- tables
    void addViewAngle(int32_t nNo, int32_t nScale, const char* lpName, double dX0, double dY0, double dX,
                      double dY, double angle, const TDiskSetPaper* Paper);
    void addViewAngle(int32_t nNo, int32_t nScale, const char16_t* lpName, double dX0, double dY0, double dX,
                      double dY, double angle, const TDiskSetPaper* Paper);
    void addViewAngle(int32_t nNo, int32_t nScale, const AnsiString& lpName, double dX0, double dY0,
                      double dX, double dY, double angle, const TDiskSetPaper* Paper);
    void addViewAngle(int32_t nNo, int32_t nScale, const std::u16string& lpName, double dX0, double dY0,
                      double dX, double dY, double angle, const TDiskSetPaper* Paper);
    void addViewAngle(int32_t nScale, double dX, double dY, double angle, const TDiskSetPaper* Paper);
    void addBlock(int32_t nNo, const char* lpName, int32_t nPlotMode);
    void addBlock(int32_t nNo, const char16_t* lpName, int32_t nPlotMode);
    void addBlock(int32_t nNo, const AnsiString& lpName, int32_t nPlotMode);
    void addBlock(int32_t nNo, const std::u16string& lpName, int32_t nPlotMode);
    void addBlockClp(int32_t nNo, const char* lpName, int32_t nPlotMode, int32_t nClpMode, double dX1,
                     double dY1, double dX2, double dY2);
    void addBlockSp(int32_t nNo, const char* lpName, int32_t nPlotMode, const TBlockSpInfo* lpSpInfo);
    // Takes the clip values, the special info and the move settings in one call; addBlockClp and
    // addBlockSp each accept one of these parts.
    void addBlockEx(int32_t nNo, const char* lpName, int32_t nPlotMode, int32_t nClpMode, double dX1,
                    double dY1, double dX2, double dY2, const TBlockSpInfo* lpSpInfo, bool MoveBlock,
                    int32_t ParentNo, bool SingleMove);
    void addLayerNo(int32_t ANo, const char* szName, int32_t Col, int32_t LineNo, bool Visible,
                    bool AllowAutoScale, bool bPointCloud, int32_t nClassID);
    void addLayerNo(int32_t ANo, const char16_t* szName, int32_t Col, int32_t LineNo, bool Visible,
                    bool AllowAutoScale, bool bPointCloud, int32_t nClassID);
    void addLayerNo(int32_t ANo, const AnsiString& szName, int32_t Col, int32_t LineNo, bool Visible,
                    bool AllowAutoScale, bool bPointCloud, int32_t nClassID);
    void addLayerNo(int32_t ANo, const std::u16string& szName, int32_t Col, int32_t LineNo, bool Visible,
                    bool AllowAutoScale, bool bPointCloud, int32_t nClassID);
    // AllowAutoScale has the opposite sense of bNoAutoScale, the flag that RefreshCache reads from
    // a stored layer, so a value carried from one to the other has to be inverted.
    int32_t addLayer(const char* szName, int32_t Col, int32_t LineNo, bool Visible, bool AllowAutoScale);
    int32_t addLayer(const char16_t* szName, int32_t Col, int32_t LineNo, bool Visible, bool AllowAutoScale);
    int32_t addLayer(const AnsiString& szName, int32_t Col, int32_t LineNo, bool Visible,
                     bool AllowAutoScale);
    int32_t addLayer(const std::u16string& szName, int32_t Col, int32_t LineNo, bool Visible,
                     bool AllowAutoScale);
    int32_t addLayer(const char* szName, int32_t col, int32_t nLineNo);
    int32_t addLayer(const char16_t* szName, int32_t col, int32_t nLineNo);
    int32_t addLayer(const AnsiString& szName, int32_t col, int32_t nLineNo);
    int32_t addLayer(const std::u16string& szName, int32_t col, int32_t nLineNo);
    void addPointStyle(int32_t nNo, const char* szName, int32_t nPtn, float fSize);
    void addTextStyle(int32_t nNo, const char* szName, float fHeight, float fWidth, float fBlank);
    void addTextStyle(int32_t nNo, const char16_t* szName, float fHeight, float fWidth, float fBlank);
    void addTextStyle(int32_t nNo, const AnsiString& szName, float fHeight, float fWidth, float fBlank);
    void addTextStyle(int32_t nNo, const std::u16string& szName, float fHeight, float fWidth, float fBlank);
    // PtnLen must hold PtnCnt lengths: the default DASH passes 2 with {6.0, 1.5}. A solid line is
    // registered with a count of 0 and a null pointer.
    void addSXFLineStyle(int32_t nNo, const char* szName, int32_t LWMode, int32_t LineWeight, int32_t PtnCnt,
                         const double* PtnLen, int32_t nStyle);
    // The vector brings its own length, so there is no count that could disagree with the data.
    void addSXFLineStyle(int32_t nNo, const char* szName, int32_t LWMode, int32_t LineWeight,
                         const std::vector<double>& PtnLen, int32_t nStyle);
    void addLineStyle(int32_t nNo, const char* szName, int32_t nPtn1, int32_t nPtn2, double fSize,
                      double fLine, double fBlank, double fDot, double fYaLen, double fYaWidth);
    void AddArrowState(int32_t nNo, TBrelArrowWing lFlg, double dWidth, double dAngle, TBrelArrowPtn APtn,
                       double dDist);
    void AddArrowState(int32_t nNo, const TBrelArrowState& AArrowState);
    int32_t AddArrowState(TBrelArrowWing lFlg, double dWidth, double dAngle, TBrelArrowPtn APtn,
                          double dDist);
    void AddDimStyle(int32_t nNo, int32_t nArrow1, int32_t nArrow2, double dBlank, double dExt,
                     int32_t TextAttr);
    void addRoute(int32_t nNo, const char* FileName, TAddRouteOpts Options, const TEditSetRouteProc& RProc,
                  uintptr_t Param);
    // Three flags for three of the five options; roNin and roHab can be given through the option
    // set of the form above or through addRoute2.
    void addRoute(int32_t nNo, const char* FileName, bool HeiFlg, bool OfkFlg, bool JsfFlg,
                  const TEditSetRouteProc& RProc, uintptr_t Param);
    void addRoute2(int32_t nNo, const char* FileName, bool HeiFlg, bool OfkFlg, bool JsfFlg, bool NinFlg,
                   bool HabFlg);
    void addHataInfo(int32_t nNo, int32_t nSSModeSta, int32_t nSSModeStr, int32_t nVirMode, double dBaseSta,
                     double dLen1, double dLen2);
    void addDanInfo(int32_t nNo, int32_t Sketa, int32_t MType, double dBlank, double dLen1, double dLen2);

    // ---- move blocks
    void addMBlock_Core(int32_t nNo, const char* lpName, int32_t nPlotMode, const TBlockSpInfo* lpSpInfo,
                        const TBlock_ClipInfo* lpClpInfo);
    void addMBlock(int32_t nNo, const char* lpName, int32_t nPlotMode);
    void addMBlockClp(int32_t nNo, const char* lpName, int32_t nPlotMode, const TBlock_ClipInfo* lpClpInfo);
    void addMBlockSp(int32_t nNo, const char* lpName, int32_t nPlotMode, const TBlockSpInfo* lpSpInfo);
    // nNo and ParentNo stand side by side with the same type, so a swapped pair compiles and makes
    // the new block the parent. The methods below offer the same call with no extra info, with the
    // clip alone or with the special info alone.
    void addMoveChildBlock_Core(int32_t nNo, int32_t ParentNo, const char* lpName, int32_t nPlotMode,
                                bool bSingleMove, const TBlockSpInfo* lpSpInfo,
                                const TBlock_ClipInfo* lpClpInfo);
    void addChildMBlock(int32_t nNo, int32_t ParentNo, const char* lpName, int32_t nPlotMode,
                        bool bSingleMove);
    void addMoveChildBlockClp(int32_t nNo, int32_t ParentNo, const char* lpName, int32_t nPlotMode,
                              bool bSingleMove, const TBlock_ClipInfo* lpClpInfo);
    void addMoveChildBlockSp(int32_t nNo, int32_t ParentNo, const char* lpName, int32_t nPlotMode,
                             bool bSingleMove, const TBlockSpInfo* lpSpInfo);

    // ---- figures that are not slots
    void PlotTyuPoint(double dX, double dY, double dS, double dL);
    // Has the parameter list of PlotHatch2 and shares its core, but it is not virtual, so a
    // derived canvas that overrides PlotHatch2 does not see calls made here.
    void PlotHatch3(const TMakePolyline& OuterPoly, bool DrawFrame, THatchTypeEx HatchType, double Pitch,
                    double Angle, double Data1, double Data2);
    void PlotClpLine(const TMakePolyline& OuterPoly, double dX1, double dY1, double dX2, double dY2);
    void PlotClpHatchSolid(const TMakePolyline& OuterPoly, const TMakePolyline& APoly);
    // The outline hatching behind PlotHatch2 and PlotHatch3 (scale: paper
    // millimetres to drawing units, or 1).
    void Core_PlotHatch2(const TMakePolyline& OuterPoly, bool DrawFrame, THatchTypeEx HatchType, double Pitch,
                         double Angle, double Data1, double Data2, bool paperUnits);

    // ---- SXF layer settings
    void AddSXFLayers(TCSXFSetLAYERS& Layers);
    int32_t SearchSXFLineStyleNo(TCSXFSetLAYERS& Layers, int32_t Idx);
    void SXFLayerToSetLine(TSetLine* ASetLine, TCSXFSetLAYERS& Layers, int32_t Idx);
    void SXFLayerToSetText(TSetText* ASetText, TCSXFSetLAYERS& Layers, int32_t Idx, bool FullWidth);
    void SXFLineStyleToSetLine(TSetLine* ASetLine, int32_t nNo, const char* szName, int32_t LWMode,
                               int32_t LineWeight, int32_t PtnCnt, const double* PtnLen);
    bool SXFSetDrawParam(TCSXFSetLAYERS& Layers, int32_t Idx, bool bFull);
    bool SXFSetDrawLineParam(TCSXFSetLAYERS& Layers, int32_t Idx);
    bool SXFSetDrawTextParam(TCSXFSetLAYERS& Layers, int32_t Idx, bool bFull);

    // ---- inserting drawings
    void PlotDovFile_mem(TPlotCtl* lpAddPlot);
    void PlotDovFile(const char* AddFileName);
    void PlotDovFile(const char16_t* AddFileName);
    void PlotDovFile(const AnsiString& AddFileName);
    void PlotDovFile(const std::u16string& AddFileName);
    void PlotDovFile_SetWidth(const char* AddFileName, double dWidth);
    void PlotDovFile_SetWidth(const char16_t* AddFileName, double dWidth);
    void PlotDovFile_SetWidth(const AnsiString& AddFileName, double dWidth);
    void PlotDovFile_SetWidth(const std::u16string& AddFileName, double dWidth);
    // DeleteItems is a set made with AddDovItem, and a bare enumerator would select a different
    // item.
    void AddDovFiles(const std::vector<std::u16string>& AddFiles, int32_t AddDovColorNo,
                     TAddDovDelItems DeleteItems);
    void AddDovFile(const char* AddFileName, int32_t AddDovColorNo, TAddDovDelItems DeleteItems);
    void AddDovFile(const char16_t* AddFileName, int32_t AddDovColorNo, TAddDovDelItems DeleteItems);
    void AddDovFile(const AnsiString& AddFileName, int32_t AddDovColorNo, TAddDovDelItems DeleteItems);
    void AddDovFile(const std::u16string& AddFileName, int32_t AddDovColorNo, TAddDovDelItems DeleteItems);

    // ---- caches
    TLayerCache& LayerInfo() {
        // This and the accessors below hand out the cache itself by reference. An entry changed
        // through it affects lookups, but writes nothing to the stream or the drawing, and it is
        // lost at the next InitCache.
        return FLayerCache;
    }
    TFontCache& TextInfo() {
        return FFontCache;
    }
    TLineCache& LineInfo() {
        return FLineCache;
    }
    TArrowCache& ArrowInfo() {
        return FArrowCache;
    }
    TDStyleCache& DStyleInfo() {
        return FDStyleCache;
    }
    TBlockCache& BlockInfo() {
        return FBlockCache;
    }
    TViewAngleCache& ViewInfo() {
        return FViewCache;
    }

    // ---- state
    TPlotCtl* PlotCtl_Memory() const {
        // EndWriteData clears FMemFlg but not this pointer, so the finished drawing can still be
        // fetched here afterwards. Use MemFlg to tell whether it is still being written.
        return FlpPlot;
    }
    THeader* Header_Memory() const {
        // The header added last by AddHeaderToMemory. Ending or opening a drawing does not reset
        // it, so it is meaningful only once a figure has been added to the current memory drawing.
        return lpHeader;
    }
    bool MemFlg() const {
        // True while a drawing in memory is open. Such a drawing does not raise Writting, and a
        // stream or file drawing has this flag off, so asking whether anything is open takes both
        // tests.
        return FMemFlg;
    }
    bool Writting() const {
        return FWritting;
    }
    const AnsiString& FileName() const {
        return FFileName;
    }
    const AnsiString& TitleName() const {
        return FTitleName;
    }
    const std::vector<std::string>& LogList() const {
        // Cleared when a new stream or file drawing opens, not when one ends, so the entries can
        // be read after EndWriteData.
        return FLogList;
    }
    int32_t BlockNoNN() const {
        return static_cast<int32_t>(FBlockNoTBL.size());
    }
    void SetBlockNoNN(int32_t n) {
        // Cuts the list or extends it with zeros: 4 and 7 become 4, 7, 0 for n = 3 and just 4 for
        // n = 1. A negative n empties it. This is a way for zeros to get in, which ADDBlockNoTBL
        // refuses.
        FBlockNoTBL.resize(static_cast<size_t>(std::max(n, 0)));
    }
    int32_t BlockNoTBL(int32_t i) const {
        // An index past the end throws std::out_of_range, and so does a negative one, since the
        // cast makes it huge.
        return FBlockNoTBL.at(static_cast<size_t>(i));
    }
    void ADDBlockNoTBL(int32_t no) {
        // Zero and negative numbers are dropped without an error, which keeps out block 0, the
        // default SYSTEM block. Duplicates are kept.
        if (no > 0)
            FBlockNoTBL.push_back(no);
    }
    std::string BlockNoTblToStr() const;
    const TBrelArrowState& GetArrowState(int32_t nIdx) const;
    void SetArrowState(int32_t nIdx, const TBrelArrowState& s);
    uint16_t AllowZ() const {
        return FAllowZ;
    }
    const TBrelUCS& UCS() const {
        return *FUCS;
    }
    TBrelUCS& UCSRef() {
        return *FUCS;
    }
    int32_t LayerNo() const {
        // Reports the line layer. The text layer can differ when TextLayerNo was set by itself, so
        // this does not speak for texts.
        return LineLayerNo;
    }
    void SetLayerNo(int32_t n) {
        // Sets both layers, so a separate text layer has to be chosen after this call, not before
        // it.
        LineLayerNo = n;
        TextLayerNo = n;
    }
    bool Lighting() const {
        // The bit is inverted: bit 0 set means lighting is off, and a Surface of 0 therefore means
        // on.
        return (Surface & 1) == 0;
    }
    void SetLighting(bool on) {
        // Touches bit 0 alone, so the fill attribute in the same word survives: switching lighting
        // off turns 4 into 5, switching it on turns 5 back into 4.
        Surface = on ? (Surface & ~1) : (Surface | 1);
    }
    TBrelFillAttr FillAttr() const {
        return THeader::GetFillFlg(Surface);
    }
    void SetFillAttr(TBrelFillAttr a) {
        // The fill attribute shares Surface with the lighting bit. Assigning Surface directly
        // replaces both, so use the two setters to change one of them.
        THeader::SetFillFlg(a, Surface);
    }
    double AxisComponent(int axis, int component) const;
    void SetAxisComponent(int axis, int component, double v);
    // The first letter after A names the axis and the last one the component: AX_Y is the Y
    // component of the X axis, AxisComponent(0, 1).
    double AX_X() const {
        return AxisComponent(0, 0);
    }
    double AX_Y() const {
        return AxisComponent(0, 1);
    }
    double AX_Z() const {
        return AxisComponent(0, 2);
    }
    double AY_X() const {
        return AxisComponent(1, 0);
    }
    double AY_Y() const {
        return AxisComponent(1, 1);
    }
    double AY_Z() const {
        return AxisComponent(1, 2);
    }
    double AZ_X() const {
        return AxisComponent(2, 0);
    }
    double AZ_Y() const {
        return AxisComponent(2, 1);
    }
    double AZ_Z() const {
        return AxisComponent(2, 2);
    }
    // The components go in one at a time, and each step hands the UCS a complete vector: from (0,
    // 0, 1) to (1, 0, 0) it receives (1, 0, 1) on the way. The X and Y axes are not adapted, so
    // CalcArbitraryAxis has to follow when the three should fit together.
    void SetAZ(double x, double y, double z) {
        SetAxisComponent(2, 0, x);
        SetAxisComponent(2, 1, y);
        SetAxisComponent(2, 2, z);
    }
    // Current styles from the caches (EDovCanvasException when unregistered).
    AnsiString CurFontName() {
        return FFontCache.GetFontName(TextNo);
    }
    float CurFontHeight() {
        return FFontCache.GetHeight(TextNo);
    }
    float CurFontWidth() {
        return FFontCache.GetWidth(TextNo);
    }
    AnsiString CurLineName() {
        return FLineCache.GetLineName(LineNo);
    }
    TACLineStyle CurLinePtn() {
        return FLineCache.GetLinePtn(LineNo);
    }
    int32_t CurLineStyle() {
        return FLineCache.GetLineStyle(LineNo);
    }
    int32_t CurLineWidth() {
        return FLineCache.GetWidth(LineNo);
    }
    AnsiString CurBlockName() {
        return FBlockCache.GetBlockName(BlockNo);
    }
    TCvsAxisMode CurBlockMode() {
        return FBlockCache.GetAxisMode(BlockNo);
    }
    TBlockSpInfo CurBlockSpInfo() {
        return FBlockCache.GetSpInfo(BlockNo);
    }
    AnsiString CurLayerName() {
        // Uses the line layer, as LayerNo does; CurTextLayerName looks up the text layer.
        return FLayerCache.GetName(LayerNo());
    }
    int32_t CurLayerColor() {
        return FLayerCache.GetColorNo(LayerNo());
    }
    int32_t CurLayerLineNO() {
        return FLayerCache.GetLineNo(LayerNo());
    }
    AnsiString CurTextLayerName() {
        return FLayerCache.GetName(TextLayerNo);
    }

    // Public current state (the system's properties).
    bool DisableCalcH = false;
    int32_t LStyleType = 0;
    // Line figures take this layer and texts the next one; SetDiskHeader decides by record type.
    int32_t LineLayerNo = 0;
    int32_t TextLayerNo = 0;
    // Must name a registered block before a figure is added, since AddHeaderToMemory throws for a
    // number it cannot place.
    int32_t BlockNo = 0;
    // Only LineNo goes into a figure header, as nAttr. The other two are reset together with it
    // when a stream drawing opens.
    int32_t LineNo = 0, LineNo2 = 0, LineNo3 = 0;
    int32_t PointNo = 0;
    // The text counterpart: TextNo becomes nAttr of text headers, and the second and third number
    // do not enter the header.
    int32_t TextNo = 0, TextNo2 = 0, TextNo3 = 0;
    // Becomes nAttr of the BREL_PARADIM and BREL_DANMEN headers in place of the line style.
    // Opening a drawing does not reset it.
    int32_t HataNo = 0;
    int32_t HataMode = 0;
    bool AddPaperFrame = true;
    // Opening a stream or file drawing sets this group of colours to 7. A memory drawing keeps
    // what is there, which is 0 on a fresh canvas, so set them explicitly when the target is
    // memory.
    int32_t Color = 0, Color2 = 0;
    int32_t BkColor = 0;
    int32_t TextColor = 0, TextColor2 = 0, TextColor3 = 0;
    // 12 after a stream opening, but 0 on a fresh canvas that writes to memory. MirrorText knows
    // 10 to 12, 20 to 22 and 30 to 32 and turns any other value into 10.
    int32_t StrBase = 0;
    int32_t StrMode = 0;
    uint8_t bUnknownRect = 0;
    int32_t Surface = 0;
    // Copied into each header that SetDiskHeader builds, settings records included, and not reset
    // by the openings; set it back to 0 when the group is finished.
    int32_t GroupNo = 0;
    int32_t BlockState = 0;
    TSFigParam SFigParam{0, 0, 0, 1.0, 1.0};
    uint8_t StrHeightMode = 0;
    TMoveFigModes MoveFigMode = 0;
    // The openings leave the dimension settings alone, so values chosen for one drawing carry over
    // to the next one on the same canvas.
    double DimBlank1 = 1.0, DimExt1 = 1.0, DimBlank2 = 1.0, DimExt2 = 1.0;
    uint32_t DimInvalidFlg = 0;
    int32_t DimText_Horz = 2, DimText_Vert = 0;
    double DimSlideAngle = 0;
    int32_t DimNo = 0;
    bool RstInclude() const {
        return FRstInclude;
    }

    // The record header of the entry being added.
    TDiskHeader DiskHeader;
    // Overwrites DiskHeader completely from the current state. Set the attributes before this
    // call, and adjust single header fields after it but before the record is stored.
    void SetDiskHeader(uint32_t type);
    // Works on the control passed in, which need not be the current target, but Header_Memory then
    // returns the header added there. The header comes without data; the caller attaches it.
    THeader* AddHeaderToMemory(TPlotCtl* plot, const TDiskHeader& head);

protected:
    // Writes one record to the stream (EInOutError when the writer refuses it).
    void WriteRecord(const void* d1, const void* d2);
    // Appends a figure: memory (a new header with its data) or stream.
    THeader* AppendMemory(void* data);
    void ResetOnOpen();
    // For short-lived use within one operation: a nested request returns the same buffer and
    // overwrites the points of the outer one.
    TPointX* ScratchPoints(int32_t n);
    // A drawing-allocated zero-terminated copy of the text.
    static char* DupDrawingStr(const char* s);
    // Applies the mirror rules to arc angles and to a text angle and base.
    void MirrorArc(double& s1, double& s2) const;
    void MirrorText(double& s, int32_t& base) const;
    // A guard for operations that have no memory form; it throws as soon as the target is a
    // drawing in memory.
    void CheckMemoryNotSupported() const;
    [[noreturn]] void NotSupported() const;
    void OpenAppendStream(const std::string& path);
    // Paper millimetres to drawing units for the current block (false for a
    // block mode without one; "スケールが０…" for a scale of 0 or less).
    bool PaperToDrawing(double& f);
    void AddLine2(double dX, double dY, double dS, int32_t mode);
    void AddLine(double dX1, double dY1, double dZ1, double dX2, double dY2, double dZ2);
    void AddCircle(double dX, double dY, double dZ, double dR, double dS1, double dS2, int32_t nMode);
    void AddEllipse(double dX, double dY, double dZ, double dR1, double dR2, double dS1, double dS2,
                    double dRad, int32_t nMode);
    void StorePaperLine(const TPaperLine& r);
    void AddLineDim(int32_t kind, double dX1, double dY1, double dX2, double dY2, double dDimDist,
                    double TextHeight, const char* text);
    void FlushStream();
    // The streams of a file drawing let go, the caches emptied, writing ended.
    void ReleaseStreams() noexcept;
    // The end-and-reopen around an insertion; merge gets the target.
    void InsertAround(const std::function<void(TPlotCtl* target)>& merge);

    // The file being written or appended to by its UTF-8 path (the UTF-16
    // forms keep every character), and by its code-page name as the system
    // reports it.
    void BeginWriteFile(const std::string& path, const char* Title);
    void BeginAppendFile(const std::string& path);
    void BeginAppendFile2(const std::string& path, const AnsiString& ansiName, TPlotCtl* lpPlot);
    // Empty for drawings in memory. For a stream given by the caller it is derived from the
    // recorded name, so it need not point to an existing file.
    std::string FPath;
    // Not owned by a smart pointer and not released by the destructor, because the control is
    // handed to the caller by the opening call.
    TPlotCtl* FlpPlot = nullptr;
    AnsiString FFileName;
    AnsiString FTitleName;
    std::vector<int32_t> FBlockNoTBL;
    // Says that FStm was handed over by the caller and must be deleted. It has to be false
    // whenever FStm points into FBufStm, or the stream would be deleted twice.
    bool FOwnedStm = false;
    TStream* FStm = nullptr;
    std::vector<std::string> FLogList;
    std::vector<TPointX> FDstPnt;
    TLayerCache FLayerCache;
    TFontCache FFontCache;
    TLineCache FLineCache;
    TArrowCache FArrowCache;
    TDStyleCache FDStyleCache;
    TBlockCache FBlockCache;
    TViewAngleCache FViewCache;
    bool FMemFlg = false;
    // Set for stream and file drawings once they are open. The opening calls for files and streams
    // refuse to run while it is set, and the destructor uses it to see that there is something to
    // end.
    bool FWritting = false;
    uint16_t FAllowZ = 0;
    // The size is tied to the literal bound 9 in GetArrowState and SetArrowState; all three have
    // to change together.
    std::array<TBrelArrowState, 10> FArrowState{};
    bool FRstInclude = false;
    THeader* lpHeader = nullptr;
    std::unique_ptr<TBrelUCS> FUCS;
    // What the figure operations need of the UCS, recomputed whenever it
    // has changed (callers may change it through UCSRef).
    struct TAxisState {
        // Together with Version the key of the cached state. It is compared, not used to reach the
        // UCS.
        const TBrelUCS* Ucs = nullptr;
        std::uint64_t Version = 0;
        bool Valid = false;
        bool Enabled = true;
        // Selects the short conversion that only adds Ins. With other axes the conversion is left
        // to UCStoWCS, and Ins is not read.
        bool Identity = true;
        int Mirror = 0; // 0 none, 1 Y-mirrored, 2 X-mirrored
        // The Y component of the X axis and the X component of the Y axis. The mirror helpers look
        // at their signs only when Mirror is 0.
        double AxY = 0, AyX = 0;
        TPointX Ins;
    };
    // Mutable because the const conversions refresh it on demand. The reference returned by Axes
    // refers to this object, so its content changes when Axes runs again after a change of the
    // UCS.
    mutable TAxisState FAxis;
    const TAxisState& Axes() const;
    // ConvOCSToWCS over n points, the axes looked at once.
    void ConvPoints(int32_t n, const TPointX* src, TPointX* dst) const;
    // Output plumbing of the stream target: the buffered stream over the
    // file and, for a new file, the temporary renamed at the end.
    std::unique_ptr<TStream> FFileStm;
    // Writes into FFileStm and is declared after it: members are destroyed in reverse order, so
    // the buffer goes before the stream beneath it.
    std::unique_ptr<TStream> FBufStm;
    // Set only for a new file. Appended files and callers' streams leave it null, and that is how
    // AbandonWriteData tells whether the output can be discarded or has to be ended normally.
    std::unique_ptr<TSafeFileWriterHolder> FSafe;
    // Canonical paths of the files PlotDovFileZ is placing, outermost first.
    std::vector<std::string> FPlacingFiles;
};

// UTF-16 text in the system code page (the UTF-16 forms of the text families).
AnsiString CanvasAnsi(const char16_t* s);
AnsiString CanvasAnsi(const std::u16string& s);

} // namespace kel
