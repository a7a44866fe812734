#pragma once
// The polygon clipping facade: Boolean operations and mitred offsets of
// point lists on an integer grid (origin and decimal factor), with the
// encoder that lets several runs share one grid, splitting of
// self-crossing results into simple polygons and optional heights for
// the new vertices of a result.
#include "engine/drawing/PolylineList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel {

enum TClipType { ctNoClip, ctIntersection, ctUnion, ctDifference, ctXor };
enum TFillRule { frEvenOdd, frNonZero, frPositive, frNegative };
// czPoly: a new vertex takes its height from the subject edge through it
// (the clip edge when both subject ends have height 0); czDiv: the mean
// of both edges.
enum TCalcZFill { czNone, czPoly, czDiv };

// An integer grid point; Z is the height on the same grid (0 when no
// heights are encoded).
struct TPoint64 {
    int64_t X = 0, Y = 0, Z = 0;
    friend bool operator==(const TPoint64& a, const TPoint64& b) {
        return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
    }
};
using TPath64 = std::vector<TPoint64>;
using TPaths64 = std::vector<TPath64>;

// The largest grid coordinate the clipping works with.
inline constexpr int64_t kClipMaxCoord = 0x3FFFFFFFFFFFFFFFLL;
// Result rings of the facade's own overlay of so many points or more that
// rounding made touch or cross themselves are snap rounded; the polygon
// library splits smaller ones quickly, as before, but takes minutes over
// rings of millions of points.
inline constexpr size_t kClipSnapRingPoints = size_t(1) << 16;

class TCMClipEncod {
public:
    TCMClipEncod() = default;

    int Keta() const noexcept { return FKeta; }
    // Also sets Fact to 10^Keta (computed in single precision).
    void SetKeta(int keta);
    double Fact = 1e6;
    bool IsCrossSplit = true;
    int64_t MvX = 0, MvY = 0, MvZ = 0;
    bool IsOrg() const noexcept { return FIsOrg; }

    void SetOrg(int64_t mvX, int64_t mvY) { SetOrg(mvX, mvY, 0); }
    void SetOrg(int64_t mvX, int64_t mvY, int64_t mvZ);
    // Without an origin yet, the first point of the first polyline (each
    // coordinate rounded; a NaN Z gives 0) becomes it. X, Y (and Z when
    // isZFill) are floored onto the grid. False, dst empty, when a
    // coordinate is not finite or falls outside the grid range.
    bool Poly2Path(const std::vector<const TMakePolyline*>& src, TPaths64& dst, bool isZFill);
    bool Poly2Path(const TMakePolyline& src, TPaths64& dst, bool isZFill);
    // Clears dst and decodes every path of two points or more, splitting
    // self-crossing ones when IsCrossSplit. withZ decodes Z (else Z 0).
    void Path2Poly(const TPaths64& src, TPolylineList& dst, bool withZ = false) const;

private:
    bool FIsOrg = false;
    int FKeta = 6;
};

// Whether a ring on the grid (last point joined to the first; a point
// repeated at once counts once) is simple: at least three corners, no side
// meets another but its neighbours at their shared corner, and no side folds
// back onto the next. Exact; false for coordinates beyond 2^61 in magnitude.
bool IsSimpleRing(const TPath64& ring);

// Whether the ring (first point joined to the last) crosses itself; false
// below three points.
bool IsSelfCrossingPolygon(const TMakePolyline& poly);
// Encodes poly with the encoder and appends the simple pieces of its
// even-odd union to list (not cleared).
bool SplitCrossPolygon(TCMClipEncod& encode, const TMakePolyline& poly, TPolylineList& list);

class TCKelClip {
public:
    explicit TCKelClip(bool ownsObjects = true);
    // Open-polyline subjects.
    static TCKelClip CreatePoly(bool ownsObjects, bool dummy = false);
    TCKelClip(const TCKelClip&) = delete;
    TCKelClip& operator=(const TCKelClip&) = delete;
    TCKelClip(TCKelClip&& other) noexcept;
    TCKelClip& operator=(TCKelClip&&) = delete;
    ~TCKelClip();

