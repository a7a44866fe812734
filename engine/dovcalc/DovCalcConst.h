#pragma once
// Geometry under the alignment and section intersections of a drawing:
// line and arc elements, figure records (a figure in vector form and as an
// alignment), extension lines, the areas of an alignment (one per element
// with its rectangle), element crossings, heights along figures, TIN
// heights of a drawing, answer groups with duplicate removal and sorting,
// the pieces of long polylines, the figures crossed by a segment and the
// centroid of a polygon.
//
// Coordinates are the drawing's (X, Y; Z a height); they are handed to the
// alignment library as they are. A direction θ is measured from +X towards
// +Y in [0, 2π). Crossing results: 0 found, 2001 nothing found, 3009 a
// figure without an alignment or an empty station range.
#include "core/records/TeskHei.h"
#include "core/records/TeskSyu.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/drawing/PolyInterXyd.h"
#include "engine/roaddata/JoCalcModes.h"
#include "platform/sys/KelExport.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace kel {

class THeiData;
class THeaderList;

inline constexpr int32_t kInterFound = 0;
inline constexpr int32_t kInterNone = 2001;
inline constexpr int32_t kInterNoData = 3009;
// Version of a drawing from which figure heights are read.
inline constexpr uint32_t kHeightVersion = 0x10011;

// A line element: start, converted direction s, length, end and the unit
// direction vector (sinsg = cos θ, cossg = sin θ).
struct TMcLineRec {
    double x = 0, y = 0, z = 0;
    double s = 0;
    double len = 0;
    double x2 = 0, y2 = 0, z2 = 0;
    double sinsg = 1, cossg = 0;

    // Height at distance d: linear from z at 0 to z2 at len.
    double CalcZ(double d) const noexcept;
};

// A circular arc element; r is signed (negative turns clockwise).
struct TMcArcRec {
    double xm = 0, ym = 0;
    double x = 0, y = 0;
    double r = 0;
    double len = 0;
};

TMcLineRec LineRecFromPoints(const TPointX& p1, const TPointX& p2);
TMcLineRec LineRecInit(double x, double y, double direction, double length);

// A figure prepared for crossing: its segments (vector form) and/or the
// figure as an alignment with its offset block. The record owns the rows.
class TMcInterRec {
public:
    TMcInterRec() { Clear(); }
    TMcInterRec(const TMcInterRec&) = delete;
    TMcInterRec& operator=(const TMcInterRec&) = delete;
    void Clear() noexcept;

    // The alignment form made on first use when the record was built with
    // the alignment wanted lazily; false when the figure has none.
    bool EnsureSyu();

    THeader* lpHead = nullptr;
    int32_t mode = 0; // 0 normal, 1 infinite line
    TTeskSYU Syu;
    TTeskHEI_BLOCK Hei;
    double Line[3] = {0, 0, 0}; // X, Y, direction of an infinite line
    TTeskSYU* lpSyu = nullptr;
    TTeskHEI_BLOCK* lpHei = nullptr;
    bool bPoly = false;
    int32_t lnn = 0;
    std::vector<TMcLineRec> Ldata;
    std::vector<TTeskSYU_DATA> SyuRows;
    std::vector<TTeskHEI_DATA> HeiRows;
    bool SyuPending = false;
    bool SyuTried = false;
};

// Builds the record of a figure. With lazyAlignment the alignment form is
// made only when EnsureSyu asks for it (same result as making it at once).
bool InterRecFromFigure(THeader* figure, TMcInterRec& rec, bool alignmentWanted, bool vectorAllowed,
                        bool lazyAlignment = false);
void ReleaseInterRec(TMcInterRec& rec) noexcept;
// The lines of length extLen before the figure's start and after its end,
// each with an alignment of one straight element. False for an infinite line.
bool GetExtLine(TMcInterRec& rec, TMcInterRec& ext1, TMcInterRec& ext2, double extLen);

// The figure as an alignment (rows owned by the vectors) and, for alignment
// elements with offsets, its offset block. False (both cleared) on failure.
bool brelHeaderToSyu(THeader* figure, TTeskSYU& syu, std::vector<TTeskSYU_DATA>& rows, TTeskHEI_BLOCK& hei,
                     std::vector<TTeskHEI_DATA>& heiRows);

// An alignment of straight elements through plan points (consecutive
// duplicates dropped) by the point method; false (cleared) for fewer than
// two distinct points or a refusal of the library.
bool SyuFromPoints(const std::vector<TPointD>& points, TTeskSYU& syu, std::vector<TTeskSYU_DATA>& rows);

// One alignment element prepared for crossing.
class TMcArea {
public:
    TMcArea() = default;
    TMcArea(const TMcArea&) = delete;
    TMcArea& operator=(const TMcArea&) = delete;
    double dRect[4] = {0, 0, 0, 0}; // min X, min Y, max X, max Y
    TTeskSYU wkSen{};
    std::array<TTeskSYU_DATA, 2> Rows{};
    int32_t DataIdx = 0;
    bool RevFlg = false;
    double a_sg = 0, a_sinsg = 1, a_cossg = 0;

    TMcLineRec GetLineRec() const;
    TMcArcRec GetArcRec() const;
    static bool Equal(const TMcArea& a, const TMcArea& b) noexcept;
};
using TMcAreaList = std::vector<std::unique_ptr<TMcArea>>;

void BuildAreas(TTeskSYU* ara, THeiData* hei, int32_t hidx, double ssta, double esta, TMcAreaList& areas);
// Reverses a special transition element (kinds 7, 8, 11, 12) whose start is
// the sharper end and converts it to its abscissa form; true when reversed.
bool ConvertTclElement(TTeskSYU_DATA& row);

