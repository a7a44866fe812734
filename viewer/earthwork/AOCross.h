#pragma once
// Shared helpers of the cross-section code: the calculation modes of slope
// polylines, crossings of polylines with the crossing line of a plan frame,
// station and X-span tests, a coordinate system from three points, an
// owning object list whose slots can be emptied without freeing, and a sort
// into std::sort's order.
#include "engine/drawing/BrelPoint.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kel {

class TStaList;
class TMakePolyline;
class TDMCrossPoly;
class TBrelUCS;

enum TAOOdnCalcType : std::uint8_t { oct_Ortho = 0, oct_Slant = 1 };

// A set of calculation modes (bit i for member i).
struct TAOOdnCalcTypes {
    std::uint8_t Bits = 0;
    TAOOdnCalcTypes() = default;
    constexpr TAOOdnCalcTypes(std::initializer_list<TAOOdnCalcType> l) {
        for (TAOOdnCalcType t : l)
            Bits = static_cast<std::uint8_t>(Bits | (1u << t));
    }
    bool Contains(TAOOdnCalcType t) const noexcept { return (Bits & (1u << t)) != 0; }
    bool Empty() const noexcept { return Bits == 0; }
};

struct TAOxPoint_Rec {
    TPointX CrossPnt;
    double dLen = 0;
    double dHei = 0;
};

// An owning list of T whose objects can be taken out of their slot, the
// slot left empty (nil).
template <class T> class TAOxObjectList {
public:
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    T* Items(int i) const { return FList.at(static_cast<std::size_t>(i)).get(); }
    int Add(std::unique_ptr<T> p) {
        FList.push_back(std::move(p));
        return Count() - 1;
    }
    void Clear() noexcept { FList.clear(); }
    // Nil for a negative index, nothing changed; std::out_of_range beyond
    // the list. The caller owns the object; the slot stays, empty.
    std::unique_ptr<T> ExtractIndexAndNil(int AIndex) {
        if (AIndex < 0)
            return nullptr;
        if (AIndex >= Count())
            throw std::out_of_range("Argument out of range (" + std::to_string(AIndex) + ")");
        return std::move(FList[static_cast<std::size_t>(AIndex)]);
    }
    void ExtractIndexRangeAndNilTo(int AIndex, int ACount, TAOxObjectList& ADstList) {
        for (int k = 0; k < ACount; ++k)
            ADstList.Add(ExtractIndexAndNil(AIndex + k));
    }
    void ExtractIndexRangeAndNilTo(TAOxObjectList& ADstList) {
        ExtractIndexRangeAndNilTo(0, Count(), ADstList);
    }

private:
    std::vector<std::unique_ptr<T>> FList;
};

// Sorts v by less into the order std::sort gives. Where no two elements
// are equivalent that order is the only one, and insertion (quick and well
// predicted on the nearly sorted rows of a section) finds it from any
// start; where two are, v is sorted by std::sort from its first order,
// kept in Was.
template <class T, class Less> void SortAsStdSort(std::vector<T>& v, std::vector<T>& Was, Less less) {
    Was.assign(v.begin(), v.end());
    // The only order does not depend on the first one: rows met in the
    // falling order (the left side's) are turned round first.
    if (v.size() > 1 && less(v.back(), v.front()))
        std::reverse(v.begin(), v.end());
    bool tie = false;
    for (std::size_t i = 1; i < v.size() && !tie; ++i) {
        T x = v[i];
        std::size_t j = i;
        for (; j > 0 && less(x, v[j - 1]); --j)
            v[j] = v[j - 1];
        v[j] = x;
        // Equivalent to the one it came to rest after (those it passed are
        // greater): the order is not the only one.
        tie = j > 0 && !less(v[j - 1], x);
    }
    if (tie) {
        v.assign(Was.begin(), Was.end());
        std::sort(v.begin(), v.end(), less);
    }
}

// A station of the list closer than 5 to ASta.
bool IsNearClSta(const TStaList* AList, double ASta);
bool CrossPolyLine(double x, double y, double angle, const TMakePolyline& APoly, bool bPolygon,
                   TDMCrossPoly& ACross);
bool CrossPolyLine(double x, double y, double angle, const TPointX* APoints, int ACount, bool bPolygon,
                   TDMCrossPoly& ACross, double AEps);
bool GetCrossPoints(double x, double y, double angle, const TMakePolyline& APoly, bool bPolygon, int& ACount,
                    std::vector<TAOxPoint_Rec>& APoints);
bool GetCrossPoints(double x, double y, double angle, const TPointX* APoints, int ACount, bool bPolygon,
                    int& ACountOut, std::vector<TAOxPoint_Rec>& AList, double AEps);
// APnt's X within the X span of some edge of the polyline taken as closed.
bool IsInXRange(const TMakePolyline& APoly, const TPointX& APnt);
// The system at the second point with Z the normal of the first three.
void MakePolyUCS(const TMakePolyline& APoly, TBrelUCS& AUCS);
TPointX RoundPnt5(const TPointX& APnt);

} // namespace kel