    int Keta = 6;
    TClipType ClipType = ctIntersection;
    TFillRule FillType = frNonZero;
    TCalcZFill CalcZFill = czNone;
    // Vertices of the inputs that lie on a straight run are kept in the
    // result. Polygons of simple rings (each side's apart from one another,
    // at most 64 a side) run through the facade's own overlay (for
    // intersection, union and difference under the non-zero or even-odd
    // rule; its rings may start at another vertex than the clipping
    // library's) when their sides cross only properly; with the switch, one
    // subject ring and one clip ring that touch at points only too, with the
    // library's rings: it leaves out the points the result runs straight
    // through and keeps those on level sides that the library keeps, and
    // where the result runs through a point of contact twice it pairs the
    // passes there as the library does (described with the own overlay);
    // the points whose pairing the sides there do not decide are left to
    // the library. Without
    // the switch (and without heights or an encoder),
    // one subject ring and one clip ring that touch go through GEOS's
    // overlay, which may leave collinear vertices out; everything else takes
    // the clipping library.
    bool KeepCollinear = true;
    bool IsCrossSplit() const noexcept { return FIsPolygon && FIsCrossSplit; }
    void SetIsCrossSplit(bool v) noexcept { FIsCrossSplit = v; }
    bool IsPolygon() const noexcept { return FIsPolygon; }
    double Fact() const noexcept { return FFact; }
    int PolyCount() const noexcept { return static_cast<int>(FPolyList.size()); }
    int ClipCount() const noexcept { return static_cast<int>(FClipList.size()); }

    void Clear();
    void ClearPoly();
    void ClearClip();
    // With ownership a copy is stored, otherwise the caller's object.
    void AddPoly(const TMakePolyline& poly);
    void AddPoly(const TPolylineList& list);
    void AddClip(const TMakePolyline& poly);
    void AddClip(const TPolylineList& list);

    // Runs the operation into list (no subjects: list untouched; an empty
    // first subject: list cleared). Empty subjects after the first are
    // skipped. False, list cleared, when a coordinate cannot be put on the
    // grid or the clipping fails.
    bool Execute(TPolylineList& list) { return Execute(nullptr, list); }
    bool Execute(TCMClipEncod* encode, TPolylineList& list);
    // Offsets one polyline by aOffset with mitred joins (closed polygon, or
    // open with square-cut ends).
    bool OffsetMiter(TPolylineList& dst, const TMakePolyline& src, double aOffset, bool isClosed,
                     double miterLimit);

    // The height interpolation of the Z fill along the edge a-b at p
    // (Manhattan distances, rounded half up and cut towards zero).
    static int64_t InterpolateZ(const TPoint64& a, const TPoint64& b, const TPoint64& p);

private:
    void Add(std::vector<const TMakePolyline*>& list, const TMakePolyline& poly);
    void ClearList(std::vector<const TMakePolyline*>& list);

    // Tests compare the own overlay with the clipping library's run, and
    // with its run that leaves touching sides to the library.
    friend struct TClipLibraryRun;

    bool FOwnsObjects;
    bool FOwnOverlay = true;
    // The own overlay takes touching sides too: exact, but its rings then
    // differ from the library's where the inputs touch, so the product's
    // calls leave those inputs to the library as before (but for the point
    // contacts above); tests take it.
    // The library joins rings that share a stretch of side (a union of two
    // squares sharing part of a side is one ring, a ring with a hole opened
    // along the hole one ring, a bar over a U's tips a ring and a hole) and a
    // hole that touches its ring at a point (one ring through the point
    // twice), and where a result runs straight through a corner of the other
    // input it keeps that corner or not by the order its sweep meets them in;
    // the own overlay cuts its rings into loops at every point of contact and
    // keeps every such corner.
    bool FOwnContacts = false;
    // Tests snap smaller rings.
    size_t FSnapRingPoints = kClipSnapRingPoints;
    bool FIsPolygon = true;
    bool FIsCrossSplit = true;
    double FFact = 1e6;
    std::vector<const TMakePolyline*> FPolyList;
    std::vector<const TMakePolyline*> FClipList;
};

} // namespace kel
