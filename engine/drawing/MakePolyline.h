#pragma once
// TMakePolyline: the engine's growable list of 3D points, with a duplicate
// rule for appending, editing and access, copies to and from the drawing
// records, whole-list transforms, and its stream, CSV and debug forms.
// The geometric operations on a list (measures, crossings, simplification,
// offsets and arcs) are declared here too and live in their own sources.
#include "core/base/Precision.h"
#include "core/base/Stream.h"
#include "core/values/ToleranceMath.h"
#include "engine/drawing/BrelPoint.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

// How AddPoint treats a point equal to the current last one.
enum TMPCheckMode : uint8_t {
    mdpNone = 0,   // every point is appended
    mdpSquare = 1, // a point equal in plan to the last is refused
    mdpCube = 2,   // a point equal in space to the last is refused
};
inline constexpr TMPCheckMode mdpPlan = mdpSquare;

using TPointXDynArray = std::vector<TPointX>;

// Segment indices of crossing points: entry k of [0] is the segment of this
// polyline, of [1] the segment of the other one (or the later segment of a
// self-crossing).
using TCrossIndex = std::array<std::vector<int32_t>, 2>;

class TMakePolyline {
public:
    TMakePolyline();
    TMakePolyline(const TMakePolyline& other);
    TMakePolyline& operator=(const TMakePolyline& other);
    TMakePolyline(TMakePolyline&& other) noexcept = default;
    TMakePolyline& operator=(TMakePolyline&& other) noexcept = default;
    virtual ~TMakePolyline() = default;

    // Points, Tag (not CheckMode) of source; capacity trimmed to the count.
    void Assign(const TMakePolyline& source);
    void AssignForce(const TMakePolyline& source) { Assign(source); }
    // Count 0 and the storage released.
    virtual void Clear();
    // Storage length set to exactly Count.
    void AdjustCapacity();

    int Count() const noexcept { return static_cast<int>(FPoints.size()); }
    // max(n, 0); storage grows to the count rounded up to 16, never shrinks;
    // new slots are zero. Appending points grows the storage by at least
    // doubling it.
    void SetCount(int n);
    // Length of the storage (may exceed Count).
    int Capacity() const noexcept { return static_cast<int>(FPoints.capacity()); }

    TMPCheckMode CheckMode = mdpNone;
    intptr_t Tag = 0;

    // Address of point 0, or null when empty.
    TPointX* Addr() noexcept { return FPoints.empty() ? nullptr : FPoints.data(); }
    const TPointX* Addr() const noexcept { return FPoints.empty() ? nullptr : FPoints.data(); }
    TPointX* PointAry() noexcept { return FPoints.data(); }
    const TPointX* PointAry() const noexcept { return FPoints.data(); }
    std::vector<TPointX>& Points() noexcept { return FPoints; }
    const std::vector<TPointX>& Points() const noexcept { return FPoints; }

    // Valid for 0 <= index <= Count: index Count gives point 0 (the closing
    // point of a ring); any other index raises ERangeError "GetPointの範囲エラー".
    const TPointX& GetPoint(int index) const;
    // index within 0 .. Count - 1 (ERangeError otherwise).
    void SetPoint(int index, const TPointX& p);
    const TPointX& operator[](int index) const { return GetPoint(index); }
    const TPointX& First() const { return GetPoint(0); }
    const TPointX& Last() const { return GetPoint(Count() - 1); }
    void SetFirst(const TPointX& p) {
        if (Count() > 0)
            SetPoint(0, p);
    }
    void SetLast(const TPointX& p) { SetPoint(Count() - 1, p); }
    // Plan segment from point idx to idx + 1; the last point closes to point 0.
    TFloatLine GetLine(int idx) const;

