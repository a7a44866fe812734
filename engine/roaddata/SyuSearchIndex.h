#pragma once
// A search index of one alignment for many nearest-station and line-crossing
// questions over its whole station range: the plan positions of its element
// starts and a grid of the elements, built once by a caller that keeps the
// alignment unchanged while it asks (Build again after any change). The
// answers are those of SyuNearestStaAll and SyuLineIntersect over the whole
// alignment without an offset line; only the elements near the point are
// looked at.
#include "core/records/TeskSyu.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace kel {

class TSyuSearchIndex {
public:
    // An alignment the local search does not serve (too few elements,
    // stations falling back, element starts that cannot be evaluated) is
    // kept without an index: the questions then go to the full searches.
    void Build(TTeskSYU* ASyu);
    void Clear();
    TTeskSYU* Syu() const { return FSyu; }
    bool Indexed() const { return FIndexed; }

    struct TElem {
        double S1, S2, Reach;
        int Row;
    };

private:
    friend bool SyuNearestStaAll(TSyuSearchIndex& Ix, double X, double Y, double& Sta, double& XC, double& YC,
                                 double& Dir);
    friend bool SyuLineIntersectAll(TSyuSearchIndex& Ix, double X, double Y, double Dir, TTeskXYD& XYD);

    double Low(int i, double X, double Y) const;
    // The element of the smallest bound among those Accept lets through
    // (the first of equal bounds); -1 when none.
    template <class A> int Nearest(double X, double Y, A&& Accept, double& Best);
    // The first and last element whose bound does not exceed Limit, joined
    // with [Lo, Hi], and the station runs of those elements.
    template <class A>
    void Span(double X, double Y, A&& Accept, double Limit, int& Lo, int& Hi,
              std::vector<std::pair<double, double>>& Runs);
    template <class F> void Rings(double X, double Y, F&& Visit);

    TTeskSYU* FSyu = nullptr;
    bool FIndexed = false;
    std::vector<TElem> FElems;
    std::vector<double> FX, FY; // plan positions of the rows
    std::vector<TTeskXYD> FXyd; // the rows' points, as the searches evaluate them
    double FX0 = 0, FY0 = 0, FCell = 1;
    int FNx = 0, FNy = 0;
    std::vector<int32_t> FCellStart; // FNx * FNy + 1 offsets into FCellElems
    std::vector<int32_t> FCellElems;
    std::vector<uint32_t> FStamp;
    uint32_t FVisit = 0;
};

// SyuNearestStaAll(nullptr, Ix.Syu(), nullptr, ...) through the index.
bool SyuNearestStaAll(TSyuSearchIndex& Ix, double X, double Y, double& Sta, double& XC, double& YC,
                      double& Dir);
// SyuLineIntersect(nullptr, Ix.Syu(), nullptr, ssta, esta, ...) through the
// index.
bool SyuLineIntersectAll(TSyuSearchIndex& Ix, double X, double Y, double Dir, TTeskXYD& XYD);

} // namespace kel