// Rectangles: {x1, y1, x2, y2}.
void NormalizeDRect(double r[4]) noexcept;
bool DRectsOverlap(const double a[4], const double b[4]) noexcept;
bool LineMeetsDRect(double x, double y, double c, double s, const double rect[4]) noexcept;
void HeaderDRect(const THeader* h, double r[4]) noexcept;

// One crossing answer of an element crossing.
struct TMcCrossAns {
    TPointX P;
    double d = 0;     // distance along the element (or first figure)
    double param = 0; // parameter along the figure (or second figure)
};
using TMcCrossAnsList = std::vector<TMcCrossAns>;

int32_t LineRecsCross(const TMcLineRec& a, const TMcLineRec& b, TPointX& p, double& ta, double& tb);
// Every crossing of two segment lists (growable: no count limit).
int32_t PolylinesCross(const std::vector<TMcLineRec>& a, const std::vector<TMcLineRec>& b,
                       TMcCrossAnsList& ans);
int32_t CircleLineCross(const TMcLineRec& l, double xm, double ym, double r, TPointX& p1, TPointX& p2);
double ArcDistance(const TMcArcRec& arc, const TPointX& p);
// Answers: P, d = distance along the segment, param = distance along L.
int32_t LineCrossSegment(const TMcLineRec& seg, const TMcLineRec& l, TMcCrossAnsList& ans);
// At most maxCount + 1 answers: P (height 0), d = distance along L,
// param = the parameter along the segment list.
int32_t LineCrossPolyline(const TMcLineRec& l, const std::vector<TMcLineRec>& segs, int32_t maxCount,
                          TMcCrossAnsList& ans);
int32_t LineRecCrossPolyline(const TMcLineRec& l, const std::vector<TMcLineRec>& segs, TMcCrossAnsList& ans);
int32_t ArcRecCrossPolyline(const TMcArcRec& c, const std::vector<TMcLineRec>& segs, TMcCrossAnsList& ans);
// Crossings of two figure records: parameters along each (staA, staB).
int32_t IntersectInterRecs(TMcInterRec& a, TMcInterRec& b, std::vector<double>& staA,
                           std::vector<double>& staB);

// Ground height of the drawing's TIN at (x, y) through its area index.
bool CalcTinHeightOf(TPlotCtl* plot, double x, double y, double& z);

// Heights along a figure at parameter ansL (0 below version 0x10011).
double HeaderZAt(uint32_t version, const TMcInterRec& rec, double ansL);
double PolylineZAt(const TPointX* points, int32_t n, double d, bool closeRing = false);

// Duplicate index of an answer group: entries (station, height), matched
// when the station lies within the calling thread's vertex tolerance and
// the height is the same.
class TInterAnsDupIndex {
public:
    // True when entered, false when a matching entry exists.
    bool Add(double key, double z);
    void Clear() noexcept { FMap.clear(); }

private:
    std::multimap<double, double> FMap;
};

// One answer group: the layers it takes, the caller's buffer (nn >= 0) or
// engine memory (nn < 0), the vertex flags and the duplicate index.
struct TMcInterGroupRec {
    std::vector<uint8_t> LayerGroup = std::vector<uint8_t>(kLayerCount, 0);
    int32_t nn = 0;
    TInterXYD* pBuf = nullptr;
    std::vector<bool> IsVertex;
    std::unique_ptr<TInterAnsDupIndex> Chk;
    int32_t nIdx = 0;
    TInterXYD* lpWk = nullptr;
    int32_t FCapacity = 0; // engine memory: entries allocated

    void SetLayerGroupAll(bool v);
    bool ValidLayerNo(int32_t layer) const noexcept;
    void CreateAVLTree();
    void FreeAVLTree() noexcept;
    bool AddPoint(int32_t layer, bool vertex, int32_t dataIdx, double key, double x, double y, double z);
    void Sort(bool ascending);
};

void SortInterXYD(TInterXYD* xyd, int32_t n, bool ascending, std::vector<bool>* flags = nullptr);

// The pieces of a long polyline or polygon (more than 100 points): work
// headers of at most 100 points each sharing the figure's points.
class TMcPolylineDivider {
public:
    bool Init(THeader* h);
    THeader* CurHead();
    void NextHead() { ++FCurIdx; }
    int32_t Count() const noexcept { return static_cast<int32_t>(FHeaderList.size()); }

private:
    std::vector<THeader> FHeaderList;
    std::vector<TPolyLine> FPolylineList;
    TPointX FExPoly[2];
    size_t FCurIdx = 0;
};

// The figure filter of the drawing source (shape modes: vector figures, TIN faces).
bool IsCalcHeaderFlags(TJO_CalcModes modes, TPlotCtl* plot, THeader* h);
// Figures crossed by the segment, nearest first (tag = distance along it).
void SelectCrossingHeaders(TPlotCtl* plot, double x1, double y1, double x2, double y2, THeaderList& list);
// Absolute area; the centroid, or the origin for a degenerate polygon.
double PolygonCentroid(const TPolyLine& poly, TPointX& centroid);

} // namespace kel

extern "C" {
// Ground height of the drawing's TIN at (x, y): 1 with z, 0 with z = 0.
KEL_EXPORT std::int32_t brelCalcTinHeight(kel::TPlotCtl* plot, double x, double y, double* z);
KEL_EXPORT void brelSortInterXYD(std::int32_t n, kel::TInterXYD* xyd, bool ascending);
}
