#pragma once
// Glyph outlines in the form of the Windows glyph-outline buffer (the
// curve form): per contour a polygon header (byte size, type 24, start
// point) followed by curve records (type 1 lines, 2 quadratic B-splines,
// 3 cubic Bezier curves; a point count and that many points). Points are
// 16.16 fixed-point values in pixels of the font's character height, the
// origin on the baseline at the character's start, y pointing up.
// Logic code asks the installed outliner; a toolkit backend installs one
// (the Qt backend in platform/gdi/qt), and tests may install their own.
#include "platform/gdi/GdiObjects.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel::gdi {

#pragma pack(push, 1)
struct TFixed {
    std::uint16_t fract;
    std::int16_t value;
};
struct TPointFx {
    TFixed x, y;
};
struct TTPolygonHeader {
    std::uint32_t cb; // bytes of this contour, header included
    std::uint32_t dwType;
    TPointFx pfxStart;
};
struct TTPolyCurveHead {
    std::uint16_t wType;
    std::uint16_t cpfx; // points that follow
};
#pragma pack(pop)
static_assert(sizeof(TFixed) == 4 && sizeof(TPointFx) == 8 && sizeof(TTPolygonHeader) == 16 &&
              sizeof(TTPolyCurveHead) == 4);

inline constexpr std::uint32_t TT_POLYGON_TYPE = 24;
inline constexpr std::uint16_t TT_PRIM_LINE = 1;
inline constexpr std::uint16_t TT_PRIM_QSPLINE = 2;
inline constexpr std::uint16_t TT_PRIM_CSPLINE = 3;

// value + fract / 65536.
double FixedToDouble(TFixed f) noexcept;
// The nearest fixed-point value, clamped to its range (NaN gives 0).
TFixed DoubleToFixed(double v) noexcept;

// Builds an outline buffer contour by contour.
class TGlyphOutlineWriter {
public:
    void BeginContour(double x, double y);
    void LineTo(double x, double y);
    void CubicTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void QSplineTo(const std::vector<std::pair<double, double>>& points);
    void EndContour();
    std::vector<std::uint8_t>& Buffer() noexcept { return FBuffer; }

private:
    void OpenCurve(std::uint16_t type);
    void Put(double x, double y);
    std::vector<std::uint8_t> FBuffer;
    std::size_t FContour = SIZE_MAX; // offset of the open contour's header
    std::size_t FCurve = SIZE_MAX;   // offset of the open curve record
};

// The contours of an outline buffer as point lists. Curves are divided into
// steps pieces each, so that every point lies on the outline; steps 0 keeps
// the curve records' points as they are (the polygon through the control
// points). A contour of more than 2 points whose ends differ is closed by
// repeating its first point. The walk stops at a header of another type or
// a record that does not fit its contour or the buffer.
struct TGlyphPoint {
    double x = 0, y = 0;
};
using TGlyphContour = std::vector<TGlyphPoint>;
void DecodeGlyphOutline(const std::vector<std::uint8_t>& buffer, int steps,
                        std::vector<TGlyphContour>& contours);

class TGlyphOutliner {
public:
    virtual ~TGlyphOutliner() = default;
    // The outline of one character of the font (the font's character
    // height |lfHeight| in pixels) into buffer; false when the font has no
    // glyph for it. A blank gives true and an empty buffer.
    virtual bool Outline(const TLogFontA& font, char16_t ch, std::vector<std::uint8_t>& buffer) = 0;
};

// The installed outliner (null when none).
TGlyphOutliner* GlyphOutliner();
// Installs an outliner (null removes it); returns the one before.
std::shared_ptr<TGlyphOutliner> SetGlyphOutliner(std::shared_ptr<TGlyphOutliner> outliner);
// Through the installed outliner; false (buffer empty) without one.
bool GetGlyphOutlineCurves(const TLogFontA& font, char16_t ch, std::vector<std::uint8_t>& buffer);

} // namespace kel::gdi
