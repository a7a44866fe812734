#pragma once
// What the units of the plotting library share inside: the process-wide
// settings, number helpers, transforms, clipping, strokes, the object cache
// and the pattern walker.
#include "platform/gdi/GdiObjects.h"
#include "plot/Plotan.h"
#include "plot/PlotanPoint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>
#include <numbers>
#include <vector>

namespace kel::mgr {

using gdi::TGdiBrush;
using gdi::TGdiPen;
using gdi::TGdiPoint;
using gdi::TGdiRect;
using gdi::TGdiRef;

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kEmptyMin = DBL_MAX;
constexpr double kEmptyMax = -DBL_MAX;
constexpr std::int32_t kWideFlags = 0x700;

// Process-wide settings (one copy per loaded library, used from one thread).
struct TGlobals {
    TGdiRect clip{-16383, -16383, 16383, 16383};
    std::int32_t dotSize = 1;
    std::int32_t orgX = 0;
    std::int32_t orgY = 0;
    std::int32_t scalePitch = 0;
    double mmDivisor = 10.0;
};
// (Inline: every clipped segment reads the clip rectangle.)
extern constinit TGlobals gGlobals;
inline TGlobals& Globals() noexcept {
    return gGlobals;
}

inline bool ExtentMode(const TMgrCtrl* c) noexcept {
    return (c->nModeFlag & 0xFF) == 1;
}
inline bool Wide(const TMgrCtrl* c) noexcept {
    return (c->nLineType & kWideFlags) != 0;
}

// ---- numbers
double NormalizeRad(double a) noexcept;
void DirectionDistance(double x1, double y1, double x2, double y2, double& dir, double& dist) noexcept;
// ---- transforms (the forward ones inline: every drawn point goes through them)
void InverseMath(const TMgrCtrl* c, double dx, double dy, double& x, double& y) noexcept;
void InverseCivil(const TMgrCtrl* c, double dx, double dy, double& x, double& y) noexcept;
void Inverse(const TMgrCtrl* c, double dx, double dy, double& x, double& y) noexcept;
TGdiRect VisibleRect(const TMgrCtrl* c) noexcept;
void UpdateTextDirection(TMgrCtrl* c) noexcept;

// ---- clipping
std::int32_t ClipSegment(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2, std::int32_t& y2) noexcept;
void DrawClippedSegment(const TMgrCtrl* c, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                        std::int32_t y2);
std::vector<TGdiPoint> ClipPolygon(const TGdiPoint* pts, int count);
void DrawDot(const TMgrCtrl* c, std::int32_t x, std::int32_t y);

// ---- strokes
struct TStrokeRec {
    std::int32_t kind = 0; // 0 thin, 1 wide, 2 wide polyline piece
    std::int32_t startCap = 0;
    std::int32_t endCap = 0;
    double startDir = 0;
    double startHalf = 0;
    double endDir = 0;
    double endHalf = 0;
};
double HalfPenWidthPx(const TMgrCtrl* c) noexcept;
double PenWidthWorld(const TMgrCtrl* c) noexcept;
void DrawWorldSegment(TMgrCtrl* c, double x1, double y1, double x2, double y2);
void DrawDeviceSegment(const TMgrCtrl* c, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void DispatchSegment(const TMgrCtrl* c, const TStrokeRec& r, std::int32_t x1, std::int32_t y1,
                     std::int32_t x2, std::int32_t y2);
// 0 nothing drawn, 1 one end at the view border, 2 border to border.
int DrawLineAcrossView(TMgrCtrl* c, double x, double y, double angle, bool whole);

// ---- arcs
int ArcPointCount(const TMgrCtrl* c, double radius, double start, double end) noexcept;
std::vector<TMgrPointX> CircleArcPoints(const TMgrCtrl* c, double cx, double cy, double radius, double start,
                                        double end);
std::vector<TMgrPointX> EllipseArcPoints(const TMgrCtrl* c, double cx, double cy, double a, double b,
                                         double start, double end, double rotation);
void DrawArrowHead(TMgrCtrl* c, double x, double y, double dir);

// ---- extents
void LimAdd(TMgrCtrl* c, double x, double y) noexcept;
void LimAddRect(TMgrCtrl* c, double x1, double y1, double x2, double y2) noexcept;

// ---- device calls with the origin offset (nothing for a nil device)
void GdiSetPixel(gdi::TGdiDevice* dc, std::int32_t x, std::int32_t y, gdi::TColorRef color);
void GdiSegment(gdi::TGdiDevice* dc, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// GdiSegment of each of count pairs of ends, in their order.
void GdiSegments(gdi::TGdiDevice* dc, const TGdiPoint* ends, int count);
// While a batch is open on a thread, GdiSegment keeps the segments for its
// device and puts them down in one LineSegments call when the batch closes
// (or the run is full, or anything else is drawn or selected through these
// helpers first), in the order they came: the device draws the same lines.
// A batch opened within another adds to the open one.
class TSegmentBatch {
public:
    explicit TSegmentBatch(gdi::TGdiDevice* dc);
    // Puts the segments down, and passes on what the device raises.
    ~TSegmentBatch() noexcept(false);
    TSegmentBatch(const TSegmentBatch&) = delete;
    TSegmentBatch& operator=(const TSegmentBatch&) = delete;

private:
    int FUncaught;
    bool FOpen = false;
};
// Puts the waiting segments of the open run down; DropSegmentRun forgets them.
void FlushSegmentRun();
void DropSegmentRun() noexcept;
void GdiPolygon(gdi::TGdiDevice* dc, const TGdiPoint* pts, int count);
void GdiRectangle(gdi::TGdiDevice* dc, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);
void GdiTextOutA(gdi::TGdiDevice* dc, std::int32_t x, std::int32_t y, const char* text, int count);
void GdiTextOutW(gdi::TGdiDevice* dc, std::int32_t x, std::int32_t y, const char16_t* text, int count);
std::int32_t Offset(std::int32_t v, std::int32_t org) noexcept;

// ---- object cache
int PenStyleOfKind(std::int32_t kind) noexcept;
TGdiRef<TGdiPen> ContextPen(const TMgrCtrl* c);
TGdiRef<TGdiBrush> ContextBrush(const TMgrCtrl* c, std::int32_t force = 0);
// Solid brush of a colour (the standard one when there is one).
TGdiRef<TGdiBrush> SolidBrush(gdi::TColorRef color);
// The same objects without a reference where a cache keeps them: the
// object, with `made` holding the reference to one made for the call (nil
// when a cache keeps it). A kept object lives until the caches change
// (a pen lent by a TSelectGuard, until the guard ends).
TGdiPen* KeptContextPen(const TMgrCtrl* c, TGdiRef<TGdiPen>& made);
gdi::TGdiBrush* KeptContextBrush(const TMgrCtrl* c, std::int32_t force, TGdiRef<TGdiBrush>& made);
gdi::TGdiBrush* KeptSolidBrush(gdi::TColorRef color, TGdiRef<TGdiBrush>& made);
// Empties the pen and font caches (tests start from a known state).
void ResetObjectCaches();

// Selects a pen (and optionally a brush) into the context's device and puts
// the previous objects back when it goes out of scope. The objects are
// lent to the device (a figure costs no count changes): the guard holds
// those made for it, the caches keep the others.
class TSelectGuard {
public:
    TSelectGuard(const TMgrCtrl* c, bool withBrush, std::int32_t brushForce = 0);
    TSelectGuard(gdi::TGdiDevice* dc, TGdiRef<TGdiPen> pen, TGdiRef<TGdiBrush> brush);
    // Segments waiting in an open run are put down first (in the pen they
    // were drawn with); a failure of the device passes on.
    ~TSelectGuard() noexcept(false);
    TSelectGuard(const TSelectGuard&) = delete;
    TSelectGuard& operator=(const TSelectGuard&) = delete;
    void SelectBrush(TGdiRef<TGdiBrush> brush);

private:
    void Restore() noexcept;
    int FUncaught = std::uncaught_exceptions();
    gdi::TGdiDevice* FDc = nullptr;
    TGdiRef<TGdiPen> FPen;     // made for the guard (nil: a cache keeps it)
    TGdiRef<TGdiBrush> FBrush; // the same
    TGdiRef<gdi::TGdiObject> FOldPen;
    TGdiRef<gdi::TGdiObject> FOldBrush;
    bool FLentSlotPen = false; // a pen the caches keep is lent
};

// ---- line patterns
// Fills the working pattern from the context; returns whether the pattern
// is visible, and the world length of one repeat.
bool FillLinePattern(const TMgrCtrl* c, TLINEPTN& p, double& total) noexcept;
// The device pixel of the end of segment (x1, y1)-(x2, y2) of length L as
// the dash walker reaches it (the start moved by L along the direction),
// taken from the end point itself: true when the two, which differ only by
// the rounding of the direction, its cosine and sine and the sums, are sure
// to give the same pixel.
bool EndPixel(const TMgrCtrl* c, double x1, double y1, double x2, double y2, double L, TGdiPoint& q) noexcept;
// The same for a point (px, py) of the segment found another way than the
// walker's (a few last bits of the segment's extent away from it).
// NearPointTolerance is the part of the bound on that distance that the
// segment and the context give (CertainDeviceInt, PlotanPoint.h, the pixel
// of a device value known within e).
bool PixelOfNearPoint(const TMgrCtrl* c, double x1, double y1, double x2, double y2, double px, double py,
                      double L, TGdiPoint& q) noexcept;
double NearPointTolerance(const TMgrCtrl* c, double x1, double y1, double x2, double y2, double L) noexcept;
// Walks one segment with the pattern, carrying its state on.
void WalkDashes(TMgrCtrl* c, TLINEPTN& p, double x1, double y1, double x2, double y2, const TStrokeRec* rec);
// Integer device points with repeats and straight-on points dropped.
std::vector<TGdiPoint> DevicePointList(const TMgrCtrl* c, const TMgrPointX* pts, int count);
void DevicePointList(const TMgrCtrl* c, const TMgrPointX* pts, int count, std::vector<TGdiPoint>& out);
double DeviceDir(const TMgrCtrl* c, double theta) noexcept;
double MitreDir(const TMgrCtrl* c, double theta) noexcept;

// Defaults of the text style that the context starts with.
void SetDefaultTextStyle(TMgrCtrl* c) noexcept;

} // namespace kel::mgr
