#pragma once
// Road clearance envelopes: the outline of the clearance space in the
// cross-section plane of a station from the road surface there (its key
// points, cross slopes, medians and shoulder breaks), placed in space at the
// station, strung into stretches between break stations and written as
// lofted solids.
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace kel {

class TCLMDim;
class TCLMData;
class TZimAcisSection;

// The road surface of one side at a station, in the section plane (X offset,
// positive to the right; Y elevation). Side 0 = left, 1 = right.
struct TCLMSide {
    bool HasSha = false;        // carriageway points
    bool HasFk = false;         // road-surface points
    bool Median = false;        // a median at the inner end
    bool Breaking = false;      // a shoulder break point
    std::array<TPointX, 3> R{}; // inner end, carriageway edge or break, outer edge
    double SlopeS = 0;          // carriageway cross slope, percent, rising away from the centre
    double SlopeR = 0;          // shoulder slope, same sense
};

struct TCLMSurface {
    std::array<TCLMSide, 2> Side;
};

// Directions of the surface of one side (radians in the section plane).
struct TCLMDirections {
    double SS1 = 0, SR1 = 0, SS2 = 0, SR2 = 0;
};

// A side without carriageway points takes the other side's slope negated;
// then the outward surface directions and their upward normals.
void CLMPrepareSurface(TCLMSurface& s, std::array<TCLMDirections, 2>& dirs);

// The outlines of one station.
struct TCLMOutline {
    bool PolyFlg = false;
    TMakePolyline Poly2D; // single envelope: 17 points
    std::array<bool, 2> PolyLRFlg{false, false};
    std::array<TMakePolyline, 2> PolyLR2D; // per-side envelopes: 13 points each
};

// The outline from the surface and the dimension set: per-side envelopes
// when a side has a median, else the single envelope (only when a side has
// carriageway points). The single envelope keeps 17 points also where no
// apex forms (the last right point repeated), so the sections of a stretch
// join whatever their apex case.
TCLMOutline CalcCLMOutline(const TCLMSurface& surface, const TCLMDim& dim);

// One station of a stretch: the alignment point (X north, Y east,
// direction), the width area and the road surface.
struct TCLMStation {
    double X = 0, Y = 0, Dir = 0;
    int Area = 0;
    TCLMSurface Surface;
};

// Outline points (offset, elevation) placed at the station in space.
void CLMPlaceAtStation(TMakePolyline& poly, const TCLMStation& st);

class TCLM3D {
public:
    void Clear();
    void Assign(const TCLM3D& src);
    bool IsNOERROR() const noexcept { return FPolyListFlg || FPolyListLRFlg[0] || FPolyListLRFlg[1]; }
    bool PolyListFlg() const noexcept { return FPolyListFlg; }
    void SetPolyListFlg(bool v) noexcept { FPolyListFlg = v; }
    TPolylineList& PolyList() noexcept { return FPolyList; }
    const TPolylineList& PolyList() const noexcept { return FPolyList; }
    bool GetPolyListLRFlg(int i) const { return FPolyListLRFlg.at(static_cast<std::size_t>(i)); }
    void SetPolyListLRFlg(int i, bool v) { FPolyListLRFlg.at(static_cast<std::size_t>(i)) = v; }
    TPolylineList& GetPolyListLR(int i) { return FPolyListLR.at(static_cast<std::size_t>(i)); }
    const TPolylineList& GetPolyListLR(int i) const { return FPolyListLR.at(static_cast<std::size_t>(i)); }

private:
    bool FPolyListFlg = false;
    std::array<bool, 2> FPolyListLRFlg{false, false};
    TPolylineList FPolyList;
    std::array<TPolylineList, 2> FPolyListLR;
};

class TCLM3DList {
public:
    void Clear() { FList.clear(); }
    int Add();
    void Delete(int nIndex);
    TCLM3D& GetItems(int nIndex) const;
    TCLM3D& Last() const { return GetItems(Count() - 1); }
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    void Assign(const TCLM3DList& src);

private:
    std::vector<std::unique_ptr<TCLM3D>> FList;
};

// The stations of a list inside [first, last] with both ends, sorted, equal
// stations (within 0.5e-6) merged.
std::vector<double> CopyStaRange(const std::vector<double>& source, double first, double last);
// The stretches between consecutive break stations: each pair (b, b') is
// inset by 1e-5 at both ends and skipped when the inset range is reversed or
// shorter than 1e-4; a stretch holds the stations of the list inside it
// with both inset ends.
std::vector<std::vector<double>> CLMStretches(const std::vector<double>& stations,
                                              const std::vector<double>& breaks);

// The road surface at a station; false when the station has none.
using TCLMStationProc = std::function<bool(double sta, TCLMStation& st)>;

// The sections of one stretch, dimension sets by width area (EListError for
// an area without a set).
void MakeCLM3D(const std::vector<double>& stations, const TCLMData& data, const TCLMStationProc& proc,
               TCLM3D& out);
// Every stretch of the route between the break stations.
void MakeCLM3DList(const std::vector<double>& stations, const std::vector<double>& breaks,
                   const TCLMData& data, const TCLMStationProc& proc, TCLM3DList& list);

// The stretches as solids: "道路建築限界(%.02d)" with attribute k * 65536 + 16,
// "道路建築限界-左断面(%.02d)" and "道路建築限界-右断面(%.02d)" with k * 65536 + 17,
// k the stretch index modulo 16.
void PlotCLMAcis(TZimAcisSection& acis, TCLM3DList& list, int color);
// The same bodies with attribute 0 into a cleared writer.
void ReplotCLMAcis(TZimAcisSection& acis, TCLM3DList& list, int color);

} // namespace kel