    // Appends unless CheckMode refuses the point against the last one.
    bool AddPoint(const TPointX& p);
    bool AddPoint(double x, double y, double z) { return AddPoint(TPointX{x, y, z}); }
    // AddPoint for each of the first n points; the count appended.
    int AddPoints(int n, const TPointX* src);
    // Points ix1 .. ix2 of src (both -1: all), from ix2 down when rev; the
    // count appended (0 when ix2 < ix1).
    int AddPoints(const TMakePolyline& src, int ix1 = -1, int ix2 = -1, bool rev = false);
    // Inserts at index (0 .. Count) without the duplicate rule.
    void InsPoint(int index, const TPointX& p);
    void InsPoint(int index, double x, double y, double z) { InsPoint(index, TPointX{x, y, z}); }
    // Inserts points ix1 .. ix2 of src (both -1: all) at index; returns
    // their number (0 for an empty range).
    int InsPoint(int index, const TMakePolyline& src, int ix1 = -1, int ix2 = -1);
    // Deletes cnt points from index (cut to index points when the run
    // reaches the end); nothing when cnt < 1.
    void DelPoint(int index, int cnt = 1);
    void DeleteLast();
    void Exchange(int idx1, int idx2);
    // Deletes points 0 .. index and puts p at the front.
    void TrimPointS(int index, const TPointX& p);
    void TrimPointS(int index, double x, double y, double z) { TrimPointS(index, TPointX{x, y, z}); }
    // Cuts to index + 1 points and appends p through AddPoint.
    void TrimPointE(int index, const TPointX& p);
    void TrimPointE(int index, double x, double y, double z) { TrimPointE(index, TPointX{x, y, z}); }

    // Equal in plan: stored points, given points, a stored and a given one.
    bool Equal_PointX(int no1, int no2) const;
    static bool Equal_PointX(const TPointX& p1, const TPointX& p2) noexcept;
    bool Equal_PointX(int no, const TPointX& p) const;
    // Same count and bit-identical points (the stream forms compared).
    bool IsEqual(const TMakePolyline& other) const;

    void CopyFromPointXAry(int n, const TPointX* src);
    // dst must hold Count points.
    void CopyToPointXAry(TPointX* dst) const;
    // poly gets a new record-memory block of Count points (the caller owns
    // it); X and Y exchanged unless noChangeXY.
    void CopyTo_PolylineRec(TPolyLine& poly, bool noChangeXY) const;

    void ExchangeXY();
    void FlipX(double baseX);
    void FlipY(double baseY);
    void Reverse();
    // Adds (mx, my, mz) to every point; nothing when all are exactly 0.
    void OffesetPoints(double mx, double my, double mz);
    // Rotation by ss (left) or -ss about (mx, my); the result stays in the
    // frame with origin (mx, my).
    void Turn(double mx, double my, double ss, bool turnLeft);
    // Cross-section points (X offset, Y height) to plan: origin (x0, y0),
    // direction ss, positive offsets to the left; Z = height + zz.
    void ConvertSectionTo3D(double x0, double y0, double ss, double zz);

    // Int32 count, then count x 24 bytes.
    void SaveToStream(TStream& S) const;
    // Reads into a fresh list: a negative count or one beyond the bytes left
    // raises EReadError and leaves the list as it was.
    void LoadFromStream(TStream& S);
    // One CR LF line per point: "n, X, Y, 0, Z" with bTypeCP, else "X, Y, Z".
    void SaveToCSV(const std::string& fileName, bool bTypeCP) const;
    std::string DebugList() const;

    // --- Plan measures and X-ordered lists ---------------------------------
    // Plan length of the open polyline.
    double CalcLen() const;
    // Signed plan area, positive clockwise (X right, Y up); a closing point
    // equal to the first is ignored; 0 below three points.
    double MensekiRaw() const;
    double Menseki() const { return std::fabs(MensekiRaw()); }
    // Area centroid into pnt's X and Y; false (pnt unchanged) for a
    // degenerate ring.
    bool Centroid(TPointX& pnt) const;
    // Plan bounding rectangle (all zero when empty).
    TRectX Rect() const;
    // Non-zero winding test of the closed ring.
    bool PtInPolygon(const TPointX& pt, double aeps = 1e-8) const;
    bool PtInPolygon(double x, double y, double aeps = 1e-8) const {
        return PtInPolygon(TPointX{x, y, 0}, aeps);
    }
    // pt on the segment from point idx1 to point idx2.
    bool Online_hani_Check(int idx1, int idx2, const TPointX& pt) const;
    // pt on some side of the closed ring.
    bool OnlineCheck(const TPointX& pt) const;
    // Exchange sorts; true when any two points were exchanged.
    bool SortX();
    bool SortY();
    // In an X-sorted list: the first point with X == dx (true) or X > dx
    // (false); index Count when none.
    bool FinddX(double dx, int& index) const;
    int IndexOfdX(double dx) const;
    void InsPointX(const TPointX& p);
    // Y at dx by linear interpolation (clamped to the end points).
    double FindXtoY(double dx) const;
    // Drops end points outside the range; true when Count changed.
    bool ClipX(double minX, double maxX);
    bool ClipY(double minY, double maxY);
    // Cuts an X-sorted polyline to the range with interpolated ends.
    bool TrimX(double minX, double maxX);
    // The part between distances dSSta and dESta along the polyline (Z 0 at
    // the cut ends); EKelError below two points.
    void ClipPolyLine(TMakePolyline& dst, double dSSta, double dESta) const;
    void ClipPolyLine(double dSSta, double dESta);

    // --- Crossings (in plan) ------------------------------------------------
    // Self-crossings, ordered by the first segment, then the second one
    // descending; segments meeting at the closing point of a closed
    // polyline do not count.
    TMakePolyline CrossPoint(TCrossIndex& index) const;
    // Whether CrossPoint(index) finds a crossing: the same pair test, run
    // only on the segment pairs whose bounds meet (found by a sweep), so
    // O(n log n) for lines without many near segments.
    bool HasCrossPoint() const;
    // Crossings with line2, sorted along this polyline, repeats removed.
    TMakePolyline CrossPoint(const TMakePolyline& line2, TCrossIndex& index) const;
    // Crossings with line2 into crossPoly (its CheckMode applies), sorted
    // along this polyline; a crossing at a vertex belongs to the segment
    // ending there.
    void CrossPoint(const TMakePolyline& line2, TMakePolyline& crossPoly, TCrossIndex& index) const;
    // The same with crossings snapped to segment ends within 1e-5 and
    // ordered along line2 for equal places on this polyline.
    void CrossPointOpRoad(const TMakePolyline& line2, TMakePolyline& crossPoly, TCrossIndex& index) const;
    // Any crossing; a polygon flag adds the closing side of that list.
    bool CrossTest(const TMakePolyline& line2, bool isPolygon1, bool isPolygon2) const;
    // Removes crossings equal in plan to their predecessor.
    static void CrossPoly_ZahyoCheck(TMakePolyline& crossPoly, TCrossIndex& index);
    // Cuts out the loops of a self-crossing polyline; true when any.
    bool NotCrossPolygon();
    // This list becomes basePoly with the crossing points inserted on the
    // segments they lie on; true when points were inserted.
    bool MakeCompositePoly(const TMakePolyline* crossPnts, const TMakePolyline* basePoly);

    // --- Simplification ------------------------------------------------------
    // Drops repeated and collinear points (plan, tolerance at least 1e-8).
    bool Optimization(double epsilon);
    // Split-at-farthest-point simplification to the tolerance.
    bool Simply(double aeps);
    // Thinning by accumulated length and turn; points where Z changes stay.
    // Mode 0 copy, 1 angle and length, 2 length, 3 angle.
    bool OptPolyline(TMakePolyline& optPoly, bool closed, double aLen, double aRad, uint8_t aOptMode) const;
    // Moves the points of each run collinear in space onto the run's
    // farthest point; true when a run was found.
    bool OnlineFilter(bool aPolygon, double aTolerance, int aKeta);

    // --- Offsets and arcs ------------------------------------------------------
    // The polyline offset by dDist (positive to the left), mitred corners.
    void MakeParallel(TMakePolyline* dstPoly, double dDist, bool closed) const;
    // Replaces the points by the divided arc (Z 0), counter-clockwise from
    // dS1 to dS2 (2pi added to dS2 when dS1 > dS2).
    void ArcToPolyLine(double dX, double dY, double dR, double dS1, double dS2);
    // The counter-clockwise arc through three points; false when they
    // define no circle.
    bool ArcToPolyLine(const TPointX& p1, const TPointX& p2, const TPointX& p3);
    // Centre and radius of the circle through three points; the radius is
    // positive when they turn clockwise.
    static bool CalcArcCenter(const TPointX& p1, const TPointX& p2, const TPointX& p3, double& dx, double& dy,
                              double& dr);
    void EllipseToPolyLine(double dX, double dY, double dR1, double dR2, double dRad, double dS1, double dS2);
    // Points per eighth of a circle for radius r.
    static int ArcDivision(double r);

    const TPrecision& Prec() const noexcept { return FPrec; }

private:
    // Storage for n points, rounded up to 16.
    void Reserve(size_t n);
    // The same, at least doubling: for appends.
    void Grow(size_t n);

    std::vector<TPointX> FPoints;
    TPrecision FPrec;
};

using TMakePolyLineDynArray = std::vector<TMakePolyline*>;

// The message of the range error of GetPoint.
extern const char* const SGetPointRangeError;

} // namespace kel
